// The editor painted through its own window procedure: text set with
// WM_SETTEXT, the view drawn by WM_PAINT and read back from the window DC.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/conversions.h"
#include "store/measure.h"
#include "store/reflow.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Checks the editor's painting pixel by pixel against two references: plain GDI text output, and
// the editor's own full repaint. Each test puts text in through window messages, forces a paint
// and grabs the client area from a DC held for the whole test. Lines() walks the stored lines to
// work out where each should stand, and DiffersFromGdi() draws those lines into a memory bitmap of
// the same kW by kH size and counts unequal pixels. A paint must come before each grab, because
// the pixels are read from the window and not from the store.
constexpr int kW = 320, kH = 140;

class PaintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = 0;
            return true;
        };
        // A child of a hidden parent is not visible and gets no WM_PAINT, so the parent is shown
        // before anything is painted.
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, parent.hwnd(),
                                 (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        dc = GetDC(editor);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when either handle may still be
        // null. The DC goes back while its window still exists.
        if (dc) ReleaseDC(editor, dc);
        if (editor) DestroyWindow(editor);
    }
    // Runs f with the instance locked, as a message would.
    template <class F>
    void WithInstance(F f) {
        // Window long 0 holds a global memory handle, not a pointer, so it has to be locked to
        // reach the instance.
        HGLOBAL h = (HGLOBAL)GetWindowLongPtrA(editor, 0);
        auto inst = (EditInstance*)GlobalLock(h);
        // The assertion leaves only this helper: a caller carries on with whatever its variables
        // held before.
        ASSERT_TRUE(inst);
        f(inst);
        // Runs before the unlock because it still works through inst.
        PoolCacheRelease(&inst->store, inst->heap);
        GlobalUnlock(h);
    }
    // UpdateWindow sends WM_PAINT at once instead of leaving it to the message queue, so the
    // pixels can be grabbed on return. A null r means the whole client area.
    void Repaint(const RECT* r = nullptr) {
        InvalidateRect(editor, r, TRUE);
        UpdateWindow(editor);
    }
    // The first lines of the document with their tops and the x of each column.
    struct LineInfo {
        std::string text;
        int top, height, ascent;
        std::vector<int> x;
    };
    std::vector<LineInfo> Lines() {
        std::vector<LineInfo> out;
        WithInstance([&](EditInstance* inst) {
            TextStore* ts = &inst->store;
            PagedHeap* heap = inst->heap;
            BlockRef r = FirstLineRef(ts, inst, heap);
            int y = 0;
            // The bound ends the walk after 50 lines even if the chain of next references never
            // reaches the last line.
            for (int guard = 0; guard < 50; ++guard) {
                TextLine l;
                if (!ReadLine(ts, inst, heap, r.block, r.offset, &l)) break;
                LineInfo li;
                li.top = y;
                li.height = l.ascent + l.descent;
                li.ascent = l.ascent;
                // The document's last line counts one closing character in UsedLen that is not
                // text: 23 used gives 22 characters. An empty count stays 0 instead of wrapping to
                // 65535.
                uint16_t n = IsLastLine(r.block, r.offset) && l.UsedLen ? (uint16_t)(l.UsedLen - 1) : l.UsedLen;
                if (l.text && n) {
                    const char* t = (const char*)BlockLock(heap, l.text);
                    li.text.assign(t, n);
                    BlockUnlock(heap, l.text);
                }
                // Runs to n inclusive, so x has one entry more than the text has characters;
                // x.back() is the position after the last one, and an empty line still has x[0].
                for (uint16_t c = 0; c <= n; ++c)
                    li.x.push_back(CalcCaretX(ts, inst, heap, nullptr, r.block, r.offset, &l, c));
                out.push_back(li);
                // A line that is not visible takes no height, so the line after it gets the same
                // top.
                if (LineIsVisible(inst, &l)) y += li.height;
                if (IsLastLine(r.block, r.offset)) break;
                r = {l.nextBlock, l.nextOffset};
            }
        });
        return out;
    }
    LOGFONTA Font() {
        LOGFONTA lf = {};
        WithInstance([&](EditInstance* inst) {
            FontRecord* rec = inst->store.fontTable->LockRecord(inst->insFont);
            // The screen half of the record is the one that matches drawing on a window DC.
            lf = rec->half[kFontScreen].lf;
            inst->store.fontTable->UnlockRecord(inst->insFont);
        });
        return lf;
    }

    // Pixels that differ from GDI's drawing of each line's characters in the
    // document's font, each at the sum of GDI's widths of those before it.
    int DiffersFromGdi(const std::vector<uint32_t>& got, const std::vector<LineInfo>& lines) {
        LOGFONTA lf = Font();
        HFONT f = CreateFontIndirectA(&lf);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, kW, kH);
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        PatBlt(mem, 0, 0, kW, kH, WHITENESS);
        HGDIOBJ oldFont = SelectObject(mem, f);
        TEXTMETRICA tm;
        GetTextMetricsA(mem, &tm);
        // Transparent, so that a glyph reaching into its neighbour's cell stays.
        SetBkMode(mem, TRANSPARENT);
        for (const LineInfo& li : lines) {
            int x = li.x.empty() ? 0 : li.x[0];
            for (size_t c = 0; c < li.text.size(); ++c) {
                EXPECT_EQ(x, li.x[c]) << "caret x of column " << c << " of \"" << li.text << "\"";
                // With GDI's default alignment y is the top of the character cell, so the
                // baselines are lined up: top 20, line ascent 15 and font ascent 13 put the cell
                // at 22.
                ExtTextOutA(mem, x, li.top + li.ascent - tm.tmAscent, 0, nullptr, &li.text[c], 1, nullptr);
                INT w = 0;
                // Without the cast to uint8_t, a character above 127 would be sign-extended to a
                // huge code.
                GetCharWidth32A(mem, (uint8_t)li.text[c], (uint8_t)li.text[c], &w);
                x += w;
            }
        }
        SelectObject(mem, oldFont);
        DeleteObject(f);
        // The grab needs the bitmap still selected into mem, so it comes before the old one is put
        // back.
        std::vector<uint32_t> want = GrabPixels(mem, kW, kH);
        SelectObject(mem, oldBmp);
        DeleteObject(bmp);
        DeleteDC(mem);
        int differ = 0;
        for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
        return differ;
    }

    ParentRecorder parent;
    HWND editor = nullptr;
    HDC dc = nullptr;
};

