// Button group: layouts, clicks by mouse and keyboard with the notification
// and the states they leave, drag-out undo, painting of faces and bitmaps.
#include "tests/tools/tools_fixture.h"
#include "tools/button_group.h"
#include <cstring>
#include <string>

namespace {

// Exercises the button group control in two ways. The layout tests call the layout functions
// directly on a hand-made data block and compare rectangles. The window tests create a real group
// under a recording parent, send it mouse, key or control messages, and then check three things
// together: the notifications the parent received, the state and selection the group reports, and
// the painted pixels. The window tests share one fixture, whose clicks aim at the rectangles of a
// fitted 150 x 60 group of three buttons, so a test with another size or count has to work out its
// own positions.
constexpr int kId = 108;

// The defaults give a centred one-line text and no bitmaps, so most tests name just the flags and
// a text. A null text leaves the descriptor's text field zeroed.
struct Btn {
    WORD flags;
    const char* text;
    HBITMAP face = nullptr;
    HBITMAP disabled = nullptr;
    WORD bitmapPlace = 0;
    WORD textPlace = BTNP_HCENTER | BTNP_VCENTER | BTNP_ONELINE;
};

// Builds the variable-length creation block: a header followed by one entry per button. The vector
// starts zeroed, so texts shorter than the field end in a zero without further work. The count is
// stored in a BYTE, which limits a group to 255 buttons.
std::vector<BYTE> Desc(WORD style, std::vector<Btn> buttons, WORD w = 20, WORD h = 20)
{
    std::vector<BYTE> out(ButtonGroupDescSize((unsigned)buttons.size()));
    auto* d = (ButtonGroupDesc*)out.data();
    d->count = (BYTE)buttons.size();
    d->style = style;
    d->buttonWidth = w;
    d->buttonHeight = h;
    for (size_t i = 0; i < buttons.size(); ++i) {
        ButtonDescEntry& e = d->entries[i];
        e.flags = buttons[i].flags;
        // At most 30 characters are copied. A text of exactly 30 gets no terminating zero from
        // here, a case the text test below relies on.
        if (buttons[i].text) memcpy(e.text, buttons[i].text, std::min<size_t>(strlen(buttons[i].text), 30));
        // Window and GDI handles carry 32 significant bits even in a 64-bit process, so the
        // narrowing to DWORD loses nothing.
        e.faceBitmap = (DWORD)(UINT_PTR)buttons[i].face;
        e.disabledBitmap = (DWORD)(UINT_PTR)buttons[i].disabled;
        e.bitmapPlace = buttons[i].bitmapPlace;
        e.textPlace = buttons[i].textPlace;
    }
    return out;
}

// A button is up when it is enabled without the down flag. Tests write plain 0 for a disabled
// button.
constexpr WORD kUp = BTNF_ENABLED, kDown = BTNF_ENABLED | BTNF_DOWN;

// Fitted layout of three buttons in 150 x 60: two rows.
const RECT kFit3[3] = {{2, 2, 73, 28}, {76, 2, 147, 28}, {2, 31, 73, 57}};

// Holds the parent window that records notifications and the one group under test. Tests that loop
// over cases call Make again for each case, and the parent stays the same throughout.
struct ButtonGroup : testing::Test {
    ShownParent parent;
    HWND group = nullptr;
    // Replaces the current group by a new one. Fitted layout is added to whatever style is passed,
    // which is what makes kFit3 valid for three buttons at the default size. The descriptor is a
    // local and is gone when Make returns, so the control has to keep its own copy of what it
    // needs.
    void Make(WORD style, std::vector<Btn> buttons, int w = 150, int h = 60, DWORD wstyle = 0)
    {
        if (group) DestroyWindow(group);
        std::vector<BYTE> d = Desc(style | BTNS_FITTED, buttons);
        group = parent.Child("KV60ToolsButton", wstyle, 10, 10, w, h, kId, d.data());
        // ASSERT leaves Make but not the calling test, which goes on with a null group.
        ASSERT_NE(group, nullptr);
        // Anything the parent recorded during creation is dropped, so a test counts notifications
        // from zero.
        parent.clear();
    }
    LRESULT Sel() { return SendMessageA(group, BTNM_GETSELECTION, 0, 0); }
    LRESULT State(int i) { return SendMessageA(group, BTNM_GETSTATE, i, 0); }
    // Presses and releases at the same point by sent messages, without moving the real pointer.
    // Both messages are handled before Click returns, so results can be checked straight away.
    void Click(int i)
    {
        POINT c = Centre(i);
        SendMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageA(group, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    }
    // Button 1 gives ((76 + 147) / 2, (2 + 28) / 2) = (111, 15). The index must be 0 to 2.
    static POINT Centre(int i) { return {(kFit3[i].left + kFit3[i].right) / 2, (kFit3[i].top + kFit3[i].bottom) / 2}; }
    std::vector<UINT> Codes() { return parent.codes(); }
};

// Fixed buttons keep their size and share out the free space; each rectangle is one pixel larger
// on every side. Four 20-wide buttons in 100 leave 20, which is 4 for each of 5 gaps, so the first
// spans 4 to 24 and its rectangle 3 to 25. Fitted buttons grow instead: three in 150 x 60 take two
// columns of (150 - 5 - 3) / 2 = 71 pixels, with 3 pixels between them.
TEST(ButtonLayout, FixedAndFittedRectangles)
{
    struct Case {
        WORD style;
        int n, w, h;
        std::vector<RECT> rects;
    } cases[] = {
        // one row: free width 20 >= free height 10
        {BTNS_FIXED, 4, 100, 30, {{3, 4, 25, 26}, {27, 4, 49, 26}, {51, 4, 73, 26}, {75, 4, 97, 26}}},
        // two rows of three
        {BTNS_FIXED, 6, 70, 60,
         {{1, 5, 23, 27}, {23, 5, 45, 27}, {45, 5, 67, 27}, {1, 31, 23, 53}, {23, 31, 45, 53}, {45, 31, 67, 53}}},
        {BTNS_FITTED, 3, 150, 60, {kFit3[0], kFit3[1], kFit3[2]}},
        {BTNS_FITTED, 5, 250, 60,
         {{2, 2, 81, 28}, {84, 2, 163, 28}, {166, 2, 245, 28}, {2, 31, 81, 57}, {84, 31, 163, 57}}},
        {BTNS_FITTED, 4, 400, 30, {{2, 2, 98, 27}, {101, 2, 197, 27}, {200, 2, 296, 27}, {299, 2, 395, 27}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " w " << c.w);
        // The data block also ends in an array with one element per button, so its size depends on
        // the count. The layout functions need no window, just this block and a client size.
        std::vector<BYTE> block(ButtonGroupDataSize(c.n));
        auto* d = (ButtonGroupData*)block.data();
        d->count = c.n;
        d->style = c.style;
        d->buttonWidth = d->buttonHeight = 20;
        if (c.style & BTNS_FITTED) ButtonLayoutFitted(d, c.w, c.h);
        else ButtonLayoutFixed(d, c.w, c.h);
        for (int i = 0; i < c.n; ++i) EXPECT_TRUE(EqualRect(&d->buttons[i].rect, &c.rects[i])) << "button " << i;
    }
}

// Passes if no call divides by zero. A count of 0, a zero width or height and a client too low for
// its rows are the inputs that could bring a divisor down to nothing.
TEST(ButtonLayout, NothingToLayOutDividesNothing)
{
    for (WORD style : {BTNS_FIXED, BTNS_FITTED}) {
        std::vector<BYTE> block(ButtonGroupDataSize(3));
        auto* d = (ButtonGroupData*)block.data();
        d->style = style;
        d->buttonWidth = d->buttonHeight = 20;
        d->count = 0;
        ButtonLayoutFitted(d, 100, 100);
        ButtonLayoutFixed(d, 100, 100);
        d->count = 3;
        ButtonLayoutFitted(d, 100, 0);
        ButtonLayoutFitted(d, 0, 100);
        ButtonLayoutFixed(d, 0, 0);
        ButtonLayoutFitted(d, 100, 2);   // client lower than the rows tried
        // The row count must stay at least 1 even when the height of 2 pixels has no room for a
        // row.
        EXPECT_GE(d->rows, 1u);
    }
}

// Real mouse input goes to whatever window lies under the shared pointer: alone.
using ButtonGroupExclusive = ButtonGroup;

// Uses the real pointer, so hit testing, capture and focus run as they do for a user. The press
// alone changes the look; the notification and the change of selection come with the release.
TEST_F(ButtonGroupExclusive, MouseClickReportsAndPaintsTheButtonDown)
{
    Make(BTNS_RADIO, {{kDown, "Uno"}, {kUp, "Dos"}, {kUp, "Tres"}});
    const RECT& r1 = kFit3[1];
    // Raised faces: black outline, white inner left edge.
    EXPECT_EQ(PixelAt(group, r1.left, r1.top + 10), kBlackPx);
    // Right and bottom edges of a rectangle are exclusive, so the last painted pixel lies at right
    // - 1 and bottom - 1.
    EXPECT_EQ(PixelAt(group, r1.right - 1, r1.bottom - 1), kBlackPx);
    EXPECT_EQ(PixelAt(group, r1.left + 1, r1.top + 10), kWhitePx);
    EXPECT_EQ(PixelAt(group, r1.right - 2, r1.top + 10), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(PixelAt(group, kFit3[0].left + 1, kFit3[0].top + 10), RGB(0x80, 0x80, 0x80));   // 0 is down

    POINT c = Centre(1);
    MouseAt(group, c.x, c.y, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(State(1), 1);
    EXPECT_TRUE(parent.notes.empty());
    MouseAt(group, c.x, c.y, MOUSEEVENTF_LEFTUP);
    ASSERT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(parent.notes[0].id, (UINT)kId);
    EXPECT_EQ(parent.notes[0].from, group);
    EXPECT_EQ(Sel(), 1);
    EXPECT_EQ(State(0), 0);
    EXPECT_EQ(State(1), 1);
    // The state changes at once but the repaint may still be pending; this forces it before pixels
    // are read.
    UpdateWindow(group);
    EXPECT_EQ(PixelAt(group, r1.left + 1, r1.top + 10), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(PixelAt(group, kFit3[0].left + 1, kFit3[0].top + 10), kWhitePx);
    EXPECT_EQ(GetFocus(), group);
}

// Each row creates a new group whose third button is disabled. In a radio group a click on the
// down button reports nothing. In a clearable one it raises the button and reports, and the
// selection still names that button although none is down.
TEST_F(ButtonGroup, ClickRulesPerGroupKind)
{
    struct Case {
        const char* name;
        WORD style;
        WORD first;       // flags of button 0
        int click;
        std::vector<UINT> codes;
        LRESULT state0, state1, selection;
    } cases[] = {
        {"radio: the down button again", BTNS_RADIO, kDown, 0, {}, 1, 0, 0},
        {"radio: another button", BTNS_RADIO, kDown, 1, {BTNN_CLICKED}, 0, 1, 1},
        {"clearable: the down button rises", BTNS_CLEARRADIO, kDown, 0, {BTNN_CLICKED}, 0, 0, 0},
        {"check: toggles alone", BTNS_CHECK, kDown, 1, {BTNN_CLICKED}, 1, 1, 1},
        {"check: up again", BTNS_CHECK, kDown, 0, {BTNN_CLICKED}, 0, 0, 0},
        {"disabled button", BTNS_CHECK, kUp, 2, {}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.style, {{c.first, "A"}, {kUp, "B"}, {0, "C"}});
        // A button created down is the selection from the start, without any click.
        if (c.first & BTNF_DOWN) { EXPECT_EQ(Sel(), 0); }
        Click(c.click);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(State(0), c.state0);
        EXPECT_EQ(State(1), c.state1);
        if (c.click != 2) { EXPECT_EQ(Sel(), c.selection); }
    }
}

// The parent looks at the group from inside the notification, because that is the one moment when
// a push group has a selection: the button is already up, its index is still readable, and
// afterwards the selection returns to -1.
TEST_F(ButtonGroup, PushButtonRisesOnReleaseAndSelectionEndsAfterTheReport)
{
    Make(BTNS_PUSH, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}});
    // -2 is neither a button index nor the -1 for no selection, so a notification that never
    // arrives shows up as a failure.
    LRESULT seenSelection = -2, seenState = -2;
    parent.onNotify = [&](const RecordedNotify&) {
        seenSelection = Sel();
        seenState = State(1);
        return 0;
    };
    POINT c = Centre(1);
    SendMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(State(1), 1);
    SendMessageA(group, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(seenSelection, 1);
    EXPECT_EQ(seenState, 0);
    EXPECT_EQ(Sel(), -1);
}

TEST_F(ButtonGroup, DragOutAndReleaseOutsideUndoesThePress)
{
    for (WORD style : {BTNS_RADIO, BTNS_CHECK, BTNS_CLEARRADIO, BTNS_PUSH}) {
        SCOPED_TRACE(style);
        Make(style, {{kDown, "A"}, {kUp, "B"}, {kUp, "C"}});
        LRESULT sel = Sel();
        POINT c = Centre(1);
        SendMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        // y = 200 is below the 60-pixel client area, so the pointer is outside the group while the
        // button is still held.
        SendMessageA(group, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, 200));
        EXPECT_EQ(State(0), 1);   // the look before the press is back at once
        EXPECT_EQ(State(1), 0);
        SendMessageA(group, WM_LBUTTONUP, 0, MAKELPARAM(c.x, 200));
        EXPECT_TRUE(parent.notes.empty());
        EXPECT_EQ(Sel(), sel);
        EXPECT_EQ(State(0), 1);
        EXPECT_EQ(State(1), 0);
        // Out and back in before the release: the click counts.
        SendMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageA(group, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, 200));
        SendMessageA(group, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageA(group, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
        // A push button has risen again by the time the click is over; in the other kinds button 1
        // stays down.
        EXPECT_EQ(State(1), style == BTNS_PUSH ? 0 : 1);
    }
}

// Setting a state from code follows the group's own rules: in a radio group, putting button 2 down
// raises button 0 and moves the selection. The parent hears nothing, since it is usually the one
// asking. Indexes outside the group read as 0 and are ignored when set.
TEST_F(ButtonGroup, SetStateActsAsAClickWithoutNotification)
{
    Make(BTNS_RADIO, {{kDown, "A"}, {kUp, "B"}, {kUp, "C"}});
    SendMessageA(group, BTNM_SETSTATE, 0, 1);   // already down: nothing
    EXPECT_EQ(State(0), 1);
    EXPECT_EQ(Sel(), 0);
    SendMessageA(group, BTNM_SETSTATE, 2, 1);
    EXPECT_EQ(State(2), 1);
    EXPECT_EQ(State(0), 0);
    EXPECT_EQ(Sel(), 2);
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(State(99), 0);
    EXPECT_EQ(State(-1), 0);
    SendMessageA(group, BTNM_SETSTATE, 99, 1);   // ignored
    EXPECT_EQ(Sel(), 2);
}

TEST_F(ButtonGroup, KeyboardEscapeSpaceAndMnemonic)
{
    Make(BTNS_CHECK, {{kUp, "&Normal"}, {kUp, "&bold"}, {kUp, "Cursiva"}});
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    // Escape reaches the parent as an ordinary WM_COMMAND rather than as a group notification, so
    // it has to be recorded separately.
    parent.onMessage = [&](UINT msg, WPARAM wp, LPARAM lp, LRESULT*) {
        if (msg == WM_COMMAND) commands.push_back({wp, lp});
        return false;
    };
    EXPECT_EQ(SendMessageA(group, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    SendMessageA(group, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>{IDCANCEL, 0}));

    // The key arrives as a capital letter while the text marks a small b, so the match must ignore
    // case.
    SendMessageA(group, WM_SYSKEYUP, 'B', 0);
    ASSERT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(Sel(), 1);
    EXPECT_EQ(State(1), 1);
    EXPECT_EQ(GetFocus(), group);

    // Space selects the focus button (the one the mnemonic moved to).
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(parent.notes.size(), 2u);
    EXPECT_EQ(State(1), 0);
    // Bit 30 of lParam says the key was already down before this message, which marks an
    // auto-repeat. Without that check a held Space would keep toggling the button.
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 1 << 30);   // auto-repeat: nothing
    EXPECT_EQ(parent.notes.size(), 2u);
    SendMessageA(group, WM_SYSKEYUP, 'Z', 0);            // no such mnemonic
    EXPECT_EQ(parent.notes.size(), 2u);
}

// Here wParam is the new enabled state and lParam the button index. Button 2 starts disabled, so
// after 0 and 1 are switched off no button can hold the focus, and Space and Tab must do nothing.
TEST_F(ButtonGroup, DisablingTheFocusButtonMovesOrDropsTheFocus)
{
    Make(BTNS_CHECK, {{kUp, "A"}, {kUp, "B"}, {0, "C"}});
    Click(0);
    parent.clear();
    SendMessageA(group, BTNM_ENABLE, 0, 0);     // focus goes to button 1
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(Sel(), 1);
    SendMessageA(group, BTNM_ENABLE, 0, 1);     // no enabled button left: no focus button
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(group, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(parent.notes.size(), 1u);
    SendMessageA(group, BTNM_ENABLE, 1, 2);
    Click(2);
    EXPECT_EQ(parent.notes.size(), 2u);
}

TEST_F(ButtonGroup, TextsAreCopiesAndCutToTheirField)
{
    std::string thirty(30, 'M');
    Make(BTNS_CHECK, {{kUp, thirty.c_str()}, {kUp, "B"}, {kUp, "C"}}, 600, 60);
    RECT r0, r1;
    // At 600 x 60 the buttons do not lie where kFit3 says, so the test asks the layout function
    // for the rectangles, using the same count, style and size as the window.
    std::vector<BYTE> block(ButtonGroupDataSize(3));
    auto* d = (ButtonGroupData*)block.data();
    d->count = 3;
    d->style = BTNS_FITTED;
    ButtonLayoutFitted(d, 600, 60);
    r0 = d->buttons[0].rect;
    r1 = d->buttons[1].rect;
    std::vector<COLORREF> shown = Pixels(group, r0);
    // Sets 29 letters explicitly and expects an unchanged picture, which proves the 30-character
    // text had been cut to 29. The temporary string dies after this statement, so the group cannot
    // keep the pointer.
    SendMessageA(group, BTNM_SETTEXT, 0, (LPARAM)std::string(29, 'M').c_str());
    UpdateWindow(group);
    EXPECT_EQ(Pixels(group, r0), shown);   // the descriptor's 30 characters showed 29

    // Index -1 addresses the whole group. If the buttons shared one string afterwards, changing
    // button 0 below would alter button 1 as well.
    SendMessageA(group, BTNM_SETTEXT, (WPARAM)-1, (LPARAM)"Igual");
    UpdateWindow(group);
    std::vector<COLORREF> same = Pixels(group, r1);
    SendMessageA(group, BTNM_SETTEXT, 0, (LPARAM)"Otro");
    UpdateWindow(group);
    EXPECT_EQ(Pixels(group, r1), same);      // button 1 kept its own copy
    EXPECT_NE(Pixels(group, r0), shown);
}

TEST_F(ButtonGroup, BitmapsByPlacementShiftWhenDownAndSwapWhenDisabled)
{
    HDC screen = GetDC(nullptr);
    // Makes an 8 x 8 bitmap of one colour. It is created from the screen DC because a new memory
    // DC is monochrome, and it is deselected before the DC is deleted so that the caller can use
    // it elsewhere.
    auto solid = [&](COLORREF c) {
        HBITMAP b = CreateCompatibleBitmap(screen, 8, 8);
        HDC m = CreateCompatibleDC(screen);
        HGDIOBJ o = SelectObject(m, b);
        RECT r = {0, 0, 8, 8};
        HBRUSH br = CreateSolidBrush(c);
        FillRect(m, &r, br);
        DeleteObject(br);
        SelectObject(m, o);
        DeleteDC(m);
        return b;
    };
    HBITMAP red = solid(RGB(255, 0, 0)), blue = solid(RGB(0, 0, 255));
    ReleaseDC(nullptr, screen);
    Btn b{kUp, nullptr, red, blue, BTNP_HCENTER | BTNP_VCENTER};
    Make(BTNS_CHECK, {b, b, b});
    const RECT& r = kFit3[0];
    // Top left corner of the centred bitmap: x = 2 + (71 - 8) / 2 = 33 and y = 2 + (26 - 8) / 2 +
    // 1 = 12. It therefore covers 33 to 40 across and 12 to 19 down.
    int x = r.left + ((r.right - r.left) - 8) / 2, y = r.top + ((r.bottom - r.top) - 8) / 2 + 1;
    EXPECT_EQ(PixelAt(group, x, y), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(group, x + 7, y + 7), RGB(255, 0, 0));
    EXPECT_NE(PixelAt(group, x - 1, y), RGB(255, 0, 0));
    Click(0);
    UpdateWindow(group);
    // The bitmap's far corner was at x + 7, y + 7, so red at + 9 and no red at the old near corner
    // together prove a shift by 2.
    EXPECT_EQ(PixelAt(group, x + 9, y + 9), RGB(255, 0, 0));   // 2 pixels right and down
    EXPECT_NE(PixelAt(group, x, y), RGB(255, 0, 0));
    SendMessageA(group, BTNM_ENABLE, 0, 1);
    UpdateWindow(group);
    const RECT& r1 = kFit3[1];
    int x1 = r1.left + ((r1.right - r1.left) - 8) / 2, y1 = r1.top + ((r1.bottom - r1.top) - 8) / 2 + 1;
    EXPECT_EQ(PixelAt(group, x1, y1), RGB(0, 0, 255));
    // The window goes first, since it may still draw with the bitmaps that are deleted next.
    DestroyWindow(group);
    group = nullptr;
    DeleteObject(red);   // the creator keeps its bitmaps
    DeleteObject(blue);
}

// Tab walks through the enabled buttons and leaves the group after the last one. The group also
// remembers the button last clicked with the mouse, and focus that returns without Tab goes there,
// even if Space has since selected another.
TEST_F(ButtonGroup, TabMovesTheFocusThenLeavesForTheNextControl)
{
    Make(BTNS_CHECK | BTNS_FOCUSFRAME, {{kUp, "A"}, {0, "B"}, {kUp, "C"}}, 150, 60, WS_TABSTOP);
    // Created after the group under the same parent and with WS_TABSTOP, so it is the next stop in
    // tab order.
    HWND next = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 10, 60, 20, parent.hwnd(),
                                (HMENU)1, GetModuleHandleA(nullptr), nullptr);
    Click(0);
    parent.clear();
    const RECT& r0 = kFit3[0];
    const RECT& r2 = kFit3[2];
    // The focus frame: black, one pixel outside the focus button.
    EXPECT_EQ(PixelAt(group, r0.left - 1, r0.top + 10), kBlackPx);
    SendMessageA(group, WM_KEYDOWN, VK_TAB, 0);   // skips the disabled button 1
    EXPECT_NE(PixelAt(group, r0.left - 1, r0.top + 10), kBlackPx);
    EXPECT_EQ(PixelAt(group, r2.left - 1, r2.top + 10), kBlackPx);
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(Sel(), 2);
    SendMessageA(group, WM_KEYDOWN, VK_TAB, 0);   // from the last button: the next tab stop
    EXPECT_EQ(GetFocus(), next);
    EXPECT_NE(PixelAt(group, r2.left - 1, r2.top + 10), kBlackPx);
    SetFocus(group);                              // back without Tab: the anchor
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(parent.notes.size(), 2u);
    EXPECT_EQ(Sel(), 0);       // the button clicked last, not the one tabbed to
    EXPECT_EQ(State(0), 0);    // toggled up again
    DestroyWindow(next);
}

// The direction of the arrow decides where focus enters: Right and Up pick the last enabled
// button, here 1 because 2 is disabled, and Left and Down pick the first. Space then reveals which
// button got the focus.
TEST_F(ButtonGroup, FocusArrivingWithAnArrowKeyPicksTheFirstOrLastButton)
{
    struct Case { int key; LRESULT selected; } cases[] = {{VK_RIGHT, 1}, {VK_UP, 1}, {VK_LEFT, 0}, {VK_DOWN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Make(BTNS_CHECK, {{kUp, "A"}, {kUp, "B"}, {0, "C"}});
        // Focus has to be elsewhere first, or the later SetFocus would change nothing and the
        // group would get no WM_SETFOCUS.
        SetFocus(parent.hwnd());
        BYTE keys[256], held[256];
        GetKeyboardState(keys);
        memcpy(held, keys, sizeof held);
        // The high bit marks a key as held. SetKeyboardState changes the table of this thread
        // alone, and the old table is put back before Space is sent.
        held[c.key] = 0x80;
        SetKeyboardState(held);
        SetFocus(group);
        SetKeyboardState(keys);
        SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(Sel(), c.selected);
        EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    }
}

// Space mirrors the mouse in a push group: key down presses the button silently, key up raises it
// and reports. The click beforehand just gives button 1 the focus.
TEST_F(ButtonGroup, SpaceInAPushGroupReportsOnKeyUp)
{
    Make(BTNS_PUSH, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}});
    Click(1);
    parent.clear();
    SendMessageA(group, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(State(1), 1);
    EXPECT_TRUE(parent.notes.empty());
    SendMessageA(group, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(State(1), 0);
    EXPECT_EQ(Sel(), -1);
}

// The deep style doubles the white and grey bevel lines inward. The second group, without that
// style, shows plain face colour where the second white line was.
TEST_F(ButtonGroup, DeepBevelAddsASecondLine)
{
    Make(BTNS_CHECK | BTNS_DEEP, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}});
    const RECT& r = kFit3[0];
    EXPECT_EQ(PixelAt(group, r.left + 1, r.top + 10), kWhitePx);
    EXPECT_EQ(PixelAt(group, r.left + 2, r.top + 10), kWhitePx);
    EXPECT_EQ(PixelAt(group, r.right - 2, r.top + 10), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(PixelAt(group, r.right - 3, r.top + 10), RGB(0x80, 0x80, 0x80));
    Make(BTNS_CHECK, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}});
    EXPECT_EQ(PixelAt(group, r.left + 2, r.top + 10), kLtGreyPx);
}

// The notification is sent while the group is still handling the mouse release. Once it returns,
// the window and its data may be gone, so the group must not touch them afterwards. Both styles
// are tried because a push group still has its selection to end after the report.
TEST_F(ButtonGroup, ParentMayDestroyTheGroupDuringTheReport)
{
    for (WORD style : {BTNS_CHECK, BTNS_PUSH}) {
        Make(style, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}});
        parent.onNotify = [&](const RecordedNotify& n) {
            DestroyWindow(n.from);
            return 0;
        };
        Click(1);
        EXPECT_FALSE(IsWindow(group));
        EXPECT_EQ(parent.notes.size(), 1u);
        // The handler would otherwise stay in place for the next group. The handle is cleared too,
        // so that Make does not destroy a window that no longer exists.
        parent.onNotify = nullptr;
        group = nullptr;
    }
}

// With BTNWS_EMPTY the descriptor passed at creation is not used: the group has no buttons and
// ignores clicks. BTNM_RESET then supplies three buttons, which at this size lie at the kFit3
// positions, so Click works again.
TEST_F(ButtonGroup, EmptyGroupWaitsForReset)
{
    std::vector<BYTE> d = Desc(BTNS_FITTED | BTNS_RADIO, {{kUp, "A"}, {kUp, "B"}});
    group = parent.Child("KV60ToolsButton", BTNWS_EMPTY, 10, 10, 150, 60, kId, d.data());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Sel(), -1);
    EXPECT_EQ(State(0), 0);
    Click(0);
    Repaint(group);
    EXPECT_TRUE(parent.notes.empty());
    std::vector<BYTE> three = Desc(BTNS_FITTED | BTNS_RADIO, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}});
    SendMessageA(group, BTNM_RESET, 0, (LPARAM)three.data());
    Click(2);
    EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
    EXPECT_EQ(Sel(), 2);
}

// At 0 x 0 no button has an area to hit, and painting must cope with that. Growing the window to
// 150 x 60 has to lay the buttons out anew, or the second click would miss as well.
TEST_F(ButtonGroup, WindowOfNoSizeLaysOutNothing)
{
    Make(BTNS_RADIO, {{kUp, "A"}, {kUp, "B"}, {kUp, "C"}}, 0, 0);
    Click(1);
    Repaint(group);
    EXPECT_TRUE(parent.notes.empty());
    SetWindowPos(group, nullptr, 0, 0, 150, 60, SWP_NOMOVE | SWP_NOZORDER);
    Click(1);
    EXPECT_EQ(Codes(), std::vector<UINT>{BTNN_CLICKED});
}

} // namespace
