// The page format through the live editor window: units per inch and their
// conversions, margins, text size and width, the re-fit of the whole
// document, the page body height and the pagination restart record.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/page_format.h"
#include "print/printer_select.h"
#include "print/printer_table.h"
#include "store/paged_heap.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"
#include "tests/store/layout_fixture.h"

namespace {

// The conversions as the page format defines them, written out here so the
// tests do not lean on the code under test.
int64_t UnitsToPx(int64_t v, int64_t dpi, int64_t units) { return (v * dpi * 10 + 5) / (units * 10); }
int64_t PxToUnits(int64_t p, int64_t dpi, int64_t units) { return (p * units * 10 + 5) / (dpi * 10); }
int64_t Convert(int64_t v, int64_t from, int64_t to) { return (v * to * 10 + 5) / (from * 10); }
int64_t ScreenToPx(int64_t s, int64_t scale) { return (s * scale * 10 + 5) / 10000; }

LPARAM Words(unsigned low, unsigned high) { return (LPARAM)MAKELONG(low, high); }

PrinterInfo EditorPrinter(HWND editor) {
    PrinterInfo info = {};
    InstanceView inst(editor);
    if (gPrinterTable && inst.get()) gPrinterTable->GetInfo(inst->printerIndex, &info);
    return info;
}

// What the page-format queries answer, for comparing before and after.
struct Queries {
    LRESULT margins, size, width, unit, tab, modified;
    bool operator==(const Queries&) const = default;
};
Queries Ask(HWND editor) {
    return {SendMessageA(editor, LX_GETMARGINS, 0, 0),  SendMessageA(editor, LX_GETTEXTSIZE, 0, 0),
            SendMessageA(editor, LX_GETTEXTWIDTH, 0, 0), SendMessageA(editor, LX_GETUNIT, 0, 0),
            SendMessageA(editor, LX_GETDEFTABWIDTH, 0, 0), SendMessageA(editor, LX_GETMODIFIED, 0, 0)};
}

unsigned Count(const ParentRecorder& parent, UINT code) {
    unsigned n = 0;
    for (const auto& note : parent.notes) n += note.code == code;
    return n;
}

class PageFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        printer = EditorPrinter(editor);
        ASSERT_GT(printer.dpiX, 96) << "the editor measures on the test printer";
        ASSERT_GT(printer.dpiY, 96);
        parent.clear();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const std::string& p : files) DeleteFileA(p.c_str());
    }
    void Type(const std::string& text) {
        for (char c : text) ASSERT_EQ(CheckedSend(editor, WM_CHAR, (WPARAM)(uint8_t)c, 0), 0);
    }
    std::string TempFile(const std::string& name, const std::string& bytes) {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        std::string path = std::string(dir) + "pf" + std::to_string(GetCurrentProcessId()) + name;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        if (f != INVALID_HANDLE_VALUE) {
            WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
            CloseHandle(f);
        }
        files.push_back(path);
        return path;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    PrinterInfo printer = {};
    std::vector<std::string> files;
};

// A new document in an editor whose unit is 1000 keeps the unit and the page
// format in it; the default tab width is 1500/2540 inch in that unit.
TEST_F(PageFormatTest, NewDocumentKeepsTheHostUnitAndGetsTheDefaultTabInIt) {
    EXPECT_EQ(CheckedSend(editor, LX_GETUNIT, 0, 0), 2540);
    EXPECT_EQ(CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0), 1500);
    EXPECT_EQ(CheckedSend(editor, LX_SETUNIT, 1000, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETLEFTMARGIN, 1000, 0), 0);   // one inch
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTHEIGHT, 5000, 0), 0);
    {
        InstanceView inst(editor);
        inst->defTabWidthUnits = 123;  // whatever the document had
        inst->defTabWidthPx = 7;
    }
    EXPECT_EQ(CheckedSend(editor, LX_NEWDOCUMENT, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETUNIT, 0, 0), 1000);
    EXPECT_EQ(CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0), 590);  // (1500 × 1000 × 10 + 5) / 25400
    EXPECT_EQ(LOWORD(CheckedSend(editor, LX_GETMARGINS, 0, 0)), 1000);
    EXPECT_EQ(HIWORD(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0)), 5000);
    InstanceView inst(editor);
    EXPECT_EQ(inst->leftMarginPx, printer.dpiX);
    EXPECT_EQ(inst->defTabWidthPx, UnitsToPx(1500, printer.dpiX, 2540));
    EXPECT_EQ(inst->textHeightPx, UnitsToPx(Convert(5000, 1000, 2540), printer.dpiY, 2540));
}

