// The paragraph dialog: reads the caret paragraph's format from the editor,
// lets the person edit indents, alignment, spacing, tab stops and the default
// tab width, and applies them to the selected paragraphs on OK.
#include "tools/paragraph_dialog.h"
#include <string.h>
#include "editor/message_table.h"
#include "store/shared_resources.h"
#include "store/tab_stops.h"
#include "store/text_store.h"
#include "tools/dialog_common.h"

namespace {

// Runs the paragraph dialog from the editor's current settings to the messages that change them.
// WM_INITDIALOG fills the controls and a movable-memory table of tab stops; after that the
// handlers reach the caller's record through a window property. Row i of the tab box and entry i
// of the table describe the same stop, and the box's row count is the only count of used entries,
// so whatever changes one must change the other at the same index. Nothing reaches the editor
// until IDOK, when ApplyAndEnd reads the controls back and sends a new ruler list. WM_DESTROY
// releases what the dialog allocated.
ParagraphDialogData* Record(HWND dialog) { return (ParagraphDialogData*)GetPropA(dialog, kDialogRecordProp); }

// The width is the low word of the reply, so it lies in 0 to 65535. It converts the right indent
// between a position and a distance from the right edge.
int32_t TextWidth(HWND editor) { return (int32_t)LOWORD(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0)); }

HWND TabBox(HWND dialog) { return GetDlgItem(dialog, IDC_PARA_TABBOX); }

// Also the number of valid table entries. CB_ERR is negative and becomes 0, and the cap keeps each
// index below the result inside the 255-entry table.
int TabCount(HWND dialog) {
    LRESULT n = SendMessageA(TabBox(dialog), CB_GETCOUNT, 0, 0);
    return n < 0 ? 0 : (n > kMaxDialogTabs ? kMaxDialogTabs : (int)n);
}

// The tab table, locked for one use.
class LockedTable {
public:
    // A null record, a null handle or a failed lock leaves `entries` null, so users test it before
    // indexing. Locks on movable memory are counted, so a row painted while a caller holds the
    // table can lock it again.
    explicit LockedTable(const ParagraphDialogData* d) : handle_(d ? d->tabTable : nullptr) {
        // Assigned in the body because `entries` is declared before `handle_`: in the initializer
        // list it would be set first, from a handle not yet stored.
        entries = handle_ ? (ParagraphTabEntry*)GlobalLock(handle_) : nullptr;
    }
    ~LockedTable() {
        if (entries) GlobalUnlock(handle_);
    }
    // A copy would unlock the same handle a second time.
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;
    ParagraphTabEntry* entries;

private:
    HGLOBAL handle_;
};

// The index of the entry at this position, or -1.
int FindTab(HWND dialog, int32_t position) {
    LockedTable table(Record(dialog));
    if (!table.entries) return -1;
    int count = TabCount(dialog);
    for (int i = 0; i < count; ++i)
        if (table.entries[i].position == position) return i;
    return -1;
}

// The tab box's typed text (at most `size` - 1 characters).
void BoxText(HWND dialog, char* text, int size) {
    // Leaves an empty string in place if the window call copies nothing.
    text[0] = 0;
    GetWindowTextA(TabBox(dialog), text, size);
}

// "Añadir" when the typed value is not in the table and the text is not
// empty; "Eliminar" when it is.
void EvaluateTabBox(HWND dialog) {
    char text[kMeasureFieldChars + 1];
    BoxText(dialog, text, sizeof text);
    // Empty text must not reach the lookup: it counts as not found, and both buttons end up
    // disabled.
    bool found = text[0] && FindTab(dialog, ParseMeasure(text)) >= 0;
    EnableWindow(GetDlgItem(dialog, IDC_PARA_ADD), text[0] && !found);
    EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVE), found);
}

// Left is the fallback when none of the other three is checked.
uint8_t CheckedTabKind(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_PARA_TABCENTRE) == BST_CHECKED) return TabCentre;
    if (IsDlgButtonChecked(dialog, IDC_PARA_TABRIGHT) == BST_CHECKED) return TabRight;
    if (IsDlgButtonChecked(dialog, IDC_PARA_TABDECIMAL) == BST_CHECKED) return TabDecimal;
    return TabLeft;
}

