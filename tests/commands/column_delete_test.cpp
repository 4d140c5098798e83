// Delete and Backspace at the marks of a column: the column text of the next
// line moves up in front of a column end mark, and Backspace after a column
// start mark moves the caret line's column text up into the previous line's
// column; a line left with nothing but its two marks goes. Keys are pressed
// through the real window procedure and the document read line by line.
#include <gtest/gtest.h>
#include <windows.h>
#include <sstream>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/tab_stops.h"
#include "store/text_store.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_dump.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

constexpr int32_t kInch = 2540;

// One line of the document: its text (marks as \2 and \3, without the
// document's closing byte), its alignment and hard end, and its run types.
struct LineState {
    std::string text;
    int align = 0;
    bool hardEnd = false;
    std::string runs;
};

std::vector<LineState> Lines(HWND editor) {
    return ReadDocLines(editor, [](TextStore* ts, PagedHeap* heap, EditInstance* inst, const TextLine& line,
                                   bool last) {
        LineState s;
        if (line.text && line.UsedLen) {
            if (auto t = (const char*)BlockLock(heap, line.text)) {
                s.text.assign(t, line.UsedLen);
                BlockUnlock(heap, line.text);
            }
        }
        if (last && !s.text.empty()) s.text.pop_back();
        s.align = line.flags & LineAlignMask;
        s.hardEnd = (line.flags & LineHardEnd) != 0;
        std::ostringstream runs;
        uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
        for (unsigned g = 0; ro && g < 1000; ++g) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            StyleRun run = *r;
            if (run.wStyleLen || run.type != RunText) runs << run.type << ":" << run.wStyleLen << "/" << (int)run.style << " ";
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        s.runs = runs.str();
        return s;
    });
}

std::vector<std::string> Texts(HWND editor) {
    std::vector<std::string> out;
    for (const LineState& l : Lines(editor)) out.push_back(l.text);
    return out;
}

