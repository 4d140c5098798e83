// Painting an editor's lines on its window DC and reading the pixels back:
// text lands where caret placement puts it (checked against GDI drawing the
// same text in the same font), the selection is inverted exactly over the
// selected characters, and a repaint of part of the view leaves the pixels
// of a full repaint.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "editor/draw_prims.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/line_paint.h"
#include "store/lx_notify_codes.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "tests/common/recorder.h"

namespace {

// Size of the child editor and of every captured picture. The test loops run up to these bounds
// and Picture::at checks none, so a scene whose rows are compared has to fit into 160 rows.
constexpr int kWidth = 360, kHeight = 160;

// A captured picture of a DC's area: 32-bit pixels, top-down.
struct Picture {
    // The width is also the row stride of px: pixel (x, y) sits at index y * w + x.
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    // GDI gives the top byte of a 32-bit pixel no meaning, so it is masked off before comparing.
    // The result reads 0xRRGGBB, the reverse of a COLORREF's 0xBBGGRR; plain white and black look
    // the same in both. Coordinates outside the picture are not caught.
    uint32_t at(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
};

// Copies the area at the DC's origin into a DIB section, whose memory can be read directly, and
// from there into the Picture. The source DC is left as it was.
Picture Capture(HDC from, int w, int h) {
    Picture p;
    p.w = w;
    p.h = h;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 of the picture is the top row of the DC.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(from);
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, from, 0, 0, SRCCOPY);
    // GDI may batch drawing calls, so the blit has to be flushed before the bits are read through
    // the pointer.
    GdiFlush();
    // The bits belong to the DIB section and vanish with DeleteObject, so they are copied out
    // first.
    p.px.assign((uint32_t*)bits, (uint32_t*)bits + (size_t)w * h);
    // A bitmap has to be out of the DC before it can be deleted, hence the old one goes back in
    // first.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return p;
}

// Pixels of a that differ from b inside [x0, x1) x [y0, y1).
int Differences(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    // Both upper bounds are exclusive, and an empty rectangle yields 0. An expectation of 0
    // therefore proves something only when the area has a size, which is why several tests also
    // assert a height or count ink.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.at(x, y) != b.at(x, y)) ++n;
    return n;
}

// Fixture with a real editor window inside a recording parent. Tests build lines with Append,
// paint with PaintAll, PaintLines or PaintView, and compare a Capture of the window DC with a
// picture drawn by GDI or with another capture. X, Height and Top give the expected places from
// the document's own measurements.
class PaintDoc : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers only the background colour request and lets every other message pass on by
        // returning false. The member is read at each request, so a test may set parentBrush after
        // the editor exists.
        parent.onMessage = [this](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = (LRESULT)parentBrush;
            return true;
        };
        // The parent has to be visible, because drawing on the DC of a child in a hidden window is
        // clipped away and nothing could be read back. Showing it without activation leaves the
        // focus alone.
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                 parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        // The window's first extra slot holds the global memory handle of the instance. It is
        // locked here once and stays locked until TearDown, so inst remains valid for the whole
        // test.
        handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
        inst = handle ? (EditInstance*)GlobalLock(handle) : nullptr;
        ASSERT_TRUE(inst);
        ASSERT_TRUE(inst->flagsB & FlagB_MayDraw);
        RECT rc;
        GetClientRect(editor, &rc);
        // The view size used for painting is taken from the client area; some tests later lower
        // viewHeight while the window itself keeps its size.
        inst->viewWidth = (uint16_t)rc.right;
        inst->viewHeight = (uint16_t)rc.bottom;
        ASSERT_EQ(kWidth, rc.right);
        PrinterInfo info;
        MeasurePrinterInfo(inst, nullptr, &info);
        // The text width is stored in printer pixels, so 300 screen pixels are converted with the
        // horizontal scale. It is narrower than the 360-pixel view, which leaves background to the
        // right.
        inst->textWidthPx = (uint16_t)kvconv::ScreenToPrinter(300, (int32_t)info.scaleX);
        dc = GetDC(editor);
    }
    void TearDown() override {
        // Each step tests its member, because a test that destroys the window itself sets dc, inst
        // and editor to null and nothing may be released a second time.
        if (dc) ReleaseDC(editor, dc);
        if (inst) {
            // The cache release reaches the store and heap through inst, so it has to come before
            // the unlock, and both before the window is destroyed.
            PoolCacheRelease(ts(), heap());
            GlobalUnlock(handle);
        }
        if (editor) DestroyWindow(editor);
        // The brush goes last, since the parent may be asked for it as long as the editor window
        // lives.
        if (parentBrush) DeleteObject(parentBrush);
    }
    TextStore* ts() { return &inst->store; }
    PagedHeap* heap() { return inst->heap; }

    BlockRef Append(const char* text, uint16_t flags = LineDisplay | LineHardEnd) {
        uint16_t b = 0, o = 0;
        // The call puts the new line's reference into b and o; everything below addresses the line
        // through them.
        EXPECT_EQ(1, InsertLineAfter(editor, ts(), inst, heap(), &b, &o, 0, flags));
        uint16_t n = (uint16_t)strlen(text);
        // An empty text gets no text block, and the line keeps the lengths it was created with.
        if (n) {
            BlockHandle h = BlockReAllocRetry(editor, ts(), heap(), 0, n);
            memcpy(BlockLock(heap(), h), text, n);
            BlockUnlock(heap(), h);
            TextLine* l = LineCacheGet(ts(), heap(), inst, b, o);
            l->text = h;
            // The line's length and the length of its only run have to agree. For "a\tb" both
            // become 3; tests that need several runs shorten this one and link others behind it.
            l->UsedLen = n;
            RunCacheGet(ts(), heap(), inst, l->firstRunBlock, l->firstRunOffset)->wStyleLen = n;
        }
        // The position in refs doubles as the line number used in selections and in Top, so lines
        // have to be added in document order and through this method.
        refs.push_back({b, o});
        return {b, o};
    }
    TextLine Line(BlockRef r) {
        // Returns a copy, so a TextLine taken before a change of height or runs does not show that
        // change.
        TextLine l;
        EXPECT_TRUE(ReadLine(ts(), inst, heap(), r.block, r.offset, &l));
        return l;
    }
    int32_t X(BlockRef r, uint16_t column) {
        // Reads the line anew on each call, so the result follows a changed tab width or run list
        // at once.
        TextLine l = Line(r);
        return CalcCaretX(ts(), inst, heap(), nullptr, r.block, r.offset, &l, column);
    }
    int Height(BlockRef r) {
        TextLine l = Line(r);
        // The height of a line is the sum of the two parts around its base line; no spacing is
        // added between lines.
        return l.ascent + l.descent;
    }
    // The top of line i when every line before it is visible.
    int Top(size_t i) {
        int y = 0;
        // Hidden lines are counted as well. Top(0) is 0, and Top(refs.size()) is where the
        // document's own last line, kLastLine, begins.
        for (size_t k = 0; k < i; ++k) y += Height(refs[k]);
        return y;
    }
    // Paints the whole view from the first line, as a full repaint does.
    void PaintAll() {
        // Without any appended line the document still has its last line, so painting starts
        // there.
        BlockRef first = refs.empty() ? kLastLine : refs[0];
        // The null rectangle means no clip. The numbers after the line reference are the line's y,
        // the left x to paint from and the line number, as the calls with other values show.
        PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, first.block, first.offset, 0, 0, 0,
                   0, PAINT_DOWN);
    }
    // The document font's screen LOGFONT and metrics.
    LOGFONTA Font() {
        // The record is locked only while its screen LOGFONT is copied, so the returned value
        // stays usable after the unlock.
        FontRecord* rec = ts()->fontTable->LockRecord(inst->insFont);
        LOGFONTA lf = rec->half[kFontScreen].lf;
        ts()->fontTable->UnlockRecord(inst->insFont);
        return lf;
    }
    // GDI's drawing of the text in the document's font from (x, top of the
    // line), black on the background, into a memory picture of the view.
    Picture Reference(const char* text, int x, BlockRef line, COLORREF back) {
        HDC mem = CreateCompatibleDC(dc);
        // Made compatible with the window DC and not with mem: a fresh memory DC holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with it would have no colours.
        HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        HBRUSH b = CreateSolidBrush(back);
        RECT all = {0, 0, kWidth, kHeight};
        FillRect(mem, &all, b);
        DeleteObject(b);
        LOGFONTA lf = Font();
        HFONT f = CreateFontIndirectA(&lf);
        HGDIOBJ oldFont = SelectObject(mem, f);
        TEXTMETRICA tm;
        GetTextMetricsA(mem, &tm);
        SetBkColor(mem, back);
        SetTextColor(mem, ColorTableEntry(ts(), inst, 0));
        // Finds the line's index from its reference to get its top. A reference that was never
        // appended ends at refs.size(), which would place the text below all appended lines.
        size_t i = 0;
        while (i < refs.size() && (refs[i].block != line.block || refs[i].offset != line.offset)) ++i;
        int top = Top(i);
        TextLine l = Line(line);
        // Each character at the sum of GDI's widths of those before it,
        // transparent, so that a glyph reaching into its neighbour's cell stays.
        SetBkMode(mem, TRANSPARENT);
        int cx = x;
        for (const char* c = text; *c; ++c) {
            // ExtTextOut places the top of the character cell by default, so the font's ascent is
            // taken off the line's base line. With a line ascent of 20 and a font ascent of 13 the
            // cell starts 7 pixels below the line's top.
            ExtTextOutA(mem, cx, top + l.ascent - tm.tmAscent, 0, nullptr, c, 1, nullptr);
            INT w = 0;
            // The cast to an unsigned byte matters for characters such as 0xB6 and 0xB7, which
            // would otherwise widen to negative values.
            GetCharWidth32A(mem, (uint8_t)*c, (uint8_t)*c, &w);
            cx += w;
        }
        // The font has to leave the DC before it is deleted; the picture is taken while the bitmap
        // is still selected.
        SelectObject(mem, oldFont);
        DeleteObject(f);
        Picture p = Capture(mem, kWidth, kHeight);
        SelectObject(mem, oldBmp);
        DeleteObject(bmp);
        DeleteDC(mem);
        return p;
    }

    ParentRecorder parent;
    HBRUSH parentBrush = nullptr;  // answered to WM_CTLCOLORMSGBOX; 0: the class brush
    HWND editor = nullptr;
    HGLOBAL handle = nullptr;
    // Points into the locked memory behind handle; it is invalid once the window is destroyed.
    EditInstance* inst = nullptr;
    HDC dc = nullptr;
    // References of the appended lines in document order; kLastLine is not among them.
    std::vector<BlockRef> refs;
};

