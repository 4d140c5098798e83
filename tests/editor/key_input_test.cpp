// Keyboard input through the real window procedure: keys posted and
// translated as a person types them, with Shift and Ctrl held on the
// thread's keyboard state; the caret, the selection, the text and the
// parent's notifications read back through messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "store/record_pool.h"
#include "store/text_store.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

class KeyInput : public ::testing::Test {
protected:
    void Make(DWORD style = 0) {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL | style);
        ASSERT_TRUE(editor);
        SetFocus(editor);
        PumpTranslated();
    }
    void SetUp() override { Make(); }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void SetText(const std::string& text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        PumpTranslated();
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

// A person types two paragraphs: every character goes in once, Return ends
// a paragraph, capitals come with Shift.
TEST_F(KeyInput, TypedKeysMakeTheText) {
    SetText("");
    TypeKeys(editor, "Hello, World\nSecond Line");
    Check();
    EXPECT_EQ("Hello, World\r\nSecond Line", GetText(editor));
    EXPECT_EQ((CaretAt{11, 1}), CaretOf(editor));
}

struct NavCase {
    const char* name;
    std::vector<int> mods;
    UINT key;
    CaretAt start;
    CaretAt caret;
    bool selection;
    CaretAt anchor;  // the selection's other end when there is one
};

// Every navigation key with its modifiers over a small document whose
// lines share their first characters (so that vertical motions keep the
// column) and whose third line is shorter than the wanted column.
TEST_F(KeyInput, NavigationKeysLandTheCaretAndTheSelection) {
    const std::vector<std::string> lines = {"abc def ghi", "abc xyz uvw", "a", "abc last"};
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    const uint32_t endOf1 = (uint32_t)lines[1].size(), endOf3 = (uint32_t)lines[3].size();
    const NavCase cases[] = {
        {"Home", {}, VK_HOME, {5, 1}, {0, 1}, false, {}},
        {"End", {}, VK_END, {5, 1}, {endOf1, 1}, false, {}},
        {"Shift+End", {VK_SHIFT}, VK_END, {5, 1}, {endOf1, 1}, true, {5, 1}},
        {"Shift+Home", {VK_SHIFT}, VK_HOME, {5, 1}, {0, 1}, true, {5, 1}},
        {"Ctrl+Home", {VK_CONTROL}, VK_HOME, {5, 2}, {0, 0}, false, {}},
        {"Ctrl+End", {VK_CONTROL}, VK_END, {5, 1}, {endOf3, 3}, false, {}},
        {"Ctrl+Shift+Home", {VK_CONTROL, VK_SHIFT}, VK_HOME, {5, 1}, {0, 0}, true, {5, 1}},
        {"Ctrl+Shift+End", {VK_CONTROL, VK_SHIFT}, VK_END, {5, 1}, {endOf3, 3}, true, {5, 1}},
        {"Left", {}, VK_LEFT, {5, 1}, {4, 1}, false, {}},
        {"Left at a line start", {}, VK_LEFT, {0, 1}, {(uint32_t)lines[0].size(), 0}, false, {}},
        {"Right", {}, VK_RIGHT, {5, 1}, {6, 1}, false, {}},
        {"Shift+Right", {VK_SHIFT}, VK_RIGHT, {5, 1}, {6, 1}, true, {5, 1}},
        {"Ctrl+Right", {VK_CONTROL}, VK_RIGHT, {5, 1}, {8, 1}, false, {}},
        {"Ctrl+Left", {VK_CONTROL}, VK_LEFT, {5, 1}, {4, 1}, false, {}},
        {"Up", {}, VK_UP, {3, 1}, {3, 0}, false, {}},
        {"Down onto a short line", {}, VK_DOWN, {3, 1}, {1, 2}, false, {}},
        {"Shift+Down", {VK_SHIFT}, VK_DOWN, {3, 0}, {3, 1}, true, {3, 0}},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(text);
        Goto(c.start.column, c.start.line);
        {
            KeysDown held(c.mods);
            PressKey(editor, c.key);
        }
        Check();
        EXPECT_EQ(c.caret, CaretOf(editor));
        EXPECT_EQ(c.selection, Selected(editor));
        if (c.selection && Selected(editor)) EXPECT_EQ(c.anchor, SelStartOf(editor));
        EXPECT_EQ(text, GetText(editor));
    }
}

// Down keeps aiming at the x it started from: across the short third line
// the caret comes back to its column on the fourth; the key-up ends the
// aim, so a fresh key starts from the caret.
TEST_F(KeyInput, RepeatedDownKeepsTheWantedColumnAcrossAShortLine) {
    SetText("abc def\r\nabc xyz\r\na\r\nabc last");
    Goto(3, 1);
    PostMessageA(editor, WM_KEYDOWN, VK_DOWN, KeyData(VK_DOWN, false));
    PostMessageA(editor, WM_KEYDOWN, VK_DOWN, KeyData(VK_DOWN, false) | 0x40000000);
    PostMessageA(editor, WM_KEYUP, VK_DOWN, KeyData(VK_DOWN, true));
    PumpTranslated();
    Check();
    EXPECT_EQ((CaretAt{3, 3}), CaretOf(editor));
    // Separate presses: the second starts from the short line's end.
    Goto(3, 1);
    PressKey(editor, VK_DOWN);
    PressKey(editor, VK_DOWN);
    EXPECT_EQ((CaretAt{1, 3}), CaretOf(editor));
}

// Word wrap splits one paragraph over display lines: End stops at the end of
// the display line, Down reaches the next one, Ctrl+End the paragraph's end.
TEST_F(KeyInput, KeysWalkTheDisplayLinesOfAWrappedParagraph) {
    std::string para;
    for (int i = 0; i < 30; ++i) para += "word" + std::to_string(i) + " ";
    SetText(para);
    uint32_t lines = (uint32_t)CheckedSend(editor, LX_GETLINECOUNT, 0, 0);
    ASSERT_GT(lines, 2u) << "the paragraph must wrap";
    Goto(0, 0);
    PressKey(editor, VK_END);
    CaretAt end0 = CaretOf(editor);
    EXPECT_EQ(0u, end0.line);
    EXPECT_GT(end0.column, 0u);
    EXPECT_LT(end0.column, (uint32_t)para.size());
    PressKey(editor, VK_HOME);
    PressKey(editor, VK_DOWN);
    EXPECT_EQ((CaretAt{0, 1}), CaretOf(editor));
    {
        KeysDown ctrl({VK_CONTROL});
        PressKey(editor, VK_END);
    }
    EXPECT_EQ(lines - 1, CaretOf(editor).line);
    Check();
    EXPECT_EQ(para, GetText(editor));
}

// Page Down moves the caret by about one view of lines, Page Up comes back.
TEST_F(KeyInput, PageKeysMoveByAView) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
    SetText(text);
    Goto(0, 0);
    int32_t lineHeight, viewHeight;
    {
        InstanceView inst(editor);
        lineHeight = inst->caretHeight;
        viewHeight = inst->viewHeight;
    }
    ASSERT_GT(lineHeight, 0);
    PressKey(editor, VK_NEXT);
    uint32_t down = CaretOf(editor).line;
    EXPECT_GE(down + 1, (uint32_t)(viewHeight / lineHeight) - 1);
    EXPECT_LE(down, (uint32_t)(viewHeight / lineHeight) + 1);
    PressKey(editor, VK_PRIOR);
    EXPECT_EQ(0u, CaretOf(editor).line);
    Check();
}

