// Small questions the view's routines ask of an instance, a line and a
// position, shared by the scrolling files.
#pragma once
#include <string.h>
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/long_pos.h"

namespace view {

inline int64_t PosValue(const LongPos& p) { return LongPosValue(p); }
inline void PosSet(LongPos* p, int64_t v) {
    p->low = (uint32_t)(uint64_t)v;
    p->high = (int32_t)(v >> 32);
}
inline void PosAdd(LongPos* p, int64_t v) { PosSet(p, PosValue(*p) + v); }

inline bool FrameShown(const EditInstance* inst) { return (inst->flagsC & FlagC_ObjectFrame) != 0; }
inline bool MayDraw(const EditInstance* inst) { return (inst->flagsB & FlagB_MayDraw) != 0; }
inline bool FreeMode(const EditInstance* inst) { return (inst->flagsD & FlagD_FreeScroll) != 0; }
inline int32_t Height(const TextLine& l) { return (int32_t)l.ascent + (int32_t)l.descent; }

// The caret comes back after drawing unless the object frame stands in for it.
inline void ShowUnlessFrame(HWND window, const EditInstance* inst) {
    if (!FrameShown(inst)) ShowCaret(window);
}

// The editor's own printer description (all zero without one, which the
// conversions take as the screen).
inline const PrinterInfo* OwnPrinter(const EditInstance* inst, PrinterInfo* own) {
    memset(own, 0, sizeof *own);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, own);
    return own;
}

}  // namespace view
