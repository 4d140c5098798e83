// Notifications to the parent window, progress display and status fields.
#include "editor/notify.h"
#include "editor/editor_classes.h"
#include "store/edit_instance.h"
#include "control/library.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/tab_stops.h"
#include "store/text_store.h"
#include <stdio.h>
#include <string.h>

// The last editor found alive, with the generation of editor window words it
// was found in. An editor's word 0 changes only when the editor sets it at
// creation and clears it as it goes (EditorWordChanged then starts a new
// generation), so until then the same window and handle are still alive
// without asking the window manager again. Only a window whose procedure is
// the editor's own is remembered.
namespace {
HWND gAliveWindow = nullptr;
HGLOBAL gAliveHandle = nullptr;
uint32_t gAliveGeneration = 0;
// Starts at 1 while the remembered generation starts at 0, so nothing counts as remembered before
// the first successful check.
uint32_t gWordGeneration = 1;
uint32_t gNotificationsSent = 0;
bool RememberedAlive(HWND window) {
    return window && window == gAliveWindow && gAliveGeneration == gWordGeneration;
}
}  // namespace

// Must be called whenever an editor sets or clears its window word 0. Raising the number makes the
// remembered editor invalid without having to know which window changed.
void EditorWordChanged() { ++gWordGeneration; }

uint32_t LibraryWindowGeneration() { return gWordGeneration; }

// Callers take this handle before running foreign code and give it to EditorStillAlive afterwards.
// It is null when the window no longer exists.
HGLOBAL EditorInstanceHandle(HWND window) {
    if (RememberedAlive(window)) return gAliveHandle;
    return IsWindow(window) ? (HGLOBAL)GetWindowLongPtrA(window, 0) : nullptr;
}

bool EditorStillAlive(HWND window, HGLOBAL handle) {
    if (!handle) return false;
    if (RememberedAlive(window) && handle == gAliveHandle) return true;
    // An existing window is not enough: its word 0 must still hold the same handle, so a cleared
    // word or a reused window number counts as gone.
    bool alive = IsWindow(window) && (HGLOBAL)GetWindowLongPtrA(window, 0) == handle;
    // A window with another procedure is still reported as alive, but it is asked anew on each
    // call.
    if (alive && GetWindowLongPtrA(window, GWLP_WNDPROC) == (LONG_PTR)LexaroWndFn) {
        gAliveWindow = window;
        gAliveHandle = handle;
        gAliveGeneration = gWordGeneration;
    }
    return alive;
}

// Tests whole ranges of codes, so a code numbered inside one of them becomes subject to the input
// notification setting.
static bool IsInputEcho(UINT code) {
    return (code >= LXN_KEYDOWN && code <= LXN_SYSCHAR) ||
           (code >= LXN_LBUTTONDOWN && code <= LXN_LBUTTONUPINVIEW) || code == LXN_MODIFIED;
}

// The held flag of a code that is held while notifications are held (flag
// word B or C), or 0.
static uint16_t HeldFlagC(UINT code) {
    // One bit per code means that repeated changes during a hold end up as a single notification.
    // Ruler data has its own bit in flagsB.
    switch (code) {
    case LXN_CHARFORMATCHANGED: return FlagC_Held43;
    case LXN_FONTSCHANGED: return FlagC_Held60;
    case LXN_FONTCHANGED: return FlagC_Held61;
    case LXN_PARAFORMATCHANGED: return FlagC_Held20;
    case LXN_SPACINGCHANGED: return FlagC_Held42;
    default: return 0;
    }
}

uint32_t NotificationsSent() { return gNotificationsSent; }

