// Button-group control (class KV60ToolsButton): lays out, paints and drives a
// group of bitmap and text buttons and reports clicks to its parent.
#include "tools/button_group.h"
#include "tools/tool_controls.h"
#include "tools/tool_record.h"
#include "host/kvvm60.h"
#include <cctype>
#include <cstring>

namespace {

using ButtonRecord = ToolRecord<ButtonGroupData>;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kTextMax = 29;   // characters of a descriptor text (char[30] with its NUL)

bool InRange(const ButtonGroupData* d, int i) { return i >= 0 && i < d->count; }
bool IsDown(const ButtonGroupData* d, int i) { return (d->buttons[i].flags & BTNF_DOWN) != 0; }
bool IsEnabled(const ButtonGroupData* d, int i) { return (d->buttons[i].flags & BTNF_ENABLED) != 0; }

COLORREF BackgroundColor(HWND hwnd)
{
    HBRUSH brush = (HBRUSH)GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND);
    LOGBRUSH lb;
    if (brush && GetObjectA(brush, sizeof lb, &lb) == sizeof lb) return lb.lbColor;
    return GetSysColor(COLOR_BTNFACE);
}

HFONT ButtonDefaultFont()
{
    return HostVmCreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 34, "MS Sans Serif");
}

HLOCAL CopyText(const char* text, size_t limit)
{
    if (!text) return nullptr;
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    if (!n) return nullptr;
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE, n + 1);
    if (!h) return nullptr;
    char* p = (char*)LocalLock(h);
    memcpy(p, text, n);
    p[n] = '\0';
    LocalUnlock(h);
    return h;
}

void FreeButtons(ButtonGroupData* d)
{
    for (int i = 0; i < d->count; ++i)
        if (d->buttons[i].text) {
            LocalFree(d->buttons[i].text);
            d->buttons[i].text = nullptr;
        }
    if (d->font) DeleteObject(d->font);
    d->font = nullptr;
}

void HLine(HDC dc, int x0, int x1, int y, COLORREF c)
{
    if (x1 <= x0) return;
    RECT r = {x0, y, x1, y + 1};
    SetBkColor(dc, c);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}
void VLine(HDC dc, int x, int y0, int y1, COLORREF c)
{
    if (y1 <= y0) return;
    RECT r = {x, y0, x + 1, y1};
    SetBkColor(dc, c);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}
void Outline(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    HLine(dc, l, r, t, c);
    HLine(dc, l, r, b - 1, c);
    VLine(dc, l, t, b, c);
    VLine(dc, r - 1, t, b, c);
}

// Text and bitmap rectangles of a button that is up; a button that is down
// shows them 2 pixels right and down.
void ButtonContentRects(HDC dc, const ButtonGroupData* d, int i, RECT* textRc, RECT* bitmapRc)
{
    const ButtonEntry& e = d->buttons[i];
    const RECT& b = e.rect;
    SetRectEmpty(textRc);
    SetRectEmpty(bitmapRc);
    if (e.text) {
        const char* text = (const char*)LocalLock(e.text);
        RECT m = {0, 0, (b.right - b.left) / 2, (b.bottom - b.top) / 2};
        HGDIOBJ old = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(DEFAULT_GUI_FONT));
        UINT fmt = DT_CALCRECT | ((e.textPlace & BTNP_ONELINE) ? DT_SINGLELINE : DT_WORDBREAK);
        DrawTextA(dc, text, -1, &m, fmt);
        SelectObject(dc, old);
        LocalUnlock(e.text);
        int tw = m.right - m.left, th = m.bottom - m.top, x, y;
        if (e.textPlace & BTNP_HCENTER) x = b.left + ((b.right - b.left) - tw) / 2;
        else if (e.textPlace & BTNP_LEFT) x = b.left + 3;
        else x = b.right - 3 - tw;
        if (e.textPlace & BTNP_VCENTER) y = b.top + ((b.bottom - b.top) - th) / 2;
        else if (e.textPlace & BTNP_TOP) y = b.top + 3;
        else y = b.bottom - 3 - th;
        RECT placed = {x, y, x + tw, y + th};
        IntersectRect(textRc, &placed, &b);
    }
    HBITMAP bmp = (e.flags & BTNF_ENABLED) ? e.face : e.disabled;
    BITMAP bm;
    if (bmp && GetObjectA(bmp, sizeof bm, &bm)) {
        int x, y;
        if (e.bitmapPlace & BTNP_HCENTER) x = b.left + ((b.right - b.left) - bm.bmWidth) / 2;
        else if (e.bitmapPlace & BTNP_RIGHT) x = b.right - 3 - bm.bmWidth;
        else x = b.left + 3;
        if (e.bitmapPlace & BTNP_VCENTER) y = b.top + ((b.bottom - b.top) - bm.bmHeight) / 2 + 1;
        else if (e.bitmapPlace & BTNP_BOTTOM) y = b.bottom - 3 - bm.bmHeight;
        else y = b.top + 3;
        SetRect(bitmapRc, x, y, x + bm.bmWidth, y + bm.bmHeight);
    }
}

