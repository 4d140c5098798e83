// The system caret, the incremental selection highlight and the shared
// selection operations.
//
// The highlight is drawn by inversion. Painting inverts the selected part of
// every line it draws; the routines here invert only what a caret motion
// added to or took from the selection, over the same rectangles: the line's
// full height, from the x of the first selected column to the x of the
// column after the last, and the paragraph mark's width on an empty line.
#include "editor/caret_display.h"
#include "store/view_link.h"
#include "editor/object_frame.h"
#include <stdlib.h>
#include <optional>
#include <string.h>
#include "editor/draw_prims.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/text_store.h"

namespace {

// Walks and range chains are bounded, so a damaged list cannot loop for ever.
constexpr uint32_t kMaxSteps = 0x1000000;
// Limits the walks along the extra ranges and also the number of passes SortSelRanges makes.
constexpr uint32_t kMaxRanges = 0x10000;

// Without this flag SelectWordAtCaret, MoveCaretLines and SelectAll still update the caret and
// selection fields; they leave out their repaints and inversions.
bool MayDraw(const EditInstance* inst) { return (inst->flagsB & FlagB_MayDraw) != 0; }
bool FrameShown(const EditInstance* inst) { return (inst->flagsC & FlagC_ObjectFrame) != 0; }
// Display-only without the display-only caret: no caret at all.
bool NoCaretAllowed(const EditInstance* inst) {
    // Both flags matter: display-only together with the read-only caret flag still gets a caret,
    // and so may still select.
    return (inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret);
}
// Every band height and y step below comes from this sum, so the bands of neighbouring lines meet
// without overlapping. An overlap would invert the same pixels twice and so undo the highlight
// there.
int32_t Height(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }

// The printer description given, or the editor's own entry (all zero without
// one, which the conversions take as the screen).
const PrinterInfo* TakePrinter(const EditInstance* inst, const PrinterInfo* given, PrinterInfo* own) {
    // The result may point into own, so the caller must keep that buffer alive for as long as it
    // uses the pointer.
    if (given) return given;
    memset(own, 0, sizeof *own);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, own);
    return own;
}

// The last column a selection end may take on a line: its used length, one
// less on the document's last line (its closing byte is the paragraph mark).
uint16_t LastColumn(BlockRef ref, const TextLine& l) {
    // A last line with a used length of 6 gives 5. A used length of 0 gives 0, because subtracting
    // 1 would wrap round to 65535.
    if (IsLastLine(ref.block, ref.offset)) return l.UsedLen ? (uint16_t)(l.UsedLen - 1) : 0;
    return l.UsedLen;
}

// The apostrophe makes "don't" one word, while a hyphen splits "well-known" into two. The
// character arrives unsigned, so bytes above 127 reach the system test as ANSI characters.
bool IsWordChar(uint8_t c) { return IsCharAlphaNumericA((CHAR)c) || c == '_' || c == '\''; }

// The screen advance of the painted paragraph mark in the font of the line's
// first item (for an object item, the font its record names); 0 when unknown.
int32_t ParaMarkWidth(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& l) {
    if (!ts->fontTable || !l.firstRunOffset) return 0;
    StyleRun* run = RunCacheGet(ts, heap, inst, l.firstRunBlock, l.firstRunOffset);
    if (!run) return 0;
    // The run is copied before the object block is locked, so nothing below depends on the cached
    // entry staying in place.
    StyleRun copy = *run;
    uint16_t font = (uint16_t)copy.font;
    if (copy.type >= RunLineDrawing && copy.object) {
        if (auto head = (const int16_t*)BlockLock(heap, copy.object)) {
            font = (uint16_t)head[1];
            BlockUnlock(heap, copy.object);
        }
    }
    int32_t w = 0;
    // The record is unlocked only when one was obtained; without it the width stays 0 and an empty
    // line gets a band of no width.
    if (FontRecord* f = ts->fontTable->LockRecord(font)) {
        w = f->half[kFontScreen].widths[0xB6];
        ts->fontTable->UnlockRecord(font);
    }
    return w;
}

