// Delete and Backspace: one character forward or backward at the caret,
// lines joined at a line's edge, and the object at the caret removed.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;
struct BlockRef;

// 1 done or refused, 0 on failure. record: record an undo action.
int DeleteCharForward(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, int record);
int DeleteCharBackward(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, int record);
// caretAfter: an undo leaves the caret after the restored object.
int DeleteObjectAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, int record, int caretAfter);

// Shared with the selection edits.
// Removes count bytes at the column of a line with the runs that cover them;
// text blocks keep 16-byte steps and an emptied line keeps no block.  1, or
// 0 when a run could not be had.
int RemoveLineBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef line, uint16_t column,
                    uint16_t count);
// Joins the upper line into the lower one (the lower one's record stays,
// the upper one is freed) with pad blanks between their texts.  1, or 0 when
// the text block could not grow (nothing changed then).
int JoinLines(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef upper, BlockRef lower,
              uint16_t pad);
