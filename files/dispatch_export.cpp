// Handlers of the rows that export RTF: a pane's body for its editor's
// export, and the selection copied as RTF text into a new block.
#include <windows.h>
#include "editor/message_table.h"
#include "editor/notify.h"
#include "files/rtf_export.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"

// The selection as RTF text in a new block, which is the answer; 0 when
// refused, when nothing is selected (notification 2) or when the export
// failed (notification 5).
LRESULT CopySelectionRtfMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            PrinterInfo* printer) {
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    if (!(inst->flagsB & FlagB_Selection)) {
        NotifyParent(window, LXN_NOTHINGSELECTED, inst);
        return 0;
    }
    HGLOBAL block = nullptr;
    if (!RtfCopyToMemory(window, ts, inst, heap, sel, printer, &block)) {
        if (EditorStillAlive(window, self)) NotifyParent(window, LXN_OPFAILED, inst);
        return 0;
    }
    if (EditorStillAlive(window, self)) UpdateStatusFields(window, inst);
    return (LRESULT)block;
}

LRESULT LxOnCopyRtf(const LxDispatchArgs& a) {
    return CopySelectionRtfMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr);
}

LRESULT LxOnRtfExportBody(const LxDispatchArgs& a) {
    return RtfExportBody(a.window, a.store, a.inst, InstanceHeap(a.inst), nullptr, nullptr,
                         (const RtfExportContext*)a.lParam);
}
