// The scroll-bar handlers of both modes, with the thumb's target line and
// the tip's place beside the thumb.
#include "editor/scroll_bars.h"
#include "store/view_link.h"
#include "editor/view_helpers.h"
#include <string.h>
#include "editor/caret_display.h"
#include "editor/caret_motion.h"
#include "editor/key_input.h"
#include "store/edit_instance.h"
#include "editor/notify.h"
#include "editor/scroll.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/line_nav.h"
#include "store/style_runs.h"
#include "store/text_store.h"

namespace {

constexpr int32_t kFreeStep = 32;  // tall lines scroll this much at a time in free-scroll mode

using namespace view;

// The walks of the line navigation start at the caret line; the free-scroll
// walks start at the top line, so the caret line stands in for it meanwhile.
class FromTopLine {
public:
    // The member initializer saves the caret line before the body overwrites it. Only the line
    // reference is swapped, not the caret line number, so keep the object in a block around the
    // walk alone: code after it must see the real caret line again.
    explicit FromTopLine(EditInstance* inst) : inst_(inst), saved_(inst->caretLine) { inst->caretLine = inst->topLine; }
    ~FromTopLine() { inst_->caretLine = saved_; }
    FromTopLine(const FromTopLine&) = delete;
    FromTopLine& operator=(const FromTopLine&) = delete;
private:
    EditInstance* inst_;
    BlockRef saved_;
};

uint32_t LineCount(EditInstance* inst) { return DocLineCount(inst); }

uint32_t ThumbTarget(EditInstance* inst, int position) {
    uint32_t n = LineCount(inst);
    if (n == 0) return 0;
    return (uint32_t)((uint64_t)(n - 1) * (uint32_t)(uint16_t)position / 100u);
}

uint16_t Percent(uint32_t line, uint32_t n) {
    if (n == 0) return 0;
    return (uint16_t)((uint64_t)(line + 1) * 100u / n);
}

// Windows ignores the call when the window does not own the caret, so nothing is tested here.
// Hides add up, so each one that takes effect needs a matching show before the caret is visible
// again.
void HideIfCaret(HWND window) { HideCaret(window); }
// The tip's y beside the thumb's track for a percentage. Computed in 32 bits:
// a 16-bit product wraps for views taller than about 380 pixels.
int16_t TipY(HWND window, EditInstance* inst, uint16_t percent) {
    // Stays zero when no device context can be had, which leaves the formula below without an
    // origin shift.
    POINT org = {0, 0};
    {
        ViewDC dc(window, inst);
        if (dc.get()) GetViewportOrgEx(dc.get(), &org);
    }
    // The travel of the thumb: the view height less the two arrow buttons and the thumb itself.
    // With a view of 500, metrics of 17 each and no origin shift, that is 500 - 34 - 17 = 449, and
    // position 50 puts the tip at y 224.
    int32_t track = (int32_t)inst->viewHeight - 2 * GetSystemMetrics(SM_CYVSCROLL) + org.y -
                    GetSystemMetrics(SM_CYVTHUMB);
    // Taking the origin off again turns the result into the logical coordinates of the view's
    // device context.
    return (int16_t)(track * (int32_t)percent / 100 - org.y);
}

// Repaints the whole view without erasing (with a borrowed context, through
// LX_REPAINTVIEW).
void RepaintWhole(HWND window, EditInstance* inst) { RepaintView(window, inst, 0); }

// Moves the caret by lines to the thumb's target line (normal mode): the
// selection end follows with Shift, else the selection is dropped. The
// view is placed only when place is set; while tracking the caret x stays.
void MoveCaretToLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, uint32_t target, bool tracking) {
    int32_t delta = (int32_t)((int64_t)target - (int64_t)inst->caretLineNumber);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // A display-only editor without the read-only caret cannot extend a selection, so Shift is
    // ignored there.
    if ((inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret)) shift = false;
    TextLine line;
    if (shift) {
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) {
            // The caret can stand beyond the end of its line. It is pulled back to the used length
            // before the column may become the selection's anchor, which must not lie past the
            // text.
            if (inst->caretColumn > line.UsedLen) {
                inst->caretColumn = line.UsedLen;
                inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset,
                                          &line, inst->caretColumn);
            }
        }
        // The anchor is set only when no selection exists yet. A further thumb move with Shift
        // held therefore extends the present selection from its old anchor.
        if (!(inst->flagsB & FlagB_Selection) && sel) {
            sel->first.anchorColumn = inst->caretColumn;
            sel->first.anchorLine = inst->caretLineNumber;
            ClearSelRanges(window, inst, sel, 1);
        }
    }
    uint16_t b = 0, o = 0;
    int32_t pages = 0;
    LongPos walked = {};
    // The walk starts at the caret line and reports the lines it really moved. The line number is
    // advanced by that result, not by the requested distance, so number and line reference stay in
    // step if the walk ends early.
    int32_t moved = WalkLines(ts, inst, heap, delta, &b, &o, &pages, &walked, 0);
    inst->caretLine = BlockRef{b, o};
    inst->caretLineNumber = (uint32_t)((int64_t)inst->caretLineNumber + moved);
    inst->caretPage = (uint16_t)(inst->caretPage + pages);
    // The document position of the view moves by the same height as the caret line, which is why
    // the caret line can keep its window y.
    PosAdd(&inst->viewTop, PosValue(walked));
    if (!tracking) {
        // Keep the caret line at its window y unless the document top comes first.
        uint16_t tb = 0, to = 0;
        int32_t remaining = 0, lines = 0, pg = 0;
        // Measures whether enough text lies above the new line to keep its window y; the line
        // reached is not used. With the caret line at y 200 and a remainder of -50, the line goes
        // to y 150 and the view top moves back by 50. This must follow the update of the caret
        // line, where the walk begins.
        WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &tb, &to, &remaining, &lines, &pg, 0);
        if (remaining < 0) {
            inst->caretLineY += remaining;
            if (inst->caretLineY < 0) inst->caretLineY = 0;
            PosAdd(&inst->viewTop, remaining);
        }
    }
    if (PosValue(inst->viewTop) < 0) PosSet(&inst->viewTop, 0);
    // When the line cannot be read, the caret has already changed line but its column, format and
    // the selection are left as they were.
    if (!ReadLine(ts, inst, heap, b, o, &line)) return;
    int32_t x = inst->caretX;
    // Looks up the column under the old caret x. The x that comes back for that column is stored
    // only when not tracking, so dragging across short lines does not lose the original x.
    inst->caretColumn = OffsetFromX(ts, inst, heap, printer, b, o, &line, inst->caretX, &x, nullptr, nullptr,
                                    nullptr, 1);
    if (!tracking) inst->caretX = x;
    bool clamped = false;
    if (IsLastLine(b, o)) {
        // On the last line the caret may not pass the final character: with a used length of 10,
        // column 10 becomes 9. On other lines the column is limited only while a selection exists,
        // and there the used length itself is allowed.
        if (line.UsedLen > 0 && inst->caretColumn + 1 >= line.UsedLen) {
            inst->caretColumn = (uint16_t)(line.UsedLen - 1);
            clamped = true;
        }
    } else if ((inst->flagsB & FlagB_Selection) && inst->caretColumn > line.UsedLen) {
        inst->caretColumn = line.UsedLen;
        clamped = true;
    }
    if (clamped && !tracking) inst->caretX = CalcCaretX(ts, inst, heap, printer, b, o, &line, inst->caretColumn);
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, b, o, 0, 0);
    // Done last, since the selection end must take the column after all corrections above.
    if (shift && sel) {
        sel->first.caretColumn = inst->caretColumn;
        sel->first.caretLine = inst->caretLineNumber;
    } else {
        ClearSelRanges(window, inst, sel, 0);
    }
}

