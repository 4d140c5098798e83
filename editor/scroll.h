// Moving the view over the document: the scroll primitive the caret motions
// and the scroll-bar messages call, the settings of the normal mode (the
// view follows the caret) and of the free-scroll mode (the view keeps its own
// top line), the view's device context and the percentage tip shown while
// the thumb is dragged.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;
struct CaretSnapshot;

// The tip box: one record for normal mode and one for free-scroll mode,
// shared by every editor of the process (only one thumb is dragged at a time).
struct ScrollTipState {
    int16_t height;
    int16_t width;
    int16_t x;
    int16_t y;
    int16_t xCopy;
    int16_t previousY;
};
extern ScrollTipState gScrollTipNormal;
extern ScrollTipState gScrollTipFree;

// Modes of ScrollViewBy (low byte of its mode argument).
enum : int {
    SCROLLBY_DOWN_KEEPPOS = 0,  // caret moved one line down, view position untouched
    SCROLLBY_UP_NOCHECK = 1,    // caret moved one line up, no document-top check
    SCROLLBY_RIGHT = 2,
    SCROLLBY_LEFT = 3,
    SCROLLBY_DOWN = 4,          // caret moved one line down
    SCROLLBY_UP = 5,            // caret moved one line up
};

// The free-scroll top line, hidden part and caret offset recomputed from the
// caret line's window y. Nothing in normal mode.
void CalcViewTopLine(TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Free-scroll mode on or off: 0.
LRESULT SetFreeScroll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on);
// The horizontal origin set in pixels: the caret column follows the caret's
// unchanged window x and the view is repainted. 0.
LRESULT SetHScrollOffset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         int32_t offset);

// Shifts the view: a line down or up after a caret motion (the caret line y
// is the new line's window y afterwards) or a horizontal step right or left.
// rect: the area to move (null: the view); referenceY: the y the rectangle's
// bottom is measured from; step: the least horizontal step; amount: the
// height of the line the caret left (mode 0 and 4). Nothing while drawing is off.
void ScrollViewBy(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const RECT* rect,
                  int32_t referenceY, int mode, int32_t step, int32_t amount);
// The caret motions' view shift when the caret's new line lies below (Down)
// or above (Up) the view; shift negative when Shift is down.
void ScrollDownToCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, CaretSnapshot* snapshot, int32_t extra, int32_t leftHeight,
                       int32_t reachedHeight, int shift);
void ScrollUpToCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, CaretSnapshot* snapshot, int32_t extra, int32_t reachedHeight,
                     int shift);

// The view's device context for the span of a scope: the borrowed one, or
// the window's (released at the end only when it was taken here).
class ViewDC {
public:
    ViewDC(HWND window, EditInstance* inst);
    ~ViewDC();
    ViewDC(const ViewDC&) = delete;
    ViewDC& operator=(const ViewDC&) = delete;
    HDC get() const { return dc_; }
private:
    HWND window_;
    HDC dc_ = nullptr;
    bool own_ = false;
};

// The percentage tip beside the thumb.
void ScrollTipCreate(HWND window, EditInstance* inst, ScrollTipState* tip);
void ScrollTipMove(HWND window, EditInstance* inst, ScrollTipState* tip, uint16_t percent);
void ScrollTipRemove(HWND window, EditInstance* inst, ScrollTipState* tip);
