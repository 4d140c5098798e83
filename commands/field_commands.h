// Commands on the input fields of the document: finding the next or
// previous field, and giving fields a width.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// The id of the field found (its column and line number through the out
// parameters), or 0.
uint16_t FieldLocate(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint16_t* ids,
                     uint16_t* column, uint32_t* lineNumber, uint16_t options);
// ids: a count followed by the ids. 1 done, 0 refused.
int FieldWidthSetById(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, const uint16_t* ids, int32_t width, int documentUnits);
