// Character formats of the text: setting them over the selection and at the
// insertion point, reading them back, and the font queries.
#include "store/char_format.h"
#include "store/view_link.h"
#include <string.h>
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/host_services.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"

namespace {

// Chains and line walks are bounded, so that a damaged document never loops
// for ever.
constexpr uint32_t kMaxChain = 0x10000;

int LineHeightOf(const TextLine& line) { return line.ascent + line.descent; }

// The style fields of a LOGFONT from style bits.
void StyleToLogFont(uint8_t style, LOGFONTA* lf) {
    lf->lfWeight = (style & RunBold) ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = (style & RunItalic) ? 1 : 0;
    lf->lfUnderline = (style & RunUnderline) ? 1 : 0;
    lf->lfStrikeOut = (style & RunStrike) ? 1 : 0;
}

void CopyLogFontStyle(const LOGFONTA& from, LOGFONTA* to) {
    to->lfWeight = from.lfWeight;
    to->lfItalic = from.lfItalic;
    to->lfUnderline = from.lfUnderline;
    to->lfStrikeOut = from.lfStrikeOut;
}

// What a request needs of a font-table entry: its size, the face it was
// asked for, and its record's two LOGFONTs.
struct EntryFacts {
    int16_t size;
    char face[LF_FACESIZE];
    LOGFONTA screen;
    LOGFONTA printer;
};

bool ReadEntry(TextStore* ts, uint16_t index, EntryFacts* out) {
    FontTable* fonts = ts->fontTable;
    if (!fonts || !fonts->LockEntries()) return false;
    FontTableEntry* e = fonts->Entry(index);
    bool ok = e != nullptr;
    if (ok) {
        out->size = e->size;
        memset(out->face, 0, sizeof out->face);
        GetAtomNameA(e->face, out->face, LF_FACESIZE);
    }
    fonts->UnlockEntries();
    if (!ok) return false;
    FontRecord* r = fonts->LockRecord(index);
    if (!r) return false;
    out->screen = r->half[kFontScreen].lf;
    out->printer = r->half[kFontPrinter].lf;
    fonts->UnlockRecord(index);
    return true;
}

// The LOGFONT height of an entry in the units of a device selector: the
// screen half's for screen pixels, the printer half's for printer pixels,
// and the entry's size where the height holds quarter points.
int32_t HeightForDevice(const EntryFacts& e, int device) {
    if (device == kFontDeviceScreen) return e.screen.lfHeight;
    if (device == kFontDevicePrinter) return e.printer.lfHeight;
    return e.size;
}

const LOGFONTA& HalfForDevice(const EntryFacts& e, int device) {
    return device == kFontDeviceScreen ? e.screen : e.printer;
}

// The entry index of a query: the current font at 0xFFFF and above; -1 for
// an index the table does not hold.
int32_t QueryEntry(TextStore* ts, EditInstance* inst, uint32_t entry) {
    if (!ts->fontTable) return -1;
    uint32_t index = entry >= kCurrentFontEntry ? inst->insFont : entry;
    if (index >= (uint32_t)(ts->fontTable->count > 0 ? ts->fontTable->count : 0)) return -1;
    return (int32_t)index;
}

// The face a DC delivers for a LOGFONT, into face (32 characters); false
// when the DC gives none.
bool DeliveredFace(HDC dc, const LOGFONTA& lf, char* face) {
    if (!dc) return false;
    HFONT f = CreateFontIndirectA(&lf);
    if (!f) return false;
    HGDIOBJ old = SelectObject(dc, f);
    char got[LF_FACESIZE] = {0};
    int n = GetTextFaceA(dc, LF_FACESIZE, got);
    SelectObject(dc, old);
    DeleteObject(f);
    if (n <= 0 || !got[0]) return false;
    got[LF_FACESIZE - 1] = 0;
    memcpy(face, got, LF_FACESIZE);
    return true;
}

// Format of one half of an entry, the face as the device delivers it.
int EntryCharFormat(TextStore* ts, EditInstance* inst, uint32_t entry, int half, HDC faceDC, CharFormat* out) {
    if (!out) return 0;
    int32_t index = QueryEntry(ts, inst, entry);
    if (index < 0) return 0;
    EntryFacts e;
    if (!ReadEntry(ts, (uint16_t)index, &e)) return 0;
    CharFormat cf;
    memset(&cf, 0, sizeof cf);
    cf.size = (uint16_t)e.size;
    cf.lf = half == kFontScreen ? e.screen : e.printer;
    DeliveredFace(faceDC, cf.lf, cf.lf.lfFaceName);
    cf.color = ColorTableEntry(ts, inst, inst->insColor);
    *out = cf;
    return 1;
}

// The printer's information context, or none.
HDC PrinterIC(EditInstance* inst) {
    if (inst->printerIndex == PRINTER_NOINDEX) return nullptr;
    return GetPrinterIC(inst->printerIndex);
}

// A colour index for a colour: the table's, or 0 when the table has none.
uint8_t ColorIndexFor(HWND window, TextStore* ts, EditInstance* inst, COLORREF color) {
    uint8_t index = FindColorIndex(window, ts, inst, color);
    return index == kNoColorIndex ? 0 : index;
}

// The line before a line, or false at the document's first line.
bool PreviousLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef* ref) {
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref->block, ref->offset, &line)) return false;
    BlockRef prev{line.prevBlock, line.prevOffset};
    if (IsLastLine(prev.block, prev.offset)) return false;
    *ref = prev;
    return true;
}

