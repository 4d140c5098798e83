// Mouse input: caret placement by the left button, the selecting drag loop
// with its automatic scrolling, the double click, and the object frame's
// handles grabbed and dragged.
#include "editor/mouse_input.h"
#include <algorithm>
#include "commands/field_editor.h"
#include "editor/caret_display.h"
#include "editor/caret_motion.h"
#include "editor/notify.h"
#include "editor/object_frame.h"
#include "editor/redraw.h"
#include "editor/scroll.h"
#include "editor/view_helpers.h"
#include "editor/view_settings.h"
#include "editor/view_update.h"
#include "store/edit_instance.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/text_store.h"

namespace {

using view::PosAdd;

// The flag says that selecting is in progress, not that text is covered: it can be set while both
// ends coincide, so callers pair it with SelectionEmpty before they drop or extend a selection.
bool HasSelection(const EditInstance* inst) { return (inst->flagsB & FlagB_Selection) != 0; }
bool Tracking(const EditInstance* inst) { return (inst->flagsD & FlagD_LeftButtonDown) != 0; }
// Display-only mode hides the caret unless the read-only caret flag is also set. Presses and moves
// are ignored while this holds.
bool NoCaret(const EditInstance* inst) {
    return (inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret);
}
bool FieldEditorOpen(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }

// Moves the free end of the selection to the caret and leaves the anchor alone. Callers do this
// after PlaceCaretInLine, which still needs the old end to judge whether the selection was empty.
void CaretEnd(EditInstance* inst, EditSelection* sel) {
    sel->first.caretColumn = inst->caretColumn;
    sel->first.caretLine = inst->caretLineNumber;
}

bool SelectionEmpty(const EditSelection* sel) {
    return sel->first.caretColumn == sel->first.anchorColumn && sel->first.caretLine == sel->first.anchorLine;
}

// Callers pass repaint as false when both ends coincide, since no covered text has to be redrawn.
// A plain press on an existing selection passes true.
void DropSelection(HWND window, EditInstance* inst, EditSelection* sel, bool repaint) {
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    ClearSelRanges(window, inst, sel, 0);
    if (repaint) RepaintView(window, inst, 0);
}

// Gives 0 when the line cannot be read. The line walks in EditTrackPoint then add nothing for that
// line and go on until StepCaretLine reports the document's edge.
int32_t LineHeightOf(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    TextLine line;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) return 0;
    return view::Height(line);
}

// The caret line one visible line forward or back: false at the document's edge.
bool StepCaretLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, bool forward) {
    uint16_t b = 0, o = 0;
    uint32_t number = inst->caretLineNumber;
    int16_t page = (int16_t)inst->caretPage;
    // The step works on local copies, so a refused step leaves the caret line, number and page as
    // they were. caretLineY and caretLinePos are not touched here; the caller must adjust them by
    // the heights it walked.
    if (!StepVisibleLine(ts, inst, heap, &b, &o, &number, &page, forward ? 1 : 0)) return false;
    inst->caretLine = BlockRef{b, o};
    inst->caretLineNumber = number;
    inst->caretPage = (uint16_t)page;
    return true;
}

// The used length that a placed caret may reach: one less on the last line,
// whose last byte is the paragraph mark.
uint16_t LineEndColumn(const EditInstance* inst, const TextLine& line) {
    bool last = IsLastLine(inst->caretLine.block, inst->caretLine.offset);
    // With UsedLen 6 the last line gives 5 and any other line gives 6. The test for 0 keeps the
    // subtraction from wrapping to 65535 in the unsigned type.
    if (last) return line.UsedLen > 0 ? (uint16_t)(line.UsedLen - 1) : 0;
    return line.UsedLen;
}

