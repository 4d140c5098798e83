// The caret line read and changed directly, the caret placed on a line and
// column or at either end of the document, and a new line opened after the
// caret line.
//
// The caret line is reached through the line lock cache; a record is copied
// out before anything else may move the cache, and written back through a
// fresh address.
#include "editor/caret_display.h"
#include "editor/scroll.h"
#include "editor/caret_line.h"
#include <cstring>
#include "store/edit_instance.h"
#include "editor/line_paint.h"
#include "store/lx_notify_codes.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/view_update.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/long_pos.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/typing.h"

namespace {

// Walks are bounded, so a damaged line list cannot make one loop for ever.
constexpr uint32_t kMaxWalk = 0x7FFFFFFF;

// Both parts are widened before the sum, so a height can be subtracted from a window y and go
// below zero without wrapping.
int32_t Height(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }
// Either flag closes a page. GotoLine adds a page when it steps down off such a line and takes one
// away when it steps up onto it, so both directions agree on the page number.
bool EndsPage(const TextLine& l) { return (l.flags & (LinePageBreak | LinePageStart)) != 0; }
bool IsFirstLine(const TextLine& l) { return l.prevBlock == 0 && l.prevOffset == 0; }
bool Shown(const EditInstance* inst) { return (inst->flagsB & FlagB_MayDraw) != 0; }
bool FieldEditing(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }

// The first change tells the parent when it asked to. False when the parent
// destroyed the editor meanwhile.
bool MarkModified(HWND window, EditInstance* inst) {
    // The handle is fetched before the parent can react, because afterwards the window may be gone
    // and could no longer answer it. A null handle counts as alive.
    HGLOBAL self = EditorInstanceHandle(window);
    FirstModificationStep(window, inst);
    return !self || EditorStillAlive(window, self);
}


}  // namespace

// All refusals come before the copy, so an answer of 0 leaves the text as it was. The replaced
// span keeps its length, so UsedLen and the run lengths still fit and no re-layout is started.
int OverwriteAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, const uint8_t* bytes, uint16_t count) {
    // 1.
    BlockRef ref = inst->caretLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
    if (!bytes) return 0;
    if ((line.flags & LineProtected) && !(inst->flagsD & FlagD_ProtectedEditable)) return 0;
    // 2.
    int32_t limit = line.UsedLen;
    // The last line's final byte is the paragraph mark and is kept out of reach. With UsedLen 6
    // the limit is 5: at column 3 two bytes fit and three are refused.
    if (IsLastLine(ref.block, ref.offset)) --limit;
    // 3.
    if ((int32_t)inst->caretColumn + count > limit) return 0;
    // An empty write succeeds without paint or change mark, yet it has already passed the
    // protection and range checks, so a caret standing right of the limit still gives 0.
    if (count == 0) return 1;
    if (!line.text) return 0;
    // 4. Control bytes would stand for objects and tabs whose runs are not
    // there, or cover anchors whose runs stay: refused.
    for (uint16_t i = 0; i < count; ++i)
        if (bytes[i] < 0x20) return 0;
    auto text = (uint8_t*)BlockLock(heap, line.text);
    if (!text) return 0;
    uint8_t* at = text + inst->caretColumn;
    for (uint16_t i = 0; i < count; ++i) {
        // The covered bytes can be checked only while the text is locked, so this refusal has to
        // unlock before it leaves.
        if (at[i] < 0x20) {
            BlockUnlock(heap, line.text);
            return 0;
        }
    }
    memcpy(at, bytes, count);
    BlockUnlock(heap, line.text);
    // 5.
    HGLOBAL self = EditorInstanceHandle(window);
    PaintLines(window, nullptr, ts, inst, heap, sel, printer, ref.block, ref.offset, inst->caretLineY, 0,
               inst->caretLineNumber, 0, PAINT_ONE);
    // The bytes are already written, so the answer stays 1 even when the editor did not survive
    // the paint; inst must not be touched after that.
    if (!EditorStillAliveIfAny(window, self)) return 1;
    MarkModified(window, inst);
    return 1;
}

