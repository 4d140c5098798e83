// Typing: characters at the caret in the insertion format, Return, refusals
// on protected lines, the line-length limit and the type-ahead of waiting
// characters.
#include "tests/store/layout_fixture.h"
#include "store/lx_notify_codes.h"
#include "editor/caret_display.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "tests/common/recorder.h"

namespace {

struct RunInfo {
    uint16_t type;
    uint16_t length;
    uint8_t style;
};

std::vector<RunInfo> Runs(LayoutDoc& d, uint32_t lineNumber) {
    std::vector<RunInfo> out;
    BlockRef ref{};
    TextLine line;
    if (!d.LineAt(lineNumber, &ref, &line)) return out;
    uint16_t b = line.firstRunBlock, o = line.firstRunOffset;
    for (int guard = 0; o && guard < 10000; ++guard) {
        StyleRun* r = RunCacheGet(d.ts(), d.heap(), d.inst, b, o);
        if (!r) break;
        out.push_back({r->type, r->wStyleLen, r->style});
        b = r->nextBlock;
        o = r->nextOffset;
    }
    PoolCacheRelease(d.ts(), d.heap());
    return out;
}

class LayoutTyping : public ::testing::Test {
protected:
    LayoutDoc d;
    void TearDown() override { d.Close(); }
};

TEST_F(LayoutTyping, CharactersEnterAtTheCaretInTheInsertionFormat) {
    d.Open(60000);
    d.TypeText("hello");
    d.Check("typed");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"hello"}));
    EXPECT_EQ(d.inst->caretColumn, 5);
    EXPECT_TRUE(d.inst->flagsB & FlagB_Modified);

    // Bold text in the middle: its own run between the two halves.
    d.Caret(0, 2);
    CharFormat cf = {};
    cf.size = 48;
    strcpy(cf.lf.lfFaceName, "Arial");
    uint16_t bold = d.ts()->fontTable->FontTableLookup(&cf, RunBold, 2);
    ASSERT_LT(bold, kFontNotFound);
    d.inst->insStyle = RunBold;
    d.inst->insFont = bold;
    d.TypeText("XY");
    d.Check("bold typed");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"heXYllo"}));
    EXPECT_EQ(d.inst->caretColumn, 4);
    auto runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].length, 2);
    EXPECT_EQ(runs[0].style, 0);
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_EQ(runs[1].style, RunBold);
    EXPECT_EQ(runs[2].length, 3);
    EXPECT_EQ(runs[2].style, 0);

    // Typing on at the end of the bold run lengthens it.
    d.TypeText("Z");
    runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].length, 3);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"heXYZllo"}));
}

TEST_F(LayoutTyping, OverwriteReplacesButNeverTheDocumentEnd) {
    d.Open(60000);
    d.TypeText("abcd");
    d.inst->flagsA &= (uint16_t)~FlagA_InsertMode;
    d.Caret(0, 1);
    d.TypeText("XY");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"aXYd"}));
    d.TypeText("ZW");  // the second one appends at the line's end
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"aXYZW"}));
    d.Check("overwrite");
}

TEST_F(LayoutTyping, VirtualSpaceIsPaddedWithBlanksBeforeTheMark) {
    d.Open(60000);
    d.TypeText("0123456789");
    d.inst->caretColumn = 40;  // past the line's end
    d.TypeText("x");
    d.Check("padded");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"0123456789" + std::string(30, ' ') + "x"}));
    EXPECT_EQ(d.inst->caretColumn, 41);
}

TEST_F(LayoutTyping, ReturnSplitsTheLine) {
    d.Open(60000);
    d.TypeText("hello world");
    d.Caret(0, 6);
    ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
    d.Check("split");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"hello ", "world"}));
    EXPECT_EQ(DocLineCount(d.inst), 2u);
    EXPECT_EQ(d.inst->caretLineNumber, 1u);
    EXPECT_EQ(d.inst->caretColumn, 0);
    EXPECT_EQ(d.CaretChar(), 'w');
    BlockRef ref{};
    TextLine first;
    ASSERT_TRUE(d.LineAt(0, &ref, &first));
    EXPECT_TRUE(first.flags & LineHardEnd);
    EXPECT_FALSE(first.flags & LineContinues);

    // Return at column 0 gives an empty line above, with a run of its own.
    d.Caret(1, 0);
    ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
    d.Check("split at 0");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"hello ", "", "world"}));
    EXPECT_EQ(Runs(d, 1).size(), 1u);
    EXPECT_EQ(d.inst->caretLineNumber, 2u);

    // A line break inside the paragraph: the head continues it.
    d.Caret(2, 2);
    ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 0), 1);
    ASSERT_TRUE(d.LineAt(2, &ref, &first));
    EXPECT_TRUE(first.flags & LineHardEnd);
    EXPECT_TRUE(first.flags & LineContinues);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"hello ", "", "wo", "rld"}));
    d.Check("line break");
}

