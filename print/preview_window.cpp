// The print preview windows: the frame over the editor, its panel (dialog
// 100) and the page monitor that prints the caret's page into its own DC.
#include "print/preview_window.h"
#include <cstring>
#include "store/edit_instance.h"
#include "store/line_nav.h"
#include "store/shared_resources.h"
#include "store/utilities.h"
#include "editor/caret_display.h"
#include "editor/caret_line.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/redraw.h"
#include "editor/head_foot.h"
#include "commands/field_editor.h"
#include "print/page_measure.h"
#include "print/pagination.h"
#include "print/print_job.h"
#include "print/printer_select.h"
#include "print/printer_table.h"
#include "tools/button_messages.h"
#include "tools/dialog_common.h"

namespace {

constexpr const char* kLoParam = "LOPARAM";
constexpr const char* kHiParam = "HIPARAM";
constexpr WORD kEscapeCode = 27;
constexpr UINT kScrollBits = WS_HSCROLL | WS_VSCROLL;

// The edit procedure every panel edit had before the preview's own.
WNDPROC gPreviousEditProc = nullptr;

// The editor's instance, locked for the life of the object when it is still
// the one the preview was made for.
class EditorLock {
public:
    EditorLock(HWND editor, HGLOBAL expected) : editor_(editor) {
        HGLOBAL handle = editor && IsWindow(editor) ? (HGLOBAL)GetWindowLongPtrA(editor, 0) : nullptr;
        if (handle && (!expected || handle == expected)) {
            inst_ = (EditInstance*)GlobalLock(handle);
            if (inst_) handle_ = handle;
        }
    }
    ~EditorLock() {
        if (handle_ && EditorStillAlive(editor_, handle_)) GlobalUnlock(handle_);
    }
    EditorLock(const EditorLock&) = delete;
    EditorLock& operator=(const EditorLock&) = delete;
    EditInstance* get() const { return inst_; }
    // False once the editor went away during a nested message.
    bool alive() const { return handle_ && EditorStillAlive(editor_, handle_); }
private:
    HWND editor_;
    HGLOBAL handle_ = nullptr;
    EditInstance* inst_ = nullptr;
};

// The preview state, locked for the life of the object.
class StateLock {
public:
    explicit StateLock(HGLOBAL handle) : handle_(handle) {
        state_ = handle ? (PreviewState*)GlobalLock(handle) : nullptr;
    }
    ~StateLock() {
        if (state_) GlobalUnlock(handle_);
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
    PreviewState* operator->() const { return state_; }
    PreviewState* get() const { return state_; }
private:
    HGLOBAL handle_;
    PreviewState* state_;
};

HGLOBAL FrameState(HWND frame) { return frame ? (HGLOBAL)GetWindowLongPtrA(frame, 4) : nullptr; }
HGLOBAL FrameInstance(HWND frame) { return frame ? (HGLOBAL)GetWindowLongPtrA(frame, 0) : nullptr; }

// The physical page size of the editor's printer (0 by 0 when the printer
// does not tell it); answers the printer's IC, 0 without one.
HDC PhysicalPage(const EditInstance* inst, POINT* page) {
    page->x = page->y = 0;
    HDC ic = GetPrinterIC(inst->printerIndex);
    if (ic && Escape(ic, GETPHYSPAGESIZE, 0, nullptr, page) <= 0) page->x = page->y = 0;
    return ic;
}

// The editor's window frame computed again in place, as after a style change.
void RecomputeFrame(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    HWND parent = GetParent(window);
    if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    HDWP batch = BeginDeferWindowPos(1);
    if (batch) batch = DeferWindowPos(batch, window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (batch) EndDeferWindowPos(batch);
}

// The monitor's DC maps the page's printer pixels onto the monitor's client area.
void SetMonitorMapping(HDC dc, POINT page, int width, int height) {
    if (!dc || width <= 0 || height <= 0) return;
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, (int16_t)(page.x * 10 / width), (int16_t)(page.y * 10 / height), nullptr);
    SetViewportExtEx(dc, 10, 10, nullptr);
}

// The caret to the first line of its page, the page number kept.
void CaretToPageStart(HWND editor, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel) {
    BlockRef first = inst->caretLine;
    uint32_t number = inst->caretLineNumber;
    PageFirstLine(ts, inst, heap, &first, &number);
    if (number == inst->caretLineNumber && inst->caretColumn == 0) return;
    const uint16_t page = inst->caretPage;
    GotoLine(editor, ts, inst, heap, sel, nullptr, 0, number);
    inst->caretPage = page;
}

// The monitor painted again at once: the caret's page printed anew.
void RepaintMonitor(HWND monitor) {
    if (!monitor) return;
    InvalidateRect(monitor, nullptr, TRUE);
    UpdateWindow(monitor);
}

void ShowMeasure(HWND panel, int id, uint16_t value) { SetDlgItemThousandths(panel, id, (int32_t)value); }

// The panel's paper and margin edits from the state.
void ShowMeasures(HWND panel, const PreviewState* s) {
    ShowMeasure(panel, kPreviewPaperWidthId, s->paperWidth);
    ShowMeasure(panel, kPreviewPaperHeightId, s->paperHeight);
    ShowMeasure(panel, kPreviewLeftMarginId, s->leftMargin);
    ShowMeasure(panel, kPreviewRightMarginId, s->rightMargin);
    ShowMeasure(panel, kPreviewTopMarginId, s->topMargin);
    ShowMeasure(panel, kPreviewBottomMarginId, s->bottomMargin);
}

uint16_t StoredMeasure(const PreviewState* s, int id) {
    switch (id) {
    case kPreviewPaperWidthId: return s->paperWidth;
    case kPreviewPaperHeightId: return s->paperHeight;
    case kPreviewTopMarginId: return s->topMargin;
    case kPreviewLeftMarginId: return s->leftMargin;
    case kPreviewRightMarginId: return s->rightMargin;
    default: return s->bottomMargin;
    }
}

// ---- The frame.

HGLOBAL PreviewCreate(HWND frame, const PreviewOpenInfo* info) {
    HGLOBAL stateHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PreviewState));
    if (!stateHandle) return nullptr;
    const HGLOBAL instance = info ? (HGLOBAL)(UINT_PTR)info->instance : nullptr;
    SetWindowLongPtrA(frame, 0, (LONG_PTR)instance);
    SetWindowLongPtrA(frame, 4, (LONG_PTR)stateHandle);
    HWND editor = GetParent(frame);
    EditorLock lock(editor, instance);
    EditInstance* inst = lock.get();
    if (!inst) return stateHandle;
    POINT page;
    HDC ic = PhysicalPage(inst, &page);
    if (!ic) return stateHandle;   // no printer: the frame stays empty
    StateLock s(stateHandle);
    if (!s.get()) return stateHandle;
    s->render = info ? info->render : nullptr;
    HDC screen = GetDC(editor);
    int screenX = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    int screenY = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(editor, screen);
    if (screenX <= 0) screenX = 96;
    if (screenY <= 0) screenY = 96;
    s->scaleX = (uint16_t)(GetDeviceCaps(ic, LOGPIXELSX) * 60 / screenX);
    s->scaleY = (uint16_t)(GetDeviceCaps(ic, LOGPIXELSY) * 60 / screenY);
    // The panes' printed heights are kept free on every page. Without panes
    // in the record the editor's own panes count, as the print run takes them.
    s->request.frame.header = info ? info->header : nullptr;
    s->request.frame.footer = info ? info->footer : nullptr;
    HWND header = s->request.frame.header ? s->request.frame.header : inst->headerPane;
    HWND footer = s->request.frame.footer ? s->request.frame.footer : inst->footerPane;
    uint32_t headerHeight = header && IsWindow(header) ? (uint32_t)SendMessageA(header, LX_GETDOCHEIGHT, 0, 0) : 0;
    if (!lock.alive()) return stateHandle;
    uint32_t footerHeight = footer && IsWindow(footer) ? (uint32_t)SendMessageA(footer, LX_GETDOCHEIGHT, 0, 0) : 0;
    if (!lock.alive()) return stateHandle;
    SetPageBodyHeight(&inst->store, inst, nullptr, headerHeight, footerHeight);
    PageFrame pf = {};
    CalcPageRect(inst, &pf, nullptr, 0, 1);
    s->request.frame.rect = pf.rect;
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    s->panelProc = LXPreviewPanelWndFn;
    s->refresh = 1;
    uint32_t param[2] = {(uint32_t)(UINT_PTR)instance, (uint32_t)(UINT_PTR)stateHandle};
    s->panel = CreateDialogParamA(ghLibInstance, MAKEINTRESOURCEA(kPreviewPanelDialog), frame, LXPreviewPanelWndFn,
                                  (LPARAM)param);
    if (!lock.alive()) return stateHandle;
    // The monitor as high as the editor's view, as wide as the page's
    // proportions give, centred in the frame.
    RECT client;
    GetClientRect(frame, &client);
    int height = inst->viewHeight;
    int width = page.y > 0 ? (int)((int64_t)page.x * height / page.y) : 0;
    int x = (client.right - width) / 2, y = (client.bottom - height) / 2;
    s->monitor = CreateWindowExA(0, LX_PREVIEWMONITOR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER, x, y, width,
                                 height, frame, (HMENU)(UINT_PTR)kPreviewMonitorId,
                                 (HINSTANCE)GetWindowLongPtrA(frame, GWLP_HINSTANCE), param);
    if (!lock.alive()) return stateHandle;
    if (s->monitor) {
        HDC dc = GetDC(s->monitor);   // the class's own DC: it keeps its mapping
        s->request.frame.dc = dc;
        inst->previewDC = dc;
        RECT mc;
        GetClientRect(s->monitor, &mc);
        SetMonitorMapping(dc, page, mc.right, mc.bottom);
    }
    PostMessageA(frame, PREVIEWM_FOCUSPAGE, 0, 0);
    return stateHandle;
}

