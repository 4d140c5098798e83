// Native documents of versions 1.0 to 1.13, made by tests/data/lxd/
// make_fixtures.py from the older record layouts, each loaded into the
// document those layouts describe.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/lx_notify_codes.h"
#include "tests/common/doc_util.h"
#include "tests/files/native_util.h"

namespace {

// Holds copies, not handles, so a check can still read a line after Facts has unlocked its blocks
// and closed its view. paraText stays empty for a line without LineHasParaText.
struct LineFacts {
    std::string text;
    uint16_t flags;
    uint8_t kind;
    std::string paraText;
    std::vector<std::pair<std::string, uint8_t>> runs;   // font face and colour of each run
};

// Collects the document's lines in order by following their next links, with the runs of each. An
// empty result means that the last line could not be loaded, so callers test the size before they
// index into it.
std::vector<LineFacts> Facts(HWND editor) {
    std::vector<LineFacts> out;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine last;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &last)) return out;
    // The lines form a ring: the last line's next link leads to the first, which is where the walk
    // starts.
    BlockRef ref = {last.nextBlock, last.nextOffset};
    // The bound keeps a damaged chain from looping for good; it also caps the result at 1000
    // lines.
    for (int guard = 0; guard < 1000; ++guard) {
        TextLine l;
        if (!LoadLineCopy(ts, heap, inst.get(), ref, &l)) break;
        LineFacts f;
        f.flags = l.flags;
        f.kind = l.kind;
        if (l.text && l.UsedLen) {
            f.text.assign((const char*)BlockLock(heap, l.text), l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        if ((l.flags & LineHasParaText) && l.paraText) {
            // The block holds a 4-byte count and then that many characters: "1." is a count of 2
            // followed by the two characters. memcpy reads the count without relying on alignment.
            auto p = (const uint8_t*)BlockLock(heap, l.paraText);
            uint32_t n;
            memcpy(&n, p, 4);
            f.paraText.assign((const char*)p + 4, n);
            BlockUnlock(heap, l.paraText);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        // An offset of 0 ends the chain, whatever the block number says.
        while (ro) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            // Copied so that the links read at the end of the loop do not depend on what the font
            // table calls do to the record behind r.
            StyleRun run = *r;
            std::string face;
            // Run types from RunLineDrawing up are not looked up in the font table. UnlockEntries
            // belongs to a LockEntries that succeeded, so it runs even when Entry finds nothing.
            if (run.type < RunLineDrawing && ts->fontTable->LockEntries()) {
                if (FontTableEntry* e = ts->fontTable->Entry((uint16_t)run.font)) {
                    // The table keeps the face as an atom. The zeroed buffer leaves an empty name
                    // if the atom cannot be resolved.
                    char name[LF_FACESIZE] = {};
                    GetAtomNameA(e->face, name, sizeof name);
                    face = name;
                }
                ts->fontTable->UnlockEntries();
            }
            // Other run types still add an entry, with an empty face and colour 0, so the size of
            // runs is the line's true run count.
            f.runs.push_back({face, run.type < RunLineDrawing ? run.color : (uint8_t)0});
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        out.push_back(f);
        // Tested after the push, so the last line is included, and before its next link is
        // followed, which would start the ring again.
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{l.nextBlock, l.nextOffset};
    }
    PoolCacheRelease(ts, heap);
    return out;
}

std::string FieldText(HWND editor, uint16_t id, bool name) {
    InstanceView inst(editor);
    BlockHandle h = name ? FieldNameHandle(&inst->store, inst.get(), id) : FieldDataHandle(&inst->store, inst.get(), id);
    if (!h) return "<none>";
    std::string s = (const char*)BlockLock(inst->heap, h);
    BlockUnlock(inst->heap, h);
    return s;
}

}  // namespace

// Gives each test a new editor with word wrap off, so that line counts and indexes come from the
// file and not from the window's width. Tests that load several files reuse the one editor, and so
// also rely on a load replacing the document before it.
class NativeOlderTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
        folder = LxdSourceFolder("tests/data/lxd/older");
    }
    void TearDown() override {
        // Google Test runs TearDown even after a fatal failure in SetUp, when editor may still be
        // null.
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    // Succeeds only when the load message answers 1. The document is checked with ExpectSound
    // either way, so a refused file must also leave the editor in order.
    bool Load(const std::string& name) {
        std::string path = folder + "\\" + name;
        parent.clear();
        bool ok = SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()) == 1;
        ExpectSound(editor);
        return ok;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::string folder;
};

