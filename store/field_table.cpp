// The input-field table.
//
// The table is a moveable block of 10-byte entries; its size in bytes lives in
// the editor instance (a header or footer pane shares its owner's table and
// size). Every access is bounded by both that size and the block's real size,
// so a damaged size never reads or writes past the block.
#include "store/field_table.h"
#include <cstring>
#include "editor/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/line_metrics.h"
#include "store/record_pool.h"

namespace {

// Longest name or data text taken from a caller.
constexpr uint32_t kMaxFieldText = 0xFFF0;

struct LockedTable {
    HGLOBAL block = nullptr;
    FieldTableEntry* entries = nullptr;
    uint32_t count = 0;
    LockedTable(TextStore* ts, EditInstance* inst) {
        if (!ts || !inst || !ts->fieldTable) return;
        block = ts->fieldTable;
        uint32_t bytes = inst->fieldTableBytes;
        SIZE_T real = GlobalSize(block);
        if (bytes > real) bytes = (uint32_t)real;
        entries = (FieldTableEntry*)GlobalLock(block);
        if (entries) count = bytes / kFieldEntryBytes;
    }
    ~LockedTable() {
        if (entries) GlobalUnlock(block);
    }
    FieldTableEntry* Find(uint16_t id) {
        for (uint32_t i = 0; i < count; ++i)
            if (entries[i].id == id) return &entries[i];
        return nullptr;
    }
};

uint32_t TextLength(const char* text, int32_t length) {
    if (!text) return 0;
    uint32_t n = length < 0 ? (uint32_t)strnlen(text, kMaxFieldText) : (uint32_t)length;
    return n > kMaxFieldText ? kMaxFieldText : n;
}

// Gives the block room for n bytes and a terminator and copies the text in.
BlockHandle StoreText(PagedHeap* heap, BlockHandle handle, const char* text, uint32_t n) {
    BlockHandle h = handle ? BlockReAlloc(heap, handle, n + 1) : BlockAlloc(heap, n + 1);
    if (!h) return 0;
    char* p = (char*)BlockLock(heap, h);
    if (!p) return 0;
    if (text && n) memcpy(p, text, n);
    p[n] = '\0';
    BlockUnlock(heap, h);
    return h;
}

void MarkModified(HWND window, EditInstance* inst) {
    if ((inst->flagsD & FlagD_InputNotify) && !(inst->flagsB & FlagB_Modified))
        NotifyParent(window, LXN_MODIFIED, inst);
    inst->flagsB |= FlagB_Modified;
}

bool LineShowsField(TextStore* ts, PagedHeap* heap, EditInstance* inst, const TextLine* line, uint16_t id) {
    uint16_t b = line->firstRunBlock, o = line->firstRunOffset;
    for (int guard = 0; o != 0 && guard < 65536; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, b, o);
        if (!r) return false;
        if (r->type == id) return true;
        b = r->nextBlock;
        o = r->nextOffset;
    }
    return false;
}

}  // namespace

uint32_t FieldEntryCount(TextStore* ts, EditInstance* inst) {
    LockedTable t(ts, inst);
    return t.count;
}

uint16_t FieldIdByIndex(TextStore* ts, EditInstance* inst, void*, uint32_t index) {
    LockedTable t(ts, inst);
    if (!t.entries || index >= t.count) return 0;
    return t.entries[index].id;
}

uint16_t FieldIdByName(TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* name) {
    LockedTable t(ts, inst);
    uint32_t largest = kFirstFieldId;
    for (uint32_t i = 0; i < t.count; ++i) {
        const FieldTableEntry& e = t.entries[i];
        if (name && e.name) {
            const char* n = (const char*)BlockLock(heap, e.name);
            bool same = n && _stricmp(n, name) == 0;
            if (n) BlockUnlock(heap, e.name);
            if (same) return e.id;
        }
        if (e.id > largest) largest = e.id;
    }
    return (uint16_t)(largest + 1);
}

