// Fuzz driver for the RTF reader: reads every file of a folder through the
// filter window, from the file and from memory, one after the other in one
// process. The mutants are made outside Wine with zzuf, for example:
//   for s in $(seq 1 2000); do zzuf -s $s -r 0.01 cat seed.rtf > mut/$s.rtf; done
//   build/wine-run build/bin/bench_rtf_fuzz.exe 'Z:\path\to\mut'
// The name of each file is printed before it is read, so a crash names its
// file; a file that takes longer than the time limit is named as a hang.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "control/library.h"
#include "files/rtf_messages.h"
#include "files/rtf_records.h"

namespace {

HWND gFilter = nullptr;
volatile LONG gCurrent = -1;      // index of the file being read
volatile LONG gDone = 0;
std::vector<std::string> gNames;
long gNotes = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && (HWND)lp == gFilter) {
        ++gNotes;
        LRESULT p = SendMessageA(gFilter, RTFM_GETPARAM, 0, 0);
        UINT code = HIWORD(wp);
        // Touch what a parent reads, so that a bad pointer shows here.
        if (code == RTFN_TEXT) {
            auto* r = (const RtfCharRun*)p;
            volatile char sink = 0;
            for (int32_t i = 0; r->text && i < r->length; ++i) sink = sink ^ r->text[i];
        } else if (code == RTFN_PICTREADY) {
            GlobalFree(((const RtfPictureRecord*)p)->bits);
        } else if (code == RTFN_NOTRTF) {
            return 0xFFFB;
        } else if (code == RTFN_OPENFAILED) {
            return 0xFFFF;
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

DWORD WINAPI Watchdog(LPVOID)
{
    const DWORD kLimitMs = 10000;
    LONG seen = -2;
    DWORD since = GetTickCount();
    while (!gDone) {
        Sleep(200);
        LONG now = gCurrent;
        if (now != seen) {
            seen = now;
            since = GetTickCount();
        } else if (now >= 0 && GetTickCount() - since > kLimitMs) {
            printf("HANG %s\n", gNames[now].c_str());
            fflush(stdout);
            ExitProcess(2);
        }
    }
    return 0;
}

std::string ReadAll(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_rtf_fuzz FOLDER\n");
        return 1;
    }
    std::string folder = argv[1];
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) gNames.push_back(folder + "\\" + fd.cFileName);
        } while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "RtfFuzzParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "RtfFuzzParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  self, nullptr);
    HANDLE dog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    DWORD t0 = GetTickCount();
    for (size_t i = 0; i < gNames.size(); ++i) {
        printf("file %s\n", gNames[i].c_str());
        fflush(stdout);
        gCurrent = (LONG)i;
        for (int fromFile = 1; fromFile >= 0; --fromFile) {
            gFilter = CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, parent,
                                      (HMENU)(INT_PTR)RTF_FILTER_ID, self, nullptr);
            if (fromFile) {
                SendMessageA(gFilter, RTFM_IMPORTFILE, 0, (LPARAM)gNames[i].c_str());
            } else {
                std::string text = ReadAll(gNames[i]);
                SendMessageA(gFilter, RTFM_IMPORTMEM, 0, (LPARAM)text.c_str());
            }
            DestroyWindow(gFilter);
            gFilter = nullptr;
        }
        // A write past a block shows as a damaged heap.
        HANDLE heaps[64];
        DWORD n = GetProcessHeaps(64, heaps);
        for (DWORD k = 0; k < n && k < 64; ++k) {
            if (!HeapValidate(heaps[k], 0, nullptr)) {
                printf("HEAP DAMAGED after %s\n", gNames[i].c_str());
                fflush(stdout);
                return 3;
            }
        }
    }
    gDone = 1;
    WaitForSingleObject(dog, 2000);
    printf("rtf_fuzz_files %u count\n", (unsigned)gNames.size());
    printf("rtf_fuzz_notifications %ld count\n", gNotes);
    printf("rtf_fuzz_time %.2f s\n", (GetTickCount() - t0) / 1000.0);
    DestroyWindow(parent);
    ZIZ_LibTerm();
    return 0;
}