void ButtonFrame(HDC dc, HWND hwnd, const ButtonGroupData* d, int i, bool down)
{
    const RECT& b = d->buttons[i].rect;
    int l = b.left, t = b.top, r = b.right, bt = b.bottom;
    COLORREF bg = BackgroundColor(hwnd);
    bool deep = (d->style & BTNS_DEEP) != 0;
    Outline(dc, l, t, r, bt, kBlack);
    Outline(dc, l + 1, t + 1, r - 1, bt - 1, bg);
    if (!down) {
        VLine(dc, r - 2, t + 1, bt - 1, kGrey);
        HLine(dc, l + 1, r - 1, bt - 2, kGrey);
        if (deep) {
            VLine(dc, r - 3, t + 2, bt - 2, kGrey);
            HLine(dc, l + 2, r - 2, bt - 3, kGrey);
        }
        VLine(dc, l + 1, t + 1, bt - 2, kWhite);
        HLine(dc, l + 1, r - 2, t + 1, kWhite);
        if (deep) {
            VLine(dc, l + 2, t + 2, bt - 3, kWhite);
            HLine(dc, l + 2, r - 3, t + 2, kWhite);
        }
    } else {
        VLine(dc, l + 1, t + 1, bt - 1, kGrey);
        HLine(dc, l + 1, r - 1, t + 1, kGrey);
        if (deep) {
            VLine(dc, l + 4, t + 2, bt - 2, bg);
            HLine(dc, l + 2, r - 2, t + 4, bg);
        }
    }
}

// The focus marks toggle: the dotted rectangle is an XOR, the frame is drawn
// black to show and in the background colour to erase.
void ButtonFocusMarks(HDC dc, HWND hwnd, const ButtonGroupData* d, int i, bool show)
{
    if (!InRange(d, i)) return;
    if (!(d->style & BTNS_NOFOCUSRECT)) {
        RECT text, bmp;
        ButtonContentRects(dc, d, i, &text, &bmp);
        RECT mark = !IsRectEmpty(&text) ? text : bmp;
        if (!IsRectEmpty(&mark)) {
            if (IsDown(d, i)) OffsetRect(&mark, 2, 2);
            SetTextColor(dc, kBlack);
            SetBkColor(dc, kWhite);
            DrawFocusRect(dc, &mark);
        }
    }
    if ((d->style & BTNS_FOCUSFRAME) && IsEnabled(d, i)) {
        const RECT& b = d->buttons[i].rect;
        Outline(dc, b.left - 1, b.top - 1, b.right + 1, b.bottom + 1, show ? kBlack : BackgroundColor(hwnd));
    }
}

void ShowFocus(HWND hwnd, const ButtonGroupData* d, int i, bool show)
{
    HDC dc = GetDC(hwnd);
    ButtonFocusMarks(dc, hwnd, d, i, show);
    ReleaseDC(hwnd, dc);
}

