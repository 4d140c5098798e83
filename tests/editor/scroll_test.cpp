// Scrolling through the editor window's scroll-bar messages in both modes:
// the view and caret read back through messages (caret position, origin,
// notification payloads, the scroll boxes) and, where no message shows it,
// from the editor's own records. Line heights and the view size are read
// from the editor, never assumed.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/scroll.h"
#include "editor/view_update.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Sends scroll-bar messages to a live editor and compares its view, caret, scroll boxes and
// notifications with values worked out from its own line heights and view size. A test first calls
// Make, which creates the editor with the wanted bars and hooks the parent's notifications, then
// loads text, usually through SetLines, and scrolls. The hook stores each notification with its
// payload in a list that Clear empties, so a test clears before the step it wants to judge. Later
// tests call the scrolling functions directly with prepared records, or compare the pixels after a
// scroll with those of a full repaint.
struct CaretAt {
    uint32_t column, line;
    bool operator==(const CaretAt& o) const { return column == o.column && line == o.line; }
};
// Lets gtest print both numbers when a comparison of positions fails.
std::ostream& operator<<(std::ostream& os, const CaretAt& c) { return os << "(" << c.column << ", " << c.line << ")"; }

// A notification as the parent saw it, with the payload read back during it.
struct Seen {
    UINT code;
    // For a horizontal scroll a and b are the left and right edge of the strip to redraw, and for
    // a box position a is that position. In both scroll notifications c is the amount moved,
    // negative when going down or right.
    int32_t a, b, c;
};

class Scroll : public ::testing::Test {
protected:
    // Must run before any other helper, since they all send to the editor created here. A style of
    // 0 gives an editor with no bars of its own.
    void Make(DWORD style) {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), style);
        ASSERT_TRUE(editor);
        {
            InstanceView inst(editor);
            ASSERT_TRUE(inst->flagsB & FlagB_DocReady);
            // Without wrapping each line of the text is one line record, so line numbers can be
            // computed from the text.
            inst->flagsA &= (uint16_t)~FlagA_WordWrap;
        }
        // The payload is queried inside the callback, while the notification is still being
        // handled; afterwards a further scroll could have replaced it.
        parent.onNotify = [this](const RecordedNotify& n) -> LRESULT {
            Seen s = {n.code, 0, 0, 0};
            switch (n.code) {
            case LXN_HSCROLLED: {
                LRESULT info = SendMessageA(editor, LX_GETHSCROLLINFO, 0, 0);
                // The edges are signed 16-bit values; without the cast a negative one would read
                // as a large positive number.
                s.a = (int16_t)LOWORD(info);
                s.b = (int16_t)HIWORD(info);
                s.c = (int32_t)SendMessageA(editor, LX_GETHSCROLLDELTA, 0, 0);
                break;
            }
            case LXN_VSCROLLED: s.c = (int32_t)SendMessageA(editor, LX_GETVSCROLLDELTA, 0, 0); break;
            case LXN_VSCROLLPOS: s.a = (int32_t)LOWORD(SendMessageA(editor, LX_GETVSCROLLINFO, 0, 0)); break;
            case LXN_HSCROLLPOS: s.a = (int32_t)LOWORD(SendMessageA(editor, LX_GETHSCROLLINFO, 0, 0)); break;
            default: break;
            }
            seen.push_back(s);
            return 0;
        };
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void SetLines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            // The break goes before each line but the first, so n lines do not end in an extra
            // empty one.
            if (i) text += "\r\n";
            text += "linea " + std::to_string(i);
        }
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        // VPosFor divides by this count, so a test that sets its text another way must set it
        // itself.
        lines = (uint32_t)n;
        // Drops the notifications caused by loading the text.
        Clear();
    }
    void Clear() {
        parent.clear();
        seen.clear();
    }
    LRESULT VScroll(int code, int pos = 0) {
        // The position travels in the high word, so 16 bits of it arrive.
        return SendMessageA(editor, WM_VSCROLL, MAKEWPARAM(code, pos), 0);
    }
    LRESULT HScroll(int code, int pos = 0) {
        return SendMessageA(editor, WM_HSCROLL, MAKEWPARAM(code, pos), 0);
    }
    CaretAt Caret() {
        // The answer is a pointer to the editor's own pair, copied out at once. Without one the
        // result is a position that no test document has.
        auto pair = (const ResultPair*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
        return pair ? CaretAt{pair->first, pair->second} : CaretAt{0xFFFF, 0xFFFF};
    }
    int32_t Origin() { return (int32_t)CheckedSend(editor, LX_GETHSCROLLORIGIN, 0, 0); }
    // The record of line n (counted from the first line).
    TextLine* LineRecord(EditInstance* inst, uint32_t n) {
        TextStore* ts = &inst->store;
        // The reference (0, 0) is the permanent last line, and its next link leads round to the
        // first line, so the walk starts from there.
        TextLine* last = LineCacheGet(ts, inst->heap, inst, 0, 0);
        BlockRef ref = {last->nextBlock, last->nextOffset};
        for (uint32_t i = 0;; ++i) {
            TextLine* l = LineCacheGet(ts, inst->heap, inst, ref.block, ref.offset);
            // A number past the end gives the last line, not null; callers must stay within the
            // line count to get the line they mean.
            if (!l || i == n || IsLastLine(ref.block, ref.offset)) return l;
            ref = BlockRef{l->nextBlock, l->nextOffset};
        }
    }
    int32_t LineHeight(uint32_t n) {
        InstanceView inst(editor);
        TextLine* l = LineRecord(inst.get(), n);
        // The height is not stored as one value but is the sum of both parts; changing the ascent
        // alone is enough to make a line taller.
        return l ? l->ascent + l->descent : -1;
    }
    int64_t ViewTop() {
        InstanceView inst(editor);
        return LongPosValue(inst->viewTop);
    }
    uint32_t TopLine() {
        InstanceView inst(editor);
        return inst->topLineNumber;
    }
    // The pixels of the top line that are scrolled out above the view, 0 when it shows whole.
    int32_t Hidden() {
        InstanceView inst(editor);
        return inst->topLineY;
    }
    int32_t ViewHeight() {
        InstanceView inst(editor);
        return inst->viewHeight;
    }
    int32_t ViewWidth() {
        InstanceView inst(editor);
        return inst->viewWidth;
    }
    std::vector<UINT> Codes() const {
        std::vector<UINT> c;
        for (const Seen& s : seen) c.push_back(s.code);
        return c;
    }
    // Returns the first match or null. The pointer leads into the list, so it must be fetched
    // again after Clear or another notification.
    const Seen* Find(UINT code) const {
        for (const Seen& s : seen)
            if (s.code == code) return &s;
        return nullptr;
    }
    uint16_t VPosFor(uint32_t line) const { return lines <= 1 ? 0 : (uint16_t)(line * 100u / (lines - 1)); }

    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<Seen> seen;
    uint32_t lines = 0;
};

