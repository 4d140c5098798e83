// The editor message dispatcher through the editor window: the range, the
// rows, the guards and their refusal values, the two-value result block, the
// modified state and the payload getters.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <set>
#include "editor/dispatcher.h"
#include "editor/message_table.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

// The table: one row per message, in order, inside the editor range.
TEST(MessageTable, RowsCoverTheEditorRangeOnce) {
    EXPECT_EQ(287u, LxMessageRowCount());
    std::set<UINT> seen;
    unsigned rows = 0;
    for (UINT m = 0x400; m < 0x800; ++m) {
        const LxMessageRow* row = LxFindMessageRow(m);
        if (!row) continue;
        ++rows;
        EXPECT_EQ(m, row->number);
        EXPECT_GE(m, 0x414u);
        EXPECT_LE(m, 0x7E7u);
        EXPECT_TRUE(row->handler);
        EXPECT_TRUE(seen.insert(m).second);
    }
    EXPECT_EQ(287u, rows);
    EXPECT_EQ(nullptr, LxFindMessageRow(0x413));
    EXPECT_EQ(nullptr, LxFindMessageRow(0x7E8));
    // Refusal values.
    EXPECT_EQ(-1, LxFindMessageRow(0x44F)->refusal);
    EXPECT_EQ(-1, LxFindMessageRow(0x465)->refusal);
    EXPECT_EQ(-1, LxFindMessageRow(0x54A)->refusal);
    EXPECT_EQ(0, LxFindMessageRow(0x450)->refusal);
}

// Every message name of the table is its row's number ...
#define LX_ROW_NAME_IS_ITS_NUMBER(num, name, guard, route, refusal, handler) \
    static_assert((num) == (name), #name " differs from its row's number");
LX_MESSAGE_ROWS(LX_ROW_NAME_IS_ITS_NUMBER)
#undef LX_ROW_NAME_IS_ITS_NUMBER

// ... and every message number the header defines names the row of that
// name, read from the header itself.
TEST(MessageTable, EveryDefinedNumberIsTheRowOfItsName) {
    FILE* f = fopen(KV_SOURCE_DIR "/editor/message_table.h", "r");
    ASSERT_TRUE(f) << "the header is read from the source folder";
    char line[256];
    unsigned defined = 0;
    while (fgets(line, sizeof line, f)) {
        char name[64];
        unsigned number = 0;
        if (sscanf(line, "#define %63s 0x%x", name, &number) != 2 || strncmp(name, "LX_", 3) != 0) continue;
        if (!strcmp(name, "LX_FIRSTMESSAGE") || !strcmp(name, "LX_LASTMESSAGE")) continue;
        ++defined;
        const LxMessageRow* row = LxFindMessageRow(number);
        ASSERT_TRUE(row) << name;
        EXPECT_STREQ(name, row->name) << "0x" << std::hex << number;
    }
    fclose(f);
    EXPECT_EQ(LxMessageRowCount(), defined);
}

TEST(MessageTable, RoutesToThePanes) {
    unsigned pane = 0, all = 0, relay = 0;
    for (UINT m = 0x414; m <= 0x7E7; ++m) {
        switch (LxMessageRoute(m)) {
        case LXR_PANE: ++pane; break;
        case LXR_ALL: ++all; break;
        case LXR_RELAY: ++relay; break;
        default: break;
        }
    }
    EXPECT_EQ(145u, pane);
    EXPECT_EQ(36u, all);
    EXPECT_EQ(4u, relay);
    for (UINT m : {WM_SETREDRAW, WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_ENDSESSION, WM_SETFONT, WM_GETFONT,
                   WM_CHAR, WM_HSCROLL, WM_VSCROLL, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR})
        EXPECT_EQ(LXR_PANE, LxMessageRoute(m)) << m;
    EXPECT_EQ(LXR_NONE, LxMessageRoute(WM_KEYDOWN));
    EXPECT_EQ(LXR_ALL, LxMessageRoute(LX_SETWORDWRAP));
    EXPECT_EQ(LXR_PANE, LxMessageRoute(LX_GETCARETPOS));
    EXPECT_EQ(LXR_NONE, LxMessageRoute(LX_GETMODIFIED));
    EXPECT_EQ(LXR_RELAY, LxMessageRoute(LX_GETPICTURESIZE));
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), 0x0100 /* input notifications */);
        ASSERT_TRUE(editor);
        parent.clear();
    }
    void TearDown() override {
        if (editor) DestroyWindow(editor);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// Numbers outside the range, and numbers of the range without a row, go to
// the default window procedure (0 for private messages).
TEST_F(DispatcherTest, NumbersWithoutARowGoToTheDefaultProcedure) {
    UINT unlisted = 0;
    for (UINT m = 0x414; m <= 0x7E7 && !unlisted; ++m)
        if (!LxFindMessageRow(m)) unlisted = m;
    ASSERT_NE(0u, unlisted);
    for (UINT m : {0x413u, 0x7E8u, unlisted}) EXPECT_EQ(0, CheckedSend(editor, m, 1, 2)) << std::hex << m;
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(1, CheckedSend(editor, LX_RETURN1, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_NULL42F, 0, 0));
}

// The document guard refuses with 0, the ready guard of the field data
// queries with -1; both run again once the document is ready.
TEST_F(DispatcherTest, GuardsRefuseWithTheirValuesAndChangeNothing) {
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~FlagB_DocReady;
        inst->flagsB |= FlagB_Selection;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    EXPECT_EQ(-1, CheckedSend(editor, 0x44F, 0, 0));
    EXPECT_EQ(-1, CheckedSend(editor, 0x465, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, 0x450, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "x"));
    EXPECT_EQ(0, CheckedSend(editor, LX_INSERTFIELD, 11, (LPARAM) "x"));
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_DocReady;
    }
    EXPECT_EQ(1, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    // In-place field editing holds the document guard back as well.
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_FieldEditing;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0));
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~(FlagB_FieldEditing | FlagB_Selection);
        inst->caretItemKind = 6;
    }
    EXPECT_EQ(1, CheckedSend(editor, LX_HASSELECTION, 0, 0)) << "a picture at the caret counts";
}

