// The item measurer.
//
// Every width is computed twice, in screen pixels from the screen half of the
// run's font record and in printer pixels from its printer half. Line
// breaking decides in printer pixels; hit testing and painting in screen
// pixels. Conversions between the two go through the shared helpers.
#include "store/measure.h"
#include <cstdlib>
#include <cstring>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/tab_stops.h"
#include "store/line_metrics.h"
#include "store/record_pool.h"

namespace {

// Measures one run of a line at a time, in the manner the request's mode selects: plain widths,
// per-character advances, hit testing, break searching or decimal alignment. MeasureItem
// dispatches on the run's type, locks the font or object block the run refers to, and stores
// widths, character count and break position back in the request. Text goes through
// MeasureTextItem, whose loops take each width from CharWidths; tabs, objects and fields count as
// a single character. Break positions are one-based: 1 breaks before the item, n + 1 after its
// first n characters, and 0 means none is offered.
int32_t ScaleX(const PrinterInfo& p) { return (int32_t)p.scaleX; }

// A space of a justified line: its entry's widths, when the table has one.
__attribute__((noinline)) void JustifiedSpaceWidths(TextStore* ts, EditInstance* inst, uint32_t offset,
                                                    bool justifyPrinter, int32_t* sw, int32_t* pw) {
    const JustifyEntry* j = ts->justifyTable;
    // Entry 0 describes no space: its offset field holds the number of entries that follow. The
    // count is capped by the capacity, and an offset without an entry leaves the natural widths
    // already stored by the caller.
    uint32_t n = j[0].offset;
    if (n > inst->justifyCapacity) n = inst->justifyCapacity;
    for (uint32_t k = 1; k <= n; ++k) {
        if (j[k].offset == offset) {
            *sw = j[k].screenJustified;
            if (justifyPrinter) *pw = j[k].printerJustified;
            return;
        }
    }
}

// The widths of a character: the space takes the middle dot's when spaces
// are shown; a justified space takes its entry's widths, except in the break
// searches, which fit the line's natural widths (the table describes the
// line last justified, and a fit must not depend on it). Inlined into the
// measuring loops: most characters need only the two table reads.
__attribute__((always_inline)) inline void CharWidths(TextStore* ts, EditInstance* inst, const FontRecord* font,
                                                      const TextLine* line, uint8_t c, uint32_t offset,
                                                      bool justifyPrinter, int32_t* sw, int32_t* pw,
                                                      bool justify = true) {
    uint8_t m = (c == ' ' && (inst->flagsA & FlagA_SpacesShown)) ? 0xB7 : c;
    *sw = font->half[kFontScreen].widths[m];
    *pw = font->half[kFontPrinter].widths[m];
    // A line with a hard end keeps natural spaces even when its alignment is justified.
    if (!justify || c != ' ' || (line->flags & LineAlignMask) != LineAlignJustify || (line->flags & LineHardEnd) ||
        !ts->justifyTable)
        return;
    JustifiedSpaceWidths(ts, inst, offset, justifyPrinter, sw, pw);
}

bool RunHasNext(const StyleRun* run) { return run->nextOffset != 0; }

}  // namespace

// The caller's printer record wins over the instance's own printer. With neither available the
// record stays all zero, including its scale.
void MeasurePrinterInfo(const EditInstance* inst, const PrinterInfo* given, PrinterInfo* out) {
    if (given) {
        *out = *given;
        return;
    }
    memset(out, 0, sizeof *out);
    if (inst && gPrinterTable && inst->printerIndex != PRINTER_NOINDEX)
        gPrinterTable->GetInfo(inst->printerIndex, out);
}

