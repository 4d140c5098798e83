// The font dialog: edits a character format in place. The face list comes
// from the profile's printer (printer fonts) and, when asked, the screen's
// raster fonts; the sizes of a face from the context it was found on.
#include "tools/font_dialog.h"
#include <string.h>
#include <new>
#include <vector>
#include "host/kvvm60.h"
#include "store/shared_resources.h"
#include "tools/dialog_common.h"

namespace {

#pragma pack(push, 1)
// One face: font type bits (1 raster, 2 device, 4 TrueType, ORed over
// repeated names), where it was found (1 screen, 0 printer), its name.
struct FaceEntry {
    uint16_t type;
    uint32_t screen;
    char name[32];
};
// One size of a face: type bits, quarter points, the LOGFONT of that size.
struct SizeEntry {
    uint16_t type;
    uint16_t quarters;
    LOGFONTA lf;
};
#pragma pack(pop)
static_assert(sizeof(FaceEntry) == 38, "face entry");
static_assert(sizeof(SizeEntry) == 64, "size entry");

// The dialog's lists, reached through the record's list handle.
struct FontLists {
    std::vector<FaceEntry> faces;  // sorted by name, each once
    std::vector<SizeEntry> sizes;  // sorted by lfHeight, each once
    uint16_t screenDpi = 96;
    uint16_t printerDpi = 96;      // the screen's without a printer
    uint32_t textCaps = 0;         // of the printer context
    int32_t current = -1;          // current face, -1 none
    uint32_t screen = 0;           // 1 while the screen is enumerated
    HDC printer = nullptr;         // the profile's printer information context
};

constexpr int kStandardSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr uint32_t kScalesContinuously = 0x100;  // TC_SA_CONTIN

FontDialogData* Record(HWND dialog) { return (FontDialogData*)GetPropA(dialog, kDialogRecordProp); }
FontLists* Lists(const FontDialogData* d) { return d ? (FontLists*)d->fontLists : nullptr; }

void CopyName(char* out, const char* in) {
    lstrcpynA(out, in, LF_FACESIZE);
}

int CALLBACK FaceProc(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param) {
    auto lists = (FontLists*)param;
    if (lists->screen && !(type & RASTER_FONTTYPE)) return 1;  // the screen gives raster fonts only
    FaceEntry e = {};
    e.type = (uint16_t)type;
    e.screen = lists->screen;
    CopyName(e.name, lf->lfFaceName);
    size_t lo = 0, hi = lists->faces.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = lstrcmpA(lists->faces[mid].name, e.name);
        if (c == 0) {
            lists->faces[mid].type |= e.type;
            return 1;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    lists->faces.insert(lists->faces.begin() + (ptrdiff_t)lo, e);
    return 1;
}

const char* ScriptSuffix(BYTE charSet) {
    switch (charSet) {
    case EASTEUROPE_CHARSET: return " CE";
    case RUSSIAN_CHARSET: return " CYR";
    case GREEK_CHARSET: return " Greek";
    case TURKISH_CHARSET: return " TUR";
    default: return nullptr;
    }
}

int CALLBACK SizeProc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM param) {
    auto lists = (FontLists*)param;
    int32_t height, dpi;
    if (lists->screen) {
        height = tm->tmHeight - tm->tmInternalLeading;
        dpi = lists->screenDpi;
    } else {
        height = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
        dpi = lists->printerDpi;
    }
    SizeEntry e = {};
    e.type = (uint16_t)type;
    e.quarters = (uint16_t)HundredthsToQuarterPoints(dpi ? height * 7200 / dpi : 0);
    e.lf = *lf;
    e.lf.lfWidth = 0;
    if (const char* suffix = ScriptSuffix(lf->lfCharSet)) {
        // The base name is cut so that name and suffix fit the face name.
        size_t room = LF_FACESIZE - 1 - strlen(suffix);
        char base[LF_FACESIZE] = {0};
        lstrcpynA(base, lf->lfFaceName, (int)room + 1);
        wsprintfA(e.lf.lfFaceName, "%s%s", base, suffix);
    }
    size_t at = 0;
    while (at < lists->sizes.size() && lists->sizes[at].lf.lfHeight < e.lf.lfHeight) ++at;
    if (at < lists->sizes.size() && lists->sizes[at].lf.lfHeight == e.lf.lfHeight) return 1;
    lists->sizes.insert(lists->sizes.begin() + (ptrdiff_t)at, e);
    return 1;
}

int FindFace(const FontLists* lists, const char* name) {
    for (size_t i = 0; i < lists->faces.size(); ++i)
        if (!lstrcmpA(lists->faces[i].name, name)) return (int)i;
    return -1;
}

// The face list: the printer's fonts, then the screen's raster fonts.
void BuildFaceList(FontLists* lists, bool screenFonts) {
    lists->faces.clear();
    lists->current = -1;
    if (lists->printer) {
        lists->screen = 0;
        EnumFontsA(lists->printer, nullptr, FaceProc, (LPARAM)lists);
    }
    if (screenFonts) {
        HDC screen = GetDC(nullptr);
        lists->screen = 1;
        EnumFontsA(screen, nullptr, FaceProc, (LPARAM)lists);
        ReleaseDC(nullptr, screen);
    }
    lists->screen = 0;
}

// The sizes of a face, from the screen for a screen face, else the printer.
void ListSizes(FontLists* lists, const char* face, bool screenFace) {
    lists->sizes.clear();
    LOGFONTA lf = {};
    CopyName(lf.lfFaceName, face);
    size_t n = strlen(lf.lfFaceName);
    static const struct {
        const char* suffix;
        BYTE charSet;
    } scripts[] = {{" CE", EASTEUROPE_CHARSET}, {" CYR", RUSSIAN_CHARSET}, {" Greek", GREEK_CHARSET},
                   {" TUR", TURKISH_CHARSET}};
    for (const auto& s : scripts) {
        size_t k = strlen(s.suffix);
        if (n > k && !strcmp(lf.lfFaceName + n - k, s.suffix)) {
            lf.lfFaceName[n - k] = 0;
            lf.lfCharSet = s.charSet;
            break;
        }
    }
    HDC dc = screenFace ? GetDC(nullptr) : lists->printer;
    if (dc) {
        lists->screen = screenFace ? 1 : 0;
        EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)SizeProc, (LPARAM)lists, 0);
        lists->screen = 0;
    }
    if (screenFace) ReleaseDC(nullptr, dc);
}

