// A document's lifetime: the empty document with its heap, tables and the
// permanent last line; its teardown; and its replacement by a new one.
#include "store/document.h"
#include "store/view_link.h"
#include "store/undo_hooks.h"
#include "store/colour_table.h"
#include "store/containers.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/utilities.h"
#include "store/view_state_stack.h"
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include <new>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr uint32_t kLexaroVersion = 0x400DF;

// The printer description of an editor without one of its own.
PrinterInfo gPrinterCopy;

// Makes one pool block of `slots` slots of `size` bytes with every slot from
// `first` on marked free, and its one-entry table.
bool MakePool(PagedHeap* heap, HGLOBAL* table, uint32_t bytes, uint16_t slots, uint16_t size, uint16_t first,
              uint16_t freeSlots)
{
    *table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PoolBlockEntry));
    if (!*table) return false;
    BlockHandle block = BlockAlloc(heap, bytes);
    if (!block) return false;
    auto base = (uint8_t*)BlockLock(heap, block);
    if (!base) {
        BlockFree(heap, block);
        return false;
    }
    memset(base, 0, bytes);
    for (uint16_t s = first; s < slots; ++s) {
        uint16_t mark = kFreeSlotMark;
        memcpy(base + (uint32_t)s * size + 2, &mark, 2);
    }
    BlockUnlock(heap, block);
    auto entry = (PoolBlockEntry*)GlobalLock(*table);
    if (!entry) {
        BlockFree(heap, block);
        return false;
    }
    entry->block = block;
    entry->capacity = slots;
    entry->freeSlots = freeSlots;
    GlobalUnlock(*table);
    return true;
}

// The caret's format and item on the last line.  False when the editor went
// away while the parent heard of a change.
bool SyncLastLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer)
{
    HGLOBAL self = View().EditorInstanceHandle(window);
    TextLine* line = LineCacheGet(ts, heap, inst, 0, 0);
    if (!line) return true;
    SyncCaretFormat(window, ts, inst, heap, sel, printer, line, 0, 0, 1, 1);
    return !self || View().EditorStillAlive(window, self);
}

// A notification that the parent may answer by destroying the editor: false
// when the editor is gone.
bool NotifyAlive(HWND window, UINT code, EditInstance* inst, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
{
    HGLOBAL self = View().EditorInstanceHandle(window);
    View().NotifyParent(window, code, inst, a, b, c);
    return !self || View().EditorStillAlive(window, self);
}

// The extra selection ranges: the list after the first range.
void ClearExtraRanges(EditSelection* sel)
{
    if (!sel) return;
    SelRange* r = sel->first.next;
    for (unsigned guard = 0; r && guard < 0x100000; ++guard) {
        SelRange* next = r->next;
        free(r);
        r = next;
    }
    sel->first.next = nullptr;
}

// Records a shared document leaves in its owner's heap: every line's blocks,
// every object record and the pool blocks (the owner's heap outlives it).
void FreeSharedRecords(TextStore* ts, EditInstance* inst, PagedHeap* heap)
{
    PoolCacheRelease(ts, heap);
    PoolBlockEntry entry;
    for (uint16_t b = 0; b < inst->runBlockCount && RunPoolEntry(ts, inst, b, &entry); ++b) {
        auto base = (uint8_t*)BlockLock(heap, entry.block);
        if (!base) continue;
        for (uint16_t s = 1; s < entry.capacity && s < kRunSlots; ++s) {
            auto run = (StyleRun*)(base + (uint32_t)s * kRunSlotSize);
            if (run->nextOffset == kFreeSlotMark) continue;
            if (run->type >= RunLineDrawing && run->object) BlockFree(heap, run->object);
        }
        BlockUnlock(heap, entry.block);
        BlockFree(heap, entry.block);
    }
    for (uint16_t b = 0; b < inst->lineBlockCount && LinePoolEntry(ts, inst, b, &entry); ++b) {
        auto base = (uint8_t*)BlockLock(heap, entry.block);
        if (!base) continue;
        for (uint16_t s = 0; s < entry.capacity && s < kLineSlots; ++s) {
            auto line = (TextLine*)(base + (uint32_t)s * kLineSlotSize);
            if (line->nextOffset == kFreeSlotMark) continue;
            if (line->text) BlockFree(heap, line->text);
            if (line->paraText) BlockFree(heap, line->paraText);
            if ((line->flags & LineHasRuler) && line->rulerList) BlockFree(heap, line->rulerList);
        }
        BlockUnlock(heap, entry.block);
        BlockFree(heap, entry.block);
    }
    if (inst->creationStamp) BlockFree(heap, (BlockHandle)(uintptr_t)inst->creationStamp);
    if (inst->saveStamp) BlockFree(heap, (BlockHandle)(uintptr_t)inst->saveStamp);
    inst->creationStamp = nullptr;
    inst->saveStamp = nullptr;
}

}  // namespace

