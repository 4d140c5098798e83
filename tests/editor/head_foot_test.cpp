// Header and footer panes: made with every document of an editor created with
// style 0x800, shown and hidden over the editor's text, laid out around the
// splitter bar, and passing their notifications on as the editor's own.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/head_foot.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "tests/common/doc_util.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"
#include "tools/pane_messages.h"

namespace {

constexpr DWORD kOwnerFrame = WS_BORDER | WS_VSCROLL | WS_HSCROLL;

struct Panes {
    HWND header = nullptr, footer = nullptr;
};

Panes GetPanes(HWND editor) {
    HWND out[2] = {(HWND)1, (HWND)1};
    EXPECT_EQ(SendMessageA(editor, LX_GETPANES, 0, (LPARAM)out), (LRESULT)out);
    return {out[0], out[1]};
}

HWND Bar(HWND editor) { return GetDlgItem(editor, kPaneBarId); }

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), (POINT*)&r, 2);
    return r;
}

std::string Text(HWND editor) {
    char buf[4096] = {};
    SendMessageA(editor, WM_GETTEXT, sizeof buf, (LPARAM)buf);
    return buf;
}

void Type(HWND editor, const char* text) {
    for (const char* p = text; *p; ++p) SendMessageA(editor, WM_CHAR, (uint8_t)*p, 1);
}

struct HeadFoot : testing::Test {
    ParentRecorder parent{640, 480};
    HWND editor = nullptr;
    void Make(DWORD style = LXS_PANES | kOwnerFrame, int width = 300, int height = 300) {
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | style, 10, 20, width, height,
                                 parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
    }
    void SetUp() override {
        SetWindowPos(parent.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        PumpMessages();
    }
    void TearDown() override {
        if (editor && IsWindow(editor)) DestroyWindow(editor);
    }
    LRESULT Show(int on) { return SendMessageA(editor, LX_SHOWHEADFOOT, on, 0); }
};

TEST_F(HeadFoot, EveryDocumentGetsTwoHiddenPanesOverTheOwnersHeapAndOneBar) {
    Make(LXS_PANES | LXS_INPUTNOTIFY | LXS_UNDO | LXS_STYLE80 | kOwnerFrame);
    Panes p = GetPanes(editor);
    ASSERT_TRUE(IsWindow(p.header) && IsWindow(p.footer));
    HWND bar = Bar(editor);
    ASSERT_TRUE(IsWindow(bar));
    char cls[64];
    GetClassNameA(bar, cls, sizeof cls);
    EXPECT_STREQ(cls, "KV60ToolsPane");
    EXPECT_EQ((DWORD)GetWindowLongA(bar, GWL_STYLE), (DWORD)(WS_CHILD | WS_BORDER));
    const DWORD inherited = LXS_STYLE80 | LXS_INPUTNOTIFY | LXS_UNDO;
    for (auto [pane, id] : {std::pair{p.header, kHeaderPaneId}, std::pair{p.footer, kFooterPaneId}}) {
        GetClassNameA(pane, cls, sizeof cls);
        EXPECT_STREQ(cls, LX_EDITOR_CLASS);
        EXPECT_EQ(GetDlgCtrlID(pane), id);
        EXPECT_EQ(GetParent(pane), editor);
        EXPECT_FALSE(IsWindowVisible(pane));
        EXPECT_EQ((DWORD)GetWindowLongA(pane, GWL_STYLE), (DWORD)(kPaneStyle | inherited));
        // A pane has no panes of its own.
        EXPECT_EQ(SendMessageA(pane, LX_SHOWHEADFOOT, 1, 0), 0);
        EXPECT_EQ(GetPanes(pane).header, nullptr);
    }
    {
        InstanceView owner(editor);
        InstanceView header(p.header);
        EXPECT_EQ(header->heap, owner->heap);
        EXPECT_EQ(header->store.fieldTable, owner->store.fieldTable);
        EXPECT_EQ(header->fieldTableBytes, owner->fieldTableBytes);
        EXPECT_EQ(owner->splitterPos, -1);
    }
    // Text typed into a pane stays there; the owner's text is its own.
    Type(p.header, "Cabecera");
    Type(editor, "Cuerpo");
    EXPECT_EQ(Text(p.header), "Cabecera");
    EXPECT_EQ(Text(editor), "Cuerpo");
    ExpectSound(editor);
    ExpectSound(p.header);
    ExpectSound(p.footer);
}

TEST_F(HeadFoot, WithoutStyle0x800ThereAreNoPanesAndShowingIsRefused) {
    Make(kOwnerFrame);
    Panes p = GetPanes(editor);
    EXPECT_EQ(p.header, nullptr);
    EXPECT_EQ(p.footer, nullptr);
    EXPECT_EQ(Bar(editor), nullptr);
    DWORD style = (DWORD)GetWindowLongA(editor, GWL_STYLE);
    EXPECT_EQ(Show(1), 0);
    EXPECT_EQ(Show(0), 0);
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE), style);
    EXPECT_EQ(SendMessageA(editor, LX_INHEADFOOT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETPANES, 0, 0), 0);  // nowhere to write
}

