// Keyboard input: each virtual key the editor handles runs its command with
// the modifiers read from the keyboard state; typed characters go into the
// text, onto an object or into an input field.
#include "editor/key_input.h"
#include "commands/clipboard.h"
#include "commands/delete.h"
#include "commands/field_commands.h"
#include "commands/field_editor.h"
#include "commands/selection_edit.h"
#include "commands/undo.h"
#include "editor/caret_display.h"
#include "editor/caret_line.h"
#include "editor/caret_motion.h"
#include "editor/line_paint.h"
#include "editor/notify.h"
#include "editor/view_helpers.h"
#include "editor/view_update.h"
#include "store/edit_instance.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/typing.h"
#include "store/view_link.h"

namespace {

// Turns key-down, typed-character and Alt-key messages into editor commands. EditKeyDown runs
// EditKeyCommand, which picks a handler by virtual key; a handled key leads to a caret and status
// refresh, a failed one to a notification to the parent. Home and End work from a snapshot of the
// caret taken before the move, so that the selection can be redrawn from the old position to the
// new one. The handlers change the shared EditInstance and EditSelection directly. A parent may
// destroy the editor while it handles a notification, so code that goes on afterwards first asks
// EditorStillAlive. Typed characters arrive separately in EditChar, which chooses their target by
// the kind of item at the caret.
bool Down(int key) { return GetKeyState(key) < 0; }
bool DisplayOnly(const EditInstance* inst) { return (inst->flagsD & FlagD_DisplayOnly) != 0; }
bool Ready(const EditInstance* inst) { return (inst->flagsB & FlagB_DocReady) != 0; }
bool FieldEditorOpen(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }
bool HasSelection(const EditInstance* inst) { return (inst->flagsB & FlagB_Selection) != 0; }
void Beep() { MessageBeep(0); }

// Shift as the navigation keys read it: up in display-only mode without the
// display-only caret.
bool NavShift(const EditInstance* inst) {
    // A held Shift is reported as up here, so Home and End then move without setting an anchor or
    // extending a selection.
    if (DisplayOnly(inst) && !(inst->flagsD & FlagD_ReadOnlyCaret)) return false;
    return Down(VK_SHIFT);
}

// The character TranslateMessage made from the key is not typed as well.
void SwallowChar(HWND window) {
    MSG m;
    // PeekMessage returns at once when no WM_CHAR is waiting, so a key that made no character is
    // no special case. Without the removal, Tab or Return would reach EditChar as character 9 or
    // 13 after its command had already run.
    PeekMessageA(&m, window, WM_CHAR, WM_CHAR, PM_REMOVE);
}

// Callers that go on to repaint the whole view pass repaint as false, which avoids painting it
// twice.
void DropSelection(HWND window, EditInstance* inst, EditSelection* sel, bool repaint) {
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    ClearSelRanges(window, inst, sel, 0);
    if (repaint) RepaintView(window, inst, 0);
}

// Only the caret end is written. The anchor stays where ClampAndAnchor or an earlier selection
// left it, so the selection always runs from there to the caret.
void CaretEndAtCaret(EditInstance* inst, EditSelection* sel) {
    sel->first.caretColumn = inst->caretColumn;
    sel->first.caretLine = inst->caretLineNumber;
}

// Delete and Backspace with a selection: Shift against the delete-without-
// clipboard setting chooses between deleting and cutting.
int16_t CutOrDelete(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer) {
    bool shift = Down(VK_SHIFT);
    bool noClip = (inst->flagsD & FlagD_CutOnDelete) != 0;
    int ok;
    // Deletes when exactly one of the two is true. With FlagD_CutOnDelete set, the plain key
    // deletes and Shift cuts; with it clear, the plain key cuts and Shift deletes.
    if (shift != noClip) {
        int cancelled = 0;
        ok = DeleteSelection(window, ts, inst, heap, sel, printer, 1, 1, &cancelled);
    } else {
        ok = CutSelection(window, ts, inst, heap, sel, printer, 1);
    }
    return ok ? KEY_HANDLED : KEY_FAILED;
}

// The selection (or the picture at the caret) copied to the clipboard.
bool CopyToClipboard(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer) {
    // All handles start as null, so a format that CopySelection does not fill in is passed on as
    // null and not as a stray value.
    HGLOBAL text = nullptr, native = nullptr, rtf = nullptr, mfp = nullptr, dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (!CopySelection(window, ts, inst, heap, sel, printer, &text, &native, &rtf, &bitmap, &mfp, &dib, 1))
        return false;
    // Native comes before text here, while CopySelection fills text before native. Both are
    // HGLOBAL, so a swapped pair would still compile.
    SetClipboardBlocks(window, inst, native, text, rtf, bitmap, mfp, dib);
    UpdateStatusFields(window, inst);
    return true;
}

// Looks the line up from the instance's current caret reference, so a call made after a caret move
// reads the new line. Callers must not use the line when this returns false.
bool ReadCaretLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line) {
    return ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, line);
}