void PreviewSize(HWND frame, HGLOBAL stateHandle) {
    HWND editor = GetParent(frame);
    EditorLock lock(editor, FrameInstance(frame));
    EditInstance* inst = lock.get();
    if (!inst) return;
    POINT page;
    if (!PhysicalPage(inst, &page) || page.x <= 0 || page.y <= 0) return;
    StateLock s(stateHandle);
    if (!s.get() || !s->monitor) return;
    RECT client;
    GetClientRect(frame, &client);
    int h = client.bottom - 10;
    if (h < 10) h = 10;
    int w = (int)((int64_t)h * page.x / page.y);
    int room = client.right - s->panelWidth - 10;
    if (w > room) {
        w = room < 10 ? 10 : room;
        h = (int)((int64_t)w * page.y / page.x);
    }
    int x = (client.right - w) / 2;
    if (x < s->panelWidth) x = s->panelWidth;
    int y = (client.bottom - h) / 2;
    HWND monitor = s->monitor;
    MoveWindow(monitor, x, y, w, h, TRUE);
}

// ---- The monitor.

void PreviewMonitorSize(HWND monitor, HGLOBAL stateHandle, int width, int height) {
    HWND frame = GetParent(monitor);
    EditorLock lock(GetParent(frame), FrameInstance(frame));
    EditInstance* inst = lock.get();
    if (!inst || width <= 0 || height <= 0) return;
    POINT page;
    if (!PhysicalPage(inst, &page)) return;
    StateLock s(stateHandle);
    if (!s.get()) return;
    s->scaleX = (uint16_t)(page.x * 6 / width);
    s->scaleY = (uint16_t)(page.y * 6 / height);
    SetMonitorMapping(s->request.frame.dc ? s->request.frame.dc : GetDC(monitor), page, width, height);
}

