// Line walks and caret placement.
//
// Every line is reached through the line pool's lock cache and copied out at
// once, because a record address goes stale as soon as the cache changes
// block.  Heights are summed in 32 bits: a tall picture line or a long
// document must not wrap a 16-bit sum.
#include "store/line_nav.h"
#include "store/view_link.h"
#include <cstring>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

// A damaged list can never make a walk loop for ever.
constexpr uint32_t kMaxSteps = 0x7FFFFFFF;
// Bounds the run loops of CalcCaretX and OffsetFromX: if the links run in a circle, the loop ends
// after 65,536 runs with the widths summed so far.
constexpr uint32_t kMaxRuns = 0x10000;

int32_t LineHeight(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }
// The walks below count such a line when they leave it going down and when they enter it going up,
// so a trip down and back over the same lines cancels out. Keep both directions on this rule.
bool IsPageMark(const TextLine& l) { return (l.flags & (LinePageBreak | LinePageStart)) != 0; }
// 0:0 is also the address of the permanent last line, whose next link leads to the first line, so
// the list is a ring. Without this test an upward walk would pass from the first line straight to
// the last.
bool IsFirst(const TextLine& l) { return l.prevBlock == 0 && l.prevOffset == 0; }

int32_t ScaleX(const PrinterInfo& p) { return (int32_t)p.scaleX; }

// The line's own text byte count on the permanent last line excludes the
// closing character the caret never passes.
uint16_t VisibleLength(uint16_t block, uint16_t offset, const TextLine& l) {
    // A last line of 5 bytes gives 4. The test for a used length above 0 keeps an empty one at 0
    // instead of wrapping to 65535.
    if (IsLastLine(block, offset) && l.UsedLen > 0) return (uint16_t)(l.UsedLen - 1);
    return l.UsedLen;
}

// The widths the measurer gives a character: a space shows as the middle
// dot when spaces are shown.
uint8_t MeasuredChar(const EditInstance* inst, uint8_t c) {
    return (c == ' ' && (inst->flagsA & FlagA_SpacesShown)) ? 0xB7 : c;
}

// The selection-exists flag takes the value; with 0 the extra ranges are
// dropped as well (they belong to the selection display, which frees them).
void SetSelectionFlag(EditInstance* inst, EditSelection* sel, int flag) {
    (void)sel;
    if (flag) inst->flagsB |= FlagB_Selection;
    else inst->flagsB &= (uint16_t)~(FlagB_Selection | FlagB_BlockUndo);
}

// Caret synchronisation after a placement: the caret line, neither looking
// at the item under the caret nor keeping the format.
void Sync(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
          const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset) {
    // The cached record itself goes to SyncCaretFormat, not a copy, so a caller's own copy of the
    // line may be out of date afterwards. CaretToDocEnd rereads the line for that reason.
    TextLine* line = LineCacheGet(ts, heap, inst, lineBlock, lineOffset);
    if (!line) return;
    SyncCaretFormat(window, ts, inst, heap, sel, printer, line, lineBlock, lineOffset, 0, 0);
}

// The indent a line starts at, in printer pixels and in screen pixels, and
// its right indent.
struct Indents {
    int32_t printer;  // first-line indent at a paragraph start, else left
    int32_t screen;
    // Printer pixels, and a position measured from the same origin as the left indent, not a
    // margin width: AlignShift subtracts the left indent from it to get the room for text.
    int32_t right;
};

// Works in printer pixels and converts just the chosen start to screen pixels. The right indent
// stays unconverted, so a caller needing it on screen must scale it, as AlignShift does with the
// difference.
Indents LineStart(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo& info, const TextLine& l) {
    int32_t first = 0, left = 0, right = 0;
    int paraStart = 0;
    LineIndents(ts, inst, heap, &l, &first, &left, &right, &paraStart);
    Indents r;
    r.printer = paraStart ? first : left;
    r.screen = kvconv::PrinterToScreen(r.printer, ScaleX(info));
    r.right = right;
    return r;
}