// Ties three things together: the painted pixels, the caret columns and GDI's own character
// widths. If painting and caret placement drifted in the same way, the comparison with GDI's
// widths would still show it.
TEST_F(PaintDoc, TextIsDrawnWhereCaretPlacementPutsItAndAsGdiDrawsIt) {
    const char* text = "Paint me, quickly!";
    BlockRef r = Append(text);
    Append("second line");
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    Picture want = Reference(text, X(r, 0), r, RGB(255, 255, 255));
    int band = Height(r);
    ASSERT_GT(band, 0);
    // The comparison spans the full view width, so the background right of the text is checked
    // along with the glyphs.
    EXPECT_EQ(0, Differences(got, want, 0, 0, kWidth, band)) << "the first line differs from GDI's drawing";
    // Caret placement agrees with GDI's widths of the same font.
    LOGFONTA lf = Font();
    {
        HFONT f = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, f);
        int x = 0;
        for (int c = 0; text[c]; ++c) {
            // x is the sum of the widths of the characters before column c, so column 0 is
            // expected at 0 and each later column right after its predecessor.
            EXPECT_EQ(x, X(r, (uint16_t)c)) << "column " << c;
            INT w = 0;
            GetCharWidth32A(dc, (uint8_t)text[c], (uint8_t)text[c], &w);
            x += w;
        }
        // The window DC is used by the rest of the test, so its former font returns before the
        // temporary one is deleted.
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // Every visible character has ink between its column's x and the next's.
    for (int c = 0; text[c]; ++c) {
        // A space has no ink by nature and would fail the check below.
        if (text[c] == ' ') continue;
        int x0 = X(r, (uint16_t)c), x1 = X(r, (uint16_t)(c + 1));
        int ink = 0;
        for (int y = 0; y < band; ++y)
            for (int x = x0; x < x1; ++x) ink += got.at(x, y) != 0xFFFFFF;
        EXPECT_GT(ink, 0) << "no ink for column " << c << " (" << text[c] << ") of font " << lf.lfFaceName;
    }
    // Below the last line the view is the background.
    int bottom = Top(2) + Height(kLastLine);
    // Sampling every 7th row and 13th column is enough to notice a stray fill and keeps the loop
    // short.
    for (int y = bottom; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 13) ASSERT_EQ(0xFFFFFFu, got.at(x, y)) << x << "," << y;
}

