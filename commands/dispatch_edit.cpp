// The messages of the selection edits.
#include "commands/insert_text.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"

// Only the low 16 bits of wParam go on, so 0x10005 arrives as 5; lParam is the text pointer.
LRESULT LxOnInsertTextAtCaret(const LxDispatchArgs& a) {
    return InsertTextAtCaret(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr,
                             (uint16_t)(a.wParam & 0xFFFF), (const char*)a.lParam);
}
