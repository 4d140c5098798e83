// The view's drawing primitives on memory bitmaps and on an editor's window
// DC: the background brush from the parent and its nearest-colour cache, the
// background bitmap, dotted frames, grey text through the exported callback,
// word-wrapped field text, and input fields as the line painter draws them.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "editor/draw_prims.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/line_paint.h"
#include "editor/message_table.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "tests/common/recorder.h"

namespace {

// A 32-bit DIB section selected into a memory DC, white at first.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    // Points into the bitmap's own pixel memory, so it is valid only until bmp is deleted and is
    // never freed separately.
    uint32_t* bits = nullptr;
    int w, h;
    Canvas(int width, int height) : w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so row 0 comes first in memory and pixel
        // (x, y) is bits[y * w + x]. With 32 bits per pixel the rows need no padding, which that
        // index also relies on.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
        old = SelectObject(dc, bmp);
        Fill(RGB(255, 255, 255));
    }
    ~Canvas() {
        // The bitmap has to leave the DC before it is deleted, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    void Fill(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r = {0, 0, w, h};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Returns the pixel as 0xRRGGBB, the byte order of a DIB and the reverse of a COLORREF: a
    // canvas filled with RGB(255, 0, 0) reads as 0xFF0000 here. The unused top byte is masked off.
    // There is no bounds check.
    uint32_t at(int x, int y) {
        // GDI may batch drawing calls, so they are flushed before the memory is read directly.
        GdiFlush();
        return bits[(size_t)y * w + x] & 0xFFFFFF;
    }
    // A snapshot by value, so later drawing does not change it. The pixels are unmasked, so
    // comparing two snapshots compares the top bytes too.
    std::vector<uint32_t> Pixels() {
        GdiFlush();
        return std::vector<uint32_t>(bits, bits + (size_t)w * h);
    }
    // Counts the pixels that are not white in a rectangle whose right and bottom edges are
    // excluded. It is a measure of drawing only on a canvas with a white background.
    int Ink(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) != 0xFFFFFF;
        return n;
    }
};

// Each test gets a real editor window under a recording parent. The editor's instance stays locked
// from SetUp to TearDown, so tests can set its fields and flags directly between drawing calls.
class Prims : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers only the request for a background brush and counts it. While answer is null the
        // reply is zero, which the first test uses as the case of a parent that gives no brush.
        parent.onMessage = [this](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            ++asked;
            *r = (LRESULT)answer;
            return true;
        };
        // A child window is visible only while its parent is, and the tests that read pixels back
        // from the editor's DC need it visible.
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 120, parent.hwnd(),
                                 (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        // The editor keeps the global handle of its instance in its window memory at offset 0.
        handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
        inst = (EditInstance*)GlobalLock(handle);
        ASSERT_TRUE(inst);
        inst->viewWidth = 300;
        inst->viewHeight = 120;
    }
    // The pool cache is released while the instance is still locked, because the call reaches into
    // its store and heap. The window goes next and the brushes last, so a brush handed out as the
    // parent's answer outlives the editor. The null checks cover a SetUp that stopped early.
    void TearDown() override {
        if (inst) {
            PoolCacheRelease(&inst->store, inst->heap);
            GlobalUnlock(handle);
        }
        if (editor) DestroyWindow(editor);
        for (HBRUSH b : made) DeleteObject(b);
    }
    // The fixture owns the brush and deletes it in TearDown; tests must not delete it themselves.
    HBRUSH Brush(COLORREF c) {
        made.push_back(CreateSolidBrush(c));
        return made.back();
    }
    // Copies the screen font description out while the record is locked, so the caller holds no
    // lock.
    LOGFONTA Font() {
        FontRecord* rec = inst->store.fontTable->LockRecord(inst->insFont);
        LOGFONTA lf = rec->half[kFontScreen].lf;
        inst->store.fontTable->UnlockRecord(inst->insFont);
        return lf;
    }

    ParentRecorder parent;
    HBRUSH answer = nullptr;
    int asked = 0;
    std::vector<HBRUSH> made;
    HWND editor = nullptr;
    HGLOBAL handle = nullptr;
    EditInstance* inst = nullptr;
};

