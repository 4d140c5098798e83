// The print preview: the frame over the editor, the monitor's page printed
// through the print run, the panel driven with keys and clicks as a person
// would, and the editor given back its view when the preview closes.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/print/print_fixture.h"
#include "print/preview_window.h"
#include "store/lx_notify_codes.h"
#include "print/print_records.h"
#include "store/utilities.h"
#include "tools/button_messages.h"

namespace {

constexpr DWORD kScrollBars = WS_VSCROLL | WS_HSCROLL;

// Tests that need the keyboard focus (typing into the panel's edits, Tab,
// the focus given back) are named "Exclusive": they run alone, so that no
// other test program takes the activation meanwhile.
struct PreviewTest : ::testing::Test {
    ParentRecorder parent{660, 520};
    HWND editor = nullptr;
    void SetUp() override {
        // Windows paint only when shown.
        ShowWindow(parent.hwnd(), SW_SHOWNORMAL);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | LXS_UNDO | kScrollBars, 0, 0, 620,
                                 470, parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        SetPageMargins(editor);
    }
    void TearDown() override {
        if (editor && IsWindow(editor)) DestroyWindow(editor);
        PumpMessages();
    }
    // Three pages: hard breaks after lines 9 and 19.
    void ThreePages() {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(30, {9, 19}).c_str());
        CheckedSend(editor, LX_PAGINATE, 0, 0);
        ASSERT_EQ(HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)), 2);
    }
    HWND Frame() const { return GetDlgItem(editor, kPreviewId); }
    HWND Monitor() const { return GetDlgItem(Frame(), kPreviewMonitorId); }
    HWND Panel() const { return FindWindowExA(Frame(), nullptr, MAKEINTATOM(32770), nullptr); }
    HWND Edit(int id) const { return GetDlgItem(Panel(), id); }
    std::string Text(int id) const {
        char text[64] = {};
        GetWindowTextA(Edit(id), text, sizeof text);
        return text;
    }
    // The monitor's painted page.
    void Paint() {
        PumpMessages();
        InvalidateRect(Monitor(), nullptr, TRUE);
        UpdateWindow(Monitor());
    }
    unsigned CaretPage() const { return LOWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)); }
    unsigned Pages() const { return HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)) + 1u; }
    // Typing into an edit: the focus selects its text, the characters replace it.
    void Type(int id, const std::string& text) {
        HWND edit = Edit(id);
        SetFocus(edit);
        PumpMessages();
        for (char c : text) SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)c, 1);
    }
    void Key(int id, UINT vk) {
        HWND edit = Edit(id);
        SendMessageA(edit, WM_KEYDOWN, vk, 1);
        if (IsWindow(edit)) SendMessageA(edit, WM_KEYUP, vk, 0xC0000001);
    }
    // A click on button 0 (previous) or 1 (next) of the panel's button group:
    // the two buttons share the group's width, one in each half.
    void Click(int index) {
        HWND group = GetDlgItem(Panel(), kPreviewButtonsId);
        ASSERT_TRUE(group);
        RECT r;
        GetClientRect(group, &r);
        LPARAM at = MAKELPARAM(index ? r.right * 3 / 4 : r.right / 4, r.bottom / 2);
        SendMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(group, WM_LBUTTONUP, 0, at);
        PumpMessages();
        UpdateWindow(Monitor());
    }
};

// The page size of the editor's printer in printer pixels.
POINT PhysicalPage(HWND editor) {
    POINT page = {0, 0};
    HDC ic = (HDC)SendMessageA(editor, LX_GETPRINTERIC, 0, 0);
    if (ic) Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &page);
    return page;
}

// The monitor's client pixels, read with its own mapping set aside.
std::vector<uint32_t> MonitorPixels(HWND monitor, int* width, int* height) {
    RECT r;
    GetClientRect(monitor, &r);
    *width = r.right;
    *height = r.bottom;
    HDC dc = GetDC(monitor);
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    std::vector<uint32_t> px = GrabPixels(dc, r.right, r.bottom);
    RestoreDC(dc, saved);
    ReleaseDC(monitor, dc);
    return px;
}