// The box lists a raster face's own sizes on a printer that cannot scale;
// otherwise the sixteen standard sizes.
bool ListsOwnSizes(const FontLists* lists) {
    return !(lists->textCaps & kScalesContinuously) && !lists->sizes.empty() &&
           (lists->sizes[0].type & RASTER_FONTTYPE);
}

void FillSizeBox(HWND dialog, const FontLists* lists) {
    HWND box = GetDlgItem(dialog, IDC_FONT_SIZE);
    char kept[256] = {0};
    GetWindowTextA(box, kept, sizeof kept);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    char text[kMeasureTextChars];
    if (ListsOwnSizes(lists)) {
        for (const SizeEntry& e : lists->sizes) {
            FormatQuarterPoints(e.quarters, text, sizeof text);
            SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)text);
        }
    } else {
        for (int s : kStandardSizes) {
            wsprintfA(text, "%d", s);
            SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)text);
        }
    }
    LRESULT found = kept[0] ? SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)kept) : CB_ERR;
    if (found != CB_ERR) SendMessageA(box, CB_SETCURSEL, (WPARAM)found, 0);
    else SetWindowTextA(box, kept);
}

// Copies a size entry into the format, keeping weight, italic, underline
// and strike-out (the colour lives beside the LOGFONT).
void TakeEntry(CharFormatRecord* f, const SizeEntry& e, uint16_t quarters) {
    LOGFONTA lf = e.lf;
    lf.lfWeight = f->font.lfWeight;
    lf.lfItalic = f->font.lfItalic;
    lf.lfUnderline = f->font.lfUnderline;
    lf.lfStrikeOut = f->font.lfStrikeOut;
    f->font = lf;
    f->size = quarters;
}

int32_t HeightAt(int32_t quarters, int32_t dpi) { return (quarters * dpi * 10 / 4 / 72 + 5) / 10; }

