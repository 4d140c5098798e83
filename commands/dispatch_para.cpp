// Handlers of the paragraph tab-stop, indent and format rows.
#include "commands/para_commands.h"
#include "commands/para_tabs.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/record_pool.h"

namespace {

// Bundles what the paragraph commands share. The last member stays null, as these messages bring
// no printer of their own.
ParaContext Context(const LxDispatchArgs& a) {
    return ParaContext{a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr};
}

// Ends a paragraph row by releasing the cached record locks. The command is an argument of this
// call, so it has finished before the release runs; a row that returned directly would leave its
// locks in the cache.
LRESULT Done(const LxDispatchArgs& a, LRESULT result) {
    PoolCacheRelease(a.store, a.inst->heap);
    return result;
}

}  // namespace

LRESULT LxOnAddTabStop(const LxDispatchArgs& a) {
    // The low byte of wParam and the signed 32-bit lParam are passed on; higher bits of wParam are
    // dropped.
    return Done(a, AddTabStopMsg(Context(a), (uint8_t)(a.wParam & 0xFF), (int32_t)a.lParam));
}

LRESULT LxOnRemoveTabStop(const LxDispatchArgs& a) {
    return Done(a, RemoveTabStopMsg(Context(a), (int32_t)a.lParam));
}

LRESULT LxOnMoveTabStop(const LxDispatchArgs& a) {
    return Done(a, MoveTabStopMsg(Context(a), (TabMoveRecord*)a.lParam));
}

LRESULT LxOnMoveIndent(const LxDispatchArgs& a) {
    return Done(a, MoveIndentMsg(Context(a), (IndentMoveRecord*)a.lParam));
}

LRESULT LxOnSetParaFormat(const LxDispatchArgs& a) {
    return Done(a, SetParaFormat(Context(a), (const uint8_t*)a.lParam));
}

LRESULT LxOnGetParaFormat(const LxDispatchArgs& a) {
    auto out = (HGLOBAL*)a.lParam;
    // Returning without Done is fine here because no record has been reached yet.
    if (!out) return 0;
    return Done(a, GetParaFormat(a.store, a.inst, a.inst->heap, out));
}

LRESULT LxOnSetDefTabWidth(const LxDispatchArgs& a) {
    // The command's own result is not used; the row answers 0.
    SetDefaultTabWidth(Context(a), (uint16_t)a.wParam);
    return Done(a, 0);
}

LRESULT LxOnSetAlignment(const LxDispatchArgs& a) {
    SetParaAlignment(Context(a), (uint32_t)a.wParam);
    return Done(a, 0);
}

LRESULT LxOnSetSpacing(const LxDispatchArgs& a) {
    SetParaSpacing(Context(a), (uint32_t)a.wParam);
    return Done(a, 0);
}

LRESULT LxOnSetParaProtected(const LxDispatchArgs& a) {
    return Done(a, SetParaProtection(Context(a), a.wParam != 0));
}

LRESULT LxOnSetParaFlag2000(const LxDispatchArgs& a) {
    return Done(a, SetParaFlag2000(Context(a), a.wParam != 0));
}

// The caret paragraph's alignment and spacing codes, as the caret format
// keeps them.
LRESULT LxOnGetAlignment(const LxDispatchArgs& a) { return a.inst->insExtra[0] & 3; }

// Read from the caret format, so no paragraph record is locked and no release is needed.
LRESULT LxOnGetSpacing(const LxDispatchArgs& a) { return a.inst->insExtra[1]; }
