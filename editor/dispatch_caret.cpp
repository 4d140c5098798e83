// The caret jumps to the document's start and end.
#include "editor/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/line_nav.h"
#include "editor/redraw.h"
#include "store/reflow.h"
#include "store/text_store.h"

// Moves the caret to the first visible line (toStart) or to the document's
// last line, and shows the view from there: 0.
LRESULT CaretJumpMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int toStart) {
    HGLOBAL self = EditorInstanceHandle(window);
    if (inst->flagsB & FlagB_Selection) {
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        LayoutClearSelection(inst, sel);
        RepaintView(window, inst, 0);
        if (!EditorStillAlive(window, self)) return 0;
    }
    if (inst->flagsB & FlagB_FieldEditing) return 0;
    int32_t oldOrigin = inst->hOrigin;
    if (toStart) {
        CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
        if (!EditorStillAlive(window, self)) return 0;
        TextLine line;
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line) &&
            !LineIsVisible(inst, &line)) {
            uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
            uint32_t number = inst->caretLineNumber;
            int16_t page = (int16_t)inst->caretPage;
            if (StepVisibleLine(ts, inst, heap, &b, &o, &number, &page, 1)) {
                inst->caretLine = {b, o};
                inst->caretLineNumber = number;
                inst->caretPage = (uint16_t)page;
            }
        }
        if (inst->flagsD & FlagD_FreeScroll) {
            inst->topLine = inst->caretLine;
            inst->topLineNumber = inst->caretLineNumber;
        }
    } else {
        CaretToDocEnd(window, ts, inst, heap, sel, printer);
        if (!EditorStillAlive(window, self)) return 0;
    }
    RepaintView(window, inst, 0);
    if (!EditorStillAlive(window, self)) return 0;
    if (inst->flagsB & FlagB_MayDraw) {
        if (inst->hOrigin != oldOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAlive(window, self)) return 0;
        }
        UpdateStatusFields(window, inst);
        LayoutUpdateHScrollPos(window, inst);
        LayoutUpdateVScrollPos(window, inst);
    }
    return 0;
}

LRESULT LxOnGotoDocStart(const LxDispatchArgs& a) {
    return CaretJumpMsg(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, 1);
}

LRESULT LxOnGotoDocEnd(const LxDispatchArgs& a) {
    return CaretJumpMsg(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, 0);
}
