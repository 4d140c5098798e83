// Demo step: edits made with keys and one inserted text (Backspace, Delete,
// a word typed, a tab, a line split with Return, a text with line breaks
// inserted at the caret), then undone one by one with Alt+Backspace until the
// document is back as it was; pictures of the edited and the restored text.
// Word wrap is off for the step: a reflow that moves text between lines keeps
// only the newest action.
#include <windows.h>
#include <cstdio>
#include <string>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

LPARAM KeyData(UINT vk, bool up, bool alt) {
    LPARAM l = 1 | (LPARAM)(MapVirtualKeyA(vk, 0) << 16);
    if (alt) l |= 1 << 29;
    if (up) l |= (LPARAM)0xC0000000;
    return l;
}

void Hold(UINT vk, bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[vk] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

void Press(HWND editor, UINT vk, bool alt = false) {
    UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
    PostMessageA(editor, down, vk, KeyData(vk, false, alt));
    Pump();
    PostMessageA(editor, up, vk, KeyData(vk, true, alt));
    Pump();
}

void Type(HWND editor, const char* text) {
    for (const char* p = text; *p; ++p) {
        SHORT scan = VkKeyScanA(*p);
        if (scan == -1) continue;
        if (scan & 0x100) Hold(VK_SHIFT, true);
        Press(editor, LOBYTE(scan));
        if (scan & 0x100) Hold(VK_SHIFT, false);
    }
}

}  // namespace

void DemoUndo(const DemoContext& demo) {
    HWND editor = demo.editor;
    SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    SendMessageA(editor, LX_CLEARUNDO, 0, 0);
    const std::string before = EditorText(editor);
    SendMessageA(editor, LX_GOTOLINE, 6, 0);
    for (int i = 0; i < 2; ++i) Press(editor, VK_BACK);
    SendMessageA(editor, LX_GOTOLINE, 0, 1);
    for (int i = 0; i < 3; ++i) Press(editor, VK_DELETE);
    SendMessageA(editor, LX_GOTOLINE, 0, 0);
    Type(editor, "Kelvra");
    Press(editor, VK_TAB);
    Press(editor, VK_RETURN);
    SendMessageA(editor, LX_INSERTTEXTATCARET, 0, (LPARAM) "\r\n(inserted line)\r\n");
    int steps = 0;
    while (steps < 50 && SendMessageA(editor, LX_GETUNDOTYPE, steps, 0) != -1) ++steps;
    printf("edited: %ld bytes, %d undo steps stored\n", (long)EditorText(editor).size(), steps);
    SaveWindowPicture(editor, L"edited.png", "the edited text");
    for (int i = 0; i < steps; ++i) Press(editor, VK_BACK, true);  // Alt+Backspace
    bool same = EditorText(editor) == before;
    printf("undone with Alt+Backspace: %s\n", same ? "the text is as before" : "the text differs");
    SaveWindowPicture(editor, L"undone.png", "the text after undoing every edit");
    SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
}