// A page printed through a print run into a memory DC mapped as the monitor is.
std::vector<uint32_t> PrintedPage(HWND editor, unsigned page, int width, int height) {
    MemorySurface surface(width, height);
    surface.Fill(RGB(255, 255, 255));
    POINT paper = PhysicalPage(editor);
    SetMapMode(surface.dc, MM_ANISOTROPIC);
    SetWindowExtEx(surface.dc, (int16_t)(paper.x * 10 / width), (int16_t)(paper.y * 10 / height), nullptr);
    SetViewportExtEx(surface.dc, 10, 10, nullptr);
    PageFrame frame = {};
    CheckedSend(editor, LX_CALCPAGERECT, 1 << 8, (LPARAM)&frame);
    PrintRequest request = {};
    request.frame.dc = surface.dc;
    request.frame.rect = frame.rect;
    request.firstPage = request.lastPage = (uint16_t)page;
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 5, (LPARAM)&request), 1);
    SetMapMode(surface.dc, MM_TEXT);
    std::vector<uint32_t> px = GrabPixels(surface.dc, width, height);
    return px;
}

// Pixels that are not white: what was printed or painted.
size_t InkPixels(const std::vector<uint32_t>& px) {
    size_t n = 0;
    for (uint32_t p : px)
        if ((p & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

TEST_F(PreviewTest, OpeningCoversTheEditorAndClosingGivesItsViewBackExclusive) {
    ThreePages();
    CheckedSend(editor, LX_SELECTALL, 0, 0);
    ASSERT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), 1);
    SendMessageA(editor, WM_CHAR, 'x', 1);   // something to undo
    CheckedSend(editor, LX_SELECTALL, 0, 0);
    ASSERT_EQ(SendMessageA(editor, LX_CANUNDO, 0, 0), 1);
    SetFocus(editor);

    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 0);
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    PumpMessages();
    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 1);
    HWND frame = Frame();
    ASSERT_TRUE(frame);
    char cls[32] = {};
    GetClassNameA(frame, cls, sizeof cls);
    EXPECT_STREQ(cls, "KV60Preview");
    GetClassNameA(Monitor(), cls, sizeof cls);
    EXPECT_STREQ(cls, "KV60PreviewMonitor");
    // The frame covers the client area; the scroll bars are gone.
    RECT client, fr;
    GetClientRect(editor, &client);
    GetClientRect(frame, &fr);
    EXPECT_EQ(fr.right, client.right);
    EXPECT_EQ(fr.bottom, client.bottom);
    EXPECT_EQ(GetWindowLongA(editor, GWL_STYLE) & kScrollBars, 0);
    // The selection is dropped, undo is not offered, the page edit has the focus.
    EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_CANUNDO, 0, 0), 0);
    EXPECT_EQ(GetFocus(), Edit(kPreviewPageId));
    // The printer DC is the monitor's while the preview is open.
    HDC monitorDC = GetDC(Monitor());
    EXPECT_EQ((HDC)SendMessageA(editor, LX_GETPRINTERDC, 0, 0), monitorDC);
    ReleaseDC(Monitor(), monitorDC);
    // The paper edits are shown, not edited.
    EXPECT_FALSE(IsWindowEnabled(Edit(kPreviewPaperWidthId)));
    EXPECT_TRUE(IsWindowEnabled(Edit(kPreviewLeftMarginId)));

    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kScrollBars, kScrollBars);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(SendMessageA(editor, LX_CANUNDO, 0, 0), 1);
    EXPECT_NE((HDC)SendMessageA(editor, LX_GETPRINTERDC, 0, 0), monitorDC);
    // The editor paints its text again.
    InvalidateRect(editor, nullptr, TRUE);
    UpdateWindow(editor);
    HDC dc = GetDC(editor);
    std::vector<uint32_t> view = GrabPixels(dc, client.right, client.bottom);
    ReleaseDC(editor, dc);
    EXPECT_GT(InkPixels(view), 0u);
}

