// Line painting.
//
// A line is painted from the first character at the paint rectangle's left
// edge to the first item past its right edge; items outside are neither
// measured nor drawn.  Fonts are made per item through the host's font
// service and deleted after it.
#include "editor/line_paint.h"
#include "editor/object_frame.h"
#include "store/picture_render.h"
#include "editor/caret_display.h"
#include <cstdlib>
#include <cstring>
#include "editor/draw_prims.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/notify.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/host_services.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/utilities.h"

namespace {

// Upper bound on the items walked in one line, so that a chain of runs linking back on itself ends
// instead of hanging the paint. PaintLine just stops there; PutLineInputs reports failure.
constexpr uint32_t kMaxRuns = 0x10000;
constexpr uint32_t kMaxLines = 0x7FFFFFFF;

// Painting, scrolling and recording take a line's height from this sum, so the tops they work out
// for the lines below agree. An ascent of 12 and a descent of 4 give a band of 16.
int32_t BandHeight(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }
bool IsTextType(uint16_t t) { return t == RunText || t == RunText2; }

// The vertical shift of superscript (up) and subscript (down) text.
int32_t ScriptShift(const FontRecord* f, uint8_t style) {
    // With an ascent of 16 and an internal leading of 3 the shift is 16 / 2 - 3 = 5: superscript
    // gets -5, which is up because y grows downwards, and subscript gets 5. When both style bits
    // are set, superscript wins.
    const PackedTextMetric& tm = f->half[kFontScreen].tm;
    int32_t s = tm.tmAscent / 2 - tm.tmInternalLeading;
    if (style & RunSuperscript) return -s;
    if (style & RunSubscript) return s;
    return 0;
}

// The last item of a line reaches to the rectangle's right edge.
int32_t ItemRight(const PaintItemArgs* a, int32_t width) {
    if (a->last) return a->paint->right;
    // The sum is made in 64 bits, so a large x plus a large width cannot wrap to a negative edge
    // before it is limited. With x 100, width 50 and a paint edge of 120, the result is 120.
    int64_t r = (int64_t)a->x + width;
    return r > a->paint->right ? a->paint->right : (int32_t)r;
}

void FillBandWith(const PaintItemArgs* a, int32_t left, int32_t right, HBRUSH brush) {
    // The band has the line's full height, and IntersectRects then cuts it to the paint rectangle
    // in place. An item wholly outside leaves an empty band, and nothing is filled.
    RECT band = {left, a->lineY, right, a->lineY + BandHeight(*a->line)};
    IntersectRects(a->paint, &band);
    if (band.right > band.left && band.bottom > band.top) FillLineBackground(a->dc, &band, a->inst, brush);
}
void FillBand(const PaintItemArgs* a, int32_t left, int32_t right) { FillBandWith(a, left, right, a->brush); }

// The object's top: its ascent stands on the line's base line.
int32_t ObjectTop(const PaintItemArgs* a, uint16_t above) {
    // The test comes before the subtraction because an object can be taller than the line's
    // ascent; it then starts at the line's top. With an ascent of 20 and an object reaching 15
    // above the base line, the top is lineY + 5.
    return a->line->ascent > above ? a->lineY + (a->line->ascent - above) : a->lineY;
}

// Clips output to the paint rectangle inside the view; the previous clip is
// given back by RestoreClip.
HRGN ClipToView(const PaintItemArgs* a) {
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the DC has a clip region. For no region, or on failure, the
    // result is null, which RestoreClip hands to SelectClipRgn to remove clipping altogether. Each
    // call needs its RestoreClip, or the narrowed clip stays on the DC and the region leaks.
    if (saved && GetClipRgn(a->dc, saved) != 1) {
        DeleteObject(saved);
        saved = nullptr;
    }
    RECT view = {0, 0, a->inst->viewWidth, a->inst->viewHeight};
    RECT r = *a->paint;
    IntersectRects(&view, &r);
    IntersectClipRect(a->dc, r.left, r.top, r.right, r.bottom);
    return saved;
}
void RestoreClip(HDC dc, HRGN saved) {
    // SelectClipRgn works with a copy of the region, so the saved handle still belongs to this
    // code and has to be deleted here.
    SelectClipRgn(dc, saved);
    if (saved) DeleteObject(saved);
}

void ObjectPrinter(const PaintItemArgs* a, PrinterInfo* info) { MeasurePrinterInfo(a->inst, a->printer, info); }

// The paragraph mark 0xB6 drawn after (or at) x in the item's font.
void DrawParaMark(HDC dc, const RECT* paint, const TextLine& line, int32_t x, int32_t y, const FontRecord* font,
                  COLORREF back) {
    // The font passed in serves for its metrics alone; the caller must already have selected the
    // matching GDI font. Taking the font's ascent from the line's ascent puts the mark on the same
    // base line as the text beside it.
    const PackedTextMetric& tm = font->half[kFontScreen].tm;
    char mark = (char)0xB6;
    COLORREF old = SetBkColor(dc, back);
    ExtTextOutA(dc, x, y + line.ascent - tm.tmAscent, ETO_CLIPPED, paint, &mark, 1, nullptr);
    SetBkColor(dc, old);
}

}  // namespace

// Both widths are zeroed first, so a painter that returns early, for want of a font or a field,
// leaves the next item at the same x. The equality tests come before the open-ended test for
// fields, which takes each type from RunFieldFirst upwards.
void PaintItem(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    *width = 0;
    *printerWidth = 0;
    uint16_t t = a->run->type;
    if (IsTextType(t)) PaintTextRun(a, width, printerWidth);
    else if (t == RunTab) PaintTab(a, width, printerWidth);
    else if (t == RunLineDrawing) PaintLineDrawing(a, width, printerWidth);
    else if (t == RunPicture) PaintPicture(a, width, printerWidth);
    else if (t == RunObject) PaintReservedObject(a, width, printerWidth);
    else if (t >= RunFieldFirst) PaintInputField(a, width, printerWidth);
    // Types 3 and 4 draw nothing and have no width.
}

// Measures the run first and draws from the result: the measuring gives the number of characters
// to draw, the widths handed back to PaintLine, and the advances left in the text store's buffer.
// Without a font record nothing is drawn and the width stays 0.
void PaintTextRun(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    if (!a->font) return;
    EditInstance* inst = a->inst;
    uint16_t count = 0, breakPos = 0, decimalPos = 0;
    int32_t sw = 0, pw = 0, ds = 0, dp = 0;
    MeasureTextItem(a->ts, inst, a->font, a->x, a->printerX, a->line, a->run, a->text, a->start, a->count,
                    a->paint->right, &sw, &pw, &count, &breakPos, &ds, &dp, &decimalPos, 0, 0, MeasureAdvances);
    *width = sw;
    *printerWidth = pw;
    // Each run is set on the line's common base line by its own ascent, so fonts of different
    // sizes line up; the script shift is added last. With a line ascent of 20 and a font ascent of
    // 14 the text's top is 6 below the line's top.
    int32_t y = a->lineY + a->line->ascent - a->font->half[kFontScreen].tm.tmAscent +
                ScriptShift(a->font, a->run->style);
    // Sideways the rectangle is the run's extent cut to the paint rectangle; up and down it is the
    // paint rectangle's full height, so the area above a small font is filled as well. It can turn
    // out empty, which the tests before filling and opaque output look for.
    RECT opaque = {a->x > a->paint->left ? a->x : a->paint->left, a->paint->top,
                   a->x + sw < a->paint->right ? a->x + sw : a->paint->right, a->paint->bottom};
    if (a->last && a->brush != (HBRUSH)GetStockObject(BLACK_BRUSH)) opaque.right = a->paint->right;
    const char* out = (const char*)a->text + a->start;
    char* shown = nullptr;
    if ((inst->flagsA & FlagA_SpacesShown) && count > 0) {
        // The spaces show as middle dots; the document's text stays as it is.
        shown = (char*)malloc(count);
        // If the copy cannot be allocated, the text is drawn with plain spaces rather than not at
        // all. The advances were measured on the real text, so putting in the dots moves nothing.
        if (shown) {
            memcpy(shown, out, count);
            for (uint16_t i = 0; i < count; ++i)
                if (shown[i] == ' ') shown[i] = (char)0xB7;
            out = shown;
        }
    }
    // These are the advances that MeasureTextItem has just produced. Using them as the dx array
    // keeps the glyphs in step with the measured width, at which PaintLine starts the next item.
    // Another measuring call placed before the output could overwrite the buffer.
    const INT* dx = a->ts->advanceBuffer;
    // With a background bitmap the background goes down first and the text is laid over it
    // transparently; opaque output would cover the bitmap with a flat colour. Without one, a
    // single opaque call fills and draws together.
    if (inst->backBitmap) {
        if (opaque.right > opaque.left) FillLineBackground(a->dc, &opaque, inst, a->brush);
        int oldMode = SetBkMode(a->dc, TRANSPARENT);
        ExtTextOutA(a->dc, a->x, y, ETO_CLIPPED, &opaque, out, count, dx);
        SetBkMode(a->dc, oldMode);
    } else if (opaque.right > opaque.left) {
        ExtTextOutA(a->dc, a->x, y, ETO_OPAQUE | ETO_CLIPPED, &opaque, out, count, dx);
    }
    free(shown);
}

