// Printer changes through the editor's messages: the printer's names given
// back, selecting a set-up, turning the paper, a new default printer.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>
#include <winspool.h>
#include <algorithm>
#include "tests/print/print_fixture.h"
#include "store/lx_notify_codes.h"

namespace {

// Owns the two global blocks that LX_GETPRINTERDEVNAMES writes into pair as 32-bit handles. The
// destructor frees them even when an ASSERT leaves the test early; a zero slot is skipped. Don't
// copy a Blocks, or both copies free the same handles.
struct Blocks {
    uint32_t pair[2] = {0, 0};
    ~Blocks() {
        if (pair[0]) GlobalFree((HGLOBAL)(UINT_PTR)pair[0]);
        if (pair[1]) GlobalFree((HGLOBAL)(UINT_PTR)pair[1]);
    }
};

// Offsets in a DEVNAMES count characters from the start of the block, so each name is found by
// adding its offset to the locked pointer. The text is copied into the string before the unlock,
// after which the pointer may no longer be used.
std::string Name(HGLOBAL names, int which) {
    auto dn = (const DEVNAMES*)GlobalLock(names);
    WORD offset = which == 0 ? dn->wDriverOffset : which == 1 ? dn->wDeviceOffset : dn->wOutputOffset;
    std::string s = (const char*)dn + offset;
    GlobalUnlock(names);
    return s;
}

// A DEVMODE of the printer from its driver, changed by `edit`.
template <class F>
HGLOBAL DevModeOf(const char* device, F edit) {
    HANDLE printer = nullptr;
    if (!OpenPrinterA((LPSTR)device, &printer, nullptr)) return nullptr;
    // With a mode of 0 the driver only reports how many bytes its DEVMODE takes, private driver
    // data included. That can be more than sizeof(DEVMODEA), so the block is sized from this
    // result; zero or less gives no block and a null return.
    LONG size = DocumentPropertiesA(nullptr, printer, (LPSTR)device, nullptr, nullptr, 0);
    HGLOBAL block = size > 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size) : nullptr;
    if (block) {
        auto dm = (DEVMODEA*)GlobalLock(block);
        DocumentPropertiesA(nullptr, printer, (LPSTR)device, dm, nullptr, DM_OUT_BUFFER);
        edit(dm);
        GlobalUnlock(block);
    }
    ClosePrinter(printer);
    return block;
}

int Count(const std::vector<UINT>& codes, UINT code) { return (int)std::count(codes.begin(), codes.end(), code); }

// Two editors share one parent, so the recorder sees the notifications of both and a count of 2
// can mean one from each. SetUp gives both their margins before the test body measures text areas.
struct PrinterChangeExclusive : ::testing::Test {
    ParentRecorder parent;
    HWND editor = nullptr, other = nullptr;
    int changedSeen = 0;
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        other = MakeEditor(parent.hwnd(), 0, nullptr, 903);
        ASSERT_TRUE(editor && other);
        SetPageMargins(editor);
        SetPageMargins(other);
    }
    void TearDown() override {
        DestroyWindow(editor);
        DestroyWindow(other);
    }
};

TEST_F(PrinterChangeExclusive, NamesGivenBackSelectTheSamePrinterWithoutAChange) {
    Blocks b;
    // On success the message returns the address it was given; with no place to write to it
    // returns 0.
    EXPECT_EQ(CheckedSend(editor, LX_GETPRINTERDEVNAMES, 0, (LPARAM)b.pair), (LRESULT)b.pair);
    EXPECT_EQ(SendMessageA(editor, LX_GETPRINTERDEVNAMES, 0, 0), 0);
    ASSERT_TRUE(b.pair[0]);
    EXPECT_EQ(GlobalSize((HGLOBAL)(UINT_PTR)b.pair[0]), 72u);
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    std::string profile = device;
    // The profile entry reads device,driver,port, while Name numbers the driver 0 and the device
    // 1; hence the order 1, 0, 2.
    EXPECT_EQ(Name((HGLOBAL)(UINT_PTR)b.pair[0], 1) + "," + Name((HGLOBAL)(UINT_PTR)b.pair[0], 0) + "," +
                  Name((HGLOBAL)(UINT_PTR)b.pair[0], 2),
              profile);
    uint32_t size = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    parent.clear();
    EXPECT_EQ(CheckedSend(editor, LX_SETPRINTER, 0, (LPARAM)b.pair), 1);
    // No change: no editor re-measured (no fonts notification).
    EXPECT_EQ(Count(parent.codes(), LXN_FONTSCHANGED), 0);
    EXPECT_EQ((uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0), size);
}

