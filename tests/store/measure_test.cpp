// The item measurer and the line metrics on a line built by hand: widths on
// the screen and on the 300-dpi printer as GDI measures them, break
// searches, hit tests past the line's end, the decimal search, line heights,
// spacing and justification; and the same without a printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "tests/store/model_fixture.h"
#include "print/printer_table.h"

namespace {

struct RunSpec {
    uint16_t type;
    uint16_t length;
    uint8_t style;
};

class MeasureTest : public ModelFixture {
protected:
    void Build(bool withPrinter) {
        ASSERT_NO_FATAL_FAILURE(Make(withPrinter));
        TextStore* ts = &inst->store;
        inst->flagsB |= FlagB_DocReady;
        inst->lineHeight12 = (uint16_t)(kvconv::ScreenLogPixels(true) * 12 / 72);
        inst->decimalSep = '.';
        ts->justifyTable = (JustifyEntry*)calloc(129, sizeof(JustifyEntry));
        inst->justifyCapacity = 128;
        ts->advanceBuffer = (int32_t*)calloc(128, sizeof(int32_t));
        inst->advanceCapacity = 128;
        ASSERT_TRUE(MakePool(&ts->lineTable, kLinePoolBytes, kLineSlots, kLineSlotSize, 1));
        ASSERT_TRUE(MakePool(&ts->runTable, kRunPoolBytes, kRunSlots, kRunSlotSize, 1));
        inst->lineBlockCount = inst->runBlockCount = 1;
        CharFormat f = Format("Arial", 48, 48);
        font = fonts->FontTableLookup(&f, 0, 2);
        ASSERT_EQ(0, font);
        PrinterInfo info;
        MeasurePrinterInfo(inst, nullptr, &info);
        scale = (int32_t)info.scaleX;
        inst->textWidthPx = (uint16_t)(withPrinter ? 1800 : 576);
    }
    void TearDown() override {
        if (inst) {
            PoolCacheRelease(&inst->store, inst->heap);
            free(inst->store.justifyTable);
            free(inst->store.advanceBuffer);
            if (inst->store.lineTable) GlobalFree(inst->store.lineTable);
            if (inst->store.runTable) GlobalFree(inst->store.runTable);
        }
        ModelFixture::TearDown();
    }
    bool MakePool(HGLOBAL* table, uint32_t bytes, uint16_t slots, uint16_t slotSize, uint16_t firstFree) {
        BlockHandle b = BlockAlloc(inst->heap, bytes);
        auto p = b ? (uint8_t*)BlockLock(inst->heap, b) : nullptr;
        if (!p) return false;
        memset(p, 0, bytes);
        for (uint32_t s = firstFree; s < slots; ++s) *(uint16_t*)(p + s * slotSize + 2) = kFreeSlotMark;
        BlockUnlock(inst->heap, b);
        *table = GlobalAlloc(GMEM_MOVEABLE, sizeof(PoolBlockEntry));
        auto e = (PoolBlockEntry*)GlobalLock(*table);
        e->block = b;
        e->capacity = slots;
        e->freeSlots = (uint16_t)(slots - firstFree);
        GlobalUnlock(*table);
        return true;
    }
    // The permanent last line holding the text and the paragraph mark, its
    // runs in run slots 1, 2, ...
    // Without the mark the line stands for a line of the document whose
    // last character is its own.
    TextLine* SetLine(const std::string& text, const std::vector<RunSpec>& runs, uint16_t flags = 0x0014,
                      bool withMark = true) {
        TextStore* ts = &inst->store;
        PagedHeap* heap = inst->heap;
        uint32_t used = (uint32_t)text.size() + (withMark ? 1 : 0);
        BlockHandle tb = BlockAlloc(heap, (used + 15) & ~15u);
        auto tp = (char*)BlockLock(heap, tb);
        memcpy(tp, text.data(), text.size());
        if (withMark) tp[text.size()] = (char)0xA4;
        BlockUnlock(heap, tb);
        for (size_t k = 0; k < runs.size(); ++k) {
            StyleRun* r = RunCacheGet(ts, heap, inst, 0, (uint16_t)(12 * (k + 1)));
            memset(r, 0, sizeof *r);
            r->type = runs[k].type;
            r->wStyleLen = runs[k].length;
            r->style = runs[k].style;
            r->font = (int16_t)font;
            r->nextBlock = 0;
            r->nextOffset = k + 1 < runs.size() ? (uint16_t)(12 * (k + 2)) : 0;
        }
        TextLine* line = LineCacheGet(ts, heap, inst, 0, 0);
        memset(line, 0, sizeof *line);
        line->UsedLen = (uint16_t)used;
        line->flags = flags;
        line->text = tb;
        line->firstRunBlock = 0;
        line->firstRunOffset = runs.empty() ? 0 : 12;
        return line;
    }
    TextLine* Line() { return LineCacheGet(&inst->store, inst->heap, inst, 0, 0); }
    const uint8_t* LockText(const TextLine* line) { return (const uint8_t*)BlockLock(inst->heap, line->text); }
    void UnlockText(const TextLine* line) { BlockUnlock(inst->heap, line->text); }
    // GDI's widths of the text in the record's screen and printer fonts.
    void GdiWidths(const std::string& text, int* screen, int* printerWidth) {
        FontRecord* r = fonts->LockRecord(font);
        ASSERT_TRUE(r);
        HDC s = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        GdiMeasure ms = MeasureOnDevice(s, r->half[kFontScreen].lf);
        DeleteDC(s);
        HDC p = printerIndex != PRINTER_NOINDEX
                    ? CreatePrinterContext(true, printer.names + printer.driverOffset,
                                           printer.names + printer.deviceOffset, printer.names + printer.portOffset,
                                           nullptr)
                    : CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        GdiMeasure mp = MeasureOnDevice(p, r->half[kFontPrinter].lf);
        DeleteDC(p);
        fonts->UnlockRecord(font);
        *screen = *printerWidth = 0;
        for (unsigned char c : text) {
            *screen += ms.widths[c];
            *printerWidth += mp.widths[c];
        }
    }
    MeasureRequest Request(const TextLine* line, const uint8_t* text, uint16_t runOffset, uint16_t start, int mode) {
        MeasureRequest rq;
        memset(&rq, 0, sizeof rq);
        rq.ts = &inst->store;
        rq.inst = inst;
        rq.heap = inst->heap;
        rq.line = line;
        rq.text = text;
        rq.run = {0, runOffset};
        rq.runRecord = RunCacheGet(&inst->store, inst->heap, inst, 0, runOffset);
        rq.start = start;
        rq.charLimit = 0xFFFF;
        rq.widthLimit = 0x7FFFFFFF;
        rq.decimalPos = kNoDecimal;
        rq.mode = mode;
        return rq;
    }
    uint16_t font = 0;
    int32_t scale = 0;
};

TEST_F(MeasureTest, TextWidthsAreGdisOnTheScreenAndOnThePrinter) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    EXPECT_EQ(3125, scale) << "300 dpi over a 96-dpi screen";
    std::string text = "Hola, mundo";
    TextLine* line = SetLine(text, {{RunText, (uint16_t)text.size(), 0}});
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureWidths);
    MeasureItem(&rq);
    UnlockText(line);
    int gs, gp;
    GdiWidths(text, &gs, &gp);
    EXPECT_EQ(gs, rq.screenWidth);
    EXPECT_EQ(gp, rq.printerWidth);
    EXPECT_EQ(text.size(), rq.count);
    EXPECT_GT(rq.printerWidth, 3 * rq.screenWidth - 3 * (int)text.size());

    // The x of an offset is the sum of the widths before it.
    int32_t sx = 0, px = 0;
    line = Line();
    TextLine copy = *line;
    LineOffsetToX(&inst->store, inst, inst->heap, nullptr, &copy, 4, &sx, &px);
    GdiWidths("Hola", &gs, &gp);
    EXPECT_EQ(gs, sx);
    EXPECT_EQ(gp, px);
}

