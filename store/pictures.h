// Pictures in the text: a picture is one character of its line, the anchor
// byte 4, covered by a run of type 6 whose object record is a PictureObject.
// The picture itself is a packed DIB or a metafile that the document owns
// through its handle and metafile arrays.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/paged_heap.h"
#include "store/measure.h"

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Sizing options of a picture.
enum : uint16_t {
    PictureNaturalSize = 0,   // clipped, with the offsets
    PictureResizable = 1,     // stretched to its frame
    PictureKeepAspect = 2,    // stretched, keeping the proportions
};

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

#pragma pack(push, 1)
// The object record of a picture run (48 bytes, sizes in screen pixels). Its
// first ten bytes are the common object head that measuring reads.
struct PictureObject {
    uint8_t style;
    uint8_t color;
    int16_t font;
    uint16_t width;        // displayed width
    uint16_t above;        // height above the base line: the displayed height
    uint16_t below;        // height below the base line
    uint32_t dib;          // packed DIB block, 0 for a metafile picture
    uint16_t ownWidth;     // the picture's natural size
    uint16_t ownHeight;
    int16_t xOffset;       // > 0 moves right inside the frame, < 0 hides columns
    int16_t yOffset;
    uint16_t sizeMode;     // Picture* sizing option
    uint32_t metafile;     // metafile handle, 0 for a DIB picture
    int32_t boxLeft;       // placeable bounding box, metafile units; empty without
    int32_t boxTop;
    int32_t boxRight;
    int32_t boxBottom;
    uint16_t reserved[2];
};
// The header in front of a placeable metafile file.
struct PlaceableHeader {
    uint32_t key;          // kPlaceableKey
    uint16_t handle;
    int16_t left, top, right, bottom;
    uint16_t unitsPerInch;
    uint32_t reserved;
    uint16_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(PictureObject) == 48, "PictureObject is 48 bytes");
static_assert(offsetof(PictureObject, width) == offsetof(ObjectMetrics, width), "object head");
static_assert(offsetof(PictureObject, above) == offsetof(ObjectMetrics, above), "object head");
static_assert(offsetof(PictureObject, below) == offsetof(ObjectMetrics, below), "object head");
static_assert(offsetof(PictureObject, dib) == 10, "PictureObject layout");
static_assert(offsetof(PictureObject, ownWidth) == 14, "PictureObject layout");
static_assert(offsetof(PictureObject, sizeMode) == 22, "PictureObject layout");
static_assert(offsetof(PictureObject, metafile) == 24, "PictureObject layout");
static_assert(offsetof(PictureObject, boxLeft) == 28, "PictureObject layout");
static_assert(offsetof(PictureObject, reserved) == 44, "PictureObject layout");
static_assert(sizeof(PlaceableHeader) == 22, "placeable header is 22 bytes");

// Every insertion answers 1 when the picture went in at the caret, else 0.
// The picture handle given (a DIB block or a metafile) is the document's from
// the call on: it is released when the insertion fails.

// A BMP file (type "BMP"); the caret stays in front of the picture.
int InsertBitmapFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, LPCSTR fileName, LPCSTR type, uint16_t sizeMode);
// A copy of the bitmap as a DIB; the bitmap stays the caller's. Width or
// height 0 takes the bitmap's.
int InsertPictureHandle(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, HBITMAP bitmap, int moveCaret, uint16_t sizeMode,
                        uint16_t width, uint16_t height);
int InsertBitmapPicture(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, HGLOBAL dib, int moveCaret, uint16_t sizeMode, uint16_t width,
                        uint16_t height);
// A copy of the block's metafile; the block stays the caller's.
int InsertMetafilePictHandle(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, HGLOBAL metafilePict, int moveCaret);
int InsertPlaceableMetafile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            const PrinterInfo* printer, LPCSTR fileName);
// Displayed size 0 takes the own size; with a placeable header the own size
// comes from its bounding box at the screen's resolution.
int InsertMetafilePicture(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer, HMETAFILE metafile, int moveCaret, uint16_t sizeMode,
                          uint16_t width, uint16_t height, uint16_t ownWidth, uint16_t ownHeight,
                          const PlaceableHeader* header);
// A copy of a stored record (its handles are taken over); style, colour and
// font become the insertion format's.
int InsertPictureObject(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, const PictureObject* stored, int moveCaret);

// The part of the picture that shows: the displayed size less the offsets,
// at most the own size.
void PictureVisibleSize(const PictureObject* object, int32_t* width, int32_t* height);
// The rectangle the picture occupies inside the bounds when drawn at (x, y).
void PictureRect(const RECT* bounds, const PictureObject* object, int32_t x, int32_t y, RECT* out);
