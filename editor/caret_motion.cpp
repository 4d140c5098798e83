// Caret motions by line: the caret steps to the next or previous visible
// line at the column nearest the wanted x, and the view follows.
#include "editor/caret_motion.h"
#include "store/view_link.h"
#include <string>
#include "editor/caret_display.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "editor/notify.h"
#include "editor/scroll.h"
#include "editor/view_update.h"
#include "store/field_table.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/paged_heap.h"
#include "store/long_pos.h"
#include "store/style_runs.h"
#include "store/text_store.h"

namespace {

int32_t Height(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }
bool IsPageMark(const TextLine& l) { return (l.flags & (LinePageBreak | LinePageStart)) != 0; }
bool HasSelection(const EditInstance* inst) { return (inst->flagsB & FlagB_Selection) != 0; }
bool MayDraw(const EditInstance* inst) { return (inst->flagsB & FlagB_MayDraw) != 0; }

// The sum is made in 64 bits and split again, so a carry or borrow crosses the halves: high 1, low
// 0 with -1 added gives high 0, low 0xFFFFFFFF.
void PosAdd(LongPos* p, int64_t v) {
    int64_t n = LongPosValue(*p) + v;
    p->low = (uint32_t)(uint64_t)n;
    p->high = (int32_t)(n >> 32);
}

// Shift as the motions read it: up in display-only mode without the
// display-only caret. Negative when down, as the scroll helpers take it.
int ShiftState(const EditInstance* inst) {
    // Answering 0 here makes the motions drop the selection path altogether, whatever the key
    // does.
    if ((inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret)) return 0;
    return GetKeyState(VK_SHIFT) < 0 ? -1 : 0;
}

// The hold spans a whole motion. Paths that leave because the editor did not survive skip Release
// on purpose, since inst may no longer exist; paths that leave with a live editor after Hold must
// release it.
void Hold(EditInstance* inst) { inst->flagsB |= FlagB_NotifyHeld; }
void Release(EditInstance* inst) { inst->flagsB &= (uint16_t)~FlagB_NotifyHeld; }

// With Shift: the column kept within the caret line's text (the snapshot
// following) and the anchor set at the caret when there is no selection.
void ClampAndAnchor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    CaretSnapshot* snapshot, const PrinterInfo* printer, const TextLine& line) {
    if (inst->caretColumn > line.UsedLen) {
        inst->caretColumn = line.UsedLen;
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line,
                                  inst->caretColumn);
        // The snapshot marks the old end of the highlight change, so it has to move with the
        // clamped caret, or the inversion would start at a column beyond the text. Page motions
        // pass null, as they repaint the view instead.
        if (snapshot) {
            snapshot->column = inst->caretColumn;
            snapshot->caretX = inst->caretX;
        }
    }
    // The anchor is set only when a selection begins. Later motions with Shift find the flag set
    // and leave the anchor, so the selection grows and shrinks around the same point.
    if (!HasSelection(inst) && sel) {
        sel->first.anchorColumn = inst->caretColumn;
        sel->first.anchorLine = inst->caretLineNumber;
        ClearSelRanges(window, inst, sel, 1);
    }
}

void SetCaretEnd(EditInstance* inst, EditSelection* sel) {
    if (!sel) return;
    sel->first.caretColumn = inst->caretColumn;
    sel->first.caretLine = inst->caretLineNumber;
}

// The selection's caret end at the caret, its changed highlight inverted.
void Extend(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
            const PrinterInfo* printer, const CaretSnapshot* snapshot, int mode) {
    // The new end is stored first: the inversion is given the new end in sel and the old caret in
    // the snapshot, and needs both to find what changed.
    SetCaretEnd(inst, sel);
    InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, mode);
}

// A selection dropped; with repaint the view is drawn again without it.
void Drop(HWND window, EditInstance* inst, EditSelection* sel, bool repaint) {
    // Without a selection this does nothing, so callers need not test first. They pass repaint as
    // false when they redraw the view themselves afterwards.
    if (!HasSelection(inst)) return;
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    ClearSelRanges(window, inst, sel, 0);
    if (repaint) RepaintView(window, inst, 0);
}

// The caret offset follows the caret line's window y.
void OffsetFollows(EditInstance* inst, const CaretSnapshot* snapshot) {
    // To be called after the new y is set, with a snapshot from before the motion, which must not
    // be null. A caret line that goes from y 40 to 60 lowers the offset by 20.
    PosAdd(&inst->caretLinePos, -((int64_t)inst->caretLineY - snapshot->lineY));
}

// A changed horizontal origin: the view repainted and the parent told.
// False when the editor did not survive the notification.
bool ReportOrigin(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t oldOrigin) {
    // While drawing is off nothing is painted or sent, and the answer is true because the editor
    // cannot have been lost here.
    if (!MayDraw(inst)) return true;
    HGLOBAL self = EditorInstanceHandle(window);
    RepaintView(window, inst, 0);
    NoOpHook(window, ts, inst, heap);
    // The parent gets old minus new origin, so a view moved right from 0 to 30 is sent as the bit
    // pattern of -30.
    NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
    if (!EditorStillAliveIfAny(window, self)) return false;
    UpdateHScrollPos(window, inst);
    return true;
}

// A caret on a reserved object outside a scroll gesture and a selection:
// the window updated and the held notifications sent.
void ReservedObjectUpdate(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    // UpdateWindow has a pending paint carried out at once, before the caret information goes out.
    // Both can run foreign code, which is why callers test the editor again afterwards.
    if (inst->caretItemKind == 7 && !(inst->flagsE & FlagE_ScrollGesture) && !HasSelection(inst)) {
        UpdateWindow(window);
        UpdateCaretInfo(window, ts, inst, heap);
    }
}

// The column at the caret x on the caret line (nearest boundary); the caret
// x snapped to it.
void ColumnFromX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                 const TextLine& line, int32_t x) {
    // Preset to the x asked for, so caretX keeps a sensible value if the call leaves it unwritten.
    int32_t snapped = x;
    inst->caretColumn = OffsetFromX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line,
                                    x, &snapped, nullptr, nullptr, nullptr, 0);
    inst->caretX = snapped;
}

// An open field editor is stored and closed, and an embedded edit ended,
// before the caret moves.
bool Prologue(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    // The kind is put back after the calls below because the motions decide by it whether the
    // caret stood at an object, and closing an edit may change it.
    uint16_t kind = inst->caretItemKind;
    if ((inst->flagsB & FlagB_FieldEditing) &&
        !View().CommitFieldEditor(window, ts, inst, heap, &inst->selection, nullptr,
                                  (inst->flagsA & FlagA_WordWrap) ? 1 : 0))
        return false;
    int ok = EndFieldEdit(window, ts, inst, heap);
    inst->caretItemKind = kind;
    return ok != 0;
}

}  // namespace