// The view's inversion work: the DC (borrowed or the window's), the caret
// hidden meanwhile, every band clipped to the view.
class Inverter {
public:
    // Scoped work: construction hides the caret and obtains the DC, destruction gives both back.
    // Let the object end before calling UpdateCaret, which places and shows the caret itself.
    Inverter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer)
        : window_(window), ts_(ts), inst_(inst), heap_(heap), printer_(printer) {
        NoteViewDrawn();
        // The caret is itself drawn by inversion, so inverting pixels under a visible caret would
        // leave traces of it. Hiding is counted by the system, which is why the destructor has to
        // pair it with ShowCaret.
        HideCaret(window_);
        borrowed_ = inst->outputDC != nullptr;
        dc_ = borrowed_ ? inst->outputDC : GetDC(window_);
        // Decided once at construction: while an object frame stands in for the caret, the
        // destructor leaves the caret hidden.
        showCaret_ = !FrameShown(inst);
    }
    ~Inverter() {
        // A DC taken from the instance is still in use by its owner, so only one obtained here
        // with GetDC is released.
        if (dc_ && !borrowed_) ReleaseDC(window_, dc_);
        if (showCaret_) ShowCaret(window_);
    }
    // A copy would release the DC and show the caret a second time.
    Inverter(const Inverter&) = delete;
    Inverter& operator=(const Inverter&) = delete;

    int32_t X(BlockRef ref, const TextLine& l, uint16_t column) {
        // CalcCaretX takes a line it could write to, so it gets a copy and the caller's line stays
        // as it was.
        TextLine copy = l;
        return CalcCaretX(ts_, inst_, heap_, printer_, ref.block, ref.offset, &copy, column);
    }
    // The x of column 0 (not below 0) and of the line's end, with the
    // paragraph mark's width on an empty line; `lastMinusOne` ends the
    // document's last line before its closing byte.
    void Span(BlockRef ref, const TextLine& l, bool lastMinusOne, int32_t* start, int32_t* end) {
        // In a horizontally scrolled view column 0 can lie left of the window, for example at
        // -120; the span then starts at 0.
        int32_t s = X(ref, l, 0);
        if (s < 0) s = 0;
        uint16_t endColumn = lastMinusOne ? LastColumn(ref, l) : l.UsedLen;
        int32_t e = X(ref, l, endColumn);
        // On an empty line both ends fall on the same x, which would show no highlight. With the
        // start at 10 and a paragraph mark 8 wide the end becomes 18.
        if (l.UsedLen == 0 && e <= s) e = s + ParaMarkWidth(ts_, inst_, heap_, l);
        *start = s;
        *end = e;
    }
    void Band(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        // Without a DC each band is dropped, so callers can run their whole walk without testing
        // for one.
        if (!dc_) return;
        RECT r = {left, top, right, bottom};
        RECT view = {0, 0, inst_->viewWidth, inst_->viewHeight};
        IntersectRects(&view, &r);
        InvertClippedRect(dc_, &r);
    }
    // Columns from..to of the line at y (x of both, no mark width).
    void Columns(BlockRef ref, const TextLine& l, int32_t y, uint16_t from, uint16_t to) {
        int32_t a = X(ref, l, from), b = X(ref, l, to);
        // The columns may come in either order: 8 to 3 inverts the same pixels as 3 to 8.
        if (a > b) {
            int32_t t = a;
            a = b;
            b = t;
        }
        Band(a, y, b, y + Height(l));
    }
    // From an x to the line's end.
    void ToEnd(BlockRef ref, const TextLine& l, int32_t y, int32_t x, bool lastMinusOne = false) {
        int32_t s, e;
        // Only the end of the span is used; the left edge is the x the caller passes, normally the
        // caret's old or new position.
        Span(ref, l, lastMinusOne, &s, &e);
        Band(x, y, e, y + Height(l));
    }
    // From the line's start to an x.
    void FromStart(BlockRef ref, const TextLine& l, int32_t y, int32_t x) {
        int32_t s = X(ref, l, 0);
        if (s < 0) s = 0;
        Band(s, y, x, y + Height(l));
    }
    void Whole(BlockRef ref, const TextLine& l, int32_t y) {
        int32_t s, e;
        Span(ref, l, false, &s, &e);
        Band(s, y, e, y + Height(l));
    }
    HDC dc() const { return dc_; }

private:
    HWND window_;
    TextStore* ts_;
    EditInstance* inst_;
    PagedHeap* heap_;
    const PrinterInfo* printer_;
    HDC dc_ = nullptr;
    bool borrowed_ = false;
    bool showCaret_ = true;
};

// One step along the line list: false at the document's start or end.
bool StepLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef* ref, TextLine* line, bool forward) {
    // The link is taken out first because ReadLine overwrites the line that holds it.
    BlockRef next = forward ? BlockRef{line->nextBlock, line->nextOffset} : BlockRef{line->prevBlock, line->prevOffset};
    if (forward && IsLastLine(ref->block, ref->offset)) return false;
    // The first line's previous link leads to the document's last line, so arriving there on a
    // backward step means the start was already reached.
    if (!forward && IsLastLine(next.block, next.offset)) return false;
    if (!ReadLine(ts, inst, heap, next.block, next.offset, line)) return false;
    *ref = next;
    // The reference moves on only after the line was read, so after a failed step it still names
    // the line last reached.
    return true;
}

// The caret line's column and x kept within its used length.
void ClampCaretColumn(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                      const TextLine& l) {
    // Column and x have to change together: column 12 on a line of 9 becomes 9, and the x is
    // measured again for it. A column already within the line keeps its stored x.
    if (inst->caretColumn <= l.UsedLen) return;
    inst->caretColumn = l.UsedLen;
    TextLine copy = l;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &copy,
                              inst->caretColumn);
}

void SyncFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer) {
    // When the caret line cannot be fetched the format is simply left as it is.
    BlockRef ref = inst->caretLine;
    if (TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset))
        SyncCaretFormat(window, ts, inst, heap, sel, printer, l, ref.block, ref.offset, 1, 0);
}

}  // namespace

// ------------------------------------------------------------------ caret

void UpdateCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    if (!window) return;
    // 1. A picture at the caret shows its frame instead of the caret.
    if (!(inst->flagsD & FlagD_DisplayOnly) && inst->caretItemKind == 6) {
        // When the caret is due to be re-created, an existing frame is taken down first, so the
        // next test finds none and builds it anew.
        if (FrameShown(inst) && (inst->flagsB & FlagB_CaretWanted)) ObjFrameDeselect(window, inst, 1);
        if (!FrameShown(inst)) {
            inst->frameHandle = 0;
            HideCaret(window);
            if (ObjFrameSelect(window, ts, inst, heap, nullptr)) {
                // The message position is in screen coordinates, which are negative on a monitor
                // left of or above the primary one. The casts to short keep that sign: a low word
                // of 0xFFF6 is -10, not 65526.
                DWORD pos = GetMessagePos();
                POINT p = {(short)LOWORD(pos), (short)HIWORD(pos)};
                ScreenToClient(window, &p);
                gResizeDragOrigin = p;
            }
        }
    } else if (FrameShown(inst) && inst->caretItemKind <= 10 && inst->caretItemKind != 7) {
        // The caret has left the picture, so the frame goes and the caret hidden for it is shown
        // again if it exists. Item kind 7 and kinds above 10 keep the frame.
        ObjFrameDeselect(window, inst, 1);
        if (inst->flagsB & FlagB_CaretExists) ShowCaret(window);
    }
    // 2.
    const bool freeScroll = (inst->flagsD & FlagD_FreeScroll) != 0;
    // Normally an existing caret and permission to draw are both required. Free-scroll mode goes
    // on without either, because step 4 must be able to create a caret whose line comes back into
    // view.
    if (!(((inst->flagsB & FlagB_CaretExists) && MayDraw(inst)) || freeScroll)) return;
    const bool recreate = (inst->flagsB & FlagB_CaretWanted) != 0;
    // 3.
    if (recreate) {
        // A system caret cannot change size, so it is destroyed and created again. The new one
        // starts hidden and is shown in step 6, after SetCaretPos, so it does not flash at an old
        // position.
        if (!FrameShown(inst)) HideCaret(window);
        DestroyCaret();
        if (!NoCaretAllowed(inst)) CreateCaret(window, nullptr, inst->caretItemState, inst->caretHeight);
    }
    // 4.
    int32_t y = inst->caretLineY;
    if (freeScroll) {
        // The negated line position is the line's y in the view. In a view 400 high, -120 gives y
        // 120 and keeps the caret; 30 gives -30, which is above the view and takes the caret away.
        int64_t w = -LongPosValue(inst->caretLinePos);
        if (w >= 0 && w <= inst->viewHeight) {
            y = (int32_t)w;
            if (!(inst->flagsB & FlagB_CaretExists) && !FrameShown(inst) && !NoCaretAllowed(inst)) {
                CreateCaret(window, nullptr, inst->caretItemState, inst->caretHeight);
                // The flag mirrors the system caret's existence. It is set here and cleared on
                // leaving the view, so scrolling back and forth creates and destroys the caret
                // once per crossing.
                inst->flagsB |= FlagB_CaretExists;
                ShowCaret(window);
            }
        } else {
            if (inst->flagsB & FlagB_CaretExists) {
                if (!FrameShown(inst)) HideCaret(window);
                DestroyCaret();
                inst->flagsB &= (uint16_t)~FlagB_CaretExists;
            }
            y = 0;
        }
    }
    // 5.
    int32_t x = inst->caretX;
    // Only the system caret is set back; the caretX field keeps its value for later measurements.
    // An x of 40 is shown at 39, while 0 stays 0 and does not leave the view.
    if (inst->caretItemKind < 5 && x > 0) x -= 1;
    SetCaretPos(x, y);
    // 6.
    if (recreate) {
        inst->flagsB &= (uint16_t)~FlagB_CaretWanted;
        if (!FrameShown(inst)) ShowCaret(window);
    }
}

int UpdateCaretInfo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    FlushNotifications(window, ts, inst, heap);
    return 0;
}

int EndFieldEdit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    (void)window;
    (void)ts;
    (void)inst;
    (void)heap;
    return 1;
}

