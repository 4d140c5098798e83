// The routines every editor dialog shares: placement, control font, the
// measurement and size texts, the colour list and the profile's printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "host/kvvm60.h"
#include "tests/tools/dialog_fixture.h"
#include "tests/tools/tools_fixture.h"
#include "tools/dialog_common.h"

namespace {

// A null window asks for the DC of the whole screen, which has to be given back with ReleaseDC and
// not deleted.
SIZE ScreenSize() {
    HDC dc = GetDC(nullptr);
    SIZE s = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    ReleaseDC(nullptr, dc);
    return s;
}

// Makes a top-level window without WS_VISIBLE, so it starts hidden and its position is in screen
// coordinates. It has no border, so w and h are its full size. The caller destroys it.
HWND Popup(int x, int y, int w, int h) {
    return CreateWindowExA(0, "STATIC", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

std::string Measure(int32_t v) {
    char text[kMeasureTextChars];
    FormatMeasure(v, text, sizeof text);
    return text;
}

std::string Quarters(int32_t q) {
    char text[kMeasureTextChars];
    FormatQuarterPoints(q, text, sizeof text);
    return text;
}

}  // namespace

TEST(DialogCommonExclusive, MeasurementTextsWithACommaSeparator) {
    // The separator is in force from here until the guard leaves the scope, so it has to come
    // before the first text is made or read.
    DecimalSeparatorGuard comma(",");
    // Written: value div 1000, the separator, exactly three digits.
    struct {
        // The least 32-bit value is spelled as a subtraction because 2147483648 does not fit an
        // int. It cannot be negated either, yet must come out as -2147483 and 648.
        int32_t value;
        // For -250 the division by 1000 gives 0, which carries no sign, so the minus has to be
        // written separately to get "-0,250".
        const char* text;
    } written[] = {
        {1500, "1,500"}, {0, "0,000"},       {-250, "-0,250"},  {-1500, "-1,500"},
        {7, "0,007"},    {12345, "12,345"},  {1000, "1,000"},   {-2147483647 - 1, "-2147483,648"},
    };
    for (const auto& c : written) EXPECT_EQ(c.text, Measure(c.value)) << c.value;

    // Read: "-" and digits kept, the first separator splits, three fraction
    // digits at most, scaled to thousandths; other characters are skipped.
    struct {
        const char* text;
        // In "1,5,7" the first comma splits and the second is skipped, leaving the fraction 57,
        // which is 570 thousandths: 1570. In "1.5" the point is skipped and 15 is left, so 15000.
        // A minus counts even after the digits, and values out of range stop at the limits of
        // int32_t.
        int32_t value;
    } read[] = {
        {"1,5", 1500},     {"-0,25", -250},      {"1,500", 1500},   {"2", 2000},
        {",5", 500},       {"1,2345", 1234},     {"1,5,7", 1570},   {"1.5", 15000},
        {"a1b,c2", 1200},  {"", 0},              {"-", 0},          {"3-", -3000},
        {" 0,007 ", 7},    {"99999999999999", INT32_MAX},          {"-99999999999999", INT32_MIN},
    };
    for (const auto& c : read) EXPECT_EQ(c.value, ParseMeasure(c.text)) << c.text;
    // Only the first 29 characters of a field count.
    std::string longText = std::string(28, '0') + "1" + "5";
    // The 28 zeros and the "1" fill the 29 characters, so the "5" is dropped. Had it been read,
    // the value would be 15000.
    EXPECT_EQ(1000, ParseMeasure(longText.c_str()));

    // Normal form on a field: read and written back.
    ShownParent parent;
    HWND edit = parent.Child("EDIT", 0, 0, 0, 100, 20, 11);
    SetWindowTextA(edit, "1,5");
    // The call both returns the value and rewrites the field, so the text is read back separately
    // below.
    EXPECT_EQ(1500, NormalizeDlgItemMeasure(parent.hwnd(), 11));
    char text[32];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ("1,500", text);
    SetWindowTextA(edit, "-0,25");
    EXPECT_EQ(-250, GetDlgItemMeasure(parent.hwnd(), 11));
    // With the last argument true the sign is dropped from the returned value and from the text in
    // the field.
    EXPECT_EQ(250, NormalizeDlgItemMeasure(parent.hwnd(), 11, true)) << "made positive";
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ("0,250", text);
    SetDlgItemMeasure(parent.hwnd(), 11, -250);
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ("-0,250", text);
}

TEST(DialogCommonExclusive, MeasurementTextsFollowTheProfileSeparator) {
    DecimalSeparatorGuard dot(".");
    EXPECT_EQ("1.500", Measure(1500));
    EXPECT_EQ(1500, ParseMeasure("1.5"));
    EXPECT_EQ(15000, ParseMeasure("1,5")) << "a comma is no separator now";
    // 50 quarters are 12 whole points and 2 quarters, written as 50 hundredths.
    EXPECT_EQ("12.50", Quarters(50));
    EXPECT_EQ(50, ParseQuarterPoints("12.5"));
}

TEST(DialogCommonExclusive, QuarterPointSizeTexts) {
    DecimalSeparatorGuard comma(",");
    struct {
        // Sizes count quarters of a point: 49 is 12 * 4 + 1, so "12,25". A whole number of points
        // is written without separator or fraction.
        int32_t quarters;
        const char* text;
    } written[] = {{48, "12"}, {49, "12,25"}, {50, "12,50"}, {51, "12,75"}, {0, "0"}, {3, "0,75"}};
    for (const auto& c : written) EXPECT_EQ(c.text, Quarters(c.quarters)) << c.quarters;

    // Two fraction digits at most; the quarter rounds at 13, 38, 63, 88.
    struct {
        const char* text;
        // A single fraction digit means tenths, so "12,5" is 12 * 4 + 2 = 50. "12,13" is rounded
        // up to a quarter, 49, and "12,88" up to the next whole point, 52. In "12,555" the third
        // digit is dropped, and 55 hundredths round to two quarters.
        int32_t quarters;
    } read[] = {
        {"12,5", 50},  {"10,5", 42},  {"12,12", 48}, {"12,13", 49}, {"12,37", 49},  {"12,38", 50},
        {"12,62", 50}, {"12,63", 51}, {"12,87", 51}, {"12,88", 52}, {"12,555", 50}, {"127", 508},
        {"8", 32},     {"", 0},       {"x9y", 36},   {",75", 3},
    };
    for (const auto& c : read) EXPECT_EQ(c.quarters, ParseQuarterPoints(c.text)) << c.text;
    // A written size reads back as itself.
    for (int32_t q = 0; q < 600; ++q) EXPECT_EQ(q, ParseQuarterPoints(Quarters(q).c_str())) << q;
}

TEST(DialogCommonExclusive, FitDialogOnScreenCentresOverTheOwnerInsideTheScreen) {
    SIZE screen = ScreenSize();
    const int w = 200, h = 120;
    struct Case {
        RECT owner;  // empty: no owner window
        // For the first case the owner's centre is at 300, 250. Taking off half of 200 by 120
        // gives 200, 190. For the third the centred place would be screen.cx, screen.cy + 40, so
        // both coordinates are pulled back until the whole dialog fits.
        int x, y;    // where the dialog lands
    } cases[] = {
        {{100, 100, 500, 400}, 200, 190},                                    // centred
        {{0, 0, 0, 0}, (screen.cx - w) / 2, (screen.cy - h) / 2},            // the screen
        {{screen.cx - 100, screen.cy - 50, screen.cx + 300, screen.cy + 250},
         screen.cx - w, screen.cy - h},                                      // moved left and up
        {{-400, -300, 0, 0}, 0, 0},                                          // never negative
    };
    for (const Case& c : cases) {
        // The rectangle ending at 0, 0 is not empty, as it is 400 wide and 300 high, so that case
        // does get an owner left of and above the screen.
        HWND owner = IsRectEmpty(&c.owner)
                         ? nullptr
                         : Popup(c.owner.left, c.owner.top, c.owner.right - c.owner.left, c.owner.bottom - c.owner.top);
        // Popup makes the dialog hidden, so finding it visible below shows that FitDialogOnScreen
        // shows it as well as moving it.
        HWND dialog = Popup(10, 10, w, h);
        FitDialogOnScreen(owner, dialog);
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_EQ(c.x, r.left) << c.owner.left << "," << c.owner.top;
        EXPECT_EQ(c.y, r.top) << c.owner.left << "," << c.owner.top;
        EXPECT_EQ(w, r.right - r.left);
        EXPECT_TRUE(IsWindowVisible(dialog));
        // The two windows are unrelated for the system, since Popup passes no parent, so
        // destroying one leaves the other and each is destroyed here.
        DestroyWindow(dialog);
        if (owner) DestroyWindow(owner);
    }
}

TEST(DialogCommon, SetDialogControlFontGivesTheBoxesANonBoldCopy) {
    ShownParent parent;
    HWND label = parent.Child("STATIC", 0, 0, 0, 80, 20, 1);
    HWND edit = parent.Child("EDIT", 0, 0, 30, 80, 20, 2);
    HWND list = parent.Child("LISTBOX", 0, 0, 60, 80, 40, 3);
    HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWN, 0, 110, 80, 100, 4);
    HWND button = parent.Child("BUTTON", 0, 100, 0, 80, 20, 5);
    // The weight is the one thing the copy must change, so the height, slant and face name are
    // given values that can be recognised in it later.
    HFONT bold = CreateFontA(-15, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SendMessageA(label, WM_SETFONT, (WPARAM)bold, 0);
    // Read before the call, to show afterwards that the button still has the font it started with.
    HFONT buttonFont = (HFONT)SendMessageA(button, WM_GETFONT, 0, 0);

    // Counted after the bold font is made, so a difference of one belongs to SetDialogControlFont
    // alone.
    DWORD calls = HostVmTestFontCalls();
    HFONT copy = SetDialogControlFont(parent.hwnd());
    ASSERT_TRUE(copy);
    EXPECT_EQ(calls + 1, HostVmTestFontCalls()) << "made by the host's font maker";
    LOGFONTA lf;
    ASSERT_TRUE(GetObjectA(copy, sizeof lf, &lf));
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_EQ(-15, lf.lfHeight);
    EXPECT_EQ(1, lf.lfItalic) << "only the weight changes";
    EXPECT_STREQ("Arial", lf.lfFaceName);
    for (HWND box : {edit, list, combo}) EXPECT_EQ(copy, (HFONT)SendMessageA(box, WM_GETFONT, 0, 0));
    EXPECT_EQ(bold, (HFONT)SendMessageA(label, WM_GETFONT, 0, 0));
    EXPECT_EQ(buttonFont, (HFONT)SendMessageA(button, WM_GETFONT, 0, 0));
    // The window goes first because its controls still use both fonts. The copy belongs to the
    // caller of SetDialogControlFont, which has to delete it.
    DestroyWindow(parent.hwnd());
    DeleteObject(copy);
    DeleteObject(bold);
}

TEST(DialogCommon, ColorListHoldsSixteenColoursInTwoRowsAndPaintsThem) {
    ShownParent parent;
    // An owner-drawn list sends WM_DRAWITEM to its parent, so the handler is set before the list
    // exists. The structure behind lp is valid only during the message.
    parent.onMessage = [](UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
        if (msg != WM_DRAWITEM) return false;
        DrawColorItem((const DRAWITEMSTRUCT*)lp);
        *result = TRUE;
        return true;
    };
    // LBS_NOINTEGRALHEIGHT keeps the system from changing the height to suit whole items; the 40
    // pixels hold two rows of 20.
    HWND list = parent.Child("LISTBOX", LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT, 10, 10, 165,
                             40, 1000);
    ASSERT_TRUE(list);
    FillColorList(list);
    RECT client;
    GetClientRect(list, &client);
    // Eight columns of 20 need 160 pixels, so the 5 left over from 165 are cut off.
    EXPECT_EQ(160, client.right) << "narrowed to a multiple of 8";
    ASSERT_EQ(16, SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kDialogColors[i], (COLORREF)SendMessageA(list, LB_GETITEMDATA, i, 0));
    // A COLORREF has red in its lowest byte, so 0x0000FF is pure red and not blue.
    EXPECT_EQ(0x0000FFu, kDialogColors[0]);
    EXPECT_EQ(0x000000u, kDialogColors[15]);
    EXPECT_EQ(15, FindColorItem(list, 0x000000));
    EXPECT_EQ(-1, FindColorItem(list, 0x123456));
    // Two rows of eight: item 2n on top, 2n + 1 below it, columns of 20.
    RECT r1, r2;
    SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&r1);
    SendMessageA(list, LB_GETITEMRECT, 2, (LPARAM)&r2);
    EXPECT_EQ(0, r1.left);
    EXPECT_EQ(20, r1.top);
    EXPECT_EQ(20, r2.left);
    EXPECT_EQ(0, r2.top);
    EXPECT_EQ(20, r2.bottom - r2.top);

    // Item 3 is in column 1 and row 1, so its cell starts at 20, 20, and the pixels read further
    // down are offsets from that corner.
    SendMessageA(list, LB_SETCURSEL, 3, 0);
    Repaint(list);
    // Item 0, not selected: outlined black, filled red, its last column and
    // row left to the list's background.
    EXPECT_EQ(kBlackPx, PixelAt(list, 0, 0));
    EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(list, 1, 1));
    EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(list, 10, 10));
    EXPECT_EQ(kBlackPx, PixelAt(list, 18, 10));
    // The cell is 20 wide, from 0 to 19. The outline ends at 18, which leaves a gap of one pixel
    // before the next item.
    EXPECT_NE(kBlackPx, PixelAt(list, 19, 10));
    // Item 3 (0x007F7F) selected: black outline, white inside, black inside that.
    EXPECT_EQ(kBlackPx, PixelAt(list, 20, 20));
    EXPECT_EQ(kWhitePx, PixelAt(list, 21, 21));
    EXPECT_EQ(kBlackPx, PixelAt(list, 22, 22));
    EXPECT_EQ(RGB(0x7F, 0x7F, 0), PixelAt(list, 30, 30));
    // A selected black item has no inner black rectangle drawn over its fill.
    SendMessageA(list, LB_SETCURSEL, 15, 0);
    Repaint(list);
    // Item 15 is in column 7 and row 1, so its cell starts at 140, 20. One pixel in is the white
    // ring of the selection, two pixels in is already the fill.
    EXPECT_EQ(kWhitePx, PixelAt(list, 141, 21));
    EXPECT_EQ(kBlackPx, PixelAt(list, 142, 22));
    EXPECT_EQ(RGB(0x7F, 0x7F, 0), PixelAt(list, 22, 22)) << "item 3 no longer selected";
}

TEST(DialogCommon, ProfilePrinterContextIsTheTestPrinter) {
    // An information context answers GetDeviceCaps without being able to draw. It is the caller's
    // to delete.
    HDC ic = CreateProfilePrinterIC();
    ASSERT_TRUE(ic) << "the test prefix has a default printer";
    EXPECT_EQ(DT_RASPRINTER, GetDeviceCaps(ic, TECHNOLOGY));
    EXPECT_EQ(300, GetDeviceCaps(ic, LOGPIXELSY));
    DeleteDC(ic);
}

TEST(DialogCommon, DialogsPaintOnLightGrey) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (UINT msg : {WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN}) {
        // Sets a colour that is not grey before each message; otherwise the grey left by the
        // message before would satisfy the check.
        SetBkColor(dc, RGB(1, 2, 3));
        EXPECT_EQ((INT_PTR)GetStockObject(LTGRAY_BRUSH), DialogCtlColor(msg, (WPARAM)dc));
        EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), GetBkColor(dc));
    }
    // Zero means no brush was supplied, which leaves the edit box to the default painting.
    EXPECT_EQ(0, DialogCtlColor(WM_CTLCOLOREDIT, (WPARAM)dc)) << "edit boxes keep their white";
    DeleteDC(dc);
}
