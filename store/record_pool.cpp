// Record pools of text lines and style runs: slot allocation near a preferred
// record, linking and freeing, the memory reserve, and the lock cache.
#include "store/record_pool.h"
#include "store/view_link.h"
#include "store/containers.h"
#include "store/edit_instance.h"
#include <string.h>

namespace {

// Offsets of the handles inside a picture record (its style, colour, font,
// width and heights come first).
constexpr uint32_t kPictureDibOffset = 10;
// Both offsets must match the dib and metafile fields of PictureObject in store/pictures.h. The
// bytes are read here without that type, so a change of its layout has to be repeated here.
constexpr uint32_t kPictureMetaFileOffset = 24;

// Describes one kind of pool through pointers to members, so the same routines serve text lines
// and style runs. kLines and kRuns are initialised by position, so a new member must be added to
// both in this order.
struct PoolKind {
    HGLOBAL TextStore::*table;
    PoolBlockEntry* TextStore::*lockedTable;
    uint8_t* TextStore::*lockedBlock;
    uint16_t TextStore::*current;
    uint16_t EditInstance::*blockCount;
    uint16_t slotSize;
    uint16_t slots;
    uint32_t bytes;
    uint16_t firstSlot;  // slot 0 of a run block is never used
    PoolScanHint (TextStore::*hint)[kPoolScanHints];
    PoolTableSize TextStore::*sized;
    PoolFullGroups TextStore::*full;
};

const PoolKind kLines = {&TextStore::lineTable, &TextStore::lockedLineTable, &TextStore::lockedLineBlock,
                         &TextStore::curLineBlock, &EditInstance::lineBlockCount, kLineSlotSize, kLineSlots,
                         kLinePoolBytes, 0, &TextStore::lineHint, &TextStore::lineTableSize, &TextStore::lineFull};
// firstSlot is 1 here because a run offset of 0 means no run, so a record in slot 0 could not be
// referred to.
const PoolKind kRuns = {&TextStore::runTable, &TextStore::lockedRunTable, &TextStore::lockedRunBlock,
                        &TextStore::curRunBlock, &EditInstance::runBlockCount, kRunSlotSize, kRunSlots,
                        kRunPoolBytes, 1, &TextStore::runHint, &TextStore::runTableSize, &TextStore::runFull};

// Entries the table can hold: the instance's count, or what the block holds
// when the instance is not at hand.
uint16_t TableEntries(const PoolKind& k, TextStore* ts, const EditInstance* inst)
{
    if (inst) return inst->*k.blockCount;
    HGLOBAL table = ts->*k.table;
    if (!table) return 0;
    // The table's size changes only when it grows, which forgets this.
    PoolTableSize& sized = ts->*k.sized;
    // The size is remembered by table handle. A re-allocation may keep the handle while the size
    // grows, so comparing handles is not enough and GrowTable clears the remembered table itself.
    if (sized.table == table) return sized.entries;
    SIZE_T bytes = GlobalSize(table);
    bytes /= sizeof(PoolBlockEntry);
    uint16_t entries = bytes > 0xFFFF ? 0xFFFF : (uint16_t)bytes;
    if (bytes) sized = {table, entries};
    return entries;
}

// The scan hint kept for pool block `index`.
inline PoolScanHint& HintOf(const PoolKind& k, TextStore* ts, uint16_t index)
{
    // Blocks whose indices are equal modulo kPoolScanHints share one hint, so whoever reads it
    // must check hint.index first.
    return (ts->*k.hint)[index % kPoolScanHints];
}

// A slot of pool block `block` was marked free: the scan hint of that block
// starts no later than it.
void HintFreed(const PoolKind& k, TextStore* ts, uint16_t block, uint16_t offset)
{
    PoolScanHint& hint = HintOf(k, ts, block);
    uint16_t slot = (uint16_t)(offset / k.slotSize);
    // With firstFree at 9, freeing slot 4 lowers it to 4, while freeing slot 12 changes nothing,
    // as a scan from 9 reaches it anyway. A hint now held by another block is left alone.
    if (hint.index == block && slot < hint.firstFree) hint.firstFree = slot;
}

// The full-group bits of the kind's table, forgotten when they were taken
// from another table.
PoolFullGroups& FullGroups(const PoolKind& k, TextStore* ts)
{
    // The bits only speed up the search. Losing them when the table's handle changes costs a
    // rescan, whereas keeping those of another table could hide blocks with free slots.
    PoolFullGroups& full = ts->*k.full;
    if (full.table != ts->*k.table) {
        memset(full.bits, 0, sizeof full.bits);
        full.table = ts->*k.table;
    }
    return full;
}

// Pool block `block` may have a free slot again (a slot was freed, or the
// block was made): its group is no longer known full.
void GroupMayHaveRoom(const PoolKind& k, TextStore* ts, uint16_t block)
{
    PoolFullGroups& full = FullGroups(k, ts);
    // One bit per group, 32 to a word: group 37 is bit 5 of word 1. Without this step after a
    // release, FirstWithRoom would pass the block by.
    unsigned g = block / kPoolGroupBlocks;
    full.bits[g / 32] &= ~(1u << (g % 32));
}

// The first of the blocks from..to-1 with a free slot, or 0xFFFF.  Groups
// known full are passed over; a whole group found full is marked so.
uint16_t FirstWithRoom(const PoolKind& k, TextStore* ts, const PoolBlockEntry* table, uint16_t blockCount,
                       uint32_t from, uint32_t to)
{
    PoolFullGroups& full = FullGroups(k, ts);
    uint32_t b = from;
    while (b < to) {
        uint32_t g = b / kPoolGroupBlocks;
        uint32_t groupStart = g * kPoolGroupBlocks, groupEnd = groupStart + kPoolGroupBlocks;
        if (full.bits[g / 32] & (1u << (g % 32))) {
            b = groupEnd;
            continue;
        }
        uint32_t end = groupEnd < to ? groupEnd : to;
        for (; b < end; ++b)
            if (table[b].freeSlots > 0) return (uint16_t)b;
        // The group's blocks not looked at here may still have room.
        if (groupEnd > blockCount) continue;
        // A range that starts or ends inside the group leaves some of its blocks unseen, so those
        // before `from` and those from `end` on are checked too before the group counts as full. b
        // already stands at `end`, so the search then goes on with the next group or stops.
        bool allFull = true;
        for (uint32_t c = groupStart; allFull && c < from && c < groupEnd; ++c) allFull = table[c].freeSlots == 0;
        for (uint32_t c = end; allFull && c < groupEnd; ++c) allFull = table[c].freeSlots == 0;
        if (allFull) full.bits[g / 32] |= 1u << (g % 32);
    }
    return 0xFFFF;
}

void CacheRelease(const PoolKind& k, TextStore* ts, PagedHeap* heap)
{
    // The pool block is unlocked first because its handle is read from the locked table. Pointers
    // the cache gave out for this kind end here; a second call finds both locks gone and does
    // nothing.
    if (ts->*k.lockedBlock) {
        PoolBlockEntry* table = ts->*k.lockedTable;
        uint16_t b = ts->*k.current;
        if (table) BlockUnlock(heap, table[b].block);
        ts->*k.lockedBlock = nullptr;
    }
    if (ts->*k.lockedTable) {
        GlobalUnlock(ts->*k.table);
        ts->*k.lockedTable = nullptr;
    }
}

// Inlined into each kind's look-up, so that the slot size is a constant
// there and the slot checks need no division.
__attribute__((always_inline)) inline uint8_t* CacheGet(const PoolKind& k, TextStore* ts, PagedHeap* heap,
                                                        const EditInstance* inst, uint16_t block, uint16_t offset)
{
    // Answers null for an unknown block, an offset between slots or one past the last slot. On
    // success the table and the block stay locked, so further look-ups in the same block need no
    // new lock.
    if (!(ts->*k.table)) return nullptr;
    uint16_t entries = TableEntries(k, ts, inst);
    if (block >= entries || offset % k.slotSize != 0 || offset / k.slotSize >= k.slots) return nullptr;
    if (!(ts->*k.lockedTable)) {
        ts->*k.lockedTable = (PoolBlockEntry*)GlobalLock(ts->*k.table);
        if (!(ts->*k.lockedTable)) return nullptr;
    }
    PoolBlockEntry* table = ts->*k.lockedTable;
    // One pool block per kind is held at a time. A look-up in another block unlocks the previous
    // one, so a record pointer must be fetched again, or its fields copied out, after any further
    // look-up of the same kind.
    if ((ts->*k.lockedBlock) && ts->*k.current != block) {
        BlockUnlock(heap, table[ts->*k.current].block);
        ts->*k.lockedBlock = nullptr;
    }
    if (!(ts->*k.lockedBlock)) {
        if (!table[block].block) return nullptr;
        ts->*k.lockedBlock = (uint8_t*)BlockLock(heap, table[block].block);
        if (!(ts->*k.lockedBlock)) return nullptr;
        ts->*k.current = block;
    }
    if (offset / k.slotSize >= table[block].capacity) return nullptr;
    return ts->*k.lockedBlock + offset;
}

inline bool SlotFree(const uint8_t* slot)
{
    // A free slot carries the mark in bytes 2 and 3. A live record must not hold that value there,
    // or it would read as free.
    uint16_t w;
    memcpy(&w, slot + 2, 2);
    return w == kFreeSlotMark;
}

inline void MarkSlotFree(uint8_t* slot, uint16_t size)
{
    // The order matters: clearing after the mark was written would erase it, and the slot would
    // read as taken.
    memset(slot, 0, size);
    uint16_t w = kFreeSlotMark;
    memcpy(slot + 2, &w, 2);
}

// Raises the free count of a pool block after one of its slots was released.
void CountFreed(const PoolKind& k, TextStore* ts, const EditInstance* inst, uint16_t block)
{
    if (!(ts->*k.table)) return;
    if (!(ts->*k.lockedTable)) {
        // The cache keeps the table locked while records of its kind are reached.
        ts->*k.lockedTable = (PoolBlockEntry*)GlobalLock(ts->*k.table);
        if (!(ts->*k.lockedTable)) return;
    }
    PoolBlockEntry* table = ts->*k.lockedTable;
    if (block < TableEntries(k, ts, inst) && table[block].freeSlots < table[block].capacity) {
        ++table[block].freeSlots;
        GroupMayHaveRoom(k, ts, block);
    }
}

// Grows the table by one entry, keeping a lock the cache holds valid.
bool GrowTable(const PoolKind& k, TextStore* ts, uint16_t entries)
{
    HGLOBAL table = ts->*k.table;
    bool cached = ts->*k.lockedTable != nullptr;
    // A locked movable block may not be moved by GlobalReAlloc, so the cache's lock is given back
    // first. It is taken again below whether or not the growth succeeded, because lockedTable must
    // not keep an old address.
    if (cached) GlobalUnlock(table);
    UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
    HGLOBAL grown = table ? GlobalReAlloc(table, sizeof(PoolBlockEntry) * ((SIZE_T)entries + 1), flags)
                          : GlobalAlloc(flags, sizeof(PoolBlockEntry) * ((SIZE_T)entries + 1));
    if (grown) ts->*k.table = grown;
    (ts->*k.sized).table = nullptr;
    if (cached) ts->*k.lockedTable = (PoolBlockEntry*)GlobalLock(ts->*k.table);
    if (!grown) return false;
    // Zero the new entry (a re-allocated line table is not zero-filled by every system).
    auto p = (PoolBlockEntry*)GlobalLock(ts->*k.table);
    if (p) {
        memset(&p[entries], 0, sizeof(PoolBlockEntry));
        GlobalUnlock(ts->*k.table);
    }
    return true;
}

// Adds one pool block: the table grows by one entry and the block is made,
// each step tried once more after releasing the reserve.
bool AddPoolBlock(const PoolKind& k, HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap)
{
    uint16_t n = inst->*k.blockCount;
    // PoolAlloc uses the index 0xFFFF for no block, so the last index given out is 0xFFFE.
    if (n == 0xFFFF) return false;
    // The table grows first and the block count is raised last. If a step between them fails, the
    // added entry stays outside the count, and the next call grows to the same size and fills that
    // entry.
    if (!GrowTable(k, ts, n)) {
        ReleaseMemoryReserve(window, ts);
        if (!GrowTable(k, ts, n)) return false;
    }
    BlockHandle block = BlockAlloc(heap, k.bytes);
    if (!block) {
        ReleaseMemoryReserve(window, ts);
        block = BlockAlloc(heap, k.bytes);
        if (!block) return false;
    }
    auto base = (uint8_t*)BlockLock(heap, block);
    if (!base) {
        BlockFree(heap, block);
        return false;
    }
    memset(base, 0, k.bytes);
    // Slot 0 of a run block gets no mark, so it stays zeroed and reads as taken. The free count
    // below leaves it out in the same way.
    for (uint16_t s = k.firstSlot; s < k.slots; ++s) MarkSlotFree(base + (uint32_t)s * k.slotSize, k.slotSize);
    BlockUnlock(heap, block);
    auto table = (PoolBlockEntry*)GlobalLock(ts->*k.table);
    if (!table) {
        BlockFree(heap, block);
        return false;
    }
    table[n].block = block;
    table[n].capacity = k.slots;
    table[n].freeSlots = (uint16_t)(k.slots - k.firstSlot);
    GlobalUnlock(ts->*k.table);
    GroupMayHaveRoom(k, ts, n);
    inst->*k.blockCount = (uint16_t)(n + 1);
    return true;
}

// Chooses a pool block, then a slot in it: the preferred block if it has room, then the blocks
// after it, those before it, and last a new one. Answers 1 with the address of a zeroed slot, or 0
// with the outputs untouched. The table must exist already, although it may have no blocks in use
// yet.
int PoolAlloc(const PoolKind& k, HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
              uint16_t prefBlock, uint16_t prefOffset, uint16_t* outBlock, uint16_t* outOffset)
{
    if (!(ts->*k.table) || !inst) return 0;
    // The table the cache holds locked is used as it is; otherwise it is
    // locked for the cache, as the look-up of the slot taken would lock it
    // next, and stays locked until the cache is released.
    auto lockTable = [&]() -> PoolBlockEntry* {
        if (!(ts->*k.lockedTable)) ts->*k.lockedTable = (PoolBlockEntry*)GlobalLock(ts->*k.table);
        return ts->*k.lockedTable;
    };
    auto unlockTable = [&](PoolBlockEntry*) {};
    auto table = lockTable();
    if (!table) return 0;
    uint16_t n = inst->*k.blockCount;
    if (prefBlock >= n) prefBlock = 0;
    uint16_t chosen = 0xFFFF;
    bool nearPreferred = false;
    if (n > 0 && table[prefBlock].freeSlots > 0) {
        chosen = prefBlock;
        nearPreferred = true;
    } else {
        // The blocks after the preferred one, then those before it.
        if (n > 0) chosen = FirstWithRoom(k, ts, table, n, (uint32_t)prefBlock + 1, n);
        if (chosen == 0xFFFF) chosen = FirstWithRoom(k, ts, table, n, 0, prefBlock);
    }
    unlockTable(table);
    if (chosen == 0xFFFF) {
        if (!AddPoolBlock(k, window, ts, inst, heap)) return 0;
        chosen = n;
    }
    // Fetched again because adding a block may have moved the table.
    table = lockTable();
    if (!table) return 0;
    PoolBlockEntry& entry = table[chosen];
    auto base = (uint8_t*)BlockLock(heap, entry.block);
    if (!base) {
        unlockTable(table);
        return 0;
    }
    int slot = -1;
    uint16_t cap = entry.capacity > k.slots ? k.slots : entry.capacity;
    if (nearPreferred) {
        // The slot right after the preferred record is tried first, which keeps neighbours in a
        // chain close in memory: a preferred offset in slot 2 tries slot 3. If that one is taken
        // or beyond the capacity, first fit follows.
        uint32_t s = (uint32_t)prefOffset / k.slotSize + 1;
        if (s < cap && s >= k.firstSlot && SlotFree(base + s * k.slotSize)) slot = (int)s;
    }
    // First fit, from the lowest slot that may be free: the hint names the
    // block by index and handle and is used only when both still match.
    // Should it find nothing, the whole block is looked at.
    PoolScanHint& hint = HintOf(k, ts, chosen);
    bool hinted = hint.block == entry.block && hint.index == chosen && hint.firstFree > k.firstSlot;
    // Pass 0 starts at the hint and pass 1 at firstSlot. Taking slot 5 here sets the hint to 6;
    // HintFreed pulls it back when a lower slot is released.
    for (int pass = hinted ? 0 : 1; slot < 0 && pass < 2; ++pass) {
        uint16_t from = pass == 0 ? hint.firstFree : k.firstSlot;
        for (uint16_t s = from; s < cap; ++s)
            if (SlotFree(base + (uint32_t)s * k.slotSize)) {
                slot = s;
                hint = {entry.block, chosen, (uint16_t)(s + 1)};
                break;
            }
    }
    if (slot >= 0) {
        // Zeroing removes the free mark, which is what makes the slot taken.
        memset(base + (uint32_t)slot * k.slotSize, 0, k.slotSize);
        --entry.freeSlots;
        *outBlock = chosen;
        *outOffset = (uint16_t)(slot * k.slotSize);
    }
    BlockUnlock(heap, entry.block);
    unlockTable(table);
    return slot >= 0 ? 1 : 0;
}

bool SlotIsFree(const PoolKind& k, TextStore* ts, PagedHeap* heap, const EditInstance* inst, uint16_t block,
                uint16_t offset)
{
    // An address that cannot be reached also answers false, so false does not prove a live record.
    uint8_t* p = CacheGet(k, ts, heap, inst, block, offset);
    return p && SlotFree(p);
}

bool PoolEntry(const PoolKind& k, TextStore* ts, const EditInstance* inst, uint16_t index, PoolBlockEntry* out)
{
    if (!(ts->*k.table) || index >= inst->*k.blockCount) return false;
    auto table = (PoolBlockEntry*)GlobalLock(ts->*k.table);
    if (!table) return false;
    *out = table[index];
    GlobalUnlock(ts->*k.table);
    return true;
}

}  // namespace