// With Shift: the column clamped to the line's end and the anchor set when
// nothing is selected yet.
void ClampAndAnchor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer) {
    TextLine line;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) return;
    uint16_t end = LineEndColumn(inst, line);
    // A plain click may leave the column past the text, for example 20 on a line ending at 12. The
    // column becomes 12 and the x is recalculated so that the two agree.
    if (inst->caretColumn > end) {
        inst->caretColumn = end;
        inst->caretX =
            CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line, end);
    }
    // The anchor is taken after the clamp, so it lies within the text. An existing selection keeps
    // its anchor, which is what lets a Shift click extend it.
    if (!HasSelection(inst)) {
        sel->first.anchorColumn = inst->caretColumn;
        sel->first.anchorLine = inst->caretLineNumber;
        ClearSelRanges(window, inst, sel, 1);
    }
}

// A horizontal scroll of the view by ScrollViewBy, the caret x and the
// snapshot's x following the origin.
void ScrollSideways(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, CaretSnapshot* snapshot,
                    int mode, int32_t step) {
    int32_t before = inst->hOrigin;
    ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, mode, step, 0);
    // When the origin goes from 200 to 260 the change is -60, and a caret at x 300 moves to 240.
    // The snapshot's x shifts equally, so comparing it with the caret's x shows real caret
    // movement; the scroll itself still shows in the differing hOrigin.
    int32_t change = before - inst->hOrigin;
    inst->caretX += change;
    snapshot->caretX += change;
    UpdateHScrollPos(window, inst);
}

// The primary button is down at this moment (the right one when the
// buttons are swapped).
bool PrimaryDown() {
    // GetAsyncKeyState reports the physical buttons and knows nothing of the swap setting, so the
    // key is chosen here. The high bit means down, which makes the result negative.
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return GetAsyncKeyState(key) < 0;
}

// The frame outline drawn by inversion on the view's context.
void DrawOutline(HWND window, EditInstance* inst) {
    // Inversion makes a second drawing over the same rectangle erase the first. Draw calls must
    // therefore come in pairs with objectFrameRect unchanged between them.
    ViewDC dc(window, inst);
    if (dc.get()) ObjFrameDrawOutline(dc.get(), inst);
}

// Handles 1 to 4 move the top, right, bottom and left edge, 5 to 8 move two edges at a corner, and
// the centre moves the whole box. A dragged edge stops kFrameMinSize short of the opposite one:
// with left at 100, pulling the right edge to 40 leaves it at 100 plus that minimum.
void MoveFrameHandle(EditInstance* inst, int32_t x, int32_t y, int32_t rawX, int32_t rawY) {
    RECT& f = inst->objectFrameRect;
    const int32_t m = kFrameMinSize;
    switch (inst->frameHandle) {
    case 1: f.top = std::min<int32_t>(y, f.bottom - m); break;
    case 2: f.right = std::max<int32_t>(x, f.left + m); break;
    case 3: f.bottom = std::max<int32_t>(y, f.top + m); break;
    case 4: f.left = std::min<int32_t>(x, f.right - m); break;
    case 5:
        f.top = std::min<int32_t>(y, f.bottom - m);
        f.right = std::max<int32_t>(x, f.left + m);
        break;
    case 6:
        f.bottom = std::max<int32_t>(y, f.top + m);
        f.right = std::max<int32_t>(x, f.left + m);
        break;
    case 7:
        f.bottom = std::max<int32_t>(y, f.top + m);
        f.left = std::min<int32_t>(x, f.right - m);
        break;
    case 8:
        f.top = std::min<int32_t>(y, f.bottom - m);
        f.left = std::min<int32_t>(x, f.right - m);
        break;
    case FRAME_CENTRE:
        // Moves by the distance since the previous point, so gResizeDragOrigin has to follow each
        // move. From (50, 50) to (57, 48) the box shifts by 7 and -2.
        OffsetRect(&f, rawX - gResizeDragOrigin.x, rawY - gResizeDragOrigin.y);
        break;
    default: break;
    }
}