// To be called before a motion. The motions measure the change of y and of the origin against it
// and pass it on as the old end of the highlight, so a stale snapshot would shift the caret offset
// and invert the wrong text.
void TakeCaretSnapshot(const EditInstance* inst, CaretSnapshot* snapshot) {
    snapshot->column = inst->caretColumn;
    snapshot->caretX = inst->caretX;
    snapshot->line = inst->caretLineNumber;
    snapshot->lineY = (int16_t)inst->caretLineY;
    snapshot->hOrigin = inst->hOrigin;
}

// The answer is 1 for a step made inside the view, and 0 when the caret could not move or the view
// had to scroll for it. Page, line number and line reference change before any drawing, so the
// calls that follow see the new line.
int CaretLineDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  CaretSnapshot* snapshot, const PrinterInfo* printer) {
    if (!Prologue(window, ts, inst, heap)) return 0;
    const uint32_t count = DocLineCount(inst);
    // The test for 0 comes first, as count - 1 would otherwise wrap.
    if (count == 0 || inst->caretLineNumber >= count - 1) return 0;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    const uint16_t kindAtStart = inst->caretItemKind;
    const int shift = ShiftState(inst);
    Hold(inst);
    // Every vertical step starts from the wanted x and not from the x snapped on the last line, so
    // passing through a short line does not pull the caret left for good.
    inst->caretX = inst->wantedX;
    const int32_t hOld = Height(cur);
    if (shift) ClampAndAnchor(window, ts, inst, heap, sel, snapshot, printer, cur);
    // The page is counted before it is known whether the step succeeds, so each path below that
    // stays on the line takes it back.
    if (IsPageMark(cur)) ++inst->caretPage;

    int result = 1;
    bool stopped = false;
    TextLine next;
    const BlockRef oldRef = inst->caretLine;
    if (!ReadLine(ts, inst, heap, cur.nextBlock, cur.nextOffset, &next)) {
        if (IsPageMark(cur)) --inst->caretPage;
        Release(inst);
        return 0;
    }
    // With Shift the selection must not grow into a block boundary, so the line to be entered is
    // tested before the caret leaves its line.
    if (shift && (LineIsBlockBoundary(&next) || kindAtStart == 2)) {
        // The caret stays on its line.
        stopped = true;
        result = 0;
        if (IsPageMark(cur)) --inst->caretPage;
        if (kindAtStart == 2 && !LineIsBlockBoundary(&next)) ColumnFromX(ts, inst, heap, printer, cur, 0);
    }
    TextLine line = cur;
    if (!stopped) {
        inst->caretLine = BlockRef{cur.nextBlock, cur.nextOffset};
        ++inst->caretLineNumber;
        line = next;
        // The neighbour is hidden, so the search goes on to the next visible line. It reports that
        // line through b and o and updates the line number and the page through their pointers.
        if (!LineIsVisible(inst, &next)) {
            uint16_t b = 0, o = 0;
            int16_t page = (int16_t)inst->caretPage;
            if (!StepVisibleLine(ts, inst, heap, &b, &o, &inst->caretLineNumber, &page, 1)) result = 0;
            inst->caretPage = (uint16_t)page;
            inst->caretLine = BlockRef{b, o};
            ReadLine(ts, inst, heap, b, o, &line);
        }
        ColumnFromX(ts, inst, heap, printer, line, inst->caretX);
    }
    (void)oldRef;
    const int32_t hNew = Height(line);
    const BlockRef ref = inst->caretLine;
    bool recompute = false;
    // The caret may stand before the last line's final character but not after it: with UsedLen 6,
    // column 5 or more becomes 5, and the x is then worked out again.
    if (IsLastLine(ref.block, ref.offset)) {
        if (line.UsedLen > 0 && inst->caretColumn + 1 >= line.UsedLen) {
            inst->caretColumn = (uint16_t)(line.UsedLen - 1);
            recompute = true;
        }
    } else if (shift && inst->caretColumn > line.UsedLen) {
        // Only a selection needs its column inside the text; without Shift the caret may stand
        // right of a line's end.
        inst->caretColumn = line.UsedLen;
        recompute = true;
    }
    if (recompute) inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);

    // The kind belonged to the place just left. It is cleared before the format at the new place
    // is read, since ReservedObjectUpdate tests it near the end of the motion.
    inst->caretItemKind = 0;
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, HasSelection(inst) ? 0 : 1, 0);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    // Compared right after the call below: a changed origin means the whole view is repainted, so
    // neither scrolling nor inverting the highlight is needed in that case.
    const int32_t originBefore = inst->hOrigin;
    KeepCaretColumnVisible(inst);
    const int32_t viewH = inst->viewHeight;
    // A reference into the instance, so changes to y take effect at once, and it must not be used
    // after the editor is gone.
    int32_t& y = inst->caretLineY;

    if (inst->hOrigin != originBefore) {
        if (!stopped) {
            // In a view of 100 with lines of 20, y 60 fits and becomes 80. From 80 it does not
            // fit: an equally high line stays at 80, and a line of 30 goes to 70, its bottom on
            // the view's edge.
            if (y + hOld + hNew > viewH) {
                y = hNew > hOld ? viewH - hNew : y + hOld - hNew;
                if (y < 0) y = 0;
                result = 0;
            } else {
                y += hOld;
            }
        }
        if (shift) SetCaretEnd(inst, sel);
        else Drop(window, inst, sel, false);
        OffsetFollows(inst, snapshot);
        if (!ReportOrigin(window, ts, inst, heap, snapshot->hOrigin)) return 0;
    } else if (!stopped) {
        if (y + hOld + hNew > viewH) {
            // The old and the new height are both passed, as the scroll has to uncover the new
            // line below the old one. This call takes over the selection too, so neither Extend
            // nor Drop is used here.
            ScrollDownToCaret(window, ts, inst, heap, sel, printer, snapshot, 0, hOld, hNew, shift);
            if (!EditorStillAliveIfAny(window, self)) return 0;
            result = 0;
        } else {
            y += hOld;
            OffsetFollows(inst, snapshot);
            if (shift) {
                Extend(window, ts, inst, heap, sel, printer, snapshot, SELSHOW_MOTION);
            } else if (HasSelection(inst)) {
                Drop(window, inst, sel, true);
                NoOpHook(window, ts, inst, heap);
            }
        }
    }
    ReservedObjectUpdate(window, ts, inst, heap);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    UpdateVScrollPos(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    // Released last, after the scroll box was updated, so the hold covers all that the motion did.
    Release(inst);
    return result;
}