// With Shift: the column kept within the caret line's text (the snapshot
// following) and the anchor set at the caret when nothing is selected yet.
void ClampAndAnchor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, CaretSnapshot* snapshot) {
    TextLine line;
    if (!ReadCaretLine(ts, inst, heap, &line)) return;
    // The caret may stand beyond the text. At column 12 in a line whose UsedLen is 8, it is pulled
    // back to 8 and caretX is recomputed to match.
    if (inst->caretColumn > line.UsedLen) {
        inst->caretColumn = line.UsedLen;
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line,
                                  inst->caretColumn);
        // The snapshot was taken before this correction. It is the old position given to
        // InvertSelectionChange, so it has to name the same column as the anchor set below.
        snapshot->column = inst->caretColumn;
        snapshot->caretX = inst->caretX;
    }
    // A selection that already exists keeps its anchor, so repeated Shift moves grow or shrink it
    // from the same point.
    if (!HasSelection(inst)) {
        sel->first.anchorColumn = inst->caretColumn;
        sel->first.anchorLine = inst->caretLineNumber;
        ClearSelRanges(window, inst, sel, 1);
    }
}

// The end of Home and End: the view kept around the caret column, the
// selection extended or dropped, the parent told of a horizontal scroll.
void FinishLineKey(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, CaretSnapshot* snapshot, bool shift) {
    // Saved first because KeepCaretColumnVisible may change hOrigin; the difference decides how
    // much has to be redrawn.
    int32_t oldOrigin = inst->hOrigin;
    KeepCaretColumnVisible(inst);
    // A changed origin shifts the whole picture, so the view is repainted in full. With the origin
    // unchanged, Shift only needs the stretch between the snapshot and the caret inverted.
    if (inst->hOrigin != oldOrigin) {
        if (shift) CaretEndAtCaret(inst, sel);
        else if (HasSelection(inst)) DropSelection(window, inst, sel, false);
        if (view::MayDraw(inst)) {
            // Fetched before the notification, for comparison afterwards. If the editor is gone,
            // inst must not be touched again, not even for the scroll bar update at the end.
            HGLOBAL self = EditorInstanceHandle(window);
            RepaintView(window, inst, 0);
            // The distance is old minus new and travels as an unsigned value. A move from 0 to 40
            // gives -40, sent as 0xFFFFFFD8, so the receiver has to read it as signed.
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAlive(window, self)) return;
        }
    } else if (shift) {
        CaretEndAtCaret(inst, sel);
        InvertSelectionChange(window, ts, inst, heap, sel, printer, snapshot, 0, SELSHOW_MOTION);
    } else if (HasSelection(inst)) {
        DropSelection(window, inst, sel, true);
    }
    UpdateHScrollPos(window, inst);
}

