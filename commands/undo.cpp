// The undo list, its node pool and the action classes.
#include "commands/undo.h"
#include <new>
#include <stdlib.h>
#include <string.h>
#include "commands/delete.h"
#include "commands/paste.h"
#include "commands/selection_edit.h"
#include "editor/redraw.h"
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/pictures.h"
#include "store/utilities.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/typing.h"
#include "store/view_link.h"

// ---- The node pool.

PtrList::PtrList(int nodesPerBlock) : perBlock_(nodesPerBlock > 0 ? nodesPerBlock : 1) {}

// Frees the node blocks only. The data pointers belong to whoever filled the list, so UndoList
// deletes its actions before this runs.
PtrList::~PtrList() { RemoveAll(); }

// Takes a node from the free list and allocates a further block only when that list is empty. The
// node comes back unlinked with null data; count_ is left to the caller, which raises it once the
// node is linked.
PtrList::Node* PtrList::NewNode() {
    if (!free_) {
        // A block of nodes after its header; the nodes go onto the free list
        // so that the block's first node is taken first.
        auto block = (Block*)malloc(sizeof(Block) + sizeof(Node) * (size_t)perBlock_);
        if (!block) return nullptr;
        block->previous = blocks_;
        block->nodes = perBlock_;
        blocks_ = block;
        // The nodes lie in the same allocation as the header, directly behind it, so they can't be
        // freed one by one; RemoveAll releases them with their block.
        auto nodes = (Node*)(block + 1);
        for (int i = perBlock_ - 1; i >= 0; --i) {
            nodes[i].next = free_;
            free_ = &nodes[i];
        }
    }
    Node* node = free_;
    free_ = node->next;
    node->next = node->prev = nullptr;
    node->data = nullptr;
    return node;
}

// Puts the node back for reuse and lowers count_. The caller must have unlinked it and read its
// data first, since next now serves the free list.
void PtrList::FreeNode(Node* node) {
    node->next = free_;
    free_ = node;
    --count_;
}

// Returns null with the list unchanged when no node can be had, so the caller still owns data.
PtrList::Node* PtrList::AddHead(void* data) {
    Node* node = NewNode();
    if (!node) return nullptr;
    node->data = data;
    node->next = head_;
    if (head_) head_->prev = node;
    else tail_ = node;
    head_ = node;
    ++count_;
    return node;
}

PtrList::Node* PtrList::AddTail(void* data) {
    Node* node = NewNode();
    if (!node) return nullptr;
    node->data = data;
    node->prev = tail_;
    if (tail_) tail_->next = node;
    else head_ = node;
    tail_ = node;
    ++count_;
    return node;
}

// Hands the data pointer back to the caller, who then owns it. Null means an empty list, or a node
// whose data was null.
void* PtrList::RemoveHead() {
    Node* node = head_;
    if (!node) return nullptr;
    void* data = node->data;
    head_ = node->next;
    if (head_) head_->prev = nullptr;
    else tail_ = nullptr;
    FreeNode(node);
    return data;
}

void* PtrList::RemoveTail() {
    Node* node = tail_;
    if (!node) return nullptr;
    void* data = node->data;
    tail_ = node->prev;
    if (tail_) tail_->next = nullptr;
    else head_ = nullptr;
    FreeNode(node);
    return data;
}

// Index 0 is the head. With three nodes, indexes 0 to 2 find one; 3 or a negative index gives
// null.
PtrList::Node* PtrList::FindIndex(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* node = head_;
    while (node && index-- > 0) node = node->next;
    return node;
}

// Drops all nodes at once by freeing their blocks, without touching what data points to. The free
// list must be reset too, since its nodes lie in the freed blocks. The list can be filled again
// afterwards.
void PtrList::RemoveAll() {
    head_ = tail_ = nullptr;
    count_ = 0;
    free_ = nullptr;
    while (blocks_) {
        Block* previous = blocks_->previous;
        free(blocks_);
        blocks_ = previous;
    }
}

// ---- The list.