// Works as CaretLineDown does, with one difference in failure: if no visible line lies above, the
// saved line, number and page are put back, because the first line of a document can be hidden
// while the last step down cannot pass the end.
int CaretLineUp(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                CaretSnapshot* snapshot, const PrinterInfo* printer) {
    if (!Prologue(window, ts, inst, heap)) return 0;
    if (inst->caretLineNumber == 0) return 0;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    const uint16_t kindAtStart = inst->caretItemKind;
    const int shift = ShiftState(inst);
    Hold(inst);
    inst->caretX = inst->wantedX;
    if (shift) ClampAndAnchor(window, ts, inst, heap, sel, snapshot, printer, cur);

    int result = 1;
    bool stopped = false;
    TextLine line = cur;
    // Going up, the boundary test is made on the line being left, where the motion down tests the
    // line being entered.
    if (shift && (LineIsBlockBoundary(&cur) || kindAtStart == 2)) {
        stopped = true;
        result = 0;
        if (kindAtStart == 2 && !LineIsBlockBoundary(&cur)) ColumnFromX(ts, inst, heap, printer, cur, 0);
    } else {
        // Saved because number, page and reference are changed during the search, before it is
        // known whether a visible line exists.
        const BlockRef savedRef = inst->caretLine;
        const uint32_t savedNumber = inst->caretLineNumber;
        const uint16_t savedPage = inst->caretPage;
        TextLine prev;
        bool arrived = ReadLine(ts, inst, heap, cur.prevBlock, cur.prevOffset, &prev);
        if (arrived) {
            inst->caretLine = BlockRef{cur.prevBlock, cur.prevOffset};
            --inst->caretLineNumber;
            // The page belongs to the line above: entering a line that ends its page from below
            // goes back one page, the reverse of the count in CaretLineDown.
            if (IsPageMark(prev)) --inst->caretPage;
            line = prev;
            if (!LineIsVisible(inst, &prev)) {
                uint16_t b = 0, o = 0;
                int16_t page = (int16_t)inst->caretPage;
                arrived = StepVisibleLine(ts, inst, heap, &b, &o, &inst->caretLineNumber, &page, 0) != 0;
                inst->caretPage = (uint16_t)page;
                inst->caretLine = BlockRef{b, o};
                if (arrived) arrived = ReadLine(ts, inst, heap, b, o, &line);
            }
        }
        if (!arrived) {
            // No visible line above: the caret stays where it was.
            inst->caretLine = savedRef;
            inst->caretLineNumber = savedNumber;
            inst->caretPage = savedPage;
            line = cur;
            stopped = true;
            result = 0;
        } else {
            ColumnFromX(ts, inst, heap, printer, line, inst->caretX);
        }
    }
    const int32_t hNew = Height(line);
    const BlockRef ref = inst->caretLine;
    if (shift && inst->caretColumn > line.UsedLen) {
        inst->caretColumn = line.UsedLen;
        inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);
    }

    inst->caretItemKind = 0;
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, HasSelection(inst) ? 0 : 1, 0);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    const int32_t originBefore = inst->hOrigin;
    KeepCaretColumnVisible(inst);
    int32_t& y = inst->caretLineY;

    if (inst->hOrigin != originBefore) {
        if (!stopped) {
            // The new line needs hNew above the present one. From y 40 a line of 25 goes to 15.
            // From y 10 there is no room, so y stays and the repainted view shows the new line
            // there, or at 0 for the first line.
            if (y < hNew) {
                result = 0;
                if (inst->caretLineNumber == 0) y = 0;
            } else {
                y -= hNew;
            }
        }
        if (shift) SetCaretEnd(inst, sel);
        else Drop(window, inst, sel, false);
        OffsetFollows(inst, snapshot);
        if (!ReportOrigin(window, ts, inst, heap, snapshot->hOrigin)) return 0;
    } else if (!stopped) {
        // Too little room above the old line, so the view scrolls; that call handles the selection
        // as well.
        if (y < hNew) {
            ScrollUpToCaret(window, ts, inst, heap, sel, printer, snapshot, 0, hNew, shift);
            if (!EditorStillAliveIfAny(window, self)) return 0;
            result = 0;
        } else {
            y -= hNew;
            OffsetFollows(inst, snapshot);
            if (shift) {
                Extend(window, ts, inst, heap, sel, printer, snapshot, SELSHOW_MOTION);
            } else if (HasSelection(inst)) {
                Drop(window, inst, sel, true);
                NoOpHook(window, ts, inst, heap);
            }
        }
    }
    ReservedObjectUpdate(window, ts, inst, heap);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    UpdateVScrollPos(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    Release(inst);
    return result;
}

// ---------------------------------------------------------------- horizontal

namespace {

// Letters and digits are judged by the system's ANSI rules for the user's language, so accented
// letters can count as part of a word.
bool WordChar(uint8_t c) { return c == '_' || IsCharAlphaNumericA((CHAR)c); }
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

// The line's bytes copied (at most its used length).
std::string LineBytes(PagedHeap* heap, const TextLine& line) {
    // The text is copied and unlocked at once, since the callers go on to read other records. An
    // unreadable text gives an empty string just as an empty line does, so indexes have to be
    // checked against the string's size and not against UsedLen.
    std::string s;
    if (!line.text || line.UsedLen == 0) return s;
    const uint8_t* text = (const uint8_t*)BlockLock(heap, line.text);
    if (!text) return s;
    s.assign((const char*)text, line.UsedLen);
    BlockUnlock(heap, line.text);
    return s;
}

// The start of the word left of `from` (exclusive): -1 when no word
// character lies left of it.
int32_t WordStartLeftOf(const std::string& text, int32_t from) {
    // In "ab  cd" a start from 6 or 5 gives 4, the start of "cd". From 4 the blanks are skipped
    // first, then "ab", and the result is 0.
    int32_t p = from - 1;
    while (p >= 0 && !WordChar((uint8_t)text[(size_t)p])) --p;
    if (p < 0) return -1;
    while (p >= 0 && WordChar((uint8_t)text[(size_t)p])) --p;
    return p + 1;
}

// The first word character of the line, -1 when none.
int32_t FirstWordChar(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (WordChar((uint8_t)text[i])) return (int32_t)i;
    return -1;
}

// The field's own flags of the input field run covering the column (0 when
// none).
uint16_t FieldFlagsAt(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& line, uint16_t column) {
    uint16_t b = line.firstRunBlock, o = line.firstRunOffset;
    uint32_t start = 0;
    // An offset of 0 ends the run list, and the guard bounds the walk should the list be damaged.
    for (uint32_t guard = 0; o != 0 && guard < 0x10000; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, b, o);
        if (!r) return 0;
        // Copied out of the cache, so the fields used below do not depend on the cached record
        // staying in place.
        StyleRun run = *r;
        // A run covers its start but not its end: with lengths 3 and 4, column 3 belongs to the
        // second run. The last run also takes the columns beyond the text.
        if (column < start + run.wStyleLen || run.nextOffset == 0) {
            if (run.type < RunFieldFirst || !run.object) return 0;
            auto f = (const FieldObject*)BlockLock(heap, run.object);
            if (!f) return 0;
            uint16_t flags = f->flags;
            BlockUnlock(heap, run.object);
            return flags;
        }
        start += run.wStyleLen;
        b = run.nextBlock;
        o = run.nextOffset;
    }
    return 0;
}