TEST_F(Prims, BackgroundBrushFromTheParentWithTheNearestColourCached) {
    HDC wdc = GetDC(editor);
    HBRUSH b = nullptr;
    COLORREF c = 0;
    // No answer: the class's brush and its colour.
    GetBackgroundBrush(editor, wdc, inst, &b, &c);
    EXPECT_EQ(1, asked);
    LOGBRUSH lb;
    // GetObject returns the number of bytes it stored, so a full LOGBRUSH proves that the handle
    // is a live brush.
    ASSERT_EQ((int)sizeof lb, GetObjectA(b, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, c);
    EXPECT_EQ((HBRUSH)GetClassLongPtrA(editor, GCLP_HBRBACKGROUND), b);
    // A colour the display shows exactly: the parent's own brush.
    answer = Brush(RGB(10, 120, 230));
    GetBackgroundBrush(editor, wdc, inst, &b, &c);
    EXPECT_EQ(answer, b);
    EXPECT_EQ(RGB(10, 120, 230), c);
    ReleaseDC(editor, wdc);
    // On a monochrome DC the colour is not shown exactly: a solid brush of
    // the nearest colour, kept and reused while that colour stays.
    HDC mono = CreateCompatibleDC(nullptr);
    // A new memory DC holds a one-pixel monochrome bitmap, so this dark grey can only map to
    // another colour. The assertion on nearest makes sure of that before the cache is tested.
    answer = Brush(RGB(0x40, 0x40, 0x40));
    COLORREF nearest = GetNearestColor(mono, RGB(0x40, 0x40, 0x40));
    ASSERT_NE(RGB(0x40, 0x40, 0x40), nearest);
    GetBackgroundBrush(editor, mono, inst, &b, &c);
    EXPECT_NE(answer, b);
    EXPECT_EQ(nearest, c);
    ASSERT_EQ((int)sizeof lb, GetObjectA(b, sizeof lb, &lb));
    EXPECT_EQ(nearest, lb.lbColor);
    HBRUSH first = b;
    answer = Brush(RGB(0x30, 0x30, 0x30));
    // The second grey differs from the first but must map to the same nearest colour, otherwise
    // the reuse check below would prove nothing.
    ASSERT_EQ(nearest, GetNearestColor(mono, RGB(0x30, 0x30, 0x30)));
    GetBackgroundBrush(editor, mono, inst, &b, &c);
    EXPECT_EQ(first, b) << "the same nearest colour reuses the kept brush";
    DeleteDC(mono);
    // The grey background flag: the light grey stock brush, without asking.
    inst->flagsA |= FlagA_GreyBackground;
    // The counter is never reset, so the check compares it with its value just before the call.
    int before = asked;
    // The null DC means that this case has to be settled without matching a colour against a
    // device.
    GetBackgroundBrush(editor, nullptr, inst, &b, &c);
    EXPECT_EQ(before, asked);
    EXPECT_EQ((HBRUSH)GetStockObject(LTGRAY_BRUSH), b);
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), c);
    // Field shading on a grey background is white.
    inst->flagsA |= FlagA_FieldShading;
    GetFieldBackgroundBrush(editor, nullptr, inst, &b, &c);
    EXPECT_EQ((HBRUSH)GetStockObject(WHITE_BRUSH), b);
}