void DragFrame(HWND window, EditInstance* inst, int32_t rawX, int32_t rawY) {
    int32_t x = rawX + inst->frameGrabOffset.x, y = rawY + inst->frameGrabOffset.y;
    // Erases the outline left by the press or by the previous move, before the rectangle changes.
    DrawOutline(window, inst);
    int32_t shift = 0;
    if (view::FreeMode(inst)) {
        // In free mode the frame's top and bottom are brought into the pointer's coordinates for
        // the move and put back afterwards. With a sum of 500, a top of 620 becomes 120, is
        // dragged to 100 and is stored as 600.
        shift = -(int32_t)(LongPosValue(inst->caretLinePos) + inst->caretLineY);
        inst->objectFrameRect.top += shift;
        inst->objectFrameRect.bottom += shift;
    }
    MoveFrameHandle(inst, x, y, rawX, rawY);
    if (shift) {
        inst->objectFrameRect.top -= shift;
        inst->objectFrameRect.bottom -= shift;
    }
    // Set after the move, because the centre case measures its offset from the old value.
    gResizeDragOrigin = POINT{rawX, rawY};
    DrawOutline(window, inst);
}

// The selecting drag: passes until the button comes up, each placing the
// caret at the current point (scrolling while it lies outside the view) and
// then taking one waiting mouse message. The loop also ends when the
// capture was taken away or the button is no longer down, and when the
// editor was destroyed meanwhile.
void DragLoop(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, int32_t x, int32_t y) {
    // Remembered before parent code can run, so that the checks below can tell whether this editor
    // still exists. After a failed check inst must not be touched.
    HGLOBAL self = EditorInstanceHandle(window);
    // Keeps back format and ruler notifications while the caret runs over text. FlushNotifications
    // at the end of the loop lifts the hold and sends one of each kind that came up.
    inst->flagsB |= FlagB_NotifyHeld;
    bool moved = true;
    for (;;) {
        ClearSelRanges(window, inst, sel, 1);
        CaretSnapshot snapshot;
        // Taken before the caret moves: InvertSelectionChange needs the old position to work out
        // which part of the display changes.
        TakeCaretSnapshot(inst, &snapshot);
        TextLine line;
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) {
            uint16_t end = LineEndColumn(inst, line);
            int32_t endX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset,
                                      &line, end);
            // The caret may stand past the line's text, so the old x is limited to the text's end
            // before it serves as the starting point of the change.
            if (snapshot.caretX > endX) snapshot.caretX = endX;
            // A drag that starts beyond the text begins at its end: with end 12 and column 20, the
            // caret and both ends of the selection become 12.
            if (SelectionEmpty(sel) && inst->caretColumn > end) {
                inst->caretColumn = end;
                sel->first.caretColumn = sel->first.anchorColumn = end;
            }
        }
        UpdateMouseCursor(window, inst, x, y);
        SetCursor((HCURSOR)GetClassLongPtrA(window, GCLP_HCURSOR));
        uint32_t oldLine = inst->caretLineNumber;
        int mode = EditTrackPoint(window, ts, inst, heap, sel, printer, &snapshot, 1, x, y);
        if (!EditorStillAlive(window, self)) return;
        bool changed = snapshot.hOrigin != inst->hOrigin || snapshot.caretX != inst->caretX;
        // Modes below SELSHOW_MOTION come from an automatic scroll, for which EditTrackPoint has
        // already updated the selection display. Without a mouse move, a pass redraws only if the
        // origin or the caret's x changed.
        if ((moved || changed) && mode >= SELSHOW_MOTION)
            InvertSelectionChange(window, ts, inst, heap, sel, printer, &snapshot, 0, mode);
        CaretEnd(inst, sel);
        UpdateCaret(window, ts, inst, heap);
        UpdateStatusFields(window, inst);
        if (!EditorStillAlive(window, self)) return;
        if (inst->caretLineNumber != oldLine) UpdateVScrollPos(window, inst);

        MSG m;
        // Takes mouse messages only, one per pass. The call also lets messages sent from other
        // threads run, so state may change here.
        if (!PeekMessageA(&m, window, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
            moved = false;
            // With nothing waiting, the release may have gone to another window, so both the
            // capture and the physical button are asked. While both hold, the next pass reuses the
            // same point, which keeps the view scrolling under a still pointer.
            if (GetCapture() != window || !PrimaryDown()) break;  // the button came up elsewhere
            continue;
        }
        if (m.message == WM_MOUSEMOVE) {
            // The casts keep the sign: with the mouse captured, a point left of or above the
            // window is negative. 0xFFFB must read as -5; as 65531 it would count as far to the
            // right.
            POINT p = {(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
            DeviceToLogical(window, inst, &p);
            x = p.x;
            y = p.y;
            moved = true;
            NotifyParent(window, LXN_MOUSEMOVE, inst, (uint32_t)m.wParam, (uint32_t)m.lParam);
            if (!EditorStillAlive(window, self)) return;
        } else {
            moved = false;
        }
        // This release is removed from the queue here and does not reach EditLButtonUp, so the
        // loop's end has to do the same clearing up itself.
        if (m.message == WM_LBUTTONUP) {
            if (SelectionEmpty(sel)) DropSelection(window, inst, sel, false);
            NotifyParent(window, LXN_LBUTTONUP, inst, (uint32_t)m.wParam, (uint32_t)m.lParam);
            if (!EditorStillAlive(window, self)) return;
            break;
        }
        if (GetCapture() != window) break;
    }
    // Covers the exits without a release message, such as a lost capture, so that no empty
    // selection stays flagged.
    if (SelectionEmpty(sel) && HasSelection(inst)) DropSelection(window, inst, sel, false);
    if (GetCapture() == window) ReleaseCapture();
    if (!EditorStillAlive(window, self)) return;
    inst->flagsD &= (uint16_t)~FlagD_LeftButtonDown;
    // Comes last because the parent's handlers run inside it and may destroy the editor; nothing
    // uses inst afterwards.
    FlushNotifications(window, ts, inst, heap);
}

}  // namespace

