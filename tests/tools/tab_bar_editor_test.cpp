// The tab-stop bar beside an editor, the host relaying between them: the
// bar shows the caret paragraph's markers from the ruler data, and its
// clicks, drags and removals change the paragraph through the editor's
// messages.
#include "tests/tools/tools_fixture.h"
#include "tools/tab_bar.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/lx_notify_codes.h"

namespace {

constexpr int kBarId = 3238, kEditorId = 3232, kUnits = 2540;

struct BarAndEditor : testing::Test {
    ShownParent parent{800, 400};
    HWND bar = nullptr, editor = nullptr;
    int bh = 0, dpi = 96;
    std::vector<LRESULT> answers;  // what the editor answered the relayed edits
    void SetUp() override
    {
        HBITMAP b = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(IDB_TAB_LEFT));
        ASSERT_NE(b, nullptr);
        BITMAP bm;
        GetObjectA(b, sizeof bm, &bm);
        DeleteObject(b);
        bh = bm.bmHeight;
        bar = parent.Child("KV60ToolsTab", 0, 0, 0, 700, bh + 4, kBarId);
        editor = parent.Child(LX_EDITOR_CLASS, 0, 0, bh + 10, 700, 300, kEditorId);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(editor, nullptr);
        HDC dc = GetDC(bar);
        dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(bar, dc);
        SendMessageA(bar, TABBARM_SETUNIT, kUnits, 0);
        parent.onNotify = [this](const RecordedNotify& n) { return Relay(n); };
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"a\tb\r\nsecond paragraph");
        SendMessageA(editor, LX_GOTOLINE, 0, 0);
        SendMessageA(editor, LX_SENDRULERDATA, 0, 0);
        UpdateWindow(bar);
    }
    void TearDown() override { parent.onNotify = nullptr; }
    // The host: ruler data go to the bar, the bar's edits to the editor.
    LRESULT Relay(const RecordedNotify& n)
    {
        if (n.from == editor && n.code == LXN_RULERDATA) {
            LPARAM list = (LPARAM)SendMessageA(editor, LX_GETNOTIFYRULERDATA, 0, 0);
            if (list) SendMessageA(bar, TABBARM_SETMARKERS, 1, list);
            return 0;
        }
        if (n.from != bar) return 0;
        BYTE kind = (BYTE)(n.code & 0xFF), event = (BYTE)(n.code >> 8);
        if (kind > TABK_CENTER && kind != TABK_COUNTED) return 0;
        const TabBarAnswer cur = *(const TabBarAnswer*)SendMessageA(bar, TABBARM_GETCURMARKER, 0, 0);
        if (event == TABBARN_SET) {
            LRESULT p = SendMessageA(editor, LX_ADDTABSTOP, kind, (LPARAM)cur.units);
            answers.push_back(p);
            DWORD ab[2] = {(DWORD)p, 0};
            SendMessageA(bar, TABBARM_UPDATECURMARKER, 0, (LPARAM)ab);
        } else if (event == TABBARN_MOVED) {
            LONG record[2] = {(LONG)cur.units, (LONG)cur.engineValue};
            answers.push_back(SendMessageA(editor, LX_MOVETABSTOP, 0, (LPARAM)record));
            DWORD ab[2] = {(DWORD)record[0], 0};
            SendMessageA(bar, TABBARM_UPDATECURMARKER, 0, (LPARAM)ab);
        } else if (event == TABBARN_REMOVED) {
            answers.push_back(SendMessageA(editor, LX_REMOVETABSTOP, 0, (LPARAM)cur.engineValue));
        }
        return 0;
    }
    int Px(int units) { return dpi * units / kUnits; }
    bool TabAt(int x) { return PixelAt(bar, x, 1 + bh / 2) == kBlackPx; }
    void Send(UINT msg, int x, int y, WPARAM keys = 0)
    {
        POINT pt = {x, y};
        ClientToScreen(bar, &pt);
        SetCursorPos(pt.x, pt.y);
        SendMessageA(bar, msg, keys, MAKELPARAM(x, y));
    }
    void Drag(int x0, int x1, int y1)
    {
        Send(WM_LBUTTONDOWN, x0, 1 + bh / 2, MK_LBUTTON);
        Send(WM_MOUSEMOVE, x1, y1, MK_LBUTTON);
        Send(WM_LBUTTONUP, x1, y1);
        UpdateWindow(bar);
    }
    // The caret paragraph's stops of a kind, in document units.
    std::vector<LONG> EditorStops(BYTE kind)
    {
        HGLOBAL h = nullptr;
        std::vector<LONG> out;
        if (SendMessageA(editor, LX_GETPARAFORMAT, 0, (LPARAM)&h) != 1 || !h) return out;
        auto bytes = (const BYTE*)GlobalLock(h);
        auto m = (const TabMarker*)(bytes + 2);
        for (int i = 0; i < bytes[0]; ++i)
            if (m[i].kind == kind) out.push_back(m[i].docPos);
        GlobalUnlock(h);
        GlobalFree(h);
        return out;
    }
};

// The pointer is shared by every test process: this runs alone.
using BarAndEditorExclusive = BarAndEditor;

TEST_F(BarAndEditorExclusive, BarShowsAndEditsTheCaretParagraphsStops)
{
    // A stop set by message appears on the bar.
    ASSERT_NE(0x8000000, SendMessageA(editor, LX_ADDTABSTOP, TABK_LEFT, kUnits));
    UpdateWindow(bar);
    EXPECT_TRUE(TabAt(Px(kUnits)));
    EXPECT_EQ(std::vector<LONG>{kUnits}, EditorStops(TABK_LEFT));

    // Dragged on the bar: the editor's stop moves where the bar put it.
    answers.clear();
    Drag(Px(kUnits), Px(kUnits) + 60, 1 + bh / 2);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(1, answers[0]);
    LONG moved = (LONG)((const TabBarAnswer*)SendMessageA(bar, TABBARM_GETCURMARKER, 0, 0))->units;
    EXPECT_GT(moved, kUnits);
    EXPECT_EQ(std::vector<LONG>{moved}, EditorStops(TABK_LEFT));
    EXPECT_TRUE(TabAt(Px(moved)));

    // A click sets a new stop in the editor.
    answers.clear();
    int click = Px(3 * kUnits);
    Send(WM_LBUTTONDOWN, click, 5, MK_LBUTTON);
    Send(WM_LBUTTONUP, click, 5);
    UpdateWindow(bar);
    ASSERT_EQ(1u, answers.size());
    EXPECT_NE(0x8000000, answers[0]);
    std::vector<LONG> stops = EditorStops(TABK_LEFT);
    ASSERT_EQ(2u, stops.size());
    EXPECT_EQ(moved, stops[0]);

    // Dragged off the bar: removed from the paragraph.
    answers.clear();
    Drag(Px(moved), Px(moved), bh + 20);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(1, answers[0]);
    EXPECT_EQ(std::vector<LONG>{stops[1]}, EditorStops(TABK_LEFT));
    EXPECT_FALSE(TabAt(Px(moved)));

    // The other paragraph has none of them.
    SendMessageA(editor, LX_GOTOLINE, 0, 1);
    EXPECT_TRUE(EditorStops(TABK_LEFT).empty());
}

}  // namespace
