// Handlers of the picture rows: the sizing option, size and offsets of the
// picture at the caret. A shown object frame follows a new size.
#include "editor/message_table.h"
#include "editor/object_frame.h"
#include "editor/view_helpers.h"
#include "store/edit_instance.h"
#include "store/picture_size.h"

LRESULT LxOnSetPictureSizeMode(const LxDispatchArgs& a) {
    return SetPictureSizeMode(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr,
                              (uint16_t)(a.wParam & 0xFFFF));
}

LRESULT LxOnGetPictureSizeMode(const LxDispatchArgs& a) { return GetPictureSizeMode(a.store, a.inst, a.inst->heap); }

LRESULT LxOnSetPictureSize(const LxDispatchArgs& a) {
    int done = SetPictureSize(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, LOWORD(a.lParam),
                              HIWORD(a.lParam));
    if (done && view::FrameShown(a.inst)) ObjFrameCalc(a.store, a.inst, a.inst->heap, nullptr);
    return done;
}

LRESULT LxOnSetPictureOffset(const LxDispatchArgs& a) {
    return SetPictureOffset(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr,
                            (int16_t)LOWORD(a.lParam), (int16_t)HIWORD(a.lParam));
}

LRESULT LxOnGetPictureSize(const LxDispatchArgs& a) {
    return (LRESULT)GetPictureSize(a.store, a.inst, a.inst->heap, nullptr);
}

LRESULT LxOnGetPictureOffset(const LxDispatchArgs& a) {
    return (LRESULT)GetPictureOffset(a.store, a.inst, a.inst->heap, nullptr);
}
