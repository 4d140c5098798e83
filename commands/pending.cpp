// Stand-ins for the editing commands that are not in the editor yet. Each
// answers as refused and changes nothing, so that the keys and the mouse
// that call them can be wired now: Delete and Backspace, the selection
// edits, undo, copy and paste.
#include "commands/clipboard.h"
#include "commands/delete.h"
#include "commands/selection_edit.h"
#include "commands/undo.h"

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

int CopySelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, HGLOBAL*,
                  HGLOBAL*, HGLOBAL*, HBITMAP*, HGLOBAL*, HGLOBAL*, int) {
    return 0;
}
void SetClipboardBlocks(HWND, EditInstance*, HGLOBAL, HGLOBAL, HGLOBAL, HBITMAP, HGLOBAL, HGLOBAL) {}
int ClipboardPaste(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) { return 0; }
