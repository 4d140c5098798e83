/*
 * Turns a new client size into the view size in logical units and brings everything that depends
 * on it up to date. The view size comes first, because the text width, the caret line check and
 * the notifications read it from the instance. An open preview or shown panes take over the client
 * area and end the work early, so the status fields are updated just for a plain view. The ruler
 * notification can cost the window its life, which is checked before the instance is used again.
 */
#include "editor/edit_size.h"
#include <initializer_list>
#include "editor/head_foot.h"
#include "editor/notify.h"
#include "store/conversions.h"
#include "store/record_pool.h"
#include "store/utilities.h"

// The page width is computed from the text width after its clamping to 0..65535, so the two stay
// consistent. The printer's scaleX and dpiX must be filled in.
void TextWidthFromView(EditInstance* inst, const PrinterInfo* printer)
{
    int32_t px = kvconv::ScreenToPrinterPage(inst->viewWidth, (int32_t)printer->scaleX);
    inst->textWidthPx = (uint16_t)(px < 0 ? 0 : px > 0xFFFF ? 0xFFFF : px);
    int32_t units = kvconv::PixelsToUnits(inst->textWidthPx, printer->dpiX, inst->unitsPerInch);
    inst->pageWidthUnits = (uint16_t)(units < 0 ? 0 : units > 0xFFFF ? 0xFFFF : units);
}

void EditSize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
              UINT sizeType, int width, int height)
{
    if (!(inst->flagsB & FlagB_DocReady)) return;
    if (sizeType != SIZE_RESTORED && sizeType != SIZE_MAXIMIZED) return;
    if (width <= 0 || height <= 0 || width >= 32000 || height >= 32000) return;

    PrinterInfo own = {};
    if (!printer) {
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &own);
        printer = &own;
    }

    // 1. The view size in logical units.
    POINT size = {width, height};
    if (HDC dc = GetDC(window)) {
        DPtoLP(dc, &size, 1);
        ReleaseDC(window, dc);
    }
    inst->viewWidth = (uint16_t)size.x;
    inst->viewHeight = (uint16_t)size.y;
    SetRect(&inst->viewRect, 0, 0, size.x, size.y);

    // 2. Without a text width the view gives it, and the page width follows.
    if (inst->textWidthPx < 1) TextWidthFromView(inst, printer);

    // 3. The caret paragraph's ruler data, once; the pattern bitmaps are made anew.
    if (!inst->rulerDataSent) {
        HGLOBAL self = EditorInstanceHandle(window);
        TextLine* line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (line) NotifyRulerData(window, ts, inst, heap, line);
        // The release pairs with the get above even when that answered null, and comes before the
        // check that may leave the function.
        LineCacheRelease(ts, heap);
        if (!EditorStillAlive(window, self)) return;
    }
    for (int slot : {kDotPattern2Slot, kDotPattern4Slot}) {
        if (inst->cachedGdi[slot]) DeleteObject(inst->cachedGdi[slot]);
        inst->cachedGdi[slot] = nullptr;
    }

    // 4. The caret line stays in view.
    if (!(inst->flagsD & FlagD_FreeScroll)) {
        int32_t lineHeight = inst->caretHeight;
        if (inst->caretLineY + lineHeight > inst->viewHeight) {
            // With a view height of 300 and a caret height of 20, a line at 290 would end at 310
            // and moves up to 280. A line taller than the view starts at 0.
            inst->caretLineY = lineHeight > inst->viewHeight ? 0 : inst->viewHeight - lineHeight;
            InvalidateRect(window, nullptr, TRUE);
        }
    }

    // 5. A preview fills the client area; shown panes keep their splitter.
    if (inst->preview) {
        MoveWindow(inst->preview, 0, 0, width, height, TRUE);
        return;
    }
    if (inst->flagsE & FlagE_PanesShown) {
        // At a height of 400 a position of 398 is beyond 396 and becomes 200; an unset position of
        // -1 is centred the same way.
        if (inst->splitterPos < 1 || inst->splitterPos > height - 4) inst->splitterPos = (int16_t)(height / 2);
        LayoutHeadFootPanes(window, inst, width, height);
        return;
    }

    // 6. End-of-view hook and status fields.
    NoOpHook(window, ts, inst, heap);
    UpdateStatusFields(window, inst);
}
