// Page rectangles and the document's measures on the printer.
#include "print/page_measure.h"
#include <cstring>
#include "store/edit_instance.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/line_nav.h"
#include "store/style_runs.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "print/pagination.h"
#include "print/printer_table.h"

namespace {

// Bounds each walk along a line's run links, so a chain that links back to itself ends after 65536
// runs instead of looping forever.
constexpr uint32_t kMaxChain = 0x10000;

// Compares the value with the room left before adding, so the sum never wraps. With a sum of
// 0xFFFFFFF0 and a value of 0x20 the room is 0x0F, so the flag is set and the sum stays. The flag
// is sticky: later values are ignored, and the callers then return 0xFFFFFFFF.
void AddCapped(uint32_t* sum, uint32_t value, bool* overflow) {
    if (*overflow) return;
    if (value > 0xFFFFFFFFu - *sum) *overflow = true;
    else *sum += value;
}

int32_t MaxOf(int32_t a, int32_t b) { return a > b ? a : b; }

// The printer width of a blank in the font of a run (0 when it has none).
int32_t BlankWidth(TextStore* ts, int16_t fontIndex) {
    FontTable* fonts = ts->fontTable;
    FontRecord* font = fonts ? fonts->LockRecord((uint16_t)fontIndex) : nullptr;
    if (!font) return 0;
    // The width is copied out while the record is still locked.
    int32_t w = font->half[kFontPrinter].widths[' '];
    fonts->UnlockRecord((uint16_t)fontIndex);
    return w;
}

}  // namespace

// Only the corner depends on pageOrigin; right and bottom follow from it, so the size is the same
// either way. Without pageOrigin the offsets are taken off: a clip.left of 0, a margin of 300 and
// an offsetX of 100 put left at 200.
void CalcPageRect(EditInstance* inst, PageFrame* frame, const PrinterInfo* printer, int withDC, int pageOrigin) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    RECT& r = frame->rect;
    if (pageOrigin) {
        r.left = inst->leftMarginPx;
        r.top = inst->topMarginPx;
    } else {
        r.left = info.clip.left + inst->leftMarginPx - info.offsetX;
        r.top = info.clip.top + inst->topMarginPx - info.offsetY;
    }
    r.right = r.left + inst->textWidthPx;
    r.bottom = r.top + inst->textHeightPx;
    // Without withDC the frame's dc is left as the caller set it.
    if (withDC) frame->dc = GetPrinterDC(inst->printerIndex);
}

// Expects the full text rectangle in frame->rect and replaces it with the body, so a second call
// on the same frame would cut the panes off again. A rectangle from 200 to 3200 with a header of
// 150 and a footer of 100 gives a header of 200 to 350, a body of 350 to 3100 and a footer of 3100
// to 3200.
void CalcHeadFootRects(EditInstance* inst, const PrinterInfo* printer, HeadFootFrame* frame) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    const RECT whole = frame->rect;
    // All three start as the whole rectangle. A pane that is absent, or whose height fails the
    // test below, therefore leaves its stored rectangle equal to the whole one, not empty, and
    // takes nothing from the body.
    RECT header = whole, body = whole, footer = whole;
    const int32_t pageHeight = whole.bottom - whole.top;
    // A pane's left margin and text width on this page, in printer pixels.
    auto paneSpan = [&](HWND pane, RECT* r) {
        uint32_t margins = (uint32_t)SendMessageA(pane, LX_GETMARGINS, 0, 0);
        uint32_t size = (uint32_t)SendMessageA(pane, LX_GETTEXTSIZE, 0, 0);
        int32_t left = kvconv::UnitsToPixels(LOWORD(margins), info.dpiX, inst->unitsPerInch);
        int32_t width = kvconv::UnitsToPixels(LOWORD(size), info.dpiX, inst->unitsPerInch);
        // whole.left already contains the instance's left margin, so that margin is taken off
        // before the pane's own is applied. With whole.left and leftMarginPx both 300, a pane
        // margin of 250 gives 250.
        r->left = left - inst->leftMarginPx + whole.left;
        r->right = r->left + width;
    };
    if (frame->header && IsWindow(frame->header)) {
        uint32_t h = (uint32_t)SendMessageA(frame->header, LX_GETDOCHEIGHT, 0, 0);
        if ((uint16_t)h < 0xFFFF && h < 0xFFFF && (int16_t)h < pageHeight) {
            paneSpan(frame->header, &header);
            header.bottom = whole.top + (int32_t)h;
            body.top = whole.top + (int32_t)h;
        }
    }
    if (frame->footer && IsWindow(frame->footer)) {
        uint32_t f = (uint32_t)SendMessageA(frame->footer, LX_GETDOCHEIGHT, 0, 0);
        if ((uint16_t)f < 0xFFFF && f < 0xFFFF && (int16_t)f < pageHeight) {
            paneSpan(frame->footer, &footer);
            footer.top = whole.bottom - (int32_t)f;
            body.bottom = whole.bottom - (int32_t)f;
        }
    }
    frame->rect = body;
    inst->printHeaderRect = header;
    inst->printBodyRect = body;
    inst->printFooterRect = footer;
}

