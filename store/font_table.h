// The document's font table: entries keyed by face, size and style, each with
// a font record in the paged heap that holds the font twice, as the screen
// shows it and as the printer renders it, with metrics and 256 advances each.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/paged_heap.h"

struct TextStore;
struct EditInstance;

#pragma pack(push, 1)
// TEXTMETRICA stored packed: eleven i32, then nine bytes.
struct PackedTextMetric {
    int32_t tmHeight;
    int32_t tmAscent;
    int32_t tmDescent;
    int32_t tmInternalLeading;
    int32_t tmExternalLeading;
    int32_t tmAveCharWidth;
    int32_t tmMaxCharWidth;
    int32_t tmWeight;
    int32_t tmOverhang;
    int32_t tmDigitizedAspectX;
    int32_t tmDigitizedAspectY;
    uint8_t tmFirstChar;
    uint8_t tmLastChar;
    uint8_t tmDefaultChar;
    uint8_t tmBreakChar;
    uint8_t tmItalic;
    uint8_t tmUnderlined;
    uint8_t tmStruckOut;
    uint8_t tmPitchAndFamily;
    uint8_t tmCharSet;
};
static_assert(sizeof(PackedTextMetric) == 53, "packed text metrics are 53 bytes");

// One half of a font record: the screen (0) or the printer (1).
struct FontHalf {
    PackedTextMetric tm;
    LOGFONTA lf;          // height negative: a character height in that device's pixels
    uint32_t measured;    // 1 once measured on its device
    uint16_t widths[256]; // advance of each character code minus the overhang
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");
static_assert(sizeof(FontHalf) == 629, "a font record half is 629 bytes");
static_assert(offsetof(FontHalf, lf) == 53, "FontHalf layout");
static_assert(offsetof(FontHalf, measured) == 113, "FontHalf layout");
static_assert(offsetof(FontHalf, widths) == 117, "FontHalf layout");

enum : int { kFontScreen = 0, kFontPrinter = 1 };

struct FontRecord {
    FontHalf half[2];             // kFontScreen, kFontPrinter
    uint32_t screenUnadjusted;    // the screen LOGFONT was taken from the caller unchanged
};
static_assert(sizeof(FontRecord) == 1262, "FontRecord is 1,262 bytes");
static_assert(offsetof(FontRecord, screenUnadjusted) == 1258, "FontRecord layout");

// One entry of the table.
struct FontTableEntry {
    int16_t size;        // quarter points, positive
    uint16_t face;       // local atom of the face name
    uint8_t style;       // 0x01 bold, 0x02 underline, 0x04 italic, 0x08 strike-through (+0x10, 0x20)
    uint8_t pad;
    BlockHandle record;  // the entry's FontRecord
};
static_assert(sizeof(FontTableEntry) == 10, "FontTableEntry is 10 bytes");
static_assert(offsetof(FontTableEntry, face) == 2, "FontTableEntry layout");
static_assert(offsetof(FontTableEntry, style) == 4, "FontTableEntry layout");
static_assert(offsetof(FontTableEntry, record) == 6, "FontTableEntry layout");

// The character format exchanged with the client.
struct CharFormat {
    uint16_t size;       // quarter points; 0: from the LOGFONT height
    LOGFONTA lf;
    COLORREF color;
};
static_assert(sizeof(CharFormat) == 66, "CharFormat is 66 bytes");
static_assert(offsetof(CharFormat, lf) == 2, "CharFormat layout");
static_assert(offsetof(CharFormat, color) == 62, "CharFormat layout");
#pragma pack(pop)

// Device selector of a format's height (low 4 bits of a format mask).
enum : int {
    kFontDeviceScreen = 0,   // a LOGFONT height in screen pixels
    kFontDevicePrinter = 1,  // a height in printer pixels
    // any other value: the height field holds a size in quarter points
};

// Results of the look-ups.
constexpr uint16_t kFontNotFound = 0xFFFD;
constexpr uint16_t kFontFailed = 0xFFFF;

// Differences reported by FontEntryCompare.
enum : uint32_t { kFontFaceDiffers = 0x1, kFontSizeDiffers = 0x2, kFontStyleDiffers = 0x4 };

class FontTable {
public:
    HGLOBAL entries = nullptr;        // count FontTableEntry records
    TextStore* store = nullptr;
    EditInstance* inst = nullptr;
    PagedHeap* heap = nullptr;
    FontTableEntry* locked = nullptr; // the entry block while locked
    int16_t count = 0;
    HWND owner = nullptr;
    uint32_t measureOnLock = 1;

