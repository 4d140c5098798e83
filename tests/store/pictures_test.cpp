// Picture items and device-independent bitmaps, through the insertion
// routines where no message of the editor reaches them yet: BMP files read
// in their variants, and pictures placed at the caret with their records.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "files/plain_text.h"
#include "store/line_fit.h"
#include "store/containers.h"
#include "store/dib.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "tests/common/doc_util.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Both helpers copy the value's bytes as they lie in memory, low byte first on Windows, which is
// the order a BMP file uses.
void Put32(std::string& s, uint32_t v) { s.append((const char*)&v, 4); }
void Put16(std::string& s, uint16_t v) { s.append((const char*)&v, 2); }

// A 3 x 2 picture of 4 bits a pixel with 16 colours (colour i = RGB(i, 2i, 3i)).
struct Bmp {
    // The tests fill this struct by position, so the order of the fields matters: {true, false, 2,
    // 4} sets sizeImage to 4, and {true, false, 2, 0, 4} sets cutBits to 4.
    bool fileHeader = true;
    bool core = false;
    // A negative height marks rows stored top first. That has a meaning in the 40-byte header
    // only, as the core header holds 16 bits of it.
    int32_t height = 2;
    // Written into the 40-byte header only; 0 is allowed for uncompressed bits.
    uint32_t sizeImage = 0;
    size_t cutBits = 0;   // bits missing at the end of the file
};

// Three pixels of 4 bits take 12 bits, so a row uses two bytes and is padded to four. The first
// row holds colours 1, 2, 3 and the second 4, 5, 6; with a positive height the first one is the
// bottom row.
const uint8_t kBits[8] = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};

// The info part is built first because the file header in front of it states its length. With the
// 40-byte header it has 40 + 64 = 104 bytes, with the core header 12 + 48 = 60.
std::string BmpBytes(const Bmp& b) {
    std::string info;
    if (b.core) {
        Put32(info, 12);
        Put16(info, 3);
        Put16(info, (uint16_t)b.height);
        Put16(info, 1);
        Put16(info, 4);
        // Core colours are three bytes in the order blue, green, red. The braces append a counted
        // list, so the zero bytes of colour 0 are kept, where a C string would end at them.
        for (int i = 0; i < 16; ++i) info += {(char)(3 * i), (char)(2 * i), (char)i};
    } else {
        Put32(info, 40);
        Put32(info, 3);
        Put32(info, (uint32_t)b.height);
        Put16(info, 1);
        Put16(info, 4);
        Put32(info, BI_RGB);
        Put32(info, b.sizeImage);
        Put32(info, 0);
        Put32(info, 0);
        Put32(info, 0);
        Put32(info, 0);
        for (int i = 0; i < 16; ++i) info += {(char)(3 * i), (char)(2 * i), (char)i, 0};
    }
    std::string out;
    if (b.fileHeader) {
        Put16(out, 0x4D42);
        // Counts all 8 bytes of bits even if cutBits drops some: with the 40-byte header the file
        // claims 14 + 104 + 8 = 126 bytes, and with cutBits 4 it holds 122.
        Put32(out, (uint32_t)(14 + info.size() + 8));
        Put32(out, 0);
        Put32(out, (uint32_t)(14 + info.size()));
    }
    out += info;
    // cutBits must not exceed 8, as the subtraction is unsigned.
    out.append((const char*)kBits, sizeof kBits - b.cutBits);
    return out;
}

// Replaces a file of the same name, and closes it before returning so that the loader under test
// can open it. The caller deletes it.
std::string PutFile(const std::string& name, const std::string& bytes) {
    std::string path = TempPath("spic", name);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
    return path;
}

