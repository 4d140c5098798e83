// The editor's page format and the document format defaults.
#include "editor/page_format.h"
#include "editor/edit_instance.h"
#include "editor/notify.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
    if (!printer) {
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &own);
        else memset(&own, 0, sizeof own);
        printer = &own;
    }
    inst->unitsPerInch = LX_DEFAULT_UNITS;
    inst->flagsA |= FlagA_InsertMode | FlagA_WordWrap;
    inst->flagsA &= (uint16_t)~FlagA_FieldNamesShown;
    inst->defTabWidthUnits = LX_DEFAULT_TAB_UNITS;

    if (oldUnits != LX_DEFAULT_UNITS && oldUnits != 0) {
        uint16_t* fields[4] = {&inst->leftMarginUnits, &inst->topMarginUnits,
                               &inst->textWidthUnits, &inst->textHeightUnits};
        for (uint16_t* f : fields) *f = (uint16_t)kvconv::ConvertUnits(*f, oldUnits, LX_DEFAULT_UNITS);
    }

    inst->leftMarginPx = (int16_t)kvconv::UnitsToPixels(inst->leftMarginUnits, printer->dpiX, LX_DEFAULT_UNITS);
    inst->topMarginPx = (int16_t)kvconv::UnitsToPixels(inst->topMarginUnits, printer->dpiY, LX_DEFAULT_UNITS, true);
    inst->textWidthPx = (uint16_t)kvconv::UnitsToPixels(inst->textWidthUnits, printer->dpiX, LX_DEFAULT_UNITS);
    inst->textHeightPx = (uint16_t)kvconv::UnitsToPixels(inst->textHeightUnits, printer->dpiY, LX_DEFAULT_UNITS, true);
    int32_t tab = kvconv::UnitsToPixels(LX_DEFAULT_TAB_UNITS, printer->dpiX, LX_DEFAULT_UNITS);
    inst->defTabWidthPx = (uint16_t)(tab < 1 ? 1 : tab);

    if (oldUnits != LX_DEFAULT_UNITS && oldUnits != 0) {
        ConvertPageUnits(inst, oldUnits);
        inst->unitsPerInch = oldUnits;
    }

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
