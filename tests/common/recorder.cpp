/*
 * Gives tests a real top-level window whose incoming messages can be intercepted and whose
 * children's WM_COMMANDs are logged together with what the test reads back at that moment. The
 * window starts on DefWindowProcA and is switched to Proc only after the object's pointer is in
 * its user data, which is how Proc gets from handle to recorder.
 */
#include "tests/common/recorder.h"

namespace {
const char kClass[] = "KVTestParent";

void RegisterOnce()
{
    static bool done = false;
    if (done) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassA(&wc);
    done = true;
}
}

ParentRecorder::ParentRecorder(int width, int height)
{
    RegisterOnce();
    hwnd_ = CreateWindowExA(0, kClass, "test parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            0, 0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, (LONG_PTR)this);
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, (LONG_PTR)&ParentRecorder::Proc);
}

ParentRecorder::~ParentRecorder()
{
    if (IsWindow(hwnd_)) {
        // With the pointer cleared first, the messages DestroyWindow sends go to DefWindowProcA
        // and no longer reach the callbacks of an object being destroyed.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

std::vector<UINT> ParentRecorder::codes() const
{
    std::vector<UINT> out;
    for (const auto& n : notes) out.push_back(n.code);
    return out;
}

LRESULT CALLBACK ParentRecorder::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = (ParentRecorder*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (self) {
        LRESULT r = 0;
        if (self->onMessage && self->onMessage(msg, wp, lp, &r)) return r;
        if (msg == WM_COMMAND && lp) {
            RecordedNotify n{LOWORD(wp), HIWORD(wp), (HWND)lp, 0};
            // The callback runs before the entry is appended, so notes does not yet hold this
            // notification.
            if (self->onNotify) n.extra = self->onNotify(n);
            self->notes.push_back(n);
            return self->answer;
        }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void PumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}
