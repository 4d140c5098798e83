// Demo step: a sentence of the sample copied into the selection's blocks and
// deleted (a cut, made of the editor's copy blocks and its deletion, which
// keeps the selection for undo), pasted at the end of the document through
// the insert-text message, then both undone; pictures of each state.
#include <windows.h>
#include <cstdio>
#include <string>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

void Key(HWND editor, UINT vk, bool shift) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    LPARAM l = 1 | (LPARAM)(MapVirtualKeyA(vk, 0) << 16) | (1 << 24);
    PostMessageA(editor, WM_KEYDOWN, vk, l);
    Pump();
    PostMessageA(editor, WM_KEYUP, vk, l | (LPARAM)0xC0000000);
    Pump();
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
}

}  // namespace

void DemoClipboard(const DemoContext& demo) {
    HWND editor = demo.editor;
    SendMessageA(editor, LX_CLEARUNDO, 0, 0);
    const std::string before = EditorText(editor);
    // The first sentence that ends on its line: from the line's start to its
    // first full stop.
    uint32_t line = 0, column = 0, length = 0;
    size_t at = 0;
    for (uint32_t n = 0; at < before.size(); ++n) {
        size_t end = before.find("\r\n", at);
        if (end == std::string::npos) end = before.size();
        size_t stop = before.find(". ", at);
        if (stop != std::string::npos && stop < end && stop - at > 8) {
            line = n;
            length = (uint32_t)(stop - at + 2);
            break;
        }
        at = end + 2;
    }
    if (!length) {
        printf("clipboard: no sentence found\n");
        return;
    }
    SendMessageA(editor, LX_GOTOLINE, column, line);
    SetFocus(editor);
    for (uint32_t i = 0; i < length; ++i) Key(editor, VK_RIGHT, true);
    uint32_t blocks[2] = {0, 0};
    LRESULT copied = SendMessageA(editor, LX_COPYSELECTION, 0, (LPARAM)blocks);
    std::string sentence;
    if (copied && blocks[0]) {
        sentence = (const char*)GlobalLock((HGLOBAL)(uintptr_t)blocks[0]);
        GlobalUnlock((HGLOBAL)(uintptr_t)blocks[0]);
    }
    printf("copied blocks of \"%s\": %s\n", sentence.c_str(), copied ? "made" : "not made");
    Key(editor, VK_DELETE, true);  // Shift+Delete deletes without the clipboard
    SaveWindowPicture(editor, L"clip_cut.png", "the sample with the sentence cut");
    SendMessageA(editor, LX_GOTODOCEND, 0, 0);
    LRESULT pasted = SendMessageA(editor, LX_INSERTTEXT, 1, (LPARAM)blocks);
    printf("pasted at the end: %s\n", pasted ? "done" : "not done");
    SaveWindowPicture(editor, L"clip_pasted.png", "the sentence pasted at the end");
    LRESULT first = SendMessageA(editor, LX_UNDO, 0, 0);
    LRESULT second = SendMessageA(editor, LX_UNDO, 0, 0);
    bool same = EditorText(editor) == before;
    printf("paste and cut undone (%ld, %ld): %s\n", (long)first, (long)second,
           same ? "the text is as before" : "the text differs");
    SaveWindowPicture(editor, L"clip_undone.png", "the sample after undoing the paste and the cut");
    if (blocks[0]) GlobalFree((HGLOBAL)(uintptr_t)blocks[0]);
    if (blocks[1]) GlobalFree((HGLOBAL)(uintptr_t)blocks[1]);
}
