// Mouse input through the real window procedure: button messages posted to
// the editor, and, in the tests that run alone, the real button pressed with
// SendInput so that the drag loop sees it held. Character positions come
// from the editor's own caret placement, never from fixed pixel values.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/long_pos.h"
#include "store/lx_notify_codes.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

class MouseInput : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        SetFocus(editor);
        PumpTranslated();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        ReleaseCapture();
    }
    void SetText(const std::string& text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        PumpTranslated();
        parent.clear();
    }
    void Goto(uint32_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    // The window point of a column's left edge on a line: x, and the y of the
    // line's top.
    POINT PointOf(uint32_t column, uint32_t line) {
        Goto(column, line);
        InstanceView inst(editor);
        return POINT{inst->caretX, inst->caretLineY};
    }
    void Click(int x, int y, WPARAM keys = MK_LBUTTON) {
        PostMessageA(editor, WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
        PostMessageA(editor, WM_LBUTTONUP, keys & ~MK_LBUTTON, MAKELPARAM(x, y));
        PumpTranslated();
    }
    void Check() {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// A click lands the caret on the boundary nearest the point: in a
// character's left half before it, in its right half after it, on the line
// under the point; pressing and releasing selects nothing.
TEST_F(MouseInput, ClickPlacesTheCaretAtTheNearestBoundary) {
    SetText("abcdefgh\r\nijklmnop\r\nqrst");
    struct Case {
        const char* name;
        uint32_t column, line;
        bool rightHalf;
        CaretAt expected;
    };
    const Case cases[] = {
        {"left half of d", 3, 0, false, {3, 0}},
        {"right half of d", 3, 0, true, {4, 0}},
        {"left half of k, second line", 2, 1, false, {2, 1}},
        {"right half of t, last line", 3, 2, true, {4, 2}},
        {"first character", 0, 1, false, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POINT left = PointOf(c.column, c.line), right = PointOf(c.column + 1, c.line);
        ASSERT_GT(right.x - left.x, 3);
        Goto(0, 0);
        int x = c.rightHalf ? right.x - 1 : left.x + 1;
        Click(x, left.y + 2);
        EXPECT_EQ(c.expected, CaretOf(editor));
        EXPECT_FALSE(Selected(editor));
        Check();
    }
    // Beyond the end of the last line the caret stops at the text's end.
    POINT end = PointOf(4, 2);
    Goto(0, 0);
    Click(end.x + 60, end.y + 2);
    EXPECT_EQ((CaretAt{4, 2}), CaretOf(editor));
}

// Shift+click extends the selection from the caret; a click beyond a
// line's end with Shift ends the selection at the line's end.
TEST_F(MouseInput, ShiftClickExtends) {
    SetText("abcdefgh\r\nijklmnop\r\nqrst");
    POINT p = PointOf(5, 1);
    POINT end = PointOf(8, 0);
    Goto(2, 0);
    {
        KeysDown shift({VK_SHIFT});
        Click(p.x + 1, p.y + 2, MK_LBUTTON | MK_SHIFT);
    }
    ASSERT_TRUE(Selected(editor));
    EXPECT_EQ((CaretAt{2, 0}), SelStartOf(editor));
    EXPECT_EQ((CaretAt{5, 1}), CaretOf(editor));
    Check();
    Goto(1, 1);
    {
        KeysDown shift({VK_SHIFT});
        Click(end.x + 80, end.y + 2, MK_LBUTTON | MK_SHIFT);
    }
    ASSERT_TRUE(Selected(editor));
    EXPECT_EQ((CaretAt{1, 1}), SelStartOf(editor));
    EXPECT_EQ((CaretAt{8, 0}), CaretOf(editor));
    // A plain click drops the selection.
    Click(p.x + 1, p.y + 2);
    EXPECT_FALSE(Selected(editor));
    Check();
}

// A double click reports what lies at the caret and selects nothing; the
// parent may answer with the word selection.
TEST_F(MouseInput, DoubleClickReportsAndSelectsNothing) {
    SetText("alpha beta gamma");
    POINT p = PointOf(7, 0);
    Click(p.x + 1, p.y + 2);
    PostMessageA(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x + 1, p.y + 2));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 1, p.y + 2));
    PumpTranslated();
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(1, Count(codes, LXN_TEXTDBLCLK));
    EXPECT_EQ(0, Count(codes, LXN_DBLCLICK));
    EXPECT_FALSE(Selected(editor));
    // The answer a parent would give: the word at the caret.
    EXPECT_EQ(1, CheckedSend(editor, LX_SELECTWORD, 0, 0));
    EXPECT_TRUE(Selected(editor));
    EXPECT_EQ((CaretAt{6, 0}), SelStartOf(editor));
    // On a picture the double click says so instead.
    SetText("ab");
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 12);
    ReleaseDC(nullptr, screen);
    Goto(1, 0);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0));
    DeleteObject(bitmap);
    Goto(1, 0);
    {
        InstanceView inst(editor);
        ASSERT_EQ(6, inst->caretItemKind);
    }
    parent.clear();
    SendMessageA(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
    codes = parent.codes();
    EXPECT_EQ(1, Count(codes, LXN_DBLCLICK));
    EXPECT_EQ(0, Count(codes, LXN_TEXTDBLCLK));
    Check();
}

