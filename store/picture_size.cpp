// The picture messages: the sizing option, the size and the offsets of the
// picture at the caret. Document units go to printer pixels through the
// printer's resolution, then to screen pixels through the printer-to-screen
// scale, and back the same way.
#include "store/picture_size.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/edit_instance.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/paged_heap.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/view_link.h"

namespace {

// The picture record of the run at the caret column, or 0.
BlockHandle CaretPicture(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    // The handle is copied out of the run, so callers keep no pointer into the run cache. Offset 0
    // from FindStyleRun means no run, and a run of another type also answers 0.
    TextLine line;
    if (!ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) return 0;
    uint16_t start = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, &line, inst->caretColumn, &start, &rb, &ro);
    if (!ro) return 0;
    StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
    if (!run || run->type != RunPicture) return 0;
    return run->object;
}

// The 32-bit arguments widen to 64 bits before the sign is dropped, so even the smallest 32-bit
// value has a positive counterpart.
int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// Document units to printer pixels: (v × dpi × 10 + 5) ÷ (units × 10), half
// away from zero for negative values.
int32_t DocToPrinter(int32_t v, int32_t dpi, int32_t units) {
    // Works on the magnitude and puts the sign back last, so v and -v give mirrored results. With
    // 1440 units per inch and 600 dpi, 1440 gives (1440 × 600 × 10 + 5) ÷ 14400 = 600. Units of 0
    // or less answer 0 instead of dividing.
    if (units <= 0) return 0;
    int64_t m = (Abs(v) * dpi * 10 + 5) / ((int64_t)units * 10);
    return (int32_t)(v < 0 ? -m : m);
}

// Screen pixels back to document units through printer pixels.
int32_t ScreenToDoc(int32_t s, uint32_t scale, int32_t dpi, int32_t units) {
    // The scale counts thousandths of a printer pixel per screen pixel; the extra factor 10 makes
    // the divisor 10000. With scale 6250, 600 dpi and 1440 units per inch, 96 screen pixels become
    // p = 600, then d = 1440.
    int64_t p = ((int64_t)scale * Abs(s) * 10 + 5) / 10000;
    if (dpi <= 0) return 0;
    int64_t d = (p * units * 10 + 5) / ((int64_t)dpi * 10);
    return (int32_t)(s < 0 ? -d : d);
}

// After a change of the record: the line's height into the document height,
// the caret format synchronised, the view repainted.
void AfterChange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer) {
    const BlockRef ref = inst->caretLine;
    if (TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset))
        AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 1));
    // Looked up anew, because measuring may have moved the line cache to another pool block, which
    // ends the first pointer. The ascent and descent are read only after the measuring.
    if (TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) {
        inst->caretHeight = (uint16_t)(line->ascent + line->descent);
        SyncCaretFormat(window, ts, inst, heap, sel, printer, line, ref.block, ref.offset, 1, 0);
    }
    // Ends the cached line and run pointers and gives back their locks before the repaint.
    PoolCacheRelease(ts, heap);
    View().RepaintView(window, inst, 0);
}

// Clamps to 0..32767, so the result also fits a signed 16-bit field: -3 becomes 0 and 40000
// becomes 32767.
uint16_t Pixels(int32_t v) { return (uint16_t)(v < 0 ? 0 : v > 0x7FFF ? 0x7FFF : v); }

}  // namespace

int SetPictureSizeMode(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, uint16_t option) {
    BlockHandle object = CaretPicture(ts, inst, heap);
    if (!object) return 0;
    // Comes after the look-up, so a caret on no picture answers 0 without a modification step.
    FirstModificationStep(window, inst);
    auto po = (PictureObject*)BlockLock(heap, object);
    if (!po) return 0;
    po->sizeMode = option;
    BlockUnlock(heap, object);
    AfterChange(window, ts, inst, heap, sel, printer);
    return 1;
}

uint32_t GetPictureSizeMode(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    BlockHandle object = CaretPicture(ts, inst, heap);
    auto po = object ? (const PictureObject*)BlockLock(heap, object) : nullptr;
    // A record that cannot be locked gives the same answer as no picture.
    if (!po) return kNoPictureMode;
    uint32_t mode = po->sizeMode;
    BlockUnlock(heap, object);
    return mode;
}