// Works in three steps: codes not wanted are dropped, the arguments are stored in the instance,
// and the code is then held or sent. The message carries only the control's id, the code and the
// window, so the parent has to find the values in the stored fields.
LRESULT NotifyParent(HWND window, UINT code, EditInstance* inst,
                     uint32_t a, uint32_t b, uint32_t c,
                     uint32_t d, uint32_t e, uint32_t f) {
    (void)e; (void)f;
    if (code == LXN_NEVERSENT) return 0;
    if (IsInputEcho(code)) {
        // Without an instance the window's style bit decides whether input is reported.
        bool on = inst ? (inst->flagsD & FlagD_InputNotify) != 0
                       : (GetWindowLongA(window, GWL_STYLE) & LXS_INPUTNOTIFY) != 0;
        if (!on) return 0;
    }
    if (inst) {
        switch (code) {
        case LXN_LOWRESOURCES: inst->notifyWord = (uint16_t)a; break;
        case LXN_FIELDEDITCLOSED:
        case LXN_FIELDTEXTSTORED: inst->notifyHandle = a; break;
        case LXN_HSCROLLED:
            // Positions are cut to 16 bits: 70000 is stored as 4464.
            inst->notifyHPos = (uint16_t)a;
            inst->notifyHVisible = (uint16_t)b;
            inst->notifyHChange = (int16_t)c;
            break;
        case LXN_HSCROLLPOS: inst->notifyHPos = (uint16_t)a; break;
        case LXN_HSCROLLRANGE: inst->notifyHRange = (uint16_t)a; break;
        case LXN_VSCROLLRANGE: inst->notifyVRange = (uint16_t)a; break;
        case LXN_VSCROLLPOS: inst->notifyVPos = (uint16_t)a; break;
        case LXN_FIELDWIDTHSET: inst->notifyFieldWidth = (uint16_t)a; break;
        case LXN_RULERDATA:
            inst->notifyRulerData = a;
            if (inst->flagsB & FlagB_NotifyHeld) {
                // Only the fact is kept for later. FlushNotifications builds the list again from
                // the caret line, as the caller frees this one on return.
                inst->flagsB |= FlagB_RulerDataHeld;
                return 0;
            }
            break;
        case LXN_VSCROLLED:
            inst->notifyVPos = (uint16_t)a;
            inst->notifyVExtra = (uint16_t)b;
            inst->notifyVScrollAmount = (int16_t)c;
            break;
        // The change is sent now, and the pending flag also makes a later flush send
        // LXN_STATUSPENDING.
        case LXN_STATUSCHANGED: inst->flagsD |= FlagD_StatusPending; break;
        case LXN_PROGRESSTEXT: {
            // The text field holds 79 characters and the terminator; a longer
            // text is cut so that it never runs into the fields behind it.
            const char* text = (const char*)(uintptr_t)a;
            // A null text counts as length 0, whatever length was passed.
            uint32_t len = text ? b : 0;
            if (len > kNotifyTextSize - 1u) len = kNotifyTextSize - 1u;
            if (len) memmove(inst->notifyText, text, len);
            inst->notifyText[len] = 0;
            inst->notifyTextLen = (uint16_t)len;
            break;
        }
        case LXN_RUNINFO:
            inst->notifyRunKind = (int16_t)a;
            inst->notifyHandle = b;
            inst->notifyTextLen = (uint16_t)c;
            inst->notifyItemType = (uint16_t)d;
            break;
        case LXN_OBJECTNAME:
        case LXN_OBJECTNAME2:
            inst->notifyHandle = a;
            inst->notifyTextLen = (uint16_t)b;
            inst->notifyExtraLong = c;
            inst->notifyExtraWord = 0;
            break;
        case LXN_PAGINATEDONE:
        case LXN_PAGECOUNT: inst->notifyPageCount = (uint16_t)a; break;
        default:
            if (code == LXN_KILLFOCUS || code == LXN_SETFOCUS || IsInputEcho(code)) {
                inst->notifyWord = (uint16_t)a;
                inst->notifyLong = b;
            }
            break;
        }
        // Checked after the fields are stored, so a held notification still leaves its values in
        // the instance.
        uint16_t held = HeldFlagC(code);
        if (held && (inst->flagsB & FlagB_NotifyHeld)) {
            inst->flagsC |= held;
            return 0;
        }
    }
    HWND parent = GetParent(window);
    if (!parent) return 0;
    // Uses the usual WM_COMMAND layout, with the id in the low word and the code above it: id 100
    // and code 0x400 give 0x04000064.
    UINT id = (UINT)(GetWindowLongPtrA(window, GWLP_ID) & 0xFFFF);
    ++gNotificationsSent;
    // The parent's handler runs to its end inside this call and may destroy the editor, so callers
    // check EditorStillAlive before using inst again.
    return SendMessageA(parent, WM_COMMAND, (WPARAM)(id | (code << 16)), (LPARAM)window);
}

void NotifyRulerData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                     TextLine* line) {
    HGLOBAL block = nullptr;
    ExportRulerList(ts, inst, heap, line, &block);
    void* data = block ? GlobalLock(block) : nullptr;
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyParent(window, LXN_RULERDATA, inst, (uint32_t)(uintptr_t)data);
    // Aliveness is tested first because inst may be gone. A held notification does not count as
    // sent, and the stored value is reset because the block is freed just below.
    if (EditorStillAlive(window, self) && !(inst->flagsB & FlagB_RulerDataHeld)) {
        inst->rulerDataSent = 1;
        inst->notifyRulerData = 0;
    }
    // The list exists only while the notification runs; a parent that wants it longer has to copy
    // it.
    if (data) GlobalUnlock(block);
    if (block) GlobalFree(block);
}

void NotifyCaretRulerData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    // A copy of the caret line: the pool blocks may move while the parent runs.
    TextLine caret;
    TextLine* cached = ts ? LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset) : nullptr;
    if (cached) caret = *cached;
    // The cache is given up before parent code runs. From here on the cached pointer serves only
    // to tell whether a line was found.
    if (ts) PoolCacheRelease(ts, heap);
    NotifyRulerData(window, ts, inst, heap, cached ? &caret : nullptr);
}