void PaintTab(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    MeasureRequest rq;
    // The request is cleared as a whole, so the fields not set below, the results among them,
    // start at zero.
    memset(&rq, 0, sizeof rq);
    rq.ts = a->ts;
    rq.inst = a->inst;
    rq.heap = a->heap;
    rq.printer = a->printer;
    rq.ruler = a->ruler;
    // Tab stops are measured from the line's alignment base in document x.
    rq.screenX = a->x + a->inst->hOrigin - a->baseX;
    // The printer position runs beside the screen position and takes off its own base; unlike
    // screenX it has no scroll origin added. On screen, x 40 with hOrigin 100 and baseX 30 gives
    // 110.
    rq.printerX = a->printerX - a->basePrinterX;
    rq.run = a->runRef;
    rq.runRecord = a->run;
    rq.line = a->line;
    rq.text = a->text;
    rq.start = a->start;
    rq.charLimit = 1;
    rq.widthLimit = 0x7FFFFFFF;
    rq.decimalPos = kNoDecimal;
    rq.mode = MeasureWidths;
    MeasureTabItem(&rq);
    // A negative measured width counts as 0, so the next item never starts to the left of the tab.
    int32_t w = rq.screenWidth < 0 ? 0 : rq.screenWidth;
    *width = w;
    *printerWidth = rq.printerWidth;
    FillBand(a, a->x, ItemRight(a, w));
    EditInstance* inst = a->inst;
    // The start is compared with UsedLen before the text is indexed. The character must be
    // AnchorTab itself, so a tab run that stands for another anchor character gets its background
    // but no glyph.
    if ((inst->flagsA & FlagA_TabsShown) && a->start < a->line->UsedLen && a->text[a->start] == AnchorTab &&
        gTabGlyphBitmap && inst->tabGlyphWidth > 0) {
        int32_t gw = inst->tabGlyphWidth, gh = inst->tabGlyphHeight;
        int32_t top = a->lineY + BandHeight(*a->line) / 2 - gh / 2;
        HDC mem = CreateCompatibleDC(a->dc);
        if (mem) {
            HGDIOBJ old = SelectObject(mem, gTabGlyphBitmap);
            // When GDI copies a monochrome bitmap to a colour DC, it paints the bitmap's black
            // with the text colour and its white with the background colour. With black and white
            // set here, SRCAND draws the dark pixels and leaves the background under the light
            // ones.
            COLORREF oldText = SetTextColor(a->dc, RGB(0, 0, 0));
            COLORREF oldBack = SetBkColor(a->dc, RGB(255, 255, 255));
            // A tab at least as wide as the glyph shows it centred: width 40 and glyph 16 start it
            // at x + 12. A narrower tab shows the glyph's right end: width 10 copies its columns 6
            // to 15.
            if (w >= gw) BitBlt(a->dc, a->x + (w - gw) / 2, top, gw, gh, mem, 0, 0, SRCAND);
            else if (w > 0) BitBlt(a->dc, a->x, top, w, gh, mem, gw - w, 0, SRCAND);
            SetTextColor(a->dc, oldText);
            SetBkColor(a->dc, oldBack);
            // The shared glyph bitmap has to leave the memory DC before the DC goes, since a
            // bitmap can be selected into just one DC at a time and the next tab needs it again.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
}

void PaintLineDrawing(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    PrinterInfo info;
    ObjectPrinter(a, &info);
    auto obj = (const LineDrawingObject*)a->object;
    // The width is asked for before the test for a missing object, so PaintLine advances by what
    // the measuring reports whether or not there is anything to draw.
    MeasureObjectType5(a->inst, &info, (const ObjectMetrics*)obj, width, printerWidth);
    if (!obj) return;
    HRGN saved = ClipToView(a);
    // The background is filled before the segments, which are drawn straight on top of it; the
    // other order would wipe them out.
    FillBand(a, a->x, ItemRight(a, *width));
    HGDIOBJ oldPen = SelectObject(a->dc, GetStockObject(BLACK_PEN));
    int32_t top = ObjectTop(a, obj->above);
    BlockHandle seg = obj->firstSegment;
    // Walks the linked segments, locking one block at a time. The chain ends at a zero handle or
    // at a block that cannot be locked, and the guard ends a chain that loops.
    for (uint32_t guard = 0; seg && guard < 0x10000; ++guard) {
        auto s = (const LineSegment*)BlockLock(a->heap, seg);
        if (!s) break;
        if (s->hidden == 0) {
            // Segment ends are kept in printer units relative to the object's left top corner.
            // Each is scaled to screen pixels on its own and then moved by the item's x and the
            // object's top.
            int32_t x1 = kvconv::PrinterToScreen(s->x1, (int32_t)info.scaleX);
            int32_t y1 = kvconv::PrinterToScreen(s->y1, (int32_t)info.scaleY);
            int32_t x2 = kvconv::PrinterToScreen(s->x2, (int32_t)info.scaleX);
            int32_t y2 = kvconv::PrinterToScreen(s->y2, (int32_t)info.scaleY);
            MoveToEx(a->dc, a->x + x1, top + y1, nullptr);
            LineTo(a->dc, a->x + x2, top + y2);
        }
        // The link is read while the block is still locked; after BlockUnlock the pointer must not
        // be used.
        BlockHandle next = s->next;
        BlockUnlock(a->heap, seg);
        seg = next;
    }
    SelectObject(a->dc, oldPen);
    RestoreClip(a->dc, saved);
}

void PaintPicture(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    PrinterInfo info;
    ObjectPrinter(a, &info);
    auto obj = (const ObjectMetrics*)a->object;
    MeasureObjectType6(a->inst, &info, obj, width, printerWidth);
    if (!obj) return;
    HRGN saved = ClipToView(a);
    int32_t top = ObjectTop(a, obj->above);
    // The object stands on the base line, so parts of the band may lie free above and below it;
    // they are filled separately further down. With lineY 0, ascent 20, descent 10, above 15 and
    // below 5 the picture covers 5 to 25, leaving 0 to 5 and 25 to 30.
    int32_t bottom = top + obj->above + obj->below;
    // The picture's own place keeps what its renderer draws there; a pending
    // WM_PAINT does not draw it again.
    RECT place = {a->x, top, a->x + *width, bottom};
    ValidateRect(a->window, &place);
    RenderPicture(a->window, a->dc, a->inst, &place, (const PictureObject*)obj, a->x, top);
    int32_t bandTop = a->lineY, bandBottom = a->lineY + BandHeight(*a->line);
    if (top > bandTop) {
        RECT r = {a->x, bandTop, a->x + *width, top};
        IntersectRects(a->paint, &r);
        if (r.right > r.left && r.bottom > r.top) FillLineBackground(a->dc, &r, a->inst, a->brush);
    }
    if (bottom < bandBottom) {
        RECT r = {a->x, bottom, a->x + *width, bandBottom};
        IntersectRects(a->paint, &r);
        if (r.right > r.left && r.bottom > r.top) FillLineBackground(a->dc, &r, a->inst, a->brush);
    }
    if (a->last) FillBand(a, a->x + *width, a->paint->right);
    // The frame of a selected picture lies on the picture: drawn again with it.
    RECT overlap;
    if ((a->inst->flagsC & FlagC_ObjectFrame) && IntersectRect(&overlap, &place, &a->inst->objectFrameRect))
        ObjFrameDraw(a->dc, a->inst);
    // The clip is given back last, so the strips, the tail of the line and the frame stay inside
    // the paint rectangle and the view too.
    RestoreClip(a->dc, saved);
}

void PaintReservedObject(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    PrinterInfo info;
    ObjectPrinter(a, &info);
    auto obj = (const ObjectMetrics*)a->object;
    MeasureObjectType7(a->inst, &info, obj, width, printerWidth);
    if (!obj) return;
    uint32_t data = 0;
    // The 32-bit value lies directly behind the common metrics. It is copied out with memcpy
    // because that address need not be aligned for a 32-bit read.
    memcpy(&data, (const uint8_t*)obj + sizeof(ObjectMetrics), sizeof data);
    if (data) {
        // Whoever owns the object paints it.
        int32_t top = ObjectTop(a, obj->above);
        RECT place = {a->x, top, a->x + *width, top + obj->above + obj->below};
        // Taking the object's place out of the update region keeps a pending WM_PAINT from
        // covering what its owner draws. With a zero value nothing is validated, and in both cases
        // this function fills no background.
        ValidateRect(a->window, &place);
    }
}

void PaintInputField(const PaintItemArgs* a, int32_t* width, int32_t* printerWidth) {
    auto field = (const FieldObject*)a->object;
    if (!field) return;
    EditInstance* inst = a->inst;
    // The width is measured before any test of visibility, so a field that is not shown still
    // takes its room in the line and the items after it keep their places.
    MeasureFieldItem(a->ts, inst, a->heap, a->printer, a->run, field, a->font, width, printerWidth);
    RECT box = {a->x, a->lineY, a->x + *width, a->lineY + BandHeight(*a->line)};
    IntersectRects(a->paint, &box);
    // An empty box means that the field lies outside the paint rectangle. If it is the line's last
    // item, the rest of the line still has to be filled, with the line's own brush and not the
    // field's shading.
    if (box.right <= box.left || box.bottom <= box.top) {
        if (a->last) FillBandWith(a, a->x + *width, a->paint->right, a->lineBrush);
        return;
    }
    uint16_t flags = field->flags;
    if (!(flags & FieldVisible) && !(inst->flagsA & FlagA_InvisibleFieldsShown)) {
        FillBandWith(a, a->x, ItemRight(a, *width), a->lineBrush);
        return;
    }
    // An invisible field that the view is told to show gets a dotted frame filled with the item's
    // brush, and its text is drawn grey further down. If no pen can be made, the frame uses the
    // pen already in the DC.
    if (!(flags & FieldVisible)) {
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = pen ? SelectObject(a->dc, pen) : nullptr;
        HGDIOBJ oldBrush = SelectObject(a->dc, a->brush);
        Rectangle(a->dc, box.left, box.top, box.right, box.bottom);
        SelectObject(a->dc, oldBrush);
        if (pen) {
            // The old pen goes back first, because GDI does not delete a pen that is still
            // selected into a DC.
            SelectObject(a->dc, oldPen);
            DeleteObject(pen);
        }
    }
    // The text: its own, or the data text of the field table.
    const char* text = nullptr;
    uint32_t length = 0;
    BlockHandle data = 0;
    const char* locked = nullptr;
    // A field that shows data still uses its own text while field names are switched on. Otherwise
    // the data block is locked here and stays locked until the drawing is over, because text
    // points straight into it.
    if (!(flags & FieldShowsData) || (inst->flagsA & FlagA_FieldNamesShown)) {
        text = FieldOwnText(field);
        length = field->textLen;
    } else {
        data = FieldDataHandle(a->ts, inst, a->run->type);
        locked = data ? (const char*)BlockLock(a->heap, data) : nullptr;
        if (locked) {
            text = locked;
            // The length stops at 65535 even when no terminating zero has been found by then.
            length = (uint32_t)strnlen(locked, 0xFFFF);
        }
    }
    const FontRecord* font = a->font;
    int32_t tx = a->x;
    // Alignment value 1 sets the text against the field's right edge: with a width of 100 and
    // character widths adding up to 60 it starts at x + 40. Text wider than the field starts left
    // of x, and the box cuts it off. A data field without a width limit skips this.
    if (font && text && (flags & FieldAlignMask) == 1 && !((flags & FieldShowsData) && !(flags & FieldWidthLimited))) {
        int32_t sum = 0;
        // The cast to an unsigned byte matters: where char is signed, a character from 0x80 up
        // would otherwise index in front of the width table.
        for (uint32_t i = 0; i < length; ++i) sum += font->half[kFontScreen].widths[(uint8_t)text[i]];
        tx = a->x + *width - sum;
    }
    int32_t ty = a->lineY;
    if (font) ty += a->line->ascent - font->half[kFontScreen].tm.tmAscent + ScriptShift(font, field->style);
    bool rightAligned = tx != a->x;
    // In this view a field that shows no data is drawn as its number instead of its text. The test
    // comes first and so overrides wrapping, alignment and the grey drawing of invisible fields.
    if (!(flags & FieldShowsData) && (inst->flagsD & FlagD_FieldViewFlag2)) {
        char number[16];
        LongToText(number, field->number);
        ExtTextOutA(a->dc, a->x, ty, ETO_OPAQUE | ETO_CLIPPED, &box, number, (UINT)strlen(number), nullptr);
    } else if (font && text && (flags & FieldMultiLine) &&
               !((flags & FieldShowsData) && (inst->flagsA & FlagA_FieldNamesShown))) {
        const PackedTextMetric& tm = font->half[kFontScreen].tm;
        DrawWrappedText(inst, font, *width, *printerWidth, a->dc, a->x, ty, ETO_OPAQUE | ETO_CLIPPED, &box, text,
                        (int)length, tm.tmAscent + tm.tmDescent, !(flags & FieldVisible), rightAligned);
    } else if (flags & FieldVisible) {
        // The call is made even when there is no text: opaque output of zero characters still
        // fills the box with the background colour PaintLine has set, so an empty field does not
        // keep old pixels.
        ExtTextOutA(a->dc, tx, ty, ETO_OPAQUE | ETO_CLIPPED, &box, text ? text : "", text ? length : 0, nullptr);
    } else if (text && length > 0) {
        DrawGrayText(a->dc, tx, ty, ETO_CLIPPED, &box, text, (int)length, nullptr);
    }
    // Unlocking waits until the last output, since the text drawn above may be the locked block
    // itself. The test is on the lock and not on the handle, so a failed lock is not unlocked.
    if (locked) BlockUnlock(a->heap, data);
    if (a->last) FillBandWith(a, a->x + *width, a->paint->right, a->lineBrush);
}

// Asks OffsetFromX for the first character to draw, then walks the runs from there, adding each
// item's screen and printer widths to x and px. Page-break dots and the selection go on top at the
// end. Callers pass a rectangle cut to this line's band, while y stays the line's real top and may
// lie above it.
void PaintLine(HWND window, HDC dc, const RECT* paint, TextStore* ts, EditInstance* inst, PagedHeap* heap,
               EditSelection* sel, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset,
               const TextLine* lineIn, int32_t y, int32_t startX, uint32_t lineNumber, int32_t reserved,
               HBRUSH brush, COLORREF backColor) {
    (void)startX;
    (void)reserved;
    if (!(inst->flagsB & FlagB_MayDraw)) return;
    // The work is done on a copy, so what the helpers change through its address, such as in
    // preparing justified spaces, does not reach the caller's record.
    TextLine line = *lineIn;
    if (!LineIsVisible(inst, &line)) return;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    bool lastLine = IsLastLine(lineBlock, lineOffset);

    int32_t x = 0, px = 0, shift = 0, printerShift = 0;
    // One call gives the starting column together with its screen and printer positions and the
    // line's alignment shift in both units. The four positions belong together; a changed column
    // without a changed x and px would displace the rest of the line.
    uint16_t column = OffsetFromX(ts, inst, heap, &info, lineBlock, lineOffset, &line, paint->left, &x, &px,
                                  &shift, &printerShift, 1);
    // The paint rectangle begins past the line's text, so just the background is needed. The one
    // mark to draw here is that of an empty line; on a line with text the mark comes after its
    // last item, in the loop below.
    if (column >= line.UsedLen) {
        FillRightMargin(dc, paint, inst, &line, paint->left, y, brush);
        if ((inst->flagsA & FlagA_ParaMarksShown) && (line.flags & LineHardEnd) && line.UsedLen == 0 && !lastLine) {
            int32_t x0 = CalcCaretX(ts, inst, heap, &info, lineBlock, lineOffset, &line, 0);
            if (x0 >= 0) {
                if (line.flags & LineContinues) {
                    DrawMaskedGlyph(dc, paint, inst, &line, x0, y);
                } else if (StyleRun* rp = RunCacheGet(ts, heap, inst, line.firstRunBlock, line.firstRunOffset)) {
                    // The run is copied out, so nothing below depends on the cache pointer
                    // surviving the calls that follow.
                    StyleRun run = *rp;
                    uint16_t fi = (uint16_t)run.font;
                    uint8_t ci = run.color;
                    // Runs from RunLineDrawing upwards keep font and colour in the object's own
                    // header, so both are read from there. If the block cannot be locked, the
                    // run's own values stay in use.
                    if (run.type >= RunLineDrawing) {
                        if (auto head = (const ObjectMetrics*)BlockLock(heap, run.object)) {
                            fi = (uint16_t)head->font;
                            ci = head->color;
                            BlockUnlock(heap, run.object);
                        }
                    }
                    FontRecord* f = ts->fontTable ? ts->fontTable->LockRecord(fi) : nullptr;
                    if (f) {
                        HFONT font = HostCreateFont(f->half[kFontScreen].lf);
                        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
                        COLORREF oldText = SetTextColor(dc, ColorTableEntry(ts, inst, ci));
                        COLORREF oldBack = SetBkColor(dc, backColor);
                        char mark = (char)0xB6;
                        ExtTextOutA(dc, x0, y, ETO_CLIPPED, paint, &mark, 1, nullptr);
                        SetBkColor(dc, oldBack);
                        SetTextColor(dc, oldText);
                        if (font) {
                            SelectObject(dc, oldFont);
                            DeleteObject(font);
                        }
                        // The font record is released under the index it was locked with, and
                        // after the drawing that reads its metrics; fi must therefore not change
                        // between the two calls.
                        ts->fontTable->UnlockRecord(fi);
                    }
                }
            }
        }
    } else {
        uint16_t runStart = 0, rb = 0, ro = 0;
        FindStyleRun(ts, heap, &line, column, &runStart, &rb, &ro);
        // How far the first character lies inside its run. Column 12 in a run that starts at 10
        // gives 2, and the loop skips that many characters of its first item and of no other.
        uint16_t into = column > runStart ? (uint16_t)(column - runStart) : 0;
        // The ruler is locked once for the whole line, because the tab items read it through their
        // arguments. It is unlocked after the loop, even when the text could not be locked.
        const RulerList* ruler =
            ((line.flags & LineHasRuler) && line.rulerList) ? (const RulerList*)BlockLock(heap, line.rulerList)
                                                            : nullptr;
        const uint8_t* text = line.text ? (const uint8_t*)BlockLock(heap, line.text) : nullptr;
        if (text) {
            uint16_t align = line.flags & LineAlignMask;
            int32_t baseX = 0, basePrinterX = 0;
            if (align == LineAlignJustify) {
                // Only a line without a hard end is stretched, so a paragraph's last line keeps
                // its natural spaces. This has to come before the first item is measured, because
                // it prepares the line's copy that the measuring uses.
                if (!(line.flags & LineHardEnd)) CalcJustifySpaces(ts, inst, heap, &info, &line, text);
                if (x > 0) FillLeftMargin(dc, paint, inst, &line, x, y, brush);
            } else if (align == LineAlignLeft) {
                if (x > 0) FillLeftMargin(dc, paint, inst, &line, x, y, brush);
            } else {
                FillLeftMargin(dc, paint, inst, &line, x, y, brush);
                // On lines aligned neither left nor justified, the items start at a shifted
                // position while tab stops still count from the unshifted line. PaintTab subtracts
                // these two bases; they stay 0 for the other alignments.
                baseX = shift;
                basePrinterX = printerShift;
            }
            uint16_t pos = column;
            bool first = true;
            // Offset 0 ends the chain of runs. The guard covers a chain that never reaches it.
            for (uint32_t guard = 0; ro != 0 && guard < kMaxRuns; ++guard) {
                StyleRun* rp = RunCacheGet(ts, heap, inst, rb, ro);
                if (!rp) break;
                StyleRun run = *rp;
                bool lastItem = run.nextOffset == 0;
                uint16_t itemLen = StyleRunLength(&run);
                // For a run of 5 characters at 10 with painting from column 12, skip is 2 and
                // count 3, and pos then goes from 12 to 15. Later items are painted whole. The
                // limit below keeps count from wrapping under zero when into is larger than the
                // run.
                uint16_t skip = first ? into : 0;
                if (skip > itemLen) skip = itemLen;
                uint16_t count = (uint16_t)(itemLen - skip);
                void* object = nullptr;
                uint16_t fi = (uint16_t)run.font;
                uint8_t ci = run.color;
                if (run.type >= RunLineDrawing) {
                    object = BlockLock(heap, run.object);
                    if (object) {
                        fi = (uint16_t)((const ObjectMetrics*)object)->font;
                        ci = ((const ObjectMetrics*)object)->color;
                    }
                }
                FontRecord* f = ts->fontTable ? ts->fontTable->LockRecord(fi) : nullptr;
                // A host that gives no font does not stop the painting: the record still supplies
                // the metrics, and the text comes out in the font the DC already holds. A missing
                // record makes text runs draw nothing at all.
                HFONT font = f ? HostCreateFont(f->half[kFontScreen].lf) : nullptr;
                HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
                SetTextColor(dc, ColorTableEntry(ts, inst, ci));
                HBRUSH itemBrush = brush;
                COLORREF itemBack = backColor;
                // Shading changes the brush and colour of a visible field alone. The line's own
                // brush travels beside it as lineBrush, so the space behind a field at the line's
                // end is not shaded.
                if (run.type >= RunFieldFirst && object && (((const FieldObject*)object)->flags & FieldVisible) &&
                    (inst->flagsA & FlagA_FieldShading))
                    GetFieldBackgroundBrush(window, dc, inst, &itemBrush, &itemBack);
                // Opaque text output fills with the DC's background colour, while bands are filled
                // with the brush. Both have to be set for the same item, or its text cells and the
                // space around them would differ in colour.
                SetBkColor(dc, itemBack);

                PaintItemArgs a;
                a.window = window;
                a.dc = dc;
                a.paint = paint;
                a.ts = ts;
                a.inst = inst;
                a.heap = heap;
                // Items get the printer data resolved at the top of this function and not the
                // caller's pointer, which may be null, as it is when PaintMessage starts the
                // painting.
                a.printer = &info;
                a.x = x;
                a.printerX = px;
                a.baseX = baseX;
                a.basePrinterX = basePrinterX;
                a.text = text;
                a.start = (uint16_t)(pos + 0);
                a.count = count;
                a.ruler = ruler;
                a.run = &run;
                a.runRef = {rb, ro};
                a.line = &line;
                a.lineY = y;
                a.font = f;
                a.object = object;
                a.brush = itemBrush;
                a.backColor = itemBack;
                a.lineBrush = brush;
                a.last = lastItem;
                int32_t itemX = x;
                int32_t w = 0, pw = 0;
                PaintItem(&a, &w, &pw);
                x += w;
                px += pw;
                if (lastItem && (inst->flagsA & FlagA_ParaMarksShown) && (line.flags & LineHardEnd) && !lastLine) {
                    int32_t mx = x;
                    // The paragraph mark normally stands behind the last item. When that item is
                    // the column end anchor, it goes to the item's start instead, which is why
                    // itemX was kept before x moved on.
                    if (run.type == RunTab && pos < line.UsedLen && text[pos] == AnchorColumnEnd) mx = itemX;
                    if (line.flags & LineContinues) DrawMaskedGlyph(dc, paint, inst, &line, mx, y);
                    else if (f) DrawParaMark(dc, paint, line, mx, y, f, backColor);
                }
                if (font) {
                    // The old font is put back before the item's font is deleted, since GDI must
                    // not lose a font that is still selected. This also leaves the DC as it was
                    // for the next item.
                    SelectObject(dc, oldFont);
                    DeleteObject(font);
                }
                if (f) ts->fontTable->UnlockRecord(fi);
                if (object) BlockUnlock(heap, run.object);
                pos = (uint16_t)(pos + count);
                first = false;
                // The item that carries x past the right edge has been painted by now, so a partly
                // visible one is not lost. An item ending exactly on the edge does not stop the
                // loop, and one more is taken.
                if (lastItem || x > paint->right) break;
                rb = run.nextBlock;
                ro = run.nextOffset;
            }
            BlockUnlock(heap, line.text);
        }
        if (ruler) BlockUnlock(heap, line.rulerList);
    }
    if (line.flags & (LinePageBreak | LinePageStart)) DrawPageBreakLine(dc, paint, inst, &line, y);
    // The selection is inverted over pixels that are already there, so it has to come after the
    // text, the margins and the page-break dots. Anything drawn later in the band would show
    // uninverted.
    if (inst->flagsB & FlagB_Selection)
        InvertLineSelection(dc, paint, ts, inst, heap, sel, &info, lineBlock, lineOffset, &line, lineNumber);
}

void PaintLines(HWND window, const RECT* clip, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                EditSelection* sel, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset, int32_t y,
                int32_t startX, uint32_t lineNumber, int32_t reserved, int16_t mode) {
    if (!(inst->flagsB & FlagB_MayDraw)) return;
    // The range test takes PAINT_DOWN_FILL as the lowest and PAINT_ONE as the highest mode; a mode
    // added to the enumeration has to lie between the two to get through.
    if (mode < PAINT_DOWN_FILL || mode > PAINT_ONE) return;
    NoteViewDrawn();
    // The instance handle is taken before the first call that may notify the parent.
    // EditorStillAlive compares against it later, when inst itself may no longer be read.
    HGLOBAL handle = EditorInstanceHandle(window);
    // Hiding the caret is counted by Windows, so a return that leaves the window alive has to be
    // matched by ShowCaret. Without hiding, a caret drawn by inversion would leave its trace in
    // what is painted or scrolled here.
    HideCaret(window);
    // Whether the DC is borrowed is kept aside: a notification may free the instance.
    const bool borrowed = inst->outputDC != nullptr;
    HDC dc = borrowed ? inst->outputDC : GetDC(window);
    if (!dc) {
        ShowCaret(window);
        return;
    }
    HBRUSH brush = nullptr;
    COLORREF back = 0;
    GetBackgroundBrush(window, dc, inst, &brush, &back);
    // Asking for the background brush can run the parent's code, which may destroy the editor.
    // From here until this test has passed, neither inst nor its fields may be used, and the early
    // return keeps to that.
    if (!EditorStillAlive(window, handle)) {
        if (!borrowed) ReleaseDC(window, dc);
        return;
    }
    RECT area = {0, 0, inst->viewWidth, inst->viewHeight};
    if (clip) area = *clip;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);

    uint16_t b = lineBlock, o = lineOffset;
    TextLine line;
    if (mode == PAINT_DOWN_FILL || mode == PAINT_DOWN || mode == PAINT_ONE) {
        int32_t sx = startX;
        int32_t res = reserved;
        for (uint32_t guard = 0; guard < kMaxLines; ++guard) {
            if (y >= area.bottom || sx > area.right) break;
            if (!ReadLine(ts, inst, heap, b, o, &line)) break;
            int32_t h = BandHeight(line);
            // The rectangle is the line's band cut to the area, while y is passed on uncut. For a
            // line at y -5 with height 20 it runs from 0 to 15, and the text is still placed from
            // -5.
            RECT r = {sx > area.left ? sx : area.left, y, area.right, y + h};
            if (r.top < area.top) r.top = area.top;
            if (r.bottom > area.bottom) r.bottom = area.bottom;
            PaintLine(window, dc, &r, ts, inst, heap, sel, &info, b, o, &line, y, sx, lineNumber, res, brush, back);
            if (mode == PAINT_ONE) break;
            // A hidden line takes no height, so y stays, but the line number below still counts
            // it. PAINT_ONE leaves the loop before this point and so never fills the space under
            // the line.
            if (LineIsVisible(inst, &line)) y += h;
            if (IsLastLine(b, o)) {
                if (y < area.bottom) {
                    RECT rest = {area.left, y, area.right, area.bottom};
                    FillLineBackground(dc, &rest, inst, brush);
                }
                break;
            }
            b = line.nextBlock;
            o = line.nextOffset;
            ++lineNumber;
            // The starting x applies to the first line alone, where painting may begin behind text
            // that has not changed; the lines after it are painted from the view's left edge.
            sx = 0;
            res = 0;
        }
    } else if (mode == PAINT_SPLIT_SCROLL) {
        // The given line is the second part of a line just split at the
        // view's bottom: the part before it is painted, the view moves up
        // by what the new line needs, and the new line is painted.
        TextLine prev;
        if (ReadLine(ts, inst, heap, b, o, &line) && ReadLine(ts, inst, heap, line.prevBlock, line.prevOffset, &prev)) {
            int32_t h = BandHeight(line), h1 = BandHeight(prev), c = inst->caretLineY;
            int32_t vh = inst->viewHeight;
            RECT band = {area.left, y, area.right, y + h1};
            // The first part of the split line is painted before the scroll, which then carries
            // its pixels up with the rest. The line number is kept from wrapping below 0.
            PaintLine(window, dc, &band, ts, inst, heap, sel, &info, line.prevBlock, line.prevOffset, &prev, y, 0,
                      lineNumber > 0 ? lineNumber - 1 : 0, 0, brush, back);
            int32_t d = h;
            // With h 20, h1 20, caret line top 90 and view height 100, h1 + c is 110, so d becomes
            // 30 and k is 20 - 30 = -10. With h1 16 and c 80 the line fits: d stays 20 and k is
            // -4.
            if (h1 + c > vh) d = h + h1 + c - vh;
            // The new line's top after the scroll, relative to y: h1 - h, or
            // vh - h - c when the line before it reached below the view.
            int32_t k = h1 - d;
            RECT update = {0, 0, 0, 0};
            ScrollDC(dc, 0, -d, &area, &area, nullptr, &update);
            NotifyParent(window, LXN_VSCROLLED, inst, (uint32_t)area.top, (uint32_t)area.bottom, (uint32_t)-d);
            // The notification just sent hands control to the parent, which may close the editor.
            // The caret position and the view's top are changed only after this test, because both
            // are fields of the instance.
            if (!EditorStillAlive(window, handle)) {
                if (!borrowed && IsWindow(window)) ReleaseDC(window, dc);
                return;
            }
            int32_t paintY = y;
            if (k != 0) {
                // These positions move together. In the case of k -10 and d 30, the caret line
                // stands 10 higher in the view, its document position grows by 10, and the view's
                // top grows by 30. Changing one without the others would break later painting that
                // works from the caret line.
                inst->caretLineY += k;
                paintY += k;
                LongPosAddInt(&inst->caretLinePos, -k, &inst->caretLinePos);
            }
            LongPosAddInt(&inst->viewTop, d, &inst->viewTop);
            InvalidateRect(window, &update, FALSE);
            // The line is read again because the parent has had control since the first read, and
            // the copy may no longer match the document.
            if (ReadLine(ts, inst, heap, b, o, &line)) {
                RECT r2 = {area.left, paintY, area.right, paintY + h};
                PaintLine(window, dc, &r2, ts, inst, heap, sel, &info, b, o, &line, paintY, 0, lineNumber, 0, brush,
                          back);
                // With a background bitmap the following line is painted here as well, if the new
                // line ends above the view's bottom. Its rectangle reaches down to the bottom of
                // the view.
                if (inst->backBitmap && paintY + h < vh && !IsLastLine(b, o)) {
                    TextLine next;
                    if (ReadLine(ts, inst, heap, line.nextBlock, line.nextOffset, &next)) {
                        RECT r3 = {area.left, paintY + h, area.right, vh};
                        PaintLine(window, dc, &r3, ts, inst, heap, sel, &info, line.nextBlock, line.nextOffset,
                                  &next, paintY + h, 0, lineNumber + 1, 0, brush, back);
                    }
                }
            }
        }
    } else if (mode == PAINT_SPLIT_FITS) {
        // The caret line still fits: the lines above it are painted ending at
        // y, and the contents below move down by the caret line's height.
        TextLine caret, prev, prev2;
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &caret)) {
            // The lines above are painted in place; what lies from y down
            // moves down to make room for the caret line.
            const int32_t refY = y;
            // A previous link that leads to the document's last line is taken to mean that no line
            // stands above. Nothing is painted above either when y is already at the view's top.
            if (y > 0 && !IsLastLine(caret.prevBlock, caret.prevOffset) &&
                ReadLine(ts, inst, heap, caret.prevBlock, caret.prevOffset, &prev)) {
                int32_t h1 = BandHeight(prev);
                int32_t top = y - h1;
                RECT r = {area.left, top > 0 ? top : 0, area.right, y};
                PaintLine(window, dc, &r, ts, inst, heap, sel, &info, caret.prevBlock, caret.prevOffset, &prev, top, 0,
                          inst->caretLineNumber > 0 ? inst->caretLineNumber - 1 : 0, 0, brush, back);
                // A second line above is painted only when the first one leaves room. With y 50
                // and heights 20 and 40 the tops are 30 and -10; the second rectangle is cut to
                // start at 0 while the text is still placed from -10.
                if (y > h1 && ReadLine(ts, inst, heap, prev.prevBlock, prev.prevOffset, &prev2)) {
                    int32_t h2 = BandHeight(prev2);
                    RECT r2 = {area.left, top - h2 > 0 ? top - h2 : 0, area.right, top};
                    PaintLine(window, dc, &r2, ts, inst, heap, sel, &info, prev.prevBlock, prev.prevOffset, &prev2,
                              top - h2, 0, inst->caretLineNumber > 1 ? inst->caretLineNumber - 2 : 0, 0, brush,
                              back);
                }
            }
            // The contents from the reference y move down by the caret
            // line's height; the strip uncovered is painted again later.
            int32_t ch = BandHeight(caret);
            // The strip from y to the view's bottom is both the scrolled area and the clip, so
            // lines pushed past the bottom are cut off and those above y stay. The caret line's
            // place is uncovered and left to the next WM_PAINT.
            RECT moving = {area.left, refY, area.right, inst->viewHeight};
            RECT update = {0, 0, 0, 0};
            if (ch > 0 && moving.bottom > moving.top) {
                ScrollDC(dc, 0, ch, &moving, &moving, nullptr, &update);
                InvalidateRect(window, &update, FALSE);
            }
        }
    }
    if (!borrowed) ReleaseDC(window, dc);
    // With an object frame shown, the hide count taken at the start is left standing, so the caret
    // does not appear beside the frame.
    if (!(inst->flagsC & FlagC_ObjectFrame)) ShowCaret(window);
}

