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

// 1 done or refused, 0 on failure. record: record an undo action.
int DeleteCharForward(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, int record);
int DeleteCharBackward(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, int record);
// caretAfter: an undo leaves the caret after the restored object.
int DeleteObjectAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, int record, int caretAfter);
