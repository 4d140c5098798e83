// Shared utilities: stamps, decimal texts, copying a block, substrings and
// the dotted pattern bitmaps.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "store/edit_instance.h"
#include "store/utilities.h"
#include "tests/common/recorder.h"

namespace {

// Checks the small helpers one group at a time against values worked out by hand or read from
// Windows. Number texts and substring counts use plain tables and literals; stamps are compared
// with a clock reading taken just before them, and once more through a block in a paged heap that
// needs an owner window. The bitmap, window and font cases create real GDI and USER objects, read
// the result back from the system, and release what they made. No state passes from one test to
// the next.
TEST(Utilities, ParseDecimalTextTakesAtMostTheAskedDigits) {
    // The fraction counts units of the last digit asked for. "12,5" with 3 digits gives 500,
    // "1.2345" with 2 is cut to 23, and "0,05" with 2 gives 5. Comma and point both separate, and
    // letters are skipped, so "a1b2" reads as 12.
    struct Case {
        const char* text;
        int digits;
        int whole;
        int fraction;
    } cases[] = {
        {"12,5", 3, 12, 500}, {"1.2345", 2, 1, 23}, {"7", 3, 7, 0}, {"3.25", 3, 3, 250},
        {"a1b2", 0, 12, 0},   {"", 2, 0, 0},         {"0,05", 2, 0, 5},
    };
    for (const Case& c : cases) {
        // Starting from -1 proves that the routine stores a fraction even when the text is empty
        // or has none.
        int32_t fraction = -1;
        EXPECT_EQ(c.whole, ParseDecimalText(c.text, c.digits, &fraction)) << c.text;
        EXPECT_EQ(c.fraction, fraction) << c.text;
    }
}

TEST(Utilities, FormatDecimalTextUsesTheProfileSeparator) {
    char sep[4] = {0};
    // The expected separator is read from the same profile entry, so the test holds under any
    // regional setting; the comma is the fallback.
    GetProfileStringA("intl", "sDecimal", ",", sep, sizeof sep);
    char buffer[32];
    EXPECT_STREQ("12", FormatDecimalText(buffer, 12, 0, 0));
    std::string expected = std::string("3") + sep[0] + "25";
    // Here the fraction is in thousandths whatever the digit count: 250 shown with 2 digits is 25,
    // and 500 with 3 is 500. With 0 digits the separator goes too.
    EXPECT_EQ(expected, FormatDecimalText(buffer, 3, 250, 2));
    expected = std::string("0") + sep[0] + "500";
    EXPECT_EQ(expected, FormatDecimalText(buffer, 0, 500, 3));
}

TEST(Utilities, StampsFollowTheClock) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[kStampChars], time[kStampChars], expected[64];
    ASSERT_EQ(10, GetDateStamp(date));
    snprintf(expected, sizeof expected, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    EXPECT_STREQ(expected, date);
    ASSERT_EQ(8, GetTimeStamp(time));
    // Hours 0 and 12 both show as 12, and 13 shows as 01.
    int hour12 = now.wHour % 12 == 0 ? 12 : now.wHour % 12;
    char hh[4];
    snprintf(hh, sizeof hh, "%02d", hour12);
    EXPECT_EQ(std::string(hh), std::string(time, 2)) << "the 12-hour clock";
    EXPECT_EQ('.', time[2]);
    EXPECT_EQ('.', time[5]);

    ParentRecorder parent;
    HWND owner = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), nullptr, nullptr, nullptr);
    PagedHeap heap;
    memset(&heap, 0, sizeof heap);
    ASSERT_TRUE(PagedHeapOpen(owner, &heap, 16384, 0));
    BlockHandle h = 0;
    ASSERT_EQ(1, MakeDateTimeString(&heap, &h));
    ASSERT_TRUE(h);
    auto text = (const char*)BlockLock(&heap, h);
    ASSERT_TRUE(text);
    // Ten characters of date, one hyphen and eight of time make 19.
    EXPECT_EQ(19u, strlen(text));
    EXPECT_EQ(std::string(date), std::string(text, 10));
    EXPECT_EQ('-', text[10]);
    BlockUnlock(&heap, h);
    BlockHandle again = h;
    ASSERT_EQ(1, MakeDateTimeString(&heap, &again)) << "an existing block is resized";
    PagedHeapClose(&heap);
    DestroyWindow(owner);
}

