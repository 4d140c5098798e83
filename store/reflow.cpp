// Reflow walks and word moves.
#include "store/reflow.h"
#include "store/view_link.h"
#include <string.h>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/typing.h"

namespace {

// Upper bound for following a run chain in TextMoveTail, so that a chain linked in a circle still
// ends the loop.
constexpr uint32_t kMaxChain = 0x10000;

// WalkLineRun re-fits from the caret line or a given line and can stop early. WalkAll runs to the
// permanent last line, from the document's start or from the caret's paragraph. WalkSelection
// covers the lines between the selection's two ends, beginning at the start of the upper one's
// paragraph.
enum WalkKind { WalkLineRun, WalkAll, WalkSelection };

void TraceDebug(const char*) {}

// True for the text bytes that stand for something other than a character. TextWordDown asks this
// about the byte before a break.
bool IsAnchor(uint8_t c) {
    return c == AnchorField || c == AnchorPicture || c == AnchorLineDrawing || c == AnchorObject;
}

// The two caret positions take opposite amounts: with dy = 20, caretLineY grows by 20 while -20 is
// added to caretLinePos. Change them together, or the view and the document position no longer
// agree.
void MoveByHeight(EditInstance* inst, int32_t dy) {
    inst->caretLineY += dy;
    LongPosAddInt(&inst->caretLinePos, -dy, &inst->caretLinePos);
}

// The indents of a line into the walk's parameters.
void TakeIndents(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& line, BreakParam* bp) {
    int32_t first = 0, left = 0, right = 0;
    int paraStart = 0;
    // LineIndents also answers whether the line starts a paragraph; the walk has no use for that,
    // so paraStart is dropped.
    LineIndents(ts, inst, heap, &line, &first, &left, &right, &paraStart);
    bp->firstIndent = first;
    bp->leftIndent = left;
    bp->rightIndent = right;
}

// Moves (ref, n) to the first line of its paragraph.  The permanent last
// line always ends a paragraph, so the walk stops at the document's start.
void BackToParagraphStart(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef* ref, uint32_t* n) {
    for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
        TextLine line, prev;
        if (!LoadLineCopy(ts, heap, inst, *ref, &line)) return;
        if (!LoadLineCopy(ts, heap, inst, PrevRef(line), &prev)) return;
        // The list of lines is circular: before the document's first line stands the permanent
        // last line. Without the second test the walk would go round from the top to the bottom of
        // the document.
        if (IsParagraphEnd(prev) || IsLastLine(line.prevBlock, line.prevOffset)) return;
        *ref = PrevRef(line);
        // The number stays at 0 instead of wrapping when the caller's count is lower than the
        // steps taken.
        if (*n) --*n;
    }
}

// State of one walk. C is the line being looked at and bp.lineNumber is its number, so both must
// be moved together; P is the line the walk stood on before C.
struct Walk {
    WalkKind kind;
    uint16_t wholeParagraph;
    BreakParam bp;
    BlockRef C;
    BlockRef P;
    // Set when step F4 has already dealt with a pair of lines, so that the next arrival at F4 goes
    // straight on to fitting C. Without it the walk would step back to P again and again. A hard
    // end clears it.
    bool retry = false;
    // Counts lines passed; only the progress display depends on it.
    uint32_t steps = 0;
};

}  // namespace

// ------------------------------------------------------------ word moves

int TextAppendLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t curBlock, uint16_t curOffset, const TextLine* current,
                   uint16_t* nextBlock, uint16_t* nextOffset, int* lastLine) {
    (void)sel;
    (void)printer;
    BlockRef cRef{curBlock, curOffset};
    // Works on a copy, since the insertion below may touch other pool blocks and the caller's
    // pointer need not stay good.
    TextLine C = *current;
    *lastLine = 0;
    BlockRef nRef = NextRef(C);
    TextLine N;
    if (!LoadLineCopy(ts, heap, inst, nRef, &N)) return 0;
    // 1.
    uint16_t flags = (uint16_t)(C.flags & (LineAlignMask | LineSpacingMask | LineHardEnd | LineContinues | LineHasRuler));
    bool nShown = (N.flags & LineDisplay) &&
                  (!(N.flags & LineHidden) || (inst->flagsA & FlagA_HiddenLinesShown));
    // A line is marked displayed only if its neighbour is, and a hidden neighbour counts only
    // while hidden lines are shown.
    if (nShown) flags |= LineDisplay;
    BlockHandle ruler = (C.flags & LineHasRuler) ? C.rulerList : 0;
    // 2.
    uint8_t oldKind = C.kind;
    // Kind 8 goes on to the new line: a line of kind 5 becomes 7 and its new follower 8, a line of
    // kind 8 becomes 0 and its follower 8. For other kinds the current line is unchanged and the
    // new one gets 0. oldKind keeps the value from before, because C.kind is overwritten here.
    if (C.kind == 5) C.kind = 7;
    else if (C.kind == 8) C.kind = 0;
    if (C.kind != oldKind) StoreLineCopy(ts, heap, inst, cRef, C);
    // 3.
    if (IsLastLine(curBlock, curOffset)) {
        // After the permanent last line comes the document's first line, which would be the wrong
        // place to insert. The last line itself is given as the reference instead, and *lastLine
        // tells TextWordDown to exchange the contents of the two records.
        nRef = kLastLine;
        *lastLine = 1;
    }
    // 4.
    uint16_t nb = nRef.block, no = nRef.offset;
    // nb and no go in as the reference line and come back as the new line.
    if (!InsertLineAfter(window, ts, inst, heap, &nb, &no, ruler, flags)) return 0;
    // 5.
    TextLine made;
    if (LoadLineCopy(ts, heap, inst, BlockRef{nb, no}, &made)) {
        // Every line keeps a text block, also an empty one.
        if (!made.text) made.text = BlockReAllocRetry(window, ts, heap, 0, 0);
        if (!made.text) return 0;
        made.level = C.level;
        made.kind = (oldKind == 5 || oldKind == 8) ? 8 : 0;
        StoreLineCopy(ts, heap, inst, BlockRef{nb, no}, made);
    }
    *nextBlock = nb;
    *nextOffset = no;
    // 6.
    return 1;
}

