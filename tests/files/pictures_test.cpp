// Pictures read from RTF through the editor's load and insert messages: the
// document holds one picture item with the anchor byte and the record's
// sizes at the screen's resolution, and bad picture data is dropped.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "files/plain_text.h"
#include "store/line_fit.h"
#include "store/containers.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "tests/common/doc_util.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Writes two lower-case digits a byte, high half first, the form RTF picture data takes: the byte
// 0x4D becomes "4d".
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The bits of a small GDI-made metafile (a window extent and a rectangle).
std::vector<uint8_t> MetafileBits() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowExtEx(dc, 200, 100, nullptr);
    Rectangle(dc, 10, 10, 190, 90);
    HMETAFILE mf = CloseMetaFile(dc);
    // With a null buffer the call only returns the size in bytes; the second call fills a vector
    // of that size. The bits are a copy, so the metafile can be deleted before they are returned.
    UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    std::vector<uint8_t> bits(size);
    GetMetaFileBitsEx(mf, size, bits.data());
    DeleteMetaFile(mf);
    return bits;
}

// Gives the header as raw bytes to go in front of a metafile's bits, so the struct's layout in
// memory is the layout the reader sees. Fields not set here stay zero through the initializer.
std::vector<uint8_t> Placeable(int16_t right, int16_t bottom, uint16_t upi) {
    PlaceableHeader h = {};
    h.key = kPlaceableKey;
    h.right = right;
    h.bottom = bottom;
    h.unitsPerInch = upi;
    auto p = (const uint8_t*)&h;
    return std::vector<uint8_t>(p, p + sizeof h);
}

// Turns twips (1440 to the inch) into pixels of the editor's screen; adding 720, half the divisor,
// rounds to the nearest pixel. At 96 dpi 100 twips give (9600 + 720) / 1440 = 7. The tests use it
// so that their expected sizes hold at any screen resolution.
int32_t Twips(int32_t twips, bool vertical, HWND editor) {
    HDC dc = GetDC(editor);
    int32_t dpi = GetDeviceCaps(dc, vertical ? LOGPIXELSY : LOGPIXELSX);
    ReleaseDC(editor, dc);
    return (twips * dpi + 720) / 1440;
}

// One picture as the document stores it. The line counts from 0, the offset is a byte position in
// the line's stored text, and the record is a copy that stays readable after the heap block is
// unlocked.
struct PictureItem {
    size_t line;
    size_t offset;
    uint8_t anchor;
    PictureObject record;
};