// 0x52E converts the page format to the new unit and leaves the printer
// pixels alone; the current unit again changes nothing; 0 is refused.
TEST_F(PageFormatTest, SetUnitConvertsThePageFormatAndKeepsPrinterPixels) {
    CheckedSend(editor, LX_SETMARGINS, 0, Words(2540, 1270));
    CheckedSend(editor, LX_SETTEXTSIZE, 0, Words(12700, 20000));
    uint16_t px[5];
    {
        InstanceView inst(editor);
        uint16_t now[5] = {inst->textWidthPx, inst->textHeightPx, inst->defTabWidthPx, (uint16_t)inst->leftMarginPx,
                           (uint16_t)inst->topMarginPx};
        memcpy(px, now, sizeof px);
    }
    EXPECT_EQ(px[3], printer.dpiX);
    parent.clear();
    EXPECT_EQ(CheckedSend(editor, LX_SETUNIT, 1000, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETUNIT, 0, 0), 1000);
    EXPECT_EQ(CheckedSend(editor, LX_GETMARGINS, 0, 0), (LRESULT)MAKELONG(1000, Convert(1270, 2540, 1000)));
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0),
              (LRESULT)MAKELONG(Convert(12700, 2540, 1000), Convert(20000, 2540, 1000)));
    EXPECT_EQ(CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0), 590);
    EXPECT_EQ(Count(parent, LXN_RULERDATA), 1u);
    {
        InstanceView inst(editor);
        uint16_t now[5] = {inst->textWidthPx, inst->textHeightPx, inst->defTabWidthPx, (uint16_t)inst->leftMarginPx,
                           (uint16_t)inst->topMarginPx};
        EXPECT_EQ(memcmp(now, px, sizeof px), 0) << "printer pixels stay";
    }
    // The current unit: nothing at all happens.
    parent.clear();
    Queries before = Ask(editor);
    EXPECT_EQ(CheckedSend(editor, LX_SETUNIT, 1000, 0), 0);
    EXPECT_TRUE(Ask(editor) == before);
    EXPECT_TRUE(parent.notes.empty());
    // A unit of 0 would divide by zero later; one in which the text height no
    // longer fits 16 bits would wrap it. Both are refused.
    for (WPARAM bad : {(WPARAM)0, (WPARAM)60000, (WPARAM)0x10000 + 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CheckedSend(editor, LX_SETUNIT, bad, 0), 0);
        EXPECT_TRUE(Ask(editor) == before);
    }
    EXPECT_TRUE(parent.notes.empty());
}

