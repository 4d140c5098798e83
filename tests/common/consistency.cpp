// The consistency check of an editor's heap and document.
//
// What it checks:
// - the paged heap: segment list and counts, free lists and their sizes
//   (the heap's own check);
// - every line of the circular list: reachable, not a free slot, links that
//   agree both ways;
// - each line's text block: present and at least as large as the used
//   length rounded up to 16 (typing grows a block only at multiples of 16),
//   or none for an empty line;
// - the paragraph mark as the last byte of the permanent last line;
// - the run chain of each line: lengths summing to the used length (the last
//   line's mark lies outside its runs), field runs naming an entry of the
//   field table;
// - the document height equal to the sum of the line heights.
#include "tests/common/consistency.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <set>
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"

namespace {

bool Fail(std::string* reason, const char* format, unsigned long a = 0, unsigned long b = 0,
          unsigned long c = 0, unsigned long d = 0) {
    if (reason) {
        char text[256];
        snprintf(text, sizeof text, format, a, b, c, d);
        *reason = text;
    }
    return false;
}

// Capacity of a heap block from its header (the header's size less itself).
bool BlockCapacity(PagedHeap* heap, BlockHandle h, uint32_t* capacity) {
    auto p = (const uint8_t*)BlockLock(heap, h);
    if (!p) return false;
    auto header = (const HeapBlockHeader*)(p - sizeof(HeapBlockHeader));
    *capacity = header->size >= sizeof(HeapBlockHeader) ? header->size - sizeof(HeapBlockHeader) : 0;
    BlockUnlock(heap, h);
    return true;
}

bool FieldIdKnown(TextStore* ts, EditInstance* inst, uint16_t id) {
    uint32_t n = FieldEntryCount(ts, inst);
    for (uint32_t i = 1; i < n; ++i)
        if (FieldIdByIndex(ts, inst, nullptr, i) == id) return true;
    return false;
}

}  // namespace

