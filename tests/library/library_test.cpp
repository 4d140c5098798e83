// kvrtc60.dll as the host sees it: loading, its classes, its entry points,
// its imports from the runtime, and the test prefix's printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <set>
#include <string>
#include "tests/common/recorder.h"
#include "print/printer_table.h"

namespace {

struct ClassCase {
    const char* name;
    UINT style;
    int wndExtra;
    bool arrowCursor;
    int brush;      // stock object, -1 for none
    bool built;     // the class's window procedure is part of this build
};

// The library's own eight classes.
const ClassCase kClasses[] = {
    {"KVRTC60", 0x4008, 8, true, LTGRAY_BRUSH, false},
    {"RUVEV", 0x4000, 4, false, -1, true},
    {"KV60IconBar", 0x4008, 4, true, LTGRAY_BRUSH, true},
    {"KV60ToolsRuler", 0x4008, 4, true, LTGRAY_BRUSH, true},
    {"KV60ToolsStatus", 0x4000, 4, true, LTGRAY_BRUSH, true},
    {"KV60ToolsPane", 0x400B, 4, false, WHITE_BRUSH, true},
    {"KV60ToolsButton", 0x4000, 4, true, LTGRAY_BRUSH, true},
    {"KV60ToolsTab", 0x4000, 4, true, LTGRAY_BRUSH, true},
};

class Library : public testing::Test {
protected:
    void SetUp() override
    {
        dll = LoadLibraryA("kvrtc60.dll");
        ASSERT_NE(dll, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (dll) FreeLibrary(dll);
    }
    HMODULE dll = nullptr;
};

TEST_F(Library, RegistersItsClassesWithTheirAttributes)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        WNDCLASSA wc = {};
        BOOL found = GetClassInfoA(dll, c.name, &wc);
        ASSERT_EQ(found != FALSE, c.built);
        if (!found) continue;
        EXPECT_EQ(wc.style, c.style);
        EXPECT_EQ(wc.cbWndExtra, c.wndExtra);
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.hIcon, nullptr);
        EXPECT_EQ(wc.lpszMenuName, nullptr);
        EXPECT_EQ(wc.hCursor, c.arrowCursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr);
        EXPECT_EQ(wc.hbrBackground, c.brush >= 0 ? (HBRUSH)GetStockObject(c.brush) : nullptr);
        // Global classes are found from any module.
        EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), c.name, &wc));
    }
}

// The editor's four classes.
struct EditorClassCase {
    const char* name;
    UINT style;
    int wndExtra;
    LPCSTR cursor;
    int brush;
};
const EditorClassCase kEditorClasses[] = {
    {"KV60VeveRazuDizi", CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS, 4, IDC_IBEAM, WHITE_BRUSH},
    {"KV60Preview", CS_GLOBALCLASS, 8, IDC_ARROW, LTGRAY_BRUSH},
    {"KV60PreviewMonitor", CS_GLOBALCLASS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW, 8, IDC_ARROW, WHITE_BRUSH},
    {"KV60ProtectEdit", CS_GLOBALCLASS | CS_OWNDC, 4, IDC_IBEAM, LTGRAY_BRUSH},
};

TEST_F(Library, RegistersTheEditorClassesWithTheirAttributes)
{
    for (const EditorClassCase& c : kEditorClasses) {
        SCOPED_TRACE(c.name);
        WNDCLASSA wc = {};
        ASSERT_TRUE(GetClassInfoA(dll, c.name, &wc));
        EXPECT_EQ(wc.style, c.style);
        EXPECT_EQ(wc.cbWndExtra, c.wndExtra);
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.lpszMenuName, nullptr);
        EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, c.cursor));
        EXPECT_EQ(wc.hbrBackground, (HBRUSH)GetStockObject(c.brush));
        EXPECT_EQ(wc.hInstance, dll);
    }
    // The editor's window procedure is the exported one.
    WNDCLASSA wc = {};
    ASSERT_TRUE(GetClassInfoA(dll, "KV60VeveRazuDizi", &wc));
    EXPECT_EQ((void*)wc.lpfnWndProc, (void*)GetProcAddress(dll, "LexaroWndFn"));
}

