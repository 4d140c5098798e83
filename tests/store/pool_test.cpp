// Record pools: slot placement, linking and freeing of lines and runs, the
// memory reserve, ruler-list copies and the numbering answer.
#include "tests/store/doc_fixture.h"
#include <string.h>
#include <algorithm>
#include <vector>
#include "store/lx_notify_codes.h"
#include "store/containers.h"

namespace {

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Armed failures are reset before the document is made, so a setting left by an earlier
        // test cannot make Init fail.
        PagedHeapTestReset();
        doc.Create(parent.hwnd(), kEditorId);
        ASSERT_EQ(doc.Init(), 1);
        // Notifications sent during creation are dropped, so codes counted in a test come from
        // that test alone.
        parent.clear();
    }
    void TearDown() override
    {
        // Failure settings go first, then the heap is checked while the document still owns it. A
        // test that leaves the heap damaged thus fails here even if its own expectations held.
        PagedHeapTestReset();
        char reason[200];
        EXPECT_TRUE(PagedHeapCheck(doc.heap(), reason, sizeof reason)) << reason;
        doc.Free();
        doc.Destroy();
    }
    // Inserts a line before (b, o) with a text block of `len` bytes.
    BlockRef Insert(uint16_t b, uint16_t o, uint16_t pb = 0, uint16_t po = 0, uint16_t len = 0)
    {
        // Starts at a reference that no insert returns, because (0, 0) would pass for the last
        // line if the insert failed.
        BlockRef r = {0xFFFF, 0xFFFF};
        EXPECT_EQ(TextLineInsertBefore(doc.window, doc.ts(), doc.inst, doc.heap(), pb, po, b, o, &r.block,
                                       &r.offset),
                  1);
        if (len) {
            // Handle 0 asks for a new block. It is allocated before the line pointer is taken, so
            // the pointer is not held across an allocation.
            BlockHandle t = BlockReAllocRetry(doc.window, doc.ts(), doc.heap(), 0, len);
            TextLine* l = doc.Line(r.block, r.offset);
            l->text = t;
            l->UsedLen = len;
        }
        doc.Release();
        return r;
    }
    // The document's lines from the first to the last, as references.
    std::vector<std::pair<int, int>> Lines()
    {
        std::vector<std::pair<int, int>> out;
        TextLine* l = doc.Line(0, 0);
        uint16_t b = l->nextBlock, o = l->nextOffset;
        // The limit ends the walk if damaged links never lead back to (0, 0). It also means that a
        // test with 2000 or more lines cannot use this list to count them.
        while (!(b == 0 && o == 0) && out.size() < 2000) {
            out.push_back({b, o});
            l = doc.Line(b, o);
            if (!l) break;
            b = l->nextBlock;
            o = l->nextOffset;
        }
        out.push_back({0, 0});
        doc.Release();
        return out;
    }
    PoolBlockEntry LineEntry(uint16_t i)
    {
        // Zeroed first, so an entry that is not filled in reads as no capacity and no free slots.
        PoolBlockEntry e = {};
        LinePoolEntry(doc.ts(), doc.inst, i, &e);
        return e;
    }
    PoolBlockEntry RunEntry(uint16_t i)
    {
        PoolBlockEntry e = {};
        RunPoolEntry(doc.ts(), doc.inst, i, &e);
        return e;
    }

    ParentRecorder parent;
    DocWindow doc;
};