// The tab markers of a paragraph follow the unit: their document-unit
// positions are computed again from the printer pixels. The caret
// paragraph's markers go to the parent with notification 44.
TEST_F(PageFormatTest, SetUnitConvertsTabMarkersFromTheirPrinterPixels) {
    // A left tab at one inch (1440 twips) and one at two and a half.
    std::string path = TempFile("tabs.rtf", "{\\rtf1\\ansi\\pard\\tx1440\\tx3600 A\\tab B\\tab C\\par next\\par}");
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    std::vector<TabMarker> seen;
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code != LXN_RULERDATA) return 0;
        auto data = (const uint8_t*)SendMessageA(editor, LX_GETNOTIFYRULERDATA, 0, 0);
        seen.clear();
        if (!data) return 0;
        for (unsigned i = 0; i < data[0]; ++i) {
            TabMarker m;
            memcpy(&m, data + 2 + 10 * i, sizeof m);
            if (m.kind != 6 && m.kind != 7 && m.kind != 9) seen.push_back(m);  // not the indents
        }
        return 0;
    };
    // As loaded: one inch and two and a half inches in 2540ths.
    const int32_t pixels[2] = {(int32_t)UnitsToPx(2540, printer.dpiX, 2540), (int32_t)UnitsToPx(6350, printer.dpiX, 2540)};
    EXPECT_EQ(CheckedSend(editor, LX_SETUNIT, 2540, 0), 0);
    EXPECT_TRUE(seen.empty()) << "the current unit sends nothing";

    for (int units : {1000, 2540, 1000}) {
        SCOPED_TRACE(units);
        seen.clear();
        EXPECT_EQ(CheckedSend(editor, LX_SETUNIT, (WPARAM)units, 0), 0);
        ASSERT_EQ(seen.size(), 2u) << "the markers come with notification 44";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(seen[i].position, pixels[i]);
            EXPECT_EQ(seen[i].positionUnits, PxToUnits(pixels[i], printer.dpiX, units));
        }
    }
    parent.onNotify = nullptr;
}

// The left margin alone does not mark the document modified; both margins
// together do, once, with notification 91.
TEST_F(PageFormatTest, LeftMarginAloneIsNoChangeOfTheDocumentBothMarginsAre) {
    EXPECT_EQ(CheckedSend(editor, LX_SETLEFTMARGIN, 1234, 0), 0);
    EXPECT_EQ(LOWORD(CheckedSend(editor, LX_GETMARGINS, 0, 0)), 1234);
    EXPECT_EQ(CheckedSend(editor, LX_GETMODIFIED, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETTOPMARGIN, 800, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETMARGINS, 0, 0), (LRESULT)MAKELONG(1234, 800));
    EXPECT_EQ(CheckedSend(editor, LX_GETMODIFIED, 0, 0), 0);
    EXPECT_TRUE(parent.notes.empty());
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->leftMarginPx, UnitsToPx(1234, printer.dpiX, 2540));
        EXPECT_EQ(inst->topMarginPx, UnitsToPx(800, printer.dpiY, 2540));
    }
    EXPECT_EQ(CheckedSend(editor, LX_SETMARGINS, 0, Words(500, 700)), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETMARGINS, 0, 0), (LRESULT)MAKELONG(500, 700));
    EXPECT_EQ(CheckedSend(editor, LX_GETMODIFIED, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_SETMARGINS, 0, Words(600, 700)), 0);
    EXPECT_EQ(parent.codes(), std::vector<UINT>{LXN_MODIFIED});
    InstanceView inst(editor);
    EXPECT_EQ(inst->leftMarginPx, UnitsToPx(600, printer.dpiX, 2540));
    EXPECT_EQ(inst->topMarginPx, UnitsToPx(700, printer.dpiY, 2540));
}

// 0x4FA sets both sizes; a width of 0 fits the text width to the view and a
// height of 0 keeps the height; a negative size is refused.
TEST_F(PageFormatTest, TextSizeZeroFitsTheViewWidthAndKeepsTheHeight) {
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTSIZE, 0, Words(10000, 15000)), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0), (LRESULT)MAKELONG(10000, 15000));
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTWIDTH, 0, 0), 10000);
    EXPECT_EQ(CheckedSend(editor, LX_GETMODIFIED, 0, 0), 1);
    EXPECT_EQ(Count(parent, LXN_RULERDATA), 1u);
    EXPECT_EQ(Count(parent, LXN_MODIFIED), 1u);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->textWidthPx, UnitsToPx(10000, printer.dpiX, 2540));
        EXPECT_EQ(inst->textHeightPx, UnitsToPx(15000, printer.dpiY, 2540));
    }
    RECT client;
    GetClientRect(editor, &client);
    int64_t px = ScreenToPx(client.right, printer.scaleX);
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTSIZE, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0), (LRESULT)MAKELONG(PxToUnits(px, printer.dpiX, 2540), 15000));
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->textWidthPx, px);
    }
    Queries before = Ask(editor);
    for (LPARAM bad : {Words(0xFFFF, 100), Words(100, 0x8000)}) {
        EXPECT_EQ(CheckedSend(editor, LX_SETTEXTSIZE, 0, bad), 0);
        EXPECT_TRUE(Ask(editor) == before);
    }
}

