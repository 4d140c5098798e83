// Handlers of the page-measure, pagination and printer rows.
#include "store/edit_instance.h"
#include "store/measure.h"
#include "editor/message_table.h"
#include "print/page_measure.h"
#include "print/pagination.h"
#include "print/preview_window.h"
#include "print/print_draw.h"
#include "print/print_job.h"
#include "print/print_records.h"
#include "print/printer_select.h"
#include "print/printer_table.h"

namespace {

bool DocumentReady(const EditInstance* inst) {
    return (inst->flagsB & FlagB_DocReady) && !(inst->flagsB & FlagB_FieldEditing);
}

// The printed height of a pane window, 0 without one.
uint32_t PaneHeight(HWND pane) {
    return pane && IsWindow(pane) ? (uint32_t)SendMessageA(pane, LX_GETDOCHEIGHT, 0, 0) : 0;
}

}  // namespace

LRESULT LxOnGetDocHeight(const LxDispatchArgs& a) {
    return (LRESULT)CalcDocumentHeight(a.store, a.inst, a.inst->heap, nullptr);
}

LRESULT LxOnGetParaHeight(const LxDispatchArgs& a) {
    return (LRESULT)CalcPrinterLineHeight(a.store, a.inst, a.inst->heap, nullptr);
}

LRESULT LxOnGetRangeHeight(const LxDispatchArgs& a) {
    return (LRESULT)CalcRangeHeight(a.store, a.inst, a.inst->heap, nullptr);
}

LRESULT LxOnLayoutParaForPrint(const LxDispatchArgs& a) {
    return (LRESULT)LayoutCaretLineForPrint(a.store, a.inst, a.inst->heap, nullptr);
}

LRESULT LxOnCalcPageRect(const LxDispatchArgs& a) {
    if (!a.lParam) return 0;
    CalcPageRect(a.inst, (PageFrame*)a.lParam, nullptr, (int)(a.wParam & 0xFF), (int)((a.wParam >> 8) & 0xFF));
    return 0;
}

LRESULT LxOnCalcHeadFootRects(const LxDispatchArgs& a) {
    if (!a.lParam) return 0;
    CalcHeadFootRects(a.inst, nullptr, (HeadFootFrame*)a.lParam);
    return 0;
}

LRESULT LxOnGetHeaderRect(const LxDispatchArgs& a) { return (LRESULT)&a.inst->printHeaderRect; }
LRESULT LxOnGetFooterRect(const LxDispatchArgs& a) { return (LRESULT)&a.inst->printFooterRect; }

LRESULT LxOnGetPageSize(const LxDispatchArgs& a) { return (LRESULT)GetPrinterPageSize(a.inst, nullptr); }
LRESULT LxOnGetPrintOffset(const LxDispatchArgs& a) { return (LRESULT)GetPrinterOffset(a.inst, nullptr); }
LRESULT LxOnGetPrintArea(const LxDispatchArgs& a) { return (LRESULT)GetPrinterClipSize(a.inst, nullptr); }
LRESULT LxOnGetPrinterIC(const LxDispatchArgs& a) { return (LRESULT)GetPrinterIC(a.inst->printerIndex); }

// While the preview is open its print run draws into the monitor's DC.
LRESULT LxOnGetPrinterDC(const LxDispatchArgs& a) {
    if (PreviewIsOpen(a.inst) && a.inst->previewDC) return (LRESULT)a.inst->previewDC;
    return (LRESULT)GetPrinterDC(a.inst->printerIndex);
}

LRESULT LxOnSetPrinter(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    int changed = 0;
    LRESULT result = 1;
    if (!a.lParam) {
        result = SelectDefaultPrinter(a.window, a.store, inst, inst->heap, inst->printerIndex, &changed) ? 1 : 0;
    } else {
        const uint32_t* pair = (const uint32_t*)a.lParam;
        result = SetPrinterFromDevNames(a.window, a.store, inst, inst->heap, (HGLOBAL)(UINT_PTR)pair[0],
                                        (HGLOBAL)(UINT_PTR)pair[1], inst->printerIndex, 0, &changed) ? 1 : 0;
    }
    if (changed) BroadcastPrinterChange(a.window);
    return result;
}

LRESULT LxOnPaginate(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    if (!DocumentReady(inst)) return 0;
    HWND header = nullptr, footer = nullptr;
    if (a.lParam) {
        const uint32_t* pair = (const uint32_t*)a.lParam;
        header = (HWND)(UINT_PTR)pair[0];
        footer = (HWND)(UINT_PTR)pair[1];
    }
    if (!header) header = inst->headerPane;
    if (!footer) footer = inst->footerPane;
    uint32_t headerHeight = PaneHeight(header), footerHeight = PaneHeight(footer);
    PaginateAll(a.window, a.store, inst, inst->heap, nullptr, headerHeight, footerHeight);
    return 0;
}

LRESULT LxOnPaginateStep(const LxDispatchArgs& a) {
    if (!DocumentReady(a.inst)) return 0;
    PaginateStep(a.window, a.store, a.inst, a.inst->heap, nullptr, 1, 1);
    return 0;
}

LRESULT LxOnGotoPage(const LxDispatchArgs& a) {
    if (!DocumentReady(a.inst)) return 0;
    GotoPage(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint32_t)a.wParam);
    return 0;
}

// Printing.
LRESULT LxOnPrint(const LxDispatchArgs& a) {
    UpdateWindow(a.window);
    return PrintControl(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (int)(a.wParam & 0xFF),
                        (PrintRequest*)a.lParam);
}

LRESULT LxOnPrintNextRecord(const LxDispatchArgs& a) {
    return (LRESULT)PrintNextRecord(a.window, a.store, a.inst, a.inst->heap, nullptr, nullptr);
}

// Only the editor's own current record is drawn: any other address is refused.
LRESULT LxOnPrintDrawRecord(const LxDispatchArgs& a) {
    PrintRun* run = EditorPrintRun(a.inst, false);
    if (!run || !run->record || (PrintOutputRecord*)a.lParam != run->record) return 0;
    PrintDrawRecord(a.window, a.store, a.inst, a.inst->heap, run->record, nullptr);
    return 0;
}

LRESULT LxOnPrintJob(const LxDispatchArgs& a) {
    SetupPrintJob(a.window, a.inst, (PrintJobInfo*)a.lParam, (int)a.wParam);
    return 0;
}

LRESULT LxOnShowPrintPage(const LxDispatchArgs& a) {
    if (PrintRun* run = EditorPrintRun(a.inst, false)) {
        run->counter = (uint16_t)a.wParam;
        ShowPrintPage(a.inst);
    }
    return 0;
}

LRESULT LxOnPrinterChanged(const LxDispatchArgs& a) {
    ApplyPrinterChange(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
    return 0;
}

LRESULT LxOnGetPrinterDevNames(const LxDispatchArgs& a) {
    return (LRESULT)GetPrinterDevNames(a.inst->printerIndex, (uint32_t*)a.lParam);
}

// Refused while any editor of the process is printing.
LRESULT LxOnReleasePrinterDCs(const LxDispatchArgs& a) {
    if (gRunningPrintJobs > 0 || !gPrinterTable) return 0;
    gPrinterTable->DeleteDCs(a.inst->printerIndex);
    return 1;
}

LRESULT LxOnGetRunText(const LxDispatchArgs& a) {
    GetRunText(a.window, a.store, a.inst, a.inst->heap);
    return 0;
}