int DocumentInit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 PrinterInfo* printer)
{
    // 1. The insertion colour and style come back after the defaults.
    uint8_t savedColor = inst->insColor;
    uint8_t savedStyle = inst->insStyle;
    if (!printer) {
        if (gPrinterTable)
            gPrinterTable->GetInfo(inst->printerIndex, &gPrinterCopy);
        else
            memset(&gPrinterCopy, 0, sizeof gPrinterCopy);
        printer = &gPrinterCopy;
    }
    // 2. Document information.
    memset(inst->docInfo, 0, sizeof inst->docInfo);
    // 3. The heap, unless it belongs to another window.  Without a swap file
    // it works in memory and the document stays usable.
    if (!(inst->flagsC & FlagC_SharedDocument)) {
        if (!PagedHeapOpen(window, heap, kDocumentHeapData, 0)) {
            inst->flagsB &= (uint16_t)~FlagB_DocReady;
            if (!NotifyAlive(window, LXN_SWAPFILEFAILED, inst)) return 0;
        }
    }
    // 4. Save counter, version and creation stamp.
    inst->saveCounter = 1;
    inst->version = kLexaroVersion;
    BlockHandle stamp = 0;
    if (MakeDateTimeString(heap, &stamp)) inst->creationStamp = (HGLOBAL)(uintptr_t)stamp;
    // 5. The memory reserve, except in a field editor.
    if (!(inst->flagsB & FlagB_FieldEditorWindow)) {
        ts->reserve = GlobalAlloc(GMEM_MOVEABLE, kMemoryReserveBytes);
        if (!ts->reserve) return 0;
    }
    // 6. Advance and justification buffers.
    ts->advanceBuffer = (int32_t*)malloc(sizeof(int32_t) * kAdvanceEntries);
    ts->justifyTable = (JustifyEntry*)malloc(kJustifyEntryBytes * kJustifyEntries);
    if (!ts->advanceBuffer || !ts->justifyTable) return 0;
    // An empty justification table until a line is justified: the memory's
    // earlier contents never stand for stretched spaces.
    memset(ts->justifyTable, 0, kJustifyEntryBytes * kJustifyEntries);
    // 7. The font table.
    ts->fontTable = new (std::nothrow) FontTable;
    if (!ts->fontTable) return 0;
    ts->fontTable->FontTableInit(window, ts, inst, heap, 0);
    // 8. The owner editor: a header or footer pane's parent.
    int id = GetDlgCtrlID(window);
    bool pane = id == kHeaderPaneId || id == kFooterPaneId;
    inst->owner = pane ? GetParent(window) : window;
    inst->headerPane = nullptr;
    inst->footerPane = nullptr;
    // 9. The field table with its all-zero sentinel, except in a pane.
    if (!pane) {
        ts->fieldTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
        if (!ts->fieldTable) return 0;
        inst->fieldTableBytes = 10;
    }
    // 10. The undo list, only with the undo style; without one the editor
    // simply keeps no undo.
    ts->undoList = nullptr;
    if (inst->flagsD & FlagD_Undo) ts->undoList = Undo().Create(window, ts, inst, heap, sel);
    // 11. Tables made on first use.
    ts->viewStack = nullptr;
    ts->objects = nullptr;
    ts->handles = nullptr;
    ts->metaFiles = nullptr;
    // 12. Colours.
    if (!InitColorTable(ts, inst)) return 0;
    // 13. Buffer capacities.
    inst->advanceCapacity = (uint16_t)kAdvanceEntries;
    inst->justifyCapacity = (uint16_t)(kJustifyEntries - 1);
    ts->docBlocks[0] = ts->docBlocks[1] = nullptr;
    // 14. One line pool block (slot 0 is the last line) and one run pool block.
    ts->lockedLineTable = nullptr;
    ts->lockedLineBlock = nullptr;
    ts->lockedRunTable = nullptr;
    ts->lockedRunBlock = nullptr;
    ts->curLineBlock = ts->curRunBlock = 0;
    ts->lockedFieldText = 0;
    PoolHintsReset(ts);
    if (!MakePool(heap, &ts->lineTable, kLinePoolBytes, kLineSlots, kLineSlotSize, 1, kLineSlots - 1)) return 0;
    if (!MakePool(heap, &ts->runTable, kRunPoolBytes, kRunSlots, kRunSlotSize, 1, kRunSlots - 1)) return 0;
    inst->lineBlockCount = 1;
    inst->runBlockCount = 1;
    // 15. The last line holding the paragraph mark.
    BlockHandle text = BlockAlloc(heap, 16);
    if (!text) return 0;
    auto mark = (char*)BlockLock(heap, text);
    if (!mark) {
        BlockFree(heap, text);
        return 0;
    }
    memset(mark, 0, 16);
    mark[0] = inst->paraMarkChar;
    BlockUnlock(heap, text);
    TextLine* last = LineCacheGet(ts, heap, inst, 0, 0);
    if (!last) {
        BlockFree(heap, text);
        return 0;
    }
    memset(last, 0, sizeof *last);
    last->UsedLen = 1;
    last->flags = LineDisplay | LineHardEnd;
    last->text = text;
    PoolCacheRelease(ts, heap);
    // 16. The saved class cursor.
    if (inst->flagsB & FlagB_ApplySavedCursor) {
        SetClassLongPtrA(window, GCLP_HCURSOR, (LONG_PTR)inst->textCursor);
        inst->flagsB &= (uint16_t)~FlagB_ApplySavedCursor;
    }
    // 17. View state.
    inst->caretColumn = 0;
    inst->caretX = 0;
    inst->caretLineNumber = 0;
    inst->caretLine = kLastLine;
    inst->topLine = kLastLine;
    inst->topLineNumber = 0;
    inst->topLineY = 0;
    inst->caretLineY = 0;
    LongPosSetLong(&inst->viewTop, 0);
    LongPosSetLong(&inst->caretLinePos, 0);
    inst->viewCounter = 1;
    inst->flagsB = (uint16_t)((inst->flagsB & 0x32EA) | 0x0015);
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    inst->flagsD &= (uint16_t)~FlagD_Unused0080;
    inst->flagsC &= (uint16_t)~(FlagC_ObjectFrame | 0x0080);
    inst->flagsC |= FlagC_DocumentMade;
    inst->hOrigin = 0;
    inst->lineBlockCount = 1;
    inst->runBlockCount = 1;
    PoolHintsReset(ts);
    inst->insStyle = 0;
    inst->insColor = 0;
    inst->insFont = 0;
    inst->caretItemKind = 0;
    if (sel) {
        ClearExtraRanges(sel);
        memset(&sel->first, 0, sizeof sel->first);
    }
    // 18. Page set-up in printer pixels and document units.
    uint16_t upi = inst->unitsPerInch ? inst->unitsPerInch : (uint16_t)kvconv::kDefaultUnitsPerInch;
    inst->printWidthPx = printer->clip.right - printer->clip.left;
    inst->printHeightPx = printer->clip.bottom - printer->clip.top;
    inst->pageWidthPx = printer->pageX;
    inst->pageHeightPx = printer->pageY;
    inst->printWidthUnits = (uint16_t)kvconv::PixelsToUnits(inst->printWidthPx, printer->dpiX, upi);
    inst->printHeightUnits = (uint16_t)kvconv::PixelsToUnits(inst->printHeightPx, printer->dpiY, upi, true);
    inst->pageWidthUnits = (uint16_t)kvconv::PixelsToUnits(inst->pageWidthPx, printer->dpiX, upi);
    inst->pageHeightUnits = (uint16_t)kvconv::PixelsToUnits(inst->pageHeightPx, printer->dpiY, upi, true);
    // 19. Document format defaults; a reserve used up on the way fails too.
    if (!View().DocumentFormatInit(window, ts, inst, heap, printer, 0)) return 0;
    if (!(inst->flagsB & FlagB_FieldEditorWindow) && !ts->reserve) return 0;
    // 20. The caret's format on the last line: its first (empty) run.
    last = LineCacheGet(ts, heap, inst, 0, 0);
    if (!last || !PrepareCaretInsert(window, ts, inst, heap, last, 0)) {
        PoolCacheRelease(ts, heap);
        return 0;
    }
    last = LineCacheGet(ts, heap, inst, 0, 0);
    uint16_t height = last ? (uint16_t)(last->ascent + last->descent) : 0;
    inst->caretHeight = height;
    inst->insColor = savedColor;
    inst->insStyle = savedStyle;
    inst->caretItemState = 2;
    if (!SyncLastLine(window, ts, inst, heap, sel, printer)) return 0;
    PoolCacheRelease(ts, heap);
    LongPosSetLong(&inst->docHeight, height);
    // 21. The header and footer panes of the new document.
    if (inst->flagsE & FlagE_PanesAllowed) {
        HGLOBAL self = View().EditorInstanceHandle(window);
        View().RestoreOwnerFrame(window, inst);
        if (!View().EditorStillAlive(window, self)) return 0;
        View().CreateHeadFootPanes(window, ts, inst, heap);
        if (!View().EditorStillAlive(window, self)) return 0;
    }
    inst->flagsE &= (uint16_t)~FlagE_PaneMask;
    // 22. The parent hears of the new document.
    if (!NotifyAlive(window, LXN_FONTSCHANGED, inst)) return 0;
    if (!NotifyAlive(window, LXN_CHARFORMATCHANGED, inst)) return 0;
    if (!NotifyAlive(window, LXN_DOCCREATED, inst)) return 0;
    if (!NotifyAlive(window, LXN_DEFTABCHANGED, inst)) return 0;
    // 23. Only an editor window that still holds its instance goes on.
    if (!View().EditorInstanceHandle(window)) return 0;
    inst->rulerDataSent = 0;
    if (!SyncLastLine(window, ts, inst, heap, sel, printer)) return 0;
    PoolCacheRelease(ts, heap);
    View().SetPageBodyHeight(ts, inst, printer, 0, 0);
    // A new document has no page ends yet: the counters start again.
    inst->pageCount = 0;
    inst->caretPage = 0;
    inst->pagesReported = 0;
    BlockRef first = FirstLineRef(ts, inst, heap);
    View().SetReformatStart(inst, 0, 0, first.block, first.offset);
    return 1;
}