// The text width alone, in document units or in screen pixels; it is not a
// change of the document.
TEST_F(PageFormatTest, TextWidthInUnitsOrScreenPixelsLeavesTheDocumentUnmodified) {
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTWIDTH, 7000, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTWIDTH, 0, 0), 7000);
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTWIDTH1, 200, 0), 0);
    int64_t px = ScreenToPx(200, printer.scaleX);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTWIDTH, 0, 0), PxToUnits(px, printer.dpiX, 2540));
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->textWidthPx, px);
    }
    RECT client;
    GetClientRect(editor, &client);
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTWIDTH, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTWIDTH, 0, 0),
              PxToUnits(ScreenToPx(client.right, printer.scaleX), printer.dpiX, 2540));
    EXPECT_EQ(CheckedSend(editor, LX_GETMODIFIED, 0, 0), 0);
    EXPECT_EQ(Count(parent, LXN_RULERDATA), 3u);
    EXPECT_EQ(Count(parent, LXN_MODIFIED), 0u);
}

// The right and bottom margins follow from the page size: 0x555 reads them,
// 0x554 sets the text size from them.
TEST_F(PageFormatTest, RightAndBottomMarginsFollowFromThePageSize) {
    uint32_t page;
    {
        InstanceView inst(editor);
        page = GetPrinterPageSize(inst.get(), nullptr);
    }
    ASSERT_NE(page, 0u) << "the test printer gives a page";
    CheckedSend(editor, LX_SETMARGINS, 0, Words(1000, 1200));
    CheckedSend(editor, LX_SETTEXTSIZE, 0, Words(15000, 20000));
    EXPECT_EQ(CheckedSend(editor, LX_GETRIGHTBOTTOMMARGINS, 0, 0),
              (LRESULT)MAKELONG(LOWORD(page) - 1000 - 15000, HIWORD(page) - 1200 - 20000));
    EXPECT_EQ(CheckedSend(editor, LX_SETRIGHTBOTTOMMARGINS, 0, Words(1500, 2000)), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0),
              (LRESULT)MAKELONG(LOWORD(page) - 1000 - 1500, HIWORD(page) - 1200 - 2000));
    EXPECT_EQ(CheckedSend(editor, LX_GETRIGHTBOTTOMMARGINS, 0, 0), (LRESULT)MAKELONG(1500, 2000));
    // Margins that leave no text area change nothing.
    Queries before = Ask(editor);
    EXPECT_EQ(CheckedSend(editor, LX_SETRIGHTBOTTOMMARGINS, 0, Words(LOWORD(page), 100)), 0);
    EXPECT_TRUE(Ask(editor) == before);
}

// An editor without a printer has no page: the margins read 0 (not a wrapped
// word) and 0x554 leaves the text size alone.
TEST_F(PageFormatTest, WithoutAPrinterTheRightAndBottomMarginsReadZero) {
    CheckedSend(editor, LX_SETTEXTSIZE, 0, Words(15000, 20000));
    uint16_t index;
    {
        InstanceView inst(editor);
        index = inst->printerIndex;
        inst->printerIndex = 0xFFFF;
    }
    Queries before = Ask(editor);
    EXPECT_EQ(CheckedSend(editor, LX_GETRIGHTBOTTOMMARGINS, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETRIGHTBOTTOMMARGINS, 0, Words(100, 100)), 0);
    EXPECT_TRUE(Ask(editor) == before);
    InstanceView inst(editor);
    inst->printerIndex = index;
}

