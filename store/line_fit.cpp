// Line fitting: the break decision, the pull-back decision and the pull-back.
#include "store/line_fit.h"
#include "store/undo_hooks.h"
#include <string.h>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

// Bounds the two walks along linked runs in this code, so a chain that loops back on itself ends
// after 65,536 steps instead of hanging.
constexpr uint32_t kMaxChain = 0x10000;

bool IsAnchor(uint8_t c) {
    return c == AnchorField || c == AnchorPicture || c == AnchorLineDrawing || c == AnchorObject;
}

int32_t ScaleXOf(EditInstance* inst, const PrinterInfo* printer) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    return (int32_t)info.scaleX;
}

// Debug tracing: nothing in this system.
void TraceDebug(const char*, unsigned = 0, unsigned = 0) {}

// One measuring pass over a line's runs in a break mode.
struct MeasurePass {
    int32_t screenX = 0;
    int32_t printerX = 0;
    // Doubles as the line offset at which the next run starts, since the counts of the runs before
    // it add up to that position.
    uint32_t counted = 0;       // characters counted so far
    bool limitReached = false;
    bool stoppedAtLastRun = false;
    uint16_t lastType = 0;      // type of the last measured item
    uint32_t lastStart = 0;     // its start
    uint16_t lastCount = 0;     // its count
    bool lastHasNext = false;
    uint32_t objectFlag = 0;
    // Kept apart from breakOffset because offset 0 is a possible candidate, so a zero there cannot
    // stand for "none".
    bool breakFound = false;
    uint32_t breakOffset = 0;   // the latest candidate
};

// Measures the line's runs from the first; every reported break position
// becomes the candidate unless `ignoreAt` (a candidate equal to it is dropped).
void MeasureLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                 const TextLine& line, const uint8_t* text, int32_t indent, int32_t limit, int mode,
                 int64_t ignoreAt, MeasurePass* m) {
    m->printerX = indent;
    // The pass keeps a screen and a printer position side by side, both starting at the indent.
    // The limit is compared with the printer position, so lines break by printer widths whatever
    // the screen shows.
    m->screenX = kvconv::PrinterToScreen(indent, ScaleXOf(inst, printer));
    const RulerList* ruler = nullptr;
    if ((line.flags & LineHasRuler) && line.rulerList) ruler = (const RulerList*)BlockLock(heap, line.rulerList);
    uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        // MeasureItem is handed this copy, and the type and next link are read from it afterwards,
        // so the walk does not depend on the cached record after that call.
        StyleRun run = *rp;
        MeasureRequest rq;
        memset(&rq, 0, sizeof rq);
        rq.ts = ts;
        rq.inst = inst;
        rq.heap = heap;
        rq.printer = printer;
        rq.ruler = ruler;
        rq.screenX = m->screenX;
        rq.printerX = m->printerX;
        rq.run = BlockRef{rb, ro};
        rq.runRecord = &run;
        rq.line = &line;
        rq.text = text;
        rq.start = (uint16_t)m->counted;
        rq.charLimit = 0;
        rq.widthLimit = limit;
        rq.decimalPos = kNoDecimal;
        rq.mode = mode;
        MeasureItem(&rq);
        m->screenX += rq.screenWidth;
        m->printerX += rq.printerWidth;
        if (rq.breakPos) {
            // breakPos counts from one and zero means no break, hence the minus one: with 12
            // characters counted and breakPos 4 the candidate is offset 15. A later run's
            // candidate replaces an earlier one, so the last break before the stop wins. An
            // ignoreAt of -1 matches nothing, as candidates are not negative.
            uint32_t candidate = m->counted + rq.breakPos - 1;
            if ((int64_t)candidate != ignoreAt) {
                m->breakOffset = candidate;
                m->breakFound = true;
            }
        }
        m->lastType = run.type;
        m->lastStart = m->counted;
        m->lastCount = rq.count;
        m->lastHasNext = run.nextOffset != 0;
        m->objectFlag = rq.objectFlag;
        m->counted += rq.count;
        if (run.nextOffset == 0) m->stoppedAtLastRun = true;
        // Tested after the run has been added, so counted includes whatever the run that reached
        // the limit contributed. Landing exactly on the limit counts as reaching it.
        if (m->printerX >= limit) {
            m->limitReached = true;
            break;
        }
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
    if (ruler) BlockUnlock(heap, line.rulerList);
}

