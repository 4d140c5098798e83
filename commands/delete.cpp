// Delete and Backspace at the caret: one character, the line end (the next
// line joined up) or the line start (joined to the previous line), and the
// object at the caret.
#include "commands/delete.h"
#include "commands/caret_upkeep.h"
#include <string.h>
#include "commands/clipboard.h"
#include "commands/undo.h"
#include <new>
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/view_link.h"

namespace {

bool Protected(const EditInstance* inst, const TextLine& line) {
    return (line.flags & LineProtected) && !(inst->flagsD & FlagD_ProtectedEditable);
}

bool InsertMode(const EditInstance* inst) { return (inst->flagsA & FlagA_InsertMode) != 0; }

// Removes count bytes at the column of the caret line, with the runs that
// cover them.  Text blocks keep 16-byte steps; an empty line keeps no block.
// A shrink that cannot be made keeps the larger block.  1, or 0 when a run
// could not be had.
}  // namespace

int RemoveLineBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, uint16_t column,
                    uint16_t count) {
    TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!line || column + count > line->UsedLen) return 0;
    if (uint8_t* t = (uint8_t*)BlockLock(heap, line->text)) {
        memmove(t + column, t + column + count, (size_t)line->UsedLen - column - count);
        BlockUnlock(heap, line->text);
    }
    line->UsedLen = (uint16_t)(line->UsedLen - count);
    if (line->UsedLen == 0 && line->text) {
        BlockFree(heap, line->text);
        line->text = 0;
    } else if (line->text && (line->UsedLen & 15) == 0) {
        BlockHandle shrunk = BlockReAllocRetry(window, ts, heap, line->text, line->UsedLen);
        line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!line) return 0;
        if (shrunk) line->text = shrunk;
    }
    return DeleteStyleRun(window, ts, inst, heap, line, column, (int16_t)-(int32_t)count, 1);
}

// Joins the upper line into the lower one: the upper line's text, `pad`
// blanks and the lower line's text end up in the lower line's record, the
// upper line's runs in front of the lower line's; the upper record is freed.
// 1, or 0 when the text block could not grow (nothing changed then).
int JoinLines(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef upper, BlockRef lower,
             uint16_t pad) {
    TextLine U, N;
    if (!LoadLineCopy(ts, heap, inst, upper, &U) || !LoadLineCopy(ts, heap, inst, lower, &N)) return 0;
    uint32_t head = (uint32_t)U.UsedLen + pad;
    uint32_t total = head + N.UsedLen;
    if (head) {
        BlockHandle grown = BlockReAllocRetry(window, ts, heap, N.text, total);
        if (!grown) return 0;
        N.text = grown;
        auto t = (uint8_t*)BlockLock(heap, N.text);
        auto u = U.UsedLen ? (const uint8_t*)BlockLock(heap, U.text) : nullptr;
        if (t) {
            memmove(t + head, t, N.UsedLen);
            if (u) memcpy(t, u, U.UsedLen);
            memset(t + U.UsedLen, ' ', pad);
        }
        if (u) BlockUnlock(heap, U.text);
        if (t) BlockUnlock(heap, N.text);
        if (TextLine* l = LineCacheGet(ts, heap, inst, lower.block, lower.offset)) l->text = N.text;
    }
    // The runs: the upper line's chain (its last run grown by the blanks) in
    // front of the lower line's; an upper line without text gives none.
    TextLine* u = LineCacheGet(ts, heap, inst, upper.block, upper.offset);
    if (!u) return 0;
    if (pad && !DeleteStyleRun(window, ts, inst, heap, u, U.UsedLen, (int16_t)pad, 0)) return 0;
    u = LineCacheGet(ts, heap, inst, upper.block, upper.offset);
    if (!u) return 0;
    if (head == 0) {
        for (unsigned guard = 0; u && u->firstRunOffset && guard < 0x10000; ++guard) {
            StyleRunFree(ts, heap, u, 0, 0, 1);
            u = LineCacheGet(ts, heap, inst, upper.block, upper.offset);
        }
    }
    if (!u) return 0;
    uint16_t firstBlock = u->firstRunBlock, firstOffset = u->firstRunOffset;
    uint16_t lastBlock = 0, lastOffset = 0;
    if (firstOffset) {
        uint16_t rb = firstBlock, ro = firstOffset;
        for (unsigned guard = 0; ro && guard < 0x10000; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            lastBlock = rb;
            lastOffset = ro;
            rb = r->nextBlock;
            ro = r->nextOffset;
        }
        if (StyleRun* last = RunCacheGet(ts, heap, inst, lastBlock, lastOffset)) {
            last->nextBlock = N.firstRunBlock;
            last->nextOffset = N.firstRunOffset;
        }
    }
    u = LineCacheGet(ts, heap, inst, upper.block, upper.offset);
    if (u) {
        u->firstRunBlock = 0;
        u->firstRunOffset = 0;
        if (u->text) BlockFree(heap, u->text);
        u->text = 0;
        u->UsedLen = 0;
    }
    TextLine* n = LineCacheGet(ts, heap, inst, lower.block, lower.offset);
    if (!n) return 0;
    if (firstOffset) {
        n->firstRunBlock = firstBlock;
        n->firstRunOffset = firstOffset;
    }
    n->UsedLen = (uint16_t)total;
    if (firstOffset) {
        MergeStyleRuns(ts, heap, n, lastBlock, lastOffset);
        n = LineCacheGet(ts, heap, inst, lower.block, lower.offset);
        if (!n) return 0;
    }
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, n, 0));
    // The view's top line never names a freed record.
    if (SameRef(inst->topLine, upper)) inst->topLine = lower;
    int pageBreak = 0;
    uint32_t freed = TextLineFree(ts, heap, lower.block, lower.offset, &pageBreak);
    AddDocHeight(inst, -(int32_t)(freed & 0xFFFF));
    DocLineCount(inst) -= 1;
    return 1;
}