UndoList::UndoList(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel)
    : PtrList(10), ts_(ts), inst_(inst), heap_(heap), sel_(sel), window_(window) {}

UndoList::~UndoList() {
    DeleteActions();
    RemoveAll();
}

// Deletes the actions but leaves the nodes linked, with null data so that no node keeps a pointer
// to a deleted action. Both callers follow it with RemoveAll.
void UndoList::DeleteActions() {
    for (Node* node = Head(); node; node = node->next) {
        delete (UndoAction*)node->data;
        node->data = nullptr;
    }
}

// Takes ownership of the action in every case. While an undo runs, busy_ is set and the action is
// deleted at once, so the edits an undo makes don't become undo steps themselves.
void UndoList::Add(UndoAction* action) {
    if (!action) return;
    if (busy_) {
        delete action;
        return;
    }
    // A false result means that the action has deleted itself, merged into the newest one or left
    // without a node. It must not be touched after that.
    if (!action->Record(this)) return;
    while (Count() > depth_) delete (UndoAction*)RemoveTail();
}

// Undoes the newest action and then up to count more: 0 undoes one, 2 undoes up to three, and -1
// becomes 65535 as unsigned. The loop ends early at the first failure or when the list is empty.
// The result is that of the last action run, or 0 for an empty list.
int UndoList::Undo(int16_t count) {
    busy_ = 1;
    int result = 0;
    if (Count() > 0) {
        // Redraw stays off for the whole series, and the matching call after the loop turns it on
        // again. Every exit from the loop is a break, so that call is always reached.
        EnableRedraw(window_, ts_, inst_, heap_, 0);
        uint16_t n = (uint16_t)count;
        for (;;) {
            UndoAction* action = Newest();
            if (!action) break;
            // The printer argument is null for every action run from here.
            result = action->Undo(window_, ts_, inst_, heap_, sel_, nullptr);
            // The action may have been removed while it ran (a reflow keeps
            // only the newest one): remove it only when it is still first.
            if (Newest() == action) RemoveHead();
            delete action;
            if (!result || n == 0 || Count() == 0) break;
            --n;
        }
        EnableRedraw(window_, ts_, inst_, heap_, 1);
    }
    busy_ = 0;
    return result;
}

int UndoList::CanUndo() const { return Count() > 0 ? 1 : 0; }

// Index 0 asks for the newest action, 1 for the one before it. 0xFFFF stands for no action at that
// index.
uint16_t UndoList::LastType(int16_t index) const {
    Node* node = FindIndex(index);
    return node ? ((UndoAction*)node->data)->Type() : 0xFFFF;
}

void UndoList::Clear() {
    DeleteActions();
    RemoveAll();
}

// The depth is at least 1. Lowering it deletes the oldest actions at the tail straight away: with
// 8 actions, a depth of 5 deletes three.
void UndoList::SetDepth(int16_t depth) {
    if (depth < 1) depth = 1;
    while (Count() > depth) delete (UndoAction*)RemoveTail();
    depth_ = depth;
}

void UndoList::KeepNewest() {
    while (Count() > 1) delete (UndoAction*)RemoveTail();
}

// Called when text is reflowed forward over a line break. Only the newest action has its positions
// adjusted; the older ones would point at wrong places afterwards and are therefore deleted.
// During an undo nothing is changed, because the running action still needs its stored positions.
void UndoList::NotifyInsert(const BreakParam* bp, uint16_t moved) {
    if (busy_) return;
    if (UndoAction* a = Newest()) a->AdjustForInsert(bp, moved);
    KeepNewest();
}

void UndoList::NotifyDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed, int lastLine) {
    (void)lastLine;
    if (busy_) return;
    if (UndoAction* a = Newest()) a->AdjustForDelete(bp, pulled, join, removed);
    KeepNewest();
}

// Recording needs all three: the caller's wish, the instance's undo flag and an existing list.
bool UndoRecording(TextStore* ts, EditInstance* inst, int record) {
    return record && (inst->flagsD & FlagD_Undo) && ts->undoList;
}

