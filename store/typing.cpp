// Typing primitives.
#include "store/typing.h"
#include "store/view_link.h"
#include "store/undo_hooks.h"
#include <string.h>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/tab_stops.h"

namespace {

#ifdef KV_TEST_BUILD
// Goes up once each time an edit reaches its layout step; keys taken from the queue by type-ahead
// can share one count.
unsigned gLayoutCount = 0;
#endif

// Does nothing outside a test build, so the edits can call it without conditions of their own.
void CountLayout() {
#ifdef KV_TEST_BUILD
    ++gLayoutCount;
#endif
}

void Beep() { MessageBeep(0); }

bool HasSelection(const EditInstance* inst) { return (inst->flagsB & FlagB_Selection) != 0; }

// Hands a new typing action (typed character with the blanks padded before
// it, split line, new line) to the undo list.
void UndoListAdd(TextStore* ts, EditInstance* inst, int kind, uint16_t padded) {
    Undo().Add(ts, inst, kind, padded);
}
enum { UndoTypingAction = UndoStoreTyping, UndoSplitLineAction = UndoStoreSplitLine, UndoNewLineAction = UndoStoreNewLine };
// Undo is recorded only if the caller asks for it, the instance has undo switched on and the
// document has an undo list. The edits test this before they call UndoListAdd.
bool Recording(TextStore* ts, EditInstance* inst, int record) {
    return record && (inst->flagsD & FlagD_Undo) && ts->undoList;
}

// Looks the caret line up afresh, so it stays correct after edits that moved or replaced the
// record. If the line cannot be had, the old caretX is returned and the caret stays where it was.
int32_t CaretXOf(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    const TextLine* l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!l) return inst->caretX;
    return CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, l, inst->caretColumn);
}

}  // namespace

namespace {
// One watch at a time, held as a plain pointer: it has to stay valid until another one, or null,
// is set.
LayoutChangeWatch* gLayoutWatch = nullptr;
}  // namespace

// Returns the watch that was set before, so that a caller can put it back when it is done. Null
// switches the notice off.
LayoutChangeWatch* SetLayoutChangeWatch(LayoutChangeWatch* watch) {
    LayoutChangeWatch* previous = gLayoutWatch;
    gLayoutWatch = watch;
    return previous;
}

// To be called before the layout changes, while the watch can still see the old state; without a
// watch it does nothing.
void NoteLayoutChange() {
    if (gLayoutWatch) gLayoutWatch->BeforeLayoutChange();
}

#ifdef KV_TEST_BUILD
unsigned TypingTestLayoutCount() { return gLayoutCount; }
void TypingTestResetLayoutCount() { gLayoutCount = 0; }
#endif

