// The editor's handling of the standard window messages: creation and
// destruction, the text messages, focus, the echoes of keys and mouse to the
// parent, the clipboard messages, input-language changes and the default
// printer following the profile.
#include "editor/caret_display.h"
#include "commands/clipboard.h"
#include "commands/clipboard_owner.h"
#include "commands/delete.h"
#include "commands/selection_edit.h"
#include "editor/view_helpers.h"
#include "editor/view_update.h"
#include "editor/std_msg.h"
#include "editor/edit_size.h"
#include <string.h>
#include "editor/draw_prims.h"
#include "editor/head_foot.h"
#include "editor/key_input.h"
#include "editor/mouse_input.h"
#include "editor/line_paint.h"
#include "files/doc_file_commands.h"
#include "files/plain_text.h"
#include "files/rtf_import_events.h"
#include "files/rtf_messages.h"
#include "store/line_fit.h"
#include "store/char_format.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "editor/page_format.h"
#include "print/preview_window.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/typing.h"
#include "store/reflow.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/editor_list.h"
#include "editor/edit_create.h"
#include "editor/notify.h"
#include "editor/redraw.h"
#include "editor/scroll_bars.h"
#include "editor/view_settings.h"
#include "control/library.h"
#include "editor/message_table.h"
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
        // An editor whose creation stopped before its heap was chosen has
        // no document to free.
        if (inst->heap) DocumentFree(window, ts, inst, inst->heap);
        for (HGDIOBJ& object : inst->cachedGdi) {
            if (object) DeleteObject(object);
            object = nullptr;
        }
        if (inst->viewClipRgn) DeleteObject(inst->viewClipRgn);
        inst->viewClipRgn = nullptr;
        ReleaseViewObjects(inst);
        if (gPrinterTable && inst->printerIndex != PRINTER_NOINDEX)
            gPrinterTable->Release(inst->printerIndex);
        // Every lock goes, also those of outer messages still running: they
        // find word 0 cleared and leave the block alone.
        while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
        EditorWordChanged();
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
    if (!changed) return 0;
    // The editor follows the new printer with no pane active, then its panes
    // each with itself marked active while it is told.
    HGLOBAL self = EditorInstanceHandle(window);
    uint16_t saved = inst->flagsE & FlagE_PaneMask;
    inst->flagsE &= (uint16_t)~FlagE_PaneMask;
    ApplyPrinterChange(window, ts, inst, inst->heap, &inst->selection, nullptr);
    if (!EditorStillAlive(window, self)) return 0;
    HWND panes[2] = {inst->headerPane, inst->footerPane};
    for (int i = 0; i < 2; ++i) {
        if (!panes[i] || !IsWindow(panes[i])) continue;
        inst->flagsE = (uint16_t)((inst->flagsE & ~FlagE_PaneMask) | ((i + 1) << FlagE_PaneShift));
        SendMessageA(panes[i], LX_PRINTERCHANGED, 0, 0);
        if (!EditorStillAlive(window, self)) return 0;
    }
    inst->flagsE = (uint16_t)((inst->flagsE & ~FlagE_PaneMask) | saved);
    return 0;
}

// ---- Text.

uint32_t ForAllLinesStd(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    int64_t total = 0;
    BlockRef ref = FirstLineRef(ts, inst, heap);
    for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
        TextLine line;
        if (!LoadLineCopy(ts, heap, inst, ref, &line)) break;
        total += line.UsedLen;
        // A wrapped line (its paragraph continues, no hard end) writes no
        // line end, so it counts none: the length agrees with the text.
        if (line.flags & LineHardEnd) total += 2;
        if (line.flags & LinePageBreak) total += 1;
        uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
        for (uint32_t g = 0; ro && g < 0x10000; ++g) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            StyleRun run = *r;
            if (run.type >= RunFieldFirst) {
                if (auto f = run.object ? (const FieldObject*)BlockLock(heap, run.object) : nullptr) {
                    total += (int32_t)f->textLen - 1;
                    BlockUnlock(heap, run.object);
                } else {
                    total -= 1;
                }
            } else if (run.type >= RunLineDrawing) {
                total -= 1;
            }
            rb = run.nextBlock;
            ro = run.nextOffset;
        }
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    PoolCacheRelease(ts, heap);
    total -= 2;
    return total < 0 ? 0 : (uint32_t)total;
}