// Moves the focus marks to button i (-1: none).
void MoveFocus(HWND hwnd, ButtonGroupData* d, int i)
{
    if (d->focus == i) return;
    if (InRange(d, d->focus)) ShowFocus(hwnd, d, d->focus, false);
    d->focus = i;
    if (InRange(d, i)) ShowFocus(hwnd, d, i, true);
}

void ButtonPaintOne(HDC dc, HWND hwnd, const ButtonGroupData* d, int i)
{
    const ButtonEntry& e = d->buttons[i];
    const RECT& b = e.rect;
    COLORREF bg = BackgroundColor(hwnd);
    RECT inner = {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
    if (inner.right > inner.left && inner.bottom > inner.top) {
        SetBkColor(dc, bg);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &inner, nullptr, 0, nullptr);
    }
    RECT text, bmpRc;
    ButtonContentRects(dc, d, i, &text, &bmpRc);
    int shift = IsDown(d, i) ? 2 : 0;
    if (e.text && !IsRectEmpty(&text)) {
        OffsetRect(&text, shift, shift);
        const char* s = (const char*)LocalLock(e.text);
        HGDIOBJ old = SelectObject(dc, d->font ? (HGDIOBJ)d->font : GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, IsEnabled(d, i) ? kBlack : kGrey);
        SetBkColor(dc, bg);
        SetBkMode(dc, OPAQUE);
        UINT fmt = DT_CENTER | DT_NOCLIP | ((e.textPlace & BTNP_ONELINE) ? DT_SINGLELINE : DT_WORDBREAK);
        DrawTextA(dc, s, -1, &text, fmt);
        SelectObject(dc, old);
        LocalUnlock(e.text);
    }
    HBITMAP bmp = IsEnabled(d, i) ? e.face : e.disabled;
    if (bmp && !IsRectEmpty(&bmpRc)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(dc, bmpRc.left + shift, bmpRc.top + shift, bmpRc.right - bmpRc.left, bmpRc.bottom - bmpRc.top,
               mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    ButtonFrame(dc, hwnd, d, i, IsDown(d, i));
    if (i == d->focus) ButtonFocusMarks(dc, hwnd, d, i, true);
}

// Press: the face moves 2 pixels right and down, the strip it leaves is
// filled with the background and the sunken frame drawn.
void AnimatePress(HWND hwnd, ButtonGroupData* d, int i)
{
    const RECT& b = d->buttons[i].rect;
    HDC dc = GetDC(hwnd);
    RECT area = {b.left + 2, b.top + 2, b.right - 1, b.bottom - 1};
    if (area.right > area.left && area.bottom > area.top) {
        ScrollDC(dc, 2, 2, &area, &area, nullptr, nullptr);
        COLORREF bg = BackgroundColor(hwnd);
        VLine(dc, b.left + 2, b.top + 2, b.bottom - 1, bg);
        VLine(dc, b.left + 3, b.top + 2, b.bottom - 1, bg);
        HLine(dc, b.left + 2, b.right - 1, b.top + 2, bg);
        HLine(dc, b.left + 2, b.right - 1, b.top + 3, bg);
    }
    d->buttons[i].flags |= BTNF_DOWN;
    ButtonFrame(dc, hwnd, d, i, true);
    ReleaseDC(hwnd, dc);
}

// Release: the face moves back, the strip it leaves is repainted later and
// the raised frame drawn.
void AnimateRelease(HWND hwnd, ButtonGroupData* d, int i)
{
    const RECT& b = d->buttons[i].rect;
    HDC dc = GetDC(hwnd);
    RECT area = {b.left + 2, b.top + 2, b.right - 1, b.bottom - 1};
    if (area.right > area.left && area.bottom > area.top) {
        ScrollDC(dc, -2, -2, &area, &area, nullptr, nullptr);
        RECT strip = {b.right - 4, b.top + 2, b.right - 1, b.bottom - 1};
        InvalidateRect(hwnd, &strip, FALSE);
        RECT strip2 = {b.left + 2, b.bottom - 4, b.right - 1, b.bottom - 1};
        InvalidateRect(hwnd, &strip2, FALSE);
        COLORREF bg = BackgroundColor(hwnd);
        VLine(dc, b.right - 3, b.top + 2, b.bottom - 1, bg);
        VLine(dc, b.right - 4, b.top + 2, b.bottom - 1, bg);
        HLine(dc, b.left + 2, b.right - 1, b.bottom - 3, bg);
        HLine(dc, b.left + 2, b.right - 1, b.bottom - 4, bg);
    }
    d->buttons[i].flags &= ~(DWORD)BTNF_DOWN;
    ButtonFrame(dc, hwnd, d, i, false);
    ReleaseDC(hwnd, dc);
}

void SetLook(HWND hwnd, ButtonGroupData* d, int i, bool down)
{
    if (!InRange(d, i) || IsDown(d, i) == down) return;
    if (down) AnimatePress(hwnd, d, i);
    else AnimateRelease(hwnd, d, i);
}

// The look a selection of button i gives the group.
void ApplyLook(HWND hwnd, ButtonGroupData* d, int i)
{
    if (d->style & (BTNS_RADIO | BTNS_CLEARRADIO)) {
        for (int j = 0; j < d->count; ++j)
            if (j != i && IsDown(d, j) && IsEnabled(d, j)) SetLook(hwnd, d, j, false);
        SetLook(hwnd, d, i, !IsDown(d, i));
    } else if (d->style & (BTNS_CHECK | BTNS_PUSH)) {
        SetLook(hwnd, d, i, !IsDown(d, i));
    }
}

void ShiftHistoryBack(ButtonGroupData* d)
{
    d->selected = d->previous;
    d->previous = d->beforePrevious;
}

// Selection rule of a click, Space, a mnemonic or BTNM_SETSTATE; answers
// whether the selection was taken.
bool ButtonSelect(HWND hwnd, ButtonGroupData* d, int i)
{
    d->beforePrevious = d->previous;
    d->previous = d->selected;
    d->selected = i;
    if (!InRange(d, i) || !IsEnabled(d, i) || ((d->style & BTNS_RADIO) && i == d->previous)) {
        ShiftHistoryBack(d);
        return false;
    }
    if ((d->style & BTNS_CLEARRADIO) && i != d->previous)
        d->previousFlags = InRange(d, d->previous) ? d->buttons[d->previous].flags : 0;
    ApplyLook(hwnd, d, i);
    return true;
}

// The held button left its rectangle: the look before the press returns.
void RestoreLook(HWND hwnd, ButtonGroupData* d)
{
    int s = d->selected;
    if (!InRange(d, s)) return;
    if (d->style & BTNS_RADIO) {
        SetLook(hwnd, d, s, false);
        SetLook(hwnd, d, d->previous, true);
    } else if (d->style & BTNS_CLEARRADIO) {
        if (d->previous == s) {
            SetLook(hwnd, d, s, !IsDown(d, s));
        } else if (!(d->previousFlags & BTNF_DOWN)) {
            SetLook(hwnd, d, s, false);
        } else {
            SetLook(hwnd, d, s, false);
            SetLook(hwnd, d, d->previous, true);
        }
    } else if (d->style & (BTNS_CHECK | BTNS_PUSH)) {
        SetLook(hwnd, d, s, !IsDown(d, s));
    }
}

int HitTest(const ButtonGroupData* d, int x, int y)
{
    POINT pt = {x, y};
    for (int i = 0; i < d->count; ++i)
        if (PtInRect(&d->buttons[i].rect, pt)) return i;
    return -1;
}

int FirstEnabled(const ButtonGroupData* d)
{
    for (int i = 0; i < d->count; ++i)
        if (IsEnabled(d, i)) return i;
    return -1;
}
int LastEnabled(const ButtonGroupData* d)
{
    for (int i = d->count - 1; i >= 0; --i)
        if (IsEnabled(d, i)) return i;
    return -1;
}

void ButtonLayout(HWND hwnd, ButtonGroupData* d)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (d->style & BTNS_FITTED) ButtonLayoutFitted(d, rc.right, rc.bottom);
    else ButtonLayoutFixed(d, rc.right, rc.bottom);
}

// Builds the record from a descriptor (none: an empty group) into window word 0.
bool ButtonBuild(HWND hwnd, const ButtonGroupDesc* desc)
{
    int count = desc ? desc->count : 0;
    if (!ButtonRecord::Create(hwnd, ButtonGroupDataSize(count))) return false;
    ButtonRecord d(hwnd);
    if (!d) return false;
    d->focus = d->anchor = d->selected = -1;
    d->previous = d->beforePrevious = -1;
    d->pressed = -1;
    d->font = ButtonDefaultFont();
    if (desc) {
        d->style = desc->style;
        d->count = count;
        d->buttonWidth = desc->buttonWidth;
        d->buttonHeight = desc->buttonHeight;
        for (int i = 0; i < count; ++i) {
            const ButtonDescEntry& in = desc->entries[i];
            ButtonEntry& e = d->buttons[i];
            e.flags = in.flags & (BTNF_DOWN | BTNF_ENABLED);
            e.face = (HBITMAP)(UINT_PTR)in.faceBitmap;
            e.disabled = (HBITMAP)(UINT_PTR)in.disabledBitmap;
            e.bitmapPlace = in.bitmapPlace;
            e.textPlace = in.textPlace;
            e.text = CopyText(in.text, kTextMax);
            if (e.flags & BTNF_DOWN) d->selected = i;
        }
    }
    ButtonLayout(hwnd, d.get());
    return true;
}

void ButtonFree(HWND hwnd)
{
    {
        ButtonRecord d(hwnd);
        if (d) FreeButtons(d.get());
    }
    ButtonRecord::Destroy(hwnd);
}

void ButtonPaint(HWND hwnd, const ButtonGroupData* d)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    for (int i = 0; i < d->count; ++i) {
        RECT meet, outer = d->buttons[i].rect;
        InflateRect(&outer, 1, 1);
        if (IntersectRect(&meet, &outer, &ps.rcPaint)) ButtonPaintOne(dc, hwnd, d, i);
    }
    EndPaint(hwnd, &ps);
}

