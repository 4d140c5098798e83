// Display options with side effects, document information, the colour table
// query, the edit cursor and the pointer shape.
#include "editor/caret_display.h"
#include "editor/view_settings.h"
#include "editor/object_frame.h"
#include <string.h>
#include <initializer_list>
#include "store/edit_instance.h"
#include "editor/notify.h"
#include "editor/redraw.h"
#include "editor/view_update.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"

namespace {

// Setters here change an option in the instance's flag words or fields and then bring the caret,
// the selection and the picture into line with it. Options that change what is shown end in a
// repaint, and some setters also resync the insertion format or move the caret line. Because those
// calls can destroy the editor, several setters take the instance handle first and stop once
// EditorStillAlive fails. The rest exchanges document texts between the paged heap and global
// memory, answers colour queries, picks the pointer shape and owns the GDI objects that
// ReleaseViewObjects deletes.
bool FieldEditing(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }

// The insertion format taken again from the run under the caret.
void ResyncCaretFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer) {
    // The position is copied, so the lookup and the sync work from the same block and offset even
    // if the caret line changes meanwhile. Without a line there the format stays as it was, but
    // the cache is released either way.
    BlockRef ref = inst->caretLine;
    if (TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset))
        SyncCaretFormat(window, ts, inst, heap, sel, printer, line, ref.block, ref.offset, 1, 0);
    PoolCacheRelease(ts, heap);
}

// The caret goes away: hidden (unless an object frame holds it hidden
// already) and destroyed.
void DropCaret(HWND window, EditInstance* inst) {
    // HideCaret calls add up, so hiding a caret that the frame already hides would need one more
    // ShowCaret to undo. FlagB_CaretWanted is left alone; only the flag for the existing caret is
    // cleared.
    if (!(inst->flagsC & FlagC_ObjectFrame)) HideCaret(window);
    DestroyCaret();
    inst->flagsB &= (uint16_t)~FlagB_CaretExists;
}

// A copy of a bitmap of the same description; null when a DC or the bitmap
// cannot be made.
HBITMAP CopyBitmapForBackground(HWND window, HBITMAP source) {
    BITMAP bm;
    // GetObject returns the number of bytes it stored, so anything but a full BITMAP means the
    // handle is not a usable bitmap.
    if (!source || GetObjectA(source, sizeof bm, &bm) != sizeof bm) return nullptr;
    // CreateBitmapIndirect would fill the new bitmap from bmBits, which a DIB section reports as
    // non-null; the pixels are to come from the BitBlt instead.
    bm.bmBits = nullptr;
    HDC screen = GetDC(window);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP copy = (from && to) ? CreateBitmapIndirect(&bm) : nullptr;
    if (copy) {
        HGDIOBJ oldFrom = SelectObject(from, source);
        HGDIOBJ oldTo = SelectObject(to, copy);
        BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
        // Both bitmaps must leave their DCs before the DCs are deleted and the copy is handed out,
        // since a bitmap can be selected into only one DC at a time.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    if (screen) ReleaseDC(window, screen);
    return copy;
}

// The instance's slot of each of the nine information texts.
uint32_t* DocInfoSlot(EditInstance* inst, unsigned i) {
    // The two stamps are HGLOBAL fields read through a uint32_t pointer, which works only while
    // both types have the same size.
    static_assert(sizeof(HGLOBAL) == sizeof(uint32_t), "stamp blocks are kept in handle fields");
    // The outgoing order puts the two stamps between the comment and the print time. Texts 0 to 5
    // map straight to docInfo, 6 and 7 to the stamps, and text 8 goes back to docInfo[6].
    switch (i) {
    case 6: return (uint32_t*)&inst->creationStamp;
    case 7: return (uint32_t*)&inst->saveStamp;
    case 8: return &inst->docInfo[kDocInfoPrintTime];
    default: return &inst->docInfo[i];
    }
}

// A global-memory copy of a heap text with its terminator; *failed when it
// could not be made. Never reads past the block.
HGLOBAL CopyHeapText(PagedHeap* heap, BlockHandle h, bool* failed) {
    // An absent text gives null without setting *failed, so callers can tell it from a failed
    // copy.
    if (!h) return nullptr;
    uint32_t capacity = BlockCapacity(heap, h);
    auto text = (const char*)BlockLock(heap, h);
    if (!text || capacity == 0) {
        if (text) BlockUnlock(heap, h);
        *failed = true;
        return nullptr;
    }
    // The scan stops at the block's end. A 16-byte block without a zero byte gives length 16 and a
    // 17-byte copy, whose terminator is added below.
    uint32_t length = (uint32_t)strnlen(text, capacity);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* out = copy ? (char*)GlobalLock(copy) : nullptr;
    if (out) {
        memcpy(out, text, length);
        out[length] = 0;
        GlobalUnlock(copy);
    } else {
        if (copy) GlobalFree(copy);
        copy = nullptr;
        *failed = true;
    }
    BlockUnlock(heap, h);
    return copy;
}

}  // namespace

