// Ruler: division ticks at the spacing of its unit on the device's
// resolution, labels in its font, scrolling, periods and double clicks.
#include "tests/tools/tools_fixture.h"
#include "tools/ruler_messages.h"
#include <algorithm>
#include <set>
#include <string>

namespace {

// A height of 40 makes L, the index of the last pixel row, 39. The tick and label positions below
// are percentages of L, rounded down.
constexpr int kW = 500, kH = 40, kId = 3239;

// Each test builds its ruler through Make and then compares screen pixels with positions worked
// out from the device's resolution. Nothing assumes 96 dpi; the examples below use it only for the
// numbers.
struct Ruler : testing::Test {
    ShownParent parent;
    HWND ruler = nullptr;
    void Make(DWORD unitStyle)
    {
        // A test may call Make once per unit. The previous ruler has to go first, as the new one
        // takes the same place and id and the pixels read must be its own.
        if (ruler) DestroyWindow(ruler);
        ruler = parent.Child("KV60ToolsRuler", unitStyle | RULERS_HORZ, 0, 0, kW, kH, kId);
        ASSERT_NE(ruler, nullptr);
        Repaint(ruler);
    }
    int Dpi()
    {
        HDC dc = GetDC(ruler);
        int r = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(ruler, dc);
        return r;
    }
    // A row that only division ticks reach (edge 0: ticks hang from the
    // bottom, labels at the top): just above the half-division ticks.
    int DivisionRow()
    {
        // For L = 39 the half-division ticks are 39 * 40 / 100 = 15 pixels long, so the row is 39
        // - 15 - 1 = 23.
        int L = kH - 1;
        return L - L * 40 / 100 - 1;
    }
    // Reads what is on the screen, so the ruler must have been painted before. The columns come in
    // ascending order; element 0 is the leftmost tick.
    std::vector<int> BlackColumns(int y)
    {
        std::vector<int> out;
        for (int x = 0; x < kW; ++x)
            if (PixelAt(ruler, x, y) == kBlackPx) out.push_back(x);
        return out;
    }
    // The label text as the ruler draws it, painted here with the same font
    // on the same background, compared pixel by pixel with the ruler's box.
    bool LabelShows(int tickX, const char* text)
    {
        HFONT f = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 34, "MS Sans Serif");
        HDC wdc = GetDC(ruler);
        HDC mem = CreateCompatibleDC(wdc);
        HBITMAP bmp = CreateCompatibleBitmap(wdc, kW, kH);
        HGDIOBJ oldB = SelectObject(mem, bmp);
        HGDIOBJ oldF = SelectObject(mem, f);
        SIZE sample;
        GetTextExtentPointA(mem, "0000", 4, &sample);
        TEXTMETRICA tm;
        GetTextMetricsA(mem, &tm);
        int L = kH - 1;
        // The box starts 2 pixels right of the tick and 39 * 20 / 100 - 2 = 5 pixels from the top.
        // It is as wide as "0000" and only as high as the ascent, which is enough for digits.
        RECT box = {tickX + 2, L * 20 / 100 - 2, tickX + 2 + sample.cx, L * 20 / 100 - 2 + tm.tmAscent};
        SetBkColor(mem, kLtGreyPx);
        SetTextColor(mem, kBlackPx);
        ExtTextOutA(mem, box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text, (UINT)strlen(text), nullptr);
        // A match alone is not enough: if the text left no mark in the box, an empty stretch of
        // ruler would compare equal. Some pixel other than the background is therefore required
        // too.
        bool same = true, ink = false;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                COLORREF want = GetPixel(mem, x, y);
                if (want != kLtGreyPx) ink = true;
                if (GetPixel(wdc, x, y) != want) same = false;
            }
        // The old objects go back in before the deletions, since GDI does not delete a bitmap or
        // font that is still selected into a device context.
        SelectObject(mem, oldF);
        SelectObject(mem, oldB);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(ruler, wdc);
        DeleteObject(f);
        return same && ink;
    }
};