uint32_t ForAllLinesWait(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t size, char* buffer) {
    // The last byte of the buffer is kept for the terminating zero.
    if (!buffer || size == 0) return 0;
    bool fieldEditor = (inst->flagsB & FlagB_FieldEditorWindow) != 0;
    HCURSOR previous = fieldEditor ? nullptr : SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    uint32_t room = size - 1;
    uint32_t total = 0;
    char* out = buffer;
    buffer[0] = 0;
    BlockRef ref = FirstLineRef(ts, inst, heap);
    for (uint32_t guard = 0; guard < 0x1000000 && room > 0; ++guard) {
        TextLine line;
        if (!LoadLineCopy(ts, heap, inst, ref, &line)) break;
        bool last = IsLastLine(ref.block, ref.offset);
        uint16_t count = last ? (uint16_t)(line.UsedLen ? line.UsedLen - 1 : 0) : line.UsedLen;
        uint32_t n = WriteLineTextLimited(ts, heap, inst, &out, &line, count, room, last ? 0 : 1);
        total += n;
        room -= n;
        if (last) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    *out = 0;
    PoolCacheRelease(ts, heap);
    if (!fieldEditor) SetCursor(previous);
    return total + 1;
}

static LRESULT OnSetText(HWND window, TextStore* ts, EditInstance* inst, EditSelection* sel, const char* text) {
    if (!inst || !ts || (inst->flagsB & FlagB_FieldEditing) || (inst->flagsD & FlagD_DisplayOnly)) return 0;
    if (!(inst->flagsC & FlagC_DocumentMade)) return 0;
    PagedHeap* heap = InstanceHeap(inst);
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    uint8_t style = inst->insStyle, color = inst->insColor;
    uint16_t font = inst->insFont;
    uint8_t extra0 = inst->insExtra[0], extra1 = inst->insExtra[1];
    uint16_t saved = inst->flagsB & (FlagB_MayDraw | FlagB_NotifyHeld);
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    inst->flagsB |= FlagB_NotifyHeld;
    // 2.
    TxClearDocument(window, ts, inst, heap, sel);
    // 3.
    inst->insStyle = style;
    inst->insColor = color;
    inst->insFont = font;
    inst->insExtra[0] = extra0;
    inst->insExtra[1] = extra1;
    inst->caretItemKind = RunText;
    // 4.
    if (text) {
        TxTextState state;
        TxTextBegin(inst, &state);
        uint32_t failed = TxScanText(window, ts, inst, heap, sel, &state, (const uint8_t*)text,
                                     (uint32_t)strlen(text));
        TxTextEnd(ts, inst, heap, &state);
        PoolCacheRelease(ts, heap);
        if (!EditorStillAlive(window, self)) return 0;
        // Text that did not fit (a paragraph too long for one line, memory)
        // is not silently cut: the parent hears the operation failed.
        if (failed) {
            NotifyParent(window, LXN_OPFAILED, inst);
            if (!EditorStillAlive(window, self)) return 0;
        }
        // With word wrap the paragraphs are fitted to the text width (a page
        // format without a width yet keeps them whole).
        if ((inst->flagsA & FlagA_WordWrap) && inst->textWidthPx > 0) {
            CaretToDocStart(window, ts, inst, heap, sel, nullptr, 0);
            ReflowAll(window, ts, inst, heap, sel, nullptr, 0);
            if (!EditorStillAlive(window, self)) return 0;
        }
        CaretToDocStart(window, ts, inst, heap, sel, nullptr, 1);
        if (!EditorStillAlive(window, self)) return 0;
    }
    // A new text is paginated again from its first line.
    BlockRef first = FirstLineRef(ts, inst, heap);
    SetReformatStart(inst, 0, 0, first.block, first.offset);
    // 5.
    inst->flagsC &= (uint16_t)~(FlagC_Held43 | FlagC_Held60 | FlagC_Held61 | FlagC_Held20 | FlagC_Held42);
    inst->flagsB = (uint16_t)((inst->flagsB & ~(FlagB_MayDraw | FlagB_NotifyHeld)) | saved);
    if (inst->flagsB & FlagB_MayDraw) InvalidateRect(window, nullptr, TRUE);
    return 0;
}

// ---- Focus.

static LRESULT OnSetFocus(HWND window, WPARAM wParam, LPARAM lParam, EditInstance* inst) {
    if (!inst) return 0;
    if ((inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret)) return 0;
    inst->flagsC |= FlagC_HasFocus;
    inst->flagsC &= (uint16_t)~FlagC_KeyDown;
    if (inst->flagsB & FlagB_DestroyingChildren) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyParent(window, LXN_SETFOCUS, inst, (uint32_t)wParam, (uint32_t)lParam);
    if (!EditorStillAlive(window, self)) return 0;
    NotifyParent(window, LXN_PARAFORMATCHANGED, inst);
    if (!EditorStillAlive(window, self)) return 0;
    HWND to = nullptr;
    if (inst->flagsE & FlagE_PanesShown)
        to = (inst->flagsE & FlagE_FooterLastFocus) ? inst->footerPane : inst->headerPane;
    else if ((inst->flagsB & FlagB_FieldEditing) && inst->fieldEditor)
        to = inst->fieldEditor;
    else if (inst->preview)
        to = inst->preview;
    if (to && IsWindow(to)) {
        SetFocus(to);
        return 0;
    }
    inst->flagsB |= FlagB_CaretWanted | FlagB_CaretExists;
    UpdateCaret(window, &inst->store, inst, inst->heap);
    UpdateStatusFields(window, inst);
    return 0;
}

static LRESULT OnKillFocus(HWND window, WPARAM wParam, LPARAM lParam, EditInstance* inst) {
    if (!inst) return 0;
    if ((inst->flagsD & FlagD_DisplayOnly) && !(inst->flagsD & FlagD_ReadOnlyCaret)) return 0;
    inst->flagsC &= (uint16_t)~FlagC_HasFocus;
    if (inst->flagsB & FlagB_CaretExists) {
        inst->flagsB &= (uint16_t)~FlagB_CaretExists;
        if (!(inst->flagsC & FlagC_ObjectFrame)) HideCaret(window);
        DestroyCaret();
    }
    NotifyParent(window, LXN_KILLFOCUS, inst, (uint32_t)wParam, (uint32_t)lParam);
    return 0;
}

// ---- Echoes of keys and mouse.

// Sends the echo; true when the parent swallowed the input or destroyed the
// editor (then nothing more is done).
static bool EchoSwallowed(HWND window, EditInstance* inst, UINT code, WPARAM wParam, LPARAM lParam) {
    HGLOBAL self = EditorInstanceHandle(window);
    LRESULT answer = NotifyParent(window, code, inst, (uint32_t)wParam, (uint32_t)lParam);
    return answer != 0 || !EditorStillAlive(window, self);
}

static LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam, TextStore* ts, EditInstance* inst,
                         EditSelection* sel) {
    if (!inst || !ts) return 0;
    inst->flagsC |= FlagC_KeyDown;
    if (EchoSwallowed(window, inst, LXN_KEYDOWN, wParam, lParam)) return 0;
    if (!(inst->flagsE & FlagE_KeyRun)) {
        inst->flagsE |= FlagE_KeyRun;
        inst->wantedX = inst->caretX;
    }
    EditKeyDown(window, ts, inst, InstanceHeap(inst), sel, nullptr, (UINT)wParam);
    return 0;
}

static LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam, TextStore* ts, EditInstance* inst) {
    if (!inst) return 0;
    inst->flagsE &= (uint16_t)~FlagE_KeyRun;
    inst->wantedX = inst->caretX;
    HGLOBAL self = EditorInstanceHandle(window);
    FlushNotifications(window, ts, inst, InstanceHeap(inst));
    if (!EditorStillAlive(window, self)) return 0;
    inst->flagsC &= (uint16_t)~FlagC_KeyDown;
    NotifyParent(window, LXN_KEYUP, inst, (uint32_t)wParam, (uint32_t)lParam);
    return 0;
}

static UINT MouseCode(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE: return LXN_MOUSEMOVE;
    case WM_LBUTTONDOWN: return LXN_LBUTTONDOWN;
    case WM_LBUTTONUP: return LXN_LBUTTONUP;
    case WM_LBUTTONDBLCLK: return LXN_LBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return LXN_RBUTTONDOWN;
    case WM_RBUTTONUP: return LXN_RBUTTONUP;
    case WM_RBUTTONDBLCLK: return LXN_RBUTTONDBLCLK;
    case WM_MBUTTONDOWN: return LXN_MBUTTONDOWN;
    case WM_MBUTTONUP: return LXN_MBUTTONUP;
    case WM_MBUTTONDBLCLK: return LXN_MBUTTONDBLCLK;
    default: return 0;
    }
}

