// Text inserted as a whole (a text block through LX_INSERTTEXT, a paste of
// clipboard text, LX_INSERTTEXTATCARET) is laid out line for line as the same
// text typed: with word wrap on its paragraphs wrap at the editor's width, with
// word wrap off they stay whole; one undo takes the insertion back out.  The
// paste tests use the session's clipboard and run alone ("Exclusive").
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "commands/para_tabs.h"
#include "editor/message_table.h"
#include "store/tab_stops.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

enum class Insert { TextBlock, Paste, AtCaret };

const char* Name(Insert how) {
    return how == Insert::TextBlock ? "text block" : how == Insert::Paste ? "paste" : "at the caret";
}

HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    return h;
}

std::vector<std::string> LineTexts(HWND editor) {
    std::vector<std::string> out;
    for (const RecordedLine& l : RecordLines(editor)) out.push_back(l.text);
    return out;
}

struct Case {
    const char* what;
    const char* before;  // the document's text before, the caret at its start
    const char* text;    // the inserted text, paragraphs separated by CR LF
    int32_t leftIndent;  // the caret paragraph's left indent in document units
};

// Paragraphs long enough to wrap several times in a 300-pixel editor.
const Case kCases[] = {
    {"one paragraph and its end", "",
     "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce "
     "quince dieciseis diecisiete dieciocho diecinueve veinte\r\n", 0},
    {"one paragraph without its end", "",
     "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce "
     "quince dieciseis diecisiete dieciocho diecinueve veinte", 0},
    {"two paragraphs before a text", "ya estaba aqui",
     "primero segundo tercero cuarto quinto sexto septimo octavo noveno decimo undecimo\r\n"
     "alfa beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho\r\n", 0},
    {"a paragraph into the start of a line", "final de la linea que ya estaba",
     "palabras que llegan delante de un texto y lo empujan hacia la derecha hasta que se parte ", 0},
    // The segments are cut at the text width; the lines of an indented
    // paragraph have less room.
    {"one paragraph into an indented one", "sangrado",
     "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce "
     "quince dieciseis diecisiete dieciocho diecinueve veinte\r\n", 1270},
};

class PasteWrapTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
    }
    HWND Make(bool wrap, const char* before, int32_t leftIndent) {
        HWND editor = MakeEditor(parent.hwnd(), LXS_UNDO);
        windows.push_back(editor);
        CheckedSend(editor, LX_SETWORDWRAP, wrap ? 1 : 0, 0);
        if (*before) CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)before);
        CheckedSend(editor, LX_GOTODOCSTART, 0, 0);
        if (leftIndent) {
            IndentMoveRecord r = {leftIndent, -1, -1, TabIndentLeft};
            EXPECT_EQ(CheckedSend(editor, LX_MOVEINDENT, 0, (LPARAM)&r), 1);
            CheckedSend(editor, LX_GOTODOCSTART, 0, 0);
        }
        CheckedSend(editor, LX_CLEARUNDO, 0, 0);
        return editor;
    }
    // The reference: the same text typed at the same place.
    HWND Typed(bool wrap, const Case& c) {
        HWND editor = Make(wrap, c.before, c.leftIndent);
        std::string keys;
        for (const char* p = c.text; *p; ++p) {
            if (*p == '\r') continue;
            keys += *p;
        }
        SetFocus(editor);
        TypeKeys(editor, keys);
        ExpectSound(editor);
        return editor;
    }
    void InsertInto(HWND editor, Insert how, const char* text) {
        switch (how) {
        case Insert::TextBlock: {
            HGLOBAL block = TextBlock(text);
            uint32_t blocks[2] = {(uint32_t)(uintptr_t)block, 0};
            EXPECT_EQ(CheckedSend(editor, LX_INSERTTEXT, 1, (LPARAM)blocks), 1);
            GlobalFree(block);
            break;
        }
        case Insert::Paste:
            ASSERT_TRUE(OpenClipboard(parent.hwnd()));
            EmptyClipboard();
            SetClipboardData(CF_TEXT, TextBlock(text));
            CloseClipboard();
            EXPECT_EQ(CheckedSend(editor, WM_PASTE, 0, 0), 0);
            break;
        case Insert::AtCaret:
            EXPECT_EQ(CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)text), 1);
            break;
        }
        ExpectSound(editor);
    }
    void Check(const std::vector<Insert>& ways) {
        for (bool wrap : {true, false}) {
            SCOPED_TRACE(wrap ? "word wrap" : "no word wrap");
            for (const Case& c : kCases) {
                SCOPED_TRACE(c.what);
                HWND typed = Typed(wrap, c);
                const std::vector<std::string> expected = LineTexts(typed);
                const LRESULT expectedCount = CheckedSend(typed, LX_GETLINECOUNT, 0, 0);
                // The reference itself wraps only with word wrap on.
                if (wrap) EXPECT_GE(expected.size(), 3u);
                else EXPECT_LE(expected.size(), 4u);
                for (Insert how : ways) {
                    SCOPED_TRACE(Name(how));
                    HWND editor = Make(wrap, c.before, c.leftIndent);
                    const std::vector<std::string> start = LineTexts(editor);
                    const LRESULT startCount = CheckedSend(editor, LX_GETLINECOUNT, 0, 0);
                    InsertInto(editor, how, c.text);
                    EXPECT_EQ(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), expectedCount);
                    EXPECT_EQ(LineTexts(editor), expected);
                    // One undo takes the whole insertion back out.
                    EXPECT_EQ(CheckedSend(editor, LX_UNDO, 0, 0), 1);
                    ExpectSound(editor);
                    EXPECT_EQ(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), startCount);
                    EXPECT_EQ(LineTexts(editor), start);
                }
            }
        }
    }
    ParentRecorder parent;
    std::vector<HWND> windows;
};

TEST_F(PasteWrapTest, InsertedTextIsLaidOutAsTheSameTextTyped) { Check({Insert::TextBlock, Insert::AtCaret}); }

TEST_F(PasteWrapTest, ExclusivePastedTextIsLaidOutAsTheSameTextTyped) { Check({Insert::Paste}); }

}  // namespace
