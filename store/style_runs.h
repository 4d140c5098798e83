// Operations on a line's chain of style runs, which after every edit covers
// the line's text exactly, and the synchronisation of the insertion format
// and the caret's attributes with the item under the caret.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Characters a run covers: an object stands for one anchor byte.
uint16_t StyleRunLength(const StyleRun* run);
// Text runs are the runs of type 0 and 2.
inline bool IsTextRun(const StyleRun* run) { return run->type == RunText || run->type == RunText2; }

// The run that holds the character at the offset and the offset of its first
// character.  At the end of a run that has a next run the next run is found;
// at or beyond the end of the last run the last run is found and the start is
// the end of the chain.  A line without runs gives run offset 0.
void FindStyleRun(TextStore* ts, PagedHeap* heap, const TextLine* line, uint16_t offset,
                  uint16_t* runStart, uint16_t* runBlock, uint16_t* runOffset);
// The same, with the found run's own first character also at the end of the
// chain, and the chain's end (the sum of all run lengths).
void LocateStyleRun(TextStore* ts, PagedHeap* heap, const TextLine* line, uint16_t offset, uint16_t* runStart,
                    uint16_t* runBlock, uint16_t* runOffset, uint32_t* chainEnd);
// Links a new run after the text run with its format; the run keeps
// min(length, its length) characters, the new run the rest.  1, or 0 when no
// run slot can be had.
int SplitStyleRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                  uint16_t runBlock, uint16_t runOffset, uint16_t length);
// Merges the run with its successor when they can be one: 1 when the
// successor was absorbed or dropped, 0 when nothing changed.
int MergeStyleRuns(TextStore* ts, PagedHeap* heap, TextLine* line, uint16_t runBlock, uint16_t runOffset);
// Adjusts the chain after count bytes were inserted at the offset (count > 0)
// or removed from it (count < 0); the caller changes the text itself.  With
// the recompute flag the line's height and the document height follow.
// 1, or 0 when no run slot can be had.
int DeleteStyleRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                   uint16_t offset, int16_t count, int recompute);
// Recomputes the caret item kind, caret width and height and, unless
// keepFormat, the insertion format from the item at the caret, and tells the
// parent what changed.  The caret line record may be stale afterwards.
void SyncCaretFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, TextLine* caretLine, uint16_t lineBlock, uint16_t lineOffset,
                     int lookAtCaret, int keepFormat);

// LX_SETFONTFAMILY: the style word (0 plain, 0xFF unchanged, else bits 0x0F
// with subscript 0x10 or superscript 0x20) and the colour (a COLORREF, or -1
// unchanged) become the insertion format and, with a selection, the format of
// the selected text.  1 done, 0 refused or failed.
int SetFontFamilyCharset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t styleWord, int32_t colour);

// Makes room in the chain of the locked line for n characters in the
// insertion format at the caret column (n may be 0: an empty run), keeping
// the line's height and the document height.  1, or 0 when a run could not
// be split or allocated.
int PrepareCaretInsert(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                       uint16_t n);

// The document's line count, kept in the instance's line counter (1 for a
// new document).
uint32_t& DocLineCount(EditInstance* inst);
// Adds a height change to the document height.
void AddDocHeight(EditInstance* inst, int32_t delta);
// When input notifications are on and the document is not yet modified,
// LXN_MODIFIED goes to the parent; the document is marked modified.
void FirstModificationStep(HWND window, EditInstance* inst);