// The two caret positions take opposite signs: a dy of -16 lowers caretLineY by 16 and hands +16
// to LongPosAddInt for caretLinePos. Changing one without the other would break their pairing.
void MoveByHeight(EditInstance* inst, int32_t dy) {
    inst->caretLineY += dy;
    LongPosAddInt(&inst->caretLinePos, -dy, &inst->caretLinePos);
}

}  // namespace

// Gives the caller its own copy to alter across further cache calls; changes reach the record
// through StoreLineCopy. On failure *out is left untouched.
bool LoadLineCopy(TextStore* ts, PagedHeap* heap, EditInstance* inst, BlockRef ref, TextLine* out) {
    const TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!l) return false;
    *out = *l;
    return true;
}

// Writes everything but the chain links, which stay as stored. An old copy therefore cannot undo a
// relinking, and two lines can exchange contents without changing places in the chain. A link
// changed in the caller's copy is silently dropped here.
bool StoreLineCopy(TextStore* ts, PagedHeap* heap, EditInstance* inst, BlockRef ref, const TextLine& line) {
    TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!l) return false;
    TextLine keep = *l;
    *l = line;
    l->nextBlock = keep.nextBlock;
    l->nextOffset = keep.nextOffset;
    l->prevBlock = keep.prevBlock;
    l->prevOffset = keep.prevOffset;
    return true;
}

// Decided from the line before: this line starts a paragraph when that one ends a paragraph. If
// the previous line cannot be loaded the answer is false, and callers then use the left indent.
bool IsParagraphStart(TextStore* ts, PagedHeap* heap, EditInstance* inst, const TextLine& line) {
    TextLine prev;
    if (!LoadLineCopy(ts, heap, inst, PrevRef(line), &prev)) return false;
    return IsParagraphEnd(prev);
}

void UndoListNotifyDelete(TextStore* ts, const BreakParam* before, uint16_t count, uint16_t join, int removed,
                          int lastLine) {
    Undo().NotifyDelete(ts, before, count, join, removed, lastLine);
}

void UndoListNotifyInsert(TextStore* ts, const BreakParam* bp, uint16_t count) {
    Undo().NotifyInsert(ts, bp, count);
}

