// The older native document bodies (versions 1.0 to 1.13).
#include "files/native_older.h"
#include <string.h>
#include <vector>
#include "editor/notify.h"
#include "files/native_read_state.h"
#include "files/native_records.h"
#include "files/plain_text.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/containers.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/line_fit.h"
#include "store/lx_notify_codes.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/typing.h"

namespace {

// Upper limit, 64 MiB, on the bits gathered for one bitmap across its pieces.
constexpr uint32_t kMaxBitmapBytes = 0x4000000;

uint32_t Minor(const NativeReadState* r) { return NativeMinor(r->version); }
uint32_t Release(const NativeReadState* r) { return NativeRelease(r->version); }
// Version below major.minor with the release byte below release.
bool Before(const NativeReadState* r, uint32_t minor, uint32_t release) {
    // The major number is not looked at. Before(r, 10, 'b') holds for any minor up to 9 and for
    // minor 10 with release 'a', but not for minor 10 with 'b'.
    return Minor(r) < minor || (Minor(r) == minor && Release(r) < release);
}

// Converts a length from the file's printer resolution to the present one: 100 at 300 dots becomes
// 200 at 600. The product is formed in 64 bits so that it cannot overflow, the division truncates
// toward zero, and an unknown (zero) resolution leaves the value alone.
int32_t Scale(int32_t v, uint16_t to, uint16_t from) {
    if (!to || !from || to == from) return v;
    return (int32_t)((int64_t)v * to / from);
}

// Lives for one LoadDocumentBody call. The slots hold font indices for the early runs, which name
// a font by two bits; a slot whose record never came stays at index 0. The mark is carried from
// one line's end record to the start of the next line.
struct OlderState {
    uint16_t slots[4] = {0, 0, 0, 0};
    // Soft-break blank: 0 none, 'A' or 'B' (see MarkLineEnd).
    char mark = 0;
    BlockRef marked = {0, 0};
};

// The font of a slot looked up again with other style bits.
uint16_t SlotFont(NativeReadState* r, OlderState& o, unsigned slot, uint8_t style) {
    // Style 0 needs no lookup and answers the slot's own font, as does a font whose metrics cannot
    // be had. A failed lookup notifies the parent and falls back to index 0, so the load goes on.
    uint16_t base = o.slots[slot & 3];
    FontTable* fonts = r->ts->fontTable;
    if (!fonts || !style) return base;
    CharFormat format;
    memset(&format, 0, sizeof format);
    if (!fonts->FontEntryGetMetrics(base, kFontPrinter, &format)) return base;
    uint16_t index = fonts->FontTableLookup(&format, style, kFontDevicePrinter);
    if (index == kFontFailed || index == kFontNotFound) {
        NotifyParent(r->window, LXN_FONTFAILED, r->inst);
        return 0;
    }
    return index;
}

int ReadSlotFont(NativeReadState* r, OlderState& o) {
    // The slot is the tag's distance from NT_OLDFONT0. A record too short for a LOGFONTA is
    // skipped and the slot keeps its earlier font.
    unsigned slot = r->tag - NT_OLDFONT0;
    if (r->length < sizeof(LOGFONTA)) return NativeSkip(r, r->length) ? 1 : 0;
    CharFormat format;
    memset(&format, 0, sizeof format);
    if (!NativeRead(r, &format.lf, sizeof format.lf) || !NativeSkip(r, r->length - sizeof format.lf)) return 0;
    // The face name comes from the file and may fill the whole array, so a terminator is forced
    // before the lookup.
    format.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    format.lf.lfHeight = Scale(format.lf.lfHeight, r->printerY, r->filePrinterY);
    format.lf.lfWidth = Scale(format.lf.lfWidth, r->printerX, r->filePrinterX);
    FontTable* fonts = r->ts->fontTable;
    uint16_t index = fonts ? fonts->FontTableLookup(&format, 0, kFontDevicePrinter) : kFontFailed;
    if (index == kFontFailed || index == kFontNotFound) {
        index = 0;
        NotifyParent(r->window, LXN_FONTFAILED, r->inst);
    }
    o.slots[slot] = index;
    r->inst->insStyle = 0;
    return 1;
}

int ReadOldPrinterFont(NativeReadState* r) {
    // The record is packed: a 2-byte size, the LOGFONTA and one style byte, 63 bytes in all. It is
    // read into a byte array and copied out in parts because a struct would have padding.
    const uint32_t need = 2 + sizeof(LOGFONTA) + 1;
    // The font count record has to come first, since the count bounds the fonts array. A font
    // record without it, or beyond the count, is skipped.
    if (!r->haveFontCount || r->fontsRead >= r->fontCount || r->length < need)
        return NativeSkip(r, r->length) ? 1 : 0;
    uint8_t bytes[need];
    if (!NativeRead(r, bytes, need) || !NativeSkip(r, r->length - need)) return 0;
    NativeFontMapEntry& e = r->fonts[r->fontsRead];
    memset(&e.printer, 0, sizeof e.printer);
    memcpy(&e.printer.size, bytes, 2);
    memcpy(&e.printer.lf, bytes + 2, sizeof(LOGFONTA));
    e.printer.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    e.style = bytes[need - 1];
    e.printer.lf.lfHeight = Scale(e.printer.lf.lfHeight, r->printerY, r->filePrinterY);
    e.printer.lf.lfWidth = Scale(e.printer.lf.lfWidth, r->printerX, r->filePrinterX);
    // In version 1.10 up to release 'a' the attributes are taken from the style byte instead of
    // the LOGFONTA: style 0x05 gives italic with weight 700. Width 0 lets GDI choose the width
    // from the height.
    if (Minor(r) == 10 && Release(r) <= 'a') {
        e.printer.lf.lfItalic = (e.style & 0x04) ? 1 : 0;
        e.printer.lf.lfUnderline = (e.style & 0x02) ? 1 : 0;
        e.printer.lf.lfStrikeOut = (e.style & 0x08) ? 1 : 0;
        e.printer.lf.lfWeight = (e.style & 0x01) ? 700 : 400;
        e.printer.lf.lfWidth = 0;
    }
    e.mapped = 0xFFFF;
    // Counted after the entry is filled, because the run readers check font numbers against
    // fontsRead.
    r->fontsRead++;
    return 1;
}

// Indices from before minor 9 are remapped first, and the range check then applies to the result.
// A colour outside the instance's table becomes 0.
uint8_t OldColor(NativeReadState* r, uint8_t color) {
    if (Minor(r) < 9) MapOldColorIndex(&color);
    return color < r->inst->colorCount ? color : 0;
}

// Reads the 9-byte run in either of two layouts. Up to minor 9, byte 5 packs slot and style, byte
// 6 is the colour and bytes 7-8 are the length. Later, bytes 1-2 are the length, 3 the style, 4
// the colour and 5-6 a font number.
int ReadOldRun(NativeReadState* r, OlderState& o) {
    uint8_t b[9] = {};
    if (r->length < 9) return NativeSkip(r, r->length) ? 1 : 0;
    if (!NativeRead(r, b, 9) || !NativeSkip(r, r->length - 9u)) return 0;
    uint16_t type = b[0];
    if (Minor(r) <= 9) {
        // The low six bits are the style and the top two the font slot: 0x85 means slot 2 with
        // style 0x05.
        uint8_t style = b[5] & 0x3F;
        uint16_t length;
        memcpy(&length, b + 7, 2);
        uint16_t font = SlotFont(r, o, b[5] >> 6, style);
        return NativeAddTextRun(r, type, length, style, OldColor(r, b[6]), font);
    }
    uint16_t length;
    int16_t font;
    memcpy(&length, b + 1, 2);
    memcpy(&font, b + 5, 2);
    // A font number that is negative or was never read is replaced by 0 before mapping.
    uint16_t mapped = MapStoredFont(r, (font < 0 || font >= (int16_t)r->fontsRead) ? 0 : (uint16_t)font);
    return NativeAddTextRun(r, type, length, b[3], OldColor(r, b[4]), mapped);
}

// Removes the first text byte of the current line (a numbering marker's anchor).
void DropFirstByte(NativeReadState* r) {
    TextLine line;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line) || !line.UsedLen || !line.text) return;
    if (auto t = (uint8_t*)BlockLock(r->heap, line.text)) {
        memmove(t, t + 1, line.UsedLen - 1u);
        BlockUnlock(r->heap, line.text);
    }
    line.UsedLen--;
    StoreLineCopy(r->ts, r->heap, r->inst, r->current, line);
}

