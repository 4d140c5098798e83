// Line metrics and justification.
#include "store/line_metrics.h"
#include <cstdlib>
#include <cstring>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/tab_stops.h"

namespace {

// Walks are bounded by the number of slots the pools can hold, so a damaged
// chain can never loop for ever.
constexpr uint32_t kMaxChain = 0x10000;

// Zeroes the whole request first, so a caller sets just the members it needs. decimalPos is set
// apart because 0 is a valid position and must not read as "found". The pointers are only stored
// here, so the line, the text and the printer info must outlive the request.
void InitRequest(MeasureRequest* rq, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                 const TextLine* line, const uint8_t* text) {
    memset(rq, 0, sizeof *rq);
    rq->ts = ts;
    rq->inst = inst;
    rq->heap = heap;
    rq->printer = printer;
    rq->line = line;
    rq->text = text;
    rq->decimalPos = kNoDecimal;
}

void UpdateMax(int32_t* widest, int32_t value) {
    if (value > *widest) *widest = value;
}

}  // namespace

// Indents come from the instance defaults first and are then replaced by the line's own ruler
// list, so a list that cannot be locked leaves the defaults standing. paraStart may be null;
// otherwise it becomes 1 when the previous line has LineHardEnd without LineContinues, and 0 when
// not or when that line cannot be fetched.
void LineIndents(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine* line,
                 int32_t* firstIndent, int32_t* leftIndent, int32_t* rightIndent, int* paraStart) {
    // The links are read before any other call, since line may point into the line cache and the
    // fetch below can replace what is cached.
    uint16_t pb = line->prevBlock, po = line->prevOffset;
    GetRulerIndents(inst, nullptr, leftIndent, rightIndent, firstIndent);
    if ((line->flags & LineHasRuler) && line->rulerList) {
        BlockHandle rl = line->rulerList;
        if (auto list = (const RulerList*)BlockLock(heap, rl)) {
            GetRulerIndents(inst, list, leftIndent, rightIndent, firstIndent);
            BlockUnlock(heap, rl);
        }
    }
    int start = 0;
    if (const TextLine* prev = LineCacheGet(ts, heap, inst, pb, po))
        start = (prev->flags & LineHardEnd) && !(prev->flags & LineContinues);
    if (paraStart) *paraStart = start;
}

int32_t CalcExtraSpacing(const EditInstance* inst, const TextLine* line) {
    int32_t h = inst->lineHeight12;
    int32_t target;
    switch (line->flags & LineSpacingMask) {
    case LineSpacingOneHalf: target = h * 15 / 10; break;
    case LineSpacingDouble: target = 2 * h; break;
    default: return 0;
    }
    int32_t extra = target - (line->ascent + line->descent);
    return extra > 0 ? extra : 0;
}

