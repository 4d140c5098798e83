// The process-wide printer table and the engine's access to an editor's entry.
#include "print/printer_table.h"
#include <stdlib.h>
#include <string.h>


PrinterTable* gPrinterTable = nullptr;
int gRunningPrintJobs = 0;

#ifdef KV_TEST_BUILD
static bool gFailGrow = false;
void PrinterTableTestFailGrow(bool on) { gFailGrow = on; }
#endif

PrinterTable::~PrinterTable() {
    // The entries block goes; contexts and DEVMODE copies still held are not
    // touched (every editor released its entry before the classes went).
    if (entries_) GlobalFree(entries_);
    entries_ = nullptr;
    count_ = 0;
}

PrinterTableEntry* PrinterTable::Lock(uint16_t index) {
    if (!entries_ || index >= count_) return nullptr;
    PrinterTableEntry* all = (PrinterTableEntry*)GlobalLock(entries_);
    return all ? all + index : nullptr;
}

void PrinterTable::Unlock() { GlobalUnlock(entries_); }

int32_t PrinterTable::Attach(uint32_t key, uint16_t* index) {
    *index = PRINTER_NOINDEX;
    int free = -1;
    if (entries_) {
        PrinterTableEntry* all = (PrinterTableEntry*)GlobalLock(entries_);
        if (!all) return -1;
        for (uint16_t i = 0; i < count_; ++i) {
            if (all[i].ownerKey == key && key != 0) {
                all[i].refCount++;
                GlobalUnlock(entries_);
                *index = i;
                return 0;
            }
            if (all[i].ownerKey == 0) free = i;   // the highest free index wins
        }
        GlobalUnlock(entries_);
    }
    if (free < 0) {
        if (count_ == 0xFFFE) return -1;
#ifdef KV_TEST_BUILD
        if (gFailGrow) return -1;
#endif
        SIZE_T bytes = (SIZE_T)(count_ + 1) * sizeof(PrinterTableEntry);
        HGLOBAL grown = entries_ ? GlobalReAlloc(entries_, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                 : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        if (!grown) return -1;
        entries_ = grown;
        free = count_;
        count_++;
    }
    PrinterTableEntry* e = Lock((uint16_t)free);
    if (!e) return -1;
    e->ownerKey = key;
    e->refCount = 1;
    e->printerDC = nullptr;
    e->printerIC = nullptr;
    memset(&e->info, 0, sizeof e->info);
    Unlock();
    *index = (uint16_t)free;
    return 1;
}

uint32_t PrinterTable::Release(uint16_t index) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return 0;
    if (e->refCount > 1) {
        e->refCount--;
        Unlock();
        return 0;
    }
    Unlock();
    DeleteDCs(index);
    e = Lock(index);
    if (!e) return 0;
    e->ownerKey = 0;
    e->refCount = 0;
    if (e->info.devMode) GlobalFree(e->info.devMode);
    e->info.devMode = nullptr;
    Unlock();
    return 1;
}

void PrinterTable::DeleteDCs(uint16_t index) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return;
    if (e->printerDC) DeleteDC(e->printerDC);
    e->printerDC = nullptr;
    if (e->printerIC) DeleteDC(e->printerIC);
    e->printerIC = nullptr;
    Unlock();
}

HDC CreatePrinterContext(bool informationOnly, const char* driver, const char* device, const char* port,
                         const DEVMODEA* mode) {
    for (int attempt = 0;; ++attempt) {
        SetLastError(0);
        HDC dc = informationOnly ? ::CreateICA(driver, device, port, mode) : ::CreateDCA(driver, device, port, mode);
        if (dc || attempt >= 40 || GetLastError() != ERROR_SHARING_VIOLATION) return dc;
        Sleep(25);
    }
}

HDC PrinterTable::CreateContext(uint16_t index, bool informationOnly) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return nullptr;
    PrinterInfo info = e->info;
    Unlock();
    HDC dc = nullptr;
    // An entry without names (no printer selected) has no context to make.
    if (info.names[info.deviceOffset % 64]) {
        const DEVMODEA* mode = info.devMode ? (const DEVMODEA*)GlobalLock(info.devMode) : nullptr;
        const char* driver = info.names + info.driverOffset % 64;
        const char* device = info.names + info.deviceOffset % 64;
        const char* port = info.names + info.portOffset % 64;
        dc = CreatePrinterContext(informationOnly, driver, device, port, mode);
        if (mode) GlobalUnlock(info.devMode);
    }
    e = Lock(index);
    if (e) {
        if (informationOnly) e->printerIC = dc; else e->printerDC = dc;
        Unlock();
    }
    return dc;
}

HDC PrinterTable::CreateDC(uint16_t index) { return CreateContext(index, false); }
HDC PrinterTable::CreateIC(uint16_t index) { return CreateContext(index, true); }

HDC PrinterTable::GetDC(uint16_t index) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return nullptr;
    HDC dc = e->printerDC;
    Unlock();
    return dc;
}

HDC PrinterTable::GetIC(uint16_t index) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return nullptr;
    HDC ic = e->printerIC;
    Unlock();
    return ic;
}

void PrinterTable::SetDC(uint16_t index, HDC dc) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return;
    e->printerDC = dc;
    Unlock();
}

void PrinterTable::SetIC(uint16_t index, HDC ic) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return;
    e->printerIC = ic;
    Unlock();
}

void PrinterTable::GetInfo(uint16_t index, PrinterInfo* destination) {
    PrinterTableEntry* e = Lock(index);
    if (!e) {
        // An index the table does not hold (an editor whose attach failed)
        // reads as "no printer".
        memset(destination, 0, sizeof *destination);
        return;
    }
    *destination = e->info;
    Unlock();
}

void PrinterTable::SetInfo(uint16_t index, const PrinterInfo* source) {
    PrinterTableEntry* e = Lock(index);
    if (!e) return;
    e->info = *source;
    Unlock();
}

void PrinterTable::GetOwner(uint16_t index, uint32_t* key, uint16_t* refCount) {
    *key = 0;
    *refCount = 0;
    PrinterTableEntry* e = Lock(index);
    if (!e) return;
    *key = e->ownerKey;
    *refCount = e->refCount;
    Unlock();
}

HDC GetPrinterDC(uint16_t index) {
    if (!gPrinterTable) return nullptr;
    HDC dc = gPrinterTable->GetDC(index);
    return dc ? dc : gPrinterTable->CreateDC(index);
}

HDC GetPrinterIC(uint16_t index) {
    if (!gPrinterTable) return nullptr;
    HDC ic = gPrinterTable->GetIC(index);
    return ic ? ic : gPrinterTable->CreateIC(index);
}

HDC ReleasePrinterDC(uint16_t index) {
    if (!gPrinterTable) return nullptr;
    HDC dc = gPrinterTable->GetDC(index);
    if (gRunningPrintJobs > 0) {
        // "Attempt to delete PrinterDC during printing": the DC stays.
        return dc;
    }
    if (dc) {
        DeleteDC(dc);
        gPrinterTable->SetDC(index, nullptr);
    }
    return dc;
}

UINT IsSystemDefaultPrinter(uint16_t index) {
    if (!gPrinterTable) return 0;
    PrinterInfo info;
    gPrinterTable->GetInfo(index, &info);
    return info.flags & PRINTER_FOLLOWDEFAULT;
}
