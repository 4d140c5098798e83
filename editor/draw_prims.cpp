// Drawing primitives of the view and its background.
#include "editor/draw_prims.h"
#include <cstdlib>
#include <cstring>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/utilities.h"

namespace {

// Both parts are widened before the addition, so the sum cannot wrap in a narrower type. Callers
// use y + BandHeight as the exclusive bottom of the row: ascent 12 and descent 4 at y 100 cover
// rows 100 to 115.
int32_t BandHeight(const TextLine* line) { return (int32_t)line->ascent + (int32_t)line->descent; }

// The colour of a brush, or of a system colour index (COLOR_* + 1) that a
// window class may carry in place of a brush.
COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH lb;
    // A real brush describes itself through GetObjectA. A small colour index is no GDI object, so
    // that call fails and the value is tried as an index below.
    if (brush && GetObjectA(brush, sizeof lb, &lb) == (int)sizeof lb) return lb.lbColor;
    uintptr_t v = (uintptr_t)brush;
    // The stored value is one more than the index: COLOR_WINDOW is 5, so a class carries 6 and
    // GetSysColor is asked for 5. Null and anything out of range end up as white.
    if (v > 0 && v <= COLOR_MENUBAR + 1) return GetSysColor((int)v - 1);
    return RGB(255, 255, 255);
}

// The editor window still holds its instance (the parent may destroy it
// while answering a message).
bool EditorAlive(HWND window) { return IsWindow(window) && GetWindowLongPtrA(window, 0) != 0; }

// SRCAND with a monochrome source: black bits darken, white bits leave the
// destination as it is.
void BlitMonoAnd(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int srcX, int srcY) {
    if (!bitmap || w <= 0 || h <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, bitmap);
    // When a monochrome bitmap is copied to a colour DC, its 0 bits take the text colour and its 1
    // bits the background colour. Black and white are therefore set for the AND to work, and the
    // DC's own colours are put back afterwards.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, x, y, w, h, mem, srcX, srcY, SRCAND);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    // The bitmap is taken out before the memory DC goes, since a bitmap can be selected into only
    // one DC at a time and the caller keeps using it.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void FillBrush(HDC dc, int l, int t, int r, int b, HBRUSH brush) {
    // Empty and inverted rectangles are dropped here, which lets DrawBitmapClipped pass computed
    // edges without testing each strip.
    if (r <= l || b <= t) return;
    RECT rc = {l, t, r, b};
    FillRect(dc, &rc, brush);
}

// The drag bar's rectangle, kept with the window while the bar is shown.
const char kDragL[] = "LXDragL", kDragT[] = "LXDragT", kDragR[] = "LXDragR", kDragB[] = "LXDragB";
bool DragBarShown(HWND window, RECT* rect) {
    // A separate property tells whether a bar is shown, because a coordinate of 0 is stored as a
    // null handle and GetPropA also returns null for a property that does not exist.
    if (!GetPropA(window, "LXDragOn")) return false;
    rect->left = (LONG)(intptr_t)GetPropA(window, kDragL);
    rect->top = (LONG)(intptr_t)GetPropA(window, kDragT);
    rect->right = (LONG)(intptr_t)GetPropA(window, kDragR);
    rect->bottom = (LONG)(intptr_t)GetPropA(window, kDragB);
    return true;
}
void KeepDragBar(HWND window, const RECT* rect) {
    // Going through intptr_t keeps the sign, so a bar partly left of or above the client area is
    // read back with the same negative coordinates.
    SetPropA(window, kDragL, (HANDLE)(intptr_t)rect->left);
    SetPropA(window, kDragT, (HANDLE)(intptr_t)rect->top);
    SetPropA(window, kDragR, (HANDLE)(intptr_t)rect->right);
    SetPropA(window, kDragB, (HANDLE)(intptr_t)rect->bottom);
    SetPropA(window, "LXDragOn", (HANDLE)1);
}
void ForgetDragBar(HWND window) {
    RemovePropA(window, kDragL);
    RemovePropA(window, kDragT);
    RemovePropA(window, kDragR);
    RemovePropA(window, kDragB);
    RemovePropA(window, "LXDragOn");
}

}  // namespace

