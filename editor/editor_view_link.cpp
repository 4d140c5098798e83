// The editor's routines behind the view link, installed when the editor's
// classes are registered.
#include "editor/editor_view_link.h"
#include "commands/field_commands.h"
#include "commands/field_editor.h"
#include "commands/selection_edit.h"
#include "editor/caret_display.h"
#include "editor/caret_line.h"
#include "editor/draw_prims.h"
#include "editor/head_foot.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/object_frame.h"
#include "editor/page_format.h"
#include "editor/redraw.h"
#include "editor/scroll.h"
#include "editor/view_update.h"
#include "print/preview_window.h"

namespace {

// The owner editor adds a new field-table entry to its size and to its
// panes' sizes.
void GrowOwnerFieldTable(HWND owner, uint32_t bytes) {
    // The size is changed through a message, so the owner's own window procedure locks its
    // instance and works on it. SendMessageA returns after the owner has handled it, so the new
    // size is in force when the caller goes on. A null or destroyed owner is skipped.
    if (owner && IsWindow(owner)) SendMessageA(owner, LX_GROWFIELDTABLE, bytes, 0);
}

// The table lets code call the editor's routines through pointers instead of naming them;
// ShowHeadFoot, for example, reaches CommitFieldEditor through View(). The entries must stand in
// the order in which ViewLink declares its members, and a member left out would be null.
const ViewLink kEditorView = {
    .NotifyParent = {NotifyParent},
    .EditorInstanceHandle = EditorInstanceHandle,
    .EditorStillAlive = EditorStillAlive,
    .ProgressBegin = ProgressBegin,
    .ProgressUpdate = ProgressUpdate,
    .ProgressEnd = ProgressEnd,
    .UpdateStatusFields = UpdateStatusFields,
    .RepaintView = RepaintView,
    .NoOpHook = NoOpHook,
    .RepaintPreview = RepaintOpenPreview,
    .UpdateCaret = UpdateCaret,
    .SetCaretGeometry = SetCaretGeometry,
    .BringCaretLineBack = BringCaretLineBack,
    .CalcViewTopLine = CalcViewTopLine,
    .GotoLine = GotoLine,
    .KeepCaretColumnVisible = KeepCaretColumnVisible,
    .UpdateVScrollPos = UpdateVScrollPos,
    .UpdateHScrollPos = UpdateHScrollPos,
    .ClearSelRanges = ClearSelRanges,
    .DeleteSelection = DeleteSelection,
    .DocumentFormatInit = DocumentFormatInit,
    .SetPageBodyHeight = SetPageBodyHeight,
    .SetReformatStart = SetReformatStart,
    .CreateHeadFootPanes = CreateHeadFootPanes,
    .RestoreOwnerFrame = RestoreOwnerFrame,
    .GrowOwnerFieldTable = GrowOwnerFieldTable,
    .GetBackgroundBrush = GetBackgroundBrush,
    .ObjFrameCalc = ObjFrameCalc,
    .CommitFieldEditor = CommitFieldEditor,
    .FieldReformat = FieldReformat,
    .FitFieldEditorHeight = FitFieldEditorHeight,
    .FitFieldEditorWidth = FitFieldEditorWidth,
};

}  // namespace

// The table is static, so the address that RegisterEditorClasses hands to SetViewLink stays valid
// until UnregisterEditorClasses replaces it with null.
const ViewLink& EditorViewLink() { return kEditorView; }
