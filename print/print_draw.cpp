// The drawer of the print output records.
#include "print/print_draw.h"
#include <cstdlib>
#include <cstring>
#include "store/edit_instance.h"
#include "store/dib.h"
#include "store/line_nav.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "editor/editor_classes.h"
#include "editor/line_paint.h"
#include "editor/notify.h"
#include "print/page_measure.h"
#include "print/print_job.h"

namespace {

// The range is inclusive and counts from 1. A zero limit means open: firstPage 0 becomes 1 and
// lastPage 0 becomes 0xFFFF, so a request of 3 and 0 takes pages 3 to 65535. With no request every
// page is in range.
bool InRange(const PrintRun* run, const PrintRequest* request) {
    if (!request) return true;
    uint16_t last = request->lastPage ? request->lastPage : 0xFFFF;
    uint16_t first = request->firstPage ? request->firstPage : 1;
    return run->page >= first && run->page <= last;
}

// The pane in the request acts as a switch: it has to be non-null, but its handle is not what the
// return tests. The parent is then notified and cancels the pane with a nonzero answer. The
// instance's own pane is read after that call, so its state at that moment decides.
bool HeaderPaneWanted(HWND window, EditInstance* inst, const PrintRequest* request, UINT code) {
    if (!request) return false;
    HWND pane = code == LXN_PRINTHEADER ? request->frame.header : request->frame.footer;
    if (!pane) return false;
    if (NotifyParent(window, code, inst) != 0) return false;
    return (code == LXN_PRINTHEADER ? inst->headerPane : inst->footerPane) != nullptr;
}

// The page ends: footer of the page, page escape, counter and header of the next.
void ChangePage(HWND window, EditInstance* inst, PrintRun* run, PrintOutputRecord* rec, const PrintRequest* request) {
    uint16_t last = request && request->lastPage ? request->lastPage : 0xFFFF;
    // The footer goes out before the page number moves, so it still belongs to the page that is
    // ending.
    if (HeaderPaneWanted(window, inst, request, LXN_PRINTFOOTER)) PrintFooterPane(inst, run->dc);
    rec->y = 0;
    ++run->page;
    ++run->counter;
    // With lastPage 5, ending page 5 makes the number 6: no page escape is sent here and no header
    // is drawn for a page outside the range.
    if (!request || run->page <= last) {
        Escape(rec->dc, NEWFRAME, 0, nullptr, nullptr);
        if (run->jobFlags & PrintJobDialog) ShowPrintPage(inst);
        if (run->page <= last && HeaderPaneWanted(window, inst, request, LXN_PRINTHEADER))
            PrintHeaderPane(inst, run->dc);
    }
}

// A zero answer from the abort procedure just sets the cancel flag. The current record is still
// finished, because nothing here returns early.
void CallAbort(PrintRun* run, PrintOutputRecord* rec) {
    if (!(run->jobFlags & PrintJobDialog) || !run->abortProc) return;
    if (!run->abortProc(rec->dc, 0)) SetPrintCancelled(true);
}

}  // namespace

int DrawOutputText(TextStore* ts, EditInstance* inst, PrintOutputRecord* rec) {
    (void)inst;
    if (rec->width <= 0 || rec->textLength == 0) return 0;
    HDC dc = rec->dc;
    HFONT font = (HFONT)(UINT_PTR)rec->object;
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    COLORREF colour = RGB(0, 0, 0);
    // A colour index outside the table, or a missing table, leaves the text black.
    if (ts->colorTable && rec->color < inst->colorCount) colour = ts->colorTable[rec->color];
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    LOGFONTA lf = {};
    TEXTMETRICA tm = {};
    HFONT small = nullptr;
    // Cell height less internal leading is the character height the device really gave. Asked for
    // 8 and given a cell of 13 with leading 2, the result is 11, which is more than 8, so the face
    // is replaced.
    if (font && GetObjectA(font, sizeof lf, &lf) && GetTextMetricsA(dc, &tm) &&
        tm.tmHeight - tm.tmInternalLeading > abs(lf.lfHeight)) {
        // The device made the face taller than asked: the small face instead.
        lstrcpynA(lf.lfFaceName, "Small Fonts", LF_FACESIZE);
        // Only the face name differs from the asked font; height and weight are kept. If creation
        // fails, the first font stays selected and the text is still drawn.
        small = CreateFontIndirectA(&lf);
        if (small) {
            SelectObject(dc, small);
            // The metrics are read again because the line step of wrapped text below is computed
            // from them.
            GetTextMetricsA(dc, &tm);
        }
    }
    int32_t x = rec->page.left + rec->x, y = rec->page.top + rec->y + rec->baseline;
    const int32_t* advances = (const int32_t*)(UINT_PTR)rec->advances;
    if (rec->wrapMode == 0) {
        // The advances of the record are used even with the substitute face, so the character
        // positions keep to the layout. A null pointer gives the font's own spacing.
        ExtTextOutA(dc, x, y, 0, nullptr, rec->text, rec->textLength, (const INT*)advances);
    } else {
        PrintWrappedText(rec->wrapMode, rec->widthLimit, dc, x, y, rec->text, rec->textLength,
                         tm.tmAscent + tm.tmDescent + tm.tmExternalLeading, advances);
    }
    // The earlier font goes back first, since a font still selected in a context must not be
    // deleted. This also frees the record's font for PrintDrawRecord to delete.
    if (previous) SelectObject(dc, previous);
    if (small) DeleteObject(small);
    return 1;
}

