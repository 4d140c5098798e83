// Pictures drawn into the view and the clipboard's picture conversions.
#include "store/picture_render.h"
#include <stdlib.h>
#include <string.h>
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/view_link.h"

namespace {

// Paints a picture record into its item rectangle and builds the bitmap copies and METAFILEPICT
// blocks handed out elsewhere. RenderPicture works out the background brush, the picture rectangle
// and the crop, then takes one of three paths: a bare frame, metafile playback, or a DIB drawn at
// natural size or stretched. The three functions that return a METAFILEPICT end in
// NewMetafilePict, which takes over the metafile given to it. When no size is supplied,
// MetafileToMetafilePict finds one by walking the records with FindMetaRecord. Nothing is kept
// between calls, and device context settings changed for drawing are put back before returning.
constexpr uint16_t kSetWindowExt = 0x020C;

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

// FillAround relies on the size check: a picture reaching past the item's edge gives a strip whose
// right or bottom lies before its left or top, and that strip must not be painted.
void Fill(HDC dc, const RECT& r, HBRUSH brush) {
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, brush);
}

// The parts of `outer` that `inner` leaves open.
void FillAround(HDC dc, const RECT& outer, const RECT& inner, HBRUSH brush) {
    // The top and bottom strips run the full width and the side strips only between them, so no
    // corner is painted twice. With outer 0,0,100,100 and inner 20,10,80,90 the top strip is 100
    // by 10 and the left one spans x 0 to 20, y 10 to 90.
    Fill(dc, RECT{outer.left, outer.top, outer.right, inner.top}, brush);
    Fill(dc, RECT{outer.left, inner.bottom, outer.right, outer.bottom}, brush);
    Fill(dc, RECT{outer.left, inner.top, inner.left, inner.bottom}, brush);
    Fill(dc, RECT{inner.right, inner.top, outer.right, inner.bottom}, brush);
}

// Reads the pixel size from the DIB's header. A negative biHeight marks a top-down DIB, so the
// height is returned without its sign. The outputs count only when the result is true; a zero size
// gives false although they were written.
bool DibSize(uint32_t dib, int32_t* width, int32_t* height) {
    auto h = dib ? (const BITMAPINFOHEADER*)GlobalLock((HGLOBAL)(uintptr_t)dib) : nullptr;
    if (!h) return false;
    *width = h->biWidth;
    *height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    GlobalUnlock((HGLOBAL)(uintptr_t)dib);
    return *width > 0 && *height > 0;
}

// Pixels to 0.01 mm on the screen, for the extents of a METAFILEPICT.
void ScreenHimetric(int32_t width, int32_t height, LONG* xExt, LONG* yExt) {
    // A 320 mm wide screen with 1280 pixels turns 100 pixels into 320 * 100 * 100 / 1280 = 2500,
    // which is 25 mm. Without a screen context or a resolution the extent is 0.
    HDC screen = GetDC(nullptr);
    int hs = screen ? GetDeviceCaps(screen, HORZSIZE) : 0, hr = screen ? GetDeviceCaps(screen, HORZRES) : 0;
    int vs = screen ? GetDeviceCaps(screen, VERTSIZE) : 0, vr = screen ? GetDeviceCaps(screen, VERTRES) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    *xExt = hr > 0 ? (LONG)((int64_t)hs * width * 100 / hr) : 0;
    *yExt = vr > 0 ? (LONG)((int64_t)vs * height * 100 / vr) : 0;
}

// Takes ownership of the metafile: on failure it is deleted here, so callers need no cleanup of
// their own. On success the block only refers to it, and freeing the block alone does not delete
// the metafile. A null metafile is accepted.
HGLOBAL NewMetafilePict(LONG mode, LONG xExt, LONG yExt, HMETAFILE metafile) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
    auto mp = block ? (METAFILEPICT*)GlobalLock(block) : nullptr;
    if (!mp) {
        if (block) GlobalFree(block);
        if (metafile) DeleteMetaFile(metafile);
        return nullptr;
    }
    mp->mm = mode;
    mp->xExt = xExt;
    mp->yExt = yExt;
    mp->hMF = metafile;
    GlobalUnlock(block);
    return block;
}

