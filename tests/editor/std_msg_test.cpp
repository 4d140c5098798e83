// The editor's standard window messages through the live window: the text
// messages, the clipboard format name, the echoes to the parent and the
// input-language change.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "store/font_table.h"
#include "tests/common/doc_util.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

class StdMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        parent.clear();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(StdMsgTest, EmptyDocumentHasLengthOneAndNoText) {
    EXPECT_EQ(SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0), 1);
    char buffer[8];
    memset(buffer, kMarker, sizeof buffer);
    EXPECT_EQ(SendMessageA(editor, WM_GETTEXT, sizeof buffer, (LPARAM)buffer), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ((unsigned char)buffer[1], kMarker);
}

TEST_F(StdMsgTest, SetTextAndGetTextRoundTripParagraphsTabsAndPageBreaks) {
    const std::string texts[] = {
        "one line",
        "first\r\nsecond",
        "a\tb\tc\r\n\r\nafter an empty paragraph",
        "page one\r\n\fpage two\r\n\fpage three",
        "ends with a paragraph\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str()), 0);
        EXPECT_EQ(SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0), (LRESULT)text.size() + 1);
        std::vector<char> buffer(text.size() + 16, (char)kMarker);
        LRESULT n = SendMessageA(editor, WM_GETTEXT, (WPARAM)(text.size() + 1), (LPARAM)buffer.data());
        EXPECT_EQ(n, (LRESULT)text.size() + 1);
        EXPECT_EQ(std::string(buffer.data()), text);
        std::string reason;
        EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
        for (size_t i = text.size() + 1; i < buffer.size(); ++i) ASSERT_EQ((unsigned char)buffer[i], kMarker) << i;
    }
}

TEST_F(StdMsgTest, SetTextReplacesTheWholeText) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"a long first text\r\nwith two paragraphs");
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"short");
    EXPECT_EQ(GetText(editor), "short");
    InstanceView inst(editor);
    EXPECT_EQ(inst->viewCounter, 1u);  // one line: the last line holds the text
}

TEST_F(StdMsgTest, GetTextNeverWritesPastTheBufferAndAlwaysTerminates) {
    const std::string text = "Zeile eins\r\nZeile zwei\r\n\fdrei";
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
    for (size_t size : {1u, 2u, 5u, 11u, 12u, 13u, 30u, 31u}) {
        SCOPED_TRACE(size);
        std::vector<char> buffer(size + 8, (char)kMarker);
        LRESULT n = SendMessageA(editor, WM_GETTEXT, size, (LPARAM)buffer.data());
        size_t got = strnlen(buffer.data(), size);
        ASSERT_LT(got, size);                              // terminated inside the buffer
        EXPECT_EQ(std::string(buffer.data(), got), text.substr(0, got));
        EXPECT_EQ(got, std::min(size - 1, text.size()));
        EXPECT_EQ(n, (LRESULT)got + 1);
        for (size_t i = size; i < buffer.size(); ++i) ASSERT_EQ((unsigned char)buffer[i], kMarker) << i;
    }
    char untouched = (char)kMarker;
    EXPECT_EQ(SendMessageA(editor, WM_GETTEXT, 0, (LPARAM)&untouched), 0);
    EXPECT_EQ((unsigned char)untouched, kMarker);
}

TEST_F(StdMsgTest, SetTextWithAParagraphLongerThanALineKeepsItWholeAndLeavesASoundDocument) {
    // The paragraph ends where a line fills up, as typing does: nothing of
    // the text is lost and nothing is reported as failed.
    std::string text = "first\r\n" + std::string(20000, 'z');
    parent.clear();
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(std::find(codes.begin(), codes.end(), (UINT)LXN_OPFAILED), codes.end());
    std::string got = GetText(editor);
    ASSERT_EQ(got.substr(0, 7), "first\r\n");
    size_t split = got.find("\r\n", 7);
    ASSERT_NE(split, std::string::npos);
    EXPECT_EQ(got.substr(0, split) + got.substr(split + 2), text);
    std::string reason;
    EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
}

TEST_F(StdMsgTest, SetTextIsRefusedInDisplayOnlyMode) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"kept");
    {
        InstanceView inst(editor);
        inst->flagsD |= FlagD_DisplayOnly;
    }
    EXPECT_EQ(SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"replaced"), 0);
    EXPECT_EQ(GetText(editor), "kept");
}

