// The caret line read and changed directly, and the caret placed on a line
// and column, through the editor window's messages with the consistency
// check after each. Line heights and the view height are read back from the
// editor's own records, never assumed.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/page_format.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kW = 300, kH = 200;

struct CaretAt {
    uint32_t column, line;
    bool operator==(const CaretAt& o) const { return column == o.column && line == o.line; }
};
// GoogleTest finds this by argument lookup, so it has to stay in CaretAt's namespace; without it a
// failed comparison prints raw bytes instead of "(2, 3)".
std::ostream& operator<<(std::ostream& os, const CaretAt& c) { return os << "(" << c.column << ", " << c.line << ")"; }

// GoogleTest builds a fresh fixture for every test, so flags and records that one test writes by
// hand never reach the next. The helpers reach the editor in two ways: through window messages,
// and through InstanceView straight into its records.
class CaretLine : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        InstanceView inst(editor);
        ASSERT_TRUE(inst->flagsB & FlagB_DocReady);
        // With word wrap off a long line is not broken up, so line n of the text given to SetText
        // is also line n for the messages and helpers.
        inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    }
    // This runs even when SetUp fails, so editor may still be null here. The editor is destroyed
    // before the members are, while the parent window it notifies still exists.
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    // Setting text counts as a change, so the modified mark and the recorded notifications are
    // reset. A later LX_GETMODIFIED answer of 1 then comes from the message under test.
    void SetText(const char* text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text);
        SendMessageA(editor, LX_SETMODIFIED, 0, 0);
        parent.clear();
    }
    CaretAt Caret() {
        auto pair = (const ResultPair*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
        // A zero answer becomes (65535, 65535), a position no test expects, so it shows up as a
        // failed comparison and not as a null read. The pair is copied out at once, so no later
        // message can change what the caller holds.
        return pair ? CaretAt{pair->first, pair->second} : CaretAt{0xFFFF, 0xFFFF};
    }
    // The assertion leaves only this helper, not the test that called it. The answer must be 1, so
    // a test that expects a refusal sends LX_GOTOLINE itself.
    void Goto(uint16_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    std::string Text() {
        char text[512];
        memset(text, 0, sizeof text);
        SendMessageA(editor, WM_GETTEXT, sizeof text, (LPARAM)text);
        return text;
    }
    // The record of line n (counted from the first line).
    TextLine Line(uint32_t n) {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        TextLine* last = LineCacheGet(ts, inst->heap, inst.get(), 0, 0);
        BlockRef ref = {last->nextBlock, last->nextOffset};
        TextLine line = {};
        for (uint32_t i = 0;; ++i) {
            TextLine* l = LineCacheGet(ts, inst->heap, inst.get(), ref.block, ref.offset);
            if (!l) break;
            // The record is copied so that the caller gets a value and not a pointer into the
            // store that outlives this view of the instance.
            line = *l;
            // The last-line check keeps the walk from going round the ring. With three lines, n =
            // 5 stops at i = 2 and gives the last line.
            if (i == n || IsLastLine(ref.block, ref.offset)) break;
            ref = BlockRef{l->nextBlock, l->nextOffset};
        }
        return line;
    }
    // Writes the flags into line n's record behind the editor's back: no page count, height or
    // caret value follows, so a test that depends on one sets it or moves the caret afterwards. n
    // must be below the line count, because the walk would go round to the first line again.
    void ChangeLineFlags(uint32_t n, uint16_t set, uint16_t clear) {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        TextLine* last = LineCacheGet(ts, inst->heap, inst.get(), 0, 0);
        BlockRef ref = {last->nextBlock, last->nextOffset};
        TextLine* l = LineCacheGet(ts, inst->heap, inst.get(), ref.block, ref.offset);
        for (uint32_t i = 0; i < n && l; ++i) {
            ref = BlockRef{l->nextBlock, l->nextOffset};
            l = LineCacheGet(ts, inst->heap, inst.get(), ref.block, ref.offset);
        }
        ASSERT_TRUE(l);
        // Clearing comes after setting, so a bit named in both masks ends up clear.
        l->flags = (uint16_t)((l->flags | set) & ~clear);
    }
    // The room one shown line takes. The sum of this over the shown lines above the caret is what
    // the tests expect caretLineY to be while the view has not scrolled.
    static int32_t Height(const TextLine& l) { return l.ascent + l.descent; }
    // The y is measured from the top of the view, not of the document, so it can stay the same
    // while the caret's line number grows by 40.
    int32_t CaretY() {
        InstanceView inst(editor);
        return inst->caretLineY;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// ---- The caret line's text: every buffer size against the two messages.
TEST_F(CaretLine, LineTextIsCutToTheBufferAndAlwaysTerminated) {
    SetText("uno dos\r\n\r\ntres");
    const std::string mark(1, '\xA4');
    // The answer counts the terminator when text was copied: size 4 on "uno dos" gives "uno" plus
    // a zero byte, answer 4. When no text is left the answer is 0 although a terminator is
    // written, so the written field tells that 0 from the one for a size of 0.
    struct Case {
        uint32_t line;
        uint16_t column;
        UINT message;
        uint16_t size;
        int answer;
        std::string text;  // what the buffer holds before the marker bytes
        bool written;      // false: nothing at all is written
    } cases[] = {
        // From column 0 of "uno dos".
        {0, 0, LX_GETLINETEXT, 0, 0, "", false},
        {0, 0, LX_GETLINETEXT, 1, 1, std::string(1, '\0'), true},
        {0, 0, LX_GETLINETEXT, 4, 4, std::string("uno") + '\0', true},
        {0, 0, LX_GETLINETEXT, 8, 8, std::string("uno dos") + '\0', true},
        {0, 0, LX_GETLINETEXT, 40, 8, std::string("uno dos") + '\0', true},
        // From the caret column.
        {0, 4, LX_GETLINETEXTFROMCARET, 2, 2, std::string("d") + '\0', true},
        {0, 4, LX_GETLINETEXTFROMCARET, 4, 4, std::string("dos") + '\0', true},
        {0, 4, LX_GETLINETEXTFROMCARET, 0, 0, "", false},
        {0, 4, LX_GETLINETEXT, 3, 3, std::string("un") + '\0', true},
        // At and beyond the line's end, and an empty line: an empty string.
        {0, 7, LX_GETLINETEXTFROMCARET, 5, 0, std::string(1, '\0'), true},
        {0, 12, LX_GETLINETEXTFROMCARET, 5, 0, std::string(1, '\0'), true},
        {1, 0, LX_GETLINETEXT, 5, 0, std::string(1, '\0'), true},
        {1, 0, LX_GETLINETEXT, 0, 0, "", false},
        // The last line's stored text ends with the paragraph mark.
        {2, 0, LX_GETLINETEXT, 10, 6, "tres" + mark + '\0', true},
        {2, 2, LX_GETLINETEXTFROMCARET, 3, 3, std::string("es") + '\0', true},
    };
    for (const Case& c : cases) {
        Goto(c.column, c.line);
        ASSERT_EQ(Caret(), (CaretAt{c.column, c.line}));
        unsigned char buffer[64];
        // The marker fill makes untouched bytes recognisable. The comparison below covers the text
        // with its terminator, and each byte after it must still be the marker; for a size of 0
        // that is the whole buffer.
        memset(buffer, kMarker, sizeof buffer);
        EXPECT_EQ(c.answer, CheckedSend(editor, c.message, c.size, (LPARAM)buffer))
            << "line " << c.line << " column " << c.column << " size " << c.size;
        size_t n = c.written ? c.text.size() : 0;
        EXPECT_EQ(0, memcmp(buffer, c.text.data(), n)) << "size " << c.size;
        for (size_t i = n; i < sizeof buffer; ++i)
            ASSERT_EQ(kMarker, buffer[i]) << "written past the text at " << i << ", size " << c.size;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINETEXT, 10, 0)) << "no buffer";
}

TEST_F(CaretLine, LineLengthLeavesTheLastLinesMarkOutOnlyWhenNamedExactly) {
    SetText("uno dos\r\n\r\ntres");
    EXPECT_EQ(7, CheckedSend(editor, LX_GETLINELENGTH, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINELENGTH, 0, 1));
    EXPECT_EQ(4, CheckedSend(editor, LX_GETLINELENGTH, 0, 2)) << "the last line without its mark";
    EXPECT_EQ(5, CheckedSend(editor, LX_GETLINELENGTH, 0, 3)) << "past the end: the full stored length";
    EXPECT_EQ(5, CheckedSend(editor, LX_GETLINELENGTH, 0, 0x7FFFFFFF));
    // Walked back from the caret line as well.
    Goto(0, 2);
    EXPECT_EQ(7, CheckedSend(editor, LX_GETLINELENGTH, 0, 0));
    EXPECT_EQ(Caret(), (CaretAt{0, 2})) << "the caret stays";
}

// ---- The characters around the caret; 13 and 10 stand for line ends.
TEST_F(CaretLine, CaretCharsFollowTheColumnAndTheLineEnd) {
    SetText("ab\r\n\r\ncd");
    struct Case {
        uint32_t line;
        uint16_t column;
        // The answer packs the byte after the caret into the high byte and the one before into the
        // low byte: between 'a' and 'b' it is 0x6261. A line end takes one position after the
        // text, so in "ab" it is after column 2, before column 3, and out of reach at column 4.
        int before, after;
    } cases[] = {
        {0, 0, 0, 'a'},  {0, 1, 'a', 'b'}, {0, 2, 'b', 13}, {0, 3, 13, 0}, {0, 4, 0, 0},
        {1, 0, 0, 13},   {1, 1, 13, 0},    {1, 2, 0, 0},
        {2, 1, 'c', 'd'}, {2, 2, 'd', 0xA4},  // the last line's stored mark
    };
    for (const Case& c : cases) {
        Goto(c.column, c.line);
        EXPECT_EQ((c.after << 8) | c.before, CheckedSend(editor, LX_GETCARETCHARS, 0, 0))
            << "line " << c.line << " column " << c.column;
    }
    // A line that continues its paragraph has no end character; a hard
    // line end inside a paragraph stands as 10.
    ChangeLineFlags(0, LineContinues, LineHardEnd);
    Goto(2, 0);
    EXPECT_EQ('b', CheckedSend(editor, LX_GETCARETCHARS, 0, 0));
    // LineContinues alone suppressed the end character; adding LineHardEnd to it brings one back,
    // as 10 where a paragraph's end gives 13.
    ChangeLineFlags(0, LineContinues | LineHardEnd, 0);
    Goto(2, 0);
    EXPECT_EQ((10 << 8) | 'b', CheckedSend(editor, LX_GETCARETCHARS, 0, 0));
    Goto(3, 0);
    EXPECT_EQ(10, CheckedSend(editor, LX_GETCARETCHARS, 0, 0));
}

// ---- Placing the caret.
TEST_F(CaretLine, GotoLineWalksForwardAndBackAndClampsAtTheEnd) {
    SetText("uno\r\ndos\r\ntres\r\ncuatro\r\ncinco");
    Goto(2, 3);
    EXPECT_EQ(Caret(), (CaretAt{2, 3}));
    EXPECT_EQ(CaretY(), Height(Line(0)) + Height(Line(1)) + Height(Line(2)));
    // Typing shows that the insertion point itself moved and not only the reported position.
    SendMessageA(editor, WM_CHAR, 'x', 1);
    EXPECT_EQ(Text(), "uno\r\ndos\r\ntres\r\ncuxatro\r\ncinco");
    // Back, to a column beyond the line's end: it stands.
    Goto(9, 1);
    EXPECT_EQ(Caret(), (CaretAt{9, 1}));
    EXPECT_EQ(CaretY(), Height(Line(0)));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETCARETCHARS, 0, 0)) << "beyond the end";
    // Beyond the document: the last line, before its paragraph mark.
    Goto(40, 1000);
    EXPECT_EQ(Caret(), (CaretAt{5, 4}));
    SendMessageA(editor, WM_CHAR, 'y', 1);
    EXPECT_EQ(Text(), "uno\r\ndos\r\ntres\r\ncuxatro\r\ncincoy");
    // The first line, column 0: the caret line y is 0 again.
    Goto(0, 0);
    EXPECT_EQ(Caret(), (CaretAt{0, 0}));
    EXPECT_EQ(CaretY(), 0);
}

