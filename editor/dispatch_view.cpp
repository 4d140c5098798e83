// Handlers of the view rows: the display options and their queries, the
// paragraph-mark character, the background bitmap, the parent-managed
// scroll bars and status window, the document information, the colour
// query, the edit cursor, and the redraw, origin and borrowed-DC messages.
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/redraw.h"
#include "editor/view_settings.h"
#include "editor/view_update.h"

namespace {

// Returns a pointer so that SetFlag and GetFlag share one mapping from letter to word. Any letter
// other than A to D selects flagsE, so the caller must pass the letter that matches the bit's own
// word.
uint16_t* FlagWord(EditInstance* inst, char word) {
    switch (word) {
    case 'A': return &inst->flagsA;
    case 'B': return &inst->flagsB;
    case 'C': return &inst->flagsC;
    case 'D': return &inst->flagsD;
    default: return &inst->flagsE;
    }
}

void SetFlag(EditInstance* inst, char word, uint16_t bit, bool on) {
    uint16_t* w = FlagWord(inst, word);
    // The complement is computed as an int, so it is cut back to 16 bits before the AND: bit
    // 0x0004 gives the mask 0xFFFB, which clears that bit and keeps the other fifteen.
    if (on) *w |= bit;
    else *w &= (uint16_t)~bit;
}

// The masked bit is turned into 1 or 0, so a sender can compare with 1 whichever position the bit
// has in its word.
LRESULT GetFlag(EditInstance* inst, char word, uint16_t bit) { return (*FlagWord(inst, word) & bit) ? 1 : 0; }

// What a display option's setter does after the flag.
enum After { kNothing, kRepaintView, kRepaintWhole, kEndOfViewHook };

// The flag is stored before the switch runs, so that a repaint started here already sees the new
// state. Any nonzero wParam turns the option on.
LRESULT SetOption(const LxDispatchArgs& a, char word, uint16_t bit, After after) {
    SetFlag(a.inst, word, bit, a.wParam != 0);
    switch (after) {
    case kRepaintView: RepaintView(a.window, a.inst, 0); break;
    case kRepaintWhole: RepaintView(a.window, a.inst, 1); break;
    case kEndOfViewHook: NoOpHook(a.window, a.store, a.inst, a.inst->heap); break;
    case kNothing: break;
    }
    // The answer is 0 both for on and for off; the previous state is not reported. A sender that
    // wants it must send the matching query first.
    return 0;
}

}  // namespace

// ---- Option setters that only set their flag and repaint.
LRESULT LxOnSetWordWrap(const LxDispatchArgs& a) {
    // Only the low bit of wParam counts here, unlike in SetOption: a wParam of 2 turns word wrap
    // off, while it would turn the other options on. No repaint is requested.
    SetFlag(a.inst, 'A', FlagA_WordWrap, (a.wParam & 1) != 0);
    return 0;
}
// This is the one setter here that passes 1 as RepaintView's last argument; the other repainting
// setters pass 0.
LRESULT LxOnSetFieldsVisible(const LxDispatchArgs& a) { return SetOption(a, 'A', FlagA_FieldShading, kRepaintWhole); }
LRESULT LxOnSetTabsVisible(const LxDispatchArgs& a) { return SetOption(a, 'A', FlagA_TabsShown, kRepaintView); }
LRESULT LxOnSetReturnsVisible(const LxDispatchArgs& a) { return SetOption(a, 'A', FlagA_ParaMarksShown, kRepaintView); }
LRESULT LxOnSetSpacesVisible(const LxDispatchArgs& a) { return SetOption(a, 'A', FlagA_SpacesShown, kRepaintView); }
LRESULT LxOnSetClientViewFlag(const LxDispatchArgs& a) {
    return SetOption(a, 'A', FlagA_ClientViewFlag, kEndOfViewHook);
}
LRESULT LxOnSetPictureFrame(const LxDispatchArgs& a) { return SetOption(a, 'A', FlagA_PictureFrames, kRepaintView); }
// With kNothing the flag is stored and no repaint is requested from here, so a sender that needs
// the view redrawn at once has to ask for it separately.
LRESULT LxOnSetUnadjustedFonts(const LxDispatchArgs& a) {
    return SetOption(a, 'A', FlagA_UnadjustedFonts, kNothing);
}
LRESULT LxOnSetFitFieldWidth(const LxDispatchArgs& a) { return SetOption(a, 'C', FlagC_FieldWidens, kNothing); }
LRESULT LxOnSetFitFieldHeight(const LxDispatchArgs& a) { return SetOption(a, 'D', FlagD_FieldGrows, kNothing); }
LRESULT LxOnSetProtectedEditable(const LxDispatchArgs& a) {
    return SetOption(a, 'D', FlagD_ProtectedEditable, kNothing);
}
LRESULT LxOnSetOutputFlag(const LxDispatchArgs& a) { return SetOption(a, 'D', FlagD_OutputFlag, kNothing); }
LRESULT LxOnSetCutOnDelete(const LxDispatchArgs& a) { return SetOption(a, 'D', FlagD_CutOnDelete, kNothing); }
LRESULT LxOnSetScrollTip(const LxDispatchArgs& a) { return SetOption(a, 'E', FlagE_ScrollTip, kNothing); }
LRESULT LxOnSetTypingReplaces(const LxDispatchArgs& a) {
    return SetOption(a, 'E', FlagE_TypingReplaces, kNothing);
}

