// Editing and undoing through the real window procedure: keys as a person
// types them, each edit sequence undone step by step and the document
// compared with its state before each step, line by line and run by run.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "commands/selection_edit.h"
#include "store/char_format.h"
#include "store/containers.h"
#include <string.h>
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/text_store.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_dump.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

// The host switches insert mode through its own flag (the Insert key only
// tells the parent).
void SetInsertMode(HWND editor, bool on) {
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
    auto inst = (EditInstance*)GlobalLock(handle);
    if (!inst) return;
    if (on) inst->flagsA |= FlagA_InsertMode;
    else inst->flagsA &= (uint16_t)~FlagA_InsertMode;
    GlobalUnlock(handle);
}

class EditUndo : public ::testing::Test {
public:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO);
        ASSERT_TRUE(editor);
        SetFocus(editor);
        PumpTranslated();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void SetText(const std::string& text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        PumpTranslated();
        CheckedSend(editor, LX_CLEARUNDO, 0, 0);
        parent.clear();
    }
    void Goto(uint32_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    void Check() {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// One step of an edit sequence: the caret placed, then keys.
struct Step {
    uint32_t column, line;
    std::string keys;       // typed text; \n is Return
    std::vector<UINT> vks;  // then these keys pressed
    const char* inserted = nullptr;  // then this string through LX_INSERTTEXTATCARET
    int selDown = 0, selRight = 0;   // first a selection: Shift+Down, then Shift+Right
    bool shifted = false;            // the keys pressed with Shift
    const char* paste = nullptr;     // then Shift+Insert of "native" or "text" blocks
};

struct SequenceCase {
    const char* name;
    const char* text;
    std::vector<Step> steps;
    int undoSteps;  // undo actions the steps make
    const char* after;  // null: not compared as text
    int pictureAt = -1, fieldAt = -1;  // columns of line 0 given a picture or a field first
};

const SequenceCase kSequences[] = {
    {"typing merges into one step", "one two", {{3, 0, "abc", {}}}, 1, "oneabc two"},
    {"typing resumes its step after the caret comes back", "one two", {{3, 0, "ab", {}}, {0, 0, "", {}}, {5, 0, "c", {}}},
     1, "oneabc two"},
    {"typing in two places is two steps", "one two", {{3, 0, "ab", {}}, {0, 0, "x", {}}}, 2, "xoneab two"},
    {"typing beyond the line end pads blanks", "ab\r\ncd", {{5, 0, "x", {}}, {0, 1, "y", {}}}, 2,
     "ab   x\r\nycd"},
    {"Return splits a line", "hello world", {{5, 0, "\n", {}}}, 1, "hello\r\n world"},
    {"typing, Return and more typing", "abc", {{3, 0, "de\nfg", {}}}, 3, "abcde\r\nfg"},
    {"Delete inside a line", "abcdef", {{2, 0, "", {VK_DELETE, VK_DELETE}}}, 2, "abef"},
    {"Backspace inside a line", "abcdef", {{4, 0, "", {VK_BACK, VK_BACK, VK_BACK}}}, 3, "aef"},
    {"Delete at a line end joins the lines", "abc\r\ndef\r\nghi", {{3, 0, "", {VK_DELETE}}}, 1, "abcdef\r\nghi"},
    {"Delete beyond a line end pads and joins", "ab\r\ncd", {{5, 0, "", {VK_DELETE}}}, 1, "ab   cd"},
    {"Backspace at a line start joins the lines", "abc\r\ndef\r\nghi", {{0, 2, "", {VK_BACK}}, {0, 1, "", {VK_BACK}}},
     2, "abcdefghi"},
    {"Backspace joining an empty line", "abc\r\n\r\ndef", {{0, 2, "", {VK_BACK}}, {0, 1, "", {VK_BACK}}}, 2,
     "abcdef"},
    {"a tab between typed characters is its own step", "ab", {{2, 0, "x", {VK_TAB}}, {4, 0, "y", {}}}, 3,
     "abx\ty"},
    {"a tab beyond the line end pads blanks", "ab\r\ncd", {{5, 0, "", {VK_TAB}}}, 1, "ab   \t\r\ncd"},
    {"an inserted string with CR LF and tabs", "one two", {{4, 0, "", {}, "a\tb\r\nc\r\n\td"}}, 1,
     "one a\tb\r\nc\r\n\tdtwo"},
    {"an inserted string at the end of the document", "end", {{3, 0, "", {}, "\r\nlast"}}, 1, "end\r\nlast"},
    {"typing after an inserted string", "xy", {{1, 0, "", {}, "12"}, {3, 0, "z", {VK_BACK}}}, 3, "x12y"},
    {"Delete, type and Backspace mixed", "abc\r\ndef", {{1, 0, "", {VK_DELETE}}, {0, 1, "xy", {VK_BACK}}}, 3,
     "ac\r\nxdef"},
    {"a selection within a line cut", "abcdefgh", {{2, 0, "", {VK_DELETE}, nullptr, 0, 3}}, 1, "abfgh"},
    {"a selection within a line deleted", "abcdefgh", {{2, 0, "", {VK_DELETE}, nullptr, 0, 3, true}}, 1, "abfgh"},
    {"a selection over several paragraphs cut", "one\r\ntwo\r\nthree\r\nfour",
     {{1, 0, "", {VK_DELETE}, nullptr, 2, 0}}, 1, "ohree\r\nfour"},
    {"a selection over several paragraphs deleted", "one\r\ntwo\r\nthree\r\nfour",
     {{1, 0, "", {VK_BACK}, nullptr, 2, 1, true}}, 1, "oree\r\nfour"},
    {"a whole document deleted", "one\r\ntwo\r\nthree", {{0, 0, "", {VK_DELETE}, nullptr, 2, 5, true}}, 1, ""},
    {"typing over a selection within a line", "hello world", {{0, 0, "Jo", {}, nullptr, 0, 5}}, 2, "Jo world"},
    {"typing over a selection over lines", "one\r\ntwo\r\nthree", {{1, 0, "X", {}, nullptr, 2, 0}}, 2, "oXhree"},
    {"two cuts, then typing", "abc\r\ndef\r\nghi",
     {{1, 0, "", {VK_DELETE}, nullptr, 1, 0}, {0, 1, "", {VK_DELETE}, nullptr, 0, 2}, {0, 0, "z", {}}}, 3,
     "zaef\r\ni"},
    {"a picture deleted", "abc", {{1, 0, "", {VK_DELETE}}}, 1, nullptr, 1},
    {"a selection with a picture cut", "abcdef", {{0, 0, "", {VK_DELETE}, nullptr, 0, 4}}, 1, nullptr, 2},
    {"a selection with a field deleted", "uno dos", {{2, 0, "", {VK_DELETE}, nullptr, 0, 4, true}}, 1, nullptr,
     -1, 4},
    {"native blocks pasted into a line", "abc", {{1, 0, "", {}, nullptr, 0, 0, false, "native"}}, 1,
     "aBold line\r\nplainbc"},
    {"native blocks pasted over a selection", "abc\r\ndef",
     {{1, 0, "", {}, nullptr, 1, 0, false, "native"}}, 2, "aBold line\r\nplainef"},
    {"text pasted into a line", "abc", {{1, 0, "", {}, nullptr, 0, 0, false, "text"}}, 1, "apasted\r\ntextbc"},
    {"text pasted over a selection, then typing", "abcdef",
     {{1, 0, "", {}, nullptr, 0, 2, false, "text"}, {4, 1, "!", {}}}, 3, "apasted\r\ntext!def"},
};

// Puts blocks on the clipboard: the native block and text of a small
// formatted document copied in an editor of its own, or a text alone.
void MakeBlocks(HWND owner, const char* kind, uint32_t* blocks) {
    HGLOBAL native = nullptr, text = nullptr;
    if (std::string(kind) == "native") {
        HWND source = MakeEditor(owner, 0);
        SendMessageA(source, WM_SETTEXT, 0, (LPARAM) "Bold line\r\nplain");
        CheckedSend(source, LX_GOTOLINE, 0, 0);
        SetFocus(source);
        {
            KeysDown shift({VK_SHIFT});
            for (int i = 0; i < 4; ++i) PressKey(source, VK_RIGHT);
        }
        CharFormat cf;
        memset(&cf, 0, sizeof cf);
        cf.lf.lfWeight = FW_BOLD;
        CheckedSend(source, LX_SETCHARFORMAT, 0x10, (LPARAM)&cf);
        CheckedSend(source, LX_SELECTALL, 0, 0);
        uint32_t d[2] = {0, 0};
        CheckedSend(source, LX_COPYSELECTION, 0, (LPARAM)d);
        DestroyWindow(source);
        text = (HGLOBAL)(uintptr_t)d[0];
        native = (HGLOBAL)(uintptr_t)d[1];
    } else {
        const char t[] = "pasted\r\ntext";
        text = GlobalAlloc(GMEM_MOVEABLE, sizeof t);
        memcpy(GlobalLock(text), t, sizeof t);
        GlobalUnlock(text);
    }
    blocks[0] = (uint32_t)(uintptr_t)text;
    blocks[1] = (uint32_t)(uintptr_t)native;
}

void PutOnClipboard(HWND owner, const char* kind) {
    uint32_t blocks[2] = {0, 0};
    MakeBlocks(owner, kind, blocks);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    if (blocks[1]) SetClipboardData(RegisterClipboardFormatA("Lexaro"), (HANDLE)(uintptr_t)blocks[1]);
    if (blocks[0]) SetClipboardData(CF_TEXT, (HANDLE)(uintptr_t)blocks[0]);
    CloseClipboard();
}

// Runs the table: through the system clipboard (Shift+Insert) or, for the
// same blocks, through LX_INSERTTEXT with its record flag as paste uses it.
void RunSequences(EditUndo* t, bool viaClipboard) {
    HWND editor = t->editor;
    CheckedSend(editor, LX_SETTYPINGREPLACES, 1, 0);
    for (const SequenceCase& c : kSequences) {
        bool pastes = false;
        for (const Step& s : c.steps) pastes = pastes || s.paste;
        if (viaClipboard && !pastes) continue;
        SCOPED_TRACE(c.name);
        t->SetText(c.text);
        if (c.pictureAt >= 0) {
            HDC screen = GetDC(nullptr);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 12);
            ReleaseDC(nullptr, screen);
            t->Goto(c.pictureAt, 0);
            ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0));
            DeleteObject(bitmap);
        }
        if (c.fieldAt >= 0) {
            t->Goto(c.fieldAt, 0);
            ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10 | ((0x04 | 0x20) << 8), (LPARAM) "Campo"));
        }
        CheckedSend(editor, LX_CLEARUNDO, 0, 0);
        const std::string firstText = GetText(editor);
        std::vector<std::vector<std::string>> states;
        states.push_back(Dump(editor));
        for (const Step& s : c.steps) {
            t->Goto(s.column, s.line);
            if (s.selDown || s.selRight) {
                KeysDown shift({VK_SHIFT});
                for (int i = 0; i < s.selDown; ++i) PressKey(editor, VK_DOWN);
                for (int i = 0; i < s.selRight; ++i) PressKey(editor, VK_RIGHT);
            }
            if (s.paste && viaClipboard) {
                PutOnClipboard(t->parent.hwnd(), s.paste);
                SetFocus(editor);
                KeysDown shift({VK_SHIFT});
                PressKey(editor, VK_INSERT);
            } else if (s.paste) {
                uint32_t blocks[2] = {0, 0};
                MakeBlocks(t->parent.hwnd(), s.paste, blocks);
                EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXT, 1, (LPARAM)blocks));
                GlobalFree((HGLOBAL)(uintptr_t)blocks[0]);
                if (blocks[1]) GlobalFree((HGLOBAL)(uintptr_t)blocks[1]);
            }
            TypeKeys(editor, s.keys);
            for (UINT vk : s.vks) {
                if (s.shifted) {
                    KeysDown shift({VK_SHIFT});
                    PressKey(editor, vk);
                } else {
                    PressKey(editor, vk);
                }
            }
            if (s.inserted) EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)s.inserted));
            t->Check();
            states.push_back(Dump(editor));
        }
        if (c.after) EXPECT_EQ(c.after, GetText(editor));
        int actions = 0;
        while (actions < 20 && CheckedSend(editor, LX_GETUNDOTYPE, actions, 0) != -1) ++actions;
        EXPECT_EQ(c.undoSteps, actions);
        // Undone one action at a time; where a step made one action, each
        // undo gives the state before that step; the last the first state.
        bool oneEach = actions == (int)c.steps.size();
        for (int i = 0; i < actions; ++i) {
            EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0)) << "undo " << i;
            t->Check();
            if (oneEach) EXPECT_EQ(states[states.size() - 2 - i], Dump(editor)) << "undo " << i;
        }
        EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
        EXPECT_EQ(firstText, GetText(editor));
        EXPECT_EQ(states.front(), Dump(editor));
    }
}

