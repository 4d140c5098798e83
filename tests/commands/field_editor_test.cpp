// The in-place field editor as a person uses it: keys typed on a field of a
// shown editor open it over the field, keys inside it edit, and Enter,
// Escape and Ctrl+Tab store, drop or move on; commands commit it first.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "commands/field_commands.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/lx_notify_codes.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

constexpr uint8_t kEditableVisible = 0x04 | 0x20;

// Focus moves need the thread's window to stay active: these run alone.
class FieldEditorExclusive : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOW);
        editor = MakeEditor(parent.hwnd(), 0x0100 /* input notifications */);
        ASSERT_TRUE(editor);
        {
            InstanceView inst(editor);
            inst->flagsA &= (uint16_t)~FlagA_WordWrap;
        }
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "ab cd\r\nef gh");
        AddField(2, 0, 11, kEditableVisible, "old");
        AddField(2, 1, 12, kEditableVisible, "next");
        SetForegroundWindow(parent.hwnd());
        SetActiveWindow(parent.hwnd());
        SetFocus(editor);
        ASSERT_EQ(editor, GetFocus());
        Goto(2, 0);
        PumpMessages();
        parent.clear();
    }
    void TearDown() override {
        FieldTestFailStores(0);
        if (editor && IsWindow(editor)) DestroyWindow(editor);
    }
    void AddField(uint16_t column, uint32_t line, uint16_t id, uint8_t flags, const char* data) {
        Goto(column, line);
        std::string name = "F" + std::to_string(id);
        ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, id | (flags << 8), (LPARAM)name.c_str()));
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, id, (LPARAM)data));
    }
    void Goto(uint16_t column, uint32_t line) { CheckedSend(editor, LX_GOTOLINE, column, line); }
    HWND FieldWindow() { return GetDlgItem(editor, kFieldEditorId); }
    bool Open() { return SendMessageA(editor, LX_GETFIELDEDITOROPEN, 0, 0) != 0; }
    std::string TextOf(HWND w) {
        char buffer[256];
        memset(buffer, kMarker, sizeof buffer);
        SendMessageA(w, WM_GETTEXT, sizeof buffer, (LPARAM)buffer);
        return buffer;
    }
    std::string Data(uint16_t id) {
        auto p = (const char*)CheckedSend(editor, LX_LOCKFIELDTEXT, id, 0);
        std::string s = p ? p : "<none>";
        CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0);
        return s;
    }
    // Keys go where the focus is, as the system sends them.
    void Press(UINT vk) { PressKey(GetFocus(), vk); }
    void Type(const std::string& s) {
        for (char c : s) TypeKeys(GetFocus(), std::string(1, c));
    }
    int Count(UINT code) const {
        int n = 0;
        for (auto& note : parent.notes) n += note.code == code;
        return n;
    }
    // The text the field at (2, 0) shows: its own, or its id's data text.
    std::string FieldText() {
        Goto(2, 0);
        char buffer[256];
        memset(buffer, 0, sizeof buffer);
        LRESULT n = CheckedSend(editor, LX_GETFIELDDATA, 0, (LPARAM)buffer);
        if (n < 0 || n >= (LRESULT)sizeof buffer) return "<none>";
        return std::string(buffer, strnlen(buffer, (size_t)n));
    }
    // The ascent of the caret line, from the line itself.
    int32_t CaretLineAscent() {
        InstanceView inst(editor);
        TextLine* line = LineCacheGet(&inst->store, inst->heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
        int32_t ascent = line ? line->ascent : -1;
        PoolCacheRelease(&inst->store, inst->heap);
        return ascent;
    }
    // The pixels of a client rectangle of the editor.
    std::vector<COLORREF> Pixels(const RECT& r) {
        std::vector<COLORREF> out;
        HDC dc = GetDC(editor);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
        ReleaseDC(editor, dc);
        return out;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(FieldEditorExclusive, ALetterOpensTheEditorOverTheFieldAndEnterStoresWhatWasTyped) {
    ASSERT_EQ(11, CheckedSend(editor, LX_GETCARETITEMKIND, 0, 0));
    int32_t caretX = 0, lineY = 0, ascent = CaretLineAscent(), itemWidth = 0;
    ASSERT_GT(ascent, 8) << "an ascent that moves the field editor up";
    {
        InstanceView inst(editor);
        caretX = inst->caretX;
        lineY = inst->caretLineY;
        itemWidth = inst->caretItemState;
    }
    Type("x");
    ASSERT_TRUE(Open());
    HWND fe = FieldWindow();
    ASSERT_TRUE(fe);
    EXPECT_TRUE(IsWindowVisible(fe));
    EXPECT_EQ(fe, GetFocus()) << "the field editor has the focus";
    EXPECT_EQ("x", TextOf(fe)) << "the letter replaces the field's text";
    RECT r;
    GetWindowRect(fe, &r);
    MapWindowPoints(nullptr, editor, (POINT*)&r, 2);
    EXPECT_EQ(caretX - 1, r.left);
    EXPECT_EQ(lineY - ascent / 8, r.top);
    EXPECT_EQ(itemWidth + 5, r.right - r.left);
    // Its text stands on the field's base line, inside the window: the letter
    // shows.
    UpdateWindow(fe);
    {
        RECT client;
        GetClientRect(fe, &client);
        HDC dc = GetDC(fe);
        int ink = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
            }
        ReleaseDC(fe, dc);
        EXPECT_GT(ink, 4) << "the typed letter is drawn in the field editor";
    }
    // Typing and the arrows edit inside it; the document is not touched.
    Type("yz");
    Press(VK_LEFT);
    Type("q");
    EXPECT_EQ("xyqz", TextOf(fe));
    Press(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(IsWindowVisible(fe));
    EXPECT_EQ("xyqz", Data(11));
    EXPECT_EQ(editor, GetFocus()) << "the owner has the focus back";
    EXPECT_EQ(1, Count(LXN_FIELDEDITCLOSED));
    std::string reason;
    EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
}

// Backspace and Delete inside the field editor edit its text, at either end
// of it and over a selection; Enter stores what is left, and the document
// outside the field waits for it.
TEST_F(FieldEditorExclusive, BackspaceAndDeleteEditTheFieldEditorsTextAndEnterStoresIt) {
    enum Step { kType, kKey, kShiftKey };
    struct Action {
        Step step;
        const char* text;  // typed
        UINT vk;           // pressed
    };
    struct Case {
        const char* name;
        char opener;  // the key that opens the editor: a letter, or a blank
        std::vector<Action> actions;
        const char* expected;
    };
    const Case cases[] = {
        {"backspace at the end", 'x', {{kType, "yz", 0}, {kKey, nullptr, VK_BACK}}, "xy"},
        {"delete before the last", 'x',
         {{kType, "yz", 0}, {kKey, nullptr, VK_LEFT}, {kKey, nullptr, VK_DELETE}, {kType, "q", 0}}, "xyq"},
        {"delete at the end does nothing", 'x', {{kType, "y", 0}, {kKey, nullptr, VK_DELETE}}, "xy"},
        {"backspace at the start does nothing", 'x',
         {{kType, "y", 0}, {kKey, nullptr, VK_HOME}, {kKey, nullptr, VK_BACK}, {kKey, nullptr, VK_DELETE}}, "y"},
        // Over a selection without the clipboard (plain Delete and Backspace cut).
        {"shift+backspace over the whole text", ' ', {{kShiftKey, nullptr, VK_BACK}}, ""},
        {"shift+delete over the whole text, then typing", ' ', {{kShiftKey, nullptr, VK_DELETE}, {kType, "n", 0}},
         "n"},
        {"backspace in the middle of the field's text", ' ',
         {{kKey, nullptr, VK_END}, {kKey, nullptr, VK_LEFT}, {kKey, nullptr, VK_BACK}}, "od"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "old"));
        Goto(2, 0);
        ASSERT_EQ(11, CheckedSend(editor, LX_GETCARETITEMKIND, 0, 0));
        std::string before = TextOf(editor);
        Type(std::string(1, c.opener));
        ASSERT_TRUE(Open());
        HWND fe = FieldWindow();
        ASSERT_EQ(fe, GetFocus());
        for (const Action& a : c.actions) {
            if (a.step == kType) {
                Type(a.text);
            } else if (a.step == kShiftKey) {
                KeysDown shift({VK_SHIFT});
                Press(a.vk);
            } else {
                Press(a.vk);
            }
            ASSERT_TRUE(Open()) << "editing keys keep the field editor open";
        }
        EXPECT_EQ(c.expected, TextOf(fe));
        EXPECT_EQ(before, TextOf(editor)) << "the document waits for Enter";
        Press(VK_RETURN);
        EXPECT_FALSE(Open());
        EXPECT_EQ(c.expected, Data(11));
        EXPECT_EQ(editor, GetFocus());
        std::string reason;
        EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
    }
}

TEST_F(FieldEditorExclusive, EscapeClosesWithoutStoringAndPutsTheScreenBack) {
    RECT area;
    const int32_t ascent = CaretLineAscent();
    {
        InstanceView inst(editor);
        area = {inst->caretX - 1, inst->caretLineY - ascent / 8,
                inst->caretX + inst->caretItemState + 4, inst->caretLineY + inst->caretHeight};
    }
    UpdateWindow(editor);
    std::vector<COLORREF> before = Pixels(area);
    Type("x");
    ASSERT_TRUE(Open());
    Press(VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ("old", Data(11));
    EXPECT_EQ(before, Pixels(area)) << "the field looks as before";
}

TEST_F(FieldEditorExclusive, ABlankOpensWithTheFieldsTextAllSelected) {
    Type(" ");
    ASSERT_TRUE(Open());
    HWND fe = FieldWindow();
    EXPECT_EQ("old", TextOf(fe));
    EXPECT_TRUE(SendMessageA(fe, LX_HASSELECTION, 0, 0));
    Press(VK_RETURN);
    EXPECT_EQ("old", Data(11)) << "stored unchanged";
}

// A blank opens the field editor on exactly the field's text, whatever an
// earlier edit left in it; the text put in is no edit to undo, and Enter
// stores it back byte for byte (lines of a field of several lines too).
TEST_F(FieldEditorExclusive, TheFieldsTextIsPutInWholeAndLeavesNothingToUndo) {
    struct Case {
        const char* name;
        const char* data;     // the field's data text
        bool multiLine;
        const char* shown;    // what the field editor holds (lines CR LF)
    };
    const Case cases[] = {
        {"one word", "old", false, "old"},
        {"blanks and a tab", " a\tb ", false, " a\tb "},
        {"a field of several lines", "one\rtwo\rthree", true, "one\r\ntwo\r\nthree"},
        {"an empty field after several lines", "", false, ""},
        {"several lines again", "a\rb", true, "a\r\nb"},
        {"one word after several lines", "new", false, "new"},
    };
    // The field editor first holds an edit of another field's text.
    Goto(2, 1);
    Type("leftover");
    ASSERT_TRUE(Open());
    Press(VK_ESCAPE);
    ASSERT_FALSE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Goto(2, 0);
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM)c.data));
        ASSERT_EQ(1, CheckedSend(editor, c.multiLine ? LX_SETFIELDPROPS1 : LX_SETFIELDPROPS2, FieldMultiLine, 0));
        Type(" ");
        ASSERT_TRUE(Open());
        HWND fe = FieldWindow();
        EXPECT_EQ(c.shown, TextOf(fe));
        EXPECT_EQ(0, SendMessageA(fe, LX_CANUNDO, 0, 0)) << "the text put in is not undoable";
        {
            // Alt+Backspace arrives as a system key.
            KeysDown alt({VK_MENU});
            PostMessageA(fe, WM_SYSKEYDOWN, VK_BACK, KeyData(VK_BACK, false) | (1 << 29));
            PumpTranslated();
            PostMessageA(fe, WM_SYSKEYUP, VK_BACK, KeyData(VK_BACK, true) | (1 << 29));
            PumpTranslated();
        }
        EXPECT_EQ(c.shown, TextOf(fe)) << "Alt+Backspace takes nothing away";
        Press(VK_RETURN);
        ASSERT_FALSE(Open());
        EXPECT_EQ(c.data, Data(11));
        std::string reason;
        EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
    }
}

