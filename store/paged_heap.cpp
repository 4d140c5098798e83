// The paged heap: segments of moveable global memory, first-fit blocks with
// address-ordered free lists, and the swap file that holds the segments that
// do not fit in memory.
#include "store/paged_heap.h"
#include "store/view_link.h"
#include "store/containers.h"
#include "store/host_services.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

#ifdef KV_TEST_BUILD
int gFailAllocs = 0;
int gFailSwapWrites = 0;
int gFailSwapReads = 0;
long long gAvailable = -1;
unsigned gSegmentAllocs = 0;

// Consumes one injected failure: true when this call is to fail.
bool TakeFault(int& counter)
{
    if (counter == 0) return false;
    if (counter > 0) --counter;
    return true;
}
#endif

HGLOBAL AllocSegmentImage(uint16_t size)
{
#ifdef KV_TEST_BUILD
    ++gSegmentAllocs;
    if (TakeFault(gFailAllocs)) return nullptr;
#endif
    return GlobalAlloc(GMEM_MOVEABLE, size);
}

uint32_t AvailableMemory()
{
#ifdef KV_TEST_BUILD
    if (gAvailable >= 0) return gAvailable > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)gAvailable;
#endif
    return (uint32_t)GlobalCompact(0);
}

// Writes the image to the swap file; answers the bytes written.
UINT WriteImage(HFILE file, const void* image, UINT size)
{
#ifdef KV_TEST_BUILD
    if (TakeFault(gFailSwapWrites)) {
        // A full disk: only part of the image reaches the file.
        UINT part = size / 2;
        UINT n = _lwrite(file, (LPCCH)image, part);
        return n == (UINT)HFILE_ERROR ? 0 : n;
    }
#endif
    UINT n = _lwrite(file, (LPCCH)image, size);
    return n == (UINT)HFILE_ERROR ? 0 : n;
}

UINT ReadImage(HFILE file, void* image, UINT size)
{
#ifdef KV_TEST_BUILD
    if (TakeFault(gFailSwapReads)) return 0;
#endif
    UINT n = _lread(file, image, size);
    return n == (UINT)HFILE_ERROR ? 0 : n;
}

// The parent may destroy the owner window while it hears of a failure, and
// the heap with it: after a report nothing of the heap is touched unless the
// owner still exists.
inline bool OwnerGone(HWND owner)
{
    return owner && !IsWindow(owner);
}

inline HeapBlockHeader* Header(uint8_t* image, uint16_t offset)
{
    return reinterpret_cast<HeapBlockHeader*>(image + offset);
}

// Writes one free block spanning the whole image.
void FormatImage(PagedHeap* heap, HGLOBAL memory)
{
    auto image = (uint8_t*)GlobalLock(memory);
    if (!image) return;
    HeapBlockHeader* h = Header(image, 0);
    h->nextFree = kHeapEndOfList;
    h->size = heap->segmentSize;
    GlobalUnlock(memory);
}

// Gives a swapped-out segment memory and reads it back (state 1); false when
// no memory could be had or the read failed, the segment then unchanged.
bool SegmentBringBack(PagedHeap* heap, HeapSegment* seg)
{
    HGLOBAL memory = SegmentGetMemory(heap);
    if (!memory) return false;
    seg->memory = memory;
    if (!SegmentSwapIn(heap, seg)) {
        seg->memory = nullptr;
        GlobalFree(memory);
        return false;
    }
    return true;
}

// Where a block's data offset names a block: the header lies inside the image
// and is not part of a free block.  *prev and *next get the free blocks around it.
bool LocateUsedBlock(const PagedHeap* heap, const HeapSegment* seg, uint8_t* image,
                     uint16_t off, uint16_t* prev, uint16_t* next)
{
    if ((uint32_t)off + 4 > heap->segmentSize) return false;
    HeapBlockHeader* h = Header(image, off);
    if (h->size < 4 || (uint32_t)off + h->size > heap->segmentSize) return false;
    uint16_t p = kHeapEndOfList, n = kHeapEndOfList;
    uint16_t cur = seg->firstFree;
    unsigned guard = 0;
    while (cur != kHeapEndOfList && guard++ < heap->segmentSize) {
        if ((uint32_t)cur + 4 > heap->segmentSize) return false;
        HeapBlockHeader* f = Header(image, cur);
        if (cur <= off && (uint32_t)off < (uint32_t)cur + f->size) return false;  // inside a free block
        if (cur > off) {
            if ((uint32_t)off + h->size > cur) return false;  // overlaps a free block
            n = cur;
            break;
        }
        p = cur;
        cur = f->nextFree;
    }
    if (prev) *prev = p;
    if (next) *next = n;
    return true;
}

// The segment's free list, block headers or memory changed: a block lock
// checked before is checked again.
inline void Reshaped(PagedHeap* heap, HeapSegment* seg)
{
    if (++heap->shapeCounter == 0) {
        // The counter wrapped: no stamp given before may be trusted.
        memset(heap->checked, 0, sizeof heap->checked);
        ++heap->shapeCounter;
    }
    seg->shapeStamp = heap->shapeCounter;
}

inline HeapCheckedBlock& CheckedSlot(PagedHeap* heap, BlockHandle handle)
{
    return heap->checked[(((uint32_t)handle >> 2) ^ ((uint32_t)handle >> 16)) % kHeapCheckedBlocks];
}

