// Routines shared by the editor dialogs.
#include "tools/dialog_common.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "host/kvvm60.h"
#include "print/printer_table.h"
#include "store/shared_resources.h"

// Gives the dialog procedures their common parts: opening and closing, placing, fonts and greys,
// number texts, the colour list and a printer context. At WM_INITDIALOG OpenEditorDialog stores
// the record and makes the font, the dialog fills its controls, and ShowEditorDialog places it;
// CloseEditorDialog undoes the first step at WM_DESTROY. Measurements are integers in thousandths
// and sizes integers in quarters, so texts convert without floating point. The order of this table
// is the order of the list items.
const COLORREF kDialogColors[kDialogColorCount] = {
    0x0000FF, 0x00007F, 0x00FFFF, 0x007F7F, 0x00FF00, 0x007F00, 0xFFFF00, 0x7F7F00,
    0xFF0000, 0x7F0000, 0xFF00FF, 0x7F007F, 0xC0C0C0, 0x7F7F7F, 0xFFFFFF, 0x000000,
};

HFONT OpenEditorDialog(HWND dialog, void* record) {
    SetPropA(dialog, kDialogRecordProp, (HANDLE)record);
    return SetDialogControlFont(dialog);
}

void ShowEditorDialog(HWND dialog) { FitDialogOnScreen(GetWindow(dialog, GW_OWNER), dialog); }

void CloseEditorDialog(HWND dialog, HFONT* font) {
    // The font is null when SetDialogControlFont could not make one; the controls then kept their
    // own.
    if (*font) DeleteObject(*font);
    *font = nullptr;
    RemovePropA(dialog, kDialogRecordProp);
}

int RunOkDialog(HWND owner, int resource, DLGPROC proc, void* record) {
    INT_PTR r = DialogBoxParamA(ghLibInstance, MAKEINTRESOURCEA(resource), owner, proc, (LPARAM)record);
    // DialogBoxParam answers 0 or -1 when it fails, so a failure looks like Cancel to the caller.
    return r == 1 ? 1 : 0;
}

INT_PTR MeasureDialogComboItem(MEASUREITEMSTRUCT* item, UINT id) {
    if (item->CtlID != id) return FALSE;
    int base = HIWORD(GetDialogBaseUnits());
    // An itemID of -1 asks for the edit field. With a base height of 16 it gets 14 pixels and each
    // list item 13.
    item->itemHeight = (UINT)(item->itemID == (UINT)-1 ? base - 2 : base - 3);
    return TRUE;
}

void FitDialogOnScreen(HWND owner, HWND dialog) {
    HDC screen = GetDC(nullptr);
    int screenW = GetDeviceCaps(screen, HORZRES), screenH = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    RECT o = {0, 0, 0, 0}, d = {0, 0, 0, 0};
    if (owner) GetWindowRect(owner, &o);
    // Without an owner the rectangle is still empty here, so the dialog is centred on the screen.
    if (IsRectEmpty(&o)) SetRect(&o, 0, 0, screenW, screenH);
    GetWindowRect(dialog, &d);
    int width = d.right - d.left, height = d.bottom - d.top;
    int x = o.left + ((o.right - o.left) - width) / 2;
    int y = o.top + ((o.bottom - o.top) - height) / 2;
    if (x + width > screenW) x = screenW - width;
    if (y + height > screenH) y = screenH - height;
    // The clamp to 0 must come last: a dialog 700 wide on a 640 screen first gets x = -60, and
    // this puts its left edge back in view.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
}

HFONT SetDialogControlFont(HWND dialog) {
    HWND first = GetWindow(dialog, GW_CHILD);
    if (!first) return nullptr;
    HFONT font = (HFONT)SendMessageA(first, WM_GETFONT, 0, 0);
    if (!font) font = (HFONT)GetStockObject(SYSTEM_FONT);
    LOGFONTA lf;
    // Only the attributes are taken from the existing font, which stays untouched; the new font is
    // a separate object that the dialog must delete.
    if (!GetObjectA(font, sizeof lf, &lf)) return nullptr;
    lf.lfWeight = FW_NORMAL;
    HFONT copy = HostVmCreateFontIndirect(&lf);
    if (!copy) return nullptr;
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {0};
        GetClassNameA(c, cls, sizeof cls);
        // The comparison ignores case because Windows registers these classes as "ListBox" and
        // "ComboBox". Static texts and buttons keep the template's font.
        if (!_stricmp(cls, "Edit") || !_stricmp(cls, "Listbox") || !_stricmp(cls, "Combobox"))
            SendMessageA(c, WM_SETFONT, (WPARAM)copy, FALSE);
    }
    return copy;
}

