// Typing through the editor window: characters sent with WM_CHAR enter the
// document at the caret, wrap at the printer's widths, and the parent hears of
// the first change.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "print/printer_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/store/layout_fixture.h"

namespace {

// The instance of an editor window, locked while the object lives.
struct Locked {
    HGLOBAL handle;
    EditInstance* inst;
    explicit Locked(HWND editor)
        : handle((HGLOBAL)GetWindowLongPtrA(editor, 0)),
          inst(handle ? (EditInstance*)GlobalLock(handle) : nullptr) {}
    ~Locked() {
        if (inst) {
            PoolCacheRelease(&inst->store, inst->heap);
            GlobalUnlock(handle);
        }
    }
};

TEST(LayoutWindow, CharactersSentToTheEditorWrapAtThePrinterWidths) {
    ParentRecorder parent;
    HWND editor = CreateWindowA(LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | LXS_INPUTNOTIFY, 0, 0, 400, 300,
                                parent.hwnd(), (HMENU)(INT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(editor, nullptr);
    int32_t width = 0;
    {
        Locked l(editor);
        ASSERT_NE(l.inst, nullptr);
        ASSERT_TRUE(l.inst->flagsB & FlagB_DocReady);
        PrinterInfo info = {};
        if (gPrinterTable) gPrinterTable->GetInfo(l.inst->printerIndex, &info);
        ASSERT_GT(info.dpiX, 96) << "the editor measures on the test printer";
        // Two and a half inches of text, word wrap on.
        width = info.dpiX * 5 / 2;
        l.inst->textWidthPx = (uint16_t)width;
        l.inst->flagsA |= FlagA_WordWrap | FlagA_InsertMode;
    }
    parent.clear();
    const std::string text =
        "Characters typed into the editor window go in at the caret and wrap at the width that the "
        "printer measures for the words of this paragraph";
    for (char c : text) EXPECT_EQ(CheckedSend(editor, WM_CHAR, (WPARAM)(uint8_t)c, 0), 0);
    auto expected = GreedyLines(text, EditorPrinterWidths(editor), width);
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(EditorLines(editor), expected);
    // Each character echoed to the parent, and the first change told once.
    unsigned echoes = 0, modified = 0;
    for (const auto& n : parent.notes) {
        if (n.code == LXN_CHAR) ++echoes;
        if (n.code == LXN_MODIFIED) ++modified;
    }
    EXPECT_EQ(echoes, text.size());
    EXPECT_EQ(modified, 1u);
    {
        Locked l(editor);
        EXPECT_TRUE(l.inst->flagsB & FlagB_Modified);
        EXPECT_EQ(l.inst->caretLineNumber, expected.size() - 1);
        EXPECT_EQ(l.inst->caretColumn, expected.back().size());
    }
    // A parent that swallows the echo keeps the character out.
    parent.answer = 1;
    EXPECT_EQ(CheckedSend(editor, WM_CHAR, 'Q', 0), 0);
    parent.answer = 0;
    EXPECT_EQ(EditorLines(editor), expected);
    DestroyWindow(editor);
}

TEST(LayoutWindow, ProtectedLineAndWaitingCharacters) {
    ParentRecorder parent;
    HWND editor = CreateWindowA(LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, parent.hwnd(),
                                (HMENU)(INT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(editor, nullptr);
    {
        Locked l(editor);
        ASSERT_NE(l.inst, nullptr);
        l.inst->textWidthPx = 3000;
        l.inst->flagsA |= FlagA_WordWrap | FlagA_InsertMode;
    }
    MSG m;
    while (PeekMessageA(&m, editor, 0, 0, PM_REMOVE)) {
    }
    // Characters waiting behind held keys go in with the one typed: the
    // editor has seen its key go down, as a held key makes it.
    EXPECT_EQ(CheckedSend(editor, WM_KEYDOWN, 'X', 0), 0);
    for (char c : std::string("yz")) {
        PostMessageA(editor, WM_KEYDOWN, (WPARAM)(c - 'a' + 'A'), 0);
        PostMessageA(editor, WM_CHAR, (WPARAM)c, 0);
    }
    EXPECT_EQ(CheckedSend(editor, WM_CHAR, 'x', 0), 0);
    EXPECT_EQ(EditorLines(editor), std::vector<std::string>({"xyz"}));
    EXPECT_FALSE(PeekMessageA(&m, editor, WM_CHAR, WM_CHAR, PM_NOREMOVE));
    while (PeekMessageA(&m, editor, 0, 0, PM_REMOVE)) {
    }
    // A protected line takes nothing.
    {
        Locked l(editor);
        TextLine* line = LineCacheGet(&l.inst->store, l.inst->heap, l.inst, l.inst->caretLine.block,
                                      l.inst->caretLine.offset);
        ASSERT_NE(line, nullptr);
        line->flags |= LineProtected;
    }
    EXPECT_EQ(CheckedSend(editor, WM_CHAR, 'q', 0), 0);
    EXPECT_EQ(EditorLines(editor), std::vector<std::string>({"xyz"}));
    DestroyWindow(editor);
}

}  // namespace

namespace {

// Character 14 opens an empty line above the caret line; typing there wraps
// the new paragraph and keeps every character in the order typed.
TEST(LayoutWindow, NewLineAboveTheCaretLineTakesTheTypedParagraph) {
    ParentRecorder parent;
    HWND editor = CreateWindowA(LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                                parent.hwnd(), (HMENU)(INT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(editor, nullptr);
    {
        Locked l(editor);
        ASSERT_NE(l.inst, nullptr);
        PrinterInfo info = {};
        if (gPrinterTable) gPrinterTable->GetInfo(l.inst->printerIndex, &info);
        l.inst->textWidthPx = (uint16_t)(info.dpiX * 2);
        l.inst->flagsA |= FlagA_WordWrap | FlagA_InsertMode;
    }
    const std::string first =
        "The first paragraph is long enough to wrap over several lines of two inches each, "
        "and typing goes on at its end";
    const std::string second = "A second paragraph, typed first.";
    for (char c : second) CheckedSend(editor, WM_CHAR, (WPARAM)(uint8_t)c, 0);
    EXPECT_EQ(EditorLines(editor).size(), 1u);
    CheckedSend(editor, WM_CHAR, 14, 0);
    EXPECT_EQ(EditorLines(editor), (std::vector<std::string>{"", second}));
    for (char c : first) CheckedSend(editor, WM_CHAR, (WPARAM)(uint8_t)c, 0);
    std::vector<std::string> lines = EditorLines(editor);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines.back(), second);
    char text[1024];
    memset(text, kMarker, sizeof text);
    SendMessageA(editor, WM_GETTEXT, sizeof text, (LPARAM)text);
    EXPECT_EQ(std::string(text), first + "\r\n" + second);
    DestroyWindow(editor);
}

}  // namespace
