// Repaints, the redraw switch and its snapshot, the borrowed output context,
// the view origin, the zoom and the coordinate conversions, through the live
// window (the zoom and the conversions have no message: called directly).
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/redraw.h"
#include "editor/view_update.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Drives a live editor window and judges it mostly by pixels, with sizes in kW by kH, the client
// size that the grabs and the view checks rely on. The fixture shows a recording parent, gives the
// editor two lines of text, repaints, pumps the queue and clears the recording, so a test sees
// just what its own messages cause. Tests then send a message and compare a grab of the window, or
// a memory surface lent as output, with an earlier image or with a colour painted beforehand as a
// marker. The view origin and the zoom stay on the editor between calls, so several tests put them
// back.
constexpr int kW = 300, kH = 200;

// The window's pixels, read back from its own DC.
std::vector<COLORREF> Grab(HWND w) {
    // The surface has the same size as the grab, so the pixel (x, y) ends up at index y * kW + x
    // of the result.
    MemorySurface s(kW, kH);
    HDC dc = GetDC(w);
    // The window's DC can carry a moved origin. Device (0, 0) is turned into logical units so that
    // the copy starts at the real corner: with the origin at (20, 10) it starts at (-20, -10) and
    // the empty margin is included.
    POINT origin = {0, 0};
    DPtoLP(dc, &origin, 1);
    BitBlt(s.dc, 0, 0, kW, kH, dc, origin.x, origin.y, SRCCOPY);
    ReleaseDC(w, dc);
    std::vector<COLORREF> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out.push_back(s.At(x, y));
    return out;
}

// Counts pixels whose three channels add up to less than 300; right and bottom are exclusive. Pure
// blue adds up to 255, so the marker colour of FillWindow counts as dark too, not just text. The
// index uses kW, so the pixels must come from Grab.
int DarkIn(const std::vector<COLORREF>& px, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            COLORREF c = px[y * kW + x];
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100) ++n;
        }
    return n;
}

// Paints behind the editor's back: nothing is invalidated, so the colour stays until the editor
// itself draws over it.
void FillWindow(HWND w, COLORREF c) {
    HDC dc = GetDC(w);
    HBRUSH b = CreateSolidBrush(c);
    // Logical units, wide enough to cover the client area even when the DC's origin has been
    // moved.
    RECT r = {-1000, -1000, 1000, 1000};
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
}

// UpdateWindow sends WM_PAINT before it returns, so a grab may follow at once without pumping
// messages.
void Repaint(HWND w) {
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
}

class Redraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers the colour request with 0, so no brush comes from the parent; the tests expect a
        // plain white background.
        parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = 0;
            return true;
        };
        // A hidden window has no visible area to draw into or to read back. It is shown without
        // taking the activation.
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        // Wide capitals at the start of the first line give the dark pixels that the tests count
        // in the top 20 rows.
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"WWWWWWWW MMMMMMMM\r\nsecond line WWWW");
        // Painting and pumping come before the clear, otherwise notifications from the set-up
        // would be found by Saw.
        Repaint(editor);
        PumpMessages();
        parent.clear();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    bool Saw(UINT code) const {
        auto c = parent.codes();
        return std::find(c.begin(), c.end(), code) != c.end();
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(Redraw, BorrowedContextReceivesEveryRepaintAndTheWindowNone) {
    MemorySurface surface(kW, kH);
    // Black is the marker here: a white pixel can come only from the editor's background.
    surface.Fill(RGB(0, 0, 0));
    EXPECT_EQ(CheckedSend(editor, LX_SETOUTPUTDC, (WPARAM)surface.dc, 0), 0);
    EXPECT_EQ((HDC)SendMessageA(editor, LX_GETOUTPUTDC, 0, 0), surface.dc);
    // Setting it repaints into it.
    EXPECT_EQ(surface.At(kW - 5, kH - 5), RGB(255, 255, 255));
    // The white corner is checked first because an untouched black surface would pass this count
    // as well.
    EXPECT_GT(surface.Dark(0, 0, kW, 20), 20);
    // A later repaint request (showing field shading repaints the whole
    // view) goes to the borrowed context only.
    surface.Fill(RGB(0, 0, 0));
    // The window gets its own marker; every one of its pixels must still be blue after the request
    // below.
    FillWindow(editor, RGB(0, 0, 255));
    EXPECT_EQ(CheckedSend(editor, LX_SETFIELDSVISIBLE, 0, 0), 0);
    EXPECT_EQ(surface.At(kW - 5, kH - 5), RGB(255, 255, 255));
    EXPECT_GT(surface.Dark(0, 0, kW, 20), 20);
    std::vector<COLORREF> window = Grab(editor);
    EXPECT_EQ(window[(kH - 5) * kW + kW - 5], RGB(0, 0, 255));
    EXPECT_EQ(std::count(window.begin(), window.end(), RGB(0, 0, 255)), (long)window.size());
    // The repaint message paints the rectangle asked for; right of it
    // nothing is drawn.
    surface.Fill(RGB(0, 0, 0));
    // The rectangle ends at x = 150: the probe at 145 lies inside and turns white, the one at 295
    // keeps the black fill.
    RECT part = {0, 100, kW / 2, kH};
    EXPECT_EQ(SendMessageA(editor, LX_REPAINTVIEW, 0, (LPARAM)&part), 0);
    EXPECT_EQ(surface.At(kW / 2 - 5, kH - 5), RGB(255, 255, 255));
    EXPECT_EQ(surface.At(kW - 5, kH - 5), RGB(0, 0, 0));
    // Given back: the window is drawn again.
    EXPECT_EQ(CheckedSend(editor, LX_SETOUTPUTDC, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETOUTPUTDC, 0, 0), 0);
    // No repaint is requested in between: giving the context back must itself have redrawn the
    // window.
    window = Grab(editor);
    EXPECT_EQ(window[(kH - 5) * kW + kW - 5], RGB(255, 255, 255));
    EXPECT_GT(DarkIn(window, 0, 0, kW, 20), 20);
}

TEST_F(Redraw, RedrawOffWithoutRepaintKeepsNotificationsHeld) {
    // The wParam is the switch. In lParam the low word asks for a repaint when switching on, and
    // the high word asks for a snapshot when switching off.
    EXPECT_EQ(CheckedSend(editor, LX_SETREDRAW, 0, 0), 0);
    SetFocus(editor);  // the focus tells the parent of the paragraph format
    // The focus notification still arrives; the paragraph format is the one held back.
    EXPECT_TRUE(Saw(LXN_SETFOCUS));
    EXPECT_FALSE(Saw(LXN_PARAFORMATCHANGED));
    EXPECT_EQ(CheckedSend(editor, LX_SETREDRAW, 1, 0), 0);
    EXPECT_FALSE(Saw(LXN_PARAFORMATCHANGED));
    {
        InstanceView inst(editor);
        // Drawing is allowed again while the held state remains, so the two flags have to be
        // tracked separately.
        EXPECT_TRUE(inst->flagsB & FlagB_MayDraw);
        EXPECT_TRUE(inst->flagsB & FlagB_NotifyHeld);
    }
    EXPECT_EQ(CheckedSend(editor, LX_SETREDRAW, 1, 1), 0);
    EXPECT_TRUE(Saw(LXN_PARAFORMATCHANGED));
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsB & FlagB_NotifyHeld);
}

TEST_F(Redraw, WindowRedrawSwitchHoldsAndSendsNotifications) {
    SendMessageA(editor, WM_SETREDRAW, FALSE, 0);
    SetFocus(editor);
    EXPECT_FALSE(Saw(LXN_PARAFORMATCHANGED));
    // The standard message has no repaint argument, and switching on with it releases the held
    // notification at once.
    SendMessageA(editor, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(Saw(LXN_PARAFORMATCHANGED));
}

TEST_F(Redraw, SnapshotShowsWhileDrawingIsOff) {
    std::vector<COLORREF> before = Grab(editor);
    // A blank image would make the equalities below pass without proving anything, so text must be
    // there first.
    ASSERT_GT(DarkIn(before, 0, 0, kW, 20), 20);
    EXPECT_EQ(CheckedSend(editor, LX_SETREDRAW, 0, MAKELPARAM(0, 1)), 0);
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->snapshotBitmap);
    }
    // Blue would survive a paint that does nothing; the comparison passes only if the paint puts
    // the whole saved image back.
    FillWindow(editor, RGB(0, 0, 255));
    Repaint(editor);
    EXPECT_EQ(Grab(editor), before);
    // Switched on again: the snapshot goes and the view is drawn.
    EXPECT_EQ(CheckedSend(editor, LX_SETREDRAW, 1, 1), 0);
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->snapshotBitmap);
    }
    EXPECT_EQ(Grab(editor), before);
    // Without a snapshot a paint while drawing is off draws no text.
    CheckedSend(editor, LX_SETREDRAW, 0, 0);
    FillWindow(editor, RGB(0, 0, 255));
    Repaint(editor);
    // Zero means two things at once: no text was drawn, and the blue fill, which counts as dark,
    // was painted over.
    EXPECT_EQ(DarkIn(Grab(editor), 0, 0, kW, 20), 0);
    CheckedSend(editor, LX_SETREDRAW, 1, 1);
    EXPECT_EQ(Grab(editor), before);
}

