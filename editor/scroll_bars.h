// The scroll-bar messages, WM_VSCROLL and WM_HSCROLL: in the normal mode the
// caret moves and the view follows it, in free-scroll mode the view moves by
// its own top line and leaves the caret where it is.
#pragma once
#include <windows.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;

// WM_VSCROLL and WM_HSCROLL in normal mode and in free-scroll mode.
void VScrollWithCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      int code, int position);
void HScrollWithCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      int code, int position);
void VScrollFree(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 int code, int position);
void HScrollFree(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 int code, int position);
// The window-message entry for both bars: focus, the mode's handler, then
// the caret and the status fields. 0.
LRESULT ScrollMessage(HWND window, UINT message, WPARAM wParam, TextStore* ts, EditInstance* inst,
                      EditSelection* sel);