// The size box's item i applied to the format.
void ApplySizeItem(FontDialogData* d, const FontLists* lists, int i) {
    if (lists->sizes.empty() || i < 0) return;
    if (ListsOwnSizes(lists)) {
        if ((size_t)i >= lists->sizes.size()) return;
        TakeEntry(&d->format, lists->sizes[(size_t)i], lists->sizes[(size_t)i].quarters);
        return;
    }
    if (i >= 16) return;
    uint16_t q = (uint16_t)(kStandardSizes[i] * 4);
    TakeEntry(&d->format, lists->sizes[0], q);
    d->format.font.lfHeight = HeightAt(q, lists->printerDpi);
}

// A typed size, not 0 and below 127 points; answers whether it was taken.
bool ApplyTypedSize(FontDialogData* d, const FontLists* lists, int32_t quarters) {
    if (quarters <= 0 || quarters >= kFontDialogMaxPoints * 4 || lists->sizes.empty()) return false;
    TakeEntry(&d->format, lists->sizes[0], (uint16_t)quarters);
    if (d->screenFont) {
        d->format.font.lfHeight = HeightAt(quarters, lists->screenDpi);
        return true;
    }
    d->format.font.lfHeight = HeightAt(quarters, lists->printerDpi);
    if (lists->printer) {
        // The printer's own font of that cell height gives the character height.
        if (HFONT font = CreateFontIndirectA(&d->format.font)) {
            HGDIOBJ old = SelectObject(lists->printer, font);
            TEXTMETRICA tm;
            if (GetTextMetricsA(lists->printer, &tm)) d->format.font.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
            SelectObject(lists->printer, old);
            DeleteObject(font);
        }
    }
    return true;
}

void RedrawSample(HWND dialog) {
    HWND sample = GetDlgItem(dialog, IDC_FONT_SAMPLE);
    InvalidateRect(sample, nullptr, FALSE);
    UpdateWindow(sample);
}

// The size box's selected item, or with none the item or size typed.
void OnSizeChange(HWND dialog, FontDialogData* d, FontLists* lists, bool fromSelection) {
    HWND box = GetDlgItem(dialog, IDC_FONT_SIZE);
    int index = -1;
    char text[256] = {0};
    if (fromSelection) {
        index = (int)SendMessageA(box, CB_GETCURSEL, 0, 0);
    } else {
        GetWindowTextA(box, text, sizeof text);
        index = text[0] ? (int)SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text) : -1;
    }
    if (index >= 0) ApplySizeItem(d, lists, index);
    else if (!fromSelection) ApplyTypedSize(d, lists, ParseQuarterPoints(text));
    RedrawSample(dialog);
}

// Sizes listed for the record's face, the size box refilled and applied.
void RelistSizes(HWND dialog, FontDialogData* d, FontLists* lists) {
    ListSizes(lists, d->format.font.lfFaceName, d->screenFont != 0);
    FillSizeBox(dialog, lists);
    HWND box = GetDlgItem(dialog, IDC_FONT_SIZE);
    int index = (int)SendMessageA(box, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
        ApplySizeItem(d, lists, index);
    } else {
        char text[256] = {0};
        GetWindowTextA(box, text, sizeof text);
        ApplyTypedSize(d, lists, ParseQuarterPoints(text));
    }
}

void OnNameChange(HWND dialog, FontDialogData* d, FontLists* lists, bool fromSelection) {
    HWND box = GetDlgItem(dialog, IDC_FONT_NAME);
    if (fromSelection) {
        int index = (int)SendMessageA(box, CB_GETCURSEL, 0, 0);
        if (index < 0 || (size_t)index >= lists->faces.size()) return;
        CopyName(d->format.font.lfFaceName, lists->faces[(size_t)index].name);
        d->screenFont = lists->faces[(size_t)index].screen;
        lists->current = index;
    } else {
        char text[LF_FACESIZE] = {0};
        GetWindowTextA(box, text, sizeof text);
        CopyName(d->format.font.lfFaceName, text);
        lists->current = FindFace(lists, text);
        if (lists->current >= 0) d->screenFont = lists->faces[(size_t)lists->current].screen;
    }
    RelistSizes(dialog, d, lists);
    RedrawSample(dialog);
}

