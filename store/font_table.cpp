// The font table and its font records.
//
// Fonts are always made through the host's font maker after a check of free
// system resources. Widths are measured once per half and kept in the record:
// the printer half on the printer's information context (or the screen when
// there is no printer), the screen half on the editor's screen DC.
#include "store/font_table.h"
#include "store/view_link.h"
#include <cstring>
#include <cstdlib>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/host_services.h"

#ifdef KV_TEST_BUILD
// 0xFFFF stands for "no override": CreateFontChecked then asks the system. Another value, such as
// 10, is taken as the percentage of free resources.
static uint16_t gTestFreeResources = 0xFFFF;
void FontTestSetFreeResources(uint16_t percent) { gTestFreeResources = percent; }
#endif

namespace {

// The shared system wait cursor, the same handle at every load: asked once
// (a load of it is a resource search of about 50 us).
HCURSOR WaitCursor() {
    static HCURSOR wait = nullptr;
    if (!wait) wait = LoadCursor(nullptr, IDC_WAIT);
    return wait;
}

// Gives a usable dpi even for a null DC or a device that reports 0, by falling back to the
// screen's value, so the height conversions never receive 0 from here.
int DeviceDpiY(HDC dc) {
    int d = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    return d > 0 ? d : kvconv::ScreenLogPixels(true);
}

void PackMetrics(const TEXTMETRICA& tm, PackedTextMetric* out) {
    out->tmHeight = tm.tmHeight;
    out->tmAscent = tm.tmAscent;
    out->tmDescent = tm.tmDescent;
    out->tmInternalLeading = tm.tmInternalLeading;
    out->tmExternalLeading = tm.tmExternalLeading;
    out->tmAveCharWidth = tm.tmAveCharWidth;
    out->tmMaxCharWidth = tm.tmMaxCharWidth;
    out->tmWeight = tm.tmWeight;
    out->tmOverhang = tm.tmOverhang;
    out->tmDigitizedAspectX = tm.tmDigitizedAspectX;
    out->tmDigitizedAspectY = tm.tmDigitizedAspectY;
    out->tmFirstChar = (uint8_t)tm.tmFirstChar;
    out->tmLastChar = (uint8_t)tm.tmLastChar;
    out->tmDefaultChar = (uint8_t)tm.tmDefaultChar;
    out->tmBreakChar = (uint8_t)tm.tmBreakChar;
    out->tmItalic = tm.tmItalic;
    out->tmUnderlined = tm.tmUnderlined;
    out->tmStruckOut = tm.tmStruckOut;
    out->tmPitchAndFamily = tm.tmPitchAndFamily;
    out->tmCharSet = tm.tmCharSet;
}

// The screen's pitch and family byte follows what the printer delivered:
// the family bits of the printer font, variable pitch when its low bit is set.
uint8_t ScreenPitchFromPrinter(uint8_t printerPitch) {
    // In a TEXTMETRIC a set low bit means variable pitch, while a LOGFONT wants 2 for variable and
    // 1 for fixed, so the bit cannot be copied across. For example 0x27 becomes 0x22 and 0x30
    // becomes 0x31.
    return (uint8_t)((printerPitch & 0xF0) | ((printerPitch & 1) ? 2 : 1));
}

// Overwrites the four style members whatever they held, so a weight of 600 in the source becomes
// 400 or 700. Style 5 (0x01 and 0x04) gives weight 700 and italic, with no underline or
// strike-out.
void ApplyStyle(LOGFONTA* lf, uint8_t style) {
    lf->lfWeight = (style & 0x01) ? 700 : 400;
    lf->lfItalic = (style & 0x04) ? 1 : 0;
    lf->lfUnderline = (style & 0x02) ? 1 : 0;
    lf->lfStrikeOut = (style & 0x08) ? 1 : 0;
}

// Both 16 and -16 give -16, and 0 stays 0. GDI reads a negative lfHeight as the character height
// without internal leading, and a positive one as the cell height.
int32_t Negative(int32_t h) { return h > 0 ? -h : h; }

}  // namespace

// ---------------------------------------------------------------------------
// Plain functions.

namespace {

// The text metrics of the font selected in the DC, as a half keeps them.
void ReadHalfMetrics(HDC dc, const LOGFONTA& lf, int half, PackedTextMetric* out) {
    TEXTMETRICA tm;
    // Cleared first, so that a failed query, as on a null DC, yields zero metrics and not stack
    // contents.
    memset(&tm, 0, sizeof tm);
    GetTextMetricsA(dc, &tm);
    PackMetrics(tm, out);
    // Screen fonts whose face begins with "Courier", which takes in "Courier New", get a fixed
    // ascent and descent at a height of 16 in either sign. tmHeight keeps the value GDI reported,
    // so it need not equal the new sum of 19.
    if (half == kFontScreen && strncmp(lf.lfFaceName, "Courier", 7) == 0 && std::abs((int)lf.lfHeight) == 16) {
        out->tmAscent = 14;
        out->tmDescent = 5;
    }
}

}  // namespace

// The caller must have selected the font into dc and stored its LOGFONT in the half, because the
// Courier rule reads the face and height from there. Fills both the metrics and the 256 widths,
// but leaves the measured flag to the caller.
void MeasureFontWidths(HDC dc, FontRecord* record, int half) {
    FontHalf& fh = record->half[half];
    ReadHalfMetrics(dc, fh.lf, half, &fh.tm);
    // In a single-byte character set each character is one glyph, and the
    // extents of the 256 characters in one string, taken one after another,
    // are the extents of each character alone: one call instead of 256.
    uint8_t set = fh.tm.tmCharSet;
    // In the double-byte sets a lead byte joins with the byte after it to form one character, so a
    // string of all 256 values would not give one extent per byte.
    bool singleByte = set != SHIFTJIS_CHARSET && set != HANGUL_CHARSET && set != JOHAB_CHARSET &&
                      set != GB2312_CHARSET && set != CHINESEBIG5_CHARSET;
    // A non-zero overhang is included in the extent of a string, so such a font takes the loop
    // below, which removes it from each character's own extent.
    if (singleByte && fh.tm.tmOverhang == 0) {
        char all[256];
        for (int c = 0; c < 256; ++c) all[c] = (char)c;
        INT ends[256] = {};
        SIZE whole = {0, 0};
        // With no fit pointer the extent limit of 0 is ignored and ends[c] receives the running
        // extent up to and including character c. Ends of 5, 12 and 15 thus give widths 5, 7 and
        // 3. If the call fails, control falls through to the loop.
        if (GetTextExtentExPointA(dc, all, 256, 0, nullptr, ends, &whole)) {
            for (int c = 0; c < 256; ++c)
                fh.widths[c] = (uint16_t)((c ? ends[c] - ends[c - 1] : ends[0]) - fh.tm.tmOverhang);
            return;
        }
    }
    for (int c = 0; c < 256; ++c) {
        char ch = (char)c;
        SIZE sz = {0, 0};
        GetTextExtentPoint32A(dc, &ch, 1, &sz);
        fh.widths[c] = (uint16_t)(sz.cx - fh.tm.tmOverhang);
    }
}

