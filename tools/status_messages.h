// Messages of the status bar (class KV60ToolsStatus). It sends no notifications.
#pragma once
#include <windows.h>

enum : UINT {
    STATUSM_SETOPTION = WM_USER + 1,     // 0x401 wParam minimum text-area width
    STATUSM_ADDFIELD = WM_USER + 2,      // 0x402 wParam width, lParam id (0: no frame)
    STATUSM_SETFIELDTEXT = WM_USER + 3,  // 0x403 wParam field index, lParam text
    STATUSM_SHOWMESSAGE = WM_USER + 4,   // 0x404 wParam length, lParam text
    STATUSM_CLEARMESSAGE = WM_USER + 5,  // 0x405
    STATUSM_GETHEIGHT = WM_USER + 6,     // 0x406 -> wanted bar height
    STATUSM_SETTEXT2 = WM_USER + 7,      // 0x407 wParam length, lParam text
};

enum {
    STATUS_MAXFIELDS = 10,
    STATUS_FIELDTEXT = 20,    // field text buffer, NUL included
    STATUS_MESSAGETEXT = 255, // message and second-text buffers, NUL included
};
