// Edits of the selection: a tab at the caret, the selected ranges deleted or
// cut, and a text with line breaks inserted at the caret.
#include "commands/selection_edit.h"
#include "commands/caret_upkeep.h"
#include <new>
#include <string.h>
#include <vector>
#include "commands/clipboard.h"
#include "commands/delete.h"
#include "commands/undo.h"
#include "print/printer_table.h"
#include "store/containers.h"
#include "store/edit_instance.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/tab_stops.h"
#include "store/text_store.h"
#include "store/typing.h"
#include "store/view_link.h"

namespace {

bool FieldEditorWindow(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditorWindow) != 0; }

// The system's wait cursor while a command runs, the previous one back on
// every way out.
class WaitCursor {
public:
    explicit WaitCursor(const EditInstance* inst) {
        if (!FieldEditorWindow(inst)) previous_ = SetCursor(LoadCursor(nullptr, IDC_WAIT)), shown_ = true;
    }
    ~WaitCursor() {
        if (shown_) SetCursor(previous_);
    }
private:
    HCURSOR previous_ = nullptr;
    bool shown_ = false;
};

bool Protected(const EditInstance* inst, const TextLine& line) {
    return (line.flags & LineProtected) && !(inst->flagsD & FlagD_ProtectedEditable);
}

uint16_t TextEnd(BlockRef ref, const TextLine& line) {
    return (uint16_t)(line.UsedLen - (IsLastLine(ref.block, ref.offset) && line.UsedLen ? 1 : 0));
}

struct Ends {
    uint16_t startColumn;
    uint32_t startLine;
    uint16_t endColumn;
    uint32_t endLine;
    bool caretEndLater;  // the range's caret end lies on a later line than its anchor
};

Ends Ordered(const SelRange& r) {
    bool anchorFirst = r.anchorLine < r.caretLine || (r.anchorLine == r.caretLine && r.anchorColumn <= r.caretColumn);
    bool later = r.caretLine > r.anchorLine;
    if (anchorFirst) return Ends{r.anchorColumn, r.anchorLine, r.caretColumn, r.caretLine, later};
    return Ends{r.caretColumn, r.caretLine, r.anchorColumn, r.anchorLine, later};
}

int32_t Height(const TextLine& line) { return (int32_t)line.ascent + (int32_t)line.descent; }

// The flags of the line with the number (0 when there is none).
uint16_t LineFlagsAt(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t number) {
    BlockRef ref = inst->caretLine;
    int32_t delta = (int32_t)(number - inst->caretLineNumber);
    if (delta) {
        uint16_t b = 0, o = 0;
        int32_t pages = 0;
        LongPos height;
        memset(&height, 0, sizeof height);
        if (WalkLines(ts, inst, heap, delta, &b, &o, &pages, &height, 1) != delta) return 0;
        ref = BlockRef{b, o};
    }
    TextLine line;
    return LoadLineCopy(ts, heap, inst, ref, &line) ? line.flags : 0;
}

// Frees the line before `next` with the document's bookkeeping.  With
// `lowerCaret` the caret still counts its page and its y in the view from the
// range's later end: a freed line above it takes its page mark and its height
// off them.
void FreeLineBefore(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef next, bool lowerCaret) {
    TextLine n, freed;
    bool known = LoadLineCopy(ts, heap, inst, next, &n);
    if (known && SameRef(inst->topLine, PrevRef(n))) inst->topLine = next;
    bool visible = known && LoadLineCopy(ts, heap, inst, PrevRef(n), &freed) && LineIsVisible(inst, &freed);
    int pageBreak = 0;
    uint32_t h = TextLineFree(ts, heap, next.block, next.offset, &pageBreak);
    AddDocHeight(inst, -(int32_t)(h & 0xFFFF));
    DocLineCount(inst) -= 1;
    if (pageBreak && inst->pageCount) --inst->pageCount;
    if (!lowerCaret) return;
    if (pageBreak && inst->caretPage) --inst->caretPage;
    if (visible && (inst->flagsB & FlagB_MayDraw)) {
        int32_t height = (int32_t)(h & 0xFFFF);
        int32_t oldY = inst->caretLineY;
        inst->caretLineY = inst->caretLineY >= height ? inst->caretLineY - height : 0;
        // The view stays where it is: the caret line's place in the document
        // follows its y in the view.
        LongPosAddInt(&inst->caretLinePos, oldY - inst->caretLineY, &inst->caretLinePos);
    }
}