void ReportOriginIfChanged(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t oldOrigin) {
    // The survival answer is dropped here, so callers must test the editor themselves before they
    // go on.
    if (MayDraw(inst) && inst->hOrigin != oldOrigin) ReportOrigin(window, ts, inst, heap, oldOrigin);
}

// The end of a horizontal motion: the reserved-object update, the hold released.
int FinishHorizontal(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    HGLOBAL self = EditorInstanceHandle(window);
    ReservedObjectUpdate(window, ts, inst, heap);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    Release(inst);
    return 1;
}

}  // namespace

// Motions within the line are finished in the first part and return there. The rest is reached
// only when the caret has to leave the line, and works like CaretLineUp but enters the line above
// at its end, or with Ctrl at its last word.
int CaretLeft(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              CaretSnapshot* snapshot, const PrinterInfo* printer) {
    if (!Prologue(window, ts, inst, heap)) return 0;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    const uint16_t kind = inst->caretItemKind;
    const int shift = ShiftState(inst);
    const bool ctrl = CtrlDown();
    Hold(inst);
    if (shift) ClampAndAnchor(window, ts, inst, heap, sel, snapshot, printer, cur);

    // With a kind of 5 or more the object at the caret is left first, so even at column 0 the
    // caret does not yet go to the previous line.
    bool previousLine = inst->caretColumn == 0 && kind < 5;
    int lookAt = 0;
    if (!previousLine) {
        const std::string text = LineBytes(heap, cur);
        int32_t col = inst->caretColumn;
        if (ctrl) {
            // The caret can stand right of the text, so the search starts at the text's end at
            // most.
            int32_t start = text.empty() ? -1 : WordStartLeftOf(text, col < (int32_t)text.size() ? col : (int32_t)text.size());
            // No word starts left of the caret in this line, so the search carries on in the lines
            // above.
            if (start < 0) previousLine = true;
            else col = start;
        } else if (kind >= 5) {
            // The object at the caret is left; the column stays.
        } else if (col > (int32_t)cur.UsedLen) {
            --col;
        } else {
            // The byte about to be crossed decides the step. A copy that could not be read gives 0
            // and takes the default step.
            const uint8_t c = col > 0 && (size_t)(col - 1) < text.size() ? (uint8_t)text[(size_t)(col - 1)] : 0;
            switch (c) {
            case 1:
                --col;
                if (!shift) lookAt = 1;
                // The caret must not stand in front of an empty field at the start of the line, so
                // it is sent back to column 1 and in effect stays behind it.
                if (col == 0 && IsEmptyPlainField(ts, heap, &cur)) {
                    col = 1;
                    lookAt = 0;
                }
                break;
            case 2:
            case 3: break;  // column marks are never crossed
            case 4:
            case 5:
            case 6:
                --col;
                if (!shift) lookAt = 1;
                break;
            case 9: --col; break;
            default:
                --col;
                if (col == 0 && IsEmptyPlainField(ts, heap, &cur)) col = 1;
                break;
            }
        }
        if (!previousLine) {
            const BlockRef ref = inst->caretLine;
            inst->caretColumn = (uint16_t)col;
            inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &cur, inst->caretColumn);
            SyncCaretFormat(window, ts, inst, heap, sel, printer, &cur, ref.block, ref.offset, lookAt, 0);
            if (!EditorStillAliveIfAny(window, self)) return 1;
            // The caret has left the view on the left. If KeepCaretColumnVisible moves the origin,
            // the view is repainted; if not, it is scrolled by the missing distance.
            if (inst->caretX < 0) {
                const int32_t before = inst->hOrigin;
                KeepCaretColumnVisible(inst);
                const bool changed = inst->hOrigin != before;
                if (shift) {
                    SetCaretEnd(inst, sel);
                    if (changed) {
                        ReportOriginIfChanged(window, ts, inst, heap, before);
                    } else {
                        // The highlight is inverted before the scroll, as long as the screen still
                        // matches the old origin. The scroll then carries the inverted pixels
                        // along.
                        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLLEFT);
                        const int32_t o0 = inst->hOrigin;
                        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_LEFT, 0,
                                     -inst->caretX);
                        // The caret x is corrected by what the view really moved, which may be
                        // less than asked. From origin 100 to 70, an x of -30 becomes 0.
                        inst->caretX += o0 - inst->hOrigin;
                    }
                } else if (HasSelection(inst)) {
                    // A dropped highlight can lie anywhere in the view, so the view is redrawn as
                    // a whole even when the origin stayed the same.
                    Drop(window, inst, sel, false);
                    if (MayDraw(inst)) ReportOrigin(window, ts, inst, heap, before);
                } else if (changed) {
                    ReportOriginIfChanged(window, ts, inst, heap, before);
                } else {
                    const int32_t o0 = inst->hOrigin;
                    ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_LEFT, 0, -inst->caretX);
                    inst->caretX += o0 - inst->hOrigin;
                }
                if (!EditorStillAliveIfAny(window, self)) return 1;
                UpdateHScrollPos(window, inst);
            } else if (shift) {
                Extend(window, ts, inst, heap, sel, printer, snapshot, SELSHOW_MOTION);
            } else {
                Drop(window, inst, sel, true);
            }
            if (!EditorStillAliveIfAny(window, self)) return 1;
            return FinishHorizontal(window, ts, inst, heap);
        }
    }

    // The previous line.
    const int32_t before = inst->hOrigin;
    // Kept for the case that no visible line lies above: the search changes the number and page as
    // it goes, and the caret then has to stay where it was.
    const BlockRef savedRef = inst->caretLine;
    const uint32_t savedNumber = inst->caretLineNumber;
    const uint16_t savedPage = inst->caretPage;
    bool arrived = false;
    if (inst->caretLineNumber > 0) {
        uint16_t b = 0, o = 0;
        int16_t page = (int16_t)inst->caretPage;
        arrived = StepVisibleLine(ts, inst, heap, &b, &o, &inst->caretLineNumber, &page, 0) != 0;
        inst->caretPage = (uint16_t)page;
        inst->caretLine = BlockRef{b, o};
    }
    TextLine line;
    if (arrived) arrived = ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line);
    if (!arrived) {
        inst->caretLine = savedRef;
        inst->caretLineNumber = savedNumber;
        inst->caretPage = savedPage;
        KeepCaretColumnVisible(inst);
        ReportOriginIfChanged(window, ts, inst, heap, before);
        if (!EditorStillAliveIfAny(window, self)) return 1;
        return FinishHorizontal(window, ts, inst, heap);
    }
    // The caret enters the line above after its last character; the search for a word below
    // replaces this column.
    inst->caretColumn = line.UsedLen;
    int32_t& y = inst->caretLineY;
    bool repaintAll = false;
    if (ctrl) {
        // Line by line upward until a visible line with a word is found. During the search y is
        // the top of the line just below the one examined, so the height of the final line is
        // taken off after the loop.
        for (;;) {
            const std::string text = LineBytes(heap, line);
            int32_t start = LineIsVisible(inst, &line) && !text.empty() ? WordStartLeftOf(text, (int32_t)text.size()) : -1;
            if (start >= 0) {
                inst->caretColumn = (uint16_t)start;
                break;
            }
            // The document's start ends the search with column 0, even if no word was found.
            if (line.prevBlock == 0 && line.prevOffset == 0) {
                inst->caretColumn = 0;  // the first line: its start
                break;
            }
            if (LineIsVisible(inst, &line)) {
                const int32_t h = Height(line);
                // The passed line would begin at or above the upper edge. A scroll by one line
                // height would no longer be enough, so the view is marked for a full repaint.
                if (y <= h) {
                    y = 0;
                    repaintAll = true;
                } else {
                    y -= h;
                }
            }
            // The links are copied first because ReadLine writes into the same record they come
            // from.
            const uint16_t pb = line.prevBlock, po = line.prevOffset;
            if (!ReadLine(ts, inst, heap, pb, po, &line)) break;
            inst->caretLine = BlockRef{pb, po};
            --inst->caretLineNumber;
            if (IsPageMark(line)) --inst->caretPage;
        }
    }
    const BlockRef ref = inst->caretLine;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, 0, 0);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    const int32_t h = Height(line);
    const int32_t w = inst->viewWidth;
    if (inst->caretX > w) {
        if (y >= h) y -= h;
        else if (h > (int32_t)inst->viewHeight) y = 0;
        if (shift) SetCaretEnd(inst, sel);
        else Drop(window, inst, sel, false);
        // The end of the line above lies right of the view, so the view jumps to leave the caret
        // about two thirds across. With a width of 300 and an x of 350, the origin grows by 150
        // and the x becomes 200.
        inst->hOrigin += inst->caretX - (w - w / 3);
        inst->caretX = w - w / 3;
        OffsetFollows(inst, snapshot);
        if (!ReportOrigin(window, ts, inst, heap, before)) return 1;
    } else if (y < h) {
        if (repaintAll) {
            RepaintView(window, inst, 0);
            NoOpHook(window, ts, inst, heap);
        } else {
            ScrollUpToCaret(window, ts, inst, heap, sel, printer, snapshot, 0, h, shift);
        }
    } else {
        y -= h;
        OffsetFollows(inst, snapshot);
        if (shift) Extend(window, ts, inst, heap, sel, printer, snapshot, SELSHOW_MOTION);
        else Drop(window, inst, sel, true);
    }
    if (!EditorStillAliveIfAny(window, self)) return 1;
    UpdateVScrollPos(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    return FinishHorizontal(window, ts, inst, heap);
}

