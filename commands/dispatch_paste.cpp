// Handler of the insert-text row: a native block, else a text, at the caret.
#include <windows.h>
#include "commands/paste.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"

LRESULT LxOnInsertText(const LxDispatchArgs& a) {
    return InsertTextMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr,
                         (const uint32_t*)a.lParam, (int)a.wParam);
}
