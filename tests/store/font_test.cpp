// The font table: fonts made through the host's font maker, the printer half
// measured on the printer's information context, the screen half on the
// screen, look-ups by key, the resource check, and the device-font test.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include "host/kvvm60.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "tests/store/model_fixture.h"
#include "print/printer_table.h"

namespace {

HDC ScreenIC() { return CreateICA("DISPLAY", nullptr, nullptr, nullptr); }

class FontTableTest : public ModelFixture {};

// The printer half of a 12-point font: created at the printer's resolution,
// corrected to the character height the printer delivers, and its widths
// those GDI measures on the printer's information context.
TEST_F(FontTableTest, PrinterHalfIsMeasuredOnThePrinterAtItsResolution) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    ASSERT_EQ(300, printer.dpiY) << "the test printer is a 300-dpi printer";
    CharFormat f = Format("Arial", 48, 48);
    DWORD before = HostVmTestFontCalls();
    uint16_t index = fonts->FontTableLookup(&f, 0, 2);
    ASSERT_EQ(0, index);
    FontRecord* r = fonts->LockRecord(index);
    ASSERT_TRUE(r);
    EXPECT_GT(HostVmTestFontCalls(), before) << "fonts are made through the host's font maker";

    HDC ic = CreatePrinterContext(true, printer.names + printer.driverOffset, printer.names + printer.deviceOffset,
                                  printer.names + printer.portOffset, nullptr);
    ASSERT_TRUE(ic);
    LOGFONTA lf = f.lf;
    lf.lfHeight = kvconv::SizeToLogFontHeight(300, 48);
    EXPECT_EQ(-50, lf.lfHeight);
    GdiMeasure first = MeasureOnDevice(ic, lf);
    lf.lfHeight = -(first.tm.tmHeight - first.tm.tmInternalLeading);
    GdiMeasure p = MeasureOnDevice(ic, lf);
    DeleteDC(ic);
    EXPECT_EQ(lf.lfHeight, r->half[kFontPrinter].lf.lfHeight);
    EXPECT_EQ(p.tm.tmAscent, r->half[kFontPrinter].tm.tmAscent);
    EXPECT_EQ(p.tm.tmDescent, r->half[kFontPrinter].tm.tmDescent);
    for (int c = 32; c < 256; ++c) ASSERT_EQ(p.widths[c], r->half[kFontPrinter].widths[c]) << "char " << c;
    EXPECT_EQ(1u, r->half[kFontPrinter].measured);

    // The screen half: the printer's delivered face at the screen's height.
    EXPECT_STREQ(p.face, r->half[kFontScreen].lf.lfFaceName);
    int sdpi = kvconv::ScreenLogPixels(true);
    EXPECT_EQ(kvconv::SizeToLogFontHeight(sdpi, 48), r->half[kFontScreen].lf.lfHeight);
    HDC screen = ScreenIC();
    GdiMeasure s = MeasureOnDevice(screen, r->half[kFontScreen].lf);
    DeleteDC(screen);
    for (int c = 32; c < 256; ++c) ASSERT_EQ(s.widths[c], r->half[kFontScreen].widths[c]) << "char " << c;
    // The printer's widths are wider than the screen's by about the scale.
    EXPECT_GT(r->half[kFontPrinter].widths['W'], 2 * r->half[kFontScreen].widths['W']);
    fonts->UnlockRecord(index);
}

// Without a printer both halves are measured on the screen.
TEST_F(FontTableTest, WithoutAPrinterBothHalvesUseTheScreen) {
    ASSERT_NO_FATAL_FAILURE(Make(false));
    CharFormat f = Format("Times New Roman", 40, 40);
    uint16_t index = fonts->FontTableLookup(&f, 0, 2);
    ASSERT_EQ(0, index);
    FontRecord* r = fonts->LockRecord(index);
    ASSERT_TRUE(r);
    int sdpi = kvconv::ScreenLogPixels(true);
    EXPECT_EQ(kvconv::SizeToLogFontHeight(sdpi, 40), r->half[kFontPrinter].lf.lfHeight);
    EXPECT_EQ(kvconv::SizeToLogFontHeight(sdpi, 40), r->half[kFontScreen].lf.lfHeight);
    HDC screen = ScreenIC();
    GdiMeasure s = MeasureOnDevice(screen, r->half[kFontPrinter].lf);
    DeleteDC(screen);
    for (int c = 32; c < 256; ++c) {
        ASSERT_EQ(s.widths[c], r->half[kFontPrinter].widths[c]) << "char " << c;
        ASSERT_EQ(r->half[kFontPrinter].widths[c], r->half[kFontScreen].widths[c]) << "char " << c;
    }
    fonts->UnlockRecord(index);
}

