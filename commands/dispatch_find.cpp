// Handler of the find row.
#include "commands/find.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/record_pool.h"

LRESULT LxOnFind(const LxDispatchArgs& a) {
    // A search state handed in with the message takes precedence; otherwise the instance's own
    // state is used.
    FindState* state = a.find ? a.find : &a.inst->find;
    LRESULT r = FindTextMsg(a.window, a.store, a.inst, a.inst->heap, a.selection, state, nullptr,
                            (uint32_t)a.wParam, (const char*)a.lParam);
    // Cached record locks are given back before the preview is repainted.
    PoolCacheRelease(a.store, a.inst->heap);
    // An open preview shows the new selection as well.
    HWND preview = a.inst->preview;
    if (preview && IsWindow(preview)) {
        InvalidateRect(preview, nullptr, TRUE);
        // Only direct children are invalidated here; UpdateWindow then paints the preview without
        // waiting for the message loop.
        for (HWND child = GetWindow(preview, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            InvalidateRect(child, nullptr, TRUE);
        UpdateWindow(preview);
    }
    return r;
}
