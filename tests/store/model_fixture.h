// A document's records without an editor window, for tests of the font
// table, the colour table and the utilities: an owner window under a
// recording parent, a zeroed instance, a paged heap, and a printer-table
// entry that names the prefix's default printer (or none).
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "tests/common/recorder.h"

// The profile's default printer as "device,driver,port", or empty.
inline std::string DefaultPrinterLine() {
    char line[256] = {0};
    GetProfileStringA("windows", "device", "", line, sizeof line);
    return line;
}

// Fills a printer description from a "device,driver,port" line and its IC.
inline bool DescribePrinter(const std::string& line, PrinterInfo* info) {
    memset(info, 0, sizeof *info);
    size_t a = line.find(','), b = line.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) return false;
    std::string device = line.substr(0, a), driver = line.substr(a + 1, b - a - 1), port = line.substr(b + 1);
    if (device.size() + driver.size() + port.size() + 3 > sizeof info->names) return false;
    size_t at = 0;
    info->driverOffset = (uint16_t)at;
    memcpy(info->names + at, driver.c_str(), driver.size() + 1);
    at += driver.size() + 1;
    info->deviceOffset = (uint16_t)at;
    memcpy(info->names + at, device.c_str(), device.size() + 1);
    at += device.size() + 1;
    info->portOffset = (uint16_t)at;
    memcpy(info->names + at, port.c_str(), port.size() + 1);
    HDC ic = CreatePrinterContext(true, driver.c_str(), device.c_str(), port.c_str(), nullptr);
    if (!ic) return false;
    info->dpiX = (uint16_t)GetDeviceCaps(ic, LOGPIXELSX);
    info->dpiY = (uint16_t)GetDeviceCaps(ic, LOGPIXELSY);
    DeleteDC(ic);
    info->scaleX = (uint32_t)kvconv::ScaleFromDpi(info->dpiX, kvconv::ScreenLogPixels(false));
    info->scaleY = (uint32_t)kvconv::ScaleFromDpi(info->dpiY, kvconv::ScreenLogPixels(true));
    return true;
}

class ModelFixture : public ::testing::Test {
protected:
    // withPrinter: the instance's printer-table entry names the default printer.
    void Make(bool withPrinter) {
        owner = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 100, 20, parent.hwnd(), (HMENU)3232,
                              GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(owner);
        inst = (EditInstance*)calloc(1, sizeof(EditInstance));
        ASSERT_TRUE(inst);
        inst->owner = owner;
        inst->heap = &inst->ownHeap;
        inst->lowestResources = 0xFFFF;
        inst->printerIndex = PRINTER_NOINDEX;
        ASSERT_TRUE(PagedHeapOpen(owner, inst->heap, 16384, 0));
        if (withPrinter) {
            ASSERT_TRUE(gPrinterTable) << "the library made no printer table";
            ASSERT_TRUE(DescribePrinter(DefaultPrinterLine(), &printer)) << DefaultPrinterLine();
            ASSERT_LE(0, gPrinterTable->Attach(0x7E570000u + (uint32_t)GetTickCount(), &printerIndex));
            ASSERT_NE(PRINTER_NOINDEX, printerIndex);
            gPrinterTable->SetInfo(printerIndex, &printer);
            inst->printerIndex = printerIndex;
            // The entry keeps its information context once made.
            HDC ic = nullptr;
            for (int attempt = 0; attempt < 20 && !ic; ++attempt) {
                ic = GetPrinterIC(printerIndex);
                if (!ic) Sleep(50);
            }
            ASSERT_TRUE(ic) << "the printer's information context";
        }
        fonts = new FontTable();
        fonts->FontTableInit(owner, &inst->store, inst, inst->heap, 0);
        inst->store.fontTable = fonts;
    }
    void TearDown() override {
        if (fonts) {
            fonts->FontTableFree();
            delete fonts;
        }
        if (inst) {
            free(inst->store.colorTable);
            PagedHeapClose(inst->heap);
            free(inst);
        }
        if (printerIndex != PRINTER_NOINDEX && gPrinterTable) {
            if (HDC ic = gPrinterTable->GetIC(printerIndex)) {
                DeleteDC(ic);
                gPrinterTable->SetIC(printerIndex, nullptr);
            }
            gPrinterTable->Release(printerIndex);
        }
        if (owner) DestroyWindow(owner);
    }
    // A format of the face and size (quarter points) with the device selector's meaning.
    static CharFormat Format(const char* face, uint16_t size, int32_t height = 0) {
        CharFormat f;
        memset(&f, 0, sizeof f);
        f.size = size;
        f.lf.lfHeight = height;
        f.lf.lfWeight = 400;
        f.lf.lfCharSet = ANSI_CHARSET;
        strncpy(f.lf.lfFaceName, face, LF_FACESIZE - 1);
        return f;
    }

    ParentRecorder parent;
    HWND owner = nullptr;
    EditInstance* inst = nullptr;
    FontTable* fonts = nullptr;
    PrinterInfo printer{};
    uint16_t printerIndex = PRINTER_NOINDEX;
};

// GDI's own measurement of a font on a device: the delivered character
// height, and the advance of each character minus the overhang.
struct GdiMeasure {
    TEXTMETRICA tm{};
    int widths[256] = {0};
    char face[LF_FACESIZE] = {0};
};
inline GdiMeasure MeasureOnDevice(HDC dc, const LOGFONTA& lf) {
    GdiMeasure m;
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    GetTextMetricsA(dc, &m.tm);
    GetTextFaceA(dc, LF_FACESIZE, m.face);
    for (int c = 0; c < 256; ++c) {
        char ch = (char)c;
        SIZE s{};
        GetTextExtentPoint32A(dc, &ch, 1, &s);
        m.widths[c] = s.cx - m.tm.tmOverhang;
    }
    SelectObject(dc, old);
    DeleteObject(f);
    return m;
}
