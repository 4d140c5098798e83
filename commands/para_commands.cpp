// Paragraph commands.
#include "commands/para_commands.h"
#include "editor/notify.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/long_pos.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

// Alignment, spacing and two further flags are changed on the lines of the selection, or on the
// caret's line, and on request out to the ends of the paragraphs. The public setters choose a
// value, a CombineParaFlags mode and the range, and ApplyParaFlags walks the lines and rewrites
// each through an Applier. Once the lines are stored, it brings the caret position, the format at
// the caret, the scroll position and the view up to date, in that order.
constexpr uint16_t kParaBits = 0x3303;
constexpr uint32_t kMaxWalk = 0x7FFFFFFF;

bool EndsParagraph(const TextLine& l) { return (l.flags & LineHardEnd) && !(l.flags & LineContinues); }
// The line at block 0, offset 0 closes the document; the walks stop on it, since its next link
// would start the document over.
bool IsPermanentLast(BlockRef r) { return r.block == 0 && r.offset == 0; }

// It keeps a reference to the context, so it must not outlive the one it was built with.
struct Applier {
    const ParaContext& c;
    uint16_t value;
    int mode;
    int heights;
    // The line's new flags (and height) are stored at once; the line as it
    // is now goes to *out when asked for. False when the line cannot be read.
    bool operator()(BlockRef at, TextLine* out = nullptr) const {
        TextLine l;
        if (!LoadLineCopy(c.ts, c.heap, c.inst, at, &l)) return false;
        CombineParaFlags(&l.flags, value, mode);
        // The height is worked out after the flags are combined and before the line is stored, so
        // that it reflects the new spacing. The difference then goes into the document's height.
        int32_t delta = heights ? CalcLineHeight(c.ts, c.inst, c.heap, &l, 0) : 0;
        StoreLineCopy(c.ts, c.heap, c.inst, at, l);
        if (heights) AddDocHeight(c.inst, delta);
        if (out) *out = l;
        return true;
    }
};

BlockRef Prev(const ParaContext& c, BlockRef at) {
    TextLine l;
    // A line that cannot be read yields the last line's position, which the paragraph walk below
    // takes as its end.
    if (!LoadLineCopy(c.ts, c.heap, c.inst, at, &l)) return BlockRef{0, 0};
    return BlockRef{l.prevBlock, l.prevOffset};
}

}  // namespace

// With flags 0x0201 and value 0x0102, the template mode replaces all the paragraph bits and gives
// 0x0102, while the set mode merges them into 0x0303. Bits outside the masks are kept, and an
// unknown mode changes nothing.
void CombineParaFlags(uint16_t* flags, uint16_t value, int mode) {
    uint16_t f = *flags;
    switch (mode) {
    case ParaFlagsTemplate: f = (uint16_t)((f & ~kParaBits) | (value & kParaBits)); break;
    case ParaFlagsSet: f = (uint16_t)(f | (value & kParaBits)); break;
    case ParaFlagsClear: f = (uint16_t)(f & ~(value & kParaBits)); break;
    case ParaFlagsAlignment: f = (uint16_t)((f & ~LineAlignMask) | (value & LineAlignMask)); break;
    case ParaFlagsSpacing: f = (uint16_t)((f & ~LineSpacingMask) | (value & LineSpacingMask)); break;
    default: break;
    }
    *flags = f;
}

