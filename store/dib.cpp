// Device-independent bitmaps in packed blocks.
//
// Every size read from a file is checked before it sizes a block: the bits
// block is never smaller than the rows the header describes, so GDI never
// reads past it, and a top-down (negative height) image is refused.
#include "store/dib.h"
#include <string.h>
#include "store/host_services.h"

namespace {

// Images larger than this are refused rather than allocated.
constexpr uint64_t kMaxDibBytes = 0x10000000;

bool IsCoreHeader(const void* header) {
    uint32_t size;
    memcpy(&size, header, 4);
    return size == sizeof(BITMAPCOREHEADER);
}

// Header + colour table + bits of a block, from its header.
uint32_t DibTotalBytes(const BITMAPINFOHEADER* h) {
    return kDibHeaderBytes + DibPaletteSize(h) + h->biSizeImage;
}

}  // namespace

uint32_t DibImageBytes(const BITMAPINFOHEADER* h) {
    if (h->biWidth <= 0 || h->biHeight <= 0) return 0;
    uint64_t row = (((uint64_t)h->biWidth * h->biBitCount + 31) / 32) * 4;
    uint64_t bytes = row * (uint64_t)h->biHeight;
    return bytes > kMaxDibBytes ? 0 : (uint32_t)bytes;
}

uint32_t ReadHuge(HFILE file, void* buffer, uint32_t size) {
    auto p = (uint8_t*)buffer;
    uint32_t left = size;
    while (left > kDibReadPiece) {
        if (_lread(file, p, kDibReadPiece) != kDibReadPiece) return 0;
        p += kDibReadPiece;
        left -= kDibReadPiece;
    }
    if (left && _lread(file, p, left) != left) return 0;
    return size;
}

HGLOBAL ReadBmpFile(HFILE file) {
    // 1. The optional file header.
    LONG start = _llseek(file, 0, FILE_CURRENT);
    if (start < 0) return nullptr;
    BITMAPFILEHEADER fh;
    if (_lread(file, &fh, sizeof fh) != sizeof fh) return nullptr;
    if (fh.bfType != 0x4D42) {
        fh.bfOffBits = 0;
        _llseek(file, start, FILE_BEGIN);
    }
    // 2. The information header; a core header is widened.
    BITMAPINFOHEADER h;
    if (_lread(file, &h, sizeof h) != sizeof h) return nullptr;
    bool core = false;
    if (h.biSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER c;
        memcpy(&c, &h, sizeof c);
        memset(&h, 0, sizeof h);
        h.biSize = kDibHeaderBytes;
        h.biWidth = c.bcWidth;
        h.biHeight = c.bcHeight;
        h.biPlanes = c.bcPlanes;
        h.biBitCount = c.bcBitCount;
        h.biClrUsed = h.biClrImportant = DibColorCount(&h);
        _llseek(file, -(LONG)(sizeof h - sizeof c), FILE_CURRENT);
        core = true;
    } else if (h.biSize != kDibHeaderBytes) {
        return nullptr;
    }
    // A top-down image or one without rows is not read.
    if (h.biWidth <= 0 || h.biHeight <= 0) return nullptr;
    // 3. Image size and colour count; for BI_RGB the bits block is never
    // smaller than the rows need.
    uint32_t computed = DibImageBytes(&h);
    if (h.biCompression == BI_RGB && !computed) return nullptr;
    if (h.biSizeImage == 0 || (h.biCompression == BI_RGB && h.biSizeImage < computed)) h.biSizeImage = computed;
    if (h.biSizeImage > kMaxDibBytes) return nullptr;
    if (h.biClrUsed == 0) h.biClrUsed = DibColorCount(&h);
    uint32_t colours = DibColorCount(&h);
    // 4.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDibHeaderBytes + colours * 4);
    auto p = block ? (uint8_t*)GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    memcpy(p, &h, sizeof h);
    // 5. The colour table.
    auto table = (RGBQUAD*)(p + kDibHeaderBytes);
    bool ok = true;
    if (core) {
        uint32_t n = colours * 3;
        ok = colours == 0 || _lread(file, table, n) == n;
        for (uint32_t i = colours; ok && i-- > 0;) {
            auto t3 = (const uint8_t*)table + i * 3;
            RGBQUAD q = {t3[0], t3[1], t3[2], 0};
            table[i] = q;
        }
    } else {
        uint32_t n = colours * 4;
        ok = colours == 0 || _lread(file, table, n) == n;
    }
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    // 6.
    if (fh.bfOffBits) _llseek(file, start + (LONG)fh.bfOffBits, FILE_BEGIN);
    return block;
}