// Finds the line at the view's top together with its y, which is 0 or negative when the line
// begins above the view, and its number. Both PaintView and RecordViewBands start from it, so a
// record and a paint lay the lines out alike.
void ViewTopLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t* block, uint16_t* offset, int64_t* y,
                 uint32_t* number) {
    // A freely scrolled view keeps its own top line, independent of the caret, and these fields
    // are copied as they stand. topLineY counts how much of the line lies above the view, hence
    // the changed sign.
    if (inst->flagsD & FlagD_FreeScroll) {
        *block = inst->topLine.block;
        *offset = inst->topLine.offset;
        *y = -(int64_t)inst->topLineY;
        *number = inst->topLineNumber;
    } else {
        int32_t remaining = 0, lines = 0, pages = 0;
        WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, block, offset, &remaining, &lines, &pages, 0);
        *y = -(int64_t)remaining;
        *number = (uint32_t)((int64_t)inst->caretLineNumber + lines);
    }
}

void PaintView(HWND window, HDC dc, const RECT* clip, TextStore* ts, EditInstance* inst, PagedHeap* heap,
               EditSelection* sel, const PrinterInfo* printer) {
    if (!(inst->flagsB & FlagB_MayDraw) || !dc) return;
    NoteViewDrawn();
    HGLOBAL handle = EditorInstanceHandle(window);
    RECT view = {0, 0, inst->viewWidth, inst->viewHeight};
    // Before the first size message the view is the client area.
    if (view.right <= 0 || view.bottom <= 0) GetClientRect(window, &view);
    RECT area = view;
    if (clip) IntersectRects(clip, &area);
    if (area.right <= area.left || area.bottom <= area.top) return;
    HBRUSH brush = nullptr;
    COLORREF back = 0;
    GetBackgroundBrush(window, dc, inst, &brush, &back);
    // The brush request may have let the parent destroy the editor. The DC belongs to the caller,
    // so there is nothing to release here.
    if (!EditorStillAlive(window, handle)) return;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);

    // The line at the view's top and where its top lies.
    uint16_t b, o;
    int64_t y;
    uint32_t number;
    ViewTopLine(ts, inst, heap, &b, &o, &y, &number);
    TextLine line;
    for (uint32_t guard = 0; guard < kMaxLines && y < area.bottom; ++guard) {
        if (!ReadLine(ts, inst, heap, b, o, &line)) break;
        int32_t h = BandHeight(line);
        bool visible = LineIsVisible(inst, &line);
        // Lines that end above the area are stepped over, not painted: they still have to be read,
        // because their heights decide where the lines below stand. A line that ends exactly at
        // the area's top is left out.
        if (visible && y + h > area.top) {
            RECT r = {area.left, (LONG)(y > area.top ? y : area.top), area.right,
                      (LONG)(y + h < area.bottom ? y + h : area.bottom)};
            PaintLine(window, dc, &r, ts, inst, heap, sel, &info, b, o, &line, (int32_t)y, 0, number, 0, brush, back);
        }
        if (visible) y += h;
        if (IsLastLine(b, o)) {
            if (y < area.bottom) {
                // After the last line the rest of the area is filled. If the document ends above
                // the area, y is smaller than its top, and the fill starts at the area's top.
                RECT rest = {area.left, (LONG)(y > area.top ? y : area.top), area.right, area.bottom};
                FillLineBackground(dc, &rest, inst, brush);
            }
            break;
        }
        b = line.nextBlock;
        o = line.nextOffset;
        ++number;
    }
}

