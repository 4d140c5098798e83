// Printing to the test printer: the PostScript the job writes to the
// printer's port, read back page by page with ghostscript. These tests point
// the port at their own files, so they run alone.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "tests/print/print_fixture.h"
#include "tests/print/print_output.h"
#include "store/lx_notify_codes.h"
#include "print/print_records.h"

namespace {

// Drives the print messages end to end and compares the paper with what the editor's own
// pagination predicts. Each test builds an editor with header and footer panes and fills it with
// numbered lines, so a page is recognised by its text. A SpoolFile must exist before LX_PRINT is
// sent, because its constructor redirects the port and its destructor restores the port and
// deletes the file. The parent recorder's callbacks let a test answer or interrupt a job while
// LX_PRINT is still running. The default printer setting and the port are shared state, so each is
// put back after use.
constexpr DWORD kOwnerFrame = WS_BORDER | WS_VSCROLL | WS_HSCROLL;
const char* const kHeader = "Cabecera de prueba";
const char* const kFooter = "Pie de prueba";

struct PrintExclusive : ::testing::Test {
    ParentRecorder parent{640, 480};
    HWND editor = nullptr;
    HWND header = nullptr, footer = nullptr;
    // The ASSERTs in here leave only this helper, not the calling test; the test carries on with
    // whatever handles were set by then.
    void MakeEditorWithPanes() {
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | LXS_PANES | kOwnerFrame, 10, 20,
                                 400, 300, parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr),
                                 nullptr);
        ASSERT_TRUE(editor);
        HWND panes[2] = {};
        // The editor fills the array with the header pane first and the footer pane second.
        SendMessageA(editor, LX_GETPANES, 0, (LPARAM)panes);
        header = panes[0];
        footer = panes[1];
        ASSERT_TRUE(header);
        ASSERT_TRUE(footer);
        SetPageMargins(editor);
        SetPageMargins(header);
        SetPageMargins(footer);
        SendMessageA(header, WM_SETTEXT, 0, (LPARAM)kHeader);
        SendMessageA(footer, WM_SETTEXT, 0, (LPARAM)kFooter);
    }
    void TearDown() override {
        // The editor is a child of the recorder's window, so it goes first, while the parent
        // member still exists; pumping then clears messages left in the queue.
        if (editor && IsWindow(editor)) DestroyWindow(editor);
        PumpMessages();
    }
    // The lines of each page as pagination breaks them, header and footer around.
    std::vector<std::vector<std::string>> ExpectedPages(int lineCount, bool withHeader) {
        CheckedSend(editor, LX_PAGINATE, 0, 0);
        std::vector<size_t> starts = PageStarts(ReadLines(editor));
        std::vector<std::vector<std::string>> pages;
        for (size_t p = 0; p < starts.size(); ++p) {
            std::vector<std::string> page;
            if (withHeader) page.push_back(kHeader);
            size_t end = p + 1 < starts.size() ? starts[p + 1] : (size_t)lineCount;
            for (size_t i = starts[p]; i < end; ++i) page.push_back("line " + std::to_string(i));
            page.push_back(kFooter);
            pages.push_back(page);
        }
        return pages;
    }
};

// The bar after each line keeps line boundaries visible: "a" and "b" give "a|b|", while a single
// "ab" gives "ab|".
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "|";
    return s;
}