// Adds up screen and printer widths side by side, starting from 0 for this run; screenX and
// printerX only serve to compare against widthLimit. The limit is a screen x for advances and
// hits, a printer x for the break searches. breakPos and the decimal outputs are written only by
// the modes that look for them, and breakPos only when a place is found, so the caller must preset
// it.
void MeasureTextItem(TextStore* ts, EditInstance* inst, const FontRecord* font, int32_t screenX, int32_t printerX,
                     const TextLine* line, const StyleRun* run, const uint8_t* text, uint16_t start,
                     uint16_t charLimit, int32_t widthLimit, int32_t* screenWidth, int32_t* printerWidth,
                     uint16_t* count, uint16_t* breakPos, int32_t* decimalScreen, int32_t* decimalPrinter,
                     uint16_t* decimalPos, int32_t virtualSpace1, int32_t virtualSpace2, int mode) {
    uint16_t len = run->wStyleLen;
    uint16_t used = line->UsedLen;
    // Never read past the line's text: a run longer than the text is cut.
    if ((uint32_t)start + len > used) len = start < used ? (uint16_t)(used - start) : 0;
    int32_t sw = 0, pw = 0;
    *count = len;
    auto at = [&](uint32_t i) -> uint8_t { return text[start + i]; };

    switch (mode) {
    case MeasureWidths: {
        uint16_t n = len < charLimit ? len : charLimit;
        for (uint16_t i = 0; i < n; ++i) {
            int32_t a, b;
            CharWidths(ts, inst, font, line, at(i), start + i, true, &a, &b);
            sw += a;
            pw += b;
        }
        *count = n;
        break;
    }
    case MeasureAdvances: {
        uint16_t n = len < charLimit ? len : charLimit;
        uint16_t i = 0;
        for (; i < n; ++i) {
            // Tested before the character is added, so the one crossing the limit is still
            // included. With screenX 0, limit 20 and widths of 8, three characters are stored and
            // the loop stops at 24.
            if (screenX + sw > widthLimit) break;
            if (i >= inst->advanceCapacity || !ts->advanceBuffer) {
                uint32_t cap = (uint32_t)inst->advanceCapacity + 128;
                // The capacity is kept in 16 bits, so growth ends before it would wrap. Here and
                // when realloc fails the loop stops with the old buffer intact, and count covers
                // just the advances stored.
                if (cap > 0xFFFF) break;
                auto grown = (int32_t*)realloc(ts->advanceBuffer, sizeof(int32_t) * cap);
                if (!grown) break;
                ts->advanceBuffer = grown;
                inst->advanceCapacity = (uint16_t)cap;
            }
            int32_t a, b;
            // Justified spaces widen the screen advances only; the printer sum keeps their natural
            // width.
            CharWidths(ts, inst, font, line, at(i), start + i, false, &a, &b);
            // Indexed from the run's start, not the line's: the next run measured in this mode
            // overwrites these entries.
            ts->advanceBuffer[i] = a;
            sw += a;
            pw += b;
        }
        *count = i;
        break;
    }
    case MeasureHit:
    case MeasureHitVirtual: {
        *count = 0;
        if (screenX >= widthLimit) break;
        bool virt = mode == MeasureHitVirtual || virtualSpace1 > 0 || virtualSpace2 > 0;
        uint32_t i = 0;
        for (; i < 0xFFFF; ++i) {
            // A run with a successor ends at its own length. The last run goes on, so that a point
            // past the text can be reached over blanks when virtual space is on.
            if (RunHasNext(run) && i >= len) break;
            uint32_t index = (uint32_t)start + i;
            int32_t a, b;
            if (index >= used) {
                // Virtual space past the line's end: blanks.
                if (!virt) break;
                a = font->half[kFontScreen].widths[32];
                b = font->half[kFontPrinter].widths[32];
                if (a <= 0) break;  // a blank of no width would never reach the limit
            } else {
                CharWidths(ts, inst, font, line, text[index], index, true, &a, &b);
            }
            sw += a;
            pw += b;
            // The character that reaches the limit is counted and its width included. With screenX
            // 10, widths of 8 and limit 20, the sums are 18 and 26, giving count 2 and width 16.
            if (screenX + sw >= widthLimit) {
                ++i;
                break;
            }
        }
        *count = (uint16_t)i;
        break;
    }
    case MeasureBreakBack:
    case MeasureBreakColumn:
    case MeasureBreakColumnEnd: {
        for (uint16_t i = 0; i < len; ++i) {
            uint8_t c = at(i);
            int32_t a, b;
            // Natural widths, without the justification entries.
            CharWidths(ts, inst, font, line, c, start + i, true, &a, &b, false);
            sw += a;
            pw += b;
            // The index test keeps the look back from reading before the text. Looking back by
            // line position rather than run position also lets a run see the last character of the
            // run before it.
            bool afterColumnStart = mode == MeasureBreakColumn && start + i > 0 && text[start + i - 1] == 2;
            bool beforeColumnEnd = (uint32_t)start + i + 1 < used && text[start + i + 1] == 3;
            if (mode == MeasureBreakColumnEnd) {
                // A control character directly before a byte 3 offers no break in this mode, but a
                // space there still does.
                if (c >= 1 && c <= 32 && (!beforeColumnEnd || c == ' ')) *breakPos = (uint16_t)(i + 2);
                else if (c == '-' && printerX + pw < widthLimit) *breakPos = (uint16_t)(i + 2);
            } else if (!afterColumnStart) {
                // A space or control character stays on the line it ends: one at i = 4 gives 6,
                // leaving five characters before the break. It is recorded before the limit test
                // below, so even a space that overflows is offered.
                if (c >= 1 && c <= 32) *breakPos = (uint16_t)(i + 2);
                else if (start + i > 0 && text[start + i - 1] == '-') *breakPos = (uint16_t)(i + 1);
            }
            // Reaching the limit exactly already counts as not fitting. If the whole run fits,
            // count keeps the run length set at the top.
            if (printerX + pw >= widthLimit) {
                *count = i;
                break;
            }
        }
        break;
    }
    case MeasureBreak: {
        for (uint16_t i = 0; i < len; ++i) {
            uint8_t c = at(i);
            int32_t a, b;
            CharWidths(ts, inst, font, line, c, start + i, true, &a, &b, false);
            sw += a;
            pw += b;
            if (c >= 1 && c <= 32) *breakPos = (uint16_t)(i + 2);
            if (printerX + pw < widthLimit) {
                // A hyphen is offered only when it fits itself, unlike the space above, which may
                // overhang the limit.
                if (c == '-') *breakPos = (uint16_t)(i + 2);
            } else {
                // When even the first character does not fit, one is still reported, unless it is
                // the last character of the line's text, where the count is 0.
                if (i == 0) *count = (used > 0 && start >= used - 1) ? 0 : 1;
                else *count = i;
                break;
            }
        }
        break;
    }
    case MeasureDecimal: {
        *decimalPos = kNoDecimal;
        uint16_t n = len < charLimit ? len : charLimit;
        bool separatorSeen = false;
        for (uint16_t i = 0; i < n; ++i) {
            uint8_t c = at(i);
            int32_t a, b;
            CharWidths(ts, inst, font, line, c, start + i, true, &a, &b);
            // Only the first separator counts, and only at the run's start or right after a digit,
            // so the full stop in "a.5" is passed over.
            if (c == (uint8_t)inst->decimalSep && !separatorSeen &&
                (i == 0 || (at(i - 1) >= '0' && at(i - 1) <= '9'))) {
                // Recorded before the separator's own width is added, so the alignment point is
                // its left edge. For "12.5" with widths of 6 that is 12, at position 2.
                separatorSeen = true;
                *decimalScreen = sw;
                *decimalPrinter = pw;
                *decimalPos = i;
            }
            sw += a;
            pw += b;
            // Until a separator is found, the point follows the right edge of the latest digit:
            // "12" alone gives 12 at position 1. Text with neither leaves kNoDecimal and the two
            // decimal widths untouched.
            if (!separatorSeen && c >= '0' && c <= '9') {
                *decimalScreen = sw;
                *decimalPrinter = pw;
                *decimalPos = i;
            }
        }
        *count = n;
        break;
    }
    default:
        *count = 0;
        break;
    }
    *screenWidth = sw;
    *printerWidth = pw;
}

