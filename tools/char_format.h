// The character format exchanged by the control, the icon bar, the font
// dialog and the editor's character-format messages.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct CharFormatRecord {
    uint16_t size;   // quarter points; 0: not set
    LOGFONTA font;   // the face name may end in " CE", " CYR", " Greek" or " TUR"
    COLORREF color;
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60, "LOGFONT is 60 bytes");
static_assert(sizeof(CharFormatRecord) == 66, "CharFormatRecord is 66 bytes");
static_assert(offsetof(CharFormatRecord, color) == 62, "CharFormatRecord layout");
