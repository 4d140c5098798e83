// Repainting the view or a rectangle of it, the scroll boxes and the caret
// column kept in view.
#include "editor/view_update.h"
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/style_runs.h"

namespace {

bool Usable(HWND window) { return window && IsWindow(window); }
bool FreeMode(const EditInstance* inst) { return (inst->flagsD & FlagD_FreeScroll) != 0; }
uint32_t LineCount(EditInstance* inst) { return DocLineCount(inst); }
HWND gDeferredWindow = nullptr;  // the window whose typed key is being handled
KeyRepaint* gKeyRepaint = nullptr;  // the narrower repaint of that key, when one is kept
uint32_t gViewDrawings = 0;

}  // namespace

// ------------------------------------------------------------ repaints

void RepaintView(HWND window, EditInstance* inst, int whole) {
    if (!Usable(window) || !inst) return;
    // 1.
    if (inst->outputDC) {
        SendMessageA(window, LX_REPAINTVIEW, 0, 0);
        return;
    }
    // A window that is not shown has nothing to repaint: showing it paints
    // it whole.
    if (!IsWindowVisible(window)) return;
    // 2.
    if (whole) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        return;
    }
    // 3.
    POINT corner = {inst->viewWidth, inst->viewHeight};
    HDC dc = GetDC(window);
    if (dc) LPtoDP(dc, &corner, 1);
    RECT r = {0, 0, corner.x, corner.y};
    // While a key is typed the view is invalidated without erasing and
    // painted by the WM_PAINT after the key, together with whatever else
    // is pending: the pixels are those of painting the pending parts first
    // and then the view, since the view's paint covers every pixel of it.
    // With a record of the view the key started from, only the bands that
    // changed since are invalidated.
    if (window == gDeferredWindow) {
        bool narrowed = gKeyRepaint && gKeyRepaint->InvalidateChanged(window, inst, dc);
        if (dc) ReleaseDC(window, dc);
        if (!narrowed) InvalidateRect(window, &r, FALSE);
        return;
    }
    if (dc) ReleaseDC(window, dc);
    HGLOBAL self = EditorInstanceHandle(window);
    UpdateWindow(window);
    if (!EditorStillAlive(window, self)) return;
    InvalidateRect(window, &r, FALSE);
    UpdateWindow(window);
}

void NoteViewDrawn() { ++gViewDrawings; }
uint32_t ViewDrawings() { return gViewDrawings; }

KeyRepaint* SetKeyRepaint(KeyRepaint* repaint) {
    KeyRepaint* previous = gKeyRepaint;
    gKeyRepaint = repaint;
    return previous;
}

HWND DeferredViewWindow() { return gDeferredWindow; }

HWND DeferViewRepaint(HWND window) {
    HWND previous = gDeferredWindow;
    gDeferredWindow = window;
    return previous;
}

void InvalidateLogRect(HWND window, EditInstance* inst, const RECT* rect, BOOL erase) {
    if (!Usable(window) || !inst || !rect) return;
    // 1.
    if (inst->outputDC) {
        SendMessageA(window, LX_REPAINTVIEW, 0, (LPARAM)rect);
        return;
    }
    // 2.
    HGLOBAL self = EditorInstanceHandle(window);
    HDC dc = GetDC(window);
    RECT r = *rect;
    if (dc) LPtoDP(dc, (POINT*)&r, 2);
    if (!erase) {
        UpdateWindow(window);
        if (!EditorStillAlive(window, self)) {
            if (dc && IsWindow(window)) ReleaseDC(window, dc);
            return;
        }
    }
    InvalidateRect(window, &r, erase);
    // 3. A frame around anything but a picture or a reserved object goes.
    if ((inst->flagsC & FlagC_ObjectFrame) && inst->caretItemKind != 6 && inst->caretItemKind != 7) {
        inst->flagsC &= (uint16_t)~FlagC_ObjectFrame;
        RECT frame = inst->objectFrameRect;
        if (dc) LPtoDP(dc, (POINT*)&frame, 2);
        InvalidateRect(window, &frame, FALSE);
    }
    // 4.
    if (dc) ReleaseDC(window, dc);
    UpdateWindow(window);
}

// ------------------------------------------------------------ scroll boxes

void UpdateVScrollPos(HWND window, EditInstance* inst) {
    if (!window || !inst) return;
    uint32_t line = FreeMode(inst) ? inst->topLineNumber : inst->caretLineNumber;
    uint32_t n = LineCount(inst);
    uint16_t pos = n <= 1 ? 0 : (uint16_t)(line * 100u / (n - 1));
    if (inst->flagsB & FlagB_OwnVScroll) {
        if ((uint16_t)GetScrollPos(window, SB_VERT) != pos) SetScrollPos(window, SB_VERT, pos, TRUE);
    } else if (inst->vScrollByParent) {
        HGLOBAL self = EditorInstanceHandle(window);
        uint16_t current = (uint16_t)NotifyParent(window, LXN_GETVSCROLLPOS, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        if (current != pos) NotifyParent(window, LXN_VSCROLLPOS, inst, pos);
    }
}

void UpdateHScrollPos(HWND window, EditInstance* inst) {
    if (!window || !inst) return;
    int32_t pos = inst->hOrigin;
    if (inst->flagsB & FlagB_OwnHScroll) {
        if (GetScrollPos(window, SB_HORZ) != pos) SetScrollPos(window, SB_HORZ, pos, TRUE);
    } else if (inst->hScrollByParent) {
        HGLOBAL self = EditorInstanceHandle(window);
        int32_t current = (int32_t)NotifyParent(window, LXN_GETHSCROLLPOS, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
        if (current != pos) NotifyParent(window, LXN_HSCROLLPOS, inst, (uint32_t)pos);
    }
}

// ------------------------------------------------------------ the caret column

int KeepCaretColumnVisible(EditInstance* inst) {
    const int32_t X = inst->caretX + inst->hOrigin;
    const int32_t W = inst->viewWidth;
    if (X >= inst->hOrigin && X <= inst->hOrigin + W) return 1;
    if (X > W) {
        inst->caretX = W - W / 3;
        inst->hOrigin = X - inst->caretX;
    } else if (X >= 0) {
        inst->hOrigin = 0;
        inst->caretX = X;
    } else {
        inst->hOrigin = X;
        inst->caretX = 0;
    }
    return 0;
}
