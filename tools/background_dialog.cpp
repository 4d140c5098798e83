// The background-colour dialog: each colour list writes the colour that
// becomes selected into its field of the record.
#include "tools/background_dialog.h"
#include "tools/dialog_common.h"
#include "store/shared_resources.h"

namespace {

// The record has no room for the control font: it is kept beside it.
constexpr const char* kFontProp = "CTLFONT";

// A colour list opened on the colour (black when it is not among the sixteen).
void OpenColorList(HWND list, COLORREF color)
{
    FillColorList(list);
    int index = FindColorItem(list, color);
    if (index < 0) index = FindColorItem(list, RGB(0, 0, 0));
    SendMessageA(list, LB_SETCURSEL, (WPARAM)index, 0);
}

void BkColorInit(HWND dlg, BkColorDialogData* d)
{
    SetPropA(dlg, kFontProp, (HANDLE)OpenEditorDialog(dlg, d));
    OpenColorList(GetDlgItem(dlg, IDC_BKCOLOR_TEXT), d->textBack);
    OpenColorList(GetDlgItem(dlg, IDC_BKCOLOR_FIELD), d->fieldBack);
    ShowEditorDialog(dlg);
}

void BkColorCommand(HWND dlg, BkColorDialogData* d, int id, int code)
{
    switch (id) {
    case IDC_BKCOLOR_TEXT:
    case IDC_BKCOLOR_FIELD:
        if (code == LBN_SELCHANGE) {
            HWND list = GetDlgItem(dlg, id);
            LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (index < 0) break;
            COLORREF color = (COLORREF)SendMessageA(list, LB_GETITEMDATA, (WPARAM)index, 0);
            if (id == IDC_BKCOLOR_TEXT) d->textBack = color;
            else d->fieldBack = color;
        } else if (code == LBN_DBLCLK) {
            EndDialog(dlg, 1);
        }
        break;
    case IDOK:
        EndDialog(dlg, 1);
        break;
    case IDCANCEL:
        EndDialog(dlg, 0);
        break;
    }
}

}  // namespace

extern "C" {

int WINAPI BkColorDialogBox(HWND owner, BkColorDialogData* data)
{
    if (!data) return 0;
    return RunOkDialog(owner, IDD_BKCOLOR, BkColorDlgProc, data);
}

INT_PTR CALLBACK BkColorDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        BkColorInit(dlg, (BkColorDialogData*)lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_BKCOLOR_TEXT && wParam != IDC_BKCOLOR_FIELD) return FALSE;
        DrawColorItem((const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    }
    BkColorDialogData* d = (BkColorDialogData*)GetPropA(dlg, kDialogRecordProp);
    if (!d) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        BkColorCommand(dlg, d, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY: {
        HFONT font = (HFONT)RemovePropA(dlg, kFontProp);
        CloseEditorDialog(dlg, &font);
        return FALSE;
    }
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}

}  // extern "C"
