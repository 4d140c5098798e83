// Tab-stop bar: markers loaded from a paragraph's list, tab stops set by
// clicks, moved on the grid or exactly, removed by dragging them off,
// indents dragged with their partners, and the notifications of each.
#include "tests/tools/tools_fixture.h"
#include "tools/tab_bar.h"
#include "control/library.h"

namespace {

// The width must hold the furthest marker the tests read: at 96 dpi a position of 4000 units is
// pixel 384, still inside 400.
constexpr int kId = 3238, kW = 400;

WORD Code(BYTE kind, BYTE event) { return TabBarCode(kind, event); }

// Builds the block TABBARM_SETMARKERS reads: a count byte, a byte left 0, then the markers from
// offset 2. The count is one byte, so a list can hold 255 markers at most.
std::vector<BYTE> List(std::vector<TabMarker> markers)
{
    std::vector<BYTE> out(2 + markers.size() * sizeof(TabMarker));
    out[0] = (BYTE)markers.size();
    memcpy(out.data() + 2, markers.data(), markers.size() * sizeof(TabMarker));
    return out;
}

struct TabBar : testing::Test {
    ShownParent parent;
    HWND bar = nullptr;
    int bw = 0, bh = 0, dpi = 96;
    void SetUp() override
    {
        // The bitmap is loaded only to be measured. Its height sets the bar's, bh + 4, and the
        // rows the tests probe: 0 for the top line, 1 + bh / 2 for stems, bh - 1 for indents, bh +
        // 3 for the bottom line.
        HBITMAP b = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(IDB_TAB_LEFT));
        ASSERT_NE(b, nullptr);
        BITMAP bm;
        GetObjectA(b, sizeof bm, &bm);
        DeleteObject(b);
        bw = bm.bmWidth;
        bh = bm.bmHeight;
        bar = parent.Child("KV60ToolsTab", 0, 0, 0, kW, bh + 4, kId);
        ASSERT_NE(bar, nullptr);
        HDC dc = GetDC(bar);
        dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(bar, dc);
        // With 1000 units to the inch, Px(1000) is exactly the dpi.
        SendMessageA(bar, TABBARM_SETUNIT, 1000, 0);
    }
    // Px and Units both cut off fractions, so they are not inverses: at 96 dpi Px(1437) is 137,
    // but Units(137) is 1427. Expected values therefore go through the same conversions, in the
    // same order, as the bar's.
    int Px(int units) { return dpi * units / 1000; }
    int Units(int px) { return 1000 * px / dpi; }
    // The sixteenth of an inch nearest to a pixel position, in units.
    int Grid(int px)
    {
        // A sixteenth is 62.5 units, so the part below an inch is counted in tenths, with 312
        // added to round to the nearest 625. At 96 dpi pixel 136 gives 1416 units; 4160 + 312
        // holds 7 steps, 4375 tenths, so the result is 1437. A part that rounds up to 16 steps
        // carries into the next inch.
        int u = Units(px);
        int whole = u / 1000, part10 = (u % 1000) * 10;
        return whole * 1000 + ((part10 + 312) / 625 * 625) / 10;
    }
    void Load(std::vector<TabMarker> m)
    {
        std::vector<BYTE> l = List(m);
        // The notes are cleared last, so that a test counts only what its own actions report.
        SendMessageA(bar, TABBARM_SETMARKERS, 1, (LPARAM)l.data());
        UpdateWindow(bar);
        parent.clear();
    }
    // Refers to the record the bar's answer points to and copies nothing, so a test reads the
    // member it needs at once or copies the record.
    const TabBarAnswer& Get(UINT msg) { return *(const TabBarAnswer*)SendMessageA(bar, msg, 0, 0); }
    // Sends a mouse message with the real pointer at the same point: the bar
    // takes the newest waiting move from its queue, which the system makes
    // from the pointer's real position.
    void Send(UINT msg, int x, int y, WPARAM keys = 0)
    {
        POINT pt = {x, y};
        ClientToScreen(bar, &pt);
        SetCursorPos(pt.x, pt.y);
        // Coordinates travel as signed 16-bit words, which lets a test place the pointer off the
        // bar: a y of -5 is sent as 0xFFFB.
        SendMessageA(bar, msg, keys, MAKELPARAM(x, y));
    }
    // Rows of a tab stop's stem: the hot-spot column is black there.
    bool TabAt(int x) { return PixelAt(bar, x, 1 + bh / 2) == kBlackPx; }
    // One press, one move and one release at the move's end point. A y1 of bh + 4 or more lies
    // below the bar, which is how a stop is dragged off.
    void Drag(int x0, int x1, int y1, bool right = false)
    {
        Send(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, x0, 1 + bh / 2, right ? MK_RBUTTON : MK_LBUTTON);
        Send(WM_MOUSEMOVE, x1, y1, right ? MK_RBUTTON : MK_LBUTTON);
        Send(right ? WM_RBUTTONUP : WM_LBUTTONUP, x1, y1);
        UpdateWindow(bar);
    }
    // Answers 0 when nothing was reported, since back() on an empty vector is undefined.
    WORD LastCode() { return parent.notes.empty() ? 0 : (WORD)parent.notes.back().code; }
};