// Links `offset` after the free block `prev` (or first when none).
inline void LinkAfter(HeapSegment* seg, uint8_t* image, uint16_t prev, uint16_t offset)
{
    if (prev == kHeapEndOfList)
        seg->firstFree = offset;
    else
        Header(image, prev)->nextFree = offset;
}

// A resident segment's image is locked once by the heap itself, at its first
// block lock, allocation or free, and stays locked until its memory leaves it (swapped out or
// released): block locks and unlocks then reach the image without the
// memory manager. The block lock count and the segment state are kept as
// before.
uint8_t* TakeImageLock(HeapSegment* seg)
{
    if (!seg->lockedImage) seg->lockedImage = (uint8_t*)GlobalLock(seg->memory);
    return seg->lockedImage;
}

void KeepImageLock(HeapSegment* seg, uint8_t*)
{
    ++seg->lockCount;
    seg->state = SEG_LOCKED;
}

// A block lock that was refused: the heap's own image lock stays.
void ReturnImageLock(HeapSegment*, uint8_t*) {}

// Gives back the heap's own image lock before the memory leaves the segment.
void ReleaseImageLock(HeapSegment* seg)
{
    if (seg->lockedImage && seg->memory) GlobalUnlock(seg->memory);
    seg->lockedImage = nullptr;
}

// Drops one lock taken by BlockReAlloc (nothing when the segment was released).
void DropLock(HeapSegment* seg)
{
    if (seg->state != SEG_LOCKED) return;
    if (seg->lockCount > 0) --seg->lockCount;
    if (seg->lockCount == 0) seg->state = SEG_RESIDENT;
}

void UnlockAll(HGLOBAL memory)
{
    for (int i = 0; i < 0x10000 && (GlobalFlags(memory) & GMEM_LOCKCOUNT); ++i)
        GlobalUnlock(memory);
}

}  // namespace

// ---------------------------------------------------------------- opening

// The heaps whose swap file is open, so that unloading the library can close
// and delete the files of editors that were never destroyed. Plain storage
// from the process heap: nothing is constructed at load.
static PagedHeap** gOpenHeaps = nullptr;
static uint32_t gOpenHeapCount = 0;
static uint32_t gOpenHeapCapacity = 0;

static void RememberOpenHeap(PagedHeap* heap)
{
    for (uint32_t i = 0; i < gOpenHeapCount; ++i)
        if (gOpenHeaps[i] == heap) return;
    if (gOpenHeapCount == gOpenHeapCapacity) {
        uint32_t cap = gOpenHeapCapacity ? gOpenHeapCapacity * 2 : 16;
        void* grown = gOpenHeaps ? HeapReAlloc(GetProcessHeap(), 0, gOpenHeaps, cap * sizeof(PagedHeap*))
                                 : HeapAlloc(GetProcessHeap(), 0, cap * sizeof(PagedHeap*));
        if (!grown) return;   // this heap's file is then only deleted by its close
        gOpenHeaps = (PagedHeap**)grown;
        gOpenHeapCapacity = cap;
    }
    gOpenHeaps[gOpenHeapCount++] = heap;
}

static void ForgetOpenHeap(PagedHeap* heap)
{
    for (uint32_t i = 0; i < gOpenHeapCount; ++i)
        if (gOpenHeaps[i] == heap) {
            gOpenHeaps[i] = gOpenHeaps[--gOpenHeapCount];
            return;
        }
}

void PagedHeapCloseOpenSwapFiles()
{
    for (uint32_t i = 0; i < gOpenHeapCount; ++i) {
        PagedHeap* heap = gOpenHeaps[i];
        if (heap->swapFile < 0) continue;
        _lclose((HFILE)heap->swapFile);
        heap->swapFile = -1;
        if (!HostDeleteFile(heap->swapName)) DeleteFileA(heap->swapName);
        heap->swapName[0] = '\0';
    }
    gOpenHeapCount = 0;
    if (gOpenHeaps) HeapFree(GetProcessHeap(), 0, gOpenHeaps);
    gOpenHeaps = nullptr;
    gOpenHeapCapacity = 0;
}

int PagedHeapOpen(HWND owner, PagedHeap* heap, uint16_t dataSize, uint32_t reserved)
{
    (void)reserved;
    SetErrorMode(SEM_FAILCRITICALERRORS);
    heap->segments = nullptr;
    heap->index = nullptr;
    heap->swapName[0] = '\0';
    char dir[260];
    DWORD len = GetTempPathA(sizeof dir, dir);
    if (len == 0 || len >= sizeof dir || !GetTempFileNameA(dir, "LX", 0, heap->swapName))
        heap->swapName[0] = '\0';
    heap->sourceName[0] = '\0';
    heap->swapFile = -1;
    if (heap->swapName[0]) {
        HFILE f = HostOpenFile(heap->swapName, HOST_OPEN_CREATE_RW);
        if (f == HFILE_ERROR) {
            // The name was made (and the empty file created) by the system:
            // do not leave it behind.
            if (!HostDeleteFile(heap->swapName)) DeleteFileA(heap->swapName);
            heap->swapName[0] = '\0';
        } else {
            heap->swapFile = (int32_t)f;
        }
    }
    heap->sourceFile = -1;
    heap->nextSlot = kSwapFirstSlot;
    heap->threshold = kHeapThreshold;
    heap->residentCount = 0;
    heap->totalCount = 0;
    heap->segmentSize = (dataSize >= 1 && dataSize <= 0xFFFF - 4) ? (uint16_t)(dataSize + 4) : 0;
    heap->lowMemory = 0;
    heap->owner = owner;
    heap->shapeCounter = 0;
    memset(heap->checked, 0, sizeof heap->checked);
    if (heap->swapFile < 0) return 0;
    _llseek((HFILE)heap->swapFile, kSwapFirstSlot, FILE_BEGIN);
    RememberOpenHeap(heap);
    return 1;
}

