// Measurements over a whole line: justification, height, extra spacing, the
// x of an offset, the width of runs a tab stop moves, wrapped text inside a
// width, the widest line, and one character's width.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct PrinterInfo;
struct FontRecord;

#pragma pack(push, 1)
// Entry 0 is the header (sums, extras, count); entries 1 to n one space each.
struct JustifyEntry {
    int32_t screen;          // header: sum of screen widths; entry: screen width
    int32_t screenJustified; // header: screen extra;         entry: justified screen width
    int32_t printer;         // header: sum of printer widths; entry: printer width
    int32_t printerJustified;// header: printer extra;        entry: justified printer width
    uint16_t offset;         // header: number of spaces;     entry: character offset
};
#pragma pack(pop)
static_assert(sizeof(JustifyEntry) == 18, "JustifyEntry is 18 bytes");

// Rebuilds the justification table for the line.
void CalcJustifySpaces(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                       const TextLine* line, const uint8_t* text);
// Recomputes the line's ascent and descent; answers new height - old height.
int32_t CalcLineHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line, int remeasureFields);
// Extra ascent of one-and-a-half and double spacing.
int32_t CalcExtraSpacing(const EditInstance* inst, const TextLine* line);
// x of a character offset relative to the line's indent. Reads the line
// before it (paragraph start), so record pointers of other pool blocks are
// stale afterwards.
void LineOffsetToX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   const TextLine* line, uint16_t offset, int32_t* screenX, int32_t* printerX);
void MeasureRunSpan(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                    const RulerList* ruler, int32_t screenX, int32_t printerX, BlockRef tabRun,
                    const StyleRun* tabRecord, const TextLine* line, const uint8_t* text, uint16_t tabOffset,
                    uint16_t endOffset, int32_t* screenWidth, int32_t* printerWidth, uint16_t* decimalPos,
                    int32_t* decimalScreen, int32_t* decimalPrinter);
void MeasureWrappedText(const FontRecord* font, const char* text, uint32_t length, uint8_t style,
                        int32_t* widestScreen, int32_t* screenHeight, int32_t* widestPrinter,
                        int32_t* printerHeight, uint8_t* lineCount, int32_t widthLimit);
int32_t CalcWidestLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
int32_t GetRunCharWidth(TextStore* ts, PagedHeap* heap, const StyleRun* run, uint8_t character, int screen);

// The line's indents in printer pixels: first-line, left and right, from the
// markers of its ruler list (0, 0 and the text width without them). Non-zero
// *paraStart when the line begins a paragraph.
void LineIndents(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine* line,
                 int32_t* firstIndent, int32_t* leftIndent, int32_t* rightIndent, int* paraStart);
