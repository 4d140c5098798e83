// Caret motions by line: through the scroll bar's line codes (which repeat
// the line motions) and, where a single step must be seen, called on the
// editor's locked instance. Shift is set on the test thread's keyboard state
// and restored afterwards. Line heights and the view size are read from the
// editor, never assumed.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "editor/caret_motion.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "print/printer_table.h"
#include "store/line_nav.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"

namespace {

struct Pos {
    uint32_t column, line;
    bool operator==(const Pos& o) const { return column == o.column && line == o.line; }
};
std::ostream& operator<<(std::ostream& os, const Pos& p) { return os << "(" << p.column << ", " << p.line << ")"; }

// Keys held down on the test thread while in scope.
class HeldKeys {
public:
    explicit HeldKeys(std::vector<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof state);
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
private:
    BYTE saved_[256];
};

using Motion = int (*)(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, CaretSnapshot*,
                       const PrinterInfo*);

class CaretMotion : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL);
        ASSERT_TRUE(editor);
        InstanceView inst(editor);
        ASSERT_TRUE(inst->flagsB & FlagB_DocReady);
        inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void SetText(const std::string& text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        parent.clear();
    }
    void Goto(uint32_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    Pos Caret() {
        auto r = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
        return r ? Pos{r->first, r->second} : Pos{0xFFFF, 0xFFFF};
    }
    bool HasSelection() { return CheckedSend(editor, LX_HASSELECTION, 0, 0) != 0; }
    // One motion as the key command runs it: a snapshot of the caret first.
    int Run(Motion motion) {
        InstanceView inst(editor);
        PrinterInfo printer;
        memset(&printer, 0, sizeof printer);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &printer);
        CaretSnapshot snapshot;
        TakeCaretSnapshot(inst.get(), &snapshot);
        return motion(editor, &inst->store, inst.get(), inst->heap, &inst->selection, &snapshot, &printer);
    }
    // The wanted x taken from the caret, as before the first vertical key.
    void AimAtCaret() {
        InstanceView inst(editor);
        inst->wantedX = inst->caretX;
    }
    int32_t CaretX() {
        InstanceView inst(editor);
        return inst->caretX;
    }
    TextLine* LineRecord(EditInstance* inst, uint32_t n) {
        TextStore* ts = &inst->store;
        TextLine* last = LineCacheGet(ts, inst->heap, inst, 0, 0);
        BlockRef ref = {last->nextBlock, last->nextOffset};
        for (uint32_t i = 0;; ++i) {
            TextLine* l = LineCacheGet(ts, inst->heap, inst, ref.block, ref.offset);
            if (!l || i == n || IsLastLine(ref.block, ref.offset)) return l;
            ref = BlockRef{l->nextBlock, l->nextOffset};
        }
    }
    int32_t LineHeight(uint32_t n) {
        InstanceView inst(editor);
        TextLine* l = LineRecord(inst.get(), n);
        return l ? l->ascent + l->descent : -1;
    }
    uint16_t UsedLen(uint32_t n) {
        InstanceView inst(editor);
        TextLine* l = LineRecord(inst.get(), n);
        return l ? l->UsedLen : 0;
    }

    ParentRecorder parent;
    HWND editor = nullptr;
};

// Down and Up aim at the wanted x: a short line between two long ones does
// not pull the caret's column in, and the document's ends stop the caret.
TEST_F(CaretMotion, LineMotionsKeepTheWantedXAndStopAtTheEnds) {
    SetText("abcdefghij\r\nab\r\nabcdefghij\r\nxyz");
    Goto(8, 0);
    const int32_t x = CaretX();
    AimAtCaret();
    EXPECT_EQ(1, Run(CaretLineDown));
    EXPECT_EQ(1u, Caret().line);
    EXPECT_GE(Caret().column, 2u) << "the caret stands at or past the short line's end";
    EXPECT_EQ(1, Run(CaretLineDown));
    EXPECT_EQ((Pos{8, 2}), Caret());
    EXPECT_EQ(x, CaretX());
    // The last line: never on or after its final character.
    EXPECT_EQ(1, Run(CaretLineDown));
    const uint16_t used = UsedLen(3);
    ASSERT_GT(used, 0);
    EXPECT_EQ((Pos{used - 1u, 3}), Caret());
    EXPECT_EQ(0, Run(CaretLineDown)) << "nothing below the last line";
    EXPECT_EQ((Pos{used - 1u, 3}), Caret());
    for (uint32_t line = 3; line-- > 0;) {
        EXPECT_EQ(1, Run(CaretLineUp));
        EXPECT_EQ(line, Caret().line);
    }
    EXPECT_EQ((Pos{8, 0}), Caret());
    EXPECT_EQ(x, CaretX());
    EXPECT_EQ(0, Run(CaretLineUp)) << "nothing above the first line";
    EXPECT_EQ((Pos{8, 0}), Caret());
    ExpectSound(editor);
}

