// The paged heap: block placement, free lists, resizing, the swap file and
// the failures reported to the owner's parent.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "store/paged_heap.h"
#include "store/lx_notify_codes.h"
#include "host/kvvm60.h"
#include "store/host_services.h"
#include "tests/common/recorder.h"

namespace {

constexpr uint16_t kSeg = 16388;

// A free block as (offset, size).
std::pair<uint16_t, uint16_t> FB(int offset, int size) { return {(uint16_t)offset, (uint16_t)size}; }

// A heap owned by a child window of a recording parent, so the heap's
// notifications can be seen.
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PagedHeapTestReset();
        owner = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), (HMENU)77,
                              GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(owner);
        memset(&heap, 0, sizeof heap);
        opened = PagedHeapOpen(owner, &heap, 16384, 0);
    }
    void TearDown() override
    {
        PagedHeapTestReset();
        HostVmTestFailOpen(FALSE);
        char reason[200];
        EXPECT_TRUE(PagedHeapCheck(&heap, reason, sizeof reason)) << reason;
        PagedHeapClose(&heap);
        DestroyWindow(owner);
    }
    HeapSegment* Seg(uint16_t n) { return SegmentFromHandle(&heap, (BlockHandle)n << 16); }
    // The free list of a resident segment as (offset, size) pairs.
    std::vector<std::pair<uint16_t, uint16_t>> FreeList(uint16_t n)
    {
        std::vector<std::pair<uint16_t, uint16_t>> out;
        HeapSegment* s = Seg(n);
        auto image = (uint8_t*)GlobalLock(s->memory);
        for (uint16_t off = s->firstFree; off != 0xFFFF && out.size() < 5000;) {
            auto h = (HeapBlockHeader*)(image + off);
            out.push_back({off, h->size});
            off = h->nextFree;
        }
        GlobalUnlock(s->memory);
        return out;
    }
    void Check()
    {
        char reason[200];
        ASSERT_TRUE(PagedHeapCheck(&heap, reason, sizeof reason)) << reason;
    }
    void Fill(BlockHandle h, uint32_t n, uint8_t seed)
    {
        auto p = (uint8_t*)BlockLock(&heap, h);
        ASSERT_TRUE(p);
        for (uint32_t i = 0; i < n; ++i) p[i] = (uint8_t)(seed + i * 7);
        BlockUnlock(&heap, h);
    }
    bool Holds(BlockHandle h, uint32_t n, uint8_t seed)
    {
        auto p = (uint8_t*)BlockLock(&heap, h);
        if (!p) return false;
        bool same = true;
        for (uint32_t i = 0; i < n && same; ++i) same = p[i] == (uint8_t)(seed + i * 7);
        BlockUnlock(&heap, h);
        return same;
    }
    int Count(UINT code)
    {
        int n = 0;
        for (auto c : parent.codes()) n += c == code;
        return n;
    }

    ParentRecorder parent;
    HWND owner = nullptr;
    PagedHeap heap;
    int opened = 0;
};

TEST_F(HeapTest, OpensSwapFileInTempDirectory)
{
    ASSERT_EQ(opened, 1);
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string name = heap.swapName;
    ASSERT_EQ(name.compare(0, strlen(dir), dir), 0) << name;
    EXPECT_EQ(name.compare(strlen(dir), 2, "LX"), 0) << name;
    EXPECT_NE(GetFileAttributesA(heap.swapName), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(heap.segmentSize, kSeg);
    EXPECT_EQ(heap.nextSlot, 128u);
    EXPECT_EQ(heap.threshold, 0x10000u);
}

TEST_F(HeapTest, CloseDeletesSwapFile)
{
    std::string name = heap.swapName;
    ASSERT_EQ(PagedHeapClose(&heap), 1);
    EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(PagedHeapClose(&heap), 1);  // a second close finds nothing to do
}

TEST_F(HeapTest, FirstFitSplitsAndNamesBlocks)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    BlockHandle b = BlockAlloc(&heap, 50);
    EXPECT_EQ(a, 0x00010004u);
    EXPECT_EQ(b, 0x0001006Cu);  // header at 104
    HeapSegment* s = Seg(1);
    EXPECT_EQ(s->firstFree, 158);
    EXPECT_EQ(s->freeBytes, kSeg - 158);
    EXPECT_EQ(s->largestFree, kSeg - 158);
    EXPECT_EQ(s->state, SEG_RESIDENT);
    EXPECT_EQ(heap.totalCount, 1);
    EXPECT_EQ(heap.residentCount, 1);
    Check();
}