namespace {

// Above these limits no record is made, and the caller is told so. The byte limit is tested after
// a line has been added, so the buffer can pass it by one line's inputs before the record is given
// up.
constexpr size_t kMaxRecordBands = 512;
constexpr size_t kMaxRecordBytes = 1u << 20;

#pragma pack(push, 1)
// What a band's painting reads of its line record and the line before.
struct LineInputs {
    // The structures are packed because SameBand compares their raw bytes; padding would bring in
    // undefined bytes and make equal bands look different. A line property that begins to affect
    // painting has to be added here, or a change to it will leave old pixels on the screen.
    uint8_t last;        // the document's last line
    uint16_t prevFlags;  // a paragraph's first line takes the first-line indent
    uint16_t used, ascent, descent, flags;
    uint8_t level, kind;
    BlockHandle rulerList, paraText;
};
// What it reads of one item.
struct ItemInputs {
    uint16_t type, length;
    uint8_t style, color;
    int16_t font;
};
#pragma pack(pop)

void Append(std::vector<uint8_t>* bytes, const void* data, size_t size) {
    size_t at = bytes->size();
    // Growing the vector may move its storage, so a band keeps the offset of its bytes in it and
    // never a pointer.
    bytes->resize(at + size);
    memcpy(bytes->data() + at, data, size);
}

// The inputs of one line's painting; false when the line holds an item
// whose painting reads more than the line (an object, a picture, a field).
bool PutLineInputs(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t block, uint16_t offset,
                   const TextLine& line, uint16_t prevFlags, std::vector<uint8_t>* bytes) {
    LineInputs head = {IsLastLine(block, offset) ? (uint8_t)1 : (uint8_t)0, prevFlags, line.UsedLen, line.ascent,
                       line.descent, line.flags, line.level, line.kind, line.rulerList, line.paraText};
    Append(bytes, &head, sizeof head);
    if (line.UsedLen) {
        const uint8_t* text = line.text ? (const uint8_t*)BlockLock(heap, line.text) : nullptr;
        // A line with text whose block cannot be locked cannot be described, so the whole record
        // is refused. What has been added by then stays in the buffer, which the next
        // RecordViewBands empties.
        if (!text) return false;
        Append(bytes, text, line.UsedLen);
        BlockUnlock(heap, line.text);
    }
    ItemInputs items[16];
    size_t n = 0;
    uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
    for (uint32_t guard = 0; ro != 0; ++guard) {
        // Reaching the bound is a failure here, not a quiet stop as in painting: a record cut
        // short could pass two different lines as the same.
        if (guard >= kMaxRuns) return false;
        const StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r || r->type >= RunLineDrawing) return false;
        // Items are gathered in sixteens to save growing the vector once for each run. A full
        // group is written before the next item is stored, and the remainder after the loop, so a
        // line of 20 runs takes two writes.
        if (n == sizeof items / sizeof items[0]) {
            Append(bytes, items, sizeof items);
            n = 0;
        }
        items[n++] = {r->type, r->wStyleLen, r->style, r->color, r->font};
        rb = r->nextBlock;
        ro = r->nextOffset;
    }
    Append(bytes, items, n * sizeof items[0]);
    return true;
}

}  // namespace

