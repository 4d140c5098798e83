// Handlers of the rows that hand the selection's copy blocks to the client.
#include <windows.h>
#include "commands/clipboard.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"

// LX_COPYSELECTION: lParam is a descriptor of two u32 that receives the
// plain-text and the native block; the answer is its address, or 0.
LRESULT CopySelectionMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t* descriptor) {
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    if (!descriptor) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    if (!(inst->flagsB & FlagB_Selection) && inst->caretItemKind != RunPicture) {
        NotifyParent(window, LXN_NOTHINGSELECTED, inst);
        return 0;
    }
    HGLOBAL text = nullptr, native = nullptr, rtf = nullptr, mfp = nullptr, dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (!CopySelection(window, ts, inst, heap, sel, printer, &text, &native, &rtf, &bitmap, &mfp, &dib, 1)) {
        if (EditorStillAlive(window, self)) NotifyParent(window, LXN_OPFAILED, inst);
        return 0;
    }
    // The picture's own blocks are not handed out by this message.
    if (mfp) GlobalFree(mfp);
    if (dib) GlobalFree(dib);
    if (bitmap) DeleteObject(bitmap);
    descriptor[0] = (uint32_t)(uintptr_t)text;
    descriptor[1] = (uint32_t)(uintptr_t)native;
    UpdateStatusFields(window, inst);
    return (LRESULT)descriptor;
}

LRESULT LxOnCopySelection(const LxDispatchArgs& a) {
    return CopySelectionMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr,
                            (uint32_t*)a.lParam);
}

// LX_COPYSELBLOCKS: the selection's plain text alone into the u32 at lParam.
LRESULT LxOnCopySelBlocks(const LxDispatchArgs& a) {
    auto out = (uint32_t*)a.lParam;
    if (!out) return 0;
    HGLOBAL text = nullptr;
    HGLOBAL self = EditorInstanceHandle(a.window);
    if (!CopySelection(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr, &text, nullptr, nullptr,
                       nullptr, nullptr, nullptr, 1)) {
        if (EditorStillAlive(a.window, self)) NotifyParent(a.window, LXN_OPFAILED, a.inst);
        return 0;
    }
    *out = (uint32_t)(uintptr_t)text;
    return 1;
}
