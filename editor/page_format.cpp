// The editor's page format and the document format defaults.
#include "editor/page_format.h"
#include "store/edit_instance.h"
#include "editor/edit_size.h"
#include "editor/notify.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The printer description to work with: the one given, or the editor's own
// entry of the printer table (all zero without one, which the conversions
// take as the screen).
const PrinterInfo* TakePrinter(const EditInstance* inst, const PrinterInfo* given, PrinterInfo* own) {
    if (given) return given;
    memset(own, 0, sizeof *own);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, own);
    return own;
}

uint16_t FitU16(int32_t v) { return (uint16_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }
int16_t FitI16(int32_t v) { return (int16_t)(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

bool FieldEditing(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }

// The view width in printer pixels, in the page-format form.
int32_t ViewWidthPrinterPixels(const EditInstance* inst, const PrinterInfo* printer) {
    return kvconv::ScreenToPrinterPage(inst->viewWidth, (int32_t)printer->scaleX);
}

// The first line of the document becomes the pagination restart line.
void RestartAtFirstLine(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    BlockRef first = FirstLineRef(ts, inst, heap);
    SetReformatStart(inst, 0, 0, first.block, first.offset);
}

// The parent hears of the first change when it asked to; then the document
// is modified. False when the parent destroyed the editor meanwhile.
bool MarkModified(HWND window, EditInstance* inst) {
    if ((inst->flagsD & FlagD_InputNotify) && !(inst->flagsB & FlagB_Modified)) {
        HGLOBAL self = EditorInstanceHandle(window);
        NotifyParent(window, LXN_MODIFIED, inst);
        if (self && !EditorStillAlive(window, self)) return false;
    }
    inst->flagsB |= FlagB_Modified;
    return true;
}

// The caret paragraph's ruler data to the parent (notification 44). False
// when the parent destroyed the editor meanwhile.
bool SendCaretRulerData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyCaretRulerData(window, ts, inst, heap);
    return !self || EditorStillAlive(window, self);
}

// After a change of the text width: the ruler data, the re-fit with word wrap
// and the first line as pagination restart line. False when the editor is gone.
bool AfterTextWidthChange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer) {
    HGLOBAL self = EditorInstanceHandle(window);
    if (!SendCaretRulerData(window, ts, inst, heap)) return false;
    if (inst->flagsA & FlagA_WordWrap) {
        RelayoutAll(window, ts, inst, heap, sel, printer);
        if (self && !EditorStillAlive(window, self)) return false;
    }
    RestartAtFirstLine(ts, inst, heap);
    return true;
}

}  // namespace

void ConvertPageUnits(EditInstance* inst, uint16_t newUnits) {
    uint16_t from = inst->unitsPerInch;
    uint16_t* fields[5] = {&inst->textWidthUnits, &inst->textHeightUnits, &inst->defTabWidthUnits,
                           &inst->leftMarginUnits, &inst->topMarginUnits};
    for (uint16_t* f : fields) *f = (uint16_t)kvconv::ConvertUnits(*f, from, newUnits);
}

