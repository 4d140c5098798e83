// The numbering-kind repairs of version 2.2 'a' files at the end of a line.
// A line starts with the kind the reading gives it, and a split caret line
// never keeps kind 4 or 5, so no load or insert through the window reaches
// these lines: the end-of-line step is run here on a document loaded from a
// fixture whose kinds are then set, as an older document would hold them.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "files/native_read_state.h"
#include "files/native_records.h"
#include "store/edit_instance.h"
#include "tests/common/doc_util.h"
#include "tests/files/native_util.h"

namespace {

struct Seen {
    std::string text;
    int kind;
    bool operator==(const Seen& o) const { return text == o.text && kind == o.kind; }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << "{" << s.text << ", " << s.kind << "}"; }

class NativeKindRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    BlockRef LineRef(int index) {
        InstanceView inst(editor);
        TextLine l;
        BlockRef ref = kLastLine;
        for (int i = 0; i <= index; ++i) {
            if (!LoadLineCopy(&inst->store, inst->heap, inst.get(), ref, &l)) break;
            ref = NextRef(l);
        }
        return ref;
    }
    void SetKind(int index, uint8_t kind) {
        BlockRef ref = LineRef(index);
        InstanceView inst(editor);
        TextLine l;
        ASSERT_TRUE(LoadLineCopy(&inst->store, inst->heap, inst.get(), ref, &l));
        l.kind = kind;
        ASSERT_TRUE(StoreLineCopy(&inst->store, inst->heap, inst.get(), ref, l));
        PoolCacheRelease(&inst->store, inst->heap);
    }
    // The end of line `index` as a read of a file of the given version ends it.
    uint8_t EndLine(int index, uint32_t version) {
        BlockRef ref = LineRef(index);
        InstanceView inst(editor);
        NativeReadState r{};
        r.window = editor;
        r.ts = &inst->store;
        r.inst = inst.get();
        r.heap = inst->heap;
        r.version = version;
        r.step = 1;
        r.current = ref;
        r.haveCurrent = true;
        // The line's height is counted when a read adds it; it is already in.
        LongPos height = inst->docHeight;
        EXPECT_EQ(NativeEndLine(&r), 1);
        inst->docHeight = height;
        return r.nextKind;
    }
    std::vector<Seen> Lines() {
        std::vector<Seen> out;
        InstanceView inst(editor);
        TextLine l;
        if (!LoadLineCopy(&inst->store, inst->heap, inst.get(), kLastLine, &l)) return out;
        BlockRef ref = NextRef(l);
        for (int guard = 0; guard < 100 && LoadLineCopy(&inst->store, inst->heap, inst.get(), ref, &l); ++guard) {
            Seen s{{}, l.kind};
            if (l.text && l.UsedLen) {
                s.text.assign((const char*)BlockLock(inst->heap, l.text), l.UsedLen);
                BlockUnlock(inst->heap, l.text);
            }
            out.push_back(s);
            if (IsLastLine(ref.block, ref.offset)) break;
            ref = NextRef(l);
        }
        PoolCacheRelease(&inst->store, inst->heap);
        return out;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(NativeKindRepairTest, LinesOfKinds4And5InFilesOf22a) {
    const uint32_t v22a = NativeVersionOf(2, 2, 'a'), v22 = NativeVersionOf(2, 2);
    // Line 0 holds a field of type 36, line 1 one of type 37; lines 2 and 3
    // are plain text.
    struct Case {
        const char* what;
        const char* file;
        uint32_t version;
        uint8_t kinds[3];
        int ended;
        std::vector<Seen> expected;
    } cases[] = {
        {"kind 4 after kind 5 with a 36: the two exchange, the ended one takes 2", "v2_02_a_fields.lxd", v22a,
         {5, 4, 0}, 1, {{"y\x01", 4}, {"\x01x", 2}, {"z", 0}}},
        {"the line before is not of kind 5", "v2_02_a_fields.lxd", v22a, {7, 4, 0}, 1, {{"\x01x", 7}, {"y\x01", 4}, {"z", 0}}},
        {"a kind 5 line without a 36 before it", "v2_02_a_fields.lxd", v22a, {0, 5, 4}, 2,
         {{"\x01x", 0}, {"y\x01", 5}, {"z", 4}}},
        {"kind 5 holding a 37 takes 2", "v2_02_a_fields.lxd", v22a, {0, 5, 0}, 1, {{"\x01x", 0}, {"y\x01", 2}, {"z", 0}}},
        {"kind 5 without a 37 stays", "v2_02_a_fields.lxd", v22a, {5, 0, 0}, 0, {{"\x01x", 5}, {"y\x01", 0}, {"z", 0}}},
        {"2.2 without 'a': no exchange", "v2_02_fields.lxd", v22, {5, 4, 0}, 1, {{"\x01x", 5}, {"y\x01", 4}, {"z", 0}}},
        {"2.2 without 'a': kind 5 with a 37 stays", "v2_02_fields.lxd", v22, {0, 5, 0}, 1,
         {{"\x01x", 0}, {"y\x01", 5}, {"z", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = LxdSourceFolder("tests/data/lxd/current") + "\\" + c.file;
        ASSERT_EQ(1, SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()));
        std::vector<Seen> loaded = Lines();
        ASSERT_EQ(loaded.size(), 4u);
        loaded.pop_back();
        ASSERT_EQ(loaded, (std::vector<Seen>{{"\x01x", 0}, {"y\x01", 0}, {"z", 0}})) << "a load gives every line kind 0";
        for (int i = 0; i < 3; ++i) SetKind(i, c.kinds[i]);
        EndLine(c.ended, c.version);
        std::vector<Seen> seen = Lines();
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[3].kind, 0) << "the last line is left alone";
        seen.pop_back();
        EXPECT_EQ(seen, c.expected);
        ExpectSound(editor);
    }
}

// Outside 2.2 'a' the kinds 4 and 5 give the next line's kind.
TEST_F(NativeKindRepairTest, NextKindAfterKinds4And5) {
    std::string path = LxdSourceFolder("tests/data/lxd/current") + "\\v2_02_fields.lxd";
    for (uint8_t kind : {4, 5}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(1, SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()));
        SetKind(1, kind);
        EXPECT_EQ(EndLine(1, NativeVersionOf(2, 2)), 2);
        EXPECT_EQ(EndLine(1, NativeVersionOf(2, 2, 'a')), 0) << "the repairs take the place of the rules";
    }
}

}  // namespace
