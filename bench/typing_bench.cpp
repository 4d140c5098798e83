// Typing speed through the window's messages: a generated plain text of
// about 10 MB (paragraphs of varied length) is loaded into a shown editor
// window with word wrap on, the caret goes to its middle line, and 2,000
// characters are typed one by one with WM_CHAR, each followed by the paint
// the window system asks for, as a user's keys arrive. The window-system
// calls the editor makes per keystroke are counted (every USER32 import of
// the program goes through a counting thunk). Beside them, Wine's
// RichEdit 2.0 typing the first 200 of the same characters into the first
// megabyte of the same text (KV_NO_PEER=1 leaves the peer out;
// KV_TRACE_SITES=Name,... prints the call sites of those functions).
//   scripts/bench typing_bench [MB]
#include <windows.h>
#include <richedit.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "bench/bench_util.h"
#include "bench/call_counter.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {

// Deterministic words: the same seed gives the same document.
struct Gen {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
    std::string Word() {
        static const char* kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                       "editor", "paragraph", "line", "width", "printer", "caret", "format",
                                       "style", "run", "document", "measure", "reflow", "keystroke", "a",
                                       "of", "and", "extraordinarily", "wrap"};
        return kWords[Next() % (sizeof kWords / sizeof kWords[0])];
    }
    std::string Paragraph() {
        std::string p;
        uint32_t words = 20 + Next() % 140;
        for (uint32_t i = 0; i < words; ++i) {
            if (i) p += ' ';
            p += Word();
        }
        return p;
    }
};

using SendFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using UpdateFn = BOOL(WINAPI*)(HWND);
using PeekFn = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT, UINT);
using DispatchFn = LRESULT(WINAPI*)(const MSG*);
SendFn gSend;
UpdateFn gUpdate;
PeekFn gPeek;
DispatchFn gDispatch;

void Pump() {
    MSG m;
    while (gPeek(&m, nullptr, 0, 0, PM_REMOVE)) gDispatch(&m);
}

struct Typed {
    double keyMean = 0, keyWorst = 0, keyMedian = 0, paintMean = 0, totalMean = 0;
    double keyCalls = 0, paintCalls = 0;
    std::vector<std::pair<long, std::string>> top;       // calls per 1,000 keys by name
    std::vector<std::pair<long, std::string>> topPaint;  // the same in the paints
};

std::vector<std::pair<long, std::string>> PerThousand(const std::vector<long>& calls, size_t keys) {
    std::vector<std::pair<long, std::string>> out;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] > 0) out.push_back({(long)(calls[i] * 1000 / (long)keys), callcount::Imports()[i]->name});
    std::sort(out.rbegin(), out.rend());
    return out;
}

// Types the characters into the window, each key followed by its paint.
Typed TypeInto(HWND w, const std::string& typed, bool count) {
    Typed out;
    std::vector<long> inKeys(callcount::Imports().size()), inPaints(callcount::Imports().size());
    long long keyCalls = 0, paintCalls = 0;
    double keys = 0, paints = 0;
    std::vector<double> each;
    for (char c : typed) {
        std::vector<long> s0 = count ? callcount::Snapshot() : std::vector<long>();
        long long c0 = count ? callcount::Total() : 0;
        double t0 = Now();
        gSend(w, WM_CHAR, (WPARAM)(uint8_t)c, 1);
        double t1 = Now();
        long long c1 = count ? callcount::Total() : 0;
        std::vector<long> s1 = count ? callcount::Snapshot() : std::vector<long>();
        gUpdate(w);
        double t2 = Now();
        long long c2 = count ? callcount::Total() : 0;
        if (count) {
            std::vector<long> s2 = callcount::Snapshot();
            for (size_t i = 0; i < s2.size(); ++i) {
                inKeys[i] += s1[i] - s0[i];
                inPaints[i] += s2[i] - s1[i];
            }
        }
        keys += t1 - t0;
        each.push_back(t1 - t0);
        paints += t2 - t1;
        out.keyWorst = std::max(out.keyWorst, t1 - t0);
        keyCalls += c1 - c0;
        paintCalls += c2 - c1;
    }
    double n = (double)typed.size();
    out.keyMean = keys / n * 1e6;
    out.paintMean = paints / n * 1e6;
    out.totalMean = (keys + paints) / n * 1e6;
    out.keyWorst *= 1e6;
    if (!each.empty()) {
        std::nth_element(each.begin(), each.begin() + each.size() / 2, each.end());
        out.keyMedian = each[each.size() / 2] * 1e6;
    }
    out.keyCalls = keyCalls / n;
    out.paintCalls = paintCalls / n;
    if (count) {
        out.top = PerThousand(inKeys, typed.size());
        out.topPaint = PerThousand(inPaints, typed.size());
    }
    return out;
}