void LineStart(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               const PrinterInfo* printer, CaretSnapshot* snapshot) {
    bool shift = NavShift(inst);
    // Must come before the caret moves, or a new selection would be anchored at the line start and
    // be empty.
    if (shift) ClampAndAnchor(window, ts, inst, heap, sel, printer, snapshot);
    TextLine line;
    if (!ReadCaretLine(ts, inst, heap, &line)) return;
    CaretHomeInLine(window, ts, inst, heap, sel, printer, inst->caretLine.block, inst->caretLine.offset, &line);
    FinishLineKey(window, ts, inst, heap, sel, printer, snapshot, shift);
}

void LineEnd(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             const PrinterInfo* printer, CaretSnapshot* snapshot) {
    bool shift = NavShift(inst);
    TextLine line;
    if (!ReadCaretLine(ts, inst, heap, &line)) return;
    // Unlike LineStart, no ClampAndAnchor call comes first; CaretToLineEnd itself receives the
    // snapshot and the Shift state, as -1 or 0.
    CaretToLineEnd(window, ts, inst, heap, sel, snapshot, printer, inst->caretLine.block, inst->caretLine.offset,
                   &line, shift ? -1 : 0);
    FinishLineKey(window, ts, inst, heap, sel, printer, snapshot, shift);
}

// Shift+Ctrl+Home and End select only across lines of the caret's own
// kind: false (after a beep) when a line of another kind lies between.
bool SpanAllowed(TextStore* ts, EditInstance* inst, PagedHeap* heap, bool up) {
    BlockRef at = inst->caretLine;
    TextLine line;
    for (;;) {
        if (!ReadLine(ts, inst, heap, at.block, at.offset, &line)) return true;
        if (up) {
            BlockRef first = FirstLineRef(ts, inst, heap);
            // The edge test comes before the kind tests, so the first line is accepted whatever
            // its kind.
            if (at.block == first.block && at.offset == first.offset) return true;
            // Going up, kind 3 ends the walk as allowed, and kinds 0 and 2 are passed through.
            // Kinds 0, 2, 3 in that order give true; 0 followed by 1 gives false, unless the line
            // of kind 1 is the document's first.
            if (line.kind == 3) return true;
            if (line.kind != 0 && line.kind != 2) return false;
            at = BlockRef{line.prevBlock, line.prevOffset};
        } else {
            if (IsLastLine(at.block, at.offset)) return true;
            // This looks at the item at the caret, not at the line being walked, so it gives the
            // same answer in every round. Kind 2 refuses in the first round unless the caret line
            // is already the last.
            if (inst->caretItemKind == 2) return false;
            // Going down, kind 1 takes the part that kind 3 has on the way up.
            if (line.kind == 1) return true;
            if (line.kind != 0 && line.kind != 2) return false;
            at = BlockRef{line.nextBlock, line.nextOffset};
        }
    }
}

