// Pictures drawn by the editor's painter, compared pixel by pixel with GDI
// drawing the same picture at the same place and size; the picture messages
// (sizing option, size, offsets) and the clipboard's picture conversions.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "store/picture_render.h"
#include "store/picture_size.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

constexpr int kPicW = 24, kPicH = 16;

COLORREF PatternAt(int x, int y) { return RGB((x * 37) & 0xFF, (y * 53 + 40) & 0xFF, ((x + y) * 23) & 0x7F); }

// A 32-bit bitmap with a pattern no row or column repeats.
HBITMAP MakePattern(int w, int h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto px = (uint32_t*)bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = PatternAt(x, y);
            px[y * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return b;
}

// The pixels of a rectangle of a context.
std::vector<uint32_t> Region(HDC from, int x, int y, int w, int h) {
    MemorySurface copy(w, h);
    BitBlt(copy.dc, 0, 0, w, h, from, x, y, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> px(copy.bits, copy.bits + w * h);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

std::vector<uint32_t> Pixels(const MemorySurface& s) {
    GdiFlush();
    std::vector<uint32_t> px(s.bits, s.bits + s.width * s.height);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

// How many pixels differ.
int Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class PicturePaint : public ::testing::Test {
protected:
    void SetUp() override {
        parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = 0;
            return true;
        };
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), 0);
        ASSERT_TRUE(editor);
        pattern = MakePattern(kPicW, kPicH);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"ab");
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        if (pattern) DeleteObject(pattern);
    }
    void Goto(uint32_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    void InsertPattern() {
        Goto(1, 0);
        ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)pattern, 0));
        Goto(1, 0);
    }
    // The picture record at the caret, copied.
    PictureObject Record() {
        PictureObject out = {};
        InstanceView inst(editor);
        TextLine* line = LineCacheGet(&inst->store, inst->heap, inst.get(), inst->caretLine.block,
                                      inst->caretLine.offset);
        if (!line) return out;
        uint16_t start, rb, ro;
        FindStyleRun(&inst->store, inst->heap, line, inst->caretColumn, &start, &rb, &ro);
        StyleRun* run = RunCacheGet(&inst->store, inst->heap, inst.get(), rb, ro);
        if (run && run->type == RunPicture) {
            auto p = (const PictureObject*)BlockLock(inst->heap, run->object);
            if (p) {
                out = *p;
                BlockUnlock(inst->heap, run->object);
            }
        }
        PoolCacheRelease(&inst->store, inst->heap);
        return out;
    }
    // The top-left of the picture's item in the window.
    POINT Place() {
        PictureObject o = Record();
        InstanceView inst(editor);
        TextLine* line = LineCacheGet(&inst->store, inst->heap, inst.get(), inst->caretLine.block,
                                      inst->caretLine.offset);
        int ascent = line ? line->ascent : 0;
        PoolCacheRelease(&inst->store, inst->heap);
        int top = inst->caretLineY + (ascent > o.above ? ascent - o.above : 0);
        return POINT{inst->caretX, top};
    }
    // The picture's pixels as the editor paints them, with the caret moved
    // off it first (a picture at the caret shows its frame) and back after.
    std::vector<uint32_t> Painted(int w, int h) {
        POINT at = Place();
        uint32_t column = CaretOf(editor).column;
        Goto(0, 0);
        CheckedSend(editor, LX_KEYDOWN, VK_HOME, 0);
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
        HDC dc = GetDC(editor);
        auto px = Region(dc, at.x, at.y, w, h);
        ReleaseDC(editor, dc);
        Goto(column, 0);
        return px;
    }
    // The pattern as GDI draws it stretched to (w, h).
    std::vector<uint32_t> Expected(int w, int h, int srcX = 0, int srcY = 0, int srcW = kPicW, int srcH = kPicH) {
        MemorySurface s(w, h);
        s.Fill(RGB(255, 255, 255));
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, pattern);
        SetStretchBltMode(s.dc, COLORONCOLOR);
        StretchBlt(s.dc, 0, 0, w, h, mem, srcX, srcY, srcW, srcH, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return Pixels(s);
    }
    void Check() {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    HBITMAP pattern = nullptr;
};

