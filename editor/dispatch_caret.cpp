// Handlers of the caret-line rows: the caret line's text, length,
// characters and flags, the page break after it, the caret placed on a line
// or at either end of the document, a new line opened after the caret line,
// and the caret line y shifted by the in-place field editor.
#include "editor/caret_line.h"
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/view_update.h"
#include "store/style_runs.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/text_store.h"

namespace {

// The caret line's flags, or 0 when it cannot be read.
uint16_t CaretLineFlags(const LxDispatchArgs& a) {
    TextLine line;
    EditInstance* inst = a.inst;
    if (!ReadLine(a.store, inst, inst->heap, inst->caretLine.block, inst->caretLine.offset, &line)) return 0;
    return line.flags;
}

// Sets or clears a flag of the caret line: false when it cannot be read.
bool SetCaretLineFlag(const LxDispatchArgs& a, uint16_t flag, bool on) {
    EditInstance* inst = a.inst;
    TextLine* line = LineCacheGet(a.store, inst->heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!line) return false;
    if (on) line->flags |= flag;
    else line->flags &= (uint16_t)~flag;
    return true;
}

// Moves the in-place field editor window by (dx, dy) in its parent's client
// coordinates, its size unchanged.
void MoveFieldEditor(EditInstance* inst, int32_t dx, int32_t dy) {
    HWND editor = inst->fieldEditor;
    if (!editor || !IsWindow(editor)) return;
    RECT r;
    if (!GetWindowRect(editor, &r)) return;
    MapWindowPoints(nullptr, GetParent(editor), (POINT*)&r, 2);
    SetWindowPos(editor, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT LxOnOverwriteAtCaret(const LxDispatchArgs& a) {
    return OverwriteAtCaret(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr,
                            (const uint8_t*)a.lParam, (uint16_t)(a.wParam & 0xFFFF));
}

LRESULT LxOnGetLineText(const LxDispatchArgs& a) {
    return GetLineText(a.store, a.inst, a.inst->heap, (char*)a.lParam, (uint16_t)(a.wParam & 0xFFFF), 0);
}

LRESULT LxOnGetLineTextFromCaret(const LxDispatchArgs& a) {
    return GetLineText(a.store, a.inst, a.inst->heap, (char*)a.lParam, (uint16_t)(a.wParam & 0xFFFF),
                       a.inst->caretColumn);
}

LRESULT LxOnGetLineLength(const LxDispatchArgs& a) {
    return GetLineLength(a.store, a.inst, a.inst->heap, (uint32_t)a.lParam);
}

LRESULT LxOnGetCaretChars(const LxDispatchArgs& a) { return GetCaretChars(a.store, a.inst, a.inst->heap); }

LRESULT LxOnGetPageBreak(const LxDispatchArgs& a) { return GetPageBreakFlag(a.store, a.inst, a.inst->heap); }

LRESULT LxOnTogglePageBreak(const LxDispatchArgs& a) {
    return TogglePageBreak(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
}

LRESULT LxOnSetAllLineEnds(const LxDispatchArgs& a) {
    SetAllLineEnds(a.window, a.store, a.inst, a.inst->heap, (uint32_t)a.wParam);
    return 0;
}

LRESULT LxOnOpenLineAfterCaret(const LxDispatchArgs& a) {
    return OpenLineAfterCaretLine(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
}

LRESULT LxOnGotoLine(const LxDispatchArgs& a) {
    return GotoLine(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint16_t)(a.wParam & 0xFFFF),
                    (uint32_t)a.lParam);
}

LRESULT LxOnGotoDocStart(const LxDispatchArgs& a) {
    return CaretJumpMsg(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, 1);
}

LRESULT LxOnGotoDocEnd(const LxDispatchArgs& a) {
    return CaretJumpMsg(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, 0);
}

// ---- Flags of the caret line.
// Non-zero: the caret line becomes editable; 0: protected. Nothing else
// changes.
LRESULT LxOnSetLineFlag1000(const LxDispatchArgs& a) {
    SetCaretLineFlag(a, LineProtected, a.wParam == 0);
    return 0;
}
LRESULT LxOnGetLineFlag1000(const LxDispatchArgs& a) { return (CaretLineFlags(a) & LineProtected) ? 0 : 1; }

// The flag, then pagination restarts at the caret line.
LRESULT LxOnSetLineFlag2000(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    if (SetCaretLineFlag(a, LineFlag2000, a.wParam != 0))
        SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                         inst->caretLine.offset);
    return 0;
}
LRESULT LxOnGetLineFlag2000(const LxDispatchArgs& a) { return (CaretLineFlags(a) & LineFlag2000) ? 1 : 0; }
LRESULT LxOnGetLineEndsPara(const LxDispatchArgs& a) { return (CaretLineFlags(a) & LineHardEnd) ? 1 : 0; }
LRESULT LxOnGetLineSoftBreak(const LxDispatchArgs& a) { return (CaretLineFlags(a) & LineContinues) ? 1 : 0; }

// The in-place field editor's height changed: the caret line y follows (not
// below 0), the field editor moves by what was applied, the view repaints.
LRESULT LxOnMoveFieldEditor(const LxDispatchArgs& a) {
    EditInstance* inst = a.inst;
    int32_t old = inst->caretLineY;
    int64_t y = (int64_t)old + (int32_t)a.wParam;
    if (y < 0) y = 0;
    if (y > INT32_MAX) y = INT32_MAX;
    inst->caretLineY = (int32_t)y;
    if (inst->flagsB & FlagB_FieldEditing) MoveFieldEditor(inst, 0, inst->caretLineY - old);
    RepaintView(a.window, inst, 0);
    return 0;
}

// The document's line count, its last line included.
LRESULT LxOnGetLineCount(const LxDispatchArgs& a) { return (LRESULT)DocLineCount(a.inst); }

// The caret's page and the page count kept by pagination and the caret motions.
LRESULT LxOnGetPages(const LxDispatchArgs& a) {
    return (LRESULT)(uint32_t)(a.inst->caretPage | ((uint32_t)a.inst->pageCount << 16));
}
