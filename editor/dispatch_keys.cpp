// Handlers of the key-feeder rows, through which a client gives the editor
// keys without the echo to the parent and without the key-down bookkeeping,
// and of the tab insertion row.
#include "commands/selection_edit.h"
#include "editor/caret_display.h"
#include "editor/key_input.h"
#include "editor/message_table.h"
#include "editor/view_update.h"
#include "store/edit_instance.h"

LRESULT LxOnKeyDownFeed(const LxDispatchArgs& a) {
    EditKeyDown(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (UINT)a.wParam);
    return 0;
}

LRESULT LxOnCharFeed(const LxDispatchArgs& a) {
    return EditChar(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint8_t)a.wParam);
}

LRESULT LxOnSysKeyDownFeed(const LxDispatchArgs& a) {
    return EditSysKeyDown(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (UINT)a.wParam, a.lParam);
}

LRESULT LxOnSysKeyUpFeed(const LxDispatchArgs& a) { return EditSysKeyUp(a.window, (UINT)a.wParam, a.lParam); }

LRESULT LxOnSysCharFeed(const LxDispatchArgs& a) { return EditSysChar(a.window, (UINT)a.wParam, a.lParam); }

LRESULT LxOnInsertTab(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    if (inst->flagsB & FlagB_Selection) {
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        ClearSelRanges(a.window, inst, a.selection, 0);
        RepaintView(a.window, inst, 0);
    }
    return InsertTab(a.window, a.store, inst, inst->heap, a.selection, nullptr, 0, 0);
}