TEST_F(FieldEditorExclusive, FieldsThatCannotBeEditedOpenNothing) {
    struct Case {
        UINT message;
        WPARAM value;
        const char* why;
    } cases[] = {
        {LX_SETFIELDPROPS2, FieldEditable, "not editable"},
        {LX_SETFIELDPROPS2, FieldVisible, "not visible"},
        {LX_SETFIELDNAMESVISIBLE, 1, "a data-text field while names are shown"},
    };
    for (auto& c : cases) {
        Goto(2, 0);
        ASSERT_EQ(c.message == LX_SETFIELDNAMESVISIBLE ? 0 : 1, CheckedSend(editor, c.message, c.value, 0));
        Goto(2, 0);
        SendMessageA(editor, WM_CHAR, 'x', 0);
        EXPECT_FALSE(Open()) << c.why;
        EXPECT_EQ("old", Data(11)) << c.why;
        CheckedSend(editor, LX_SETFIELDNAMESVISIBLE, 0, 0);
        Goto(2, 0);
        CheckedSend(editor, LX_SETFIELDPROPS1, kEditableVisible, 0);
    }
}

TEST_F(FieldEditorExclusive, CommandsCommitAnOpenFieldFirst) {
    EXPECT_EQ(1, CheckedSend(editor, LX_COMMITFIELDEDIT, 1, 0)) << "nothing open";
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {LX_COMMITFIELDEDIT, 1, 0},
        {LX_LOCATEFIELD, 0x100, 0},
        {LX_SELECTALL, 0, 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20)},  // a click on the owner's second line
        {WM_VSCROLL, SB_LINEDOWN, 0},
        {LX_NEWDOCUMENT, 0, 0},
    };
    std::string typed = "a";
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message);
        SetFocus(editor);
        Goto(2, 0);
        Type(typed);
        ASSERT_TRUE(Open());
        SendMessageA(editor, c.message, c.wParam, c.lParam);
        if (c.message == WM_LBUTTONDOWN) SendMessageA(editor, WM_LBUTTONUP, 0, c.lParam);
        EXPECT_FALSE(Open());
        if (c.message != LX_NEWDOCUMENT) {
            EXPECT_EQ(typed, Data(11));
        }
        typed += "b";
    }
}

