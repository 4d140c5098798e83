// Status bar: fields laid out from the right, texts cut to their buffers,
// message mode covering the bar, the wanted height from its font.
#include "tests/tools/tools_fixture.h"
#include "tools/status_messages.h"
#include "host/kvvm60.h"
#include <string>

namespace {

constexpr int kW = 400, kH = 24;

struct StatusBar : testing::Test {
    ShownParent parent;
    HWND bar = nullptr;
    void SetUp() override
    {
        bar = parent.Child("KV60ToolsStatus", 0, 0, 0, kW, kH, 77);
        ASSERT_NE(bar, nullptr);
    }
    void AddField(int width, DWORD id) { SendMessageA(bar, STATUSM_ADDFIELD, width, id); }
    void SetField(int i, const char* t) { SendMessageA(bar, STATUSM_SETFIELDTEXT, i, (LPARAM)t); }
    // Columns holding a text pixel (neither the grey background nor a frame's
    // white or shadow) in the rows of the texts.
    std::vector<int> DarkColumns(int x0, int x1)
    {
        std::vector<int> cols;
        for (int x = x0; x < x1; ++x)
            for (int y = 4; y < kH - 3; ++y) {
                COLORREF c = PixelAt(bar, x, y);
                if (c != kLtGreyPx && c != kWhitePx && c != GetSysColor(COLOR_BTNSHADOW)) {
                    cols.push_back(x);
                    break;
                }
            }
        return cols;
    }
    // The default font of the bar, made the same way, to measure texts.
    SIZE Extent(const char* text, HFONT font = nullptr)
    {
        HFONT f = font ? font : CreateFontA(16, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 2, "MS Sans Serif");
        HDC dc = GetDC(bar);
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s;
        GetTextExtentPoint32A(dc, text, (int)strlen(text), &s);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
        if (!font) DeleteObject(f);
        return s;
    }
};

TEST_F(StatusBar, FieldsStandAtTheRightWithSunkenFrames)
{
    AddField(60, 1);
    AddField(80, 2);
    Repaint(bar);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // Field 0 rightmost: x from (w - 2) - 60; field 1 left of it; text area up to w - 140 - 3.
    struct { int x; COLORREF c; } cases[] = {
        {kW - 2 - 60, shadow}, {kW - 2 - 1, kWhitePx},      // field 0 left and right edges
        {kW - 2 - 140, shadow}, {kW - 2 - 60 - 1, kWhitePx}, // field 1
        {2, shadow}, {kW - 140 - 3 - 1, kWhitePx},           // text area
    };
    for (auto& c : cases) EXPECT_EQ(PixelAt(bar, c.x, kH / 2), c.c) << "x " << c.x;
    EXPECT_EQ(PixelAt(bar, kW / 2, 0), kWhitePx);   // white line along the top
}

TEST_F(StatusBar, NarrowBarKeepsTheTextAreaAndFieldsFollowIt)
{
    AddField(60, 1);
    AddField(80, 2);
    SendMessageA(bar, STATUSM_SETOPTION, 300, 0);   // 400 - 140 - 2 < 300: narrow
    Repaint(bar);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(PixelAt(bar, 2, kH / 2), shadow);
    EXPECT_EQ(PixelAt(bar, 300, kH / 2), kWhitePx);          // text area up to 301
    EXPECT_EQ(PixelAt(bar, 302, kH / 2), shadow);            // the last field comes first
    EXPECT_EQ(PixelAt(bar, 302 + 80 - 1, kH / 2), kWhitePx);
    EXPECT_EQ(PixelAt(bar, 302 + 80, kH / 2), shadow);       // then field 0
}

TEST_F(StatusBar, FieldTextIsCentredAndCutAt19Characters)
{
    AddField(300, 1);
    Repaint(bar);
    const char* longText = "ABCDEFGHIJKLMNOPQRSTUVWXY";   // 25 characters
    SetField(0, longText);
    int x0 = kW - 2 - 300, x1 = kW - 2;
    std::vector<int> cols = DarkColumns(x0 + 3, x1 - 3);
    ASSERT_FALSE(cols.empty());
    SIZE s19 = Extent(std::string(longText, 19).c_str());
    int centre = (x0 + 3 + x1 - 3) / 2;
    // The text painted is the first 19 characters, centred in the field.
    EXPECT_GE(cols.front(), centre - s19.cx / 2 - 1);
    EXPECT_LE(cols.back(), centre + (s19.cx + 1) / 2 + 1);
    std::vector<COLORREF> shown = Pixels(bar, {x0, 0, x1, kH});
    SetField(0, std::string(longText, 19).c_str());
    EXPECT_EQ(Pixels(bar, {x0, 0, x1, kH}), shown);
    SetField(0, std::string(longText, 18).c_str());
    EXPECT_NE(Pixels(bar, {x0, 0, x1, kH}), shown);
}

TEST_F(StatusBar, EleventhFieldAndUnknownIndexChangeNothing)
{
    for (int i = 0; i < 10; ++i) AddField(10, 1);
    AddField(50, 1);
    SetField(10, "X");       // no such field
    SetField(-1, "X");
    Repaint(bar);
    // Text area ends at w - 100 - 3: the eleventh field's 50 pixels were not taken.
    EXPECT_EQ(PixelAt(bar, kW - 100 - 3 - 1, kH / 2), kWhitePx);
    EXPECT_EQ(PixelAt(bar, kW - 150 - 3 - 1, kH / 2), kLtGreyPx);
}

TEST_F(StatusBar, FieldOfIdZeroHasNoFrameButItsText)
{
    AddField(60, 0);
    Repaint(bar);
    SetField(0, "Wm");
    int x0 = kW - 2 - 60;
    EXPECT_EQ(PixelAt(bar, x0, kH / 2), kLtGreyPx);
    EXPECT_FALSE(DarkColumns(x0 + 3, kW - 5).empty());
}

TEST_F(StatusBar, MessageCoversTheBarAndIsCutToItsBuffer)
{
    DestroyWindow(bar);
    const int w = 620;
    bar = parent.Child("KV60ToolsStatus", 0, 0, 0, w, kH, 77);
    AddField(60, 1);
    Repaint(bar);
    HFONT small = CreateFontA(-8, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
    SendMessageA(bar, WM_SETFONT, (WPARAM)small, 0);
    std::string text(300, 'l');
    SendMessageA(bar, STATUSM_SHOWMESSAGE, text.size(), (LPARAM)text.c_str());
    UpdateWindow(bar);
    // The field frame is covered by the message's grey.
    EXPECT_EQ(PixelAt(bar, w - 2 - 60, kH / 2), kLtGreyPx);
    std::vector<int> cols = DarkColumns(0, w);
    ASSERT_FALSE(cols.empty());
    SIZE s253 = Extent(std::string(253, 'l').c_str(), small), s254 = Extent(std::string(254, 'l').c_str(), small);
    ASSERT_LT(4 + s254.cx, w);
    EXPECT_GT(cols.back(), 4 + s253.cx - 1);
    EXPECT_LT(cols.back(), 4 + s254.cx);
    // A field text set meanwhile stays under the message.
    SetField(0, "Wm");
    EXPECT_EQ(PixelAt(bar, w - 2 - 60, kH / 2), kLtGreyPx);

    SendMessageA(bar, STATUSM_CLEARMESSAGE, 0, 0);
    UpdateWindow(bar);
    EXPECT_EQ(PixelAt(bar, w - 2 - 60, kH / 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_FALSE(DarkColumns(w - 2 - 60 + 3, w - 5).empty());
    DeleteObject(small);
}

TEST_F(StatusBar, SecondTextIsDrawnAtOnceInTheTextArea)
{
    AddField(60, 1);
    Repaint(bar);
    EXPECT_TRUE(DarkColumns(7, 200).empty());
    SendMessageA(bar, STATUSM_SETTEXT2, 4, (LPARAM)"Hola, mundo");
    std::vector<int> cols = DarkColumns(7, kW);
    ASSERT_FALSE(cols.empty());
    EXPECT_GE(cols.front(), 11);
    EXPECT_LE(cols.back(), 11 + Extent("Hola").cx);   // only the 4 characters asked for
}

TEST_F(StatusBar, HeightFollowsTheFontThroughTheHost)
{
    HFONT f = CreateFontA(16, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 2, "MS Sans Serif");
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(SendMessageA(bar, STATUSM_GETHEIGHT, 0, 0), tm.tmHeight + 6);

    HFONT big = CreateFontA(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Serif");
    SelectObject(dc, big);
    GetTextMetricsA(dc, &tm);
    DWORD calls = HostVmTestFontCalls();
    SendMessageA(bar, WM_SETFONT, (WPARAM)big, 0);
    EXPECT_EQ(HostVmTestFontCalls(), calls + 1);
    EXPECT_EQ(SendMessageA(bar, STATUSM_GETHEIGHT, 0, 0), tm.tmHeight + 6);
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
    DeleteObject(big);   // the bar keeps its own copy
    Repaint(bar);

    HWND bordered = parent.Child("KV60ToolsStatus", WS_BORDER, 0, 40, kW, kH, 78);
    HDC dc2 = GetDC(bordered);
    old = SelectObject(dc2, f);
    GetTextMetricsA(dc2, &tm);
    SelectObject(dc2, old);
    ReleaseDC(bordered, dc2);
    EXPECT_EQ(SendMessageA(bordered, STATUSM_GETHEIGHT, 0, 0), tm.tmHeight + 8);
    DeleteObject(f);
}

TEST(StatusBarEmpty, NoWidthPaintsNothingAndAnswers)
{
    ShownParent parent;
    HWND bar = parent.Child("KV60ToolsStatus", 0, 0, 0, 0, 0, 5);
    ASSERT_NE(bar, nullptr);
    SendMessageA(bar, STATUSM_ADDFIELD, 50, 1);
    SendMessageA(bar, STATUSM_SETFIELDTEXT, 0, (LPARAM)"abc");
    SendMessageA(bar, STATUSM_SETTEXT2, 3, (LPARAM)"abc");
    SendMessageA(bar, STATUSM_SHOWMESSAGE, 3, (LPARAM)"abc");
    Repaint(bar);
    EXPECT_GT(SendMessageA(bar, STATUSM_GETHEIGHT, 0, 0), 6);
}

} // namespace
