// Device-independent bitmaps: packed DIBs in one moveable global block
// (a 40-byte BITMAPINFOHEADER, its colour table, the bits bottom-up), read
// from BMP files, made from bitmap handles and turned back into bitmaps.
#pragma once
#include <windows.h>
#include <stdint.h>

// Size of the information header every block made here carries.
constexpr uint32_t kDibHeaderBytes = 40;
// Largest piece of bits read from a file in one call.
constexpr uint32_t kDibReadPiece = 32768;

// Bytes of the bits of a BI_RGB image: rows padded to 4 bytes; 0 when the
// header's sizes are not usable (never negative, never past 32 bits).
uint32_t DibImageBytes(const BITMAPINFOHEADER* header);

// A moveable DIB block read from the file, or none.
HGLOBAL LoadBmpFile(LPCSTR fileName);
// A block with the header and colour table only, the file at the bits; none
// on failure.
HGLOBAL ReadBmpFile(HFILE file);
// Reads size bytes in pieces of at most 32,768: size, or 0 on a short read.
uint32_t ReadHuge(HFILE file, void* buffer, uint32_t size);
// Copies the block's header (image size and colour count filled in): 1, or
// 0 for a null block.
int GetDibInfo(HGLOBAL dib, BITMAPINFOHEADER* out);
uint16_t DibColorCount(const void* header);
uint32_t DibPaletteSize(const void* header);
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header);
HPALETTE DibPaletteFromHandle(HGLOBAL dib);
// A new DIB block of the bitmap, or 0.
HGLOBAL BitmapToDib(HBITMAP bitmap);
// A device-dependent bitmap of the block (the caller deletes it), or null.
HBITMAP DibToBitmap(HGLOBAL dib, HPALETTE palette);
int DrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY, DWORD rop);
int StretchDrawDib(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, DWORD rop);