// The colour comes from the grey flag, else from the parent's answer, else from the window class.
// The returned brush belongs to the system, the parent, the class or the instance's cache, so the
// caller must not delete it. Either output pointer may be null.
HBRUSH GetBackgroundBrush(HWND window, HDC dc, EditInstance* inst, HBRUSH* brush, COLORREF* color) {
    HBRUSH b;
    COLORREF c;
    if (inst->flagsA & FlagA_GreyBackground) {
        b = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        c = RGB(0xC0, 0xC0, 0xC0);
    } else {
        HWND parent = GetParent(window);
        HBRUSH answer = parent ? (HBRUSH)SendMessageA(parent, WM_CTLCOLORMSGBOX, (WPARAM)dc, (LPARAM)window)
                               : nullptr;
        if (!EditorAlive(window)) {
            // The parent destroyed the editor: nothing of the instance is touched.
            if (brush) *brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
            if (color) *color = RGB(255, 255, 255);
            return (HBRUSH)GetStockObject(WHITE_BRUSH);
        }
        if (!answer) {
            b = (HBRUSH)GetClassLongPtrA(window, GCLP_HBRBACKGROUND);
            // The colour is read before b is replaced, while it may still be an index. A class
            // value of 6 then becomes the system brush for index 5; a null class brush ends as the
            // white stock brush with the colour white.
            c = BrushColor(b);
            if ((uintptr_t)b <= COLOR_MENUBAR + 1) b = GetSysColorBrush((int)(uintptr_t)b - 1);
            if (!b) b = (HBRUSH)GetStockObject(WHITE_BRUSH);
        } else {
            c = BrushColor(answer);
            // On a device with few colours a brush may be dithered, while text backgrounds are
            // solid. The nearest solid colour is used for both so that they match. If the device
            // gives no answer, the parent's brush stays.
            COLORREF nearest = GetNearestColor(dc, c);
            if (nearest == c || nearest == CLR_INVALID) {
                b = answer;
            } else {
                HBRUSH cached = (HBRUSH)inst->cachedGdi[kBackBrushSlot];
                // The cached brush is reused while its colour still fits. The old one is deleted
                // only once its replacement exists, and from then on a brush returned earlier from
                // this slot is invalid, so callers should fetch it anew for each painting.
                if (!cached || BrushColor(cached) != nearest) {
                    HBRUSH made = CreateSolidBrush(nearest);
                    if (made) {
                        if (cached) DeleteObject(cached);
                        inst->cachedGdi[kBackBrushSlot] = made;
                        cached = made;
                    }
                }
                b = cached ? cached : answer;
                c = nearest;
            }
        }
    }
    if (brush) *brush = b;
    if (color) *color = c;
    return b;
}

// Only the path without field shading accepts null output pointers; the others write through both
// unchecked. Under a grey view shaded fields turn white, otherwise they take the instance's own
// brush or, failing that, light grey.
void GetFieldBackgroundBrush(HWND window, HDC dc, EditInstance* inst, HBRUSH* brush, COLORREF* color) {
    if (!(inst->flagsA & FlagA_FieldShading)) {
        GetBackgroundBrush(window, dc, inst, brush, color);
        return;
    }
    if (inst->flagsA & FlagA_GreyBackground) {
        *brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
        *color = RGB(255, 255, 255);
        return;
    }
    if (inst->fieldBrush) {
        *brush = inst->fieldBrush;
        *color = inst->fieldColor;
        return;
    }
    *brush = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    *color = RGB(0xC0, 0xC0, 0xC0);
}

// The scroll origins are passed along with the bitmap, so the picture moves with the document and
// not with the window.
void FillLineBackground(HDC dc, const RECT* rect, EditInstance* inst, HBRUSH brush) {
    if (!inst->backBitmap) {
        FillRect(dc, rect, brush);
        return;
    }
    DrawBitmapClipped(dc, rect, inst->hOrigin, inst->viewTop, inst->backBitmap, brush);
}