// Puts one character in at the caret: text bytes first, then layout and painting. Returns 0 only
// when a step failed; a refused key, a cancelled deletion and an editor that went away during a
// call all return 1. Text and style runs must change by the same number of bytes, which is why
// each branch below pairs a run change with a text change.
int TextInsertChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* given, uint8_t character, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // The handle is kept to recognise the editor after calls that can run foreign code, such as
    // parent notifications. When the check fails, the function returns at once and no longer
    // touches inst.
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    // Line number and count on entry are compared at the end, so the vertical scroll bar is
    // updated only if one of them changed.
    uint32_t entryLineNumber = inst->caretLineNumber;
    uint32_t entryLineCount = DocLineCount(inst);
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    // 1. Refusals.
    bool inColumn = inst->caretItemKind == RunText2;
    // A caret in a RunText2 item may type even on a protected line. The refusal returns 1, because
    // 0 would make TypingCharEntry report a failed operation to the parent.
    if ((L.flags & LineProtected) && !(inst->flagsD & FlagD_ProtectedEditable) && !inColumn) {
        Beep();
        return 1;
    }
    if ((L.kind == 1 || L.kind == 6) && !inColumn) {
        Beep();
        return 1;
    }
    // 2. A selection.
    if (HasSelection(inst) && sel) {
        if (inst->flagsE & FlagE_TypingReplaces) {
            // The typed character replaces the selection, which is saved
            // for undo when this keystroke is recorded.
            int cancelled = 0;
            if (!View().DeleteSelection(window, ts, inst, heap, sel, printer, 1, record, &cancelled)) return 0;
            if (!EditorStillAliveIfAny(window, self)) return 1;
            if (cancelled) return 1;
        } else {
            // In this mode the selection is only dropped, its text stays, and the character goes
            // in at the caret.
            inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
            View().ClearSelRanges(window, inst, sel, 0);
            View().RepaintView(window, inst, 0);
        }
    }
    // 3.
    FirstModificationStep(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    // Typed text never takes the type of an object or field the caret stands on.
    if (inst->caretItemKind >= RunLineDrawing) inst->caretItemKind = RunText;
    // 4. The line-length limit.
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    // The caret may stand past the end of the text, and the gap will be filled with blanks, so the
    // larger value counts: with 10 bytes in use and the caret at column 40, the line is treated as
    // 40 long.
    uint32_t longest = L.UsedLen > inst->caretColumn ? L.UsedLen : inst->caretColumn;
    if (longest + kLineSplitMargin >= kMaxLineBytes) {
        // TextSplitLine moves the caret to column 0 of the tail and may change the insertion
        // format, so both are saved here. The format is always put back, the position only if the
        // character goes into the head.
        uint16_t column = inst->caretColumn;
        int32_t x = inst->caretX, y = inst->caretLineY;
        uint32_t number = inst->caretLineNumber;
        uint16_t kind = inst->caretItemKind;
        uint8_t style = inst->insStyle, color = inst->insColor;
        uint16_t font = inst->insFont;
        LongPos pos = inst->caretLinePos;
        // The split runs without layout, because this key is laid out later, and without an undo
        // action of its own. The ruler list is copied, so both parts keep their tab stops.
        if (!TextSplitLine(window, ts, inst, heap, sel, printer, 0, 1, 0, 1)) return 0;
        if (!EditorStillAliveIfAny(window, self)) return 1;
        BlockRef tail = inst->caretLine;
        TextLine tailLine;
        if (!LoadLineCopy(ts, heap, inst, tail, &tailLine)) return 0;
        // After a split the caret line is the tail and keeps the old record; the head is a new
        // line linked in before it.
        BlockRef head = PrevRef(tailLine);
        TextLine headLine;
        if (!LoadLineCopy(ts, heap, inst, head, &headLine)) return 0;
        inst->caretItemKind = kind;
        inst->insStyle = style;
        inst->insColor = color;
        inst->insFont = font;
        uint32_t headLongest = headLine.UsedLen > column ? headLine.UsedLen : column;
        if (headLongest + 1 + kLineSplitMargin < kMaxLineBytes) {
            // The character goes in at the end of the head part.
            inst->caretColumn = column;
            inst->caretX = x;
            inst->caretLineY = y;
            inst->caretLineNumber = number;
            inst->caretLinePos = pos;
            inst->caretLine = head;
        }
        // Otherwise the head has no room left (the caret stood at the end of
        // a full line): the character starts the tail line, so that the next
        // key does not split again.
        View().RepaintView(window, inst, 0);
    }
    // 5.
    bool lastLine = IsLastLine(inst->caretLine.block, inst->caretLine.offset);
    // The last line ends with a document-end character that counts in UsedLen but is not text.
    // With "abc" on that line UsedLen is 4 and textEnd is 3.
    uint16_t E = lastLine ? 1 : 0;
    TextLine* line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!line) return 0;
    uint16_t column = inst->caretColumn;
    uint16_t used = line->UsedLen;
    uint16_t textEnd = used >= E ? (uint16_t)(used - E) : 0;
    // 6. Blanks for a caret in virtual space past the line's end; on the last
    // line they go before the document-end character, which stays last.
    uint16_t padded = 0;
    if (column > textEnd) {
        // Room for the blanks, the typed character and, on the last line, the end character.
        // Example there: UsedLen 4, textEnd 3, column 6 asks for 8 bytes; 3 blanks fill offsets 3
        // to 5, the end character moves to 6 and UsedLen becomes 7, leaving one byte for the
        // character.
        BlockHandle grown = BlockReAllocRetry(window, ts, heap, line->text, (uint32_t)column + 1 + E);
        // The line is looked up again after the reallocation, before the new handle is stored in
        // it.
        line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (!grown || !line) return 0;
        line->text = grown;
        padded = (uint16_t)(column - textEnd);
        if (uint8_t* t = (uint8_t*)BlockLock(heap, line->text)) {
            // The end character has to be read before the blanks are written, since they start at
            // its offset.
            uint8_t mark = lastLine && used ? t[used - 1] : 0;
            memset(t + textEnd, ' ', padded);
            if (lastLine) t[column] = mark;
            BlockUnlock(heap, line->text);
        }
        // The test rounds the needed length up to a multiple of 16: with 15 bytes in use 16 are
        // enough, with 16 in use the block must hold 32. Most keys therefore pass without a
        // reallocation.
        line->UsedLen = (uint16_t)(column + E);
    } else if (!line->text || BlockCapacity(heap, line->text) < (((uint32_t)line->UsedLen + 1 + 15) & ~15u)) {
        // Text blocks grow in 16-byte steps: a full step takes one more.
        BlockHandle grown = BlockReAllocRetry(window, ts, heap, line->text, (uint32_t)line->UsedLen + 1);
        line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (!grown || !line) return 0;
        line->text = grown;
    }
    // 7.
    if (Recording(ts, inst, record)) UndoListAdd(ts, inst, UndoTypingAction, padded);
    // 8.
    if (padded) {
        // Despite its name, a positive count lengthens the run coverage and a negative one takes
        // it away. Here the blanks just written are added to the runs at textEnd.
        if (!DeleteStyleRun(window, ts, inst, heap, line, textEnd, (int16_t)padded, 0)) return 0;
    }
    // 9. The format test against the run before the caret.
    uint32_t diff = 0;
    {
        uint16_t s, rb, ro;
        // Typed text continues the run to the left of the caret, so the byte before the caret is
        // looked up; at column 0 it is the line's first run.
        FindStyleRun(ts, heap, line, column ? (uint16_t)(column - 1) : 0, &s, &rb, &ro);
        StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
        FontTable* fonts = ts->fontTable;
        if (!r) {
            // Without a run there is nothing to lengthen. The difference is forced, so that
            // PrepareCaretInsert makes a run.
            diff = kFontStyleDiffers;
        } else if (r->type >= RunLineDrawing) {
            int16_t objectFont = 0;
            if (auto head = (const uint8_t*)BlockLock(heap, r->object)) {
                // An object record holds its font index in bytes 2 and 3. The style bit is set
                // whatever the font comparison gives, so text is never counted into an object's
                // run.
                memcpy(&objectFont, head + 2, 2);
                BlockUnlock(heap, r->object);
            }
            diff = (fonts ? fonts->FontEntryCompare((uint16_t)objectFont, inst->insFont) : 0) | kFontStyleDiffers;
        } else {
            StyleRun run = *r;
            diff = fonts && (uint16_t)run.font != inst->insFont ? fonts->FontEntryCompare((uint16_t)run.font, inst->insFont) : 0;
            if (run.style != inst->insStyle || run.type != inst->caretItemKind || run.color != inst->insColor)
                diff |= kFontStyleDiffers;
        }
        line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (!line) return 0;
        // 10.
        bool overwrite = !(inst->flagsA & FlagA_InsertMode) && column < textEnd;
        if (diff) {
            // 11.
            if (overwrite) DeleteStyleRun(window, ts, inst, heap, line, column, -1, 1);
            if (!PrepareCaretInsert(window, ts, inst, heap, line, 1)) return 0;
            // A larger or smaller font can change the line's height; the caret then has to be made
            // again in the new size.
            uint16_t h = (uint16_t)(line->ascent + line->descent);
            if (h != inst->caretHeight) {
                inst->caretHeight = h;
                inst->flagsB |= FlagB_CaretWanted;
            }
            // A change of face is reported instead of a change of size, not together with it,
            // while a style change gets its own message. The parent may destroy the editor in
            // either, hence a check after each.
            if (diff & kFontFaceDiffers) View().NotifyParent(window, LXN_FONTSCHANGED, inst);
            else if (diff & kFontSizeDiffers) View().NotifyParent(window, LXN_FONTCHANGED, inst);
            if (!EditorStillAliveIfAny(window, self)) return 1;
            if (diff & kFontStyleDiffers) View().NotifyParent(window, LXN_CHARFORMATCHANGED, inst);
            if (!EditorStillAliveIfAny(window, self)) return 1;
        } else {
            // 12.
            r = RunCacheGet(ts, heap, inst, rb, ro);
            // The format matches, so the run simply covers one byte more. When overwriting, the
            // old character now counts at column + 1 and is taken out there: in a run of 3 with
            // the caret at column 1, the length goes to 4 and back to 3.
            if (r) r->wStyleLen = (uint16_t)(r->wStyleLen + 1);
            if (overwrite) DeleteStyleRun(window, ts, inst, heap, line, (uint16_t)(column + 1), -1, 1);
        }
        line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (!line) return 0;
        // 13. The text.
        uint8_t* t = (uint8_t*)BlockLock(heap, line->text);
        if (!t) return 0;
        if (!overwrite || (lastLine && column + 1 == line->UsedLen)) {
            // Everything from the caret on moves up one byte, on the last line the end character
            // too. Step 6 has made sure the block has that byte.
            memmove(t + column + 1, t + column, (size_t)line->UsedLen - column);
            line->UsedLen++;
        } else if (column >= line->UsedLen) {
            line->UsedLen++;
        }
        t[column] = character;
        BlockUnlock(heap, line->text);
        inst->caretColumn++;
    }
    // 14. Caret x.
    bool leftAligned = (line->flags & LineAlignMask) == LineAlignLeft;
    // On a left-aligned line the text before the caret stays put, so adding the character's screen
    // width is enough. With other alignments each key can shift the whole line, and the position
    // is calculated anew.
    if (leftAligned && (inst->flagsA & FlagA_WordWrap)) {
        FontTable* fonts = ts->fontTable;
        if (FontRecord* f = fonts ? fonts->LockRecord(inst->insFont) : nullptr) {
            inst->caretX += f->half[kFontScreen].widths[character];
            fonts->UnlockRecord(inst->insFont);
        }
    } else {
        inst->caretX = CaretXOf(ts, inst, heap, printer);
    }
    // 15. Type-ahead: while a key is held, the characters already waiting go
    // in before the text is laid out once. A key can only be waiting while
    // the editor has seen a key go down and not come up again; a character
    // sent by a program otherwise is laid out without asking the queue.
    MSG msg;
    // The key-down message is only looked at and stays in the queue; the characters below are
    // removed. The nesting limit bounds the recursion, because each nested call may in turn find
    // more keys waiting.
    if (window && inst->typeAheadNesting < kTypeAheadDepth && (inst->flagsC & FlagC_KeyDown) &&
        PeekMessageA(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
        inst->typeAheadNesting++;
        bool took = false;
        while (PeekMessageA(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
            took = true;
            // The nested call goes through the whole insertion, limits and undo included, and
            // normally does the layout for this character as well. That is why this call returns
            // without one when it took anything.
            if (!TextInsertChar(window, ts, inst, heap, sel, given, (uint8_t)msg.wParam, record)) return 0;
            if (!EditorStillAliveIfAny(window, self)) return 1;
        }
        // A waiting key that made no character (an arrow, Delete) does not
        // hold back the layout of what was typed.
        if (took) return 1;
    }
    // 16. Layout.
    inst->typeAheadNesting = 0;
    CountLayout();
    uint16_t reflowed = 0;
    if (inst->flagsA & FlagA_WordWrap) {
        // A result of 0 means that no line was reflowed, and the painting is then done below;
        // kReflowFailed is a value of its own and must be tested first.
        reflowed = ReflowLines(window, ts, inst, heap, sel, printer, 0);
        if (reflowed == kReflowFailed) return 0;
        if (!EditorStillAliveIfAny(window, self)) return 1;
    }
    if (!reflowed) {
        View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block, inst->caretLine.offset);
        TextLine cl;
        if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &cl)) return 0;
        int32_t h = cl.ascent + cl.descent;
        int32_t oldOrigin = inst->hOrigin;
        if ((inst->flagsB & FlagB_FieldEditorWindow) && (inst->flagsC & FlagC_FieldWidens)) {
            // A field editor that widens with its text: the caret line and
            // the lines below are painted and its width follows its text (an
            // opening one keeps the field's size).
            if (window && (inst->flagsB & FlagB_MayDraw)) {
                // A view height of 0 or less is taken as unlimited, and the rectangle then reaches
                // down to 0x7FFF.
                RECT r = {0, inst->caretLineY, inst->viewWidth, inst->viewHeight > 0 ? inst->viewHeight : 0x7FFF};
                InvalidateRect(window, &r, FALSE);
            }
            if (window && IsWindowVisible(window)) {
                View().FitFieldEditorWidth(window, ts, inst, heap, printer);
                if (!EditorStillAliveIfAny(window, self)) return 1;
            }
            goto scrollBox;
        }
        bool below = false;
        // The caret line sticks out below the view and is moved up. With a view of 100, a line
        // height of 16 and caretLineY 90, y becomes 84 and caretLinePos grows by 6, so the sum of
        // the two stays the same. A line taller than the view is put at 0.
        if (inst->caretLineY + h > inst->viewHeight && inst->viewHeight > 0) {
            int32_t y = inst->viewHeight - h;
            if (y < 0) y = 0;
            LongPosAddInt(&inst->caretLinePos, inst->caretLineY - y, &inst->caretLinePos);
            inst->caretLineY = y;
            below = true;
        }
        View().KeepCaretColumnVisible(inst);
        // Anything that moves more than the caret line needs a full repaint: scrolling in either
        // direction, a new line height, or a caret beyond the right edge. Otherwise only the strip
        // of the caret line is invalidated.
        bool heightChanged = h != inst->caretHeight;
        if (inst->hOrigin != oldOrigin || below || heightChanged || inst->caretX > inst->viewWidth) {
            View().RepaintView(window, inst, 0);
        } else if (window && (inst->flagsB & FlagB_MayDraw)) {
            // Only the caret line.
            RECT r = {0, inst->caretLineY, inst->viewWidth, inst->caretLineY + h};
            InvalidateRect(window, &r, FALSE);
        }
        if (inst->hOrigin != oldOrigin) {
            // The distance is old origin minus new, sent as unsigned: scrolling from 0 to 40 sends
            // -40, that is 0xFFFFFFD8, which the receiver has to read as signed.
            View().NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(oldOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return 1;
            View().UpdateHScrollPos(window, inst);
        }
    }
