// Shared utilities.
#include "store/utilities.h"
#include "store/shared_resources.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "store/edit_instance.h"

// Turns values into text and back, and wraps small jobs on windows, global memory and bitmaps.
// Numbers with a fraction travel as thousandths: the setters split a value into whole and
// remainder for FormatDecimalText, and the getters join the two results of ParseDecimalText again.
// The glyph sizes come from the shared bitmaps below when these are set, otherwise from the
// resources of ghLibInstance. The dot patterns are kept in the instance's cachedGdi slots, which
// own them.
HINSTANCE ghLibInstance = nullptr;
HBITMAP gTabGlyphBitmap = nullptr;
HBITMAP gBreakGlyphBitmap = nullptr;

namespace {
constexpr LCID kStampLocale = 1031;

}  // namespace

int GetDateStamp(char* buffer) {
    if (!buffer) return 0;
    buffer[0] = '\0';
    // The returned count includes the terminating zero, so it serves only as the failure test and
    // the length comes from strlen.
    int n = GetDateFormatA(kStampLocale, 0, nullptr, "yyyy-MM-dd", buffer, kStampChars);
    if (n <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    return (int)strlen(buffer);
}

int GetTimeStamp(char* buffer) {
    if (!buffer) return 0;
    buffer[0] = '\0';
    int n = GetTimeFormatA(kStampLocale, 0, nullptr, "hh.mm.ss", buffer, kStampChars);
    if (n <= 0) {
        buffer[0] = '\0';
        return 0;
    }
    return (int)strlen(buffer);
}

int MakeDateTimeString(PagedHeap* heap, BlockHandle* handle) {
    if (!heap || !handle) return 0;
    char date[kStampChars], time[kStampChars];
    if (GetDateStamp(date) == 0 || GetTimeStamp(time) == 0) return 0;
    // Each stamp has at most 29 characters, so both with the dash and the zero need 60 of these 62
    // bytes.
    char text[2 * kStampChars + 2];
    snprintf(text, sizeof text, "%s-%s", date, time);
    // The terminating zero is stored too: 10 date characters, a dash and 8 time characters make a
    // block of 20 bytes.
    uint32_t size = (uint32_t)strlen(text) + 1;
    BlockHandle h = *handle ? BlockReAlloc(heap, *handle, size) : BlockAlloc(heap, size);
    if (!h) return 0;
    *handle = h;
    // The caller's handle is already updated here, because a resize may have replaced the old one;
    // even if the lock fails, the caller still holds the block.
    char* p = (char*)BlockLock(heap, h);
    if (!p) return 0;
    memcpy(p, text, size);
    BlockUnlock(heap, h);
    return 1;
}

long TextToLong(const char* text) { return text ? atol(text) : 0; }

char* LongToText(char* buffer, long value) {
    if (buffer) _ltoa(value, buffer, 10);
    return buffer;
}

// Characters other than digits and the first separator are skipped. With digits = 3, "12,5"
// returns 12 and a fraction of 500, while "1.2345" returns 1 and 234.
int16_t ParseDecimalText(const char* text, int digits, int32_t* fraction) {
    char whole[16] = {0}, part[16] = {0};
    int nw = 0, np = 0;
    bool inFraction = false;
    // Nine digits are the most that surely fit the int32_t fraction.
    if (digits > 9) digits = 9;
    if (text) {
        for (const char* p = text; *p; ++p) {
            char c = *p;
            if (digits > 0 && !inFraction && (c == ',' || c == '.')) {
                inFraction = true;
                continue;
            }
            if (c < '0' || c > '9') continue;
            if (inFraction) {
                if (np >= digits) break;  // never more fraction digits than asked
                part[np++] = c;
            } else if (nw < (int)sizeof whole - 1) {
                whole[nw++] = c;
            }
        }
    }
    if (fraction) {
        int32_t f = 0;
        if (inFraction) {
            f = atol(part);
            // Missing places count as zeros: "5" read for three places is multiplied by 10 twice
            // and becomes 500.
            for (int i = np; i < digits; ++i) f *= 10;
        }
        *fraction = f;
    }
    return (int16_t)atol(whole);
}

char* FormatDecimalText(char* buffer, int32_t integer, int32_t thousandths, int decimals) {
    if (!buffer) return buffer;
    if (thousandths == 0 && decimals == 0) {
        snprintf(buffer, 32, "%d", (int)integer);
        return buffer;
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    char format[] = "%.0f";
    // Index 2 is the 0 in "%.0f", so two decimals give "%.2f"; the clamp above keeps this a single
    // digit.
    format[2] = (char)('0' + decimals);
    snprintf(buffer, 32, format, (double)integer + thousandths * 0.001);
    char sep[4] = ",";
    GetProfileStringA("intl", "sDecimal", ",", sep, sizeof sep);
    if (char* dot = strchr(buffer, '.')) *dot = sep[0] ? sep[0] : ',';
    return buffer;
}

void SetDlgItemThousandths(HWND dialog, int item, int32_t value) {
    char text[32];
    // Two places are shown, so 1234 appears as 1,23 with a comma separator and reads back as 1230;
    // SetWindowThousandths shows all three.
    FormatDecimalText(text, value / 1000, value % 1000, 2);
    SetDlgItemTextA(dialog, item, text);
}

int32_t GetDlgItemThousandths(HWND dialog, int item) {
    char text[31] = {0};
    GetDlgItemTextA(dialog, item, text, sizeof text);
    int32_t fraction = 0;
    int32_t whole = ParseDecimalText(text, 3, &fraction);
    return whole * 1000 + fraction;
}

void SetWindowThousandths(HWND window, int32_t value) {
    char text[32];
    FormatDecimalText(text, value / 1000, value % 1000, 3);
    SetWindowTextA(window, text);
}

int32_t GetWindowThousandths(HWND window) {
    char text[31] = {0};
    GetWindowTextA(window, text, sizeof text);
    int32_t fraction = 0;
    int32_t whole = ParseDecimalText(text, 3, &fraction);
    return whole * 1000 + fraction;
}

void SetWindowWhole(HWND window, int32_t value) {
    // The longest 32-bit value, -2147483648, takes 12 characters with its zero.
    char text[16];
    SetWindowTextA(window, LongToText(text, value));
}

int32_t GetWindowWhole(HWND window) {
    char text[31] = {0};
    GetWindowTextA(window, text, sizeof text);
    return TextToLong(text);
}

HFONT PanelSetControlFont(HWND window) {
    HWND child = GetWindow(window, GW_CHILD);
    if (!child) return nullptr;
    HFONT font = (HFONT)SendMessageA(child, WM_GETFONT, 0, 0);
    LOGFONTA lf;
    if (!font || !GetObjectA(font, sizeof lf, &lf)) return nullptr;
    lf.lfWeight = 400;
    HFONT copy = CreateFontIndirectA(&lf);
    if (!copy) return nullptr;
    for (HWND c = child; c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {0};
        GetClassNameA(c, cls, sizeof cls);
        if (!_stricmp(cls, "Edit") || !_stricmp(cls, "Listbox") || !_stricmp(cls, "Combobox"))
            SendMessageA(c, WM_SETFONT, (WPARAM)copy, 0);
    }
    // The controls use this font without owning it, so it must outlive their use of it.
    return copy;
}

WNDPROC SubclassEditChildren(HWND dialog, WNDPROC procedure) {
    WNDPROC previous = nullptr;
    // Only direct children are visited; without an Edit among them the answer is null.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {0};
        GetClassNameA(c, cls, sizeof cls);
        if (!_stricmp(cls, "Edit"))
            previous = (WNDPROC)SetWindowLongPtrA(c, GWLP_WNDPROC, (LONG_PTR)procedure);
    }
    return previous;
}

void CenterWindowOver(HWND owner, HWND window) {
    RECT o = {0, 0, 0, 0}, w = {0, 0, 0, 0};
    if (owner) GetWindowRect(owner, &o);
    if (IsRectEmpty(&o)) SetRect(&o, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    GetWindowRect(window, &w);
    int width = w.right - w.left, height = w.bottom - w.top;
    // An owner from 100 to 500 has its middle at 300, so a window 200 wide starts at 200.
    int x = (o.left + o.right) / 2 - width / 2;
    int y = (o.top + o.bottom) / 2 - height / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
}

HGLOBAL CopyGlobalBlock(HGLOBAL handle) {
    if (!handle) return nullptr;
    SIZE_T size = GlobalSize(handle);
    if (size == 0) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy) return nullptr;
    void* from = GlobalLock(handle);
    void* to = GlobalLock(copy);
    if (!from || !to) {
        if (from) GlobalUnlock(handle);
        if (to) GlobalUnlock(copy);
        GlobalFree(copy);
        return nullptr;
    }
    memcpy(to, from, size);
    GlobalUnlock(copy);
    GlobalUnlock(handle);
    return copy;
}

namespace {
// The size of the shared glyph bitmap, or of the library's bitmap resource
// when the shared one is not made yet.
void BitmapResourceSize(HBITMAP shared, int id, uint8_t* width, uint8_t* height) {
    uint8_t w = 0, h = 0;
    HBITMAP b = shared ? shared : LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(id));
    if (b) {
        BITMAP bm;
        if (GetObjectA(b, sizeof bm, &bm)) {
            // Clamped before the cast, since a width of 256 would otherwise wrap to 0 in a byte.
            w = (uint8_t)(bm.bmWidth > 255 ? 255 : bm.bmWidth);
            h = (uint8_t)(bm.bmHeight > 255 ? 255 : bm.bmHeight);
        }
        // Only a bitmap loaded here is deleted; the shared one stays in use.
        if (b != shared) DeleteObject(b);
    }
    if (width) *width = w;
    if (height) *height = h;
}

HBITMAP MakeDotPattern(HDC dc, EditInstance* inst, int period, int slot) {
    if (!inst || inst->viewWidth == 0) return nullptr;
    int width = inst->viewWidth;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = mem ? CreateBitmap(width, 1, 1, 1, nullptr) : nullptr;
    if (!bitmap) {
        if (mem) DeleteDC(mem);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(mem, bitmap);
    // A bitmap created without bits has undefined content, so it is made white before the black
    // dots are set.
    PatBlt(mem, 0, 0, width, 1, WHITENESS);
    for (int x = 0; x < width; ++x) {
        // Period 2 blackens x = 0, 2, 4; otherwise x = 0, 1, 4, 5 turn black.
        bool black = period == 2 ? (x % 2 == 0) : (x % 4 < 2);
        if (black) SetPixel(mem, x, 0, RGB(0, 0, 0));
    }
    // The bitmap must leave the DC before it can be selected into another one.
    SelectObject(mem, old);
    DeleteDC(mem);
    // The old pattern is deleted only once its successor is complete, so a failure above leaves
    // the slot as it was. Handles answered earlier for this slot become invalid here.
    if (inst->cachedGdi[slot]) DeleteObject(inst->cachedGdi[slot]);
    inst->cachedGdi[slot] = bitmap;
    return bitmap;
}
}  // namespace

void GetTabGlyphSize(HWND, EditInstance*, uint8_t* width, uint8_t* height) {
    BitmapResourceSize(gTabGlyphBitmap, 60, width, height);
}

void GetBreakGlyphSize(HWND, EditInstance*, uint8_t* width, uint8_t* height) {
    BitmapResourceSize(gBreakGlyphBitmap, 65, width, height);
}

HBITMAP MakeDotPattern2(HDC dc, EditInstance* inst) { return MakeDotPattern(dc, inst, 2, kDotPattern2Slot); }
HBITMAP MakeDotPattern4(HDC dc, EditInstance* inst) { return MakeDotPattern(dc, inst, 4, kDotPattern4Slot); }

int32_t CountSubstrings(const char* text, uint32_t textLength, const char* pattern, uint32_t patternLength) {
    if (!text || !pattern || textLength == 0 || patternLength == 0) return -1;
    // strstr needs terminated strings and the inputs come with lengths, hence the copies. A failed
    // allocation answers -1, like null or empty input.
    char* t = (char*)malloc(textLength + 1);
    char* p = (char*)malloc(patternLength + 1);
    if (!t || !p) {
        free(t);
        free(p);
        return -1;
    }
    memcpy(t, text, textLength);
    t[textLength] = '\0';
    memcpy(p, pattern, patternLength);
    p[patternLength] = '\0';
    int32_t n = 0;
    size_t plen = strlen(p);
    // A pattern that begins with a zero byte has length 0 here; searching for it would match at
    // the same place forever, so the count stays 0.
    if (plen) {
        // The search resumes behind the whole match: "aa" in "aaaa" is found at 0 and 2, which
        // counts 2.
        for (const char* at = strstr(t, p); at; at = strstr(at + plen, p)) ++n;
    }
    free(t);
    free(p);
    return n;
}