std::vector<uint8_t> BlockBytes(HGLOBAL h) {
    std::vector<uint8_t> out;
    if (auto p = (const uint8_t*)GlobalLock(h)) {
        // GlobalSize may report more than was asked for at allocation, so callers can only rely on
        // a minimum length. A null handle gives an empty vector.
        out.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    return out;
}

TEST(DibFileTest, BmpVariantsLoadAsOnePackedLayout) {
    struct Case {
        const char* what;
        Bmp bmp;
        bool loads;
        uint8_t lastByte;   // of the bits
    } cases[] = {
        {"with a file header", {}, true, 0},
        {"without a file header", {false}, true, 0},
        {"core header", {true, true}, true, 0},
        {"image size claimed too small", {true, false, 2, 4}, true, 0},
        {"short bits read as zeros", {true, false, 2, 0, 4}, true, 0},
        {"top-down rows", {true, false, -2}, false, 0},
    };
    std::vector<uint8_t> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = PutFile("v.bmp", BmpBytes(c.bmp));
        HGLOBAL dib = LoadBmpFile(path.c_str());
        DeleteFileA(path.c_str());
        // The top-down case must give no handle at all; the layout checks below are then skipped
        // for it.
        ASSERT_EQ(dib != nullptr, c.loads);
        if (!dib) continue;
        BITMAPINFOHEADER h;
        ASSERT_EQ(GetDibInfo(dib, &h), 1);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 3);
        EXPECT_EQ(h.biHeight, 2);
        EXPECT_EQ(DibColorCount(&h), 16);
        // Sixteen colours of four bytes, also for the core header, whose three-byte entries must
        // have been widened.
        EXPECT_EQ(DibPaletteSize(&h), 64u);
        // Computed from the picture, whatever the file claimed: 12 bits a row round up to 4 bytes,
        // times 2 rows. The cases that state 0 or 4 must end up with 8 too.
        EXPECT_EQ(h.biSizeImage, 8u);
        std::vector<uint8_t> bytes = BlockBytes(dib);
        ASSERT_GE(bytes.size(), 40u + 64u + 8u);
        // Colour 5 of the table, widened to four bytes.
        EXPECT_EQ(bytes[40 + 5 * 4 + 0], 15);
        EXPECT_EQ(bytes[40 + 5 * 4 + 1], 10);
        EXPECT_EQ(bytes[40 + 5 * 4 + 2], 5);
        EXPECT_EQ(bytes[40 + 5 * 4 + 3], 0);
        // For the short file keep is 4, so the first row comes from the file and the second must
        // read as zeros. The bits start at 40 + 64 = 104.
        size_t keep = 8 - c.bmp.cutBits;
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[104 + i], i < keep ? kBits[i] : 0) << i;
        GlobalFree(dib);
    }
    EXPECT_EQ(LoadBmpFile(TempPath("spic", "missing.bmp").c_str()), nullptr);
}

TEST(DibFileTest, ReadHugeReadsAllAndFailsOnAShortFile) {
    // 98404 bytes, more than a 16-bit count can hold. The different last byte proves that the tail
    // arrived and not just the right total.
    std::string data(3 * 32768 + 100, 'x');
    data[3 * 32768 + 99] = 'y';
    std::string path = PutFile("huge.bin", data);
    // One byte of room more than the file has, for the second read, which asks for too much.
    std::vector<uint8_t> buffer(data.size() + 1, 0);
    OFSTRUCT of;
    HFILE f = OpenFile(path.c_str(), &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(ReadHuge(f, buffer.data(), (uint32_t)data.size()), data.size());
    EXPECT_EQ(buffer[data.size() - 1], 'y');
    // The first read left the position at the end. Without going back, the second would find no
    // data at all instead of a file one byte short.
    _llseek(f, 0, FILE_BEGIN);
    // A short read must report 0, not the number of bytes that were there.
    EXPECT_EQ(ReadHuge(f, buffer.data(), (uint32_t)data.size() + 1), 0u);
    _lclose(f);
    DeleteFileA(path.c_str());
}

// A 2 x 2 DIB of 24 bits: top row blue, white; bottom row red, green.
HGLOBAL FourColourDib() {
    // A row of two 24-bit pixels takes 6 bytes, padded to 8, hence 16 for the bits. The zeroed
    // memory leaves the compression at BI_RGB and the colour count at 0. The caller frees the
    // block.
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 16);
    auto h = (BITMAPINFOHEADER*)GlobalLock(dib);
    h->biSize = 40;
    h->biWidth = 2;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = 24;
    auto bits = (uint8_t*)h + 40;
    // Bytes run blue, green, red, and the bottom row comes first: red, green, two bytes of
    // padding, then blue, white and padding.
    const uint8_t rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    memcpy(bits, rows, sizeof rows);
    GlobalUnlock(dib);
    return dib;
}

