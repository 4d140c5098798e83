// Reading and changing the caret line directly (its text, the characters
// around the caret, its end and page-break flags), placing the caret on a
// line and column or at either end of the document, and opening a new line
// after the caret line.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// Copies count bytes over the caret line's text at the caret column. 1, or 0
// when bytes is null, the bytes would run past the line's text (the line
// never grows; the last line's paragraph mark is never covered), a byte
// written or covered is a control byte (anchors of objects and tabs must stay
// where their runs are), or the line is protected while protected lines are
// not editable. The caret does not move and no undo action is recorded.
int OverwriteAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, const uint8_t* bytes, uint16_t count);
// The caret line's stored text from a column, NUL-terminated, cut to the
// buffer: the bytes written including the NUL, 0 when nothing was copied.
uint32_t GetLineText(TextStore* ts, EditInstance* inst, PagedHeap* heap, char* buffer, uint16_t size,
                     uint16_t from);
// The used length of a line by number, without the paragraph mark on the
// document's last line; a number past the end gives the last line's full
// stored length.
uint32_t GetLineLength(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t lineNumber);
// The characters before (low byte) and after (high byte) the caret; 13 and
// 10 stand for the line's end.
uint16_t GetCaretChars(TextStore* ts, EditInstance* inst, PagedHeap* heap);
// 1 when a hard page break follows the caret line.
int GetPageBreakFlag(TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Switches the hard page break after the caret line: the new state (1 or 0).
int TogglePageBreak(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer);
// Every line but the last ends its paragraph (paraEnds non-zero) or
// continues it (0). No re-layout, no repaint.
void SetAllLineEnds(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t paraEnds);
// Caret to the end of its line, then the line split there without an undo
// action: what the split answers.
int OpenLineAfterCaretLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                           const PrinterInfo* printer);
// Caret to a line (clamped to the last line) and column: 1, or 0 while an
// input field is edited in place or the caret line cannot be read.
int GotoLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             const PrinterInfo* printer, uint16_t column, uint32_t lineNumber);
// Caret to the first visible line (toStart non-zero) or the document's end,
// the selection dropped: 0.
LRESULT CaretJumpMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int toStart);