// The page body is the text height less header and footer; header and
// footer taller than the text leave no body rather than a wrapped height.
TEST_F(PageFormatTest, PageBodyHeightIsTheTextHeightLessHeaderAndFooter) {
    // The text height whose printer pixels are 3000.
    int64_t units = 3000 * 2540 / printer.dpiY;
    while (UnitsToPx(units, printer.dpiY, 2540) < 3000) ++units;
    ASSERT_EQ(UnitsToPx(units, printer.dpiY, 2540), 3000);
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTHEIGHT, (WPARAM)units, 0), 0);
    EXPECT_EQ(HIWORD(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0)), units);
    EXPECT_EQ(CheckedSend(editor, LX_SETPAGEBODYHEIGHT, 0, Words(100, 50)), 0);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->textHeightPx, 3000);
        EXPECT_EQ(inst->pageBodyHeight, 2850u);
        EXPECT_EQ(inst->linesPerPercent, 1u);
    }
    EXPECT_EQ(CheckedSend(editor, LX_SETPAGEBODYHEIGHT, 0, Words(2000, 1500)), 0);
    InstanceView inst(editor);
    EXPECT_EQ(inst->pageBodyHeight, 0u);
}

// Pagination restarts from the earliest line changed: a page-format change
// records line 0, and a later edit further down does not move it.
TEST_F(PageFormatTest, AnEditAfterAPageFormatChangeKeepsLineZeroAsRestartPoint) {
    // A paragraph long enough to wrap at two inches: the caret ends below line 0.
    CheckedSend(editor, LX_SETTEXTWIDTH, 2 * 2540, 0);
    Type("A paragraph long enough to wrap over a few lines of two inches each, so that typing goes on below "
         "the first line");
    uint32_t caretLine;
    {
        InstanceView inst(editor);
        caretLine = inst->caretLineNumber;
        ASSERT_GT(caretLine, 0u);
        // A record that takes any line: an edit further down becomes the restart point.
        inst->restartBits |= kRestartAcceptAny;
    }
    Type("x");
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->restartLineNumber, caretLine);
        EXPECT_TRUE(inst->restartBits & kRestartOutOfDate);
        EXPECT_FALSE(inst->restartBits & kRestartAcceptAny);
        inst->restartBits |= kRestartAcceptAny;
    }
    EXPECT_EQ(CheckedSend(editor, LX_SETTOPMARGIN, 500, 0), 0);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->restartLineNumber, 0u);
        EXPECT_EQ(inst->restartPage, 0u);
        EXPECT_EQ(inst->restartReserved, 0xFFFFFFFFu);
    }
    Type("y");
    InstanceView inst(editor);
    EXPECT_EQ(inst->caretLineNumber, caretLine);
    EXPECT_EQ(inst->restartLineNumber, 0u);
}