int SetCaretGeometry(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer) {
    BlockRef ref = inst->caretLine;
    if (TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) {
        // Measuring works on a copy and the result is stored through a second lookup, so nothing
        // relies on the first cache pointer surviving CalcLineHeight.
        TextLine copy = *l;
        AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &copy, 1));
        if (TextLine* again = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) {
            *again = copy;
            SyncCaretFormat(window, ts, inst, heap, sel, printer, again, ref.block, ref.offset, 1, 0);
        }
    }
    return 0;
}

// ------------------------------------------------------------- highlight

void InvertSelectionChange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                           const PrinterInfo* printer, const CaretSnapshot* snapshot, int32_t extra, int mode) {
    (void)sel;
    (void)extra;
    // By the time of this call the instance must already hold the new caret while the snapshot
    // holds the old one; the difference between them is what gets inverted.
    if (!snapshot || !MayDraw(inst)) return;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    BlockRef caretRef = inst->caretLine;
    TextLine caretLine;
    if (!ReadLine(ts, inst, heap, caretRef.block, caretRef.offset, &caretLine)) return;
    // Created only after the caret line was read, so the early returns above leave the caret and
    // DC untouched.
    Inverter inv(window, ts, inst, heap, printer);
    const int32_t oldY = snapshot->lineY;
    int32_t newY = inst->caretLineY;
    // Just before the view scrolls by one line the caret line y still holds
    // the y of the line the caret left: the new line lies directly below it
    // (by the height of the line above the caret line) or its own height
    // above it.
    if (mode == SELSHOW_SCROLLDOWN) {
        // Without a readable line above, the new y stays equal to the old and the motion is
        // treated as one within a single line.
        TextLine above;
        if (!IsLastLine(caretLine.prevBlock, caretLine.prevOffset) &&
            ReadLine(ts, inst, heap, caretLine.prevBlock, caretLine.prevOffset, &above))
            newY = oldY + Height(above);
    } else if (mode == SELSHOW_SCROLLUP) {
        newY = oldY - Height(caretLine);
    }
    const int32_t oldX = snapshot->caretX;
    const int32_t newX = inst->caretX;

    if (newY != oldY) {
        const bool down = newY > oldY;
        // The old line, found from the caret line by the line numbers.
        uint32_t steps = down ? inst->caretLineNumber - snapshot->line : snapshot->line - inst->caretLineNumber;
        // If the line numbers contradict the direction found from the y values, the unsigned
        // difference above has wrapped to a huge count. It is dropped, and the caret line stands
        // in for the old line.
        if ((down && snapshot->line > inst->caretLineNumber) || (!down && snapshot->line < inst->caretLineNumber))
            steps = 0;
        BlockRef ref = caretRef;
        TextLine line = caretLine;
        for (uint32_t i = 0; i < steps && i < kMaxSteps; ++i)
            if (!StepLine(ts, inst, heap, &ref, &line, !down)) break;
        if (down) {
            inv.ToEnd(ref, line, oldY, oldX);
            int32_t y = oldY + (LineIsVisible(inst, &line) ? Height(line) : 0);
            for (uint32_t i = 1; i < steps && i < kMaxSteps; ++i) {
                if (!StepLine(ts, inst, heap, &ref, &line, true)) break;
                // A hidden line still counts as a step, since line numbers include it, but it
                // takes no height and gets no band.
                if (!LineIsVisible(inst, &line)) continue;
                inv.Whole(ref, line, y);
                y += Height(line);
            }
            inv.FromStart(caretRef, caretLine, newY, newX);
        } else {
            // Upwards the parts are mirrored: the old line from its start to the old x, the caret
            // line from the new x to its end.
            inv.FromStart(ref, line, oldY, oldX);
            int32_t y = oldY;
            for (uint32_t i = 1; i < steps && i < kMaxSteps; ++i) {
                if (!StepLine(ts, inst, heap, &ref, &line, false)) break;
                if (!LineIsVisible(inst, &line)) continue;
                // Here y is the top of the line below, so the height comes off before the line is
                // inverted; the downward walk adds it afterwards.
                y -= Height(line);
                inv.Whole(ref, line, y);
            }
            inv.ToEnd(caretRef, caretLine, newY, newX);
        }
        return;
    }
    // The same line.
    const int32_t top = oldY, bottom = newY + Height(caretLine);
    if (newX > oldX) {
        switch (mode) {
        case SELSHOW_SCROLLRIGHT:
        case SELSHOW_MOTION: inv.Band(oldX, top, newX, bottom); break;
        case SELSHOW_SCROLLLEFT: inv.Band(0, top, oldX, bottom); break;
        case SELSHOW_LINEEND: {
            int32_t s, e;
            // The caret may stand before the document's closing byte at most, so the highlight on
            // the last line has to end there too.
            inv.Span(caretRef, caretLine, true, &s, &e);
            inv.Band(oldX, top, e, bottom);
            break;
        }
        default: break;
        }
    } else {
        // This branch also takes an unchanged x, for which the band has no width. The modes not
        // listed invert nothing when the caret did not move right.
        switch (mode) {
        case SELSHOW_MOTION:
        case SELSHOW_SCROLLLEFT:
        case SELSHOW_LINEEND: inv.Band(newX, top, oldX, bottom); break;
        default: break;
        }
    }
}

