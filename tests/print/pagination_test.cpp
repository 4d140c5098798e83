// Pagination through the editor's messages: page ends against the text
// height of a page, hard breaks, the counters, background steps.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "tests/print/print_fixture.h"
#include "store/lx_notify_codes.h"
#include "bench/rtf_gen.h"
#include "print/pagination.h"

namespace {

uint32_t CountSoftEnds(const std::vector<PrintedLine>& lines) {
    return (uint32_t)std::count_if(lines.begin(), lines.end(),
                                   [](const PrintedLine& l) { return (l.flags & LinePageStart) != 0; });
}
uint32_t CountHardBreaks(const std::vector<PrintedLine>& lines) {
    return (uint32_t)std::count_if(lines.begin(), lines.end(),
                                   [](const PrintedLine& l) { return (l.flags & LinePageBreak) != 0; });
}

struct PaginationTest : ::testing::Test {
    ParentRecorder parent;
    HWND editor = nullptr;
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        SetPageMargins(editor);
        ASSERT_GT(HIWORD(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0)), 20000);
    }
    void TearDown() override { DestroyWindow(editor); }
    void SetText(const std::string& s) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)s.c_str());
        ASSERT_GT(SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0), (LRESULT)s.size() / 2);
        PumpMessages();
    }
};

TEST_F(PaginationTest, PagesOfPlainLinesFitTheTextHeight) {
    SetText(NumberedLines(400));
    parent.clear();
    EXPECT_EQ(CheckedSend(editor, LX_PAGINATE, 0, 0), 0);
    std::vector<PrintedLine> lines = ReadLines(editor);
    ASSERT_EQ(lines.size(), 400u);
    uint32_t available = AvailableHeight(editor);
    ASSERT_GT(available, lines[0].height * 10);
    ExpectPagesFit(lines, available);
    // Lines of equal height: the page holds exactly available / h of them.
    size_t perPage = available / lines[0].height;
    std::vector<size_t> starts = PageStarts(lines);
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[1], perPage);
    EXPECT_EQ(starts[2], 2 * perPage);
    // The counters: page ends in the high word; the caret (line 0) on page 0.
    uint32_t pages = (uint32_t)CheckedSend(editor, LX_GETPAGES, 0, 0);
    EXPECT_EQ(HIWORD(pages), CountSoftEnds(lines));
    EXPECT_EQ(HIWORD(pages), starts.size() - 1);
    EXPECT_EQ(LOWORD(pages), 0);
    // The parent heard of each new page end.
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ((size_t)std::count(codes.begin(), codes.end(), (UINT)LXN_PAGECOUNT), starts.size() - 1);
    ExpectSound(editor);
}

TEST_F(PaginationTest, HardBreaksStartPagesAndLoneBreaksEndTheirPage) {
    // A hard break after line 3, one after line 4 (a page of one line) and one late.
    SetText(NumberedLines(300, {3, 4, 250}));
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<PrintedLine> lines = ReadLines(editor);
    ASSERT_EQ(CountHardBreaks(lines), 3u);
    std::vector<size_t> starts = PageStarts(lines);
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts[1], 4u);
    EXPECT_EQ(starts[2], 5u);
    EXPECT_NE(std::find(starts.begin(), starts.end(), 251u), starts.end());
    ExpectPagesFit(lines, AvailableHeight(editor));
    // No line carries both ends: a hard break is its page's end.
    for (const PrintedLine& l : lines) EXPECT_FALSE((l.flags & LinePageBreak) && (l.flags & LinePageStart));
    // The page count counts the soft ends and the hard breaks.
    uint32_t pages = (uint32_t)CheckedSend(editor, LX_GETPAGES, 0, 0);
    EXPECT_EQ(HIWORD(pages), CountSoftEnds(lines) + CountHardBreaks(lines));
    ExpectSound(editor);
}