// An older field object (0xC018) or object run (0xC041) widened to the
// 12-byte head; numbering markers become the line's kind and attached text.
int ReadOldField(NativeReadState* r, OlderState& o) {
    bool c018 = r->tag == NT_OLDFIELD;
    // The bytes ahead of the text depend on tag and version: 1 + 7 for 0xC018 up to minor 9, 1 + 9
    // for it later, and 2 + 9 for 0xC041. Since type starts at zero, a one-byte read still gives
    // the right value.
    uint32_t typeBytes = c018 ? 1 : 2;
    bool seven = c018 && Minor(r) <= 9;
    uint32_t headBytes = seven ? 7 : 9;
    if (r->length < typeBytes + headBytes) return NativeSkip(r, r->length) ? 1 : 0;
    uint16_t type = 0;
    if (!NativeRead(r, &type, typeBytes)) return 0;
    uint8_t h[9] = {};
    if (!NativeRead(r, h, headBytes)) return 0;
    uint32_t textRoom = r->length - typeBytes - headBytes;
    FieldObject f;
    memset(&f, 0, sizeof f);
    if (seven) {
        f.style = h[0] & 0x3F;
        f.color = OldColor(r, h[1]);
        memcpy(&f.width, h + 2, 2);
        memcpy(&f.textLen, h + 4, 2);
        f.flags = h[6];
        f.font = (int16_t)SlotFont(r, o, h[0] >> 6, f.style);
    } else {
        memcpy(&f, h, 8);
        f.flags = h[8];
        if (Minor(r) < 9) f.color = OldColor(r, f.color);
        else f.color = f.color < r->inst->colorCount ? f.color : 0;
        int16_t font = f.font;
        f.font = (int16_t)MapStoredFont(r, (font < 0 || font >= (int16_t)r->fontsRead) ? 0 : (uint16_t)font);
    }
    f.lineCount = 1;
    f.number = 0;
    // The stored text length is cut to what the record really holds, and bytes beyond it are
    // skipped, so the next record is found at its proper place.
    if (f.textLen > textRoom) f.textLen = (uint16_t)textRoom;
    // Room for the head is left in front of the text. The head is copied in later, once its fields
    // are settled.
    std::vector<uint8_t> object(sizeof f + f.textLen);
    if (!NativeRead(r, object.data() + sizeof f, f.textLen) || !NativeSkip(r, textRoom - f.textLen)) return 0;
    // Numbering markers.
    if (f.width == 0 && !(f.flags & FieldShowsData) && r->haveCurrent) {
        uint8_t kind = 0, level = 0;
        if (type == 8) kind = 1;
        else if (type == 9) kind = 3;
        else {
            uint8_t answered = (uint8_t)NumberingKindNone(&level);
            if (answered == 1 || answered == 4) kind = (f.flags & 0x10) ? 6 : answered;
        }
        if (kind) {
            TextLine line;
            if (!LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line)) return 0;
            line.kind = kind;
            line.level = level;
            if (f.textLen) {
                // The attached text is stored as a 4-byte length followed by the bytes, so three
                // characters take a 7-byte block. If the block cannot be had, the flag is cleared
                // and the line does not claim text it lacks.
                BlockHandle text = BlockReAllocRetry(r->window, r->ts, r->heap, line.paraText, 4u + f.textLen);
                if (auto p = text ? (uint8_t*)BlockLock(r->heap, text) : nullptr) {
                    uint32_t n = f.textLen;
                    memcpy(p, &n, 4);
                    memcpy(p + 4, object.data() + sizeof f, n);
                    BlockUnlock(r->heap, text);
                    line.paraText = text;
                    line.flags |= LineHasParaText;
                } else {
                    line.flags &= (uint16_t)~LineHasParaText;
                }
            }
            // The line must be stored before DropFirstByte, which loads its own copy and shortens
            // it. Storing this copy afterwards would bring back the old length.
            StoreLineCopy(r->ts, r->heap, r->inst, r->current, line);
            DropFirstByte(r);
            return 1;
        }
    }
    // Types below the field range that were not taken as markers are dropped: their bytes are
    // consumed and no run is added.
    if (type < RunFieldFirst) return 1;
    memcpy(object.data(), &f, sizeof f);
    auto fo = (FieldObject*)object.data();
    // For a field that shows its data, the text in the record becomes the stored data of that
    // field type.
    if (fo->flags & FieldShowsData) {
        if (!FieldSetName(r->ts, r->inst, r->heap, FieldOwnText(fo), fo->textLen, type)) return 0;
    }
    if (!(fo->flags & FieldShowsData) || (fo->flags & FieldWidthLimited))
        fo->width = (uint16_t)Scale(fo->width, r->printerX, r->filePrinterX);
    // Gives a field type that still has no data an empty entry before its run is added.
    if (!FieldDataHandle(r->ts, r->inst, type) && !FieldSetName(r->ts, r->inst, r->heap, nullptr, 0, type)) return 0;
    return NativeAddObjectRun(r, type, object.data(), (uint32_t)object.size());
}

