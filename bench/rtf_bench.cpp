// RTF reading speed: generated documents of 1 MB and 10 MB read through the
// filter window from a file and from memory, and beside them Wine's
// RichEdit 2.0 loading the 1 MB document with EM_STREAMIN.
// The parent of the main figures sends RTFM_GETPARAM for every notification.
// For 10 MB from a file it is also read with a parent that reads the
// parameter as the import driver does (by calling the filter's own window
// procedure), and with a parent that does nothing, beside the bounds of the
// protocol itself: as many notifications sent to the filter's parent, to a
// parent that does nothing or that sends one message back (as sending
// RTFM_GETPARAM does) to a window that answers at once.
//   scripts/bench rtf_bench
#include <windows.h>
#include <psapi.h>
#include <richedit.h>
#include <cstdio>
#include <string>
#include <vector>
#include "bench/rtf_gen.h"
#include "bench/bench_util.h"
#include "bench/call_counter.h"
#include "control/library.h"
#include "files/rtf_filter.h"
#include "files/rtf_messages.h"
#include "files/rtf_records.h"

namespace {


// How the parent reads a notification's parameter; kEcho only in the bound
// of the protocol: one message sent back to a window that answers at once.
enum class Client { kSend, kDirect, kIdle, kEcho };
Client gClient = Client::kSend;
HWND gEcho = nullptr;

struct Counts {
    long notes = 0;
    long texts = 0;
    long long textBytes = 0;
} gCounts;
HWND gFilter = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && (HWND)lp == gFilter) {
        ++gCounts.notes;
        if (gClient == Client::kIdle) return 0;
        if (gClient == Client::kEcho) return SendMessageA(gEcho, WM_USER, 0, 0);
        LRESULT p = gClient == Client::kSend ? SendMessageA(gFilter, RTFM_GETPARAM, 0, 0)
                                             : RTFWndFn(gFilter, RTFM_GETPARAM, 0, 0);
        UINT code = HIWORD(wp);
        if (code == RTFN_TEXT) {
            ++gCounts.texts;
            gCounts.textBytes += ((const RtfCharRun*)p)->length;
        } else if (code == RTFN_PICTREADY) {
            GlobalFree(((const RtfPictureRecord*)p)->bits);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK EchoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return msg == WM_USER ? 0 : DefWindowProcA(hwnd, msg, wp, lp);
}

// Only the notifications themselves, one SendMessage each to the filter's
// parent; the parent does nothing, or sends one message back as a parent
// sending RTFM_GETPARAM does (to a window that answers at once).
double ProtocolFloor(HWND parent, long notes, Client client)
{
    gFilter = CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, parent, (HMENU)(INT_PTR)RTF_FILTER_ID,
                              GetModuleHandleA(nullptr), nullptr);
    Client keep = gClient;
    gClient = client;
    double t0 = Now();
    HWND to = GetParent(gFilter);
    for (long i = 0; i < notes; ++i)
        SendMessageA(to, WM_COMMAND, MAKEWPARAM(RTF_FILTER_ID, RTFN_PAR), (LPARAM)gFilter);
    double t = Now() - t0;
    gClient = keep;
    DestroyWindow(gFilter);
    gFilter = nullptr;
    return t;
}

double FilterRead(HWND parent, const std::string* path, const std::string* text)
{
    gFilter = CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, parent, (HMENU)(INT_PTR)RTF_FILTER_ID,
                              GetModuleHandleA(nullptr), nullptr);
    gCounts = Counts{};
    double t0 = Now();
    if (path) SendMessageA(gFilter, RTFM_IMPORTFILE, 0, (LPARAM)path->c_str());
    else SendMessageA(gFilter, RTFM_IMPORTMEM, 0, (LPARAM)text->c_str());
    double t = Now() - t0;
    DestroyWindow(gFilter);
    gFilter = nullptr;
    return t;
}

double RichEditRead(HWND parent, const std::string& text, long* chars)
{
    HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (!edit) return -1;
    SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    StreamSource src{&text, 0};
    EDITSTREAM es = {};
    es.dwCookie = (DWORD_PTR)&src;
    es.pfnCallback = StreamIn;
    double t0 = Now();
    SendMessageA(edit, EM_STREAMIN, SF_RTF, (LPARAM)&es);
    double t = Now() - t0;
    *chars = (long)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
    DestroyWindow(edit);
    return t;
}

void Figure(const char* name, double value, const char* unit) { printf("%s %.2f %s\n", name, value, unit); }

}  // namespace