// Every picture run of the document, with the byte under it and its record.
std::vector<PictureItem> Pictures(HWND editor) {
    std::vector<PictureItem> out;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine last;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &last)) return out;
    // The last line's next link leads round to the first line, so the walk starts there.
    BlockRef ref = {last.nextBlock, last.nextOffset};
    // The bound ends the walk if damaged links loop without reaching the last line.
    for (size_t n = 0; n < 10000; ++n) {
        TextLine l;
        if (!LoadLineCopy(ts, heap, inst.get(), ref, &l)) break;
        std::string text;
        if (l.text) {
            auto p = (const char*)BlockLock(heap, l.text);
            if (p) text.assign(p, l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        size_t at = 0;
        while (ro) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            // The run is copied so that its links can still be read after the picture's block has
            // been locked and unlocked, whatever the run cache has done meanwhile.
            StyleRun run = *r;
            if (run.type == RunPicture) {
                // An offset past the stored text gives the anchor 0, so a picture without its byte
                // shows up as a failed anchor check and not as a read out of bounds.
                PictureItem item = {n, at, at < text.size() ? (uint8_t)text[at] : (uint8_t)0, {}};
                if (auto po = (const PictureObject*)BlockLock(heap, run.object)) {
                    item.record = *po;
                    BlockUnlock(heap, run.object);
                }
                out.push_back(item);
            }
            // Runs from RunLineDrawing on stand for one byte of the text, the others for their own
            // length. In "ab", picture, "cd" the picture is found at 2 and the run after it starts
            // at 3.
            at += run.type >= RunLineDrawing ? 1 : run.wStyleLen;
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        // Tested after the line's runs have been read, so that the last line is included and the
        // walk does not go round to the first again.
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{l.nextBlock, l.nextOffset};
    }
    PoolCacheRelease(ts, heap);
    return out;
}

class RtfPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    // Writes the bytes to a temporary file and returns its path. The name carries the number of
    // files made so far, so files of one test do not overwrite one another, and TearDown deletes
    // them from the list.
    std::string File(const std::string& bytes) {
        std::string path = TempPath("pic", std::to_string(files.size()) + ".rtf");
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(f);
        files.push_back(path);
        return path;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<std::string> files;
};

TEST_F(RtfPictureTest, PicturesLoadAsOnePictureItemWithTheirSizes) {
    std::string meta = Hex(MetafileBits());
    // The placeable box of 2880 by 1440 at 1440 units an inch is 2 by 1 inches, while the case's
    // goal is 1 by half an inch. The different numbers show which of the two each size in the
    // record comes from.
    std::string placeable = Hex(Placeable(2880, 1440, 1440)) + meta;
    // 16 x 2 pixels, one bit each, two bytes a row.
    std::string bitmap = "\\wbitmap0\\picw16\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2";
    // At 96 dpi the goal of 480 by 90 twips shows the bitmap at 32 by 6 pixels, while its own size
    // stays 16 by 2. The scaled metafile has a goal of 96 by 48 pixels and is shown at 48 by 96.
    struct Case {
        const char* what;
        std::string pict;
        bool metafile;
        int32_t width, height, ownWidth, ownHeight;   // pixels
        int32_t boxRight, boxBottom;
    } cases[] = {
        {"metafile at its goal size", "\\wmetafile8\\picwgoal1440\\pichgoal720 " + meta, true,
         Twips(1440, false, editor), Twips(720, true, editor), Twips(1440, false, editor),
         Twips(720, true, editor), 0, 0},
        {"metafile scaled", "\\wmetafile8\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley200 " + meta, true,
         Twips(1440, false, editor) / 2, Twips(720, true, editor) * 2, Twips(1440, false, editor),
         Twips(720, true, editor), 0, 0},
        {"placeable metafile", "\\wmetafile8\\picwgoal1440\\pichgoal720 " + placeable, true,
         Twips(1440, false, editor), Twips(720, true, editor), Twips(2880, false, editor),
         Twips(1440, true, editor), 2880, 1440},
        {"bitmap at its goal size", bitmap + "\\picwgoal480\\pichgoal90 ffff0000", false,
         Twips(480, false, editor), Twips(90, true, editor), 16, 2, 0, 0},
        {"bitmap without a goal", bitmap + " ffff0000", false, 16, 2, 16, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = File("{\\rtf1 ab{\\pict" + c.pict + "}cd\\par}");
        EXPECT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
        EXPECT_EQ(GetText(editor), "abcd\r\n");   // a picture has no plain text
        std::vector<PictureItem> pics = Pictures(editor);
        ASSERT_EQ(pics.size(), 1u);
        const PictureObject& r = pics[0].record;
        EXPECT_EQ(pics[0].offset, 2u);
        EXPECT_EQ(pics[0].anchor, AnchorPicture);
        EXPECT_EQ(r.width, c.width);
        // The whole height stands above the baseline, so nothing is left for the part below.
        EXPECT_EQ(r.above, c.height);
        EXPECT_EQ(r.below, 0);
        EXPECT_EQ(r.ownWidth, c.ownWidth);
        EXPECT_EQ(r.ownHeight, c.ownHeight);
        EXPECT_EQ(r.xOffset, 0);
        EXPECT_EQ(r.yOffset, 0);
        EXPECT_EQ(r.sizeMode, PictureResizable);
        EXPECT_EQ(r.boxRight, c.boxRight);
        EXPECT_EQ(r.boxBottom, c.boxBottom);
        // Exactly one of the two handles is set, according to the kind of picture.
        EXPECT_EQ(r.metafile != 0, c.metafile);
        EXPECT_EQ(r.dib != 0, !c.metafile);
        InstanceView inst(editor);
        if (c.metafile) {
            // The document owns a playable metafile.
            ASSERT_TRUE(inst->store.metaFiles);
            // Find takes the address of the value it looks for, hence the local copy. The handle
            // must be in the store's own list as well as in the record.
            uint32_t h = r.metafile;
            EXPECT_NE(inst->store.metaFiles->Find(&h), kArrayNone);
            EXPECT_GT(GetMetaFileBitsEx((HMETAFILE)(uintptr_t)r.metafile, 0, nullptr), 0u);
        } else {
            ASSERT_TRUE(inst->store.handles);
            uint32_t h = r.dib;
            EXPECT_NE(inst->store.handles->Find(&h), kArrayNone);
            auto bi = (const BITMAPINFOHEADER*)GlobalLock((HGLOBAL)(uintptr_t)r.dib);
            ASSERT_TRUE(bi);
            EXPECT_EQ(bi->biSize, 40u);
            EXPECT_EQ(bi->biWidth, 16);
            EXPECT_EQ(bi->biHeight, 2);
            EXPECT_NE(bi->biSizeImage, 0u);
            GlobalUnlock((HGLOBAL)(uintptr_t)r.dib);
        }
    }
}

TEST_F(RtfPictureTest, APictureInsertedAtTheCaretJoinsTheTextThere) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"left right");
    {
        InstanceView inst(editor);
        // Column 5 lies behind "left " and in front of "right".
        inst->caretColumn = 5;
    }
    std::string path = File("{\\rtf1{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 " + Hex(MetafileBits()) + "}}");
    EXPECT_EQ(CheckedSend(editor, LX_INSERTRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(GetText(editor), "left right");
    std::vector<PictureItem> pics = Pictures(editor);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].line, 0u);
    EXPECT_EQ(pics[0].offset, 5u);
    EXPECT_EQ(pics[0].anchor, AnchorPicture);
    EXPECT_EQ(pics[0].record.width, Twips(720, false, editor));
    // The picture's line is as tall as the picture at least.
    InstanceView inst(editor);
    TextLine line;
    ASSERT_TRUE(LoadLineCopy(&inst->store, inst->heap, inst.get(), inst->caretLine, &line));
    EXPECT_GE(line.ascent, Twips(720, true, editor));
}

