// The RTF import event handler: applies each construct the filter's reader
// reports to the document at the caret, and relays the header and footer
// groups to the panes.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "files/rtf_records.h"

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// Applies one reader event; the answer goes back to the filter: 0, -1 after
// a failure, 11 for "not RTF", 4 for "cannot open", or a pane's answer.
LRESULT RtfImportEvent(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, UINT code);
// Inserts one text run at the caret in its format: 0, or -1 on failure.
LRESULT RtfFlushText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     PrinterInfo* printer, const RtfCharRun* run);
// Run attributes to the engine's style bits.
uint8_t RtfAttrToStyleBits(const RtfCharRun* run);
