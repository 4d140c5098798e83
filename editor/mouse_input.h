// Mouse input: a click places the caret on the character under the point
// (Shift extends the selection), a drag with the button down selects and
// scrolls the view while the pointer is outside it, a double click is
// reported to the parent, and the handles of an object frame are grabbed,
// dragged and applied.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;
struct CaretSnapshot;

// Points are the message's client points; a null printer means the editor's own.
void EditLButtonDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int32_t x, int32_t y);
void EditMouseMove(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, WPARAM keys, int32_t x, int32_t y);
void EditLButtonUp(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel);
void EditLButtonDblClk(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, int32_t x, int32_t y);
// The caret placed at a logical point, the view scrolled when the point lies
// outside it (only with extend). The selection-display mode of the move: 5
// or 6, or 0 to 3 after an automatic scroll down, up, right or left.
int EditTrackPoint(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, CaretSnapshot* snapshot, int extend, int32_t x, int32_t y);
// The caret placed in its line at x: 1 when the column lay before the
// line's end before the call. *mode becomes 6 when the column was pulled
// back to the line's end.
int PlaceCaretInLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int extend, int32_t x, int* mode);
