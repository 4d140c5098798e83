// Choosing an editor's printer and reading its metrics.
#include "print/printer_select.h"
#include "print/preview_window.h"
#include "store/edit_instance.h"
#include "editor/editor_list.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "editor/page_format.h"
#include <stdlib.h>
#include <string.h>

#ifndef GETPHYSPAGESIZE
#define GETPHYSPAGESIZE 12
#endif
#ifndef GETPRINTINGOFFSET
#define GETPRINTINGOFFSET 13
#endif

// Longest profile value "device" that is taken; a longer one is refused, as
// a name cut short would select another printer.
constexpr int kDeviceProfileMax = 63;

// Turns the profile string "device,driver,port" into a DEVNAMES block and hands it to
// SetPrinterFromDevNames with followDefault set and no device mode. With "Laser,DRV,LPT1:" the
// offsets come out as 8, 14 and 18. The result is 0 both when the selection is refused and when
// the screen stands in for a missing printer; in either case the parent gets LXN_NOPRINTER.
// Running out of memory returns 0 without that notice.
int SelectDefaultPrinter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                         uint16_t index, int* changed) {
    *changed = 0;
    char value[256];
    DWORD len = GetProfileStringA("windows", "device", "", value, sizeof value);
    // An overlong value does not end the function: it goes on as an empty one, so all three names
    // are empty.
    if (len > (DWORD)kDeviceProfileMax) len = 0, value[0] = 0;
    // 8 bytes for the DEVNAMES header, the text and one terminator. The copy below leaves the
    // terminator out, so the port name ends only because the block is zeroed.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, len + 9);
    if (!block) return 0;
    uint8_t* dn = (uint8_t*)GlobalLock(block);
    if (!dn) { GlobalFree(block); return 0; }
    DEVNAMES* names = (DEVNAMES*)dn;
    char* text = (char*)dn + 8;
    memcpy(text, value, len);
    // Tokens: device, driver, port, the commas turned into terminators; a
    // missing token points at offset 8.
    WORD offsets[3] = {8, 8, 8};
    int token = 0;
    for (DWORD i = 0; i < len; ++i) {
        if (text[i] != ',') continue;
        text[i] = 0;
        // Commas after the second still become terminators but set no offset, so the port ends at
        // a third comma.
        if (++token < 3) offsets[token] = (WORD)(8 + i + 1);
    }
    names->wDeviceOffset = offsets[0];
    names->wDriverOffset = offsets[1];
    names->wOutputOffset = offsets[2];
    names->wDefault = 1;
    GlobalUnlock(block);
    int selected = SetPrinterFromDevNames(window, ts, inst, heap, block, nullptr, index, 1, changed);
    if (!selected) NotifyParent(window, LXN_NOPRINTER, inst);
    // The names were copied into the printer record, so the block is still this function's to
    // free.
    GlobalFree(block);
    return selected;
}

// A copy of a DEVMODE block, or 0.
static HGLOBAL CopyDevMode(HGLOBAL source) {
    // The block must reach at least to the end of dmFields, 44 bytes, so that the field mask can
    // be read later. The whole allocation is copied and not just the structure, because drivers
    // keep private data behind it. The caller owns the copy.
    if (!source) return nullptr;
    SIZE_T size = GlobalSize(source);
    if (size < offsetof(DEVMODEA, dmFields) + sizeof(DWORD)) return nullptr;
    const void* from = GlobalLock(source);
    if (!from) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    void* to = copy ? GlobalLock(copy) : nullptr;
    if (to) {
        memcpy(to, from, size);
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = nullptr;
    }
    GlobalUnlock(source);
    return copy;
}

