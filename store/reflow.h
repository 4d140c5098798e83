// Reflow with word wrap: walks down the lines from a starting line, fits each
// line to the text width, pushes the tail of an overflowing line down to the
// next line and pulls text of the next line back into the room left.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/line_fit.h"
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Reflow answers: 1 lines were re-fitted and the view repainted, 0 nothing
// changed (the caller repaints what it changed), 0xFFFF (-1 for the whole
// document) memory ran out and the command fails.
constexpr uint16_t kReflowChanged = 1;
constexpr uint16_t kReflowUnchanged = 0;
constexpr uint16_t kReflowFailed = 0xFFFF;

// After an edit at the caret: from the caret line (one line back when the
// line before is a soft line), or from the caret paragraph's first line with
// the whole-paragraph flag, as far as the edit can have an effect.
uint16_t ReflowLines(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, uint16_t wholeParagraph);
// The same walk from another line than the caret line (a line split at the
// caret shortens the head line above it, whose paragraph is fitted again
// from there).
uint16_t ReflowLinesFrom(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, BlockRef line, uint32_t lineNumber);
// The whole document (from the caret paragraph with the flag 1), with a
// progress display: 1, 0 or -1.
int32_t ReflowAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, int caretParagraph);
// The paragraphs of the selection's first range.
uint16_t ReflowSelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer);
// Moves the tail of the current line from the break offset on to the front of
// the next line, keeping the caret, the selection and the undo list on their
// characters.  1, or 0 when the text or its runs cannot be moved.
int TextWordDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 BreakParam* bp, uint16_t nextBlock, uint16_t nextOffset, uint16_t curBlock, uint16_t curOffset,
                 int lastLine);
// Moves count bytes with their runs from the source line at the source offset
// to the destination line at the destination offset (lines by reference, as
// the line cache holds one pool block at a time).  1, or 0 when a text block
// cannot be resized or a run cannot be split (then nothing has moved).
int TextMoveTail(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef destination,
                 BlockRef source, uint16_t destOffset, uint16_t sourceOffset, uint16_t count);
// Makes the new line after the current line that receives its tail; the
// in-out next line becomes the new line.  *lastLine is 1 when the current
// line is the permanent last line (the new line then stands before it).
int TextAppendLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t curBlock, uint16_t curOffset, const TextLine* current,
                   uint16_t* nextBlock, uint16_t* nextOffset, int* lastLine);

