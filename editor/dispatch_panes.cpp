// Handlers of the header and footer pane messages.
#include "store/edit_instance.h"
#include "editor/head_foot.h"
#include "editor/message_table.h"

LRESULT LxOnShowHeadFoot(const LxDispatchArgs& a) {
    return ShowHeadFoot(a.window, a.store, a.inst, a.inst->heap, a.selection, a.wParam ? 1 : 0);
}

LRESULT LxOnInHeadFoot(const LxDispatchArgs& a) {
    unsigned code = ActivePane(a.inst);
    if (code == 1 || code == 2) return 1;
    return (a.inst->flagsE & FlagE_PanesShown) ? 1 : 0;
}

LRESULT LxOnSetActivePane(const LxDispatchArgs& a) {
    unsigned previous = ActivePane(a.inst);
    a.inst->flagsE = (uint16_t)((a.inst->flagsE & ~FlagE_PaneMask) | ((a.wParam & 3) << FlagE_PaneShift));
    return previous;
}

LRESULT LxOnGetActivePane(const LxDispatchArgs& a) { return ActivePane(a.inst); }

LRESULT LxOnGetHScrollOrigin(const LxDispatchArgs& a) { return (LRESULT)a.inst->hOrigin; }

LRESULT LxOnGetPanes(const LxDispatchArgs& a) {
    HWND* out = (HWND*)a.lParam;
    if (!out) return 0;
    out[0] = a.inst->headerPane && IsWindow(a.inst->headerPane) ? a.inst->headerPane : nullptr;
    out[1] = a.inst->footerPane && IsWindow(a.inst->footerPane) ? a.inst->footerPane : nullptr;
    return a.lParam;
}