// The inverse of CheckedTabKind. The ids do not follow the order of the kind values (centred is
// kind 3 but the third id), so the mapping is spelled out.
int KindRadio(uint8_t kind) {
    switch (kind) {
    case TabRight: return IDC_PARA_TABRIGHT;
    case TabDecimal: return IDC_PARA_TABDECIMAL;
    case TabCentre: return IDC_PARA_TABCENTRE;
    default: return IDC_PARA_TABLEFT;
    }
}

// Puts an entry into the table and the box at `index`; the table holds
// `count` entries before.
void InsertTab(HWND dialog, ParagraphTabEntry* entries, int count, int index, int32_t position, uint8_t kind) {
    // Needs 0 <= index <= count and count < kMaxDialogTabs, which the callers check. With 3
    // entries and index 1, entries 1 and 2 move to 2 and 3; memmove is required because the ranges
    // overlap.
    memmove(&entries[index + 1], &entries[index], (size_t)(count - index) * sizeof *entries);
    ParagraphTabEntry& e = entries[index];
    memset(&e, 0, sizeof e);
    e.position = position;
    FormatMeasure(position, e.text, sizeof e.text);
    e.kind = kind;
    // CB_INSERTSTRING puts the row exactly at `index` even in a sorted box, which keeps rows and
    // entries paired.
    SendMessageA(TabBox(dialog), CB_INSERTSTRING, (WPARAM)index, (LPARAM)e.text);
}

// Reads the caret paragraph's ruler list into the fields and the tab table.
void LoadParaFormat(HWND dialog, ParagraphDialogData* d, int32_t textWidth) {
    HGLOBAL block = nullptr;
    // The editor answers with a global memory handle, which this function frees. Without one, the
    // zeros already in the indent fields stay.
    SendMessageA(d->editor, LX_GETPARAFORMAT, 0, (LPARAM)&block);
    if (!block) return;
    auto bytes = (const uint8_t*)GlobalLock(block);
    SIZE_T size = GlobalSize(block);
    // Two header bytes precede the markers, and the first of them is the marker count.
    if (bytes && size >= 2) {
        uint32_t count = bytes[0];
        // Only the markers that the block really holds are read.
        if (RulerListBytes(count) > size) count = (uint32_t)((size - 2) / sizeof(TabMarker));
        // The count comes from one byte, so 255 markers is the largest list.
        TabMarker markers[255];
        memcpy(markers, bytes + 2, count * sizeof(TabMarker));
        // The first-line indent is shown relative to the left indent, which
        // may come later in the list.
        int32_t left = 0;
        // A separate pass, since a first-line marker can precede the left one. With left at 500
        // and first line at 300, the field shows -200; ApplyAndEnd adds left back and sends 300.
        for (uint32_t i = 0; i < count; ++i)
            if (markers[i].kind == TabIndentLeft) {
                left = markers[i].positionUnits;
                break;
            }
        LockedTable table(d);
        int tabs = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const TabMarker& m = markers[i];
            switch (m.kind) {
            case TabLeft:
            case TabRight:
            case TabDecimal:
            case TabCentre:
                if (table.entries && tabs < kMaxDialogTabs) {
                    // Kept in ascending order whatever the list's order.
                    int at = 0;
                    while (at < tabs && table.entries[at].position <= m.positionUnits) ++at;
                    // Equal positions are kept, the later one after the earlier, because the
                    // search passes entries that are `<=`. `tabs` counts what was inserted and so
                    // matches the box's rows.
                    InsertTab(dialog, table.entries, tabs, at, m.positionUnits, m.kind);
                    ++tabs;
                }
                break;
            case TabIndentLeft:
                SetDlgItemMeasure(dialog, IDC_PARA_LEFT, m.positionUnits);
                break;
            case TabIndentRight:
                // The marker holds a position from the left, the field a distance from the right
                // edge: with a width of 9000, a marker at 8000 shows as 1000.
                SetDlgItemMeasure(dialog, IDC_PARA_RIGHT, textWidth - m.positionUnits);
                break;
            case TabIndentFirst:
                SetDlgItemMeasure(dialog, IDC_PARA_FIRSTLINE, m.positionUnits - left);
                break;
            }
        }
    }
    if (bytes) GlobalUnlock(block);
    GlobalFree(block);
}