void PreviewMonitorPaint(HWND monitor, HGLOBAL stateHandle) {
    // 1.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    PAINTSTRUCT ps;
    BeginPaint(monitor, &ps);
    HWND frame = GetParent(monitor);
    HWND editor = GetParent(frame);
    EditorLock lock(editor, FrameInstance(frame));
    EditInstance* inst = lock.get();
    StateLock s(stateHandle);
    if (inst && s.get() && s->request.frame.dc) {
        TextStore* ts = &inst->store;
        PagedHeap* heap = inst->heap;
        EditSelection* sel = &inst->selection;
        // 2.
        bool alive = PaginatePastCaret(editor, ts, inst, heap, nullptr) && lock.alive();
        HWND panel = s->panel;
        if (alive && panel) {
            // 3. The page count counts page ends: a next page exists while
            // the caret's page is below it.
            HWND buttons = GetDlgItem(panel, kPreviewButtonsId);
            if (buttons) {
                SendMessageA(buttons, BTNM_ENABLE, inst->caretPage > 0 ? 1 : 0, 0);
                SendMessageA(buttons, BTNM_ENABLE, inst->caretPage < inst->pageCount ? 1 : 0, 1);
            }
            // 4.
            if (s->refresh) {
                uint32_t paper = GetPrinterPageSize(inst, nullptr);
                s->paperWidth = LOWORD(paper);
                s->paperHeight = HIWORD(paper);
                s->leftMargin = inst->leftMarginUnits;
                s->topMargin = inst->topMarginUnits;
                s->rightMargin = (uint16_t)(s->paperWidth - inst->textWidthUnits - s->leftMargin);
                s->bottomMargin = (uint16_t)(s->paperHeight - inst->textHeightUnits - s->topMargin);
                ShowMeasures(panel, s.get());
                s->refresh = 0;
            }
            // 5.
            SetDlgItemInt(panel, kPreviewPageId, inst->caretPage + 1u, FALSE);
        }
        alive = alive && lock.alive();
        if (alive) {
            s->request.firstPage = s->request.lastPage = (uint16_t)(inst->caretPage + 1);
            // 6.
            CaretToPageStart(editor, ts, inst, heap, sel);
            if (lock.alive()) UpdateStatusFields(editor, inst);
            alive = lock.alive();
        }
        if (alive) {
            // 7.
            PageFrame pf = {};
            CalcPageRect(inst, &pf, nullptr, 0, 1);
            s->request.frame.rect = pf.rect;
            // 8.
            if (s->render) s->render(editor, &s->request);
            else PrintPages(editor, ts, inst, heap, sel, nullptr, &s->request);
        }
    }
    // 10.
    EndPaint(monitor, &ps);
    SetCursor(previous);
}