// The two-value result block: the caret position and the selection's first
// end, read at once from the returned address.
TEST_F(DispatcherTest, CaretPositionComesBackInTheResultPair) {
    {
        InstanceView inst(editor);
        inst->caretColumn = 0xFFFE;
        inst->caretLineNumber = 70000;
        inst->selection.first.anchorColumn = 3;
        inst->selection.first.anchorLine = 9;
        inst->flagsB |= FlagB_Selection;
    }
    auto pair = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
    ASSERT_TRUE(pair);
    EXPECT_EQ(0xFFFEu, pair->first);
    EXPECT_EQ(70000u, pair->second);
    {
        InstanceView inst(editor);
        EXPECT_EQ(&inst->result, pair);
    }
    pair = (const ResultPair*)CheckedSend(editor, LX_GETSELSTART, 0, 0);
    ASSERT_TRUE(pair);
    EXPECT_EQ(3u, pair->first);
    EXPECT_EQ(9u, pair->second);
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~FlagB_Selection;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_GETSELSTART, 0, 0)) << "the selection guard";
}

// Setting the modified flag tells the parent once, with input notifications;
// clearing it is silent.
TEST_F(DispatcherTest, ModifiedStateIsToldOnTheFirstChange) {
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~FlagB_Modified;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETMODIFIED, 1, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETMODIFIED, 1, 0));
    std::vector<UINT> expected = {91};
    EXPECT_EQ(expected, parent.codes());
    EXPECT_EQ(0, CheckedSend(editor, LX_SETMODIFIED, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    EXPECT_EQ(expected, parent.codes());
}

// The payload getters read the instance's payload fields; the signed ones
// come back sign-extended.
TEST_F(DispatcherTest, PayloadGettersReadTheNotificationFields) {
    {
        InstanceView inst(editor);
        inst->notifyVScrollAmount = -5;
        inst->notifyHChange = -300;
        inst->notifyHPos = 7;
        inst->notifyHVisible = 640;
        inst->notifyVPos = 12;
        inst->notifyVExtra = 3;
        inst->notifyRunKind = -2;
        inst->notifyWord = 0xBEEF;
        inst->notifyLong = 0x12345678;
        inst->notifyPageCount = 42;
        inst->notifyExtraWord = 0xFFFF;
        inst->notifyExtraLong = 0xCAFEBABE;
        inst->notifyTextLen = 5;
        memset(inst->notifyText, 'x', sizeof inst->notifyText);
    }
    EXPECT_EQ(-5, CheckedSend(editor, LX_GETVSCROLLDELTA, 0, 0));
    EXPECT_EQ(-300, CheckedSend(editor, LX_GETHSCROLLDELTA, 0, 0));
    EXPECT_EQ(7 | (640 << 16), CheckedSend(editor, LX_GETHSCROLLINFO, 0, 0));
    EXPECT_EQ(12 | (3 << 16), CheckedSend(editor, LX_GETVSCROLLINFO, 0, 0));
    EXPECT_EQ(-2, CheckedSend(editor, LX_GETNOTIFYRUNKIND, 0, 0));
    EXPECT_EQ(0xBEEF, CheckedSend(editor, LX_GETNOTIFYWPARAM, 0, 0));
    EXPECT_EQ(0xBEEF, CheckedSend(editor, LX_GETNOTIFYWPARAM2, 0, 0));
    EXPECT_EQ(0x12345678, CheckedSend(editor, LX_GETNOTIFYLPARAM, 0, 0));
    EXPECT_EQ(42, CheckedSend(editor, LX_GETPAGINATEDPAGES, 0, 0));
    EXPECT_EQ(42, CheckedSend(editor, LX_GETPAGINATEDPAGES2, 0, 0));
    EXPECT_EQ(5, CheckedSend(editor, LX_GETNOTIFYTEXTLEN2, 0, 0));
    auto pair = (const ResultPair*)CheckedSend(editor, LX_GETNOTIFYEXTRA, 0, 0);
    ASSERT_TRUE(pair);
    EXPECT_EQ(0xFFFFu, pair->first) << "zero-extended";
    EXPECT_EQ(0xCAFEBABEu, pair->second);
    // The text field is always terminated within its 80 characters.
    auto text = (const char*)CheckedSend(editor, LX_GETNOTIFYTEXT, 0, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(79u, strlen(text));
}

}  // namespace

namespace {

// The dispatcher's own relays to the header and footer panes: the modified
// state is read from the panes too and cleared in them, and a grown field
// table is announced to both. Two further editors stand in for the panes.
TEST(DispatcherRelays, ModifiedStateAndFieldTableReachThePanes) {
    ParentRecorder parent;
    HWND main = MakeEditor(parent.hwnd());
    HWND header = MakeEditor(parent.hwnd(), 0, nullptr, 3241);
    HWND footer = MakeEditor(parent.hwnd(), 0, nullptr, 3242);
    ASSERT_TRUE(main && header && footer);
    uint32_t headerBytes;
    {
        InstanceView inst(main);
        inst->flagsE |= FlagE_PanesAllowed;
        inst->headerPane = header;
        inst->footerPane = footer;
        inst->flagsB &= (uint16_t)~FlagB_Modified;
    }
    {
        InstanceView h(header);
        headerBytes = h->fieldTableBytes;
    }
    EXPECT_EQ(0, CheckedSend(main, LX_GETMODIFIED, 0, 0));
    CheckedSend(footer, LX_SETMODIFIED, 1, 0);
    EXPECT_EQ(1, CheckedSend(main, LX_GETMODIFIED, 0, 0)) << "the footer pane is modified";
    CheckedSend(main, LX_SETMODIFIED, 0, 0);
    EXPECT_EQ(0, CheckedSend(footer, LX_GETMODIFIED, 0, 0)) << "clearing reaches the panes";
    EXPECT_EQ(0, CheckedSend(main, LX_GETMODIFIED, 0, 0));

    CheckedSend(main, LX_GROWFIELDTABLE, 10, 0);
    {
        InstanceView h(header);
        EXPECT_EQ(headerBytes + 10, h->fieldTableBytes);
    }
    {
        InstanceView inst(main);
        inst->headerPane = inst->footerPane = nullptr;
        inst->flagsE &= (uint16_t)~FlagE_PanesAllowed;
    }
    DestroyWindow(footer);
    DestroyWindow(header);
    DestroyWindow(main);
}

}  // namespace