// The bar reads the pointer's real position from its queue during a drag,
// and the pointer is shared by every test process: these run alone.
using TabBarExclusive = TabBar;

TEST_F(TabBarExclusive, MarkersFromTheListStandOnTheirPositions)
{
    // In each marker the first number comes back as engineValue and the second is the position in
    // units. The right indent here must therefore answer 1200 and stand at Px(4000).
    Load({{0, 0, TABK_LEFTINDENT, 0}, {0, 0, TABK_FIRSTLINE, 0}, {300, 1000, TABK_LEFT, 0}, {1200, 4000, TABK_RIGHTINDENT, 0}});
    EXPECT_TRUE(TabAt(Px(1000)));
    EXPECT_FALSE(TabAt(Px(1000) - 2));
    EXPECT_EQ(PixelAt(bar, Px(4000), bh - 1), kBlackPx);   // right indent's right edge
    EXPECT_EQ(PixelAt(bar, 0, bh - 1), kBlackPx);          // left indent's left edge
    EXPECT_EQ(PixelAt(bar, kW / 2, 0), kWhitePx);
    EXPECT_EQ(PixelAt(bar, kW / 2, bh + 3), RGB(0x7F, 0x7F, 0x7F));
    TabBarAnswer right = Get(TABBARM_GETMARKER1);
    EXPECT_EQ(right.units, (DWORD)Units(Px(4000)));
    EXPECT_EQ(right.engineValue, 1200u);
    EXPECT_EQ(Get(TABBARM_GETMARKER0).units, 0u);
    EXPECT_EQ(Get(TABBARM_GETMARKER4).units, 0u);
    // The edge is given in pixels and moves the drawing of all markers: at 96 dpi the stop goes
    // from 96 to 116.
    SendMessageA(bar, TABBARM_SETLEFTEDGE, 1, 20);
    EXPECT_TRUE(TabAt(20 + Px(1000)));
    EXPECT_FALSE(TabAt(Px(1000)));
    // The number in this message differs from the one in the query: what CLEARMARKER6 removes is
    // read with GETMARKER0.
    SendMessageA(bar, TABBARM_CLEARMARKER6, 0, 0);
    EXPECT_EQ(Get(TABBARM_GETMARKER0).engineValue, 0u);
    UpdateWindow(bar);
    EXPECT_NE(PixelAt(bar, 20, bh - 1), kBlackPx);
}