// A bitmap handle goes in at its natural size and paints as GDI draws it;
// twice the size through the size message paints it stretched, the size
// reads back and the line grows with it.
TEST_F(PicturePaint, BitmapHandlePaintsAsGdiAndStretches) {
    InsertPattern();
    PictureObject o = Record();
    ASSERT_EQ(kPicW, o.width);
    ASSERT_EQ(kPicH, o.above);
    EXPECT_EQ(0, Differ(Expected(kPicW, kPicH), Painted(kPicW, kPicH)));
    uint32_t size = (uint32_t)CheckedSend(editor, LX_GETPICTURESIZE, 0, 0);
    ASSERT_NE(kNoPictureSize, size);
    uint16_t w = LOWORD(size), h = HIWORD(size);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTURESIZE, 0, MAKELPARAM(2 * w, 2 * h)));
    Check();
    uint32_t back = (uint32_t)CheckedSend(editor, LX_GETPICTURESIZE, 0, 0);
    // Up to the rounding of the two conversions, which both cut: less than
    // a screen pixel each way.
    EXPECT_NEAR(2 * w, LOWORD(back), 2 * w / kPicW);
    EXPECT_NEAR(2 * h, HIWORD(back), 2 * h / kPicH);
    o = Record();
    EXPECT_NEAR(2 * kPicW, o.width, 1);
    EXPECT_NEAR(2 * kPicH, o.above, 1);
    {
        InstanceView inst(editor);
        EXPECT_GE(inst->caretHeight, o.above);
    }
    EXPECT_EQ(0, Differ(Expected(o.width, o.above), Painted(o.width, o.above)));
}

// The same picture from a BMP file paints the same pixels.
TEST_F(PicturePaint, BmpFilePaintsAsGdi) {
    // The file: the pattern as a 24-bit BMP.
    BITMAPINFOHEADER bh = {};
    bh.biSize = sizeof bh;
    bh.biWidth = kPicW;
    bh.biHeight = kPicH;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    const int stride = (kPicW * 3 + 3) & ~3;
    std::string bits(stride * kPicH, '\0');
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            COLORREF c = PatternAt(x, kPicH - 1 - y);
            bits[y * stride + x * 3] = (char)GetBValue(c);
            bits[y * stride + x * 3 + 1] = (char)GetGValue(c);
            bits[y * stride + x * 3 + 2] = (char)GetRValue(c);
        }
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bh;
    fh.bfSize = fh.bfOffBits + (DWORD)bits.size();
    std::string file((const char*)&fh, sizeof fh);
    file += std::string((const char*)&bh, sizeof bh) + bits;
    std::string path = TempPath("pic", "pattern.bmp");
    WriteBytes(path, file);
    Goto(1, 0);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREFILE, 1, (LPARAM)path.c_str()));
    DeleteFileA(path.c_str());
    Goto(1, 0);
    ASSERT_EQ(kPicW, Record().width);
    EXPECT_EQ(0, Differ(Expected(kPicW, kPicH), Painted(kPicW, kPicH)));
    Check();
}

// A metafile plays into its item as GDI plays it into a rectangle of the
// same size.
TEST_F(PicturePaint, MetafilePaintsAsGdi) {
    auto record = []() {
        HDC m = CreateMetaFileA(nullptr);
        SetWindowOrgEx(m, 0, 0, nullptr);
        SetWindowExtEx(m, 40, 20, nullptr);
        HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 200));
        RECT a = {0, 0, 20, 20}, b = {20, 0, 40, 20};
        FillRect(m, &a, red);
        FillRect(m, &b, blue);
        DeleteObject(red);
        DeleteObject(blue);
        return CloseMetaFile(m);
    };
    const int w = 40, h = 20;
    Goto(1, 0);
    {
        InstanceView inst(editor);
        ASSERT_EQ(1, InsertMetafilePicture(editor, &inst->store, inst.get(), inst->heap, &inst->selection, nullptr,
                                           record(), 0, PictureResizable, w, h, w, h, nullptr));
    }
    Goto(1, 0);
    ASSERT_EQ(w, Record().width);
    MemorySurface s(w, h);
    s.Fill(RGB(255, 255, 255));
    HMETAFILE mf = record();
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetViewportExtEx(s.dc, w, h, nullptr);
    PlayMetaFile(s.dc, mf);
    DeleteMetaFile(mf);
    std::vector<uint32_t> expected = Pixels(s);
    EXPECT_EQ(0, Differ(expected, Painted(w, h)));
    EXPECT_NE(expected[0], expected[w - 1]) << "both halves drawn";
    Check();
}

