// The RTF export driver: font table, colour table, information, page set-up,
// header and footer, body and end, one writer message per construct.
#include "files/rtf_export.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "control/library.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "files/rtf_import.h"
#include "files/rtf_messages.h"
#include "files/rtf_records.h"
#include "host/kvvm60.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/containers.h"
#include "store/conversions.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

// Marker kinds of a ruler list.
enum : uint8_t {
    // These values are compared with TabMarker::kind as stored. A kind WriteMarkers has no case
    // for, kTabLineEnd among them, goes out there as a plain tab stop.
    kTabRight = 1,
    kTabDecimal = 2,
    kTabCentre = 3,
    kTabLineEnd = 5,
    kIndentLeft = 6,
    kIndentRight = 7,
    kIndentFirst = 9,
};

// Where the document-information texts are kept (as the RTF import keeps them).
enum { kInfoTitle = 0, kInfoPrintTime = 6 };

// Bound for walks along linked items, so that a chain that runs in a circle still ends.
// RtfExportBody allows this many items in a line and a thousand times as many lines.
constexpr uint32_t kMaxChain = 100000;

// Face atoms an export had to add (a pane's face that no font table holds);
// they go when the export ends.
std::vector<ATOM> gAddedAtoms;
// Letter paper, the page an export assumes when the printer tells none.
constexpr int32_t kFallbackPageWidthTwips = 12240;
// Both values are twips, 1440 to the inch: 12240 is 8.5 inches and 15840 is 11 inches.
constexpr int32_t kFallbackPageHeightTwips = 15840;

// One buffer shared by all calls of OwnPrinter that get no printer record. Each such call
// overwrites it, so whoever needs the values across messages has to copy them.
PrinterInfo gExportPrinter;

// Returns the caller's record untouched when there is one. Otherwise the shared buffer is cleared
// and filled from the table; without a table it stays all zero, which is why the resolutions go
// through SafeDpi before anything is divided by them.
PrinterInfo* OwnPrinter(EditInstance* inst, PrinterInfo* printer) {
    if (printer) return printer;
    memset(&gExportPrinter, 0, sizeof gExportPrinter);
    if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &gExportPrinter);
    return &gExportPrinter;
}

// An instance that has no scale of its own (zero) counts in the default units.
uint16_t UnitsPerInch(const EditInstance* inst) {
    return inst->unitsPerInch ? inst->unitsPerInch : (uint16_t)kvconv::kDefaultUnitsPerInch;
}

// (v × m ± 5) ÷ (d × 10): a length scaled and rounded half away from zero.
int32_t Scaled(int64_t v, int64_t m, int64_t d) {
    // A divisor of zero or less yields a length of 0 instead of a division fault.
    if (d <= 0) return 0;
    // The divisor is d × 10, so callers pass m as ten times the target units per inch. 100 pixels
    // at 96 dpi with m = 14400 give 1440005 ÷ 960 = 1500 twips. The sign is taken off first and
    // put back below, so that -100 gives exactly -1500.
    int64_t r = (kvconv::Abs64(v) * m + 5) / (d * 10);
    return kvconv::Clamp32(v < 0 ? -r : r);
}

// 14400 is ten times the 1440 twips of an inch, as Scaled expects.
int32_t PixelsToTwips(int32_t p, int32_t dpi, bool vertical) {
    return Scaled(p, 14400, kvconv::SafeDpi(dpi, vertical));
}