class ColumnDelete : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        Fresh();
    }
    // A new editor for each case: a document's insertion format outlives
    // WM_SETTEXT.
    void Fresh() {
        if (editor && IsWindow(editor)) DestroyWindow(editor);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO);
        ASSERT_TRUE(editor);
        {
            InstanceView inst(editor);
            inst->flagsA &= (uint16_t)~FlagA_WordWrap;
        }
        SetFocus(editor);
        PumpTranslated();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void Goto(uint32_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    void Check() {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
    // The line gets a column (its two marks at its start) holding the text.
    void Column(uint32_t line, const std::string& text) {
        Goto(0, line);
        TabMarker in[] = {{0, kInch / 2, TabColumnStart, 0}, {0, kInch * 2, TabColumnEnd, 0}};
        std::vector<uint8_t> block(2 + sizeof in);
        block[0] = 2;
        memcpy(block.data() + 2, in, sizeof in);
        ASSERT_EQ(1, CheckedSend(editor, LX_SETPARAFORMAT, 0, (LPARAM)block.data()));
        Goto(1, line);
        TypeKeys(editor, text);
        if (!text.empty()) {
            // The column text in bold, so that its runs can be followed.
            {
                KeysDown shift({VK_SHIFT});
                for (size_t i = 0; i < text.size(); ++i) PressKey(editor, VK_LEFT);
            }
            ASSERT_NE(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
            ASSERT_EQ(1, CheckedSend(editor, LX_SETFONTFAMILY, RunBold, -1));
            Goto(0, line);
        }
        Check();
    }
    void Press(UINT vk) {
        PressKey(editor, vk);
        Check();
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

struct ColumnCase {
    const char* name;
    const char* text;                                       // the document, lines CR LF
    std::vector<std::pair<uint32_t, const char*>> columns;  // line, its column text (typed in bold)
    uint32_t column, line;                                  // the caret
    UINT key;
    std::vector<std::string> after;  // the lines' texts
    std::string runs;                // the runs of the line that took the text: type:length/style
    CaretAt caret;
};

const ColumnCase kCases[] = {
    {"Delete on a column end pulls up the next line's column text", "aa\r\nbb", {{0, "xy"}, {1, "pq"}}, 3, 0,
     VK_DELETE, {"\2xypq\3aa", "\2\3bb"}, "0:1/0 0:4/1 0:3/0 ", {3, 0}},
    {"Delete that empties a line of its column removes the line", "aa\r\n\r\ncc", {{0, "xy"}, {1, "pq"}}, 3, 0,
     VK_DELETE, {"\2xypq\3aa", "cc"}, "0:1/0 0:4/1 0:3/0 ", {3, 0}},
    {"Delete on a column end without a column below does nothing", "aa\r\nbb", {{0, "xy"}}, 3, 0, VK_DELETE,
     {"\2xy\3aa", "bb"}, "0:1/0 0:2/1 0:3/0 ", {3, 0}},
    {"Delete on a column start does nothing", "aa\r\nbb", {{0, "xy"}, {1, "pq"}}, 0, 0, VK_DELETE,
     {"\2xy\3aa", "\2pq\3bb"}, "0:1/0 0:2/1 0:3/0 ", {0, 0}},
    {"Backspace after a column start moves the column text up", "aa\r\nbb", {{0, "xy"}, {1, "pq"}}, 1, 1, VK_BACK,
     {"\2xypq\3aa", "\2\3bb"}, "0:1/0 0:4/1 0:3/0 ", {3, 0}},
    {"Backspace that leaves only the marks removes the line", "aa\r\n\r\ncc", {{0, "xy"}, {1, "pq"}}, 1, 1,
     VK_BACK, {"\2xypq\3aa", "cc"}, "0:1/0 0:4/1 0:3/0 ", {3, 0}},
    {"Backspace into a line without a column end goes before its last byte", "abc\r\nbb", {{1, "pq"}}, 1, 1,
     VK_BACK, {"abpqc", "\2\3bb"}, "0:2/0 0:2/1 0:1/0 ", {2, 0}},
    {"Backspace after a column start on the first line does nothing", "aa\r\nbb", {{0, "xy"}}, 1, 0, VK_BACK,
     {"\2xy\3aa", "bb"}, "0:1/0 0:2/1 0:3/0 ", {1, 0}},
};

TEST_F(ColumnDelete, ColumnTextMovesUpBetweenLines) {
    for (const ColumnCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)c.text);
        for (auto& col : c.columns) Column(col.first, col.second);
        const std::vector<std::string> before = Texts(editor);
        Goto(c.column, c.line);
        Press(c.key);
        EXPECT_EQ(c.after, Texts(editor));
        EXPECT_EQ(c.caret, CaretOf(editor));
        EXPECT_EQ((LRESULT)c.after.size(), CheckedSend(editor, LX_GETLINECOUNT, 0, 0));
        // The moved characters keep their format.
        EXPECT_EQ(c.runs, Lines(editor)[0].runs);
        // A column move records nothing, and the actions before it would no
        // longer find their characters: the undo list starts again.
        if (before != c.after) EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
        else EXPECT_NE(0, CheckedSend(editor, LX_CANUNDO, 0, 0)) << "nothing moved, the typing stays undoable";
    }
}

// Delete on a column end whose own column is empty: the caret line takes the
// next line's flags (its alignment here) with its column text; otherwise it
// keeps its own.
TEST_F(ColumnDelete, AnEmptyColumnTakesTheNextLinesFlags) {
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty column" : "column with text");
        Fresh();
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "aa\r\nbb");
        Column(0, empty ? "" : "x");
        Column(1, "pq");
        Goto(0, 1);
        CheckedSend(editor, LX_SETALIGNMENT, 2, 0);
        Goto(empty ? 1 : 2, 0);
        Press(VK_DELETE);
        std::vector<LineState> lines = Lines(editor);
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ(empty ? "\2pq\3aa" : "\2xpq\3aa", lines[0].text);
        EXPECT_EQ(empty ? 2 : 0, lines[0].align);
        EXPECT_TRUE(lines[0].hardEnd);
    }
}

// Refusals change nothing: Delete on a column end in overwrite mode, and
// Backspace after a column start below a protected line (with a beep).
TEST_F(ColumnDelete, OverwriteModeAndAProtectedLineChangeNothing) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "aa\r\nbb");
    Column(0, "xy");
    Column(1, "pq");
    const std::vector<std::string> before = Texts(editor);
    {
        InstanceView inst(editor);
        inst->flagsA &= (uint16_t)~FlagA_InsertMode;
    }
    Goto(3, 0);
    Press(VK_DELETE);
    EXPECT_EQ(before, Texts(editor)) << "overwrite mode";
    {
        InstanceView inst(editor);
        inst->flagsA |= FlagA_InsertMode;
    }
    Goto(0, 0);
    CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0);
    Goto(1, 1);
    Press(VK_BACK);
    EXPECT_EQ(before, Texts(editor)) << "a protected line above";
    EXPECT_EQ((CaretAt{1, 1}), CaretOf(editor));
}

}  // namespace