// ------------------------------------------------------------- lock cache

TextLine* LineCacheGet(TextStore* ts, PagedHeap* heap, const EditInstance* inst, uint16_t block, uint16_t offset)
{
    return (TextLine*)CacheGet(kLines, ts, heap, inst, block, offset);
}

StyleRun* RunCacheGet(TextStore* ts, PagedHeap* heap, const EditInstance* inst, uint16_t block, uint16_t offset)
{
    if (offset == 0) return nullptr;  // offset 0: no run
    return (StyleRun*)CacheGet(kRuns, ts, heap, inst, block, offset);
}

void LineCacheRelease(TextStore* ts, PagedHeap* heap) { CacheRelease(kLines, ts, heap); }
void RunCacheRelease(TextStore* ts, PagedHeap* heap) { CacheRelease(kRuns, ts, heap); }

void PoolCacheRelease(TextStore* ts, PagedHeap* heap)
{
    CacheRelease(kLines, ts, heap);
    CacheRelease(kRuns, ts, heap);
}

void PoolHintsReset(TextStore* ts)
{
    // Comparing handles cannot tell a new table from an old one when the system reuses the handle
    // value, so stale hints, sizes and full bits have to be dropped here when the tables are
    // replaced.
    for (unsigned i = 0; i < kPoolScanHints; ++i) ts->lineHint[i] = ts->runHint[i] = PoolScanHint{};
    ts->lineTableSize = ts->runTableSize = PoolTableSize{};
    memset(&ts->lineFull, 0, sizeof ts->lineFull);
    memset(&ts->runFull, 0, sizeof ts->runFull);
}

