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
int DrawOutputBitmap(HWND window, EditInstance* inst, PrintOutputRecord* record);
int DrawOutputMetafile(HWND window, EditInstance* inst, PrintOutputRecord* record);
