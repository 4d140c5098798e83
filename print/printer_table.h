// The process-wide printer table: one entry per module that creates editors,
// holding that module's printer description and its printer device and
// information contexts, reference counted by the editors that use it.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
// A printer description, always copied whole between the table and callers.
struct PrinterInfo {
    char names[64];          // driver, device and port names, each NUL-terminated
    uint16_t deviceOffset;   // offset of the device name within names
    uint16_t driverOffset;   // offset of the driver name within names
    uint16_t portOffset;     // offset of the port name within names
    uint32_t scaleX;         // printer LOGPIXELSX x 1000 / screen LOGPIXELSX
    uint32_t scaleY;         // the same for LOGPIXELSY
    uint32_t prevScaleX;     // scale x before the last selection
    uint32_t prevScaleY;
    uint16_t dpiX;           // printer LOGPIXELSX
    uint16_t dpiY;           // printer LOGPIXELSY
    uint16_t height12;       // LOGPIXELSY x 12 / 72: a 12-point line in printer pixels
    uint16_t flags;          // PRINTER_LANDSCAPE, PRINTER_FOLLOWDEFAULT
    int32_t pageX, pageY;    // physical page size in printer pixels
    int32_t offsetX, offsetY;// printing offset in printer pixels
    RECT clip;               // clip box of a printer DC
    HGLOBAL devMode;         // the entry's own DEVMODE copy, 0 = driver default
};
static_assert(sizeof(PrinterInfo) == 130, "PrinterInfo layout");
static_assert(offsetof(PrinterInfo, deviceOffset) == 64, "PrinterInfo layout");
static_assert(offsetof(PrinterInfo, scaleX) == 70, "PrinterInfo layout");
static_assert(offsetof(PrinterInfo, dpiX) == 86, "PrinterInfo layout");
static_assert(offsetof(PrinterInfo, pageX) == 94, "PrinterInfo layout");
static_assert(offsetof(PrinterInfo, clip) == 110, "PrinterInfo layout");
static_assert(offsetof(PrinterInfo, devMode) == 126, "PrinterInfo layout");

struct PrinterTableEntry {
    uint32_t ownerKey;       // module instance of the editors sharing it; 0 = free
    uint16_t refCount;
    PrinterInfo info;
    HDC printerDC;
    HDC printerIC;
};
static_assert(sizeof(PrinterTableEntry) == 144, "PrinterTableEntry layout");
#pragma pack(pop)

#define PRINTER_LANDSCAPE      0x0001
#define PRINTER_FOLLOWDEFAULT  0x0002
#define PRINTER_NOINDEX        0xFFFF

// Makes a printer's device or information context. Another process can hold
// the driver's files for a moment (the spooler, or a program making a context
// of the same printer): a sharing violation is tried again for about a second.
HDC CreatePrinterContext(bool informationOnly, const char* driver, const char* device, const char* port,
                         const DEVMODEA* mode);

class PrinterTable {
public:
    PrinterTable() = default;
    ~PrinterTable();
    PrinterTable(const PrinterTable&) = delete;
    PrinterTable& operator=(const PrinterTable&) = delete;

    int32_t Attach(uint32_t key, uint16_t* index);
    uint32_t Release(uint16_t index);
    void DeleteDCs(uint16_t index);
    HDC CreateDC(uint16_t index);
    HDC CreateIC(uint16_t index);
    HDC GetDC(uint16_t index);
    HDC GetIC(uint16_t index);
    void SetDC(uint16_t index, HDC dc);
    void SetIC(uint16_t index, HDC ic);
    void GetInfo(uint16_t index, PrinterInfo* destination);
    void SetInfo(uint16_t index, const PrinterInfo* source);

    uint16_t Count() const { return count_; }
    // The owner key and reference count of an entry (0, 0 when out of range).
    void GetOwner(uint16_t index, uint32_t* key, uint16_t* refCount);

private:
    PrinterTableEntry* Lock(uint16_t index);
    void Unlock();
    HDC CreateContext(uint16_t index, bool informationOnly);

    uint16_t count_ = 0;
    HGLOBAL entries_ = nullptr;
};

// The table of the process, made when the editor classes are registered.
extern PrinterTable* gPrinterTable;
// Print jobs running in the process; printer DCs are kept while above 0.
extern int gRunningPrintJobs;

HDC GetPrinterDC(uint16_t index);
HDC GetPrinterIC(uint16_t index);
HDC ReleasePrinterDC(uint16_t index);
UINT IsSystemDefaultPrinter(uint16_t index);

#ifdef KV_TEST_BUILD
// Fault injection: while on, the table cannot grow (Attach answers -1 when
// it would need a new entry), as when memory runs out.
void PrinterTableTestFailGrow(bool on);
#endif
