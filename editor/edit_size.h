// The editor's answer to WM_SIZE.
#pragma once
#include <windows.h>
#include "store/edit_instance.h"
#include "print/printer_table.h"

struct TextStore;
struct PagedHeap;

// Takes a new client size: view size, the text width when none is set, the
// caret paragraph's ruler data, the caret line kept in view, the preview or
// the panes laid out, the status fields.
void EditSize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
              UINT sizeType, int width, int height);

// The text width in printer pixels from the view width, and the page width in
// document units from it: what a view gives an editor without a text width.
void TextWidthFromView(EditInstance* inst, const PrinterInfo* printer);
