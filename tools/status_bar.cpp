// Status bar (class KV60ToolsStatus): fields on the right, a text area on
// the left, and a message mode that covers the whole bar.
#include "tools/status_bar.h"
#include "tools/tool_controls.h"
#include "tools/tool_record.h"
#include "host/kvvm60.h"
#include <cstring>

namespace {

using StatusRecord = ToolRecord<StatusData>;
constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);

// Copies at most `limit` characters of text (stopping at its NUL) into a
// buffer of limit + 1 bytes, always terminated; answers the count copied.
DWORD CopyBounded(char* dest, const char* text, DWORD limit)
{
    // The bytes are counted before any are copied, so memcpy never reads past the NUL or past
    // limit. A null text counts as empty and leaves just the terminator.
    DWORD n = 0;
    if (text)
        while (n < limit && text[n]) ++n;
    if (n) memcpy(dest, text, n);
    dest[n] = '\0';
    return n;
}

// Makes the bar's own font: a copy of `font`, or the default without one.
void StatusSetFont(HWND hwnd, StatusData* d, HFONT font)
{
    // GetObjectA has to return a full LOGFONTA before the handle is taken as a font. The bar keeps
    // a copy it owns, so the handle passed in stays the sender's to delete. The old copy goes
    // after its replacement is made, and if both creations fail the system font is measured and
    // drawn with instead.
    HFONT made = nullptr;
    LOGFONTA lf;
    if (font && GetObjectA(font, sizeof lf, &lf) == sizeof lf)
        made = HostVmCreateFontIndirect(&lf);
    if (!made)
        made = HostVmCreateFont(16, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 2, "MS Sans Serif");
    if (d->font) DeleteObject(d->font);
    d->font = made;
    TEXTMETRICA tm = {};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // The wanted height is the text height plus 6, and 2 more with a border: a 16-pixel font gives
    // 22, or 24 with WS_BORDER. STATUSM_GETHEIGHT hands this out; the bar does not resize itself.
    d->height = tm.tmHeight + 6;
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_BORDER) d->height += 2;
}

// The bar is wide when the text area keeps its minimum width beside the fields.
bool StatusIsWide(const StatusData* d, int w) { return w - d->totalWidth - 2 >= d->minTextWidth; }
// The field texts and the second text use the looser rule.
bool StatusTextIsWide(const StatusData* d, int w) { return w - d->totalWidth > d->minTextWidth; }

// Horizontal span [x0, x1) of field i.
void StatusFieldSpan(const StatusData* d, int i, int w, bool wide, int* x0, int* x1)
{
    // Field 0 is the rightmost in both layouts. With widths 50 and 30 and w = 400, the wide layout
    // counts back from 398: field 0 is [348, 398), field 1 [318, 348). The narrow layout counts up
    // from minTextWidth + 2, last field first: with a minimum of 100, field 1 is [102, 132) and
    // field 0 [132, 182), so the rightmost fields may be cut off by the window.
    int width = (int)d->fields[i].width;
    if (wide) {
        int sum = 0;
        for (int k = 0; k <= i; ++k) sum += (int)d->fields[k].width;
        *x0 = (w - 2) - sum;
    } else {
        int x = d->minTextWidth + 2;
        for (int k = d->lastField; k > i; --k) x += (int)d->fields[k].width;
        *x0 = x;
    }
    *x1 = *x0 + width;
}

// Right end of the text area.
int StatusTextRight(const StatusData* d, int w, bool wide)
{
    // Both results end one pixel before the leftmost field: with the numbers above, 317 against
    // 318 when wide and 101 against 102 when narrow.
    return wide ? w - d->totalWidth - 3 : d->minTextWidth + 1;
}

void DrawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
    // LineTo leaves out its end point, which the callers' coordinates allow for. The pen must be
    // selected out of the DC before it is deleted.
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Sunken frame over [x0, x1) x [y0, y1): shadow along the left and top,
// white along the right and bottom.
void DrawSunkenFrame(HDC dc, int x0, int y0, int x1, int y1)
{
    // The first line stops short of the top left corner and the second one starts there, so no
    // pixel of the corner is missed.
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    DrawLine(dc, x0, y1 - 1, x0, y0, shadow);
    DrawLine(dc, x0, y0, x1, y0, shadow);
    DrawLine(dc, x1 - 1, y0 + 1, x1 - 1, y1, RGB(255, 255, 255));
    DrawLine(dc, x0 + 1, y1 - 1, x1 - 1, y1 - 1, RGB(255, 255, 255));
}

