// Document lifetime: the empty document, its teardown and its replacement,
// a document kept in another window's heap, and the failures reported.
#include "tests/store/doc_fixture.h"
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "store/lx_notify_codes.h"
#include "host/kvvm60.h"
#include "store/colour_table.h"
#include "store/font_table.h"

namespace {

// Follows documents from creation to release and checks what they leave in the instance, in the
// heap, on disk and with the parent window. The DocumentTest cases call the store functions
// directly through DocWindow, while the EditorDocument cases reach the same paths by creating and
// destroying real editor windows. ParentRecorder keeps the notification codes in the order they
// came, so the sequence is tested as well as the state. Swap files are judged by whether their
// path exists, and use of a shared heap by comparing segment counts and free bytes before and
// after.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override { PagedHeapTestReset(); }
    void TearDown() override
    {
        // A failed ASSERT leaves a test at once, perhaps with allocation or file failures still
        // switched on, so both are put back before the documents are freed.
        PagedHeapTestReset();
        HostVmTestFailOpen(FALSE);
        // The pane goes first, because its records may lie in doc's heap and its window may be a
        // child of doc's. A null lineTable means that the test already freed the document or never
        // made one.
        for (DocWindow* d : {&pane, &doc}) {
            if (d->inst && d->inst->store.lineTable) d->Free();
            d->Destroy();
        }
    }
    // The codes the parent heard since the last clear, without the status
    // reports that accompany every view update.
    std::vector<UINT> Codes()
    {
        std::vector<UINT> out;
        for (UINT c : parent.codes())
            if (c != LXN_STATUSCHANGED) out.push_back(c);
        return out;
    }
    bool HeapOk(PagedHeap* heap)
    {
        char reason[200];
        bool ok = PagedHeapCheck(heap, reason, sizeof reason);
        EXPECT_TRUE(ok) << reason;
        return ok;
    }

    ParentRecorder parent;
    DocWindow doc;
    DocWindow pane;
};

