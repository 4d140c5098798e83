// The document measured on the printer, and the page rectangles, through the
// editor's messages; the test printer's own GDI answers give the expectations.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/print/print_fixture.h"
#include "print/page_measure.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/style_runs.h"
#include "print/printer_table.h"

namespace {

std::string DataFile(const char* name) { return std::string(KV_SOURCE_DIR) + "/tests/data/print/" + name; }

// Answers a copy of the printer's record, found through the editor's own printerIndex, so the
// expectations follow the printer this editor is using. The view of the instance ends with the
// function.
PrinterInfo InfoOf(HWND editor) {
    PrinterInfo info;
    InstanceView inst(editor);
    gPrinterTable->GetInfo(inst->printerIndex, &info);
    return info;
}

// An information context of the editor's printer made by the test itself.
HDC OwnPrinterIC(const PrinterInfo& info) {
    // The names buffer holds several strings, and the offsets say where the driver, device and
    // port names start in it. The caller owns the context and must release it with DeleteDC.
    return CreatePrinterContext(true, info.names + info.driverOffset, info.names + info.deviceOffset,
                                info.names + info.portOffset, nullptr);
}

// The printer LOGFONT of the caret line's first run.
LOGFONTA CaretRunPrinterFont(HWND editor) {
    // The zeroed LOGFONT is also the answer when the line, its run or the font record can't be
    // reached, so a caller has to check lfHeight before it uses the font.
    LOGFONTA lf = {};
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    // The way to the font goes from the caret line's block and offset to the line, from there to
    // its first run, and from the run's font index to the record in the font table.
    TextLine* l = LineCacheGet(ts, inst->heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
    if (!l) return lf;
    StyleRun* r = RunCacheGet(ts, inst->heap, inst.get(), l->firstRunBlock, l->firstRunOffset);
    if (!r) return lf;
    int16_t font = r->font;
    if (FontRecord* rec = ts->fontTable->LockRecord((uint16_t)font)) {
        // The printer half is copied while the record is locked; the unlock below must pair with
        // the lock on this path.
        lf = rec->half[kFontPrinter].lf;
        ts->fontTable->UnlockRecord((uint16_t)font);
    }
    return lf;
}

// If SetUp fails its assertion, the test body is skipped but TearDown still runs. The recorder is
// a member, so it outlives the editor that TearDown destroys.
struct MeasureTest : ::testing::Test {
    ParentRecorder parent;
    HWND editor = nullptr;
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        SetPageMargins(editor);
    }
    void TearDown() override { DestroyWindow(editor); }
};

TEST_F(MeasureTest, PrinterPageRowsAnswerTheDriversMeasures) {
    PrinterInfo info = InfoOf(editor);
    HDC ic = OwnPrinterIC(info);
    ASSERT_TRUE(ic);
    POINT page = {}, offset = {};
    // Escape answers zero or less when the driver lacks the function or fails. Stopping here keeps
    // a zeroed POINT from becoming the expectation.
    ASSERT_GT(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &page), 0);
    ASSERT_GT(Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    int dpiX = GetDeviceCaps(ic, LOGPIXELSX), dpiY = GetDeviceCaps(ic, LOGPIXELSY);
    int areaX = GetDeviceCaps(ic, HORZRES), areaY = GetDeviceCaps(ic, VERTRES);
    DeleteDC(ic);
    int32_t upi = (int32_t)SendMessageA(editor, LX_GETUNIT, 0, 0);
    // Builds the answer's layout: the horizontal measure in the low word, the vertical one in the
    // high word, each converted with the resolution of its own axis. The horizontal value has to
    // stay below 65536, or it would run into the vertical one.
    auto pack = [&](int32_t x, int32_t y) {
        return (uint32_t)kvconv::PixelsToUnits(x, dpiX, upi) |
               (uint32_t)kvconv::PixelsToUnits(y, dpiY, upi, true) << 16;
    };
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETPAGESIZE, 0, 0), pack(page.x, page.y));
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETPRINTOFFSET, 0, 0), pack(offset.x, offset.y));
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETPRINTAREA, 0, 0), pack(areaX, areaY));
    // The information and device contexts are the printer's.
    HDC entryIC = (HDC)CheckedSend(editor, LX_GETPRINTERIC, 0, 0);
    HDC entryDC = (HDC)CheckedSend(editor, LX_GETPRINTERDC, 0, 0);
    ASSERT_TRUE(entryIC);
    ASSERT_TRUE(entryDC);
    EXPECT_NE(entryIC, entryDC);
    for (HDC dc : {entryIC, entryDC}) {
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        // The resolution is compared with the one read from the test's own context, which ties
        // both handles to the same printer.
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpiY);
    }
    // Asked again, the same contexts.
    EXPECT_EQ((HDC)CheckedSend(editor, LX_GETPRINTERIC, 0, 0), entryIC);
    // The handles stay the same between calls, so a caller must not delete them; the test deletes
    // only the context it made itself.
    EXPECT_EQ((HDC)CheckedSend(editor, LX_GETPRINTERDC, 0, 0), entryDC);
}

