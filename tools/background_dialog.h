// The background-colour dialog (template 1600): two colour lists, one for
// the text background and one for the input fields' background.
#pragma once
#include <windows.h>

#pragma pack(push, 1)
struct BkColorDialogData {
    COLORREF textBack;
    COLORREF fieldBack;
};
#pragma pack(pop)
static_assert(sizeof(BkColorDialogData) == 8, "BkColorDialogData layout");

enum : int { IDD_BKCOLOR = 1600, IDC_BKCOLOR_TEXT = 1601, IDC_BKCOLOR_FIELD = 1602 };

extern "C" {
// 1 on OK or a double click, 0 on Cancel. A colour that becomes selected is
// in the record at once, also when the dialog is then cancelled.
int WINAPI BkColorDialogBox(HWND owner, BkColorDialogData* data);
INT_PTR CALLBACK BkColorDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
