// Icon bar (class KV60IconBar): the format tool bar above the editor. It
// shows a character format in its font name and size boxes and its button
// groups, tells its parent what the user chose, and follows what the parent
// sets.
#include "tools/icon_bar.h"
#include "tools/button_group.h"
#include "tools/color_dialog.h"
#include "tools/tool_controls.h"
#include "tools/tool_record.h"
#include "control/library.h"
#include "host/kvvm60.h"
#include "print/printer_table.h"
#include <cstdio>
#include <cstring>

namespace {

using BarRecord = ToolRecord<IconBarData>;

// The glyphs and face icons, shared by every bar of the process.
HBITMAP gBitmaps[25];
// Goes up in LoadBitmaps and down in FreeBitmaps; the glyphs exist while it is above zero.
int gBarCount = 0;
// The class procedures under the sub-classed parts of the boxes.
WNDPROC gEditProc = nullptr;
WNDPROC gListProc = nullptr;
#ifdef KV_TEST_BUILD
// When set, IconBarChooseColor calls this instead of opening the colour dialog.
int (*gColorChooser)(HWND, COLORREF*) = nullptr;
#endif

// Window property on the name box's list that carries the bar's font list handle, so
// LXIconNameListWndFn can reach the faces without the bar's record.
const char kListProp[] = "LOPARAM";

// Fills the shared glyph table for the first bar; later bars merely raise the count. Resource id n
// lands in slot n - 1, so bitmap 20 is gBitmaps[19].
void LoadBitmaps()
{
    if (gBarCount++ > 0) return;
    for (int i = 0; i < 25; ++i) gBitmaps[i] = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(i + 1));
}