// ---- Option queries: 1 or 0.
LRESULT LxOnGetInsertMode(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_InsertMode); }
// Letter and bit constant have to name the same word. The bit is a plain uint16_t, so the compiler
// accepts a mismatched pair and the query would then read some other option's bit.
LRESULT LxOnGetWordWrap(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_WordWrap); }
LRESULT LxOnGetGreyBackground(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_GreyBackground); }
LRESULT LxOnGetFieldsVisible(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_FieldShading); }
LRESULT LxOnGetTabsVisible(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_TabsShown); }
LRESULT LxOnGetReturnsVisible(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_ParaMarksShown); }
LRESULT LxOnGetSpacesVisible(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_SpacesShown); }
LRESULT LxOnGetFieldNamesVisible(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_FieldNamesShown); }
LRESULT LxOnGetInvisibleFieldsShown(const LxDispatchArgs& a) {
    return GetFlag(a.inst, 'A', FlagA_InvisibleFieldsShown);
}
LRESULT LxOnGetHiddenLinesShown(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_HiddenLinesShown); }
LRESULT LxOnGetClientViewFlag(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_ClientViewFlag); }
LRESULT LxOnGetPictureFrame(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_PictureFrames); }
LRESULT LxOnGetUnadjustedFonts(const LxDispatchArgs& a) { return GetFlag(a.inst, 'A', FlagA_UnadjustedFonts); }
LRESULT LxOnGetBlockUndo(const LxDispatchArgs& a) { return GetFlag(a.inst, 'B', FlagB_BlockUndo); }
LRESULT LxOnGetFieldEditorOpen(const LxDispatchArgs& a) { return GetFlag(a.inst, 'B', FlagB_FieldEditing); }
LRESULT LxOnGetDisplayOnly(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_DisplayOnly); }
LRESULT LxOnGetFieldViewFlag(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_FieldViewFlag2); }
LRESULT LxOnGetReadOnlyCaret(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_ReadOnlyCaret); }
LRESULT LxOnGetFreeScroll(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_FreeScroll); }
LRESULT LxOnGetProtectedEditable(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_ProtectedEditable); }
LRESULT LxOnGetOutputFlag(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_OutputFlag); }
LRESULT LxOnGetCutOnDelete(const LxDispatchArgs& a) { return GetFlag(a.inst, 'D', FlagD_CutOnDelete); }
LRESULT LxOnGetScrollTip(const LxDispatchArgs& a) { return GetFlag(a.inst, 'E', FlagE_ScrollTip); }
LRESULT LxOnGetTypingReplaces(const LxDispatchArgs& a) { return GetFlag(a.inst, 'E', FlagE_TypingReplaces); }

// ---- Options with more to do.
LRESULT LxOnSetGreyBackground(const LxDispatchArgs& a) {
    // The flag is not written here but left to the function called, as in the next handlers. They
    // reduce wParam to a bool first and answer 0 whatever happens inside.
    SetGreyBackground(a.window, a.inst, a.wParam != 0);
    return 0;
}
LRESULT LxOnSetInvisibleFieldsShown(const LxDispatchArgs& a) {
    SetInvisibleFieldsShown(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, a.wParam != 0);
    return 0;
}
LRESULT LxOnSetHiddenLinesShown(const LxDispatchArgs& a) {
    SetHiddenLinesShown(a.window, a.store, a.inst, a.inst->heap, a.selection, nullptr, a.wParam != 0);
    return 0;
}
LRESULT LxOnSetDisplayOnly(const LxDispatchArgs& a) {
    SetDisplayOnly(a.window, a.store, a.inst, a.inst->heap, a.selection, a.wParam != 0);
    return 0;
}
LRESULT LxOnSetReadOnlyCaret(const LxDispatchArgs& a) {
    SetReadOnlyCaret(a.window, a.store, a.inst, a.inst->heap, a.wParam != 0);
    return 0;
}
LRESULT LxOnSetFieldBackColor(const LxDispatchArgs& a) {
    // The colour travels in lParam, not wParam, and the cast keeps its low 32 bits.
    SetFieldBackColor(a.window, a.inst, (COLORREF)a.lParam);
    return 0;
}
LRESULT LxOnGetFieldBackColor(const LxDispatchArgs& a) { return (LRESULT)GetFieldBackColor(a.inst); }