TEST_F(PaginationTest, HeaderAndFooterHeightsShortenThePage) {
    SetText(NumberedLines(300));
    // Two other editors stand in for the header and footer panes.
    HWND header = MakeEditor(parent.hwnd(), 0, nullptr, 901);
    HWND footer = MakeEditor(parent.hwnd(), 0, nullptr, 902);
    SendMessageA(header, WM_SETTEXT, 0, (LPARAM)"head\r\nsecond head line\r\nthird");
    SendMessageA(footer, WM_SETTEXT, 0, (LPARAM)"foot");
    uint32_t h = (uint32_t)SendMessageA(header, LX_GETDOCHEIGHT, 0, 0);
    uint32_t f = (uint32_t)SendMessageA(footer, LX_GETDOCHEIGHT, 0, 0);
    ASSERT_GT(h, f);
    ASSERT_GT(f, 0u);
    uint32_t pair[2] = {(uint32_t)(UINT_PTR)header, (uint32_t)(UINT_PTR)footer};
    CheckedSend(editor, LX_PAGINATE, 0, (LPARAM)pair);
    std::vector<PrintedLine> lines = ReadLines(editor);
    uint32_t available = AvailableHeight(editor, h, f);
    ExpectPagesFit(lines, available);
    EXPECT_EQ(PageStarts(lines)[1], available / lines[0].height);
    // Without them the page holds more lines again, and stale ends go.
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    lines = ReadLines(editor);
    ExpectPagesFit(lines, AvailableHeight(editor));
    EXPECT_EQ(HIWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), CountSoftEnds(lines));
    DestroyWindow(header);
    DestroyWindow(footer);
}

TEST_F(PaginationTest, CaretPageFollowsGotoPageAndGotoLine) {
    SetText(NumberedLines(400, {10}));
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<size_t> starts = PageStarts(ReadLines(editor));
    ASSERT_GE(starts.size(), 4u);
    struct Case { WPARAM page; size_t wantIndex; };
    const Case cases[] = {{3, 2}, {1, 0}, {2, 1}, {4, 3}, {999, starts.size() - 1}};
    for (const Case& c : cases) {
        CheckedSend(editor, LX_GOTOPAGE, c.page, 0);
        InstanceView inst(editor);
        EXPECT_EQ(inst->caretLineNumber, starts[c.wantIndex]) << "page " << c.page;
        EXPECT_EQ(inst->caretColumn, 0);
        EXPECT_EQ(LOWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)), c.wantIndex) << "page " << c.page;
    }
    // The line before a page's first line is on the page before.
    CheckedSend(editor, LX_GOTOLINE, 0, (LPARAM)(starts[2] - 1));
    EXPECT_EQ(LOWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), 1);
    // The range height from the page's first line to the caret line.
    CheckedSend(editor, LX_GOTOLINE, 0, (LPARAM)(starts[2] + 5));
    uint32_t line = (uint32_t)CheckedSend(editor, LX_GETPARAHEIGHT, 0, 0);
    EXPECT_EQ((uint32_t)CheckedSend(editor, LX_GETRANGEHEIGHT, 0, 0), 5 * line);
}

// Going to a page on a document not yet paginated lays only the pages up
// to it: the pagination cursor stops short of the end, and the caret is on
// the first line of the page a full pagination gives afterwards.
TEST_F(PaginationTest, GotoPageLaysOnlyThePagesItNeeds) {
    const std::string text = NumberedLines(500, {10});
    for (WPARAM page : {2u, 3u, 4u}) {
        SetText(text);
        uint32_t caret, column, restart, caretPage;
        bool complete;
        CheckedSend(editor, LX_GOTOPAGE, page, 0);
        {
            InstanceView inst(editor);
            caret = inst->caretLineNumber;
            column = inst->caretColumn;
            restart = inst->restartLineNumber;
            complete = (inst->restartBits & kPaginateComplete) != 0;
        }
        caretPage = LOWORD(CheckedSend(editor, LX_GETPAGES, 0, 0));
        uint32_t countReached = HIWORD(CheckedSend(editor, LX_GETPAGES, 0, 0));
        CheckedSend(editor, LX_PAGINATE, 0, 0);
        std::vector<PrintedLine> lines = ReadLines(editor);
        std::vector<size_t> starts = PageStarts(lines);
        ASSERT_GT(starts.size(), page + 2);
        EXPECT_EQ(caret, starts[page - 1]) << "page " << page;
        EXPECT_EQ(column, 0u);
        EXPECT_EQ(caretPage, page - 1);
        // Pagination went no further than the wanted page's first lines.
        EXPECT_FALSE(complete) << "page " << page;
        EXPECT_LE(restart, starts[page - 1] + 2) << "page " << page;
        EXPECT_LT(countReached, HIWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)));
        ExpectSound(editor);
    }
}

