// What typing paints: each character is drawn once, where caret placement
// puts it, so the pixels of typed paragraphs, as each key is painted and
// after a whole repaint, equal those of the same text set whole. The typed
// paragraphs start on empty lines, as the demo types them.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kW = 320, kH = 140;

HWND VisibleEditor(HWND parent, DWORD style) {
    return CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | style, 0, 0, kW, kH, parent,
                           (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
}

// The editor's client pixels after every pending paint has been done.
std::vector<uint32_t> Pixels(HWND editor) {
    UpdateWindow(editor);
    HDC dc = GetDC(editor);
    std::vector<uint32_t> px = GrabPixels(dc, kW, kH);
    ReleaseDC(editor, dc);
    return px;
}

TEST(TypedPaint, TypedParagraphsPaintAsTheSameTextPaintedWhole) {
    struct Case {
        const char* what;
        const char* before;   // text already there; typing starts at its end
        const char* typed;    // character 14 opens an empty paragraph above the caret line
        WPARAM wrap;          // word wrap
        DWORD style;          // editor styles: notifications, undo, header and footer panes
    } cases[] = {
        {"into an empty document", "", "Hola", 0, 0},
        {"into an empty document, word wrap on", "", "Hola", 1, 0},
        {"with undo", "", "Hola", 1, LXS_UNDO},
        {"with panes and notifications", "", "Hola", 1, LXS_PANES | LXS_INPUTNOTIFY},
        {"a paragraph after an empty line, with undo", "Primera\r\n", "Mundo", 1, LXS_UNDO},
        {"paragraphs typed last first, as the demo does", "", "Tres\x0e" "Dos\x0e" "Uno", 1,
         LXS_INPUTNOTIFY | LXS_UNDO | LXS_PANES},
        {"after a tab", "a\t", "b", 1, LXS_UNDO},
        {"the demo's paragraphs", "",
         "El tercero comprueba que las l\xedneas largas se parten por las palabras y no por las letras.\x0e"
         "Un segundo p\xe1rrafo, m\xe1s corto.\x0e"
         "Escrito en la demo: cada car\xe1" "cter llega al editor como una pulsaci\xf3n de tecla.",
         1, LXS_INPUTNOTIFY | LXS_UNDO | LXS_PANES | WS_VSCROLL},
    };
    ParentRecorder parent;
    ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND typedEditor = VisibleEditor(parent.hwnd(), c.style);
        ASSERT_TRUE(typedEditor);
        CheckedSend(typedEditor, LX_SETWORDWRAP, c.wrap, 0);
        SetFocus(typedEditor);   // typing into the focused editor, with its caret
        if (*c.before) CheckedSend(typedEditor, WM_SETTEXT, 0, (LPARAM)c.before);
        CheckedSend(typedEditor, LX_GOTODOCEND, 0, 0);
        UpdateWindow(typedEditor);
        for (const char* p = c.typed; *p; ++p) {
            CheckedSend(typedEditor, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
            UpdateWindow(typedEditor);   // each key painted as it comes
        }
        const std::string whole = GetText(typedEditor);
        ASSERT_NE(whole, c.before);
        CheckedSend(typedEditor, LX_GOTODOCSTART, 0, 0);
        UpdateWindow(typedEditor);
        // The live caret is no part of the text: it is hidden for the look.
        HideCaret(typedEditor);
        std::vector<uint32_t> typedPixels = Pixels(typedEditor);
        // A whole repaint of the typed document paints the same again.
        InvalidateRect(typedEditor, nullptr, TRUE);
        UpdateWindow(typedEditor);
        HideCaret(typedEditor);
        std::vector<uint32_t> repainted = Pixels(typedEditor);

        HWND wholeEditor = VisibleEditor(parent.hwnd(), c.style);
        ASSERT_TRUE(wholeEditor);
        CheckedSend(wholeEditor, LX_SETWORDWRAP, c.wrap, 0);
        CheckedSend(wholeEditor, WM_SETTEXT, 0, (LPARAM)whole.c_str());
        CheckedSend(wholeEditor, LX_GOTODOCSTART, 0, 0);
        InvalidateRect(wholeEditor, nullptr, TRUE);
        std::vector<uint32_t> wholePixels = Pixels(wholeEditor);
        int ink = 0;
        for (uint32_t px : wholePixels) ink += ((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) < 300;
        ASSERT_GT(ink, 20) << "the text is painted";
        // With the caret hidden nothing may differ.
        EXPECT_EQ(PixelDifferences(typedPixels, wholePixels), 0) << whole;
        EXPECT_EQ(PixelDifferences(repainted, wholePixels), 0) << whole;
        DestroyWindow(wholeEditor);
        DestroyWindow(typedEditor);
    }
}

}  // namespace
