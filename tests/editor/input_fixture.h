// Helpers of the keyboard and mouse tests: keys pressed as a person presses
// them (the key-down translated into its character by TranslateMessage, then
// the key-up), modifiers held on the test thread's keyboard state, and the
// caret and selection read back through the editor's messages.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"

// Keys held down on the test thread while in scope.
class KeysDown {
public:
    explicit KeysDown(std::vector<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof state);
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    ~KeysDown() { SetKeyboardState(saved_); }
    KeysDown(const KeysDown&) = delete;
    KeysDown& operator=(const KeysDown&) = delete;
private:
    BYTE saved_[256];
};

// Dispatches every waiting message, translating key-downs into characters.
inline void PumpTranslated() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

inline LPARAM KeyData(UINT vk, bool up) {
    UINT scan = MapVirtualKeyA(vk, 0);
    LPARAM l = 1 | (LPARAM)(scan << 16);
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END ||
        vk == VK_PRIOR || vk == VK_NEXT || vk == VK_INSERT || vk == VK_DELETE)
        l |= 1 << 24;
    if (up) l |= (LPARAM)0xC0000000;
    return l;
}

// One key pressed and released on the focused editor.
inline void PressKey(HWND editor, UINT vk) {
    PostMessageA(editor, WM_KEYDOWN, vk, KeyData(vk, false));
    PumpTranslated();
    PostMessageA(editor, WM_KEYUP, vk, KeyData(vk, true));
    PumpTranslated();
}

// A text typed key by key; capitals and shifted signs with Shift held, a
// line feed as the Return key.
inline void TypeKeys(HWND editor, const std::string& text) {
    for (char c : text) {
        if (c == '\n') {
            PressKey(editor, VK_RETURN);
            continue;
        }
        SHORT scan = VkKeyScanA(c);
        if (scan == -1) continue;
        if (scan & 0x100) {
            KeysDown shift({VK_SHIFT});
            PressKey(editor, LOBYTE(scan));
        } else {
            PressKey(editor, LOBYTE(scan));
        }
    }
}

// Selects from (c1, l1) to (c2, l2) as a person does: the caret put at the
// start, then Shift held over Down and Right (Home first on a later line).
inline void SelectWithKeys(HWND editor, uint32_t c1, uint32_t l1, uint32_t c2, uint32_t l2) {
    SetFocus(editor);
    ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, c1, l1));
    KeysDown shift({VK_SHIFT});
    if (l2 > l1) {
        for (uint32_t i = l1; i < l2; ++i) PressKey(editor, VK_DOWN);
        PressKey(editor, VK_HOME);
        for (uint32_t i = 0; i < c2; ++i) PressKey(editor, VK_RIGHT);
    } else {
        for (uint32_t i = c1; i < c2; ++i) PressKey(editor, VK_RIGHT);
    }
}

struct CaretAt {
    uint32_t column, line;
    bool operator==(const CaretAt& o) const { return column == o.column && line == o.line; }
};
inline std::ostream& operator<<(std::ostream& os, const CaretAt& p) {
    return os << "(" << p.column << ", " << p.line << ")";
}

inline CaretAt CaretOf(HWND editor) {
    auto r = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
    return r ? CaretAt{r->first, r->second} : CaretAt{0xFFFF, 0xFFFF};
}
inline CaretAt SelStartOf(HWND editor) {
    auto r = (const ResultPair*)CheckedSend(editor, LX_GETSELSTART, 0, 0);
    return r ? CaretAt{r->first, r->second} : CaretAt{0xFFFF, 0xFFFF};
}
inline bool Selected(HWND editor) { return CheckedSend(editor, LX_HASSELECTION, 0, 0) != 0; }

inline int Count(const std::vector<UINT>& codes, UINT code) {
    int n = 0;
    for (UINT c : codes) n += c == code;
    return n;
}
