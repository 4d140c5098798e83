// The editor's creation: its instance, its printer and its first document.
#include "editor/edit_create.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "control/library.h"
#include "print/printer_select.h"
#include "print/printer_table.h"
#include "store/document.h"
#include "store/utilities.h"

// Later steps rely on what earlier ones set: printer index, heap, screen measures, then the
// document on top of them. The block is left locked on return, because LexaroWndFn unlocks the
// handle it finds in *handle after WM_CREATE. After a call during which the window may have been
// destroyed, EditorStillAlive is asked before inst is touched again.
int EditCreate(HWND window, HGLOBAL* handle, WPARAM wParam, const CREATESTRUCTA* create) {
    (void)wParam;
    // 1.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // 2.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(EditInstance));
    EditInstance* inst = block ? (EditInstance*)GlobalLock(block) : nullptr;
    if (!inst) {
        if (block) GlobalFree(block);
        SetCursor(previous);
        NotifyParent(window, LXN_DOCINITFAILED, nullptr);
        return 0;
    }
    // LexaroWndFn looks the instance up in window word 0, so from here on a message that arrives
    // during creation finds it.
    SetWindowLongPtrA(window, 0, (LONG_PTR)block);
    EditorWordChanged();
    *handle = block;
    inst->printerIndex = PRINTER_NOINDEX;
    LONG style = create->style;

    // 3. The printer of the creating module; a new entry gets the default printer.
    uint32_t key = (uint32_t)(uintptr_t)create->hInstance;
    // The key is the low 32 bits of the creator's module handle, so editors made by one module ask
    // for the same entry. A null handle falls back to the program's own module.
    if (!key) key = (uint32_t)(uintptr_t)GetModuleHandleA(nullptr);
    uint16_t index = PRINTER_NOINDEX;
    int32_t attached = gPrinterTable ? gPrinterTable->Attach(key, &index) : -1;
    inst->printerIndex = index;
    if (attached < 0) {
        // Without an entry nothing could measure for print: the editor has no
        // usable document.
        SetCursor(previous);
        NotifyParent(window, LXN_DOCINITFAILED, inst);
        return 0;
    }
    if (attached == 1) {
        int changed = 0;
        SelectDefaultPrinter(window, &inst->store, inst, nullptr, index, &changed);
        if (!EditorStillAlive(window, block)) return 0;
    }

    // 4. The heap: the owner's for a shared document, else the instance's own.
    if ((style & LXS_SHAREDHEAP) && create->lpCreateParams) {
        inst->flagsC |= FlagC_SharedDocument;
        // Just the pointer is kept, so the owner's heap must outlive this editor. CreatePane hands
        // the heap over in this create parameter.
        inst->heap = (PagedHeap*)create->lpCreateParams;
    } else {
        inst->heap = &inst->ownHeap;
    }
    inst->flagsD &= (uint16_t)~FlagD_CutOnDelete;
    inst->flagsE |= FlagE_TypingReplaces;

    // 5.
    if (style & LXS_INPUTNOTIFY) inst->flagsD |= FlagD_InputNotify;
    inst->viewClipRgn = CreateRectRgnIndirect(&inst->viewRect);
    inst->flagsE |= FlagE_ScrollTip | FlagE_SetAtCreation;
    inst->lowestResources = 0xFFFF;

    // 6.
    char decimal[8];
    GetProfileStringA("intl", "sDecimal", ",", decimal, sizeof decimal);
    // The default above covers a missing entry; one that exists but is empty gives a zero first
    // byte and gets the comma here. Of a longer text the first character counts.
    inst->decimalSep = decimal[0] ? decimal[0] : ',';

    // 7.
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc && dc != inst->outputDC) ReleaseDC(window, dc);
    // The height of 12 points in pixels, at 72 points per inch: 96 dpi gives 96 * 12 / 72 = 16.
    inst->lineHeight12 = (uint16_t)(dpiY * 12 / 72);
    // 22 inches in pixels, 2112 at 96 dpi. Step 8 passes it to SetScrollRange, so it has to be set
    // before that.
    inst->hScrollRange = (uint16_t)(dpiX * 22);
    GetTabGlyphSize(window, inst, &inst->tabGlyphWidth, &inst->tabGlyphHeight);
    GetBreakGlyphSize(window, inst, &inst->breakGlyphWidth, &inst->breakGlyphHeight);

    // 8.
    if (style & WS_VSCROLL) {
        inst->flagsB |= FlagB_OwnVScroll;
        SetScrollRange(window, SB_VERT, 0, 100, FALSE);
    }
    if (style & WS_HSCROLL) {
        inst->flagsB |= FlagB_OwnHScroll;
        SetScrollRange(window, SB_HORZ, 0, inst->hScrollRange, FALSE);
    }
    if (style & LXS_UNDO) inst->flagsD |= FlagD_Undo;
    if (style & LXS_PANES) inst->flagsE |= FlagE_PanesAllowed;

    // 9.
    if (style & LXS_FIELDEDITOR) {
        if (style & LXS_FIELDWIDENS) inst->flagsC |= FlagC_FieldWidens;
        if (style & LXS_FIELDGROWS) inst->flagsD |= FlagD_FieldGrows;
        inst->flagsB |= FlagB_FieldEditorWindow;
        // A field editor ignores LXS_STYLE80 even if its creator asked for it; the other branch
        // honours it.
        inst->flagsC &= (uint16_t)~FlagC_Style80;
        inst->textCursor = nullptr;
        inst->paraMarkChar = ' ';
    } else {
        inst->flagsB &= (uint16_t)~FlagB_FieldEditorWindow;
        if (style & LXS_STYLE80) inst->flagsC |= FlagC_Style80;
        inst->textCursor = LoadCursorA(ghLibInstance, MAKEINTRESOURCEA(IDC_LXTEXT));
        inst->paraMarkChar = (char)0xA4;
    }

    // 10.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    if (!DocumentFormatInit(window, &inst->store, inst, inst->heap, nullptr, 1)) {
        if (EditorStillAlive(window, block)) SetCursor(previous);
        return 0;
    }
    if (!EditorStillAlive(window, block)) return 0;

    // 11. The empty document.
    if (!DocumentInit(window, &inst->store, inst, inst->heap, &inst->selection, nullptr)) {
        if (!EditorStillAlive(window, block)) return 0;
        // Cleared before the parent is told, so that EditSize returns at once for a size message
        // that follows.
        inst->flagsB &= (uint16_t)~FlagB_DocReady;
        SetCursor(previous);
        NotifyParent(window, LXN_DOCINITFAILED, inst);
        return 0;
    }
    if (!EditorStillAlive(window, block)) return 0;
    SetCursor(previous);
    return 1;
}