TEST_F(Prims, BackgroundBitmapIsAnchoredAtTheDocumentAndNotTiled) {
    Canvas pic(40, 30), view(100, 80);
    pic.Fill(RGB(255, 0, 0));
    // Made compatible with pic.dc because that DC has a 32-bit bitmap selected; a fresh memory DC
    // would give a monochrome bitmap.
    HBITMAP copy = CreateCompatibleBitmap(pic.dc, 40, 30);
    HDC mem = CreateCompatibleDC(pic.dc);
    HGDIOBJ old = SelectObject(mem, copy);
    BitBlt(mem, 0, 0, 40, 30, pic.dc, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so the copy is released here before the
    // drawing code receives it.
    SelectObject(mem, old);
    DeleteDC(mem);
    HBRUSH blue = Brush(RGB(0, 0, 255));
    LongPos top;
    LongPosSetLong(&top, 5);
    RECT all = {0, 0, 100, 80};
    // The view starts 10 pixels right of and 5 below the document's origin, so view pixel (x, y)
    // shows picture pixel (x + 10, y + 5). Of the 40 by 30 picture, 30 columns and 25 rows remain,
    // and the brush fills the rest.
    DrawBitmapClipped(view.dc, &all, 10, top, copy, blue);
    const uint32_t red = 0xFF0000, blu = 0x0000FF;  // pixels are 0xRRGGBB
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(x < 30 && y < 25 ? red : blu, view.at(x, y)) << x << "," << y;
    // Scrolled further than the picture: all brush.
    LongPosSetLong(&top, 40);
    // Black is neither the picture's nor the brush's colour, so a pixel left unpainted would show.
    view.Fill(RGB(0, 0, 0));
    DrawBitmapClipped(view.dc, &all, 0, top, copy, blue);
    EXPECT_EQ(blu, view.at(5, 5));
    // Through the editor: the line background follows the bitmap.
    inst->backBitmap = copy;
    inst->hOrigin = 0;
    LongPosSetLong(&inst->viewTop, 0);
    view.Fill(RGB(0, 0, 0));
    // With both origins at zero the picture ends at column 39 and row 29, inside this rectangle.
    // The probes sit on both sides of that corner.
    RECT part = {20, 10, 60, 50};
    FillLineBackground(view.dc, &part, inst, blue);
    EXPECT_EQ(red, view.at(20, 10));
    EXPECT_EQ(red, view.at(39, 29));
    EXPECT_EQ(blu, view.at(40, 29));
    EXPECT_EQ(blu, view.at(39, 30));
    EXPECT_EQ(0u, view.at(61, 10)) << "nothing outside the rectangle";
    // Detached before the bitmap is deleted, so the instance does not keep a dead handle into
    // TearDown.
    inst->backBitmap = nullptr;
    DeleteObject(copy);
}

TEST_F(Prims, DottedFrameTwiceLeavesTheScreenUnchanged) {
    Canvas c(50, 40);
    HBRUSH green = Brush(RGB(0, 160, 0));
    RECT inner = {10, 10, 30, 20};
    FillRect(c.dc, &inner, green);
    std::vector<uint32_t> before = c.Pixels();
    // The right and bottom edges are excluded, so the frame's last column is 34 and its last row
    // 25. The green block lies wholly inside and must stay untouched.
    RECT frame = {5, 6, 35, 26};
    DrawDottedFrame(c.dc, &frame);
    std::vector<uint32_t> once = c.Pixels();
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            bool edge = (y == 6 || y == 25) ? (x >= 5 && x < 35) : (y > 6 && y < 25 && (x == 5 || x == 34));
            bool differs = once[(size_t)y * 50 + x] != before[(size_t)y * 50 + x];
            ASSERT_EQ(edge, differs) << x << "," << y;
            changed += differs;
        }
    // Two rows of 30 pixels with the corners, and two columns of 18 for rows 7 to 24, make 96.
    EXPECT_EQ(2 * 30 + 2 * 18, changed);
    // Drawing the same frame again must restore each pixel, which lets a caller erase a frame
    // without saving what was under it.
    DrawDottedFrame(c.dc, &frame);
    EXPECT_EQ(before, c.Pixels());
    // The drag bar comes and goes the same way through its message.
    HDC wdc = GetDC(editor);
    RECT bar = {100, 0, 101, 60};  // the fourth value is the bar's height
    // The bar is detected as a change from white, so the window is whitened first, and the next
    // check confirms that its pixels can be read back.
    PatBlt(wdc, 0, 0, 300, 120, WHITENESS);
    ASSERT_EQ(0xFFFFFFu, GetPixel(wdc, 100, 30) & 0xFFFFFF);
    EXPECT_EQ(0, SendMessageA(editor, LX_DRAGRECT, 0, (LPARAM)&bar));
    EXPECT_NE(0xFFFFFFu, GetPixel(wdc, 100, 30) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, GetPixel(wdc, 100, 61) & 0xFFFFFF);
    RECT moved = {150, 0, 151, 60};
    // The editor has to remember the last bar: a new rectangle erases the old one before drawing,
    // and a null pointer, sent below, only erases.
    SendMessageA(editor, LX_DRAGRECT, 0, (LPARAM)&moved);
    EXPECT_EQ(0xFFFFFFu, GetPixel(wdc, 100, 30) & 0xFFFFFF) << "the old bar is erased";
    EXPECT_NE(0xFFFFFFu, GetPixel(wdc, 150, 30) & 0xFFFFFF);
    SendMessageA(editor, LX_DRAGRECT, 0, 0);
    EXPECT_EQ(0xFFFFFFu, GetPixel(wdc, 150, 30) & 0xFFFFFF);
    ReleaseDC(editor, wdc);
}

