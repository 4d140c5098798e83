// The silent undo table and the installed one.
#include "store/undo_hooks.h"

namespace {

// Stands in with hooks that do nothing until another table is installed; since installing null
// brings this silent table back, the pointer behind Undo() is never null and callers can call
// through it without a check.
UndoList* SilentCreate(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*) { return nullptr; }
void SilentDestroy(UndoList*) {}
void SilentAdd(TextStore*, EditInstance*, int, uint16_t) {}
void SilentClear(TextStore*) {}
void SilentInsert(TextStore*, const BreakParam*, uint16_t) {}
void SilentDelete(TextStore*, const BreakParam*, uint16_t, uint16_t, int, int) {}

const UndoHooks kSilent = {SilentCreate, SilentDestroy, SilentAdd, SilentClear, SilentInsert, SilentDelete};
const UndoHooks* gHooks = &kSilent;

}  // namespace

const UndoHooks& Undo() { return *gHooks; }
void SetUndoHooks(const UndoHooks* hooks) { gHooks = hooks ? hooks : &kSilent; }