void StatusDrawFieldText(HDC dc, const StatusData* d, int i, int w, int h)
{
    // Serves both StatusPaint and the direct drawing in StatusSetFieldText, so it sets up and
    // restores font and alignment by itself. The opaque clip rectangle wipes the previous text,
    // and its 3-pixel inset keeps the frame intact. A field of 6 pixels or less has no room and
    // draws nothing.
    int x0, x1;
    StatusFieldSpan(d, i, w, StatusTextIsWide(d, w), &x0, &x1);
    RECT clip = {x0 + 3, 4, x1 - 3, h - 2};
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    HGDIOBJ oldFont = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(SYSTEM_FONT));
    UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
    SetBkColor(dc, kGrey);
    SetTextColor(dc, RGB(0, 0, 0));
    const char* text = d->fields[i].text;
    ExtTextOutA(dc, (clip.left + clip.right) / 2, 4, ETO_OPAQUE | ETO_CLIPPED, &clip, text, (UINT)strlen(text), nullptr);
    SetTextAlign(dc, oldAlign);
    SelectObject(dc, oldFont);
}

void StatusDrawText2(HDC dc, const StatusData* d, int w, int h)
{
    // Draws the second text between paints. The opaque fill from x = 7 removes the old text,
    // including any tail longer than the new one; the text itself starts at 11, as in StatusPaint.
    int right = StatusTextIsWide(d, w) ? w - d->totalWidth - 3 : d->minTextWidth - 3;
    RECT clip = {7, 4, right, h - 2};
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    HGDIOBJ oldFont = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(SYSTEM_FONT));
    SetBkColor(dc, kGrey);
    SetTextColor(dc, RGB(0, 0, 0));
    ExtTextOutA(dc, 11, 4, ETO_OPAQUE | ETO_CLIPPED, &clip, d->text2, d->text2Length, nullptr);
    SelectObject(dc, oldFont);
}