TEST_F(RtfPictureTest, BadOrSkippedPictureDataIsDroppedAndTheDocumentStaysSound) {
    std::vector<uint8_t> bits = MetafileBits();
    std::vector<uint8_t> longer = bits;
    // Byte 6 is the low byte of the metafile header's size, counted in 16-bit words, so 40 more
    // promises 80 bytes that are not there. This metafile is far shorter than 216 words, so the
    // byte does not wrap round.
    longer[6] = (uint8_t)(longer[6] + 40);   // the header claims more words than follow
    // A metafile's header takes 18 bytes; what is left starts at the first record.
    std::vector<uint8_t> headerless(bits.begin() + 18, bits.end());
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"zero bytes", "{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 " + std::string(80, '0') + "}"},
        {"size past the data", "{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 " + Hex(longer) + "}"},
        {"records without a header", "{\\pict\\wmetafile8 " + Hex(headerless) + "}"},
        {"no data", "{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 }"},
        {"bitmap without rows", "{\\pict\\wbitmap0\\picw16\\pich0\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2 ffff}"},
        {"inside a skipped header", "{\\header{\\pict\\wmetafile8\\picwgoal720\\pichgoal720 " + Hex(bits) + "}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (UINT message : {(UINT)LX_LOADRTFFILE, (UINT)LX_INSERTRTFFILE}) {
            // Both messages start from an empty document, as the insertion would otherwise add to
            // the text of the round before.
            SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
            std::string path = File("{\\rtf1 ab" + c.body + "cd}");
            EXPECT_EQ(CheckedSend(editor, message, 0, (LPARAM)path.c_str()), 1);
            EXPECT_EQ(GetText(editor), "abcd");
            EXPECT_TRUE(Pictures(editor).empty());
            InstanceView inst(editor);
            // The list may not exist yet or may be empty; either way no dropped picture has left a
            // metafile behind, even where the data was read before it was refused.
            EXPECT_TRUE(!inst->store.metaFiles || inst->store.metaFiles->Count() == 0);
        }
    }
}