// Shift extends the selection from the caret; a motion without Shift drops it.
TEST_F(CaretMotion, ShiftExtendsTheSelectionAndPlainMotionDropsIt) {
    SetText("uno dos\r\nuno cuatro\r\nuno");
    Goto(3, 0);
    AimAtCaret();
    {
        HeldKeys shift({VK_SHIFT});
        EXPECT_EQ(1, Run(CaretLineDown));
    }
    EXPECT_EQ((Pos{3, 1}), Caret());
    ASSERT_TRUE(HasSelection());
    {
        InstanceView inst(editor);
        EXPECT_EQ(3u, inst->selection.first.anchorColumn);
        EXPECT_EQ(0u, inst->selection.first.anchorLine);
        EXPECT_EQ(3u, inst->selection.first.caretColumn);
        EXPECT_EQ(1u, inst->selection.first.caretLine);
    }
    EXPECT_NE(0, CheckedSend(editor, LX_GETSELSPAN, 0, 0));
    {
        HeldKeys shift({VK_SHIFT});
        EXPECT_EQ(1, Run(CaretLineUp));
    }
    EXPECT_EQ((Pos{3, 0}), Caret());
    EXPECT_TRUE(HasSelection()) << "the selection shrinks back but stays";
    EXPECT_EQ(1, Run(CaretLineDown));
    EXPECT_EQ((Pos{3, 1}), Caret());
    EXPECT_FALSE(HasSelection());
    EXPECT_EQ(0, CheckedSend(editor, LX_GETSELSPAN, 0, 0));
    ExpectSound(editor);
}

// Shift+Down onto a block boundary line stops; without Shift it is entered.
TEST_F(CaretMotion, ShiftDownStopsAtABlockBoundary) {
    SetText("uno\r\ndos\r\ntres");
    Goto(1, 0);
    AimAtCaret();
    {
        InstanceView inst(editor);
        LineRecord(inst.get(), 1)->kind = 1;
    }
    {
        HeldKeys shift({VK_SHIFT});
        EXPECT_EQ(0, Run(CaretLineDown));
    }
    EXPECT_EQ((Pos{1, 0}), Caret());
    EXPECT_EQ(1, Run(CaretLineDown));
    EXPECT_EQ((Pos{1, 1}), Caret());
}

// Hidden lines are passed over both ways.
TEST_F(CaretMotion, HiddenLinesAreSkipped) {
    SetText("uno\r\ndos\r\ntres\r\ncuatro\r\ncinco");
    Goto(2, 0);
    AimAtCaret();
    {
        InstanceView inst(editor);
        LineRecord(inst.get(), 1)->flags |= LineHidden;
        LineRecord(inst.get(), 2)->flags |= LineHidden;
    }
    EXPECT_EQ(1, Run(CaretLineDown));
    EXPECT_EQ((Pos{2, 3}), Caret());
    EXPECT_EQ(1, Run(CaretLineUp));
    EXPECT_EQ((Pos{2, 0}), Caret());
}