static LRESULT OnMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam, TextStore* ts, EditInstance* inst,
                       EditSelection* sel) {
    if (!inst) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyParent(window, MouseCode(message), inst, (uint32_t)wParam, (uint32_t)lParam);
    if (!EditorStillAlive(window, self)) return 0;
    if (message == WM_LBUTTONUP && (inst->flagsD & FlagD_InputNotify)) {
        POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        if (PtInRect(&inst->viewRect, pt)) NotifyParent(window, LXN_LBUTTONUPINVIEW, inst, (uint32_t)wParam,
                                                        (uint32_t)lParam);
        if (!EditorStillAlive(window, self)) return 0;
    }
    if (!ts) return 0;
    const int32_t x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
    PagedHeap* heap = InstanceHeap(inst);
    switch (message) {
    case WM_LBUTTONDOWN: EditLButtonDown(window, ts, inst, heap, sel, nullptr, x, y); break;
    case WM_MOUSEMOVE: EditMouseMove(window, ts, inst, heap, sel, nullptr, wParam, x, y); break;
    case WM_LBUTTONUP: EditLButtonUp(window, ts, inst, heap, sel); break;
    case WM_LBUTTONDBLCLK: EditLButtonDblClk(window, ts, inst, heap, sel, nullptr, x, y); break;
    default: break;
    }
    return 0;
}

// The pointer over the client area takes the shape for what lies under it.
static LRESULT OnSetCursor(HWND window, WPARAM wParam, LPARAM lParam, EditInstance* inst) {
    if (inst && (HWND)wParam == window && LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        DeviceToLogical(window, inst, &p);
        UpdateMouseCursor(window, inst, p.x, p.y);
        if (IsWindowVisible(window)) SetCursor((HCURSOR)GetClassLongPtrA(window, GCLP_HCURSOR));
    }
    return DefWindowProcA(window, WM_SETCURSOR, wParam, lParam);
}

