// Plain single-byte text in and out of the document, and the steps that the
// text and RTF readers share to build a document at the caret: inserting
// bytes, tabs and input fields in the insertion format and ending lines.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// The longest line text a reader builds: the text block of one line must fit
// one segment of the paged heap.
constexpr uint32_t kMaxLineText = 16000;

// Reads a plain-text file into the document at the caret. Result: 0, or
// 0xFFFF with high word 0 (cannot open) or 1 (memory, a line or a block ran
// out; what was built stays).
uint32_t LoadTextFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      PrinterInfo* printer, const char* fileName);
// Writes the document as plain text: 0, 0xFFFE (cannot create or write) or
// 0xFFFA (the file is in use).
uint32_t SaveTextFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, UINT openMode,
                      const char* fileName);
// The plain-text line writer: `count` bytes of the line's text (text and tab
// items as they stand, an input field's own text, nothing for pictures, line
// drawings and reserved objects), then CR LF after a hard line end (when
// lineEnd is non-zero) and a form feed after a hard page break. Never writes
// more than `room` bytes; *out advances past what was written. Answers the
// bytes written.
uint32_t WriteLineTextLimited(TextStore* ts, PagedHeap* heap, EditInstance* inst, char** out,
                              const TextLine* line, uint16_t count, uint32_t room, int lineEnd);

// Plain text scanned into the document at the caret, piece by piece: LF
// ends a paragraph, CR is dropped, TAB is a tab item, a form feed breaks the
// page after the paragraph before it (at a line start) or after its own
// paragraph, other bytes below 0x20 are blanks.
struct TxTextState {
    bool atLineStart;
    bool paragraphRead;
    bool pageBreakPending;
};
void TxTextBegin(EditInstance* inst, TxTextState* state);
// 0, or 0x1FFFF when memory, a line or a block ran out.
uint32_t TxScanText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    TxTextState* state, const uint8_t* bytes, uint32_t count);
void TxTextEnd(TextStore* ts, EditInstance* inst, PagedHeap* heap, TxTextState* state);
// Removes every line and the text of the last line but its paragraph mark;
// the caret goes to the start. 1, or 0 when a record cannot be reached.
int TxClearDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel);

// Document-building steps at the caret (the caret line, its number and column
// in the instance). Each answers 1, or 0 when memory or a record ran out
// (the document stays consistent).
// Inserts n bytes as items of the run type (RunText or RunTab) in the
// insertion format; the caret moves behind them.
int TxInsertBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* bytes,
                  uint16_t n, uint16_t runType);
// Ends the line at the caret: the text before the caret becomes a line of its
// own in front of the caret line, ending a paragraph (lineBreak 0) or a line
// inside the paragraph (lineBreak 1). With keepMarkers the line that ends
// keeps a copy of the caret line's tab and indent markers; without, they stay
// with the caret line only. The caret goes to column 0 of the rest.
int TxSplitLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                int lineBreak, int keepMarkers);
// Inserts an input field with its name and id at the caret in the insertion
// style, colour and font with the field flags (0x08 is added); 1, or 0 when
// the id is below 10, the window has no field table or memory ran out.
int TxInsertField(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* name, uint16_t id,
                  uint16_t flags);
// The line before the caret line, as a reference; the permanent last line
// when the caret line is the first.
BlockRef TxLineBefore(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef line);
// Copies a line record; false when it cannot be reached.
bool TxReadLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, TextLine* out);
// Writes every field of the record but the four links.
bool TxWriteLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, const TextLine& line);