// Moves k bytes at s of line S to position d of line D, together with the style runs that cover
// them. The order is grow, split, move bytes, relink runs, compute heights, store; S and D are
// local copies, and most changes reach the pool only at the end.
int TextMoveTail(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef dRef, BlockRef sRef,
                 uint16_t d, uint16_t s, uint16_t k) {
    TextLine D, S;
    if (!LoadLineCopy(ts, heap, inst, dRef, &D) || !LoadLineCopy(ts, heap, inst, sRef, &S)) return 0;
    // 1. Bounded first, and everything that can fail is done before a byte
    // moves, so that a failure leaves both lines as they were.
    if (s > S.UsedLen) s = S.UsedLen;
    // Depends on s being cut first, or the subtraction would wrap. With UsedLen 10, s = 8 and k =
    // 5, k becomes 2.
    if (k > S.UsedLen - s) k = (uint16_t)(S.UsedLen - s);
    if (d > D.UsedLen) d = D.UsedLen;
    // UsedLen has 16 bits, so a joined length of 0xFFFF or more is refused before anything is
    // touched.
    if ((uint32_t)D.UsedLen + k >= 0xFFFF) return 0;
    if ((uint32_t)D.UsedLen + k >= 1) {
        BlockHandle grown = BlockReAllocRetry(window, ts, heap, D.text, (uint32_t)D.UsedLen + k);
        if (!grown) return 0;
        D.text = grown;
        // Stored at once because resizing may answer another handle: if a later step gives up, the
        // record must already name the block that exists.
        if (!StoreLineCopy(ts, heap, inst, dRef, D)) return 0;
    }
    // 2 (first half). The run that holds byte s - 1 is split at s.
    uint16_t rStart = 0, rb = 0, ro = 0;
    uint32_t chainEnd = 0;
    if (k > 0 && s > 0) {
        LocateStyleRun(ts, heap, &S, (uint16_t)(s - 1), &rStart, &rb, &ro, &chainEnd);
        StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
        // A text run that ends exactly at s needs no split. A run from 4 with length 10 and s = 9
        // ends at 14, so it is cut after 9 - 4 = 5 bytes. The first part keeps (rb, ro), and the
        // run after it is then the first one to move.
        if (r && IsTextRun(r) && (uint32_t)rStart + r->wStyleLen != s) {
            if (!SplitStyleRun(window, ts, inst, heap, &S, rb, ro, (uint16_t)(s - rStart))) return 0;
        }
    }
    // Bytes.
    uint8_t* dt = D.text ? (uint8_t*)BlockLock(heap, D.text) : nullptr;
    uint8_t* st = S.text ? (uint8_t*)BlockLock(heap, S.text) : nullptr;
    // With k = 0 missing text is no error. Otherwise whichever block did get locked is unlocked
    // before leaving, so that no lock count is left behind.
    if ((k && (!dt || !st))) {
        if (dt) BlockUnlock(heap, D.text);
        if (st) BlockUnlock(heap, S.text);
        return 0;
    }
    if (dt) {
        // Opens a gap of k bytes at d. Source and target overlap, hence memmove: with UsedLen 5, d
        // = 0 and k = 3, bytes 0 to 4 go to 3 to 7.
        memmove(dt + d + k, dt + d, (size_t)D.UsedLen - d);
        if (k) memcpy(dt + d, st + s, k);
        BlockUnlock(heap, D.text);
    }
    if (st) {
        // Closes the gap in S. When a whole tail moves, s + k equals UsedLen and nothing is left
        // to shift.
        memmove(st + s, st + s + k, (size_t)S.UsedLen - s - k);
        BlockUnlock(heap, S.text);
    }
    D.UsedLen = (uint16_t)(D.UsedLen + k);
    S.UsedLen = (uint16_t)(S.UsedLen - k);
    // A failed shrink is no reason to stop: the old, larger block still holds the text and its
    // handle is kept.
    if (BlockHandle shrunk = BlockReAllocRetry(window, ts, heap, S.text, S.UsedLen)) S.text = shrunk;
    // 2. The runs follow.
    if (k > 0) {
        // (fb, fo) is the first run to move: the follower of the run that ends at s, or S's first
        // run when s is 0.
        uint16_t fb, fo;
        if (s > 0 && ro) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            fb = r ? r->nextBlock : 0;
            fo = r ? r->nextOffset : 0;
        } else {
            fb = S.firstRunBlock;
            fo = S.firstRunOffset;
        }
        // L: the run that holds byte s + k - 1, found with the lengths as they were.
        uint16_t cb = fb, co = fo, lb = 0, lo = 0;
        uint32_t covered = 0;
        for (uint32_t guard = 0; co != 0 && guard < kMaxChain; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst, cb, co);
            if (!r) break;
            lb = cb;
            lo = co;
            covered += StyleRunLength(r);
            // Stops at the run that reaches the k-th byte. With k = 7 and runs of 4 and 5, covered
            // goes 4, 9 and the second run is L.
            if (covered >= k || r->nextOffset == 0) break;
            cb = r->nextBlock;
            co = r->nextOffset;
        }
        if (lo) {
            StyleRun* L = RunCacheGet(ts, heap, inst, lb, lo);
            // The follower is copied out before the next RunCacheGet, which may make L's address
            // stale. For the same reason the code below goes by block and offset and fetches L
            // again before writing to it.
            uint16_t afterB = L->nextBlock, afterO = L->nextOffset;
            if (s > 0 && ro) {
                if (StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro)) {
                    r->nextBlock = afterB;
                    r->nextOffset = afterO;
                }
            } else {
                // No run stays in front of the moved ones, so S's chain now begins after L. The
                // offset is 0 when everything moved, which is tested further down.
                S.firstRunBlock = afterB;
                S.firstRunOffset = afterO;
            }
            uint16_t db = 0, dOff = 0;
            if (d > 0 && D.firstRunOffset) {
                uint16_t dStart;
                uint32_t dEnd;
                LocateStyleRun(ts, heap, &D, (uint16_t)(d - 1), &dStart, &db, &dOff, &dEnd);
            }
            if (dOff) {
                StyleRun* a = RunCacheGet(ts, heap, inst, db, dOff);
                uint16_t oldB = a->nextBlock, oldO = a->nextOffset;
                // The moved chain is hung in after the run that holds byte d - 1: first the link
                // to its head, then L takes over the old follower. The old link must be saved
                // beforehand, or the rest of D's chain is lost.
                a->nextBlock = fb;
                a->nextOffset = fo;
                L = RunCacheGet(ts, heap, inst, lb, lo);
                L->nextBlock = oldB;
                L->nextOffset = oldO;
                MergeStyleRuns(ts, heap, &D, db, dOff);
            } else {
                uint16_t oldB = D.firstRunBlock, oldO = D.firstRunOffset;
                // At d = 0 the moved runs become the head of D's chain, and D's former first run
                // follows L. This is the way TextWordDown's moves take.
                D.firstRunBlock = fb;
                D.firstRunOffset = fo;
                L = RunCacheGet(ts, heap, inst, lb, lo);
                L->nextBlock = oldB;
                L->nextOffset = oldO;
            }
            MergeStyleRuns(ts, heap, &D, lb, lo);
            if (S.firstRunOffset == 0) {
                // Every line keeps a first run: an empty one in the moved format.
                StyleRun* f = RunCacheGet(ts, heap, inst, fb, fo);
                StyleRun fmt = f ? *f : StyleRun{};
                uint16_t nb, no;
                // StyleRunLink writes only the link, so type, length and format are filled in
                // below. fmt is a copy because the call may make f stale.
                if (StyleRunLink(window, ts, inst, heap, &S, fb, fo, 0, 0, &nb, &no, 1)) {
                    if (StyleRun* e = RunCacheGet(ts, heap, inst, nb, no)) {
                        e->type = IsTextRun(&fmt) ? fmt.type : (uint16_t)RunText;
                        e->wStyleLen = 0;
                        // From RunLineDrawing upwards the style, colour and font are not taken
                        // from the moved run; the insertion format is used instead.
                        e->style = fmt.type < RunLineDrawing ? fmt.style : inst->insStyle;
                        e->color = fmt.type < RunLineDrawing ? fmt.color : inst->insColor;
                        e->font = fmt.type < RunLineDrawing ? fmt.font : (int16_t)inst->insFont;
                    }
                }
            }
        }
    }
    // 3.
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &S, 0));
    // The heights come from the copies with their new lengths and runs, and both results go into
    // the document's height. This has to happen before the copies are stored, since TextWordDown
    // reads ascent and descent back from the records.
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &D, 0));
    if (!StoreLineCopy(ts, heap, inst, sRef, S)) return 0;
    if (!StoreLineCopy(ts, heap, inst, dRef, D)) return 0;
    return 1;
}

