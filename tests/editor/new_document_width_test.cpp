// A document made anew in a sized editor (new document, a file loaded into
// it, WM_SETTEXT) lays out text inserted afterwards at the editor's width,
// line for line as a fresh editor of the same size does.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

// One paragraph long enough to wrap a few times in a 300-pixel editor, then
// a paragraph end, so that its lines stand apart from any text after them.
const char kText[] =
    "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce "
    "quince dieciseis diecisiete dieciocho diecinueve veinte\r\n";

enum class Insert { AtCaret, Block, Typed };

void InsertText(HWND editor, Insert how) {
    switch (how) {
    case Insert::AtCaret:
        ASSERT_EQ(CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)kText), 1);
        break;
    case Insert::Block: {
        // As a paste gives it: a text block, recorded for undo.
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, sizeof kText);
        memcpy(GlobalLock(text), kText, sizeof kText);
        GlobalUnlock(text);
        uint32_t blocks[2] = {(uint32_t)(uintptr_t)text, 0};
        EXPECT_EQ(CheckedSend(editor, LX_INSERTTEXT, 1, (LPARAM)blocks), 1);
        GlobalFree(text);
        break;
    }
    case Insert::Typed: {
        std::string keys(kText);
        keys = keys.substr(0, keys.size() - 2) + "\n";
        SetFocus(editor);
        TypeKeys(editor, keys);
        ExpectSound(editor);
        break;
    }
    }
}

std::vector<std::string> LineTexts(HWND editor) {
    std::vector<std::string> out;
    for (const RecordedLine& l : RecordLines(editor)) out.push_back(l.text);
    return out;
}

class NewDocumentWidthTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
    }
    HWND Make() {
        HWND editor = MakeEditor(parent.hwnd());
        windows.push_back(editor);
        return editor;
    }
    ParentRecorder parent;
    std::vector<HWND> windows;
};

TEST_F(NewDocumentWidthTest, TextInsertedAfterTheDocumentIsMadeAnewWrapsAtTheEditorsWidth) {
    const std::string loaded = SourcePath("tests/data/newdoc/loaded.txt");
    struct Maker {
        const char* what;
        void (*make)(HWND editor, const std::string& file);
    } makers[] = {
        {"new document after a text",
         [](HWND e, const std::string&) {
             CheckedSend(e, WM_SETTEXT, 0, (LPARAM)"un texto\r\nde dos lineas");
             EXPECT_EQ(CheckedSend(e, LX_NEWDOCUMENT, 0, 0), 0);
         }},
        {"new document after typing",
         [](HWND e, const std::string&) {
             SetFocus(e);
             TypeKeys(e, "tecleado\nantes");
             EXPECT_EQ(CheckedSend(e, LX_NEWDOCUMENT, 0, 0), 0);
         }},
        {"two new documents",
         [](HWND e, const std::string&) {
             EXPECT_EQ(CheckedSend(e, LX_NEWDOCUMENT, 0, 0), 0);
             EXPECT_EQ(CheckedSend(e, LX_NEWDOCUMENT, 0, 0), 0);
         }},
        {"new document in an editor of another unit",
         [](HWND e, const std::string&) {
             EXPECT_EQ(CheckedSend(e, LX_SETUNIT, 1000, 0), 0);
             EXPECT_EQ(CheckedSend(e, LX_NEWDOCUMENT, 0, 0), 0);
         }},
        {"text file loaded",
         [](HWND e, const std::string& file) {
             ASSERT_EQ(CheckedSend(e, LX_LOADTEXTFILE, 0, (LPARAM)file.c_str()), 1);
         }},
        {"WM_SETTEXT after a file was loaded",
         [](HWND e, const std::string& file) {
             ASSERT_EQ(CheckedSend(e, LX_LOADTEXTFILE, 0, (LPARAM)file.c_str()), 1);
             CheckedSend(e, WM_SETTEXT, 0, (LPARAM)"reemplazado");
         }},
        {"WM_SETTEXT",
         [](HWND e, const std::string&) { CheckedSend(e, WM_SETTEXT, 0, (LPARAM)"reemplazado"); }},
    };
    const Insert inserts[] = {Insert::AtCaret, Insert::Block, Insert::Typed};
    for (Insert how : inserts) {
        SCOPED_TRACE(how == Insert::AtCaret ? "inserted at the caret" : how == Insert::Block ? "text block" : "typed");
        // The reference: a fresh editor of the same size.
        HWND fresh = Make();
        InsertText(fresh, how);
        const std::vector<std::string> expected = LineTexts(fresh);
        const LRESULT expectedCount = CheckedSend(fresh, LX_GETLINECOUNT, 0, 0);
        // The paragraph wraps, and not a character to a line.
        ASSERT_GE(expected.size(), 3u);
        ASSERT_GT(expected[0].size(), 20u);
        for (const Maker& m : makers) {
            SCOPED_TRACE(m.what);
            HWND editor = Make();
            m.make(editor, loaded);
            // What the document held before stays after the inserted paragraph.
            const LRESULT before = CheckedSend(editor, LX_GETLINECOUNT, 0, 0);
            CheckedSend(editor, LX_GOTODOCSTART, 0, 0);
            InsertText(editor, how);
            EXPECT_EQ(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), before + expectedCount - 1);
            const std::vector<std::string> lines = LineTexts(editor);
            EXPECT_GE(lines.size(), expected.size() - 1);
            for (size_t i = 0; i + 1 < expected.size() && i < lines.size(); ++i)
                EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        }
    }
}

}  // namespace