TEST_F(EditUndo, SequencesUndoneStepByStepGiveEachStateBack) { RunSequences(this, false); }

// The pasting sequences through the system clipboard, which no other test
// may use meanwhile.
class EditUndoClipboardExclusive : public EditUndo {};
TEST_F(EditUndoClipboardExclusive, PastesFromTheClipboardUndoneGiveEachStateBack) { RunSequences(this, true); }

// Undo types as the host reads them, and the list's depth.
TEST_F(EditUndo, TypesDepthAndClear) {
    SetText("abc\r\ndef");
    Goto(3, 0);
    TypeKeys(editor, "x");            // typing 0
    PressKey(editor, VK_DELETE);      // joins: 4
    PressKey(editor, VK_BACK);        // backspace: 3
    Goto(0, 0);
    PressKey(editor, VK_DELETE);      // delete: 1
    TypeKeys(editor, "\n");           // split: 2
    const LRESULT expected[] = {2, 1, 3, 4, 0, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], CheckedSend(editor, LX_GETUNDOTYPE, i, 0)) << i;
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETUNDOTYPE, (WPARAM)-1, 0));
    EXPECT_EQ(10, CheckedSend(editor, LX_GETUNDODEPTH, 0, 0));
    // Lowering the depth drops the oldest actions at once.
    CheckedSend(editor, LX_SETUNDODEPTH, 2, 0);
    EXPECT_EQ(2, CheckedSend(editor, LX_GETUNDODEPTH, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETUNDOTYPE, 1, 0));
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETUNDOTYPE, 2, 0));
    CheckedSend(editor, LX_SETUNDODEPTH, 0, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_GETUNDODEPTH, 0, 0));
    EXPECT_EQ(2, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETUNDOTYPE, 1, 0));
    CheckedSend(editor, LX_CLEARUNDO, 0, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_UNDO, 0, 0));
}