void DocumentFree(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap)
{
    // 1. The view's context back to the system font and no clip region.
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    if (dc) {
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SelectClipRgn(dc, nullptr);
    }
    // 2. The printer's contexts, unless a print job of the process runs.
    if (gRunningPrintJobs == 0 && gPrinterTable && inst->printerIndex != PRINTER_NOINDEX)
        gPrinterTable->DeleteDCs(inst->printerIndex);
    // 3. The view's two cached GDI objects.
    for (int i = 0; i < 2; ++i) {
        if (inst->cachedGdi[i]) DeleteObject(inst->cachedGdi[i]);
        inst->cachedGdi[i] = nullptr;
    }
    if (dc && !inst->outputDC) ReleaseDC(window, dc);
    // 4. Child editors: the field editor and the panes.
    HWND children[3] = {inst->fieldEditor, inst->headerPane, inst->footerPane};
    inst->flagsB |= FlagB_DestroyingChildren;
    for (HWND child : children)
        if (child && IsWindow(child)) DestroyWindow(child);
    inst->flagsB &= (uint16_t)~FlagB_DestroyingChildren;
    inst->fieldEditor = inst->headerPane = inst->footerPane = nullptr;
    inst->flagsE &= (uint16_t)~FlagE_PaneMask;
    if (inst->paneBar && IsWindow(inst->paneBar)) ShowWindow(inst->paneBar, SW_HIDE);
    // 5. Colours and buffers.
    free(ts->colorTable);
    ts->colorTable = nullptr;
    free(ts->advanceBuffer);
    ts->advanceBuffer = nullptr;
    free(ts->justifyTable);
    ts->justifyTable = nullptr;
    // 6. The table objects.
    if (ts->undoList) {
        Undo().Destroy(ts->undoList);
        ts->undoList = nullptr;
    }
    if (ts->fontTable) {
        // A shared document's font records live in the owner's heap.
        if ((inst->flagsC & FlagC_SharedDocument) && ts->fontTable->LockEntries()) {
            for (int16_t i = 0; i < ts->fontTable->count; ++i) {
                FontTableEntry* e = ts->fontTable->Entry((uint16_t)i);
                if (e && e->record) BlockFree(heap, e->record);
            }
            ts->fontTable->UnlockEntries();
        }
        ts->fontTable->FontTableFree();
        delete ts->fontTable;
        ts->fontTable = nullptr;
    }
    delete ts->viewStack;
    ts->viewStack = nullptr;
    delete ts->objects;
    ts->objects = nullptr;
    delete ts->handles;
    ts->handles = nullptr;
    delete ts->metaFiles;
    ts->metaFiles = nullptr;
    // 7. Global blocks.  A shared document gives its records back to the
    // owner's heap first, which lives on.
    if (ts->lockedFieldText) {
        BlockUnlock(heap, ts->lockedFieldText);
        ts->lockedFieldText = 0;
    }
    if (inst->flagsC & FlagC_SharedDocument)
        FreeSharedRecords(ts, inst, heap);
    else
        PoolCacheRelease(ts, heap);
    for (HGLOBAL& block : ts->docBlocks) {
        if (block) GlobalFree(block);
        block = nullptr;
    }
    // A header or footer pane uses its owner's field table.
    int id = GetDlgCtrlID(window);
    if (id == kHeaderPaneId || id == kFooterPaneId) ts->fieldTable = nullptr;
    HGLOBAL* blocks[4] = {&ts->reserve, &ts->fieldTable, &ts->runTable, &ts->lineTable};
    for (HGLOBAL* block : blocks) {
        if (*block) GlobalFree(*block);
        *block = nullptr;
    }
    inst->fieldTableBytes = 0;
    inst->lineBlockCount = inst->runBlockCount = 0;
    PoolHintsReset(ts);
    // 8. The heap and its swap file.
    if (!(inst->flagsC & FlagC_SharedDocument)) {
        inst->creationStamp = nullptr;
        inst->saveStamp = nullptr;
        if (!PagedHeapClose(heap)) View().NotifyParent(window, LXN_SWAPCLOSEFAILED, inst);
    }
}

