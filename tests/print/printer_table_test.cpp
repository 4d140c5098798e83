// The printer table and the printer selection: the test printer of the
// prefix is the default printer; without a profile device the screen stands in.
#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "tests/editor/editor_fixture.h"
#include "store/lx_notify_codes.h"
#include "print/printer_select.h"
#include "print/printer_table.h"

namespace {

uint16_t IndexOf(HWND editor) {
    InstanceView inst(editor);
    return inst->printerIndex;
}

// The result is a copy taken at this moment. After a change of the selection a test has to call
// this again, as the earlier PrinterInfo still shows the old values.
PrinterInfo InfoOf(HWND editor) {
    PrinterInfo info;
    gPrinterTable->GetInfo(IndexOf(editor), &info);
    return info;
}

int ScreenDpi(int cap) {
    HDC dc = GetDC(nullptr);
    int v = GetDeviceCaps(dc, cap);
    ReleaseDC(nullptr, dc);
    return v;
}

// Document units from printer pixels, as the formula is written.
uint16_t Units(int32_t pixels, int32_t dpi, int32_t units) {
    // The 5 is half of the factor 10, not of the divisor, so the quotient is still cut off: 2479
    // pixels at 300 dpi give 62966605 / 3000 = 20988, though the exact value is 20988.87. Rounding
    // to nearest would give 20989, and the tests compare for equality. The product is formed in 64
    // bits to keep it from overflowing.
    return (uint16_t)(((int64_t)pixels * units * 10 + 5) / (dpi * 10));
}

TEST(PrinterTable, DefaultPrinterIsTheTestPrinter) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    PrinterInfo info = InfoOf(editor);
    EXPECT_STREQ(info.names + info.driverOffset, "wineps.drv");
    EXPECT_STREQ(info.names + info.deviceOffset, "KV Test Printer");
    EXPECT_STREQ(info.names + info.portOffset, "LPT1:");
    EXPECT_EQ(info.driverOffset, 0);
    EXPECT_EQ(info.dpiX, 300);
    EXPECT_EQ(info.dpiY, 300);
    // Height of 12 points in printer pixels: 300 * 12 / 72 = 50.
    EXPECT_EQ(info.height12, 300 * 12 / 72);
    // Printer resolution over screen resolution, in thousandths and cut off to a whole number: on
    // a 96 dpi screen 300 * 1000 / 96 = 3125.
    EXPECT_EQ(info.scaleX, (uint32_t)(300 * 1000 / ScreenDpi(LOGPIXELSX)));
    EXPECT_EQ(info.scaleY, (uint32_t)(300 * 1000 / ScreenDpi(LOGPIXELSY)));
    // The first selection on a fresh entry: previous scale = scale.
    EXPECT_EQ(info.prevScaleX, info.scaleX);
    EXPECT_EQ(info.prevScaleY, info.scaleY);
    EXPECT_EQ(info.pageX, 2479);
    EXPECT_EQ(info.pageY, 3508);
    EXPECT_EQ(info.offsetX, 75);
    EXPECT_EQ(info.offsetY, 75);
    EXPECT_GT(info.clip.right - info.clip.left, 0);
    EXPECT_GT(info.clip.bottom - info.clip.top, 0);
    EXPECT_EQ(info.flags & PRINTER_FOLLOWDEFAULT, PRINTER_FOLLOWDEFAULT);
    EXPECT_EQ(info.flags & PRINTER_LANDSCAPE, 0);
    // The default printer is selected without a DEVMODE, so the entry holds none until a caller
    // passes one.
    EXPECT_FALSE(info.devMode);
    EXPECT_TRUE(IsSystemDefaultPrinter(IndexOf(editor)));
    // The selection's DC is gone again; the information context stays.
    EXPECT_FALSE(gPrinterTable->GetDC(IndexOf(editor)));
    EXPECT_TRUE(gPrinterTable->GetIC(IndexOf(editor)));
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(std::find(codes.begin(), codes.end(), (UINT)LXN_NOPRINTER), codes.end());