// ---- Free-scroll mode: the view moves by lines and pages, the caret stays.
TEST_F(Scroll, FreeLineScrollMovesTheViewByOneLineAndTheCaretStays) {
    Make(WS_VSCROLL);
    SetLines(40);
    // From here on the bar moves the view alone; without this mode the thumb and page clicks move
    // the caret.
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFREESCROLL, 1, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETFREESCROLL, 0, 0));
    const CaretAt caret = Caret();
    int64_t top = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t h = LineHeight(i);
        ASSERT_GT(h, 0);
        // One free step covers at most 32 pixels, so a taller line would need several messages and
        // the expected numbers below would not hold.
        ASSERT_LT(h, 32) << "the lines are shorter than one free step";
        Clear();
        EXPECT_EQ(0, VScroll(SB_LINEDOWN));
        top += h;
        EXPECT_EQ(i + 1, TopLine());
        EXPECT_EQ(top, ViewTop());
        const Seen* s = Find(LXN_VSCROLLED);
        ASSERT_TRUE(s) << "line " << i;
        EXPECT_EQ(-h, s->c);
        // With 40 lines the box goes to 2, 5 and 7: 100 / 39, 200 / 39 and 300 / 39 rounded down.
        EXPECT_EQ(VPosFor(i + 1), GetScrollPos(editor, SB_VERT)) << "the box shows the top line";
        EXPECT_EQ(caret, Caret());
    }
    // The unsigned counter is tested before it is lowered, so the body runs for 2, 1 and 0 and
    // then ends.
    for (uint32_t i = 3; i-- > 0;) {
        Clear();
        VScroll(SB_LINEUP);
        // Going up uncovers line i, so its own height comes off the position and is reported as a
        // positive amount.
        top -= LineHeight(i);
        EXPECT_EQ(i, TopLine());
        EXPECT_EQ(top, ViewTop());
        const Seen* s = Find(LXN_VSCROLLED);
        ASSERT_TRUE(s);
        EXPECT_EQ(LineHeight(i), s->c);
    }
    // At the first line a line up does nothing.
    Clear();
    VScroll(SB_LINEUP);
    EXPECT_EQ(0u, TopLine());
    EXPECT_EQ(0, ViewTop());
    EXPECT_EQ(nullptr, Find(LXN_VSCROLLED));
    EXPECT_EQ(caret, Caret());
}

TEST_F(Scroll, FreeLineScrollTakesATallLineInStepsOf32) {
    Make(WS_VSCROLL);
    SetLines(10);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    {
        InstanceView inst(editor);
        TextLine* l = LineRecord(inst.get(), 1);
        ASSERT_TRUE(l);
        // Makes the second line exactly 100 pixels tall by changing its record, which needs no
        // larger font in the text.
        l->ascent = (uint16_t)(100 - l->descent);
    }
    ASSERT_EQ(100, LineHeight(1));
    const int32_t h0 = LineHeight(0);
    // Down: the first line whole, then the tall line 32, 32, 32 and 4 pixels.
    struct Step {
        int32_t delta, hidden;
        uint32_t top;
    } down[] = {{h0, 0, 1}, {32, 32, 1}, {32, 64, 1}, {32, 96, 1}, {4, 0, 2}},
      up[] = {{32, 68, 1}, {32, 36, 1}, {32, 4, 1}, {4, 0, 1}, {h0, 0, 0}};
    // Runs up to h0 + 100 and back to 0, which shows that the steps in both directions cover the
    // same distance.
    int64_t pos = 0;
    for (const Step& st : down) {
        Clear();
        VScroll(SB_LINEDOWN);
        pos += st.delta;
        const Seen* s = Find(LXN_VSCROLLED);
        ASSERT_TRUE(s);
        EXPECT_EQ(-st.delta, s->c);
        EXPECT_EQ(st.hidden, Hidden());
        EXPECT_EQ(st.top, TopLine());
        EXPECT_EQ(pos, ViewTop());
    }
    // Up: the tall line comes back 32 pixels at a time from its bottom.
    for (const Step& st : up) {
        Clear();
        VScroll(SB_LINEUP);
        pos -= st.delta;
        const Seen* s = Find(LXN_VSCROLLED);
        ASSERT_TRUE(s);
        EXPECT_EQ(st.delta, s->c);
        EXPECT_EQ(st.hidden, Hidden());
        EXPECT_EQ(st.top, TopLine());
        EXPECT_EQ(pos, ViewTop());
    }
    EXPECT_EQ(0, ViewTop());
    Clear();
    VScroll(SB_LINEUP);
    EXPECT_EQ(nullptr, Find(LXN_VSCROLLED)) << "the first line";
}