TEST_F(HeapTest, SizeLimits)
{
    EXPECT_EQ(BlockAlloc(&heap, 0), 0u);
    EXPECT_EQ(BlockAlloc(&heap, 16385), 0u);
    EXPECT_EQ(BlockAlloc(&heap, 0x10005), 0u);
    BlockHandle whole = BlockAlloc(&heap, 16384);
    EXPECT_EQ(whole, 0x00010004u);
    EXPECT_EQ(Seg(1)->firstFree, 0xFFFF);
    EXPECT_EQ(Seg(1)->freeBytes, 0);
    EXPECT_EQ(Seg(1)->largestFree, 0);
    // The next block needs a second segment.
    EXPECT_EQ(BlockAlloc(&heap, 1), 0x00020004u);
    Check();
}

TEST_F(HeapTest, SmallRemainderIsHandedOutWhole)
{
    BlockHandle a = BlockAlloc(&heap, 100);  // 104 bytes at 0
    BlockAlloc(&heap, 100);
    ASSERT_EQ(BlockFree(&heap, a), 0u);
    uint16_t before = Seg(1)->freeBytes;
    // need 100: 104 is not more than need + 4, so the whole block goes.
    EXPECT_EQ(BlockAlloc(&heap, 96), 0x00010004u);
    EXPECT_EQ(Seg(1)->freeBytes, before - 104);
    EXPECT_EQ(FreeList(1).front().first, 208);
    ASSERT_EQ(BlockFree(&heap, 0x00010004u), 0u);
    // need 99: one byte more than need + 4 leaves a 5-byte free block.
    EXPECT_EQ(BlockAlloc(&heap, 95), 0x00010004u);
    auto list = FreeList(1);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], FB(99, 5));
    Check();
}

TEST_F(HeapTest, FreeCoalescesAndReleasesSegment)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    BlockHandle b = BlockAlloc(&heap, 100);
    BlockHandle c = BlockAlloc(&heap, 100);
    ASSERT_EQ(BlockFree(&heap, a), 0u);
    ASSERT_EQ(BlockFree(&heap, c), 0u);  // joins the tail
    auto list = FreeList(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], FB(0, 104));
    EXPECT_EQ(list[1], FB(208, kSeg - 208));
    Check();
    ASSERT_EQ(BlockFree(&heap, b), 0u);  // everything free: memory released
    HeapSegment* s = Seg(1);
    EXPECT_EQ(s->state, SEG_EMPTY);
    EXPECT_EQ(s->memory, nullptr);
    EXPECT_EQ(s->freeBytes, kSeg);
    EXPECT_EQ(heap.residentCount, 0);
    EXPECT_EQ(heap.totalCount, 1);
    // The next allocation revives the same segment.
    EXPECT_EQ(BlockAlloc(&heap, 10), 0x00010004u);
    EXPECT_EQ(Seg(1)->state, SEG_RESIDENT);
    EXPECT_EQ(heap.totalCount, 1);
    Check();
}

// Mixed allocations, resizes and frees: after every step no two free blocks
// of a segment touch, the largest-free figure is not below any free block,
// and every live block keeps its bytes.
TEST_F(HeapTest, FreeListsStayCoalescedThroughMixedResizesAndFrees)
{
    struct Live {
        BlockHandle h;
        uint32_t size;
        uint8_t seed;
    };
    std::vector<Live> live;
    uint32_t state = 20261229u;
    auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        uint32_t op = next(10);
        if (live.size() < 8 || (op < 4 && live.size() < 120)) {
            uint32_t size = 1 + next(700);
            BlockHandle h = BlockAlloc(&heap, size);
            ASSERT_TRUE(h);
            uint8_t seed = (uint8_t)next(256);
            Fill(h, size, seed);
            live.push_back({h, size, seed});
        } else if (op < 7) {
            Live& l = live[next((uint32_t)live.size())];
            uint32_t size = 1 + next(700);
            BlockHandle h = BlockReAlloc(&heap, l.h, size);
            ASSERT_TRUE(h);
            uint32_t kept = size < l.size ? size : l.size;
            ASSERT_TRUE(Holds(h, kept, l.seed)) << "step " << step;
            l.h = h;
            l.size = size;
            Fill(h, size, l.seed);
        } else {
            size_t i = next((uint32_t)live.size());
            ASSERT_EQ(BlockFree(&heap, live[i].h), 0u);
            live[i] = live.back();
            live.pop_back();
        }
        for (uint16_t n = 1; n <= heap.totalCount; ++n) {
            HeapSegment* seg = Seg(n);
            if (!seg->memory || (seg->state != SEG_RESIDENT && seg->state != SEG_LOCKED)) continue;
            auto list = FreeList(n);
            for (size_t k = 0; k < list.size(); ++k) {
                ASSERT_GE(seg->largestFree, list[k].second) << "step " << step;
                if (k + 1 < list.size())
                    ASSERT_NE((uint32_t)list[k].first + list[k].second, (uint32_t)list[k + 1].first)
                        << "touching free blocks at step " << step;
            }
        }
        if (step % 250 == 0) {
            for (const Live& l : live) ASSERT_TRUE(Holds(l.h, l.size, l.seed)) << "step " << step;
            Check();
        }
    }
    for (const Live& l : live) ASSERT_TRUE(Holds(l.h, l.size, l.seed));
    Check();
}

