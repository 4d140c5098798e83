// The test printer's output: the printer's port pointed at a file of the
// test, and ghostscript reading the PostScript back as text or pictures.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Points the printer's port at a Unix file for the life of the object.
class SpoolFile {
public:
    explicit SpoolFile(const std::string& name) {
        unix_ = "/tmp/kvprint_" + std::to_string(GetCurrentProcessId()) + "_" + name + ".ps";
        dos_ = "Z:" + unix_;
        for (char& c : dos_) if (c == '/') c = '\\';
        DeleteFileA(dos_.c_str());
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            char old[MAX_PATH] = {};
            DWORD size = sizeof old;
            if (RegQueryValueExA(key, "LPT1:", nullptr, nullptr, (BYTE*)old, &size) == ERROR_SUCCESS) old_ = old;
            RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)unix_.c_str(), (DWORD)unix_.size() + 1);
            RegCloseKey(key);
        }
    }
    ~SpoolFile() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Printing\\Spooler", 0, KEY_WRITE, &key) ==
            ERROR_SUCCESS) {
            RegSetValueExA(key, "LPT1:", 0, REG_SZ, (const BYTE*)old_.c_str(), (DWORD)old_.size() + 1);
            RegCloseKey(key);
        }
        DeleteFileA(dos_.c_str());
    }
    const std::string& unixPath() const { return unix_; }
    const std::string& dosPath() const { return dos_; }
    std::string Read() const {
        std::string bytes;
        HANDLE f = CreateFileA(dos_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return bytes;
        char buffer[65536];
        DWORD got;
        while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
        CloseHandle(f);
        return bytes;
    }
    // The number of "%%Page:" comments of the PostScript.
    int Pages() const {
        std::string ps = Read();
        int n = 0;
        for (size_t at = ps.find("\n%%Page:"); at != std::string::npos; at = ps.find("\n%%Page:", at + 1)) ++n;
        return n;
    }

private:
    std::string unix_, dos_, old_;
};

// Runs a Unix shell command and waits for it to finish; true on exit 0.
// A Unix program started from Wine signals its process handle at once, so
// the command leaves a mark file behind when it is done, and that is awaited.
inline bool RunUnix(const std::string& commandLine) {
    static int counter = 0;
    std::string mark = "/tmp/kvprint_" + std::to_string(GetCurrentProcessId()) + "_done" + std::to_string(++counter);
    std::string dosMark = "Z:" + mark;
    for (char& c : dosMark) if (c == '/') c = '\\';
    DeleteFileA(dosMark.c_str());
    std::string cmd = "/bin/sh -c \"" + commandLine + "; echo $? > " + mark + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    for (int waited = 0; waited < 120000; waited += 20) {
        HANDLE f = CreateFileA(dosMark.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            char code[8] = {};
            DWORD got = 0;
            ReadFile(f, code, sizeof code - 1, &got, nullptr);
            CloseHandle(f);
            if (got > 0) {
                DeleteFileA(dosMark.c_str());
                return code[0] == '0';
            }
        }
        Sleep(20);
    }
    return false;
}

// The text ghostscript reads on one page (1-based), as trimmed non-empty lines.
inline std::vector<std::string> PageText(const SpoolFile& spool, int page) {
    std::string out = spool.unixPath() + ".txt";
    std::string dosOut = "Z:" + out;
    for (char& c : dosOut) if (c == '/') c = '\\';
    DeleteFileA(dosOut.c_str());
    RunUnix("/usr/bin/gs -q -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dFirstPage=" + std::to_string(page) +
            " -dLastPage=" + std::to_string(page) + " -sOutputFile=" + out + " " + spool.unixPath());
    std::vector<std::string> lines;
    HANDLE f = CreateFileA(dosOut.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return lines;
    std::string text;
    char buffer[65536];
    DWORD got;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(f);
    DeleteFileA(dosOut.c_str());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t a = line.find_first_not_of(" \t\r\f"), b = line.find_last_not_of(" \t\r\f");
        if (a != std::string::npos) lines.push_back(line.substr(a, b - a + 1));
        start = end + 1;
    }
    return lines;
}

// One page rendered by ghostscript at the printer's resolution as a bitmap
// (a DIB section the caller deletes), or null.
inline HBITMAP PageBitmap(const SpoolFile& spool, int page, int dpi) {
    std::string out = spool.unixPath() + ".bmp";
    std::string dosOut = "Z:" + out;
    for (char& c : dosOut) if (c == '/') c = '\\';
    DeleteFileA(dosOut.c_str());
    RunUnix("/usr/bin/gs -q -dBATCH -dNOPAUSE -sDEVICE=bmp16m -r" + std::to_string(dpi) + " -dFirstPage=" +
            std::to_string(page) + " -dLastPage=" + std::to_string(page) + " -sOutputFile=" + out + " " +
            spool.unixPath());
    HBITMAP bitmap = (HBITMAP)LoadImageA(nullptr, dosOut.c_str(), IMAGE_BITMAP, 0, 0,
                                         LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    DeleteFileA(dosOut.c_str());
    return bitmap;
}
