// Switching drawing off and on around long operations, the borrowed output
// device context and the repaint of the view into it, the view origin and
// zoom, and the conversions between device and logical coordinates.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;

// Finds the view's top line again from the caret line's y; when the document
// starts below the view's top, the caret line moves up by the gap.
void BringCaretLineBack(TextStore* ts, EditInstance* inst, PagedHeap* heap);
// LX_REPAINTVIEW: paints the view's lines from its top line down into the
// borrowed DC (or the window's), over rect (logical units; null: the view).
LRESULT RepaintViewMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const RECT* rect);
// Clips the DC to rect (logical; null: the view rectangle) through the
// instance's cached region; the SelectClipRgn result.
int SetClipLogRect(HDC dc, EditInstance* inst, const RECT* rect);
// Drawing off (notifications held, the horizontal origin kept) or on (the
// caret line brought back into the view, repaint, held notifications sent).
void EnableRedraw(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on);
// LX_SETREDRAW: as EnableRedraw, with a snapshot of the window taken at
// switch-off when asked, and the repaint at switch-on only when asked.
LRESULT SetRedrawMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on, int repaint,
                     int snapshot);
// Moves the view's origin to (x, y) device pixels and shrinks the view by it;
// refused while an input field is edited in place.
void SetViewOrigin(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int repaint, int x, int y);
// LX_SETOUTPUTDC: the DC the editor draws into from now on (0: its window).
LRESULT SetOutputDCMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, HDC dc);
// Zooms the view by mapping mode: 1, or 0 for a percent of 0.
int SetZoom(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t percent);
// Converts one point from device to logical units in place.
void DeviceToLogical(HWND window, EditInstance* inst, POINT* point);
// Non-zero when the point (device units, converted in place) is in the view.
BOOL PtInView(HWND window, EditInstance* inst, POINT* point);
// The position of the message being handled in logical client units.
POINT GetMouseLogPos(HWND window, EditInstance* inst);

// WM_ERASEBKGND: the client area filled with this window's own background
// (light grey with the grey-background option, else the class brush). 1.
LRESULT EraseViewBackground(HWND window, HDC dc, EditInstance* inst);