TEST_F(PrintExclusive, TheWholeDocumentPrintsPageByPageWithHeaderAndFooter) {
    MakeEditorWithPanes();
    const int n = 130;
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(n, {30}).c_str());
    struct Case { WPARAM mode; bool headerRefused; };
    // The third case repeats mode 4 with the parent refusing the header: the pages must lose the
    // header line but keep the footer.
    const Case cases[] = {{4, false}, {7, false}, {4, true}};
    for (const Case& c : cases) {
        std::vector<std::vector<std::string>> expected = ExpectedPages(n, !c.headerRefused);
        ASSERT_GE(expected.size(), 3u);
        // The hard break after line 30 ends the first page.
        EXPECT_EQ(expected[0].back(), kFooter);
        // The footer is the last entry, so the page's last text line is the one before it.
        EXPECT_EQ(expected[0][expected[0].size() - 2], "line 30");
        SpoolFile spool("whole" + std::to_string(c.mode) + (c.headerRefused ? "h" : ""));
        int headers = 0;
        parent.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
            // Returning false leaves other messages to their usual handling; returning true makes
            // *result the answer, where 1 refuses the header.
            if (message != WM_COMMAND || HIWORD(wParam) != LXN_PRINTHEADER) return false;
            ++headers;
            *result = c.headerRefused ? 1 : 0;
            return true;
        };
        EXPECT_EQ(CheckedSend(editor, LX_PRINT, c.mode, 0), 1);
        // The handler holds references to this iteration's locals, so it is removed before they go
        // out of scope.
        parent.onMessage = nullptr;
        PumpMessages();
        // The parent is asked once per page, also when it refuses each time.
        EXPECT_EQ(headers, (int)expected.size());
        ASSERT_EQ(spool.Pages(), (int)expected.size()) << c.mode;
        for (size_t p = 0; p < expected.size(); ++p)
            EXPECT_EQ(Join(PageText(spool, (int)p + 1)), Join(expected[p])) << "mode " << c.mode << " page " << p + 1;
        // The printing dialog is gone again and the owner usable.
        EXPECT_FALSE(FindWindowA(nullptr, "Imprimir"));
        EXPECT_TRUE(IsWindowEnabled(parent.hwnd()));
    }
    ExpectSound(editor);
}

TEST_F(PrintExclusive, APageRangeIntoAMemoryContextDrawsThePrintedPage) {
    MakeEditorWithPanes();
    const int n = 150;
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(n).c_str());
    // The page printed through the job, rendered at the printer's resolution.
    SpoolFile spool("range");
    ASSERT_EQ(CheckedSend(editor, LX_PRINT, 4, 0), 1);
    ASSERT_GE(spool.Pages(), 3);
    PrinterInfo info;
    {
        InstanceView inst(editor);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
    }
    HBITMAP printed = PageBitmap(spool, 2, info.dpiY);
    ASSERT_TRUE(printed);
    DIBSECTION ds = {};
    ASSERT_TRUE(GetObjectA(printed, sizeof ds, &ds));
    const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    // The row and column comparison below needs both pictures at the same scale, so the rendered
    // width must equal the printer's page width.
    ASSERT_EQ(w, info.pageX);
    // Page 2 alone into a memory context of the paper's size, on the page's own coordinates.
    MemorySurface surface(w, h);
    surface.Fill(RGB(255, 255, 255));
    PageFrame frame = {};
    CheckedSend(editor, LX_CALCPAGERECT, 0x0100, (LPARAM)&frame);
    PrintRequest request = {};
    request.frame.dc = surface.dc;
    request.frame.rect = frame.rect;
    // First and last page are both 2, which limits the run to the page rendered above.
    request.firstPage = 2;
    request.lastPage = 2;
    request.counterStart = 1;
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 5, (LPARAM)&request), 1);
    // Rows with ink: the same bands of text in both pictures.
    HDC printedDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(printedDC, printed);
    MemorySurface copy(w, h);
    BitBlt(copy.dc, 0, 0, w, h, printedDC, 0, 0, SRCCOPY);
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
    SelectObject(printedDC, old);
    DeleteDC(printedDC);
    DeleteObject(printed);
    auto inkRows = [&](const MemorySurface& s) {
        std::vector<bool> rows(h);
        // GDI may batch drawing calls; the flush makes the pixels complete before they are read
        // directly.
        GdiFlush();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                uint32_t v = s.bits[y * w + x];
                // The three channels add up to 765 for white and 0 for black, so below 300 counts
                // as ink. Every second column is sampled.
                if (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 300) {
                    rows[y] = true;
                    break;
                }
            }
        return rows;
    };
    std::vector<bool> a = inkRows(surface), b = inkRows(copy);
    int inkA = 0, inkB = 0, both = 0;
    for (int y = 0; y < h; ++y) {
        inkA += a[y];
        inkB += b[y];
        // A row of one picture counts as matched when the other has ink within 3 rows.
        bool close = false;
        for (int d = -3; d <= 3 && !close; ++d) close = y + d >= 0 && y + d < h && b[y + d];
        both += a[y] && close;
    }
    ASSERT_GT(inkA, 500);
    // This looks only from the memory picture to the printed one; the next check bounds the
    // opposite case, ink rows that only the printed page has.
    EXPECT_GT(both, inkA * 9 / 10);
    EXPECT_LT(abs(inkA - inkB), inkB / 10);
    // Nothing outside the page's text rectangle but header and footer lines.
    EXPECT_EQ(surface.Dark(0, 0, frame.rect.left - 2, h), 0);
}

