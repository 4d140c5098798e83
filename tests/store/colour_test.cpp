// The colour table: defaults, look-up exactly and through the nearest
// colour, old index remapping, growth and its bound.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include "store/edit_instance.h"
#include "store/colour_table.h"

namespace {

struct Tables {
    EditInstance* inst = (EditInstance*)calloc(1, sizeof(EditInstance));
    TextStore* ts() { return &inst->store; }
    ~Tables() {
        free(inst->store.colorTable);
        free(inst);
    }
};

TEST(ColourTable, DefaultsAndExactLookups) {
    Tables t;
    ASSERT_EQ(1, InitColorTable(t.ts(), t.inst));
    EXPECT_EQ(16, t.inst->colorCount);
    EXPECT_EQ(5, FindColorIndex(nullptr, t.ts(), t.inst, 0x0000FF));
    EXPECT_EQ(15, FindColorIndex(nullptr, t.ts(), t.inst, 0xC0C0C0));
    EXPECT_EQ(0, FindColorIndex(nullptr, t.ts(), t.inst, 0x000000));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kDefaultColors[i], ColorTableEntry(t.ts(), t.inst, (uint8_t)i));
    // On the 32-bit screen the nearest colour is the colour itself: a colour
    // outside the table is none.
    EXPECT_EQ(kNoColorIndex, FindColorIndex(nullptr, t.ts(), t.inst, 0x123456));
    EXPECT_EQ(0u, ColorTableEntry(t.ts(), t.inst, 200)) << "an index the table does not hold";
}

// A borrowed output context of 16 colours maps a colour to the first entry
// with the same nearest colour.
TEST(ColourTable, NearestColourOnASixteenColourContext) {
    Tables t;
    ASSERT_EQ(1, InitColorTable(t.ts(), t.inst));
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[16];
    } bi{};
    bi.h.biSize = sizeof bi.h;
    bi.h.biWidth = 8;
    bi.h.biHeight = 8;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 4;
    bi.h.biClrUsed = 16;
    for (int i = 0; i < 16; ++i) {
        COLORREF c = kDefaultColors[i];
        bi.colors[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, (BITMAPINFO*)&bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    HGDIOBJ old = SelectObject(mem, dib);
    t.inst->outputDC = mem;
    COLORREF nearest = GetNearestColor(mem, 0x000080);
    uint8_t expected = kNoColorIndex;
    for (int i = 0; i < 16 && expected == kNoColorIndex; ++i)
        if (GetNearestColor(mem, kDefaultColors[i]) == nearest) expected = (uint8_t)i;
    ASSERT_NE(kNoColorIndex, expected);
    EXPECT_EQ(expected, FindColorIndex(nullptr, t.ts(), t.inst, 0x000080));
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
}

TEST(ColourTable, OldIndexesMapToTheCurrentOnes) {
    const uint8_t from[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 200};
    const uint8_t to[] = {0, 5, 6, 3, 2, 1, 4, 14, 8, 15, 200};
    for (size_t i = 0; i < sizeof from; ++i) {
        uint8_t v = from[i];
        MapOldColorIndex(&v);
        EXPECT_EQ(to[i], v) << int(from[i]);
    }
    MapOldColorIndex(nullptr);
}

// Appending grows the table by one; an index past the end replaces the last
// entry; the table never holds more than 255 colours (0xFF means none).
TEST(ColourTable, EntriesAreAppendedAndReplacedWithinTheBound) {
    Tables t;
    ASSERT_EQ(1, InitColorTable(t.ts(), t.inst));
    EXPECT_EQ(1, SetColorTableEntry(nullptr, t.ts(), t.inst, 0x123456, -1));
    EXPECT_EQ(17, t.inst->colorCount);
    EXPECT_EQ(16, FindColorIndex(nullptr, t.ts(), t.inst, 0x123456));
    EXPECT_EQ(1, SetColorTableEntry(nullptr, t.ts(), t.inst, 0x654321, 100));
    EXPECT_EQ(17, t.inst->colorCount);
    EXPECT_EQ(0x654321u, ColorTableEntry(t.ts(), t.inst, 16));
    EXPECT_EQ(1, SetColorTableEntry(nullptr, t.ts(), t.inst, 0x111111, 2));
    EXPECT_EQ(0x111111u, ColorTableEntry(t.ts(), t.inst, 2));
    while (t.inst->colorCount < kMaxColorCount)
        ASSERT_EQ(1, SetColorTableEntry(nullptr, t.ts(), t.inst, t.inst->colorCount, -1));
    EXPECT_EQ(0, SetColorTableEntry(nullptr, t.ts(), t.inst, 0xABCDEF, -1));
    EXPECT_EQ(kMaxColorCount, t.inst->colorCount);
    EXPECT_EQ(kNoColorIndex, FindColorIndex(nullptr, t.ts(), t.inst, 0xABCDEF));
    // A new table replaces the old one.
    ASSERT_EQ(1, InitColorTable(t.ts(), t.inst));
    EXPECT_EQ(16, t.inst->colorCount);
}

}  // namespace