TEST_F(FieldEditorExclusive, CtrlTabStoresAndReopensOnTheNextField) {
    Type("w");
    ASSERT_TRUE(Open());
    {
        KeysDown ctrl({VK_CONTROL});
        Press(VK_TAB);
    }
    EXPECT_EQ(12, CheckedSend(editor, LX_GETCARETITEMKIND, 0, 0));
    ASSERT_TRUE(Open()) << "open again on the next field";
    EXPECT_EQ("next", TextOf(FieldWindow()));
    Press(VK_ESCAPE);
    EXPECT_EQ("w", Data(11));
    EXPECT_EQ("next", Data(12));
}

TEST_F(FieldEditorExclusive, AStoreThatFailsIsReportedAndLosesNoEdit) {
    Type("lost?");
    ASSERT_TRUE(Open());
    FieldTestFailStores(1);
    Press(VK_RETURN);
    EXPECT_TRUE(Open()) << "the field editor stays open";
    EXPECT_EQ(1, Count(LXN_OPFAILED));
    EXPECT_EQ("lost?", TextOf(FieldWindow()));
    Press(VK_ESCAPE);
    EXPECT_EQ("old", Data(11)) << "nothing was stored";
    Type("lost?");
    Press(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ("lost?", Data(11));
}

TEST_F(FieldEditorExclusive, TheParentMayReplaceOrRefuseTheText) {
    HGLOBAL replacement = GlobalAlloc(GMEM_MOVEABLE, 8);
    strcpy((char*)GlobalLock(replacement), "mine");
    GlobalUnlock(replacement);
    uint32_t record[2] = {0, 0};
    std::string offered;
    parent.onMessage = [&](UINT msg, WPARAM w, LPARAM, LRESULT* r) {
        if (msg != WM_COMMAND || LOWORD(w) != kEditorId) return false;
        if (HIWORD(w) == LXN_QUERYFIELDTEXT) {
            *r = 1;
            return true;
        }
        if (HIWORD(w) == LXN_FIELDTEXTSTORED) {
            auto h = (HGLOBAL)SendMessageA(editor, LX_GETNOTIFYHANDLE, 0, 0);
            offered = h ? (const char*)GlobalLock(h) : "";
            if (h) GlobalUnlock(h);
            *r = (LRESULT)record;
            return true;
        }
        return false;
    };
    Type("typed");
    // Refused: the field editor stays open with its text.
    Press(VK_RETURN);
    EXPECT_EQ("typed", offered);
    EXPECT_TRUE(Open());
    EXPECT_EQ(0, SendMessageA(editor, LX_COMMITFIELDEDIT, 0, 0));
    EXPECT_EQ("typed", TextOf(FieldWindow()));
    // Replaced.
    record[0] = (uint32_t)(uintptr_t)replacement;
    record[1] = 1;
    EXPECT_EQ(1, SendMessageA(editor, LX_COMMITFIELDEDIT, 0, 0));
    parent.onMessage = nullptr;
    EXPECT_FALSE(Open());
    EXPECT_EQ("mine", Data(11));
}

TEST_F(FieldEditorExclusive, DestroyingTheOwnerWhileAFieldIsEditedIsSurvived) {
    Type("x");
    ASSERT_TRUE(Open());
    HWND fe = FieldWindow();
    DestroyWindow(editor);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_FALSE(IsWindow(fe));
    editor = nullptr;
    // The parent destroys the editor while it is asked about the text.
    editor = MakeEditor(parent.hwnd(), 0x0100);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "ab");
    AddField(1, 0, 11, kEditableVisible, "old");
    SetFocus(editor);
    Goto(1, 0);
    Type("y");
    ASSERT_TRUE(Open());
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_QUERYFIELDTEXT && IsWindow(editor)) DestroyWindow(editor);
        return 0;
    };
    SendMessageA(editor, LX_COMMITFIELDEDIT, 1, 0);
    parent.onNotify = nullptr;
    EXPECT_FALSE(IsWindow(editor));
    PumpMessages();
}