TEST_F(DocumentTest, EmptyDocumentHasThePermanentLastLine)
{
    doc.Create(parent.hwnd(), kEditorId);
    // Notices from Create are dropped, so the list below belongs to Init alone.
    parent.clear();
    ASSERT_EQ(doc.Init(), 1);
    EditInstance* inst = doc.inst;
    // The parent hears of the defaults and of the new document, in order.
    EXPECT_EQ(Codes(), (std::vector<UINT>{LXN_FORMATDEFAULTS, LXN_FONTSCHANGED, LXN_CHARFORMATCHANGED,
                                          LXN_DOCCREATED, LXN_DEFTABCHANGED}));
    // The last line alone, linked to itself, holding the paragraph mark.
    TextLine last = *doc.Line(0, 0);
    EXPECT_EQ(last.nextBlock, 0);
    EXPECT_EQ(last.nextOffset, 0);
    EXPECT_EQ(last.prevBlock, 0);
    EXPECT_EQ(last.prevOffset, 0);
    EXPECT_EQ(last.UsedLen, 1);
    EXPECT_EQ(last.flags, LineDisplay | LineHardEnd);
    EXPECT_EQ(last.level, 0);
    EXPECT_EQ(last.kind, 0);
    EXPECT_EQ(last.rulerList, 0u);
    EXPECT_EQ(last.paraText, 0u);
    ASSERT_NE(last.text, 0u);
    auto text = (const uint8_t*)BlockLock(doc.heap(), last.text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text[0], 0xA4);
    BlockUnlock(doc.heap(), last.text);
    // Its text block holds 16 bytes (a 20-byte block with its header).
    HeapSegment* seg = SegmentFromHandle(doc.heap(), last.text);
    // The low word of a block handle is the offset of the block's data in its segment, and the
    // header lies in the four bytes before that. The size kept there includes the header: 16 + 4 =
    // 20.
    auto image = (const uint8_t*)GlobalLock(seg->memory);
    EXPECT_EQ(((const HeapBlockHeader*)(image + (uint16_t)last.text - 4))->size, 20);
    GlobalUnlock(seg->memory);
    // One zero-length run in the insertion format covers the (empty) text
    // before the mark; the line's height comes from the default font.
    ASSERT_NE(last.firstRunOffset, 0);
    StyleRun run = *doc.Run(last.firstRunBlock, last.firstRunOffset);
    EXPECT_EQ(run.nextOffset, 0);
    EXPECT_EQ(run.type, RunText);
    EXPECT_EQ(run.wStyleLen, 0);
    EXPECT_EQ(run.font, (int16_t)inst->insFont);
    EXPECT_GT(last.ascent + last.descent, 0);
    EXPECT_EQ(inst->caretHeight, last.ascent + last.descent);
    // With a single line, the height of the document is the height of that line.
    EXPECT_EQ(LongPosValue(inst->docHeight), last.ascent + last.descent);
    doc.Release();
    // One block in each pool: slot 0 of the line block is the last line,
    // slot 0 of the run block is never used and slot 1 is the last line's run.
    EXPECT_EQ(inst->lineBlockCount, 1);
    EXPECT_EQ(inst->runBlockCount, 1);
    PoolBlockEntry lines, runs;
    ASSERT_TRUE(LinePoolEntry(doc.ts(), inst, 0, &lines));
    ASSERT_TRUE(RunPoolEntry(doc.ts(), inst, 0, &runs));
    EXPECT_EQ(lines.capacity, 431);
    // Only the last line is taken: 431 - 1 = 430. The run block is short of two slots, the unused
    // slot 0 and the one run: 1365 - 2 = 1363.
    EXPECT_EQ(lines.freeSlots, 430);
    EXPECT_EQ(runs.capacity, 1365);
    EXPECT_EQ(runs.freeSlots, 1363);
    EXPECT_TRUE(LineSlotIsFree(doc.ts(), doc.heap(), inst, 0, 38));
    EXPECT_FALSE(LineSlotIsFree(doc.ts(), doc.heap(), inst, 0, 0));
    doc.Release();
    // Tables and state of a new document.
    EXPECT_TRUE(inst->store.reserve);
    EXPECT_EQ(GlobalSize(inst->store.reserve), 8192u);
    EXPECT_TRUE(inst->store.fieldTable);
    EXPECT_EQ(inst->fieldTableBytes, 10u);
    EXPECT_EQ(inst->colorCount, 16);
    ASSERT_TRUE(inst->store.fontTable);
    EXPECT_GE(inst->store.fontTable->count, 1);
    // The default format: the insertion font is the default face at 10 points.
    FontTable* fonts = inst->store.fontTable;
    // The entry is read only between LockEntries and UnlockEntries. It stores the face as an atom,
    // so the name has to be fetched before it can be compared.
    ASSERT_TRUE(fonts->LockEntries());
    FontTableEntry* entry = fonts->Entry(inst->insFont);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size, LX_DEFAULT_FONT_SIZE);
    char face[64] = "";
    GetAtomNameA(entry->face, face, sizeof face);
    EXPECT_STREQ(face, LX_DEFAULT_FONT_FACE);
    fonts->UnlockEntries();
    EXPECT_EQ(inst->defTabWidthUnits, LX_DEFAULT_TAB_UNITS);
    EXPECT_EQ(inst->unitsPerInch, LX_DEFAULT_UNITS);
    EXPECT_TRUE(inst->store.advanceBuffer);
    EXPECT_TRUE(inst->store.justifyTable);
    EXPECT_EQ(inst->advanceCapacity, 128);
    EXPECT_EQ(inst->justifyCapacity, 128);
    EXPECT_EQ(inst->owner, doc.window);
    // FlagB_Modified is in the mask but not in the expected value, so a new document must count as
    // unmodified. Bits outside the mask are left open.
    EXPECT_EQ(inst->flagsB & (FlagB_MayDraw | FlagB_DocReady | FlagB_CaretWanted | FlagB_Modified),
              FlagB_MayDraw | FlagB_DocReady | FlagB_CaretWanted);
    EXPECT_TRUE(inst->flagsC & FlagC_DocumentMade);
    EXPECT_EQ(inst->saveCounter, 1u);
    EXPECT_EQ(inst->version, 0x400DFu);
    EXPECT_TRUE(inst->creationStamp);
    EXPECT_EQ(inst->caretLine.block, 0);
    EXPECT_EQ(inst->caretLine.offset, 0);
    // Its heap has an "LX" swap file in the temporary directory.
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    // rfind with start position 0 can match only at the very beginning, so this is a test for the
    // prefix.
    EXPECT_EQ(std::string(inst->ownHeap.swapName).rfind(std::string(dir) + "LX", 0), 0u)
        << inst->ownHeap.swapName;
    EXPECT_NE(GetFileAttributesA(inst->ownHeap.swapName), INVALID_FILE_ATTRIBUTES);
    HeapOk(doc.heap());
}