// The new column is found first and decides the rest: within reach of the line the motion ends in
// the middle of the function, otherwise the caret goes to column 0 of the next visible line, or
// with Ctrl to the first word found below.
int CaretRight(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               CaretSnapshot* snapshot, const PrinterInfo* printer) {
    if (!Prologue(window, ts, inst, heap)) return 0;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    const uint16_t kind = inst->caretItemKind;
    const int shift = ShiftState(inst);
    const bool ctrl = CtrlDown();
    Hold(inst);
    const int32_t before = inst->hOrigin;
    const bool onLast = IsLastLine(inst->caretLine.block, inst->caretLine.offset);
    // With UsedLen 6, column 5 is the last place the caret can take, so from there it does not
    // move. The hold is still released through FinishHorizontal.
    if (onLast && inst->caretColumn + 1 >= cur.UsedLen) {
        // The document's end: the caret never stands after its last character.
        KeepCaretColumnVisible(inst);
        ReportOriginIfChanged(window, ts, inst, heap, before);
        if (!EditorStillAliveIfAny(window, self)) return 1;
        return FinishHorizontal(window, ts, inst, heap);
    }
    if (shift) {
        // ClampAndAnchor is not used here, because on the last line the limit is one less than
        // UsedLen. Otherwise the same holds: the snapshot follows, and the anchor is set only for
        // a new selection.
        const uint16_t limit = onLast && cur.UsedLen > 0 ? (uint16_t)(cur.UsedLen - 1) : cur.UsedLen;
        if (inst->caretColumn > limit) {
            inst->caretColumn = limit;
            inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &cur,
                                      inst->caretColumn);
            if (snapshot) {
                snapshot->column = inst->caretColumn;
                snapshot->caretX = inst->caretX;
            }
        }
        if (!HasSelection(inst) && sel) {
            sel->first.anchorColumn = inst->caretColumn;
            sel->first.anchorLine = inst->caretLineNumber;
            ClearSelRanges(window, inst, sel, 1);
        }
    }

    const std::string text = LineBytes(heap, cur);
    uint32_t col = inst->caretColumn;
    int lookAt = 0;
    if (ctrl) {
        if (col < cur.UsedLen) {
            // The rest of the present word is passed, then what follows up to the next one. In "ab
            // cd" column 1 goes to 4, and from 4 no further word is found, so the caret goes to
            // the end at 6.
            size_t p = col;
            while (p < text.size() && WordChar((uint8_t)text[p])) ++p;
            while (p < text.size() && !WordChar((uint8_t)text[p])) ++p;
            col = p < text.size() ? (uint32_t)p : cur.UsedLen;
        } else {
            // From the line's end the column goes one past it, and that is what sends the caret to
            // the next line further down.
            ++col;
        }
    } else if (kind >= 5 || col >= cur.UsedLen) {
        ++col;
    } else {
        const uint8_t c = col < text.size() ? (uint8_t)text[col] : 0;
        switch (c) {
        case 1:
            if (shift) {
                ++col;
            } else {
                lookAt = 1;
                // Without Shift the caret stays in front of a field that can be seen, and lookAt
                // has it examined; a field that is hidden is stepped over.
                const uint16_t flags = FieldFlagsAt(ts, inst, heap, cur, (uint16_t)col);
                if (!((flags & FieldVisible) || (inst->flagsA & FlagA_InvisibleFieldsShown))) ++col;
            }
            break;
        case 2:
        case 3: break;  // column marks are never crossed
        case 4:
        case 5:
        case 6:
            if (shift) ++col;
            else lookAt = 1;
            break;
        default: ++col; break;
        }
    }
    if (onLast && cur.UsedLen > 0 && col > (uint32_t)(cur.UsedLen - 1)) col = cur.UsedLen - 1u;
    // The column is stored in 16 bits, where 0x10000 would become 0 and throw the caret back to
    // the line's start.
    if (col > 0xFFFF) col = 0xFFFF;
    BlockRef ref = inst->caretLine;
    inst->caretColumn = (uint16_t)col;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &cur, inst->caretColumn);
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &cur, ref.block, ref.offset, lookAt, 0);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    int32_t firstIndent = 0, leftIndent = 0, rightIndent = 0;
    int paraStart = 0;
    LineIndents(ts, inst, heap, &cur, &firstIndent, &leftIndent, &rightIndent, &paraStart);
    // The right indent is converted to screen units and then moved by the origin, since caretX is
    // measured from the view's left edge and the two are compared below.
    const int32_t rightEdge = kvconv::PrinterToScreen(rightIndent, printer ? (int32_t)printer->scaleX : 0) - inst->hOrigin;

    bool nextLine = false;
    if (inst->caretColumn > cur.UsedLen) {
        // Past the text the caret may go on to the right in the same line. It changes to the next
        // line only at the right indent under word wrap, or when Shift or Ctrl is held.
        const bool wrapped = (inst->flagsA & FlagA_WordWrap) && inst->caretX >= rightEdge;
        nextLine = wrapped || shift || ctrl;
    }
    if (!nextLine) {
        if (inst->caretX >= (int32_t)inst->viewWidth) {
            const int32_t step = inst->caretX - inst->viewWidth;
            if (shift) {
                SetCaretEnd(inst, sel);
                // Inverted before the view scrolls, while the screen still matches the old origin.
                InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLRIGHT);
            }
            const int32_t o0 = inst->hOrigin;
            ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_RIGHT, step, 0);
            // The x falls by as much as the origin really rose, so the caret stays on its
            // character even if the view moved less than asked.
            inst->caretX += o0 - inst->hOrigin;
            if (!EditorStillAliveIfAny(window, self)) return 1;
            if (!shift && HasSelection(inst)) {
                Drop(window, inst, sel, false);
                if (MayDraw(inst)) {
                    RepaintView(window, inst, 0);
                    NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(before - inst->hOrigin));
                    if (!EditorStillAliveIfAny(window, self)) return 1;
                }
            }
            UpdateHScrollPos(window, inst);
        } else if (shift) {
            Extend(window, ts, inst, heap, sel, printer, snapshot, SELSHOW_MOTION);
        } else {
            Drop(window, inst, sel, true);
        }
        if (!EditorStillAliveIfAny(window, self)) return 1;
        return FinishHorizontal(window, ts, inst, heap);
    }

    // The next line.
    if (IsPageMark(cur)) ++inst->caretPage;
    inst->caretColumn = 0;
    const int32_t hOld = Height(cur);
    const int32_t viewH = inst->viewHeight;
    int32_t& y = inst->caretLineY;
    TextLine line;
    if (!ReadLine(ts, inst, heap, cur.nextBlock, cur.nextOffset, &line)) {
        // The page was counted before the read and has to be taken back, as the caret line did not
        // change.
        if (IsPageMark(cur)) --inst->caretPage;
        return FinishHorizontal(window, ts, inst, heap);
    }
    inst->caretLine = BlockRef{cur.nextBlock, cur.nextOffset};
    ++inst->caretLineNumber;
    // As in CaretLineDown, a hidden neighbour is passed over to the next visible line, with number
    // and page counted on the way.
    if (!LineIsVisible(inst, &line)) {
        uint16_t b = 0, o = 0;
        int16_t page = (int16_t)inst->caretPage;
        StepVisibleLine(ts, inst, heap, &b, &o, &inst->caretLineNumber, &page, 1);
        inst->caretPage = (uint16_t)page;
        inst->caretLine = BlockRef{b, o};
        ReadLine(ts, inst, heap, b, o, &line);
    }
    bool repaintAll = false;
    if (ctrl) {
        for (;;) {
            const std::string t = LineBytes(heap, line);
            // Hidden and empty lines are treated as lines without a word, so the search goes past
            // them.
            const int32_t first = LineIsVisible(inst, &line) && !t.empty() ? FirstWordChar(t) : -1;
            if (first >= 0) {
                inst->caretColumn = (uint16_t)first;
                break;
            }
            if (IsLastLine(inst->caretLine.block, inst->caretLine.offset)) break;  // the column stays 0
            TextLine following;
            // Read before the counters change, so a failed read leaves the caret on the line
            // examined last, with matching number and page.
            if (!ReadLine(ts, inst, heap, line.nextBlock, line.nextOffset, &following)) break;
            if (LineIsVisible(inst, &line)) {
                const int32_t h = Height(line);
                // During the search y stands for the line left as if it were directly above the
                // line examined, so the final line begins at y + hOld. It moves on only while the
                // following line still fits; after that a scroll by one line would not do and the
                // view is repainted.
                if (y + hOld + h + Height(following) <= viewH) y += h;
                else repaintAll = true;
            }
            if (IsPageMark(line)) ++inst->caretPage;
            inst->caretLine = BlockRef{line.nextBlock, line.nextOffset};
            ++inst->caretLineNumber;
            line = following;
        }
    }
    ref = inst->caretLine;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, 0, 0);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    const int32_t hNew = Height(line);
    // The next line starts at the left, so a view moved to the right goes back to origin 0 in one
    // step and is repainted.
    if (inst->hOrigin > 0) {
        // If both lines fit, the caret goes below the old line. If not, the new line's bottom is
        // put on the view's lower edge or on the old line's bottom: at y 80 with lines of 20 in a
        // view of 100 it stays at 80.
        if (y + hOld + hNew <= viewH) y += hOld;
        else if (hOld < hNew || hOld > viewH) y = viewH - hNew;
        else y = y + hOld - hNew;
        if (y < 0) y = 0;
        if (shift) SetCaretEnd(inst, sel);
        else Drop(window, inst, sel, false);
        // The old origin is added before it is set to 0, so the caret keeps its place in the line:
        // x -40 at origin 50 becomes 10.
        inst->caretX += inst->hOrigin;
        inst->hOrigin = 0;
        OffsetFollows(inst, snapshot);
        if (!ReportOrigin(window, ts, inst, heap, before)) return 1;
    } else if (y + hOld + hNew > viewH) {
        if (repaintAll) {
            // The caret line shown at the view's bottom.
            y = viewH - hNew < 0 ? 0 : viewH - hNew;
            if (shift) SetCaretEnd(inst, sel);
            else Drop(window, inst, sel, false);
            RepaintView(window, inst, 0);
            NoOpHook(window, ts, inst, heap);
        } else {
            // One line more has to come into view, so scrolling is enough, and the call is told of
            // Shift to treat the selection.
            ScrollDownToCaret(window, ts, inst, heap, sel, printer, snapshot, 0, hOld, hNew, shift);
        }
    } else {
        y += hOld;
        OffsetFollows(inst, snapshot);
        if (shift) Extend(window, ts, inst, heap, sel, printer, snapshot, SELSHOW_MOTION);
        else Drop(window, inst, sel, true);
    }
    if (!EditorStillAliveIfAny(window, self)) return 1;
    UpdateVScrollPos(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    return FinishHorizontal(window, ts, inst, heap);
}

