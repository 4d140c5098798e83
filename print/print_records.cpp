// The record stream of a print run: the document laid out again on the
// printer's metrics, one output record per call.
#include "print/print_records.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include "store/edit_instance.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/host_services.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "editor/notify.h"
#include "print/print_job.h"
#include "print/printer_table.h"

namespace {

// Turns the document into a stream of output records, one per PrintNextRecord call, laid out on
// the printer's metrics. The cursor lives in the editor's PrintRun: line, style run, column, x and
// the page height used. BeginPageLayout sets it up for a line, an item builder measures one style
// run and moves the column on, and PrintNextRecord then advances x and follows the link to the
// next run. The drawer must finish with a record before the next call, which reads the new y from
// it and then replaces it. FindPageBreak looks ahead from group heads and leaves its answer in
// breakLine for later calls.
constexpr uint32_t kMaxWalk = 0x7FFFFFFF;

bool SameRef(BlockRef a, BlockRef b) { return a.block == b.block && a.offset == b.offset; }

// Justification asks this, because the last line of a paragraph keeps its natural blanks.
bool EndsParagraph(const TextLine& l) { return (l.flags & LineHardEnd) && !(l.flags & LineContinues); }

// The justified printer width of the blank at a column, or -1 without an entry.
int32_t JustifiedBlank(const TextStore* ts, uint32_t column) {
    // Entry 0 is a header whose offset field holds the number of entries; the blanks themselves
    // are entries 1 up to that number.
    const JustifyEntry* j = ts->justifyTable;
    if (!j) return -1;
    for (uint32_t i = 1; i <= j[0].offset; ++i)
        if (j[i].offset == column) return j[i].printerJustified;
    return -1;
}

// Lines the print run skips: hidden lines, and marked lines unless they print.
bool Skipped(const EditInstance* inst, const TextLine& l) {
    // BeginPrintRun applies the same test to find the first line. The two must agree, or the start
    // of the document would follow other rules than the rest.
    return (l.flags & LineHidden) || ((l.flags & LineFlag2000) && !(inst->flagsD & FlagD_OutputFlag));
}


// The record block of `size` bytes in place of the old one.
PrintOutputRecord* NewRecord(PrintRun* run, uint32_t textLength) {
    // The old record goes first, so a record pointer from an earlier call is dead from here on.
    // The new block is zeroed, which gives fields an item builder does not set the value 0, and
    // the extra byte leaves room for the text's terminator.
    FreeOutputRecord(run);
    run->recordBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kPrintRecordHead + textLength + 1);
    if (!run->recordBlock) return nullptr;
    run->record = (PrintOutputRecord*)GlobalLock(run->recordBlock);
    if (!run->record) {
        GlobalFree(run->recordBlock);
        run->recordBlock = nullptr;
        return nullptr;
    }
    run->record->dc = run->dc;
    run->record->page = run->body;
    // Seeds y with the height already used, so a record that the drawer does not move leaves the
    // page position unchanged when it is read back.
    run->record->y = (int32_t)run->used;
    return run->record;
}

bool GrowAdvances(PrintRun* run, uint32_t count) {
    if (count <= run->advanceCapacity) return true;
    // Rounds up to a multiple of 128: a request for 130 gives 257 / 128 = 2 blocks, or 256
    // entries. If realloc fails, the old array and its capacity stay valid.
    uint32_t capacity = (count + 127) / 128 * 128;
    auto grown = (int32_t*)realloc(run->advances, capacity * sizeof(int32_t));
    if (!grown) return false;
    run->advances = grown;
    run->advanceCapacity = capacity;
    return true;
}

// The font of the record from a font record's printer half, and the
// baseline offset of the item on the line.
void TextFont(TextStore* ts, PrintRun* run, int16_t fontIndex, uint8_t style, PrintOutputRecord* rec,
              const uint16_t** widths, FontRecord** locked) {
    *widths = nullptr;
    *locked = nullptr;
    // Without a font both outputs stay null and callers use width 0. Otherwise the font record is
    // returned locked, because widths points into it, and the caller must unlock it after the last
    // lookup.
    FontTable* fonts = ts->fontTable;
    FontRecord* font = fonts ? fonts->LockRecord((uint16_t)fontIndex) : nullptr;
    if (!font) return;
    const FontHalf& half = font->half[kFontPrinter];
    rec->object = (uint32_t)(UINT_PTR)HostCreateFont(half.lf);
    int32_t shift = half.tm.tmAscent / 2 - half.tm.tmInternalLeading;
    // Distance from the line's top to the top of the text. With a line ascent of 100, a font
    // ascent of 80 and an internal leading of 10, plain text sits at 20 and the shift is 80 / 2 -
    // 10 = 30: superscript goes to -10 and subscript to 50.
    rec->baseline = (int32_t)run->lineAscent - half.tm.tmAscent;
    if (style & RunSuperscript) rec->baseline -= shift;
    else if (style & RunSubscript) rec->baseline += shift;
    *widths = half.widths;
    *locked = font;
}

