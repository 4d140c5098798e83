// The object frame: a black frame with 6-pixel grab handles around the
// object at the caret, its dotted drag outline, the handle hit test, and the
// dragged outline applied as the object's new size, base-line position or
// field width.
#include "editor/object_frame.h"
#include <algorithm>
#include "commands/field_commands.h"
#include "editor/draw_prims.h"
#include "editor/view_helpers.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/paged_heap.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/text_store.h"

POINT gResizeDragOrigin = {0, 0};

namespace {

constexpr uint16_t kFieldShowsData = 0x08;
constexpr uint16_t kFieldWidthLimited = 0x80;

bool FixedWidthField(uint16_t flags) { return !(flags & kFieldShowsData) || (flags & kFieldWidthLimited); }

// The caret line and the type and object record of the run at the caret
// column; false when the line cannot be read.
struct CaretRun {
    TextLine line;
    uint16_t type = 0;
    BlockHandle object = 0;
};

bool FindCaretRun(TextStore* ts, EditInstance* inst, PagedHeap* heap, CaretRun* out) {
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &out->line)) return false;
    uint16_t start = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, &out->line, inst->caretColumn, &start, &rb, &ro);
    if (!ro) return false;
    StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
    if (!run) return false;
    out->type = run->type;
    out->object = run->type >= RunLineDrawing ? run->object : 0;
    return true;
}

// The frame moved to the caret line's current window position in
// free-scroll mode; false when it lies outside the view.
bool FramePlaced(const EditInstance* inst, RECT* r) {
    *r = inst->objectFrameRect;
    if (!view::FreeMode(inst)) return true;
    int32_t windowY = (int32_t)-LongPosValue(inst->caretLinePos);
    int32_t dy = windowY - inst->caretLineY;
    OffsetRect(r, 0, dy);
    int32_t h = r->bottom - r->top;
    return windowY >= -h && windowY <= inst->viewHeight;
}

// The handle squares of the mode, in hit-test order, with their codes.
int HandleSquares(const EditInstance* inst, const RECT& f, RECT* squares, uint16_t* codes) {
    const int32_t s = kFrameHandleSize;
    const int32_t w = f.right - f.left, h = f.bottom - f.top;
    const int32_t rows[3] = {f.top, f.top + (h - s) / 2, f.bottom - s};
    const int32_t cols[3] = {f.left, f.left + (w - s) / 2, f.right - s};
    if (inst->frameHandleMode == 1) {
        SetRect(&squares[0], cols[2], rows[1], cols[2] + s, rows[1] + s);
        codes[0] = 2;
        return 1;
    }
    static const uint16_t kCodes[9] = {8, 1, 5, 4, FRAME_CENTRE, 2, 7, 3, 6};
    int n = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c, ++n) {
            SetRect(&squares[n], cols[c], rows[r], cols[c] + s, rows[r] + s);
            codes[n] = kCodes[n];
        }
    return n;
}

// The frame rectangle rebuilt from the picture or reserved object.
void FrameFromObject(EditInstance* inst, const TextLine& line, const ObjectMetrics& o) {
    RECT& f = inst->objectFrameRect;
    f.left = inst->caretX;
    f.top = inst->caretLineY;
    if (line.ascent > o.above) f.top += line.ascent - o.above;
    f.right = f.left + o.width;
    f.bottom = f.top + o.above + o.below;
}

}  // namespace