// Takes an unselected picture first and derives the expected one from it by inverting pixels, so
// no assumption about glyph shapes is needed.
TEST_F(PaintDoc, TheSelectionIsInvertedExactlyOverTheSelectedCharacters) {
    Append("first line of three");
    BlockRef mid = Append("the middle one");
    Append("and the last");
    PaintAll();
    Picture plain = Capture(dc, kWidth, kHeight);
    // Columns 4 to 10 of line 1, then a range over three lines.
    inst->selection.first = {4, 1, 10, 1, nullptr};
    inst->flagsB |= FlagB_Selection;
    PaintAll();
    Picture sel = Capture(dc, kWidth, kHeight);
    int x4 = X(mid, 4), x10 = X(mid, 10), top = Top(1), bottom = top + Height(mid);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Half-open in both directions: the pixel at column 4's x is inverted, the one at
            // column 10's x is not, since character 10 is not selected.
            bool inside = y >= top && y < bottom && x >= x4 && x < x10;
            // Background pixels inside the range turn as well: white 0xFFFFFF becomes 0 and black
            // becomes white. The mask drops the top byte that the complement sets.
            uint32_t want = inside ? (~plain.at(x, y) & 0xFFFFFF) : plain.at(x, y);
            ASSERT_EQ(want, sel.at(x, y)) << "pixel " << x << "," << y << (inside ? " inside" : " outside");
        }
    // From column 6 of line 0 to column 3 of line 2 (ends given in reverse).
    inst->selection.first = {3, 2, 6, 0, nullptr};
    PaintAll();
    sel = Capture(dc, kWidth, kHeight);
    // Tells whether a pixel lies in the given x range of one line; the y range comes from that
    // line's own top and height.
    auto inverted = [&](size_t line, int from, int to, int x, int y) {
        return y >= Top(line) && y < Top(line) + Height(refs[line]) && x >= from && x < to;
    };
    // On lines the selection runs through to the end, the inversion stops at the end of the text
    // and not at the view's edge.
    int end0 = X(refs[0], Line(refs[0]).UsedLen), end1 = X(refs[1], Line(refs[1]).UsedLen);
    for (int y = 0; y < Top(3); ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The first line is inverted from column 6 on, the middle one over its whole text, the
            // last one up to column 3. The same result is expected although the later end was
            // given first.
            bool inside = inverted(0, X(refs[0], 6), end0, x, y) || inverted(1, 0, end1, x, y) ||
                          inverted(2, 0, X(refs[2], 3), x, y);
            uint32_t want = inside ? (~plain.at(x, y) & 0xFFFFFF) : plain.at(x, y);
            ASSERT_EQ(want, sel.at(x, y)) << "pixel " << x << "," << y;
        }
}