TEST_F(Ruler, DivisionTicksStandAtTheUnitsSpacing)
{
    const struct { DWORD style; long long num, den; const char* label1; } cases[] = {
        {RULERS_CM, 100000, 254, "1"},       // 1 cm
        {RULERS_INCH, 1000, 1, "1"},         // 1 inch
        {RULERS_POINT, 100000, 72, "100"},   // 100 points
        {0, 100000, 254, "1"},               // no unit bit: centimetres
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Make(c.style);
        // D is the division in thousandths of a pixel. At 96 dpi a centimetre is 96 * 100000 / 254
        // = 37795, that is 37.795 pixels.
        long long D = Dpi() * c.num / c.den;
        std::vector<int> want;
        // Each tick is rounded down from its own exact position, so the error does not add up: 0,
        // 37, 75, 113 for centimetres at 96 dpi. Steps of 37 would have reached only 111.
        for (long long i = 0; i * D / 1000 < kW; ++i) want.push_back((int)(i * D / 1000));
        ASSERT_GE(want.size(), 2u);
        EXPECT_EQ(BlackColumns(DivisionRow()), want);
        EXPECT_TRUE(LabelShows(want[0], "0"));
        EXPECT_TRUE(LabelShows(want[1], c.label1));
        // Shows that LabelShows can fail: a different digit in the same place must not match.
        EXPECT_FALSE(LabelShows(want[1], "7"));
        // The tick edge: a black line along the bottom, grey one pixel inside.
        EXPECT_EQ(PixelAt(ruler, 3, kH - 1), kBlackPx);
        EXPECT_EQ(PixelAt(ruler, 3, kH - 2), RGB(0x80, 0x80, 0x80));
    }
}

TEST_F(Ruler, MinorTicksDivideADivision)
{
    Make(RULERS_INCH);
    long long D = Dpi() * 1000LL;
    int L = kH - 1;
    // Row 37, above the black edge at 39 and the grey line at 38. The shortest ticks are 39 * 10 /
    // 100 = 3 pixels long and just reach it.
    int minorRow = L - 1 - 1;   // inside the 10 % ticks, above the grey line
    ASSERT_GT(L * 10 / 100, 2);
    std::set<int> black;
    for (int x : BlackColumns(minorRow)) black.insert(x);
    for (int k = 0; k < 10; ++k) {
        // The distance is rounded down and then taken off the position of division 1. At 96 dpi k
        // = 3 gives 96 - 28 = 68, while counting seven tenths forward from 0 would give 67.
        int x = (int)(D / 1000 - ((k * D) / 10) / 1000);   // ticks before division 1
        EXPECT_TRUE(black.count(x)) << "minor tick " << k << " at " << x;
    }
}

TEST_F(Ruler, OffsetOfOneAndAHalfDivisionsStartsAtOneStep)
{
    Make(RULERS_INCH);
    int D = Dpi();   // pixels per inch
    // At 96 dpi the offset is 144 pixels. Division 2, at 192 on the scale, then stands at 192 -
    // 144 = 48, half a division into the window.
    SendMessageA(ruler, RULERM_SETOFFSET, 1, D * 3 / 2);
    std::vector<int> cols = BlackColumns(DivisionRow());
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(cols[0], D / 2);            // division 1 of the scale at half a division
    EXPECT_TRUE(LabelShows(D / 2, "2"));  // the clipped label left of it is 1
    EXPECT_TRUE(LabelShows(D / 2 + D, "3"));
}

TEST_F(Ruler, ScrollMovesTheScaleAndZeroDoesNothing)
{
    Make(RULERS_INCH);
    int D = Dpi();
    std::vector<COLORREF> before = Pixels(ruler, {0, 0, kW, kH});
    SendMessageA(ruler, RULERM_SCROLL, 0, 0);
    EXPECT_EQ(Pixels(ruler, {0, 0, kW, kH}), before);
    // A negative amount raises the offset. Tick 0 moves out on the left, and the first one visible
    // is division 1 at D - 20, 76 at 96 dpi.
    SendMessageA(ruler, RULERM_SCROLL, (WPARAM)-20, 0);   // offset 20
    EXPECT_EQ(BlackColumns(DivisionRow())[0], D - 20);
    SendMessageA(ruler, RULERM_SCROLL2, 20, 0);           // back to 0
    EXPECT_EQ(BlackColumns(DivisionRow())[0], 0);
    // After a full repaint the picture must equal the first one, so no trace of either scroll is
    // left.
    Repaint(ruler);
    EXPECT_EQ(Pixels(ruler, {0, 0, kW, kH}), before);
}

TEST_F(Ruler, PeriodFollowsTheUnitSwitch)
{
    Make(RULERS_INCH);
    int D = Dpi();
    SendMessageA(ruler, RULERM_SETPERIOD, 2, 0);
    // Paints whatever is invalid at once; LabelShows reads the window's pixels and would otherwise
    // see the old labels.
    UpdateWindow(ruler);
    // Labels 0, 1, 2, 0, ...: (i x S) mod (P + S).
    EXPECT_TRUE(LabelShows(2 * D, "2"));
    EXPECT_TRUE(LabelShows(3 * D, "0"));
    // In points a division is 100, so the labels run 0, 100, 200 and start again at 3 * 100 mod
    // (200 + 100) = 0.
    SendMessageA(ruler, RULERM_SETUNIT, 72, 0);   // points: the period becomes 200
    UpdateWindow(ruler);
    long long P = Dpi() * 100000LL / 72;
    EXPECT_TRUE(LabelShows((int)(2 * P / 1000), "200"));
    EXPECT_TRUE(LabelShows((int)(3 * P / 1000), "0"));
    SendMessageA(ruler, RULERM_SETUNIT, 1000, 0); // back to inches: period 2 again
    UpdateWindow(ruler);
    EXPECT_TRUE(LabelShows(3 * D, "0"));
    SendMessageA(ruler, RULERM_SETUNIT, 2540, 0); // centimetres keep the period
    UpdateWindow(ruler);
    long long C = Dpi() * 100000LL / 254;
    EXPECT_TRUE(LabelShows((int)(2 * C / 1000), "2"));
    EXPECT_TRUE(LabelShows((int)(3 * C / 1000), "0"));
}

