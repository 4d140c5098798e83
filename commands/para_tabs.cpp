// Paragraph tab stops and indents.
#include "commands/para_tabs.h"
#include <string.h>
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/edit_instance.h"
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/tab_stops.h"

namespace {

// Bounds each walk along the line links. The walks normally stop earlier, at a paragraph end, the
// permanent last line or a line that fails to load.
constexpr uint32_t kMaxWalk = 0x7FFFFFFF;

// A hard end closes a paragraph only without LineContinues; a line carrying both flags belongs to
// the same paragraph as its successor.
bool EndsParagraph(const TextLine& l) { return (l.flags & LineHardEnd) && !(l.flags & LineContinues); }
// The zero reference names the permanent last line. As a previous link it also stops the upward
// walk in RulerListApplyToParagraph.
bool IsPermanentLast(BlockRef r) { return r.block == 0 && r.offset == 0; }

bool CaretLine(const ParaContext& c, TextLine* out) {
    return LoadLineCopy(c.ts, c.heap, c.inst, c.inst->caretLine, out);
}

// The handle counts as a ruler list only while LineHasRuler is set; a nonzero rulerList without
// the flag is treated as no list.
BlockHandle ListOf(const TextLine& l) { return (l.flags & LineHasRuler) ? l.rulerList : 0; }

void MarkModified(const ParaContext& c) { FirstModificationStep(c.window, c.inst); }

void AnnounceRulerData(const ParaContext& c) {
    TextLine l;
    if (CaretLine(c, &l)) NotifyRulerData(c.window, c.ts, c.inst, c.heap, &l);
}

// Needed after a change of tabs or indents: the caret keeps its column, but the x of that column
// may have moved. If the line cannot be loaded, the old x stays.
void RecomputeCaretX(const ParaContext& c) {
    TextLine l;
    if (!CaretLine(c, &l)) return;
    c.inst->caretX = CalcCaretX(c.ts, c.inst, c.heap, c.printer, c.inst->caretLine.block, c.inst->caretLine.offset,
                                &l, c.inst->caretColumn);
}

void RepaintIfDrawn(const ParaContext& c) {
    if (c.inst->flagsB & FlagB_MayDraw) RepaintView(c.window, c.inst, 0);
}

// The horizontal origin moved while the change ran: the parent hears of it.
void TellHScroll(const ParaContext& c, int32_t oldOrigin) {
    if (c.inst->hOrigin == oldOrigin) return;
    // The distance is old minus new: an origin going from 300 to 120 reports 180. A move the other
    // way is negative and travels as its unsigned bit pattern.
    NotifyParent(c.window, LXN_HSCROLLED, c.inst, (uint32_t)(oldOrigin - c.inst->hOrigin));
    UpdateHScrollPos(c.window, c.inst);
}

// A locked ruler list of the caret line, re-read after every allocation.
struct LockedList {
    // Handle 0 is allowed and gives a null list with nothing to unlock. The pointer holds only for
    // the object's scope, so callers close that scope before they resize the block and take a new
    // lock afterwards.
    PagedHeap* heap;
    BlockHandle handle;
    RulerList* list;
    LockedList(PagedHeap* h, BlockHandle b) : heap(h), handle(b), list(b ? (RulerList*)BlockLock(h, b) : nullptr) {}
    ~LockedList() { if (list) BlockUnlock(heap, handle); }
    uint32_t Count() const { return RulerListMarkerCount(list); }
};

}  // namespace