namespace {

int RemoveBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t column, uint16_t count) {
    return RemoveLineBytes(window, ts, inst, heap, inst->caretLine, column, count);
}

// The common end of every deletion: reflow or repaint, the scroll box.
int AfterEdit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, bool joined, uint32_t entryLine, uint32_t entryCount) {
    uint16_t reflowed = 0;
    if (inst->flagsA & FlagA_WordWrap) {
        reflowed = ReflowLines(window, ts, inst, heap, sel, printer, 0);
        if (reflowed == kReflowFailed) return 0;
    }
    if (!reflowed) {
        View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                                inst->caretLine.offset);
        View().RepaintView(window, inst, joined ? 1 : 0);
    }
    if (inst->caretLineNumber != entryLine || DocLineCount(inst) != entryCount) View().UpdateVScrollPos(window, inst);
    View().UpdateCaret(window, ts, inst, heap);
    return 1;
}

bool LeftAlignedWrapped(const EditInstance* inst, const TextLine& line) {
    return (line.flags & LineAlignMask) == LineAlignLeft && (inst->flagsA & FlagA_WordWrap);
}

// The picture at the caret copied to the clipboard before it goes.
void CutPictureFirst(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer);

}  // namespace

int DeleteCharForward(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* given, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    uint32_t entryLine = inst->caretLineNumber, entryCount = DocLineCount(inst);
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    if (Protected(inst, L)) {
        MessageBeep(0);
        return 1;
    }
    bool last = IsLastLine(inst->caretLine.block, inst->caretLine.offset);
    uint16_t usable = (uint16_t)(L.UsedLen - (last && L.UsedLen ? 1 : 0));
    uint16_t column = inst->caretColumn;
    bool joined = false;
    if (column < usable) {
        uint8_t atCaret = 0;
        if (auto t = (const uint8_t*)BlockLock(heap, L.text)) {
            atCaret = t[column];
            BlockUnlock(heap, L.text);
        }
        if (atCaret == AnchorPicture) {
            bool shift = GetKeyState(VK_SHIFT) < 0;
            if (shift == ((inst->flagsD & FlagD_CutOnDelete) != 0)) CutPictureFirst(window, ts, inst, heap, sel, printer);
            FirstModificationStep(window, inst);
            return DeleteObjectAtCaret(window, ts, inst, heap, sel, printer, record, 0);
        }
        if (atCaret == AnchorField || atCaret == AnchorObject || atCaret == AnchorColumnStart) return 1;
        if (atCaret == AnchorColumnEnd) return 1;  // column text is not moved between lines here
        FirstModificationStep(window, inst);
        if (!InsertMode(inst) && column + 1 < L.UsedLen) {
            // Overwrite mode: the character becomes a blank.
            if (auto t = (uint8_t*)BlockLock(heap, L.text)) {
                t[column] = ' ';
                BlockUnlock(heap, L.text);
            }
        } else {
            if (UndoRecording(ts, inst, record)) UndoListAdd(ts, new (std::nothrow) UndoDeleteChar(atCaret));
            if (!RemoveBytes(window, ts, inst, heap, column, 1)) return 0;
            SyncFormat(window, ts, inst, heap, sel, printer);
        }
    } else {
        if (!InsertMode(inst) || last) return 1;
        FirstModificationStep(window, inst);
        BlockRef next = NextRef(L);
        TextLine N;
        if (!LoadLineCopy(ts, heap, inst, next, &N)) return 0;
        if (L.flags & (LinePageBreak | LinePageStart)) {
            if (inst->pageCount) --inst->pageCount;
        }
        uint16_t pad = 0;
        bool nextHasText = N.UsedLen > (IsLastLine(next.block, next.offset) ? 1 : 0);
        if (L.UsedLen || nextHasText) {
            if (column > L.UsedLen && nextHasText) pad = (uint16_t)(column - L.UsedLen);
            if (UndoRecording(ts, inst, record)) UndoListAdd(ts, new (std::nothrow) UndoJoinLines(0, pad));
        }
        if (!JoinLines(window, ts, inst, heap, inst->caretLine, next, pad)) return 0;
        inst->caretLine = next;
        if (!pad && column > L.UsedLen) inst->caretColumn = column;
        SyncFormat(window, ts, inst, heap, sel, printer);
        joined = true;
    }
    TextLine now;
    if (LoadLineCopy(ts, heap, inst, inst->caretLine, &now) && !LeftAlignedWrapped(inst, now))
        CaretXAgain(ts, inst, heap, printer);
    return AfterEdit(window, ts, inst, heap, sel, printer, joined, entryLine, entryCount);
}

