// The view-state stack and its two messages.
#include "editor/view_state.h"
#include <new>
#include <string.h>
#include "editor/message_table.h"
#include "store/text_store.h"

namespace {

// Saves an editor's view state on a stack held by the text store and puts it back in reverse
// order. A push fills the stack's work snapshot from the instance, the selection and the find
// state and inserts it; a pop copies the top element out, writes it back field by field and then
// removes it. The flags to keep are scattered over three words, so one table maps each to a bit of
// the snapshot, and both directions walk that table. The push message creates the stack on first
// use.
struct FlagPlace {
    uint16_t bit;
    char word;
    uint16_t mask;
};
const FlagPlace kPlaces[] = {
    {VS_SELECTION, 'B', FlagB_Selection},   {VS_DOCREADY, 'B', FlagB_DocReady},
    {VS_RULERHELD, 'B', FlagB_RulerDataHeld}, {VS_NOTIFYHELD, 'B', FlagB_NotifyHeld},
    {VS_BLOCKUNDO, 'B', FlagB_BlockUndo},   {VS_OBJECTFRAME, 'C', FlagC_ObjectFrame},
    {VS_LINEHOOK, 'C', FlagC_LineHook},     {VS_HELD43, 'C', FlagC_Held43},
    {VS_HELD60, 'C', FlagC_Held60},         {VS_HELD61, 'C', FlagC_Held61},
    {VS_HELD20, 'C', FlagC_Held20},         {VS_HELD42, 'C', FlagC_Held42},
    {VS_STATUSPENDING, 'D', FlagD_StatusPending},
};

// Returns a reference so that the pop can write through it. Any letter other than B or C selects
// flagsD.
uint16_t& Word(EditInstance* inst, char word) {
    return word == 'B' ? inst->flagsB : word == 'C' ? inst->flagsC : inst->flagsD;
}

}  // namespace

// The element size must be that of a whole snapshot, since the pop steps by it and copies that
// many bytes.
ViewStateStack* ViewStateStackInit(ViewStateStack* stack) {
    stack->Init(0x20, 1, (uint16_t)sizeof(ViewStateSnapshot));
    return stack;
}

// Only the first selection range is saved. A field added to the snapshot has to be copied both
// here and in ViewStatePop, or it comes back as zero or not at all.
uint16_t ViewStatePush(ViewStateStack* stack, EditInstance* inst, EditSelection* sel, FindState* find) {
    ViewStateSnapshot& w = stack->work;
    // The work snapshot is reused by each push, and flag bits are only ever OR-ed in, so bits from
    // the previous push would survive without the clearing.
    memset(&w, 0, sizeof w);
    w.find = *find;
    w.anchorColumn = sel->first.anchorColumn;
    w.anchorLine = sel->first.anchorLine;
    w.caretEndColumn = sel->first.caretColumn;
    w.caretEndLine = sel->first.caretLine;
    w.caretLine = inst->caretLine;
    w.hOrigin = inst->hOrigin;
    w.hOrigin2 = inst->hOrigin2;
    w.viewTop = inst->viewTop;
    w.topLine = inst->topLine;
    w.topLineY = inst->topLineY;
    w.caretLinePos = inst->caretLinePos;
    w.topLineNumber = inst->topLineNumber;
    w.caretPage = inst->caretPage;
    w.caretColumn = inst->caretColumn;
    w.caretX = inst->caretX;
    w.caretLineNumber = inst->caretLineNumber;
    w.caretLineY = inst->caretLineY;
    w.caretItemKind = inst->caretItemKind;
    w.insStyle = inst->insStyle;
    w.insColor = inst->insColor;
    memcpy(w.insExtra, inst->insExtra, sizeof w.insExtra);
    w.insFont = inst->insFont;
    w.caretHeight = inst->caretHeight;
    w.caretAscent = inst->caretAscent;
    w.caretDescent = inst->caretDescent;
    for (const FlagPlace& p : kPlaces)
        if (Word(inst, p.word) & p.mask) w.flagBits |= p.bit;
    w.objectFrameRect = inst->objectFrameRect;
    return stack->Insert(&w);
}

// Nothing is changed when 0 is returned. On success only fields are written; neither a repaint nor
// a caret update happens here.
int ViewStatePop(ViewStateStack* stack, EditSelection* sel, FindState* find, EditInstance* inst) {
    uint16_t n = stack->Count();
    if (n == 0) return 0;
    auto base = (const uint8_t*)stack->Lock();
    if (!base) return 0;
    ViewStateSnapshot s;
    // The top is the last element: with three saved, it starts two element sizes in. It is copied
    // to a local because the pointer is good only until Unlock.
    memcpy(&s, base + (uint32_t)(n - 1) * stack->elementSize, sizeof s);
    stack->Unlock();
    *find = s.find;
    // The first range's ends; further ranges belong to the current chain.
    sel->first.anchorColumn = s.anchorColumn;
    sel->first.anchorLine = s.anchorLine;
    sel->first.caretColumn = s.caretEndColumn;
    sel->first.caretLine = s.caretEndLine;
    inst->caretLine = s.caretLine;
    inst->hOrigin = s.hOrigin;
    inst->hOrigin2 = s.hOrigin2;
    inst->viewTop = s.viewTop;
    inst->topLine = s.topLine;
    inst->topLineY = s.topLineY;
    inst->caretLinePos = s.caretLinePos;
    inst->topLineNumber = s.topLineNumber;
    inst->caretPage = s.caretPage;
    inst->caretColumn = s.caretColumn;
    inst->caretX = s.caretX;
    inst->caretLineNumber = s.caretLineNumber;
    inst->caretLineY = s.caretLineY;
    inst->caretItemKind = s.caretItemKind;
    inst->insStyle = s.insStyle;
    inst->insColor = s.insColor;
    memcpy(inst->insExtra, s.insExtra, sizeof s.insExtra);
    inst->insFont = s.insFont;
    inst->caretHeight = s.caretHeight;
    inst->caretAscent = s.caretAscent;
    inst->caretDescent = s.caretDescent;
    for (const FlagPlace& p : kPlaces) {
        uint16_t& word = Word(inst, p.word);
        // Each listed flag is set or cleared to match the snapshot, while the other bits of the
        // word keep their present value.
        word = (s.flagBits & p.bit) ? (uint16_t)(word | p.mask) : (uint16_t)(word & ~p.mask);
    }
    inst->objectFrameRect = s.objectFrameRect;
    // The element goes only after everything is restored, so a pop that failed to lock leaves it
    // available for another try.
    stack->RemoveAt((uint16_t)(n - 1));
    return 1;
}

LRESULT LxOnPushViewState(const LxDispatchArgs& a) {
    TextStore* ts = a.store;
    if (!ts->viewStack) {
        auto stack = new (std::nothrow) ViewStateStack;
        if (!stack) return 0;
        ViewStateStackInit(stack);
        ts->viewStack = stack;
    }
    // The new index is dropped and the message answers 0 in every case, so the client cannot tell
    // from the answer whether the view was saved.
    ViewStatePush(ts->viewStack, a.inst, a.selection, a.find);
    return 0;
}

LRESULT LxOnPopViewState(const LxDispatchArgs& a) {
    // Before any push there is no stack, and the message does nothing.
    if (a.store->viewStack) ViewStatePop(a.store->viewStack, a.selection, a.find, a.inst);
    return 0;
}
