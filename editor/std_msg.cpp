// The editor's handling of the standard window messages: creation and
// destruction, and the default printer following the profile.
#include "editor/std_msg.h"
#include "editor/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/editor_list.h"
#include "editor/editor_window.h"
#include "editor/notify.h"
#include "control/library.h"
#include "print/printer_select.h"
#include "print/printer_table.h"
#include "store/document.h"

static LRESULT OnCreate(HGLOBAL* handle, HWND window, WPARAM wParam, LPARAM lParam) {
    if (gEditorCount == 0) {
        gTabGlyphBitmap = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(IDB_TABGLYPH));
        gBreakGlyphBitmap = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(IDB_BREAKGLYPH));
        gPalette332 = CreatePalette332();
    }
    gEditorCount++;
    EditCreate(window, handle, wParam, (const CREATESTRUCTA*)lParam);
    // A parent that destroyed the editor during one of its notifications has
    // already seen it leave the list.
    if (IsWindow(window)) EditorListAdd(window);
    return 0;
}

static void DeleteSharedObjects() {
    if (gTabGlyphBitmap) DeleteObject(gTabGlyphBitmap);
    if (gBreakGlyphBitmap) DeleteObject(gBreakGlyphBitmap);
    if (gPalette332) DeleteObject(gPalette332);
    gTabGlyphBitmap = gBreakGlyphBitmap = nullptr;
    gPalette332 = nullptr;
}

static LRESULT OnNcDestroy(HGLOBAL* handle, HWND window, TextStore* ts, EditInstance* inst) {
    bool fieldEditor = inst && (inst->flagsB & FlagB_FieldEditorWindow);
    HCURSOR previous = fieldEditor ? nullptr : SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (inst) {
        HGLOBAL block = *handle;
        if (inst->flagsC & FlagC_StatusTextShown) {
            inst->flagsC &= (uint16_t)~FlagC_StatusTextShown;
            NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)"", 0);
        }
        // TODO: DocumentFree once the document tables exist.
        (void)ts;
        for (HGDIOBJ& object : inst->cachedGdi) {
            if (object) DeleteObject(object);
            object = nullptr;
        }
        if (inst->viewClipRgn) DeleteObject(inst->viewClipRgn);
        inst->viewClipRgn = nullptr;
        if (gPrinterTable && inst->printerIndex != PRINTER_NOINDEX)
            gPrinterTable->Release(inst->printerIndex);
        // Every lock goes, also those of outer messages still running: they
        // find word 0 cleared and leave the block alone.
        while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
        GlobalFree(block);
        SetWindowLongPtrA(window, 0, 0);
        *handle = nullptr;
    }
    if (gEditorCount > 0) gEditorCount--;
    if (gEditorCount == 0) DeleteSharedObjects();
    EditorListRemove(window);
    if (!fieldEditor) SetCursor(previous);
    return 0;
}

// The profile changed: an editor that follows the system's default printer
// selects it again.
static LRESULT OnWinIniChange(HWND window, LPARAM lParam, TextStore* ts, EditInstance* inst) {
    const char* section = (const char*)lParam;
    if (!inst || !section || lstrcmpiA(section, "windows") != 0) return 0;
    if (!IsSystemDefaultPrinter(inst->printerIndex)) return 0;
    int changed = 0;
    SelectDefaultPrinter(window, ts, inst, inst->heap, inst->printerIndex, &changed);
    // TODO: when the layout changed, re-measure for the printer and tell the
    // header and footer panes, once printer changes are applied.
    return 0;
}

LRESULT LexaroStdMsgProc(HGLOBAL* handle, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         TextStore* ts, EditInstance* inst, EditSelection* sel) {
    (void)sel;
    switch (message) {
    case WM_CREATE: return OnCreate(handle, window, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(handle, window, ts, inst);
    case WM_WININICHANGE: return OnWinIniChange(window, lParam, ts, inst);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
