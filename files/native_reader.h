// The native document reader: a native document from a file or a memory
// block, loaded into an emptied document or inserted at the caret.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// source: the file name, or with reader flag 0x08 the memory block. Result:
// 0 done, 0xFFFF cannot open or read the first record, 0xFFFC not a native
// document, 0xFFFD written by a newer major version, 0x1FFFF failed after
// the document was changed.
uint32_t ReadNativeDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            PrinterInfo* printer, const void* source, int insert, uint32_t readerFlags);

