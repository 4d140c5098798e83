// Demo step: the sample saved as RTF by the editor and loaded back into a
// second editor, whose text and picture are compared with the first.
#include <windows.h>
#include <cstdio>
#include <string>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

// Gives -1 when the attributes cannot be read, as for a file that does not exist.
long FileBytes(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    return GetFileAttributesExA(path, GetFileExInfoStandard, &a) ? (long)a.nFileSizeLow : -1;
}

}  // namespace

void DemoExport(const DemoContext& demo) {
    if (!demo.sample) return;
    const char* saved = "sample_saved.rtf";
    // A file left by an earlier run goes first, so the size printed belongs to this save and not
    // to an old one.
    DeleteFileA(saved);
    LRESULT r = SendMessageA(demo.editor, LX_SAVERTFFILE, 0x1042, (LPARAM)saved);
    printf("save as RTF (out/%s): %s, %ld bytes\n", saved, r ? "done" : "not done", FileBytes(saved));
    if (!r) return;
    RECT rc;
    GetClientRect(demo.top, &rc);
    HWND again = CreateWindowExA(0, "KV60VeveRazuDizi", "", 0x52000B00 | WS_VSCROLL, 0, 0, rc.right, rc.bottom,
                                 demo.top, (HMENU)(INT_PTR)(kEditorId + 1), GetModuleHandleA(nullptr), nullptr);
    if (!again) return;
    SendMessageA(again, LX_SETWORDWRAP, 1, 0);
    // The early returns all lie above this line, so once the first editor is hidden the end of the
    // function is reached and shows it again.
    ShowWindow(demo.editor, SW_HIDE);
    LRESULT loaded = SendMessageA(again, LX_LOADRTFFILE, 0, (LPARAM)saved);
    // Only the texts are compared, byte for byte; a difference in formatting would not show here.
    std::string before = EditorText(demo.editor), after = EditorText(again);
    printf("load the saved RTF into a second editor: %s; text %s (%u bytes)\n", loaded ? "done" : "not done",
           before == after ? "the same" : "differs", (unsigned)after.size());
    // Zeroed, so a pane that is not reported stays null and counts as a difference.
    HWND panes[2][2] = {};
    SendMessageA(demo.editor, LX_GETPANES, 0, (LPARAM)panes[0]);
    SendMessageA(again, LX_GETPANES, 0, (LPARAM)panes[1]);
    const char* names[2] = {"header", "footer"};
    for (int i = 0; i < 2; ++i) {
        bool same = panes[0][i] && panes[1][i] && EditorText(panes[0][i]) == EditorText(panes[1][i]);
        printf("%s after the round trip: %s\n", names[i], same ? "the same" : "differs");
    }
    // The whole window is repainted before the picture is taken, and Pump then handles what is
    // still queued.
    InvalidateRect(again, nullptr, TRUE);
    UpdateWindow(again);
    Pump();
    printf("picture of the reloaded sample (out/sample_reloaded.png): %s\n",
           SavePng(again, L"sample_reloaded.png") ? "saved" : "not saved");
    DestroyWindow(again);
    ShowWindow(demo.editor, SW_SHOW);
}