TEST_F(MeasureTest, PageRectFromMarginsInBothOrigins) {
    PrinterInfo info = InfoOf(editor);
    int32_t upi = (int32_t)SendMessageA(editor, LX_GETUNIT, 0, 0);
    uint32_t margins = (uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0);
    uint32_t size = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    // Margins and text size are packed alike: horizontal in the low word, vertical in the high
    // word. Each half needs the dpi of its own axis.
    int32_t left = kvconv::UnitsToPixels(LOWORD(margins), info.dpiX, upi);
    int32_t top = kvconv::UnitsToPixels(HIWORD(margins), info.dpiY, upi, true);
    int32_t width = kvconv::UnitsToPixels(LOWORD(size), info.dpiX, upi);
    int32_t height = kvconv::UnitsToPixels(HIWORD(size), info.dpiY, upi, true);
    // Rules out an empty or tiny text area, with which the comparisons of the right and bottom
    // edges would prove little.
    ASSERT_GT(width, 1000);
    struct Case { WPARAM flags; bool withDC; bool pageOrigin; };
    // Bit 0x0001 asks for the device context in the frame, and bit 0x0100 puts the origin at the
    // page's corner instead of the printable area's. The four rows show that the bits work
    // independently.
    const Case cases[] = {{0x0000, false, false}, {0x0001, true, false}, {0x0100, false, true}, {0x0101, true, true}};
    for (const Case& c : cases) {
        PageFrame frame;
        // The fill pattern exposes a rectangle field the message leaves unwritten. The dc is
        // cleared afterwards, so that the cases without bit 0x0001 can show it stays null.
        memset(&frame, 0xCD, sizeof frame);
        frame.dc = nullptr;
        EXPECT_EQ(CheckedSend(editor, LX_CALCPAGERECT, c.flags, (LPARAM)&frame), 0);
        // Relative to the printable area, the printing offset has to come off the margin. With a
        // left margin of 300 pixels, clip.left 0 and an offset of 75, the edge is at 225; from the
        // page's corner it is at 300.
        int32_t x0 = c.pageOrigin ? left : info.clip.left + left - info.offsetX;
        int32_t y0 = c.pageOrigin ? top : info.clip.top + top - info.offsetY;
        EXPECT_EQ(frame.rect.left, x0) << c.flags;
        EXPECT_EQ(frame.rect.top, y0) << c.flags;
        EXPECT_EQ(frame.rect.right, x0 + width) << c.flags;
        EXPECT_EQ(frame.rect.bottom, y0 + height) << c.flags;
        if (c.withDC) EXPECT_EQ(frame.dc, (HDC)SendMessageA(editor, LX_GETPRINTERDC, 0, 0));
        else EXPECT_EQ(frame.dc, nullptr);
    }
    // The printable area's origin lies the printing offset inside the page.
    EXPECT_EQ(info.offsetX, 75);
}

