// Choosing an editor's printer (the system default from the profile, or a
// DEVNAMES/DEVMODE pair of the client) and the page measures read from it.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "print/printer_table.h"

struct TextStore;
struct EditInstance;
struct PagedHeap;

// Makes the profile's default printer the entry's printer; notifies
// LXN_NOPRINTER when that fails (answer 0).  *changed tells that the page
// layout changed.
int SelectDefaultPrinter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                          uint16_t index, int* changed);
// Sets the entry from a DEVNAMES block and an optional DEVMODE block (the
// caller keeps both).  1 when a printer information context was obtained.
int SetPrinterFromDevNames(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                           HGLOBAL devNames, HGLOBAL devMode, uint16_t index,
                           int followDefault, int* changed);
// The driver's default DEVMODE through its "EXTDEVICEMODE" entry, or 0.
HGLOBAL GetDriverDefaultDevMode(const char* driver, const char* device, const char* port);

// Page measures in document units, low word x, high word y; 0 without a printer.
uint32_t GetPrinterPageSize(EditInstance* inst, const PrinterInfo* info);
uint32_t GetPrinterOffset(EditInstance* inst, const PrinterInfo* info);
uint32_t GetPrinterClipSize(EditInstance* inst, const PrinterInfo* info);

// Tells every editor of the same module as `window` that its printer changed
// (LX_PRINTERCHANGED).
void BroadcastPrinterChange(HWND window);

struct EditSelection;
// A new 72-byte DEVNAMES block of the editor's entry and a copy of its
// DEVMODE (0 without one) into pair[0] and pair[1]; the caller owns both.
uint32_t* GetPrinterDevNames(uint16_t index, uint32_t* pair);
// The editor follows its printer: page measures in printer pixels, fonts,
// margins outside the unprintable border, field widths and tab stops, the
// re-fit with word wrap, and pagination from the first line.
void ApplyPrinterChange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer);
// Field widths and tab stops measured again for a new printer scale.
void RemeasureForPrinter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