// A tall first line scrolled partly out of view comes back with the up
// arrow, 32 pixels at a time; then the arrow stops.
TEST_F(Scroll, FreeLineUpBringsBackTheHiddenPartOfTheFirstLine) {
    Make(WS_VSCROLL);
    SetLines(10);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    {
        InstanceView inst(editor);
        TextLine* l = LineRecord(inst.get(), 0);
        ASSERT_TRUE(l);
        l->ascent = (uint16_t)(100 - l->descent);
    }
    VScroll(SB_LINEDOWN);
    VScroll(SB_LINEDOWN);
    // Two steps of 32 do not use up the 100 pixels, so the first line is still the top line.
    ASSERT_EQ(64, Hidden());
    ASSERT_EQ(0u, TopLine());
    for (int32_t hidden : {32, 0}) {
        Clear();
        VScroll(SB_LINEUP);
        EXPECT_EQ(hidden, Hidden());
        // Above the first line there is nothing, so the view position equals the hidden part.
        EXPECT_EQ(hidden, ViewTop());
        ASSERT_TRUE(Find(LXN_VSCROLLED));
        EXPECT_EQ(32, Find(LXN_VSCROLLED)->c);
    }
    Clear();
    VScroll(SB_LINEUP);
    EXPECT_EQ(nullptr, Find(LXN_VSCROLLED));
    EXPECT_EQ(0, ViewTop());
}

// Typing that wraps the permanent last line leaves its head in a new record
// before it: the free-scroll top line is found again from the caret, so the
// view still starts at the document's first line.
TEST_F(Scroll, FreeScrollTypingThatWrapsKeepsTheFirstLineOnTop) {
    Make(WS_VSCROLL);
    {
        InstanceView inst(editor);
        // Make switched wrapping off; this test needs it on.
        inst->flagsA |= FlagA_WordWrap;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_SETTEXTWIDTH1, 60, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFREESCROLL, 1, 0));
    // Typed one character at a time, since the wrap has to happen while the caret stands in the
    // last line.
    for (const char* p = "aaaa bbbb cccc dddd"; *p; ++p) CheckedSend(editor, WM_CHAR, (WPARAM)(uint8_t)*p, 0);
    // Makes sure that the width really forced a wrap; otherwise the rest would prove nothing.
    ASSERT_GE(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 2);
    InstanceView inst(editor);
    TextLine* last = LineCacheGet(&inst->store, inst->heap, inst.get(), 0, 0);
    ASSERT_TRUE(last);
    // The last line's next link is the first line of the document. It is copied by value before
    // the cache is released, and the record is not touched afterwards.
    BlockRef first = {last->nextBlock, last->nextOffset};
    PoolCacheRelease(&inst->store, inst->heap);
    EXPECT_EQ(0u, inst->topLineNumber);
    EXPECT_EQ(first.block, inst->topLine.block);
    EXPECT_EQ(first.offset, inst->topLine.offset);
    EXPECT_EQ(-(int64_t)inst->caretLineY, LongPosValue(inst->caretLinePos)) << "the caret offset from the top line";
}

TEST_F(Scroll, FreePageScrollPutsTheBottomLineOnTopAndComesBack) {
    Make(WS_VSCROLL);
    SetLines(60);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    const int32_t H = ViewHeight();
    // The line at the bottom edge: the first whose bottom reaches H.
    int32_t y = 0;
    uint32_t bottom = 0;
    while (y + LineHeight(bottom) < H) y += LineHeight(bottom++);
    VScroll(SB_PAGEDOWN);
    EXPECT_EQ(bottom, TopLine());
    EXPECT_EQ(y, ViewTop()) << "the bottom line's top";
    EXPECT_EQ(VPosFor(bottom), GetScrollPos(editor, SB_VERT));
    // The page moved the view alone; the caret is now above it and is not pulled along.
    EXPECT_EQ((CaretAt{0, 0}), Caret());
    VScroll(SB_PAGEUP);
    EXPECT_EQ(0u, TopLine());
    EXPECT_EQ(0, ViewTop());
    EXPECT_EQ(0, GetScrollPos(editor, SB_VERT));
}

TEST_F(Scroll, FreeThumbMovesTheTopLineAndTheTipComesAndGoes) {
    Make(WS_VSCROLL);
    SetLines(41);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    // The position is a percentage of the document, not a line number.
    VScroll(SB_THUMBTRACK, 50);
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->tipFace) << "the tip is up while tracking";
        EXPECT_TRUE(inst->tipStrip);
    }
    EXPECT_EQ(0u, TopLine()) << "the view does not move while tracking";
    VScroll(SB_THUMBTRACK, 60);
    EXPECT_EQ(0u, TopLine());
    // Letting go both removes the tip and carries out the move that the tracking held back.
    VScroll(SB_THUMBPOSITION, 50);
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->tipFace);
        EXPECT_FALSE(inst->tipStrip);
    }
    EXPECT_EQ(20u, TopLine()) << "(41 - 1) * 50 / 100";
    // The expected position is the sum of the heights of the 20 lines now above the view.
    int64_t y = 0;
    for (uint32_t i = 0; i < 20; ++i) y += LineHeight(i);
    EXPECT_EQ(y, ViewTop());
    EXPECT_EQ(50, GetScrollPos(editor, SB_VERT));
    EXPECT_EQ((CaretAt{0, 0}), Caret()) << "the caret stays on its line";
    VScroll(SB_THUMBPOSITION, 100);
    EXPECT_EQ(40u, TopLine());
    VScroll(SB_THUMBPOSITION, 0);
    EXPECT_EQ(0u, TopLine());
    EXPECT_EQ(0, ViewTop());
}

// ---- Normal mode: the thumb moves the caret, the view follows it.
// An editor destroyed while its thumb is being dragged frees the tip's bitmaps.
TEST_F(Scroll, DestroyedWhileTrackingFreesTheTip) {
    Make(WS_VSCROLL);
    SetLines(41);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    VScroll(SB_THUMBTRACK, 50);
    // The handles are copied out because the editor's data goes away with its window.
    HGDIOBJ face, strip;
    {
        InstanceView inst(editor);
        face = inst->tipFace;
        strip = inst->tipStrip;
    }
    // Proves that both are live bitmaps before the window goes, so that the zeros afterwards mean
    // they were deleted.
    ASSERT_EQ(GetObjectType(face), (DWORD)OBJ_BITMAP);
    ASSERT_EQ(GetObjectType(strip), (DWORD)OBJ_BITMAP);
    DestroyWindow(editor);
    // TearDown then sees no window and does not destroy it a second time.
    editor = nullptr;
    EXPECT_EQ(GetObjectType(face), 0u);
    EXPECT_EQ(GetObjectType(strip), 0u);
}