// --------------------------------------------------------------- segments

HeapSegment* SegmentFromHandle(const PagedHeap* heap, BlockHandle handle)
{
    uint16_t number = (uint16_t)(handle >> 16);
    if (number == 0 || number > heap->totalCount || !heap->index) return nullptr;
    return heap->index[number - 1];
}

HeapSegment* SegmentPickVictim(PagedHeap* heap)
{
    HeapSegment* victim = nullptr;
    for (HeapSegment* s = heap->segments; s; s = s->next)
        if (s->state == SEG_RESIDENT && s->memory) victim = s;
    return victim;
}

void SegmentMoveToFront(PagedHeap* heap, HeapSegment* seg)
{
    if (heap->segments == seg || !seg->prev) return;
    // Unlinked through its back link instead of a search for the one before it.
    seg->prev->next = seg->next;
    if (seg->next) seg->next->prev = seg->prev;
    seg->prev = nullptr;
    seg->next = heap->segments;
    if (seg->next) seg->next->prev = seg;
    heap->segments = seg;
}

int SegmentSwapOut(PagedHeap* heap, HeapSegment* seg)
{
    if (seg->slotOffset == kSwapNoSlot) {
        seg->slotOffset = heap->nextSlot;
        heap->nextSlot += (uint32_t)heap->segmentSize + 2;
    }
    if (heap->swapFile < 0) return 0;
    HFILE file = (HFILE)heap->swapFile;
    // A slot's size word is the heap's segment size, the same at every write:
    // once written it is passed over.
    UINT written = 0;
    if (seg->slotHeadWritten) {
        LONG at = (LONG)seg->slotOffset + 2;
        if (_llseek(file, at, FILE_BEGIN) != at) return 0;
        written = 2;
    } else {
        if (_llseek(file, (LONG)seg->slotOffset, FILE_BEGIN) != (LONG)seg->slotOffset) return 0;
        uint16_t size = heap->segmentSize;
        written = _lwrite(file, (LPCCH)&size, 2);
    }
    UINT image = 0;
    if (written == 2) {
        auto p = (const uint8_t*)GlobalLock(seg->memory);
        if (p) {
            image = WriteImage(file, p, heap->segmentSize);
            GlobalUnlock(seg->memory);
        }
    }
    if (written != 2 || image < heap->segmentSize) {
        View().NotifyParent(heap->owner, LXN_SWAPWRITEFAILED, nullptr);
        return 0;
    }
    seg->slotHeadWritten = 1;
    ReleaseImageLock(seg);
    seg->memory = nullptr;
    seg->state = SEG_SWAPPED;
    Reshaped(heap, seg);
    --heap->residentCount;
    return 1;
}

int SegmentSwapIn(PagedHeap* heap, HeapSegment* seg)
{
    int32_t f = seg->state == SEG_SOURCE ? heap->sourceFile : heap->swapFile;
    if (f < 0 || !seg->memory || seg->slotOffset == kSwapNoSlot) return 0;
    HFILE file = (HFILE)f;
    // The slot's size word is not used: the image after it is read.
    LONG at = (LONG)seg->slotOffset + 2;
    if (_llseek(file, at, FILE_BEGIN) != at) return 0;
    auto p = (uint8_t*)GlobalLock(seg->memory);
    if (!p) return 0;
    UINT got = ReadImage(file, p, heap->segmentSize);
    GlobalUnlock(seg->memory);
    Reshaped(heap, seg);
    // An image of the source file was not made by this heap: its free list is
    // coalesced whole at its next change.
    // Its slot in the swap file was not written by this heap either.
    if (seg->state == SEG_SOURCE) seg->coalesced = seg->slotHeadWritten = seg->largestExact = seg->madeHere = 0;
    if (got != heap->segmentSize) return 0;
    seg->state = SEG_RESIDENT;
    ++heap->residentCount;
    return 1;
}

HGLOBAL SegmentGetMemory(PagedHeap* heap)
{
    uint32_t available = heap->lowMemory ? AvailableMemory() : heap->threshold + 1;
    if (heap->residentCount < kMaxResidentSegments && available > heap->threshold) {
        HGLOBAL memory = AllocSegmentImage(heap->segmentSize);
        if (memory) return memory;
        heap->lowMemory = 1;
        if (heap->residentCount <= 2) {
            View().NotifyParent(heap->owner, LXN_OPFAILED, nullptr);
            return nullptr;
        }
        HeapSegment* victim = SegmentPickVictim(heap);
        if (!victim) return nullptr;
        HGLOBAL taken = victim->memory;
        if (!SegmentSwapOut(heap, victim)) return nullptr;
        return taken;
    }
    if (heap->lowMemory && available >= 2 * heap->threshold) heap->lowMemory = 0;
    HeapSegment* victim = SegmentPickVictim(heap);
    if (!victim) return AllocSegmentImage(heap->segmentSize);
    HGLOBAL taken = victim->memory;
    HWND owner = heap->owner;
    if (SegmentSwapOut(heap, victim)) return taken;
    if (OwnerGone(owner)) return nullptr;
    return AllocSegmentImage(heap->segmentSize);
}