void InvalidateButton(HWND hwnd, const ButtonGroupData* d, int i)
{
    RECT r = d->buttons[i].rect;
    InflateRect(&r, 1, 1);
    InvalidateRect(hwnd, &r, FALSE);
}

void ButtonSetFocus(HWND hwnd, ButtonGroupData* d)
{
    int f;
    bool tab = GetKeyState(VK_TAB) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    if (GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_DOWN) < 0) {
        f = FirstEnabled(d);
        if (d->anchor == -1) d->anchor = f;
    } else if (GetKeyState(VK_RIGHT) < 0 || GetKeyState(VK_UP) < 0) {
        f = LastEnabled(d);
        if (d->anchor == -1) d->anchor = f;
    } else if (!tab) {
        f = d->anchor;
    } else {
        f = shift ? LastEnabled(d) : FirstEnabled(d);
    }
    if (!InRange(d, f)) f = -1;
    d->focus = -1;
    MoveFocus(hwnd, d, f);
}

void ButtonKillFocus(HWND hwnd, ButtonGroupData* d)
{
    if (!InRange(d, d->focus)) return;
    d->anchor = d->focus;
    ShowFocus(hwnd, d, d->focus, false);
    d->focus = -1;
}

void ButtonTab(HWND hwnd, ButtonGroupData* d, bool back)
{
    if (!InRange(d, d->focus)) return;
    int j = -1;
    if (back) {
        for (int k = d->focus - 1; k >= 0; --k)
            if (IsEnabled(d, k)) { j = k; break; }
    } else {
        for (int k = d->focus + 1; k < d->count; ++k)
            if (IsEnabled(d, k)) { j = k; break; }
    }
    if (j >= 0) {
        MoveFocus(hwnd, d, j);
        return;
    }
    MoveFocus(hwnd, d, -1);
    HWND next = GetNextDlgTabItem(GetParent(hwnd), hwnd, back);
    if (next && next != hwnd) SetFocus(next);
}

