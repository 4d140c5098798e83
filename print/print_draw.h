// Drawing the print output records on the print run's device, and the page
// changes that page-end and overflowing line-end records call for.
#pragma once
#include <windows.h>
#include "print/print_records.h"

struct TextStore;
struct EditInstance;
struct PagedHeap;

void PrintDrawRecord(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, PrintOutputRecord* record,
                     const PrintRequest* request);
int DrawOutputText(TextStore* ts, EditInstance* inst, PrintOutputRecord* record);
// The segments of the line drawing the print cursor stands at: 1, or 0 when
// the cursor's item is not a line drawing.
int DrawOutputLines(TextStore* ts, EditInstance* inst, PagedHeap* heap, PrintOutputRecord* record);
int DrawOutputBitmap(HWND window, EditInstance* inst, PrintOutputRecord* record);
int DrawOutputMetafile(HWND window, EditInstance* inst, PrintOutputRecord* record);