// Describes the shown view as bands from top to bottom, each with the bytes its painting depends
// on. After a false result the output may hold part of a view and must not be compared. A given
// edited line has to be found in the view, or the record fails.
bool RecordViewBands(TextStore* ts, EditInstance* inst, PagedHeap* heap, ViewBands* out, const EditedLine* edited) {
    out->bands.clear();
    out->bytes.clear();
    const int32_t bottom = inst->viewHeight;
    if (inst->viewWidth <= 0 || bottom <= 0) return false;
    uint16_t b, o;
    int64_t y;
    uint32_t number;
    ViewTopLine(ts, inst, heap, &b, &o, &y, &number);
    TextLine line;
    uint16_t prevFlags = 0xFFFF;
    bool editedFound = false, afterEdited = false;
    // The top line's painting depends on the flags of the line before it, which lies outside the
    // view. If either line cannot be had, the starting value 0xFFFF stands in the record.
    if (const TextLine* first = LineCacheGet(ts, heap, inst, b, o))
        if (const TextLine* prev = LineCacheGet(ts, heap, inst, first->prevBlock, first->prevOffset))
            prevFlags = prev->flags;
    for (uint32_t guard = 0; guard < kMaxLines && y < bottom; ++guard) {
        if (!ReadLine(ts, inst, heap, b, o, &line)) return false;
        int32_t h = BandHeight(line);
        bool visible = LineIsVisible(inst, &line);
        if (visible && y + h > 0) {
            // A band of no height still draws its page-break dots, on the row above.
            if (h <= 0 || out->bands.size() >= kMaxRecordBands) return false;
            // The band is marked when the one before it was the edited line: its bytes contain
            // that line's flags, which may have changed already. The mark makes SameBand treat
            // both bands as different whatever their bytes say.
            ViewBands::Band band = {(int32_t)y, h, (uint32_t)out->bytes.size(), 0, afterEdited};
            afterEdited = false;
            if (edited && b == edited->block && o == edited->offset) {
                // Its band is shown as it was: the bands below keep their tops
                // only while it keeps its height.
                if (h != edited->shownHeight) return false;
                band.edited = afterEdited = editedFound = true;
            }
            if (!PutLineInputs(ts, inst, heap, b, o, line, prevFlags, &out->bytes)) return false;
            // The size is known only after the inputs have been added: bytes that grew from 300 to
            // 420 give a band at 300 of size 120.
            band.size = (uint32_t)(out->bytes.size() - band.at);
            out->bands.push_back(band);
            if (out->bytes.size() > kMaxRecordBytes) return false;
        }
        if (visible) y += h;
        prevFlags = line.flags;
        if (IsLastLine(b, o)) {
            // The background below the document's end: a band of no inputs.
            if (y < bottom)
                out->bands.push_back({(int32_t)y, (int32_t)(bottom - y), (uint32_t)out->bytes.size(), 0, afterEdited});
            break;
        }
        b = line.nextBlock;
        o = line.nextOffset;
    }
    return !edited || editedFound;
}