TEST_F(HeapTest, FreeAfterEveryFreeBlockAppends)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    BlockAlloc(&heap, 100);
    BlockHandle c = BlockAlloc(&heap, 16384 - 208 - 4);  // fills the segment
    ASSERT_EQ(Seg(1)->firstFree, 0xFFFF);
    ASSERT_EQ(BlockFree(&heap, a), 0u);
    ASSERT_EQ(BlockFree(&heap, c), 0u);
    auto list = FreeList(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, 0);
    EXPECT_EQ(list[1].first, 208);
    EXPECT_EQ(list[1].second, kSeg - 208);
    Check();
}

TEST_F(HeapTest, ReallocInPlace)
{
    BlockHandle a = BlockAlloc(&heap, 200);
    Fill(a, 200, 3);
    // Shrinking leaves the tail free in place.
    EXPECT_EQ(BlockReAlloc(&heap, a, 100), a);
    EXPECT_TRUE(Holds(a, 100, 3));
    auto list = FreeList(1);
    ASSERT_EQ(list.size(), 1u);  // the tail joined the following free block
    EXPECT_EQ(list[0].first, 104);
    // Growing into the following free block keeps the handle.
    EXPECT_EQ(BlockReAlloc(&heap, a, 300), a);
    EXPECT_TRUE(Holds(a, 100, 3));
    EXPECT_EQ(FreeList(1)[0].first, 304);
    EXPECT_EQ(Seg(1)->freeBytes, kSeg - 304);
    EXPECT_EQ(Seg(1)->lockCount, 0);
    EXPECT_EQ(Seg(1)->state, SEG_RESIDENT);
    Check();
}

TEST_F(HeapTest, GrowingThatWouldLeaveFourBytesTakesTheWholeFreeBlock)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    BlockHandle b = BlockAlloc(&heap, 100);
    BlockAlloc(&heap, 100);
    ASSERT_EQ(BlockFree(&heap, b), 0u);  // 104 free bytes at 104
    uint16_t before = Seg(1)->freeBytes;
    // need 204 + 2 leaves 2 bytes of the free block: all of it is taken.
    EXPECT_EQ(BlockReAlloc(&heap, a, 202), a);
    auto image = (uint8_t*)GlobalLock(Seg(1)->memory);
    EXPECT_EQ(((HeapBlockHeader*)image)->size, 208);
    GlobalUnlock(Seg(1)->memory);
    EXPECT_EQ(Seg(1)->freeBytes, before - 104);
    EXPECT_EQ(FreeList(1)[0].first, 312);
    Check();
}

TEST_F(HeapTest, ReallocByMoveCopiesAndFreesOld)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    BlockHandle b = BlockAlloc(&heap, 100);
    Fill(a, 100, 11);
    Fill(b, 100, 22);
    BlockHandle moved = BlockReAlloc(&heap, a, 400);
    ASSERT_NE(moved, 0u);
    EXPECT_NE(moved, a);
    EXPECT_EQ(moved, 0x000100D4u);  // after b: header at 208
    EXPECT_TRUE(Holds(moved, 100, 11));
    EXPECT_TRUE(Holds(b, 100, 22));
    EXPECT_EQ(FreeList(1)[0], FB(0, 104));
    Check();
}

