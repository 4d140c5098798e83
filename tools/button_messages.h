// Messages and notification of the button-group control (class KV60ToolsButton).
#pragma once
#include <windows.h>
#include <cstddef>

enum : UINT {
    BTNM_SETTEXT = WM_USER + 1,       // 0x401 wParam index or -1, lParam text
    BTNM_SETBITMAP = WM_USER + 2,     // 0x402 wParam index or -1, lParam bitmap
    BTNM_GETSELECTION = WM_USER + 3,  // 0x403 -> selected button, -1 none
    BTNM_GETSTATE = WM_USER + 4,      // 0x404 wParam index -> 1 down, 0 up
    BTNM_SETSTATE = WM_USER + 5,      // 0x405 wParam index, lParam 1 down / 0 up
    BTNM_RESET = WM_USER + 6,         // 0x406 lParam ButtonGroupDesc
    BTNM_SETFONT = WM_USER + 8,       // 0x408 wParam font (owned by the control afterwards)
    BTNM_ENABLE = WM_USER + 9,        // 0x409 wParam 1 enable / 0 disable, lParam index
};

// WM_COMMAND notification code.
enum : WORD { BTNN_CLICKED = 1 };

// Group style bits (ButtonGroupDesc::style).
enum : WORD {
    BTNS_FIXED = 0x0001,
    BTNS_FITTED = 0x0002,
    BTNS_RADIO = 0x0004,
    BTNS_CHECK = 0x0008,
    BTNS_CLEARRADIO = 0x0010,
    BTNS_PUSH = 0x0020,
    BTNS_DEEP = 0x0040,
    BTNS_KEEPLAYOUT = 0x0080,
    BTNS_FOCUSFRAME = 0x0100,
    BTNS_NOFOCUSRECT = 0x0200,
};
// Window style bit: create empty and wait for BTNM_RESET.
enum : DWORD { BTNWS_EMPTY = 0x0010 };

// Button state flags.
enum : WORD { BTNF_DOWN = 0x1, BTNF_ENABLED = 0x2 };

// Placement bits of a button's bitmap and text.
enum : WORD {
    BTNP_LEFT = 0x01,
    BTNP_RIGHT = 0x02,
    BTNP_TOP = 0x04,
    BTNP_BOTTOM = 0x08,
    BTNP_HCENTER = 0x10,
    BTNP_VCENTER = 0x20,
    BTNP_ONELINE = 0x40,
};

// The descriptor a creator passes to build a group: read once, not kept.
#pragma pack(push, 1)
struct ButtonDescEntry {
    WORD flags;          // BTNF_*
    char text[30];       // NUL-terminated, empty for none
    DWORD faceBitmap;    // HBITMAP shown while enabled
    DWORD disabledBitmap;// HBITMAP shown while disabled, 0 none
    WORD bitmapPlace;    // BTNP_*
    WORD textPlace;      // BTNP_*
};
struct ButtonGroupDesc {
    BYTE count;
    BYTE reserved;
    WORD style;          // BTNS_*
    WORD buttonWidth;
    WORD buttonHeight;
    ButtonDescEntry entries[1];  // count entries
};
#pragma pack(pop)
static_assert(sizeof(ButtonDescEntry) == 44);
static_assert(offsetof(ButtonDescEntry, text) == 2);
static_assert(offsetof(ButtonDescEntry, faceBitmap) == 32);
static_assert(offsetof(ButtonDescEntry, disabledBitmap) == 36);
static_assert(offsetof(ButtonDescEntry, bitmapPlace) == 40);
static_assert(offsetof(ButtonDescEntry, textPlace) == 42);
static_assert(offsetof(ButtonGroupDesc, entries) == 8);
constexpr size_t ButtonGroupDescSize(unsigned count) { return 8 + 44 * (size_t)count; }
