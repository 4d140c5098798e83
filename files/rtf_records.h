// Records that travel with the RTF filter's messages and notifications. Their
// layout is fixed: packed, 32-bit fields, pointers of the 32-bit process.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Character-format attribute bits of a run and of a style entry.
enum : uint32_t {
    RTF_ATTR_ITALIC = 0x01,
    RTF_ATTR_BOLD = 0x02,
    RTF_ATTR_STRIKE = 0x04,
    RTF_ATTR_SCAPS = 0x08,
    RTF_ATTR_CAPS = 0x10,
    RTF_ATTR_HIDDEN = 0x20,
    RTF_ATTR_UNDERLINE = 0x40,
};

// A run of text with one character format.
struct RtfCharRun {
    uint32_t attrs;
    int32_t font;      // -1 none
    int32_t size;      // half points, -1 none
    int32_t color;     // -1 none
    int32_t up;        // superscript shift, half points
    int32_t dn;        // subscript shift, half points
    char* text;        // single-byte characters, not terminated
    int32_t length;
};
static_assert(sizeof(RtfCharRun) == 32);
static_assert(offsetof(RtfCharRun, text) == 24);

struct RtfFontRecord {
    int32_t number;
    int32_t family;    // 1 swiss .. 7 nil
    int32_t nameLength;
    char* name;        // read from RTF: keeps its ";"
};
static_assert(sizeof(RtfFontRecord) == 16);

struct RtfColorRecord {
    int32_t number;
    COLORREF color;
};
static_assert(sizeof(RtfColorRecord) == 8);

struct RtfStyleRecord {
    int32_t number;
    int32_t language;
    uint32_t attrs;
    int32_t alignment;  // 0 none, 1 left, 2 right, 3 centre, 4 justified
    int32_t font;
    int32_t size;
    int32_t basedOn;
    int32_t next;
    int32_t leftIndent;
    int32_t rightIndent;
    int32_t nameLength;
    char* name;
};
static_assert(sizeof(RtfStyleRecord) == 48);
static_assert(offsetof(RtfStyleRecord, name) == 44);

struct RtfDateRecord {
    int32_t year, month, day, hour, minute, second;
};
static_assert(sizeof(RtfDateRecord) == 24);

struct RtfTextRecord {
    int32_t length;
    char* text;
};
static_assert(sizeof(RtfTextRecord) == 8);

struct RtfPictureRecord {
    HBITMAP bitmap;
    HMETAFILE metafile;
    HGLOBAL bits;              // moveable block of metafile bits
    uint8_t placeable[22];     // placeable-metafile header, zero when none
    int32_t goalWidth, goalHeight;   // twips
    int32_t cropLeft, cropTop, cropRight, cropBottom;
    int32_t width, height;           // "\picw", "\pich"
    int32_t pictWidth, pictHeight;   // bitmap pixels or metafile window extent
    int32_t scaleX, scaleY;          // percent
};
static_assert(sizeof(RtfPictureRecord) == 82);
static_assert(offsetof(RtfPictureRecord, goalWidth) == 34);
static_assert(offsetof(RtfPictureRecord, scaleY) == 78);

#pragma pack(pop)