TEST_F(Prims, GreyTextGoesThroughTheExportedCallback) {
    Canvas c(120, 30);
    LOGFONTA lf = Font();
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(c.dc, f);
    RECT r = {4, 2, 110, 28};
    DrawGrayText(c.dc, 6, 4, 0, &r, "Grey", 4, nullptr);
    int grey = 0, other = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            uint32_t p = c.at(x, y);
            // Equal components make this value the same in COLORREF and DIB byte order.
            if (p == 0x808080) {
                ++grey;
            } else if (p != 0xFFFFFF) {
                ++other;
            }
        }
    // A low threshold that shows text was drawn without depending on the font's exact shapes.
    EXPECT_GT(grey, 10);
    EXPECT_EQ(0, other) << "grey text is drawn in one grey";
    EXPECT_EQ(0, c.Ink(0, 0, 4, 30)) << "nothing left of the rectangle";
    SelectObject(c.dc, old);
    DeleteObject(f);
    // The callback is exported by the library under its plain name.
    const char* dir = getenv("KV_BIN_DIR");
    std::string path = std::string(dir ? dir : ".") + "\\kvrtc60.dll";
    for (char& ch : path)
        if (ch == '/') ch = '\\';
    // The flag maps the library without running its entry point or loading its imports, which is
    // enough to look up an export.
    HMODULE dll = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    // The second attempt puts drive Z: in front, where Wine by default shows the host's root
    // directory, for a path that has no drive letter.
    if (!dll) dll = LoadLibraryExA(("Z:" + path).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(dll) << path;
    EXPECT_TRUE(GetProcAddress(dll, "GrayOutputFunc"));
    FreeLibrary(dll);
}

TEST_F(Prims, WrappedTextBreaksAfterTheLastSpaceWithinTheLimit) {
    FontRecord* rec = inst->store.fontTable->LockRecord(inst->insFont);
    ASSERT_TRUE(rec);
    // A copy, so the widths and metrics stay usable after the record is unlocked.
    FontRecord font = *rec;
    inst->store.fontTable->UnlockRecord(inst->insFont);
    const char* text = "alpha beta";
    auto printerWidth = [&](const char* s, int n) {
        int32_t w = 0;
        // The cast keeps characters above 0x7F from becoming negative indexes.
        for (int i = 0; i < n; ++i) w += font.half[kFontPrinter].widths[(uint8_t)s[i]];
        return w;
    };
    auto screenWidth = [&](const char* s, int n) {
        int32_t w = 0;
        for (int i = 0; i < n; ++i) w += font.half[kFontScreen].widths[(uint8_t)s[i]];
        return w;
    };
    // The limit ends inside "beta".
    int32_t limit = printerWidth(text, 6) + printerWidth("be", 2);
    const PackedTextMetric& tm = font.half[kFontScreen].tm;
    int32_t lh = tm.tmAscent + tm.tmDescent;
    LOGFONTA lf = font.half[kFontScreen].lf;
    HFONT f = CreateFontIndirectA(&lf);
    auto draw = [&](Canvas& c, int right, int32_t box) {
        HGDIOBJ old = SelectObject(c.dc, f);
        RECT r = {0, 0, c.w, c.h};
        DrawWrappedText(inst, &font, box, limit, c.dc, 10, 3, ETO_CLIPPED, &r, text, 10, lh, 0, right);
        SelectObject(c.dc, old);
    };
    // Draws the expected picture with plain text calls, one word per line at a given x, so the
    // comparison covers both the break and the positions.
    auto reference = [&](Canvas& c, int x1, int x2) {
        HGDIOBJ old = SelectObject(c.dc, f);
        ExtTextOutA(c.dc, x1, 3, 0, nullptr, "alpha", 5, nullptr);
        ExtTextOutA(c.dc, x2, 3 + lh, 0, nullptr, "beta", 4, nullptr);
        SelectObject(c.dc, old);
    };
    Canvas got(200, 60), want(200, 60);
    draw(got, 0, 0);
    reference(want, 10, 10);
    EXPECT_EQ(want.Pixels(), got.Pixels()) << "second line starts with the second word";
    // Right-aligned: the first line ends at the box's right edge without the space.
    Canvas gotR(200, 60), wantR(200, 60);
    int32_t box = 150;
    draw(gotR, 1, box);
    // Each line starts at the box's right edge, 10 + 150, less the screen width of its word.
    // Counting the space after "alpha" would move the first line left by the width of a space.
    reference(wantR, 10 + box - screenWidth("alpha", 5), 10 + box - screenWidth("beta", 4));
    EXPECT_EQ(wantR.Pixels(), gotR.Pixels());
    DeleteObject(f);
}