// The pointer takes the edit cursor over the text and the arrow in
// display-only mode.
// The real pointer is placed: its position is shared by every program, so
// this runs alone.
TEST_F(MouseInput, SetCursorChoosesTheShapeExclusive) {
    SetText("abc");
    POINT pt = {40, 10};
    ClientToScreen(editor, &pt);
    SetCursorPos(pt.x, pt.y);
    SendMessageA(editor, WM_SETCURSOR, (WPARAM)editor, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    HCURSOR text;
    {
        InstanceView inst(editor);
        text = inst->textCursor;
    }
    ASSERT_TRUE(text);
    EXPECT_EQ((LONG_PTR)text, GetClassLongPtrA(editor, GCLP_HCURSOR));
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    SendMessageA(editor, WM_SETCURSOR, (WPARAM)editor, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ((LONG_PTR)LoadCursorA(nullptr, IDC_ARROW), GetClassLongPtrA(editor, GCLP_HCURSOR));
    CheckedSend(editor, LX_SETDISPLAYONLY, 0, 0);
    SendMessageA(editor, WM_SETCURSOR, (WPARAM)editor, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// ---- The drag loop, with the real button held (these run alone).

class MouseDragExclusive : public MouseInput {
protected:
    void Button(DWORD flags) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flags;
        SendInput(1, &in, sizeof in);
    }
    // The real button pressed over a client point of the editor.
    void PressAt(int x, int y) {
        POINT pt = {x, y};
        ClientToScreen(editor, &pt);
        SetCursorPos(pt.x, pt.y);
        PumpTranslated();
        Button(MOUSEEVENTF_LEFTDOWN);
        PumpTranslated();
    }
    void TearDown() override {
        if (GetAsyncKeyState(VK_LBUTTON) < 0) Button(MOUSEEVENTF_LEFTUP);
        PumpTranslated();
        MouseInput::TearDown();
    }
    std::string Lines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += (i ? "\r\n" : "") + std::string("line number ") + std::to_string(i);
        return text;
    }
};

// Dragging within the view selects from the press to the pointer.
TEST_F(MouseDragExclusive, DragSelectsFromThePressToThePointer) {
    SetText("abcdefgh\r\nijklmnop\r\nqrst");
    POINT from = PointOf(2, 0), to = PointOf(6, 1);
    Goto(0, 2);
    PressAt(from.x + 1, from.y + 2);
    ASSERT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x + 1, to.y + 2));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(to.x + 1, to.y + 2));
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 1, from.y + 2));
    ASSERT_TRUE(Selected(editor));
    EXPECT_EQ((CaretAt{2, 0}), SelStartOf(editor));
    EXPECT_EQ((CaretAt{6, 1}), CaretOf(editor));
    EXPECT_NE(editor, GetCapture());
    EXPECT_GE(Count(parent.codes(), LXN_MOUSEMOVE), 2);
    EXPECT_EQ(1, Count(parent.codes(), LXN_LBUTTONUP));
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsD & FlagD_LeftButtonDown);
    EXPECT_FALSE(inst->flagsB & FlagB_NotifyHeld);
}