// Deletes one ordered range; the caret stands at its start afterwards.
// 1 done, 2 stopped at a protected line (nothing further is deleted),
// 3 refused, 0 failed.
int DeleteRange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer, const Ends& e, bool keepStartParagraph) {
    bool unguarded = (inst->flagsB & FlagB_BlockUndo) || (inst->flagsD & FlagD_ProtectedEditable);
    // The walk to the start line leaves the selection and the block-undo flag
    // alone: the checks below still read them.  When the caret stands on the
    // range's later end, its page and y are lowered line by line as the lines
    // above it go; otherwise the walk moves them.
    const bool lowerCaret = e.caretEndLater && inst->caretLineNumber == e.endLine;
    int32_t walk = (int32_t)(e.startLine - inst->caretLineNumber);
    int32_t startPage = inst->caretPage, startY = inst->caretLineY;
    if (walk) {
        uint16_t b = 0, o = 0;
        int32_t pages = 0;
        LongPos height;
        memset(&height, 0, sizeof height);
        if (WalkLines(ts, inst, heap, walk, &b, &o, &pages, &height, 1) != walk) return 3;
        int32_t dy = (int32_t)height.low;
        startPage = inst->caretPage + pages < 0 ? 0 : inst->caretPage + pages;
        startY = inst->caretLineY + dy < 0 ? 0 : inst->caretLineY + dy;
        inst->caretLine = BlockRef{b, o};
        inst->caretLineNumber = e.startLine;
        if (!lowerCaret) {
            int32_t oldY = inst->caretLineY;
            inst->caretPage = (uint16_t)startPage;
            inst->caretLineY = startY;
            LongPosAddInt(&inst->caretLinePos, oldY - inst->caretLineY, &inst->caretLinePos);
        }
    }
    inst->caretColumn = e.startColumn;
    CaretXAgain(ts, inst, heap, printer);
    SyncFormat(window, ts, inst, heap, sel, printer);
    BlockRef startRef = inst->caretLine;
    TextLine S;
    if (!LoadLineCopy(ts, heap, inst, startRef, &S)) return 0;
    if (e.startLine == e.endLine) {
        if (!unguarded && (S.flags & LineProtected)) return 3;
        if ((S.kind == 1 || S.kind == 6) && inst->caretItemKind != RunText2 && !(inst->flagsB & FlagB_BlockUndo)) {
            MessageBeep(0);
            return 3;
        }
        uint16_t end = TextEnd(startRef, S);
        uint16_t from = e.startColumn < end ? e.startColumn : end;
        uint16_t to = e.endColumn < end ? e.endColumn : end;
        if (to > from && !RemoveLineBytes(window, ts, inst, heap, startRef, from, (uint16_t)(to - from))) return 0;
        inst->caretColumn = e.startColumn;
        return 1;
    }
    // Several lines: the end line must be reachable and both ends editable.
    std::vector<BlockRef> middle;
    BlockRef ref = NextRef(S);
    TextLine cur;
    uint32_t number = e.startLine + 1;
    bool stopped = false;
    for (; number < e.endLine; ++number) {
        if (!LoadLineCopy(ts, heap, inst, ref, &cur)) return 0;
        if (IsLastLine(ref.block, ref.offset)) break;
        if (Protected(inst, cur) && !(inst->flagsB & FlagB_BlockUndo)) {
            stopped = true;
            break;
        }
        middle.push_back(ref);
        ref = NextRef(cur);
    }
    if (!LoadLineCopy(ts, heap, inst, ref, &cur)) return 0;
    BlockRef endRef = ref;
    if (!stopped && !unguarded && ((S.flags & LineProtected) || (cur.flags & LineProtected))) return 3;
    if (stopped && !unguarded && (S.flags & LineProtected)) return 3;
    // The lines strictly between go.
    for (size_t i = 0; i < middle.size(); ++i) {
        BlockRef after = i + 1 < middle.size() ? middle[i + 1] : endRef;
        FreeLineBefore(ts, inst, heap, after, lowerCaret);
    }
    if (stopped) {
        // The start line is cut at the start column and ends its paragraph,
        // or goes entirely; the caret goes to the protected line, which now
        // follows the start line, or takes its place.
        uint16_t end = TextEnd(startRef, S);
        const int32_t yBefore = inst->caretLineY;
        if (e.startColumn == 0) {
            FreeLineBefore(ts, inst, heap, endRef, false);
            inst->caretLine = endRef;
            inst->caretPage = (uint16_t)startPage;
            inst->caretLineY = startY;
        } else {
            if (e.startColumn < end &&
                !RemoveLineBytes(window, ts, inst, heap, startRef, e.startColumn, (uint16_t)(end - e.startColumn)))
                return 0;
            if (TextLine* l = LineCacheGet(ts, heap, inst, startRef.block, startRef.offset))
                l->flags = (uint16_t)((l->flags | LineHardEnd) & ~LineContinues);
            inst->caretLine = endRef;
            inst->caretLineNumber = e.startLine + 1;
            inst->caretPage = (uint16_t)(startPage + ((S.flags & (LinePageBreak | LinePageStart)) ? 1 : 0));
            TextLine kept;
            bool shown = (inst->flagsB & FlagB_MayDraw) && LoadLineCopy(ts, heap, inst, startRef, &kept) &&
                         LineIsVisible(inst, &kept);
            inst->caretLineY = startY + (shown ? Height(kept) : 0);
        }
        inst->caretColumn = 0;
        LongPosAddInt(&inst->caretLinePos, yBefore - inst->caretLineY, &inst->caretLinePos);
        return 2;
    }
    // The start line's head and the end line's tail are joined in the end
    // line's record.
    uint16_t sEnd = TextEnd(startRef, S);
    if (e.startColumn < sEnd &&
        !RemoveLineBytes(window, ts, inst, heap, startRef, e.startColumn, (uint16_t)(sEnd - e.startColumn)))
        return 0;
    uint16_t eEnd = TextEnd(endRef, cur);
    uint16_t cut = e.endColumn < eEnd ? e.endColumn : eEnd;
    if (cut && !RemoveLineBytes(window, ts, inst, heap, endRef, 0, cut)) return 0;
    bool bothPaged = (S.flags & (LinePageBreak | LinePageStart)) && (cur.flags & (LinePageBreak | LinePageStart));
    if ((!(inst->flagsB & FlagB_BlockUndo) || keepStartParagraph) && (cur.kind == 0 || cur.kind == 2)) {
        if (TextLine* l = LineCacheGet(ts, heap, inst, endRef.block, endRef.offset)) {
            l->kind = S.kind;
            l->level = S.level;
            if (S.flags & LineHasParaText) {
                l->paraText = S.paraText;
                l->flags |= LineHasParaText;
                if (TextLine* s = LineCacheGet(ts, heap, inst, startRef.block, startRef.offset)) {
                    s->paraText = 0;
                    s->flags &= (uint16_t)~LineHasParaText;
                }
            }
        }
    }
    // Undoing an inserted block gives the line the text went into its own
    // protection back: the joined line's record is the block's last line.
    if (keepStartParagraph)
        if (TextLine* l = LineCacheGet(ts, heap, inst, endRef.block, endRef.offset))
            l->flags = (uint16_t)((l->flags & ~LineProtected) | (S.flags & LineProtected));
    // In a column region the joined line takes the start line's tab list,
    // unless the start line begins a column (byte 2) that its numbering does
    // not reach.
    if (inst->caretItemKind == RunText2 && (S.flags & LineHasRuler) && S.rulerList) {
        uint8_t level = 0;
        bool columnStart = false;
        if (S.text && S.UsedLen)
            if (auto t = (const uint8_t*)BlockLock(heap, S.text)) {
                columnStart = t[0] == AnchorColumnStart;
                BlockUnlock(heap, S.text);
            }
        if (!(NumberingAppliesAtLevel(nullptr, nullptr, &S, 0, &level) == 0 && columnStart)) {
            BlockHandle copy = 0;
            if (DuplicateRulerList(window, ts, heap, S.rulerList, &copy) && copy) {
                if (TextLine* l = LineCacheGet(ts, heap, inst, endRef.block, endRef.offset)) {
                    if ((l->flags & LineHasRuler) && l->rulerList && l->rulerList != S.rulerList)
                        BlockFree(heap, l->rulerList);
                    l->rulerList = copy;
                    l->flags |= LineHasRuler;
                } else {
                    BlockFree(heap, copy);
                }
            }
        }
    }
    uint16_t head = e.startColumn < sEnd ? e.startColumn : sEnd;
    TextLine cutStart;
    bool startKnown = LoadLineCopy(ts, heap, inst, startRef, &cutStart);
    if (!JoinLines(window, ts, inst, heap, startRef, endRef, 0)) return 0;
    if (bothPaged && inst->pageCount) --inst->pageCount;
    // The start line's record went too: it comes off the caret's page and y
    // like the lines between.
    if (lowerCaret && startKnown) {
        if ((cutStart.flags & (LinePageBreak | LinePageStart)) && inst->caretPage) --inst->caretPage;
        if ((inst->flagsB & FlagB_MayDraw) && LineIsVisible(inst, &cutStart)) {
            int32_t oldY = inst->caretLineY, height = Height(cutStart);
            inst->caretLineY = inst->caretLineY >= height ? inst->caretLineY - height : 0;
            LongPosAddInt(&inst->caretLinePos, oldY - inst->caretLineY, &inst->caretLinePos);
        }
    }
    if (TextLine* l = LineCacheGet(ts, heap, inst, endRef.block, endRef.offset)) l->flags |= LineDisplay;
    inst->caretLine = endRef;
    inst->caretLineNumber = e.startLine;
    inst->caretColumn = head;
    // An empty plain input field at the line's start is stepped over.
    if (head == 0) {
        TextLine joined;
        if (LoadLineCopy(ts, heap, inst, endRef, &joined) && IsEmptyPlainField(ts, heap, &joined))
            inst->caretColumn = 1;
    }
    return 1;
}

}  // namespace

