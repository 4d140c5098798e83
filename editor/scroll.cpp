// Scrolling: the scroll primitive, the view settings of the two modes, the
// view's device context and the percentage tip.
#include "editor/scroll.h"
#include "editor/view_helpers.h"
#include <string.h>
#include <stdio.h>
#include "editor/caret_display.h"
#include "editor/draw_prims.h"
#include "store/edit_instance.h"
#include "editor/notify.h"
#include "editor/view_update.h"
#include "print/printer_table.h"
#include "store/line_nav.h"
#include "store/text_store.h"

ScrollTipState gScrollTipNormal;
ScrollTipState gScrollTipFree;

namespace {

using namespace view;

void TipSetup(EditInstance* inst, ScrollTipState* tip) {
    tip->height = (int16_t)(GetSystemMetrics(SM_CYVTHUMB) + 2 * GetSystemMetrics(SM_CYVSCROLL));
    tip->width = (int16_t)(GetSystemMetrics(SM_CXHTHUMB) + 2 * GetSystemMetrics(SM_CXHSCROLL));
    tip->x = (int16_t)(inst->viewWidth - tip->width);
}

}  // namespace

// ------------------------------------------------------------ the view's DC

ViewDC::ViewDC(HWND window, EditInstance* inst) : window_(window) {
    NoteViewDrawn();
    if (inst->outputDC) dc_ = inst->outputDC;
    else {
        dc_ = GetDC(window);
        own_ = true;
    }
}

ViewDC::~ViewDC() {
    if (own_ && dc_) ReleaseDC(window_, dc_);
}

// ------------------------------------------------------------ view settings

void CalcViewTopLine(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    if (!FreeMode(inst)) return;
    uint16_t b = 0, o = 0;
    int32_t remaining = 0, lines = 0, pages = 0;
    WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &b, &o, &remaining, &lines, &pages, 0);
    inst->topLine = BlockRef{b, o};
    int64_t top = (int64_t)inst->caretLineNumber + lines;
    inst->topLineNumber = top < 0 ? 0 : (uint32_t)top;
    PosSet(&inst->caretLinePos, -(int64_t)inst->caretLineY);
    inst->topLineY = remaining > 0 ? remaining : 0;
}

LRESULT SetFreeScroll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on) {
    HGLOBAL self = EditorInstanceHandle(window);
    if (on) {
        inst->flagsD |= FlagD_FreeScroll;
        CalcViewTopLine(ts, inst, heap);
        UpdateVScrollPos(window, inst);
        return 0;
    }
    inst->flagsD &= (uint16_t)~FlagD_FreeScroll;
    RepaintView(window, inst, 1);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    if (inst->flagsC & FlagC_HasFocus) inst->flagsB |= FlagB_CaretExists;
    else inst->flagsB &= (uint16_t)~FlagB_CaretExists;
    inst->flagsB |= FlagB_CaretWanted;
    UpdateCaret(window, ts, inst, heap);
    UpdateVScrollPos(window, inst);
    return 0;
}

LRESULT SetHScrollOffset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         int32_t offset) {
    if (offset == inst->hOrigin) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    inst->hOrigin = offset;
    BlockRef ref = inst->caretLine;
    TextLine line;
    if (ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) {
        PrinterInfo own;
        int32_t x = inst->caretX;
        inst->caretColumn = OffsetFromX(ts, inst, heap, OwnPrinter(inst, &own), ref.block, ref.offset, &line,
                                        inst->caretX, &x, nullptr, nullptr, nullptr, 1);
        inst->caretX = x;
    }
    (void)sel;
    RepaintView(window, inst, 1);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    UpdateHScrollPos(window, inst);
    return 0;
}

// ------------------------------------------------------------ the primitive