int DrawOutputLines(TextStore* ts, EditInstance* inst, PagedHeap* heap, PrintOutputRecord* rec) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !rec) return 0;
    TextLine line;
    if (!ReadLine(ts, inst, heap, run->line.block, run->line.offset, &line)) return 0;
    // The maker has already moved the item index past the drawing's one
    // column: the drawing is the run holding the column before it.
    if (run->item == 0) return 0;
    uint16_t start = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, &line, (uint16_t)(run->item - 1), &start, &rb, &ro);
    // A zero offset from the search means that no run was found.
    const StyleRun* sr = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!sr || sr->type != RunLineDrawing || !sr->object) return 0;
    BlockHandle objectHandle = sr->object;
    auto obj = (const LineDrawingObject*)BlockLock(heap, objectHandle);
    if (!obj) return 0;
    BlockHandle seg = obj->firstSegment;
    BlockUnlock(heap, objectHandle);
    HDC dc = rec->dc;
    const int32_t left = rec->page.left + rec->x, top = rec->page.top + rec->y + rec->baseline;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    RECT clip = {};
    int clipKind = GetClipBox(dc, &clip);
    IntersectClipRect(dc, left, top, left + rec->width, top + rec->height);
    // The count ends the walk after 65536 segments, so a chain that loops back on itself cannot
    // hang the print.
    for (uint32_t guard = 0; seg && guard < 0x10000; ++guard) {
        auto s = (const LineSegment*)BlockLock(heap, seg);
        if (!s) break;
        if (s->hidden == 0) {
            MoveToEx(dc, left + s->x1, top + s->y1, nullptr);
            LineTo(dc, left + s->x2, top + s->y2);
        }
        // The link is read while the block is locked, because the pointer must not be used after
        // the unlock.
        BlockHandle next = s->next;
        BlockUnlock(heap, seg);
        seg = next;
    }
    SelectObject(dc, oldPen);
    // The clip goes back to the remembered box (none when the box was unknown).
    HRGN region = clipKind != ERROR ? CreateRectRgnIndirect(&clip) : nullptr;
    // A null region removes clipping altogether. The context keeps its own copy of the region, so
    // the handle can be deleted at once.
    SelectClipRgn(dc, region);
    if (region) DeleteObject(region);
    return 1;
}

namespace {

// The screen's resolution, from the borrowed output DC or a DC of the window.
void ScreenDpi(HWND window, EditInstance* inst, int* x, int* y) {
    // A borrowed output DC is not released; only one obtained here is. Both results end up above
    // zero, so callers can divide by them.
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    *x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    *y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc && !inst->outputDC) ReleaseDC(window, dc);
    if (*x <= 0) *x = 96;
    if (*y <= 0) *y = 96;
}

// The largest size of the source's aspect inside the box; false when a size is 0.
bool FitAspect(int32_t sw, int32_t sh, int32_t bw, int32_t bh, int32_t* w, int32_t* h) {
    if (sw <= 0 || sh <= 0 || bw <= 0 || bh <= 0) return false;
    // The ratios are in thousandths, and the larger one names the side that limits the size. A 400
    // by 200 source in a 100 by 100 box gives 4000 and 2000: the width becomes 100 and the height
    // 200 * 1000 / 4000 = 50. The 64-bit product keeps large sizes from overflowing.
    int64_t rx = (int64_t)sw * 1000 / bw, ry = (int64_t)sh * 1000 / bh;
    if (rx > ry) {
        *w = bw;
        *h = rx ? (int32_t)((int64_t)sh * 1000 / rx) : bh;
    } else if (ry > rx) {
        *h = bh;
        *w = ry ? (int32_t)((int64_t)sw * 1000 / ry) : bw;
    } else {
        *w = bw;
        *h = bh;
    }
    return true;
}

