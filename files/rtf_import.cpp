// The RTF import driver: files and memory texts through a hidden filter
// window, the import state, the RTF font list and the page set-up.
#include "files/rtf_import.h"
#include <stdlib.h>
#include <string.h>
#include <new>
#include "control/library.h"
#include "store/edit_instance.h"
#include "editor/message_table.h"
#include "files/rtf_messages.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

// Drives an RTF import from a file or a memory block. A hidden RUVEV child window parses the text
// while one synchronous message runs, and meanwhile notifies the editor window as its parent. What
// the notifications share is the RtfImportState hung on the instance, which RtfImportBegin creates
// or resets and RtfImportEnd frees. The order is fixed: read the draw and wrap flags, begin, send
// the import message, destroy the filter, end. Messages can destroy the editor, so its liveness is
// asked again before the instance is used further.
uint16_t gRtfDefaultFont = 0;

namespace {

// One block for the whole module: the next OwnPrinter call without a printer overwrites what an
// earlier one answered.
PrinterInfo gImportPrinter;

// The caller's printer wins. Otherwise the shared block is zeroed first, so without a printer
// table the answer is still a valid pointer, with a resolution of 0.
PrinterInfo* OwnPrinter(EditInstance* inst, PrinterInfo* printer) {
    if (printer) return printer;
    memset(&gImportPrinter, 0, sizeof gImportPrinter);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &gImportPrinter);
    return &gImportPrinter;
}

uint16_t UnitsPerInch(const EditInstance* inst) {
    return inst->unitsPerInch ? inst->unitsPerInch : (uint16_t)kvconv::kDefaultUnitsPerInch;
}

// WS_CHILD without WS_VISIBLE keeps the window hidden, and being a child it is destroyed together
// with the editor. The answer is null when the filter could not allocate its instance, since its
// WM_CREATE then fails.
HWND MakeFilter(HWND window) {
    return CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, window, (HMENU)(UINT_PTR)RTF_FILTER_ID,
                           ghLibInstance, nullptr);
}

HWND LivePane(HWND w) { return w && IsWindow(w) ? w : nullptr; }

// One live pane is enough, so callers must still test each pane by itself.
bool HasPanes(const EditInstance* inst) {
    return (inst->flagsE & FlagE_PanesAllowed) && (LivePane(inst->headerPane) || LivePane(inst->footerPane));
}

// The insertion format that an import leaves as it found it.
struct SavedFormat {
    uint8_t style, color;
    uint16_t font, kind;
};

}  // namespace

// Divides first, dropping the fraction, then rounds to a multiple of ten, halves away from zero.
// At 1000 units per inch, 1000 twips give 694 and then 690. The 64-bit product cannot overflow
// before the final clamp.
int32_t RtfTwipsToUnits(int32_t twips, int32_t unitsPerInch) {
    int64_t v = (int64_t)twips * kvconv::SafeUnits(unitsPerInch) / 1440;
    // Division truncates toward zero, so a negative value is rounded as its positive mirror: -694
    // becomes -690, just as 694 becomes 690.
    int64_t r = v < 0 ? -((-v + 5) / 10 * 10) : (v + 5) / 10 * 10;
    return kvconv::Clamp32(r);
}

// The resolution may be 0 when OwnPrinter found no printer table, so both divisors pass through
// the kvconv guards first.
int32_t RtfUnitsToPixels(int32_t units, int32_t dpi, int32_t unitsPerInch) {
    return kvconv::UnitsToPixels(units, kvconv::SafeDpi(dpi, false), kvconv::SafeUnits(unitsPerInch));
}

void RtfFontList::Init() {
    foundIndex = 0xFFFF;
    GlobalArray::Init(0, 1, sizeof(RtfFontEntry));
}