TEST_F(PoolTest, InsertBeforeTakesTheSlotAfterThePreferredOneAndLinks)
{
    // Slot 0 holds the last line, so preferring (0, 0) gives slot 1 at offset 38. Preferring slot
    // 1 next gives slot 2 at 2 * 38 = 76.
    BlockRef a = Insert(0, 0);
    EXPECT_EQ(a.block, 0);
    EXPECT_EQ(a.offset, 38);
    BlockRef b = Insert(0, 0, a.block, a.offset);  // before the last line, near a
    EXPECT_EQ(b.offset, 76);
    EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{0, 38}, {0, 76}, {0, 0}}));
    // Copied by value, so the checks do not depend on a pointer staying good over the next
    // doc.Line call.
    TextLine last = *doc.Line(0, 0);
    EXPECT_EQ(last.prevOffset, 76);
    TextLine nb = *doc.Line(0, 76);
    EXPECT_EQ(nb.prevOffset, 38);
    EXPECT_EQ(nb.UsedLen, 0);  // the new slot is zero apart from its links
    EXPECT_EQ(nb.flags, 0);
    EXPECT_EQ(nb.text, 0u);
    doc.Release();
    // A new document has 430 free slots in block 0, and two inserts leave 428.
    EXPECT_EQ(LineEntry(0).freeSlots, 428);
}

TEST_F(PoolTest, AFullLineBlockAddsExactlyOneBlock)
{
    // A block has 431 slots and the last line takes one, so 430 inserts fill it exactly. Each
    // prefers the slot filled just before it, so insert i lands in slot i + 1 without a search.
    for (int i = 0; i < 430; ++i) Insert(0, 0, 0, (uint16_t)(i * 38));
    EXPECT_EQ(doc.inst->lineBlockCount, 1);
    EXPECT_EQ(LineEntry(0).freeSlots, 0);
    BlockRef extra = Insert(0, 0, 0, 0);
    EXPECT_EQ(doc.inst->lineBlockCount, 2);
    EXPECT_EQ(extra.block, 1);
    // Slot 0 is an ordinary slot in every block after the first; only in block 0 is it taken by
    // the last line. That is why block 1 shows 430 free of 431 here.
    EXPECT_EQ(extra.offset, 0);
    PoolBlockEntry e = LineEntry(1);
    EXPECT_EQ(e.capacity, 431);
    EXPECT_EQ(e.freeSlots, 430);
    // 430 lines in block 0, one in block 1 and the last line make 432.
    EXPECT_EQ(Lines().size(), 432u);
}

TEST_F(PoolTest, TableGrowingUnderTheLockCacheKeepsItValid)
{
    for (int i = 0; i < 430; ++i) Insert(0, 0, 0, (uint16_t)(i * 38));
    // The cache holds the line table and block 0 while the table grows.
    TextLine* last = doc.Line(0, 0);
    ASSERT_TRUE(last);
    uint16_t nb, no;
    // Called directly rather than through Insert, with no doc.Release() before it, so that the new
    // table entry is added while the cache still holds its locks.
    ASSERT_EQ(TextLineInsertBefore(doc.window, doc.ts(), doc.inst, doc.heap(), 0, 0, 0, 0, &nb, &no), 1);
    EXPECT_EQ(nb, 1);
    // The pointer is fetched again, as the one taken before the insert may no longer be good.
    last = doc.Line(0, 0);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->prevBlock, 1);
    EXPECT_EQ(last->prevOffset, 0);
    TextLine* added = doc.Line(1, 0);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->nextOffset, 0);
    doc.Release();
    // The low byte of GlobalFlags is the lock count. Zero after the release shows that growing the
    // table left no lock unbalanced.
    EXPECT_EQ(GlobalFlags(doc.ts()->lineTable) & GMEM_LOCKCOUNT, 0u);
}