INT_PTR DialogCtlColor(UINT msg, WPARAM wParam) {
    switch (msg) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor((HDC)wParam, RGB(0xC0, 0xC0, 0xC0));
        // A stock brush needs no deleting, so a fresh answer for each message leaks nothing.
        return (INT_PTR)GetStockObject(LTGRAY_BRUSH);
    default:
        return 0;
    }
}

char DialogDecimalSeparator() {
    char sep[4] = ",";
    GetProfileStringA("intl", "sDecimal", ",", sep, sizeof sep);
    return sep[0] ? sep[0] : ',';
}

namespace {

int32_t Clamp32(int64_t v) {
    // Takes 64 bits so that callers can scale and negate first and narrow only at the end.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

// Whole digits beyond this many cannot change a clamped result.
constexpr int64_t kWholeLimit = 100000000000LL;

}  // namespace

int FormatMeasure(int32_t value, char* out, int size) {
    if (!out || size <= 0) return 0;
    int32_t whole = value / 1000;
    int32_t fraction = value % 1000;
    if (fraction < 0) fraction = -fraction;
    // Division truncates toward zero, so -250 has a whole part of 0 that prints without a sign; it
    // is added here to give "-0,250". For -1500 the whole part -1 brings its own sign.
    const char* sign = (value < 0 && whole == 0) ? "-" : "";
    int n = snprintf(out, (size_t)size, "%s%ld%c%03ld", sign, (long)whole, DialogDecimalSeparator(), (long)fraction);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    // snprintf answers the length it wanted, so a truncated text reports what really fits, size -
    // 1.
    return n < size ? n : size - 1;
}

int32_t ParseMeasure(const char* text) {
    if (!text) return 0;
    char sep = DialogDecimalSeparator();
    bool negative = false, split = false;
    int64_t whole = 0;
    int32_t fraction = 0;
    int fractionDigits = 0;
    for (int i = 0; i < kMeasureFieldChars && text[i]; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (!split) {
                // Further digits are dropped once the limit is reached. The whole part thus stays
                // below 10^12 and the later multiplication by 1000 fits in 64 bits.
                if (whole < kWholeLimit) whole = whole * 10 + (c - '0');
            } else if (fractionDigits < 3) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
        } else if (c == '-') {
            // The sign counts wherever it stands. Characters with no meaning here are skipped, so
            // with "," as separator "1.234,5" reads as 1234500.
            negative = true;
        } else if (c == sep && !split) {
            split = true;
        }
    }
    // Pads the fraction to thousandths: "1,5" has collected 5 with one digit, which becomes 500,
    // and the result is 1500.
    for (; fractionDigits < 3; ++fractionDigits) fraction *= 10;
    int64_t value = whole * 1000 + fraction;
    return Clamp32(negative ? -value : value);
}

void SetDlgItemMeasure(HWND dialog, int id, int32_t value) {
    char text[kMeasureTextChars];
    FormatMeasure(value, text, sizeof text);
    SetDlgItemTextA(dialog, id, text);
}

int32_t GetDlgItemMeasure(HWND dialog, int id) {
    char text[kMeasureFieldChars + 1] = {0};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return ParseMeasure(text);
}

int32_t NormalizeDlgItemMeasure(HWND dialog, int id, bool positive) {
    int32_t value = GetDlgItemMeasure(dialog, id);
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes the largest value instead of
    // overflowing.
    if (positive && value < 0) value = value == INT32_MIN ? INT32_MAX : -value;
    SetDlgItemMeasure(dialog, id, value);
    return value;
}

int FormatQuarterPoints(int32_t quarters, char* out, int size) {
    return FormatQuarterPointsWith(quarters, DialogDecimalSeparator(), out, size);
}

int FormatQuarterPointsWith(int32_t quarters, char separator, char* out, int size) {
    if (!out || size <= 0) return 0;
    int32_t whole = quarters / 4;
    int32_t quarter = quarters % 4;
    if (quarter < 0) quarter = -quarter;
    // 49 quarters give 12 whole and 1 quarter, printed as "12,25"; 48 print as "12" with no
    // separator.
    int n = quarter ? snprintf(out, (size_t)size, "%ld%c%ld", (long)whole, separator, (long)(quarter * 25))
                    : snprintf(out, (size_t)size, "%ld", (long)whole);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    return n < size ? n : size - 1;
}