// The class brush is shared by every editor window, so setting it for one
// would turn the others grey too: the option stays this window's own, and its
// erase and paint read the flag.
void SetGreyBackground(HWND window, EditInstance* inst, int on) {
    if (on) inst->flagsA |= FlagA_GreyBackground;
    else inst->flagsA &= (uint16_t)~FlagA_GreyBackground;
    // The whole window is invalidated with erasing, because the erase reads the flag as well as
    // the paint.
    RepaintView(window, inst, 1);
}

// The setting cannot change while a field is being edited. Only turning it off takes the caret's
// format again, and as that may end the editor, inst is not touched afterwards unless the window
// is still alive.
void SetInvisibleFieldsShown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, int on) {
    if (FieldEditing(inst)) return;
    HGLOBAL self = EditorInstanceHandle(window);
    if (on) {
        inst->flagsA |= FlagA_InvisibleFieldsShown;
    } else {
        inst->flagsA &= (uint16_t)~FlagA_InvisibleFieldsShown;
        ResyncCaretFormat(window, ts, inst, heap, sel, printer);
        if (window && !EditorStillAlive(window, self)) return;
    }
    RepaintView(window, inst, 1);
}

// The flag changes first so that the visibility test and the step to another line follow the new
// setting. The caret is then moved, its line brought back, the format resynced, and only after the
// repaint is the caret placed again. Each call that may end the editor is followed by a check
// before inst is used again.
void SetHiddenLinesShown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, int on) {
    if (FieldEditing(inst)) return;
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    if (on) inst->flagsA |= FlagA_HiddenLinesShown;
    else inst->flagsA &= (uint16_t)~FlagA_HiddenLinesShown;
    // 2. Off a line that is no longer shown, to the next one that is.
    TextLine caret;
    if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &caret) &&
        !LineIsVisible(inst, &caret)) {
        uint16_t b = 0, o = 0;
        uint32_t number = inst->caretLineNumber;
        int16_t page = (int16_t)inst->caretPage;
        StepVisibleLine(ts, inst, heap, &b, &o, &number, &page, 1);
        inst->caretLine = BlockRef{b, o};
        inst->caretLineNumber = number;
        // The page is stepped as a signed number but stored unsigned; -1 would otherwise become
        // page 65535.
        inst->caretPage = (uint16_t)(page < 0 ? 0 : page);
        // The old column belonged to the line just left, so the caret starts at column 0 and its x
        // is computed for that column.
        inst->caretColumn = 0;
        TextLine line;
        if (ReadLine(ts, inst, heap, b, o, &line))
            inst->caretX = CalcCaretX(ts, inst, heap, printer, b, o, &line, 0);
        ClearSelRanges(window, inst, sel, 0);
    }
    // 3.
    BringCaretLineBack(ts, inst, heap);
    // 4.
    ResyncCaretFormat(window, ts, inst, heap, sel, printer);
    if (window && !EditorStillAlive(window, self)) return;
    RepaintView(window, inst, 1);
    if (window && !EditorStillAlive(window, self)) return;
    if (window) UpdateCaret(window, ts, inst, heap);
    UpdateStatusFields(window, inst);
}

// Entering drops the frame, the selection and, unless the read-only caret is on, the caret.
// Leaving gives the caret back only to a window that has the focus. Asking for the state already
// set does nothing.
void SetDisplayOnly(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel, int on) {
    (void)ts;
    (void)heap;
    if (on) {
        if (inst->flagsD & FlagD_DisplayOnly) return;
        // Taken before the two calls below, which are there to remove the very states it tests.
        bool repaint = (inst->flagsC & FlagC_ObjectFrame) || (inst->flagsB & FlagB_Selection);
        inst->caretItemKind = 0;
        if (inst->flagsC & FlagC_ObjectFrame) ObjFrameDeselect(window, inst, 1);
        if (inst->flagsB & FlagB_Selection) ClearSelRanges(window, inst, sel, 0);
        inst->flagsD |= FlagD_DisplayOnly;
        if ((inst->flagsB & FlagB_CaretExists) && !(inst->flagsD & FlagD_ReadOnlyCaret)) DropCaret(window, inst);
        if (repaint) RepaintView(window, inst, 0);
        return;
    }
    if (!(inst->flagsD & FlagD_DisplayOnly)) return;
    inst->flagsD &= (uint16_t)~FlagD_DisplayOnly;
    // The focus handler keeps no focus flag in display-only mode, so the
    // window's focus is asked directly.
    if (window && GetFocus() == window && !(inst->flagsD & FlagD_ReadOnlyCaret)) {
        inst->flagsB |= FlagB_CaretWanted | FlagB_CaretExists;
        UpdateCaret(window, ts, inst, heap);
    }
}

