// Tab stops and indents as layout reads them: the conversions of marker
// positions, the indents of a ruler list, the tab-stop search every tab and
// column mark is measured by, the copy of a list for a new line and the
// paragraph-format block handed to the host.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct PrinterInfo;

// Marker kinds of a ruler list.
enum : uint8_t {
    TabLeft = 0,
    TabRight = 1,
    TabDecimal = 2,
    TabCentre = 3,
    TabColumnStart = 4,
    TabColumnEnd = 5,
    TabIndentLeft = 6,
    TabIndentRight = 7,
    TabCounted = 8,
    TabIndentFirst = 9,
};
inline bool IsIndentMarker(uint8_t kind) {
    return kind == TabIndentLeft || kind == TabIndentRight || kind == TabIndentFirst;
}

// A marker position in document units to printer pixels and back, with the
// printer description's horizontal resolution and the editor's units.
int32_t MarkerUnitsToPrinter(const EditInstance* inst, const PrinterInfo* printer, int32_t units);
int32_t MarkerPrinterToUnits(const EditInstance* inst, const PrinterInfo* printer, int32_t pixels);

// The number of markers of a locked list that its block really holds (a
// count byte larger than the block is read only as far as the block).
uint32_t RulerListMarkerCount(const RulerList* list);

// The indents of a list in printer pixels: left 0, first line 0 and right
// the text width without markers; the last marker of a kind wins.
void GetRulerIndents(const EditInstance* inst, const RulerList* list, int32_t* left, int32_t* right,
                     int32_t* first);
// The same in document units.
void GetRulerIndentsDoc(const EditInstance* inst, const PrinterInfo* printer, const RulerList* list,
                        int32_t* left, int32_t* right, int32_t* first);

// The widths of the tab or column mark at text offset `offset`, starting at
// screen x and printer x: the stop it reaches by the list's markers (left,
// right, centre, decimal, counted, column and indent rules), else the
// document's default stops. *columnStart is 1 when a column-start mark
// reached its marker.
void FindNextTabStop(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                     const RulerList* list, int32_t screenX, int32_t printerX, BlockRef run,
                     const StyleRun* runRecord, const TextLine* line, const uint8_t* text, uint16_t offset,
                     uint16_t endOffset, int32_t extraScreen, int32_t extraPrinter, int* columnStart,
                     int32_t* screenWidth, int32_t* printerWidth);

// A copy of a ruler list for a line of its own: 1 and *out the copy, or 0
// with *out 0 when there is no list (or no memory).
int DuplicateRulerList(HWND window, TextStore* ts, PagedHeap* heap, BlockHandle list, BlockHandle* out);

// The paragraph-format block of a line (global memory, 32 + 10 × count
// bytes): u8 count, u8 reserved, then the markers in position order; a
// list without indent markers gets the left and first-line indents at 0
// before its markers and the right indent at the text width after them.
// 1 and *out, or 0 with *out null when the block cannot be had.
int ExportRulerList(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine* line, HGLOBAL* out);