// Returns 0 when the text from bp->Offset on must move down to the next line, and 1 when the line
// stays as it is. In the second case bp->remaining normally tells TextLineFitBack how much room is
// left to fill. bp->limit and the indents must be set beforehand, in printer units. A null record
// counts as a line that stays.
int TextLineFit(TextStore* ts, EditInstance* inst, PagedHeap* heap, BreakParam* bp, const PrinterInfo* printer,
                uint16_t lineBlock, uint16_t lineOffset, const TextLine* lineRecord) {
    if (!lineRecord) return 1;
    TextLine line = *lineRecord;
    bool lastLine = IsLastLine(lineBlock, lineOffset);
    // 1.
    int32_t indent = bp->leftIndent;
    // The previous line is loaded only when the two indents differ, since otherwise the answer
    // would not change the result.
    if (bp->firstIndent != bp->leftIndent && IsParagraphStart(ts, heap, inst, line)) indent = bp->firstIndent;
    bp->Offset = 0;
    const uint8_t* text = line.text ? (const uint8_t*)BlockLock(heap, line.text) : nullptr;
    if (!text && line.UsedLen) return 1;
    uint16_t used = line.UsedLen;
    // 2.
    MeasurePass m;
    // On the last line a break reported at UsedLen is dropped, so an earlier candidate is not
    // replaced by one that would move nothing.
    MeasureLine(ts, inst, heap, printer, line, text, indent, bp->limit, MeasureBreak, lastLine ? (int64_t)used : -1,
                &m);
    int result;
    // 3. A trailing space, the document end or a tab may hang past the limit.
    if (m.stoppedAtLastRun && m.limitReached &&
        (m.lastType == RunTab ||
         (m.lastType == RunText && m.counted + 1 >= used && used > 0 && (text[used - 1] == ' ' || lastLine)))) {
        // With UsedLen 10 and a space at index 9, having counted 9 characters is enough to stay:
        // only the space hangs over. The zero in remaining makes TextLineFitBack return at once,
        // so nothing is pulled up into a line that is already full.
        bp->Offset = 0;
        bp->remaining = 0;
        bp->flags &= (uint16_t)~(BP_OBJECT40 | BP_OBJECT80);
        if (m.objectFlag) bp->flags |= BP_OBJECT40 | BP_OBJECT80;
        if (text) BlockUnlock(heap, line.text);
        return 1;
    }
    if (m.breakFound) bp->Offset = (uint16_t)(m.breakOffset > 0xFFFF ? 0xFFFF : m.breakOffset);
    // A break before the first character would move the whole text down and
    // leave the line empty, and one at its end would move nothing: neither
    // makes progress, so an overflowing line cut there is cut by force.
    bool breakUsable = m.breakFound && m.breakOffset > 0 && m.breakOffset < used;
    // 4.
    bp->flags &= (uint16_t)~(BP_OBJECT40 | BP_OBJECT80);
    if (m.objectFlag) bp->flags |= BP_OBJECT40 | BP_OBJECT80;
    if (!m.limitReached) {
        // 5.
        result = -1;
        // A line that ends with a tab does not end inside a word: the break
        // before that tab is no reason to move it down.
        if (bp->Offset >= 1 && (uint32_t)bp->Offset + 1 <= m.counted && !m.objectFlag && !(line.flags & LineHardEnd) &&
            m.lastType != RunTab) {
            TextLine next;
            if (LoadLineCopy(ts, heap, inst, NextRef(line), &next) && next.UsedLen > 0 && next.text) {
                const uint8_t* nt = (const uint8_t*)BlockLock(heap, next.text);
                if (nt) {
                    uint8_t first = nt[0];
                    BlockUnlock(heap, next.text);
                    // The line ends inside a word that continues on the next
                    // line: the word's start moves down to join it.
                    if (first >= 32 && first != '-') result = 0;
                }
            }
        }
        if (result < 0) {
            // A line with neither flag was cut without a break position. BP_FORCED carries that to
            // TextLineFitBack, which may then take part of a word to continue the cut one.
            if (!(line.flags & (LineHardEnd | LineContinues))) bp->flags |= BP_FORCED;
            else bp->flags &= (uint16_t)~BP_FORCED;
            // The indent is already contained in printerX, so this is pure free width: limit 4800
            // and printerX 4500 leave 300. TextLineFitBack adds the indent of the line being
            // filled again.
            bp->remaining = bp->limit - m.printerX;
            result = 1;
        }
    } else if (!breakUsable) {
        // 6. No break position: the word is cut where it overflows, keeping
        // at least the first character on the line; a trailing space or the
        // document end may still hang past the limit.
        bp->flags |= BP_FORCED;
        bp->Offset = (uint16_t)(m.counted > 0xFFFF ? 0xFFFF : m.counted);
        uint16_t hanging = used > 0 && (text[used - 1] == ' ' || lastLine) ? 1 : 0;
        // Without this an over-wide first character would give offset 0 and no progress. With
        // UsedLen 5 and no trailing space, one character stays and four move. With UsedLen 2 and a
        // trailing space there is only one real character, so Offset stays 0 and the line is left
        // alone.
        if (m.counted == 0 && used - hanging > 1) bp->Offset = 1;
        if (bp->Offset == 0 || bp->Offset >= used) {
            bp->remaining = 0;
            result = 1;
        } else {
            result = 0;
        }
    } else {
        bp->flags &= (uint16_t)~BP_FORCED;
        result = 0;
    }
    if (bp->Offset > used) {
        TraceDebug("TEXTLINEFIT: BreakParam->Offset %u CurLine->UsedLen %u\r\n", bp->Offset, used);
        bp->Offset = used;
    }
    if (text) BlockUnlock(heap, line.text);
    return result;
}