uint16_t LinePoolBlockCount(const EditInstance* inst) { return inst->lineBlockCount; }
uint16_t RunPoolBlockCount(const EditInstance* inst) { return inst->runBlockCount; }

bool LinePoolEntry(TextStore* ts, const EditInstance* inst, uint16_t index, PoolBlockEntry* out)
{
    return PoolEntry(kLines, ts, inst, index, out);
}

bool RunPoolEntry(TextStore* ts, const EditInstance* inst, uint16_t index, PoolBlockEntry* out)
{
    return PoolEntry(kRuns, ts, inst, index, out);
}

bool LineSlotIsFree(TextStore* ts, PagedHeap* heap, const EditInstance* inst, uint16_t block, uint16_t offset)
{
    return SlotIsFree(kLines, ts, heap, inst, block, offset);
}

bool RunSlotIsFree(TextStore* ts, PagedHeap* heap, const EditInstance* inst, uint16_t block, uint16_t offset)
{
    return offset != 0 && SlotIsFree(kRuns, ts, heap, inst, block, offset);
}

// ------------------------------------------------------------------ lines

int TextLineAlloc(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t prefBlock,
                  uint16_t prefOffset, uint16_t* outBlock, uint16_t* outOffset)
{
    return PoolAlloc(kLines, window, ts, inst, heap, prefBlock, prefOffset, outBlock, outOffset);
}