// A null DC passes 0 as the dpi and leaves the choice to the conversion. The cap keeps a huge
// height from wrapping to a negative number in the 16-bit result.
int16_t HeightToPointSize(HDC dc, int32_t height) {
    int32_t s = kvconv::PixelHeightToSize(height, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0);
    return (int16_t)(s > 0x7FFF ? 0x7FFF : s);
}

extern "C" int CALLBACK EnumFuncFontsX(const LOGFONTA*, const TEXTMETRICA*, DWORD fontType, LPARAM data) {
    // Returning 0 stops the enumeration, so the first font reported for the face decides the flag.
    if (data) *(uint32_t*)data = fontType & DEVICE_FONTTYPE;
    return 0;
}

// The result is the DEVICE_FONTTYPE bit itself and not 1, so test it for non-zero. It stays 0 when
// no font of that name is enumerated.
int IsDeviceFont(HDC dc, const char* face) {
    uint32_t flag = 0;
    if (!dc || !face) return 0;
    EnumFontFamiliesA(dc, face, (FONTENUMPROCA)EnumFuncFontsX, (LPARAM)&flag);
    return (int)flag;
}

// ---------------------------------------------------------------------------
// The measures of a fill, kept for the entry's first lock.

namespace {

// The notes of fills, by entry index (a fixed table: noting allocates nothing).
// Besides the note for the first lock (valid), on says that the half's
// advances are those measured with lf on dc, for the entries filled after it.
struct MeasureMemo {
    // Table and index name the entry a slot currently speaks for. Both must be compared before a
    // note is used, since other entries and other tables map to the same slot.
    const FontTable* table;
    uint16_t index;
    // Good for one use: MeasuredBefore clears it when asked, whatever the answer.
    uint8_t valid[2];
    uint8_t on[2];
    // Only the handle is kept, for comparison. The note does not own the DC and never draws or
    // measures through it.
    HDC dc[2];
    LOGFONTA lf[2];
};

constexpr uint8_t kLineStyles = 0x02 | 0x08;  // underline, strike-through

// Two LOGFONTs equal but for underline and strike-through.
bool SameButLines(const LOGFONTA& a, const LOGFONTA& b) {
    // The comparison works on raw bytes, so characters behind the face name's terminator count
    // too. A difference there only answers "not the same" and costs a fresh measurement.
    LOGFONTA x = a, y = b;
    x.lfUnderline = y.lfUnderline = 0;
    x.lfStrikeOut = y.lfStrikeOut = 0;
    return memcmp(&x, &y, sizeof x) == 0;
}

bool SameMetricsButLines(const PackedTextMetric& a, const PackedTextMetric& b) {
    // Underline and strike-out do not alter a character's advance. When everything else in the
    // metrics agrees, the two fonts are taken to share their widths.
    PackedTextMetric x = a, y = b;
    x.tmUnderlined = y.tmUnderlined = 0;
    x.tmStruckOut = y.tmStruckOut = 0;
    return memcmp(&x, &y, sizeof x) == 0;
}
// The slot is the index modulo 512, so entries 3 and 515 share one and the later note replaces the
// earlier. Losing a note costs only time, because the widths are then measured again.
constexpr int kMemoSlots = 512;
MeasureMemo gMemo[kMemoSlots];

}  // namespace

// Used by the record fills, with the font selected in dc and the half's LOGFONT already stored. It
// copies the widths from a sibling entry if it can, measures them otherwise, and then leaves the
// note that spares the first lock the same work.
void FontTable::MeasureNoted(HDC dc, FontRecord* record, int half) {
    if (!WidthsFromSibling(dc, record, half)) MeasureFontWidths(dc, record, half);
    if (fillingIndex < 0) {
        // A record refilled outside a lookup (the default format's entry):
        // no note says any longer what an entry's advances were measured with.
        for (MeasureMemo& m : gMemo)
            if (m.table == this) m.on[0] = m.on[1] = 0;
        return;
    }
    // Extents are in logical units, so outside MM_TEXT the numbers depend on a mapping that the
    // note does not record. The old note is dropped, but only if the slot still belongs to this
    // entry.
    if (!dc || GetMapMode(dc) != MM_TEXT) {
        MeasureMemo& m = gMemo[fillingIndex % kMemoSlots];
        if (m.table == this && m.index == (uint16_t)fillingIndex) m.on[half] = m.valid[half] = 0;
        return;
    }
    // The order matters: NoteMeasuredOn clears valid, so it has to be set afterwards.
    NoteMeasuredOn((uint16_t)fillingIndex, dc, record->half[half].lf, half);
    gMemo[fillingIndex % kMemoSlots].valid[half] = 1;
}

void FontTable::NoteMeasuredOn(uint16_t index, HDC dc, const LOGFONTA& lf, int half) {
    MeasureMemo& m = gMemo[index % kMemoSlots];
    // When the slot changes owner both halves are wiped, otherwise the other half's note would
    // pass as the new entry's.
    if (m.table != this || m.index != index) {
        memset(&m, 0, sizeof m);
        m.table = this;
        m.index = index;
    }
    m.lf[half] = lf;
    m.dc[half] = dc;
    // FontRecordLock, which calls this directly, has just put the widths into the record itself,
    // so no later lock needs to be told. The on mark stays for siblings that are filled
    // afterwards.
    m.valid[half] = 0;
    m.on[half] = dc && GetMapMode(dc) == MM_TEXT ? 1 : 0;
}

