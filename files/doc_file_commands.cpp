// The document file commands and their message rows.
#include "files/doc_file_commands.h"
#include "commands/field_editor.h"
#include "editor/caret_display.h"
#include <string.h>
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/redraw.h"
#include "files/native_reader.h"
#include "files/native_records.h"
#include "files/native_writer.h"
#include "files/plain_text.h"
#include "files/rtf_export.h"
#include "files/rtf_import.h"
#include "files/rtf_import_events.h"
#include "host/kvvm60.h"
#include "print/preview_window.h"
#include "print/printer_table.h"
#include "store/document.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/reflow.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/utilities.h"
#include "tools/status_messages.h"

namespace {

constexpr uint32_t kEngineVersion = kNativeVersion;

PrinterInfo gCommandPrinter;

PrinterInfo* OwnPrinter(EditInstance* inst, PrinterInfo* printer) {
    if (printer) return printer;
    memset(&gCommandPrinter, 0, sizeof gCommandPrinter);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &gCommandPrinter);
    return &gCommandPrinter;
}

bool IsPane(HWND window) {
    int id = GetDlgCtrlID(window);
    return id == kHeaderPaneId || id == kFooterPaneId;
}

bool IsRtfMessage(UINT m) { return m == LX_LOADRTFFILE || m == LX_INSERTRTFFILE; }
bool IsTextMessage(UINT m) {
    return m == LX_LOADTEXTFILE || m == LX_LOADOEMTEXTFILE || m == LX_INSERTTEXTFILE || m == LX_INSERTOEMTEXTFILE;
}

// The reader of a load or insert message.
uint32_t RunReader(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer, UINT message, LPARAM lParam, WPARAM wParam, int insert) {
    const char* name = (const char*)lParam;
    if (IsTextMessage(message)) return LoadTextFile(window, ts, inst, heap, sel, printer, name);
    if (IsRtfMessage(message)) return RtfImportFile(window, ts, inst, heap, sel, printer, name, insert);
    switch (message) {
    case LX_LOADNATIVEFILE:
    case LX_INSERTNATIVEFILE:
        return ReadNativeDocument(window, ts, inst, heap, sel, printer, name, insert, (uint32_t)wParam);
    case LX_LOADNATIVEFILE8:
    case LX_INSERTNATIVEFILE8:
        return ReadNativeDocument(window, ts, inst, heap, sel, printer, (const void*)lParam, insert, NR_MEMORY);
    default:
        return DOC_NOTNATIVE;
    }
}

// Sends a notification; false when the parent destroyed the editor meanwhile.
bool Notify(HWND window, HGLOBAL self, UINT code, EditInstance* inst, uint32_t a = 0, uint32_t b = 0,
            uint32_t c = 0) {
    NotifyParent(window, code, inst, a, b, c);
    return EditorStillAlive(window, self);
}

void SyncCaretLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer) {
    if (TextLine* l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset))
        SyncCaretFormat(window, ts, inst, heap, sel, printer, l, inst->caretLine.block, inst->caretLine.offset, 1, 0);
    PoolCacheRelease(ts, heap);
}

void StatusOption(EditInstance* inst) {
    if (inst->statusWindow && IsWindow(inst->statusWindow)) SendMessageA(inst->statusWindow, STATUSM_SETOPTION, 0, 0);
}

// A fresh empty document; false (document not ready, notification 7) when
// it cannot be made.
bool Rebuild(HWND window, HGLOBAL self, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             PrinterInfo* printer) {
    DocumentFree(window, ts, inst, heap);
    int made = DocumentInit(window, ts, inst, heap, sel, printer);
    if (!EditorStillAlive(window, self)) return false;
    if (!made) {
        inst->flagsB &= (uint16_t)~FlagB_DocReady;
        Notify(window, self, LXN_DOCINITFAILED, inst);
        return false;
    }
    return true;
}

// Word wrap re-fits the lines to the text width; a page format without a
// text width yet (0) would break after every character, so the lines stay as
// read until a width is set.
bool FitsToWidth(const EditInstance* inst) { return (inst->flagsA & FlagA_WordWrap) && inst->textWidthPx > 0; }

}  // namespace

UINT ReadResultNotification(uint32_t result) {
    switch (result & 0xFFFF) {
    case DOC_READERROR: return LXN_READERROR;
    case DOC_NOTNATIVE: return LXN_NOTNATIVEDOC;
    case DOC_NEWERVERSION: return LXN_NEWERDOCVERSION;
    case DOC_NOTRTF: return LXN_RTFREADFAILED;
    default: return 0;
    }
}