// From inside a page: back page by page, forward page by page, and to the
// caret's own page, where the caret stays on its line at the line's start.
TEST_F(PaginationTest, GotoPageFromInsideAPage) {
    SetText(NumberedLines(500, {10}));
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<size_t> s = PageStarts(ReadLines(editor));
    ASSERT_GE(s.size(), 6u);
    struct Case { size_t fromLine; uint16_t fromColumn; WPARAM page; size_t wantLine; };
    const Case cases[] = {
        {s[3] + 5, 2, 2, s[1]},      // two pages back
        {s[4] + 1, 3, 1, 0},         // back to the first page
        {s[1] + 3, 2, 4, s[3]},      // forward
        {s[2] + 3, 3, 3, s[2] + 3},  // its own page: the start of its line
        {s[2], 0, 2, s[1]},          // from a page's first line, one back
        {s[4] + 2, 1, 999, s.back()}, // beyond the last page
    };
    for (const Case& c : cases) {
        CheckedSend(editor, LX_GOTOLINE, c.fromColumn, (LPARAM)c.fromLine);
        CheckedSend(editor, LX_GOTOPAGE, c.page, 0);
        size_t wantPage = (size_t)(std::upper_bound(s.begin(), s.end(), c.wantLine) - s.begin()) - 1;
        InstanceView inst(editor);
        EXPECT_EQ(inst->caretLineNumber, c.wantLine) << "from " << c.fromLine << " to page " << c.page;
        EXPECT_EQ(inst->caretColumn, 0) << "from " << c.fromLine << " to page " << c.page;
        EXPECT_EQ(inst->caretPage, wantPage) << "from " << c.fromLine << " to page " << c.page;
    }
    ExpectSound(editor);
}

// After an edit on page 3 the page ends beyond it are stale: going forward
// lays the pages it passes again and lands on the new first line of the
// page, without paginating the rest of the document.
TEST_F(PaginationTest, GotoPageLaysThePagesAfterAnEditAgain) {
    SetText(NumberedLines(500));
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<size_t> before = PageStarts(ReadLines(editor));
    ASSERT_GE(before.size(), 7u);
    // A marked line is not printed: every later page starts one line on.
    size_t edited = before[2] + 7;
    CheckedSend(editor, LX_GOTOLINE, 0, (LPARAM)edited);
    CheckedSend(editor, LX_SETLINEFLAG2000, 1, 0);
    CheckedSend(editor, LX_GOTOPAGE, 5, 0);
    uint32_t caret, restart;
    bool complete;
    {
        InstanceView inst(editor);
        caret = inst->caretLineNumber;
        restart = inst->restartLineNumber;
        complete = (inst->restartBits & kPaginateComplete) != 0;
    }
    EXPECT_EQ(caret, before[4] + 1);
    EXPECT_EQ(LOWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), 4);
    EXPECT_FALSE(complete);
    EXPECT_LE(restart, before[4] + 3);
    // The pages up to the caret's have their new ends already.
    std::vector<size_t> partial = PageStarts(ReadLines(editor));
    for (size_t p = 3; p <= 4; ++p) EXPECT_NE(std::find(partial.begin(), partial.end(), before[p] + 1), partial.end()) << p;
    EXPECT_EQ(std::find(partial.begin(), partial.end(), before[3]), partial.end()) << "stale end removed";
    ExpectSound(editor);
}

TEST_F(PaginationTest, RefusedWhileTheDocumentIsNotReady) {
    SetText(NumberedLines(300));
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_FieldEditing;
    }
    EXPECT_EQ(SendMessageA(editor, LX_PAGINATE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_PAGINATESTEP, 0, 0), 0);
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
    }
    EXPECT_EQ(CountSoftEnds(ReadLines(editor)), 0u);
    EXPECT_EQ(HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, editor, LX_PAGINATESTEP, LX_PAGINATESTEP, PM_NOREMOVE));
}