void DocumentEdge(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, CaretSnapshot* snapshot, bool toEnd) {
    bool shift = NavShift(inst);
    if (shift) {
        ClampAndAnchor(window, ts, inst, heap, sel, printer, snapshot);
        // SpanAllowed starts from inst->caretLine, so it has to run before the caret jumps to the
        // edge. Its parameter means upwards, hence the negation.
        if (!SpanAllowed(ts, inst, heap, !toEnd)) {
            Beep();
            return;
        }
    }
    // The origin as the key found it, so a horizontal scroll made by the caret calls below is
    // included in the distance reported to the parent.
    int32_t oldOrigin = snapshot->hOrigin;
    if (toEnd) {
        CaretToDocEnd(window, ts, inst, heap, sel, printer);
    } else {
        CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
        TextLine first;
        // The document may begin with lines that are not visible. The caret then moves on to the
        // nearest visible line below them.
        if (ReadCaretLine(ts, inst, heap, &first) && !LineIsVisible(inst, &first)) {
            uint16_t b = 0, o = 0;
            // Line number and page are stepped as copies. The caret fields are assigned only on
            // success, so the three stay consistent when no visible line is found.
            uint32_t number = inst->caretLineNumber;
            int16_t page = (int16_t)inst->caretPage;
            if (StepVisibleLine(ts, inst, heap, &b, &o, &number, &page, 1)) {
                inst->caretLine = BlockRef{b, o};
                inst->caretLineNumber = number;
                inst->caretPage = (uint16_t)page;
                // In free mode the top line is tied to the caret line here, so the view does not
                // start at a line that isn't shown.
                if (view::FreeMode(inst)) {
                    inst->topLine = inst->caretLine;
                    inst->topLineNumber = inst->caretLineNumber;
                }
                TextLine line;
                if (ReadCaretLine(ts, inst, heap, &line)) {
                    // In an empty plain field the caret goes to column 1, otherwise to 0. caretX
                    // is computed from this column and so has to follow it.
                    inst->caretColumn = IsEmptyPlainField(ts, heap, &line) ? 1 : 0;
                    inst->caretX = CalcCaretX(ts, inst, heap, printer, b, o, &line, inst->caretColumn);
                    TextLine* cached = LineCacheGet(ts, heap, inst, b, o);
                    if (cached) SyncCaretFormat(window, ts, inst, heap, sel, printer, cached, b, o, 1, 0);
                }
            }
        }
    }
    // The caret has its final line and column only now, after any step past hidden lines. Dropping
    // the selection needs no repaint of its own, because the whole view is repainted below.
    if (shift) CaretEndAtCaret(inst, sel);
    else if (HasSelection(inst)) DropSelection(window, inst, sel, false);
    KeepCaretColumnVisible(inst);
    if (view::MayDraw(inst)) {
        RepaintView(window, inst, 0);
        if (inst->hOrigin != oldOrigin) {
            HGLOBAL self = EditorInstanceHandle(window);
            NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAlive(window, self)) return;
        }
        NoOpHook(window, ts, inst, heap);
        UpdateHScrollPos(window, inst);
    }
    // Runs even when drawing is not allowed, unlike the horizontal update above.
    UpdateVScrollPos(window, inst);
}

// Return after its field-editor test: on text the line is split.
int16_t ReturnKey(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint16_t kind, bool shift) {
    int16_t result = KEY_HANDLED;
    HGLOBAL self = EditorInstanceHandle(window);
    // Display-only mode does nothing but still reaches SwallowChar below. Kinds 5, 7, 8 and 9, and
    // plain text in an editor that isn't ready, match no branch and count as handled too.
    if (DisplayOnly(inst)) {
    } else if (kind == 6) {
        NotifyParent(window, LXN_DBLCLICK, inst);
    } else if (kind >= 10) {
        NotifyParent(window, LXN_FIELDDBLCLK, inst);
    } else if (kind < 5 && Ready(inst)) {
        if (HasSelection(inst)) DropSelection(window, inst, sel, true);
        if (!TextSplitLine(window, ts, inst, heap, sel, printer, 1, 1, 1, shift ? 0 : 1)) result = KEY_FAILED;
    }
    // The calls above may run code in the parent, so the message queue is searched only for an
    // editor that still exists.
    if (EditorStillAlive(window, self)) SwallowChar(window);
    return result;
}