scrollBox:
    // 17.
    if (inst->caretLineNumber != entryLineNumber || DocLineCount(inst) != entryLineCount)
        View().UpdateVScrollPos(window, inst);
    return 1;
}

// Splits the caret line at the caret. The head moves to a new line N inserted before it, while the
// old record L keeps the tail, its address and its place in the chain; this is how the permanent
// last line {0, 0} stays last. In overwrite mode a line other than the last is not split, only the
// caret moves down. Returns 0 on failure, 1 otherwise, also when refused.
int TextSplitLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* given, int update, int copyRuler, int record, int paragraphEnd) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    uint32_t entryLineNumber = inst->caretLineNumber;
    uint32_t entryLineCount = DocLineCount(inst);
    int32_t entryOrigin = inst->hOrigin;
    // Only the address stays valid throughout. L is a copy: changes to it count only after
    // StoreLineCopy, and it must be loaded again after calls that change the record in the pool.
    BlockRef lRef = inst->caretLine;
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, lRef, &L)) return 0;
    bool lIsLast = IsLastLine(lRef.block, lRef.offset);
    // 1.
    if ((L.flags & LineProtected) && !(inst->flagsD & FlagD_ProtectedEditable)) {
        Beep();
        return 1;
    }
    // 2.
    if (inst->caretItemKind >= RunLineDrawing) inst->caretItemKind = RunText;
    bool insertMode = (inst->flagsA & FlagA_InsertMode) != 0;
    bool fullRepaint = false;
    bool pushedOut = false;
    int32_t lHeightBefore = L.ascent + L.descent;
    int32_t nHeight = 0;
    bool split = false;
    BlockHandle lCopy = 0;
    // The last line has no line below to go to, so it is split in overwrite mode too.
    if (!insertMode && !lIsLast) {
        // 3. Overwrite mode: the caret goes to the start of the next line.
        FirstModificationStep(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return 1;
        if (L.flags & (LinePageBreak | LinePageStart)) inst->caretPage++;
        inst->caretLine = NextRef(L);
        inst->caretColumn = 0;
        inst->hOrigin = 0;
        inst->caretX = CaretXOf(ts, inst, heap, printer);
        nHeight = lHeightBefore;
    } else {
        // 4.
        if (!lIsLast && (L.kind == 1 || L.kind == 6)) {
            TextLine next;
            if (LoadLineCopy(ts, heap, inst, NextRef(L), &next) && !(next.flags & LineDisplay)) {
                View().GotoLine(window, ts, inst, heap, sel, printer, inst->caretColumn, inst->caretLineNumber);
                fullRepaint = true;
            }
        }
        // 5. The new line N before L takes the head.
        FirstModificationStep(window, inst);
        if (!EditorStillAliveIfAny(window, self)) return 1;
        uint16_t nb, no;
        if (!TextLineInsertBefore(window, ts, inst, heap, lRef.block, lRef.offset, lRef.block, lRef.offset, &nb, &no))
            return 0;
        BlockRef nRef{nb, no};
        // Both copies are read after N has been linked in. An L read earlier would still hold the
        // old previous link and would undo the insertion when it is stored.
        if (!LoadLineCopy(ts, heap, inst, lRef, &L)) return 0;
        TextLine N;
        if (!LoadLineCopy(ts, heap, inst, nRef, &N)) return 0;
        N.UsedLen = 0;
        N.ascent = N.descent = 0;
        N.rulerList = 0;
        N.text = 0;
        N.reserved = 0;
        N.firstRunBlock = N.firstRunOffset = 0;
        // The head inherits the remaining flags and gets a hard end. A page break stays on L and
        // so still comes after the whole text. The bits for ruler and paragraph text are set again
        // below only together with their handles.
        N.flags = (uint16_t)((L.flags & ~(LinePageBreak | LinePageStart | LineHasParaText | 0x0040 | LineHasRuler)) |
                             LineHardEnd);
        if (paragraphEnd) N.flags &= (uint16_t)~LineContinues;
        else N.flags |= LineContinues;
        N.level = L.level;
        N.kind = L.kind;
        // The attached paragraph text goes with the head, flag and handle
        // together, so that it stays attached to a line.
        N.paraText = L.paraText;
        if (L.flags & LineHasParaText) N.flags |= LineHasParaText;
        L.paraText = 0;
        L.flags &= (uint16_t)~LineHasParaText;
        // 6. Kind bytes.
        switch (L.kind) {
        case 5: L.kind = 8; N.kind = 7; break;
        case 7: L.kind = 0; break;
        case 8: N.kind = 0; fullRepaint = true; break;
        case 0: break;
        default: L.kind = 2; break;
        }
        // 7. Ruler list.
        if ((L.flags & LineHasRuler) && L.rulerList) {
            // The head takes over the list itself and L gets a duplicate or nothing. If the
            // duplicate cannot be made, the flag is cleared too, because LineHasRuler and the
            // handle have to agree.
            N.rulerList = L.rulerList;
            N.flags |= LineHasRuler;
            if (copyRuler) {
                DuplicateRulerList(window, ts, heap, L.rulerList, &lCopy);
                L.rulerList = lCopy;
                if (!lCopy) L.flags &= (uint16_t)~LineHasRuler;
            } else {
                L.rulerList = 0;
                L.flags &= (uint16_t)~LineHasRuler;
            }
        }
        StoreLineCopy(ts, heap, inst, lRef, L);
        StoreLineCopy(ts, heap, inst, nRef, N);
        // 8.
        if (lIsLast && !insertMode && L.UsedLen) inst->caretColumn = (uint16_t)(L.UsedLen - 1);
        // 9. Text.
        uint16_t column = inst->caretColumn;
        uint16_t lTextEnd = (uint16_t)(L.UsedLen - (lIsLast && L.UsedLen ? 1 : 0));
        if (column > 0 && lTextEnd > 0) {
            // A caret past the end splits at the end; no blanks are added. Example on the last
            // line: "hello" with its end character has UsedLen 6 and lTextEnd 5, and a split at
            // column 2 leaves 2 bytes in N and 4 in L.
            if (column > lTextEnd) column = lTextEnd;
            BlockHandle nText = BlockReAllocRetry(window, ts, heap, 0, column);
            if (!nText) return 0;
            uint8_t* lt = (uint8_t*)BlockLock(heap, L.text);
            uint8_t* nt = (uint8_t*)BlockLock(heap, nText);
            if (!lt || !nt) {
                if (lt) BlockUnlock(heap, L.text);
                if (nt) BlockUnlock(heap, nText);
                BlockFree(heap, nText);
                return 0;
            }
            memcpy(nt, lt, column);
            memmove(lt, lt + column, (size_t)L.UsedLen - column);
            BlockUnlock(heap, L.text);
            BlockUnlock(heap, nText);
            N.text = nText;
            N.UsedLen = column;
            L.UsedLen = (uint16_t)(L.UsedLen - column);
            if (L.UsedLen) {
                // If shrinking fails, the larger block is kept, which does no harm. With no bytes
                // left the block is kept as well, since a line needs one.
                if (BlockHandle shrunk = BlockReAllocRetry(window, ts, heap, L.text, L.UsedLen)) L.text = shrunk;
            }
            // The runs: N takes the chain up to the caret.
            uint16_t rs, rb, ro;
            uint32_t end;
            // Finds the run that holds the last byte of the head. With runs of 3 and 5 bytes and
            // column 5 it is the second: rs is 3 and rEnd is 8, so it is cut to 2 bytes and rest
            // is 3.
            LocateStyleRun(ts, heap, &L, (uint16_t)(column - 1), &rs, &rb, &ro, &end);
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) return 0;
            N.firstRunBlock = L.firstRunBlock;
            N.firstRunOffset = L.firstRunOffset;
            // The successor is noted before R's link is cleared, because it becomes the start of
            // L's chain.
            uint16_t succB = r->nextBlock, succO = r->nextOffset;
            uint32_t rEnd = (uint32_t)rs + StyleRunLength(r);
            uint16_t rest = 0;
            if (rEnd > column) {
                // Only runs of types below RunLineDrawing can be divided; the length of an
                // object's run is left alone.
                if (IsTextRun(r) || r->type < RunLineDrawing) {
                    rest = (uint16_t)(rEnd - column);
                    r->wStyleLen = (uint16_t)(column - rs);
                }
            }
            r->nextBlock = 0;
            r->nextOffset = 0;
            L.firstRunBlock = succB;
            L.firstRunOffset = succO;
            if (rEnd == column && succO != 0) {
                // R ends at the caret: L's chain starts at R's successor.
            } else {
                // The part after the caret takes the insertion format.
                uint16_t saved = inst->caretColumn;
                // PrepareCaretInsert works at caretColumn, so the column is set to 0 for the call
                // and put back before the result is tested. A rest of 0 occurs when R was the last
                // run: L then still gets a run to carry its format.
                inst->caretColumn = 0;
                int ok = PrepareCaretInsert(window, ts, inst, heap, &L, rest);
                inst->caretColumn = saved;
                if (!ok) return 0;
            }
            // Heights: N starts without a height of its own in the document.
            AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &N, 0));
            AddDocHeight(inst, CalcLineHeight(ts, inst, heap, &L, 0));
            // The new run links and heights exist only in the copies up to here, so both lines
            // have to be stored again.
            StoreLineCopy(ts, heap, inst, nRef, N);
            StoreLineCopy(ts, heap, inst, lRef, L);
            if (L.ascent + L.descent != lHeightBefore) {
                inst->caretHeight = (uint16_t)(L.ascent + L.descent);
                inst->flagsB |= FlagB_CaretWanted;
            }
        } else {
            // The head is empty, for instance with the caret at column 0: L keeps all its text and
            // runs, and N gets a run of length 0. The run is set up in the pool record, so the
            // copy N is read again afterwards.
            TextLine* n = LineCacheGet(ts, heap, inst, nRef.block, nRef.offset);
            if (!n) return 0;
            uint16_t saved = inst->caretColumn;
            inst->caretColumn = 0;
            int ok = PrepareCaretInsert(window, ts, inst, heap, n, 0);
            inst->caretColumn = saved;
            if (!ok) return 0;
            // Every line keeps a text block, also an empty one.
            if (!LoadLineCopy(ts, heap, inst, nRef, &N)) return 0;
            if (!N.text) {
                N.text = BlockReAllocRetry(window, ts, heap, 0, 0);
                if (!N.text) return 0;
                StoreLineCopy(ts, heap, inst, nRef, N);
            }
        }
        nHeight = N.ascent + N.descent;
        // 10.
        inst->caretLine = lRef;
        inst->caretColumn = 0;
        inst->hOrigin = 0;
        inst->caretX = CaretXOf(ts, inst, heap, printer);
        // Counted only here, since moving the caret down in overwrite mode adds no line.
        DocLineCount(inst)++;
        split = true;
        // 11. Following lines of the paragraph without a list get L's copy.
        if (lCopy && !IsParagraphEnd(L)) {
            BlockRef ref = NextRef(L);
            // The bound ends the walk even if the chain of lines should run in a circle. Normally
            // it stops at the end of the paragraph or at the last line.
            for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
                TextLine f;
                if (!LoadLineCopy(ts, heap, inst, ref, &f)) break;
                if (!f.rulerList) {
                    // The handle is stored, not a new duplicate: these lines share one list with
                    // L.
                    f.rulerList = lCopy;
                    f.flags |= LineHasRuler;
                    StoreLineCopy(ts, heap, inst, ref, f);
                }
                if (IsParagraphEnd(f) || IsLastLine(ref.block, ref.offset)) break;
                ref = NextRef(f);
            }
            if (update) fullRepaint = true;
        }
    }
    // 12. A field editor of several lines grows by the new line first, so
    // that the caret line still fits its view below.
    inst->caretLineNumber++;
    if ((inst->flagsB & FlagB_FieldEditorWindow) && (inst->flagsD & FlagD_FieldGrows)) {
        inst->caretLineY += nHeight;
        View().FitFieldEditorHeight(window, ts, inst, heap, printer);
        // The height is taken off again, because step 13 decides whether the caret line really
        // moves down by it.
        inst->caretLineY -= nHeight;
        if (!EditorStillAliveIfAny(window, self)) return 1;
    }
    // 13.
    TextLine now;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &now)) return 0;
    int32_t lHeight = now.ascent + now.descent;
    if (inst->viewHeight > 0 && inst->caretLineY + lHeight + nHeight > inst->viewHeight) {
        pushedOut = true;
    } else {
        inst->caretLineY += nHeight;
        LongPosAddInt(&inst->caretLinePos, -nHeight, &inst->caretLinePos);
    }
    // 14.
    if (split && Recording(ts, inst, record)) UndoListAdd(ts, inst, UndoSplitLineAction, 0);
    // 15.
    if (update && (pushedOut || insertMode || lIsLast)) {
        CountLayout();
        uint16_t reflowed = 0;
        if (inst->flagsA & FlagA_WordWrap) {
            // The head line got shorter: its paragraph may take text back
            // into the line before it.
            if (split && inst->caretLineNumber > 0) {
                TextLine tail, head, before;
                // The head is reflowed from its own start only if a line stands before it and does
                // not end hard. A previous link of {0, 0} means there is no such line, because the
                // last line never precedes another.
                if (LoadLineCopy(ts, heap, inst, inst->caretLine, &tail) &&
                    LoadLineCopy(ts, heap, inst, PrevRef(tail), &head) &&
                    !IsLastLine(head.prevBlock, head.prevOffset) &&
                    LoadLineCopy(ts, heap, inst, PrevRef(head), &before) && !(before.flags & LineHardEnd)) {
                    reflowed = ReflowLinesFrom(window, ts, inst, heap, sel, printer, PrevRef(tail),
                                               inst->caretLineNumber - 1);
                    if (reflowed == kReflowFailed) return 0;
                    if (!EditorStillAliveIfAny(window, self)) return 1;
                }
            }
            uint16_t tailReflowed = ReflowLines(window, ts, inst, heap, sel, printer, 0);
            if (tailReflowed == kReflowFailed) return 0;
            if (!EditorStillAliveIfAny(window, self)) return 1;
            // The two results are combined, so the repaint below is left out if either pass
            // reflowed something.
            reflowed |= tailReflowed;
        }
        if (!reflowed) {
            View().KeepCaretColumnVisible(inst);
            View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block, inst->caretLine.offset);
            (void)fullRepaint;
            View().RepaintView(window, inst, 0);
        }
    } else if (update) {
        View().RepaintView(window, inst, 0);
    }
    // 16.
    if (inst->flagsB & FlagB_MayDraw) {
        if (inst->caretLineNumber != entryLineNumber || DocLineCount(inst) != entryLineCount)
            View().UpdateVScrollPos(window, inst);
        if (inst->hOrigin != entryOrigin) {
            View().NotifyParent(window, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)(entryOrigin - inst->hOrigin));
            if (!EditorStillAliveIfAny(window, self)) return 1;
            View().UpdateHScrollPos(window, inst);
        }
    }
    return 1;
}

