// Stand-ins for the editing commands that are not in the editor yet. Each
// answers as refused and changes nothing, so that the keys and the mouse
// that call them can be wired now: Delete and Backspace, the selection
// edits, undo, the in-place field editor, copy and paste.
#include "commands/clipboard.h"
#include "commands/delete.h"
#include "commands/field_editor.h"
#include "commands/selection_edit.h"
#include "commands/undo.h"
#include "store/edit_instance.h"

int DeleteCharForward(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int) {
    return 0;
}
int DeleteCharBackward(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int) {
    return 0;
}
int DeleteObjectAtCaret(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int,
                        int) {
    return 0;
}

int DeleteSelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int, int,
                    int* cancelled) {
    if (cancelled) *cancelled = 1;
    return 0;
}
int CutSelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int) {
    return 0;
}
int InsertTab(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int, int) {
    return 0;
}

int UndoList::CanUndo() const { return 0; }
int UndoList::Undo(int16_t) { return 0; }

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
int CommitFieldEditor(HWND, TextStore*, EditInstance* inst, PagedHeap*, EditSelection*, const PrinterInfo*, int) {
    return (inst->flagsB & FlagB_FieldEditing) ? 0 : 1;
}

int CopySelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, HGLOBAL*,
                  HGLOBAL*, HGLOBAL*, HBITMAP*, HGLOBAL*, HGLOBAL*, int) {
    return 0;
}
void SetClipboardBlocks(HWND, EditInstance*, HGLOBAL, HGLOBAL, HGLOBAL, HBITMAP, HGLOBAL, HGLOBAL) {}
int ClipboardPaste(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) { return 0; }