// The shared palette selected and realised in a context, when there is one.
HPALETTE UsePalette(HDC dc) {
    // Null means that nothing was replaced, and callers must then not select it back.
    if (!gPalette332) return nullptr;
    HPALETTE previous = SelectPalette(dc, gPalette332, FALSE);
    RealizePalette(dc);
    return previous;
}

}  // namespace

int DrawOutputBitmap(HWND window, EditInstance* inst, PrintOutputRecord* rec) {
    if (!rec->object) return 0;
    HDC dc = rec->dc;
    // Clipping is removed and not put back here, so later output on this context is unclipped
    // until someone sets a region again.
    SelectClipRgn(dc, nullptr);
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) UsePalette(dc);
    int32_t w = rec->width, h = rec->height;
    if (rec->type == PrintRecBitmap) {
        int sx, sy;
        ScreenDpi(window, inst, &sx, &sy);
        // widthLimit and wrapMode carry the source width and height in bitmap records. The picture
        // keeps its size on the screen: 96 pixels at 96 dpi become 600 on a 600 dpi printer.
        w = GetDeviceCaps(dc, LOGPIXELSX) * rec->widthLimit / sx;
        h = GetDeviceCaps(dc, LOGPIXELSY) * rec->wrapMode / sy;
    } else if (rec->type == PrintRecBitmapAspect) {
        if (!FitAspect(rec->widthLimit, rec->wrapMode, rec->width, rec->height, &w, &h)) return 0;
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    return StretchDrawDib(dc, rec->page.left + rec->x, rec->page.top + rec->y + rec->baseline, w, h,
                          (HGLOBAL)(UINT_PTR)rec->object, rec->sourceX, rec->sourceY, rec->widthLimit, rec->wrapMode,
                          SRCCOPY);
}

int DrawOutputMetafile(HWND window, EditInstance* inst, PrintOutputRecord* rec) {
    (void)window;
    (void)inst;
    if (!rec->object) return 0;
    HDC dc = rec->dc;
    int32_t x = rec->page.left + rec->x, y = rec->page.top + rec->y + rec->baseline;
    int32_t w = rec->width, h = rec->height;
    if (rec->type == PrintRecMetafileAspect &&
        !FitAspect(rec->widthLimit, rec->wrapMode, rec->width, rec->height, &w, &h))
        return 0;
    // The fit truncates, so a very flat picture can come out with a side of 0. This test comes
    // before SaveDC, so returning here leaves no state to restore.
    if (w <= 0 || h <= 0 || rec->width <= 0 || rec->height <= 0 || rec->widthLimit == 0 || rec->wrapMode == 0)
        return 0;
    // The saved state covers the mapping, clip and palette changes made to dc below, which is why
    // the palette returned by UsePalette(dc) can be dropped.
    int saved = SaveDC(dc);
    // On a raster display the picture is played into a white bitmap of the
    // item's size and copied, so that it cannot draw outside its item.
    HDC screen = nullptr, mem = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HPALETTE oldMemPalette = nullptr;
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
        screen = GetDC(nullptr);
        mem = screen ? CreateCompatibleDC(screen) : nullptr;
        // The bitmap is made from the screen DC, because a new memory DC holds a monochrome bitmap
        // and would give a monochrome one.
        bitmap = mem ? CreateCompatibleBitmap(screen, rec->width, rec->height) : nullptr;
        if (!bitmap) {
            if (mem) DeleteDC(mem);
            if (screen) ReleaseDC(nullptr, screen);
            RestoreDC(dc, saved);
            return 0;
        }
        oldBitmap = SelectObject(mem, bitmap);
        RECT all = {0, 0, rec->width, rec->height};
        FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        UsePalette(dc);
        oldMemPalette = UsePalette(mem);
    }
    HDC target = mem ? mem : dc;
    // The mode must be set before the extents, which are ignored in fixed modes. A window extent
    // of 2000 over a viewport of 500 then puts a point 1000 units from the source origin 250
    // pixels from the corner.
    SetMapMode(target, MM_ANISOTROPIC);
    SetWindowOrgEx(target, rec->sourceX, rec->sourceY, nullptr);
    SetWindowExtEx(target, rec->widthLimit, rec->wrapMode, nullptr);
    // The item's corner: on the device, or the bitmap's own corner.
    const int32_t ox = mem ? 0 : x, oy = mem ? 0 : y;
    if (rec->type == PrintRecMetafileCropped) {
        // The crop offset is kept inside the bitmap as on the device; the
        // bitmap's bounds stand for the narrowed clip.
        if (!mem) IntersectClipRect(dc, x, y, x + rec->width, y + rec->height);
        // The view size may exceed the item. With cropX at -50 the first 50 pixels of the picture
        // fall left of the item and are cut off.
        SetViewportOrgEx(target, ox + rec->cropX, oy + rec->cropY, nullptr);
        SetViewportExtEx(target, rec->viewWidth, rec->viewHeight, nullptr);
    } else {
        SetViewportOrgEx(target, ox, oy, nullptr);
        SetViewportExtEx(target, w, h, nullptr);
    }
    PlayMetaFile(target, (HMETAFILE)(UINT_PTR)rec->object);
    if (mem) {
        // BitBlt reads its source in logical units, so the memory DC has to return to plain pixels
        // before the copy.
        SetMapMode(mem, MM_TEXT);
        SetWindowOrgEx(mem, 0, 0, nullptr);
        SetViewportOrgEx(mem, 0, 0, nullptr);
        SetStretchBltMode(dc, COLORONCOLOR);
        const bool fitted = rec->type == PrintRecMetafileAspect;
        // A fitted picture copies just its own w by h, so the white remainder of the bitmap does
        // not cover the page.
        BitBlt(dc, x, y, fitted ? w : rec->width, fitted ? h : rec->height, mem, 0, 0, SRCCOPY);
        if (oldMemPalette) SelectPalette(mem, oldMemPalette, FALSE);
        SelectObject(mem, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
    }
    RestoreDC(dc, saved);
    return 1;
}