void FillFaceBox(HWND dialog, const FontLists* lists) {
    HWND box = GetDlgItem(dialog, IDC_FONT_NAME);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (const FaceEntry& f : lists->faces) SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)f.name);
}

// Shows the face at `index` (or none, with `name` typed) in the name box.
void ShowFace(HWND dialog, int index, const char* name) {
    HWND box = GetDlgItem(dialog, IDC_FONT_NAME);
    SendMessageA(box, CB_SETCURSEL, (WPARAM)index, 0);
    SetWindowTextA(box, name);
}

void OnScreenFonts(HWND dialog, FontDialogData* d, FontLists* lists) {
    d->screenFonts = IsDlgButtonChecked(dialog, IDC_FONT_SCREEN) == BST_CHECKED ? 1 : 0;
    char typed[LF_FACESIZE] = {0};
    GetDlgItemTextA(dialog, IDC_FONT_NAME, typed, sizeof typed);
    BuildFaceList(lists, d->screenFonts != 0);
    FillFaceBox(dialog, lists);
    int index = FindFace(lists, typed);
    if (index < 0 && !lists->faces.empty()) index = 0;
    if (index >= 0) {
        lists->current = index;
        CopyName(d->format.font.lfFaceName, lists->faces[(size_t)index].name);
        d->screenFont = lists->faces[(size_t)index].screen;
        ShowFace(dialog, index, lists->faces[(size_t)index].name);
    }
    ListSizes(lists, d->format.font.lfFaceName, d->screenFont != 0);
    FillSizeBox(dialog, lists);
    SendDlgItemMessageA(dialog, IDC_FONT_SIZE, CB_SETCURSEL, 0, 0);
    ApplySizeItem(d, lists, 0);
    RedrawSample(dialog);
}