// Decides how many characters from the start of nextRecord can move up into the line before it,
// leaving the count in bp->Offset; 1 means there is something to do. It relies on bp->remaining
// and BP_FORCED as TextLineFit leaves them for the line being filled, so it has to run after that
// call.
int TextLineFitBack(TextStore* ts, EditInstance* inst, PagedHeap* heap, BreakParam* bp, const PrinterInfo* printer,
                    const TextLine* nextRecord) {
    if (!nextRecord) return 0;
    TextLine next = *nextRecord;
    // 1. The indent of the line being filled.
    TextLine filled;
    bool haveFilled = LoadLineCopy(ts, heap, inst, PrevRef(next), &filled);
    // A line record does not hold its own reference, so the next line is identified through the
    // forward link of the line before it.
    bool nextIsLast = haveFilled && IsLastLine(filled.nextBlock, filled.nextOffset);
    int32_t indent = bp->leftIndent;
    if (haveFilled && bp->firstIndent != bp->leftIndent && IsParagraphStart(ts, heap, inst, filled))
        indent = bp->firstIndent;
    // 2.
    bp->Offset = 0;
    // The next line is measured as if it started at the indent with only the free width before it:
    // indent 200 and remaining 300 give a limit of 500. This overwrites the limit in bp, which no
    // longer describes the full line afterwards.
    bp->limit = indent + bp->remaining;
    if (bp->remaining == 0) return 0;
    // 3. An empty next line is taken whole.
    if (next.UsedLen == 0) {
        // The answer is 1 although Offset is 0. TextLineShift then moves no characters but finds
        // the line empty and removes it.
        bp->flags &= (uint16_t)~(BP_UNBOUNDED | BP_OBJECT40 | BP_OBJECT80);
        return 1;
    }
    // 4.
    MeasurePass m;
    bool measured = false;
    const uint8_t* text = next.text ? (const uint8_t*)BlockLock(heap, next.text) : nullptr;
    // Lines of other kinds, or without text that can be locked, are not measured. Offset then
    // stays 0 through the steps below and nothing is pulled up.
    if (text && (next.kind == 0 || next.kind == 5 || next.kind == 7 || next.kind == 8)) {
        MeasureLine(ts, inst, heap, printer, next, text, indent, bp->limit, MeasureBreakBack, -1, &m);
        measured = true;
        if (m.breakFound) bp->Offset = (uint16_t)(m.breakOffset > 0xFFFF ? 0xFFFF : m.breakOffset);
    }
    uint32_t objectFlag = m.objectFlag;
    // 5.
    if (bp->flags & BP_FORCED) {
        // Applies when the line being filled was cut by force. A lone first character is not taken
        // from a next line that reports an object and has further runs. If instead the filled line
        // had the object, setting objectFlag keeps step 7 from taking a partial word. BP_OBJECT80
        // must be read here, because step 6 clears it.
        if (objectFlag && bp->Offset == 1 && m.lastHasNext) bp->Offset = 0;
        else if ((bp->flags & BP_OBJECT80) && !objectFlag && bp->Offset == 0) objectFlag = 1;
    }
    // 6.
    bp->flags &= (uint16_t)~(BP_UNBOUNDED | BP_OBJECT40 | BP_OBJECT80);
    if (objectFlag) bp->flags |= BP_OBJECT40 | BP_OBJECT80;
    // 7. A cut word continues with as many characters as fit.
    if (measured && bp->Offset == 0 && (bp->flags & BP_FORCED) && !objectFlag && m.limitReached && m.lastCount > 0) {
        // lastStart plus lastCount is everything counted up to the limit: a last item starting at
        // 6 with 3 characters gives 9. BP_UNBOUNDED records that this is not a break position, and
        // TextLineShift therefore leaves LineContinues off the filled line.
        bp->flags |= BP_UNBOUNDED;
        bp->Offset = (uint16_t)(m.lastStart + m.lastCount);
    }
    // 8. The whole next line fits.
    if (measured && !m.limitReached) {
        // When the whole next line moves up, its ending becomes the ending of the filled line. If
        // it was itself cut without a break position, the joined line is still a cut one and must
        // be marked so.
        if (!m.breakFound && (m.lastHasNext || !(next.flags & (LineHardEnd | LineContinues))))
            bp->flags |= BP_UNBOUNDED;
        uint32_t all = m.counted;
        // The permanent last line is taken with its document-end character,
        // which needs no room, so the joined text stays in it.
        if (nextIsLast && all + 1 == next.UsedLen) all = next.UsedLen;
        bp->Offset = (uint16_t)(all > 0xFFFF ? 0xFFFF : all);
    }
    if (text) BlockUnlock(heap, next.text);
    if (bp->Offset > next.UsedLen) bp->Offset = next.UsedLen;
    // 9.
    return bp->Offset > 0 ? 1 : 0;
}

