// The system caret kept in step with the caret fields, the selection
// highlight inverted incrementally while a selection is extended, and the
// selection operations several commands share: the word at the caret, a
// selection over lines and columns from the caret, the whole document, and
// the list of selection ranges.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;
struct ResultPair;
struct CaretSnapshot;

// Brings the system caret in line with the caret fields: re-created when
// flagged, created and destroyed as its line enters and leaves the view in
// free-scroll mode, placed at the caret (one pixel left of a text boundary).
void UpdateCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// After a caret motion: the notifications held back are sent. 0.
int UpdateCaretInfo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Before commands that must not run while an embedded object is edited:
// nothing to end in this editor. 1.
int EndFieldEdit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// A caret on a reserved object: the caret line measured again, its height
// change added to the document height, the format synchronised. 0.
int SetCaretGeometry(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer);

// Selection-display modes of InvertSelectionChange.
enum : int {
    SELSHOW_SCROLLDOWN = 0,   // before the view scrolls one line down
    SELSHOW_SCROLLUP = 1,     // before the view scrolls one line up
    SELSHOW_SCROLLRIGHT = 2,  // before the view scrolls right
    SELSHOW_SCROLLLEFT = 3,   // before the view scrolls left
    SELSHOW_NONE = 4,
    SELSHOW_MOTION = 5,       // ordinary caret motions and mouse placement
    SELSHOW_LINEEND = 6,      // the mouse placed the caret at a line's end
};
// Inverts the part of the highlight that changed between the snapshot and
// the current caret.
void InvertSelectionChange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                           const PrinterInfo* printer, const CaretSnapshot* snapshot, int32_t extra, int mode);

// 1 when a word (and one blank after it) was selected, else 0.
int SelectWordAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer);
// The other end of the selection placed `lines` lines away at the column
// argument; the caret stays. 1, or 0 when refused.
int MoveCaretLines(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t column, int32_t lines);
// The whole document selected: 1 when a selection exists afterwards.
int SelectAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer);

// The selection-exists flag set to `flag`; with 0 the block-undo flag is
// cleared too and every extra range freed.
void ClearSelRanges(HWND window, EditInstance* inst, EditSelection* sel, int flag);
// The extra ranges behind the first range moved up (after its lines were
// deleted) or down (after lines were inserted) by its line span.
void SelRangesShiftDown(EditSelection* sel);
void SelRangesShiftUp(EditSelection* sel);
// All ranges, the first one included, ordered by anchor line (stable).
void SortSelRanges(EditSelection* sel);

// The caret's x from the text's left edge in document units.
int32_t GetCaretPagePos(EditInstance* inst, const PrinterInfo* printer);
// The selection's extent, in the form MoveCaretLines takes from its earlier
// end; the result block, or null without a selection.
ResultPair* GetSelectionSpan(EditInstance* inst, EditSelection* sel, ResultPair* result);
