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