int TextLineInsertBefore(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t prefBlock,
                         uint16_t prefOffset, uint16_t lineBlock, uint16_t lineOffset, uint16_t* newBlock,
                         uint16_t* newOffset)
{
    TextLine* l = LineCacheGet(ts, heap, inst, lineBlock, lineOffset);
    if (!l) return 0;
    uint16_t nb, no;
    if (!TextLineAlloc(window, ts, inst, heap, prefBlock, prefOffset, &nb, &no)) return 0;
    l = LineCacheGet(ts, heap, inst, lineBlock, lineOffset);
    if (!l) return 0;
    // The neighbour's address is copied before l is changed and before the next look-up, which may
    // unlock l's block. With A in front of L, the new line N turns A, L into A, N, L: L and A are
    // pointed at N first, then N gets both links.
    uint16_t pb = l->prevBlock, po = l->prevOffset;
    l->prevBlock = nb;
    l->prevOffset = no;
    TextLine* p = LineCacheGet(ts, heap, inst, pb, po);
    if (p) {
        p->nextBlock = nb;
        p->nextOffset = no;
    }
    TextLine* n = LineCacheGet(ts, heap, inst, nb, no);
    if (n) {
        n->nextBlock = lineBlock;
        n->nextOffset = lineOffset;
        n->prevBlock = pb;
        n->prevOffset = po;
    }
    *newBlock = nb;
    *newOffset = no;
    return 1;
}

