// The in-place field editor: a child editor window laid over the input field
// at the caret, seeded with the field's text and given the focus; its text is
// stored back into the field, and the field redrawn, when it closes.
//
// The child shares the owner's heap and is kept, hidden, between uses for
// the owner's lifetime. While it is open the owner's caret is hidden and the
// owner's guards refuse changing messages. The field editor's text goes in
// and comes back as plain text with CR LF line ends, which the field keeps as
// single carriage returns.
#include "commands/field_editor.h"
#include <string.h>
#include <string>
#include "commands/field_commands.h"
#include "editor/draw_prims.h"
#include "editor/editor_classes.h"
#include "editor/line_paint.h"
#include "editor/message_table.h"
#include "editor/view_helpers.h"
#include "host/kvvm60.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/utilities.h"
#include "store/view_link.h"

namespace {

bool Editing(const EditInstance* inst) { return (inst->flagsB & FlagB_FieldEditing) != 0; }
bool NumberView(const EditInstance* inst) { return (inst->flagsD & FlagD_FieldViewFlag2) != 0; }

// The field at the caret: its id and object, 0 when there is none.
uint16_t CaretFieldRun(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockHandle* object) {
    *object = 0;
    TextLine* line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    if (!line) return 0;
    uint16_t start = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, line, inst->caretColumn, &start, &rb, &ro);
    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!run) return 0;
    if (run->type < RunFieldFirst || !run->object) return run->type;
    *object = run->object;
    return run->type;
}

// A copy of a heap text (NUL-terminated within its block).
std::string HeapText(PagedHeap* heap, BlockHandle h) {
    std::string s;
    if (!h) return s;
    if (auto p = (const char*)BlockLock(heap, h)) {
        s.assign(p, strnlen(p, BlockCapacity(heap, h)));
        BlockUnlock(heap, h);
    }
    return s;
}

// The text the field shows: its own text, or its id's data text.
std::string ShownText(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t id, const FieldObject* f) {
    if (f->flags & FieldShowsData) return HeapText(heap, FieldDataHandle(ts, inst, id));
    return std::string(FieldOwnText(f), FieldOwnTextLength(f));
}

std::string UpToFirstReturn(const std::string& s) {
    size_t cr = s.find('\r');
    return cr == std::string::npos ? s : s.substr(0, cr);
}

// Lone carriage returns become CR LF for the field editor, and back.
std::string ToEditorText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) out += '\n';
    }
    return out;
}
std::string FromEditorText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && i > 0 && s[i - 1] == '\r') continue;
        out += s[i];
    }
    return out;
}

HGLOBAL GlobalText(const std::string& s) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    char* p = h ? (char*)GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    GlobalUnlock(h);
    return h;
}

// The field font's screen metrics and printer LOGFONT.
bool FieldFont(TextStore* ts, const FieldObject* f, PackedTextMetric* screen, LOGFONTA* printerFont) {
    FontTable* fonts = ts->fontTable;
    FontRecord* r = fonts ? fonts->LockRecord((uint16_t)f->font) : nullptr;
    if (!r) return false;
    *screen = r->half[kFontScreen].tm;
    *printerFont = r->half[kFontPrinter].lf;
    fonts->UnlockRecord((uint16_t)f->font);
    return true;
}

// The field editor's own document is ready for editing.
bool FieldEditorReady(HWND fe) {
    HGLOBAL handle = View().EditorInstanceHandle(fe);
    auto other = handle ? (const EditInstance*)GlobalLock(handle) : nullptr;
    if (!other) return false;
    bool ready = (other->flagsB & FlagB_DocReady) != 0;
    GlobalUnlock(handle);
    return ready;
}

// The caret line's ascent, read from the line itself.
int32_t CaretLineAscent(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    TextLine line;
    bool have = ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line);
    PoolCacheRelease(ts, heap);
    return have ? line.ascent : 0;
}

