// The store's way to its undo list.  The list and its actions live with the
// editing commands; the store only hands them what it did: a character
// typed, a line split, a new line, and the text reflow moved between lines.
// The editor installs the commands' table when it registers its classes;
// until then the silent table stands in and a document keeps no undo list.
#pragma once
#include <windows.h>
#include <stdint.h>

struct BreakParam;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct TextStore;
class UndoList;

// Actions the store's typing primitives record.
enum UndoStoreAction : int {
    UndoStoreTyping = 0,     // a typed character (with the blanks padded before it)
    UndoStoreSplitLine = 1,  // a line split at the caret
    UndoStoreNewLine = 2,    // a new empty line above the caret line
};

struct UndoHooks {
    // A new empty list for the document, or null when it cannot be made.
    UndoList* (*Create)(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel);
    // Deletes the list with every action it holds.
    void (*Destroy)(UndoList* list);
    // Records an action of the store at the caret as it stands now.
    void (*Add)(TextStore* ts, EditInstance* inst, int action, uint16_t padded);
    // Deletes every stored action (a picture inserted from a file or a handle).
    void (*Clear)(TextStore* ts);
    // Reflow moved the tail of a line, from the break on, down to the next line.
    void (*NotifyInsert)(TextStore* ts, const BreakParam* bp, uint16_t moved);
    // Reflow pulled the head of a line back into the previous line.
    void (*NotifyDelete)(TextStore* ts, const BreakParam* before, uint16_t pulled, uint16_t join, int removed,
                         int lastLine);
};

const UndoHooks& Undo();
// Installs a table (null: the silent one).
void SetUndoHooks(const UndoHooks* hooks);