TEST_F(Scroll, NormalThumbMovesTheCaretToTheTargetLine) {
    Make(WS_VSCROLL);
    SetLines(41);
    struct Case {
        int position;
        uint32_t line;
    } cases[] = {{50, 20}, {100, 40}, {25, 10}, {0, 0}};
    for (const Case& c : cases) {
        Clear();
        VScroll(SB_THUMBPOSITION, c.position);
        EXPECT_EQ(c.line, Caret().line) << c.position << " %";
        EXPECT_EQ(c.position, GetScrollPos(editor, SB_VERT));
        InstanceView inst(editor);
        EXPECT_EQ(c.line, inst->caretLineNumber);
        // Moving up by the thumb must not leave the view starting before the document.
        EXPECT_GE(LongPosValue(inst->viewTop), 0);
    }
    EXPECT_EQ(0, ViewTop());
}

// A page click on the vertical bar in normal mode moves the caret and the view
// as the Page Down and Page Up keys do, and the scroll box follows the caret.
TEST_F(Scroll, NormalPageScrollMovesAsThePageKeys) {
    Make(WS_VSCROLL);
    struct Step {
        int code;
        UINT key;
    };
    const std::vector<Step> steps = {{SB_PAGEDOWN, VK_NEXT}, {SB_PAGEDOWN, VK_NEXT}, {SB_PAGEUP, VK_PRIOR}};
    struct Where {
        CaretAt caret;
        int64_t top;
    };
    // Plays the same three pages from freshly loaded text, once through the bar and once through
    // the keys, and notes caret and view after each.
    auto run = [&](bool bar) {
        SetLines(80);
        std::vector<Where> out;
        for (const Step& st : steps) {
            if (bar) {
                EXPECT_EQ(0, VScroll(st.code));
                EXPECT_EQ(VPosFor(Caret().line), GetScrollPos(editor, SB_VERT)) << "the box shows the caret line";
            } else {
                CheckedSend(editor, LX_KEYDOWN, st.key, 0);
            }
            out.push_back({Caret(), ViewTop()});
        }
        // Closes the scroll on the bar. It is sent in the run with keys too, so both runs end
        // alike.
        VScroll(SB_ENDSCROLL);
        return out;
    };
    const std::vector<Where> byBar = run(true);
    const std::vector<Where> byKeys = run(false);
    ASSERT_EQ(steps.size(), byBar.size());
    // The order checks come before the comparison because two runs that both stand still would
    // also be equal.
    EXPECT_GT(byBar[0].caret.line, 0u) << "a page down moves the caret";
    EXPECT_GT(byBar[1].caret.line, byBar[0].caret.line);
    EXPECT_GT(byBar[1].top, 0) << "the view moved down";
    EXPECT_LT(byBar[2].caret.line, byBar[1].caret.line) << "a page up moves it back";
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(byKeys[i].caret, byBar[i].caret);
        EXPECT_EQ(byKeys[i].top, byBar[i].top);
    }
}

TEST_F(Scroll, ThumbToTheTopPutsTheCaretLineAtTheTop) {
    Make(WS_VSCROLL);
    SetLines(41);
    VScroll(SB_THUMBPOSITION, 100);
    {
        InstanceView inst(editor);
        // Keeping this y while moving to the first line would show 120 empty pixels above the
        // document.
        inst->caretLineY = 120;  // the caret line stands lower in the view
    }
    VScroll(SB_THUMBPOSITION, 0);
    InstanceView inst(editor);
    EXPECT_EQ(0u, inst->caretLineNumber);
    EXPECT_EQ(0, inst->caretLineY) << "no lines above the first";
    EXPECT_EQ(0, LongPosValue(inst->viewTop));
}

TEST_F(Scroll, ThumbOnTheLastLineNeverStandsOnTheParagraphMark) {
    Make(WS_VSCROLL);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"una linea bastante larga\r\nab");
    // The text is set without SetLines, so the count is entered by hand.
    lines = 2;
    {
        InstanceView inst(editor);
        // The thumb looks for a column under the caret's x; an x far beyond the short line pushes
        // that search past its last letter.
        inst->caretX = ViewWidth() - 2;  // far right of the short last line
    }
    VScroll(SB_THUMBPOSITION, 100);
    EXPECT_EQ((CaretAt{2, 1}), Caret()) << "used length 3 with the mark: column 2";
}

TEST_F(Scroll, NormalThumbTrackingFollowsWithTheCaretUnderTheTip) {
    Make(WS_VSCROLL);
    SetLines(41);
    VScroll(SB_THUMBTRACK, 10);
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->tipFace);
        // Each tracking message moves the caret in this mode, yet the parent hears the held
        // notifications only when the drag is over.
        EXPECT_TRUE(inst->flagsB & FlagB_NotifyHeld) << "notifications held while tracking";
    }
    EXPECT_EQ(0u, Caret().line) << "the first tracking message only puts the tip up";
    VScroll(SB_THUMBTRACK, 50);
    // 40 * 50 / 100 = 20; the next message gives 40 * 75 / 100 = 30.
    EXPECT_EQ(20u, Caret().line);
    VScroll(SB_THUMBTRACK, 75);
    EXPECT_EQ(30u, Caret().line);
    // The thumb is released where the tracking already put the caret, so the line stays 30.
    VScroll(SB_THUMBPOSITION, 75);
    VScroll(SB_ENDSCROLL);
    InstanceView inst(editor);
    EXPECT_FALSE(inst->tipFace);
    EXPECT_FALSE(inst->tipStrip);
    EXPECT_FALSE(inst->flagsB & FlagB_NotifyHeld);
    EXPECT_EQ(30u, inst->caretLineNumber);
}

