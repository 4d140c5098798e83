// Helpers of the dialog tests: a driver that works a modal dialog as a person
// would (a CBT hook notes the dialog when it is activated, then a thread timer
// runs one step per tick inside the dialog's own message loop, so that keys
// and clicks posted by a step are handled by that loop before the next step),
// input posted to controls, and the locale's decimal separator set for a test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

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

class DialogDriver {
public:
    using Step = std::function<void(HWND dialog)>;
    explicit DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~DialogDriver() {
        if (timer_) KillTimer(nullptr, timer_);
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    // The dialog seen, every step run, and whether the driver had to close it.
    HWND dialog() const { return dialog_; }
    bool allStepsRan() const { return next_ == steps_.size(); }
    bool forcedClose() const { return forced_; }
    int dialogsSeen() const { return seen_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        DialogDriver* d = current_;
        if (d && code == HCBT_ACTIVATE) {
            char cls[16] = {0};
            GetClassNameA((HWND)wp, cls, sizeof cls);
            if (!strcmp(cls, "#32770") && (HWND)wp != d->dialog_) {
                ++d->seen_;
                if (!d->dialog_) {
                    d->dialog_ = (HWND)wp;
                    d->timer_ = SetTimer(nullptr, 0, 20, Tick);
                }
            }
        }
        return CallNextHookEx(d ? d->hook_ : nullptr, code, wp, lp);
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogDriver* d = current_;
        if (!d) return;
        if (!IsWindow(d->dialog_) || !IsWindowVisible(d->dialog_)) {
            KillTimer(nullptr, d->timer_);
            d->timer_ = 0;
            return;
        }
        if (d->next_ < d->steps_.size()) {
            Step step = d->steps_[d->next_++];
            step(d->dialog_);
            return;
        }
        // Every step has run and the dialog is still up: close it, so that a
        // failing test never hangs.
        if (++d->idle_ > 25 && !d->forced_) {
            d->forced_ = true;
            PostMessageA(d->dialog_, WM_COMMAND, IDCANCEL, 0);
        }
    }

    static inline DialogDriver* current_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int idle_ = 0;
    int seen_ = 0;
    bool forced_ = false;
    HHOOK hook_ = nullptr;
    UINT_PTR timer_ = 0;
    HWND dialog_ = nullptr;
};

// Input as a person gives it, posted to the window that would receive it.
inline void PostKey(HWND target, UINT vk) {
    PostMessageA(target, WM_KEYDOWN, vk, 1);
    PostMessageA(target, WM_KEYUP, vk, 0xC0000001);
}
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
inline std::string ItemText(HWND dialog, int id) {
    char text[256] = {0};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