// The picture is drawn once, from the document's origin, and the brush fills the rest of the
// rectangle. With a width of 800 and an xOrigin of 300 it ends at x 500: a rectangle from 0 to 600
// copies 0 to 500 from source column 300 and fills 500 to 600.
void DrawBitmapClipped(HDC dc, const RECT* rect, int32_t xOrigin, LongPos yOrigin, HBITMAP bitmap, HBRUSH brush) {
    BITMAP bm;
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) != (int)sizeof bm) {
        FillRect(dc, rect, brush);
        return;
    }
    int64_t yo = LongPosValue(yOrigin);
    // The subtraction is done in 64 bits because the view may lie far down a long document. A
    // height of 400 with an origin of 1000 gives -600, which is clamped to 0, so nothing is copied
    // and the brush fills everything.
    int64_t w64 = (int64_t)bm.bmWidth - xOrigin, h64 = (int64_t)bm.bmHeight - yo;
    int32_t w = w64 < 0 ? 0 : (w64 > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)w64);
    int32_t h = h64 < 0 ? 0 : (h64 > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)h64);
    int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // Above the document's top and left of its left edge.
    FillBrush(dc, l, t, r, b < 0 ? b : 0, brush);
    // This strip starts below the one above the document, so the two do not overlap.
    FillBrush(dc, l, t < 0 ? 0 : t, r < 0 ? r : 0, b, brush);
    // These four edges are the part of the rectangle that the picture covers; they come out
    // inverted or empty when there is none, which the next test catches.
    int bl = l < 0 ? 0 : l, bt = t < 0 ? 0 : t;
    int br = r < w ? r : w, bb = b < h ? b : h;
    if (br > bl && bb > bt) {
        HDC mem = CreateCompatibleDC(dc);
        if (mem) {
            HGDIOBJ old = SelectObject(mem, bitmap);
            BitBlt(dc, bl, bt, br - bl, bb - bt, mem, (int)(xOrigin + bl), (int)(yo + bt), SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
    // Right of the picture and below it.
    FillBrush(dc, w > bl ? w : bl, bt, r, b, brush);
    // The strip to the right already runs down to the bottom, so this one stops at the picture's
    // right edge, or at the rectangle's if that comes first.
    FillBrush(dc, bl, h > bt ? h : bt, w < r ? (w > bl ? w : bl) : r, b, brush);
}

void FillRightMargin(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t x, int32_t y,
                     HBRUSH brush) {
    if (x >= paint->right) return;
    // The strip is clipped to the paint area only horizontally; its height is the full band of the
    // line. x is where the line's text ends.
    RECT rc = {x > paint->left ? x : paint->left, y, paint->right, y + BandHeight(line)};
    if (rc.right > rc.left && rc.bottom > rc.top) FillLineBackground(dc, &rc, inst, brush);
}

void FillLeftMargin(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t x, int32_t y,
                    HBRUSH brush) {
    if (x < paint->left || IsRectEmpty(paint)) return;
    // The start is held at 0 or more, so nothing is filled left of the client area, and the end
    // never passes the paint area even when the text begins beyond it.
    RECT rc = {paint->left > 0 ? paint->left : 0, y, x < paint->right ? x : paint->right, y + BandHeight(line)};
    if (rc.right > rc.left && rc.bottom > rc.top) FillLineBackground(dc, &rc, inst, brush);
}

void DrawPageBreakLine(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t y) {
    HBITMAP pattern;
    // The line's flag chooses between two dot patterns. The cached bitmap is used if there is one,
    // and the Make function is called only when its slot is empty.
    if (line->flags & LinePageBreak) {
        pattern = (HBITMAP)inst->cachedGdi[kDotPattern2Slot];
        if (!pattern) pattern = MakeDotPattern2(dc, inst);
    } else {
        pattern = (HBITMAP)inst->cachedGdi[kDotPattern4Slot];
        if (!pattern) pattern = MakeDotPattern4(dc, inst);
    }
    if (!pattern) return;
    int x0 = paint->left > 0 ? paint->left : 0;
    // The pattern goes on the last pixel row of the band. Reading the source from x0 as well ties
    // the dots to window columns, so a partial repaint continues the dots already on screen
    // without a jump.
    BlitMonoAnd(dc, x0, y + BandHeight(line) - 1, paint->right - x0, 1, pattern, x0, 0);
}

void DrawMaskedGlyph(HDC dc, const RECT* paint, EditInstance* inst, const TextLine* line, int32_t x, int32_t y) {
    (void)paint;
    if (!gBreakGlyphBitmap) return;
    // Centres the glyph in the band: with a band of 16 and a glyph of 8 it starts 4 rows below y.
    int top = y + BandHeight(line) / 2 - inst->breakGlyphHeight / 2;
    BlitMonoAnd(dc, x, top, inst->breakGlyphWidth, inst->breakGlyphHeight, gBreakGlyphBitmap, 0, 0);
}

// Highlights by inverting pixels, so it has to run once after the line is drawn; a second run
// would remove the highlight again.
void InvertLineSelection(HDC dc, const RECT* paint, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                         EditSelection* sel, const PrinterInfo* printer, uint16_t lineBlock, uint16_t lineOffset,
                         const TextLine* line, uint32_t lineNumber) {
    if (!sel || !(inst->flagsB & FlagB_Selection)) return;
    TextLine l = *line;
    uint32_t guard = 0;
    // The counter ends the walk after 65536 ranges, so a list linked into a circle cannot hang the
    // painting.
    for (const SelRange* r = &sel->first; r && guard < 0x10000; r = r->next, ++guard) {
        uint32_t l1 = r->anchorLine, l2 = r->caretLine;
        uint16_t c1 = r->anchorColumn, c2 = r->caretColumn;
        if (l1 > l2 || (l1 == l2 && c1 > c2)) {
            uint32_t tl = l1;
            l1 = l2;
            l2 = tl;
            uint16_t tc = c1;
            c1 = c2;
            c2 = tc;
        }
        if (lineNumber < l1 || lineNumber > l2) continue;
        uint16_t from, to;
        bool toEnd = false;
        if (l1 == lineNumber && l2 == lineNumber) {
            from = c1;
            to = c2;
        } else if (l1 == lineNumber) {
            from = c1;
            to = l.UsedLen;
            toEnd = true;
        } else if (l2 == lineNumber) {
            from = 0;
            to = c2;
        } else {
            from = 0;
            to = l.UsedLen;
            toEnd = true;
        }
        int32_t x1 = CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, from);
        int32_t x2 = CalcCaretX(ts, inst, heap, printer, lineBlock, lineOffset, &l, to);
        if (toEnd && x2 == x1 && l.UsedLen == 0) {
            // An empty selected line shows a block as wide as the paragraph mark.
            if (StyleRun* run = RunCacheGet(ts, heap, inst, l.firstRunBlock, l.firstRunOffset)) {
                // The run is copied before the heap and font table calls that follow, so none of
                // the later reads depend on the cache's pointer.
                StyleRun copy = *run;
                if (ts->fontTable) {
                    uint16_t font = (uint16_t)copy.font;
                    // Runs of these types take their font from the second 16-bit value of their
                    // object. If the object cannot be locked, the font number of the run itself is
                    // used.
                    if (copy.type >= RunLineDrawing) {
                        if (auto head = (const int16_t*)BlockLock(heap, copy.object)) {
                            font = (uint16_t)head[1];
                            BlockUnlock(heap, copy.object);
                        }
                    }
                    if (FontRecord* f = ts->fontTable->LockRecord(font)) {
                        x2 = x1 + f->half[kFontScreen].widths[0xB6];
                        ts->fontTable->UnlockRecord(font);
                    }
                }
            }
        }
        // Only the left and right edges follow the selection; top and bottom are taken from paint.
        // The caller must therefore pass a rectangle already cut to this line's band, or
        // neighbouring lines would be inverted too.
        RECT rc = {x1 > paint->left ? x1 : paint->left, paint->top, x2 < paint->right ? x2 : paint->right,
                   paint->bottom};
        if (rc.right > rc.left && rc.bottom > rc.top) InvertRect(dc, &rc);
    }
}

// PATINVERT makes the frame its own eraser: drawing the same rectangle again restores the pixels.
void DrawDottedFrame(HDC dc, const RECT* rect) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    PatBlt(dc, rect->left, rect->top, w, 1, PATINVERT);
    // Each pixel must be inverted only once. At height 1 the bottom edge is the top edge and would
    // cancel it, and the sides skip the corner rows: at height 10 they are 8 pixels long.
    if (h != 1) PatBlt(dc, rect->left, rect->bottom - 1, w, 1, PATINVERT);
    if (h > 2) {
        PatBlt(dc, rect->left, rect->top + 1, 1, h - 2, PATINVERT);
        PatBlt(dc, rect->right - 1, rect->top + 1, 1, h - 2, PATINVERT);
    }
    SelectObject(dc, old);
}

