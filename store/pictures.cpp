// Pictures in the text: the insertion of a picture item at the caret.
//
// The record and the document's hold on the picture handle are made before
// the line changes, so a failure leaves the line as it was (apart from the
// blanks up to a caret beyond the line's end) and never a picture run without
// its record.  Any selection is dealt with before the caret column is read.
#include "store/pictures.h"
#include "store/view_link.h"
#include <string.h>
#include <new>
#include "store/edit_instance.h"
#include "store/containers.h"
#include "store/dib.h"
#include "store/undo_hooks.h"
#include "store/host_services.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/typing.h"

namespace {

uint16_t ClampPixels(int64_t v) { return (uint16_t)(v < 0 ? 0 : v > 0x7FFF ? 0x7FFF : v); }

// The document's array for the picture's handle, made on first use.
GlobalArray* PictureArray(TextStore* ts, bool metafile) {
    if (metafile) {
        if (!ts->metaFiles) ts->metaFiles = new (std::nothrow) MetaFileArray;
        return ts->metaFiles;
    }
    if (!ts->handles) ts->handles = new (std::nothrow) HandleArray;
    return ts->handles;
}

void ReleasePictureHandles(uint32_t dib, uint32_t metafile) {
    if (dib) GlobalFree((HGLOBAL)(uintptr_t)dib);
    if (metafile) DeleteMetaFile((HMETAFILE)(uintptr_t)metafile);
}

// The common insertion of a filled record at the caret.  *taken says whether
// the document holds the record's picture handle (also when a late step
// failed); otherwise the caller still owns it.
int InsertPictureCommon(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, const PictureObject* filled, int moveCaret, bool stored,
                        bool* taken) {
    *taken = false;
    if (!ts || !inst || !heap) return 0;
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 3. A selection first, so the caret column read below is the current
    // one.  Replacing it needs the selection's deletion, which is refused
    // here rather than lose the selected text.
    if (!stored && (inst->flagsB & FlagB_Selection)) {
        if (inst->flagsE & FlagE_TypingReplaces) return 0;
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        View().ClearSelRanges(window, inst, sel, 0);
        InvalidateRect(window, nullptr, FALSE);
    }
    // 6 (made first). The record and the document's hold on its handle.
    BlockHandle object = BlockAlloc(heap, sizeof(PictureObject));
    if (!object) return 0;
    bool metafile = filled->metafile != 0;
    uint32_t handle = metafile ? filled->metafile : filled->dib;
    GlobalArray* array = handle ? PictureArray(ts, metafile) : nullptr;
    if (handle && (!array || array->Insert(&handle) == kArrayNone)) {
        BlockFree(heap, object);
        return 0;
    }
    auto undo = [&]() {
        if (array) array->Remove(&handle);
        BlockFree(heap, object);
        PoolCacheRelease(ts, heap);
        return 0;
    };
    // 4.
    FirstModificationStep(window, inst);
    if (self && !View().EditorStillAlive(window, self)) return 0;
    uint16_t wrap = inst->flagsA & FlagA_WordWrap;
    inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    auto fail = [&]() {
        inst->flagsA |= wrap;
        return undo();
    };
    // 2. The caret line grows by the blanks up to a caret beyond its end
    // (before the paragraph mark on the last line) and the anchor byte.
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    uint16_t column = inst->caretColumn;
    TextLine* line = GrowCaretLineForAnchor(window, ts, inst, heap);
    if (!line) return fail();
    inst->caretItemKind = RunPicture;
    if (!PrepareCaretInsert(window, ts, inst, heap, line, 1)) return fail();
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return fail();
    uint16_t runStart = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, line, column, &runStart, &rb, &ro);
    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!run || run->type != RunPicture) return fail();
    if (!PutAnchorByte(heap, line, column, AnchorPicture)) return fail();
    run->object = object;
    *taken = true;
    // 7. The record, in the insertion format.
    if (auto po = (PictureObject*)BlockLock(heap, object)) {
        *po = *filled;
        po->style = inst->insStyle;
        po->color = inst->insColor;
        po->font = (int16_t)inst->insFont;
        BlockUnlock(heap, object);
    }
    // 8. Caret, heights and the caret format.
    if (moveCaret) ++inst->caretColumn;
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) {
        inst->flagsA |= wrap;
        PoolCacheRelease(ts, heap);
        return 0;
    }
    AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 1));
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (line) {
        inst->caretHeight = (uint16_t)(line->ascent + line->descent);
        inst->caretX = CalcCaretX(ts, inst, heap, printer, lb, lo, line, inst->caretColumn);
        inst->rulerDataSent = 0;
        line = LineCacheGet(ts, heap, inst, lb, lo);
        if (line) SyncCaretFormat(window, ts, inst, heap, sel, printer, line, lb, lo, 1, 0);
        if (self && !View().EditorStillAlive(window, self)) return 1;
    }
    inst->flagsA |= wrap;
    PoolCacheRelease(ts, heap);
    // 9. Fitting from the caret line with word wrap; otherwise the caret line
    // is where layout restarts.
    uint16_t laidOut = kReflowUnchanged;
    if (wrap) {
        laidOut = ReflowLines(window, ts, inst, heap, sel, printer, 0);
        if (self && !View().EditorStillAlive(window, self)) return 1;
        if (laidOut >= kReflowFailed) return 0;
    }
    if (laidOut != kReflowChanged) {
        View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block, inst->caretLine.offset);
        InvalidateRect(window, nullptr, FALSE);
    }
    if (inst->flagsB & FlagB_MayDraw) View().UpdateVScrollPos(window, inst);
    // A picture from a file or a handle ends what can be undone.
    if (!stored) Undo().Clear(ts);
    return 1;
}