BOOL OnInitDialog(HWND dialog, ParagraphDialogData* d) {
    // Without a record there is no editor to read, so the dialog ends with the same result as a
    // cancel.
    if (!d) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    d->controlFont = OpenEditorDialog(dialog, d);
    // Must exist before LoadParaFormat, which inserts into it. If the allocation fails, the handle
    // is null and no tab stops are loaded.
    d->tabTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTabTableBytes);
    // Loaded in the order of the kind values (26 left, 27 right, 28 decimal, 29 centred), so
    // OnDrawItem can index the array by kind.
    for (int i = 0; i < 4; ++i) d->tabBitmaps[i] = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(26 + i));
    int32_t textWidth = TextWidth(d->editor);
    int32_t defTab = (int32_t)(uint16_t)SendMessageA(d->editor, LX_GETDEFTABWIDTH, 0, 0);

    int align;
    // The same codes go back in ApplyAndEnd: 0 left, 1 right, 2 centre, 3 justify. An unexpected
    // value shows as left.
    switch (SendMessageA(d->editor, LX_GETALIGNMENT, 0, 0)) {
    case 1: align = IDC_PARA_ALIGNRIGHT; break;
    case 2: align = IDC_PARA_ALIGNCENTRE; break;
    case 3: align = IDC_PARA_JUSTIFY; break;
    default: align = IDC_PARA_ALIGNLEFT; break;
    }
    // CheckRadioButton clears the whole id range from first to last, so the ids of one group must
    // stay consecutive.
    CheckRadioButton(dialog, IDC_PARA_ALIGNLEFT, IDC_PARA_JUSTIFY, align);
    int spacing;
    switch (SendMessageA(d->editor, LX_GETSPACING, 0, 0)) {
    case 1: spacing = IDC_PARA_ONEHALF; break;
    case 2: spacing = IDC_PARA_DOUBLE; break;
    default: spacing = IDC_PARA_SINGLE; break;
    }
    CheckRadioButton(dialog, IDC_PARA_SINGLE, IDC_PARA_DOUBLE, spacing);
    CheckRadioButton(dialog, IDC_PARA_TABLEFT, IDC_PARA_TABDECIMAL, IDC_PARA_TABLEFT);

    // LoadParaFormat writes only the indents it finds in the list, so all three start from zero.
    SetDlgItemMeasure(dialog, IDC_PARA_LEFT, 0);
    SetDlgItemMeasure(dialog, IDC_PARA_RIGHT, 0);
    SetDlgItemMeasure(dialog, IDC_PARA_FIRSTLINE, 0);
    LoadParaFormat(dialog, d, textWidth);
    SetDlgItemMeasure(dialog, IDC_PARA_DEFTAB, defTab);
    EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVE), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_PARA_ADD), FALSE);
    // Depends on the rows just loaded, so it must follow LoadParaFormat.
    EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVEALL), TabCount(dialog) > 0);
    ShowEditorDialog(dialog);
    return TRUE;
}

void AddTab(HWND dialog) {
    ParagraphDialogData* d = Record(dialog);
    char text[21];
    BoxText(dialog, text, sizeof text);
    if (!text[0]) return;
    int32_t position = ParseMeasure(text);
    char normal[kMeasureTextChars];
    int length = FormatMeasure(position, normal, sizeof normal);
    // The box gets the normal form before the checks, so even a refused value is left normalized.
    SetWindowTextA(TabBox(dialog), normal);
    int count = TabCount(dialog);
    // A full table, a position already there, or one whose text does not
    // fit the entry adds nothing.
    if (count >= kMaxDialogTabs || FindTab(dialog, position) >= 0 || length >= (int)sizeof(ParagraphTabEntry::text)) {
        MessageBeep(0);
        EvaluateTabBox(dialog);
        return;
    }
    {
        LockedTable table(d);
        if (!table.entries) return;
        // FindTab has ruled out an equal position, so the new entry lands strictly between its
        // neighbours.
        int at = 0;
        while (at < count && table.entries[at].position <= position) ++at;
        InsertTab(dialog, table.entries, count, at, position, CheckedTabKind(dialog));
    }
    EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVEALL), TRUE);
    EvaluateTabBox(dialog);
}