// The monitor against a print run into a memory DC at the same scale: plain
// pages with hard breaks, and soft page ends in an editor whose header and
// footer panes take their height off every page.
TEST_F(PreviewTest, TheMonitorShowsThePageTheCaretIsOnAsAPrintRunPrintsIt) {
    // paginated: the document paginated and the page reached before the
    // preview opens; else the preview's next button reaches the page.
    struct Case { bool panes; int lines; std::vector<int> breaks; unsigned page; bool paginated; };
    const Case cases[] = {
        {false, 30, {9, 19}, 2, true},
        {true, 160, {}, 2, true},
        {true, 160, {}, 3, true},
        {true, 160, {}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panes ? "panes" : "no panes") + " page " + std::to_string(c.page));
        DestroyWindow(editor);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | kScrollBars |
                                                      (c.panes ? (DWORD)LXS_PANES : 0u),
                                 0, 0, 620, 470, parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr),
                                 nullptr);
        ASSERT_TRUE(editor);
        SetPageMargins(editor);
        if (c.panes) {
            HWND panes[2] = {};
            SendMessageA(editor, LX_GETPANES, 0, (LPARAM)panes);
            ASSERT_TRUE(panes[0] && panes[1]);
            SendMessageA(panes[0], WM_SETTEXT, 0, (LPARAM)"Cabecera\r\nsegunda\r\ntercera\r\ncuarta");
            SendMessageA(panes[1], WM_SETTEXT, 0, (LPARAM)"Pie\r\nsegunda\r\ntercera");
        }
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(c.lines, c.breaks).c_str());
        if (c.paginated) {
            CheckedSend(editor, LX_PAGINATE, 0, 0);
            CheckedSend(editor, LX_GOTOPAGE, c.page, 0);
            ASSERT_EQ(CaretPage() + 1, c.page);
        }
        ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
        Paint();
        for (int i = 0; !c.paginated && i < 5 && CaretPage() + 1 < c.page; ++i) Click(1);
        ASSERT_EQ(CaretPage() + 1, c.page);
        EXPECT_EQ(Text(kPreviewPageId), std::to_string(c.page));
        int w = 0, h = 0;
        std::vector<uint32_t> shown = MonitorPixels(Monitor(), &w, &h);
        ASSERT_GT(w, 10);
        ASSERT_GT(h, 10);
        // The monitor keeps the page's proportions.
        POINT paper = PhysicalPage(editor);
        EXPECT_NEAR((double)w / h, (double)paper.x / paper.y, 0.02);
        EXPECT_GT(InkPixels(shown), 0u);
        // Closed again, the editor prints the page from the document's start
        // into a memory DC at the monitor's scale: the same pixels.
        ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
        std::vector<uint32_t> printed = PrintedPage(editor, c.page, w, h);
        EXPECT_TRUE(printed == shown) << "the monitor differs from the printed page";
        if (c.panes) {
            // The header pane printed itself on the page, which is not the first.
            const RECT* header = (const RECT*)SendMessageA(editor, LX_GETHEADERRECT, 0, 0);
            ASSERT_TRUE(header);
            int top = header->top * h / paper.y, bottom = header->bottom * h / paper.y;
            ASSERT_LT(top, bottom);
            std::vector<uint32_t> band(printed.begin() + top * w, printed.begin() + bottom * w);
            EXPECT_GT(InkPixels(band), 0u);
        }
        EXPECT_FALSE(PrintedPage(editor, c.page - 1, w, h) == shown);
    }
}

