// How the text and RTF readers build the document at the caret, seen through
// the load and insert messages: paragraphs end whatever the typing mode, a
// paragraph that text goes into keeps its tab stops on both sides of the
// text, and a control word outside the reader's table ("\dibitmap", a picture
// kind the reader does not read) leaves neither a picture nor its data.
// An input field is made beside a selection. A failed byte insertion is
// reached directly, as no message can force it.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "store/line_fit.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/typing.h"
#include "tests/common/doc_util.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

struct LineSeen {
    std::string text;
    std::vector<TabMarker> markers;
    int objects;  // items that are neither text nor tabs
};

std::vector<LineSeen> Lines(HWND editor) {
    std::vector<LineSeen> out;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &l)) return out;
    BlockRef ref = NextRef(l);
    for (int n = 0; n < 10000 && LoadLineCopy(ts, heap, inst.get(), ref, &l); ++n) {
        LineSeen seen{{}, {}, 0};
        if (auto p = l.text ? (const char*)BlockLock(heap, l.text) : nullptr) {
            seen.text.assign(p, l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        if (auto r = (l.flags & LineHasRuler) && l.rulerList ? (const RulerList*)BlockLock(heap, l.rulerList)
                                                             : nullptr) {
            seen.markers.assign(r->markers, r->markers + r->count);
            BlockUnlock(heap, l.rulerList);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        for (int guard = 0; ro && guard < 10000; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            if (r->type >= RunLineDrawing) ++seen.objects;
            rb = r->nextBlock;
            ro = r->nextOffset;
        }
        out.push_back(seen);
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    PoolCacheRelease(ts, heap);
    return out;
}

class ReaderStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    std::string File(const std::string& bytes, const char* ending) {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        std::string path = std::string(dir) + "steps" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(files.size()) + ending;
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

TEST_F(ReaderStepsTest, ParagraphsEndAlsoInOverwriteModeAndTheModeStays) {
    struct Case {
        UINT message;
        std::string bytes;
        const char* ending;
    } cases[] = {
        {LX_INSERTTEXTFILE, "one\r\ntwo\r\nthree", ".txt"},
        {LX_INSERTRTFFILE, "{\\rtf1\\ansi one\\par two\\par three}", ".rtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // Into the first of two paragraphs: in overwrite mode a line end
        // typed there would only move the caret to the next line.
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"[]\r\nend");
        {
            InstanceView inst(editor);
            inst->flagsA &= (uint16_t)~FlagA_InsertMode;
            inst->caretColumn = 1;
        }
        EXPECT_EQ(CheckedSend(editor, c.message, 0, (LPARAM)File(c.bytes, c.ending).c_str()), 1);
        EXPECT_EQ(GetText(editor), "[one\r\ntwo\r\nthree]\r\nend");
        EXPECT_EQ(Lines(editor).size(), 4u);
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsA & FlagA_InsertMode);
    }
}

TEST_F(ReaderStepsTest, TextInsertedIntoAParagraphWithTabStopsKeepsThemOnBothSides) {
    ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)File("{\\rtf1\\ansi\\tx1440 abcd}", ".rtf").c_str()),
              1);
    std::vector<LineSeen> before = Lines(editor);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(before[0].markers.size(), 1u);
    {
        InstanceView inst(editor);
        inst->caretColumn = 2;
    }
    EXPECT_EQ(CheckedSend(editor, LX_INSERTTEXTFILE, 0, (LPARAM)File("X\r\nY", ".txt").c_str()), 1);
    EXPECT_EQ(GetText(editor), "abX\r\nYcd");
    std::vector<LineSeen> after = Lines(editor);
    ASSERT_EQ(after.size(), 2u);
    for (const LineSeen& l : after) {
        SCOPED_TRACE(l.text);
        ASSERT_EQ(l.markers.size(), 1u);
        EXPECT_EQ(l.markers[0].kind, before[0].markers[0].kind);
        EXPECT_EQ(l.markers[0].positionUnits, before[0].markers[0].positionUnits);
    }
}