int InsertTab(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* given, int kindCheck, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    uint32_t entryLine = inst->caretLineNumber, entryCount = DocLineCount(inst);
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    // 1. No protection check: a tab also goes into a protected line.
    if (kindCheck && (L.kind == 1 || L.kind == 6) && inst->caretItemKind != RunText2) {
        MessageBeep(0);
        return 1;
    }
    // 2.-3.
    uint16_t end = TextEnd(inst->caretLine, L);
    uint16_t column = inst->caretColumn;
    uint16_t pad = column > end ? (uint16_t)(column - end) : 0;
    if (UndoRecording(ts, inst, record)) UndoListAdd(ts, new (std::nothrow) UndoTabInsert(pad));
    // 4.-5.
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    TextLine* line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return 0;
    if (!line->text) {
        BlockHandle made = BlockReAllocRetry(window, ts, heap, 0, 16);
        line = LineCacheGet(ts, heap, inst, lb, lo);
        if (!made || !line) return 0;
        line->text = made;
    }
    line = GrowCaretLineForAnchor(window, ts, inst, heap);
    if (!line) return 0;
    inst->caretItemKind = RunTab;
    if (!PrepareCaretInsert(window, ts, inst, heap, line, 1)) return 0;
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line || !PutAnchorByte(heap, line, column, AnchorTab)) return 0;
    // 6.
    inst->caretColumn = (uint16_t)(column + 1);
    CaretXAgain(ts, inst, heap, printer);
    SyncFormat(window, ts, inst, heap, sel, printer);
    // 7.
    uint16_t reflowed = 0;
    if (inst->flagsA & FlagA_WordWrap) {
        reflowed = ReflowLines(window, ts, inst, heap, sel, printer, 0);
        if (reflowed == kReflowFailed) return 0;
    }
    if (!reflowed) {
        View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                                inst->caretLine.offset);
        View().RepaintView(window, inst, 0);
        if (View().KeepCaretColumnVisible(inst)) {
            View().RepaintView(window, inst, 1);
            View().UpdateHScrollPos(window, inst);
        }
    }
    // 8.
    if (inst->caretLineNumber != entryLine || DocLineCount(inst) != entryCount) View().UpdateVScrollPos(window, inst);
    FirstModificationStep(window, inst);
    View().UpdateCaret(window, ts, inst, heap);
    return 1;
}