// With a selection over several lines, the caret line fields are moved from paragraph to
// paragraph, because the callbacks find their paragraph through them. Wrapping and drawing are off
// meanwhile and are made up for once at the end.
int32_t ApplyToSelectedParas(const ParaContext& given, ParaCallback callback, ParaChangeRequest* rq) {
    PrinterInfo info;
    MeasurePrinterInfo(given.inst, given.printer, &info);
    ParaContext c = given;
    // The copied context points at the local measurements, so callbacks get a non-null printer
    // even when the caller passed null. The pointer is good only during this call.
    c.printer = &info;
    EditInstance* inst = c.inst;
    int32_t origin = inst->hOrigin;
    const SelRange& range = c.sel->first;
    // A selection that starts and ends on the same line cannot reach a second paragraph and takes
    // the short path.
    bool several = (inst->flagsB & FlagB_Selection) && range.anchorLine != range.caretLine;
    if (!several) {
        int32_t answer = callback(c, rq);
        KeepCaretColumnVisible(inst);
        if (inst->flagsB & FlagB_MayDraw) {
            if (inst->hOrigin != origin) RepaintView(c.window, inst, 0);
            TellHScroll(c, origin);
        }
        return answer;
    }
    BlockRef caret = inst->caretLine;
    uint32_t caretNumber = inst->caretLineNumber;
    uint16_t caretPage = inst->caretPage;
    // wrap and draw keep the bit itself, not a truth value, so a plain OR restores the former
    // state and leaves a flag that was off still off.
    uint16_t wrap = inst->flagsA & FlagA_WordWrap;
    uint16_t draw = inst->flagsB & FlagB_MayDraw;
    inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    // The move callbacks overwrite their record with results. Without a fresh copy before each
    // call, the second paragraph would take the first one's output as its input. What the caller
    // finally reads is the result of the last call, for the caret paragraph.
    TabMoveRecord tabCopy = {};
    IndentMoveRecord indentCopy = {};
    if (rq->tabMove) tabCopy = *rq->tabMove;
    if (rq->indentMove) indentCopy = *rq->indentMove;
    auto call = [&]() {
        if (rq->tabMove) *rq->tabMove = tabCopy;
        if (rq->indentMove) *rq->indentMove = indentCopy;
        return callback(c, rq);
    };
    uint32_t A = range.anchorLine;
    uint16_t a = range.anchorColumn;
    uint32_t C = caretNumber;
    TextLine l;
    if (A < C) {
        // Backward from the line above the caret: each paragraph end met is
        // the last line of an earlier paragraph the selection touches.
        BlockRef at = caret;
        uint32_t n = C;
        for (uint32_t guard = 0; n > A && guard < kMaxWalk; ++guard) {
            if (!LoadLineCopy(c.ts, c.heap, inst, at, &l)) break;
            at = BlockRef{l.prevBlock, l.prevOffset};
            --n;
            if (!LoadLineCopy(c.ts, c.heap, inst, at, &l)) break;
            inst->caretLine = at;
            inst->caretLineNumber = n;
            if (EndsParagraph(l)) call();
        }
    } else if (A > C) {
        BlockRef at = caret;
        uint32_t n = C;
        // Stays false until the end of the caret's own paragraph has been passed, so that
        // paragraph is not handled here and again by the final call.
        bool pending = false;
        uint32_t start = 0;
        for (uint32_t guard = 0; n < A && guard < kMaxWalk; ++guard) {
            if (!LoadLineCopy(c.ts, c.heap, inst, at, &l)) break;
            // The link is taken from the copy before the callback runs, so the walk does not
            // depend on what the callback stores in the line.
            BlockRef next{l.nextBlock, l.nextOffset};
            if (EndsParagraph(l)) {
                if (pending) {
                    inst->caretLine = at;
                    inst->caretLineNumber = n;
                    call();
                }
                pending = true;
                // The paragraph after this end begins on the next line; the test after the loop
                // uses this to see how far the anchor reaches into it.
                start = n + 1;
            }
            if (IsPermanentLast(at)) break;
            at = next;
            ++n;
        }
        // The loop stops before the anchor line, so the paragraph holding the anchor is decided
        // here. If it began above the anchor line it is touched. If it begins on that line and the
        // anchor is at column 0, nothing of it is selected and it is skipped, unless it is the
        // permanent last line.
        if (pending && n == A && LoadLineCopy(c.ts, c.heap, inst, at, &l)) {
            inst->caretLine = at;
            inst->caretLineNumber = n;
            if (start < A || (start == A && a > 0 && !EndsParagraph(l)) || (start == A && IsPermanentLast(at)))
                call();
        }
    }
    // The caret fields must be back before the last call, which works on the caret paragraph and
    // supplies the answer for the whole operation.
    inst->caretLine = caret;
    inst->caretLineNumber = caretNumber;
    inst->caretPage = caretPage;
    int32_t answer = call();
    // The callbacks ran with wrapping off and so did not re-fit their lines. One ReflowSelection
    // now covers them all; without wrapping only the caret's x has to be worked out again.
    inst->flagsA |= wrap;
    if (wrap) {
        inst->flagsB |= FlagB_NotifyHeld;
        ReflowSelection(c.window, c.ts, inst, c.heap, c.sel, c.printer);
        inst->flagsB &= (uint16_t)~FlagB_RulerDataHeld;
        FlushNotifications(c.window, c.ts, inst, c.heap);
    } else {
        RecomputeCaretX(c);
    }
    KeepCaretColumnVisible(inst);
    // Drawing comes back only after the caret and the origin have settled, so the user sees one
    // repaint instead of one per paragraph.
    inst->flagsB |= draw;
    if (draw) {
        RepaintView(c.window, inst, 0);
        TellHScroll(c, origin);
    }
    NoOpHook(c.window, c.ts, inst, c.heap);
    return answer;
}