// ------------------------------------------------------------- selections

int SelectWordAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer) {
    // Noted up front, so that after each notification or repaint the checks below can tell whether
    // this editor still exists before its instance is used again.
    HGLOBAL self = EditorInstanceHandle(window);
    BlockRef ref = inst->caretLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
    // 1.
    const uint16_t column = inst->caretColumn;
    const uint16_t used = line.UsedLen;
    // At or past the line's end there is no character under the caret, and so no word.
    if (column >= used || !line.text) return 0;
    const uint8_t* text = (const uint8_t*)BlockLock(heap, line.text);
    if (!text) return 0;
    // 2.
    uint16_t start = column;
    if (!IsWordChar(text[column])) {
        // Away from a word the start is put past anything the end can reach, so step 4 returns 0.
        // With the caret at column 4, a blank gives start 5 and end 5, and a comma gives start 5
        // and end 4.
        start = (uint16_t)(column + 1);
    } else {
        while (start > 0 && IsWordChar(text[start - 1])) --start;
    }
    // 3.
    uint16_t end = column;
    bool passed = false;
    while (end < used && IsWordChar(text[end])) {
        ++end;
        passed = true;
    }
    bool none = false;
    if (end >= used) {
        if (passed) end = used;
        else none = true;
    } else if (text[end] == ' ') {
        // One blank after the word is taken along. In "the cat" with the caret at column 1 the
        // start is 0, the end stops at 3 and becomes 4; further blanks stay outside.
        ++end;
    }
    // The text is not needed past this point, so it is unlocked before the calls that measure,
    // scroll and notify.
    BlockUnlock(heap, line.text);
    // 4.
    if (none || start >= end) return 0;
    const int32_t oldOrigin = inst->hOrigin;
    const bool hadSelection = (inst->flagsB & FlagB_Selection) != 0;
    // The caret moves to the end of the word and the start becomes the anchor, so extending the
    // selection later continues from the right-hand side.
    inst->caretColumn = end;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, ref.block, ref.offset, &line, end);
    const bool scrolled = !KeepCaretColumnVisible(inst);
    SyncFormat(window, ts, inst, heap, sel, printer);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    if (sel) {
        sel->first.anchorColumn = start;
        sel->first.anchorLine = inst->caretLineNumber;
        sel->first.caretColumn = end;
        sel->first.caretLine = inst->caretLineNumber;
    }
    // With 1 this raises the selection flag and frees nothing; the range written just above is
    // kept.
    ClearSelRanges(window, inst, sel, 1);
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    // 5.
    if (MayDraw(inst)) {
        if (inst->hOrigin != oldOrigin) {
            // The distance is sent as an unsigned number: an origin moving from 100 to 140 gives
            // -40, that is 0xFFFFFFD8, which the receiver has to read as signed.
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return 1;
            UpdateHScrollPos(window, inst);
        }
        // Inverting just the caret line is right only while the view still shows the text in place
        // and without a highlight. After a scroll, or with an earlier selection on the screen, the
        // whole view is painted again.
        if (scrolled || hadSelection) {
            RepaintView(window, inst, 0);
            if (!EditorStillAliveIfAny(window, self)) return 1;
        } else if (ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) {
            PrinterInfo own;
            const PrinterInfo* p = TakePrinter(inst, printer, &own);
            // Ends with this block, so the caret's hide count is restored before UpdateCaret runs.
            Inverter inv(window, ts, inst, heap, p);
            RECT band = {0, inst->caretLineY, inst->viewWidth, inst->caretLineY + Height(line)};
            if (inv.dc())
                InvertLineSelection(inv.dc(), &band, ts, inst, heap, sel, p, ref.block, ref.offset, &line,
                                    inst->caretLineNumber);
        }
        UpdateCaret(window, ts, inst, heap);
        UpdateStatusFields(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return 1;
        UpdateVScrollPos(window, inst);
    }
    return 1;
}

