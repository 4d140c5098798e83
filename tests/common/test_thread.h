// Test program start shared by every test program: the tests run on a thread
// of their own.
//
// GoogleTest keeps, for each thread that reports a result or a trace, a
// watcher thread blocked until that thread ends; Wine can crash at process
// exit killing a thread that is still starting or inside a server call. So
// the program waits for the test thread to end and for every other thread to
// finish (each wait bounded) before it exits, and exits with no thread left to
// kill.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>
#include <cstdio>

namespace kvtest {

// Waits, for at most `ms` each, for the process's other threads to end.
inline void WaitForOtherThreads(DWORD ms)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 te = {};
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) {
        if (te.th32OwnerProcessID != GetCurrentProcessId() || te.th32ThreadID == GetCurrentThreadId()) continue;
        HANDLE t = OpenThread(SYNCHRONIZE, FALSE, te.th32ThreadID);
        if (!t) continue;
        WaitForSingleObject(t, ms);
        CloseHandle(t);
    }
    CloseHandle(snap);
}

// Runs `run` (which runs the tests and answers the program's exit code) on a
// thread of its own, then waits for the other threads; answers its code.
inline int RunOnTestThread(int argc, char** argv, int (*run)())
{
    testing::InitGoogleTest(&argc, argv);
    struct Start {
        static DWORD WINAPI Proc(LPVOID p) { return (DWORD)((int (*)())p)(); }
    };
    HANDLE runner = CreateThread(nullptr, 8 << 20, Start::Proc, (LPVOID)run, 0, nullptr);
    if (!runner) return run();
    WaitForSingleObject(runner, INFINITE);
    DWORD rc = 1;
    GetExitCodeThread(runner, &rc);
    CloseHandle(runner);
    WaitForOtherThreads(5000);
    fflush(stdout);
    fflush(stderr);
    return (int)rc;
}

} // namespace kvtest