// Wraps by printer widths alone and adds up the screen widths over the same breaks, so both
// results describe the same lines. widthLimit is therefore in printer units. Empty text still
// counts as one line: the widths are 0 and the heights are those of a single line.
void MeasureWrappedText(const FontRecord* font, const char* text, uint32_t length, uint8_t style,
                        int32_t* widestScreen, int32_t* screenHeight, int32_t* widestPrinter,
                        int32_t* printerHeight, uint8_t* lineCount, int32_t widthLimit) {
    uint32_t lines = 1;
    int32_t ws = 0, wp = 0, cs = 0, cp = 0;
    int64_t breakAt = -1;
    int32_t bs = 0, bp = 0;
    const uint16_t* sw = font->half[kFontScreen].widths;
    const uint16_t* pw = font->half[kFontPrinter].widths;
    uint32_t i = 0;
    while (i < length) {
        uint8_t c = (uint8_t)text[i];
        // A line feed has no width and breaks nothing; only the carriage return ends a line, so a
        // CR LF pair counts once.
        if (c == '\n') {
            ++i;
            continue;
        }
        if (c == '\r') {
            UpdateMax(&ws, cs);
            UpdateMax(&wp, cp);
            ++lines;
            cs = cp = 0;
            breakAt = -1;
            ++i;
            continue;
        }
        // A character that does not fit closes the line, unless the line is
        // still empty (one character wider than the limit stays on its line).
        if (cp + pw[c] > widthLimit && cp > 0) {
            // With a break position the walk goes back to it and measures the rest again; without
            // one the current character starts the next line. With characters 10 wide and a limit
            // of 40, "ab cd" overflows at the d, closes the first line at 30 after the space and
            // restarts at the c. Each restart finds cp at 0, so the next character is accepted and
            // the loop moves on.
            if (breakAt >= 0) {
                UpdateMax(&ws, bs);
                UpdateMax(&wp, bp);
                i = (uint32_t)breakAt;
            } else {
                UpdateMax(&ws, cs);
                UpdateMax(&wp, cp);
            }
            cs = cp = 0;
            breakAt = -1;
            ++lines;
            continue;
        }
        cs += sw[c];
        cp += pw[c];
        // The space or hyphen stays on the line it ends, so its width is part of the saved widths
        // and the next line starts one character after it.
        if (c == ' ' || c == '-') {
            breakAt = i + 1;
            bs = cs;
            bp = cp;
        }
        ++i;
    }
    UpdateMax(&ws, cs);
    UpdateMax(&wp, cp);
    const PackedTextMetric& st = font->half[kFontScreen].tm;
    const PackedTextMetric& pt = font->half[kFontPrinter].tm;
    // The heights use the full line count, even where the reported count is capped at 255.
    // External leading goes into the printer height only. Superscript or subscript adds its shift
    // once for the whole text, not per line.
    int32_t hs = (st.tmAscent + st.tmDescent) * (int32_t)lines;
    int32_t hp = (pt.tmAscent + pt.tmDescent + pt.tmExternalLeading) * (int32_t)lines;
    if (style & (RunSuperscript | RunSubscript)) {
        hs += st.tmAscent / 2 - st.tmInternalLeading;
        hp += pt.tmAscent / 2 - pt.tmInternalLeading;
    }
    *widestScreen = ws;
    *widestPrinter = wp;
    *screenHeight = hs;
    *printerHeight = hp;
    *lineCount = (uint8_t)(lines > 255 ? 255 : lines);
}