// Copies at most 33 characters and stops at a NUL, so the source name need not be terminated.
// nameLength keeps the record's own length even when the name was cut, and a closing semicolon
// stays until ToFont removes it.
uint16_t RtfFontList::Add(const RtfFontRecord* font) {
    RtfFontEntry e;
    memset(&e, 0, sizeof e);
    e.number = (uint16_t)font->number;
    e.family = (uint16_t)font->family;
    e.nameLength = (uint16_t)font->nameLength;
    if (font->name && font->nameLength > 0) {
        size_t n = (size_t)font->nameLength;
        if (n > 33) n = 33;
        n = strnlen(font->name, n);
        memcpy(e.name, font->name, n);
    }
    return Insert(&e);
}

// Remembers the last hit, because successive runs tend to name the same font. The remembered index
// is checked against Count() before it is used. The search answers the lowest matching index, or
// 0xFFFF, and a miss leaves the remembered hit as it was.
uint16_t RtfFontList::Find(uint16_t number) {
    if (foundIndex != 0xFFFF && foundNumber == number && foundIndex < Count()) return foundIndex;
    uint16_t n = Count();
    for (uint16_t i = 0; i < n; ++i) {
        RtfFontEntry e;
        if (Get(i, &e) && e.number == number) {
            foundNumber = number;
            foundIndex = i;
            return i;
        }
    }
    return 0xFFFF;
}

// Answers 0 and leaves *out untouched when the number is not in the list; otherwise *out is
// cleared and filled.
int RtfFontList::ToFont(HDC printerIC, uint16_t number, int32_t halfPoints, uint8_t style, CharFormat* out) {
    uint16_t index = Find(number);
    RtfFontEntry e;
    if (index == 0xFFFF || !Get(index, &e)) return 0;
    memset(out, 0, sizeof *out);
    LOGFONTA& lf = out->lf;
    // A 12-point font arrives as 24 half points and is stored as 48.
    lf.lfHeight = halfPoints * 2;  // quarter points
    lf.lfWeight = (style & RunBold) ? 700 : 400;
    lf.lfItalic = (style & RunItalic) ? 1 : 0;
    lf.lfUnderline = (style & RunUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & RunStrike) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 1;
    static const uint8_t kPitch[] = {0, 0x20, 0x30, 0x10, 0x40, 0x50};
    // The record's family number is the index: 3 gives 0x10. A number past the table gives 0
    // instead of a read beyond its end.
    lf.lfPitchAndFamily = e.family < sizeof kPitch ? kPitch[e.family] : 0;
    size_t n = strnlen(e.name, sizeof e.name - 1);
    if (n > LF_FACESIZE - 1) n = LF_FACESIZE - 1;
    memcpy(lf.lfFaceName, e.name, n);
    lf.lfFaceName[n] = 0;
    // RTF ends a font table name with a semicolon, which would keep the face from matching by
    // name.
    if (n && lf.lfFaceName[n - 1] == ';') lf.lfFaceName[n - 1] = 0;
    bool device = false;
    if (printerIC) {
        // The remembered answers hold for one printer only, so another information context clears
        // them.
        if (printerIC != deviceIC) {
            memset(deviceFace, 0, sizeof deviceFace);
            deviceIC = printerIC;
        }
        // In deviceFace 0 means not asked yet, 1 a device font and 2 not one. Fonts with an index
        // past the array are asked about each time.
        if (index < sizeof deviceFace && deviceFace[index]) {
            device = deviceFace[index] == 1;
        } else {
            device = IsDeviceFont(printerIC, lf.lfFaceName) != 0;
            if (index < sizeof deviceFace) deviceFace[index] = device ? 1 : 2;
        }
    }
    // Without a printer context device stays false, so the face is treated like one the printer
    // does not own.
    lf.lfOutPrecision = device ? 0 : 4;
    out->size = 0;
    return 1;
}

namespace {

// The font list and the work blocks of an import.
void ReleaseWork(RtfImportState* st) {
    // The pointers are left as they are, so the caller must wipe or free the state straight
    // afterwards, as RtfImportBegin and RtfImportEnd do.
    if (st->fonts) {
        st->fonts->Destroy();
        delete st->fonts;
    }
    if (st->instText) GlobalFree(st->instText);
    if (st->resultText) GlobalFree(st->resultText);
    if (st->colorMap) GlobalFree(st->colorMap);
}

}  // namespace