TEST_F(LayoutTyping, ProtectedLineRefusesAndChangesNothing) {
    d.Open(60000);
    d.TypeText("abc");
    TextLine* l = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    l->flags |= LineProtected;
    PoolCacheRelease(d.ts(), d.heap());
    d.inst->flagsB &= (uint16_t)~FlagB_Modified;
    int64_t height = LongPosValue(d.inst->docHeight);
    EXPECT_EQ(d.Type('x'), 1);
    EXPECT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"abc"}));
    EXPECT_EQ(d.inst->caretColumn, 3);
    EXPECT_EQ(DocLineCount(d.inst), 1u);
    EXPECT_FALSE(d.inst->flagsB & FlagB_Modified);
    EXPECT_EQ(LongPosValue(d.inst->docHeight), height);
    d.Check("refused");

    // Protected lines editable: the same key goes in.
    d.inst->flagsD |= FlagD_ProtectedEditable;
    EXPECT_EQ(d.Type('x'), 1);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"abcx"}));
}

// Builds one line of n bytes of 'a' (word wrap off).
void LongLine(LayoutDoc& d, uint32_t n) {
    d.inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    std::string chunk(1000, 'a');
    while (n > 0) {
        uint16_t k = (uint16_t)(n < 1000 ? n : 1000);
        TextLine* line = LineCacheGet(d.ts(), d.heap(), d.inst, d.inst->caretLine.block, d.inst->caretLine.offset);
        ASSERT_EQ(TextInsertBytes(d.window, d.ts(), d.inst, d.heap(), line, (const uint8_t*)chunk.data(), k, 0), 1);
        PoolCacheRelease(d.ts(), d.heap());
        n -= k;
    }
}

TEST_F(LayoutTyping, LineNeverReachesTheLimit) {
    struct Case {
        uint32_t length;
        uint16_t column;
        int keys;
    } cases[] = {
        {16360, 16360, 40},  // at the end of a nearly full line
        {16370, 8000, 3},    // in the middle: split there, the character ends the head
    };
    for (const Case& c : cases) {
        LayoutDoc doc;
        doc.Open(60000);
        LongLine(doc, c.length);
        doc.inst->caretColumn = c.column;
        std::string typed;
        for (int i = 0; i < c.keys; ++i) {
            char ch = (char)('A' + i % 26);
            typed += ch;
            ASSERT_EQ(doc.Type(ch), 1);
            for (auto& l : doc.Lines()) ASSERT_LT(l.size() + 1, 16384u);
        }
        doc.Check("long line");
        std::string expected = std::string(c.length, 'a');
        expected.insert(c.column, typed);
        EXPECT_EQ(doc.Joined(), expected);
        // One split, however many keys.
        EXPECT_EQ(DocLineCount(doc.inst), 2u);
        if (c.column == 8000) {
            EXPECT_EQ(doc.Lines()[0], std::string(8000, 'a') + typed);
        }
        doc.Close();
    }
}

TEST_F(LayoutTyping, WaitingCharactersGoInBeforeOneLayout) {
    d.Open(60000);
    MSG m;
    while (PeekMessageA(&m, d.window, 0, 0, PM_REMOVE)) {
    }
    // A key held: the editor saw it go down, and key-downs and characters
    // wait in the queue.
    d.inst->flagsC |= FlagC_KeyDown;
    for (char c : std::string("bcdef")) {
        PostMessageA(d.window, WM_KEYDOWN, (WPARAM)(c - 'a' + 'A'), 0);
        PostMessageA(d.window, WM_CHAR, (WPARAM)c, 0);
    }
    TypingTestResetLayoutCount();
    EXPECT_EQ(d.Type('a'), 1);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"abcdef"}));
    EXPECT_EQ(TypingTestLayoutCount(), 1u);
    EXPECT_FALSE(PeekMessageA(&m, d.window, WM_CHAR, WM_CHAR, PM_NOREMOVE));
    EXPECT_EQ(d.inst->typeAheadNesting, 0);
    d.Check("type-ahead");

    // A waiting key that makes no character still lets the text be laid out.
    while (PeekMessageA(&m, d.window, 0, 0, PM_REMOVE)) {
    }
    PostMessageA(d.window, WM_KEYDOWN, VK_LEFT, 0);
    TypingTestResetLayoutCount();
    EXPECT_EQ(d.Type('g'), 1);
    EXPECT_EQ(TypingTestLayoutCount(), 1u);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"abcdefg"}));
    while (PeekMessageA(&m, d.window, 0, 0, PM_REMOVE)) {
    }

    // A character a program sends while no key is down looks at no queue:
    // what waits there is typed when its own messages come.
    d.inst->flagsC &= (uint16_t)~FlagC_KeyDown;
    PostMessageA(d.window, WM_KEYDOWN, 'I', 0);
    PostMessageA(d.window, WM_CHAR, 'i', 0);
    TypingTestResetLayoutCount();
    EXPECT_EQ(d.Type('h'), 1);
    EXPECT_EQ(TypingTestLayoutCount(), 1u);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"abcdefgh"}));
    EXPECT_TRUE(PeekMessageA(&m, d.window, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)'i');
    while (PeekMessageA(&m, d.window, 0, 0, PM_REMOVE)) {
    }
    d.Check("no key down");
}

