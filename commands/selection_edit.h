// Edits of the selection: deleting it, cutting it to the clipboard, and a
// tab or a text inserted at the caret.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// 1 done (also when refused; *cancelled then 1), 0 on failure.
int DeleteSelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, int notify, int save, int* cancelled);
// DeleteSelection for the undo of an inserted block: a joined line takes the
// start line's paragraph kind and level although the block-undo flag is set,
// since the start line is the paragraph the text went into.
int DeleteInsertedBlock(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, int* cancelled);
// 1 done, 0 when the copy or the deletion failed.
int CutSelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer, int record);
// 1 done or refused, 0 on failure.
int InsertTab(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, int kindCheck, int record);
// Inserts the text at the caret, replacing the selection: a carriage return
// (with a line feed after it) starts a new paragraph, a tab gets its own run.
// length -1: up to the terminating zero.  record: the replaced selection is
// saved and the insertion recorded for undo.  1 done (also for an empty
// text), 0 on failure.
int TextInsertString(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int32_t widthLimit, int indent, const char* text, int32_t length,
                     int breakByWidth, int record);

// The record of a reserved object: the insertion format, its size and the
// caller's value, which the document's object array also holds.
#pragma pack(push, 1)
struct ReservedObject {
    uint8_t style;
    uint8_t color;
    int16_t font;
    uint16_t width;
    uint16_t above;  // height above the base line
    uint16_t below;  // height below it: at most the caret line's descent
    uint32_t value;
};
#pragma pack(pop)
static_assert(sizeof(ReservedObject) == 14, "reserved object record is 14 bytes");
// Inserts a reserved-object anchor at the caret with its record; the value
// (non-zero) goes into the document's object array.  moveCaret: the caret
// ends after the object.  1 done, 0 refused or failed.  No command of the
// editor calls it: it serves the host's own objects.
int InsertReservedObject(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t value, uint16_t width, uint16_t height, int moveCaret);