static LRESULT OnMouseActivate(HWND window, WPARAM wParam, LPARAM lParam, EditInstance* inst) {
    if (!inst || GetActiveWindow() == window || (inst->flagsE & FlagE_ReEntry))
        return DefWindowProcA(window, WM_MOUSEACTIVATE, wParam, lParam);
    if (LOWORD(lParam) == HTCLIENT) {
        inst->flagsE |= FlagE_ReEntry;
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(window, &pt);
        WPARAM keys = (GetKeyState(VK_MBUTTON) & 0x8000) ? MK_MBUTTON
                      : (GetKeyState(VK_RBUTTON) & 0x8000) ? MK_RBUTTON : MK_LBUTTON;
        MSG m;
        while (PeekMessageA(&m, window, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_REMOVE)) {}
        while (PeekMessageA(&m, window, WM_RBUTTONDBLCLK, WM_RBUTTONDBLCLK, PM_REMOVE)) {}
        PostMessageA(window, HIWORD(lParam), keys, MAKELPARAM(pt.x, pt.y));
        inst->flagsE &= (uint16_t)~FlagE_ReEntry;
    }
    return MA_ACTIVATEANDEAT;
}

// ---- Clipboard.

static bool EditGuard(const EditInstance* inst) {
    return inst && (inst->flagsB & FlagB_DocReady) && !(inst->flagsB & FlagB_FieldEditing);
}

// Cut, copy and clear work on the selection, or on the picture at the caret;
// with neither the parent hears that nothing is selected.  Clear deletes
// without the clipboard and keeps the deletion for undo.  A display-only
// window copies but neither clears nor cuts: nothing else deletes its text.
static LRESULT OnClipboardEdit(HWND window, UINT message, TextStore* ts, EditInstance* inst, EditSelection* sel) {
    if (!EditGuard(inst) || !ts) return 0;
    if (message != WM_COPY && (inst->flagsD & FlagD_DisplayOnly)) return 0;
    bool picture = inst->caretItemKind == RunPicture;
    bool selection = (inst->flagsB & FlagB_Selection) != 0;
    HGLOBAL self = EditorInstanceHandle(window);
    PagedHeap* heap = InstanceHeap(inst);
    PrinterInfo own;
    const PrinterInfo* printer = view::OwnPrinter(inst, &own);
    if (message == WM_CLEAR) {
        if (selection) {
            int cancelled = 0;
            if (!DeleteSelection(window, ts, inst, heap, sel, printer, 1, 1, &cancelled) &&
                EditorStillAlive(window, self)) {
                inst->flagsB &= (uint16_t)~FlagB_DocReady;
                NotifyParent(window, LXN_OPFAILED, inst);
                if (EditorStillAlive(window, self)) RepaintView(window, inst, 1);
            }
        } else if (picture) {
            if (!DeleteObjectAtCaret(window, ts, inst, heap, sel, printer, 1, 0) && EditorStillAlive(window, self))
                NotifyParent(window, LXN_OPFAILED, inst);
        } else {
            NotifyParent(window, LXN_NOTHINGSELECTED, inst);
        }
        return 0;
    }
    if (!selection && !picture) {
        NotifyParent(window, LXN_NOTHINGSELECTED, inst);
        return 0;
    }
    if (message == WM_CUT) {
        if (!CutSelection(window, ts, inst, heap, sel, printer, 1) && EditorStillAlive(window, self))
            NotifyParent(window, LXN_OPFAILED, inst);
        return 0;
    }
    HGLOBAL text = nullptr, native = nullptr, rtf = nullptr, metafilePict = nullptr, dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (!CopySelection(window, ts, inst, heap, sel, printer, &text, &native, &rtf, &bitmap, &metafilePict, &dib, 1)) {
        if (EditorStillAlive(window, self)) NotifyParent(window, LXN_OPFAILED, inst);
        return 0;
    }
    if (!EditorStillAlive(window, self)) return 0;
    SetClipboardBlocks(window, inst, native, text, rtf, bitmap, metafilePict, dib);
    UpdateStatusFields(window, inst);
    return 0;
}

static LRESULT OnPaste(HWND window, TextStore* ts, EditInstance* inst, EditSelection* sel) {
    if (!inst || !ts) return 0;
    PrinterInfo own;
    ClipboardPaste(window, ts, inst, InstanceHeap(inst), sel, view::OwnPrinter(inst, &own));
    return 0;
}

