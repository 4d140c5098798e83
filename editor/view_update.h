// Bringing the view up to date after a change: the repaint of the whole
// view or of one rectangle of it, the scroll-box positions (or the
// notifications that replace them when the parent draws the bars) and the
// rule that keeps the caret column inside the view.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditInstance;

// Repaints the view: the whole client area erased (whole non-zero), or the
// view without erasing. With a borrowed output DC the repaint becomes
// LX_REPAINTVIEW to the editor itself.
void RepaintView(HWND window, EditInstance* inst, int whole);
// While a typed character is handled, a repaint of the view (whole zero) of
// that window only invalidates it and leaves the painting to the WM_PAINT
// that follows the key: the pixels are the same, the window-system round
// trips of updating at once are saved. Answers the window deferred before,
// which the caller puts back when the key is done.
HWND DeferViewRepaint(HWND window);
// The window whose repaints are deferred now, or null.
HWND DeferredViewWindow();
// Something drew on a view outside the paint that follows a typed key (a
// paint, a repaint of lines, an inversion, a scroll of the view's pixels);
// how many times so far.
void NoteViewDrawn();
uint32_t ViewDrawings();
// A narrower deferred repaint for the key being typed (see TypedKeyView):
// true when it invalidated what the view needs, false when the whole view
// must be invalidated.
class KeyRepaint {
public:
    virtual bool InvalidateChanged(HWND window, EditInstance* inst, HDC dc) = 0;

protected:
    ~KeyRepaint() = default;
};
// Installs the repaint of the key being typed (null: none); answers the one
// installed before, which the caller puts back when the key is done.
KeyRepaint* SetKeyRepaint(KeyRepaint* repaint);

// Invalidates a rectangle given in logical units (with a borrowed DC: paints
// it there at once). A shown object frame is dropped unless the caret is on a
// picture or a reserved object.
void InvalidateLogRect(HWND window, EditInstance* inst, const RECT* rect, BOOL erase);

// The vertical box: the caret line (free-scroll: the top line) as 0..100 of
// the line count, on the own bar, or asked of and told to the parent.
void UpdateVScrollPos(HWND window, EditInstance* inst);
// The horizontal box: the horizontal origin, the same way.
void UpdateHScrollPos(HWND window, EditInstance* inst);
// 1 when the caret column was visible and nothing changed, 0 when the
// horizontal origin moved (the caller repaints and notifies).
int KeepCaretColumnVisible(EditInstance* inst);