// Mixes the four alignments, an empty line, paragraph marks and a selection across lines, so a
// repaint that starts inside a line has to get all of their positions right.
TEST_F(PaintDoc, PartialRepaintsLeaveThePixelsOfAFullRepaint) {
    Append("Left aligned words here");
    // The low bits of the flags choose the alignment: 1 is right, 2 centred, 3 spread, and none of
    // them left.
    Append("Right aligned", (uint16_t)(LineDisplay | LineHardEnd | 1));
    Append("centred", (uint16_t)(LineDisplay | LineHardEnd | 2));
    Append("spread over the line width", (uint16_t)(LineDisplay | 3));
    Append("");
    inst->flagsA |= FlagA_ParaMarksShown;
    inst->selection.first = {2, 0, 5, 3, nullptr};
    inst->flagsB |= FlagB_Selection;
    PaintAll();
    Picture full = Capture(dc, kWidth, kHeight);
    // Spoil the view, then repaint it in pieces: each line from a left edge
    // inside its text, after the left part was painted separately.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = {0, 0, kWidth, kHeight};
    FillRect(dc, &all, red);
    DeleteObject(red);
    for (int split : {37, 101, 150}) {
        // Each round starts from black, so pixels left right by the round before cannot hide a
        // gap.
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        BlockRef first = refs[0];
        // A RECT excludes its right edge, so the two parts meet at split without a gap or an
        // overlap: for 37, column 36 belongs to the left part and column 37 to the right one.
        RECT left = {0, 0, split, kHeight}, right = {split, 0, kWidth, kHeight};
        PaintLines(editor, &left, ts(), inst, heap(), &inst->selection, nullptr, first.block, first.offset, 0, 0, 0, 0,
                   PAINT_DOWN);
        // The right part passes split twice, in the clip and as the left x to paint from, while
        // the line and its y stay those of the view's start.
        PaintLines(editor, &right, ts(), inst, heap(), &inst->selection, nullptr, first.block, first.offset, 0, split,
                   0, 0, PAINT_DOWN);
        Picture parts = Capture(dc, kWidth, kHeight);
        EXPECT_EQ(0, Differences(parts, full, 0, 0, kWidth, kHeight)) << "split at x = " << split;
    }
    // One line repainted alone, from its middle, over spoiled pixels.
    size_t k = 3;
    int top = Top(k), h = Height(refs[k]);
    // Two pixels past column 7 usually falls inside a character, not on a cell border, and the
    // start lies beyond the selection, which ends at column 5.
    RECT band = {X(refs[k], 7) + 2, top, kWidth, top + h};
    FillRect(dc, &band, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // For one line the caller supplies that line's own y and number; the number is what relates it
    // to the selection's lines.
    PaintLines(editor, &band, ts(), inst, heap(), &inst->selection, nullptr, refs[k].block, refs[k].offset, top,
               band.left, (uint32_t)k, 0, PAINT_ONE);
    Picture one = Capture(dc, kWidth, kHeight);
    // Compares the whole view, because the lines around the repainted one must have stayed as the
    // last split left them.
    EXPECT_EQ(0, Differences(one, full, 0, 0, kWidth, kHeight));
}

// PaintView takes its position from the caret line and not from the first line, so the tests move
// only the caret's y and expect the picture to follow.
TEST_F(PaintDoc, TheViewIsPaintedFromTheLineAboveTheCaret) {
    for (const char* t : {"alpha line", "beta line", "gamma line", "delta line", "epsilon"}) Append(t);
    inst->selection.first = {3, 1, 4, 3, nullptr};
    inst->flagsB |= FlagB_Selection;
    PaintAll();
    Picture full = Capture(dc, kWidth, kHeight);
    // The caret on line 2 at its own y: the same picture.
    inst->caretLine = refs[2];
    // Line reference, line number and y describe one line together; a wrong number would shift the
    // selection, a wrong y the whole picture.
    inst->caretLineNumber = 2;
    inst->caretLineY = Top(2);
    // The temporary RECT lives until the end of the full expression, so its address is valid
    // during the call.
    FillRect(dc, &(const RECT&)RECT{0, 0, kWidth, kHeight}, (HBRUSH)GetStockObject(BLACK_BRUSH));
    PaintView(editor, dc, nullptr, ts(), inst, heap(), &inst->selection, nullptr);
    EXPECT_EQ(0, Differences(Capture(dc, kWidth, kHeight), full, 0, 0, kWidth, kHeight));
    // Scrolled by 7 pixels: the same picture moved up by 7.
    const int s = 7;
    // A caret y smaller by 7 puts the first line's top at -7, so its upper rows are cut off.
    inst->caretLineY = Top(2) - s;
    PaintView(editor, dc, nullptr, ts(), inst, heap(), &inst->selection, nullptr);
    Picture scrolled = Capture(dc, kWidth, kHeight);
    // The end of the document in the unscrolled picture, the own last line included. Row 0 of the
    // scrolled view is compared with row 7 of the full one, and so on up to this bottom.
    int bottom = Top(5) + Height(kLastLine);
    for (int y = 0; y + s < bottom; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(full.at(x, y + s), scrolled.at(x, y)) << x << "," << y;
    // Only a clip: the rest of the view is left alone.
    RECT clip = {50, 10, 120, 30};
    FillRect(dc, &(const RECT&)RECT{0, 0, kWidth, kHeight}, (HBRUSH)GetStockObject(BLACK_BRUSH));
    inst->caretLineY = Top(2);
    PaintView(editor, dc, &clip, ts(), inst, heap(), &inst->selection, nullptr);
    Picture part = Capture(dc, kWidth, kHeight);
    EXPECT_EQ(0, Differences(part, full, clip.left, clip.top, clip.right, clip.bottom));
    // Just outside the clip the black has to survive. Column 121 lies right of it, and row 30 is
    // the first row a RECT with bottom 30 leaves out.
    EXPECT_EQ(0u, part.at(clip.right + 1, clip.top));
    EXPECT_EQ(0u, part.at(clip.left, clip.bottom));
}

// Recreates the state after a line at the view's bottom was split, lets the split mode scroll and
// paint, and compares the result with a full repaint at the new scroll position.
TEST_F(PaintDoc, ASplitAtTheViewsBottomScrollsAndPaintsTheNewLineWhereAFullRepaintPutsIt) {
    for (int i = 0; i < 12; ++i) Append((std::string("line number ") + std::to_string(i)).c_str());
    // The second part of the split (line 10) is taller than the line before it.
    {
        TextLine* l = LineCacheGet(ts(), heap(), inst, refs[10].block, refs[10].offset);
        // Raised directly in the cached record, so Height and Top see it at once. The two lines'
        // heights now differ, and a scroll by the wrong line's height shows up as wrong pixels.
        l->ascent = (uint16_t)(l->ascent + 6);
    }
    for (int overhang : {0, 4}) {
        SCOPED_TRACE(overhang);
        // The line before the new one ends at (or overhang below) the view's bottom.
        int vh = Top(10) - overhang;
        inst->viewHeight = (uint16_t)vh;
        // The round before has scrolled the view, so the position returns to 0 for the expected
        // distance to hold.
        LongPosSetLong(&inst->viewTop, 0);
        // The caret went to the new line; its y is still that of the line split.
        inst->caretLine = refs[10];
        inst->caretLineNumber = 10;
        inst->caretLineY = Top(9);
        PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[0].block, refs[0].offset, 0,
                   0, 0, 0, PAINT_DOWN);
        // Drops the notices recorded so far, so that exactly one can be expected from the split.
        parent.clear();
        PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[10].block, refs[10].offset,
                   Top(9), 0, 10, 0, PAINT_SPLIT_SCROLL);
        // What the scroll uncovered is repainted as the paint message does.
        RECT update;
        if (GetUpdateRect(editor, &update, FALSE)) {
            // Validated first, so that no later paint message repeats the work; the DC from GetDC
            // is not limited to the update region, so PaintView can still draw there.
            ValidateRect(editor, &update);
            PaintView(editor, dc, &update, ts(), inst, heap(), &inst->selection, nullptr);
        }
        Picture split = Capture(dc, kWidth, kHeight);
        int d = Height(refs[10]) + overhang;
        EXPECT_EQ(d, LongPosValue(inst->viewTop));
        ASSERT_EQ(1u, parent.codes().size());
        EXPECT_EQ((UINT)LXN_VSCROLLED, parent.codes()[0]);
        // After the scroll the new line ends exactly at the view's bottom, so its top is one line
        // height above it.
        EXPECT_EQ(vh - Height(refs[10]), inst->caretLineY) << "the caret line's y follows the new line";
        // A full repaint of the view scrolled by d.
        PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[0].block, refs[0].offset, -d,
                   0, 0, 0, PAINT_DOWN);
        Picture full = Capture(dc, kWidth, kHeight);
        // Only the rows down to the reduced view height count; the window is taller than that.
        EXPECT_EQ(0, Differences(split, full, 0, 0, kWidth, vh));
        inst->viewHeight = kHeight;
    }
}

TEST_F(PaintDoc, ASplitThatFitsMovesTheLinesBelowDownByTheNewLine) {
    for (int i = 0; i < 8; ++i) Append((std::string("row ") + std::to_string(i)).c_str());
    // Line 4 is the new second part; before the split the view had no such line.
    LineCacheGet(ts(), heap(), inst, refs[4].block, refs[4].offset)->flags |= LineHidden;
    PaintAll();
    // Shows the line again without painting, so the screen still holds the picture from before the
    // split. The cast is needed because the complement is computed as an int.
    LineCacheGet(ts(), heap(), inst, refs[4].block, refs[4].offset)->flags &= (uint16_t)~LineHidden;
    inst->caretLine = refs[4];
    inst->caretLineNumber = 4;
    inst->caretLineY = Top(4);
    // This time the y handed over is that of the new line itself, not of the line before it as in
    // the scrolling mode.
    PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[4].block, refs[4].offset, Top(4),
               0, 4, 0, PAINT_SPLIT_FITS);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(editor, &update, FALSE)) << "the strip for the new line waits for the paint message";
    EXPECT_LE(update.top, Top(4));
    EXPECT_GE(update.bottom, Top(5));
    ValidateRect(editor, &update);
    // Stands in for the paint message, limited to the update rectangle. The lines below have to be
    // in place already through the move.
    PaintView(editor, dc, &update, ts(), inst, heap(), &inst->selection, nullptr);
    Picture split = Capture(dc, kWidth, kHeight);
    PaintAll();
    Picture full = Capture(dc, kWidth, kHeight);
    EXPECT_EQ(0, Differences(split, full, 0, 0, kWidth, kHeight));
}