// The first button whose text holds "&" and the letter, either case.
int FindMnemonic(const ButtonGroupData* d, int key)
{
    int want = toupper(key & 0xFF);
    for (int i = 0; i < d->count; ++i) {
        if (!d->buttons[i].text) continue;
        const char* s = (const char*)LocalLock(d->buttons[i].text);
        bool hit = false;
        for (const char* p = s; *p && p[1]; ++p)
            if (*p == '&' && toupper((unsigned char)p[1]) == want) { hit = true; break; }
        LocalUnlock(d->buttons[i].text);
        if (hit) return i;
    }
    return -1;
}

void ButtonSetText(HWND hwnd, ButtonGroupData* d, int index, const char* text)
{
    for (int i = 0; i < d->count; ++i) {
        if (index != -1 && i != index) continue;
        if (d->buttons[i].text) LocalFree(d->buttons[i].text);
        d->buttons[i].text = CopyText(text, (size_t)-1);
        InvalidateButton(hwnd, d, i);
    }
}

void ButtonEnable(HWND hwnd, ButtonGroupData* d, bool enable, int i)
{
    if (!InRange(d, i)) return;
    if (!enable && i == d->focus) {
        ShowFocus(hwnd, d, i, false);
        d->buttons[i].flags &= ~(DWORD)BTNF_ENABLED;
        d->focus = -1;
        MoveFocus(hwnd, d, FirstEnabled(d));
    }
    if (enable) d->buttons[i].flags |= BTNF_ENABLED;
    else d->buttons[i].flags &= ~(DWORD)BTNF_ENABLED;
    InvalidateButton(hwnd, d, i);
}

