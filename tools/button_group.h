// Button-group control: a row or grid of bitmap and text buttons in one child
// window, behaving as check, radio, clearable-radio or push buttons.
#pragma once
#include <windows.h>
#include "tools/button_messages.h"

struct ButtonEntry {
    RECT rect;          // client pixels
    DWORD flags;        // BTNF_*
    HBITMAP face;       // shown while enabled
    HBITMAP disabled;   // shown while disabled
    HLOCAL text;        // NUL-terminated copy, 0 none
    WORD bitmapPlace;
    WORD textPlace;
};

struct ButtonGroupData {
    WORD style;
    int count;
    int focus;          // -1 none
    int anchor;         // -1 none
    int beforePrevious;
    int previous;
    int selected;       // -1 none
    WORD buttonWidth, buttonHeight;
    HFONT font;         // owned
    DWORD dragOut;
    DWORD previousFlags;
    DWORD columns, rows;
    int pressed;        // button held by the mouse or Space after an accepted press, -1 none
    ButtonEntry buttons[1];
};

constexpr SIZE_T ButtonGroupDataSize(int count)
{
    return offsetof(ButtonGroupData, buttons) + sizeof(ButtonEntry) * (SIZE_T)(count > 0 ? count : 1);
}

// Layouts, exposed for tests of their arithmetic: fill each button's rectangle
// for a client area of w x h; nothing with no buttons or an empty area.
void ButtonLayoutFixed(ButtonGroupData* d, int w, int h);
void ButtonLayoutFitted(ButtonGroupData* d, int w, int h);
