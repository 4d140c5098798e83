// The editor's document file commands: load, insert and save whole
// documents, with the result codes of the readers and writers turned into
// notifications to the parent.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// Result codes of the readers and writers (low 16 bits; a reader's non-zero
// high word asks a load to start over from an empty document).
enum : uint32_t {
    DOC_OK = 0,
    DOC_READERROR = 0xFFFF,
    DOC_WRITEERROR = 0xFFFE,
    DOC_NEWERVERSION = 0xFFFD,
    DOC_NOTNATIVE = 0xFFFC,
    DOC_NOTRTF = 0xFFFB,
    DOC_INUSE = 0xFFFA,
};

// The notification of a read-side result code, 0 for none.
UINT ReadResultNotification(uint32_t result);
// The notification of a write-side result code, 0 for none.
UINT WriteResultNotification(uint32_t result);

int DocLoadMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               PrinterInfo* printer, UINT message, LPARAM lParam, WPARAM wParam);
int DocInsertMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 PrinterInfo* printer, UINT message, LPARAM lParam, WPARAM wParam);
int DocSaveMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               PrinterInfo* printer, UINT message, UINT openMode, const char* target, WPARAM writerFlags);

// LX_LOADNATIVEMEMORY: only the input-field records of the native document
// in the block are taken (reader flag 0x20 added). 1 when read, else 0.
int DocLoadMemoryMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     PrinterInfo* printer, HGLOBAL block, uint32_t readerFlags);