// What a handler leaves for the window procedure to do once the record is
// unlocked: the notification goes last, since the parent may destroy us.
enum class After { Nothing, Clicked, ClickedPush, Cancel };

After ButtonLButtonDown(HWND hwnd, ButtonGroupData* d, int x, int y)
{
    int i = HitTest(d, x, y);
    if (i >= 0 && IsEnabled(d, i)) {
        d->anchor = i;
        SetFocus(hwnd);
        SetCapture(hwnd);
        MoveFocus(hwnd, d, i);
        d->dragOut = 0;
        d->pressed = ButtonSelect(hwnd, d, i) ? i : -1;
    } else {
        ButtonSelect(hwnd, d, -1);
    }
    return After::Nothing;
}

void ButtonMouseMove(HWND hwnd, ButtonGroupData* d, WPARAM keys, int x, int y)
{
    if (!(keys & MK_LBUTTON) || !InRange(d, d->pressed)) return;
    POINT pt = {x, y};
    bool inside = PtInRect(&d->buttons[d->pressed].rect, pt) != FALSE;
    if (!inside && !d->dragOut) {
        RestoreLook(hwnd, d);
        d->dragOut = 1;
    } else if (inside && d->dragOut) {
        ApplyLook(hwnd, d, d->pressed);
        d->dragOut = 0;
    }
}

After ButtonLButtonUp(HWND hwnd, ButtonGroupData* d, int x, int y)
{
    if (GetCapture() == hwnd) ReleaseCapture();
    int p = d->pressed;
    if (!InRange(d, p)) return After::Nothing;
    d->pressed = -1;
    bool push = (d->style & BTNS_PUSH) != 0;
    if (d->dragOut) {
        d->dragOut = 0;
        ShiftHistoryBack(d);
        return After::Nothing;
    }
    if (push) SetLook(hwnd, d, p, false);
    if (HitTest(d, x, y) < 0) {
        if (push) d->selected = -1;
        return After::Nothing;
    }
    return push ? After::ClickedPush : After::Clicked;
}

After ButtonKeyDown(HWND hwnd, ButtonGroupData* d, WPARAM key, LPARAM flags)
{
    switch (key) {
    case VK_TAB:
        ButtonTab(hwnd, d, GetKeyState(VK_SHIFT) < 0);
        return After::Nothing;
    case VK_ESCAPE:
        return After::Cancel;
    case VK_SPACE:
        if (flags & (1 << 30)) return After::Nothing;   // auto-repeat
        if (!InRange(d, d->focus) || !ButtonSelect(hwnd, d, d->focus)) return After::Nothing;
        if (d->style & BTNS_PUSH) {
            d->pressed = d->focus;
            d->dragOut = 0;
            return After::Nothing;
        }
        return After::Clicked;
    default:
        return After::Nothing;
    }
}

