// Stand-ins for the editing commands that are not in the editor yet. Each
// answers as refused and changes nothing, so that the keys and the mouse
// that call them can be wired now: the in-place field editor, copy, paste
// and the field search.
#include "commands/clipboard.h"
#include "commands/field_commands.h"
#include "commands/field_editor.h"

int OpenFieldEditor(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, uint8_t) {
    return 0;
}
int StoreFieldEditorText(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*,
                         int* changed) {
    if (changed) *changed = 0;
    return 0;
}
void CloseFieldEditor(HWND, TextStore*, EditInstance*, PagedHeap*, const PrinterInfo*, int) {}
void DrawFieldText(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int, int) {}
int CommitFieldEditor(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int) {
    return 0;
}

int CopySelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, HGLOBAL*,
                  HGLOBAL*, HGLOBAL*, HBITMAP*, HGLOBAL*, HGLOBAL*, int) {
    return 0;
}
void SetClipboardBlocks(HWND, EditInstance*, HGLOBAL, HGLOBAL, HGLOBAL, HBITMAP, HGLOBAL, HGLOBAL) {}
int ClipboardPaste(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) { return 0; }

uint16_t FieldLocate(HWND, TextStore*, EditInstance*, PagedHeap*, const uint16_t*, uint16_t*, uint32_t*, uint16_t) {
    return 0;
}
int FieldWidthSetById(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*,
                      const uint16_t*, int32_t, int) {
    return 0;
}
