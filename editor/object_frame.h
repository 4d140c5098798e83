// The frame with grab handles around the object at the caret (a picture, a
// line drawing, a reserved object or an input field of fixed width): put up,
// taken down, drawn, its dotted drag outline, the handle under a point, and
// the dragged outline applied to the object.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// Handle codes: 1 top, 2 right, 3 bottom, 4 left, 5 top-right,
// 6 bottom-right, 7 bottom-left, 8 top-left, 9 centre; 10 inside the frame
// on no handle; 0 outside.
enum : uint16_t { FRAME_NONE = 0, FRAME_CENTRE = 9, FRAME_INSIDE = 10 };
constexpr int32_t kFrameHandleSize = 6;
constexpr int32_t kFrameMinSize = 6;

// The point a frame drag is measured from (client logical units), one for
// the process as only one drag can run at a time.
extern POINT gResizeDragOrigin;

// 1 when the item at the caret has a frame; the frame rectangle is set.
int ObjFrameCalc(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// 1 when a frame was put up.
int ObjFrameSelect(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
void ObjFrameDeselect(HWND window, EditInstance* inst, int restoreCursor);
void ObjFrameDraw(HDC dc, EditInstance* inst);
// The dotted outline, drawn by inversion: drawn twice it is gone.
void ObjFrameDrawOutline(HDC dc, EditInstance* inst);
uint16_t ObjFrameHitHandle(EditInstance* inst, int32_t x, int32_t y, POINT* offset);
int ObjFrameHit(EditInstance* inst, int32_t x, int32_t y);
// 1 applied, 0 when the object cannot be changed this way.
int ObjFrameApplySize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer);