    // The page measures in document units.
    {
        InstanceView inst(editor);
        uint32_t page = GetPrinterPageSize(inst.get(), nullptr);
        EXPECT_EQ(LOWORD(page), Units(2479, 300, 2540));
        EXPECT_EQ(HIWORD(page), Units(3508, 300, 2540));
        uint32_t offset = GetPrinterOffset(inst.get(), nullptr);
        EXPECT_EQ(LOWORD(offset), Units(75, 300, 2540));
        EXPECT_EQ(HIWORD(offset), Units(75, 300, 2540));
        uint32_t clip = GetPrinterClipSize(inst.get(), nullptr);
        EXPECT_EQ(LOWORD(clip), Units(info.clip.right - info.clip.left, 300, 2540));
        EXPECT_EQ(HIWORD(clip), Units(info.clip.bottom - info.clip.top, 300, 2540));
    }
    DestroyWindow(editor);
}

TEST(PrinterTable, IndexNotHeldGivesEmptyDescription) {
    PrinterInfo info;
    // Filled with a pattern first, so the comparison fails unless GetInfo overwrites the whole
    // struct even for an index that isn't held.
    memset(&info, 0x5A, sizeof info);
    gPrinterTable->GetInfo(PRINTER_NOINDEX, &info);
    PrinterInfo zero;
    // Set with memset and not with an initializer, because memcmp also compares padding bytes.
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&info, &zero, sizeof info), 0);
    EXPECT_EQ(gPrinterTable->Release(PRINTER_NOINDEX), 0u);
    EXPECT_FALSE(GetPrinterIC(PRINTER_NOINDEX));
    EXPECT_FALSE(GetPrinterDC(PRINTER_NOINDEX));
    EXPECT_EQ(IsSystemDefaultPrinter(PRINTER_NOINDEX), 0u);
}

TEST(PrinterTable, AttachReleaseAndReuse) {
    // A table of its own, so the indexes and counts below don't depend on the editors that use
    // gPrinterTable.
    PrinterTable table;
    uint16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(table.Attach(0x1000, &a), 1);
    EXPECT_EQ(table.Attach(0x2000, &b), 1);
    // A key seen before yields the same index, adds a reference and returns 0; a new key returns
    // 1. After the three calls a has two references and b has one.
    EXPECT_EQ(table.Attach(0x1000, &c), 0);
    EXPECT_EQ(c, a);
    EXPECT_NE(a, b);
    EXPECT_EQ(table.Count(), 2);
    PrinterInfo info;
    table.GetInfo(a, &info);
    PrinterInfo zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&info, &zero, sizeof info), 0);
    // DC, IC and the DEVMODE copy stay while references remain and go with
    // the last one.
    info.devMode = GlobalAlloc(GMEM_MOVEABLE, 64);
    table.SetInfo(a, &info);
    // Memory DCs serve here, since the table only has to keep and delete them; no printer is
    // needed.
    HDC dc = CreateCompatibleDC(nullptr), ic = CreateCompatibleDC(nullptr);
    table.SetDC(a, dc);
    table.SetIC(a, ic);
    // 0 means that references remain; the second Release below takes the last one and returns 1.
    // From then on the DEVMODE and both DCs are gone with the entry, so the test must not free or
    // delete them itself.
    EXPECT_EQ(table.Release(a), 0u);
    PrinterInfo kept;
    table.GetInfo(a, &kept);
    EXPECT_EQ(kept.devMode, info.devMode);
    EXPECT_EQ(table.GetDC(a), dc);
    EXPECT_EQ(table.GetIC(a), ic);
    EXPECT_EQ(table.Release(a), 1u);
    table.GetInfo(a, &kept);
    EXPECT_FALSE(kept.devMode);
    EXPECT_FALSE(table.GetDC(a));
    EXPECT_FALSE(table.GetIC(a));
    EXPECT_EQ(GetObjectType(dc), 0u);   // deleted
    // Both free: the highest free index is taken first.
    EXPECT_EQ(table.Release(b), 1u);
    uint16_t d = 0;
    EXPECT_EQ(table.Attach(0x3000, &d), 1);
    // Of the two free indexes the higher one is taken. Since d starts at 0, the check also shows
    // that Attach wrote it.
    EXPECT_EQ(d, 1);
    // One entry is in use, yet the count stays 2: it counts the entries made, not those held.
    EXPECT_EQ(table.Count(), 2);
    // An index beyond the table is answered with 0, like one that still has references.
    EXPECT_EQ(table.Release(7), 0u);
}

