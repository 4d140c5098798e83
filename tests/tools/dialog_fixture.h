// Helpers of the dialog tests: the modal-dialog driver (ModalScript), input
// posted to controls, and the locale's decimal separator set for a test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "tests/tools/modal_script.h"

// Sets [intl] "sDecimal" for the life of the guard and restores it after.
// Tests that use it change the process's profile and run alone ("Exclusive").
class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(const char* sep) {
        GetProfileStringA("intl", "sDecimal", ".", saved_, sizeof saved_);
        WriteProfileStringA("intl", "sDecimal", sep);
    }
    ~DecimalSeparatorGuard() { WriteProfileStringA("intl", "sDecimal", saved_); }

private:
    char saved_[8] = {0};
};

// Input as a person gives it, posted to the window that would receive it.
inline void PostKey(HWND target, UINT vk) { PressKey(vk, target); }
inline void PostText(HWND target, const char* text) {
    for (const char* p = text; *p; ++p) PostMessageA(target, WM_CHAR, (unsigned char)*p, 1);
}
inline void PostClick(HWND target, int x, int y, bool twice = false) {
    LPARAM at = MAKELPARAM(x, y);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(target, WM_LBUTTONUP, 0, at);
    if (twice) {
        PostMessageA(target, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(target, WM_LBUTTONUP, 0, at);
    }
}
// A click in the middle of a dialog's control.
inline void PostClickItem(HWND dialog, int id) {
    HWND c = GetDlgItem(dialog, id);
    RECT r;
    GetClientRect(c, &r);
    PostClick(c, r.right / 2, r.bottom / 2);
}
// Replaces a field's text as a person would: focus by a click, everything
// selected, the new text typed.
inline void PostTypeInto(HWND dialog, int id, const char* text) {
    HWND c = GetDlgItem(dialog, id);
    PostClickItem(dialog, id);
    PostMessageA(c, EM_SETSEL, 0, -1);
    PostText(c, text);
}
inline std::string ItemText(HWND dialog, int id) { return DlgText(dialog, id); }