TEST_F(FontTableTest, LookupsShareEntriesByFaceSizeAndStyle) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    CharFormat f = Format("Arial", 48, 48);
    uint16_t a = fonts->FontTableLookup(&f, 0, 2);
    uint16_t b = fonts->FontTableLookup(&f, 0, 2);
    EXPECT_EQ(a, b);
    uint16_t bold = fonts->FontTableLookup(&f, 0x01, 2);
    EXPECT_NE(a, bold);
    EXPECT_EQ(kFontStyleDiffers, fonts->FontEntryCompare(a, bold));
    CharFormat g = Format("Arial", 40, 40);
    uint16_t small = fonts->FontTableLookup(&g, 0, 2);
    EXPECT_EQ(kFontSizeDiffers, fonts->FontEntryCompare(a, small));
    EXPECT_EQ(3, fonts->count);

    // A new style of the current font without a format: bold in both halves.
    inst->insFont = a;
    uint16_t italicBold = fonts->FontTableLookup(nullptr, 0x05, 2);
    ASSERT_LT(italicBold, kFontNotFound);
    EXPECT_EQ(italicBold, fonts->FontTableLookup(nullptr, 0x05, 2));
    FontRecord* r = fonts->LockRecord(italicBold);
    ASSERT_TRUE(r);
    EXPECT_EQ(700, r->half[kFontPrinter].lf.lfWeight);
    EXPECT_EQ(700, r->half[kFontScreen].lf.lfWeight);
    EXPECT_EQ(1, r->half[kFontScreen].lf.lfItalic);
    fonts->UnlockRecord(italicBold);

    // An empty face takes the current font's face.
    CharFormat e = Format("", 60, 60);
    uint16_t fromCurrent = fonts->FontTableLookup(&e, 0, 2);
    EXPECT_STREQ("Arial", e.lf.lfFaceName);
    EXPECT_EQ(kFontSizeDiffers, fonts->FontEntryCompare(a, fromCurrent));
}

// Bad indexes read nothing: the failure values of the Part.
TEST_F(FontTableTest, BadIndexesAnswerTheirFailureValues) {
    ASSERT_NO_FATAL_FAILURE(Make(false));
    CharFormat out;
    memset(&out, kMarker, sizeof out);
    EXPECT_EQ(0, fonts->FontEntryGetMetrics(0, 0, &out));
    EXPECT_EQ(nullptr, fonts->LockRecord(0));
    CharFormat f = Format("Arial", 48, 48);
    ASSERT_EQ(0, fonts->FontTableLookup(&f, 0, 2));
    EXPECT_EQ(0, fonts->FontEntryGetMetrics(1, 0, &out));
    EXPECT_EQ(0, fonts->FontEntryGetMetrics(0xFFFF, 0, &out));
    EXPECT_EQ(nullptr, fonts->LockRecord(7));
    EXPECT_EQ(1, fonts->FontEntryGetMetrics(0, 1, &out));
    EXPECT_EQ(48, out.size);
    EXPECT_EQ(0, out.lf.lfWidth);
    EXPECT_EQ(kFontNotFound, fonts->FontTableFindName("No Such Face Here", 48, 0));
    EXPECT_EQ(kFontNotFound, fonts->FontTableFindAtom(0, 48, 0));
}

// A format with size 0 takes its size from the height: a screen height of 16
// pixels on a 96-dpi screen is 12 points.
TEST_F(FontTableTest, SizeZeroIsDerivedFromTheHeight) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    int sdpi = kvconv::ScreenLogPixels(true);
    CharFormat f = Format("Arial", 0, -16);
    uint16_t index = fonts->FontTableLookup(&f, 0, 0);
    ASSERT_EQ(0, index);
    ASSERT_TRUE(fonts->LockEntries());
    EXPECT_EQ(kvconv::PixelHeightToSize(16, sdpi), fonts->Entry(0)->size);
    fonts->UnlockEntries();
    // Printer pixels: 75 at 300 dpi is 18 points; 50 is 12 points, the
    // entry made above.
    CharFormat g = Format("Arial", 0, 75);
    uint16_t second = fonts->FontTableLookup(&g, 0, 1);
    ASSERT_EQ(1, second);
    CharFormat h = Format("Arial", 0, 50);
    EXPECT_EQ(0, fonts->FontTableLookup(&h, 0, 1));
    ASSERT_TRUE(fonts->LockEntries());
    EXPECT_EQ(72, fonts->Entry(1)->size);
    fonts->UnlockEntries();
}