TEST_F(StdMsgTest, ClipboardFormatNameIsCutAndTerminated) {
    struct Case {
        WPARAM size;
        const char* expected;
    } cases[] = {{5, "Veve"}, {1, ""}, {13, "VeveRazuDizi"}, {40, "VeveRazuDizi"}};
    for (const Case& c : cases) {
        char buffer[48];
        memset(buffer, kMarker, sizeof buffer);
        SendMessageA(editor, WM_ASKCBFORMATNAME, c.size, (LPARAM)buffer);
        EXPECT_STREQ(buffer, c.expected);
        for (size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ((unsigned char)buffer[i], kMarker) << c.size;
    }
}

TEST_F(StdMsgTest, MouseKeyAndTimerMessagesAreEchoedToTheParent) {
    struct Case {
        UINT message;
        UINT code;
    } cases[] = {
        {WM_RBUTTONDOWN, LXN_RBUTTONDOWN}, {WM_RBUTTONUP, LXN_RBUTTONUP}, {WM_MBUTTONDOWN, LXN_MBUTTONDOWN},
        {WM_MBUTTONDBLCLK, LXN_MBUTTONDBLCLK}, {WM_MOUSEMOVE, LXN_MOUSEMOVE}, {WM_TIMER, LXN_TIMER},
        {WM_KEYDOWN, LXN_KEYDOWN}, {WM_SYSKEYDOWN, LXN_SYSKEYDOWN},
    };
    for (const Case& c : cases) {
        parent.clear();
        SendMessageA(editor, c.message, 7, MAKELPARAM(3, 4));
        std::vector<UINT> codes = parent.codes();
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.code), codes.end()) << c.message;
    }
    // The key-up sends the held notifications, then its own echo last.
    parent.clear();
    SendMessageA(editor, WM_KEYUP, 'A', 0);
    ASSERT_FALSE(parent.codes().empty());
    EXPECT_EQ(parent.codes().back(), (UINT)LXN_KEYUP);
}

TEST_F(StdMsgTest, CharactersAreEchoedAndTypedUnlessTheParentSwallowsThem) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
    parent.clear();
    SendMessageA(editor, WM_CHAR, 'a', 1);
    EXPECT_EQ(parent.codes().front(), (UINT)LXN_CHAR);
    parent.answer = 1;
    SendMessageA(editor, WM_CHAR, 'x', 1);
    parent.answer = 0;
    SendMessageA(editor, WM_CHAR, 'b', 1);
    EXPECT_EQ(GetText(editor), "ab");
}

TEST_F(StdMsgTest, KeyDownSwallowedByTheParentLeavesTheKeyRunUnstarted) {
    parent.answer = 1;
    SendMessageA(editor, WM_KEYDOWN, VK_RIGHT, 0);
    parent.answer = 0;
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsE & FlagE_KeyRun);
        EXPECT_TRUE(inst->flagsC & FlagC_KeyDown);
    }
    SendMessageA(editor, WM_KEYDOWN, VK_RIGHT, 0);
    InstanceView inst(editor);
    EXPECT_TRUE(inst->flagsE & FlagE_KeyRun);
}

TEST_F(StdMsgTest, ParentDestroyingTheEditorDuringAnEchoIsSurvived) {
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_LBUTTONDOWN && IsWindow(editor)) DestroyWindow(editor);
        return 0;
    };
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(IsWindow(editor));
    parent.onNotify = nullptr;
}

