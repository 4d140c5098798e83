// The per-window record of a tool control: a moveable, zero-initialised local
// block whose handle is window word 0, locked for the length of one message.
#pragma once
#include <windows.h>

template <class T>
class ToolRecord {
public:
    explicit ToolRecord(HWND hwnd)
        : handle_((HLOCAL)GetWindowLongPtrA(hwnd, 0)), data_(handle_ ? (T*)LocalLock(handle_) : nullptr) {}
    ~ToolRecord() { Release(); }
    ToolRecord(const ToolRecord&) = delete;
    ToolRecord& operator=(const ToolRecord&) = delete;

    T* operator->() const { return data_; }
    T* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }
    HLOCAL handle() const { return handle_; }
    // Unlocks early, before a call that may free the record (a notification
    // whose receiver destroys the window, say).
    void Release()
    {
        if (data_) LocalUnlock(handle_);
        data_ = nullptr;
    }

    // Forgets the record without touching it: the window was destroyed (and
    // its record freed) while a call made from this message ran.
    void Abandon() { data_ = nullptr; }

    // Allocates a zeroed record of `bytes` and stores it in window word 0.
    static bool Create(HWND hwnd, SIZE_T bytes)
    {
        HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, bytes);
        if (!h) return false;
        SetWindowLongPtrA(hwnd, 0, (LONG_PTR)h);
        return true;
    }
    // Frees the record and clears window word 0.
    static void Destroy(HWND hwnd)
    {
        HLOCAL h = (HLOCAL)GetWindowLongPtrA(hwnd, 0);
        SetWindowLongPtrA(hwnd, 0, 0);
        if (!h) return;
        // A message still running further up (one whose notification made the
        // parent destroy the window) holds a lock: drop every lock first.
        while (LocalFlags(h) & LMEM_LOCKCOUNT) LocalUnlock(h);
        LocalFree(h);
    }

private:
    HLOCAL handle_;
    T* data_;
};

// Sends a tool control's WM_COMMAND notification to its parent. Answers
// false when the parent destroyed the control while handling it.
inline bool ToolNotify(HWND hwnd, WORD code)
{
    HWND parent = (HWND)GetWindowLongPtrA(hwnd, GWLP_HWNDPARENT);
    WORD id = (WORD)GetWindowLongPtrA(hwnd, GWLP_ID);
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)hwnd);
    return IsWindow(hwnd) != FALSE;
}
