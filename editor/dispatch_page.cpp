// Handlers of the page-format and unit rows: margins, text size and width,
// the unit, the re-layout of the whole document and the page body height,
// and the queries that read the page format back (document units).
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/page_format.h"
#include "print/printer_select.h"

namespace {

// Two 16-bit values packed into one result, low word first; each is clamped
// to 0..0xFFFF, so a value below 0 reads 0 rather than a wrapped word.
LRESULT PackWords(int32_t low, int32_t high) {
    auto fit = [](int32_t v) { return (uint32_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); };
    return (LRESULT)(fit(low) | fit(high) << 16);
}

}  // namespace

LRESULT LxOnRelayout(const LxDispatchArgs& a) {
    RelayoutAll(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
    return 0;
}

LRESULT LxOnGetTextWidth(const LxDispatchArgs& a) { return a.inst->textWidthUnits; }

LRESULT LxOnSetLeftMargin(const LxDispatchArgs& a) {
    SetLeftMargin(a.inst, nullptr, (uint16_t)a.wParam);
    return 0;
}

LRESULT LxOnSetTextHeight(const LxDispatchArgs& a) {
    SetTextHeight(a.store, a.inst, a.inst->heap, nullptr, (uint16_t)a.wParam);
    return 0;
}

LRESULT LxOnSetTextWidth(const LxDispatchArgs& a) {
    SetTextWidthUnits(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint16_t)a.wParam, 0);
    return 0;
}

LRESULT LxOnSetTextWidthPixels(const LxDispatchArgs& a) {
    SetTextWidthUnits(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint16_t)a.wParam, 1);
    return 0;
}

LRESULT LxOnSetTopMargin(const LxDispatchArgs& a) {
    SetTopMargin(a.store, a.inst, a.inst->heap, nullptr, (uint16_t)a.wParam);
    return 0;
}

LRESULT LxOnGetDefTabWidth(const LxDispatchArgs& a) { return a.inst->defTabWidthUnits; }

LRESULT LxOnSetMargins(const LxDispatchArgs& a) {
    SetMargins(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint32_t)a.lParam);
    return 0;
}

LRESULT LxOnGetMargins(const LxDispatchArgs& a) {
    return (LRESULT)((uint32_t)a.inst->leftMarginUnits | (uint32_t)a.inst->topMarginUnits << 16);
}

// Width in the low and height in the high word of lParam, both signed.
LRESULT LxOnSetTextSize(const LxDispatchArgs& a) {
    SetTextSize(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (int16_t)LOWORD(a.lParam),
                (int16_t)HIWORD(a.lParam));
    return 0;
}

LRESULT LxOnGetTextSize(const LxDispatchArgs& a) {
    return (LRESULT)((uint32_t)a.inst->textWidthUnits | (uint32_t)a.inst->textHeightUnits << 16);
}

LRESULT LxOnSetUnit(const LxDispatchArgs& a) {
    SetUnit(a.window, a.store, a.inst, a.inst->heap, nullptr, (uint32_t)a.wParam);
    return 0;
}

LRESULT LxOnGetUnit(const LxDispatchArgs& a) { return a.inst->unitsPerInch; }

// The text size from the page size and all four margins. Without a printer
// the page size is 0, and so is any size where the margins leave no text
// area: SetTextSize refuses a negative size, and a width or height of 0 is
// refused here too (it would mean "the view width" or "unchanged").
LRESULT LxOnSetRightBottomMargins(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    uint32_t page = GetPrinterPageSize(inst, nullptr);
    int32_t width = (int32_t)LOWORD(page) - inst->leftMarginUnits - (int32_t)LOWORD(a.lParam);
    int32_t height = (int32_t)HIWORD(page) - inst->topMarginUnits - (int32_t)HIWORD(a.lParam);
    if (width <= 0 || height <= 0) return 0;
    SetTextSize(a.window, a.store, inst, inst->heap, a.selection, nullptr, width, height);
    return 0;
}

LRESULT LxOnGetRightBottomMargins(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    uint32_t page = GetPrinterPageSize(inst, nullptr);
    return PackWords((int32_t)LOWORD(page) - inst->leftMarginUnits - inst->textWidthUnits,
                     (int32_t)HIWORD(page) - inst->topMarginUnits - inst->textHeightUnits);
}

// Header height in the low word, footer height in the high word of lParam.
LRESULT LxOnSetPageBodyHeight(const LxDispatchArgs& a) {
    SetPageBodyHeight(a.store, a.inst, nullptr, LOWORD(a.lParam), HIWORD(a.lParam));
    return 0;
}