TEST_F(MeasureTest, WithoutAPrinterBothWidthsAreTheScreens) {
    ASSERT_NO_FATAL_FAILURE(Build(false));
    EXPECT_EQ(0, scale) << "no printer: an all-zero description";
    std::string text = "sin impresora";
    TextLine* line = SetLine(text, {{RunText, (uint16_t)text.size(), 0}});
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureWidths);
    MeasureItem(&rq);
    UnlockText(line);
    int gs, gp;
    GdiWidths(text, &gs, &gp);
    EXPECT_EQ(gs, rq.screenWidth);
    EXPECT_EQ(rq.screenWidth, rq.printerWidth);
    // The conversions take the screen's scale for a scale of 0.
    EXPECT_EQ(kvconv::PrinterToScreen(100, 1000), kvconv::PrinterToScreen(100, 0));
    EXPECT_EQ(100, kvconv::ScreenToPrinter(100, 0));
    // The whole line's measures stay sound.
    line = Line();
    EXPECT_GT(CalcLineHeight(&inst->store, inst, inst->heap, line, 1), 0);
    line = Line();
    line->flags = (uint16_t)((line->flags & ~LineHardEnd) | LineAlignJustify);
    TextLine copy = *line;
    t = LockText(line);
    CalcJustifySpaces(&inst->store, inst, inst->heap, nullptr, &copy, t);
    UnlockText(line);
    EXPECT_EQ(1, inst->store.justifyTable[0].offset);
}