// Frees the line in front of the one given, not the given line itself, and answers the freed
// line's height, or 0 when nothing was freed. The look-ups have no instance, so they take the
// entry count from the table's size.
uint32_t TextLineFree(TextStore* ts, PagedHeap* heap, uint16_t lineBlock, uint16_t lineOffset, int* pageBreak)
{
    if (pageBreak) *pageBreak = 0;
    TextLine* l = LineCacheGet(ts, heap, nullptr, lineBlock, lineOffset);
    if (!l) return 0;
    uint16_t pb = l->prevBlock, po = l->prevOffset;
    if (IsLastLine(pb, po)) return 0;  // the permanent last line is never freed
    TextLine* p = LineCacheGet(ts, heap, nullptr, pb, po);
    if (!p) return 0;
    // A copy, because the slot is wiped below while its links and run chain are still needed.
    TextLine freed = *p;
    uint32_t height = (uint32_t)(uint16_t)(freed.ascent + freed.descent);
    if (pageBreak) *pageBreak = (freed.flags & (LinePageBreak | LinePageStart)) ? 1 : 0;
    if (freed.text) BlockFree(heap, freed.text);
    if (freed.paraText) BlockFree(heap, freed.paraText);
    // Release every run slot of the chain; the runs' objects stay.
    uint16_t rb = freed.firstRunBlock, ro = freed.firstRunOffset;
    // The guard stops a chain that loops after 65536 steps, and a slot already marked free ends it
    // too. The next address is read before MarkSlotFree zeroes it.
    for (unsigned guard = 0; ro != 0 && guard < 0x10000; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, nullptr, rb, ro);
        if (!r || SlotFree((const uint8_t*)r)) break;
        uint16_t nb = r->nextBlock, no = r->nextOffset;
        MarkSlotFree((uint8_t*)r, kRunSlotSize);
        HintFreed(kRuns, ts, rb, ro);
        CountFreed(kRuns, ts, nullptr, rb);
        rb = nb;
        ro = no;
    }
    RunCacheRelease(ts, heap);
    p = LineCacheGet(ts, heap, nullptr, pb, po);
    if (p) MarkSlotFree((uint8_t*)p, kLineSlotSize);
    HintFreed(kLines, ts, pb, po);
    CountFreed(kLines, ts, nullptr, pb);
    l = LineCacheGet(ts, heap, nullptr, lineBlock, lineOffset);
    if (l) {
        // The given line takes over the freed line's predecessor, whose next link is then turned
        // to it: A, P, L becomes A, L.
        l->prevBlock = freed.prevBlock;
        l->prevOffset = freed.prevOffset;
    }
    TextLine* pp = LineCacheGet(ts, heap, nullptr, freed.prevBlock, freed.prevOffset);
    if (pp) {
        pp->nextBlock = lineBlock;
        pp->nextOffset = lineOffset;
    }
    return height;
}