HeapSegment* SegmentNew(PagedHeap* heap)
{
    if (heap->totalCount == 0xFFFF || heap->segmentSize == 0) return nullptr;
    auto seg = (HeapSegment*)malloc(sizeof(HeapSegment));
    if (!seg) return nullptr;
    HGLOBAL memory = SegmentGetMemory(heap);
    if (!memory) {
        free(seg);
        return nullptr;
    }
    auto index = (HeapSegment**)malloc(sizeof(HeapSegment*) * ((size_t)heap->totalCount + 1));
    if (!index) {
        GlobalFree(memory);
        free(seg);
        return nullptr;
    }
    ++heap->totalCount;
    ++heap->residentCount;
    seg->next = heap->segments;
    seg->prev = nullptr;
    if (seg->next) seg->next->prev = seg;
    heap->segments = seg;
    seg->memory = memory;
    seg->slotOffset = kSwapNoSlot;
    seg->lockCount = 0;
    seg->lockedImage = nullptr;
    seg->number = heap->totalCount;
    seg->firstFree = 0;
    seg->freeBytes = heap->segmentSize;
    seg->largestFree = heap->segmentSize;
    seg->state = SEG_RESIDENT;
    seg->coalesced = 1;
    seg->slotHeadWritten = 0;
    seg->largestExact = 1;
    seg->madeHere = 1;
    FormatImage(heap, memory);
    Reshaped(heap, seg);
    if (heap->index) memcpy(index, heap->index, sizeof(HeapSegment*) * (heap->totalCount - 1u));
    free(heap->index);
    heap->index = index;
    index[heap->totalCount - 1] = seg;
    return seg;
}

HeapSegment* SegmentFindRoom(PagedHeap* heap, uint16_t need)
{
    HWND owner = heap->owner;
    for (HeapSegment* s = heap->segments; s; s = s->next) {
        if (s->largestFree < need) continue;
        switch (s->state) {
        case SEG_RESIDENT:
        case SEG_LOCKED:
            return s;
        case SEG_SWAPPED:
        case SEG_SOURCE:
            if (SegmentBringBack(heap, s)) return s;
            if (OwnerGone(owner)) return nullptr;
            break;  // not readable now: try the others
        case SEG_EMPTY: {
            HGLOBAL memory = SegmentGetMemory(heap);
            if (!memory) return nullptr;
            s->memory = memory;
            FormatImage(heap, memory);
            s->state = SEG_RESIDENT;
            s->lockCount = 0;
            s->lockedImage = nullptr;
            s->firstFree = 0;
            s->freeBytes = heap->segmentSize;
            s->largestFree = heap->segmentSize;
            s->coalesced = 1;
            s->largestExact = 1;
            s->madeHere = 1;
            ++heap->residentCount;
            Reshaped(heap, s);
            return s;
        }
        default:
            break;
        }
    }
    return SegmentNew(heap);
}

int SegmentRelease(PagedHeap* heap, HeapSegment* seg)
{
    seg->lockedImage = nullptr;
    UnlockAll(seg->memory);
    if (GlobalFree(seg->memory) != nullptr) return 0;
    seg->memory = nullptr;
    seg->state = SEG_EMPTY;
    Reshaped(heap, seg);
    seg->lockCount = 0;
    seg->lockedImage = nullptr;
    seg->firstFree = 0;
    seg->freeBytes = heap->segmentSize;
    seg->largestFree = heap->segmentSize;
    seg->largestExact = 1;
    --heap->residentCount;
    return 1;
}

void SegmentCoalesce(PagedHeap* heap, HeapSegment* seg, uint8_t* image)
{
    Reshaped(heap, seg);
    if (seg->firstFree == kHeapEndOfList) {
        seg->largestFree = 0;
        return;
    }
    uint16_t cur = seg->firstFree;
    unsigned guard = 0;
    while (cur != kHeapEndOfList && guard++ < heap->segmentSize) {
        HeapBlockHeader* h = Header(image, cur);
        uint16_t next = h->nextFree;
        if (next != kHeapEndOfList && (uint32_t)cur + h->size == next) {
            HeapBlockHeader* n = Header(image, next);
            h->nextFree = n->nextFree;
            h->size = (uint16_t)(h->size + n->size);
            if (h->size > seg->largestFree) seg->largestFree = h->size;
            continue;
        }
        if (h->size > seg->largestFree) seg->largestFree = h->size;
        cur = next;
    }
    seg->coalesced = 1;
}

namespace {

// Merges the free block at `offset` with the free block that follows it in
// the list when the two touch. In a list where no two free blocks touched
// before one block was freed or cut, this and the same for the block before
// it leave the list as a whole coalescing would.
void MergeWithNext(HeapSegment* seg, uint8_t* image, uint16_t offset)
{
    HeapBlockHeader* h = Header(image, offset);
    uint16_t next = h->nextFree;
    if (next == kHeapEndOfList || (uint32_t)offset + h->size != next) return;
    HeapBlockHeader* n = Header(image, next);
    h->nextFree = n->nextFree;
    h->size = (uint16_t)(h->size + n->size);
    if (h->size > seg->largestFree) seg->largestFree = h->size;
}

}  // namespace