// Orientation counts only when dmFields marks it as valid. A null, short or unlockable block reads
// as portrait.
static bool IsLandscape(HGLOBAL mode) {
    if (!mode) return false;
    SIZE_T size = GlobalSize(mode);
    if (size < offsetof(DEVMODEA, dmOrientation) + sizeof(short)) return false;
    const DEVMODEA* dm = (const DEVMODEA*)GlobalLock(mode);
    if (!dm) return false;
    bool landscape = (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
    GlobalUnlock(mode);
    return landscape;
}

// Copies a NUL-terminated name from a DEVNAMES block, bounded by the block.
static const char* DevName(const uint8_t* block, SIZE_T size, WORD offset) {
    // An offset below 8 would point into the header. The result points into the block itself, so
    // it holds only while the block stays locked; a bad offset or a name without a terminator
    // gives an empty string.
    if (offset < 8 || offset >= size) return "";
    const char* s = (const char*)block + offset;
    if (!memchr(s, 0, size - offset)) return "";
    return s;
}

// Puts a new printer into the table entry and measures it. Returns 1 only when the printer gave an
// information context. A return of 0 means either that nothing was selected or, with
// followDefault, that the record was stored with the screen's resolution; *changed can be 1 in
// that second case. The caller keeps ownership of devNames and devMode.
int SetPrinterFromDevNames(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                           HGLOBAL devNames, HGLOBAL devMode, uint16_t index,
                           int followDefault, int* changed) {
    (void)ts; (void)heap;
    *changed = 0;
    if (!gPrinterTable || !devNames) return 0;
    // 1. The names, the screen, the working record and the old one.
    SIZE_T dnSize = GlobalSize(devNames);
    const uint8_t* dn = (const uint8_t*)GlobalLock(devNames);
    if (!dn) return 0;
    if (dnSize < 8) { GlobalUnlock(devNames); return 0; }
    const DEVNAMES* header = (const DEVNAMES*)dn;
    const char* driver = DevName(dn, dnSize, header->wDriverOffset);
    const char* device = DevName(dn, dnSize, header->wDeviceOffset);
    const char* port = DevName(dn, dnSize, header->wOutputOffset);
    size_t lenDriver = strlen(driver), lenDevice = strlen(device), lenPort = strlen(port);
    // The three names with their terminators must fit the names field; a
    // name cut short would select another printer, so such a set is refused.
    if (lenDriver + lenDevice + lenPort + 3 > sizeof(PrinterInfo::names)) {
        GlobalUnlock(devNames);
        return 0;
    }
    HDC screen = GetDC(window);
    PrinterInfo rec, old;
    gPrinterTable->GetInfo(index, &rec);
    old = rec;
    gPrinterTable->DeleteDCs(index);

    // 2. driver, device and port into the names field.
    memset(rec.names, 0, sizeof rec.names);
    // The copies carry no terminators; the zeroed field supplies them. "DRV", "Laser" and "LPT1:"
    // land at offsets 0, 4 and 10.
    memcpy(rec.names, driver, lenDriver);
    memcpy(rec.names + lenDriver + 1, device, lenDevice);
    memcpy(rec.names + lenDriver + 1 + lenDevice + 1, port, lenPort);
    rec.driverOffset = 0;
    rec.deviceOffset = (uint16_t)(lenDriver + 1);
    rec.portOffset = (uint16_t)(lenDriver + 1 + lenDevice + 1);
    GlobalUnlock(devNames);
    // The remainder keeps a stored offset inside the names field.
    const char* oldDevice = old.names + old.deviceOffset % 64;
    const char* oldDriver = old.names + old.driverOffset % 64;
    const char* newDevice = rec.names + rec.deviceOffset;
    const char* newDriver = rec.names;
    // Only a different device or driver counts, not a different port. An empty name on either side
    // also does not count, so a first selection is not reported as a change here.
    if (*oldDevice && *oldDriver && *newDevice && *newDriver &&
        (strcmp(oldDevice, newDevice) != 0 || strcmp(oldDriver, newDriver) != 0))
        *changed = 1;

    // 3. Scales before this selection, follow-default flag, orientation.
    rec.prevScaleX = old.scaleX;
    rec.prevScaleY = old.scaleY;
    if (followDefault) rec.flags |= PRINTER_FOLLOWDEFAULT;
    else rec.flags &= (uint16_t)~PRINTER_FOLLOWDEFAULT;
    rec.flags &= (uint16_t)~PRINTER_LANDSCAPE;

    // 4. The device mode: a copy of the given one, else the driver's default
    // for the orientation only.
    if (devMode) {
        // The record gets its own copy. If copying fails, the handle is null and the selection
        // goes on as portrait.
        rec.devMode = CopyDevMode(devMode);
        if (IsLandscape(rec.devMode)) rec.flags |= PRINTER_LANDSCAPE;
    } else {
        // The record began as a copy of the old one and still holds its handle, so it has to be
        // cleared here; the old block itself is released further down.
        rec.devMode = nullptr;
        HGLOBAL def = GetDriverDefaultDevMode(newDriver, newDevice, rec.names + rec.portOffset);
        if (IsLandscape(def)) rec.flags |= PRINTER_LANDSCAPE;
        if (def) GlobalFree(def);
    }

    // 5. The information context.
    gPrinterTable->SetInfo(index, &rec);
    // GetPrinterIC is given only the index, so the new names must already be in the table when it
    // is called.
    HDC ic = GetPrinterIC(index);
    bool screenStoodIn = false;
    if (!ic) {
        // A printer chosen explicitly must open, or the old record goes back. Only the mode copied
        // above is freed, since the restored record still refers to its own. When the default
        // printer is followed, the screen takes over instead.
        if (!followDefault) {
            if (rec.devMode) GlobalFree(rec.devMode);
            gPrinterTable->SetInfo(index, &old);
            if (screen) ReleaseDC(window, screen);
            *changed = 0;
            return 0;
        }
        screenStoodIn = true;
    } else {
        POINT page = {0, 0};
        if (Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &page) > 0) {
            rec.pageX = page.x;
            rec.pageY = page.y;
        }
    }
    // The old mode may go only now, as the rollback above puts it back into use.
    if (old.devMode && old.devMode != rec.devMode) GlobalFree(old.devMode);

    // 6. Resolution and scales.
    HDC measure = ic ? ic : screen;
    int screenX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    int screenY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screenX <= 0) screenX = kvconv::ScreenLogPixels(false);
    if (screenY <= 0) screenY = kvconv::ScreenLogPixels(true);
    int dpiX = measure ? GetDeviceCaps(measure, LOGPIXELSX) : 0;
    int dpiY = measure ? GetDeviceCaps(measure, LOGPIXELSY) : 0;
    // Both resolutions are divisors later on, so a device that reports nothing takes the screen's
    // value.
    if (dpiX <= 0) dpiX = screenX;
    if (dpiY <= 0) dpiY = screenY;
    rec.dpiX = (uint16_t)dpiX;
    rec.dpiY = (uint16_t)dpiY;
    // The height of 12 points in device pixels: 600 dpi gives 600 * 12 / 72 = 100.
    rec.height12 = (uint16_t)(dpiY * 12 / 72);
    // Scales are thousandths of the screen's resolution: 600 dpi against 96 gives 6250, and a
    // screen standing in gives 1000.
    rec.scaleX = (uint32_t)(dpiX * 1000 / screenX);
    rec.scaleY = (uint32_t)(dpiY * 1000 / screenY);

    // 7. Clip box and printing offset from a printer DC.
    if (!screenStoodIn) {
        // Stored again before the DC is asked for, as GetPrinterDC also gets nothing but the
        // index.
        gPrinterTable->SetInfo(index, &rec);
        HDC dc = GetPrinterDC(index);
        if (dc) {
            RECT clip;
            if (GetClipBox(dc, &clip) != ERROR) rec.clip = clip;
            POINT offset = {0, 0};
            if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset) > 0) {
                rec.offsetX = offset.x;
                rec.offsetY = offset.y;
            }
            // While a print job is running the DC is left alone, since the job may still be using
            // it.
            if (gRunningPrintJobs <= 0) ReleasePrinterDC(index);
        }
    }
    if (screen) ReleaseDC(window, screen);

    // 8. The text area follows the paper.  A page size that is not known on
    // either side (no printer before, or the screen standing in now) says
    // nothing about the paper, so the text area is then left alone.
    if (inst && !screenStoodIn && old.pageX > 0 && old.pageY > 0 && old.dpiX && old.dpiY &&
        rec.pageX > 0 && rec.pageY > 0) {
        // The new paper size in the old printer's pixels, so that both sizes can be compared: 5100
        // pixels at 600 dpi become 2550 at 300. The product is formed in 64 bits to keep it from
        // overflowing.
        int32_t w2 = (int32_t)((int64_t)rec.pageX * old.dpiX / rec.dpiX);
        int32_t h2 = (int32_t)((int64_t)rec.pageY * old.dpiY / rec.dpiY);
        // Adds a signed difference and holds the sum within 16 bits: 100 with -300 gives 0 and
        // does not wrap round.
        auto add16 = [](uint16_t v, int32_t delta) -> uint16_t {
            int32_t r = (int32_t)v + delta;
            return (uint16_t)(r < 0 ? 0 : r > 0xFFFF ? 0xFFFF : r);
        };
        bool landscapeChanged = (old.flags & PRINTER_LANDSCAPE) != (rec.flags & PRINTER_LANDSCAPE);
        if (landscapeChanged) {
            uint16_t t = inst->textWidthPx;
            inst->textWidthPx = inst->textHeightPx;
            inst->textHeightPx = t;
            t = inst->textWidthUnits;
            inst->textWidthUnits = inst->textHeightUnits;
            inst->textHeightUnits = t;
            // The same paper merely turned needs no more than the swap: old 2550 by 3300 against
            // new 3300 by 2550. On other paper the difference is added as well, and it is taken
            // crosswise because the width now in place was measured along the old height.
            if (!(old.pageX == h2 && old.pageY == w2)) {
                inst->textWidthPx = add16(inst->textWidthPx, w2 - old.pageY);
                inst->textHeightPx = add16(inst->textHeightPx, h2 - old.pageX);
                inst->textWidthUnits = (uint16_t)kvconv::PixelsToUnits(inst->textWidthPx, rec.dpiX, inst->unitsPerInch);
                inst->textHeightUnits = (uint16_t)kvconv::PixelsToUnits(inst->textHeightPx, rec.dpiY, inst->unitsPerInch, true);
            }
            *changed = 1;
        } else if (!(old.pageX == w2 && old.pageY == h2)) {
            // The text area grows or shrinks by as much as the paper, which leaves the space
            // around it unchanged: paper going from 2550 to 2480 takes 70 pixels off the width.
            inst->textWidthPx = add16(inst->textWidthPx, w2 - old.pageX);
            inst->textHeightPx = add16(inst->textHeightPx, h2 - old.pageY);
            // The width is still in the old printer's pixels here, hence the old resolution.
            // ApplyPrinterChange later makes new pixels from the units.
            inst->textWidthUnits = (uint16_t)kvconv::PixelsToUnits(inst->textWidthPx, old.dpiX, inst->unitsPerInch);
            inst->textHeightUnits = (uint16_t)kvconv::PixelsToUnits(inst->textHeightPx, old.dpiY, inst->unitsPerInch, true);
            *changed = 1;
        }
    }
    // Zero means that no scale was known before. Taking the current one makes both equal, so
    // ApplyPrinterChange finds nothing to rescale.
    if (rec.prevScaleX == 0) rec.prevScaleX = rec.scaleX;
    else if (rec.prevScaleX != rec.scaleX) *changed = 1;
    if (rec.prevScaleY == 0) rec.prevScaleY = rec.scaleY;
    else if (rec.prevScaleY != rec.scaleY) *changed = 1;

    // 9.
    gPrinterTable->SetInfo(index, &rec);
    // The record is stored even when the screen stands in; the 0 tells the caller that no printer
    // answered.
    return screenStoodIn ? 0 : 1;
}