// Works only during a lookup's fill, when fillingIndex is set and the entry block is locked, since
// Entry gives null without that lock. On false nothing in the record has been changed.
bool FontTable::WidthsFromSibling(HDC dc, FontRecord* record, int half) {
    if (fillingIndex < 0 || !dc || !heap || GetMapMode(dc) != MM_TEXT) return false;
    FontTableEntry* self = Entry((uint16_t)fillingIndex);
    if (!self) return false;
    const LOGFONTA& lf = record->half[half].lf;
    for (int i = 0; i < count; ++i) {
        FontTableEntry* e = Entry((uint16_t)i);
        // A sibling has the same face and size and differs in underline or strike-through alone.
        // Style 0 can serve styles 2, 8 and 10, and style 1 can serve 3, but style 1 cannot serve
        // 2 because the weight differs.
        if (!e || i == fillingIndex || e->face != self->face || e->size != self->size || e->style == self->style ||
            (e->style & ~kLineStyles) != (self->style & ~kLineStyles))
            continue;
        const MeasureMemo& m = gMemo[i % kMemoSlots];
        // The note must still be entry i's, made on this same DC, with a LOGFONT that matches the
        // new one apart from the line styles.
        if (m.table != this || m.index != (uint16_t)i || !m.on[half] || m.dc[half] != dc ||
            !SameButLines(m.lf[half], lf))
            continue;
        auto r = (const FontRecord*)BlockLock(heap, e->record);
        if (!r) continue;
        PackedTextMetric tm;
        // The metrics are read from the font now selected, so the new record gets its own
        // underline and strike-out flags, and only the widths are copied.
        ReadHalfMetrics(dc, lf, half, &tm);
        // The record may have been given another LOGFONT since the note was made, so its present
        // one must equal the noted one byte for byte before its widths are trusted to match.
        bool same = memcmp(&r->half[half].lf, &m.lf[half], sizeof(LOGFONTA)) == 0 &&
                    SameMetricsButLines(r->half[half].tm, tm);
        if (same) {
            record->half[half].tm = tm;
            memcpy(record->half[half].widths, r->half[half].widths, sizeof record->half[half].widths);
        }
        BlockUnlock(heap, e->record);
        if (same) return true;
    }
    return false;
}

// Tells FontRecordLock whether the widths left by the fill still apply to the font it has just
// selected. The answer can be true only once per note, because valid is cleared before the
// comparison.
bool FontTable::MeasuredBefore(uint16_t index, HDC dc, const LOGFONTA& lf, int half) {
    MeasureMemo& m = gMemo[index % kMemoSlots];
    if (m.table != this || m.index != index || !m.valid[half]) return false;
    m.valid[half] = 0;
    return dc && m.dc[half] == dc && GetMapMode(dc) == MM_TEXT && memcmp(&m.lf[half], &lf, sizeof lf) == 0;
}

// Needed whenever records are remeasured in bulk or the table starts or ends. The slots are global
// and keyed by the table's address, so old notes could otherwise match a later table at that
// address.
void FontTable::ForgetMeasures() {
    for (MeasureMemo& m : gMemo)
        if (m.table == this) memset(&m, 0, sizeof m);
}

// ---------------------------------------------------------------------------
// Device contexts.

HDC FontTable::ScreenDC() {
    // The instance's output DC is only borrowed, while one from GetDC has to be given back. Pair
    // each call with ReleaseScreenDC, which tells the two apart by comparing the handle with
    // outputDC.
    if (inst && inst->outputDC) return inst->outputDC;
    return GetDC(owner);
}

void FontTable::ReleaseScreenDC(HDC dc) {
    if (!dc) return;
    if (inst && inst->outputDC == dc) return;
    ReleaseDC(owner, dc);
}

// Null means there is no printer to measure on, and the callers then use the screen DC. They
// select fonts into the context and put the old one back, but do not release it.
HDC FontTable::PrinterIC() {
    if (!inst || inst->printerIndex == PRINTER_NOINDEX || !gPrinterTable) return nullptr;
    return GetPrinterIC(inst->printerIndex);
}

// ---------------------------------------------------------------------------
// The entry block.

FontTableEntry* FontTable::LockEntries() {
    if (!entries) return locked = nullptr;
    // GlobalLock counts, so locks may nest. The address is also kept in locked, which is what
    // Entry reads.
    locked = (FontTableEntry*)GlobalLock(entries);
    return locked;
}

void FontTable::UnlockEntries() {
    if (entries && locked) GlobalUnlock(entries);
    // The cached address is dropped only when the last lock has gone. With two locks held, the
    // first unlock leaves Entry working for the outer holder and the second makes it return null.
    if (entries && (GlobalFlags(entries) & GMEM_LOCKCOUNT) == 0) locked = nullptr;
}

// Needs the entry block locked and returns null otherwise, or for an index past the end. The
// pointer holds only until the last UnlockEntries.
FontTableEntry* FontTable::Entry(uint16_t index) {
    if (!locked || count <= 0 || index >= (uint16_t)count) return nullptr;
    return &locked[index];
}

namespace {

// The record handle of an entry, once its record has been locked measured:
// an entry keeps its record for the life of the table, so the next lock of a
// measured record and every unlock go to the record without the entry block.
struct KnownRecord {
    const FontTable* table;
    uint16_t index;
    BlockHandle record;
};
// Shared by the tables and addressed by the low eight bits of the index, so entries 5 and 261
// compete for one slot. The loser simply goes through the entry block again.
KnownRecord gKnownRecords[256];

KnownRecord* Known(const FontTable* table, uint16_t index) {
    KnownRecord& k = gKnownRecords[index & 255];
    // A record handle of 0 marks an empty slot, so a cleared slot cannot match index 0.
    return k.table == table && k.index == index && k.record ? &k : nullptr;
}

void ForgetKnownRecords(const FontTable* table) {
    for (KnownRecord& k : gKnownRecords)
        if (k.table == table) k = KnownRecord{};
}

}  // namespace

// On success the record stays locked and must be balanced by one UnlockRecord with the same index.
// The entry block is not left locked.
FontRecord* FontTable::LockRecord(uint16_t index) {
    if (KnownRecord* k = measureOnLock ? Known(this, index) : nullptr) {
        auto r = (FontRecord*)BlockLock(heap, k->record);
        // The shortcut counts only while both halves are measured. Otherwise the lock is undone
        // and the long way below lets FontRecordLock measure what is lacking.
        if (r && r->half[kFontPrinter].measured && r->half[kFontScreen].measured) return r;
        if (r) BlockUnlock(heap, k->record);
    }
    if (!LockEntries()) return nullptr;
    FontTableEntry* e = Entry(index);
    FontRecord* r = e ? FontRecordLock(index) : nullptr;
    // The handle is remembered only for a fully measured record, so that the shortcut does not
    // skip a measurement still due.
    if (r && measureOnLock && r->half[kFontPrinter].measured && r->half[kFontScreen].measured)
        gKnownRecords[index & 255] = KnownRecord{this, index, e->record};
    UnlockEntries();
    return r;
}