// Undoes one LoadBitmaps. The last bar to go deletes the glyphs and clears the slots, so a bar
// made later loads them afresh.
void FreeBitmaps()
{
    // A count already at zero stays there: the first test keeps it from going negative, which
    // would make the next LoadBitmaps count wrong.
    if (gBarCount <= 0 || --gBarCount > 0) return;
    for (HBITMAP& b : gBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

// Takes the resource id, not the slot. An id outside 1 to 25 or a bitmap that failed to load gives
// null.
HBITMAP Glyph(int id) { return id >= 1 && id <= 25 ? gBitmaps[id - 1] : nullptr; }

// A missing glyph gives 0 by 0, because the BITMAP starts zeroed.
SIZE BitmapSize(int id)
{
    BITMAP bm = {};
    if (Glyph(id)) GetObjectA(Glyph(id), sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// Holds the font list block locked for the life of the object. The block is moveable, so the
// pointer is good only within that scope. A null handle or a failed lock leaves fl null: test the
// object before using the arrow. Locks on the same block nest, as when a function holding one
// calls another that takes its own.
struct FontLock {
    explicit FontLock(HLOCAL h) : handle(h), fl(h ? (FontListData*)LocalLock(h) : nullptr) {}
    ~FontLock()
    {
        if (fl) LocalUnlock(handle);
    }
    FontListData* operator->() const { return fl; }
    explicit operator bool() const { return fl != nullptr; }
    HLOCAL handle;
    FontListData* fl;
};

// A face entry copied out of the face list.
bool FaceAt(const FontListData* fl, int index, FaceListEntry* out)
{
    // The range check also serves as the loop end: callers count up from 0 until this answers
    // false. The entry is copied, so it stays valid after the global block is unlocked.
    if (!fl || !fl->faces || index < 0 || index >= fl->faceCount) return false;
    const FaceListEntry* e = (const FaceListEntry*)GlobalLock(fl->faces);
    if (!e) return false;
    *out = e[index];
    GlobalUnlock(fl->faces);
    return true;
}

// The counterpart of FaceAt for the size list, with the same rule: false for a null list or an
// index outside it, and then *out is untouched.
bool SizeAt(const FontListData* fl, int index, SizeListEntry* out)
{
    if (!fl || !fl->sizes || index < 0 || index >= fl->sizeCount) return false;
    const SizeListEntry* e = (const SizeListEntry*)GlobalLock(fl->sizes);
    if (!e) return false;
    *out = e[index];
    GlobalUnlock(fl->sizes);
    return true;
}

// Changes a box's text without the bar reacting to the box's notifications.
void SetBoxText(IconBarData* d, HWND box, const char* text)
{
    // A box sends its notifications while the call is still running, and BarCommand drops them as
    // long as this is not 0. It is a counter, not a flag, so nested changes do not switch the
    // bar's reactions back on too early.
    ++d->updating;
    SetWindowTextA(box, text);
    --d->updating;
}

// An index of -1 clears both the selection and the edit text, so a caller that wants text with no
// selection must set the text afterwards.
void SetBoxSelection(IconBarData* d, HWND box, int index)
{
    ++d->updating;
    SendMessageA(box, CB_SETCURSEL, (WPARAM)index, 0);
    --d->updating;
}

// The buffer is emptied first, so a box that was never created reads as an empty text.
void BoxText(HWND box, char* out, int size)
{
    out[0] = '\0';
    if (box) GetWindowTextA(box, out, size);
}

// ---- Printer context.

HDC MakePrinterIC()
{
    // Gives null when the host names no printer. The caller owns the context: BarDestroy deletes
    // it, and so does the WM_WININICHANGE case before it makes a new one.
    char driver[HOSTVM_PRINTER_NAME], device[HOSTVM_PRINTER_NAME], port[HOSTVM_PRINTER_NAME];
    if (!HostVmGetPrinter(driver, device, port, nullptr)) return nullptr;
    return CreatePrinterContext(true, driver, device, port, nullptr);
}

// ---- Sizes.

// Keeps the style parts of the current format over a new LOGFONT.
void TakeLogFont(IconBarData* d, const LOGFONTA& lf)
{
    // Weight, italic, underline and strike-out survive; face name, height, width and the rest come
    // from lf. Without this, picking a size would reset the style to that of the listed font. The
    // size field lies outside the LOGFONT, so callers set it themselves.
    LOGFONTA keep = d->format.lf;
    d->format.lf = lf;
    d->format.lf.lfWeight = keep.lfWeight;
    d->format.lf.lfItalic = keep.lfItalic;
    d->format.lf.lfUnderline = keep.lfUnderline;
    d->format.lf.lfStrikeOut = keep.lfStrikeOut;
}

// Turns quarter points into pixels, rounded to the nearest by working in tenths of a pixel. 12
// points is 48 quarters: at 96 dots per inch 48 * 96 * 10 / 4 / 72 is 160, plus 5 is 165, divided
// by 10 is 16.
int HeightForSize(WORD quarterPoints, int resolution)
{
    return (int)(((long)quarterPoints * resolution * 10 / 4 / 72 + 5) / 10);
}

// The LOGFONT a size is applied over: the first size entry, or, for a face
// that lists none, the current format under the name in the box.
LOGFONTA BaseLogFont(IconBarData* d, const FontListData* fl)
{
    // SizeAt accepts a null list, so this also works when the font list could not be locked; the
    // current format is then the base.
    SizeListEntry first;
    if (SizeAt(fl, 0, &first)) return first.lf;
    LOGFONTA lf = d->format.lf;
    char name[LF_FACESIZE];
    BoxText(d->nameBox, name, sizeof name);
    lstrcpynA(lf.lfFaceName, name, LF_FACESIZE);
    // Zero lets GDI choose the width that suits the new height; the old width would stretch or
    // squeeze the face.
    lf.lfWidth = 0;
    return lf;
}

// Applies the size box's item i to the current format.
void ApplySizeIndex(IconBarData* d, int i)
{
    FontLock fl(d->fontList);
    if (!fl || i < 0) return;
    SizeListEntry e;
    // This test must match the one in FillSizeBox: item i of the box is entry i of the size list
    // in one case and kStandardSizes[i] in the other.
    if (FontListOwnSizes(fl.fl)) {
        if (!SizeAt(fl.fl, i, &e)) return;
        d->format.size = e.size;
        TakeLogFont(d, e.lf);
        return;
    }
    // The bound for the standard sizes, which are whole points: an entry of 12 is stored as 48
    // quarter points.
    if (i >= 16) return;
    LOGFONTA lf = BaseLogFont(d, fl.fl);
    WORD q = (WORD)(kStandardSizes[i] * 4);
    lf.lfHeight = HeightForSize(q, fl->printerRes);
    TakeLogFont(d, lf);
    d->format.size = q;
}

// Applies a typed size that the box does not list.
void ApplyTypedSize(IconBarData* d, WORD q)
{
    FontLock fl(d->fontList);
    if (!fl) return;
    LOGFONTA lf = BaseLogFont(d, fl.fl);
    // The height is in pixels of the device the face belongs to. 10.5 points is 42 quarters, which
    // gives 14 at 96 dots per inch but 44 at 300.
    lf.lfHeight = HeightForSize(q, d->screenFace ? fl->screenRes : fl->printerRes);
    TakeLogFont(d, lf);
    d->format.size = q;
}

// Refills the size box for the size list, keeping its text.
void FillSizeBox(IconBarData* d)
{
    if (!d->sizeBox) return;
    char kept[32];
    // Read before the reset, which empties the edit part as well as the list.
    BoxText(d->sizeBox, kept, sizeof kept);
    ++d->updating;
    SendMessageA(d->sizeBox, CB_RESETCONTENT, 0, 0);
    FontLock fl(d->fontList);
    char text[16];
    if (fl && FontListOwnSizes(fl.fl)) {
        char dec = ProfileDecimal();
        SizeListEntry e;
        // Items go in by list order and must stay in it, since ApplySizeIndex uses the item number
        // as the index of the entry.
        for (int i = 0; SizeAt(fl.fl, i, &e); ++i) {
            WriteSizeText(e.size, dec, text, sizeof text);
            SendMessageA(d->sizeBox, CB_ADDSTRING, 0, (LPARAM)text);
        }
    } else {
        for (int s : kStandardSizes) {
            snprintf(text, sizeof text, "%d", s);
            SendMessageA(d->sizeBox, CB_ADDSTRING, 0, (LPARAM)text);
        }
    }
    // A kept text that the new list also holds is selected, not just written, because RebuildSizes
    // asks for the selection to decide between a listed and a typed size.
    LRESULT at = kept[0] ? SendMessageA(d->sizeBox, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)kept) : CB_ERR;
    if (at != CB_ERR) SendMessageA(d->sizeBox, CB_SETCURSEL, (WPARAM)at, 0);
    else SetWindowTextA(d->sizeBox, kept);
    --d->updating;
}

// Lists the sizes of the face named, refills the size box and applies its
// selection (or the typed size when nothing is selected).
void RebuildSizes(IconBarData* d, const char* face)
{
    // The order matters: the size list first, then the box that mirrors it, then the format taken
    // from the box. The callers have released their own FontLock by this point.
    FontListFillSizes(d->fontList, face, d->screenFace != 0, d->printerIC);
    FillSizeBox(d);
    LRESULT sel = SendMessageA(d->sizeBox, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR) {
        ApplySizeIndex(d, (int)sel);
        return;
    }
    char text[32];
    BoxText(d->sizeBox, text, sizeof text);
    // Nothing is selected, so the text left in the box decides. A size the new face does not list
    // is still applied if SizeAccepted takes it.
    WORD q = ReadSizeText(text, ProfileDecimal());
    if (SizeAccepted(q)) ApplyTypedSize(d, q);
    else {
        // No size: the face still becomes the format's.
        FontLock fl(d->fontList);
        LOGFONTA lf = BaseLogFont(d, fl.fl);
        // The base may be the first size entry, whose height nobody chose; the format keeps its
        // own height, and its size field is not touched either.
        lf.lfHeight = d->format.lf.lfHeight;
        TakeLogFont(d, lf);
    }
}

// ---- Font lists.

void FillFontLists(HWND hwnd, IconBarData* d)
{
    // Runs at creation, after a printer change and on ICONBARM_REFRESHFONTS. It ends with the
    // first face selected and applied to the current format, and sends the parent nothing, so a
    // caller that wants another font shown sets it again afterwards.
    FontListFillFaces(d->fontList, d->printerIC);
    if (!d->nameBox) return;
    // Holding back the redraw only spares a visible box from flicker. While WM_CREATE runs the bar
    // is not yet visible, and the step is skipped.
    bool visible = IsWindowVisible(hwnd) != FALSE;
    ++d->updating;
    if (visible) SendMessageA(d->nameBox, WM_SETREDRAW, FALSE, 0);
    SendMessageA(d->nameBox, CB_RESETCONTENT, 0, 0);
    FaceListEntry face;
    {
        FontLock fl(d->fontList);
        // Box items follow the order of the face list. NameBoxCommand and DrawFaceItem use an item
        // number directly as a face index, so the box must not sort.
        for (int i = 0; FaceAt(fl.fl, i, &face); ++i)
            SendMessageA(d->nameBox, CB_ADDSTRING, 0, (LPARAM)face.name);
    }
    if (visible) {
        SendMessageA(d->nameBox, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(d->nameBox, nullptr, TRUE);
    }
    SendMessageA(d->nameBox, CB_SETCURSEL, 0, 0);
    --d->updating;
    char name[LF_FACESIZE];
    BoxText(d->nameBox, name, sizeof name);
    {
        FontLock fl(d->fontList);
        if (fl) {
            fl->current = FontListFindFace(fl.fl, name);
            // Entry 0 is the item selected above. With no faces at all the flag falls back to 0.
            d->screenFace = FaceAt(fl.fl, 0, &face) ? face.screen : 0;
            fl->screen = d->screenFace;
        }
    }
    RebuildSizes(d, name);
}

// ---- Button groups.

HWND MakeGroup(HWND bar, int id, WORD style, const int* glyphs, int count, int firstDown, WORD bitmapPlace, int x,
               int y, int w, int h, SIZE face)
{
    // Room for four buttons, so count must not exceed 4. The block lives on the stack and reaches
    // the control as its create parameter, valid only during the CreateWindowExA call.
    BYTE block[ButtonGroupDescSize(4)] = {};
    auto* desc = (ButtonGroupDesc*)block;
    desc->count = (BYTE)count;
    desc->style = style;
    desc->buttonWidth = (WORD)face.cx;
    desc->buttonHeight = (WORD)face.cy;
    for (int i = 0; i < count; ++i) {
        ButtonDescEntry& e = desc->entries[i];
        // A firstDown of -1 matches no button, so the group starts with none pressed.
        e.flags = BTNF_ENABLED | (i == firstDown ? BTNF_DOWN : 0);
        // The entry has 32 bits for the bitmap handle. That is enough in a 64-bit process too,
        // where GDI handles still carry 32 significant bits.
        e.faceBitmap = (DWORD)(UINT_PTR)Glyph(glyphs[i]);
        e.bitmapPlace = bitmapPlace;
        e.textPlace = 0x30;
    }
    return CreateWindowExA(0, "KV60ToolsButton", "", WS_CHILD | WS_VISIBLE, x, y, w, h, bar, (HMENU)(INT_PTR)id,
                           (HINSTANCE)GetWindowLongPtrA(bar, GWLP_HINSTANCE), desc);
}

// Creates a box and centres it vertically on `centre`.
HWND MakeBox(HWND bar, int id, DWORD style, int x, int width, int centre, HFONT font)
{
    // The 160 is the height with the list dropped down. The closed height is the combo box's own
    // choice and is not known until it exists, hence the provisional y of 0.
    HWND box = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL | style, x, 0,
                               width, 160, bar, (HMENU)(INT_PTR)id,
                               (HINSTANCE)GetWindowLongPtrA(bar, GWLP_HINSTANCE), nullptr);
    if (!box) return nullptr;
    // The font comes before the measuring, because the closed height follows from it. A box 21
    // pixels high centred on 15 then goes to y = 15 - 10 = 5.
    if (font) SendMessageA(box, WM_SETFONT, (WPARAM)font, FALSE);
    RECT r;
    GetWindowRect(box, &r);
    SetWindowPos(box, nullptr, x, centre - (r.bottom - r.top) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return box;
}

void SubclassEdit(HWND box, WNDPROC proc)
{
    // GetComboBoxInfo fails unless cbSize is filled in. On failure the box is left as it is and
    // works without the bar's key handling.
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (!box || !GetComboBoxInfo(box, &info) || !info.hwndItem) return;
    WNDPROC old = (WNDPROC)SetWindowLongPtrA(info.hwndItem, GWLP_WNDPROC, (LONG_PTR)proc);
    // One saved procedure serves all the boxes, since their edit parts share a window class; the
    // first one found is kept.
    if (!gEditProc) gEditProc = old;
}

// Builds the record, the font list, the boxes and the button groups, then fills the boxes. An
// answer of -1 makes Windows destroy the window, and BarNcDestroy then cleans up whatever was made
// so far.
LRESULT BarCreate(HWND hwnd)
{
    // Comes before the first early return, so the FreeBitmaps in BarNcDestroy has a matching load.
    LoadBitmaps();
    // The record must exist before the boxes: the owner-drawn name box sends WM_MEASUREITEM to the
    // bar while it is being created, and without a record that message goes to the default
    // procedure.
    if (!BarRecord::Create(hwnd, sizeof(IconBarData))) return -1;
    BarRecord d(hwnd);
    if (!d) return -1;
    d->fontList = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(FontListData));
    if (!d->fontList) return -1;
    {
        FontLock fl(d->fontList);
        // The block is zeroed, and 0 would mean the first face; a negative index stands for none.
        if (fl) fl->current = -1;
    }
    d->printerIC = MakePrinterIC();
    d->boxFont = CreateFontA(-10, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 32, "MS Sans Serif");

    SIZE g = BitmapSize(1);
    int w = g.cx, h = g.cy;
    SIZE face = {w + 3, h + 3};
    int centre = (h + 16) / 2;
    // x runs from left to right, and each part adds its width and a gap. The name box is at 6, the
    // size box at 6 + 120 + 6 = 132 and the style group at 132 + 60 + 6 = 198. With glyphs 16 wide
    // that group takes 4 * 16 + 22 = 86, so the alignment group starts at 290.
    int x = 6;
    d->nameBox = MakeBox(hwnd, ICONBAR_ID_NAMEBOX, CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, x, 120, centre,
                         d->boxFont);
    x += 120 + 6;
    d->sizeBox = MakeBox(hwnd, ICONBAR_ID_SIZEBOX, CBS_DROPDOWN, x, 60, centre, d->boxFont);
    x += 60 + 6;
    SubclassEdit(d->nameBox, LXIconNameComboWndFn);
    SubclassEdit(d->sizeBox, LXIconSizeComboWndFn);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (d->nameBox && GetComboBoxInfo(d->nameBox, &info) && info.hwndList) {
        d->nameList = info.hwndList;
        // The property is set before the procedure is replaced, so the new procedure finds the
        // font list from its first message on.
        SetPropA(d->nameList, kListProp, (HANDLE)d->fontList);
        WNDPROC old = (WNDPROC)SetWindowLongPtrA(d->nameList, GWLP_WNDPROC, (LONG_PTR)LXIconNameListWndFn);
        if (!gListProc) gListProc = old;
    }

    // The order in these arrays is the button order. StyleFromButtons, SetStyle and the alignment
    // tables in BarCommand and SetAlignment rely on it, so a change here has to be made there too.
    const int style[4] = {IDB_ICON_BOLD, IDB_ICON_ITALIC, IDB_ICON_UNDERLINE, IDB_ICON_STRIKE};
    const int align[4] = {IDB_ICON_LEFT, IDB_ICON_CENTER, IDB_ICON_RIGHT, IDB_ICON_JUSTIFY};
    const int spacing[3] = {IDB_ICON_SINGLE, IDB_ICON_ONEHALF, IDB_ICON_DOUBLE};
    const int superSub[2] = {IDB_ICON_SUPER, IDB_ICON_SUB};
    const int tabs[4] = {IDB_ICON_TABLEFT, IDB_ICON_TABRIGHT, IDB_ICON_TABDECIMAL, IDB_ICON_TABCENTER};
    const int marks[1] = {IDB_ICON_MARKS};
    const int color[1] = {IDB_ICON_COLOR};
    constexpr WORD kCheck = BTNS_FIXED | BTNS_CHECK | BTNS_NOFOCUSRECT;
    constexpr WORD kRadio = BTNS_FIXED | BTNS_RADIO | BTNS_NOFOCUSRECT;
    // Superscript and subscript use this style: having neither pressed is a valid state, and
    // SetStyle clears both for plain text.
    constexpr WORD kClearRadio = BTNS_FIXED | BTNS_CLEARRADIO | BTNS_NOFOCUSRECT;
    constexpr WORD kPush = BTNS_FIXED | BTNS_PUSH | BTNS_NOFOCUSRECT;
    constexpr WORD kCentred = BTNP_HCENTER | BTNP_VCENTER, kTop = BTNP_HCENTER | BTNP_TOP;
    d->styleGroup = MakeGroup(hwnd, ICONBAR_ID_STYLE, kCheck, style, 4, -1, kCentred, x, 3, 4 * w + 22, h + 10, face);
    x += 4 * w + 22 + 6;
    d->alignGroup = MakeGroup(hwnd, ICONBAR_ID_ALIGNMENT, kRadio, align, 4, 0, kCentred, x, 3, 4 * w + 22, h + 10,
                              face);
    x += 4 * w + 22 + 6;
    d->spacingGroup = MakeGroup(hwnd, ICONBAR_ID_SPACING, kRadio, spacing, 3, 0, kCentred, x, 3, 3 * w + 17, h + 10,
                                face);
    x += 3 * w + 17 + 6;
    d->superSubGroup = MakeGroup(hwnd, ICONBAR_ID_SUPERSUB, kClearRadio, superSub, 2, -1, kTop, x, 1, w + 6,
                                 2 * h + 12, face);
    x += w + 6 + 6;
    d->tabGroup = MakeGroup(hwnd, ICONBAR_ID_TABTYPE, kRadio, tabs, 4, 0, kTop, x, 1, 2 * w + 12, 2 * h + 12, face);
    x += 2 * w + 12 + 6;
    d->marksGroup = MakeGroup(hwnd, ICONBAR_ID_MARKS, kCheck, marks, 1, -1, kCentred, x, 3, w + 6, h + 10, face);
    x += w + 6 + 2;
    d->colorGroup = MakeGroup(hwnd, ICONBAR_ID_COLOR, kPush, color, 1, -1, kCentred, x, 3, w + 6, h + 10, face);

    // Last, because it needs the printer context and both boxes.
    FillFontLists(hwnd, d.get());
    return 0;
}

// Drops just the printer context. The children are still alive during WM_DESTROY and use the box
// font and the font list, so those wait for WM_NCDESTROY.
void BarDestroy(HWND hwnd)
{
    BarRecord d(hwnd);
    if (!d) return;
    if (d->printerIC) DeleteDC(d->printerIC);
    d->printerIC = nullptr;
}

void BarNcDestroy(HWND hwnd)
{
    {
        // The inner scope lets go of the record before BarRecord::Destroy removes it.
        BarRecord d(hwnd);
        if (d) {
            if (d->boxFont) DeleteObject(d->boxFont);
            d->boxFont = nullptr;
            if (d->fontList) {
                {
                    // The lists inside the block are freed while it is locked; the braces unlock
                    // it before LocalFree.
                    FontLock fl(d->fontList);
                    FontListFree(fl.fl);
                }
                LocalFree(d->fontList);
                d->fontList = nullptr;
            }
        }
    }
    BarRecord::Destroy(hwnd);
    // Runs even when there is no record, because BarCreate loads the glyphs before it tries to
    // make one.
    FreeBitmaps();
}

// Draws the edges of the bar: one white row at the top and grey, black and white rows at the
// bottom. For a bar 30 pixels high these are rows 0, 27, 28 and 29.
void BarPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    auto line = [&](int y, COLORREF c) {
        // FillRect leaves out the bottom edge, so y to y + 1 is one row of pixels.
        RECT l = {r.left, y, r.right, y + 1};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &l, b);
        DeleteObject(b);
    };
    int h = r.bottom;
    line(0, RGB(255, 255, 255));
    line(h - 3, RGB(0x7F, 0x7F, 0x7F));
    line(h - 2, RGB(0, 0, 0));
    line(h - 1, RGB(255, 255, 255));
    EndPaint(hwnd, &ps);
}

// Makes the click that activates the window also count as a click on the bar. MA_ACTIVATEANDEAT
// discards the mouse message, so an equal one is posted and arrives after the activation. When the
// window is already active the default handling is enough.
LRESULT BarMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (GetActiveWindow() == (HWND)wParam) return DefWindowProcA(hwnd, WM_MOUSEACTIVATE, wParam, lParam);
    if (LOWORD(lParam) != HTCLIENT) return MA_ACTIVATEANDEAT;
    MSG m;
    // Double-clicks still queued for the bar are dropped, or they would reach the parent as
    // ICONBARN_DBLCLK on top of the repeated click.
    while (PeekMessageA(&m, hwnd, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_REMOVE)) {}
    while (PeekMessageA(&m, hwnd, WM_RBUTTONDBLCLK, WM_RBUTTONDBLCLK, PM_REMOVE)) {}
    // WM_MOUSEACTIVATE carries neither key flags nor a position, so both are rebuilt here. Left is
    // assumed when neither the middle nor the right button is down.
    WPARAM keys = (GetKeyState(VK_MBUTTON) & 0x8000) ? MK_MBUTTON
                  : (GetKeyState(VK_RBUTTON) & 0x8000) ? MK_RBUTTON
                                                        : MK_LBUTTON;
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    // The high word of lParam is the mouse message that caused the activation.
    PostMessageA(hwnd, HIWORD(lParam), keys, MAKELPARAM(pt.x, pt.y));
    return MA_ACTIVATEANDEAT;
}