TEST_F(Redraw, ViewOriginShiftsTheViewAndShrinksIt) {
    std::vector<COLORREF> before = Grab(editor);
    ASSERT_GT(DarkIn(before, 0, 0, 20, 20), 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETVIEWORIGIN, 1, MAKELPARAM(20, 10)), 0);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->viewWidth, kW - 20);
        EXPECT_EQ(inst->viewHeight, kH - 10);
    }
    std::vector<COLORREF> after = Grab(editor);
    // The left 20 columns and the top 10 rows are the margin outside the moved view, where no text
    // may appear.
    EXPECT_EQ(DarkIn(after, 0, 0, 20, kH), 0);
    EXPECT_EQ(DarkIn(after, 0, 0, kW, 10), 0);
    // The text moved by the origin.
    int moved = 0;
    // Compares each old pixel with the one 20 to the right and 10 down. The overlap is 280 * 190 =
    // 53200 pixels and more than 99 percent, 52668, must match.
    for (int y = 0; y + 10 < kH; ++y)
        for (int x = 0; x + 20 < kW; ++x)
            if (before[y * kW + x] == after[(y + 10) * kW + x + 20]) ++moved;
    EXPECT_GT(moved, (kW - 20) * (kH - 10) * 99 / 100);
    // Past the client size the view is empty, never negative.
    CheckedSend(editor, LX_SETVIEWORIGIN, 0, MAKELPARAM(400, 300));
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->viewWidth, 0);
        EXPECT_EQ(inst->viewHeight, 0);
    }
    CheckedSend(editor, LX_SETVIEWORIGIN, 1, MAKELPARAM(0, 0));
    EXPECT_EQ(Grab(editor), before);
}

TEST_F(Redraw, ViewOriginIsRefusedWhileAFieldIsEdited) {
    {
        InstanceView inst(editor);
        // The flag is set by hand, which stands for a field being edited without having to open
        // one.
        inst->flagsB |= FlagB_FieldEditing;
    }
    SendMessageA(editor, LX_SETVIEWORIGIN, 1, MAKELPARAM(20, 10));
    InstanceView inst(editor);
    EXPECT_EQ(inst->viewWidth, kW);
    // Called directly too (the borrowed-context message reaches it).
    SetViewOrigin(editor, &inst->store, inst.get(), inst->heap, 0, 20, 10);
    EXPECT_EQ(inst->viewWidth, kW);
    // Cleared again before TearDown destroys the editor.
    inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
}

TEST_F(Redraw, SwitchingDrawingOnBringsAFallenCaretLineBack) {
    InstanceView inst(editor);
    SendMessageA(editor, WM_SETREDRAW, FALSE, 0);
    // The caret is on the first line and the view starts at the document's top, so a y of 50 would
    // leave a gap above the text; switching on must correct it to 0.
    inst->caretLineY = 50;  // below a document that starts at the view's top
    SendMessageA(editor, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(inst->caretLineY, 0);
}

TEST_F(Redraw, HorizontalOriginChangedWhileOffIsReported) {
    // The amount is asked for while the notification is being handled, and the callback's answer
    // is what the recording keeps as extra.
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        return n.code == LXN_HSCROLLED ? SendMessageA(editor, LX_GETHSCROLLDELTA, 0, 0) : 0;
    };
    SendMessageA(editor, WM_SETREDRAW, FALSE, 0);
    {
        InstanceView inst(editor);
        inst->hOrigin = 30;
    }
    SendMessageA(editor, WM_SETREDRAW, TRUE, 0);
    ASSERT_TRUE(Saw(LXN_HSCROLLED));
    for (const auto& n : parent.notes) {
        if (n.code == LXN_HSCROLLED) {
            // The amount is the old origin minus the new one: 0 - 30 = -30.
            EXPECT_EQ(n.extra, -30);
        }
    }
    InstanceView inst(editor);
    inst->hOrigin = 0;
}