// The low word a writer message carries: lengths that do not fit are cut
// to the range rather than wrapped.
LPARAM Word(int32_t v) { return (LPARAM)(uint16_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// The low word of a signed length (indents and tab stops may lie left of
// the margin): the reader takes these words back as signed 16-bit numbers.
LPARAM SignedWord(int32_t v) { return (LPARAM)(uint16_t)(int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// A handle that is null and one whose window is already destroyed both come out as null, so
// callers need one test only.
HWND LivePane(HWND w) { return w && IsWindow(w) ? w : nullptr; }

// The flag alone is not enough: at least one of the two pane windows must still exist.
bool HasPanes(const EditInstance* inst) {
    return (inst->flagsE & FlagE_PanesAllowed) && (LivePane(inst->headerPane) || LivePane(inst->footerPane));
}

// A writer message to the filter; true when the filter answered non-zero.
struct Writer {
    HWND filter;
    // Goes out as wParam of each message and tells the filter which sink it writes to, file or
    // memory.
    WPARAM mode;
    // SendMessage returns only after the filter has handled the message. That is why callers may
    // pass the address of a record on their stack, or of text they free right afterwards.
    bool Send(UINT message, LPARAM lParam = 0) const { return SendMessageA(filter, message, mode, lParam) != 0; }
};

// The character run of an item's format, with no text.
RtfCharRun RunFormat(TextStore* ts, PrinterInfo* printer, const uint16_t* fontMap, uint8_t style, uint8_t color,
                     int16_t font) {
    // Cleared first, so text is null and length 0 until the caller sets them. A run sent that way
    // carries a format only.
    RtfCharRun run;
    memset(&run, 0, sizeof run);
    if (style & RunItalic) run.attrs |= RTF_ATTR_ITALIC;
    if (style & RunUnderline) run.attrs |= RTF_ATTR_UNDERLINE;
    if (style & RunStrike) run.attrs |= RTF_ATTR_STRIKE;
    if (style & RunBold) run.attrs |= RTF_ATTR_BOLD;
    run.font = 0;
    // Stays -1 when the font index is out of range or its entry cannot be read, which keeps an
    // unknown size apart from a real one.
    run.size = -1;
    run.color = color;
    FontTable* fonts = ts->fontTable;
    // The range check has to come before fontMap is read: the map holds one number for each font
    // of this store and nothing for a negative or too large index.
    if (!fonts || font < 0 || font >= fonts->count) return run;
    // Turns the store's own font index into the number under which the face was written in the
    // document's font table.
    if (fontMap) run.font = fontMap[font];
    if (!fonts->LockEntries()) return run;
    if (FontTableEntry* e = fonts->Entry((uint16_t)font)) run.size = e->size / 2;
    fonts->UnlockEntries();
    // The position is worked out from the printer metrics of the font, since the run itself holds
    // only the two style bits.
    if (style & (RunSubscript | RunSuperscript)) {
        int32_t shift = 0;
        if (FontRecord* r = fonts->LockRecord((uint16_t)font)) {
            const PackedTextMetric& tm = r->half[kFontPrinter].tm;
            int32_t pixels = tm.tmAscent / 2 - tm.tmInternalLeading;
            // With 1440 as multiplier the result is in half-points, 144 to the inch. 30 pixels at
            // 300 dpi give 43205 ÷ 3000 = 14, that is 7 points.
            shift = Scaled(pixels, 1440, kvconv::SafeDpi(printer->dpiY, true));
            fonts->UnlockRecord((uint16_t)font);
        }
        // A shift of nothing would lose the position when read back.
        if (shift < 1) shift = 1;
        // Only one of the two shifts is set; a run that carries both bits counts as subscript.
        if (style & RunSubscript) run.dn = shift;
        else run.up = shift;
    }
    return run;
}

// The screen's resolution as the editor's output sees it.
void ScreenDpi(HWND window, EditInstance* inst, int32_t* dpiX, int32_t* dpiY) {
    // The instance's output context is used while there is one. Otherwise the window's context is
    // borrowed for the two queries.
    HDC dc = inst->outputDC;
    bool own = !dc;
    if (own) dc = GetDC(window);
    *dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    *dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    // Only a context fetched here is given back; the instance keeps its own.
    if (own && dc) ReleaseDC(window, dc);
    *dpiX = kvconv::SafeDpi(*dpiX, false);
    *dpiY = kvconv::SafeDpi(*dpiY, true);
}

// The scale in percent of a shown size over the own size. A reader gives the
// shown size back as own × scale ÷ 100, truncated: of the truncated quotient
// and the next percent the one that gives the shown size back (or comes
// nearer to it) is taken, so that a picture keeps its size from save to save.
int32_t ScalePercent(int32_t shown, int32_t own) {
    if (own <= 0) return 0;
    // Worked example: shown 200 of own 300 gives 66, which reads back as 198 and misses by 2. The
    // next percent, 67, reads back as 201 and misses by 1, so 67 is taken. On the next save 201 of
    // 300 gives 67 at once and nothing drifts.
    int32_t s = shown * 100 / own;
    auto back = [&](int32_t v) { return own * v / 100; };
    int32_t missBy = back(s) > shown ? back(s) - shown : shown - back(s);
    int32_t nextMissBy = back(s + 1) > shown ? back(s + 1) - shown : shown - back(s + 1);
    // On a tie the truncated percent stays, because the next one must be strictly nearer.
    return nextMissBy < missBy ? s + 1 : s;
}

// Returns false only when the bitmap cannot be made or the filter refuses. A picture item without
// an object, or with neither metafile nor bitmap data, writes nothing and counts as done, so the
// export goes on.
bool WritePicture(HWND window, EditInstance* inst, PagedHeap* heap, const Writer& w, BlockHandle object) {
    PictureObject p;
    auto locked = object ? (const PictureObject*)BlockLock(heap, object) : nullptr;
    if (!locked) return true;
    // The record is copied and its block unlocked before any message goes out, so the block is not
    // held while the filter runs.
    p = *locked;
    BlockUnlock(heap, object);
    int32_t dpiX, dpiY;
    ScreenDpi(window, inst, &dpiX, &dpiY);
    int32_t shownH = (int32_t)p.above + p.below;
    // An own size of zero means that none is known. The shown size then stands in for it, and
    // since both are equal no scale is written further down.
    int32_t ownW = p.ownWidth ? p.ownWidth : p.width;
    int32_t ownH = p.ownHeight ? p.ownHeight : shownH;
    RtfPictureRecord r;
    memset(&r, 0, sizeof r);
    // 25400 is ten times 2540, the hundredths of a millimetre in an inch: 96 pixels at 96 dpi
    // become 2540. The goal sizes below are the same lengths in twips.
    r.width = Scaled(ownW, 25400, dpiX);
    r.height = Scaled(ownH, 25400, dpiY);
    r.goalWidth = Scaled(ownW, 14400, dpiX);
    r.goalHeight = Scaled(ownH, 14400, dpiY);
    // Zero stands for a picture shown at its own size; a percentage is computed only when the two
    // sizes differ.
    r.scaleX = p.width != ownW ? ScalePercent(p.width, ownW) : 0;
    r.scaleY = shownH != ownH ? ScalePercent(shownH, ownH) : 0;
    // The metafile wins when the object has one; the bitmap is not looked at then.
    if (p.metafile) {
        r.metafile = (HMETAFILE)(uintptr_t)p.metafile;
        return w.Send(RTFM_METAFILEPICT, (LPARAM)&r);
    }
    if (!p.dib) return true;
    // A temporary bitmap made for this one message. The function owns it and deletes it whether or
    // not the filter took it.
    HBITMAP bitmap = DibToBitmap((HGLOBAL)(uintptr_t)p.dib, nullptr);
    if (!bitmap) return false;
    r.bitmap = bitmap;
    bool ok = w.Send(RTFM_BITMAPPICT, (LPARAM)&r);
    DeleteObject(bitmap);
    return ok;
}

// Sends a field as a nested group: the opening, its optional switches, the instruction, the result
// if there is one, and the end. A refused message stops the sequence at that point, and the
// failure ends the export.
bool WriteField(TextStore* ts, EditInstance* inst, PagedHeap* heap, PrinterInfo* printer, const Writer& w,
                const uint16_t* fontMap, uint16_t id, BlockHandle object) {
    auto f = object ? (const FieldObject*)BlockLock(heap, object) : nullptr;
    if (!f) return true;
    // Header and text are both copied while the block is locked, because f must not be used after
    // the unlock and the messages that follow need both.
    FieldObject head = *f;
    std::string own(FieldOwnText(f), FieldOwnTextLength(f));
    BlockUnlock(heap, object);
    if (!w.Send(RTFM_FIELD)) return false;
    if ((head.flags & FieldMultiLine) && !w.Send(RTFM_FLDMULI)) return false;
    if ((head.flags & FieldWidthLimited) && !w.Send(RTFM_FLDWIDTH, Word(PixelsToTwips(head.width, printer->dpiX, false))))
        return false;
    RtfCharRun run = RunFormat(ts, printer, fontMap, head.style, head.color, head.font);
    std::string instruction, result;
    bool hasResult = true;
    // A field that shows data takes its instruction from its own text and its result from the data
    // block. Other fields get a made-up instruction, and their own text becomes the result.
    if (head.flags & FieldShowsData) {
        instruction = own;
        // One pair of enclosing braces is dropped: "{NAME}" becomes "NAME". The length test keeps
        // a lone brace from being taken for both ends of a pair.
        if (instruction.size() >= 2 && instruction.front() == '{' && instruction.back() == '}')
            instruction = instruction.substr(1, instruction.size() - 2);
        BlockHandle data = FieldDataHandle(ts, inst, id);
        auto d = data ? (const char*)BlockLock(heap, data) : nullptr;
        // A missing data block suppresses the result message altogether, while an empty one still
        // sends a result of length 0.
        hasResult = d != nullptr;
        if (d) {
            // The search for the end is limited to the block's capacity, so text that fills its
            // block without a terminating zero is read no further than the block.
            result.assign(d, strnlen(d, BlockCapacity(heap, data)));
            BlockUnlock(heap, data);
        }
    } else {
        // The field's id is kept in the instruction text: id 12 gives "LXF12".
        instruction = "LXF" + std::to_string(id);
        // With a width of 0 the result stays empty, but its message is still sent.
        if (head.width) result = own;
    }
    // The run only points into the string, so instruction must not change between here and the
    // send; the same holds for result below.
    run.text = instruction.data();
    run.length = (int32_t)instruction.size();
    if (!w.Send(RTFM_FLDINST, (LPARAM)&run)) return false;
    if (hasResult) {
        run.text = result.data();
        run.length = (int32_t)result.size();
        if (!w.Send(RTFM_FLDRSLT, (LPARAM)&run)) return false;
    }
    return w.Send(RTFM_FIELDEND);
}

// Returns a copy, so that the block is unlocked again before messages go out. The flag tells a
// line with an empty ruler list (true, no markers) from a line without a readable one (false).
std::vector<TabMarker> LineMarkers(PagedHeap* heap, const TextLine& l, bool* has) {
    std::vector<TabMarker> markers;
    *has = false;
    if (!(l.flags & LineHasRuler) || !l.rulerList) return markers;
    auto r = (const RulerList*)BlockLock(heap, l.rulerList);
    if (!r) return markers;
    uint32_t room = BlockCapacity(heap, l.rulerList);
    uint32_t count = r->count;
    // If the block is too small for the count it states, the count is cut to the markers that
    // really fit behind the two-byte head. Two bytes or less leave no marker at all.
    if (room < RulerListBytes(count)) count = room > 2 ? (room - 2) / sizeof(TabMarker) : 0;
    markers.assign(r->markers, r->markers + count);
    BlockUnlock(heap, l.rulerList);
    *has = true;
    return markers;
}

// The order counts too: the same markers in another order are taken as different and get written
// again, which costs a few messages but loses nothing.
bool SameMarkers(const std::vector<TabMarker>& a, const std::vector<TabMarker>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].positionUnits != b[i].positionUnits) return false;
    return true;
}

// Sends the tab stops and indents of one list in list order, with one exception: the left indent
// is moved ahead of a first-line indent that depends on it.
bool WriteMarkers(EditInstance* inst, const Writer& w, const std::vector<TabMarker>& markers) {
    uint16_t upi = UnitsPerInch(inst);
    auto tw = [&](int32_t u) { return SignedWord(RtfUnitsToTwips(u, upi)); };
    bool leftWritten = false;
    int32_t left = 0;
    auto firstLeft = [&](int32_t* out) {
        for (const TabMarker& m : markers)
            if (m.kind == kIndentLeft) {
                *out = m.positionUnits;
                return true;
            }
        return false;
    };
    for (const TabMarker& m : markers) {
        bool ok = true;
        switch (m.kind) {
        case kTabRight: ok = w.Send(RTFM_TQR) && w.Send(RTFM_TX, tw(m.positionUnits)); break;
        case kTabDecimal: ok = w.Send(RTFM_TQDEC) && w.Send(RTFM_TX, tw(m.positionUnits)); break;
        case kTabCentre: ok = w.Send(RTFM_TQC) && w.Send(RTFM_TX, tw(m.positionUnits)); break;
        case kIndentLeft:
            // Only the first left indent of the list counts. The flag is also set when a
            // first-line indent has already written it, so it never goes out twice.
            if (!leftWritten) {
                ok = w.Send(RTFM_LI, tw(m.positionUnits));
                left = m.positionUnits;
                leftWritten = true;
            }
            break;
        // The marker holds a position measured from the left of the text area, but the message
        // wants the distance from its right edge: at a text width of 6000 units, position 5500 is
        // written as an indent of 500.
        case kIndentRight: ok = w.Send(RTFM_RI, tw((int32_t)inst->textWidthUnits - m.positionUnits)); break;
        case kIndentFirst:
            // The first-line indent is written relative to the left indent, which may stand later
            // in the list. So it is looked up and written first; if the list has none, left stays
            // 0 and the position is used as it is.
            if (!leftWritten && firstLeft(&left)) {
                ok = w.Send(RTFM_LI, tw(left));
                leftWritten = true;
            }
            if (ok) {
                // With left at 500 and the first line at 250, in 1000 units to the inch, the
                // difference of -250 becomes -360 twips. A hanging indent is therefore negative
                // and needs the signed word.
                ok = w.Send(RTFM_FI, SignedWord(RtfUnitsToTwips(m.positionUnits - left, upi)));
            }
            break;
        default: ok = w.Send(RTFM_TX, tw(m.positionUnits)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// The face a font-table entry asked for (its atom's name), into name; left
// as it is when the entry has none.
void FaceOfEntry(FontTable* fonts, uint16_t index, char* name, int size) {
    uint16_t atom = 0;
    if (fonts && fonts->LockEntries()) {
        // Atom 0 means that the entry has no face, or that the entries could not be locked; name
        // then keeps what the caller put there as a fallback.
        if (FontTableEntry* e = fonts->Entry(index)) atom = e->face;
        fonts->UnlockEntries();
    }
    char face[LF_FACESIZE];
    if (atom && GetAtomNameA(atom, face, sizeof face)) lstrcpynA(name, face, size);
}

// The same for an entry of another editor window (a pane) of this process.
void EntryFaceName(HWND editor, uint16_t index, char* name, int size) {
    // The pane's instance is reached through its global handle and stays locked for as long as its
    // font table is read. If there is no handle or the lock fails, name is left alone.
    HGLOBAL h = EditorInstanceHandle(editor);
    auto other = h ? (EditInstance*)GlobalLock(h) : nullptr;
    if (!other) return;
    FaceOfEntry(other->store.fontTable, index, name, size);
    GlobalUnlock(h);
}

// The first item's format of a line (an empty line's run carries it).
bool FirstItem(TextStore* ts, PagedHeap* heap, EditInstance* inst, const TextLine& l, StyleRun* out) {
    // Offset 0 marks the end of a run chain, so here the line has no item. The item is handed out
    // as a copy, not as a pointer into the cache.
    if (!l.firstRunOffset) return false;
    StyleRun* r = RunCacheGet(ts, heap, inst, l.firstRunBlock, l.firstRunOffset);
    if (!r) return false;
    *out = *r;
    return true;
}

}  // namespace

int32_t RtfFamilyCode(uint8_t pitchAndFamily) {
    // Only the family in the high four bits counts; the pitch bits are masked off. A
    // variable-pitch FF_SWISS font, 0x22, gives 1. FF_DONTCARE and values outside the list give 7.
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return 3;
    case 0x20: return 1;
    case 0x30: return 2;
    case 0x40: return 4;
    case 0x50: return 5;
    default: return 7;
    }
}

int32_t RtfUnitsToTwips(int32_t units, int32_t unitsPerInch) {
    // Negative positions keep their sign: at 1000 units to the inch, 1000 gives 1440 and -500
    // gives -720.
    return Scaled(units, 14400, kvconv::SafeUnits(unitsPerInch));
}

// Reads year, month, day, hour, minute and second from fixed columns; the characters between them
// are not checked. A part that cannot be read stays -1. The result is 0 only for null or empty
// text, so a return of 1 does not mean that any part was found.
int ParseDateStamp(const char* text, int32_t out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = -1;
    if (!text || !*text) return 0;
    // At most the first 19 characters, and never past the text's end.
    size_t length = strnlen(text, 19);
    static const struct {
        uint8_t at, digits;
    } kParts[6] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    for (int i = 0; i < 6; ++i) {
        // A part has to fit whole. "1995-07-04" has 10 characters, so year, month and day are
        // read; the hour would need 13, and from there on all parts stay -1.
        if (kParts[i].at + kParts[i].digits > length) break;
        uint32_t v = 0;
        bool digits = false;
        for (uint8_t k = 0; k < kParts[i].digits; ++k) {
            char c = text[kParts[i].at + k];
            // A part ends at its first character that is no digit: "7x" reads as 7, while " 7" has
            // no leading digit and stays -1.
            if (c < '0' || c > '9') break;
            v = v * 10 + (uint32_t)(c - '0');
            digits = true;
        }
        if (digits) out[i] = (int32_t)(uint16_t)v;
    }
    return 1;
}

// Writes the lines of a document, a selection or a pane to the filter in cx. Returns 1 when the
// range was written and 0 as soon as a message is refused, a line cannot be loaded or the window
// is gone.
int RtfExportBody(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, PrinterInfo* printer,
                  ProgressState* progress, const RtfExportContext* cx) {
    if (!cx || !ts || !inst) return 0;
    // Remembered at the start so that EditorStillAlive can compare it after calls that may have
    // destroyed the window.
    HGLOBAL self = EditorInstanceHandle(window);
    Writer w{cx->filter, cx->mode};
    // 1.
    if (!w.Send(RTFM_PARD)) return 0;
    printer = OwnPrinter(inst, printer);
    // 2.
    const bool selection = (cx->flags & RTFX_SELECTION) != 0;
    BlockRef ref;
    uint32_t count = 0;
    // 0xFFFF as end column means up to the end of the line; it is cut to the line's length further
    // down.
    uint16_t startColumn = 0, endColumn = 0xFFFF;
    if (selection) {
        ref = inst->caretLine;
        // Within one line the columns are put in order, since the caret may stand before the
        // anchor: anchor 9 and caret 4 give the range from 4 to 9.
        if (cx->anchorLine == cx->caretLine) {
            count = 1;
            startColumn = cx->anchorColumn < cx->caretColumn ? cx->anchorColumn : cx->caretColumn;
            endColumn = cx->anchorColumn < cx->caretColumn ? cx->caretColumn : cx->anchorColumn;
        } else {
            bool caretUpper = cx->caretLine < cx->anchorLine;
            uint32_t diff = caretUpper ? cx->anchorLine - cx->caretLine : cx->caretLine - cx->anchorLine;
            count = diff + 1;
            startColumn = caretUpper ? cx->caretColumn : cx->anchorColumn;
            endColumn = caretUpper ? cx->anchorColumn : cx->caretColumn;
            // The only line reference at hand is that of the caret. If the caret is the upper end,
            // the export starts right there; if it is the lower end, the start has to be found by
            // walking up diff lines.
            if (!caretUpper) {
                uint16_t b = 0, o = 0;
                int32_t pages = 0;
                LongPos height;
                memset(&height, 0, sizeof height);
                int32_t steps = WalkLines(ts, inst, heap, -(int32_t)diff, &b, &o, &pages, &height, 1);
                // A walk that stopped early did not reach the anchor's line, and the export would
                // start at the wrong place.
                if (steps != -(int32_t)diff) return 0;
                ref = BlockRef{b, o};
            }
        }
    } else {
        ref = FirstLineRef(ts, inst, heap);
        count = DocLineCount(inst);
    }
    const uint32_t total = count ? count : 1;
    // Progress is reported about once per percent: 250 lines give a step of 2, and fewer than 200
    // lines a step of 1.
    const uint32_t step = total / 100 > 0 ? total / 100 : 1;
    std::vector<TabMarker> lastMarkers;
    bool haveLast = false;
    // 3.
    for (uint32_t number = 1; number <= kMaxChain * 1000; ++number) {
        TextLine line;
        if (!LoadLineCopy(ts, heap, inst, ref, &line)) return 0;
        const bool last = IsLastLine(ref.block, ref.offset);
        // A selection also ends after count lines. Outside a selection count serves progress
        // alone, and the end of the line chain decides.
        const bool lastOfRange = last || (selection && number >= count);
        // a.
        if (progress && number % step == 0) {
            // The product is formed in 64 bits because number × 100 may exceed 32 bits in a long
            // document.
            ProgressUpdate(window, inst, progress, (UINT)((uint64_t)number * 100 / total));
            if (!EditorStillAlive(window, self)) return 0;
        }
        // b, c.
        static const UINT kAlign[4] = {RTFM_QL, RTFM_QR, RTFM_QC, RTFM_QJ};
        if (!w.Send(kAlign[line.flags & LineAlignMask])) return 0;
        // Only one-and-a-half and double spacing are written, as 360 and 480 twips against 240 for
        // a single line of 12 points.
        uint16_t spacing = line.flags & LineSpacingMask;
        if (spacing == LineSpacingOneHalf && !w.Send(RTFM_SL, 360)) return 0;
        if (spacing == LineSpacingDouble && !w.Send(RTFM_SL, 480)) return 0;
        // d.
        bool hasList = false;
        std::vector<TabMarker> markers = LineMarkers(heap, line, &hasList);
        bool lineEndMarker = false;
        for (const TabMarker& m : markers)
            if (m.kind == kTabLineEnd) lineEndMarker = true;
        // A line without a list forgets the last one, so the next list is written in full even if
        // it equals the one before the gap. Lines that follow each other with equal lists write it
        // only once.
        if (!hasList) {
            haveLast = false;
        } else if (!haveLast || !SameMarkers(markers, lastMarkers)) {
            if (!WriteMarkers(inst, w, markers)) return 0;
            lastMarkers = markers;
            haveLast = true;
        }
        // A paragraph's end resets its format: the next one writes its own.
        auto endParagraph = [&](const RtfCharRun* run) {
            // RTFM_PARD drops the tabs and indents on the reading side. Without forgetting them
            // here too, an equal list on the next line would be skipped and lost.
            haveLast = false;
            return w.Send(RTFM_TEXTRUNPAR, (LPARAM)run) && w.Send(RTFM_PARD);
        };
        if (line.UsedLen == 0) {
            // e. An empty line ends here: its run carries the paragraph end.
            StyleRun first;
            RtfCharRun run;
            // Types below RunLineDrawing carry a character format. If the line has no such first
            // item, the format set for inserted text is used.
            if (FirstItem(ts, heap, inst, line, &first) && first.type < RunLineDrawing)
                run = RunFormat(ts, printer, cx->fontMap, first.style, first.color, first.font);
            else
                run = RunFormat(ts, printer, cx->fontMap, inst->insStyle, inst->insColor, (int16_t)inst->insFont);
            // A line that continues its paragraph gets a line break, any other a paragraph end.
            // The last line of the range gets no paragraph end, so no extra empty paragraph
            // appears behind it.
            if (line.flags & LineContinues) {
                if (!w.Send(RTFM_TEXTRUNLINE, (LPARAM)&run)) return 0;
            } else if (!lastOfRange) {
                if (!endParagraph(&run)) return 0;
            }
        } else {
            // f.
            uint16_t lo = selection && number == 1 ? startColumn : 0;
            // The selection's columns apply only on its first and last line; the lines between
            // them are written whole.
            uint32_t hi = selection && number >= count ? endColumn : line.UsedLen;
            if (hi > line.UsedLen) hi = line.UsedLen;
            // The document's closing paragraph mark is not text.
            if (last && hi >= line.UsedLen) hi = line.UsedLen - 1u;
            // Before this point the last line of the document loses its final character from the
            // range. UsedLen is at least 1 in this branch, so taking one off cannot wrap around.
            auto text = line.text ? (char*)BlockLock(heap, line.text) : nullptr;
            if (!text) return 0;
            bool ok = true;
            uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
            uint32_t column = 0;
            for (uint32_t guard = 0; ok && ro && column < line.UsedLen && guard < kMaxChain; ++guard) {
                StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
                if (!r) break;
                // Copied because the writers called below use the heap and the filter, and the
                // links to the next item are still needed after them.
                StyleRun item = *r;
                uint32_t length = item.type < RunLineDrawing ? item.wStyleLen : 1;
                // A tab item with a stored length of 0 still takes one column; otherwise column
                // would fall behind the text from here on.
                if (item.type == RunTab) length = item.wStyleLen ? item.wStyleLen : 1;
                // a and b are the part of the item that lies inside the range: an item at columns
                // 10 to 18 with a range of 12 to 15 writes 12 to 15. If a is not below b, nothing
                // is written but column still moves on.
                uint32_t a = column > lo ? column : lo;
                uint32_t b = column + length < hi ? column + length : hi;
                if (a < b) {
                    if (item.type == RunText || item.type == RunText2) {
                        RtfCharRun run = RunFormat(ts, printer, cx->fontMap, item.style, item.color, item.font);
                        run.text = text + a;
                        run.length = (int32_t)(b - a);
                        ok = w.Send(RTFM_TEXTRUN, (LPARAM)&run);
                    } else if (item.type == RunTab) {
                        RtfCharRun run = RunFormat(ts, printer, cx->fontMap, item.style, item.color, item.font);
                        // An item may cover several tabs; each one inside the range gets a message
                        // of its own.
                        for (uint32_t k = a; ok && k < b; ++k) ok = w.Send(RTFM_TEXTRUNTAB, (LPARAM)&run);
                    } else if (item.type == RunPicture) {
                        // The text block is released while the picture is written and locked again
                        // afterwards. The text pointer has to be fetched anew, as a block may have
                        // moved while it was unlocked.
                        BlockUnlock(heap, line.text);
                        ok = WritePicture(window, inst, heap, w, item.object);
                        text = (char*)BlockLock(heap, line.text);
                        if (!text) ok = false;
                    } else if (item.type >= RunFieldFirst) {
                        // From RunFieldFirst upwards the item's type is itself the field's id and
                        // is passed on as such.
                        BlockUnlock(heap, line.text);
                        ok = WriteField(ts, inst, heap, printer, w, cx->fontMap, item.type, item.object);
                        text = (char*)BlockLock(heap, line.text);
                        if (!text) ok = false;
                    }
                }
                column += length;
                rb = item.nextBlock;
                ro = item.nextOffset;
            }
            if (text) BlockUnlock(heap, line.text);
            if (!ok) return 0;
            // The filter and the progress display can run other code, so the instance is used
            // again only after this check.
            if (!EditorStillAlive(window, self)) return 0;
            // g.
            if (((line.flags & LineHardEnd) || lineEndMarker) && !last) {
                // Reached only for a line that has a hard end or a line-end marker. A line that
                // was merely wrapped writes no break, so the reader can wrap the paragraph anew.
                if (line.flags & LineContinues) {
                    if (!w.Send(RTFM_TEXTRUNLINE, 0)) return 0;
                } else if (!lastOfRange) {
                    if (!endParagraph(nullptr)) return 0;
                }
            }
        }
        // h.
        if ((line.flags & LinePageBreak) && !w.Send(RTFM_PAGE)) return 0;
        // i.
        if (lastOfRange) break;
        // The link comes from the copy in line, so it is still good after all the messages sent
        // for this line.
        ref = NextRef(line);
    }
    PoolCacheRelease(ts, heap);
    return 1;
}

// Appends one entry per font of the pane to the shared map, so that the pane's font i is found at
// the old entryCount + i. Faces that are already in the document's table keep their number and are
// not written twice.
int MapRtfFontTable(HWND pane, EditInstance* exporting, uint16_t* entryCount, HGLOBAL* fontMap, GlobalArray* faces,
                    int memory) {
    // The filter is taken from the exporting editor's state, so RtfExport must have set that state
    // before this is called.
    RtfImportState* st = ImportState(exporting);
    Writer w{st ? st->filter : nullptr, (WPARAM)(memory ? RTF_SINK_MEMORY : RTF_SINK_FILE)};
    std::vector<uint16_t> indexes;
    // The pane is asked for entry after entry until it answers zero; that is how its font count is
    // found out.
    for (uint32_t entry = 0; entry < 0x7FFF; ++entry) {
        CharFormat format;
        memset(&format, 0, sizeof format);
        if (!SendMessageA(pane, LX_GETCHARFORMAT, entry, (LPARAM)&format)) break;
        format.lf.lfFaceName[LF_FACESIZE - 1] = 0;
        // The face the pane's document asked for, as for the main document;
        // the character format tells the face the printer delivers for it.
        char name[LF_FACESIZE];
        lstrcpynA(name, format.lf.lfFaceName, sizeof name);
        EntryFaceName(pane, (uint16_t)entry, name, sizeof name);
        ATOM atom = FindAtomA(name);
        // An existing atom is looked up first. Only atoms added here are remembered, and RtfExport
        // deletes exactly those at its end, so nobody else's atom loses a reference.
        if (!atom && (atom = AddAtomA(name)) != 0) gAddedAtoms.push_back(atom);
        uint16_t a = atom;
        uint16_t index = faces->Find(&a);
        if (index == kArrayNone) {
            index = faces->Insert(&a);
            if (index == kArrayNone) return 0;
            RtfFontRecord font;
            font.number = index;
            font.family = RtfFamilyCode(format.lf.lfPitchAndFamily);
            font.name = name;
            font.nameLength = (int32_t)strnlen(name, LF_FACESIZE - 1);
            if (!w.Send(RTFM_FONTENTRY, (LPARAM)&font)) return 0;
        }
        // Done for known faces as well, because the map needs one entry for each of the pane's
        // fonts, in their order.
        indexes.push_back(index);
    }
    uint32_t n = (uint32_t)indexes.size();
    // With 4 entries present and 3 new ones the block grows to 14 bytes, and the new numbers go to
    // places 4 to 6.
    uint32_t bytes = ((uint32_t)*entryCount + n) * sizeof(uint16_t);
    HGLOBAL h = *fontMap ? GlobalReAlloc(*fontMap, bytes ? bytes : 2, GMEM_MOVEABLE)
                         : GlobalAlloc(GMEM_MOVEABLE, bytes ? bytes : 2);
    // If growing fails, *fontMap still holds the old block, which the caller goes on owning.
    if (!h) return 0;
    *fontMap = h;
    auto map = (uint16_t*)GlobalLock(h);
    if (!map) return 0;
    for (uint32_t j = 0; j < n; ++j) map[*entryCount + j] = indexes[j];
    GlobalUnlock(h);
    *entryCount = (uint16_t)(*entryCount + n);
    return 1;
}

namespace {

// The page size in document units: the printer's physical page when its
// information context tells one, else the editor's own page, else Letter
// paper; never smaller than the margin and the text area together, so that
// the right and bottom margins written are never negative.
void PageSize(EditInstance* inst, PrinterInfo* printer, HDC ic, int32_t* width, int32_t* height) {
    uint16_t upi = UnitsPerInch(inst);
    int32_t w = 0, h = 0;
    POINT page = {0, 0};
    // The escape reports the paper in printer pixels. 2550 pixels at 300 dpi and 1000 units to the
    // inch give 8500 units.
    if (ic && Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &page) > 0 && page.x > 0 && page.y > 0) {
        w = Scaled(page.x, (int64_t)upi * 10, kvconv::SafeDpi(printer->dpiX, false));
        h = Scaled(page.y, (int64_t)upi * 10, kvconv::SafeDpi(printer->dpiY, true));
    }
    // Width and height fall back separately, so one usable value from the editor is kept even if
    // the other is missing.
    if (w <= 0) w = inst->pageWidthUnits;
    if (h <= 0) h = inst->pageHeightUnits;
    if (w <= 0) w = RtfTwipsToUnits(kFallbackPageWidthTwips, upi);
    if (h <= 0) h = RtfTwipsToUnits(kFallbackPageHeightTwips, upi);
    int32_t needW = (int32_t)inst->leftMarginUnits + inst->textWidthUnits;
    int32_t needH = (int32_t)inst->topMarginUnits + inst->textHeightUnits;
    *width = w > needW ? w : needW;
    *height = h > needH ? h : needH;
}

// Returns null when there is no handle or the block cannot be locked, and a pointer into out
// otherwise, also for an empty text. The pointer is good only until out is changed, so the callers
// use it before their next call.
const char* HeapText(PagedHeap* heap, uint32_t handle, std::string* out) {
    out->clear();
    if (!handle) return nullptr;
    auto p = (const char*)BlockLock(heap, (BlockHandle)handle);
    if (!p) return nullptr;
    out->assign(p, strnlen(p, BlockCapacity(heap, (BlockHandle)handle)));
    BlockUnlock(heap, (BlockHandle)handle);
    return out->c_str();
}

// Writes the header of the document: fonts, colours, information, page.
bool WriteHead(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, PrinterInfo* printer, HDC ic,
               const Writer& w, GlobalArray* faces, HGLOBAL* fontMap, uint16_t* mapCount, uint16_t sections[3],
               bool memory) {
    (void)window;
    // The messages keep the order of an RTF head: default font, font table, colours, information,
    // page. The fonts have to come first, since building their table also yields the map that the
    // bodies need for their runs.
    if (!w.Send(RTFM_DEFF, 0) || !w.Send(RTFM_FONTTABLE)) return false;
    // 6, 7.
    FontTable* fonts = ts->fontTable;
    int16_t n = fonts ? fonts->count : 0;
    std::vector<uint16_t> map;
    for (int16_t i = 0; i < n; ++i) {
        // Stays 0 if the entry cannot be read; such entries then share one place in faces like any
        // other common face.
        uint16_t atom = 0;
        if (fonts->LockEntries()) {
            if (FontTableEntry* e = fonts->Entry((uint16_t)i)) atom = e->face;
            fonts->UnlockEntries();
        }
        // Fonts that differ only in size or the like share a face and thus a number: entries with
        // the faces A, B, A map to 0, 1, 0 if A got 0 and B got 1.
        uint16_t index = faces->Find(&atom);
        if (index == kArrayNone) {
            index = faces->Insert(&atom);
            if (index == kArrayNone) return false;
            char name[LF_FACESIZE];
            memset(name, 0, sizeof name);
            uint8_t pitch = 0;
            if (FontRecord* r = fonts->LockRecord((uint16_t)i)) {
                // The printer's face name is only the fallback; FaceOfEntry replaces it with the
                // face the document asked for when that has a name. Copying one byte less than the
                // cleared buffer holds keeps the terminating zero.
                memcpy(name, r->half[kFontPrinter].lf.lfFaceName, LF_FACESIZE - 1);
                pitch = r->half[kFontPrinter].lf.lfPitchAndFamily;
                fonts->UnlockRecord((uint16_t)i);
            }
            FaceOfEntry(fonts, (uint16_t)i, name, sizeof name);
            RtfFontRecord font;
            font.number = index;
            font.family = RtfFamilyCode(pitch);
            font.name = name;
            font.nameLength = (int32_t)strnlen(name, LF_FACESIZE - 1);
            if (!w.Send(RTFM_FONTENTRY, (LPARAM)&font)) return false;
        }
        map.push_back(index);
    }
    *fontMap = GlobalAlloc(GMEM_MOVEABLE, map.empty() ? 2 : map.size() * sizeof(uint16_t));
    auto m = *fontMap ? (uint16_t*)GlobalLock(*fontMap) : nullptr;
    if (!m) return false;
    if (!map.empty()) memcpy(m, map.data(), map.size() * sizeof(uint16_t));
    GlobalUnlock(*fontMap);
    *mapCount = (uint16_t)map.size();
    sections[0] = 0;
    // sections holds where the map of the main text, the header and the footer starts. With 5
    // fonts in the main text and 3 in the header the starts are 0, 5 and 8; a missing pane takes
    // up no entries.
    sections[1] = sections[2] = *mapCount;
    // 8.
    if (HasPanes(inst)) {
        HWND header = LivePane(inst->headerPane), footer = LivePane(inst->footerPane);
        sections[1] = *mapCount;
        if (header && !MapRtfFontTable(header, inst, mapCount, fontMap, faces, memory)) return false;
        sections[2] = *mapCount;
        if (footer && !MapRtfFontTable(footer, inst, mapCount, fontMap, faces, memory)) return false;
    }
    // 9.
    if (!w.Send(RTFM_FONTTABLEEND)) return false;
    // 10.
    if (ts->colorTable) {
        if (!w.Send(RTFM_COLORTABLE)) return false;
        for (uint16_t i = 0; i < inst->colorCount && i < kMaxColorCount; ++i) {
            RtfColorRecord c = {i, ts->colorTable[i]};
            if (!w.Send(RTFM_COLORENTRY, (LPARAM)&c)) return false;
        }
        // The colour table is closed with the same message as the font table.
        if (!w.Send(RTFM_FONTTABLEEND)) return false;
    }
    // 11.
    if (!w.Send(RTFM_INFO)) return false;
    static const UINT kTexts[6] = {RTFM_TITLE, RTFM_SUBJECT, RTFM_OPERATOR, RTFM_AUTHOR, RTFM_KEYWORDS, RTFM_DOCCOMM};
    std::string text;
    for (int i = 0; i < 6; ++i) {
        // Texts the document does not have are left out, but a text that exists and is empty is
        // still sent.
        if (!HeapText(heap, inst->docInfo[kInfoTitle + i], &text)) continue;
        RtfTextRecord t = {(int32_t)text.size(), (char*)text.c_str()};
        if (!w.Send(kTexts[i], (LPARAM)&t)) return false;
    }
    // The two stamps of the instance are stored as pointers but serve as heap handles here, hence
    // the casts.
    const uint32_t stamps[3] = {(uint32_t)(uintptr_t)inst->creationStamp, (uint32_t)(uintptr_t)inst->saveStamp,
                                inst->docInfo[kInfoPrintTime]};
    static const UINT kDates[3] = {RTFM_CREATIM, RTFM_REVTIM, RTFM_PRINTIM};
    for (int i = 0; i < 3; ++i) {
        int32_t v[6];
        if (!HeapText(heap, stamps[i], &text) || !ParseDateStamp(text.c_str(), v)) continue;
        RtfDateRecord d = {v[0], v[1], v[2], v[3], v[4], v[5]};
        if (!w.Send(kDates[i], (LPARAM)&d)) return false;
    }
    if (!w.Send(RTFM_VERSION, (LPARAM)inst->saveCounter) || !w.Send(RTFM_VERN, (LPARAM)inst->version)) return false;
    if (!w.Send(RTFM_INFOEND)) return false;
    // 12.
    uint16_t upi = UnitsPerInch(inst);
    auto tw = [&](int32_t u) { return Word(RtfUnitsToTwips(u, upi)); };
    int32_t pageW, pageH;
    PageSize(inst, printer, ic, &pageW, &pageH);
    // Whatever the page leaves beside left margin and text is the right margin: 8500 - 1000 - 6500
    // = 1000. A text width of 0 means that none is set, and the margin written is 0.
    int32_t right = inst->textWidthUnits ? pageW - inst->leftMarginUnits - inst->textWidthUnits : 0;
    int32_t bottom = pageH - inst->textHeightUnits - inst->topMarginUnits;
    return w.Send(RTFM_PAPERW, tw(pageW)) && w.Send(RTFM_PAPERH, tw(pageH)) &&
           w.Send(RTFM_MARGL, tw(inst->leftMarginUnits)) && w.Send(RTFM_MARGR, inst->textWidthUnits ? tw(right) : 0) &&
           w.Send(RTFM_MARGT, tw(inst->topMarginUnits)) && w.Send(RTFM_MARGB, tw(bottom)) &&
           w.Send(RTFM_DEFTAB, tw(inst->defTabWidthUnits));
}

}  // namespace

// Returns 0 on success, 0xFFFA when the target file is in use elsewhere, and 0xFFFE for any other
// failure. With memory set, the finished block goes to memoryOut and belongs to the caller, who
// frees it with GlobalFree.
uint32_t RtfExport(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer, UINT openFlags, const char* fileName, int includeHidden, int selectionOnly,
                   uint32_t reserved, int memory, HGLOBAL* memoryOut) {
    (void)openFlags;
    (void)reserved;
    if (memoryOut) *memoryOut = nullptr;
    if (!ts || !inst || (!memory && !fileName)) return 0xFFFE;
    HGLOBAL self = EditorInstanceHandle(window);
    // 1.
    printer = OwnPrinter(inst, printer);
    PrinterInfo own = *printer;   // the shared copy may be refilled meanwhile
    HDC ic = GetPrinterIC(inst->printerIndex);
    // 2.
    HFILE file = HFILE_ERROR;
    if (!memory) {
        OFSTRUCT of;
        memset(&of, 0, sizeof of);
        of.cBytes = sizeof of;
        // Creating the file here shows at once whether the name can be written, and empties an
        // existing file. The handle is closed again before the filter gets the name with
        // RTFM_BEGINWRITE.
        file = HostVmOpenFile(fileName, &of, OF_CREATE | OF_READWRITE);
        // 32 is the system's code for a sharing violation.
        if (file == HFILE_ERROR) return of.nErrCode == 32 ? 0xFFFA : 0xFFFE;
    }
    // 4. The filter, kept in the editor's import state so that its buffer
    // notification reaches the editor.
    HWND filter = CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, window, (HMENU)(UINT_PTR)RTF_FILTER_ID,
                                  ghLibInstance, nullptr);
    if (file != HFILE_ERROR) _lclose(file);
    if (!filter) return 0xFFFE;
    if (!EditorStillAlive(window, self)) return 0xFFFE;
    // An import or export may already be under way in this editor. Its state is kept here and put
    // back at the end.
    void* outerState = inst->rtfImport;
    auto st = (RtfImportState*)calloc(1, sizeof(RtfImportState));
    if (!st) {
        DestroyWindow(filter);
        return 0xFFFE;
    }
    st->filter = filter;
    // Has to be in place before the first message: MapRtfFontTable takes the filter from it, and
    // the output block is collected from it at the end.
    inst->rtfImport = st;
    Writer w{filter, (WPARAM)(memory ? RTF_SINK_MEMORY : RTF_SINK_FILE)};
    GlobalArray faces;
    faces.Init(0, 10, sizeof(uint16_t));
    HGLOBAL fontMap = nullptr;
    uint16_t mapCount = 0;
    uint16_t sections[3] = {0, 0, 0};
    bool progressShown = false;
    // From here on a failure only clears ok. The later steps are then skipped, but the closing
    // part still runs and gives everything back.
    bool ok = true;
    // 5.
    if (!w.Send(RTFM_BEGINWRITE, (LPARAM)fileName)) ok = false;
    if (ok) {
        ProgressBegin(window, inst, &st->progress, IDS_PROGRESS_SAVE);
        progressShown = true;
        if (!EditorStillAlive(window, self)) return 0xFFFE;
    }
    // 6 to 12.
    ok = ok && WriteHead(window, ts, inst, heap, &own, ic, w, &faces, &fontMap, &mapCount, sections, memory != 0);
    if (!EditorStillAlive(window, self)) return 0xFFFE;
    // Stays locked while the bodies are written, as their contexts point into it.
    uint16_t* map = ok && fontMap ? (uint16_t*)GlobalLock(fontMap) : nullptr;
    if (ok && !map) ok = false;
    // 13.
    if (ok && !memory && HasPanes(inst)) {
        // Only an export to a file writes the header and footer texts; a copy to memory leaves
        // them out.
        HWND panes[2] = {LivePane(inst->headerPane), LivePane(inst->footerPane)};
        static const UINT kOpen[2] = {RTFM_HEADER, RTFM_FOOTER};
        static const UINT kClose[2] = {RTFM_HEADEREND, RTFM_FOOTEREND};
        for (int i = 0; ok && i < 2; ++i) {
            if (!panes[i]) continue;
            RtfExportContext pc;
            memset(&pc, 0, sizeof pc);
            pc.filter = filter;
            // Each pane gets the map from its own section on, so it can use its own font indexes
            // unchanged.
            pc.fontMap = map + sections[1 + i];
            pc.mode = (uint16_t)w.mode;
            pc.flags = RTFX_EVERYLINE;
            // The pane writes its own text to the same filter, between the opening and closing
            // message. The && keeps this order and stops at the first refusal.
            ok = SendMessageA(filter, kOpen[i], 0, 0) && SendMessageA(panes[i], LX_RTFEXPORTBODY, 0, (LPARAM)&pc) &&
                 SendMessageA(filter, kClose[i], 0, 0);
            if (!EditorStillAlive(window, self)) return 0xFFFE;
        }
    }
    // 14.
    if (ok) {
        RtfExportContext cx;
        memset(&cx, 0, sizeof cx);
        cx.filter = filter;
        cx.fontMap = map;
        cx.mode = (uint16_t)w.mode;
        cx.flags = (uint16_t)((includeHidden ? RTFX_EVERYLINE : 0) | (selectionOnly ? RTFX_SELECTION : 0));
        // Without a selection from the caller, the editor's current one is used.
        const SelRange& range = sel ? sel->first : inst->selection.first;
        cx.anchorColumn = range.anchorColumn;
        cx.anchorLine = range.anchorLine;
        cx.caretColumn = range.caretColumn;
        cx.caretLine = range.caretLine;
        ok = RtfExportBody(window, ts, inst, heap, &own, &st->progress, &cx) != 0;
        if (!EditorStillAlive(window, self)) return 0xFFFE;
    }
    if (map) GlobalUnlock(fontMap);
    // 15. Sent even after a failure, so that the filter closes its file.
    bool ended = w.Send(RTFM_ENDWRITE);
    if (!EditorStillAlive(window, self)) return 0xFFFE;
    ok = ok && ended;
    // 16.
    st = ImportState(inst);
    HGLOBAL block = st ? st->outputBuffer : nullptr;
    // The block is taken out of the state, so from here on this function alone owns it and must
    // free it on each way out that does not hand it over.
    if (st) st->outputBuffer = nullptr;
    DestroyWindow(filter);
    if (!EditorStillAlive(window, self)) {
        if (block) GlobalFree(block);
        return 0xFFFE;
    }
    if (st && progressShown) ProgressEnd(window, inst, &st->progress);
    if (!EditorStillAlive(window, self)) {
        if (block) GlobalFree(block);
        return 0xFFFE;
    }
    // Fetched once more because ending the progress display may run other code. The outer state
    // goes back only after this one is freed.
    if ((st = ImportState(inst)) != nullptr) free(st);
    inst->rtfImport = outerState;
    if (fontMap) GlobalFree(fontMap);
    for (ATOM atom : gAddedAtoms) DeleteAtom(atom);
    // Emptied so that a later export does not delete the same atoms again.
    gAddedAtoms.clear();
    faces.Destroy();
    if (!ok) {
        if (block) GlobalFree(block);
        return 0xFFFE;
    }
    if (memory) {
        // Success without a block would leave the caller nothing to take, so it counts as a
        // failure.
        if (!block) return 0xFFFE;
        if (memoryOut) *memoryOut = block;
        else GlobalFree(block);
    }
    return 0;
}

int RtfCopyToMemory(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    PrinterInfo* printer, HGLOBAL* out) {
    if (out) *out = nullptr;
    HGLOBAL block = nullptr;
    // The file name may be null because the memory flag is set. The selection alone is exported,
    // with the hidden-text flag on.
    uint32_t r = RtfExport(window, ts, inst, heap, sel, printer, 0, nullptr, 1, 1, 0, 1, &block);
    if ((r & 0xFFFF) != 0 || !block) return 0;
    // The caller takes over the block; if it gave no place for it, the block is freed and the
    // result is still 1.
    if (out) *out = block;
    else GlobalFree(block);
    return 1;
}