static LRESULT OnAskFormatName(WPARAM wParam, LPARAM lParam) {
    static const char kName[] = "VeveRazuDizi";
    char* out = (char*)lParam;
    if (!out || wParam == 0) return 0;
    size_t n = sizeof kName - 1;
    if (n > wParam - 1) n = wParam - 1;
    memcpy(out, kName, n);
    out[n] = 0;
    return 0;
}

// ---- Fonts.

static LRESULT OnGetFont(TextStore* ts, EditInstance* inst) {
    if (!inst || !ts) return 0;
    return (LRESULT)CreateEntryFont(ts, inst, kCurrentFontEntry, 0);
}

static LRESULT OnSetFont(HWND window, WPARAM wParam, LPARAM lParam, TextStore* ts, EditInstance* inst) {
    if (!inst || !ts) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    SetFontFromHandle(window, ts, inst, ts->fontTable, &inst->selection, nullptr, (HFONT)wParam,
                      (int)(lParam & 0xFFFF), 0);
    if (EditorStillAlive(window, self)) UpdateCaret(window, ts, inst, inst->heap);
    return 0;
}

static LRESULT OnInputLangChange(WPARAM wParam, TextStore* ts, EditInstance* inst) {
    if (!inst || !ts || !ts->fontTable) return 0;
    uint8_t charset = (uint8_t)(wParam & 0xFF);
    FontTable* fonts = ts->fontTable;
    FontRecord* r = fonts->LockRecord(inst->insFont);
    if (!r) return 0;
    LOGFONTA lf = r->half[kFontScreen].lf;
    fonts->UnlockRecord(inst->insFont);
    int16_t size = 0;
    uint8_t style = inst->insStyle;
    // The face asked for, as the table keeps it (the record holds the face
    // the device realised).
    char face[LF_FACESIZE];
    memcpy(face, lf.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE - 1] = 0;
    if (fonts->LockEntries()) {
        if (FontTableEntry* e = fonts->Entry(inst->insFont)) {
            size = e->size;
            style = e->style;
            if (e->face) GetAtomNameA(e->face, face, LF_FACESIZE);
        }
        fonts->UnlockEntries();
    }
    if (lf.lfCharSet == charset) return 0;
    size_t n = strlen(face);
    static const struct { const char* suffix; size_t length; } kSuffixes[] = {
        {" CE", 3}, {" CYR", 4}, {" Greek", 6}, {" TUR", 4}};
    for (const auto& s : kSuffixes) {
        if (n > s.length && lstrcmpiA(face + n - s.length, s.suffix) == 0) {
            face[n - s.length] = 0;
            break;
        }
    }
    const char* add = charset == GREEK_CHARSET ? " Greek" : charset == TURKISH_CHARSET ? " TUR"
                      : charset == RUSSIAN_CHARSET ? " CYR" : charset == EASTEUROPE_CHARSET ? " CE" : "";
    size_t room = LF_FACESIZE - 1 - strlen(face);
    strncat(face, add, room);
    CharFormat format;
    memset(&format, 0, sizeof format);
    format.lf = lf;
    memcpy(format.lf.lfFaceName, face, LF_FACESIZE);
    format.lf.lfCharSet = charset;
    format.size = (uint16_t)size;
    uint16_t index = fonts->FontTableLookup(&format, style, 2);
    if (index != kFontFailed && index != kFontNotFound) inst->insFont = index;
    return 0;
}

static LRESULT OnEndSession(WPARAM wParam, EditInstance* inst) {
    if (!inst || !wParam) return 0;
    inst->flagsB &= (uint16_t)~FlagB_DocReady;
    if (!(inst->flagsC & FlagC_SharedDocument) && inst->heap) PagedHeapClose(inst->heap);
    if (gPrinterTable && inst->printerIndex != PRINTER_NOINDEX) {
        gPrinterTable->Release(inst->printerIndex);
        inst->printerIndex = PRINTER_NOINDEX;
    }
    return 0;
}

