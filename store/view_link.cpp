// The installed view link, and the silent table used until one is installed.
#include "store/view_link.h"

namespace {

LRESULT SilentNotify(HWND, UINT, EditInstance*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    // The parent's answer can cancel an operation, so 0 stands for a parent that raises no
    // objection.
    return 0;
}
// The instance is window word 0, as an editor window holds it.
HGLOBAL SilentInstanceHandle(HWND window) { return window ? (HGLOBAL)GetWindowLongPtrA(window, 0) : nullptr; }
bool SilentStillAlive(HWND, HGLOBAL) { return true; }
void SilentProgressBegin(HWND, EditInstance*, ProgressState*, UINT) {}
void SilentProgressUpdate(HWND, EditInstance*, ProgressState*, UINT) {}
void SilentProgressEnd(HWND, EditInstance*, ProgressState*) {}
// Shared by four slots with this signature: the status fields, both scroll positions and the
// owner's frame. Giving one of them behaviour needs a separate function.
void SilentWindowInst(HWND, EditInstance*) {}
void SilentRepaint(HWND, EditInstance*, int) {}
void SilentPreview(EditInstance*) {}
void SilentViewHook(HWND, TextStore*, EditInstance*, PagedHeap*) {}
int SilentCaretGeometry(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) {
    return 1;
}
void SilentTopLine(TextStore*, EditInstance*, PagedHeap*) {}
int SilentGotoLine(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, uint16_t,
                   uint32_t) {
    return 0;
}
int SilentKeepColumn(EditInstance*) { return 1; }
void SilentClearRanges(HWND, EditInstance*, EditSelection*, int) {}
int SilentFormatInit(HWND, TextStore*, EditInstance*, PagedHeap*, const PrinterInfo*, int) { return 1; }
void SilentBodyHeight(TextStore*, EditInstance*, const PrinterInfo*, uint32_t, uint32_t) {}
void SilentReformatStart(EditInstance*, uint32_t, uint16_t, uint16_t, uint16_t) {}
void SilentPanes(HWND, TextStore*, EditInstance*, PagedHeap*) {}
void SilentGrowFieldTable(HWND, uint32_t) {}
HBRUSH SilentBackground(HWND, HDC, EditInstance*, HBRUSH* brush, COLORREF* color) {
    // A stock brush belongs to the system, so the caller has nothing to delete. Either out pointer
    // may be null; the brush is still returned.
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    if (brush) *brush = white;
    if (color) *color = RGB(255, 255, 255);
    return white;
}

int SilentFrameCalc(TextStore*, EditInstance*, PagedHeap*, const PrinterInfo*) { return 0; }
int SilentFieldReformat(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, uint32_t,
                        const CharFormat*) {
    return 1;
}
void SilentFitFieldHeight(HWND, TextStore*, EditInstance*, PagedHeap*, const PrinterInfo*) {}
void SilentFitFieldWidth(HWND, TextStore*, EditInstance*, PagedHeap*, const PrinterInfo*) {}
int SilentCommitField(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int) {
    // 0 would mean the field's text could not be stored and its editor stays open, so 1 lets the
    // document change go on.
    return 1;
}
// Without a window nothing is selected to delete: the deletion is refused.
int SilentDeleteSelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int, int,
                          int* cancelled) {
    if (cancelled) *cancelled = 1;
    // 1 together with *cancelled = 1 reads as a refusal; 0 would read as a failed deletion.
    return 1;
}

// Every slot must be filled, because callers go through View() without testing for null and an
// omitted member would be a null pointer. C++ also requires the designators to follow the member
// order of ViewLink.
const ViewLink kSilent = {
    .NotifyParent = {SilentNotify},
    .EditorInstanceHandle = SilentInstanceHandle,
    .EditorStillAlive = SilentStillAlive,
    .ProgressBegin = SilentProgressBegin,
    .ProgressUpdate = SilentProgressUpdate,
    .ProgressEnd = SilentProgressEnd,
    .UpdateStatusFields = SilentWindowInst,
    .RepaintView = SilentRepaint,
    .NoOpHook = SilentViewHook,
    .RepaintPreview = SilentPreview,
    .UpdateCaret = SilentViewHook,
    .SetCaretGeometry = SilentCaretGeometry,
    .BringCaretLineBack = SilentTopLine,
    .CalcViewTopLine = SilentTopLine,
    .GotoLine = SilentGotoLine,
    .KeepCaretColumnVisible = SilentKeepColumn,
    .UpdateVScrollPos = SilentWindowInst,
    .UpdateHScrollPos = SilentWindowInst,
    .ClearSelRanges = SilentClearRanges,
    .DeleteSelection = SilentDeleteSelection,
    .DocumentFormatInit = SilentFormatInit,
    .SetPageBodyHeight = SilentBodyHeight,
    .SetReformatStart = SilentReformatStart,
    .CreateHeadFootPanes = SilentPanes,
    .RestoreOwnerFrame = SilentWindowInst,
    .GrowOwnerFieldTable = SilentGrowFieldTable,
    .GetBackgroundBrush = SilentBackground,
    .ObjFrameCalc = SilentFrameCalc,
    .CommitFieldEditor = SilentCommitField,
    .FieldReformat = SilentFieldReformat,
    .FitFieldEditorHeight = SilentFitFieldHeight,
    .FitFieldEditorWidth = SilentFitFieldWidth,
};

// Starts at a constant address and is never null, so View() can be called before any SetViewLink.
const ViewLink* gView = &kSilent;

}  // namespace

const ViewLink& View() { return *gView; }

// Only the address is stored, so the table must outlive its installation.
void SetViewLink(const ViewLink* link) { gView = link ? link : &kSilent; }

const ViewLink& SilentViewLink() { return kSilent; }
