// Demo step: the document in the editor saved in the engine's own format as
// out/sample.lxd, loaded back into the editor and compared with what was
// saved.
#include <windows.h>
#include <cstdio>
#include <string>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

long FileSize(const char* name) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    return GetFileAttributesExA(name, GetFileExInfoStandard, &a) ? (long)a.nFileSizeLow : -1;
}

}  // namespace

void DemoNative(const DemoContext& demo) {
    HWND editor = demo.editor;
    std::string before = EditorText(editor);
    LRESULT saved = SendMessageA(editor, LX_SAVENATIVEFILE, OF_CREATE | OF_READWRITE, (LPARAM)"sample.lxd");
    printf("save as native document (out/sample.lxd): %s, %ld bytes\n", saved ? "done" : "not done",
           FileSize("sample.lxd"));
    if (!saved) return;
    LRESULT loaded = SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)"sample.lxd");
    std::string after = EditorText(editor);
    printf("load out/sample.lxd back: %s, %ld characters, %s the saved text\n", loaded ? "done" : "not done",
           (long)after.size(), after == before ? "equal to" : "different from");
    HWND panes[2] = {};
    SendMessageA(editor, LX_GETPANES, 0, (LPARAM)panes);
    for (int i = 0; i < 2; ++i)
        if (panes[i]) printf("  %s pane after the load: %ld characters\n", i ? "footer" : "header",
                             (long)SendMessageA(panes[i], WM_GETTEXTLENGTH, 0, 0));
    InvalidateRect(editor, nullptr, TRUE);
    UpdateWindow(editor);
    Pump();
    printf("picture of the reloaded sample (out/sample_lxd.png): %s\n",
           SavePng(editor, L"sample_lxd.png") ? "saved" : "not saved");
}