void RemoveTab(HWND dialog) {
    // A selected row wins over the typed text; the text is looked up only when nothing is
    // selected.
    int index = (int)SendMessageA(TabBox(dialog), CB_GETCURSEL, 0, 0);
    if (index < 0) {
        char text[kMeasureFieldChars + 1];
        BoxText(dialog, text, sizeof text);
        index = text[0] ? FindTab(dialog, ParseMeasure(text)) : -1;
    }
    int count = TabCount(dialog);
    if (index < 0 || index >= count) return;
    {
        LockedTable table(Record(dialog));
        if (!table.entries) return;
        // Closes the gap and clears the freed last slot. With 4 entries and index 1, entries 2 and
        // 3 move to 1 and 2, and slot 3 is zeroed. Removing the last entry moves nothing.
        memmove(&table.entries[index], &table.entries[index + 1], (size_t)(count - index - 1) * sizeof *table.entries);
        memset(&table.entries[count - 1], 0, sizeof *table.entries);
    }
    SendMessageA(TabBox(dialog), CB_DELETESTRING, (WPARAM)index, 0);
    // `count` was taken before the deletion, so 1 means that the table is now empty.
    if (count == 1) EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVEALL), FALSE);
    EvaluateTabBox(dialog);
}

void RemoveAllTabs(HWND dialog) {
    {
        LockedTable table(Record(dialog));
        if (table.entries) memset(table.entries, 0, kTabTableBytes);
    }
    // Resetting the box also brings TabCount to 0, which is what marks the table as empty.
    SendMessageA(TabBox(dialog), CB_RESETCONTENT, 0, 0);
    EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVEALL), FALSE);
    EvaluateTabBox(dialog);
}

void SetSelectedTabKind(HWND dialog, uint8_t kind) {
    int index = (int)SendMessageA(TabBox(dialog), CB_GETCURSEL, 0, 0);
    // With no row selected, the radio buttons only choose the kind that the next AddTab will use.
    if (index < 0 || index >= TabCount(dialog)) return;
    LockedTable table(Record(dialog));
    if (!table.entries) return;
    table.entries[index].kind = kind;
    // The kind is drawn as a bitmap in the row, so the box must be repainted.
    InvalidateRect(TabBox(dialog), nullptr, TRUE);
}

void OnTabBox(HWND dialog, int code) {
    switch (code) {
    case CBN_EDITCHANGE:
        EvaluateTabBox(dialog);
        break;
    case CBN_SELCHANGE: {
        int index = (int)SendMessageA(TabBox(dialog), CB_GETCURSEL, 0, 0);
        if (index < 0 || index >= TabCount(dialog)) break;
        uint8_t kind = TabLeft;
        char text[sizeof(ParagraphTabEntry::text)] = {0};
        {
            LockedTable table(Record(dialog));
            if (!table.entries) break;
            kind = table.entries[index].kind;
            // Copies 10 of the 11 bytes into a zeroed buffer, so the text is terminated. The local
            // copy lets the table be unlocked before the box is changed.
            memcpy(text, table.entries[index].text, sizeof text - 1);
        }
        SetWindowTextA(TabBox(dialog), text);
        CheckRadioButton(dialog, IDC_PARA_TABLEFT, IDC_PARA_TABDECIMAL, KindRadio(kind));
        EnableWindow(GetDlgItem(dialog, IDC_PARA_REMOVE), TRUE);
        break;
    }
    case CBN_KILLFOCUS: {
        char text[kMeasureFieldChars + 1];
        BoxText(dialog, text, sizeof text);
        // An empty box stays empty instead of being turned into a formatted measure.
        if (text[0]) {
            char normal[kMeasureTextChars];
            FormatMeasure(ParseMeasure(text), normal, sizeof normal);
            SetWindowTextA(TabBox(dialog), normal);
        }
        break;
    }
    }
}