// Ascent, descent and leading are maximised separately, so the three may come from different runs,
// and their sum is the natural height. The outputs are zeroed first, so each early return reports
// a line of no height. Measuring also writes to the document: it refreshes the line count of
// multi-line fields.
void CalcLineMetrics(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                     TextLine* line, uint32_t* height, uint16_t* extra, uint16_t* ascent) {
    *height = 0;
    *extra = 0;
    *ascent = 0;
    if (!line) return;
    // 1. Lines that are not printed.
    if (line->flags & LineHidden) return;
    if ((line->flags & LineFlag2000) && !(inst->flagsD & FlagD_OutputFlag)) return;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    const int32_t scaleY = kvconv::SafeScale((int32_t)info.scaleY);
    // 2. The maxima over the runs.
    int32_t A = 0, D = 0, L = 0;
    FontTable* fonts = ts->fontTable;
    uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
    // A run offset of 0 marks the end of the chain; a line without runs skips the loop and gets
    // its height from the line spacing alone.
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        // The run is copied because its links are still needed at the end of the pass, after other
        // blocks and fonts have been locked.
        StyleRun run = *rp;
        if (run.type == RunPicture || run.type == RunObject) {
            if (auto object = (const ObjectMetrics*)BlockLock(heap, run.object)) {
                // scaleY is in thousandths: an object 200 above the baseline at 1500 counts as
                // 300. The product is formed in 64 bits so that large objects do not overflow
                // before the division.
                A = MaxOf(A, (int32_t)((int64_t)object->above * scaleY / 1000));
                D = MaxOf(D, (int32_t)((int64_t)object->below * scaleY / 1000));
                BlockUnlock(heap, run.object);
            }
        } else if (run.type == RunText || run.type == RunText2 || run.type == RunTab) {
            FontRecord* font = fonts ? fonts->LockRecord((uint16_t)run.font) : nullptr;
            if (font) {
                const PackedTextMetric& tm = font->half[kFontPrinter].tm;
                A = MaxOf(A, tm.tmAscent);
                D = MaxOf(D, tm.tmDescent);
                L = MaxOf(L, tm.tmExternalLeading);
                // A raised run needs half the ascent less the internal leading on top of its
                // ascent: 80 with a leading of 10 gives 80 + 30 = 110. Subscripts extend the
                // descent by the same amount.
                if (run.style & RunSuperscript) A = MaxOf(A, tm.tmAscent + (tm.tmAscent / 2 - tm.tmInternalLeading));
                if (run.style & RunSubscript) D = MaxOf(D, tm.tmDescent + (tm.tmAscent / 2 - tm.tmInternalLeading));
                fonts->UnlockRecord((uint16_t)run.font);
            }
        } else if (run.type == RunLineDrawing || run.type >= RunFieldFirst) {
            if (auto object = (uint8_t*)BlockLock(heap, run.object)) {
                // Line drawings and fields begin alike: style, colour, font.
                const auto* head = (const ObjectMetrics*)object;
                // The number of text lines in the object; it stays 1 except for multi-line fields,
                // which are wrapped below to find it.
                int32_t n = 1;
                FontRecord* font = fonts ? fonts->LockRecord((uint16_t)head->font) : nullptr;
                if (font && run.type >= RunFieldFirst) {
                    auto* field = (FieldObject*)object;
                    if (field->flags & FieldMultiLine) {
                        int32_t a, b, c, d;
                        uint8_t lines = 1;
                        if (field->flags & FieldShowsData) {
                            BlockHandle data = FieldDataHandle(ts, inst, run.type);
                            const char* t = data ? (const char*)BlockLock(heap, data) : nullptr;
                            if (t) {
                                // Without the width flag the limit is the largest int32_t, so
                                // width alone does not wrap the data text.
                                int32_t limit = (field->flags & FieldWidthLimited) ? field->width : 0x7FFFFFFF;
                                MeasureWrappedText(font, t, (uint32_t)strlen(t), field->style, &a, &b, &c, &d, &lines,
                                                   limit);
                                BlockUnlock(heap, data);
                            }
                        } else if (field->width != 0) {
                            MeasureWrappedText(font, FieldOwnText(field), FieldOwnTextLength(field), field->style, &a,
                                               &b, &c, &d, &lines, field->width);
                        }
                        // The count is stored in the field itself and is kept at 1 or more,
                        // because the formulas below use n - 1.
                        field->lineCount = lines ? lines : 1;
                        n = field->lineCount;
                    }
                }
                if (font) {
                    const PackedTextMetric& tm = font->half[kFontPrinter].tm;
                    A = MaxOf(A, tm.tmAscent);
                    // The first line's ascent stands in A, and everything below its baseline goes
                    // into D. Three lines with ascent 80 and descent 20 give D = 60 + 160 = 220,
                    // which with A makes 300, three full lines.
                    D = MaxOf(D, n * tm.tmDescent + (n - 1) * tm.tmAscent);
                    L = MaxOf(L, n * tm.tmExternalLeading);
                    if (head->style & RunSuperscript)
                        A = MaxOf(A, n * (tm.tmAscent + tm.tmAscent / 2 - tm.tmInternalLeading));
                    if (head->style & RunSubscript)
                        D = MaxOf(D, n * (tm.tmDescent + tm.tmAscent / 2 - tm.tmInternalLeading));
                    fonts->UnlockRecord((uint16_t)head->font);
                }
                BlockUnlock(heap, run.object);
            }
        }
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
    // 3. The natural height.
    int32_t h = A + D + L;
    if (h < 0) h = 0;
    // 4. Line spacing from the printer's 12-point height.
    int32_t s = 0;
    switch (line->flags & LineSpacingMask) {
    case LineSpacingOneHalf: s = info.height12 * 3 / 2; break;
    case LineSpacingDouble: s = 2 * info.height12; break;
    default: break;
    }
    uint16_t e = 0;
    // Spacing is a minimum, not a factor on the natural height. With height12 at 100,
    // one-and-a-half spacing raises a line of 120 to 150 with an extra of 30, while double spacing
    // leaves a line of 260 alone with an extra of 0.
    if (s > h) {
        // Capped because extra has only 16 bits; the height itself is not cut.
        e = (uint16_t)(s - h > 0xFFFF ? 0xFFFF : s - h);
        h = s;
    }
    *height = (uint32_t)h;
    *extra = e;
    *ascent = (uint16_t)(A < 0 ? 0 : A > 0xFFFF ? 0xFFFF : A);
}