// Fills ts->justifyTable for one line. Entry 0 is the summary: offset holds the number of spaces,
// screen and printer their natural total, and the justified members the extra width to share out.
// Entries 1 to n describe the spaces in text order. The table must already have room for
// justifyCapacity + 1 entries.
void CalcJustifySpaces(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                       const TextLine* line, const uint8_t* text) {
    JustifyEntry* j = ts->justifyTable;
    if (!j) return;
    // Clearing the summary before the early returns makes an empty line, or one without text, read
    // as having no spaces to stretch.
    memset(&j[0], 0, sizeof j[0]);
    // A copy is needed because LineIndents fetches the previous line through the line cache, which
    // may displace the record that line points to.
    TextLine copy = *line;
    if (copy.UsedLen == 0 || !text) return;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    int32_t firstIndent, leftIndent, rightIndent;
    int paraStart = 0;
    LineIndents(ts, inst, heap, &copy, &firstIndent, &leftIndent, &rightIndent, &paraStart);
    int32_t indent = paraStart ? firstIndent : leftIndent;
    // Indents are in printer units, so the screen start is the same indent scaled. Both are kept
    // apart from the running widths, because tab stops need the position and the final sum needs
    // the width alone.
    int32_t sx0 = kvconv::PrinterToScreen(indent, (int32_t)info.scaleX), px0 = indent;
    int32_t sw = 0, pw = 0;
    uint32_t n = 0;
    FontTable* fonts = ts->fontTable;
    uint16_t rb = copy.firstRunBlock, ro = copy.firstRunOffset;
    uint32_t offset = 0;
    bool full = false;
    // A run offset of 0 ends the chain. The guard bounds a damaged chain, and full ends the walk
    // once the table cannot grow.
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain && !full; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        StyleRun run = *rp;
        if (run.type == RunText || run.type == RunText2) {
            FontRecord* font = fonts ? fonts->LockRecord((uint16_t)run.font) : nullptr;
            uint32_t end = offset + run.wStyleLen;
            if (end > copy.UsedLen) end = copy.UsedLen;
            for (uint32_t k = offset; font && k < end; ++k) {
                uint8_t c = text[k];
                // Leaving the loop here also keeps the trailing space out of sw and pw, so the
                // last visible character is what reaches the right limit.
                if (k + 1 == copy.UsedLen && c == ' ') break;  // a trailing space is never stretched
                // In a RunText2 run, the character just before a byte of value 3 ends the
                // measuring of that run: neither it nor what follows in the run adds width or a
                // table entry.
                if (run.type == RunText2 && k + 1 < copy.UsedLen && text[k + 1] == 3) break;
                if (c == ' ') {
                    j = ts->justifyTable;
                    if (n >= inst->justifyCapacity) {
                        // Capacity counts spaces without the summary entry, hence cap + 1 in the
                        // allocation: 128 full spaces grow to 256, in 257 entries. The sum is made
                        // in 32 bits and checked, because justifyCapacity holds only 16.
                        uint32_t cap = (uint32_t)inst->justifyCapacity + 128;
                        auto grown = cap <= 0xFFFF ? (JustifyEntry*)realloc(j, sizeof(JustifyEntry) * (cap + 1))
                                                   : nullptr;
                        // A failed realloc leaves the old block valid and still owned by ts. The
                        // code breaks instead of returning so that the font is unlocked and the
                        // spaces gathered so far are still finished below.
                        if (!grown) {
                            full = true;
                            break;
                        }
                        ts->justifyTable = j = grown;
                        inst->justifyCapacity = (uint16_t)cap;
                    }
                    JustifyEntry& e = j[++n];
                    e.offset = (uint16_t)k;
                    e.screen = font->half[kFontScreen].widths[32];
                    e.printer = font->half[kFontPrinter].widths[32];
                    e.screenJustified = e.screen;
                    e.printerJustified = e.printer;
                    j[0].screen += e.screen;
                    j[0].printer += e.printer;
                }
                sw += font->half[kFontScreen].widths[c];
                pw += font->half[kFontPrinter].widths[c];
            }
            if (font) fonts->UnlockRecord((uint16_t)run.font);
        } else if (run.type == RunTab) {
            // Text before a tab must keep its place, so only spaces after the last tab are
            // stretched. The count and the natural totals start again, while sw and pw run on,
            // because the earlier text still takes up room on the line.
            n = 0;
            j = ts->justifyTable;
            j[0].screen = j[0].printer = 0;
            int32_t tsw = 0, tpw = 0;
            int columnStart = 0;
            BlockHandle rl = (copy.flags & LineHasRuler) ? copy.rulerList : 0;
            const RulerList* ruler = rl ? (const RulerList*)BlockLock(heap, rl) : nullptr;
            // The tab search gets positions that include the indent, not the bare widths, since
            // the width of a tab depends on where it starts.
            FindNextTabStop(ts, inst, heap, &info, ruler, sx0 + sw, px0 + pw, BlockRef{rb, ro}, &run, &copy, text,
                            (uint16_t)offset, copy.UsedLen, 0, 0, &columnStart, &tsw, &tpw);
            if (ruler) BlockUnlock(heap, rl);
            if (tsw < 0) tsw = 0;
            sw += tsw;
            pw += tpw;
        } else if (run.type >= RunLineDrawing && run.type <= RunObject) {
            auto object = (const ObjectMetrics*)BlockLock(heap, run.object);
            int32_t a = 0, b = 0;
            MeasureObjectType6(inst, &info, object, &a, &b);
            if (object) BlockUnlock(heap, run.object);
            sw += a;
            pw += b;
        } else if (run.type >= RunFieldFirst) {
            auto field = (const FieldObject*)BlockLock(heap, run.object);
            if (field) {
                FontRecord* font = fonts ? fonts->LockRecord((uint16_t)field->font) : nullptr;
                int32_t a = 0, b = 0;
                MeasureFieldItem(ts, inst, heap, &info, &run, field, font, &a, &b);
                if (font) fonts->UnlockRecord((uint16_t)field->font);
                BlockUnlock(heap, run.object);
                sw += a;
                pw += b;
            }
        }
        offset += run.wStyleLen;
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
    j = ts->justifyTable;
    j[0].offset = (uint16_t)n;
    if (n == 0) return;
    // rightIndent is used as a position on the same scale as the indent, not as a margin width, so
    // the difference is the room for text.
    int32_t available = rightIndent - indent;
    int32_t printerExtra = available - pw;
    int32_t screenExtra = kvconv::PrinterToScreen(available, (int32_t)info.scaleX) - sw;
    // Screen spaces are never narrowed by a line that measures too wide, but printerExtra may stay
    // negative, and the printer spaces then shrink.
    if (screenExtra < 0) screenExtra = 0;
    j[0].screenJustified = screenExtra;
    j[0].printerJustified = printerExtra;
    // These are the widths that all spaces together must reach: natural total plus extra. The
    // products below are formed in 64 bits, so that width times total times ten does not overflow.
    int64_t ts_ = (int64_t)j[0].screen + screenExtra;
    int64_t tp = (int64_t)j[0].printer + printerExtra;
    int64_t W = j[0].screen, WP = j[0].printer;
    int64_t sumS = 0, sumP = 0;
    // Spaces of no width cannot be stretched in proportion: they keep their width.
    for (uint32_t k = 1; k <= n; ++k) {
        JustifyEntry& e = j[k];
        // Each space gets its share of the target in proportion to its natural width; the factor
        // 10 and the added 5 round to the nearest pixel. Three spaces of 4 with 5 extra aim at 17:
        // each becomes (680 / 12 + 5) / 10 = 6.
        if (W > 0) e.screenJustified = (int32_t)((((int64_t)e.screen * ts_ * 10) / W + 5) / 10);
        if (WP > 0) e.printerJustified = (int32_t)((((int64_t)e.printer * tp * 10) / WP + 5) / 10);
        sumS += e.screenJustified;
        sumP += e.printerJustified;
    }
    // Rounding can miss the target by a few pixels, and the last space absorbs the difference so
    // that the line ends exactly. In the case of 6 + 6 + 6 = 18 against 17, the last space becomes
    // 5.
    if (W > 0 && sumS != ts_) j[n].screenJustified += (int32_t)(ts_ - sumS);
    if (WP > 0 && sumP != tp) j[n].printerJustified += (int32_t)(tp - sumP);
}