// One click on the down arrow takes the caret to the view's bottom line and
// then scrolls one line; the up arrow brings it back to the first line.
TEST_F(CaretMotion, ScrollBarLineCodesMoveTheCaretToTheEdgeThenScroll) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i ? "\r\n" : "") + std::string("linea ") + std::to_string(i);
    SetText(text);
    Goto(3, 0);
    int32_t viewH = 0;
    {
        InstanceView inst(editor);
        viewH = inst->viewHeight;
    }
    // Lines that fit the view whole.
    uint32_t fit = 0;
    for (int32_t sum = 0; fit < 40 && sum + LineHeight(fit) <= viewH; ++fit) sum += LineHeight(fit);
    ASSERT_GT(fit, 2u);
    ASSERT_LT(fit, 39u);
    parent.clear();
    SendMessageA(editor, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ((Pos{3, fit}), Caret());
    {
        InstanceView inst(editor);
        // The view moved just enough to show the reached line whole at its bottom.
        int32_t below = 0;
        for (uint32_t i = 0; i <= fit; ++i) below += LineHeight(i);
        EXPECT_EQ(below - viewH, LongPosValue(inst->viewTop));
        EXPECT_EQ(viewH, inst->caretLineY + LineHeight(fit));
    }
    const std::vector<UINT> codes = parent.codes();
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), (UINT)LXN_VSCROLLED));
    SendMessageA(editor, WM_VSCROLL, SB_ENDSCROLL, 0);
    SendMessageA(editor, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ((Pos{3, 0}), Caret());
    {
        InstanceView inst(editor);
        EXPECT_EQ(0, LongPosValue(inst->viewTop));
        EXPECT_EQ(0, inst->caretLineY);
    }
    SendMessageA(editor, WM_VSCROLL, SB_ENDSCROLL, 0);
    ExpectSound(editor);
}

// Left and Right by character: into the blank area past a line's end, over
// to the next line with Shift, back to the previous line's end, and never
// past the document's last character.
TEST_F(CaretMotion, LeftAndRightStepCharactersAndCrossLines) {
    SetText("ab\r\ncd");
    Goto(0, 0);
    EXPECT_EQ(1, Run(CaretRight));
    EXPECT_EQ((Pos{1, 0}), Caret());
    EXPECT_EQ(1, Run(CaretRight));
    EXPECT_EQ((Pos{2, 0}), Caret());
    ASSERT_EQ(2, UsedLen(0));
    EXPECT_EQ(1, Run(CaretRight));
    EXPECT_EQ((Pos{3, 0}), Caret()) << "plain Right goes on into the blank area";
    EXPECT_EQ(1, Run(CaretLeft));
    EXPECT_EQ((Pos{2, 0}), Caret());
    {
        HeldKeys shift({VK_SHIFT});
        EXPECT_EQ(1, Run(CaretRight));
    }
    EXPECT_EQ((Pos{0, 1}), Caret()) << "Shift+Right at the end goes to the next line";
    EXPECT_TRUE(HasSelection());
    {
        InstanceView inst(editor);
        EXPECT_EQ(2u, inst->selection.first.anchorColumn);
        EXPECT_EQ(0u, inst->selection.first.anchorLine);
        EXPECT_EQ(1u, inst->selection.first.caretLine);
    }
    EXPECT_EQ(1, Run(CaretLeft));
    EXPECT_EQ((Pos{2, 0}), Caret()) << "Left at a line's start goes to the previous line's end";
    EXPECT_FALSE(HasSelection());
    Goto(0, 0);
    EXPECT_EQ(1, Run(CaretLeft));
    EXPECT_EQ((Pos{0, 0}), Caret()) << "nothing before the document's start";
    // The last line: never after its last character.
    const uint16_t used = UsedLen(1);
    ASSERT_GT(used, 0);
    Goto(0, 1);
    for (int i = 0; i < used + 2; ++i) EXPECT_EQ(1, Run(CaretRight));
    EXPECT_EQ((Pos{used - 1u, 1}), Caret());
    ExpectSound(editor);
}

