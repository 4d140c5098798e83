// Window procedure of the in-place field editor's class. The field editor is
// an editor window of its own; the keys that end or move the edit (Enter
// without Ctrl, Escape, Tab) and Ctrl+S go to the owner editor, whose
// keyboard handler stores, closes or moves on. Ctrl+Enter stays here, where
// it breaks the line of a field of several lines. After every key and
// character the window is fitted to its text as its options ask.
#include "editor/protect_edit.h"
#include "commands/field_editor.h"
#include "editor/editor_classes.h"

extern "C" LRESULT CALLBACK ProtectEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if ((wParam == VK_RETURN && GetKeyState(VK_CONTROL) >= 0) || wParam == VK_ESCAPE || wParam == VK_TAB) {
            SendMessageA(GetParent(window), WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == 0x13) {
            SendMessageA(GetParent(window), WM_CHAR, wParam, lParam);
            return 0;
        }
        break;
    default: break;
    }
    LRESULT result = CallWindowProcA((WNDPROC)LexaroWndFn, window, message, wParam, lParam);
    if ((message == WM_CHAR || message == WM_KEYDOWN || message == WM_PASTE || message == WM_CUT ||
         message == WM_CLEAR) && IsWindow(window))
        FitFieldEditorToText(window);
    return result;
}
