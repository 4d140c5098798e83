// The object frame on a selected picture: put up when the caret reaches
// the picture, drawn with its handles, its handles hit and dragged with the
// mouse, and the dragged outline applied to the picture's size.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/picture_size.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

HBITMAP Solid(int w, int h, COLORREF c) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    HBRUSH brush = CreateSolidBrush(c);
    RECT r = {0, 0, w, h};
    FillRect(mem, &r, brush);
    DeleteObject(brush);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return b;
}

class ObjectFrame : public ::testing::Test {
protected:
    void SetUp() override {
        parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = 0;
            return true;
        };
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), 0);
        ASSERT_TRUE(editor);
        SetFocus(editor);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"ab");
        // A tall picture first (the line's ascent), then the one to frame.
        Insert(1, 60, 50, RGB(90, 160, 90));
        Insert(2, 100, 40, RGB(120, 140, 220));
        PumpTranslated();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        ReleaseCapture();
    }
    void Insert(uint16_t column, int w, int h, COLORREF c) {
        HBITMAP b = Solid(w, h, c);
        ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, 0));
        ASSERT_EQ(1, CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)b, 0));
        DeleteObject(b);
    }
    // The caret taken onto the second picture by the Right key: the first
    // press steps over the first picture, the second takes the next one.
    void SelectPicture() {
        ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 1, 0));
        PressKey(editor, VK_RIGHT);
        PressKey(editor, VK_RIGHT);
        InstanceView inst(editor);
        ASSERT_EQ(2, inst->caretColumn);
        ASSERT_EQ(6, inst->caretItemKind);
    }
    RECT Frame() {
        InstanceView inst(editor);
        return inst->objectFrameRect;
    }
    bool Shown() {
        InstanceView inst(editor);
        return (inst->flagsC & FlagC_ObjectFrame) != 0;
    }
    PictureObject Record() {
        PictureObject out = {};
        InstanceView inst(editor);
        TextLine* line = LineCacheGet(&inst->store, inst->heap, inst.get(), inst->caretLine.block,
                                      inst->caretLine.offset);
        uint16_t start, rb, ro;
        if (line) {
            FindStyleRun(&inst->store, inst->heap, line, inst->caretColumn, &start, &rb, &ro);
            StyleRun* run = RunCacheGet(&inst->store, inst->heap, inst.get(), rb, ro);
            if (run && run->type == RunPicture) {
                if (auto p = (const PictureObject*)BlockLock(inst->heap, run->object)) {
                    out = *p;
                    BlockUnlock(inst->heap, run->object);
                }
            }
        }
        PoolCacheRelease(&inst->store, inst->heap);
        return out;
    }
    // One drag with the mouse from a point to another.
    void Drag(POINT from, POINT to) {
        SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        Check();
        SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        Check();
        SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        Check();
    }
    void Check() {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// The frame of a 100 x 40 picture in a line 50 high above its base line:
// 100 wide, 40 high, 10 pixels below the line's top, drawn in black with
// nine black handles; the caret leaving the picture takes it down.
TEST_F(ObjectFrame, PictureAtTheCaretShowsItsFrameAndHandles) {
    SelectPicture();
    ASSERT_TRUE(Shown());
    RECT f = Frame();
    int32_t lineY, caretX;
    {
        InstanceView inst(editor);
        lineY = inst->caretLineY;
        caretX = inst->caretX;
    }
    EXPECT_EQ(caretX, f.left);
    EXPECT_EQ(100, f.right - f.left);
    EXPECT_EQ(40, f.bottom - f.top);
    EXPECT_EQ(lineY + 10, f.top);
    InvalidateRect(editor, nullptr, TRUE);
    UpdateWindow(editor);
    HDC dc = GetDC(editor);
    const int w = f.right - f.left, h = f.bottom - f.top;
    const int cols[3] = {f.left, f.left + (w - 6) / 2, f.right - 6};
    const int rows[3] = {f.top, f.top + (h - 6) / 2, f.bottom - 6};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(r * 3 + c);
            EXPECT_EQ(0u, GetPixel(dc, cols[c] + 3, rows[r] + 3));
        }
    EXPECT_EQ(0u, GetPixel(dc, f.left + 20, f.top));           // the frame's edge
    EXPECT_EQ(RGB(120, 140, 220), GetPixel(dc, f.left + 20, f.top + 10));  // the picture inside
    ReleaseDC(editor, dc);
    // Off the picture the frame goes.
    PressKey(editor, VK_RIGHT);
    EXPECT_FALSE(Shown());
    Check();
}