// A line "a<tab>b" with its three runs.
TEST_F(PaintDoc, VisibleTabsShowTheTabGlyphAndANarrowTabItsRightPart) {
    // Append gives all three characters one text run; the block below divides it into text, tab
    // and text.
    BlockRef r = Append("a\tb");
    {
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        uint16_t fb = l->firstRunBlock, fo = l->firstRunOffset;
        // A copy, not a pointer, so its style, colour and font can be handed to the new runs after
        // further cache calls.
        StyleRun text = *RunCacheGet(ts(), heap(), inst, fb, fo);
        // Shortened to 1 so that the three runs, 1 + 1 + 1, still add up to the line's length of
        // 3.
        RunCacheGet(ts(), heap(), inst, fb, fo)->wStyleLen = 1;
        uint16_t tb, to, bb, bo;
        ASSERT_EQ(1, StyleRunLink(editor, ts(), inst, heap(), l, fb, fo, fb, fo, &tb, &to, 0));
        StyleRun* tab = RunCacheGet(ts(), heap(), inst, tb, to);
        tab->type = RunTab;
        tab->wStyleLen = 1;
        tab->style = text.style;
        tab->color = text.color;
        tab->font = text.font;
        // The line and the runs are looked up again after linking and not held across the call
        // that adds a run.
        l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        ASSERT_EQ(1, StyleRunLink(editor, ts(), inst, heap(), l, tb, to, tb, to, &bb, &bo, 0));
        StyleRun* b = RunCacheGet(ts(), heap(), inst, bb, bo);
        b->type = RunText;
        b->wStyleLen = 1;
        b->style = text.style;
        b->color = text.color;
        b->font = text.font;
    }
    ASSERT_TRUE(gTabGlyphBitmap);
    int gw = inst->tabGlyphWidth, gh = inst->tabGlyphHeight;
    ASSERT_GT(gw, 2);
    PrinterInfo info;
    MeasurePrinterInfo(inst, nullptr, &info);
    inst->flagsA |= FlagA_TabsShown;
    // Measures the tab anew on each call, so it serves both widths; the glyph is expected in the
    // place that belongs to the current width.
    auto check = [&](const char* what) {
        PaintAll();
        Picture got = Capture(dc, kWidth, kHeight);
        int x1 = X(r, 1), x2 = X(r, 2), w = x2 - x1, h = Height(r);
        ASSERT_GT(w, 0) << what;
        // What the glyph leaves on a white tab: copied with SRCAND, centred
        // vertically, centred in a wide tab, its right part in a narrow one.
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        PatBlt(mem, 0, 0, kWidth, kHeight, WHITENESS);
        HDC glyph = CreateCompatibleDC(dc);
        HGDIOBJ oldGlyph = SelectObject(glyph, gTabGlyphBitmap);
        // These two colours decide how a monochrome source is converted in a blit: 0 bits take the
        // text colour, 1 bits the background. With SRCAND white leaves the target alone and black
        // marks it.
        SetTextColor(mem, 0);
        SetBkColor(mem, RGB(255, 255, 255));
        // Each half is rounded on its own, which differs from halving the difference: for h 16 and
        // gh 7 it gives 8 - 3 = 5, while (16 - 7) / 2 would give 4.
        int top = h / 2 - gh / 2;
        // A tab of 40 with a glyph of 12 starts the glyph 14 pixels in. A tab of 3 takes the
        // source from column 9, which are the glyph's last 3 columns.
        if (w >= gw) BitBlt(mem, x1 + (w - gw) / 2, top, gw, gh, glyph, 0, 0, SRCAND);
        else BitBlt(mem, x1, top, w, gh, glyph, gw - w, 0, SRCAND);
        SelectObject(glyph, oldGlyph);
        DeleteDC(glyph);
        Picture want = Capture(mem, kWidth, kHeight);
        SelectObject(mem, oldBmp);
        DeleteObject(bmp);
        DeleteDC(mem);
        EXPECT_EQ(0, Differences(got, want, x1, 0, x2, h)) << what;
        // Without this count two empty pictures would match and the test would pass with no glyph
        // at all.
        int ink = 0;
        for (int y = 0; y < h; ++y)
            for (int x = x1; x < x2; ++x) ink += got.at(x, y) != 0xFFFFFF;
        EXPECT_GT(ink, 0) << what;
    };
    check("a tab wider than the glyph");
    // The next tab stop just right of "a": a tab narrower than the glyph.
    inst->defTabWidthPx = (uint16_t)kvconv::ScreenToPrinter(X(r, 1) + 3, (int32_t)info.scaleX);
    // Confirms that the rounding through printer pixels still left a tab narrower than the glyph;
    // otherwise the second check would repeat the first case.
    ASSERT_LT(X(r, 2) - X(r, 1), gw);
    check("a tab narrower than the glyph");
    // Without the view flag the tab is only background.
    inst->flagsA &= (uint16_t)~FlagA_TabsShown;
    PaintAll();
    Picture plain = Capture(dc, kWidth, kHeight);
    for (int y = 0; y < Height(r); ++y)
        for (int x = X(r, 1); x < X(r, 2); ++x) ASSERT_EQ(0xFFFFFFu, plain.at(x, y));
}

