// Messages, notifications and window styles of the ruler (class KV60ToolsRuler).
#pragma once
#include <windows.h>

enum : UINT {
    RULERM_SCROLL = WM_USER + 1,     // 0x401 wParam delta in pixels
    RULERM_SETOFFSET = WM_USER + 2,  // 0x402 wParam repaint flag, lParam offset
    RULERM_SCROLL2 = WM_USER + 3,    // 0x403 same as RULERM_SCROLL
    RULERM_SETUNIT = WM_USER + 4,    // 0x404 wParam units per inch (72, 1000, 2540)
    RULERM_SETPERIOD = WM_USER + 5,  // 0x405 wParam label period, 0 none
    RULERM_SETEDGE = WM_USER + 6,    // 0x406 wParam edge (1: numbers along the bottom / right)
};

// WM_COMMAND notification codes.
enum : WORD { RULERN_DBLCLK = 1, RULERN_RDBLCLK = 2 };

// Window style bits read at creation.
enum : DWORD {
    RULERS_INCH = 0x10,
    RULERS_CM = 0x20,
    RULERS_POINT = 0x40,
    RULERS_HORZ = 0x80,
    RULERS_VERT = 0x100,
};
