// The editor's size message: the view takes the new client size, a document
// without a text width takes it from the view, and the caret line stays in view.
#include <gtest/gtest.h>
#include "tests/editor/editor_fixture.h"
#include "editor/notify.h"
#include "print/printer_table.h"
#include "store/conversions.h"

namespace {

// Sends WM_SIZE to a real editor window and compares the instance's fields, or the notifications
// its parent recorded, with what the size should give. Each test makes its own parent and editor,
// puts the instance into a chosen state through an InstanceView in an inner block, and sends the
// message after that block has ended. A fresh InstanceView then reads the result.
struct SizeCase {
    const char* what;
    UINT type;
    int width, height;
    bool taken;
};

TEST(EditSize, ViewTakesTheSizesItShould) {
    const SizeCase cases[] = {
        {"restored", SIZE_RESTORED, 420, 260, true},
        {"maximized", SIZE_MAXIMIZED, 500, 300, true},
        {"minimized", SIZE_MINIMIZED, 120, 80, false},
        {"no width", SIZE_RESTORED, 0, 300, false},
        {"too wide", SIZE_RESTORED, 32000, 300, false},
        {"negative height", SIZE_RESTORED, 400, -5, false},
    };
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused size must leave the earlier one, so the values are read again for each case:
        // the last three cases all expect the 500 by 300 set by "maximized".
        uint16_t w0, h0;
        {
            InstanceView inst(editor);
            w0 = inst->viewWidth;
            h0 = inst->viewHeight;
        }
        // WM_SIZE carries two 16-bit words, so a height of -5 travels as 0xFFFB.
        SendMessageA(editor, WM_SIZE, c.type, MAKELPARAM((WORD)(short)c.width, (WORD)(short)c.height));
        InstanceView inst(editor);
        EXPECT_EQ(inst->viewWidth, c.taken ? c.width : w0);
        EXPECT_EQ(inst->viewHeight, c.taken ? c.height : h0);
    }
    DestroyWindow(editor);
}

TEST(EditSize, TextWidthComesFromTheViewOnlyWhenUnset) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    PrinterInfo info = {};
    uint16_t setWidth;
    {
        InstanceView inst(editor);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
        // Zero stands for a width not yet set, the only state in which the view may supply it.
        inst->textWidthPx = 0;
    }
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 200));
    {
        InstanceView inst(editor);
        // The width is held in printer pixels: with the resolutions noted below, 400 screen pixels
        // come to about 1250.
        EXPECT_EQ(inst->textWidthPx, kvconv::ScreenToPrinterPage(400, (int32_t)info.scaleX));
        EXPECT_EQ(inst->pageWidthUnits, kvconv::PixelsToUnits(inst->textWidthPx, info.dpiX, inst->unitsPerInch));
        setWidth = inst->textWidthPx;
        EXPECT_GT(setWidth, 400);   // 300 dpi printer behind a 96 dpi screen
    }
    // A width once set stays when the window is resized.
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 200));
    InstanceView inst(editor);
    EXPECT_EQ(inst->textWidthPx, setWidth);
    DestroyWindow(editor);
}

TEST(EditSize, CaretLineBelowTheViewIsBroughtBack) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    uint16_t lineHeight;
    {
        InstanceView inst(editor);
        lineHeight = inst->caretHeight;
        ASSERT_GT(lineHeight, 0);
        // Places the line below the coming view height of 100.
        inst->caretLineY = 150;
    }
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 100));
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->caretLineY, 100 - lineHeight);
    }
    // A view lower than the line puts the line at the top.
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, lineHeight - 1));
    {
        InstanceView inst(editor);
        // Bottom alignment alone would give -1 here, so the position is held at 0.
        EXPECT_EQ(inst->caretLineY, 0);
    }
    DestroyWindow(editor);
}

TEST(EditSize, RulerDataAreSentOnceAndTheStatusChanges) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    {
        InstanceView inst(editor);
        // Clearing the flag makes the next size message send the ruler data again.
        inst->rulerDataSent = 0;
    }
    parent.clear();
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 220));
    // The comparison covers order too: ruler data first, then the status.
    EXPECT_EQ(parent.codes(), (std::vector<UINT>{LXN_RULERDATA, LXN_STATUSCHANGED}));
    parent.clear();
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(330, 220));
    EXPECT_EQ(parent.codes(), (std::vector<UINT>{LXN_STATUSCHANGED}));
    DestroyWindow(editor);
}

TEST(EditSize, ParentDestroyingTheEditorDuringTheRulerDataIsSafe) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    {
        InstanceView inst(editor);
        inst->rulerDataSent = 0;
    }
    // The window is destroyed from inside the notification, while its WM_SIZE is still being
    // handled.
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_RULERDATA) DestroyWindow(n.from);
        return 0;
    };
    SendMessageA(editor, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 220));
    // Also proves that the ruler notification came, as nothing else here destroys the window.
    EXPECT_FALSE(IsWindow(editor));
}

}  // namespace