TEST_F(FieldEditorExclusive, FieldsOfOneIdShowTheStoredTextAlike) {
    // A second field of id 11 on the second line.
    Goto(3, 1);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 11 | (kEditableVisible << 8), (LPARAM) "F11"));
    // The field's item on the screen, with the caret on it.
    auto itemRect = [&](uint16_t column, uint32_t line) {
        Goto(column, line);
        InstanceView inst(editor);
        return RECT{inst->caretX, inst->caretLineY, inst->caretX + inst->caretItemState,
                    inst->caretLineY + inst->caretHeight};
    };
    // Pixels are read with the caret off the fields (a field the caret has
    // taken is shown inverted).
    RECT old = itemRect(2, 0);
    Goto(0, 0);
    UpdateWindow(editor);
    std::vector<COLORREF> before = Pixels(old);
    Goto(2, 0);
    Type("WWWW");
    Press(VK_RETURN);
    UpdateWindow(editor);
    RECT first = itemRect(2, 0), second = itemRect(3, 1);
    ASSERT_EQ(first.right - first.left, second.right - second.left);
    ASSERT_EQ(first.bottom - first.top, second.bottom - second.top);
    Goto(0, 0);
    UpdateWindow(editor);
    // The text's ink: pixels darker than mid grey.
    auto ink = [](const std::vector<COLORREF>& v) {
        int n = 0;
        for (COLORREF c : v) n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
        return n;
    };
    std::vector<COLORREF> a = Pixels(first), b = Pixels(second);
    EXPECT_NE(before, a) << "the first field shows the new text";
    EXPECT_GT(ink(a), ink(before)) << "four wide letters take more ink than the old text";
    EXPECT_EQ(ink(a), ink(b)) << "both fields of the id show it alike";
    EXPECT_EQ(a, b);
}