TEST_F(HeapTest, BadHandlesAndSizesFail)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    Fill(a, 100, 5);
    EXPECT_EQ(BlockLock(&heap, 0), nullptr);
    EXPECT_EQ(BlockLock(&heap, 0x00090004u), nullptr);  // no such segment
    EXPECT_EQ(BlockLock(&heap, 0x00010000u), nullptr);  // offset below 4
    EXPECT_EQ(BlockLock(&heap, 0x0001FFF0u), nullptr);  // past the segment
    BlockUnlock(&heap, 0);
    BlockUnlock(&heap, 0x00090004u);
    EXPECT_EQ(BlockFree(&heap, 0), 0u);
    EXPECT_EQ(BlockFree(&heap, 0x00090004u), 0x00090004u);
    EXPECT_EQ(BlockFree(&heap, 0x00010070u), 0x00010070u);  // inside the free tail
    EXPECT_EQ(BlockReAlloc(&heap, 0, 10), 0u);
    EXPECT_EQ(BlockReAlloc(&heap, a, 0), 0u);
    EXPECT_EQ(BlockReAlloc(&heap, a, 16385), 0u);
    EXPECT_EQ(BlockReAlloc(&heap, 0x00090004u, 10), 0u);
    EXPECT_TRUE(Holds(a, 100, 5));
    ASSERT_EQ(BlockFree(&heap, a), 0u);
    BlockAlloc(&heap, 8);  // keeps the segment alive
    EXPECT_EQ(BlockFree(&heap, 0x00010070u), 0x00010070u);  // a freed block again
    EXPECT_EQ(BlockLock(&heap, 0x00010070u), nullptr);
    EXPECT_EQ(Seg(1)->lockCount, 0);
    Check();
}