BOOL OnInitDialog(HWND dialog, FontDialogData* d) {
    SetPropA(dialog, kDialogRecordProp, (HANDLE)d);
    if (!d) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    d->controlFont = SetDialogControlFont(dialog);
    for (int i = 0; i < 6; ++i) d->faceIcons[i] = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(20 + i));
    auto lists = new (std::nothrow) FontLists;
    d->fontLists = (HANDLE)lists;
    if (!lists) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    lists->printer = CreateProfilePrinterIC();
    HDC screen = GetDC(nullptr);
    lists->screenDpi = (uint16_t)GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    lists->printerDpi = lists->printer ? (uint16_t)GetDeviceCaps(lists->printer, LOGPIXELSY) : lists->screenDpi;
    lists->textCaps = lists->printer ? (uint32_t)GetDeviceCaps(lists->printer, TEXTCAPS) : 0;

    BuildFaceList(lists, d->screenFonts != 0);
    FillFaceBox(dialog, lists);
    CheckDlgButton(dialog, IDC_FONT_SCREEN, d->screenFonts ? BST_CHECKED : BST_UNCHECKED);
    HWND colors = GetDlgItem(dialog, IDC_FONT_COLOR);
    FillColorList(colors);
    SendDlgItemMessageA(dialog, IDC_FONT_NAME, CB_LIMITTEXT, 32, 0);
    SendDlgItemMessageA(dialog, IDC_FONT_SIZE, CB_LIMITTEXT, 255, 0);
    CharFormatRecord* f = &d->format;
    f->font.lfFaceName[LF_FACESIZE - 1] = 0;
    if (f->size < 1 || !f->font.lfFaceName[0]) {
        // Nothing set: the first face, its first size, black.
        if (!lists->faces.empty()) {
            lists->current = 0;
            CopyName(f->font.lfFaceName, lists->faces[0].name);
            d->screenFont = lists->faces[0].screen;
            ShowFace(dialog, 0, lists->faces[0].name);
            ListSizes(lists, f->font.lfFaceName, false);
            FillSizeBox(dialog, lists);
            SendDlgItemMessageA(dialog, IDC_FONT_SIZE, CB_SETCURSEL, 0, 0);
            ApplySizeItem(d, lists, 0);
        }
        f->color = RGB(0, 0, 0);
        SendMessageA(colors, LB_SETCURSEL, (WPARAM)FindColorItem(colors, RGB(0, 0, 0)), 0);
    } else {
        int index = FindFace(lists, f->font.lfFaceName);
        lists->current = index;
        if (index >= 0) d->screenFont = lists->faces[(size_t)index].screen;
        ShowFace(dialog, index, f->font.lfFaceName);
        ListSizes(lists, f->font.lfFaceName, d->screenFont != 0);
        FillSizeBox(dialog, lists);
        char text[kMeasureTextChars];
        FormatQuarterPoints(f->size, text, sizeof text);
        HWND sizeBox = GetDlgItem(dialog, IDC_FONT_SIZE);
        LRESULT listed = SendMessageA(sizeBox, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
        SendMessageA(sizeBox, CB_SETCURSEL, (WPARAM)(listed == CB_ERR ? -1 : listed), 0);
        SetWindowTextA(sizeBox, text);
        CheckDlgButton(dialog, IDC_FONT_BOLD, f->font.lfWeight == FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_ITALIC, f->font.lfItalic ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_UNDERLINE, f->font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_STRIKE, f->font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        int color = FindColorItem(colors, f->color);
        if (color < 0) color = FindColorItem(colors, RGB(0, 0, 0));
        SendMessageA(colors, LB_SETCURSEL, (WPARAM)color, 0);
    }
    FitDialogOnScreen(GetWindow(dialog, GW_OWNER), dialog);
    return TRUE;
}

void OnCommand(HWND dialog, int id, int code) {
    FontDialogData* d = Record(dialog);
    FontLists* lists = Lists(d);
    if (!d || !lists) {
        if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id == IDOK ? 1 : 0);
        return;
    }
    auto checked = [&](int item) { return IsDlgButtonChecked(dialog, item) == BST_CHECKED; };
    switch (id) {
    case IDC_FONT_BOLD:
        if (code != BN_CLICKED) break;
        d->format.font.lfWeight = checked(IDC_FONT_BOLD) ? FW_NORMAL : FW_BOLD;
        CheckDlgButton(dialog, IDC_FONT_BOLD, checked(IDC_FONT_BOLD) ? BST_UNCHECKED : BST_CHECKED);
        RedrawSample(dialog);
        break;
    case IDC_FONT_ITALIC:
    case IDC_FONT_UNDERLINE:
    case IDC_FONT_STRIKE:
        if (code != BN_CLICKED) break;
        if (id == IDC_FONT_ITALIC) d->format.font.lfItalic = checked(id) ? 1 : 0;
        if (id == IDC_FONT_UNDERLINE) d->format.font.lfUnderline = checked(id) ? 1 : 0;
        if (id == IDC_FONT_STRIKE) d->format.font.lfStrikeOut = checked(id) ? 1 : 0;
        RedrawSample(dialog);
        break;
    case IDC_FONT_NAME:
        if (code == CBN_SELCHANGE) OnNameChange(dialog, d, lists, true);
        else if (code == CBN_EDITCHANGE) OnNameChange(dialog, d, lists, false);
        break;
    case IDC_FONT_SIZE:
        if (code == CBN_KILLFOCUS) {
            char text[256] = {0};
            GetDlgItemTextA(dialog, IDC_FONT_SIZE, text, sizeof text);
            if (text[0]) {
                char normal[kMeasureTextChars];
                FormatQuarterPoints(ParseQuarterPoints(text), normal, sizeof normal);
                SetDlgItemTextA(dialog, IDC_FONT_SIZE, normal);
            }
        } else if (code == CBN_SELCHANGE) {
            OnSizeChange(dialog, d, lists, true);
        } else if (code == CBN_EDITCHANGE) {
            OnSizeChange(dialog, d, lists, false);
        }
        break;
    case IDC_FONT_SCREEN:
        if (code == BN_CLICKED) OnScreenFonts(dialog, d, lists);
        break;
    case IDC_FONT_COLOR:
        if (code == LBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessageA(dialog, IDC_FONT_COLOR, LB_GETCURSEL, 0, 0);
            if (index != LB_ERR)
                d->format.color = (COLORREF)SendDlgItemMessageA(dialog, IDC_FONT_COLOR, LB_GETITEMDATA, (WPARAM)index, 0);
            RedrawSample(dialog);
        }
        break;
    case IDOK:
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    }
}