// At natural size a negative X offset hides the picture's first columns:
// the painted picture starts with the column the offset names; keeping the
// proportions in a wider frame leaves a background strip at the right.
TEST_F(PicturePaint, CroppingAndProportionsShowInThePixels) {
    InsertPattern();
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTURESIZEMODE, PictureNaturalSize, 0));
    EXPECT_EQ(PictureNaturalSize, CheckedSend(editor, LX_GETPICTURESIZEMODE, 0, 0));
    uint32_t size = (uint32_t)CheckedSend(editor, LX_GETPICTURESIZE, 0, 0);
    // About a quarter of the width, in document units.
    int16_t dx = (int16_t)(LOWORD(size) / 4);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTUREOFFSET, 0, MAKELPARAM((uint16_t)-dx, 0)));
    PictureObject o = Record();
    const int k = -o.xOffset;
    ASSERT_GT(k, 0);
    ASSERT_LT(k, kPicW);
    uint32_t offset = (uint32_t)CheckedSend(editor, LX_GETPICTUREOFFSET, 0, 0);
    EXPECT_NEAR(-dx, (int16_t)LOWORD(offset), 2 * LOWORD(size) / kPicW);
    EXPECT_EQ(0, (int16_t)HIWORD(offset));
    EXPECT_EQ(0, Differ(Expected(kPicW - k, kPicH, k, 0, kPicW - k, kPicH), Painted(kPicW - k, kPicH)));
    Check();

    // Twice as wide, proportions kept: the height fills, the width follows.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTUREOFFSET, 0, 0));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTURESIZEMODE, PictureKeepAspect, 0));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTURESIZE, 0, MAKELPARAM(2 * LOWORD(size), HIWORD(size))));
    o = Record();
    ASSERT_NEAR(2 * kPicW, o.width, 1);
    // The ratio rule: the side with the larger picture-to-frame ratio fills
    // the frame, the other is shortened; what is left stays background.
    const int W = o.width, H = o.above + o.below;
    const int rx = kPicW * 1000 / W, ry = kPicH * 1000 / H;
    const int tw = rx >= ry ? W : kPicW * 1000 / ry, th = rx >= ry ? kPicH * 1000 / rx : H;
    ASSERT_LT(tw, W) << "the width is the shortened side";
    std::vector<uint32_t> painted = Painted(W, H);
    std::vector<uint32_t> fitted(tw * th), strip;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (x < tw && y < th) fitted[y * tw + x] = painted[y * W + x];
            else strip.push_back(painted[y * W + x]);
        }
    EXPECT_EQ(0, Differ(Expected(tw, th), fitted));
    ASSERT_FALSE(strip.empty());
    for (uint32_t p : strip) ASSERT_EQ(0xFFFFFFu, p);
    Check();
}

// A metafile picture read from RTF takes its goal size scaled by
// \picscalex and \picscaley, and paints stretched to it.
TEST_F(PicturePaint, RtfPictureScalesShowInThePixels) {
    HDC m = CreateMetaFileA(nullptr);
    SetWindowOrgEx(m, 0, 0, nullptr);
    SetWindowExtEx(m, 40, 20, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 200));
    RECT left = {0, 0, 20, 20}, right = {20, 0, 40, 20};
    FillRect(m, &left, red);
    FillRect(m, &right, blue);
    DeleteObject(red);
    DeleteObject(blue);
    HMETAFILE mf = CloseMetaFile(m);
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, (UINT)bits.size(), bits.data());
    HDC screen = GetDC(editor);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(editor, screen);
    // Goal 40 x 20 screen pixels in twips, shown at 200 % by 150 %.
    const int goalW = 40 * 1440 / dpiX, goalH = 20 * 1440 / dpiY;
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 a{\\pict\\wmetafile8\\picw1058\\pich529\\picwgoal" +
                      std::to_string(goalW) + "\\pichgoal" + std::to_string(goalH) +
                      "\\picscalex200\\picscaley150 ";
    static const char* hex = "0123456789abcdef";
    for (uint8_t b : bits) {
        rtf += hex[b >> 4];
        rtf += hex[b & 15];
    }
    rtf += "}b}";
    std::string path = TempPath("pic", "scaled.rtf");
    WriteBytes(path, rtf);
    ASSERT_NE(0, SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()));
    DeleteFileA(path.c_str());
    Goto(1, 0);
    PictureObject o = Record();
    ASSERT_TRUE(o.metafile);
    const int w = o.width, h = o.above + o.below;
    EXPECT_NEAR(80, w, 1);
    EXPECT_NEAR(30, h, 1);
    MemorySurface s(w, h);
    s.Fill(RGB(255, 255, 255));
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetViewportExtEx(s.dc, w, h, nullptr);
    PlayMetaFile(s.dc, mf);
    DeleteMetaFile(mf);
    std::vector<uint32_t> expected = Pixels(s);
    EXPECT_EQ(0, Differ(expected, Painted(w, h)));
    Check();
}