namespace {

int DeleteSelected(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* given, int notify, int save, int* cancelled, int keepStartParagraph) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // 1.
    uint16_t font = inst->insFont;
    uint8_t style = inst->insStyle, colour = inst->insColor;
    WaitCursor wait(inst);
    int out = 0;
    if (cancelled) *cancelled = 0;
    // 2.
    bool blockUndo = (inst->flagsB & FlagB_BlockUndo) != 0;
    if (blockUndo) {
        HGLOBAL self = View().EditorInstanceHandle(window);
        LRESULT answer = View().NotifyParent(window, LXN_QUERYDELETEPARA, inst);
        if (self && !View().EditorStillAlive(window, self)) return 1;
        if (answer == 1) {
            if (cancelled) *cancelled = 1;
            return 1;
        }
    }
    // 3. Saving for undo: a copy of the selection as a native block. The
    // action is recorded once the ranges are deleted, so that a refusal
    // leaves none.
    HGLOBAL keptText = nullptr, keptNative = nullptr;
    const SelRange firstRange = sel->first;
    uint16_t startFlags = 0;
    if (save && UndoRecording(ts, inst, 1)) {
        HGLOBAL rtf = nullptr, mfp = nullptr, dib = nullptr;
        HBITMAP bitmap = nullptr;
        HGLOBAL self = View().EditorInstanceHandle(window);
        if (!CopySelection(window, ts, inst, heap, sel, printer, &keptText, &keptNative, &rtf, &bitmap, &mfp, &dib, 0)) {
            keptText = keptNative = nullptr;
            // The parent destroyed the editor on a progress text of the copy.
            if (self && !View().EditorStillAlive(window, self)) return 1;
        }
        if (rtf) GlobalFree(rtf);
        if (mfp) GlobalFree(mfp);
        if (dib) GlobalFree(dib);
        if (bitmap) DeleteObject(bitmap);
        Ends e = Ordered(firstRange);
        startFlags = LineFlagsAt(ts, inst, heap, e.startLine);
    }
    // 4.
    FirstModificationStep(window, inst);
    // 5. Every range; later ranges are shifted by what went before them.
    std::vector<SelRange> ranges;
    for (const SelRange* r = &sel->first; r && ranges.size() < 0x10000; r = r->next) ranges.push_back(*r);
    int result = 1;
    bool stopped = false;
    for (size_t i = 0; i < ranges.size(); ++i) {
        Ends e = Ordered(ranges[i]);
        uint32_t before = DocLineCount(inst);
        int done = DeleteRange(window, ts, inst, heap, sel, printer, e, keepStartParagraph != 0);
        if (done == 0) {
            result = 0;
            break;
        }
        if (done == 3) {
            out = 1;
            break;
        }
        if (done == 2) {
            stopped = true;
            break;
        }
        uint32_t removed = before - DocLineCount(inst);
        for (size_t j = i + 1; j < ranges.size(); ++j) {
            for (int end = 0; end < 2; ++end) {
                uint32_t& line = end ? ranges[j].caretLine : ranges[j].anchorLine;
                uint16_t& column = end ? ranges[j].caretColumn : ranges[j].anchorColumn;
                if (line == e.endLine) {
                    column = (uint16_t)(column - (e.startLine == e.endLine ? (e.endColumn - e.startColumn) : 0));
                    if (e.startLine != e.endLine) column = (uint16_t)(column - e.endColumn + e.startColumn);
                }
                if (line >= e.endLine) line -= removed;
            }
        }
    }
    if (cancelled) *cancelled = out;
    // The deleted selection, only when it went as a whole: a refused or a
    // partial deletion would be undone into text that is still there.
    if (keptNative && keptText && result && !out && !stopped && UndoRecording(ts, inst, 1)) {
        auto action = new (std::nothrow) UndoDeleteBlock(keptNative, keptText, 0);
        if (action) {
            action->firstColumn = firstRange.anchorColumn;
            action->firstLine = firstRange.anchorLine;
            action->secondColumn = firstRange.caretColumn;
            action->secondLine = firstRange.caretLine;
            action->blockUndo = blockUndo ? 1 : 0;
            action->startFlags = startFlags;
            keptNative = keptText = nullptr;
        }
        UndoListAdd(ts, action);
    }
    if (keptNative) GlobalFree(keptNative);
    if (keptText) GlobalFree(keptText);
    // 6.
    inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    View().ClearSelRanges(window, inst, sel, 0);
    inst->insFont = font;
    inst->insStyle = style;
    inst->insColor = colour;
    CaretXAgain(ts, inst, heap, printer);
    if (result) SyncFormat(window, ts, inst, heap, sel, printer);
    inst->insFont = font;
    inst->insStyle = style;
    inst->insColor = colour;
    if (inst->caretLineY < 0) inst->caretLineY = 0;
    if (inst->viewHeight && inst->caretLineY >= inst->viewHeight) inst->caretLineY = 0;
    // 7.
    if (result && (inst->flagsA & FlagA_WordWrap)) {
        if (ReflowLines(window, ts, inst, heap, sel, printer, 0) == kReflowFailed) result = 0;
    }
    View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                            inst->caretLine.offset);
    // 8.
    View().CalcViewTopLine(ts, inst, heap);
    View().RepaintView(window, inst, 1);
    if (inst->flagsB & FlagB_MayDraw) {
        View().UpdateVScrollPos(window, inst);
        View().UpdateStatusFields(window, inst);
    }
    View().UpdateCaret(window, ts, inst, heap);
    // 9.
    if (notify && blockUndo && !out) View().NotifyParent(window, LXN_PARADELETED, inst);
    return result;
}

}  // namespace

int DeleteSelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* given, int notify, int save, int* cancelled) {
    return DeleteSelected(window, ts, inst, heap, sel, given, notify, save, cancelled, 0);
}

int DeleteInsertedBlock(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* given, int* cancelled) {
    return DeleteSelected(window, ts, inst, heap, sel, given, 0, 0, cancelled, 1);
}

int CutSelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* given, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    WaitCursor wait(inst);
    HGLOBAL text = nullptr, native = nullptr, rtf = nullptr, metafilePict = nullptr, dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (!CopySelection(window, ts, inst, heap, sel, printer, &text, &native, &rtf, &bitmap, &metafilePict, &dib, 0))
        return 0;
    // A picture at the caret with nothing selected is cut alone.
    if (!(inst->flagsB & FlagB_Selection) && inst->caretItemKind == RunPicture) {
        SetClipboardBlocks(window, inst, native, text, rtf, bitmap, metafilePict, dib);
        return DeleteObjectAtCaret(window, ts, inst, heap, sel, printer, record, 0);
    }
    const SelRange firstRange = sel->first;
    const bool blockUndo = (inst->flagsB & FlagB_BlockUndo) != 0;
    const uint16_t startFlags = LineFlagsAt(ts, inst, heap, Ordered(firstRange).startLine);
    // The caret line's position and paragraph codes before the cut, which
    // the action records.
    const int32_t lineY = inst->caretLineY;
    TextLine before;
    const uint16_t caretFlags = LoadLineCopy(ts, heap, inst, inst->caretLine, &before) ? before.flags : 0;
    int cancelled = 0;
    int done = DeleteSelection(window, ts, inst, heap, sel, printer, 1, 0, &cancelled);
    if (done && !cancelled && UndoRecording(ts, inst, record) && native && text) {
        auto action = new (std::nothrow) UndoCut(native, text, 1);
        if (action) {
            action->firstColumn = firstRange.anchorColumn;
            action->firstLine = firstRange.anchorLine;
            action->secondColumn = firstRange.caretColumn;
            action->secondLine = firstRange.caretLine;
            action->blockUndo = blockUndo ? 1 : 0;
            action->startFlags = startFlags;
        }
        int32_t keptY = inst->caretLineY;
        inst->caretLineY = lineY;
        UndoListAdd(ts, action);
        inst->caretLineY = keptY;
        if (action && ts->undoList && ts->undoList->Newest() == action) {
            action->spacing = (uint8_t)((caretFlags & LineSpacingMask) >> 8);
            action->alignment = (uint8_t)(caretFlags & LineAlignMask);
        }
    }
    if (!done || cancelled) {
        // A refused deletion leaves the clipboard alone.
        if (text) GlobalFree(text);
        if (native) GlobalFree(native);
        if (rtf) GlobalFree(rtf);
        if (metafilePict) GlobalFree(metafilePict);
        if (dib) GlobalFree(dib);
        if (bitmap) DeleteObject(bitmap);
        return done;
    }
    SetClipboardBlocks(window, inst, native, text, rtf, bitmap, metafilePict, dib);
    return 1;
}