TEST_F(CaretLine, GotoLineCountsHiddenLinesButNotTheirHeight) {
    SetText("uno\r\ndos\r\ntres\r\ncuatro");
    ChangeLineFlags(1, LineHidden, 0);
    Goto(0, 2);
    EXPECT_EQ(Caret(), (CaretAt{0, 2}));
    EXPECT_EQ(CaretY(), Height(Line(0))) << "the hidden line takes no room";
    Goto(0, 0);
    // LineHidden is cleared together with LineDisplay, which shows that a missing LineDisplay is
    // enough on its own to take the height away.
    ChangeLineFlags(1, 0, LineDisplay | LineHidden);
    Goto(0, 2);
    EXPECT_EQ(CaretY(), Height(Line(0))) << "a line not displayed takes no room";
    Goto(0, 0);
    ChangeLineFlags(1, LineDisplay, 0);
    Goto(0, 2);
    EXPECT_EQ(CaretY(), Height(Line(0)) + Height(Line(1)));
}

TEST_F(CaretLine, GotoLineCountsPagesAndDropsTheSelection) {
    SetText("uno\r\ndos\r\ntres\r\ncuatro");
    ChangeLineFlags(0, LinePageBreak, 0);
    ChangeLineFlags(1, LinePageStart, 0);
    Goto(0, 3);
    {
        InstanceView inst(editor);
        EXPECT_EQ(2, inst->caretPage) << "a hard break and a pagination break passed";
        // The selection flags are set by hand, without a real selection; the next jump has to
        // clear them both.
        inst->flagsB |= FlagB_Selection | FlagB_BlockUndo;
    }
    Goto(1, 1);
    {
        InstanceView inst(editor);
        EXPECT_EQ(1, inst->caretPage);
        EXPECT_FALSE(inst->flagsB & FlagB_BlockUndo);
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    Goto(0, 0);
    InstanceView inst(editor);
    EXPECT_EQ(0, inst->caretPage);
}

TEST_F(CaretLine, GotoLineIsRefusedWhileAFieldIsEditedInPlace) {
    SetText("uno\r\ndos");
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_FieldEditing;
    }
    // Sent directly because the Goto helper insists on an answer of 1. The caret must stay at its
    // start position.
    EXPECT_EQ(0, CheckedSend(editor, LX_GOTOLINE, 2, 1));
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
    }
    EXPECT_EQ(Caret(), (CaretAt{0, 0}));
}

