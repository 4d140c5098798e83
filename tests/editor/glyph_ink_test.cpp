// The words of the bundled sample whose glyphs look heavier than their
// neighbours ("f" of Liberation Serif, "I" of Liberation Mono) are painted by
// the window procedure exactly as one ExtTextOutA of the word in the same
// font at the same advances draws them: no glyph is drawn twice, neither by a
// full repaint nor by repaints of part of a line, nor after a selection was
// shown and taken away.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "editor/editor_classes.h"
#include "store/colour_table.h"
#include "store/edit_instance.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/recorder.h"
#include "tests/common/source_path.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kW = 800, kH = 580;

// Where a word of the document lies on the view.
struct WordPlace {
    BlockRef line;
    int top = 0, height = 0, ascent = 0;
    std::vector<int> xs;  // x of each column of the word and of the column after it
    LOGFONTA font = {};
    COLORREF colour = 0;
};

class SampleGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, parent.hwnd(),
                                 (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
        std::string path = SourcePath("samples/sample.rtf");
        ASSERT_EQ(1, SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()));
        HideCaret(editor);
    }
    void TearDown() override {
        if (editor) DestroyWindow(editor);
    }
    std::vector<uint32_t> Painted() {
        UpdateWindow(editor);
        HDC dc = GetDC(editor);
        std::vector<uint32_t> px = GrabPixels(dc, kW, kH);
        ReleaseDC(editor, dc);
        return px;
    }
    // Finds the first line holding the word and measures it as caret
    // placement does.
    bool Find(const char* word, WordPlace* out) {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        PagedHeap* heap = inst->heap;
        BlockRef r = FirstLineRef(ts, inst.get(), heap);
        int top = 0;
        for (int guard = 0; guard < 200; ++guard) {
            TextLine l;
            if (!ReadLine(ts, inst.get(), heap, r.block, r.offset, &l)) return false;
            bool visible = LineIsVisible(inst.get(), &l);
            if (visible && l.UsedLen && l.text) {
                std::string s((const char*)BlockLock(heap, l.text), l.UsedLen);
                BlockUnlock(heap, l.text);
                size_t at = s.find(word);
                if (at != std::string::npos) {
                    out->line = r;
                    out->top = top;
                    out->height = l.ascent + l.descent;
                    out->ascent = l.ascent;
                    for (size_t c = at; c <= at + strlen(word); ++c)
                        out->xs.push_back(
                            CalcCaretX(ts, inst.get(), heap, nullptr, r.block, r.offset, &l, (uint16_t)c));
                    uint16_t runStart = 0, rb = 0, ro = 0;
                    FindStyleRun(ts, heap, &l, (uint16_t)at, &runStart, &rb, &ro);
                    StyleRun run = *RunCacheGet(ts, heap, inst.get(), rb, ro);
                    FontRecord* f = ts->fontTable->LockRecord((uint16_t)run.font);
                    out->font = f->half[kFontScreen].lf;
                    ts->fontTable->UnlockRecord((uint16_t)run.font);
                    out->colour = ColorTableEntry(ts, inst.get(), run.color);
                    PoolCacheRelease(ts, heap);
                    return true;
                }
            }
            if (visible) top += l.ascent + l.descent;
            if (IsLastLine(r.block, r.offset)) break;
            r = {l.nextBlock, l.nextOffset};
        }
        PoolCacheRelease(ts, heap);
        return false;
    }
    // Pixels of the word's span that differ between the painted view and the
    // word drawn once, opaque, by ExtTextOutA at the same advances.
    int DiffersFromOnceDrawn(const std::vector<uint32_t>& got, const char* word, const WordPlace& w) {
        const int right = w.xs.back();
        uint32_t b = got[(w.top + w.height / 2) * kW + kW - 2];  // the view's background right of the text
        COLORREF back = RGB((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
        MemorySurface once(kW, kH);
        once.Fill(back);
        HFONT font = CreateFontIndirectA(&w.font);
        HGDIOBJ old = SelectObject(once.dc, font);
        TEXTMETRICA tm;
        GetTextMetricsA(once.dc, &tm);
        SetBkColor(once.dc, back);
        SetTextColor(once.dc, w.colour);
        std::vector<INT> dx;
        for (size_t c = 0; c + 1 < w.xs.size(); ++c) dx.push_back(w.xs[c + 1] - w.xs[c]);
        RECT span = {w.xs[0], w.top, right, w.top + w.height};
        ExtTextOutA(once.dc, w.xs[0], w.top + w.ascent - tm.tmAscent, ETO_OPAQUE | ETO_CLIPPED, &span, word,
                    (UINT)strlen(word), dx.data());
        GdiFlush();
        SelectObject(once.dc, old);
        DeleteObject(font);
        int n = 0, ink = 0;
        for (int y = span.top; y < span.bottom; ++y)
            for (int x = span.left; x < span.right; ++x) {
                uint32_t o = once.bits[y * kW + x] & 0xFFFFFF;
                n += got[y * kW + x] != o;
                ink += o != (b & 0xFFFFFF);
            }
        EXPECT_GT(ink, 0) << word << " drawn once shows no ink";
        return n;
    }

    ParentRecorder parent{840, 640};
    HWND editor = nullptr;
};

const char* const kWords[] = {"fuentes", "Importe", "justificado", "p\xE1rrafo"};

TEST_F(SampleGlyphs, HeavyLookingWordsArePaintedAsOneDrawingOfThem) {
    struct Repaint {
        const char* name;
        int how;  // 0 whole view erased, 1 whole view not erased, 2 from inside the word, 3 after a selection
    };
    const Repaint repaints[] = {
        {"whole view, erased", 0},
        {"whole view twice, not erased", 1},
        {"the line from the word's second column", 2},
        {"after select all and Home", 3},
    };
    for (const char* word : kWords) {
        WordPlace w;
        ASSERT_TRUE(Find(word, &w)) << word;
        ASSERT_GE(w.xs.size(), 3u);
        for (const Repaint& rp : repaints) {
            if (rp.how == 0) {
                InvalidateRect(editor, nullptr, TRUE);
            } else if (rp.how == 1) {
                InvalidateRect(editor, nullptr, FALSE);
                UpdateWindow(editor);
                InvalidateRect(editor, nullptr, FALSE);
            } else if (rp.how == 2) {
                RECT part = {w.xs[1], w.top, kW, w.top + w.height};
                InvalidateRect(editor, &part, FALSE);
            } else {
                SendMessageA(editor, LX_SELECTALL, 0, 0);
                EXPECT_NE(0, DiffersFromOnceDrawn(Painted(), word, w)) << word << ": the selection is not shown";
                SendMessageA(editor, WM_KEYDOWN, VK_HOME, 0);
                SendMessageA(editor, WM_KEYUP, VK_HOME, 0xC0000001);
                HideCaret(editor);
                InvalidateRect(editor, nullptr, FALSE);
            }
            EXPECT_EQ(0, DiffersFromOnceDrawn(Painted(), word, w)) << word << ": " << rp.name;
        }
    }
}

}  // namespace