TEST_F(TabBarExclusive, ClickSetsATabStopOnTheGrid)
{
    Load({{0, 0, TABK_LEFTINDENT, 0}, {1200, 4000, TABK_RIGHTINDENT, 0}});
    DWORD unitsSeen = 0;
    LRESULT posSeen = 0;
    // The handler runs while the bar is still inside its notification, so it sees the new stop as
    // current and can hand back a value for it before the bar goes on.
    parent.onNotify = [&](const RecordedNotify& n) {
        if (n.code == Code(TABK_LEFT, TABBARN_SET)) {
            unitsSeen = Get(TABBARM_GETCURMARKER).units;
            posSeen = SendMessageA(bar, TABBARM_GETCURPOS, 0, 0);
            // The first number becomes the stop's engineValue, checked at the end. In the editor
            // test the host passes the editor's answer this way.
            DWORD ab[2] = {555, 0};
            SendMessageA(bar, TABBARM_UPDATECURMARKER, 0, (LPARAM)ab);
        }
        return 0;
    };
    Send(WM_LBUTTONDOWN, 150, 5, MK_LBUTTON);
    Send(WM_LBUTTONUP, 150, 5);
    UpdateWindow(bar);
    EXPECT_EQ(parent.codes(), (std::vector<UINT>{Code(TABK_LEFT, TABBARN_DRAGGING), Code(TABK_LEFT, TABBARN_SET)}));
    EXPECT_EQ(parent.notes[0].id, (UINT)kId);
    EXPECT_EQ(unitsSeen, (DWORD)Grid(150));
    // The stop is not left on the clicked pixel: at 96 dpi 150 rounds to 1562 units, which is
    // pixel 149.
    EXPECT_EQ(posSeen, Px(Grid(150)));
    EXPECT_TRUE(TabAt(Px(Grid(150))));
    EXPECT_EQ(Get(TABBARM_GETCURMARKER).engineValue, 555u);
}

TEST_F(TabBarExclusive, RightButtonDragEndsOnTheExactPixel)
{
    Load({{300, 1000, TABK_LEFT, 0}});
    int at = Px(1000);
    // The distance between pointer and hot spot is kept, so a release at +24 ends at +23. At 96
    // dpi that is pixel 119, while the grid would have given 120, so the two ways of dropping can
    // be told apart.
    Drag(at + 1, at + 24, 5, true);   // grabbed one pixel right of the hot spot
    EXPECT_EQ(LastCode(), Code(TABK_LEFT, TABBARN_MOVED));
    EXPECT_EQ(SendMessageA(bar, TABBARM_GETCURPOS, 0, 0), at + 23);
    EXPECT_EQ(Get(TABBARM_GETCURMARKER).units, (DWORD)Units(at + 23));
    // A move keeps the old engineValue; the host needs it to tell the editor which stop moved.
    EXPECT_EQ(Get(TABBARM_GETCURMARKER).engineValue, 300u);
    EXPECT_TRUE(TabAt(at + 23));
    EXPECT_FALSE(TabAt(at));
}

TEST_F(TabBarExclusive, DraggingATabStopOffTheBarRemovesIt)
{
    Load({{300, 1000, TABK_LEFT, 0}, {600, 2000, TABK_CENTER, 0}});
    int at = Px(1000);
    DWORD removedEngine = 0;
    parent.onNotify = [&](const RecordedNotify& n) {
        // Read inside the handler, because the host must learn which stop to remove from the
        // notification itself.
        if (n.code == Code(TABK_LEFT, TABBARN_REMOVED)) removedEngine = Get(TABBARM_GETCURMARKER).engineValue;
        return 0;
    };
    Drag(at, at, bh + 10);
    EXPECT_EQ(parent.codes(), (std::vector<UINT>{Code(TABK_LEFT, TABBARN_DRAGGING), Code(TABK_LEFT, TABBARN_DRAGGING),
                                                 Code(TABK_LEFT, TABBARN_REMOVED)}));
    EXPECT_EQ(removedEngine, 300u);
    EXPECT_FALSE(TabAt(at));
    EXPECT_TRUE(TabAt(Px(2000)));

    // Off and back on before the release: the stop stays, on the grid.
    parent.clear();
    int c = Px(2000);
    Send(WM_LBUTTONDOWN, c, 5, MK_LBUTTON);
    Send(WM_MOUSEMOVE, c, -5, MK_LBUTTON);
    Send(WM_MOUSEMOVE, c + 30, 5, MK_LBUTTON);
    Send(WM_LBUTTONUP, c + 30, 5);
    UpdateWindow(bar);
    EXPECT_EQ(LastCode(), Code(TABK_CENTER, TABBARN_MOVED));
    EXPECT_TRUE(TabAt(Px(Grid(c + 30))));
    EXPECT_FALSE(TabAt(c));
}

