// Plain single-byte text in and out of the document, and the steps that the
// text and RTF readers share to build a document at the caret: the store's
// byte insertion and line split run as steps of building.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/line_fit.h"
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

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

// A reader builds the document with the store's own edits at the caret. Each
// runs as a step of building: in insert mode, with protected lines writable,
// a selection left as it is beside the caret, and with the caret's item kind
// and the modified flag as they were before (what a read marks and tells is
// its caller's decision).
struct ReaderEditState {
    uint16_t flagsA, flagsB, flagsD;
    uint16_t itemKind;
};
void ReaderEditBegin(EditInstance* inst, ReaderEditState* saved);
void ReaderEditEnd(EditInstance* inst, const ReaderEditState* saved);
// Inserts bytes at the caret as items of the run type (RunText or RunTab)
// in the insertion format; the caret moves behind them. A line that fills
// up ends its paragraph at the caret (as typing does) and the text goes on,
// so no paragraph is too long to read. 1, or 0 when memory ran out.
int ReaderInsertBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* bytes,
                      uint32_t n, uint16_t runType, EditSelection* sel = nullptr);
// Ends the line at the caret: the text before the caret becomes a line of its
// own in front of the caret line, ending a paragraph or (paragraphEnd 0) a
// line inside it. With copyRuler both lines keep the caret line's tab and
// indent markers; without, they stay with the line that ends. The caret goes
// to column 0 of the rest and the selection collapses onto it. 1, or 0.
int ReaderSplitLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, int paragraphEnd, int copyRuler);