// The logical rectangle the field editor covers: at the caret x less one,
// the caret line's top less an eighth of its ascent.
POINT FieldEditorOrigin(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    return POINT{inst->caretX - 1, inst->caretLineY - CaretLineAscent(ts, inst, heap) / 8};
}

}  // namespace

int OpenFieldEditor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, uint8_t ch) {
    (void)sel;
    (void)printer;
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 1. The field editor window, made once.
    if (!inst->fieldEditor && !(inst->flagsB & FlagB_FieldEditorWindow)) {
        HWND fe = CreateWindowExA(0, LX_PROTECTEDIT_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | 0x30, 0, 0,
                                  0, 0, window, (HMENU)(UINT_PTR)kFieldEditorId,
                                  (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE), heap);
        if (!View().EditorStillAlive(window, self)) {
            if (fe) DestroyWindow(fe);
            return 0;
        }
        inst->fieldEditor = fe;
    }
    HWND fe = inst->fieldEditor;
    if (!fe || !IsWindow(fe)) return 0;
    // 2.
    BlockHandle object = 0;
    uint16_t id = CaretFieldRun(ts, inst, heap, &object);
    PoolCacheRelease(ts, heap);
    if (!object) return 0;
    uint16_t flags = 0;
    uint8_t style = 0;
    std::string text;
    PackedTextMetric tm = {};
    LOGFONTA lf = {};
    {
        auto f = (const FieldObject*)BlockLock(heap, object);
        if (!f) return 0;
        flags = f->flags;
        style = f->style;
        bool fontOk = FieldFont(ts, f, &tm, &lf);
        // 3. The text to edit.
        int fit = -1;
        bool refused = false;
        if (NumberView(inst) && !(flags & FieldShowsData)) {
            char number[16];
            LongToText(number, f->number);
            text = number;
            fit = 0;
        } else if (!(flags & FieldEditable) || !(flags & FieldVisible)) {
            refused = true;
        } else if (!(flags & FieldShowsData)) {
            text = std::string(FieldOwnText(f), FieldOwnTextLength(f));
            fit = 0;
        } else if (inst->flagsA & FlagA_FieldNamesShown) {
            refused = true;
        } else {
            text = HeapText(heap, FieldDataHandle(ts, inst, id));
            fit = (flags & FieldWidthLimited) ? 0 : 1;
        }
        BlockUnlock(heap, object);
        if (refused || !fontOk) {
            MessageBeep(0);
            return 0;
        }
        if (!(flags & FieldMultiLine) && !(NumberView(inst) && !(flags & FieldShowsData))) text = UpToFirstReturn(text);
        SendMessageA(fe, LX_SETFITFIELDWIDTH, (WPARAM)fit, 0);
    }
    // 4.
    if (!NumberView(inst)) SendMessageA(fe, LX_SETFITFIELDHEIGHT, flags & FieldMultiLine, 0);
    // 7 (before the text goes in). Word wrap and the text width are the
    // field's before its text is laid out in the field editor: a field editor
    // made at this opening has no width yet, and one kept from an earlier
    // opening has that field's.
    if (!NumberView(inst) && (flags & FieldWidthLimited) && (flags & FieldMultiLine)) {
        SendMessageA(fe, LX_SETWORDWRAP, 1, 0);
        SendMessageA(fe, LX_SETTEXTWIDTH1, inst->caretItemState, 0);
    } else {
        SendMessageA(fe, LX_SETWORDWRAP, 0, 0);
        SendMessageA(fe, LX_SETTEXTWIDTH1, 4096, 0);
    }
    SendMessageA(fe, LX_SETRETURNSVISIBLE, (inst->flagsA & FlagA_ParaMarksShown) ? 1 : 0, 0);
    if (!View().EditorStillAlive(window, self) || !IsWindow(fe)) return 0;
    // A field editor whose document an earlier opening left not ready (its
    // text could not be put in) gets a new empty document first.
    if (!FieldEditorReady(fe)) {
        SendMessageA(fe, LX_NEWDOCUMENT, 0, 0);
        if (!View().EditorStillAlive(window, self) || !IsWindow(fe) || !FieldEditorReady(fe)) return 0;
    }
    // 5. The field editor is emptied of whatever an earlier edit left there
    // (a selection of several lines is not always deletable in a field
    // editor set up for one line, a new empty text always is), and a blank
    // opening it gets the field's text inserted at its caret (a typed
    // character replaces the text below). The seed is no edit of the user's:
    // it leaves nothing to undo.
    SendMessageA(fe, WM_SETTEXT, 0, (LPARAM) "");
    if (!View().EditorStillAlive(window, self) || !IsWindow(fe)) return 0;
    if (ch == 0x20 && !text.empty()) {
        HGLOBAL block = GlobalText(ToEditorText(text));
        const char* seed = block ? (const char*)GlobalLock(block) : nullptr;
        if (!seed) {
            if (block) GlobalFree(block);
            return 0;
        }
        LRESULT put = SendMessageA(fe, LX_INSERTTEXTATCARET, 0, (LPARAM)seed);
        GlobalUnlock(block);
        GlobalFree(block);
        if (!View().EditorStillAlive(window, self) || !IsWindow(fe)) return 0;
        // A text only partly put in is not offered for editing: Enter would
        // store the part over the field's whole text.
        if (!put) {
            SendMessageA(fe, WM_SETTEXT, 0, (LPARAM) "");
            return 0;
        }
    }
    SendMessageA(fe, LX_CLEARUNDO, 0, 0);
    // 6. Over the field.
    inst->flagsB |= FlagB_FieldEditing;
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    POINT viewport = {0, 0};
    if (dc) GetViewportOrgEx(dc, &viewport);
    const POINT at = FieldEditorOrigin(ts, inst, heap);
    const int width = inst->caretItemState + 5;
    const int height = (tm.tmAscent + tm.tmDescent) / 4 + inst->caretHeight;
    MoveWindow(fe, at.x + viewport.x, at.y + viewport.y, width, height, FALSE);
    // 8. The owner's caret goes; the screen under the field editor is kept.
    HideCaret(window);
    if (inst->fieldImage) DeleteObject(inst->fieldImage);
    inst->fieldImage = nullptr;
    if (dc) {
        HBITMAP image = CreateCompatibleBitmap(dc, width, height);
        HDC memory = image ? CreateCompatibleDC(dc) : nullptr;
        if (memory) {
            HGDIOBJ old = SelectObject(memory, image);
            BitBlt(memory, 0, 0, width, height, dc, at.x, at.y, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
            inst->fieldImage = image;
        } else if (image) {
            DeleteObject(image);
        }
    }
    if (dc && dc != inst->outputDC) ReleaseDC(window, dc);
    // 9.
    HFONT font = HostVmCreateFontIndirect(&lf);
    // 10. The text's offset, so that it lies on the field's base line.
    int32_t ascent = CaretLineAscent(ts, inst, heap);
    int32_t y0 = ascent / 8 - tm.tmAscent + ascent - 1;
    if (style & RunSuperscript) y0 += tm.tmInternalLeading - tm.tmAscent / 2;
    else if (style & RunSubscript) y0 += tm.tmAscent / 2 - tm.tmInternalLeading;
    // 11.
    SetFocus(fe);
    if (!View().EditorStillAlive(window, self) || !IsWindow(fe)) {
        if (font) DeleteObject(font);
        return 0;
    }
    SendMessageA(fe, LX_SELECTALL, 0, 0);
    if (ch > 0x20) {
        SendMessageA(fe, WM_CLEAR, 0, 0);
        SendMessageA(fe, LX_SETFONT, (WPARAM)font, 0x10000);
        SendMessageA(fe, WM_CHAR, ch, 0);
    } else {
        SendMessageA(fe, LX_SETFONT, (WPARAM)font, 0x10000);
        SendMessageA(fe, LX_SELECTALL, 0, 0);
    }
    // 12.
    ShowWindow(fe, SW_SHOW);
    SendMessageA(fe, LX_SETVIEWORIGIN, 1, (LPARAM)(((uint32_t)(uint16_t)y0 << 16) | 1));
    if (View().EditorStillAlive(window, self)) ValidateRect(window, nullptr);
    if (font) DeleteObject(font);
    return 1;
}

int StoreFieldEditorText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, int* changed) {
    int c = 0;
    if (changed) *changed = 0;
    HWND fe = inst->fieldEditor;
    if (!fe || !IsWindow(fe)) return 1;
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 1. The field editor's text: its whole text selected and copied into a
    // plain-text block. A copy that cannot be made stores nothing and keeps
    // the field editor open, so that no edit is lost.
    std::string edited;
    SendMessageA(fe, LX_SELECTALL, 0, 0);
    if (!View().EditorStillAlive(window, self)) return 0;
    if (SendMessageA(fe, LX_HASSELECTION, 0, 0)) {
        uint32_t handle = 0;
        LRESULT copied = SendMessageA(fe, LX_COPYSELBLOCKS, 0, (LPARAM)&handle);
        if (!View().EditorStillAlive(window, self)) {
            if (handle) GlobalFree((HGLOBAL)(uintptr_t)handle);
            return 0;
        }
        HGLOBAL block = (HGLOBAL)(uintptr_t)handle;
        if (!copied || !block) return 0;
        size_t size = GlobalSize(block);
        auto p = (const char*)GlobalLock(block);
        if (p) {
            edited.assign(p, strnlen(p, size));
            GlobalUnlock(block);
        }
        GlobalFree(block);
        if (!p) return 0;
    }
    std::string n = FromEditorText(edited);
    // 2. A one-line field keeps the lines after its first.
    BlockHandle object = 0;
    uint16_t id = CaretFieldRun(ts, inst, heap, &object);
    PoolCacheRelease(ts, heap);
    if (object) {
        if (auto f = (const FieldObject*)BlockLock(heap, object)) {
            if (!(f->flags & FieldMultiLine)) {
                std::string old = ShownText(ts, inst, heap, id, f);
                size_t cr = old.find('\r');
                if (cr != std::string::npos) {
                    c = 1;
                    n += old.substr(cr);
                }
            }
            BlockUnlock(heap, object);
        }
    }
    // 3.
    FirstModificationStep(window, inst);
    if (!View().EditorStillAlive(window, self)) return 0;
    HGLOBAL block = GlobalText(n);
    if (!block) return 0;
    const int namesShown = (inst->flagsA & FlagA_FieldNamesShown) ? 1 : 0;
    // 4. The parent may look at the text and replace or refuse it.
    int stored = 0;
    LRESULT query = View().NotifyParent(window, LXN_QUERYFIELDTEXT, inst);
    if (!View().EditorStillAlive(window, self)) {
        GlobalFree(block);
        return 0;
    }
    if (query == 0) {
        stored = FieldStoreData(window, ts, inst, heap, sel, printer, 0xFFFF, n.c_str(), namesShown);
    } else {
        LRESULT answer = View().NotifyParent(window, LXN_FIELDTEXTSTORED, inst, (uint32_t)(uintptr_t)block);
        if (!View().EditorStillAlive(window, self)) {
            GlobalFree(block);
            return 0;
        }
        auto record = (const uint32_t*)answer;
        HGLOBAL replacement = record ? (HGLOBAL)(uintptr_t)record[0] : nullptr;
        if (!replacement) {
            GlobalFree(block);
            return 0;
        }
        bool freeIt = record[1] != 0;
        if (auto p = (const char*)GlobalLock(replacement)) {
            std::string r(p, strnlen(p, GlobalSize(replacement)));
            GlobalUnlock(replacement);
            stored = FieldStoreData(window, ts, inst, heap, sel, printer, 0xFFFF, r.c_str(), namesShown);
        }
        if (freeIt && replacement != block) GlobalFree(replacement);
    }
    GlobalFree(block);
    if (!View().EditorStillAlive(window, self)) return 0;
    // A store that failed leaves the field as it was: the parent hears of it
    // and the field editor stays open with the edit.
    if (!stored) {
        View().NotifyParent(window, LXN_OPFAILED, inst);
        return 0;
    }
    // 5.
    if (inst->flagsA & FlagA_WordWrap) c = 1;
    if (changed) *changed = c;
    return 1;
}