// With depth 3 the oldest of four actions is dropped: undoing everything
// gives back the state after the first action, not the first state.
TEST_F(EditUndo, DepthDropsTheOldestAction) {
    SetText("abcdef");
    CheckedSend(editor, LX_SETUNDODEPTH, 3, 0);
    Goto(6, 0);
    for (int i = 0; i < 4; ++i) PressKey(editor, VK_BACK);
    EXPECT_EQ("ab", GetText(editor));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 5, 0));  // up to six, three stored
    EXPECT_EQ("abcde", GetText(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
    Check();
}

// LX_UNDO with wParam n undoes at most n + 1 actions; Alt+Backspace one.
TEST_F(EditUndo, CountOfUndoneActionsAndAltBackspace) {
    SetText("abcdef");
    Goto(6, 0);
    for (int i = 0; i < 5; ++i) PressKey(editor, VK_BACK);
    EXPECT_EQ("a", GetText(editor));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 1, 0));
    EXPECT_EQ("abc", GetText(editor));
    {
        KeysDown alt({VK_MENU});
        PostMessageA(editor, WM_SYSKEYDOWN, VK_BACK, KeyData(VK_BACK, false) | (1 << 29));
        PumpTranslated();
        PostMessageA(editor, WM_SYSKEYUP, VK_BACK, KeyData(VK_BACK, true) | (1 << 29));
        PumpTranslated();
    }
    Check();
    EXPECT_EQ("abcd", GetText(editor));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    EXPECT_EQ("abcde", GetText(editor));
}