TEST_F(FieldEditorExclusive, AOneLineFieldKeepsTheLinesAfterItsFirst) {
    // A field of its own text and several lines gets two lines typed.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldShowsData, 0));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, FieldMultiLine, 0));
    Type("a");
    ASSERT_TRUE(Open());
    {
        KeysDown ctrl({VK_CONTROL});
        Press(VK_RETURN);
    }
    EXPECT_TRUE(Open()) << "Ctrl+Enter stays in the field editor";
    Type("b");
    Press(VK_RETURN);
    ASSERT_FALSE(Open());
    char buffer[16];
    memset(buffer, kMarker, sizeof buffer);
    ASSERT_EQ(3, CheckedSend(editor, LX_GETFIELDDATA, 0, (LPARAM)buffer));
    EXPECT_EQ(std::string("a\rb"), std::string(buffer, 3));
    // As a one-line field it offers its first line; the second stays.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldMultiLine, 0));
    Type(" ");
    ASSERT_TRUE(Open());
    EXPECT_EQ("a", TextOf(FieldWindow()));
    Press(VK_ESCAPE);
    Type("z");
    Press(VK_RETURN);
    memset(buffer, kMarker, sizeof buffer);
    ASSERT_EQ(3, CheckedSend(editor, LX_GETFIELDDATA, 0, (LPARAM)buffer));
    EXPECT_EQ(std::string("z\rb"), std::string(buffer, 3));
}