// Ctrl moves by words: to the start of the next word, or of the word left of
// the caret, passing lines without a word character.
TEST_F(CaretMotion, CtrlMovesByWordsAcrossLinesWithoutWords) {
    SetText("uno dos_tres, cuatro\r\n  ,\r\nfin");
    struct Step {
        Motion motion;
        Pos from, to;
    };
    const uint32_t end0 = UsedLen(0);
    const Step steps[] = {
        {CaretRight, {1, 0}, {4, 0}},     // from inside a word to the next word
        {CaretRight, {4, 0}, {14, 0}},    // the underscore belongs to the word
        {CaretRight, {14, 0}, {end0, 0}}, // no word after: the line's end
        {CaretRight, {end0, 0}, {0, 2}},  // the line without a word is passed
        {CaretLeft, {0, 2}, {14, 0}},     // back over it to the last word above
        {CaretLeft, {16, 0}, {14, 0}},    // from inside a word to its start
        {CaretLeft, {14, 0}, {4, 0}},
        {CaretLeft, {6, 0}, {4, 0}},
        {CaretLeft, {4, 0}, {0, 0}},
    };
    HeldKeys ctrl({VK_CONTROL});
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "from " << s.from);
        Goto(s.from.column, s.from.line);
        EXPECT_EQ(1, Run(s.motion));
        EXPECT_EQ(s.to, Caret());
    }
}

// Right past the view's right edge scrolls the view; Left back to the line's
// start brings the origin back to 0.
TEST_F(CaretMotion, HorizontalMotionsScrollTheViewWithTheCaret) {
    SetText(std::string(120, 'm') + "\r\nfin");
    Goto(0, 0);
    int32_t viewW = 0;
    {
        InstanceView inst(editor);
        viewW = inst->viewWidth;
    }
    int steps = 0;
    while (CheckedSend(editor, LX_GETHSCROLLORIGIN, 0, 0) == 0 && steps < 120) {
        ASSERT_EQ(1, Run(CaretRight));
        ++steps;
    }
    ASSERT_LT(steps, 120) << "the view never scrolled";
    EXPECT_EQ((Pos{(uint32_t)steps, 0}), Caret());
    EXPECT_GE(CaretX(), 0);
    EXPECT_LT(CaretX(), viewW) << "the caret is inside the view again";
    for (int i = 0; i < steps; ++i) ASSERT_EQ(1, Run(CaretLeft));
    EXPECT_EQ((Pos{0, 0}), Caret());
    EXPECT_EQ(0, CheckedSend(editor, LX_GETHSCROLLORIGIN, 0, 0));
    EXPECT_GE(CaretX(), 0);
    ExpectSound(editor);
}

using PageMotion = void (*)(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*);

// Page Down moves the caret by one view height and the view with it, so the
// caret keeps its window y; the document's end is reported once, and Page
// Up comes back to the first line at the view's top.
TEST_F(CaretMotion, PageMotionsMoveByAViewAndReportTheEnd) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += (i ? "\r\n" : "") + std::string("linea ") + std::to_string(i);
    SetText(text);
    Goto(2, 0);
    AimAtCaret();
    int32_t viewH = 0;
    {
        InstanceView inst(editor);
        viewH = inst->viewHeight;
    }
    auto page = [this](PageMotion motion) {
        InstanceView inst(editor);
        PrinterInfo printer;
        memset(&printer, 0, sizeof printer);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &printer);
        motion(editor, &inst->store, inst.get(), inst->heap, &inst->selection, &printer);
    };
    auto endsSeen = [this]() {
        const std::vector<UINT> codes = parent.codes();
        return std::count(codes.begin(), codes.end(), (UINT)LXN_PAGEDOWNEND);
    };
    // The line one view height below line 0.
    uint32_t reached = 0;
    int32_t above = 0;
    for (int32_t sum = 0; sum + LineHeight(reached) < viewH; ++reached) sum += LineHeight(reached);
    for (uint32_t i = 0; i < reached; ++i) above += LineHeight(i);
    parent.clear();
    page(CaretPageDown);
    EXPECT_EQ((Pos{2, reached}), Caret());
    {
        InstanceView inst(editor);
        EXPECT_EQ(above, LongPosValue(inst->viewTop)) << "the view moved with the caret";
        EXPECT_EQ(0, inst->caretLineY);
    }
    EXPECT_EQ(0, endsSeen());
    for (int i = 0; i < 30 && Caret().line < 29; ++i) page(CaretPageDown);
    ASSERT_EQ(29u, Caret().line);
    EXPECT_EQ(1, endsSeen()) << "reaching the last line is reported";
    const Pos last = Caret();
    EXPECT_LT(last.column, (uint32_t)UsedLen(29));
    page(CaretPageDown);
    EXPECT_EQ(last, Caret());
    EXPECT_EQ(1, endsSeen()) << "Page Down on the last line does nothing";
    for (int i = 0; i < 30 && Caret().line > 0; ++i) page(CaretPageUp);
    EXPECT_EQ((Pos{2, 0}), Caret());
    {
        InstanceView inst(editor);
        EXPECT_EQ(0, LongPosValue(inst->viewTop));
        EXPECT_EQ(0, inst->caretLineY);
        EXPECT_EQ(0u, inst->topLineNumber);
    }
    // Shift extends the selection over the pages.
    {
        HeldKeys shift({VK_SHIFT});
        page(CaretPageDown);
    }
    EXPECT_EQ((Pos{2, reached}), Caret());
    ASSERT_TRUE(HasSelection());
    {
        InstanceView inst(editor);
        EXPECT_EQ(0u, inst->selection.first.anchorLine);
        EXPECT_EQ(reached, inst->selection.first.caretLine);
    }
    page(CaretPageUp);
    EXPECT_FALSE(HasSelection()) << "without Shift the selection is dropped";
    EXPECT_EQ((Pos{2, 0}), Caret());
    ExpectSound(editor);
}