// The width of a tab depends on where it starts, so the lookup gets both current x positions and
// the text after it up to the line's end. A negative screen width is stored as 0.
void MeasureTabItem(MeasureRequest* rq) {
    int columnStart = 0;
    int32_t sw = 0, pw = 0;
    uint16_t end = rq->line ? rq->line->UsedLen : 0;
    FindNextTabStop(rq->ts, rq->inst, rq->heap, rq->printer, rq->ruler, rq->screenX, rq->printerX, rq->run,
                    rq->runRecord, rq->line, rq->text, rq->start, end, rq->tabValue1, rq->tabValue2, &columnStart,
                    &sw, &pw);
    if (sw < 0) sw = 0;
    rq->screenWidth = sw;
    rq->printerWidth = pw;
}

// An object's stored width is in screen pixels and the printer width is derived from it. An object
// without a locked block measures 0 in both.
static void MeasureObject(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                          int32_t* screenWidth, int32_t* printerWidth) {
    if (!object) {
        *screenWidth = 0;
        *printerWidth = 0;
        return;
    }
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    *screenWidth = object->width;
    *printerWidth = kvconv::ScreenToPrinter(object->width, ScaleX(info));
}

void MeasureObjectType5(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                        int32_t* screenWidth, int32_t* printerWidth) {
    MeasureObject(inst, printer, object, screenWidth, printerWidth);
}
void MeasureObjectType6(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                        int32_t* screenWidth, int32_t* printerWidth) {
    MeasureObject(inst, printer, object, screenWidth, printerWidth);
}
void MeasureObjectType7(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                        int32_t* screenWidth, int32_t* printerWidth) {
    MeasureObject(inst, printer, object, screenWidth, printerWidth);
}

