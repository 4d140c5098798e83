// The caret jumps to the document's start and end through the editor's messages.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

struct CaretAt {
    uint32_t column, line;
};

CaretAt Caret(HWND editor) {
    auto pair = (const ResultPair*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
    return pair ? CaretAt{(uint32_t)pair->first, (uint32_t)pair->second} : CaretAt{0xFFFF, 0xFFFF};
}

TEST(CaretJump, ToTheEndAndBackToTheStart) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "uno\r\ndos\r\ntres");
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCEND, 0, 0), 0);
    CaretAt end = Caret(editor);
    EXPECT_EQ(end.line, 2u);
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCSTART, 0, 0), 0);
    CaretAt start = Caret(editor);
    EXPECT_EQ(start.line, 0u);
    EXPECT_EQ(start.column, 0u);
    // Typing lands where the caret jumped to.
    SendMessageA(editor, WM_CHAR, 'x', 1);
    char text[64] = {};
    SendMessageA(editor, WM_GETTEXT, sizeof text, (LPARAM)text);
    EXPECT_STREQ(text, "xuno\r\ndos\r\ntres");
    DestroyWindow(editor);
}

// The start is the first line shown: a hidden first line is stepped over.
// Either jump drops a selection first, and neither runs while a field is
// edited in place.
TEST(CaretJump, ToTheFirstShownLineWithTheSelectionDropped) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "uno\r\ndos\r\ntres");
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 2, 2), 1);
    {
        InstanceView inst(editor);
        TextLine* first = LineCacheGet(&inst->store, inst->heap, inst.get(), inst->caretLine.block,
                                       inst->caretLine.offset);
        ASSERT_TRUE(first);
        first = LineCacheGet(&inst->store, inst->heap, inst.get(), first->nextBlock, first->nextOffset);
        ASSERT_TRUE(first);
        first->flags |= LineHidden;
        inst->flagsB |= FlagB_Selection | FlagB_BlockUndo | FlagB_FieldEditing;
    }
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCSTART, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), 0) << "dropped even while a field is edited";
    EXPECT_EQ(Caret(editor).line, 2u) << "no jump while a field is edited in place";
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsB & FlagB_BlockUndo);
        inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
    }
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCSTART, 0, 0), 0);
    CaretAt start = Caret(editor);
    EXPECT_EQ(start.line, 1u) << "the hidden first line is stepped over";
    EXPECT_EQ(start.column, 0u);
    SendMessageA(editor, WM_CHAR, 'x', 1);
    char text[64] = {};
    SendMessageA(editor, WM_GETTEXT, sizeof text, (LPARAM)text);
    EXPECT_STREQ(text, "uno\r\nxdos\r\ntres");
    // With hidden lines shown the first line is the start again.
    CheckedSend(editor, LX_SETHIDDENLINESSHOWN, 1, 0);
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCSTART, 0, 0), 0);
    EXPECT_EQ(Caret(editor).line, 0u);
    DestroyWindow(editor);
}

// A caret column beyond the view's right edge scrolls the view; the parent
// hears of the horizontal change with the old origin less the new.
TEST(CaretJump, TheCaretColumnIsKeptInTheView) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    {
        InstanceView inst(editor);
        inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    }
    std::string longLine(200, 'w');
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)longLine.c_str());
    ASSERT_EQ(SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0), 201) << "one line";
    std::vector<uint32_t> changes;
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_HSCROLLED) changes.push_back((uint32_t)SendMessageA(editor, LX_GETHSCROLLDELTA, 0, 0));
        return 0;
    };
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCEND, 0, 0), 0);
    int32_t origin, caretX, width;
    {
        InstanceView inst(editor);
        origin = inst->hOrigin;
        caretX = inst->caretX;
        width = inst->viewWidth;
    }
    EXPECT_GT(origin, 0);
    EXPECT_GE(caretX, 0);
    EXPECT_LE(caretX, width);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ((int32_t)changes[0], -origin);
    // Back to the start: the origin returns to 0.
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCSTART, 0, 0), 0);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->hOrigin, 0);
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ((int32_t)changes[1], origin);
    // The same rule keeps a column placed on a line in view.
    EXPECT_EQ(CheckedSend(editor, LX_GOTOLINE, 150, 0), 1);
    {
        InstanceView inst(editor);
        EXPECT_GT(inst->hOrigin, 0);
        EXPECT_LE(inst->caretX, width);
    }
    EXPECT_EQ(changes.size(), 3u);
    DestroyWindow(editor);
}

}  // namespace