TEST(PrinterSelect, SameDevNamesAgainReportsNoChange) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    uint16_t index = IndexOf(editor);
    // A DEVNAMES of the test printer.
    const char driver[] = "wineps.drv", device[] = "KV Test Printer", port[] = "LPT1:";
    HGLOBAL dn = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8 + sizeof driver + sizeof device + sizeof port);
    uint8_t* p = (uint8_t*)GlobalLock(dn);
    DEVNAMES* h = (DEVNAMES*)p;
    h->wDriverOffset = 8;
    // sizeof counts the terminator, so the device starts at 8 + 11 = 19 and the port at 19 + 16 =
    // 35; the block takes 41 bytes in all.
    h->wDeviceOffset = (WORD)(8 + sizeof driver);
    h->wOutputOffset = (WORD)(8 + sizeof driver + sizeof device);
    memcpy(p + h->wDriverOffset, driver, sizeof driver);
    memcpy(p + h->wDeviceOffset, device, sizeof device);
    memcpy(p + h->wOutputOffset, port, sizeof port);
    GlobalUnlock(dn);
    // Neither 0 nor 1, so a call that leaves the flag unwritten is noticed.
    int changed = -1;
    {
        InstanceView inst(editor);
        EXPECT_EQ(SetPrinterFromDevNames(editor, &inst->store, inst.get(), inst->heap, dn, nullptr,
                                         index, 0, &changed), 1);
    }
    EXPECT_EQ(changed, 0);
    PrinterInfo info = InfoOf(editor);
    // Same printer and no change, but now chosen by name: the entry stops following the default
    // printer.
    EXPECT_EQ(info.flags & PRINTER_FOLLOWDEFAULT, 0);
    EXPECT_EQ(info.dpiX, 300);

    // A printer that yields no information context keeps the selection.
    p = (uint8_t*)GlobalLock(dn);
    // Both names have 15 characters, so the old terminator still ends the new one and the port
    // offset stays valid. The block was locked anew because a moveable block may change its
    // address while unlocked.
    memcpy(p + ((DEVNAMES*)p)->wDeviceOffset, "No Such Printer", 15);
    GlobalUnlock(dn);
    {
        InstanceView inst(editor);
        EXPECT_EQ(SetPrinterFromDevNames(editor, &inst->store, inst.get(), inst->heap, dn, nullptr,
                                         index, 0, &changed), 0);
    }
    PrinterInfo after = InfoOf(editor);
    EXPECT_STREQ(after.names + after.deviceOffset, "KV Test Printer");
    EXPECT_EQ(after.dpiX, 300);
    GlobalFree(dn);
    DestroyWindow(editor);
}

// A DEVNAMES block of the test printer.
HGLOBAL TestPrinterDevNames() {
    // Laid out like the block in the test above; the caller owns the result and frees it with
    // GlobalFree.
    const char driver[] = "wineps.drv", device[] = "KV Test Printer", port[] = "LPT1:";
    HGLOBAL dn = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8 + sizeof driver + sizeof device + sizeof port);
    uint8_t* p = (uint8_t*)GlobalLock(dn);
    DEVNAMES* h = (DEVNAMES*)p;
    h->wDriverOffset = 8;
    h->wDeviceOffset = (WORD)(8 + sizeof driver);
    h->wOutputOffset = (WORD)(8 + sizeof driver + sizeof device);
    memcpy(p + h->wDriverOffset, driver, sizeof driver);
    memcpy(p + h->wDeviceOffset, device, sizeof device);
    memcpy(p + h->wOutputOffset, port, sizeof port);
    GlobalUnlock(dn);
    return dn;
}