TEST_F(Library, IconBarEntriesAreExportedAndItsClassUsesThem)
{
    for (const char* name : {"LXIconBarWndFn", "LXIconNameComboWndFn", "LXIconNameListWndFn", "LXIconSizeComboWndFn",
                             "EnumFuncFonts", "EnumFuncSizes"})
        EXPECT_NE(GetProcAddress(dll, name), nullptr) << name;
    WNDCLASSA wc = {};
    ASSERT_TRUE(GetClassInfoA(dll, "KV60IconBar", &wc));
    EXPECT_EQ((void*)wc.lpfnWndProc, (void*)GetProcAddress(dll, "LXIconBarWndFn"));
    // A bar made from the library's class has its children and its glyphs.
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 40, nullptr, nullptr, nullptr, nullptr);
    HWND bar = CreateWindowExA(0, "KV60IconBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 800, 32, top, (HMENU)3240,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(bar, nullptr);
    for (int id = 3232; id <= 3240; ++id) EXPECT_NE(GetDlgItem(bar, id), nullptr) << id;
    EXPECT_GT(SendMessageA(GetDlgItem(bar, 3239), CB_GETCOUNT, 0, 0), 0);
    DestroyWindow(top);
}

// The print job's abort procedure and printing dialog procedure are entries a
// caller can hand to the system itself: both are exported by their names.
TEST_F(Library, PrintJobProceduresAreExported)
{
    auto abort = ProcAs<BOOL(CALLBACK*)(HDC, int)>(dll, "PrinterAbortProc");
    auto dialog = ProcAs<INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM)>(dll, "PrinterDlgProc");
    ASSERT_NE(abort, nullptr);
    ASSERT_NE(dialog, nullptr);
    // Callee-cleaned: a wrong argument size would unbalance the stack here.
    EXPECT_EQ(TRUE, abort(nullptr, 0)) << "no print job is cancelled";
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(0, dialog(top, WM_MOUSEMOVE, 0, 0)) << "a message it does not handle";
    DestroyWindow(top);
    EXPECT_EQ(nullptr, GetProcAddress(dll, "PrinterAbortProc@8"));
}

TEST_F(Library, UnloadRemovesEveryClass)
{
    FreeLibrary(dll);
    dll = nullptr;
    for (const ClassCase& c : kClasses) {
        WNDCLASSA wc;
        EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), c.name, &wc)) << c.name;
    }
    for (const char* name : {"KV60VeveRazuDizi", "KV60Preview", "KV60PreviewMonitor", "KV60ProtectEdit"}) {
        WNDCLASSA wc;
        EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) << name;
    }
}

TEST_F(Library, ReloadRegistersAgain)
{
    FreeLibrary(dll);
    dll = LoadLibraryA("kvrtc60.dll");
    ASSERT_NE(dll, nullptr);
    for (const ClassCase& c : kClasses) {
        WNDCLASSA wc;
        EXPECT_EQ(GetClassInfoA(dll, c.name, &wc) != FALSE, c.built) << c.name;
    }
}

DWORD WINAPI IdleThread(LPVOID) { return 0; }

