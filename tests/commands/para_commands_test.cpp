// The paragraph commands through the editor's messages: which lines a
// selection or the caret reaches, what each command changes, heights and
// the document height after spacing, and justified lines with indents.
#include "tests/commands/para_fixture.h"
#include "commands/para_tabs.h"
#include "store/long_pos.h"
#include "store/lx_notify_codes.h"
#include "store/tab_stops.h"

namespace {

constexpr int32_t kInch = 2540;

class ParaCommands : public ParaEditor {
protected:
    // A three-line paragraph between two one-line paragraphs, word wrap on.
    void ThreeLineParagraph() {
        WordWrap(true);
        std::string words;
        for (int i = 0; i < 12; ++i) words += "word ";
        SetText("before\r\n" + words + "\r\nafter");
        // Narrow the text until the middle paragraph takes three lines.
        for (int32_t width = 20000; width > 1000; width -= 250) {
            CheckedSend(editor, LX_SETTEXTWIDTH, width, 0);
            CheckedSend(editor, LX_RELAYOUT, 0, 0);
            if (Lines().size() == 5) break;
        }
        ASSERT_EQ(5u, Lines().size()) << "before, three lines, after";
    }
    std::vector<uint16_t> Bits(uint16_t mask) {
        std::vector<uint16_t> out;
        for (const LineInfo& l : Lines()) out.push_back(l.flags & mask);
        return out;
    }
};

TEST_F(ParaCommands, AlignmentReachesTheWholeCaretParagraph) {
    ASSERT_NO_FATAL_FAILURE(ThreeLineParagraph());
    Goto(1, 2);
    CheckedSend(editor, LX_SETMODIFIED, 0, 0);
    ASSERT_FALSE(CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    parent.clear();
    EXPECT_EQ(0, CheckedSend(editor, LX_SETALIGNMENT, 5, 0)) << "only the low two bits count";
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 1, 1, 0}), Bits(LineAlignMask));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETALIGNMENT, 0, 0));
    EXPECT_EQ(1u, Count(LXN_PARAFORMATCHANGED));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETSPACING, 2, 0));
    EXPECT_EQ((std::vector<uint16_t>{0, 0x200, 0x200, 0x200, 0}), Bits(LineSpacingMask));
    EXPECT_EQ(2, CheckedSend(editor, LX_GETSPACING, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETSPACING, 3, 0));
    EXPECT_EQ((std::vector<uint16_t>{0, 0x200, 0x200, 0x200, 0}), Bits(LineSpacingMask))
        << "there is no fourth spacing: nothing changes";
    EXPECT_FALSE(CheckedSend(editor, LX_GETMODIFIED, 0, 0)) << "no text changed";
    ExpectSound(editor);
}

// Protection and flag 0x2000 work on the selected lines only; alignment on
// the whole paragraphs; a selection end at column 0 of a lower line leaves
// that line out.
TEST_F(ParaCommands, SelectedLinesByCommand) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        uint16_t mask;
        uint32_t ac, al, cc, cl;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"ProtectInsideOneLine", LX_SETPARAPROTECTED, 0, LineProtected, 1, 2, 3, 2, {0, 0, 0x1000, 0, 0}},
        {"ProtectCaretAtColumn0Below", LX_SETPARAPROTECTED, 0, LineProtected, 1, 1, 0, 3,
         {0, 0x1000, 0x1000, 0, 0}},
        {"ProtectAnchorAtColumn0Below", LX_SETPARAPROTECTED, 0, LineProtected, 0, 3, 1, 1,
         {0, 0x1000, 0x1000, 0, 0}},
        {"Flag2000", LX_SETPARAFLAG2000, 1, LineFlag2000, 2, 0, 1, 2, {0x2000, 0x2000, 0x2000, 0, 0}},
        {"AlignWholeParagraphs", LX_SETALIGNMENT, 2, LineAlignMask, 1, 0, 1, 2, {2, 2, 2, 2, 0}},
        {"AlignCaretAtColumn0OfAOneLineParagraph", LX_SETALIGNMENT, 2, LineAlignMask, 1, 1, 0, 4,
         {0, 2, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ThreeLineParagraph());
        Select(c.ac, c.al, c.cc, c.cl);
        CheckedSend(editor, c.message, c.wParam, 0);
        EXPECT_EQ(c.expected, Bits(c.mask));
        ExpectSound(editor);
    }
}

