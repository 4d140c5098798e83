// The view link: the one table of window-side routines the document side may
// ask for.  The text store keeps, edits and measures the document; whenever
// an edit must reach the screen or the parent (a notification, a repaint,
// the caret or a scroll box brought up to date) it asks through View().
// The editor installs its own routines when it registers its classes; a
// program that runs store routines without an editor installs a table of its
// own.  Until one is installed the silent table stands in: nothing is told,
// drawn or moved, as for a document nobody looks at.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/lx_notify_codes.h"

struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;
struct TextStore;
struct CharFormat;

// A progress display, alive from ProgressBegin to ProgressEnd.
struct ProgressState {
    HDC dc;             // status window context
    HGDIOBJ prevFont;   // the font the context had before
    int16_t x;          // where the percentage starts
    int16_t savedLeft;  // the progress field's own left edge
    char text[32];
    char label[80];
};

// Progress labels in the string table.
enum : UINT {
    IDS_PROGRESS_LOAD = 20,
    IDS_PROGRESS_SAVE = 21,
    IDS_PROGRESS_FORMAT = 22,
    IDS_PROGRESS_PAGINATE = 25,
    IDS_PROGRESS_PRINTER = 29,
    IDS_PROGRESS_COPY = 32,
    IDS_PROGRESS_INSERT = 33,
};

using NotifyParentFn = LRESULT (*)(HWND window, UINT code, EditInstance* inst, uint32_t a, uint32_t b,
                                   uint32_t c, uint32_t d, uint32_t e, uint32_t f);

// NotifyParent with its payload words defaulting to 0, as the editor's own
// routine takes them.
struct NotifyParentRoutine {
    NotifyParentFn routine;
    LRESULT operator()(HWND window, UINT code, EditInstance* inst, uint32_t a = 0, uint32_t b = 0,
                       uint32_t c = 0, uint32_t d = 0, uint32_t e = 0, uint32_t f = 0) const {
        return routine(window, code, inst, a, b, c, d, e, f);
    }
};

struct ViewLink {
    // --- Notifications and the still-alive checks.
    // Errors, the first modification, scrolling and input echoes reach the
    // parent as WM_COMMAND; its answer can cancel the operation.
    NotifyParentRoutine NotifyParent;
    // The parent may destroy the editor while a notification runs: the store
    // takes the instance handle before and asks whether it still stands after.
    HGLOBAL (*EditorInstanceHandle)(HWND window);
    bool (*EditorStillAlive)(HWND window, HGLOBAL handle);

    // --- Progress and status.
    // A long re-fit shows its percentage in the status window or to the parent.
    void (*ProgressBegin)(HWND window, EditInstance* inst, ProgressState* ps, UINT stringId);
    void (*ProgressUpdate)(HWND window, EditInstance* inst, ProgressState* ps, UINT percent);
    void (*ProgressEnd)(HWND window, EditInstance* inst, ProgressState* ps);
    // Line, column and page in the status window follow every edit.
    void (*UpdateStatusFields)(HWND window, EditInstance* inst);

    // --- Repaint.
    // An edit that moved lines repaints the view once, at its end.
    void (*RepaintView)(HWND window, EditInstance* inst, int whole);
    // The hook run at the end of every view update.
    void (*NoOpHook)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
    // An open print preview shows the document again (a new document was made).
    void (*RepaintPreview)(EditInstance* inst);