// ------------------------------------------------------------------- runs

int StyleRunAlloc(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t prefBlock,
                  uint16_t prefOffset, uint16_t* outBlock, uint16_t* outOffset)
{
    return PoolAlloc(kRuns, window, ts, inst, heap, prefBlock, prefOffset, outBlock, outOffset);
}

// The preferred address only steers where the slot is placed; the after address, or atHead,
// decides the position in the chain. Apart from its link the new run is left zeroed.
int StyleRunLink(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                 uint16_t prefBlock, uint16_t prefOffset, uint16_t afterBlock, uint16_t afterOffset,
                 uint16_t* outBlock, uint16_t* outOffset, int atHead)
{
    if (!line) return 0;
    if (!atHead && !RunCacheGet(ts, heap, inst, afterBlock, afterOffset)) return 0;
    uint16_t rb, ro;
    if (!StyleRunAlloc(window, ts, inst, heap, prefBlock, prefOffset, &rb, &ro)) return 0;
    uint16_t nb, no;
    if (atHead) {
        nb = line->firstRunBlock;
        no = line->firstRunOffset;
        line->firstRunBlock = rb;
        line->firstRunOffset = ro;
    } else {
        StyleRun* a = RunCacheGet(ts, heap, inst, afterBlock, afterOffset);
        if (!a) return 0;
        // The old successor moves to the new run: in the chain A, B, linking N after A points N to
        // B and A to N. At the end of a chain the offset 0 is carried over, so N becomes the last
        // run.
        nb = a->nextBlock;
        no = a->nextOffset;
        a->nextBlock = rb;
        a->nextOffset = ro;
    }
    StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
    if (r) {
        r->nextBlock = nb;
        r->nextOffset = no;
    }
    *outBlock = rb;
    *outOffset = ro;
    return 1;
}