// Owns the action from here on, and deletes it when the store has no list. A null action, as from
// a failed allocation, is ignored.
void UndoListAdd(TextStore* ts, UndoAction* action) {
    if (!action) return;
    if (!ts->undoList) {
        delete action;
        return;
    }
    ts->undoList->Add(action);
}

// ---- Actions: recording and the positions kept through reflow.

bool UndoAction::Record(UndoList* list) { return PlainRecord(list); }

// Links the action as the newest and takes the caret position, the insertion format and the caret
// line's spacing and alignment from the instance as they are now. The action must therefore be
// added while the caret stands where its Undo expects it.
bool UndoAction::PlainRecord(UndoList* list) {
    if (!list->AddHead(this)) {
        // No node could be had: the action is not recorded, the edit goes on.
        delete this;
        return false;
    }
    EditInstance* inst = list->Instance();
    line = inst->caretLineNumber;
    column = inst->caretColumn;
    lineY = (int16_t)inst->caretLineY;
    font = inst->insFont;
    style = inst->insStyle;
    colour = inst->insColor;
    TextLine l;
    if (LoadLineCopy(list->Store(), list->Heap(), inst, inst->caretLine, &l)) {
        // Spacing is kept shifted down by 8 bits to fit a byte; UndoDeleteBlock::Undo shifts it up
        // again before merging it into the line flags.
        spacing = (uint8_t)((l.flags & LineSpacingMask) >> 8);
        alignment = (uint8_t)(l.flags & LineAlignMask);
    }
    return true;
}

// Undo methods call this after moving the caret, so that the recorded format is the one in force
// for the insertion that follows or for the user's next typing.
void UndoAction::RestoreFormat(EditInstance* inst) const {
    inst->insFont = font;
    inst->insStyle = style;
    inst->insColor = colour;
    RestoreLinePosition(inst);
}

void UndoAction::RestoreLinePosition(EditInstance* inst) const { inst->caretLineY = lineY; }

namespace {

// The reflow rules for one stored position.
void AdjustPositionForInsert(const BreakParam* bp, uint16_t moved, uint32_t* line, uint16_t* column) {
    if (*line == bp->lineNumber && *column > bp->Offset) {
        *line += 1;
        *column = (uint16_t)(*column - bp->Offset);
    } else if (*line == bp->lineNumber + 1) {
        *column = (uint16_t)(*column + moved);
    }
}

void AdjustPositionForDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed, uint32_t* line,
                             uint16_t* column) {
    if (removed) {
        if (*line == bp->lineNumber) *column = (uint16_t)(*column + join);
        if (*line >= bp->lineNumber && *line > 0) *line -= 1;
    } else if (*line == bp->lineNumber) {
        if (*column >= pulled) {
            *column = (uint16_t)(*column - pulled);
        } else if (*line > 0) {
            *line -= 1;
            *column = (uint16_t)(join + *column);
        }
    }
}

}  // namespace

void UndoAction::AdjustForInsert(const BreakParam* bp, uint16_t moved) {
    // A line newly inserted after the broken line pushes later lines down.
    if ((bp->flags & BP_NEWLINE) && line > bp->lineNumber) line += 1;
    AdjustPositionForInsert(bp, moved, &line, &column);
}

void UndoAction::AdjustForDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed) {
    AdjustPositionForDelete(bp, pulled, join, removed, &line, &column);
}

void UndoRangeAction::AdjustForInsert(const BreakParam* bp, uint16_t moved) {
    AdjustPositionForInsert(bp, moved, &firstLine, &firstColumn);
    AdjustPositionForInsert(bp, moved, &secondLine, &secondColumn);
    UndoAction::AdjustForInsert(bp, moved);
}

// The two ends of the range and the recorded caret position are separate, so each is adjusted on
// its own.
void UndoRangeAction::AdjustForDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed) {
    AdjustPositionForDelete(bp, pulled, join, removed, &firstLine, &firstColumn);
    AdjustPositionForDelete(bp, pulled, join, removed, &secondLine, &secondColumn);
    UndoAction::AdjustForDelete(bp, pulled, join, removed);
}