TEST_F(HeadFoot, ShowingCoversTheOwnerAndSplitsItInHalf) {
    Make();
    Panes p = GetPanes(editor);
    RECT before;
    GetWindowRect(editor, &before);
    parent.clear();
    EXPECT_EQ(Show(1), 1);
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kOwnerFrame, 0u);
    RECT after, client;
    GetWindowRect(editor, &after);
    GetClientRect(editor, &client);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(client.right, 300);   // no border and no bars left
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(SendMessageA(editor, LX_INHEADFOOT, 0, 0), 1);
    struct Want { HWND w; RECT r; } want[] = {
        {p.header, {0, 0, 300, 150}}, {Bar(editor), {0, 149, 300, 154}}, {p.footer, {0, 153, 300, 300}}};
    for (const Want& c : want) {
        EXPECT_TRUE(IsWindowVisible(c.w));
        RECT r = ChildRect(c.w);
        EXPECT_TRUE(EqualRect(&r, &c.r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // Showing again moves nothing.
    SetWindowPos(p.header, nullptr, 0, 0, 300, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Show(1), 1);
    EXPECT_EQ(ChildRect(p.header).bottom, 100);
    // Hiding gives the owner its frame back and hides all three.
    EXPECT_EQ(Show(0), 1);
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kOwnerFrame, kOwnerFrame);
    GetClientRect(editor, &client);
    EXPECT_LT(client.right, 300);
    for (HWND w : {p.header, Bar(editor), p.footer}) EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(SendMessageA(editor, LX_INHEADFOOT, 0, 0), 0);
    std::vector<UINT> codes = parent.codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], (UINT)LXN_FONTSCHANGED);
    EXPECT_EQ(codes.back(), (UINT)LXN_CHARFORMATCHANGED);
    EXPECT_EQ(codes[codes.size() - 3], (UINT)LXN_RULERDATA);
    EXPECT_EQ(Show(0), 1);  // already hidden
}

TEST_F(HeadFoot, DraggingTheBarMovesTheSplitWithinTheOwner) {
    Make();
    Panes p = GetPanes(editor);
    ASSERT_EQ(Show(1), 1);
    HWND bar = Bar(editor);
    struct Case { int y; int header; } cases[] = {{100, 100}, {-40, 1}, {298, 296}, {296, 296}, {10, 10}};
    for (const Case& c : cases) {
        // A drag from the bar's middle to y (owner client coordinates).
        POINT at = {20, c.y};
        MapWindowPoints(editor, bar, &at, 1);
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 2));
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        RECT h = ChildRect(p.header), b = ChildRect(bar), f = ChildRect(p.footer);
        EXPECT_EQ(h.bottom, c.header) << c.y;
        EXPECT_EQ(b.top, c.header - 1) << c.y;
        EXPECT_EQ(f.top, c.header + 3) << c.y;
        EXPECT_EQ(f.bottom, 300) << c.y;
    }
    // A resize keeps a split that still fits and lays the panes out again.
    SetWindowPos(editor, nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ChildRect(p.header).bottom, 10);
    EXPECT_EQ(ChildRect(p.footer).bottom, 200);
    EXPECT_EQ(ChildRect(p.footer).right, 400);
    // One that no longer fits goes back to half the height.
    SetWindowPos(bar, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 2));
    POINT low = {20, 190};
    MapWindowPoints(editor, bar, &low, 1);
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(low.x, low.y));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(low.x, low.y));
    EXPECT_EQ(ChildRect(p.header).bottom, 190);
    SetWindowPos(editor, nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(ChildRect(p.header).bottom, 50);
}