// -------------------------------------------------------------------- pages

namespace {

// The start of a page motion: the caret x at the wanted x; with Shift the
// column kept within the line's text and the anchor set, else the selection
// dropped.
void PageStart(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               const PrinterInfo* printer, int shift) {
    // Taken here and given back in PageFinish, so a page motion that ends before that call has to
    // release it itself.
    Hold(inst);
    inst->caretX = inst->wantedX;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) return;
    if (shift) ClampAndAnchor(window, ts, inst, heap, sel, nullptr, printer, cur);
    else Drop(window, inst, sel, false);
}

// The column on the line reached: at the caret x, or within the text with
// Shift; never on the last line's final character when lastRule is set.
void PageColumn(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, int shift, bool lastRule) {
    const BlockRef ref = inst->caretLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return;
    bool recompute = false;
    // A selection column beyond the text is pulled to its end and the x worked out again. In the
    // other cases the column comes from the caret x, which PageStart set to the wanted x.
    if (shift && inst->caretColumn > line.UsedLen) {
        inst->caretColumn = line.UsedLen;
        recompute = true;
    } else {
        ColumnFromX(ts, inst, heap, printer, line, inst->caretX);
    }
    // With UsedLen 6 a column of 5 or more becomes 5. Page down asks for this rule; page up does
    // not.
    if (lastRule && IsLastLine(ref.block, ref.offset) && line.UsedLen > 0 && inst->caretColumn + 1 >= line.UsedLen) {
        inst->caretColumn = (uint16_t)(line.UsedLen - 1);
        recompute = true;
    }
    // The caret must not stand in front of an empty field at the line's start, so it goes to
    // column 1, as CaretLeft does.
    if (inst->caretColumn == 0 && IsEmptyPlainField(ts, heap, &line)) {
        inst->caretColumn = 1;
        recompute = true;
    }
    if (recompute) inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, 0, 0);
}