TEST_F(PoolTest, BadReferencesAnswerZeroAndChangeNothing)
{
    // A marker value, so that an output written by a failing call would show.
    uint16_t b = 0xEEEE, o = 0xEEEE;
    // Block 7 does not exist, and offset 5 in the next call is not a multiple of 38, so it is not
    // the start of a slot.
    EXPECT_EQ(TextLineInsertBefore(doc.window, doc.ts(), doc.inst, doc.heap(), 0, 0, 7, 0, &b, &o), 0);
    EXPECT_EQ(TextLineInsertBefore(doc.window, doc.ts(), doc.inst, doc.heap(), 0, 0, 0, 5, &b, &o), 0);
    EXPECT_EQ(b, 0xEEEE);
    // The last slot starts at 430 * 38 = 16340, so 431 * 38 = 16378 is the first offset past the
    // block.
    EXPECT_EQ(LineCacheGet(doc.ts(), doc.heap(), doc.inst, 0, 431 * 38), nullptr);
    EXPECT_EQ(RunCacheGet(doc.ts(), doc.heap(), doc.inst, 0, 0), nullptr);  // offset 0: no run
    TextLine* last = doc.Line(0, 0);
    // With the head flag 0 the run must follow an existing one, and (3, 12) names none.
    EXPECT_EQ(StyleRunLink(doc.window, doc.ts(), doc.inst, doc.heap(), last, 0, 0, 3, 12, &b, &o, 0), 0);
    doc.Release();
    // A refused insert must neither take a slot nor touch the links, so both the chain and the
    // free count are compared with a new document's.
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(LineEntry(0).freeSlots, 430);
}

TEST_F(PoolTest, SlotFreedInAnEarlyFullBlockIsFoundAgain)
{
    // 34 full line blocks: while they fill, the search passes over the first
    // 32 blocks, all full.
    BlockRef prev = {0, 0};
    // Fills 430 slots in block 0 and 431 in each of the other 33, or 14653 inserts. Each new line
    // prefers the slot of the one before it, which keeps the filling in order.
    while (!(doc.inst->lineBlockCount == 34 && LineEntry(33).freeSlots == 0)) {
        prev = Insert(0, 0, prev.block, prev.offset);
        ASSERT_LE(doc.inst->lineBlockCount, 34);
    }
    ASSERT_EQ(prev.block, 33);
    // A line of block 5 is freed (the one before its successor in the chain).
    TextLine* freed = doc.Line(5, 3 * 38);
    ASSERT_TRUE(freed);
    // TextLineFree takes the line after the one to be freed, so the successor's reference is
    // copied out while the pointer is still locked.
    BlockRef after = {freed->nextBlock, freed->nextOffset};
    doc.Release();
    int pageBreak = 0;
    TextLineFree(doc.ts(), doc.heap(), after.block, after.offset, &pageBreak);
    doc.Release();
    ASSERT_EQ(LineEntry(5).freeSlots, 1);
    // Preferring the full last block, the search runs on from the start and
    // takes the slot freed rather than a new block.
    BlockRef taken = Insert(0, 0, prev.block, prev.offset);
    EXPECT_EQ(taken.block, 5);
    EXPECT_EQ(taken.offset, 3 * 38);
    EXPECT_EQ(doc.inst->lineBlockCount, 34);
    EXPECT_EQ(LineEntry(5).freeSlots, 0);
    // With every block full again, the next line makes block 34.
    EXPECT_EQ(Insert(0, 0, prev.block, prev.offset).block, 34);
}

TEST_F(PoolTest, LastSlotAsPreferenceSearchesFromTheStart)
{
    BlockRef a = Insert(0, 0, 0, 430 * 38);
    EXPECT_EQ(a.offset, 38);  // slot 0 is the last line; slot 1 is the first free
}