// Notifications of a pane reach the parent as the owner's, only while shown.
TEST_F(HeadFoot, PaneNotificationsAreTheOwnersWhileShown) {
    Make(LXS_PANES | LXS_INPUTNOTIFY | kOwnerFrame);
    Panes p = GetPanes(editor);
    // Hidden: a pane's key echo goes nowhere and the key is typed.
    parent.clear();
    SendMessageA(p.header, WM_CHAR, 'a', 1);
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(Text(p.header), "a");
    ASSERT_EQ(Show(1), 1);
    // Shown: the echo comes from the owner, and an answer of 1 consumes the key.
    parent.clear();
    parent.answer = 1;
    SendMessageA(p.header, WM_CHAR, 'b', 1);
    parent.answer = 0;
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes[0].code, (UINT)LXN_CHAR);
    EXPECT_EQ(parent.notes[0].id, (UINT)kEditorId);
    EXPECT_EQ(parent.notes[0].from, editor);
    EXPECT_EQ(Text(p.header), "a");
    SendMessageA(p.footer, WM_CHAR, 'c', 1);
    EXPECT_EQ(Text(p.footer), "c");
    // Codes the host never hears from a pane, and some it does.
    struct Case { UINT code; bool heard; } cases[] = {
        {47, false}, {48, false}, {70, false}, {88, false}, {0, false}, {17, false}, {92, false},
        {1, true}, {16, true}, {20, true}, {44, true}, {91, true}};
    for (const Case& c : cases) {
        parent.clear();
        SendMessageA(editor, WM_COMMAND, MAKEWPARAM(kFooterPaneId, c.code), (LPARAM)p.footer);
        EXPECT_EQ(!parent.notes.empty(), c.heard) << c.code;
        if (!parent.notes.empty()) {
            EXPECT_EQ(parent.notes[0].code, c.code);
            EXPECT_EQ(parent.notes[0].from, editor);
        }
    }
    EXPECT_EQ(IsForwardedPaneCode(35), true);
    int forwarded = 0;
    for (UINT code = 0; code < 200; ++code) forwarded += IsForwardedPaneCode(code);
    EXPECT_EQ(forwarded, 63);
    // The bar's other codes and unknown children are answered 0.
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, WM_COMMAND, MAKEWPARAM(kPaneBarId, 2), (LPARAM)Bar(editor)), 0);
    EXPECT_EQ(SendMessageA(editor, WM_COMMAND, MAKEWPARAM(4000, 1), 0), 0);
    EXPECT_TRUE(parent.notes.empty());
}

// A parent that destroys the editor while it hears a pane's notification:
// owner and pane unwind without touching their freed instances.
TEST_F(HeadFoot, ParentDestroyingTheEditorDuringAPaneNotification) {
    struct Case { UINT code; std::function<void(HWND)> send; } cases[] = {
        {LXN_CHAR, [](HWND pane) { SendMessageA(pane, WM_CHAR, 'a', 1); }},
        {LXN_FONTSCHANGED, [](HWND pane) { SendMessageA(pane, WM_SETFOCUS, 0, 0); }},
        {LXN_RULERDATA, [](HWND pane) { SendMessageA(pane, LX_SENDRULERDATA, 0, 0); }},
    };
    for (const Case& c : cases) {
        Make(LXS_PANES | LXS_INPUTNOTIFY | kOwnerFrame);
        Panes p = GetPanes(editor);
        ASSERT_EQ(Show(1), 1);
        bool destroyed = false;
        parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
            if (n.code == c.code && !destroyed) {
                destroyed = true;
                DestroyWindow(editor);
            }
            return 0;
        };
        c.send(p.header);
        parent.onNotify = nullptr;
        EXPECT_FALSE(IsWindow(editor)) << c.code;
        EXPECT_FALSE(IsWindow(p.header)) << c.code;
        EXPECT_EQ(gEditorCount, 0) << c.code;
        editor = nullptr;
    }
}