// Consecutive typing becomes one undo step: the newest action is asked to absorb this one, which
// then deletes itself. Typing that needed padding blanks before it always starts a step of its
// own, because its blanks have to be undone too.
bool UndoTyping::Record(UndoList* list) {
    UndoAction* newest = list->Newest();
    if (newest && padded == 0 && newest->Merge(list)) {
        delete this;
        return false;
    }
    return PlainRecord(list);
}

// Accepts a keystroke only when the caret stands right behind the typing counted so far. Recorded
// at column 10 with 3 keystrokes, it merges at column 13 of the same line and nowhere else.
int UndoTyping::Merge(UndoList* list) {
    EditInstance* inst = list->Instance();
    if (inst->caretLineNumber != line || inst->caretColumn != (uint32_t)column + keystrokes) return 0;
    ++keystrokes;
    return 1;
}

// Has to run before the character is deleted, since it looks up the style run at the caret. It
// sets the insertion format of the instance, from which PlainRecord then copies it. When no run is
// found, the current insertion format is recorded.
bool UndoDeleteChar::Record(UndoList* list) {
    // The recorded format is the one of the character about to go.
    EditInstance* inst = list->Instance();
    TextLine l;
    if (LoadLineCopy(list->Store(), list->Heap(), inst, inst->caretLine, &l)) {
        uint16_t start, rb, ro;
        FindStyleRun(list->Store(), list->Heap(), &l, inst->caretColumn, &start, &rb, &ro);
        if (StyleRun* r = ro ? RunCacheGet(list->Store(), list->Heap(), inst, rb, ro) : nullptr) {
            // Runs of these types keep their format in the object they refer to: style in byte 0,
            // colour in byte 1 and the font in bytes 2 and 3. The block is unlocked again once
            // these are read.
            if (r->type >= RunLineDrawing) {
                BlockHandle object = r->object;
                if (auto head = (const uint8_t*)BlockLock(list->Heap(), object)) {
                    inst->insStyle = head[0];
                    inst->insColor = head[1];
                    memcpy(&inst->insFont, head + 2, 2);
                    BlockUnlock(list->Heap(), object);
                }
            } else {
                inst->insStyle = r->style;
                inst->insColor = r->color;
                inst->insFont = (uint16_t)r->font;
            }
        }
    }
    return PlainRecord(list);
}

// ---- Undoing.

namespace {

int Goto(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
         const PrinterInfo* printer, uint16_t column, uint32_t line) {
    // Lines count from 0, so a document of 5 lines accepts 0 to 4. A stored line past the end
    // makes the undo fail instead of moving the caret.
    if (line >= DocLineCount(inst)) return 0;
    return View().GotoLine(window, ts, inst, heap, sel, printer, column, line);
}

// Needed after caretColumn was changed directly or text was put back, since caretX is held
// separately. If the line can't be loaded, caretX keeps its old value.
void CaretXAgain(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &l)) return;
    inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &l,
                              inst->caretColumn);
}

// A deleted byte put back at the caret without recording.
int Reinsert(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             const PrinterInfo* printer, uint16_t byte) {
    // A tab isn't an ordinary character but has its own insertion. The comparison uses the full
    // 16-bit value, before it is narrowed to a byte for plain characters.
    if (byte == AnchorTab) return InsertTab(window, ts, inst, heap, sel, printer, 0, 0);
    return TextInsertChar(window, ts, inst, heap, sel, printer, (uint8_t)byte, 0);
}

}  // namespace

int UndoTyping::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer) {
    RestoreLinePosition(inst);
    // The padding blanks lie before the recorded column. With column 12, 4 blanks and 3
    // keystrokes, the caret goes to column 8 and 7 characters are deleted forward, the blanks
    // first.
    if (column < padded) return 0;
    if (!Goto(window, ts, inst, heap, sel, printer, (uint16_t)(column - padded), line)) return 0;
    for (uint32_t i = 0; i < (uint32_t)padded + keystrokes; ++i)
        if (!DeleteCharForward(window, ts, inst, heap, sel, printer, 0)) return 0;
    return 1;
}