int32_t HundredthsToQuarterPoints(int32_t hundredths) {
    int32_t rest = hundredths % 100;
    // A rest of 88 or more counts as four quarters and so carries into the next point: 1290 gives
    // 12 * 4 + 4 = 52, which is 13 points.
    int32_t quarter = rest < 13 ? 0 : rest < 38 ? 1 : rest < 63 ? 2 : rest < 88 ? 3 : 4;
    return (hundredths / 100) * 4 + quarter;
}

int32_t ParseQuarterPoints(const char* text) { return ParseQuarterPointsWith(text, DialogDecimalSeparator()); }

int32_t ParseQuarterPointsWith(const char* text, char sep) {
    if (!text) return 0;
    bool split = false;
    int64_t whole = 0;
    int32_t fraction = 0;
    int fractionDigits = 0;
    for (int i = 0; text[i] && i < 255; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (!split) {
                if (whole < kWholeLimit) whole = whole * 10 + (c - '0');
            } else if (fractionDigits < 2) {
                // Digits after the second are cut off, not rounded: "12,129" counts as 12
                // hundredths and gives 48 quarters.
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
        } else if (c == sep && !split) {
            split = true;
        }
    }
    for (; fractionDigits < 2; ++fractionDigits) fraction *= 10;
    // Sizes that large are refused by every caller; keep the arithmetic in range.
    if (whole > 10000000) whole = 10000000;
    // With the cap above, the largest argument is 1,000,000,099, which fits in 32 bits.
    return HundredthsToQuarterPoints((int32_t)whole * 100 + fraction);
}

void FillColorList(HWND list) {
    RECT rc;
    GetClientRect(list, &rc);
    // Eight equal columns need a client width divisible by 8. A width of 203 becomes 200, and the
    // window shrinks by the same 3 pixels so that its border is kept.
    int width = rc.right & ~7;
    if (width != rc.right) {
        RECT w;
        GetWindowRect(list, &w);
        SetWindowPos(list, nullptr, 0, 0, (w.right - w.left) - (rc.right - width), w.bottom - w.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_SETCOLUMNWIDTH, (WPARAM)(width / 8), 0);
    int itemHeight = rc.bottom / 2;
    SendMessageA(list, LB_SETITEMHEIGHT, 0, itemHeight > 0 ? itemHeight : 1);
    // The list must be owner-drawn without LBS_HASSTRINGS: then the value passed as the string is
    // stored as item data, which FindColorItem and DrawColorItem read back.
    for (COLORREF c : kDialogColors) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)c);
}

int FindColorItem(HWND list, COLORREF color) {
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if ((COLORREF)SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0) == color) return (int)i;
    return -1;
}

void DrawColorItem(const DRAWITEMSTRUCT* item) {
    // An itemID of -1 means that the list has no item to draw.
    if (!item || item->itemID == (UINT)-1) return;
    HDC dc = item->hDC;
    COLORREF color = (COLORREF)item->itemData;
    RECT r = item->rcItem;
    HBRUSH fill = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right - 1, r.bottom - 1);
    if (item->itemState & ODS_SELECTED) {
        // The hollow brush lets the inner frames leave the colour fill intact.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        SelectObject(dc, GetStockObject(WHITE_PEN));
        Rectangle(dc, r.left + 1, r.top + 1, r.right - 2, r.bottom - 2);
        if ((color & 0xFFFFFF) != 0) {
            SelectObject(dc, GetStockObject(BLACK_PEN));
            Rectangle(dc, r.left + 2, r.top + 2, r.right - 3, r.bottom - 3);
        }
    }
    // The old objects go back first, since a brush still selected into a device context cannot be
    // deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
}

HDC CreateProfilePrinterIC() {
    char device[256] = {0};
    if (!GetProfileStringA("windows", "device", "", device, sizeof device)) return nullptr;
    // The entry has the form "name,driver,port" and is cut in place, so all three parts point into
    // the local buffer. A missing comma or an empty name or driver answers null; an empty port is
    // let through.
    char* driver = strchr(device, ',');
    if (!driver) return nullptr;
    *driver++ = 0;
    char* port = strchr(driver, ',');
    if (!port) return nullptr;
    *port++ = 0;
    if (!device[0] || !driver[0]) return nullptr;
    return CreatePrinterContext(true, driver, device, port, nullptr);
}