// Leaves both widths at 0 when the field, its font or its data text cannot be had. The caller
// keeps the field and font locked; the data block is locked and released here.
void MeasureFieldItem(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                      const StyleRun* run, const FieldObject* field, const FontRecord* font,
                      int32_t* screenWidth, int32_t* printerWidth) {
    *screenWidth = 0;
    *printerWidth = 0;
    if (!field || !font) return;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    // A field of fixed width, or one not showing its data, uses its stored width. That width is in
    // printer pixels, so the conversion runs the opposite way to that of objects.
    if (!(field->flags & FieldShowsData) || (field->flags & FieldWidthLimited)) {
        *printerWidth = field->width;
        *screenWidth = kvconv::PrinterToScreen(field->width, ScaleX(info));
        return;
    }
    BlockHandle data = FieldDataHandle(ts, inst, run->type);
    // While names are shown, the two widths measure different texts: the screen width comes from
    // the field's own text, the printer width still from its data.
    if (inst->flagsA & FlagA_FieldNamesShown) {
        int32_t sw = 0;
        const uint8_t* own = (const uint8_t*)FieldOwnText(field);
        uint16_t ownLen = FieldOwnTextLength(field);
        for (uint16_t i = 0; i < ownLen; ++i) sw += font->half[kFontScreen].widths[own[i]];
        int32_t pw = 0;
        if (const uint8_t* d = data ? (const uint8_t*)BlockLock(heap, data) : nullptr) {
            for (const uint8_t* p = d; *p; ++p) pw += font->half[kFontPrinter].widths[*p];
            BlockUnlock(heap, data);
        }
        *screenWidth = sw;
        *printerWidth = pw;
        return;
    }
    const char* d = data ? (const char*)BlockLock(heap, data) : nullptr;
    if (!d) return;
    uint32_t n = (uint32_t)strlen(d);
    // A field without the multi-line flag is measured only up to its first carriage return.
    if (!(field->flags & FieldMultiLine)) {
        const char* cr = (const char*)memchr(d, '\r', n);
        if (cr) n = (uint32_t)(cr - d);
    }
    int32_t ws = 0, hs = 0, wp = 0, hp = 0;
    uint8_t lines = 0;
    MeasureWrappedText(font, d, n, field->style, &ws, &hs, &wp, &hp, &lines, 0x7FFFFFFF);
    BlockUnlock(heap, data);
    *screenWidth = ws;
    *printerWidth = wp;
}