// One step to the next visible line (page marks and line numbers counted).
void StepForward(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint16_t b = 0, o = 0;
    int16_t page = (int16_t)inst->caretPage;
    StepVisibleLine(ts, inst, heap, &b, &o, &inst->caretLineNumber, &page, 1);
    inst->caretPage = (uint16_t)page;
    inst->caretLine = BlockRef{b, o};
}

// The end of a page motion: the view repainted and the boxes updated.
void PageFinish(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                int32_t oldOrigin, bool always) {
    HGLOBAL self = EditorInstanceHandle(window);
    // The selection's end is stored before the repaint, so the view is drawn with the new
    // highlight and no inversion is needed.
    if (HasSelection(inst)) SetCaretEnd(inst, sel);
    // Page up asks for the repaint even while drawing is off; page down leaves it to the flag.
    if (always || MayDraw(inst)) {
        RepaintView(window, inst, 0);
        NoOpHook(window, ts, inst, heap);
        UpdateVScrollPos(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        if (inst->hOrigin != oldOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return;
            UpdateHScrollPos(window, inst);
            if (!EditorStillAliveIfAny(window, self)) return;
        }
    }
    Release(inst);
}

// False when the editor did not survive the notification.
bool PageDownEnd(HWND window, EditInstance* inst, const BlockRef& reached) {
    // Nothing is sent unless the last line was reached, and the answer is then true.
    if (!IsLastLine(reached.block, reached.offset)) return true;
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyParent(window, LXN_PAGEDOWNEND, inst, 0, 0, 0);
    return EditorStillAliveIfAny(window, self);
}

}  // namespace