// With input notifications each key is echoed; a Return's character is
// taken out of the queue by the key, so the parent never hears it, while a
// letter's character is echoed and typed.
TEST_F(KeyInput, EchoesAndTheSwallowedReturnCharacter) {
    DestroyWindow(editor);
    Make(LXS_INPUTNOTIFY);
    SetText("ab");
    Goto(2, 0);
    PressKey(editor, VK_RETURN);
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(1, Count(codes, LXN_KEYDOWN));
    EXPECT_EQ(0, Count(codes, LXN_CHAR));
    EXPECT_EQ(1, Count(codes, LXN_KEYUP));
    EXPECT_EQ(LXN_KEYUP, codes.empty() ? 0u : codes.back());
    EXPECT_EQ("ab\r\n", GetText(editor));
    parent.clear();
    TypeKeys(editor, "x");
    EXPECT_EQ(1, Count(parent.codes(), LXN_CHAR));
    EXPECT_EQ("ab\r\nx", GetText(editor));
    Check();
}

// A parent answering non-zero to the key-down echo stops the key; the
// key-down mark stays until the key-up.
TEST_F(KeyInput, ParentAnswerSwallowsTheKey) {
    DestroyWindow(editor);
    Make(LXS_INPUTNOTIFY);
    SetText("abc def");
    Goto(2, 0);
    parent.onNotify = [](const RecordedNotify& n) -> LRESULT { return n.code; };
    parent.answer = 0;
    struct Answering {
        ParentRecorder& p;
        ~Answering() { p.onMessage = nullptr; }
    } restore{parent};
    parent.onMessage = [](UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
        if (msg == WM_COMMAND && (HIWORD(wParam) == LXN_KEYDOWN || HIWORD(wParam) == LXN_CHAR)) {
            *result = 1;
            return true;
        }
        return false;
    };
    PostMessageA(editor, WM_KEYDOWN, VK_END, KeyData(VK_END, false));
    PumpTranslated();
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsC & FlagC_KeyDown);
    }
    EXPECT_EQ((CaretAt{2, 0}), CaretOf(editor));
    PostMessageA(editor, WM_KEYUP, VK_END, KeyData(VK_END, true));
    PumpTranslated();
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsC & FlagC_KeyDown);
    }
    TypeKeys(editor, "z");
    EXPECT_EQ("abc def", GetText(editor));
    Check();
}