// A lock answers for the block as the free list shows it now, whatever was
// locked before: space that became free refuses the handles that reach into
// it, and taking free space (allocation, growth in place) refuses none.
TEST_F(HeapTest, LockRefusesHandlesWhoseSpaceWasFreedSinceTheirLastLock)
{
    struct Case {
        const char* name;
        int step;  // 0 free a; 1 shrink a under a handle inside it; 2 free a, then a block takes its place
    };
    const Case cases[] = {{"freed", 0}, {"shrunk under", 1}, {"taken again", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockHandle a = BlockAlloc(&heap, 96);
        BlockHandle b = BlockAlloc(&heap, 40);
        ASSERT_TRUE(a && b);
        Fill(a, 96, 3);
        Fill(b, 40, 9);
        // A handle 64 bytes into a, whose bytes before it read as a block
        // header of 16 bytes: the free list shows nothing against it.
        BlockHandle inner = a + 64;
        auto p = (uint8_t*)BlockLock(&heap, a);
        ASSERT_TRUE(p);
        p[60] = 0xFF;
        p[61] = 0xFF;
        p[62] = 16;
        p[63] = 0;
        BlockUnlock(&heap, a);
        ASSERT_TRUE(BlockLock(&heap, inner));
        BlockUnlock(&heap, inner);
        ASSERT_TRUE(BlockLock(&heap, a));
        BlockUnlock(&heap, a);
        if (c.step == 0) {
            ASSERT_EQ(BlockFree(&heap, a), 0u);
            EXPECT_EQ(BlockLock(&heap, a), nullptr);
            EXPECT_EQ(BlockLock(&heap, inner), nullptr);
        } else if (c.step == 1) {
            ASSERT_EQ(BlockReAlloc(&heap, a, 32), a);
            EXPECT_EQ(BlockLock(&heap, inner), nullptr);
            EXPECT_TRUE(Holds(a, 32, 3));
            ASSERT_EQ(BlockFree(&heap, a), 0u);
        } else {
            ASSERT_EQ(BlockFree(&heap, a), 0u);
            BlockHandle again = BlockAlloc(&heap, 96);
            ASSERT_EQ(again, a);
            Fill(again, 96, 11);
            EXPECT_TRUE(Holds(a, 96, 11));
            ASSERT_EQ(BlockFree(&heap, again), 0u);
        }
        // Space taken from the free list leaves b as it was.
        BlockHandle d = BlockAlloc(&heap, 200);
        ASSERT_TRUE(d);
        EXPECT_TRUE(Holds(b, 40, 9));
        ASSERT_EQ(BlockReAlloc(&heap, d, 400), d);
        EXPECT_TRUE(Holds(b, 40, 9));
        EXPECT_EQ(Seg(1)->lockCount, 0);
        Check();
        BlockFree(&heap, d);
        BlockFree(&heap, b);
    }
}

TEST_F(HeapTest, LocksNest)
{
    BlockHandle a = BlockAlloc(&heap, 10);
    void* p = BlockLock(&heap, a);
    void* q = BlockLock(&heap, a);
    ASSERT_TRUE(p);
    EXPECT_EQ(p, q);
    EXPECT_EQ(Seg(1)->state, SEG_LOCKED);
    EXPECT_EQ(Seg(1)->lockCount, 2);
    BlockUnlock(&heap, a);
    EXPECT_EQ(Seg(1)->state, SEG_LOCKED);
    BlockUnlock(&heap, a);
    EXPECT_EQ(Seg(1)->state, SEG_RESIDENT);
    BlockUnlock(&heap, a);  // one too many changes nothing
    EXPECT_EQ(Seg(1)->lockCount, 0);
}

// Reads `n` bytes of the swap file at `offset` (the file is shared for reading).
std::vector<uint8_t> ReadSwap(const char* name, uint32_t offset, uint32_t n)
{
    std::vector<uint8_t> out;
    HANDLE f = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    SetFilePointer(f, (LONG)offset, nullptr, FILE_BEGIN);
    out.resize(n);
    DWORD got = 0;
    ReadFile(f, out.data(), n, &got, nullptr);
    out.resize(got);
    CloseHandle(f);
    return out;
}

TEST_F(HeapTest, PastThreeHundredSegmentsSwapsToSlotsAndReadsBack)
{
    ASSERT_EQ(opened, 1);
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 310; ++i) {
        BlockHandle h = BlockAlloc(&heap, 16384);
        ASSERT_NE(h, 0u) << i;
        ASSERT_EQ(h >> 16, (uint32_t)i + 1);
        Fill(h, 16384, (uint8_t)i);
        blocks.push_back(h);
        ASSERT_LE(heap.residentCount, 300);
    }
    EXPECT_EQ(heap.totalCount, 310);
    EXPECT_EQ(heap.residentCount, 300);
    // The oldest segments went out first, each to the next slot.
    for (uint16_t n = 1; n <= 10; ++n) {
        EXPECT_EQ(Seg(n)->state, SEG_SWAPPED) << n;
        EXPECT_EQ(Seg(n)->slotOffset, 128u + (n - 1u) * 16390u) << n;
    }
    EXPECT_EQ(Seg(11)->state, SEG_RESIDENT);
    EXPECT_EQ(heap.nextSlot, 128u + 10u * 16390u);
    // Slot bytes: the size word, then the image exactly (header, then data).
    for (uint16_t n : {1, 2, 10}) {
        auto bytes = ReadSwap(heap.swapName, 128 + (n - 1u) * 16390u, 16390);
        ASSERT_EQ(bytes.size(), 16390u);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, kSeg);
        EXPECT_EQ(bytes[4] | bytes[5] << 8, kSeg);  // the block's size word
        bool same = true;
        for (uint32_t i = 0; i < 16384 && same; ++i) same = bytes[6 + i] == (uint8_t)((n - 1) + i * 7);
        EXPECT_TRUE(same) << "slot of segment " << n;
    }
    auto before = ReadSwap(heap.swapName, 0, 128);
    for (uint8_t b : before) ASSERT_EQ(b, 0);  // bytes 0 to 127 are never written
    // Every block reads back byte for byte.
    for (int i = 0; i < 310; ++i) ASSERT_TRUE(Holds(blocks[i], 16384, (uint8_t)i)) << i;
    EXPECT_LE(heap.residentCount, 300);
    // A segment keeps its slot when written out again.
    EXPECT_EQ(Seg(1)->slotOffset, 128u);
    Check();
}

