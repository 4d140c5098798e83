// The byte layout of native documents (.LXD files and the same bytes in
// memory blocks): a flat sequence of tagged records, each a u16 tag, a u16
// length and that many bytes of data, all little-endian. The writer and the
// readers share these records.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "store/pictures.h"

// The engine's version: major 4, minor 0, release byte 0xDF.
constexpr uint32_t kNativeVersion = 0x400DF;
inline uint32_t NativeMajor(uint32_t v) { return v >> 16; }
inline uint32_t NativeMinor(uint32_t v) { return (v >> 8) & 0xFF; }
inline uint32_t NativeRelease(uint32_t v) { return v & 0xFF; }
// Version number made of its parts.
constexpr uint32_t NativeVersionOf(uint32_t major, uint32_t minor, uint32_t release = 0) {
    return (major << 16) | (minor << 8) | release;
}

enum : uint16_t {
    NT_OLDHEADER = 0xC000,
    NT_HEADER = 0xC001,
    NT_END = 0xC002,
    NT_OLDLINE = 0xC003,
    NT_OLDRUN = 0xC00A,
    NT_HEADER_RELEASE = 0xC010,
    NT_FONTCOUNT = 0xC012,
    NT_PRINTERFONT = 0xC013,
    NT_OLDFONT0 = 0xC014,     // to 0xC017: the four font slots of old files
    NT_OLDFONT3 = 0xC017,
    NT_OLDFIELD = 0xC018,
    NT_TABLIST = 0xC019,
    NT_NUMBERING = 0xC01B,
    NT_LINEEND = 0xC01C,
    NT_OLDBITMAP = 0xC01D,
    NT_OLDFIELDDATA = 0xC021,
    NT_PRINTERRES = 0xC022,
    NT_PAGESETUP = 0xC023,
    NT_OLDBITMAPSPLIT = 0xC024,
    NT_COLORS = 0xC025,
    NT_OLDFIELDNAME = 0xC026,
    NT_UNITS = 0xC027,
    NT_INFO0 = 0xC028,        // to 0xC030: information strings 0 to 8
    NT_INFO8 = 0xC030,
    NT_FIELDDATA = 0xC03E,
    NT_FIELDNAME = 0xC03F,
    NT_TEXTRUN = 0xC040,
    NT_OBJECTRUN = 0xC041,
    NT_LINE = 0xC042,
    NT_OBJECTTABLE = 0xC043,
    NT_OLDOBJECTRUN = 0xC046,
    NT_DIB = 0xC048,
    NT_DIBSPLIT = 0xC049,
    NT_HEADERPANE = 0xC04B,
    NT_HEADERPANESPLIT = 0xC04C,
    NT_FOOTERPANE = 0xC04D,
    NT_FOOTERPANESPLIT = 0xC04E,
    NT_METAFILE = 0xC04F,
    NT_METAFILESPLIT = 0xC050,
    NT_SCREENFONT = 0xC051,
    NT_SCREENRES = 0xC052,
    NT_RESERVEDOBJECT = 0xC053,
};

// Length of a piece of a split record that is followed by another piece.
constexpr uint16_t kNativePieceMax = 0xFFFF;

// Writer flags.
enum : uint32_t {
    NW_FROMNUMBERED = 0x02,   // start at the first line of numbering kind 1, level 0
    NW_MEMORY = 0x08,         // write into a new memory block
    NW_SELECTION = 0x10,      // only the lines of the selection
    NW_RELEASE = 0x80,        // header tag 0xC010, stream release flag
};
// Reader flags.
enum : uint32_t {
    NR_MEMORY = 0x08,
    NR_FIELDSONLY = 0x20,
    NR_NOFIELDS = 0x40,
};

#pragma pack(push, 1)
struct NativeRecordHead {
    uint16_t tag;
    uint16_t length;
};
static_assert(sizeof(NativeRecordHead) == 4, "record head is 4 bytes");

struct NativeHeader {
    uint32_t lines;
    uint32_t version;
    uint32_t saveCounter;
};
static_assert(sizeof(NativeHeader) == 12, "header record is 12 bytes");

struct NativeResolution {
    uint16_t x;
    uint16_t y;
};
static_assert(sizeof(NativeResolution) == 4, "resolution record is 4 bytes");

struct NativePageSetup {
    uint16_t leftMargin;
    uint16_t topMargin;
    uint16_t textWidth;
    uint16_t textHeight;
    uint16_t tabWidth;
};
static_assert(sizeof(NativePageSetup) == 10, "page set-up record is 10 bytes");

// A LOGFONT in its file form: the five leading longs cut to 16 bits.
struct NativeFontForm {
    int16_t size;             // quarter points
    int16_t height;
    int16_t width;
    int16_t escapement;
    int16_t orientation;
    int16_t weight;
    uint8_t rest[40];         // lfItalic to the end of lfFaceName
};
static_assert(sizeof(NativeFontForm) == 52, "screen font record is 52 bytes");
static_assert(offsetof(NativeFontForm, rest) == 12, "NativeFontForm layout");
static_assert(offsetof(LOGFONTA, lfFaceName) + LF_FACESIZE - offsetof(LOGFONTA, lfItalic) == 40,
              "the LOGFONT tail is 40 bytes");

struct NativePrinterFont {
    NativeFontForm form;
    uint8_t style;
};
static_assert(sizeof(NativePrinterFont) == 53, "printer font record is 53 bytes");

struct NativeTextRun {
    uint16_t type;
    uint16_t length;
    uint8_t style;
    uint8_t color;
    int16_t font;
};
static_assert(sizeof(NativeTextRun) == 8, "text run record is 8 bytes");

// An object run: the type, then the first 11 bytes of its 12-byte object
// head; the object's own text follows.
constexpr uint16_t kStoredObjectHead = 11;
struct NativeObjectRun {
    uint16_t type;
    uint8_t head[kStoredObjectHead];
};
static_assert(sizeof(NativeObjectRun) == 13, "object run head is 13 bytes");

// The head of a picture record: the picture object as it is in memory and
// the byte count (metafile) or header size (bitmap) that follows.
struct NativePictureHead {
    PictureObject picture;
    uint32_t size;
};
static_assert(sizeof(NativePictureHead) == 52, "picture head is 52 bytes");
// The short picture object of older bitmap records.
constexpr uint16_t kShortPictureObject = 24;

// A tab-list entry of versions 1.14 to 1.90 (and of older files).
struct NativeOldTab {
    uint16_t position;        // printer pixels at the file's resolution
    uint8_t kind;
    uint8_t extra;
};
static_assert(sizeof(NativeOldTab) == 4, "old tab entry is 4 bytes");
#pragma pack(pop)

// The first version whose files carry a save counter (1.9), the last with
// the older bodies (1.13), the last with 4-byte tab entries (1.90).
constexpr uint32_t kFirstCountedVersion = NativeVersionOf(1, 9);
constexpr uint32_t kFirstNewBodyVersion = NativeVersionOf(1, 14);
