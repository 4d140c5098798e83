// The state of one native document read and the steps that the reader of
// current bodies and the loader of older bodies share: record access, the
// font map, line and run building, tab lists, page set-up, fields, and the
// end steps.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <vector>
#include "files/doc_stream.h"
#include "store/font_table.h"
#include "store/text_store.h"

struct PictureObject;

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// One font of the file as the reader keeps it until first used.
struct NativeFontMapEntry {
    uint16_t mapped;          // font table index, 0xFFFF not yet mapped
    CharFormat printer;       // size and printer LOGFONT
    CharFormat screen;        // size and screen LOGFONT
    uint8_t style;
    uint8_t screenForm;       // 1 when the file gave the screen form
};

// The state of one read, shared by the reader of the current bodies and the
// loader of older bodies.
struct NativeReadState {
    HWND window;
    HGLOBAL self;
    TextStore* ts;
    EditInstance* inst;
    PagedHeap* heap;
    EditSelection* sel;
    PrinterInfo* printer;
    DocStream s;
    uint64_t streamSize;          // bytes the file or block holds
    uint16_t tag, length;         // the current record
    int insert;
    uint32_t flags;
    uint32_t version;
    uint32_t fileLines, step, linesRead;
    uint16_t filePrinterX, filePrinterY, fileScreenX, fileScreenY;
    uint16_t printerX, printerY, screenX, screenY;
    std::vector<NativeFontMapEntry> fonts;
    uint16_t fontCount, fontsRead;
    bool haveFontCount;
    BlockRef current;             // the line being built
    bool haveCurrent;
    bool firstLine;               // no line record read yet
    uint16_t splitColumn;         // an insert that split its line: the caret column
    BlockRef lastRun;
    bool haveRun;
    std::vector<uint8_t> lastTabs; // the last tab list read, whole
    bool haveTabs;
    uint8_t nextKind;
    bool kindFlag1, kindFlag2;
    uint32_t linesAdded;
    uint32_t startLineNumber;
    uint16_t savedUnits, savedColumn;
    uint8_t savedStyle, savedColor;
    uint16_t savedFont, savedKind;
    void* progress;
};

// Helpers the older-body loader shares.
bool NativeRead(NativeReadState* r, void* dest, uint32_t count);
bool NativeSkip(NativeReadState* r, uint32_t count);
bool NativeNextRecord(NativeReadState* r);
uint16_t MapStoredFont(NativeReadState* r, uint16_t fileIndex);
// Starts a stored line: 1, or 0 when it could not be made.
int NativeBeginLine(NativeReadState* r, uint16_t flags, uint16_t textLength);
int NativeEndLine(NativeReadState* r);
int NativeAddTextRun(NativeReadState* r, uint16_t type, uint16_t length, uint8_t style, uint8_t color,
                     uint16_t font);
// A run whose object record is a copy of the bytes given.
int NativeAddObjectRun(NativeReadState* r, uint16_t type, const void* object, uint32_t size);
int NativeReadTabList(NativeReadState* r, bool oldEntries);
int NativeReadInfo(NativeReadState* r);
int NativeReadFontCount(NativeReadState* r);
int NativeReadColors(NativeReadState* r);
int NativeReadPageSetup(NativeReadState* r, bool pixels);
// 0, or a failure value.
uint32_t ReadFieldRecords(NativeReadState* r);
uint32_t ReadFieldRecordsOld(NativeReadState* r);
// The end steps of a read that built lines: 0, or 0x1FFFF.
// Older bodies drop an empty last line and keep the caret line's alignment
// and spacing on the join.
uint32_t NativeFinish(NativeReadState* r, bool olderBody);
void NativeAbort(NativeReadState* r);
// NativeAbort, then the failure value 0x1FFFF.
uint32_t NativeFail(NativeReadState* r);
// Records read the same way by both: a picture, an object run, an older bitmap.
int NativeReadPicture(NativeReadState* r);
// The 24-byte picture object of bitmaps written by versions 1.0 to 1.27
// holds the fields up to the sizing option: the later ones are cleared, and
// the sizing option too before 1.22.  Used for files and clipboard blocks.
void ClearShortPictureFields(PictureObject* pic, uint32_t version);
int NativeReadObjectRun(NativeReadState* r);
// A block of the record's remaining bytes (after headRead bytes), or of a
// split record's pieces collected up to size bytes; null on a lie.
HGLOBAL NativeCollectPieces(NativeReadState* r, uint32_t headRead, uint32_t size, bool split, uint16_t pieceTag);
int32_t NativeScale(int32_t v, uint16_t to, uint16_t from);
uint8_t NativeCheckedColor(NativeReadState* r, uint8_t color);
uint16_t NativeCheckedFont(NativeReadState* r, int32_t font);
struct NativeFontForm;
void NativeFontFromForm(const NativeFontForm& f, CharFormat* out);