// Moves everything from bp->Offset of the current line to the front of the next one, then makes
// the caret, the selection and the undo list follow. bp->lineNumber must be the number of the
// current line, and BP_NEWLINE must be set exactly when the next line was just made by
// TextAppendLine.
int TextWordDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 BreakParam* bp, uint16_t nextBlock, uint16_t nextOffset, uint16_t curBlock, uint16_t curOffset,
                 int lastLine) {
    BlockRef cRef{curBlock, curOffset}, nRef{nextBlock, nextOffset};
    TextLine C;
    if (!LoadLineCopy(ts, heap, inst, cRef, &C)) return 0;
    // 1.
    if (bp->Offset > C.UsedLen) bp->Offset = C.UsedLen;
    uint16_t offset = bp->Offset;
    uint16_t m = (uint16_t)(C.UsedLen - offset);
    // Set when more moves than stays: of 10 bytes, a break at 4 moves 6 and sets it, a break at 5
    // clears it. RunWalk reads it on its next pass, where a big tail gets a line of its own rather
    // than being pushed into the following line.
    if (m > C.UsedLen - m) bp->flags |= BP_BIGMOVE;
    else bp->flags &= (uint16_t)~BP_BIGMOVE;
    // 2.
    bool atObject = false;
    if (m == 0) {
        TraceDebug("TextWordDown: MoveLen == 0\r\n");
    } else if (!(bp->flags & BP_FORCED) && offset > 0) {
        if (const uint8_t* t = C.text ? (const uint8_t*)BlockLock(heap, C.text) : nullptr) {
            uint8_t before = t[offset - 1];
            uint8_t at = t[offset];
            // A break beside an object is not one between words, so the line will not be marked
            // LineContinues below. Reading t[offset] stays inside the text because m is not 0
            // here.
            atObject = IsAnchor(before) || (before != ' ' && at == AnchorField);
            BlockUnlock(heap, C.text);
        }
    }
    // Read before the move and kept for the caret's page count below. A break handed on to the new
    // line is taken out of it again, because the caret then does not cross it.
    uint16_t cPageFlags = (uint16_t)(C.flags & (LinePageBreak | LinePageStart));
    // A page break after a line that ends its paragraph stays after the
    // paragraph: it goes with the hard end to the new line that takes the
    // tail (before the move, so that both heights are computed with it).
    if ((C.flags & LineHardEnd) && (C.flags & LinePageBreak) && !lastLine && (bp->flags & BP_NEWLINE) && m > 0) {
        TextLine taker;
        if (!LoadLineCopy(ts, heap, inst, nRef, &taker)) return 0;
        taker.flags |= LinePageBreak;
        C.flags &= (uint16_t)~LinePageBreak;
        cPageFlags &= (uint16_t)~LinePageBreak;
        StoreLineCopy(ts, heap, inst, nRef, taker);
        StoreLineCopy(ts, heap, inst, cRef, C);
    }
    // 3.
    if (!TextMoveTail(window, ts, inst, heap, nRef, cRef, 0, offset, m)) return 0;
    // 4.
    if (!LoadLineCopy(ts, heap, inst, cRef, &C)) return 0;
    // Text of the same paragraph now follows, so this line can no longer be a hard end.
    // LineContinues marks a break made between words, and RunWalk looks at it in step F4.
    C.flags &= (uint16_t)~LineHardEnd;
    if (!(bp->flags & BP_FORCED) && !atObject) C.flags |= LineContinues;
    else C.flags &= (uint16_t)~LineContinues;
    StoreLineCopy(ts, heap, inst, cRef, C);
    // 5. The permanent last line keeps the tail.
    TextLine N;
    if (!LoadLineCopy(ts, heap, inst, nRef, &N)) return 0;
    if (lastLine) {
        // The new record stands before the permanent last line, so it must take the head while the
        // last line takes the tail. From here on headRef and tailRef say which record holds which
        // part.
        TextLine head = C, tail = N;
        StoreLineCopy(ts, heap, inst, cRef, tail);
        StoreLineCopy(ts, heap, inst, nRef, head);
    }
    // The record that now holds the head, and its height.
    BlockRef headRef = lastLine ? nRef : cRef;
    BlockRef tailRef = lastLine ? cRef : nRef;
    TextLine headLine, tailLine;
    LoadLineCopy(ts, heap, inst, headRef, &headLine);
    LoadLineCopy(ts, heap, inst, tailRef, &tailLine);
    int32_t hC = headLine.ascent + headLine.descent;
    int32_t hN = tailLine.ascent + tailLine.descent;
    uint32_t b = bp->lineNumber;
    SelRange* range = sel ? &sel->first : nullptr;
    bool fieldEditorGrows = (inst->flagsB & FlagB_FieldEditorWindow) && (inst->flagsD & FlagD_FieldGrows);
    // 6.1
    if (bp->flags & BP_NEWLINE) {
        if (inst->caretLineNumber > b) {
            inst->caretLineNumber++;
            MoveByHeight(inst, hC);
        }
        if (range) {
            if (range->anchorLine > b) range->anchorLine++;
            if (range->caretLine > b) range->caretLine++;
        }
    }
    if (inst->caretLineNumber == b && inst->caretColumn > offset) {
        // 6.2 The caret was in the moved tail.
        if (!(inst->caretLineY + hC + hN > inst->viewHeight && !fieldEditorGrows)) MoveByHeight(inst, hC);
        if (cPageFlags) inst->caretPage++;
        inst->caretLineNumber++;
        // A caret at column 30 with a break at 25 ends up in column 5 of line b + 1. A caret
        // exactly at the break stays at the end of the head.
        inst->caretColumn = (uint16_t)(inst->caretColumn - offset);
        // When the last line was split, caretLine already names the record that now holds the
        // tail.
        if (!lastLine) inst->caretLine = nRef;
        if (!(tailLine.flags & LineDisplay)) {
            LineSplitHookNone();
            View().GotoLine(window, ts, inst, heap, sel, nullptr, inst->caretColumn, inst->caretLineNumber);
            return 1;
        }
    } else if (inst->caretLineNumber == b && lastLine) {
        // 6.3
        inst->caretLine = nRef;
    } else if (inst->caretLineNumber == b + 1 && !(bp->flags & BP_NEWLINE)) {
        // 6.4
        inst->caretColumn = (uint16_t)(inst->caretColumn + m);
    }
    // 6.5
    if (range) {
        // Applies the caret's rules to one end of the selection. An end behind the break goes to
        // the next line; an end that was on an existing next line moves right by the m bytes put
        // in front of it. Ends beyond a new line were renumbered above.
        auto follow = [&](uint32_t* line, uint16_t* column) {
            if (*line == b && *column > offset) {
                ++*line;
                *column = (uint16_t)(*column - offset);
            } else if (*line == b + 1 && !(bp->flags & BP_NEWLINE)) {
                *column = (uint16_t)(*column + m);
            }
        };
        follow(&range->anchorLine, &range->anchorColumn);
        follow(&range->caretLine, &range->caretColumn);
    }
    // 7.
    if ((inst->flagsD & FlagD_Undo) && ts->undoList) UndoListNotifyInsert(ts, bp, m);
    // 8.
    return 1;
}