typedef int(WINAPI* ExtDeviceModeFn)(HWND, HANDLE, LPDEVMODEA, LPSTR, LPSTR, LPDEVMODEA, LPSTR, WORD);

// The spooler's own module exports an "EXTDEVICEMODE" that must never be
// called (under Wine it ends the process): such a module counts as one
// without the entry.
static bool IsSpoolerModule(HMODULE module) {
    HMODULE spooler = GetModuleHandleA("winspool.drv");
    if (spooler && spooler == module) return true;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0 || n >= sizeof path) return true;   // unknown: do not call
    const char* base = path;
    // Leaves base just behind the last separator, so the prefix test sees the file name without
    // its folder.
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    return _strnicmp(base, "winspool", 8) == 0;
}

// Asks the driver module for its default device mode in two calls, one for the size and one to
// fill the block. Returns null on any failure; otherwise the caller must free the block with
// GlobalFree.
HGLOBAL GetDriverDefaultDevMode(const char* driver, const char* device, const char* port) {
    if (!driver || !*driver) return nullptr;
    char moduleName[MAX_PATH];
    size_t len = strlen(driver);
    // The 5 bytes are ".DRV" and its terminator.
    if (len + 5 > sizeof moduleName) return nullptr;
    memcpy(moduleName, driver, len);
    memcpy(moduleName + len, ".DRV", 5);
    // Keeps a missing driver file from raising a system message box. The mode applies to the whole
    // process, so it is put back before returning.
    UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(moduleName);
    HGLOBAL result = nullptr;
    if (module) {
        ExtDeviceModeFn entry = IsSpoolerModule(module) ? nullptr
            : reinterpret_cast<ExtDeviceModeFn>(reinterpret_cast<void*>(GetProcAddress(module, "EXTDEVICEMODE")));
        if (entry) {
            // The entry takes writable strings, so it gets local copies, cut to 63 characters.
            char dev[64], prt[64];
            lstrcpynA(dev, device ? device : "", sizeof dev);
            lstrcpynA(prt, port ? port : "", sizeof prt);
            int size = entry(nullptr, module, nullptr, dev, prt, nullptr, nullptr, 0);
            if (size > 0) {
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size);
                DEVMODEA* out = block ? (DEVMODEA*)GlobalLock(block) : nullptr;
                if (out) {
                    int ok = entry(nullptr, module, out, dev, prt, nullptr, nullptr, DM_OUT_BUFFER);
                    GlobalUnlock(block);
                    if (ok == IDOK) result = block;
                    else GlobalFree(block);
                } else if (block) {
                    GlobalFree(block);
                }
            }
        }
        // The module must stay loaded until both calls are done. The result is global memory and
        // outlives it.
        FreeLibrary(module);
    }
    SetErrorMode(previous);
    return result;
}

