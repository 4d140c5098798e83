// Line walks and caret placement on a real editor's document: lines are made
// with InsertLineAfter and given text and heights directly, then walked by
// height and by count, and columns are converted to x and back.  Expected
// widths come from GDI on the font the document uses.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/host_services.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/recorder.h"

namespace {

class NavDoc : public ::testing::Test {
protected:
    void SetUp() override {
        parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = 0;
            return true;
        };
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 200, parent.hwnd(),
                                 (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
        ASSERT_TRUE(handle);
        inst = (EditInstance*)GlobalLock(handle);
        ASSERT_TRUE(inst);
        ASSERT_TRUE(inst->flagsB & FlagB_DocReady);
    }
    void TearDown() override {
        if (inst) {
            PoolCacheRelease(ts(), heap());
            GlobalUnlock(handle);
        }
        if (editor) DestroyWindow(editor);
    }
    TextStore* ts() { return &inst->store; }
    PagedHeap* heap() { return inst->heap; }

    // A new line before the permanent last line, with its text, flags and,
    // when height is given, that height as its ascent.
    BlockRef Append(const char* text, uint16_t flags = LineDisplay | LineHardEnd, int height = -1) {
        uint16_t b = 0, o = 0;
        EXPECT_EQ(1, InsertLineAfter(editor, ts(), inst, heap(), &b, &o, 0, flags));
        SetText({b, o}, text);
        if (height >= 0) SetHeight({b, o}, height);
        refs.push_back({b, o});
        return {b, o};
    }
    void SetText(BlockRef r, const char* text) {
        uint16_t n = (uint16_t)strlen(text);
        if (n == 0) return;
        BlockHandle h = BlockReAllocRetry(editor, ts(), heap(), 0, n);
        ASSERT_TRUE(h);
        memcpy(BlockLock(heap(), h), text, n);
        BlockUnlock(heap(), h);
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        ASSERT_TRUE(l);
        l->text = h;
        l->UsedLen = n;
        StyleRun* run = RunCacheGet(ts(), heap(), inst, l->firstRunBlock, l->firstRunOffset);
        ASSERT_TRUE(run);
        run->wStyleLen = n;
    }
    void SetHeight(BlockRef r, int h) {
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        ASSERT_TRUE(l);
        l->ascent = (uint16_t)h;
        l->descent = 0;
    }
    void Flags(BlockRef r, uint16_t set, uint16_t clear = 0) {
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        ASSERT_TRUE(l);
        l->flags = (uint16_t)((l->flags & ~clear) | set);
    }
    void Kind(BlockRef r, uint8_t kind) { LineCacheGet(ts(), heap(), inst, r.block, r.offset)->kind = kind; }
    TextLine Line(BlockRef r) {
        TextLine l;
        EXPECT_TRUE(ReadLine(ts(), inst, heap(), r.block, r.offset, &l));
        return l;
    }
    void Caret(size_t index) {
        inst->caretLine = index < refs.size() ? refs[index] : kLastLine;
        inst->caretLineNumber = (uint32_t)index;
    }
    size_t IndexOf(uint16_t b, uint16_t o) {
        for (size_t i = 0; i < refs.size(); ++i)
            if (refs[i].block == b && refs[i].offset == o) return i;
        return IsLastLine(b, o) ? refs.size() : (size_t)-1;
    }
    int LastHeight() {
        TextLine l = Line(kLastLine);
        return l.ascent + l.descent;
    }

