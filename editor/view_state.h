// The view-state stack: whole view states of an editor (selection, caret,
// scroll position, insertion format, find state and a set of flags) saved by
// the client and put back later, last in, first out.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/edit_instance.h"
#include "store/view_state_stack.h"

ViewStateStack* ViewStateStackInit(ViewStateStack* stack);
// Saves the view: the index of the new top, or 0xFFFF when the stack cannot grow.
uint16_t ViewStatePush(ViewStateStack* stack, EditInstance* inst, EditSelection* sel, FindState* find);
// Puts the view saved last back: 1, or 0 when the stack is empty or cannot be locked.
int ViewStatePop(ViewStateStack* stack, EditSelection* sel, FindState* find, EditInstance* inst);