// ---- The panel.

// The caret one page back (from the first line of its page, where the
// preview keeps it) or forward; the monitor repainted.
void PanelStepPage(HWND editor, HGLOBAL instance, PreviewState* s, int forward) {
    EditorLock lock(editor, instance);
    EditInstance* inst = lock.get();
    if (!inst) return;
    if (forward) PageNext(editor, &inst->store, inst, inst->heap, &inst->selection, nullptr);
    else if (inst->caretPage > 0)
        GotoPage(editor, &inst->store, inst, inst->heap, &inst->selection, nullptr, inst->caretPage);
    if (lock.alive() && s->monitor) InvalidateRect(s->monitor, nullptr, TRUE);
}

// A paper size or margin left its edit: the editor's page format follows.
void PanelMeasureChanged(HWND panel, HWND editor, HGLOBAL instance, PreviewState* s, int id) {
    int32_t value = GetDlgItemThousandths(panel, id);
    const uint16_t stored = StoredMeasure(s, id);
    const bool paper = id == kPreviewPaperWidthId || id == kPreviewPaperHeightId;
    // A measure is a 16-bit count of document units.
    if (value < 0 || value > 0xFFFF || (paper && value == 0)) {
        ShowMeasure(panel, id, stored);
        return;
    }
    if ((uint16_t)value == stored) {
        ShowMeasure(panel, id, stored);
        return;
    }
    EditorLock lock(editor, instance);
    if (!lock.get()) return;
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    const uint16_t v = (uint16_t)value;
    const int32_t width = s->paperWidth, height = s->paperHeight;
    int32_t left = s->leftMargin, right = s->rightMargin, top = s->topMargin, bottom = s->bottomMargin;
    bool changed = true;
    switch (id) {
    case kPreviewPaperWidthId:
        if (v > left + right) {
            s->paperWidth = v;
            SendMessageA(editor, LX_SETTEXTWIDTH, (WPARAM)(v - left - right), 0);
        } else changed = false;
        break;
    case kPreviewPaperHeightId:
        if (v > top + bottom) {
            s->paperHeight = v;
            SendMessageA(editor, LX_SETTEXTHEIGHT, (WPARAM)(v - top - bottom), 0);
        } else changed = false;
        break;
    case kPreviewTopMarginId:
        if (v < height - bottom) {
            s->topMargin = v;
            SendMessageA(editor, LX_SETTOPMARGIN, v, 0);
            if (lock.alive()) SendMessageA(editor, LX_SETTEXTHEIGHT, (WPARAM)(height - v - bottom), 0);
        } else changed = false;
        break;
    case kPreviewLeftMarginId:
        if (v < width - right) {
            s->leftMargin = v;
            SendMessageA(editor, LX_SETLEFTMARGIN, v, 0);
            if (lock.alive()) SendMessageA(editor, LX_SETTEXTWIDTH, (WPARAM)(width - v - right), 0);
        } else changed = false;
        break;
    case kPreviewRightMarginId:
        if (v < width - left) {
            s->rightMargin = v;
            SendMessageA(editor, LX_SETTEXTWIDTH, (WPARAM)(width - left - v), 0);
        } else changed = false;
        break;
    default:
        if (v < height - top) {
            s->bottomMargin = v;
            SendMessageA(editor, LX_SETTEXTHEIGHT, (WPARAM)(height - top - v), 0);
        } else changed = false;
        break;
    }
    // The preview goes with an editor that went away meanwhile.
    if (!lock.alive()) {
        SetCursor(previous);
        return;
    }
    // A margin that leaves no text area falls back to the stored value.
    ShowMeasure(panel, id, StoredMeasure(s, id));
    if (changed) {
        s->refresh = 1;
        SendMessageA(editor, LX_PAGINATE, 0, 0);
        if (lock.alive()) RepaintMonitor(s->monitor);
    }
    SetCursor(previous);
}