TEST(Utilities, CopyGlobalBlockCopiesTheWholeBlock) {
    HGLOBAL src = GlobalAlloc(GMEM_MOVEABLE, 300);
    ASSERT_TRUE(src);
    auto p = (unsigned char*)GlobalLock(src);
    // The product is cut to a byte, so 37 * 7 = 259 is stored as 3. The pattern first repeats
    // after 256 bytes, which makes a shifted copy show up.
    for (int i = 0; i < 300; ++i) p[i] = (unsigned char)(i * 7);
    GlobalUnlock(src);
    HGLOBAL copy = CopyGlobalBlock(src);
    ASSERT_TRUE(copy);
    // The system may round a block up beyond 300 bytes, so the two sizes are compared with each
    // other and not with 300.
    ASSERT_EQ(GlobalSize(src), GlobalSize(copy));
    auto a = (unsigned char*)GlobalLock(src);
    auto b = (unsigned char*)GlobalLock(copy);
    EXPECT_EQ(0, memcmp(a, b, GlobalSize(src)));
    GlobalUnlock(src);
    GlobalUnlock(copy);
    // The test has undone its own lock by now, so a count above zero would be one left behind by
    // the copying.
    EXPECT_EQ(0u, GlobalFlags(copy) & GMEM_LOCKCOUNT);
    GlobalFree(copy);
    GlobalFree(src);
    EXPECT_EQ(nullptr, CopyGlobalBlock(nullptr));
}

TEST(Utilities, CountSubstringsCountsWithoutOverlap) {
    // The search goes on after the whole match: "aaaa" matches at 0 and 2, while "aaa" has one
    // letter left after its first match.
    EXPECT_EQ(2, CountSubstrings("aaaa", 4, "aa", 2));
    EXPECT_EQ(1, CountSubstrings("aaa", 3, "aa", 2));
    EXPECT_EQ(0, CountSubstrings("abc", 3, "x", 1));
    // An empty text or an empty pattern gives -1, which keeps it apart from a search that found
    // nothing.
    EXPECT_EQ(-1, CountSubstrings("abc", 0, "a", 1));
    EXPECT_EQ(-1, CountSubstrings("abc", 3, "a", 0));
    // The lengths bound what is read: text past them is not searched.
    EXPECT_EQ(1, CountSubstrings("ab|ab", 2, "ab", 2));
}

TEST(Utilities, DotPatternsAreAsWideAsTheView) {
    auto inst = (EditInstance*)calloc(1, sizeof(EditInstance));
    ASSERT_TRUE(inst);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(nullptr, MakeDotPattern2(screen, inst)) << "no view width";
    inst->viewWidth = 37;
    HBITMAP two = MakeDotPattern2(screen, inst);
    HBITMAP four = MakeDotPattern4(screen, inst);
    ASSERT_TRUE(two && four);
    EXPECT_EQ(two, inst->cachedGdi[kDotPattern2Slot]);
    EXPECT_EQ(four, inst->cachedGdi[kDotPattern4Slot]);
    HDC mem = CreateCompatibleDC(screen);
    for (auto [bitmap, period] : {std::pair<HBITMAP, int>{two, 2}, {four, 4}}) {
        BITMAP bm;
        GetObjectA(bitmap, sizeof bm, &bm);
        EXPECT_EQ(37, bm.bmWidth);
        EXPECT_EQ(1, bm.bmHeight);
        HGDIOBJ old = SelectObject(mem, bitmap);
        for (int x = 0; x < 37; ++x) {
            // Period 2 is black on even columns; period 4 is two black, then two white. Column 36,
            // the last, is black in both.
            bool black = period == 2 ? x % 2 == 0 : x % 4 < 2;
            EXPECT_EQ(black ? 0x000000u : 0xFFFFFFu, GetPixel(mem, x, 0) & 0xFFFFFF) << period << " at " << x;
        }
        // A bitmap cannot be deleted while it is selected into a device context, so it is taken
        // out before the patterns are replaced or freed.
        SelectObject(mem, old);
    }
    DeleteDC(mem);
    // A new pattern replaces the one held.
    HBITMAP again = MakeDotPattern2(screen, inst);
    EXPECT_EQ(again, inst->cachedGdi[kDotPattern2Slot]);
    ReleaseDC(nullptr, screen);
    DeleteObject(inst->cachedGdi[0]);
    DeleteObject(inst->cachedGdi[1]);
    free(inst);
}

}  // namespace