uint32_t CalcPrinterLineHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    TextLine* lp = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!lp) return 0;
    TextLine line = *lp;
    uint32_t h;
    uint16_t extra, ascent;
    CalcLineMetrics(ts, inst, heap, printer, &line, &h, &extra, &ascent);
    return h + extra;
}

// Walks back to the page's first line on local copies, so the caret fields stay as they are, then
// forward again. The caret line is excluded, so a caret on the first line of its page gives 0. A
// line that cannot be read ends the sum early.
uint32_t CalcRangeHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    BlockRef ref = inst->caretLine;
    uint32_t number = inst->caretLineNumber;
    PageFirstLine(ts, inst, heap, &ref, &number);
    uint32_t sum = 0;
    bool overflow = false;
    for (uint32_t guard = 0; guard < 0x1000000 && !(ref.block == inst->caretLine.block &&
                                                    ref.offset == inst->caretLine.offset);
         ++guard) {
        TextLine* lp = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!lp) break;
        TextLine line = *lp;
        uint32_t h;
        uint16_t extra, ascent;
        CalcLineMetrics(ts, inst, heap, printer, &line, &h, &extra, &ascent);
        AddCapped(&sum, h + extra, &overflow);
        // The walk stops at the document's last line without following its next link.
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    return overflow ? 0xFFFFFFFFu : sum;
}

