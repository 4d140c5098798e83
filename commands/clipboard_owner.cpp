// The editor as owner of the clipboard.  A copy or a cut offers its blocks
// at once: the native block under the registered format "Lexaro" with the
// owner-display format beside it (no data: the owner paints), the plain text,
// the RTF text when one is given, and the picture formats.  The handles are
// the clipboard's from then on; the process-wide cache only remembers them,
// so that a format asked for later and the viewer pane can be served.
#include "commands/clipboard_owner.h"
#include "commands/clipboard.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "store/picture_render.h"
#include "store/utilities.h"

namespace {

ClipboardCache gCache;

UINT NativeFormat() { return RegisterClipboardFormatA(LX_CLIPFORMAT_NATIVE); }
UINT RtfFormat() { return RegisterClipboardFormatA(LX_CLIPFORMAT_RTF); }

// A block that did not reach the clipboard is still ours and goes.
void Release(UINT format, HANDLE data) {
    if (!data) return;
    if (format == CF_BITMAP) {
        DeleteObject((HBITMAP)data);
        return;
    }
    if (format == CF_METAFILEPICT) {
        if (METAFILEPICT* mfp = (METAFILEPICT*)GlobalLock((HGLOBAL)data)) {
            if (mfp->hMF) DeleteMetaFile(mfp->hMF);
            GlobalUnlock((HGLOBAL)data);
        }
    }
    GlobalFree((HGLOBAL)data);
}

// Sets one format with its data; answers the handle the clipboard now
// holds, or 0 (a refused block is released).
HANDLE Offer(UINT format, HANDLE data) {
    if (!data) return nullptr;
    if (SetClipboardData(format, data)) return data;
    Release(format, data);
    return nullptr;
}

// The pane shows the cached text and native block (no undo recorded).
void FillPane(HWND pane) {
    if (!pane || !gCache.text || !gCache.native) return;
    uint32_t handles[2] = {(uint32_t)(uintptr_t)gCache.text, (uint32_t)(uintptr_t)gCache.native};
    SendMessageA(pane, LX_INSERTTEXT, 0, (LPARAM)handles);
}

HWND LivePane(EditInstance* inst) {
    if (inst->clipViewerPane && !IsWindow(inst->clipViewerPane)) inst->clipViewerPane = nullptr;
    return inst->clipViewerPane;
}

}  // namespace

const ClipboardCache& CachedClipboardBlocks() { return gCache; }

// Only offered formats are asked for, so that an absent one is 0 without the
// system trying to render or convert it.
static HANDLE OfferedData(UINT format) {
    return IsClipboardFormatAvailable(format) ? GetClipboardData(format) : nullptr;
}

void GetClipboardBlocks(ClipboardBlocks* out) {
    out->native = (HGLOBAL)OfferedData(NativeFormat());
    out->text = (HGLOBAL)OfferedData(CF_TEXT);
    out->bitmap = (HBITMAP)OfferedData(CF_BITMAP);
    out->metafilePict = (HGLOBAL)OfferedData(CF_METAFILEPICT);
    out->dib = (HGLOBAL)OfferedData(CF_DIB);
}

void SetClipboardBlocks(HWND window, EditInstance* inst, HGLOBAL native, HGLOBAL text, HGLOBAL rtf,
                        HBITMAP bitmap, HGLOBAL metafilePict, HGLOBAL dib) {
    // 7 (first part). A metafile picture made from a bitmap given alone.
    if (!metafilePict && bitmap) metafilePict = BitmapToMetafilePict(bitmap);
    // 1. The clipboard with this window as owner, emptied.  When it cannot
    // be opened the blocks handed over are released: nothing stays behind.
    if (!OpenClipboard(window)) {
        Release(CF_PRIVATEFIRST, native);
        Release(CF_TEXT, text);
        Release(CF_PRIVATEFIRST, rtf);
        Release(CF_METAFILEPICT, metafilePict);
        Release(CF_DIB, dib);
        Release(CF_BITMAP, bitmap);
        return;
    }
    EmptyClipboard();
    // 2. The registered formats keep their numbers.
    UINT nativeFormat = NativeFormat();
    UINT rtfFormat = RtfFormat();
    // 3. The native block with the owner-display format, painted on request.
    gCache.native = (HGLOBAL)Offer(nativeFormat, native);
    if (gCache.native) SetClipboardData(CF_OWNERDISPLAY, nullptr);
    // 4. The plain text.
    gCache.text = (HGLOBAL)Offer(CF_TEXT, text);
    // 5. An existing viewer pane shows the new contents.
    if (text && native && inst && LivePane(inst)) FillPane(inst->clipViewerPane);
    // 6. The RTF text.
    gCache.rtf = (HGLOBAL)Offer(rtfFormat, rtf);
    // 7, 8. The pictures.
    Offer(CF_METAFILEPICT, metafilePict);
    Offer(CF_DIB, dib);
    Offer(CF_BITMAP, bitmap);
    // 9.
    CloseClipboard();
}

