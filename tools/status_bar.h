// Status bar: a free text area on the left, up to ten fixed-width fields on
// the right, and a message mode in which one text covers the whole bar.
#pragma once
#include <windows.h>
#include "tools/status_messages.h"

struct StatusField {
    DWORD id;                       // 0: no frame
    DWORD width;                    // pixels
    char text[STATUS_FIELDTEXT];
};

struct StatusData {
    int minTextWidth;
    int fieldX;
    int totalWidth;
    int height;
    int clientWidth;
    int lastField;                  // -1 none
    StatusField fields[STATUS_MAXFIELDS];
    char message[STATUS_MESSAGETEXT];
    DWORD messageLength;
    HFONT font;
    char text2[STATUS_MESSAGETEXT];
    DWORD text2Length;
    DWORD messageMode;
    int clientHeight;
};
