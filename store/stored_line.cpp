// Stored-line insertion: the short form of a native block read line by line
// into the document at the caret, every read bounded by its block.
#include "store/stored_line.h"
#include <new>
#include <string.h>
#include <vector>
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/containers.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "store/measure.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/typing.h"
#include "store/view_link.h"

// Gives the caret line with a text block, making a 16-byte one when the line has none. The line is
// fetched from the cache again after the allocation and only then gets the block; the pointer from
// before is not used again. Returns null when the line or the memory cannot be had. The pointer is
// good only until the next cache or heap work, so callers ask anew before each insertion.
TextLine* CaretLineWithText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    TextLine* line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return nullptr;
    if (!line->text) {
        BlockHandle made = BlockReAllocRetry(window, ts, heap, 0, 16);
        line = LineCacheGet(ts, heap, inst, lb, lo);
        if (!made || !line) return nullptr;
        line->text = made;
    }
    return line;
}

// Puts one object at the caret as a run of its own with a single anchor byte in the text.
// PrepareCaretInsert makes the room and the run, the run at the caret column is then looked up and
// given the object, and the caret moves on by one. The object belongs to this function from the
// call on: callers don't free it when 0 comes back.
int InsertObjectRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t type, uint8_t anchor,
                    BlockHandle object) {
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    uint16_t column = inst->caretColumn;
    TextLine* line = CaretLineWithText(window, ts, inst, heap);
    if (line) line = GrowCaretLineForAnchor(window, ts, inst, heap);
    if (!line) {
        BlockFree(heap, object);
        return 0;
    }
    // Must be set before PrepareCaretInsert, as the run found afterwards has to be of this type.
    // InsertStoredLine puts the caller's kind back at its end.
    inst->caretItemKind = type;
    if (!PrepareCaretInsert(window, ts, inst, heap, line, 1)) {
        BlockFree(heap, object);
        return 0;
    }
    line = LineCacheGet(ts, heap, inst, lb, lo);
    uint16_t runStart = 0, rb = 0, ro = 0;
    // Looks up the run that covers the caret column after the room was made. An offset of 0 in ro
    // means that no run was found.
    if (line) FindStyleRun(ts, heap, line, column, &runStart, &rb, &ro);
    StyleRun* run = line && ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    bool ok = run && run->type == type;
    line = LineCacheGet(ts, heap, inst, lb, lo);
    // The type check comes before the anchor byte is written, so an object is not hung on a run of
    // another kind, where its handle would be read as something else.
    if (!ok || !line || !PutAnchorByte(heap, line, column, anchor)) {
        BlockFree(heap, object);
        return 0;
    }
    // Both caches are asked again here, since the line was fetched in between and the run pointer
    // from before may no longer be current.
    run = RunCacheGet(ts, heap, inst, rb, ro);
    if (!run) return 0;
    run->object = object;
    inst->caretColumn = (uint16_t)(column + 1);
    return 1;
}