// Expects inst->caretLine to name the target line already and sets only the column and x within
// it. A line that cannot be read leaves the caret as it was and returns 0.
int PlaceCaretInLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int extend, int32_t x, int* mode) {
    TextLine line;
    const BlockRef ref = inst->caretLine;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
    const uint16_t end = LineEndColumn(inst, line);
    // Compares the old column with the end of the line now being entered. EditTrackPoint uses the
    // result to stop scrolling right once the caret has reached the line's end.
    const int before = inst->caretColumn < end ? 1 : 0;
    const uint16_t kind = inst->caretItemKind;
    int32_t placedX = x;
    uint16_t column = OffsetFromX(ts, inst, heap, printer, ref.block, ref.offset, &line, x, &placedX, nullptr,
                                  nullptr, nullptr, (extend && kind != 2) ? 1 : 0);
    inst->caretColumn = column;
    inst->caretX = placedX;
    // Selecting, or clicking in the last line, may not go past the text: a column of 14 with end
    // 10 becomes 10 and the x is recalculated. A plain click in another line keeps the column it
    // was given.
    if ((extend || IsLastLine(ref.block, ref.offset)) && column > end) {
        inst->caretColumn = end;
        inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, end);
        if (mode) *mode = SELSHOW_LINEEND;
    }
    // Stays 0 when the caret is at or past the used length, or when the text block cannot be
    // locked.
    uint8_t at = 0;
    if (line.text && inst->caretColumn < line.UsedLen) {
        if (const uint8_t* text = (const uint8_t*)BlockLock(heap, line.text)) {
            at = text[inst->caretColumn];
            BlockUnlock(heap, line.text);
        }
    }
    // The caller has not yet moved the selection's caret end, so this tests the selection as it
    // was before this placement.
    bool extendingSelection = extend && HasSelection(inst) && !SelectionEmpty(sel);
    // Byte 1 asks for the look at any x, bytes 4, 5 and 6 only with x above 0. While a non-empty
    // selection is being extended the result is 0.
    int look = !extendingSelection && (at == 1 || (x > 0 && (at == 4 || at == 5 || at == 6))) ? 1 : 0;
    // SyncCaretFormat is given the cached record, not the local copy read above. If the cache has
    // no such line the step is skipped, though the caret is already placed.
    if (TextLine* cached = LineCacheGet(ts, heap, inst, ref.block, ref.offset))
        SyncCaretFormat(window, ts, inst, heap, sel, printer, cached, ref.block, ref.offset, look, 0);
    return before;
}

