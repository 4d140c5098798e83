// The font-colour dialog worked by clicks and keys while it runs modally.
// Tests that show and activate dialogs run alone ("Exclusive"): the active window is
// shared by every test process of the prefix.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "tests/tools/dialog_fixture.h"
#include "tests/tools/tools_fixture.h"
#include "tools/color_dialog.h"
#include "tools/dialog_common.h"

namespace {

// A click or double click in the middle of a list item.
void PostClickListItem(HWND dialog, int id, int item, bool twice = false) {
    // LB_GETITEMRECT answers in the list's client coordinates, the same ones PostClick packs into
    // the mouse messages, so the middle of the item needs no conversion.
    HWND list = GetDlgItem(dialog, id);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, (WPARAM)item, (LPARAM)&r);
    PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2, twice);
}

// LB_GETCURSEL gives the zero-based index, or LB_ERR (-1) when nothing is selected.
int CurSel(HWND dialog) { return (int)SendDlgItemMessageA(dialog, IDC_COLOR_LIST, LB_GETCURSEL, 0, 0); }

}  // namespace

TEST(ColorDialogExclusive, OpensOverItsOwnerOnTheCallersColourInGrey) {
    ShownParent owner(400, 300);
    SetWindowPos(owner.hwnd(), nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    COLORREF color = 0x00FF00;
    // The list can answer -1 for no selection, so -2 marks a reading step that did not run at all.
    int selected = -2;
    std::string caption;
    RECT placed = {}, ownerRect = {};
    COLORREF background = 0;
    LRESULT count = 0;
    HANDLE record = nullptr;
    // The driver has to exist before ColorDialogBox is called, because that call returns only when
    // the dialog has closed. The steps write into the locals above by reference, and the checks
    // wait until the dialog is gone.
    ModalScript driver({[&](HWND d) {
                             record = GetPropA(d, kDialogRecordProp);
                             selected = CurSel(d);
                             count = SendDlgItemMessageA(d, IDC_COLOR_LIST, LB_GETCOUNT, 0, 0);
                             char text[64] = {0};
                             GetWindowTextA(d, text, sizeof text);
                             caption = text;
                             GetWindowRect(d, &placed);
                             GetWindowRect(owner.hwnd(), &ownerRect);
                             background = PixelAt(d, 2, 2);
                         },
                         [](HWND d) { PostClickItem(d, IDOK); }});
    // The result of OK is the index of the chosen colour, here 4, and not IDOK.
    EXPECT_EQ(4, ColorDialogBox(owner.hwnd(), &color));
    EXPECT_TRUE(driver.allStepsRan());
    EXPECT_FALSE(driver.forcedClose());
    EXPECT_EQ(4, selected) << "0x00FF00 is the fifth colour";
    EXPECT_EQ(16, count);
    EXPECT_EQ("Color de la fuente", caption);
    EXPECT_EQ(0x00FF00u, color) << "OK on the colour it opened with";
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), background);
    EXPECT_EQ((HANDLE)&color, record) << "the caller's colour kept as the dialog's record";
    // Both centres come from integer halves, so an odd width or height may move them apart by one
    // pixel.
    EXPECT_NEAR((ownerRect.left + ownerRect.right) / 2, (placed.left + placed.right) / 2, 1);
    EXPECT_NEAR((ownerRect.top + ownerRect.bottom) / 2, (placed.top + placed.bottom) / 2, 1);
}

TEST(ColorDialogExclusive, ChoosingByClicksAndKeys) {
    ShownParent owner(400, 300);
    // Each case: the caller's colour, what the person does once the dialog is
    // up, the selection seen before that, the result and the caller's colour.
    struct Case {
        const char* what;
        COLORREF start;
        std::vector<ModalScript::Action> act;
        int openedOn;
        // The index of the colour taken, or -1 after Cancel or Escape. In the arrow key case the
        // list opens on 0, Down goes to 1 below it, and Right adds a column of two items, giving
        // 3.
        int result;
        // Differs from start even after Escape if a colour was clicked first: black becomes
        // 0x0000FF there while the result is still -1.
        COLORREF after;
    } cases[] = {
        {"not among the sixteen: opens on black, Cancel",
         0x123456,
         {[](HWND d) { PostClickItem(d, IDCANCEL); }},
         15, -1, 0x123456},
        {"a click writes at once, also when cancelled",
         0x000000,
         {[](HWND d) { PostClickListItem(d, IDC_COLOR_LIST, 0); },
          [](HWND d) { PostKey(d, VK_ESCAPE); }},
         15, -1, 0x0000FF},
        {"a double click ends with that index",
         0x0000FF,
         {[](HWND d) { PostClickListItem(d, IDC_COLOR_LIST, 8, true); }},
         0, 8, 0xFF0000},
        {"arrow keys move the selection, Enter takes it",
         0x0000FF,
         {[](HWND d) { PostKey(GetDlgItem(d, IDC_COLOR_LIST), VK_DOWN); },
          [](HWND d) { PostKey(GetDlgItem(d, IDC_COLOR_LIST), VK_RIGHT); },
          [](HWND d) { PostKey(GetDlgItem(d, IDC_COLOR_LIST), VK_RETURN); }},
         0, 3, 0x007F7F},
        {"OK takes a clicked colour",
         0xFFFFFF,
         {[](HWND d) { PostClickListItem(d, IDC_COLOR_LIST, 12); },
          [](HWND d) { PostClickItem(d, IDOK); }},
         14, 12, 0xC0C0C0},
    };
    for (Case& c : cases) {
        // A new variable for each case, since the dialog writes into it and one case would
        // otherwise set the start of the next.
        COLORREF color = c.start;
        int openedOn = -2;
        // The reading step goes in front of the case's own steps, so it sees the selection before
        // any input has moved it.
        std::vector<ModalScript::Action> steps = {[&](HWND d) { openedOn = CurSel(d); }};
        steps.insert(steps.end(), c.act.begin(), c.act.end());
        ModalScript driver(steps);
        EXPECT_EQ(c.result, ColorDialogBox(owner.hwnd(), &color)) << c.what;
        EXPECT_FALSE(driver.forcedClose()) << c.what;
        EXPECT_TRUE(driver.allStepsRan()) << c.what;
        EXPECT_EQ(c.openedOn, openedOn) << c.what;
        EXPECT_EQ(c.after, color) << c.what;
    }
}
