// The editor message dispatcher: finds the message's row, applies its guard,
// relays the picture size and offset messages to the active pane, and runs
// the row's handler.
#include "editor/dispatcher.h"
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"

namespace {

bool FieldEditing(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }
bool DocReady(const EditInstance* inst) { return (inst->flagsB & FlagB_DocReady) != 0; }

bool GuardPasses(LxGuard guard, HWND window, const TextStore* ts, const EditInstance* inst) {
    bool document = DocReady(inst) && !FieldEditing(inst);
    bool undo = (inst->flagsD & FlagD_Undo) && ts->undoList;
    switch (guard) {
    case LXG_NONE: return true;
    case LXG_DOCUMENT: return document;
    case LXG_NOFIELDEDIT: return !FieldEditing(inst);
    case LXG_READY: return DocReady(inst);
    case LXG_SELECTION: return (inst->flagsB & FlagB_Selection) != 0;
    case LXG_UNDO: return undo;
    case LXG_UNDOLIST: return ts->undoList != nullptr;
    case LXG_UNDO_NOPREVIEW: return undo && !(inst->preview && IsWindow(inst->preview));
    case LXG_DOCUMENT_SELECTION: return document && (inst->flagsB & FlagB_Selection);
    case LXG_DOCUMENT_EDITABLE: return document && !(inst->flagsD & FlagD_DisplayOnly);
    case LXG_NOFIELDEDIT_CARETSHOWN:
        return !FieldEditing(inst) && (!(inst->flagsD & FlagD_DisplayOnly) || (inst->flagsD & FlagD_ReadOnlyCaret));
    case LXG_NOFIELDEDIT_FIELDEDITOR:
        return !FieldEditing(inst) && (GetWindowLongA(window, GWL_STYLE) & LXS_FIELDEDITOR);
    }
    return false;
}

HWND ActivePaneWindow(const EditInstance* inst) {
    if (!(inst->flagsE & FlagE_PanesAllowed)) return nullptr;
    unsigned pane = ActivePane(inst);
    HWND w = pane == 1 ? inst->headerPane : pane == 2 ? inst->footerPane : nullptr;
    return w && IsWindow(w) ? w : nullptr;
}

}  // namespace

LRESULT LexaroMsgDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          TextStore* ts, EditInstance* inst, EditSelection* sel,
                          FindState* find, ResultPair* result) {
    // 1, 2. Numbers outside the range or without a row.
    if (message < LX_FIRSTMESSAGE || message > LX_LASTMESSAGE)
        return DefWindowProcA(window, message, wParam, lParam);
    const LxMessageRow* row = LxFindMessageRow(message);
    if (!row || !inst || !ts) return DefWindowProcA(window, message, wParam, lParam);
    // 3. The guard.
    if (!GuardPasses((LxGuard)row->guard, window, ts, inst)) return (LRESULT)row->refusal;
    // The picture size and offset messages go to the active pane first.
    if (row->route == LXR_RELAY && DocReady(inst) && !FieldEditing(inst)) {
        if (HWND pane = ActivePaneWindow(inst)) {
            HGLOBAL self = EditorInstanceHandle(window);
            LRESULT answer = SendMessageA(pane, message, wParam, lParam);
            if (!EditorStillAlive(window, self)) return answer;
            bool setter = message == LX_SETPICTURESIZE || message == LX_SETPICTUREOFFSET;
            if (!setter) return answer;
            if (answer) return 1;
        }
    }
    // 4. The handler.
    LxDispatchArgs args = {window, message, wParam, lParam, ts, inst, sel, find, result};
    HGLOBAL self = EditorInstanceHandle(window);
    LRESULT answer = row->handler(args);
    // After an insertion the caret goes over the inserted anchor (a refused or
    // failed insertion put none there, so the caret and the selection stay);
    // after a page break is toggled, one line down. The answer stays the
    // handler's.
    bool inserted = (message == LX_INSERTFIELD || message == LX_INSERTFIELDEX || message == LX_INSERTPICTUREFILE) &&
                    answer != 0;
    if (inserted || message == LX_TOGGLEPAGEBREAK) {
        if (EditorStillAlive(window, self)) {
            bool down = message == LX_TOGGLEPAGEBREAK;
            SendMessageA(window, LX_MOVECARETBY, down ? 0 : 1, down ? 1 : 0);
        }
    }
    return answer;
}