// A state already on the instance is reused: its progress and the flags not masked out survive,
// all else starts afresh. If no state can be allocated, it returns before changing any editor
// flag, and the caller notices by asking ImportState again.
void RtfImportBegin(EditInstance* inst, PrinterInfo* printer, HWND filter, int insert) {
    // 1.
    printer = OwnPrinter(inst, printer);
    RtfImportState* st = ImportState(inst);
    if (!st) {
        st = (RtfImportState*)calloc(1, sizeof(RtfImportState));
        if (!st) return;
        inst->rtfImport = st;
    }
    // 2.
    uint16_t kept = st->flags & (uint16_t)~(RTFI_INSERT | RTFI_OWNMARKERS | RTFI_INHEADER | RTFI_INFOOTER |
                                            RTFI_PNTEXT);
    // Must come before the memset, which would lose the pointers to these blocks.
    ReleaseWork(st);
    ProgressState progress = st->progress;
    memset(st, 0, sizeof *st);
    st->progress = progress;
    st->filter = filter;
    // Starting values in twips, 1440 to the inch: side margins of 1.25 inches, top and bottom of 1
    // inch, paper of 8.5 by 11 inches.
    st->marginLeft = 1800;
    st->marginRight = 1800;
    st->marginTop = 1440;
    st->marginBottom = 1440;
    st->paperWidth = 12240;
    st->paperHeight = 15840;
    // RTFI_PAGESETUP marks the page set-up as still to be applied; RtfApplyPageSetup clears it.
    st->flags = (uint16_t)(kept | RTFI_PAGESETUP | (insert ? RTFI_INSERT : 0));
    st->printerIC = GetPrinterIC(inst->printerIndex);
    // 3.
    uint16_t upi = UnitsPerInch(inst);
    int32_t tab = RtfTwipsToUnits(720, upi);
    // 720 twips are half an inch, so 500 units at 1000 units per inch.
    inst->defTabWidthUnits = (uint16_t)tab;
    inst->defTabWidthPx = (uint16_t)RtfUnitsToPixels(tab, printer->dpiX, upi);
    // 4.
    inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    // RtfImportEnd does not lower this flag; RtfPasteMemory does so itself when drawing was on.
    inst->flagsB |= FlagB_NotifyHeld;
}

// Sets both flags from its arguments and not from the state, so callers must read them before
// RtfImportBegin clears them. Only bit 0 of each argument counts. It also works when there is no
// state.
void RtfImportEnd(EditInstance* inst, int redraw, int wordWrap) {
    RtfImportState* st = ImportState(inst);
    if (st) {
        ReleaseWork(st);
        free(st);
        inst->rtfImport = nullptr;
    }
    if (redraw & 1) inst->flagsB |= FlagB_MayDraw;
    else inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    if (wordWrap & 1) inst->flagsA |= FlagA_WordWrap;
    else inst->flagsA &= (uint16_t)~FlagA_WordWrap;
}