TEST_F(HeadFoot, ActivePaneCodeRoutesTheEditorsMessages) {
    Make();
    Panes p = GetPanes(editor);
    Type(p.header, "Cabecera");
    Type(p.footer, "Pie");
    Type(editor, "Cuerpo");
    EXPECT_EQ(SendMessageA(editor, LX_GETACTIVEPANE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_SETACTIVEPANE, 1, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETACTIVEPANE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(editor, LX_INHEADFOOT, 0, 0), 1);   // being edited, though hidden
    EXPECT_EQ(Text(editor), "Cabecera");
    EXPECT_EQ(SendMessageA(editor, LX_SETACTIVEPANE, 6, 0), 1);  // low two bits: footer
    EXPECT_EQ(Text(editor), "Pie");
    EXPECT_EQ(SendMessageA(editor, LX_SETACTIVEPANE, 0, 0), 2);
    EXPECT_EQ(Text(editor), "Cuerpo");
    EXPECT_EQ(SendMessageA(editor, LX_INHEADFOOT, 0, 0), 0);
}

// The owner draws nothing of its own text while the panes cover it.
TEST_F(HeadFoot, OwnerPaintsNothingWhileThePanesAreShown) {
    Make();
    Type(editor, "Cuerpo del documento");
    MemorySurface surface(300, 300);
    auto inked = [&](HWND w) {
        surface.Fill(RGB(255, 255, 255));
        SendMessageA(w, WM_PAINT, (WPARAM)surface.dc, 0);
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 280; ++x) n += GetGValue(surface.At(x, y)) < 128;  // ink, not paper
        return n;
    };
    Panes p = GetPanes(editor);
    EXPECT_GT(inked(editor), 0);
    ASSERT_EQ(Show(1), 1);
    Type(p.header, "Cabecera");
    EXPECT_EQ(inked(editor), 0);
    EXPECT_GT(inked(p.header), 0);   // the pane shows its own text
    EXPECT_EQ(inked(p.footer), 0);
    ASSERT_EQ(Show(0), 1);
    EXPECT_GT(inked(editor), 0);
}

// A loaded document brings its header and footer text into new panes; the
// next load replaces them, and loading while shown gives the owner its frame.
TEST_F(HeadFoot, LoadedDocumentsKeepTheirHeaderAndFooterText) {
    Make();
    Panes first = GetPanes(editor);
    std::string path = TempPath("hf", "panes.rtf");
    WriteBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                         "{\\header\\qr Cabecera uno\\par}{\\footer\\qc Pie uno\\par}Cuerpo uno\\par}");
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    Panes p = GetPanes(editor);
    ASSERT_TRUE(IsWindow(p.header) && IsWindow(p.footer));
    EXPECT_FALSE(IsWindow(first.header));  // the old document's panes went with it
    EXPECT_NE(Text(p.header).find("Cabecera uno"), std::string::npos) << Text(p.header);
    EXPECT_NE(Text(p.footer).find("Pie uno"), std::string::npos) << Text(p.footer);
    EXPECT_EQ(Text(editor).find("Cabecera"), std::string::npos);
    EXPECT_NE(Text(editor).find("Cuerpo uno"), std::string::npos);
    ExpectSound(editor);
    ExpectSound(p.header);
    ExpectSound(p.footer);

    ASSERT_EQ(Show(1), 1);
    WriteBytes(path, "{\\rtf1\\ansi{\\header Cabecera dos\\par}Cuerpo dos\\par}");
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    p = GetPanes(editor);
    EXPECT_EQ(SendMessageA(editor, LX_INHEADFOOT, 0, 0), 0);
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kOwnerFrame, kOwnerFrame);
    EXPECT_FALSE(IsWindowVisible(p.header));
    EXPECT_FALSE(IsWindowVisible(Bar(editor)));
    EXPECT_NE(Text(p.header).find("Cabecera dos"), std::string::npos);
    EXPECT_EQ(Text(p.header).find("uno"), std::string::npos);
    EXPECT_EQ(Text(p.footer), "");
    // The owner's field table outlives the panes that shared it.
    EXPECT_EQ(SendMessageA(editor, LX_SETFIELDNAME, 11, (LPARAM)"Nombre"), 1);
    EXPECT_EQ(SendMessageA(editor, LX_GETFIELDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(p.header, LX_GETFIELDCOUNT, 0, 0), 1);
    ExpectSound(editor);
    ExpectSound(p.header);
    DeleteFileA(path.c_str());
}