After ButtonKeyUp(HWND hwnd, ButtonGroupData* d, WPARAM key)
{
    if (key != VK_SPACE || !(d->style & BTNS_PUSH) || !InRange(d, d->pressed)) return After::Nothing;
    SetLook(hwnd, d, d->pressed, false);
    d->pressed = -1;
    return After::ClickedPush;
}

After ButtonSysKeyUp(HWND hwnd, ButtonGroupData* d, WPARAM key)
{
    int i = FindMnemonic(d, (int)key);
    if (i < 0 || !IsEnabled(d, i)) return After::Nothing;
    if (d->focus < 0) SetFocus(hwnd);
    MoveFocus(hwnd, d, i);
    if (!ButtonSelect(hwnd, d, i)) return After::Nothing;
    if (d->style & BTNS_PUSH) {
        SetLook(hwnd, d, i, false);
        return After::ClickedPush;
    }
    return After::Clicked;
}

// Sends what a handler left; a push group's selection ends after its report.
void ButtonAfter(HWND hwnd, After what)
{
    switch (what) {
    case After::Nothing:
        return;
    case After::Cancel:
        SendMessageA(GetParent(hwnd), WM_COMMAND, IDCANCEL, 0);
        return;
    case After::Clicked:
        ToolNotify(hwnd, BTNN_CLICKED);
        return;
    case After::ClickedPush:
        if (ToolNotify(hwnd, BTNN_CLICKED)) {
            ButtonRecord d(hwnd);
            if (d) d->selected = -1;
        }
        return;
    }
}

} // namespace

void ButtonLayoutFixed(ButtonGroupData* d, int w, int h)
{
    int n = d->count;
    d->columns = d->rows = 0;
    if (n <= 0 || w <= 0 || h <= 0) return;
    int W = d->buttonWidth, H = d->buttonHeight;
    int r = 1;
    int diff = (w - n * W) - (h - H);
    while (diff < 0) {
        if (n / (r + 1) < 1) break;
        if (n == r + 1) {
            r = n;
            break;
        }
        int next = (w - (n / (r + 1)) * W) - (h - (r + 1) * H);
        if (next >= 1 && next > -diff) break;
        ++r;
        diff = next;
    }
    int c = n / r + (n % r ? 1 : 0);
    int R = n / c + (n % r ? 1 : 0);
    int gx = (w - c * W) / (c + 1);
    int gy = (h - R * H) / (R + 1);
    for (int i = 0; i < n; ++i) {
        int a = i / c, b = i % c;
        int x = gx + b * (W + gx), y = gy + a * (H + gy);
        SetRect(&d->buttons[i].rect, x - 1, y - 1, x + W + 1, y + H + 1);
    }
    d->columns = (DWORD)c;
    d->rows = (DWORD)R;
}

void ButtonLayoutFitted(ButtonGroupData* d, int w, int h)
{
    int n = d->count;
    d->columns = d->rows = 0;
    if (n <= 0 || w <= 0 || h <= 0) return;
    int cw = w / n;
    int a1 = (100 * cw) / h;
    int rowsWanted = 1;
    if (a1 < 125) {
        int k = 1, p = a1;
        for (;;) {
            int band = h / k;
            if (band <= 0) {          // more rows than pixels: stop where we are
                rowsWanted = k;
                break;
            }
            int ak = (k * 100 * cw) / band;
            int k2 = k + 1;
            if (ak > 125 && ak - 125 > 125 - p) k2 = k;
            p = ak;
            if (ak >= 125 || n / k2 < 1 || (n / k2 == 1 && n % k2 == 0)) {
                rowsWanted = k2;
                break;
            }
            k = k2;
        }
    }
    if (rowsWanted < 1) rowsWanted = 1;
    int c = (n + rowsWanted - 1) / rowsWanted;
    int R = (n + c - 1) / c;
    int cwc = (w - 2) / c, chc = (h - 2) / R;
    for (int i = 0; i < n; ++i) {
        int a = i / c, b = i % c;
        SetRect(&d->buttons[i].rect, 2 + b * cwc, 2 + a * chc, (b + 1) * cwc - 1, (a + 1) * chc - 1);
    }
    d->columns = (DWORD)c;
    d->rows = (DWORD)R;
}