// A jump within the view moves the caret line y and repaints nothing; a jump
// beyond the view's bottom repaints the whole view and keeps the caret on
// the view's last whole line.
TEST_F(CaretLine, GotoLineRepaintsTheViewOnlyWhenTheCaretLeavesIt) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "linea " + std::to_string(i) + "\r\n";
    text += "fin";
    SetText(text.c_str());
    MemorySurface surface(kW, kH);
    ASSERT_EQ(0, CheckedSend(editor, LX_SETOUTPUTDC, (WPARAM)surface.dc, 0));
    int32_t h = Height(Line(0)), viewHeight;
    {
        InstanceView inst(editor);
        viewHeight = inst->viewHeight;
    }
    ASSERT_GT(h, 0);
    const uint32_t lastWhole = (uint32_t)(viewHeight / h - 1);  // its bottom is still in the view
    ASSERT_GT(lastWhole, 2u);

    // Solid blue is the untouched state: the sampled pixel keeps it until the editor paints the
    // view.
    surface.Fill(RGB(0, 0, 255));
    Goto(3, lastWhole);
    EXPECT_EQ(CaretY(), (int32_t)lastWhole * h);
    EXPECT_EQ(surface.At(kW - 30, 5), RGB(0, 0, 255)) << "nothing repainted";

    Goto(3, lastWhole + 40);
    EXPECT_EQ(Caret(), (CaretAt{3, lastWhole + 40}));
    EXPECT_EQ(CaretY(), (int32_t)lastWhole * h) << "the caret line y stays";
    EXPECT_NE(surface.At(kW - 30, 5), RGB(0, 0, 255)) << "the view was repainted";

    // Back up above the view's top: the caret line goes to the top.
    surface.Fill(RGB(0, 0, 255));
    Goto(0, 2);
    EXPECT_EQ(CaretY(), 0);
    EXPECT_NE(surface.At(kW - 30, 5), RGB(0, 0, 255));
    // The surface is a local and goes before TearDown destroys the editor, so the editor has to
    // let go of its DC first.
    CheckedSend(editor, LX_SETOUTPUTDC, 0, 0);
}