TEST_F(Ruler, RedrawOffPaintsNothingAndValidates)
{
    Make(RULERS_CM);
    SendMessageA(ruler, WM_SETREDRAW, 0, 0);
    Repaint(ruler);
    EXPECT_TRUE(BlackColumns(DivisionRow()).empty());
    // The update region must be empty even though nothing was drawn: Windows keeps generating
    // WM_PAINT for as long as one remains.
    EXPECT_FALSE(GetUpdateRect(ruler, nullptr, FALSE));
    SendMessageA(ruler, WM_SETREDRAW, 1, 0);
    Repaint(ruler);
    EXPECT_FALSE(BlackColumns(DivisionRow()).empty());
}

TEST_F(Ruler, EdgeOneHangsTheTicksFromTheTop)
{
    Make(RULERS_INCH);
    EXPECT_NE(PixelAt(ruler, 3, 0), kBlackPx);
    SendMessageA(ruler, RULERM_SETEDGE, 1, 0);
    UpdateWindow(ruler);
    EXPECT_EQ(PixelAt(ruler, 3, 0), kBlackPx);
    EXPECT_EQ(PixelAt(ruler, 3, 1), RGB(0x80, 0x80, 0x80));
    EXPECT_NE(PixelAt(ruler, 3, kH - 1), kBlackPx);
    // The mirror image of DivisionRow: 15 + 1 = 16 pixels from the top instead of from the bottom.
    int L = kH - 1, row = L * 40 / 100 + 1;   // below the half ticks, within the division ticks
    std::vector<int> want;
    for (int i = 0; i * Dpi() < kW; ++i) want.push_back(i * Dpi());
    std::vector<int> got = BlackColumns(row);
    // Only the expected columns are looked up; further black pixels in this row do not matter
    // here.
    for (int x : want) EXPECT_NE(std::find(got.begin(), got.end(), x), got.end()) << x;
}

TEST_F(Ruler, DoubleClicksAreReported)
{
    Make(RULERS_CM);
    EXPECT_EQ(SendMessageA(ruler, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    SendMessageA(ruler, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    SendMessageA(ruler, WM_RBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(parent.codes(), (std::vector<UINT>{RULERN_DBLCLK, RULERN_RDBLCLK}));
    EXPECT_EQ(parent.notes[0].id, (UINT)kId);
    EXPECT_EQ(parent.notes[0].from, ruler);
}

TEST_F(Ruler, VerticalRulerTicksDownItsHeight)
{
    HWND v = parent.Child("KV60ToolsRuler", RULERS_INCH | RULERS_VERT, 0, 50, 40, 400, 7);
    Repaint(v);
    HDC dc = GetDC(v);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(v, dc);
    // The same reckoning as in DivisionRow, with the width of 40 in place of the height: column
    // 23.
    int L = 40 - 1, col = L - L * 40 / 100 - 1;
    std::vector<int> rows;
    for (int y = 0; y < 400; ++y)
        if (PixelAt(v, col, y) == kBlackPx) rows.push_back(y);
    std::vector<int> want;
    for (int i = 0; i * dpi < 400; ++i) want.push_back(i * dpi);
    EXPECT_EQ(rows, want);
}

TEST(RulerEmpty, NoSizeDividesNothing)
{
    ShownParent parent;
    // Neither width nor height, so no length derived from the size can be used as a divisor.
    // Scrolling and a negative offset must work in this state as well.
    HWND r = parent.Child("KV60ToolsRuler", RULERS_POINT | RULERS_HORZ, 0, 0, 0, 0, 1);
    ASSERT_NE(r, nullptr);
    SendMessageA(r, RULERM_SCROLL, 5, 0);
    SendMessageA(r, RULERM_SETOFFSET, 1, -12345);
    Repaint(r);
    // A height of 1 makes L = 0: there is width to draw on, but every tick length comes out as 0.
    SetWindowPos(r, nullptr, 0, 0, 300, 1, SWP_NOZORDER);
    Repaint(r);
    // No picture is checked. The test passes by getting here, as an integer division by zero would
    // have raised an exception on the way.
    SUCCEED();
}

} // namespace