void FontTable::UnlockRecord(uint16_t index) {
    // The known handle is the one stored in the entry, so this undoes a lock taken by either path
    // of LockRecord.
    if (KnownRecord* k = Known(this, index)) {
        BlockUnlock(heap, k->record);
        return;
    }
    if (!LockEntries()) return;
    if (FontTableEntry* e = Entry(index)) BlockUnlock(heap, e->record);
    UnlockEntries();
}

// ---------------------------------------------------------------------------
// Member operations.

void FontTable::FontTableInit(HWND ownerWindow, TextStore* ts, EditInstance* instance, PagedHeap* ph,
                              int16_t initialCount) {
    // Remembered handles are keyed by this object's address and would point into the former heap
    // once the members below are replaced. The old block handle is overwritten here, not freed.
    ForgetKnownRecords(this);
    owner = ownerWindow;
    store = ts;
    inst = instance;
    heap = ph;
    locked = nullptr;
    entries = nullptr;
    measureOnLock = 1;
    count = 0;
    ForgetMeasures();
    if (initialCount > 0) {
        // Preset entries are zeroed: they have no face and no record until something fills them
        // in. If the allocation fails the table is simply empty.
        entries = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FontTableEntry) * (SIZE_T)initialCount);
        count = entries ? initialCount : 0;
    }
}

// Each entry owns one reference to its face atom, which is given up here together with the entry
// block. The record blocks are left to the paged heap. The table is empty afterwards, and a second
// call does nothing to the atoms or the block.
void FontTable::FontTableFree() {
    if (entries) {
        if (FontTableEntry* e = (FontTableEntry*)GlobalLock(entries)) {
            for (int i = 0; i < count; ++i)
                if (e[i].face) DeleteAtom(e[i].face);
            GlobalUnlock(entries);
        }
        GlobalFree(entries);
    }
    entries = nullptr;
    locked = nullptr;
    count = 0;
    ForgetMeasures();
    ForgetKnownRecords(this);
}

uint16_t FontTable::FontTableFindAtom(uint16_t atom, int16_t size, uint8_t style) {
    // Atom 0 is refused because zeroed entries also have face 0 and would match.
    if (atom == 0 || count <= 0) return kFontNotFound;
    FontTableEntry* e = LockEntries();
    if (!e) return kFontNotFound;
    uint16_t found = kFontNotFound;
    for (int i = 0; i < count; ++i) {
        if (e[i].face == atom && e[i].size == size && e[i].style == style) {
            found = (uint16_t)i;
            break;
        }
    }
    UnlockEntries();
    return found;
}

uint16_t FontTable::FontTableFindName(const char* face, int16_t size, uint8_t style) {
    if (!face) return kFontNotFound;
    // FindAtomA takes no reference, so nothing has to be deleted here. Atom names ignore case, so
    // "arial" finds entries made for "Arial".
    ATOM atom = FindAtomA(face);
    if (!atom) return kFontNotFound;
    return FontTableFindAtom(atom, size, style);
}

// On success the entry takes over the caller's reference to the atom, and on failure the caller
// still owns it. The entry block may move while growing, so pointers from an earlier Entry call
// must be fetched again.
uint16_t FontTable::FontTableAddAtom(uint16_t atom, int16_t size, uint8_t style) {
    if (count < 0 || count >= 0x7FFF) return kFontFailed;
    SIZE_T bytes = sizeof(FontTableEntry) * (SIZE_T)(count + 1);
    HGLOBAL grown = entries ? GlobalReAlloc(entries, bytes, GMEM_MOVEABLE)
                            : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    // A failed reallocation leaves the old block valid, so entries keeps its handle and the table
    // is unchanged.
    if (!grown) return kFontFailed;
    entries = grown;
    BlockHandle record = BlockAlloc(heap, sizeof(FontRecord));
    if (!record) return kFontFailed;  // the block keeps its spare room; count unchanged
    if (void* r = BlockLock(heap, record)) {
        // Zeroing leaves both halves marked as not measured, which makes the first measuring lock
        // finish the record.
        memset(r, 0, sizeof(FontRecord));
        BlockUnlock(heap, record);
    } else {
        BlockFree(heap, record);
        return kFontFailed;
    }
    FontTableEntry* e = LockEntries();
    if (!e) {
        BlockFree(heap, record);
        return kFontFailed;
    }
    // Each member is assigned, since GlobalReAlloc is called without GMEM_ZEROINIT and the added
    // room has undefined contents.
    FontTableEntry& n = e[count];
    n.size = size;
    n.face = atom;
    n.style = style;
    n.pad = 0;
    n.record = record;
    UnlockEntries();
    // The count grows only after the entry is complete, so a failure above leaves no half-made
    // entry. The old count is the new entry's index.
    return (uint16_t)count++;
}

uint16_t FontTable::FontTableAddName(const char* face, int16_t size, uint8_t style) {
    if (!face) return kFontFailed;
    ATOM atom = AddAtomA(face);
    if (!atom) return kFontFailed;
    uint16_t index = FontTableAddAtom(atom, size, style);
    // AddAtomA took a reference that no entry has adopted, so it is returned.
    if (index == kFontFailed) DeleteAtom(atom);
    return index;
}