// Makes a text record of one style run, cut to the printable part of the line. On a last line with
// UsedLen 6, a run of 6 characters from column 0 prints 5, while the cursor still moves on by 6.
// The record only borrows the run's advance array, which the next text or field item overwrites.
PrintOutputRecord* TextItem(TextStore* ts, EditInstance* inst, PagedHeap* heap, PrintRun* run, const TextLine& line,
                            const StyleRun& sr, bool lastRun) {
    (void)inst;
    (void)lastRun;
    // The end mark of the document's last line is not printed.
    uint32_t printable = line.UsedLen;
    if (IsLastLine(run->line.block, run->line.offset) && printable > 0) --printable;
    uint32_t length = sr.wStyleLen;
    if ((uint32_t)run->item + length > printable) length = printable > run->item ? printable - run->item : 0;
    PrintOutputRecord* rec = NewRecord(run, length);
    if (!rec) return nullptr;
    rec->type = PrintRecText;
    rec->color = sr.color;
    rec->widthLimit = 0x7FFFFFFF;
    rec->height = (int32_t)run->lineHeight;
    if (!GrowAdvances(run, length + 1)) return nullptr;
    const uint16_t* widths;
    FontRecord* font;
    TextFont(ts, run, sr.font, sr.style, rec, &widths, &font);
    auto text = (const uint8_t*)BlockLock(heap, line.text);
    int32_t width = 0;
    if (text) {
        memcpy(rec->text, text + run->item, length);
        BlockUnlock(heap, line.text);
    }
    rec->textLength = (uint16_t)length;
    for (uint32_t i = 0; i < length; ++i) {
        // The cast keeps characters above 127 from indexing the width table with a negative value.
        run->advances[i] = widths ? widths[(uint8_t)rec->text[i]] : 0;
        if (run->justified && rec->text[i] == ' ') {
            // The justify table is keyed by column in the line, so the run's start is added. A
            // blank without an entry keeps its font width.
            int32_t j = JustifiedBlank(ts, run->item + i);
            if (j >= 0) run->advances[i] = j;
        }
        width += run->advances[i];
    }
    if (font) ts->fontTable->UnlockRecord((uint16_t)sr.font);
    rec->advances = (uint32_t)(UINT_PTR)run->advances;
    rec->width = width;
    run->item = (uint16_t)(run->item + sr.wStyleLen);
    return rec;
}

// Widths of a tab, picture, object or line drawing from the item measurer.
int32_t MeasuredWidth(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* info, PrintRun* run,
                      const TextLine& line, const StyleRun& sr, BlockRef runRef) {
    auto text = (const uint8_t*)BlockLock(heap, line.text);
    // Tabs go to the paragraph's own stops, measured from the indent as the
    // view measures them (the alignment shift of the line is not part of it).
    BlockHandle rl = (line.flags & LineHasRuler) ? line.rulerList : 0;
    const RulerList* ruler = rl ? (const RulerList*)BlockLock(heap, rl) : nullptr;
    // With x at 500 on a line shifted right by 200, the tab is measured from 300.
    const int32_t x = run->x - run->alignOffset;
    MeasureRequest rq;
    memset(&rq, 0, sizeof rq);
    rq.ts = ts;
    rq.inst = inst;
    rq.heap = heap;
    rq.printer = info;
    rq.ruler = ruler;
    rq.printerX = x;
    rq.screenX = kvconv::PrinterToScreen(x, (int32_t)info->scaleX);
    rq.run = runRef;
    rq.runRecord = &sr;
    rq.line = &line;
    rq.text = text;
    rq.start = run->item;
    // A run of length 0 is measured as one character, just as the item builders then move the
    // cursor by 1 and so get past it.
    rq.charLimit = sr.wStyleLen ? sr.wStyleLen : 1;
    rq.widthLimit = 0x7FFFFFFF;
    rq.decimalPos = kNoDecimal;
    rq.mode = MeasureWidths;
    MeasureItem(&rq);
    if (ruler) BlockUnlock(heap, rl);
    if (text) BlockUnlock(heap, line.text);
    return rq.printerWidth;
}