// Notes how the line just read ends, for the soft-break blank.
void MarkLineEnd(NativeReadState* r, OlderState& o) {
    // Must run while the finished line is still r->current. It looks at lines that wrap softly:
    // "hello" ends in a word and gets 'A', "well-" gets no mark. 'B' is the same test made on the
    // byte before a closing column anchor.
    o.mark = 0;
    TextLine line;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line)) return;
    if (!line.UsedLen || !line.text || !(line.flags & LineContinues) || (line.flags & LineHardEnd)) return;
    auto t = (const uint8_t*)BlockLock(r->heap, line.text);
    if (!t) return;
    uint8_t lastByte = t[line.UsedLen - 1];
    if (lastByte > 0x20 && lastByte != '-') o.mark = 'A';
    else if (line.UsedLen > 2 && lastByte == AnchorColumnEnd && t[line.UsedLen - 2] > 0x20 && t[line.UsedLen - 2] != '-')
        o.mark = 'B';
    BlockUnlock(r->heap, line.text);
    o.marked = r->current;
}

// Puts the blank back at the end of the marked line when the new line's
// text begins a word.
void PutBackBlank(NativeReadState* r, OlderState& o) {
    char mark = o.mark;
    // Cleared before any early return, so a mark serves at most one following line.
    o.mark = 0;
    if (!mark) return;
    TextLine line, previous;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line) || !line.UsedLen || !line.text) return;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, o.marked, &previous)) return;
    auto t = (const uint8_t*)BlockLock(r->heap, line.text);
    if (!t) return;
    bool blank = false;
    uint16_t column = 0, type = RunText;
    if (mark == 'A') {
        // With "hello" marked and a new line starting "world", the blank goes to column 5 of the
        // marked line, right after its text.
        blank = t[0] >= 0x20 && t[0] != '-';
        column = previous.UsedLen;
    } else {
        // For a column the word begins after the opening anchor, so the byte behind the first such
        // anchor decides. The blank then goes in front of the marked line's closing anchor, hence
        // UsedLen - 1.
        for (uint16_t i = 0; i + 1 < line.UsedLen; ++i)
            if (t[i] == AnchorColumnStart) {
                blank = t[i + 1] >= 0x20 && t[i + 1] != '-';
                break;
            }
        column = previous.UsedLen ? (uint16_t)(previous.UsedLen - 1) : 0;
        type = RunText2;
    }
    BlockUnlock(r->heap, line.text);
    if (!blank) return;
    // The blank goes in through the typing primitive at the marked line.
    EditInstance* inst = r->inst;
    // The typing primitive is given a line and works with the instance's caret, so the caret is
    // moved to the marked line for the insertion and put back afterwards, also when the line could
    // not be fetched.
    BlockRef caret = inst->caretLine;
    uint16_t caretColumn = inst->caretColumn;
    inst->caretLine = o.marked;
    inst->caretColumn = column;
    if (TextLine* p = LineCacheGet(r->ts, r->heap, inst, o.marked.block, o.marked.offset)) {
        uint8_t space = ' ';
        ReaderEditState saved;
        ReaderEditBegin(inst, &saved);
        TextInsertBytes(r->window, r->ts, inst, r->heap, p, &space, 1, type);
        ReaderEditEnd(inst, &saved);
    }
    inst->caretLine = caret;
    inst->caretColumn = caretColumn;
}