// The relative caret move goes through the caret position and the line
// placement of the window itself.
TEST_F(CaretLine, MoveCaretByAddsToTheCaretPosition) {
    SetText("uno dos tres\r\ncuatro cinco\r\nseis");
    Goto(5, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVECARETBY, (WPARAM)-1, 0));
    EXPECT_EQ(Caret(), (CaretAt{4, 0}));
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVECARETBY, 2, 1));
    EXPECT_EQ(Caret(), (CaretAt{6, 1}));
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVECARETBY, (WPARAM)-50, (LPARAM)-50));
    EXPECT_EQ(Caret(), (CaretAt{0, 0})) << "stops at the document's start";
}

// The caret move the dispatcher makes after an insertion lands over the
// inserted anchor; a refused insertion leaves the caret where it was.
TEST_F(CaretLine, AFieldInsertionMovesTheCaretOverItsAnchor) {
    SetText("uno\r\ndos");
    Goto(1, 1);
    EXPECT_EQ(0, CheckedSend(editor, LX_INSERTFIELD, 9, (LPARAM) "Nueve")) << "ids below 10 are refused";
    EXPECT_EQ(Caret(), (CaretAt{1, 1}));
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    EXPECT_EQ(Caret(), (CaretAt{2, 1}));
    char line[16];
    memset(line, kMarker, sizeof line);
    // The 6 bytes are 'd', the anchor byte 1, 'o', 's', the paragraph mark and the terminator.
    // They are read from column 0 although the caret stands at column 2.
    EXPECT_EQ(6, CheckedSend(editor, LX_GETLINETEXT, sizeof line, (LPARAM)line));
    EXPECT_EQ(0, memcmp(line, "d\x01os\xA4", 6));
    EXPECT_EQ(('o' << 8) | 1, CheckedSend(editor, LX_GETCARETCHARS, 0, 0)) << "the anchor is before the caret";
}