void PlayMetafilePicture(HDC dc, const RECT& r, const RECT& p, const PictureObject* o, int32_t cx, int32_t cy,
                         HBRUSH brush) {
    // Playback can change nearly any setting of the context, so the whole state is saved and
    // restored around it, including the clip and mapping set below.
    int saved = SaveDC(dc);
    // The background must be filled before the mapping changes, while r is still in the caller's
    // coordinates.
    FillRect(dc, &r, brush);
    const bool box = o->boxRight != o->boxLeft && o->boxBottom != o->boxTop;
    if (o->sizeMode == PictureNaturalSize) IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    POINT org = {0, 0};
    // The viewport origin is set in device units, so the caller's origin is read first and added
    // to the target's corner later.
    GetViewportOrgEx(dc, &org);
    SetMapMode(dc, MM_ANISOTROPIC);
    // The picture's box becomes the logical window, which the viewport below scales onto the
    // target. With an empty box no window is set here.
    if (box) {
        SetWindowOrgEx(dc, o->boxLeft, o->boxTop, nullptr);
        SetWindowExtEx(dc, o->boxRight - o->boxLeft, o->boxBottom - o->boxTop, nullptr);
    }
    RECT target = r;
    bool place = true;
    switch (o->sizeMode) {
    case PictureResizable: break;
    case PictureKeepAspect:
        if (box) FitKeepingProportions(&r, o->boxRight - o->boxLeft, o->boxBottom - o->boxTop, &target);
        else FitKeepingProportions(&r, o->ownWidth, o->ownHeight, &target);
        break;
    case PictureNaturalSize:
        // The target starts left of and above p by the cropped amount, so the cropped part falls
        // outside; the clip to r keeps it from being painted.
        SetRect(&target, p.left - cx, p.top - cy, p.left - cx + o->ownWidth, p.top - cy + o->ownHeight);
        break;
    default: place = false; break;
    }
    if (place) {
        SetViewportOrgEx(dc, org.x + target.left, org.y + target.top, nullptr);
        SetViewportExtEx(dc, Width(target), Height(target), nullptr);
    }
    PlayMetaFile(dc, (HMETAFILE)(uintptr_t)o->metafile);
    RestoreDC(dc, saved);
}

}  // namespace

void FitKeepingProportions(const RECT* area, int32_t width, int32_t height, RECT* out) {
    *out = *area;
    // Ratios are in thousandths, picture over area. A 400 by 100 picture in a 200 by 100 area
    // gives rx 2000 and ry 1000, so the width is kept and the height becomes 100 * 1000 / 2000 =
    // 50. The result stays at the area's top left corner, not centred.
    int32_t aw = Width(*area), ah = Height(*area);
    if (aw <= 0 || ah <= 0 || width <= 0 || height <= 0) return;
    int64_t rx = (int64_t)width * 1000 / aw, ry = (int64_t)height * 1000 / ah;
    // A picture over a thousand times smaller than the area truncates to ratio 0; returning here
    // avoids the division by zero and leaves the whole area as the result.
    if (rx <= 0 || ry <= 0) return;
    if (rx >= ry) out->bottom = out->top + (int32_t)((int64_t)height * 1000 / rx);
    else out->right = out->left + (int32_t)((int64_t)width * 1000 / ry);
}