namespace {

// One piece of a segment put in at the caret: text runs in the insertion
// format, each tab its own run.  1, or 0 on failure.
int InsertPiece(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* bytes,
                uint32_t count) {
    uint32_t i = 0;
    while (i < count) {
        uint32_t j = i;
        uint16_t kind = RunText;
        if (bytes[i] == AnchorTab) {
            j = i + 1;
            kind = RunTab;
        } else {
            while (j < count && bytes[j] != AnchorTab) ++j;
        }
        TextLine* line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (!line) return 0;
        if (!TextInsertBytes(window, ts, inst, heap, line, bytes + i, (uint16_t)(j - i), kind)) return 0;
        i = j;
    }
    inst->caretItemKind = RunText;
    return 1;
}

// Screen advances of the insertion font, for cutting a segment by width.
struct Advances {
    int32_t widths[256] = {0};
    bool valid = false;
};

void LoadAdvances(TextStore* ts, EditInstance* inst, Advances* a) {
    FontTable* fonts = ts->fontTable;
    FontRecord* f = fonts ? fonts->LockRecord(inst->insFont) : nullptr;
    if (!f) return;
    for (int c = 0; c < 256; ++c) a->widths[c] = f->half[kFontScreen].widths[c];
    fonts->UnlockRecord(inst->insFont);
    a->valid = true;
}

// The length of the part of bytes[0, count) that goes on a line starting at
// x within the limit: up to and with the last blank or hyphen among the
// bytes before the one whose advance reaches the limit; without one, the
// first segment (first) keeps one byte and a later one every byte that fits
// (at least one).
uint32_t FitByWidth(const Advances& a, const uint8_t* bytes, uint32_t count, int32_t x, int32_t limit, bool first) {
    uint32_t i = 0;
    uint32_t lastBreak = 0;
    for (; i < count; ++i) {
        x += a.widths[bytes[i]];
        if (x >= limit) break;
        if (bytes[i] == ' ' || bytes[i] == '-') lastBreak = i + 1;
    }
    if (i >= count) return count;
    if (lastBreak) return lastBreak;
    if (first) return 1;
    return i > 0 ? i : 1;
}

}  // namespace