// A column mark in a line's text is never crossed, from either side.
TEST_F(CaretMotion, ColumnMarksAreNeverCrossed) {
    SetText("ab#cd\r\nfin");
    for (uint8_t mark : {(uint8_t)2, (uint8_t)3}) {
        SCOPED_TRACE(testing::Message() << "mark " << (int)mark);
        {
            InstanceView inst(editor);
            TextLine* l = LineRecord(inst.get(), 0);
            ASSERT_TRUE(l && l->text);
            const BlockHandle text = l->text;
            auto bytes = (uint8_t*)BlockLock(inst->heap, text);
            ASSERT_TRUE(bytes);
            bytes[2] = mark;
            BlockUnlock(inst->heap, text);
        }
        Goto(2, 0);
        EXPECT_EQ(1, Run(CaretRight));
        EXPECT_EQ((Pos{2, 0}), Caret()) << "Right stops before the mark";
        Goto(3, 0);
        EXPECT_EQ(1, Run(CaretLeft));
        EXPECT_EQ((Pos{3, 0}), Caret()) << "Left stops after the mark";
        Goto(4, 0);
        EXPECT_EQ(1, Run(CaretLeft));
        EXPECT_EQ((Pos{3, 0}), Caret()) << "an ordinary byte is passed";
    }
}

// In free-scroll mode Page Down starts from the view's top line and the top
// line follows the caret.
TEST_F(CaretMotion, FreeScrollPageDownMovesTheTopLineWithTheCaret) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i ? "\r\n" : "") + std::string("linea ") + std::to_string(i);
    SetText(text);
    ASSERT_EQ(0, CheckedSend(editor, LX_SETFREESCROLL, 1, 0));
    Goto(1, 0);
    AimAtCaret();
    {
        InstanceView inst(editor);
        PrinterInfo printer;
        memset(&printer, 0, sizeof printer);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &printer);
        CaretPageDown(editor, &inst->store, inst.get(), inst->heap, &inst->selection, &printer);
    }
    const Pos caret = Caret();
    EXPECT_GT(caret.line, 5u);
    EXPECT_LT(caret.line, 39u);
    {
        InstanceView inst(editor);
        EXPECT_GT(inst->topLineNumber, 0u);
        EXPECT_LE(inst->topLineNumber, caret.line);
        int64_t top = 0;
        for (uint32_t i = 0; i < inst->topLineNumber; ++i) {
            TextLine* l = LineRecord(inst.get(), i);
            top += l->ascent + l->descent;
        }
        EXPECT_EQ(top + inst->topLineY, LongPosValue(inst->viewTop)) << "the view position names the top line";
    }
    ExpectSound(editor);
}

}  // namespace