TEST_F(MeasureTest, VisibleSpacesAreAsWideAsMiddleDots) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    TextLine* line = SetLine("   ", {{RunText, 3, 0}});
    inst->flagsA |= FlagA_SpacesShown;
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureWidths);
    MeasureItem(&rq);
    UnlockText(line);
    int gs, gp;
    GdiWidths("\xB7\xB7\xB7", &gs, &gp);
    EXPECT_EQ(gs, rq.screenWidth);
    EXPECT_EQ(gp, rq.printerWidth);
}

// Break searches decide in printer pixels: a space that crosses the limit
// still offers a break after itself; a word wider than the limit that begins
// a run still yields one character in mode 8.
TEST_F(MeasureTest, BreakSearchesDecideInPrinterPixels) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    std::string text = "uno dos tres";
    TextLine* line = SetLine(text, {{RunText, (uint16_t)text.size(), 0}});
    int gs, limit;
    GdiWidths("uno dos t", &gs, &limit);
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureBreak);
    rq.widthLimit = limit;
    MeasureItem(&rq);
    EXPECT_EQ(9, rq.breakPos) << "after the space that follows \"dos\"";
    EXPECT_EQ(8, rq.count) << "the character reaching the limit is not counted";

    rq = Request(line, t, 12, 0, MeasureBreak);
    rq.widthLimit = 1;
    MeasureItem(&rq);
    EXPECT_EQ(1, rq.count) << "a line never ends empty";
    rq = Request(line, t, 12, 0, MeasureBreakBack);
    rq.widthLimit = 1;
    MeasureItem(&rq);
    EXPECT_EQ(0, rq.count);
    UnlockText(line);
}

// Hit testing past the end of a short last line counts blanks of a space's
// width (mode 3); without virtual space it stops at the text's end.
TEST_F(MeasureTest, HitTestsPastTheEndCountVirtualBlanks) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    TextLine* line = SetLine("ab", {{RunText, 2, 0}});
    int sAb, pAb, sSpace, pSpace;
    GdiWidths("ab", &sAb, &pAb);
    GdiWidths(" ", &sSpace, &pSpace);
    ASSERT_GT(sSpace, 0);
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureHitVirtual);
    rq.widthLimit = sAb + 3 * sSpace;
    MeasureItem(&rq);
    // "ab", the paragraph mark (inside the used length), then blanks.
    EXPECT_GE(rq.count, 4);
    EXPECT_GE(rq.screenWidth, rq.widthLimit);
    rq = Request(line, t, 12, 0, MeasureHit);
    rq.widthLimit = 100000;
    MeasureItem(&rq);
    EXPECT_EQ(3, rq.count) << "no virtual space: the used length ends it";
    UnlockText(line);
}

TEST_F(MeasureTest, DecimalSearchFindsTheSeparatorOrTheLastDigit) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    struct Case {
        const char* text;
        uint16_t position;
        const char* before;
    } cases[] = {{"12.34", 2, "12"}, {"1234", 3, "1234"}, {"abc", kNoDecimal, ""}, {"x1.5", 2, "x1"}};
    for (const Case& c : cases) {
        std::string text = c.text;
        TextLine* line = SetLine(text, {{RunText, (uint16_t)text.size(), 0}});
        const uint8_t* t = LockText(line);
        MeasureRequest rq = Request(line, t, 12, 0, MeasureDecimal);
        MeasureItem(&rq);
        UnlockText(line);
        EXPECT_EQ(c.position, rq.decimalPos) << c.text;
        if (c.position != kNoDecimal) {
            int gs, gp;
            GdiWidths(c.before, &gs, &gp);
            EXPECT_EQ(gs, rq.decimalScreen) << c.text;
            EXPECT_EQ(gp, rq.decimalPrinter) << c.text;
        }
    }
}