// The alignment shift of a right or centred line: screen and printer.
void AlignShift(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo& info, uint16_t lineBlock,
                uint16_t lineOffset, const TextLine& l, const Indents& ind, int32_t* shift, int32_t* printerShift) {
    *shift = 0;
    *printerShift = 0;
    uint16_t align = l.flags & LineAlignMask;
    if (align != LineAlignRight && align != LineAlignCentre) return;
    int32_t availablePrinter = ind.right - ind.printer;
    int32_t available = kvconv::PrinterToScreen(availablePrinter, ScaleX(info));
    int32_t w = 0, wp = 0;
    // Measures up to the visible length, so the closing character of the last line adds nothing to
    // the width and does not push the text off its alignment.
    LineOffsetToX(ts, inst, heap, &info, &l, VisibleLength(lineBlock, lineOffset, l), &w, &wp);
    // With 500 pixels of room and text 300 wide, right alignment shifts by 199, keeping one pixel
    // free at the edge, and centring shifts by 100. Text too wide for the room keeps a shift of 0,
    // so it is not pushed left of its indent. Screen and printer are tested apart because their
    // rounded widths can differ.
    if (align == LineAlignRight) {
        if (w + 1 <= available) *shift = available - w - 1;
        if (wp + 1 <= availablePrinter) *printerShift = availablePrinter - wp - 1;
    } else {
        if (w <= available) *shift = (available - w) / 2;
        if (wp <= availablePrinter) *printerShift = (availablePrinter - wp) / 2;
    }
}

void PrepareRequest(MeasureRequest* rq, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                    const PrinterInfo* info, const RulerList* ruler, const TextLine* line, const uint8_t* text) {
    // Whatever a caller does not set after this call reaches the measurer as zero, except
    // decimalPos, which starts at kNoDecimal.
    memset(rq, 0, sizeof *rq);
    rq->ts = ts;
    rq->inst = inst;
    rq->heap = heap;
    rq->printer = info;
    rq->ruler = ruler;
    rq->line = line;
    rq->text = text;
    rq->decimalPos = kNoDecimal;
}

// The justified width of the space at an offset, when the table has it.
bool JustifiedSpace(const TextStore* ts, const EditInstance* inst, uint16_t offset, int32_t* sw, int32_t* pw) {
    // The table belongs to the text store and describes one line at a time, so the answer holds
    // just for the line last given to CalcJustifySpaces. OffsetFromX calls that before it asks
    // here.
    const JustifyEntry* j = ts->justifyTable;
    if (!j) return false;
    uint32_t n = j[0].offset;
    if (n > inst->justifyCapacity) n = inst->justifyCapacity;
    // Entry 0 is the header and its offset field holds the number of spaces, so the search starts
    // at 1. If no entry matches, the two widths are left untouched and the caller falls back to
    // the font.
    for (uint32_t k = 1; k <= n; ++k) {
        if (j[k].offset == offset) {
            *sw = j[k].screenJustified;
            *pw = j[k].printerJustified;
            return true;
        }
    }
    return false;
}

// A justified line with a hard end is excluded, so it keeps the natural width of its spaces
// instead of being stretched to the right indent.
bool JustifiedLine(const TextLine& l) {
    return (l.flags & LineAlignMask) == LineAlignJustify && !(l.flags & LineHardEnd);
}

}  // namespace

// Copies the record out so the caller can go on using it while other lines pass through the cache.
// On failure nothing is written to out, and the walks then still hold the last line they read.
bool ReadLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t block, uint16_t offset, TextLine* out) {
    TextLine* l = LineCacheGet(ts, heap, inst, block, offset);
    if (!l) return false;
    *out = *l;
    return true;
}

// LineDisplay is required in every case: a line without it stays invisible even when hidden lines
// are being shown. The instance flag only overrides LineHidden.
bool LineIsVisible(const EditInstance* inst, const TextLine* line) {
    if (!(line->flags & LineDisplay)) return false;
    if (!(line->flags & LineHidden)) return true;
    return (inst->flagsA & FlagA_HiddenLinesShown) != 0;
}

// Results 0 and 2 of the numbering test do not bound a block; any other value does. The level it
// reports is discarded.
bool LineIsBlockBoundary(const TextLine* line) {
    uint8_t level = 0;
    uint8_t k = NumberingAppliesAtLevel(nullptr, nullptr, line, 0, &level);
    return k != 0 && k != 2;
}

// No head pointer is needed: the permanent last line at 0:0 links forward to the first line. If it
// cannot be read, the last line itself is the answer.
BlockRef FirstLineRef(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    TextLine last;
    if (!ReadLine(ts, inst, heap, 0, 0, &last)) return kLastLine;
    return BlockRef{last.nextBlock, last.nextOffset};
}

// Looks at the first run alone, and a first-run offset of 0 means the line has no runs. The caret
// placements use the answer to start at column 1, behind the field, instead of column 0.
int IsEmptyPlainField(TextStore* ts, PagedHeap* heap, const TextLine* line) {
    if (!line || line->firstRunOffset == 0) return 0;
    StyleRun* r = RunCacheGet(ts, heap, nullptr, line->firstRunBlock, line->firstRunOffset);
    if (!r || r->type < RunFieldFirst) return 0;
    BlockHandle object = r->object;
    auto f = (const FieldObject*)BlockLock(heap, object);
    if (!f) return 0;
    int empty = !(f->flags & FieldShowsData) && f->width == 0;
    BlockUnlock(heap, object);
    return empty;
}

