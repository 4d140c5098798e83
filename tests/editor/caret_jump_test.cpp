// The caret jumps to the document's start and end through the editor's messages.
#include <gtest/gtest.h>
#include "editor/edit_instance.h"
#include "editor/message_table.h"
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

}  // namespace
