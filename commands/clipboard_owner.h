// The editor as owner of the clipboard: the process-wide cache of the blocks
// last offered, the formats rendered on request, and the hidden viewer pane
// that paints the owner-display view into a clipboard viewer's window.
#pragma once
#include <windows.h>
#include <stdint.h>
struct EditInstance;

// The registered format names.
#define LX_CLIPFORMAT_NATIVE "Lexaro"
#define LX_CLIPFORMAT_RTF    "Rich Text Format"

// The blocks last put on the clipboard by any editor of the process, 0 when
// none: the clipboard's own handles, only remembered here.
struct ClipboardCache {
    HGLOBAL native;
    HGLOBAL text;
    HGLOBAL rtf;
};
const ClipboardCache& CachedClipboardBlocks();

// The formats a paste takes, read from the clipboard the caller has opened:
// the native block, the text, the bitmap, the metafile picture and the
// device-independent bitmap, each 0 when the clipboard does not offer it.
struct ClipboardBlocks {
    HGLOBAL native;
    HGLOBAL text;
    HBITMAP bitmap;
    HGLOBAL metafilePict;
    HGLOBAL dib;
};
void GetClipboardBlocks(ClipboardBlocks* out);

// WM_RENDERFORMAT: the format offered without data is set from the cache.
void RenderClipFormat(UINT format);
// WM_RENDERALLFORMATS: the owner goes away; copies of the text, the RTF
// text and the pictures stay on the clipboard, the native and owner-display
// formats go.
void RenderAllClipFormats(HWND window, EditInstance* inst);
// WM_DESTROYCLIPBOARD: the cache forgets the blocks, the pane empties.
void ClipboardDestroyed(EditInstance* inst);

// The viewer pane: 1 created, 0 when one exists already or creation failed.
int CreateClipViewerPane(HWND window, EditInstance* inst, const RECT* rect);
void DestroyClipViewerPane(EditInstance* inst);
// WM_SIZECLIPBOARD and WM_PAINTCLIPBOARD: the viewer window and a global
// block holding a rectangle or the viewer's paint structure.
void SizeClipViewer(HWND window, EditInstance* inst, HWND viewer, HGLOBAL rectBlock);
void PaintClipViewer(HWND window, EditInstance* inst, HWND viewer, HGLOBAL paintBlock);
// WM_VSCROLLCLIPBOARD and WM_HSCROLLCLIPBOARD: the pane scrolls, drawing
// into the viewer's window.
void ScrollClipViewer(HWND window, EditInstance* inst, UINT message, HWND viewer, LPARAM codeAndPos);
// The pane's notifications (WM_COMMAND from its id): the scroll bars of the
// clipboard viewer follow the pane's.  Codes the viewer does not serve: 0.
LRESULT ClipViewerScroll(HWND window, EditInstance* inst, UINT code, HWND pane);