// Hovering over a handle gives the pointer its sizing shape.
// The real pointer is placed: its position is shared by every program, so
// this runs alone.
TEST_F(ObjectFrame, HandlesShapeThePointerExclusive) {
    SelectPicture();
    RECT f = Frame();
    const int w = f.right - f.left, h = f.bottom - f.top;
    struct Case { int x, y; LPCSTR shape; } cases[] = {
        {f.left + 3, f.top + 3, IDC_SIZENWSE},
        {f.left + (w - 6) / 2 + 3, f.top + 3, IDC_SIZENS},
        {f.right - 3, f.top + 3, IDC_SIZENESW},
        {f.right - 3, f.top + (h - 6) / 2 + 3, IDC_SIZEWE},
        {f.left + (w - 6) / 2 + 3, f.top + (h - 6) / 2 + 3, IDC_SIZEALL},
        {f.right - 3, f.bottom - 3, IDC_SIZENWSE},
        {f.left + 20, f.top + 12, IDC_ARROW},
    };
    for (const Case& c : cases) {
        SendMessageA(editor, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        POINT pt = {c.x, c.y};
        ClientToScreen(editor, &pt);
        SetCursorPos(pt.x, pt.y);
        SendMessageA(editor, WM_SETCURSOR, (WPARAM)editor, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ((LONG_PTR)LoadCursorA(nullptr, c.shape), GetClassLongPtrA(editor, GCLP_HCURSOR))
            << c.x << "," << c.y;
    }
}

// Dragging handles resizes the picture at the button's release: the size
// reads back through the picture messages, the line's height follows, and
// a drag past the opposite edge keeps 6 pixels.
TEST_F(ObjectFrame, DraggingAHandleResizesThePicture) {
    SelectPicture();
    RECT f = Frame();
    uint32_t before = (uint32_t)CheckedSend(editor, LX_GETPICTURESIZE, 0, 0);
    Drag(POINT{f.right - 2, f.bottom - 2}, POINT{f.right - 2 + 30, f.bottom - 2 + 20});
    PictureObject o = Record();
    EXPECT_EQ(130, o.width);
    EXPECT_EQ(60, o.above + o.below);
    uint32_t after = (uint32_t)CheckedSend(editor, LX_GETPICTURESIZE, 0, 0);
    EXPECT_GT(LOWORD(after), LOWORD(before));
    EXPECT_GT(HIWORD(after), HIWORD(before));
    {
        InstanceView inst(editor);
        EXPECT_GE(inst->caretHeight, 60);
    }
    RECT g = Frame();
    EXPECT_EQ(130, g.right - g.left);
    EXPECT_EQ(60, g.bottom - g.top);
    // Bottom-right dragged far above the top: 6 pixels high stay.
    Drag(POINT{g.right - 2, g.bottom - 2}, POINT{g.right - 2, g.top - 50});
    o = Record();
    EXPECT_EQ(6, o.above + o.below);
    EXPECT_EQ(130, o.width);
    // The left edge dragged right narrows it from the left.
    g = Frame();
    Drag(POINT{g.left + 2, g.top + (g.bottom - g.top - 6) / 2 + 3}, POINT{g.left + 42, g.top + 2});
    EXPECT_EQ(90, Record().width);
}

// Moving the frame up and down without resizing it moves height across the
// base line.
TEST_F(ObjectFrame, AVerticalMoveShiftsTheBaseLine) {
    SelectPicture();
    struct Step { int dy, above, below; } steps[] = {{8, 32, 8}, {-5, 37, 3}, {-20, 40, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dy);
        RECT f = Frame();
        POINT centre = {f.left + (f.right - f.left - 6) / 2 + 3, f.top + (f.bottom - f.top - 6) / 2 + 3};
        Drag(centre, POINT{centre.x, centre.y + s.dy});
        PictureObject o = Record();
        EXPECT_EQ(100, o.width);
        EXPECT_EQ(s.above, o.above);
        EXPECT_EQ(s.below, o.below);
    }
}

// A click outside the frame takes it down and places the caret as text.
TEST_F(ObjectFrame, ClickOutsideTheFrameRemovesIt) {
    SelectPicture();
    ASSERT_TRUE(Shown());
    RECT f = Frame();
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, f.bottom - 2));
    SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(1, f.bottom - 2));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(0u, CaretOf(editor).column);
    Check();
}

}  // namespace