void RenderClipFormat(UINT format) {
    if (format == CF_TEXT) {
        if (gCache.text) SetClipboardData(CF_TEXT, gCache.text);
    } else if (format == CF_OWNERDISPLAY) {
        SetClipboardData(CF_OWNERDISPLAY, nullptr);
    } else if (format == NativeFormat()) {
        if (gCache.native) SetClipboardData(format, gCache.native);
    } else if (format == RtfFormat()) {
        if (gCache.rtf) SetClipboardData(format, gCache.rtf);
    }
}

void RenderAllClipFormats(HWND window, EditInstance* inst) {
    if (!OpenClipboard(window)) return;
    // The copies are taken first: emptying the clipboard frees the originals
    // (and tells this window, which clears the cache).
    UINT rtfFormat = RtfFormat();
    HGLOBAL text = nullptr, rtf = nullptr, metafilePict = nullptr, dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (IsClipboardFormatAvailable(CF_TEXT)) text = CopyGlobalBlock((HGLOBAL)GetClipboardData(CF_TEXT));
    if (IsClipboardFormatAvailable(rtfFormat)) rtf = CopyGlobalBlock((HGLOBAL)GetClipboardData(rtfFormat));
    if (IsClipboardFormatAvailable(CF_METAFILEPICT))
        metafilePict = CopyMetafilePict((HGLOBAL)GetClipboardData(CF_METAFILEPICT));
    if (IsClipboardFormatAvailable(CF_DIB)) dib = CopyGlobalBlock((HGLOBAL)GetClipboardData(CF_DIB));
    if (IsClipboardFormatAvailable(CF_BITMAP))
        bitmap = CopyBitmapHandle(window, inst, (HBITMAP)GetClipboardData(CF_BITMAP));
    EmptyClipboard();
    Offer(CF_TEXT, text);
    Offer(rtfFormat, rtf);
    Offer(CF_METAFILEPICT, metafilePict);
    Offer(CF_DIB, dib);
    Offer(CF_BITMAP, bitmap);
    CloseClipboard();
}

void ClipboardDestroyed(EditInstance* inst) {
    gCache.native = nullptr;
    gCache.text = nullptr;
    gCache.rtf = nullptr;
    if (inst && LivePane(inst)) SendMessageA(inst->clipViewerPane, LX_NEWDOCUMENT, 0, 0);
}

int CreateClipViewerPane(HWND window, EditInstance* inst, const RECT* rect) {
    if (!inst || !rect || LivePane(inst)) return 0;
    // 1. A hidden editor of its own document over the given rectangle.
    HINSTANCE module = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
    HWND pane = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_CLIPCHILDREN | LXS_STYLE80, rect->left,
                                rect->top, rect->right - rect->left, rect->bottom - rect->top, window,
                                (HMENU)(UINT_PTR)kClipViewerId, module, nullptr);
    if (!pane) return 0;
    inst->clipViewerPane = pane;
    // 2. The owner's viewport origin.
    POINT origin = {0, 0};
    if (HDC dc = GetDC(window)) {
        GetViewportOrgEx(dc, &origin);
        ReleaseDC(window, dc);
    }
    SendMessageA(pane, LX_SETVIEWORIGIN, 0, MAKELPARAM((WORD)origin.x, (WORD)origin.y));
    // 3. The viewer's scroll bars stand for the pane's.
    SendMessageA(pane, LX_SETEXTVSCROLL, 1, 0);
    SendMessageA(pane, LX_SETEXTHSCROLL, 1, 0);
    // 4. The owner's margins and text size.
    SendMessageA(pane, LX_SETMARGINS, 0, MAKELPARAM(inst->leftMarginUnits, inst->topMarginUnits));
    SendMessageA(pane, LX_SETTEXTSIZE, 0, MAKELPARAM(inst->textWidthUnits, inst->textHeightUnits));
    // 5. The cached contents.
    FillPane(pane);
    return 1;
}