// The printer's own DEVMODE, turned to landscape.
HGLOBAL LandscapeDevMode() {
    // The result is null when the printer can't be opened, its size isn't known or the driver
    // doesn't fill the block; otherwise the caller frees it.
    HANDLE printer = nullptr;
    char name[] = "KV Test Printer";
    if (!OpenPrinterA(name, &printer, nullptr)) return nullptr;
    LONG size = DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
    HGLOBAL block = size > 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size) : nullptr;
    DEVMODEA* dm = block ? (DEVMODEA*)GlobalLock(block) : nullptr;
    if (dm && DocumentPropertiesA(nullptr, printer, name, dm, nullptr, DM_OUT_BUFFER) == IDOK) {
        dm->dmFields |= DM_ORIENTATION;
        dm->dmOrientation = DMORIENT_LANDSCAPE;
    } else if (block) {
        if (dm) GlobalUnlock(block);
        GlobalFree(block);
        block = nullptr;
        // Cleared so that the unlock below is left out for a block already unlocked and freed.
        dm = nullptr;
    }
    if (dm) GlobalUnlock(block);
    ClosePrinter(printer);
    return block;
}

TEST(PrinterSelect, TurningThePaperSwapsTheTextAreaAndKeepsTheMargins) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    uint16_t index = IndexOf(editor);
    HGLOBAL dn = TestPrinterDevNames();
    HGLOBAL mode = LandscapeDevMode();
    ASSERT_TRUE(mode);
    int changed = -1;
    {
        InstanceView inst(editor);
        // The pixel and unit values belong together at 300 dpi and 2540 units to the inch: 2000 *
        // 2540 / 300 = 16933, 3000 gives 25400 and 150 gives 1270. The turn exchanges width and
        // height in both measures and leaves the left margin as it is.
        inst->textWidthPx = 2000;
        inst->textHeightPx = 3000;
        inst->textWidthUnits = 16933;
        inst->textHeightUnits = 25400;
        inst->leftMarginPx = 150;
        inst->leftMarginUnits = 1270;
        EXPECT_EQ(SetPrinterFromDevNames(editor, &inst->store, inst.get(), inst->heap, dn, mode,
                                         index, 0, &changed), 1);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(inst->textWidthPx, 3000);
        EXPECT_EQ(inst->textHeightPx, 2000);
        EXPECT_EQ(inst->textWidthUnits, 25400);
        EXPECT_EQ(inst->textHeightUnits, 16933);
        EXPECT_EQ(inst->leftMarginPx, 150);
        EXPECT_EQ(inst->leftMarginUnits, 1270);
    }
    PrinterInfo info = InfoOf(editor);
    EXPECT_EQ(info.flags & PRINTER_LANDSCAPE, PRINTER_LANDSCAPE);
    EXPECT_EQ(info.pageX, 3508);
    EXPECT_EQ(info.pageY, 2479);
    // The entry holds its own copy of the caller's DEVMODE.
    EXPECT_TRUE(info.devMode);
    EXPECT_NE(info.devMode, mode);
    // Back to the portrait default: swapped again.
    {
        InstanceView inst(editor);
        // With no DEVMODE the printer's own portrait set-up applies, which counts as a change
        // because the entry was landscape.
        EXPECT_EQ(SetPrinterFromDevNames(editor, &inst->store, inst.get(), inst->heap, dn, nullptr,
                                         index, 0, &changed), 1);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(inst->textWidthPx, 2000);
        EXPECT_EQ(inst->textHeightPx, 3000);
    }
    info = InfoOf(editor);
    EXPECT_EQ(info.flags & PRINTER_LANDSCAPE, 0);
    EXPECT_FALSE(info.devMode);
    EXPECT_EQ(info.pageX, 2479);
    GlobalFree(mode);
    GlobalFree(dn);
    DestroyWindow(editor);
}