TEST_F(DocumentTest, FreeReleasesEverythingAndDeletesTheSwapFile)
{
    doc.Create(parent.hwnd(), kEditorId);
    ASSERT_EQ(doc.Init(), 1);
    // The path is copied before Free, so that the test still knows which file has to be gone.
    std::string swap = doc.inst->ownHeap.swapName;
    parent.clear();
    doc.Free();
    TextStore* ts = doc.ts();
    // Free must leave null pointers, not just release the memory: TearDown looks at lineTable to
    // decide whether the document still needs freeing.
    EXPECT_EQ(ts->fontTable, nullptr);
    EXPECT_EQ(ts->colorTable, nullptr);
    EXPECT_EQ(ts->lineTable, nullptr);
    EXPECT_EQ(ts->runTable, nullptr);
    EXPECT_EQ(ts->reserve, nullptr);
    EXPECT_EQ(ts->fieldTable, nullptr);
    EXPECT_EQ(ts->advanceBuffer, nullptr);
    EXPECT_EQ(ts->justifyTable, nullptr);
    EXPECT_EQ(ts->lockedLineBlock, nullptr);
    EXPECT_EQ(doc.inst->ownHeap.segments, nullptr);
    EXPECT_EQ(doc.inst->ownHeap.totalCount, 0);
    EXPECT_EQ(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(parent.notes.empty());  // no code 8
}

TEST_F(DocumentTest, ResetMakesANewEmptyDocument)
{
    doc.Create(parent.hwnd(), kEditorId);
    ASSERT_EQ(doc.Init(), 1);
    EditInstance* inst = doc.inst;
    // A second line before the last one, and a moved view.
    uint16_t nb, no;
    ASSERT_EQ(TextLineInsertBefore(doc.window, doc.ts(), inst, doc.heap(), 0, 0, 0, 0, &nb, &no), 1);
    doc.Release();
    // The view is moved by writing the field directly, so no scroll notice is sent for it.
    inst->hOrigin = 50;
    inst->flagsB |= FlagB_Modified;
    std::string oldSwap = inst->ownHeap.swapName;
    std::vector<int> changes;
    // The amount is read from the instance while the notice is being delivered, the moment at
    // which a parent would look at it. Going back from 50 to 0 gives 0 - 50 = -50.
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_HSCROLLED) changes.push_back(inst->notifyHChange);
        return 0;
    };
    parent.clear();
    // Reset is called on a living document without a Free before it, so it has to release the old
    // one itself.
    DocumentReset(doc.window, doc.ts(), inst, doc.heap(), &inst->selection, nullptr);
    std::vector<UINT> codes = Codes();
    // These are the five codes of a first Init in the same order, followed by the scroll notice.
    std::vector<UINT> want = {LXN_FORMATDEFAULTS, LXN_FONTSCHANGED, LXN_CHARFORMATCHANGED,
                              LXN_DOCCREATED,     LXN_DEFTABCHANGED, LXN_HSCROLLED};
    EXPECT_EQ(codes, want);
    EXPECT_EQ(changes, std::vector<int>{-50});
    EXPECT_EQ(inst->hOrigin, 0);
    TextLine* last = doc.Line(0, 0);
    ASSERT_TRUE(last);
    // Zero links mean that the last line is alone again, so the line inserted above is gone.
    EXPECT_EQ(last->nextOffset, 0);
    EXPECT_EQ(last->prevOffset, 0);
    EXPECT_EQ(last->UsedLen, 1);
    doc.Release();
    EXPECT_FALSE(inst->flagsB & FlagB_Modified);
    EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
    // The old path must be gone while the present one exists, so the new document cannot have
    // taken over the old file.
    EXPECT_EQ(GetFileAttributesA(oldSwap.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(inst->ownHeap.swapName), INVALID_FILE_ATTRIBUTES);
    HeapOk(doc.heap());
    // Without a moved view there is no code 28.
    parent.clear();
    DocumentReset(doc.window, doc.ts(), inst, doc.heap(), &inst->selection, nullptr);
    // The last wanted code is the scroll notice. The origin is 0 already after the first reset, so
    // everything before it is still expected.
    want.pop_back();
    EXPECT_EQ(Codes(), want);
}

