// Fuzz driver for the native document reader: loads every file of a folder
// into one editor from the file, from a memory block and as an insert, then
// saves the result into memory and loads that again, all in one process.
// The mutants are made outside Wine with zzuf, for example:
//   for s in $(seq 1 2000); do zzuf -s $s -r 0.01 cat seed.lxd > mut/$s.lxd; done
//   build/wine-run build/bin/bench_native_fuzz.exe 'Z:\path\to\mut'
// The name of each file is printed before it is read, so a crash names its
// file; a file that takes longer than the time limit is named as a hang; a
// damaged heap afterwards is named too.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"

namespace {

volatile LONG gCurrent = -1;
volatile LONG gStep = 0;
volatile LONG gDone = 0;
std::vector<std::string> gNames;
long gNotes = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) {
        ++gNotes;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

DWORD WINAPI Watchdog(LPVOID) {
    const DWORD kLimitMs = 20000;
    LONG seen = -2, seenStep = -1;
    DWORD since = GetTickCount();
    while (!gDone) {
        Sleep(200);
        LONG now = gCurrent, step = gStep;
        if (now != seen || step != seenStep) {
            seen = now;
            seenStep = step;
            since = GetTickCount();
        } else if (now >= 0 && GetTickCount() - since > kLimitMs) {
            printf("HANG %s (step %ld)\n", gNames[now].c_str(), (long)step);
            fflush(stdout);
            ExitProcess(2);
        }
    }
    return 0;
}

std::string ReadAll(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

bool HeapsValid() {
    HANDLE heaps[64];
    DWORD n = GetProcessHeaps(64, heaps);
    for (DWORD k = 0; k < n && k < 64; ++k)
        if (!HeapValidate(heaps[k], 0, nullptr)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_native_fuzz FOLDER\n");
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
    wc.lpszClassName = "NativeFuzzParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "NativeFuzzParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  self, nullptr);
    HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | LXS_PANES, 0, 0, 400, 300, parent, (HMENU)3232,
                                  self, nullptr);
    HANDLE dog = CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    DWORD t0 = GetTickCount();
    long loaded = 0;
    for (size_t i = 0; i < gNames.size(); ++i) {
        printf("file %s\n", gNames[i].c_str());
        fflush(stdout);
        gCurrent = (LONG)i;
        gStep = 0;
        loaded += SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)gNames[i].c_str()) ? 1 : 0;
        std::string bytes = ReadAll(gNames[i]);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
        if (block) {
            if (void* p = GlobalLock(block)) {
                memcpy(p, bytes.data(), bytes.size());
                GlobalUnlock(block);
            }
            gStep = 1;
            SendMessageA(editor, LX_LOADNATIVEFILE8, 0, (LPARAM)block);
            gStep = 2;
            SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"before after");
            SendMessageA(editor, LX_INSERTNATIVEFILE8, 0, (LPARAM)block);
            gStep = 3;
            SendMessageA(editor, LX_LOADNATIVEMEMORY, 0, (LPARAM)block);
            GlobalFree(block);
        }
        // What was built is saved and read back.
        gStep = 4;
        HGLOBAL saved = nullptr;
        if (SendMessageA(editor, LX_SAVENATIVEFILE2, 0, (LPARAM)&saved) && saved) {
            gStep = 5;
            SendMessageA(editor, LX_LOADNATIVEFILE8, 0, (LPARAM)saved);
            GlobalFree(saved);
        }
        if (!HeapsValid()) {
            printf("HEAP DAMAGED after %s\n", gNames[i].c_str());
            fflush(stdout);
            return 3;
        }
    }
    gDone = 1;
    WaitForSingleObject(dog, 2000);
    printf("native_fuzz_files %u count\n", (unsigned)gNames.size());
    printf("native_fuzz_loaded %ld count\n", loaded);
    printf("native_fuzz_notifications %ld count\n", gNotes);
    printf("native_fuzz_time %.2f s\n", (GetTickCount() - t0) / 1000.0);
    DestroyWindow(editor);
    DestroyWindow(parent);
    ZIZ_LibTerm();
    return 0;
}