// Generated documents of several fonts, sizes, spacings, pictures and hard
// breaks, and the bundled sample: every page's lines fit, every hard break
// starts a page, and the counters agree with the flags.
TEST_F(PaginationTest, GeneratedDocumentsAndTheSampleFit) {
    std::vector<std::string> files;
    for (uint32_t seed : {7u, 20261226u}) {
        std::string path = TempPath("kvpage", std::to_string(seed) + ".rtf");
        WriteBytes(path, rtfgen::Generate(96 * 1024, seed));
        files.push_back(path);
    }
    files.push_back(std::string(KV_SOURCE_DIR) + "/samples/sample.rtf");
    for (const std::string& path : files) {
        ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1) << path;
        SetPageMargins(editor);
        parent.clear();
        CheckedSend(editor, LX_PAGINATE, 0, 0);
        std::vector<PrintedLine> lines = ReadLines(editor);
        ASSERT_GT(lines.size(), 10u) << path;
        ExpectPagesFit(lines, AvailableHeight(editor));
        std::vector<size_t> starts = PageStarts(lines);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].flags & LinePageBreak) {
                EXPECT_NE(std::find(starts.begin(), starts.end(), i + 1), starts.end()) << path << " line " << i;
            }
        }
        uint32_t pages = (uint32_t)CheckedSend(editor, LX_GETPAGES, 0, 0);
        EXPECT_EQ(HIWORD(pages), CountSoftEnds(lines) + CountHardBreaks(lines)) << path;
        if (path.find("kvpage") != std::string::npos) {
            EXPECT_GT(CountHardBreaks(lines), 0u) << path;
            EXPECT_GT(CountSoftEnds(lines), 2u) << path;
        }
        // The last page: the caret at the document's end is on it.
        CheckedSend(editor, LX_GOTOPAGE, 0xFFFF, 0);
        EXPECT_EQ(LOWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), starts.size() - 1) << path;
        ExpectSound(editor);
    }
    for (size_t i = 0; i + 1 < files.size(); ++i) DeleteFileA(files[i].c_str());
}

// Runs the posted background steps to the end, checking that each step
// posts exactly one more; answers the number of steps and the line numbers
// the steps told in their progress texts.
int RunBackground(HWND editor, ParentRecorder& parent, std::vector<unsigned long>* told) {
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_PROGRESSTEXT && told) {
            const char* text = (const char*)SendMessageA(n.from, LX_GETNOTIFYTEXT, 0, 0);
            unsigned long line = 0;
            if (text && sscanf(text, "Zeile: %lu", &line) == 1) told->push_back(line);
        }
        return 0;
    };
    PostMessageA(editor, LX_PAGINATESTEP, 0, 0);
    int steps = 0;
    MSG msg;
    while (PeekMessageA(&msg, editor, LX_PAGINATESTEP, LX_PAGINATESTEP, PM_REMOVE)) {
        ++steps;
        EXPECT_FALSE(PeekMessageA(&msg, editor, LX_PAGINATESTEP, LX_PAGINATESTEP, PM_NOREMOVE));
        DispatchMessageA(&msg);
        if (steps > 100000) break;
    }
    parent.onNotify = nullptr;
    return steps;
}

// Background steps reach the foreground's flags, one line per step.
TEST_F(PaginationTest, BackgroundStepsReachTheForegroundFlags) {
    SetText(NumberedLines(250, {40}));
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<PrintedLine> foreground = ReadLines(editor);
    uint32_t pagesForeground = (uint32_t)CheckedSend(editor, LX_GETPAGES, 0, 0);
    // A new text of the same lines: no page ends yet, pagination restarts.
    SetText(NumberedLines(250, {40}));
    ASSERT_EQ(CountSoftEnds(ReadLines(editor)), 0u);
    std::vector<unsigned long> told;
    int steps = RunBackground(editor, parent, &told);
    // One line per step, then the step that finds pagination complete.
    EXPECT_EQ(steps, 250 + 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), 0u);
    for (size_t i = 1; i < told.size(); ++i) EXPECT_EQ(told[i], told[i - 1] + 1);
    std::vector<PrintedLine> background = ReadLines(editor);
    ASSERT_EQ(background.size(), foreground.size());
    for (size_t i = 0; i < background.size(); ++i) EXPECT_EQ(background[i].flags, foreground[i].flags) << i;
    EXPECT_EQ(HIWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), HIWORD(pagesForeground));
    ExpectSound(editor);
}