// Held below the view, the pointer scrolls the view one line per pass and
// the selection follows the caret down.
TEST_F(MouseDragExclusive, DragBelowTheViewScrollsAndExtends) {
    SetText(Lines(60));
    Goto(0, 0);
    int32_t viewHeight;
    {
        InstanceView inst(editor);
        viewHeight = inst->viewHeight;
    }
    PressAt(1, 3);
    const int moves = 5;
    for (int i = 0; i < moves; ++i)
        PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, viewHeight + 15));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(20, viewHeight + 15));
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, viewHeight + 15));
    Check();
    ASSERT_TRUE(Selected(editor));
    EXPECT_EQ((CaretAt{0, 0}), SelStartOf(editor));
    uint32_t caretLine;
    int64_t viewTop;
    int32_t caretY, caretH;
    {
        InstanceView inst(editor);
        viewTop = LongPosValue(inst->viewTop);
        caretLine = inst->caretLineNumber;
        caretY = inst->caretLineY;
        caretH = inst->caretHeight;
    }
    ASSERT_GT(caretH, 0);
    // About one line per pass: one pass per posted move, the first pass, and
    // the first step that brings the partly shown bottom line into view.
    EXPECT_GE(viewTop, (int64_t)moves * caretH);
    EXPECT_LE(viewTop, (int64_t)(moves + 3) * caretH);
    EXPECT_EQ((uint32_t)((viewTop + caretY) / caretH), caretLine);
    EXPECT_LE(caretY + caretH, viewHeight);
    EXPECT_GT(caretY + 2 * caretH, viewHeight);
    EXPECT_EQ(caretLine, CaretOf(editor).line);
}

// Holding below the view at the document's end stops at its last line.
TEST_F(MouseDragExclusive, DragBelowStopsAtTheLastLine) {
    SetText(Lines(14));
    Goto(0, 0);
    int32_t viewHeight;
    {
        InstanceView inst(editor);
        viewHeight = inst->viewHeight;
    }
    PressAt(3, 3);
    for (int i = 0; i < 40; ++i)
        PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, viewHeight + 30));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(300, viewHeight + 30));
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, viewHeight + 30));
    Check();
    EXPECT_EQ(13u, CaretOf(editor).line);
    EXPECT_TRUE(Selected(editor));
}

// Something else taking the capture ends the drag: the loop returns, the
// tracking ends and the held notifications go out.
TEST_F(MouseDragExclusive, TakingTheCaptureAwayEndsTheDrag) {
    SetText("abcdefgh\r\nijklmnop");
    POINT to = PointOf(5, 1);
    Goto(0, 0);
    PressAt(2, 2);
    HWND other = parent.hwnd();
    parent.onNotify = [other](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_MOUSEMOVE) SetCapture(other);
        return 0;
    };
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x + 1, to.y + 2));
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 2));
    parent.onNotify = nullptr;
    ReleaseCapture();
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsD & FlagD_LeftButtonDown);
    EXPECT_FALSE(inst->flagsB & FlagB_NotifyHeld);
    std::string why;
    EXPECT_TRUE(CheckInstanceConsistency(inst.get(), &why)) << why;
}

// A parent that destroys the editor while the loop runs: the loop stops
// at once and nothing touches the freed editor.
TEST_F(MouseDragExclusive, DestroyingTheEditorDuringTheDragIsSurvived) {
    SetText("abcdefgh\r\nijklmnop");
    Goto(0, 0);
    PressAt(2, 2);
    HWND target = editor;
    parent.onNotify = [target](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_MOUSEMOVE && IsWindow(target)) DestroyWindow(target);
        return 0;
    };
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 20));
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 20));
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 2));
    parent.onNotify = nullptr;
    EXPECT_FALSE(IsWindow(editor));
    PumpTranslated();
    // A new editor works as ever.
    editor = MakeEditor(parent.hwnd(), WS_VSCROLL);
    ASSERT_TRUE(editor);
    SetText("xyz");
    EXPECT_EQ("xyz", GetText(editor));
}

}  // namespace

namespace {

// In free-scroll mode the view scrolls without the caret: a click finds the
// line under the point from the view's top line, wherever the caret was.
TEST_F(MouseInput, FreeScrollClickFindsTheLineFromTheViewTop) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
    SetText(text);
    Goto(0, 0);
    CheckedSend(editor, LX_SETFREESCROLL, 1, 0);
    for (int i = 0; i < 10; ++i) SendMessageA(editor, WM_VSCROLL, SB_LINEDOWN, 0);
    PumpTranslated();
    uint32_t top;
    int32_t hidden, lineH;
    {
        InstanceView inst(editor);
        top = inst->topLineNumber;
        hidden = inst->topLineY;
        lineH = inst->caretHeight;
    }
    ASSERT_GT(top, 0u);
    ASSERT_GT(lineH, 0);
    // The middle of the third line shown.
    int y = 2 * lineH + lineH / 2 - hidden;
    Click(3, y);
    EXPECT_EQ(top + 2, CaretOf(editor).line);
    Check();
    CheckedSend(editor, LX_SETFREESCROLL, 0, 0);
}

}  // namespace
