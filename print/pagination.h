// Breaking the document into printer pages: the last line of a page carries
// the soft page-end flag, a hard page break its own flag; a cursor lays one
// line (or one group) per step, in the foreground to the end or in the
// background one step per posted message.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Pagination bits kept in the restart record's bits beside those of editing.
enum : uint16_t {
    kPaginateFromPageStart = 0x0001,  // restart from the first line of the cursor's page
    kPaginateComplete = 0x0002,       // the cursor reached the last line
    kPaginateGroupSeen = 0x0004,      // a group head was met inside a page
};

// From the line back to the first line of its page (the line after one that
// ends a page, or the document's first line); the number follows.
void PageFirstLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef* line, uint32_t* lineNumber);
// One step: one line or one group. In the background it may yield and posts
// the next step; in the foreground it reports page counts.
void PaginateStep(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                  int background, int status);
// The whole document from its first line, with the wait cursor and the status.
void PaginateAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                 uint32_t headerHeight, uint32_t footerHeight);
// The caret to the first line of the next page: 1, or 0 when there is none.
int PageNext(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             const PrinterInfo* printer);
// Paginates in the foreground until pagination has passed the caret's page
// (or reached the document's end); false when the editor went away.
bool PaginatePastCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// The caret and view to the first line of a page (1-based).
void GotoPage(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, uint32_t page);

void PaginateStatusBegin(HWND window, EditInstance* inst);
void PaginateStatusShow(HWND window, EditInstance* inst);
void PaginateStatusEnd(HWND window, EditInstance* inst);
