// The font dialog: edits a character format in place. The face list comes
// from the profile's printer (printer fonts) and, when asked, the screen's
// raster fonts; the sizes of a face from the context it was found on.
#include "tools/font_dialog.h"
#include <string.h>
#include "host/kvvm60.h"
#include "store/shared_resources.h"
#include "tools/dialog_common.h"
#include "tools/icon_bar.h"

namespace {

// Lets the user pick face, size, style and colour, and writes each change straight into the
// caller's record. A change of face takes its name and screen flag, lists the sizes for it,
// refills the size box and applies the size, then redraws the sample. The font lists live in a
// movable block whose handle is in the record, and the printer context is a window property;
// OnInitDialog creates both and OnDestroy releases them. Sizes are counted in quarter points, and
// heights are worked out for the resolution of the printer or the screen.
constexpr const char* kPrinterProp = "LOPRINTER";

FontDialogData* Record(HWND dialog) { return (FontDialogData*)GetPropA(dialog, kDialogRecordProp); }
HDC PrinterIC(HWND dialog) { return (HDC)GetPropA(dialog, kPrinterProp); }

void CopyName(char* out, const char* in) { lstrcpynA(out, in, LF_FACESIZE); }

// The dialog's FontListData, locked for one use, with its two lists.
class Lists {
public:
    // A null record, a missing list or a failed lock leaves null pointers, and the counts then
    // answer 0, so loops over the lists simply do not run. Objects may overlap, because locks are
    // counted, but none here is alive while the lists are being rebuilt.
    explicit Lists(const FontDialogData* d) : handle_(d ? (HLOCAL)d->fontLists : nullptr) {
        fl = handle_ ? (FontListData*)LocalLock(handle_) : nullptr;
        faces = fl && fl->faces ? (FaceListEntry*)GlobalLock(fl->faces) : nullptr;
        sizes = fl && fl->sizes ? (SizeListEntry*)GlobalLock(fl->sizes) : nullptr;
    }
    // The inner blocks are unlocked first, since their handles are read through fl, which is valid
    // only while the outer block is locked.
    ~Lists() {
        if (faces) GlobalUnlock(fl->faces);
        if (sizes) GlobalUnlock(fl->sizes);
        if (fl) LocalUnlock(handle_);
    }
    Lists(const Lists&) = delete;
    Lists& operator=(const Lists&) = delete;
    int faceCount() const { return faces ? fl->faceCount : 0; }
    int sizeCount() const { return sizes ? fl->sizeCount : 0; }
    FontListData* fl;
    FaceListEntry* faces;
    SizeListEntry* sizes;

private:
    HLOCAL handle_;
};

// The face list: the printer's fonts when there is a printer context, and
// the screen's raster fonts only when the screen-fonts option is set.
void BuildFaceList(HLOCAL list, HDC printer, bool screenFonts) {
    if (screenFonts) {
        FontListFillFaces(list, printer);
        return;
    }
    auto fl = (FontListData*)LocalLock(list);
    if (!fl) return;
    // The old lists are freed before the new enumeration, and current becomes -1 because no face
    // is chosen yet.
    FontListFree(fl);
    fl->current = -1;
    HDC screen = GetDC(nullptr);
    fl->screenRes = (WORD)GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    fl->printerRes = printer ? (WORD)GetDeviceCaps(printer, LOGPIXELSY) : fl->screenRes;
    // printerRes must not stay 0: HeightAt would then give (0 + 5) / 10 = 0 for every size. The
    // screen's resolution stands in.
    if (!fl->printerRes) fl->printerRes = fl->screenRes;
    fl->textCaps = printer ? (DWORD)GetDeviceCaps(printer, TEXTCAPS) : 0;
    // The enumeration callback gets the handle and not a pointer, so the block is unlocked before
    // EnumFontsA runs.
    LocalUnlock(list);
    if (printer) {
        if ((fl = (FontListData*)LocalLock(list))) {
            fl->screen = 0;
            LocalUnlock(list);
        }
        EnumFontsA(printer, nullptr, (FONTENUMPROCA)EnumFuncFonts, (LPARAM)list);
    }
}

int FindFace(const FontDialogData* d, const char* name) {
    Lists l(d);
    return FontListFindFace(l.fl, name);
}

// The sizes of a face, from the screen for a screen face, else the printer.
void ListSizes(HWND dialog, const FontDialogData* d, const char* face, bool screenFace) {
    FontListFillSizes((HLOCAL)d->fontLists, face, screenFace, PrinterIC(dialog));
}

void FillSizeBox(HWND dialog, const FontDialogData* d) {
    HWND box = GetDlgItem(dialog, IDC_FONT_SIZE);
    char kept[256] = {0};
    // CB_RESETCONTENT also clears the edit part, so the text is saved first. It is selected again
    // if the new list has exactly that size, and otherwise put back as typed text.
    GetWindowTextA(box, kept, sizeof kept);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    char text[kMeasureTextChars];
    Lists l(d);
    // A face either has sizes of its own or takes the standard table. ApplySizeItem makes the same
    // choice, so item i of the box must stay entry i of the same source.
    if (FontListOwnSizes(l.fl)) {
        for (int i = 0; i < l.sizeCount(); ++i) {
            FormatQuarterPoints(l.sizes[i].size, text, sizeof text);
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
void TakeEntry(CharFormatRecord* f, const SizeListEntry& e, uint16_t quarters) {
    // Everything else in the LOGFONT, the face name and height included, comes from the entry.
    LOGFONTA lf = e.lf;
    lf.lfWeight = f->lf.lfWeight;
    lf.lfItalic = f->lf.lfItalic;
    lf.lfUnderline = f->lf.lfUnderline;
    lf.lfStrikeOut = f->lf.lfStrikeOut;
    f->lf = lf;
    f->size = quarters;
}

// Turns quarter points into device units, rounded to the nearest by working in tenths. For 12
// points at 96 dpi: 48 * 96 * 10 / 4 / 72 = 160, plus 5 is 165, divided by 10 is 16. For 10 points
// it is 133, then 138, then 13.
int32_t HeightAt(int32_t quarters, int32_t dpi) { return (quarters * dpi * 10 / 4 / 72 + 5) / 10; }

// The size box's item i applied to the format.
void ApplySizeItem(FontDialogData* d, int i) {
    Lists l(d);
    // Without a size entry there is no LOGFONT to start from, so the format stays as it is.
    if (l.sizeCount() == 0 || i < 0) return;
    if (FontListOwnSizes(l.fl)) {
        if (i >= l.sizeCount()) return;
        TakeEntry(&d->format, l.sizes[i], l.sizes[i].size);
        return;
    }
    if (i >= 16) return;
    uint16_t q = (uint16_t)(kStandardSizes[i] * 4);
    // Standard sizes have no entries of their own. The first entry serves as the model for the
    // font, and its height is then replaced by one worked out from the size, with 12 points being
    // 48 quarters.
    TakeEntry(&d->format, l.sizes[0], q);
    d->format.lf.lfHeight = HeightAt(q, l.fl->printerRes);
}

// A typed size, not 0 and below 127 points; answers whether it was taken.
bool ApplyTypedSize(HWND dialog, FontDialogData* d, int32_t quarters) {
    Lists l(d);
    // The limit is multiplied by 4 because sizes are in quarter points. Here too the first entry
    // is the model, so an empty list means that nothing is taken.
    if (quarters <= 0 || quarters >= kFontDialogMaxPoints * 4 || l.sizeCount() == 0) return false;
    TakeEntry(&d->format, l.sizes[0], (uint16_t)quarters);
    if (d->screenFont) {
        d->format.lf.lfHeight = HeightAt(quarters, l.fl->screenRes);
        return true;
    }
    d->format.lf.lfHeight = HeightAt(quarters, l.fl->printerRes);
    if (HDC printer = PrinterIC(dialog)) {
        // The printer's own font of that cell height gives the character height.
        if (HFONT font = CreateFontIndirectA(&d->format.lf)) {
            HGDIOBJ old = SelectObject(printer, font);
            TEXTMETRICA tm;
            // A positive lfHeight asks for a cell height, a negative one for a character height.
            // Cell less internal leading gives the second: a cell of 50 with a leading of 8 is
            // stored as -42. If the font or its metrics are not to be had, the cell height stays.
            if (GetTextMetricsA(printer, &tm)) d->format.lf.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
            SelectObject(printer, old);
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
void OnSizeChange(HWND dialog, FontDialogData* d, bool fromSelection) {
    HWND box = GetDlgItem(dialog, IDC_FONT_SIZE);
    int index = -1;
    char text[256] = {0};
    if (fromSelection) {
        index = (int)SendMessageA(box, CB_GETCURSEL, 0, 0);
    } else {
        GetWindowTextA(box, text, sizeof text);
        index = text[0] ? (int)SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text) : -1;
    }
    // A typed text equal to a listed size takes that item, as a click would. Other text goes
    // through the parser, and a size that ApplyTypedSize refuses leaves the format unchanged.
    if (index >= 0) ApplySizeItem(d, index);
    else if (!fromSelection) ApplyTypedSize(dialog, d, ParseQuarterPoints(text));
    RedrawSample(dialog);
}

// Sizes listed for the record's face, the size box refilled and applied.
void RelistSizes(HWND dialog, FontDialogData* d) {
    ListSizes(dialog, d, d->format.lf.lfFaceName, d->screenFont != 0);
    // FillSizeBox keeps the size text across the change of face, so the new face is applied at the
    // size the user already had, whether or not it is listed.
    FillSizeBox(dialog, d);
    HWND box = GetDlgItem(dialog, IDC_FONT_SIZE);
    int index = (int)SendMessageA(box, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
        ApplySizeItem(d, index);
    } else {
        char text[256] = {0};
        GetWindowTextA(box, text, sizeof text);
        ApplyTypedSize(dialog, d, ParseQuarterPoints(text));
    }
}

// Makes face `index` the current face of the record (its name and screen flag).
void TakeFace(FontDialogData* d, int index) {
    Lists l(d);
    if (!l.fl) return;
    // An index of -1 is recorded too, meaning a face that is not in the list. The record's name
    // and screen flag then stay as they are.
    l.fl->current = index;
    if (index < 0 || index >= l.faceCount()) return;
    CopyName(d->format.lf.lfFaceName, l.faces[index].name);
    d->screenFont = l.faces[index].screen;
}

void OnNameChange(HWND dialog, FontDialogData* d, bool fromSelection) {
    HWND box = GetDlgItem(dialog, IDC_FONT_NAME);
    if (fromSelection) {
        // At CBN_SELCHANGE the edit part does not show the new choice yet, so the face is taken by
        // its index and not by its text.
        int index = (int)SendMessageA(box, CB_GETCURSEL, 0, 0);
        if (index < 0) return;
        TakeFace(d, index);
    } else {
        char text[LF_FACESIZE] = {0};
        GetWindowTextA(box, text, sizeof text);
        // The typed name is stored first, so a face that is not listed still reaches the format.
        // If it is listed, TakeFace replaces it with the list's own spelling and sets the screen
        // flag.
        CopyName(d->format.lf.lfFaceName, text);
        TakeFace(d, FindFace(d, text));
    }
    RelistSizes(dialog, d);
    RedrawSample(dialog);
}

void FillFaceBox(HWND dialog, const FontDialogData* d) {
    HWND box = GetDlgItem(dialog, IDC_FONT_NAME);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    Lists l(d);
    // Items go in by list order, because OnNameChange and DrawFaceItem use the item's index as an
    // index into faces. The box must therefore not sort them.
    for (int i = 0; i < l.faceCount(); ++i) SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)l.faces[i].name);
}

int FaceCount(const FontDialogData* d) {
    Lists l(d);
    return l.faceCount();
}

// Shows the face at `index` (or none, with `name` typed) in the name box.
void ShowFace(HWND dialog, int index, const char* name) {
    HWND box = GetDlgItem(dialog, IDC_FONT_NAME);
    // Selecting -1 empties the edit part, so the name has to be written after the selection.
    SendMessageA(box, CB_SETCURSEL, (WPARAM)index, 0);
    SetWindowTextA(box, name);
}

void OnScreenFonts(HWND dialog, FontDialogData* d) {
    d->screenFonts = IsDlgButtonChecked(dialog, IDC_FONT_SCREEN) == BST_CHECKED ? 1 : 0;
    char typed[LF_FACESIZE] = {0};
    // The name is read before FillFaceBox clears the box, then looked up in the new list. If it
    // has gone, for example a screen face after the option is switched off, the first face takes
    // its place.
    GetDlgItemTextA(dialog, IDC_FONT_NAME, typed, sizeof typed);
    BuildFaceList((HLOCAL)d->fontLists, PrinterIC(dialog), d->screenFonts != 0);
    FillFaceBox(dialog, d);
    int index = FindFace(d, typed);
    if (index < 0 && FaceCount(d) > 0) index = 0;
    if (index >= 0) {
        TakeFace(d, index);
        ShowFace(dialog, index, d->format.lf.lfFaceName);
    }
    ListSizes(dialog, d, d->format.lf.lfFaceName, d->screenFont != 0);
    FillSizeBox(dialog, d);
    // The former size is not kept here: the first size of the list is selected and applied.
    SendDlgItemMessageA(dialog, IDC_FONT_SIZE, CB_SETCURSEL, 0, 0);
    ApplySizeItem(d, 0);
    RedrawSample(dialog);
}

BOOL OnInitDialog(HWND dialog, FontDialogData* d) {
    if (!d) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    d->controlFont = OpenEditorDialog(dialog, d);
    // Resources 20 to 25 go to indexes 0 to 5, so DrawFaceItem finds an icon at its number less
    // 20.
    for (int i = 0; i < 6; ++i) d->faceIcons[i] = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(20 + i));
    HLOCAL list = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(FontListData));
    d->fontLists = (HANDLE)list;
    if (!list) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    HDC printer = CreateProfilePrinterIC();
    // The property is set before any sizes are listed, since ListSizes and ApplyTypedSize fetch
    // the context from it. Without a printer it is absent and they get null.
    if (printer) SetPropA(dialog, kPrinterProp, (HANDLE)printer);

    BuildFaceList(list, printer, d->screenFonts != 0);
    FillFaceBox(dialog, d);
    CheckDlgButton(dialog, IDC_FONT_SCREEN, d->screenFonts ? BST_CHECKED : BST_UNCHECKED);
    HWND colors = GetDlgItem(dialog, IDC_FONT_COLOR);
    FillColorList(colors);
    SendDlgItemMessageA(dialog, IDC_FONT_NAME, CB_LIMITTEXT, 32, 0);
    SendDlgItemMessageA(dialog, IDC_FONT_SIZE, CB_LIMITTEXT, 255, 0);
    CharFormatRecord* f = &d->format;
    // The caller's name may fill all its bytes, so the last one is made zero before the field is
    // read as a string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    if (f->size < 1 || !f->lf.lfFaceName[0]) {
        // Nothing set: the first face, its first size from the printer, black.
        if (FaceCount(d) > 0) {
            TakeFace(d, 0);
            ShowFace(dialog, 0, f->lf.lfFaceName);
            ListSizes(dialog, d, f->lf.lfFaceName, false);
            FillSizeBox(dialog, d);
            SendDlgItemMessageA(dialog, IDC_FONT_SIZE, CB_SETCURSEL, 0, 0);
            ApplySizeItem(d, 0);
        }
        f->color = RGB(0, 0, 0);
        SendMessageA(colors, LB_SETCURSEL, (WPARAM)FindColorItem(colors, RGB(0, 0, 0)), 0);
    } else {
        char face[LF_FACESIZE];
        // TakeFace may overwrite the record's name with the list's spelling. The copy keeps the
        // caller's spelling for the lookups and for the box.
        CopyName(face, f->lf.lfFaceName);
        TakeFace(d, FindFace(d, face));
        ShowFace(dialog, FindFace(d, face), face);
        ListSizes(dialog, d, face, d->screenFont != 0);
        FillSizeBox(dialog, d);
        char text[kMeasureTextChars];
        FormatQuarterPoints(f->size, text, sizeof text);
        HWND sizeBox = GetDlgItem(dialog, IDC_FONT_SIZE);
        LRESULT listed = SendMessageA(sizeBox, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
        // The selection comes before the text, because selecting -1 would empty the edit. This
        // branch calls neither ApplySizeItem nor ApplyTypedSize, so showing an existing format
        // does not itself work out a new height.
        SendMessageA(sizeBox, CB_SETCURSEL, (WPARAM)(listed == CB_ERR ? -1 : listed), 0);
        SetWindowTextA(sizeBox, text);
        // Only a weight of exactly FW_BOLD shows as bold. Another weight, such as 600, leaves the
        // box clear and stays in the record until the box is clicked.
        CheckDlgButton(dialog, IDC_FONT_BOLD, f->lf.lfWeight == FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_ITALIC, f->lf.lfItalic ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_UNDERLINE, f->lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_STRIKE, f->lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        int color = FindColorItem(colors, f->color);
        // A colour that is not in the list is shown as black, but the record keeps its own colour
        // until an item is selected.
        if (color < 0) color = FindColorItem(colors, RGB(0, 0, 0));
        SendMessageA(colors, LB_SETCURSEL, (WPARAM)color, 0);
    }
    ShowEditorDialog(dialog);
    return TRUE;
}

void OnCommand(HWND dialog, int id, int code) {
    FontDialogData* d = Record(dialog);
    // Covers notifications that arrive before the lists exist. Only OK and Cancel work then, so
    // the dialog can still be closed.
    if (!d || !d->fontLists) {
        if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id == IDOK ? 1 : 0);
        return;
    }
    auto checked = [&](int item) { return IsDlgButtonChecked(dialog, item) == BST_CHECKED; };
    switch (id) {
    case IDC_FONT_BOLD:
        if (code != BN_CLICKED) break;
        // The weight comes from the opposite of the present check mark, and the next line flips
        // the mark to agree with it. The order matters, because checked() reads the box again
        // after each step.
        d->format.lf.lfWeight = checked(IDC_FONT_BOLD) ? FW_NORMAL : FW_BOLD;
        CheckDlgButton(dialog, IDC_FONT_BOLD, checked(IDC_FONT_BOLD) ? BST_UNCHECKED : BST_CHECKED);
        RedrawSample(dialog);
        break;
    case IDC_FONT_ITALIC:
    case IDC_FONT_UNDERLINE:
    case IDC_FONT_STRIKE:
        if (code != BN_CLICKED) break;
        // For these three the mark is read as the new state, and the code does not flip it.
        if (id == IDC_FONT_ITALIC) d->format.lf.lfItalic = checked(id) ? 1 : 0;
        if (id == IDC_FONT_UNDERLINE) d->format.lf.lfUnderline = checked(id) ? 1 : 0;
        if (id == IDC_FONT_STRIKE) d->format.lf.lfStrikeOut = checked(id) ? 1 : 0;
        RedrawSample(dialog);
        break;
    case IDC_FONT_NAME:
        if (code == CBN_SELCHANGE) OnNameChange(dialog, d, true);
        else if (code == CBN_EDITCHANGE) OnNameChange(dialog, d, false);
        break;
    case IDC_FONT_SIZE:
        // Leaving the box rewrites the typed size in the standard form. While the user is still
        // typing the text is left alone, so the caret is not disturbed.
        if (code == CBN_KILLFOCUS) {
            char text[256] = {0};
            GetDlgItemTextA(dialog, IDC_FONT_SIZE, text, sizeof text);
            if (text[0]) {
                char normal[kMeasureTextChars];
                FormatQuarterPoints(ParseQuarterPoints(text), normal, sizeof normal);
                SetDlgItemTextA(dialog, IDC_FONT_SIZE, normal);
            }
        } else if (code == CBN_SELCHANGE) {
            OnSizeChange(dialog, d, true);
        } else if (code == CBN_EDITCHANGE) {
            OnSizeChange(dialog, d, false);
        }
        break;
    case IDC_FONT_SCREEN:
        if (code == BN_CLICKED) OnScreenFonts(dialog, d);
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
        // The record already holds every change made so far, so OK has nothing to copy and only
        // passes the result.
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
    // The bitmap is centred vertically: 12 rows in an item of 20 start 4 below its top.
    BitBlt(dc, x, top + (height - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, rop);
    // The bitmap must leave the memory context, since it belongs to the record and is selected
    // into a new context at the next drawing.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void DrawFaceItem(FontDialogData* d, const DRAWITEMSTRUCT* item) {
    Lists l(d);
    // An owner-drawn combo box sends an itemID of -1 when there is no item to draw, and the cast
    // for the second test would turn that into a negative index.
    if (item->itemID == (UINT)-1 || (int)item->itemID >= l.faceCount()) return;
    const FaceListEntry& face = l.faces[item->itemID];
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // Drawing has an effect on the record as well: the screen flag follows the face that is drawn
    // as selected.
    if (selected) d->screenFont = face.screen;
    // The icon: two bitmaps, the first merged, the second ANDed.
    int first = 0, second = 0;
    // The screen flag is tested before the type bits, so a screen face gets the screen icon
    // whatever its type. A face with none of the three marks gets no icon.
    if (face.screen) first = 25, second = 24;
    else if (face.type & TRUETYPE_FONTTYPE) first = 22, second = 20;
    else if (face.type & DEVICE_FONTTYPE) first = 23, second = 21;
    if (first) {
        // The order of the two blits matters, because the AND works on the pixels the first one
        // left.
        BlitIcon(dc, d->faceIcons[first - 20], r.left + 4, r.top, r.bottom - r.top, 0xBB0226);
        BlitIcon(dc, d->faceIcons[second - 20], r.left + 4, r.top, r.bottom - r.top, SRCAND);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t = r;
    // The text starts 20 pixels in, past the icon that begins at 4, also for faces without one, so
    // the names line up.
    t.left += 20;
    DrawTextA(dc, face.name, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The sample: the record's font (a printer face's height taken to the
// screen), the letters in the record's colour on white, vertically centred.
void DrawSample(const FontDialogData* d, const DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    LOGFONTA lf = d->format.lf;
    {
        Lists l(d);
        if (!d->screenFont && l.fl && l.fl->printerRes) {
            int32_t h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
            // Scales printer units to screen units with the same rounding in tenths as HeightAt: a
            // height of 100 at 600 dpi on a 96 dpi screen is 100 * 96 * 10 / 600 = 160, then 165 /
            // 10 = 16, stored as -16. The width is in printer units too, so 0 lets the font mapper
            // choose it.
            lf.lfHeight = -((h * l.fl->screenRes * 10 / l.fl->printerRes + 5) / 10);
            lf.lfWidth = 0;
        }
    }
    HFONT font = HostVmCreateFontIndirect(&lf);
    char text[128] = {0};
    LoadStringA(ghLibInstance, IDS_FONT_SAMPLE, text, sizeof text);
    // If no font could be made, the sample is still drawn, in whatever font the context holds.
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
    if (!d) return;
    // The record pointer was fetched before this call and is used to the end, so nothing below has
    // to look it up again.
    CloseEditorDialog(dialog, &d->controlFont);
    for (HBITMAP& b : d->faceIcons) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    if (HDC printer = PrinterIC(dialog)) DeleteDC(printer);
    RemovePropA(dialog, kPrinterProp);
    if (HLOCAL list = (HLOCAL)d->fontLists) {
        if (auto fl = (FontListData*)LocalLock(list)) {
            // The face and size blocks are freed through the structure first, because their
            // handles are lost once LocalFree releases it.
            FontListFree(fl);
            LocalUnlock(list);
        }
        LocalFree(list);
    }
    // A null handle makes later commands and drawing requests take their early exits and not touch
    // the freed block.
    d->fontLists = nullptr;
}

}  // namespace

extern "C" int WINAPI FontDialogBox(HWND owner, FontDialogData* data) {
    if (!data) return 0;
    return RunOkDialog(owner, IDD_FONT, FontDlgProc, data);
}

extern "C" INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, (FontDialogData*)lParam);
    case WM_MEASUREITEM:
        // No record is needed here, and none may be there: for a combo box with items of fixed
        // height this message comes before WM_INITDIALOG.
        return MeasureDialogComboItem((MEASUREITEMSTRUCT*)lParam, IDC_FONT_NAME);
    case WM_DRAWITEM: {
        auto item = (const DRAWITEMSTRUCT*)lParam;
        FontDialogData* d = Record(dialog);
        // Colour items are drawn before the record is checked, since they need nothing from it.
        if (wParam == IDC_FONT_COLOR) DrawColorItem(item);
        else if (!d || !d->fontLists) return FALSE;
        else if (wParam == IDC_FONT_NAME) DrawFaceItem(d, item);
        else if (wParam == IDC_FONT_SAMPLE) DrawSample(d, item);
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
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}