void StatusPaint(HWND hwnd, StatusData* d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    d->clientWidth = w;
    d->clientHeight = h;
    HGDIOBJ oldFont = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(SYSTEM_FONT));
    SetTextColor(dc, RGB(0, 0, 0));
    // Message mode replaces the normal picture: the opaque fill covers the fields and the text
    // area below the top row, so nothing needs erasing first.
    if (d->messageMode) {
        RECT clip = {0, 1, w, h};
        SetBkColor(dc, kGrey);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        ExtTextOutA(dc, 4, 4, ETO_OPAQUE | ETO_CLIPPED, &clip, d->message, d->messageLength, nullptr);
    } else if (w > 0 && h > 0) {
        DrawLine(dc, ps.rcPaint.left, 0, ps.rcPaint.right, 0, RGB(255, 255, 255));
        bool wide = StatusIsWide(d, w);
        for (int i = 0; i <= d->lastField; ++i) {
            int x0, x1;
            StatusFieldSpan(d, i, w, wide, &x0, &x1);
            // Updated before the paint-rectangle test, so it ends up as the left edge of the last
            // field even when that field is skipped.
            d->fieldX = x0;
            RECT field = {x0, 0, x1, h}, meet;
            if (!IntersectRect(&meet, &field, &ps.rcPaint)) continue;
            if (d->fields[i].id) DrawSunkenFrame(dc, x0, 3, x1, h - 2);
            StatusDrawFieldText(dc, d, i, w, h);
        }
        int right = StatusTextRight(d, w, wide);
        if (right > 2) DrawSunkenFrame(dc, 2, 3, right, h - 2);
        RECT text = {11, 4, right, h - 2};
        // The text is drawn transparently over the background already there, inside the frame just
        // drawn.
        if (text.right > text.left && d->text2Length) {
            int oldMode = SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, d->text2, (int)d->text2Length, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            SetBkMode(dc, oldMode);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT StatusCreate(HWND hwnd)
{
    // A return of -1 from WM_CREATE makes window creation fail.
    if (!StatusRecord::Create(hwnd, sizeof(StatusData))) return -1;
    StatusRecord d(hwnd);
    if (!d) return -1;
    // With -1 the first StatusAddField lands on index 0, and loops up to lastField do nothing on a
    // bar without fields.
    d->lastField = -1;
    RECT rc;
    GetClientRect(hwnd, &rc);
    d->clientWidth = rc.right;
    d->clientHeight = rc.bottom;
    StatusSetFont(hwnd, d.get(), nullptr);
    return 0;
}

void StatusDestroy(HWND hwnd)
{
    {
        // The inner block ends the life of d before the record itself is destroyed below.
        StatusRecord d(hwnd);
        if (d && d->font) DeleteObject(d->font);
    }
    StatusRecord::Destroy(hwnd);
}

void StatusAddField(StatusData* d, int width, DWORD id)
{
    // A full bar ignores the request. A negative width counts as 0, so totalWidth stays the sum of
    // the stored widths: adding 50 and then 30 gives lastField 1 and totalWidth 80. Nothing is
    // repainted here.
    if (d->lastField + 1 >= STATUS_MAXFIELDS) return;
    StatusField& f = d->fields[++d->lastField];
    f.id = id;
    f.width = (DWORD)(width < 0 ? 0 : width);
    f.text[0] = '\0';
    d->totalWidth += (int)f.width;
}

// A field index the bar does not hold is ignored.
void StatusSetFieldText(HWND hwnd, StatusData* d, int index, const char* text)
{
    if (index < 0 || index > d->lastField) return;
    // At most 19 characters are kept. The text is stored even under a message, so that the paint
    // after StatusClearMessage shows the newest one.
    CopyBounded(d->fields[index].text, text, STATUS_FIELDTEXT - 1);
    if (d->messageMode) return;   // the message covers the fields; shown when it goes
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    StatusDrawFieldText(dc, d, index, rc.right, rc.bottom);
    ReleaseDC(hwnd, dc);
}

// The message length kept is the count actually copied, never the caller's.
void StatusShowMessage(HWND hwnd, StatusData* d, DWORD length, const char* text)
{
    // The limit is at most 254, which leaves room for the NUL. A length of 300 with a 10-character
    // text stores 10.
    DWORD limit = length < STATUS_MESSAGETEXT - 1 ? length : STATUS_MESSAGETEXT - 1;
    d->messageLength = CopyBounded(d->message, text, limit);
    d->messageMode = 1;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void StatusClearMessage(HWND hwnd, StatusData* d)
{
    // The grey fill wipes the message at once, because the invalidation below does not erase. The
    // mode is cleared before the next WM_PAINT, which then draws fields and text area again.
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    FillRect(dc, &rc, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    ReleaseDC(hwnd, dc);
    d->messageMode = 0;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void StatusSetText2(HWND hwnd, StatusData* d, DWORD length, const char* text)
{
    // Same limit as for a message. The text is kept while a message is showing, but not drawn over
    // it.
    DWORD limit = length < STATUS_MESSAGETEXT - 1 ? length : STATUS_MESSAGETEXT - 1;
    d->text2Length = CopyBounded(d->text2, text, limit);
    if (d->messageMode) return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    StatusDrawText2(dc, d, rc.right, rc.bottom);
    ReleaseDC(hwnd, dc);
}

} // namespace

extern "C" LRESULT CALLBACK StatusWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Creation and destruction come before the record lookup, since they make and free the record.
    // The record goes at WM_NCDESTROY, so messages sent during WM_DESTROY still find it.
    switch (msg) {
    case WM_CREATE:
        return StatusCreate(hwnd);
    case WM_NCDESTROY:
        StatusDestroy(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    StatusRecord d(hwnd);
    if (!d) {
        // Without a record the bar's own messages, 0x401 to 0x407, answer 0; others get the
        // default handling.
        if (msg >= WM_USER + 1 && msg <= WM_USER + 7) return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_SIZE:
        // In the wide layout the fields hang on the right edge, so a new width moves them and the
        // whole bar is redrawn.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        StatusSetFont(hwnd, d.get(), (HFONT)wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        StatusPaint(hwnd, d.get());
        return 0;
    case STATUSM_SETOPTION:
        // Takes effect at the next drawing; this message does not repaint.
        d->minTextWidth = (int)wParam;
        return 0;
    case STATUSM_ADDFIELD:
        StatusAddField(d.get(), (int)wParam, (DWORD)lParam);
        return 0;
    case STATUSM_SETFIELDTEXT:
        StatusSetFieldText(hwnd, d.get(), (int)wParam, (const char*)lParam);
        return 0;
    case STATUSM_SHOWMESSAGE:
        StatusShowMessage(hwnd, d.get(), (DWORD)wParam, (const char*)lParam);
        return 0;
    case STATUSM_CLEARMESSAGE:
        StatusClearMessage(hwnd, d.get());
        return 0;
    case STATUSM_GETHEIGHT:
        return d->height;
    case STATUSM_SETTEXT2:
        StatusSetText2(hwnd, d.get(), (DWORD)wParam, (const char*)lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