TEST(PrinterSelect, NamesTooLongForTheFieldAreRefused) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    uint16_t index = IndexOf(editor);
    char longName[60];
    memset(longName, 'P', sizeof longName - 1);
    longName[sizeof longName - 1] = 0;
    // The device name has 59 characters and a terminator, so the names lie at 8, 19 and 79 and the
    // block takes 8 + 11 + 60 + 6 = 85 bytes. It is well formed, so the offsets can't be the
    // reason for the refusal.
    HGLOBAL dn = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8 + 11 + sizeof longName + 6);
    uint8_t* p = (uint8_t*)GlobalLock(dn);
    DEVNAMES* h = (DEVNAMES*)p;
    h->wDriverOffset = 8;
    h->wDeviceOffset = 8 + 11;
    h->wOutputOffset = (WORD)(8 + 11 + sizeof longName);
    memcpy(p + 8, "wineps.drv", 11);
    memcpy(p + h->wDeviceOffset, longName, sizeof longName);
    memcpy(p + h->wOutputOffset, "LPT1:", 6);
    GlobalUnlock(dn);
    int changed = -1;
    {
        InstanceView inst(editor);
        EXPECT_EQ(SetPrinterFromDevNames(editor, &inst->store, inst.get(), inst->heap, dn, nullptr,
                                         index, 0, &changed), 0);
    }
    PrinterInfo info = InfoOf(editor);
    EXPECT_STREQ(info.names + info.deviceOffset, "KV Test Printer");
    GlobalFree(dn);
    DestroyWindow(editor);
}

TEST(PrinterSelect, DriverModuleWithoutEntryGivesNoDevMode) {
    // "wineps.drv.DRV" does not exist; the spooler's module is never called.
    EXPECT_FALSE(GetDriverDefaultDevMode("wineps.drv", "KV Test Printer", "LPT1:"));
    EXPECT_FALSE(GetDriverDefaultDevMode("winspool", "KV Test Printer", "LPT1:"));
    // Empty and null names also just give a null result.
    EXPECT_FALSE(GetDriverDefaultDevMode("", "KV Test Printer", "LPT1:"));
    EXPECT_FALSE(GetDriverDefaultDevMode(nullptr, nullptr, nullptr));
}

// Editors that record LX_PRINTERCHANGED before their own procedure runs.
std::vector<HWND> gPrinterChanged;
LRESULT CALLBACK RecordPrinterChanged(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Each message goes on to LexaroWndFn, so the editors work and are destroyed as usual. The
    // procedure is put in after creation, and the test clears the shared list before each
    // broadcast.
    if (msg == 0x598) gPrinterChanged.push_back(w);
    return LexaroWndFn(w, msg, wp, lp);
}

TEST(PrinterTable, BroadcastReachesTheEditorsOfTheSameModule) {
    ParentRecorder parent;
    HWND first = MakeEditor(parent.hwnd());
    HWND second = MakeEditor(parent.hwnd());
    // The kernel32 handle serves only as a second module handle, different from that of the first
    // two editors.
    HWND other = MakeEditor(parent.hwnd(), 0, GetModuleHandleA("kernel32.dll"));
    ASSERT_TRUE(first && second && other);
    for (HWND w : {first, second, other})
        SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)&RecordPrinterChanged);
    gPrinterChanged.clear();
    BroadcastPrinterChange(second);
    // The sender is reached as well, and first comes before second although second sent it.
    EXPECT_EQ(gPrinterChanged, (std::vector<HWND>{first, second}));
    gPrinterChanged.clear();
    BroadcastPrinterChange(other);
    EXPECT_EQ(gPrinterChanged, std::vector<HWND>{other});
    for (HWND w : {first, second, other}) DestroyWindow(w);
}

// Removes the profile's default printer for the life of the guard and puts it
// back on every path.
class NoDefaultPrinter {
public:
    NoDefaultPrinter() {
        GetProfileStringA("windows", "device", "", saved_, sizeof saved_);
        // A null value deletes the entry, which leaves the profile without a default printer.
        WriteProfileStringA("windows", "device", nullptr);
    }
    // With nothing saved the entry is deleted rather than written as an empty one.
    ~NoDefaultPrinter() { WriteProfileStringA("windows", "device", saved_[0] ? saved_ : nullptr); }
    const char* saved() const { return saved_; }
private:
    char saved_[256];
};

// Losing the default printer: LXN_NOPRINTER first and once, then the
// re-measuring of a printer change (fonts rebuilt once).
void ExpectLostPrinterCodes(const std::vector<UINT>& codes) {
    // An ASSERT leaves only this function, so the caller's checks still run; here it keeps front()
    // from being called on an empty vector.
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), (UINT)LXN_NOPRINTER);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_NOPRINTER), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_FONTSCHANGED), 1);
}

