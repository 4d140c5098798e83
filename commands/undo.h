// The document's list of undoable actions.
#pragma once
#include <stdint.h>

class UndoList {
public:
    // 1 when at least one action is stored.
    int CanUndo() const;
    // Undoes the newest action and up to `count` further ones; the last
    // action's result, 0 when the list is empty.
    int Undo(int16_t count);
};
