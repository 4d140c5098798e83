// Messages and notification of the splitter pane (class KV60ToolsPane).
#pragma once
#include <windows.h>

enum : UINT {
    PANEM_GETPOS = WM_USER + 1,  // 0x401 -> low 16 bits of the last drag position
    PANEM_NOP = WM_USER + 2,     // 0x402 does nothing
};

// WM_COMMAND notification code: a drag ended.
enum : WORD { PANEN_MOVED = 1 };