// Prints a field as one item, using either its own text or the data it shows. If the field's block
// cannot be locked, an empty blank record is returned and the cursor still moves, so the run goes
// on.
PrintOutputRecord* FieldItem(TextStore* ts, EditInstance* inst, PagedHeap* heap, PrintRun* run, const StyleRun& sr) {
    auto field = (const FieldObject*)BlockLock(heap, sr.object);
    if (!field) {
        PrintOutputRecord* rec = NewRecord(run, 0);
        if (rec) rec->type = PrintRecBlank;
        run->item = (uint16_t)(run->item + (sr.wStyleLen ? sr.wStyleLen : 1));
        return rec;
    }
    FieldObject head = *field;
    const char* source = nullptr;
    uint32_t length = 0;
    BlockHandle data = 0;
    bool dataText = (head.flags & FieldShowsData) != 0;
    if (dataText) {
        data = FieldDataHandle(ts, inst, sr.type);
        source = data ? (const char*)BlockLock(heap, data) : nullptr;
        length = source ? (uint32_t)strlen(source) : 0;
    } else {
        source = FieldOwnText(field);
        length = FieldOwnTextLength(field);
    }
    // A field without the multi-line flag prints only up to its first carriage return: "ab\rcd"
    // gives 2 characters.
    if (!(head.flags & FieldMultiLine)) {
        for (uint32_t i = 0; i < length; ++i)
            if (source[i] == '\r') { length = i; break; }
    }
    // textLength has 16 bits, so the length is capped before it is stored there.
    if (length > 0xFFF0) length = 0xFFF0;
    PrintOutputRecord* rec = NewRecord(run, length);
    bool ok = rec && GrowAdvances(run, length + 1);
    if (ok) {
        const uint16_t* widths;
        FontRecord* font;
        TextFont(ts, run, head.font, head.style, rec, &widths, &font);
        int32_t textWidth = 0;
        for (uint32_t i = 0; i < length; ++i) {
            run->advances[i] = widths ? widths[(uint8_t)source[i]] : 0;
            textWidth += run->advances[i];
        }
        if (font) ts->fontTable->UnlockRecord((uint16_t)head.font);
        // A field showing its own text takes its stored width; one showing data does so only when
        // its width is limited, and otherwise is as wide as its text.
        bool fixed = !dataText || (head.flags & FieldWidthLimited);
        rec->color = head.color;
        rec->width = fixed ? head.width : textWidth;
        rec->widthLimit = fixed ? head.width : 0x7FFFFFFF;
        rec->wrapMode = !(head.flags & FieldMultiLine) ? 0 : (head.flags & FieldAlignMask) == 1 ? 2 : 1;
        // Only alignment value 1 in a fixed width shifts the text, and only when there is room:
        // width 400 and text 250 give 150, while text of 450 gives 0.
        int32_t offset = ((head.flags & FieldAlignMask) == 1 && fixed && head.width > textWidth)
                             ? head.width - textWidth : 0;
        rec->sourceX = offset;
        rec->height = (int32_t)run->lineHeight;
        if (head.flags & FieldVisible) {
            rec->type = PrintRecText;
            rec->x = offset;
            memcpy(rec->text, source, length);
            rec->textLength = (uint16_t)length;
            rec->advances = (uint32_t)(UINT_PTR)run->advances;
        } else {
            // An invisible field keeps its width, so what follows does not move. Its font must be
            // deleted here, because FreeOutputRecord deletes the object of text records only.
            rec->type = PrintRecBlank;
            rec->baseline = 0;
            if (rec->object) DeleteObject((HGDIOBJ)(UINT_PTR)rec->object);
            rec->object = 0;
        }
    }
    if (data && source) BlockUnlock(heap, data);
    BlockUnlock(heap, sr.object);
    run->item = (uint16_t)(run->item + (sr.wStyleLen ? sr.wStyleLen : 1));
    return ok ? rec : nullptr;
}