// The page number left its edit: the caret goes to that page.
void PanelPageChanged(HWND panel, HWND editor, HGLOBAL instance, PreviewState* s) {
    BOOL read = FALSE;
    UINT wanted = GetDlgItemInt(panel, kPreviewPageId, &read, FALSE);
    EditorLock lock(editor, instance);
    EditInstance* inst = lock.get();
    if (!inst) return;
    if (read && wanted != inst->caretPage + 1u) {
        GotoPage(editor, &inst->store, inst, inst->heap, &inst->selection, nullptr, wanted ? wanted : 1);
        if (!lock.alive()) return;
    }
    SetDlgItemInt(panel, kPreviewPageId, inst->caretPage + 1u, FALSE);
    RepaintMonitor(s->monitor);
}

// The button group of the panel: two push buttons with bitmaps 61/62 and 63/64.
void PanelMakeButtons(HWND panel, PreviewState* s) {
    for (int i = 0; i < 4; ++i)
        s->bitmaps[i] = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(kPreviewFirstBitmap + i));
    BITMAP bm = {};
    if (s->bitmaps[0]) GetObjectA(s->bitmaps[0], sizeof bm, &bm);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ButtonGroupDescSize(2));
    auto* desc = block ? (ButtonGroupDesc*)GlobalLock(block) : nullptr;
    if (desc) {
        desc->count = 2;
        desc->style = 0x121;
        desc->buttonWidth = (WORD)(bm.bmWidth + 6);
        desc->buttonHeight = (WORD)(bm.bmHeight + 6);
        for (int i = 0; i < 2; ++i) {
            ButtonDescEntry& e = desc->entries[i];
            e.flags = BTNF_ENABLED;
            e.faceBitmap = (DWORD)(UINT_PTR)s->bitmaps[2 * i];
            e.disabledBitmap = (DWORD)(UINT_PTR)s->bitmaps[2 * i + 1];
            e.bitmapPlace = 48;
            e.textPlace = 48;
        }
        if (HWND buttons = GetDlgItem(panel, kPreviewButtonsId)) SendMessageA(buttons, BTNM_RESET, 0, (LPARAM)desc);
        GlobalUnlock(block);
    }
    if (block) GlobalFree(block);
}

}  // namespace