TEST_F(ParaCommands, ProtectionNeedsASelection) {
    ASSERT_NO_FATAL_FAILURE(ThreeLineParagraph());
    Goto(1, 2);
    EXPECT_EQ(0, CheckedSend(editor, LX_SETPARAPROTECTED, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETPARAFLAG2000, 1, 0));
    EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 0, 0}), Bits(LineProtected | LineFlag2000));
    Select(0, 1, 2, 2);
    EXPECT_EQ(1, CheckedSend(editor, LX_SETPARAPROTECTED, 0, 0));
    EXPECT_EQ((std::vector<uint16_t>{0, 0x1000, 0x1000, 0, 0}), Bits(LineProtected));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETPARAPROTECTED, 7, 0)) << "non-zero: editable again";
    EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 0, 0}), Bits(LineProtected));
}

// Double spacing grows the lines, and the document height by the sum.
TEST_F(ParaCommands, SpacingChangesHeightsAndTheDocumentHeight) {
    ASSERT_NO_FATAL_FAILURE(ThreeLineParagraph());
    std::vector<LineInfo> before = Lines();
    int64_t height0;
    {
        InstanceView inst(editor);
        height0 = LongPosValue(inst->docHeight);
    }
    Goto(0, 4);
    ASSERT_EQ(0, CheckedSend(editor, LX_SETSPACING, 2, 0));
    std::vector<LineInfo> after = Lines();
    ASSERT_EQ(before.size(), after.size());
    int64_t sum = 0;
    for (size_t i = 0; i < after.size(); ++i) sum += after[i].height - before[i].height;
    EXPECT_GT(after[4].height, before[4].height);
    EXPECT_EQ(before[3].height, after[3].height);
    InstanceView inst(editor);
    EXPECT_EQ(height0 + sum, LongPosValue(inst->docHeight));
}

// A justified line fills exactly the width between its indents.
TEST_F(ParaCommands, JustifiedLineFillsTheIndentedWidth) {
    WordWrap(true);
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    SetText(words + "end");
    ASSERT_EQ(0, CheckedSend(editor, LX_SETALIGNMENT, 3, 0));
    const int32_t dpi = Printer().dpiX;
    IndentMoveRecord left = {kInch / 2, 0, 0, TabIndentLeft};
    ASSERT_EQ(1, CheckedSend(editor, LX_MOVEINDENT, 0, (LPARAM)&left));
    IndentMoveRecord right = {3 * kInch / 2, 0, 0, TabIndentRight};
    ASSERT_EQ(1, CheckedSend(editor, LX_MOVEINDENT, 0, (LPARAM)&right));
    ASSERT_GE(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 3);
    int32_t width = Screen(kvconv::UnitsToPixels(3 * kInch / 2, dpi, kInch) -
                           kvconv::UnitsToPixels(kInch / 2, dpi, kInch));
    for (uint32_t line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        uint16_t used;
        {
            InstanceView inst(editor);
            Goto(0, line);
            const TextLine* l = LineCacheGet(&inst->store, inst->heap, inst.get(), inst->caretLine.block,
                                             inst->caretLine.offset);
            ASSERT_TRUE(l);
            used = l->UsedLen;
        }
        // The trailing space hangs past the edge: the text before it ends there.
        EXPECT_EQ(width, CaretXAt(used - 1u, line) - CaretXAt(0, line));
    }
    ExpectSound(editor);
}

}  // namespace

namespace {

// With the anchor after the caret, an anchor at column 1 of the first line
// of a paragraph of several lines takes that paragraph in; at column 0 it
// does not. Word wrap is on, so the paragraphs are fitted again afterwards.
TEST_F(ParaCommands, TabStopOverAWrappedParagraphBelowTheCaret) {
    struct Case {
        const char* name;
        uint32_t anchorColumn;
        std::vector<bool> changed;  // per line
    } cases[] = {
        {"AnchorAtColumn1", 1, {true, true, true, true, false}},
        {"AnchorAtColumn0", 0, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ThreeLineParagraph());
        Select(c.anchorColumn, 1, 1, 0);
        int32_t p = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch / 4);
        ASSERT_NE(kMarkerRefused, p);
        ExpectSound(editor);
        ASSERT_EQ(5u, Lines().size());
        for (uint32_t line = 0; line < 5; ++line)
            EXPECT_EQ(c.changed[line], !Positions(FormatAt(line), TabLeft).empty()) << "line " << line;
    }
}

}  // namespace