// Packs x into the low word and y into the high word: 850 and 1100 units give 0x044C0352.
static uint32_t PackUnits(EditInstance* inst, const PrinterInfo& info, int32_t x, int32_t y) {
    uint16_t ux = (uint16_t)kvconv::PixelsToUnits(x, info.dpiX, inst->unitsPerInch);
    uint16_t uy = (uint16_t)kvconv::PixelsToUnits(y, info.dpiY, inst->unitsPerInch, true);
    return (uint32_t)ux | ((uint32_t)uy << 16);
}

// A record passed in wins over the table's entry; with neither, the result is all zeros.
static void InfoOf(EditInstance* inst, const PrinterInfo* given, PrinterInfo* out) {
    if (given) *out = *given;
    else if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, out);
    else memset(out, 0, sizeof *out);
}

// A given record supplies only the resolution for the conversion; the context is still that of the
// editor's own printer index. 0 means that the size could not be read.
uint32_t GetPrinterPageSize(EditInstance* inst, const PrinterInfo* given) {
    PrinterInfo info;
    InfoOf(inst, given, &info);
    HDC ic = GetPrinterIC(inst->printerIndex);
    if (!ic) return 0;
    POINT page = {0, 0};
    if (Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &page) <= 0) return 0;
    return PackUnits(inst, info, page.x, page.y);
}