// A new text width re-fits every line of a typed paragraph at once (word
// wrap on); without word wrap only 0x43D re-fits, and word wrap stays off.
// The width itself does not mark the document modified (lines that the
// re-fit moves do).
TEST_F(PageFormatTest, NewTextWidthRefitsTheLinesOfATypedParagraph) {
    const int64_t wide = 5 * 2540, narrow = 2 * 2540;  // five and two inches
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTWIDTH, (WPARAM)wide, 0), 0);
    const std::string text =
        "A paragraph typed into the editor is fitted to the text width as it is typed, and fitted again "
        "to a new text width when the host changes the page format, every line of it at once, so that "
        "the lines break where the printer measures the words of this rather long paragraph.";
    Type(text);
    std::vector<int> widths = EditorPrinterWidths(editor);
    auto atWide = GreedyLines(text, widths, (int)UnitsToPx(wide, printer.dpiX, 2540));
    auto atNarrow = GreedyLines(text, widths, (int)UnitsToPx(narrow, printer.dpiX, 2540));
    ASSERT_GT(atNarrow.size(), atWide.size() + 2);
    EXPECT_EQ(EditorLines(editor), atWide);

    CheckedSend(editor, LX_SETMODIFIED, 0, 0);
    parent.clear();
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTWIDTH, (WPARAM)narrow, 0), 0);
    EXPECT_EQ(EditorLines(editor), atNarrow);
    auto caret = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->first, 0u);
    EXPECT_EQ(caret->second, 0u) << "the caret goes to the document's start";
    EXPECT_EQ(Count(parent, LXN_OPFAILED), 0u);

    {
        InstanceView inst(editor);
        inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    }
    CheckedSend(editor, LX_SETMODIFIED, 0, 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETTEXTWIDTH, (WPARAM)wide, 0), 0);
    EXPECT_EQ(EditorLines(editor), atNarrow) << "without word wrap the lines stay";
    EXPECT_EQ(CheckedSend(editor, LX_GETMODIFIED, 0, 0), 0) << "a new text width is no change of the document";
    EXPECT_EQ(CheckedSend(editor, LX_RELAYOUT, 0, 0), 0);
    EXPECT_EQ(EditorLines(editor), atWide);
    InstanceView inst(editor);
    EXPECT_FALSE(inst->flagsA & FlagA_WordWrap);
    EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
}

// While an input field is edited in place the page-format setters change
// nothing and the parent hears nothing.
TEST_F(PageFormatTest, SettersAreRefusedWhileAFieldIsEditedInPlace) {
    Type("some text to fit");
    CheckedSend(editor, LX_SETMODIFIED, 0, 0);
    std::vector<std::string> lines = EditorLines(editor);
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_FieldEditing;
    }
    parent.clear();
    Queries before = Ask(editor);
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {LX_SETLEFTMARGIN, 100, 0},     {LX_SETTOPMARGIN, 100, 0},
        {LX_SETMARGINS, 0, Words(100, 100)}, {LX_SETTEXTHEIGHT, 3000, 0},
        {LX_SETTEXTSIZE, 0, Words(3000, 3000)}, {LX_SETTEXTSIZE, 0, 0},
        {LX_SETTEXTWIDTH, 1000, 0},     {LX_SETTEXTWIDTH1, 50, 0},
        {LX_SETRIGHTBOTTOMMARGINS, 0, Words(100, 100)}, {LX_RELAYOUT, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(SendMessageA(editor, c.message, c.wParam, c.lParam), 0);
        EXPECT_TRUE(Ask(editor) == before);
    }
    EXPECT_TRUE(parent.notes.empty());
    {
        InstanceView inst(editor);
        inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
    }
    EXPECT_EQ(EditorLines(editor), lines);
}

// A re-fit that runs out of memory leaves the document not ready and tells
// the parent (notification 5); a new document makes it ready again.
TEST_F(PageFormatTest, RefitOutOfMemoryLeavesTheDocumentNotReady) {
    std::string words;
    for (int i = 0; i < 800; ++i) words += "palabra ";
    ASSERT_EQ(SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)words.c_str()), 0);
    {
        InstanceView inst(editor);
        ASSERT_TRUE(inst->flagsA & FlagA_WordWrap);
    }
    parent.clear();
    PagedHeapTestFailAllocs(-1);
    SendMessageA(editor, LX_SETTEXTWIDTH, 300, 0);  // many more, shorter lines
    PagedHeapTestFailAllocs(0);
    EXPECT_EQ(Count(parent, LXN_OPFAILED), 1u);
    std::string reason;
    EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsB & FlagB_DocReady);
        EXPECT_TRUE(inst->flagsA & FlagA_WordWrap);
    }
    // Not ready: 0x43D does nothing now.
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_RELAYOUT, 0, 0), 0);
    EXPECT_TRUE(parent.notes.empty());
    EXPECT_EQ(CheckedSend(editor, LX_NEWDOCUMENT, 0, 0), 0);
    InstanceView inst(editor);
    EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
}

}  // namespace