// Walks from the caret line, down for a positive distance and up for a negative one, adding the
// heights of visible lines until they cover it. *remaining is the height covered minus the
// distance asked for, so a negative value means the document ended or the walk stopped first.
// Returns 1 when a block boundary or the caret item kind stopped it, else 0.
int WalkLinesByHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t distance, uint16_t* outBlock,
                      uint16_t* outOffset, int32_t* remaining, int32_t* lineDelta, int32_t* pageDelta,
                      int stopFlag) {
    uint16_t cb = inst->caretLine.block, co = inst->caretLine.offset;
    *outBlock = cb;
    *outOffset = co;
    *remaining = 0;
    *lineDelta = 0;
    *pageDelta = 0;
    bool stop = stopFlag && (inst->flagsC & FlagC_DocumentMade);
    int64_t h = 0;
    int32_t steps = 0, pages = 0;
    int result = 0;
    TextLine cur;
    // With no readable caret line the whole distance counts as uncovered: both 40 and -40 give a
    // remaining of -40.
    if (!ReadLine(ts, inst, heap, cb, co, &cur)) {
        *remaining = kvconv::Clamp32(-(int64_t)(distance < 0 ? -(int64_t)distance : distance));
        return 0;
    }
    if (distance > 0) {
        const int64_t d = distance;
        for (uint32_t guard = 0; guard < kMaxSteps; ++guard) {
            if (IsLastLine(*outBlock, *outOffset)) break;
            ++steps;
            if (LineIsVisible(inst, &cur)) {
                h += LineHeight(cur);
                *outBlock = cb;
                *outOffset = co;
                *lineDelta = steps;
            }
            // A page mark on the line that completes the distance is not counted, because the walk
            // ends on that line and does not pass its break.
            if (IsPageMark(cur) && h < d) ++pages;
            // Needed besides the test at the top of the loop, which looks at the reported line: a
            // last line that is not visible is not reported, and its next link would lead round to
            // the first line.
            if (IsLastLine(cb, co)) break;
            uint16_t nb = cur.nextBlock, no = cur.nextOffset;
            if (!ReadLine(ts, inst, heap, nb, no, &cur)) break;
            cb = nb;
            co = no;
            if (stop) {
                // Tests the line just entered, before it is reported, so the result stays on the
                // near side of the boundary. A caret item kind of 2 ends the walk after its first
                // step whatever the line is.
                if (LineIsBlockBoundary(&cur) || inst->caretItemKind == 2) {
                    result = 1;
                    break;
                }
            }
            if (LineIsVisible(inst, &cur)) *pageDelta = pages;
            if (h >= d) break;
        }
        *remaining = kvconv::Clamp32(h - d);
        return result;
    }
    // Negated in 64 bits because the lowest 32-bit value has no positive 32-bit counterpart. A
    // distance of 0 skips the loop and leaves the caret line with remaining 0.
    const int64_t n = -(int64_t)distance;
    if (distance < 0) {
        for (uint32_t guard = 0; h < n && guard < kMaxSteps; ++guard) {
            if (IsFirst(cur)) break;
            // Tested before the line is left, the reverse of the downward walk: the boundary line
            // itself can be the result, but nothing above it.
            if (stop && LineIsBlockBoundary(&cur)) {
                result = 1;
                break;
            }
            uint16_t pb = cur.prevBlock, po = cur.prevOffset;
            if (!ReadLine(ts, inst, heap, pb, po, &cur)) break;
            cb = pb;
            co = po;
            --steps;
            if (IsPageMark(cur)) --pages;
            if (LineIsVisible(inst, &cur)) {
                h += LineHeight(cur);
                *outBlock = cb;
                *outOffset = co;
                *lineDelta = steps;
                *pageDelta = pages;
            }
        }
    }
    *remaining = kvconv::Clamp32(h - n);
    return result;
}