// Opens an empty line below the caret line without dividing its text and moves the caret there, at
// about the same x. Alignment, spacing and ruler are carried over. Returns 0 on failure and 1
// otherwise, also when refused.
int TextNewLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* given, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    BlockRef lRef = inst->caretLine;
    TextLine L, before;
    if (!LoadLineCopy(ts, heap, inst, lRef, &L)) return 0;
    bool beforeProtected = LoadLineCopy(ts, heap, inst, PrevRef(L), &before) && (before.flags & LineProtected);
    // 1.
    if ((L.flags & LineProtected) && beforeProtected && !(inst->flagsD & FlagD_ProtectedEditable)) {
        Beep();
        return 1;
    }
    // 2.
    if (Recording(ts, inst, record)) UndoListAdd(ts, inst, UndoNewLineAction, 0);
    // 3.
    if (HasSelection(inst)) {
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        View().ClearSelRanges(window, inst, sel, 0);
    }
    // 4.
    FirstModificationStep(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 1;
    // 5.
    uint16_t flags = (uint16_t)((L.flags & (LineAlignMask | LineSpacingMask | LineHardEnd)) | LineDisplay);
    BlockHandle ruler = 0;
    if ((L.flags & LineHasRuler) && L.rulerList) {
        DuplicateRulerList(window, ts, heap, L.rulerList, &ruler);
        if (ruler) flags |= LineHasRuler;
    }
    uint16_t nb = lRef.block, no = lRef.offset;
    // nb and no go in as the line to insert after and come back as the address of the new line.
    if (!InsertLineAfter(window, ts, inst, heap, &nb, &no, ruler, flags)) return 0;
    BlockRef nRef{nb, no};
    inst->caretLine = nRef;
    // 6.
    TextLine N;
    if (LoadLineCopy(ts, heap, inst, nRef, &N)) {
        // Every line keeps a text block, also an empty one.
        if (!N.text) N.text = BlockReAllocRetry(window, ts, heap, 0, 0);
        if (!N.text) return 0;
        uint8_t K = L.kind, V = L.level;
        // Derives kind and level from the line above. After kind 1 or 6 the new line is one level
        // lower: level 3 gives kind 2 at level 2, level 0 gives kind 0. After kind 8 it is kind 0
        // at the same level, and other kinds give kind 2 at the same level.
        if (K == 0) {
            N.kind = 0;
        } else if (K == 1 || K == 6) {
            if (V == 0) { N.kind = 0; N.level = 0; }
            else { N.kind = 2; N.level = (uint8_t)(V - 1); }
        } else if (K == 8) {
            N.kind = 0;
            N.level = V;
        } else {
            N.kind = 2;
            N.level = V;
        }
        StoreLineCopy(ts, heap, inst, nRef, N);
    }
    // 7.
    const TextLine* nl = LineCacheGet(ts, heap, inst, nRef.block, nRef.offset);
    if (nl) {
        int32_t x = 0, px = 0;
        // The old caret x is turned into a column of the new line. A column rarely lies exactly at
        // that x, so caretX is calculated back from it.
        inst->caretColumn = OffsetFromX(ts, inst, heap, printer, nRef.block, nRef.offset, nl, inst->caretX, &x,
                                        &px, nullptr, nullptr, 0);
        // The caret stands where its column is drawn.
        inst->caretX = CaretXOf(ts, inst, heap, printer);
        TextLine* l2 = LineCacheGet(ts, heap, inst, nRef.block, nRef.offset);
        if (l2) SyncCaretFormat(window, ts, inst, heap, sel, printer, l2, nRef.block, nRef.offset, 1, 0);
        if (!EditorStillAliveIfAny(window, self)) return 1;
    }
    // 8.
    CountLayout();
    if (inst->flagsB & FlagB_MayDraw) {
        View().RepaintView(window, inst, 0);
        View().NoOpHook(window, ts, inst, heap);
        View().UpdateVScrollPos(window, inst);
    }
    return 1;
}

