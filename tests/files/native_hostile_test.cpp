// Hostile and damaged native documents: every truncation of real files, and
// the small files of tests/data/lxd/pass and fail. Each gives its result and
// notification, never a crash or a read past a block, and the document left
// behind is sound.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "files/native_records.h"
#include "store/lx_notify_codes.h"
#include "tests/common/doc_util.h"
#include "tests/files/native_util.h"

namespace {

// Order, repeats and other codes in the list make no difference, so a check with it still passes
// when the editor sends further notifications besides the expected one.
bool Has(const std::vector<UINT>& codes, UINT code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// With a null block pointer HeapValidate checks every block of a heap, so damage left by an
// earlier load is found here even though that load returned normally.
bool HeapsValid() {
    HANDLE heaps[64];
    DWORD n = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < n && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

// The caller owns the returned block and frees it with GlobalFree. Empty input still gets one
// byte, because a movable GlobalAlloc of size zero gives a discarded block with no memory to lock.
HGLOBAL Block(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) memcpy(GlobalLock(h), bytes.data(), bytes.size());
    else GlobalLock(h);
    GlobalUnlock(h);
    return h;
}

// Gives bare file names, sorted and without the folder. A missing folder or one with no match
// gives an empty list, which the callers' count checks then report.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\*.lxd").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled fd with the first match, so the name is stored before the
    // next one is asked for.
    do names.push_back(fd.cFileName);
    while (FindNextFileA(find, &fd));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class NativeHostileTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, when editor may still be null;
        // IsWindow is then false and nothing is destroyed.
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    std::string File(const std::string& name, const std::string& bytes) {
        std::string path = TempPath("lxh", name);
        WriteBytes(path, bytes);
        files.push_back(path);
        return path;
    }
    // A document with a split picture record, fields, tab lists and fonts.
    std::string RichFile() {
        // A second window with its own id builds the document, so the editor under test has never
        // held the content it is later asked to load.
        HWND maker = MakeEditor(parent.hwnd(), 0, nullptr, kEditorId + 1);
        const char rtf[] =
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
            "{\\colortbl;\\red255\\green0\\blue0;}{\\info{\\title T}}"
            "\\pard\\qc\\f0\\fs24 one \\b two\\b0\\par\\pard\\tx1440 a\\tab b\\par"
            "{\\field{\\*\\fldinst N}{\\fldrslt v}} \\f1\\cf1 end\\par}";
        HGLOBAL block = Block(rtf);
        SendMessageA(maker, LX_PASTERTF, 0, (LPARAM)block);
        // SendMessageA returns only when the paste has been handled, so the block can be freed at
        // once.
        GlobalFree(block);
        HDC screen = GetDC(nullptr);
        // At 32 bits per pixel the bits take 160 * 120 * 4 = 76800 bytes. The truncation test
        // asserts that the saved file holds a split record, so a smaller bitmap may fail it.
        HBITMAP b = CreateCompatibleBitmap(screen, 160, 120);
        ReleaseDC(nullptr, screen);
        SendMessageA(maker, LX_INSERTPICTUREHANDLE, (WPARAM)b, 0);
        DeleteObject(b);
        std::string path = TempPath("lxh", "rich.lxd");
        // Registered before the save, so that TearDown also removes a partly written file.
        files.push_back(path);
        SendMessageA(maker, LX_SAVENATIVEFILE, OF_CREATE | OF_READWRITE, (LPARAM)path.c_str());
        DestroyWindow(maker);
        return ReadFileBytes(path);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<std::string> files;
};

TEST_F(NativeHostileTest, TruncatedAtEveryRecordBoundaryAndInsideRecords) {
    std::string whole = RichFile();
    std::vector<LxdRecord> rec = ParseRecords(whole);
    ASSERT_GT(rec.size(), 20u);
    bool split = false;
    for (const LxdRecord& r : rec) split = split || r.tag == NT_DIBSPLIT || r.tag == NT_METAFILESPLIT;
    ASSERT_TRUE(split) << "the file holds a split record";
    // Cut points: every record boundary, and a few bytes into each record
    // (inside its head, inside its fixed fields, just before its end).
    std::vector<size_t> cuts;
    // Offset in the file where the current record starts. A record takes a 4-byte head plus its
    // data.
    size_t at = 0;
    for (const LxdRecord& r : rec) {
        size_t length = 4 + r.data.size();
        // With 8 data bytes, length is 12 and the cuts fall at 0, 1, 3, 5, 6 and 11 from the
        // record's start. A record that is only a head has length 4: 5 is dropped, and 3 comes up
        // twice, which is why duplicates are removed below. The head keeps length - 1 from
        // wrapping below zero.
        for (size_t d : {(size_t)0, (size_t)1, (size_t)3, (size_t)5, length / 2, length - 1})
            if (d < length) cuts.push_back(at + d);
        at += length;
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // The parsed records must cover the file with no bytes left over, otherwise the cuts would not
    // lie on real record boundaries. The largest cut is whole.size() - 1, so the complete file is
    // never among them.
    ASSERT_EQ(at, whole.size());
    std::string path = File("cut.lxd", "");
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::string bytes = whole.substr(0, cut);
        WriteBytes(path, bytes);
        // Codes from the previous load must go, or they would satisfy the check below.
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 0);
        EXPECT_TRUE(Has(parent.codes(), LXN_READERROR));
        EXPECT_EQ(GetText(editor), "");
        ExpectSound(editor);
        // The same bytes in a memory block of exactly their size.
        HGLOBAL block = Block(bytes);
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE8, 0, (LPARAM)block), 0);
        // For cut 0 the block holds one byte that is not file content, so only the return value of
        // 0 is required there, not the notification.
        EXPECT_TRUE(Has(parent.codes(), LXN_READERROR) || bytes.empty());
        ExpectSound(editor);
        // Inserted into text: refused, the document stays sound.
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"keep");
        EXPECT_EQ(SendMessageA(editor, LX_INSERTNATIVEFILE8, 0, (LPARAM)block), 0);
        ExpectSound(editor);
        GlobalFree(block);
        // Tests the offset, not the number of cuts done: 32 triggers a heap check, 33 does not.
        // The check after the loop covers the remaining cuts.
        if (cut % 16 == 0) ASSERT_TRUE(HeapsValid());
    }
    ASSERT_TRUE(HeapsValid());
    // The whole file still loads.
    WriteBytes(path, whole);
    EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    ExpectSound(editor);
}

