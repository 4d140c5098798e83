// A document's lifetime: making an empty document with its defaults, tearing
// it down, and replacing it by a new empty one.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Data size of a document heap's segments.
constexpr uint16_t kDocumentHeapData = 16384;
// Bytes of one justification entry (four i32 and a u16) and the first table size.
constexpr uint32_t kJustifyEntryBytes = 18;
constexpr uint32_t kJustifyEntries = 129;
constexpr uint32_t kAdvanceEntries = 128;

// Builds the empty document: its heap, tables, the permanent last line
// holding the paragraph mark, and the default format.  1, or 0 on failure
// (what was made so far is left for DocumentFree).
int DocumentInit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                 EditSelection* sel, PrinterInfo* printer);
// Frees every table of the document and closes its heap (unless shared).
void DocumentFree(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Replaces the document by a new empty one (LX_NEWDOCUMENT).
void DocumentReset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                   EditSelection* sel, PrinterInfo* printer);