TEST(FontHeights, PointSizesOfDeviceHeights) {
    HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(screen);
    if (GetDeviceCaps(screen, LOGPIXELSY) == 96) {
        EXPECT_EQ(48, HeightToPointSize(screen, 16));
        EXPECT_EQ(52, HeightToPointSize(screen, 17));
        EXPECT_EQ(44, HeightToPointSize(screen, 15));
        EXPECT_EQ(48, HeightToPointSize(screen, -16));
    }
    DeleteDC(screen);
    // No device: the screen's resolution, never a division by zero.
    EXPECT_EQ(HeightToPointSize(nullptr, 16), kvconv::PixelHeightToSize(16, kvconv::ScreenLogPixels(true)));
    EXPECT_EQ(16, kvconv::SizeToPixelHeight(96, 48));
    EXPECT_EQ(13, kvconv::SizeToPixelHeight(96, 40));
    EXPECT_EQ(50, kvconv::SizeToPixelHeight(300, 48));
}

// Free resources below 25 %: the parent hears once per new low, and again
// after they rose to 25 % or more.
TEST_F(FontTableTest, LowResourcesAreReportedOncePerNewLow) {
    ASSERT_NO_FATAL_FAILURE(Make(false));
    LOGFONTA lf = Format("Arial", 48, -16).lf;
    auto lows = [&] {
        int n = 0;
        for (auto& note : parent.notes)
            if (note.code == 16) ++n;
        return n;
    };
    struct Step {
        uint16_t percent;
        int reports;
    } steps[] = {{20, 1}, {18, 2}, {19, 2}, {30, 2}, {20, 3}};
    for (auto& step : steps) {
        FontTestSetFreeResources(step.percent);
        HFONT f = fonts->CreateFontChecked(&lf);
        EXPECT_TRUE(f) << "a font is made whatever the resources";
        if (f) DeleteObject(f);
        EXPECT_EQ(step.reports, lows()) << "at " << step.percent << " %";
    }
    FontTestSetFreeResources(0xFFFF);
}

// A Courier screen font of height 16 takes ascent 14 and descent 5 (a face
// named Courier New as well); at 17 it keeps what the device reports, and
// the printer half never changes.
TEST(FontMeasure, CourierOfHeightSixteenHasFixedAscentAndDescent) {
    HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(screen);
    struct Case {
        const char* face;
        int height;
        int half;
        bool fixed;
    } cases[] = {
        {"Courier New", -16, kFontScreen, true},
        {"Courier", 16, kFontScreen, true},
        {"Courier New", -17, kFontScreen, false},
        {"Courier New", -16, kFontPrinter, false},
        {"Arial", -16, kFontScreen, false},
    };
    for (const Case& c : cases) {
        auto record = (FontRecord*)calloc(1, sizeof(FontRecord));
        ASSERT_TRUE(record);
        LOGFONTA& lf = record->half[c.half].lf;
        lf.lfHeight = c.height;
        strcpy(lf.lfFaceName, c.face);
        GdiMeasure g = MeasureOnDevice(screen, lf);
        HFONT f = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(screen, f);
        MeasureFontWidths(screen, record, c.half);
        SelectObject(screen, old);
        DeleteObject(f);
        const PackedTextMetric& tm = record->half[c.half].tm;
        EXPECT_EQ(c.fixed ? 14 : g.tm.tmAscent, tm.tmAscent) << c.face << " " << c.height;
        EXPECT_EQ(c.fixed ? 5 : g.tm.tmDescent, tm.tmDescent) << c.face << " " << c.height;
        EXPECT_EQ(g.tm.tmHeight, tm.tmHeight);
        EXPECT_EQ(g.widths['x'], record->half[c.half].widths['x']);
        free(record);
    }
    DeleteDC(screen);
}

// The device-font test: the PostScript printer lists device fonts, the
// screen's fonts are TrueType.
TEST_F(FontTableTest, DeviceFontTestUsesTheExportedCallback) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    HDC ic = GetPrinterIC(printerIndex);
    ASSERT_TRUE(ic);
    EXPECT_NE(0, IsDeviceFont(ic, "Courier"));
    HDC screen = ScreenIC();
    EXPECT_EQ(0, IsDeviceFont(screen, "Liberation Sans"));
    DeleteDC(screen);
    uint32_t word = 0xFFFFFFFF;
    EXPECT_EQ(0, EnumFuncFontsX(nullptr, nullptr, DEVICE_FONTTYPE | TRUETYPE_FONTTYPE, (LPARAM)&word));
    EXPECT_EQ((uint32_t)DEVICE_FONTTYPE, word);
}