int SetPictureSize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t width, uint16_t height) {
    BlockHandle object = CaretPicture(ts, inst, heap);
    if (!object) return 0;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    FirstModificationStep(window, inst);
    // Resolution and scale are taken per axis, since a printer's two resolutions may differ.
    int32_t pw = DocToPrinter(width, info.dpiX, inst->unitsPerInch);
    int32_t ph = DocToPrinter(height, info.dpiY, inst->unitsPerInch);
    int32_t sw = kvconv::PrinterToScreen(pw, (int32_t)info.scaleX);
    int32_t sh = kvconv::PrinterToScreen(ph, (int32_t)info.scaleY);
    auto po = (PictureObject*)BlockLock(heap, object);
    if (!po) return 0;
    po->width = Pixels(sw);
    // A picture with nothing below the base line keeps its whole height above it, which is how the
    // bitmap and metafile insertions fill a new record.
    if (!po->below) {
        po->above = Pixels(sh);
    } else if (!po->above) {
        po->below = Pixels(sh);
    } else {
        int64_t share = (int64_t)po->above * 1000 / po->below;
        int64_t above = (int64_t)sh * share / 1000;
        if (above > sh) above = sh;
        po->above = Pixels((int32_t)above);
        po->below = Pixels(sh - (int32_t)above);
    }
    BlockUnlock(heap, object);
    AfterChange(window, ts, inst, heap, sel, printer);
    return 1;
}

int SetPictureOffset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int16_t x, int16_t y) {
    BlockHandle object = CaretPicture(ts, inst, heap);
    if (!object) return 0;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    FirstModificationStep(window, inst);
    int32_t sx = kvconv::PrinterToScreen(DocToPrinter(x, info.dpiX, inst->unitsPerInch), (int32_t)info.scaleX);
    int32_t sy = kvconv::PrinterToScreen(DocToPrinter(y, info.dpiY, inst->unitsPerInch), (int32_t)info.scaleY);
    auto po = (PictureObject*)BlockLock(heap, object);
    if (!po) return 0;
    // The limits are symmetric: -40000 becomes -32767, never -32768.
    po->xOffset = (int16_t)(sx < -0x7FFF ? -0x7FFF : sx > 0x7FFF ? 0x7FFF : sx);
    po->yOffset = (int16_t)(sy < -0x7FFF ? -0x7FFF : sy > 0x7FFF ? 0x7FFF : sy);
    BlockUnlock(heap, object);
    AfterChange(window, ts, inst, heap, sel, printer);
    return 1;
}

uint32_t GetPictureSize(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    BlockHandle object = CaretPicture(ts, inst, heap);
    auto po = object ? (const PictureObject*)BlockLock(heap, object) : nullptr;
    if (!po) return kNoPictureSize;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    int32_t w = ScreenToDoc(po->width, info.scaleX, info.dpiX, inst->unitsPerInch);
    // The two 16-bit heights add as int, so the sum does not wrap at 65536 before the conversion.
    int32_t h = ScreenToDoc(po->above + po->below, info.scaleY, info.dpiY, inst->unitsPerInch);
    BlockUnlock(heap, object);
    // A size of 1440 by 720 units packs as 0x02D005A0.
    return (uint32_t)(uint16_t)w | ((uint32_t)(uint16_t)h << 16);
}

uint32_t GetPictureOffset(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    BlockHandle object = CaretPicture(ts, inst, heap);
    auto po = object ? (const PictureObject*)BlockLock(heap, object) : nullptr;
    if (!po) return kNoPictureSize;
    PrinterInfo info;
    MeasurePrinterInfo(inst, printer, &info);
    int32_t x = ScreenToDoc(po->xOffset, info.scaleX, info.dpiX, inst->unitsPerInch);
    int32_t y = ScreenToDoc(po->yOffset, info.scaleY, info.dpiY, inst->unitsPerInch);
    BlockUnlock(heap, object);
    // The casts through 16 bits stop a negative x from sign-extending into y's half: x = -20 and y
    // = 10 give 0x000AFFEC.
    return (uint32_t)(uint16_t)(int16_t)x | ((uint32_t)(uint16_t)(int16_t)y << 16);
}