// An undo step that cannot get memory reports 0, is dropped and leaves a
// sound document; the action before it undoes as usual afterwards.
TEST_F(EditUndo, FailedUndoStepReportsAndLeavesASoundDocument) {
    // After the Backspace the line holds 15 characters and its paragraph
    // mark in a 16-byte block: putting the character back must grow it.
    SetText("abcdefghijklmn");
    Goto(2, 0);
    TypeKeys(editor, "xy");
    Goto(16, 0);
    PressKey(editor, VK_BACK);
    EXPECT_EQ("abxycdefghijklm", GetText(editor));
    const std::vector<std::string> before = Dump(editor);
    RecordPoolTestFailGrowths(-1);
    LRESULT result = CheckedSend(editor, LX_UNDO, 0, 0);
    RecordPoolTestFailGrowths(0);
    Check();
    EXPECT_EQ(0, result);
    EXPECT_EQ(before, Dump(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0)) << "the failed action is dropped";
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETUNDOTYPE, 1, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    Check();
    EXPECT_EQ("abcdefghijklm", GetText(editor));
}

// Protected lines refuse Delete and Backspace; overwrite mode blanks
// instead of deleting and records nothing.
TEST_F(EditUndo, ProtectedLinesRefuseDeleteAndBackspace) {
    SetText("abc\r\ndef");
    Goto(1, 1);
    CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0);
    PressKey(editor, VK_DELETE);
    PressKey(editor, VK_BACK);
    Goto(0, 1);
    PressKey(editor, VK_BACK);
    EXPECT_EQ("abc\r\ndef", GetText(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
    Check();
}

TEST_F(EditUndo, OverwriteModeBlanksAndDoesNotJoin) {
    SetText("abcd\r\nef");
    SetInsertMode(editor, false);
    Goto(1, 0);
    PressKey(editor, VK_DELETE);
    EXPECT_EQ("a cd\r\nef", GetText(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
    Goto(4, 0);
    PressKey(editor, VK_DELETE);  // no join in overwrite mode
    EXPECT_EQ("a cd\r\nef", GetText(editor));
    Goto(0, 1);
    PressKey(editor, VK_BACK);    // caret to the end of the previous line, no join
    EXPECT_EQ("a cd\r\nef", GetText(editor));
    EXPECT_EQ((CaretAt{4, 0}), CaretOf(editor));
    SetInsertMode(editor, true);
    Check();
}

// A selection made with Shift and the arrow keys from the caret.
void SelectWithKeys(HWND editor, int right, int down) {
    KeysDown shift({VK_SHIFT});
    for (int i = 0; i < down; ++i) PressKey(editor, VK_DOWN);
    for (int i = 0; i < right; ++i) PressKey(editor, VK_RIGHT);
}

struct SelectionCase {
    const char* name;
    const char* text;
    uint32_t column, line;
    int down, right;  // Shift+Down then Shift+Right from there
    UINT key;         // Delete, Backspace, or 0: a character typed over it
    const char* after;
    CaretAt caret;
};

const SelectionCase kSelectionCases[] = {
    {"Delete within a line", "abcdefgh", 2, 0, 0, 3, VK_DELETE, "abfgh", {2, 0}},
    {"Backspace within a line", "abcdefgh", 0, 0, 0, 8, VK_BACK, "", {0, 0}},
    {"Delete over several paragraphs", "aaaa0\r\naaaa1\r\naaaa2\r\naaaa3\r\naaaa4\r\naaaa5\r\naaaa6\r\naaaa7", 2, 2, 4,
     0, VK_DELETE, "aaaa0\r\naaaa1\r\naaaa6\r\naaaa7", {2, 2}},
    {"a start at column 0 removes the start line", "aa\r\nbb\r\ncc", 0, 0, 1, 1, VK_DELETE, "b\r\ncc", {0, 0}},
    {"typing replaces a selection within a line", "hello world", 0, 0, 0, 5, 0, "X world", {1, 0}},
    {"typing replaces a selection over lines", "one\r\ntwo\r\nthree", 1, 0, 2, 0, 0, "oXhree", {2, 0}},
};

TEST_F(EditUndo, SelectionsDeletedAndTypedOver) {
    for (const SelectionCase& c : kSelectionCases) {
        SCOPED_TRACE(c.name);
        SetText(c.text);
        // Delete only deletes; typed characters replace the selection.
        CheckedSend(editor, LX_SETCUTONDELETE, 1, 0);
        CheckedSend(editor, LX_SETTYPINGREPLACES, 1, 0);
        Goto(c.column, c.line);
        SelectWithKeys(editor, c.right, c.down);
        ASSERT_TRUE(Selected(editor));
        if (c.key) PressKey(editor, c.key);
        else TypeKeys(editor, c.key ? "" : "X");
        Check();
        EXPECT_EQ(c.after, GetText(editor));
        EXPECT_EQ(c.caret, CaretOf(editor));
        EXPECT_FALSE(Selected(editor));
        // The joined line's runs cover its text exactly (the check above)
        // and it is one line of the document.
        std::string after = c.after;
        EXPECT_EQ((size_t)std::count(after.begin(), after.end(), '\n') + 1, Dump(editor).size());
    }
}

// A protected line refuses a selection deletion on one line, and stops one
// over several lines at the protected line.
TEST_F(EditUndo, ProtectedLinesInASelection) {
    SetText("abcdef\r\nghi");
    Goto(0, 0);
    CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0);
    CheckedSend(editor, LX_SETCUTONDELETE, 1, 0);
    Goto(1, 0);
    SelectWithKeys(editor, 2, 0);
    PressKey(editor, VK_DELETE);
    Check();
    EXPECT_EQ("abcdef\r\nghi", GetText(editor));

    SetText("one\r\ntwo\r\nthree\r\nfour");
    Goto(0, 2);
    CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0);
    Goto(1, 0);
    SelectWithKeys(editor, 0, 3);
    PressKey(editor, VK_DELETE);
    Check();
    // Line 1 goes, line 0 is cut at the start column, the protected line
    // and everything after it stay.
    EXPECT_EQ("o\r\nthree\r\nfour", GetText(editor));
}

// An inserted string is refused while the document is not ready, and its
// undo removes exactly the inserted text with its line breaks.
TEST_F(EditUndo, InsertedStringAndItsUndo) {
    SetText("first\r\nsecond");
    std::vector<std::string> before = Dump(editor);
    Goto(2, 1);
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXTATCARET, 4, (LPARAM)"xy\r\nNOT"));
    EXPECT_EQ("first\r\nsexy\r\ncond", GetText(editor));
    EXPECT_EQ((CaretAt{0, 2}), CaretOf(editor));
    EXPECT_EQ(6, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    EXPECT_EQ(before, Dump(editor));
    // A lone carriage return ends a line without swallowing the next byte.
    Goto(0, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)"a\rb"));
    EXPECT_EQ("a\r\nbfirst\r\nsecond", GetText(editor));
    Check();
}