// Ctrl+Enter in the field editor of a field of several lines grows it by the
// new line, so that both lines stay in sight: the first line is still drawn at
// the top and the caret, on the second line, lies inside the window.
TEST_F(FieldEditorExclusive, CtrlEnterGrowsTheFieldEditorByTheNewLine) {
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, FieldMultiLine, 0));
    Type("W");
    ASSERT_TRUE(Open());
    HWND fe = FieldWindow();
    ASSERT_EQ(fe, GetFocus());
    RECT one;
    GetWindowRect(fe, &one);
    POINT caretOne = {};
    GetCaretPos(&caretOne);
    POINT caretBefore = caretOne;
    int heightBefore = one.bottom - one.top;
    for (int lines = 2; lines <= 3; ++lines) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        {
            KeysDown ctrl({VK_CONTROL});
            Press(VK_RETURN);
        }
        ASSERT_TRUE(Open());
        ASSERT_EQ(lines, SendMessageA(fe, LX_GETLINECOUNT, 0, 0));
        Type("W");
        UpdateWindow(fe);
        RECT grown, client;
        GetWindowRect(fe, &grown);
        GetClientRect(fe, &client);
        POINT caret = {};
        GetCaretPos(&caret);
        EXPECT_GT(caret.y, caretBefore.y) << "the caret is on a lower line";
        const int line = caret.y - caretBefore.y;
        caretBefore = caret;
        EXPECT_EQ(one.top, grown.top) << "it stays over the field";
        EXPECT_GT(grown.bottom - grown.top, heightBefore) << "it grew";
        heightBefore = grown.bottom - grown.top;
        EXPECT_LE(caret.y + line, client.bottom) << "the caret's line is inside the window";
        // The first line is still at the top: its W is drawn where it was.
        HDC dc = GetDC(fe);
        COLORREF back = GetPixel(dc, client.right - 1, 0);
        int inkTop = 0, inkLow = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                if (GetPixel(dc, x, y) != back) (y < caretOne.y + line ? inkTop : inkLow)++;
        ReleaseDC(fe, dc);
        EXPECT_GT(inkTop, 0) << "the first line is in sight";
        EXPECT_GT(inkLow, 0) << "the lines below it are in sight";
    }
    Press(VK_RETURN);
    ASSERT_FALSE(Open());
    EXPECT_EQ("W\rW\rW", Data(11));
}

TEST_F(FieldEditorExclusive, TheFieldNumberViewEditsTheNumberAndTellsNoClosing) {
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldShowsData | FieldEditable, 0));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDATTRBYTE, 47, 0));
    Type(" ");
    EXPECT_FALSE(Open()) << "not editable outside the number view";
    CheckedSend(editor, LX_SETFIELDVIEWFLAG, 1, 0);
    Goto(2, 0);
    parent.clear();
    Type(" ");
    ASSERT_TRUE(Open()) << "the number view reaches every field";
    EXPECT_EQ("47", TextOf(FieldWindow()));
    Press(VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(0, Count(LXN_FIELDEDITCLOSED));
}

TEST_F(FieldEditorExclusive, TheFieldEditorWidensWithTheTextOfAFieldWithoutWidthLimit) {
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) ""));
    Goto(2, 0);
    Type("W");
    ASSERT_TRUE(Open());
    HWND fe = FieldWindow();
    RECT one;
    GetWindowRect(fe, &one);
    Type("WWWWWW");
    RECT seven;
    GetWindowRect(fe, &seven);
    // Its client area holds the seven letters it shows.
    HDC dc = GetDC(fe);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, "WWWWWWW", 7, &extent);
    ReleaseDC(fe, dc);
    EXPECT_GT(seven.right - seven.left, one.right - one.left);
    EXPECT_GE(seven.right - seven.left, extent.cx);
    EXPECT_EQ(one.left, seven.left) << "it stays over the field";
    Press(VK_RETURN);
    EXPECT_EQ("WWWWWWW", Data(11));
}