// ---- The page break after the caret line.
TEST_F(CaretLine, TogglingThePageBreakCountsPagesAndMovesTheCaretDown) {
    SetText("uno\r\ndos\r\ntres");
    uint16_t pages;
    int64_t docHeight;
    {
        InstanceView inst(editor);
        pages = inst->pageCount;
        docHeight = LongPosValue(inst->docHeight);
        // 77 is beyond a document of three lines, so the 0 read back later must have been written
        // by the toggle.
        inst->restartLineNumber = 77;
        inst->restartBits = kRestartAcceptAny;
    }
    int32_t before = Height(Line(0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETPAGEBREAK, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0));
    EXPECT_EQ(Caret(), (CaretAt{0, 1})) << "one line down";
    // The page counters through their message: caret page low, page count high.
    LRESULT counters = CheckedSend(editor, LX_GETPAGES, 0, 0);
    EXPECT_EQ(HIWORD(counters), pages + 1);
    EXPECT_EQ(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 3);
    int32_t after = Height(Line(0));
    EXPECT_NE(before, after) << "the break line has its own height";
    {
        InstanceView inst(editor);
        EXPECT_EQ(pages + 1, inst->pageCount);
        // The document grows or shrinks by exactly the change in the break line's own height; no
        // line is added, as the line count of 3 shows.
        EXPECT_EQ(docHeight + (after - before), LongPosValue(inst->docHeight));
        EXPECT_EQ(0u, inst->restartLineNumber) << "pagination restarts at the line";
        EXPECT_TRUE(inst->restartBits & kRestartOutOfDate);
    }
    EXPECT_EQ(1, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    Goto(0, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_GETPAGEBREAK, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0));
    Goto(0, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_GETPAGEBREAK, 0, 0));
    EXPECT_EQ(before, Height(Line(0)));
    InstanceView inst(editor);
    EXPECT_EQ(pages, inst->pageCount);
    EXPECT_EQ(docHeight, LongPosValue(inst->docHeight));
}

TEST_F(CaretLine, APaginationBreakBecomesHardWithoutANewPage) {
    SetText("uno\r\ndos\r\ntres");
    ChangeLineFlags(1, LinePageStart, 0);
    {
        InstanceView inst(editor);
        // The flag written above does not count a page by itself, so the count is set to match it:
        // two pages, parted by the pagination break. Turning that break into a hard one keeps 2,
        // and removing the hard one leaves 1.
        inst->pageCount = 2;
    }
    Goto(0, 1);
    EXPECT_EQ(1, CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0));
    EXPECT_FALSE(Line(1).flags & LinePageStart);
    {
        InstanceView inst(editor);
        EXPECT_EQ(2, inst->pageCount);
    }
    Goto(0, 1);
    EXPECT_EQ(0, CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0));
    EXPECT_FALSE(Line(1).flags & (LinePageStart | LinePageBreak));
    InstanceView inst(editor);
    EXPECT_EQ(1, inst->pageCount);
}