// All lines of a paragraph share one list handle. Whenever a resize yields a new handle or the
// list is freed, this must run, or lines would keep the old handle. It walks from the caret line
// down to the paragraph end, then from the line above the caret up to the paragraph's first line.
int RulerListApplyToParagraph(const ParaContext& c, BlockHandle list, int relayout) {
    EditInstance* inst = c.inst;
    auto give = [&](BlockRef at, TextLine& l) {
        // A line whose rulerList is nonzero without LineHasRuler keeps its value; overwriting it
        // would lose something that is not a ruler list.
        if (!(l.flags & LineHasRuler) && l.rulerList) return;
        l.rulerList = list;
        if (list) l.flags |= LineHasRuler;
        else l.flags &= (uint16_t)~LineHasRuler;
        StoreLineCopy(c.ts, c.heap, inst, at, l);
    };
    TextLine l;
    BlockRef at = inst->caretLine;
    for (uint32_t guard = 0; guard < kMaxWalk && LoadLineCopy(c.ts, c.heap, inst, at, &l); ++guard) {
        give(at, l);
        // Tested after the line was given the list, since the line that ends the paragraph still
        // belongs to it.
        if (EndsParagraph(l) || IsPermanentLast(at)) break;
        at = BlockRef{l.nextBlock, l.nextOffset};
    }
    // The first walk left another line in the copy, so the caret line is loaded again to get its
    // previous link.
    if (LoadLineCopy(c.ts, c.heap, inst, inst->caretLine, &l)) {
        at = BlockRef{l.prevBlock, l.prevOffset};
        for (uint32_t guard = 0; guard < kMaxWalk && !IsPermanentLast(at); ++guard) {
            // Going up, a paragraph end belongs to the paragraph above, so the walk stops before
            // giving it the list.
            if (!LoadLineCopy(c.ts, c.heap, inst, at, &l) || EndsParagraph(l)) break;
            give(at, l);
            at = BlockRef{l.prevBlock, l.prevOffset};
        }
    }
    // Callers that make several changes in a row pass 0 here until the last one, so the paragraph
    // is fitted once.
    if (!relayout) return 1;
    uint16_t fitted = 0;
    if (inst->flagsA & FlagA_WordWrap) fitted = ReflowLines(c.window, c.ts, inst, c.heap, c.sel, c.printer, 1);
    // Without wrapping, or when the re-fit answers 0, the reformat start, the caret x and the view
    // are brought up to date here. An answer of 0xFFFF is the failure reported to the caller.
    if (fitted == 0 || !(inst->flagsA & FlagA_WordWrap)) {
        SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                         inst->caretLine.offset);
        RecomputeCaretX(c);
        RepaintIfDrawn(c);
    }
    return fitted == 0xFFFF ? 0 : 1;
}