// Delete and Backspace inside the field editor fit it to what is left, also
// when they reach it as editor messages (after which the window procedure
// fits nothing): narrower for a data text without a width limit, lower for a
// field of several lines whose lines were joined. A key the window procedure
// fits after then finds nothing to change.
TEST_F(FieldEditorExclusive, DeleteAndBackspaceFitTheFieldEditorToItsText) {
    struct Case {
        const char* name;
        const char* data;         // the field's data text
        bool multiLine;
        std::vector<UINT> moves;  // LX_KEYDOWN caret moves first
        UINT key;
        int times;
        const char* left;         // the field editor's text after
        const char* stored;
    };
    const Case cases[] = {
        {"probe", "WWWWW", false, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, VK_BACK, 3, "WW", "WW"},
        // The first opening of the field editor, whose window has no size yet.
        {"Backspace at the end of a text put in", "WWWWW", false, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT},
         VK_BACK, 3, "WW", "WW"},
        {"Backspace at the end of a typed text", "", false, {}, VK_BACK, 3, "WW", "WW"},
        {"Delete at the start of a long text", "WWWWW", false, {VK_HOME}, VK_DELETE, 3, "WW", "WW"},
        {"Backspace at the start of a second line", "WW\rX", true, {VK_DOWN, VK_HOME}, VK_BACK, 1, "WWX", "WWX"},
        {"Delete at the end of the first line", "WW\rX", true, {VK_RIGHT, VK_RIGHT}, VK_DELETE, 1, "WWX", "WWX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(editor);
        Goto(2, 0);
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM)c.data));
        ASSERT_EQ(1, CheckedSend(editor, c.multiLine ? LX_SETFIELDPROPS1 : LX_SETFIELDPROPS2, FieldMultiLine, 0));
        Goto(2, 0);
        Type(*c.data ? " " : "WWWWW");
        ASSERT_TRUE(Open());
        HWND fe = FieldWindow();
        EXPECT_EQ(c.multiLine ? 2 : 1, SendMessageA(fe, LX_GETLINECOUNT, 0, 0)) << "the text in its own lines";
        RECT opened;
        GetWindowRect(fe, &opened);
        for (UINT vk : c.moves) CheckedSend(fe, LX_KEYDOWN, vk, 0);
        for (int i = 0; i < c.times; ++i) CheckedSend(fe, LX_KEYDOWN, c.key, 0);
        EXPECT_EQ(c.left, TextOf(fe));
        RECT fitted;
        GetWindowRect(fe, &fitted);
        EXPECT_EQ(opened.left, fitted.left) << "it stays over the field";
        EXPECT_EQ(opened.top, fitted.top);
        if (c.multiLine) EXPECT_LT(fitted.bottom - fitted.top, opened.bottom - opened.top) << "one line less";
        else EXPECT_LT(fitted.right - fitted.left, opened.right - opened.left) << "three letters less";
        Press(VK_HOME);
        RECT again;
        GetWindowRect(fe, &again);
        EXPECT_TRUE(EqualRect(&fitted, &again)) << "the deletion left it fitted";
        Press(VK_RETURN);
        ASSERT_FALSE(Open());
        EXPECT_EQ(c.stored, Data(11));
    }
}

// Characters that reach the field editor as editor messages (after which its
// window procedure fits nothing) fit it to its text as typed keys do: a data
// text without a width limit widens it, a field of several lines with a width
// limit grows it by the line its text wraps into. A key the window procedure
// fits after then finds nothing to change.
TEST_F(FieldEditorExclusive, CharactersFedAsEditorMessagesFitTheFieldEditor) {
    struct Case {
        const char* name;
        WPARAM set, clear;  // field flags set and cleared
        WPARAM width;       // a fixed width (document units), 0: none
        const char* fed;    // LX_CHAR characters after the opening "W"
        bool wider, taller;
    };
    const Case cases[] = {
        {"a data text without a width limit", 0, FieldMultiLine | FieldWidthLimited, 0, "WWWWWW", true, false},
        {"a field of several lines with a width limit", FieldMultiLine | FieldWidthLimited, 0, 1000,
         "W WW WW WW WW WW WW", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(editor);
        Goto(2, 0);
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) ""));
        if (c.clear) ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, c.clear, 0));
        if (c.set) ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, c.set, 0));
        if (c.width) ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDWIDTH, c.width, 0));
        Goto(2, 0);
        Type("W");
        ASSERT_TRUE(Open());
        HWND fe = FieldWindow();
        RECT opened;
        GetWindowRect(fe, &opened);
        for (const char* p = c.fed; *p; ++p) CheckedSend(fe, LX_CHAR, (WPARAM)(uint8_t)*p, 0);
        ASSERT_EQ(std::string("W") + c.fed, TextOf(fe));
        EXPECT_EQ(c.taller, SendMessageA(fe, LX_GETLINECOUNT, 0, 0) > 1) << "its text wrapped";
        RECT fitted;
        GetWindowRect(fe, &fitted);
        EXPECT_EQ(opened.left, fitted.left) << "it stays over the field";
        EXPECT_EQ(opened.top, fitted.top);
        if (c.wider) {
            HDC dc = GetDC(fe);
            SIZE extent = {};
            std::string all = std::string("W") + c.fed;
            GetTextExtentPoint32A(dc, all.c_str(), (int)all.size(), &extent);
            ReleaseDC(fe, dc);
            EXPECT_GT(fitted.right - fitted.left, opened.right - opened.left) << "it widened";
            EXPECT_GE(fitted.right - fitted.left, extent.cx) << "its text fits in it";
        }
        if (c.taller) {
            EXPECT_GT(fitted.bottom - fitted.top, opened.bottom - opened.top) << "it grew by the wrapped line";
            POINT caret = {};
            GetCaretPos(&caret);
            RECT client;
            GetClientRect(fe, &client);
            EXPECT_LT(caret.y, client.bottom) << "the caret's line is inside the window";
        }
        Press(VK_END);
        RECT again;
        GetWindowRect(fe, &again);
        EXPECT_TRUE(EqualRect(&fitted, &again)) << "the characters left it fitted";
        Press(VK_RETURN);
        ASSERT_FALSE(Open());
        EXPECT_EQ(std::string("W") + c.fed, Data(11));
    }
}