// Removes one run, the line's first or the one after prev, and unlike TextLineFree also gives up
// its object. A missing run, or one already marked free, changes nothing.
void StyleRunFree(TextStore* ts, PagedHeap* heap, TextLine* line, uint16_t prevBlock, uint16_t prevOffset,
                  int atHead)
{
    if (!line) return;
    uint16_t rb, ro;
    if (atHead) {
        rb = line->firstRunBlock;
        ro = line->firstRunOffset;
    } else {
        StyleRun* a = RunCacheGet(ts, heap, nullptr, prevBlock, prevOffset);
        if (!a) return;
        rb = a->nextBlock;
        ro = a->nextOffset;
    }
    if (ro == 0) return;
    StyleRun* r = RunCacheGet(ts, heap, nullptr, rb, ro);
    if (!r || SlotFree((const uint8_t*)r)) return;
    StyleRun run = *r;
    CountFreed(kRuns, ts, nullptr, rb);
    if (atHead) {
        line->firstRunBlock = run.nextBlock;
        line->firstRunOffset = run.nextOffset;
    } else {
        StyleRun* a = RunCacheGet(ts, heap, nullptr, prevBlock, prevOffset);
        if (a) {
            a->nextBlock = run.nextBlock;
            a->nextOffset = run.nextOffset;
        }
    }
    r = RunCacheGet(ts, heap, nullptr, rb, ro);
    if (r) MarkSlotFree((uint8_t*)r, kRunSlotSize);
    HintFreed(kRuns, ts, rb, ro);
    if (run.type < RunLineDrawing || !run.object) return;
    if (run.type == RunPicture) {
        // The later handle ends at byte 24 + 4 = 28. In a shorter record no handle is read, and
        // only the record itself is freed.
        auto pic = BlockCapacity(heap, run.object) >= kPictureMetaFileOffset + 4
                       ? (const uint8_t*)BlockLock(heap, run.object)
                       : nullptr;
        if (pic) {
            uint32_t dib, meta;
            memcpy(&dib, pic + kPictureDibOffset, 4);
            memcpy(&meta, pic + kPictureMetaFileOffset, 4);
            BlockUnlock(heap, run.object);
            // Picture handles belong to the document's arrays, so they are released through them.
            // The record is freed last, after its handles were read.
            if (meta && ts->metaFiles) ts->metaFiles->RemoveAndDelete((HMETAFILE)(uintptr_t)meta);
            if (dib && ts->handles) ts->handles->RemoveAndFree((HGLOBAL)(uintptr_t)dib);
        }
    } else if (run.type == RunObject && ts->objects) {
        // The array holds the object's value (after the record's 10-byte
        // head), wherever the run stands in its chain.
        uint32_t value = 0;
        if (BlockCapacity(heap, run.object) >= 14) {
            if (auto rec = (const uint8_t*)BlockLock(heap, run.object)) {
                memcpy(&value, rec + 10, 4);
                BlockUnlock(heap, run.object);
            }
        }
        if (value) ts->objects->Remove(&value);
    }
    BlockFree(heap, run.object);
}

// ---------------------------------------------------------------- reserve

int ReleaseMemoryReserve(HWND window, TextStore* ts)
{
    // The reserve can be given up once: it is cleared before the parent is notified, so a call
    // made from within the notification finds none and answers 0.
    if (!ts->reserve) return 0;
    GlobalFree(ts->reserve);
    ts->reserve = nullptr;
    View().NotifyParent(window, LXN_MEMRESERVEFREED, nullptr);
    return 1;
}

#ifdef KV_TEST_BUILD
namespace {
// A positive count makes that many growths fail, a negative one makes them fail until it is set
// again, and 0 turns this off.
int gFailGrowths = 0;
}
void RecordPoolTestFailGrowths(int count) { gFailGrowths = count; }
#endif

BlockHandle BlockReAllocRetry(HWND window, TextStore* ts, PagedHeap* heap, BlockHandle handle, uint32_t size)
{
    // Sizes go up to a multiple of 16: 0 and 1 give 16, 17 gives 32. When the first try fails, the
    // memory reserve is given up and the same request is made once more.
    size = size == 0 ? 16 : (size + 15) & ~15u;
#ifdef KV_TEST_BUILD
    if (gFailGrowths && (!handle || size > BlockCapacity(heap, handle))) {
        if (gFailGrowths > 0) --gFailGrowths;
        return 0;
    }
#endif
    BlockHandle result = handle ? BlockReAlloc(heap, handle, size) : BlockAlloc(heap, size);
    if (result) return result;
    ReleaseMemoryReserve(window, ts);
    return handle ? BlockReAlloc(heap, handle, size) : BlockAlloc(heap, size);
}

