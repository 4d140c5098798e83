// The RTF import event handler.
#include "files/rtf_import_events.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "store/edit_instance.h"
#include "commands/para_commands.h"
#include "commands/para_tabs.h"
#include "editor/message_table.h"
#include "store/tab_stops.h"
#include "editor/notify.h"
#include "editor/editor_classes.h"
#include "files/plain_text.h"
#include "files/rtf_filter.h"
#include "files/rtf_import.h"
#include "files/rtf_messages.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/line_fit.h"

namespace {

// Where the document-information texts are kept.
enum { kInfoTitle = 0, kInfoSubject, kInfoOperator, kInfoAuthor, kInfoKeywords, kInfoComment, kInfoPrintTime };

// An instance whose scale is still zero is read with the default scale, so the twips conversions
// in ApplyEvent don't work with a zero units-per-inch value.
uint16_t UnitsPerInch(const EditInstance* inst) {
    return inst->unitsPerInch ? inst->unitsPerInch : (uint16_t)kvconv::kDefaultUnitsPerInch;
}

// One record shared by the whole process: OwnPrinter refills it on each use without a caller's
// printer, so a pointer to it is good for the event at hand and must not be kept beyond it.
PrinterInfo gEventPrinter;

// The caller's printer wins. Otherwise the shared record is cleared and filled from the table by
// the editor's printer index; without a table it stays all zeros, so code that takes a resolution
// from it must cope with 0.
PrinterInfo* OwnPrinter(EditInstance* inst, PrinterInfo* printer) {
    if (printer) return printer;
    memset(&gEventPrinter, 0, sizeof gEventPrinter);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &gEventPrinter);
    return &gEventPrinter;
}

// The two counters hold the depth of header and footer groups that have no place to go. While
// either is above zero, text, tabs, breaks, fields and pictures put nothing into the document.
bool Skipped(const RtfImportState* st) { return st->headerSkip || st->footerSkip; }

// A window of the library found alive stays alive while the generation of
// the library's windows is the same (an editor with an instance or a filter
// that goes starts a new one): the filter and the panes are asked of the
// window manager once per generation, not once per event. A window of
// another procedure, or an editor without an instance, is asked every time.
struct AliveWindow {
    // Both fields must match for the memo to count. A zeroed memo matches nothing, because
    // OwnWindowAlive turns away a null window before it compares.
    HWND window;
    uint32_t generation;
};
// One memo for each role, so that asking about the header in turn with the footer and the filter
// does not push out the other answers.
AliveWindow gAliveHeader, gAliveFooter, gAliveFilter;

// Answers whether the window exists; the procedure decides just whether that answer may be
// remembered. A live window of another procedure therefore still gives true, but costs the window
// manager calls again next time.
bool OwnWindowAlive(HWND w, WNDPROC proc, AliveWindow& memo) {
    if (!w) return false;
    uint32_t generation = LibraryWindowGeneration();
    if (memo.window == w && memo.generation == generation) return true;
    if (!IsWindow(w)) return false;
    if (GetWindowLongPtrA(w, GWLP_WNDPROC) == (LONG_PTR)proc && (proc != LexaroWndFn || GetWindowLongPtrA(w, 0)))
        memo = AliveWindow{w, generation};
    return true;
}

// Turns a dead pane into null, so ApplyEvent treats a destroyed pane like one that was never there
// and does not send to it.
HWND LivePane(HWND w, AliveWindow& memo) { return OwnWindowAlive(w, LexaroWndFn, memo) ? w : nullptr; }

// These events go to both panes and are then handled here as well: every editor has an import
// state with its own fonts, colour map and page measures, and the text of a pane needs them just
// as the body does.
bool RelayBoth(UINT code) {
    switch (code) {
    case RTFN_FONTENTRY: case RTFN_FONTTABLE: case RTFN_PAPERW: case RTFN_PAPERH: case RTFN_MARGL:
    case RTFN_MARGR: case RTFN_MARGT: case RTFN_MARGB: case RTFN_DEFTAB: case RTFN_COLORTABLE:
    case RTFN_COLORENTRY: case RTFN_DEFF:
        return true;
    default:
        return false;
    }
}

// These events go to one pane alone, the one whose group is open, and the body does not apply
// them. The range tests rest on the numeric order of the RTFN_ codes: a code added or moved inside
// a range is relayed without any change here.
bool RelayPane(UINT code) {
    if (code >= RTFN_QL && code <= RTFN_TEXT) return true;
    if (code >= RTFN_FLDINST && code <= RTFN_FLDRSLTEND) return true;
    if (code >= RTFN_CELLX && code <= RTFN_IGNOREDESTEND) return true;
    switch (code) {
    case RTFN_PICTEND: case RTFN_PARD: case RTFN_TAB: case RTFN_PAR: case RTFN_FIELD: case RTFN_FIELDEND:
    case RTFN_LINE: case RTFN_PAGE: case RTFN_FI: case RTFN_PICTREADY: case RTFN_TROWD:
        return true;
    default:
        return false;
    }
}

// Page set-up before the event: 1 always, 2 only outside the style sheet.
int PageSetupFirst(UINT code) {
    // The first group brings content or opens a group for it. The paragraph words of the second
    // group also occur inside style definitions, where they put nothing into the document, so
    // there they must not close the page set-up early.
    switch (code) {
    case RTFN_PICTEND: case RTFN_HEADER: case RTFN_HEADERL: case RTFN_HEADERR: case RTFN_HEADERF:
    case RTFN_FOOTER: case RTFN_FOOTERL: case RTFN_FOOTERR: case RTFN_FOOTERF: case RTFN_TEXT: case RTFN_TAB:
    case RTFN_FIELD: case RTFN_PICTREADY: case RTFN_PNTEXT:
        return 1;
    case RTFN_PARD: case RTFN_LI: case RTFN_RI: case RTFN_PAR: case RTFN_LINE: case RTFN_FI: case RTFN_ABSW:
        return 2;
    default:
        return 0;
    }
}