int EditTrackPoint(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, CaretSnapshot* snapshot, int extend, int32_t x, int32_t y) {
    HGLOBAL self = EditorInstanceHandle(window);
    int mode = SELSHOW_MOTION;
    const int32_t width = inst->viewWidth, height = inst->viewHeight;
    // 1. Left and right of the view.
    if (extend && x < 0) {
        // x is pinned to the edge before the vertical stages run, so a pointer beyond a corner
        // scrolls sideways first and then up or down, placing the caret at the edge.
        x = 0;
        if (inst->caretColumn != 0) {
            PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, 0, &mode);
            CaretEnd(inst, sel);
            // The selection display is brought up to date before the scroll, while the caret and
            // the snapshot still refer to the old origin.
            InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLLEFT);
            ScrollSideways(window, ts, inst, heap, snapshot, SCROLLBY_LEFT, -inst->caretX);
            if (!EditorStillAlive(window, self)) return mode;
        }
    } else if (extend && x > width) {
        x = width;
        int wasBefore = PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, x, &mode);
        CaretEnd(inst, sel);
        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLRIGHT);
        if (wasBefore) {
            // The step is the part of the caret's x beyond the view: 612 in a view 600 wide
            // scrolls by 12.
            ScrollSideways(window, ts, inst, heap, snapshot, SCROLLBY_RIGHT, inst->caretX - width);
            if (!EditorStillAlive(window, self)) return mode;
        }
    } else if (!extend) {
        x = x < 0 ? 0 : (x > width ? width : x);
    }
    // 2. Above the view.
    if (extend && y < 0) {
        // There is no line above the first, so only the column follows the pointer and the mode
        // stays one that the caller has to display.
        if (inst->caretLineNumber == 0) {
            PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, x, &mode);
            return mode;
        }
        // The caret goes to the view's top line, then to the line above it.
        int32_t lineY = inst->caretLineY;
        while (lineY > 0 && StepCaretLine(ts, inst, heap, false)) lineY -= LineHeightOf(ts, inst, heap);
        // caretLinePos receives the opposite of the change in caretLineY, here and after the other
        // walks. The two must be changed together, since DragFrame relies on their sum.
        PosAdd(&inst->caretLinePos, -((int64_t)lineY - inst->caretLineY));
        inst->caretLineY = lineY;
        if (!StepCaretLine(ts, inst, heap, false)) {
            PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, x, &mode);
            return mode;
        }
        // The scroll up takes caretLineY as the row for the line, so a line reaching above the
        // view is first brought to 0, with the difference passed on to caretLinePos.
        if (inst->caretLineY < 0) {
            PosAdd(&inst->caretLinePos, inst->caretLineY);
            inst->caretLineY = 0;
        }
        PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, x, nullptr);
        CaretEnd(inst, sel);
        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLUP);
        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_UP, 0, 0);
        return SELSHOW_SCROLLUP;
    }
    // 3. Below the view.
    if (extend && y > height) {
        // The line holding the view's bottom edge, then the one after it.
        int32_t lineY = inst->caretLineY;
        int32_t h = LineHeightOf(ts, inst, heap);
        BlockRef keep = inst->caretLine;
        uint32_t keepNumber = inst->caretLineNumber;
        uint16_t keepPage = inst->caretPage;
        // Walks until a line's bottom reaches the view's height. In a view of 100 with lines of 30
        // and the caret at y 20, lineY goes 50, 80 and stops, as 80 + 30 passes 100.
        while (lineY + h < height) {
            if (!StepCaretLine(ts, inst, heap, true)) break;
            lineY += h;
            h = LineHeightOf(ts, inst, heap);
        }
        BlockRef bottom = inst->caretLine;
        uint32_t bottomNumber = inst->caretLineNumber;
        uint16_t bottomPage = inst->caretPage;
        // On success the caret has moved to the line after the bottom one, while lineY and h still
        // describe the bottom line. ScrollViewBy below is given those two values together.
        if (!StepCaretLine(ts, inst, heap, true)) {
            // The document's last line is in view: the caret only goes there.
            (void)keep, (void)keepNumber, (void)keepPage;
            inst->caretLine = bottom;
            inst->caretLineNumber = bottomNumber;
            inst->caretPage = bottomPage;
            PosAdd(&inst->caretLinePos, -((int64_t)lineY - inst->caretLineY));
            inst->caretLineY = lineY;
            PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, x, &mode);
            return mode;
        }
        PosAdd(&inst->caretLinePos, -((int64_t)lineY - inst->caretLineY));
        inst->caretLineY = lineY;  // the line left: the bottom line
        PlaceCaretInLine(window, ts, inst, heap, sel, printer, 1, x, nullptr);
        CaretEnd(inst, sel);
        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLDOWN);
        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_DOWN, 0, h);
        return SELSHOW_SCROLLDOWN;
    }
    // 4. Inside the view: the line under y.
    if (view::FreeMode(inst)) {
        // Free mode starts the walk at the view's top line instead of the old caret line. With
        // topLineY 6 that line begins at y -6.
        inst->caretLine = inst->topLine;
        inst->caretLineNumber = inst->topLineNumber;
        inst->caretLineY = -inst->topLineY;
        view::PosSet(&inst->caretLinePos, inst->topLineY);
    }
    int32_t lineY = inst->caretLineY;
    // For y 50 and lines of 20 starting at 0, the walk passes 20 and stops at 40, the third line.
    // Below the document's end the last line keeps the caret.
    if (y >= lineY) {
        int32_t h = LineHeightOf(ts, inst, heap);
        while (y >= lineY + h) {
            if (!StepCaretLine(ts, inst, heap, true)) break;
            lineY += h;
            h = LineHeightOf(ts, inst, heap);
        }
    } else {
        while (y < lineY && StepCaretLine(ts, inst, heap, false)) lineY -= LineHeightOf(ts, inst, heap);
    }
    PosAdd(&inst->caretLinePos, -((int64_t)lineY - inst->caretLineY));
    inst->caretLineY = lineY;
    if (lineY < 0) {
        PosAdd(&inst->caretLinePos, lineY);
        inst->caretLineY = 0;
        // While selecting, a line cut by the top edge is scrolled fully into view, with the
        // selection display updated first. A plain click does not scroll here.
        if (extend) {
            InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLUP);
            ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_UP, 0, 0);
            if (!EditorStillAlive(window, self)) return mode;
        }
    }
    PlaceCaretInLine(window, ts, inst, heap, sel, printer, extend, x, &mode);
    // 5. A caret placed outside the view though the pointer is inside.
    POINT pointer = GetMouseLogPos(window, inst);
    // Asks for the real pointer position because x may have been pinned to an edge above. With the
    // pointer outside, stage 1 has done the scrolling already.
    if (inst->caretX < 0 && pointer.x >= 0) {
        if (inst->caretLineNumber == snapshot->line && extend)
            InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLLEFT);
        ScrollSideways(window, ts, inst, heap, snapshot, SCROLLBY_LEFT, -inst->caretX);
    } else if (inst->caretX > width && pointer.x <= width) {
        if (inst->caretLineNumber == snapshot->line && extend)
            InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_SCROLLRIGHT);
        ScrollSideways(window, ts, inst, heap, snapshot, SCROLLBY_RIGHT, inst->caretX - width);
    }
    return mode;
}

void EditLButtonDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int32_t x, int32_t y) {
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    // 1.
    if ((inst->preview && IsWindow(inst->preview)) || NoCaret(inst) || Tracking(inst)) return;
    POINT pt = {x, y};
    DeviceToLogical(window, inst, &pt);
    HGLOBAL self = EditorInstanceHandle(window);
    // 2.
    if (FieldEditorOpen(inst) && !CommitFieldEditor(window, ts, inst, heap, sel, printer, 1)) return;
    if (!EndFieldEdit(window, ts, inst, heap)) return;
    // 3.
    SetFocus(window);
    // SetFocus sends the focus messages at once, so parent code may have destroyed the editor by
    // the time it returns.
    if (!EditorStillAlive(window, self)) return;
    // Capture keeps moves and the release coming to this window when the pointer leaves it, which
    // drag scrolling depends on.
    SetCapture(window);
    inst->flagsD |= FlagD_LeftButtonDown;
    // EditMouseMove starts no drag while this flag is set, so a new press has to clear it.
    inst->flagsD &= (uint16_t)~FlagD_DoubleClickSeen;
    // 4.
    if (view::FrameShown(inst)) {
        if (ObjFrameHit(inst, pt.x, pt.y)) {
            if (ObjFrameCalc(ts, inst, heap, printer)) {
                POINT offset = {0, 0};
                inst->frameHandle = ObjFrameHitHandle(inst, pt.x, pt.y, &offset);
                inst->frameGrabOffset = offset;
                if (inst->frameHandle >= 1 && inst->frameHandle <= FRAME_CENTRE) {
                    gResizeDragOrigin = pt;
                    // Draws the first outline, which DragFrame or EditLButtonUp later erases by
                    // drawing it again. The return leaves the capture and the button flag set for
                    // the release to clear.
                    DrawOutline(window, inst);
                }
                return;
            }
            inst->caretItemKind = 0;
            ObjFrameDeselect(window, inst, 1);
            return;
        }
        // A press outside the frame deselects it and then goes on to place the caret like any
        // other click.
        inst->caretItemKind = 0;
        ObjFrameDeselect(window, inst, 1);
    }
    // 5.
    if (GetKeyState(VK_SHIFT) < 0) {
        ClampAndAnchor(window, ts, inst, heap, sel, printer);
    } else if (HasSelection(inst)) {
        DropSelection(window, inst, sel, true);
    }
    // 6.
    CaretSnapshot snapshot;
    // Taken after the Shift clamp, so the old position in it lies within the text.
    TakeCaretSnapshot(inst, &snapshot);
    if (HasSelection(inst)) {
        int mode = EditTrackPoint(window, ts, inst, heap, sel, printer, &snapshot, 1, pt.x, pt.y);
        if (!EditorStillAlive(window, self)) return;
        KeepCaretColumnVisible(inst);
        // Scroll modes are left out because EditTrackPoint has displayed those changes itself.
        if (mode == SELSHOW_MOTION || mode == SELSHOW_LINEEND)
            InvertSelectionChange(window, ts, inst, heap, sel, printer, &snapshot, 0, mode);
        CaretEnd(inst, sel);
    } else {
        EditTrackPoint(window, ts, inst, heap, sel, printer, &snapshot, 0, pt.x, pt.y);
        if (!EditorStillAlive(window, self)) return;
        // Both ends meet at the clicked place, which makes it the anchor if a drag follows.
        sel->first.anchorColumn = sel->first.caretColumn = inst->caretColumn;
        sel->first.anchorLine = sel->first.caretLine = inst->caretLineNumber;
        KeepCaretColumnVisible(inst);
    }
    // 7.
    if (inst->caretItemKind == 7) {
        UpdateWindow(window);
        UpdateCaretInfo(window, ts, inst, heap);
    } else {
        UpdateCaret(window, ts, inst, heap);
        if (!view::FrameShown(inst)) ShowCaret(window);
    }
    if (!EditorStillAlive(window, self)) return;
    UpdateStatusFields(window, inst);
    UpdateVScrollPos(window, inst);
}

