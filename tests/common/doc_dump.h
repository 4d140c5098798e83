// The document as a test reads it back: one string per line with its
// paragraph data, text bytes and runs, the permanent last line last.
#pragma once
#include <windows.h>
#include <sstream>
#include <string.h>
#include <string>
#include <utility>
#include <vector>
#include "store/edit_instance.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/text_store.h"

// Reads every line of the editor's document with
// read(ts, heap, inst, line, last) (last: the permanent last line) and
// answers what it read in document order, the permanent last line last.
template <class Read>
auto ReadDocLines(HWND editor, Read read) {
    using Item = decltype(read((TextStore*)nullptr, (PagedHeap*)nullptr, (EditInstance*)nullptr,
                               std::declval<const TextLine&>(), false));
    std::vector<Item> out;
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
    auto inst = (EditInstance*)GlobalLock(handle);
    if (!inst) return out;
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    uint16_t b = 0, o = 0;
    for (unsigned guard = 0; guard < 100000; ++guard) {
        TextLine* lp = LineCacheGet(ts, heap, inst, b, o);
        if (!lp) break;
        TextLine line = *lp;
        out.push_back(read(ts, heap, inst, line, b == 0 && o == 0));
        b = line.nextBlock;
        o = line.nextOffset;
        if (b == 0 && o == 0) break;
    }
    PoolCacheRelease(ts, heap);
    GlobalUnlock(handle);
    // The walk starts at the permanent last line: put it last.
    if (!out.empty()) {
        out.push_back(out.front());
        out.erase(out.begin());
    }
    return out;
}

// The document as lines: paragraph data, text bytes and runs.
inline std::vector<std::string> Dump(HWND editor) {
    return ReadDocLines(editor, [](TextStore* ts, PagedHeap* heap, EditInstance* inst, const TextLine& line, bool) {
        std::ostringstream s;
        s << "flags=" << std::hex << (line.flags & ~LineDisplay) << std::dec << " kind=" << (int)line.kind
          << " level=" << (int)line.level << " ruler=" << (line.rulerList != 0) << " text=\"";
        if (line.text && line.UsedLen) {
            auto t = (const char*)BlockLock(heap, line.text);
            if (t) s << std::string(t, line.UsedLen);
            BlockUnlock(heap, line.text);
        }
        s << "\" runs:";
        uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
        for (unsigned g = 0; ro && g < 10000; ++g) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            StyleRun run = *r;
            s << " [" << run.type << " " << run.wStyleLen;
            if (run.type < RunLineDrawing) s << " " << (int)run.style << "/" << (int)run.color << "/" << run.font;
            s << "]";
            // Objects with their record's measures; a field with its own text.
            if (run.type >= RunLineDrawing && run.object) {
                uint32_t cap = BlockCapacity(heap, run.object);
                auto p = (const uint8_t*)BlockLock(heap, run.object);
                if (p && cap >= 10) {
                    uint16_t w, a, d;
                    memcpy(&w, p + 4, 2);
                    memcpy(&a, p + 6, 2);
                    memcpy(&d, p + 8, 2);
                    s << "{" << (int)p[0] << "/" << (int)p[1] << " " << w << "x" << a << "+" << d;
                    if (run.type >= RunFieldFirst && cap >= 12) {
                        uint16_t n = 0;
                        memcpy(&n, p + 6, 2);
                        if (n > cap - 12) n = (uint16_t)(cap - 12);
                        s << " \"" << std::string((const char*)p + 12, n) << "\"";
                    }
                    s << "}";
                }
                if (p) BlockUnlock(heap, run.object);
            }
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        return s.str();
    });
}