// Notifications held during a key go out at its key-up, before the key-up
// echo.
TEST_F(KeyInput, HeldNotificationsAreFlushedOnKeyUp) {
    DestroyWindow(editor);
    Make(LXS_INPUTNOTIFY);
    SetText("abc");
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_NotifyHeld;
        inst->flagsC |= FlagC_Held43;
    }
    PressKey(editor, VK_RIGHT);
    std::vector<UINT> codes = parent.codes();
    auto at = [&](UINT code) {
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == code) return (int)i;
        return -1;
    };
    ASSERT_GE(at(LXN_CHARFORMATCHANGED), 0);
    EXPECT_LT(at(LXN_CHARFORMATCHANGED), at(LXN_KEYUP));
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsB & FlagB_NotifyHeld);
}

// The client's key feeders run the keys without echo and without the
// key-down mark.
TEST_F(KeyInput, FeederMessagesRunKeysWithoutEcho) {
    DestroyWindow(editor);
    Make(LXS_INPUTNOTIFY);
    SetText("abc def");
    Goto(0, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_KEYDOWN, VK_END, 0));
    EXPECT_EQ((CaretAt{7, 0}), CaretOf(editor));
    EXPECT_EQ(0, CheckedSend(editor, LX_CHAR, 'q', 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_CHAR, 127, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SYSCHAR, 8, 0));
    EXPECT_EQ("abc defq", GetText(editor));
    EXPECT_TRUE(parent.codes().empty() || (Count(parent.codes(), LXN_KEYDOWN) == 0 &&
                                           Count(parent.codes(), LXN_CHAR) == 0));
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsC & FlagC_KeyDown);
}