TEST_F(PoolTest, LineFreeFreesTheLineBeforeAndItsRuns)
{
    BlockRef a = Insert(0, 0, 0, 0, 20);
    BlockRef b = Insert(0, 0, a.block, a.offset, 20);
    TextLine* lb = doc.Line(b.block, b.offset);
    // The height comes back in the low word as ascent plus descent, 10 + 3 = 13, and the page
    // start flag is what sets pageBreak to 1.
    lb->ascent = 10;
    lb->descent = 3;
    lb->flags = LinePageStart;
    BlockHandle textB = lb->text;
    uint16_t r1b, r1o, r2b, r2o;
    ASSERT_EQ(StyleRunLink(doc.window, doc.ts(), doc.inst, doc.heap(), lb, 0, 0, 0, 0, &r1b, &r1o, 1), 1);
    // Linking may add run storage, so the line is fetched again before its pointer is used for the
    // second run.
    lb = doc.Line(b.block, b.offset);
    ASSERT_EQ(StyleRunLink(doc.window, doc.ts(), doc.inst, doc.heap(), lb, r1b, r1o, r1b, r1o, &r2b, &r2o, 0), 1);
    doc.Release();
    // Taken after both runs are linked, so freeing the line must raise it by exactly 2.
    uint16_t runsFree = RunEntry(0).freeSlots;
    int pageBreak = -1;
    // Deleting b: its next line (the last line) is given.
    uint32_t h = TextLineFree(doc.ts(), doc.heap(), 0, 0, &pageBreak);
    doc.Release();
    EXPECT_EQ(h & 0xFFFF, 13u);
    EXPECT_EQ(pageBreak, 1);
    EXPECT_EQ(Lines(), (std::vector<std::pair<int, int>>{{a.block, a.offset}, {0, 0}}));
    EXPECT_TRUE(LineSlotIsFree(doc.ts(), doc.heap(), doc.inst, b.block, b.offset));
    EXPECT_TRUE(RunSlotIsFree(doc.ts(), doc.heap(), doc.inst, r1b, r1o));
    EXPECT_TRUE(RunSlotIsFree(doc.ts(), doc.heap(), doc.inst, r2b, r2o));
    doc.Release();
    EXPECT_EQ(RunEntry(0).freeSlots, runsFree + 2);
    // A null lock shows that the handle no longer names a block.
    EXPECT_EQ(BlockLock(doc.heap(), textB), nullptr) << "the text block was not freed";
    // The last line is never the one freed.
    EXPECT_EQ(TextLineFree(doc.ts(), doc.heap(), a.block, a.offset, &pageBreak), 0u);
    EXPECT_EQ(pageBreak, 0);
    doc.Release();
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(PoolTest, RunChainsStayInOrder)
{
    BlockRef a = Insert(0, 0);
    // Collects the run types from the line's first run onwards. Offset 0 ends the chain, since no
    // run is ever placed there, and the limit of 100 stops a chain that loops.
    auto chain = [&]() {
        std::vector<int> types;
        TextLine* l = doc.Line(a.block, a.offset);
        uint16_t b = l->firstRunBlock, o = l->firstRunOffset;
        while (o && types.size() < 100) {
            StyleRun* r = doc.Run(b, o);
            types.push_back(r->type);
            b = r->nextBlock;
            o = r->nextOffset;
        }
        doc.Release();
        return types;
    };
    // Links a run at the head, or after (ab, ao) when head is false, then gives it a type for
    // chain() to show. It returns nothing because ASSERT_EQ leaves a function with a plain return.
    auto link = [&](int type, bool head, uint16_t ab, uint16_t ao, BlockRef* out) {
        TextLine* l = doc.Line(a.block, a.offset);
        ASSERT_EQ(StyleRunLink(doc.window, doc.ts(), doc.inst, doc.heap(), l, ab, ao, ab, ao, &out->block,
                               &out->offset, head ? 1 : 0),
                  1);
        doc.Run(out->block, out->offset)->type = (uint16_t)type;
        doc.Release();
    };
    BlockRef r1, r2, r3, r0;
    link(1, true, 0, 0, &r1);
    link(2, false, r1.block, r1.offset, &r2);
    link(3, false, r2.block, r2.offset, &r3);
    link(9, true, 0, 0, &r0);
    EXPECT_EQ(chain(), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_NE(r1.offset, 0);
    // Free in the middle (after r1), then at the head.
    TextLine* l = doc.Line(a.block, a.offset);
    // The reference given is the run before the one freed, so naming r1 removes r2. With the last
    // argument 1 the head run goes instead, and the reference is (0, 0).
    StyleRunFree(doc.ts(), doc.heap(), l, r1.block, r1.offset, 0);
    doc.Release();
    EXPECT_EQ(chain(), (std::vector<int>{9, 1, 3}));
    l = doc.Line(a.block, a.offset);
    StyleRunFree(doc.ts(), doc.heap(), l, 0, 0, 1);
    doc.Release();
    EXPECT_EQ(chain(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(RunSlotIsFree(doc.ts(), doc.heap(), doc.inst, r0.block, r0.offset));
    EXPECT_TRUE(RunSlotIsFree(doc.ts(), doc.heap(), doc.inst, r2.block, r2.offset));
    doc.Release();
}

TEST_F(PoolTest, FreeingAnObjectRunFreesItsRecord)
{
    BlockRef a = Insert(0, 0);
    BlockHandle object = BlockAlloc(doc.heap(), 12);
    TextLine* l = doc.Line(a.block, a.offset);
    BlockRef r;
    ASSERT_EQ(StyleRunLink(doc.window, doc.ts(), doc.inst, doc.heap(), l, 0, 0, 0, 0, &r.block, &r.offset, 1), 1);
    StyleRun* run = doc.Run(r.block, r.offset);
    run->type = 10;  // an input field
    run->wStyleLen = 1;
    // From here the run owns the record, so freeing the run must free the record too.
    run->object = object;
    l = doc.Line(a.block, a.offset);
    StyleRunFree(doc.ts(), doc.heap(), l, 0, 0, 1);
    doc.Release();
    EXPECT_EQ(BlockLock(doc.heap(), object), nullptr);
}

TEST_F(PoolTest, FreeingAPictureRunReleasesItsMetafileAndBitmap)
{
    BlockRef a = Insert(0, 0);
    HDC mdc = CreateMetaFileA(nullptr);
    ASSERT_TRUE(mdc);
    Rectangle(mdc, 0, 0, 10, 10);
    HMETAFILE meta = CloseMetaFile(mdc);
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, 64);
    doc.ts()->metaFiles = new MetaFileArray;
    doc.ts()->handles = new HandleArray;
    // Both handles are entered in the document's arrays as well as in the record. Counts of 0 at
    // the end show that freeing the run took them out of the arrays too.
    doc.ts()->metaFiles->Insert(&meta);
    doc.ts()->handles->Insert(&dib);
    BlockHandle record = BlockAlloc(doc.heap(), 48);
    auto p = (uint8_t*)BlockLock(doc.heap(), record);
    // The rest of the record is zero, so it names no handle other than the two stored below.
    memset(p, 0, 48);
    uint32_t m = (uint32_t)(uintptr_t)meta, d = (uint32_t)(uintptr_t)dib;
    // Copied bytewise because offset 10 is not aligned for a 32-bit value. Windows handles have 32
    // significant bits, so the narrowed value still names the object.
    memcpy(p + 10, &d, 4);  // the bitmap's bits
    memcpy(p + 24, &m, 4);  // the metafile
    BlockUnlock(doc.heap(), record);
    TextLine* l = doc.Line(a.block, a.offset);
    BlockRef r;
    ASSERT_EQ(StyleRunLink(doc.window, doc.ts(), doc.inst, doc.heap(), l, 0, 0, 0, 0, &r.block, &r.offset, 1), 1);
    StyleRun* run = doc.Run(r.block, r.offset);
    run->type = RunPicture;
    run->wStyleLen = 1;
    run->object = record;
    l = doc.Line(a.block, a.offset);
    StyleRunFree(doc.ts(), doc.heap(), l, 0, 0, 1);
    doc.Release();
    EXPECT_EQ(doc.ts()->metaFiles->Count(), 0);
    EXPECT_EQ(doc.ts()->handles->Count(), 0);
    EXPECT_EQ(BlockLock(doc.heap(), record), nullptr);
}

TEST_F(PoolTest, ReAllocRetryRoundsToSixteen)
{
    struct Case {
        uint32_t asked, blockSize;
    } cases[] = {{0, 20}, {1, 20}, {16, 20}, {17, 36}, {33, 52}};
    // The size asked for is rounded up to a multiple of 16, with 0 treated as 1, and the header
    // adds 4. So 17 becomes 32 + 4 = 36 and 33 becomes 48 + 4 = 52.
    for (const Case& c : cases) {
        BlockHandle h = BlockReAllocRetry(doc.window, doc.ts(), doc.heap(), 0, c.asked);
        ASSERT_NE(h, 0u);
        HeapSegment* s = SegmentFromHandle(doc.heap(), h);
        auto image = (const uint8_t*)GlobalLock(s->memory);
        // The low word of a handle is the block's offset in its segment, and the 4-byte header
        // lies just before it.
        EXPECT_EQ(((const HeapBlockHeader*)(image + (uint16_t)h - 4))->size, c.blockSize) << c.asked;
        GlobalUnlock(s->memory);
        BlockFree(doc.heap(), h);
    }
    BlockHandle h = BlockReAllocRetry(doc.window, doc.ts(), doc.heap(), 0, 10);
    EXPECT_EQ(BlockReAllocRetry(doc.window, doc.ts(), doc.heap(), h, 40), h);  // grown in place
    BlockFree(doc.heap(), h);
}

TEST_F(PoolTest, ReserveIsReleasedOnceOnTheFirstFailure)
{
    // Memory is short and the swap file is full: a new segment cannot be had.
    PagedHeapTestSetAvailable(1 << 20);
    PagedHeapTestFailSwapWrites(-1);
    doc.heap()->lowMemory = 1;
    // The first try fails, the reserve goes (code 1), the second try works.
    PagedHeapTestFailAllocs(1);
    BlockHandle a = BlockReAllocRetry(doc.window, doc.ts(), doc.heap(), 0, 16384);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(doc.ts()->reserve, nullptr);
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_MEMRESERVEFREED), 1);
    // Later failures find it gone: no code 1 again.
    parent.clear();
    // Two failures cover the first try and a retry, so the request cannot succeed on a second
    // attempt.
    PagedHeapTestFailAllocs(2);
    EXPECT_EQ(BlockReAllocRetry(doc.window, doc.ts(), doc.heap(), 0, 16384), 0u);
    codes = parent.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_MEMRESERVEFREED), 0);
    // With the reserve gone, a direct release has nothing to give back and answers 0.
    EXPECT_EQ(ReleaseMemoryReserve(doc.window, doc.ts()), 0);
}