int RulerListMoveMarker(const EditInstance* inst, RulerList* list, uint32_t i, int32_t o, int32_t n, int32_t v,
                        int countedRule) {
    (void)inst;
    if (n == o) return 1;
    uint32_t count = RulerListMarkerCount(list);
    if (i >= count) return 0;
    // j becomes the number of markers at or left of the new position, which is the slot to insert
    // at. Moving right, the marker counts itself, so one is taken off. With 100, 200, 300, moving
    // the first to 250 gives j = 2, then 1, and the list 200, 250, 300.
    uint32_t j = 0;
    while (j < count && list->markers[j].position <= n) ++j;
    if (n < o) {
        // Moving left, slot j holds the first marker right of the target. If that is another
        // counted stop and the moved one is counted too, the move is refused with the list
        // untouched.
        if (countedRule && j != i && j < count && list->markers[j].kind == TabCounted &&
            list->markers[i].kind == TabCounted)
            return 0;
    } else if (j > 0) {
        --j;
    }
    TabMarker m = list->markers[i];
    if (j > i) memmove(&list->markers[i], &list->markers[i + 1], (j - i) * sizeof(TabMarker));
    else if (j < i) memmove(&list->markers[j + 1], &list->markers[j], (i - j) * sizeof(TabMarker));
    m.position = n;
    m.positionUnits = v;
    list->markers[j] = m;
    return 1;
}

// Works out the position in both units, finds the slot in the sorted list, then grows the block
// and inserts. It answers the printer position, or kMarkerRefused.
int32_t RulerListAddMarker(const ParaContext& c, ParaChangeRequest* rq) {
    EditInstance* inst = c.inst;
    PrinterInfo info;
    MeasurePrinterInfo(inst, c.printer, &info);
    int32_t p, v;
    if (rq->position == kAtCaret) {
        // Scales by thousandths and rounds halves away from zero; the 64-bit product cannot
        // overflow. caretX 101 at scale 1500 gives 151500, rounded to 152, and the added 1 puts
        // the marker at 153, right of the caret. A scale of 0 counts as 1000.
        int64_t s = (int64_t)inst->caretX * (int32_t)(info.scaleX ? info.scaleX : 1000);
        p = (int32_t)((s + (s < 0 ? -500 : 500)) / 1000) + 1;
        v = MarkerPrinterToUnits(inst, &info, p);
    } else if (rq->inUnits) {
        v = rq->position;
        p = MarkerUnitsToPrinter(inst, &info, v);
    } else {
        p = rq->position;
        v = MarkerPrinterToUnits(inst, &info, p);
    }
    uint8_t k = rq->kind;
    TextLine l;
    if (!CaretLine(c, &l)) return kMarkerRefused;
    BlockHandle h = ListOf(l);
    if (!h) {
        // Without a list, a format block with one marker is built: the count 1, a zero byte, then
        // the marker. RulerListReplace takes p as it stands, because formatInUnits stays 0.
        uint8_t block[2 + sizeof(TabMarker)] = {1, 0};
        TabMarker m = {p, v, k, 0};
        memcpy(block + 2, &m, sizeof m);
        ParaChangeRequest inner = {};
        inner.format = block;
        inner.announce = rq->announce;
        if (!RulerListReplace(c, &inner)) return kMarkerRefused;
        MarkModified(c);
        rq->foundIndex = 0;
        return p;
    }
    uint32_t count, index = 0;
    bool refused = false, present = false;
    int32_t columnStart = 0, columnEnd = 0;
    bool open = false, countedSeen = false;
    {
        LockedList locked(c.heap, h);
        if (!locked.list) return kMarkerRefused;
        count = locked.Count();
        // On leaving the loop, index is the insertion slot, or the marker that blocks the new one.
        // Column markers passed on the way record whether p lies behind an open column.
        for (; index < count; ++index) {
            const TabMarker& m = locked.list->markers[index];
            if (m.kind == TabColumnEnd && k <= TabCentre && columnEnd <= p && p <= columnStart) {
                refused = true;
                break;
            }
            // A second marker at the same position counts as present, with two exceptions: the
            // left and first-line indents may coincide, and an existing right indent does not
            // block.
            if (m.position == p && !((k == TabIndentLeft && m.kind == TabIndentFirst) ||
                                     (k == TabIndentFirst && m.kind == TabIndentLeft)) &&
                m.kind != TabIndentRight) {
                present = true;
                break;
            }
            if (p < m.position) break;
            if (m.kind == TabColumnStart) {
                columnStart = m.position;
                open = true;
            } else if (m.kind == TabColumnEnd) {
                columnEnd = m.position;
                open = false;
            } else if (m.kind == TabCounted) {
                countedSeen = true;
            }
        }
    }
    if (!refused && !present && rq->columnCheck) {
        // With a counted stop at 50 and no column markers before it or after it, a kind up to
        // TabCentre at 80 is refused; if a column opened at 60 and is still open, it is accepted.
        if (k <= TabCentre && countedSeen) refused = (open && p <= columnStart) || (!open && columnEnd == 0);
        else refused = open && p <= columnStart;
    }
    // The count is stored in one byte, so 255 markers is the limit. foundIndex is filled in for a
    // refusal as well.
    if (refused || present || count >= 255) {
        rq->foundIndex = (uint16_t)index;
        AnnounceRulerData(c);
        return kMarkerRefused;
    }
    // Room for the 2-byte header and count + 1 markers of 10 bytes: 3 existing markers need 42
    // bytes. The list is locked anew through the returned handle, which the lines receive below.
    BlockHandle grown = BlockReAllocRetry(c.window, c.ts, c.heap, h, 12 + 10 * count);
    if (!grown) return kMarkerRefused;
    {
        LockedList locked(c.heap, grown);
        if (!locked.list) return kMarkerRefused;
        memmove(&locked.list->markers[index + 1], &locked.list->markers[index], (count - index) * sizeof(TabMarker));
        locked.list->markers[index] = TabMarker{p, v, k, 0};
        locked.list->count = (uint8_t)(count + 1);
    }
    rq->foundIndex = (uint16_t)index;
    if (!RulerListApplyToParagraph(c, grown, rq->announce)) return kMarkerRefused;
    if (rq->announce) AnnounceRulerData(c);
    MarkModified(c);
    return p;
}