HGLOBAL LoadBmpFile(LPCSTR fileName) {
    HFILE file = HostOpenFile(fileName, HOST_OPEN_READ);
    if (file == HFILE_ERROR) return nullptr;
    HGLOBAL block = ReadBmpFile(file);
    BITMAPINFOHEADER h;
    if (block && GetDibInfo(block, &h)) {
        uint32_t offset = kDibHeaderBytes + DibPaletteSize(&h);
        HGLOBAL grown = GlobalReAlloc(block, DibTotalBytes(&h), GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!grown) {
            GlobalFree(block);
            block = nullptr;
        } else {
            block = grown;
            if (auto p = (uint8_t*)GlobalLock(block)) {
                // Bits that a short file does not provide stay 0.
                ReadHuge(file, p + offset, h.biSizeImage);
                GlobalUnlock(block);
            }
        }
    }
    _lclose(file);
    return block;
}

int GetDibInfo(HGLOBAL dib, BITMAPINFOHEADER* out) {
    if (!dib || GlobalSize(dib) < kDibHeaderBytes) return 0;
    auto p = (const uint8_t*)GlobalLock(dib);
    if (!p) return 0;
    memcpy(out, p, sizeof *out);
    GlobalUnlock(dib);
    if (out->biSize == kDibHeaderBytes) {
        if (out->biSizeImage == 0) out->biSizeImage = DibImageBytes(out);
        if (out->biClrUsed == 0) out->biClrUsed = DibColorCount(out);
    }
    return 1;
}

uint16_t DibColorCount(const void* header) {
    uint16_t bits;
    if (IsCoreHeader(header)) {
        bits = ((const BITMAPCOREHEADER*)header)->bcBitCount;
    } else {
        auto h = (const BITMAPINFOHEADER*)header;
        if (h->biClrUsed) return (uint16_t)h->biClrUsed;
        bits = h->biBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

uint32_t DibPaletteSize(const void* header) {
    return (uint32_t)DibColorCount(header) * (IsCoreHeader(header) ? 3 : 4);
}

HPALETTE CreateDibPalette(const BITMAPINFOHEADER* h) {
    if (!h || h->biSize != kDibHeaderBytes) return nullptr;
    uint16_t colours = DibColorCount(h);
    uint16_t n = colours ? colours : (h->biBitCount == 24 ? 256 : 0);
    if (!n) return nullptr;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto lp = mem ? (LOGPALETTE*)GlobalLock(mem) : nullptr;
    if (!lp) {
        if (mem) GlobalFree(mem);
        return nullptr;
    }
    lp->palVersion = 0x300;
    lp->palNumEntries = n;
    auto table = (const RGBQUAD*)((const uint8_t*)h + kDibHeaderBytes);
    for (uint16_t i = 0; i < n; ++i) {
        PALETTEENTRY& e = lp->palPalEntry[i];
        if (colours) {
            e.peRed = table[i].rgbRed;
            e.peGreen = table[i].rgbGreen;
            e.peBlue = table[i].rgbBlue;
        } else {
            e.peRed = (BYTE)((i & 7) * 32);
            e.peGreen = (BYTE)(((i >> 3) & 7) * 32);
            e.peBlue = (BYTE)((i >> 6) * 64);
        }
        e.peFlags = 0;
    }
    HPALETTE palette = CreatePalette(lp);
    GlobalUnlock(mem);
    GlobalFree(mem);
    return palette;
}

HPALETTE DibPaletteFromHandle(HGLOBAL dib) {
    if (!dib) return nullptr;
    auto h = (const BITMAPINFOHEADER*)GlobalLock(dib);
    if (!h) return nullptr;
    HPALETTE palette = CreateDibPalette(h);
    GlobalUnlock(dib);
    return palette;
}

HGLOBAL BitmapToDib(HBITMAP bitmap) {
    // 1.
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    BITMAPINFOHEADER h = {};
    h.biSize = kDibHeaderBytes;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = (WORD)(bm.bmPlanes * bm.bmBitsPixel);
    h.biCompression = BI_RGB;
    // 2.
    HDC dc = GetDC(nullptr);
    if (!dc) return nullptr;
    HPALETTE oldPalette = SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    RealizePalette(dc);
    HGLOBAL result = nullptr;
    uint32_t headerBytes = kDibHeaderBytes + DibPaletteSize(&h);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headerBytes);
    if (auto p = block ? (BITMAPINFOHEADER*)GlobalLock(block) : nullptr) {
        *p = h;
        int got = GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, nullptr, (BITMAPINFO*)p, DIB_RGB_COLORS);
        h = *p;
        GlobalUnlock(block);
        // 3.
        if (got && h.biSizeImage == 0) {
            h.biSizeImage = DibImageBytes(&h);
            if (h.biCompression != BI_RGB) h.biSizeImage = h.biSizeImage * 3 / 2;
        }
        // 4. GDI may have filled in a colour count of its own.
        headerBytes = kDibHeaderBytes + DibPaletteSize(&h);
        HGLOBAL grown = got && h.biSizeImage
                            ? GlobalReAlloc(block, headerBytes + h.biSizeImage, GMEM_MOVEABLE | GMEM_ZEROINIT)
                            : nullptr;
        if (grown) {
            block = grown;
            if (auto q = (BITMAPINFOHEADER*)GlobalLock(block)) {
                *q = h;
                if (GetDIBits(dc, bitmap, 0, (UINT)h.biHeight, (uint8_t*)q + headerBytes, (BITMAPINFO*)q,
                              DIB_RGB_COLORS))
                    result = block;
                GlobalUnlock(block);
            }
        }
        if (!result) GlobalFree(block);
    } else if (block) {
        GlobalFree(block);
    }
    SelectPalette(dc, oldPalette, FALSE);
    ReleaseDC(nullptr, dc);
    return result;
}

HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette) {
    if (!dib) return nullptr;
    auto h = (BITMAPINFOHEADER*)GlobalLock(dib);
    if (!h) return nullptr;
    HBITMAP bitmap = nullptr;
    if (HDC dc = GetDC(nullptr)) {
        HPALETTE old = nullptr;
        if (palette) {
            old = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
        bitmap = CreateDIBitmap(dc, h, CBM_INIT, (const uint8_t*)h + h->biSize + DibPaletteSize(h),
                                (const BITMAPINFO*)h, DIB_RGB_COLORS);
        if (palette) SelectPalette(dc, old, FALSE);
        ReleaseDC(nullptr, dc);
    }
    GlobalUnlock(dib);
    return bitmap;
}

int DrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY, DWORD rop) {
    auto h = dib ? (BITMAPINFOHEADER*)GlobalLock(dib) : nullptr;
    if (!h) return PatBlt(dc, x, y, width, height, rop);
    const uint8_t* bits = (const uint8_t*)h + h->biSize + DibPaletteSize(h);
    int dibHeight = h->biHeight;
    // The whole bit array is passed from scan 0: the source rectangle, its y
    // counted from the bottom row, picks the rows asked for.
    SetDIBitsToDevice(dc, x, y, (DWORD)width, (DWORD)height, sourceX, dibHeight - sourceY - height, 0,
                      (UINT)dibHeight, bits, (const BITMAPINFO*)h, DIB_RGB_COLORS);
    GlobalUnlock(dib);
    return 1;
}

int StretchDrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, DWORD rop) {
    auto h = dib ? (BITMAPINFOHEADER*)GlobalLock(dib) : nullptr;
    if (!h) return PatBlt(dc, x, y, width, height, rop);
    const uint8_t* bits = (const uint8_t*)h + h->biSize + DibPaletteSize(h);
    int r = StretchDIBits(dc, x, y, width, height, sourceX, h->biHeight - sourceY - sourceHeight, sourceWidth,
                          sourceHeight, bits, (const BITMAPINFO*)h, DIB_RGB_COLORS, rop);
    GlobalUnlock(dib);
    return r;
}