// The resource figure only decides whether the parent is told: the font is requested in either
// case. The caller owns the font and deletes it once it is no longer selected in a DC.
HFONT FontTable::CreateFontChecked(const LOGFONTA* lf) {
    // 0xFFFF means the figure is unknown. It lies above the threshold below, so no warning is
    // raised.
    uint16_t p = 0xFFFF;
#ifdef KV_TEST_BUILD
    if (gTestFreeResources != 0xFFFF) {
        p = gTestFreeResources;
    } else
#endif
    {
        // GetVersion holds the major number in the low byte and the minor in the next, so a low
        // word of 0x0A03 reads as 3.10.
        DWORD v = GetVersion();
        unsigned major = LOBYTE(LOWORD(v)), minor = HIBYTE(LOWORD(v));
        // Every system from 3.10 on reports its memory load; the 16-bit heap
        // query is only for older ones.
        if (major > 3 || (major == 3 && minor >= 10)) {
            MEMORYSTATUS ms;
            memset(&ms, 0, sizeof ms);
            ms.dwLength = 32;
            GlobalMemoryStatus(&ms);
            // A memory load of 80 gives 20 percent free. The clamp keeps a load above 100 from
            // wrapping round to a large unsigned value.
            p = (uint16_t)(100 - (ms.dwMemoryLoad > 100 ? 100 : ms.dwMemoryLoad));
        } else if (HMODULE kernel = GetModuleHandleA("KERNEL")) {
            typedef DWORD(WINAPI * HeapSpaces)(HMODULE);
            auto query = (HeapSpaces)(void*)GetProcAddress(kernel, "GETHEAPSPACES");
            if (query) {
                DWORD r = query(GetModuleHandleA("GDI"));
                DWORD freeSpace = LOWORD(r), total = HIWORD(r);
                if (total) p = (uint16_t)(freeSpace * 100 / total);
            }
        }
    }
    if (inst) {
        // The parent hears only of a new low. Readings of 20, 22 and 15 notify for 20 and 15, and
        // a reading of 25 or more resets the mark, so a later 20 notifies again.
        if (p >= 25) {
            inst->lowestResources = 0xFFFF;
        } else if (p < inst->lowestResources) {
            inst->lowestResources = p;
            View().NotifyParent(owner, LXN_LOWRESOURCES, inst, p);
        }
    }
    return HostCreateFont(*lf);
}

uint32_t FontTable::FontEntryCompare(uint16_t a, uint16_t b) {
    if (a == b) return 0;
    FontTableEntry* e = LockEntries();
    // Starts with all three differences set, so an index that is out of range or a block that
    // cannot be locked reports a full difference. Two equal indexes give 0 before any range check.
    uint32_t r = kFontFaceDiffers | kFontSizeDiffers | kFontStyleDiffers;
    if (e) {
        FontTableEntry* ea = Entry(a);
        FontTableEntry* eb = Entry(b);
        if (ea && eb) {
            r = 0;
            if (ea->face != eb->face) r |= kFontFaceDiffers;
            if (ea->size != eb->size) r |= kFontSizeDiffers;
            if (ea->style != eb->style) r |= kFontStyleDiffers;
        }
        UnlockEntries();
    }
    return r;
}

int FontTable::FontEntryGetMetrics(uint16_t index, int half, CharFormat* out) {
    if (!out || half < 0 || half > 1) return 0;
    if (!LockEntries()) return 0;
    FontTableEntry* e = Entry(index);
    if (!e) {
        UnlockEntries();
        return 0;
    }
    // This goes through the measuring lock, so the LOGFONT handed out has the heights settled
    // there and not merely those asked for.
    FontRecord* r = FontRecordLock(index);
    if (!r) {
        UnlockEntries();
        return 0;
    }
    out->lf = r->half[half].lf;
    // A width of 0 leaves the character width to the font mapper, so the caller can change the
    // height without distorting the letters.
    out->lf.lfWidth = 0;
    out->size = (uint16_t)e->size;
    BlockUnlock(heap, e->record);
    UnlockEntries();
    return 1;
}

// The entry block must be locked by the caller. The record is returned locked, and any half not
// yet measured is finished first. The printer half comes first because the screen half takes its
// face name and pitch from it.
FontRecord* FontTable::FontRecordLock(uint16_t index) {
    FontTableEntry* e = Entry(index);
    if (!e) return nullptr;
    auto r = (FontRecord*)BlockLock(heap, e->record);
    // While a lookup or a bulk pass has set measureOnLock to 0, the record is handed out just as
    // it stands.
    if (!r || !measureOnLock) return r;
    int16_t size = e->size;

    if (!r->half[kFontPrinter].measured) {
        if (HDC ic = PrinterIC()) {
            LOGFONTA lf = r->half[kFontPrinter].lf;
            lf.lfHeight = kvconv::SizeToLogFontHeight(DeviceDpiY(ic), size);
            HFONT f = CreateFontChecked(&lf);
            HGDIOBJ old = SelectObject(ic, f);
            TEXTMETRICA tm;
            memset(&tm, 0, sizeof tm);
            GetTextMetricsA(ic, &tm);
            // Adopts the height the printer really delivers: a cell height of 56 with an internal
            // leading of 6 gives -50. The font is then made again at that height, so the stored
            // LOGFONT and the measured font agree.
            lf.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
            // GDI does not delete a font properly while it is selected, so the old one goes back
            // into the DC first.
            SelectObject(ic, old);
            if (f) DeleteObject(f);
            f = CreateFontChecked(&lf);
            old = SelectObject(ic, f);
            r->half[kFontPrinter].lf = lf;
            // If the fill measured this same LOGFONT on this same context, its widths are still in
            // the record and the costly pass is skipped.
            if (!MeasuredBefore(index, ic, lf, kFontPrinter)) {
                MeasureFontWidths(ic, r, kFontPrinter);
                NoteMeasuredOn(index, ic, lf, kFontPrinter);
            }
            // Must run while the font is still selected: it fetches the face really delivered,
            // which the screen half then asks for.
            GetTextFaceA(ic, LF_FACESIZE, r->half[kFontScreen].lf.lfFaceName);
            SelectObject(ic, old);
            if (f) DeleteObject(f);
        } else {
            // Without a printer the screen DC stands in for it. The height follows from the size
            // and the screen's dpi, with no second pass for the delivered height.
            HDC dc = ScreenDC();
            LOGFONTA lf = r->half[kFontPrinter].lf;
            lf.lfHeight = kvconv::SizeToLogFontHeight(DeviceDpiY(dc), size);
            HFONT f = CreateFontChecked(&lf);
            HGDIOBJ old = SelectObject(dc, f);
            r->half[kFontPrinter].lf = lf;
            if (!MeasuredBefore(index, dc, lf, kFontPrinter)) {
                MeasureFontWidths(dc, r, kFontPrinter);
                NoteMeasuredOn(index, dc, lf, kFontPrinter);
            }
            GetTextFaceA(dc, LF_FACESIZE, r->half[kFontScreen].lf.lfFaceName);
            SelectObject(dc, old);
            if (f) DeleteObject(f);
            ReleaseScreenDC(dc);
        }
        r->half[kFontPrinter].measured = 1;
    }

    if (!r->half[kFontScreen].measured) {
        HDC dc = ScreenDC();
        HFONT pf = CreateFontChecked(&r->half[kFontPrinter].lf);
        // An unadjusted record keeps the height and pitch it was filled with. Otherwise the pitch
        // follows the printer metrics, if the printer font could be made, and the height comes
        // from the entry's size.
        if (!r->screenUnadjusted) {
            if (pf)
                r->half[kFontScreen].lf.lfPitchAndFamily =
                    ScreenPitchFromPrinter(r->half[kFontPrinter].tm.tmPitchAndFamily);
            r->half[kFontScreen].lf.lfHeight = kvconv::SizeToLogFontHeight(DeviceDpiY(dc), size);
        }
        if (pf) DeleteObject(pf);
        HFONT sf = CreateFontChecked(&r->half[kFontScreen].lf);
        HGDIOBJ old = SelectObject(dc, sf);
        if (!MeasuredBefore(index, dc, r->half[kFontScreen].lf, kFontScreen)) {
            MeasureFontWidths(dc, r, kFontScreen);
            NoteMeasuredOn(index, dc, r->half[kFontScreen].lf, kFontScreen);
        }
        SelectObject(dc, old);
        if (sf) DeleteObject(sf);
        ReleaseScreenDC(dc);
        r->half[kFontScreen].measured = 1;
    }
    return r;
}