int DocumentFormatInit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                       const PrinterInfo* printer, int atCreation) {
    (void)heap;
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyParent(window, LXN_FORMATDEFAULTS, inst);
    if (self && !EditorStillAlive(window, self)) return 0;

    if (atCreation) {
        inst->unitsPerInch = LX_DEFAULT_UNITS;
        // Keep insert mode, word wrap, field shading, field names and bits 13
        // to 15; the rest of the view flags start clear; fields are shaded.
        inst->flagsA &= 0xE08B;
        inst->flagsA |= FlagA_FieldShading;
        SetClassLongPtrA(window, GCLP_HBRBACKGROUND, (LONG_PTR)GetStockObject(WHITE_BRUSH));
        return 1;
    }

    uint16_t oldUnits = inst->unitsPerInch;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    inst->unitsPerInch = LX_DEFAULT_UNITS;
    inst->flagsA |= FlagA_InsertMode | FlagA_WordWrap;
    inst->flagsA &= (uint16_t)~FlagA_FieldNamesShown;
    inst->defTabWidthUnits = LX_DEFAULT_TAB_UNITS;

    if (oldUnits != LX_DEFAULT_UNITS && oldUnits != 0) {
        uint16_t* fields[4] = {&inst->leftMarginUnits, &inst->topMarginUnits,
                               &inst->textWidthUnits, &inst->textHeightUnits};
        for (uint16_t* f : fields) *f = (uint16_t)kvconv::ConvertUnits(*f, oldUnits, LX_DEFAULT_UNITS);
    }

    inst->leftMarginPx = FitI16(kvconv::UnitsToPixels(inst->leftMarginUnits, printer->dpiX, LX_DEFAULT_UNITS));
    inst->topMarginPx = FitI16(kvconv::UnitsToPixels(inst->topMarginUnits, printer->dpiY, LX_DEFAULT_UNITS, true));
    inst->textWidthPx = FitU16(kvconv::UnitsToPixels(inst->textWidthUnits, printer->dpiX, LX_DEFAULT_UNITS));
    inst->textHeightPx = FitU16(kvconv::UnitsToPixels(inst->textHeightUnits, printer->dpiY, LX_DEFAULT_UNITS, true));
    int32_t tab = kvconv::UnitsToPixels(LX_DEFAULT_TAB_UNITS, printer->dpiX, LX_DEFAULT_UNITS);
    inst->defTabWidthPx = tab < 1 ? 1 : FitU16(tab);

    if (oldUnits != LX_DEFAULT_UNITS && oldUnits != 0) {
        ConvertPageUnits(inst, oldUnits);
        inst->unitsPerInch = oldUnits;
    }
    // A text width the view gave (none in document units) would come out 0
    // above and wrap every character onto its own line until the next size:
    // a sized view gives it again, as at its first size.
    if (inst->textWidthPx < 1 && inst->viewWidth > 0) TextWidthFromView(inst, printer);

    // The default font description, built and read back field by field.
    char description[64];
    snprintf(description, sizeof description, "%s,%u,%u,%u", LX_DEFAULT_FONT_FACE,
             (unsigned)LX_DEFAULT_FONT_SIZE, (unsigned)LX_DEFAULT_FONT_PITCH, (unsigned)LX_DEFAULT_FONT_FLAG);
    char face[LF_FACESIZE] = LX_DEFAULT_FONT_FACE;
    unsigned size = LX_DEFAULT_FONT_SIZE, pitch = LX_DEFAULT_FONT_PITCH, flag = LX_DEFAULT_FONT_FLAG;
    char* context = nullptr;
    char* token = strtok_r(description, ",", &context);
    if (token) lstrcpynA(face, token, sizeof face);
    if ((token = strtok_r(nullptr, ",", &context))) size = (unsigned)strtoul(token, nullptr, 10);
    if ((token = strtok_r(nullptr, ",", &context))) pitch = (unsigned)strtoul(token, nullptr, 10);
    if ((token = strtok_r(nullptr, ",", &context))) flag = (unsigned)strtoul(token, nullptr, 10);

    CharFormat format;
    memset(&format, 0, sizeof format);
    format.lf.lfWeight = FW_NORMAL;
    format.lf.lfCharSet = 1;
    format.lf.lfOutPrecision = 4;
    format.lf.lfPitchAndFamily = (BYTE)pitch;
    lstrcpynA(format.lf.lfFaceName, face, LF_FACESIZE);
    int mode = 2;
    if (flag && (inst->flagsA & FlagA_UnadjustedFonts)) {
        HDC dc = GetDC(window);
        int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
        if (dc) ReleaseDC(window, dc);
        format.lf.lfHeight = kvconv::SizeToLogFontHeight(dpi, (int32_t)size);
        mode = 0;
    } else {
        format.size = (uint16_t)size;
    }
    if (!ts->fontTable) return 0;
    uint16_t index = ts->fontTable->FontTableLookup(&format, inst->insStyle, mode);
    if (index == kFontFailed) return 0;
    inst->insFont = index;

    if (inst->flagsC & FlagC_Style80) {
        uint8_t black = FindColorIndex(window, ts, inst, RGB(0, 0, 0));
        inst->insColor = black == 0xFF ? 0 : black;
    }
    return 1;
}