void DrawFaceItem(IconBarData* d, const DRAWITEMSTRUCT* di)
{
    // Windows sends -1 as the item when there is nothing to draw, as in an empty list.
    if (di->itemID == (UINT)-1) return;
    FaceListEntry face;
    {
        FontLock fl(d->fontList);
        if (!FaceAt(fl.fl, (int)di->itemID, &face)) return;
    }
    HDC dc = di->hDC;
    RECT r = di->rcItem;
    bool selected = (di->itemState & ODS_SELECTED) != 0;
    if (selected) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Drawing has a side effect: the highlighted face sets the flag that ICONBARM_ISSCREENFONT
        // answers and ApplyTypedSize reads.
        d->screenFace = face.screen;
    } else {
        // The background colour is the one the WM_CTLCOLORLISTBOX case of BarMessage put into the
        // context.
        HBRUSH b = CreateSolidBrush(GetBkColor(dc));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    int mask = 0, glyph = 0;
    // The order decides for a face that fits several kinds: screen first, then TrueType, then
    // device. A face that fits none gets no icon, but its name is still indented.
    if (face.screen) mask = IDB_FACE_SCREEN_MASK, glyph = IDB_FACE_SCREEN;
    else if (face.type & TRUETYPE_FONTTYPE) mask = IDB_FACE_TT_MASK, glyph = IDB_FACE_TT;
    else if (face.type & DEVICE_FONTTYPE) mask = IDB_FACE_DEVICE_MASK, glyph = IDB_FACE_DEVICE;
    if (mask && Glyph(mask) && Glyph(glyph)) {
        SIZE s = BitmapSize(glyph);
        int y = r.top + (r.bottom - r.top - s.cy) / 2;
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, Glyph(mask));
        // Transparent drawing in two steps. MERGEPAINT turns the destination white where the mask
        // is black and leaves the rest; SRCAND then puts the glyph into that white area. The other
        // way round, the white would cover the glyph.
        BitBlt(dc, r.left + 4, y, s.cx, s.cy, mem, 0, 0, MERGEPAINT);
        SelectObject(mem, Glyph(glyph));
        BitBlt(dc, r.left + 4, y, s.cx, s.cy, mem, 0, 0, SRCAND);
        // The shared glyph must be out of the memory context before that goes, since a bitmap can
        // be selected into one context at a time and other bars use it too.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    // The context belongs to the box, so its mode and text colour are put back at the end.
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF text = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT tr = r;
    tr.left += 20;
    // DT_NOPREFIX shows an ampersand in a face name as it is instead of underlining the next
    // letter.
    DrawTextA(dc, face.name, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(dc, text);
    SetBkMode(dc, mode);
}

// ---- Commands of the children.

BYTE StyleFromButtons(IconBarData* d)
{
    // The whole byte is read back from the buttons instead of toggling one bit, so it cannot drift
    // from what the groups show. Superscript and subscript are never both set.
    BYTE s = 0;
    if (SendMessageA(d->superSubGroup, BTNM_GETSTATE, 0, 0)) s |= ICONBAR_SUPERSCRIPT;
    else if (SendMessageA(d->superSubGroup, BTNM_GETSTATE, 1, 0)) s |= ICONBAR_SUBSCRIPT;
    const BYTE bits[4] = {ICONBAR_BOLD, ICONBAR_ITALIC, ICONBAR_UNDERLINE, ICONBAR_STRIKEOUT};
    for (int i = 0; i < 4; ++i)
        if (SendMessageA(d->styleGroup, BTNM_GETSTATE, i, 0)) s |= bits[i];
    return s;
}

// A face chosen in the name box (an item, or a typed name).
void TakeFace(IconBarData* d, const char* name, int index)
{
    // An index that is not in the list, as for a half-typed name, leaves screenFace as it was; the
    // list's own flag is then brought into line with it.
    FaceListEntry face;
    FontLock fl(d->fontList);
    if (!fl) return;
    fl->current = index;
    if (FaceAt(fl.fl, index, &face)) d->screenFace = face.screen;
    fl->screen = d->screenFace;
    (void)name;
}

// Answers the code to send, 0 for none.
WORD NameBoxCommand(IconBarData* d, WORD code)
{
    char name[LF_FACESIZE];
    switch (code) {
    case CBN_DROPDOWN:
        // The list is made 160 wide, more than the 120 of the box, to leave room for icon and
        // name.
        if (d->nameList)
            SetWindowPos(d->nameList, nullptr, 0, 0, 160, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case CBN_SELCHANGE: {
        // At CBN_SELCHANGE the edit part still shows the old text, so the name comes from the face
        // list by item number.
        LRESULT sel = SendMessageA(d->nameBox, CB_GETCURSEL, 0, 0);
        FaceListEntry face;
        {
            FontLock fl(d->fontList);
            if (!FaceAt(fl.fl, (int)sel, &face)) return 0;
        }
        TakeFace(d, face.name, (int)sel);
        // The box needs the new name before RebuildSizes, because BaseLogFont reads it from there
        // for a face that lists no sizes.
        SetBoxText(d, d->nameBox, face.name);
        RebuildSizes(d, face.name);
        // Stepping through the faces with the arrow keys updates the bar's format but does not
        // tell the parent; Enter or Tab does so through NameKey.
        return d->arrowKey ? 0 : ICONBARN_FONTNAME;
    }
    case CBN_EDITCHANGE: {
        BoxText(d->nameBox, name, sizeof name);
        int index;
        {
            FontLock fl(d->fontList);
            // The format follows the text as it is typed, but the parent hears nothing until
            // NameKey confirms it.
            index = FontListFindFace(fl.fl, name);
        }
        TakeFace(d, name, index);
        RebuildSizes(d, name);
        return 0;
    }
    default:
        return 0;
    }
}

// Applies the size text in the box: a listed text by its item, else a valid size.
void ApplySizeText(IconBarData* d, const char* text)
{
    char dec = ProfileDecimal(), norm[16];
    WORD q = ReadSizeText(text, dec);
    // An accepted size is rewritten in the form WriteSizeText gives the listed ones, so a
    // different spelling of the same size still finds its item. Other text is searched for as
    // typed, cut to 15 characters.
    if (SizeAccepted(q)) WriteSizeText(q, dec, norm, sizeof norm);
    else lstrcpynA(norm, text, sizeof norm);
    LRESULT at = norm[0] ? SendMessageA(d->sizeBox, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)norm) : CB_ERR;
    if (at != CB_ERR) ApplySizeIndex(d, (int)at);
    else if (SizeAccepted(q)) ApplyTypedSize(d, q);
}

WORD SizeBoxCommand(IconBarData* d, WORD code)
{
    char text[32];
    switch (code) {
    case CBN_KILLFOCUS: {
        // Leaving the box only tidies the spelling of its text. The format needs no change, since
        // CBN_EDITCHANGE has kept it up to date.
        BoxText(d->sizeBox, text, sizeof text);
        char dec = ProfileDecimal(), norm[16];
        WORD q = ReadSizeText(text, dec);
        if (!SizeAccepted(q)) return 0;
        WriteSizeText(q, dec, norm, sizeof norm);
        if (strcmp(norm, text) != 0) SetBoxText(d, d->sizeBox, norm);
        return 0;
    }
    case CBN_SELCHANGE: {
        LRESULT sel = SendMessageA(d->sizeBox, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR) return 0;
        LRESULT len = SendMessageA(d->sizeBox, CB_GETLBTEXTLEN, (WPARAM)sel, 0);
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. It does not count the
        // terminator: 31 characters is the longest text that fits.
        if (len == CB_ERR || len >= (LRESULT)sizeof text) return 0;
        SendMessageA(d->sizeBox, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)text);
        SetBoxText(d, d->sizeBox, text);
        ApplySizeIndex(d, (int)sel);
        return d->arrowKey ? 0 : ICONBARN_FONTSIZE;
    }
    case CBN_EDITCHANGE:
        BoxText(d->sizeBox, text, sizeof text);
        ApplySizeText(d, text);
        return 0;
    default:
        return 0;
    }
}

