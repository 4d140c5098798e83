// Handlers of the input-field table rows.
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/field_table.h"
#include "store/pictures.h"

LRESULT LxOnSetFieldData(const LxDispatchArgs& a) {
    return FieldSetData(a.window, a.store, a.inst, a.inst->heap, (uint16_t)a.wParam, (const char*)a.lParam, -1);
}

// Ids below the first field id name no field (entry 0 is the table's
// all-zero sentinel), so they are refused.
LRESULT LxOnSetFieldName(const LxDispatchArgs& a) {
    if (a.wParam < kFirstFieldId || a.wParam > 0xFFFF) return 0;
    return FieldSetName(a.store, a.inst, a.inst->heap, (const char*)a.lParam, -1, (uint16_t)a.wParam);
}

LRESULT LxOnGetFieldId(const LxDispatchArgs& a) {
    return FieldIdByIndex(a.store, a.inst, nullptr, (uint32_t)a.wParam);
}

LRESULT LxOnGetFieldCount(const LxDispatchArgs& a) {
    uint32_t n = FieldEntryCount(a.store, a.inst);
    return n ? n - 1 : 0;
}

LRESULT LxOnSetFieldTable(const LxDispatchArgs& a) {
    a.store->fieldTable = (HGLOBAL)a.lParam;
    a.inst->fieldTableBytes = (uint32_t)a.wParam;
    return 0;
}

LRESULT LxOnGrowFieldTable(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    inst->fieldTableBytes += (uint32_t)a.wParam;
    HWND header = inst->headerPane, footer = inst->footerPane;
    HGLOBAL self = EditorInstanceHandle(a.window);
    if (header && IsWindow(header)) SendMessageA(header, LX_GROWFIELDTABLE, a.wParam, 0);
    if (!EditorStillAlive(a.window, self)) return 0;
    if (footer && IsWindow(footer)) SendMessageA(footer, LX_GROWFIELDTABLE, a.wParam, 0);
    return 0;
}

LRESULT LxOnLockFieldText(const LxDispatchArgs& a) {
    return (LRESULT)FieldTextLock(a.store, a.inst, a.inst->heap, (uint16_t)a.wParam, (int)a.lParam);
}

LRESULT LxOnUnlockFieldText(const LxDispatchArgs& a) {
    FieldTextUnlock(a.store, a.inst, a.inst->heap);
    return 0;
}

// Inserts a field at the caret in the current style, colour and font (the
// dispatcher then moves the caret over the inserted anchor).
static LRESULT InsertField(const LxDispatchArgs& a, uint16_t id, uint16_t flags, const char* name) {
    EditInstance* inst = a.inst;
    return InsertFieldAtCaret(a.window, a.store, inst, inst->heap, a.selection, nullptr, name, id,
                              inst->insStyle, inst->insColor, flags, inst->insFont, 1);
}

LRESULT LxOnInsertField(const LxDispatchArgs& a) {
    uint16_t id = (uint16_t)(a.wParam & 0xFF);
    uint16_t flags = (uint16_t)((a.wParam >> 8) & 0xFF);
    return InsertField(a, id, flags, (const char*)a.lParam);
}

#pragma pack(push, 1)
struct InsertFieldBlock {
    uint16_t id;
    uint16_t flags;
    uint32_t name;
};
#pragma pack(pop)
static_assert(sizeof(InsertFieldBlock) == 8, "LX_INSERTFIELDEX block is 8 bytes");

LRESULT LxOnInsertFieldEx(const LxDispatchArgs& a) {
    auto block = (const InsertFieldBlock*)a.lParam;
    if (!block) return 0;
    return InsertField(a, block->id, block->flags, (const char*)(uintptr_t)block->name);
}

// LX_INSERTPICTUREHANDLE: wParam the bitmap; natural size, resizable; the
// caret stays in front of the picture.
LRESULT LxOnInsertPictureHandle(const LxDispatchArgs& a) {
    return InsertPictureHandle(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (HBITMAP)a.wParam, 0,
                               PictureResizable, 0, 0);
}

// LX_INSERTPICTUREFILE: lParam the BMP file's name, wParam the sizing option
// (the dispatcher moves the caret over the picture afterwards).
LRESULT LxOnInsertPictureFile(const LxDispatchArgs& a) {
    return InsertBitmapFile(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (LPCSTR)a.lParam, "BMP",
                            (uint16_t)a.wParam);
}
