// Tab stops and indents as layout reads them.
#include "store/tab_stops.h"
#include <string.h>
#include "store/conversions.h"
#include "store/edit_instance.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "print/printer_table.h"

namespace {

int32_t Screen(int32_t printer, const PrinterInfo& info) {
    return kvconv::PrinterToScreen(printer, (int32_t)info.scaleX);
}

int32_t Units(const EditInstance* inst) {
    return inst->unitsPerInch ? inst->unitsPerInch : kvconv::kDefaultUnitsPerInch;
}

}  // namespace

int32_t MarkerUnitsToPrinter(const EditInstance* inst, const PrinterInfo* printer, int32_t units) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    return kvconv::UnitsToPixels(units, info.dpiX, Units(inst));
}

int32_t MarkerPrinterToUnits(const EditInstance* inst, const PrinterInfo* printer, int32_t pixels) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    return kvconv::PixelsToUnits(pixels, info.dpiX, Units(inst));
}

uint32_t RulerListMarkerCount(const RulerList* list) {
    if (!list) return 0;
    auto header = (const HeapBlockHeader*)((const uint8_t*)list - sizeof(HeapBlockHeader));
    uint32_t capacity = header->size > sizeof(HeapBlockHeader) ? header->size - sizeof(HeapBlockHeader) : 0;
    if (capacity < 2) return 0;
    uint32_t n = list->count;
    uint32_t room = (capacity - 2) / sizeof(TabMarker);
    return n < room ? n : room;
}

void GetRulerIndents(const EditInstance* inst, const RulerList* list, int32_t* left, int32_t* right,
                     int32_t* first) {
    *left = 0;
    *first = 0;
    *right = inst->textWidthPx;
    uint32_t n = RulerListMarkerCount(list);
    for (uint32_t i = 0; i < n; ++i) {
        const TabMarker& m = list->markers[i];
        if (m.kind == TabIndentLeft) *left = m.position;
        else if (m.kind == TabIndentRight) *right = m.position;
        else if (m.kind == TabIndentFirst) *first = m.position;
    }
}

void GetRulerIndentsDoc(const EditInstance* inst, const PrinterInfo* printer, const RulerList* list,
                        int32_t* left, int32_t* right, int32_t* first) {
    *left = 0;
    *first = 0;
    *right = MarkerPrinterToUnits(inst, printer, inst->textWidthPx);
    uint32_t n = RulerListMarkerCount(list);
    for (uint32_t i = 0; i < n; ++i) {
        const TabMarker& m = list->markers[i];
        if (m.kind == TabIndentLeft) *left = m.positionUnits;
        else if (m.kind == TabIndentRight) *right = m.positionUnits;
        else if (m.kind == TabIndentFirst) *first = m.positionUnits;
    }
}

