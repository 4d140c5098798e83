// Demo step: the sample is paginated and printed to the test printer, whose
// port is pointed at out/sample.ps for the job; ghostscript then turns the
// PostScript into one picture per page (out/sample-page-N.png).
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

// The Unix path of a file in the current folder (the prefix maps Z: to /).
std::string UnixPathHere(const char* name) {
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof dir, dir);
    std::string path = dir;
    if (path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') path = path.substr(2);
    for (char& c : path) if (c == '\\') c = '/';
    if (path.empty() || path.back() != '/') path += '/';
    return path + name;
}

// Runs a shell command and waits for the mark file it leaves (a Unix program
// started from Wine signals its process handle at once).
bool RunShell(const std::string& command) {
    std::string mark = UnixPathHere("gs-done.mark");
    DeleteFileA("gs-done.mark");
    std::string line = "/bin/sh -c \"" + command + "; echo $? > " + mark + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int waited = 0; waited < 120000; waited += 50) {
        HANDLE f = CreateFileA("gs-done.mark", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            char code[8] = {};
            DWORD got = 0;
            ReadFile(f, code, sizeof code - 1, &got, nullptr);
            CloseHandle(f);
            if (got) {
                DeleteFileA("gs-done.mark");
                return code[0] == '0';
            }
        }
        Sleep(50);
    }
    return false;
}

int CountPages(const char* file) {
    HANDLE f = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    std::string ps;
    char buffer[65536];
    DWORD got;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) ps.append(buffer, got);
    CloseHandle(f);
    int n = 0;
    for (size_t at = ps.find("\n%%Page:"); at != std::string::npos; at = ps.find("\n%%Page:", at + 1)) ++n;
    return n;
}

}  // namespace

void DemoPrint(const DemoContext& demo) {
    HWND editor = demo.editor;
    SendMessageA(editor, LX_PAGINATE, 0, 0);
    int pages = HIWORD(SendMessageA(editor, LX_GETPAGES, 0, 0)) + 1;
    printf("pagination: %d pages\n", pages);
    // The printer's port goes to out/sample.ps for this job only.
    HKEY key;
    char old[MAX_PATH] = {};
    DWORD size = sizeof old;
    std::string ps = UnixPathHere("sample.ps");
    DeleteFileA("sample.ps");
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, nullptr, 0,
                        KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        printf("print: the printer's port cannot be set\n");
        return;
    }
    RegQueryValueExA(key, "LPT1:", nullptr, nullptr, (BYTE*)old, &size);
    RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)ps.c_str(), (DWORD)ps.size() + 1);
    LRESULT printed = SendMessageA(editor, LX_PRINT, 4, 0);
    RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)old, (DWORD)strlen(old) + 1);
    RegCloseKey(key);
    int written = CountPages("sample.ps");
    printf("print to the test printer (out/sample.ps): %s, %d pages\n", printed ? "done" : "not done", written);
    if (!printed || !written) return;
    std::string pngs = UnixPathHere("sample-page-%d.png");
    bool ok = RunShell("gs -q -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile=" + pngs + " " + ps);
    printf("pages as pictures (out/sample-page-1.png to sample-page-%d.png): %s\n", written,
           ok ? "saved" : "not saved (ghostscript missing?)");
}