TEST_F(PreviewTest, PreviousAndNextMoveThroughThePagesAndStopAtTheEndsExclusive) {
    ThreePages();
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    Paint();
    struct Step { int button; unsigned page; };
    const Step steps[] = {
        {0, 1},   // previous on the first page: nothing
        {1, 2}, {1, 3},
        {1, 3},   // next on the last page: nothing
        {0, 2}, {0, 1}, {0, 1},
    };
    // What the monitor and the button group show on each page: previous is
    // disabled on the first page, next on the last, both in between.
    std::vector<uint32_t> seen[4], buttons[4];
    int w = 0, h = 0;
    HWND group = GetDlgItem(Panel(), kPreviewButtonsId);
    RECT g;
    GetClientRect(group, &g);
    for (const Step& s : steps) {
        Click(s.button);
        EXPECT_EQ(CaretPage() + 1, s.page);
        EXPECT_EQ(Text(kPreviewPageId), std::to_string(s.page));
        std::vector<uint32_t> px = MonitorPixels(Monitor(), &w, &h);
        if (seen[s.page].empty()) seen[s.page] = px;
        EXPECT_TRUE(seen[s.page] == px) << "page " << s.page << " painted differently";
        // The focus back in the page edit: the group shows no focus mark.
        SetFocus(Edit(kPreviewPageId));
        PumpMessages();
        UpdateWindow(group);
        HDC dc = GetDC(group);
        std::vector<uint32_t> face = GrabPixels(dc, g.right, g.bottom);
        ReleaseDC(group, dc);
        if (buttons[s.page].empty()) buttons[s.page] = face;
        EXPECT_TRUE(buttons[s.page] == face) << "page " << s.page << " buttons drawn differently";
    }
    EXPECT_FALSE(seen[1] == seen[2]);
    EXPECT_FALSE(seen[2] == seen[3]);
    EXPECT_FALSE(buttons[1] == buttons[2]);
    EXPECT_FALSE(buttons[2] == buttons[3]);
    EXPECT_FALSE(buttons[1] == buttons[3]);
}

TEST_F(PreviewTest, ThePageEditGoesToThePageTypedAndEscapeShowsTheCurrentOneExclusive) {
    ThreePages();
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    Paint();
    Type(kPreviewPageId, "3");
    Key(kPreviewPageId, VK_RETURN);
    EXPECT_EQ(CaretPage(), 2u);
    EXPECT_EQ(Text(kPreviewPageId), "3");
    Type(kPreviewPageId, "1");
    Key(kPreviewPageId, VK_ESCAPE);
    EXPECT_EQ(Text(kPreviewPageId), "3");
    EXPECT_EQ(CaretPage(), 2u);
    // Leaving the edit with Tab reads it as well.
    Type(kPreviewPageId, "2");
    Key(kPreviewPageId, VK_TAB);
    EXPECT_NE(GetFocus(), Edit(kPreviewPageId));
    EXPECT_EQ(CaretPage(), 1u);
    // A page beyond the last stops on the last.
    Type(kPreviewPageId, "9");
    Key(kPreviewPageId, VK_RETURN);
    EXPECT_EQ(CaretPage(), 2u);
    EXPECT_EQ(Text(kPreviewPageId), "3");
}

