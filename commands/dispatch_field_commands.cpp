// Handlers of the input-field command rows: the field at the caret, the
// fields of id lists, the view flags and committing the in-place field editor.
#include "commands/field_commands.h"
#include "commands/field_editor.h"
#include "editor/caret_line.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/view_update.h"
#include "store/edit_instance.h"

namespace {

// Bits 8 to 15 of wParam, shifted down: 0x2103 gives 0x21. The locate rows carry their search
// options there.
uint16_t HighByte(WPARAM w) { return (uint16_t)((w >> 8) & 0xFF); }

// Commits an open field editor, then finds the field and takes the caret to it.
template <class Find>
LRESULT LocateAndGo(const LxDispatchArgs& a, Find find) {
    // Shared by the wide and narrow locate rows; find supplies the search that fits the list's
    // width. The result is the id found, or 0 with the caret left where it was.
    EditInstance* inst = a.inst;
    // Taken before the commit, so that the check after it can tell whether the window still holds
    // the same editor. Without that check a destroyed instance would be read.
    HGLOBAL self = EditorInstanceHandle(a.window);
    // The commit comes before the search because storing the edited text can change the caret's
    // line, and the search starts from the caret. A commit that fails ends the command with 0.
    if (!CommitFieldEditor(a.window, a.store, inst, inst->heap, a.selection, nullptr, 1)) return 0;
    if (!EditorStillAlive(a.window, self)) return 0;
    uint16_t column = 0;
    uint32_t line = 0;
    uint16_t id = find(HighByte(a.wParam), &column, &line);
    if (id) GotoLine(a.window, a.store, inst, inst->heap, a.selection, nullptr, column, line);
    return id;
}

}  // namespace

// The null printer makes the field command fall back on the instance's own printer metrics. A
// result of -1 means there is no width to report.
LRESULT LxOnGetFieldWidth(const LxDispatchArgs& a) {
    return FieldWidthGet(a.window, a.store, a.inst, a.inst->heap, nullptr);
}

// The closing 1 marks the width as document units, which are converted to printer pixels before
// they are stored.
LRESULT LxOnSetFieldWidth(const LxDispatchArgs& a) {
    return FieldWidthSet(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint16_t)a.wParam, 1);
}

// lParam is a byte list whose first entry is the count: 2, 9, 12 names the ids 9 and 12. The row
// answers 0 whether or not a field matched.
LRESULT LxOnSetFieldWidthsNarrow(const LxDispatchArgs& a) {
    FieldWidthSetByIdNarrow(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (const uint8_t*)a.lParam,
                            (uint16_t)a.wParam, 1);
    return 0;
}

// The same command with 16-bit list entries, the count again first.
LRESULT LxOnSetFieldWidths(const LxDispatchArgs& a) {
    FieldWidthSetById(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (const uint16_t*)a.lParam,
                      (uint16_t)a.wParam, 1);
    return 0;
}

// The deletion itself does not repaint. A nonzero high byte of wParam asks for that here, and the
// result stays that of the deletion even when the window has gone meanwhile.
LRESULT LxOnDeleteField(const LxDispatchArgs& a) {
    HGLOBAL self = EditorInstanceHandle(a.window);
    int done = FieldDeleteCurrent(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr);
    if (HighByte(a.wParam) && EditorStillAlive(a.window, self)) RepaintView(a.window, a.inst, 0);
    return done;
}

LRESULT LxOnGetFieldFlags(const LxDispatchArgs& a) {
    return FieldFlagsGet(a.window, a.store, a.inst, a.inst->heap);
}

// The three property rows differ just in the merge mode: replace the template bits, set bits, or
// clear bits. Each passes the low word of wParam as the value.
static LRESULT PropsSet(const LxDispatchArgs& a, int mode) {
    return FieldPropsSet(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (uint16_t)a.wParam, mode);
}
LRESULT LxOnSetFieldProps(const LxDispatchArgs& a) { return PropsSet(a, kFieldFlagsTemplate); }
LRESULT LxOnSetFieldProps1(const LxDispatchArgs& a) { return PropsSet(a, kFieldFlagsSet); }
LRESULT LxOnSetFieldProps2(const LxDispatchArgs& a) { return PropsSet(a, kFieldFlagsClear); }