int FieldSetName(TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* name, int32_t length,
                 uint16_t id) {
    if (!ts || !inst || !ts->fieldTable) return 0;
    uint32_t n = TextLength(name, length);
    {
        LockedTable t(ts, inst);
        if (!t.entries) return 0;
        if (FieldTableEntry* e = t.Find(id)) {
            if (!name) return 1;
            BlockHandle h = StoreText(heap, e->name, name, n);
            if (!h) return 0;
            e->name = h;
            return 1;
        }
    }
    // A new entry at the end of the table.
    uint32_t bytes = inst->fieldTableBytes;
    SIZE_T real = GlobalSize(ts->fieldTable);
    if (bytes > real) bytes = (uint32_t)real;
    bytes -= bytes % kFieldEntryBytes;
    HGLOBAL grown = GlobalReAlloc(ts->fieldTable, bytes + kFieldEntryBytes, GMEM_MOVEABLE);
    if (!grown) return 0;
    ts->fieldTable = grown;
    auto entries = (FieldTableEntry*)GlobalLock(grown);
    if (!entries) return 0;
    FieldTableEntry* e = &entries[bytes / kFieldEntryBytes];
    e->id = id;
    e->data = 0;
    e->name = 0;
    BlockHandle data = StoreText(heap, 0, "??", 2);
    BlockHandle nameBlock = (data && name) ? StoreText(heap, 0, name, n) : 0;
    e->data = data;
    e->name = nameBlock;
    GlobalUnlock(grown);
    // The owner editor adds the entry to its size and to its panes' sizes.
    uint32_t before = inst->fieldTableBytes;
    HWND owner = inst->owner;
    if (owner && IsWindow(owner)) SendMessageA(owner, LX_GROWFIELDTABLE, kFieldEntryBytes, 0);
    if (inst->fieldTableBytes == before) inst->fieldTableBytes = bytes + kFieldEntryBytes;
    return data ? 1 : 0;
}

int FieldSetData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t id,
                 const char* text, int32_t length) {
    if (!ts || !inst) return 0;
    uint32_t n = TextLength(text, length);
    {
        LockedTable t(ts, inst);
        FieldTableEntry* e = t.entries ? t.Find(id) : nullptr;
        if (!e) return 0;
        BlockHandle h = e->data ? BlockReAlloc(heap, e->data, n + 1) : BlockAlloc(heap, n + 1);
        if (!h) return 0;
        e->data = h;
        MarkModified(window, inst);
        char* p = (char*)BlockLock(heap, h);
        if (!p) return 0;
        if (text && n) memcpy(p, text, n);
        p[n] = '\0';
        BlockUnlock(heap, h);
    }
    // Lay out again every line that shows the field, from the caret line
    // round the whole circular list back to it.
    uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
    uint32_t lines = 0;
    do {
        TextLine* line = LineCacheGet(ts, heap, inst, b, o);
        if (!line) break;
        uint16_t nb = line->nextBlock, no = line->nextOffset;
        if (LineShowsField(ts, heap, inst, line, id)) {
            line = LineCacheGet(ts, heap, inst, b, o);
            if (line) {
                int32_t change = CalcLineHeight(ts, inst, heap, line, 1);
                if (change) LongPosAddInt(&inst->docHeight, change, &inst->docHeight);
                if (b == inst->caretLine.block && o == inst->caretLine.offset) {
                    line = LineCacheGet(ts, heap, inst, b, o);
                    if (line) inst->caretHeight = (uint16_t)(line->ascent + line->descent);
                }
            }
        }
        b = nb;
        o = no;
    } while (!(b == inst->caretLine.block && o == inst->caretLine.offset) && ++lines < 0x7FFFFFFF);
    PoolCacheRelease(ts, heap);
    return 1;
}

BlockHandle FieldDataHandle(TextStore* ts, EditInstance* inst, uint16_t id) {
    LockedTable t(ts, inst);
    FieldTableEntry* e = t.entries ? t.Find(id) : nullptr;
    return e ? e->data : 0;
}

BlockHandle FieldNameHandle(TextStore* ts, EditInstance* inst, uint16_t id) {
    LockedTable t(ts, inst);
    FieldTableEntry* e = t.entries ? t.Find(id) : nullptr;
    return e ? e->name : 0;
}

char* FieldTextLock(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t id, int which) {
    BlockHandle data = 0, name = 0;
    {
        LockedTable t(ts, inst);
        FieldTableEntry* e = t.entries ? t.Find(id) : nullptr;
        if (!e || !e->data) return nullptr;
        data = e->data;
        name = e->name;
    }
    BlockHandle h = which ? name : data;
    if (!h) return nullptr;
    FieldTextUnlock(ts, inst, heap);
    char* p = (char*)BlockLock(heap, h);
    if (!p) return nullptr;
    ts->lockedFieldText = h;
    inst->flagsB &= (uint16_t)~FlagB_DocReady;
    return p;
}

void FieldTextUnlock(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    if (!ts || !inst || !ts->lockedFieldText) return;
    BlockUnlock(heap, ts->lockedFieldText);
    ts->lockedFieldText = 0;
    inst->flagsB |= FlagB_DocReady;
}
