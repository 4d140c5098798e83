// The short form of a native block (marker word 0): a line count, four font
// slots and the stored lines, their text bytes kept in the plain-text
// companion block. The engine reads this form but never writes it.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Inserts a whole short-form block (size bytes) at the caret, its text from
// the text block (textSize bytes). The selection is already deleted; nothing
// is reflowed, repainted or recorded for undo. The caret ends at the start of
// the inserted text, *endColumn and *endLine give its end. 1 done, 0 failed
// (what was inserted so far stays): also for a block that does not hold what
// it states, which is read no further.
int InsertStoredLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, const uint8_t* block, uint32_t size, const uint8_t* text,
                     uint32_t textSize, uint16_t* endColumn, uint32_t* endLine);

// An object run at the caret column with its anchor byte and its record
// (the line's text made first when it has none): 1, or 0 on failure, the
// record being freed then. The caret column moves past the anchor.
int InsertObjectRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t type, uint8_t anchor,
                    BlockHandle object);
// The caret line, with a text block to grow (made when it has none).
TextLine* CaretLineWithText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