// Each new document's panes start with the owner's page format and view settings.
TEST_F(HeadFoot, NewPanesTakeTheOwnersSettings) {
    Make();
    ASSERT_EQ(SendMessageA(editor, LX_SETUNIT, 1000, 0), 0);
    SendMessageA(editor, LX_SETMARGINS, 0, MAKELPARAM(500, 700));
    SendMessageA(editor, LX_SETTEXTSIZE, 0, MAKELPARAM(6000, 9000));
    SendMessageA(editor, LX_SETGREYBACKGROUND, 1, 0);
    SendMessageA(editor, LX_SETTABSVISIBLE, 1, 0);
    SendMessageA(editor, LX_SETFIELDBACKCOLOR, 0, RGB(200, 200, 200));
    SendMessageA(editor, LX_SETFILLCHAR, 0xB6, 0);
    // A new document: the panes are made again and get the settings copied.
    std::string path = TempPath("hf", "settings.txt");
    WriteBytes(path, "Cuerpo\r\n");
    ASSERT_EQ(SendMessageA(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str()), 1);
    DeleteFileA(path.c_str());
    Panes p = GetPanes(editor);
    ASSERT_TRUE(IsWindow(p.header) && IsWindow(p.footer));
    const UINT queries[] = {LX_GETUNIT, LX_GETMARGINS, LX_GETTEXTSIZE, LX_GETGREYBACKGROUND, LX_GETTABSVISIBLE,
                            LX_GETWORDWRAP, LX_GETFIELDBACKCOLOR, LX_GETFILLCHAR};
    EXPECT_EQ(SendMessageA(editor, LX_GETUNIT, 0, 0), 1000);
    EXPECT_EQ(SendMessageA(editor, LX_GETMARGINS, 0, 0), MAKELONG(500, 700));
    for (HWND pane : {p.header, p.footer}) {
        for (UINT q : queries)
            EXPECT_EQ(SendMessageA(pane, q, 0, 0), SendMessageA(editor, q, 0, 0)) << std::hex << q;
        EXPECT_EQ(SendMessageA(pane, LX_GETMODIFIED, 0, 0), 0);   // copying marks nothing modified
    }
    EXPECT_EQ(SendMessageA(editor, LX_GETMODIFIED, 0, 0), 0);
}

// Focus moves need the thread's window to stay active: alone.
using HeadFootExclusive = HeadFoot;

TEST_F(HeadFootExclusive, FocusMakesAPaneTheOneBeingEditedAndIsRemembered) {
    Make();
    Panes p = GetPanes(editor);
    SetFocus(editor);
    parent.clear();
    ASSERT_EQ(Show(1), 1);
    EXPECT_EQ(GetFocus(), p.header);
    EXPECT_EQ(SendMessageA(editor, LX_GETACTIVEPANE, 0, 0), 1);
    // Same origins everywhere: no horizontal change, then ruler data, 60, 43.
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_HSCROLLED), 0);
    const UINT steps[] = {LXN_RULERDATA, LXN_FONTSCHANGED, LXN_CHARFORMATCHANGED};
    EXPECT_NE(std::search(codes.begin(), codes.end(), std::begin(steps), std::end(steps)), codes.end());
    // A second show moves no focus.
    SetFocus(p.footer);
    EXPECT_EQ(SendMessageA(editor, LX_GETACTIVEPANE, 0, 0), 2);
    EXPECT_EQ(Show(1), 1);
    EXPECT_EQ(GetFocus(), p.footer);
    // Hidden while the footer was edited: the next show focuses the footer.
    EXPECT_EQ(Show(0), 1);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(SendMessageA(editor, LX_GETACTIVEPANE, 0, 0), 0);
    EXPECT_EQ(Show(1), 1);
    EXPECT_EQ(GetFocus(), p.footer);
    SetFocus(p.header);
    EXPECT_EQ(Show(0), 1);
    EXPECT_EQ(Show(1), 1);
    EXPECT_EQ(GetFocus(), p.header);
    // The focus reaching the owner goes on to the remembered pane.
    SetFocus(editor);
    EXPECT_EQ(GetFocus(), p.header);
}

TEST_F(HeadFootExclusive, PaneOriginsGiveTheParentTheHorizontalChange) {
    Make();
    Panes p = GetPanes(editor);
    // The header reports that it scrolled to 40.
    {
        InstanceView header(p.header);
        header->hOrigin = 40;
    }
    SendMessageA(editor, WM_COMMAND, MAKEWPARAM(kHeaderPaneId, LXN_HSCROLLED), (LPARAM)p.header);
    SetFocus(editor);
    std::vector<LRESULT> deltas;
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_HSCROLLED) deltas.push_back(SendMessageA(editor, LX_GETHSCROLLDELTA, 0, 0));
        return 0;
    };
    ASSERT_EQ(Show(1), 1);  // from no pane to the header: owner 0 - header 40
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_EQ(deltas[0], -40);
    SetFocus(p.footer);     // header 40 to footer 0: header - footer, read from the owner
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[1], 40);
    EXPECT_EQ(SendMessageA(editor, LX_GETACTIVEPANE, 0, 0), 2);
    SetFocus(p.header);
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_EQ(deltas[2], -40);
    // Hiding from the header: back to the owner's origin, header - owner.
    ASSERT_EQ(Show(0), 1);
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_EQ(deltas[3], 40);
    parent.onNotify = nullptr;
}

}  // namespace