// Takes the largest ascent and descent over all runs, writes them to the line and returns the
// change in height, negative when the line shrank. A line without runs is left as it is and gives
// 0. The line record must stay in place during the walk, because it is written at the end.
int32_t CalcLineHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line, int remeasureFields) {
    if (!line || line->firstRunOffset == 0) return 0;
    int32_t oldHeight = line->ascent + line->descent;
    int32_t ascent = 0, descent = 0;
    FontTable* fonts = ts->fontTable;
    uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        StyleRun run = *rp;
        // The tests rely on the order of the type values: up to RunMark4 the run's font decides,
        // then up to RunObject the object's own extents, and above that a field with its own font.
        if (run.type <= RunMark4) {
            FontRecord* font = fonts ? fonts->LockRecord((uint16_t)run.font) : nullptr;
            if (font) {
                const PackedTextMetric& tm = font->half[kFontScreen].tm;
                if (tm.tmAscent > ascent) ascent = tm.tmAscent;
                if (tm.tmDescent > descent) descent = tm.tmDescent;
                if (run.style & RunSuperscript) {
                    // A raised character starts half an ascent higher, less the internal leading.
                    // With ascent 12 and internal leading 2 the line needs 12 + 6 - 2 = 16 above
                    // the baseline; subscript does the same below it with the descent.
                    int32_t a = tm.tmAscent + tm.tmAscent / 2 - tm.tmInternalLeading;
                    if (a > ascent) ascent = a;
                }
                if (run.style & RunSubscript) {
                    int32_t d = tm.tmDescent + tm.tmAscent / 2 - tm.tmInternalLeading;
                    if (d > descent) descent = d;
                }
                fonts->UnlockRecord((uint16_t)run.font);
            }
        } else if (run.type <= RunObject) {
            if (auto object = (const ObjectMetrics*)BlockLock(heap, run.object)) {
                if (object->above > ascent) ascent = object->above;
                if (object->below > descent) descent = object->below;
                BlockUnlock(heap, run.object);
            }
        } else if (auto field = (FieldObject*)BlockLock(heap, run.object)) {
            FontRecord* font = fonts ? fonts->LockRecord((uint16_t)field->font) : nullptr;
            if (font) {
                // Wrapping is redone only on request and the count is kept in the field, so other
                // calls reuse the last stored value. Fields that are not multi-line, or whose data
                // cannot be locked, are stored as one line.
                if (remeasureFields) {
                    uint8_t lines = 1;
                    if (field->flags & FieldMultiLine) {
                        int32_t a, b, c, d;
                        if (field->flags & FieldShowsData) {
                            BlockHandle data = FieldDataHandle(ts, inst, run.type);
                            const char* t = data ? (const char*)BlockLock(heap, data) : nullptr;
                            if (t) {
                                // Without FieldWidthLimited the limit is practically infinite, so
                                // only carriage returns in the data make new lines. The data must
                                // end in a zero byte, because strlen supplies its length.
                                int32_t limit = (field->flags & FieldWidthLimited) ? field->width : 0x7FFFFFFF;
                                MeasureWrappedText(font, t, (uint32_t)strlen(t), field->style, &a, &b, &c, &d,
                                                   &lines, limit);
                                BlockUnlock(heap, data);
                            }
                        } else if (field->width != 0) {
                            MeasureWrappedText(font, FieldOwnText(field), FieldOwnTextLength(field), field->style, &a, &b,
                                               &c, &d, &lines, field->width);
                        }
                    }
                    field->lineCount = lines ? lines : 1;
                }
                int32_t n = field->lineCount ? field->lineCount : 1;
                const PackedTextMetric& tm = font->half[kFontScreen].tm;
                if (tm.tmAscent > ascent) ascent = tm.tmAscent;
                // The first field line sits on the baseline and the others hang below it, so they
                // all count as descent. With ascent 12 and descent 4, three lines give 24 + 12 =
                // 36 below, which with the 12 above makes 48, or three times 16.
                int32_t d = (n - 1) * tm.tmAscent + n * tm.tmDescent;
                if (d > descent) descent = d;
                if (field->style & RunSuperscript) {
                    int32_t a = (tm.tmAscent + tm.tmAscent / 2 - tm.tmInternalLeading) * n;
                    if (a > ascent) ascent = a;
                }
                if (field->style & RunSubscript) {
                    int32_t s = (tm.tmDescent + tm.tmAscent / 2 - tm.tmInternalLeading) * n;
                    if (s > descent) descent = s;
                }
                fonts->UnlockRecord((uint16_t)field->font);
            }
            BlockUnlock(heap, run.object);
        }
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
    if (ascent < 0) ascent = 0;
    if (descent < 0) descent = 0;
    // The natural values are stored first because CalcExtraSpacing reads them from the line. Its
    // result then goes wholly above the baseline, and a page break adds 3 below.
    line->ascent = (uint16_t)(ascent > 0xFFFF ? 0xFFFF : ascent);
    line->descent = (uint16_t)(descent > 0xFFFF ? 0xFFFF : descent);
    ascent += CalcExtraSpacing(inst, line);
    if (line->flags & LinePageBreak) descent += 3;
    line->ascent = (uint16_t)(ascent > 0xFFFF ? 0xFFFF : ascent);
    line->descent = (uint16_t)(descent > 0xFFFF ? 0xFFFF : descent);
    // The difference is taken from the stored, capped values, so it matches what the record really
    // changed by.
    return (int32_t)(line->ascent + line->descent) - oldHeight;
}