// With picture frames on, a picture is a black frame on the background.
TEST_F(PicturePaint, PictureFramesDrawOnlyTheFrame) {
    InsertPattern();
    CheckedSend(editor, LX_SETPICTUREFRAME, 1, 0);
    std::vector<uint32_t> px = Painted(kPicW, kPicH);
    EXPECT_EQ(0u, px[0]);
    EXPECT_EQ(0u, px[kPicW - 1]);
    EXPECT_EQ(0u, px[(kPicH - 1) * kPicW]);
    EXPECT_EQ(0xFFFFFFu, px[(kPicH / 2) * kPicW + kPicW / 2]);
    CheckedSend(editor, LX_SETPICTUREFRAME, 0, 0);
}

// Off a picture the queries say "no picture" and the setters refuse.
TEST_F(PicturePaint, MessagesOffAPictureRefuse) {
    InsertPattern();
    Goto(0, 0);
    EXPECT_EQ((LRESULT)kNoPictureSize, CheckedSend(editor, LX_GETPICTURESIZE, 0, 0));
    EXPECT_EQ((LRESULT)kNoPictureSize, CheckedSend(editor, LX_GETPICTUREOFFSET, 0, 0));
    EXPECT_EQ((LRESULT)kNoPictureMode, CheckedSend(editor, LX_GETPICTURESIZEMODE, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETPICTURESIZE, 0, MAKELPARAM(100, 100)));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETPICTUREOFFSET, 0, MAKELPARAM(1, 1)));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETPICTURESIZEMODE, 2, 0));
    Goto(1, 0);
    EXPECT_EQ(kPicW, Record().width);
    // A picture sized to nothing paints nothing and does not fail.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTURESIZEMODE, PictureKeepAspect, 0));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPICTURESIZE, 0, 0));
    InvalidateRect(editor, nullptr, TRUE);
    UpdateWindow(editor);
    Check();
}

// ---- The conversions the clipboard uses (no message reaches them yet).

std::vector<uint8_t> MetaBits(HMETAFILE mf) {
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, (UINT)bits.size(), bits.data());
    return bits;
}

