// The font-colour dialog: an owner-drawn list of sixteen colours, OK and Cancel.
#include "tools/color_dialog.h"
#include "store/shared_resources.h"
#include "tools/dialog_common.h"

namespace {

// Runs a modal list of colours that edits the caller's COLORREF in place and ends with an item
// index. The pointer to the colour arrives as the WM_INITDIALOG parameter and is kept as a window
// property, where later commands find it; the control font waits in DWLP_USER until WM_DESTROY. A
// new selection writes its colour at once, while OK and a double click only turn the current index
// into the dialog's result.
void EndWithSelection(HWND dialog) {
    LRESULT index = SendDlgItemMessageA(dialog, IDC_COLOR_LIST, LB_GETCURSEL, 0, 0);
    EndDialog(dialog, index == LB_ERR ? -1 : index);
}

BOOL OnInitDialog(HWND dialog, COLORREF* color) {
    SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)OpenEditorDialog(dialog, color));
    HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
    FillColorList(list);
    // A null pointer or a colour outside the list falls back to black. LB_SETCURSEL sends no
    // LBN_SELCHANGE, so this first selection writes nothing to *color.
    int index = color ? FindColorItem(list, *color) : -1;
    if (index < 0) index = FindColorItem(list, RGB(0, 0, 0));
    SendMessageA(list, LB_SETCURSEL, (WPARAM)index, 0);
    ShowEditorDialog(dialog);
    return TRUE;
}

void OnCommand(HWND dialog, int id, int code) {
    auto color = (COLORREF*)GetPropA(dialog, kDialogRecordProp);
    switch (id) {
    case IDC_COLOR_LIST:
        if (code == LBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessageA(dialog, IDC_COLOR_LIST, LB_GETCURSEL, 0, 0);
            if (index != LB_ERR && color)
                *color = (COLORREF)SendDlgItemMessageA(dialog, IDC_COLOR_LIST, LB_GETITEMDATA, (WPARAM)index, 0);
        } else if (code == LBN_DBLCLK) {
            EndWithSelection(dialog);
        }
        break;
    case IDOK:
        EndWithSelection(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, -1);
        break;
    }
}

}  // namespace

extern "C" int WINAPI ColorDialogBox(HWND owner, COLORREF* color) {
    return (int)DialogBoxParamA(ghLibInstance, MAKEINTRESOURCEA(IDD_COLOR), owner, ColorDlgProc, (LPARAM)color);
}

extern "C" INT_PTR CALLBACK ColorDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, (COLORREF*)lParam);
    case WM_DRAWITEM:
        if (wParam == IDC_COLOR_LIST) {
            DrawColorItem((const DRAWITEMSTRUCT*)lParam);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY: {
        // Swapping in 0 yields the stored font and leaves no stale handle in the window.
        HFONT font = (HFONT)SetWindowLongPtrA(dialog, DWLP_USER, 0);
        CloseEditorDialog(dialog, &font);
        return FALSE;
    }
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}