TEST_F(NativeHostileTest, FilesThatLoadDespiteWhatTheyHold) {
    struct Case {
        const char* name;
        // An empty string is not the same as null: zero_lines.lxd must load as an empty text,
        // while a null row accepts any text.
        const char* text;   // null: not looked at
    } cases[] = {
        {"bad_pictures.lxd", nullptr},
        {"colour_count_lies.lxd", "c"},
        {"field_texts_unterminated.lxd", "f"},
        {"fonts_beyond_count.lxd", "f"},
        {"fuzz_line_left_open.lxd", nullptr},   // a find of the fuzz driver: no end-of-line record
        {"header_lines_only.lxd", "old"},
        {"huge_line_count.lxd", "one"},
        {"indices_past_tables.lxd", "xy"},
        {"long_header.lxd", "h"},
        {"no_fonts.lxd", "nf"},
        {"object_text_length_lies.lxd", nullptr},
        {"run_past_text.lxd", "abc\r\ndefgh"},
        {"runs_before_lines.lxd", "r"},
        {"short_records.lxd", "s\r\n"},
        {"tab_count_lies.lxd", "t"},
        {"unknown_tags.lxd", "ok"},
        {"zero_lines.lxd", ""},
        {"zero_resolutions.lxd", "z"},
    };
    std::string folder = LxdSourceFolder("tests/data/lxd/pass");
    std::vector<std::string> present = FilesIn(folder);
    // The equal count here and the search for each name below together tie rows to files one to
    // one, so a new fixture fails the test until it gets a row.
    ASSERT_EQ(present.size(), sizeof cases / sizeof cases[0]) << "every fixture has its row";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::find(present.begin(), present.end(), c.name), present.end());
        std::string path = folder + "\\" + c.name;
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
        for (UINT code : {LXN_READERROR, LXN_NOTNATIVEDOC, LXN_NEWERDOCVERSION}) EXPECT_FALSE(Has(parent.codes(), code));
        if (c.text) EXPECT_EQ(GetText(editor), c.text);
        ExpectSound(editor);
        // A second load of the same file into the loaded document, and an
        // insert into it, stay sound too.
        EXPECT_EQ(SendMessageA(editor, LX_INSERTNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
        ExpectSound(editor);
        std::string out = TempPath("lxh", "resaved.lxd");
        files.push_back(out);
        // What is saved is the loaded document with the same file inserted into it. Loading the
        // result shows that whatever the reader made of the odd input can be written out and read
        // again.
        EXPECT_EQ(SendMessageA(editor, LX_SAVENATIVEFILE, OF_CREATE | OF_READWRITE, (LPARAM)out.c_str()), 1);
        EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)out.c_str()), 1);
        ExpectSound(editor);
    }
    {
        // What the lying tables became.
        EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)(folder + "\\colour_count_lies.lxd").c_str()), 1);
        InstanceView inst(editor);
        EXPECT_EQ(inst->colorCount, 2);
        // In a COLORREF only the middle byte is set here, which is pure green.
        EXPECT_EQ(inst->store.colorTable[1], 0x00FF00u);
    }
    ASSERT_TRUE(HeapsValid());
}

TEST_F(NativeHostileTest, FilesThatAreRefusedWithTheirNotification) {
    struct Case {
        const char* name;
        UINT code;
        // Matters for the insert only. A load must end with an empty text in every row, even where
        // this is true.
        bool untouched;   // the reader stopped before changing the document
    } cases[] = {
        {"empty.lxd", LXN_READERROR, true},
        {"length_past_end.lxd", LXN_READERROR, false},
        {"newer_major.lxd", LXN_NEWERDOCVERSION, true},
        {"no_end_record.lxd", LXN_READERROR, false},
        {"not_native.lxd", LXN_NOTNATIVEDOC, true},
        {"split_picture_huge.lxd", LXN_READERROR, false},
        {"split_picture_overrun.lxd", LXN_READERROR, false},
        {"split_wrong_chunk.lxd", LXN_READERROR, false},
        {"three_bytes.lxd", LXN_READERROR, true},
    };
    std::string folder = LxdSourceFolder("tests/data/lxd/fail");
    std::vector<std::string> present = FilesIn(folder);
    ASSERT_EQ(present.size(), sizeof cases / sizeof cases[0]) << "every fixture has its row";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\" + c.name;
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"before");
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 0);
        EXPECT_TRUE(Has(parent.codes(), c.code));
        EXPECT_EQ(GetText(editor), "");   // a failed load leaves an empty document
        ExpectSound(editor);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"before");
        // The load above has already recorded the same code, so without this the insert's check
        // would pass on the old entry.
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_INSERTNATIVEFILE, 0, (LPARAM)path.c_str()), 0);
        EXPECT_TRUE(Has(parent.codes(), c.code));
        // In the other rows the reader may have inserted part of the file before it failed, so
        // only the soundness of the document is required.
        if (c.untouched) EXPECT_EQ(GetText(editor), "before");
        ExpectSound(editor);
    }
    ASSERT_TRUE(HeapsValid());
}