void ApplyAndEnd(HWND dialog) {
    ParagraphDialogData* d = Record(dialog);
    HWND editor = d->editor;
    // Word wrap and redrawing are off while the default tab, alignment and spacing change, so the
    // steps in between are not painted. The old wrap value is kept for restoring and for the
    // relayout test below.
    LRESULT wrap = SendMessageA(editor, LX_GETWORDWRAP, 0, 0);
    SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    SendMessageA(editor, WM_SETREDRAW, FALSE, 0);

    // A width beyond 16 bits is held at the largest one rather than wrapped.
    int32_t typed = GetDlgItemMeasure(dialog, IDC_PARA_DEFTAB);
    // A negative width counts by its size: -300 becomes 300. INT32_MIN has no positive counterpart
    // and is replaced by the largest value, which the next line cuts to 65535.
    if (typed < 0) typed = typed == INT32_MIN ? INT32_MAX : -typed;
    uint16_t defTab = (uint16_t)(typed > 0xFFFF ? 0xFFFF : typed);
    bool tabChanged = defTab != (uint16_t)SendMessageA(editor, LX_GETDEFTABWIDTH, 0, 0);
    if (tabChanged) SendMessageA(editor, LX_SETDEFTABWIDTH, defTab, 0);

    WPARAM align = IsDlgButtonChecked(dialog, IDC_PARA_ALIGNCENTRE) == BST_CHECKED ? 2
                   : IsDlgButtonChecked(dialog, IDC_PARA_ALIGNRIGHT) == BST_CHECKED ? 1
                   : IsDlgButtonChecked(dialog, IDC_PARA_JUSTIFY) == BST_CHECKED ? 3
                                                                                  : 0;
    SendMessageA(editor, LX_SETALIGNMENT, align, 0);
    WPARAM spacing = IsDlgButtonChecked(dialog, IDC_PARA_ONEHALF) == BST_CHECKED ? 1
                     : IsDlgButtonChecked(dialog, IDC_PARA_DOUBLE) == BST_CHECKED ? 2
                                                                                  : 0;
    SendMessageA(editor, LX_SETSPACING, spacing, 0);
    SendMessageA(editor, LX_SETWORDWRAP, (WPARAM)wrap, 0);

    int32_t left = GetDlgItemMeasure(dialog, IDC_PARA_LEFT);
    int32_t right = GetDlgItemMeasure(dialog, IDC_PARA_RIGHT);
    int32_t first = GetDlgItemMeasure(dialog, IDC_PARA_FIRSTLINE);
    // When all three indents are zero, no indent markers are sent and the whole count is left for
    // tab stops.
    bool indents = left != 0 || right != 0 || first != 0;
    int tabs = TabCount(dialog);
    // Three indents and 252 tabs make 255, the most the count byte can hold. The table is
    // ascending, so the stops dropped are the ones furthest right.
    if (indents && tabs > kMaxTabsWithIndents) tabs = kMaxTabsWithIndents;
    uint32_t count = (uint32_t)tabs + (indents ? 3 : 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, RulerListBytes(count));
    uint8_t* bytes = block ? (uint8_t*)GlobalLock(block) : nullptr;
    if (bytes) {
        bytes[0] = (uint8_t)count;
        auto markers = (TabMarker*)(bytes + 2);
        uint32_t n = 0;
        if (indents) {
            int32_t width = TextWidth(editor);
            // Order in the list: left, first line, right, then the tabs by position. The
            // first-line marker is absolute, so the relative field is added to the left indent.
            markers[n++] = TabMarker{0, left, TabIndentLeft, 0};
            markers[n++] = TabMarker{0, left + first, TabIndentFirst, 0};
            markers[n++] = TabMarker{0, width - right, TabIndentRight, 0};
        }
        {
            LockedTable table(d);
            for (int i = 0; table.entries && i < tabs; ++i)
                markers[n++] = TabMarker{0, table.entries[i].position, table.entries[i].kind, 0};
        }
        // Writes the number of markers really filled in, which is lower than `count` if the table
        // could not be locked.
        bytes[0] = (uint8_t)n;
        // Setting takes a pointer to the locked bytes, whereas LX_GETPARAFORMAT hands back a
        // handle. The block is still owned and freed here.
        SendMessageA(editor, LX_SETPARAFORMAT, 0, (LPARAM)bytes);
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
    if (tabChanged && wrap) SendMessageA(editor, LX_RELAYOUT, 0, 0);
    // Turning redraw back on does not repaint by itself, hence the invalidation after it.
    SendMessageA(editor, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(editor, nullptr, TRUE);
    EndDialog(dialog, 1);
}

void OnCommand(HWND dialog, int id, int code) {
    switch (id) {
    case IDC_PARA_LEFT:
    case IDC_PARA_RIGHT:
    case IDC_PARA_FIRSTLINE:
    case IDC_PARA_DEFTAB:
        if (code == EN_KILLFOCUS) NormalizeDlgItemMeasure(dialog, id, id == IDC_PARA_DEFTAB);
        break;
    case IDC_PARA_TABBOX:
        OnTabBox(dialog, code);
        break;
    case IDC_PARA_ADD:
        if (code == BN_CLICKED) AddTab(dialog);
        break;
    case IDC_PARA_REMOVE:
        if (code == BN_CLICKED) RemoveTab(dialog);
        break;
    case IDC_PARA_REMOVEALL:
        if (code == BN_CLICKED) RemoveAllTabs(dialog);
        break;
    case IDC_PARA_TABLEFT:
    case IDC_PARA_TABRIGHT:
    case IDC_PARA_TABDECIMAL:
    case IDC_PARA_TABCENTRE:
        // Reads the checked button instead of mapping `id`, so the four ids can share one case.
        if (code == BN_CLICKED) SetSelectedTabKind(dialog, CheckedTabKind(dialog));
        break;
    case IDOK:
        ApplyAndEnd(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    }
}

void OnDrawItem(HWND dialog, const DRAWITEMSTRUCT* item) {
    // An item id of -1 comes from a box without items; there is no row to draw.
    if (item->itemID == (UINT)-1) return;
    ParagraphDialogData* d = Record(dialog);
    HDC dc = item->hDC;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    RECT r = item->rcItem;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    uint8_t kind = TabLeft;
    if ((int)item->itemID < TabCount(dialog)) {
        LockedTable table(d);
        if (table.entries) kind = table.entries[item->itemID].kind;
    }
    // Only kinds 0 to 3 have a bitmap; another value draws the text alone.
    HBITMAP bitmap = d && kind < 4 ? d->tabBitmaps[kind] : nullptr;
    BITMAP bm;
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bitmap);
        int y = r.top + ((r.bottom - r.top) - bm.bmHeight) / 2;
        // With SRCAND, white bitmap pixels leave the row's background as it is, so the highlight
        // colour shows around the glyph.
        BitBlt(dc, r.left + 4, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    char text[64] = {0};
    // CB_GETLBTEXT takes no buffer size, so the length is checked first. It excludes the
    // terminator: 63 characters fit in 64 bytes, and longer text is drawn as empty.
    if (SendMessageA(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0) < (LRESULT)sizeof text)
        SendMessageA(item->hwndItem, CB_GETLBTEXT, item->itemID, (LPARAM)text);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t = r;
    t.left += 20;
    DrawTextA(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void OnDestroy(HWND dialog) {
    ParagraphDialogData* d = Record(dialog);
    // There is no record when initialization was refused, and so nothing to release.
    if (!d) return;
    CloseEditorDialog(dialog, &d->controlFont);
    if (d->tabTable) GlobalFree(d->tabTable);
    // The record belongs to the caller and outlives the window, so freed handles are cleared in
    // it.
    d->tabTable = nullptr;
    for (HBITMAP& b : d->tabBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

}  // namespace

extern "C" int WINAPI ParagraphDialogBox(HWND owner, ParagraphDialogData* data) {
    // Returns 0, as for a cancel, without opening the dialog.
    if (!data || !IsWindow(data->editor)) return 0;
    return RunOkDialog(owner, IDD_PARAGRAPH, ParagraphDlgProc, data);
}

extern "C" INT_PTR CALLBACK ParagraphDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, (ParagraphDialogData*)lParam);
    case WM_MEASUREITEM:
        return MeasureDialogComboItem((MEASUREITEMSTRUCT*)lParam, IDC_PARA_TABBOX);
    case WM_DRAWITEM:
        if (wParam != IDC_PARA_TABBOX) return FALSE;
        OnDrawItem(dialog, (const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_COMMAND:
        // Controls can send notifications before the record is attached; those are ignored.
        if (Record(dialog)) OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}