// The 64-bit parameter lets callers negate or multiply a 32-bit value without overflow before it
// is cut to range: -5 gives 0 and 70000 gives 65535.
uint16_t ClampU16(int64_t v) { return (uint16_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// A moveable block holding the bytes (and a NUL), or 0.
HGLOBAL TextBlock(const char* text, uint32_t length) {
    // The caller owns the block and frees it with FreeBlock. A length of 0 gives a valid block
    // holding just the NUL, so null means that memory ran out and not that the text was empty.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    char* p = h ? (char*)GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    if (length) memcpy(p, text, length);
    p[length] = 0;
    GlobalUnlock(h);
    return h;
}

// Clearing the handle makes a second call on the same slot do nothing. MakeField depends on this:
// it frees both field texts at its end even when FlushResult has already done so.
void FreeBlock(HGLOBAL* h) {
    if (*h) GlobalFree(*h);
    *h = nullptr;
}

// ---- Paragraph formats of the caret line.

bool CaretLineCopy(TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* out) {
    // The caller gets a copy of the line: a change to it reaches the document when it is written
    // back with StoreLineCopy, as RTFN_PARD does.
    return LoadLineCopy(ts, heap, inst, inst->caretLine, out);
}

// Bundles the handler's arguments for the paragraph commands. The initialiser is positional, so
// the order here must follow the fields of ParaContext.
ParaContext ReaderContext(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          PrinterInfo* printer) {
    return ParaContext{window, ts, inst, heap, sel, printer};
}

// The caret paragraph's left indent in document units.
int32_t LeftIndentUnits(TextStore* ts, EditInstance* inst, PagedHeap* heap, PrinterInfo* printer) {
    // Reads the indent as it stands now, from the ruler list of the caret line. A line that cannot
    // be loaded gives 0, and a line without its own ruler is measured with a null list.
    TextLine l;
    int32_t left = 0, right = 0, first = 0;
    if (!CaretLineCopy(ts, inst, heap, &l)) return 0;
    // The list handle counts just when LineHasRuler is set; the flag and the handle are changed
    // together when RTFN_PARD drops a ruler.
    BlockHandle h = (l.flags & LineHasRuler) ? l.rulerList : 0;
    const RulerList* list = h ? (const RulerList*)BlockLock(heap, h) : nullptr;
    GetRulerIndentsDoc(inst, printer, list, &left, &right, &first);
    if (list) BlockUnlock(heap, h);
    return left;
}

// ---- Text.

bool CurrentFontSize(TextStore* ts, EditInstance* inst, int32_t* quarterPoints) {
    // The answer is in quarter points, while RTF run sizes are in half points, so MakeField halves
    // it. On false the output is left untouched and must not be read.
    FontTable* fonts = ts->fontTable;
    if (!fonts || !fonts->LockEntries()) return false;
    FontTableEntry* e = fonts->Entry(inst->insFont);
    bool ok = e != nullptr;
    if (e) *quarterPoints = e->size;
    fonts->UnlockEntries();
    return ok;
}

// The look-up of a run's font finds the first entry of the table with the
// run's face, size (converted through the printer context) and style. While
// the table holds the same entries (the block and its count unchanged, entry
// 0 not rewritten, the same printer context) and the entry found still holds
// what it held, the same run font finds the same entry: the memo answers it
// without making the font description again and searching the table.
HDC RunFontIC(EditInstance* inst) {
    // Null without a printer. The context is part of what the memo is tied to, because another
    // context can convert the same half-point size to another table size.
    return inst->printerIndex == PRINTER_NOINDEX || !gPrinterTable ? nullptr : GetPrinterIC(inst->printerIndex);
}

// The slot of a run font: the first of a few slots from its hash that holds
// it, else the first of them that is free, else the first of them.
constexpr uint32_t kRunFontSlots = sizeof(RtfRunFontMemo::slots) / sizeof(RtfRunFont);
// Bounds the search, so a full neighbourhood costs a lost answer and a new look-up in the table,
// not a longer walk.
constexpr uint32_t kRunFontProbe = 8;

// Always returns a slot, which may be free or hold another run font, so the caller must compare
// the key before it uses the answer. The probe wraps round the end: a hash that falls on slot 510
// tries 510, 511, 0 and on to 5.
RtfRunFont& RunFontSlot(RtfRunFontMemo& m, uint16_t number, int32_t halfPoints, uint8_t style) {
    uint32_t h = ((uint32_t)number * 0x9E3779B1u) ^ ((uint32_t)halfPoints * 0x85EBCA77u) ^ ((uint32_t)style << 5);
    // The remainder by 512 looks at the low nine bits alone; folding the high bits down lets the
    // upper half of the products take part in choosing the slot.
    h ^= h >> 15;
    RtfRunFont* free = nullptr;
    for (uint32_t i = 0; i < kRunFontProbe; ++i) {
        RtfRunFont& r = m.slots[(h + i) % kRunFontSlots];
        if (r.used && r.number == number && r.halfPoints == halfPoints && r.style == style) return r;
        // The search goes on past a free slot, because RunFontRecalled can free a slot in front of
        // one still in use. Stopping here would miss that later match and store the same run font
        // twice.
        if (!r.used && !free) free = &r;
    }
    // With all eight slots taken by other run fonts, the first one is given up to the new one.
    return free ? *free : m.slots[h % kRunFontSlots];
}

// Whether the memo's answers hold for the table as it is now (its entry
// block locked); when they do not, they are forgotten and the memo is tied
// to the table as it is.
bool RunFontMemoHolds(RtfRunFontMemo& m, const RtfImportState* st, FontTable* fonts, HDC ic) {
    // Entry 0 is compared by content because it can be rewritten while the block and the count
    // stay the same. An empty table has no entry 0 and so does not hold.
    FontTableEntry* first = fonts->Entry(0);
    bool holds = m.list == st->fonts && m.entries == fonts->entries && m.count == fonts->count && m.ic == ic &&
                 first && first->face == m.firstFace && first->size == m.firstSize && first->style == m.firstStyle;
    if (!holds) {
        // Forgetting and tying anew must happen together: an old answer left in a slot would pass
        // as one found in the new table the next time this is called.
        memset(m.slots, 0, sizeof m.slots);
        m.list = st->fonts;
        m.entries = fonts->entries;
        m.count = fonts->count;
        m.ic = ic;
        m.firstFace = first ? first->face : 0;
        m.firstSize = first ? first->size : 0;
        m.firstStyle = first ? first->style : 0;
    }
    return holds;
}

// The entry the memo holds for a run font, or kFontNotFound.
uint16_t RunFontRecalled(RtfImportState* st, FontTable* fonts, HDC ic, uint16_t number, int32_t halfPoints,
                         uint8_t style) {
    RtfRunFontMemo& m = st->runFonts;
    RtfRunFont& r = RunFontSlot(m, number, halfPoints, style);
    // RunFontSlot may have handed back a free slot or one of another run font; neither is an
    // answer. This test comes first because it needs no lock on the table.
    if (!r.used || r.number != number || r.halfPoints != halfPoints || r.style != style) return kFontNotFound;
    if (!fonts->LockEntries()) return kFontNotFound;
    uint16_t found = kFontNotFound;
    if (RunFontMemoHolds(m, st, fonts, ic)) {
        FontTableEntry* at = fonts->Entry(r.index);
        // The memo's check covers the block, the count and entry 0, not the entry the answer
        // points to. That entry is compared here with what it held when noted, so a changed one is
        // looked up again.
        if (at && at->face == r.face && at->size == r.size && at->style == style) found = r.index;
    }
    fonts->UnlockEntries();
    // The slot lies inside the import state and stays valid even if RunFontMemoHolds has just
    // wiped the memo, so clearing it is harmless in both cases.
    if (found == kFontNotFound) r.used = 0;
    return found;
}

// Called after a successful look-up in the table. It stores the entry's face and size next to the
// index, which is what RunFontRecalled compares later.
void RunFontNoted(RtfImportState* st, FontTable* fonts, HDC ic, uint16_t number, int32_t halfPoints, uint8_t style,
                  uint16_t index) {
    if (!fonts->LockEntries()) return;
    RtfRunFontMemo& m = st->runFonts;
    // Called for its effect, not its answer. If the look-up made the table grow from 3 entries to
    // 4, the memo tied to 3 is wiped and tied to 4 here; without this the new answer would be
    // thrown away at the next recall.
    RunFontMemoHolds(m, st, fonts, ic);
    // The slot is chosen after the call above, since a wipe changes which slots are free.
    RtfRunFont& r = RunFontSlot(m, number, halfPoints, style);
    FontTableEntry* at = fonts->Entry(index);
    if (at) r = RtfRunFont{halfPoints, number, style, 1, index, at->face, at->size};
    else r.used = 0;
    fonts->UnlockEntries();
}

// The font and colour of a run become the insertion format; false when the
// run's font could not be made.
bool ApplyRunFormat(HWND window, TextStore* ts, EditInstance* inst, RtfImportState* st, const RtfCharRun* run,
                    int32_t size) {
    bool ok = true;
    // A run without a usable font number, negative or above 65535, leaves the insertion font as it
    // is and goes on to the colour.
    if (st->fonts && ts->fontTable && run->font >= 0 && run->font <= 0xFFFF) {
        FontTable* fonts = ts->fontTable;
        uint16_t number = (uint16_t)run->font;
        // The style is read from the insertion format, not from the run, so both callers set
        // insStyle with RtfAttrToStyleBits before they come here.
        uint8_t style = inst->insStyle;
        HDC ic = RunFontIC(inst);
        uint16_t known = RunFontRecalled(st, fonts, ic, number, size, style);
        CharFormat format;
        if (known != kFontNotFound) {
            inst->insFont = known;
        } else if (st->fonts->ToFont(st->printerIC, number, size, style, &format)) {
            // A description without a face takes the face of the current
            // font: its answer depends on that font and is not kept.
            bool keep = format.lf.lfFaceName[0] != '\0';
            uint16_t index = fonts->FontTableLookup(&format, style, 2);
            // The parent is told, and the old insertion font stays. The colour below is still set,
            // but the false answer makes RtfFlushText give up the run.
            if (index == kFontFailed || index == kFontNotFound) {
                NotifyParent(window, LXN_FONTFAILED, inst);
                ok = false;
            } else {
                inst->insFont = index;
                // The answer is noted if the import state and the font table are still the ones it
                // was found with. The printer context is asked for again, so the memo is tied to
                // the one in use after the look-up.
                if (keep && ImportState(inst) == st && ts->fontTable == fonts)
                    RunFontNoted(st, fonts, RunFontIC(inst), number, size, style, index);
            }
        }
    }
    // A colour the map does not know (none, negative, beyond the table) is
    // the first colour.
    uint8_t color = 0;
    // With the map [0, 5, 2] the highest number is 2: colour 1 becomes index 5, while colour 9
    // falls through both branches and stays 0. Without a map the file's number is itself taken as
    // the index if it fits a byte.
    if (run->color >= 0 && run->color <= st->highestColor && st->colorMap) {
        if (run->color < st->colorKnown) color = st->colorCopy[run->color];
    } else if (run->color >= 0 && !st->colorMap) {
        color = (uint8_t)(run->color < 256 ? run->color : 0);
    }
    // Catches an index beyond the editor's own colour table, above all the unmapped numbers taken
    // over when there is no map.
    if (color >= inst->colorCount) color = 0;
    inst->insColor = color;
    return ok;
}

// The length must not be negative; RtfFlushText has turned away empty runs before it calls. Bytes
// from 0x80 up pass unchanged, because the comparison is made on unsigned values.
LRESULT InsertPlain(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* text,
                    int32_t length) {
    // Control bytes would read as item anchors: they become blanks. A run
    // of the usual length is copied on the stack.
    uint8_t local[1024];
    std::vector<uint8_t> large;
    uint8_t* bytes = local;
    // A run of exactly 1024 bytes still fits the stack buffer; 1025 goes to the vector, which
    // lives until the insertion has returned.
    if ((size_t)length > sizeof local) {
        large.resize((size_t)length);
        bytes = large.data();
    }
    const auto* from = (const uint8_t*)text;
    // This reaches line breaks too: the CR LF that AppendResult puts between the runs of a
    // multi-line result comes out as two blanks when the result ends up as plain text.
    for (int32_t i = 0; i < length; ++i) bytes[i] = from[i] < 0x20 ? (uint8_t)' ' : from[i];
    inst->caretItemKind = RunText;
    return ReaderInsertBytes(window, ts, inst, heap, bytes, (uint32_t)length, RunText) ? 0 : -1;
}

// Frees the instruction and inserts the collected result as plain text.
LRESULT FlushResult(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    PrinterInfo* printer, RtfImportState* st) {
    // Keeps the order of the file: whoever is about to insert something behind a collected result
    // calls this first. With nothing collected it answers 0 and leaves the instruction alone, so a
    // field can still be made.
    if (!st->resultText) return 0;
    // Without its instruction the group can no longer become a field: MakeField finds no name at
    // the end of the group and does not insert the result a second time.
    FreeBlock(&st->instText);
    LRESULT answer = 0;
    if (auto text = (char*)GlobalLock(st->resultText)) {
        // The format is that of the result's first run, kept without its text pointer. The pointer
        // set here is valid while the block is locked, so the unlock waits until the insertion is
        // done.
        RtfCharRun run = st->resultRun;
        run.text = text;
        run.length = (int32_t)st->resultLength;
        answer = RtfFlushText(window, ts, inst, heap, sel, printer, &run);
        GlobalUnlock(st->resultText);
    }
    // The result is dropped even if its insertion failed, so a later flush does not try the same
    // text again.
    FreeBlock(&st->resultText);
    st->resultLength = 0;
    return answer;
}

// Adds a run to the collected result, with a CR LF in front when asked. If the total is too long
// or memory runs out, the text collected before stays in place.
bool AppendResult(RtfImportState* st, const char* text, int32_t length, bool lineBreak) {
    uint32_t extra = (uint32_t)length + (lineBreak ? 2 : 0);
    uint32_t total = st->resultLength + extra;
    // A total above 65535 bytes is refused whole, not cut: 65530 bytes held plus a break and 4
    // more make 65536, and the event then answers -1.
    if (total > 0xFFFF) return false;
    HGLOBAL h = st->resultText ? GlobalReAlloc(st->resultText, total + 1, GMEM_MOVEABLE)
                               : GlobalAlloc(GMEM_MOVEABLE, total + 1);
    // A failed GlobalReAlloc leaves the old block valid, so the stored handle is replaced after
    // this test and not before.
    if (!h) return false;
    st->resultText = h;
    auto p = (char*)GlobalLock(h);
    if (!p) return false;
    char* o = p + st->resultLength;
    if (lineBreak) {
        *o++ = '\r';
        *o++ = '\n';
    }
    if (length) memcpy(o, text, (size_t)length);
    // The closing NUL has its own byte in the allocation and is not counted in resultLength, so
    // the next run overwrites it.
    p[total] = 0;
    GlobalUnlock(h);
    st->resultLength = total;
    return true;
}

// Makes the input field at the end of a field group.
LRESULT MakeField(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  PrinterInfo* printer, RtfImportState* st) {
    // 1.
    RtfCharRun run = st->resultRun;
    // The field takes the format of the result's first run. The style must be set before
    // ApplyRunFormat, which reads it from the instance to find the font.
    inst->insStyle = RtfAttrToStyleBits(&run);
    if (run.size <= 0) {
        int32_t q = 0;
        // A result without a size takes the current font's: 48 quarter points become 24 half
        // points, which is 12 points. If that cannot be read, 20 half points are used.
        run.size = CurrentFontSize(ts, inst, &q) ? q / 2 : 20;
    }
    // 2.
    ApplyRunFormat(window, ts, inst, st, &run, run.size);
    // 3.
    bool made = false;
    uint16_t id = 0;
    ReaderEditState saved;
    // The saved edit state must be closed on both ways out. When no field is made it is closed
    // before the result goes in as text, because that insertion is an edit of its own.
    ReaderEditBegin(inst, &saved);
    if (st->instText) {
        if (auto name = (const char*)GlobalLock(st->instText)) {
            // The name is the instruction in braces, as OnText stored it. An id below
            // kFirstFieldId makes no field, and the result is then kept as text.
            id = FieldIdByName(ts, inst, heap, name);
            uint16_t flags = 0x24;
            if (st->fieldWidth) flags |= FieldWidthLimited;
            if (st->flags & RTFI_FLDMULTI) flags |= FieldMultiLine;
            if (id >= kFirstFieldId)
                made = InsertFieldAtCaret(window, ts, inst, heap, sel, printer, name, id, inst->insStyle,
                                          inst->insColor, flags, inst->insFont, 0) != 0;
            GlobalUnlock(st->instText);
        }
    }
    // 4.
    LRESULT answer = 0;
    if (made) {
        if (st->fieldWidth) {
            TextLine l;
            // The caret has not moved yet, so the style run at its column is the field just
            // inserted. The type and object are compared before the width is written, so that no
            // other item gets it.
            if (LoadLineCopy(ts, heap, inst, inst->caretLine, &l)) {
                uint16_t start, rb, ro;
                FindStyleRun(ts, heap, &l, inst->caretColumn, &start, &rb, &ro);
                StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
                if (r && r->type == id && r->object) {
                    BlockHandle object = r->object;
                    if (auto f = (FieldObject*)BlockLock(heap, object)) {
                        f->width = st->fieldWidth;
                        BlockUnlock(heap, object);
                    }
                }
            }
            st->fieldWidth = 0;
        }
        const char* data = st->resultText ? (const char*)GlobalLock(st->resultText) : nullptr;
        // The data are set even when there was no result, as an empty text.
        FieldSetData(window, ts, inst, heap, id, data ? data : "", data ? (int32_t)st->resultLength : 0);
        if (data) GlobalUnlock(st->resultText);
        ReaderEditEnd(inst, &saved);
        // The caret steps over the field, which takes one column. This must follow the width
        // look-up above, which needs the column of the field itself.
        inst->caretColumn++;
        if (TextLine* l = LineCacheGet(ts, heap, inst, inst->caretLine.block, inst->caretLine.offset))
            SyncCaretFormat(window, ts, inst, heap, sel, printer, l, inst->caretLine.block, inst->caretLine.offset, 1,
                            0);
    } else {
        ReaderEditEnd(inst, &saved);
        // No field could be made of it: the result stays as text.
        if (st->resultText) answer = FlushResult(window, ts, inst, heap, sel, printer, st);
    }
    // 5.
    FreeBlock(&st->instText);
    FreeBlock(&st->resultText);
    st->resultLength = 0;
    return answer;
}

// Sends a run along one of three ways: into the instruction, into the collected result, or
// straight into the document. A field is made just from an instruction and a result of the
// outermost group; nested ones end up as text.
LRESULT OnText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               PrinterInfo* printer, RtfImportState* st, const RtfCharRun* run) {
    if (Skipped(st) || !run) return 0;
    const char* text = run->text;
    int32_t length = run->length > 0 && text ? run->length : 0;
    if (st->fieldDepth == 1 && (st->flags & RTFI_FLDINST)) {
        // The first run becomes the field's name: a run of 4 bytes, say "name", is stored as the 6
        // bytes "{name}" and a NUL. The run's format is kept with a null text pointer, since the
        // text belongs to the event.
        if (st->instRuns++ == 0) {
            st->instRun = *run;
            st->instRun.text = nullptr;
            std::vector<char> name(length + 3);
            name[0] = '{';
            if (length) memcpy(&name[1], text, (size_t)length);
            name[length + 1] = '}';
            name[length + 2] = 0;
            FreeBlock(&st->instText);
            st->instText = TextBlock(name.data(), (uint32_t)length + 2);
            st->instLength = (uint32_t)length + 2;
            return st->instText ? 0 : -1;
        }
        // An instruction in more than one run gives no field: the stored name is freed, so
        // MakeField finds none at the end of the group and inserts the result as text.
        FreeBlock(&st->instText);
        if (st->flags & RTFI_IGNOREDEST) return 0;
        return RtfFlushText(window, ts, inst, heap, sel, printer, run);
    }
    if (st->fieldDepth == 1 && (st->flags & RTFI_FLDRSLT)) {
        // The first result run is held back instead of inserted, because it is not known before
        // the end of the group whether it becomes field data or text.
        if (st->resultRuns++ == 0) {
            st->resultRun = *run;
            st->resultRun.text = nullptr;
            FreeBlock(&st->resultText);
            st->resultLength = 0;
            return AppendResult(st, text, length, false) ? 0 : -1;
        }
        // In a multi-line field each further run is taken as a new line of the data. The formats
        // of these runs are lost: the field has the format of the first.
        if (st->flags & RTFI_FLDMULTI) return AppendResult(st, text, length, true) ? 0 : -1;
        // A second run in a single-line result means more than one format, which one field cannot
        // hold. The first run goes in as text, this one follows, and the flush also gives up the
        // instruction.
        LRESULT a = FlushResult(window, ts, inst, heap, sel, printer, st);
        if (a) return a;
        return RtfFlushText(window, ts, inst, heap, sel, printer, run);
    }
    // Text of a nested result goes straight into the document, so what the outer result has
    // collected must go in first to keep the order.
    if (st->fieldDepth > 1 && (st->flags & RTFI_FLDRSLT)) {
        LRESULT a = FlushResult(window, ts, inst, heap, sel, printer, st);
        if (a) return a;
        return RtfFlushText(window, ts, inst, heap, sel, printer, run);
    }
    if (st->flags & RTFI_IGNOREDEST) return 0;
    return RtfFlushText(window, ts, inst, heap, sel, printer, run);
}

LRESULT OnColorEntry(HWND window, TextStore* ts, EditInstance* inst, RtfImportState* st, const RtfColorRecord* c) {
    // Colour indices are one byte: numbers above 255 cannot be used.
    if (!c || c->number < 0 || c->number > 255) return 0;
    if (c->number > st->highestColor) st->highestColor = (uint16_t)c->number;
    // The map is indexed by colour number, so number 5 needs 6 bytes. Entries may come with gaps:
    // the zero-filled growth gives numbers not seen so far the first colour.
    SIZE_T need = (SIZE_T)st->highestColor + 1;
    if (!st->colorMap) {
        st->colorMap = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, need);
    } else if (GlobalSize(st->colorMap) < need) {
        HGLOBAL h = GlobalReAlloc(st->colorMap, need, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (h) st->colorMap = h;
    }
    // Tests the size and not the handle alone, because a failed growth leaves the old, smaller map
    // in place and the write below would pass its end.
    if (!st->colorMap || GlobalSize(st->colorMap) < need) return -1;
    uint8_t index = FindColorIndex(window, ts, inst, c->color);
    if (index == kNoColorIndex || index >= inst->colorCount) index = 0;
    if (auto map = (uint8_t*)GlobalLock(st->colorMap)) {
        map[c->number] = index;
        // The runs read the map's copy: it follows every write.
        SIZE_T size = GlobalSize(st->colorMap);
        // GlobalSize may report more than was asked for, so the copy is limited to its own 256
        // bytes. Bytes beyond the highest number do no harm, since ApplyRunFormat compares with
        // highestColor first.
        st->colorKnown = (uint16_t)(size < sizeof st->colorCopy ? size : sizeof st->colorCopy);
        memcpy(st->colorCopy, map, st->colorKnown);
        GlobalUnlock(st->colorMap);
    }
    return 0;
}

// The new text is complete before the old block is freed, so a lack of memory keeps the old text.
// Longer texts are cut at 65535 bytes, and an empty one is stored as a single NUL.
void StoreInfoText(PagedHeap* heap, uint32_t* slot, const RtfTextRecord* t) {
    if (!t) return;
    uint32_t length = t->length > 0 && t->text ? (uint32_t)t->length : 0;
    if (length > 0xFFFF) length = 0xFFFF;
    BlockHandle h = BlockAlloc(heap, length + 1);
    auto p = h ? (char*)BlockLock(heap, h) : nullptr;
    if (!p) {
        if (h) BlockFree(heap, h);
        return;
    }
    if (length) memcpy(p, t->text, length);
    p[length] = 0;
    BlockUnlock(heap, h);
    if (*slot) BlockFree(heap, *slot);
    *slot = h;
}

// Makes a text such as "2003-07-04-09.05.00", 19 characters and a NUL in 20 bytes. A null record
// or a lack of memory gives 0, and the callers then clear the stamp the document had.
BlockHandle DateBlock(PagedHeap* heap, const RtfDateRecord* d) {
    if (!d) return 0;
    // Keeps each number within its width, so the text has the same length for all input: a month
    // of 15 becomes 12 and a negative year 0000.
    auto clamp = [](int32_t v, uint32_t high) { return v < 0 ? 0u : (uint32_t)v > high ? high : (uint32_t)v; };
    char text[40];
    snprintf(text, sizeof text, "%04u-%02u-%02u-%02u.%02u.%02u", clamp(d->year, 9999), clamp(d->month, 12),
             clamp(d->day, 31), clamp(d->hour, 23), clamp(d->minute, 59), clamp(d->second, 59));
    BlockHandle h = BlockAlloc(heap, 20);
    auto p = h ? (char*)BlockLock(heap, h) : nullptr;
    if (!p) {
        if (h) BlockFree(heap, h);
        return 0;
    }
    memset(p, 0, 20);
    memcpy(p, text, strnlen(text, 19));
    BlockUnlock(heap, h);
    return h;
}

// The slot has the type HGLOBAL but carries a handle of the paged heap, so it must be released
// with BlockFree and not with GlobalFree. A new handle of 0 empties the slot.
void ReplaceStamp(PagedHeap* heap, HGLOBAL* slot, BlockHandle h) {
    if (*slot) BlockFree(heap, (BlockHandle)(uintptr_t)*slot);
    *slot = (HGLOBAL)(uintptr_t)h;
}

// Twips to screen pixels, rounded half away from zero, then the scale in
// percent when one is given (truncating).
uint16_t PictureExtent(int32_t twips, int32_t dpi, int32_t scale) {
    // The work is done in 64 bits, so neither the negation nor the product can overflow. 1440
    // twips at 96 dpi give 96 pixels, and with a scale of 50 they give 48; a negative result
    // becomes 0 and a large one stops at 32767.
    int64_t t = twips < 0 ? -(int64_t)twips : twips;
    int64_t v = (t * dpi + 720) / 1440;
    if (twips < 0) v = -v;
    if (scale) v = v * scale / 100;
    return (uint16_t)(v < 0 ? 0 : v > 0x7FFF ? 0x7FFF : v);
}

// The metafile of a picture's bits, or null when the bits are not a whole
// metafile: the header's sizes must fit inside the block.
HMETAFILE MetafileFromBits(HGLOBAL bits) {
    SIZE_T size = bits ? GlobalSize(bits) : 0;
    // Covers a null block too, whose size counts as 0, and guarantees that the header can be
    // copied whole.
    if (size < sizeof(METAHEADER)) return nullptr;
    auto p = (const uint8_t*)GlobalLock(bits);
    if (!p) return nullptr;
    METAHEADER mh;
    memcpy(&mh, p, sizeof mh);
    HMETAFILE mf = nullptr;
    // The header counts its size in 16-bit words. The doubling is done in 64 bits, so a huge count
    // cannot wrap to a small one and pass the test against the block.
    uint64_t bytes = (uint64_t)mh.mtSize * 2;
    if ((mh.mtType == 1 || mh.mtType == 2) && mh.mtHeaderSize == sizeof(METAHEADER) / 2 &&
        bytes >= sizeof(METAHEADER) && bytes <= size)
        mf = SetMetaFileBitsEx((UINT)bytes, p);
    // SetMetaFileBitsEx makes its own copy of the bits, so the metafile outlives the block that
    // ImportPicture frees next.
    GlobalUnlock(bits);
    return mf;
}

// A picture event: the bitmap (which stays the filter's) or the metafile of
// the bits (whose block is freed here) goes in at the caret at the goal size
// on the screen.  0, or -1 when the insertion failed.
LRESULT ImportPicture(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      PrinterInfo* printer, UINT code, RtfPictureRecord* p, bool outside) {
    if (!p) return 0;
    HMETAFILE mf = nullptr;
    if (code == RTFN_PICTREADY) {
        if (outside) mf = MetafileFromBits(p->bits);
        // The bits are freed even when the picture is skipped or unreadable, and the pointer in
        // the filter's record is cleared so that it does not refer to a freed block.
        if (p->bits) GlobalFree(p->bits);
        p->bits = nullptr;
        // A skipped picture and bits that are no whole metafile both answer 0, so they do not add
        // to the import's failures.
        if (!mf) return 0;
    } else if (!outside || !p->bitmap) {
        return 0;
    }
    HDC dc = inst->outputDC;
    bool own = !dc;
    // The editor's output context is preferred; the window's own is borrowed just to read the
    // resolution and given back at once. 96 dpi stands in if there is none.
    if (own) dc = GetDC(window);
    int32_t dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    int32_t dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (own && dc) ReleaseDC(window, dc);
    uint16_t w = PictureExtent(p->goalWidth, dpiX, p->scaleX);
    uint16_t h = PictureExtent(p->goalHeight, dpiY, p->scaleY);
    int done;
    if (code == RTFN_PICTREADY) {
        PlaceableHeader header;
        memcpy(&header, p->placeable, sizeof header);
        // A placeable header is handed on and the original size left at 0. Without one the
        // unscaled goal size is passed next to the scaled one: 2880 twips at 96 dpi and a scale of
        // 50 give w = 96 and ow = 192.
        if (header.key == kPlaceableKey) {
            done = InsertMetafilePicture(window, ts, inst, heap, sel, printer, mf, 1, PictureResizable, w, h, 0, 0,
                                         &header);
        } else {
            uint16_t ow = PictureExtent(p->goalWidth, dpiX, 0);
            uint16_t oh = PictureExtent(p->goalHeight, dpiY, 0);
            // Without a goal size the metafile's own window extent gives it.
            if (!ow && !w) ow = (uint16_t)(p->pictWidth > 0 && p->pictWidth < 0x8000 ? p->pictWidth : 0);
            if (!oh && !h) oh = (uint16_t)(p->pictHeight > 0 && p->pictHeight < 0x8000 ? p->pictHeight : 0);
            done = InsertMetafilePicture(window, ts, inst, heap, sel, printer, mf, 1, PictureResizable, w, h, ow, oh,
                                         nullptr);
        }
    } else {
        done = InsertPictureHandle(window, ts, inst, heap, sel, printer, p->bitmap, 1, PictureResizable, w, h);
    }
    return done ? 0 : -1;
}

}  // namespace

