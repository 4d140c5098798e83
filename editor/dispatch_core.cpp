// Handlers of the dispatcher's own rows: modified state, caret and selection
// pairs, the self-sent caret move, and the rows that do nothing.
#include <initializer_list>
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "store/document.h"

namespace {
bool HasPanes(const EditInstance* inst) { return (inst->flagsE & FlagE_PanesAllowed) != 0; }
HWND Live(HWND w) { return w && IsWindow(w) ? w : nullptr; }
}  // namespace

LRESULT LxOnNull(const LxDispatchArgs&) { return 0; }

LRESULT LxOnReturn1(const LxDispatchArgs&) { return 1; }

LRESULT LxOnGetModified(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    if (inst->flagsB & FlagB_Modified) return 1;
    if (!HasPanes(inst)) return 0;
    HWND header = Live(inst->headerPane), footer = Live(inst->footerPane);
    HGLOBAL self = EditorInstanceHandle(a.window);
    if (header && SendMessageA(header, LX_GETMODIFIED, 0, 0)) return 1;
    if (!EditorStillAlive(a.window, self)) return 0;
    if (footer && Live(footer) && SendMessageA(footer, LX_GETMODIFIED, 0, 0)) return 1;
    return 0;
}

LRESULT LxOnSetModified(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    if (a.wParam) {
        if ((inst->flagsD & FlagD_InputNotify) && !(inst->flagsB & FlagB_Modified)) {
            HGLOBAL self = EditorInstanceHandle(a.window);
            NotifyParent(a.window, LXN_MODIFIED, inst);
            if (!EditorStillAlive(a.window, self)) return 0;
        }
        inst->flagsB |= FlagB_Modified;
        return 0;
    }
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    if (HasPanes(inst)) {
        HWND header = Live(inst->headerPane), footer = Live(inst->footerPane);
        HGLOBAL self = EditorInstanceHandle(a.window);
        if (header) SendMessageA(header, LX_SETMODIFIED, 0, 0);
        if (EditorStillAlive(a.window, self) && Live(footer)) SendMessageA(footer, LX_SETMODIFIED, 0, 0);
    }
    return 0;
}

LRESULT LxOnGetCaretPos(const LxDispatchArgs& a) {
    a.result->first = a.inst->caretColumn;
    a.result->second = a.inst->caretLineNumber;
    return (LRESULT)a.result;
}

LRESULT LxOnGetSelStart(const LxDispatchArgs& a) {
    a.result->first = a.selection ? a.selection->first.anchorColumn : 0;
    a.result->second = a.selection ? a.selection->first.anchorLine : 0;
    return (LRESULT)a.result;
}

LRESULT LxOnGetPrintPos(const LxDispatchArgs& a) {
    a.result->first = (uint16_t)a.inst->printPosWord;
    a.result->second = a.inst->printPosLong;
    return (LRESULT)a.result;
}

LRESULT LxOnHasSelection(const LxDispatchArgs& a) {
    return ((a.inst->flagsB & FlagB_Selection) || a.inst->caretItemKind == 6) ? 1 : 0;
}

// Moves the caret by a signed column and line change, through the caret
// messages of the window itself (so an active pane's caret moves). A move
// before the start of a line or of the document stops at 0.
LRESULT LxOnMoveCaretBy(const LxDispatchArgs& a) {
    HWND w = a.window;
    auto pair = (const ResultPair*)SendMessageA(w, LX_GETCARETPOS, 0, 0);
    if (!pair) return 0;
    int64_t column = (int64_t)pair->first + (int32_t)a.wParam;
    int64_t line = (int64_t)pair->second + (int32_t)a.lParam;
    if (column < 0) column = 0;
    if (column > 0xFFFF) column = 0xFFFF;
    if (line < 0) line = 0;
    if (line > 0xFFFFFFFFLL) line = 0xFFFFFFFFLL;
    SendMessageA(w, LX_GOTOLINE, (WPARAM)column, (LPARAM)(uint32_t)line);
    return 0;
}

LRESULT LxOnGetColorIndex(const LxDispatchArgs& a) { return a.inst->insColor; }

// Payload getters of the notifications.
LRESULT LxOnGetNotifyRulerData(const LxDispatchArgs& a) { return (LRESULT)a.inst->notifyRulerData; }
LRESULT LxOnGetNotifyHandle(const LxDispatchArgs& a) { return (LRESULT)a.inst->notifyHandle; }
LRESULT LxOnGetNotifyFieldWidth(const LxDispatchArgs& a) { return a.inst->notifyFieldWidth; }
LRESULT LxOnGetVScrollDelta(const LxDispatchArgs& a) { return (LRESULT)(int32_t)a.inst->notifyVScrollAmount; }
LRESULT LxOnGetHScrollDelta(const LxDispatchArgs& a) { return (LRESULT)(int32_t)a.inst->notifyHChange; }
LRESULT LxOnGetHScrollRange(const LxDispatchArgs& a) { return a.inst->notifyHRange; }
LRESULT LxOnGetHScrollInfo(const LxDispatchArgs& a) {
    return (LRESULT)((uint32_t)a.inst->notifyHPos | ((uint32_t)a.inst->notifyHVisible << 16));
}
LRESULT LxOnGetVScrollRange(const LxDispatchArgs& a) { return a.inst->notifyVRange; }
LRESULT LxOnGetVScrollInfo(const LxDispatchArgs& a) {
    return (LRESULT)((uint32_t)a.inst->notifyVPos | ((uint32_t)a.inst->notifyVExtra << 16));
}
LRESULT LxOnGetNotifyText(const LxDispatchArgs& a) {
    a.inst->notifyText[kNotifyTextSize - 1] = '\0';
    return (LRESULT)a.inst->notifyText;
}
LRESULT LxOnGetNotifyTextLen(const LxDispatchArgs& a) { return a.inst->notifyTextLen; }
LRESULT LxOnGetNotifyRunKind(const LxDispatchArgs& a) { return (LRESULT)(int32_t)a.inst->notifyRunKind; }
LRESULT LxOnGetNotifyItemType(const LxDispatchArgs& a) { return a.inst->notifyItemType; }
LRESULT LxOnGetNotifyWParam(const LxDispatchArgs& a) { return a.inst->notifyWord; }
LRESULT LxOnGetNotifyLParam(const LxDispatchArgs& a) { return (LRESULT)a.inst->notifyLong; }
LRESULT LxOnGetPaginatedPages(const LxDispatchArgs& a) { return a.inst->notifyPageCount; }
LRESULT LxOnGetNotifyExtra(const LxDispatchArgs& a) {
    a.result->first = a.inst->notifyExtraWord;
    a.result->second = a.inst->notifyExtraLong;
    return (LRESULT)a.result;
}
LRESULT LxOnSendRulerData(const LxDispatchArgs& a) {
    NotifyCaretRulerData(a.window, a.store, a.inst, a.inst->heap);
    return 0;
}

// Repaints both panes (sent when an in-place field edit was stored in a pane).
LRESULT LxOnRepaintPanes(const LxDispatchArgs& a) {
    for (HWND pane : {a.inst->headerPane, a.inst->footerPane}) {
        if (Live(pane)) {
            InvalidateRect(pane, nullptr, FALSE);
            UpdateWindow(pane);
        }
    }
    return 0;
}

// Frees the document and sets up an empty one.
LRESULT LxOnNewDocument(const LxDispatchArgs& a) {
    DocumentReset(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
    return 0;
}