TEST_F(PoolTest, CopyRulerList)
{
    struct Marker {
        int32_t px, units;
        uint8_t kind, extra;
    };
    // Builds a list block: the count in byte 0, one more byte, then 10 bytes for each marker
    // holding px, units, kind and extra. Marker 1 thus has its px at 12 and its kind at 20.
    auto make = [&](std::vector<Marker> markers) {
        BlockHandle h = BlockAlloc(doc.heap(), RulerListBytes((uint32_t)markers.size()));
        auto p = (uint8_t*)BlockLock(doc.heap(), h);
        p[0] = (uint8_t)markers.size();
        p[1] = 0x77;
        for (size_t i = 0; i < markers.size(); ++i) {
            memcpy(p + 2 + 10 * i, &markers[i].px, 4);
            memcpy(p + 6 + 10 * i, &markers[i].units, 4);
            p[10 + 10 * i] = markers[i].kind;
            p[11 + 10 * i] = markers[i].extra;
        }
        BlockUnlock(doc.heap(), h);
        return h;
    };
    TextLine line = {};
    EXPECT_EQ(CopyRulerList(nullptr, doc.heap(), &line), 0u);  // no list
    line.rulerList = make({{100, 200, 1, 9}});
    EXPECT_EQ(CopyRulerList(nullptr, doc.heap(), &line), 0u);  // flag clear
    line.flags = LineHasRuler;
    EXPECT_EQ(CopyRulerList(nullptr, doc.heap(), &line), line.rulerList);  // one marker: its own
    // Markers of kinds 4 and 5 are left out of a copy, so of these four only the ones at 300 and
    // 500 remain, in their order.
    line.rulerList = make({{100, 200, 4, 1}, {300, 600, 1, 2}, {400, 800, 5, 3}, {500, 900, 2, 4}});
    BlockHandle copy = CopyRulerList(nullptr, doc.heap(), &line);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(copy, line.rulerList);
    auto p = (const uint8_t*)BlockLock(doc.heap(), copy);
    EXPECT_EQ(p[0], 2);
    // The second header byte was 0x77 in the source; the copy has it cleared.
    EXPECT_EQ(p[1], 0);
    int32_t v;
    memcpy(&v, p + 2, 4);
    EXPECT_EQ(v, 300);
    memcpy(&v, p + 6, 4);
    EXPECT_EQ(v, 600);
    EXPECT_EQ(p[10], 1);
    EXPECT_EQ(p[11], 0);  // the extra byte is not copied
    memcpy(&v, p + 12, 4);
    EXPECT_EQ(v, 500);
    EXPECT_EQ(p[20], 2);
    BlockUnlock(doc.heap(), copy);
    line.rulerList = make({{1, 1, 4, 0}, {2, 2, 5, 0}});
    EXPECT_EQ(CopyRulerList(nullptr, doc.heap(), &line), 0u);  // nothing remains
    // A count beyond the block (a damaged stored document) is cut to the block.
    line.rulerList = make({{10, 10, 1, 0}, {20, 20, 2, 0}});
    auto q = (uint8_t*)BlockLock(doc.heap(), line.rulerList);
    q[0] = 200;
    BlockUnlock(doc.heap(), line.rulerList);
    // A block of 22 bytes has room for (22 - 2) / 10 = 2 markers, so the stored count of 200 is
    // cut to 2 and the copy is 22 bytes as well.
    EXPECT_EQ(BlockCapacity(doc.heap(), line.rulerList), 22u);
    copy = CopyRulerList(nullptr, doc.heap(), &line);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(BlockCapacity(doc.heap(), copy), 22u);
    p = (const uint8_t*)BlockLock(doc.heap(), copy);
    EXPECT_EQ(p[0], 2);
    BlockUnlock(doc.heap(), copy);
    EXPECT_EQ(BlockCapacity(doc.heap(), 0), 0u);
}