// The position is compared in printer pixels and must match exactly. Indents are passed over, so a
// tab stop standing on the same position as an indent is still found.
int32_t RulerListRemoveTab(const ParaContext& c, ParaChangeRequest* rq) {
    TextLine l;
    if (!CaretLine(c, &l)) return 0;
    BlockHandle h = ListOf(l);
    if (!h) return 0;
    uint32_t count, index = 0;
    {
        LockedList locked(c.heap, h);
        if (!locked.list) return 0;
        count = locked.Count();
        while (index < count && (locked.list->markers[index].position != rq->position ||
                                 IsIndentMarker(locked.list->markers[index].kind)))
            ++index;
        if (index == count) return 0;
        memmove(&locked.list->markers[index], &locked.list->markers[index + 1],
                (count - index - 1) * sizeof(TabMarker));
        locked.list->count = (uint8_t)(count - 1);
    }
    MarkModified(c);
    int answer;
    // An empty list is not kept: when the last marker goes, the block is freed and the lines must
    // drop the handle at once.
    if (count == 1) {
        BlockFree(c.heap, h);
        answer = RulerListApplyToParagraph(c, 0, rq->announce);
    } else {
        BlockHandle shrunk = BlockReAllocRetry(c.window, c.ts, c.heap, h, RulerListBytes(count - 1));
        if (!shrunk) return 0;
        answer = RulerListApplyToParagraph(c, shrunk, rq->announce);
    }
    if (rq->announce) AnnounceRulerData(c);
    return answer;
}

// Finds the stop by its old printer position and moves it to a position given in document units.
// Setting h to 0 marks a failure: no list, no such stop, or a refused move.
int32_t RulerListMoveTab(const ParaContext& c, ParaChangeRequest* rq) {
    TabMoveRecord* r = rq->tabMove;
    if (!r) return 0;
    TextLine l;
    BlockHandle h = CaretLine(c, &l) ? ListOf(l) : 0;
    int32_t moved = 0;
    if (h) {
        LockedList locked(c.heap, h);
        uint32_t count = locked.Count(), i = 0;
        while (i < count && (locked.list->markers[i].position != r->oldPosition ||
                             IsIndentMarker(locked.list->markers[i].kind)))
            ++i;
        if (i < count) {
            int32_t n = MarkerUnitsToPrinter(c.inst, c.printer, r->newPosition);
            if (RulerListMoveMarker(c.inst, locked.list, i, r->oldPosition, n, r->newPosition)) moved = n;
            else h = 0;
        } else {
            h = 0;
        }
    }
    // The order of the test matters: with h at 0 the second call must not run, since a list of 0
    // would strip the ruler from the paragraph.
    if (!h || !RulerListApplyToParagraph(c, h, rq->announce)) {
        *r = TabMoveRecord{0, 0};
        if (rq->announce) AnnounceRulerData(c);
        return 0;
    }
    if (rq->announce) AnnounceRulerData(c);
    MarkModified(c);
    *r = TabMoveRecord{moved, 0};
    return 1;
}