TEST_F(FontTableTest, RebuildRemeasuresEveryEntryForThePrinter) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    CharFormat f = Format("Arial", 48, 48);
    ASSERT_EQ(0, fonts->FontTableLookup(&f, 0, 2));
    FontRecord* r = fonts->LockRecord(0);
    ASSERT_TRUE(r);
    int32_t printerHeight = r->half[kFontPrinter].lf.lfHeight;
    uint16_t w = r->half[kFontPrinter].widths['M'];
    memset(r->half[kFontPrinter].widths, 0, sizeof r->half[kFontPrinter].widths);
    fonts->UnlockRecord(0);
    ASSERT_EQ(1, fonts->FontTableRebuild());
    r = fonts->LockRecord(0);
    ASSERT_TRUE(r);
    EXPECT_EQ(printerHeight, r->half[kFontPrinter].lf.lfHeight);
    EXPECT_EQ(w, r->half[kFontPrinter].widths['M']);
    fonts->UnlockRecord(0);
}

}  // namespace

namespace {

// With unadjusted screen fonts a screen-pixel request keeps its own height
// and pitch on the screen; the record says so.
TEST_F(FontTableTest, UnadjustedScreenFontsKeepTheRequestedHeight) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    inst->flagsA |= FlagA_UnadjustedFonts;
    CharFormat f = Format("Arial", 0, -19);
    f.lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    uint16_t index = fonts->FontTableLookup(&f, 0, 0);
    ASSERT_LT(index, kFontNotFound);
    FontRecord* r = fonts->LockRecord(index);
    ASSERT_TRUE(r);
    EXPECT_EQ(1u, r->screenUnadjusted);
    EXPECT_EQ(-19, r->half[kFontScreen].lf.lfHeight);
    EXPECT_EQ(FF_SWISS | VARIABLE_PITCH, r->half[kFontScreen].lf.lfPitchAndFamily);
    // The printer half is the request brought to 300 dpi and corrected to
    // the delivered character height.
    EXPECT_LT(r->half[kFontPrinter].lf.lfHeight, -50);
    fonts->UnlockRecord(index);
    // Adjusted (the default): the size's height on the screen.
    inst->flagsA &= (uint16_t)~FlagA_UnadjustedFonts;
    CharFormat g = Format("Arial", 0, -19);
    g.lf.lfWeight = 700;
    uint16_t other = fonts->FontTableLookup(&g, 1, 0);
    ASSERT_LT(other, kFontNotFound);
    r = fonts->LockRecord(other);
    ASSERT_TRUE(r);
    EXPECT_EQ(0u, r->screenUnadjusted);
    ASSERT_TRUE(fonts->LockEntries());
    int16_t size = fonts->Entry(other)->size;
    fonts->UnlockEntries();
    EXPECT_EQ(kvconv::SizeToLogFontHeight(kvconv::ScreenLogPixels(true), size), r->half[kFontScreen].lf.lfHeight);
    fonts->UnlockRecord(other);
}

}  // namespace

namespace {

// Atoms made again from the printer faces, and the screen half measured
// again on the screen.
TEST_F(FontTableTest, AtomsRestoredAndScreenHalvesRemeasured) {
    ASSERT_NO_FATAL_FAILURE(Make(true));
    EXPECT_EQ(0, fonts->FontTableRestoreAtoms()) << "an empty table";
    EXPECT_EQ(0, fonts->FontTableRemeasure());
    CharFormat f = Format("Arial", 48, 48);
    ASSERT_EQ(0, fonts->FontTableLookup(&f, 0, 2));
    FontRecord* r = fonts->LockRecord(0);
    ASSERT_TRUE(r);
    std::string printerFace = r->half[kFontPrinter].lf.lfFaceName;
    uint16_t w = r->half[kFontScreen].widths['g'];
    r->half[kFontScreen].widths['g'] = 0;
    fonts->UnlockRecord(0);
    ASSERT_EQ(1, fonts->FontTableRemeasure());
    r = fonts->LockRecord(0);
    EXPECT_EQ(w, r->half[kFontScreen].widths['g']);
    fonts->UnlockRecord(0);
    ASSERT_EQ(1, fonts->FontTableRestoreAtoms());
    ASSERT_TRUE(fonts->LockEntries());
    char name[LF_FACESIZE] = {0};
    GetAtomNameA(fonts->Entry(0)->face, name, sizeof name);
    fonts->UnlockEntries();
    EXPECT_EQ(printerFace, name);
}

}  // namespace