// The failures past the first check leave an empty string in the buffer. For a line of 10 bytes,
// from 4 and size 4, the 6 bytes available are cut to 3, the NUL goes to index 3 and the answer is
// 4. The last line's paragraph mark is copied like any other byte.
uint32_t GetLineText(TextStore* ts, EditInstance* inst, PagedHeap* heap, char* buffer, uint16_t size,
                     uint16_t from) {
    if (!buffer || size == 0) return 0;
    TextLine line;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) {
        buffer[0] = 0;
        return 0;
    }
    uint16_t len = line.UsedLen;
    if (from >= len || len == 0 || !line.text) {
        buffer[0] = 0;
        return 0;
    }
    auto text = (const char*)BlockLock(heap, line.text);
    if (!text) {
        buffer[0] = 0;
        return 0;
    }
    uint32_t n = (uint32_t)(len - from);
    if (n > (uint32_t)size - 1) n = (uint32_t)size - 1;
    memcpy(buffer, text + from, n);
    buffer[n] = 0;
    BlockUnlock(heap, line.text);
    return n + 1;
}

uint32_t GetLineLength(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t lineNumber) {
    int64_t steps = (int64_t)lineNumber - (int64_t)inst->caretLineNumber;
    if (steps > INT32_MAX) steps = INT32_MAX;
    if (steps < INT32_MIN) steps = INT32_MIN;
    uint16_t b = 0, o = 0;
    int32_t pages = 0;
    LongPos height;
    WalkLines(ts, inst, heap, (int32_t)steps, &b, &o, &pages, &height, 1);
    TextLine line;
    if (!ReadLine(ts, inst, heap, b, o, &line)) return 0;
    uint32_t length = line.UsedLen;
    // Widening keeps the highest line number from wrapping to 0 and matching an empty count. In a
    // document of 5 lines whose last has UsedLen 8, number 4 gives 7, while number 9 does not
    // match and gives 8.
    if ((uint64_t)lineNumber + 1 == DocLineCount(inst) && length > 0) --length;
    return length;
}

uint16_t GetCaretChars(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    TextLine line;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) return 0;
    uint8_t end = 0;
    // A line without a hard end leaves this at 0, so a caret at the end of a wrapped line reports
    // no character after it.
    if (line.flags & LineHardEnd) end = (line.flags & LineContinues) ? 10 : 13;
    uint32_t col = inst->caretColumn, len = line.UsedLen;
    uint8_t before = 0, after = 0;
    if (len > 0 && col <= len) {
        auto text = line.text ? (const uint8_t*)BlockLock(heap, line.text) : nullptr;
        if (!text) return 0;
        before = col > 0 ? text[col - 1] : 0;
        after = col < len ? text[col] : end;
        BlockUnlock(heap, line.text);
    } else if (col == len) {
        // Reached only for an empty line with the caret at column 0, since a line with text
        // handles its own end in the branch above.
        after = end;
    } else if (col == len + 1) {
        // One column past the end, the line end itself lies before the caret. Further right both
        // bytes stay 0.
        before = end;
    }
    // For the text "ab" with a paragraph end and the caret at column 2, before is 0x62 and after
    // is 13, which gives 0x0D62.
    return (uint16_t)((after << 8) | before);
}

int GetPageBreakFlag(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    TextLine line;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) return 0;
    return (line.flags & LinePageBreak) ? 1 : 0;
}

int TogglePageBreak(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer) {
    // 1. The line is read after the parent heard of the change.
    if (!MarkModified(window, inst)) return 0;
    BlockRef ref = inst->caretLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
    // 2, 3.
    if (line.flags & LinePageBreak) {
        // Both flags go, so the line no longer counts as the end of a page in any test of
        // EndsPage. The count is kept from dropping below zero.
        line.flags &= (uint16_t)~(LinePageBreak | LinePageStart);
        if (inst->pageCount > 0) --inst->pageCount;
    } else {
        line.flags |= LinePageBreak;
        // A line that already carried LinePageStart has its page counted, so the flag is exchanged
        // and pageCount stays. From 3 pages, a plain line gives 4 and such a line leaves 3.
        if (line.flags & LinePageStart) line.flags &= (uint16_t)~LinePageStart;
        else ++inst->pageCount;
    }
    // 4.
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &line, 0));
    TextLine* stored = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!stored) return 0;
    *stored = line;
    inst->caretHeight = (uint16_t)(line.ascent + line.descent);
    inst->flagsB |= FlagB_CaretWanted;
    // 5.
    SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, ref.block, ref.offset);
    // 6.
    HGLOBAL self = EditorInstanceHandle(window);
    PaintLines(window, nullptr, ts, inst, heap, sel, printer, ref.block, ref.offset, inst->caretLineY, 0,
               inst->caretLineNumber, 0, PAINT_DOWN);
    // The answer comes from the local copy, which remains valid when the instance is gone.
    if (!EditorStillAliveIfAny(window, self)) return (line.flags & LinePageBreak) ? 1 : 0;
    UpdateCaret(window, ts, inst, heap);
    UpdateStatusFields(window, inst);
    // 7.
    return (line.flags & LinePageBreak) ? 1 : 0;
}