void EditMouseMove(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, WPARAM keys, int32_t x, int32_t y) {
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    if (NoCaret(inst)) return;
    POINT pt = {x, y};
    DeviceToLogical(window, inst, &pt);
    if (view::FrameShown(inst)) {
        // With no button down only the handle under the pointer is recorded; the rectangle stays
        // as it is.
        if (!(keys & (MK_LBUTTON | MK_RBUTTON))) {
            POINT offset;
            inst->frameHandle = ObjFrameHitHandle(inst, pt.x, pt.y, &offset);
            return;
        }
        if (inst->frameHandle >= 1 && inst->frameHandle <= FRAME_CENTRE) {
            DragFrame(window, inst, pt.x, pt.y);
            return;
        }
    }
    if (FieldEditorOpen(inst) || (inst->flagsD & FlagD_DoubleClickSeen) || !Tracking(inst)) return;
    // The button may already be up with its release still waiting in the queue. Then no loop
    // starts and EditLButtonUp finishes the click.
    if (!PrimaryDown()) return;
    // Does not return until the drag has ended, and the editor may be gone by then.
    DragLoop(window, ts, inst, heap, sel, printer, pt.x, pt.y);
}

void EditLButtonUp(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel) {
    HGLOBAL self = EditorInstanceHandle(window);
    if (inst->frameHandle >= 1 && inst->frameHandle <= FRAME_CENTRE && view::FrameShown(inst)) {
        // Erases the last outline before the new size is applied, since applying it may change the
        // rectangle.
        DrawOutline(window, inst);
        ObjFrameApplySize(window, ts, inst, heap, sel, nullptr);
        if (!EditorStillAlive(window, self)) return;
    }
    // Read before the flags are cleared. A release with no tracked press ends after the capture is
    // given up, without touching the selection or sending notifications.
    bool wasTracking = Tracking(inst);
    inst->flagsD &= (uint16_t)~(FlagD_LeftButtonDown | FlagD_DoubleClickSeen);
    if (GetCapture() == window) ReleaseCapture();
    if (!wasTracking) return;
    if (HasSelection(inst) && SelectionEmpty(sel)) DropSelection(window, inst, sel, false);
    // Makes the flush below report the new status to the parent, unless type-ahead is nested at
    // that moment.
    inst->flagsD |= FlagD_StatusPending;
    FlushNotifications(window, ts, inst, heap);
}