TEST_F(ReaderStepsTest, AFieldIsMadeAtTheCaretBesideASelection) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"AB");
    {
        // A selection is shown, and typing would replace it.
        InstanceView inst(editor);
        inst->flagsB |= FlagB_Selection;
        inst->flagsE |= FlagE_TypingReplaces;
        inst->caretColumn = 1;
    }
    std::string path = File("{\\rtf1\\ansi {\\field{\\*\\fldinst F1}{\\fldrslt value}}}", ".rtf");
    EXPECT_EQ(CheckedSend(editor, LX_INSERTRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(GetText(editor), "A{F1}B");
    std::vector<LineSeen> lines = Lines(editor);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].objects, 1);
}

// The byte insertion the readers build with, when the line's text has room
// but no item can be had for the bytes: the text comes out again, so that the
// line stays as it was. (The failure cannot be forced through a message.)
TEST_F(ReaderStepsTest, BytesThatGetNoItemLeaveTheLineAsItWas) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"ab");
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    // No new heap segment (none allocated, none swapped out for reuse), the
    // reserve given up, no room left for another block of items (it takes
    // nearly a segment), and the item pool used up.
    PagedHeapTestFailAllocs(-1);
    PagedHeapTestFailSwapWrites(-1);
    ReleaseMemoryReserve(editor, ts);
    while (BlockAlloc(heap, kRunPoolBytes / 2)) {
    }
    uint16_t rb, ro;
    while (StyleRunAlloc(editor, ts, inst.get(), heap, 0, 0, &rb, &ro)) {
    }
    TextLine* line = LineCacheGet(ts, heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
    ASSERT_TRUE(line);
    const uint16_t used = line->UsedLen;
    auto text = [&]() {
        TextLine* l = LineCacheGet(ts, heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
        auto p = l ? (const char*)BlockLock(heap, l->text) : nullptr;
        std::string t = p ? std::string(p, l->UsedLen) : "<none>";
        if (p) BlockUnlock(heap, l->text);
        return t;
    };
    const std::string before = text();
    inst->caretColumn = 1;
    const uint8_t tab = '\t';
    EXPECT_EQ(TextInsertBytes(editor, ts, inst.get(), heap, line, &tab, 1, RunTab), 0);
    PagedHeapTestReset();
    line = LineCacheGet(ts, heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->UsedLen, used);
    EXPECT_EQ(text(), before);
    PoolCacheRelease(ts, heap);
}

TEST_F(ReaderStepsTest, ADibitmapPictureLeavesNoPictureAndNoDataText) {
    // A 2 x 1 picture of 24 bits a pixel: header, then one padded row.
    std::string dib = "28000000020000000100000001001800000000000800000000000000000000000000000000000000"
                      "ff00000000ff0000";
    struct Case {
        const char* what;
        std::string body;
        std::string text;
    } cases[] = {
        {"a picture group", "ab{\\pict\\dibitmap0\\picw2\\pich1\\picwgoal30\\pichgoal15 " + dib + "}cd", "abcd"},
        {"a picture group with a size first", "ab{\\pict\\picwgoal30\\pichgoal15\\dibitmap0 " + dib + "}cd", "abcd"},
        {"outside a picture", "ab \\dibitmap0 cd", "ab cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (UINT message : {(UINT)LX_LOADRTFFILE, (UINT)LX_INSERTRTFFILE}) {
            SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
            std::string path = File("{\\rtf1\\ansi " + c.body + "}", ".rtf");
            EXPECT_EQ(CheckedSend(editor, message, 0, (LPARAM)path.c_str()), 1);
            EXPECT_EQ(GetText(editor), c.text);
            std::vector<LineSeen> lines = Lines(editor);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].objects, 0);
        }
    }
}

}  // namespace