    void FontTableInit(HWND ownerWindow, TextStore* ts, EditInstance* instance, PagedHeap* ph,
                       int16_t initialCount);
    void FontTableFree();
    uint16_t FontTableFindAtom(uint16_t atom, int16_t size, uint8_t style);
    uint16_t FontTableFindName(const char* face, int16_t size, uint8_t style);
    uint16_t FontTableAddAtom(uint16_t atom, int16_t size, uint8_t style);
    uint16_t FontTableAddName(const char* face, int16_t size, uint8_t style);
    HFONT CreateFontChecked(const LOGFONTA* lf);
    uint32_t FontEntryCompare(uint16_t a, uint16_t b);
    int FontEntryGetMetrics(uint16_t index, int half, CharFormat* out);
    int FontTableRebuild();
    int FontTableRestoreAtoms();
    int FontTableRemeasure();
    // The entry block must be locked (LockEntries); release the record with
    // BlockUnlock of the entry's record handle (or UnlockRecord).
    FontRecord* FontRecordLock(uint16_t index);
    uint16_t FontTableLookup(CharFormat* format, uint8_t style, int device);
    void FontRecordFill(FontRecord* record, const CharFormat* format, int device);
    void FontRecordFillPrinter(const FontRecord* source, FontRecord* record, uint8_t style);

    // Locking of the entry block around an operation; null when it cannot be had.
    FontTableEntry* LockEntries();
    void UnlockEntries();
    // The entry at an index of the locked block, null when out of range.
    FontTableEntry* Entry(uint16_t index);
    // Locks the record of an index (entry block locked and unlocked around it);
    // null for a bad index. Release it with UnlockRecord(index).
    FontRecord* LockRecord(uint16_t index);
    void UnlockRecord(uint16_t index);

private:
    HDC ScreenDC();
    void ReleaseScreenDC(HDC dc);
    HDC PrinterIC();

    // What filling a new entry measured (the LOGFONT and the device of each
    // half) is noted, so that its first lock, which measures the same font
    // on the same device again, keeps the widths the fill read instead of
    // reading them twice. Each note is used once.
    int fillingIndex = -1;  // the entry being filled, -1 outside a fill
    void MeasureNoted(HDC dc, FontRecord* record, int half);
    bool MeasuredBefore(uint16_t index, HDC dc, const LOGFONTA& lf, int half);
    void ForgetMeasures();
    // Underline and strike-through are drawn over the glyphs and leave the
    // advances as they are: a new entry that differs from a measured entry
    // only in them takes that entry's advances when the device, the LOGFONT
    // (but for those two) and the text metrics (but for those two) agree.
    bool WidthsFromSibling(HDC dc, FontRecord* record, int half);
    void NoteMeasuredOn(uint16_t index, HDC dc, const LOGFONTA& lf, int half);
};

// Reads the text metrics and the 256 advances of the font selected in the DC
// into the half.
void MeasureFontWidths(HDC dc, FontRecord* record, int half);
// Size in quarter points of a device height (the screen's resolution when the
// DC is none).
int16_t HeightToPointSize(HDC dc, int32_t height);
// Non-zero when the first font of the face that the DC enumerates is a device font.
int IsDeviceFont(HDC dc, const char* face);
// The enumeration callback of IsDeviceFont: stores the device-font bit of the
// font type into *data and stops the enumeration.
extern "C" int CALLBACK EnumFuncFontsX(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD fontType,
                                       LPARAM data);

#ifdef KV_TEST_BUILD
// Test switch: the free-resources percentage the resource check measures
// (0xFFFF: measure the system).
void FontTestSetFreeResources(uint16_t percent);
#endif
