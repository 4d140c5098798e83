// The editor's page format and the document format defaults.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct PagedHeap;
struct PrinterInfo;

// The default font description: face, size in quarter points, pitch and
// family, flag.
#define LX_DEFAULT_FONT_FACE    "Tms Rmn"
#define LX_DEFAULT_FONT_SIZE    40
#define LX_DEFAULT_FONT_PITCH   18
#define LX_DEFAULT_FONT_FLAG    0
#define LX_DEFAULT_UNITS        2540
#define LX_DEFAULT_TAB_UNITS    1500

// The defaults of a new editor (atCreation 1) or of a new document (0): 1, or
// 0 when the default font cannot be added.
int DocumentFormatInit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                       const PrinterInfo* printer, int atCreation);
// Converts the five document-unit fields of the page format to a new unit.
void ConvertPageUnits(EditInstance* inst, uint16_t newUnits);

struct EditSelection;

// Bits of the pagination restart record.
enum : uint16_t {
    kRestartOutOfDate = 0x0001,  // pagination must run again from the record
    kRestartAcceptAny = 0x0002,  // the next restart line replaces the record
};

// The wait cursor shown while the page format is converted or re-fitted.
#define LX_WAIT_CURSOR 32514

// Converts the page format and the tab markers of every paragraph to a new
// number of units per inch. 1 done or nothing to do, 0 refused (a unit of 0,
// or one in which a page-format value no longer fits 16 bits).
int SetUnit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
            uint32_t newUnits);
// Left and top margins (low and high word of `margins`, document units); the
// document is marked modified.
void SetMargins(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, uint32_t margins);
// The left margin alone: no repaint, no modified mark, pagination untouched.
void SetLeftMargin(EditInstance* inst, const PrinterInfo* printer, uint16_t left);
// The top margin; pagination restarts at the first line.
void SetTopMargin(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer, uint16_t top);
// The text height; pagination restarts at the first line. 0 while an input
// field is edited in place (nothing changes), else 1.
int SetTextHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                  uint16_t height);
// Text width and height in document units: a width of 0 takes the view
// width, a height of 0 keeps the height. Re-fits the document when word wrap
// is on and marks it modified. 0 when refused (in-place field editing, or a
// negative or too large size), else 1.
int SetTextSize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, int32_t width, int32_t height);
// The text width in document units, or in screen pixels with `screenPixels`;
// 0 takes the view width. Re-fits the document when word wrap is on; the
// document is not marked modified. 0 when refused, else 1.
int SetTextWidthUnits(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, uint16_t width, int screenPixels);
// Re-fits every line of the document to the page format with the wait cursor.
void RelayoutAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer);
// Records the first line whose pagination is out of date; an earlier line
// already recorded stays unless the record accepts any line.
void SetReformatStart(EditInstance* inst, uint32_t lineNumber, uint16_t page, uint16_t lineBlock,
                      uint16_t lineOffset);
// The page body height (the text height in printer pixels less the header
// and footer heights, not below 0) and the lines per progress percent.
void SetPageBodyHeight(TextStore* ts, EditInstance* inst, const PrinterInfo* printer, uint32_t header,
                       uint32_t footer);