TEST_F(DocumentTest, DocumentInAnotherWindowsHeapLeavesItsSwapFileAlone)
{
    doc.Create(parent.hwnd(), kEditorId);
    ASSERT_EQ(doc.Init(), 1);
    PagedHeap* owner = doc.heap();
    std::string swap = owner->swapName;
    // The segment count, the free bytes and the number of file opens are noted before the pane
    // exists, as the measure for what it leaves behind.
    uint16_t segments = owner->totalCount;
    uint32_t freeBefore = 0;
    for (HeapSegment* s = owner->segments; s; s = s->next) freeBefore += s->freeBytes;
    DWORD opens = HostVmTestOpenCalls();

    pane.Create(doc.window, kHeaderPaneId, 0, owner);
    ASSERT_EQ(pane.Init(), 1);
    EXPECT_EQ(HostVmTestOpenCalls(), opens);  // no swap file opened
    // The pane's own heap stays as zero-filled as Create made it, since its `heap` points at the
    // owner's.
    EXPECT_EQ(pane.inst->ownHeap.segmentSize, 0);
    EXPECT_GE(owner->totalCount, segments);
    EXPECT_EQ(pane.ts()->fieldTable, nullptr);  // a header pane has no field table
    // The owner is the document window that the pane is a child of, whereas a main document names
    // its own window here.
    EXPECT_EQ(pane.inst->owner, doc.window);
    TextLine* paneLast = pane.Line(0, 0);
    ASSERT_TRUE(paneLast);
    EXPECT_EQ(paneLast->UsedLen, 1);
    pane.Release();
    HeapOk(owner);

    pane.Free();
    EXPECT_EQ(HostVmTestOpenCalls(), opens);  // nor deleted
    EXPECT_STREQ(owner->swapName, swap.c_str());
    EXPECT_NE(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES);
    // The pane's records went back to the owner's heap.
    uint32_t freeAfter = 0;
    for (HeapSegment* s = owner->segments; s; s = s->next) freeAfter += s->freeBytes;
    // Segments added for the pane stay in the heap after Free, but must be entirely free, at 16388
    // bytes each. With two new ones, the free bytes must have grown by 32776; any less means that
    // a block was not given back.
    EXPECT_EQ(freeAfter, freeBefore + (owner->totalCount - segments) * 16388u)
        << "the pane left blocks in the owner's heap";
    HeapOk(owner);
    // The owner's document is untouched.
    TextLine* last = doc.Line(0, 0);
    ASSERT_TRUE(last);
    auto text = (const uint8_t*)BlockLock(owner, last->text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text[0], 0xA4);
    BlockUnlock(owner, last->text);
    doc.Release();
}