WORD BarCommand(HWND hwnd, IconBarData* d, int id, WORD code)
{
    (void)hwnd;
    // Each case stores the new state in the record first and then answers the code to send, so a
    // parent that asks back on the notification gets the new value. The colour button falls to the
    // default here; BarMessage handles it, because its dialog must run with the record released.
    switch (id) {
    case ICONBAR_ID_STYLE:
    case ICONBAR_ID_SUPERSUB:
        if (code != BTNN_CLICKED) return 0;
        d->style = StyleFromButtons(d);
        return ICONBARN_STYLE;
    case ICONBAR_ID_ALIGNMENT: {
        if (code != BTNN_CLICKED) return 0;
        // Button position to stored alignment: left is 0, centre 2, right 1, justify 3. Pressing
        // the second button, centre, stores 2. SetAlignment uses the same table backwards, which
        // works because swapping 1 and 2 twice restores them.
        static const BYTE kAlign[4] = {0, 2, 1, 3};
        LRESULT sel = SendMessageA(d->alignGroup, BTNM_GETSELECTION, 0, 0);
        if (sel < 0 || sel > 3) return 0;
        d->alignment = kAlign[sel];
        return ICONBARN_ALIGNMENT;
    }
    case ICONBAR_ID_SPACING: {
        if (code != BTNN_CLICKED) return 0;
        LRESULT sel = SendMessageA(d->spacingGroup, BTNM_GETSELECTION, 0, 0);
        if (sel < 0 || sel > 2) return 0;
        d->spacing = (BYTE)sel;
        return ICONBARN_SPACING;
    }
    case ICONBAR_ID_MARKS:
        if (code != BTNN_CLICKED) return 0;
        d->marks = (DWORD)SendMessageA(d->marksGroup, BTNM_GETSTATE, 0, 0);
        return ICONBARN_MARKS;
    case ICONBAR_ID_TABTYPE: {
        if (code != BTNN_CLICKED) return 0;
        LRESULT sel = SendMessageA(d->tabGroup, BTNM_GETSELECTION, 0, 0);
        if (sel < 0 || sel > 3) return 0;
        d->tabType = (BYTE)sel;
        return ICONBARN_TABTYPE;
    }
    case ICONBAR_ID_NAMEBOX:
        // Notifications caused by the bar's own changes to the boxes end here.
        return d->updating ? 0 : NameBoxCommand(d, code);
    case ICONBAR_ID_SIZEBOX:
        return d->updating ? 0 : SizeBoxCommand(d, code);
    default:
        return 0;
    }
}