TEST(DibDrawTest, PlainAndStretchedDrawingShowTheAskedRows) {
    HGLOBAL dib = FourColourDib();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory context: a new memory context holds a monochrome
    // bitmap, and one made to match it would lose the colours.
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    // The top row, then the DIB's bottom-right pixel alone.
    EXPECT_EQ(DrawDib(dc, 0, 0, 2, 1, dib, 0, 0, SRCCOPY), 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    // Still black, so a height of 1 drew one row only. Source row 0 is the top of the picture,
    // although it is stored last.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0));
    EXPECT_EQ(DrawDib(dc, 5, 5, 1, 1, dib, 1, 1, SRCCOPY), 1);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
    // Stretched to 4 x 4 at (2, 2): each pixel becomes 2 x 2.
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    // This mode repeats pixels without blending them, so the exact colours below can be expected.
    SetStretchBltMode(dc, COLORONCOLOR);
    EXPECT_NE(StretchDrawDib(dc, 2, 2, 4, 4, dib, 0, 0, 2, 2, SRCCOPY), 0);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 5, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
    // Without a DIB the rectangle gets the raster operation.
    EXPECT_NE(DrawDib(dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS), 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    // Back and forth through a bitmap keeps the pixels.
    HBITMAP bitmap = DibToBitmap(dib, nullptr);
    ASSERT_TRUE(bitmap);
    HGLOBAL again = BitmapToDib(bitmap);
    ASSERT_TRUE(again);
    // Clears the earlier results, so that the pixels read next can only come from the converted
    // DIB.
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    DrawDib(dc, 0, 0, 2, 2, again, 0, 0, SRCCOPY);
    // Blue here and green in the opposite corner also show that the rows were not turned over;
    // upside down, this pixel would be red.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    // A 24-bit DIB has no colour table; its palette has 256 entries.
    BITMAPINFOHEADER h;
    ASSERT_EQ(GetDibInfo(dib, &h), 1);
    EXPECT_EQ(DibColorCount(&h), 0);
    HPALETTE palette = DibPaletteFromHandle(dib);
    ASSERT_TRUE(palette);
    // With a null buffer the call returns the number of entries in the palette.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
    DeleteObject(palette);
    DeleteObject(bitmap);
    GlobalFree(again);
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    GlobalFree(dib);
}

class PictureInsertTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        // Also covers a SetUp that failed and left no window.
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    // The caret line's bytes and the record of the picture at the offset.
    std::string CaretLineText(PictureObject* record, size_t offset) {
        // The record is written only if a picture run starts exactly at the offset, so callers
        // pass a zeroed one and see zeros when there is none.
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        TextLine l;
        std::string text;
        if (!LoadLineCopy(ts, inst->heap, inst.get(), inst->caretLine, &l)) return text;
        if (auto p = (const char*)BlockLock(inst->heap, l.text)) {
            text.assign(p, l.UsedLen);
            BlockUnlock(inst->heap, l.text);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        size_t at = 0;
        // Runs are chained by block and offset, and an offset of 0 ends the chain.
        while (ro) {
            StyleRun* r = RunCacheGet(ts, inst->heap, inst.get(), rb, ro);
            if (!r) break;
            // Copied out, so the rest of the step does not depend on the pointer into the run
            // cache.
            StyleRun run = *r;
            if (at == offset && run.type == RunPicture) {
                if (auto po = (const PictureObject*)BlockLock(inst->heap, run.object)) {
                    *record = *po;
                    BlockUnlock(inst->heap, run.object);
                }
            }
            // Runs from RunLineDrawing upwards count as one byte of the line, others as their
            // stated length. In "ab   " followed by a picture, the text runs add up to 5, which is
            // where the picture is found.
            at += run.type >= RunLineDrawing ? 1 : run.wStyleLen;
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        PoolCacheRelease(ts, inst->heap);
        return text;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(PictureInsertTest, ABitmapPastTheLineEndGetsBlanksBeforeIt) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"ab");
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 50);
    ReleaseDC(nullptr, screen);
    {
        InstanceView inst(editor);
        // The line has two characters, so columns 2 to 4 must be filled with three blanks. The
        // picture then stands at 5 and the caret moves on to 6.
        inst->caretColumn = 5;
        EXPECT_EQ(InsertPictureHandle(editor, &inst->store, inst.get(), inst->heap, &inst->selection, nullptr,
                                      bitmap, 1, PictureResizable, 0, 0),
                  1);
        EXPECT_EQ(inst->caretColumn, 6);
    }
    PictureObject r = {};
    std::string text = CaretLineText(&r, 5);
    EXPECT_EQ(text.substr(0, 6), std::string("ab   \x04"));
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.above, 50);
    EXPECT_EQ(r.ownWidth, 100);
    EXPECT_EQ(r.ownHeight, 50);
    // A bitmap is kept as a DIB, and the metafile handle stays empty.
    EXPECT_NE(r.dib, 0u);
    EXPECT_EQ(r.metafile, 0u);
    std::string reason;
    EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
    // The bitmap stays the caller's.
    BITMAP bm;
    EXPECT_TRUE(GetObjectA(bitmap, sizeof bm, &bm));
    DeleteObject(bitmap);
}

TEST_F(PictureInsertTest, MetafilePictBlocksTakeTheirSizeFromTheMappingMode) {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    HMETAFILE mf = CloseMetaFile(dc);
    HDC screen = GetDC(nullptr);
    // 2540 hundredths of a millimetre are one inch, turned into pixels by the screen's size. A
    // screen 1920 pixels and 508 mm wide gives 2540 * 1920 / 50800 = 96. The height below uses
    // half an inch.
    uint16_t inchX = (uint16_t)(2540 * GetDeviceCaps(screen, HORZRES) / (GetDeviceCaps(screen, HORZSIZE) * 100));
    uint16_t halfY = (uint16_t)(1270 * GetDeviceCaps(screen, VERTRES) / (GetDeviceCaps(screen, VERTSIZE) * 100));
    ReleaseDC(nullptr, screen);
    struct Case {
        // Positive extents are real sizes, while a negative one leaves only the proportion: -2 by
        // 1 becomes 300 by 150, and 4 by -1 becomes 1200 by 300. With no extents the picture is
        // expected at 300 by 300.
        LONG mm, x, y;
        uint16_t width, height, mode;
    } cases[] = {
        {MM_ANISOTROPIC, -2, 1, 300, 150, PictureResizable},
        {MM_ANISOTROPIC, 0, 0, 300, 300, PictureResizable},
        {MM_ANISOTROPIC, 4, -1, 1200, 300, PictureResizable},
        {MM_ANISOTROPIC, 2540, 1270, inchX, halfY, PictureResizable},
        {MM_ISOTROPIC, 2540, 1270, inchX, halfY, PictureKeepAspect},   // extents in 0.01 mm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Empties the document, so that each case finds its picture at offset 0.
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
        auto m = (METAFILEPICT*)GlobalLock(block);
        *m = {c.mm, c.x, c.y, mf};
        GlobalUnlock(block);
        {
            InstanceView inst(editor);
            EXPECT_EQ(InsertMetafilePictHandle(editor, &inst->store, inst.get(), inst->heap, &inst->selection,
                                               nullptr, block, 0),
                      1);
            EXPECT_EQ(inst->caretColumn, 0);
        }
        PictureObject r = {};
        std::string text = CaretLineText(&r, 0);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0], '\x04');
        EXPECT_EQ(r.ownWidth, c.width);
        EXPECT_EQ(r.ownHeight, c.height);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.sizeMode, c.mode);
        // The document holds a copy; the block's metafile stays the caller's.
        EXPECT_NE(r.metafile, 0u);
        EXPECT_NE((HMETAFILE)(uintptr_t)r.metafile, mf);
        // Frees just the block; the metafile it names is a separate object, which the next case
        // uses again.
        GlobalFree(block);
    }
    // A size above 0 shows that the handle still works after every insertion and every emptied
    // document.
    EXPECT_GT(GetMetaFileBitsEx(mf, 0, nullptr), 0u);
    DeleteMetaFile(mf);
}

