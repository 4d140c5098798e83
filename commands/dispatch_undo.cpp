// The undo messages.  The dispatcher's guard has made sure of the undo style
// and the list where the row asks for them.
#include "commands/field_editor.h"
#include "commands/undo.h"
#include "editor/caret_display.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/text_store.h"

LRESULT LxOnUndo(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    UndoList* list = a.store->undoList;
    if (!list) return 0;
    // An open in-place field editor is closed first; when it cannot be, the
    // command ends.
    if ((inst->flagsB & FlagB_FieldEditing) &&
        !CommitFieldEditor(a.window, a.store, inst, inst->heap, a.selection, nullptr, (inst->flagsA & FlagA_WordWrap) != 0))
        return 0;
    if (!EndFieldEdit(a.window, a.store, inst, inst->heap)) return 0;
    return list->Undo((int16_t)(a.wParam & 0xFFFF));
}

LRESULT LxOnCanUndo(const LxDispatchArgs& a) { return a.store->undoList ? a.store->undoList->CanUndo() : 0; }

LRESULT LxOnGetUndoType(const LxDispatchArgs& a) {
    if (!a.store->undoList) return -1;
    return (int16_t)a.store->undoList->LastType((int16_t)(a.wParam & 0xFFFF));
}

LRESULT LxOnGetUndoDepth(const LxDispatchArgs& a) { return a.store->undoList ? a.store->undoList->Depth() : 0; }

LRESULT LxOnSetUndoDepth(const LxDispatchArgs& a) {
    if (a.store->undoList) a.store->undoList->SetDepth((int16_t)(a.wParam & 0xFFFF));
    return 0;
}

LRESULT LxOnClearUndo(const LxDispatchArgs& a) {
    if (a.store->undoList) a.store->undoList->Clear();
    return 0;
}