void DestroyClipViewerPane(EditInstance* inst) {
    if (!inst) return;
    HWND pane = inst->clipViewerPane;
    inst->clipViewerPane = nullptr;
    if (pane && IsWindow(pane)) DestroyWindow(pane);
}

void SizeClipViewer(HWND window, EditInstance* inst, HWND viewer, HGLOBAL rectBlock) {
    if (!inst) return;
    inst->clipViewer = viewer;
    if (!gCache.text || !gCache.native || !rectBlock || GlobalSize(rectBlock) < sizeof(RECT)) return;
    const RECT* locked = (const RECT*)GlobalLock(rectBlock);
    if (!locked) return;
    RECT r = *locked;
    GlobalUnlock(rectBlock);
    if (IsRectEmpty(&r) && LivePane(inst)) {
        DestroyClipViewerPane(inst);
        return;
    }
    if (!LivePane(inst) && !CreateClipViewerPane(window, inst, &r)) return;
    SetWindowPos(inst->clipViewerPane, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void PaintClipViewer(HWND window, EditInstance* inst, HWND viewer, HGLOBAL paintBlock) {
    if (!inst) return;
    inst->clipViewer = viewer;
    if (!paintBlock || GlobalSize(paintBlock) < sizeof(PAINTSTRUCT)) return;
    const PAINTSTRUCT* locked = (const PAINTSTRUCT*)GlobalLock(paintBlock);
    if (!locked) return;
    PAINTSTRUCT ps = *locked;
    GlobalUnlock(paintBlock);
    if (!LivePane(inst)) {
        RECT client = {0, 0, 0, 0};
        if (viewer) GetClientRect(viewer, &client);
        if (!CreateClipViewerPane(window, inst, &client)) return;
    }
    HWND pane = inst->clipViewerPane;
    SendMessageA(pane, LX_SETOUTPUTDC, (WPARAM)ps.hdc, 0);
    SendMessageA(pane, LX_REPAINTVIEW, 0, (LPARAM)&ps.rcPaint);
    SendMessageA(pane, LX_SETOUTPUTDC, 0, 0);
}

void ScrollClipViewer(HWND window, EditInstance* inst, UINT message, HWND viewer, LPARAM codeAndPos) {
    (void)window;
    if (!inst) return;
    inst->clipViewer = viewer;
    HWND pane = LivePane(inst);
    if (!pane || !viewer || !IsWindow(viewer)) return;
    HDC dc = GetDC(viewer);
    if (!dc) return;
    SendMessageA(pane, LX_SETOUTPUTDC, (WPARAM)dc, 0);
    SendMessageA(pane, message == WM_VSCROLLCLIPBOARD ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(LOWORD(codeAndPos), HIWORD(codeAndPos)), 0);
    // The pane is asked for the context it holds before the context goes
    // back to the viewer.
    SendMessageA(pane, LX_GETOUTPUTDC, 0, 0);
    ReleaseDC(viewer, dc);
    SendMessageA(pane, LX_SETOUTPUTDC, 0, 0);
}

LRESULT ClipViewerScroll(HWND window, EditInstance* inst, UINT code, HWND pane) {
    (void)window;
    if (!inst || code < LXN_GETHSCROLLPOS || code > LXN_VSCROLLPOS) return 0;
    HWND viewer = inst->clipViewer;
    if (!viewer || !IsWindow(viewer)) return 0;
    switch (code) {
    case LXN_GETHSCROLLPOS: return GetScrollPos(viewer, SB_HORZ);
    case LXN_GETVSCROLLPOS: return GetScrollPos(viewer, SB_VERT);
    case LXN_HSCROLLPOS:
        SetScrollPos(viewer, SB_HORZ, LOWORD(SendMessageA(pane, LX_GETHSCROLLINFO, 0, 0)), TRUE);
        return 0;
    case LXN_HSCROLLRANGE:
        SetScrollRange(viewer, SB_HORZ, 0, LOWORD(SendMessageA(pane, LX_GETHSCROLLRANGE, 0, 0)), FALSE);
        return 0;
    case LXN_VSCROLLRANGE:
        SetScrollRange(viewer, SB_VERT, 0, LOWORD(SendMessageA(pane, LX_GETVSCROLLRANGE, 0, 0)), FALSE);
        return 0;
    case LXN_VSCROLLPOS:
        SetScrollPos(viewer, SB_VERT, LOWORD(SendMessageA(pane, LX_GETVSCROLLINFO, 0, 0)), TRUE);
        return 0;
    default: return 0;
    }
}