namespace {

// The fixed head of a block: 2 bytes mark, 4 bytes line count, 4 bytes skipped and four font slots
// of 61 bytes, so 10 + 244 = 254.
constexpr uint32_t kHeaderBytes = 254;
// One used-flag byte followed by a LOGFONTA of 60 bytes.
constexpr uint32_t kSlotBytes = 61;
// Upper bound for the items of a line and for the segments of a line drawing, so that both loops
// end whatever the block says.
constexpr uint32_t kMaxItems = 0x10000;

// A bounded read position in a byte block. The rule is that at never passes size; code that moves
// at by hand has to compare with Left() first.
struct Cursor {
    const uint8_t* p;
    uint32_t size;
    uint32_t at;
    // Compares with the bytes left rather than with at + n, which could wrap for a large n. A
    // failed Take moves nothing and writes nothing; a null out skips the bytes.
    bool Take(void* out, uint32_t n) {
        if (n > size - at) return false;
        if (out) memcpy(out, p + at, n);
        at += n;
        return true;
    }
    uint32_t Left() const { return size - at; }
};

#pragma pack(push, 1)
// The stored structures are packed to one byte and copied straight from the block, so their sizes
// are the format. The assertions below catch a changed member before it shifts the reads that
// follow.
struct ShortLineHeader {
    uint16_t textLength;
    uint16_t unused;
    uint16_t flags;
};
// Head of an item. A next of 0 marks the last item of the line; other values are not followed, as
// items stand one after the other. Format, colour and length count for text items, while objects
// bring their own in the structure behind this one.
struct ShortItem {
    uint16_t unused;
    uint16_t next;
    uint8_t type;
    uint8_t format;
    uint8_t colour;
    uint16_t length;
};
// A nonzero segments says that at least one segment of 22 bytes follows.
struct ShortLineDrawing {
    uint8_t format, colour;
    uint16_t width;
    uint8_t above, below;
    uint16_t spare;
    uint32_t segments;
};
struct ShortPicture {
    uint8_t format, colour;
    uint16_t width;
    uint8_t above, below;
    uint8_t unused[4];
    uint16_t ownWidth, ownHeight;
    int16_t xOffset, yOffset;
};
// Followed by widthBytes * height * planes bytes of pixels. The members type and bits are read
// past but not used.
struct ShortBitmap {
    int32_t type, width, height, widthBytes;
    uint16_t planes, bitsPixel;
    uint32_t bits;
};
// The field's text is not in the block; its textLength bytes come from the separate text.
struct ShortField {
    uint8_t format, colour;
    uint16_t width;
    uint16_t textLength;
    uint8_t flags;
};
// The line drawing as kept in the heap. firstSegment holds the handle of the first segment block,
// or 0 for none.
struct DrawingRecord {
    uint8_t style, colour;
    uint16_t font;
    uint16_t width, above, below, spare;
    uint32_t firstSegment;
};
#pragma pack(pop)
static_assert(sizeof(ShortLineHeader) == 6, "short line header is 6 bytes");
static_assert(sizeof(ShortItem) == 9, "short item is 9 bytes");
static_assert(sizeof(ShortLineDrawing) == 12, "short line drawing is 12 bytes");
static_assert(sizeof(ShortPicture) == 18, "short picture is 18 bytes");
static_assert(sizeof(ShortBitmap) == 24, "bitmap header is 24 bytes");
static_assert(sizeof(ShortField) == 7, "short field is 7 bytes");
static_assert(sizeof(DrawingRecord) == 16, "line drawing record is 16 bytes");

// The end of the text proper. The permanent last line counts one byte more in UsedLen, which is
// taken off here: UsedLen 1 gives 0 there, but 1 on another line. UsedLen 0 stays 0 instead of
// wrapping to 65535.
uint16_t TextEndOf(BlockRef ref, const TextLine& line) {
    return (uint16_t)(line.UsedLen - (IsLastLine(ref.block, ref.offset) && line.UsedLen ? 1 : 0));
}

// Copies bytes into a new heap block that the caller owns. A length of 0 still gets a block of 1
// byte, so that a returned 0 always means failure, and in that case no block is left behind.
BlockHandle HeapCopy(PagedHeap* heap, const void* bytes, uint32_t n) {
    BlockHandle h = BlockAlloc(heap, n ? n : 1);
    if (!h) return 0;
    auto p = (uint8_t*)BlockLock(heap, h);
    if (!p) {
        BlockFree(heap, h);
        return 0;
    }
    memcpy(p, bytes, n);
    BlockUnlock(heap, h);
    return h;
}

// What the line reader carries from one stored line to the next. The two cursors advance side by
// side, block over structures and text over characters, so a line that leaves either at the wrong
// place spoils the lines after it. A slot left at 0 stands for font index 0.
struct Reader {
    HWND window;
    TextStore* ts;
    EditInstance* inst;
    PagedHeap* heap;
    const PrinterInfo* printer;
    Cursor block, text;
    uint16_t slots[4];
};

// The insertion format of an item or object: style bits, colour, the slot's
// font looked up with the style bits.
void TakeFormat(Reader* r, uint8_t format, uint8_t colour, bool convertColour) {
    // The low six bits of format are the style and the top two choose the slot: 0x85 gives style
    // 0x05 and slot 2.
    EditInstance* inst = r->inst;
    inst->insStyle = (uint8_t)(format & 0x3F);
    inst->insColor = colour;
    if (convertColour) MapOldColorIndex(&inst->insColor);
    // A colour index beyond the table falls back to entry 0, so that later lookups stay within the
    // table.
    if (inst->insColor >= inst->colorCount) inst->insColor = 0;
    // The lookup below gets no format of its own, so the slot's font has to stand in insFont
    // before the call. A failed lookup, or no font table, leaves font 0 and tells the parent, but
    // the insertion goes on.
    inst->insFont = r->slots[format >> 6];
    FontTable* fonts = r->ts->fontTable;
    uint16_t index = fonts ? fonts->FontTableLookup(nullptr, inst->insStyle, kFontDevicePrinter) : kFontFailed;
    if (index == kFontFailed || index == kFontNotFound) {
        index = 0;
        View().NotifyParent(r->window, LXN_FONTFAILED, inst);
    }
    inst->insFont = index;
}

// One stored line into the caret line at the caret column.
int InsertStoredLineItems(Reader* r, int lastLine) {
    EditInstance* inst = r->inst;
    TextStore* ts = r->ts;
    PagedHeap* heap = r->heap;
    ShortLineHeader S;
    if (!r->block.Take(&S, sizeof S)) return 0;
    BlockRef ref = inst->caretLine;
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, ref, &L)) return 0;
    // 3. A line without text takes the stored flags.
    if (!L.text || TextEndOf(ref, L) == 0) {
        uint16_t f = S.flags;
        if (lastLine && (L.flags & LineHardEnd)) f |= LineHardEnd;
        // Drops the bits 0x7040 of the stored flags. The ruler bit is then taken from the line as
        // it stands, because the stored ruler is attached only in step 9 and a bit without a list
        // must not be left in between.
        f &= 0x8FBF;
        f = (uint16_t)((f & ~LineHasRuler) | (L.flags & LineHasRuler) | LineDisplay);
        if (TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) l->flags = f;
    }
    // 4. Blanks up to a caret beyond the text.
    uint16_t end = TextEndOf(ref, L);
    // With the text ending at 9 and the caret at 12, three blanks go in. The caret is first set
    // back to 9, as the insertion works at the caret.
    if (inst->caretColumn > end) {
        uint16_t pad = (uint16_t)(inst->caretColumn - end);
        std::vector<uint8_t> blanks(pad, ' ');
        inst->caretColumn = end;
        TextLine* l = CaretLineWithText(r->window, ts, inst, heap);
        if (!l || !TextInsertBytes(r->window, ts, inst, heap, l, blanks.data(), pad, RunText)) return 0;
    }
    // 5. The stored ruler.
    std::vector<uint8_t> ruler;
    uint8_t rulerReserved = 0;
    // The ruler is read even if step 9 does not use it, since the items start right behind it. It
    // has a count byte, a reserved byte and 4 bytes a mark, so a count of 8 needs 32 bytes.
    if (S.flags & LineHasRuler) {
        uint8_t head[2];
        if (!r->block.Take(head, 2)) return 0;
        if ((uint32_t)head[0] * 4 > r->block.Left()) return 0;
        ruler.resize((size_t)head[0] * 4);
        r->block.Take(ruler.data(), (uint32_t)ruler.size());
        rulerReserved = head[1];
    }
    // 6. The items.
    bool markSeen = false, rulerWanted = true;
    uint32_t added = 0;
    for (uint32_t guard = 0;; ++guard) {
        if (guard >= kMaxItems) return 0;
        ShortItem item;
        if (!r->block.Take(&item, sizeof item)) return 0;
        if (item.type < RunLineDrawing) {
            TakeFormat(r, item.format, item.colour, true);
            uint16_t kind = item.type;
            if (kind == RunText2 && !markSeen) {
                kind = RunText;
                rulerWanted = false;
            }
            // Has to stand before bytes[0] is looked at and before the insertion, which both read
            // from the text block directly.
            if (item.length > r->text.Left()) return 0;
            const uint8_t* bytes = r->text.p + r->text.at;
            if (kind == RunTab && item.length && bytes[0] == AnchorColumnStart) markSeen = true;
            // The stored text length bounds what the items may add.
            added += item.length;
            if (added > S.textLength) return 0;
            if (item.length) {
                TextLine* l = CaretLineWithText(r->window, ts, inst, heap);
                if (!l || !TextInsertBytes(r->window, ts, inst, heap, l, bytes, item.length, kind)) return 0;
            }
            r->text.at += item.length;
        } else if (item.type == RunLineDrawing) {
            ShortLineDrawing d;
            if (!r->block.Take(&d, sizeof d)) return 0;
            if (++added > S.textLength) return 0;
            TakeFormat(r, d.format, d.colour, true);
            // Takes insColor, not the stored colour, so TakeFormat must have mapped and bounded it
            // first.
            DrawingRecord rec = {(uint8_t)(d.format & 0x3F), inst->insColor, r->slots[d.format >> 6], d.width,
                                 d.above, d.below, d.spare, 0};
            // Each segment linked in front of those read before it.
            for (uint32_t more = d.segments, k = 0; more; ++k) {
                uint8_t seg[22];
                if (k >= kMaxItems || !r->block.Take(seg, sizeof seg)) return 0;
                memcpy(&more, seg, 4);
                memcpy(seg, &rec.firstSegment, 4);
                BlockHandle h = HeapCopy(heap, seg, sizeof seg);
                if (!h) return 0;
                rec.firstSegment = h;
            }
            BlockHandle obj = HeapCopy(heap, &rec, sizeof rec);
            if (!obj || !InsertObjectRun(r->window, ts, inst, heap, RunLineDrawing, AnchorLineDrawing, obj)) return 0;
            // The stored text holds one byte for the object. It is skipped, as InsertObjectRun has
            // written the anchor itself.
            if (!r->text.Take(nullptr, 1)) return 0;
        } else if (item.type == RunPicture) {
            ShortPicture sp;
            ShortBitmap bm;
            if (!r->block.Take(&sp, sizeof sp) || !r->block.Take(&bm, sizeof bm)) return 0;
            if (++added > S.textLength) return 0;
            // Besides ruling out empty bitmaps, these limits keep the size below within 64 bits:
            // two positive 32-bit factors times at most 4 planes still fit.
            if (bm.width <= 0 || bm.height <= 0 || bm.widthBytes <= 0 || bm.planes == 0 || bm.planes > 4 ||
                bm.bitsPixel == 0 || bm.bitsPixel > 32)
                return 0;
            uint64_t bytes = (uint64_t)bm.widthBytes * bm.height * bm.planes;
            // The shortest row, rounded up to 16-bit words as CreateBitmap reads it: 10 pixels of
            // 4 bits are 40 bits, (40 + 15) / 16 = 3 words, 6 bytes. A smaller widthBytes would
            // let CreateBitmap read past the bytes counted.
            uint64_t least = ((uint64_t)bm.width * bm.bitsPixel + 15) / 16 * 2;
            if (bytes > r->block.Left() || (uint64_t)bm.widthBytes < least) return 0;
            const uint8_t* bits = r->block.p + r->block.at;
            r->block.at += (uint32_t)bytes;
            TakeFormat(r, sp.format, sp.colour, true);
            HBITMAP bitmap = CreateBitmap(bm.width, bm.height, bm.planes, bm.bitsPixel, bits);
            HGLOBAL dib = bitmap ? BitmapToDib(bitmap) : nullptr;
            // The bitmap is just a step on the way to the DIB and is deleted whether or not the
            // conversion worked.
            if (bitmap) DeleteObject(bitmap);
            if (!dib) return 0;
            if (!ts->handles) ts->handles = new (std::nothrow) HandleArray;
            uint32_t handle = (uint32_t)(uintptr_t)dib;
            // The document's handle array records the DIB. Until the insertion has succeeded, a
            // failure must free it here.
            if (!ts->handles || ts->handles->Insert(&handle) == kArrayNone) {
                GlobalFree(dib);
                return 0;
            }
            PictureObject pic;
            memset(&pic, 0, sizeof pic);
            pic.style = (uint8_t)(sp.format & 0x3F);
            pic.color = inst->insColor;
            pic.font = (int16_t)r->slots[sp.format >> 6];
            pic.width = sp.width;
            pic.above = sp.above;
            pic.below = sp.below;
            pic.dib = handle;
            pic.ownWidth = sp.ownWidth;
            pic.ownHeight = sp.ownHeight;
            pic.xOffset = sp.xOffset;
            pic.yOffset = sp.yOffset;
            BlockHandle obj = HeapCopy(heap, &pic, sizeof pic);
            if (!obj || !InsertObjectRun(r->window, ts, inst, heap, RunPicture, AnchorPicture, obj)) {
                // The handle leaves the array before the memory is freed, so the array never lists
                // a dead handle. The picture object itself is already dealt with by
                // InsertObjectRun.
                ts->handles->Remove(&handle);
                GlobalFree(dib);
                return 0;
            }
            if (!r->text.Take(nullptr, 1)) return 0;
        } else if (item.type >= kFirstFieldId) {
            // An input field: only ids the field numbering gives count as
            // fields; types 7 to 9 would stand for no field.
            ShortField sf;
            if (!r->block.Take(&sf, sizeof sf)) return 0;
            if (++added > S.textLength) return 0;
            if (sf.textLength > r->text.Left()) return 0;
            TakeFormat(r, sf.format, sf.colour, false);
            // Object and text share one heap block, the text directly behind the FieldObject. A
            // field of 5 characters thus moves the text cursor by 5 but adds only its one anchor
            // byte to the line.
            std::vector<uint8_t> rec(sizeof(FieldObject) + sf.textLength);
            FieldObject f;
            memset(&f, 0, sizeof f);
            f.style = (uint8_t)(sf.format & 0x3F);
            f.color = sf.colour;
            f.font = (int16_t)r->slots[sf.format >> 6];
            f.width = sf.width;
            f.textLen = sf.textLength;
            f.flags = sf.flags;
            f.lineCount = 1;
            memcpy(rec.data(), &f, sizeof f);
            r->text.Take(rec.data() + sizeof f, sf.textLength);
            // The field table must know the id for the run to stand as a field.
            bool known = false;
            uint32_t count = FieldEntryCount(ts, inst);
            // Searches the table from index 1 for the id. An unknown id is entered without a name
            // before the run is made.
            for (uint32_t i = 1; i < count && !known; ++i) known = FieldIdByIndex(ts, inst, nullptr, i) == item.type;
            if (!known && !FieldSetName(ts, inst, heap, nullptr, 0, item.type)) return 0;
            BlockHandle obj = HeapCopy(heap, rec.data(), (uint32_t)rec.size());
            if (!obj || !InsertObjectRun(r->window, ts, inst, heap, item.type, AnchorField, obj)) return 0;
        } else {
            // A reserved object or a field type without an id: not readable.
            return 0;
        }
        if (item.next == 0) break;
    }
    PoolCacheRelease(ts, heap);
    // 8. The text block's line ends.
    if (S.flags & LineHardEnd) {
        if (!r->text.Take(nullptr, 2)) return 0;
    }
    if (S.flags & LinePageBreak) {
        if (!r->text.Take(nullptr, 1)) return 0;
        inst->caretPage++;
    }
    // 9. The stored ruler as the line's list, a first-line indent after each
    // left indent.
    if ((S.flags & LineHasRuler) && rulerWanted) {
        uint32_t count = (uint32_t)ruler.size() / 4;
        uint32_t extra = 0;
        // A mark of kind 6 becomes two entries, itself and one of kind 9 at the same position.
        // Three marks with one of kind 6 make four entries. The total must fit the count byte,
        // hence the limit of 255.
        for (uint32_t i = 0; i < count; ++i) extra += ruler[4 * i + 2] == 6;
        if (count + extra > 255) return 0;
        std::vector<uint8_t> list(RulerListBytes(count + extra), 0);
        list[0] = (uint8_t)(count + extra);
        list[1] = rulerReserved;
        uint32_t dpi = r->printer && r->printer->dpiX ? r->printer->dpiX : 300;
        uint32_t k = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t pos;
            memcpy(&pos, &ruler[4 * i], 2);
            uint8_t kind = ruler[4 * i + 2];
            TabMarker m;
            memset(&m, 0, sizeof m);
            m.position = pos;
            // Converts printer dots to document units in 64 bits. At 300 dots and 1440 units to
            // the inch, position 600 gives 8640005 / 3000 = 2880.
            m.positionUnits = (int32_t)(((uint64_t)pos * inst->unitsPerInch * 10 + 5) / ((uint64_t)dpi * 10));
            m.kind = kind;
            memcpy(&list[2 + 10 * k++], &m, sizeof m);
            if (kind == 6) {
                m.kind = 9;
                memcpy(&list[2 + 10 * k++], &m, sizeof m);
            }
        }
        BlockHandle h = HeapCopy(heap, list.data(), (uint32_t)list.size());
        if (!h) return 0;
        TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!l) {
            BlockFree(heap, h);
            return 0;
        }
        // The old list is freed only now that the new one exists and the line is at hand, so a
        // failure above leaves the line's ruler as it was.
        if ((l->flags & LineHasRuler) && l->rulerList) BlockFree(heap, l->rulerList);
        l->rulerList = h;
        l->flags |= LineHasRuler;
    }
    if (TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset)) {
        // Keeps flag and list in step: a line without a list must not claim a ruler. The height is
        // worked out after this, when items and ruler are in place, and goes into the document
        // height.
        if (!l->rulerList) l->flags &= (uint16_t)~LineHasRuler;
        AddDocHeight(inst, CalcLineHeight(ts, inst, heap, l, 1));
    }
    PoolCacheRelease(ts, heap);
    return 1;
}

}  // namespace