void DrawDottedBar(HDC dc, const RECT* rect) {
    // The right edge counts as part of the bar, hence the added 1: left 10 and right 50 give 41
    // pixels. A second call with the same values removes the bar.
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    // The fourth value is the bar's height, as the drag message gives it.
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left + 1, rect->bottom, PATINVERT);
    SelectObject(dc, old);
}

// Moves or removes the bar by inverting it at its remembered place first. The rectangle is kept
// after each drawing, because the next call can erase only what was recorded exactly.
LRESULT DrawDragRect(HWND window, EditInstance* inst, const RECT* rect) {
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    if (!dc) return 0;
    RECT old;
    bool shown = DragBarShown(window, &old);
    if (rect) {
        if (shown) DrawDottedBar(dc, &old);
        DrawDottedBar(dc, rect);
        KeepDragBar(window, rect);
    } else if (shown) {
        DrawDottedBar(dc, &old);
        ForgetDragBar(window);
    }
    // Only a DC obtained here is released; the instance's output DC is borrowed.
    if (!inst->outputDC) ReleaseDC(window, dc);
    return 0;
}

void DrawGrayText(HDC dc, int32_t x, int32_t y, UINT options, const RECT* rect, const char* text, int count,
                  const INT* advances) {
    // The count must be above 0: GrayStringA takes 0 as a request to measure its data as a string,
    // and here the data is a structure.
    if (!rect || !text || count <= 0) return;
    RECT clip = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
    GrayOutputData data;
    data.target = dc;
    // The callback draws into a bitmap whose corner stands for the rectangle's, so positions
    // become relative: x 110 in a rectangle starting at 100 becomes 10. The structure can live on
    // the stack because the callback runs before GrayStringA returns.
    data.x = (int16_t)(x - rect->left);
    data.y = (int16_t)(y - rect->top);
    data.options = (uint16_t)options;
    data.clip = &clip;
    data.text = text;
    data.advances = advances;
    GrayStringA(dc, (HBRUSH)GetStockObject(GRAY_BRUSH), GrayOutputFunc, (LPARAM)&data, count, rect->left,
                rect->top, clip.right, clip.bottom);
}

