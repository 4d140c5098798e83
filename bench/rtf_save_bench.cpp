// RTF saving speed: generated documents of 1 MB and 10 MB loaded into the
// editor and saved with its RTF save message, and beside them Wine's RichEdit
// 2.0 holding the same documents (read with EM_STREAMIN) writing them out with
// EM_STREAMOUT (SF_RTF), in the same run.
//   scripts/bench rtf_save_bench [--no-peer-10mb]
#include <windows.h>
#include <psapi.h>
#include <richedit.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "bench/rtf_gen.h"
#include "bench/bench_util.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {




// A size in units of 1,048,576 bytes, read from the file's attributes without opening it. A file
// that cannot be queried gives -1 rather than 0, so it differs from an empty one. Just the low 32
// bits of the size are used, which is exact below 4 GB.
double FileMb(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return -1;
    return (double)a.nFileSizeLow / (1024.0 * 1024.0);
}

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The peer writes into a file, as the editor does.
DWORD CALLBACK StreamOut(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* put) {
    // Starts at zero so that a failed write reports no bytes taken.
    DWORD written = 0;
    BOOL ok = WriteFile((HANDLE)cookie, buf, (DWORD)cb, &written, nullptr);
    *put = (LONG)written;
    // A nonzero return makes the control end the EM_STREAMOUT early.
    return ok ? 0 : 1;
}

void Figure(const char* name, double value, const char* unit) { printf("%s %.3f %s\n", name, value, unit); }

}  // namespace

int main(int argc, char** argv) {
    // Just the first argument is looked at; the 1 MB peer round runs either way.
    bool peer10 = !(argc > 1 && strcmp(argv[1], "--no-peer-10mb") == 0);
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "SaveBenchParent";
    RegisterClassA(&wc);
    // Neither this window nor its children get WS_VISIBLE, so painting stays out of the timings.
    HWND parent = CreateWindowExA(0, "SaveBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  self, nullptr);
    // Loading the DLL registers the RichEdit20A class, so it has to come before the peer window is
    // created.
    bool haveRichEdit = LoadLibraryA("riched20.dll") != nullptr;
    const size_t kSizes[] = {1u << 20, 10u << 20};
    const char* kNames[] = {"1mb", "10mb"};
    char name[96];
    for (int i = 0; i < 2; ++i) {
        // The fixed seed gives the same bytes in each run, so figures from different runs can be
        // compared.
        std::string doc = rtfgen::Generate(kSizes[i], 20261226u);
        std::string source = TempPath(i == 0 ? "kvsave1_in.rtf" : "kvsave10_in.rtf");
        std::string saved = TempPath(i == 0 ? "kvsave1_out.rtf" : "kvsave10_out.rtf");
        if (!WriteAll(source, doc)) {
            fprintf(stderr, "cannot write %s\n", source.c_str());
            return 1;
        }
        snprintf(name, sizeof name, "rtf_save_%s_document", kNames[i]);
        Figure(name, (double)doc.size() / (1024.0 * 1024.0), "MB");

        HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent,
                                      (HMENU)(UINT_PTR)3232, self, nullptr);
        // A missing editor counts as a load result of 0, which skips the save loop below and
        // leaves best at 1e9.
        LRESULT loaded = editor ? SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)source.c_str()) : 0;
        snprintf(name, sizeof name, "editor_rtf_save_%s_loaded", kNames[i]);
        Figure(name, (double)loaded, "-");
        double best = 1e9;
        LRESULT result = 0;
        for (int run = 0; run < 3 && loaded; ++run) {
            // Deleted before the clock starts, so each save creates a new file and the deletion is
            // not timed. The fastest of three runs is kept, which dampens disturbance from other
            // work on the machine.
            DeleteFileA(saved.c_str());
            double t0 = Now();
            result = SendMessageA(editor, LX_SAVERTFFILE, 0x1042, (LPARAM)saved.c_str());
            double t = Now() - t0;
            if (t < best) best = t;
        }
        snprintf(name, sizeof name, "editor_rtf_save_%s_result", kNames[i]);
        Figure(name, (double)result, "-");
        snprintf(name, sizeof name, "editor_rtf_save_%s_time", kNames[i]);
        Figure(name, best * 1000.0, "ms");
        // Measured here because the peer later writes to the same path.
        double out = FileMb(saved);
        snprintf(name, sizeof name, "editor_rtf_save_%s_output", kNames[i]);
        Figure(name, out, "MB");
        snprintf(name, sizeof name, "editor_rtf_save_%s_rate", kNames[i]);
        // Megabytes over seconds: 10.5 MB in 0.25 s prints 42. A best still at 1e9 means that no
        // save ran, and the rate is 0.
        Figure(name, best > 0 && best < 1e9 ? out / best : 0, "MB/s");
        if (editor) DestroyWindow(editor);

        if (haveRichEdit && (i == 0 || peer10)) {
            HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent,
                                        nullptr, self, nullptr);
            SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
            // The control reads through this pointer while SendMessageA runs, and the call returns
            // after the stream ends, so a local is enough.
            StreamSource src{&doc, 0};
            EDITSTREAM in = {};
            in.dwCookie = (DWORD_PTR)&src;
            in.pfnCallback = StreamIn;
            SendMessageA(edit, EM_STREAMIN, SF_RTF, (LPARAM)&in);
            // Reset, or a faster editor time would stand as the peer's.
            best = 1e9;
            for (int run = 0; run < 3; ++run) {
                // CREATE_ALWAYS empties the previous output. Opening and closing stay outside the
                // timed span, while the writes made by StreamOut fall inside it.
                HANDLE f = CreateFileA(saved.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                EDITSTREAM es = {};
                es.dwCookie = (DWORD_PTR)f;
                es.pfnCallback = StreamOut;
                double t0 = Now();
                SendMessageA(edit, EM_STREAMOUT, SF_RTF, (LPARAM)&es);
                double t = Now() - t0;
                CloseHandle(f);
                if (t < best) best = t;
            }
            out = FileMb(saved);
            snprintf(name, sizeof name, "richedit20_streamout_%s_time", kNames[i]);
            Figure(name, best * 1000.0, "ms");
            snprintf(name, sizeof name, "richedit20_streamout_%s_output", kNames[i]);
            Figure(name, out, "MB");
            snprintf(name, sizeof name, "richedit20_streamout_%s_rate", kNames[i]);
            Figure(name, best > 0 ? out / best : 0, "MB/s");
            DestroyWindow(edit);
        } else {
            // Printed both when the DLL did not load and when the 10 MB round was turned off.
            printf("richedit20_streamout_%s unavailable -\n", kNames[i]);
        }
        DeleteFileA(source.c_str());
        DeleteFileA(saved.c_str());
        // Keeps the figures of the 1 MB round visible even if the 10 MB round ends the process.
        fflush(stdout);
    }
    // The peak covers the whole process: both documents, the editor and the peer together.
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        Figure("peak_working_set", (double)pmc.PeakWorkingSetSize / (1024.0 * 1024.0), "MB");
    // Each round destroyed its own editor, so none is alive when the library is shut down.
    DestroyWindow(parent);
    ZIZ_LibTerm();
    return 0;
}