    ParentRecorder parent;
    HWND editor = nullptr;
    HGLOBAL handle = nullptr;
    EditInstance* inst = nullptr;
    std::vector<BlockRef> refs;
};

struct Walk {
    int result;
    size_t line;
    int32_t remaining, lines, pages;
};

// ------------------------------------------------------------------ walks

TEST_F(NavDoc, WalkByHeightDownAndUpOverHiddenLinesPageMarksAndBoundaries) {
    for (int h : {10, 20, 30, 40, 50}) Append("x", LineDisplay | LineHardEnd, h);
    auto walk = [&](size_t from, int32_t d, int stop) {
        Caret(from);
        uint16_t b, o;
        Walk w;
        w.result = WalkLinesByHeight(ts(), inst, heap(), d, &b, &o, &w.remaining, &w.lines, &w.pages, stop);
        w.line = IndexOf(b, o);
        return w;
    };
    const int last = LastHeight();
    struct Case {
        const char* what;
        size_t from;
        int32_t d;
        int stop;
        Walk want;
    } cases[] = {
        // Downward: the line holding the point d below the caret line's top.
        {"inside the first line", 0, 5, 0, {0, 0, 5, 1, 0}},
        {"exactly its bottom", 0, 10, 0, {0, 0, 0, 1, 0}},
        {"one pixel into the next", 0, 11, 0, {0, 1, 19, 2, 0}},
        {"into the third", 0, 31, 0, {0, 2, 29, 3, 0}},
        {"past the end", 0, 1000, 0, {0, 5, 150 + last - 1000, 6, 0}},
        {"from the last line", 5, 40, 0, {0, 5, -40, 0, 0}},
        // Upward: the line whose top is -d above.
        {"up by zero", 3, 0, 0, {0, 3, 0, 0, 0}},
        {"up into the line above", 4, -5, 0, {0, 3, 35, -1, 0}},
        {"up two lines", 4, -45, 0, {0, 2, 25, -2, 0}},
        {"up past the start", 2, -100, 0, {0, 0, 30 - 100, -2, 0}},
    };
    for (const Case& c : cases) {
        Walk w = walk(c.from, c.d, c.stop);
        EXPECT_EQ(c.want.result, w.result) << c.what;
        EXPECT_EQ(c.want.line, w.line) << c.what;
        EXPECT_EQ(c.want.remaining, w.remaining) << c.what;
        EXPECT_EQ(c.want.lines, w.lines) << c.what;
    }

    // A hidden line counts as a step but adds no height, unless hidden lines are shown.
    Flags(refs[1], LineHidden);
    Walk w = walk(0, 25, 0);
    EXPECT_EQ(2u, w.line);
    EXPECT_EQ(3, w.lines);
    EXPECT_EQ(10 + 30 - 25, w.remaining);
    inst->flagsA |= FlagA_HiddenLinesShown;
    w = walk(0, 25, 0);
    EXPECT_EQ(1u, w.line);
    EXPECT_EQ(5, w.remaining);
    inst->flagsA &= (uint16_t)~FlagA_HiddenLinesShown;
    w = walk(3, -45, 0);  // up over the hidden line
    EXPECT_EQ(0u, w.line);
    EXPECT_EQ(30 + 10 - 45, w.remaining);
    EXPECT_EQ(-3, w.lines);
    Flags(refs[1], 0, LineHidden);

    // Page marks passed move the page count, both ways.
    Flags(refs[1], LinePageBreak);
    Flags(refs[3], LinePageStart);
    w = walk(0, 105, 0);
    EXPECT_EQ(4u, w.line);
    EXPECT_EQ(2, w.pages);
    w = walk(4, -90, 0);
    EXPECT_EQ(1u, w.line);
    EXPECT_EQ(-2, w.pages);

    // Block boundaries stop walks made with the stop flag: downward before
    // the line, upward on it; kinds 0 and 2 are crossed.
    Kind(refs[2], 2);
    EXPECT_EQ(0, walk(0, 1000, 1).result);
    Kind(refs[2], 1);
    w = walk(0, 1000, 1);
    EXPECT_EQ(1, w.result);
    EXPECT_EQ(1u, w.line);
    w = walk(4, -1000, 1);
    EXPECT_EQ(1, w.result);
    EXPECT_EQ(2u, w.line);
    EXPECT_EQ(0, walk(0, 1000, 0).result) << "without the stop flag the boundary is crossed";
    // With the caret inside a column a downward walk reports only its first line.
    Kind(refs[2], 0);
    inst->caretItemKind = 2;
    w = walk(0, 1000, 1);
    EXPECT_EQ(1, w.result);
    EXPECT_EQ(0u, w.line);
    inst->caretItemKind = 0;
}

TEST_F(NavDoc, WalksAcrossMoreThan32767PixelsDoNotWrap) {
    // 2,100 lines of 16 pixels: 33,600 pixels of document.
    const int n = 2100, h = 16;
    for (int i = 0; i < n; ++i) Append("", LineDisplay | LineHardEnd, h);
    uint16_t b, o;
    int32_t rem, lines, pages;
    Caret(0);
    EXPECT_EQ(0, WalkLinesByHeight(ts(), inst, heap(), 33000, &b, &o, &rem, &lines, &pages, 0));
    EXPECT_EQ((size_t)(33000 / h), IndexOf(b, o));  // the line holding y = 33,000
    EXPECT_EQ(33000 / h + 1, lines);
    EXPECT_EQ((33000 / h + 1) * h - 33000, rem);
    // Past the end: the remaining distance is the true (negative) shortfall.
    EXPECT_EQ(0, WalkLinesByHeight(ts(), inst, heap(), 40000, &b, &o, &rem, &lines, &pages, 0));
    EXPECT_TRUE(IsLastLine(b, o));
    EXPECT_EQ(n * h + LastHeight() - 40000, rem);
    // Upward from the last line by 33,000.
    Caret(n);
    EXPECT_EQ(0, WalkLinesByHeight(ts(), inst, heap(), -33000, &b, &o, &rem, &lines, &pages, 0));
    int up = (33000 + h - 1) / h;
    EXPECT_EQ((size_t)(n - up), IndexOf(b, o));
    EXPECT_EQ(-up, lines);
    EXPECT_EQ(up * h - 33000, rem);
    // By count: the height walked is the sum of every line passed.
    LongPos height;
    Caret(0);
    EXPECT_EQ(n, WalkLines(ts(), inst, heap(), n, &b, &o, &pages, &height, 0));
    EXPECT_TRUE(IsLastLine(b, o));
    EXPECT_EQ((int64_t)n * h, LongPosValue(height));
    Caret(n);
    EXPECT_EQ(-n, WalkLines(ts(), inst, heap(), -n, &b, &o, &pages, &height, 0));
    EXPECT_EQ(0u, IndexOf(b, o));
    EXPECT_EQ(-(int64_t)n * h, LongPosValue(height));
}

TEST_F(NavDoc, ALineTallerThan32767PixelsIsWalkedWithItsWholeHeight) {
    Append("a", LineDisplay | LineHardEnd, 40000);
    Append("b", LineDisplay | LineHardEnd, 20);
    uint16_t b, o;
    int32_t rem, lines, pages;
    Caret(0);
    WalkLinesByHeight(ts(), inst, heap(), 100, &b, &o, &rem, &lines, &pages, 0);
    EXPECT_EQ(0u, IndexOf(b, o));
    EXPECT_EQ(40000 - 100, rem);
    WalkLinesByHeight(ts(), inst, heap(), 40010, &b, &o, &rem, &lines, &pages, 0);
    EXPECT_EQ(1u, IndexOf(b, o));
    EXPECT_EQ(10, rem);
    Caret(1);
    WalkLinesByHeight(ts(), inst, heap(), -39000, &b, &o, &rem, &lines, &pages, 0);
    EXPECT_EQ(0u, IndexOf(b, o));
    EXPECT_EQ(1000, rem);
}

TEST_F(NavDoc, WalkLinesAndStepVisibleLineCountOnlyVisibleLines) {
    for (int h : {10, 20, 30, 40}) Append("x", LineDisplay | LineHardEnd, h);
    Flags(refs[1], LineHidden);
    uint16_t b, o;
    int32_t pages;
    LongPos height;
    // Forward by 2 from a visible line followed by a hidden one: the hidden
    // line is reported with result 1; the step off it reports nothing.
    Caret(0);
    EXPECT_EQ(1, WalkLines(ts(), inst, heap(), 2, &b, &o, &pages, &height, 0));
    EXPECT_EQ(1u, IndexOf(b, o));
    EXPECT_EQ(10, LongPosValue(height));
    // Taking every line, the step off the hidden line counts.
    EXPECT_EQ(2, WalkLines(ts(), inst, heap(), 2, &b, &o, &pages, &height, 1));
    EXPECT_EQ(2u, IndexOf(b, o));
    EXPECT_EQ(30, LongPosValue(height));
    // Backward: hidden lines are passed, visible ones reported.
    Caret(3);
    EXPECT_EQ(-3, WalkLines(ts(), inst, heap(), -3, &b, &o, &pages, &height, 0));
    EXPECT_EQ(0u, IndexOf(b, o));
    EXPECT_EQ(-(30 + 10), LongPosValue(height));
    Caret(0);
    EXPECT_EQ(0, WalkLines(ts(), inst, heap(), -1, &b, &o, &pages, &height, 0));
    EXPECT_EQ(0u, IndexOf(b, o));

    // Steps: over the hidden line, counting line numbers and page marks.
    Flags(refs[0], LinePageBreak);
    Caret(0);
    uint32_t number = 0;
    int16_t page = 0;
    EXPECT_EQ(1, StepVisibleLine(ts(), inst, heap(), &b, &o, &number, &page, 1));
    EXPECT_EQ(2u, IndexOf(b, o));
    EXPECT_EQ(2u, number);
    EXPECT_EQ(1, page);
    Caret(2);
    number = 2;
    page = 1;
    EXPECT_EQ(1, StepVisibleLine(ts(), inst, heap(), &b, &o, &number, &page, 0));
    EXPECT_EQ(0u, IndexOf(b, o));
    EXPECT_EQ(0u, number);
    EXPECT_EQ(0, page);
    // At the ends: 0, the line where it stopped.
    Caret(0);
    number = 0;
    EXPECT_EQ(0, StepVisibleLine(ts(), inst, heap(), &b, &o, &number, &page, 0));
    EXPECT_EQ(0u, IndexOf(b, o));
    Caret(refs.size());
    EXPECT_EQ(0, StepVisibleLine(ts(), inst, heap(), &b, &o, &number, &page, 1));
    EXPECT_TRUE(IsLastLine(b, o));
    // Only hidden lines after the first line: backward from the one after
    // them stops at the first line; forward over hidden lines to the end.
    Flags(refs[2], LineHidden);
    Flags(refs[3], LineHidden);
    Caret(1);
    number = 1;
    EXPECT_EQ(1, StepVisibleLine(ts(), inst, heap(), &b, &o, &number, &page, 1));
    EXPECT_TRUE(IsLastLine(b, o));
    EXPECT_EQ(4u, number);
}

TEST_F(NavDoc, InsertLineAfterLinksAnEmptyLineBeforeTheGivenLine) {
    BlockRef a = Append("first");
    uint32_t count = DocLineCount(inst);
    inst->insStyle = RunBold;
    uint16_t b = a.block, o = a.offset;
    ASSERT_EQ(1, InsertLineAfter(editor, ts(), inst, heap(), &b, &o, 0, LineDisplay | LineContinues));
    EXPECT_EQ(count + 1, DocLineCount(inst));
    TextLine made = Line({b, o});
    EXPECT_EQ(a.block, made.nextBlock);
    EXPECT_EQ(a.offset, made.nextOffset);
    EXPECT_TRUE(IsLastLine(made.prevBlock, made.prevOffset));
    EXPECT_EQ(LineDisplay | LineContinues, made.flags);
    EXPECT_EQ(0, made.UsedLen);
    EXPECT_GT(made.ascent + made.descent, 0) << "the insertion font gives the empty line its height";
    StyleRun* run = RunCacheGet(ts(), heap(), inst, made.firstRunBlock, made.firstRunOffset);
    ASSERT_TRUE(run);
    EXPECT_EQ(RunText, run->type);
    EXPECT_EQ(0, run->wStyleLen);
    EXPECT_EQ(RunBold, run->style);
    TextLine after = Line(a);
    EXPECT_EQ(b, after.prevBlock);
    EXPECT_EQ(o, after.prevOffset);
    EXPECT_EQ(b, FirstLineRef(ts(), inst, heap()).block);
    EXPECT_EQ(o, FirstLineRef(ts(), inst, heap()).offset);
}

TEST_F(NavDoc, CaretToDocumentStartAndEnd) {
    for (int i = 0; i < 30; ++i) Append("line", LineDisplay | LineHardEnd, 20);
    int last = LastHeight();
    LongPosSetLong(&inst->docHeight, 30 * 20 + last);
    inst->viewHeight = 200;
    inst->hOrigin = 15;
    CaretToDocEnd(editor, ts(), inst, heap(), &inst->selection, nullptr);
    EXPECT_TRUE(IsLastLine(inst->caretLine.block, inst->caretLine.offset));
    EXPECT_EQ(0, inst->caretColumn) << "before the closing character of the last line";
    EXPECT_EQ(DocLineCount(inst) - 1, inst->caretLineNumber);
    EXPECT_EQ(0, inst->hOrigin);
    EXPECT_EQ(30 * 20 + last - 200, LongPosValue(inst->viewTop));
    EXPECT_EQ(200 - last, inst->caretLineY);

    inst->caretLineY = 77;
    CaretToDocStart(editor, ts(), inst, heap(), &inst->selection, nullptr, 1);
    EXPECT_EQ(refs[0].block, inst->caretLine.block);
    EXPECT_EQ(refs[0].offset, inst->caretLine.offset);
    EXPECT_EQ(0u, inst->caretLineNumber);
    EXPECT_EQ(0, inst->caretColumn);
    EXPECT_EQ(0, LongPosValue(inst->viewTop));
    EXPECT_EQ(0, inst->caretLineY);
    EXPECT_EQ(0, inst->caretX);
    // While drawing is disabled the caret line y stays.
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    inst->caretLineY = 33;
    CaretToDocStart(editor, ts(), inst, heap(), &inst->selection, nullptr, 0);
    EXPECT_EQ(33, inst->caretLineY);
    // A document shorter than the view: the caret line y is what lies above it.
    inst->flagsB |= FlagB_MayDraw;
    inst->viewHeight = 2000;
    CaretToDocEnd(editor, ts(), inst, heap(), &inst->selection, nullptr);
    EXPECT_EQ(30 * 20, inst->caretLineY);
    EXPECT_EQ(0, LongPosValue(inst->viewTop));
}

// -------------------------------------------------------- caret placement

// Widths of the document's insertion font, measured by GDI.
class CaretPlacement : public NavDoc {
protected:
    void SetUp() override {
        NavDoc::SetUp();
        if (HasFatalFailure()) return;
        PrinterInfo info;
        MeasurePrinterInfo(inst, nullptr, &info);
        scale = (int32_t)info.scaleX;
        // A text width of 500 screen pixels, in printer pixels.
        inst->textWidthPx = (uint16_t)kvconv::ScreenToPrinter(500, scale);
        FontRecord* rec = ts()->fontTable->LockRecord(inst->insFont);
        ASSERT_TRUE(rec);
        LOGFONTA lf = rec->half[kFontScreen].lf;
        ts()->fontTable->UnlockRecord(inst->insFont);
        HFONT font = CreateFontIndirectA(&lf);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        for (int c = 0; c < 256; ++c) {
            INT w = 0;
            GetCharWidth32A(dc, (UINT)c, (UINT)c, &w);
            widths[c] = w;
        }
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
    }
    int32_t Gdi(const char* text, int n) {
        int32_t x = 0;
        for (int i = 0; i < n; ++i) x += widths[(uint8_t)text[i]];
        return x;
    }
    int32_t X(BlockRef r, uint16_t column) {
        TextLine l = Line(r);
        return CalcCaretX(ts(), inst, heap(), nullptr, r.block, r.offset, &l, column);
    }
    uint16_t Col(BlockRef r, int32_t x, int floor, int32_t* outX = nullptr) {
        TextLine l = Line(r);
        int32_t ox = 0, px = 0;
        uint16_t c = OffsetFromX(ts(), inst, heap(), nullptr, r.block, r.offset, &l, x, &ox, &px, nullptr, nullptr,
                                 floor);
        if (outX) *outX = ox;
        return c;
    }
    int32_t widths[256] = {};
    int32_t scale = 1000;
};

TEST_F(CaretPlacement, LeftAlignedColumnsSitAtTheGdiWidthsAndRoundTrip) {
    const char* text = "Wave jolt, quiz.";
    int n = (int)strlen(text);
    BlockRef r = Append(text);
    for (int c = 0; c <= n; ++c) EXPECT_EQ(Gdi(text, c), X(r, (uint16_t)c)) << "column " << c;
    // Past the line's end every missing column is a blank.
    EXPECT_EQ(Gdi(text, n) + 3 * widths[' '], X(r, (uint16_t)(n + 3)));
    for (int c = 0; c <= n; ++c) {
        int32_t x = X(r, (uint16_t)c), ox = 0;
        EXPECT_EQ(c, Col(r, x, 0, &ox)) << "nearest boundary at column " << c;
        EXPECT_EQ(x, ox);
        if (c < n && widths[(uint8_t)text[c]] > 1) {
            // Inside a character: floor gives that character, nearest the closer edge.
            int32_t w = widths[(uint8_t)text[c]];
            EXPECT_EQ(c, Col(r, x + 1, 1, &ox)) << "character under x at column " << c;
            EXPECT_EQ(x, ox);
            EXPECT_EQ(c + 1, Col(r, x + w - 1, 0)) << "right half of column " << c;
            EXPECT_EQ(c, Col(r, x + w / 2 - 1 > x ? x + w / 2 - 1 : x, 0)) << "left half of column " << c;
        }
    }
    EXPECT_EQ(n, Col(r, Gdi(text, n) + 500, 0)) << "right of a line's end without floor: its end";
    // The horizontal origin moves every x left.
    inst->hOrigin = 7;
    EXPECT_EQ(Gdi(text, 5) - 7, X(r, 5));
    EXPECT_EQ(5, Col(r, Gdi(text, 5) - 7, 0));
    inst->hOrigin = 0;
    // An empty line: column 0 anywhere without floor.
    BlockRef e = Append("");
    EXPECT_EQ(0, Col(e, 100, 0));
    EXPECT_EQ(2 * widths[' '], X(e, 2));
}

TEST_F(CaretPlacement, RightAndCentredLinesShiftByTheFreeWidth) {
    const char* text = "Right side";
    int n = (int)strlen(text);
    EXPECT_GT(scale, 1000) << "the editor measures with the test printer, finer than the screen";
    int32_t available = kvconv::PrinterToScreen(inst->textWidthPx, scale);
    ASSERT_GT(available, Gdi(text, n) + 2);
    BlockRef right = Append(text, (uint16_t)(LineDisplay | LineHardEnd | 1));
    BlockRef centre = Append(text, (uint16_t)(LineDisplay | LineHardEnd | 2));
    int32_t w = Gdi(text, n);
    for (int c = 0; c <= n; ++c) {
        EXPECT_EQ(available - w - 1 + Gdi(text, c), X(right, (uint16_t)c)) << c;
        EXPECT_EQ((available - w) / 2 + Gdi(text, c), X(centre, (uint16_t)c)) << c;
        EXPECT_EQ(c, Col(right, X(right, (uint16_t)c), 0));
        EXPECT_EQ(c, Col(centre, X(centre, (uint16_t)c), 0));
    }
    // Wider than the space between the indents: no shift.
    std::string wide(400, 'W');
    ASSERT_GT(Gdi(wide.c_str(), 400), available);
    BlockRef overfull = Append(wide.c_str(), (uint16_t)(LineDisplay | LineHardEnd | 1));
    EXPECT_EQ(Gdi(wide.c_str(), 3), X(overfull, 3));
}

TEST_F(CaretPlacement, JustifiedLinesSpreadTheirSpacesToTheRightIndent) {
    const char* text = "aa bb cc dd";
    int n = (int)strlen(text);
    int32_t available = kvconv::PrinterToScreen(inst->textWidthPx, scale);
    // A wrapped line (no hard end) is justified; the paragraph's last is not.
    BlockRef j = Append(text, (uint16_t)(LineDisplay | 3));
    BlockRef plain = Append(text, (uint16_t)(LineDisplay | LineHardEnd | 3));
    EXPECT_EQ(Gdi(text, 2), X(j, 2)) << "nothing moves before the first space";
    EXPECT_EQ(available, X(j, (uint16_t)n)) << "the line ends at the right indent";
    EXPECT_GT(X(j, 3), Gdi(text, 3));
    for (int c = 0; c <= n; ++c) {
        EXPECT_EQ(c, Col(j, X(j, (uint16_t)c), 0)) << c;
        EXPECT_EQ(Gdi(text, c), X(plain, (uint16_t)c)) << c;
    }
    // A click inside a stretched space falls on that space with floor.
    int32_t x2 = X(j, 2), x3 = X(j, 3);
    ASSERT_GT(x3 - x2, 2);
    EXPECT_EQ(2, Col(j, x2 + 1, 1));
    EXPECT_EQ(2, Col(j, x3 - 1, 1));
    EXPECT_EQ(3, Col(j, x3 - 1, 0));
}

TEST_F(CaretPlacement, IndentsOfTheRulerListMoveColumnsAndAlignment) {
    // Left indent 40, first-line indent 60, right indent 400 screen pixels.
    int32_t left = kvconv::ScreenToPrinter(40, scale), first = kvconv::ScreenToPrinter(60, scale);
    int32_t right = kvconv::ScreenToPrinter(400, scale);
    BlockHandle ruler = BlockReAllocRetry(editor, ts(), heap(), 0, RulerListBytes(3));
    ASSERT_TRUE(ruler);
    auto list = (RulerList*)BlockLock(heap(), ruler);
    list->count = 3;
    list->reserved = 0;
    const int32_t pos[3] = {left, first, right};
    const uint8_t kinds[3] = {6, 9, 7};
    for (int i = 0; i < 3; ++i) list->markers[i] = {pos[i], 0, kinds[i], 0};
    BlockUnlock(heap(), ruler);
    const char* t1 = "first line";
    const char* t2 = "second one";
    // A paragraph of two lines: the first wrapped, the second ending it.
    BlockRef a = Append(t1, (uint16_t)(LineDisplay | LineHasRuler));
    BlockRef b = Append(t2, (uint16_t)(LineDisplay | LineHardEnd | LineHasRuler));
    BlockRef c = Append(t2, (uint16_t)(LineDisplay | LineHardEnd | LineHasRuler | 1));
    for (BlockRef r : {a, b, c}) LineCacheGet(ts(), heap(), inst, r.block, r.offset)->rulerList = ruler;
    int32_t firstX = kvconv::PrinterToScreen(first, scale), leftX = kvconv::PrinterToScreen(left, scale);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(firstX + Gdi(t1, k), X(a, (uint16_t)k)) << "first line, column " << k;
        EXPECT_EQ(leftX + Gdi(t2, k), X(b, (uint16_t)k)) << "second line, column " << k;
        EXPECT_EQ(k, Col(a, X(a, (uint16_t)k), 0));
        EXPECT_EQ(k, Col(b, X(b, (uint16_t)k), 0));
    }
    EXPECT_EQ(0, Col(b, leftX - 20, 0)) << "left of the indent: column 0";
    EXPECT_EQ(0, Col(b, leftX - 20, 1));
    // A right-aligned paragraph's line ends one pixel left of the right indent.
    int32_t available = kvconv::PrinterToScreen(right - first, scale);
    EXPECT_EQ(firstX + available - Gdi(t2, 10) - 1, X(c, 0));
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(k, Col(c, X(c, (uint16_t)k), 0));
}