// A margin typed into the panel: the editor's margin and text size follow
// and the document is paginated again; a margin that leaves no text area is
// refused and the edit shows the stored value.
TEST_F(PreviewTest, AMarginTypedInThePanelChangesTheEditorsPageFormatExclusive) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(120).c_str());
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    Paint();
    const uint32_t margins = (uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0);
    const uint32_t size = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    const uint16_t left = LOWORD(margins), top = HIWORD(margins);
    const uint16_t width = LOWORD(size), height = HIWORD(size);
    const uint32_t paper = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
    ASSERT_EQ(left, 2000);
    ASSERT_EQ(top, 2000);
    char expected[32];
    FormatDecimalText(expected, left / 1000, left % 1000, 2);
    EXPECT_EQ(Text(kPreviewLeftMarginId), expected);
    FormatDecimalText(expected, LOWORD(paper) / 1000, LOWORD(paper) % 1000, 2);
    EXPECT_EQ(Text(kPreviewPaperWidthId), expected);
    const unsigned pagesBefore = Pages();
    ASSERT_GE(pagesBefore, 2u);

    // The left margin 0.50 less: the text widens by as much.
    Type(kPreviewLeftMarginId, "1.50");
    Key(kPreviewLeftMarginId, VK_RETURN);
    EXPECT_EQ(LOWORD(SendMessageA(editor, LX_GETMARGINS, 0, 0)), 1500);
    EXPECT_EQ(LOWORD(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0)), width + 500);
    EXPECT_EQ(Text(kPreviewLeftMarginId), "1.50");

    // A top margin 5 cm larger: less text height, more pages.
    Type(kPreviewTopMarginId, "7");
    Key(kPreviewTopMarginId, VK_RETURN);
    EXPECT_EQ(HIWORD(SendMessageA(editor, LX_GETMARGINS, 0, 0)), 7000);
    EXPECT_EQ(HIWORD(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0)), height - 5000);
    EXPECT_EQ(Text(kPreviewTopMarginId), "7.00");
    const unsigned pagesAfter = Pages();
    EXPECT_GT(pagesAfter, pagesBefore);
    ExpectPagesFit(ReadLines(editor), AvailableHeight(editor));

    // The bottom margin and the right margin set the text size alone.
    Type(kPreviewBottomMarginId, "4.25");
    Key(kPreviewBottomMarginId, VK_RETURN);
    EXPECT_EQ(HIWORD(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0)), HIWORD(paper) - 7000 - 4250);
    Type(kPreviewRightMarginId, "3");
    Key(kPreviewRightMarginId, VK_RETURN);
    EXPECT_EQ(LOWORD(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0)), LOWORD(paper) - 1500 - 3000);

    // Refused: margins that leave no text area.
    struct Refused { int id; const char* typed; const char* shown; };
    const Refused refused[] = {
        {kPreviewLeftMarginId, "99", "1.50"},
        {kPreviewTopMarginId, "500", "7.00"},
        {kPreviewRightMarginId, "20", "3.00"},
        {kPreviewBottomMarginId, "30", "4.25"},
    };
    const uint32_t marginsNow = (uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0);
    const uint32_t sizeNow = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    for (const Refused& r : refused) {
        Type(r.id, r.typed);
        Key(r.id, VK_RETURN);
        EXPECT_EQ(Text(r.id), r.shown) << r.typed;
        EXPECT_EQ((uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0), marginsNow) << r.typed;
        EXPECT_EQ((uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0), sizeNow) << r.typed;
    }
    // Escape shows the stored value again.
    Type(kPreviewLeftMarginId, "2.5");
    Key(kPreviewLeftMarginId, VK_ESCAPE);
    EXPECT_EQ(Text(kPreviewLeftMarginId), "1.50");
    EXPECT_EQ(LOWORD(SendMessageA(editor, LX_GETMARGINS, 0, 0)), 1500);
}

TEST_F(PreviewTest, CtrlF2InAPanelEditClosesThePreview) {
    ThreePages();
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    Paint();
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE saved = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(Edit(kPreviewLeftMarginId), WM_KEYDOWN, VK_F2, 1);
    keys[VK_CONTROL] = saved;
    SetKeyboardState(keys);
    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 0);
    EXPECT_FALSE(IsWindow(Frame()));
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kScrollBars, kScrollBars);
}

// WM_CLOSE closes an open preview before the editor goes; destroying the
// editor with the preview open is survived as well.
TEST_F(PreviewTest, ClosingAndDestroyingTheEditorWithThePreviewOpen) {
    for (bool close : {true, false}) {
        if (!editor) {
            editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | kScrollBars, 0, 0, 620, 470,
                                     parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
            ASSERT_TRUE(editor);
        }
        ThreePages();
        ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
        Paint();
        HWND frame = Frame();
        HWND monitor = Monitor();
        HWND panel = Panel();
        ASSERT_TRUE(IsWindow(monitor));
        if (close) SendMessageA(editor, WM_CLOSE, 0, 0);
        else DestroyWindow(editor);
        PumpMessages();
        EXPECT_FALSE(IsWindow(editor)) << close;
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_FALSE(IsWindow(monitor));
        EXPECT_FALSE(IsWindow(panel));
        EXPECT_TRUE(IsWindow(parent.hwnd()));
        editor = nullptr;
    }
}

