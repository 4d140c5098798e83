// Handlers of the scrolling messages.
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/scroll.h"

// Unpacks the message arguments for two scrolling setters: any nonzero wParam becomes 1, lParam is
// cut to a signed 32-bit offset.
LRESULT LxOnSetFreeScroll(const LxDispatchArgs& a) {
    return SetFreeScroll(a.window, a.store, a.inst, InstanceHeap(a.inst), a.wParam ? 1 : 0);
}

LRESULT LxOnSetHScrollOffset(const LxDispatchArgs& a) {
    return SetHScrollOffset(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, (int32_t)a.lParam);
}