void BlitIcon(HDC dc, HBITMAP bitmap, int x, int top, int height, DWORD rop) {
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, x, top + (height - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void DrawFaceItem(FontDialogData* d, const FontLists* lists, const DRAWITEMSTRUCT* item) {
    if (item->itemID == (UINT)-1 || item->itemID >= lists->faces.size()) return;
    const FaceEntry& face = lists->faces[item->itemID];
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (selected) d->screenFont = face.screen;
    // The icon: two bitmaps, the first merged, the second ANDed.
    int first = 0, second = 0;
    if (face.screen) first = 25, second = 24;
    else if (face.type & TRUETYPE_FONTTYPE) first = 22, second = 20;
    else if (face.type & DEVICE_FONTTYPE) first = 23, second = 21;
    if (first) {
        BlitIcon(dc, d->faceIcons[first - 20], r.left + 4, r.top, r.bottom - r.top, 0xBB0226);
        BlitIcon(dc, d->faceIcons[second - 20], r.left + 4, r.top, r.bottom - r.top, SRCAND);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t = r;
    t.left += 20;
    DrawTextA(dc, face.name, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The sample: the record's font (a printer face's height taken to the
// screen), the letters in the record's colour on white, vertically centred.
void DrawSample(const FontDialogData* d, const FontLists* lists, const DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    LOGFONTA lf = d->format.font;
    if (!d->screenFont && lists->printerDpi) {
        int32_t h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
        lf.lfHeight = -((h * lists->screenDpi * 10 / lists->printerDpi + 5) / 10);
        lf.lfWidth = 0;
    }
    HFONT font = HostVmCreateFontIndirect(&lf);
    char text[128] = {0};
    LoadStringA(ghLibInstance, IDS_FONT_SAMPLE, text, sizeof text);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, d->format.color);
    DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (font) {
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

void OnDestroy(HWND dialog) {
    FontDialogData* d = Record(dialog);
    RemovePropA(dialog, kDialogRecordProp);
    if (!d) return;
    if (d->controlFont) DeleteObject(d->controlFont);
    d->controlFont = nullptr;
    for (HBITMAP& b : d->faceIcons) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    if (FontLists* lists = Lists(d)) {
        if (lists->printer) DeleteDC(lists->printer);
        delete lists;
    }
    d->fontLists = nullptr;
}

}  // namespace

extern "C" int WINAPI FontDialogBox(HWND owner, FontDialogData* data) {
    if (!data) return 0;
    INT_PTR r = DialogBoxParamA(ghLibInstance, MAKEINTRESOURCEA(IDD_FONT), owner, FontDlgProc, (LPARAM)data);
    return r == 1 ? 1 : 0;
}

extern "C" INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, (FontDialogData*)lParam);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return DialogCtlColor(msg, wParam);
    case WM_MEASUREITEM: {
        auto m = (MEASUREITEMSTRUCT*)lParam;
        if (m->CtlID != IDC_FONT_NAME) return FALSE;
        int base = HIWORD(GetDialogBaseUnits());
        m->itemHeight = (UINT)(m->itemID == (UINT)-1 ? base - 2 : base - 3);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto item = (const DRAWITEMSTRUCT*)lParam;
        FontDialogData* d = Record(dialog);
        FontLists* lists = Lists(d);
        if (wParam == IDC_FONT_COLOR) DrawColorItem(item);
        else if (!lists) return FALSE;
        else if (wParam == IDC_FONT_NAME) DrawFaceItem(d, lists, item);
        else if (wParam == IDC_FONT_SAMPLE) DrawSample(d, lists, item);
        else return FALSE;
        return TRUE;
    }
    case WM_PAINT:
        // The sample is redrawn with the dialog; the default painting follows.
        InvalidateRect(GetDlgItem(dialog, IDC_FONT_SAMPLE), nullptr, FALSE);
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    }
    return FALSE;
}
