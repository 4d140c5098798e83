// The selection copied into clipboard blocks, pasted from the clipboard, and
// a set of blocks put on the clipboard.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// Non-zero when done, 0 on failure (nothing handed out then).
int CopySelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, HGLOBAL* text, HGLOBAL* native, HGLOBAL* rtf, HBITMAP* bitmap,
                  HGLOBAL* metafilePict, HGLOBAL* dib, int mode);
// Empties the clipboard with the window as its owner and offers the blocks
// given (0 for a form not given); they belong to the clipboard afterwards.
void SetClipboardBlocks(HWND window, EditInstance* inst, HGLOBAL native, HGLOBAL text, HGLOBAL rtf,
                        HBITMAP bitmap, HGLOBAL metafilePict, HGLOBAL dib);
// 1 when pasted or nothing to paste, 0 on failure.
int ClipboardPaste(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer);
