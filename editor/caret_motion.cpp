// Caret motions by line: the caret steps to the next or previous visible
// line at the column nearest the wanted x, and the view follows.
#include "editor/caret_motion.h"
#include "editor/caret_display.h"
#include "editor/edit_instance.h"
#include "editor/lx_notify_codes.h"
#include "editor/notify.h"
#include "editor/redraw.h"
#include "editor/scroll.h"
#include "store/line_nav.h"
#include "store/long_pos.h"
#include "store/style_runs.h"
#include "store/text_store.h"

namespace {

int32_t Height(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }
bool IsPageMark(const TextLine& l) { return (l.flags & (LinePageBreak | LinePageStart)) != 0; }
bool HasSelection(const EditInstance* inst) { return (inst->flagsB & FlagB_Selection) != 0; }
bool MayDraw(const EditInstance* inst) { return (inst->flagsB & FlagB_MayDraw) != 0; }
bool Alive(HWND window, HGLOBAL self) { return !self || EditorStillAlive(window, self); }

void PosAdd(LongPos* p, int64_t v) {
    int64_t n = LongPosValue(*p) + v;
    p->low = (uint32_t)(uint64_t)n;
    p->high = (int32_t)(n >> 32);
}

// Shift as the motions read it: up in display-only mode without the
// display-only caret. Negative when down, as the scroll helpers take it.
int ShiftState(const EditInstance* inst) {
    if ((inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret)) return 0;
    return GetKeyState(VK_SHIFT) < 0 ? -1 : 0;
}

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

void SetCaretEnd(EditInstance* inst, EditSelection* sel) {
    if (!sel) return;
    sel->first.caretColumn = inst->caretColumn;
    sel->first.caretLine = inst->caretLineNumber;
}

// The selection's caret end at the caret, its changed highlight inverted.
void Extend(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
            const PrinterInfo* printer, const CaretSnapshot* snapshot, int mode) {
    SetCaretEnd(inst, sel);
    InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, mode);
}

// A selection dropped; with repaint the view is drawn again without it.
void Drop(HWND window, EditInstance* inst, EditSelection* sel, bool repaint) {
    if (!HasSelection(inst)) return;
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    ClearSelRanges(window, inst, sel, 0);
    if (repaint) RepaintView(window, inst, 0);
}

// The caret offset follows the caret line's window y.
void OffsetFollows(EditInstance* inst, const CaretSnapshot* snapshot) {
    PosAdd(&inst->caretLinePos, -((int64_t)inst->caretLineY - snapshot->lineY));
}

// A changed horizontal origin: the view repainted and the parent told.
// False when the editor did not survive the notification.
bool ReportOrigin(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t oldOrigin) {
    if (!MayDraw(inst)) return true;
    HGLOBAL self = EditorInstanceHandle(window);
    RepaintView(window, inst, 0);
    NoOpHook(window, ts, inst, heap);
    NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
    if (!Alive(window, self)) return false;
    UpdateHScrollPos(window, inst);
    return true;
}

// A caret on a reserved object outside a scroll gesture and a selection:
// the window updated and the held notifications sent.
void ReservedObjectUpdate(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    if (inst->caretItemKind == 7 && !(inst->flagsE & FlagE_ScrollGesture) && !HasSelection(inst)) {
        UpdateWindow(window);
        UpdateCaretInfo(window, ts, inst, heap);
    }
}

// The column at the caret x on the caret line (nearest boundary); the caret
// x snapped to it.
void ColumnFromX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                 const TextLine& line, int32_t x) {
    int32_t snapped = x;
    inst->caretColumn = OffsetFromX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line,
                                    x, &snapped, nullptr, nullptr, nullptr, 0);
    inst->caretX = snapped;
}

// The field editor is never open in this editor; an embedded edit is ended.
bool Prologue(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint16_t kind = inst->caretItemKind;
    int ok = EndFieldEdit(window, ts, inst, heap);
    inst->caretItemKind = kind;
    return ok != 0;
}

}  // namespace

void TakeCaretSnapshot(const EditInstance* inst, CaretSnapshot* snapshot) {
    snapshot->column = inst->caretColumn;
    snapshot->caretX = inst->caretX;
    snapshot->line = inst->caretLineNumber;
    snapshot->lineY = (int16_t)inst->caretLineY;
    snapshot->hOrigin = inst->hOrigin;
}

int CaretLineDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  CaretSnapshot* snapshot, const PrinterInfo* printer) {
    if (!Prologue(window, ts, inst, heap)) return 0;
    const uint32_t count = DocLineCount(inst);
    if (count == 0 || inst->caretLineNumber >= count - 1) return 0;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &cur)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    const uint16_t kindAtStart = inst->caretItemKind;
    const int shift = ShiftState(inst);
    Hold(inst);
    inst->caretX = inst->wantedX;
    const int32_t hOld = Height(cur);
    if (shift) ClampAndAnchor(window, ts, inst, heap, sel, snapshot, printer, cur);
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
    if (IsLastLine(ref.block, ref.offset)) {
        if (line.UsedLen > 0 && inst->caretColumn + 1 >= line.UsedLen) {
            inst->caretColumn = (uint16_t)(line.UsedLen - 1);
            recompute = true;
        }
    } else if (shift && inst->caretColumn > line.UsedLen) {
        inst->caretColumn = line.UsedLen;
        recompute = true;
    }
    if (recompute) inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);

    inst->caretItemKind = 0;
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, HasSelection(inst) ? 0 : 1, 0);
    if (!Alive(window, self)) return 0;
    const int32_t originBefore = inst->hOrigin;
    KeepCaretColumnVisible(inst);
    const int32_t viewH = inst->viewHeight;
    int32_t& y = inst->caretLineY;

    if (inst->hOrigin != originBefore) {
        if (!stopped) {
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
            ScrollDownToCaret(window, ts, inst, heap, sel, printer, snapshot, 0, hOld, hNew, shift);
            if (!Alive(window, self)) return 0;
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
    if (!Alive(window, self)) return 0;
    UpdateVScrollPos(window, inst);
    if (!Alive(window, self)) return 0;
    Release(inst);
    return result;
}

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
    if (shift && (LineIsBlockBoundary(&cur) || kindAtStart == 2)) {
        stopped = true;
        result = 0;
        if (kindAtStart == 2 && !LineIsBlockBoundary(&cur)) ColumnFromX(ts, inst, heap, printer, cur, 0);
    } else {
        const BlockRef savedRef = inst->caretLine;
        const uint32_t savedNumber = inst->caretLineNumber;
        const uint16_t savedPage = inst->caretPage;
        TextLine prev;
        bool arrived = ReadLine(ts, inst, heap, cur.prevBlock, cur.prevOffset, &prev);
        if (arrived) {
            inst->caretLine = BlockRef{cur.prevBlock, cur.prevOffset};
            --inst->caretLineNumber;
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
    if (!Alive(window, self)) return 0;
    const int32_t originBefore = inst->hOrigin;
    KeepCaretColumnVisible(inst);
    int32_t& y = inst->caretLineY;

    if (inst->hOrigin != originBefore) {
        if (!stopped) {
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
        if (y < hNew) {
            ScrollUpToCaret(window, ts, inst, heap, sel, printer, snapshot, 0, hNew, shift);
            if (!Alive(window, self)) return 0;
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
    if (!Alive(window, self)) return 0;
    UpdateVScrollPos(window, inst);
    if (!Alive(window, self)) return 0;
    Release(inst);
    return result;
}