extern "C" BOOL CALLBACK GrayOutputFunc(HDC dc, LPARAM data, int count) {
    auto d = (const GrayOutputData*)data;
    if (!d) return FALSE;
    // The DC handed to the callback has its own alignment, so the target's is copied to make the
    // coordinates mean the same thing.
    SetTextAlign(dc, GetTextAlign(d->target));
    return ExtTextOutA(dc, d->x, d->y, d->options, d->clip, d->text, (UINT)count, d->advances);
}

// Printer widths decide where lines break, and screen widths give each line's extent for right
// alignment. The breaks thus follow the printed layout whatever the screen font measures.
void DrawWrappedText(EditInstance* inst, const FontRecord* font, int32_t boxWidth, int32_t widthLimit, HDC dc,
                     int32_t x, int32_t y, UINT options, const RECT* rect, const char* text, int count,
                     int32_t lineHeight, int grey, int rightAligned) {
    if (!font || !text || count <= 0) return;
    // A copy, so that a carriage return can show as the paragraph mark.
    char* buf = (char*)malloc((size_t)count);
    if (!buf) return;
    memcpy(buf, text, (size_t)count);
    const uint16_t* sw = font->half[kFontScreen].widths;
    const uint16_t* pw = font->half[kFontPrinter].widths;
    UINT opts = options;
    auto draw = [&](int from, int length, int32_t width) {
        // With x 100, a box of 200 and a line of 150, right-aligned text starts at 150.
        int32_t lx = rightAligned ? x + boxWidth - width : x;
        // An empty line is still output while ETO_OPAQUE is pending, so the background gets
        // painted. The flag is then dropped, since filling the rectangle again would wipe out the
        // lines already drawn.
        if (length > 0 || (opts & ETO_OPAQUE)) {
            if (grey) DrawGrayText(dc, lx, y, opts, rect, buf + from, length, nullptr);
            else ExtTextOutA(dc, lx, y, opts, rect, buf + from, (UINT)length, nullptr);
        }
        opts &= ~(UINT)ETO_OPAQUE;
        y += lineHeight;
    };
    int s = 0, i = 0, breakAt = -1;
    int32_t lineScreen = 0, linePrinter = 0, breakScreen = 0;
    while (i < count) {
        uint8_t c = (uint8_t)buf[i];
        if (c == '\n') {
            ++i;
            continue;
        }
        if (c == '\r') {
            int length = i - s;
            if (inst->flagsA & FlagA_ParaMarksShown) {
                // The mark replaces the carriage return in the copy. Its width is not added to
                // lineScreen, so right-aligned text keeps its place whether marks are shown or
                // not.
                buf[i] = (char)0xB6;
                ++length;
            }
            draw(s, length, lineScreen);
            s = i + 1;
            if (s < count && buf[s] == '\n') ++s;
            i = s;
            lineScreen = linePrinter = breakScreen = 0;
            breakAt = -1;
            continue;
        }
        // Requiring i > s puts at least one character on each line, so the loop advances even if
        // the limit is narrower than a character. With 10 units per character and a limit of 50,
        // "ab cd efg" is split into "ab ", "cd " and "efg".
        if (i > s && linePrinter + pw[c] > widthLimit) {
            int end = breakAt > s ? breakAt : i;
            draw(s, end - s, breakAt > s ? breakScreen : lineScreen);
            s = end;
            // Scanning resumes at the break, not at the character that overflowed, so the part of
            // a word carried over is measured again for its new line.
            i = s;
            lineScreen = linePrinter = breakScreen = 0;
            breakAt = -1;
            continue;
        }
        lineScreen += sw[c];
        linePrinter += pw[c];
        if (c == ' ' || c == '-') {
            // The break lies after the space or hyphen, which stays on the ending line. A trailing
            // space is left out of the width so that right-aligned text ends flush; a hyphen is
            // visible and counts.
            breakAt = i + 1;
            breakScreen = c == ' ' ? lineScreen - sw[c] : lineScreen;
        }
        ++i;
    }
    // Text that ends with a carriage return leaves s equal to count, so no extra line follows.
    if (s < count) draw(s, count - s, lineScreen);
    free(buf);
}