// ---- Line ends of the whole document.
TEST_F(CaretLine, SetAllLineEndsRewritesEveryLineButTheLast) {
    SetText("uno\r\ndos\r\ntres");
    // 0 gives soft breaks and 1 gives paragraph ends. The two getters report on the caret line
    // only, hence a Goto before each pair.
    EXPECT_EQ(0, CheckedSend(editor, LX_SETALLLINEENDS, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    for (uint32_t n = 0; n < 2; ++n) {
        Goto(0, n);
        EXPECT_EQ(0, CheckedSend(editor, LX_GETLINEENDSPARA, 0, 0)) << n;
        EXPECT_EQ(1, CheckedSend(editor, LX_GETLINESOFTBREAK, 0, 0)) << n;
    }
    Goto(0, 2);
    EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEENDSPARA, 0, 0)) << "the last line keeps its end";
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINESOFTBREAK, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETALLLINEENDS, 1, 0));
    for (uint32_t n = 0; n < 2; ++n) {
        Goto(0, n);
        EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEENDSPARA, 0, 0)) << n;
        EXPECT_EQ(0, CheckedSend(editor, LX_GETLINESOFTBREAK, 0, 0)) << n;
    }
    EXPECT_EQ(Text(), "uno\r\ndos\r\ntres") << "no text changes";
}

// ---- Bytes over the caret line's text.
TEST_F(CaretLine, OverwriteNeverGrowsTheLine) {
    SetText("uno dos\r\ntres");
    Goto(1, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_OVERWRITEATCARET, 2, (LPARAM) "XY"));
    EXPECT_EQ(Text(), "uXY dos\r\ntres");
    EXPECT_EQ(Caret(), (CaretAt{1, 0})) << "the caret stays";
    EXPECT_EQ(1, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    Goto(4, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_OVERWRITEATCARET, 3, (LPARAM) "DOS")) << "an exact fit";
    Goto(5, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 3, (LPARAM) "abc")) << "one byte past the end";
    Goto(9, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 1, (LPARAM) "z")) << "beyond the end";
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 1, 0)) << "no bytes";
    EXPECT_EQ(Text(), "uXY DOS\r\ntres");
    // The last line's paragraph mark is never covered.
    Goto(2, 1);
    // The stored length is 5 with the mark, so 2 + 3 would fit the bytes; it is refused because
    // the limit on the last line is 4, the length without the mark.
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 3, (LPARAM) "ESX"));
    EXPECT_EQ(1, CheckedSend(editor, LX_OVERWRITEATCARET, 2, (LPARAM) "ES"));
    EXPECT_EQ(Text(), "uXY DOS\r\ntrES");
    // Control bytes would stand for objects without their runs.
    Goto(0, 0);
    // One control byte refuses the whole run: the 'a' in front of it is not written either.
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 2, (LPARAM) "a\x09"));
    EXPECT_EQ(Text(), "uXY DOS\r\ntrES");
}

TEST_F(CaretLine, OverwriteLeavesAnchorsAndProtectedLinesAlone) {
    SetText("uno\r\ndos");
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    Goto(0, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 2, (LPARAM) "AB")) << "the field's anchor stays";
    Goto(1, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_OVERWRITEATCARET, 2, (LPARAM) "AB"));
    // The sense is inverted: 0 turns protection on and a nonzero value lifts it.
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_OVERWRITEATCARET, 1, (LPARAM) "C")) << "protected";
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG1000, 1, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_OVERWRITEATCARET, 1, (LPARAM) "C"));
    char line[16];
    EXPECT_EQ(5, CheckedSend(editor, LX_GETLINETEXT, sizeof line, (LPARAM)line));
    // The literal is in two pieces because "\x01CBo" would take C and B as further hex digits. The
    // 5 bytes are the anchor, "CBo" and the terminator.
    EXPECT_EQ(0, memcmp(line, "\x01" "CBo", 5));
}

