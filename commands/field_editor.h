// The in-place editor of an input field: opened over the field by a typed
// character, its text stored into the field, closed.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// 1 opened, 0 refused.
int OpenFieldEditor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, uint8_t character);
// 1 stored (or nothing to store), 0 refused.
int StoreFieldEditorText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, int* changed);
void CloseFieldEditor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                      int redisplay);
void DrawFieldText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, int redraw, int changed);
// 1, or 0 when storing was refused (the field editor then stays open).
int CommitFieldEditor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, int repaint);
// Run in the field editor window after its text changed: its height follows
// its lines (within the owner's view) and its width the widest line.
void FitFieldEditorHeight(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
void FitFieldEditorWidth(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// The fitting the field editor's options ask for, with the window's own
// instance locked for the call.
void FitFieldEditorToText(HWND window);