// Returns the index of the entry for a format and style, adding and filling one if none exists.
// With a null format the face and size come from the current insertion font and only the style is
// new.
uint16_t FontTable::FontTableLookup(CharFormat* format, uint8_t style, int device) {
    // Keeps a LockRecord call made while a record is being filled from measuring it half-finished.
    // It is set back to 1 at the single exit below.
    measureOnLock = 0;
    uint16_t index = kFontFailed;
    HCURSOR previous = nullptr;
    bool waiting = false;
    if (format) {
        CharFormat request = *format;
        request.lf.lfFaceName[LF_FACESIZE - 1] = '\0';
        int32_t size = request.size;
        // A size of 0 is worked out from the height, using the dpi of the device whose pixels it
        // is given in. For any other device value the height is itself the size, so -12 gives 12.
        if (size == 0) {
            if (device == kFontDeviceScreen) {
                HDC dc = ScreenDC();
                size = HeightToPointSize(dc, request.lf.lfHeight);
                ReleaseScreenDC(dc);
            } else if (device == kFontDevicePrinter) {
                // Without a printer the printer's pixels are the screen's.
                HDC ic = PrinterIC();
                if (ic) {
                    size = HeightToPointSize(ic, request.lf.lfHeight);
                } else {
                    HDC dc = ScreenDC();
                    size = HeightToPointSize(dc, request.lf.lfHeight);
                    ReleaseScreenDC(dc);
                }
            } else {
                size = (int32_t)(kvconv::Abs64(request.lf.lfHeight) > 0x7FFF ? 0x7FFF
                                                                           : kvconv::Abs64(request.lf.lfHeight));
            }
        }
        if (size > 0x7FFF) size = 0x7FFF;
        // The settled size is stored back in the copy because FontRecordFill reads it when there
        // is no printer.
        request.size = (uint16_t)size;
        // An empty face name means the face of the current insertion font. The name is also
        // written into the caller's format, so the caller sees which face was used.
        if (request.lf.lfFaceName[0] == '\0' && inst && LockEntries()) {
            if (FontTableEntry* cur = Entry(inst->insFont))
                GetAtomNameA(cur->face, request.lf.lfFaceName, LF_FACESIZE);
            UnlockEntries();
            memcpy(format->lf.lfFaceName, request.lf.lfFaceName, LF_FACESIZE);
        }
        index = FontTableFindName(request.lf.lfFaceName, (int16_t)size, style);
        if (index == kFontNotFound) {
            index = FontTableAddName(request.lf.lfFaceName, (int16_t)size, style);
            if (index != kFontFailed) {
                previous = SetCursor(WaitCursor());
                waiting = true;
                if (LockEntries()) {
                    FontTableEntry* e = Entry(index);
                    auto r = e ? (FontRecord*)BlockLock(heap, e->record) : nullptr;
                    if (r) {
                        // fillingIndex lets MeasureNoted search for siblings and file its note
                        // under this entry. It goes back to -1 at once, as a negative index means
                        // a fill outside a lookup.
                        fillingIndex = index;
                        FontRecordFill(r, &request, device);
                        fillingIndex = -1;
                        BlockUnlock(heap, e->record);
                    }
                    UnlockEntries();
                }
            }
        }
    } else if (inst && LockEntries()) {
        FontTableEntry* cur = Entry(inst->insFont);
        // Face and size are copied out while the block is locked. The add below may move it, so
        // cur is afterwards tested for null only and not followed.
        uint16_t atom = cur ? cur->face : 0;
        int16_t size = cur ? cur->size : 0;
        uint16_t curIndex = inst->insFont;
        UnlockEntries();
        if (cur) {
            index = FontTableFindAtom(atom, size, style);
            if (index == kFontNotFound) {
                index = FontTableAddAtom(atom, size, style);
                if (index != kFontFailed) {
                    // The new entry shares the face atom of the current one:
                    // take one more reference, as every entry deletes its own.
                    char name[LF_FACESIZE] = {0};
                    if (GetAtomNameA(atom, name, LF_FACESIZE)) AddAtomA(name);
                    previous = SetCursor(WaitCursor());
                    waiting = true;
                    if (LockEntries()) {
                        // Both entries are looked up anew, since adding the entry may have moved
                        // the block.
                        FontTableEntry* src = Entry(curIndex);
                        FontTableEntry* dst = Entry(index);
                        auto rs = src ? (const FontRecord*)BlockLock(heap, src->record) : nullptr;
                        auto rd = dst ? (FontRecord*)BlockLock(heap, dst->record) : nullptr;
                        fillingIndex = index;
                        if (rs && rd) FontRecordFillPrinter(rs, rd, style);
                        fillingIndex = -1;
                        if (rd) BlockUnlock(heap, dst->record);
                        if (rs) BlockUnlock(heap, src->record);
                        UnlockEntries();
                    }
                }
            }
        }
    }
    // A separate flag is needed because SetCursor returns null when no cursor was shown, and that
    // null has to be restored too.
    if (waiting) SetCursor(previous);
    measureOnLock = 1;
    return index;
}

