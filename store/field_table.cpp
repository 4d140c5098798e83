// The input-field table.
//
// The table is a moveable block of 10-byte entries; its size in bytes lives in
// the editor instance (a header or footer pane shares its owner's table and
// size). Every access is bounded by both that size and the block's real size,
// so a damaged size never reads or writes past the block.
#include "store/field_table.h"
#include "store/view_link.h"
#include <cstring>
#include "store/edit_instance.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/typing.h"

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
        View().NotifyParent(window, LXN_MODIFIED, inst);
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
    View().GrowOwnerFieldTable(owner, kFieldEntryBytes);
    if (inst->fieldTableBytes == before) inst->fieldTableBytes = bytes + kFieldEntryBytes;
    return data ? 1 : 0;
}

int FieldSetData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t id,
                 const char* text, int32_t length) {
    if (!ts || !inst) return 0;
    uint32_t n = TextLength(text, length);
    bool caretOnField = inst->caretItemKind == id;
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 1, 2. The entry and room for the text.
    BlockHandle h = 0;
    {
        LockedTable t(ts, inst);
        FieldTableEntry* e = t.entries ? t.Find(id) : nullptr;
        if (!e) return 0;
        h = e->data ? BlockReAlloc(heap, e->data, n + 1) : BlockAlloc(heap, n + 1);
        if (!h) return 0;
        e->data = h;
    }
    // 3. The first modification is told (the table is not locked meanwhile).
    MarkModified(window, inst);
    if (self && !View().EditorStillAlive(window, self)) return 0;
    // 4.
    char* p = (char*)BlockLock(heap, h);
    if (!p) return 0;
    if (text && n) memcpy(p, text, n);
    p[n] = '\0';
    BlockUnlock(heap, h);
    // 5. Lay out again every line that shows the field, from the caret line
    // round the whole circular list back to it: a new height, and with word
    // wrap the line's paragraph fitted again from that line.
    bool wrap = (inst->flagsA & FlagA_WordWrap) != 0;
    uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
    uint32_t number = inst->caretLineNumber;
    uint64_t guard = 2 * (uint64_t)DocLineCount(inst) + 4;
    do {
        TextLine* line = LineCacheGet(ts, heap, inst, b, o);
        if (!line) break;
        if (LineShowsField(ts, heap, inst, line, id)) {
            line = LineCacheGet(ts, heap, inst, b, o);
            if (!line) break;
            int32_t change = CalcLineHeight(ts, inst, heap, line, 1);
            if (change) AddDocHeight(inst, change);
            if (b == inst->caretLine.block && o == inst->caretLine.offset) {
                line = LineCacheGet(ts, heap, inst, b, o);
                if (line) inst->caretHeight = (uint16_t)(line->ascent + line->descent);
            }
            if (wrap) {
                // A caret just after the field goes with it: one place back
                // for the reflow, and forward again after it.
                bool caretAfter = false;
                if (b == inst->caretLine.block && o == inst->caretLine.offset && inst->caretColumn > 0) {
                    line = LineCacheGet(ts, heap, inst, b, o);
                    uint16_t rs = 0, rb = 0, ro = 0;
                    if (line) FindStyleRun(ts, heap, line, (uint16_t)(inst->caretColumn - 1), &rs, &rb, &ro);
                    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
                    caretAfter = run && run->type == id && rs == inst->caretColumn - 1;
                }
                if (caretAfter) --inst->caretColumn;
                ReflowLinesFrom(window, ts, inst, heap, &inst->selection, nullptr, BlockRef{b, o}, number);
                if (self && !View().EditorStillAlive(window, self)) return 1;
                if (caretAfter) ++inst->caretColumn;
            }
            line = LineCacheGet(ts, heap, inst, b, o);
            if (!line) break;
        }
        bool wasLast = IsLastLine(b, o);
        b = line->nextBlock;
        o = line->nextOffset;
        number = wasLast ? 0 : number + 1;
    } while (!(b == inst->caretLine.block && o == inst->caretLine.offset) && --guard > 0);
    // 6. The insertion format, when the caret stands on the field.
    if (caretOnField || inst->caretItemKind == id) {
        uint16_t cb = inst->caretLine.block, co = inst->caretLine.offset;
        if (TextLine* caretLine = LineCacheGet(ts, heap, inst, cb, co))
            SyncCaretFormat(window, ts, inst, heap, &inst->selection, nullptr, caretLine, cb, co, 1, 0);
    }
    PoolCacheRelease(ts, heap);
    InvalidateRect(window, nullptr, FALSE);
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

// ---------------------------------------------------------------------------
// Inserting a field at the caret.

int InsertFieldAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, const char* name, uint16_t id, uint8_t style, uint8_t color,
                       uint16_t flags, uint16_t font, int notify) {
    // 1.
    if (!ts || !inst || id < kFirstFieldId) return 0;
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 2. A selection: insertions that replace it need the selection's
    // deletion, which this editor cannot do here; refuse rather than lose it.
    if (inst->flagsB & FlagB_Selection) {
        if (inst->flagsE & FlagE_TypingReplaces) return 0;
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        View().ClearSelRanges(window, inst, sel, 0);
        InvalidateRect(window, nullptr, FALSE);
    }
    // 3.
    FirstModificationStep(window, inst);
    if (self && !View().EditorStillAlive(window, self)) return 0;
    uint16_t wrap = inst->flagsA & FlagA_WordWrap;
    inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    inst->insColor = color;
    inst->insStyle = style;
    inst->insFont = font;
    inst->caretItemKind = id;
    auto fail = [&]() {
        inst->flagsA |= wrap;
        PoolCacheRelease(ts, heap);
        return 0;
    };
    // 4.
    if (!FieldSetName(ts, inst, heap, name, -1, id)) return fail();
    flags |= FieldShowsData;
    // 5. The caret line's text: blanks up to a caret beyond the text (before
    // the paragraph mark on the last line, which stays last), and room for
    // the anchor byte.
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    uint16_t column = inst->caretColumn;
    TextLine* line = GrowCaretLineForAnchor(window, ts, inst, heap);
    if (!line) return fail();
    // 6. A run of the field's id at the caret.
    int32_t before = line->ascent + line->descent;
    if (!PrepareCaretInsert(window, ts, inst, heap, line, 1)) return fail();
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return fail();
    if (line->ascent + line->descent != before) {
        inst->caretHeight = (uint16_t)(line->ascent + line->descent);
        inst->flagsB |= FlagB_CaretWanted;
    }
    // 7. The anchor byte.
    if (!PutAnchorByte(heap, line, column, AnchorField)) return fail();
    // 8. The field object.
    uint32_t nameLen = name ? (uint32_t)strnlen(name, kMaxFieldText) : 0;
    BlockHandle object = BlockAlloc(heap, (uint32_t)sizeof(FieldObject) + nameLen);
    if (!object) return fail();
    if (auto fo = (FieldObject*)BlockLock(heap, object)) {
        fo->style = style;
        fo->color = color;
        fo->font = (int16_t)font;
        fo->width = 1;
        fo->textLen = (uint16_t)nameLen;
        fo->flags = flags;
        fo->lineCount = 1;
        fo->number = 0;
        if (nameLen) memcpy(FieldOwnText(fo), name, nameLen);
        BlockUnlock(heap, object);
    }
    uint16_t runStart = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, line, column, &runStart, &rb, &ro);
    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!run || run->type != id) {
        BlockFree(heap, object);
        return fail();
    }
    run->object = object;
    // 9. Heights, caret x, ruler data and the insertion format.
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return fail();
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 1));
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return fail();
    inst->caretHeight = (uint16_t)(line->ascent + line->descent);
    inst->caretX = CalcCaretX(ts, inst, heap, printer, lb, lo, line, column);
    inst->rulerDataSent = 0;
    line = LineCacheGet(ts, heap, inst, lb, lo);
    SyncCaretFormat(window, ts, inst, heap, sel, printer, line, lb, lo, 1, 0);
    if (self && !View().EditorStillAlive(window, self)) return 0;
    inst->flagsA |= wrap;
    PoolCacheRelease(ts, heap);
    // 10.
    if (notify) {
        View().NotifyParent(window, LXN_FIELDINSERTED, inst);
        if (self && !View().EditorStillAlive(window, self)) return 1;
    }
    // 11. With drawing suspended: reflow with word wrap; when nothing was
    // laid out (or without word wrap) the caret line is where layout restarts.
    uint16_t mayDraw = inst->flagsB & FlagB_MayDraw;
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    uint16_t laidOut = kReflowUnchanged;
    if (wrap) laidOut = ReflowLines(window, ts, inst, heap, sel, printer, 0);
    if (self && !View().EditorStillAlive(window, self)) return 1;
    if (laidOut != kReflowChanged)
        View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block, inst->caretLine.offset);
    inst->flagsB |= mayDraw;
    InvalidateRect(window, nullptr, FALSE);
    return 1;
}
