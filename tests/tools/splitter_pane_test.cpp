// Splitter pane: drags by mouse input, the position reached and one
// notification per completed drag; the black strip at its right end.
#include "tests/tools/tools_fixture.h"
#include "tools/pane_messages.h"
#include "control/library.h"

namespace {

constexpr int kId = 3243, kTop = 100, kW = 400, kH = 6;

struct SplitterPane : testing::Test {
    ShownParent parent;
    HWND pane = nullptr;
    void SetUp() override
    {
        pane = parent.Child("KV60ToolsPane", WS_BORDER, 0, kTop, kW, kH, kId);
        ASSERT_NE(pane, nullptr);
    }
    LRESULT Pos() { return SendMessageA(pane, PANEM_GETPOS, 0, 0); }
    void Send(UINT msg, int x, int y, WPARAM keys = 0) { SendMessageA(pane, msg, keys, MAKELPARAM(x, y)); }
};

TEST_F(SplitterPane, NothingBeforeADrag)
{
    EXPECT_EQ(Pos(), 0);
    EXPECT_EQ(SendMessageA(pane, PANEM_NOP, 1, 2), 0);
    Send(WM_LBUTTONUP, 3, 3);   // no drag running: no notification
    EXPECT_TRUE(parent.notes.empty());
}

// Real mouse input goes to whatever window lies under the shared pointer: alone.
using SplitterPaneExclusive = SplitterPane;

TEST_F(SplitterPaneExclusive, MouseDragReportsThePositionReached)
{
    MouseAt(pane, 50, 2, 0);
    MouseAt(pane, 50, 2, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetCapture(), pane);
    EXPECT_EQ(GetCursor(), ghSplitVCursor);
    ASSERT_NE(ghSplitVCursor, nullptr);
    MouseAt(pane, 60, 42, 0);
    EXPECT_TRUE(parent.notes.empty());
    MouseAt(pane, 60, 42, MOUSEEVENTF_LEFTUP);
    EXPECT_NE(GetCapture(), pane);
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].id, (UINT)kId);
    EXPECT_EQ(parent.notes[0].code, (UINT)PANEN_MOVED);
    EXPECT_EQ(parent.notes[0].from, pane);
    POINT pt = {60, 42};
    MapWindowPoints(pane, parent.hwnd(), &pt, 1);
    EXPECT_EQ(Pos(), pt.y);
}

TEST_F(SplitterPane, PositionIsTheUnclampedPointAndASecondPressIsIgnored)
{
    Send(WM_LBUTTONDOWN, 10, 2);
    Send(WM_MOUSEMOVE, 10, -kTop - 40, MK_LBUTTON);   // above the parent's top
    Send(WM_LBUTTONDOWN, 10, 300);                     // ignored: a drag runs
    Send(WM_LBUTTONUP, 10, -kTop - 40);
    ASSERT_EQ(parent.codes(), std::vector<UINT>{PANEN_MOVED});
    POINT pt = {10, -kTop - 40};
    MapWindowPoints(pane, parent.hwnd(), &pt, 1);
    ASSERT_LT(pt.y, 0);
    EXPECT_EQ(Pos(), (LRESULT)(WORD)pt.y);   // low 16 bits
    // The next drag starts afresh and gives one more notification.
    Send(WM_LBUTTONDOWN, 10, 2);
    Send(WM_LBUTTONUP, 10, 2);
    EXPECT_EQ(parent.notes.size(), 2u);
}

TEST_F(SplitterPane, CaptureTakenAwayEndsTheDragSilently)
{
    Send(WM_LBUTTONDOWN, 10, 2);
    EXPECT_EQ(GetCapture(), pane);
    SetCapture(parent.hwnd());
    ReleaseCapture();
    Send(WM_LBUTTONUP, 10, 2);
    EXPECT_TRUE(parent.notes.empty());
}

TEST_F(SplitterPane, PaintsABlackStripAtItsRightEnd)
{
    RECT rc;
    GetClientRect(pane, &rc);
    ASSERT_GT(gnScrollWidthLess1, 0);
    Repaint(pane);
    EXPECT_EQ(PixelAt(pane, rc.right - 1, 2), kBlackPx);
    EXPECT_EQ(PixelAt(pane, rc.right - gnScrollWidthLess1, 2), kBlackPx);
    EXPECT_EQ(PixelAt(pane, rc.right - gnScrollWidthLess1 - 1, 2), kWhitePx);
}

} // namespace
