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
// LXN_NOPRINTER when that fails.  *changed tells that the page layout changed.
void SelectDefaultPrinter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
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