int UndoDeleteChar::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer) {
    if (!Goto(window, ts, inst, heap, sel, printer, column, line)) return 0;
    RestoreFormat(inst);
    int result = Reinsert(window, ts, inst, heap, sel, printer, byte);
    // A forward deletion leaves the caret before the character, so it steps back over the one just
    // inserted.
    if (inst->caretColumn > 0) --inst->caretColumn;
    CaretXAgain(ts, inst, heap, printer);
    return result;
}

int UndoBackspaceChar::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            const PrinterInfo* printer) {
    // The recorded column is the one behind the character. From column 8 the character goes back
    // in at 7, and the caret stays behind it, as before the backspace. Column 0 has no character
    // before it to restore.
    if (column == 0) return 0;
    if (!Goto(window, ts, inst, heap, sel, printer, (uint16_t)(column - 1), line)) return 0;
    RestoreFormat(inst);
    int result = Reinsert(window, ts, inst, heap, sel, printer, byte);
    CaretXAgain(ts, inst, heap, printer);
    return result;
}

int UndoSplitLine::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer) {
    RestoreLinePosition(inst);
    if (!Goto(window, ts, inst, heap, sel, printer, column, line)) return 0;
    // A backspace at the recorded position, with recording off, joins the two halves again. The
    // format is restored last, so that it overrides whatever the join left.
    int result = DeleteCharBackward(window, ts, inst, heap, sel, printer, 0);
    RestoreFormat(inst);
    return result;
}

int UndoNewLine::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer) {
    RestoreLinePosition(inst);
    // The forward deletion at column 0 takes the line out, after which the recorded column is
    // valid again on the line that now has this number.
    if (!Goto(window, ts, inst, heap, sel, printer, 0, line)) return 0;
    if (!DeleteCharForward(window, ts, inst, heap, sel, printer, 0)) return 0;
    int result = Goto(window, ts, inst, heap, sel, printer, column, line);
    RestoreFormat(inst);
    return result;
}

int UndoJoinLines::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        const PrinterInfo* printer) {
    RestoreLinePosition(inst);
    uint32_t at = byBackspace ? line - 1 : line;
    if (byBackspace && line == 0) return 0;
    if (!Goto(window, ts, inst, heap, sel, printer, column, at)) return 0;
    if (!TextSplitLine(window, ts, inst, heap, sel, printer, 1, 1, 0, 1)) return 0;
    if (byBackspace) return 1;
    // After a forward deletion the caret belongs at the end of the upper line, so it goes back
    // there after the split.
    if (!Goto(window, ts, inst, heap, sel, printer, column, line)) return 0;
    if (padded) {
        // The blanks the join padded before the caret go again.
        TextLine* l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (!l || l->UsedLen < padded) return 0;
        // The text length and the style runs must shrink together. A length of 12 with 4 blanks
        // becomes 8, and the runs lose 4 characters from column 8.
        l->UsedLen = (uint16_t)(l->UsedLen - padded);
        if (!DeleteStyleRun(window, ts, inst, heap, l, l->UsedLen, (int16_t)-(int32_t)padded, 1)) return 0;
        CaretXAgain(ts, inst, heap, printer);
        l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (l) SyncCaretFormat(window, ts, inst, heap, sel, printer, l, inst->caretLine.block, inst->caretLine.offset, 1, 0);
        View().RepaintView(window, inst, 0);
    }
    return 1;
}