// A run longer than the line's text is measured only as far as the text: no
// byte outside the text block is read.
TEST_F(MeasureTest, ARunLongerThanTheTextIsCutToIt) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    TextLine* line = SetLine("abc", {{RunText, 60000, 0}});
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureWidths);
    MeasureItem(&rq);
    UnlockText(line);
    int gs, gp;
    GdiWidths(std::string("abc") + '\xA4', &gs, &gp);
    EXPECT_EQ(4, rq.count);
    EXPECT_EQ(gs, rq.screenWidth);
}

// Line heights: the screen metrics of the run's font, plus the extra of
// one-and-a-half and double spacing and 3 pixels for a page break.
TEST_F(MeasureTest, LineHeightsFollowTheFontSpacingAndPageBreaks) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    FontRecord* r = fonts->LockRecord(font);
    ASSERT_TRUE(r);
    HDC s = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    GdiMeasure m = MeasureOnDevice(s, r->half[kFontScreen].lf);
    DeleteDC(s);
    fonts->UnlockRecord(font);
    int h = m.tm.tmAscent + m.tm.tmDescent;
    int h12 = inst->lineHeight12;
    struct Case {
        uint16_t flags;
        int ascent;
        int descent;
    } cases[] = {
        {0x0014, m.tm.tmAscent, m.tm.tmDescent},
        {0x0014 | LineSpacingOneHalf, m.tm.tmAscent + std::max(0, h12 * 15 / 10 - h), m.tm.tmDescent},
        {0x0014 | LineSpacingDouble, m.tm.tmAscent + std::max(0, 2 * h12 - h), m.tm.tmDescent},
        {0x0014 | LinePageBreak, m.tm.tmAscent, m.tm.tmDescent + 3},
    };
    for (const Case& c : cases) {
        TextLine* line = SetLine("Alto", {{RunText, 4, 0}}, c.flags);
        line->ascent = 2;
        line->descent = 1;
        int32_t change = CalcLineHeight(&inst->store, inst, inst->heap, line, 1);
        line = Line();
        EXPECT_EQ(c.ascent, line->ascent) << std::hex << c.flags;
        EXPECT_EQ(c.descent, line->descent) << std::hex << c.flags;
        EXPECT_EQ(c.ascent + c.descent - 3, change);
    }
    // Superscript raises the ascent.
    TextLine* line = SetLine("x", {{RunText, 1, RunSuperscript}});
    CalcLineHeight(&inst->store, inst, inst->heap, line, 1);
    line = Line();
    EXPECT_EQ(std::max<int>(m.tm.tmAscent, m.tm.tmAscent + m.tm.tmAscent / 2 - m.tm.tmInternalLeading),
              line->ascent);
    // A line without runs is left alone.
    line = SetLine("", {});
    EXPECT_EQ(0, CalcLineHeight(&inst->store, inst, inst->heap, line, 1));
}