TEST_F(LayoutTyping, RunChainOperations) {
    d.Open(60000);
    d.TypeText("abcdef");
    TextLine* line = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    uint16_t s, b, o;
    // At the chain's end the last run is found, its start the chain's end.
    FindStyleRun(d.ts(), d.heap(), line, 6, &s, &b, &o);
    EXPECT_EQ(s, 6);
    ASSERT_EQ(SplitStyleRun(d.window, d.ts(), d.inst, d.heap(), line, line->firstRunBlock, line->firstRunOffset, 2), 1);
    line = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    FindStyleRun(d.ts(), d.heap(), line, 2, &s, &b, &o);
    EXPECT_EQ(s, 2);  // the offset at a run's end finds the next run
    EXPECT_EQ(Runs(d, 0).size(), 2u);
    // Inserting at the boundary lengthens the following run.
    line = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    ASSERT_EQ(DeleteStyleRun(d.window, d.ts(), d.inst, d.heap(), line, 2, 3, 0), 1);
    auto runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].length, 2);
    EXPECT_EQ(runs[1].length, 7);
    // Removing across the boundary merges what is left of equal formats.
    line = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    ASSERT_EQ(DeleteStyleRun(d.window, d.ts(), d.inst, d.heap(), line, 1, -4, 1), 1);
    runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].length, 5);
    PoolCacheRelease(d.ts(), d.heap());
}

TEST_F(LayoutTyping, StyleAndColourOfTheSelectionAndTheInsertionFormat) {
    d.Open(60000);
    d.TypeText("hello world");
    // Unchanged style and colour still mark the document modified.
    d.inst->flagsB &= (uint16_t)~FlagB_Modified;
    uint16_t font = d.inst->insFont;
    EXPECT_EQ(SetFontFamilyCharset(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0xFF, -1), 1);
    EXPECT_TRUE(d.inst->flagsB & FlagB_Modified);
    EXPECT_EQ(d.inst->insStyle, 0);
    EXPECT_EQ(d.inst->insFont, font);
    // A colour the table does not hold gives index 0.
    EXPECT_EQ(SetFontFamilyCharset(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0xFF, RGB(1, 2, 3)), 1);
    EXPECT_EQ(d.inst->insColor, 0);

    // Bold red over "world".
    uint8_t red = FindColorIndex(d.window, d.ts(), d.inst, RGB(255, 0, 0));
    ASSERT_NE(red, kNoColorIndex);
    SelRange& r = d.sel()->first;
    r.anchorLine = r.caretLine = 0;
    r.anchorColumn = 11;
    r.caretColumn = 6;
    d.inst->flagsB |= FlagB_Selection;
    EXPECT_EQ(SetFontFamilyCharset(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, RunBold, RGB(255, 0, 0)), 1);
    d.Check("formatted");
    EXPECT_EQ(d.inst->insStyle, RunBold);
    EXPECT_EQ(d.inst->insColor, red);
    EXPECT_NE(d.inst->insFont, font);
    auto runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].length, 6);
    EXPECT_EQ(runs[0].style, 0);
    EXPECT_EQ(runs[1].length, 5);
    EXPECT_EQ(runs[1].style, RunBold);
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"hello world"}));
    // Style 0 over the same text: one run again.
    EXPECT_EQ(SetFontFamilyCharset(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0, RGB(0, 0, 0)), 1);
    d.Check("plain again");
    runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].length, 11);
}

TEST_F(LayoutTyping, NewLineAboveTheCaretLine) {
    d.Open(60000);
    d.TypeText("item");
    TextLine* l = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    l->kind = 1;
    l->level = 3;
    PoolCacheRelease(d.ts(), d.heap());
    d.Caret(0, 2);
    int32_t x = d.inst->caretX;
    ASSERT_EQ(TextNewLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1), 1);
    d.Check("new line");
    EXPECT_EQ(d.Lines(), std::vector<std::string>({"", "item"}));
    BlockRef ref{};
    TextLine made;
    ASSERT_TRUE(d.LineAt(0, &ref, &made));
    EXPECT_EQ(made.kind, 2);
    EXPECT_EQ(made.level, 2);
    EXPECT_TRUE(SameRef(ref, d.inst->caretLine));
    EXPECT_EQ(d.inst->caretLineNumber, 0u);
    EXPECT_EQ(d.inst->caretX, CalcCaretX(d.ts(), d.inst, d.heap(), nullptr, ref.block, ref.offset,
                                          LineCacheGet(d.ts(), d.heap(), d.inst, ref.block, ref.offset),
                                          d.inst->caretColumn));
    EXPECT_LE(d.inst->caretX, x);
    PoolCacheRelease(d.ts(), d.heap());
    // A character typed there goes in after the blanks up to that x.
    EXPECT_EQ(d.Type('z'), 1);
    EXPECT_EQ(d.Lines()[0], std::string(d.inst->caretColumn - 1, ' ') + "z");
}