int TextInsertString(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* given, int32_t widthLimit, int indent, const char* text, int32_t length,
                     int breakByWidth, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // 1.
    WaitCursor wait(inst);
    if (inst->caretItemKind > RunMark4) inst->caretItemKind = RunText;
    FirstModificationStep(window, inst);
    // 2.
    if ((inst->flagsB & FlagB_Selection) && sel) {
        int cancelled = 0;
        if (!DeleteSelection(window, ts, inst, heap, sel, printer, 1, record, &cancelled)) return 0;
    }
    uint16_t startColumn = inst->caretColumn;
    uint32_t startLine = inst->caretLineNumber;
    // 3.
    if (!text) return 1;
    uint32_t n = length < 0 ? (uint32_t)strlen(text) : (uint32_t)length;
    if (n == 0) return 1;
    auto bytes = (const uint8_t*)text;
    // A caret beyond the end of the text gets its blanks first.
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    uint16_t end = TextEnd(inst->caretLine, L);
    if (inst->caretColumn > end) {
        uint16_t pad = (uint16_t)(inst->caretColumn - end);
        std::vector<uint8_t> blanks(pad, ' ');
        inst->caretColumn = end;
        if (!InsertPiece(window, ts, inst, heap, blanks.data(), pad)) return 0;
        startColumn = inst->caretColumn;
    }
    // 4. Measures for cutting by width: the continuation indent is the
    // caret's x in whole blanks, and the limit grows by as many.
    bool byWidth = ((inst->flagsA & FlagA_WordWrap) || breakByWidth) && widthLimit > 0;
    Advances adv;
    if (byWidth) LoadAdvances(ts, inst, &adv);
    byWidth = byWidth && adv.valid;
    uint16_t indentBlanks = 0;
    int32_t limit = widthLimit;
    if (indent && adv.valid && adv.widths[' '] > 0) {
        indentBlanks = (uint16_t)(inst->caretX / adv.widths[' ']);
        limit += indentBlanks * adv.widths[' '];
    }
    std::vector<uint8_t> indentText(indentBlanks, ' ');
    // 5.-9. Segments end before a carriage return, a line feed right after
    // it is skipped too; a segment never lets its line reach the length
    // limit, and with cutting by width never passes the width limit.
    uint32_t i = 0;
    bool first = true;
    bool newLine = false;
    while (i <= n) {
        if (newLine && indentBlanks && !InsertPiece(window, ts, inst, heap, indentText.data(), indentBlanks)) return 0;
        uint32_t j = i;
        while (j < n && bytes[j] != 13) ++j;
        uint32_t segmentEnd = j;
        bool cutByWidth = false;
        if (byWidth && segmentEnd > i) {
            int32_t x = first ? inst->caretX : indentBlanks * adv.widths[' '];
            uint32_t fit = FitByWidth(adv, bytes + i, segmentEnd - i, x, limit, first);
            if (fit < segmentEnd - i) {
                segmentEnd = i + fit;
                cutByWidth = true;
            }
        }
        // The line-length cap.
        if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
        uint32_t longest = L.UsedLen > inst->caretColumn ? L.UsedLen : inst->caretColumn;
        bool capped = false;
        if ((segmentEnd - i) + kLineSplitMargin + longest >= kMaxLineBytes) {
            uint32_t room = kMaxLineBytes - kLineSplitMargin - 1 > longest ? kMaxLineBytes - kLineSplitMargin - 1 - longest : 0;
            segmentEnd = i + room;
            capped = true;
        }
        if (!first || segmentEnd > i) {
            if (!InsertPiece(window, ts, inst, heap, bytes + i, segmentEnd - i)) return 0;
        }
        first = false;
        newLine = true;
        if (capped || cutByWidth) {
            // The paragraph continues on the new line.
            if (!TextSplitLine(window, ts, inst, heap, sel, printer, 0, 1, 0, 0)) return 0;
            TextLine tail;
            if (LoadLineCopy(ts, heap, inst, inst->caretLine, &tail)) {
                BlockRef head = PrevRef(tail);
                if (TextLine* h = LineCacheGet(ts, heap, inst, head.block, head.offset))
                    h->flags = (uint16_t)((h->flags | LineContinues) & ~LineHardEnd);
            }
            i = segmentEnd;
            continue;
        }
        if (segmentEnd >= n) break;
        // A carriage return: a new paragraph.
        i = segmentEnd + 1;
        if (i < n && bytes[i] == 10) ++i;
        if (!TextSplitLine(window, ts, inst, heap, sel, printer, 0, 1, 0, 1)) return 0;
        if (i >= n) break;
    }
    // 10.-11.
    CaretXAgain(ts, inst, heap, printer);
    SyncFormat(window, ts, inst, heap, sel, printer);
    if (inst->flagsA & FlagA_WordWrap) {
        // The inserted lines are fitted as typed text is: the walk covers the
        // paragraphs from the start of the insertion to the caret's, whatever
        // width limit cut the segments (a text ending with a carriage return
        // leaves the caret after the paragraphs it brought).
        EditSelection local;
        EditSelection* span = sel ? sel : &local;
        SelRange kept = span->first;
        span->first.anchorColumn = startColumn;
        span->first.anchorLine = startLine;
        span->first.caretColumn = inst->caretColumn;
        span->first.caretLine = inst->caretLineNumber;
        span->first.next = nullptr;
        uint16_t reflowed = ReflowSelection(window, ts, inst, heap, span, printer);
        // The walk keeps the range's ends on their characters: the start of
        // the insertion may have moved to the line before.
        startColumn = span->first.anchorColumn;
        startLine = span->first.anchorLine;
        SelRange* chain = kept.next;
        if (sel) sel->first = kept;
        if (sel) sel->first.next = chain;
        if (reflowed == kReflowFailed) return 0;
    }
    if (inst->viewHeight && inst->caretLineY >= inst->viewHeight) {
        inst->caretLineY = 0;
        View().CalcViewTopLine(ts, inst, heap);
    }
    View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                            inst->caretLine.offset);
    View().RepaintView(window, inst, 1);
    if (inst->flagsB & FlagB_MayDraw) {
        View().UpdateVScrollPos(window, inst);
        View().UpdateStatusFields(window, inst);
    }
    View().UpdateCaret(window, ts, inst, heap);
    // 12.
    if (UndoRecording(ts, inst, record)) {
        auto action = new (std::nothrow) UndoInsertBlock;
        if (action) {
            action->firstColumn = startColumn;
            action->firstLine = startLine;
            action->secondColumn = inst->caretColumn;
            action->secondLine = inst->caretLineNumber;
        }
        UndoListAdd(ts, action);
    }
    return 1;
}

