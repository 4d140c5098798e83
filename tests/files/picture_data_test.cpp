// Where a picture's data stands in its group: after an inner group (a "\*"
// group before the data) the hexadecimal digits are still the picture's
// data, and the bytes after "\bin N" are binary data, never RTF: inside a
// picture its data, elsewhere skipped. Each fixture loads to the same text
// and the same picture bytes as its plain hexadecimal reference.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/pictures.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"

namespace {

struct LoadedPicture {
    uint16_t ownWidth, ownHeight;
    std::vector<uint8_t> bytes;   // the metafile's bits or the packed DIB
};

std::vector<LoadedPicture> PicturesOf(HWND editor) {
    std::vector<LoadedPicture> out;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &l)) return out;
    BlockRef ref = NextRef(l);
    for (int n = 0; n < 10000 && LoadLineCopy(ts, heap, inst.get(), ref, &l); ++n) {
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        for (int g = 0; ro && g < 10000; ++g) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            StyleRun run = *r;
            if (run.type == RunPicture) {
                LoadedPicture p{0, 0, {}};
                if (auto po = (const PictureObject*)BlockLock(heap, run.object)) {
                    p.ownWidth = po->ownWidth;
                    p.ownHeight = po->ownHeight;
                    if (po->metafile) {
                        HMETAFILE mf = (HMETAFILE)(uintptr_t)po->metafile;
                        UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
                        p.bytes.resize(size);
                        GetMetaFileBitsEx(mf, size, p.bytes.data());
                    } else if (po->dib) {
                        HGLOBAL dib = (HGLOBAL)(uintptr_t)po->dib;
                        if (auto b = (const uint8_t*)GlobalLock(dib)) {
                            // Header, colour table and bits: the block may be larger.
                            BITMAPINFOHEADER h;
                            memcpy(&h, b, sizeof h);
                            uint32_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
                            uint32_t stride = ((uint32_t)h.biWidth * h.biBitCount + 31) / 32 * 4;
                            uint32_t height = (uint32_t)(h.biHeight < 0 ? -h.biHeight : h.biHeight);
                            size_t size = h.biSize + colours * 4 + (size_t)stride * height;
                            if (size > GlobalSize(dib)) size = GlobalSize(dib);
                            p.bytes.assign(b, b + size);
                            GlobalUnlock(dib);
                        }
                    }
                    BlockUnlock(heap, run.object);
                }
                out.push_back(p);
            }
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    PoolCacheRelease(ts, heap);
    return out;
}

struct Loaded {
    LRESULT result;
    std::string text;
    std::vector<LoadedPicture> pictures;
};

Loaded Load(HWND parent, const char* fixture) {
    HWND editor = MakeEditor(parent);
    std::string copy = TempPath("pictdata", "load.rtf");
    WriteBytes(copy, ReadFileBytes(SourcePath(std::string("tests/data/rtf/pass/") + fixture)));
    Loaded l{CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)copy.c_str()), GetText(editor), PicturesOf(editor)};
    DestroyWindow(editor);
    DeleteFileA(copy.c_str());
    return l;
}

struct SameAs {
    const char* fixture;
    const char* reference;   // the same picture as plain hexadecimal data
};

// Each fixture loads to the text "abcd" and one picture whose size and bytes
// are those its reference loads to.
void ExpectSamePictures(const std::vector<SameAs>& cases) {
    ParentRecorder parent;
    for (const SameAs& c : cases) {
        SCOPED_TRACE(c.fixture);
        Loaded ref = Load(parent.hwnd(), c.reference);
        ASSERT_EQ(ref.result, 1);
        ASSERT_EQ(ref.pictures.size(), 1u);
        ASSERT_FALSE(ref.pictures[0].bytes.empty());
        Loaded got = Load(parent.hwnd(), c.fixture);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.text, ref.text);
        EXPECT_EQ(got.text, "abcd\r\n");
        if (got.pictures.size() != 1u) {
            ADD_FAILURE() << got.pictures.size() << " pictures";
            continue;
        }
        EXPECT_EQ(got.pictures[0].ownWidth, ref.pictures[0].ownWidth);
        EXPECT_EQ(got.pictures[0].ownHeight, ref.pictures[0].ownHeight);
        EXPECT_EQ(got.pictures[0].bytes, ref.pictures[0].bytes);
    }
}

TEST(PictureData, DigitsAfterAnInnerGroupAreStillThePicturesData) {
    ExpectSamePictures({
        {"picture_data_after_group.rtf", "picture_hex_reference.rtf"},     // "\*" groups before the digits
        {"picture_data_split_by_group.rtf", "picture_hex_reference.rtf"},  // digits on both sides of one
    });
}

TEST(PictureData, BytesAfterBinAreThePicturesData) {
    ExpectSamePictures({
        {"picture_binary.rtf", "picture_hex_reference.rtf"},       // a metafile after "\bin44"
        {"bitmap_binary_braces.rtf", "bitmap_hex_reference.rtf"},  // bitmap bytes "}{\'"
    });
}

TEST(PictureData, BinaryDataOutsideAPictureIsSkipped) {
    // The skipped bytes hold braces and "\par": read as RTF they would end
    // the document early and lose the words after them.
    ParentRecorder parent;
    Loaded got = Load(parent.hwnd(), "binary_outside_picture.rtf");
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.text, "uno dos\r\n");
    EXPECT_TRUE(got.pictures.empty());
}

}  // namespace