// A parent that destroys the editor on the status notification of the
// monitor's paint, on a plain repaint and on the repaint after a margin typed
// into the panel.
// The preview goes with the editor and nothing is touched after.
TEST_F(PreviewTest, AParentDestroyingTheEditorDuringThePreviewsWorkIsSurvivedExclusive) {
    struct Case { UINT code; bool margin; };
    const Case cases[] = {{LXN_STATUSCHANGED, false}, {LXN_STATUSCHANGED, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.margin ? " margin" : " paint"));
        if (!editor) {
            editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | kScrollBars, 0, 0, 620, 470,
                                     parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
            ASSERT_TRUE(editor);
        }
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(200).c_str());
        PumpMessages();
        ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
        Paint();
        HWND frame = Frame();
        HWND target = editor;
        bool destroyed = false;
        parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
            if (n.code == c.code && !destroyed) {
                destroyed = true;
                DestroyWindow(target);
            }
            return 0;
        };
        if (c.margin) {
            Type(kPreviewTopMarginId, "5");
            Key(kPreviewTopMarginId, VK_RETURN);
        } else {
            Paint();
        }
        parent.onNotify = nullptr;
        PumpMessages();
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(IsWindow(target));
        EXPECT_FALSE(IsWindow(frame));
        editor = nullptr;
    }
}

TEST_F(PreviewTest, ShowingThePanesClosesThePreviewAndOpeningThePreviewHidesThem) {
    DestroyWindow(editor);
    editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | LXS_PANES | kScrollBars, 0, 0, 620,
                             470, parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(editor);
    ThreePages();
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    ASSERT_NE(CheckedSend(editor, LX_SHOWHEADFOOT, 1, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_INHEADFOOT, 0, 0), 1);
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_INHEADFOOT, 0, 0), 0);
    // The panes gave the scroll bars back before the preview took them.
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kScrollBars, kScrollBars);
}

// LX_PREVIEW2: the client's record gets the instance handle, its render
// callback draws instead of the print run, and a new document repaints it.
struct RenderLog {
    static std::vector<std::pair<HWND, unsigned>> calls;
    static HDC dc;
    static void CALLBACK Render(HWND window, PrintRequest* request) {
        calls.push_back({window, request->firstPage});
        dc = request->frame.dc;
        EXPECT_EQ(request->firstPage, request->lastPage);
    }
};
std::vector<std::pair<HWND, unsigned>> RenderLog::calls;
HDC RenderLog::dc = nullptr;

TEST_F(PreviewTest, TheClientsRenderCallbackDrawsThePageAndANewDocumentRepaintsIt) {
    ThreePages();
    CheckedSend(editor, LX_GOTOPAGE, 3, 0);
    RenderLog::calls.clear();
    PreviewOpenInfo info = {0xFFFFFFFF, nullptr, nullptr, RenderLog::Render};
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW2, 0, (LPARAM)&info), 1);
    EXPECT_EQ(info.instance, (uint32_t)GetWindowLongPtrA(editor, 0));
    Paint();
    ASSERT_FALSE(RenderLog::calls.empty());
    EXPECT_EQ(RenderLog::calls.back().first, editor);
    EXPECT_EQ(RenderLog::calls.back().second, 3u);
    HDC monitorDC = GetDC(Monitor());
    EXPECT_EQ(RenderLog::dc, monitorDC);
    ReleaseDC(Monitor(), monitorDC);
    // Next on the last page leaves it there.
    Click(1);
    EXPECT_EQ(CaretPage(), 2u);
    // A document loaded while the preview is open is shown at once.
    size_t before = RenderLog::calls.size();
    std::string path = TempPath("preview", "load.txt");
    {
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(f, "uno\r\ndos\r\n", 10, &put, nullptr);
        CloseHandle(f);
    }
    ASSERT_EQ(CheckedSend(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str()), 1);
    ASSERT_GT(RenderLog::calls.size(), before);
    EXPECT_EQ(RenderLog::calls.back().second, 1u);
    // So is a text inserted, and a new empty document.
    before = RenderLog::calls.size();
    ASSERT_EQ(CheckedSend(editor, LX_INSERTTEXTFILE, 0, (LPARAM)path.c_str()), 1);
    DeleteFileA(path.c_str());
    EXPECT_GT(RenderLog::calls.size(), before);
    before = RenderLog::calls.size();
    CheckedSend(editor, LX_NEWDOCUMENT, 0, 0);
    EXPECT_GT(RenderLog::calls.size(), before);
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
}