TEST_F(MeasureTest, HeaderAndFooterRectsFromThePanesHeights) {
    HWND header = MakeEditor(parent.hwnd(), 0, nullptr, 901);
    HWND footer = MakeEditor(parent.hwnd(), 0, nullptr, 902);
    // The panes need the editor's margins before their heights are read, since the expected edges
    // below assume the same text width.
    SetPageMargins(header);
    SetPageMargins(footer);
    SendMessageA(header, WM_SETTEXT, 0, (LPARAM)"header\r\nsecond line");
    SendMessageA(footer, WM_SETTEXT, 0, (LPARAM)"footer");
    uint32_t h = (uint32_t)SendMessageA(header, LX_GETDOCHEIGHT, 0, 0);
    uint32_t f = (uint32_t)SendMessageA(footer, LX_GETDOCHEIGHT, 0, 0);
    ASSERT_GT(h, 0u);
    ASSERT_GT(f, 0u);
    HeadFootFrame frame = {};
    CheckedSend(editor, LX_CALCPAGERECT, 0x0100, (LPARAM)&frame);
    // The next message shrinks frame.rect in place, so the full text rectangle is kept for
    // comparison and for resetting the frame later.
    const RECT page = frame.rect;
    frame.header = header;
    frame.footer = footer;
    CheckedSend(editor, LX_CALCHEADFOOTRECTS, 0, (LPARAM)&frame);
    const RECT* hr = (const RECT*)CheckedSend(editor, LX_GETHEADERRECT, 0, 0);
    const RECT* fr = (const RECT*)CheckedSend(editor, LX_GETFOOTERRECT, 0, 0);
    ASSERT_TRUE(hr);
    ASSERT_TRUE(fr);
    // Same margins and width as the editor: the panes span the page's text.
    EXPECT_EQ(hr->left, page.left);
    EXPECT_EQ(hr->right, page.right);
    EXPECT_EQ(hr->top, page.top);
    // The header takes its height from the top, the footer from the bottom, and the body keeps the
    // rest. For a page from 300 to 3300 with h 100 and f 50, the header is 300 to 400, the body
    // 400 to 3250 and the footer 3250 to 3300.
    EXPECT_EQ(hr->bottom, page.top + (LONG)h);
    EXPECT_EQ(fr->top, page.bottom - (LONG)f);
    EXPECT_EQ(fr->bottom, page.bottom);
    EXPECT_EQ(frame.rect.top, page.top + (LONG)h);
    EXPECT_EQ(frame.rect.bottom, page.bottom - (LONG)f);
    EXPECT_EQ(frame.rect.left, page.left);
    // A header pane as tall as the page gets no area; the body keeps its top.
    std::string tall;
    for (int i = 0; i < 200; ++i) tall += "tall header line\r\n";
    SendMessageA(header, WM_SETTEXT, 0, (LPARAM)tall.c_str());
    // Confirms that 200 lines really reach the page's height; a shorter header would take the
    // ordinary path tested above.
    ASSERT_GE((LONG)SendMessageA(header, LX_GETDOCHEIGHT, 0, 0), page.bottom - page.top);
    // The rectangle is input as well as output. Without the reset, the second calculation would
    // start from the body left by the first.
    frame.rect = page;
    CheckedSend(editor, LX_CALCHEADFOOTRECTS, 0, (LPARAM)&frame);
    hr = (const RECT*)SendMessageA(editor, LX_GETHEADERRECT, 0, 0);
    EXPECT_EQ(frame.rect.top, page.top);
    EXPECT_EQ(hr->top, page.top);
    // The header's own rectangle is cut to the whole text rectangle, though the body gives up
    // nothing for it. The footer is still taken off the body.
    EXPECT_EQ(hr->bottom, page.bottom);
    EXPECT_EQ(frame.rect.bottom, page.bottom - (LONG)f);
    // Without panes the body is the whole text rectangle.
    frame.rect = page;
    frame.header = frame.footer = nullptr;
    CheckedSend(editor, LX_CALCHEADFOOTRECTS, 0, (LPARAM)&frame);
    EXPECT_TRUE(EqualRect(&frame.rect, &page));
    // TearDown destroys only the editor, so the panes are destroyed here.
    DestroyWindow(header);
    DestroyWindow(footer);
}