TEST_F(Prims, WrappedTextEndsLinesAtCarriageReturnsShownAsMarks) {
    FontRecord* rec = inst->store.fontTable->LockRecord(inst->insFont);
    ASSERT_TRUE(rec);
    FontRecord font = *rec;
    inst->store.fontTable->UnlockRecord(inst->insFont);
    const PackedTextMetric& tm = font.half[kFontScreen].tm;
    int32_t lh = tm.tmAscent + tm.tmDescent;
    LOGFONTA lf = font.half[kFontScreen].lf;
    HFONT f = CreateFontIndirectA(&lf);
    // A writable array rather than a literal, so the buffer can be compared afterwards even if
    // drawing changes it for a while.
    char text[] = "ab\r\ncd";
    inst->flagsA |= FlagA_ParaMarksShown;
    Canvas got(120, 50), want(120, 50);
    HGDIOBJ old = SelectObject(got.dc, f);
    RECT r = {0, 0, 120, 50};
    // The width limit is the largest 32-bit value, so only the carriage return can end the first
    // line.
    DrawWrappedText(inst, &font, 0, 0x7FFFFFFF, got.dc, 4, 2, ETO_CLIPPED, &r, text, 6, lh, 0, 0);
    SelectObject(got.dc, old);
    EXPECT_STREQ("ab\r\ncd", text) << "the text is unchanged";
    old = SelectObject(want.dc, f);
    // 0xB6 is the paragraph sign in the Windows Latin code page. One mark stands for the whole CR
    // LF pair, and the line feed draws nothing.
    ExtTextOutA(want.dc, 4, 2, 0, nullptr, "ab\xB6", 3, nullptr);
    ExtTextOutA(want.dc, 4, 2 + lh, 0, nullptr, "cd", 2, nullptr);
    SelectObject(want.dc, old);
    EXPECT_EQ(want.Pixels(), got.Pixels());
    DeleteObject(f);
}