void CloseFieldEditor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                      int redisplay) {
    HGLOBAL self = View().EditorInstanceHandle(window);
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    // 1.
    HWND fe = inst->fieldEditor;
    inst->flagsB |= FlagB_DestroyingChildren;
    if (fe && IsWindow(fe)) {
        bool focused = GetFocus() == fe;
        SendMessageA(fe, LX_SETWORDWRAP, 0, 0);
        ShowWindow(fe, SW_HIDE);
        if (focused && View().EditorStillAlive(window, self)) SetFocus(window);
    }
    if (!View().EditorStillAlive(window, self)) return;
    inst->flagsB &= (uint16_t)~(FlagB_FieldEditing | FlagB_DestroyingChildren);
    // 2. The owner does not paint over the area until the field is redrawn.
    if (inst->fieldImage) {
        BITMAP bm = {};
        GetObjectA(inst->fieldImage, sizeof bm, &bm);
        POINT at = FieldEditorOrigin(ts, inst, heap);
        POINT corners[2] = {at, {at.x + bm.bmWidth, at.y + bm.bmHeight}};
        if (HDC dc = GetDC(window)) {
            LPtoDP(dc, corners, 2);
            ReleaseDC(window, dc);
        }
        RECT r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        ValidateRect(window, &r);
    } else {
        ValidateRect(window, nullptr);
    }
    // 3.
    BlockHandle object = 0;
    inst->caretItemKind = CaretFieldRun(ts, inst, heap, &object);
    PoolCacheRelease(ts, heap);
    // 4. The parent hears of the closing with the field's own text.
    if (!NumberView(inst)) {
        HGLOBAL block = nullptr;
        if (object) {
            if (auto f = (const FieldObject*)BlockLock(heap, object)) {
                block = GlobalText(std::string(FieldOwnText(f), FieldOwnTextLength(f)));
                BlockUnlock(heap, object);
            }
        }
        View().NotifyParent(window, LXN_FIELDEDITCLOSED, inst, (uint32_t)(uintptr_t)block);
        if (block) GlobalFree(block);
        if (!View().EditorStillAlive(window, self)) return;
    }
    // 5.
    if (redisplay) {
        inst->flagsB |= FlagB_CaretWanted | FlagB_CaretExists;
        uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
        TextLine line;
        if (ReadLine(ts, inst, heap, b, o, &line))
            inst->caretX = CalcCaretX(ts, inst, heap, printer, b, o, &line, inst->caretColumn);
        if (TextLine* l = LineCacheGet(ts, heap, inst, b, o)) {
            int32_t change = CalcLineHeight(ts, inst, heap, l, 0);
            if (change) AddDocHeight(inst, change);
        }
        PoolCacheRelease(ts, heap);
        int32_t oldOrigin = inst->hOrigin;
        View().KeepCaretColumnVisible(inst);
        if ((inst->flagsB & FlagB_MayDraw) && inst->hOrigin != oldOrigin) {
            View().RepaintView(window, inst, 0);
            View().NotifyParent(window, LXN_HSCROLLED, inst, (uint32_t)inst->hOrigin, inst->viewWidth,
                                (uint32_t)(oldOrigin - inst->hOrigin));
            if (!View().EditorStillAlive(window, self)) return;
            View().UpdateHScrollPos(window, inst);
        }
        View().UpdateCaret(window, ts, inst, heap);
        if (!(inst->flagsC & FlagC_ObjectFrame)) ShowCaret(window);
    }
}