TEST_F(LayoutTyping, DeletingTheOnlyPictureLeavesAnEmptyRunInItsFormat) {
    d.Open(60000);
    // A line holding one picture anchor, its run carrying a picture record.
    ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
    BlockRef ref{};
    TextLine copy;
    ASSERT_TRUE(d.LineAt(0, &ref, &copy));
    BlockHandle picture = BlockAlloc(d.heap(), 48);
    ASSERT_NE(picture, 0u);
    auto head = (ObjectMetrics*)BlockLock(d.heap(), picture);
    memset(head, 0, 48);
    head->style = RunItalic;
    head->color = 3;
    head->font = (int16_t)d.font;
    head->width = 20;
    head->above = 30;
    BlockUnlock(d.heap(), picture);
    TextLine* line = LineCacheGet(d.ts(), d.heap(), d.inst, ref.block, ref.offset);
    StyleRun* run = RunCacheGet(d.ts(), d.heap(), d.inst, line->firstRunBlock, line->firstRunOffset);
    run->type = RunPicture;
    run->wStyleLen = 1;
    run->object = picture;
    *(uint8_t*)BlockLock(d.heap(), line->text) = AnchorPicture;
    BlockUnlock(d.heap(), line->text);
    line->UsedLen = 1;
    AddDocHeight(d.inst, CalcLineHeight(d.ts(), d.inst, d.heap(), line, 0));
    d.Check("picture line");
    // The anchor byte goes, then its run.
    line = LineCacheGet(d.ts(), d.heap(), d.inst, ref.block, ref.offset);
    line->UsedLen = 0;
    ASSERT_EQ(DeleteStyleRun(d.window, d.ts(), d.inst, d.heap(), line, 0, -1, 1), 1);
    d.Check("picture deleted");
    auto runs = Runs(d, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].type, RunText);
    EXPECT_EQ(runs[0].length, 0);
    EXPECT_EQ(runs[0].style, RunItalic);
    line = LineCacheGet(d.ts(), d.heap(), d.inst, ref.block, ref.offset);
    run = RunCacheGet(d.ts(), d.heap(), d.inst, line->firstRunBlock, line->firstRunOffset);
    EXPECT_EQ(run->color, 3);
    EXPECT_EQ(run->font, (int16_t)d.font);
    PoolCacheRelease(d.ts(), d.heap());
}

TEST_F(LayoutTyping, CaretFormatFollowsTheCaret) {
    ParentRecorder parent;
    d.Open(60000, "Arial", 48, parent.hwnd());
    d.TypeText("abc");
    ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
    // The first line in bold.
    SelRange& r = d.sel()->first;
    r.anchorLine = r.caretLine = 0;
    r.anchorColumn = 0;
    r.caretColumn = 3;
    d.inst->flagsB |= FlagB_Selection;
    ASSERT_EQ(SetFontFamilyCharset(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, RunBold, -1), 1);
    ClearSelRanges(d.window, d.inst, d.sel(), 0);
    d.inst->insStyle = 0;
    // A caret on the empty last line takes the format of the previous line's end.
    TextLine* last = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    d.inst->caretLine = kLastLine;
    d.inst->caretLineNumber = 1;
    d.inst->caretColumn = 0;
    SyncCaretFormat(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, last, 0, 0, 0, 0);
    EXPECT_EQ(d.inst->insStyle, RunBold);
    EXPECT_EQ(d.inst->caretItemKind, 0);
    EXPECT_EQ(d.inst->caretItemState, 2) << "the ordinary caret is two pixels wide";
    // Another alignment tells the parent once; the same paragraph again tells nothing.
    last = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
    last->flags = (uint16_t)((last->flags & ~LineAlignMask) | LineAlignRight);
    parent.clear();
    for (int i = 0; i < 2; ++i) {
        last = LineCacheGet(d.ts(), d.heap(), d.inst, 0, 0);
        SyncCaretFormat(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, last, 0, 0, 0, 1);
    }
    unsigned para = 0;
    for (auto c : parent.codes()) para += c == LXN_PARAFORMATCHANGED;
    EXPECT_EQ(para, 1u);
    PoolCacheRelease(d.ts(), d.heap());
}

}  // namespace
