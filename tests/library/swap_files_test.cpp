// A host that ends without destroying its editors leaves no swap file: when
// the library is unloaded at process end, the swap files of the heaps still
// open are closed and deleted. The test runs this program again as such a
// host, with a temporary folder of its own, and looks into that folder after
// the child has ended.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {

const char kChildVariable[] = "KV_SWAP_CHILD";

// The child's part: editors with documents, then the end of the process
// with every editor still open (wParam of the exit code: editors made).
[[noreturn]] void RunAsChild(int editors) {
    HMODULE dll = LoadLibraryA("kvrtc60.dll");
    int made = 0;
    for (int i = 0; dll && i < editors; ++i) {
        HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, dll,
                                      nullptr);
        if (!editor) continue;
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"texto de un editor que nadie cierra");
        ++made;
    }
    ExitProcess(100 + made);
}

std::vector<std::string> SwapFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\LX*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

TEST(SwapFiles, HostEndingWithoutDestroyingItsEditorsLeavesNoSwapFile) {
    char role[16] = "";
    if (GetEnvironmentVariableA(kChildVariable, role, sizeof role)) RunAsChild(atoi(role));

    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    const std::string folder = std::string(base) + "kvswap" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);

    for (int editors : {1, 3}) {
        SCOPED_TRACE(editors);
        // The child's environment: its temporary folder is ours to look into.
        SetEnvironmentVariableA("TMP", folder.c_str());
        SetEnvironmentVariableA("TEMP", folder.c_str());
        SetEnvironmentVariableA(kChildVariable, std::to_string(editors).c_str());
        std::string command = "\"" + std::string(self) + "\" --gtest_filter=SwapFiles.*";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        SetEnvironmentVariableA(kChildVariable, nullptr);
        SetEnvironmentVariableA("TMP", base);
        SetEnvironmentVariableA("TEMP", base);
        ASSERT_TRUE(started) << GetLastError();
        ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        EXPECT_EQ(code, (DWORD)(100 + editors)) << "the child made its editors";
        std::vector<std::string> left = SwapFilesIn(folder);
        EXPECT_TRUE(left.empty()) << left.size() << " swap files left, first " << (left.empty() ? "" : left[0]);
        for (const std::string& n : left) DeleteFileA((folder + "\\" + n).c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