// Superscript and subscript exclude each other, and a raised run wins if both are given. Hidden
// text has no style bit: RtfFlushText drops such runs instead.
uint8_t RtfAttrToStyleBits(const RtfCharRun* run) {
    uint8_t s = 0;
    if (run->attrs & RTF_ATTR_ITALIC) s |= RunItalic;
    if (run->attrs & RTF_ATTR_BOLD) s |= RunBold;
    if (run->attrs & RTF_ATTR_STRIKE) s |= RunStrike;
    if (run->attrs & RTF_ATTR_UNDERLINE) s |= RunUnderline;
    if (run->up > 0) s |= RunSuperscript;
    else if (run->dn > 0) s |= RunSubscript;
    return s;
}

LRESULT RtfFlushText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     PrinterInfo* printer, const RtfCharRun* run) {
    (void)sel;
    (void)printer;
    RtfImportState* st = ImportState(inst);
    if (!st || !run) return 0;
    // A hidden run ends here, before the insertion format is touched, so it leaves no trace in the
    // text that follows.
    if (run->attrs & RTF_ATTR_HIDDEN) return 0;
    int32_t size = run->size > 0 ? run->size : 20;
    inst->insStyle = RtfAttrToStyleBits(run);
    // The handle is taken first because ApplyRunFormat may notify the parent, whose reaction can
    // destroy this editor. After that neither the instance nor the import state may be read, so
    // the check comes before everything else.
    HGLOBAL self = EditorInstanceHandle(window);
    bool fontOk = ApplyRunFormat(window, ts, inst, st, run, size);
    if (!EditorStillAlive(window, self)) return -1;
    if (!fontOk) return -1;
    // An empty run is a success and has still set the insertion font, style and colour.
    if (!run->text || run->length <= 0) return 0;
    return InsertPlain(window, ts, inst, heap, run->text, run->length);
}