// Going through uint8_t keeps the answer between 0 and 255: a stored 0xB6 answers 182, not a
// negative number, even if the field's type is signed.
LRESULT LxOnGetFillChar(const LxDispatchArgs& a) { return (uint8_t)a.inst->paraMarkChar; }
LRESULT LxOnSetFillChar(const LxDispatchArgs& a) {
    // Only the low byte of wParam is used, so 0x1B6 sets the same character as 0xB6.
    SetParaMarkChar(a.window, a.store, a.inst, a.inst->heap, (uint8_t)(a.wParam & 0xFF));
    return 0;
}
LRESULT LxOnSetBackBitmap(const LxDispatchArgs& a) {
    SetBackBitmap(a.window, a.inst, (HBITMAP)a.wParam);
    return 0;
}

// The new flag is in place before the parent is notified, so a query made while it answers sees
// the new mode. The scroll position is updated only after that answer.
LRESULT LxOnSetExtVScroll(const LxDispatchArgs& a) {
    a.inst->vScrollByParent = a.wParam ? 1 : 0;
    // The instance handle is taken before the notification, because the parent may destroy the
    // editor while answering. EditorStillAlive compares against it afterwards, and a.inst must not
    // be touched if that check fails.
    HGLOBAL self = EditorInstanceHandle(a.window);
    NotifyParent(a.window, LXN_VSCROLLRANGE, a.inst, 100);
    if (EditorStillAlive(a.window, self)) UpdateVScrollPos(a.window, a.inst);
    return 0;
}
// Follows the same order as the vertical handler: flag, handle, notification, check, update. The
// difference is the value sent, which is the instance's current hScrollRange and not a fixed 100.
LRESULT LxOnSetExtHScroll(const LxDispatchArgs& a) {
    a.inst->hScrollByParent = a.wParam ? 1 : 0;
    HGLOBAL self = EditorInstanceHandle(a.window);
    NotifyParent(a.window, LXN_HSCROLLRANGE, a.inst, a.inst->hScrollRange);
    if (EditorStillAlive(a.window, self)) UpdateHScrollPos(a.window, a.inst);
    return 0;
}
LRESULT LxOnSetStatusWindow(const LxDispatchArgs& a) {
    a.inst->statusWindow = (HWND)a.wParam;
    // The pointer itself is stored, not a copy of the layout, so the sender must keep the
    // structure alive for as long as the instance refers to it. Both fields are set before the
    // update, which would otherwise work with the old pair.
    a.inst->statusLayout = (StatusLayout*)a.lParam;
    UpdateStatusFields(a.window, a.inst);
    return 0;
}

// lParam is the address of a uint32_t array here, whereas the setter below reads its lParam as an
// array of string pointers. The two messages therefore do not take the same buffer type.
LRESULT LxOnGetDocInfo(const LxDispatchArgs& a) {
    return GetDocInfoStrings(a.store, a.inst, a.inst->heap, (uint32_t*)a.lParam);
}
LRESULT LxOnSetDocInfo(const LxDispatchArgs& a) {
    return SetDocInfoStrings(a.store, a.inst, a.inst->heap, (const char* const*)a.lParam);
}
LRESULT LxOnGetColor(const LxDispatchArgs& a) {
    return (LRESULT)GetColorTableEntry(a.store, a.inst, (uint32_t)a.wParam);
}
LRESULT LxOnSetEditCursor(const LxDispatchArgs& a) {
    return (LRESULT)SetEditCursor(a.window, a.inst, (HCURSOR)a.wParam);
}

// ---- Redraw, origin and the borrowed output DC.
LRESULT LxOnSetRedraw(const LxDispatchArgs& a) {
    // lParam packs two independent switches, one in each word. MAKELPARAM(1, 0) passes true for
    // the first and false for the second.
    return SetRedrawMsg(a.window, a.store, a.inst, a.inst->heap, a.wParam != 0, LOWORD(a.lParam) != 0,
                        HIWORD(a.lParam) != 0);
}
// The casts to short keep negative coordinates: a low word of 0xFFF6 becomes -10, where the bare
// word would give 65526. Each coordinate is thus limited to -32768 to 32767.
LRESULT LxOnSetViewOrigin(const LxDispatchArgs& a) {
    SetViewOrigin(a.window, a.store, a.inst, a.inst->heap, a.wParam != 0, (short)LOWORD(a.lParam),
                  (short)HIWORD(a.lParam));
    return 0;
}
// A wParam of 0 passes a null DC. While inst->outputDC is set, DrawDragRect draws into it and does
// not release it, so the DC stays the sender's to free.
LRESULT LxOnSetOutputDC(const LxDispatchArgs& a) {
    return SetOutputDCMsg(a.window, a.store, a.inst, a.inst->heap, (HDC)a.wParam);
}
LRESULT LxOnRepaintView(const LxDispatchArgs& a) {
    // lParam is handed on as a rectangle pointer, so 0 arrives as null and not as an empty
    // rectangle.
    return RepaintViewMsg(a.window, a.store, a.inst, a.inst->heap, a.selection, (const RECT*)a.lParam);
}
// Answers 0 while no output DC is set.
LRESULT LxOnGetOutputDC(const LxDispatchArgs& a) { return (LRESULT)a.inst->outputDC; }