TEST_F(PrinterChangeExclusive, AnUnknownPrinterIsRefusedAndTheOldOneStays) {
    uint32_t page = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 72);
    auto dn = (DEVNAMES*)GlobalLock(names);
    char* text = (char*)dn;
    // The names lie behind the 8-byte header, each with its terminator: 8 + 11 = 19 for the
    // device, 19 + 16 = 35 for the port, which ends at 41 of the 72 bytes.
    strcpy(text + 8, "wineps.drv");
    strcpy(text + 19, "No Such Printer");
    strcpy(text + 35, "LPT1:");
    dn->wDriverOffset = 8;
    dn->wDeviceOffset = 19;
    dn->wOutputOffset = 35;
    GlobalUnlock(names);
    uint32_t pair[2] = {(uint32_t)(UINT_PTR)names, 0};
    // Refusal is a result of 0 and leaves the page size alone. The test still owns the names block
    // and frees it itself.
    EXPECT_EQ(CheckedSend(editor, LX_SETPRINTER, 0, (LPARAM)pair), 0);
    EXPECT_EQ((uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0), page);
    GlobalFree(names);
}

// Landscape through a DEVMODE: both editors of the module follow, the text
// area turns with the paper, the margins stay.
TEST_F(PrinterChangeExclusive, TurningThePaperTurnsTheTextAreaOfEveryEditor) {
    Blocks b;
    SendMessageA(editor, LX_GETPRINTERDEVNAMES, 0, (LPARAM)b.pair);
    std::string device = Name((HGLOBAL)(UINT_PTR)b.pair[0], 1);
    HGLOBAL landscape = DevModeOf(device.c_str(), [](DEVMODEA* dm) {
        // dmOrientation counts only when its bit is set in dmFields, so both are written.
        dm->dmFields |= DM_ORIENTATION;
        dm->dmOrientation = DMORIENT_LANDSCAPE;
    });
    ASSERT_TRUE(landscape);
    uint32_t page = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
    uint32_t margins = (uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0);
    uint32_t size = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(200).c_str());
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    uint32_t pagesPortrait = HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0));
    // The names block is borrowed from b, which still frees it at the end; only the landscape
    // block is freed by hand.
    uint32_t pair[2] = {b.pair[0], (uint32_t)(UINT_PTR)landscape};
    parent.clear();
    EXPECT_EQ(CheckedSend(editor, LX_SETPRINTER, 0, (LPARAM)pair), 1);
    // Both editors were told (each re-built its fonts).
    EXPECT_EQ(Count(parent.codes(), LXN_FONTSCHANGED), 2);
    // Asked of the editor that did not get LX_SETPRINTER: the turned page must show there too,
    // width and height exchanged.
    uint32_t turned = (uint32_t)SendMessageA(other, LX_GETPAGESIZE, 0, 0);
    EXPECT_EQ(LOWORD(turned), HIWORD(page));
    EXPECT_EQ(HIWORD(turned), LOWORD(page));
    // The sender's text area turns with the paper.
    uint32_t sizeTurned = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    EXPECT_NEAR(LOWORD(sizeTurned), HIWORD(size), 2);
    EXPECT_NEAR(HIWORD(sizeTurned), LOWORD(size), 2);
    EXPECT_EQ((uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0), margins);
    // Pagination starts again, and a shorter page holds fewer lines.
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    EXPECT_GT(HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)), pagesPortrait);
    ExpectPagesFit(ReadLines(editor), AvailableHeight(editor));
    // Back to the portrait set-up of the profile.
    EXPECT_EQ(CheckedSend(editor, LX_SETPRINTER, 0, 0), 1);
    // A null lParam in the call above passes no names at all and brings both editors back to the
    // page they began with.
    EXPECT_EQ((uint32_t)SendMessageA(other, LX_GETPAGESIZE, 0, 0), page);
    GlobalFree(landscape);
}