// ------------------------------------------------------------------ blocks

BlockHandle BlockAlloc(PagedHeap* heap, uint32_t size)
{
    if (size == 0 || size + 4 > heap->segmentSize) return 0;
    uint16_t need = (uint16_t)(size + 4);
    for (;;) {
        HeapSegment* seg = SegmentFindRoom(heap, need);
        if (!seg) return 0;
        Reshaped(heap, seg);
        uint8_t* image = TakeImageLock(seg);
        if (!image) return 0;
        uint16_t prev = kHeapEndOfList;
        uint16_t cur = seg->firstFree;
        uint16_t taken = kHeapEndOfList;
        uint16_t largest = 0;
        unsigned guard = 0;
        // Where the figure is exact and the block taken is smaller, a block of
        // that size stays free after it: the figure stands without walking the rest.
        const uint16_t known = seg->largestExact ? seg->largestFree : 0;
        bool stands = false;
        while (cur != kHeapEndOfList && guard++ < heap->segmentSize) {
            HeapBlockHeader* h = Header(image, cur);
            if (taken == kHeapEndOfList && h->size >= need) {
                taken = cur;
                stands = h->size < known;
                if (h->size > need + 4) {
                    uint16_t rest = (uint16_t)(cur + need);
                    HeapBlockHeader* r = Header(image, rest);
                    r->nextFree = h->nextFree;
                    r->size = (uint16_t)(h->size - need);
                    LinkAfter(seg, image, prev, rest);
                    h->size = need;
                    seg->freeBytes = (uint16_t)(seg->freeBytes - need);
                    if (stands) break;
                    cur = rest;  // the rest is walked as a free block
                    continue;
                }
                LinkAfter(seg, image, prev, h->nextFree);
                seg->freeBytes = (uint16_t)(seg->freeBytes - h->size);
                if (stands) break;
                cur = h->nextFree;
                continue;
            }
            if (h->size > largest) largest = h->size;
            prev = cur;
            cur = h->nextFree;
        }
        if (!stands) {
            seg->largestFree = largest;
            seg->largestExact = 1;
        }
        if (taken != kHeapEndOfList) {
            BlockHandle handle = ((BlockHandle)seg->number << 16) | (uint16_t)(taken + 4);
            // The block just taken from a list the heap made itself is a used
            // block in the segment's present shape: its first lock need not check it.
            if (seg->madeHere) CheckedSlot(heap, handle) = {handle, seg->shapeStamp};
            return handle;
        }
        // The figure overstated the room; it is exact now, so the next search
        // passes this segment by.
    }
}

void* BlockLock(PagedHeap* heap, BlockHandle handle)
{
    HeapSegment* seg = SegmentFromHandle(heap, handle);
    if (!seg) return nullptr;
    uint16_t low = (uint16_t)handle;
    if (low < 4 || low >= heap->segmentSize) return nullptr;
    if (seg->state == SEG_SWAPPED || seg->state == SEG_SOURCE) {
        if (!SegmentBringBack(heap, seg)) return nullptr;
        SegmentMoveToFront(heap, seg);
    }
    if ((seg->state != SEG_RESIDENT && seg->state != SEG_LOCKED) || !seg->memory) return nullptr;
    auto image = TakeImageLock(seg);
    if (!image) return nullptr;
    // A handle that names no used block (freed, or not a block start as far
    // as the free list shows) gets no address.
    // The answer stands while the segment keeps its shape.
    HeapCheckedBlock& checked = CheckedSlot(heap, handle);
    if (checked.handle != handle || checked.stamp != seg->shapeStamp || checked.stamp == 0) {
        if (!LocateUsedBlock(heap, seg, image, (uint16_t)(low - 4), nullptr, nullptr)) {
            ReturnImageLock(seg, image);
            return nullptr;
        }
        checked = {handle, seg->shapeStamp};
    }
    KeepImageLock(seg, image);
    return image + low;
}

void BlockUnlock(PagedHeap* heap, BlockHandle handle)
{
    HeapSegment* seg = SegmentFromHandle(heap, handle);
    if (!seg || seg->state != SEG_LOCKED) return;
    DropLock(seg);
}