int ReadOldLine(NativeReadState* r, OlderState& o) {
    uint16_t flags = 0;
    // What follows the 2-byte flag word is the line's text; a record of 10 bytes carries 8 of
    // text. A record under two bytes gives an empty line with no flags.
    uint16_t t = r->length >= 2 ? (uint16_t)(r->length - 2) : 0;
    // A line still open, because no line end record came, is closed before the new one begins.
    if (r->haveCurrent && !NativeEndLine(r)) return 0;
    if (r->length < 2) {
        if (!NativeSkip(r, r->length)) return 0;
    } else if (!NativeRead(r, &flags, 2)) {
        return 0;
    }
    if (r->tag == NT_OLDLINE && NativeMajor(r->version) == 1) {
        // Flag bits are dropped according to the version that wrote them. A line from 1.4 release
        // 'e' keeps LineHidden but loses LinePageStart and LineProtected.
        if (Before(r, 4, 'e')) flags &= (uint16_t)~LineHidden;
        if (Minor(r) < 5) flags &= (uint16_t)~LinePageStart;
        if (Minor(r) < 12 || (Minor(r) == 12 && Release(r) == ' ')) flags &= (uint16_t)~LineProtected;
        flags &= (uint16_t)~0x0040;
    }
    // The attached-text flag from the file is not taken over; ReadOldField sets it when it has
    // really stored a text for the line.
    flags &= (uint16_t)~(LineHasParaText | LineFlag2000);
    // A hard end wins over a continuation, so the two flags are not passed on together.
    // MarkLineEnd tests both.
    if (flags & LineHardEnd) flags &= (uint16_t)~LineContinues;
    bool midLine = r->firstLine && r->insert && r->inst->caretColumn > 0;
    // NativeBeginLine applies its own repairs for major 1 below minor 25 and
    // 28; they agree with the ones above.
    if (!NativeBeginLine(r, flags, t)) return 0;
    bool softBreaks = r->tag == NT_OLDLINE && Before(r, 10, 'b');
    // Comes after NativeBeginLine because PutBackBlank reads the new line's text through
    // r->current. Otherwise the mark is dropped, so it cannot reach a later line.
    if (softBreaks && !midLine) PutBackBlank(r, o);
    else o.mark = 0;
    return 1;
}

}  // namespace