// Line heights come from the printer's font metrics and the paragraph's spacing.
TEST_F(MeasureTest, LineHeightsFromPrinterMetricsAndSpacing) {
    ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)DataFile("measure.rtf").c_str()), 1);
    ASSERT_EQ(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 6);
    PrinterInfo info = InfoOf(editor);
    LOGFONTA lf = CaretRunPrinterFont(editor);
    // A zero height means that CaretRunPrinterFont found no font. One font serves for every
    // expectation, so the lines of the sample compared with it must share that font.
    ASSERT_NE(lf.lfHeight, 0);
    HDC ic = OwnPrinterIC(info);
    ASSERT_TRUE(ic);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(ic, font);
    TEXTMETRICA tm;
    GetTextMetricsA(ic, &tm);
    SIZE centred = {};
    GetTextExtentPoint32A(ic, "centred text", 12, &centred);
    // A font still selected into a device context can't be deleted, so the old one goes back
    // first.
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
    const uint32_t natural = (uint32_t)(tm.tmAscent + tm.tmDescent + tm.tmExternalLeading);
    const uint32_t h12 = info.height12;
    // Keeps the unsigned subtractions in the table from wrapping below zero, for the 1.5 row and
    // so for the double row too.
    ASSERT_LT(natural, h12 * 3 / 2);
    // height + extra per line: single, 1.5 (s = 3/2 of 12 points), double.
    struct Case { uint32_t line; uint32_t want; };
    const Case cases[] = {
        {0, natural},
        {1, h12 * 3 / 2 + (h12 * 3 / 2 - natural)},
        {2, 2 * h12 + (2 * h12 - natural)},
        {3, natural},
        {5, natural},
    };
    uint32_t sum = 0;
    for (const Case& c : cases) {
        // LX_GETPARAHEIGHT measures the caret's line, so the caret has to move before each
        // question.
        CheckedSend(editor, LX_GOTOLINE, 0, (LPARAM)c.line);
        EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETPARAHEIGHT, 0, 0), c.want) << "line " << c.line;
    }
    for (uint32_t i = 0; i < 6; ++i) {
        CheckedSend(editor, LX_GOTOLINE, 0, (LPARAM)i);
        sum += (uint32_t)SendMessageA(editor, LX_GETPARAHEIGHT, 0, 0);
    }
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETDOCHEIGHT, 0, 0), sum);
    // The range from the page's first line up to the caret line (line 3).
    CheckedSend(editor, LX_GOTOLINE, 0, 3);
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETRANGEHEIGHT, 0, 0), cases[0].want + cases[1].want + cases[2].want);
    // The centred line laid out with its alignment ignored: its text's width.
    EXPECT_EQ((int32_t)CheckedSend(editor, LX_LAYOUTPARAFORPRINT, 0, 0), centred.cx);
}

TEST_F(MeasureTest, EmptyDocumentMeasuresNothing) {
    EXPECT_EQ(CheckedSend(editor, LX_GETDOCHEIGHT, 0, 0), 0);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"a\r\nb\r\nc");
    uint32_t line = (uint32_t)CheckedSend(editor, LX_GETPARAHEIGHT, 0, 0);
    ASSERT_GT(line, 0u);
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETDOCHEIGHT, 0, 0), 3 * line);
    // A hidden line from printing: a marked line counts only while marked lines print.
    CheckedSend(editor, LX_GOTOLINE, 0, 1);
    // Marks the caret's line, here the middle one of three equal lines, so the document loses
    // exactly one line height.
    CheckedSend(editor, LX_SETLINEFLAG2000, 1, 0);
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETDOCHEIGHT, 0, 0), 2 * line);
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETPARAHEIGHT, 0, 0), 0u);
    // Only the output flag changes and the mark stays on the line, so the height coming back shows
    // that the mark is weighed at measuring time.
    CheckedSend(editor, LX_SETOUTPUTFLAG, 1, 0);
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETDOCHEIGHT, 0, 0), 3 * line);
}