// ---- A new line after the caret line.
TEST_F(CaretLine, OpenLineAfterTheCaretLineSplitsAtItsEnd) {
    SetText("uno\r\ndos");
    Goto(1, 0);
    // The caret is at column 1, yet "uno" stays whole: the break goes in at the line's end, and
    // the caret lands on the new empty line.
    EXPECT_EQ(1, CheckedSend(editor, LX_OPENLINEAFTERCARET, 0, 0));
    EXPECT_EQ(Caret(), (CaretAt{0, 1}));
    EXPECT_EQ(Text(), "uno\r\n\r\ndos");
    SendMessageA(editor, WM_CHAR, 'x', 1);
    EXPECT_EQ(Text(), "uno\r\nx\r\ndos");
    // On the last line the new line comes before the paragraph mark's line.
    Goto(0, 2);
    EXPECT_EQ(1, CheckedSend(editor, LX_OPENLINEAFTERCARET, 0, 0));
    EXPECT_EQ(Caret(), (CaretAt{0, 3}));
    EXPECT_EQ(Text(), "uno\r\nx\r\ndos\r\n");
}

// ---- The caret line's flags.
TEST_F(CaretLine, CaretLineFlagsAreSetAndReadOnTheCaretLineOnly) {
    SetText("uno\r\ndos");
    // An ordinary line answers 1 here, and 0 means protected, whereas LX_GETLINEFLAG2000 answers 1
    // only once its flag has been set.
    EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEFLAG1000, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINEFLAG1000, 0, 0)) << "protected";
    EXPECT_EQ(0, CheckedSend(editor, LX_GETMODIFIED, 0, 0)) << "no modified mark";
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG2000, 1, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEFLAG2000, 0, 0));
    Goto(0, 1);
    EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEFLAG1000, 0, 0)) << "the other line is untouched";
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINEFLAG2000, 0, 0));
    {
        InstanceView inst(editor);
        inst->restartLineNumber = 77;
        inst->restartBits = kRestartAcceptAny;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG2000, 1, 0));
    {
        InstanceView inst(editor);
        EXPECT_EQ(1u, inst->restartLineNumber) << "pagination restarts at the caret line";
        EXPECT_TRUE(inst->restartBits & kRestartOutOfDate);
    }
    Goto(0, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG2000, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINEFLAG2000, 0, 0));
    // Any nonzero value counts as set: 7 is read back as 1.
    EXPECT_EQ(0, CheckedSend(editor, LX_SETLINEFLAG1000, 7, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEFLAG1000, 0, 0)) << "editable again";
    EXPECT_EQ(1, CheckedSend(editor, LX_GETLINEENDSPARA, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETLINESOFTBREAK, 0, 0));
}

// ---- The in-place field editor's height change shifts the caret line.
TEST_F(CaretLine, TheCaretLineYShiftsWithTheFieldEditor) {
    SetText("uno\r\ndos\r\ntres");
    Goto(0, 2);
    int32_t y = CaretY();
    ASSERT_GT(y, 0);
    // A plain static window takes the field editor's place, so the test sees only how the message
    // moves it and the caret line.
    HWND stand = CreateWindowExA(0, "STATIC", "", WS_CHILD, 10, 20, 50, 10, editor, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(stand);
    {
        InstanceView inst(editor);
        inst->fieldEditor = stand;
        inst->flagsB |= FlagB_FieldEditing;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVEFIELDEDITOR, 5, 0));
    EXPECT_EQ(CaretY(), y + 5);
    // With y = 32 the caret line went to 37, and the step of -1000 is cut to -37 so that it stops
    // at 0. The window moves by the same cut step, from top 25 to -12, which keeps the two
    // aligned.
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVEFIELDEDITOR, (WPARAM)-1000, 0));
    EXPECT_EQ(CaretY(), 0) << "not above the view";
    RECT r;
    GetWindowRect(stand, &r);
    // GetWindowRect answers in screen coordinates, while the child was placed in the editor's
    // client coordinates.
    MapWindowPoints(nullptr, editor, (POINT*)&r, 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20 + 5 - (y + 5)) << "moved by what was applied";
    {
        InstanceView inst(editor);
        // The handle is taken back before the window is destroyed, so the editor is not left
        // holding a dead one. The message below shows that the caret line shifts with no field
        // editor too: 0 + 3 = 3.
        inst->fieldEditor = nullptr;
        inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVEFIELDEDITOR, 3, 0));
    EXPECT_EQ(CaretY(), 3);
    DestroyWindow(stand);
}

}  // namespace