TEST_F(TabBarExclusive, DroppingOntoAnotherMarkerFails)
{
    Load({{300, 1000, TABK_LEFT, 0}, {600, 2000, TABK_LEFT, 0}});
    // One pixel past the other stop still rounds to 2000 units, so the drop lands exactly on it.
    // Neither stop may change.
    Drag(Px(1000), Px(2000) + 1, 5);
    EXPECT_EQ(LastCode(), Code(TABK_LEFT, TABBARN_FAILED));
    EXPECT_TRUE(TabAt(Px(1000)));
    EXPECT_TRUE(TabAt(Px(2000)));
}

TEST_F(TabBarExclusive, LeftIndentDragCarriesTheFirstLineIndent)
{
    Load({{0, 0, TABK_LEFTINDENT, 0}, {150, 500, TABK_FIRSTLINE, 0}, {1200, 4000, TABK_RIGHTINDENT, 0}});
    // The left indent is hit in the lower half of its bitmap.
    Send(WM_LBUTTONDOWN, 2, bh - 1, MK_LBUTTON);
    Send(WM_MOUSEMOVE, Px(1000) + 2, bh - 1, MK_LBUTTON);
    Send(WM_LBUTTONUP, Px(1000) + 2, bh - 1);
    EXPECT_EQ(LastCode(), Code(TABK_LEFTINDENT, TABBARN_MOVED));
    EXPECT_EQ(Get(TABBARM_GETMARKER0).units, (DWORD)Units(Px(Grid(Px(1000) + 2))));
    // The first-line indent keeps its distance in pixels. At 96 dpi the left indent lands on 96
    // and the first line on 96 + 48 = 144, or 1500 units.
    EXPECT_EQ(Get(TABBARM_GETMARKER4).units, (DWORD)Units(Px(Grid(Px(1000) + 2)) + Px(500)));
    EXPECT_EQ(Get(TABBARM_GETMARKER4).engineValue, 150u);
}

TEST_F(TabBarExclusive, StartBoundaryDragCarriesTheEndBoundary)
{
    Load({{300, 1000, TABK_START, 0}, {900, 3000, TABK_END, 0}});
    int at = Px(1000) - (bw - 1);   // the start boundary's bitmap ends on its position
    // Half an inch is eight grid steps, so rounding adds nothing to the distance and the end
    // boundary can be expected at exactly Px(3000) + Px(500).
    Drag(at + 1, at + 1 + Px(500), 5);
    EXPECT_EQ(LastCode(), Code(TABK_START, TABBARN_MOVED));
    // The end boundary moved as far: a stop is refused just left of its new place.
    SendMessageA(bar, TABBARM_SETTAB, 0, Px(3000) + Px(500) - 2);
    EXPECT_EQ(LastCode(), Code(TABK_LEFT, TABBARN_FAILED));
    SendMessageA(bar, TABBARM_SETTAB, 0, Px(3000) - 2 + 30);
    EXPECT_EQ(LastCode(), Code(TABK_LEFT, TABBARN_SET));
}

