// Helpers of the tool-control tests: a shown recording parent, pixels read
// back from a window's DC, and mouse input.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>
#include "tests/common/recorder.h"

// A parent shown on the screen, so that its children get WM_PAINT and keep pixels.
struct ShownParent : ParentRecorder {
    explicit ShownParent(int w = 640, int h = 480) : ParentRecorder(w, h)
    {
        SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        UpdateWindow(hwnd());
        PumpMessages();
    }
    HWND Child(const char* cls, DWORD style, int x, int y, int w, int h, int id, void* param = nullptr)
    {
        HWND c = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd(),
                                 (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), param);
        if (c) UpdateWindow(c);
        return c;
    }
};

inline COLORREF PixelAt(HWND w, int x, int y)
{
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

// The pixels of a rectangle of a window, row by row.
inline std::vector<COLORREF> Pixels(HWND w, const RECT& r)
{
    std::vector<COLORREF> out;
    HDC dc = GetDC(w);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(w, dc);
    return out;
}

inline void Repaint(HWND w)
{
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
}

// Moves the real pointer to a client point of `w` and presses or releases
// the left button there with SendInput, then lets the messages run.
inline void MouseAt(HWND w, int x, int y, DWORD buttonFlags)
{
    POINT pt = {x, y};
    ClientToScreen(w, &pt);
    SetCursorPos(pt.x, pt.y);
    PumpMessages();
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = buttonFlags;
    if (buttonFlags) SendInput(1, &in, sizeof in);
    PumpMessages();
}

constexpr COLORREF kBlackPx = RGB(0, 0, 0);
constexpr COLORREF kWhitePx = RGB(255, 255, 255);
constexpr COLORREF kLtGreyPx = RGB(0xC0, 0xC0, 0xC0);