BlockHandle BlockFree(PagedHeap* heap, BlockHandle handle)
{
    if (handle == 0) return 0;
    HeapSegment* seg = SegmentFromHandle(heap, handle);
    if (!seg) return handle;
    uint16_t low = (uint16_t)handle;
    if (low < 4) return handle;
    // A block of a swapped-out segment is freed too: its segment is read back
    // first, so that its space is not lost for the heap's lifetime.
    if (seg->state == SEG_SWAPPED || seg->state == SEG_SOURCE) {
        if (!SegmentBringBack(heap, seg)) return handle;
    }
    if ((seg->state != SEG_RESIDENT && seg->state != SEG_LOCKED) || !seg->memory) return handle;
    uint8_t* image = TakeImageLock(seg);
    if (!image) return handle;
    Reshaped(heap, seg);
    uint16_t h = (uint16_t)(low - 4);
    // The free blocks around it, found by the check, are where it is linked:
    // none lies inside it, so the one after it starts at its end or later.
    uint16_t before, after;
    if (!LocateUsedBlock(heap, seg, image, h, &before, &after)) {
        return handle;
    }
    HeapBlockHeader* block = Header(image, h);
    uint16_t ownSize = block->size;
    uint32_t end = (uint32_t)h + ownSize;
    if (after != kHeapEndOfList && after == end) {
        HeapBlockHeader* f = Header(image, after);
        block->nextFree = f->nextFree;
        block->size = (uint16_t)(block->size + f->size);
    } else {
        block->nextFree = after;
    }
    LinkAfter(seg, image, before, h);
    if (h < seg->firstFree) seg->firstFree = h;
    seg->freeBytes = (uint16_t)(seg->freeBytes + ownSize);
    if (block->size > seg->largestFree) seg->largestFree = block->size;
    // The freed block has taken in a free block right after it; of the
    // others only the one before it can touch it.
    if (seg->coalesced) {
        if (before != kHeapEndOfList) MergeWithNext(seg, image, before);
    } else {
        SegmentCoalesce(heap, seg, image);
    }
    if (seg->freeBytes == heap->segmentSize) SegmentRelease(heap, seg);
    return 0;
}

BlockHandle BlockReAlloc(PagedHeap* heap, BlockHandle handle, uint32_t newSize)
{
    HeapSegment* seg = SegmentFromHandle(heap, handle);
    if (!seg || newSize == 0 || newSize + 4 > heap->segmentSize) return 0;
    uint16_t low = (uint16_t)handle;
    if (low < 4) return 0;
    if (seg->state == SEG_SWAPPED || seg->state == SEG_SOURCE) {
        if (!SegmentBringBack(heap, seg)) return 0;
    }
    if ((seg->state != SEG_RESIDENT && seg->state != SEG_LOCKED) || !seg->memory) return 0;
    auto image = TakeImageLock(seg);
    if (!image) return 0;
    KeepImageLock(seg, image);
    Reshaped(heap, seg);

    uint16_t off = (uint16_t)(low - 4);
    uint16_t prev, next;
    if (!LocateUsedBlock(heap, seg, image, off, &prev, &next)) {
        DropLock(seg);
        return 0;
    }
    HeapBlockHeader* block = Header(image, off);
    uint16_t size = block->size;
    uint16_t need = (uint16_t)(newSize + 4);
    BlockHandle result = handle;
    bool inPlace = true;
    if (need <= size) {
        if (need + 4 < size) {
            uint16_t tail = (uint16_t)(off + need);
            HeapBlockHeader* t = Header(image, tail);
            t->nextFree = next;
            t->size = (uint16_t)(size - need);
            LinkAfter(seg, image, prev, tail);
            block->size = need;
            seg->freeBytes = (uint16_t)(seg->freeBytes + t->size);
            if (t->size > seg->largestFree) seg->largestFree = t->size;
            // The cut-off tail can touch only the free block after it.
            if (seg->coalesced) MergeWithNext(seg, image, tail);
        }
    } else if (next != kHeapEndOfList && (uint32_t)off + size == next &&
               Header(image, next)->size >= need - size) {
        uint16_t delta = (uint16_t)(need - size);
        HeapBlockHeader* n = Header(image, next);
        uint16_t nsize = n->size;
        // The figure may now overstate the room.
        seg->largestExact = 0;
        if (nsize > delta && nsize - delta > 4) {
            uint16_t link = n->nextFree;
            uint16_t moved = (uint16_t)(next + delta);
            HeapBlockHeader* m = Header(image, moved);
            m->nextFree = link;
            m->size = (uint16_t)(nsize - delta);
            LinkAfter(seg, image, prev, moved);
            block->size = (uint16_t)(block->size + delta);
            seg->freeBytes = (uint16_t)(seg->freeBytes - delta);
        } else {
            LinkAfter(seg, image, prev, n->nextFree);
            block->size = (uint16_t)(block->size + nsize);
            seg->freeBytes = (uint16_t)(seg->freeBytes - nsize);
        }
    } else {
        inPlace = false;
        HWND owner = heap->owner;
        result = BlockAlloc(heap, newSize);
        if (!result && OwnerGone(owner)) return 0;
        if (result) {
            void* dest = BlockLock(heap, result);
            if (dest) {
                memcpy(dest, image + off + 4, (size_t)size - 4);
                BlockUnlock(heap, result);
                BlockFree(heap, handle);
            } else {
                BlockFree(heap, result);
                result = 0;
            }
        }
    }
    // Taking from a free block or cutting a tail off (merged above) leaves a
    // coalesced list coalesced.
    if (inPlace && !seg->coalesced) SegmentCoalesce(heap, seg, image);
    else if (inPlace && seg->firstFree == kHeapEndOfList) seg->largestFree = 0;
    // Resized in place, the block is still a used block of the segment's shape.
    if (inPlace && seg->madeHere) CheckedSlot(heap, handle) = {handle, seg->shapeStamp};
    DropLock(seg);
    return result;
}

uint32_t BlockCapacity(PagedHeap* heap, BlockHandle handle)
{
    auto p = (const uint8_t*)BlockLock(heap, handle);
    if (!p) return 0;
    uint16_t size;
    memcpy(&size, p - 2, 2);
    BlockUnlock(heap, handle);
    return size >= 4 ? (uint32_t)size - 4 : 0;
}