// Fills the request's results for one run. Fields not set on a path keep what the caller put
// there, so breakPos should be cleared before a search whose outcome matters.
void MeasureItem(MeasureRequest* rq) {
    const StyleRun* run = rq->runRecord;
    int mode = rq->mode;
    bool breakSearch = mode == MeasureBreakBack || mode == MeasureBreak || mode == MeasureBreakColumn ||
                       mode == MeasureBreakColumnEnd;
    uint16_t type = run->type;
    FontTable* fonts = rq->ts->fontTable;

    if (type == RunText || type == RunText2) {
        FontRecord* font = fonts ? fonts->LockRecord((uint16_t)run->font) : nullptr;
        if (!font) {
            rq->screenWidth = rq->printerWidth = 0;
            rq->count = 0;
            return;
        }
        MeasureTextItem(rq->ts, rq->inst, font, rq->screenX, rq->printerX, rq->line, run, rq->text, rq->start,
                        rq->charLimit, rq->widthLimit, &rq->screenWidth, &rq->printerWidth, &rq->count,
                        &rq->breakPos, &rq->decimalScreen, &rq->decimalPrinter, &rq->decimalPos,
                        rq->virtualSpace1, rq->virtualSpace2, mode);
        fonts->UnlockRecord((uint16_t)run->font);
        // A break position within text takes over from an object met earlier, so the object mark
        // is dropped.
        if (rq->breakPos) rq->objectFlag = 0;
        return;
    }
    if (type == RunTab) {
        rq->count = 1;
        MeasureTabItem(rq);
        // The break goes before the tab, which then moves to the next line.
        if (breakSearch) rq->breakPos = 1;
        rq->objectFlag = 0;
        return;
    }
    // These marks take one character; the widths are left as they came in.
    if (type == RunMark3 || type == RunMark4) {
        rq->count = 1;
        return;
    }
    // Relies on the order of the run type values: a type added between these two would be locked
    // and measured as an object.
    if (type >= RunLineDrawing && type <= RunObject) {
        auto object = (const ObjectMetrics*)BlockLock(rq->heap, run->object);
        rq->count = 1;
        int32_t sw = 0, pw = 0;
        if (type == RunLineDrawing) MeasureObjectType5(rq->inst, rq->printer, object, &sw, &pw);
        else if (type == RunPicture) MeasureObjectType6(rq->inst, rq->printer, object, &sw, &pw);
        else MeasureObjectType7(rq->inst, rq->printer, object, &sw, &pw);
        if (mode == MeasureHit) {
            // The object is hit when its right edge lies beyond the point. At screenX 100 and
            // width 50, a point at 120 stops here with count 0 and the item's kind noted in the
            // instance; a point at 150 passes the object with count 1.
            if (rq->screenX + sw > rq->widthLimit) {
                rq->inst->caretItemKind = type;
                rq->screenWidth = rq->printerWidth = 0;
                rq->count = 0;
                rq->objectFlag = 1;
            } else {
                rq->screenWidth = sw;
                rq->printerWidth = pw;
                rq->objectFlag = 0;
            }
        } else {
            rq->screenWidth = sw;
            rq->printerWidth = pw;
            rq->objectFlag = 1;
        }
        // With another run behind it the object may stay and the break follows it (2); as the last
        // run it can only be broken before (1).
        if (mode == MeasureBreakBack || mode == MeasureBreakColumn) rq->breakPos = RunHasNext(run) ? 2 : 1;
        else if (mode == MeasureBreak || mode == MeasureBreakColumnEnd) rq->breakPos = 1;
        // A break before the line's first item would leave the line empty and
        // push the item on to the next line for ever: none is offered there.
        if (rq->breakPos == 1 && rq->start == 0) rq->breakPos = 0;
        if (object) BlockUnlock(rq->heap, run->object);
        return;
    }
    // An input field.
    rq->count = 1;
    // Run types not handled above end here, and their object handle is taken as a field's block.
    auto field = (const FieldObject*)BlockLock(rq->heap, run->object);
    if (!field) {
        rq->screenWidth = rq->printerWidth = 0;
        rq->count = 0;
        rq->objectFlag = 1;
        return;
    }
    // The field brings its own font; the run's font is not used. Without a font the field measures
    // 0.
    FontRecord* font = fonts ? fonts->LockRecord((uint16_t)field->font) : nullptr;
    int32_t sw = 0, pw = 0;
    MeasureFieldItem(rq->ts, rq->inst, rq->heap, rq->printer, run, field, font, &sw, &pw);
    if (mode == MeasureHit && rq->screenX + sw > rq->widthLimit) {
        rq->inst->caretItemKind = type;
        rq->screenWidth = rq->printerWidth = 0;
        rq->count = 0;
        rq->objectFlag = 1;
    } else {
        rq->screenWidth = sw;
        rq->printerWidth = pw;
        rq->objectFlag = mode == MeasureHit ? 0 : 1;
    }
    if (breakSearch) {
        // Widened to 32 bits so that start 65535 does not wrap to 0. Past the text, next is 0 and
        // matches no punctuation.
        uint32_t after = (uint32_t)rq->start + 1;
        uint8_t next = after < rq->line->UsedLen ? rq->text[after] : 0;
        if (!RunHasNext(run)) rq->breakPos = 1;
        else if (next == ',' || next == '.') rq->breakPos = 1;
        else rq->breakPos = (rq->printerX + pw <= rq->widthLimit) ? 2 : 1;
        if (rq->breakPos == 1 && rq->start == 0) rq->breakPos = 0;  // as for objects
    }
    // The font goes first because its number is read from the field's block, which must still be
    // locked.
    if (font) fonts->UnlockRecord((uint16_t)field->font);
    BlockUnlock(rq->heap, run->object);
}