// Draws or skips one record and keeps the vertical position and page number in step. Records
// outside the page range still move both, otherwise the range would never be reached.
void PrintDrawRecord(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, PrintOutputRecord* rec,
                     const PrintRequest* request) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !rec) return;
    const int32_t bodyHeight = rec->page.bottom - rec->page.top;
    if (InRange(run, request)) {
        switch (rec->type) {
        case PrintRecText: DrawOutputText(ts, inst, rec); break;
        case PrintRecPageEnd:
            GetRunText(window, ts, inst, heap);
            ChangePage(window, inst, run, rec, request);
            break;
        case PrintRecLineEnd:
            CallAbort(run, rec);
            // With a body of 1000 and y at 960, a height of 40 still fits and y becomes 1000; a
            // height of 41 changes the page and y restarts at 0.
            if (rec->y + rec->height > bodyHeight) ChangePage(window, inst, run, rec, request);
            else rec->y += rec->height;
            break;
        case PrintRecBitmap:
        case PrintRecBitmapStretched:
        case PrintRecBitmapAspect: DrawOutputBitmap(window, inst, rec); break;
        case PrintRecLines: DrawOutputLines(ts, inst, heap, rec); break;
        case PrintRecMetafileCropped:
        case PrintRecMetafileStretched:
        case PrintRecMetafileAspect: DrawOutputMetafile(window, inst, rec); break;
        default: break;
        }
    } else if (rec->type == PrintRecPageEnd || (rec->type == PrintRecLineEnd && rec->y + rec->height > bodyHeight)) {
        // Pages before the range are laid out but not drawn.
        if (rec->type == PrintRecLineEnd) CallAbort(run, rec);
        rec->y = 0;
        // Unlike ChangePage, this leaves run->counter alone and sends no page escape or pane
        // notification.
        ++run->page;
        if (run->jobFlags & PrintJobDialog) ShowPrintPage(inst);
    } else if (rec->type == PrintRecLineEnd) {
        CallAbort(run, rec);
        rec->y += rec->height;
    }
    // The font of a text record is owned here and is deleted even when the page was skipped.
    // Clearing the field prevents a second delete if the record is used again. Bitmap and metafile
    // handles are not freed here.
    if (rec->type == PrintRecText && rec->object) {
        DeleteObject((HGDIOBJ)(UINT_PTR)rec->object);
        rec->object = 0;
    }
}