// The field is drawn again once the field editor is gone. A field that shows
// its own text on one line is painted into the saved screen, which then goes
// back in one piece; a field that shows its id's data text, or has several
// lines, has every line that holds a field of its id painted again (they all
// show that text), and every line when the caret line's height changed.
// Either way the field is painted by the line painter, so it looks exactly
// as a repaint of the whole view would show it.
void DrawFieldText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, int redraw, int changed) {
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    // 1. The caller repaints the view.
    if ((inst->flagsA & FlagA_WordWrap) && changed) {
        if (inst->fieldImage) DeleteObject(inst->fieldImage);
        inst->fieldImage = nullptr;
        return;
    }
    // 2.
    if (!inst->fieldImage) return;
    HGLOBAL self = View().EditorInstanceHandle(window);
    HBITMAP image = inst->fieldImage;
    BITMAP bm = {};
    GetObjectA(image, sizeof bm, &bm);
    const POINT at = FieldEditorOrigin(ts, inst, heap);
    const bool borrowed = inst->outputDC != nullptr;
    HDC dc = borrowed ? inst->outputDC : GetDC(window);
    HDC memory = dc ? CreateCompatibleDC(dc) : nullptr;
    HGDIOBJ oldImage = memory ? SelectObject(memory, image) : nullptr;
    auto finish = [&](bool alive) {
        if (memory) {
            SelectObject(memory, oldImage);
            DeleteDC(memory);
        }
        if (dc && !borrowed) ReleaseDC(window, dc);
        DeleteObject(image);
        if (!alive) return;
        if (inst->fieldImage == image) inst->fieldImage = nullptr;
        View().UpdateCaret(window, ts, inst, heap);
        if (!(inst->flagsC & FlagC_ObjectFrame)) ShowCaret(window);
    };
    HideCaret(window);
    if (!memory) {
        finish(true);
        return;
    }
    // 3. The saved screen back at its place.
    if (!redraw) {
        BitBlt(dc, at.x, at.y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        finish(true);
        return;
    }
    // The field at the caret and its caret line.
    BlockHandle object = 0;
    const uint16_t id = CaretFieldRun(ts, inst, heap, &object);
    uint16_t flags = 0;
    if (object) {
        if (auto f = (const FieldObject*)BlockLock(heap, object)) {
            flags = f->flags;
            BlockUnlock(heap, object);
        }
    }
    TextLine caretLine;
    const bool haveLine = ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &caretLine);
    PoolCacheRelease(ts, heap);
    HBRUSH brush = nullptr;
    COLORREF back = 0;
    GetBackgroundBrush(window, dc, inst, &brush, &back);
    if (!View().EditorStillAlive(window, self)) {
        finish(false);
        return;
    }
    const int32_t lineHeight = haveLine ? caretLine.ascent + caretLine.descent : 0;
    const int32_t top = inst->caretLineY - at.y;  // the caret line's top within the image
    if (object && haveLine && !(flags & (FieldShowsData | FieldMultiLine))) {
        // 4. The field drawn into the image at its place in the caret line
        // (the image's pixel 0 is the logical point `at`), and the image
        // copied to the screen.
        SetViewportOrgEx(memory, -at.x, -at.y, nullptr);
        RECT box = {inst->caretX, inst->caretLineY, inst->caretX + inst->caretItemState,
                    inst->caretLineY + lineHeight};
        RECT inImage = {at.x, at.y, at.x + bm.bmWidth, at.y + bm.bmHeight};
        IntersectRect(&box, &box, &inImage);
        if (!IsRectEmpty(&box))
            PaintLine(window, memory, &box, ts, inst, heap, sel, printer, inst->caretLine.block,
                      inst->caretLine.offset, &caretLine, inst->caretLineY, 0, inst->caretLineNumber, 0, brush, back);
        SetViewportOrgEx(memory, 0, 0, nullptr);
        if (!View().EditorStillAlive(window, self)) {
            finish(false);
            return;
        }
        BitBlt(dc, at.x, at.y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        finish(true);
        return;
    }
    // 5. The strips of the saved screen above and below the caret line go
    // back; then the lines of the view that hold a field of the id, or all of
    // them once something changed their layout.
    bool all = changed || lineHeight != inst->caretHeight || (flags & FieldMultiLine);
    if (top > 0) BitBlt(dc, at.x, at.y, bm.bmWidth, top, memory, 0, 0, SRCCOPY);
    const int32_t below = top + inst->caretHeight;
    if (below < bm.bmHeight && below >= 0)
        BitBlt(dc, at.x, at.y + below, bm.bmWidth, bm.bmHeight - below, memory, 0, below, SRCCOPY);
    if (inst->flagsB & FlagB_MayDraw) {
        RECT view = {0, 0, inst->viewWidth, inst->viewHeight};
        if (view.right <= 0 || view.bottom <= 0) GetClientRect(window, &view);
        uint16_t b, o;
        int64_t y;
        uint32_t number;
        ViewTopLine(ts, inst, heap, &b, &o, &y, &number);
        TextLine line;
        for (uint32_t guard = 0; guard < 0x7FFFFFFF && y < view.bottom; ++guard) {
            if (!ReadLine(ts, inst, heap, b, o, &line)) break;
            const int32_t h = line.ascent + line.descent;
            const bool visible = LineIsVisible(inst, &line);
            // Does the line hold a field of the id, and one of several lines?
            bool holds = false, multi = false;
            for (uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset, g = 0; ro && g < 0xFFFF; ++g) {
                StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
                if (!r) break;
                if (r->type == id && r->type >= RunFieldFirst) {
                    holds = true;
                    if (r->object)
                        if (auto f = (const FieldObject*)BlockLock(heap, r->object)) {
                            multi = multi || (f->flags & FieldMultiLine);
                            BlockUnlock(heap, r->object);
                        }
                }
                rb = r->nextBlock;
                ro = r->nextOffset;
            }
            PoolCacheRelease(ts, heap);
            if (visible && y + h > view.top && (all || holds)) {
                RECT r = {view.left, (LONG)(y > view.top ? y : view.top), view.right,
                          (LONG)(y + h < view.bottom ? y + h : view.bottom)};
                PaintLine(window, dc, &r, ts, inst, heap, sel, printer, b, o, &line, (int32_t)y, 0, number, 0, brush,
                          back);
                if (!View().EditorStillAlive(window, self)) {
                    finish(false);
                    return;
                }
                ValidateRect(window, &r);
            }
            if (multi) all = true;
            if (visible) y += h;
            if (IsLastLine(b, o)) {
                if (y < view.bottom) {
                    RECT rest = {view.left, (LONG)(y > view.top ? y : view.top), view.right, view.bottom};
                    FillLineBackground(dc, &rest, inst, brush);
                    ValidateRect(window, &rest);
                }
                break;
            }
            b = line.nextBlock;
            o = line.nextOffset;
            ++number;
        }
        PoolCacheRelease(ts, heap);
    }
    finish(true);
}

int CommitFieldEditor(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, int repaint) {
    // 1.
    if (!Editing(inst)) return 1;
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 2.
    int changed = 0;
    if (!StoreFieldEditorText(window, ts, inst, heap, sel, printer, &changed)) return 0;
    if (!View().EditorStillAlive(window, self)) return 0;
    // 3.
    CloseFieldEditor(window, ts, inst, heap, printer, 1);
    if (!View().EditorStillAlive(window, self)) return 1;
    DrawFieldText(window, ts, inst, heap, sel, printer, 1, changed);
    if (!View().EditorStillAlive(window, self)) return 1;
    // 4.
    if (repaint) {
        HWND owner = inst->owner && IsWindow(inst->owner) ? inst->owner : window;
        if (SendMessageA(owner, LX_INHEADFOOT, 0, 0)) {
            if (View().EditorStillAlive(window, self)) SendMessageA(owner, LX_REPAINTPANES, 0, 0);
        } else if (View().EditorStillAlive(window, self)) {
            View().RepaintView(window, inst, 0);
        }
    }
    return 1;
}

void FitFieldEditorHeight(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo*) {
    HWND parent = GetParent(window);
    if (!parent) return;
    // The lines from the caret line down to the document's last line.
    int32_t h = inst->caretLineY;
    uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
    for (uint32_t guard = 0; guard < 0x100000; ++guard) {
        TextLine line;
        if (!ReadLine(ts, inst, heap, b, o, &line)) break;
        h += line.ascent + line.descent;
        if (IsLastLine(b, o)) break;
        b = line.nextBlock;
        o = line.nextOffset;
    }
    PoolCacheRelease(ts, heap);
    h += 1;
    POINT origin = {0, 0};
    if (HDC dc = GetDC(window)) {
        GetViewportOrgEx(dc, &origin);
        ReleaseDC(window, dc);
    }
    RECT client, rect;
    GetClientRect(parent, &client);
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, (POINT*)&rect, 2);
    int32_t height = h + origin.y + 1;
    int32_t most = client.bottom - origin.y - 4;
    if (height > most) height = most;
    if (height < 1) height = 1;
    if (height == rect.bottom - rect.top) return;
    MoveWindow(window, rect.left, rect.top, rect.right - rect.left, height, TRUE);
    if (rect.top + height > client.bottom)
        SendMessageA(parent, LX_MOVEFIELDEDITOR, (WPARAM)(int32_t)(client.bottom - rect.top - height), 0);
}

