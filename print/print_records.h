// The print run's output: one record per item of a line, a line-end record
// after each line and a page-end record where a page ends, made one at a
// time by the record stream and drawn by the drawer.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/text_store.h"
#include "print/page_measure.h"

struct EditInstance;
struct PrinterInfo;

#pragma pack(push, 1)
// The parameter record of LX_PRINT.
struct PrintRequest {
    HeadFootFrame frame;     // device, body rectangle, header and footer panes
    uint32_t reserved;
    uint16_t firstPage;      // 1-based
    uint16_t lastPage;       // 0: to the end
    uint16_t counterStart;
    const char* documentName;
};
static_assert(sizeof(PrintRequest) == 42, "PrintRequest layout");
static_assert(offsetof(PrintRequest, firstPage) == 32, "PrintRequest layout");
static_assert(offsetof(PrintRequest, documentName) == 38, "PrintRequest layout");

struct PrintOutputRecord {
    uint8_t type;
    uint8_t color;
    uint16_t runType;
    int32_t baseline;        // item top below the line's top
    int32_t height;
    HDC dc;
    RECT page;               // body rectangle of the page
    int32_t x;               // from the body's left edge
    int32_t y;               // from the body's top edge
    int32_t width;
    int32_t widthLimit;      // text: wrap width; pictures: source width
    int32_t wrapMode;        // text: 0, 1, 2; pictures: source height
    int32_t sourceX;         // pictures: source or window x; fields: alignment offset
    int32_t sourceY;
    int32_t viewWidth;
    int32_t viewHeight;
    int32_t cropX;
    int32_t cropY;
    uint32_t object;         // text: its font; pictures: DIB or metafile
    uint32_t advances;       // text: int32 advances; reserved object: its data
    uint16_t textLength;
    char text[1];
};
#pragma pack(pop)
constexpr size_t kPrintRecordHead = 86;
static_assert(offsetof(PrintOutputRecord, text) == kPrintRecordHead, "PrintOutputRecord layout");
static_assert(offsetof(PrintOutputRecord, page) == 16, "PrintOutputRecord layout");
static_assert(offsetof(PrintOutputRecord, object) == 76, "PrintOutputRecord layout");

// Record types.
enum : uint8_t {
    PrintRecText = 0,
    PrintRecPageEnd = 1,
    PrintRecLineEnd = 2,
    PrintRecBlank = 3,
    PrintRecBitmap = 4,
    PrintRecLines = 5,
    PrintRecBitmapStretched = 8,
    PrintRecMetafileCropped = 9,
    PrintRecBitmapAspect = 10,
    PrintRecMetafileStretched = 11,
    PrintRecMetafileAspect = 12,
    PrintRecObject = 14,
};

// Job flags of a print run.
enum : uint8_t {
    PrintJobDialog = 0x01,       // the printing dialog is in use
    PrintJobOwnDialog = 0x02,    // the editor made the dialog
    PrintJobOwnAbort = 0x04,     // the abort procedure is the editor's own
};

// One editor's print run: the cursor of the record stream, the page state
// of the drawer and the job around them.
struct PrintRun {
    bool open;
    uint8_t jobFlags;
    uint16_t page;               // page being printed, 1-based
    uint16_t counter;            // page counter shown
    HDC dc;
    RECT body;
    // The job.
    HDC jobDC;
    HWND dialog;
    HWND owner;
    HWND pageText;
    const char* pageFormat;
    char pageFormatOwn[64];
    char documentName[80];
    ABORTPROC abortProc;
    // The output record.
    HGLOBAL recordBlock;
    PrintOutputRecord* record;
    // The cursor.
    BlockRef line;
    uint32_t lineNumber;
    uint32_t lineCount;
    BlockRef run;
    uint16_t item;               // column reached in the line
    int32_t x;
    int32_t alignOffset;
    uint32_t lineHeight;
    uint16_t lineExtra;
    uint16_t lineAscent;
    int32_t indent;
    bool hasBreakLine, hasReached;
    BlockRef breakLine;
    BlockRef reached;
    uint32_t used;
    uint8_t groupLevel;
    bool justified;              // the line's blanks take the justification table's widths
    int32_t* advances;
    uint32_t advanceCapacity;
    const PrintRequest* request; // the request of the page loop, or none
};

// The run of an editor (made on first use), or null when it has none.
PrintRun* EditorPrintRun(EditInstance* inst, bool make);
// Frees the run when neither a run nor a job is open.
void ReleasePrintRun(EditInstance* inst);

// The next record of the page being laid out, or null when nothing is left.
PrintOutputRecord* PrintNextRecord(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                                   const PrinterInfo* printer, const PrintRequest* request);
// Starts the layout of the cursor's line.
void BeginPageLayout(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// Makes a fresh 86-byte output record; false without memory.
bool AllocOutputRecord(PrintRun* run);
// Frees the output record, deleting an undrawn text record's font.
void FreeOutputRecord(PrintRun* run);
// Tells the parent (LXN_RUNINFO) what the print cursor's line holds: its
// first run's kind and text, or its paragraph-level text; nothing on the
// document's last line or without a print run.
void GetRunText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