int16_t TabKey(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               const PrinterInfo* printer, uint16_t kind) {
    if (DisplayOnly(inst)) {
        SwallowChar(window);
        return KEY_HANDLED;
    }
    bool shift = Down(VK_SHIFT);
    int16_t result = KEY_HANDLED;
    // Set before either branch. Paths that run to the end clear it again there; the early returns
    // below leave it set for the key-up.
    inst->flagsB |= FlagB_NotifyHeld;
    if (Down(VK_CONTROL)) {
        if (FieldEditorOpen(inst)) {
            int changed = 0;
            // The text is stored before the search, but the field editor is closed only once
            // FieldLocate has found a target. When there is none, it stays open.
            if (!StoreFieldEditorText(window, ts, inst, heap, sel, printer, &changed)) return KEY_HANDLED;
            uint16_t column = 0;
            uint32_t line = 0;
            if (FieldLocate(window, ts, inst, heap, nullptr, &column, &line, shift ? 0x16 : 0x17)) {
                CloseFieldEditor(window, ts, inst, heap, printer, 1);
                DrawFieldText(window, ts, inst, heap, sel, printer, 1, changed);
                GotoLine(window, ts, inst, heap, sel, printer, column, line);
                // SendMessage delivers the space before this function returns. Once it reaches
                // EditChar, a caret on an item kind above 7 gets a field editor opened, so editing
                // carries on in the field just reached.
                if (inst->caretItemKind != 2) SendMessageA(window, WM_CHAR, ' ', 0);
            }
            return KEY_HANDLED;  // the key-up releases the hold
        }
        uint16_t column = 0;
        uint32_t line = 0;
        if (FieldLocate(window, ts, inst, heap, nullptr, &column, &line, shift ? 0x16 : 0x17))
            GotoLine(window, ts, inst, heap, sel, printer, column, line);
    } else {
        if (FieldEditorOpen(inst)) return KEY_HANDLED;  // the key-up releases the hold
        // Only an unshifted Tab on kinds below 5 inserts a tab. Shift+Tab without Ctrl, other
        // kinds and an editor that isn't ready beep.
        if (Ready(inst) && kind < 5 && !shift) {
            if (HasSelection(inst)) DropSelection(window, inst, sel, true);
            if (!InsertTab(window, ts, inst, heap, sel, printer, 1, 1)) result = KEY_FAILED;
        } else {
            Beep();
        }
    }
    inst->flagsB &= (uint16_t)~FlagB_NotifyHeld;
    SwallowChar(window);
    return result;
}

int16_t InsertKey(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint16_t kind) {
    bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    // Shift is tested before Ctrl, so Shift+Ctrl+Insert pastes in an editable editor. In
    // display-only mode it falls through to the Ctrl branch and copies, if the display-only caret
    // is on.
    if (shift && !DisplayOnly(inst)) {
        if (!Ready(inst)) return KEY_HANDLED;
        return ClipboardPaste(window, ts, inst, heap, sel, printer) ? KEY_HANDLED : KEY_FAILED;
    }
    if (ctrl) {
        if (!Ready(inst) || (DisplayOnly(inst) && !(inst->flagsD & FlagD_ReadOnlyCaret))) return KEY_HANDLED;
        // Kind 6 passes without a selection because CopyToClipboard can take the picture at the
        // caret.
        if (!HasSelection(inst) && kind != 6) {
            NotifyParent(window, LXN_NOTHINGSELECTED, inst);
            return KEY_HANDLED;
        }
        return CopyToClipboard(window, ts, inst, heap, sel, printer) ? KEY_HANDLED : KEY_FAILED;
    }
    if (shift) return KEY_HANDLED;  // display-only: Shift alone does nothing
    if (!Ready(inst) || DisplayOnly(inst)) return KEY_HANDLED;
    // The mode is only reported, not switched here. The value sent is the masked flag bit, so test
    // it for zero or nonzero and not for 1.
    NotifyParent(window, LXN_INSERTMODE, inst, inst->flagsA & FlagA_InsertMode);
    return KEY_HANDLED;
}

int16_t DeleteKey(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint16_t kind) {
    if (DisplayOnly(inst)) return KEY_HANDLED;
    // A selection is dealt with before the kind and modifier tests, so Shift+Delete works on it.
    // Without a selection, Shift or Ctrl makes Delete do nothing.
    if (HasSelection(inst)) return CutOrDelete(window, ts, inst, heap, sel, printer);
    if (!Ready(inst) || !(kind < 5 || kind == 6)) {
        Beep();
        return KEY_HANDLED;
    }
    if (Down(VK_SHIFT) || Down(VK_CONTROL)) return KEY_HANDLED;
    int16_t result = KEY_HANDLED;
    if (kind == 6) {
        // The copy has to come before the deletion, while the object is still there to be copied.
        if (!(inst->flagsD & FlagD_CutOnDelete) && !CopyToClipboard(window, ts, inst, heap, sel, printer))
            result = KEY_FAILED;
        if (!DeleteObjectAtCaret(window, ts, inst, heap, sel, printer, 1, 0)) result = KEY_FAILED;
        return result;
    }
    return DeleteCharForward(window, ts, inst, heap, sel, printer, 1) ? KEY_HANDLED : KEY_FAILED;
}