int MoveCaretLines(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t column, int32_t lines) {
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    if (NoCaretAllowed(inst)) return 0;
    // The inversions below assume an unselected view, so an earlier selection is removed and
    // painted away first. It stays removed even if the request is then refused.
    if (inst->flagsB & FlagB_Selection) {
        ClearSelRanges(window, inst, sel, 0);
        RepaintView(window, inst, 0);
        if (!EditorStillAliveIfAny(window, self)) return 0;
    }
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    // An empty request counts as success, and all it does is drop the earlier selection.
    if (lines == 0 && column == 0) return 1;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    BlockRef caretRef = inst->caretLine;
    TextLine caretLine;
    if (!ReadLine(ts, inst, heap, caretRef.block, caretRef.offset, &caretLine)) return 0;
    const bool draw = MayDraw(inst);
    // The column has three meanings. On the caret line it is a signed offset from the caret:
    // 0xFFFB is -5, so column 12 leads to 7. Above the caret line it is a signed offset from the
    // target line's end. Below, it is a plain unsigned column.
    const int16_t signedColumn = (int16_t)column;
    int32_t farColumn = 0;
    if (lines == 0) {
        // 2.
        farColumn = (int32_t)inst->caretColumn + signedColumn;
        // An offset leading off the line is refused, unlike the columns on other lines, which are
        // cut to fit.
        if (farColumn > LastColumn(caretRef, caretLine) || farColumn < 0) return 0;
        if (draw && LineIsVisible(inst, &caretLine) && caretLine.UsedLen > 0) {
            Inverter inv(window, ts, inst, heap, printer);
            inv.Columns(caretRef, caretLine, inst->caretLineY, inst->caretColumn, (uint16_t)farColumn);
        }
    } else if (lines < 0) {
        // 3.
        if (inst->caretLineNumber == 0 || IsLastLine(caretLine.prevBlock, caretLine.prevOffset)) return 0;
        // A count reaching above the document's first line names no line.
        if ((uint64_t)(-(int64_t)lines) > inst->caretLineNumber) return 0;
        ClampCaretColumn(ts, inst, heap, printer, caretLine);
        BlockRef ref = caretRef;
        TextLine line = caretLine;
        const uint32_t count = (uint32_t)(-(int64_t)lines);
        {
            // Optional, so that without permission to draw no caret is hidden and no DC taken,
            // while the walk still runs to find the target line.
            std::optional<Inverter> shown;
            if (draw) shown.emplace(window, ts, inst, heap, printer);
            Inverter* inv = shown ? &*shown : nullptr;
            int32_t y = inst->caretLineY;
            if (inv && LineIsVisible(inst, &line)) inv->FromStart(ref, line, y, inst->caretX);
            bool inView = true;
            uint32_t moved = 0;
            for (; moved < count && moved < kMaxSteps; ++moved) {
                if (!StepLine(ts, inst, heap, &ref, &line, false)) break;
                if (!LineIsVisible(inst, &line)) continue;
                y -= Height(line);
                // Heights only accumulate upwards, so once a line ends at or above the view's top
                // everything further is out of view too. The walk goes on without drawing, since
                // the target line is still needed.
                if (y + Height(line) <= 0) inView = false;
                if (!inv || !inView) continue;
                if (moved + 1 < count) {
                    inv->Whole(ref, line, y);
                } else {
                    int32_t f = (int32_t)line.UsedLen + signedColumn;
                    if (f < 0) f = 0;
                    inv->ToEnd(ref, line, y, inv->X(ref, line, (uint16_t)f));
                }
            }
            shown.reset();
            // A broken chain ends the call before the selection fields are written.
            if (moved < count) return 0;
        }
        // A line of 20 with offset -5 gives column 15; with -30 the result is held at 0.
        farColumn = (int32_t)line.UsedLen + signedColumn;
        if (farColumn < 0) farColumn = 0;
        if (IsLastLine(ref.block, ref.offset) && farColumn > 0) --farColumn;
    } else {
        // 4.
        if (IsLastLine(caretRef.block, caretRef.offset)) return 0;
        if ((uint64_t)inst->caretLineNumber + (uint64_t)lines >= DocLineCount(inst)) return 0;
        ClampCaretColumn(ts, inst, heap, printer, caretLine);
        BlockRef ref = caretRef;
        TextLine line = caretLine;
        const uint32_t count = (uint32_t)lines;
        {
            std::optional<Inverter> shown;
            if (draw) shown.emplace(window, ts, inst, heap, printer);
            Inverter* inv = shown ? &*shown : nullptr;
            int32_t y = inst->caretLineY;
            if (inv && LineIsVisible(inst, &line)) inv->ToEnd(ref, line, y, inst->caretX);
            if (LineIsVisible(inst, &line)) y += Height(line);
            uint32_t moved = 0;
            for (; moved < count && moved < kMaxSteps; ++moved) {
                if (!StepLine(ts, inst, heap, &ref, &line, true)) break;
                if (!LineIsVisible(inst, &line)) continue;
                // Lines starting below the view are walked but not drawn.
                bool inView = y < inst->viewHeight;
                if (inv && inView) {
                    if (moved + 1 < count) {
                        inv->Whole(ref, line, y);
                    } else if (!(IsLastLine(ref.block, ref.offset) && line.UsedLen <= 1)) {
                        // A last line holding no more than its closing byte was excluded above,
                        // having no text to highlight. Elsewhere a column past the end is cut: 50
                        // on a line of 20 becomes 20, or 19 on the document's last line.
                        uint16_t c = column > LastColumn(ref, line) ? LastColumn(ref, line) : column;
                        inv->FromStart(ref, line, y, inv->X(ref, line, c));
                    }
                }
                y += Height(line);
            }
            shown.reset();
            if (moved < count) return 0;
        }
        farColumn = column > LastColumn(ref, line) ? LastColumn(ref, line) : column;
    }
    // 5.
    const uint32_t anchorLine = (uint32_t)((int64_t)inst->caretLineNumber + lines);
    if (sel) {
        // The far end is stored as the anchor and the caret's own position as the caret end, so
        // the anchor may lie before or after the caret.
        sel->first.anchorColumn = (uint16_t)farColumn;
        sel->first.anchorLine = anchorLine;
        sel->first.caretColumn = inst->caretColumn;
        sel->first.caretLine = inst->caretLineNumber;
    }
    bool exists;
    if (lines < 0) exists = anchorLine < inst->caretLineNumber;
    else if (lines > 0) exists = anchorLine > inst->caretLineNumber;
    else exists = signedColumn < 0 ? farColumn < inst->caretColumn : farColumn > inst->caretColumn;
    if (exists) ClearSelRanges(window, inst, sel, 1);
    SyncFormat(window, ts, inst, heap, sel, printer);
    return 1;
}

int SelectAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer) {
    HGLOBAL self = EditorInstanceHandle(window);
    if (NoCaretAllowed(inst)) return 0;
    // An input field edited in place is stored and closed first.
    if ((inst->flagsB & FlagB_FieldEditing) && !View().CommitFieldEditor(window, ts, inst, heap, sel, printer, 1))
        return 0;
    // Committing the field can end with the editor gone, so this is checked before the instance is
    // touched.
    if (!EditorStillAlive(window, self)) return 0;
    EndFieldEdit(window, ts, inst, heap);
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    ClearSelRanges(window, inst, sel, 0);
    const int32_t oldOrigin = inst->hOrigin;
    // MoveCaretLines counts from the caret, so the caret must stand at the start first. The
    // finished selection has its caret there and its anchor at the document's end.
    CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    KeepCaretColumnVisible(inst);
    if (MayDraw(inst)) {
        // Painted while the selection flag is clear, so that MoveCaretLines starts inverting from
        // a view without highlight.
        RepaintView(window, inst, 0);
        if (!EditorStillAliveIfAny(window, self)) return 0;
        if (inst->hOrigin != oldOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return 0;
        }
        UpdateVScrollPos(window, inst);
        UpdateHScrollPos(window, inst);
        UpdateStatusFields(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return 0;
    }
    TextLine last;
    if (!ReadLine(ts, inst, heap, kLastLine.block, kLastLine.offset, &last)) return 0;
    // Leaves out the closing byte: a last line with a used length of 6 gives column 5.
    const uint16_t column = last.UsedLen ? (uint16_t)(last.UsedLen - 1) : 0;
    const uint32_t count = DocLineCount(inst);
    MoveCaretLines(window, ts, inst, heap, sel, printer, column, count ? (int32_t)(count - 1) : 0);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    // The flag decides, not the result above: in an empty document MoveCaretLines gets 0 and 0 and
    // returns 1 without selecting anything.
    return (inst->flagsB & FlagB_Selection) ? 1 : 0;
}

// ------------------------------------------------------------ range list

void ClearSelRanges(HWND window, EditInstance* inst, EditSelection* sel, int flag) {
    (void)window;
    // A non-zero flag raises the selection flag and leaves the ranges alone; only 0 clears and
    // frees.
    if (flag) {
        inst->flagsB |= FlagB_Selection;
        return;
    }
    inst->flagsB &= (uint16_t)~(FlagB_Selection | FlagB_BlockUndo);
    if (!sel) return;
    SelRange* r = sel->first.next;
    for (uint32_t guard = 0; r && guard < kMaxRanges; ++guard) {
        // The link is saved before the node is freed. The first range is part of the EditSelection
        // itself and must not be freed; the nodes behind it must come from malloc, since free
        // releases them.
        SelRange* next = r->next;
        free(r);
        r = next;
    }
    sel->first.next = nullptr;
}

namespace {
void ShiftRanges(EditSelection* sel, int sign) {
    if (!sel) return;
    const SelRange& f = sel->first;
    // The span is taken without regard to direction, as the anchor may lie on either side of the
    // caret.
    const uint32_t d = f.anchorLine > f.caretLine ? f.anchorLine - f.caretLine : f.caretLine - f.anchorLine;
    uint32_t guard = 0;
    for (SelRange* r = f.next; r && guard < kMaxRanges; r = r->next, ++guard) {
        if (r->anchorLine <= f.anchorLine) continue;
        r->anchorLine = sign < 0 ? r->anchorLine - d : r->anchorLine + d;
        r->caretLine = sign < 0 ? r->caretLine - d : r->caretLine + d;
    }
}
// The links are left out on purpose: the first range is embedded in the selection and has to
// remain the head of the list.
void SwapContents(SelRange* a, SelRange* b) {
    SelRange t = *a;
    a->anchorColumn = b->anchorColumn;
    a->anchorLine = b->anchorLine;
    a->caretColumn = b->caretColumn;
    a->caretLine = b->caretLine;
    b->anchorColumn = t.anchorColumn;
    b->anchorLine = t.anchorLine;
    b->caretColumn = t.caretColumn;
    b->caretLine = t.caretLine;
}
}  // namespace

// Down means towards smaller line numbers: the span is subtracted here and added in
// SelRangesShiftUp. Both read the first range, so it must still describe the lines concerned when
// they are called.
void SelRangesShiftDown(EditSelection* sel) { ShiftRanges(sel, -1); }
void SelRangesShiftUp(EditSelection* sel) { ShiftRanges(sel, 1); }

void SortSelRanges(EditSelection* sel) {
    if (!sel) return;
    // Adjacent exchanges of the contents, the links staying in place, until
    // a pass makes none; equal keys are never exchanged.
    for (uint32_t pass = 0; pass < kMaxRanges; ++pass) {
        bool exchanged = false;
        uint32_t guard = 0;
        for (SelRange* r = &sel->first; r && r->next && guard < kMaxRanges; r = r->next, ++guard) {
            // Anchors 7, 2, 5 become 2, 5, 7 in one pass, and a second pass confirms it. Contents
            // move between nodes, so a pointer to a range kept from before the sort may then show
            // another range.
            if (r->anchorLine > r->next->anchorLine) {
                SwapContents(r, r->next);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
}

// ---------------------------------------------------------------- queries

int32_t GetCaretPagePos(EditInstance* inst, const PrinterInfo* printer) {
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    // The caret's x is relative to the view, so the scroll origin is added: 30 in a view scrolled
    // by 200 is 230 from the text's edge. The sum is formed in 64 bits and then clamped.
    const int32_t x = kvconv::Clamp32((int64_t)inst->caretX + inst->hOrigin);
    // The screen distance is first turned into printer pixels and then, by the printer's
    // resolution, into document units.
    const int32_t p = kvconv::ScreenToPrinterPage(x, (int32_t)printer->scaleX);
    return kvconv::PixelsToUnits(p, printer->dpiX, inst->unitsPerInch);
}

ResultPair* GetSelectionSpan(EditInstance* inst, EditSelection* sel, ResultPair* result) {
    // The result block is left untouched when there is no selection, so the caller has to test the
    // returned pointer before reading it.
    if (!sel || !result || !(inst->flagsB & FlagB_Selection)) return nullptr;
    const SelRange& r = sel->first;
    if (r.anchorLine == r.caretLine) {
        // The larger column is tested first because the results are unsigned: columns 3 and 11
        // give 8 in either direction, with a line count of 0.
        result->first = r.anchorColumn > r.caretColumn ? (uint32_t)(r.anchorColumn - r.caretColumn)
                                                       : (uint32_t)(r.caretColumn - r.anchorColumn);
        result->second = 0;
    } else if (r.anchorLine > r.caretLine) {
        result->first = r.anchorColumn;
        result->second = r.anchorLine - r.caretLine;
    } else {
        result->first = r.caretColumn;
        result->second = r.caretLine - r.anchorLine;
    }
    return result;
}

// --------------------------------------------------------------- handlers

LRESULT LxOnSelectWord(const LxDispatchArgs& a) {
    return SelectWordAtCaret(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
}

LRESULT LxOnMoveCaretLines(const LxDispatchArgs& a) {
    HGLOBAL self = EditorInstanceHandle(a.window);
    // The low word of wParam carries the column and lParam the signed line count. The null printer
    // makes MoveCaretLines look up the editor's own entry.
    int result = MoveCaretLines(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr,
                                (uint16_t)(a.wParam & 0xFFFF), (int32_t)a.lParam);
    // If the editor has gone, the result is returned without touching the instance. Otherwise the
    // caret and status are refreshed even after a refusal, since the earlier selection may have
    // been dropped.
    if (!EditorStillAliveIfAny(a.window, self)) return result;
    UpdateCaret(a.window, a.store, a.inst, a.inst->heap);
    UpdateStatusFields(a.window, a.inst);
    return result;
}

LRESULT LxOnSelectAll(const LxDispatchArgs& a) {
    return SelectAll(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
}

LRESULT LxOnGetCaretPageX(const LxDispatchArgs& a) { return GetCaretPagePos(a.inst, nullptr); }

LRESULT LxOnGetSelSpan(const LxDispatchArgs& a) {
    // The message result is the address of the caller's result block, or 0 without a selection.
    return (LRESULT)GetSelectionSpan(a.inst, a.selection, a.result);
}

LRESULT LxOnGetCaretItemKind(const LxDispatchArgs& a) { return a.inst->caretItemKind; }