// ------------------------------------------------------------ ruler lists

BlockHandle CopyRulerList(void* ignored, PagedHeap* heap, const TextLine* line)
{
    (void)ignored;
    // The list holds its count in byte 0; entries of 10 bytes follow from byte 2, each with its
    // kind at byte 8.
    if (!line || !(line->flags & LineHasRuler) || !line->rulerList) return 0;
    uint32_t capacity = BlockCapacity(heap, line->rulerList);
    auto src = (const uint8_t*)BlockLock(heap, line->rulerList);
    if (!src) return 0;
    // A count that a stored document claims beyond its block is cut to the block.
    uint8_t count = src[0];
    // A 32-byte block has room for (32 - 2) ÷ 10 = 3 entries, so a count of 5 is cut to 3.
    uint32_t fits = capacity >= 2 ? (capacity - 2) / 10 : 0;
    if (count > fits) count = (uint8_t)fits;
    if (count < 2) {
        BlockUnlock(heap, line->rulerList);
        return line->rulerList;
    }
    // A first pass counts the entries to keep, so the block can be sized for them; kinds 4 and 5
    // are dropped. If none remain, no block is made and the answer is 0.
    uint8_t kept = 0;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t kind = src[2 + 10 * i + 8];
        if (kind != 4 && kind != 5) ++kept;
    }
    BlockHandle copy = kept ? BlockAlloc(heap, RulerListBytes(kept)) : 0;
    auto dst = copy ? (uint8_t*)BlockLock(heap, copy) : nullptr;
    if (copy && !dst) {
        BlockFree(heap, copy);
        copy = 0;
    }
    if (dst) {
        memset(dst, 0, RulerListBytes(kept));
        dst[0] = kept;
        uint8_t j = 0;
        for (uint8_t i = 0; i < count; ++i) {
            const uint8_t* m = src + 2 + 10 * i;
            if (m[8] == 4 || m[8] == 5) continue;
            // The tenth byte is not copied and stays 0 from the memset. j moves only for kept
            // entries: kinds 1, 4, 2 end up as two entries, at bytes 2 and 12.
            memcpy(dst + 2 + 10 * j, m, 9);  // both positions and the kind
            ++j;
        }
        BlockUnlock(heap, copy);
    }
    BlockUnlock(heap, line->rulerList);
    return copy;
}

uint8_t NumberingAppliesAtLevel(void* ignored1, void* ignored2, const TextLine* line, uint8_t level,
                                uint8_t* outLineLevel)
{
    (void)ignored1;
    (void)ignored2;
    // A level of 0 sets no limit. At level 3, kind 1 applies to own levels up to 3, but kinds 4, 5
    // and 7 only to those below 3. Kind 6 compares as kind 1 does and answers 1, not its own
    // number. The line must not be null.
    uint8_t own = line->level;
    if (outLineLevel) *outLineLevel = own;
    switch (line->kind) {
    case 0:
        return 0;
    case 1:
        return (own == 0 || level == 0 || own <= level) ? 1 : 0;
    case 2:
    case 3:
        return line->kind;
    case 4:
    case 5:
    case 7:
        return (level == 0 || own < level) ? line->kind : 0;
    case 6:
        return (level != 0 && own > level) ? 0 : 1;
    default:
        return line->kind;
    }
}

// ------------------------------------------------------------------ hooks

int RulerListQuery(int32_t* first, int32_t* second)
{
    if (first) *first = 0;
    if (second) *second = 0;
    return 0;
}

int RulerListQueryAt(int32_t* first, int32_t* second)
{
    (void)first;
    (void)second;
    // Unlike RulerListQuery, this leaves both outputs as the caller set them.
    return 0;
}

int RulerListQueryLine(PagedHeap* heap, const TextLine* line, int32_t* first, int32_t* second)
{
    // Without a ruler list the outputs stay untouched; with one, RulerListQuery sets them to 0.
    // The answer is 0 either way, so it does not tell the two cases apart.
    if (!line || !(line->flags & LineHasRuler) || !line->rulerList) return 0;
    void* p = BlockLock(heap, line->rulerList);
    RulerListQuery(first, second);
    if (p) BlockUnlock(heap, line->rulerList);
    return 0;
}

int LineGuardQuery(const TextLine*) { return 0; }
int LineKeepQuery(const TextLine*) { return 0; }
int LineGuardAllows(const TextLine*) { return 0; }
int DeleteHookNone() { return 0; }
int LineSplitHookNone() { return 1; }

int NumberingKindNone(uint8_t* level)
{
    if (level) *level = 0;
    return 0;
}