namespace {

TEST(Utilities, CenterWindowOverPlacesTheCentreOnTheOwnersNeverNegative) {
    HWND owner = CreateWindowA("STATIC", "", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner && window);
    CenterWindowOver(owner, window);
    RECT r;
    GetWindowRect(window, &r);
    // The owner's centre is at 100 + 200 = 300 across and 100 + 150 = 250 down; half the window's
    // size off that leaves 200 and 200.
    EXPECT_EQ(200, r.left);
    EXPECT_EQ(200, r.top);
    EXPECT_EQ(200, r.right - r.left) << "the size stays";
    EXPECT_TRUE(IsWindowVisible(window));
    // The centre is now at 25, 25, which would put the window at -75, -25; both are raised to 0.
    MoveWindow(owner, 0, 0, 50, 50, FALSE);
    CenterWindowOver(owner, window);
    GetWindowRect(window, &r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    DestroyWindow(window);
    DestroyWindow(owner);
}

TEST(Utilities, PanelControlFontIsTheFirstChildsAtNormalWeight) {
    HWND panel = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(panel);
    HWND label = CreateWindowA("STATIC", "x", WS_CHILD, 0, 0, 50, 20, panel, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowA("EDIT", "", WS_CHILD, 0, 30, 50, 20, panel, nullptr, nullptr, nullptr);
    HWND list = CreateWindowA("LISTBOX", "", WS_CHILD, 0, 60, 50, 50, panel, nullptr, nullptr, nullptr);
    HWND button = CreateWindowA("BUTTON", "b", WS_CHILD, 0, 120, 50, 20, panel, nullptr, nullptr, nullptr);
    LOGFONTA lf{};
    lf.lfHeight = -13;
    lf.lfWeight = 700;
    strcpy(lf.lfFaceName, "Arial");
    HFONT bold = CreateFontIndirectA(&lf);
    // The label alone is given a font, so the face and height found below on the other controls
    // must come from it, with 700 brought down to 400.
    SendMessageA(label, WM_SETFONT, (WPARAM)bold, 0);
    HFONT made = PanelSetControlFont(panel);
    ASSERT_TRUE(made);
    for (HWND child : {edit, list}) {
        LOGFONTA got{};
        ASSERT_EQ(made, (HFONT)SendMessageA(child, WM_GETFONT, 0, 0));
        GetObjectA(made, sizeof got, &got);
        EXPECT_EQ(400, got.lfWeight);
        EXPECT_STREQ("Arial", got.lfFaceName);
        EXPECT_EQ(-13, got.lfHeight);
    }
    EXPECT_NE(made, (HFONT)SendMessageA(button, WM_GETFONT, 0, 0)) << "only edits, lists and combo boxes";
    DestroyWindow(panel);
    // The caller owns the returned font and deletes it after the panel, whose controls use it
    // until then.
    DeleteObject(made);
    DeleteObject(bold);
}

}  // namespace