// Puts count bytes and a run of the given kind into caretLine at the caret, changing the line
// through the caller's pointer. It records no undo, lays nothing out and leaves caretX alone;
// these are left to the caller. On return 0 from the run step, the text is as long as before.
int TextInsertBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* caretLine,
                    const uint8_t* bytes, uint16_t count, uint16_t itemKind) {
    if (!caretLine) return 0;
    // 1.
    FirstModificationStep(window, inst);
    // 2.
    uint16_t column = inst->caretColumn;
    if (column > caretLine->UsedLen) column = caretLine->UsedLen;
    // Added in 32 bits, because in 16 bits 65,000 + 1,000 would wrap to 464 and pass the test.
    if ((uint32_t)caretLine->UsedLen + count >= kMaxLineBytes) return 0;
    if ((uint32_t)count + caretLine->UsedLen > 0) {
        BlockHandle grown = BlockReAllocRetry(window, ts, heap, caretLine->text, (uint32_t)caretLine->UsedLen + count);
        if (!grown) return 0;
        caretLine->text = grown;
        uint8_t* t = (uint8_t*)BlockLock(heap, caretLine->text);
        if (!t) return 0;
        memmove(t + column + count, t + column, (size_t)caretLine->UsedLen - column);
        // With a null pointer the gap is opened and counted, but its bytes are not set.
        if (count && bytes) memcpy(t + column, bytes, count);
        BlockUnlock(heap, caretLine->text);
        caretLine->UsedLen = (uint16_t)(caretLine->UsedLen + count);
    }
    // 3.
    inst->caretItemKind = itemKind;
    inst->caretColumn = column;
    if (!PrepareCaretInsert(window, ts, inst, heap, caretLine, count)) {
        // The bytes come out again: text and runs stay in step.
        if (count) {
            if (uint8_t* t = (uint8_t*)BlockLock(heap, caretLine->text)) {
                // UsedLen already includes the new bytes. With 10 bytes before, column 4 and count
                // 3 it is 13, so the 6 bytes at offset 7 go back to offset 4.
                memmove(t + column, t + column + count, (size_t)caretLine->UsedLen - count - column);
                BlockUnlock(heap, caretLine->text);
                caretLine->UsedLen = (uint16_t)(caretLine->UsedLen - count);
            }
        }
        return 0;
    }
    inst->caretColumn = (uint16_t)(column + count);
    return 1;
}