// A printer whose offset is zero in both directions gives the same 0 as a failure.
uint32_t GetPrinterOffset(EditInstance* inst, const PrinterInfo* given) {
    PrinterInfo info;
    InfoOf(inst, given, &info);
    HDC ic = GetPrinterIC(inst->printerIndex);
    if (!ic) return 0;
    POINT offset = {0, 0};
    if (Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0) return 0;
    return PackUnits(inst, info, offset.x, offset.y);
}

uint32_t GetPrinterClipSize(EditInstance* inst, const PrinterInfo* given) {
    PrinterInfo info;
    InfoOf(inst, given, &info);
    HDC dc = GetPrinterDC(inst->printerIndex);
    if (!dc) return 0;
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) return 0;
    return PackUnits(inst, info, clip.right - clip.left, clip.bottom - clip.top);
}

void BroadcastPrinterChange(HWND window) {
    LONG_PTR module = GetWindowLongPtrA(window, GWLP_HINSTANCE);
    // A copy of the list: an editor may be created or destroyed by a receiver.
    int n = 0;
    HWND* windows = EditorListCopy(&n);
    if (!windows) return;
    for (int i = 0; i < n; ++i) {
        // Tested for each window just before sending, as an earlier receiver may have destroyed
        // it. Only editors created by the same module instance are told.
        if (IsWindow(windows[i]) && GetWindowLongPtrA(windows[i], GWLP_HINSTANCE) == module)
            SendMessageA(windows[i], LX_PRINTERCHANGED, 0, 0);
    }
    free(windows);
}

