// Delete and Backspace at the caret: one character, the line end (the next
// line joined up) or the line start (joined to the previous line), and the
// object at the caret.
#include "commands/delete.h"
#include "commands/caret_upkeep.h"
#include <string.h>
#include "commands/clipboard.h"
#include "commands/field_editor.h"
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

// Column text (the bytes between a column start mark and the next column end
// mark of a line) moved between two lines by Delete and Backspace.

// The first byte of the value in the line's text within [from, to), or -1.
int32_t FindByte(PagedHeap* heap, const TextLine& line, uint8_t value, uint16_t from, uint16_t to) {
    if (!line.text || to > line.UsedLen || from >= to) return -1;
    int32_t found = -1;
    if (auto t = (const uint8_t*)BlockLock(heap, line.text)) {
        if (auto p = (const uint8_t*)memchr(t + from, value, (size_t)(to - from))) found = (int32_t)(p - t);
        BlockUnlock(heap, line.text);
    }
    return found;
}

// The line's bytes before its closing byte (the document's last line ends
// with one that never moves).
uint16_t UsableLength(BlockRef ref, const TextLine& line) {
    return (uint16_t)(line.UsedLen - (IsLastLine(ref.block, ref.offset) && line.UsedLen ? 1 : 0));
}

// Makes the offset a run boundary of the line: a text run that holds both
// the byte before it and the byte at it is split there.  1, or 0 when no run
// slot could be had.
int RunBoundaryAt(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, uint16_t offset) {
    TextLine copy;
    if (!LoadLineCopy(ts, heap, inst, ref, &copy)) return 0;
    if (offset == 0 || offset >= copy.UsedLen) return 1;
    uint16_t start = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, &copy, (uint16_t)(offset - 1), &start, &rb, &ro);
    StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!r || !IsTextRun(r) || start >= offset || (uint32_t)start + r->wStyleLen <= offset) return 1;
    if (!SplitStyleRun(window, ts, inst, heap, &copy, rb, ro, (uint16_t)(offset - start))) return 0;
    return StoreLineCopy(ts, heap, inst, ref, copy) ? 1 : 0;
}

// Moves count bytes of the source line at the source offset, with the runs
// that cover them, into the destination line at the destination offset;
// both heights are measured again.  1, or 0 when memory ran out (nothing
// has moved then).
int MoveColumnText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef destination,
                   uint16_t destOffset, BlockRef source, uint16_t sourceOffset, uint16_t count) {
    if (count == 0) return 1;
    if (!RunBoundaryAt(window, ts, inst, heap, source, sourceOffset)) return 0;
    if (!RunBoundaryAt(window, ts, inst, heap, destination, destOffset)) return 0;
    return TextLineShiftRuns(window, ts, inst, heap, destination, source, destOffset, sourceOffset, count);
}

// Takes a line that holds nothing but its two column marks out of the
// document (never the permanent last line); the view's top moves to the
// given line when it was the removed one.
void RemoveMarkOnlyLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, BlockRef newTop) {
    TextLine line;
    if (IsLastLine(ref.block, ref.offset) || !LoadLineCopy(ts, heap, inst, ref, &line)) return;
    if (SameRef(inst->topLine, ref)) {
        inst->topLine = newTop;
        if (!SameRef(newTop, NextRef(line)) && inst->topLineNumber) --inst->topLineNumber;
    }
    int pageBreak = 0;
    uint32_t freed = TextLineFree(ts, heap, line.nextBlock, line.nextOffset, &pageBreak);
    AddDocHeight(inst, -(int32_t)(freed & 0xFFFF));
    DocLineCount(inst) -= 1;
}

// Column moves record no undo action; the actions already recorded would
// no longer find their characters, so the list starts again.
void ForgetUndoAfterColumnMove(TextStore* ts) {
    if (ts->undoList) ts->undoList->Clear();
}

// Delete on a column end mark at the caret: the next line's column text
// moves up in front of it.  1 done or nothing to do, 0 on failure.
int DeleteAtColumnEnd(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& L) {
    if (IsLastLine(inst->caretLine.block, inst->caretLine.offset)) return 1;
    BlockRef next = NextRef(L);
    TextLine N;
    if (!LoadLineCopy(ts, heap, inst, next, &N) || N.UsedLen == 0) return 1;
    int32_t start = FindByte(heap, N, AnchorColumnStart, 0, (uint16_t)(N.UsedLen - 1));
    if (start < 0) return 1;
    FirstModificationStep(window, inst);
    uint16_t column = inst->caretColumn;
    uint16_t from = (uint16_t)(start + 1);
    uint16_t usable = UsableLength(next, N);
    uint16_t count = 0;
    if (from < usable) {
        int32_t end = FindByte(heap, N, AnchorColumnEnd, from, usable);
        count = (uint16_t)((end < 0 ? usable : end) - from);
    }
    if (!MoveColumnText(window, ts, inst, heap, inst->caretLine, column, next, from, count)) return 0;
    if (TextLine* c = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset)) {
        if (column == start + 1) {
            // The caret line's own records keep their flags.
            const uint16_t own = LineHasRuler | LineHasParaText;
            c->flags = (uint16_t)((N.flags & ~own) | (c->flags & own));
        } else if (N.flags & LineHardEnd) {
            c->flags = (uint16_t)((c->flags | LineHardEnd) & ~LineContinues);
        }
    }
    TextLine after;
    if (start == 0 && LoadLineCopy(ts, heap, inst, next, &after) && after.UsedLen == 2)
        RemoveMarkOnlyLine(ts, inst, heap, next, NextRef(after));
    ForgetUndoAfterColumnMove(ts);
    return 1;
}

