// Demo step: the sample copied to the clipboard; the formats the editor
// offers listed, and a window of the host playing the clipboard viewer, into
// which the editor's hidden viewer pane paints the copied text, at the top
// and scrolled to the middle with the viewer's scroll bar.
#include <windows.h>
#include <cstdio>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

void PaintViewer(HWND editor, HWND viewer) {
    RECT client;
    GetClientRect(viewer, &client);
    HDC dc = GetDC(viewer);
    FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PAINTSTRUCT));
    if (PAINTSTRUCT* ps = (PAINTSTRUCT*)GlobalLock(block)) {
        ps->hdc = dc;
        ps->rcPaint = client;
        GlobalUnlock(block);
        SendMessageA(editor, WM_PAINTCLIPBOARD, (WPARAM)viewer, (LPARAM)block);
    }
    GlobalFree(block);
    ReleaseDC(viewer, dc);
}

}  // namespace

void DemoClipboardOwner(const DemoContext& demo) {
    HWND editor = demo.editor;
    SendMessageA(editor, LX_SELECTALL, 0, 0);
    SendMessageA(editor, WM_COPY, 0, 0);
    printf("copied the sample; the clipboard offers:");
    if (OpenClipboard(demo.top)) {
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
            char name[64] = "";
            if (f == CF_TEXT) snprintf(name, sizeof name, "text");
            else if (f == CF_OWNERDISPLAY) snprintf(name, sizeof name, "owner-display");
            else if (!GetClipboardFormatNameA(f, name, sizeof name)) continue;  // the system's own conversions
            printf(" \"%s\"", name);
        }
        CloseClipboard();
    }
    printf("\n");

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "KvDemoClipViewer";
    RegisterClassA(&wc);
    HWND viewer = CreateWindowExA(0, wc.lpszClassName, "clipboard viewer", WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                                  40, 40, 420, 300, nullptr, nullptr, wc.hInstance, nullptr);
    if (!viewer) return;
    ShowWindow(viewer, SW_SHOWNA);
    Pump();
    PaintViewer(editor, viewer);
    printf("picture of the clipboard viewer painted by the editor (out/clipboard_viewer.png): %s\n",
           SavePng(viewer, L"clipboard_viewer.png") ? "saved" : "not saved");
    SendMessageA(editor, WM_VSCROLLCLIPBOARD, (WPARAM)viewer, MAKELPARAM(SB_THUMBPOSITION, 50));
    PaintViewer(editor, viewer);
    printf("the viewer scrolled to %d%% (out/clipboard_viewer_scrolled.png): %s\n", GetScrollPos(viewer, SB_VERT),
           SavePng(viewer, L"clipboard_viewer_scrolled.png") ? "saved" : "not saved");
    DestroyWindow(viewer);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}