// Sets up both halves from a requested format but leaves the measured flags alone, so the first
// measuring lock settles the heights again. It reuses these widths if the font comes out the same.
void FontTable::FontRecordFill(FontRecord* record, const CharFormat* format, int device) {
    LOGFONTA adjusted = format->lf;
    // The request is kept beside the adjusted copy because the unadjusted screen font is built
    // from the face asked for, not the one the printer delivered.
    LOGFONTA requested = format->lf;
    adjusted.lfFaceName[LF_FACESIZE - 1] = '\0';
    requested.lfFaceName[LF_FACESIZE - 1] = '\0';
    HDC sdc = ScreenDC();
    int sdpi = DeviceDpiY(sdc);
    int32_t screenHeight;
    if (HDC ic = PrinterIC()) {
        int pdpi = DeviceDpiY(ic);
        int32_t h = format->lf.lfHeight;
        // v carries the height in the unit of the request: screen pixels, printer pixels or size.
        // It becomes the screen height once the printer font is settled.
        int32_t v = h;
        if (device == kFontDeviceScreen)
            adjusted.lfHeight = kvconv::RescaleHeight(h, sdpi, pdpi);
        else if (device == kFontDevicePrinter)
            adjusted.lfHeight = Negative(h);
        else
            adjusted.lfHeight = kvconv::SizeToLogFontHeight(pdpi, h);
        record->half[kFontPrinter].lf = adjusted;
        HFONT f = CreateFontChecked(&adjusted);
        HGDIOBJ old = SelectObject(ic, f);

        // For this combination, a printer that delivers another face is asked again with stroke
        // precision. The second font is kept only if its face then equals the requested name
        // exactly, case included.
        if (requested.lfCharSet == DEFAULT_CHARSET && requested.lfQuality == DRAFT_QUALITY &&
            requested.lfOutPrecision == OUT_TT_PRECIS) {
            char face[LF_FACESIZE] = {0};
            GetTextFaceA(ic, LF_FACESIZE, face);
            if (lstrcmpA(face, requested.lfFaceName) != 0) {
                LOGFONTA stroke = adjusted;
                stroke.lfOutPrecision = OUT_STROKE_PRECIS;
                HFONT f2 = CreateFontChecked(&stroke);
                SelectObject(ic, f2);
                GetTextFaceA(ic, LF_FACESIZE, face);
                if (lstrcmpA(face, requested.lfFaceName) == 0) {
                    // f2 is selected by now, so f is free to be deleted. In the other branch f
                    // must be selected again before f2 can go.
                    if (f) DeleteObject(f);
                    f = f2;
                    adjusted.lfOutPrecision = OUT_STROKE_PRECIS;
                    // The request changes as well, so that an unadjusted screen font is asked for
                    // with the same precision.
                    requested.lfOutPrecision = OUT_STROKE_PRECIS;
                    record->half[kFontPrinter].lf = adjusted;
                } else {
                    SelectObject(ic, f);
                    if (f2) DeleteObject(f2);
                }
            }
        }

        TEXTMETRICA tm;
        memset(&tm, 0, sizeof tm);
        GetTextMetricsA(ic, &tm);
        int32_t delivered = tm.tmHeight - tm.tmInternalLeading;
        // If 50 was asked for and the printer delivers 54 less a leading of 6, the font is made
        // again at -48. v follows for screen heights and sizes, so the screen matches the real
        // print size. For printer pixels it keeps the height asked for.
        if (delivered != kvconv::Abs64(adjusted.lfHeight)) {
            adjusted.lfHeight = -delivered;
            if (device == kFontDeviceScreen) v = kvconv::RescaleHeight(adjusted.lfHeight, pdpi, sdpi);
            else if (device != kFontDevicePrinter) v = HeightToPointSize(ic, adjusted.lfHeight);
            record->half[kFontPrinter].lf = adjusted;
            SelectObject(ic, old);
            if (f) DeleteObject(f);
            f = CreateFontChecked(&adjusted);
            SelectObject(ic, f);
        }
        MeasureNoted(ic, record, kFontPrinter);
        // The delivered face goes only into the local copy, which the adjusted screen font starts
        // from. The printer half keeps the LOGFONT it was measured with, which is what the note is
        // compared against.
        GetTextFaceA(ic, LF_FACESIZE, adjusted.lfFaceName);
        SelectObject(ic, old);
        if (f) DeleteObject(f);

        if (device == kFontDevicePrinter) screenHeight = kvconv::RescaleHeight(v, pdpi, sdpi);
        else if (device == kFontDeviceScreen) screenHeight = Negative(v);
        else screenHeight = kvconv::SizeToLogFontHeight(sdpi, v);
    } else {
        // Without a printer, heights given in pixels use the size settled by the lookup, and
        // otherwise the height is itself the size. The printer half is then measured on the screen
        // DC.
        int32_t s = (device == kFontDeviceScreen || device == kFontDevicePrinter)
                        ? (int32_t)format->size
                        : kvconv::Clamp32(kvconv::Abs64(format->lf.lfHeight));
        adjusted.lfHeight = kvconv::SizeToLogFontHeight(sdpi, s);
        screenHeight = adjusted.lfHeight;
        record->half[kFontPrinter].lf = adjusted;
        HFONT f = CreateFontChecked(&adjusted);
        HGDIOBJ old = SelectObject(sdc, f);
        MeasureNoted(sdc, record, kFontPrinter);
        GetTextFaceA(sdc, LF_FACESIZE, adjusted.lfFaceName);
        SelectObject(sdc, old);
        if (f) DeleteObject(f);
    }

    bool withPrinter = PrinterIC() != nullptr;
    if (inst && (inst->flagsA & FlagA_UnadjustedFonts)) {
        LOGFONTA screen = requested;
        // With a printer and a screen height asked for, the height asked for.
        screen.lfHeight = (withPrinter && device == kFontDeviceScreen) ? Negative(format->lf.lfHeight)
                                                                      : Negative(screenHeight);
        record->half[kFontScreen].lf = screen;
        // Only a height given in screen pixels is frozen. For the other devices a later lock or
        // rebuild works the screen height out again from the size.
        record->screenUnadjusted = device == kFontDeviceScreen ? 1 : 0;
    } else {
        LOGFONTA screen = adjusted;
        screen.lfHeight = Negative(screenHeight);
        // This reads the metrics that MeasureNoted stored above, so the printer half has to be
        // done before the screen half.
        screen.lfPitchAndFamily = ScreenPitchFromPrinter(record->half[kFontPrinter].tm.tmPitchAndFamily);
        record->half[kFontScreen].lf = screen;
        record->screenUnadjusted = 0;
    }

    HFONT sf = CreateFontChecked(&record->half[kFontScreen].lf);
    // Selecting the system font yields the DC's former font for restoring. It also leaves a valid
    // font selected should sf be null.
    HGDIOBJ first = SelectObject(sdc, GetStockObject(SYSTEM_FONT));
    SelectObject(sdc, sf);
    MeasureNoted(sdc, record, kFontScreen);
    SelectObject(sdc, first);
    if (sf) DeleteObject(sf);
    ReleaseScreenDC(sdc);
}