// The flags are changed in place in the cached record, and the link to the next line is read from
// it before the next lookup can move the cache. The line count bounds the loop should the links
// run in a circle.
void SetAllLineEnds(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t paraEnds) {
    if (!MarkModified(window, inst)) return;
    BlockRef ref = FirstLineRef(ts, inst, heap);
    const uint32_t lines = DocLineCount(inst);
    for (uint32_t guard = 0; guard < lines && !IsLastLine(ref.block, ref.offset); ++guard) {
        TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!l) return;
        // The two flags are set as opposites, so no line is left with both. GetCaretChars then
        // reports 13 at these ends, or 0 after the other branch.
        if (paraEnds) l->flags = (uint16_t)((l->flags | LineHardEnd) & ~LineContinues);
        else l->flags = (uint16_t)((l->flags | LineContinues) & ~LineHardEnd);
        ref = BlockRef{l->nextBlock, l->nextOffset};
    }
}

int OpenLineAfterCaretLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                           const PrinterInfo* printer) {
    BlockRef ref = inst->caretLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
    // The snapshot holds the caret as it was before the move to the line's end, so it has to be
    // filled before that call.
    CaretSnapshot snapshot = {inst->caretColumn, inst->caretX, inst->caretLineNumber, (int16_t)inst->caretLineY,
                              inst->hOrigin};
    HGLOBAL self = EditorInstanceHandle(window);
    CaretToLineEnd(window, ts, inst, heap, sel, &snapshot, printer, ref.block, ref.offset, &line, 0);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    return TextSplitLine(window, ts, inst, heap, sel, printer, 1, 1, 0, 1);
}

// The walk works on copies in ref and cur, while line number, page and window y are updated step
// by step in the instance. A record that cannot be read ends the walk early on the last line
// reached, and the answer is still 1.
int GotoLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             const PrinterInfo* printer, uint16_t column, uint32_t lineNumber) {
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    const int32_t oldOrigin = inst->hOrigin;
    const int32_t oldY = inst->caretLineY;
    if (FieldEditing(inst)) return 0;
    // 2.
    uint32_t count = DocLineCount(inst);
    uint32_t target = lineNumber;
    // The test for a count of 0 avoids count - 1 wrapping to the highest number.
    if (count > 0 && target > count - 1) target = count - 1;
    BlockRef ref = inst->caretLine;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &cur)) return 0;
    bool repaintAll = false;
    const bool shown = Shown(inst);
    const int32_t viewHeight = inst->viewHeight;
    // 3. Forward.
    if (inst->caretLineNumber <= target) {
        for (uint32_t guard = 0; inst->caretLineNumber < target && guard < kMaxWalk; ++guard) {
            if (IsLastLine(ref.block, ref.offset)) break;
            BlockRef next{cur.nextBlock, cur.nextOffset};
            TextLine n;
            // The next record is read before any counter moves, so a failed read leaves number,
            // page and line in agreement.
            if (!ReadLine(ts, inst, heap, next.block, next.offset, &n)) break;
            if (EndsPage(cur)) ++inst->caretPage;
            if (shown && LineIsVisible(inst, &cur)) {
                // The next line starts below the line being left. With a view of 100 and lines of
                // 20, y goes 80, 100, and then 120 is refused: y stays at 100 and the view is
                // marked for repainting.
                int32_t y = inst->caretLineY + Height(cur);
                if (y > viewHeight) repaintAll = true;
                else inst->caretLineY = y;
            }
            ref = next;
            cur = n;
            ++inst->caretLineNumber;
        }
        // 4.
        if (shown && LineIsVisible(inst, &cur) && inst->caretLineY + Height(cur) > viewHeight) {
            // The line would hang over the lower edge, so it is lifted by its own height: in the
            // example above 100 becomes 80, the last full row.
            int32_t y = inst->caretLineY - Height(cur);
            inst->caretLineY = y < 0 ? 0 : y;
            repaintAll = true;
        }
        inst->caretColumn = column;
        // On the last line the caret may stand before the final character but not after it:
        // UsedLen 5 and column 9 give 4. On other lines the column is stored as asked, even right
        // of the text.
        if (IsLastLine(ref.block, ref.offset) && cur.UsedLen > 0 && column >= cur.UsedLen)
            inst->caretColumn = (uint16_t)(cur.UsedLen - 1);
    } else {
        // 5. Backward.
        for (uint32_t guard = 0; inst->caretLineNumber > target && guard < kMaxWalk; ++guard) {
            if (IsFirstLine(cur)) break;
            BlockRef prev{cur.prevBlock, cur.prevOffset};
            TextLine p;
            if (!ReadLine(ts, inst, heap, prev.block, prev.offset, &p)) break;
            ref = prev;
            cur = p;
            if (EndsPage(cur) && inst->caretPage > 0) --inst->caretPage;
            if (shown && LineIsVisible(inst, &cur)) {
                // Going up, y falls by the height of the line entered. From y 40 a line of 25
                // gives 15; from y 10 it does not fit, so it is put at the top edge and the view
                // repainted.
                if (inst->caretLineY < Height(cur)) {
                    inst->caretLineY = 0;
                    repaintAll = true;
                } else {
                    inst->caretLineY -= Height(cur);
                }
            }
            --inst->caretLineNumber;
        }
        inst->caretColumn = column;
    }
    inst->caretLine = ref;
    // 6.
    inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &cur, inst->caretColumn);
    if (!KeepCaretColumnVisible(inst)) repaintAll = true;
    // The record is looked up afresh because the calls above may have moved the cache.
    if (TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) {
        SyncCaretFormat(window, ts, inst, heap, sel, printer, l, ref.block, ref.offset, 1, 0);
        if (!EditorStillAliveIfAny(window, self)) return 1;
    }
    // 7.
    if (inst->flagsB & FlagB_Selection) {
        repaintAll = true;
        ClearSelRanges(window, inst, sel, 0);
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    }
    // 8.
    LongPosAddInt(&inst->caretLinePos, -(inst->caretLineY - oldY), &inst->caretLinePos);
    // 9.
    if (Shown(inst)) {
        if (inst->hOrigin != oldOrigin) {
            // The parent gets old minus new origin, cast to unsigned: a move from 0 to 50 is sent
            // as the bit pattern of -50.
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return 1;
            UpdateHScrollPos(window, inst);
        }
        if (repaintAll) {
            // The top line must be found again from the new caret line and y before the view is
            // drawn.
            CalcViewTopLine(ts, inst, heap);
            RepaintView(window, inst, 0);
            if (!EditorStillAliveIfAny(window, self)) return 1;
        } else {
            UpdateCaret(window, ts, inst, heap);
        }
        UpdateStatusFields(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return 1;
        UpdateVScrollPos(window, inst);
    }
    return 1;
}