TEST(NoPrinterExclusive, ScreenStandsInAndTheParentHearsOfIt) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_EQ(InfoOf(editor).dpiX, 300);
    parent.clear();
    {
        NoDefaultPrinter guard;
        ASSERT_TRUE(guard.saved()[0]);
        char now[64];
        GetProfileStringA("windows", "device", "", now, sizeof now);
        ASSERT_STREQ(now, "");
        SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
        // The parent hears of the lost printer first; the editor then
        // measures again for the screen standing in (its fonts are rebuilt).
        ExpectLostPrinterCodes(parent.codes());
        PrinterInfo info = InfoOf(editor);
        EXPECT_EQ(info.dpiX, ScreenDpi(LOGPIXELSX));
        EXPECT_EQ(info.dpiY, ScreenDpi(LOGPIXELSY));
        // The screen is measured against itself, so the scale is one to one: 1000 thousandths.
        EXPECT_EQ(info.scaleX, 1000u);
        EXPECT_EQ(info.scaleY, 1000u);
        EXPECT_EQ(info.flags & PRINTER_FOLLOWDEFAULT, PRINTER_FOLLOWDEFAULT);
        EXPECT_FALSE(GetPrinterIC(IndexOf(editor)));
        {
            InstanceView inst(editor);
            EXPECT_EQ(GetPrinterPageSize(inst.get(), nullptr), 0u);
            EXPECT_EQ(GetPrinterOffset(inst.get(), nullptr), 0u);
            EXPECT_EQ(GetPrinterClipSize(inst.get(), nullptr), 0u);
        }

        // A new module's first editor starts without a printer.
        parent.clear();
        // The first editor of another module has no earlier selection to share, so the selection
        // runs during creation and the parent hears of the missing printer then.
        HWND other = MakeEditor(parent.hwnd(), 0, GetModuleHandleA("kernel32.dll"));
        ASSERT_TRUE(other);
        std::vector<UINT> codes = parent.codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_NOPRINTER), 1);
        PrinterInfo fresh = InfoOf(other);
        EXPECT_EQ(fresh.dpiX, ScreenDpi(LOGPIXELSX));
        EXPECT_EQ(fresh.scaleX, 1000u);
        EXPECT_EQ(fresh.scaleY, 1000u);
        EXPECT_EQ(fresh.height12, ScreenDpi(LOGPIXELSY) * 12 / 72);
        DestroyWindow(other);
        // A section other than "windows" changes nothing.
        parent.clear();
        SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"intl");
        EXPECT_TRUE(parent.notes.empty());
    }
    // The printer back in the profile: the editor follows it again.
    parent.clear();
    // The guard has gone and its destructor has restored the entry, so this message finds the
    // printer again. The capital W shows that the section name is compared without regard to case.
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"Windows");
    {
        // Nothing failed; the editor measured again for the printer.
        std::vector<UINT> codes = parent.codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_NOPRINTER), 0);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_FONTSCHANGED), 1);
    }
    PrinterInfo back = InfoOf(editor);
    EXPECT_EQ(back.dpiX, 300);
    EXPECT_EQ(back.pageX, 2479);
    EXPECT_EQ(back.scaleX, (uint32_t)(300 * 1000 / ScreenDpi(LOGPIXELSX)));
    DestroyWindow(editor);
}

// A profile device too long for the names field is never cut short (that
// would name another printer): it counts as no default printer.
TEST(NoPrinterExclusive, OverlongProfileDeviceCountsAsNoPrinter) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    parent.clear();
    {
        NoDefaultPrinter guard;
        std::string value = std::string(60, 'K') + ",wineps.drv,LPT1:";
        // Written while the guard lives, so its destructor replaces this value with the saved one.
        WriteProfileStringA("windows", "device", value.c_str());
        SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
        ExpectLostPrinterCodes(parent.codes());
        PrinterInfo info = InfoOf(editor);
        EXPECT_EQ(info.scaleX, 1000u);
        EXPECT_STREQ(info.names + info.deviceOffset, "");
    }
    SendMessageA(editor, WM_WININICHANGE, 0, (LPARAM)"windows");
    EXPECT_EQ(InfoOf(editor).dpiX, 300);
    DestroyWindow(editor);
}

}  // namespace
