// A string inserted at the caret for the host.
#include "commands/insert_text.h"
#include <string.h>
#include "commands/selection_edit.h"
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/measure.h"
#include "store/view_link.h"

int InsertTextAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* given, uint16_t length, const char* text) {
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    int32_t count = length ? (int32_t)length : (text ? (int32_t)strlen(text) : 0);
    // The text width in screen pixels, rounded half away from zero.
    int64_t scale = info.scaleX ? info.scaleX : 1000;
    int32_t width = (int32_t)(((int64_t)inst->textWidthPx * 1000 + scale / 2) / scale);
    if (TextInsertString(window, ts, inst, heap, sel, &info, width, 0, text, count, 0, 1)) return 1;
    inst->flagsB &= (uint16_t)~FlagB_DocReady;
    View().NotifyParent(window, LXN_OPFAILED, inst);
    return 0;
}
