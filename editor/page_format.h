// The editor's page format and the document format defaults.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct PagedHeap;
struct PrinterInfo;

// The default font description: face, size in quarter points, pitch and
// family, flag.
#define LX_DEFAULT_FONT_FACE    "Tms Rmn"
#define LX_DEFAULT_FONT_SIZE    40
#define LX_DEFAULT_FONT_PITCH   18
#define LX_DEFAULT_FONT_FLAG    0
#define LX_DEFAULT_UNITS        2540
#define LX_DEFAULT_TAB_UNITS    1500

// The defaults of a new editor (atCreation 1) or of a new document (0): 1, or
// 0 when the default font cannot be added.
int DocumentFormatInit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                       const PrinterInfo* printer, int atCreation);
// Converts the five document-unit fields of the page format to a new unit.
void ConvertPageUnits(EditInstance* inst, uint16_t newUnits);
