// The selection copied into two moveable global blocks made together: a
// plain-text block and a native block that keeps the formats, fonts,
// colours, tab lists, pictures and input fields; and the native block read
// back line by line. The native block is what the clipboard carries as
// "Lexaro", the block of the insert-text message and what the undo of a
// deleted selection keeps.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

constexpr uint16_t kNativeBlockMark = 0x7FFF;

// A write pointer into a block with its end. Without a block (p null) it
// only counts, so the same writers size the blocks exactly.
struct BlockWriter {
    uint8_t* p = nullptr;
    uint8_t* end = nullptr;
    uint32_t count = 0;
    bool overflow = false;
    void Put(const void* bytes, uint32_t n);
    void Byte(uint8_t b) { Put(&b, 1); }
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
};

// One line's part as a line record of the native block, its text appended
// to the text block; both cursors advance. 1, or 0 when the line cannot be
// read.
int WriteLineNative(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockWriter* native, BlockWriter* text,
                    BlockRef line, uint16_t start, uint16_t end, int whole);
// One line's part as plain text (pictures, line drawings and reserved
// objects give nothing, an input field its text).
int WriteLineText(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockWriter* text, BlockRef line,
                  uint16_t start, uint16_t end, int whole);

// The header of a native block as read, every count checked against the
// block's size.
struct NativeBlockInfo {
    uint32_t lines;
    uint32_t version;
    uint8_t kind, level;
    uint16_t printerX, printerY;
    uint32_t fontCount;
    uint32_t fontsAt;      // offset of the first font slot
    uint32_t colourCount;
    uint32_t coloursAt;
    uint32_t linesAt;      // offset of the first line record
};
// 1 when the block (size bytes) holds a sound header; 0 for anything else.
int ReadNativeBlockHeader(const uint8_t* block, uint32_t size, NativeBlockInfo* out);

// A read cursor over a block: never read past its end.
struct BlockReader {
    const uint8_t* p;
    uint32_t size;
    uint32_t at;
    bool Take(void* out, uint32_t n);
    bool Skip(uint32_t n);
    uint32_t Left() const { return size - at; }
};

// The tables one block insertion builds from the block's header.
struct StoredLineMaps {
    const uint16_t* fonts;
    uint32_t fontCount;
    const uint8_t* colours;
    uint32_t colourCount;
    uint16_t printerX;     // the block's printer resolution
    uint32_t version;
    uint8_t kind;          // the block's numbering kind
};

// Reads one line record into the caret line at the caret column: the caret
// column moves after what was read. keepEnd 0: a line without text takes
// the stored flags; 1: the line keeps its own paragraph end and takes the
// other stored flags; 2: as 1, but a line with text keeps all its flags. *chars grows by the characters and line ends read. 1 done, 0 failed
// (a record that does not fit its blocks, or no memory).
int ReadStoredLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   BlockReader* native, BlockReader* text, const StoredLineMaps* maps, int keepEnd,
                   uint32_t* chars);