LRESULT LexaroStdMsgProc(HGLOBAL* handle, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         TextStore* ts, EditInstance* inst, EditSelection* sel) {
    switch (message) {
    case WM_CREATE: return OnCreate(handle, window, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(handle, window, ts, inst);
    case WM_WININICHANGE: return OnWinIniChange(window, lParam, ts, inst);
    case WM_DEVMODECHANGE: return 0;
    case WM_SIZE:
        if (inst && ts) {
            HGLOBAL self = EditorInstanceHandle(window);
            EditSize(window, ts, inst, InstanceHeap(inst), nullptr, (UINT)wParam,
                     (short)LOWORD(lParam), (short)HIWORD(lParam));
            if (!EditorStillAlive(window, self)) return 0;
        }
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        return 0;
    case WM_PAINT:
        if (!inst || !ts || !(inst->flagsC & FlagC_DocumentMade)) return DefWindowProcA(window, message, wParam, lParam);
        return PaintMessage(window, (HDC)wParam, ts, inst, sel);
    case WM_ERASEBKGND:
        if (!inst) return DefWindowProcA(window, message, wParam, lParam);
        return EraseViewBackground(window, (HDC)wParam, inst);
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_SETTEXT: return OnSetText(window, ts, inst, sel, (const char*)lParam);
    case WM_GETTEXT:
        if (!inst || !ts || !(inst->flagsC & FlagC_DocumentMade)) return 0;
        // The full count: a 16-bit answer would be wrong past 65,535 bytes.
        return (LRESULT)ForAllLinesWait(ts, inst, InstanceHeap(inst), (uint32_t)wParam, (char*)lParam);
    case WM_GETTEXTLENGTH:
        if (!inst || !ts || !(inst->flagsC & FlagC_DocumentMade)) return 0;
        return ForAllLinesStd(ts, inst, InstanceHeap(inst));
    case WM_SETFOCUS: return OnSetFocus(window, wParam, lParam, inst);
    case WM_KILLFOCUS: return OnKillFocus(window, wParam, lParam, inst);
    case WM_SETREDRAW:
        if (inst && ts) EnableRedraw(window, ts, inst, InstanceHeap(inst), wParam ? 1 : 0);
        return 0;
    case WM_KEYDOWN: return OnKeyDown(window, wParam, lParam, ts, inst, sel);
    case WM_KEYUP: return OnKeyUp(window, wParam, lParam, ts, inst);
    case WM_CHAR:
        if (!inst || !ts) return 0;
        if (EchoSwallowed(window, inst, LXN_CHAR, wParam, lParam)) return 0;
        {
            HWND deferred = DeferViewRepaint(window);
            LRESULT r = EditChar(window, ts, inst, InstanceHeap(inst), sel, nullptr, (uint8_t)wParam);
            DeferViewRepaint(deferred);
            return r;
        }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
        if (!inst) return 0;
        UINT code = message == WM_SYSKEYDOWN ? LXN_SYSKEYDOWN : message == WM_SYSKEYUP ? LXN_SYSKEYUP : LXN_SYSCHAR;
        if (EchoSwallowed(window, inst, code, wParam, lParam)) return 0;
        if (message == WM_SYSKEYUP) return EditSysKeyUp(window, (UINT)wParam, lParam);
        if (message == WM_SYSCHAR) return EditSysChar(window, (UINT)wParam, lParam);
        if (!ts) return DefWindowProcA(window, message, wParam, lParam);
        return EditSysKeyDown(window, ts, inst, InstanceHeap(inst), sel, nullptr, (UINT)wParam, lParam);
    }
    case WM_COMMAND:
        if (!inst || !ts) return 0;
        if (LOWORD(wParam) == RTF_FILTER_ID)
            return RtfImportEvent(window, ts, inst, InstanceHeap(inst), sel, nullptr, HIWORD(wParam));
        if (LOWORD(wParam) == kClipViewerId) return ClipViewerScroll(window, inst, HIWORD(wParam), (HWND)lParam);
        return HeadFootCommand(window, ts, inst, InstanceHeap(inst), sel, wParam, HIWORD(wParam), (HWND)lParam);
    case WM_TIMER:
        if (inst) NotifyParent(window, LXN_TIMER, inst, (uint32_t)wParam, (uint32_t)lParam);
        return 0;
    case WM_MENUSELECT:
        if (inst) {
            if (HIWORD(wParam) == 0xFFFF && lParam == 0) inst->flagsC &= (uint16_t)~FlagC_KeyDown;
            else inst->flagsC |= FlagC_KeyDown;
        }
        return 0;
    case WM_CANCELMODE:
    case WM_ENTERIDLE:
        if (inst) inst->flagsC |= FlagC_KeyDown;
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return OnMouse(window, message, wParam, lParam, ts, inst, sel);
    case WM_SETCURSOR: return OnSetCursor(window, wParam, lParam, inst);
    case WM_MOUSEACTIVATE: return OnMouseActivate(window, wParam, lParam, inst);
    case WM_VSCROLL:
    case WM_HSCROLL:
        return ScrollMessage(window, message, wParam, ts, inst, sel);
    case WM_CTLCOLOREDIT: {
        if (!inst) return 0;
        int id = GetDlgCtrlID((HWND)lParam);
        if (id == kHeaderPaneId || id == kFooterPaneId)
            return SendMessageA(GetParent(window), WM_CTLCOLOREDIT, wParam, lParam);
        if (id == kFieldEditorId && (inst->flagsB & FlagB_FieldEditing)) {
            HBRUSH brush = nullptr;
            COLORREF color = 0;
            GetFieldBackgroundBrush(window, (HDC)wParam, inst, &brush, &color);
            return (LRESULT)brush;
        }
        return 0;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_CLEAR:
        return OnClipboardEdit(window, message, ts, inst, sel);
    case WM_PASTE: return OnPaste(window, ts, inst, sel);
    case WM_RENDERFORMAT:
        if (inst) RenderClipFormat((UINT)wParam);
        return 0;
    case WM_RENDERALLFORMATS:
        if (inst) RenderAllClipFormats(window, inst);
        return 0;
    case WM_DESTROYCLIPBOARD:
        if (inst) ClipboardDestroyed(inst);
        return 0;
    case WM_PAINTCLIPBOARD:
        PaintClipViewer(window, inst, (HWND)wParam, (HGLOBAL)lParam);
        return 0;
    case WM_SIZECLIPBOARD:
        SizeClipViewer(window, inst, (HWND)wParam, (HGLOBAL)lParam);
        return 0;
    case WM_VSCROLLCLIPBOARD:
    case WM_HSCROLLCLIPBOARD:
        ScrollClipViewer(window, inst, message, (HWND)wParam, lParam);
        return 0;
    case WM_DESTROY:
        if (inst && ts) EndFieldEdit(window, ts, inst, InstanceHeap(inst));
        if (inst) DestroyClipViewerPane(inst);
        return 0;
    case WM_ASKCBFORMATNAME: return OnAskFormatName(wParam, lParam);
    case WM_SETFONT: return OnSetFont(window, wParam, lParam, ts, inst);
    case WM_GETFONT: return OnGetFont(ts, inst);
    case WM_INPUTLANGCHANGE: return OnInputLangChange(wParam, ts, inst);
    case WM_ENDSESSION: return OnEndSession(wParam, inst);
    case WM_CLOSE:
        if (inst && ts && PreviewIsOpen(inst)) {
            HGLOBAL self = EditorInstanceHandle(window);
            PreviewToggle(window, ts, inst, InstanceHeap(inst), sel, nullptr, nullptr);
            if (!EditorStillAlive(window, self)) return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