int main()
{
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "RtfBenchParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "RtfBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  self, nullptr);
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = "RtfBenchEcho";
    RegisterClassA(&wc);
    gEcho = CreateWindowExA(0, "RtfBenchEcho", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, self, nullptr);

    const size_t kSizes[] = {1u << 20, 10u << 20};
    const char* kNames[] = {"1mb", "10mb"};
    std::string oneMb;
    for (int i = 0; i < 2; ++i) {
        std::string doc = rtfgen::Generate(kSizes[i], 20261226u);
        if (i == 0) oneMb = doc;
        double mb = (double)doc.size() / (1024.0 * 1024.0);
        std::string path = TempPath(i == 0 ? "kvbench1.rtf" : "kvbench10.rtf");
        if (!WriteAll(path, doc)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        char name[64];
        snprintf(name, sizeof name, "rtf_doc_size_%s", kNames[i]);
        Figure(name, mb, "MB");
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            double t = FilterRead(parent, &path, nullptr);
            if (t < best) best = t;
        }
        snprintf(name, sizeof name, "rtf_filter_file_%s", kNames[i]);
        Figure(name, mb / best, "MB/s");
        snprintf(name, sizeof name, "rtf_filter_file_%s_time", kNames[i]);
        Figure(name, best * 1000.0, "ms");
        snprintf(name, sizeof name, "rtf_filter_notifications_%s", kNames[i]);
        Figure(name, (double)gCounts.notes, "count");
        if (i == 1) {
            long notes = gCounts.notes;
            static const struct { Client client; const char* name; } kClients[] = {
                {Client::kDirect, "rtf_filter_file_10mb_direct_param"},
                {Client::kIdle, "rtf_filter_file_10mb_idle_parent"},
            };
            for (const auto& c : kClients) {
                gClient = c.client;
                best = 1e9;
                for (int run = 0; run < 3; ++run) {
                    double t = FilterRead(parent, &path, nullptr);
                    if (t < best) best = t;
                }
                Figure(c.name, mb / best, "MB/s");
                snprintf(name, sizeof name, "%s_time", c.name);
                Figure(name, best * 1000.0, "ms");
            }
            gClient = Client::kSend;
            static const struct { Client client; const char* name; } kBounds[] = {
                {Client::kIdle, "rtf_protocol_bound_10mb"},
                {Client::kEcho, "rtf_protocol_bound_10mb_sent_param"},
            };
            for (const auto& b : kBounds) {
                best = 1e9;
                for (int run = 0; run < 3; ++run) {
                    double t = ProtocolFloor(parent, notes, b.client);
                    if (t < best) best = t;
                }
                Figure(b.name, mb / best, "MB/s");
                snprintf(name, sizeof name, "%s_time", b.name);
                Figure(name, best * 1000.0, "ms");
            }
        }
        best = 1e9;
        for (int run = 0; run < 3; ++run) {
            double t = FilterRead(parent, nullptr, &doc);
            if (t < best) best = t;
        }
        snprintf(name, sizeof name, "rtf_filter_memory_%s", kNames[i]);
        Figure(name, mb / best, "MB/s");
        if (i == 1) {
            // The calls the filter makes per notification, with the parent
            // that reads the parameter through the filter's procedure (it
            // makes none of its own), in one read after the timed ones: the
            // counting thunks stay for the rest of the program.
            int user32 = callcount::Install();
            int all = user32 > 0 ? callcount::Install("kernel32.dll") : 0;
            if (all > user32) {
                gClient = Client::kDirect;
                std::vector<long> before = callcount::Snapshot();
                FilterRead(parent, &path, nullptr);
                std::vector<long> after = callcount::Snapshot();
                gClient = Client::kSend;
                long long calls[2] = {0, 0};
                for (int n = 0; n < all; ++n) calls[n < user32 ? 0 : 1] += after[n] - before[n];
                printf("rtf_filter_10mb_user32_calls_per_notification %.4f calls\n", (double)calls[0] / gCounts.notes);
                printf("rtf_filter_10mb_kernel32_calls_per_notification %.4f calls\n", (double)calls[1] / gCounts.notes);
            }
        }
        DeleteFileA(path.c_str());
    }

    // The peer: Wine's RichEdit 2.0 on the 1 MB document only (it grows
    // quadratically beyond: minutes for 10 MB).
    if (LoadLibraryA("riched20.dll")) {
        long chars = 0;
        double t = RichEditRead(parent, oneMb, &chars);
        if (t > 0) {
            double mb = (double)oneMb.size() / (1024.0 * 1024.0);
            Figure("richedit20_streamin_1mb", mb / t, "MB/s");
            Figure("richedit20_streamin_1mb_time", t * 1000.0, "ms");
            Figure("richedit20_chars_1mb", (double)chars, "count");
        }
    } else {
        printf("richedit20_streamin_1mb unavailable -\n");
    }

    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        Figure("peak_working_set", (double)pmc.PeakWorkingSetSize / (1024.0 * 1024.0), "MB");
    DestroyWindow(gEcho);
    DestroyWindow(parent);
    ZIZ_LibTerm();
    return 0;
}