// The screen's resolution for picture sizes: the borrowed output DC, else the
// editor window's.
void ScreenResolution(HWND window, EditInstance* inst, int32_t* dpiX, int32_t* dpiY) {
    HDC dc = inst->outputDC;
    bool own = false;
    if (!dc) {
        dc = GetDC(window);
        own = true;
    }
    *dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    *dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (own && dc) ReleaseDC(window, dc);
    if (*dpiX <= 0) *dpiX = 96;
    if (*dpiY <= 0) *dpiY = 96;
}

}  // namespace

int InsertBitmapPicture(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, HGLOBAL dib, int moveCaret, uint16_t sizeMode, uint16_t width,
                        uint16_t height) {
    BITMAPINFOHEADER h;
    if (!dib) return 0;
    if (!GetDibInfo(dib, &h) || h.biWidth <= 0 || h.biHeight <= 0) {
        GlobalFree(dib);
        return 0;
    }
    // A header without an image size gets it now, as the painters read it.
    if (auto p = (BITMAPINFOHEADER*)GlobalLock(dib)) {
        if (p->biSize == kDibHeaderBytes && p->biSizeImage == 0) p->biSizeImage = DibImageBytes(p);
        GlobalUnlock(dib);
    }
    PictureObject po = {};
    po.dib = (uint32_t)(uintptr_t)dib;
    po.ownWidth = ClampPixels(h.biWidth);
    po.ownHeight = ClampPixels(h.biHeight);
    po.width = width ? width : po.ownWidth;
    po.above = height ? height : po.ownHeight;
    po.sizeMode = sizeMode;
    bool taken = false;
    int r = InsertPictureCommon(window, ts, inst, heap, sel, printer, &po, moveCaret, false, &taken);
    if (!taken) GlobalFree(dib);
    return r;
}

int InsertPictureHandle(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, HBITMAP bitmap, int moveCaret, uint16_t sizeMode,
                        uint16_t width, uint16_t height) {
    HGLOBAL dib = BitmapToDib(bitmap);
    if (!dib) return 0;
    return InsertBitmapPicture(window, ts, inst, heap, sel, printer, dib, moveCaret, sizeMode, width, height);
}

int InsertBitmapFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, LPCSTR fileName, LPCSTR type, uint16_t sizeMode) {
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int r = 0;
    if (type && fileName && strcmp(type, "BMP") == 0) {
        if (HGLOBAL dib = LoadBmpFile(fileName))
            r = InsertBitmapPicture(window, ts, inst, heap, sel, printer, dib, 0, sizeMode, 0, 0);
    }
    SetCursor(old);
    return r;
}

int InsertMetafilePicture(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer, HMETAFILE metafile, int moveCaret, uint16_t sizeMode,
                          uint16_t width, uint16_t height, uint16_t ownWidth, uint16_t ownHeight,
                          const PlaceableHeader* header) {
    if (!metafile) return 0;
    if (!inst) {
        DeleteMetaFile(metafile);
        return 0;
    }
    PictureObject po = {};
    po.metafile = (uint32_t)(uintptr_t)metafile;
    po.sizeMode = sizeMode;
    if (header) {
        int32_t dpiX, dpiY;
        ScreenResolution(window, inst, &dpiX, &dpiY);
        // A header without units per inch cannot size the picture.
        int32_t upi = header->unitsPerInch ? header->unitsPerInch : 1440;
        int64_t w = (int64_t)header->right - header->left, hgt = (int64_t)header->bottom - header->top;
        po.ownWidth = ClampPixels((dpiX * w * 10 + 5) / ((int64_t)upi * 10));
        po.ownHeight = ClampPixels((dpiY * hgt * 10 + 5) / ((int64_t)upi * 10));
        po.boxLeft = header->left;
        po.boxTop = header->top;
        po.boxRight = header->right;
        po.boxBottom = header->bottom;
    } else {
        po.ownWidth = ownWidth;
        po.ownHeight = ownHeight;
    }
    po.width = width ? width : po.ownWidth;
    po.above = height ? height : po.ownHeight;
    bool taken = false;
    int r = InsertPictureCommon(window, ts, inst, heap, sel, printer, &po, moveCaret, false, &taken);
    if (!taken) DeleteMetaFile(metafile);
    return r;
}