uint32_t CalcDocumentHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    BlockRef ref = FirstLineRef(ts, inst, heap);
    uint32_t sum = 0;
    bool overflow = false;
    for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
        TextLine* lp = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!lp) break;
        TextLine line = *lp;
        bool last = IsLastLine(ref.block, ref.offset);
        // A last line with a UsedLen of 1 or less adds nothing, so a document made of just that
        // line measures 0. The loop ends only after this test, so a last line with text is still
        // counted.
        if (!last || line.UsedLen > 1) {
            uint32_t h;
            uint16_t extra, ascent;
            CalcLineMetrics(ts, inst, heap, printer, &line, &h, &extra, &ascent);
            AddCapped(&sum, h + extra, &overflow);
        }
        if (last) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    return overflow ? 0xFFFFFFFFu : sum;
}

namespace {

// x after `length` characters of the line, from its indent, alignment left aside.
int32_t LayoutNatural(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* info,
                      const TextLine* line, uint16_t length, int32_t* rightIndent) {
    // The helpers below take a line they may change, so they work on a copy and the caller's line
    // stays as it was.
    TextLine copy = *line;
    int32_t firstIndent, leftIndent, right;
    int paraStart = 0;
    LineIndents(ts, inst, heap, &copy, &firstIndent, &leftIndent, &right, &paraStart);
    if (rightIndent) *rightIndent = right;
    int32_t x = paraStart ? firstIndent : leftIndent;
    if (length == 0) return x;
    // A line without runs has nothing to measure, so each column counts as a blank of the
    // insertion font: four columns at 25 move x by 100.
    if (copy.firstRunOffset == 0) return x + BlankWidth(ts, inst->insFont) * length;
    // Only characters the line holds are measured through its runs. With a UsedLen of 10 and a
    // length of 13, ten are measured and three are added as blanks further down.
    uint16_t measured = length < copy.UsedLen ? length : copy.UsedLen;
    // A justified line inside its paragraph is measured with its own
    // justification table, not the one of the line justified last.
    if ((copy.flags & LineAlignMask) == LineAlignJustify && !(copy.flags & LineHardEnd) && copy.UsedLen > 0) {
        if (auto text = (const uint8_t*)BlockLock(heap, copy.text)) {
            // Has to run before LineOffsetToX, which measures with the table filled here.
            CalcJustifySpaces(ts, inst, heap, info, &copy, text);
            BlockUnlock(heap, copy.text);
        }
    }
    int32_t sx = 0, px = 0;
    // Of the two results only px, the printer position, is used.
    LineOffsetToX(ts, inst, heap, info, &copy, measured, &sx, &px);
    x += px;
    if (length > measured) {
        // Columns past the runs: a blank of the last run's font each.
        int16_t lastFont = inst->insFont;
        uint16_t rb = copy.firstRunBlock, ro = copy.firstRunOffset;
        for (uint32_t guard = 0; ro != 0 && guard < kMaxChain; ++guard) {
            StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
            if (!rp) break;
            // The last text run in the chain wins; without one the insertion font stays.
            if (rp->type <= RunText2) lastFont = rp->font;
            rb = rp->nextBlock;
            ro = rp->nextOffset;
        }
        x += BlankWidth(ts, lastFont) * (length - measured);
    }
    return x;
}

}  // namespace