int ObjFrameCalc(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    CaretRun run;
    if (!FindCaretRun(ts, inst, heap, &run) || !run.object) return 0;
    if (run.type == RunPicture || run.type == RunLineDrawing || run.type == RunObject) {
        const ObjectMetrics* o = (const ObjectMetrics*)BlockLock(heap, run.object);
        if (!o) return 0;
        ObjectMetrics m = *o;
        BlockUnlock(heap, run.object);
        FrameFromObject(inst, run.line, m);
        return 1;
    }
    if (run.type >= 10) {
        const FieldObject* field = (const FieldObject*)BlockLock(heap, run.object);
        if (!field) return 0;
        uint16_t flags = field->flags, width = field->width;
        BlockUnlock(heap, run.object);
        if (!FixedWidthField(flags)) return 0;
        RECT& f = inst->objectFrameRect;
        f.left = inst->caretX;
        f.top = inst->caretLineY;
        f.right = f.left + kvconv::PrinterToScreen(width, (int32_t)printer->scaleX);
        f.bottom = f.top + run.line.ascent + run.line.descent;
        return 1;
    }
    return 0;
}

int ObjFrameSelect(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    if (!ObjFrameCalc(ts, inst, heap, printer)) return 0;
    inst->frameHandleMode = inst->caretItemKind < 10 ? 0 : 1;
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    if (dc) {
        ObjFrameDraw(dc, inst);
        if (dc != inst->outputDC) ReleaseDC(window, dc);
    }
    inst->flagsC |= FlagC_ObjectFrame;
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR previous = (HCURSOR)SetClassLongPtrA(window, GCLP_HCURSOR, (LONG_PTR)arrow);
    if (previous != arrow) inst->frameKeptCursor = previous;
    return 1;
}

void ObjFrameDeselect(HWND window, EditInstance* inst, int restoreCursor) {
    HCURSOR cursor = restoreCursor && inst->frameKeptCursor ? inst->frameKeptCursor : LoadCursorA(nullptr, IDC_ARROW);
    SetClassLongPtrA(window, GCLP_HCURSOR, (LONG_PTR)cursor);
    if (!view::FrameShown(inst)) return;
    inst->flagsC &= (uint16_t)~FlagC_ObjectFrame;
    InvalidateLogRect(window, inst, &inst->objectFrameRect, FALSE);
}

void ObjFrameDraw(HDC dc, EditInstance* inst) {
    RECT f;
    if (!FramePlaced(inst, &f)) return;
    int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    IntersectClipRect(dc, std::max<LONG>(f.left, 0), std::max<LONG>(f.top, 0), f.right, f.bottom);
    Rectangle(dc, f.left, f.top, f.right, f.bottom);
    RECT squares[9];
    uint16_t codes[9];
    int n = HandleSquares(inst, f, squares, codes);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    for (int i = 0; i < n; ++i) FillRect(dc, &squares[i], black);
    RestoreDC(dc, saved);
}

void ObjFrameDrawOutline(HDC dc, EditInstance* inst) {
    RECT f;
    if (FramePlaced(inst, &f)) DrawDottedFrame(dc, &f);
}

uint16_t ObjFrameHitHandle(EditInstance* inst, int32_t x, int32_t y, POINT* offset) {
    RECT f;
    POINT p = {x, y};
    if (!FramePlaced(inst, &f) || !PtInRect(&f, p)) return FRAME_NONE;
    RECT squares[9];
    uint16_t codes[9];
    int n = HandleSquares(inst, f, squares, codes);
    for (int i = 0; i < n; ++i) {
        if (!PtInRect(&squares[i], p)) continue;
        if (offset) {
            // Distance to the grabbed handle's outer edges: left column to
            // the left edge, right column to the right edge, middle none.
            int column = inst->frameHandleMode == 1 ? 2 : i % 3, row = inst->frameHandleMode == 1 ? 1 : i / 3;
            offset->x = column == 0 ? f.left - x : column == 2 ? f.right - x : 0;
            offset->y = row == 0 ? f.top - y : row == 2 ? f.bottom - y : 0;
        }
        return codes[i];
    }
    return FRAME_INSIDE;
}

int ObjFrameHit(EditInstance* inst, int32_t x, int32_t y) {
    RECT f;
    POINT p = {x, y};
    return FramePlaced(inst, &f) && PtInRect(&f, p);
}