// Characters that are not text: control characters and 127 are ignored; in
// display-only mode a character is kept as the payload instead of typed.
TEST_F(KeyInput, CharactersThatAreNotTyped) {
    SetText("abc");
    Goto(1, 0);
    const uint8_t ignored[] = {1, 7, 9, 13, 27, 31, 127};
    for (uint8_t c : ignored) {
        SCOPED_TRACE((int)c);
        EXPECT_EQ(1, SendMessageA(editor, WM_CHAR, c, 0));
    }
    EXPECT_EQ("abc", GetText(editor));
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    EXPECT_EQ(1, SendMessageA(editor, WM_CHAR, 'k', 0));
    EXPECT_EQ("abc", GetText(editor));
    EXPECT_EQ('k', CheckedSend(editor, LX_GETNOTIFYWPARAM, 0, 0) & 0xFFFF);
    Check();
}

// The Insert key reports the insert mode and typing stays inserting;
// Ctrl+Insert with nothing selected says so.
TEST_F(KeyInput, InsertKeysReport) {
    SetText("abc");
    Goto(1, 0);
    LRESULT mode = -1;
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_INSERTMODE) mode = CheckedSend(editor, LX_GETNOTIFYWPARAM, 0, 0);
        return 0;
    };
    PressKey(editor, VK_INSERT);
    EXPECT_EQ(1, Count(parent.codes(), LXN_INSERTMODE));
    TypeKeys(editor, "z");
    EXPECT_EQ("azbc", GetText(editor));
    parent.clear();
    {
        KeysDown ctrl({VK_CONTROL});
        PressKey(editor, VK_INSERT);
    }
    EXPECT_EQ(1, Count(parent.codes(), LXN_NOTHINGSELECTED));
    Check();
}

// Shift+Home after the caret was placed beyond the line's end: the column is
// first pulled back to the text's end, which becomes the selection's anchor.
TEST_F(KeyInput, ShiftHomeBeyondTheLineEndClampsFirst) {
    SetText("abcd\r\nxy");
    Goto(9, 0);
    {
        KeysDown shift({VK_SHIFT});
        PressKey(editor, VK_HOME);
    }
    EXPECT_EQ((CaretAt{0, 0}), CaretOf(editor));
    ASSERT_TRUE(Selected(editor));
    EXPECT_EQ((CaretAt{4, 0}), SelStartOf(editor));
    Check();
}

}  // namespace

namespace {

// Return and Backspace on a picture: Return reports a double click and
// splits nothing, Backspace is refused; both take their character out of
// the queue. Ctrl+Return, not allowed here, leaves its character to be
// echoed; Alt+Backspace with nothing to undo changes nothing.
TEST_F(KeyInput, KeysOnAPictureAndRefusedKeys) {
    DestroyWindow(editor);
    Make(LXS_INPUTNOTIFY);
    SetText("ab");
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 12);
    ReleaseDC(nullptr, screen);
    Goto(1, 0);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0));
    DeleteObject(bitmap);
    const std::string text = GetText(editor);
    const uint32_t lines = (uint32_t)CheckedSend(editor, LX_GETLINECOUNT, 0, 0);
    struct Case {
        const char* name;
        std::vector<int> mods;
        UINT key;
        int dblclick, chars;
    } cases[] = {
        {"Return", {}, VK_RETURN, 1, 0},
        {"Shift+Return", {VK_SHIFT}, VK_RETURN, 1, 0},
        {"Backspace", {}, VK_BACK, 0, 0},
        {"Ctrl+Return", {VK_CONTROL}, VK_RETURN, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Goto(1, 0);
        {
            InstanceView inst(editor);
            ASSERT_EQ(6, inst->caretItemKind);
        }
        parent.clear();
        {
            KeysDown held(c.mods);
            PressKey(editor, c.key);
        }
        std::vector<UINT> codes = parent.codes();
        EXPECT_EQ(c.dblclick, Count(codes, LXN_DBLCLICK));
        EXPECT_EQ(c.chars, Count(codes, LXN_CHAR));
        EXPECT_EQ(0, Count(codes, LXN_OPFAILED));
        EXPECT_EQ(text, GetText(editor));
        EXPECT_EQ(lines, (uint32_t)CheckedSend(editor, LX_GETLINECOUNT, 0, 0));
        Check();
    }
    // Alt+Backspace: nothing to undo.
    Goto(2, 0);
    PostMessageA(editor, WM_SYSKEYDOWN, VK_BACK, KeyData(VK_BACK, false) | (1 << 29));
    PostMessageA(editor, WM_SYSKEYUP, VK_BACK, KeyData(VK_BACK, true) | (1 << 29));
    PumpTranslated();
    EXPECT_EQ(text, GetText(editor));
    EXPECT_EQ((CaretAt{2, 0}), CaretOf(editor));
}