// ----------------------------------------------------------------- closing

int PagedHeapClose(PagedHeap* heap)
{
    if (heap->segmentSize == 0 && !heap->segments && heap->swapFile <= 0) return 1;
    HeapSegment* s = heap->segments;
    while (s) {
        HeapSegment* next = s->next;
        if (s->memory && (s->state == SEG_RESIDENT || s->state == SEG_LOCKED)) {
            UnlockAll(s->memory);
            GlobalFree(s->memory);
        }
        free(s);
        s = next;
    }
    heap->segments = nullptr;
    free(heap->index);
    heap->index = nullptr;
    heap->totalCount = 0;
    heap->residentCount = 0;
    if (heap->sourceFile >= 0) {
        _lclose((HFILE)heap->sourceFile);
        heap->sourceFile = -1;
    }
    heap->sourceName[0] = '\0';
    int result = 1;
    ForgetOpenHeap(heap);
    if (heap->swapFile >= 0) {
        _lclose((HFILE)heap->swapFile);
        heap->swapFile = -1;
        result = HostDeleteFile(heap->swapName) ? 1 : 0;
        if (result) heap->swapName[0] = '\0';
    }
    heap->segmentSize = 0;
    return result;
}

void PagedHeapSetSourceFile(PagedHeap* heap, int32_t file, const char* name)
{
    if (file == -1) {
        if (heap->sourceFile >= 0) _lclose((HFILE)heap->sourceFile);
        heap->sourceFile = -1;
        heap->sourceName[0] = '\0';
        return;
    }
    heap->sourceFile = file;
    if (!name) name = "";
    size_t n = strlen(name);
    if (n >= sizeof heap->sourceName) n = sizeof heap->sourceName - 1;
    memcpy(heap->sourceName, name, n);
    heap->sourceName[n] = '\0';
}

int __cdecl CompareSlotOffsets(const void* a, const void* b)
{
    uint32_t x = ((const SegmentSlotEntry*)a)->slotOffset;
    uint32_t y = ((const SegmentSlotEntry*)b)->slotOffset;
    return x < y ? -1 : (x > y ? 1 : 0);
}

HGLOBAL SegmentTableBySlot(PagedHeap* heap)
{
    size_t bytes = sizeof(SegmentSlotEntry) * (heap->totalCount ? heap->totalCount : 1);
    HGLOBAL table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!table) return nullptr;
    auto entries = (SegmentSlotEntry*)GlobalLock(table);
    if (!entries) {
        GlobalFree(table);
        return nullptr;
    }
    uint16_t n = 0;
    for (HeapSegment* s = heap->segments; s && n < heap->totalCount; s = s->next, ++n) {
        if (s->slotOffset == kSwapNoSlot) {
            s->slotOffset = heap->nextSlot;
            heap->nextSlot += (uint32_t)heap->segmentSize + 2;
        }
        entries[n].slotOffset = s->slotOffset;
        entries[n].state = s->state;
        entries[n].memory = (uint32_t)(uintptr_t)s->memory;
        entries[n].segment = s;
    }
    SortArray(entries, n, (uint16_t)sizeof(SegmentSlotEntry), CompareSlotOffsets);
    GlobalUnlock(table);
    return table;
}

int PagedHeapLoadAll(PagedHeap* heap)
{
    HGLOBAL table = SegmentTableBySlot(heap);
    if (!table) return 0;
    auto entries = (SegmentSlotEntry*)GlobalLock(table);
    HWND owner = heap->owner;
    if (entries) {
        for (uint16_t i = 0; i < heap->totalCount; ++i) {
            HeapSegment* s = entries[i].segment;
            if (!s || s->state != SEG_SOURCE) continue;
            // Locking the segment reads it in from the source file.
            if (SegmentBringBack(heap, s))
                SegmentMoveToFront(heap, s);
            else if (OwnerGone(owner))
                break;
        }
        GlobalUnlock(table);
    }
    GlobalFree(table);
    return 1;
}

int PagedHeapSwapOutAll(PagedHeap* heap)
{
    for (HeapSegment* s = heap->segments; s; s = s->next) {
        if (s->state != SEG_RESIDENT) continue;
        HGLOBAL memory = s->memory;
        if (!SegmentSwapOut(heap, s)) return 0;
        GlobalFree(memory);
    }
    return 1;
}

// ------------------------------------------------------------ test switches

#ifdef KV_TEST_BUILD
void PagedHeapTestFailAllocs(int count) { gFailAllocs = count; }
void PagedHeapTestFailSwapWrites(int count) { gFailSwapWrites = count; }
void PagedHeapTestFailSwapReads(int count) { gFailSwapReads = count; }
void PagedHeapTestSetAvailable(long long bytes) { gAvailable = bytes; }
void PagedHeapTestReset()
{
    gFailAllocs = gFailSwapWrites = gFailSwapReads = 0;
    gAvailable = -1;
}
unsigned PagedHeapTestSegmentAllocs() { return gSegmentAllocs; }

namespace {
bool Fail(char* reason, size_t size, const char* fmt, unsigned a = 0, unsigned b = 0, unsigned c = 0)
{
    if (reason && size) snprintf(reason, size, fmt, a, b, c);
    return false;
}
}  // namespace

