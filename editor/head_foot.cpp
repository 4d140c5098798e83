// The header and footer panes: creation, the copy of the owner's settings,
// showing and hiding, layout, the pane being edited and the notifications the
// panes pass on to the owner's parent, so that the host sees one editor.
#include "editor/head_foot.h"
#include "editor/caret_display.h"
#include "store/view_link.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "tools/pane_messages.h"

namespace {

// A stored pane handle can outlast its window, so a test for null alone would not do.
bool Live(HWND w) { return w && IsWindow(w); }

// The window's rectangle with its top-left in its parent's client coordinates.
RECT RectInParent(HWND window, const RECT& screen) {
    RECT r = screen;
    // A window without a parent keeps its screen coordinates. Otherwise the size is carried over:
    // a window at 110,220 to 410,520 on screen, in a parent whose client area starts at 100,200,
    // gives 10,20 to 310,320.
    if (HWND parent = GetParent(window)) {
        POINT tl = {r.left, r.top};
        ScreenToClient(parent, &tl);
        r.right = tl.x + (screen.right - screen.left);
        r.bottom = tl.y + (screen.bottom - screen.top);
        r.left = tl.x;
        r.top = tl.y;
    }
    return r;
}

// Moves the window to its own rectangle in a batch of one, so that its frame
// is computed again from its current style.
void MoveToOwnRect(HWND window, const RECT& screen, UINT flags) {
    RECT r = RectInParent(window, screen);
    if (HDWP batch = BeginDeferWindowPos(1)) {
        // DeferWindowPos may answer a different handle, or null on failure; a failed batch must
        // not be passed to EndDeferWindowPos.
        batch = DeferWindowPos(batch, window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
        if (batch) EndDeferWindowPos(batch);
    }
}

// The heap travels as the create parameter, where EditCreate picks it up for a shared document.
// Using the owner's module makes EditCreate attach the pane under the owner's printer key. The
// size is zero until LayoutHeadFootPanes places the pane.
HWND CreatePane(HWND owner, uint16_t id, uint32_t style, PagedHeap* heap) {
    HINSTANCE module = (HINSTANCE)GetWindowLongPtrA(owner, GWLP_HINSTANCE);
    return CreateWindowExA(0, LX_EDITOR_CLASS, "", style, 0, 0, 0, 0, owner, (HMENU)(UINT_PTR)id, module, heap);
}

// Replaces the pane field of flagsE and leaves the other flags alone. Code 0 stands for the
// owner's own text, 1 for the header, 2 for the footer.
void SetPaneCode(EditInstance* inst, unsigned code) {
    inst->flagsE = (uint16_t)((inst->flagsE & ~FlagE_PaneMask) | ((code << FlagE_PaneShift) & FlagE_PaneMask));
}

// The horizontal change a parent hears when the view it sees switches from
// one origin to another: 16 bits, signed.
uint32_t OriginChange(int32_t from, int32_t to) { return (uint32_t)(uint16_t)(int16_t)(from - to); }

// A pane got the focus: it becomes the pane being edited.  `code` is the
// pane's own code (1 header, 2 footer), `other` the other pane's.
LRESULT PaneFocus(HWND window, EditInstance* inst, unsigned code, unsigned other) {
    HGLOBAL self = EditorInstanceHandle(window);
    // Both values are horizontal origins: xOrigin is that of the pane getting the focus, yOrigin
    // that of the other pane.
    int32_t xOrigin = code == 1 ? inst->headerHOrigin : inst->footerHOrigin;
    int32_t yOrigin = code == 1 ? inst->footerHOrigin : inst->headerHOrigin;
    unsigned current = ActivePane(inst);
    // The parent hears a scroll from the origin it saw last, the owner's or the other pane's. If
    // this pane was already the active one, neither branch applies and no scroll is reported.
    if (current == 0) {
        if (xOrigin != inst->hOrigin) {
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, OriginChange(inst->hOrigin, xOrigin));
            if (!EditorStillAlive(window, self)) return 0;
        }
    } else if (current == other) {
        if (xOrigin != yOrigin) {
            // While the parent hears the change it reads the owner's own payload.
            SetPaneCode(inst, 0);
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, OriginChange(yOrigin, xOrigin));
            if (!EditorStillAlive(window, self)) return 0;
        }
    }
    // The code is set before the notifications below, so that the parent, when it asks the owner
    // for details, is answered for the new pane.
    SetPaneCode(inst, code);
    // ShowHeadFoot reads this flag to give the focus back to the pane that had it last.
    if (code == 1) inst->flagsE &= (uint16_t)~FlagE_FooterLastFocus;
    else inst->flagsE |= FlagE_FooterLastFocus;
    HWND pane = code == 1 ? inst->headerPane : inst->footerPane;
    if (Live(pane)) {
        SendMessageA(pane, LX_SENDRULERDATA, 0, 0);
        if (!EditorStillAlive(window, self)) return 0;
    }
    NotifyParent(window, LXN_FONTSCHANGED, inst);
    if (!EditorStillAlive(window, self)) return 0;
    NotifyParent(window, LXN_CHARFORMATCHANGED, inst);
    return 0;
}

