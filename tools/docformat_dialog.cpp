// The document-format dialog: it reads the editor's page set-up into its
// measurement fields and applies the edited margins, default tab width and
// the text size they leave through the editor's messages.
#include "tools/docformat_dialog.h"
#include "tools/dialog_common.h"
#include "editor/message_table.h"
#include "store/shared_resources.h"

namespace {

// Moves an editor's page settings through a set of measurement fields and back. Opening queries
// the editor by messages and fills both record and fields; the printer button refills them from
// the printable area. OK reads all fields, checks them, stores them in the record and only then
// sends them to the editor. The record travels as a window property, so each message after
// WM_INITDIALOG finds the same data.
constexpr int kFields[] = {IDC_DOCFORMAT_WIDTH, IDC_DOCFORMAT_HEIGHT, IDC_DOCFORMAT_TOP, IDC_DOCFORMAT_LEFT,
                           IDC_DOCFORMAT_BOTTOM, IDC_DOCFORMAT_RIGHT, IDC_DOCFORMAT_TAB};

void WriteField(HWND dlg, int id, int32_t value) { SetDlgItemMeasure(dlg, id, value); }
int32_t ReadField(HWND dlg, int id) { return GetDlgItemMeasure(dlg, id); }

// The page size and the four margins into the fields and the record.
void ShowPage(HWND dlg, DocFormatDialogData* d, uint32_t page, uint16_t left, uint16_t top, uint16_t right,
              uint16_t bottom)
{
    // The record changes along with the fields, so values loaded here stay in it even when the
    // dialog is cancelled.
    d->pageWidth = LOWORD(page);
    d->pageHeight = HIWORD(page);
    d->left = left;
    d->top = top;
    d->right = right;
    d->bottom = bottom;
    WriteField(dlg, IDC_DOCFORMAT_WIDTH, d->pageWidth);
    WriteField(dlg, IDC_DOCFORMAT_HEIGHT, d->pageHeight);
    WriteField(dlg, IDC_DOCFORMAT_TOP, d->top);
    WriteField(dlg, IDC_DOCFORMAT_LEFT, d->left);
    WriteField(dlg, IDC_DOCFORMAT_BOTTOM, d->bottom);
    WriteField(dlg, IDC_DOCFORMAT_RIGHT, d->right);
}

void DocFormatInit(HWND dlg, DocFormatDialogData* d)
{
    d->font = OpenEditorDialog(dlg, d);
    HWND editor = d->editor;
    // Without a live editor the page and margin fields stay unfilled, and the tab field shows the
    // value the caller put in the record.
    if (editor && IsWindow(editor)) {
        uint32_t page = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
        uint32_t margins = (uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0);
        uint32_t rightBottom = (uint32_t)SendMessageA(editor, LX_GETRIGHTBOTTOMMARGINS, 0, 0);
        d->defaultTab = (uint16_t)SendMessageA(editor, LX_GETDEFTABWIDTH, 0, 0);
        // The two margin answers are packed differently: left and top in the first, right and
        // bottom in the second, each with the horizontal value in the low word.
        ShowPage(dlg, d, page, LOWORD(margins), HIWORD(margins), LOWORD(rightBottom), HIWORD(rightBottom));
    }
    WriteField(dlg, IDC_DOCFORMAT_TAB, d->defaultTab);
    ShowEditorDialog(dlg);
}

// "Valor de impresora": the page and the margins the printer cannot print on.
void PrinterValues(HWND dlg, DocFormatDialogData* d)
{
    HWND editor = d->editor;
    if (!editor || !IsWindow(editor)) return;
    uint32_t page = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
    uint32_t offset = (uint32_t)SendMessageA(editor, LX_GETPRINTOFFSET, 0, 0);
    uint32_t area = (uint32_t)SendMessageA(editor, LX_GETPRINTAREA, 0, 0);
    // What remains of the page after the offset and the printable area is the far margin: a page
    // of 8500 with an offset of 250 and an area of 8000 leaves 250. The int arithmetic lets a
    // negative rest show, so that it becomes 0 below instead of wrapping to a large 16-bit value.
    int right = (int)LOWORD(page) - (int)LOWORD(area) - (int)LOWORD(offset);
    int bottom = (int)HIWORD(page) - (int)HIWORD(area) - (int)HIWORD(offset);
    ShowPage(dlg, d, page, LOWORD(offset), HIWORD(offset), (uint16_t)(right < 0 ? 0 : right),
             (uint16_t)(bottom < 0 ? 0 : bottom));
}

void Refuse(HWND dlg, int field, int textId)
{
    char text[160] = {}, caption[64] = {};
    LoadStringA(ghLibInstance, textId, text, sizeof text);
    GetWindowTextA(dlg, caption, sizeof caption);
    MessageBoxA(dlg, text, caption, MB_OK | MB_ICONEXCLAMATION);
    // Focus moves after the message box has closed, and the whole text is selected so that typing
    // replaces the refused value.
    HWND edit = GetDlgItem(dlg, field);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

// Reads the fields; a length outside 16 bits, or margins that leave no
// text area, are refused with their message and keep the dialog open.
bool ReadFields(HWND dlg, DocFormatDialogData* d)
{
    // The indexes follow kFields: 0 width, 1 height, 2 top, 3 left, 4 bottom, 5 right, 6 tab. A
    // change of order there must be repeated in the checks and assignments below.
    int32_t v[7];
    for (int i = 0; i < 7; ++i) {
        v[i] = ReadField(dlg, kFields[i]);
        // Tested before narrowing to 16 bits: "70" reads as 70000 and is refused, since 65535 is
        // the limit.
        if (v[i] < 0 || v[i] > 0xFFFF) {
            Refuse(dlg, kFields[i], IDS_DOCFORMAT_RANGE);
            return false;
        }
    }
    // A rest of exactly 0 is refused too: a width of 8000 with side margins of 4000 each leaves no
    // text.
    if (v[0] - v[3] - v[5] <= 0) {
        Refuse(dlg, IDC_DOCFORMAT_RIGHT, IDS_DOCFORMAT_NOTEXTAREA);
        return false;
    }
    if (v[1] - v[2] - v[4] <= 0) {
        Refuse(dlg, IDC_DOCFORMAT_BOTTOM, IDS_DOCFORMAT_NOTEXTAREA);
        return false;
    }
    // The record is written only after every check has passed, so a refusal leaves it as it was.
    d->pageWidth = (uint16_t)v[0];
    d->pageHeight = (uint16_t)v[1];
    d->top = (uint16_t)v[2];
    d->left = (uint16_t)v[3];
    d->bottom = (uint16_t)v[4];
    d->right = (uint16_t)v[5];
    d->defaultTab = (uint16_t)v[6];
    return true;
}

void Apply(const DocFormatDialogData* d)
{
    HWND editor = d->editor;
    if (!editor || !IsWindow(editor)) return;
    LRESULT wrap = SendMessageA(editor, LX_GETWORDWRAP, 0, 0);
    // Word wrap is off while margins, tab width and text size change; the value read before is put
    // back at the end.
    SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    SendMessageA(editor, LX_SETMARGINS, 0, MAKELPARAM(d->left, d->top));
    SendMessageA(editor, LX_SETDEFTABWIDTH, d->defaultTab, 0);
    // Page width and height reach the editor only through this difference. ReadFields has ensured
    // that both results are positive and fit in 16 bits.
    SendMessageA(editor, LX_SETTEXTSIZE, 0,
                 MAKELPARAM(d->pageWidth - d->left - d->right, d->pageHeight - d->top - d->bottom));
    SendMessageA(editor, LX_SETWORDWRAP, wrap, 0);
}

void DocFormatCommand(HWND dlg, DocFormatDialogData* d, int id, int code)
{
    switch (id) {
    case IDC_DOCFORMAT_PRINTER:
        if (code == BN_CLICKED) PrinterValues(dlg, d);
        break;
    case IDOK:
        if (ReadFields(dlg, d)) {
            Apply(d);
            EndDialog(dlg, 1);
        }
        break;
    case IDCANCEL:
        EndDialog(dlg, 0);
        break;
    // The sign is kept here, so a negative entry stays visible and is refused when OK is pressed.
    default:
        // A field that loses the focus shows its value in normal form.
        if (code == EN_KILLFOCUS) NormalizeDlgItemMeasure(dlg, id);
        break;
    }
}

}  // namespace

extern "C" {

int WINAPI DocFormatDialogBox(HWND owner, DocFormatDialogData* data)
{
    // The dialog's set-up dereferences the record, so a null one is turned away before anything
    // opens.
    if (!data) return 0;
    return RunOkDialog(owner, IDD_DOCFORMAT, DocFormatDlgProc, data);
}

INT_PTR CALLBACK DocFormatDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        DocFormatInit(dlg, (DocFormatDialogData*)lParam);
        return TRUE;
    }
    DocFormatDialogData* d = (DocFormatDialogData*)GetPropA(dlg, kDialogRecordProp);
    // Messages that arrive before WM_INITDIALOG, or after WM_DESTROY has removed the property,
    // have no record and get the default handling.
    if (!d) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        DocFormatCommand(dlg, d, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        CloseEditorDialog(dlg, &d->font);
        return FALSE;
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}

}  // extern "C"