// First half of putting in an object: makes the caret line long enough to reach the caret, with
// one spare byte that PutAnchorByte then uses. Returns the line looked up afresh, or null if there
// is no text block, the line would get too long or memory runs out.
TextLine* GrowCaretLineForAnchor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    bool lastLine = IsLastLine(lb, lo);
    TextLine* line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line || !line->text) return nullptr;
    uint16_t used = line->UsedLen;
    uint16_t limit = (uint16_t)(lastLine && used ? used - 1 : used);
    uint16_t column = inst->caretColumn;
    uint16_t pad = column > limit ? (uint16_t)(column - limit) : 0;
    if ((uint32_t)used + pad + 1 >= kMaxLineBytes) return nullptr;
    BlockHandle grown = BlockReAllocRetry(window, ts, heap, line->text, (uint32_t)used + pad + 1);
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!grown || !line) return nullptr;
    line->text = grown;
    if (pad) {
        // The blanks extend the line's last run.
        auto text = (uint8_t*)BlockLock(heap, grown);
        if (!text) return nullptr;
        // The end character moves before the blanks overwrite it. With 4 bytes in use on the last
        // line and the caret at column 5, it goes from offset 3 to 5, blanks fill 3 and 4, and
        // UsedLen becomes 6.
        if (lastLine && used) text[limit + pad] = text[limit];
        memset(text + limit, ' ', pad);
        BlockUnlock(heap, grown);
        line->UsedLen = (uint16_t)(used + pad);
        if (!DeleteStyleRun(window, ts, inst, heap, line, limit, (int16_t)pad, 0)) return nullptr;
        line = LineCacheGet(ts, heap, inst, lb, lo);
    }
    return line;
}