// A picture deleted with Delete and with Backspace comes back with its undo,
// the caret before it after a Delete and after it after a Backspace.
TEST_F(EditUndo, DeletedPictureComesBack) {
    SetText("ab");
    CheckedSend(editor, LX_SETCUTONDELETE, 1, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 12);
    ReleaseDC(nullptr, screen);
    Goto(1, 0);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0));
    DeleteObject(bitmap);
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0)) << "a picture from a handle clears the list";
    const std::vector<std::string> with = Dump(editor);
    ASSERT_EQ(1u, with.size());
    EXPECT_NE(std::string::npos, with[0].find("[6 1]"));
    struct Case {
        const char* name;
        uint32_t column;
        UINT key;
        uint32_t caretAfterUndo;
    };
    const Case cases[] = {{"Delete", 1, VK_DELETE, 1}, {"Backspace", 2, VK_BACK, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Goto(c.column, 0);
        PressKey(editor, c.key);
        Check();
        EXPECT_EQ(std::string::npos, Dump(editor)[0].find("[6 1]"));
        EXPECT_EQ(8, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
        EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
        Check();
        EXPECT_EQ(with, Dump(editor));
        EXPECT_EQ((CaretAt{c.caretAfterUndo, 0}), CaretOf(editor));
    }
}

// Delete on a field's anchor and Backspace after it change nothing and
// record nothing.
TEST_F(EditUndo, FieldsAreNotDeletedByCharacterKeys) {
    SetText("uno dos");
    Goto(4, 0);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    CheckedSend(editor, LX_CLEARUNDO, 0, 0);
    const std::vector<std::string> with = Dump(editor);
    Goto(4, 0);
    PressKey(editor, VK_DELETE);
    Goto(5, 0);
    PressKey(editor, VK_BACK);
    Check();
    EXPECT_EQ(with, Dump(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
}

// With word wrap, an edit whose reflow moves text between lines keeps only
// the newest action: older ones stored positions the reflow did not adjust.
TEST_F(EditUndo, ReflowKeepsOnlyTheNewestAction) {
    std::string para;
    for (int i = 0; i < 30; ++i) para += "word" + std::to_string(i) + " ";
    SetText(para);
    ASSERT_GT(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 2);
    {
        KeysDown ctrl({VK_CONTROL});
        PressKey(editor, VK_END);
    }
    TypeKeys(editor, "Z");
    Goto(0, 0);
    PressKey(editor, VK_DELETE);
    EXPECT_EQ(1, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM) "LONGLONGLONGWORD "));
    Check();
    EXPECT_EQ("LONGLONGLONGWORD ord0 " + para.substr(6) + "Z", GetText(editor));
    EXPECT_EQ(6, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETUNDOTYPE, 1, 0));
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETUNDOTYPE, 2, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 5, 0));
    Check();
    EXPECT_EQ(para + "Z", GetText(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
}

// A selection deleted as a block of paragraphs asks the parent first: an
// answer of 1 cancels and changes nothing; otherwise the parent hears that
// the paragraphs were deleted.
TEST_F(EditUndo, ParentCancelsABlockDeletion) {
    for (LRESULT answer : {1, 0}) {
        SCOPED_TRACE(answer ? "cancelled" : "allowed");
        SetText("uno\r\ndos\r\ntres");
        CheckedSend(editor, LX_SETCUTONDELETE, 1, 0);
        Goto(0, 0);
        SelectWithKeys(editor, 0, 2);
        ASSERT_TRUE(Selected(editor));
        {
            // The paragraph commands that select whole paragraphs set this
            // flag; no message sets it.
            HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
            auto inst = (EditInstance*)GlobalLock(handle);
            ASSERT_TRUE(inst);
            inst->flagsB |= FlagB_BlockUndo;
            GlobalUnlock(handle);
        }
        parent.clear();
        parent.onMessage = [answer](UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
            if (msg == WM_COMMAND && HIWORD(wParam) == LXN_QUERYDELETEPARA) {
                *result = answer;
                return true;
            }
            return false;
        };
        PressKey(editor, VK_DELETE);
        parent.onMessage = nullptr;
        Check();
        if (answer == 1) {
            EXPECT_EQ("uno\r\ndos\r\ntres", GetText(editor));
            EXPECT_EQ(0, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
        } else {
            EXPECT_EQ("tres", GetText(editor));
            EXPECT_EQ(1, Count(parent.codes(), LXN_PARADELETED));
        }
    }
}

// Without word wrap a long text without line breaks is spread over lines
// that stay below the line-length limit; one undo takes it all out again.
TEST_F(EditUndo, LongInsertedTextStaysBelowTheLineLimit) {
    SetText("ab");
    CheckedSend(editor, LX_SETWORDWRAP, 0, 0);
    std::string text(20000, 'x');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = (char)('a' + i % 26);
    Goto(1, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)text.c_str()));
    Check();
    std::vector<std::string> lines = Dump(editor);
    ASSERT_GE(lines.size(), 2u);
    size_t total = 0;
    for (const std::string& l : lines) {
        size_t open = l.find("text=\"") + 6, close = l.find("\" runs:");
        EXPECT_LT(close - open, 16384u);
        total += close - open;
    }
    EXPECT_EQ(text.size() + 3, total);  // "ab", the text and the paragraph mark
    std::string joined = GetText(editor);
    joined.erase(std::remove(joined.begin(), joined.end(), '\r'), joined.end());
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_EQ("a" + text + "b", joined);
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    Check();
    EXPECT_EQ("ab", GetText(editor));
}