// Checks the head, loads the four fonts and inserts the stored lines. One line goes straight in at
// the caret; for more, the caret line is split, the first goes to the head, the last in front of
// the tail's text and the others get new lines. The end position is returned, while the caret goes
// back to the start. A failure after the split does not take back what was already inserted.
int InsertStoredLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* given, const uint8_t* block, uint32_t size, const uint8_t* text,
                     uint32_t textSize, uint16_t* endColumn, uint32_t* endLine) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    Reader r = {window, ts, inst, heap, &info, Cursor{block, size, 0}, Cursor{text, textSize, 0}, {0, 0, 0, 0}};
    // 1.
    const uint16_t column = inst->caretColumn;
    const uint32_t lineNumber = inst->caretLineNumber;
    const uint8_t style = inst->insStyle, colour = inst->insColor;
    const uint16_t font = inst->insFont, kind = inst->caretItemKind;
    // The items overwrite the insertion format and item kind, so the exits after this work has
    // begun go through here.
    auto restore = [&]() {
        inst->insStyle = style;
        inst->insColor = colour;
        inst->insFont = font;
        inst->caretItemKind = kind;
        PoolCacheRelease(ts, heap);
    };
    uint16_t mark = 0xFFFF;
    uint32_t lines = 0;
    if (!r.block.Take(&mark, 2) || mark != 0 || !r.block.Take(&lines, 4) || !r.block.Take(nullptr, 4)) return 0;
    // A line needs at least 6 + 9 = 15 bytes, so a block of 284 bytes can hold (284 - 254) / 15 =
    // 2 lines. The size test comes first, or the subtraction would wrap. It also ensures that the
    // four slot reads below succeed.
    if (size < kHeaderBytes || lines == 0 || lines > (size - kHeaderBytes) / (sizeof(ShortLineHeader) + sizeof(ShortItem)))
        return 0;
    // 3.
    FirstModificationStep(window, inst);
    // 4. The font slots.
    inst->insStyle = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t slot[kSlotBytes];
        r.block.Take(slot, kSlotBytes);
        if (slot[0] != 1 || !ts->fontTable) continue;
        CharFormat format;
        memset(&format, 0, sizeof format);
        memcpy(&format.lf, slot + 1, sizeof(LOGFONTA));
        // The face name comes from the block and may lack its end, so one is set before the
        // lookup.
        format.lf.lfFaceName[LF_FACESIZE - 1] = 0;
        uint16_t index = ts->fontTable->FontTableLookup(&format, 0, kFontDevicePrinter);
        if (index == kFontFailed || index == kFontNotFound) {
            index = 0;
            View().NotifyParent(window, LXN_FONTFAILED, inst);
        }
        r.slots[i] = index;
    }
    // The caller's format must be back before the lines go in, as blanks up to the caret are
    // inserted before an item sets its own.
    inst->insStyle = style;
    inst->insFont = font;
    // 5.
    if (lines == 1) {
        int ok = InsertStoredLineItems(&r, 1);
        *endColumn = inst->caretColumn;
        *endLine = lineNumber;
        // The end column had to be taken first, as this puts the caret back to the start.
        inst->caretColumn = column;
        restore();
        return ok;
    }
    // 6.
    if (!TextSplitLine(window, ts, inst, heap, sel, &info, 0, 1, 0, 1)) {
        restore();
        return 0;
    }
    TextLine tail;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &tail)) {
        restore();
        return 0;
    }
    // The split leaves the caret on the tail, and the line before it is the head. Both references
    // are kept, since the caret line changes from here on.
    BlockRef tailRef = inst->caretLine;
    BlockRef headRef = PrevRef(tail);
    uint32_t tailNumber = inst->caretLineNumber;
    *endColumn = 0;
    *endLine = tailNumber;
    inst->caretLine = headRef;
    inst->caretColumn = column;
    int ok = InsertStoredLineItems(&r, 0);
    for (uint32_t i = 1; ok && i + 1 < lines; ++i) {
        // Copies, because InsertLineAfter answers with the new line in them and tailRef is still
        // needed.
        uint16_t b = tailRef.block, o = tailRef.offset;
        if (!InsertLineAfter(window, ts, inst, heap, &b, &o, 0, LineDisplay | LineHardEnd)) {
            ok = 0;
            break;
        }
        ++tailNumber;
        inst->caretLine = BlockRef{b, o};
        inst->caretColumn = 0;
        ok = InsertStoredLineItems(&r, 0);
    }
    if (ok) {
        ShortLineHeader last = {0, 0, 0};
        // Only looks at the header without moving the cursor, as InsertStoredLineItems reads it
        // again. A last line without text, or a block that ends here, adds nothing and the end is
        // column 0 of the tail.
        if (r.block.Left() >= sizeof last) memcpy(&last, r.block.p + r.block.at, sizeof last);
        inst->caretLine = tailRef;
        inst->caretColumn = 0;
        if (last.textLength > 0) ok = InsertStoredLineItems(&r, 1);
        *endColumn = inst->caretColumn;
        *endLine = tailNumber;
        // Loaded afresh: lines may have been added since the split, so the earlier copy can name
        // the wrong line before the tail.
        TextLine t;
        if (ok && LoadLineCopy(ts, heap, inst, tailRef, &t)) {
            BlockRef before = PrevRef(t);
            if (TextLine* b = LineCacheGet(ts, heap, inst, before.block, before.offset))
                b->flags &= (uint16_t)~LinePageBreak;
        }
    }
    // The caret at the start of the inserted text.
    inst->caretLine = headRef;
    inst->caretLineNumber = lineNumber;
    inst->caretColumn = column;
    restore();
    return ok;
}