int InsertMetafilePictHandle(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, HGLOBAL metafilePict, int moveCaret) {
    if (!metafilePict || GlobalSize(metafilePict) < sizeof(METAFILEPICT)) return 0;
    auto mfp = (const METAFILEPICT*)GlobalLock(metafilePict);
    if (!mfp) return 0;
    METAFILEPICT m = *mfp;
    GlobalUnlock(metafilePict);
    HMETAFILE copy = m.hMF ? CopyMetaFileA(m.hMF, nullptr) : nullptr;
    if (!copy) return 0;
    int32_t horzRes = 0, vertRes = 0, horzSize = 0, vertSize = 0;
    if (HDC dc = GetDC(nullptr)) {
        horzRes = GetDeviceCaps(dc, HORZRES);
        vertRes = GetDeviceCaps(dc, VERTRES);
        horzSize = GetDeviceCaps(dc, HORZSIZE);
        vertSize = GetDeviceCaps(dc, VERTSIZE);
        ReleaseDC(nullptr, dc);
    }
    auto fromExtents = [&](int64_t x, int64_t y, int64_t* w, int64_t* h) {
        *w = horzSize ? x * horzRes / ((int64_t)horzSize * 100) : 0;
        *h = vertSize ? y * vertRes / ((int64_t)vertSize * 100) : 0;
    };
    int64_t w = 0, h = 0;
    if (m.mm != MM_ANISOTROPIC) {
        fromExtents(m.xExt, m.yExt, &w, &h);
    } else if (m.xExt == 0 && m.yExt == 0) {
        w = h = 300;
    } else if (m.xExt < 0) {
        w = 300;
        h = (int64_t)m.yExt * 300 / m.xExt;
        if (h < 0) h = -h;
    } else if (m.yExt < 0) {
        h = 300;
        w = (int64_t)m.xExt * 300 / m.yExt;
        if (w < 0) w = -w;
    } else if (m.xExt > 0 && m.yExt > 0) {
        fromExtents(m.xExt, m.yExt, &w, &h);
    } else {
        // One extent 0, the other positive: square of the known side.
        w = h = 300;
    }
    uint16_t ow = ClampPixels(w), oh = ClampPixels(h);
    uint16_t mode = m.mm == MM_ISOTROPIC ? PictureKeepAspect : PictureResizable;
    return InsertMetafilePicture(window, ts, inst, heap, sel, printer, copy, moveCaret, mode, ow, oh, ow, oh,
                                 nullptr);
}

int InsertPlaceableMetafile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            const PrinterInfo* printer, LPCSTR fileName) {
    HFILE file = HostOpenFile(fileName, HOST_OPEN_READ);
    if (file == HFILE_ERROR) return 0;
    PlaceableHeader header;
    METAHEADER mh;
    HMETAFILE metafile = nullptr;
    if (_lread(file, &header, sizeof header) == sizeof header && header.key == kPlaceableKey &&
        _lread(file, &mh, sizeof mh) == sizeof mh && mh.mtSize >= sizeof mh / 2 && mh.mtSize <= 0x8000000) {
        uint32_t bytes = mh.mtSize * 2;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        auto p = block ? (uint8_t*)GlobalLock(block) : nullptr;
        if (p) {
            _llseek(file, sizeof header, FILE_BEGIN);
            if (ReadHuge(file, p, bytes) == bytes) metafile = SetMetaFileBitsEx(bytes, p);
            GlobalUnlock(block);
        }
        if (block) GlobalFree(block);
    }
    _lclose(file);
    if (!metafile) return 0;
    return InsertMetafilePicture(window, ts, inst, heap, sel, printer, metafile, 0, PictureResizable, 0, 0, 0, 0,
                                 &header);
}

int InsertPictureObject(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer, const PictureObject* stored, int moveCaret) {
    if (!stored) return 0;
    bool taken = false;
    int r = InsertPictureCommon(window, ts, inst, heap, sel, printer, stored, moveCaret, true, &taken);
    if (!taken) ReleasePictureHandles(stored->dib, stored->metafile);
    return r;
}

void PictureVisibleSize(const PictureObject* o, int32_t* width, int32_t* height) {
    auto visible = [](int32_t offset, int32_t shown, int32_t own) {
        int32_t v;
        if (offset > 0) v = offset < shown ? shown - offset : 0;
        else if (offset < 0) v = -offset < own ? own + offset : 0;
        else v = shown;
        return v < own ? v : own;
    };
    *width = visible(o->xOffset, o->width, o->ownWidth);
    *height = visible(o->yOffset, o->above + o->below, o->ownHeight);
}

void PictureRect(const RECT* bounds, const PictureObject* o, int32_t x, int32_t y, RECT* out) {
    if (!o) {
        SetRectEmpty(out);
        return;
    }
    int32_t vw, vh;
    PictureVisibleSize(o, &vw, &vh);
    int32_t bw = bounds->right - bounds->left, bh = bounds->bottom - bounds->top;
    int32_t w = vw < bw ? vw : bw, h = vh < bh ? vh : bh;
    int32_t left = x + (o->xOffset > 0 ? o->xOffset : 0), top = y + (o->yOffset > 0 ? o->yOffset : 0);
    out->left = left > bounds->left ? left : bounds->left;
    out->top = top > bounds->top ? top : bounds->top;
    out->right = out->left + w;
    out->bottom = out->top + h;
}