bool PagedHeapCheck(const PagedHeap* heap, char* reason, size_t rsize)
{
    if (reason && rsize) reason[0] = '\0';
    if (heap->totalCount && !heap->index) return Fail(reason, rsize, "%u segments without an index", heap->totalCount);
    unsigned listed = 0, resident = 0;
    const uint16_t segSize = heap->segmentSize;
    for (const HeapSegment* s = heap->segments; s; s = s->next) {
        if (++listed > heap->totalCount)
            return Fail(reason, rsize, "segment list holds more than %u segments", heap->totalCount);
        if (s->prev ? s->prev->next != s : heap->segments != s)
            return Fail(reason, rsize, "segment %u is not linked back to the one before it", s->number);
        if (s->number == 0 || s->number > heap->totalCount || heap->index[s->number - 1] != s)
            return Fail(reason, rsize, "segment %u is not at its index entry", s->number);
        switch (s->state) {
        case SEG_RESIDENT:
        case SEG_LOCKED:
            ++resident;
            if (!s->memory) return Fail(reason, rsize, "resident segment %u has no memory", s->number);
            if ((s->state == SEG_RESIDENT) != (s->lockCount == 0))
                return Fail(reason, rsize, "segment %u: state %u with lock count %u", s->number, s->state,
                            s->lockCount);
            break;
        case SEG_SWAPPED:
            if (s->memory) return Fail(reason, rsize, "swapped segment %u keeps memory", s->number);
            if (s->slotOffset == kSwapNoSlot)
                return Fail(reason, rsize, "swapped segment %u has no slot", s->number);
            break;
        case SEG_EMPTY:
            if (s->memory || s->freeBytes != segSize || s->lockCount)
                return Fail(reason, rsize, "empty segment %u is not released", s->number);
            break;
        case SEG_SOURCE:
            break;
        default:
            return Fail(reason, rsize, "segment %u has state %u", s->number, s->state);
        }
        if (s->slotOffset != kSwapNoSlot) {
            if (s->slotOffset < kSwapFirstSlot || s->slotOffset >= heap->nextSlot ||
                (s->slotOffset - kSwapFirstSlot) % ((uint32_t)segSize + 2) != 0)
                return Fail(reason, rsize, "segment %u has slot offset %u", s->number, s->slotOffset);
            for (const HeapSegment* t = s->next; t; t = t->next)
                if (t->slotOffset == s->slotOffset)
                    return Fail(reason, rsize, "segments %u and %u share a slot", s->number, t->number);
        }
        if (s->state != SEG_RESIDENT && s->state != SEG_LOCKED) continue;
        auto image = (uint8_t*)GlobalLock(s->memory);
        if (!image) return Fail(reason, rsize, "segment %u cannot be locked", s->number);
        // Walk every block in address order beside the free list.
        uint32_t off = 0, freeSum = 0, trueLargest = 0;
        uint16_t nextFree = s->firstFree;
        uint32_t lastFreeEnd = 0xFFFFFFFFu;
        bool ok = true;
        char local[160] = "";
        while (off < segSize) {
            HeapBlockHeader* h = Header(image, (uint16_t)off);
            if (h->size < 4 || off + h->size > segSize) {
                snprintf(local, sizeof local, "segment %u: block at %u has size %u", s->number, off, h->size);
                ok = false;
                break;
            }
            if (off == nextFree) {
                if (lastFreeEnd == off) {
                    snprintf(local, sizeof local, "segment %u: free blocks touch at %u", s->number, off);
                    ok = false;
                    break;
                }
                freeSum += h->size;
                if (h->size > trueLargest) trueLargest = h->size;
                lastFreeEnd = off + h->size;
                nextFree = h->nextFree;
                if (nextFree != kHeapEndOfList && nextFree <= off) {
                    snprintf(local, sizeof local, "segment %u: free list goes back at %u", s->number, off);
                    ok = false;
                    break;
                }
            }
            off += h->size;
        }
        GlobalUnlock(s->memory);
        if (ok && off != segSize) {
            snprintf(local, sizeof local, "segment %u: blocks end at %u", s->number, off);
            ok = false;
        }
        if (ok && nextFree != kHeapEndOfList) {
            snprintf(local, sizeof local, "segment %u: free list names %u, not a block", s->number, nextFree);
            ok = false;
        }
        if (ok && freeSum != s->freeBytes) {
            snprintf(local, sizeof local, "segment %u: free bytes %u, free blocks %u", s->number, s->freeBytes,
                     freeSum);
            ok = false;
        }
        if (ok && trueLargest > s->largestFree) {
            snprintf(local, sizeof local, "segment %u: largest free %u below true %u", s->number,
                     s->largestFree, trueLargest);
            ok = false;
        }
        if (ok && s->largestExact && trueLargest != s->largestFree) {
            snprintf(local, sizeof local, "segment %u: largest free %u taken as exact, true %u", s->number,
                     s->largestFree, trueLargest);
            ok = false;
        }
        if (!ok) {
            if (reason && rsize) snprintf(reason, rsize, "%s", local);
            return false;
        }
    }
    if (listed != heap->totalCount)
        return Fail(reason, rsize, "segment list holds %u of %u segments", listed, heap->totalCount);
    if (resident != heap->residentCount)
        return Fail(reason, rsize, "resident count %u, resident segments %u", heap->residentCount, resident);
    return true;
}
#endif