// Does nothing without an import state. Side margins that together exceed the paper cost the right
// one: 7000 and 6000 twips on 12240 leave a right margin of 0 and a text width of 5240.
void RtfApplyPageSetup(EditInstance* inst, PrinterInfo* printer) {
    RtfImportState* st = ImportState(inst);
    if (!st) return;
    // 1.
    printer = OwnPrinter(inst, printer);
    uint16_t upi = UnitsPerInch(inst);
    // 2.
    int32_t left = RtfTwipsToUnits(st->marginLeft, upi);
    int32_t top = RtfTwipsToUnits(st->marginTop, upi);
    // 3.
    if ((uint32_t)st->marginLeft + st->marginRight > st->paperWidth) st->marginRight = 0;
    // 4. A margin wider than the paper leaves no text area rather than a wrapped one.
    int32_t widthTwips = (int32_t)st->paperWidth - st->marginLeft - st->marginRight;
    int32_t heightTwips = (int32_t)st->paperHeight - st->marginBottom - st->marginTop;
    // The subtraction is done in twips, so rounding happens once. The starting values leave 12240
    // - 3600 = 8640 twips, or 6000 units at 1000 units per inch.
    int32_t width = RtfTwipsToUnits(widthTwips > 0 ? widthTwips : 0, upi);
    int32_t height = RtfTwipsToUnits(heightTwips > 0 ? heightTwips : 0, upi);
    auto u16 = [](int32_t v) { return (uint16_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); };
    inst->leftMarginUnits = u16(left);
    inst->topMarginUnits = u16(top);
    inst->textWidthUnits = u16(width);
    inst->textHeightUnits = u16(height);
    // 5.
    inst->leftMarginPx = (int16_t)RtfUnitsToPixels(left, printer->dpiX, upi);
    // Pixels are computed from the full 32-bit units, not from the fields already limited to
    // 65535.
    inst->textWidthPx = u16(RtfUnitsToPixels(width, printer->dpiX, upi));
    inst->topMarginPx = (int16_t)RtfUnitsToPixels(top, printer->dpiY, upi);
    inst->textHeightPx = u16(RtfUnitsToPixels(height, printer->dpiY, upi));
    // 6.
    st->flags &= (uint16_t)~RTFI_PAGESETUP;
}

// Answers 0 when done, 0xFFFF when the import could not be set up or the filter answered 4, 0xFFFB
// when it answered 11, and 0x1FFFF when the file was read but some constructs failed.
uint32_t RtfImportFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, const char* fileName, int insert) {
    (void)ts;
    (void)heap;
    (void)sel;
    // Kept to recognise, after each round of messages, that the window still lives with this same
    // instance; otherwise inst must not be touched.
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    SavedFormat saved = {inst->insStyle, inst->insColor, inst->insFont, inst->caretItemKind};
    int redraw = (inst->flagsB & FlagB_MayDraw) ? 1 : 0;
    int wordWrap = (inst->flagsA & FlagA_WordWrap) ? 1 : 0;
    // 2.
    HWND filter = MakeFilter(window);
    if (!filter) return 0xFFFF;
    // 3.
    bool panes = HasPanes(inst);
    HWND header = panes ? LivePane(inst->headerPane) : nullptr;
    HWND footer = panes ? LivePane(inst->footerPane) : nullptr;
    if (header) SendMessageA(header, LX_RTFIMPORTBEGIN, (WPARAM)filter, 0);
    // The header's handler may have destroyed the editor, so it is asked about before the footer
    // is told.
    if (footer && EditorStillAlive(window, self)) SendMessageA(footer, LX_RTFIMPORTBEGIN, (WPARAM)filter, 0);
    if (!EditorStillAlive(window, self)) return 0xFFFF;
    // 4.
    RtfImportBegin(inst, printer, filter, insert);
    RtfImportState* st = ImportState(inst);
    if (!st) {
        DestroyWindow(filter);
        RtfImportEnd(inst, redraw, wordWrap);
        return 0xFFFF;
    }
    // 5.
    ProgressBegin(window, inst, &st->progress, IDS_PROGRESS_LOAD);
    // 6.
    LRESULT answer = SendMessageA(filter, RTFM_IMPORTFILE, 0, (LPARAM)fileName);
    uint32_t result = answer == 4 ? 0xFFFF : answer == 11 ? 0xFFFB : 0;
    if (!EditorStillAlive(window, self)) return result;
    // 7.
    DestroyWindow(filter);
    // Fetched again, since the notifications handled during the import may have changed the
    // instance's state.
    if ((st = ImportState(inst)) != nullptr) {
        ProgressEnd(window, inst, &st->progress);
        // Constructs that could not be applied (memory, a line too long):
        // the document is not what the file holds, and a load starts over.
        if (st->failures && result == 0) result = 0x1FFFF;
    }
    // 8.
    RtfImportEnd(inst, redraw, wordWrap);
    // 9.
    if (header && IsWindow(header)) SendMessageA(header, LX_GOTODOCSTART, 0, 0);
    if (footer && IsWindow(footer)) SendMessageA(footer, LX_GOTODOCSTART, 0, 0);
    // IsWindow is asked before each send, because the message before it may have destroyed the
    // pane.
    if (header && IsWindow(header)) SendMessageA(header, LX_RTFIMPORTEND, 0, MAKELPARAM(1, wordWrap));
    if (footer && IsWindow(footer)) SendMessageA(footer, LX_RTFIMPORTEND, 0, MAKELPARAM(1, wordWrap));
    if (!EditorStillAlive(window, self)) return result;
    // 10.
    inst->insStyle = saved.style;
    inst->insColor = saved.color;
    inst->insFont = saved.font;
    inst->caretItemKind = saved.kind;
    return result;
}

