// The document's memory: a heap of fixed-size segments kept in moveable
// global memory while used and written out to a temporary swap file when too
// many are resident or memory runs short.  A block is named by a BlockHandle
// and reached only between BlockLock and BlockUnlock.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

// Segment number (1-based) in the high 16 bits, offset of the block's data
// inside the segment in the low 16 bits.  0 is no block.
typedef uint32_t BlockHandle;

// Segment states.
enum : uint16_t {
    SEG_RESIDENT = 1,  // in memory, unlocked
    SEG_SWAPPED = 2,   // written out to its swap slot
    SEG_EMPTY = 3,     // every block free, memory released
    SEG_LOCKED = 4,    // in memory, locked at least once
    SEG_SOURCE = 5,    // held in the source file at its slot
};

constexpr uint16_t kHeapEndOfList = 0xFFFF;     // end of a segment's free list
constexpr uint32_t kSwapFirstSlot = 128;        // first slot's offset in the swap file
constexpr uint32_t kSwapNoSlot = 0xFFFFFFFFu;   // a segment that has no slot yet
constexpr uint32_t kHeapThreshold = 0x10000;    // free-memory threshold
constexpr uint16_t kMaxResidentSegments = 300;  // segments kept in memory at most
constexpr uint16_t kDocumentSegmentData = 16384; // data size a document's heap uses

// Header at the start of every block, used or free.
#pragma pack(push, 1)
struct HeapBlockHeader {
    uint16_t nextFree;  // offset of the next free block's header (free blocks only)
    uint16_t size;      // size of the block including this header
};
#pragma pack(pop)
static_assert(sizeof(HeapBlockHeader) == 4, "block header is 4 bytes");

// One descriptor per segment, from the general allocator.
struct HeapSegment {
    HeapSegment* next;     // next descriptor in the segment list
    HeapSegment* prev;     // the descriptor before it in the list, null for the first
    HGLOBAL memory;        // the segment image; none while swapped out or empty
    uint32_t slotOffset;   // byte offset of the swap slot, kSwapNoSlot until assigned
    uint16_t lockCount;
    uint16_t number;       // 1-based segment number
    uint16_t firstFree;    // header offset of the first free block, 0xFFFF when full
    uint16_t freeBytes;    // sum of the free blocks' sizes, headers included
    uint16_t largestFree;  // upper bound of the largest free block, header included
    uint16_t state;        // SEG_*
    uint16_t coalesced;    // non-zero: no two free blocks of its list touch (the heap's own image)
    uint16_t slotHeadWritten;  // non-zero: its swap slot's size word is in the swap file
    uint16_t largestExact;  // non-zero: largestFree is the size of its largest free block
    uint16_t madeHere;      // non-zero: its image was formatted by the heap, not read from a source file
    uint8_t* lockedImage;  // while lockCount > 0: the image, locked once for all its block locks
    uint32_t shapeStamp;   // renewed whenever its free list, block headers or memory change
};

// A block lock whose handle was found to name a used block while its
// segment had the stamp given.
struct HeapCheckedBlock {
    uint32_t handle;
    uint32_t stamp;
};
constexpr unsigned kHeapCheckedBlocks = 64;

// The heap, embedded in the editor's instance or borrowed from the owner window.
struct PagedHeap {
    HeapSegment* segments;   // most recently created or read back first
    HeapSegment** index;     // descriptors by segment number - 1
    char swapName[260];
    char sourceName[260];
    int32_t swapFile;        // negative: none
    int32_t sourceFile;      // -1: none
    uint32_t nextSlot;       // next free swap slot offset
    uint32_t threshold;      // free-memory threshold in bytes
    uint16_t residentCount;  // segments in states 1 and 4
    uint16_t totalCount;
    uint16_t segmentSize;    // data size + 4
    uint32_t lowMemory;      // low-memory mode
    HWND owner;              // the editor window told of the heap's failures
    uint32_t shapeCounter;   // last segment stamp given
    HeapCheckedBlock checked[kHeapCheckedBlocks];  // block locks already checked, by handle
};