// A command from one of the two panes.
LRESULT PaneCommand(HWND window, EditInstance* inst, HWND sender, unsigned code, UINT notifyCode) {
    // A reference to the stored handle, so that the line below can fill it in while
    // CreateWindowExA has not yet returned the handle to CreateHeadFootPanes.
    HWND& kept = code == 1 ? inst->headerPane : inst->footerPane;
    if (!kept) kept = sender;  // a pane reports during its own creation
    if (notifyCode == LXN_SETFOCUS) return PaneFocus(window, inst, code, code == 1 ? 2 : 1);
    if (notifyCode == LXN_HSCROLLED) {
        HGLOBAL self = EditorInstanceHandle(window);
        // The origin is stored before the notice goes on to the parent; PaneFocus and ShowHeadFoot
        // later compare with this copy instead of asking the pane.
        int32_t origin = Live(kept) ? (int32_t)SendMessageA(kept, LX_GETHSCROLLORIGIN, 0, 0) : 0;
        if (!EditorStillAlive(window, self)) return 0;
        (code == 1 ? inst->headerHOrigin : inst->footerHOrigin) = origin;
    }
    return ForwardPaneNotify(window, inst, notifyCode);
}

}  // namespace

bool IsForwardedPaneCode(UINT code) {
    // Both ends of a pair are included: 20 and 22 are forwarded, 21 is not. The bounds are bytes,
    // so a code above 255 needs a wider type here.
    static const uint8_t ranges[][2] = {{1, 16},  {20, 20}, {22, 22}, {24, 30}, {32, 32}, {34, 37}, {39, 44},
                                        {46, 46}, {49, 50}, {52, 52}, {60, 61}, {64, 69}, {72, 82}, {86, 86},
                                        {89, 91}};
    for (const auto& r : ranges)
        if (code >= r[0] && code <= r[1]) return true;
    return false;
}