bool PreviewIsOpen(const EditInstance* inst) { return inst && inst->preview && IsWindow(inst->preview); }

void RepaintOpenPreview(EditInstance* inst) {
    if (PreviewIsOpen(inst)) SendMessageA(inst->preview, PREVIEWM_REPAINT, 0, 0);
}

void PreviewPrinterChanged(EditInstance* inst) {
    if (!PreviewIsOpen(inst)) return;
    HWND frame = inst->preview;
    HGLOBAL stateHandle = FrameState(frame);
    {
        StateLock s(stateHandle);
        if (s.get()) s->refresh = 1;
    }
    if (stateHandle) PreviewSize(frame, stateHandle);
}

LRESULT PreviewToggle(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, PreviewOpenInfo* info) {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    HGLOBAL self = EditorInstanceHandle(window);
    auto refuse = [&]() -> LRESULT {
        SetCursor(previous);
        return 0;
    };
    // An input field edited in place is stored and closed first.
    if (inst->flagsB & FlagB_FieldEditing) {
        if (!CommitFieldEditor(window, ts, inst, heap, sel, printer, (inst->flagsA & FlagA_WordWrap) ? 1 : 0))
            return refuse();
        if (!EditorStillAlive(window, self) || (inst->flagsB & FlagB_FieldEditing)) return refuse();
    }
    if (!EndFieldEdit(window, ts, inst, heap) || !EditorStillAlive(window, self)) return refuse();

    if (!PreviewIsOpen(inst)) {
        // Open.
        if (inst->flagsE & FlagE_PanesShown) {
            ShowHeadFoot(window, ts, inst, heap, sel, 0);
            if (!EditorStillAlive(window, self)) return refuse();
        }
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        ClearSelRanges(window, inst, sel, 0);
        PreviewOpenInfo own = {};
        if (!info) info = &own;
        info->instance = (uint32_t)(UINT_PTR)self;
        LONG style = GetWindowLongA(window, GWL_STYLE);
        inst->savedStyle = (uint32_t)style & kScrollBits;
        SetWindowLongA(window, GWL_STYLE, (LONG)((uint32_t)style & ~kScrollBits));
        RecomputeFrame(window);
        if (!EditorStillAlive(window, self)) return refuse();
        EnableRedraw(window, ts, inst, heap, 0);
        RECT client;
        GetClientRect(window, &client);
        inst->preview = nullptr;
        HWND frame = CreateWindowExA(0, LX_PREVIEW_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                     client.right, client.bottom, window, (HMENU)(UINT_PTR)kPreviewId,
                                     (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE), info);
        if (!EditorStillAlive(window, self)) return refuse();
        if (!frame) {
            // The editor gets back what opening took from it.
            SetWindowLongA(window, GWL_STYLE, (LONG)((uint32_t)GetWindowLongA(window, GWL_STYLE) | inst->savedStyle));
            RecomputeFrame(window);
            if (EditorStillAlive(window, self)) EnableRedraw(window, ts, inst, heap, 1);
            return refuse();
        }
        inst->preview = frame;
        if (inst->flagsB & FlagB_CaretExists) {
            inst->flagsB &= (uint16_t)~FlagB_CaretExists;
            if (!(inst->flagsC & FlagC_ObjectFrame)) HideCaret(window);
            DestroyCaret();
        }
        SetCursor(previous);
        return 1;
    }

    // Close.
    SetWindowLongA(window, GWL_STYLE, (LONG)((uint32_t)GetWindowLongA(window, GWL_STYLE) | inst->savedStyle));
    RecomputeFrame(window);
    if (!EditorStillAlive(window, self)) return refuse();
    HWND frame = inst->preview;
    DestroyWindow(frame);
    if (!EditorStillAlive(window, self)) return refuse();
    inst->preview = nullptr;
    inst->previewDC = nullptr;
    TextLine line;
    if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line))
        CaretHomeInLine(window, ts, inst, heap, sel, printer, inst->caretLine.block, inst->caretLine.offset, &line);
    EnableRedraw(window, ts, inst, heap, 1);
    if (!EditorStillAlive(window, self)) return refuse();
    UpdateStatusFields(window, inst);
    SetFocus(window);
    SetCursor(previous);
    return 1;
}