TEST(PictureConversions, FindMetaRecordAndTheMetafilePictBlocks) {
    HDC m = CreateMetaFileA(nullptr);
    SetWindowOrgEx(m, 0, 0, nullptr);
    SetWindowExtEx(m, 120, 45, nullptr);
    Rectangle(m, 0, 0, 10, 10);
    HMETAFILE mf = CloseMetaFile(m);
    std::vector<uint8_t> bits = MetaBits(mf);
    uint16_t params[4] = {0, 0, 0xAAAA, 0xAAAA};
    ASSERT_NE(0u, FindMetaRecord(bits.data(), (uint32_t)bits.size(), 0x020C, params, 2));
    EXPECT_EQ(45, params[0]);
    EXPECT_EQ(120, params[1]);
    EXPECT_EQ(0xAAAA, params[2]) << "no more words than asked";
    EXPECT_EQ(0u, FindMetaRecord(bits.data(), (uint32_t)bits.size(), 0x0F43, params, 2));
    // Damaged bits: a record of size 0, and a size running past the end.
    for (uint32_t bad : {0u, 0xFFFFu}) {
        std::vector<uint8_t> broken = bits;
        memcpy(&broken[18], &bad, 4);
        EXPECT_EQ(0u, FindMetaRecord(broken.data(), (uint32_t)broken.size(), 0x020C, params, 2));
    }
    EXPECT_EQ(0u, FindMetaRecord(bits.data(), 10, 0x020C, params, 2));

    // From the metafile's own extent, and from a size in pixels.
    HDC screen = GetDC(nullptr);
    const int hs = GetDeviceCaps(screen, HORZSIZE), hr = GetDeviceCaps(screen, HORZRES);
    const int vs = GetDeviceCaps(screen, VERTSIZE), vr = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    struct Case { int w, h, ew, eh; } cases[] = {{0, 0, 120, 45}, {30, 60, 30, 60}};
    for (const Case& c : cases) {
        HGLOBAL block = MetafileToMetafilePict(mf, c.w, c.h);
        ASSERT_TRUE(block);
        auto mp = (METAFILEPICT*)GlobalLock(block);
        EXPECT_EQ(MM_ANISOTROPIC, mp->mm);
        EXPECT_EQ(hs * c.ew * 100 / hr, mp->xExt);
        EXPECT_EQ(vs * c.eh * 100 / vr, mp->yExt);
        EXPECT_TRUE(mp->hMF && mp->hMF != mf);
        // A copy of the block holds a copy of the metafile.
        HGLOBAL copy = CopyMetafilePict(block);
        auto cp = (METAFILEPICT*)GlobalLock(copy);
        EXPECT_EQ(mp->xExt, cp->xExt);
        EXPECT_EQ(mp->yExt, cp->yExt);
        EXPECT_TRUE(cp->hMF && cp->hMF != mp->hMF);
        EXPECT_EQ(MetaBits(mp->hMF), MetaBits(cp->hMF));
        DeleteMetaFile(cp->hMF);
        GlobalUnlock(copy);
        GlobalFree(copy);
        DeleteMetaFile(mp->hMF);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    HGLOBAL empty = CopyMetafilePict(nullptr);
    ASSERT_TRUE(empty);
    auto ep = (METAFILEPICT*)GlobalLock(empty);
    EXPECT_EQ(0, ep->mm);
    EXPECT_EQ(nullptr, ep->hMF);
    GlobalUnlock(empty);
    GlobalFree(empty);
    DeleteMetaFile(mf);
}

// A bitmap recorded into a metafile plays back as the bitmap; a copied
// bitmap has the same pixels.
TEST(PictureConversions, BitmapCopiesAndBitmapMetafiles) {
    HBITMAP b = MakePattern(kPicW, kPicH);
    MemorySurface want(kPicW, kPicH);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(want.dc, 0, 0, kPicW, kPicH, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);

    HGLOBAL block = BitmapToMetafilePict(b);
    ASSERT_TRUE(block);
    auto mp = (METAFILEPICT*)GlobalLock(block);
    EXPECT_EQ(MM_ANISOTROPIC, mp->mm);
    EXPECT_GT(mp->xExt, 0);
    MemorySurface played(kPicW, kPicH);
    played.Fill(RGB(255, 255, 255));
    SetMapMode(played.dc, MM_ANISOTROPIC);
    SetViewportExtEx(played.dc, kPicW, kPicH, nullptr);
    PlayMetaFile(played.dc, mp->hMF);
    EXPECT_EQ(0, Differ(Pixels(want), Pixels(played)));
    DeleteMetaFile(mp->hMF);
    GlobalUnlock(block);
    GlobalFree(block);

    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HBITMAP copy = CopyBitmapHandle(window, nullptr, b);
    ASSERT_TRUE(copy);
    ASSERT_NE(b, copy);
    MemorySurface got(kPicW, kPicH);
    old = SelectObject(mem, copy);
    BitBlt(got.dc, 0, 0, kPicW, kPicH, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    EXPECT_EQ(0, Differ(Pixels(want), Pixels(got)));
    DeleteObject(copy);
    DestroyWindow(window);
    DeleteDC(mem);
    DeleteObject(b);
}

}  // namespace