// A line whose first item is an input field without width that shows its
// own text: home and the document's start put the caret after it.
TEST_F(CaretPlacement, AnEmptyPlainFieldAtTheLineStartIsSteppedOver) {
    BlockRef r = Append("\x01x");
    BlockHandle obj = BlockAlloc(heap(), sizeof(FieldObject));
    ASSERT_TRUE(obj);
    auto fo = (FieldObject*)BlockLock(heap(), obj);
    memset(fo, 0, sizeof *fo);
    fo->font = (int16_t)inst->insFont;
    BlockUnlock(heap(), obj);
    {
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        uint16_t fb = l->firstRunBlock, fo2 = l->firstRunOffset;
        StyleRun text = *RunCacheGet(ts(), heap(), inst, fb, fo2);
        uint16_t tb, to;
        ASSERT_EQ(1, StyleRunLink(editor, ts(), inst, heap(), l, fb, fo2, fb, fo2, &tb, &to, 0));
        StyleRun* t = RunCacheGet(ts(), heap(), inst, tb, to);
        *t = text;
        t->nextBlock = 0;
        t->nextOffset = 0;
        t->wStyleLen = 1;
        StyleRun* field = RunCacheGet(ts(), heap(), inst, fb, fo2);
        field->type = 12;
        field->wStyleLen = 1;
        field->object = obj;
        field->nextBlock = tb;
        field->nextOffset = to;
    }
    TextLine l = Line(r);
    EXPECT_EQ(1, IsEmptyPlainField(ts(), heap(), &l));
    Caret(0);
    inst->caretColumn = 2;
    CaretHomeInLine(editor, ts(), inst, heap(), &inst->selection, nullptr, r.block, r.offset, &l);
    EXPECT_EQ(1, inst->caretColumn);
    EXPECT_EQ(X(r, 0), inst->caretX);
    CaretToDocStart(editor, ts(), inst, heap(), &inst->selection, nullptr, 0);
    EXPECT_EQ(1, inst->caretColumn);
    EXPECT_EQ(0, inst->caretX);
    // With a width, or showing its data text, the field is not stepped over.
    fo = (FieldObject*)BlockLock(heap(), obj);
    fo->width = 100;
    BlockUnlock(heap(), obj);
    l = Line(r);
    EXPECT_EQ(0, IsEmptyPlainField(ts(), heap(), &l));
    CaretHomeInLine(editor, ts(), inst, heap(), &inst->selection, nullptr, r.block, r.offset, &l);
    EXPECT_EQ(0, inst->caretColumn);
    fo = (FieldObject*)BlockLock(heap(), obj);
    fo->width = 0;
    fo->flags = FieldShowsData;
    BlockUnlock(heap(), obj);
    EXPECT_EQ(0, IsEmptyPlainField(ts(), heap(), &l));
}

