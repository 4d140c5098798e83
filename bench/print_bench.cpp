// Pagination and printing speed: generated documents of 1 MB and 10 MB are
// paginated on the test printer's A4 page; a document of about 100 pages is
// printed to the PostScript printer (its port pointed at a file). Beside
// them, Wine's RichEdit 2.0 on the same 1 MB text: its EM_FORMATRANGE does
// not lay out pages under Wine 8, so its figure is a page walk over its own
// line positions (EM_LINEINDEX, EM_POSFROMCHAR) at the same page height in
// screen pixels, which is the work a page break search has to do there.
//   scripts/bench print_bench
#include <windows.h>
#include <psapi.h>
#include <richedit.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "bench/bench_util.h"
#include "bench/rtf_gen.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {

void Figure(const char* name, double value, const char* unit) { printf("%s %.3f %s\n", name, value, unit); }

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND MakeParent(HINSTANCE self) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "PrintBenchParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "PrintBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, self,
                           nullptr);
}

// A temporary file of this process only.
std::string UniqueTempPath(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "kvprintbench_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

HWND MakeEditor(HWND parent, HINSTANCE self) {
    HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent, (HMENU)(UINT_PTR)3232,
                                  self, nullptr);
    // Word wrap at the page's text width, 2 cm margins on the printer's paper.
    SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
    SendMessageA(editor, LX_SETMARGINS, 0, (LPARAM)(2000 | 2000u << 16));
    SendMessageA(editor, LX_SETRIGHTBOTTOMMARGINS, 0, (LPARAM)(2000 | 2000u << 16));
    return editor;
}