extern "C" LRESULT CALLBACK Button3WndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        const CREATESTRUCTA* cs = (const CREATESTRUCTA*)lParam;
        const ButtonGroupDesc* desc = nullptr;
        if (cs && !(cs->style & BTNWS_EMPTY)) desc = (const ButtonGroupDesc*)cs->lpCreateParams;
        return ButtonBuild(hwnd, desc) ? 0 : -1;
    }
    case WM_NCDESTROY:
        ButtonFree(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case BTNM_RESET:
        if (GetCapture() == hwnd) ReleaseCapture();
        ButtonFree(hwnd);
        if (!ButtonBuild(hwnd, (const ButtonGroupDesc*)lParam)) {
            DestroyWindow(hwnd);
            return 0;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    default:
        break;
    }
    ButtonRecord d(hwnd);
    if (!d) {
        if (msg >= BTNM_SETTEXT && msg <= BTNM_ENABLE) return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
    After after = After::Nothing;
    switch (msg) {
    case WM_SIZE:
        if (!(d->style & BTNS_KEEPLAYOUT)) {
            if (d->style & BTNS_FITTED) ButtonLayoutFitted(d.get(), LOWORD(lParam), HIWORD(lParam));
            else ButtonLayoutFixed(d.get(), LOWORD(lParam), HIWORD(lParam));
            if (d->count) InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
        ButtonSetFocus(hwnd, d.get());
        return 0;
    case WM_KILLFOCUS:
        ButtonKillFocus(hwnd, d.get());
        return 0;
    case WM_PAINT:
        ButtonPaint(hwnd, d.get());
        return 0;
    case WM_KEYDOWN:
        after = ButtonKeyDown(hwnd, d.get(), wParam, lParam);
        break;
    case WM_KEYUP:
        after = ButtonKeyUp(hwnd, d.get(), wParam);
        break;
    case WM_SYSKEYUP:
        after = ButtonSysKeyUp(hwnd, d.get(), wParam);
        d.Release();
        ButtonAfter(hwnd, after);
        return IsWindow(hwnd) ? DefWindowProcA(hwnd, msg, wParam, lParam) : 0;
    case WM_MOUSEMOVE:
        ButtonMouseMove(hwnd, d.get(), wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        after = ButtonLButtonDown(hwnd, d.get(), x, y);
        break;
    case WM_LBUTTONUP:
        after = ButtonLButtonUp(hwnd, d.get(), x, y);
        break;
    case BTNM_SETTEXT:
        ButtonSetText(hwnd, d.get(), (int)wParam, (const char*)lParam);
        return 0;
    case BTNM_SETBITMAP:
        for (int i = 0; i < d->count; ++i)
            if ((int)wParam == -1 || i == (int)wParam) d->buttons[i].face = (HBITMAP)lParam;
        return 0;
    case BTNM_GETSELECTION:
        return d->selected;
    case BTNM_GETSTATE:
        return InRange(d.get(), (int)wParam) && IsDown(d.get(), (int)wParam) ? 1 : 0;
    case BTNM_SETSTATE: {
        int i = (int)wParam;
        if (InRange(d.get(), i) && IsDown(d.get(), i) != (lParam != 0)) ButtonSelect(hwnd, d.get(), i);
        return 0;
    }
    case BTNM_SETFONT:
        if (d->font && d->font != (HFONT)wParam) DeleteObject(d->font);
        d->font = (HFONT)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BTNM_ENABLE:
        ButtonEnable(hwnd, d.get(), wParam != 0, (int)lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    d.Release();
    ButtonAfter(hwnd, after);
    return 0;
}