UINT WriteResultNotification(uint32_t result) {
    switch (result & 0xFFFF) {
    case DOC_WRITEERROR: return LXN_WRITEERROR;
    case DOC_INUSE: return LXN_SAVEFAILED;
    default: return 0;
    }
}

// An input field edited in place is stored back and its editor closed, and
// an embedded edit ended: false when either refuses or the editor is gone.
static bool CommitOpenField(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            PrinterInfo* printer, HGLOBAL self) {
    if (inst->flagsB & FlagB_FieldEditing) {
        int wrap = (inst->flagsA & FlagA_WordWrap) ? 1 : 0;
        if (!CommitFieldEditor(window, ts, inst, heap, sel, printer, wrap)) return false;
        if (!EditorStillAlive(window, self)) return false;
    }
    if (!EndFieldEdit(window, ts, inst, heap)) return false;
    return !(inst->flagsB & FlagB_FieldEditing);
}

int DocLoadMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               PrinterInfo* printer, UINT message, LPARAM lParam, WPARAM wParam) {
    HGLOBAL self = EditorInstanceHandle(window);
    // 1. An input field edited in place is stored and closed first.
    if (!CommitOpenField(window, ts, inst, heap, sel, printer, self)) return 0;
    // 2.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    bool redraw = (inst->flagsB & FlagB_MayDraw) != 0;
    printer = OwnPrinter(inst, printer);
    bool paneRead = message == LX_LOADNATIVEFILE8 && IsPane(window);
    // 3.
    if (inst->hOrigin != 0) {
        int32_t old = inst->hOrigin;
        inst->hOrigin = 0;
        if (!Notify(window, self, LXN_HSCROLLED, inst, 0, inst->viewWidth, (uint32_t)old)) return 0;
        if (inst->flagsB & FlagB_OwnHScroll) SetScrollPos(window, SB_HORZ, 0, TRUE);
    }
    // 4.
    if (!paneRead) {
        DocumentFree(window, ts, inst, heap);
        int made = DocumentInit(window, ts, inst, heap, sel, printer);
        if (!EditorStillAlive(window, self)) return 0;
        if (!made) {
            SetCursor(previous);
            inst->flagsB &= (uint16_t)~FlagB_DocReady;
            if (!Notify(window, self, LXN_DOCINITFAILED, inst)) return 0;
        }
        if (message == LX_LOADNATIVEFILE8) {
            if (redraw) inst->flagsB |= FlagB_MayDraw;
            else inst->flagsB &= (uint16_t)~FlagB_MayDraw;
        }
    }
    // 5.
    int result = 0;
    if (inst->flagsB & FlagB_DocReady) {
        if (!(message == LX_LOADNATIVEFILE8 && !redraw)) {
            InvalidateRect(window, nullptr, TRUE);
            EnableRedraw(window, ts, inst, heap, 0);
        }
        uint32_t r = RunReader(window, ts, inst, heap, sel, printer, message, lParam, wParam, 0);
        if (!EditorStillAlive(window, self)) return 0;
        if (r & 0xFFFF) {
            // 6. A reader that left the document damaged: start over, and say so.
            if (r >> 16) {
                SetCursor(previous);
                if (!Rebuild(window, self, ts, inst, heap, sel, printer) && !EditorStillAlive(window, self)) return 0;
                EnableRedraw(window, ts, inst, heap, 0);
            }
            if (UINT code = ReadResultNotification(r))
                if (!Notify(window, self, code, inst)) return 0;
            if (inst->flagsB & FlagB_DocReady) CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
            result = 0;
        } else {
            // 7. Building the document (its input fields) marks nothing:
            // a loaded document starts unmodified.
            result = 1;
            inst->flagsB &= (uint16_t)~FlagB_Modified;
            if (FitsToWidth(inst)) {
                CaretToDocStart(window, ts, inst, heap, sel, printer, 0);
                int32_t fitted = ReflowAll(window, ts, inst, heap, sel, printer, 0);
                if (!EditorStillAlive(window, self)) return 0;
                if (fitted == -1) {
                    SetCursor(previous);
                    Rebuild(window, self, ts, inst, heap, sel, printer);
                    if (!EditorStillAlive(window, self)) return 0;
                    if (!Notify(window, self, LXN_OPFAILED, inst)) return 0;
                    result = 0;
                }
            }
            CaretToDocStart(window, ts, inst, heap, sel, printer, 1);
            if (!EditorStillAlive(window, self)) return 0;
            SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                             inst->caretLine.offset);
            SyncCaretLine(window, ts, inst, heap, sel, printer);
        }
        if (!EditorStillAlive(window, self)) return 0;
    }
    // 8.
    if (!(message == LX_LOADNATIVEFILE8 && !redraw)) EnableRedraw(window, ts, inst, heap, 1);
    if (!EditorStillAlive(window, self)) return 0;
    // An open preview shows the document read.
    if (result) RepaintOpenPreview(inst);
    if (!EditorStillAlive(window, self)) return 0;
    if (!Notify(window, self, LXN_DEFTABCHANGED, inst)) return 0;
    StatusOption(inst);
    SetCursor(previous);
    return result;
}

int DocInsertMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 PrinterInfo* printer, UINT message, LPARAM lParam, WPARAM wParam) {
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    if (!CommitOpenField(window, ts, inst, heap, sel, printer, self)) return 0;
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    // 2.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    bool redraw = (inst->flagsB & FlagB_MayDraw) != 0;
    if (redraw) EnableRedraw(window, ts, inst, heap, 0);
    PrinterInfo* own = OwnPrinter(inst, printer);
    // 3. The first modification is told once the insert has succeeded.
    uint16_t wasModified = inst->flagsB & FlagB_Modified;
    uint32_t r = RunReader(window, ts, inst, heap, sel, printer, message, lParam, wParam, 1);
    if (!EditorStillAlive(window, self)) return 0;
    inst->flagsB = (uint16_t)((inst->flagsB & ~FlagB_Modified) | wasModified);
    int result;
    if (r & 0xFFFF) {
        // 4.
        SetCursor(previous);
        if (UINT code = ReadResultNotification(r))
            if (!Notify(window, self, code, inst)) return 0;
        CaretToDocStart(window, ts, inst, heap, sel, own, 1);
        result = 0;
    } else {
        // 5.
        result = 1;
        if (FitsToWidth(inst)) {
            CaretToDocStart(window, ts, inst, heap, sel, own, 0);
            int32_t fitted = ReflowAll(window, ts, inst, heap, sel, own, 0);
            if (!EditorStillAlive(window, self)) return 0;
            if (fitted == -1) {
                SetCursor(previous);
                if (!Notify(window, self, LXN_OPFAILED, inst)) return 0;
                result = 0;
            }
        }
        CaretToDocStart(window, ts, inst, heap, sel, own, 1);
        if (!EditorStillAlive(window, self)) return 0;
        SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                         inst->caretLine.offset);
        SyncCaretLine(window, ts, inst, heap, sel, own);
        if (!EditorStillAlive(window, self)) return 0;
        FirstModificationStep(window, inst);
        if (!EditorStillAlive(window, self)) return 0;
    }
    // 6.
    if (redraw) EnableRedraw(window, ts, inst, heap, 1);
    if (!EditorStillAlive(window, self)) return 0;
    // An open preview shows the document with the text inserted.
    if (result) RepaintOpenPreview(inst);
    if (!EditorStillAlive(window, self)) return 0;
    StatusOption(inst);
    SetCursor(previous);
    return result;
}

int DocSaveMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               PrinterInfo* printer, UINT message, UINT openMode, const char* target, WPARAM writerFlags) {
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    if (!CommitOpenField(window, ts, inst, heap, sel, printer, self)) return 0;
    if (!target) return 0;
    // 2.
    if (message != LX_SAVENATIVEFILE2) {
        OFSTRUCT of;
        memset(&of, 0, sizeof of);
        of.cBytes = sizeof of;
        if (HostVmOpenFile(target, &of, OF_EXIST | OF_SHARE_DENY_NONE) != HFILE_ERROR) {
            LRESULT answer = NotifyParent(window, LXN_QUERYOVERWRITE, inst);
            if (!EditorStillAlive(window, self) || answer) return 0;
        }
    }
    // 3.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    BlockHandle stamp = (BlockHandle)(uintptr_t)inst->saveStamp;
    if (MakeDateTimeString(heap, &stamp)) inst->saveStamp = (HGLOBAL)(uintptr_t)stamp;
    inst->version = kEngineVersion;
    // 4.
    uint32_t r = 0;
    if (message == LX_SAVETEXTFILE || message == LX_SAVEOEMTEXTFILE)
        r = SaveTextFile(window, ts, inst, heap, openMode, target);
    else if (message == LX_SAVERTFFILE)
        r = RtfExport(window, ts, inst, heap, sel, printer, openMode, target, 1, 0, 0, 0);
    else if (message == LX_SAVENATIVEFILE || message == LX_SAVENATIVEDEFAULT || message == LX_SAVENATIVEFILE2)
        r = SaveNativeFile(window, ts, inst, heap, sel, openMode, target, (uint32_t)writerFlags);
    if (!EditorStillAlive(window, self)) return 0;
    // 5.
    inst->saveCounter++;
    SetCursor(previous);
    // 6.
    if (UINT code = WriteResultNotification(r)) {
        if (!Notify(window, self, code, inst)) return 0;
    } else if ((r & 0xFFFF) == 0) {
        inst->flagsB &= (uint16_t)~FlagB_Modified;
    }
    return (r & 0xFFFF) == 0 ? 1 : 0;
}

int DocLoadMemoryMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     PrinterInfo* printer, HGLOBAL block, uint32_t readerFlags) {
    HGLOBAL self = EditorInstanceHandle(window);
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    printer = OwnPrinter(inst, printer);
    uint32_t r = ReadNativeDocument(window, ts, inst, heap, sel, printer, block, 0, readerFlags | NR_FIELDSONLY | NR_MEMORY);
    if (!EditorStillAlive(window, self)) return 0;
    int result = (r & 0xFFFF) == 0 ? 1 : 0;
    uint32_t code = r & 0xFFFF;
    if (code == DOC_NOTNATIVE || code == DOC_NEWERVERSION || code == DOC_READERROR)
        if (!Notify(window, self, ReadResultNotification(r), inst)) return 0;
    // The document's height is summed again over every line (the field
    // texts may have changed the heights of the lines that show them).
    int32_t height = 0;
    BlockRef ref = inst->caretLine;
    for (uint32_t guard = 0; guard <= DocLineCount(inst) + 1; ++guard) {
        TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!line) break;
        CalcLineHeight(ts, inst, heap, line, 1);
        line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!line) break;
        height += line->ascent + line->descent;
        ref = BlockRef{line->nextBlock, line->nextOffset};
        if (ref.block == inst->caretLine.block && ref.offset == inst->caretLine.offset) break;
    }
    PoolCacheRelease(ts, heap);
    LongPosSetLong(&inst->docHeight, height);
    TextLine caret;
    if (LoadLineCopy(ts, heap, inst, inst->caretLine, &caret))
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &caret,
                                  inst->caretColumn);
    SyncCaretLine(window, ts, inst, heap, sel, printer);
    if (!EditorStillAlive(window, self)) return 0;
    InvalidateRect(window, nullptr, TRUE);
    StatusOption(inst);
    SetCursor(previous);
    UpdateStatusFields(window, inst);
    return result;
}

// ---- Message rows.

LRESULT LxOnLoadFile(const LxDispatchArgs& a) {
    return DocLoadMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr, a.message, a.lParam,
                      a.wParam);
}

LRESULT LxOnInsertFile(const LxDispatchArgs& a) {
    return DocInsertMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr, a.message, a.lParam,
                        a.wParam);
}

LRESULT LxOnSaveFile(const LxDispatchArgs& a) {
    UINT openMode = (UINT)a.wParam;
    WPARAM writerFlags = 0;
    if (a.message == LX_SAVENATIVEDEFAULT) {
        openMode = OF_CREATE | OF_SHARE_DENY_NONE | OF_READWRITE;
        writerFlags = a.wParam;
    } else if (a.message == LX_SAVENATIVEFILE2) {
        openMode = OF_WRITE;
        writerFlags = NW_MEMORY;
    }
    return DocSaveMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr, a.message, openMode,
                      (const char*)a.lParam, writerFlags);
}

LRESULT LxOnGetSaveValue(const LxDispatchArgs& a) { return (LRESULT)a.inst->saveValue; }

LRESULT LxOnLoadNativeMemory(const LxDispatchArgs& a) {
    return DocLoadMemoryMsg(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr,
                            (HGLOBAL)a.lParam, (uint32_t)a.wParam);
}

LRESULT LxOnPasteRtf(const LxDispatchArgs& a) {
    return RtfPasteMemory(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr, (HGLOBAL)a.lParam);
}

LRESULT LxOnRtfImportBegin(const LxDispatchArgs& a) {
    RtfImportBegin(a.inst, nullptr, (HWND)a.wParam, 0);
    return 0;
}

LRESULT LxOnRtfImportEnd(const LxDispatchArgs& a) {
    RtfImportEnd(a.inst, LOWORD(a.lParam), HIWORD(a.lParam));
    return 0;
}

LRESULT LxOnRtfImportEvent(const LxDispatchArgs& a) {
    return RtfImportEvent(a.window, a.store, a.inst, InstanceHeap(a.inst), a.selection, nullptr, (UINT)a.wParam);
}
