// Window procedure of the in-place field editor's class.  The field editor is
// an editor window; its own key handling is not built yet, so every message
// goes to the editor's window procedure.
#include "editor/protect_edit.h"
#include "editor/editor_classes.h"

// TODO: the field editor's own keys (Return, Escape, Tab) before the editor.
extern "C" LRESULT CALLBACK ProtectEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return LexaroWndFn(window, message, wParam, lParam);
}