TEST_F(NativeOlderTest, EveryOlderVersionLoadsItsTextFontsAndFields) {
    for (int minor = 0; minor <= 13; ++minor) {
        char name[32];
        // File names pad the minor version to two digits but the text inside does not: v1_03.lxd
        // holds "Version 1.3".
        snprintf(name, sizeof name, "v1_%02d.lxd", minor);
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name));
        std::string text = "Version 1." + std::to_string(minor);
        EXPECT_EQ(GetText(editor), text);
        std::vector<LineFacts> lines = Facts(editor);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].runs.size(), 2u);
        // Versions up to 1.9 name the font by its slot, later ones by the font list.
        EXPECT_EQ(lines[0].runs[0].first, "Arial");
        EXPECT_EQ(lines[0].runs[1].first, "Courier New");
        EXPECT_EQ(FieldText(editor, 12, false), "dato");
        EXPECT_EQ(FieldText(editor, 12, true), "NOMBRE");
        EXPECT_EQ(lines[0].flags & (LineFlag2000 | LineHasParaText), 0);
    }
}

TEST_F(NativeOlderTest, RepairsAndConversionsOfOlderWriters) {
    struct Case {
        const char* file;
        // Takes the window as well as the lines, because some cases read the text or the margins,
        // which LineFacts does not hold.
        std::function<void(HWND, const std::vector<LineFacts>&)> check;
    } cases[] = {
        {"v1_04_d_hidden.lxd",
         [](HWND, const std::vector<LineFacts>& l) { EXPECT_EQ(l[0].flags & LineHidden, 0) << "before 1.4e"; }},
        {"v1_04_e_hidden.lxd",
         [](HWND, const std::vector<LineFacts>& l) { EXPECT_NE(l[0].flags & LineHidden, 0) << "from 1.4e on"; }},
        {"v1_05_colour.lxd",
         [](HWND, const std::vector<LineFacts>& l) {
             // A failed ASSERT in a lambda leaves only the lambda; here it guards the index on the
             // next line, and the loop goes on to the next file.
             ASSERT_FALSE(l[0].runs.empty());
             EXPECT_EQ(l[0].runs[0].second, 5) << "colour 1 of the old table is colour 5 now";
         }},
        {"v1_02_numbering.lxd",
         [](HWND e, const std::vector<LineFacts>& l) {
             // The number is expected outside the text: "Item" is the whole line, and "1." has
             // moved to the line's paragraph text.
             EXPECT_EQ(GetText(e), "Item");
             EXPECT_EQ(l[0].kind, 1);
             EXPECT_NE(l[0].flags & LineHasParaText, 0);
             EXPECT_EQ(l[0].paraText, "1.");
             EXPECT_EQ(l[0].runs.size(), 1u) << "the marker's object is gone";
         }},
        {"v1_06_empty_last.lxd",
         [](HWND e, const std::vector<LineFacts>& l) {
             EXPECT_EQ(GetText(e), "only\r\n");
             // The two lines are "only" and the empty one after its line break; a leftover empty
             // line would make three.
             EXPECT_EQ(l.size(), 2u) << "no empty line before the document's last line";
         }},
        {"v1_08_soft_break.lxd", [](HWND e, const std::vector<LineFacts>&) { EXPECT_EQ(GetText(e), "word next"); }},
        {"v1_10_b_soft_break.lxd", [](HWND e, const std::vector<LineFacts>&) { EXPECT_EQ(GetText(e), "wordnext"); }},
        {"v1_08_hyphen.lxd", [](HWND e, const std::vector<LineFacts>&) { EXPECT_EQ(GetText(e), "hy-next"); }},
        {"v1_05_units.lxd",
         [](HWND e, const std::vector<LineFacts>&) {
             InstanceView inst(e);
             // Expected as plain units, with no scaling: the same five numbers count as printer
             // pixels in v1_03_pixels.lxd and are converted there.
             EXPECT_EQ(inst->leftMarginUnits, 300);
             EXPECT_EQ(inst->topMarginUnits, 150);
             EXPECT_EQ(inst->textWidthUnits, 1500);
             EXPECT_EQ(inst->textHeightUnits, 2400);
             EXPECT_EQ(inst->defTabWidthUnits, 75);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Load(c.file));
        std::vector<LineFacts> lines = Facts(editor);
        ASSERT_FALSE(lines.empty());
        c.check(editor, lines);
    }
}

TEST_F(NativeOlderTest, PageSetUpInPrinterPixelsBefore14f) {
    ASSERT_TRUE(Load("v1_03_pixels.lxd"));
    InstanceView inst(editor);
    // Skips just the conversion: the load itself has already been checked above.
    if (inst->leftMarginPx == 0) GTEST_SKIP() << "no printer resolution to convert with";
    // 300, 150, 1500, 2400 and 75 pixels at 300 dpi, in 1/2540 inch.
    EXPECT_EQ(inst->leftMarginUnits, 2540);
    // Each value is pixels * 2540 / 300: 150 gives 1270, and 75 gives 635.
    EXPECT_EQ(inst->topMarginUnits, 1270);
    EXPECT_EQ(inst->textWidthUnits, 12700);
    EXPECT_EQ(inst->textHeightUnits, 20320);
    EXPECT_EQ(inst->defTabWidthUnits, 635);
}

// Numbering groups of older files: a new head or a group's end after a
// group's body line closes the group on the line before it.
TEST_F(NativeOlderTest, NumberingKindsCloseGroupsOnThePreviousLine) {
    struct Case {
        const char* file;
        const char* text;
        std::vector<int> kinds;
    } cases[] = {
        // head, body (7, then 5 before the next head), head, body, plain
        // line (8 before the end), end, plain line.
        {"v1_02_groups.lxd", "Head\r\nbody\r\nNext\r\nmore\r\nplain\r\nEnd\r\nafter", {1, 5, 1, 7, 8, 3, 0}},
        // A head right after a head leaves it alone: no body line between.
        {"v1_02_nested_heads.lxd", "Head\r\nSub\r\nbody\r\nEnd\r\ntail", {1, 1, 5, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(Load(c.file));
        EXPECT_EQ(GetText(editor), c.text);
        // Widened to int so that a mismatch prints numbers and not characters. Comparing whole
        // vectors checks the number of lines too.
        std::vector<int> kinds;
        for (const LineFacts& l : Facts(editor)) kinds.push_back(l.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

// The last line read joins the caret line: an older body leaves the caret
// line's alignment and spacing, a current one gives it those of the line read.
TEST_F(NativeOlderTest, JoinedLastLineKeepsTheCaretLineFormatOnlyInOlderBodies) {
    struct Case {
        const char* file;
        uint16_t joinedFormat;
    } cases[] = {
        {"tests/data/lxd/older/v1_12_centred.lxd", 1 | LineSpacingSingle},
        {"tests/data/lxd/current/centred.lxd", 2 | LineSpacingDouble},
    };
    const uint16_t mask = LineAlignMask | LineSpacingMask;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "one\r\ntwo");
        for (uint32_t line : {0u, 1u}) {
            ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 0, line));
            ASSERT_EQ(0, CheckedSend(editor, LX_SETALIGNMENT, line, 0));
            ASSERT_EQ(0, CheckedSend(editor, LX_SETSPACING, 0, 0));
        }
        std::string path = LxdSourceFolder(c.file);
        ASSERT_EQ(1, CheckedSend(editor, LX_INSERTNATIVEFILE, 0, (LPARAM)path.c_str()));
        // "B", the last line read, has joined the caret line "two", so lines[2] below is the
        // joined line and lines[1] is the whole line "A".
        EXPECT_EQ(GetText(editor), "one\r\nA\r\nBtwo");
        std::vector<LineFacts> lines = Facts(editor);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].flags & mask, 0) << "the line before the insert";
        EXPECT_EQ(lines[1].flags & mask, 2 | LineSpacingDouble) << "a whole line read keeps its format";
        EXPECT_EQ(lines[2].flags & mask, c.joinedFormat);
        ExpectSound(editor);
    }
}