// ---- Keys from the boxes.

WORD NameKey(IconBarData* d, const IconBarKey* k)
{
    // Ends arrow-key browsing, so the next change in a box is reported again.
    d->arrowKey = 0;
    WORD key = LOWORD(k->key);
    // Escape gets this far as well and does nothing.
    if (key != VK_TAB && key != VK_RETURN) return 0;
    char name[LF_FACESIZE];
    // Read before the list closes and the selection changes, as both can alter the edit text. The
    // name is written back below, so a typed name that matches no face stays in the box.
    BoxText(d->nameBox, name, sizeof name);
    int index;
    {
        FontLock fl(d->fontList);
        index = FontListFindFace(fl.fl, name);
    }
    TakeFace(d, name, index);
    SendMessageA(d->nameBox, CB_SHOWDROPDOWN, FALSE, 0);
    SetBoxSelection(d, d->nameBox, index);
    SetBoxText(d, d->nameBox, name);
    RebuildSizes(d, name);
    SetFocus(d->nameBox);
    return ICONBARN_FONTNAME;
}

WORD SizeKey(IconBarData* d, const IconBarKey* k)
{
    d->arrowKey = 0;
    // Each key arrives three times (key-down, character, key-up): it acts once.
    if (HIWORD(k->key) != WM_KEYDOWN) return 0;
    WORD key = LOWORD(k->key);
    if (key == VK_TAB) {
        // The focus moves on the key-down, so the key-up of the same Tab goes to the name box and
        // runs NameKey there.
        SetFocus(d->nameBox);
        return 0;
    }
    if (key != VK_RETURN) return 0;
    // The list is closed first, so the text read next is the one the box ends up with.
    SendMessageA(d->sizeBox, CB_SHOWDROPDOWN, FALSE, 0);
    char text[32], dec = ProfileDecimal(), norm[16];
    BoxText(d->sizeBox, text, sizeof text);
    WORD q = ReadSizeText(text, dec);
    if (SizeAccepted(q)) WriteSizeText(q, dec, norm, sizeof norm);
    else lstrcpynA(norm, text, sizeof norm);
    LRESULT at = norm[0] ? SendMessageA(d->sizeBox, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)norm) : CB_ERR;
    if (at != CB_ERR) {
        SetBoxSelection(d, d->sizeBox, (int)at);
        ApplySizeIndex(d, (int)at);
        return ICONBARN_FONTSIZE;
    }
    if (SizeAccepted(q)) {
        // Redraw is off while the text is swapped, then the whole box is painted once.
        SendMessageA(d->sizeBox, WM_SETREDRAW, FALSE, 0);
        SetBoxText(d, d->sizeBox, norm);
        SendMessageA(d->sizeBox, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(d->sizeBox, nullptr, TRUE);
        ApplyTypedSize(d, q);
        return ICONBARN_FONTSIZE;
    }
    // Neither listed nor an accepted size: the format and the text stay, the focus remains in the
    // box and the parent is not told.
    MessageBeep(0);
    SetFocus(d->sizeBox);
    return 0;
}