// An input field in a line, painted by the line painter.
TEST_F(Prims, InputFieldsAreFramedAndGreyWhileInvisibleAndPlainWhenVisible) {
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    PrinterInfo info;
    MeasurePrinterInfo(inst, nullptr, &info);
    uint16_t b = 0, o = 0;
    // On return b and o address the new line, and the lookups and the painting below use them.
    ASSERT_EQ(1, InsertLineAfter(editor, ts, inst, heap, &b, &o, 0, LineDisplay | LineHardEnd));
    const char* own = "Name";
    // The field's own text is stored with the object, so the block is four bytes larger than the
    // structure. The text has no terminator; textLen gives its length.
    BlockHandle obj = BlockAlloc(heap, sizeof(FieldObject) + 4);
    ASSERT_TRUE(obj);
    auto fo = (FieldObject*)BlockLock(heap, obj);
    memset(fo, 0, sizeof *fo);
    fo->font = (int16_t)inst->insFont;
    fo->width = (uint16_t)kvconv::ScreenToPrinter(80, (int32_t)info.scaleX);
    fo->textLen = 4;
    fo->flags = 0;  // not visible: framed and grey while invisible fields are shown
    memcpy(FieldOwnText(fo), own, 4);
    BlockUnlock(heap, obj);
    // The line's text is a single anchor byte that stands for the field; the visible characters
    // come from the object.
    BlockHandle text = BlockReAllocRetry(editor, ts, heap, 0, 1);
    *(uint8_t*)BlockLock(heap, text) = AnchorField;
    BlockUnlock(heap, text);
    TextLine* l = LineCacheGet(ts, heap, inst, b, o);
    l->text = text;
    l->UsedLen = 1;
    // The line's one run covers the anchor byte and carries the handle of the field object, which
    // links the line to the field.
    StyleRun* run = RunCacheGet(ts, heap, inst, l->firstRunBlock, l->firstRunOffset);
    run->type = 12;
    run->wStyleLen = 1;
    run->object = obj;
    // Copied after the text and run are set, so the painter receives the finished line.
    TextLine line = *LineCacheGet(ts, heap, inst, b, o);
    // Converted back from printer units instead of assuming 80, because the two conversions may
    // round.
    int32_t fieldWidth = kvconv::PrinterToScreen(fo->width, (int32_t)info.scaleX);
    int h = line.ascent + line.descent;

    // Paints the same line each time, so the differences between the canvases come only from the
    // flags changed in between.
    auto paint = [&](Canvas& c) {
        RECT r = {0, 0, c.w, h};
        PaintLine(editor, c.dc, &r, ts, inst, heap, &inst->selection, nullptr, b, o, &line, 0, 0, 0, 0,
                  (HBRUSH)GetStockObject(WHITE_BRUSH), RGB(255, 255, 255));
    };
    // Invisible and not shown: only background.
    Canvas hidden(200, h);
    // Starting from red shows that the painter really covers the area with white and does not
    // merely skip the field.
    hidden.Fill(RGB(255, 0, 0));
    paint(hidden);
    EXPECT_EQ(0, hidden.Ink(0, 0, 200, h));
    // Shown: a dotted frame around the field and grey text.
    inst->flagsA |= FlagA_InvisibleFieldsShown;
    Canvas framed(200, h);
    paint(framed);
    int grey = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t p = framed.at(x, y);
            grey += p == 0x808080;
            if (x >= fieldWidth) {
                ASSERT_EQ(0xFFFFFFu, p) << "right of the field " << x << "," << y;
            }
        }
    EXPECT_GT(grey, 5);
    int dots = 0;
    // Counts black pixels in the top row, where the frame's upper edge lies. The two bounds below
    // accept any dot pattern but reject both a missing and a solid line.
    for (int x = 0; x < fieldWidth; ++x) dots += framed.at(x, 0) == 0;
    EXPECT_GT(dots, fieldWidth / 4) << "a dotted top edge";
    EXPECT_LT(dots, fieldWidth) << "dotted, not solid";
    // Visible: the own text in the run's colour, no frame.
    fo = (FieldObject*)BlockLock(heap, obj);
    fo->flags = FieldVisible;
    BlockUnlock(heap, obj);
    // Cleared explicitly, so the plain case does not depend on the flags the instance started
    // with.
    inst->flagsA &= (uint16_t)~FlagA_FieldShading;
    Canvas plain(200, h);
    paint(plain);
    grey = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 200; ++x) grey += plain.at(x, y) == 0x808080;
    EXPECT_EQ(0, grey);
    EXPECT_GT(plain.Ink(0, 0, fieldWidth, h), 0);
    // Probes the top row, where the frame was drawn before.
    EXPECT_EQ(0xFFFFFFu, plain.at(fieldWidth / 2, 0)) << "no frame";
    // With field shading a visible field stands on the shading colour.
    inst->flagsA |= FlagA_FieldShading;
    Canvas shaded(200, h);
    paint(shaded);
    // The top row is probed again to read the shading colour, and the next check, two pixels past
    // the field, shows that the shading ends with it.
    EXPECT_EQ(0xC0C0C0u, shaded.at(fieldWidth / 2, 0));
    EXPECT_EQ(0xFFFFFFu, shaded.at(fieldWidth + 2, 0));
}

}  // namespace