TEST_F(HeapTest, VictimIsOldestUnlockedResidentSegment)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(BlockAlloc(&heap, 16384));
    void* pinned = BlockLock(&heap, blocks[0]);  // segment 1 stays in
    ASSERT_TRUE(pinned);
    EXPECT_EQ(SegmentPickVictim(&heap), Seg(2));
    ASSERT_NE(BlockAlloc(&heap, 16384), 0u);
    EXPECT_EQ(Seg(1)->state, SEG_LOCKED);
    EXPECT_EQ(Seg(2)->state, SEG_SWAPPED);
    EXPECT_EQ(Seg(2)->slotOffset, 128u);
    BlockUnlock(&heap, blocks[0]);
    // Reading segment 2 back puts it at the head: segment 1 is now the oldest.
    ASSERT_TRUE(BlockLock(&heap, blocks[1]));
    BlockUnlock(&heap, blocks[1]);
    EXPECT_EQ(heap.segments, Seg(2));
    EXPECT_EQ(Seg(1)->state, SEG_SWAPPED);
    Check();
}

TEST_F(HeapTest, AllResidentLockedAllocatesFreshMemory)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(BlockAlloc(&heap, 16384));
    for (auto h : blocks) ASSERT_TRUE(BlockLock(&heap, h));
    unsigned allocs = PagedHeapTestSegmentAllocs();
    BlockHandle extra = BlockAlloc(&heap, 16384);
    EXPECT_EQ(extra >> 16, 301u);
    EXPECT_EQ(PagedHeapTestSegmentAllocs(), allocs + 1);
    EXPECT_EQ(heap.residentCount, 301);
    EXPECT_EQ(heap.nextSlot, 128u);  // nothing was written out
    for (auto h : blocks) BlockUnlock(&heap, h);
    Check();
}

TEST_F(HeapTest, FailedSwapWriteIsReportedAndLosesNothing)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 300; ++i) {
        blocks.push_back(BlockAlloc(&heap, 16384));
        Fill(blocks.back(), 16384, (uint8_t)i);
    }
    parent.clear();
    PagedHeapTestFailSwapWrites(1);
    BlockHandle extra = BlockAlloc(&heap, 16384);
    ASSERT_NE(extra, 0u);  // the request went on with fresh memory
    EXPECT_EQ(Count(LXN_SWAPWRITEFAILED), 1);
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].id, 77u);
    EXPECT_EQ(parent.notes[0].from, owner);
    EXPECT_EQ(Seg(1)->state, SEG_RESIDENT);  // the victim stayed in memory
    EXPECT_NE(Seg(1)->memory, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Holds(blocks[i], 16384, (uint8_t)i)) << i;
    // Its slot is written whole the next time.
    ASSERT_EQ(PagedHeapSwapOutAll(&heap), 1);
    auto bytes = ReadSwap(heap.swapName, 128, 16390);
    ASSERT_EQ(bytes.size(), 16390u);
    EXPECT_EQ(bytes[6 + 16383], (uint8_t)(0 + 16383 * 7));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Holds(blocks[i], 16384, (uint8_t)i)) << i;
    Check();
}

TEST_F(HeapTest, OwnerDestroyedDuringTheReportStopsTheRequest)
{
    for (int i = 0; i < 300; ++i) ASSERT_NE(BlockAlloc(&heap, 16384), 0u);
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_SWAPWRITEFAILED) DestroyWindow(owner);
        return 0;
    };
    unsigned allocs = PagedHeapTestSegmentAllocs();
    PagedHeapTestFailSwapWrites(1);
    // Nothing more is done for a window that went away while it heard of the failure.
    EXPECT_EQ(BlockAlloc(&heap, 16384), 0u);
    EXPECT_EQ(PagedHeapTestSegmentAllocs(), allocs);
    EXPECT_EQ(heap.totalCount, 300);
    parent.onNotify = nullptr;
}

TEST_F(HeapTest, FailedWriteInLowMemoryFailsTheRequest)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(BlockAlloc(&heap, 16384));
        Fill(blocks.back(), 16384, (uint8_t)(40 + i));
    }
    parent.clear();
    PagedHeapTestFailAllocs(1);
    PagedHeapTestFailSwapWrites(1);
    EXPECT_EQ(BlockAlloc(&heap, 16384), 0u);
    EXPECT_EQ(Count(LXN_SWAPWRITEFAILED), 1);
    EXPECT_EQ(heap.lowMemory, 1u);
    EXPECT_EQ(heap.totalCount, 5);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Holds(blocks[i], 16384, (uint8_t)(40 + i)));
}