void Print(const char* who, const Typed& t, bool calls) {
    std::printf("typing_bench.%s_keystroke_mean %.1f us\n", who, t.keyMean);
    std::printf("typing_bench.%s_keystroke_worst %.1f us\n", who, t.keyWorst);
    std::printf("typing_bench.%s_keystroke_median %.1f us\n", who, t.keyMedian);
    std::printf("typing_bench.%s_paint_mean %.1f us\n", who, t.paintMean);
    std::printf("typing_bench.%s_keystroke_with_paint_mean %.1f us\n", who, t.totalMean);
    if (!calls) return;
    std::printf("typing_bench.%s_window_calls_per_key %.2f count\n", who, t.keyCalls);
    std::printf("typing_bench.%s_window_calls_per_paint %.2f count\n", who, t.paintCalls);
    for (const auto& [n, name] : t.top)
        std::printf("typing_bench.%s_calls_per_1000_keys.%s %ld count\n", who, name.c_str(), n);
    for (const auto& [n, name] : t.topPaint)
        std::printf("typing_bench.%s_calls_per_1000_paints.%s %ld count\n", who, name.c_str(), n);
}

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

}  // namespace

int main(int argc, char** argv) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
    if (megabytes <= 0) megabytes = 10.0;
    gSend = callcount::Real<SendFn>("SendMessageA");
    gUpdate = callcount::Real<UpdateFn>("UpdateWindow");
    gPeek = callcount::Real<PeekFn>("PeekMessageA");
    gDispatch = callcount::Real<DispatchFn>("DispatchMessageA");
    ZIZ_LibInit(self);
    int counted = callcount::Install();
    // KV_TRACE_SITES=Name,Name: the call sites of those functions in the
    // typed keys and their paints are printed (addresses for addr2line).
    const char* trace = getenv("KV_TRACE_SITES");
    for (std::string names = trace ? trace : ""; !names.empty();) {
        size_t comma = names.find(',');
        std::string name = names.substr(0, comma);
        if (!callcount::TraceSites(name.c_str())) std::fprintf(stderr, "cannot trace %s\n", name.c_str());
        names = comma == std::string::npos ? "" : names.substr(comma + 1);
    }

    Gen gen;
    std::string text;
    const size_t target = (size_t)(megabytes * 1024 * 1024);
    while (text.size() < target) text += gen.Paragraph() + "\r\n";
    std::string typed;
    while (typed.size() < 2000) typed += gen.Word() + " ";
    typed.resize(2000);
    std::string path = TempPath("kvtyping.txt");
    if (!WriteAll(path, text)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("typing_bench.document_bytes %zu bytes\n", text.size());
    std::printf("typing_bench.counted_window_functions %d count\n", counted);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "TypingBenchParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "TypingBenchParent", "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                                  0, 660, 460, nullptr, nullptr, self, nullptr);
    HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 600, 400, parent,
                                  (HMENU)(UINT_PTR)3232, self, nullptr);
    if (!editor) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    SetFocus(editor);
    gSend(editor, LX_SETWORDWRAP, 1, 0);
    double t0 = Now();
    LRESULT loaded = gSend(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str());
    std::printf("typing_bench.load_result %ld code\n", (long)loaded);
    std::printf("typing_bench.load_time %.3f s\n", Now() - t0);
    LRESULT lines = gSend(editor, LX_GETLINECOUNT, 0, 0);
    std::printf("typing_bench.lines %ld count\n", (long)lines);
    gSend(editor, LX_GOTOLINE, 0, lines / 2);
    Pump();
    callcount::Sites().clear();
    Typed ours = TypeInto(editor, typed, true);
    for (const auto& [at, n] : callcount::Sites())
        std::printf("typing_bench.site 0x%08lx %ld calls\n", (unsigned long)at, n);
    Print("editor", ours, true);
    std::printf("typing_bench.editor_chars_after %ld chars\n", (long)gSend(editor, WM_GETTEXTLENGTH, 0, 0));
    DestroyWindow(editor);
    std::printf("typing_bench.editor_peak_working_set %.1f MB\n", PeakMb());

    // The peer on the same text (its first 1 MB: Wine's RichEdit 2.0 ends
    // with a page fault when given the 10 MB text), the same window size
    // and the same keys.
    std::string peerText = text.substr(0, text.find("\r\n", 1u << 20) + 2);
    std::printf("typing_bench.peer_document_bytes %zu bytes\n", peerText.size());
    // KV_NO_PEER=1: the editor's figures alone, for runs repeated quickly.
    const char* noPeer = getenv("KV_NO_PEER");
    if (noPeer && *noPeer == '1') {
        std::printf("typing_bench.peer_riched20 skipped -\n");
    } else if (LoadLibraryA("riched20.dll")) {
        HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0,
                                    600, 400, parent, nullptr, self, nullptr);
        if (edit) {
            SetFocus(edit);
            gSend(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
            t0 = Now();
            gSend(edit, WM_SETTEXT, 0, (LPARAM)peerText.c_str());
            std::printf("typing_bench.peer_riched20_settext_time %.3f s\n", Now() - t0);
            LRESULT middle = gSend(edit, EM_LINEINDEX, gSend(edit, EM_GETLINECOUNT, 0, 0) / 2, 0);
            gSend(edit, EM_SETSEL, middle, middle);
            Pump();
            // Fewer keys for the peer: each costs it milliseconds on a long text.
            Typed peer = TypeInto(edit, typed.substr(0, 200), false);
            Print("peer_riched20", peer, false);
            DestroyWindow(edit);
        }
    } else {
        std::printf("typing_bench.peer_riched20 unavailable -\n");
    }
    DestroyWindow(parent);
    DeleteFileA(path.c_str());
    ZIZ_LibTerm();
    return 0;
}