// Gives the distance from the line's own indent to the character offset, in screen and printer
// units. The walk uses positions with the indent included, as tab widths depend on them, and takes
// the indent off at the end. Offset 0, a null line or text that cannot be locked gives 0 for both.
void LineOffsetToX(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   const TextLine* line, uint16_t offset, int32_t* screenX, int32_t* printerX) {
    *screenX = 0;
    *printerX = 0;
    if (offset == 0 || !line) return;
    TextLine copy = *line;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    int32_t firstIndent, leftIndent, rightIndent;
    int paraStart = 0;
    LineIndents(ts, inst, heap, &copy, &firstIndent, &leftIndent, &rightIndent, &paraStart);
    int32_t indent = paraStart ? firstIndent : leftIndent;
    int32_t sx0 = kvconv::PrinterToScreen(indent, (int32_t)info.scaleX), px0 = indent;
    int32_t sx = sx0, px = px0;
    auto text = (const uint8_t*)BlockLock(heap, copy.text);
    if (!text) return;
    BlockHandle rl = (copy.flags & LineHasRuler) ? copy.rulerList : 0;
    const RulerList* ruler = rl ? (const RulerList*)BlockLock(heap, rl) : nullptr;
    uint32_t counted = 0;
    uint16_t rb = copy.firstRunBlock, ro = copy.firstRunOffset;
    StyleRun last;
    memset(&last, 0, sizeof last);
    for (uint32_t guard = 0; ro != 0 && counted < offset && guard < kMaxChain; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        last = *rp;
        MeasureRequest rq;
        InitRequest(&rq, ts, inst, heap, &info, &copy, text);
        rq.ruler = ruler;
        rq.screenX = sx;
        rq.printerX = px;
        rq.run = {rb, ro};
        rq.runRecord = &last;
        rq.start = (uint16_t)counted;
        // The last run is usually measured in part: with offset 12 and 10 characters already
        // counted, only 2 more are asked for. The width limit is out of reach, so it never cuts
        // the measuring short.
        rq.charLimit = (uint16_t)(offset - counted);
        rq.widthLimit = 0x7FFFFFFF;
        rq.mode = MeasureWidths;
        MeasureItem(&rq);
        sx += rq.screenWidth;
        px += rq.printerWidth;
        counted += rq.count;
        rb = last.nextBlock;
        ro = last.nextOffset;
    }
    // The runs ended: the trailing space of a wrapped line hangs into the
    // margin and does not move the line's end.
    if (ro == 0 && !(copy.flags & LineHardEnd) && last.type == RunText && counted > 0 &&
        counted <= copy.UsedLen && text[counted - 1] == ' ') {
        if (FontRecord* font = ts->fontTable ? ts->fontTable->LockRecord((uint16_t)last.font) : nullptr) {
            sx -= font->half[kFontScreen].widths[' '];
            px -= font->half[kFontPrinter].widths[' '];
            ts->fontTable->UnlockRecord((uint16_t)last.font);
        }
    }
    if (ruler) BlockUnlock(heap, rl);
    BlockUnlock(heap, copy.text);
    *screenX = sx - sx0;
    *printerX = px - px0;
}