// Steps by a number of lines, not by height. count includes lines that are not visible, and those
// are not reported unless everyLine is set. Returns the signed step count at the last reported
// line, which is smaller than asked for when the document ends first.
int32_t WalkLines(TextStore* ts, EditInstance* inst, PagedHeap* heap, int32_t count, uint16_t* outBlock,
                  uint16_t* outOffset, int32_t* pageDelta, LongPos* height, int everyLine) {
    uint16_t cb = inst->caretLine.block, co = inst->caretLine.offset;
    *outBlock = cb;
    *outOffset = co;
    *pageDelta = 0;
    int64_t y = 0;
    int32_t result = 0, pages = 0;
    TextLine cur;
    bool ok = ReadLine(ts, inst, heap, cb, co, &cur);
    if (ok && count < 0) {
        int64_t c = -(int64_t)count;
        for (int64_t i = 0; i < c; ++i) {
            if (IsFirst(cur)) break;
            uint16_t pb = cur.prevBlock, po = cur.prevOffset;
            if (!ReadLine(ts, inst, heap, pb, po, &cur)) break;
            cb = pb;
            co = po;
            if (IsPageMark(cur)) --pages;
            if (everyLine || LineIsVisible(inst, &cur)) {
                *outBlock = cb;
                *outOffset = co;
                // Taken from the loop index, so skipped lines are included: going up three lines
                // with the second one hidden, the result goes -1, stays there, then becomes -3.
                result = (int32_t)-(i + 1);
                *pageDelta = pages;
                // Going up adds the height of the line entered, and going down that of the line
                // left. Both are the lines lying between the two positions, so *height is the
                // signed distance between the line tops.
                y -= LineHeight(cur);
            }
        }
    } else if (ok && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (IsLastLine(cb, co)) break;
            if (IsPageMark(cur)) ++pages;
            bool report = everyLine || LineIsVisible(inst, &cur);
            // Has to come before ReadLine, which overwrites cur with the next line.
            if (report) y += LineHeight(cur);
            uint16_t nb = cur.nextBlock, no = cur.nextOffset;
            if (!ReadLine(ts, inst, heap, nb, no, &cur)) break;
            cb = nb;
            co = no;
            if (report) {
                *outBlock = cb;
                *outOffset = co;
                result = i + 1;
                *pageDelta = pages;
            }
        }
    }
    LongPos p;
    // Splits the signed sum into an unsigned low half and a signed high half: -20 becomes
    // 0xFFFFFFEC and -1.
    p.low = (uint32_t)(uint64_t)y;
    p.high = (int32_t)(y >> 32);
    *height = p;
    return result;
}

// Moves from the caret line to the nearest visible line in one direction. *lineNumber and
// *pageNumber are adjusted in place, so the caller must load them with the caret line's values
// first. Returns 0 when the list ends without a visible line; the outputs then name the last line
// reached.
int StepVisibleLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t* outBlock, uint16_t* outOffset,
                    uint32_t* lineNumber, int16_t* pageNumber, int forward) {
    uint16_t cb = inst->caretLine.block, co = inst->caretLine.offset;
    *outBlock = cb;
    *outOffset = co;
    TextLine cur;
    if (!ReadLine(ts, inst, heap, cb, co, &cur)) return 0;
    for (uint32_t guard = 0; guard < kMaxSteps; ++guard) {
        if (forward) {
            if (IsLastLine(cb, co)) break;
            if (IsPageMark(cur)) ++*pageNumber;
            uint16_t nb = cur.nextBlock, no = cur.nextOffset;
            if (!ReadLine(ts, inst, heap, nb, no, &cur)) break;
            cb = nb;
            co = no;
            // Lines that are not visible have numbers too: stepping down over two hidden lines to
            // a visible one adds 3.
            ++*lineNumber;
        } else {
            if (IsFirst(cur)) break;
            uint16_t pb = cur.prevBlock, po = cur.prevOffset;
            if (!ReadLine(ts, inst, heap, pb, po, &cur)) break;
            cb = pb;
            co = po;
            --*lineNumber;
            if (IsPageMark(cur)) --*pageNumber;
        }
        if (LineIsVisible(inst, &cur)) {
            *outBlock = cb;
            *outOffset = co;
            return 1;
        }
    }
    *outBlock = cb;
    *outOffset = co;
    return 0;
}

