// Finding a word near the end of a 10 MB document: the editor's LX_FIND from
// the document's start, and beside it Wine's RichEdit 2.0 EM_FINDTEXTEX over
// the same text in the same run. A word that does not occur is searched as
// well (one scan over the whole document).
//   scripts/bench find_bench
#include <windows.h>
#include <richedit.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "bench/rtf_gen.h"
#include "bench/bench_util.h"
#include "commands/find.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"

namespace {


const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                              "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                              "magna", "aliqua", "enim", "minim", "veniam", "quis", "nostrud"};
const char kTarget[] = "zanzibarite";
const char kAbsent[] = "quetzalcoatl";

// Paragraphs of 40 to 200 words, CR LF between them, with the target word
// in the last 1% of the text.
std::string Document(size_t target) {
    rtfgen::Random rnd(20261229);
    std::string text;
    text.reserve(target + 4096);
    bool placed = false;
    while (text.size() < target) {
        uint32_t words = 40 + rnd.Below(160);
        for (uint32_t w = 0; w < words; ++w) {
            text += kWords[rnd.Below(sizeof kWords / sizeof kWords[0])];
            text += ' ';
        }
        if (!placed && text.size() > target - target / 100) {
            text += kTarget;
            text += ' ';
            placed = true;
        }
        text += "\r\n";
    }
    return text;
}

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND MakeParent(HINSTANCE self) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "FindBenchParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "FindBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, self,
                           nullptr);
}



// Wine's RichEdit on the document of `mb` megabytes: its figures on stdout.
int PeerHere(unsigned mb) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    HWND parent = MakeParent(self);
    const std::string text = Document((size_t)mb * 1024 * 1024);
    std::printf("find_bench.peer_riched20_document_bytes %zu bytes\n", text.size());
    std::fflush(stdout);
    double t0;
    if (LoadLibraryA("riched20.dll")) {
        HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent, nullptr,
                                    self, nullptr);
        if (edit) {
            SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
            StreamSource src{&text, 0};
            EDITSTREAM es = {};
            es.dwCookie = (DWORD_PTR)&src;
            es.pfnCallback = StreamIn;
            t0 = Now();
            SendMessageA(edit, EM_STREAMIN, SF_TEXT, (LPARAM)&es);
            std::printf("find_bench.peer_riched20_load %.3f s\n", Now() - t0);
            std::printf("find_bench.peer_riched20_chars %ld count\n", (long)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
            std::fflush(stdout);
            double peerBest = 1e9, peerAbsent = 1e9;
            LRESULT at = -1, none = -1;
            for (int i = 0; i < 3; ++i) {
                FINDTEXTEXA ft = {};
                ft.chrg.cpMin = 0;
                ft.chrg.cpMax = -1;
                ft.lpstrText = kTarget;
                t0 = Now();
                at = SendMessageA(edit, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft);
                double t = Now() - t0;
                if (t < peerBest) peerBest = t;
                ft.lpstrText = kAbsent;
                t0 = Now();
                none = SendMessageA(edit, EM_FINDTEXTEX, FR_DOWN, (LPARAM)&ft);
                t = Now() - t0;
                if (t < peerAbsent) peerAbsent = t;
            }
            std::printf("find_bench.peer_riched20_find_result %ld offset\n", (long)at);
            std::printf("find_bench.peer_riched20_find_near_end %.2f ms\n", peerBest * 1e3);
            std::printf("find_bench.peer_riched20_absent_result %ld offset\n", (long)none);
            std::printf("find_bench.peer_riched20_find_absent %.2f ms\n", peerAbsent * 1e3);
            DestroyWindow(edit);
        }
    }
    DestroyWindow(parent);
    return 0;
}

// Runs this program again for the peer and gathers what it printed.
std::string PeerInChild(unsigned mb) { return RunSelf("--peer " + std::to_string(mb)); }

// The editor on the document of `mb` megabytes; the figures' names carry `tag`.
int EditorFind(HINSTANCE self, HWND parent, unsigned mb, const std::string& tag) {
    const std::string text = Document((size_t)mb * 1024 * 1024);
    const size_t where = text.find(kTarget);
    std::printf(("find_bench." + tag + "document_bytes %zu bytes\n").c_str(), text.size());
    std::printf(("find_bench." + tag + "target_offset %zu bytes\n").c_str(), where);

    std::string path = TempPath("kv_find_bench.txt");
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD, 0, 0, 600, 400, parent, (HMENU)(UINT_PTR)3232,
                                  self, nullptr);
    if (!editor) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    double t0 = Now();
    LRESULT loaded = SendMessageA(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str());
    std::printf(("find_bench." + tag + "editor_load %.3f s\n").c_str(), Now() - t0);
    std::printf(("find_bench." + tag + "editor_load_result %ld code\n").c_str(), (long)loaded);
    DeleteFileA(path.c_str());

    // Best of three for each search.
    double best = 1e9, bestAbsent = 1e9;
    LRESULT found = 0, absent = 0;
    for (int i = 0; i < 3; ++i) {
        t0 = Now();
        found = SendMessageA(editor, LX_FIND, FindNew, (LPARAM)kTarget);
        double t = Now() - t0;
        if (t < best) best = t;
        t0 = Now();
        absent = SendMessageA(editor, LX_FIND, FindNew, (LPARAM)kAbsent);
        t = Now() - t0;
        if (t < bestAbsent) bestAbsent = t;
    }
    std::printf(("find_bench." + tag + "editor_find_result %ld code\n").c_str(), (long)found);
    std::printf(("find_bench." + tag + "editor_find_near_end %.2f ms\n").c_str(), best * 1e3);
    std::printf(("find_bench." + tag + "editor_absent_result %ld code\n").c_str(), (long)absent);
    std::printf(("find_bench." + tag + "editor_find_absent %.2f ms\n").c_str(), bestAbsent * 1e3);
    t0 = Now();
    found = SendMessageA(editor, LX_FIND, FindNew | FindIgnoreCase | FindWholeWord, (LPARAM)kTarget);
    std::printf(("find_bench." + tag + "editor_find_near_end_case_whole %.2f ms\n").c_str(), (Now() - t0) * 1e3);
    std::fflush(stdout);
    DestroyWindow(editor);

    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--peer") == 0) return PeerHere((unsigned)atoi(argv[2]));
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    HWND parent = MakeParent(self);
    if (EditorFind(self, parent, 10, "10MB_")) return 1;
    // The peer on the same text, in a process of its own: should it fail on
    // a document this long, the run goes on with shorter ones.
    for (unsigned mb : {10u, 5u, 2u, 1u}) {
        std::string out = PeerInChild(mb);
        std::fputs(out.c_str(), stdout);
        if (out.find("find_near_end") != std::string::npos) {
            // The editor once more on the text the peer searched.
            if (mb != 10) EditorFind(self, parent, mb, std::to_string(mb) + "MB_");
            break;
        }
        std::printf("find_bench.peer_riched20_failed_at %u MB\n", mb);
    }
    DestroyWindow(parent);
    ZIZ_LibTerm();
    return 0;
}
