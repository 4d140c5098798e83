// The native format beside RTF on one 10 MB document, all in one run: the
// generated RTF document is loaded with the editor's RTF load, saved as RTF
// and as a native document, the native file is loaded back and saved again,
// and the editor's RTF file is loaded back beside it.
//   scripts/bench native_bench
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "bench/rtf_gen.h"
#include "bench/bench_util.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {



// Gives the size in units of 1,048,576 bytes, or -1 when the attributes can't be read, so a save
// that left no file shows up as a negative size and rate. Only the low 32 bits of the size are
// used, which covers files below 4 GB.
double FileMb(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return -1;
    return (double)a.nFileSizeLow / (1024.0 * 1024.0);
}

// Notifications from the editors end in the default handling, so the parent adds next to no work
// to the timed calls.
LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Three decimals for every figure: a time under half a millisecond prints as 0.000.
void Figure(const char* name, double value, const char* unit) { printf("%s %.3f %s\n", name, value, unit); }

}  // namespace

int main() {
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "NativeBenchParent";
    RegisterClassA(&wc);
    // Neither the parent nor the editors get WS_VISIBLE, so drawing on screen is no part of the
    // times.
    HWND parent = CreateWindowExA(0, "NativeBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  self, nullptr);
    std::string rtf = TempPath("kvnative10.rtf"), lxd = TempPath("kvnative10.lxd"), again = TempPath("kvnative10b.lxd");
    std::string rtfOut = TempPath("kvnative10out.rtf");
    // 10u << 20 is 10,485,760 bytes, which FileMb would report as 10.000.
    std::string doc = rtfgen::Generate(10u << 20, 20261229u);
    FILE* f = fopen(rtf.c_str(), "wb");
    if (!f || fwrite(doc.data(), 1, doc.size(), f) != doc.size()) return 1;
    // Closing flushes the buffered tail; before that, the size and the load below could see a
    // shortened file.
    fclose(f);
    Figure("rtf_10mb_size", FileMb(rtf), "MB");

    // For a child window the menu argument is its control id, hence the cast number; each editor
    // has its own.
    HWND a = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent, (HMENU)3232, self, nullptr);
    HWND b = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent, (HMENU)3233, self, nullptr);
    double t0 = Now();
    // SendMessageA returns only once the editor has handled the message, so the clock difference
    // spans the whole load.
    LRESULT r = SendMessageA(a, LX_LOADRTFFILE, 0, (LPARAM)rtf.c_str());
    double rtfLoad = Now() - t0;
    Figure("editor_load_rtf_10mb_result", (double)r, "-");
    Figure("editor_load_rtf_10mb_time", rtfLoad, "s");
    // The reference length for both reloads below. A double holds such a count exactly, so casting
    // it back to LRESULT for the comparison loses nothing.
    double chars = (double)SendMessageA(a, WM_GETTEXTLENGTH, 0, 0);
    Figure("editor_load_rtf_10mb_chars", chars, "chars");

    t0 = Now();
    r = SendMessageA(a, LX_SAVENATIVEFILE, OF_CREATE | OF_READWRITE, (LPARAM)lxd.c_str());
    double save = Now() - t0;
    Figure("editor_save_native_result", (double)r, "-");
    Figure("editor_save_native_time", save, "s");
    Figure("editor_save_native_size", FileMb(lxd), "MB");
    // The rate is 0 if the clock did not advance; 12 MB in 0.5 s gives 24.000.
    Figure("editor_save_native_rate", save > 0 ? FileMb(lxd) / save : 0, "MB/s");

    // With any leftover file gone, the size printed below can only come from this save.
    DeleteFileA(rtfOut.c_str());
    t0 = Now();
    r = SendMessageA(a, LX_SAVERTFFILE, OF_CREATE | OF_READWRITE | OF_SHARE_DENY_NONE, (LPARAM)rtfOut.c_str());
    double rtfSave = Now() - t0;
    Figure("editor_save_rtf_result", (double)r, "-");
    Figure("editor_save_rtf_time", rtfSave, "s");
    Figure("editor_save_rtf_size", FileMb(rtfOut), "MB");
    Figure("editor_save_rtf_rate", rtfSave > 0 ? FileMb(rtfOut) / rtfSave : 0, "MB/s");
    // Above 1 means the RTF save took longer: 0.6 s against 0.2 s prints 3.000. Without a
    // measurable native time the line is left out.
    if (save > 0) Figure("rtf_save_over_native_save_time_ratio", rtfSave / save, "x");

    t0 = Now();
    // The load goes into the second editor, which has held no document yet.
    r = SendMessageA(b, LX_LOADNATIVEFILE, 0, (LPARAM)lxd.c_str());
    double load = Now() - t0;
    Figure("editor_load_native_result", (double)r, "-");
    Figure("editor_load_native_time", load, "s");
    Figure("editor_load_native_rate", load > 0 ? FileMb(lxd) / load : 0, "MB/s");
    // Compares lengths only, so 1 does not prove that the text or formatting is the same.
    Figure("editor_load_native_chars_equal", SendMessageA(b, WM_GETTEXTLENGTH, 0, 0) == (LRESULT)chars ? 1 : 0, "-");
    if (load > 0) Figure("rtf_load_over_native_load_time_ratio", rtfLoad / load, "x");

    t0 = Now();
    r = SendMessageA(b, LX_SAVENATIVEFILE, OF_CREATE | OF_READWRITE, (LPARAM)again.c_str());
    Figure("editor_save_native_again_time", Now() - t0, "s");
    // The loaded document is re-fitted to its text width, so its lines may
    // break elsewhere than the RTF-loaded ones did.
    Figure("editor_save_native_again_size", FileMb(again), "MB");

    // The editor's own RTF file loaded back, beside the native load.
    HWND c = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent, (HMENU)3234, self, nullptr);
    t0 = Now();
    r = SendMessageA(c, LX_LOADRTFFILE, 0, (LPARAM)rtfOut.c_str());
    double rtfAgain = Now() - t0;
    Figure("editor_load_saved_rtf_result", (double)r, "-");
    Figure("editor_load_saved_rtf_time", rtfAgain, "s");
    Figure("editor_load_saved_rtf_chars_equal", SendMessageA(c, WM_GETTEXTLENGTH, 0, 0) == (LRESULT)chars ? 1 : 0, "-");
    // Here the numerator is the load of the editor's own RTF output, while the earlier ratio used
    // the generated document.
    if (load > 0) Figure("saved_rtf_load_over_native_load_time_ratio", rtfAgain / load, "x");
    DestroyWindow(c);

    DestroyWindow(a);
    DestroyWindow(b);
    DestroyWindow(parent);
    // The files can go only now, since the last load still read one of them.
    DeleteFileA(rtf.c_str());
    DeleteFileA(lxd.c_str());
    DeleteFileA(again.c_str());
    DeleteFileA(rtfOut.c_str());
    ZIZ_LibTerm();
    return 0;
}