int SetUnit(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
            uint32_t newUnits) {
    // 1. Nothing to do for the current unit. A unit of 0 would make every
    // later conversion divide by zero, and one in which a page-format value no
    // longer fits its 16-bit field would corrupt it: both are refused.
    if (newUnits == inst->unitsPerInch) return 1;
    if (newUnits == 0 || newUnits > 0xFFFF) return 0;
    const uint16_t fields[5] = {inst->textWidthUnits, inst->textHeightUnits, inst->defTabWidthUnits,
                                inst->leftMarginUnits, inst->topMarginUnits};
    for (uint16_t f : fields)
        if (kvconv::ConvertUnits(f, inst->unitsPerInch, (int32_t)newUnits) > 0xFFFF) return 0;

    // 2. The wait cursor; the printer description.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(LX_WAIT_CURSOR)));
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);

    // 3. The page format in the new unit.
    ConvertPageUnits(inst, (uint16_t)newUnits);
    inst->unitsPerInch = (uint16_t)newUnits;

    // 4. The tab markers of every paragraph that holds its own ruler list: the
    // document-unit positions from the printer-pixel ones.
    TextLine last;
    if (LoadLineCopy(ts, heap, inst, kLastLine, &last)) {
        BlockRef ref = NextRef(last);
        for (uint32_t guard = 0; guard <= DocLineCount(inst) + 1; ++guard) {
            TextLine line;
            if (!LoadLineCopy(ts, heap, inst, ref, &line)) break;
            if ((line.flags & LineHasRuler) && line.rulerList && (line.flags & LineHardEnd) &&
                !(line.flags & LineContinues)) {
                uint32_t capacity = BlockCapacity(heap, line.rulerList);
                auto list = (RulerList*)BlockLock(heap, line.rulerList);
                if (list) {
                    uint32_t count = list->count;
                    if (RulerListBytes(count) > capacity) count = 0;  // a damaged list is left alone
                    for (uint32_t i = 0; i < count; ++i)
                        list->markers[i].positionUnits =
                            kvconv::PixelsToUnits(list->markers[i].position, printer->dpiX, (int32_t)newUnits);
                    BlockUnlock(heap, line.rulerList);
                }
            }
            if (IsLastLine(ref.block, ref.offset)) break;
            ref = NextRef(line);
        }
    }
    PoolCacheRelease(ts, heap);

    // 5. The caret paragraph's ruler data in the new unit; the cursor back.
    SendCaretRulerData(window, ts, inst, heap);
    SetCursor(previous);
    return 1;
}

void SetLeftMargin(EditInstance* inst, const PrinterInfo* printer, uint16_t left) {
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    inst->leftMarginUnits = left;
    inst->leftMarginPx = FitI16(kvconv::UnitsToPixels(left, printer->dpiX, inst->unitsPerInch));
}

void SetTopMargin(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer, uint16_t top) {
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    inst->topMarginUnits = top;
    inst->topMarginPx = FitI16(kvconv::UnitsToPixels(top, printer->dpiY, inst->unitsPerInch, true));
    RestartAtFirstLine(ts, inst, heap);
}

void SetMargins(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, uint32_t margins) {
    (void)sel;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    SetLeftMargin(inst, printer, LOWORD(margins));
    SetTopMargin(ts, inst, heap, printer, HIWORD(margins));
    MarkModified(window, inst);
}

int SetTextHeight(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                  uint16_t height) {
    if (FieldEditing(inst)) return 0;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    inst->textHeightUnits = height;
    inst->textHeightPx = FitU16(kvconv::UnitsToPixels(height, printer->dpiY, inst->unitsPerInch, true));
    RestartAtFirstLine(ts, inst, heap);
    return 1;
}

int SetTextSize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, int32_t width, int32_t height) {
    if (FieldEditing(inst)) return 0;
    // A text area of negative size, or one too large for the page format's
    // fields, is not a page format: nothing changes.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return 0;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);

    // 1. The width, or the view's width.
    if (width != 0) {
        inst->textWidthUnits = (uint16_t)width;
        inst->textWidthPx = FitU16(kvconv::UnitsToPixels(width, printer->dpiX, inst->unitsPerInch));
    } else {
        inst->textWidthPx = FitU16(ViewWidthPrinterPixels(inst, printer));
        inst->textWidthUnits = FitU16(kvconv::PixelsToUnits(inst->textWidthPx, printer->dpiX, inst->unitsPerInch));
    }
    // 2. The height; 0 keeps it.
    if (height != 0) {
        inst->textHeightUnits = (uint16_t)height;
        inst->textHeightPx = FitU16(kvconv::UnitsToPixels(height, printer->dpiY, inst->unitsPerInch, true));
    }
    // 3. Ruler data, re-fit, pagination from the first line, modified.
    if (!AfterTextWidthChange(window, ts, inst, heap, sel, printer)) return 1;
    MarkModified(window, inst);
    return 1;
}