// This option matters to the caret only in display-only mode: turning it on there makes a caret if
// the window has the focus, and turning it off drops it. Outside that mode just the flag changes,
// for SetDisplayOnly to read later.
void SetReadOnlyCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on) {
    (void)ts;
    (void)heap;
    if (on) {
        if (inst->flagsD & FlagD_ReadOnlyCaret) return;
        inst->flagsD |= FlagD_ReadOnlyCaret;
        if ((inst->flagsD & FlagD_DisplayOnly) && window && GetFocus() == window &&
            !(inst->flagsB & FlagB_CaretExists)) {
            inst->flagsB |= FlagB_CaretWanted | FlagB_CaretExists;
            UpdateCaret(window, ts, inst, heap);
        }
        return;
    }
    if (!(inst->flagsD & FlagD_ReadOnlyCaret)) return;
    inst->flagsD &= (uint16_t)~FlagD_ReadOnlyCaret;
    if ((inst->flagsB & FlagB_CaretExists) && (inst->flagsD & FlagD_DisplayOnly)) DropCaret(window, inst);
}

void SetFieldBackColor(HWND window, EditInstance* inst, COLORREF color) {
    // An output DC belongs to whoever set it, so only a DC obtained here is released below.
    HDC dc = inst->outputDC ? inst->outputDC : (window ? GetDC(window) : nullptr);
    if (inst->fieldBrush) DeleteObject(inst->fieldBrush);
    inst->fieldBrush = nullptr;
    COLORREF nearest = dc ? GetNearestColor(dc, color) : CLR_INVALID;
    // The colour stored is the one the device can show, so GetFieldBackColor may return a slightly
    // different value from the one passed in. Without a DC the requested colour is kept.
    inst->fieldColor = nearest == CLR_INVALID ? color : nearest;
    inst->fieldBrush = CreateSolidBrush(inst->fieldColor);
    if (dc && dc != inst->outputDC) ReleaseDC(window, dc);
    RepaintView(window, inst, 0);
}

// The brush marks whether a colour was set, so fieldColor counts only while a brush exists.
COLORREF GetFieldBackColor(const EditInstance* inst) {
    return inst->fieldBrush ? inst->fieldColor : kDefaultFieldColor;
}

// `out` must have room for 11 values. A failed copy does not stop the loop, so even when 0 is
// returned the other slots can hold handles the caller has to free. A zero slot together with a
// result of 1 means the text is absent.
int GetDocInfoStrings(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t* out) {
    (void)ts;
    if (!out) return 0;
    bool failed = false;
    for (unsigned i = 0; i < 9; ++i)
        out[i] = (uint32_t)(uintptr_t)CopyHeapText(heap, (BlockHandle)*DocInfoSlot(inst, i), &failed);
    out[9] = inst->saveCounter;
    out[10] = inst->version;
    return failed ? 0 : 1;
}

// All six texts are replaced at once: a null pointer erases its text, so a caller changing just
// the title must pass the other five again. The stamps and the print time are not touched.
int SetDocInfoStrings(TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* const* in) {
    (void)ts;
    if (!in) return 0;
    int result = 1;
    for (unsigned i = 0; i < kDocInfoInSlots; ++i) {
        uint32_t* slot = &inst->docInfo[i];
        BlockHandle made = 0;
        if (const char* text = in[i]) {
            size_t length = strlen(text);
            made = BlockAlloc(heap, (uint32_t)length + 1);
            char* p = made ? (char*)BlockLock(heap, made) : nullptr;
            if (p) {
                memcpy(p, text, length + 1);
                BlockUnlock(heap, made);
            } else {
                if (made) BlockFree(heap, made);
                made = 0;
                result = 0;
            }
        }
        // The old block goes only after the new text has been copied. If storing failed, the slot
        // becomes 0 and the loop carries on with the next text.
        if (*slot) BlockFree(heap, (BlockHandle)*slot);
        *slot = made;
    }
    return result;
}