// A justified line inside its paragraph is laid out for print with its own
// justification table: its end reaches the right indent whichever line was
// justified before it (here the other line of the paragraph, whose blanks
// stand at other offsets).
TEST_F(MeasureTest, AJustifiedLineIsLaidOutWithItsOwnJustification) {
    // The blanks stand at offsets 2, 6, 8 and 13 in the first line and at 1, 7, 10 and 12 in the
    // second. With no offset in common, a table left from one line can't fit the other.
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "aa bbb c dddd ee\r\nx yyyyy zz w vvvvvv\r\nend");
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    BlockRef refs[2];
    refs[0] = FirstLineRef(ts, inst.get(), heap);
    for (int i = 0; i < 2; ++i) {
        TextLine* l = LineCacheGet(ts, heap, inst.get(), refs[i].block, refs[i].offset);
        ASSERT_TRUE(l);
        // Setting the text ends each line hard. Clearing that flag makes both lines inner lines of
        // one paragraph, and the old alignment bits must go before the new value is put in.
        l->flags = (uint16_t)((l->flags & ~(LineHardEnd | LineAlignMask)) | LineAlignJustify);
        if (i == 0) refs[1] = BlockRef{l->nextBlock, l->nextOffset};
    }
    // Each line is measured once after the other has filled the table, so both directions are
    // covered.
    for (int measured = 0; measured < 2; ++measured) {
        SCOPED_TRACE(measured);
        const BlockRef other = refs[1 - measured];
        // A copy, so that the later cache calls can't change the line under the test.
        TextLine o = *LineCacheGet(ts, heap, inst.get(), other.block, other.offset);
        auto text = (const uint8_t*)BlockLock(heap, o.text);
        ASSERT_TRUE(text);
        // Leaves the other line's blanks in the store's shared justifyTable on purpose; the layout
        // below must replace them.
        CalcJustifySpaces(ts, inst.get(), heap, nullptr, &o, text);
        BlockUnlock(heap, o.text);
        ASSERT_GT(ts->justifyTable[0].offset, 0u) << "the other line's blanks are in the table";
        TextLine line = *LineCacheGet(ts, heap, inst.get(), refs[measured].block, refs[measured].offset);
        int32_t first = 0, left = 0, right = 0;
        int paraStart = 0;
        LineIndents(ts, inst.get(), heap, &line, &first, &left, &right, &paraStart);
        // Starts at -1 so that the expected 0 can only come from the layout call.
        int32_t offset = -1;
        int32_t end = LayoutLineForPrint(ts, inst.get(), heap, nullptr, refs[measured], &line, 0, line.UsedLen, &offset);
        EXPECT_EQ(0, offset);
        EXPECT_EQ(right, end) << "the line ends at its right indent";
    }
}

// Wrapped drawing: five characters of equal advance in a width of four.
TEST(PrintWrapped, BreaksAfterTheLastBlankAndRightAlignsTheLastSegment) {
    MemorySurface surface(200, 100);
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Liberation Mono");
    HGDIOBJ old = SelectObject(surface.dc, font);
    SetBkMode(surface.dc, TRANSPARENT);
    const int32_t adv = 12, lh = 20;
    // Seven advances are more than the longest text needs; "ab cd" has five characters and takes
    // 60 pixels.
    const int32_t advances[] = {adv, adv, adv, adv, adv, adv, adv};
    auto inkIn = [&](int left, int top, int right, int bottom) { return surface.Dark(left, top, right, bottom) > 0; };
    struct Case { int alignment; const char* text; };
    const Case cases[] = {{0, "ab cd"}, {2, "ab cd"}, {0, "ab\r"}, {0, "a\r\nb"}};
    for (const Case& c : cases) {
        surface.Fill(RGB(255, 255, 255));
        // The width is 48 pixels, so "ab cd" must wrap, while the other two texts fit and break
        // only at their returns.
        PrintWrappedText(c.alignment, 4 * adv, surface.dc, 10, 0, c.text, (uint32_t)strlen(c.text), lh, advances);
        std::string t = c.text;
        if (t == "ab cd") {
            // "ab " on the first line, "cd" on the second.
            EXPECT_TRUE(inkIn(10, 0, 10 + 2 * adv, lh));
            EXPECT_FALSE(inkIn(10 + 3 * adv, 0, 10 + 5 * adv, lh));
            // Right-aligned, "cd" is 24 pixels wide in a width of 48 and starts at 10 + 24 = 34;
            // left-aligned it starts at 10. The next check looks for stray ink on the side that
            // must stay empty.
            int x = c.alignment == 2 ? 10 + 2 * adv : 10;
            EXPECT_TRUE(inkIn(x, lh, x + 2 * adv, 2 * lh)) << c.alignment;
            EXPECT_FALSE(inkIn(c.alignment == 2 ? 0 : 10 + 2 * adv, lh, c.alignment == 2 ? x - 1 : 200, 2 * lh))
                << c.alignment;
        } else if (t == "ab\r") {
            // A return last: the text before it, nothing read after it.
            EXPECT_TRUE(inkIn(10, 0, 10 + 2 * adv, lh));
            EXPECT_FALSE(inkIn(0, lh, 200, 100));
        } else {
            EXPECT_TRUE(inkIn(10, 0, 10 + adv, lh));
            // The return and line feed count as one break: "b" stands on the second line, between
            // 20 and 40, where a break for each would have moved it to the third.
            EXPECT_TRUE(inkIn(10, lh, 10 + adv, 2 * lh));
            EXPECT_FALSE(inkIn(10 + adv, lh, 200, 2 * lh));
        }
    }
    SelectObject(surface.dc, old);
    DeleteObject(font);
}

}  // namespace
