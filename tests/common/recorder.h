// A parent window for tests that records the WM_COMMAND notifications its
// children send, and lets a test read payloads back during a notification.
#pragma once
#include <windows.h>
#include <functional>
#include <vector>

struct RecordedNotify {
    UINT id;        // child id (LOWORD of wParam)
    UINT code;      // notification code (HIWORD of wParam)
    HWND from;      // sending window
    LRESULT extra;  // what the OnNotify callback read back, if any
};

class ParentRecorder {
public:
    ParentRecorder(int width = 640, int height = 480);
    ~ParentRecorder();
    HWND hwnd() const { return hwnd_; }

    std::vector<RecordedNotify> notes;
    // Called while the notification is being sent; its result is stored as
    // `extra`. `answer` is what the parent returns to the child.
    std::function<LRESULT(const RecordedNotify&)> onNotify;
    LRESULT answer = 0;
    // Every message the parent receives, for tests of echoes other than WM_COMMAND.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> onMessage;

    std::vector<UINT> codes() const;
    void clear() { notes.clear(); }

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
};

// Pumps the thread's queue until it is empty.
void PumpMessages();
// Fills a buffer with a marker byte, so that a write past the end shows.
constexpr unsigned char kMarker = 0xCD;

// GetProcAddress cast to the entry's own type.
template <class F>
F ProcAs(HMODULE module, LPCSTR name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