PrintOutputRecord* PictureItem(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* info,
                               PrintRun* run, const TextLine& line, const StyleRun& sr, BlockRef runRef) {
    int32_t width = MeasuredWidth(ts, inst, heap, info, run, line, sr, runRef);
    PrintOutputRecord* rec = NewRecord(run, 0);
    if (!rec) return nullptr;
    run->item = (uint16_t)(run->item + (sr.wStyleLen ? sr.wStyleLen : 1));
    rec->type = PrintRecBitmap;
    auto pic = (const PictureObject*)BlockLock(heap, sr.object);
    // The cursor has already moved, so a picture that cannot be locked yields an empty bitmap
    // record instead of stopping the run.
    if (!pic) return rec;
    const int32_t sx = kvconv::SafeScale((int32_t)info->scaleX), sy = kvconv::SafeScale((int32_t)info->scaleY);
    // Scales are in thousandths: above 200 at a scale of 3125 gives 625 printer units. The 64-bit
    // product keeps a tall picture from overflowing before the division.
    int32_t h = (int32_t)((int64_t)pic->above * sy / 1000);
    rec->height = h + (int32_t)((int64_t)pic->below * sy / 1000);
    rec->width = width;
    // Puts the picture's base on the text's baseline: with a line ascent of 700 and h 625 it
    // starts 75 down. A picture taller than the ascent starts at the line's top.
    rec->baseline = (int32_t)run->lineAscent > h ? (int32_t)run->lineAscent - h : 0;
    // When both handles are present the bitmap wins.
    bool metafile = pic->metafile && !pic->dib;
    rec->object = metafile ? pic->metafile : pic->dib;
    int option = pic->sizeMode;
    if (metafile) {
        rec->sourceX = pic->boxLeft;
        rec->sourceY = pic->boxTop;
        // For pictures widthLimit and wrapMode carry the source's width and height, not text
        // limits; the record type tells which meaning holds.
        rec->widthLimit = abs(pic->boxRight) + abs(pic->boxLeft);
        rec->wrapMode = abs(pic->boxBottom) + abs(pic->boxTop);
        if (option == 0) {
            rec->type = PrintRecMetafileCropped;
            // Only a positive offset moves the picture's place on the page. cropX and cropY keep
            // the sign, so a negative offset still reaches the drawer.
            rec->x = pic->xOffset > 0 ? pic->xOffset * sx / 1000 : 0;
            if (pic->yOffset > 0) rec->baseline += pic->yOffset * sy / 1000;
            rec->cropX = pic->xOffset * sx / 1000;
            rec->cropY = pic->yOffset * sy / 1000;
            rec->viewWidth = pic->ownWidth * sx / 1000;
            rec->viewHeight = pic->ownHeight * sy / 1000;
        } else {
            rec->type = option == 1 ? PrintRecMetafileStretched : PrintRecMetafileAspect;
        }
    } else if (option == 0) {
        rec->type = PrintRecBitmap;
        rec->x = pic->xOffset > 0 ? pic->xOffset * sx / 1000 : 0;
        if (pic->yOffset > 0) rec->baseline += pic->yOffset * sy / 1000;
        int32_t vw = 0, vh = 0;
        PictureVisibleSize(pic, &vw, &vh);
        rec->widthLimit = vw;
        rec->wrapMode = vh;
        // A negative offset cuts into the source instead of moving the target: xOffset -12 gives
        // sourceX 12 and x 0, while +12 gives sourceX 0 and a scaled x.
        rec->sourceX = pic->xOffset < 0 ? -pic->xOffset : 0;
        rec->sourceY = pic->yOffset < 0 ? -pic->yOffset : 0;
    } else {
        rec->type = option == 1 ? PrintRecBitmapStretched : PrintRecBitmapAspect;
        if (auto bi = pic->dib ? (const BITMAPINFOHEADER*)GlobalLock((HGLOBAL)(UINT_PTR)pic->dib) : nullptr) {
            rec->widthLimit = bi->biWidth;
            // A top-down bitmap has a negative biHeight, and the record needs the plain number of
            // rows.
            rec->wrapMode = bi->biHeight < 0 ? -bi->biHeight : bi->biHeight;
            GlobalUnlock((HGLOBAL)(UINT_PTR)pic->dib);
        }
    }
    BlockUnlock(heap, sr.object);
    return rec;
}

// Serves line drawings and embedded objects. A drawing places its whole height above the baseline
// and reports the line's height; an object uses only its above part for the baseline and reports
// its own height.
PrintOutputRecord* ObjectItem(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* info,
                              PrintRun* run, const TextLine& line, const StyleRun& sr, BlockRef runRef, bool drawing) {
    int32_t width = MeasuredWidth(ts, inst, heap, info, run, line, sr, runRef);
    PrintOutputRecord* rec = NewRecord(run, 0);
    if (!rec) return nullptr;
    run->item = (uint16_t)(run->item + (sr.wStyleLen ? sr.wStyleLen : 1));
    rec->type = drawing ? PrintRecLines : PrintRecObject;
    rec->width = width;
    auto object = (const ObjectMetrics*)BlockLock(heap, sr.object);
    if (!object) return rec;
    const int32_t sy = kvconv::SafeScale((int32_t)info->scaleY);
    int32_t h;
    if (drawing) {
        h = (int32_t)((int64_t)(object->above + object->below) * sy / 1000);
        rec->height = (int32_t)run->lineHeight;
    } else {
        h = (int32_t)((int64_t)object->above * sy / 1000);
        rec->height = h + (int32_t)((int64_t)object->below * sy / 1000);
        rec->widthLimit = object->width;
        rec->wrapMode = object->above + object->below;
        // For an object this field carries the handle of its block, not a width array, so it must
        // be read by record type.
        rec->advances = sr.object;
    }
    rec->baseline = (int32_t)run->lineAscent > h ? (int32_t)run->lineAscent - h : 0;
    BlockUnlock(heap, sr.object);
    return rec;
}