// Inside a column the home position is after the column's start mark.
TEST_F(CaretPlacement, HomeInsideAColumnGoesAfterItsStartMark) {
    const char* text = "ab\x02" "cd";
    BlockRef r = Append(text);
    TextLine l = Line(r);
    Caret(0);
    inst->caretItemKind = 2;
    inst->caretColumn = 5;
    CaretHomeInLine(editor, ts(), inst, heap(), &inst->selection, nullptr, r.block, r.offset, &l);
    EXPECT_EQ(3, inst->caretColumn);
    EXPECT_EQ(X(r, 3), inst->caretX);
    // No start mark: column and x stay.
    BlockRef plain = Append("abcd");
    l = Line(plain);
    Caret(1);
    inst->caretItemKind = 2;
    inst->caretColumn = 4;
    inst->caretX = 77;
    CaretHomeInLine(editor, ts(), inst, heap(), &inst->selection, nullptr, plain.block, plain.offset, &l);
    EXPECT_EQ(4, inst->caretColumn);
    EXPECT_EQ(77, inst->caretX);
}

TEST_F(CaretPlacement, LineEndAndHomePlacements) {
    const char* text = "home and end";
    BlockRef r = Append(text);
    Caret(0);
    inst->caretColumn = 4;
    inst->viewWidth = 400;
    CaretSnapshot snap = {4, 0, 0, 0, 0};
    TextLine l = Line(r);
    inst->flagsB &= (uint16_t)~FlagB_Selection;
    CaretToLineEnd(editor, ts(), inst, heap(), &inst->selection, &snap, nullptr, r.block, r.offset, &l, -1);
    EXPECT_EQ(strlen(text), inst->caretColumn);
    EXPECT_EQ(Gdi(text, (int)strlen(text)), inst->caretX);
    EXPECT_TRUE(inst->flagsB & FlagB_Selection) << "Shift starts a selection at the old column";
    EXPECT_EQ(4, inst->selection.first.anchorColumn);
    l = Line(r);
    CaretHomeInLine(editor, ts(), inst, heap(), &inst->selection, nullptr, r.block, r.offset, &l);
    EXPECT_EQ(0, inst->caretColumn);
    EXPECT_EQ(0, inst->caretX);
    // The permanent last line: the end is before its closing character.
    inst->caretLine = kLastLine;
    inst->caretColumn = 0;
    l = Line(kLastLine);
    CaretToLineEnd(editor, ts(), inst, heap(), &inst->selection, &snap, nullptr, 0, 0, &l, 0);
    EXPECT_EQ(l.UsedLen - 1, inst->caretColumn);
}

}  // namespace