// The peer's page walk over its line positions; pages counted.
double PeerPageWalk(HWND parent, HINSTANCE self, const std::string& rtf, int pageHeight, int textWidth, int* pages) {
    *pages = 0;
    if (!LoadLibraryA("riched20.dll")) return -1;
    HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, textWidth, pageHeight, parent,
                                nullptr, self, nullptr);
    if (!edit) return -1;
    SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    StreamSource src{&rtf, 0};
    EDITSTREAM es = {};
    es.dwCookie = (DWORD_PTR)&src;
    es.pfnCallback = StreamIn;
    SendMessageA(edit, EM_STREAMIN, SF_RTF, (LPARAM)&es);
    double t0 = Now();
    LRESULT lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    int pageTop = 0, count = 1;
    for (LRESULT i = 0; i < lines; ++i) {
        LRESULT ch = SendMessageA(edit, EM_LINEINDEX, (WPARAM)i, 0);
        POINTL pt = {};
        // The point form: the packed 16-bit form wraps past 32,767 pixels.
        SendMessageA(edit, EM_POSFROMCHAR, (WPARAM)&pt, ch);
        if (pt.y - pageTop > pageHeight) {
            pageTop = pt.y;
            ++count;
        }
    }
    double seconds = Now() - t0;
    *pages = count;
    // What its page layout for a printer answers here: the first page's end.
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    std::string d = device;
    size_t c1 = d.find(','), c2 = d.find(',', c1 + 1);
    HDC printer = c2 != std::string::npos ? CreateDCA(d.substr(c1 + 1, c2 - c1 - 1).c_str(), d.substr(0, c1).c_str(),
                                                      d.substr(c2 + 1).c_str(), nullptr) : nullptr;
    if (printer) {
        FORMATRANGE fr = {};
        fr.hdc = fr.hdcTarget = printer;
        fr.rc = {1134, 1134, 11906 - 1134, 16838 - 1134};
        fr.rcPage = {0, 0, 11906, 16838};
        fr.chrg.cpMin = 0;
        fr.chrg.cpMax = -1;
        LRESULT end = SendMessageA(edit, EM_FORMATRANGE, FALSE, (LPARAM)&fr);
        SendMessageA(edit, EM_FORMATRANGE, FALSE, 0);
        Figure("richedit20_formatrange_first_page_end", (double)end, "chars");
        Figure("richedit20_text_length", (double)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), "chars");
        DeleteDC(printer);
    }
    DestroyWindow(edit);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    HWND parent = MakeParent(self);
    const bool peerOnly = argc > 1 && strcmp(argv[1], "--peer") == 0;
    const size_t kSizes[] = {1u << 20, 10u << 20};
    const char* kNames[] = {"1mb", "10mb"};
    std::string rtf1;
    for (int i = 0; i < 2; ++i) {
        std::string doc = rtfgen::Generate(kSizes[i], 20261226u);
        if (i == 0) rtf1 = doc;
        if (peerOnly) break;
        std::string path = UniqueTempPath(i == 0 ? "p1.rtf" : "p10.rtf");
        if (!WriteAll(path, doc)) return 1;
        HWND editor = MakeEditor(parent, self);
        SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str());
        SendMessageA(editor, LX_SETMARGINS, 0, (LPARAM)(2000 | 2000u << 16));
        SendMessageA(editor, LX_SETRIGHTBOTTOMMARGINS, 0, (LPARAM)(2000 | 2000u << 16));
        double t0 = Now();
        SendMessageA(editor, LX_PAGINATE, 0, 0);
        double seconds = Now() - t0;
        char name[96];
        snprintf(name, sizeof name, "editor_paginate_%s_time", kNames[i]);
        Figure(name, seconds, "s");
        snprintf(name, sizeof name, "editor_paginate_%s_pages", kNames[i]);
        Figure(name, (double)(HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)) + 1), "pages");
        snprintf(name, sizeof name, "editor_paginate_%s_lines", kNames[i]);
        Figure(name, (double)SendMessageA(editor, LX_GETLINECOUNT, 0, 0), "lines");
        // Background steps, one per message, to the end.
        SendMessageA(editor, WM_SETTEXT, 0, 0);
        SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str());
        t0 = Now();
        PostMessageA(editor, LX_PAGINATESTEP, 0, 0);
        MSG msg;
        long steps = 0;
        while (PeekMessageA(&msg, editor, LX_PAGINATESTEP, LX_PAGINATESTEP, PM_REMOVE)) {
            DispatchMessageA(&msg);
            ++steps;
        }
        seconds = Now() - t0;
        snprintf(name, sizeof name, "editor_paginate_background_%s_time", kNames[i]);
        Figure(name, seconds, "s");
        snprintf(name, sizeof name, "editor_paginate_background_%s_per_step", kNames[i]);
        Figure(name, steps ? seconds * 1e6 / steps : 0, "us");
        DestroyWindow(editor);
        DeleteFileA(path.c_str());
    }
    if (!peerOnly) Figure("editor_paginate_peak_working_set", PeakMb(), "MB");

    // About 100 pages of plain lines, printed to the PostScript printer.
    if (!peerOnly) {
        std::string text;
        for (int i = 0; i < 6300; ++i) text += "Linea " + std::to_string(i) + " de la prueba de impresion\r\n";
        HWND editor = MakeEditor(parent, self);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        SendMessageA(editor, LX_PAGINATE, 0, 0);
        int pages = HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)) + 1;
        HKEY key;
        char old[MAX_PATH] = {};
        DWORD size = sizeof old;
        std::string unixPath = "/tmp/kvprintbench_" + std::to_string(GetCurrentProcessId()) + ".ps";
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegQueryValueExA(key, "LPT1:", nullptr, nullptr, (BYTE*)old, &size);
            RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)unixPath.c_str(), (DWORD)unixPath.size() + 1);
            double t0 = Now();
            LRESULT ok = SendMessageA(editor, LX_PRINT, 4, 0);
            double seconds = Now() - t0;
            RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)old, (DWORD)strlen(old) + 1);
            RegCloseKey(key);
            Figure("editor_print_pages", pages, "pages");
            Figure("editor_print_result", (double)ok, "-");
            Figure("editor_print_time", seconds, "s");
            Figure("editor_print_per_page", pages ? seconds * 1000 / pages : 0, "ms");
        }
        std::string dos = "Z:" + unixPath;
        for (char& c : dos) if (c == '/') c = '\\';
        DeleteFileA(dos.c_str());
        DestroyWindow(editor);
    }

    // The peer on the 1 MB text: A4 less 2 cm margins at the screen's resolution.
    HDC screen = GetDC(nullptr);
    int dpiY = GetDeviceCaps(screen, LOGPIXELSY), dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    int pageHeight = (int)((29.7 - 4.0) / 2.54 * dpiY), textWidth = (int)((21.0 - 4.0) / 2.54 * dpiX);
    int peerPages = 0;
    double peer = PeerPageWalk(parent, self, rtf1, pageHeight, textWidth, &peerPages);
    if (peer >= 0) {
        Figure("richedit20_pagewalk_1mb_time", peer, "s");
        Figure("richedit20_pagewalk_1mb_pages", peerPages, "pages");
    } else {
        printf("richedit20_pagewalk_1mb unavailable -\n");
    }
    return 0;
}