// Moves the indent if the list has one of this kind, otherwise adds all three. The new position
// arrives in document units; the results go back in printer pixels.
int RulerListSetIndent(const ParaContext& c, IndentMoveRecord* record) {
    EditInstance* inst = c.inst;
    uint8_t K = (uint8_t)record->kind;
    int32_t v = record->newPosition;
    int32_t p = MarkerUnitsToPrinter(inst, c.printer, v);
    TextLine l;
    if (!CaretLine(c, &l)) return 0;
    BlockHandle h = ListOf(l);
    int32_t L, R, F;
    bool found = false;
    int32_t firstOut = 0;
    {
        LockedList locked(c.heap, h);
        // Read before any change, because these values fill in the other indents when the
        // paragraph lacks the requested one.
        GetRulerIndents(inst, locked.list, &L, &R, &F);
        uint32_t count = locked.Count(), i = 0;
        while (i < count && locked.list->markers[i].kind != K) ++i;
        if (i < count) {
            found = true;
            TabMarker& m = locked.list->markers[i];
            if (K == TabIndentLeft && v - m.positionUnits != 0) {
                // The first-line indent keeps its distance to the left indent.
                int32_t delta = v - m.positionUnits;
                for (uint32_t f = 0; f < count; ++f) {
                    TabMarker& first = locked.list->markers[f];
                    if (first.kind != TabIndentFirst) continue;
                    // A left indent going from 1000 to 1200 takes a first-line indent at 1500
                    // along to 1700, in document units; its printer position is then derived from
                    // the new value.
                    first.positionUnits += delta;
                    first.position = MarkerUnitsToPrinter(inst, c.printer, first.positionUnits);
                    firstOut = first.position;
                    break;
                }
            }
            // Two document positions can fall on the same printer pixel. The order in the list is
            // then unchanged and only the exact value is stored. The final 0 switches off the rule
            // for counted stops.
            if (p != m.position) RulerListMoveMarker(inst, locked.list, i, m.position, p, v, 0);
            else m.positionUnits = v;
        }
    }
    if (found) {
        MarkModified(c);
        // Always asks for a re-fit: MoveIndentMsg leaves announce at 0 and relies on the work
        // being done here.
        if (!RulerListApplyToParagraph(c, h, 1)) return 0;
        AnnounceRulerData(c);
        record->oldPosition = p;
        record->firstLine = firstOut;
        return 1;
    }
    // The paragraph lacks this indent: it gets all three.
    struct Add {
        int32_t pos;
        uint8_t kind;
        bool units;
    } adds[3];
    // A new left indent takes the first-line indent with it, while a new right or first-line
    // indent leaves the others where they were measured. Only v is in document units; L and R are
    // printer pixels, hence the flag in each entry.
    if (K == TabIndentLeft) {
        adds[0] = {v, TabIndentLeft, true};
        adds[1] = {v, TabIndentFirst, true};
        adds[2] = {R, TabIndentRight, false};
    } else if (K == TabIndentRight) {
        adds[0] = {v, TabIndentRight, true};
        adds[1] = {L, TabIndentLeft, false};
        adds[2] = {L, TabIndentFirst, false};
    } else if (K == TabIndentFirst) {
        adds[0] = {v, TabIndentFirst, true};
        adds[1] = {L, TabIndentLeft, false};
        adds[2] = {R, TabIndentRight, false};
    } else {
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        ParaChangeRequest rq = {};
        rq.position = adds[i].pos;
        rq.kind = adds[i].kind;
        rq.inUnits = adds[i].units;
        // Only the third addition re-fits and announces, so the host does not see a paragraph with
        // just some of its indents.
        rq.announce = i == 2;
        if (RulerListAddMarker(c, &rq) == kMarkerRefused) return 0;
    }
    AnnounceRulerData(c);
    record->oldPosition = p;
    record->firstLine = K == TabIndentRight ? L : p;
    return 1;
}

