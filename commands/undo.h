// The document's list of undoable actions: every editing primitive that
// changes the text records what it did, newest first, up to the undo depth;
// undoing asks the newest action to reverse itself through the ordinary
// editing primitives.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/pictures.h"
#include "store/undo_hooks.h"

struct BreakParam;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;
struct TextStore;

// Root of the engine's classes.
class EngineObject {
public:
    virtual ~EngineObject() {}
};

// A doubly linked list of pointers whose nodes come from blocks of a fixed
// number of nodes, recycled through a free list.
class PtrList : public EngineObject {
public:
    struct Node {
        Node* next;
        Node* prev;
        void* data;
    };
    explicit PtrList(int nodesPerBlock);
    ~PtrList() override;
    Node* AddHead(void* data);
    Node* AddTail(void* data);
    void* RemoveHead();
    void* RemoveTail();
    Node* FindIndex(int index) const;
    void RemoveAll();
    int Count() const { return count_; }
    Node* Head() const { return head_; }

protected:
    Node* NewNode();
    void FreeNode(Node* node);

private:
    struct Block {
        Block* previous;
        int nodes;
    };
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
    Node* free_ = nullptr;
    Block* blocks_ = nullptr;
    int perBlock_;
};

class UndoList;

// The caret state when an action was recorded.
class UndoAction : public EngineObject {
public:
    uint32_t line = 0;
    uint16_t column = 0;
    int16_t lineY = 0;
    uint16_t font = 0;
    uint8_t style = 0;
    uint8_t colour = 0;
    uint8_t spacing = 0;    // 0 single, 1 one and a half, 2 double
    uint8_t alignment = 0;  // 0 left, 1 right, 2 centre, 3 justified

    // Stores the action in the list and saves the caret state; false when
    // the action deleted itself instead (it merged into the newest one).
    virtual bool Record(UndoList* list);
    // Asked of the newest action when a typing action arrives: non-zero when
    // it absorbed the keystroke.
    virtual int Merge(UndoList* list) { (void)list; return 0; }
    virtual uint16_t Type() const = 0;
    virtual int Undo(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer) = 0;
    virtual void AdjustForInsert(const BreakParam* bp, uint16_t moved);
    virtual void AdjustForDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed);

protected:
    bool PlainRecord(UndoList* list);
    // The recorded format becomes the insertion format, the recorded line
    // position the caret line's.
    void RestoreFormat(EditInstance* inst) const;
    void RestoreLinePosition(EditInstance* inst) const;
};

// An action that also keeps a range of the selection.
class UndoRangeAction : public UndoAction {
public:
    uint16_t firstColumn = 0;
    uint32_t firstLine = 0;
    uint16_t secondColumn = 0;
    uint32_t secondLine = 0;
    void AdjustForInsert(const BreakParam* bp, uint16_t moved) override;
    void AdjustForDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed) override;
};

class UndoTyping : public UndoAction {
public:
    explicit UndoTyping(uint16_t blanks) : padded(blanks) {}
    uint16_t keystrokes = 1;
    uint16_t padded;
    bool Record(UndoList* list) override;
    int Merge(UndoList* list) override;
    uint16_t Type() const override { return 0; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoTabInsert : public UndoTyping {
public:
    explicit UndoTabInsert(uint16_t blanks) : UndoTyping(blanks) {}
    bool Record(UndoList* list) override { return PlainRecord(list); }
    int Merge(UndoList*) override { return 0; }
};

class UndoDeleteChar : public UndoAction {
public:
    explicit UndoDeleteChar(uint16_t deleted) : byte(deleted) {}
    uint16_t byte;
    bool Record(UndoList* list) override;
    uint16_t Type() const override { return 1; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoSplitLine : public UndoAction {
public:
    uint16_t Type() const override { return 2; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoNewLine : public UndoAction {
public:
    uint16_t Type() const override { return 2; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoBackspaceChar : public UndoAction {
public:
    explicit UndoBackspaceChar(uint16_t deleted) : byte(deleted) {}
    uint16_t byte;
    uint16_t Type() const override { return 3; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoJoinLines : public UndoAction {
public:
    UndoJoinLines(int backspace, uint16_t blanks) : byBackspace(backspace), padded(blanks) {}
    int32_t byBackspace;
    uint16_t padded;
    uint16_t Type() const override { return 4; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoInsertBlock : public UndoRangeAction {
public:
    uint16_t Type() const override { return 6; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

// A deleted selection kept as a native block with its plain-text companion
// (both owned); undoing inserts the block again and selects it.
class UndoDeleteBlock : public UndoRangeAction {
public:
    UndoDeleteBlock(HGLOBAL nativeBlock, HGLOBAL textBlock, int copy);
    ~UndoDeleteBlock() override;
    HGLOBAL native = nullptr;
    HGLOBAL text = nullptr;
    int32_t blockUndo = 0;       // the block-undo flag at the deletion
    uint16_t startFlags = 0;     // alignment and spacing of the range's first line
    uint16_t Type() const override { return 7; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoCut : public UndoDeleteBlock {
public:
    UndoCut(HGLOBAL nativeBlock, HGLOBAL textBlock, int copy) : UndoDeleteBlock(nativeBlock, textBlock, copy) {}
    uint16_t Type() const override { return 5; }
};

// A deleted picture with its own copy of the metafile or the bitmap bits.
class UndoDeletePicture : public UndoAction {
public:
    UndoDeletePicture(const PictureObject& deleted, int after);
    ~UndoDeletePicture() override;
    PictureObject picture;
    int32_t caretAfter;  // 1 after a Backspace: the caret ends after the picture
    uint16_t Type() const override { return 8; }
    int Undo(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) override;
};

class UndoList : public PtrList {
public:
    UndoList(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel);
    ~UndoList() override;

    // Records a new action; the list owns it from now on (also when it is
    // discarded or merged).
    void Add(UndoAction* action);
    // Undoes the newest action and up to `count` further ones; the last
    // action's result, 0 when the list is empty.
    int Undo(int16_t count);
    // 1 when at least one action is stored.
    int CanUndo() const;
    // The type code of the action at the index (0 newest), 0xFFFF for none.
    uint16_t LastType(int16_t index) const;
    void Clear();
    void SetDepth(int16_t depth);
    int16_t Depth() const { return depth_; }
    void KeepNewest();
    void NotifyInsert(const BreakParam* bp, uint16_t moved);
    void NotifyDelete(const BreakParam* bp, uint16_t pulled, uint16_t join, int removed, int lastLine);

    UndoAction* Newest() const { return Head() ? (UndoAction*)Head()->data : nullptr; }
    EditInstance* Instance() const { return inst_; }
    TextStore* Store() const { return ts_; }
    PagedHeap* Heap() const { return heap_; }

private:
    void DeleteActions();
    int32_t busy_ = 0;
    int16_t depth_ = 10;
    TextStore* ts_;
    EditInstance* inst_;
    PagedHeap* heap_;
    EditSelection* sel_;
    HWND window_;
};

// True when a routine with this record argument records: the window has
// the undo style and the document holds a list.
bool UndoRecording(TextStore* ts, EditInstance* inst, int record);
// Hands a new action to the document's list (deleted when none is held).
void UndoListAdd(TextStore* ts, UndoAction* action);

// The commands' undo table the editor installs for the store.
const UndoHooks& CommandUndoHooks();