// Justification spreads the printer extra over the spaces in proportion and
// the last space takes the remainder, so the widths add up exactly; a
// trailing space is never stretched.
TEST_F(MeasureTest, JustifiedSpacesAddUpToTheAvailableWidth) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    std::string text = "a b c d ";
    TextLine* line = SetLine(text, {{RunText, (uint16_t)text.size(), 0}}, LineAlignJustify, false);
    TextLine copy = *line;
    const uint8_t* t = LockText(line);
    CalcJustifySpaces(&inst->store, inst, inst->heap, nullptr, &copy, t);
    UnlockText(line);
    const JustifyEntry* j = inst->store.justifyTable;
    ASSERT_EQ(3, j[0].offset) << "three spaces; the trailing one is not stretched";
    int gs, gp;
    GdiWidths("a b c d", &gs, &gp);
    int sSpace, pSpace;
    GdiWidths(" ", &sSpace, &pSpace);
    EXPECT_EQ(3 * pSpace, j[0].printer);
    EXPECT_EQ(inst->textWidthPx - gp, j[0].printerJustified) << "printer extra";
    int sumP = 0, sumS = 0;
    for (int k = 1; k <= 3; ++k) {
        sumP += j[k].printerJustified;
        sumS += j[k].screenJustified;
        EXPECT_EQ(2 * k - 1, j[k].offset);
    }
    EXPECT_EQ(j[0].printer + j[0].printerJustified, sumP);
    EXPECT_EQ(j[0].screen + j[0].screenJustified, sumS);
    int32_t expectedScreenExtra = kvconv::PrinterToScreen(inst->textWidthPx, scale) - gs;
    EXPECT_EQ(std::max(0, expectedScreenExtra), j[0].screenJustified);
    // Each of the first spaces is ((w x T x 10) / W + 5) / 10.
    int64_t T = j[0].printer + j[0].printerJustified;
    EXPECT_EQ((int32_t)((((int64_t)pSpace * T * 10) / j[0].printer + 5) / 10), j[1].printerJustified);

    // The measurer uses the justified widths for those spaces.
    line = Line();
    t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureWidths);
    rq.charLimit = 7;
    MeasureItem(&rq);
    UnlockText(line);
    EXPECT_EQ(gp - 3 * pSpace + sumP, rq.printerWidth);
    // With a hard line end the plain widths hold.
    line = Line();
    line->flags |= LineHardEnd;
    t = LockText(line);
    rq = Request(line, t, 12, 0, MeasureWidths);
    rq.charLimit = 7;
    MeasureItem(&rq);
    UnlockText(line);
    EXPECT_EQ(gp, rq.printerWidth);
}

TEST_F(MeasureTest, WrappedTextBreaksAtSpacesAndCarriageReturns) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    FontRecord* r = fonts->LockRecord(font);
    ASSERT_TRUE(r);
    int gs, word;
    fonts->UnlockRecord(font);
    GdiWidths("palabra ", &gs, &word);
    r = fonts->LockRecord(font);
    int32_t ws, hs, wp, hp;
    uint8_t lines = 0;
    std::string text = "palabra palabra palabra";
    MeasureWrappedText(r, text.c_str(), (uint32_t)text.size(), 0, &ws, &hs, &wp, &hp, &lines, word + 5);
    EXPECT_EQ(3, lines);
    const PackedTextMetric& st = r->half[kFontScreen].tm;
    EXPECT_EQ((st.tmAscent + st.tmDescent) * 3, hs);
    std::string cr = "a\r\nb";
    MeasureWrappedText(r, cr.c_str(), (uint32_t)cr.size(), 0, &ws, &hs, &wp, &hp, &lines, 0x7FFFFFFF);
    EXPECT_EQ(2, lines);
    EXPECT_EQ(std::max(r->half[kFontPrinter].widths['a'], r->half[kFontPrinter].widths['b']), wp);
    std::string longWord = "abcdefghij";
    MeasureWrappedText(r, longWord.c_str(), (uint32_t)longWord.size(), 0, &ws, &hs, &wp, &hp, &lines,
                       r->half[kFontPrinter].widths['a'] * 3);
    EXPECT_GE(lines, 3) << "a word longer than the limit breaks between characters";
    // A limit smaller than any character still ends.
    MeasureWrappedText(r, longWord.c_str(), (uint32_t)longWord.size(), 0, &ws, &hs, &wp, &hp, &lines, 0);
    EXPECT_EQ(10, lines);
    fonts->UnlockRecord(font);
}

}  // namespace

namespace {

// The indents come from the line's ruler list: the available width of a
// justified line is the right indent less the left (or first-line) indent.
TEST_F(MeasureTest, JustificationUsesTheRulerIndents) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    std::string text = "a b c";
    TextLine* line = SetLine(text, {{RunText, (uint16_t)text.size(), 0}}, LineAlignJustify, false);
    BlockHandle rb = BlockAlloc(inst->heap, RulerListBytes(3));
    ASSERT_TRUE(rb);
    auto list = (RulerList*)BlockLock(inst->heap, rb);
    list->count = 3;
    list->reserved = 0;
    list->markers[0] = {100, 0, 6, 0};
    list->markers[1] = {1200, 0, 7, 0};
    list->markers[2] = {250, 0, 9, 0};
    BlockUnlock(inst->heap, rb);
    line = Line();
    line->rulerList = rb;
    line->flags |= LineHasRuler;
    TextLine copy = *line;
    int32_t first = -1, left = -1, right = -1;
    int paraStart = -1;
    LineIndents(&inst->store, inst, inst->heap, &copy, &first, &left, &right, &paraStart);
    EXPECT_EQ(250, first);
    EXPECT_EQ(100, left);
    EXPECT_EQ(1200, right);
    line = Line();
    const uint8_t* t = LockText(line);
    CalcJustifySpaces(&inst->store, inst, inst->heap, nullptr, &copy, t);
    UnlockText(line);
    int gs, gp;
    GdiWidths(text, &gs, &gp);
    int32_t available = 1200 - (paraStart ? 250 : 100);
    EXPECT_EQ(available - gp, inst->store.justifyTable[0].printerJustified);
    // A ruler list that claims more markers than its block holds is read
    // only as far as the block.
    list = (RulerList*)BlockLock(inst->heap, rb);
    list->count = 250;
    BlockUnlock(inst->heap, rb);
    LineIndents(&inst->store, inst, inst->heap, &copy, &first, &left, &right, &paraStart);
    EXPECT_EQ(1200, right);
}

}  // namespace