// A reserved object goes in at the caret with its record and its value in
// the document's object array; Delete on it and Backspace after it change
// nothing; deleting it with the selection takes its value out of the array.
TEST_F(EditUndo, ReservedObjectAndItsArray) {
    SetText("abcd");
    Goto(2, 0);
    uint16_t below = 0;
    {
        InstanceView inst(editor);
        ASSERT_EQ(1, InsertReservedObject(editor, &inst->store, inst.get(), inst->heap, &inst->selection, nullptr,
                                          0x12345678, 30, 400, 1));
        ASSERT_TRUE(inst->store.objects);
        EXPECT_EQ(1, inst->store.objects->Count());
        TextLine* l = LineCacheGet(&inst->store, inst->heap, inst.get(), 0, 0);
        ASSERT_TRUE(l);
        below = l->descent;
        PoolCacheRelease(&inst->store, inst->heap);
    }
    Check();
    EXPECT_EQ((CaretAt{3, 0}), CaretOf(editor));
    std::vector<std::string> with = Dump(editor);
    ASSERT_EQ(1u, with.size());
    EXPECT_NE(std::string::npos, with[0].find("[7 1]"));
    EXPECT_GT(below, 0);
    Goto(2, 0);
    PressKey(editor, VK_DELETE);
    Goto(3, 0);
    PressKey(editor, VK_BACK);
    Check();
    EXPECT_EQ(with, Dump(editor));
    CheckedSend(editor, LX_SETCUTONDELETE, 1, 0);
    Goto(1, 0);
    SelectWithKeys(editor, 3, 0);
    PressKey(editor, VK_DELETE);
    Check();
    EXPECT_EQ("ad", GetText(editor));
    InstanceView inst(editor);
    EXPECT_EQ(0, inst->store.objects->Count());
}