TEST_F(Scroll, TipIsNotShownWhenSwitchedOff) {
    Make(WS_VSCROLL);
    SetLines(41);
    CheckedSend(editor, LX_SETSCROLLTIP, 0, 0);
    VScroll(SB_THUMBTRACK, 50);
    InstanceView inst(editor);
    EXPECT_FALSE(inst->tipFace);
    EXPECT_EQ(20u, inst->caretLineNumber) << "without a tip the first message moves the caret";
}

// ---- Horizontal scrolling, the origin and notification 28.
TEST_F(Scroll, HorizontalLineScrollStepsByAThirdAndStopsAtZero) {
    Make(WS_HSCROLL);
    SetLines(3);
    const int32_t W = ViewWidth();
    int32_t S = 0;
    {
        InstanceView inst(editor);
        // The step is a third of the view rectangle, read from the editor because the bars and
        // borders change the width.
        S = (inst->viewRect.right - inst->viewRect.left) / 3;
    }
    ASSERT_GT(S, 0);
    HScroll(SB_LINERIGHT);
    EXPECT_EQ(S, Origin());
    EXPECT_EQ(S, GetScrollPos(editor, SB_HORZ));
    const Seen* s = Find(LXN_HSCROLLED);
    ASSERT_TRUE(s);
    EXPECT_EQ(-S, s->c);
    // Only the part that came into view needs painting, and its width equals the step.
    EXPECT_EQ(s->b - s->a, S) << "the uncovered strip";
    // A left scroll at origin 40 moves by 40 only.
    ASSERT_EQ(0, CheckedSend(editor, LX_SETHSCROLLOFFSET, 0, 40));
    EXPECT_EQ(40, Origin());
    EXPECT_EQ(40, GetScrollPos(editor, SB_HORZ));
    Clear();
    HScroll(SB_LINELEFT);
    EXPECT_EQ(0, Origin());
    s = Find(LXN_HSCROLLED);
    ASSERT_TRUE(s);
    EXPECT_EQ(40, s->c);
    // At 0 the left arrow does nothing.
    Clear();
    HScroll(SB_LINELEFT);
    EXPECT_EQ(0, Origin());
    EXPECT_EQ(nullptr, Find(LXN_HSCROLLED));
    (void)W;
}

TEST_F(Scroll, HorizontalPageAndThumbSetTheOriginWithinTheRange) {
    Make(WS_HSCROLL);
    SetLines(3);
    const int32_t W = ViewWidth();
    int32_t range = 0;
    {
        InstanceView inst(editor);
        range = inst->hScrollRange;
    }
    // Two pages right must fit without reaching the limit, otherwise the first two cases would be
    // cut short.
    ASSERT_GT(range, 2 * W);
    struct Case {
        // The cases run in order, each from the origin the previous one left. The position counts
        // for the thumb codes alone; 0xFFFF lies past the range and is cut to it.
        int code, position;
        int32_t origin;
    } cases[] = {
        {SB_PAGERIGHT, 0, W},      {SB_PAGERIGHT, 0, 2 * W},  {SB_PAGELEFT, 0, W},
        {SB_PAGELEFT, 0, 0},       {SB_THUMBPOSITION, 500, 500}, {SB_THUMBTRACK, 700, 700},
        {SB_THUMBPOSITION, 0xFFFF, range}, {SB_PAGERIGHT, 0, range}, {SB_THUMBPOSITION, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t old = Origin();
        Clear();
        HScroll(c.code, c.position);
        EXPECT_EQ(c.origin, Origin()) << "code " << c.code << " from " << old;
        const Seen* s = Find(LXN_HSCROLLED);
        // A notification is expected even for the page right that starts at the range's end; its
        // amount is then 0.
        ASSERT_TRUE(s) << "code " << c.code;
        EXPECT_EQ(0, s->a);
        // Pages and thumb moves report the whole width for redrawing, unlike the arrow's narrow
        // strip.
        EXPECT_EQ(W, s->b);
        // The amount is the old origin minus the new one, compared as a signed 16-bit value.
        EXPECT_EQ((int16_t)(old - c.origin), s->c);
        // While the thumb is dragged the box position is not checked.
        if (c.code != SB_THUMBTRACK) {
            EXPECT_EQ(c.origin, GetScrollPos(editor, SB_HORZ));
        }
    }
}

TEST_F(Scroll, HorizontalOriginMovesTheCaretColumnUnderItsX) {
    Make(WS_HSCROLL);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz");
    // Puts the caret on the first line so that x0 is its starting place there.
    ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 0, 0));
    int32_t x0 = 0;
    {
        InstanceView inst(editor);
        x0 = inst->caretX;
    }
    // The text slides 60 pixels left under the caret, so the same window x now falls on a later
    // column.
    HScroll(SB_THUMBPOSITION, 60);
    InstanceView inst(editor);
    EXPECT_GT(inst->caretColumn, 0) << "the column under the unchanged window x";
    // The caret lands on a character boundary near the old x, so up to 1 pixel to the right and 20
    // to the left are accepted.
    EXPECT_LE(inst->caretX, x0 + 1);
    EXPECT_GE(inst->caretX, x0 - 20);
}

TEST_F(Scroll, SetHScrollOffsetWithTheSameOriginDoesNothing) {
    Make(0);
    SetLines(3);
    // The parent now owns the horizontal bar, so box positions travel as notifications.
    CheckedSend(editor, LX_SETEXTHSCROLL, 1, 0);
    Clear();
    parent.answer = 0;  // what the parent's bar shows
    EXPECT_EQ(0, CheckedSend(editor, LX_SETHSCROLLOFFSET, 0, 0));
    EXPECT_TRUE(seen.empty()) << "no change, no box update";
    EXPECT_EQ(0, CheckedSend(editor, LX_SETHSCROLLOFFSET, 0, 120));
    EXPECT_EQ(120, Origin());
    // The parent is asked what its bar shows and answers 0; as that differs from 120 it is then
    // told. The list is exact: no LXN_HSCROLLED is sent for a set offset here.
    EXPECT_EQ((std::vector<UINT>{LXN_GETHSCROLLPOS, LXN_HSCROLLPOS}), Codes());
    EXPECT_EQ(120, Find(LXN_HSCROLLPOS)->a);
}

