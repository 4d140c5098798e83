// Pictures drawn into the view, and the copies and conversions the
// clipboard and the background bitmap need: a bitmap copied, METAFILEPICT
// blocks made from a block, a bitmap or a metafile, and a metafile's records
// searched.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/pictures.h"

struct EditInstance;

// Draws the picture item into the item rectangle at (x, y): cropped by
// negative offsets and moved by positive ones at natural size, stretched to
// the rectangle (keeping the proportions with option 2) otherwise; with the
// view's picture frames on, only a black frame on the background.
void RenderPicture(HWND window, HDC dc, EditInstance* inst, const RECT* item, const PictureObject* object, int32_t x,
                   int32_t y);
// The rectangle of (width, height) fitted into `area` with the proportions
// kept: the side with the larger ratio fills the area, the other shortens.
void FitKeepingProportions(const RECT* area, int32_t width, int32_t height, RECT* out);
// A new bitmap with the same description and contents, or null.
HBITMAP CopyBitmapHandle(HWND window, EditInstance* inst, HBITMAP bitmap);
// New METAFILEPICT blocks (moveable, the caller's), or 0 when none can be made.
HGLOBAL CopyMetafilePict(HGLOBAL metafilePict);
HGLOBAL BitmapToMetafilePict(HBITMAP bitmap);
// Width and height in pixels, or 0 to take the metafile's own window extent.
HGLOBAL MetafileToMetafilePict(HMETAFILE metafile, int32_t width, int32_t height);
// The word offset of the first record of `function` in the metafile bits
// (`size` bytes), its parameter words copied into `params` (at most
// `capacity` of them); 0 when there is none.
uint32_t FindMetaRecord(const void* bits, uint32_t size, uint16_t function, uint16_t* params, uint16_t capacity);