// *block and *offset name the line to insert at on entry and the new line on return. They change
// only when every step succeeds, so after a 0 the caller still holds its old line.
int InsertLineAfter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t* block,
                    uint16_t* offset, BlockHandle rulerList, uint16_t flags) {
    uint16_t nb = 0, no = 0;
    if (!TextLineInsertBefore(window, ts, inst, heap, *block, *offset, *block, *offset, &nb, &no)) return 0;
    ++DocLineCount(inst);
    TextLine* l = LineCacheGet(ts, heap, inst, nb, no);
    if (!l) return 0;
    // Only the links are kept: everything else starts at zero.
    uint16_t links[4] = {l->nextBlock, l->nextOffset, l->prevBlock, l->prevOffset};
    memset(l, 0, sizeof *l);
    l->nextBlock = links[0];
    l->nextOffset = links[1];
    l->prevBlock = links[2];
    l->prevOffset = links[3];
    l->flags = flags;
    // The handle is stored as given, with no copy of the ruler made here.
    l->rulerList = rulerList;
    inst->caretItemKind = 0;
    l = LineCacheGet(ts, heap, inst, nb, no);
    if (!l || !PrepareCaretInsert(window, ts, inst, heap, l, 0)) return 0;
    *block = nb;
    *offset = no;
    return 1;
}

// Line and page numbers count from 0, so the reset values name the first line and first page.
// caretLine has to be set before the caret synchronisation at the end, which works on the caret's
// new place.
void CaretToDocStart(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int synchronise) {
    BlockRef first = FirstLineRef(ts, inst, heap);
    inst->caretLine = first;
    inst->topLine = first;
    inst->caretColumn = 0;
    LongPosSetLong(&inst->viewTop, 0);
    if ((inst->flagsB & FlagB_MayDraw) || (inst->flagsD & FlagD_FreeScroll)) {
        LongPosSetLong(&inst->caretLinePos, 0);  // the caret offset
        inst->topLineY = 0;                      // the hidden part of the top line
        inst->caretLineY = 0;
    }
    inst->caretPage = 0;
    inst->hOrigin = 0;
    inst->caretLineNumber = 0;
    inst->topLineNumber = 0;
    TextLine line;
    if (!ReadLine(ts, inst, heap, first.block, first.offset, &line)) return;
    // The caret column becomes 1 while the x below is still taken at column 0: the field's stored
    // width is 0, so the caret stays at the line's start.
    if (IsEmptyPlainField(ts, heap, &line)) inst->caretColumn = 1;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, first.block, first.offset, &line, 0);
    if (synchronise) Sync(window, ts, inst, heap, sel, printer, first.block, first.offset);
}

void CaretToDocEnd(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer) {
    TextLine last;
    if (!ReadLine(ts, inst, heap, 0, 0, &last)) return;
    int32_t h = LineHeight(last);
    // Must be set before the height walk below, which starts from inst->caretLine and not from a
    // parameter.
    inst->caretLine = kLastLine;
    inst->caretPage = inst->pageCount > 0 ? (uint16_t)(inst->pageCount - 1) : 0;
    inst->hOrigin = 0;
    inst->caretLineNumber = DocLineCount(inst) > 0 ? DocLineCount(inst) - 1 : 0;
    int32_t viewHeight = inst->viewHeight;
    // A document 1000 high in a view of 300 puts the view top at 700; one that fits in the view
    // would give a negative value and is held at 0.
    int64_t top = LongPosValue(inst->docHeight) - viewHeight;
    if (top < 0) top = 0;
    inst->viewTop.low = (uint32_t)(uint64_t)top;
    inst->viewTop.high = (int32_t)(top >> 32);
    if (inst->flagsD & FlagD_FreeScroll) {
        inst->caretLineY = 0;
        inst->topLineY = 0;
        LongPosSetLong(&inst->caretLinePos, 0);
        inst->topLine = inst->caretLine;
        inst->topLineNumber = inst->caretLineNumber;
    } else if (h <= viewHeight) {
        uint16_t b, o;
        int32_t rem, lines, pages;
        // Walks up by the room left above the last line to learn whether the document fills it.
        // Only the remaining height is used here; the line found and the counts are not.
        WalkLinesByHeight(ts, inst, heap, -(viewHeight - h), &b, &o, &rem, &lines, &pages, 0);
        // With a view of 300 and a last line of 20, the caret line sits at 280 when enough text
        // lies above. With just 100 pixels of lines above, the walk comes back with -180 and the
        // caret line goes to 100, directly under them.
        if (inst->flagsB & FlagB_MayDraw) inst->caretLineY = rem >= 0 ? viewHeight - h : viewHeight - h + rem;
    } else if (inst->flagsB & FlagB_MayDraw) {
        // A last line taller than the view is shown from its top.
        inst->caretLineY = 0;
    }
    inst->caretColumn = last.UsedLen > 0 ? (uint16_t)(last.UsedLen - 1) : 0;
    Sync(window, ts, inst, heap, sel, printer, 0, 0);
    // Read again because the caret synchronisation just before may have changed the record; the x
    // is computed from the fresh copy.
    if (!ReadLine(ts, inst, heap, 0, 0, &last)) return;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, 0, 0, &last, inst->caretColumn);
}

void CaretHomeInLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset, const TextLine* line) {
    TextLine l = *line;
    // For item kind 2 the home position is just behind the first AnchorColumnStart byte of the
    // line, not column 0. If the line has no such byte, column and x stay as they were and only
    // the synchronisation runs.
    if (inst->caretItemKind == 2) {
        const uint8_t* text = l.text ? (const uint8_t*)BlockLock(heap, l.text) : nullptr;
        int found = -1;
        if (text) {
            const void* p = memchr(text, AnchorColumnStart, l.UsedLen);
            if (p) found = (int)((const uint8_t*)p - text);
            BlockUnlock(heap, l.text);
        }
        if (found >= 0) {
            inst->caretColumn = (uint16_t)(found + 1);
            inst->caretX = CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, inst->caretColumn);
        }
    } else {
        inst->caretX = CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, 0);
        inst->caretColumn = IsEmptyPlainField(ts, heap, &l) ? 1 : 0;
    }
    Sync(window, ts, inst, heap, sel, printer, lineBlock, lineOffset);
}

// Moves the caret behind the last character it may reach and, with Shift held, starts a selection
// at the old caret place. The snapshot and the selection may be null.
void CaretToLineEnd(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    CaretSnapshot* snapshot, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset,
                    const TextLine* line, int shift) {
    TextLine l = *line;
    // The key state carries "held down" in its sign, as GetKeyState returns it.
    bool shiftDown = shift < 0;
    if (l.UsedLen == 0) {
        inst->hOrigin = 0;
        inst->caretColumn = 0;
        if (snapshot) {
            snapshot->column = 0;
            snapshot->caretX = 0;
        }
        inst->caretX = CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, 0);
        if (shiftDown && !(inst->flagsB & FlagB_Selection) && sel) {
            sel->first.anchorColumn = 0;
            sel->first.anchorLine = inst->caretLineNumber;
            SetSelectionFlag(inst, sel, 1);
        }
    } else {
        if (shiftDown) {
            // A column past the text is pulled back to the line's end first, so the anchor taken
            // below lies inside the line. The snapshot follows so that it agrees with the caret.
            if (inst->caretColumn > l.UsedLen) {
                inst->caretColumn = l.UsedLen;
                if (snapshot) {
                    snapshot->column = inst->caretColumn;
                    snapshot->caretX =
                        CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, inst->caretColumn);
                }
            }
            // The anchor has to be taken before the caret column moves: from column 3 of a
            // 10-character line, the anchor is 3 and the caret goes to 10. A selection that
            // already exists keeps its anchor and is just extended.
            if (!(inst->flagsB & FlagB_Selection) && sel) {
                sel->first.anchorColumn = inst->caretColumn;
                sel->first.anchorLine = inst->caretLineNumber;
                SetSelectionFlag(inst, sel, 1);
            }
        }
        inst->caretColumn = VisibleLength(lineBlock, lineOffset, l);
        inst->caretX = CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, inst->caretColumn);
    }
    View().KeepCaretColumnVisible(inst);
    Sync(window, ts, inst, heap, sel, printer, lineBlock, lineOffset);
}