// ----------------------------------------------------------------- walks

static int32_t RunWalk(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* given, WalkKind kind, uint16_t wholeParagraph, int caretParagraph,
                       const BlockRef* startLine = nullptr, uint32_t startNumber = 0) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // Taken before anything can send a message. After calls that may do so, the window is checked
    // against it, and the walk returns -1 directly instead of through fail(), because fail() would
    // write to an instance that may be gone.
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    Walk w;
    w.kind = kind;
    w.wholeParagraph = wholeParagraph;
    // The flags start clear, so BP_CHANGED at the end speaks of this walk alone, and the first
    // line that is too long is not treated as following a big move.
    memset(&w.bp, 0, sizeof w.bp);
    // Saved for the walk: the run primitives use the insertion format as scratch.
    uint8_t savedStyle = inst->insStyle, savedColor = inst->insColor;
    uint16_t savedFont = inst->insFont, savedKind = inst->caretItemKind;
    auto restoreFormat = [&]() {
        inst->insStyle = savedStyle;
        inst->insColor = savedColor;
        inst->insFont = savedFont;
        inst->caretItemKind = savedKind;
    };
    uint32_t n;
    ProgressState progress;
    memset(&progress, 0, sizeof progress);
    uint32_t step = 1;
    uint32_t startCount = DocLineCount(inst);

    // Start of the walk.
    if (kind == WalkAll && !caretParagraph) {
        TextLine last;
        if (!LoadLineCopy(ts, heap, inst, kLastLine, &last)) return -1;
        // Lines form a circle, so the one after the permanent last line is the document's first,
        // number 0.
        w.C = NextRef(last);
        n = 0;
    } else {
        w.C = startLine ? *startLine : inst->caretLine;
        n = startLine ? startNumber : inst->caretLineNumber;
        if (kind == WalkSelection && sel) {
            // The caret line may be either end of the selection, so the walk first goes up to the
            // smaller line number.
            uint32_t lowest = sel->first.anchorLine < sel->first.caretLine ? sel->first.anchorLine : sel->first.caretLine;
            for (uint32_t guard = 0; n > lowest && guard < 0x1000000; ++guard) {
                TextLine c;
                if (!LoadLineCopy(ts, heap, inst, w.C, &c)) break;
                w.C = PrevRef(c);
                --n;
            }
        }
        if (kind != WalkLineRun || wholeParagraph) {
            BackToParagraphStart(ts, inst, heap, &w.C, &n);
        } else {
            TextLine c, prev;
            if (LoadLineCopy(ts, heap, inst, w.C, &c) && !IsLastLine(c.prevBlock, c.prevOffset) &&
                LoadLineCopy(ts, heap, inst, PrevRef(c), &prev) && !(prev.flags & LineHardEnd) && n > 0) {
                // Begins one line earlier within the paragraph: if the caret's line now breaks
                // differently, words may fit on the line before it. A hard end or the document's
                // start forbids this.
                w.C = PrevRef(c);
                --n;
            }
        }
    }
    if (kind == WalkLineRun) {
        TextLine start;
        // One set of indents serves this kind, which stays within a paragraph. The other kinds
        // cross paragraphs and take them again for each line in T3.
        if (LoadLineCopy(ts, heap, inst, w.C, &start)) TakeIndents(ts, inst, heap, start, &w.bp);
    }
    if (kind == WalkAll) {
        View().ProgressBegin(window, inst, &progress, IDS_PROGRESS_FORMAT);
        if (!EditorStillAliveIfAny(window, self)) return -1;
        // About one update per hundredth of the document: 2500 lines give a step of 25, fewer than
        // 200 give 1.
        step = startCount / 100 > 1 ? startCount / 100 : 1;
    }
    w.bp.lineNumber = n;
    w.P = w.C;

    auto fail = [&]() -> int32_t {
        // A failed walk keeps the lines it re-fitted; the insertion format
        // that served as scratch is put back all the same.
        restoreFormat();
        if (kind == WalkAll) View().ProgressEnd(window, inst, &progress);
        return -1;
    };
    // The walk is bounded, so that no document can keep it going for ever.
    uint64_t passLimit = ((uint64_t)DocLineCount(inst) + 64) * 64;
    bool done = false;
    for (uint64_t pass = 0; !done && pass < passLimit; ++pass) {
        BreakParam& bp = w.bp;
        TextLine C;
        if (!LoadLineCopy(ts, heap, inst, w.C, &C)) return fail();
        bool cIsLast = IsLastLine(w.C.block, w.C.offset);
        // T1.
        if (kind == WalkAll && w.steps % step == 0) {
            uint32_t count = DocLineCount(inst) ? DocLineCount(inst) : 1;
            View().ProgressUpdate(window, inst, &progress, (UINT)((uint64_t)w.steps * 100 / count));
            if (!EditorStillAliveIfAny(window, self)) return -1;
        }
        // End rules, shared by T2 and F1; true when the walk ends.
        auto endRules = [&](const TextLine& line, bool atT2) -> bool {
            bool last = IsLastLine(w.C.block, w.C.offset);
            if (kind == WalkLineRun) {
                // An empty paragraph end at T2 stops the walk at once. A hard end goes on only if
                // the whole paragraph was asked for and the line merely holds a line break.
                if (atT2 || IsParagraphEnd(line) || !w.wholeParagraph) return true;
                // A line break inside the paragraph: on to the paragraph's end.
            } else if (kind == WalkAll) {
                if (last) return true;
                w.steps++;
            } else {
                // Without a selection the highest line is the current one, so the test below never
                // stops the walk and it runs to the last line.
                uint32_t highest = sel ? (sel->first.anchorLine > sel->first.caretLine ? sel->first.anchorLine
                                                                                       : sel->first.caretLine)
                                       : bp.lineNumber;
                if (bp.lineNumber > highest || last) return true;
            }
            // Answering false has already moved the walk to the next line, so callers only
            // continue.
            w.C = NextRef(line);
            bp.lineNumber++;
            return false;
        };
        // T2.
        if (C.UsedLen == 0 && IsParagraphEnd(C)) {
            if (endRules(C, true)) break;
            continue;
        }
        // T3.
        if (kind != WalkLineRun) {
            int32_t a = 0, b2 = 0;
            RulerListQuery(&a, &b2);
            TakeIndents(ts, inst, heap, C, &bp);
        }
        bp.limit = bp.rightIndent;
        // T4.
        const TextLine* rec = LineCacheGet(ts, heap, inst, w.C.block, w.C.offset);
        int fits = TextLineFit(ts, inst, heap, &bp, printer, w.C.block, w.C.offset, rec);
        if (!fits) {
            // B1.
            NoteLayoutChange();
            bp.flags |= BP_CHANGED;
            BlockRef N = NextRef(C);
            int lastFlag = 0;
            // B2.
            if (!(C.flags & LineHardEnd) && !(bp.flags & BP_BIGMOVE)) {
                // The overflow goes to the front of the existing next line. That is allowed only
                // within the paragraph and if the previous move was not a big one; otherwise a new
                // line is made below.
                bp.flags &= (uint16_t)~BP_NEWLINE;
            } else {
                // rec points into a locked pool block. The lock is given up before lines or runs
                // are added, and rec is not used again until it is fetched once more.
                PoolCacheRelease(ts, heap);
                uint16_t nb = N.block, no = N.offset;
                if (!TextAppendLine(window, ts, inst, heap, sel, printer, w.C.block, w.C.offset, &C, &nb, &no,
                                    &lastFlag))
                    return fail();
                N = BlockRef{nb, no};
                bp.flags |= BP_NEWLINE;
            }
            // B3.
            PoolCacheRelease(ts, heap);
            if (!TextWordDown(window, ts, inst, heap, sel, &bp, N.block, N.offset, w.C.block, w.C.offset, lastFlag))
                return fail();
            // B4.
            if (cIsLast) {
                // The permanent last line kept the tail and the head went into a record before it,
                // so w.C stays the same while its number rises by one.
                if (bp.flags & BP_NEWLINE) bp.lineNumber++;
            } else {
                TextLine c2;
                if (!LoadLineCopy(ts, heap, inst, w.C, &c2)) return fail();
                w.C = NextRef(c2);
                bp.lineNumber++;
                w.steps++;
            }
            continue;
        }
        // F1.
        if (C.flags & LineHardEnd) {
            w.retry = false;
            if (endRules(C, false)) break;
            continue;
        }
        // F2.
        w.P = w.C;
        // Kept as a copy because C is loaded with the next line just below, and F4 still needs the
        // flags of the line before.
        TextLine Pl = C;
        w.C = NextRef(C);
        bp.lineNumber++;
        w.steps++;
        if (!LoadLineCopy(ts, heap, inst, w.C, &C)) return fail();
        // F3.
        if (C.UsedLen == 0 && IsParagraphEnd(C)) {
            if (kind == WalkLineRun) break;
            continue;
        }
        // F4.
        if (((Pl.flags & LineContinues) || (bp.flags & BP_OBJECT80)) && !(C.flags & (LineHardEnd | LineContinues))) {
            // Second arrival at this pair: P has been fitted once more, so C is now fitted, and
            // broken if needed, at T4.
            if (w.retry) {
                w.retry = false;
                continue;
            }
            bp.limit = bp.rightIndent;
            rec = LineCacheGet(ts, heap, inst, w.C.block, w.C.offset);
            if (!TextLineFit(ts, inst, heap, &bp, printer, w.C.block, w.C.offset, rec)) {
                // C is too long. The walk steps back so that P is fitted again before C is broken,
                // and retry keeps F4 from sending it back a second time.
                w.retry = true;
                bp.lineNumber--;
                w.C = w.P;
                continue;
            }
            // Despite its name this is the line that has just fitted, not the one before it; the
            // words of the following line are to move up into it.
            BlockRef fittedP = w.C;
            w.P = w.C;
            w.C = NextRef(C);
            bp.lineNumber++;
            TextLine C2;
            if (!LoadLineCopy(ts, heap, inst, w.C, &C2)) return fail();
            if (C2.UsedLen == 0) {
                // An empty line has no words to give, so the walk returns to the line that fitted
                // and goes on from there in the ordinary way.
                bp.lineNumber--;
                w.C = w.P;
                continue;
            }
            rec = LineCacheGet(ts, heap, inst, w.C.block, w.C.offset);
            if (TextLineFitBack(ts, inst, heap, &bp, printer, rec)) {
                NoteLayoutChange();
                PoolCacheRelease(ts, heap);
                uint16_t cb = w.C.block, co = w.C.offset;
                // cb and co go in as the line that gives words and may come back changed, so the
                // line is loaded again through them. The walk then returns to the line before it,
                // which may have room for more.
                if (!TextLineShift(window, ts, inst, heap, sel, &bp, fittedP.block, fittedP.offset, &cb, &co))
                    return fail();
                TextLine cur;
                if (!LoadLineCopy(ts, heap, inst, BlockRef{cb, co}, &cur)) return fail();
                bp.lineNumber--;
                w.C = PrevRef(cur);
                continue;
            }
            w.retry = true;
            continue;
        }
        // F5.
        rec = LineCacheGet(ts, heap, inst, w.C.block, w.C.offset);
        if (TextLineFitBack(ts, inst, heap, &bp, printer, rec)) {
            NoteLayoutChange();
            PoolCacheRelease(ts, heap);
            uint16_t cb = w.C.block, co = w.C.offset;
            if (!TextLineShift(window, ts, inst, heap, sel, &bp, w.P.block, w.P.offset, &cb, &co)) return fail();
            // Stays on the line that gave up words without changing its number, so that it is
            // fitted next with what it has left.
            w.C = BlockRef{cb, co};
            continue;
        }
        if (kind == WalkLineRun && !w.wholeParagraph && bp.lineNumber > inst->caretLineNumber + 1) break;
    }
    (void)done;

    // End of the walk.
    restoreFormat();
    if (const TextLine* cl = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset)) {
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, cl,
                                  inst->caretColumn);
        // Fetched again, since measuring the caret's position may have touched other pool blocks.
        cl = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        TextLine* line = (TextLine*)cl;
        if (line)
            SyncCaretFormat(window, ts, inst, heap, sel, printer, line, inst->caretLine.block, inst->caretLine.offset,
                            0, 1);
        if (!EditorStillAliveIfAny(window, self)) return -1;
    }
    if (kind == WalkAll) View().ProgressEnd(window, inst, &progress);
    // The caret's x and format are brought up to date in any case; only the scrolling, repainting
    // and notices below are left out when no line was broken.
    if (!(w.bp.flags & BP_CHANGED)) return 0;
    // Remembered before KeepCaretColumnVisible, which may scroll sideways. The parent is told old
    // minus new: from 0 to 40 gives -40, passed as an unsigned value.
    int32_t oldOrigin = inst->hOrigin;
    FirstModificationStep(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return -1;
    if (kind == WalkAll) {
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        View().ClearSelRanges(window, inst, sel, 0);
    }
    // A field editor of several lines takes the height of its new lines (an
    // opening one keeps the field's size).
    if (kind == WalkLineRun && (inst->flagsB & FlagB_FieldEditorWindow) && (inst->flagsD & FlagD_FieldGrows) &&
        window && IsWindowVisible(window)) {
        View().FitFieldEditorHeight(window, ts, inst, heap, printer);
        if (!EditorStillAliveIfAny(window, self)) return -1;
    }
    View().KeepCaretColumnVisible(inst);
    View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block, inst->caretLine.offset);
    if (kind == WalkLineRun) View().CalcViewTopLine(ts, inst, heap);
    // The instance's state above is updated even when drawing is off; only the notice, scroll bars
    // and repainting depend on this flag.
    if (inst->flagsB & FlagB_MayDraw) {
        if (inst->hOrigin != oldOrigin) {
            View().NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return -1;
            View().UpdateHScrollPos(window, inst);
        }
        View().RepaintView(window, inst, 0);
        View().NoOpHook(window, ts, inst, heap);
        if (kind == WalkLineRun) {
            View().UpdateStatusFields(window, inst);
            View().UpdateVScrollPos(window, inst);
        }
    }
    return 1;
}

