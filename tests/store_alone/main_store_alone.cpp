// Test program of the document side on its own: no editor class is
// registered and no editor routine is linked; the program's module holds the
// resources, and the process-wide printer table is made here as the library's
// start-up would make it, with the program's entry on the default printer.
#include <new>
#include <string.h>
#include "print/printer_table.h"
#include "store/shared_resources.h"
#include "tests/common/test_thread.h"

namespace {

// The program's printer-table entry with the profile's default printer, as
// the editor's printer selection fills it: names, resolution, scale and page.
void AttachDefaultPrinter()
{
    uint16_t index = PRINTER_NOINDEX;
    if (gPrinterTable->Attach((uint32_t)(uintptr_t)GetModuleHandleA(nullptr), &index) < 0) return;
    char device[128] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    char* driver = strchr(device, ',');
    char* port = driver ? strchr(driver + 1, ',') : nullptr;
    if (!driver || !port) return;
    *driver++ = 0;
    *port++ = 0;
    PrinterInfo info = {};
    size_t d = strlen(driver) + 1, n = strlen(device) + 1, p = strlen(port) + 1;
    if (d + n + p > sizeof info.names) return;
    memcpy(info.names, driver, d);
    memcpy(info.names + d, device, n);
    memcpy(info.names + d + n, port, p);
    info.driverOffset = 0;
    info.deviceOffset = (uint16_t)d;
    info.portOffset = (uint16_t)(d + n);
    HDC ic = CreatePrinterContext(true, driver, device, port, nullptr);
    if (!ic) return;
    HDC screen = GetDC(nullptr);
    info.dpiX = (uint16_t)GetDeviceCaps(ic, LOGPIXELSX);
    info.dpiY = (uint16_t)GetDeviceCaps(ic, LOGPIXELSY);
    info.scaleX = (uint32_t)info.dpiX * 1000 / (uint32_t)GetDeviceCaps(screen, LOGPIXELSX);
    info.scaleY = (uint32_t)info.dpiY * 1000 / (uint32_t)GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    info.height12 = (uint16_t)(info.dpiY * 12 / 72);
    info.pageX = GetDeviceCaps(ic, PHYSICALWIDTH);
    info.pageY = GetDeviceCaps(ic, PHYSICALHEIGHT);
    info.offsetX = GetDeviceCaps(ic, PHYSICALOFFSETX);
    info.offsetY = GetDeviceCaps(ic, PHYSICALOFFSETY);
    info.clip = {0, 0, GetDeviceCaps(ic, HORZRES), GetDeviceCaps(ic, VERTRES)};
    gPrinterTable->SetInfo(index, &info);
    gPrinterTable->SetIC(index, ic);
}

int RunTests()
{
    ghLibInstance = GetModuleHandleA(nullptr);
    gPrinterTable = new (std::nothrow) PrinterTable();
    AttachDefaultPrinter();
    int rc = RUN_ALL_TESTS();
    delete gPrinterTable;
    gPrinterTable = nullptr;
    return rc;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::RunOnTestThread(argc, argv, RunTests); }
