// The redraw switch with its snapshot, the borrowed output device context
// and the repaint into it, the view origin, the zoom and the coordinate
// conversions.
#include "editor/caret_display.h"
#include "editor/redraw.h"
#include "store/edit_instance.h"
#include "editor/line_paint.h"
#include "editor/notify.h"
#include "editor/view_update.h"
#include "store/font_table.h"
#include "store/line_nav.h"

namespace {

// The DC the editor draws into: the borrowed one, else the window's own
// (released by ReleaseViewDC only when it was taken here).
HDC TakeViewDC(HWND window, EditInstance* inst) { return inst->outputDC ? inst->outputDC : GetDC(window); }
void ReleaseViewDC(HWND window, EditInstance* inst, HDC dc) {
    if (dc && dc != inst->outputDC) ReleaseDC(window, dc);
}

bool Usable(HWND window) { return window && IsWindow(window); }


// What follows a switch-on with repaint: the view, the held notifications,
// the status fields and the horizontal change since the switch-off.
void FinishRedrawOn(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    HGLOBAL self = EditorInstanceHandle(window);
    RepaintView(window, inst, 0);
    if (!EditorStillAlive(window, self)) return;
    FlushNotifications(window, ts, inst, heap);
    if (!EditorStillAlive(window, self)) return;
    NoOpHook(window, ts, inst, heap);
    UpdateStatusFields(window, inst);
    if (!EditorStillAlive(window, self)) return;
    if (inst->hOrigin != inst->keptHOrigin)
        NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth,
                     (uint32_t)(inst->keptHOrigin - inst->hOrigin));
}

void DeleteSnapshot(EditInstance* inst) {
    if (inst->snapshotBitmap) DeleteObject(inst->snapshotBitmap);
    inst->snapshotBitmap = nullptr;
}

// Copies the client area into a new bitmap; null when a DC or the bitmap
// cannot be made.
HBITMAP TakeSnapshot(HWND window, EditInstance* inst) {
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return nullptr;
    HDC source = TakeViewDC(window, inst);
    if (!source) return nullptr;
    HBITMAP bitmap = nullptr;
    if (HDC memory = CreateCompatibleDC(nullptr)) {
        bitmap = CreateBitmap(client.right, client.bottom, (UINT)GetDeviceCaps(source, PLANES),
                              (UINT)GetDeviceCaps(source, BITSPIXEL), nullptr);
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            // The source's logical coordinates of the client's top-left corner.
            POINT origin = {0, 0};
            DPtoLP(source, &origin, 1);
            POINT corner = {client.right, client.bottom};
            DPtoLP(source, &corner, 1);
            StretchBlt(memory, 0, 0, client.right, client.bottom, source, origin.x, origin.y, corner.x - origin.x,
                       corner.y - origin.y, SRCCOPY);
            SelectObject(memory, old);
        }
        DeleteDC(memory);
    }
    ReleaseViewDC(window, inst, source);
    return bitmap;
}

}  // namespace

// Walks up from the caret line by the caret line's y; when the document
// starts below the view's top, the caret line moves up by the gap.
void BringCaretLineBack(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint16_t b = 0, o = 0;
    int32_t r = 0, lines = 0, pages = 0;
    WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &b, &o, &r, &lines, &pages, 0);
    if (r < 0) {
        inst->caretLineY += r;
        LongPosAddInt(&inst->caretLinePos, -r, &inst->caretLinePos);
    }
}

LRESULT RepaintViewMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const RECT* rect) {
    uint16_t b = 0, o = 0;
    int32_t r = 0, lines = 0, pages = 0;
    WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &b, &o, &r, &lines, &pages, 0);
    int64_t number = (int64_t)inst->caretLineNumber + lines;
    if (number < 0) number = 0;
    PaintLines(window, rect, ts, inst, heap, sel, nullptr, b, o, -r, 0, (uint32_t)number, 0, PAINT_DOWN);
    return 0;
}

int SetClipLogRect(HDC dc, EditInstance* inst, const RECT* rect) {
    RECT r = rect ? *rect : inst->viewRect;
    LPtoDP(dc, (POINT*)&r, 2);
    if (inst->viewClipRgn) SetRectRgn(inst->viewClipRgn, r.left, r.top, r.right, r.bottom);
    else inst->viewClipRgn = CreateRectRgnIndirect(&r);
    if (!inst->viewClipRgn) return ERROR;
    return SelectClipRgn(dc, inst->viewClipRgn);
}

void EnableRedraw(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on) {
    if (!on) {
        inst->flagsB &= (uint16_t)~FlagB_MayDraw;
        inst->flagsB |= FlagB_NotifyHeld;
        inst->keptHOrigin = inst->hOrigin;
        return;
    }
    inst->flagsB |= FlagB_MayDraw;
    BringCaretLineBack(ts, inst, heap);
    FinishRedrawOn(window, ts, inst, heap);
}