uint16_t ReflowLines(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, uint16_t wholeParagraph) {
    int32_t r = RunWalk(window, ts, inst, heap, sel, printer, WalkLineRun, wholeParagraph, 0);
    // The walk's -1 cannot be told apart in an unsigned result, so failure has its own value; 0
    // means nothing changed and 1 that lines were re-broken.
    return r < 0 ? kReflowFailed : (uint16_t)r;
}

uint16_t ReflowLinesFrom(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, BlockRef line, uint32_t lineNumber) {
    // Starts at the given line, or one above it in the same paragraph; lineNumber must belong to
    // that line, since caret and selection are adjusted by it.
    int32_t r = RunWalk(window, ts, inst, heap, sel, printer, WalkLineRun, 0, 0, &line, lineNumber);
    return r < 0 ? kReflowFailed : (uint16_t)r;
}

// With caretParagraph set, the walk begins at the caret's paragraph instead of the top and still
// runs to the document's end. Here failure is answered as -1.
int32_t ReflowAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, int caretParagraph) {
    return RunWalk(window, ts, inst, heap, sel, printer, WalkAll, 0, caretParagraph);
}

uint16_t ReflowSelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer) {
    int32_t r = RunWalk(window, ts, inst, heap, sel, printer, WalkSelection, 0, 0);
    return r < 0 ? kReflowFailed : (uint16_t)r;
}