int InsertReservedObject(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* given, uint32_t value, uint16_t width, uint16_t height, int moveCaret) {
    if (!value) return 0;
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    if (!ts->objects) {
        ts->objects = new (std::nothrow) ObjectArray;
        if (!ts->objects) return 0;
    }
    BlockHandle object = BlockAlloc(heap, sizeof(ReservedObject));
    if (!object) return 0;
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    uint16_t column = inst->caretColumn;
    TextLine* line = LineCacheGet(ts, heap, inst, lb, lo);
    if (line && !line->text) {
        BlockHandle made = BlockReAllocRetry(window, ts, heap, 0, 16);
        line = LineCacheGet(ts, heap, inst, lb, lo);
        if (made && line) line->text = made;
    }
    line = line && line->text ? GrowCaretLineForAnchor(window, ts, inst, heap) : nullptr;
    uint16_t kind = inst->caretItemKind;
    inst->caretItemKind = RunObject;
    if (!line || !PrepareCaretInsert(window, ts, inst, heap, line, 1)) {
        inst->caretItemKind = kind;
        BlockFree(heap, object);
        return 0;
    }
    line = LineCacheGet(ts, heap, inst, lb, lo);
    uint16_t start = 0, rb = 0, ro = 0;
    if (line) FindStyleRun(ts, heap, line, column, &start, &rb, &ro);
    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!run || run->type != RunObject || !PutAnchorByte(heap, line, column, AnchorObject)) {
        BlockFree(heap, object);
        return 0;
    }
    run->object = object;
    uint16_t descent = line->descent;
    if (auto r = (ReservedObject*)BlockLock(heap, object)) {
        r->style = inst->insStyle;
        r->color = inst->insColor;
        r->font = (int16_t)inst->insFont;
        r->width = width;
        if (height > descent) {
            r->below = descent;
            r->above = (uint16_t)(height - descent);
        } else {
            r->above = height;
            r->below = 0;
        }
        r->value = value;
        BlockUnlock(heap, object);
    }
    ts->objects->Insert(&value);
    if (moveCaret) ++inst->caretColumn;
    line = LineCacheGet(ts, heap, inst, lb, lo);
    if (line) AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 1));
    FirstModificationStep(window, inst);
    CaretXAgain(ts, inst, heap, printer);
    SyncFormat(window, ts, inst, heap, sel, printer);
    if ((inst->flagsA & FlagA_WordWrap) && ReflowLines(window, ts, inst, heap, sel, printer, 0) == kReflowFailed)
        return 0;
    View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                            inst->caretLine.offset);
    View().RepaintView(window, inst, 1);
    return 1;
}