// ---- Set messages.

void SetStyle(IconBarData* d, BYTE style)
{
    if (style == d->style) return;
    // Only buttons whose bit differs get a message. Going from bold to bold and italic, the XOR
    // leaves just the italic bit, and one button is set.
    const BYTE bits[4] = {ICONBAR_BOLD, ICONBAR_ITALIC, ICONBAR_UNDERLINE, ICONBAR_STRIKEOUT};
    for (int i = 0; i < 4; ++i)
        if ((style ^ d->style) & bits[i])
            SendMessageA(d->styleGroup, BTNM_SETSTATE, i, (style & bits[i]) ? 1 : 0);
    // Superscript wins if both bits are given. Only the button to press is named; releasing its
    // partner is left to the group.
    if (style & ICONBAR_SUPERSCRIPT) SendMessageA(d->superSubGroup, BTNM_SETSTATE, 0, 1);
    else if (style & ICONBAR_SUBSCRIPT) SendMessageA(d->superSubGroup, BTNM_SETSTATE, 1, 1);
    else
        for (int i = 0; i < 2; ++i) SendMessageA(d->superSubGroup, BTNM_SETSTATE, i, 0);
    d->style = style;
}

void SetAlignment(IconBarData* d, BYTE alignment)
{
    if (alignment == d->alignment) return;
    // Stored alignment to button position, the reverse of kAlign. A value of 4 or more is stored
    // and answered later, but moves no button.
    static const int kButton[4] = {0, 2, 1, 3};
    if (alignment < 4) SendMessageA(d->alignGroup, BTNM_SETSTATE, kButton[alignment], 1);
    d->alignment = alignment;
}

// Shared by line spacing and tab type, where the value is the button number itself. A value not
// below count is stored without touching the group.
void SetRadio(HWND group, BYTE* stored, BYTE value, BYTE count)
{
    if (value == *stored) return;
    if (value < count) SendMessageA(group, BTNM_SETSTATE, value, 1);
    *stored = value;
}

void SetMarks(IconBarData* d, DWORD state)
{
    // The button shows zero or non-zero, while the record keeps the exact value. Going from 1 to 2
    // sends no message, yet ICONBARM_GETMARKS then answers 2.
    if ((state != 0) != (d->marks != 0)) SendMessageA(d->marksGroup, BTNM_SETSTATE, 0, state ? 1 : 0);
    d->marks = state;
}