bool CheckInstanceConsistency(EditInstance* inst, std::string* reason) {
    if (!inst) return true;
    PagedHeap* heap = inst->heap;
    TextStore* ts = &inst->store;
    if (!heap) return Fail(reason, "the instance names no heap");
    char heapReason[200] = {0};
    if (!PagedHeapCheck(heap, heapReason, sizeof heapReason)) {
        if (reason) *reason = std::string("heap: ") + heapReason;
        return false;
    }
    if (!ts->lineTable || !ts->runTable) return true;  // no document made yet

    bool sound = true;
    std::set<uint32_t> seen;
    int64_t heights = 0;
    uint16_t b = 0, o = 0;
    uint16_t prevB = 0, prevO = 0;
    uint32_t lineNumber = 0;
    // Line (0,0) first, then its successors until the walk comes back.
    for (;;) {
        uint32_t key = ((uint32_t)b << 16) | o;
        if (!seen.insert(key).second) {
            sound = Fail(reason, "line list: line (%lu,%lu) reached twice", b, o);
            break;
        }
        if (LineSlotIsFree(ts, heap, inst, b, o)) {
            sound = Fail(reason, "line list: line %lu at (%lu,%lu) is a free slot", lineNumber, b, o);
            break;
        }
        TextLine* lp = LineCacheGet(ts, heap, inst, b, o);
        if (!lp) {
            sound = Fail(reason, "line list: line %lu at (%lu,%lu) cannot be reached", lineNumber, b, o);
            break;
        }
        TextLine line = *lp;
        if (lineNumber > 0 && (line.prevBlock != prevB || line.prevOffset != prevO)) {
            sound = Fail(reason, "line list: line (%lu,%lu) does not link back to (%lu,%lu)", b, o, prevB, prevO);
            break;
        }
        heights += line.ascent + line.descent;

        // The text block.
        // An empty line may have no text block at all.
        uint32_t capacity = 0;
        if (line.text ? !BlockCapacity(heap, line.text, &capacity) : line.UsedLen != 0) {
            sound = Fail(reason, "line (%lu,%lu): no text block for used length %lu", b, o, line.UsedLen);
            break;
        }
        uint32_t rounded = ((uint32_t)line.UsedLen + 15) & ~15u;
        if (capacity < rounded) {
            sound = Fail(reason, "line (%lu,%lu): text block of %lu bytes for used length %lu", b, o, capacity,
                         line.UsedLen);
            break;
        }
        bool last = b == 0 && o == 0;
        if (last) {
            auto text = (const uint8_t*)BlockLock(heap, line.text);
            bool mark = text && line.UsedLen > 0 && text[line.UsedLen - 1] == (uint8_t)inst->paraMarkChar;
            if (text) BlockUnlock(heap, line.text);
            if (!mark) {
                sound = Fail(reason, "last line: its text does not end with the paragraph mark (used length %lu)",
                             line.UsedLen);
                break;
            }
        }

        // The run chain.
        uint32_t covered = 0;
        uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
        std::set<uint32_t> runs;
        bool runsSound = true;
        while (ro != 0) {
            if (!runs.insert(((uint32_t)rb << 16) | ro).second) {
                runsSound = Fail(reason, "line (%lu,%lu): run chain loops at (%lu,%lu)", b, o, rb, ro);
                break;
            }
            if (RunSlotIsFree(ts, heap, inst, rb, ro)) {
                runsSound = Fail(reason, "line (%lu,%lu): run (%lu,%lu) is a free slot", b, o, rb, ro);
                break;
            }
            StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
            if (!rp) {
                runsSound = Fail(reason, "line (%lu,%lu): run (%lu,%lu) cannot be reached", b, o, rb, ro);
                break;
            }
            StyleRun run = *rp;
            covered += run.wStyleLen;
            if (run.type >= RunFieldFirst && !FieldIdKnown(ts, inst, run.type)) {
                runsSound = Fail(reason, "line (%lu,%lu): field run of id %lu has no field-table entry", b, o,
                                 run.type);
                break;
            }
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        if (!runsSound) {
            sound = false;
            break;
        }
        uint32_t expected = last ? (line.UsedLen ? line.UsedLen - 1u : 0u) : line.UsedLen;
        if (line.firstRunOffset != 0 && covered != expected) {
            sound = Fail(reason, "line (%lu,%lu): runs cover %lu bytes of %lu", b, o, covered, expected);
            break;
        }

        prevB = b;
        prevO = o;
        b = line.nextBlock;
        o = line.nextOffset;
        ++lineNumber;
        if (b == 0 && o == 0) {
            TextLine* first = LineCacheGet(ts, heap, inst, 0, 0);
            if (first && (first->prevBlock != prevB || first->prevOffset != prevO) && lineNumber > 0) {
                sound = Fail(reason, "line list: the last line does not link back to (%lu,%lu)", prevB, prevO);
            }
            break;
        }
    }
    PoolCacheRelease(ts, heap);
    if (!sound) return false;
    int64_t docHeight = LongPosValue(inst->docHeight);
    if (docHeight != heights)
        return Fail(reason, "document height %lu differs from the sum of the line heights %lu",
                    (unsigned long)docHeight, (unsigned long)heights);
    return true;
}

bool CheckEditorConsistency(HWND editor, std::string* reason) {
    if (!editor || !IsWindow(editor)) return true;
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
    if (!handle) return true;
    auto inst = (EditInstance*)GlobalLock(handle);
    if (!inst) return true;
    bool ok = CheckInstanceConsistency(inst, reason);
    GlobalUnlock(handle);
    return ok;
}

LRESULT CheckedSend(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = SendMessageA(editor, message, wParam, lParam);
    std::string reason;
    if (!CheckEditorConsistency(editor, &reason))
        ADD_FAILURE() << "after message 0x" << std::hex << message << ": " << reason;
    return r;
}