void EditLButtonDblClk(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, int32_t x, int32_t y) {
    (void)ts, (void)heap, (void)sel, (void)printer;
    HGLOBAL self = EditorInstanceHandle(window);
    // Blocks a drag from the second press until the next press or release clears the flag.
    inst->flagsD |= FlagD_DoubleClickSeen;
    if (!FieldEditorOpen(inst)) {
        POINT pt = {x, y};
        DeviceToLogical(window, inst, &pt);
        uint16_t kind = inst->caretItemKind;
        // Kind 6, kinds from 10 up and the rest each have their own code: 12 reports a field, 0
        // reports text if the point is not negative, and 7 reports nothing.
        if (kind == 6) NotifyParent(window, LXN_DBLCLICK, inst);
        else if (kind >= 10) NotifyParent(window, LXN_FIELDDBLCLK, inst);
        else if (kind != 7 && pt.x >= 0 && pt.y >= 0) NotifyParent(window, LXN_TEXTDBLCLK, inst);
    }
    if (!EditorStillAlive(window, self)) return;
    // Parent code has run by now, so tracking is ended only after the check that the editor still
    // exists.
    if (Tracking(inst)) {
        if (GetCapture() == window) ReleaseCapture();
        inst->flagsD &= (uint16_t)~FlagD_LeftButtonDown;
    }
}
