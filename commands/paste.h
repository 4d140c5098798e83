// Paste: a native block (with its plain-text companion), a text or a
// picture put in at the caret in place of the selection.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// Inserts a native block at the caret; notify and record go to the deletion
// of the selection, record also makes the undo action. 1 done (also when the
// caret line is protected and nothing happens), 0 on failure.
int TextInsertBlock(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, HGLOBAL text, HGLOBAL native, int notify, int record);
// LX_INSERTTEXT: blocks[0] the text block, blocks[1] the native block.
LRESULT InsertTextMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, const uint32_t* blocks, int record);