TEST(PoolHooks, NumberingAppliesAtLevel)
{
    // In these rows kinds 1 and 6 answer 1 when the level is 0 or the line's level is not above
    // it: line level 2 at level 3 applies, 4 at 3 does not. Kind 4 needs the line's level to be
    // strictly below, so 2 at 2 gives 0. Kinds 2, 3, 7 and 8 answer their own number, even with
    // line level 9 at level 1.
    struct Case {
        uint8_t kind, lineLevel, level, answer;
    } cases[] = {
        {0, 3, 1, 0}, {1, 0, 5, 1}, {1, 3, 0, 1}, {1, 2, 3, 1}, {1, 4, 3, 0}, {2, 9, 1, 2}, {3, 9, 1, 3},
        {4, 1, 0, 4}, {4, 1, 2, 4}, {4, 2, 2, 0}, {5, 3, 2, 0}, {7, 0, 1, 7}, {6, 3, 0, 1}, {6, 3, 3, 1},
        {6, 4, 3, 0}, {8, 4, 3, 8},
    };
    for (const Case& c : cases) {
        TextLine line = {};
        line.kind = c.kind;
        line.level = c.lineLevel;
        uint8_t out = 0xEE;
        EXPECT_EQ(NumberingAppliesAtLevel(nullptr, nullptr, &line, c.level, &out), c.answer)
            << "kind " << (int)c.kind << " line level " << (int)c.lineLevel << " level " << (int)c.level;
        // The line's level is written out whether or not the numbering applies.
        EXPECT_EQ(out, c.lineLevel);
    }
    int32_t a = 5, b = 6;
    // This query clears both values, while RulerListQueryAt below answers 0 as well but leaves its
    // arguments as they were.
    EXPECT_EQ(RulerListQuery(&a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    a = b = 7;
    EXPECT_EQ(RulerListQueryAt(&a, &b), 0);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(LineSplitHookNone(), 1);
    uint8_t level = 9;
    EXPECT_EQ(NumberingKindNone(&level), 0);
    EXPECT_EQ(level, 0);
}

}  // namespace
