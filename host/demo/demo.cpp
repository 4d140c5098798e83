// Demo host: loads kvrtc60.dll as the Kelvra runtime does, puts an editor on a
// window, opens the sample document in it, types into it, saves it as plain
// text and saves what the editor paints as PNG pictures.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "editor/message_table.h"
#include "host/demo/demo.h"

// Drives the editor library from outside, through window messages, and reports each result on the
// console. main loads the DLL, counts the window classes it registered, builds a host window with
// the editor as its child, and passes both on in a DemoContext. The input, undo and field steps
// always run; the remaining steps need the sample named on the command line. All steps share one
// editor window, so each starts from the state the previous one left.
static const char* const kClasses[] = {
    "KVRTC60", "RUVEV", "KV60IconBar", "KV60ToolsRuler", "KV60ToolsStatus", "KV60ToolsPane",
    "KV60ToolsButton", "KV60ToolsTab", "KV60VeveRazuDizi", "KV60Preview", "KV60PreviewMonitor",
    "KV60ProtectEdit",
};

int main(int argc, char** argv)
{
    const char* sample = argc > 1 ? argv[1] : nullptr;
    HMODULE dll = LoadLibraryA("kvrtc60.dll");
    if (!dll) {
        fprintf(stderr, "kvrtc60.dll cannot be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    // A missing export is tolerated: version stays null and 0 is printed.
    auto version = reinterpret_cast<DWORD(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "LexaroVersion")));
    DWORD v = version ? version() : 0;
    // The high word is the major number and the next byte the minor: 0x00061400 would print as
    // 6.20.
    printf("kvrtc60.dll loaded: engine version %lu.%lu (0x%lX)\n", v >> 16, (v >> 8) & 0xFF, v);
    int count = 0;
    for (const char* name : kClasses) {
        WNDCLASSA wc;
        // Looked up under the DLL's own module handle, since the classes are registered by that
        // module.
        bool found = GetClassInfoA(dll, name, &wc) != FALSE;
        printf("  class %-20s %s\n", name, found ? "registered" : "not yet built");
        count += found;
    }
    // The 12 is fixed text and has to follow the length of kClasses.
    printf("%d of 12 window classes registered\n", count);

    WNDCLASSA host = {};
    host.lpfnWndProc = HostProc;
    host.hInstance = GetModuleHandleA(nullptr);
    host.lpszClassName = "KvDemoHost";
    host.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassA(&host);
    HWND top = CreateWindowExA(0, "KvDemoHost", "Kelvra demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               0, 0, 820, 620, nullptr, nullptr, host.hInstance, nullptr);
    ShowWindow(top, SW_SHOWNORMAL);
    HWND editor = CreateWindowExA(0, "KV60VeveRazuDizi", "", 0x52000B00 | WS_VSCROLL, 0, 0, 800, 580, top,
                                  (HMENU)(INT_PTR)kEditorId, host.hInstance, nullptr);
    if (!editor) {
        printf("the editor window is not built yet\n");
        DestroyWindow(top);
        FreeLibrary(dll);
        // An absent editor class ends the demo early but counts as success; only a DLL that fails
        // to load returns 1.
        return 0;
    }
    printf("editor window created\n");
    DemoContext demo = {dll, top, editor, sample};
    SendMessageA(editor, LX_SETWORDWRAP, 1, 0);

    DemoInput(demo);
    DemoUndo(demo);
    DemoFields(demo);

    if (sample) {
        LRESULT r = SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)sample);
        printf("load %s: %s\n", sample, r ? "done" : "not done");
        char text[8192] = {};
        LRESULT len = SendMessageA(editor, WM_GETTEXT, sizeof text, (LPARAM)text);
        // WM_GETTEXT returns the bytes copied, so the figure cannot exceed 8191 with this buffer.
        printf("document text: %ld bytes\n", (long)len);
        LRESULT saved = SendMessageA(editor, LX_SAVETEXTFILE, 0x1042, (LPARAM)"sample.txt");
        printf("save as plain text (out/sample.txt): %s\n", saved ? "done" : "not done");
        InvalidateRect(editor, nullptr, TRUE);
        // Paints the invalidated area at once, so the picture below shows the loaded document.
        UpdateWindow(editor);
        Pump();
        printf("picture of the sample (out/sample.png): %s\n", SavePng(editor, L"sample.png") ? "saved" : "not saved");

        // The header and footer panes hold the document's header and footer.
        HWND panes[2] = {};
        SendMessageA(editor, LX_GETPANES, 0, (LPARAM)panes);
        const char* names[2] = {"header", "footer"};
        for (int i = 0; i < 2; ++i) {
            char pane[512] = {};
            if (panes[i]) SendMessageA(panes[i], WM_GETTEXT, sizeof pane, (LPARAM)pane);
            // Strips trailing line ends so the closing quote stays on the same line; testing n
            // first keeps the index from going below 0.
            for (size_t n = strlen(pane); n && (pane[n - 1] == '\r' || pane[n - 1] == '\n');) pane[--n] = 0;
            printf("%s: \"%s\"\n", names[i], pane);
        }
        if (SendMessageA(editor, LX_SHOWHEADFOOT, 1, 0)) {
            RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Pump();
            printf("picture of the header and footer panes (out/panes.png): %s\n",
                   SavePng(editor, L"panes.png") ? "saved" : "not saved");
            // Hides the panes again, so the later steps work on the document without them.
            SendMessageA(editor, LX_SHOWHEADFOOT, 0, 0);
        }
        DemoParagraphs(demo);
        DemoPrint(demo);
        DemoPreview(demo);
        DemoExport(demo);
        DemoNative(demo);
        DemoIconBar(demo);
        DemoDialogsFormat(demo);
        DemoDialogsMore(demo);
        DemoClipboardOwner(demo);
        DemoClipboard(demo);
    }

    printf("notifications heard from the editor: %u\n", gNotifications);
    // The windows must go before the library, because the editor's window procedure lies in the
    // DLL.
    DestroyWindow(top);
    FreeLibrary(dll);
    return 0;
}