// Derives a record for another style of the same face and size. The heights are taken from the
// source as they stand, so neither dpi nor the delivered height is asked for again.
void FontTable::FontRecordFillPrinter(const FontRecord* source, FontRecord* record, uint8_t style) {
    LOGFONTA plf = source->half[kFontPrinter].lf;
    ApplyStyle(&plf, style);
    plf.lfHeight = Negative(plf.lfHeight);
    record->half[kFontPrinter].lf = plf;
    HDC sdc = ScreenDC();
    HDC ic = PrinterIC();
    HDC pdc = ic ? ic : sdc;
    HFONT f = CreateFontChecked(&plf);
    HGDIOBJ old = SelectObject(pdc, f);
    MeasureNoted(pdc, record, kFontPrinter);
    SelectObject(pdc, old);
    if (f) DeleteObject(f);

    LOGFONTA slf = source->half[kFontScreen].lf;
    ApplyStyle(&slf, style);
    slf.lfHeight = Negative(slf.lfHeight);
    record->half[kFontScreen].lf = slf;
    // The mark travels with the copied LOGFONT, so a later lock treats the new screen half just as
    // it does the source's.
    record->screenUnadjusted = source->screenUnadjusted;
    HFONT sf = CreateFontChecked(&slf);
    HGDIOBJ first = SelectObject(sdc, GetStockObject(SYSTEM_FONT));
    SelectObject(sdc, sf);
    MeasureNoted(sdc, record, kFontScreen);
    SelectObject(sdc, first);
    if (sf) DeleteObject(sf);
    ReleaseScreenDC(sdc);
}

// Recomputes heights and widths of the records from the entries' sizes for the present printer and
// screen. Returns 0 when there is nothing to do or the entries cannot be locked. The measured
// flags are left as they are.
int FontTable::FontTableRebuild() {
    // The notes describe widths that are about to be replaced, and a sibling must not copy by
    // them.
    ForgetMeasures();
    if (count <= 0) return 0;
    FontTableEntry* e = LockEntries();
    if (!e) return 0;
    measureOnLock = 0;
    HDC sdc = ScreenDC();
    HDC ic = PrinterIC();
    int sdpi = DeviceDpiY(sdc);
    HGDIOBJ first = SelectObject(sdc, GetStockObject(SYSTEM_FONT));
    for (int i = 0; i < count; ++i) {
        auto r = (FontRecord*)BlockLock(heap, e[i].record);
        if (!r) continue;
        LOGFONTA lf = r->half[kFontPrinter].lf;
        HDC pdc = ic ? ic : sdc;
        lf.lfHeight = kvconv::SizeToLogFontHeight(DeviceDpiY(pdc), e[i].size);
        HFONT f = CreateFontChecked(&lf);
        HGDIOBJ old = SelectObject(pdc, f);
        if (ic) {
            TEXTMETRICA tm;
            memset(&tm, 0, sizeof tm);
            GetTextMetricsA(ic, &tm);
            lf.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
            SelectObject(ic, old);
            if (f) DeleteObject(f);
            f = CreateFontChecked(&lf);
            SelectObject(ic, f);
        }
        r->half[kFontPrinter].lf = lf;
        MeasureFontWidths(pdc, r, kFontPrinter);
        GetTextFaceA(pdc, LF_FACESIZE, r->half[kFontScreen].lf.lfFaceName);
        // With no printer, old is the system font selected before the loop, or what the previous
        // round left, so the screen DC goes back to its original font instead.
        SelectObject(pdc, ic ? old : first);
        if (f) DeleteObject(f);
        // Records marked unadjusted keep their screen height, pitch and widths.
        if (!r->screenUnadjusted) {
            r->half[kFontScreen].lf.lfPitchAndFamily =
                ScreenPitchFromPrinter(r->half[kFontPrinter].tm.tmPitchAndFamily);
            r->half[kFontScreen].lf.lfHeight = kvconv::SizeToLogFontHeight(sdpi, e[i].size);
            HFONT sf = CreateFontChecked(&r->half[kFontScreen].lf);
            SelectObject(sdc, sf);
            MeasureFontWidths(sdc, r, kFontScreen);
            SelectObject(sdc, first);
            if (sf) DeleteObject(sf);
        }
        BlockUnlock(heap, e[i].record);
    }
    SelectObject(sdc, first);
    ReleaseScreenDC(sdc);
    UnlockEntries();
    measureOnLock = 1;
    return 1;
}

// An atom number means something only in the process that made it. Each entry whose record can be
// locked gets a fresh atom from the face name in its printer half, which also gives it the
// reference that FontTableFree deletes. The former number is overwritten, not deleted.
int FontTable::FontTableRestoreAtoms() {
    if (count <= 0) return 0;
    FontTableEntry* e = LockEntries();
    if (!e) return 0;
    for (int i = 0; i < count; ++i) {
        auto r = (FontRecord*)BlockLock(heap, e[i].record);
        if (!r) continue;
        char name[LF_FACESIZE];
        memcpy(name, r->half[kFontPrinter].lf.lfFaceName, LF_FACESIZE);
        name[LF_FACESIZE - 1] = '\0';
        e[i].face = AddAtomA(name);
        BlockUnlock(heap, e[i].record);
    }
    UnlockEntries();
    return 1;
}

// Measures only the screen halves again, with their LOGFONTs as they stand. Heights, face names
// and the printer halves are not touched, unlike in FontTableRebuild.
int FontTable::FontTableRemeasure() {
    ForgetMeasures();
    if (count <= 0) return 0;
    FontTableEntry* e = LockEntries();
    if (!e) return 0;
    measureOnLock = 0;
    HDC sdc = ScreenDC();
    for (int i = 0; i < count; ++i) {
        auto r = (FontRecord*)BlockLock(heap, e[i].record);
        if (!r) continue;
        HFONT f = CreateFontChecked(&r->half[kFontScreen].lf);
        HGDIOBJ old = SelectObject(sdc, f);
        MeasureFontWidths(sdc, r, kFontScreen);
        SelectObject(sdc, old);
        if (f) DeleteObject(f);
        BlockUnlock(heap, e[i].record);
    }
    ReleaseScreenDC(sdc);
    UnlockEntries();
    measureOnLock = 1;
    return 1;
}
