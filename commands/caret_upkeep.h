// What the editing commands do to the caret after they changed its line: its
// x computed again at its column, and the insertion format taken from it.
#pragma once
#include <windows.h>
#include "store/edit_instance.h"
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

inline void CaretXAgain(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &l)) return;
    inst->caretX =
        CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &l, inst->caretColumn);
}

inline void SyncFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer) {
    TextLine* l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (l) SyncCaretFormat(window, ts, inst, heap, sel, printer, l, inst->caretLine.block, inst->caretLine.offset, 1, 0);
}