TEST_F(HeapTest, FailedAllocationIsReportedWithCodeFive)
{
    parent.clear();
    PagedHeapTestFailAllocs(1);
    EXPECT_EQ(BlockAlloc(&heap, 10), 0u);
    EXPECT_EQ(parent.codes(), std::vector<UINT>{LXN_OPFAILED});
    EXPECT_EQ(heap.lowMemory, 1u);
    EXPECT_EQ(heap.totalCount, 0);
    // Low-memory mode stays on; with nothing to take, fresh memory is asked for.
    EXPECT_EQ(BlockAlloc(&heap, 10), 0x00010004u);
    EXPECT_EQ(heap.lowMemory, 1u);
    // Plenty free again at 300 resident segments ends it.
    PagedHeapTestSetAvailable(0x20000);
    for (int i = 0; i < 300; ++i) ASSERT_NE(BlockAlloc(&heap, 16384), 0u);
    EXPECT_EQ(heap.lowMemory, 0u);
    Check();
}

TEST_F(HeapTest, LowMemoryTakesTheVictimsMemory)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(BlockAlloc(&heap, 16384));
        Fill(blocks.back(), 16384, (uint8_t)(90 + i));
    }
    HGLOBAL oldest = Seg(1)->memory;
    parent.clear();
    PagedHeapTestFailAllocs(1);
    BlockHandle h = BlockAlloc(&heap, 16384);
    ASSERT_EQ(h >> 16, 6u);
    EXPECT_TRUE(parent.notes.empty());  // more than 2 resident: no code 5
    EXPECT_EQ(Seg(1)->state, SEG_SWAPPED);
    EXPECT_EQ(Seg(6)->memory, oldest);
    EXPECT_EQ(heap.residentCount, 5);
    // Low-memory mode with little free keeps swapping instead of allocating.
    PagedHeapTestSetAvailable(1000);
    unsigned allocs = PagedHeapTestSegmentAllocs();
    ASSERT_NE(BlockAlloc(&heap, 16384), 0u);
    EXPECT_EQ(PagedHeapTestSegmentAllocs(), allocs);
    EXPECT_EQ(heap.residentCount, 5);
    PagedHeapTestSetAvailable(-1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Holds(blocks[i], 16384, (uint8_t)(90 + i)));
    Check();
}

TEST_F(HeapTest, FailedReadBackFailsTheLockAndLosesNothing)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 301; ++i) {
        blocks.push_back(BlockAlloc(&heap, 16384));
        Fill(blocks.back(), 16384, (uint8_t)i);
    }
    ASSERT_EQ(Seg(1)->state, SEG_SWAPPED);
    PagedHeapTestFailSwapReads(1);
    EXPECT_EQ(BlockLock(&heap, blocks[0]), nullptr);
    EXPECT_EQ(Seg(1)->state, SEG_SWAPPED);
    EXPECT_EQ(Seg(1)->memory, nullptr);
    EXPECT_TRUE(Holds(blocks[0], 16384, 0));
    Check();
}

TEST_F(HeapTest, FreeingInSwappedSegmentReadsItBack)
{
    std::vector<BlockHandle> blocks;
    BlockHandle small = BlockAlloc(&heap, 100);
    BlockHandle keep = BlockAlloc(&heap, 100);
    for (int i = 0; i < 300; ++i) blocks.push_back(BlockAlloc(&heap, 16384));
    ASSERT_EQ(Seg(1)->state, SEG_SWAPPED);
    EXPECT_EQ(BlockFree(&heap, small), 0u);
    EXPECT_EQ(Seg(1)->state, SEG_RESIDENT);
    EXPECT_EQ(FreeList(1)[0], FB(0, 104));
    EXPECT_NE(BlockLock(&heap, keep), nullptr);
    BlockUnlock(&heap, keep);
    Check();
}

TEST_F(HeapTest, SwapOutAllWritesEveryUnlockedSegment)
{
    BlockHandle a = BlockAlloc(&heap, 16384);
    BlockHandle b = BlockAlloc(&heap, 16384);
    BlockHandle c = BlockAlloc(&heap, 10);
    Fill(a, 16384, 1);
    Fill(b, 16384, 2);
    ASSERT_TRUE(BlockLock(&heap, c));
    ASSERT_EQ(PagedHeapSwapOutAll(&heap), 1);
    EXPECT_EQ(Seg(1)->state, SEG_SWAPPED);
    EXPECT_EQ(Seg(2)->state, SEG_SWAPPED);
    EXPECT_EQ(Seg(3)->state, SEG_LOCKED);
    EXPECT_EQ(heap.residentCount, 1);
    BlockUnlock(&heap, c);
    EXPECT_TRUE(Holds(a, 16384, 1));
    EXPECT_TRUE(Holds(b, 16384, 2));
    // A failed write stops it with 0.
    PagedHeapTestFailSwapWrites(1);
    EXPECT_EQ(PagedHeapSwapOutAll(&heap), 0);
    Check();
}