// Reads a picture stored as a head, a BITMAP and its bits, turns the bits into a DIB and adds a
// picture run. A bitmap that cannot be used is left out and answers 1, so the load continues; 0 is
// for failed reads, a broken piece sequence, too many bits or a failed insertion.
int ReadOldBitmap(NativeReadState* r, bool eighteen) {
    bool split = r->tag == NT_OLDBITMAPSPLIT;
    uint16_t pieceTag = r->tag;
    uint32_t headBytes = eighteen ? 18 : 24;
    if (r->length < headBytes + sizeof(BITMAP)) return NativeSkip(r, r->length) ? 1 : 0;
    PictureObject pic;
    memset(&pic, 0, sizeof pic);
    uint8_t h[24] = {};
    if (!NativeRead(r, h, headBytes)) return 0;
    if (eighteen) {
        pic.style = h[0] & 0x3F;
        pic.color = h[1];
        memcpy(&pic.width, h + 2, 2);
        pic.above = h[4];
        pic.below = h[5];
        memcpy(&pic.ownWidth, h + 10, 2);
        memcpy(&pic.ownHeight, h + 12, 2);
        memcpy(&pic.xOffset, h + 14, 2);
        memcpy(&pic.yOffset, h + 16, 2);
    } else {
        memcpy(&pic, h, 24);
        pic.sizeMode = 0;
    }
    BITMAP bm;
    if (!NativeRead(r, &bm, sizeof bm)) return 0;
    uint64_t rowBytes = bm.bmWidthBytes > 0 ? (uint64_t)bm.bmWidthBytes : 0;
    // Bytes the header calls for: 16-byte rows, 10 high, in one plane need 160. Negative sizes
    // count as zero and a plane count of zero as one.
    uint64_t need = rowBytes * (bm.bmHeight > 0 ? (uint64_t)bm.bmHeight : 0) * (bm.bmPlanes ? bm.bmPlanes : 1);
    std::vector<uint8_t> bits;
    uint32_t inPiece = r->length - headBytes - sizeof bm;
    // The first record holds the head and the first bits. For the split tag a record of full piece
    // size means another follows, and a shorter one ends the bitmap. A following record with a
    // different tag fails the load. The limit is checked before the vector grows.
    for (;;) {
        if (bits.size() + inPiece > kMaxBitmapBytes) return 0;
        size_t at = bits.size();
        bits.resize(at + inPiece);
        if (!NativeRead(r, bits.data() + at, inPiece)) return 0;
        if (!split || r->length < kNativePieceMax) break;
        if (!NativeNextRecord(r) || r->tag != pieceTag) return 0;
        inPiece = r->length;
    }
    // Tested after all pieces are consumed, so leaving the picture out does not upset the record
    // sequence.
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || need == 0 || bits.size() < need || bm.bmBitsPixel == 0) return 1;
    HBITMAP bitmap = CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes ? bm.bmPlanes : 1, bm.bmBitsPixel, bits.data());
    if (!bitmap) return 1;
    HGLOBAL dib = BitmapToDib(bitmap);
    DeleteObject(bitmap);
    if (!dib) return 1;
    if (!r->ts->handles) r->ts->handles = new (std::nothrow) HandleArray;
    uint32_t handle = (uint32_t)(uintptr_t)dib;
    // Until the handle array has taken the DIB nothing else refers to it, so it is freed here when
    // the insertion fails.
    if (!r->ts->handles || r->ts->handles->Insert(&handle) == kArrayNone) {
        GlobalFree(dib);
        return 0;
    }
    pic.dib = handle;
    pic.metafile = 0;
    pic.color = pic.color < r->inst->colorCount ? pic.color : 0;
    int16_t font = pic.font;
    pic.font = (int16_t)MapStoredFont(r, (font < 0 || font >= (int16_t)r->fontsRead) ? 0 : (uint16_t)font);
    return NativeAddObjectRun(r, RunPicture, &pic, sizeof pic);
}