namespace {

// Objects measure their record's screen width and its printer conversion;
// a hit test that does not reach past an object records it as the caret
// item; break searches break before or after it; heights take its height
// above and below the base line.
TEST_F(MeasureTest, ObjectsMeasureTheirRecordsWidthAndHeight) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    BlockHandle ob = BlockAlloc(inst->heap, sizeof(ObjectMetrics));
    ASSERT_TRUE(ob);
    auto om = (ObjectMetrics*)BlockLock(inst->heap, ob);
    *om = {0, 0, 0, 40, 30, 5};
    BlockUnlock(inst->heap, ob);
    std::string text = std::string("x") + '\x04' + "y";
    TextLine* line = SetLine(text, {{RunText, 1, 0}, {RunPicture, 1, 0}, {RunText, 1, 0}});
    StyleRun* pic = RunCacheGet(&inst->store, inst->heap, inst, 0, 24);
    pic->object = ob;
    line = Line();
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 24, 1, MeasureWidths);
    MeasureItem(&rq);
    EXPECT_EQ(40, rq.screenWidth);
    EXPECT_EQ(kvconv::ScreenToPrinter(40, scale), rq.printerWidth);
    EXPECT_EQ(125, rq.printerWidth) << "40 x 3125 / 1000";
    EXPECT_EQ(1u, rq.objectFlag);
    EXPECT_EQ(1, rq.count);

    rq = Request(line, t, 24, 1, MeasureHit);
    rq.screenX = 10;
    rq.widthLimit = 30;
    MeasureItem(&rq);
    EXPECT_EQ(0, rq.count);
    EXPECT_EQ(0, rq.screenWidth);
    EXPECT_EQ(RunPicture, inst->caretItemKind);
    rq = Request(line, t, 24, 1, MeasureHit);
    rq.widthLimit = 100;
    MeasureItem(&rq);
    EXPECT_EQ(40, rq.screenWidth);
    EXPECT_EQ(0u, rq.objectFlag);

    rq = Request(line, t, 24, 1, MeasureBreakBack);
    rq.widthLimit = 10;
    MeasureItem(&rq);
    EXPECT_EQ(2, rq.breakPos) << "after the object when a run follows";
    rq = Request(line, t, 24, 1, MeasureBreak);
    rq.widthLimit = 10;
    MeasureItem(&rq);
    EXPECT_EQ(1, rq.breakPos) << "before the object";
    UnlockText(line);

    line = Line();
    CalcLineHeight(&inst->store, inst, inst->heap, line, 1);
    line = Line();
    EXPECT_GE(line->ascent, 30);
    EXPECT_GE(line->descent, 5);
    // An object whose record cannot be locked measures nothing.
    pic = RunCacheGet(&inst->store, inst->heap, inst, 0, 24);
    pic->object = 0;
    line = Line();
    t = LockText(line);
    rq = Request(line, t, 24, 1, MeasureWidths);
    MeasureItem(&rq);
    UnlockText(line);
    EXPECT_EQ(0, rq.screenWidth);
    EXPECT_EQ(0, rq.printerWidth);
}

}  // namespace