TEST_F(DocumentTest, WithoutSwapFileTheDocumentWorksInMemory)
{
    doc.Create(parent.hwnd(), kEditorId);
    parent.clear();
    HostVmTestFailOpen(TRUE);
    int made = doc.Init();
    HostVmTestFailOpen(FALSE);
    ASSERT_EQ(made, 1);
    std::vector<UINT> codes = Codes();
    ASSERT_FALSE(codes.empty());
    // The failed swap file is reported before the notices about the defaults and the new document.
    EXPECT_EQ(codes[0], (UINT)LXN_SWAPFILEFAILED);
    EXPECT_TRUE(doc.inst->flagsB & FlagB_DocReady);
    // A negative swapFile stands for no open file. Free has to cope with that too, and below it
    // must do so without a notice.
    EXPECT_LT(doc.inst->ownHeap.swapFile, 0);
    parent.clear();
    doc.Free();
    EXPECT_TRUE(parent.notes.empty());
}

TEST_F(DocumentTest, FieldEditorWindowHasNoReserveAndABlankMark)
{
    doc.Create(parent.hwnd(), kFieldEditorId, FlagB_FieldEditorWindow, nullptr, ' ');
    ASSERT_EQ(doc.Init(), 1);
    EXPECT_EQ(doc.ts()->reserve, nullptr);
    TextLine* last = doc.Line(0, 0);
    auto text = (const char*)BlockLock(doc.heap(), last->text);
    ASSERT_TRUE(text);
    // The byte comes from paraMarkChar, which Create was given as a blank here, and not from a
    // fixed mark.
    EXPECT_EQ(text[0], ' ');
    BlockUnlock(doc.heap(), last->text);
    doc.Release();
}

TEST_F(DocumentTest, OutOfMemoryFailsInitAndFreeCleansUp)
{
    doc.Create(parent.hwnd(), kEditorId);
    parent.clear();
    // Allocations fail only during Init. They work again before Free, so what follows tests the
    // clean-up of a half-made document and not a second shortage.
    PagedHeapTestFailAllocs(-1);
    EXPECT_EQ(doc.Init(), 0);
    PagedHeapTestFailAllocs(0);
    std::vector<UINT> codes = Codes();
    // The notice only has to be among the codes; its place is left open.
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)LXN_OPFAILED), codes.end());
    std::string swap = doc.inst->ownHeap.swapName;
    doc.Free();
    EXPECT_EQ(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DocumentTest, WindowThatLostItsInstanceFailsInit)
{
    doc.Create(parent.hwnd(), kEditorId);
    // The instance itself is still alive through doc.inst. Only the way to it from the window is
    // cut, and Init must notice that and return 0.
    SetWindowLongPtrA(doc.window, 0, 0);
    EXPECT_EQ(doc.Init(), 0);
    // The handle is put back so that TearDown finds the window as Create left it.
    SetWindowLongPtrA(doc.window, 0, (LONG_PTR)doc.handle);
}

}  // namespace