namespace {
LRESULT ApplyEvent(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer, UINT code);
}  // namespace

LRESULT RtfImportEvent(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, UINT code) {
    // Taken before the event is applied, which may destroy the editor. The import state is fetched
    // anew afterwards for the same reason. Just the answer -1 counts as a failure; the codes 11
    // and 4 pass through uncounted.
    HGLOBAL self = EditorInstanceHandle(window);
    LRESULT answer = ApplyEvent(window, ts, inst, heap, sel, printer, code);
    // A construct that could not be applied leaves the document short of
    // what the file holds: the import remembers it, so that it is not
    // reported as a success.
    if (answer == -1 && EditorStillAlive(window, self))
        if (RtfImportState* st = ImportState(inst)) st->failures++;
    return answer;
}

namespace {

LRESULT ApplyEvent(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer, UINT code) {
    RtfImportState* st = ImportState(inst);
    // Without an import or a living filter there is nothing to ask for a parameter, but the two
    // codes that report an unreadable file still get their answers.
    if (!st || !st->filter || !OwnWindowAlive(st->filter, RTFWndFn, gAliveFilter)) {
        if (code == RTFN_NOTRTF) return 11;
        if (code == RTFN_OPENFAILED) return 4;
        return 0;
    }
    HGLOBAL self = EditorInstanceHandle(window);
    // Relay to the panes.
    bool panes = (inst->flagsE & FlagE_PanesAllowed) != 0;
    HWND header = panes ? LivePane(inst->headerPane, gAliveHeader) : nullptr;
    HWND footer = panes ? LivePane(inst->footerPane, gAliveFooter) : nullptr;
    if ((header || footer) && RelayBoth(code)) {
        if (header) SendMessageA(header, LX_RTFIMPORTEVENT, code, 0);
        // The first send can run code that closes this editor, so its life is checked before the
        // second send and again after it, and the import state is then read afresh.
        if (footer && EditorStillAlive(window, self)) SendMessageA(footer, LX_RTFIMPORTEVENT, code, 0);
        if (!EditorStillAlive(window, self)) return -1;
        if (!(st = ImportState(inst))) return 0;
    } else if (RelayPane(code)) {
        // The pane's answer is returned as it is, so the body does nothing with this event. The
        // flag is set by RTFN_HEADER and taken away by RTFN_HEADEREND further down.
        if ((st->flags & RTFI_INHEADER) && header) return SendMessageA(header, LX_RTFIMPORTEVENT, code, 0);
        if ((st->flags & RTFI_INFOOTER) && footer) return SendMessageA(footer, LX_RTFIMPORTEVENT, code, 0);
    }
    // The printer's data are read when the event needs them: text runs and
    // tabs do not.
    PrinterInfo* given = printer;
    PrinterInfo* known = nullptr;
    auto P = [&]() { return known ? known : (known = OwnPrinter(inst, given)); };
    // The page set-up words read so far apply before the first text. An
    // event inside a "\*" destination (a generator's name, say) or a skipped
    // header or footer group puts nothing into the document, so the file's
    // page words that follow it still count.
    int first = PageSetupFirst(code);
    bool reachesDocument = !(st->flags & RTFI_IGNOREDEST) && !Skipped(st);
    if ((st->flags & RTFI_PAGESETUP) && reachesDocument &&
        (first == 1 || (first == 2 && st->styleSheetDepth == 0)))
        RtfApplyPageSetup(inst, P());

    // The event's parameter: our own filter window's procedure is called
    // straight (what sending RTFM_GETPARAM would reach), any other filter is
    // asked with the message. The filter's procedure is looked at once per
    // filter window.
    static HWND ownFilter = nullptr;
    if (st->filter != ownFilter && GetWindowLongPtrA(st->filter, GWLP_WNDPROC) == (LONG_PTR)RTFWndFn)
        ownFilter = st->filter;
    uint32_t param = st->filter == ownFilter ? (uint32_t)RTFWndFn(st->filter, RTFM_GETPARAM, 0, 0)
                                             : (uint32_t)SendMessageA(st->filter, RTFM_GETPARAM, 0, 0);
    // The same 32 bits serve in two ways: as a signed number for measures such as indents, and
    // through param as the address of a record for text, fonts, colours, dates and pictures.
    int32_t value = (int32_t)param;
    uint16_t upi = UnitsPerInch(inst);
    bool outside = !Skipped(st);
    bool inStyles = st->styleSheetDepth != 0;

    switch (code) {
    case RTFN_NOTRTF: return 11;
    case RTFN_OPENFAILED: return 4;
    case RTFN_FONTENTRY:
        if (st->fonts && param) st->fonts->Add((const RtfFontRecord*)(uintptr_t)param);
        // A null list cannot match in RunFontMemoHolds, so all remembered answers are dropped: a
        // number that had no entry may have one now.
        st->runFonts.list = nullptr;
        return 0;
    case RTFN_FONTTABLE:
        if (st->fonts) {
            st->fonts->Destroy();
            delete st->fonts;
        }
        st->fonts = new (std::nothrow) RtfFontList;
        if (st->fonts) st->fonts->Init();
        // Comparing the pointers would not be enough here, because the new list may be allocated
        // at the address of the one just deleted.
        st->runFonts.list = nullptr;
        return 0;
    case RTFN_STYLESHEET: st->styleSheetDepth++; return 0;
    // Guards against an end without a start, which would wrap the unsigned counter and leave the
    // import inside a style sheet for good. The header and footer counters are guarded in the same
    // way.
    case RTFN_STYLESHEETEND: if (st->styleSheetDepth) st->styleSheetDepth--; return 0;
    case RTFN_PICTEND:
    case RTFN_PICTREADY:
        return ImportPicture(window, ts, inst, heap, sel, P(), code, (RtfPictureRecord*)(uintptr_t)param,
                             outside);
    case RTFN_HEADER:
        if (header || footer) st->flags |= RTFI_INHEADER;
        else st->headerSkip++;
        return 0;
    case RTFN_HEADEREND:
        if (header || footer) st->flags &= (uint16_t)~RTFI_INHEADER;
        else if (st->headerSkip) st->headerSkip--;
        return 0;
    // Left, right and first-page headers are skipped even if there are panes. They share the
    // counter of the plain header, so nested groups must all end before text counts again.
    case RTFN_HEADERL: case RTFN_HEADERR: case RTFN_HEADERF: st->headerSkip++; return 0;
    case RTFN_HEADERLEND: case RTFN_HEADERREND: case RTFN_HEADERFEND:
        if (st->headerSkip) st->headerSkip--;
        return 0;
    case RTFN_FOOTER:
        if (header || footer) st->flags |= RTFI_INFOOTER;
        else st->footerSkip++;
        return 0;
    case RTFN_FOOTEREND:
        if (header || footer) st->flags &= (uint16_t)~RTFI_INFOOTER;
        else if (st->footerSkip) st->footerSkip--;
        return 0;
    case RTFN_FOOTERL: case RTFN_FOOTERR: case RTFN_FOOTERF: st->footerSkip++; return 0;
    case RTFN_FOOTERLEND: case RTFN_FOOTERREND: case RTFN_FOOTERFEND:
        if (st->footerSkip) st->footerSkip--;
        return 0;
    case RTFN_VERN: inst->version = param; return 0;
    case RTFN_TITLE: StoreInfoText(heap, &inst->docInfo[kInfoTitle], (const RtfTextRecord*)(uintptr_t)param); return 0;
    case RTFN_SUBJECT: StoreInfoText(heap, &inst->docInfo[kInfoSubject], (const RtfTextRecord*)(uintptr_t)param); return 0;
    case RTFN_OPERATOR: StoreInfoText(heap, &inst->docInfo[kInfoOperator], (const RtfTextRecord*)(uintptr_t)param); return 0;
    case RTFN_AUTHOR: StoreInfoText(heap, &inst->docInfo[kInfoAuthor], (const RtfTextRecord*)(uintptr_t)param); return 0;
    case RTFN_KEYWORDS: StoreInfoText(heap, &inst->docInfo[kInfoKeywords], (const RtfTextRecord*)(uintptr_t)param); return 0;
    case RTFN_DOCCOMM: StoreInfoText(heap, &inst->docInfo[kInfoComment], (const RtfTextRecord*)(uintptr_t)param); return 0;
    case RTFN_CREATIM:
        ReplaceStamp(heap, &inst->creationStamp, DateBlock(heap, (const RtfDateRecord*)(uintptr_t)param));
        return 0;
    case RTFN_REVTIM:
        ReplaceStamp(heap, &inst->saveStamp, DateBlock(heap, (const RtfDateRecord*)(uintptr_t)param));
        return 0;
    case RTFN_PRINTIM: {
        // Unlike the information texts, which survive a failure, a date that cannot be made clears
        // the old print time.
        BlockHandle h = DateBlock(heap, (const RtfDateRecord*)(uintptr_t)param);
        if (inst->docInfo[kInfoPrintTime]) BlockFree(heap, inst->docInfo[kInfoPrintTime]);
        inst->docInfo[kInfoPrintTime] = h;
        return 0;
    }
    case RTFN_VERSION: inst->saveCounter = param; return 0;
    case RTFN_PAPERW: st->paperWidth = ClampU16(value); return 0;
    case RTFN_PAPERH: st->paperHeight = ClampU16(value); return 0;
    // Page measures are just collected here and applied together by RtfApplyPageSetup before the
    // first content. A negative margin counts by its size: -720 is stored as 720.
    case RTFN_MARGL: st->marginLeft = ClampU16(value < 0 ? -(int64_t)value : value); return 0;
    case RTFN_MARGR: st->marginRight = ClampU16(value < 0 ? -(int64_t)value : value); return 0;
    case RTFN_MARGT: st->marginTop = ClampU16(value < 0 ? -(int64_t)value : value); return 0;
    case RTFN_MARGB: st->marginBottom = ClampU16(value < 0 ? -(int64_t)value : value); return 0;
    case RTFN_DEFTAB: {
        int32_t u = RtfTwipsToUnits(value, upi);
        // Both widths are kept at 1 or more, so a file with a zero or negative default tab cannot
        // give tabs without any width.
        if (u < 1) u = 1;
        int32_t p = RtfUnitsToPixels(u, P()->dpiX, upi);
        if (p < 1) p = 1;
        inst->defTabWidthUnits = ClampU16(u);
        inst->defTabWidthPx = ClampU16(p);
        return 0;
    }
    case RTFN_PARD: {
        // Inside a \pntext group the paragraph keeps its ruler, and just the alignment and spacing
        // are reset.
        if (!(st->flags & RTFI_PNTEXT)) {
            TextLine l;
            if (CaretLineCopy(ts, inst, heap, &l) && (l.flags & LineHasRuler)) {
                BlockHandle old = l.rulerList;
                l.rulerList = 0;
                l.flags &= (uint16_t)~LineHasRuler;
                // The line is stored without its list before the list is freed, so the document
                // does not hold a handle to a freed block at any moment.
                StoreLineCopy(ts, heap, inst, inst->caretLine, l);
                if (old) BlockFree(heap, old);
            }
            st->flags &= (uint16_t)~RTFI_OWNMARKERS;
        }
        inst->caretItemKind = 0;
        SetParaAlignment(ReaderContext(window, ts, inst, heap, sel, P()), 0);
        SetParaSpacing(ReaderContext(window, ts, inst, heap, sel, P()), 0);
        return 0;
    }
    case RTFN_QL: SetParaAlignment(ReaderContext(window, ts, inst, heap, sel, P()), LineAlignLeft); return 0;
    case RTFN_QR: SetParaAlignment(ReaderContext(window, ts, inst, heap, sel, P()), LineAlignRight); return 0;
    case RTFN_QC: SetParaAlignment(ReaderContext(window, ts, inst, heap, sel, P()), LineAlignCentre); return 0;
    case RTFN_QJ: SetParaAlignment(ReaderContext(window, ts, inst, heap, sel, P()), LineAlignJustify); return 0;
    case RTFN_LI:
    case RTFN_RI:
    case RTFN_FI:
    case RTFN_ABSW: {
        if (inStyles || !outside) return 0;
        if (code == RTFN_FI && value == 0) return 0;
        uint8_t kind = code == RTFN_LI ? TabIndentLeft : code == RTFN_FI ? TabIndentFirst : TabIndentRight;
        int32_t units;
        if (code == RTFN_LI) {
            units = RtfTwipsToUnits(value, upi);
        } else if (code == RTFN_RI) {
            // RTF measures the right indent from the right edge, the marker is placed from the
            // left: with a text width of 6000 units and an indent of 1000 the marker goes to 5000.
            // A negative indent counts as 0.
            units = (int32_t)inst->textWidthUnits - RtfTwipsToUnits(value < 0 ? 0 : value, upi);
        } else {
            // Both remaining words are relative to the left indent as it is at this moment, so the
            // result depends on a \li that came earlier in the file.
            units = LeftIndentUnits(ts, inst, heap, P()) + RtfTwipsToUnits(value, upi);
        }
        IndentMoveRecord record = {units, 0, 0, kind};
        if (!RulerListSetIndent(ReaderContext(window, ts, inst, heap, sel, P()), &record)) return -1;
        // From now on the paragraph has markers of its own. The flag goes to ReaderSplitLine at
        // the next break and stays until RTFN_PARD drops the ruler.
        st->flags |= RTFI_OWNMARKERS;
        return 0;
    }
    case RTFN_SL: {
        // The editor knows three spacings, and 240 twips are a single line. The sign is dropped:
        // 240 gives 0, 360 gives 1, and -480 gives 2.
        int32_t a = value < 0 ? -value : value;
        SetParaSpacing(ReaderContext(window, ts, inst, heap, sel, P()), a < 360 ? 0 : a < 480 ? 1 : 2);
        return 0;
    }
    case RTFN_TQR: st->pendingTabKind = 1; return 0;
    case RTFN_TQC: st->pendingTabKind = 3; return 0;
    case RTFN_TQDEC: st->pendingTabKind = 2; return 0;
    case RTFN_TX: {
        uint8_t kind = st->pendingTabKind;
        // The kind is used up even if the stop is then ignored, so a \tqr inside the style sheet
        // does not change the first stop of the text.
        st->pendingTabKind = TabLeft;
        if (inStyles || !outside) return 0;
        // A stop the paragraph already has (or one inside a column) is
        // refused and the reading goes on.
        ParaChangeRequest rq = {};
        rq.position = RtfTwipsToUnits(value, upi);
        rq.kind = kind;
        rq.inUnits = 1;
        RulerListAddMarker(ReaderContext(window, ts, inst, heap, sel, P()), &rq);
        st->flags |= RTFI_OWNMARKERS;
        return 0;
    }
    case RTFN_TEXT: return OnText(window, ts, inst, heap, sel, printer, st, (const RtfCharRun*)(uintptr_t)param);
    case RTFN_COLORTABLE:
        // When inserting into a document its colour table stays as it is, since existing text
        // refers to it; the file's colours are then fitted in by OnColorEntry.
        if (!(st->flags & RTFI_INSERT) && !InitColorTable(ts, inst)) return -1;
        return 0;
    case RTFN_COLORENTRY: return OnColorEntry(window, ts, inst, st, (const RtfColorRecord*)(uintptr_t)param);
    case RTFN_TAB: {
        if (!outside) return 0;
        // A tab breaks up a collected result: the text before it goes in now, and the group ends
        // as plain text and not as a field.
        if (LRESULT a = FlushResult(window, ts, inst, heap, sel, printer, st)) return a;
        if (st->flags & RTFI_FLDINST) return 0;
        uint8_t tab = AnchorTab;
        // The tab is an item of its own kind and goes round InsertPlain, which would turn control
        // bytes into blanks.
        return ReaderInsertBytes(window, ts, inst, heap, &tab, 1, RunTab, sel) ? 0 : -1;
    }
    case RTFN_PAR:
    case RTFN_PAGEBB: {
        if (!outside) return 0;
        // Paragraph ends inside a multi-line field add nothing here, because AppendResult already
        // puts a line break between the runs. Flushing at this point would end the field.
        if (code == RTFN_PAR && st->fieldDepth > 0 && (st->flags & RTFI_FLDMULTI)) return 0;
        if (code == RTFN_PAGEBB && st->fieldDepth > 0) return 0;
        if (LRESULT a = FlushResult(window, ts, inst, heap, sel, P(), st)) return a;
        return ReaderSplitLine(window, ts, inst, heap, sel, P(), 1, (st->flags & RTFI_OWNMARKERS) != 0) ? 0 : -1;
    }
    case RTFN_LINE:
    case RTFN_ROW:
        if (code == RTFN_LINE && !outside) return 0;
        return ReaderSplitLine(window, ts, inst, heap, sel, P(), 0, (st->flags & RTFI_OWNMARKERS) != 0) ? 0 : -1;
    case RTFN_FIELD:
        if (!outside) return 0;
        // Text between the start of a nested field and its own result must not be taken for the
        // result of the outer field.
        st->flags &= (uint16_t)~RTFI_FLDRSLT;
        if (st->fieldDepth == 0) {
            st->flags &= (uint16_t)~RTFI_FLDMULTI;
            st->fieldWidth = 0;
        } else if (LRESULT a = FlushResult(window, ts, inst, heap, sel, P(), st)) {
            // The depth is counted even when the flush failed, so the RTFN_FIELDEND that follows
            // still belongs to this group.
            st->fieldDepth++;
            return a;
        }
        st->fieldDepth++;
        return 0;
    case RTFN_FIELDEND:
        if (!outside || st->fieldDepth == 0) return 0;
        st->fieldDepth--;
        // The end of an inner field makes no field of its own; whatever is still collected goes in
        // as text.
        if (st->fieldDepth > 0) return FlushResult(window, ts, inst, heap, sel, P(), st);
        return MakeField(window, ts, inst, heap, sel, P(), st);
    case RTFN_PROGRESS: ProgressUpdate(window, inst, &st->progress, param); return 0;
    case RTFN_FLDINST:
        if (outside) {
            st->flags |= RTFI_FLDINST;
            // The count starts anew so that the next run is taken as the name and not as a second
            // part of it.
            st->instRuns = 0;
        }
        return 0;
    case RTFN_FLDINSTEND: if (outside) st->flags &= (uint16_t)~RTFI_FLDINST; return 0;
    case RTFN_FLDRSLT:
        if (outside) {
            st->flags |= RTFI_FLDRSLT;
            st->resultRuns = 0;
        }
        return 0;
    case RTFN_FLDRSLTEND: if (outside) st->flags &= (uint16_t)~RTFI_FLDRSLT; return 0;
    case RTFN_BUFFERREADY: st->outputBuffer = (HGLOBAL)(uintptr_t)param; return 0;
    case RTFN_DEFF: gRtfDefaultFont = (uint16_t)param; return 0;
    case RTFN_PAGE: {
        TextLine caret, l;
        // The break is marked on the line in front of the caret line. If the caret line cannot be
        // read, kLastLine stands for "no line" and the event does nothing.
        BlockRef before = CaretLineCopy(ts, inst, heap, &caret) ? PrevRef(caret) : kLastLine;
        if (!IsLastLine(before.block, before.offset) && LoadLineCopy(ts, heap, inst, before, &l) &&
            !(l.flags & LinePageBreak)) {
            l.flags |= LinePageBreak;
            StoreLineCopy(ts, heap, inst, before, l);
            // Reached just when the flag was newly set, so two page breaks in a row on the same
            // line count as one page.
            inst->pageCount++;
        }
        return 0;
    }
    case RTFN_FLDDIRTY: if (outside) st->flags |= RTFI_FLDDIRTY; return 0;
    case RTFN_CELL: {
        RtfCharRun blank;
        // The zeroed run means no attributes, font 0, colour 0 and a size of 0, which RtfFlushText
        // reads as 20 half points. Cells are thus kept apart by a blank.
        memset(&blank, 0, sizeof blank);
        char space = ' ';
        blank.text = &space;
        blank.length = 1;
        return RtfFlushText(window, ts, inst, heap, sel, P(), &blank);
    }
    case RTFN_IGNOREDEST: st->flags |= RTFI_IGNOREDEST; return 0;
    case RTFN_IGNOREDESTEND: st->flags &= (uint16_t)~RTFI_IGNOREDEST; return 0;
    case RTFN_FLDMULI: if (outside) st->flags |= RTFI_FLDMULTI; return 0;
    case RTFN_FLDWIDTH:
        if (outside) {
            int64_t dpi = kvconv::SafeDpi(P()->dpiX, false);
            int64_t v = (int64_t)value * dpi;
            // Rounds to the nearest printer pixel: 100 twips at 300 dpi are 30000, plus 720 and
            // divided by 1440 that is 21. A negative width ends as 0, which MakeField takes as no
            // limit.
            st->fieldWidth = ClampU16(v < 0 ? -((-v + 720) / 1440) : (v + 720) / 1440);
        }
        return 0;
    case RTFN_PNTEXT: st->flags |= RTFI_PNTEXT; return 0;
    case RTFN_PNTEXTEND: st->flags &= (uint16_t)~RTFI_PNTEXT; return 0;
    default: return 0;
    }
}

}  // namespace