// Measures what follows a tab up to the next tab or endOffset, and finds the first decimal
// position in it. decimalPos counts from the start of the line, while the two decimal widths count
// from the start of the span. Missing input leaves zero widths and kNoDecimal.
void MeasureRunSpan(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                    const RulerList* ruler, int32_t screenX, int32_t printerX, BlockRef, const StyleRun* tabRecord,
                    const TextLine* line, const uint8_t* text, uint16_t tabOffset, uint16_t endOffset,
                    int32_t* screenWidth, int32_t* printerWidth, uint16_t* decimalPos, int32_t* decimalScreen,
                    int32_t* decimalPrinter) {
    *decimalPos = kNoDecimal;
    *screenWidth = *printerWidth = *decimalScreen = *decimalPrinter = 0;
    if (!tabRecord || !line || !text) return;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    // The tab itself takes one character, so the span starts one past it, at the run after the tab
    // record.
    uint32_t offset = (uint32_t)tabOffset + 1;
    uint16_t rb = tabRecord->nextBlock, ro = tabRecord->nextOffset;
    int32_t sx = screenX, px = printerX;
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain && offset < endOffset; ++guard) {
        StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
        if (!rp) break;
        StyleRun run = *rp;
        if (run.type == RunTab) break;
        MeasureRequest rq;
        InitRequest(&rq, ts, inst, heap, &info, line, text);
        rq.ruler = ruler;
        rq.screenX = sx;
        rq.printerX = px;
        rq.run = {rb, ro};
        rq.runRecord = &run;
        rq.start = (uint16_t)offset;
        rq.charLimit = (uint16_t)(endOffset - offset);
        rq.widthLimit = 0x7FFFFFFF;
        rq.mode = MeasureDecimal;
        MeasureItem(&rq);
        // Only the first hit is kept, and it must be worked out before this run's width is added.
        // If earlier runs took 30 and the decimal lies 12 into this one, the result is 42.
        if (*decimalPos == kNoDecimal && rq.decimalPos != kNoDecimal) {
            *decimalPos = (uint16_t)(offset + rq.decimalPos);
            *decimalScreen = *screenWidth + rq.decimalScreen;
            *decimalPrinter = *printerWidth + rq.decimalPrinter;
        }
        *screenWidth += rq.screenWidth;
        *printerWidth += rq.printerWidth;
        sx += rq.screenWidth;
        px += rq.printerWidth;
        // A run that yields no characters would leave offset behind the run chain, so the walk
        // stops there.
        if (rq.count == 0) break;
        offset += rq.count;
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
}

