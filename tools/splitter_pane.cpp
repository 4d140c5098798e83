// Splitter pane (class KV60ToolsPane): drags an inverted tracking line across
// the screen and tells its parent where the drag ended.
#include "tools/splitter_pane.h"
#include "tools/tool_controls.h"
#include "tools/tool_record.h"
#include "control/library.h"

namespace {

using PaneRecord = ToolRecord<PaneData>;

// Inverts the one-pixel band of the tracking line on the screen; drawing it
// twice restores the screen. The band stays one pixel inside the parent.
void PaneDrawTrackLine(HWND hwnd, const PaneData* d)
{
    HWND parent = GetParent(hwnd);
    RECT pane, outer;
    GetWindowRect(hwnd, &pane);
    if (parent) GetWindowRect(parent, &outer);
    else outer = pane;
    int y = outer.top + d->position;
    if (y > outer.bottom - 1) y = outer.bottom - 1;
    if (y < outer.top + 1) y = outer.top + 1;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    PatBlt(dc, pane.left, y, pane.right - pane.left, 1, PATINVERT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

// Converts the pane's client point to the parent's client coordinates and
// moves the tracking line there.
void PaneTrackMove(HWND hwnd, PaneData* d, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    HWND parent = GetParent(hwnd);
    if (parent) ScreenToClient(parent, &pt);
    PaneDrawTrackLine(hwnd, d);
    d->position = pt.y;
    PaneDrawTrackLine(hwnd, d);
}

void PanePaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT strip = {rc.right - gnScrollWidthLess1, rc.top, rc.right, rc.bottom};
    if (strip.left < rc.left) strip.left = rc.left;
    if (strip.right > strip.left) FillRect(dc, &strip, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EndPaint(hwnd, &ps);
}

void PaneButtonDown(HWND hwnd, PaneData* d, int x, int y)
{
    if (d->dragging) return;
    SetCapture(hwnd);
    d->dragging = 1;
    PaneDrawTrackLine(hwnd, d);
    PaneTrackMove(hwnd, d, x, y);
}

// Ends a running drag; answers whether the parent is to hear of it.
bool PaneButtonUp(HWND hwnd, PaneData* d)
{
    if (!d->dragging) return false;
    d->dragging = 0;
    PaneDrawTrackLine(hwnd, d);
    ReleaseCapture();
    return true;
}

} // namespace

extern "C" LRESULT CALLBACK PaneWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        return PaneRecord::Create(hwnd, sizeof(PaneData)) ? 0 : -1;
    case WM_DESTROY:
        PaneRecord::Destroy(hwnd);
        return 0;
    case WM_PAINT:
        PanePaint(hwnd);
        return 0;
    case PANEM_NOP:
        return 0;
    default:
        break;
    }
    PaneRecord d(hwnd);
    if (!d) return msg == PANEM_GETPOS ? 0 : DefWindowProcA(hwnd, msg, wParam, lParam);
    int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
    switch (msg) {
    case WM_MOUSEMOVE:
        SetCursor(ghSplitVCursor);
        if (d->dragging) PaneTrackMove(hwnd, d.get(), x, y);
        return 0;
    case WM_LBUTTONDOWN:
        PaneButtonDown(hwnd, d.get(), x, y);
        return 0;
    case WM_LBUTTONUP:
        if (PaneButtonUp(hwnd, d.get())) {
            d.Release();
            ToolNotify(hwnd, PANEN_MOVED);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken away mid-drag (another window took it): the drag ends
        // without a notification and the screen is restored.
        if (d->dragging && (HWND)lParam != hwnd) {
            d->dragging = 0;
            PaneDrawTrackLine(hwnd, d.get());
        }
        return 0;
    case PANEM_GETPOS:
        return LOWORD(d->position);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