void RenderPicture(HWND window, HDC dc, EditInstance* inst, const RECT* item, const PictureObject* o, int32_t x,
                   int32_t y) {
    if (!dc || !item || !o) return;
    const RECT r = *item;
    // An empty item (a picture sized to nothing) draws nothing.
    if (Width(r) <= 0 || Height(r) <= 0) return;
    // Only negative offsets crop: an xOffset of -30 gives cx 30, while +30 gives 0.
    const int32_t cx = o->xOffset < 0 ? -o->xOffset : 0, cy = o->yOffset < 0 ? -o->yOffset : 0;
    HBRUSH brush = nullptr;
    COLORREF color = 0;
    View().GetBackgroundBrush(window, dc, inst, &brush, &color);
    if (!brush) brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RECT p;
    PictureRect(&r, o, x, y, &p);
    int32_t dibW = 0, dibH = 0;
    const bool isDib = o->dib && DibSize(o->dib, &dibW, &dibH);
    if (inst && (inst->flagsA & FlagA_PictureFrames)) {
        RECT f = r;
        if (o->sizeMode == PictureNaturalSize) f = p;
        else if (o->sizeMode == PictureKeepAspect && isDib) FitKeepingProportions(&r, dibW, dibH, &f);
        FillRect(dc, &r, brush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, f.left, f.top, f.right, f.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        return;
    }
    // A record holding both forms is drawn from its DIB; the metafile is played only when there is
    // no DIB.
    if (o->metafile && !o->dib) {
        PlayMetafilePicture(dc, r, p, o, cx, cy, brush);
        return;
    }
    if (!isDib) return;  // a record without a picture: nothing to draw
    HGLOBAL dib = (HGLOBAL)(uintptr_t)o->dib;
    if (o->sizeMode == PictureNaturalSize) {
        FillAround(dc, r, p, brush);
        if (Width(p) > 0 && Height(p) > 0) DrawDib(dc, p.left, p.top, Width(p), Height(p), dib, cx, cy, SRCCOPY);
        return;
    }
    RECT target = r;
    if (o->sizeMode == PictureKeepAspect) {
        FitKeepingProportions(&r, dibW, dibH, &target);
        FillAround(dc, r, target, brush);
    }
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchDrawDib(dc, target.left, target.top, Width(target), Height(target), dib, 0, 0, dibW, dibH, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
}

HBITMAP CopyBitmapHandle(HWND window, EditInstance* inst, HBITMAP bitmap) {
    if (!bitmap) return nullptr;
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    HDC view = inst && inst->outputDC ? inst->outputDC : GetDC(window);
    HDC from = CreateCompatibleDC(view), to = CreateCompatibleDC(view);
    HBITMAP copy = nullptr;
    if (from && to) {
        // For a DIB section GetObject returns the address of its pixels. Clearing it makes
        // CreateBitmapIndirect allocate without reading them; the BitBlt fills the copy.
        bm.bmBits = nullptr;
        copy = CreateBitmapIndirect(&bm);
        if (copy) {
            HGDIOBJ a = SelectObject(from, bitmap), b = SelectObject(to, copy);
            BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
            // Both bitmaps are selected out before the contexts go, since a bitmap still selected
            // in one context cannot be used freely in another.
            SelectObject(from, a);
            SelectObject(to, b);
        }
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    // Only a context obtained here by GetDC is released; the instance's outputDC stays with its
    // owner.
    if (view && !(inst && view == inst->outputDC)) ReleaseDC(window, view);
    return copy;
}

HGLOBAL CopyMetafilePict(HGLOBAL source) {
    // A null source, or one that cannot be locked, still yields a block, with zero fields and a
    // null hMF.
    METAFILEPICT copy = {};
    if (auto mp = source ? (const METAFILEPICT*)GlobalLock(source) : nullptr) {
        copy.mm = mp->mm;
        copy.xExt = mp->xExt;
        copy.yExt = mp->yExt;
        copy.hMF = mp->hMF ? CopyMetaFileA(mp->hMF, nullptr) : nullptr;
        GlobalUnlock(source);
    }
    return NewMetafilePict(copy.mm, copy.xExt, copy.yExt, copy.hMF);
}

HGLOBAL BitmapToMetafilePict(HBITMAP bitmap) {
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    HDC meta = CreateMetaFileA(nullptr);
    if (!meta) return nullptr;
    SetWindowOrgEx(meta, 0, 0, nullptr);
    // The window extent equals the bitmap's pixel size, so the recorded blit fills the whole
    // window and scales with whatever viewport the player sets.
    SetWindowExtEx(meta, bm.bmWidth, bm.bmHeight, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    if (mem) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(meta, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    HMETAFILE metafile = CloseMetaFile(meta);
    if (!metafile) return nullptr;
    LONG xExt, yExt;
    ScreenHimetric(bm.bmWidth, bm.bmHeight, &xExt, &yExt);
    return NewMetafilePict(MM_ANISOTROPIC, xExt, yExt, metafile);
}

HGLOBAL MetafileToMetafilePict(HMETAFILE metafile, int32_t width, int32_t height) {
    if (!metafile) return nullptr;
    // The block gets its own copy, so the caller keeps and still has to delete the metafile passed
    // in.
    HMETAFILE copy = CopyMetaFileA(metafile, nullptr);
    if (!copy) return nullptr;
    if (!width || !height) {
        // The metafile's own window extent, taken as pixels; none: no extents.
        width = height = 0;
        UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
        if (size) {
            if (void* bits = malloc(size)) {
                uint16_t params[2] = {0, 0};
                if (GetMetaFileBitsEx(metafile, size, bits) == size &&
                    FindMetaRecord(bits, size, kSetWindowExt, params, 2)) {
                    // Metafile records store parameters last to first, so the height precedes the
                    // width. Both are signed 16-bit values.
                    height = (int16_t)params[0];
                    width = (int16_t)params[1];
                }
                free(bits);
            }
        }
    }
    LONG xExt = 0, yExt = 0;
    if (width && height) ScreenHimetric(width, height, &xExt, &yExt);
    return NewMetafilePict(MM_ANISOTROPIC, xExt, yExt, copy);
}

uint32_t FindMetaRecord(const void* bits, uint32_t size, uint16_t function, uint16_t* params, uint16_t capacity) {
    if (!bits || size < sizeof(METAHEADER)) return 0;
    const uint8_t* base = (const uint8_t*)bits;
    const uint32_t totalWords = size / 2;
    METAHEADER header;
    memcpy(&header, base, sizeof header);
    // Offsets and sizes are counted in 16-bit words. The smaller of the declared and the actual
    // size bounds the walk, so a header claiming too much cannot lead past the buffer.
    uint32_t end = header.mtSize < totalWords ? header.mtSize : totalWords;
    uint32_t at = header.mtHeaderSize;
    // A record is at least its size and function (3 words); a smaller size
    // or one that runs past the end stops the walk.
    while (at + 3 <= end) {
        uint32_t recordSize;
        uint16_t recordFunction;
        memcpy(&recordSize, base + at * 2, 4);
        memcpy(&recordFunction, base + at * 2 + 4, 2);
        // The loop condition keeps at below end, so the subtraction cannot wrap. Refusing sizes
        // under 3 also guarantees that the walk advances.
        if (recordSize < 3 || recordSize > end - at) return 0;
        if (recordFunction == function) {
            // The size (2 words) and function (1 word) come off the record size: a 5-word record
            // has 2 parameters, starting 6 bytes in. Entries of params beyond the record's own
            // count keep their old values, so callers set them beforehand.
            uint32_t count = (recordSize - 3) & 0x7FFF;
            if (params) {
                uint32_t n = count < capacity ? count : capacity;
                memcpy(params, base + at * 2 + 6, n * 2);
            }
            return at;
        }
        at += recordSize;
    }
    return 0;
}