TEST_F(Redraw, ZoomSetsTheMappingMode) {
    InstanceView inst(editor);
    // A zoom of 0 is refused with 0 and the mapping stays as it was.
    EXPECT_EQ(SetZoom(editor, &inst->store, inst.get(), inst->heap, 0), 0);
    // The same DC is read after each zoom below, so SetZoom must act on a DC that the window
    // keeps.
    HDC dc = GetDC(editor);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(SetZoom(editor, &inst->store, inst.get(), inst->heap, 50), 1);
    SIZE window, viewport;
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
    EXPECT_EQ(window.cx, 20);
    EXPECT_EQ(viewport.cx, 10);
    EXPECT_EQ(SetZoom(editor, &inst->store, inst.get(), inst->heap, 200), 1);
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    EXPECT_EQ(window.cy, 10);
    EXPECT_EQ(viewport.cy, 20);
    // Logical points are half as far at double size.
    POINT p = {100, 60};
    // At 200 percent window 10 maps to viewport 20, so (100, 60) becomes 100 * 10 / 20 = 50 and 60
    // * 10 / 20 = 30.
    DeviceToLogical(editor, inst.get(), &p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(SetZoom(editor, &inst->store, inst.get(), inst->heap, 100), 1);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    ReleaseDC(editor, dc);
}

TEST_F(Redraw, PointsAreTestedAgainstTheViewInLogicalUnits) {
    CheckedSend(editor, LX_SETVIEWORIGIN, 0, MAKELPARAM(20, 10));
    InstanceView inst(editor);
    POINT in = {25, 15};
    EXPECT_TRUE(PtInView(editor, inst.get(), &in));
    EXPECT_EQ(in.x, 5);
    EXPECT_EQ(in.y, 5);
    POINT margin = {10, 15};
    EXPECT_FALSE(PtInView(editor, inst.get(), &margin));
    // The point is converted in place even when the test fails: 10 - 20 = -10.
    EXPECT_EQ(margin.x, -10);
    // The clip rectangle is set in device units through the cached region.
    HDC dc = GetDC(editor);
    // In device units this is (20, 10) to (50, 50). GetClipBox answers in logical units again,
    // which gives back 0, 30 and 40.
    RECT r = {0, 0, 30, 40};
    EXPECT_NE(SetClipLogRect(dc, inst.get(), &r), ERROR);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 30);
    EXPECT_EQ(box.bottom, 40);
    // The window keeps its DC, so a clip left selected would cut later painting.
    SelectClipRgn(dc, nullptr);
    ReleaseDC(editor, dc);
    CheckedSend(editor, LX_SETVIEWORIGIN, 0, MAKELPARAM(0, 0));
}

TEST_F(Redraw, MousePositionOfTheMessageIsInLogicalClientUnitsExclusive) {
    CheckedSend(editor, LX_SETVIEWORIGIN, 0, MAKELPARAM(20, 10));
    POINT screen = {50, 40};
    ClientToScreen(editor, &screen);
    ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
    // The position is the one of the message last taken from the queue.
    PostMessageA(parent.hwnd(), WM_NULL, 0, 0);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    InstanceView inst(editor);
    POINT p = GetMouseLogPos(editor, inst.get());
    // Client (50, 40) less the origin (20, 10) gives (30, 30).
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 30);
    CheckedSend(editor, LX_SETVIEWORIGIN, 0, MAKELPARAM(0, 0));
}

TEST_F(Redraw, LogicalRectangleIsInvalidatedWhereItLies) {
    CheckedSend(editor, LX_SETVIEWORIGIN, 0, MAKELPARAM(20, 10));
    // Drops any pending update, so what gets painted below comes from the one rectangle.
    ValidateRect(editor, nullptr);
    FillWindow(editor, RGB(0, 0, 255));
    {
        InstanceView inst(editor);
        RECT r = {0, 0, 40, 30};
        InvalidateLogRect(editor, inst.get(), &r, TRUE);
    }
    // Grabbed without UpdateWindow or a message loop, so the painting has to be done by the time
    // the call returns.
    std::vector<COLORREF> px = Grab(editor);
    // Device (20, 10) to (60, 40) was painted; outside stays as filled.
    EXPECT_NE(px[15 * kW + 30], RGB(0, 0, 255));
    EXPECT_EQ(px[15 * kW + 100], RGB(0, 0, 255));
    EXPECT_EQ(px[100 * kW + 30], RGB(0, 0, 255));
    CheckedSend(editor, LX_SETVIEWORIGIN, 1, MAKELPARAM(0, 0));
}

}  // namespace