// The caret column under the caret's window x after the origin moved, kept
// off the last line's paragraph mark.
void ColumnFollowsOrigin(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, bool tracking) {
    BlockRef ref = inst->caretLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return;
    // The caret's window x has not changed, but the origin beneath it has, so the same x now falls
    // on another column. While the thumb is tracked only the column is updated and the x is kept
    // for the next message.
    int32_t x = inst->caretX;
    inst->caretColumn = OffsetFromX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretX, &x,
                                    nullptr, nullptr, nullptr, 1);
    if (!tracking) inst->caretX = x;
    if (IsLastLine(ref.block, ref.offset) && line.UsedLen > 0 && inst->caretColumn >= line.UsedLen) {
        inst->caretColumn = (uint16_t)(line.UsedLen - 1);
        if (!tracking)
            inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, inst->caretColumn);
    }
    SyncCaretFormat(window, ts, inst, heap, sel, printer, &line, ref.block, ref.offset, 0, 0);
}

// The horizontal handler of both modes; followCaret: the caret column
// follows the origin (normal mode).
void HScroll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel, int code,
             int position, bool followCaret) {
    // Repaints and parent notifications can run code that destroys the editor. The handle is taken
    // first and compared after such calls; once the check fails, the instance must not be touched
    // again, hence the immediate returns.
    HGLOBAL self = EditorInstanceHandle(window);
    // Kept to tell the parent the distance moved and to see afterwards whether the origin changed
    // at all.
    const int32_t oldOrigin = inst->hOrigin;
    const int32_t range = inst->hScrollRange;
    const int32_t width = inst->viewWidth;
    switch (code) {
    case SB_LINELEFT:
    case SB_LINERIGHT: {
        int barPos = (inst->flagsB & FlagB_OwnHScroll) ? GetScrollPos(window, SB_HORZ) : inst->hOrigin;
        // At either end nothing happens: this test comes before the selection is dropped, so a
        // click without effect leaves the selection alone.
        if (code == SB_LINELEFT ? barPos <= 0 : barPos >= range) return;
        // The selection is dropped and the view repainted before the view is shifted.
        if (inst->flagsB & FlagB_Selection) {
            ClearSelRanges(window, inst, sel, 0);
            RepaintWhole(window, inst);
            if (!EditorStillAliveIfAny(window, self)) return;
        }
        HideIfCaret(window);
        ScrollViewBy(window, ts, inst, heap, nullptr, 0, code == SB_LINELEFT ? SCROLLBY_LEFT : SCROLLBY_RIGHT, 0, 0);
        if (!EditorStillAliveIfAny(window, self)) return;
        break;
    }
    case SB_PAGELEFT:
    case SB_PAGERIGHT:
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        int32_t origin;
        // Paging moves by one view width and stops at the ends: with a width of 500, paging left
        // from 700 gives 200 and from 300 gives 0, while paging right from 700 with a range of
        // 1000 gives 1000.
        if (code == SB_PAGELEFT) {
            int32_t o = followCaret ? inst->hOrigin : (int16_t)inst->hOrigin;
            origin = o > width ? o - width : 0;
        } else if (code == SB_PAGERIGHT) {
            int32_t o = (int16_t)inst->hOrigin;
            origin = o + width < range ? inst->hOrigin + width : range;
        } else {
            // Unlike the vertical thumb, whose position is a percentage, the horizontal position
            // is the origin in pixels itself, capped at the range.
            origin = (uint16_t)position > (uint16_t)range ? range : (uint16_t)position;
        }
        inst->hOrigin = origin;
        ClearSelRanges(window, inst, sel, 0);
        // The last value is old origin less new one, so a move from 0 to 200 is sent as -200 in an
        // unsigned parameter. The message is also sent when the origin did not change.
        NotifyParent(window, LXN_HSCROLLED, inst, 0, (uint32_t)width, (uint32_t)(oldOrigin - inst->hOrigin));
        if (!EditorStillAliveIfAny(window, self)) return;
        break;
    }
    default: return;
    }
    // In free-scroll mode the caret stays at its place in the text, so its column is left alone;
    // the same holds while a field is being edited.
    if (followCaret && inst->hOrigin != oldOrigin && !(inst->flagsB & FlagB_FieldEditing)) {
        PrinterInfo own;
        ColumnFollowsOrigin(window, ts, inst, heap, sel, OwnPrinter(inst, &own), code == SB_THUMBTRACK);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    // Line steps have already shifted the view, so only the bar is updated and the hidden caret
    // shown again. Tracking refreshes just the status fields and leaves the view unpainted; pages
    // and the released thumb repaint all of it.
    if (code <= SB_LINERIGHT) {
        UpdateHScrollPos(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        ShowUnlessFrame(window, inst);
    } else if (code == SB_THUMBTRACK) {
        UpdateStatusFields(window, inst);
    } else {
        RepaintWhole(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        UpdateHScrollPos(window, inst);
    }
}

}  // namespace

// ------------------------------------------------------------ normal mode

void VScrollWithCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      int code, int position) {
    HGLOBAL self = EditorInstanceHandle(window);
    PrinterInfo own;
    // The printer data may lie in the local record, so the pointer is good only until this
    // function returns.
    const PrinterInfo* printer = OwnPrinter(inst, &own);
    switch (code) {
    case SB_THUMBPOSITION: {
        const uint32_t target = ThumbTarget(inst, position);
        inst->flagsE &= (uint16_t)~FlagE_ScrollGesture;
        ScrollTipRemove(window, inst, &gScrollTipNormal);
        const int32_t oldOrigin = inst->hOrigin;
        MoveCaretToLine(window, ts, inst, heap, sel, printer, target, false);
        if (!EditorStillAliveIfAny(window, self)) return;
        // Undoes the flag changes made when the tip was created during tracking: notifications are
        // no longer held and the caret counts as existing again.
        inst->flagsB &= (uint16_t)~FlagB_NotifyHeld;
        inst->flagsB |= FlagB_CaretExists;
        KeepCaretColumnVisible(inst);
        RepaintWhole(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        // Keeping the caret column visible may have moved the origin sideways; the parent hears of
        // it only if it did.
        if (inst->hOrigin != oldOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return;
        }
        UpdateVScrollPos(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        UpdateHScrollPos(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        ShowUnlessFrame(window, inst);
        break;
    }
    case SB_THUMBTRACK: {
        ScrollTipState* tip = &gScrollTipNormal;
        // The first tracking message only brings up the tip, showing the percentage of the present
        // caret line; the caret starts to move with the next message. Without the tip flag, the
        // first message already moves it.
        if (!inst->tipFace && (inst->flagsE & FlagE_ScrollTip)) {
            uint16_t percent = Percent(inst->caretLineNumber, LineCount(inst));
            tip->y = TipY(window, inst, (uint16_t)position);
            HideCaret(window);
            inst->flagsB &= (uint16_t)~FlagB_CaretExists;
            inst->flagsB |= FlagB_NotifyHeld;
            ScrollTipCreate(window, inst, tip);
            ScrollTipMove(window, inst, tip, percent);
            break;
        }
        const uint32_t target = ThumbTarget(inst, position);
        // Tracking moves the caret line and the status fields, not the painted text. The view is
        // placed and repainted when the thumb is released.
        MoveCaretToLine(window, ts, inst, heap, sel, printer, target, true);
        if (!EditorStillAliveIfAny(window, self)) return;
        UpdateStatusFields(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        tip->y = TipY(window, inst, (uint16_t)position);
        ScrollTipMove(window, inst, tip, Percent(target, LineCount(inst)));
        break;
    }
    case SB_ENDSCROLL:
        // Ends the run of repeated clicks, so the next line or page click records a new wanted x.
        inst->flagsE &= (uint16_t)~FlagE_ScrollGesture;
        FlushNotifications(window, ts, inst, heap);
        break;
    case SB_LINEUP:
    case SB_LINEDOWN: {
        // One click moves the caret to the view's edge, then scrolls one line.
        if (!(inst->flagsE & FlagE_ScrollGesture)) {
            // Recorded once per gesture, so repeated clicks aim at the same x even after passing
            // through shorter lines.
            inst->wantedX = inst->caretX;
            inst->flagsE |= FlagE_ScrollGesture;
        }
        for (;;) {
            CaretSnapshot snapshot;
            // Each pass moves the caret, so each needs a fresh snapshot. A result of 1 asks for
            // another pass; any other value ends the click.
            TakeCaretSnapshot(inst, &snapshot);
            int moved = code == SB_LINEUP ? CaretLineUp(window, ts, inst, heap, sel, &snapshot, printer)
                                          : CaretLineDown(window, ts, inst, heap, sel, &snapshot, printer);
            if (!EditorStillAliveIfAny(window, self)) return;
            if (moved != 1) break;
        }
        break;
    }
    case SB_PAGEUP:
    case SB_PAGEDOWN:
        // A page click runs the Page Up or Page Down key command.
        if (!(inst->flagsE & FlagE_ScrollGesture)) {
            inst->wantedX = inst->caretX;
            inst->flagsE |= FlagE_ScrollGesture;
        }
        EditKeyCommand(window, ts, inst, heap, sel, printer, code == SB_PAGEUP ? VK_PRIOR : VK_NEXT);
        break;
    default:
        // The top, bottom and other codes do nothing.
        break;
    }
}

void HScrollWithCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      int code, int position) {
    HScroll(window, ts, inst, heap, sel, code, position, true);
}

// ------------------------------------------------------------ free-scroll mode

void VScrollFree(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 int code, int position) {
    (void)sel;
    HGLOBAL self = EditorInstanceHandle(window);
    // A copy, so the scroll and the strip below work from the same rectangle even if the parent's
    // handling of the notification changes the instance.
    const RECT view = inst->viewRect;
    int32_t scrolled = 0;  // window contents moved by (negative: up)
    switch (code) {
    case SB_LINEDOWN: {
        if (IsLastLine(inst->topLine.block, inst->topLine.offset)) return;
        TextLine top;
        if (!ReadLine(ts, inst, heap, inst->topLine.block, inst->topLine.offset, &top)) return;
        // The part of the top line still in view: its height less what is already hidden above the
        // view.
        const int32_t r = Height(top) - inst->topLineY;
        int32_t step;
        if (r >= kFreeStep) {
            step = kFreeStep;
            inst->topLineY += kFreeStep;
        } else {
            uint16_t b = 0, o = 0;
            int32_t pages = 0;
            LongPos h = {};
            int32_t moved;
            {
                FromTopLine from(inst);
                moved = WalkLines(ts, inst, heap, 1, &b, &o, &pages, &h, 0);
            }
            // Nothing in the instance has been changed yet, so giving up here leaves the view
            // consistent.
            if (moved <= 0) return;
            step = r;
            inst->topLineY = 0;
            inst->topLine = BlockRef{b, o};
            inst->topLineNumber += (uint32_t)moved;
        }
        // Every branch that moves the top line changes these two positions by the same amount;
        // altering one alone would put the caret out of step with the view.
        PosAdd(&inst->viewTop, step);
        PosAdd(&inst->caretLinePos, step);
        scrolled = -step;
        break;
    }
    case SB_LINEUP: {
        // On the first line only a hidden part is left to bring back; with
        // nothing hidden there is nothing above. (Stopping even with a hidden
        // part would leave the top of a tall first line out of reach: page up
        // and the thumb keep the hidden part.)
        BlockRef first = FirstLineRef(ts, inst, heap);
        if (inst->topLine.block == first.block && inst->topLine.offset == first.offset && inst->topLineY <= 0)
            return;
        int32_t step;
        // The hidden part of the top line comes back before the line above is looked at: with 40
        // hidden, one click brings back 32 and the next the remaining 8.
        if (inst->topLineY > 0) {
            step = inst->topLineY < kFreeStep ? inst->topLineY : kFreeStep;
            inst->topLineY -= step;
        } else {
            uint16_t b = 0, o = 0;
            int32_t pages = 0;
            LongPos h = {};
            int32_t moved;
            {
                FromTopLine from(inst);
                moved = WalkLines(ts, inst, heap, -1, &b, &o, &pages, &h, 0);
            }
            if (moved >= 0) return;
            TextLine prev;
            if (!ReadLine(ts, inst, heap, b, o, &prev)) return;
            inst->topLine = BlockRef{b, o};
            inst->topLineNumber = (uint32_t)((int64_t)inst->topLineNumber + moved);
            const int32_t hh = Height(prev);
            // A tall line above enters from its bottom: one of 100 shows its last 32 pixels and
            // keeps 68 hidden. One of 20 comes in whole, with a step of 20.
            if (hh > kFreeStep) {
                step = kFreeStep;
                inst->topLineY = hh - kFreeStep;
            } else {
                step = hh;
            }
        }
        PosAdd(&inst->viewTop, -step);
        PosAdd(&inst->caretLinePos, -step);
        scrolled = step;
        break;
    }
    case SB_PAGEDOWN: {
        uint16_t b = 0, o = 0;
        int32_t remaining = 0, lines = 0, pages = 0;
        {
            FromTopLine from(inst);
            WalkLinesByHeight(ts, inst, heap, inst->viewHeight, &b, &o, &remaining, &lines, &pages, 0);
        }
        if (lines >= 1) {
            TextLine bottom;
            if (!ReadLine(ts, inst, heap, b, o, &bottom)) return;
            // The line at the bottom of the view becomes the top line, so its own height is not
            // scrolled past. With a view of 100, a bottom line of 20, 5 lines walked and no
            // remainder, the position grows by 80 and the top line number by 4.
            const int64_t grow = (int64_t)remaining + inst->viewHeight - Height(bottom);
            inst->topLine = BlockRef{b, o};
            inst->topLineNumber += (uint32_t)(lines - 1);
            PosAdd(&inst->viewTop, grow);
            PosAdd(&inst->caretLinePos, grow);
        }
        RepaintWhole(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        break;
    }
    case SB_PAGEUP: {
        uint16_t b = 0, o = 0;
        int32_t remaining = 0, lines = 0, pages = 0;
        {
            FromTopLine from(inst);
            WalkLinesByHeight(ts, inst, heap, -(int32_t)inst->viewHeight, &b, &o, &remaining, &lines, &pages, 0);
        }
        if (lines != 0) {
            // The height really walked. A view of 100 with a remainder of -30, met at the document
            // top, moves back by only 70. The line count is negative here, so adding it lowers the
            // top line number.
            const int64_t shrink = (int64_t)remaining + inst->viewHeight;
            inst->topLine = BlockRef{b, o};
            inst->topLineNumber = (uint32_t)((int64_t)inst->topLineNumber + lines);
            PosAdd(&inst->viewTop, -shrink);
            PosAdd(&inst->caretLinePos, -shrink);
            if (PosValue(inst->viewTop) < 0) PosSet(&inst->viewTop, 0);
        }
        RepaintWhole(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        break;
    }
    case SB_THUMBPOSITION: {
        const uint32_t target = ThumbTarget(inst, position);
        ScrollTipRemove(window, inst, &gScrollTipFree);
        uint16_t b = 0, o = 0;
        int32_t pages = 0;
        LongPos h = {};
        int32_t moved;
        {
            FromTopLine from(inst);
            // The distance is counted from the top line number because the walk starts at the top
            // line, not at the caret.
            moved = WalkLines(ts, inst, heap, (int32_t)((int64_t)target - inst->topLineNumber), &b, &o, &pages,
                              &h, 0);
        }
        inst->topLine = BlockRef{b, o};
        inst->topLineNumber = (uint32_t)((int64_t)inst->topLineNumber + moved);
        PosAdd(&inst->viewTop, PosValue(h));
        PosAdd(&inst->caretLinePos, PosValue(h));
        RepaintWhole(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        UpdateVScrollPos(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        UpdateHScrollPos(window, inst);
        return;
    }
    case SB_THUMBTRACK: {
        ScrollTipState* tip = &gScrollTipFree;
        tip->y = TipY(window, inst, (uint16_t)position);
        // In this mode dragging moves only the tip, and the view jumps when the thumb is released.
        // The first message shows the percentage of the present top line, later ones that of the
        // line the thumb points at.
        if (!inst->tipFace) {
            ScrollTipCreate(window, inst, tip);
            ScrollTipMove(window, inst, tip, Percent(inst->topLineNumber, LineCount(inst)));
        } else {
            ScrollTipMove(window, inst, tip, Percent(ThumbTarget(inst, position), LineCount(inst)));
        }
        return;
    }
    default: return;
    }
    if (scrolled) {
        // A line scroll copies the pixels and repaints the uncovered strip.
        {
            // The block releases the device context before the parent is notified.
            ViewDC dc(window, inst);
            if (dc.get()) ScrollDC(dc.get(), 0, scrolled, &view, &view, nullptr, nullptr);
        }
        NotifyParent(window, LXN_VSCROLLED, inst, (uint32_t)view.top, (uint32_t)view.bottom, (uint32_t)scrolled);
        if (!EditorStillAliveIfAny(window, self)) return;
        RECT strip = view;
        // The uncovered strip lies opposite the movement: for a view from 0 to 400 and contents
        // moved by -32, it runs from 368 to 400.
        if (scrolled < 0) strip.top = view.bottom + scrolled;
        else strip.bottom = view.top + scrolled;
        InvalidateLogRect(window, inst, &strip, FALSE);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    UpdateCaret(window, ts, inst, heap);
    UpdateVScrollPos(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return;
    if (inst->flagsB & FlagB_CaretExists) ShowUnlessFrame(window, inst);
}

void HScrollFree(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 int code, int position) {
    HScroll(window, ts, inst, heap, sel, code, position, false);
}

LRESULT ScrollMessage(HWND window, UINT message, WPARAM wParam, TextStore* ts, EditInstance* inst,
                      EditSelection* sel) {
    if (!inst || !ts || !(inst->flagsB & FlagB_DocReady)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    PagedHeap* heap = InstanceHeap(inst);
    // Taking the focus sends messages at once, so the editor is checked again before going on.
    // With an output context set, the focus is left where it is.
    if (!(inst->flagsC & FlagC_HasFocus) && !inst->outputDC) {
        SetFocus(window);
        if (!EditorStillAliveIfAny(window, self)) return 0;
    }
    const int code = LOWORD(wParam);
    // Only 16 bits arrive here. A vertical thumb position in percent fits them however many lines
    // the document has.
    const int position = HIWORD(wParam);
    if (FreeMode(inst)) {
        if (message == WM_VSCROLL) VScrollFree(window, ts, inst, heap, sel, code, position);
        else HScrollFree(window, ts, inst, heap, sel, code, position);
    } else {
        // Normal mode moves the caret, so an open field edit must be committed first; if that is
        // refused, the scroll is dropped. Free-scroll mode leaves the caret in its line and skips
        // this.
        if ((inst->flagsB & FlagB_FieldEditing) &&
            !View().CommitFieldEditor(window, ts, inst, heap, sel, nullptr, (inst->flagsA & FlagA_WordWrap) ? 1 : 0))
            return 0;
        if (!EditorStillAliveIfAny(window, self)) return 0;
        if (!EndFieldEdit(window, ts, inst, heap)) return 0;
        if (message == WM_VSCROLL) VScrollWithCaret(window, ts, inst, heap, sel, code, position);
        else HScrollWithCaret(window, ts, inst, heap, sel, code, position);
    }
    if (!EditorStillAliveIfAny(window, self)) return 0;
    // Runs for both modes and also after handler branches that returned early, such as the
    // released thumb in free-scroll mode, which does not update the caret itself.
    UpdateCaret(window, ts, inst, heap);
    UpdateStatusFields(window, inst);
    return 0;
}
