// Ruler (class KV60ToolsRuler): ticks and labels of a scale in the document's
// unit, scrolled by its owner, double clicks reported to the parent.
#include "tools/ruler.h"
#include "tools/tool_controls.h"
#include "tools/tool_record.h"
#include <cstdio>

namespace {

using RulerRecord = ToolRecord<RulerData>;

// Draws a scale of ticks and numbers along one window edge and keeps its state in a per-window
// record. WM_CREATE makes the record and takes scale and orientation from the window style;
// WM_SIZE makes the font and the text measurements that painting relies on. The RULERM messages
// change offset, unit, period or edge, and WM_PAINT derives the ticks from those values each time.
// Positions are computed in thousandths of a pixel, so rounding does not add up along the ruler.
bool IsHorizontal(const RulerData* d) { return d->orientation == RULER_HORIZONTAL; }

// Label font and the extent of the sample label in it.
void RulerMakeFont(HWND hwnd, RulerData* d)
{
    // Runs again on later size changes, so the previous font is released first.
    if (d->font) DeleteObject(d->font);
    d->font = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 34, "MS Sans Serif");
    HDC dc = GetDC(hwnd);
    // Falls back to the same stock font as RulerPaintScale, so measurements and drawing agree.
    HGDIOBJ old = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(SYSTEM_FONT));
    const char* sample = IsHorizontal(d) ? "0000" : "00";
    GetTextExtentPointA(dc, sample, IsHorizontal(d) ? 4 : 2, &d->sampleSize);
    GetTextMetricsA(dc, &d->metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

// "Along" runs with the ruler and "across" over its thickness; a vertical ruler swaps them into y
// and x. LineTo leaves out the end point.
void Line(HDC dc, bool horizontal, int along0, int across0, int along1, int across1, COLORREF c)
{
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    if (horizontal) {
        MoveToEx(dc, along0, across0, nullptr);
        LineTo(dc, along1, across1);
    } else {
        MoveToEx(dc, across0, along0, nullptr);
        LineTo(dc, across1, along1);
    }
    // The pen must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// One tick at `x` along the ruler, `len` pixels from the tick edge: black,
// with a white line after it and a grey line before it.
void RulerTick(HDC dc, bool horizontal, bool fromZero, int L, int x, int len)
{
    // With L = 30 and len = 24, the tick covers pixels 0 to 23 from the near edge, or 30 down to 7
    // from the far one.
    int a0 = fromZero ? 0 : L;
    int a1 = fromZero ? len : L - len;   // end point excluded: len pixels
    Line(dc, horizontal, x - 1, a0, x - 1, a1, RGB(0x80, 0x80, 0x80));
    Line(dc, horizontal, x + 1, a0, x + 1, a1, RGB(255, 255, 255));
    Line(dc, horizontal, x, a0, x, a1, RGB(0, 0, 0));
}

// Rounds down where plain division rounds toward zero: FloorDiv(-1, 10) is -1, not 0. Negative
// offsets need this. `b` must be positive.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void RulerPaintScale(HWND hwnd, HDC dc, const RECT& update, RulerData* d)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) return;
    bool horizontal = IsHorizontal(d);
    // The last pixel across the ruler; the tick lengths below are percentages of it.
    int L = (horizontal ? rc.bottom : rc.right) - 1;
    // Edge 1: the ticks hang from the top (left) edge, numbers along the other.
    bool fromZero = d->edge == 1;
    int tickEdge = fromZero ? 0 : L;
    int inside = fromZero ? 1 : L - 1;
    int start = horizontal ? update.left : update.top;
    int end = horizontal ? update.right : update.bottom;
    Line(dc, horizontal, start, tickEdge, end, tickEdge, RGB(0, 0, 0));
    Line(dc, horizontal, start, inside, end, inside, RGB(0x80, 0x80, 0x80));

    int resolution = GetDeviceCaps(dc, horizontal ? LOGPIXELSX : LOGPIXELSY);
    RulerScale s = RulerScaleConstants(d->scale, resolution);
    if (s.division <= 0) return;
    long long D = s.division;
    // Splits the offset into whole divisions scrolled past and `p`, the pixels into the next one.
    // At 96 dpi in inches D is 96000: offset 250 gives whole = 2 and p = 58, so division 0 (label
    // 2) lies at x = -58 and division 1 (label 3) at 38. Offset -10 gives whole = -1 and p = 86.
    long long scaled = (long long)d->offset * 1000;
    long long p = (scaled - FloorDiv(scaled, D) * D) / 1000;
    long long whole = FloorDiv(scaled, D);
    long long first = FloorDiv((start + p) * 1000, D);
    // One division extra, because a division's smaller ticks are drawn to the left of its own
    // position and can reach into the update area.
    long long last = FloorDiv((end + p) * 1000, D) + 1;

    HGDIOBJ oldFont = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(SYSTEM_FONT));
    SetBkColor(dc, RGB(0xC0, 0xC0, 0xC0));
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int divLen = L * 80 / 100, halfLen = L * 40 / 100, minorLen = L * 10 / 100;
    for (long long i = first; i <= last; ++i) {
        int x = (int)((i * D) / 1000 - p);
        // Each offset is computed from D and not by adding a rounded step. The k = 0 tick falls on
        // `x` and is covered by the long tick drawn later.
        for (int k = 0; k < s.minor; ++k)
            RulerTick(dc, horizontal, fromZero, L, x - (int)(((k * D) / s.minor) / 1000), minorLen);
        RulerTick(dc, horizontal, fromZero, L, x - (int)((D / 2) / 1000), halfLen);
        RulerTick(dc, horizontal, fromZero, L, x, divLen);

        long long label = s.step * (i + whole);
        // The period is the last label before the count starts again at 0: with step 1 and period
        // 9, label 10 becomes 0. The second test prevents a remainder by zero.
        if (d->period && d->period + s.step != 0) label = ((whole + i) * s.step) % (d->period + s.step);
        char text[24];
        int n = snprintf(text, sizeof text, "%d", (int)label);
        RECT box;
        if (horizontal) {
            box.left = x + 2;
            box.right = box.left + d->sampleSize.cx;
            if (fromZero) {
                box.bottom = divLen + 2;
                box.top = box.bottom - d->metrics.tmAscent;
            } else {
                box.top = L * 20 / 100 - 2;
                box.bottom = box.top + d->metrics.tmAscent;
            }
        } else {
            box.top = x + 2;
            box.bottom = box.top + d->sampleSize.cy;
            if (fromZero) {
                box.left = 3;
                box.right = rc.right;
            } else {
                box.left = 0;
                box.right = rc.right - 3;
            }
        }
        // The opaque box replaces what was beneath the label, and clipping keeps a long number
        // within the measured size.
        ExtTextOutA(dc, box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text, (UINT)n, nullptr);
    }
    SelectObject(dc, oldFont);
}

