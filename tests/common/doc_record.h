// A document as a short readable record, for tests that compare documents:
// its lines (text, flags, items) and the font table's entries the items use.
#pragma once
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "tests/editor/editor_fixture.h"

struct RecordedLine {
    std::string text;   // the line's bytes, anchors included
    std::string items;  // "type:length:style:color:font" per item
    uint16_t flags;
};

// The editor's lines from the first to the permanent last line (bounded
// walk: a document of more than `limit` lines answers the first `limit`).
inline std::vector<RecordedLine> RecordLines(HWND editor, size_t limit = 200000) {
    std::vector<RecordedLine> out;
    InstanceView inst(editor);
    if (!inst.get()) return out;
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &l)) return out;
    BlockRef ref = NextRef(l);
    while (out.size() < limit && LoadLineCopy(ts, heap, inst.get(), ref, &l)) {
        RecordedLine seen{{}, {}, l.flags};
        if (auto p = l.text ? (const char*)BlockLock(heap, l.text) : nullptr) {
            seen.text.assign(p, l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        char buf[64];
        for (int guard = 0; ro && guard < 100000; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            if (r->type < RunLineDrawing)
                snprintf(buf, sizeof buf, "%u:%u:%u:%u:%d ", r->type, r->wStyleLen, r->style, r->color, r->font);
            else
                snprintf(buf, sizeof buf, "%u:%u ", r->type, r->wStyleLen);
            seen.items += buf;
            rb = r->nextBlock;
            ro = r->nextOffset;
        }
        out.push_back(seen);
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    PoolCacheRelease(ts, heap);
    return out;
}

// The font table: "index face size style" per entry.
inline std::vector<std::string> RecordFonts(HWND editor) {
    std::vector<std::string> out;
    InstanceView inst(editor);
    if (!inst.get() || !inst->store.fontTable) return out;
    FontTable* ft = inst->store.fontTable;
    if (!ft->LockEntries()) return out;
    for (int16_t i = 0; i < ft->count; ++i) {
        FontTableEntry* e = ft->Entry((uint16_t)i);
        if (!e) break;
        char face[64] = "";
        GetAtomNameA(e->face, face, sizeof face);
        char buf[128];
        snprintf(buf, sizeof buf, "%d %s %d %u", i, face, e->size, e->style);
        out.push_back(buf);
    }
    ft->UnlockEntries();
    return out;
}

// The whole record as text, one line per document line and font entry.
inline std::string RecordDocument(HWND editor) {
    std::string s;
    for (const RecordedLine& l : RecordLines(editor)) {
        std::string text;
        for (unsigned char c : l.text) {
            if (c < 0x20 || c >= 0x7F || c == '\\') {
                char b[8];
                snprintf(b, sizeof b, "\\x%02x", c);
                text += b;
            } else {
                text += (char)c;
            }
        }
        char flags[16];
        snprintf(flags, sizeof flags, "%04x", l.flags);
        s += "L " + std::string(flags) + " [" + text + "] " + l.items + "\n";
    }
    for (const std::string& f : RecordFonts(editor)) s += "F " + f + "\n";
    return s;
}
