// Loading whole documents through the editor: generated RTF documents of
// 1, 10 and 50 MB loaded with the editor's load message, a generated plain
// text of 10 MB loaded with the text load message, and the 10 MB RTF
// document fitted again to a new text width; beside them Wine's RichEdit 2.0
// loading the 1 MB document with EM_STREAMIN. Each load runs in a process
// of its own, so that each peak working set is its own.
//   scripts/bench load_bench
#include <windows.h>
#include <psapi.h>
#include <richedit.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "bench/rtf_gen.h"
#include "bench/bench_util.h"
#include "bench/call_counter.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {






LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND MakeParent(HINSTANCE self) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "LoadBenchParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "LoadBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, self,
                           nullptr);
}

// One load in this process; prints "seconds characters peak_mb result".
int LoadHere(const char* kind, const char* path) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    HWND parent = MakeParent(self);
    double seconds = -1, chars = -1, result = 0;
    if (strcmp(kind, "editor") == 0 || strcmp(kind, "text") == 0 || strcmp(kind, "refit") == 0) {
        HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent,
                                      (HMENU)(UINT_PTR)3232, self, nullptr);
        if (editor) {
            UINT load = strcmp(kind, "text") == 0 ? LX_LOADTEXTFILE : LX_LOADRTFFILE;
            // With KV_COUNT_CALLS set, the window-system calls of the load go to stderr.
            bool count = GetEnvironmentVariableA("KV_COUNT_CALLS", nullptr, 0) > 0 && callcount::Install() > 0 &&
                         callcount::Install("gdi32.dll") > 0 && callcount::Install("kernel32.dll") > 0 &&
                         callcount::TraceSites("GlobalLock");
            double t0 = Now();
            result = (double)SendMessageA(editor, load, 0, (LPARAM)path);
            seconds = Now() - t0;
            if (count) {
                std::sort(callcount::Sites().begin(), callcount::Sites().end(),
                          [](auto& a, auto& b) { return a.second > b.second; });
                for (size_t i = 0; i < callcount::Sites().size() && i < 12; ++i)
                    fprintf(stderr, "site %08x %ld\n", (unsigned)callcount::Sites()[i].first,
                            callcount::Sites()[i].second);
                for (callcount::Import* i : callcount::Imports())
                    if (i->calls > 1000) fprintf(stderr, "calls %s %ld\n", i->name.c_str(), (long)i->calls);
            }
            if (strcmp(kind, "refit") == 0) {
                // Fitted once to a width of ours, then timed to a new one.
                SendMessageA(editor, LX_SETTEXTWIDTH1, 500, 0);
                t0 = Now();
                std::vector<long> before = callcount::Snapshot();
                result = (double)SendMessageA(editor, LX_SETTEXTWIDTH1, 380, 0);
                seconds = Now() - t0;
                if (count) {
                    std::vector<long> after = callcount::Snapshot();
                    for (size_t i = 0; i < after.size(); ++i)
                        if (after[i] - before[i] > 1000)
                            fprintf(stderr, "refit calls %s %ld\n", callcount::Imports()[i]->name.c_str(),
                                    after[i] - before[i]);
                }
            }
            chars = (double)SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
            DestroyWindow(editor);
        }
    } else if (LoadLibraryA("riched20.dll")) {
        std::string text = ReadAll(path);
        HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent, nullptr,
                                    self, nullptr);
        if (edit) {
            SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
            StreamSource src{&text, 0};
            EDITSTREAM es = {};
            es.dwCookie = (DWORD_PTR)&src;
            es.pfnCallback = StreamIn;
            double t0 = Now();
            SendMessageA(edit, EM_STREAMIN, SF_RTF, (LPARAM)&es);
            seconds = Now() - t0;
            chars = (double)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
            result = 1;
            DestroyWindow(edit);
        }
    }
    printf("%.4f %.0f %.2f %.0f\n", seconds, chars, PeakMb(), result);
    fflush(stdout);
    DestroyWindow(parent);
    ZIZ_LibTerm();
    return 0;
}

struct Outcome {
    double seconds = -1, chars = -1, peakMb = -1, result = 0;
};

// Runs this program again for one load and reads its line.
Outcome LoadInChild(const char* kind, const std::string& path) {
    Outcome out;
    std::string line = RunSelf(std::string("--load ") + kind + " \"" + path + "\"");
    sscanf(line.c_str(), "%lf %lf %lf %lf", &out.seconds, &out.chars, &out.peakMb, &out.result);
    return out;
}