TEST_F(Library, ThreadAttachAndDetachLeaveTheClasses)
{
    HANDLE t = CreateThread(nullptr, 0, IdleThread, nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    for (const ClassCase& c : kClasses) {
        WNDCLASSA wc;
        EXPECT_EQ(GetClassInfoA(dll, c.name, &wc) != FALSE, c.built) << c.name;
    }
    EXPECT_NE(LoadCursorA(dll, "SPLITV_CURSOR"), nullptr);
}

TEST_F(Library, SplitterCursorsLoadFromItsResources)
{
    for (const char* name : {"SPLITH_CURSOR", "SPLITV_CURSOR", "SPLITX_CURSOR"}) {
        HCURSOR c = LoadCursorA(dll, name);
        EXPECT_NE(c, nullptr) << name;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(c, &info)) << name;
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 15u);
        EXPECT_EQ(info.yHotspot, 15u);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

TEST_F(Library, EntryPoints)
{
    auto version = ProcAs<DWORD(WINAPI*)()>(dll, "LexaroVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 0x400DFu);

    auto info = ProcAs<DWORD(WINAPI*)()>(dll, "LexaroInfo");
    auto style = ProcAs<DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD)>(dll, "LexaroStyle");
    auto dlgfn = ProcAs<DWORD(WINAPI*)(DWORD, DWORD, DWORD, DWORD)>(dll, "LexaroDlgFn");
    auto flags = ProcAs<DWORD(WINAPI*)(DWORD, DWORD, DWORD)>(dll, "LexaroFlags");
    auto paginate = ProcAs<void(WINAPI*)(DWORD, DWORD, DWORD, DWORD)>(dll, "PaginateFunc");
    auto wep = ProcAs<void(WINAPI*)(int)>(dll, "WEP");
    ASSERT_TRUE(info && style && dlgfn && flags && paginate && wep);
    EXPECT_EQ(info(), 0u);
    EXPECT_EQ(style(1, 2, 3, 4), 0u);
    EXPECT_EQ(dlgfn(1, 2, 3, 4), 0u);
    EXPECT_EQ(flags(1, 2, 3), 0u);
    // Callee-cleaned: a wrong argument size would unbalance the stack here.
    paginate(1, 2, 3, 4);
    wep(0);
    EXPECT_EQ(version(), 0x400DFu);
    // No decorated names are exported.
    EXPECT_EQ(GetProcAddress(dll, "LexaroVersion@0"), nullptr);
    EXPECT_EQ(GetProcAddress(dll, "_LexaroVersion@0"), nullptr);
}

// Walks the loaded library's import descriptors for KVVM60.dll.
std::set<WORD> OrdinalsImportedFrom(HMODULE module, const char* dllName, bool* anyByName)
{
    std::set<WORD> out;
    *anyByName = false;
    auto base = (const BYTE*)module;
    auto dos = (const IMAGE_DOS_HEADER*)base;
    auto nt = (const IMAGE_NT_HEADERS32*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto imp = (const IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); imp->Name; ++imp) {
        if (_stricmp((const char*)(base + imp->Name), dllName) != 0) continue;
        auto thunk = (const IMAGE_THUNK_DATA32*)(base + imp->OriginalFirstThunk);
        for (; thunk->u1.Ordinal; ++thunk) {
            if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal))
                out.insert((WORD)IMAGE_ORDINAL32(thunk->u1.Ordinal));
            else
                *anyByName = true;
        }
    }
    return out;
}

TEST_F(Library, ImportsTheRuntimeByOrdinal)
{
    bool byName = false;
    std::set<WORD> ords = OrdinalsImportedFrom(dll, "KVVM60.dll", &byName);
    EXPECT_FALSE(byName);
    for (WORD o : {5770, 5791, 5335, 5336}) EXPECT_TRUE(ords.count(o)) << o;
}

TEST(HostStandIn, FileOpenerAndItsFailureSwitch)
{
    HMODULE vm = LoadLibraryA("KVVM60.dll");
    ASSERT_NE(vm, nullptr);
    auto open = ProcAs<HFILE(WINAPI*)(LPCSTR, OFSTRUCT*, UINT)>(vm, MAKEINTRESOURCEA(5770));
    auto fail = ProcAs<void(WINAPI*)(BOOL)>(vm, MAKEINTRESOURCEA(7000));
    ASSERT_TRUE(open && fail);
    EXPECT_EQ(GetProcAddress(vm, "HostVmOpenFile"), nullptr);   // ordinal only

    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "KV", 0, path);
    OFSTRUCT of = {};
    HFILE f = open(path, &of, OF_CREATE | OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
    _lclose(f);

    fail(TRUE);
    EXPECT_EQ(open(path, &of, OF_READ), HFILE_ERROR);
    fail(FALSE);
    f = open(path, &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[4] = {};
    EXPECT_EQ(_lread(f, buf, 3), 3u);
    EXPECT_STREQ(buf, "abc");
    _lclose(f);
    EXPECT_GE(open(path, &of, OF_DELETE), 0);
    EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
    FreeLibrary(vm);
}

TEST(TestPrinter, IsTheDefaultPrinterAt300Dpi)
{
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    std::string dev(device);
    ASSERT_EQ(dev.rfind("KV Test Printer,", 0), 0u) << dev;
    std::string driver = dev.substr(dev.find(',') + 1);
    std::string port = driver.substr(driver.find(',') + 1);
    driver = driver.substr(0, driver.find(','));
    EXPECT_EQ(driver, "wineps.drv");
    EXPECT_EQ(port, "LPT1:");

    HDC ic = CreatePrinterContext(true, driver.c_str(), "KV Test Printer", port.c_str(), nullptr);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 300);
    POINT size = {}, offset = {};
    EXPECT_GT(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
    EXPECT_EQ(size.x, 2479);
    EXPECT_EQ(size.y, 3508);
    EXPECT_GT(Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    EXPECT_EQ(offset.x, 75);
    EXPECT_EQ(offset.y, 75);
    DeleteDC(ic);
}

}  // namespace