// Walks forward from the cursor's line as pagination lays a group, without
// changing a line: where the page must break before the group, if anywhere.
int FindPageBreak(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                  PrintRun* run) {
    // Starts at the height already used and adds line heights until the page overflows, a page
    // break comes or the group ends. With a body of 1000, 900 used and lines of 60, the first
    // reaches 960 and the second would reach 1020, so the break is set before groupStart. Returns
    // 1 for overflow, 3 for a page break line, 4 when GetObjectName asks for a break, and 0
    // otherwise.
    const uint32_t bodyHeight = (uint32_t)(run->body.bottom - run->body.top);
    uint32_t y = run->used;
    BlockRef ref = run->line, groupStart = run->line;
    uint32_t number = run->lineNumber;
    uint8_t level = run->groupLevel;
    int result = 0;
    TextLine m;
    for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
        if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &m)) break;
        uint32_t h;
        uint16_t extra, ascent;
        TextLine copy = m;
        CalcLineMetrics(ts, inst, heap, printer, &copy, &h, &extra, &ascent);
        if ((uint64_t)y + h > bodyHeight && h <= bodyHeight) {
            // With nothing on the page yet, moving the group to a new page would gain no room, so
            // no break is noted.
            if (run->used > 0) {
                run->breakLine = groupStart;
                run->hasBreakLine = true;
            }
            result = 1;
            break;
        }
        if (m.flags & LinePageBreak) {
            if (!IsLastLine(ref.block, ref.offset)) {
                // The line carrying the break still belongs to this page, so the break is noted at
                // the line after it.
                run->breakLine = BlockRef{m.nextBlock, m.nextOffset};
                run->hasBreakLine = true;
            }
            result = 3;
            break;
        }
        y += h;
        if (IsLastLine(ref.block, ref.offset)) break;
        BlockRef next{m.nextBlock, m.nextOffset};
        TextLine n;
        if (!ReadLine(ts, inst, heap, next.block, next.offset, &n)) break;
        ref = next;
        ++number;
        if (n.kind == 4) level = n.level;
        else if (n.kind == 3) break;
        else if ((n.kind == 1 || n.kind == 6) && n.level >= 1) {
            if (GetObjectName(window, ts, inst, heap, next, number, 1)) {
                run->breakLine = next;
                run->hasBreakLine = true;
                result = 4;
                break;
            }
            // A head whose level is not above the current one closes the group. A higher level
            // starts a nested group, and a later overflow then breaks before that head, not before
            // the outer one.
            if (n.level <= level) break;
            level = n.level;
            groupStart = next;
        }
    }
    // Remembers where the walk stopped. PrintNextRecord does not walk again until the cursor gets
    // there, so lines already examined are not measured at every head.
    run->reached = ref;
    run->hasReached = true;
    return result;
}

// Leaves the line cursor where it is: the next call tries the same line again with the y that the
// drawer has set by then.
PrintOutputRecord* PageEndRecord(PrintRun* run) {
    PrintOutputRecord* rec = NewRecord(run, 0);
    if (rec) rec->type = PrintRecPageEnd;
    return rec;
}

}  // namespace

// Returns null when there is no run and none was asked for, or when memory runs out. A new run is
// all zero and therefore closed.
PrintRun* EditorPrintRun(EditInstance* inst, bool make) {
    if (!inst->printOutput && make) inst->printOutput = calloc(1, sizeof(PrintRun));
    return (PrintRun*)inst->printOutput;
}

// Can be called at the end of a print run and at the end of a job setup: it does nothing while the
// other still holds the run, and the later of the two frees it. Pointers to the run are dead
// afterwards.
void ReleasePrintRun(EditInstance* inst) {
    PrintRun* run = (PrintRun*)inst->printOutput;
    if (!run || run->open || (run->jobFlags & PrintJobDialog)) return;
    FreeOutputRecord(run);
    free(run->advances);
    free(run);
    inst->printOutput = nullptr;
}

