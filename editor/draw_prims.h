// The view's small drawing routines: the background (a brush the parent
// answers, or a background bitmap anchored at the document's top-left
// corner), the fills of a line's margins, the page-break line, the
// line-break glyph, the inversion of the selected part of a line, dotted
// frames and bars drawn by pattern inversion, grey text and word-wrapped
// field text.  All work in view pixels on a given DC and change no document
// data.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/long_pos.h"
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;
struct FontRecord;

// The data block handed to GrayStringA.
#pragma pack(push, 1)
struct GrayOutputData {
    HDC target;
    int16_t x;  // relative to the grey rectangle's top-left
    int16_t y;
    uint16_t options;
    const RECT* clip;  // {0, 0, width, height}
    const char* text;
    const INT* advances;  // may be null
};
#pragma pack(pop)

// Slot of the instance's cached GDI objects that holds the solid brush of
// the nearest colour of the parent's background.
constexpr int kBackBrushSlot = 2;

HBRUSH GetBackgroundBrush(HWND window, HDC dc, EditInstance* inst, HBRUSH* brush, COLORREF* color);
void GetFieldBackgroundBrush(HWND window, HDC dc, EditInstance* inst, HBRUSH* brush, COLORREF* color);
void FillLineBackground(HDC dc, const RECT* rect, EditInstance* inst, HBRUSH brush);
void DrawBitmapClipped(HDC dc, const RECT* rect, int32_t xOrigin, LongPos yOrigin, HBITMAP bitmap, HBRUSH brush);
void FillRightMargin(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t x, int32_t y,
                     HBRUSH brush);
void FillLeftMargin(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t x, int32_t y,
                    HBRUSH brush);
void DrawPageBreakLine(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t y);
void DrawMaskedGlyph(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t x, int32_t y);
void InvertLineSelection(HDC dc, const RECT* paint, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                         EditSelection* sel, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset,
                         const TextLine* line, uint32_t lineNumber);
void DrawDottedFrame(HDC dc, const RECT* rect);
void DrawDottedBar(HDC dc, const RECT* rect);
// LX_DRAGRECT: shows, moves or (rect null) removes the drag bar.  0.
LRESULT DrawDragRect(HWND window, EditInstance* inst, const RECT* rect);
void DrawGrayText(HDC dc, int32_t x, int32_t y, UINT options, const RECT* rect, const char* text, int count,
                  const INT* advances);
extern "C" BOOL CALLBACK GrayOutputFunc(HDC dc, LPARAM data, int count);
void DrawWrappedText(EditInstance* inst, const FontRecord* font, int32_t boxWidth, int32_t widthLimit, HDC dc,
                     int32_t x, int32_t y, UINT options, const RECT* rect, const char* text, int count,
                     int32_t lineHeight, int grey, int rightAligned);
// b becomes the intersection of a and b (no test for emptiness).
void IntersectRects(const RECT* a, RECT* b);
void InvertClippedRect(HDC dc, RECT* rect);
void Draw3DFrame(HDC dc, const RECT* rect, HPEN first, HPEN second);