// Walks the lines from record 0:0 until a next link leads back to 0:0, which makes that record
// both the start and the end mark. Widths are in screen pixels and leave out each line's indent,
// as LineOffsetToX does.
int32_t CalcWidestLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    int32_t widest = 0;
    uint16_t b = 0, o = 0;
    for (uint32_t guard = 0; guard < 0x7FFFFFFF; ++guard) {
        const TextLine* lp = LineCacheGet(ts, heap, inst, b, o);
        if (!lp) break;
        // LineOffsetToX goes through LineIndents to the line cache, so the text length and the
        // next links must come from a copy.
        TextLine copy = *lp;
        uint16_t end = copy.UsedLen;
        // The final character of record 0:0 is left out of its width; the check on end keeps an
        // empty record from wrapping round to 65535.
        if (b == 0 && o == 0 && end > 0) --end;
        int32_t sx = 0, px = 0;
        LineOffsetToX(ts, inst, heap, printer, &copy, end, &sx, &px);
        if (sx > widest) widest = sx;
        b = copy.nextBlock;
        o = copy.nextOffset;
        if (b == 0 && o == 0) break;
    }
    return widest;
}

int32_t GetRunCharWidth(TextStore* ts, PagedHeap* heap, const StyleRun* run, uint8_t character, int screen) {
    if (!ts || !run || !ts->fontTable) return 0;
    uint16_t font = (uint16_t)run->font;
    // From RunLineDrawing upwards the font number lies in the heap object, not in the run. Fields
    // are read through ObjectMetrics here too, so their layout must keep the font in the same
    // place.
    if (run->type >= RunLineDrawing) {
        auto object = (const ObjectMetrics*)BlockLock(heap, run->object);
        if (!object) return 0;
        font = (uint16_t)object->font;
        BlockUnlock(heap, run->object);
    }
    FontRecord* r = ts->fontTable->LockRecord(font);
    if (!r) return 0;
    int32_t w = r->half[screen ? kFontScreen : kFontPrinter].widths[character];
    ts->fontTable->UnlockRecord(font);
    return w;
}