// The caret line's height measured again after the insertion format changed
// under it, with the change added to the document height.
void RemeasureLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref) {
    TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!l) return;
    TextLine copy = *l;
    int32_t delta = CalcLineHeight(ts, inst, heap, &copy, 0);
    if (TextLine* again = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) {
        *again = copy;
        AddDocHeight(inst, delta);
    }
}

}  // namespace

// --------------------------------------------------------------- one run

int ApplyCharFormatRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t mask,
                       const CharFormat* format, int16_t* font, uint8_t* style, uint8_t* color) {
    (void)window;
    (void)heap;
    FontTable* fonts = ts->fontTable;
    if (!fonts) return 0;
    int device = (int)(mask & CFM_DEVICE);
    bool size = (mask & CFM_SIZE) != 0, face = (mask & CFM_FACE) != 0;
    if (!size && !face) {
        // 1. Style only: the run's face and size in the new style.
        if (mask & CFM_STYLE) {
            inst->insFont = (uint16_t)*font;
            uint16_t index = fonts->FontTableLookup(nullptr, inst->insStyle, device);
            if (index >= kFontNotFound) return 0;
            *font = (int16_t)index;
            *style = inst->insStyle;
        }
        // 2. The colour.
        if (mask & CFM_COLOR) *color = inst->insColor;
        return 1;
    }
    // 3. Size or face, from the run's own font.
    if ((mask & CFM_KINDS) == CFM_KINDS) {
        *style = inst->insStyle;
        *font = (int16_t)inst->insFont;
    }
    EntryFacts e;
    if (!ReadEntry(ts, (uint16_t)*font, &e)) return 0;
    CharFormat request = *format;
    if (size && face) {
        CopyLogFontStyle(e.printer, &request.lf);
    } else if (face) {
        request.size = (uint16_t)e.size;
        request.lf.lfHeight = HeightForDevice(e, device);
        request.lf.lfWidth = 0;
        CopyLogFontStyle(e.printer, &request.lf);
    } else {
        request.lf = e.printer;
        memcpy(request.lf.lfFaceName, e.face, LF_FACESIZE);
        request.size = format->size;
        request.lf.lfHeight = format->lf.lfHeight;
        request.lf.lfWidth = 0;
    }
    inst->insStyle = *style;
    uint16_t index = fonts->FontTableLookup(&request, *style, device);
    if (index >= kFontNotFound) return 0;
    *font = (int16_t)index;
    if (mask & CFM_COLOR) *color = inst->insColor;
    return 1;
}

// -------------------------------------------------------------- one line

int ApplyCharFormatLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref,
                        uint16_t from, uint16_t to, uint32_t mask, const CharFormat* format) {
    // 1.
    if (from == to && from != 0) return 1;
    if (to < from) return 1;
    uint16_t savedFont = inst->insFont;
    uint8_t savedStyle = inst->insStyle;
    TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!line) return 0;
    if (line->firstRunOffset == 0) return 1;
    // 2. The run holding the first column, split there when the column lies
    // inside it.
    uint16_t s = 0, rb = 0, ro = 0;
    uint32_t chainEnd = 0;
    LocateStyleRun(ts, heap, line, from ? (uint16_t)(from - 1) : 0, &s, &rb, &ro, &chainEnd);
    StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
    if (!r) return 0;
    uint32_t len = StyleRunLength(r);
    if (from > s && from < s + len && r->type < RunLineDrawing) {
        if (!SplitStyleRun(window, ts, inst, heap, line, rb, ro, (uint16_t)(from - s))) return 0;
        r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r) return 0;
        s = (uint16_t)(s + r->wStyleLen);
        rb = r->nextBlock;
        ro = r->nextOffset;
    } else if (from != 0 && from >= s + len) {
        s = (uint16_t)(s + len);
        rb = r->nextBlock;
        ro = r->nextOffset;
    }
    // 3. Each run from there up to the last column.
    int ok = 1;
    bool emptyLine = from == 0 && to == 0;
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain; ++guard) {
        r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r) break;
        len = StyleRunLength(r);
        if (!(s < to || (emptyLine && len == 0 && s == 0))) break;
        if (r->type < RunLineDrawing && s + len > to) {
            line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
            if (!line || !SplitStyleRun(window, ts, inst, heap, line, rb, ro, (uint16_t)(to - s))) {
                ok = 0;
                break;
            }
            r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            len = StyleRunLength(r);
        }
        if (r->type < RunLineDrawing) {
            int16_t font = r->font;
            uint8_t st = r->style, co = r->color;
            if (!ApplyCharFormatRun(window, ts, inst, heap, mask, format, &font, &st, &co)) {
                ok = 0;
                break;
            }
            r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            r->font = font;
            r->style = st;
            r->color = co;
        } else {
            BlockHandle object = r->object;
            if (auto head = (ObjectMetrics*)BlockLock(heap, object)) {
                int16_t font = head->font;
                uint8_t st = head->style, co = head->color;
                BlockUnlock(heap, object);
                if (!ApplyCharFormatRun(window, ts, inst, heap, mask, format, &font, &st, &co)) {
                    ok = 0;
                    break;
                }
                if ((head = (ObjectMetrics*)BlockLock(heap, object)) != nullptr) {
                    head->font = font;
                    head->style = st;
                    head->color = co;
                    BlockUnlock(heap, object);
                }
            }
            r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
        }
        s = (uint16_t)(s + len);
        rb = r->nextBlock;
        ro = r->nextOffset;
    }
    // Neighbours of one format become one run again.
    line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (line) {
        rb = line->firstRunBlock;
        ro = line->firstRunOffset;
        for (uint32_t guard = 0; ro && guard < kMaxChain; ++guard) {
            line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
            if (!line) break;
            if (MergeStyleRuns(ts, heap, line, rb, ro)) continue;
            StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
            if (!run) break;
            rb = run->nextBlock;
            ro = run->nextOffset;
        }
    }
    // 4. The scratch font and style restored; the line measured again (also
    // after a failure, for the runs already formatted).
    inst->insFont = savedFont;
    inst->insStyle = savedStyle;
    RemeasureLine(ts, inst, heap, ref);
    if (!ok) {
        View().NotifyParent(window, LXN_FONTFAILED, inst);
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------ the range

int ApplyCharFormatRange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t mask, const CharFormat* format) {
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const SelRange& range = sel->first;
    BlockRef caretRef = inst->caretLine;
    TextLine caretLine;
    if (!ReadLine(ts, inst, heap, caretRef.block, caretRef.offset, &caretLine)) {
        SetCursor(previous);
        return 0;
    }
    int oldCaretHeight = LineHeightOf(caretLine);
    uint16_t oldKind = inst->caretItemKind;
    int result = 1;
    if (range.anchorLine == range.caretLine) {
        // 1.
        uint16_t a = range.anchorColumn, c = range.caretColumn;
        result = ApplyCharFormatLine(window, ts, inst, heap, caretRef, a < c ? a : c, a < c ? c : a, mask, format);
    } else {
        // 2. From the upper end down to the lower end.
        bool caretBelow = range.caretLine > range.anchorLine;
        uint32_t firstNumber = caretBelow ? range.anchorLine : range.caretLine;
        uint32_t lastNumber = caretBelow ? range.caretLine : range.anchorLine;
        uint16_t firstColumn = caretBelow ? range.anchorColumn : range.caretColumn;
        uint16_t lastColumn = caretBelow ? range.caretColumn : range.anchorColumn;
        BlockRef ref = caretRef;
        if (caretBelow) {
            for (uint32_t n = range.caretLine; n > range.anchorLine; --n)
                if (!PreviousLine(ts, inst, heap, &ref)) break;
        }
        // The height change of the lines above the caret line moves the
        // view's top in the document, the caret line keeping its place.
        int64_t aboveCaret = 0;
        for (uint32_t n = firstNumber; n <= lastNumber && result; ++n) {
            TextLine line;
            if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) {
                result = 0;
                break;
            }
            bool last = n == lastNumber;
            uint16_t from = n == firstNumber ? firstColumn : 0;
            uint16_t to = last ? lastColumn : line.UsedLen;
            if (!(last && to == 0)) {
                int64_t before = LongPosValue(inst->docHeight);
                result = ApplyCharFormatLine(window, ts, inst, heap, ref, from, to, mask, format);
                if (caretBelow && !last) aboveCaret += LongPosValue(inst->docHeight) - before;
            }
            if (last || IsLastLine(ref.block, ref.offset)) break;
            ref = BlockRef{line.nextBlock, line.nextOffset};
        }
        if (aboveCaret) LongPosAddInt(&inst->viewTop, (int32_t)aboveCaret, &inst->viewTop);
    }
    // 3. The caret's place in the view.
    View().BringCaretLineBack(ts, inst, heap);
    // 4. The caret follows its line's new height.
    if (ReadLine(ts, inst, heap, caretRef.block, caretRef.offset, &caretLine)) {
        int h = LineHeightOf(caretLine);
        if (h != oldCaretHeight || inst->caretItemKind != oldKind) {
            inst->caretHeight = (uint16_t)h;
            inst->caretAscent = caretLine.ascent;
            inst->caretDescent = caretLine.descent;
            inst->flagsB |= FlagB_CaretWanted;
        }
        inst->caretX = CalcCaretX(ts, inst, heap, printer, caretRef.block, caretRef.offset, &caretLine,
                                  inst->caretColumn);
    }
    PoolCacheRelease(ts, heap);
    SetCursor(previous);
    return result;
}

