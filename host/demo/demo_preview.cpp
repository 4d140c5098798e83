// Demo step: the print preview opened over the sample: the caret's page on
// the monitor beside the panel with the paper, the margins and the page
// number; a picture of it (out/preview.png), then the preview closed.
#include <windows.h>
#include <cstdio>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

constexpr int kPreviewFrameId = 3256;   // the preview frame, a child of the editor
constexpr int kPaperWidthEdit = 101;
constexpr int kLeftMarginEdit = 104;
constexpr int kPageEdit = 107;

// The panel's edit text, or "" without a panel.
void PanelText(HWND frame, int id, char* text, int size) {
    text[0] = 0;
    HWND panel = FindWindowExA(frame, nullptr, MAKEINTATOM(32770), nullptr);
    if (panel) GetDlgItemTextA(panel, id, text, size);
}

}  // namespace

void DemoPreview(const DemoContext& demo) {
    HWND editor = demo.editor;
    SendMessageA(editor, LX_PAGINATE, 0, 0);
    SendMessageA(editor, LX_GOTOPAGE, 1, 0);
    if (!SendMessageA(editor, LX_PREVIEW, 0, 0)) {
        printf("print preview: not opened\n");
        return;
    }
    HWND frame = GetDlgItem(editor, kPreviewFrameId);
    SaveWindowPicture(editor, L"preview.png", "the print preview of the sample");
    char paper[32], left[32], page[16];
    PanelText(frame, kPaperWidthEdit, paper, sizeof paper);
    PanelText(frame, kLeftMarginEdit, left, sizeof left);
    PanelText(frame, kPageEdit, page, sizeof page);
    unsigned pages = HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)) + 1u;
    printf("print preview: page %s of %u, paper width %s cm, left margin %s cm\n", page, pages, paper, left);
    SendMessageA(editor, LX_PREVIEW, 0, 0);
    printf("print preview closed: %s\n", SendMessageA(editor, LX_ISPREVIEW, 0, 0) ? "no" : "yes");
}
