// Drives modal dialogs as a person would. A thread timer runs the script's
// steps one per tick, each on the dialog that is up (the thread's visible,
// enabled dialog window: a dialog under a message box is disabled) once its
// caption is the one the step waits for; a script can so answer a dialog,
// the message box it shows and the next dialog in turn. A step posts keys
// and clicks, which the dialog's own modal loop then handles. A script that
// stops making progress cancels whatever dialog is up, so a broken dialog
// fails its test instead of hanging it. A CBT hook counts the dialogs
// activated while the script lives, so that a test can tell that no other
// dialog (a message box) came up.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class ModalScript {
public:
    using Action = std::function<void(HWND dlg)>;
    struct Step {
        std::string caption;  // the dialog's caption to wait for; empty: any dialog
        Action action;
    };

    ModalScript() {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 15, TimerProc);
        hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    // A script of steps each run on whatever dialog is up.
    explicit ModalScript(std::vector<Action> steps) : ModalScript() {
        for (Action& a : steps) Then(std::move(a));
    }
    ~ModalScript() {
        KillTimer(nullptr, timer_);
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    ModalScript& On(const std::string& caption, Action a) {
        steps_.push_back({caption, std::move(a)});
        return *this;
    }
    ModalScript& Then(Action a) { return On("", std::move(a)); }

    bool Done() const { return next_ == steps_.size() && !stuck_; }
    // Every step has run (whether or not the script then had to cancel).
    bool allStepsRan() const { return next_ == steps_.size(); }
    // The script cancelled a dialog that stayed up with no step to run.
    bool forcedClose() const { return stuck_; }
    // How many different dialog windows were activated.
    int dialogsSeen() const { return (int)seen_.size(); }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        ModalScript* m = current_;
        if (m && code == HCBT_ACTIVATE) {
            char cls[16] = {};
            GetClassNameA((HWND)wp, cls, sizeof cls);
            if (!strcmp(cls, "#32770") && std::find(m->seen_.begin(), m->seen_.end(), (HWND)wp) == m->seen_.end())
                m->seen_.push_back((HWND)wp);
        }
        return CallNextHookEx(m ? m->hook_ : nullptr, code, wp, lp);
    }
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->Tick();
    }
    // The dialog a person would be answering: the visible, enabled dialog
    // window of this thread (a dialog under a message box is disabled).
    static BOOL CALLBACK FindTop(HWND w, LPARAM out) {
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (!strcmp(cls, "#32770") && IsWindowVisible(w) && IsWindowEnabled(w)) {
            *(HWND*)out = w;
            return FALSE;
        }
        return TRUE;
    }
    void Tick() {
        HWND dlg = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindTop, (LPARAM)&dlg);
        char text[128] = {};
        if (dlg) GetWindowTextA(dlg, text, sizeof text);
        if (next_ < steps_.size() && dlg && (steps_[next_].caption.empty() || steps_[next_].caption == text)) {
            idle_ = 0;
            Step& s = steps_[next_++];
            s.action(dlg);
            return;
        }
        // About six seconds without a step to run: give up on whatever is up.
        if (++idle_ > 400 && dlg) {
            stuck_ = true;
            ADD_FAILURE() << "modal script stuck at step " << next_ << " on \"" << text << "\"";
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
            idle_ = 0;
        }
    }
    static inline ModalScript* current_ = nullptr;
    UINT_PTR timer_ = 0;
    HHOOK hook_ = nullptr;
    std::vector<HWND> seen_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    int idle_ = 0;
    bool stuck_ = false;
};

// ---- What a person does in a dialog.

// Moves the focus to the control as Tab would (an edit's text selected).
inline void FocusControl(HWND dlg, int id) { SendMessageA(dlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dlg, id), TRUE); }

// Focuses the control and types the text over its selection (an empty
// text deletes it). Everything is posted, so that several fields can be
// typed into in one step, in order.
inline void TypeInto(HWND dlg, int id, const char* text) {
    HWND c = GetDlgItem(dlg, id);
    PostMessageA(dlg, WM_NEXTDLGCTL, (WPARAM)c, TRUE);
    PostMessageA(c, EM_SETSEL, 0, -1);
    if (!*text) {
        PostMessageA(c, WM_KEYDOWN, VK_DELETE, 0);
        PostMessageA(c, WM_KEYUP, VK_DELETE, 0xC0000001);
    }
    for (const char* p = text; *p; ++p) PostMessageA(c, WM_CHAR, (BYTE)*p, 1);
}

// Focus and activation are desktop-wide under Wine: tests that drive
// dialogs carry "Exclusive" in their names, so that they run alone.

// A key pressed and released on the focused control (the one focused when
// the step ran; a key after TypeInto in the same step goes to the typed field).
inline void PressKey(UINT vk, HWND target = GetFocus()) {
    PostMessageA(target, WM_KEYDOWN, vk, 1);
    PostMessageA(target, WM_KEYUP, vk, 0xC0000001);
}
inline void PressKeyIn(HWND dlg, int id, UINT vk) { PressKey(vk, GetDlgItem(dlg, id)); }

// A click on a button (check box, radio, push button).
inline void ClickButton(HWND dlg, int id) { PostMessageA(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

// A click (or a double click) in the middle of a list item.
inline void ClickListItem(HWND dlg, int id, int index, bool doubleClick = false) {
    HWND list = GetDlgItem(dlg, id);
    RECT r = {};
    SendMessageA(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    if (doubleClick) {
        PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        PostMessageA(list, WM_LBUTTONUP, 0, at);
    }
}

inline std::string DlgText(HWND dlg, int id) {
    char text[512] = {};
    GetDlgItemTextA(dlg, id, text, sizeof text);
    return text;
}

inline std::vector<std::string> ListItems(HWND dlg, int id) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(dlg, id);
    LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[MAX_PATH] = {};
        SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        out.push_back(text);
    }
    return out;
}

// The texts of a window's static children, joined by newlines (what a
// message box says).
inline std::string StaticTexts(HWND dlg) {
    std::string out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = {}, text[512] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (_stricmp(cls, "Static")) continue;
        GetWindowTextA(c, text, sizeof text);
        if (!*text) continue;
        if (!out.empty()) out += "\n";
        out += text;
    }
    return out;
}