// The alignment offset comes from the width of the whole line, not of the `length` characters
// asked for, so each column of a line is shifted alike. A length of 0 gives the indent plus that
// offset. A null line returns 0 with an offset of 0.
int32_t LayoutLineForPrint(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                           BlockRef lineRef, const TextLine* line, uint16_t firstColumn, uint16_t length,
                           int32_t* alignOffset) {
    (void)firstColumn;
    *alignOffset = 0;
    if (!line) return 0;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    int32_t right = 0;
    int32_t x = LayoutNatural(ts, inst, heap, &info, line, length, &right);
    uint16_t align = line->flags & LineAlignMask;
    if (align == LineAlignRight || align == LineAlignCentre) {
        uint16_t used = line->UsedLen;
        // The document's last line carries an end mark, which must not count towards the aligned
        // width.
        if (IsLastLine(lineRef.block, lineRef.offset) && used > 0) --used;
        // Here w is an x position that includes the indent. With right at 2000 and w at 1200, a
        // centred line moves by 400 and a right-aligned one by 799.
        int32_t w = LayoutNatural(ts, inst, heap, &info, line, used, nullptr);
        *alignOffset = align == LineAlignCentre ? (right - w) / 2 : right - w - 1;
    }
    return x + *alignOffset;
}

int32_t LayoutCaretLineForPrint(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    TextLine* lp = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!lp) return 0;
    TextLine line = *lp;
    // Cleared on the copy only; the cached line keeps its alignment.
    line.flags &= (uint16_t)~LineAlignMask;
    uint16_t used = line.UsedLen;
    if (IsLastLine(inst->caretLine.block, inst->caretLine.offset) && used > 0) --used;
    int32_t offset = 0;
    int32_t indent = LayoutLineForPrint(ts, inst, heap, printer, inst->caretLine, &line, 0, 0, &offset);
    // Both layouts start at the same indent, so subtracting the one of length 0 leaves the bare
    // text width.
    return LayoutLineForPrint(ts, inst, heap, printer, inst->caretLine, &line, 0, used, &offset) - indent;
}

// The parent is notified even when the line has no paragraph text; it then gets a null block and
// length 0. With ask, pagination takes a nonzero answer as the wish for a new page at this line. A
// line that cannot be read returns 0 without a notification.
LRESULT GetObjectName(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef lineRef,
                      uint32_t lineNumber, int ask) {
    TextLine* lp = LineCacheGet(ts, heap, inst, lineRef.block, lineRef.offset);
    if (!lp) return 0;
    TextLine line = *lp;
    uint16_t length = 0;
    HGLOBAL block = nullptr;
    if ((line.flags & LineHasParaText) && line.paraText) {
        if (auto p = (const uint8_t*)BlockLock(heap, line.paraText)) {
            // The block's header lies directly before its data, and its size includes the header
            // itself, hence the subtraction for the capacity.
            auto header = (const HeapBlockHeader*)(p - sizeof(HeapBlockHeader));
            uint32_t capacity = header->size > sizeof(HeapBlockHeader) ? header->size - sizeof(HeapBlockHeader) : 0;
            // The data begins with a 16-bit length, low byte first, and the text starts at byte 4.
            // The length is cut to what the block can hold: a stored 50 in a capacity of 20
            // becomes 16.
            uint16_t n = capacity >= 4 ? (uint16_t)(p[0] | p[1] << 8) : 0;
            if (capacity >= 4 && n > capacity - 4) n = (uint16_t)(capacity - 4);
            block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)n + 1);
            if (char* out = block ? (char*)GlobalLock(block) : nullptr) {
                memcpy(out, p + 4, n);
                out[n] = 0;
                GlobalUnlock(block);
                // The reported length includes the terminating zero.
                length = (uint16_t)(n + 1);
            }
            BlockUnlock(heap, line.paraText);
        }
    }
    // Kind goes into the low byte and level into the next: kind 6 at level 2 gives 0x0206.
    uint32_t kindLevel = (uint32_t)line.kind | (uint32_t)line.level << 8;
    LRESULT answer = 0;
    if (ask) answer = NotifyParent(window, LXN_OBJECTNAME2, inst, (uint32_t)(UINT_PTR)block, length, kindLevel,
                                   lineNumber);
    else NotifyParent(window, LXN_OBJECTNAME, inst, (uint32_t)(UINT_PTR)block, length, kindLevel, lineNumber);
    // The block belongs to this function and is gone after the notification, so the parent has to
    // copy the text while handling it.
    if (block) GlobalFree(block);
    return ask ? answer : 0;
}