// The texts of the document's lines.
std::vector<std::string> LineTexts(HWND editor) {
    std::vector<std::string> out;
    for (const std::string& l : Dump(editor)) {
        size_t open = l.find("text=\"") + 6, close = l.find("\" runs:");
        out.push_back(l.substr(open, close - open));
    }
    return out;
}

// With word wrap an inserted paragraph breaks after blanks within the width
// limit, line for line as the same text set as the document is laid out.
TEST_F(EditUndo, InsertedParagraphBreaksByWidthAsTheLayoutDoes) {
    std::string para;
    for (int i = 0; i < 40; ++i) para += (i % 3 ? "word" : "long-word") + std::to_string(i) + " ";
    SetText(para);
    std::vector<std::string> laidOut = LineTexts(editor);
    ASSERT_GT(laidOut.size(), 2u);
    SetText("");
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)para.c_str()));
    Check();
    std::vector<std::string> inserted = LineTexts(editor);
    EXPECT_EQ(laidOut, inserted);
    for (size_t i = 0; i + 1 < inserted.size(); ++i) {
        char last = inserted[i].empty() ? 0 : inserted[i].back();
        EXPECT_TRUE(last == ' ' || last == '-') << "line " << i << ": " << inserted[i];
    }
    EXPECT_EQ(para, GetText(editor));
}

// Delete joining two empty lines records nothing, Backspace joining them
// records the join; a tab goes into a protected line, where a typed
// character is refused.
TEST_F(EditUndo, EmptyLineJoinsAndTabsOnProtectedLines) {
    SetText("\r\n\r\nx");
    Goto(0, 0);
    PressKey(editor, VK_DELETE);
    Check();
    EXPECT_EQ("\r\nx", GetText(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CANUNDO, 0, 0));
    Goto(0, 1);
    PressKey(editor, VK_BACK);
    EXPECT_EQ("x", GetText(editor));
    EXPECT_EQ(4, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    EXPECT_EQ("\r\nx", GetText(editor));
    Check();

    SetText("abc");
    CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0);
    Goto(1, 0);
    TypeKeys(editor, "z");
    EXPECT_EQ("abc", GetText(editor));
    PressKey(editor, VK_TAB);
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTAB, 0, 0));
    Check();
    EXPECT_EQ("a\t\tbc", GetText(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0)) << "the key's tab is recorded";
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETUNDOTYPE, 1, 0)) << "the message's tab is not";
}

}  // namespace