int ObjFrameApplySize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer) {
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    CaretRun run;
    if (!FindCaretRun(ts, inst, heap, &run) || !run.object) return 0;
    RECT& f = inst->objectFrameRect;
    const int32_t lineAscent = run.line.ascent;
    bool repainted = false;
    if (run.type == RunPicture || run.type == RunObject) {
        PictureObject* po = nullptr;
        ObjectMetrics* o = (ObjectMetrics*)BlockLock(heap, run.object);
        if (!o) return 0;
        if (run.type == RunPicture) po = (PictureObject*)o;
        int32_t above = o->above, below = o->below;
        const int32_t frameW = f.right - f.left, frameH = f.bottom - f.top;
        if (run.type == RunPicture && frameW == o->width && frameH == above + below) {
            // A pure vertical drag: height passes across the base line.
            int32_t top = f.top;
            if (lineAscent > o->above) top -= lineAscent - o->above;
            int32_t d = top - inst->caretLineY;
            if (d <= 0) {
                int32_t n = std::min(-d, below);
                above += n;
                below -= n;
            } else {
                int32_t n = std::min(d, above);
                above -= n;
                below += n;
            }
        } else {
            o->width = (uint16_t)std::max<int32_t>(frameW, 1);
            int32_t t = f.top - inst->caretLineY;
            if (lineAscent > o->above) t += o->above - lineAscent;
            if (t > 0) {
                if (above <= t && below > 0 && run.type == RunPicture) {
                    below -= t - above;
                    if (below < 0) below = 0;
                    above = 0;
                } else {
                    above = std::max<int32_t>(above - t, 0);
                }
            } else if (t < 0) {
                above += -t;
            } else {
                int32_t c = frameH - above - below;
                if (below > 0 || (run.type == RunObject && c > 0)) {
                    if (below + c < 0) {
                        above = std::max<int32_t>(above + below + c, 0);
                        below = 0;
                    } else {
                        below += c;
                    }
                } else {
                    above = std::max<int32_t>(above + c, 0);
                }
            }
            if (po && po->sizeMode == PictureNaturalSize) {
                po->yOffset = (int16_t)(po->yOffset - t);
                po->xOffset = (int16_t)(po->xOffset + (inst->caretX - f.left));
            }
        }
        o->above = (uint16_t)std::min<int32_t>(above, 0x7FFF);
        o->below = (uint16_t)std::min<int32_t>(below, 0x7FFF);
        ObjectMetrics m = *o;
        BlockUnlock(heap, run.object);
        // The line's height follows the object; the frame is rebuilt from it.
        if (TextLine* line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset))
            AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 1));
        TextLine line;
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) {
            inst->caretHeight = (uint16_t)(line.ascent + line.descent);
            inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line,
                                      inst->caretColumn);
            FrameFromObject(inst, line, m);
        }
        PoolCacheRelease(ts, heap);
    } else if (run.type == RunLineDrawing) {
        // A line drawing keeps its shape.
    } else if (run.type >= 10) {
        const FieldObject* field = (const FieldObject*)BlockLock(heap, run.object);
        if (!field) return 0;
        uint16_t flags = field->flags, width = field->width;
        BlockUnlock(heap, run.object);
        if (!FixedWidthField(flags)) return 0;
        int64_t scaled = (int64_t)(f.right - f.left) * (int64_t)printer->scaleX * 10;
        int32_t newWidth = (int32_t)((scaled + (scaled < 0 ? -5 : 5)) / 10000);
        if (newWidth != width) {
            uint16_t ids[2] = {1, run.type};
            FieldWidthSetById(window, ts, inst, heap, sel, printer, ids, newWidth, 0);
            repainted = true;
        }
        f.left = inst->caretX;
        f.right = f.left + kvconv::PrinterToScreen(newWidth, (int32_t)printer->scaleX);
        f.top = inst->caretLineY;
        f.bottom = f.top + run.line.ascent + run.line.descent;
    } else {
        return 0;
    }
    if (!repainted) RepaintView(window, inst, 0);
    FirstModificationStep(window, inst);
    return 1;
}
