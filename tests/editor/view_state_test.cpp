// The view-state stack through its messages: saved views come back last in,
// first out, with the caret, the selection, the insertion format and the held
// notifications; a pop without a saved view changes nothing.
#include <gtest/gtest.h>
#include <string.h>
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "store/font_table.h"
#include "store/text_store.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"

namespace {

struct View {
    uint32_t column, line;
    LRESULT selection, style;
    bool operator==(const View&) const = default;
};

class ViewState : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "uno\r\ndos\r\ntres");
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    View Now() {
        auto pair = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
        return {pair ? pair->first : 0xFFFF, pair ? pair->second : 0xFFFF,
                CheckedSend(editor, LX_HASSELECTION, 0, 0), CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0)};
    }
    void Goto(uint16_t column, uint32_t line) { ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, column, line), 1); }
    void Bold() {
        CharFormat cf;
        memset(&cf, 0, sizeof cf);
        cf.lf.lfWeight = FW_BOLD;
        ASSERT_EQ(CheckedSend(editor, LX_SETCHARFORMAT, 0x10, (LPARAM)&cf), 1);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(ViewState, PopWithoutASavedViewChangesNothing) {
    Goto(2, 1);
    View before = Now();
    EXPECT_EQ(CheckedSend(editor, LX_POPVIEWSTATE, 0, 0), 0);
    EXPECT_EQ(Now(), before);
    // A stack emptied by its pops is no different.
    CheckedSend(editor, LX_PUSHVIEWSTATE, 0, 0);
    CheckedSend(editor, LX_POPVIEWSTATE, 0, 0);
    Goto(1, 2);
    before = Now();
    CheckedSend(editor, LX_POPVIEWSTATE, 0, 0);
    EXPECT_EQ(Now(), before);
}

TEST_F(ViewState, SavedViewsComeBackLastInFirstOut) {
    Goto(2, 1);
    View first = Now();
    CheckedSend(editor, LX_PUSHVIEWSTATE, 0, 0);
    // Second view: the whole document selected, caret at the start, bold typing.
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    Goto(0, 0);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    View second = Now();
    ASSERT_EQ(second.selection, 1);
    CheckedSend(editor, LX_PUSHVIEWSTATE, 0, 0);
    // A third state, not saved.
    Goto(3, 2);
    Bold();
    ASSERT_NE(Now(), second);
    CheckedSend(editor, LX_POPVIEWSTATE, 0, 0);
    EXPECT_EQ(Now(), second);
    CheckedSend(editor, LX_POPVIEWSTATE, 0, 0);
    EXPECT_EQ(Now(), first);
    EXPECT_EQ(Now().selection, 0);
    ExpectSound(editor);
    // Typing goes where the saved caret was.
    SendMessageA(editor, WM_CHAR, 'X', 1);
    EXPECT_EQ(GetText(editor), "uno\r\ndoXs\r\ntres");
}

// The flags a view keeps come back as they were at the push, the held
// notifications among them; the other bits of their words stay as they are.
TEST_F(ViewState, HeldNotificationFlagsComeBack) {
    {
        InstanceView inst(editor);
        inst->flagsC |= FlagC_Held43 | FlagC_Held61;
        inst->flagsC &= (uint16_t)~FlagC_Held60;
    }
    CheckedSend(editor, LX_PUSHVIEWSTATE, 0, 0);
    {
        InstanceView inst(editor);
        inst->flagsC &= (uint16_t)~(FlagC_Held43 | FlagC_Held61);
        inst->flagsC |= FlagC_Held60 | FlagC_StatusTextShown;
    }
    CheckedSend(editor, LX_POPVIEWSTATE, 0, 0);
    InstanceView inst(editor);
    EXPECT_TRUE(inst->flagsC & FlagC_Held43);
    EXPECT_TRUE(inst->flagsC & FlagC_Held61);
    EXPECT_FALSE(inst->flagsC & FlagC_Held60);
    EXPECT_TRUE(inst->flagsC & FlagC_StatusTextShown) << "not a saved flag: kept";
    inst->flagsC &= (uint16_t)~(FlagC_Held43 | FlagC_Held61 | FlagC_StatusTextShown);
}

// The stack goes with the document: a new document has none.
TEST_F(ViewState, TheStackGoesWithTheDocument) {
    CheckedSend(editor, LX_PUSHVIEWSTATE, 0, 0);
    {
        InstanceView inst(editor);
        ASSERT_TRUE(inst->store.viewStack);
    }
    std::string path = TempPath("vs", "doc.txt");
    WriteBytes(path, "nuevo\r\n");
    ASSERT_EQ(SendMessageA(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str()), 1);
    DeleteFileA(path.c_str());
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->store.viewStack);
    }
    View before = Now();
    EXPECT_EQ(CheckedSend(editor, LX_POPVIEWSTATE, 0, 0), 0);
    EXPECT_EQ(Now(), before);
}

}  // namespace