int32_t RulerListMoveIndent(const ParaContext& c, ParaChangeRequest* rq) {
    IndentMoveRecord* r = rq->indentMove;
    if (!r) return 0;
    TextLine l;
    if (!CaretLine(c, &l)) return 0;
    BlockHandle h = ListOf(l);
    int32_t L, R, F;
    {
        LockedList locked(c.heap, h);
        GetRulerIndents(c.inst, locked.list, &L, &R, &F);
    }
    IndentMoveRecord work = *r;
    // The high byte of kind is dropped so that the comparisons below see the plain indent kind.
    work.kind &= 0xFF;
    work.oldPosition = work.kind == TabIndentLeft ? L : work.kind == TabIndentRight ? R : F;
    int answer = RulerListSetIndent(c, &work);
    *r = work;
    return answer;
}

// Exchanges the whole list for the one in the format block. A null block, or one with count 0,
// leaves the paragraph without a list.
int32_t RulerListReplace(const ParaContext& c, ParaChangeRequest* rq) {
    EditInstance* inst = c.inst;
    TextLine l;
    if (!CaretLine(c, &l)) return 0;
    const uint8_t* B = rq->format;
    if (ListOf(l)) {
        // The other lines of the paragraph still hold the freed handle after this; it is
        // RulerListApplyToParagraph that replaces it in them.
        BlockFree(c.heap, l.rulerList);
        l.flags &= (uint16_t)~LineHasRuler;
        l.rulerList = 0;
        StoreLineCopy(c.ts, c.heap, inst, inst->caretLine, l);
        if (!B) MarkModified(c);
    }
    uint32_t count = B ? B[0] : 0;
    if (count == 0) {
        AnnounceRulerData(c);
        return RulerListApplyToParagraph(c, 0, 1);
    }
    BlockHandle h = BlockReAllocRetry(c.window, c.ts, c.heap, 0, RulerListBytes(count));
    if (!h) {
        RulerListApplyToParagraph(c, 0, 0);
        return 0;
    }
    int32_t columnStart = 0, width = 0;
    {
        LockedList locked(c.heap, h);
        if (!locked.list) return 0;
        locked.list->count = (uint8_t)count;
        locked.list->reserved = 0;
        const TabMarker* in = (const TabMarker*)(B + 2);
        // Inserts the markers one by one in sorted order, so the block may list them in any order:
        // 300, 100, 200 becomes 100, 200, 300. Markers with equal positions keep their input
        // order.
        for (uint32_t placed = 0; placed < count; ++placed) {
            TabMarker m = in[placed];
            // Taking the document units makes the list fit the current printer, whatever pixel
            // positions the block carries.
            int32_t p = rq->formatInUnits ? MarkerUnitsToPrinter(inst, c.printer, m.positionUnits) : m.position;
            uint32_t at = 0;
            while (at < placed && locked.list->markers[at].position <= p) ++at;
            memmove(&locked.list->markers[at + 1], &locked.list->markers[at], (placed - at) * sizeof(TabMarker));
            locked.list->markers[at] = TabMarker{p, m.positionUnits, m.kind, 0};
            if (m.kind == TabColumnStart) columnStart = p;
            else if (m.kind == TabColumnEnd) width = p - columnStart;
        }
    }
    if (width > 0) {
        // A column is defined: every line of the paragraph takes the list
        // (none may keep the freed one), and the line gets its column marks.
        if (!RulerListApplyToParagraph(c, h, 0)) return 0;
        // The copy must be loaded again: the earlier one still says the line has no list, and
        // storing it would undo what was just applied.
        if (!CaretLine(c, &l)) return 0;
        inst->caretColumn = 0;
        BlockHandle text = BlockReAllocRetry(c.window, c.ts, c.heap, l.text, (uint32_t)l.UsedLen + 2);
        if (!text) return 0;
        if (auto bytes = (uint8_t*)BlockLock(c.heap, text)) {
            // The text moves up by two bytes to make room at the front; UsedLen grows by the same
            // two, and the line must take the resized block's handle.
            memmove(bytes + 2, bytes, l.UsedLen);
            bytes[0] = 2;
            bytes[1] = 3;
            BlockUnlock(c.heap, text);
        }
        l.text = text;
        l.UsedLen = (uint16_t)(l.UsedLen + 2);
        StoreLineCopy(c.ts, c.heap, inst, inst->caretLine, l);
        if (!CaretLine(c, &l)) return 0;
        if (!PrepareCaretInsert(c.window, c.ts, inst, c.heap, &l, 2)) return 0;
        RecomputeCaretX(c);
        if (rq->announce) RepaintIfDrawn(c);
        MarkModified(c);
        return 1;
    }
    MarkModified(c);
    int answer = RulerListApplyToParagraph(c, h, rq->announce);
    if (rq->announce) AnnounceRulerData(c);
    return answer;
}