int UndoInsertBlock::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer) {
    // Undoes the insertion by selecting the inserted range, with the caret at its second end, and
    // deleting that selection.
    if (!Goto(window, ts, inst, heap, sel, printer, secondColumn, secondLine)) return 0;
    sel->first.anchorColumn = firstColumn;
    sel->first.anchorLine = firstLine;
    sel->first.caretColumn = secondColumn;
    sel->first.caretLine = secondLine;
    // Any further ranges go; the stored range is the only one.
    View().ClearSelRanges(window, inst, sel, 0);
    // The clearing is handed the same selection, so the range is written again to be certain that
    // the deletion finds it.
    sel->first.anchorColumn = firstColumn;
    sel->first.anchorLine = firstLine;
    sel->first.caretColumn = secondColumn;
    sel->first.caretLine = secondLine;
    inst->flagsB |= FlagB_Selection | FlagB_BlockUndo;
    int cancelled = 0;
    // The line the text went into keeps its paragraph kind and level.
    int result = DeleteInsertedBlock(window, ts, inst, heap, sel, printer, &cancelled);
    RestoreFormat(inst);
    // A refused or failed deletion is reported, so that older actions are
    // not undone against a document in another state.
    return result && !cancelled ? 1 : 0;
}

// With copy 0 the action takes over the caller's handles and frees them in its destructor.
// Otherwise the caller keeps its blocks and the action owns copies.
UndoDeleteBlock::UndoDeleteBlock(HGLOBAL nativeBlock, HGLOBAL textBlock, int copy) {
    if (!copy) {
        native = nativeBlock;
        text = textBlock;
        return;
    }
    // A copy that cannot be made leaves its handle 0: the undo refuses then.
    native = nativeBlock ? CopyGlobalBlock(nativeBlock) : nullptr;
    text = textBlock ? CopyGlobalBlock(textBlock) : nullptr;
}

UndoDeleteBlock::~UndoDeleteBlock() {
    if (native) GlobalFree(native);
    if (text) GlobalFree(text);
}

int UndoDeleteBlock::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer) {
    // Both forms of the deleted text are required for the insertion.
    if (!native || !text) return 0;
    RestoreLinePosition(inst);
    bool firstUpper = firstLine < secondLine || (firstLine == secondLine && firstColumn <= secondColumn);
    uint16_t startColumn = firstUpper ? firstColumn : secondColumn;
    uint32_t startLine = firstUpper ? firstLine : secondLine;
    if (!Goto(window, ts, inst, heap, sel, printer, startColumn, startLine)) return 0;
    // Kept before the insertion moves the caret, because the flags of this line are restored
    // afterwards.
    BlockRef head = inst->caretLine;
    if (!TextInsertBlock(window, ts, inst, heap, sel, printer, text, native, 0, 0)) return 0;
    // The range's first line gets its own alignment and spacing back, with
    // the lines before it in its paragraph (the deletion joined it into the
    // record of the range's last line).
    if (firstLine != secondLine) {
        const uint16_t bits = LineAlignMask | LineSpacingMask;
        BlockRef ref = head;
        // Walks back until the preceding line has a hard end, which closes the paragraph above, or
        // there is no preceding line. The guard bounds the walk even if the line links formed a
        // ring.
        for (uint32_t guard = 0; guard < 0x100000; ++guard) {
            TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
            if (!l) break;
            l->flags = (uint16_t)((l->flags & ~bits) | (startFlags & bits));
            BlockRef prev = PrevRef(*l);
            if (IsLastLine(prev.block, prev.offset)) break;
            TextLine* p = LineCacheGet(ts, heap, inst, prev.block, prev.offset);
            if (!p || (p->flags & LineHardEnd)) break;
            ref = prev;
        }
        if (TextLine* l = LineCacheGet(ts, heap, inst, head.block, head.offset))
            AddDocHeight(inst, CalcLineHeight(ts, inst, heap, l, 0));
        PoolCacheRelease(ts, heap);
    }
    int result = Goto(window, ts, inst, heap, sel, printer, secondColumn, secondLine);
    // For a selection made upwards the caret is at the upper end, so that line gets the alignment
    // and spacing recorded from the caret line.
    if (secondLine < firstLine) {
        TextLine* l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
        if (l) {
            l->flags = (uint16_t)((l->flags & ~(LineAlignMask | LineSpacingMask)) | (alignment & LineAlignMask) |
                                  (((uint16_t)spacing << 8) & LineSpacingMask));
            AddDocHeight(inst, CalcLineHeight(ts, inst, heap, l, 0));
        }
        PoolCacheRelease(ts, heap);
        View().RepaintView(window, inst, 1);
    }
    // The re-inserted text is the selection again.
    View().ClearSelRanges(window, inst, sel, 0);
    sel->first.anchorColumn = firstColumn;
    sel->first.anchorLine = firstLine;
    sel->first.caretColumn = secondColumn;
    sel->first.caretLine = secondLine;
    inst->flagsB |= FlagB_Selection;
    // The block-undo flag is set or cleared explicitly, so that a value left from another
    // selection doesn't carry over.
    if (blockUndo) inst->flagsB |= FlagB_BlockUndo;
    else inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
    RestoreFormat(inst);
    View().RepaintView(window, inst, 1);
    return result ? 1 : 0;
}