void FlushNotifications(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    HGLOBAL self = EditorInstanceHandle(window);
    // The hold is lifted first, otherwise NotifyParent would hold the same codes again.
    inst->flagsB &= (uint16_t)~FlagB_NotifyHeld;
    if (inst->flagsB & FlagB_RulerDataHeld) {
        // Must be cleared before the call, as NotifyRulerData reads this flag to decide whether
        // its data was really sent.
        inst->flagsB &= (uint16_t)~FlagB_RulerDataHeld;
        NotifyCaretRulerData(window, ts, inst, heap);
        if (!EditorStillAlive(window, self)) return;
    }
    static const struct { uint16_t flag; UINT code; } kOrder[] = {
        {FlagC_Held43, LXN_CHARFORMATCHANGED},
        {FlagC_Held20, LXN_PARAFORMATCHANGED},
        {FlagC_Held42, LXN_SPACINGCHANGED},
    };
    for (const auto& row : kOrder) {
        if (!(inst->flagsC & row.flag)) continue;
        // Cleared before sending, so that a change made by the parent's handler sets the bit anew
        // and is not lost.
        inst->flagsC &= (uint16_t)~row.flag;
        NotifyParent(window, row.code, inst);
        if (!EditorStillAlive(window, self)) return;
    }
    if (inst->flagsC & FlagC_Held60) {
        // The fonts notification covers a held current-font change.
        inst->flagsC &= (uint16_t)~(FlagC_Held60 | FlagC_Held61);
        NotifyParent(window, LXN_FONTSCHANGED, inst);
        if (!EditorStillAlive(window, self)) return;
    } else if (inst->flagsC & FlagC_Held61) {
        inst->flagsC &= (uint16_t)~FlagC_Held61;
        NotifyParent(window, LXN_FONTCHANGED, inst);
        if (!EditorStillAlive(window, self)) return;
    }
    // While type-ahead is nested the flag stays set, and a later flush sends the notification.
    if ((inst->flagsD & FlagD_StatusPending) && inst->typeAheadNesting == 0) {
        inst->flagsD &= (uint16_t)~FlagD_StatusPending;
        NotifyParent(window, LXN_STATUSPENDING, inst);
    }
}

// The colour of a window class's background brush, and the brush itself.
static HBRUSH ClassBrush(HWND w, COLORREF* colour) {
    // A class brush is either null, a small number or a real handle. COLOR_WINDOW + 1, which is 6,
    // yields index 5 and its system brush. The result belongs to the class or the system, so
    // callers must not delete it.
    HBRUSH brush = (HBRUSH)GetClassLongPtrA(w, GCLP_HBRBACKGROUND);
    *colour = RGB(255, 255, 255);
    if (!brush) return (HBRUSH)GetStockObject(WHITE_BRUSH);
    if ((UINT_PTR)brush <= COLOR_MENUBAR + 1) {
        // A system colour index plus one.
        int index = (int)(UINT_PTR)brush - 1;
        *colour = GetSysColor(index);
        return GetSysColorBrush(index);
    }
    LOGBRUSH lb;
    if (GetObjectA(brush, sizeof lb, &lb) == sizeof lb) *colour = lb.lbColor;
    return brush;
}

static RECT FieldRect(const StatusField& f) {
    RECT r = {f.left, f.top, f.right, f.bottom};
    return r;
}

static void LoadLabel(UINT id, char* buffer, int size) {
    buffer[0] = 0;
    // A label that cannot be loaded becomes empty, so callers can measure and draw it without a
    // test.
    if (LoadStringA(ghLibInstance, id, buffer, size) <= 0) buffer[0] = 0;
    buffer[size - 1] = 0;
}

void ProgressBegin(HWND window, EditInstance* inst, ProgressState* ps, UINT stringId) {
    // Zeroing leaves dc null when the function returns early, and ProgressUpdate and ProgressEnd
    // take that as nothing to draw.
    memset(ps, 0, sizeof *ps);
    if (inst->statusWindow && inst->statusLayout) {
        LoadLabel(stringId, ps->text, sizeof ps->text);
        StatusField& field = inst->statusLayout->progress;
        if (field.off) return;
        // The context stays open across the updates and is released by ProgressEnd, so each start
        // needs its end.
        ps->dc = GetDC(inst->statusWindow);
        if (!ps->dc) return;
        COLORREF back;
        ClassBrush(inst->statusWindow, &back);
        SetBkColor(ps->dc, back);
        // The label is measured in the field's own font.
        ps->prevFont = field.font ? SelectObject(ps->dc, field.font) : nullptr;
        SIZE size = {0, 0};
        int len = (int)strlen(ps->text);
        GetTextExtentPoint32A(ps->dc, ps->text, len, &size);
        RECT r = FieldRect(field);
        ExtTextOutA(ps->dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, ps->text, (UINT)len, nullptr);
        // The field's left edge is moved past the label so that updates redraw the percentage
        // alone. With left 10 and a label 60 wide, drawing starts at 70 and 10 is kept for
        // ProgressEnd.
        ps->savedLeft = (int16_t)field.left;
        field.left += size.cx;
        ps->x = (int16_t)field.left;
        ps->text[0] = 0;
        return;
    }
    LoadLabel(stringId, ps->label, sizeof ps->label);
    inst->flagsC |= FlagC_StatusTextShown;
    // Without a status window the parent shows the text, beginning at 0%.
    ProgressUpdate(window, inst, ps, 0);
}