// lParam is the 16-bit id list. The caller picks which part of wParam is the flag value, since the
// rows do not pack it alike.
static LRESULT Scan(const LxDispatchArgs& a, uint16_t value, int mode) {
    return FieldScan(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (const uint16_t*)a.lParam, value,
                     mode);
}
LRESULT LxOnFieldScan(const LxDispatchArgs& a) { return Scan(a, (uint16_t)a.wParam, kFieldFlagsTemplate); }
// The value comes from the high byte, so wParam 0x2000 sets flag bits 0x0020.
LRESULT LxOnFieldScan1(const LxDispatchArgs& a) { return Scan(a, HighByte(a.wParam), kFieldFlagsSet); }
LRESULT LxOnFieldScan2(const LxDispatchArgs& a) { return Scan(a, HighByte(a.wParam), kFieldFlagsClear); }

static LRESULT ScanNarrow(const LxDispatchArgs& a, uint16_t value, int mode) {
    return FieldScanNarrow(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, (const uint8_t*)a.lParam,
                           value, mode);
}
LRESULT LxOnFieldScanNarrow(const LxDispatchArgs& a) { return ScanNarrow(a, HighByte(a.wParam), kFieldFlagsTemplate); }
LRESULT LxOnFieldScanNarrow1(const LxDispatchArgs& a) { return ScanNarrow(a, HighByte(a.wParam), kFieldFlagsSet); }
LRESULT LxOnFieldScanNarrow2(const LxDispatchArgs& a) { return ScanNarrow(a, (uint16_t)a.wParam, kFieldFlagsClear); }

LRESULT LxOnLocateField(const LxDispatchArgs& a) {
    return LocateAndGo(a, [&](uint16_t options, uint16_t* column, uint32_t* line) {
        return FieldLocate(a.window, a.store, a.inst, a.inst->heap, (const uint16_t*)a.lParam, column, line,
                           options);
    });
}

LRESULT LxOnLocateFieldNarrow(const LxDispatchArgs& a) {
    return LocateAndGo(a, [&](uint16_t options, uint16_t* column, uint32_t* line) {
        return (uint16_t)FieldLocateNarrow(a.window, a.store, a.inst, a.inst->heap, (const uint8_t*)a.lParam, column,
                                           line, options);
    });
}

// A null lParam copies nothing and just returns the size, so a caller can ask first and allocate
// the buffer afterwards.
LRESULT LxOnGetFieldData(const LxDispatchArgs& a) {
    return FieldDataGet(a.store, a.inst, a.inst->heap, (char*)a.lParam);
}

LRESULT LxOnGetFieldDataLen(const LxDispatchArgs& a) { return FieldDataLength(a.store, a.inst, a.inst->heap); }

LRESULT LxOnFillField(const LxDispatchArgs& a) {
    return FieldFillChar(a.window, a.store, a.inst, a.inst->heap, (uint8_t)(a.wParam & 0xFF));
}

LRESULT LxOnGetFieldAttrByte(const LxDispatchArgs& a) {
    return FieldAttrByteGet(a.window, a.store, a.inst, a.inst->heap);
}

LRESULT LxOnSetFieldAttrByte(const LxDispatchArgs& a) {
    return FieldAttrByteSet(a.window, a.store, a.inst, a.inst->heap, (uint8_t)(a.wParam & 0xFF));
}

LRESULT LxOnSetFieldNamesVisible(const LxDispatchArgs& a) {
    SetFieldNamesVisible(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, a.wParam != 0);
    return 0;
}

LRESULT LxOnSetFieldViewFlag(const LxDispatchArgs& a) {
    SetFieldViewFlag(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, a.wParam != 0);
    return 0;
}

// The result is that of the commit: 0 means the editor could not be closed.
LRESULT LxOnCommitFieldEdit(const LxDispatchArgs& a) {
    return CommitFieldEditor(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, a.wParam != 0);
}