TEST_F(PrintExclusive, CancelFromTheDialogAbortsTheJob) {
    MakeEditorWithPanes();
    const int n = 400;
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(n).c_str());
    // The comma operator paginates first, then reads the lines with fresh flags.
    std::vector<size_t> starts = PageStarts((CheckedSend(editor, LX_PAGINATE, 0, 0), ReadLines(editor)));
    ASSERT_GE(starts.size(), 5u);
    {
        SpoolFile spool("abort");
        int headers = 0;
        parent.onNotify = [&](const RecordedNotify& note) -> LRESULT {
            // On page 3 the user presses Cancel; the abort procedure sees it.
            if (note.code == LXN_PRINTHEADER && ++headers == 3) {
                HWND dialog = FindWindowA(nullptr, "Imprimir");
                EXPECT_TRUE(dialog);
                if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }
            return 0;
        };
        EXPECT_EQ(CheckedSend(editor, LX_PRINT, 7, 0), 0);
        parent.onNotify = nullptr;
        // No header is asked for after the third, so the job stopped on that page.
        EXPECT_EQ(headers, 3);
        EXPECT_FALSE(FindWindowA(nullptr, "Imprimir"));
        EXPECT_TRUE(IsWindowEnabled(parent.hwnd()));
        // The job never ended: no whole document reached the port.
        EXPECT_LT(spool.Pages(), (int)starts.size());
        EXPECT_EQ(spool.Read().find("%%EOF"), std::string::npos);
    }
    // The next job prints again from the start.
    SpoolFile again("afterabort");
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 4, 0), 1);
    EXPECT_EQ(again.Pages(), (int)starts.size());
    ExpectSound(editor);
}

TEST_F(PrintExclusive, NoPrinterReportsTheFailureAndChangesNothing) {
    MakeEditorWithPanes();
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(40).c_str());
    std::string before = GetText(editor);
    LRESULT modified = SendMessageA(editor, LX_GETMODIFIED, 0, 0);
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    ASSERT_TRUE(device[0]);
    // A null value removes the entry. The checks from here to its restoration are EXPECTs, so a
    // failed one still reaches the line that writes the device back.
    WriteProfileStringA("windows", "device", nullptr);
    // Earlier notifications are dropped so that the code found below comes from this settings
    // change.
    parent.clear();
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    std::vector<UINT> codes = parent.codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)LXN_NOPRINTER), codes.end());
    // Selecting the default printer fails too.
    EXPECT_EQ(SendMessageA(editor, LX_SETPRINTER, 0, 0), 0);
    {
        SpoolFile spool("noprinter");
        EXPECT_EQ(SendMessageA(editor, LX_PRINT, 4, 0), 0);
        EXPECT_EQ(SendMessageA(editor, LX_PRINT, 7, 0), 0);
        // Read gives an empty string both for a missing file and for an empty one.
        EXPECT_EQ(spool.Read(), "");
        EXPECT_FALSE(FindWindowA(nullptr, "Imprimir"));
    }
    EXPECT_EQ(GetText(editor), before);
    EXPECT_EQ(SendMessageA(editor, LX_GETMODIFIED, 0, 0), modified);
    WriteProfileStringA("windows", "device", device);
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    EXPECT_EQ(SendMessageA(editor, LX_SETPRINTER, 0, 0), 1);
    SpoolFile spool("printerback");
    EXPECT_EQ(SendMessageA(editor, LX_PRINT, 4, 0), 1);
    EXPECT_GE(spool.Pages(), 1);
    ExpectSound(editor);
}

}  // namespace
