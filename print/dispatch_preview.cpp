// Handlers of the preview rows: open or close the preview, and ask whether it is open.
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "print/preview_window.h"

// Without a record of the client's the preview uses an empty one of its own.
LRESULT LxOnPreview(const LxDispatchArgs& a) {
    return PreviewToggle(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, nullptr);
}

// The client's record names the panes and the render callback; its first
// word receives the editor's instance handle.
LRESULT LxOnPreview2(const LxDispatchArgs& a) {
    return PreviewToggle(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (PreviewOpenInfo*)a.lParam);
}

LRESULT LxOnIsPreview(const LxDispatchArgs& a) { return PreviewIsOpen(a.inst) ? 1 : 0; }