namespace {

// A whole document of 5 MB deleted and the deletion undone: every line comes
// back with its bytes and runs.
TEST_F(EditUndo, WholeLargeDocumentDeletedAndUndone) {
    CheckedSend(editor, LX_SETWORDWRAP, 0, 0);
    std::string text;
    text.reserve(5u << 20);
    for (unsigned i = 0; text.size() < (5u << 20); ++i) {
        text += "Line " + std::to_string(i) + "\tof the large document, with a tab and some words to fill it up";
        text += "\r\n";
    }
    text += "end";
    SetText(text);
    const std::string before = GetText(editor);
    ASSERT_EQ(text, before);
    const std::vector<std::string> lines = Dump(editor);
    CheckedSend(editor, LX_SELECTALL, 0, 0);
    ASSERT_TRUE(Selected(editor));
    {
        KeysDown shift({VK_SHIFT});
        PressKey(editor, VK_DELETE);
    }
    EXPECT_EQ("", GetText(editor));
    EXPECT_EQ(7, CheckedSend(editor, LX_GETUNDOTYPE, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    Check();
    EXPECT_TRUE(GetText(editor) == before) << "the text differs";
    EXPECT_TRUE(Dump(editor) == lines) << "lines or runs differ";
}

// A block of several lines pasted and the paste undone: the undo deletes the
// block as a block, over its protected lines too, and the document comes
// back exactly.
TEST_F(EditUndo, PastedBlockWithProtectedLinesUndoneExactly) {
    struct BlockCase {
        const char* name;
        const char* block;
        std::vector<uint32_t> protectedLines;  // in the copied block
        uint32_t column, line;                 // where it is pasted
    };
    const BlockCase cases[] = {
        {"protected line between the ends", "one\r\ntwo\r\nthree\r\nfour", {1}, 1, 0},
        {"two protected lines, pasted at a line start", "uno\r\ndos\r\ntres\r\ncuatro\r\ncinco", {1, 3}, 0, 1},
        {"protected last line, pasted inside a line", "one\r\ntwo", {1}, 1, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND source = MakeEditor(parent.hwnd(), 0);
        ASSERT_TRUE(source);
        SendMessageA(source, WM_SETTEXT, 0, (LPARAM)c.block);
        for (uint32_t line : c.protectedLines) {
            ASSERT_EQ(1, CheckedSend(source, LX_GOTOLINE, 0, line));
            CheckedSend(source, LX_SETLINEFLAG1000, 0, 0);
        }
        CheckedSend(source, LX_SELECTALL, 0, 0);
        uint32_t blocks[2] = {0, 0};
        CheckedSend(source, LX_COPYSELECTION, 0, (LPARAM)blocks);
        DestroyWindow(source);
        ASSERT_TRUE(blocks[1]) << "a native block";
        SetFocus(editor);
        SetText("abc\r\ndef\r\nghi");
        const std::vector<std::string> before = Dump(editor);
        Goto(c.column, c.line);
        EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXT, 1, (LPARAM)blocks));
        GlobalFree((HGLOBAL)(uintptr_t)blocks[0]);
        GlobalFree((HGLOBAL)(uintptr_t)blocks[1]);
        Check();
        const std::vector<std::string> pasted = Dump(editor);
        int protectedCount = 0;
        for (const std::string& line : pasted)
            if (line.find("flags=") != std::string::npos) {
                unsigned long flags = strtoul(line.c_str() + line.find("flags=") + 6, nullptr, 16);
                if (flags & LineProtected) ++protectedCount;
            }
        EXPECT_EQ((int)c.protectedLines.size(), protectedCount) << "the block keeps its protected lines";
        EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
        Check();
        EXPECT_EQ(before, Dump(editor));
        EXPECT_EQ(CaretAt({c.column, c.line}), CaretOf(editor));
    }
}

// After a deletion over several lines the caret's page and its place in the
// view are those that going to the same place afresh gives, whichever end of
// the selection the caret stands on.
TEST_F(EditUndo, CaretPageAfterADeletionOverSeveralLines) {
    struct PageCase {
        const char* name;
        uint32_t fromColumn, fromLine;  // the selection is made from here
        int down;                       // Shift+Down (negative: Shift+Up)
        uint32_t caretColumn, caretLine;
    };
    const PageCase cases[] = {
        {"selected downward", 1, 1, 5, 1, 1},
        {"selected upward", 1, 7, -5, 1, 2},
        {"from a line start downward", 0, 0, 7, 0, 0},
    };
    CheckedSend(editor, LX_SETCUTONDELETE, 1, 0);
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetText("a1\r\nb2\r\nc3\r\nd4\r\ne5\r\nf6\r\ng7\r\nh8\r\ni9");
        // Page breaks after three lines: each toggle adds its break line.
        for (uint32_t line : {1u, 3u, 5u}) {
            Goto(0, line);
            ASSERT_EQ(1, CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0));
        }
        Goto(c.fromColumn, c.fromLine);
        {
            KeysDown shift({VK_SHIFT});
            for (int i = 0; i < (c.down < 0 ? -c.down : c.down); ++i) PressKey(editor, c.down < 0 ? VK_UP : VK_DOWN);
        }
        ASSERT_TRUE(Selected(editor));
        PressKey(editor, VK_DELETE);
        Check();
        ASSERT_FALSE(Selected(editor));
        const CaretAt at = CaretOf(editor);
        EXPECT_EQ(CaretAt({c.caretColumn, c.caretLine}), at);
        const LRESULT pagesAfter = CheckedSend(editor, LX_GETPAGES, 0, 0);
        int32_t yAfter;
        int64_t posPlusY;
        {
            InstanceView inst(editor);
            yAfter = inst->caretLineY;
            posPlusY = LongPosValue(inst->caretLinePos) + inst->caretLineY;
        }
        // Away to the document's end and back again.
        Goto(0, (uint32_t)CheckedSend(editor, LX_GETLINECOUNT, 0, 0) - 1);
        Goto(at.column, at.line);
        EXPECT_EQ(LOWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), LOWORD(pagesAfter)) << "caret page";
        EXPECT_EQ(HIWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), HIWORD(pagesAfter)) << "page count";
        InstanceView inst(editor);
        EXPECT_EQ(inst->caretLineY, yAfter) << "caret line in the view";
        EXPECT_EQ(LongPosValue(inst->caretLinePos) + inst->caretLineY, posPlusY) << "the view stays";
    }
}

// A text of several lines inserted into a paragraph of another kind and the
// insertion undone: the paragraph keeps its kind and level.  No message sets
// a paragraph kind (documents bring them), so the line is given one directly.
TEST_F(EditUndo, InsertedLinesUndoneKeepTheParagraphKind) {
    for (uint32_t column : {1u, 0u, 3u}) {
        SCOPED_TRACE(column);
        SetText("abc\r\ndef\r\nghi");
        {
            InstanceView inst(editor);
            TextStore* ts = &inst->store;
            TextLine* last = LineCacheGet(ts, inst->heap, inst.get(), 0, 0);
            ASSERT_TRUE(last);
            TextLine* first = LineCacheGet(ts, inst->heap, inst.get(), last->nextBlock, last->nextOffset);
            ASSERT_TRUE(first);
            first->kind = 3;
            first->level = 1;
        }
        const std::vector<std::string> before = Dump(editor);
        Goto(column, 0);
        const char t[] = "x\r\ny\r\nz";
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, sizeof t);
        memcpy(GlobalLock(text), t, sizeof t);
        GlobalUnlock(text);
        uint32_t blocks[2] = {(uint32_t)(uintptr_t)text, 0};
        EXPECT_EQ(1, CheckedSend(editor, LX_INSERTTEXT, 1, (LPARAM)blocks));
        GlobalFree(text);
        Check();
        EXPECT_EQ(5, CheckedSend(editor, LX_GETLINECOUNT, 0, 0));
        EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
        Check();
        EXPECT_EQ(before, Dump(editor));
    }
}

}  // namespace