void ScrollViewBy(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const RECT* rect,
                  int32_t referenceY, int mode, int32_t step, int32_t amount) {
    if (!MayDraw(inst)) return;
    HGLOBAL self = EditorInstanceHandle(window);
    HideCaret(window);
    const RECT area = rect ? *rect : inst->viewRect;
    const int m = mode & 0xFF;
    const int32_t H = inst->viewHeight;
    const bool freeMode = FreeMode(inst);
    int32_t signedAmount = 0;
    bool invalidateAll = false;
    if (m == SCROLLBY_DOWN_KEEPPOS || m == SCROLLBY_DOWN || m == SCROLLBY_UP_NOCHECK || m == SCROLLBY_UP) {
        TextLine line;
        int32_t h = 0;
        if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line)) h = Height(line);
        const int32_t oldY = inst->caretLineY;
        int32_t y = oldY;
        int32_t A = 0;
        if (m == SCROLLBY_DOWN_KEEPPOS || m == SCROLLBY_DOWN) {
            const int32_t d = amount;
            if (d > H) {
                if (h > H) A = d;
                else {
                    A = y + d + h - H;
                    y = H - h;
                }
            } else if (d < h) {
                if (h > H) {
                    A = y + d;
                    y = 0;
                } else {
                    A = y + d + h - (area.bottom - referenceY + y);
                    y = H - h;
                }
            } else if ((int16_t)(y + d + h) < H) {
                A = h;
                y = y + d - h;
            } else {
                A = y + d + h - H;
                y = H - h;
                if (y < 0) y = 0;
            }
            inst->caretLineY = y;
            if (freeMode) CalcViewTopLine(ts, inst, heap);
            PosAdd(&inst->caretLinePos, oldY - y);
            if (m == SCROLLBY_DOWN) PosAdd(&inst->viewTop, A);
            signedAmount = -A;
            invalidateAll = m == SCROLLBY_DOWN_KEEPPOS && inst->backBitmap;
        } else {
            if (h > H) {
                inst->topLine = inst->caretLine;
                inst->topLineNumber = inst->caretLineNumber;
                A = h - y;
                y = 0;
                inst->topLineY = 0;
            } else {
                A = h;
                if (freeMode && inst->topLineY > 0) {
                    A = inst->topLineY;
                    y = 0;
                    inst->topLineY = 0;
                } else if (freeMode) {
                    inst->caretLineY = y;
                    CalcViewTopLine(ts, inst, heap);
                }
            }
            if (m == SCROLLBY_UP) {
                uint16_t b = 0, o = 0;
                int32_t remaining = 0, lines = 0, pages = 0;
                WalkLinesByHeight(ts, inst, heap, -(A + y), &b, &o, &remaining, &lines, &pages, 0);
                if (remaining < 0) {
                    A -= y;
                    y = 0;
                    inst->topLineY = 0;
                    PosSet(&inst->viewTop, 0);
                } else {
                    PosAdd(&inst->viewTop, -A);
                }
            }
            inst->caretLineY = y;
            PosAdd(&inst->caretLinePos, oldY - y);
            signedAmount = A;
            invalidateAll = m == SCROLLBY_UP_NOCHECK && inst->backBitmap;
        }
        {
            ViewDC dc(window, inst);
            if (dc.get() && !invalidateAll && signedAmount)
                ScrollDC(dc.get(), 0, signedAmount, &area, &area, nullptr, nullptr);
        }
        NotifyParent(window, LXN_VSCROLLED, inst, (uint32_t)area.top, (uint32_t)area.bottom, (uint32_t)signedAmount);
        if (!EditorStillAliveIfAny(window, self)) return;
        inst->objectFrameRect.top += signedAmount;
        inst->objectFrameRect.bottom += signedAmount;
        RECT strip = area;
        if (!invalidateAll) {
            if (signedAmount < 0) strip.top = area.bottom + signedAmount;
            else strip.bottom = area.top + signedAmount;
        }
        if (signedAmount || invalidateAll) InvalidateLogRect(window, inst, &strip, FALSE);
        if (!EditorStillAliveIfAny(window, self)) return;
    } else if (m == SCROLLBY_RIGHT || m == SCROLLBY_LEFT) {
        int32_t S = (area.right - area.left) / 3;
        if (step > S) S = step;
        int32_t dx;
        if (m == SCROLLBY_RIGHT) {
            inst->hOrigin += S;
            dx = -S;
        } else {
            if (S > inst->hOrigin) {
                S = inst->hOrigin;
                inst->hOrigin = 0;
            } else {
                inst->hOrigin -= S;
            }
            dx = S;
        }
        {
            ViewDC dc(window, inst);
            if (dc.get() && dx) ScrollDC(dc.get(), dx, 0, &area, &area, nullptr, nullptr);
        }
        inst->objectFrameRect.left += dx;
        inst->objectFrameRect.right += dx;
        RECT strip = area;
        if (dx < 0) strip.left = area.right + dx;
        else strip.right = area.left + dx;
        if (dx) InvalidateLogRect(window, inst, &strip, FALSE);
        if (!EditorStillAliveIfAny(window, self)) return;
        NotifyParent(window, LXN_HSCROLLED, inst, (uint32_t)strip.left, (uint32_t)strip.right, (uint32_t)dx);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    ShowUnlessFrame(window, inst);
}

void ScrollDownToCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, CaretSnapshot* snapshot, int32_t extra, int32_t leftHeight,
                       int32_t reachedHeight, int shift) {
    const int32_t d = leftHeight, h = reachedHeight;
    if (shift < 0 && sel) {
        sel->first.caretColumn = inst->caretColumn;
        sel->first.caretLine = inst->caretLineNumber;
        snapshot->lineY = (int16_t)(snapshot->lineY - d);
        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, extra, SELSHOW_SCROLLDOWN);
        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_DOWN, 0, d);
    } else if (inst->flagsB & FlagB_Selection) {
        int32_t y = d < h ? (int32_t)inst->viewHeight - h : inst->caretLineY + d - h;
        inst->caretLineY = y < 0 ? 0 : y;
        CalcViewTopLine(ts, inst, heap);
        ClearSelRanges(window, inst, sel, 0);
        RepaintView(window, inst, 0);
    } else {
        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_DOWN, 0, d);
    }
}

void ScrollUpToCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, CaretSnapshot* snapshot, int32_t extra, int32_t reachedHeight,
                     int shift) {
    if (shift < 0 && sel) {
        sel->first.caretColumn = inst->caretColumn;
        sel->first.caretLine = inst->caretLineNumber;
        snapshot->lineY = (int16_t)(snapshot->lineY + reachedHeight);
        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, extra, SELSHOW_SCROLLUP);
        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_UP, 0, 0);
    } else if (inst->flagsB & FlagB_Selection) {
        if (inst->caretLineNumber == 0) inst->caretLineY = 0;
        ClearSelRanges(window, inst, sel, 0);
        RepaintView(window, inst, 0);
    } else {
        ScrollViewBy(window, ts, inst, heap, nullptr, inst->caretLineY, SCROLLBY_UP, 0, 0);
    }
}

// ------------------------------------------------------------ the tip