// Needs a block with at least one byte beyond UsedLen and a column not above UsedLen. It changes
// the text only: the caller must add a run for the anchor, or text and runs no longer cover the
// same bytes.
bool PutAnchorByte(PagedHeap* heap, TextLine* line, uint16_t column, uint8_t anchor) {
    auto text = (uint8_t*)BlockLock(heap, line->text);
    if (!text) return false;
    memmove(text + column + 1, text + column, (size_t)(line->UsedLen - column));
    text[column] = anchor;
    BlockUnlock(heap, line->text);
    line->UsedLen = (uint16_t)(line->UsedLen + 1);
    return true;
}

// Entry for typed characters. Returns 0 when the character was dealt with here, even if the edit
// failed, and 1 when it was not taken.
LRESULT TypingCharEntry(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        uint8_t character) {
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsD & FlagD_DisplayOnly)) {
        inst->notifyWord = character;
        return 1;
    }
    // Character 14 is what Ctrl+N produces.
    if (character == 14) {
        if (!TextNewLine(window, ts, inst, heap, sel, nullptr, 1)) {
            // After a failed new line the document no longer counts as ready, so the test at the
            // top turns further characters away. A failed character insertion is only reported.
            inst->flagsB &= (uint16_t)~FlagB_DocReady;
            View().NotifyParent(window, LXN_OPFAILED, inst);
        }
        return 0;
    }
    // Control characters, among them Return, Tab and Backspace, are not inserted as text.
    if (character < 32 || character == 127) return 1;
    // With the caret on a line drawing, picture, object or field (types 5 and above) the character
    // is not taken.
    if (inst->caretItemKind < 5) {
        HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
        if (!TextInsertChar(window, ts, inst, heap, sel, nullptr, character, 1)) {
            if (EditorStillAliveIfAny(window, self)) View().NotifyParent(window, LXN_OPFAILED, inst);
        }
        if (EditorStillAliveIfAny(window, self)) {
            View().UpdateCaret(window, ts, inst, heap);
            View().UpdateStatusFields(window, inst);
        }
        return 0;
    }
    return 1;
}