bool AllocOutputRecord(PrintRun* run) { return NewRecord(run, 0) != nullptr; }

// Whoever deletes a text record's font earlier must set object to 0, or it is deleted a second
// time here.
void FreeOutputRecord(PrintRun* run) {
    if (!run->recordBlock) return;
    if (run->record) {
        // A text record that was never drawn still owns its font.
        if (run->record->type == PrintRecText && run->record->object)
            DeleteObject((HGDIOBJ)(UINT_PTR)run->record->object);
        GlobalUnlock(run->recordBlock);
    }
    GlobalFree(run->recordBlock);
    run->recordBlock = nullptr;
    run->record = nullptr;
}

// Puts the cursor at the start of run->line and works out that line's height, ascent, indent and
// alignment. It has to run again whenever run->line changes or a partly emitted line is to start
// over. If the line cannot be read, the old values stay.
void BeginPageLayout(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run) return;
    TextLine line;
    if (!ReadLine(ts, inst, heap, run->line.block, run->line.offset, &line)) return;
    int32_t first, left, right;
    int paraStart = 0;
    LineIndents(ts, inst, heap, &line, &first, &left, &right, &paraStart);
    run->indent = paraStart ? first : left;
    run->item = 0;
    run->x = 0;
    run->alignOffset = 0;
    run->run = BlockRef{line.firstRunBlock, line.firstRunOffset};
    TextLine copy = line;
    CalcLineMetrics(ts, inst, heap, printer, &copy, &run->lineHeight, &run->lineExtra, &run->lineAscent);
    run->justified = false;
    if (line.UsedLen > 0) {
        uint16_t align = line.flags & LineAlignMask;
        if (align == LineAlignJustify && !EndsParagraph(line)) {
            // The blanks of a justified line share its free space.
            if (auto text = (const uint8_t*)BlockLock(heap, line.text)) {
                CalcJustifySpaces(ts, inst, heap, printer, &line, text);
                BlockUnlock(heap, line.text);
                // The table belongs to the text store and describes one line at a time, so it must
                // still hold this line's blanks while TextItem emits its runs.
                run->justified = ts->justifyTable && ts->justifyTable[0].offset > 0;
            }
        }
        if (align == LineAlignRight || align == LineAlignCentre) {
            int32_t offset = 0;
            // Lays out the whole line to find its free space: an indent of 100 with an offset of
            // 350 starts the line at 450. The offset is also kept by itself, because tabs are
            // measured without it.
            int32_t end = LayoutLineForPrint(ts, inst, heap, printer, run->line, &line, 0, line.UsedLen, &offset);
            (void)end;
            run->alignOffset = offset;
            run->x = run->indent + offset;
        } else {
            run->x = run->indent;
        }
    }
}

