// A string inserted at the caret for the host.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// Refused (0) unless the document is ready and no input field is edited in
// place; length 0: the text ends with a zero byte.  1 on success; on
// failure the document is no longer ready, LXN_OPFAILED goes to the parent
// and the result is 0.
int InsertTextAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, uint16_t length, const char* text);