// The position is in document units unless it is kAtCaret, which the callback resolves for itself.
// The answer is the printer position in the caret paragraph, or kMarkerRefused.
int32_t AddTabStopMsg(const ParaContext& c, uint8_t kind, int32_t position) {
    ParaChangeRequest rq = {};
    rq.position = position;
    rq.kind = kind;
    rq.inUnits = position != kAtCaret;
    rq.announce = 1;
    rq.columnCheck = 1;
    return ApplyToSelectedParas(c, RulerListAddMarker, &rq);
}

// Unlike AddTabStopMsg, this takes the position in printer pixels, as the markers store it.
int32_t RemoveTabStopMsg(const ParaContext& c, int32_t position) {
    ParaChangeRequest rq = {};
    rq.position = position;
    rq.announce = 1;
    return ApplyToSelectedParas(c, RulerListRemoveTab, &rq);
}

int32_t MoveTabStopMsg(const ParaContext& c, TabMoveRecord* record) {
    if (!record) return 0;
    ParaChangeRequest rq = {};
    rq.tabMove = record;
    rq.announce = 1;
    return ApplyToSelectedParas(c, RulerListMoveTab, &rq);
}

// announce stays 0 because RulerListSetIndent re-fits and sends the ruler data on its own.
int32_t MoveIndentMsg(const ParaContext& c, IndentMoveRecord* record) {
    if (!record) return 0;
    ParaChangeRequest rq = {};
    rq.indentMove = record;
    return ApplyToSelectedParas(c, RulerListMoveIndent, &rq);
}

// Positions are taken from the block's document units, so its printer pixel fields are ignored.
int32_t SetParaFormat(const ParaContext& c, const uint8_t* block) {
    ParaChangeRequest rq = {};
    rq.format = block;
    rq.announce = 1;
    rq.formatInUnits = 1;
    return ApplyToSelectedParas(c, RulerListReplace, &rq);
}

int GetParaFormat(TextStore* ts, EditInstance* inst, PagedHeap* heap, HGLOBAL* out) {
    *out = nullptr;
    TextLine l;
    // Only the caret paragraph is exported, even when a selection reaches further.
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &l)) return 0;
    return ExportRulerList(ts, inst, heap, &l, out);
}

void SetDefaultTabWidth(const ParaContext& c, uint16_t width) {
    EditInstance* inst = c.inst;
    if (width == 0) width = 1500;
    // The pixel width is held between 1 and 65535: it must fit a 16-bit field, and a tiny width
    // must not round down to 0.
    int32_t px = MarkerUnitsToPrinter(inst, c.printer, width);
    if (px < 1) px = 1;
    if (px > 0xFFFF) px = 0xFFFF;
    inst->defTabWidthUnits = width;
    inst->defTabWidthPx = (uint16_t)px;
    NotifyParent(c.window, LXN_DEFTABCHANGED, inst);
    // Tab widths affect where lines break, so with wrapping on the whole document is laid out
    // again, after both fields are set.
    if (inst->flagsA & FlagA_WordWrap) RelayoutAll(c.window, c.ts, inst, c.heap, c.sel, c.printer);
}