// Reads records until NT_END and hands each to the reader for its tag. A reader must consume
// exactly r->length bytes, also when it ignores the content, or the next record header would be
// read from the wrong place. On failure the load is aborted with 0x1FFFF: DOC_READERROR in the low
// word and a non-zero high word, the request to start over.
uint32_t LoadDocumentBody(NativeReadState* r) {
    OlderState o;
    for (;;) {
        if (!NativeNextRecord(r)) {
            NativeAbort(r);
            return 0x1FFFF;
        }
        int ok = 1;
        switch (r->tag) {
        case NT_END: return NativeFinish(r, true);
        case NT_PRINTERRES: {
            NativeResolution res = {};
            if (r->length < sizeof res) {
                ok = NativeSkip(r, r->length);
                break;
            }
            ok = NativeRead(r, &res, sizeof res) && NativeSkip(r, r->length - sizeof res);
            // A zero resolution keeps the value known so far. Fonts and field widths are scaled as
            // they are read, so this affects the records that come after it.
            if (res.x) r->filePrinterX = res.x;
            if (res.y) r->filePrinterY = res.y;
            break;
        }
        case NT_UNITS: {
            uint16_t u = 0;
            if (r->length < 2) {
                ok = NativeSkip(r, r->length);
                break;
            }
            ok = NativeRead(r, &u, 2) && NativeSkip(r, r->length - 2u);
            // Any other unit leaves the instance's setting unchanged.
            if (u == 1000 || u == 2540) r->inst->unitsPerInch = u;
            break;
        }
        case NT_PAGESETUP: ok = NativeReadPageSetup(r, Before(r, 4, 'f')); break;
        case NT_OLDFONT0:
        case NT_OLDFONT0 + 1:
        case NT_OLDFONT0 + 2:
        case NT_OLDFONT3: ok = ReadSlotFont(r, o); break;
        case NT_FONTCOUNT: ok = NativeReadFontCount(r); break;
        case NT_PRINTERFONT: ok = ReadOldPrinterFont(r); break;
        case NT_COLORS: ok = NativeReadColors(r); break;
        case NT_OLDFIELDDATA:
        case NT_OLDFIELDNAME:
        case NT_FIELDDATA:
        case NT_FIELDNAME:
            // ReadFieldRecordsOld answers 0 for success, the reverse of the other readers, hence
            // the comparison.
            if (r->flags & NR_NOFIELDS) ok = NativeSkip(r, r->length);
            else ok = ReadFieldRecordsOld(r) == 0;
            break;
        case NT_OLDLINE:
        case NT_LINE:
            if (r->tag == NT_OLDLINE && r->haveCurrent) {
                // The line before is complete: note how it ends.
                ok = 1;
            }
            ok = ReadOldLine(r, o);
            break;
        case NT_OLDRUN: ok = ReadOldRun(r, o); break;
        case NT_TEXTRUN: {
            // The struct is read whole, so a shorter record is skipped. Font and colour get the
            // same fallback to 0 as in the older runs.
            if (r->length < sizeof(NativeTextRun)) {
                ok = NativeSkip(r, r->length);
                break;
            }
            NativeTextRun run;
            ok = NativeRead(r, &run, sizeof run) && NativeSkip(r, r->length - sizeof run);
            if (ok) {
                int16_t font = run.font;
                uint16_t mapped =
                    MapStoredFont(r, (font < 0 || font >= (int16_t)r->fontsRead) ? 0 : (uint16_t)font);
                ok = NativeAddTextRun(r, run.type, run.length, run.style,
                                      run.color < r->inst->colorCount ? run.color : 0, mapped);
            }
            break;
        }
        case NT_OLDFIELD:
        case NT_OBJECTRUN: ok = ReadOldField(r, o); break;
        case NT_OLDBITMAP:
        case NT_OLDBITMAPSPLIT: ok = ReadOldBitmap(r, Minor(r) <= 9); break;
        case NT_TABLIST: ok = NativeReadTabList(r, true); break;
        case NT_LINEEND: {
            bool soft = Before(r, 10, 'b');
            BlockRef line = r->current;
            bool had = r->haveCurrent;
            ok = NativeSkip(r, r->length);
            if (ok && had && soft) {
                // MarkLineEnd needs the finished line as the current one, so this happens before
                // NativeEndLine closes it.
                r->current = line;
                MarkLineEnd(r, o);
            }
            if (ok) ok = NativeEndLine(r);
            break;
        }
        default:
            // Tags with no reader here are skipped by their length, so unknown records do not stop
            // the load.
            if (r->tag >= NT_INFO0 && r->tag <= NT_INFO8) ok = NativeReadInfo(r);
            else ok = NativeSkip(r, r->length);
            break;
        }
        if (!ok) {
            NativeAbort(r);
            return 0x1FFFF;
        }
    }
}
