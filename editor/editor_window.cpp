// The editor window procedure: one lock of the instance per message, the
// routes to the header and footer panes, the dispatcher and the standard
// messages.
#include "editor/dispatcher.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/std_msg.h"
#include "control/library.h"
#include "print/printer_select.h"
#include "print/printer_table.h"
#include "store/document.h"
#include "store/utilities.h"

static HWND PaneWindow(EditInstance* inst, unsigned pane) {
    HWND w = pane == 1 ? inst->headerPane : pane == 2 ? inst->footerPane : nullptr;
    return w && IsWindow(w) ? w : nullptr;
}

// The main editor's own handling of a message (no pane route).
static LRESULT HandleMessage(HGLOBAL* handle, HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam, EditInstance* inst) {
    if (message >= WM_USER) {
        // Without an instance (before WM_CREATE or after WM_NCDESTROY) an
        // editor message has nothing to act on.
        if (!inst) return 0;
        return LexaroMsgDispatch(window, message, wParam, lParam, &inst->store, inst,
                                 &inst->selection, &inst->find, &inst->result);
    }
    return LexaroStdMsgProc(handle, window, message, wParam, lParam,
                            inst ? &inst->store : nullptr, inst, inst ? &inst->selection : nullptr);
}

extern "C" LRESULT CALLBACK LexaroWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // 1. The instance, locked for this message.
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(window, 0);
    EditInstance* inst = handle ? (EditInstance*)GlobalLock(handle) : nullptr;
    if (!inst) handle = nullptr;
    const HGLOBAL locked = handle;
    unsigned pane = inst ? ActivePane(inst) : 0;
    LxRoute route = LxMessageRoute(message);
    if (route == LXR_ALL && !(inst && (inst->flagsE & FlagE_PanesAllowed))) route = LXR_PANE;

    LRESULT answer;
    HWND paneWindow = inst ? PaneWindow(inst, pane) : nullptr;
    if (route == LXR_PANE && paneWindow) {
        // 2. To the pane being edited.
        answer = SendMessageA(paneWindow, message, wParam, lParam);
    } else if (route == LXR_ALL) {
        // 3. The main editor, then both panes.
        uint16_t paneBits = inst->flagsE & FlagE_PaneMask;
        inst->flagsE &= (uint16_t)~FlagE_PaneMask;
        answer = HandleMessage(&handle, window, message, wParam, lParam, inst);
        if (EditorStillAlive(window, locked)) {
            inst->flagsE |= paneBits;
            HWND header = inst->headerPane, footer = inst->footerPane;
            if (header && IsWindow(header)) SendMessageA(header, message, wParam, lParam);
            if (EditorStillAlive(window, locked) && footer && IsWindow(footer))
                SendMessageA(footer, message, wParam, lParam);
        }
    } else {
        // 4.
        answer = HandleMessage(&handle, window, message, wParam, lParam, inst);
    }

    // 5. Unlock what this message locked (or what WM_CREATE made), unless the
    // instance went away meanwhile.
    if (handle && EditorStillAlive(window, handle)) GlobalUnlock(handle);
    return answer;
}