// Backspace after a column start mark: the caret line's column text moves up
// into the previous line's column, and the caret with it.  1 done, refused
// or nothing to do, 0 on failure.
int BackspaceAfterColumnStart(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& L) {
    if (inst->caretLineNumber == 0) return 1;
    BlockRef here = inst->caretLine, prevRef = PrevRef(L);
    TextLine P;
    if (!LoadLineCopy(ts, heap, inst, prevRef, &P)) return 0;
    if (Protected(inst, P)) {
        MessageBeep(0);
        return 1;
    }
    FirstModificationStep(window, inst);
    uint16_t column = inst->caretColumn;
    uint16_t usable = UsableLength(here, L);
    uint16_t count = 0;
    if (column < usable) {
        int32_t end = FindByte(heap, L, AnchorColumnEnd, column, usable);
        count = (uint16_t)((end < 0 ? usable : end) - column);
    }
    int32_t at = FindByte(heap, P, AnchorColumnEnd, 0, P.UsedLen);
    uint16_t into = at >= 0 ? (uint16_t)at : (uint16_t)(P.UsedLen ? P.UsedLen - 1 : 0);
    if (!MoveColumnText(window, ts, inst, heap, prevRef, into, here, column, count)) return 0;
    if (L.flags & LineHardEnd) {
        if (TextLine* p = LineCacheGet(ts, heap, inst, prevRef.block, prevRef.offset))
            p->flags = (uint16_t)((p->flags | LineHardEnd) & ~LineContinues);
    }
    inst->caretLine = prevRef;
    inst->caretColumn = into;
    inst->caretLineNumber -= 1;
    inst->caretLineY -= P.ascent + P.descent;
    if (inst->caretLineY < 0) inst->caretLineY = 0;
    TextLine after;
    if (column == 1 && LoadLineCopy(ts, heap, inst, here, &after) && after.UsedLen == 2)
        RemoveMarkOnlyLine(ts, inst, heap, here, prevRef);
    ForgetUndoAfterColumnMove(ts);
    return 1;
}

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
        // A field editor follows its text as its options ask: in height for a
        // field of several lines, in width for a data text without a limit.
        if (inst->flagsB & FlagB_FieldEditorWindow) {
            HGLOBAL self = View().EditorInstanceHandle(window);
            if (inst->flagsD & FlagD_FieldGrows) FitFieldEditorHeight(window, ts, inst, heap, printer);
            if (!View().EditorStillAlive(window, self)) return 0;
            if (inst->flagsC & FlagC_FieldWidens) FitFieldEditorWidth(window, ts, inst, heap, printer);
            if (!View().EditorStillAlive(window, self)) return 0;
        }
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
        if (atCaret == AnchorColumnEnd) {
            // In overwrite mode a column end mark stays as it is.
            if (!InsertMode(inst)) return 1;
            if (!DeleteAtColumnEnd(window, ts, inst, heap, L)) return 0;
            SyncFormat(window, ts, inst, heap, sel, printer);
            CaretXAgain(ts, inst, heap, printer);
            return AfterEdit(window, ts, inst, heap, sel, printer, true, entryLine, entryCount);
        }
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
        if (atCaret == AnchorColumnStart) {
            uint32_t number = inst->caretLineNumber;
            if (!BackspaceAfterColumnStart(window, ts, inst, heap, L)) return 0;
            if (inst->caretLineNumber == number) return 1;  // refused, or no line before
            SyncFormat(window, ts, inst, heap, sel, printer);
            CaretXAgain(ts, inst, heap, printer);
            joined = true;
        } else {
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
    }
    int32_t origin = inst->hOrigin;
    HGLOBAL self = View().EditorInstanceHandle(window);
    int result = AfterEdit(window, ts, inst, heap, sel, printer, joined, entryLine, entryCount);
    if (!EditorStillAliveIfAny(window, self)) return result;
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