// Tab on text with no way to insert the tab yet reports the failure, and
// Tab puts one tab in (its character is not typed a second time); Ctrl+Tab
// with no field to go to leaves the caret and the text; both remove their
// Tab character, and the notifications held for Tab are released.
TEST_F(KeyInput, TabKeysRemoveTheirCharacter) {
    DestroyWindow(editor);
    Make(LXS_INPUTNOTIFY);
    SetText("abc");
    Goto(1, 0);
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "Ctrl+Tab" : "Tab");
        parent.clear();
        {
            KeysDown held(ctrl ? std::vector<int>{VK_CONTROL} : std::vector<int>{});
            PressKey(editor, VK_TAB);
        }
        EXPECT_EQ(0, Count(parent.codes(), LXN_CHAR));
        EXPECT_EQ((CaretAt{2, 0}), CaretOf(editor));
        EXPECT_EQ("a\tbc", GetText(editor));
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsB & FlagB_NotifyHeld);
    }
}

}  // namespace

namespace {

TextLine* NthLine(EditInstance* inst, uint32_t n) {
    TextStore* ts = &inst->store;
    TextLine* last = LineCacheGet(ts, inst->heap, inst, 0, 0);
    BlockRef ref = {last->nextBlock, last->nextOffset};
    for (uint32_t i = 0;; ++i) {
        TextLine* l = LineCacheGet(ts, inst->heap, inst, ref.block, ref.offset);
        if (!l || i == n || IsLastLine(ref.block, ref.offset)) return l;
        ref = BlockRef{l->nextBlock, l->nextOffset};
    }
}

// Hidden lines, a page break and a line of another kind under the keys:
// Ctrl+Home lands on the first shown line, Down passes hidden lines and the
// page break, and Ctrl+Shift+Home refuses to select across a line of another
// kind.
TEST_F(KeyInput, KeysOverHiddenLinesPageBreaksAndLineKinds) {
    SetText("uno\r\ndos\r\ntres\r\ncuatro\r\ncinco\r\nseis");
    Goto(0, 2);
    ASSERT_EQ(1, CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0));
    ASSERT_EQ(6, CheckedSend(editor, LX_GETLINECOUNT, 0, 0));
    {
        InstanceView inst(editor);
        NthLine(inst.get(), 0)->flags |= LineHidden;
        NthLine(inst.get(), 3)->flags |= LineHidden;
        PoolCacheRelease(&inst->store, inst->heap);
    }
    Goto(2, 4);
    {
        KeysDown ctrl({VK_CONTROL});
        PressKey(editor, VK_HOME);
    }
    EXPECT_EQ((CaretAt{0, 1}), CaretOf(editor));
    PressKey(editor, VK_DOWN);
    EXPECT_EQ(2u, CaretOf(editor).line);
    PressKey(editor, VK_DOWN);  // over the page break and the hidden fourth line
    EXPECT_EQ(4u, CaretOf(editor).line);
    Check();
    // A line of another kind above the caret: the selection is refused.
    {
        InstanceView inst(editor);
        NthLine(inst.get(), 2)->kind = 5;
        PoolCacheRelease(&inst->store, inst->heap);
    }
    Goto(1, 5);
    {
        KeysDown keys({VK_CONTROL, VK_SHIFT});
        PressKey(editor, VK_HOME);
    }
    EXPECT_EQ(5u, CaretOf(editor).line);
    EXPECT_FALSE(Selected(editor) && SelStartOf(editor).line != 5u);
    Check();
}

}  // namespace
