// Small helpers shared by the tests that read an editor's document and write
// files for it: the text through WM_GETTEXT, the consistency check as a test
// expectation, and temporary files private to the test process.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"

// The editor's whole text, read into a buffer filled with the marker byte.
inline std::string GetText(HWND editor) {
    LRESULT length = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
    std::vector<char> buffer((size_t)length + 16, (char)kMarker);
    SendMessageA(editor, WM_GETTEXT, (WPARAM)buffer.size(), (LPARAM)buffer.data());
    return std::string(buffer.data());
}

// The document, heap and lines pass the consistency check.
inline void ExpectSound(HWND editor) {
    std::string reason;
    EXPECT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
}

// A temporary file name that carries the test process' id, so that programs
// running side by side never share one.
inline std::string TempPath(const std::string& prefix, const std::string& name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + prefix + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// Writes the bytes as the whole file.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
    ASSERT_EQ(written, (DWORD)bytes.size()) << path;
}