// Returns the next record, or null at the end of the text, after a cancel, past the last page or
// on failure. The steps go from page to line to item, so that page ends are decided before a
// line's first item is built. The record stays the run's property and lasts until the next call.
PrintOutputRecord* PrintNextRecord(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                                   const PrinterInfo* printer, const PrintRequest* request) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !run->open) return nullptr;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    // 1. Nothing left.
    if (run->lineNumber >= run->lineCount) return nullptr;
    // A cancel stops the stream only for jobs that run with the printing dialog.
    if ((run->jobFlags & PrintJobDialog) && PrintCancelled()) return nullptr;
    if (request && request->lastPage && run->page > request->lastPage) return nullptr;
    // 2. Where the drawer left the page.
    if (run->record) run->used = (uint32_t)(run->record->y < 0 ? 0 : run->record->y);
    TextLine line;
    if (!ReadLine(ts, inst, heap, run->line.block, run->line.offset, &line)) return nullptr;
    const bool lastLine = IsLastLine(run->line.block, run->line.offset);
    const uint32_t bodyHeight = (uint32_t)(run->body.bottom - run->body.top);
    // 3. The page is full.
    if (run->item == 0 && (uint64_t)run->lineHeight + run->used > bodyHeight && run->lineHeight <= bodyHeight &&
        run->used > 0 && !(lastLine && line.UsedLen <= 1)) {
        // With a body of 1000 and 960 used, a line of 60 gets here; a line taller than the body
        // does not, as no page would ever hold it. This page end also fulfils a break noted for
        // the same line, which would otherwise eject a further page.
        if (run->hasBreakLine && SameRef(run->breakLine, run->line)) run->hasBreakLine = false;
        return PageEndRecord(run);
    }
    // 4. A group head asks the parent, and may move to the next page.
    if (run->item == 0 && line.level != 0 && (line.kind == 1 || line.kind == 6) &&
        !(run->hasBreakLine && SameRef(run->breakLine, run->line) && run->used == 0)) {
        run->groupLevel = line.level;
        // The used > 0 test ends the repetition: the head is asked about again on the new page,
        // and an empty page must not be ejected for it.
        if (GetObjectName(window, ts, inst, heap, run->line, run->lineNumber, 1) && run->used > 0)
            return PageEndRecord(run);
        if (!run->hasReached || SameRef(run->reached, run->line)) FindPageBreak(window, ts, inst, heap, printer, run);
        if (run->hasBreakLine && SameRef(run->breakLine, run->line) && run->used > 0) {
            run->hasBreakLine = false;
            return PageEndRecord(run);
        }
    }
    // 5. The end of the line's runs.
    if (run->run.offset == 0 || line.UsedLen <= (lastLine ? 1 : 0) || (run->item >= line.UsedLen && !lastLine)) {
        // The last line closes the stream without a line-end record, unless it carries a page
        // break, which still has to eject its page.
        if (lastLine && !(line.flags & LinePageBreak)) return nullptr;
        if (run->hasReached && SameRef(run->reached, run->line)) run->hasReached = false;
        PrintOutputRecord* rec = NewRecord(run, 0);
        if (!rec) return nullptr;
        // Must be stored before BeginPageLayout below replaces lineHeight with that of the next
        // line.
        rec->height = (int32_t)run->lineHeight;
        if (line.flags & LinePageBreak) {
            rec->type = PrintRecPageEnd;
            run->hasBreakLine = false;
        } else {
            rec->type = PrintRecLineEnd;
        }
        ++run->lineNumber;
        // The next printed line.
        TextLine next = line;
        BlockRef ref = run->line;
        for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
            if (IsLastLine(ref.block, ref.offset)) {
                run->lineNumber = run->lineCount;
                break;
            }
            ref = BlockRef{next.nextBlock, next.nextOffset};
            if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &next)) break;
            if (!Skipped(inst, next)) break;
            ++run->lineNumber;
            if (IsLastLine(ref.block, ref.offset)) {
                run->lineNumber = run->lineCount;
                break;
            }
        }
        run->line = ref;
        if (run->lineNumber < run->lineCount) BeginPageLayout(ts, inst, heap, printer);
        inst->printPosWord = run->item;
        inst->printPosLong = run->lineNumber;
        return run->record;
    }
    // 6. One item of the line.
    StyleRun* rp = RunCacheGet(ts, heap, inst, run->run.block, run->run.offset);
    if (!rp) return nullptr;
    // Copied out, so nothing below depends on how long the cache keeps this entry.
    StyleRun sr = *rp;
    BlockRef runRef = run->run;
    bool lastRun = sr.nextOffset == 0;
    PrintOutputRecord* rec = nullptr;
    switch (sr.type) {
    case RunText:
    case RunText2: rec = TextItem(ts, inst, heap, run, line, sr, lastRun); break;
    case RunTab: {
        int32_t width = MeasuredWidth(ts, inst, heap, &info, run, line, sr, runRef);
        rec = NewRecord(run, 0);
        if (rec) {
            // A tab prints nothing; its record only moves x by the measured width.
            rec->type = PrintRecBlank;
            rec->width = width;
            rec->height = (int32_t)run->lineHeight;
        }
        run->item = (uint16_t)(run->item + (sr.wStyleLen ? sr.wStyleLen : 1));
        break;
    }
    case RunLineDrawing: rec = ObjectItem(ts, inst, heap, &info, run, line, sr, runRef, true); break;
    case RunPicture: rec = PictureItem(ts, inst, heap, &info, run, line, sr, runRef); break;
    case RunObject: rec = ObjectItem(ts, inst, heap, &info, run, line, sr, runRef, false); break;
    case RunMark3:
    case RunMark4:
        // Marks take up characters in the line but no width, so only the column moves on.
        rec = NewRecord(run, 0);
        if (rec) rec->type = PrintRecBlank;
        run->item = (uint16_t)(run->item + sr.wStyleLen);
        break;
    // Every type not named above is taken as a field, so a new run type needs its own case or its
    // object would be read as a FieldObject.
    default: rec = FieldItem(ts, inst, heap, run, sr); break;
    }
    if (!rec) return nullptr;
    rec->runType = sr.type;
    // The look-ahead ends here, so the next group head makes a new one.
    if (run->hasReached && SameRef(run->reached, run->line)) run->hasReached = false;
    if (run->hasBreakLine && SameRef(run->breakLine, run->line) && run->used > 0) {
        // The line goes to the next page whole.
        run->hasBreakLine = false;
        // The item just built has already moved the column, so the line is set back to its start
        // and the item dropped, along with its font if it is text. Clearing the break first keeps
        // the line from being sent on once more.
        BeginPageLayout(ts, inst, heap, printer);
        FreeOutputRecord(run);
        return PageEndRecord(run);
    }
    // Item builders give x relative to the item. A field with x 150 and width 400 at run x 300 is
    // drawn at 450, and the next item starts at 700: the inner shift does not add to the advance.
    rec->x += run->x;
    rec->baseline += run->lineExtra;
    run->x += rec->width;
    run->run = BlockRef{sr.nextBlock, sr.nextOffset};
    inst->printPosWord = run->item;
    inst->printPosLong = run->lineNumber;
    return rec;
}