void FitFieldEditorWidth(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    HWND parent = GetParent(window);
    if (!parent) return;
    PrinterInfo own;
    if (!printer) printer = view::OwnPrinter(inst, &own);
    POINT origin = {0, 0};
    if (HDC dc = GetDC(window)) {
        GetViewportOrgEx(dc, &origin);
        ReleaseDC(window, dc);
    }
    RECT rect, client;
    GetWindowRect(window, &rect);
    GetClientRect(parent, &client);
    MapWindowPoints(parent, nullptr, (POINT*)&client, 2);
    if (inst->caretX + origin.x + rect.left >= client.right) {
        SendMessageA(parent, WM_HSCROLL, SB_LINERIGHT, 0);
        return;
    }
    int32_t width = CalcWidestLine(ts, inst, heap, printer) + 5;
    PoolCacheRelease(ts, heap);
    MapWindowPoints(nullptr, parent, (POINT*)&rect, 2);
    if (width != rect.right - rect.left) {
        MoveWindow(window, rect.left, rect.top, width, rect.bottom - rect.top, TRUE);
        UpdateWindow(parent);
    }
}

void FitFieldEditorToText(HWND window) {
    auto handle = (HGLOBAL)GetWindowLongPtrA(window, 0);
    auto inst = handle ? (EditInstance*)GlobalLock(handle) : nullptr;
    if (!inst) return;
    bool open = IsWindowVisible(window) && (inst->flagsB & FlagB_FieldEditorWindow);
    bool widens = (inst->flagsC & FlagC_FieldWidens) != 0, grows = (inst->flagsD & FlagD_FieldGrows) != 0;
    if (open && grows) FitFieldEditorHeight(window, &inst->store, inst, inst->heap, nullptr);
    if (open && widens && (HGLOBAL)GetWindowLongPtrA(window, 0) == handle)
        FitFieldEditorWidth(window, &inst->store, inst, inst->heap, nullptr);
    GlobalUnlock(handle);
}