void ProgressUpdate(HWND window, EditInstance* inst, ProgressState* ps, UINT percent) {
    if (inst->statusWindow && inst->statusLayout) {
        StatusField& field = inst->statusLayout->progress;
        if (field.off || !ps->dc) return;
        snprintf(ps->text, sizeof ps->text, "%u%%", percent);
        RECT r = FieldRect(field);
        ExtTextOutA(ps->dc, ps->x, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, ps->text,
                    (UINT)strlen(ps->text), nullptr);
        return;
    }
    char text[kNotifyTextSize];
    int n = snprintf(text, sizeof text, "%s%u%%", ps->label, percent);
    if (n < 0) n = 0;
    // snprintf returns the length the full text would have had, which can exceed the buffer, so it
    // is limited to the characters actually stored.
    if (n > (int)sizeof text - 1) n = (int)sizeof text - 1;
    NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)text, (uint32_t)n);
}

void ProgressEnd(HWND window, EditInstance* inst, ProgressState* ps) {
    if (inst->statusWindow && inst->statusLayout) {
        StatusField& field = inst->statusLayout->progress;
        if (field.off || !ps->dc) return;
        // Restored before the rectangle is built, so the fill also wipes the label and the next
        // run starts from the original edge.
        field.left = ps->savedLeft;
        COLORREF back;
        HBRUSH brush = ClassBrush(inst->statusWindow, &back);
        RECT r = FieldRect(field);
        FillRect(ps->dc, &r, brush);
        // The old font goes back in before the context is released.
        if (ps->prevFont) SelectObject(ps->dc, ps->prevFont);
        ReleaseDC(inst->statusWindow, ps->dc);
        // Makes a later update or a second end return early.
        ps->dc = nullptr;
        return;
    }
    HGLOBAL self = EditorInstanceHandle(window);
    NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)"", 0);
    // The flag is cleared only after the parent has handled the final text, and only if the editor
    // survived that.
    if (EditorStillAlive(window, self)) inst->flagsC &= (uint16_t)~FlagC_StatusTextShown;
}

void UpdateStatusFields(HWND window, EditInstance* inst) {
    // Nothing is reported while drawing is not allowed, unless a preview is set.
    if (!(inst->flagsB & FlagB_MayDraw) && !inst->preview) return;
    if (!inst->statusWindow || !inst->statusLayout) {
        NotifyParent(window, LXN_STATUSCHANGED, inst);
        return;
    }
    HDC dc = GetDC(inst->statusWindow);
    if (!dc) return;
    COLORREF back;
    ClassBrush(inst->statusWindow, &back);
    SetBkColor(dc, back);
    char page[16], line[16], column[16];
    // Padding on the right gives short numbers a fixed width: page 12 becomes "12" and three
    // spaces.
    snprintf(page, sizeof page, "%-5u", (unsigned)inst->caretPage);
    snprintf(line, sizeof line, "%-7lu", (unsigned long)inst->caretLineNumber);
    snprintf(column, sizeof column, "%-4u", (unsigned)inst->caretColumn);
    const struct { const StatusField* field; const char* text; } rows[] = {
        {&inst->statusLayout->page, page},
        {&inst->statusLayout->line, line},
        {&inst->statusLayout->column, column},
    };
    for (const auto& row : rows) {
        if (row.field->off) continue;
        HGDIOBJ old = row.field->font ? SelectObject(dc, row.field->font) : nullptr;
        RECT r = FieldRect(*row.field);
        ExtTextOutA(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, row.text,
                    (UINT)strlen(row.text), nullptr);
        // The font is restored after each field, so a field without its own font is drawn in the
        // context's original one.
        if (old) SelectObject(dc, old);
    }
    ReleaseDC(inst->statusWindow, dc);
}

// Does nothing; it can stand wherever a call with this signature is expected. The next one does
// the same for the longer signature.
void NoOpHook(HWND, TextStore*, EditInstance*, PagedHeap*) {}
void NoOpHook2(HWND, TextStore*, EditInstance*, PagedHeap*, void*, int32_t) {}
