// Handlers of the preview rows: open or close the preview, and ask whether it is open.
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "print/preview_window.h"

LRESULT LxOnPreview(const LxDispatchArgs& a) {
    PreviewOpenInfo info = {};
    return PreviewToggle(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, &info);
}

// The client's record names the panes and the render callback; its first
// word receives the editor's instance handle.
LRESULT LxOnPreview2(const LxDispatchArgs& a) {
    PreviewOpenInfo own = {};
    auto* info = a.lParam ? (PreviewOpenInfo*)a.lParam : &own;
    return PreviewToggle(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, info);
}

LRESULT LxOnIsPreview(const LxDispatchArgs& a) { return PreviewIsOpen(a.inst) ? 1 : 0; }