LRESULT CaretJumpMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int toStart) {
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    if (inst->flagsB & FlagB_Selection) {
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        ClearSelRanges(window, inst, sel, 0);
        RepaintView(window, inst, 0);
        if (!EditorStillAliveIfAny(window, self)) return 0;
    }
    // 2.
    if (FieldEditing(inst)) return 0;
    const int32_t oldOrigin = inst->hOrigin;
    // 3.
    if (toStart) {
        // The start may be a hidden line. The search below then works on local copies, so when no
        // visible line is found the caret stays at the document's start.
        CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
        if (!EditorStillAliveIfAny(window, self)) return 0;
        TextLine line;
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line) &&
            !LineIsVisible(inst, &line)) {
            uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
            uint32_t number = inst->caretLineNumber;
            int16_t page = (int16_t)inst->caretPage;
            if (StepVisibleLine(ts, inst, heap, &b, &o, &number, &page, 1)) {
                inst->caretLine = {b, o};
                inst->caretLineNumber = number;
                inst->caretPage = (uint16_t)page;
                // The caret x follows the line it now stands on.
                if (ReadLine(ts, inst, heap, b, o, &line))
                    inst->caretX = CalcCaretX(ts, inst, heap, printer, b, o, &line, inst->caretColumn);
            }
        }
        // In this mode the view's top line is kept apart from the caret, so it has to be set here
        // for the view to begin at the caret line.
        if (inst->flagsD & FlagD_FreeScroll) {
            inst->topLine = inst->caretLine;
            inst->topLineNumber = inst->caretLineNumber;
        }
    } else {
        CaretToDocEnd(window, ts, inst, heap, sel, printer);
        if (!EditorStillAliveIfAny(window, self)) return 0;
    }
    // 4.
    KeepCaretColumnVisible(inst);
    RepaintView(window, inst, 0);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    if (Shown(inst)) {
        if (inst->hOrigin != oldOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return 0;
        }
        UpdateStatusFields(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return 0;
        UpdateHScrollPos(window, inst);
        UpdateVScrollPos(window, inst);
    }
    return 0;
}