// ------------------------------------------------------------ the command

int SetCharFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint32_t mask, const CharFormat* format) {
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    // 1.
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    if (!(mask & CFM_KINDS) || !format || !ts->fontTable) return 0;
    // 2.
    FirstModificationStep(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    // 3.
    if (mask & CFM_STYLE) {
        uint8_t s = 0;
        if (format->lf.lfItalic) s |= RunItalic;
        if (format->lf.lfUnderline) s |= RunUnderline;
        if (format->lf.lfStrikeOut) s |= RunStrike;
        if (format->lf.lfWeight == FW_BOLD) s |= RunBold;
        inst->insStyle = s;
    }
    // 4. The request for the font table.
    int device = (int)(mask & CFM_DEVICE);
    bool size = (mask & CFM_SIZE) != 0, face = (mask & CFM_FACE) != 0;
    CharFormat request = *format;
    request.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    bool built = size || face;
    if (built && !(size && face)) {
        EntryFacts e;
        if (!ReadEntry(ts, inst->insFont, &e)) {
            View().NotifyParent(window, LXN_FONTFAILED, inst);
            return 0;
        }
        if (face) {
            request.size = (uint16_t)e.size;
            request.lf.lfHeight = HeightForDevice(e, device);
            request.lf.lfWidth = 0;
        } else {
            request.lf = HalfForDevice(e, device);
            memcpy(request.lf.lfFaceName, e.face, LF_FACESIZE);
            request.size = format->size;
            request.lf.lfHeight = format->lf.lfHeight;
            request.lf.lfWidth = 0;
        }
    }
    // The style fields follow the style bits unless the caller's own are
    // asked for; a size change alone takes the new style bits too, the old
    // record's fields being those of the old style.
    if (built && (!(mask & CFM_STYLE) || !face)) StyleToLogFont(inst->insStyle, &request.lf);
    // 5.
    uint16_t index = ts->fontTable->FontTableLookup(built ? &request : nullptr, inst->insStyle, device);
    if (index >= kFontNotFound) {
        View().NotifyParent(window, LXN_FONTFAILED, inst);
        return 0;
    }
    // 6.
    inst->insFont = index;
    if (mask & CFM_COLOR) inst->insColor = ColorIndexFor(window, ts, inst, format->color);
    // 7.
    if (sel && (inst->flagsB & FlagB_Selection)) {
        if (!ApplyCharFormatRange(window, ts, inst, heap, sel, printer, mask, format)) {
            if (EditorStillAliveIfAny(window, self)) View().NotifyParent(window, LXN_FONTFAILED, inst);
            return 0;
        }
        if (!EditorStillAliveIfAny(window, self)) return 0;
        if (inst->flagsA & FlagA_WordWrap) {
            if (ReflowSelection(window, ts, inst, heap, sel, printer) == kReflowFailed) return 0;
            if (!EditorStillAliveIfAny(window, self)) return 0;
        }
    } else if (inst->caretItemKind >= kFieldCaretKindFirst) {
        int done = View().FieldReformat(window, ts, inst, heap, sel, printer, mask, format);
        if (!EditorStillAliveIfAny(window, self)) return 0;
        if (!done) {
            View().NotifyParent(window, LXN_FONTFAILED, inst);
            return 0;
        }
    } else if (inst->caretItemKind == RunObject) {
        View().SetCaretGeometry(window, ts, inst, heap, sel, printer);
        if (!EditorStillAliveIfAny(window, self)) return 0;
    }
    // 8.
    View().NotifyParent(window, LXN_FONTSCHANGED, inst);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    View().NotifyParent(window, LXN_CHARFORMATCHANGED, inst);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    View().RepaintView(window, inst, 0);
    return 1;
}

// ------------------------------------------------------------ the queries

int GetPrinterCharFormat(TextStore* ts, EditInstance* inst, uint32_t entry, CharFormat* out) {
    return EntryCharFormat(ts, inst, entry, kFontPrinter, PrinterIC(inst), out);
}

int GetScreenCharFormat(TextStore* ts, EditInstance* inst, uint32_t entry, CharFormat* out) {
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    int result = EntryCharFormat(ts, inst, entry, kFontScreen, ic, out);
    if (ic) DeleteDC(ic);
    return result;
}

HFONT CreateEntryFont(TextStore* ts, EditInstance* inst, uint32_t entry, uint32_t half) {
    if (half > 1) return nullptr;
    int32_t index = QueryEntry(ts, inst, entry);
    if (index < 0) return nullptr;
    EntryFacts e;
    if (!ReadEntry(ts, (uint16_t)index, &e)) return nullptr;
    return HostCreateFont(half == 0 ? e.screen : e.printer);
}

uint32_t GetFontEntryExtra(TextStore* ts, EditInstance* inst, uint32_t entry) {
    if (!(inst->flagsA & FlagA_UnadjustedFonts) || !ts->fontTable) return 0;
    if (entry >= (uint32_t)(ts->fontTable->count > 0 ? ts->fontTable->count : 0)) return 0;
    FontRecord* r = ts->fontTable->LockRecord((uint16_t)entry);
    if (!r) return 0;
    uint32_t word = r->screenUnadjusted;
    ts->fontTable->UnlockRecord((uint16_t)entry);
    return word;
}

// ------------------------------------------------------- the base font

void SetFontFromHandle(HWND window, TextStore* ts, EditInstance* inst, FontTable* fonts, EditSelection* sel,
                       const PrinterInfo* printer, HFONT font, int repaint, uint32_t flags) {
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    PagedHeap* heap = inst->heap;
    // 1.
    if (inst->flagsB & FlagB_FieldEditing) return;
    if (!font || !fonts) {
        if (repaint) View().RepaintView(window, inst, 1);
        return;
    }
    CharFormat cf;
    memset(&cf, 0, sizeof cf);
    if (GetObjectA(font, sizeof cf.lf, &cf.lf) != (int)sizeof cf.lf) return;
    cf.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    // 2. Painting is suspended for the change.
    uint16_t mayDraw = inst->flagsB & FlagB_MayDraw;
    inst->flagsB &= (uint16_t)~FlagB_MayDraw;
    // 3. Entry 0, the document's base font, rewritten.
    int device = (int)(flags & CFM_DEVICE);
    uint16_t atom = AddAtomA(cf.lf.lfFaceName);
    uint8_t style = 0;
    if (cf.lf.lfUnderline) style |= RunUnderline;
    if (cf.lf.lfItalic) style |= RunItalic;
    if (cf.lf.lfStrikeOut) style |= RunStrike;
    if (cf.lf.lfWeight > FW_NORMAL) style |= RunBold;
    HDC dc = nullptr;
    bool screen = false;
    if (flags & 1) dc = PrinterIC(inst);
    if (!dc) {
        dc = GetDC(nullptr);
        screen = true;
    }
    cf.size = (uint16_t)HeightToPointSize(dc, cf.lf.lfHeight);
    if (screen) ReleaseDC(nullptr, dc);
    bool rewritten = false;
    if (atom && fonts->LockEntries()) {
        if (FontTableEntry* e = fonts->Entry(0)) {
            // The entry held one reference of its old face.
            if (e->face) DeleteAtom(e->face);
            e->face = atom;
            e->style = style;
            e->size = (int16_t)cf.size;
            if (auto r = (FontRecord*)BlockLock(heap, e->record)) {
                BlockHandle record = e->record;
                fonts->FontRecordFill(r, &cf, device);
                BlockUnlock(heap, record);
            }
            rewritten = true;
        }
        fonts->UnlockEntries();
    }
    if (!rewritten) {
        if (atom) DeleteAtom(atom);
        inst->flagsB |= mayDraw;
        return;
    }
    inst->insFont = 0;
    inst->insStyle = style;
    // 4. The selection takes the whole format.
    if (sel && (inst->flagsB & FlagB_Selection)) {
        cf.color = ColorTableEntry(ts, inst, inst->insColor);
        ApplyCharFormatRange(window, ts, inst, heap, sel, printer, CFM_KINDS | (uint32_t)device, &cf);
        if (!EditorStillAliveIfAny(window, self)) return;
        if (inst->flagsA & FlagA_WordWrap) {
            ReflowSelection(window, ts, inst, heap, sel, printer);
            if (!EditorStillAliveIfAny(window, self)) return;
        }
    }
    // 5. Every line measured again.
    BlockRef ref = FirstLineRef(ts, inst, heap);
    for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
        RemeasureLine(ts, inst, heap, ref);
        if (IsLastLine(ref.block, ref.offset)) break;
        TextLine line;
        if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    View().BringCaretLineBack(ts, inst, heap);
    BlockRef caretRef = inst->caretLine;
    if (TextLine* l = LineCacheGet(ts, heap, inst, caretRef.block, caretRef.offset))
        SyncCaretFormat(window, ts, inst, heap, sel, printer, l, caretRef.block, caretRef.offset, 1, 1);
    PoolCacheRelease(ts, heap);
    if (!EditorStillAliveIfAny(window, self)) return;
    inst->flagsB |= mayDraw;
    if (repaint) View().RepaintView(window, inst, 1);
}
