// The font-colour dialog (dialog 1000): one of sixteen colours.
#pragma once
#include <windows.h>

constexpr int IDD_COLOR = 1000;
constexpr int IDC_COLOR_LIST = 1001;

extern "C" {
// Runs the dialog over the owner on the caller's colour. Every colour that
// becomes selected is written into *color at once, also when the dialog is
// then cancelled. Answers the chosen index 0-15, or -1 when cancelled.
int WINAPI ColorDialogBox(HWND owner, COLORREF* color);
INT_PTR CALLBACK ColorDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}