void FindNextTabStop(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                     const RulerList* list, int32_t screenX, int32_t printerX, BlockRef run,
                     const StyleRun* runRecord, const TextLine* line, const uint8_t* text, uint16_t offset,
                     uint16_t endOffset, int32_t extraScreen, int32_t extraPrinter, int* columnStart,
                     int32_t* screenWidth, int32_t* printerWidth) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    *columnStart = 0;
    *screenWidth = 0;
    *printerWidth = 0;
    const int32_t X = printerX, Xs = screenX;
    uint8_t item = (text && line && offset < line->UsedLen) ? text[offset] : 9;
    bool isTab = item == 9;
    auto reach = [&](int32_t P) {
        *printerWidth = P - X;
        *screenWidth = Screen(P, info) - Xs;
    };
    int32_t L = 0;
    uint32_t n = RulerListMarkerCount(list);
    uint32_t counted = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const TabMarker& m = list->markers[k];
        int32_t P = m.position;
        uint8_t kind = m.kind;
        if (kind == TabIndentLeft) {
            L = P;
            continue;
        }
        if (kind == TabIndentRight || kind == TabIndentFirst) continue;
        if (kind <= TabCentre && X < L) {
            reach(L);
            return;
        }
        if ((kind == TabRight || kind == TabDecimal || kind == TabCentre) && P > X && isTab) {
            // The text after the tab, up to the next tab or the end offset.
            int32_t Ts = 0, Tp = 0, Ds = 0, Dp = 0;
            uint16_t decimal = kNoDecimal;
            if (runRecord && runRecord->nextOffset != 0)
                MeasureRunSpan(ts, inst, heap, &info, list, Xs, X, run, runRecord, line, text, offset, endOffset,
                               &Ts, &Tp, &decimal, &Ds, &Dp);
            if (kind == TabCentre) {
                Tp /= 2;
                Ts /= 2;
            }
            if (kind == TabDecimal && decimal != kNoDecimal) {
                Tp = Dp;
                Ts = Ds;
            }
            if (Tp > P - X) return;  // no room: the tab takes no width
            *printerWidth = P - X - Tp;
            *screenWidth = Screen(P, info) - Xs - Ts;
            return;
        }
        if (kind == TabCounted && isTab) {
            ++counted;
            uint32_t tabs = 0;
            for (uint32_t i = 0; text && line && i <= offset && i < line->UsedLen; ++i)
                if (text[i] == 9) ++tabs;
            if (counted >= tabs) {
                if (P > X) reach(P);
                return;
            }
            // An earlier tab of the line than this stop's count: a left stop.
        }
        if (kind == TabColumnStart) {
            if (item == 2) {
                if (P > X) {
                    *columnStart = 1;
                    *printerWidth = P - X + extraPrinter;
                    *screenWidth = Screen(P, info) - Xs + extraScreen;
                }
                return;
            }
            continue;
        }
        if (kind == TabColumnEnd) {
            if (item == 3 && P > X) {
                reach(P);
                return;
            }
            continue;
        }
        if (P > X && isTab) {
            reach(P);
            return;
        }
    }
    if (X < L) {
        reach(L);
        return;
    }
    // A page format not yet set (width 0) stops every half inch.
    int32_t T = inst->defTabWidthPx;
    if (T <= 0) T = (info.dpiX ? info.dpiX : kvconv::ScreenLogPixels(false)) / 2;
    if (T <= 0) T = 1;
    int32_t Tscreen = Screen(T, info);
    if (Tscreen < 1) Tscreen = 1;
    int32_t px = X < 0 ? 0 : X, sx = Xs < 0 ? 0 : Xs;
    *printerWidth = (px / T + 1) * T - X;
    *screenWidth = (sx / Tscreen + 1) * Tscreen - Xs;
}

int DuplicateRulerList(HWND window, TextStore* ts, PagedHeap* heap, BlockHandle list, BlockHandle* out) {
    *out = 0;
    if (!list) return 0;
    auto source = (const RulerList*)BlockLock(heap, list);
    if (!source) return 0;
    uint32_t bytes = RulerListBytes(RulerListMarkerCount(source));
    BlockUnlock(heap, list);
    BlockHandle copy = BlockReAllocRetry(window, ts, heap, 0, bytes);
    if (!copy) return 0;
    source = (const RulerList*)BlockLock(heap, list);
    auto target = (RulerList*)BlockLock(heap, copy);
    if (source && target) {
        memcpy(target, source, bytes);
        target->count = (uint8_t)((bytes - 2) / sizeof(TabMarker));
    }
    if (target) BlockUnlock(heap, copy);
    if (source) BlockUnlock(heap, list);
    if (!source || !target) {
        BlockFree(heap, copy);
        return 0;
    }
    *out = copy;
    return 1;
}

int ExportRulerList(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine* line, HGLOBAL* out) {
    (void)ts;
    *out = nullptr;
    BlockHandle h = (line && (line->flags & LineHasRuler)) ? line->rulerList : 0;
    const RulerList* list = h ? (const RulerList*)BlockLock(heap, h) : nullptr;
    uint32_t count = RulerListMarkerCount(list);
    bool indents = false;
    for (uint32_t i = 0; i < count; ++i)
        if (IsIndentMarker(list->markers[i].kind)) indents = true;
    // The count byte holds at most 255 markers: with three indents added a
    // full list keeps its first 252 stops.
    uint32_t kept = indents ? count : (count > 252 ? 252 : count);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32 + 10 * (kept + (indents ? 0 : 3)));
    uint8_t* bytes = block ? (uint8_t*)GlobalLock(block) : nullptr;
    if (!bytes) {
        if (list) BlockUnlock(heap, h);
        if (block) GlobalFree(block);
        return 0;
    }
    auto markers = (TabMarker*)(bytes + 2);
    uint32_t n = 0;
    if (!indents) {
        markers[n++] = TabMarker{0, 0, TabIndentLeft, 0};
        markers[n++] = TabMarker{0, 0, TabIndentFirst, 0};
    }
    for (uint32_t i = 0; i < kept; ++i) markers[n++] = list->markers[i];
    if (!indents) markers[n++] = TabMarker{inst->textWidthPx, inst->textWidthUnits, TabIndentRight, 0};
    bytes[0] = (uint8_t)n;
    if (list) BlockUnlock(heap, h);
    GlobalUnlock(block);
    *out = block;
    return 1;
}