// ---- Parent-managed bars get notifications instead of box positions.
TEST_F(Scroll, ParentManagedBarsAreAskedAndToldThePosition) {
    Make(0);
    SetLines(21);
    CheckedSend(editor, LX_SETEXTVSCROLL, 1, 0);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    Clear();
    // This answer stands for the position on the parent's bar.
    parent.answer = 0;
    VScroll(SB_LINEDOWN);
    std::vector<UINT> want = {LXN_VSCROLLED, LXN_GETVSCROLLPOS, LXN_VSCROLLPOS};
    std::vector<UINT> got;
    // Other notifications may come in between; just the order of these three is checked.
    for (UINT c : Codes())
        if (c == LXN_VSCROLLED || c == LXN_GETVSCROLLPOS || c == LXN_VSCROLLPOS) got.push_back(c);
    EXPECT_EQ(want, got);
    ASSERT_TRUE(Find(LXN_VSCROLLPOS));
    EXPECT_EQ(VPosFor(1), Find(LXN_VSCROLLPOS)->a);
    // The parent already shows the position: it is only asked.
    VScroll(SB_LINEUP);
    Clear();
    parent.answer = VPosFor(1);
    VScroll(SB_LINEDOWN);
    EXPECT_TRUE(Find(LXN_GETVSCROLLPOS));
    EXPECT_EQ(nullptr, Find(LXN_VSCROLLPOS));
}

TEST_F(Scroll, WithoutAnyBarNoPositionIsSetOrSent) {
    Make(0);
    SetLines(21);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    Clear();
    VScroll(SB_LINEDOWN);
    HScroll(SB_PAGERIGHT);
    // The view still scrolls without a bar; what is missing is the box traffic alone.
    EXPECT_EQ(1u, TopLine());
    for (UINT c : Codes()) {
        EXPECT_NE((UINT)LXN_GETVSCROLLPOS, c);
        EXPECT_NE((UINT)LXN_VSCROLLPOS, c);
        EXPECT_NE((UINT)LXN_GETHSCROLLPOS, c);
        EXPECT_NE((UINT)LXN_HSCROLLPOS, c);
    }
}

TEST_F(Scroll, OneLineDocumentKeepsTheBoxAtZero) {
    Make(WS_VSCROLL);
    SetLines(1);
    VScroll(SB_THUMBPOSITION, 100);
    // The target is (1 - 1) * 100 / 100 = 0, and the percentage of a single line is fixed at 0.
    EXPECT_EQ(0, GetScrollPos(editor, SB_VERT));
    EXPECT_EQ(0u, Caret().line);
}

// ---- The caret column kept in view while typing past the width.
TEST_F(Scroll, TypingPastTheViewWidthScrollsTheCaretToTwoThirds) {
    Make(WS_HSCROLL);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
    const int32_t W = ViewWidth();
    bool scrolled = false;
    int32_t lastDocX = 0;
    // The limit lets a view that never scrolls end in the failed check below and not in an endless
    // loop.
    for (int i = 0; i < 200 && !scrolled; ++i) {
        Clear();
        SendMessageA(editor, WM_CHAR, 'm', 0);
        InstanceView inst(editor);
        // The caret's x within the document does not change when the view scrolls, so it must grow
        // with each character even in the step that jumps.
        const int32_t docX = inst->caretX + inst->hOrigin;
        EXPECT_GT(docX, lastDocX) << "each character moves the caret right";
        lastDocX = docX;
        EXPECT_GE(inst->caretX, 0);
        EXPECT_LE(inst->caretX, W);
        if (inst->hOrigin != 0) {
            scrolled = true;
            // With a width of 300 the caret is put at 200, which leaves a third of the view free
            // for further typing.
            EXPECT_EQ(W - W / 3, inst->caretX);
            EXPECT_EQ(docX - (W - W / 3), inst->hOrigin);
        }
    }
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(GetScrollPos(editor, SB_HORZ), Origin());
}

// The rule itself, for cases typing cannot reach.
TEST_F(Scroll, KeepCaretColumnVisibleCases) {
    Make(0);
    InstanceView inst(editor);
    struct Case {
        // The document x is origin plus caretX and must come out the same unless it is negative.
        // Row one: 450 becomes 250 + 200. Row four: 100 - 40 = 60 fits from origin 0. In the last
        // row 10 - 30 = -20 becomes the origin itself, with the caret at 0.
        int32_t width, origin, caretX;
        int result;
        int32_t newOrigin, newCaretX;
    } cases[] = {
        {300, 0, 450, 0, 250, 200},    // past the right edge: caret at two thirds
        {300, 0, 150, 1, 0, 150},      // inside
        {300, 100, 300, 1, 100, 300},  // on the right edge
        {300, 100, -40, 0, 0, 60},     // left of the view, document x still positive
        {300, 10, -30, 0, -20, 0},     // document x negative
    };
    for (const Case& c : cases) {
        inst->viewWidth = (uint16_t)c.width;
        inst->hOrigin = c.origin;
        inst->caretX = c.caretX;
        // The answer 1 means that nothing had to move; the right edge itself still counts as
        // inside.
        EXPECT_EQ(c.result, KeepCaretColumnVisible(inst.get()));
        EXPECT_EQ(c.newOrigin, inst->hOrigin);
        EXPECT_EQ(c.newCaretX, inst->caretX);
    }
}