void Figure(const char* name, double value, const char* unit) { printf("%s %.3f %s\n", name, value, unit); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--load") == 0) return LoadHere(argv[2], argv[3]);

    const size_t kSizes[] = {1u << 20, 10u << 20, 50u << 20};
    const char* kNames[] = {"1mb", "10mb", "50mb"};
    const int kCount = 3;
    std::string paths[kCount];
    double sizes[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        std::string doc = rtfgen::Generate(kSizes[i], 20261226u);
        char file[32];
        snprintf(file, sizeof file, "kvload%s.rtf", kNames[i]);
        paths[i] = TempPath(file);
        if (!WriteAll(paths[i], doc)) {
            fprintf(stderr, "cannot write %s\n", paths[i].c_str());
            return 1;
        }
        sizes[i] = (double)doc.size() / (1024.0 * 1024.0);
    }
    Outcome editor[kCount];
    for (int i = 0; i < kCount; ++i) {
        char name[64];
        editor[i] = LoadInChild("editor", paths[i]);
        snprintf(name, sizeof name, "editor_load_rtf_%s_size", kNames[i]);
        Figure(name, sizes[i], "MB");
        snprintf(name, sizeof name, "editor_load_rtf_%s_result", kNames[i]);
        Figure(name, editor[i].result, "-");
        snprintf(name, sizeof name, "editor_load_rtf_%s_time", kNames[i]);
        Figure(name, editor[i].seconds, "s");
        snprintf(name, sizeof name, "editor_load_rtf_%s_rate", kNames[i]);
        Figure(name, editor[i].seconds > 0 ? sizes[i] / editor[i].seconds : 0, "MB/s");
        snprintf(name, sizeof name, "editor_load_rtf_%s_chars", kNames[i]);
        Figure(name, editor[i].chars, "chars");
        snprintf(name, sizeof name, "editor_load_rtf_%s_peak_working_set", kNames[i]);
        Figure(name, editor[i].peakMb, "MB");
    }
    // The 10 MB document fitted again to a new text width.
    Outcome refit = LoadInChild("refit", paths[1]);
    Figure("editor_refit_rtf_10mb_result", refit.result, "-");
    Figure("editor_refit_rtf_10mb_time", refit.seconds, "s");
    Figure("editor_refit_rtf_10mb_peak_working_set", refit.peakMb, "MB");
    // 10 MB of plain text: paragraphs of words, as typed.
    {
        std::string text;
        uint32_t state = 12345;
        static const char* kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                       "elit", "sed", "do", "eiusmod", "tempor", "p\xe1gina", "a\xf1o"};
        while (text.size() < (10u << 20)) {
            state = state * 1103515245u + 12345u;
            int words = 20 + (int)((state >> 16) % 140);
            for (int w = 0; w < words; ++w) {
                state = state * 1103515245u + 12345u;
                if (w) text += ' ';
                text += kWords[(state >> 16) % (sizeof kWords / sizeof kWords[0])];
            }
            text += "\r\n";
        }
        std::string path = TempPath("kvload10.txt");
        if (WriteAll(path, text)) {
            Outcome t = LoadInChild("text", path);
            Figure("editor_load_text_10mb_size", (double)text.size() / (1024.0 * 1024.0), "MB");
            Figure("editor_load_text_10mb_result", t.result, "-");
            Figure("editor_load_text_10mb_time", t.seconds, "s");
            Figure("editor_load_text_10mb_chars", t.chars, "chars");
            Figure("editor_load_text_10mb_peak_working_set", t.peakMb, "MB");
        }
        DeleteFileA(path.c_str());
    }
    // The peer, on the 1 MB document only (it grows quadratically beyond).
    Outcome peer = LoadInChild("richedit", paths[0]);
    if (peer.result > 0) {
        Figure("richedit20_streamin_rtf_1mb_time", peer.seconds, "s");
        Figure("richedit20_streamin_rtf_1mb_chars", peer.chars, "chars");
        Figure("richedit20_streamin_rtf_1mb_peak_working_set", peer.peakMb, "MB");
        if (editor[0].seconds > 0) Figure("richedit20_over_editor_1mb_time_ratio", peer.seconds / editor[0].seconds, "x");
        if (editor[0].peakMb > 0) Figure("richedit20_over_editor_1mb_memory_ratio", peer.peakMb / editor[0].peakMb, "x");
    } else {
        printf("richedit20_streamin_rtf_1mb unavailable -\n");
    }
    for (int i = 0; i < kCount; ++i) DeleteFileA(paths[i].c_str());
    return 0;
}