// ---- Printer changes.


uint32_t* GetPrinterDevNames(uint16_t index, uint32_t* pair) {
    // Fills the caller's pair with a DEVNAMES handle and a DEVMODE handle. Either may be 0, and
    // the caller owns both.
    if (!pair) return nullptr;
    pair[0] = pair[1] = 0;
    PrinterInfo info;
    if (!gPrinterTable) return pair;
    gPrinterTable->GetInfo(index, &info);
    // 8 bytes of header and 64 of names.
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 72);
    if (uint8_t* p = names ? (uint8_t*)GlobalLock(names) : nullptr) {
        DEVNAMES* dn = (DEVNAMES*)p;
        // The names field holds driver, device and port, each terminated.
        memcpy(p + 8, info.names, 64);
        // Offsets in the record count from the names field, those in DEVNAMES from the start of
        // the block, hence the added 8.
        dn->wDriverOffset = (WORD)(8 + info.driverOffset);
        dn->wDeviceOffset = (WORD)(8 + info.deviceOffset);
        dn->wOutputOffset = (WORD)(8 + info.portOffset);
        dn->wDefault = (info.flags & PRINTER_FOLLOWDEFAULT) ? DN_DEFAULTPRN : 0;
        GlobalUnlock(names);
        pair[0] = (uint32_t)(UINT_PTR)names;
    }
    // A copy, so that freeing it leaves the table's own mode intact.
    pair[1] = (uint32_t)(UINT_PTR)CopyDevMode(info.devMode);
    return pair;
}

// Walks every line from the first, bringing field widths and tab positions to the new printer's
// pixels. Field widths are scaled from their present value, so a second pass with the same record
// would scale them again; tab positions are worked out afresh from their units.
void RemeasureForPrinter(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    PrinterInfo info;
    InfoOf(inst, printer, &info);
    ProgressState progress;
    ProgressBegin(window, inst, &progress, 29);
    uint32_t count = DocLineCount(inst);
    // One progress report per percent: 5000 lines report every 50, and fewer than 200 report at
    // each line.
    uint32_t step = count / 100 < 1 ? 1 : count / 100;
    BlockRef ref = FirstLineRef(ts, inst, heap);
    for (uint32_t i = 0; i < 0x7FFFFFFF; ++i) {
        if (i % step == 0 && count) ProgressUpdate(window, inst, &progress, (UINT)((uint64_t)i * 100 / count));
        TextLine* lp = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!lp) break;
        // Works on a copy, so the link to the next line does not depend on the cached record
        // staying in place during the calls below.
        TextLine line = *lp;
        uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
        // Offset 0 ends the chain of runs; the counter stops a chain that loops back on itself.
        for (uint32_t g = 0; ro && g < 0x10000; ++g) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            StyleRun run = *r;
            if (run.type >= RunFieldFirst && info.prevScaleX) {
                if (auto field = (FieldObject*)BlockLock(heap, run.object)) {
                    // Carries one extra decimal digit for rounding: width 101 going from scale
                    // 1000 to 1500 gives 1515, which becomes 152. Results above 65535 are held
                    // there.
                    int64_t w = (int64_t)field->width * info.scaleX * 10 / info.prevScaleX;
                    field->width = (uint16_t)((w + 5) / 10 > 0xFFFF ? 0xFFFF : (w + 5) / 10);
                    BlockUnlock(heap, run.object);
                }
            }
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        if ((line.flags & LineHardEnd) && (line.flags & LineHasRuler) && line.rulerList) {
            if (auto list = (RulerList*)BlockLock(heap, line.rulerList)) {
                // The block's header lies directly before its data and its size includes the
                // header. The marker count is limited to what the block can hold, so a bad count
                // cannot lead the loop past its end.
                auto header = (const HeapBlockHeader*)((const uint8_t*)list - sizeof(HeapBlockHeader));
                uint32_t capacity = header->size > sizeof(HeapBlockHeader) ? header->size - sizeof(HeapBlockHeader) : 0;
                uint32_t n = capacity >= 2 ? list->count : 0;
                if (capacity >= 2 && n > (capacity - 2) / sizeof(TabMarker)) n = (capacity - 2) / sizeof(TabMarker);
                for (uint32_t m = 0; m < n; ++m)
                    list->markers[m].position =
                        kvconv::UnitsToPixels(list->markers[m].positionUnits, info.dpiX, inst->unitsPerInch);
                BlockUnlock(heap, line.rulerList);
            }
        }
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    ProgressEnd(window, inst, &progress);
}