// A field's text that cannot be put into the field editor opens nothing and
// changes nothing; the next opening works as usual.
TEST_F(FieldEditorExclusive, ATextThatCannotBePutInLeavesTheNextOpeningWorking) {
    // Longer than a line's first text block, so that putting it in must grow one.
    const std::string text = "a text longer than sixteen bytes";
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM)text.c_str()));
    Goto(2, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        RecordPoolTestFailGrowths(-1);
        Type(" ");
        RecordPoolTestFailGrowths(0);
        if (Open()) Press(VK_ESCAPE);
        ASSERT_FALSE(Open()) << "nothing opens without the text";
        EXPECT_EQ(text, Data(11));
        EXPECT_EQ(editor, GetFocus());
        std::string reason;
        EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
        Goto(2, 0);
    }
    Type(" ");
    ASSERT_TRUE(Open()) << "the next opening works";
    HWND fe = FieldWindow();
    EXPECT_EQ(text, TextOf(fe));
    EXPECT_EQ(fe, GetFocus());
    Press(VK_END);
    Type("!");
    Press(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(text + "!", Data(11));
}

// Storing a field paints it again with exactly the pixels a repaint of the
// whole view gives, and leaves nothing for a later paint to do: a field of
// its own text on one line is drawn into the saved screen, a field of a data
// text has every line holding its id painted, a field of several lines all
// lines of the view.
TEST_F(FieldEditorExclusive, AStoredFieldIsPaintedAsTheWholeViewWouldBe) {
    struct Case {
        const char* name;
        WPARAM set, clear;  // field flags set and cleared
        WPARAM width;       // a fixed width (document units), 0: none
        bool twice;         // a second field of the id on the second line
        const char* typed;
    };
    const Case cases[] = {
        {"its own text on one line", 0, FieldShowsData, 1000, false, "Zq"},
        {"its own text, right-aligned", 0x01, FieldShowsData, 1000, false, "Zq"},
        {"a data text shown by two fields", 0, 0, 0, true, "W"},
        {"a data text of several lines", FieldMultiLine, 0, 0, false, "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.twice) {
            Goto(3, 1);
            ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 11 | (kEditableVisible << 8), (LPARAM) "F11"));
        }
        Goto(2, 0);
        if (c.clear) ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, c.clear, 0));
        if (c.set) ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, c.set, 0));
        if (c.width) ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDWIDTH, c.width, 0));
        Goto(2, 0);
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
        RECT client;
        GetClientRect(editor, &client);
        auto capture = [&]() {
            HideCaret(editor);
            std::vector<COLORREF> v = Pixels(client);
            ShowCaret(editor);
            return v;
        };
        const std::vector<COLORREF> before = capture();
        Type(c.typed);
        ASSERT_TRUE(Open());
        HWND fe = FieldWindow();
        // Enter reaches the owner without a message loop running after it.
        SendMessageA(fe, WM_KEYDOWN, VK_RETURN, KeyData(VK_RETURN, false));
        ASSERT_FALSE(Open());
        EXPECT_EQ(c.typed, FieldText());
        EXPECT_FALSE(GetUpdateRect(editor, nullptr, FALSE)) << "nothing is left for a paint message";
        const std::vector<COLORREF> drawn = capture();
        EXPECT_NE(before, drawn) << "the field shows its new text";
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
        const std::vector<COLORREF> repainted = capture();
        ASSERT_EQ(repainted.size(), drawn.size());
        size_t differ = 0, first = drawn.size();
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i] != repainted[i]) {
                ++differ;
                if (first == drawn.size()) first = i;
            }
        const LONG width = client.right - client.left;
        EXPECT_EQ(0u, differ) << "first at x " << (width ? (LONG)(first % width) : 0) << " y "
                              << (width ? (LONG)(first / width) : 0);
        Press(VK_LEFT);  // the key-up of Enter and whatever else waits
    }
}

}  // namespace