// A frame narrower than the panel: the monitor keeps at least 10 pixels of
// width and the page's proportions.
TEST_F(PreviewTest, ANarrowFrameStillGetsAMonitor) {
    ThreePages();
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    Paint();
    RECT panel;
    GetWindowRect(Panel(), &panel);
    const int narrow = (panel.right - panel.left) + 15;
    POINT paper = PhysicalPage(editor);
    for (int width : {narrow, 40, 620}) {
        MoveWindow(editor, 0, 0, width, 470, TRUE);
        PumpMessages();
        RECT m;
        GetWindowRect(Monitor(), &m);
        const int w = m.right - m.left, h = m.bottom - m.top;
        EXPECT_GE(w, 10) << width;
        EXPECT_NEAR(h, (double)w * paper.y / paper.x, 2.0) << width;
        RECT frame;
        GetClientRect(Frame(), &frame);
        EXPECT_EQ(frame.right, width) << width;
    }
}

// A printer change while the preview is open: paper and margins are read
// again from the editor at the next paint.
TEST_F(PreviewTest, APrinterChangeReadsThePageFormatAgain) {
    ThreePages();
    ASSERT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    Paint();
    char before[32];
    FormatDecimalText(before, 2, 0, 2);
    EXPECT_EQ(Text(kPreviewLeftMarginId), before);
    SendMessageA(editor, LX_SETMARGINS, 0, (LPARAM)(3000 | 3000u << 16));
    Paint();
    EXPECT_EQ(Text(kPreviewLeftMarginId), before);   // not read again yet
    SendMessageA(editor, LX_PRINTERCHANGED, 0, 0);
    Paint();
    char after[32];
    FormatDecimalText(after, 3, 0, 2);
    EXPECT_EQ(Text(kPreviewLeftMarginId), after);
    EXPECT_EQ(Text(kPreviewTopMarginId), after);
}

// Without a printer the frame opens empty: no panel and no monitor; the
// editor still gets its view back when it closes.
TEST_F(PreviewTest, WithoutAPrinterTheFrameStaysEmptyExclusive) {
    ThreePages();
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    ASSERT_TRUE(device[0]);
    WriteProfileStringA("windows", "device", nullptr);
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    ASSERT_EQ(SendMessageA(editor, LX_GETPRINTERIC, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    PumpMessages();
    EXPECT_EQ(CheckedSend(editor, LX_ISPREVIEW, 0, 0), 1);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Panel());
    EXPECT_FALSE(Monitor());
    EXPECT_EQ(CheckedSend(editor, LX_PREVIEW, 0, 0), 1);
    EXPECT_FALSE(Frame());
    EXPECT_EQ((DWORD)GetWindowLongA(editor, GWL_STYLE) & kScrollBars, kScrollBars);
    WriteProfileStringA("windows", "device", device);
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    EXPECT_NE(SendMessageA(editor, LX_GETPRINTERIC, 0, 0), 0);
}

}  // namespace