// Brings an editor into line with a printer record already selected. The order matters: page
// format and fonts come first, then the widths measured with them, then the line breaks, and last
// the page layout that rests on those.
void ApplyPrinterChange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer) {
    // 1.
    PrinterInfo info;
    InfoOf(inst, printer, &info);
    // Taken before the first notification, because the parent may destroy the editor while
    // handling one. After a failed check neither inst nor ts may be touched.
    HGLOBAL self = EditorInstanceHandle(window);
    const int32_t upi = inst->unitsPerInch;
    // 2. The page format in the new printer's pixels.
    bool scaleChanged = info.scaleX != info.prevScaleX || info.scaleY != info.prevScaleY;
    if (scaleChanged) {
        int32_t tab = kvconv::UnitsToPixels(inst->defTabWidthUnits, info.dpiX, upi);
        // A tab that rounds down to nothing is kept at one pixel.
        inst->defTabWidthPx = (uint16_t)(tab < 1 ? 1 : tab);
        inst->textWidthPx = (uint16_t)kvconv::UnitsToPixels(inst->textWidthUnits, info.dpiX, upi);
        inst->leftMarginPx = (int16_t)kvconv::UnitsToPixels(inst->leftMarginUnits, info.dpiX, upi);
        inst->textHeightPx = (uint16_t)kvconv::UnitsToPixels(inst->textHeightUnits, info.dpiY, upi, true);
        inst->topMarginPx = (int16_t)kvconv::UnitsToPixels(inst->topMarginUnits, info.dpiY, upi, true);
    }
    // 3. Fonts for the new printer.
    if (ts->fontTable) ts->fontTable->FontTableRebuild();
    NotifyParent(window, LXN_FONTSCHANGED, inst);
    if (!EditorStillAliveIfAny(window, self)) return;
    // 4. Margins outside the unprintable border.
    if (info.offsetX > inst->leftMarginPx) {
        // A margin narrower than the border is raised to it: offset 100 against margin 60 gives
        // 100. The units follow, so a later conversion from units does not bring the narrow margin
        // back.
        inst->leftMarginPx = (int16_t)info.offsetX;
        inst->leftMarginUnits = (uint16_t)kvconv::PixelsToUnits(info.offsetX, info.dpiX, upi);
    }
    if (info.offsetY > inst->topMarginPx) {
        inst->topMarginPx = (int16_t)info.offsetY;
        inst->topMarginUnits = (uint16_t)kvconv::PixelsToUnits(info.offsetY, info.dpiY, upi, true);
    }
    // 5.
    if (scaleChanged) RemeasureForPrinter(window, ts, inst, heap, &info);
    // 6.
    if (inst->flagsA & FlagA_WordWrap) {
        // Only wrapped text has line breaks that depend on the width. The caret leaves its old
        // position before the lines are broken anew.
        CaretToDocStart(window, ts, inst, heap, sel, nullptr, 0);
        ReflowAll(window, ts, inst, heap, sel, nullptr, 0);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    // 7.
    NotifyCaretRulerData(window, ts, inst, heap);
    if (!EditorStillAliveIfAny(window, self)) return;
    SetPageBodyHeight(ts, inst, &info, 0, 0);
    // Looked up after the reflow, so that it names the first line as it stands now.
    BlockRef first = FirstLineRef(ts, inst, heap);
    SetReformatStart(inst, 0, 0, first.block, first.offset);
    // 8. An open preview reads paper and margins again and fits its monitor.
    PreviewPrinterChanged(inst);
}