// A line "a<picture>b": the picture's place is left to the picture's
// renderer, the text around it where caret placement says.
TEST_F(PaintDoc, APicturesPlaceIsKeptFreeBetweenTheTextAroundIt) {
    // The literal is divided because a hex escape takes every hex digit that follows: "\x04b"
    // would be one character and not two.
    BlockRef r = Append("a\x04" "b");
    const uint16_t pw = 30, above = 40, below = 5;
    BlockHandle obj = BlockAlloc(heap(), 32);
    ASSERT_TRUE(obj);
    auto head = (ObjectMetrics*)BlockLock(heap(), obj);
    memset(head, 0, 32);
    head->font = (int16_t)inst->insFont;
    head->width = pw;
    head->above = above;
    head->below = below;
    BlockUnlock(heap(), obj);
    {
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        uint16_t fb = l->firstRunBlock, fo = l->firstRunOffset;
        StyleRun text = *RunCacheGet(ts(), heap(), inst, fb, fo);
        // The runs again have to add up to the line's 3 characters, so the first one is cut to 1
        // before the picture and the last letter get theirs.
        RunCacheGet(ts(), heap(), inst, fb, fo)->wStyleLen = 1;
        uint16_t pb, po, bb, bo;
        ASSERT_EQ(1, StyleRunLink(editor, ts(), inst, heap(), l, fb, fo, fb, fo, &pb, &po, 0));
        StyleRun* pic = RunCacheGet(ts(), heap(), inst, pb, po);
        pic->type = RunPicture;
        pic->wStyleLen = 1;
        pic->object = obj;
        l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        ASSERT_EQ(1, StyleRunLink(editor, ts(), inst, heap(), l, pb, po, pb, po, &bb, &bo, 0));
        StyleRun* b = RunCacheGet(ts(), heap(), inst, bb, bo);
        b->type = RunText;
        b->wStyleLen = 1;
        b->style = text.style;
        b->color = text.color;
        b->font = text.font;
        l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        // The object is taller than the text, so the line's height has to be computed again; the
        // copy taken below relies on the new ascent.
        CalcLineHeight(ts(), inst, heap(), l, 0);
    }
    TextLine line = Line(r);
    ASSERT_EQ(above, line.ascent);
    EXPECT_EQ(X(r, 1) + pw, X(r, 2)) << "the picture's width between the two letters";
    RECT all = {0, 0, kWidth, kHeight};
    // Black tells untouched pixels from painted background, and the invalidation puts the whole
    // view into the update region, so that it can be seen which part the paint takes out.
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InvalidateRect(editor, nullptr, FALSE);
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    int x1 = X(r, 1), x2 = X(r, 2);
    // The place itself is not drawn over, and a pending paint will not draw it either.
    for (int y = 0; y < above + below; ++y)
        for (int x = x1; x < x2; ++x) ASSERT_EQ(0u, got.at(x, y)) << x << "," << y;
    // GetUpdateRgn fills an existing region, so an empty one has to be created first.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(editor, update, FALSE);
    // The middle of the picture, 15 pixels in and 20 down, must no longer be waiting for a paint,
    // whereas the place 40 pixels right of the picture still must be.
    EXPECT_FALSE(PtInRegion(update, x1 + pw / 2, above / 2));
    EXPECT_TRUE(PtInRegion(update, x2 + 40, above / 2));
    DeleteObject(update);
    ValidateRect(editor, nullptr);
    // The letters stand on the line's base line, the rest is background.
    LOGFONTA lf = Font();
    HFONT f = CreateFontIndirectA(&lf);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    PatBlt(mem, 0, 0, kWidth, kHeight, WHITENESS);
    HGDIOBJ oldFont = SelectObject(mem, f);
    TEXTMETRICA tm;
    GetTextMetricsA(mem, &tm);
    ExtTextOutA(mem, 0, above - tm.tmAscent, 0, nullptr, "a", 1, nullptr);
    ExtTextOutA(mem, x2, above - tm.tmAscent, 0, nullptr, "b", 1, nullptr);
    SelectObject(mem, oldFont);
    DeleteObject(f);
    Picture want = Capture(mem, kWidth, kHeight);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    int h = line.ascent + line.descent;
    // Left and right of the picture are compared separately, as its own place still holds the
    // black from before.
    EXPECT_EQ(0, Differences(got, want, 0, 0, x1, h));
    EXPECT_EQ(0, Differences(got, want, x2, 0, kWidth, h));
    // Background appears under the picture only if the font reaches lower than the picture's 5
    // pixels; otherwise there is no such strip.
    if (line.descent > below) {
        EXPECT_EQ(0, Differences(got, want, x1, above + below, x2, h)) << "below the picture";
    }
}

// A line drawing: its visible segments in black, converted from printer pixels.
TEST_F(PaintDoc, LineDrawingsDrawTheirVisibleSegments) {
    BlockRef r = Append("\x05");
    PrinterInfo info;
    MeasurePrinterInfo(inst, nullptr, &info);
    const uint16_t w = 60, above = 30;
    // Builds one segment from ends given in screen pixels and stores them in printer pixels. It
    // returns the handle for the segment before it, so a list has to be built from its end, with 0
    // as the last next.
    auto segment = [&](BlockHandle next, uint8_t hidden, int x1, int y1, int x2, int y2) {
        BlockHandle h = BlockAlloc(heap(), sizeof(LineSegment));
        auto s = (LineSegment*)BlockLock(heap(), h);
        memset(s, 0, sizeof *s);
        s->next = next;
        s->hidden = hidden;
        s->x1 = (int16_t)kvconv::ScreenToPrinter(x1, (int32_t)info.scaleX);
        s->y1 = (int16_t)kvconv::ScreenToPrinter(y1, (int32_t)info.scaleY);
        s->x2 = (int16_t)kvconv::ScreenToPrinter(x2, (int32_t)info.scaleX);
        s->y2 = (int16_t)kvconv::ScreenToPrinter(y2, (int32_t)info.scaleY);
        BlockUnlock(heap(), h);
        return h;
    };
    // A horizontal line at 10, a hidden one at 20 and a vertical one at x 40.
    BlockHandle s3 = segment(0, 0, 40, 0, 40, 25);
    // The hidden segment stands between two visible ones, so the drawing has to skip it and still
    // go on to the vertical line behind it.
    BlockHandle s2 = segment(s3, 1, 0, 20, 50, 20);
    BlockHandle s1 = segment(s2, 0, 0, 10, 50, 10);
    BlockHandle obj = BlockAlloc(heap(), sizeof(LineDrawingObject));
    auto d = (LineDrawingObject*)BlockLock(heap(), obj);
    memset(d, 0, sizeof *d);
    d->font = inst->insFont;
    // Width and height above the base line are stored as they are, unlike the segment ends, which
    // were converted.
    d->width = w;
    d->above = above;
    d->firstSegment = s1;
    BlockUnlock(heap(), obj);
    {
        TextLine* l = LineCacheGet(ts(), heap(), inst, r.block, r.offset);
        StyleRun* run = RunCacheGet(ts(), heap(), inst, l->firstRunBlock, l->firstRunOffset);
        run->type = RunLineDrawing;
        run->wStyleLen = 1;
        run->object = obj;
        CalcLineHeight(ts(), inst, heap(), l, 0);
    }
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    // Converting to printer pixels and back may round, so the expected positions take the same way
    // as the stored ends and do not assume that 50 comes back as 50.
    auto SX = [&](int v) { return kvconv::PrinterToScreen(kvconv::ScreenToPrinter(v, (int32_t)info.scaleX), (int32_t)info.scaleX); };
    auto SY = [&](int v) { return kvconv::PrinterToScreen(kvconv::ScreenToPrinter(v, (int32_t)info.scaleY), (int32_t)info.scaleY); };
    // The end itself is left out, since GDI does not draw the last pixel of a line.
    for (int x = SX(0); x < SX(50); ++x) ASSERT_EQ(0u, got.at(x, SY(10))) << x;
    // Stops before x 40, where the visible vertical line crosses this row because it runs from 0
    // to 25.
    for (int x = 0; x < SX(40); ++x) ASSERT_EQ(0xFFFFFFu, got.at(x, SY(20))) << "hidden segment at " << x;
    for (int y = SY(0); y < SY(25); ++y) ASSERT_EQ(0u, got.at(SX(40), y)) << y;
    EXPECT_EQ(0xFFFFFFu, got.at(SX(45), SY(5)));
    EXPECT_EQ(0xFFFFFFu, got.at(w + 5, SY(10))) << "nothing right of the drawing";
}