// The primitive: horizontal steps and nothing at all while drawing is off.
TEST_F(Scroll, ScrollViewByHorizontalStepsAndDrawingOff) {
    Make(0);
    SetLines(3);
    InstanceView inst(editor);
    // The default step, used whenever the step argument is smaller.
    const int32_t S = (inst->viewRect.right - inst->viewRect.left) / 3;
    inst->hOrigin = 0;
    ScrollViewBy(editor, &inst->store, inst.get(), inst->heap, nullptr, 0, SCROLLBY_RIGHT, 0, 0);
    EXPECT_EQ(S, inst->hOrigin);
    ScrollViewBy(editor, &inst->store, inst.get(), inst->heap, nullptr, 0, SCROLLBY_RIGHT, S + 7, 0);
    // From S, a step of S + 7 is added, which makes 2S + 7.
    EXPECT_EQ(S + S + 7, inst->hOrigin) << "a larger step argument wins";
    // Less than one default step, so the left scroll must stop at 0.
    inst->hOrigin = 40;
    ScrollViewBy(editor, &inst->store, inst.get(), inst->heap, nullptr, 0, SCROLLBY_LEFT, 0, 0);
    EXPECT_EQ(0, inst->hOrigin);
    // With drawing off the calls below must change neither the origin nor the view position nor
    // the caret line's y.
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    const LongPos top = inst->viewTop;
    const int32_t y = inst->caretLineY;
    ScrollViewBy(editor, &inst->store, inst.get(), inst->heap, nullptr, 0, SCROLLBY_RIGHT, 0, 0);
    ScrollViewBy(editor, &inst->store, inst.get(), inst->heap, nullptr, y, SCROLLBY_DOWN, 0, 20);
    EXPECT_EQ(0, inst->hOrigin);
    EXPECT_EQ(LongPosValue(top), LongPosValue(inst->viewTop));
    EXPECT_EQ(y, inst->caretLineY);
    // Put back before TearDown destroys the editor.
    inst->flagsB |= FlagB_MayDraw;
}

}  // namespace

namespace {

// ---- The percentage tip: beside the thumb's track, drawn on the view and
// the view under it put back as it moves.
TEST_F(Scroll, TipStaysInsideATallViewAndRestoresWhatItCovered) {
    Make(WS_VSCROLL);
    // The other tests use the fixture's window size; this one needs a long track.
    MoveWindow(editor, 0, 0, 300, 460, TRUE);
    SetLines(60);
    UpdateWindow(editor);
    const int32_t H = ViewHeight();
    // A track of 400 pixels times 100 percent is 40000, above 32767, the largest signed 16-bit
    // value.
    ASSERT_GT(H, 400) << "tall enough for a 16-bit product to wrap";
    const int thumb = GetSystemMetrics(SM_CYVTHUMB), arrow = GetSystemMetrics(SM_CYVSCROLL);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    HDC dc = GetDC(editor);
    // A point 10 pixels in from the right and the top, which the tip will cover at position 0. Its
    // colour is taken before the tip appears.
    const COLORREF before = GetPixel(dc, ViewWidth() - 10, 10);
    ReleaseDC(editor, dc);
    VScroll(SB_THUMBTRACK, 0);
    // A copy, because the next tracking message updates the shared state.
    const ScrollTipState first = gScrollTipFree;
    EXPECT_EQ(thumb + 2 * arrow, first.height);
    EXPECT_EQ(ViewWidth() - first.width, first.x);
    EXPECT_EQ(0, first.y);
    dc = GetDC(editor);
    // Read 4 pixels inside the tip's corner to get its face and not its edge.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, first.x + 4, first.y + 4)) << "the tip's face";
    ReleaseDC(editor, dc);
    VScroll(SB_THUMBTRACK, 100);
    const ScrollTipState last = gScrollTipFree;
    // The tip's height is thumb + 2 * arrow, so this y puts its lower edge exactly on H.
    EXPECT_EQ(H - 2 * arrow - thumb, last.y) << "at 100 % the tip ends at the track's end";
    EXPECT_GE(last.y, 0);
    EXPECT_LE(last.y + last.height, H);
    dc = GetDC(editor);
    // The tip draws on the view itself, so moving it must first put back what lay beneath.
    EXPECT_EQ(before, GetPixel(dc, ViewWidth() - 10, 10)) << "the band the tip left is restored";
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, last.x + 4, last.y + 4));
    ReleaseDC(editor, dc);
    VScroll(SB_THUMBPOSITION, 100);
    InstanceView inst(editor);
    EXPECT_FALSE(inst->tipFace);
    EXPECT_FALSE(inst->tipStrip);
}

}  // namespace