namespace {

// The instance of a real editor window, locked while the view lives.
struct Locked {
    // `h` has to be declared before `inst`: members are initialised in order of declaration, and
    // the lock on `inst` uses `h`.
    HGLOBAL h;
    EditInstance* inst;
    explicit Locked(HWND w) : h((HGLOBAL)GetWindowLongPtrA(w, 0)), inst((EditInstance*)GlobalLock(h)) {}
    ~Locked()
    {
        // A null `inst` means that the lock did not succeed, so there is nothing to unlock.
        if (inst) GlobalUnlock(h);
    }
};

// Adds up the free bytes of every segment in the chain. Taken before and after a pane's life, the
// two sums show whether its blocks came back.
uint32_t FreeBytes(PagedHeap* heap)
{
    uint32_t n = 0;
    for (HeapSegment* s = heap->segments; s; s = s->next) n += s->freeBytes;
    return n;
}

TEST(EditorDocument, PaneOverTheOwnersHeapNeverTouchesTheSwapFile)
{
    ParentRecorder parent;
    HWND owner = CreateWindowA("KV60VeveRazuDizi", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent.hwnd(),
                               (HMENU)(INT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(owner);
    PagedHeap* heap;
    std::string swap;
    uint32_t freeBefore;
    uint16_t segments;
    {
        Locked o(owner);
        ASSERT_TRUE(o.inst);
        heap = o.inst->heap;
        // The heap is a member of the owner's instance, so the owner has to outlive the pane that
        // uses it.
        EXPECT_EQ(heap, &o.inst->ownHeap);
        swap = heap->swapName;
        TextLine* last = LineCacheGet(&o.inst->store, heap, o.inst, 0, 0);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->UsedLen, 1);
        PoolCacheRelease(&o.inst->store, heap);
        freeBefore = FreeBytes(heap);
        segments = heap->totalCount;
    }
    EXPECT_NE(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES);
    DWORD opens = HostVmTestOpenCalls();
    // The style asks for a document in a heap that belongs to someone else, and the last argument
    // hands that heap over.
    HWND pane = CreateWindowA("KV60VeveRazuDizi", "", WS_CHILD | LXS_SHAREDHEAP, 0, 0, 300, 50, owner,
                              (HMENU)(INT_PTR)kHeaderPaneId, GetModuleHandleA(nullptr), heap);
    ASSERT_TRUE(pane);
    {
        Locked p(pane);
        ASSERT_TRUE(p.inst);
        EXPECT_EQ(p.inst->heap, heap);
        EXPECT_EQ(p.inst->store.fieldTable, nullptr);
        EXPECT_GT(heap->totalCount, segments);  // its pools live in the owner's heap
    }
    DestroyWindow(pane);
    EXPECT_EQ(HostVmTestOpenCalls(), opens);  // never opened nor deleted a file
    EXPECT_NE(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES);
    {
        Locked o(owner);
        // New segments may remain, each with all of its 16388 bytes free; the blocks in the older
        // ones must be back to the earlier sum.
        EXPECT_EQ(FreeBytes(heap), freeBefore + (heap->totalCount - segments) * 16388u);
        char reason[200];
        EXPECT_TRUE(PagedHeapCheck(heap, reason, sizeof reason)) << reason;
    }
    // The same path that survived the pane must disappear with its owner.
    DestroyWindow(owner);
    EXPECT_EQ(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(EditorDocument, EditorWithoutMemoryForItsDocumentReportsAndCleansUp)
{
    ParentRecorder parent;
    PagedHeapTestReset();
    PagedHeapTestFailAllocs(-1);
    HWND editor = CreateWindowA("KV60VeveRazuDizi", "", WS_CHILD, 0, 0, 300, 200, parent.hwnd(),
                                (HMENU)(INT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
    // Allocation works again before the first assertion, so an early exit from the test cannot
    // leave it failing for others.
    PagedHeapTestReset();
    ASSERT_TRUE(editor);  // the window exists without a usable document
    std::vector<UINT> codes = parent.codes();
    // `at` gives the index of the first occurrence, or codes.size() if there is none. Both codes
    // are therefore checked against the size before their order is compared; otherwise a missing
    // second code would look like a late one.
    auto at = [&](UINT code) { return std::find(codes.begin(), codes.end(), code) - codes.begin(); };
    ASSERT_LT(at(LXN_OPFAILED), (long)codes.size());
    ASSERT_LT(at(LXN_DOCINITFAILED), (long)codes.size());
    EXPECT_LT(at(LXN_OPFAILED), at(LXN_DOCINITFAILED));
    std::string swap;
    {
        Locked e(editor);
        ASSERT_TRUE(e.inst);
        EXPECT_FALSE(e.inst->flagsB & FlagB_DocReady);
        // The name is copied out while the window still exists, because the instance goes with it.
        swap = e.inst->ownHeap.swapName;
    }
    DestroyWindow(editor);
    // There is a file to look for only if creation got as far as naming one.
    if (!swap.empty()) { EXPECT_EQ(GetFileAttributesA(swap.c_str()), INVALID_FILE_ATTRIBUTES); }
}

}  // namespace