TEST_F(TabBarExclusive, IndentsSetByMessage)
{
    // These messages take pixels while the answers are in units. Marker 6 is read back as marker
    // 0, the left indent, and marker 7 as marker 1, the right indent.
    SendMessageA(bar, TABBARM_SETMARKER6, 0, Px(500));
    SendMessageA(bar, TABBARM_SETMARKER7, 0, Px(3000));
    EXPECT_EQ(Get(TABBARM_GETMARKER0).units, (DWORD)Units(Px(500)));
    EXPECT_EQ(Get(TABBARM_GETMARKER1).units, (DWORD)Units(Px(3000)));
    UpdateWindow(bar);
    EXPECT_EQ(PixelAt(bar, Px(500), bh - 1), kBlackPx);
    EXPECT_EQ(PixelAt(bar, Px(3000), bh - 1), kBlackPx);
    SendMessageA(bar, TABBARM_CLEARMARKER7, 0, 0);
    UpdateWindow(bar);
    EXPECT_NE(PixelAt(bar, Px(3000), bh - 1), kBlackPx);
    EXPECT_EQ(Get(TABBARM_GETMARKER1).units, 0u);
}

TEST_F(TabBarExclusive, NoTabStopLeftOfTheStartBoundary)
{
    Load({{600, 2000, TABK_START, 0}});
    SendMessageA(bar, TABBARM_SETTABTYPE, TABK_RIGHT, 0);
    EXPECT_EQ(SendMessageA(bar, TABBARM_GETTABTYPE, 0, 0), TABK_RIGHT);
    // lParam is a pixel position, and a wParam of 0 keeps the stops already set. The chosen type
    // shows in the code even when the stop is refused.
    SendMessageA(bar, TABBARM_SETTAB, 0, Px(1000));
    EXPECT_EQ(LastCode(), Code(TABK_RIGHT, TABBARN_FAILED));
    SendMessageA(bar, TABBARM_SETTAB, 0, Px(3000));
    EXPECT_EQ(LastCode(), Code(TABK_RIGHT, TABBARN_SET));
    EXPECT_TRUE(TabAt(Px(3000)));
    SendMessageA(bar, TABBARM_SETTAB, 1, Px(3500));   // clears the stops first
    UpdateWindow(bar);
    EXPECT_FALSE(TabAt(Px(3000)));
    EXPECT_TRUE(TabAt(Px(3500)));
}

TEST_F(TabBarExclusive, UnitSwitchConvertsTheDefaultTab)
{
    // A new bar is needed because the fixture's is already set to 1000 units. Half an inch is 1270
    // of 2540 units and must become 500 of 1000.
    HWND fresh = parent.Child("KV60ToolsTab", 0, 0, 40, kW, bh + 4, 9);   // 2540 units per inch
    SendMessageA(fresh, TABBARM_SETDEFTAB, 1270, 0);
    SendMessageA(fresh, TABBARM_SETUNIT, 1000, 0);
    EXPECT_EQ(SendMessageA(fresh, TABBARM_GETDEFTAB, 0, 0), 500);
    SendMessageA(fresh, TABBARM_SETUNIT, 0, 0);   // refused: no unit of 0
    EXPECT_EQ(SendMessageA(fresh, TABBARM_GETDEFTAB, 0, 0), 500);
}

TEST_F(TabBarExclusive, DefaultTabMarksRunToTheRightIndent)
{
    Load({{0, 0, TABK_LEFTINDENT, 0}, {0, 0, TABK_FIRSTLINE, 0}, {900, 3000, TABK_RIGHTINDENT, 0}});
    int row = bh - 1;   // the marks' stem, below the tab-stop rows used above
    SendMessageA(bar, TABBARM_SETDEFTAB, 500, 0);
    UpdateWindow(bar);
    // Marks are expected at 500, 1000, 1500, 2000 and 2500, and the loop stops short of the indent
    // at 3000. The checks below look between two marks and beyond the indent.
    for (int u = 500; u < 3000; u += 500) EXPECT_EQ(PixelAt(bar, Px(u), row), kBlackPx) << u;
    EXPECT_NE(PixelAt(bar, Px(750), row), kBlackPx);
    EXPECT_NE(PixelAt(bar, Px(3500), row), kBlackPx);
    SendMessageA(bar, TABBARM_SETDEFTAB, 99, 0);   // too small: no marks
    UpdateWindow(bar);
    EXPECT_NE(PixelAt(bar, Px(1000), row), kBlackPx);
}