TEST_F(PaintDoc, AParentThatDestroysTheEditorDuringTheScrollNoticeStopsThePaint) {
    for (int i = 0; i < 12; ++i) Append("line");
    inst->viewHeight = (uint16_t)Top(10);
    inst->caretLine = refs[10];
    inst->caretLineY = Top(9);
    // Captured by value, so the handler does not depend on the fixture's member.
    HWND victim = editor;
    parent.onNotify = [victim](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_VSCROLLED) DestroyWindow(victim);
        return 0;
    };
    // The DC has to be returned while its window exists, and the null keeps TearDown from
    // releasing it again.
    ReleaseDC(editor, dc);
    dc = nullptr;
    PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[10].block, refs[10].offset, Top(9),
               0, 10, 0, PAINT_SPLIT_SCROLL);
    EXPECT_FALSE(IsWindow(victim));
    // The instance went with the window.
    inst = nullptr;
    // With both members null TearDown skips the cache release, the unlock and the second
    // DestroyWindow, all of which would use what is already gone.
    editor = nullptr;
}

TEST_F(PaintDoc, HiddenLinesTakeNoHeightUnlessShown) {
    Append("one");
    BlockRef hidden = Append("hidden", (uint16_t)(LineDisplay | LineHardEnd | LineHidden));
    BlockRef three = Append("three");
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    Picture want = Reference("three", X(three, 0), three, RGB(255, 255, 255));
    // "three" sits right below "one": the hidden line's height is not taken.
    int top = Height(refs[0]);
    // The text is first shown to be present, so the comparison below cannot succeed on two blank
    // bands.
    int h = Height(three);
    int ink = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = 0; x < kWidth; ++x) ink += got.at(x, y) != 0xFFFFFF;
    EXPECT_GT(ink, 0);
    Picture wantShifted = want;  // Reference() places "three" as if every line were visible
    int shown = Height(hidden);
    // Reference puts "three" at Top(2), which includes the hidden line. The painted one is higher
    // by exactly that line's height, so row y is compared with row y + shown.
    for (int y = top; y < top + h; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(wantShifted.at(x, y + shown), got.at(x, y)) << x << "," << y;
    inst->flagsA |= FlagA_HiddenLinesShown;
    PaintAll();
    got = Capture(dc, kWidth, kHeight);
    // With hidden lines shown the painted position equals Top(2), so no shift is needed any more.
    EXPECT_EQ(0, Differences(got, want, 0, Top(2), kWidth, Top(3)));
}

TEST_F(PaintDoc, MarksOfEmptyLinesSpacesAndPageBreaks) {
    BlockRef empty = Append("");
    BlockRef spaced = Append("a b");
    BlockRef broken = Append("x", (uint16_t)(LineDisplay | LineHardEnd | LinePageBreak));
    // Set after the lines were added; the flags change only how the lines are painted, not their
    // text.
    inst->flagsA |= FlagA_ParaMarksShown | FlagA_SpacesShown;
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    // The empty line shows 0xB6 at its start, drawn as GDI draws it.
    char mark[2] = {(char)0xB6, 0};
    Picture want = Reference(mark, X(empty, 0), empty, RGB(255, 255, 255));
    EXPECT_EQ(0, Differences(got, want, 0, 0, kWidth, Height(empty)));
    // Spaces show as middle dots; the text itself keeps its space.
    char dotted[4] = {'a', (char)0xB7, 'b', 0};
    Picture wantDots = Reference(dotted, X(spaced, 0), spaced, RGB(255, 255, 255));
    int top = Top(1), bottom = top + Height(spaced);
    // Ends at the x after the last character, because the paragraph mark that follows is not part
    // of the reference picture.
    EXPECT_EQ(0, Differences(got, wantDots, 0, top, X(spaced, 3), bottom));
    TextLine l = Line(spaced);
    const char* bytes = (const char*)BlockLock(heap(), l.text);
    // Reads the stored byte to prove that the dot exists only on the screen and has not replaced
    // the space.
    EXPECT_EQ(' ', bytes[1]);
    BlockUnlock(heap(), l.text);
    // The paragraph mark follows the text of a line ending a paragraph.
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = X(spaced, 3); x < kWidth; ++x) ink += got.at(x, y) != 0xFFFFFF;
    EXPECT_GT(ink, 0) << "no paragraph mark after the text";
    // The last row of a line with a page break after it is dotted: black at even x.
    int row = Top(2) + Height(broken) - 1;
    int textEnd = X(broken, 1) + 12;  // past the text and its paragraph mark
    for (int x = 0; x < kWidth; ++x) {
        // Even columns have to be black everywhere. Odd ones are tested only past the text and its
        // mark, since a glyph reaching down to this row could blacken them.
        if (x % 2 == 0) {
            ASSERT_EQ(0u, got.at(x, row)) << x;
        } else if (x > textEnd) {
            ASSERT_EQ(0xFFFFFFu, got.at(x, row)) << x;
        }
    }
    // The document's last line never shows a mark.
    int lastTop = Top(3), lastBottom = lastTop + Height(kLastLine);
    EXPECT_TRUE(gBreakGlyphBitmap);
    ink = 0;
    for (int y = lastTop; y < lastBottom; ++y)
        for (int x = 0; x < kWidth; ++x) ink += got.at(x, y) != 0xFFFFFF;
    // Marks are switched on, and still the band of kLastLine has to be pure background.
    EXPECT_EQ(0, ink);
}

TEST_F(PaintDoc, ALineBreakInsideAParagraphShowsTheLineBreakGlyph) {
    BlockRef r = Append("z", (uint16_t)(LineDisplay | LineHardEnd | LineContinues));
    BlockRef e = Append("", (uint16_t)(LineDisplay | LineHardEnd | LineContinues));
    inst->flagsA |= FlagA_ParaMarksShown;
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    ASSERT_TRUE(gBreakGlyphBitmap);
    int gw = inst->breakGlyphWidth, gh = inst->breakGlyphHeight;
    // A glyph without width would make both expected blits empty and the comparisons meaningless.
    ASSERT_GT(gw, 0);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kWidth, kHeight);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    PatBlt(mem, 0, 0, kWidth, kHeight, WHITENESS);
    HDC glyph = CreateCompatibleDC(dc);
    HGDIOBJ oldGlyph = SelectObject(glyph, gBreakGlyphBitmap);
    SetTextColor(mem, 0);
    SetBkColor(mem, RGB(255, 255, 255));
    // After the text of the first line, at the start of the empty one.
    BitBlt(mem, X(r, 1), Height(r) / 2 - gh / 2, gw, gh, glyph, 0, 0, SRCAND);
    // The second line has no text, so its glyph starts at column 0 and the whole line can be
    // compared; the first is compared only from behind its letter.
    BitBlt(mem, X(e, 0), Top(1) + Height(e) / 2 - gh / 2, gw, gh, glyph, 0, 0, SRCAND);
    SelectObject(glyph, oldGlyph);
    DeleteDC(glyph);
    Picture want = Capture(mem, kWidth, kHeight);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    EXPECT_EQ(0, Differences(got, want, X(r, 1), 0, kWidth, Height(r)));
    EXPECT_EQ(0, Differences(got, want, 0, Top(1), kWidth, Top(2)));
    int ink = 0;
    for (int y = Top(1); y < Top(2); ++y)
        for (int x = 0; x < kWidth; ++x) ink += got.at(x, y) != 0xFFFFFF;
    EXPECT_GT(ink, 0);
}

