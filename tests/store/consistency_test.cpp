// The consistency check finds each kind of damage it looks for, and a sound
// document passes it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <windows.h>
#include <functional>
#include <string>
#include "editor/message_table.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Breaks a live editor's document on purpose and expects CheckEditorConsistency to refuse it with
// a reason that names the damage. SetUp requires a fresh editor to pass, so a later refusal comes
// from the test's own change. The tests alter the instance, or records fetched through the pool
// caches, inside an InstanceView, give up any cached records, let the view end and only then run
// the check. Afterwards they put the old value back and check again, so the window is destroyed
// with a sound document.
class ConsistencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        std::string reason;
        ASSERT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
    }
    void TearDown() override {
        if (editor) DestroyWindow(editor);
    }
    // Applies the damage, checks that the reason names it, and undoes it.
    void ExpectCaught(const char* what, const std::function<void(EditInstance*, TextLine*)>& damage,
                      const std::function<void(EditInstance*, TextLine*)>& repair) {
        {
            InstanceView inst(editor);
            // The callback gets the permanent last line, block 0 offset 0, which even an empty
            // document has.
            TextLine* last = LineCacheGet(&inst->store, inst->heap, inst.get(), 0, 0);
            ASSERT_TRUE(last);
            damage(inst.get(), last);
            PoolCacheRelease(&inst->store, inst->heap);
        }
        std::string reason;
        EXPECT_FALSE(CheckEditorConsistency(editor, &reason)) << what;
        // A refusal is not enough: the reason must contain `what`, so other damage found first
        // does not pass for this one.
        EXPECT_NE(std::string::npos, reason.find(what)) << reason;
        {
            InstanceView inst(editor);
            TextLine* last = LineCacheGet(&inst->store, inst->heap, inst.get(), 0, 0);
            ASSERT_TRUE(last);
            repair(inst.get(), last);
            PoolCacheRelease(&inst->store, inst->heap);
        }
        reason.clear();
        EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(ConsistencyTest, FindsEachKindOfDamage) {
    ExpectCaught("document height",
                 [](EditInstance* inst, TextLine*) { LongPosAddInt(&inst->docHeight, 1, &inst->docHeight); },
                 [](EditInstance* inst, TextLine*) { LongPosAddInt(&inst->docHeight, -1, &inst->docHeight); });
    ExpectCaught("paragraph mark",
                 [](EditInstance* inst, TextLine* last) {
                     // Index UsedLen - 1 is the mark, the last byte of the line's text; in an
                     // empty document UsedLen is 1 and this is byte 0.
                     auto t = (char*)BlockLock(inst->heap, last->text);
                     t[last->UsedLen - 1] = 'x';
                     BlockUnlock(inst->heap, last->text);
                 },
                 [](EditInstance* inst, TextLine* last) {
                     auto t = (char*)BlockLock(inst->heap, last->text);
                     t[last->UsedLen - 1] = inst->paraMarkChar;
                     BlockUnlock(inst->heap, last->text);
                 });
    // For an empty last line the length goes from 1 to 41, past the 16 bytes that its text block
    // holds.
    ExpectCaught("text block",
                 [](EditInstance*, TextLine* last) { last->UsedLen = (uint16_t)(last->UsedLen + 40); },
                 [](EditInstance*, TextLine* last) { last->UsedLen = (uint16_t)(last->UsedLen - 40); });
    ExpectCaught("runs cover",
                 [](EditInstance* inst, TextLine* last) {
                     // The runs together cover the text before the mark. An empty line has one run
                     // of length 0, so a length of 1 claims a byte that is not there.
                     StyleRun* r = RunCacheGet(&inst->store, inst->heap, inst, last->firstRunBlock,
                                               last->firstRunOffset);
                     r->wStyleLen = (uint16_t)(r->wStyleLen + 1);
                 },
                 [](EditInstance* inst, TextLine* last) {
                     StyleRun* r = RunCacheGet(&inst->store, inst->heap, inst, last->firstRunBlock,
                                               last->firstRunOffset);
                     r->wStyleLen = (uint16_t)(r->wStyleLen - 1);
                 });
}

// A field run whose id the field table does not hold is reported.
TEST_F(ConsistencyTest, FindsAFieldRunWithoutAnEntry) {
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    // The run's place is kept outside the view so that the id can be put back later. Offset 0 ends
    // a run list, so a zero `ro` also means that no run was found.
    uint16_t rb = 0, ro = 0;
    {
        InstanceView inst(editor);
        // Every line, from the permanent last line on, until the field's run.
        uint16_t lb = 0, lo = 0;
        do {
            TextLine* line = LineCacheGet(&inst->store, inst->heap, inst.get(), lb, lo);
            ASSERT_TRUE(line);
            TextLine copy = *line;
            for (rb = copy.firstRunBlock, ro = copy.firstRunOffset; ro;) {
                StyleRun* r = RunCacheGet(&inst->store, inst->heap, inst.get(), rb, ro);
                if (r->type == 10) {
                    // No field with id 77 was inserted, so the run now refers to nothing in the
                    // field table. The break leaves rb and ro on this run.
                    r->type = 77;
                    break;
                }
                rb = r->nextBlock;
                ro = r->nextOffset;
            }
            // The lines form a ring through (0, 0). The walk starts there, so the end test has to
            // come after the body, and coming back means that every line was seen.
            lb = copy.nextBlock;
            lo = copy.nextOffset;
        } while (!ro && !(lb == 0 && lo == 0));
        PoolCacheRelease(&inst->store, inst->heap);
    }
    ASSERT_NE(0, ro) << "the field's run";
    std::string reason;
    EXPECT_FALSE(CheckEditorConsistency(editor, &reason));
    EXPECT_NE(std::string::npos, reason.find("field-table entry")) << reason;
    {
        InstanceView inst(editor);
        RunCacheGet(&inst->store, inst->heap, inst.get(), rb, ro)->type = 10;
        PoolCacheRelease(&inst->store, inst->heap);
    }
    EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
}

// CheckedSend fails the running test when the message leaves damage behind.
TEST_F(ConsistencyTest, CheckedSendReportsDamageLeftByAMessage) {
    {
        InstanceView inst(editor);
        LongPosAddInt(&inst->docHeight, 5, &inst->docHeight);
    }
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The message only asks for a count, so the failure comes from the height altered above.
        // The fake reporter collects it in `failures` instead of failing this test.
        CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0);
    }
    ASSERT_EQ(1, failures.size());
    EXPECT_NE(std::string::npos, std::string(failures.GetTestPartResult(0).message()).find("document height"));
    {
        InstanceView inst(editor);
        LongPosAddInt(&inst->docHeight, -5, &inst->docHeight);
    }
    CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0);
}

}  // namespace
