// Line fitting for word wrap: does a line fit its text width and where must
// it break, how much of the next line can be pulled back into the room left,
// and the pull-back itself.  Decisions are made in printer pixels.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// The questions and answers of one reflow walk.
#pragma pack(push, 1)
struct BreakParam {
    uint32_t lineNumber;   // the line being fitted
    uint16_t Offset;       // break offset, or characters to pull back
    int32_t remaining;     // room left at the end of a fitting line (printer pixels)
    uint16_t unused;
    int32_t leftIndent;
    int32_t rightIndent;
    int32_t firstIndent;
    int32_t limit;         // right limit of the printer x
    uint16_t flags;        // BP_* below
};
#pragma pack(pop)
static_assert(sizeof(BreakParam) == 30, "BreakParam layout");

enum : uint16_t {
    BP_FORCED = 0x01,      // break without break position / fitting soft line without continuation
    BP_UNBOUNDED = 0x02,   // the characters to pull are not bounded by a break position
    BP_NEWLINE = 0x04,     // the moved text went to a newly appended line
    BP_BIGMOVE = 0x08,     // the last word move took more than half of the line
    BP_CHANGED = 0x10,     // a line was broken or text pulled back in this walk
    BP_OBJECT40 = 0x40,    // with 0x80: the last measured item was an object
    BP_OBJECT80 = 0x80,
};

// 1 when the line needs no break (remaining width set), 0 when it must be
// broken at Offset.
int TextLineFit(TextStore* ts, EditInstance* inst, PagedHeap* heap, BreakParam* bp, const PrinterInfo* printer,
                uint16_t lineBlock, uint16_t lineOffset, const TextLine* line);
// 1 when Offset characters of the next line should be pulled back into the
// line before it, 0 otherwise.
int TextLineFitBack(TextStore* ts, EditInstance* inst, PagedHeap* heap, BreakParam* bp, const PrinterInfo* printer,
                    const TextLine* nextLine);
// Pulls Offset characters from the start of the current line to the end of
// the previous line, keeping the caret and the selection on their
// characters; an emptied current line is removed and the in/out line then
// names the line that holds the joined text.  1, or 0 when memory ran out.
int TextLineShift(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  BreakParam* bp, uint16_t prevBlock, uint16_t prevOffset, uint16_t* curBlock, uint16_t* curOffset);
// Moves count bytes with their runs from the source line at the source
// offset to the destination line at the destination offset.  The lines are
// named by reference, because the line cache holds one pool block at a time.
// 1, or 0 when a text block cannot be resized or a run cannot be split (then
// nothing has moved).
int TextLineShiftRuns(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef destination,
                      BlockRef source, uint16_t destOffset, uint16_t sourceOffset, uint16_t count);

// Helpers shared by the fitting and reflow code.
// Copies the line record; false when it cannot be reached.
bool LoadLineCopy(TextStore* ts, PagedHeap* heap, EditInstance* inst, BlockRef ref, TextLine* out);
// Writes every field but the four links back to the record.
bool StoreLineCopy(TextStore* ts, PagedHeap* heap, EditInstance* inst, BlockRef ref, const TextLine& line);
// A paragraph start: the previous line has LineHardEnd and not LineContinues.
bool IsParagraphStart(TextStore* ts, PagedHeap* heap, EditInstance* inst, const TextLine& line);
inline bool IsParagraphEnd(const TextLine& line) {
    return (line.flags & LineHardEnd) && !(line.flags & LineContinues);
}
inline bool SameRef(BlockRef a, BlockRef b) { return a.block == b.block && a.offset == b.offset; }
inline BlockRef NextRef(const TextLine& l) { return BlockRef{l.nextBlock, l.nextOffset}; }
inline BlockRef PrevRef(const TextLine& l) { return BlockRef{l.prevBlock, l.prevOffset}; }
// What the undo list hears of line moves, so that its newest action stays on
// the same characters: characters pulled back into the line before (with the
// break parameters as they were before the pull, the join column, and whether
// the emptied line was removed and was the permanent last line), and
// characters pushed down to the next line.  The document holds no undo list
// yet, so both do nothing; the callers call them only when the undo option is
// on and the document holds an undo list.
void UndoListNotifyDelete(TextStore* ts, const BreakParam* before, uint16_t count, uint16_t join, int removed,
                          int lastLine);
void UndoListNotifyInsert(TextStore* ts, const BreakParam* bp, uint16_t count);