// Editing a line on page 3 repaginates from the first line of that page.
TEST_F(PaginationTest, AnEditRepaginatesFromItsPage) {
    SetText(NumberedLines(400));
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<PrintedLine> before = ReadLines(editor);
    std::vector<size_t> starts = PageStarts(before);
    ASSERT_GE(starts.size(), 5u);
    // A line in the middle of page 3 (0-based 2) becomes a marked line, which
    // is not printed: every later page starts one line further on.
    size_t edited = starts[2] + 7;
    CheckedSend(editor, LX_GOTOLINE, 0, (LPARAM)edited);
    CheckedSend(editor, LX_SETLINEFLAG2000, 1, 0);
    ASSERT_TRUE(ReadLines(editor)[edited].flags & LineFlag2000);
    std::vector<unsigned long> told;
    RunBackground(editor, parent, &told);
    ASSERT_FALSE(told.empty());
    // The first step started at the edited line, then went back to its page's start.
    EXPECT_EQ(told.front(), edited);
    for (unsigned long line : told) EXPECT_GE(line, starts[2]);
    EXPECT_LT(told.size(), before.size() - starts[2] + 3);
    std::vector<PrintedLine> after = ReadLines(editor);
    std::vector<size_t> startsAfter = PageStarts(after);
    ASSERT_EQ(startsAfter.size(), starts.size());
    EXPECT_EQ(startsAfter[1], starts[1]);
    EXPECT_EQ(startsAfter[2], starts[2]);
    for (size_t p = 3; p < starts.size(); ++p) EXPECT_EQ(startsAfter[p], starts[p] + 1) << p;
    ExpectPagesFit(after, AvailableHeight(editor));
    EXPECT_EQ(HIWORD(CheckedSend(editor, LX_GETPAGES, 0, 0)), CountSoftEnds(after));
    ExpectSound(editor);
}

// A waiting key or button stops a background step; mouse moves do not.
TEST_F(PaginationTest, BackgroundStepYieldsToWaitingInput) {
    SetText(NumberedLines(200));
    PumpMessages();
    struct Case { UINT waiting; bool steps; };
    const Case cases[] = {{WM_KEYDOWN, false}, {WM_LBUTTONDOWN, false}, {WM_CHAR, false},
                          {WM_MOUSEMOVE, true}, {0, true}};
    for (const Case& c : cases) {
        // A new text restarts pagination at the first line.
        SetText(NumberedLines(200));
        PumpMessages();
        if (c.waiting) PostMessageA(editor, c.waiting, c.waiting == WM_MOUSEMOVE ? 0 : 'A', 0);
        parent.clear();
        SendMessageA(editor, LX_PAGINATESTEP, 0, 0);
        MSG msg;
        bool posted = PeekMessageA(&msg, editor, LX_PAGINATESTEP, LX_PAGINATESTEP, PM_REMOVE) != 0;
        std::vector<UINT> codes = parent.codes();
        bool told = std::find(codes.begin(), codes.end(), (UINT)LXN_PROGRESSTEXT) != codes.end();
        EXPECT_EQ(posted, c.steps) << c.waiting;
        EXPECT_EQ(told, c.steps) << c.waiting;
        // The waiting input is taken away unhandled.
        if (c.waiting) PeekMessageA(&msg, editor, c.waiting, c.waiting, PM_REMOVE);
    }
    // A key held down stops the steps too.
    SendMessageA(editor, WM_KEYDOWN, VK_SHIFT, 0);
    bool held;
    {
        InstanceView inst(editor);
        held = (inst->flagsC & FlagC_KeyDown) != 0;
    }
    if (held) {
        SendMessageA(editor, LX_PAGINATESTEP, 0, 0);
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, editor, LX_PAGINATESTEP, LX_PAGINATESTEP, PM_REMOVE));
        SendMessageA(editor, WM_KEYUP, VK_SHIFT, 0xC0000000);
    }
}

}  // namespace