namespace {

// ---- The primitive's line scrolls after the caret moved one line: the
// amount scrolled (notification 46), the caret line's new y, the view
// position and the object frame moved with the text.
TEST_F(Scroll, ScrollViewByLineModesPlaceTheCaretLine) {
    Make(0);
    SetLines(30);
    const int32_t H = ViewHeight();
    const int32_t h = LineHeight(0);
    ASSERT_EQ(h, LineHeight(10));
    const int32_t bottomY = H - h;  // a line whose bottom is the view's bottom
    struct Case {
        int mode;
        uint32_t line;  // the caret's new line
        int32_t oldY, amount;
        // The taller-than-view row with H = 200 and h = 16: the old line is 205 tall, so the new
        // one ends at 221 and the view moves by 21. The new line then starts at 205 - 21 = 184,
        // which is H - h.
        int32_t scrolled, newY;
        int64_t top;    // the view position afterwards, from 1000
    } cases[] = {
        // Down from the bottom line: one line up, the caret line stays at the bottom.
        {SCROLLBY_DOWN, 11, bottomY, h, -h, bottomY, 1000 + h},
        // Down, the view position untouched in mode 0.
        {SCROLLBY_DOWN_KEEPPOS, 11, bottomY, h, -h, bottomY, 1000},
        // Down from a line taller than the view: scrolled by its height.
        {SCROLLBY_DOWN, 11, 0, H + 5, -(0 + H + 5 + h - H), H - h, 1000 + (H + 5 + h - H)},
        // Up to a line above the view: one line down, the caret line at the top.
        {SCROLLBY_UP, 10, 0, 0, h, 0, 1000 - h},
        // Up to the first line: the view position becomes 0.
        {SCROLLBY_UP, 0, 0, 0, h, 0, 0},
    };
    for (const Case& c : cases) {
        {
            InstanceView inst(editor);
            TextLine* l = LineRecord(inst.get(), c.line);
            ASSERT_TRUE(l);
            // The reference of line n: the previous line's next link.
            BlockRef ref;
            if (c.line == 0) {
                TextLine* last = LineCacheGet(&inst->store, inst->heap, inst.get(), 0, 0);
                ref = BlockRef{last->nextBlock, last->nextOffset};
            } else {
                TextLine* prev = LineRecord(inst.get(), c.line - 1);
                ref = BlockRef{prev->nextBlock, prev->nextOffset};
            }
            // The function expects the caret to be on its new line already, while caretLineY still
            // holds the old line's y, so the records are set up that way.
            inst->caretLine = ref;
            inst->caretLineNumber = c.line;
            inst->caretLineY = c.oldY;
            LongPos p = {1000, 0};
            inst->viewTop = p;
            inst->objectFrameRect = RECT{10, 50, 20, 60};
        }
        Clear();
        {
            InstanceView inst(editor);
            // For the downward modes the amount is the height of the line the caret left; going up
            // passes 0.
            ScrollViewBy(editor, &inst->store, inst.get(), inst->heap, nullptr, c.oldY, c.mode, 0, c.amount);
        }
        const Seen* s = Find(LXN_VSCROLLED);
        ASSERT_TRUE(s) << "mode " << c.mode << " line " << c.line;
        EXPECT_EQ(c.scrolled, s->c) << "mode " << c.mode << " line " << c.line;
        InstanceView inst(editor);
        EXPECT_EQ(c.newY, inst->caretLineY) << "mode " << c.mode << " line " << c.line;
        EXPECT_EQ(c.top, LongPosValue(inst->viewTop)) << "mode " << c.mode << " line " << c.line;
        // The frame around an object is kept in view coordinates, so it must shift by the same
        // signed amount as the text: 50 - 16 = 34 after one line of 16 down.
        EXPECT_EQ(50 + c.scrolled, inst->objectFrameRect.top);
        EXPECT_EQ(60 + c.scrolled, inst->objectFrameRect.bottom);
    }
}

}  // namespace

namespace {

// The view's pixels read from the window.
std::vector<uint32_t> Capture(HWND window, int w, int h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, so index y * w + x counts from the view's top.
    // At 32 bits a pixel the rows have no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(window);
    HDC mem = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    // GDI may still hold the copy in its batch; it must be carried out before the bits are read
    // directly.
    GdiFlush();
    // The pixels are copied out here because the bits go away with the bitmap.
    std::vector<uint32_t> out((const uint32_t*)bits, (const uint32_t*)bits + (size_t)w * h);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(window, screen);
    return out;
}

// A line scroll copies pixels and paints only the uncovered strip: the
// result must be what a full repaint draws.
TEST_F(Scroll, LineScrollsDrawWhatAFullRepaintDraws) {
    Make(0);
    SetLines(40);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    const int w = ViewWidth(), h = ViewHeight();
    // Finishes any pending paint, so the first scroll copies pixels that are up to date.
    UpdateWindow(editor);
    // The directions are mixed so that strips uncovered at the bottom and at the top both get
    // tested, also right after each other.
    const std::vector<int> codes = {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP, SB_LINEDOWN, SB_LINEUP,
                                    SB_LINEUP};
    for (size_t i = 0; i < codes.size(); ++i) {
        VScroll(codes[i]);
        // Paints the uncovered strip before the capture; without it the strip might be missing
        // from the first image.
        UpdateWindow(editor);
        const std::vector<uint32_t> after = Capture(editor, w, h);
        // Forces the reference image: the whole view is drawn again at the same scroll position.
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
        const std::vector<uint32_t> full = Capture(editor, w, h);
        size_t differ = 0;
        for (size_t p = 0; p < after.size(); ++p) differ += after[p] != full[p];
        EXPECT_EQ(0u, differ) << "after scroll " << i;
    }
    // The text is really there: the view is not one colour.
    const std::vector<uint32_t> full = Capture(editor, w, h);
    // Two blank images would also be equal, so at least one pixel must differ from the first.
    size_t other = 0;
    for (uint32_t px : full) other += px != full[0];
    EXPECT_GT(other, 0u);
}

}  // namespace

namespace {

TEST_F(Scroll, HorizontalLineScrollsDrawWhatAFullRepaintDraws) {
    Make(WS_HSCROLL);
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (i) text += "\r\n";
        // Twelve numbered words make each line wider than the view and different from the others,
        // so a strip drawn at the wrong place shows up.
        for (int k = 0; k < 12; ++k) text += "palabra" + std::to_string(i * 12 + k) + " ";
    }
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
    const int w = ViewWidth(), h = ViewHeight();
    UpdateWindow(editor);
    // Three steps each way. The origin goes S, 2S, S, 2S, S and 0, and never reaches the left edge
    // early, so each step moves.
    for (int code : {SB_LINERIGHT, SB_LINERIGHT, SB_LINELEFT, SB_LINERIGHT, SB_LINELEFT, SB_LINELEFT}) {
        const int32_t before = Origin();
        HScroll(code);
        EXPECT_NE(before, Origin());
        // A blinking caret could be in one capture and missing from the other.
        HideCaret(editor);
        UpdateWindow(editor);
        const std::vector<uint32_t> after = Capture(editor, w, h);
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
        const std::vector<uint32_t> full = Capture(editor, w, h);
        // Hiding adds up, so each HideCaret needs its own ShowCaret within the same round.
        ShowCaret(editor);
        size_t differ = 0;
        for (size_t p = 0; p < after.size(); ++p) differ += after[p] != full[p];
        EXPECT_EQ(0u, differ) << "code " << code << " at origin " << Origin();
    }
    // Equal steps both ways must lead back to the start.
    EXPECT_EQ(0, Origin());
}

}  // namespace