// A 2 x 1 BMP file of 24 bits a pixel.
std::string SmallBmp() {
    std::string s;
    // Appends the low n bytes of a value in memory order, which on Windows is the little-endian
    // order a BMP file needs.
    auto put = [&](uint32_t v, int n) { s.append((const char*)&v, n); };
    // The file header takes 14 bytes, the information header 40 and the pixels 8: the file is 62
    // bytes long and its pixels start at 54.
    put(0x4D42, 2); put(14 + 40 + 8, 4); put(0, 4); put(14 + 40, 4);
    put(40, 4); put(2, 4); put(1, 4); put(1, 2); put(24, 2); put(BI_RGB, 4);
    put(0, 4); put(0, 4); put(0, 4); put(0, 4); put(0, 4);
    // Two pixels of three bytes make 6 bytes, padded to 8 because rows end on a four-byte
    // boundary. The length is given because the data holds zero bytes, which would end a plain C
    // string.
    s.append("\xff\x00\x00\x00\xff\x00\x00\x00", 8);
    return s;
}

TEST_F(RtfPictureTest, PictureInsertionMessagesPlaceABitmapAtTheCaret) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"abc");
    {
        InstanceView inst(editor);
        inst->caretColumn = 1;
    }
    // A bitmap handle: natural size, the caret stays in front.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0), 1);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->caretColumn, 1);
    }
    // A BMP file with its sizing option goes in at the caret, in front of the first.
    std::string path = File(SmallBmp());
    // The file's name ends in ".rtf", so it is the content that makes it a bitmap here. The 2 in
    // wParam is the sizing option that the record shows as PictureKeepAspect.
    EXPECT_EQ(CheckedSend(editor, LX_INSERTPICTUREFILE, 2, (LPARAM)path.c_str()), 1);
    std::vector<PictureItem> pics = Pictures(editor);
    ASSERT_EQ(pics.size(), 2u);
    // The caret was still at 1 after the first insertion, so the BMP takes offset 1 and pushes the
    // earlier picture, with its one anchor byte, to 2.
    EXPECT_EQ(pics[0].offset, 1u);
    EXPECT_EQ(pics[0].record.ownWidth, 2);
    EXPECT_EQ(pics[0].record.ownHeight, 1);
    EXPECT_EQ(pics[0].record.sizeMode, PictureKeepAspect);
    EXPECT_EQ(pics[1].offset, 2u);
    EXPECT_EQ(pics[1].record.width, 30);
    EXPECT_EQ(pics[1].record.above, 20);
    EXPECT_EQ(pics[1].record.sizeMode, PictureResizable);
    EXPECT_EQ(GetText(editor), "abc");
    // A file that is no bitmap, a missing file and no bitmap change nothing.
    std::string bad = File("not a bitmap at all, only some text to read");
    EXPECT_EQ(CheckedSend(editor, LX_INSERTPICTUREFILE, 1, (LPARAM)bad.c_str()), 0);
    EXPECT_EQ(CheckedSend(editor, LX_INSERTPICTUREFILE, 1, (LPARAM)(path + ".none").c_str()), 0);
    EXPECT_EQ(CheckedSend(editor, LX_INSERTPICTUREHANDLE, 0, 0), 0);
    EXPECT_EQ(Pictures(editor).size(), 2u);
    // The test made the bitmap and deletes it itself, after the last check on the document.
    DeleteObject(bitmap);
}

}  // namespace