void DocumentReset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer)
{
    // 1. Wait cursor; the horizontal origin before.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    int32_t origin = inst->hOrigin;
    // 2. An input field edited in place is stored back first; while that
    // cannot be done nothing is reset.
    HGLOBAL self = View().EditorInstanceHandle(window);
    if ((inst->flagsB & FlagB_FieldEditing) &&
        !View().CommitFieldEditor(window, ts, inst, heap, sel, printer, (inst->flagsA & FlagA_WordWrap) ? 1 : 0)) {
        if (!self || View().EditorStillAlive(window, self)) SetCursor(previous);
        return;
    }
    if (self && !View().EditorStillAlive(window, self)) return;
    // 3. The old document goes, a new one comes.
    DocumentFree(window, ts, inst, heap);
    if (self && !View().EditorStillAlive(window, self)) return;
    if (!DocumentInit(window, ts, inst, heap, sel, printer)) {
        if (self && !View().EditorStillAlive(window, self)) return;
        SetCursor(previous);
        inst->flagsB &= (uint16_t)~FlagB_DocReady;
        View().NotifyParent(window, LXN_DOCINITFAILED, inst);
        return;
    }
    // 4. Repaint and the status fields.
    InvalidateRect(window, nullptr, TRUE);
    View().NoOpHook(window, ts, inst, heap);
    View().UpdateStatusFields(window, inst);
    // 5. Scrolling reports.
    if (inst->hOrigin != origin) {
        int32_t change = inst->hOrigin - origin;
        if (!NotifyAlive(window, LXN_HSCROLLED, inst, (uint32_t)inst->hOrigin, inst->viewWidth, (uint32_t)change))
            return;
        if (inst->flagsB & FlagB_OwnHScroll) SetScrollPos(window, SB_HORZ, inst->hOrigin, TRUE);
    }
    if (inst->flagsB & FlagB_OwnVScroll) SetScrollPos(window, SB_VERT, 0, TRUE);
    // 6. An open preview shows the new document.
    if (inst->preview && IsWindow(inst->preview)) View().RepaintPreview(inst);
    SetCursor(previous);
}