// Without free scrolling the caret walks one view height and the view follows it by the same
// distance. With free scrolling the motion is measured from the top line instead, and the new top
// line is found by walking back up from the caret. Both ways end in PageColumn and PageFinish.
void CaretPageDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer) {
    // Left before PageStart, so there is no hold to release and the selection is kept.
    if (IsLastLine(inst->caretLine.block, inst->caretLine.offset)) return;
    const int shift = ShiftState(inst);
    const int32_t oldOrigin = inst->hOrigin;
    const int32_t viewH = inst->viewHeight;
    PageStart(window, ts, inst, heap, sel, printer, shift);
    uint16_t b = 0, o = 0;
    int32_t remaining = 0, lines = 0, pages = 0;
    if (!(inst->flagsD & FlagD_FreeScroll)) {
        WalkLinesByHeight(ts, inst, heap, viewH, &b, &o, &remaining, &lines, &pages, shift ? 1 : 0);
        inst->caretLine = BlockRef{b, o};
        if (!PageDownEnd(window, inst, inst->caretLine)) return;
        // The line the walk starts on is part of the count, so 4 lines walked raise the number by
        // 3.
        inst->caretLineNumber = (uint32_t)((int64_t)inst->caretLineNumber + lines - 1);
        inst->caretPage = (uint16_t)(inst->caretPage + pages);
        // The view moves by the distance from the old caret line's top to the
        // new one's, so the caret keeps its window y.
        TextLine reached;
        const int32_t hr = ReadLine(ts, inst, heap, b, o, &reached) ? Height(reached) : 0;
        // The height walked is viewH + remaining and includes the line reached, which is taken off
        // again. With a view of 100, remaining 20 and lines of 30 this is 90, the three lines
        // above the new one.
        int32_t moved = viewH + remaining - hr;
        // A line higher than the view would hold the caret fast. For a caret line of 150 in a view
        // of 100, remaining is 50 and moved is 0, so one more step is made and the view moves by
        // the 150.
        if (remaining > 0 && !IsLastLine(b, o) && hr > viewH) {
            StepForward(ts, inst, heap);
            moved += hr;
        }
        PosAdd(&inst->viewTop, moved);
    } else {
        // From the top line by the caret's distance below it plus one view.
        int32_t topPages = 0;
        LongPos walked = {};
        // The distance is signed: negative when the caret is below the top line, positive when it
        // was scrolled out above it.
        const int32_t toTop = (int32_t)((int64_t)inst->topLineNumber - (int64_t)inst->caretLineNumber);
        WalkLines(ts, inst, heap, toTop, &b, &o, &topPages, &walked, 0);
        inst->caretLine = BlockRef{b, o};
        inst->caretLineNumber = inst->topLineNumber;
        inst->caretPage = (uint16_t)(inst->caretPage + topPages);
        // A caret line above the view counts as at its top.
        const int32_t below = inst->caretLineY > 0 ? inst->caretLineY : 0;
        // The caret now stands on the old top line, so its former distance from the top is added
        // to one view height to reach the place a page further on.
        WalkLinesByHeight(ts, inst, heap, below + viewH, &b, &o, &remaining, &lines, &pages, 0);
        inst->caretLine = BlockRef{b, o};
        if (!PageDownEnd(window, inst, inst->caretLine)) return;
        if (lines >= 1) {
            TextLine reached;
            const int32_t hr = ReadLine(ts, inst, heap, b, o, &reached) ? Height(reached) : 0;
            inst->caretLineNumber = (uint32_t)((int64_t)inst->caretLineNumber + lines - 1);
            inst->caretPage = (uint16_t)(inst->caretPage + pages);
            PosAdd(&inst->viewTop, remaining - hr + viewH);
            // The walk ended exactly on a line's lower edge, so the place wanted is the start of
            // the next line.
            if (remaining == 0 && !IsLastLine(b, o)) StepForward(ts, inst, heap);
        }
        uint16_t tb = 0, to = 0;
        int32_t topRemaining = 0, topLines = 0, topPg = 0;
        // Walking up from the new caret line by its window y gives the line that must now be at
        // the top, so the caret keeps its height in the view.
        WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &tb, &to, &topRemaining, &topLines, &topPg, 0);
        if (!PageDownEnd(window, inst, BlockRef{tb, to})) return;
        inst->topLine = BlockRef{tb, to};
        inst->topLineNumber = (uint32_t)((int64_t)inst->caretLineNumber + topLines);
        // Whatever the offset was, this leaves it at -caretLineY: from 70 with a y of 40, -110 is
        // added and -40 remains.
        PosAdd(&inst->caretLinePos, -(LongPosValue(inst->caretLinePos) + inst->caretLineY));
        inst->topLineY = topRemaining > 0 ? topRemaining : 0;
    }
    PageColumn(window, ts, inst, heap, sel, printer, shift, true);
    PageFinish(window, ts, inst, heap, sel, oldOrigin, false);
}

// The caret goes up by the view height less its own line, so the old line can still be seen. The
// top line is then worked out from the new caret line, and a result at the document's start resets
// the whole view position.
void CaretPageUp(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer) {
    if (inst->caretLineNumber == 0) return;
    const int shift = ShiftState(inst);
    const int32_t oldOrigin = inst->hOrigin;
    const int32_t viewH = inst->viewHeight;
    PageStart(window, ts, inst, heap, sel, printer, shift);
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) {
        // PageFinish is not reached from here, so the hold taken by PageStart is given back.
        Release(inst);
        return;
    }
    // One line up, without the walk.
    auto stepBack = [&](TextLine* line) {
        // On the first line nothing changes. Otherwise the caller's record is replaced by the line
        // above, and the view's top rises by that line's height along with the caret.
        if (line->prevBlock == 0 && line->prevOffset == 0) return;
        const uint16_t pb = line->prevBlock, po = line->prevOffset;
        if (!ReadLine(ts, inst, heap, pb, po, line)) return;
        inst->caretLine = BlockRef{pb, po};
        --inst->caretLineNumber;
        if (IsPageMark(*line)) --inst->caretPage;
        PosAdd(&inst->viewTop, -Height(*line));
    };
    int32_t h = Height(cur);
    // A line as high as the view leaves no height to walk, so the caret is first taken to the line
    // above; if that is as high, the last branch below makes one more step.
    if (h >= viewH) {
        stepBack(&cur);
        h = Height(cur);
    }
    int32_t pages = 0;
    if (h < viewH) {
        uint16_t b = 0, o = 0;
        int32_t remaining = 0, lines = 0;
        WalkLinesByHeight(ts, inst, heap, -(viewH - h), &b, &o, &remaining, &lines, &pages, shift ? 1 : 0);
        inst->caretLine = BlockRef{b, o};
        // The count is signed, so it is added here although the motion goes up.
        inst->caretLineNumber = (uint32_t)((int64_t)inst->caretLineNumber + lines);
        // The view moves up with the caret by the height walked.
        PosAdd(&inst->viewTop, -((int64_t)(viewH - h) + remaining));
    } else if (inst->caretLineNumber > 0) {
        stepBack(&cur);
    }
    // The view's top cannot lie before the document, so a negative value is brought back to 0.
    if (LongPosValue(inst->viewTop) < 0) PosAdd(&inst->viewTop, -LongPosValue(inst->viewTop));
    auto toDocumentTop = [&]() {
        // The caret must already stand on the first line, because the top line is copied from it.
        // The caller below therefore sets the caret line before it calls this.
        inst->caretPage = 0;
        inst->caretLineY = 0;
        PosAdd(&inst->viewTop, -LongPosValue(inst->viewTop));
        PosAdd(&inst->caretLinePos, -LongPosValue(inst->caretLinePos));
        inst->topLineY = 0;
        inst->topLine = inst->caretLine;
        inst->topLineNumber = 0;
    };
    if (inst->caretLineNumber == 0) {
        toDocumentTop();
    } else {
        inst->caretPage = (uint16_t)(inst->caretPage + pages);
        uint16_t tb = 0, to = 0;
        int32_t r = 0, d = 0, pg = 0;
        WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &tb, &to, &r, &d, &pg, shift ? 1 : 0);
        // The line at the view's top is the first of the document, so the caret goes there itself
        // and does not stop part of the way down the first page.
        if ((int64_t)inst->caretLineNumber + d <= 0) {
            inst->caretLine = BlockRef{tb, to};
            inst->caretLineNumber = 0;
            toDocumentTop();
        } else {
            // The remainder goes into the window y and the view's top with the same sign and into
            // the caret offset with the opposite one, so the three stay in step.
            if (r < 0) {
                inst->caretLineY += r;
                PosAdd(&inst->viewTop, r);
                PosAdd(&inst->caretLinePos, -r);
            }
            inst->topLine = BlockRef{tb, to};
            inst->topLineNumber = (uint32_t)((int64_t)inst->caretLineNumber + d);
        }
    }
    // The last-line rule is left out, as this motion goes toward the document's start.
    PageColumn(window, ts, inst, heap, sel, printer, shift, false);
    PageFinish(window, ts, inst, heap, sel, oldOrigin, true);
}
