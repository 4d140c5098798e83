// Handlers of the character-format and font rows.
#include "editor/caret_display.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/char_format.h"
#include "store/edit_instance.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

LRESULT LxOnSetCharFormat(const LxDispatchArgs& a) {
    HGLOBAL self = EditorInstanceHandle(a.window);
    int result = SetCharFormat(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint32_t)a.wParam,
                               (const CharFormat*)a.lParam);
    PoolCacheRelease(a.store, a.inst->heap);
    if (!EditorStillAliveIfAny(a.window, self)) return result;
    UpdateCaret(a.window, a.store, a.inst, a.inst->heap);
    return result;
}

LRESULT LxOnGetCharFormat(const LxDispatchArgs& a) {
    return GetPrinterCharFormat(a.store, a.inst, (uint32_t)a.wParam, (CharFormat*)a.lParam);
}

LRESULT LxOnGetScreenCharFormat(const LxDispatchArgs& a) {
    return GetScreenCharFormat(a.store, a.inst, (uint32_t)a.wParam, (CharFormat*)a.lParam);
}

LRESULT LxOnGetFontIndex(const LxDispatchArgs& a) { return (LRESULT)(int32_t)(int16_t)a.inst->insFont; }

LRESULT LxOnGetTextStyle(const LxDispatchArgs& a) { return a.inst->insStyle; }

LRESULT LxOnGetFontHandle(const LxDispatchArgs& a) {
    return (LRESULT)CreateEntryFont(a.store, a.inst, (uint32_t)a.wParam, (uint32_t)a.lParam);
}

LRESULT LxOnGetFontExtra(const LxDispatchArgs& a) {
    return (LRESULT)GetFontEntryExtra(a.store, a.inst, (uint32_t)a.wParam);
}

LRESULT LxOnSetFont(const LxDispatchArgs& a) {
    HGLOBAL self = EditorInstanceHandle(a.window);
    SetFontFromHandle(a.window, a.store, a.inst, a.store->fontTable, a.selection, nullptr, (HFONT)a.wParam,
                      (int)(a.lParam & 0xFFFF), (uint32_t)((a.lParam >> 16) & 0xFFFF));
    if (EditorStillAliveIfAny(a.window, self)) UpdateCaret(a.window, a.store, a.inst, a.inst->heap);
    return 0;
}

LRESULT LxOnSetFontFamily(const LxDispatchArgs& a) {
    return SetFontFamilyCharset(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint32_t)a.wParam,
                                (int32_t)a.lParam);
}