int DeleteCharBackward(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* given, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    uint32_t entryLine = inst->caretLineNumber, entryCount = DocLineCount(inst);
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    if (Protected(inst, L)) {
        MessageBeep(0);
        return 1;
    }
    bool last = IsLastLine(inst->caretLine.block, inst->caretLine.offset);
    uint16_t textEnd = (uint16_t)(L.UsedLen - (last && L.UsedLen ? 1 : 0));
    uint16_t column = inst->caretColumn;
    bool joined = false;
    if (column != 0 && column <= textEnd) {
        uint16_t start, rb, ro;
        FindStyleRun(ts, heap, &L, (uint16_t)(column - 1), &start, &rb, &ro);
        StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
        uint16_t type = r ? r->type : (uint16_t)RunText;
        if (type == RunPicture) {
            inst->caretColumn = (uint16_t)(column - 1);
            bool shift = GetKeyState(VK_SHIFT) < 0;
            if (shift == ((inst->flagsD & FlagD_CutOnDelete) != 0)) CutPictureFirst(window, ts, inst, heap, sel, printer);
            FirstModificationStep(window, inst);
            return DeleteObjectAtCaret(window, ts, inst, heap, sel, printer, record, 1);
        }
        if (type == RunLineDrawing || type == RunObject || type >= RunFieldFirst) return 1;
    }
    if (column > textEnd) {
        // Virtual space: the caret moves back by one blank.
        FirstModificationStep(window, inst);
        inst->caretColumn = (uint16_t)(column - 1);
        CaretXAgain(ts, inst, heap, printer);
        View().UpdateCaret(window, ts, inst, heap);
        return 1;
    }
    if (column == 0) {
        if (inst->caretLineNumber == 0) return 1;
        BlockRef prevRef = PrevRef(L);
        TextLine P;
        if (!LoadLineCopy(ts, heap, inst, prevRef, &P)) return 0;
        if (Protected(inst, P)) {
            MessageBeep(0);
            return 1;
        }
        FirstModificationStep(window, inst);
        if (P.flags & (LinePageBreak | LinePageStart)) {
            if (inst->caretPage) --inst->caretPage;
        }
        int32_t prevHeight = P.ascent + P.descent;
        if (!InsertMode(inst)) {
            inst->caretLine = prevRef;
            inst->caretLineNumber -= 1;
            inst->caretColumn = P.UsedLen;
            inst->caretLineY -= prevHeight;
            if (inst->caretLineY < 0) inst->caretLineY = 0;
            CaretXAgain(ts, inst, heap, printer);
            SyncFormat(window, ts, inst, heap, sel, printer);
            return AfterEdit(window, ts, inst, heap, sel, printer, true, entryLine, entryCount);
        }
        if (TextLine* c = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset)) {
            if ((P.flags & LineHasRuler) && P.rulerList && !(c->flags & LineHasRuler)) {
                c->rulerList = P.rulerList;
                c->flags |= LineHasRuler;
            }
            if (P.flags & LinePageBreak) {
                if ((c->flags & (LinePageBreak | LinePageStart)) && inst->pageCount) --inst->pageCount;
                c->flags = (uint16_t)((c->flags | LinePageBreak) & ~LinePageStart);
            } else if ((P.flags & LinePageStart) && inst->pageCount) {
                --inst->pageCount;
            }
        }
        inst->caretColumn = P.UsedLen;
        uint32_t number = inst->caretLineNumber;
        if (UndoRecording(ts, inst, record)) UndoListAdd(ts, new (std::nothrow) UndoJoinLines(1, 0));
        if (!JoinLines(window, ts, inst, heap, prevRef, inst->caretLine, 0)) {
            inst->caretColumn = 0;
            return 0;
        }
        inst->caretLineNumber = number - 1;
        inst->caretLineY -= prevHeight;
        if (inst->caretLineY < 0) inst->caretLineY = 0;
        SyncFormat(window, ts, inst, heap, sel, printer);
        CaretXAgain(ts, inst, heap, printer);
        joined = true;
    } else {
        uint8_t atCaret = 0;
        if (auto t = (const uint8_t*)BlockLock(heap, L.text)) {
            atCaret = t[column - 1];
            BlockUnlock(heap, L.text);
        }
        if (atCaret == AnchorColumnStart) return 1;  // column text is not moved between lines here
        FirstModificationStep(window, inst);
        if (!InsertMode(inst) && column < textEnd) {
            inst->caretColumn = (uint16_t)(column - 1);
            if (auto t = (uint8_t*)BlockLock(heap, L.text)) {
                t[column - 1] = ' ';
                BlockUnlock(heap, L.text);
            }
        } else {
            if (UndoRecording(ts, inst, record)) UndoListAdd(ts, new (std::nothrow) UndoBackspaceChar(atCaret));
            if (!RemoveBytes(window, ts, inst, heap, (uint16_t)(column - 1), 1)) return 0;
            inst->caretColumn = (uint16_t)(column - 1);
            SyncFormat(window, ts, inst, heap, sel, printer);
        }
        CaretXAgain(ts, inst, heap, printer);
    }
    int32_t origin = inst->hOrigin;
    int result = AfterEdit(window, ts, inst, heap, sel, printer, joined, entryLine, entryCount);
    if (View().KeepCaretColumnVisible(inst) || inst->hOrigin != origin) {
        View().RepaintView(window, inst, 1);
        View().UpdateHScrollPos(window, inst);
        View().NotifyParent(window, LXN_HSCROLLED, inst);
    }
    return result;
}

int DeleteObjectAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* given, int record, int caretAfter) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    uint32_t entryLine = inst->caretLineNumber, entryCount = DocLineCount(inst);
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    if (Protected(inst, L)) {
        MessageBeep(0);
        return 1;
    }
    FirstModificationStep(window, inst);
    uint16_t column = inst->caretColumn;
    if (column >= L.UsedLen) return 1;
    if (!InsertMode(inst) && column + 1 < L.UsedLen) {
        if (auto t = (uint8_t*)BlockLock(heap, L.text)) {
            t[column] = ' ';
            BlockUnlock(heap, L.text);
        }
    } else {
        // Only pictures are recorded, with a copy of their record.
        if (UndoRecording(ts, inst, record)) {
            uint16_t start, rb, ro;
            FindStyleRun(ts, heap, &L, column, &start, &rb, &ro);
            StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
            if (r && r->type == RunPicture && r->object) {
                BlockHandle object = r->object;
                PictureObject copy;
                bool have = false;
                if (auto po = (const PictureObject*)BlockLock(heap, object)) {
                    copy = *po;
                    have = true;
                    BlockUnlock(heap, object);
                }
                if (have) UndoListAdd(ts, new (std::nothrow) UndoDeletePicture(copy, caretAfter));
            }
        }
        if (!RemoveBytes(window, ts, inst, heap, column, 1)) return 0;
        SyncFormat(window, ts, inst, heap, sel, printer);
    }
    TextLine now;
    if (LoadLineCopy(ts, heap, inst, inst->caretLine, &now) && !LeftAlignedWrapped(inst, now))
        CaretXAgain(ts, inst, heap, printer);
    return AfterEdit(window, ts, inst, heap, sel, printer, false, entryLine, entryCount);
}

namespace {

void CutPictureFirst(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer) {
    inst->caretItemKind = RunPicture;
    HGLOBAL text = nullptr, native = nullptr, rtf = nullptr, metafilePict = nullptr, dib = nullptr;
    HBITMAP bitmap = nullptr;
    // A failed copy does not stop the deletion.
    if (CopySelection(window, ts, inst, heap, sel, printer, &text, &native, &rtf, &bitmap, &metafilePict, &dib, 0))
        SetClipboardBlocks(window, inst, native, text, rtf, bitmap, metafilePict, dib);
}

}  // namespace