COLORREF GetColorTableEntry(TextStore* ts, EditInstance* inst, uint32_t index) {
    // Only the low 16 bits count, so 0x1FFFF also asks for the current colour. The substituted
    // index passes the same range check: with 16 colours, 15 is the last one answered.
    uint32_t i = index & 0xFFFF;
    if (i == 0xFFFF) i = inst->insColor;
    if (i >= inst->colorCount) return (COLORREF)-1;
    if (!ts->colorTable) return (COLORREF)-1;
    return ts->colorTable[i];
}

// While FlagB_ApplySavedCursor is set, the saved class cursor is the one replaced and returned,
// and textCursor follows it. Nothing changes on screen until UpdateMouseCursor next runs.
HCURSOR SetEditCursor(HWND window, EditInstance* inst, HCURSOR cursor) {
    (void)window;
    HCURSOR previous;
    if (inst->flagsB & FlagB_ApplySavedCursor) {
        previous = inst->savedClassCursor;
        inst->savedClassCursor = cursor;
        inst->textCursor = cursor;
    } else {
        previous = inst->textCursor;
        inst->textCursor = cursor;
    }
    return previous;
}

// Over a handle of the object frame the pointer shows the direction the
// handle drags in (the system's sizing pointers).
void UpdateMouseCursor(HWND window, EditInstance* inst, int32_t x, int32_t y) {
    (void)y;
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR cursor;
    // The handle number counts only while the frame is shown, so one left from an earlier frame is
    // ignored.
    uint16_t hit = (inst->flagsC & FlagC_ObjectFrame) ? inst->frameHandle : 0;
    if (hit) {
        LPCSTR shape = IDC_ARROW;
        switch (hit) {
        case 1: case 3: shape = IDC_SIZENS; break;
        case 2: case 4: shape = IDC_SIZEWE; break;
        case 5: case 7: shape = IDC_SIZENESW; break;
        case 6: case 8: shape = IDC_SIZENWSE; break;
        case 9: shape = IDC_SIZEALL; break;
        default: break;
        }
        cursor = LoadCursorA(nullptr, shape);
    } else if (inst->flagsD & FlagD_DisplayOnly) {
        cursor = arrow;
    } else if (!(inst->flagsB & FlagB_FieldEditorWindow) && x < 0) {
        cursor = inst->marginCursor ? inst->marginCursor : arrow;
    } else {
        // The default is stored, so a later SetEditCursor returns the arrow as the previous cursor
        // and not null.
        if (!inst->textCursor) inst->textCursor = arrow;
        cursor = inst->textCursor;
    }
    // The class cursor is shared by all windows of the class, so the choice has to be made again
    // for the window the pointer is over.
    SetClassLongPtrA(window, GCLP_HCURSOR, (LONG_PTR)cursor);
}

int SetParaMarkChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint8_t mark) {
    if (mark < 0x20 || mark == 0x7F) return 0;
    inst->paraMarkChar = (char)mark;
    // The last line is found at block 0, offset 0. Its final used character is the mark: with
    // UsedLen 5, index 4 is overwritten. An empty line or a block shorter than UsedLen is left
    // alone.
    if (TextLine* last = LineCacheGet(ts, heap, inst, 0, 0)) {
        BlockHandle text = last->text;
        uint16_t used = last->UsedLen;
        if (text && used > 0 && BlockCapacity(heap, text) >= used) {
            if (auto p = (char*)BlockLock(heap, text)) {
                p[used - 1] = (char)mark;
                BlockUnlock(heap, text);
            }
        }
    }
    PoolCacheRelease(ts, heap);
    RepaintView(window, inst, 0);
    return 1;
}

void SetBackBitmap(HWND window, EditInstance* inst, HBITMAP bitmap) {
    if (inst->backBitmap) DeleteObject(inst->backBitmap);
    // The instance keeps its own copy, so the caller still owns the bitmap passed in. If copying
    // fails there is no background, as the old one is already gone.
    inst->backBitmap = bitmap ? CopyBitmapForBackground(window, bitmap) : nullptr;
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// Every slot is cleared after deletion, so a second call finds nothing to delete and
// GetFieldBackColor falls back to the default.
void ReleaseViewObjects(EditInstance* inst) {
    for (HGDIOBJ* object : {(HGDIOBJ*)&inst->fieldBrush, (HGDIOBJ*)&inst->backBitmap,
                            (HGDIOBJ*)&inst->snapshotBitmap, (HGDIOBJ*)&inst->tipFace,
                            (HGDIOBJ*)&inst->tipStrip}) {
        if (*object) DeleteObject(*object);
        *object = nullptr;
    }
}