// The context is copied so that its printer can point to the local info for the duration of the
// call.
void ApplyParaFlags(const ParaContext& given, uint16_t value, int mode, int heights, int whole) {
    PrinterInfo info;
    MeasurePrinterInfo(given.inst, given.printer, &info);
    ParaContext c = given;
    c.printer = &info;
    EditInstance* inst = c.inst;
    int32_t origin = inst->hOrigin;
    Applier apply{c, value, mode, heights};
    const SelRange& range = c.sel->first;
    TextLine l;
    // A selection within one line is handled like no selection: the caret's line is the starting
    // point.
    if ((inst->flagsB & FlagB_Selection) && range.anchorLine != range.caretLine) {
        uint32_t A = range.anchorLine, C = range.caretLine;
        uint16_t a = range.anchorColumn, cc = range.caretColumn;
        uint32_t E, n;
        bool eZero;
        BlockRef start = inst->caretLine;
        if (A < C) {
            E = C;
            eZero = cc == 0;
            // The known position is the caret's line at the lower end, so the first selected line
            // is reached by stepping back C - A times.
            for (uint32_t i = 0; i < C - A; ++i) start = Prev(c, start);
            n = A;
        } else {
            E = a == 0 ? A - 1 : A;
            eZero = false;
            n = C;
        }
        if (whole) {
            // start moves up to the first line of its paragraph, and n goes down with it so that
            // it can still be compared with E.
            for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
                BlockRef before = Prev(c, start);
                if (IsPermanentLast(before) || !LoadLineCopy(c.ts, c.heap, inst, before, &l) || EndsParagraph(l))
                    break;
                start = before;
                --n;
            }
        }
        BlockRef at = start;
        bool previousEnded = true;
        for (uint32_t guard = 0; guard < kMaxWalk && LoadLineCopy(c.ts, c.heap, inst, at, &l); ++guard) {
            bool ends = EndsParagraph(l) || IsPermanentLast(at);
            BlockRef next{l.nextBlock, l.nextOffset};
            if (!whole) {
                if (n > E || (n == E && eZero)) break;
                apply(at);
            } else if (n < E || !ends) {
                apply(at);
            } else {
                // A last line with nothing selected is skipped when it is a paragraph of its own.
                // If the line before did not end its paragraph, this line still belongs to the
                // selected one and is changed.
                if (!(eZero && previousEnded && n == E)) apply(at);
                break;
            }
            if (IsPermanentLast(at)) break;
            previousEnded = ends;
            at = next;
            ++n;
        }
    } else {
        // The walks take each line's links and paragraph end from the copy
        // read for it: the flags applied leave both as they are.
        TextLine caret;
        // The caret's line is changed first, and its copy then serves as the starting point for
        // the walks up and down.
        bool haveCaret = apply(inst->caretLine, &caret);
        if (whole && haveCaret) {
            BlockRef before{caret.prevBlock, caret.prevOffset};
            for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
                if (IsPermanentLast(before) || !LoadLineCopy(c.ts, c.heap, inst, before, &l) || EndsParagraph(l))
                    break;
                apply(before);
                before = BlockRef{l.prevBlock, l.prevOffset};
            }
            BlockRef at = inst->caretLine;
            l = caret;
            if (!EndsParagraph(l) && !IsPermanentLast(at)) {
                for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
                    at = BlockRef{l.nextBlock, l.nextOffset};
                    if (!apply(at, &l)) break;
                    if (EndsParagraph(l) || IsPermanentLast(at)) break;
                }
            }
        }
    }
    if (LoadLineCopy(c.ts, c.heap, inst, inst->caretLine, &l)) {
        // The caret x is measured on a copy: the same copy gives the format.
        inst->caretX = CalcCaretX(c.ts, inst, c.heap, c.printer, inst->caretLine.block, inst->caretLine.offset, &l,
                                  inst->caretColumn);
        SyncCaretFormat(c.window, c.ts, inst, c.heap, c.sel, c.printer, &l, inst->caretLine.block,
                        inst->caretLine.offset, 1, 1);
    }
    // The walk covers the caretLineY pixels above the caret line, and a negative remainder is the
    // height missing there. With caretLineY 60 and remaining -20, the caret line moves up to 40
    // and its position grows by 20.
    if (heights) {
        // The lines above the caret may have shrunk: the document's first line
        // is never shown below the view's top edge.
        uint16_t b = 0, o = 0;
        int32_t remaining = 0, lines = 0, pages = 0;
        WalkLinesByHeight(c.ts, inst, c.heap, -inst->caretLineY, &b, &o, &remaining, &lines, &pages, 0);
        if (remaining < 0) {
            int32_t s = -remaining;
            inst->caretLineY -= s;
            LongPosAddInt(&inst->caretLinePos, s, &inst->caretLinePos);
        }
    }
    // This comes after caretX has been measured again, and before the comparison with the origin
    // saved at the start.
    KeepCaretColumnVisible(inst);
    if (inst->flagsB & FlagB_MayDraw) {
        if (inst->hOrigin != origin) {
            // The difference is old minus new, passed as unsigned: an origin grown by 30 arrives
            // as 0xFFFFFFE2.
            NotifyParent(c.window, LXN_HSCROLLED, inst, (uint32_t)(origin - inst->hOrigin));
            UpdateHScrollPos(c.window, inst);
        }
        RepaintView(c.window, inst, 0);
    }
}

// The change covers whole paragraphs, and line heights are not calculated again.
void SetParaAlignment(const ParaContext& c, uint32_t wParam) {
    ApplyParaFlags(c, (uint16_t)(wParam & 3), ParaFlagsAlignment, 0, 1);
}

void SetParaSpacing(const ParaContext& c, uint32_t wParam) {
    // Only single, one and a half and double spacing exist: code 3 changes nothing.
    if ((wParam & 3) == 3) return;
    // The code is shifted into the spacing bits, so 2 becomes 0x0200. Spacing changes line
    // heights, so they are recalculated here.
    ApplyParaFlags(c, (uint16_t)((wParam & 3) << 8), ParaFlagsSpacing, 1, 1);
    NoOpHook(c.window, c.ts, c.inst, c.heap);
}

// A selection is required, and only its lines change, not whole paragraphs. The argument is the
// reverse of the flag: a nonzero editable clears the protection.
int SetParaProtection(const ParaContext& c, int editable) {
    if (!(c.inst->flagsB & FlagB_Selection)) return 0;
    ApplyParaFlags(c, LineProtected, editable ? ParaFlagsClear : ParaFlagsSet, 0, 0);
    return 1;
}

// Like the protection, this needs a selection and stays within its lines, but here a nonzero
// argument sets the flag.
int SetParaFlag2000(const ParaContext& c, int on) {
    if (!(c.inst->flagsB & FlagB_Selection)) return 0;
    ApplyParaFlags(c, LineFlag2000, on ? ParaFlagsSet : ParaFlagsClear, 0, 0);
    NoOpHook(c.window, c.ts, c.inst, c.heap);
    return 1;
}