// A new default printer of another paper: the editors that follow the
// default measure again and paginate on the new paper.
TEST_F(PrinterChangeExclusive, ANewDefaultPrinterOfAnotherPaperIsFollowed) {
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    // SetDefaultPrinterA takes the bare device name, so only the part before the first comma is
    // kept for the restore at the end.
    std::string oldDefault = std::string(device).substr(0, std::string(device).find(','));
    const char* kLetter = "KV Letter Printer";
    // A driver of its own whose description makes Letter the default paper.
    char dir[MAX_PATH] = {};
    DWORD need = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (BYTE*)dir, sizeof dir, &need));
    std::string a4 = std::string(dir) + "\\kvtest.ppd", letterPpd = std::string(dir) + "\\kvletter.ppd";
    std::string ppd;
    {
        HANDLE f = CreateFileA(a4.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        char buffer[65536];
        DWORD got;
        while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) ppd.append(buffer, got);
        CloseHandle(f);
    }
    for (const char* key : {"*DefaultPageSize: A4", "*DefaultPageRegion: A4", "*DefaultImageableArea: A4",
                            "*DefaultPaperDimension: A4"}) {
        size_t at = ppd.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        // Each key ends in the two characters A4; for the 20 characters of "*DefaultPageSize: A4"
        // the replacement starts at offset 18. The text grows by four, which does no harm because
        // each search starts from the beginning again.
        ppd.replace(at + strlen(key) - 2, 2, "Letter");
    }
    WriteBytes(letterPpd, ppd);
    DRIVER_INFO_3A di = {};
    di.cVersion = 3;
    di.pName = (LPSTR)"KV Letter Driver";
    di.pEnvironment = (LPSTR)"Windows NT x86";
    di.pDriverPath = (LPSTR)"wineps.drv";
    di.pDataFile = (LPSTR)letterPpd.c_str();
    di.pConfigFile = (LPSTR)"wineps.drv";
    AddPrinterDriverA(nullptr, 3, (BYTE*)&di);
    PRINTER_INFO_2A pi = {};
    pi.pPrinterName = (LPSTR)kLetter;
    pi.pPortName = (LPSTR)"LPT1:";
    pi.pDriverName = (LPSTR)"KV Letter Driver";
    pi.pPrintProcessor = (LPSTR)"WinPrint";
    pi.pDatatype = (LPSTR)"RAW";
    HANDLE added = AddPrinterA(nullptr, 2, (BYTE*)&pi);
    if (added) ClosePrinter(added);

    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)NumberedLines(300).c_str());
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    uint32_t pageA4 = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
    uint32_t sizeA4 = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    std::vector<size_t> startsA4 = PageStarts(ReadLines(editor));

    ASSERT_TRUE(SetDefaultPrinterA(kLetter));
    parent.clear();
    // Editors learn of the new default from WM_WININICHANGE with the section name. It is sent to
    // each one directly, so both have dealt with it when the calls return and the checks needn't
    // wait.
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    SendMessageA(other, WM_WININICHANGE, 0, (LPARAM)"windows");
    uint32_t pageLetter = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
    uint32_t sizeLetter = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    // Letter is wider and shorter than A4: the text area follows the paper.
    EXPECT_GT(LOWORD(pageLetter), LOWORD(pageA4));
    EXPECT_LT(HIWORD(pageLetter), HIWORD(pageA4));
    // (within a printer pixel: the text area moves by whole pixels)
    const int pixel = (int)(SendMessageA(editor, LX_GETUNIT, 0, 0) / 300) + 1;
    // With margins unchanged, the text area grows or shrinks by as much as the page. If LX_GETUNIT
    // answers 2540, the tolerance is 2540 / 300 = 8, plus 1 for the part cut off: 9 units.
    EXPECT_NEAR((int)LOWORD(sizeLetter) - (int)LOWORD(sizeA4), (int)LOWORD(pageLetter) - (int)LOWORD(pageA4), pixel);
    EXPECT_NEAR((int)HIWORD(sizeLetter) - (int)HIWORD(sizeA4), (int)HIWORD(pageLetter) - (int)HIWORD(pageA4), pixel);
    EXPECT_GE(Count(parent.codes(), LXN_FONTSCHANGED), 1);
    // Pagination runs again on the shorter page.
    CheckedSend(editor, LX_PAGINATE, 0, 0);
    std::vector<PrintedLine> lines = ReadLines(editor);
    ExpectPagesFit(lines, AvailableHeight(editor));
    std::vector<size_t> startsLetter = PageStarts(lines);
    ASSERT_GE(startsLetter.size(), 2u);
    EXPECT_LT(startsLetter[1], startsA4[1]);

    // The old default returns before the Letter printer is deleted, so neither the profile nor the
    // two editors still refer to it.
    SetDefaultPrinterA(oldDefault.c_str());
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    SendMessageA(other, WM_WININICHANGE, 0, (LPARAM)"windows");
    EXPECT_EQ((uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0), pageA4);
    HANDLE gone = nullptr;
    if (OpenPrinterA((LPSTR)kLetter, &gone, nullptr)) {
        DeletePrinter(gone);
        ClosePrinter(gone);
    }
    // A driver can't be removed while a printer uses it, so the order is printer, driver, then its
    // description file.
    DeletePrinterDriverA(nullptr, (LPSTR)"Windows NT x86", (LPSTR)"KV Letter Driver");
    DeleteFileA(letterPpd.c_str());
}

}  // namespace