void RulerPaint(HWND hwnd, RulerData* d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // BeginPaint and EndPaint run even with redraw off; otherwise the area would stay invalid and
    // WM_PAINT would keep coming.
    if (d->redraw) RulerPaintScale(hwnd, dc, ps.rcPaint, d);
    EndPaint(hwnd, &ps);
}

LRESULT RulerCreate(HWND hwnd, const CREATESTRUCTA* cs)
{
    // Returning -1 from WM_CREATE makes the window creation fail.
    if (!RulerRecord::Create(hwnd, sizeof(RulerData))) return -1;
    RulerRecord d(hwnd);
    if (!d) return -1;
    DWORD style = cs ? (DWORD)cs->style : (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
    if (style & RULERS_CM) d->scale = RULER_SCALE_CM;
    else if (style & RULERS_INCH) d->scale = RULER_SCALE_INCH;
    else if (style & RULERS_POINT) d->scale = RULER_SCALE_POINT;
    else d->scale = RULER_SCALE_CM;
    // With neither style bit set, the orientation keeps the record's initial value.
    if (style & RULERS_HORZ) d->orientation = RULER_HORIZONTAL;
    else if (style & RULERS_VERT) d->orientation = RULER_VERTICAL;
    d->redraw = 1;
    return 0;
}

void RulerDestroy(HWND hwnd)
{
    {
        // The inner scope ends this access to the record before the record is destroyed.
        RulerRecord d(hwnd);
        if (d && d->font) DeleteObject(d->font);
    }
    RulerRecord::Destroy(hwnd);
}

void RulerScroll(HWND hwnd, RulerData* d, int delta)
{
    if (!delta) return;
    // Content moving right or down means a smaller offset: 250 with delta 38 becomes 212, and a
    // tick at 38 moves to 76. The offset must change before UpdateWindow, which paints the
    // uncovered strip with it.
    d->offset -= delta;
    if (IsHorizontal(d)) ScrollWindow(hwnd, delta, 0, nullptr, nullptr);
    else ScrollWindow(hwnd, 0, delta, nullptr, nullptr);
    UpdateWindow(hwnd);
}

void RulerSetUnit(HWND hwnd, RulerData* d, UINT unitsPerInch)
{
    int was = d->scale;
    if (unitsPerInch == 72) {
        // Points are labelled in hundreds, so the period is scaled to wrap after the same number
        // of divisions: 9 becomes 900, and back. Testing the old scale prevents scaling twice.
        if (was != RULER_SCALE_POINT) d->period *= 100;
        d->scale = RULER_SCALE_POINT;
    } else if (unitsPerInch == 1000 || unitsPerInch == 2540) {
        if (was == RULER_SCALE_POINT) d->period /= 100;
        d->scale = unitsPerInch == 1000 ? RULER_SCALE_INCH : RULER_SCALE_CM;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

} // namespace

RulerScale RulerScaleConstants(int scale, int resolution)
{
    // The first value is the division length in thousandths of a pixel: 100 points, one inch or
    // one centimetre. At 96 dpi these are 133333, 96000 and 37795.
    switch (scale) {
    case RULER_SCALE_POINT: return {(long long)resolution * 100000 / 72, 100, 10};
    case RULER_SCALE_INCH: return {(long long)resolution * 1000, 1, 10};
    default: return {(long long)resolution * 100000 / 254, 1, 4};
    }
}

extern "C" LRESULT CALLBACK RulerWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // These messages are handled before the record is opened, since WM_CREATE has yet to make it
    // and WM_DESTROY frees it.
    switch (msg) {
    case WM_CREATE:
        return RulerCreate(hwnd, (const CREATESTRUCTA*)lParam);
    case WM_DESTROY:
        RulerDestroy(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_LBUTTONDBLCLK:
        ToolNotify(hwnd, RULERN_DBLCLK);
        return 0;
    case WM_RBUTTONDBLCLK:
        ToolNotify(hwnd, RULERN_RDBLCLK);
        return 0;
    default:
        break;
    }
    RulerRecord d(hwnd);
    if (!d) {
        // Without a record the ruler's own messages are answered with 0. The range test needs
        // RULERM_SCROLL and RULERM_SETEDGE to stay the lowest and highest ids.
        if (msg >= RULERM_SCROLL && msg <= RULERM_SETEDGE) return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_SIZE: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // A minimized or empty window keeps its current font and measurements.
        if ((wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) && rc.right > 0 && rc.bottom > 0)
            RulerMakeFont(hwnd, d.get());
        return 0;
    }
    case WM_SETREDRAW:
        // Only stores the flag; the caller has to invalidate the window to see it painted again.
        d->redraw = (int)wParam;
        return 0;
    case WM_PAINT:
        RulerPaint(hwnd, d.get());
        return 0;
    case RULERM_SCROLL:
    case RULERM_SCROLL2:
        RulerScroll(hwnd, d.get(), (int)wParam);
        return 0;
    case RULERM_SETOFFSET:
        // Sets an absolute offset, unlike the relative scroll. With wParam 0 nothing is repainted
        // yet.
        d->offset = (int)lParam;
        if (wParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
        }
        return 0;
    case RULERM_SETUNIT:
        RulerSetUnit(hwnd, d.get(), (UINT)wParam);
        return 0;
    case RULERM_SETPERIOD:
        d->period = (int)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case RULERM_SETEDGE:
        d->edge = (int)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