int SetTextWidthUnits(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, uint16_t width, int screenPixels) {
    if (FieldEditing(inst)) return 0;
    PrinterInfo own;
    printer = TakePrinter(inst, printer, &own);
    if (width == 0 || screenPixels) {
        int32_t px = width == 0 ? ViewWidthPrinterPixels(inst, printer)
                                : kvconv::ScreenToPrinterPage(width, (int32_t)printer->scaleX);
        inst->textWidthPx = FitU16(px);
        inst->textWidthUnits = FitU16(kvconv::PixelsToUnits(inst->textWidthPx, printer->dpiX, inst->unitsPerInch));
    } else {
        inst->textWidthUnits = width;
        inst->textWidthPx = FitU16(kvconv::UnitsToPixels(width, printer->dpiX, inst->unitsPerInch));
    }
    AfterTextWidthChange(window, ts, inst, heap, sel, printer);
    return 1;
}

void RelayoutAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer) {
    // 1. Only a ready document outside in-place field editing.
    if (!(inst->flagsB & FlagB_DocReady) || FieldEditing(inst)) return;
    HGLOBAL self = EditorInstanceHandle(window);
    auto gone = [&] { return self && !EditorStillAlive(window, self); };

    // 2. Wait cursor; the horizontal origin and the word-wrap flag kept.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(LX_WAIT_CURSOR)));
    int32_t oldOrigin = inst->hOrigin;
    uint16_t wrap = inst->flagsA & FlagA_WordWrap;
    inst->flagsA |= FlagA_WordWrap;

    // 3. Every line fitted again from the document's start.
    CaretToDocStart(window, ts, inst, heap, sel, printer, 0);
    int32_t fitted = ReflowAll(window, ts, inst, heap, sel, printer, 0);
    if (gone()) {
        SetCursor(previous);
        return;
    }
    if (fitted == -1) {
        SetCursor(previous);
        inst->flagsB &= (uint16_t)~FlagB_DocReady;
        inst->flagsA = (uint16_t)((inst->flagsA & ~FlagA_WordWrap) | wrap);
        NotifyParent(window, LXN_OPFAILED, inst);
        return;
    }

    // 4. The caret at the start again, its format computed.
    CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
    if (gone()) {
        SetCursor(previous);
        return;
    }

    // 5. The view.
    if (inst->flagsB & FlagB_MayDraw) {
        RepaintView(window, inst, 1);
        if (inst->hOrigin != oldOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (gone()) {
                SetCursor(previous);
                return;
            }
        }
        UpdateVScrollPos(window, inst);
        if (gone()) {
            SetCursor(previous);
            return;
        }
        UpdateHScrollPos(window, inst);
        if (gone()) {
            SetCursor(previous);
            return;
        }
        UpdateStatusFields(window, inst);
        if (gone()) {
            SetCursor(previous);
            return;
        }
    }

    // 6. Cursor and word-wrap flag back.
    SetCursor(previous);
    inst->flagsA = (uint16_t)((inst->flagsA & ~FlagA_WordWrap) | wrap);
}

void SetReformatStart(EditInstance* inst, uint32_t lineNumber, uint16_t page, uint16_t lineBlock,
                      uint16_t lineOffset) {
    // 1. A later line leaves the earlier restart point in place.
    if (lineNumber > inst->restartLineNumber && !(inst->restartBits & kRestartAcceptAny)) return;
    // 2. The new restart point.
    inst->restartLineNumber = lineNumber;
    inst->restartPage = page;
    inst->restartLine = BlockRef{lineBlock, lineOffset};
    inst->restartReserved = 0xFFFFFFFFu;
    inst->restartBits = (uint16_t)((inst->restartBits | kRestartOutOfDate) & ~kRestartAcceptAny);
}

void SetPageBodyHeight(TextStore* ts, EditInstance* inst, const PrinterInfo* printer, uint32_t header,
                       uint32_t footer) {
    (void)ts;
    (void)printer;
    // Header and footer taller than the text leave no body rather than a
    // height that wraps round to four thousand million pixels.
    uint64_t margins = (uint64_t)header + footer;
    inst->pageBodyHeight = margins >= inst->textHeightPx ? 0 : (uint32_t)(inst->textHeightPx - margins);
    uint32_t perPercent = DocLineCount(inst) / 100;
    inst->linesPerPercent = perPercent < 1 ? 1 : perPercent;
}