// Moves n characters from offset s of one line to offset d of another, together with their style
// runs, and brings both heights up to date. The lines must be different, because each is edited as
// a separate copy. Only the end of the moved range is split into its own run, so s and d must be
// line ends or run boundaries; TextLineShift passes 0 and the end of the previous line.
int TextLineShiftRuns(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef dRef,
                      BlockRef sRef, uint16_t d, uint16_t s, uint16_t n) {
    TextLine D, S;
    if (!LoadLineCopy(ts, heap, inst, dRef, &D) || !LoadLineCopy(ts, heap, inst, sRef, &S)) return 0;
    // 1. The count never reaches past the source's text, and everything that
    // can fail is done before any byte moves, so a failure leaves both lines
    // as they were.
    if (s > S.UsedLen) s = S.UsedLen;
    // With 10 characters, s 7 and n 5, n becomes 3. A d beyond the destination's text simply means
    // appending.
    if (n > S.UsedLen - s) n = (uint16_t)(S.UsedLen - s);
    if (d > D.UsedLen) d = D.UsedLen;
    // Lengths are 16-bit, so the joined line may hold at most 65,534 characters; a longer one is
    // refused before anything has changed.
    if ((uint32_t)D.UsedLen + n >= 0xFFFF) return 0;
    BlockHandle grown = BlockReAllocRetry(window, ts, heap, D.text, (uint32_t)D.UsedLen + n);
    if (!grown) return 0;
    D.text = grown;
    // Stored at once, because the record must name the reallocated block even if a later step
    // returns early. UsedLen is still the old one, so the line reads as before.
    if (!StoreLineCopy(ts, heap, inst, dRef, D)) return 0;
    // 2 (first half). The run that reaches beyond the moved bytes is split.
    uint16_t lastStart = 0, lb = 0, lo = 0;
    uint32_t chainEnd = 0;
    if (n > 0) {
        LocateStyleRun(ts, heap, &S, (uint16_t)(s + n - 1), &lastStart, &lb, &lo, &chainEnd);
        StyleRun* lr = lo ? RunCacheGet(ts, heap, inst, lb, lo) : nullptr;
        // Makes a run boundary fall exactly at s + n, so whole runs can be relinked later. With s
        // 0, n 5 and a run of 6 characters starting at 3, the run is split after 5 - 3 = 2
        // characters. The source is stored again since the split works on the copy S.
        if (lr && IsTextRun(lr) && (uint32_t)lastStart + lr->wStyleLen > (uint32_t)s + n) {
            if (!SplitStyleRun(window, ts, inst, heap, &S, lb, lo, (uint16_t)(s + n - lastStart))) return 0;
            if (!StoreLineCopy(ts, heap, inst, sRef, S)) return 0;
        }
        (void)chainEnd;
    }
    // Bytes.
    uint8_t* dt = (uint8_t*)BlockLock(heap, D.text);
    uint8_t* st = S.text ? (uint8_t*)BlockLock(heap, S.text) : nullptr;
    if (!dt || (n && !st)) {
        if (dt) BlockUnlock(heap, D.text);
        if (st) BlockUnlock(heap, S.text);
        return 0;
    }
    // The order matters: the destination opens its gap before the bytes are copied in, and the
    // source closes up only after they are copied out. With 9 source bytes, s 0 and n 4, bytes 4
    // to 8 end up at 0 to 4.
    memmove(dt + d + n, dt + d, (size_t)D.UsedLen - d);
    if (n) memcpy(dt + d, st + s, n);
    if (st) memmove(st + s, st + s + n, (size_t)S.UsedLen - s - n);
    BlockUnlock(heap, D.text);
    if (st) BlockUnlock(heap, S.text);
    D.UsedLen = (uint16_t)(D.UsedLen + n);
    S.UsedLen = (uint16_t)(S.UsedLen - n);
    if (S.UsedLen) {
        // A block that cannot shrink keeps its room: nothing is lost.
        if (BlockHandle shrunk = BlockReAllocRetry(window, ts, heap, S.text, S.UsedLen)) S.text = shrunk;
    }
    // 2. The runs follow.
    if (n > 0) {
        // First and last moved runs.
        uint16_t fb, fo;           // first moved run
        uint16_t beforeB = 0, beforeO = 0;  // the run of S before them (none: head)
        // At the head there is no run before the moved ones, so the link to change is in the line
        // record rather than in a run.
        bool atHead = (s == 0);
        if (atHead) {
            fb = S.firstRunBlock;
            fo = S.firstRunOffset;
        } else {
            uint16_t st0;
            uint32_t end0;
            LocateStyleRun(ts, heap, &S, (uint16_t)(s - 1), &st0, &beforeB, &beforeO, &end0);
            StyleRun* br = RunCacheGet(ts, heap, inst, beforeB, beforeO);
            fb = br ? br->nextBlock : 0;
            fo = br ? br->nextOffset : 0;
        }
        // Walk from the first moved run until n characters are covered.
        uint16_t cb = fb, co = fo;
        uint32_t covered = 0;
        uint16_t lastB = 0, lastO = 0;
        for (uint32_t guard = 0; co != 0 && guard < kMaxChain; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst, cb, co);
            if (!r) break;
            lastB = cb;
            lastO = co;
            covered += StyleRunLength(r);
            // Stops on the run that completes the n characters: for n 7 and runs of 4, 3 and 5 it
            // is the second. The earlier split keeps a text run from reaching beyond n.
            if (covered >= n || r->nextOffset == 0) break;
            cb = r->nextBlock;
            co = r->nextOffset;
        }
        if (lastO != 0) {
            StyleRun* lr = RunCacheGet(ts, heap, inst, lastB, lastO);
            // The follower is read before any relinking, because the last moved run's next link is
            // about to be pointed into the destination. Once that is done, the rest of the source
            // chain could no longer be found through it.
            uint16_t afterB = lr->nextBlock, afterO = lr->nextOffset;
            // Unlink from S.
            if (atHead) {
                S.firstRunBlock = afterB;
                S.firstRunOffset = afterO;
            } else if (StyleRun* br = RunCacheGet(ts, heap, inst, beforeB, beforeO)) {
                br->nextBlock = afterB;
                br->nextOffset = afterO;
            }
            // Link into D after the run holding byte d - 1 (or at its head).
            uint16_t db = 0, dOff = 0;
            if (d > 0 && D.firstRunOffset != 0) {
                uint16_t dst;
                uint32_t dEnd;
                LocateStyleRun(ts, heap, &D, (uint16_t)(d - 1), &dst, &db, &dOff, &dEnd);
            }
            if (dOff != 0) {
                StyleRun* ar = RunCacheGet(ts, heap, inst, db, dOff);
                // The destination's old follower is saved before its link is overwritten, then
                // attached behind the last moved run. Losing it would drop the formatting of the
                // text after d.
                uint16_t oldB = ar->nextBlock, oldO = ar->nextOffset;
                ar->nextBlock = fb;
                ar->nextOffset = fo;
                lr = RunCacheGet(ts, heap, inst, lastB, lastO);
                lr->nextBlock = oldB;
                lr->nextOffset = oldO;
                // The rear junction is merged before the front one. When a single run was moved,
                // merging at the front first could absorb it, and lastB and lastO would then name
                // a run that is gone.
                MergeStyleRuns(ts, heap, &D, lastB, lastO);
                MergeStyleRuns(ts, heap, &D, db, dOff);
            } else {
                uint16_t oldB = D.firstRunBlock, oldO = D.firstRunOffset;
                D.firstRunBlock = fb;
                D.firstRunOffset = fo;
                lr = RunCacheGet(ts, heap, inst, lastB, lastO);
                lr->nextBlock = oldB;
                lr->nextOffset = oldO;
                MergeStyleRuns(ts, heap, &D, lastB, lastO);
            }
            // A source left without runs keeps one empty run of the moved
            // format, so that every line has a first run.
            if (S.firstRunOffset == 0) {
                StyleRun* f = RunCacheGet(ts, heap, inst, fb, fo);
                StyleRun fmt = f ? *f : StyleRun{};
                uint16_t nb, no;
                if (StyleRunLink(window, ts, inst, heap, &S, fb, fo, 0, 0, &nb, &no, 1)) {
                    if (StyleRun* e = RunCacheGet(ts, heap, inst, nb, no)) {
                        e->type = IsTextRun(&fmt) ? fmt.type : (uint16_t)RunText;
                        e->wStyleLen = 0;
                        // A run type from RunLineDrawing upwards does not supply text formatting
                        // here, so the empty run takes the current insertion format instead.
                        if (fmt.type < RunLineDrawing) {
                            e->style = fmt.style;
                            e->color = fmt.color;
                            e->font = fmt.font;
                        } else {
                            e->style = inst->insStyle;
                            e->color = inst->insColor;
                            e->font = (int16_t)inst->insFont;
                        }
                    }
                }
            }
        }
    }
    // 3.
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &S, 0));
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &D, 0));
    if (!StoreLineCopy(ts, heap, inst, sRef, S)) return 0;
    if (!StoreLineCopy(ts, heap, inst, dRef, D)) return 0;
    return 1;
}