namespace {

// The storage of the outermost record, kept from key to key so that a key
// does not allocate it again.
ViewBands gKeyBands[2];

// The view settings a band's painting reads beside the line's own inputs.
TypedKeyView::Settings SettingsOf(const EditInstance* inst) {
    // The flag words other than flagsA are masked down to the bits listed, so a change in some
    // other bit does not make the record useless. A new flag that alters the painting belongs in
    // this function.
    TypedKeyView::Settings s;
    s.hOrigin = inst->hOrigin;
    s.viewWidth = inst->viewWidth;
    s.viewHeight = inst->viewHeight;
    s.flagsA = inst->flagsA;
    s.flagsB = (uint16_t)(inst->flagsB & (FlagB_MayDraw | FlagB_Selection | FlagB_FieldEditing | FlagB_FieldEditorWindow));
    s.flagsC = (uint16_t)(inst->flagsC & FlagC_ObjectFrame);
    s.flagsD = (uint16_t)(inst->flagsD & (FlagD_FreeScroll | FlagD_FieldViewFlag2 | FlagD_DisplayOnly));
    s.flagsE = (uint16_t)(inst->flagsE & (FlagE_PanesShown | FlagE_PaneMask));
    return s;
}

// A view whose pixels a record of its bands accounts for.
bool Recordable(const EditInstance* inst) {
    if (!(inst->flagsB & FlagB_MayDraw)) return false;
    if (inst->flagsB & (FlagB_Selection | FlagB_FieldEditing | FlagB_FieldEditorWindow)) return false;
    if (inst->flagsC & FlagC_ObjectFrame) return false;
    // Paragraph marks and tab glyphs are drawn across a line's band edges.
    if (inst->flagsA & (FlagA_ParaMarksShown | FlagA_TabsShown)) return false;
    if (inst->outputDC || inst->backBitmap || inst->preview) return false;
    if (inst->flagsE & FlagE_PanesShown) return false;
    return inst->viewWidth > 0 && inst->viewHeight > 0;
}

// The window DC maps logical units to the same pixels (no zoom, no origin).
bool OneToOne(HDC dc) {
    // Two points are needed: the origin shows an offset, the far point a scale. At double zoom 0
    // still maps to 0, but 1000 becomes 2000 and the test fails.
    POINT p[2] = {{0, 0}, {1000, 1000}};
    if (!LPtoDP(dc, p, 2)) return false;
    return p[0].x == 0 && p[0].y == 0 && p[1].x == 1000 && p[1].y == 1000;
}

bool SameBand(const ViewBands& a, const ViewBands::Band& x, const ViewBands& b, const ViewBands::Band& y) {
    // The cheap tests come first, and the bytes are compared only for equal sizes. A band of size
    // 0 is the background below the document and matches on position and height alone.
    return !x.edited && !y.edited && x.top == y.top && x.height == y.height && x.size == y.size &&
           (x.size == 0 || memcmp(a.bytes.data() + x.at, b.bytes.data() + y.at, x.size) == 0);
}

}  // namespace