void ScrollTipCreate(HWND window, EditInstance* inst, ScrollTipState* tip) {
    TipSetup(inst, tip);
    ViewDC view(window, inst);
    HDC dc = view.get();
    if (!dc) return;
    POINT org = {0, 0};
    GetViewportOrgEx(dc, &org);
    const int planes = GetDeviceCaps(dc, PLANES), bits = GetDeviceCaps(dc, BITSPIXEL);
    inst->tipFace = CreateBitmap(tip->width, tip->height, (UINT)planes, (UINT)bits, nullptr);
    const int stripHeight = org.y + inst->viewHeight;
    inst->tipStrip = stripHeight > 0 ? CreateBitmap(tip->width, stripHeight, (UINT)planes, (UINT)bits, nullptr)
                                     : nullptr;
    tip->xCopy = tip->x;
    tip->previousY = tip->y;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    if (inst->tipStrip) {
        HGDIOBJ old = SelectObject(mem, inst->tipStrip);
        BitBlt(mem, 0, 0, tip->width, stripHeight, dc, tip->x, -org.y, SRCCOPY);
        SelectObject(mem, old);
    }
    if (inst->tipFace) {
        HGDIOBJ old = SelectObject(mem, inst->tipFace);
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldBrush = SelectObject(mem, face);
        HGDIOBJ oldPen = SelectObject(mem, GetStockObject(BLACK_PEN));
        Rectangle(mem, 0, 0, tip->width, tip->height);
        HPEN white = (HPEN)GetStockObject(WHITE_PEN);
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        RECT r1 = {1, 1, tip->width - 1, tip->height - 1};
        RECT r2 = {2, 2, tip->width - 2, tip->height - 2};
        Draw3DFrame(mem, &r1, white, shadow);
        Draw3DFrame(mem, &r2, white, shadow);
        SelectObject(mem, oldPen);
        SelectObject(mem, oldBrush);
        DeleteObject(shadow);
        DeleteObject(face);
        SelectObject(mem, old);
    }
    DeleteDC(mem);
}

void ScrollTipMove(HWND window, EditInstance* inst, ScrollTipState* tip, uint16_t percent) {
    if (!inst->tipFace || !inst->tipStrip) return;
    ViewDC view(window, inst);
    HDC dc = view.get();
    if (!dc) return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    POINT org = {0, 0};
    GetViewportOrgEx(dc, &org);
    // The band the tip uncovers comes back from the saved strip (strip y is
    // window y + oy).
    HGDIOBJ old = SelectObject(mem, inst->tipStrip);
    if (tip->y < tip->previousY) {
        int top = tip->y + tip->height, bottom = tip->previousY + tip->height;
        if (top < tip->previousY) top = tip->previousY;
        BitBlt(dc, tip->x, top, tip->width, bottom - top, mem, 0, top + org.y, SRCCOPY);
    } else if (tip->y > tip->previousY) {
        int top = tip->previousY, bottom = tip->y;
        if (bottom > tip->previousY + tip->height) bottom = tip->previousY + tip->height;
        BitBlt(dc, tip->x, top, tip->width, bottom - top, mem, 0, top + org.y, SRCCOPY);
    }
    tip->previousY = tip->y;
    SelectObject(mem, inst->tipFace);
    RECT inner = {3, 3, tip->width - 3, tip->height - 3};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(mem, &inner, face);
    DeleteObject(face);
    char text[16];
    snprintf(text, sizeof text, "%u %%", (unsigned)percent);
    SIZE zero = {0, 0};
    GetTextExtentPoint32A(mem, "0", 1, &zero);
    SetTextAlign(mem, TA_CENTER | TA_TOP);
    SetBkColor(mem, GetSysColor(COLOR_BTNFACE));
    SetTextColor(mem, GetSysColor(COLOR_BTNTEXT));
    ExtTextOutA(mem, tip->width / 2, tip->height / 2 - zero.cy / 2, ETO_CLIPPED | ETO_OPAQUE, &inner, text,
                (UINT)strlen(text), nullptr);
    BitBlt(dc, tip->x, tip->y, tip->width, tip->height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void ScrollTipRemove(HWND window, EditInstance* inst, ScrollTipState* tip) {
    if (inst->tipFace) {
        DeleteObject(inst->tipFace);
        inst->tipFace = nullptr;
    }
    if (!inst->tipStrip) return;
    {
        ViewDC view(window, inst);
        HDC dc = view.get();
        if (dc) {
            POINT org = {0, 0};
            GetViewportOrgEx(dc, &org);
            if (HDC mem = CreateCompatibleDC(dc)) {
                HGDIOBJ old = SelectObject(mem, inst->tipStrip);
                BitBlt(dc, tip->x, -org.y, tip->width, org.y + inst->viewHeight, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        }
    }
    DeleteObject(inst->tipStrip);
    inst->tipStrip = nullptr;
}