// Sends the pane the owner's settings as ordinary editor messages, in table order. Values are read
// from the instance while the table is built, before the first message goes out. The owner and the
// pane are both checked between messages, since handling one may destroy either.
void InitHeadFootPane(HWND owner, HWND pane, TextStore* ts, EditInstance* inst) {
    auto flag = [](uint16_t word, uint16_t bit) -> WPARAM { return (word & bit) ? 1 : 0; };
    // The viewport origin of the owner's output context.
    POINT origin = {0, 0};
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(owner);
    if (dc) {
        GetViewportOrgEx(dc, &origin);
        if (dc != inst->outputDC) ReleaseDC(owner, dc);
    }
    struct Step {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The order matters. Redrawing and word wrap are switched off first, so that the settings do
    // not each cause a repaint or a wrap; the real wrap setting follows when all others are in
    // place, and redrawing comes back after it. Clearing the modified state is last, so that the
    // setup itself does not count as a change. The field table is passed by pointer, so owner and
    // pane work on the same table.
    const Step steps[] = {
        {LX_SETFIELDTABLE, inst->fieldTableBytes, (LPARAM)ts->fieldTable},
        {WM_SETREDRAW, 0, 0},
        {LX_SETWORDWRAP, 0, 0},
        {LX_SETDISPLAYONLY, flag(inst->flagsD, FlagD_DisplayOnly), 0},
        {LX_SETREADONLYCARET, flag(inst->flagsD, FlagD_ReadOnlyCaret), 0},
        {LX_SETFREESCROLL, flag(inst->flagsD, FlagD_FreeScroll), 0},
        {LX_SETUNIT, inst->unitsPerInch, 0},
        {LX_SETDEFTABWIDTH, inst->defTabWidthUnits, 0},
        {LX_SETTEXTSIZE, 0, (LPARAM)MAKELONG(inst->textWidthUnits, inst->textHeightUnits)},
        {LX_SETMARGINS, 0, (LPARAM)MAKELONG(inst->leftMarginUnits, inst->topMarginUnits)},
        {LX_SETVIEWORIGIN, 0, (LPARAM)MAKELONG((uint16_t)origin.x, (uint16_t)origin.y)},
        {LX_SETGREYBACKGROUND, flag(inst->flagsA, FlagA_GreyBackground), 0},
        {LX_SETFIELDNAMESVISIBLE, flag(inst->flagsA, FlagA_FieldNamesShown), 0},
        {LX_SETFIELDVIEWFLAG, flag(inst->flagsD, FlagD_FieldViewFlag2), 0},
        {LX_SETFIELDSVISIBLE, flag(inst->flagsA, FlagA_FieldShading), 0},
        {LX_SETINVISIBLEFIELDSSHOWN, flag(inst->flagsA, FlagA_InvisibleFieldsShown), 0},
        {LX_SETHIDDENLINESSHOWN, flag(inst->flagsA, FlagA_HiddenLinesShown), 0},
        {LX_SETTABSVISIBLE, flag(inst->flagsA, FlagA_TabsShown), 0},
        {LX_SETRETURNSVISIBLE, flag(inst->flagsA, FlagA_ParaMarksShown), 0},
        {LX_SETSPACESVISIBLE, flag(inst->flagsA, FlagA_SpacesShown), 0},
        {LX_SETCLIENTVIEWFLAG, flag(inst->flagsA, FlagA_ClientViewFlag), 0},
        {LX_SETCUTONDELETE, flag(inst->flagsD, FlagD_CutOnDelete), 0},
        {LX_SETSCROLLTIP, flag(inst->flagsE, FlagE_ScrollTip), 0},
        {LX_SETFIELDBACKCOLOR, 0, (LPARAM)inst->fieldColor},  // only with a field brush, below
        {LX_SETPROTECTEDEDITABLE, flag(inst->flagsD, FlagD_ProtectedEditable), 0},
        {LX_SETOUTPUTFLAG, flag(inst->flagsD, FlagD_OutputFlag), 0},
        {LX_SETFILLCHAR, (uint8_t)inst->paraMarkChar, 0},
        {LX_SETPICTUREFRAME, flag(inst->flagsA, FlagA_PictureFrames), 0},
        {LX_SETWORDWRAP, flag(inst->flagsA, FlagA_WordWrap), 0},
        {WM_SETREDRAW, 1, 0},
        {LX_SETMODIFIED, 0, 0},
    };
    HGLOBAL self = EditorInstanceHandle(owner);
    for (const Step& s : steps) {
        // Without a field brush the owner has no field colour of its own to pass on.
        if (s.message == LX_SETFIELDBACKCOLOR && !inst->fieldBrush) continue;
        if (!IsWindow(pane)) return;
        SendMessageA(pane, s.message, s.wParam, s.lParam);
        if (!EditorStillAlive(owner, self)) return;
    }
}

// Creates the header, the footer and the bar between them, without placing them: that is left to
// LayoutHeadFootPanes. The owner is checked after each pane's creation and setup, because the new
// pane sends it notifications meanwhile.
void CreateHeadFootPanes(HWND owner, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint32_t style = kPaneStyle;
    if (inst->flagsC & FlagC_Style80) style |= LXS_STYLE80;
    if (inst->flagsD & FlagD_InputNotify) style |= LXS_INPUTNOTIFY;
    if (inst->flagsD & FlagD_Undo) style |= LXS_UNDO;
    // No position chosen yet; the first layout through ShowHeadFoot or EditSize then puts the
    // splitter in the middle.
    inst->splitterPos = -1;
    HGLOBAL self = EditorInstanceHandle(owner);
    HWND header = CreatePane(owner, kHeaderPaneId, style, heap);
    if (!EditorStillAlive(owner, self)) return;
    // Overwrites what PaneCommand may have stored during the creation, so a pane that failed late
    // does not leave a dead handle behind.
    inst->headerPane = Live(header) ? header : nullptr;
    if (inst->headerPane) InitHeadFootPane(owner, inst->headerPane, ts, inst);
    if (!EditorStillAlive(owner, self)) return;
    HWND footer = CreatePane(owner, kFooterPaneId, style, heap);
    if (!EditorStillAlive(owner, self)) return;
    inst->footerPane = Live(footer) ? footer : nullptr;
    if (inst->footerPane) InitHeadFootPane(owner, inst->footerPane, ts, inst);
    if (!EditorStillAlive(owner, self)) return;
    // A bar from an earlier call is used again.
    if (!Live(inst->paneBar)) {
        HINSTANCE module = (HINSTANCE)GetWindowLongPtrA(owner, GWLP_HINSTANCE);
        inst->paneBar = CreateWindowExA(0, "KV60ToolsPane", "", WS_CHILD | WS_BORDER, 0, 0, 0, 0, owner,
                                        (HMENU)(UINT_PTR)kPaneBarId, module, nullptr);
    }
}

// Places the panes in one batch and also shows them, through SWP_SHOWWINDOW. With a split of 100
// and a height of 300 the header covers 0 to 100, the bar 99 to 104 and the footer 103 to 300, so
// the bar overlaps each pane by one pixel row and hides their touching edges. SWP_NOZORDER makes
// the HWND_BOTTOM arguments ineffective.
void LayoutHeadFootPanes(HWND owner, EditInstance* inst, int width, int height) {
    (void)owner;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW;
    HDWP batch = BeginDeferWindowPos(3);
    if (!batch) return;
    int y = 0;
    int split = inst->splitterPos;
    if (Live(inst->headerPane)) {
        batch = DeferWindowPos(batch, inst->headerPane, HWND_BOTTOM, 0, 0, width, split, flags);
        y = split;
    }
    // A null batch means that an earlier step failed; the rest is then skipped.
    if (batch && Live(inst->paneBar)) {
        batch = DeferWindowPos(batch, inst->paneBar, HWND_BOTTOM, 0, y - 1, width, 5, flags);
        y += 3;
    }
    if (batch && Live(inst->footerPane)) {
        int rest = height - y;
        batch = DeferWindowPos(batch, inst->footerPane, HWND_BOTTOM, 0, y, width, rest > 0 ? rest : 0, flags);
    }
    if (batch) EndDeferWindowPos(batch);
}

// Answers 1 when the panes are in the wanted state, also if they were before, and 0 when the
// change is not possible or the window went away. Whatever lies over or is open in the text is
// closed before either change, so a field edit that cannot be stored keeps the panes as they are.
LRESULT ShowHeadFoot(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     int show) {
    if (!(inst->flagsE & FlagE_PanesAllowed)) return 0;
    HGLOBAL self = EditorInstanceHandle(window);
    // An open preview is closed first (the preview message toggles it).
    if (inst->preview && IsWindow(inst->preview)) {
        SendMessageA(window, LX_PREVIEW, 0, 0);
        if (!EditorStillAlive(window, self)) return 0;
    }
    // A field edited in place is stored and closed first.
    if ((inst->flagsB & FlagB_FieldEditing) &&
        !View().CommitFieldEditor(window, ts, inst, heap, sel, nullptr, (inst->flagsA & FlagA_WordWrap) ? 1 : 0))
        return 0;
    if (!EditorStillAlive(window, self)) return 0;
    if (!EndFieldEdit(window, ts, inst, heap)) return 0;
    LONG style = GetWindowLongA(window, GWL_STYLE);
    RECT screen;
    GetWindowRect(window, &screen);
    if (show) {
        // This return also protects savedStyle: a second pass would save the style with the bits
        // already removed, and hiding could not bring them back.
        if (inst->flagsE & FlagE_PanesShown) return 1;
        inst->flagsE |= FlagE_PanesShown;
        inst->savedStyle = (uint32_t)style & kPaneOwnerStyleMask;
        SetWindowLongA(window, GWL_STYLE, (LONG)((uint32_t)style & ~kPaneOwnerStyleMask));
        MoveToOwnRect(window, screen, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (!EditorStillAlive(window, self)) return 0;
        // The layout, which also shows the panes, is needed just when neither is visible yet.
        bool visible = (Live(inst->headerPane) && IsWindowVisible(inst->headerPane)) ||
                       (Live(inst->footerPane) && IsWindowVisible(inst->footerPane));
        if (!visible) {
            int width = screen.right - screen.left, height = screen.bottom - screen.top;
            if (inst->splitterPos <= 0 || inst->splitterPos > height - 4) inst->splitterPos = (int16_t)(height / 2);
            LayoutHeadFootPanes(window, inst, width, height);
        }
        // The pane reports the focus to the owner, and PaneFocus then records it as the pane being
        // edited.
        HWND to = (inst->flagsE & FlagE_FooterLastFocus) ? inst->footerPane : inst->headerPane;
        if (Live(to)) SetFocus(to);
        return 1;
    }
    if (!(inst->flagsE & FlagE_PanesShown)) return 1;
    bool bar = Live(inst->paneBar);
    HDWP batch = BeginDeferWindowPos(bar ? 3 : 2);
    // Has to be read before the next line clears the pane code; it decides which pane gets the
    // focus at the next showing.
    unsigned code = ActivePane(inst);
    inst->flagsE &= (uint16_t)~(FlagE_PanesShown | FlagE_PaneMask);
    if (code == 2) inst->flagsE |= FlagE_FooterLastFocus;
    else inst->flagsE &= (uint16_t)~FlagE_FooterLastFocus;
    // Puts back the bits taken away at showing; MoveToOwnRect below makes Windows compute the
    // frame from them.
    SetWindowLongA(window, GWL_STYLE, (LONG)((uint32_t)style | inst->savedStyle));
    const UINT hide = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW;
    HWND order[3] = {inst->headerPane, bar ? inst->paneBar : nullptr, inst->footerPane};
    for (HWND w : order)
        if (batch && Live(w)) batch = DeferWindowPos(batch, w, nullptr, 0, 0, 0, 0, hide);
    if (batch) EndDeferWindowPos(batch);
    MoveToOwnRect(window, screen, SWP_NOZORDER | SWP_FRAMECHANGED);
    if (!EditorStillAlive(window, self)) return 0;
    UpdateWindow(window);
    if (!EditorStillAlive(window, self)) return 0;
    SetFocus(window);
    if (!EditorStillAlive(window, self)) return 0;
    // The flag set above tells which pane was left. The parent saw that pane's origin, so it is
    // told the way back to the owner's: from 40 to 0 is a change of 40.
    int32_t paneOrigin = (inst->flagsE & FlagE_FooterLastFocus) ? inst->footerHOrigin : inst->headerHOrigin;
    if (paneOrigin != inst->hOrigin) {
        NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, OriginChange(paneOrigin, inst->hOrigin));
        if (!EditorStillAlive(window, self)) return 0;
    }
    // The parent's ruler, font and character displays still describe the pane, so they are
    // refreshed from the owner's text.
    NotifyCaretRulerData(window, ts, inst, heap);
    if (!EditorStillAlive(window, self)) return 0;
    NotifyParent(window, LXN_FONTSCHANGED, inst);
    if (!EditorStillAlive(window, self)) return 0;
    NotifyParent(window, LXN_CHARFORMATCHANGED, inst);
    return 1;
}

// Sorts a WM_COMMAND from a child by its id, the low word of wParam; other children are answered
// with 0.
LRESULT HeadFootCommand(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        WPARAM wParam, UINT code, HWND sender) {
    (void)ts; (void)heap; (void)sel;
    switch (LOWORD(wParam)) {
    case kHeaderPaneId: return PaneCommand(window, inst, sender, 1, code);
    case kFooterPaneId: return PaneCommand(window, inst, sender, 2, code);
    case kPaneBarId: {
        if (code != PANEN_MOVED || !Live(inst->paneBar)) return 0;
        RECT client;
        GetClientRect(window, &client);
        int width = client.right, height = client.bottom;
        HGLOBAL self = EditorInstanceHandle(window);
        // The position is a signed 16-bit value: a bar dragged above the top comes back negative
        // and is set to 1 below.
        int split = (int16_t)SendMessageA(inst->paneBar, PANEM_GETPOS, 0, 0);
        if (!EditorStillAlive(window, self)) return 0;
        if (split <= 0) split = 1;
        // Leaves room for the bar below the header: at a height of 400 the lowest position is 396.
        if (split > height - 4) split = height - 4;
        inst->splitterPos = (int16_t)split;
        LayoutHeadFootPanes(window, inst, width, height);
        return 0;
    }
    default: return 0;
    }
}

// The message carries the owner's id and handle instead of the pane's, with the code in the high
// word: id 5 and code 20 give 0x00140005. The parent's answer goes back to the pane. While the
// panes are hidden nothing is passed on.
LRESULT ForwardPaneNotify(HWND owner, EditInstance* inst, UINT code) {
    if (!(inst->flagsE & FlagE_PanesShown) || !IsForwardedPaneCode(code)) return 0;
    HWND parent = GetParent(owner);
    if (!parent) return 0;
    UINT id = (UINT)(GetWindowLongPtrA(owner, GWLP_ID) & 0xFFFF);
    return SendMessageA(parent, WM_COMMAND, (WPARAM)(id | (code << 16)), (LPARAM)owner);
}

// Gives the owner its frame and focus back without hiding the pane windows and without notifying
// the parent, unlike hiding through ShowHeadFoot. The last-focus flag is cleared too, so the next
// showing starts in the header.
void RestoreOwnerFrame(HWND window, EditInstance* inst) {
    if (!(inst->flagsE & FlagE_PanesShown)) return;
    LONG style = GetWindowLongA(window, GWL_STYLE);
    SetWindowLongA(window, GWL_STYLE, (LONG)((uint32_t)style | inst->savedStyle));
    inst->flagsE &= (uint16_t)~(FlagE_PanesShown | FlagE_PaneMask | FlagE_FooterLastFocus);
    RECT screen;
    GetWindowRect(window, &screen);
    // Taken before the move, because moving, painting and focusing send messages at once, and
    // their handling may destroy the window.
    HGLOBAL self = EditorInstanceHandle(window);
    MoveToOwnRect(window, screen, SWP_NOZORDER | SWP_FRAMECHANGED);
    if (!EditorStillAlive(window, self)) return;
    UpdateWindow(window);
    if (!EditorStillAlive(window, self)) return;
    SetFocus(window);
    if (!EditorStillAlive(window, self)) return;
    inst->flagsB |= FlagB_CaretWanted | FlagB_CaretExists;
    UpdateCaret(window, &inst->store, inst, inst->heap);
}