TEST_F(HeapTest, LoadAllWithoutSourceFileChangesNothing)
{
    BlockHandle a = BlockAlloc(&heap, 100);
    Fill(a, 100, 9);
    EXPECT_EQ(PagedHeapLoadAll(&heap), 1);
    EXPECT_NE(Seg(1)->slotOffset, kSwapNoSlot);  // every segment got its slot
    EXPECT_EQ(heap.nextSlot, 128u + 16390u);
    PagedHeapSetSourceFile(&heap, -1, nullptr);
    EXPECT_EQ(heap.sourceFile, -1);
    EXPECT_EQ(heap.sourceName[0], '\0');
    EXPECT_TRUE(Holds(a, 100, 9));
    Check();
}

TEST_F(HeapTest, LoadAllReadsSegmentsHeldInTheSourceFile)
{
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 303; ++i) {
        blocks.push_back(BlockAlloc(&heap, 16384));
        Fill(blocks.back(), 16384, (uint8_t)(i + 3));
    }
    ASSERT_EQ(Seg(3)->state, SEG_SWAPPED);
    // A document file holding segments 1 to 3 at their slots: a copy of the swap file.
    char dir[MAX_PATH], source[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    GetTempFileNameA(dir, "LXS", 0, source);
    ASSERT_TRUE(CopyFileA(heap.swapName, source, FALSE));
    HFILE f = HostOpenFile(source, HOST_OPEN_READ);
    ASSERT_NE(f, HFILE_ERROR);
    PagedHeapSetSourceFile(&heap, (int32_t)f, source);
    EXPECT_STREQ(heap.sourceName, source);
    for (uint16_t n = 1; n <= 3; ++n) Seg(n)->state = SEG_SOURCE;
    ASSERT_EQ(PagedHeapLoadAll(&heap), 1);
    for (uint16_t n = 1; n <= 3; ++n) EXPECT_EQ(Seg(n)->state, SEG_RESIDENT) << n;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Holds(blocks[i], 16384, (uint8_t)(i + 3))) << i;
    PagedHeapSetSourceFile(&heap, -1, nullptr);
    EXPECT_EQ(heap.sourceFile, -1);
    EXPECT_TRUE(DeleteFileA(source));  // the handle was closed
    Check();
}

TEST(HeapSwapFile, WithoutSwapFileTheHeapWorksInMemory)
{
    ParentRecorder parent;
    HWND owner = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), (HMENU)78,
                               GetModuleHandleA(nullptr), nullptr);
    PagedHeap heap;
    memset(&heap, 0, sizeof heap);
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    HostVmTestFailOpen(TRUE);
    int opened = PagedHeapOpen(owner, &heap, 16384, 0);
    HostVmTestFailOpen(FALSE);
    EXPECT_EQ(opened, 0);
    EXPECT_LT(heap.swapFile, 0);
    std::vector<BlockHandle> blocks;
    for (int i = 0; i < 305; ++i) {
        blocks.push_back(BlockAlloc(&heap, 16384));
        ASSERT_NE(blocks.back(), 0u);
    }
    // Every swap-out fails at its seek, silently; memory is allocated instead.
    EXPECT_EQ(heap.residentCount, 305);
    EXPECT_TRUE(parent.notes.empty());
    char reason[200];
    EXPECT_TRUE(PagedHeapCheck(&heap, reason, sizeof reason)) << reason;
    EXPECT_EQ(PagedHeapClose(&heap), 1);
    DestroyWindow(owner);
}

TEST(HeapSwapFile, TwoHeapsNeverShareASwapFile)
{
    PagedHeap a, b;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    ASSERT_EQ(PagedHeapOpen(nullptr, &a, 16384, 0), 1);
    ASSERT_EQ(PagedHeapOpen(nullptr, &b, 16384, 0), 1);
    EXPECT_STRNE(a.swapName, b.swapName);
    EXPECT_EQ(PagedHeapClose(&a), 1);
    EXPECT_EQ(PagedHeapClose(&b), 1);
}

}  // namespace