// Breaks greedily: characters are added until the next would pass the width, then the line is
// drawn up to the last blank or hyphen. `advances` needs one entry for each character of the text,
// since segments index it by their position in the whole text.
void PrintWrappedText(int alignment, int32_t width, HDC dc, int32_t x, int32_t y, const char* text,
                      uint32_t length, int32_t lineHeight, const int32_t* advances) {
    if (!text || length == 0) return;
    if (!advances) {
        ExtTextOutA(dc, x, y, 0, nullptr, text, (UINT)length, nullptr);
        return;
    }
    auto draw = [&](uint32_t from, uint32_t to, int32_t segWidth, bool flushRight) {
        if (to > from) {
            // Segments cut by the width pass flushRight as false and stay at x, even with
            // alignment 2.
            int32_t at = flushRight && alignment == 2 ? x + width - segWidth : x;
            ExtTextOutA(dc, at, y, 0, nullptr, text + from, (UINT)(to - from), (const INT*)advances + from);
        }
        // y moves on even for an empty segment, so two returns in a row leave a blank row.
        y += lineHeight;
    };
    uint32_t start = 0, i = 0, lastBreak = 0;
    int32_t segWidth = 0, widthAtBreak = 0;
    while (i < length) {
        char c = text[i];
        if (c == '\n') {
            // A line feed at the start of a segment is dropped from the drawn text.
            if (i == start) ++start;
            ++i;
            continue;
        }
        if (c == '\r') {
            draw(start, i, segWidth, true);
            // Skip the line feed only when it is there.
            i += (i + 1 < length && text[i + 1] == '\n') ? 2 : 1;
            start = i;
            segWidth = 0;
            lastBreak = 0;
            continue;
        }
        // The test i > start lets each segment take at least one character; without it a width
        // smaller than one character would never advance.
        if (segWidth + advances[i] > width && i > start) {
            // With advances of 10 and a width of 60, "abc defgh" overflows at the f. The break
            // after the blank is at 4, so "abc " is drawn and "de" is measured again on the next
            // line. A lastBreak not beyond start means there is none, and the word is cut at i.
            uint32_t end = lastBreak > start ? lastBreak : i;
            int32_t w = lastBreak > start ? widthAtBreak : segWidth;
            draw(start, end, w, false);
            start = end;
            i = end;
            segWidth = 0;
            lastBreak = 0;
            continue;
        }
        segWidth += advances[i];
        ++i;
        if (c == ' ' || c == '-') {
            // The break lies after the blank or hyphen, so that character stays on the line it
            // ends.
            lastBreak = i;
            widthAtBreak = segWidth;
        }
    }
    // Draws the rest; text that ends in a return has nothing left here and gets no further row.
    if (i > start) draw(start, i, segWidth, true);
}
