// Messages and notifications of the tab-stop and indent bar (class KV60ToolsTab).
#pragma once
#include <windows.h>
#include <cstddef>

enum : UINT {
    TABBARM_CLEARMARKER6 = WM_USER + 1,    // 0x401 left indent (and first-line indent) absent
    TABBARM_CLEARMARKER6B = WM_USER + 2,   // 0x402 same
    TABBARM_CLEARMARKER7 = WM_USER + 3,    // 0x403 right indent absent
    TABBARM_GETMARKER0 = WM_USER + 4,      // 0x404 -> TabBarAnswer* of the left indent
    TABBARM_GETMARKER1 = WM_USER + 5,      // 0x405 -> TabBarAnswer* of the right indent
    TABBARM_GETCURMARKER = WM_USER + 6,    // 0x406 -> TabBarAnswer* of the current marker
    TABBARM_SETMARKER6 = WM_USER + 9,      // 0x409 lParam x: left indent
    TABBARM_SETMARKER6B = WM_USER + 10,    // 0x40A same
    TABBARM_SETMARKER7 = WM_USER + 11,     // 0x40B lParam x: right indent
    TABBARM_SETTAB = WM_USER + 12,         // 0x40C wParam 1 clear tabs first, lParam x
    TABBARM_SETMARKERS = WM_USER + 13,     // 0x40D wParam 1 reset first, lParam RulerList
    TABBARM_SETLEFTEDGE = WM_USER + 14,    // 0x40E wParam repaint flag, lParam x
    TABBARM_UPDATECURMARKER = WM_USER + 15,// 0x40F lParam {u32 a, u32 b}
    TABBARM_SCROLL = WM_USER + 16,         // 0x410 wParam delta
    TABBARM_GETORIGIN = WM_USER + 17,      // 0x411 -> scroll
    TABBARM_SETUNIT = WM_USER + 18,        // 0x412 wParam units per inch
    TABBARM_GETCURPOS = WM_USER + 19,      // 0x413 -> current marker's position (bar pixels)
    TABBARM_GETTABTYPE = WM_USER + 20,     // 0x414 -> current kind
    TABBARM_SETTABTYPE = WM_USER + 21,     // 0x415 wParam kind of new tab stops
    TABBARM_GETDEFTAB = WM_USER + 22,      // 0x416 -> default tab width (document units)
    TABBARM_SETDEFTAB = WM_USER + 23,      // 0x417 wParam default tab width
    TABBARM_GETMARKER4 = WM_USER + 24,     // 0x418 -> TabBarAnswer* of the first-line indent
    TABBARM_NOP = WM_USER + 50,            // 0x432
};

// Notification code = marker kind | event << 8.
enum : WORD {
    TABBARN_SET = 1,
    TABBARN_MOVED = 2,
    TABBARN_REMOVED = 3,
    TABBARN_DRAGGING = 4,
    TABBARN_SCROLLED = 7,
    TABBARN_FAILED = 255,
};
constexpr WORD TabBarCode(BYTE kind, BYTE event) { return (WORD)(kind | (event << 8)); }

// Marker kinds (those of the paragraph's tab-stop list).
enum : BYTE {
    TABK_LEFT = 0,
    TABK_RIGHT = 1,
    TABK_DECIMAL = 2,
    TABK_CENTER = 3,
    TABK_START = 4,
    TABK_END = 5,
    TABK_LEFTINDENT = 6,
    TABK_RIGHTINDENT = 7,
    TABK_COUNTED = 8,
    TABK_FIRSTLINE = 9,
    TABK_NONE = 255,
};

// What the get-marker messages answer (address valid until the next such message).
#pragma pack(push, 1)
struct TabBarAnswer {
    DWORD units;        // position in document units
    DWORD engineValue;  // the marker's engine value, handed back unchanged
};
// One marker of a paragraph's tab-stop list, and the list itself.
struct TabMarker {
    LONG printerPos;    // printer pixels: the engine value
    LONG docPos;        // document units
    BYTE kind;
    BYTE extra;
};
struct RulerListHead {
    BYTE count;
    BYTE reserved;
    // count TabMarker entries follow
};
#pragma pack(pop)
static_assert(sizeof(TabBarAnswer) == 8);
static_assert(sizeof(TabMarker) == 10);
static_assert(offsetof(TabMarker, docPos) == 4);
static_assert(offsetof(TabMarker, kind) == 8);
static_assert(sizeof(RulerListHead) == 2);

// Resource ids of the marker bitmaps.
enum {
    IDB_TAB_LEFT = 30, IDB_TAB_RIGHT = 31, IDB_TAB_DECIMAL = 32, IDB_TAB_CENTER = 33,
    IDB_TAB_COUNTED = 34, IDB_TAB_START = 35, IDB_TAB_END = 36, IDB_TAB_LEFTINDENT = 37,
    IDB_TAB_RIGHTINDENT = 38, IDB_TAB_FIRSTLINE = 39, IDB_TAB_DEFAULT = 40,
};
