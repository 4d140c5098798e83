// Walks along the document's circular line list and the caret placements
// that rest on them: by pixel distance, by line count and to the next
// visible line; inserting an empty line; the caret at the start and end of
// the document and of a line; and the conversions between a column of a
// line and its x position in the window.
//
// None of these repaints: callers repaint and notify.
//
// Heights are summed in 32 bits and reported in 32 bits, so a walk across
// more than 32,767 pixels of lines (a long document, or a tall picture line)
// never wraps.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/long_pos.h"
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// The caret state a key command keeps before a motion.
struct CaretSnapshot {
    uint16_t column;
    int32_t caretX;
    uint32_t line;
    int16_t lineY;
    int32_t hOrigin;
};

// A line counted and stopped on by the walks: a display line that is not
// hidden, or hidden while the view shows hidden lines.
bool LineIsVisible(const EditInstance* inst, const TextLine* line);
// A line the walks with the stop flag do not cross: its kind is neither 0 nor 2.
bool LineIsBlockBoundary(const TextLine* line);
// The first line of the document (the line after the permanent last line).
BlockRef FirstLineRef(TextStore* ts, EditInstance* inst, PagedHeap* heap);

// Walks from the caret line down (distance > 0) or up (distance <= 0) until
// the lines passed cover the distance.  *remaining: downward, how far the
// reported line's bottom lies below the point `distance` pixels below the
// caret line's top (negative when the document ended first); upward, how far
// the reported line's top lies above the point `-distance` above it.
// *lineDelta counts list steps (downward it includes the reported line),
// *pageDelta the page marks passed.  1 when the walk stopped at a block
// boundary (only with stopFlag), else 0.
int WalkLinesByHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t distance,
                      uint16_t* outBlock, uint16_t* outOffset, int32_t* remaining, int32_t* lineDelta,
                      int32_t* pageDelta, int stopFlag);
// Walks `count` list steps from the caret line (negative: backward).  Only
// visible lines are reported unless everyLine is set.  *height is the y of
// the reported line's top relative to the caret line's top.  Answers the
// signed number of steps to the reported line (0 when none).
int32_t WalkLines(TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t count, uint16_t* outBlock,
                  uint16_t* outOffset, int32_t* pageDelta, LongPos* height, int everyLine);
// From the caret line to the next (forward non-zero) or previous visible
// line, counting line numbers and page marks: 1 when it arrived, 0 at the
// document's start or end (the line reported is where it stopped).
int StepVisibleLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t* outBlock, uint16_t* outOffset,
                    uint32_t* lineNumber, int16_t* pageNumber, int forward);
// Links a new empty line BEFORE the line (*block, *offset) with the given
// ruler list and flags and its first run in the insertion format; the
// parameters receive the new line.  1, or 0 on failure (when only the run
// could not be made, the line stays linked and counted).
int InsertLineAfter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t* block,
                    uint16_t* offset, BlockHandle rulerList, uint16_t flags);

void CaretToDocStart(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int synchronise);
void CaretToDocEnd(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer);
void CaretHomeInLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset, const TextLine* line);
void CaretToLineEnd(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    CaretSnapshot* snapshot, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset,
                    const TextLine* line, int shift);

// The conversions below copy the line record they are given and read the line
// before it (a paragraph start takes the first-line indent) through the lock
// cache: a record address of another pool block is stale afterwards.
//
// The window x of the left edge of a column of the line (alignment and
// horizontal origin applied; past the line's end blanks are counted).
int32_t CalcCaretX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   uint16_t lineBlock, uint16_t lineOffset, const TextLine* line, uint16_t column);
// The column at a window x: without floor the boundary nearest to x, with
// floor the character under x (and blanks past the line's end).  *outX and
// *outPrinterX give the column's window x and printer x; the alignment
// shifts of right and centred lines are given when asked for.
uint16_t OffsetFromX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                     uint16_t lineBlock, uint16_t lineOffset, const TextLine* line, int32_t x, int32_t* outX,
                     int32_t* outPrinterX, int32_t* outShift, int32_t* outPrinterShift, int floor);

// Helpers the view shares.
// 1 when the line's first run is an input field that does not show its data
// text and has no width.
int IsEmptyPlainField(TextStore* ts, PagedHeap* heap, const TextLine* line);
// Copies the line at (block, offset) through the lock cache; false when the
// reference names no line.
bool ReadLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t block, uint16_t offset, TextLine* out);
