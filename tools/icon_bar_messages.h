// Messages, notifications and records of the icon bar (class KV60IconBar),
// the format tool bar above the editor.
#pragma once
#include <windows.h>
#include <cstddef>

enum : UINT {
    ICONBARM_SETSTYLE = WM_USER + 1,        // 0x401 wParam style bits
    ICONBARM_GETSTYLE = WM_USER + 2,        // 0x402 -> style bits
    ICONBARM_SETALIGNMENT = WM_USER + 3,    // 0x403 wParam alignment
    ICONBARM_GETALIGNMENT = WM_USER + 4,    // 0x404 -> alignment
    ICONBARM_SETSPACING = WM_USER + 5,      // 0x405 wParam spacing
    ICONBARM_GETSPACING = WM_USER + 6,      // 0x406 -> spacing
    ICONBARM_GETCOLOR = WM_USER + 7,        // 0x407 -> colour
    ICONBARM_GETMARKS = WM_USER + 8,        // 0x408 -> marks state
    ICONBARM_SETMARKS = WM_USER + 9,        // 0x409 wParam state
    ICONBARM_GETFONT = WM_USER + 12,        // 0x40C lParam CharFormatRecord* (out)
    ICONBARM_SETFONT = WM_USER + 13,        // 0x40D wParam 0 screen / 1 printer, lParam CharFormatRecord*
    ICONBARM_SETSIZE = WM_USER + 14,        // 0x40E wParam quarter points
    ICONBARM_CLOSEDROPDOWNS = WM_USER + 15, // 0x40F
    ICONBARM_GETTABTYPE = WM_USER + 16,     // 0x410 -> tab type
    ICONBARM_SETTABTYPE = WM_USER + 17,     // 0x411 wParam tab type
    ICONBARM_REFRESHFONTS = WM_USER + 18,   // 0x412 wParam screen-fonts flag
    ICONBARM_ISSCREENFONT = WM_USER + 19,   // 0x413 -> screen flag of the current face
    ICONBARM_NAMEKEY = WM_USER + 20,        // 0x414 wParam box id, lParam IconBarKey*
    ICONBARM_SIZEKEY = WM_USER + 21,        // 0x415 wParam box id, lParam IconBarKey*
    ICONBARM_SETCOLOR = WM_USER + 31,       // 0x41F lParam COLORREF
};

// WM_COMMAND notification codes sent to the parent.
enum : WORD {
    ICONBARN_STYLE = 1,
    ICONBARN_ALIGNMENT = 2,
    ICONBARN_SPACING = 3,
    ICONBARN_COLOR = 4,
    ICONBARN_MARKS = 5,
    ICONBARN_FONTNAME = 6,
    ICONBARN_FONTSIZE = 7,
    ICONBARN_DBLCLK = 8,
    ICONBARN_TABTYPE = 9,
};

// Style bits as the editor uses them.
enum : BYTE {
    ICONBAR_BOLD = 0x01,
    ICONBAR_UNDERLINE = 0x02,
    ICONBAR_ITALIC = 0x04,
    ICONBAR_STRIKEOUT = 0x08,
    ICONBAR_SUBSCRIPT = 0x10,
    ICONBAR_SUPERSCRIPT = 0x20,
};

// Child ids inside the bar (unique only among the bar's children).
enum : int {
    ICONBAR_ID_STYLE = 3232,
    ICONBAR_ID_ALIGNMENT = 3233,
    ICONBAR_ID_SPACING = 3234,
    ICONBAR_ID_SUPERSUB = 3235,
    ICONBAR_ID_MARKS = 3236,
    ICONBAR_ID_COLOR = 3237,
    ICONBAR_ID_TABTYPE = 3238,
    ICONBAR_ID_NAMEBOX = 3239,
    ICONBAR_ID_SIZEBOX = 3240,
};

// Bitmap resources 1 to 25: the buttons' glyphs and the face-list icons.
enum : int {
    IDB_ICON_LEFT = 1, IDB_ICON_CENTER = 2, IDB_ICON_RIGHT = 3, IDB_ICON_JUSTIFY = 4,
    IDB_ICON_BOLD = 5, IDB_ICON_ITALIC = 6, IDB_ICON_UNDERLINE = 7, IDB_ICON_STRIKE = 8,
    IDB_ICON_SINGLE = 9, IDB_ICON_ONEHALF = 10, IDB_ICON_DOUBLE = 11,
    IDB_ICON_SUPER = 12, IDB_ICON_SUB = 13,
    IDB_ICON_TABLEFT = 14, IDB_ICON_TABRIGHT = 15, IDB_ICON_TABDECIMAL = 16, IDB_ICON_TABCENTER = 17,
    IDB_ICON_MARKS = 18, IDB_ICON_COLOR = 19,
    IDB_FACE_TT = 20, IDB_FACE_DEVICE = 21, IDB_FACE_TT_MASK = 22, IDB_FACE_DEVICE_MASK = 23,
    IDB_FACE_SCREEN = 24, IDB_FACE_SCREEN_MASK = 25,
};

#pragma pack(push, 1)
// The character format the bar shows and exchanges with its parent, the
// font dialog and the editor's character-format messages.
struct CharFormatRecord {
    WORD size;        // quarter points, 0: not set
    LOGFONTA lf;      // the face name may end in " CE", " CYR", " Greek" or " TUR"
    COLORREF color;
};

// The record of ICONBARM_NAMEKEY and ICONBARM_SIZEKEY: the box and the key.
// The low word of `key` is the virtual key (or character), the high word the
// keyboard message that carried it (WM_KEYDOWN, WM_CHAR or WM_KEYUP).
struct IconBarKey {
    HWND box;
    DWORD key;
};
#pragma pack(pop)
static_assert(sizeof(CharFormatRecord) == 66);
static_assert(offsetof(CharFormatRecord, lf) == 2);
static_assert(offsetof(CharFormatRecord, color) == 62);
static_assert(sizeof(IconBarKey) == 8);
