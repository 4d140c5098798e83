// Tab-stop and indent bar: the caret paragraph's tab stops and indents as
// small bitmaps, set, moved and removed with the mouse.
#pragma once
#include <windows.h>
#include "tools/tab_bar_messages.h"

constexpr LONG TABBAR_ABSENT = (LONG)0x80000000;

struct TabBarEntry {
    DWORD engineValue;  // handed back unchanged (the marker's printer position)
    LONG left;          // left edge of the bitmap in bar pixels, TABBAR_ABSENT: absent
    BYTE kind;
};

// Fixed slots of the entry list; the tab stops follow in ascending order.
enum { TABSLOT_LEFTINDENT = 0, TABSLOT_RIGHTINDENT = 1, TABSLOT_START = 2, TABSLOT_END = 3,
       TABSLOT_FIRSTLINE = 4, TABSLOT_FIXED = 6, TABSLOT_NONE = 0xFFFF };

enum : WORD { TABF_PICKED = 0x1, TABF_BUTTONDOWN = 0x2 };

struct TabBarData {
    HBITMAP snapshot;       // the bar without the dragged marker, taken at a press
    RECT pickedRect;
    RECT drawnRect;         // last drawn rectangle of the dragged marker
    RECT drawnPartnerRect;  // and of its partner
    int leftEdge;           // x of the text's left edge in the bar
    int scroll;
    int scrollAtPress;
    int bitmapWidth, bitmapHeight;
    int pickedPixel;        // left edge of the picked marker before the drag
    int lastX;              // left edge of the marker last placed (bar pixels), or the hovered x
    LONG lastUnits;         // document position reached by the last drag
    WORD currentSlot;
    int partnerOffset45;    // end boundary left - start boundary left, TABBAR_ABSENT: no partner
    int partnerOffset69;    // first-line indent left - left indent left
    WORD defaultTab;        // document units, 0 none
    int grabOffset;         // mouse less the marker's hot spot at the press
    BYTE currentKind;
    BYTE tabKind;
    WORD flags;             // TABF_*
    WORD tabCount;
    WORD unitsPerInch;
    TabBarAnswer answer;
    HLOCAL list;
    BYTE rightButton;       // the press was made with the right button
    int resolution;         // LOGPIXELSX of the bar's device context
};

// Draws a frame with black top and left lines and white bottom and right lines.
void TabBarDrawFrame(HDC dc, const RECT& r);

#ifdef KV_TEST_BUILD
// Test switch: make the entry list refuse to grow (non-zero) or grow again (0).
void TabBarTestFailGrow(BOOL fail);
#endif