extern "C" LRESULT CALLBACK LXPreviewWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const auto* cs = (const CREATESTRUCTA*)lParam;
        return PreviewCreate(window, cs ? (const PreviewOpenInfo*)cs->lpCreateParams : nullptr) ? 0 : -1;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) PreviewSize(window, FrameState(window));
        return 0;
    case WM_SETFOCUS: {
        StateLock s(FrameState(window));
        if (s.get() && s->panel) SetFocus(s->panel);
        return 0;
    }
    case PREVIEWM_FOCUSPAGE: {
        StateLock s(FrameState(window));
        HWND page = s.get() && s->panel ? GetDlgItem(s->panel, kPreviewPageId) : nullptr;
        if (page) SetFocus(page);
        return 0;
    }
    case PREVIEWM_REPAINT: {
        StateLock s(FrameState(window));
        if (s.get()) RepaintMonitor(s->monitor);
        return 0;
    }
    case WM_NCDESTROY: {
        HGLOBAL stateHandle = FrameState(window);
        if (stateHandle) {
            if (auto* s = (PreviewState*)GlobalLock(stateHandle)) {
                for (HBITMAP& b : s->bitmaps) {
                    if (b) DeleteObject(b);
                    b = nullptr;
                }
                GlobalUnlock(stateHandle);
            }
            GlobalFree(stateHandle);
        }
        SetWindowLongPtrA(window, 4, 0);
        // An editor whose preview went away without it forgets the frame.
        HWND editor = GetParent(window);
        EditorLock lock(editor, FrameInstance(window));
        if (EditInstance* inst = lock.get()) {
            if (inst->preview == window) {
                inst->preview = nullptr;
                inst->previewDC = nullptr;
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

extern "C" LRESULT CALLBACK LXPreviewMonitorWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const auto* cs = (const CREATESTRUCTA*)lParam;
        const uint32_t* param = cs ? (const uint32_t*)cs->lpCreateParams : nullptr;
        SetWindowLongPtrA(window, 0, param ? (LONG_PTR)param[0] : 0);
        SetWindowLongPtrA(window, 4, param ? (LONG_PTR)param[1] : 0);
        return 0;
    }
    case WM_DESTROY:
        SetWindowLongPtrA(window, 4, 0);
        return 0;
    case WM_SIZE:
        PreviewMonitorSize(window, FrameState(window), (short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    case WM_PAINT: {
        HGLOBAL stateHandle = FrameState(window);
        if (!stateHandle) return DefWindowProcA(window, message, wParam, lParam);
        HWND panel = nullptr;
        {
            StateLock s(stateHandle);
            if (s.get()) panel = s->panel;
        }
        if (panel) UpdateWindow(panel);
        if (FrameState(window) != stateHandle) return DefWindowProcA(window, message, wParam, lParam);
        PreviewMonitorPaint(window, stateHandle);
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

extern "C" INT_PTR CALLBACK LXPreviewPanelWndFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const uint32_t* param = (const uint32_t*)lParam;
        HGLOBAL instance = param ? (HGLOBAL)(UINT_PTR)param[0] : nullptr;
        HGLOBAL stateHandle = param ? (HGLOBAL)(UINT_PTR)param[1] : nullptr;
        SetPropA(dialog, kLoParam, (HANDLE)instance);
        SetPropA(dialog, kHiParam, (HANDLE)stateHandle);
        StateLock s(stateHandle);
        if (!s.get()) return TRUE;
        s->panelFont = PanelSetControlFont(dialog);
        WNDPROC previous = SubclassEditChildren(dialog, (WNDPROC)LXPreviewEditWndFn);
        if (previous && previous != (WNDPROC)LXPreviewEditWndFn) gPreviousEditProc = previous;
        PanelMakeButtons(dialog, s.get());
        RECT r;
        GetWindowRect(dialog, &r);
        s->panelHeight = (uint16_t)(r.bottom - r.top + 1);
        s->panelWidth = (uint16_t)(r.right - r.left + 1);
        EnableWindow(GetDlgItem(dialog, kPreviewPaperWidthId), FALSE);
        EnableWindow(GetDlgItem(dialog, kPreviewPaperHeightId), FALSE);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        HGLOBAL instance = (HGLOBAL)GetPropA(dialog, kLoParam);
        HGLOBAL stateHandle = (HGLOBAL)GetPropA(dialog, kHiParam);
        HWND frame = GetParent(dialog);
        HWND editor = frame ? GetParent(frame) : nullptr;
        // A panel whose frame is going away acts no more.
        if (!stateHandle || FrameState(frame) != stateHandle) return FALSE;
        StateLock s(stateHandle);
        if (!s.get()) return FALSE;
        if (id == kPreviewButtonsId) {
            HWND buttons = (HWND)lParam;
            int pressed = buttons ? (int)SendMessageA(buttons, BTNM_GETSELECTION, 0, 0) : -1;
            if (pressed == 0 || pressed == 1) PanelStepPage(editor, instance, s.get(), pressed);
            return TRUE;
        }
        if (id >= kPreviewPaperWidthId && id <= kPreviewBottomMarginId) {
            if (code == EN_KILLFOCUS) PanelMeasureChanged(dialog, editor, instance, s.get(), id);
            else if (code == kEscapeCode) ShowMeasure(dialog, id, StoredMeasure(s.get(), id));
            return TRUE;
        }
        if (id == kPreviewPageId) {
            if (code == EN_KILLFOCUS) PanelPageChanged(dialog, editor, instance, s.get());
            else if (code == kEscapeCode) {
                EditorLock lock(editor, instance);
                if (EditInstance* inst = lock.get()) SetDlgItemInt(dialog, kPreviewPageId, inst->caretPage + 1u, FALSE);
            }
            return TRUE;
        }
        return FALSE;
    }
    case WM_ERASEBKGND:
        return EraseDialogGrey(dialog, (HDC)wParam);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return DialogCtlColor(message, wParam);
    case WM_NCDESTROY: {
        HGLOBAL stateHandle = (HGLOBAL)GetPropA(dialog, kHiParam);
        if (stateHandle) {
            if (auto* s = (PreviewState*)GlobalLock(stateHandle)) {
                if (s->panelFont) DeleteObject(s->panelFont);
                s->panelFont = nullptr;
                GlobalUnlock(stateHandle);
            }
        }
        RemovePropA(dialog, kLoParam);
        RemovePropA(dialog, kHiParam);
        return FALSE;
    }
    default: return FALSE;
    }
}

extern "C" LRESULT CALLBACK LXPreviewEditWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = gPreviousEditProc ? gPreviousEditProc : DefWindowProcA;
    HWND panel = GetParent(window);
    switch (message) {
    case WM_SETFOCUS:
        PostMessageA(window, EM_SETSEL, 0, -1);
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN: {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const int id = GetDlgCtrlID(window);
        if (wParam == VK_F2 && ctrl) {
            HWND frame = panel ? GetParent(panel) : nullptr;
            HWND editor = frame ? GetParent(frame) : nullptr;
            if (editor) SendMessageA(editor, LX_PREVIEW, 0, 0);
            return 0;
        }
        if (wParam == VK_TAB) {
            if (HWND next = GetNextDlgTabItem(panel, window, shift ? TRUE : FALSE)) SetFocus(next);
            return 0;
        }
        if (wParam == VK_RETURN) {
            SendMessageA(panel, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), (LPARAM)window);
            if (IsWindow(window)) SendMessageA(window, EM_SETSEL, 0, -1);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            SendMessageA(panel, WM_COMMAND, MAKEWPARAM(id, kEscapeCode), (LPARAM)window);
            if (IsWindow(window)) SendMessageA(window, EM_SETSEL, 0, -1);
            return 0;
        }
        break;
    }
    case WM_CHAR:
        if (wParam == '\t' || wParam == '\r' || wParam == 27) return 0;
        break;
    default: break;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}