// Gives the caret's x in window coordinates: the line's start indent, plus the widths up to the
// column, minus the horizontal scroll origin, plus the alignment shift. OffsetFromX is the reverse
// and must use the same terms.
int32_t CalcCaretX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   uint16_t lineBlock, uint16_t lineOffset, const TextLine* line, uint16_t column) {
    TextLine l = *line;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    Indents ind = LineStart(ts, inst, heap, info, l);
    int64_t x = ind.screen;
    if (column != 0) {
        // A column in a line without text is virtual and is made of blanks: column 4 with a blank
        // of 6 lies 24 pixels past the indent. The blank comes from the line's first run or,
        // without one, from the insertion font.
        if (l.UsedLen == 0) {
            int32_t blank = 0;
            if (StyleRun* r = RunCacheGet(ts, heap, inst, l.firstRunBlock, l.firstRunOffset)) {
                StyleRun run = *r;
                blank = GetRunCharWidth(ts, heap, &run, ' ', 1);
            } else if (ts->fontTable) {
                if (FontRecord* f = ts->fontTable->LockRecord(inst->insFont)) {
                    blank = f->half[kFontScreen].widths[' '];
                    ts->fontTable->UnlockRecord(inst->insFont);
                }
            }
            x += (int64_t)column * blank;
        } else {
            const uint8_t* text = l.text ? (const uint8_t*)BlockLock(heap, l.text) : nullptr;
            const RulerList* ruler = nullptr;
            if ((l.flags & LineHasRuler) && l.rulerList) ruler = (const RulerList*)BlockLock(heap, l.rulerList);
            if (text) {
                // Must precede the measuring loop, since the table may still describe another
                // line.
                if (JustifiedLine(l)) CalcJustifySpaces(ts, inst, heap, &info, &l, text);
                int64_t px = ind.printer;
                uint32_t counted = 0;
                uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
                StyleRun last;
                bool any = false;
                // Screen and printer positions advance together, because each request is given
                // both start positions. The loop ends at the column, at the end of the run chain
                // or at the guard.
                for (uint32_t guard = 0; ro != 0 && counted < column && guard < kMaxRuns; ++guard) {
                    StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
                    if (!rp) break;
                    last = *rp;
                    any = true;
                    MeasureRequest rq;
                    PrepareRequest(&rq, ts, inst, heap, &info, ruler, &l, text);
                    rq.screenX = kvconv::Clamp32(x);
                    rq.printerX = kvconv::Clamp32(px);
                    rq.run = {rb, ro};
                    rq.runRecord = &last;
                    rq.start = (uint16_t)counted;
                    // The limit is what remains to the column. For column 9 over runs of 5 and 8
                    // characters, the first request may take 9 and counts its 5, and the second
                    // may take 4.
                    rq.charLimit = (uint16_t)(column - counted);
                    // The widest possible limit, so the character count alone decides where
                    // measuring stops.
                    rq.widthLimit = 0x7FFFFFFF;
                    rq.mode = MeasureWidths;
                    MeasureItem(&rq);
                    x += rq.screenWidth;
                    px += rq.printerWidth;
                    counted += rq.count;
                    rb = last.nextBlock;
                    ro = last.nextOffset;
                }
                // A column beyond the last run is filled up with spaces in that run's style: 10
                // measured characters and column 12 add two space widths.
                if (counted < column && any)
                    x += (int64_t)(column - counted) * GetRunCharWidth(ts, heap, &last, ' ', 1);
                BlockUnlock(heap, l.text);
            }
            if (ruler) BlockUnlock(heap, l.rulerList);
        }
    }
    x -= inst->hOrigin;
    int32_t shift, printerShift;
    AlignShift(ts, inst, heap, info, lineBlock, lineOffset, l, ind, &shift, &printerShift);
    x += shift;
    return kvconv::Clamp32(x);
}