// Shows the size text of a size in the size box, selected when listed.
void ShowSize(IconBarData* d, WORD q)
{
    // Changes what the box shows, not the current format; ICONBARM_SETSIZE therefore leaves the
    // format's size as it was.
    if (!d->sizeBox) return;
    char text[16];
    WriteSizeText(q, ProfileDecimal(), text, sizeof text);
    LRESULT at = SendMessageA(d->sizeBox, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    // For an unlisted size the -1 also wipes the edit text, so the text is written after it.
    SetBoxSelection(d, d->sizeBox, at == CB_ERR ? -1 : (int)at);
    if (at == CB_ERR) SetBoxText(d, d->sizeBox, text);
}

void SetFont(IconBarData* d, WPARAM device, const CharFormatRecord* rec)
{
    if (!rec || !d->nameBox || !d->sizeBox) return;
    d->format = *rec;
    // The record comes from the caller, so the name is terminated here before it is used as a
    // string.
    d->format.lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    int index;
    {
        FontLock fl(d->fontList);
        if (!fl) return;
        // A size of 0 means the caller gave just a height, in printer pixels when device is not 0
        // and in screen pixels otherwise.
        if (d->format.size == 0)
            d->format.size = QuarterPointsFromHeight(d->format.lf.lfHeight, device ? fl->printerRes : fl->screenRes);
        index = FontListFindFace(fl.fl, d->format.lf.lfFaceName);
        fl->current = index;
        FaceListEntry face;
        // A listed face brings its own kind; for an unknown name the caller's device argument
        // decides.
        if (FaceAt(fl.fl, index, &face)) d->screenFace = face.screen;
        else d->screenFace = device ? 0 : 1;
        fl->screen = d->screenFace;
    }
    SetBoxSelection(d, d->nameBox, index);
    SetBoxText(d, d->nameBox, d->format.lf.lfFaceName);
    // RebuildSizes is avoided on purpose of keeping the record intact: it would apply a listed
    // size over the caller's format. Here the size list and box are refilled and the format stays
    // as given.
    FontListFillSizes(d->fontList, d->format.lf.lfFaceName, d->screenFace != 0, d->printerIC);
    FillSizeBox(d);
    // Replaces the old text that FillSizeBox carried over.
    ShowSize(d, d->format.size);
}

// The record comes by reference so that a case can release it before calling out. The parent may
// send messages back to the bar or destroy it while it handles a notification, so d must not be
// used after Release.
LRESULT BarMessage(HWND hwnd, BarRecord& d, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        BarPaint(hwnd);
        return 0;
    case WM_WININICHANGE:
        // The "windows" section names the default printer. The context for the old printer is
        // replaced, and the faces are listed again from the new one.
        if (lParam && lstrcmpiA((const char*)lParam, "windows") == 0) {
            if (d->printerIC) DeleteDC(d->printerIC);
            d->printerIC = MakePrinterIC();
            FillFontLists(hwnd, d.get());
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return BarMouseActivate(hwnd, wParam, lParam);
    case WM_MEASUREITEM: {
        auto* mi = (MEASUREITEMSTRUCT*)lParam;
        if (!mi || mi->CtlID != ICONBAR_ID_NAMEBOX) return 0;
        mi->itemWidth = 160;
        // Item -1 is the edit part of the box, the others are list rows. With a base unit 16 high
        // they get 14 and 13 pixels.
        mi->itemHeight = HIWORD(GetDialogBaseUnits()) - (mi->itemID == (UINT)-1 ? 2 : 3);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* di = (const DRAWITEMSTRUCT*)lParam;
        if (di && di->CtlID == ICONBAR_ID_NAMEBOX) DrawFaceItem(d.get(), di);
        return TRUE;
    }
    case WM_CTLCOLORLISTBOX:
        SetBkColor((HDC)wParam, RGB(255, 255, 255));
        return (LRESULT)GetStockObject(WHITE_BRUSH);
    case WM_COMMAND: {
        WORD code = BarCommand(hwnd, d.get(), LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == ICONBAR_ID_COLOR && HIWORD(wParam) == BTNN_CLICKED) {
            // The dialog runs its own message loop, during which the bar can get messages or be
            // destroyed. So the colour is copied out, the record released, and the record looked
            // up again afterwards.
            COLORREF c = d->color;
            d.Release();
            // A negative answer means no colour was chosen: the stored colour stays and the parent
            // is not told.
            if (IconBarChooseColor(GetActiveWindow(), &c) < 0) return 0;
            BarRecord again(hwnd);
            if (!again) return 0;
            again->color = c;
            code = ICONBARN_COLOR;
        }
        d.Release();
        if (code) ToolNotify(hwnd, code);
        return 0;
    }
    case WM_GETDLGCODE:
        // Keeps a surrounding dialog from taking Tab, Enter and the arrow keys for itself.
        return DLGC_WANTALLKEYS;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        d.Release();
        ToolNotify(hwnd, ICONBARN_DBLCLK);
        return 0;
    case ICONBARM_SETSTYLE:
        SetStyle(d.get(), (BYTE)wParam);
        return 0;
    case ICONBARM_GETSTYLE:
        return d->style;
    case ICONBARM_SETALIGNMENT:
        SetAlignment(d.get(), (BYTE)wParam);
        return 0;
    case ICONBARM_GETALIGNMENT:
        return d->alignment;
    case ICONBARM_SETSPACING:
        SetRadio(d->spacingGroup, &d->spacing, (BYTE)wParam, 3);
        return 0;
    case ICONBARM_GETSPACING:
        return d->spacing;
    case ICONBARM_GETCOLOR:
        return (LRESULT)d->color;
    case ICONBARM_GETMARKS:
        return (LRESULT)d->marks;
    case ICONBARM_SETMARKS:
        SetMarks(d.get(), (DWORD)wParam);
        return 0;
    case ICONBARM_GETFONT:
        // Without both boxes the caller's record is left untouched, matching SetFont, which
        // ignores the message in that case.
        if (lParam && d->nameBox && d->sizeBox) *(CharFormatRecord*)lParam = d->format;
        return 0;
    case ICONBARM_SETFONT:
        SetFont(d.get(), wParam, (const CharFormatRecord*)lParam);
        return 0;
    case ICONBARM_SETSIZE:
        ShowSize(d.get(), (WORD)wParam);
        return 0;
    case ICONBARM_CLOSEDROPDOWNS:
        if (d->nameBox) SendMessageA(d->nameBox, CB_SHOWDROPDOWN, FALSE, 0);
        if (d->sizeBox) SendMessageA(d->sizeBox, CB_SHOWDROPDOWN, FALSE, 0);
        return 0;
    case ICONBARM_GETTABTYPE:
        return d->tabType;
    case ICONBARM_SETTABTYPE:
        SetRadio(d->tabGroup, &d->tabType, (BYTE)wParam, 4);
        return 0;
    case ICONBARM_REFRESHFONTS:
        d->screenFonts = (DWORD)wParam;
        FillFontLists(hwnd, d.get());
        return 0;
    case ICONBARM_ISSCREENFONT:
        return (LRESULT)d->screenFace;
    case ICONBARM_NAMEKEY:
    case ICONBARM_SIZEKEY: {
        // lParam points to an IconBarKey on the stack of BoxEditProc, so these messages must be
        // sent, never posted.
        if (!lParam) return 0;
        WORD code = msg == ICONBARM_NAMEKEY ? NameKey(d.get(), (const IconBarKey*)lParam)
                                            : SizeKey(d.get(), (const IconBarKey*)lParam);
        d.Release();
        if (code) ToolNotify(hwnd, code);
        return 0;
    }
    case ICONBARM_SETCOLOR:
        d->color = (COLORREF)lParam;
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The bar that owns a box's part: the part's combo box's parent.
HWND BarOfPart(HWND part)
{
    HWND box = GetParent(part);
    return box ? GetParent(box) : nullptr;
}

void SetArrowFlag(HWND bar, DWORD value)
{
    // A bar without a record, as during its destruction, is passed over.
    BarRecord d(bar);
    if (d) d->arrowKey = value;
}

// The sub-classed edit part of a box: Backspace, Tab, Enter, Escape and the
// arrow keys as the bar wants them; everything else to the edit's own procedure.
LRESULT BoxEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool nameBox)
{
    WNDPROC old = gEditProc ? gEditProc : DefWindowProcA;
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (msg != WM_KEYDOWN && msg != WM_KEYUP && msg != WM_CHAR)
        return CallWindowProcA(old, hwnd, msg, wParam, lParam);
    HWND bar = BarOfPart(hwnd);
    // On for the key-down of Up or Down and off for any other key message. The selection change
    // happens inside that key-down, so it sees the flag set. The message test is needed because
    // the code of VK_UP is also the character '&' in WM_CHAR.
    SetArrowFlag(bar, msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN));
    if (msg == WM_KEYDOWN && wParam == VK_BACK) {
        // The character goes in at once, ahead of anything queued behind it.
        CallWindowProcA(old, hwnd, WM_CHAR, VK_BACK, lParam);
        MSG m;
        // The same key press has normally queued a WM_CHAR of its own, which would delete a second
        // character. It is looked at first and removed only if it is a Backspace, so other typed
        // characters are kept.
        if (PeekMessageA(&m, hwnd, WM_CHAR, WM_CHAR, PM_NOREMOVE) && m.wParam == VK_BACK)
            PeekMessageA(&m, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);
        return 0;
    }
    // These key codes equal their character codes (9, 13 and 27), so the test holds for WM_CHAR as
    // well as for the key messages.
    if (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // The key is in the low word and the message in the high word: Enter going down is
        // 0x0100000D.
        IconBarKey k = {GetParent(hwnd), MAKELONG((WORD)wParam, (WORD)msg)};
        if (nameBox) {
            // The name box acts once, on the key-up. The size box passes on all three messages,
            // and SizeKey picks the key-down.
            if (msg == WM_KEYUP) SendMessageA(bar, ICONBARM_NAMEKEY, ICONBAR_ID_NAMEBOX, (LPARAM)&k);
        } else {
            SendMessageA(bar, ICONBARM_SIZEKEY, ICONBAR_ID_SIZEBOX, (LPARAM)&k);
        }
        // The edit never sees these keys; a single-line edit would beep at Enter.
        return 0;
    }
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}

} // namespace