bool TypedKeyView::Settings::operator==(const Settings& o) const {
    // Each field set by SettingsOf is compared here; a field added to the structure has to be
    // added in both places, or its change goes unnoticed.
    return hOrigin == o.hOrigin && viewWidth == o.viewWidth && viewHeight == o.viewHeight && flagsA == o.flagsA &&
           flagsB == o.flagsB && flagsC == o.flagsC && flagsD == o.flagsD && flagsE == o.flagsE;
}

TypedKeyView::TypedKeyView(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap)
    : window_(window), ts_(ts), inst_(inst), heap_(heap), previous_(SetKeyRepaint(this)),
      outerWatch_(SetLayoutChangeWatch(this)) {
    // The outermost object uses the two shared buffers. One made while another is active uses its
    // own pair, since the outer record must stay intact until the outer key has finished with it.
    bands_ = previous_ ? &own_[0] : &gKeyBands[0];
    now_ = previous_ ? &own_[1] : &gKeyBands[1];
    // A key typed while another is handled changes the view of that one:
    // the outer key records its view now, as it stands.
    if (outerWatch_) outerWatch_->BeforeLayoutChange();
    // A window that is not shown is not repainted at all (RepaintView). Without
    // word wrap a typed key repaints the view only when it scrolls or a line's
    // height changes, so the record would seldom serve.
    if (!window || window != DeferredViewWindow() || !ts || !inst || !heap || !Recordable(inst)) return;
    if (!(inst->flagsA & FlagA_WordWrap)) return;
    const TextLine* caret = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!caret) return;
    caret_ = {inst->caretLine.block, inst->caretLine.offset, BandHeight(*caret)};
    // The view is recorded when the key's layout first changes a line break
    // (most keys change only their own line, which they repaint themselves).
    pending_ = true;
    // These counters and settings are the state at the key's start. Any later difference means
    // that something other than this key's own work may have touched the view or the instance.
    generation_ = LibraryWindowGeneration();
    notifications_ = NotificationsSent();
    drawings_ = ViewDrawings();
    settings_ = SettingsOf(inst);
}