LRESULT SetRedrawMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on, int repaint,
                     int snapshot) {
    if (!on) {
        if (snapshot) {
            // Without memory for the copy drawing still goes off, without a snapshot.
            HBITMAP copy = TakeSnapshot(window, inst);
            DeleteSnapshot(inst);
            inst->snapshotBitmap = copy;
        }
        EnableRedraw(window, ts, inst, heap, 0);
        return 0;
    }
    DeleteSnapshot(inst);
    inst->flagsB |= FlagB_MayDraw;
    BringCaretLineBack(ts, inst, heap);
    // Without repaint the held notifications stay held until the next flush.
    if (repaint) FinishRedrawOn(window, ts, inst, heap);
    return 0;
}

void SetViewOrigin(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int repaint, int x, int y) {
    if (inst->flagsB & FlagB_FieldEditing) return;
    if (!Usable(window)) return;
    HDC dc = TakeViewDC(window, inst);
    if (!dc) return;
    SetViewportOrgEx(dc, x, y, nullptr);
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    int32_t width = client.right - x, height = client.bottom - y;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width > 0xFFFF) width = 0xFFFF;
    if (height > 0xFFFF) height = 0xFFFF;
    inst->viewWidth = (uint16_t)width;
    inst->viewHeight = (uint16_t)height;
    SetRect(&inst->viewRect, 0, 0, width, height);
    ReleaseViewDC(window, inst, dc);
    UpdateCaret(window, ts, inst, heap);
    if (repaint) {
        HGLOBAL self = EditorInstanceHandle(window);
        RepaintView(window, inst, 1);
        if (!EditorStillAlive(window, self)) return;
        NoOpHook(window, ts, inst, heap);
    }
}

LRESULT SetOutputDCMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, HDC dc) {
    inst->outputDC = dc;
    POINT origin = {0, 0};
    if (HDC own = GetDC(window)) {
        GetViewportOrgEx(own, &origin);
        ReleaseDC(window, own);
    }
    SetViewOrigin(window, ts, inst, heap, 1, origin.x, origin.y);
    return 0;
}

int SetZoom(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t percent) {
    if (percent == 0) return 0;
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (HDC dc = Usable(window) ? TakeViewDC(window, inst) : nullptr) {
        if (percent == 100) {
            SetMapMode(dc, MM_TEXT);
        } else {
            SetMapMode(dc, MM_ANISOTROPIC);
            if (percent > 99) {
                int v = percent * 10 / 100;
                SetWindowExtEx(dc, 10, 10, nullptr);
                SetViewportExtEx(dc, v, v, nullptr);
            } else {
                int w = 1000 / percent;
                SetWindowExtEx(dc, w, w, nullptr);
                SetViewportExtEx(dc, 10, 10, nullptr);
            }
        }
        ReleaseViewDC(window, inst, dc);
    }
    if (ts && ts->fontTable) ts->fontTable->FontTableRemeasure();
    HGLOBAL self = EditorInstanceHandle(window);
    RepaintView(window, inst, 1);
    if (EditorStillAlive(window, self)) NoOpHook(window, ts, inst, heap);
    SetCursor(previous);
    return 1;
}

void DeviceToLogical(HWND window, EditInstance* inst, POINT* point) {
    HDC dc = TakeViewDC(window, inst);
    if (!dc) return;
    DPtoLP(dc, point, 1);
    ReleaseViewDC(window, inst, dc);
}

BOOL PtInView(HWND window, EditInstance* inst, POINT* point) {
    DeviceToLogical(window, inst, point);
    return PtInRect(&inst->viewRect, *point);
}

POINT GetMouseLogPos(HWND window, EditInstance* inst) {
    DWORD pos = GetMessagePos();
    POINT p = {(short)LOWORD(pos), (short)HIWORD(pos)};
    ScreenToClient(window, &p);
    DeviceToLogical(window, inst, &p);
    return p;
}

LRESULT EraseViewBackground(HWND window, HDC dc, EditInstance* inst) {
    if (!dc) return 0;
    // The class brush is shared by every editor: the grey option is this
    // window's own, so it is read from the instance.
    HBRUSH brush = nullptr;
    if (inst && (inst->flagsA & FlagA_GreyBackground)) {
        brush = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    } else {
        brush = (HBRUSH)GetClassLongPtrA(window, GCLP_HBRBACKGROUND);
        if (brush && (UINT_PTR)brush <= COLOR_MENUBAR + 1) brush = GetSysColorBrush((int)(UINT_PTR)brush - 1);
        if (!brush) brush = (HBRUSH)GetStockObject(WHITE_BRUSH);
    }
    RECT client;
    GetClientRect(window, &client);
    DPtoLP(dc, (POINT*)&client, 2);
    FillRect(dc, &client, brush);
    return 1;
}