// Moves the first bp->Offset characters of the current line to the end of the previous one, and
// keeps caret, selection, page count, document height and undo in step. On entry bp->lineNumber
// must be the number of the current line. If that line empties, it is removed, lineNumber drops by
// one and *curBlock and *curOffset name the line now holding the joined text.
int TextLineShift(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  BreakParam* bp, uint16_t prevBlock, uint16_t prevOffset, uint16_t* curBlock, uint16_t* curOffset) {
    BlockRef pRef{prevBlock, prevOffset}, cRef{*curBlock, *curOffset};
    TextLine P, C;
    if (!LoadLineCopy(ts, heap, inst, pRef, &P) || !LoadLineCopy(ts, heap, inst, cRef, &C)) return 0;
    // Taken before lineNumber and the flags change, since the undo notification at the end needs
    // the values that describe the state before the move.
    BreakParam before = *bp;
    uint16_t n = bp->Offset;
    if (n > C.UsedLen) n = C.UsedLen;
    // The old length of the previous line is where the moved characters begin. With join 20 and n
    // 5, column 3 becomes column 23 one line up, while column 8 becomes column 3 of the same line.
    uint16_t join = P.UsedLen;
    uint32_t cNumber = bp->lineNumber;
    bool atObject = false;
    // 1.
    if (C.UsedLen > 0) {
        if (const uint8_t* t = C.text ? (const uint8_t*)BlockLock(heap, C.text) : nullptr) {
            // Looks at both sides of the new boundary while the text is still in place: the first
            // character that stays, or the last one when all move, and the last that moves. An
            // object there keeps LineContinues off the filled line.
            uint8_t c = n < C.UsedLen ? t[n] : t[C.UsedLen - 1];
            atObject = IsAnchor(c) || (c != ' ' && n > 0 && IsAnchor(t[n - 1]));
            BlockUnlock(heap, C.text);
        }
        if (!TextLineShiftRuns(window, ts, inst, heap, pRef, cRef, join, 0, n)) return 0;
    }
    // TextLineShiftRuns stored its own copies, so the ones read earlier hold old lengths, handles
    // and run heads. Storing those would undo the move.
    if (!LoadLineCopy(ts, heap, inst, pRef, &P) || !LoadLineCopy(ts, heap, inst, cRef, &C)) return 0;
    // 2.
    if (!(bp->flags & BP_UNBOUNDED) && !atObject) P.flags |= LineContinues;
    else P.flags &= (uint16_t)~LineContinues;
    StoreLineCopy(ts, heap, inst, pRef, P);
    SelRange* range = sel ? &sel->first : nullptr;
    int removed = 0, lastLine = 0;
    if (C.UsedLen > 0) {
        // 3. The caret and the selection follow the moved characters.
        if (inst->caretLineNumber == cNumber) {
            // Column n itself stays behind and becomes column 0 of the current line; only smaller
            // columns follow the moved text.
            if (inst->caretColumn < n) {
                inst->caretLine = pRef;
                inst->caretColumn = (uint16_t)(join + inst->caretColumn);
                inst->caretLineNumber--;
                MoveByHeight(inst, -(int32_t)(C.ascent + C.descent));
            } else {
                inst->caretColumn = (uint16_t)(inst->caretColumn - n);
            }
        }
        if (range) {
            auto follow = [&](uint32_t* line, uint16_t* column) {
                if (*line != cNumber) return;
                if (*column < n) {
                    *column = (uint16_t)(join + *column);
                    --*line;
                } else {
                    *column = (uint16_t)(*column - n);
                }
            };
            follow(&range->anchorLine, &range->anchorColumn);
            follow(&range->caretLine, &range->caretColumn);
        }
    } else {
        // 4. The emptied line goes.
        removed = 1;
        int32_t cHeight = C.ascent + C.descent;
        uint16_t cFlags = C.flags;
        uint8_t cKind = C.kind;
        BlockRef emptied;
        BlockRef freeGiven;
        if (!IsLastLine(cRef.block, cRef.offset)) {
            if (SameRef(inst->caretLine, cRef)) inst->caretLine = pRef;
            // Only the column is adjusted here. The line number must still equal cNumber for this
            // test and is lowered in the common part below.
            if (inst->caretLineNumber == cNumber) inst->caretColumn = (uint16_t)(inst->caretColumn + join);
            if (range) {
                if (range->anchorLine == cNumber) range->anchorColumn = (uint16_t)(range->anchorColumn + join);
                if (range->caretLine == cNumber) range->caretColumn = (uint16_t)(range->caretColumn + join);
            }
            *curBlock = pRef.block;
            *curOffset = pRef.offset;
            if (cFlags & LineHardEnd) {
                P.flags |= LineHardEnd;
                P.flags = (uint16_t)((P.flags & ~LineContinues) | (cFlags & LineContinues));
                // The page break after the paragraph stays there: it goes to
                // the line that now ends the paragraph, and the page count stands.
                if ((cFlags & LinePageBreak) && !(P.flags & (LinePageBreak | LinePageStart))) {
                    P.flags |= LinePageBreak;
                    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &P, 0));
                    cFlags &= (uint16_t)~(LinePageBreak | LinePageStart);
                }
            }
            if (cKind == 8) P.kind = (uint8_t)(P.kind == 7 ? 5 : 8);
            StoreLineCopy(ts, heap, inst, pRef, P);
            emptied = cRef;
            freeGiven = NextRef(C);
        } else {
            // The joined text stays in the permanent last line.
            lastLine = 1;
            // The two records exchange contents while StoreLineCopy keeps their links, so the last
            // line stays last and the record before it becomes the one to free.
            TextLine joined = P, empty = C;
            if (joined.flags & LineHardEnd) empty.flags = (uint16_t)((empty.flags | LineHardEnd) & ~LineContinues);
            joined.flags = (uint16_t)((joined.flags | LineHardEnd) & ~LineContinues);
            if (cKind == 8) joined.kind = (uint8_t)(joined.kind == 7 ? 5 : 8);
            StoreLineCopy(ts, heap, inst, cRef, joined);
            StoreLineCopy(ts, heap, inst, pRef, empty);
            // The record that goes now holds the empty line, so its height and page marks are the
            // ones to take off the totals.
            cHeight = empty.ascent + empty.descent;
            cFlags = empty.flags;
            *curBlock = 0;
            *curOffset = 0;
            if (SameRef(inst->caretLine, pRef)) inst->caretLine = BlockRef{0, 0};
            if (inst->caretLineNumber == cNumber) inst->caretColumn = (uint16_t)(inst->caretColumn + join);
            if (range) {
                if (range->anchorLine == cNumber) range->anchorColumn = (uint16_t)(range->anchorColumn + join);
                if (range->caretLine == cNumber) range->caretColumn = (uint16_t)(range->caretColumn + join);
            }
            emptied = pRef;
            freeGiven = cRef;
        }
        bool pageMark = (cFlags & (LinePageBreak | LinePageStart)) != 0;
        if (pageMark && inst->pageCount) inst->pageCount--;
        bp->lineNumber--;
        if (bp->lineNumber < inst->caretLineNumber) {
            if (inst->caretLineY >= cHeight) MoveByHeight(inst, -cHeight);
            inst->caretLineNumber--;
            if (pageMark && inst->caretPage) inst->caretPage--;
        }
        if (range) {
            if (range->anchorLine > bp->lineNumber) range->anchorLine--;
            if (range->caretLine > bp->lineNumber) range->caretLine--;
        }
        (void)emptied;
        int pageBreak = 0;
        // The reference passed is the line after the one to be removed: the emptied line's
        // successor in the ordinary case, the permanent last line in the other.
        uint32_t height = TextLineFree(ts, heap, freeGiven.block, freeGiven.offset, &pageBreak);
        AddDocHeight(inst, -(int32_t)(height & 0xFFFF));
        if (DocLineCount(inst) > 1) DocLineCount(inst)--;
    }
    // 5.
    if ((inst->flagsD & FlagD_Undo) && ts->undoList) UndoListNotifyDelete(ts, &before, n, join, removed, lastLine);
    // 6.
    bp->flags |= BP_CHANGED;
    return 1;
}