TypedKeyView::~TypedKeyView() {
    // Puts back the two objects found at construction, so instances have to end in the reverse
    // order of their making, as automatic variables do.
    SetLayoutChangeWatch(outerWatch_);
    SetKeyRepaint(previous_);
}

void TypedKeyView::BeforeLayoutChange() {
    if (!pending_) return;
    // Cleared before anything else, so one key takes at most one record. A second layout change
    // comes too late to show the view as it stood before the first.
    pending_ = false;
    // An editor made or destroyed, or a notification sent, since the key
    // began: the instance may be gone, and a record would not serve.
    if (LibraryWindowGeneration() != generation_ || NotificationsSent() != notifications_ ||
        ViewDrawings() != drawings_)
        return;
    // Till now the key changed its caret line alone: that band, and the next
    // one that reads its flags, are taken as changed.
    valid_ = RecordViewBands(ts_, inst_, heap_, bands_, &caret_);
}

bool TypedKeyView::InvalidateChanged(HWND window, EditInstance* inst, HDC dc) {
    // A repaint before the record was taken repaints the whole view; a
    // record taken after it could not stand for what the view shows.
    pending_ = false;
    if (!valid_ || window != window_ || inst != inst_ || !dc) return false;
    // The record is given up before the remaining tests, so a false from any of them leaves it
    // unusable. It becomes valid again only at the end, once the new bands have taken the place of
    // the old.
    valid_ = false;
    if (NotificationsSent() != notifications_ || ViewDrawings() != drawings_) return false;
    if (!Recordable(inst) || !(SettingsOf(inst) == settings_) || !OneToOne(dc)) return false;
    ViewBands& now = *now_;
    if (!RecordViewBands(ts_, inst, heap_, &now)) return false;
    // The bands of the view as it now is that a paint would draw otherwise
    // than they show: every band of the record the key started from is
    // either still shown or already invalid.
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    size_t j = 0;
    const auto& before = bands_->bands;
    for (const ViewBands::Band& band : now.bands) {
        while (j < before.size() && before[j].top < band.top) ++j;
        bool same = false;
        for (size_t k = j; !same && k < before.size() && before[k].top == band.top; ++k)
            same = SameBand(now, band, *bands_, before[k]);
        if (same) continue;
        if (band.top < top) top = band.top;
        // The changes are joined into one rectangle: differing bands at 40 to 60 and 100 to 120
        // invalidate 40 to 120, with the unchanged ones between them.
        if (band.top + band.height > bottom) bottom = band.top + band.height;
    }
    // The first band can begin above the view and lines can reach below it, so the range is cut to
    // the view before it is used.
    if (top < 0) top = 0;
    if (bottom > inst->viewHeight) bottom = inst->viewHeight;
    if (top < bottom) {
        RECT changed = {0, top, inst->viewWidth, bottom};
        InvalidateRect(window, &changed, FALSE);
    }
    // The view as it now is, shown or invalid, for a later repaint of the key.
    ViewBands* shown = bands_;
    // Swapping the pointers makes the fresh record the base for the next comparison without
    // copying it, and its former storage is filled next time.
    bands_ = now_;
    now_ = shown;
    valid_ = true;
    return true;
}

void PaintSnapshot(HWND window, HDC dc, const RECT* paint, EditInstance* inst) {
    (void)window;
    if (!inst->snapshotBitmap || !dc || !paint) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, inst->snapshotBitmap);
    // The snapshot holds device pixels; the paint rectangle is logical.
    RECT device = *paint;
    // A RECT is laid out as two points, so one call converts both corners in place. Under a zoom
    // the source rectangle then differs in size from the target, and StretchBlt scales between
    // them.
    LPtoDP(dc, (POINT*)&device, 2);
    StretchBlt(dc, paint->left, paint->top, paint->right - paint->left, paint->bottom - paint->top, memory,
               device.left, device.top, device.right - device.left, device.bottom - device.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

LRESULT PaintMessage(HWND window, HDC given, TextStore* ts, EditInstance* inst, EditSelection* sel) {
    if (!inst || !ts) {
        PAINTSTRUCT ps;
        if (!given) {
            // Even with nothing to paint, the pair has to be called: BeginPaint validates the
            // update region, and without it Windows would keep sending WM_PAINT.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
        }
        return 0;
    }
    // A preview or the shown panes cover the editor's own text.
    bool covered = (inst->preview && IsWindow(inst->preview)) || (inst->flagsE & FlagE_PanesShown);
    if (given) {
        // For a DC handed in, the whole view is painted, because there is no update rectangle to
        // go by. The window's own update region and the caret are left alone.
        if (!covered) PaintView(window, given, nullptr, ts, inst, InstanceHeap(inst), sel, nullptr);
        return 0;
    }
    // Taken before painting, which can run the parent's code; the test at the end needs a handle
    // from the time when the instance was certainly there.
    HGLOBAL self = EditorInstanceHandle(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    bool painted = false;
    if (dc && covered) {
        // Nothing of the editor's own text shows.
    } else if (dc && !(inst->flagsB & FlagB_MayDraw)) {
        // Drawing is off: the snapshot taken at switch-off, when there is one.
        PaintSnapshot(window, dc, &ps.rcPaint, inst);
    } else if (dc && inst->outputDC) {
        // A borrowed DC receives all drawing; the window is only validated.
        PaintView(window, inst->outputDC, &ps.rcPaint, ts, inst, InstanceHeap(inst), sel, nullptr);
        painted = true;
    } else if (dc) {
        PaintView(window, dc, &ps.rcPaint, ts, inst, InstanceHeap(inst), sel, nullptr);
        painted = true;
    }
    // The window may have been destroyed during the painting, in which case there is no paint to
    // end.
    if (IsWindow(window)) EndPaint(window, &ps);
    // The caret follows what was painted.
    if (painted && self && EditorStillAlive(window, self)) UpdateCaret(window, ts, inst, InstanceHeap(inst));
    return 0;
}
