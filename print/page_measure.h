// The document measured on the printer: line heights from the printer halves
// of the fonts, the heights of ranges and of the whole document, a line laid
// out in printer pixels, and the text, header and footer rectangles of a
// printed page. All lengths are printer pixels.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct PrinterInfo;

#pragma pack(push, 1)
// The record of LX_CALCPAGERECT.
struct PageFrame {
    HDC dc;
    RECT rect;
};
// The record of LX_CALCHEADFOOTRECTS; also the head of a print request.
struct HeadFootFrame {
    HDC dc;
    RECT rect;
    HWND header;
    HWND footer;
};
#pragma pack(pop)
static_assert(sizeof(PageFrame) == 20, "PageFrame layout");
static_assert(sizeof(HeadFootFrame) == 28, "HeadFootFrame layout");

// The text rectangle of a page: from the page's corner (pageOrigin) or in
// the coordinates of the printable area. withDC puts the printer DC into the frame.
void CalcPageRect(EditInstance* inst, PageFrame* frame, const PrinterInfo* printer, int withDC, int pageOrigin);
// Splits the frame's rectangle into header, body and footer as the panes'
// heights ask; the frame keeps the body, the instance all three.
void CalcHeadFootRects(EditInstance* inst, const PrinterInfo* printer, HeadFootFrame* frame);

// A line's printer height (spacing included), the part of it above the text,
// and its ascent. Hidden lines, and marked lines unless they are printed, measure 0.
void CalcLineMetrics(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                     TextLine* line, uint32_t* height, uint16_t* extra, uint16_t* ascent);
// height + extra of the caret line.
uint32_t CalcPrinterLineHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// height + extra of the lines from the first line of the caret's page up to
// the caret line; 0xFFFFFFFF when the sum overflows.
uint32_t CalcRangeHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// height + extra of every line (the last line only when it holds more than
// its end mark); 0xFFFFFFFF on overflow.
uint32_t CalcDocumentHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);

// The x reached after `length` characters of the line from its indent, the
// alignment offset included (also in *alignOffset).
int32_t LayoutLineForPrint(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                           BlockRef lineRef, const TextLine* line, uint16_t firstColumn, uint16_t length,
                           int32_t* alignOffset);
// The width of the caret line's text with its alignment ignored.
int32_t LayoutCaretLineForPrint(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);

// Tells the parent the line's attached paragraph text, kind, level and
// number (LXN_OBJECTNAME2 with ask, answering the parent's result; else
// LXN_OBJECTNAME and 0).
LRESULT GetObjectName(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef lineRef,
                      uint32_t lineNumber, int ask);

// Draws text at (x, y) wrapped at `width` by the advances (one line without
// them); alignment 2 puts the lines ended by a return or the text's end at
// the right edge.
void PrintWrappedText(int alignment, int32_t width, HDC dc, int32_t x, int32_t y, const char* text,
                      uint32_t length, int32_t lineHeight, const int32_t* advances);