TEST_F(TabBarExclusive, HoverAndScrollAreReported)
{
    Send(WM_MOUSEMOVE, 40, 5);
    // With no button down and no marker picked, a move is reported with kind TABK_NONE, and the
    // position is the raw pixel, not rounded to the grid.
    EXPECT_EQ(LastCode(), Code(TABK_NONE, TABBARN_DRAGGING));
    EXPECT_EQ(SendMessageA(bar, TABBARM_GETTABTYPE, 0, 0), TABK_NONE);
    EXPECT_EQ(SendMessageA(bar, TABBARM_GETCURPOS, 0, 0), 40);
    parent.clear();
    Send(WM_LBUTTONDOWN, 150, 5, MK_LBUTTON);
    // Scrolling while the button is held changes the origin at once, but its report is expected
    // only after the release has reported the stop.
    SendMessageA(bar, TABBARM_SCROLL, 10, 0);
    EXPECT_EQ(SendMessageA(bar, TABBARM_GETORIGIN, 0, 0), -10);
    Send(WM_LBUTTONUP, 150, 5);
    ASSERT_GE(parent.notes.size(), 2u);
    EXPECT_EQ(parent.notes[parent.notes.size() - 2].code, Code(TABK_LEFT, TABBARN_SET));
    EXPECT_EQ(LastCode(), Code(0, TABBARN_SCROLLED));
}

TEST_F(TabBarExclusive, ListThatCannotGrowReportsFailure)
{
    TabBarTestFailGrow(TRUE);
    Send(WM_LBUTTONDOWN, 150, 5, MK_LBUTTON);
    Send(WM_LBUTTONUP, 150, 5);
    // The switch belongs to no single bar, so it is turned back before anything else needs a list
    // to grow.
    TabBarTestFailGrow(FALSE);
    EXPECT_EQ(LastCode(), Code(TABK_LEFT, TABBARN_FAILED));
    UpdateWindow(bar);
    EXPECT_FALSE(TabAt(Px(Grid(150))));
}

TEST_F(TabBarExclusive, MouseInputDragsAStop)
{
    Load({{300, 1000, TABK_LEFT, 0}});
    int at = Px(1000);
    // Real input goes through the message queue, unlike Send, so this also covers taking the
    // capture on the press and giving it up on the release.
    MouseAt(bar, at, 5, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetCapture(), bar);
    MouseAt(bar, at + 45, 5, 0);
    MouseAt(bar, at + 45, 5, MOUSEEVENTF_LEFTUP);
    UpdateWindow(bar);
    EXPECT_NE(GetCapture(), bar);
    // After the release, moves of the pointer are hovers (kind 255).
    std::vector<UINT> codes;
    for (UINT c : parent.codes())
        if (c != Code(TABK_NONE, TABBARN_DRAGGING)) codes.push_back(c);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), Code(TABK_LEFT, TABBARN_MOVED));
    EXPECT_EQ(codes.front(), Code(TABK_LEFT, TABBARN_DRAGGING));
    EXPECT_TRUE(TabAt(Px(Grid(at + 45))));
    EXPECT_FALSE(TabAt(at));
}