// Opens the heap with segments of dataSize + 4 bytes and creates its swap
// file.  1 when the swap file is open, else 0 (the heap still works in memory).
int PagedHeapOpen(HWND owner, PagedHeap* heap, uint16_t dataSize, uint32_t reserved);
// Frees every segment and deletes the swap file: 1 when deleted or there was
// none, 0 when deleting it failed.
int PagedHeapClose(PagedHeap* heap);
// Closes and deletes the swap files of every heap still open (the library's
// unloading at process end, when no editor will be destroyed any more); the
// heaps then work in memory only.
void PagedHeapCloseOpenSwapFiles();
// A block of size data bytes, or 0.
BlockHandle BlockAlloc(PagedHeap* heap, uint32_t size);
// The block resized: the same handle when done in place, a new one when moved,
// 0 on failure (the old block then stays as it was).
BlockHandle BlockReAlloc(PagedHeap* heap, BlockHandle handle, uint32_t newSize);
// 0 when freed; the handle itself when nothing was freed.
BlockHandle BlockFree(PagedHeap* heap, BlockHandle handle);
// Address of the block's data, or null (handle 0, or no memory / no read-back).
void* BlockLock(PagedHeap* heap, BlockHandle handle);
// Releases one lock taken by BlockLock.
void BlockUnlock(PagedHeap* heap, BlockHandle handle);
// Data bytes the block holds (its size less the header), 0 when the handle
// names no block; for checking counts read from outside against the block.
uint32_t BlockCapacity(PagedHeap* heap, BlockHandle handle);
// -1 closes an open source file and clears its name; any other handle is kept
// with its name.
void PagedHeapSetSourceFile(PagedHeap* heap, int32_t file, const char* name);
// Reads every segment still held in the source file: 1, or 0 when the work
// table cannot be allocated.
int PagedHeapLoadAll(PagedHeap* heap);
// Writes every resident unlocked segment out and frees its memory: 1, or 0 at
// the first segment that cannot be written.
int PagedHeapSwapOutAll(PagedHeap* heap);

// The heap's own steps.
HeapSegment* SegmentFindRoom(PagedHeap* heap, uint16_t need);
HeapSegment* SegmentNew(PagedHeap* heap);
HGLOBAL SegmentGetMemory(PagedHeap* heap);
int SegmentSwapOut(PagedHeap* heap, HeapSegment* seg);
int SegmentSwapIn(PagedHeap* heap, HeapSegment* seg);
int SegmentRelease(PagedHeap* heap, HeapSegment* seg);
HeapSegment* SegmentPickVictim(PagedHeap* heap);
void SegmentMoveToFront(PagedHeap* heap, HeapSegment* seg);
void SegmentCoalesce(PagedHeap* heap, HeapSegment* seg, uint8_t* image);
HeapSegment* SegmentFromHandle(const PagedHeap* heap, BlockHandle handle);

// One entry of the table PagedHeapLoadAll sorts by slot offset.
#pragma pack(push, 1)
struct SegmentSlotEntry {
    uint32_t slotOffset;
    uint16_t state;
    uint32_t memory;
    HeapSegment* segment;
};
#pragma pack(pop)
// The table of every segment by slot offset (a moveable block), or null.
HGLOBAL SegmentTableBySlot(PagedHeap* heap);
int __cdecl CompareSlotOffsets(const void* a, const void* b);

#ifdef KV_TEST_BUILD
// Fault injection for tests: Wine never refuses a global allocation and its
// GlobalCompact always answers 0, so the low-memory paths are reached through
// these switches.  A count of -1 fails every call until reset with 0.
void PagedHeapTestFailAllocs(int count);      // segment GlobalAllocs fail
void PagedHeapTestFailSwapWrites(int count);  // swap writes come out short
void PagedHeapTestFailSwapReads(int count);   // swap reads come out short
// What GlobalCompact is taken to answer in low-memory mode (-1: ask it).
void PagedHeapTestSetAvailable(long long bytes);
void PagedHeapTestReset();
// Number of GlobalAlloc calls for segment memory so far.
unsigned PagedHeapTestSegmentAllocs();

// Validates the segment list, the index, the counts and every resident
// segment's free list; false with a reason when something is inconsistent.
bool PagedHeapCheck(const PagedHeap* heap, char* reason, size_t reasonSize);
#endif