UndoDeletePicture::UndoDeletePicture(const PictureObject& deleted, int after) : picture(deleted), caretAfter(after) {
    // Its own copy of the bits; a copy that cannot be made leaves 0 and the
    // undo refuses.
    picture.dib = deleted.dib ? (uint32_t)(uintptr_t)CopyGlobalBlock((HGLOBAL)(uintptr_t)deleted.dib) : 0;
    picture.metafile = deleted.metafile ? (uint32_t)(uintptr_t)CopyMetaFileA((HMETAFILE)(uintptr_t)deleted.metafile, nullptr) : 0;
}

UndoDeletePicture::~UndoDeletePicture() {
    if (picture.dib) GlobalFree((HGLOBAL)(uintptr_t)picture.dib);
    if (picture.metafile) DeleteMetaFile((HMETAFILE)(uintptr_t)picture.metafile);
}

int UndoDeletePicture::Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            const PrinterInfo* printer) {
    if (!picture.dib && !picture.metafile) return 0;
    if (!Goto(window, ts, inst, heap, sel, printer, column, line)) return 0;
    RestoreFormat(inst);
    // The local copy shares the handles. Clearing the members below keeps the destructor from
    // releasing what the insertion now owns, and makes a repeated undo of this action return 0.
    PictureObject given = picture;
    // The insertion takes the copies over (or releases them).
    picture.dib = 0;
    picture.metafile = 0;
    int result = InsertPictureObject(window, ts, inst, heap, sel, printer, &given, caretAfter);
    CaretXAgain(ts, inst, heap, printer);
    return result;
}

// ---- The store's table.

namespace {

UndoList* CreateList(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel) {
    return new (std::nothrow) UndoList(window, ts, inst, heap, sel);
}

void DestroyList(UndoList* list) { delete list; }

void AddStoreAction(TextStore* ts, EditInstance* inst, int action, uint16_t padded) {
    // The store calls this for its own edits, which carry no record argument, so the flag and the
    // list decide alone. An unknown action code or a failed allocation leaves null, which
    // UndoListAdd ignores.
    if (!UndoRecording(ts, inst, 1)) return;
    UndoAction* a = nullptr;
    switch (action) {
    case UndoStoreTyping: a = new (std::nothrow) UndoTyping(padded); break;
    case UndoStoreSplitLine: a = new (std::nothrow) UndoSplitLine; break;
    case UndoStoreNewLine: a = new (std::nothrow) UndoNewLine; break;
    default: break;
    }
    UndoListAdd(ts, a);
}

void ClearList(TextStore* ts) {
    if (ts->undoList) ts->undoList->Clear();
}

void NotifyInsert(TextStore* ts, const BreakParam* bp, uint16_t moved) {
    if (ts->undoList) ts->undoList->NotifyInsert(bp, moved);
}

void NotifyDelete(TextStore* ts, const BreakParam* before, uint16_t pulled, uint16_t join, int removed,
                  int lastLine) {
    if (ts->undoList) ts->undoList->NotifyDelete(before, pulled, join, removed, lastLine);
}

// The entries are matched to the members of UndoHooks by position, so their order must follow that
// declaration.
const UndoHooks kHooks = {CreateList, DestroyList, AddStoreAction, ClearList, NotifyInsert, NotifyDelete};

}  // namespace

const UndoHooks& CommandUndoHooks() { return kHooks; }