TEST_F(TabBarExclusive, ParentMayDestroyTheBarDuringANotification)
{
    Load({{300, 1000, TABK_LEFT, 0}});
    parent.onNotify = [&](const RecordedNotify& n) {
        if (n.code == Code(TABK_LEFT, TABBARN_MOVED)) DestroyWindow(n.from);
        return 0;
    };
    SendMessageA(bar, TABBARM_SCROLL, 0, 0);
    Send(WM_LBUTTONDOWN, Px(1000), 5, MK_LBUTTON);
    // This leaves a report due after MOVED. The bar must notice that its window was destroyed in
    // between and not send it.
    SendMessageA(bar, TABBARM_SCROLL, 4, 0);   // a scroll report would follow the move
    Send(WM_LBUTTONUP, Px(1000) + 40, 5);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(LastCode(), Code(TABK_LEFT, TABBARN_MOVED));
    // Otherwise a MOVED from the next bar would destroy that one too.
    parent.onNotify = nullptr;
    // A new bar still finds its bitmaps.
    bar = parent.Child("KV60ToolsTab", 0, 0, 0, kW, bh + 4, kId);
    SendMessageA(bar, TABBARM_SETUNIT, 1000, 0);
    Load({{300, 1000, TABK_LEFT, 0}});
    EXPECT_TRUE(TabAt(Px(1000)));
}

TEST_F(TabBarExclusive, CaptureTakenAwayPutsThePickedMarkerBack)
{
    Load({{300, 1000, TABK_LEFT, 0}});
    Send(WM_LBUTTONDOWN, Px(1000), 5, MK_LBUTTON);
    Send(WM_MOUSEMOVE, Px(1000) + 40, 5, MK_LBUTTON);
    int dragged = Px(Grid(Px(1000) + 40));
    EXPECT_TRUE(TabAt(dragged));      // drawn where the pointer took it
    EXPECT_FALSE(TabAt(Px(1000)));
    // Giving the capture to another window sends the bar WM_CAPTURECHANGED in the middle of the
    // drag.
    SetCapture(parent.hwnd());
    ReleaseCapture();
    UpdateWindow(bar);
    EXPECT_TRUE(TabAt(Px(1000)));
    EXPECT_FALSE(TabAt(dragged));
    parent.clear();
    // The drag is already over, so this release has nothing to finish and must report nothing.
    Send(WM_LBUTTONUP, Px(1000) + 40, 5);
    EXPECT_TRUE(parent.notes.empty());
}

TEST_F(TabBarExclusive, BitmapsOutliveAnyOneBar)
{
    Load({{300, 1000, TABK_LEFT, 0}});
    HWND other = parent.Child("KV60ToolsTab", 0, 0, 40, kW, bh + 4, 9);
    // Destroying one bar must not free the bitmaps another still draws with.
    DestroyWindow(other);
    Repaint(bar);
    EXPECT_TRUE(TabAt(Px(1000)));
}

TEST(TabBarEmpty, NoWidthDividesNothing)
{
    ShownParent parent;
    HWND bar = parent.Child("KV60ToolsTab", 0, 0, 0, 0, 0, 3);
    ASSERT_NE(bar, nullptr);
    SendMessageA(bar, TABBARM_SETDEFTAB, 500, 0);
    // A null list is passed on purpose. With a window of no size, neither it nor the click and
    // repaint below may stop the bar from answering.
    SendMessageA(bar, TABBARM_SETMARKERS, 1, 0);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    Repaint(bar);
    EXPECT_EQ(SendMessageA(bar, TABBARM_NOP, 0, 0), 0);
}

} // namespace

namespace {

TEST(TabBarResources, TheElevenMarkerBitmapsShareOneSize)
{
    // The ids must be consecutive for this loop. The fixture measures only IDB_TAB_LEFT and uses
    // that size for indents and boundaries too, so a bitmap of another size would put its probes
    // on wrong pixels.
    for (int id = IDB_TAB_LEFT; id <= IDB_TAB_DEFAULT; ++id) {
        HBITMAP b = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(id));
        ASSERT_NE(b, nullptr) << id;
        BITMAP bm;
        ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, 9) << id;
        EXPECT_EQ(bm.bmHeight, 10) << id;
        DeleteObject(b);
    }
}

} // namespace