TEST_F(StdMsgTest, InputLanguageChangeSwapsTheFaceSuffix) {
    auto face = [&]() {
        InstanceView inst(editor);
        FontTable* fonts = inst->store.fontTable;
        std::pair<std::string, int> out;
        if (FontRecord* r = fonts->LockRecord(inst->insFont)) {
            out.second = r->half[kFontScreen].lf.lfCharSet;
            fonts->UnlockRecord(inst->insFont);
        }
        char name[LF_FACESIZE] = {};
        if (fonts->LockEntries()) {
            if (FontTableEntry* e = fonts->Entry(inst->insFont)) GetAtomNameA(e->face, name, sizeof name);
            fonts->UnlockEntries();
        }
        out.first = name;
        return out;
    };
    auto before = face();
    ASSERT_FALSE(before.first.empty());
    SendMessageA(editor, WM_INPUTLANGCHANGE, (WPARAM)before.second, 0);
    EXPECT_EQ(face(), before);
    SendMessageA(editor, WM_INPUTLANGCHANGE, RUSSIAN_CHARSET, 0);
    EXPECT_EQ(face().first, before.first + " CYR");
    SendMessageA(editor, WM_INPUTLANGCHANGE, GREEK_CHARSET, 0);
    EXPECT_EQ(face().first, before.first + " Greek");
    EXPECT_EQ(face().second, GREEK_CHARSET);
}

TEST_F(StdMsgTest, FocusChangesAreToldToTheParent) {
    parent.clear();
    SendMessageA(editor, WM_SETFOCUS, 0, 0);
    std::vector<UINT> codes = parent.codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], (UINT)LXN_SETFOCUS);
    EXPECT_EQ(codes[1], (UINT)LXN_PARAFORMATCHANGED);
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsC & FlagC_HasFocus);
    }
    parent.clear();
    SendMessageA(editor, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(parent.codes(), std::vector<UINT>{(UINT)LXN_KILLFOCUS});
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsC & FlagC_HasFocus);
}

TEST_F(StdMsgTest, MouseActivationRepostsTheButtonAndDropsWaitingDoubleClicks) {
    PostMessageA(editor, WM_RBUTTONDBLCLK, MK_RBUTTON, 0);
    EXPECT_EQ(SendMessageA(editor, WM_MOUSEACTIVATE, (WPARAM)parent.hwnd(), MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN)),
              MA_ACTIVATEANDEAT);
    MSG m;
    std::vector<UINT> posted;
    while (PeekMessageA(&m, editor, 0, 0, PM_REMOVE)) posted.push_back(m.message);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), (UINT)WM_RBUTTONDBLCLK), 0);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), (UINT)WM_RBUTTONDOWN), 1);
    // Outside the client area nothing is posted, and the answer is the same.
    EXPECT_EQ(SendMessageA(editor, WM_MOUSEACTIVATE, (WPARAM)parent.hwnd(), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)),
              MA_ACTIVATEANDEAT);
    EXPECT_FALSE(PeekMessageA(&m, editor, 0, 0, PM_REMOVE));
}

TEST_F(StdMsgTest, EditColoursOfThePanesAreAskedOfTheParent) {
    HWND pane = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, editor, (HMENU)(UINT_PTR)kHeaderPaneId,
                                GetModuleHandleA(nullptr), nullptr);
    HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, editor, (HMENU)(UINT_PTR)77,
                                 GetModuleHandleA(nullptr), nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    int asked = 0;
    parent.onMessage = [&](UINT m, WPARAM, LPARAM, LRESULT* result) {
        if (m != WM_CTLCOLOREDIT) return false;
        ++asked;
        *result = (LRESULT)brush;
        return true;
    };
    EXPECT_EQ(SendMessageA(editor, WM_CTLCOLOREDIT, 0, (LPARAM)pane), (LRESULT)brush);
    EXPECT_EQ(SendMessageA(editor, WM_CTLCOLOREDIT, 0, (LPARAM)other), 0);
    EXPECT_EQ(asked, 1);
    parent.onMessage = nullptr;
    DestroyWindow(pane);
    DestroyWindow(other);
    DeleteObject(brush);
}

TEST_F(StdMsgTest, CopyWithNothingSelectedTellsTheParent) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"text");
    parent.clear();
    SendMessageA(editor, WM_COPY, 0, 0);
    std::vector<UINT> codes = parent.codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)LXN_NOTHINGSELECTED), codes.end());
}

TEST_F(StdMsgTest, PaintDrawsTheTextSetIntoTheGivenContext) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto darkPixels = [&]() {
        RECT all = {0, 0, 300, 200};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SendMessageA(editor, WM_PAINT, (WPARAM)dc, 0);
        int dark = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 300; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++dark;
            }
        return dark;
    };
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
    int empty = darkPixels();
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"WWWW MMMM\r\nsecond line");
    int text = darkPixels();
    EXPECT_GT(text, empty + 50);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