TEST_F(PaintWindow, WmPaintDrawsTheTextWhereCaretPlacementPutsIt) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "Hello painted world\r\nand a second paragraph");
    Repaint();
    std::vector<uint32_t> got = GrabPixels(dc, kW, kH);
    std::vector<LineInfo> lines = Lines();
    ASSERT_EQ(2u, lines.size()) << "the first paragraph, and the second on the document's last line";
    EXPECT_EQ("Hello painted world", lines[0].text);
    EXPECT_EQ("and a second paragraph", lines[1].text);
    EXPECT_EQ(0, DiffersFromGdi(got, lines));
}

TEST_F(PaintWindow, AWrappedParagraphIsPaintedLineByLine) {
    WithInstance([](EditInstance* inst) {
        inst->flagsA |= FlagA_WordWrap;
        PrinterInfo info;
        MeasurePrinterInfo(inst, nullptr, &info);
        // The wrap width is kept in printer units, so 150 screen pixels are converted; that is
        // under half the 320 pixel view and forces several lines.
        inst->textWidthPx = (uint16_t)kvconv::ScreenToPrinter(150, (int32_t)info.scaleX);
    });
    SendMessageA(editor, WM_SETTEXT, 0,
                 (LPARAM) "A paragraph long enough to be wrapped over several lines of the view");
    WithInstance([this](EditInstance* inst) {
        ReflowAll(editor, &inst->store, inst, inst->heap, &inst->selection, nullptr, 0);
    });
    std::vector<LineInfo> lines = Lines();
    ASSERT_GT(lines.size(), 2u) << "the paragraph was not wrapped";
    Repaint();
    EXPECT_EQ(0, DiffersFromGdi(GrabPixels(dc, kW, kH), lines));
}