TEST_F(PaintDoc, AnEmptySelectedLineShowsABlockAsWideAsTheParagraphMark) {
    Append("before");
    BlockRef empty = Append("");
    Append("after");
    PaintAll();
    Picture plain = Capture(dc, kWidth, kHeight);
    inst->selection.first = {2, 0, 3, 2, nullptr};
    inst->flagsB |= FlagB_Selection;
    PaintAll();
    Picture sel = Capture(dc, kWidth, kHeight);
    LOGFONTA lf = Font();
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    INT mark = 0;
    // The width is taken from the document's font. Paragraph marks are not switched on here, so
    // the block shows without any mark inside it.
    GetCharWidth32A(dc, 0xB6, 0xB6, &mark);
    SelectObject(dc, old);
    DeleteObject(f);
    ASSERT_GT(mark, 0);
    int x0 = X(empty, 0);
    for (int y = Top(1); y < Top(2); ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Outside the block the line has to equal the unselected picture, so the inversion may
            // not run on to the view's edge.
            bool inside = x >= x0 && x < x0 + mark;
            ASSERT_EQ(inside ? (~plain.at(x, y) & 0xFFFFFF) : plain.at(x, y), sel.at(x, y)) << x << "," << y;
        }
}

TEST_F(PaintDoc, OnlyTheFiveModesPaint) {
    Append("some text");
    RECT all = {0, 0, kWidth, kHeight};
    // None of these values is a painting mode, so each has to leave the black view as it is.
    for (int16_t mode : {(int16_t)0, (int16_t)-6, (int16_t)1, (int16_t)-100}) {
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[0].block, refs[0].offset, 0, 0,
                   0, 0, mode);
        Picture p = Capture(dc, kWidth, kHeight);
        // The two corners stand for the two kinds of fill: the top right one is background beside
        // the first line, the bottom left one background below the document.
        EXPECT_EQ(0u, p.at(kWidth - 1, 0)) << mode;
        EXPECT_EQ(0u, p.at(0, kHeight - 1)) << mode;
    }
    // Mode -1 paints the given line only; -2 fills the view below the document.
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    PaintLines(editor, nullptr, ts(), inst, heap(), &inst->selection, nullptr, refs[0].block, refs[0].offset, 0, 0, 0, 0,
               PAINT_ONE);
    Picture one = Capture(dc, kWidth, kHeight);
    // Painting one line fills its background up to the view's right edge but does not touch the
    // area below.
    EXPECT_EQ(0xFFFFFFu, one.at(kWidth - 1, 0));
    EXPECT_EQ(0u, one.at(0, kHeight - 1));
    // Nothing at all while drawing is disabled.
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    PaintAll();
    // The top right corner would turn white in any full repaint, so black there shows that nothing
    // was painted.
    EXPECT_EQ(0u, Capture(dc, kWidth, kHeight).at(kWidth - 1, 0));
    inst->flagsB |= FlagB_MayDraw;
}

TEST_F(PaintDoc, TheBackgroundBitmapShowsBehindTheTextAndScrollsWithIt) {
    Append("over the picture");
    Append("second");
    // A green picture 120 x 30 pixels, smaller than the view.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP pic = CreateCompatibleBitmap(dc, 120, 30);
    HGDIOBJ old = SelectObject(mem, pic);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    RECT pr = {0, 0, 120, 30};
    FillRect(mem, &pr, green);
    DeleteObject(green);
    // A bitmap can be selected into only one DC at a time, so it has to leave this one before the
    // editor can paint with it.
    SelectObject(mem, old);
    DeleteDC(mem);
    inst->backBitmap = pic;
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    const uint32_t g = 0x00C800;  // 0xRRGGBB
    int inkOnGreen = 0, green1 = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t p = got.at(x, y);
            green1 += p == g;
            // Neither the picture's green nor the white of the brush, so it can only come from the
            // text.
            inkOnGreen += p != g && p != 0xFFFFFF;
        }
    // More than 1800 of the 3600 pixels have to be green, which leaves room for the glyphs drawn
    // on top.
    EXPECT_GT(green1, 120 * 30 / 2) << "the picture shows behind the lines";
    EXPECT_GT(inkOnGreen, 0) << "the text is drawn over it";
    EXPECT_EQ(0xFFFFFFu, got.at(200, 5)) << "right of the picture: the brush";
    EXPECT_EQ(0xFFFFFFu, got.at(5, 60)) << "below it";
    // The picture's last pixel at the bottom right; (119, 29) is inside because its size is 120 x
    // 30.
    EXPECT_EQ(g, got.at(119, 29));
    // Scrolled down by 10 pixels: the picture's bottom rises with the text.
    LongPosSetLong(&inst->viewTop, 10);
    PaintAll();
    got = Capture(dc, kWidth, kHeight);
    EXPECT_EQ(g, got.at(119, 19));
    EXPECT_EQ(0xFFFFFFu, got.at(119, 21));
    // The instance lets go of the bitmap before it is deleted, so neither a later paint nor the
    // end of the window meets a dead handle.
    inst->backBitmap = nullptr;
    DeleteObject(pic);
}

TEST_F(PaintDoc, TheParentsBrushColoursTheBackground) {
    // The fixture's handler hands this brush out from now on, and TearDown deletes it after the
    // window.
    parentBrush = CreateSolidBrush(RGB(0x20, 0x80, 0xE0));
    Append("on colour");
    PaintAll();
    Picture got = Capture(dc, kWidth, kHeight);
    // The arguments are swapped because a captured pixel has red in the high byte: the brush
    // colour reads 0x2080E0 there, which is the value of RGB(0xE0, 0x80, 0x20).
    EXPECT_EQ((uint32_t)RGB(0xE0, 0x80, 0x20), got.at(kWidth - 3, 2)) << "right of the text (pixels are BGR)";
    EXPECT_EQ((uint32_t)RGB(0xE0, 0x80, 0x20), got.at(5, kHeight - 3)) << "below the last line";
    // Reference takes a COLORREF, so here the colour is given in the brush's own order.
    Picture want = Reference("on colour", X(refs[0], 0), refs[0], RGB(0x20, 0x80, 0xE0));
    EXPECT_EQ(0, Differences(got, want, 0, 0, kWidth, Height(refs[0])));
}

}  // namespace