// Shrinks b in place to the common part. Rectangles that do not meet leave b with right below left
// or bottom below top, not zeroed, so callers must test for that.
void IntersectRects(const RECT* a, RECT* b) {
    if (a->left > b->left) b->left = a->left;
    if (a->top > b->top) b->top = a->top;
    if (a->right < b->right) b->right = a->right;
    if (a->bottom < b->bottom) b->bottom = a->bottom;
}

void InvertClippedRect(HDC dc, RECT* rect) {
    // The caller's rectangle is changed too: negative left and top edges stay at 0 after the call.
    if (rect->left < 0) rect->left = 0;
    if (rect->top < 0) rect->top = 0;
    if (rect->right > rect->left && rect->bottom > rect->top) InvertRect(dc, rect);
}

void Draw3DFrame(HDC dc, const RECT* rect, HPEN first, HPEN second) {
    // Right and bottom are exclusive in a RECT, so the last pixel is one less: a right edge of 20
    // draws at 19.
    int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
    HGDIOBJ old = SelectObject(dc, first);
    MoveToEx(dc, l, b, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, r, t);
    SelectObject(dc, second);
    // LineTo leaves out its end point, so the second pen starts at the top right corner, which the
    // first did not draw, and stops short of the bottom left one, which the first pen keeps.
    MoveToEx(dc, r, t, nullptr);
    LineTo(dc, r, b);
    LineTo(dc, l, b);
    SelectObject(dc, old);
}

// LX_DRAGRECT: lParam is the bar's rectangle, or 0 to remove the bar.
LRESULT LxOnDragRect(const LxDispatchArgs& a) {
    // The answer is 0 whether a bar was drawn, moved or removed, or no DC was available.
    return DrawDragRect(a.window, a.inst, (const RECT*)a.lParam);
}