// Finds the character offset for a window x. With floor 0 it picks the nearest character boundary;
// otherwise it goes back to the start of the last item or character measured. *outX is the window
// x of the chosen boundary, while *outPrinterX leaves out the alignment shift, which is reported
// separately.
uint16_t OffsetFromX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                     uint16_t lineBlock, uint16_t lineOffset, const TextLine* line, int32_t windowX, int32_t* outX,
                     int32_t* outPrinterX, int32_t* outShift, int32_t* outPrinterShift, int floor) {
    TextLine l = *line;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    // Turns the window x into a position within the line, in the measurer's terms: x 120 with an
    // origin of 50 and a shift of 30 becomes 140.
    int64_t target = (int64_t)windowX + inst->hOrigin;
    Indents ind = LineStart(ts, inst, heap, info, l);
    int32_t shift = 0, printerShift = 0;
    AlignShift(ts, inst, heap, info, lineBlock, lineOffset, l, ind, &shift, &printerShift);
    if (outShift) *outShift = shift;
    if (outPrinterShift) *outPrinterShift = printerShift;
    target -= shift;
    int32_t t = kvconv::Clamp32(target);

    int64_t x = ind.screen, px = ind.printer;
    uint32_t count = 0;
    const uint8_t* text = l.text ? (const uint8_t*)BlockLock(heap, l.text) : nullptr;
    const RulerList* ruler = nullptr;
    if ((l.flags & LineHasRuler) && l.rulerList) ruler = (const RulerList*)BlockLock(heap, l.rulerList);
    // Gives the measurer a valid pointer when the line has no text block, because its runs are
    // still walked.
    static const uint8_t kNoText[1] = {0};
    const uint8_t* bytes = text ? text : kNoText;
    if (text && JustifiedLine(l)) CalcJustifySpaces(ts, inst, heap, &info, &l, text);

    StyleRun last;
    memset(&last, 0, sizeof last);
    bool any = false;
    int32_t lastWidth = 0, lastPrinterWidth = 0;
    uint16_t lastCount = 0;
    uint32_t lastStart = 0;
    uint32_t start = 0;
    uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
    const int mode = floor ? MeasureHitVirtual : MeasureHit;
    for (uint32_t guard = 0; ro != 0 && guard < kMaxRuns; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        last = *rp;
        any = true;
        MeasureRequest rq;
        PrepareRequest(&rq, ts, inst, heap, &info, ruler, &l, bytes);
        rq.screenX = kvconv::Clamp32(x);
        rq.printerX = kvconv::Clamp32(px);
        rq.run = {rb, ro};
        rq.runRecord = &last;
        rq.start = (uint16_t)(start > 0xFFFF ? 0xFFFF : start);
        rq.charLimit = l.UsedLen;
        rq.widthLimit = t;
        rq.mode = mode;
        MeasureItem(&rq);
        x += rq.screenWidth;
        px += rq.printerWidth;
        count += rq.count;
        lastWidth = rq.screenWidth;
        lastPrinterWidth = rq.printerWidth;
        lastCount = rq.count;
        lastStart = start;
        // Advances by the run's full length, whereas count takes just the characters measured; the
        // two part when measuring stops inside a run.
        start += StyleRunLength(&last);
        // An object that reports a hit without counting a character also ends the search. Its x
        // may still be short of the target, and going on would put the hit in a later run.
        bool stoppedInside = mode == MeasureHit && rq.objectFlag && rq.count == 0;
        if (x >= t || stoppedInside) break;
        rb = last.nextBlock;
        ro = last.nextOffset;
    }

    // The last character of a text item: what stepping back takes off, and
    // the width whose half decides the nearest boundary (half the whole
    // run would put a click on the left of a character after it).
    bool textItem = any && (last.type == RunText || last.type == RunText2) && lastCount > 0 && count > 0;
    int32_t backWidth = lastWidth, backPrinter = lastPrinterWidth;
    if (textItem) {
        uint32_t at = count - 1;
        backWidth = backPrinter = 0;
        FontRecord* f = ts->fontTable ? ts->fontTable->LockRecord((uint16_t)last.font) : nullptr;
        // The offset can lie past the stored text; the character there is then taken to be a
        // space.
        if (at >= l.UsedLen) {
            if (f) {
                backWidth = f->half[kFontScreen].widths[' '];
                backPrinter = f->half[kFontPrinter].widths[' '];
            }
        } else {
            uint8_t c = bytes[at];
            // In a justified line a space has to be taken off at its stretched width, the one it
            // was given on screen. JustifiedSpace fills both widths when it succeeds; the font's
            // widths are used for other characters and when the table lacks the space.
            if (!(c == ' ' && JustifiedLine(l) && JustifiedSpace(ts, inst, (uint16_t)at, &backWidth, &backPrinter)) &&
                f) {
                uint8_t m = MeasuredChar(inst, c);
                backWidth = f->half[kFontScreen].widths[m];
                backPrinter = f->half[kFontPrinter].widths[m];
            }
        }
        if (f) ts->fontTable->UnlockRecord((uint16_t)last.font);
    }
    bool stepBack = true;
    // x is now the right edge of the last item. For a character from 100 to 110, a click at 106 is
    // 4 from the edge, within half the width, and stays behind it; a click at 103 is 7 away and
    // steps back to 100.
    if (!floor && x - t <= backWidth / 2) stepBack = false;
    // Nothing is taken off when the last item counted no characters. A tab run preceded by a byte
    // of value 2 also stays whole.
    if (stepBack && count > 0 && l.UsedLen > 0 && any && lastCount > 0 &&
        !(last.type == RunTab && lastStart > 0 && lastStart - 1 < l.UsedLen && bytes[lastStart - 1] == 2)) {
        // Text gives back one character, any other item its whole width and count, since the caret
        // cannot stand inside it.
        if (textItem) {
            --count;
            x -= backWidth;
            px -= backPrinter;
        } else {
            x -= lastWidth;
            px -= lastPrinterWidth;
            count = count >= lastCount ? count - lastCount : 0;
        }
    }
    // The locks are held until here because the step-back test above still reads the text bytes.
    if (ruler) BlockUnlock(heap, l.rulerList);
    if (text) BlockUnlock(heap, l.text);
    // Adds the shift and removes the origin again, undoing the conversion made at the start, so
    // the result is comparable with windowX.
    if (outX) *outX = kvconv::Clamp32((int64_t)shift + x - inst->hOrigin);
    if (outPrinterX) *outPrinterX = kvconv::Clamp32(px);
    return (uint16_t)(count > 0xFFFF ? 0xFFFF : count);
}