namespace {

// A field that shows its own text has the width of its width value (printer
// pixels, converted for the screen); a break after it is offered only when
// it fits and is not followed by "," or ".", and never at the line's end.
TEST_F(MeasureTest, FieldWidthsAndTheirBreakRules) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    BlockHandle fb = BlockAlloc(inst->heap, sizeof(FieldObject) + 6);
    ASSERT_TRUE(fb);
    auto fo = (FieldObject*)BlockLock(inst->heap, fb);
    memset(fo, 0, sizeof *fo);
    fo->font = (int16_t)font;
    fo->width = 300;
    fo->textLen = 6;
    fo->lineCount = 1;
    memcpy(FieldOwnText(fo), "Nombre", 6);
    BlockUnlock(inst->heap, fb);
    struct Case {
        const char* text;
        bool fieldLast;
        int32_t limit;
        uint16_t breakPos;
    } cases[] = {
        {"a\x01z", false, 10000, 2},  // fits, text follows: after the field
        {"a\x01,", false, 10000, 1},  // "," follows: never after the field
        {"a\x01.", false, 10000, 1},
        {"a\x01z", false, 100, 1},    // does not fit: before it
        {"a\x01", true, 10000, 1},    // the last run of the line
    };
    for (const Case& c : cases) {
        std::vector<RunSpec> runs = {{RunText, 1, 0}, {11, 1, 0}};
        if (!c.fieldLast) runs.push_back({RunText, 1, 0});
        TextLine* line = SetLine(c.text, runs);
        StyleRun* fr = RunCacheGet(&inst->store, inst->heap, inst, 0, 24);
        fr->object = fb;
        line = Line();
        const uint8_t* t = LockText(line);
        MeasureRequest rq = Request(line, t, 24, 1, MeasureBreak);
        rq.widthLimit = c.limit;
        MeasureItem(&rq);
        UnlockText(line);
        EXPECT_EQ(300, rq.printerWidth) << c.text;
        EXPECT_EQ(kvconv::PrinterToScreen(300, scale), rq.screenWidth);
        EXPECT_EQ(96, rq.screenWidth) << "(300 x 10000 + 5) / (3125 x 10)";
        EXPECT_EQ(c.breakPos, rq.breakPos) << c.text << " limit " << c.limit;
        EXPECT_EQ(1u, rq.objectFlag);
    }
    // At the start of a line no break before the field is offered: the line
    // would stay empty and the field move down for ever.
    TextLine* line = SetLine("\x01z", {{11, 1, 0}, {RunText, 1, 0}});
    RunCacheGet(&inst->store, inst->heap, inst, 0, 12)->object = fb;
    line = Line();
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureBreak);
    rq.widthLimit = 100;
    MeasureItem(&rq);
    UnlockText(line);
    EXPECT_EQ(0, rq.breakPos);
    EXPECT_EQ(1, rq.count);
}

}  // namespace

namespace {

// With field names shown a field is as wide as its own text; a damaged own
// text length is read only as far as the field's block.
TEST_F(MeasureTest, FieldNamesAreMeasuredWithinTheFieldsBlock) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    inst->flagsA |= FlagA_FieldNamesShown;
    BlockHandle fb = BlockAlloc(inst->heap, sizeof(FieldObject) + 6);
    ASSERT_TRUE(fb);
    auto fo = (FieldObject*)BlockLock(inst->heap, fb);
    memset(fo, 0, sizeof *fo);
    fo->font = (int16_t)font;
    fo->flags = FieldShowsData;
    fo->textLen = 6;
    fo->lineCount = 1;
    memcpy(FieldOwnText(fo), "Nombre", 6);
    BlockUnlock(inst->heap, fb);
    TextLine* line = SetLine("\x01", {{11, 1, 0}});
    RunCacheGet(&inst->store, inst->heap, inst, 0, 12)->object = fb;
    line = Line();
    const uint8_t* t = LockText(line);
    MeasureRequest rq = Request(line, t, 12, 0, MeasureWidths);
    MeasureItem(&rq);
    int gs, gp;
    GdiWidths("Nombre", &gs, &gp);
    EXPECT_EQ(gs, rq.screenWidth);
    EXPECT_EQ(0, rq.printerWidth) << "no data text: the printer width of nothing";
    fo = (FieldObject*)BlockLock(inst->heap, fb);
    fo->textLen = 60000;
    BlockUnlock(inst->heap, fb);
    rq = Request(line, t, 12, 0, MeasureWidths);
    MeasureItem(&rq);
    UnlockText(line);
    EXPECT_GE(rq.screenWidth, gs);
    EXPECT_LT(rq.screenWidth, gs + 16 * 40) << "at most the block's spare bytes more";
}

}  // namespace