TEST_F(PictureInsertTest, BitmapFilesOfTypeBmpOnlyAndTheCaretStaysInFront) {
    std::string path = PutFile("ins.bmp", BmpBytes({}));
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"xy");
    InstanceView inst(editor);
    inst->caretColumn = 1;
    // The type is compared with regard to case: "bmp" is refused although the file is there and
    // good. The next call has the right type but no file, and must fail too.
    EXPECT_EQ(InsertBitmapFile(editor, &inst->store, inst.get(), inst->heap, &inst->selection, nullptr,
                               path.c_str(), "bmp", 1),
              0);
    EXPECT_EQ(InsertBitmapFile(editor, &inst->store, inst.get(), inst->heap, &inst->selection, nullptr,
                               (path + ".none").c_str(), "BMP", 1),
              0);
    EXPECT_EQ(InsertBitmapFile(editor, &inst->store, inst.get(), inst->heap, &inst->selection, nullptr,
                               path.c_str(), "BMP", 1),
              1);
    // The picture went in between x and y, and the caret stays before it, unlike the bitmap
    // insertion above, which moved the caret past it.
    EXPECT_EQ(inst->caretColumn, 1);
    ASSERT_TRUE(inst->store.handles);
    // One handle after three calls, so the two refused ones left nothing behind.
    EXPECT_EQ(inst->store.handles->Count(), 1);
    DeleteFileA(path.c_str());
}

}  // namespace