// Answers 0 when the import could not start and 1 once the filter has run, even if the editor was
// destroyed meanwhile.
LRESULT RtfPasteMemory(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, HGLOBAL text) {
    // 1.
    if (!text) return 0;
    auto rtf = (const char*)GlobalLock(text);
    if (!rtf) return 0;
    // A block from a client need not be terminated: import a terminated copy.
    SIZE_T size = GlobalSize(text);
    // The search stops at the block's size, so length equals size exactly when there is no NUL. A
    // 100-byte block with its NUL at 40 is read in place, without a copy.
    size_t length = strnlen(rtf, size);
    char* copy = nullptr;
    if (length == size) {
        copy = (char*)malloc(size + 1);
        if (!copy) {
            GlobalUnlock(text);
            return 0;
        }
        memcpy(copy, rtf, size);
        copy[size] = 0;
    }
    HGLOBAL self = EditorInstanceHandle(window);
    bool fieldEditor = (inst->flagsB & FlagB_FieldEditorWindow) != 0;
    HCURSOR previous = fieldEditor ? nullptr : SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // 2.
    int redraw = (inst->flagsB & FlagB_MayDraw) ? 1 : 0;
    int wordWrap = (inst->flagsA & FlagA_WordWrap) ? 1 : 0;
    // Only this bit is kept. It is lowered during the import, so HasPanes answers false, and is
    // ORed back afterwards, which leaves a clear bit clear.
    uint16_t panes = inst->flagsE & FlagE_PanesAllowed;
    HWND filter = MakeFilter(window);
    if (!filter) {
        GlobalUnlock(text);
        free(copy);
        if (!fieldEditor) SetCursor(previous);
        return 0;
    }
    // 3.
    inst->flagsE &= (uint16_t)~FlagE_PanesAllowed;
    // 4.
    RtfImportBegin(inst, printer, filter, 1);
    SendMessageA(filter, RTFM_IMPORTMEM, 0, (LPARAM)(copy ? copy : rtf));
    // SendMessageA returns only after the whole text was read, so the lock and the copy can go
    // now, before the early return for a destroyed editor.
    GlobalUnlock(text);
    free(copy);
    if (!EditorStillAlive(window, self)) return 1;
    DestroyWindow(filter);
    RtfImportEnd(inst, redraw, wordWrap);
    inst->flagsE |= panes;
    // 5.
    TextLine* line = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset);
    // Unlike the file import, which puts the saved insertion format back, a paste syncs it with
    // the line the caret ended on.
    if (line)
        SyncCaretFormat(window, ts, inst, heap, sel, printer, line, inst->caretLine.block, inst->caretLine.offset, 1,
                        0);
    PoolCacheRelease(ts, heap);
    if (!EditorStillAlive(window, self)) return 1;
    if (redraw) {
        // Drawing was held back during the import, so the whole window is repainted, but only if
        // it was allowed to draw before.
        inst->flagsB &= (uint16_t)~FlagB_NotifyHeld;
        InvalidateRect(window, nullptr, TRUE);
    }
    if (!fieldEditor) SetCursor(previous);
    return 1;
}