int16_t BackspaceKey(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, uint16_t kind) {
    int16_t result = KEY_HANDLED;
    // The kind is tested before the selection, the reverse of DeleteKey: on kinds of 5 and above
    // Backspace beeps even when something is selected.
    if (DisplayOnly(inst)) {
    } else if (kind >= 5 || !Ready(inst)) {
        Beep();
    } else if (HasSelection(inst)) {
        result = CutOrDelete(window, ts, inst, heap, sel, printer);
    } else if (!DeleteCharBackward(window, ts, inst, heap, sel, printer, 1)) {
        result = KEY_FAILED;
    }
    // Reached from every branch, the beep included; otherwise EditChar would receive character 8
    // for a key already dealt with.
    SwallowChar(window);
    return result;
}

}  // namespace

int16_t EditKeyCommand(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, UINT key) {
    // Declared at function level because printer may point to it until the handler returns.
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    uint16_t kind = inst->caretItemKind;
    CaretSnapshot snapshot;
    // Has to precede the switch: once a handler moves the caret, the old line, column and origin
    // can't be recovered from inst.
    TakeCaretSnapshot(inst, &snapshot);
    bool ctrl = Down(VK_CONTROL);
    switch (key) {
    case VK_BACK: return BackspaceKey(window, ts, inst, heap, sel, printer, kind);
    case VK_TAB: return TabKey(window, ts, inst, heap, sel, printer, kind);
    case VK_RETURN:
        if (ctrl) {
            if (!FieldEditorOpen(inst) && !(inst->flagsD & FlagD_FieldGrows)) {
                Beep();
                return KEY_HANDLED;
            }
            // Shift is passed as false whatever its state, so Ctrl+Shift+Return acts like
            // Ctrl+Return.
            return ReturnKey(window, ts, inst, heap, sel, printer, kind, false);
        }
        if (FieldEditorOpen(inst)) {
            CommitFieldEditor(window, ts, inst, heap, sel, printer, (inst->flagsA & FlagA_WordWrap) ? 1 : 0);
            return KEY_HANDLED;
        }
        return ReturnKey(window, ts, inst, heap, sel, printer, kind, Down(VK_SHIFT));
    case VK_ESCAPE:
        // Closes without calling StoreFieldEditorText, unlike Ctrl+Tab, and tells DrawFieldText
        // that nothing changed.
        if (FieldEditorOpen(inst)) {
            CloseFieldEditor(window, ts, inst, heap, printer, 1);
            DrawFieldText(window, ts, inst, heap, sel, printer, 1, 0);
        }
        return KEY_HANDLED;
    case VK_PRIOR: CaretPageUp(window, ts, inst, heap, sel, printer); return KEY_HANDLED;
    case VK_NEXT: CaretPageDown(window, ts, inst, heap, sel, printer); return KEY_HANDLED;
    case VK_END:
        if (ctrl) DocumentEdge(window, ts, inst, heap, sel, printer, &snapshot, true);
        else LineEnd(window, ts, inst, heap, sel, printer, &snapshot);
        return KEY_HANDLED;
    case VK_HOME:
        if (ctrl) DocumentEdge(window, ts, inst, heap, sel, printer, &snapshot, false);
        else LineStart(window, ts, inst, heap, sel, printer, &snapshot);
        return KEY_HANDLED;
    case VK_LEFT: CaretLeft(window, ts, inst, heap, sel, &snapshot, printer); return KEY_HANDLED;
    case VK_UP: CaretLineUp(window, ts, inst, heap, sel, &snapshot, printer); return KEY_HANDLED;
    case VK_RIGHT: CaretRight(window, ts, inst, heap, sel, &snapshot, printer); return KEY_HANDLED;
    case VK_DOWN: CaretLineDown(window, ts, inst, heap, sel, &snapshot, printer); return KEY_HANDLED;
    case VK_INSERT: return InsertKey(window, ts, inst, heap, sel, printer, kind);
    case VK_DELETE: return DeleteKey(window, ts, inst, heap, sel, printer, kind);
    // For this result EditKeyDown neither refreshes the caret nor notifies the parent.
    default: return KEY_NOT_HANDLED;
    }
}

void EditKeyDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer, UINT key) {
    // Taken before the command runs, since a command may end with the parent destroying the
    // editor; inst is used again only after the check below.
    HGLOBAL self = EditorInstanceHandle(window);
    int16_t result = EditKeyCommand(window, ts, inst, heap, sel, printer, key);
    if (!EditorStillAlive(window, self)) return;
    if (result == KEY_HANDLED) {
        UpdateCaret(window, ts, inst, heap);
        UpdateStatusFields(window, inst);
    } else if (result == KEY_FAILED) {
        NotifyParent(window, LXN_OPFAILED, inst);
    }
}

LRESULT EditChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer, uint8_t character) {
    // The character is not typed; it is left in notifyWord and the caller gets 1.
    if (!Ready(inst) || DisplayOnly(inst)) {
        inst->notifyWord = character;
        return 1;
    }
    // Control characters go straight to the typing code, whatever item the caret is on. 127 needs
    // its own test because it lies above the range below 32.
    if (character == 14 || character < 32 || character == 127) {
        return TypingCharEntry(window, ts, inst, heap, sel, character);
    }
    uint16_t kind = inst->caretItemKind;
    if (kind < 5) {
        // The view as the key finds it, so that its repaint invalidates only what changed.
        TypedKeyView view(window, ts, inst, heap);
        LRESULT r = TypingCharEntry(window, ts, inst, heap, sel, character);
        inst->flagsD &= (uint16_t)~FlagD_StatusPending;
        return r;
    }
    // The remaining kinds part here: 5 and 6 take no typing, 7 only refreshes the caret
    // information, and anything above opens a field editor that is handed the character.
    if (kind == 5 || kind == 6) return 1;
    if (kind == 7) {
        UpdateCaretInfo(window, ts, inst, heap);
        return 0;
    }
    OpenFieldEditor(window, ts, inst, heap, sel, printer, character);
    return 0;
}

LRESULT EditSysKeyDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, UINT key, LPARAM keyData) {
    if (key == VK_BACK) {
        UndoList* undo = ts->undoList;
        // Alt+Backspace undoes only when undo is switched on, a list exists and it has something
        // to undo. Otherwise it beeps and goes on to the default handling.
        if ((inst->flagsD & FlagD_Undo) && undo && undo->CanUndo()) {
            // An open field edit is committed and ended first, so that Undo doesn't run in the
            // middle of it. If either step refuses, the key is used up and nothing is undone.
            if (FieldEditorOpen(inst) && !CommitFieldEditor(window, ts, inst, heap, sel, printer, 1)) return 0;
            if (!EndFieldEdit(window, ts, inst, heap)) return 0;
            undo->Undo(0);
            return 0;
        }
        Beep();
    }
    return DefWindowProcA(window, WM_SYSKEYDOWN, key, keyData);
}

LRESULT EditSysKeyUp(HWND window, UINT key, LPARAM keyData) {
    // Passed on unchanged, because DefWindowProc needs the release of Alt or F10 to activate the
    // window's menu.
    return DefWindowProcA(window, WM_SYSKEYUP, key, keyData);
}

LRESULT EditSysChar(HWND window, UINT character, LPARAM keyData) {
    // Alt+Backspace also produces this character after EditSysKeyDown has handled the key.
    // DefWindowProc would treat it as a menu mnemonic and beep.
    if (character == 8) return 0;
    return DefWindowProcA(window, WM_SYSCHAR, character, keyData);
}