int IconBarChooseColor(HWND owner, COLORREF* color)
{
#ifdef KV_TEST_BUILD
    // The replacement gets the pointer as it came, ahead of the null test.
    if (gColorChooser) return gColorChooser(owner, color);
#endif
    if (!color) return -1;
    // The dialog writes every colour it passes over into its variable, also
    // when it is then cancelled: it works on a copy, kept only when chosen.
    COLORREF chosen = *color;
    int index = ColorDialogBox(owner, &chosen);
    // The answer is the chosen index, or negative for none; the caller's colour changes only in
    // the first case.
    if (index >= 0) *color = chosen;
    return index;
}

#ifdef KV_TEST_BUILD
// Passing null brings the real dialog back.
void IconBarTestSetColorChooser(int (*chooser)(HWND, COLORREF*)) { gColorChooser = chooser; }
#endif

extern "C" LRESULT CALLBACK LXIconBarWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Creation and destruction are handled before the record is taken: BarCreate makes the record,
    // and BarNcDestroy must be the one to release and remove it.
    switch (msg) {
    case WM_CREATE:
        return BarCreate(hwnd);
    case WM_DESTROY:
        BarDestroy(hwnd);
        return 0;
    case WM_NCDESTROY:
        BarNcDestroy(hwnd);
        return 0;
    default:
        break;
    }
    BarRecord d(hwnd);
    if (!d) {
        // Messages also arrive before WM_CREATE and after the record is gone. The bar's own then
        // answer 0 and the rest take the default path. The test relies on ICONBARM_SETSTYLE and
        // ICONBARM_SETCOLOR being the lowest and highest of the bar's message numbers.
        if (msg >= ICONBARM_SETSTYLE && msg <= ICONBARM_SETCOLOR) return 0;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return BarMessage(hwnd, d, msg, wParam, lParam);
}

extern "C" LRESULT CALLBACK LXIconNameComboWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return BoxEditProc(hwnd, msg, wParam, lParam, true);
}

extern "C" LRESULT CALLBACK LXIconSizeComboWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return BoxEditProc(hwnd, msg, wParam, lParam, false);
}

extern "C" LRESULT CALLBACK LXIconNameListWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC old = gListProc ? gListProc : DefWindowProcA;
    // The list is not a child of the bar, so BarOfPart would not lead there; the property set in
    // BarCreate gives the font list instead.
    HLOCAL list = (HLOCAL)GetPropA(hwnd, kListProp);
    switch (msg) {
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
        FontLock fl(list);
        FaceListEntry face;
        // Texts are answered from the face list, not from the list box's own strings; an index
        // outside it gives LB_ERR, as a list box would.
        if (!FaceAt(fl.fl, (int)wParam, &face)) return LB_ERR;
        if (msg == LB_GETTEXT) {
            if (!lParam) return LB_ERR;
            strcpy((char*)lParam, face.name);
        }
        return (LRESULT)strlen(face.name);
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
        FontLock fl(list);
        if (!fl || !lParam) return 0;
        int index = FontListFindFace(fl.fl, (const char*)lParam);
        // A name that is not found answers 0, the first face, and leaves the current index alone.
        // A hit also makes that face the current one, so searching changes the shared font list.
        if (index < 0) return 0;
        fl->current = index;
        return index;
    }
    case WM_NCDESTROY:
        // A window's properties have to be removed before it is gone. The font list itself belongs
        // to the bar and is freed later, in BarNcDestroy.
        RemovePropA(hwnd, kListProp);
        break;
    default:
        break;
    }
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}