// Tells the parent what stands at the cursor's line through LXN_RUNINFO: a code, the item type and
// a text. Only the line's first style run is looked at, whatever column the cursor has reached,
// and the last line is not reported.
void GetRunText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !run->open || IsLastLine(run->line.block, run->line.offset)) return;
    TextLine line;
    if (!ReadLine(ts, inst, heap, run->line.block, run->line.offset, &line)) return;
    int32_t code = -1;
    uint16_t itemType = 0;
    bool typeSet = true;
    std::string text;
    // These kinds report code 13 and their paragraph text in place of a style run, and the type
    // sent is then the editor's notifyItemType.
    if (line.kind == 1 || line.kind == 4 || line.kind == 6) {
        code = 13;
        typeSet = false;
        if ((line.flags & LineHasParaText) && line.paraText) {
            if (auto p = (const uint8_t*)BlockLock(heap, line.paraText)) {
                auto header = (const HeapBlockHeader*)(p - sizeof(HeapBlockHeader));
                // The block's own header gives its size, and that bounds the stored length. The
                // text follows 4 bytes, the first two being the length with the low byte first: 5
                // and 0 mean 5 characters, but a capacity of 7 allows only 3.
                uint32_t capacity = header->size > sizeof(HeapBlockHeader) ? header->size - sizeof(HeapBlockHeader) : 0;
                uint32_t n = capacity >= 4 ? (uint32_t)(p[0] | p[1] << 8) : 0;
                if (capacity >= 4 && n > capacity - 4) n = capacity - 4;
                text.assign((const char*)p + 4, n);
                BlockUnlock(heap, line.paraText);
            }
        }
    } else if (StyleRun* rp = RunCacheGet(ts, heap, inst, line.firstRunBlock, line.firstRunOffset)) {
        StyleRun sr = *rp;
        itemType = sr.type;
        switch (sr.type) {
        case RunText:
        case RunText2:
            code = 0;
            if (auto t = (const uint8_t*)BlockLock(heap, line.text)) {
                uint32_t n = sr.wStyleLen < line.UsedLen ? sr.wStyleLen : line.UsedLen;
                text.assign((const char*)t, n);
                BlockUnlock(heap, line.text);
            }
            break;
        case RunTab: code = 3; break;
        case RunLineDrawing: code = 5; break;
        case RunPicture:
            code = 4;
            if (auto pic = (const PictureObject*)BlockLock(heap, sr.object)) {
                // A picture at its own size reports 4, one with any positive sizeMode 8.
                if (pic->sizeMode > 0) code = 8;
                BlockUnlock(heap, sr.object);
            }
            break;
        default:
            // Objects and fields share code 6, but only types from RunFieldFirst on carry text. A
            // type below RunObject that has no case keeps code -1.
            if (sr.type >= RunObject) {
                code = 6;
                if (sr.type >= RunFieldFirst) {
                    if (auto field = (const FieldObject*)BlockLock(heap, sr.object)) {
                        text.assign(FieldOwnText(field), FieldOwnTextLength(field));
                        BlockUnlock(heap, sr.object);
                    }
                }
            }
            break;
        }
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (char* out = block ? (char*)GlobalLock(block) : nullptr) {
        memcpy(out, text.data(), text.size());
        out[text.size()] = 0;
        GlobalUnlock(block);
    }
    // The parent must copy the text during this call, because the block is freed right after it.
    // The length passed includes the closing zero.
    NotifyParent(window, LXN_RUNINFO, inst, (uint32_t)code, (uint32_t)(UINT_PTR)block, (uint32_t)text.size() + 1,
                 typeSet ? itemType : inst->notifyItemType, line.kind, line.level);
    if (block) GlobalFree(block);
}