    // --- Caret and scroll upkeep.
    // The system caret follows the caret fields an edit changed.
    void (*UpdateCaret)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
    // A new caret format changes the caret's height and place.
    int (*SetCaretGeometry)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            const PrinterInfo* printer);
    // After line heights changed, the view's top line is found again from the
    // caret line.
    void (*BringCaretLineBack)(TextStore* ts, EditInstance* inst, PagedHeap* heap);
    void (*CalcViewTopLine)(TextStore* ts, EditInstance* inst, PagedHeap* heap);
    // The caret placed on a line and column when a word move takes it to a
    // line that is not shown (drops the selection).
    int (*GotoLine)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, uint16_t column, uint32_t lineNumber);
    // The horizontal origin moved so that the caret column stays in view.
    int (*KeepCaretColumnVisible)(EditInstance* inst);
    // The scroll boxes (own bars, or the parent's) follow the caret.
    void (*UpdateVScrollPos)(HWND window, EditInstance* inst);
    void (*UpdateHScrollPos)(HWND window, EditInstance* inst);

    // --- Selection-range bookkeeping.
    // An edit that cannot keep the selection drops it (and its extra ranges).
    void (*ClearSelRanges)(HWND window, EditInstance* inst, EditSelection* sel, int flag);
    // A typed character replaces the selection: the selected ranges are
    // deleted (saved for undo with `save`).  1 done (*cancelled 1 when
    // refused), 0 on failure.
    int (*DeleteSelection)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                           const PrinterInfo* printer, int notify, int save, int* cancelled);

    // --- Page format and panes.
    // A new document takes the default page format, its body height and a
    // restart point for pagination; every edit moves the restart point.
    int (*DocumentFormatInit)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                              const PrinterInfo* printer, int atCreation);
    void (*SetPageBodyHeight)(TextStore* ts, EditInstance* inst, const PrinterInfo* printer, uint32_t header,
                              uint32_t footer);
    void (*SetReformatStart)(EditInstance* inst, uint32_t lineNumber, uint16_t page, uint16_t lineBlock,
                             uint16_t lineOffset);
    // A new document of an editor with panes makes them again and gives a
    // shown owner its frame back.
    void (*CreateHeadFootPanes)(HWND owner, TextStore* ts, EditInstance* inst, PagedHeap* heap);
    void (*RestoreOwnerFrame)(HWND window, EditInstance* inst);

    // --- The owner's field table.
    // A field table shared with panes grows: the owner takes the new entry's
    // bytes into its own size and its panes' sizes.
    void (*GrowOwnerFieldTable)(HWND owner, uint32_t bytes);

    // --- Drawing.
    // The view's background brush (and colour) on a context, as the painter
    // fills the view: pictures fill the parts of their item they leave open.
    HBRUSH (*GetBackgroundBrush)(HWND window, HDC dc, EditInstance* inst, HBRUSH* brush, COLORREF* color);

    // --- Objects and fields.
    // The object frame follows the object at the caret after its size changed.
    int (*ObjFrameCalc)(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
    // An input field edited in place is stored back and its editor closed
    // before the document changes under it: 0 when the text could not be
    // stored (the field editor then stays open).
    int (*CommitFieldEditor)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, int repaint);
    // A character format set without a selection while the caret stands on
    // an input field: the field takes the format and its line is measured
    // again. 1, or 0 when the font could not be had.
    int (*FieldReformat)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t mask, const CharFormat* format);
    // A field editor window of a field of several lines takes the height of
    // its lines from the caret line's y down.
    void (*FitFieldEditorHeight)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                                 const PrinterInfo* printer);
    // A field editor window of a field without a width limit takes the width
    // of its widest line (or scrolls its parent when the caret is past it).
    void (*FitFieldEditorWidth)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                                const PrinterInfo* printer);
};

// The installed table (the silent one until something is installed).
const ViewLink& View();
// Installs `link` (kept by address; null puts the silent table back).
void SetViewLink(const ViewLink* link);
// The silent table: nothing is told, drawn or moved; an editor's instance is
// its window word 0 and every editor stays alive.
const ViewLink& SilentViewLink();

// The still-alive check where there may be no editor to check: true without
// a window or without an instance handle (routines that also run outside a
// window).
inline bool EditorStillAliveIfAny(HWND window, HGLOBAL handle) {
    return !window || !handle || View().EditorStillAlive(window, handle);
}
