// What a typed key repaints in a shown, wrapped document: after the paint
// that follows each key the window shows, pixel for pixel, what a paint of
// the whole view shows. The keys rewrap a paragraph, move a tall word to
// another line (the line heights change and the lines below move), type at a
// line's end and at a continuation line's start (words go down and come
// back), and type at the document's end until the view scrolls, so a repaint
// that leaves out a line the key changed shows here.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/char_format.h"
#include "store/edit_instance.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/common/source_path.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kW = 240, kH = 120;

std::vector<uint32_t> ClientPixels(HWND editor) {
    HDC dc = GetDC(editor);
    std::vector<uint32_t> px = GrabPixels(dc, kW, kH);
    ReleaseDC(editor, dc);
    return px;
}

std::string CaretLineText(HWND editor) {
    char text[1024] = {};
    SendMessageA(editor, LX_GETLINETEXT, sizeof text - 1, (LPARAM)text);
    return text;
}

// The first line whose text holds `word`, or -1.
int LineHolding(HWND editor, const char* word) {
    LRESULT lines = SendMessageA(editor, LX_GETLINECOUNT, 0, 0);
    for (int n = 0; n < lines; ++n) {
        SendMessageA(editor, LX_GOTOLINE, 0, n);
        if (CaretLineText(editor).find(word) != std::string::npos) return n;
    }
    return -1;
}

// The caret's line number, and the system caret's y in the window.
std::pair<uint32_t, LONG> CaretLineAndY(HWND editor) {
    auto pair = (const ResultPair*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
    POINT p = {};
    GetCaretPos(&p);
    return {pair ? pair->second : 0, p.y};
}

void Key(HWND editor, UINT key) {
    CheckedSend(editor, WM_KEYDOWN, key, 1);
    CheckedSend(editor, WM_KEYUP, key, 0xC0000001);
}

TEST(TypedRepaint, EachKeysPaintShowsWhatAWholePaintShows) {
    ParentRecorder parent(kW + 40, kH + 60);
    ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
    HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, parent.hwnd(),
                                  (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(editor);
    CheckedSend(editor, LX_SETWORDWRAP, 1, 0);
    const std::string path = SourcePath("tests/data/typing/wrapped_sizes.rtf");
    ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    SetFocus(editor);   // typed into the focused editor, with its caret
    const LRESULT linesBefore = SendMessageA(editor, LX_GETLINECOUNT, 0, 0);
    ASSERT_GT(linesBefore, 8) << "the paragraphs wrap over more lines than the view shows";

    int keys = 0, narrower = 0, scrolls = 0;
    // Types the text one key at a time; after each key's paint the pixels
    // are compared with those of a paint of the whole view.
    auto type = [&](const char* what, const char* text) {
        SCOPED_TRACE(what);
        for (const char* p = text; *p; ++p) {
            SCOPED_TRACE(std::string("after typing \"") + std::string(text, p + 1) + "\"");
            UpdateWindow(editor);
            const auto before = CaretLineAndY(editor);
            CheckedSend(editor, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
            const auto after = CaretLineAndY(editor);
            // The caret went down a line and stayed where it was in the window.
            if (after.first > before.first && after.second <= before.second) ++scrolls;
            RECT pending = {};
            if (GetUpdateRect(editor, &pending, FALSE) && pending.bottom - pending.top < kH) ++narrower;
            ++keys;
            UpdateWindow(editor);
            // The live caret is no part of the text: hidden for the look.
            HideCaret(editor);
            std::vector<uint32_t> typed = ClientPixels(editor);
            InvalidateRect(editor, nullptr, TRUE);
            UpdateWindow(editor);
            std::vector<uint32_t> whole = ClientPixels(editor);
            ShowCaret(editor);
            ASSERT_EQ(PixelDifferences(typed, whole), 0);
        }
    };

    // Words typed into the first line push the paragraph's words down.
    CheckedSend(editor, LX_GOTOLINE, 3, 0);
    type("the first line of a paragraph", "mas y mas palabras ");
    // Before the tall word: it goes to the next line, both heights change.
    int tall = LineHolding(editor, "GRANDE");
    ASSERT_GE(tall, 0);
    size_t at = CaretLineText(editor).find("GRANDE");
    CheckedSend(editor, LX_GOTOLINE, (WPARAM)at, tall);
    type("before a tall word", "otra vez y otra ");
    EXPECT_NE(LineHolding(editor, "GRANDE"), tall) << "the tall word went to another line";
    // At a line's end the words typed go down to the next line.
    CheckedSend(editor, LX_GOTOLINE, 0, 1);
    Key(editor, VK_END);
    type("at a line's end", "final de linea ");
    // At a continuation line's start a short word goes back up.
    CheckedSend(editor, LX_GOTOLINE, 0, 2);
    type("at a continuation line's start", "a b ");
    // Taller characters typed into a short line: the line grows as they go in
    // and the words behind them wrap to the next line.
    int shortLine = LineHolding(editor, "tercer");
    ASSERT_GE(shortLine, 0);
    CheckedSend(editor, LX_GOTOLINE, 0, shortLine);
    const LRESULT heightBefore = SendMessageA(editor, LX_GETDOCHEIGHT, 0, 0);
    CharFormat big;
    memset(&big, 0, sizeof big);
    big.size = big.lf.lfHeight = 96;   // 24 points, in quarter points
    ASSERT_EQ(CheckedSend(editor, LX_SETCHARFORMAT, CFM_SIZE | 2, (LPARAM)&big), 1);
    type("taller characters", "ALTO ALTO ");
    EXPECT_GT(SendMessageA(editor, LX_GETDOCHEIGHT, 0, 0), heightBefore) << "the document grew by the taller line";
    EXPECT_EQ(CaretLineText(editor).find("corto"), std::string::npos) << "its last word wrapped down";
    // At the document's end, below the view: the new lines scroll it.
    CheckedSend(editor, LX_GOTODOCEND, 0, 0);
    type("at the document's end", "y cada vez mas palabras al final del documento para que la vista corra");
    EXPECT_GT(SendMessageA(editor, LX_GETLINECOUNT, 0, 0), linesBefore);
    EXPECT_GT(scrolls, 0) << "typing at the document's end scrolled the view";

    // The keys above were repainted in part, not only as a whole view.
    EXPECT_GT(narrower, 0) << keys << " keys";
    DestroyWindow(editor);
}

}  // namespace