TEST_F(PaintWindow, TypedCharactersArePaintedAtTheCaretAndRepaintsAgree) {
    WithInstance([](EditInstance* inst) {
        EXPECT_EQ(kW, inst->viewWidth) << "the view takes the size message's width";
        EXPECT_GT(inst->textWidthPx, 0);
    });
    Repaint();
    const char* typed = "Typed, then painted";
    for (const char* c = typed; *c; ++c) {
        SendMessageA(editor, WM_CHAR, (WPARAM)(uint8_t)*c, 1);
        // What the typing invalidated, painted by the paint message.
        UpdateWindow(editor);
        // Grabbed before Repaint(), which would paint over anything the smaller update had left
        // stale.
        std::vector<uint32_t> step = GrabPixels(dc, kW, kH);
        Repaint();
        std::vector<uint32_t> full = GrabPixels(dc, kW, kH);
        int differ = 0;
        for (size_t i = 0; i < full.size(); ++i) differ += step[i] != full[i];
        ASSERT_EQ(0, differ) << "after typing " << (c - typed + 1) << " characters";
    }
    std::vector<LineInfo> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(typed, lines[0].text);
    int caretX = 0;
    WithInstance([&](EditInstance* inst) { caretX = inst->caretX; });
    EXPECT_EQ(lines[0].x.back(), caretX) << "the caret stands after the typed text";
    EXPECT_EQ(0, DiffersFromGdi(GrabPixels(dc, kW, kH), lines));
}

TEST_F(PaintWindow, InvalidatedPartsRepaintToTheFullPicture) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "One two three four\r\nfive six seven\r\neight nine ten eleven twelve");
    WithInstance([](EditInstance* inst) {
        inst->selection.first = {4, 0, 6, 2, nullptr};
        inst->flagsB |= FlagB_Selection;
    });
    Repaint();
    std::vector<uint32_t> full = GrabPixels(dc, kW, kH);
    std::vector<LineInfo> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    // The selection: inverted from column 4 of the first line to column 6 of the third.
    EXPECT_NE(0xFFFFFFu, full[(size_t)(lines[1].top + 1) * kW + (lines[1].x[0] + 1)]) << "the middle line is inverted";
    // Row top + 1, two pixels from the right edge: with a top of 16 that is index 17 * 320 + 318 =
    // 5758.
    EXPECT_EQ(0xFFFFFFu, full[(size_t)(lines[1].top + 1) * kW + (kW - 2)]) << "up to its end only";
    // The edges cut through lines and characters on purpose: the left half, a block from inside
    // column 5 to three rows into the second line, and a strip starting two rows into the third.
    for (RECT r : {RECT{0, 0, kW / 2, kH}, RECT{lines[0].x[5] + 1, 0, kW, lines[1].top + 3},
                   RECT{10, lines[2].top + 2, 90, kH}}) {
        // Red marks the part to be repainted, so a pixel the paint skips stays red and is counted.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        // FALSE asks for no background erase, so the paint itself has to cover the red.
        InvalidateRect(editor, &r, FALSE);
        UpdateWindow(editor);
        std::vector<uint32_t> again = GrabPixels(dc, kW, kH);
        int differ = 0;
        // Compares the whole view, so damage outside the invalidated rectangle counts too.
        for (size_t i = 0; i < full.size(); ++i) differ += again[i] != full[i];
        EXPECT_EQ(0, differ) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

}  // namespace
