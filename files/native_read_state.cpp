// The steps of a native document read. Every count and length taken from the file is
// checked against what the record and the stream still hold, so that a
// damaged or hostile document never makes the reader read or write past a
// block; a document that fails part-way is left sound (lines and runs that
// agree) for the load command to discard.
#include "files/native_read_state.h"
#include <stdlib.h>
#include <string.h>
#include <string>
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/view_settings.h"
#include "files/native_records.h"
#include "files/plain_text.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/containers.h"
#include "store/conversions.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

constexpr uint16_t kBufferSize = 4096;
// Upper bound on the steps of a walk over a run chain, so that a chain linked back on itself ends
// the walk and does not hang the reader.
constexpr uint32_t kMaxChain = 0x10000;
// A line's text never grows past this many bytes when lines are joined.
constexpr uint32_t kMaxJoinedLine = 0xFFF0;
// Largest picture accepted, 268435456 bytes. It is tested before the block is allocated, so a
// false size in a record cannot ask for more than that.
constexpr uint32_t kMaxPicture = 0x10000000;


// Looks the line up through the line cache. The callers fetch the line again after runs have been
// freed or linked and do not hold on to the pointer.
TextLine* LineAt(NativeReadState* r, BlockRef ref) { return LineCacheGet(r->ts, r->heap, r->inst, ref.block, ref.offset); }

}  // namespace

// Carries a length from the file's printer resolution to the present one. The product is formed in
// 64 bits so it cannot overflow before the division, and the result is cut toward zero: 7 from 300
// to 200 gives 4. When either resolution is 0 there is no ratio to use and the value stays as
// stored.
int32_t NativeScale(int32_t v, uint16_t to, uint16_t from) {
    if (!to || !from || to == from) return v;
    return (int32_t)((int64_t)v * to / from);
}

namespace {

// Divides to the nearest whole number, halves away from zero, by working on the absolute values
// and putting the sign back: 7 / 2 is (14 + 2) / 4 = 4, and -7 / 2 is -4. A divisor of 0 gives 0.
int32_t RoundDiv(int64_t a, int64_t b) {
    if (b == 0) return 0;
    bool negative = (a < 0) != (b < 0);
    int64_t q = ((a < 0 ? -a : a) * 2 + (b < 0 ? -b : b)) / (2 * (b < 0 ? -b : b));
    return (int32_t)(negative ? -q : q);
}

// Gives the address of the handle field for an info text, not the handle itself, so that StoreInfo
// can free the old block and put the new one in its place. The index is not checked here; it has
// to be one of the three special cases or a valid place in docInfo.
BlockHandle* InfoSlot(EditInstance* inst, unsigned i) {
    static_assert(sizeof(HGLOBAL) == sizeof(BlockHandle), "stamp blocks are kept in handle fields");
    switch (i) {
    case 6: return (BlockHandle*)&inst->creationStamp;
    case 7: return (BlockHandle*)&inst->saveStamp;
    case 8: return &inst->docInfo[kDocInfoPrintTime];
    default: return &inst->docInfo[i];
    }
}

// The font of a stored LOGFONT in file form.
}  // namespace

// The copy into lfItalic runs on past that field: f.rest holds the byte-sized LOGFONT members and
// the face name in one piece, so the order of those members matters. The last byte of the name is
// then set to 0, because a name from the file may fill all its bytes without a terminator.
void NativeFontFromForm(const NativeFontForm& f, CharFormat* out) {
    memset(out, 0, sizeof *out);
    out->size = (uint16_t)f.size;
    out->lf.lfHeight = f.height;
    out->lf.lfWidth = f.width;
    out->lf.lfEscapement = f.escapement;
    out->lf.lfOrientation = f.orientation;
    out->lf.lfWeight = f.weight;
    memcpy(&out->lf.lfItalic, f.rest, sizeof f.rest);
    out->lf.lfFaceName[LF_FACESIZE - 1] = 0;
}

namespace {

// Length in bytes an object run stands for in its line.
uint32_t RunCover(const StyleRun& run) { return run.type >= RunLineDrawing ? 1 : run.wStyleLen; }

// Makes the line's runs cover its text exactly: a missing tail becomes a
// text run in the last run's format, runs past the text are cut or dropped.
void FitRunsToText(NativeReadState* r, BlockRef ref) {
    TextLine* line = LineAt(r, ref);
    if (!line) return;
    uint32_t text = line->UsedLen;
    uint32_t covered = 0;
    // pb and po name the last run kept, rb and ro the one being looked at. While atHead is true no
    // run has been kept, and a free or a link then has to work on the head of the chain.
    uint16_t pb = 0, po = 0, rb = line->firstRunBlock, ro = line->firstRunOffset;
    bool atHead = true;
    for (uint32_t guard = 0; ro && guard < kMaxChain; ++guard) {
        StyleRun* run = RunCacheGet(r->ts, r->heap, r->inst, rb, ro);
        if (!run) break;
        uint32_t cover = RunCover(*run);
        // For a text of 10 bytes with runs of 4 and 8, the second run would reach 12, so it is cut
        // to 6 and what follows is freed. When the runs already cover the text exactly, this run
        // itself goes too. A run of length 0 at the end does not pass the limit and stays.
        if (covered + cover > text) {
            if (run->type < RunLineDrawing && covered < text) {
                run->wStyleLen = (uint16_t)(text - covered);
                covered = text;
                pb = rb;
                po = ro;
                atHead = false;
                rb = run->nextBlock;
                ro = run->nextOffset;
            }
            // Everything from (rb, ro) on goes.
            for (uint32_t g = 0; ro && g < kMaxChain; ++g) {
                // The line is looked up again on every turn, and the link to the next run is read
                // before the free, since the slot cannot be relied on afterwards. pb and po do not
                // move: each run freed is the one that follows the last kept run.
                line = LineAt(r, ref);
                if (!line) return;
                StyleRun* gone = RunCacheGet(r->ts, r->heap, r->inst, rb, ro);
                if (!gone) return;
                uint16_t nb = gone->nextBlock, no = gone->nextOffset;
                StyleRunFree(r->ts, r->heap, line, pb, po, atHead ? 1 : 0);
                rb = nb;
                ro = no;
            }
            // The kept runs now cover the text exactly, so the step for a missing tail below has
            // nothing to add.
            break;
        }
        covered += cover;
        pb = rb;
        po = ro;
        atHead = false;
        rb = run->nextBlock;
        ro = run->nextOffset;
    }
    // With a text of 10 bytes and runs that cover 4, one run of 6 is linked after the last one. It
    // gets style, colour and font 0, whatever the run before it holds. An empty text needs no tail
    // and gets no run here, which is why NativeEndLine gives a line its first run beforehand.
    if (covered < text) {
        line = LineAt(r, ref);
        if (!line) return;
        uint16_t nb, no;
        if (!StyleRunLink(r->window, r->ts, r->inst, r->heap, line, pb, po, pb, po, &nb, &no, atHead ? 1 : 0)) return;
        if (StyleRun* run = RunCacheGet(r->ts, r->heap, r->inst, nb, no)) {
            run->type = RunText;
            run->wStyleLen = (uint16_t)(text - covered);
            run->style = 0;
            run->color = 0;
            run->font = 0;
        }
    }
}

// Appends a run slot after the current line's last run; null when none can be had.
StyleRun* LinkRun(NativeReadState* r) {
    TextLine* line = LineAt(r, r->current);
    if (!line) return nullptr;
    uint16_t nb, no;
    // While haveRun is false the slot becomes the head of the chain and lastRun carries no
    // meaning. NativeBeginLine clears haveRun for each new line, so that its runs are not hung on
    // those of the line before.
    if (!StyleRunLink(r->window, r->ts, r->inst, r->heap, line, r->current.block, r->current.offset,
                      r->lastRun.block, r->lastRun.offset, &nb, &no, r->haveRun ? 0 : 1))
        return nullptr;
    r->lastRun = BlockRef{nb, no};
    r->haveRun = true;
    return RunCacheGet(r->ts, r->heap, r->inst, nb, no);
}

}  // namespace

// Brings a colour index from the file into the range of the present table. With a colorCount of
// 16, index 15 stays and 16 becomes 0. The answer depends on the count at the time of the call, so
// a colour record has to be read before the runs that use it.
uint8_t NativeCheckedColor(NativeReadState* r, uint8_t color) { return color < r->inst->colorCount ? color : 0; }

// The index is taken signed because object heads hold it that way; a negative one, or one not
// below the number of fonts read so far, is treated as file font 0. That 0 still goes through the
// font map, so the result is an index of the editor's table and need not be 0.
uint16_t NativeCheckedFont(NativeReadState* r, int32_t font) {
    if (font < 0 || font >= (int32_t)r->fontsRead) font = 0;
    return MapStoredFont(r, (uint16_t)font);
}

namespace {

// Makes the last run added the current insertion format of the edit instance. These four fields
// are thus working values during a read; NativeAbort and NativeFinish put the saved ones back.
void AfterRun(NativeReadState* r, uint16_t type, uint8_t style, uint8_t color, uint16_t font) {
    r->inst->insStyle = style;
    r->inst->insColor = color;
    r->inst->insFont = font;
    r->inst->caretItemKind = type;
}

// A block of the record's remaining bytes, or of a split record's pieces
// collected up to size bytes. Null on a read failure or a lie.
}  // namespace

// The first piece is what the current record holds after headRead bytes. In a split record, a
// piece of kNativePieceMax bytes or more says that another record with the same tag follows, and a
// shorter one ends the chain. The pieces have to add up to exactly size. On success the caller
// owns the unlocked block. r->tag and r->length then describe the last piece, so a caller that
// needs the first values has to save them.
HGLOBAL NativeCollectPieces(NativeReadState* r, uint32_t headRead, uint32_t size, bool split, uint16_t pieceTag) {
    // The size comes from the file, so it is compared with the whole stream before anything is
    // allocated: a block larger than the stream could never be filled.
    if (size == 0 || size > kMaxPicture || size > r->streamSize) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    auto p = block ? (uint8_t*)GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return nullptr;
    }
    bool ok = true;
    uint32_t have = 0;
    uint32_t inPiece = r->length >= headRead ? r->length - headRead : 0;
    for (;;) {
        // have never exceeds size, so the subtraction cannot wrap. Testing have + inPiece against
        // size could.
        if (inPiece > size - have) {
            ok = false;
            break;
        }
        if (!NativeRead(r, p + have, inPiece)) {
            ok = false;
            break;
        }
        have += inPiece;
        // Data that ends exactly on a full piece still needs a record after it. An empty one will
        // do: it reads 0 bytes and, being short, ends the loop.
        if (!split || r->length < kNativePieceMax) break;
        if (!NativeNextRecord(r) || r->tag != pieceTag) {
            ok = false;
            break;
        }
        inPiece = r->length;
    }
    if (ok && have != size) ok = false;
    GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// Called for the short form alone. sizeMode is believed from version 1.22 on and cleared for files
// before that; the box, the metafile handle and the reserved fields are cleared whatever the
// version.
void ClearShortPictureFields(PictureObject* pic, uint32_t version) {
    if (version < NativeVersionOf(1, 22)) pic->sizeMode = 0;
    pic->metafile = 0;
    pic->boxLeft = pic->boxTop = pic->boxRight = pic->boxBottom = 0;
    pic->reserved[0] = pic->reserved[1] = 0;
}

// A picture run of record 0xC04F/0xC050 or 0xC048/0xC049.
int NativeReadPicture(NativeReadState* r) {
    bool metafile = r->tag == NT_METAFILE || r->tag == NT_METAFILESPLIT;
    bool split = r->tag == NT_METAFILESPLIT || r->tag == NT_DIBSPLIT;
    // Only bitmap records have a short form, in files up to version 1.27. Metafile records carry
    // the full object in every version, and so do bitmaps when the version is 0.
    bool shortForm = !metafile && r->version <= NativeVersionOf(1, 27) && r->version != 0;
    // Reading the next piece overwrites r->tag, so the tag that all the pieces must share is kept
    // here.
    uint16_t pieceTag = r->tag;
    uint32_t objectBytes = shortForm ? kShortPictureObject : sizeof(PictureObject);
    // A record too short for its head is skipped and counts as success: the picture is lost and
    // the rest of the document still loads. 0 is kept for failures that end the read, and the
    // later returns follow the same split.
    if (r->length < objectBytes + 4) return NativeSkip(r, r->length) ? 1 : 0;
    PictureObject pic;
    memset(&pic, 0, sizeof pic);
    uint32_t size = 0;
    if (!NativeRead(r, &pic, objectBytes) || !NativeRead(r, &size, 4)) return 0;
    if (shortForm) ClearShortPictureFields(&pic, r->version);
    // Handles stored in a file mean nothing in this process. They are cleared in both forms, and
    // just one is set again below, to the object made here.
    pic.dib = 0;
    pic.metafile = 0;
    uint32_t headRead = objectBytes + 4;
    HGLOBAL block = nullptr;
    if (metafile) {
        uint32_t m = split ? size : r->length - headRead;
        if (!split && m != size && size) m = m < size ? m : size;
        block = NativeCollectPieces(r, headRead, m, split, pieceTag);
        if (!block) return split ? 0 : (NativeSkip(r, 0), 0);
        HMETAFILE mf = nullptr;
        if (void* bits = GlobalLock(block)) {
            mf = SetMetaFileBitsEx((UINT)GlobalSize(block), (const BYTE*)bits);
            GlobalUnlock(block);
        }
        // The metafile holds its own copy of the bits, so the block can go whether or not the call
        // succeeded.
        GlobalFree(block);
        if (!mf) return 1;   // unusable bits: the picture is left out
        if (!r->ts->metaFiles) r->ts->metaFiles = new (std::nothrow) MetaFileArray;
        uint32_t handle = (uint32_t)(uintptr_t)mf;
        // Until the insert succeeds the metafile belongs to this function and has to be deleted on
        // failure; afterwards it belongs to the table. The table is created on first use, and a
        // failed creation is caught by the same test.
        if (!r->ts->metaFiles || r->ts->metaFiles->Insert(&handle) == kArrayNone) {
            DeleteMetaFile(mf);
            return 0;
        }
        pic.metafile = handle;
    } else {
        uint32_t d;
        if (split) {
            // The first piece starts with the bitmap's header: it gives the size.
            BITMAPINFOHEADER bi;
            // The whole header has to lie in the first piece, because the size of the block is
            // worked out from it before any other piece is read.
            if (r->length < headRead + sizeof bi || !NativeRead(r, &bi, sizeof bi)) return 0;
            if (bi.biSize < sizeof bi || bi.biSize > 0x10000) return 0;
            uint32_t image = bi.biSizeImage ? bi.biSizeImage : DibImageBytes(&bi);
            // The sum is formed in 64 bits, so that a huge image size cannot wrap to a small total
            // and pass the limit. A 40-byte header with a 1024-byte palette and a 10000-byte image
            // gives 11064. A biSizeImage of 0 is a legal value, and the image size is then
            // computed from the header.
            uint64_t total = (uint64_t)bi.biSize + DibPaletteSize(&bi) + image;
            if (total > kMaxPicture || total < sizeof bi) return 0;
            d = (uint32_t)total;
            block = GlobalAlloc(GMEM_MOVEABLE, d);
            auto p = block ? (uint8_t*)GlobalLock(block) : nullptr;
            if (!p) {
                if (block) GlobalFree(block);
                return 0;
            }
            // The header has already been taken from the stream, so it is put in by hand and
            // counted in have; the loop reads on from just behind it. The rule for when a further
            // piece follows is the one in NativeCollectPieces.
            memcpy(p, &bi, sizeof bi);
            uint32_t have = sizeof bi;
            uint32_t inPiece = r->length - headRead - sizeof bi;
            bool ok = true;
            for (;;) {
                if (inPiece > d - have || !NativeRead(r, p + have, inPiece)) {
                    ok = false;
                    break;
                }
                have += inPiece;
                if (r->length < kNativePieceMax) break;
                if (!NativeNextRecord(r) || r->tag != pieceTag) {
                    ok = false;
                    break;
                }
                inPiece = r->length;
            }
            GlobalUnlock(block);
            if (!ok || have != d) {
                GlobalFree(block);
                return 0;
            }
        } else {
            // An unsplit bitmap is whatever the record holds after its head; the stored size plays
            // no part. The length test at the top keeps this subtraction from going below zero.
            d = r->length - headRead;
            block = NativeCollectPieces(r, headRead, d, false, pieceTag);
            // A record without bitmap bytes just leaves the picture out. With bytes announced, a
            // null block means a failed read or allocation and ends the load.
            if (!block) return d == 0 ? 1 : 0;
            // A header that does not fit its block is not a bitmap.
            auto bi = (const BITMAPINFOHEADER*)GlobalLock(block);
            // The order of the tests matters: the block has to hold a full header before biSize is
            // looked at, and biSize has to fit in the block before the palette is added to it.
            bool sound = bi && d >= sizeof *bi && bi->biSize >= sizeof *bi && bi->biSize <= d &&
                         (uint64_t)bi->biSize + DibPaletteSize(bi) <= d;
            if (bi) GlobalUnlock(block);
            if (!sound) {
                GlobalFree(block);
                return 1;
            }
        }
        if (!r->ts->handles) r->ts->handles = new (std::nothrow) HandleArray;
        uint32_t handle = (uint32_t)(uintptr_t)block;
        if (!r->ts->handles || r->ts->handles->Insert(&handle) == kArrayNone) {
            GlobalFree(block);
            return 0;
        }
        pic.dib = handle;
    }
    // The object still holds the file's colour and font numbers. They are translated before the
    // object is copied into its run, since nothing in the run tells afterwards which table they
    // refer to.
    pic.color = NativeCheckedColor(r, pic.color);
    pic.font = (int16_t)NativeCheckedFont(r, pic.font);
    return NativeAddObjectRun(r, RunPicture, &pic, sizeof pic);
}

// An object run of record 0xC041, 0xC046 or 0xC053.
int NativeReadObjectRun(NativeReadState* r) {
    if (r->length < 2) return NativeSkip(r, r->length) ? 1 : 0;
    uint16_t type = 0;
    if (!NativeRead(r, &type, 2)) return 0;
    uint32_t rest = r->length - 2u;
    // The extra byte gives the vector real storage even when the record ends right after its type.
    std::vector<uint8_t> bytes(rest + 1, 0);
    if (!NativeRead(r, bytes.data(), rest)) return 0;
    // The stored type is not used for this record: its run is RunObject in every case.
    if (r->tag == NT_RESERVEDOBJECT) {
        if (rest < sizeof(FieldObject)) return 1;
        auto f = (FieldObject*)bytes.data();
        f->color = NativeCheckedColor(r, f->color);
        f->font = (int16_t)NativeCheckedFont(r, f->font);
        // Clears up to 4 bytes from offset 10, but none past the record: with 14 bytes or more it
        // clears 4, with 12 just 2. The size test above keeps rest at 12 or more, so the count
        // cannot wrap.
        memset(bytes.data() + 10, 0, rest >= 14 ? 4 : rest - 10);
        return NativeAddObjectRun(r, RunObject, bytes.data(), rest);
    }
    std::vector<uint8_t> object;
    if (r->tag == NT_OLDOBJECTRUN) {
        if (type < 10) {
            // Dropped, with the first byte of the line's text.
            TextLine* line = LineAt(r, r->current);
            if (line && line->UsedLen) {
                if (auto t = (uint8_t*)BlockLock(r->heap, line->text)) {
                    memmove(t, t + 1, line->UsedLen - 1u);
                    BlockUnlock(r->heap, line->text);
                }
                line = LineAt(r, r->current);
                if (line) line->UsedLen--;
            }
            return 1;
        }
        if (rest < sizeof(FieldObject)) return 1;
        object.assign(bytes.begin(), bytes.begin() + rest);
    } else {
        if (rest < kStoredObjectHead) return 1;
        // The stored 11-byte head becomes the 12-byte one.
        object.assign(sizeof(FieldObject) + (rest - kStoredObjectHead), 0);
        // With 31 bytes in the record, the 11-byte head goes to the front and the 20 bytes after
        // it go to offset 12, in an object of 32 bytes. Byte 11, which the file does not have,
        // keeps the 0 it was given.
        memcpy(object.data(), bytes.data(), kStoredObjectHead);
        memcpy(object.data() + sizeof(FieldObject), bytes.data() + kStoredObjectHead, rest - kStoredObjectHead);
    }
    auto f = (FieldObject*)object.data();
    uint16_t room = (uint16_t)(object.size() - sizeof(FieldObject));
    // The text length is held to what the record really brought, and the object is then cut to end
    // with its text. With 20 bytes behind the head, a length of 50 becomes 20, and a length of 5
    // leaves an object of 17 bytes.
    if (f->textLen > room) f->textLen = room;
    object.resize(sizeof(FieldObject) + f->textLen);
    f = (FieldObject*)object.data();
    f->color = NativeCheckedColor(r, f->color);
    f->font = (int16_t)NativeCheckedFont(r, f->font);
    // From RunFieldFirst on, the run type is itself the field's number in the field table. Widths
    // are in printer pixels and are scaled here; for a field that shows its data, that is done
    // only when its width is limited. Such a field also hands its own text to the table as its
    // name.
    if (type >= RunFieldFirst) {
        if (!(f->flags & FieldShowsData)) {
            f->width = (uint16_t)NativeScale(f->width, r->printerX, r->filePrinterX);
        } else {
            if (!FieldSetName(r->ts, r->inst, r->heap, FieldOwnText(f), f->textLen, type)) return 0;
            if (f->flags & FieldWidthLimited) f->width = (uint16_t)NativeScale(f->width, r->printerX, r->filePrinterX);
        }
        // A field the table does not know yet is added, so that every field
        // run names an entry.
        if (!FieldDataHandle(r->ts, r->inst, type) && !FieldSetName(r->ts, r->inst, r->heap, nullptr, 0, type))
            return 0;
    } else if (type != RunLineDrawing) {
        return 1;   // no object of another type is taken from this record
    }
    return NativeAddObjectRun(r, type, object.data(), (uint32_t)object.size());
}

namespace {

// The new block is allocated and filled before the old one is freed, so a failed allocation leaves
// the former text in place. One byte more than the text is taken for the terminator; an empty
// record gives a block with just that.
void StoreInfo(NativeReadState* r, unsigned index, const std::vector<char>& text) {
    BlockHandle* slot = InfoSlot(r->inst, index);
    BlockHandle h = BlockAlloc(r->heap, (uint32_t)text.size() + 1);
    char* p = h ? (char*)BlockLock(r->heap, h) : nullptr;
    if (!p) {
        if (h) BlockFree(r->heap, h);
        return;
    }
    memcpy(p, text.data(), text.size());
    p[text.size()] = 0;
    BlockUnlock(r->heap, h);
    if (*slot) BlockFree(r->heap, *slot);
    *slot = h;
}

// Joins the line before the caret line with the caret line, the way the
// Backspace key at column 0 does: the text and runs of the line before
// come first, and the joined line keeps its tab list, kind and format.
bool JoinWithCaretLine(NativeReadState* r, bool keepCaretFormat) {
    BlockRef c = r->inst->caretLine;
    // C is the caret line and P the line before it. Both are copies: a field changed here reaches
    // the document when StoreLineCopy writes it back near the end, while changes to the runs take
    // effect at once.
    TextLine C, P;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, c, &C)) return false;
    BlockRef p = PrevRef(C);
    if (IsLastLine(p.block, p.offset) || !LoadLineCopy(r->ts, r->heap, r->inst, p, &P)) return false;
    uint32_t total = (uint32_t)P.UsedLen + C.UsedLen;
    // UsedLen has 16 bits, so the sum is tested before it is stored. Lines of 40000 and 30000
    // bytes make 70000, which would be kept as 4464.
    if (total > kMaxJoinedLine) return false;
    if (P.UsedLen) {
        BlockHandle text = BlockReAllocRetry(r->window, r->ts, r->heap, C.text, total);
        if (!text) return false;
        auto to = (uint8_t*)BlockLock(r->heap, text);
        auto from = (const uint8_t*)BlockLock(r->heap, P.text);
        if (to && from) {
            // The caret line's text moves up before the other is copied in; the other order would
            // overwrite it. With P holding "ab" and C "cde", "cde" goes to offset 2 and then "ab"
            // to offset 0.
            memmove(to + P.UsedLen, to, C.UsedLen);
            memcpy(to, from, P.UsedLen);
        }
        if (from) BlockUnlock(r->heap, P.text);
        if (to) BlockUnlock(r->heap, text);
        if (!to || !from) return false;
        C.text = text;
    }
    // The run chains: P's first, then C's. A line part that holds no text
    // and only an empty run adds nothing: its run goes, so that the joined
    // line keeps the format of the part that has one.
    auto lone = [&](const TextLine& l, uint32_t visible) {
        if (visible != 0 || !l.firstRunOffset) return false;
        StyleRun* first = RunCacheGet(r->ts, r->heap, r->inst, l.firstRunBlock, l.firstRunOffset);
        return first && first->nextOffset == 0 && first->type < RunLineDrawing && first->wStyleLen == 0;
    };
    // One byte at the end of the document's last line is not counted as visible, so a last line
    // with nothing but that byte is taken as empty.
    uint32_t cVisible = IsLastLine(c.block, c.offset) && C.UsedLen ? C.UsedLen - 1u : C.UsedLen;
    bool dropC = P.firstRunOffset && lone(C, cVisible);
    // At most one part gives up its run. When both are empty the caret line's run goes, and the
    // format of the line before stays.
    bool dropP = !dropC && C.firstRunOffset && lone(P, P.UsedLen);
    auto dropFirstRun = [&](BlockRef ref) {
        if (TextLine* line = LineAt(r, ref)) StyleRunFree(r->ts, r->heap, line, 0, 0, 1);
    };
    if (dropC) {
        dropFirstRun(c);
        // The free changes the stored line, not the copy. Without this the copy would later write
        // back a link to a run that no longer exists.
        C.firstRunBlock = C.firstRunOffset = 0;
    }
    if (dropP) {
        dropFirstRun(p);
        P.firstRunBlock = P.firstRunOffset = 0;
    }
    if (P.firstRunOffset) {
        uint16_t rb = P.firstRunBlock, ro = P.firstRunOffset;
        for (uint32_t guard = 0; guard < kMaxChain; ++guard) {
            StyleRun* run = RunCacheGet(r->ts, r->heap, r->inst, rb, ro);
            if (!run) return false;
            // An offset of 0 marks the end of a chain. The last run of P is linked to the first of
            // C, or to nothing when C's run was dropped above.
            if (!run->nextOffset) {
                run->nextBlock = C.firstRunBlock;
                run->nextOffset = C.firstRunOffset;
                break;
            }
            rb = run->nextBlock;
            ro = run->nextOffset;
        }
        C.firstRunBlock = P.firstRunBlock;
        C.firstRunOffset = P.firstRunOffset;
        // The chain now belongs to C alone. P gives up its link here, and its tab list and
        // attached text below, so that no block has two owners when P's line is freed.
        P.firstRunBlock = P.firstRunOffset = 0;
    }
    const uint16_t ends = LineContinues | LineHardEnd | LinePageBreak;
    if ((C.flags & LineHasRuler) && C.rulerList && C.rulerList != P.rulerList) BlockFree(r->heap, C.rulerList);
    C.rulerList = (P.flags & LineHasRuler) ? P.rulerList : 0;
    // The reader of current bodies gives the joined line the format of the
    // last line read; older bodies leave the caret line's alignment and
    // spacing as they were.
    const uint16_t kept = keepCaretFormat ? (uint16_t)(ends | LineAlignMask | LineSpacingMask) : ends;
    // The bits in kept come from the caret line and the others from P. LineDisplay is set in any
    // case. The ruler flag is then matched to whether there really is a list.
    C.flags = (uint16_t)((P.flags & ~kept) | (C.flags & kept) | LineDisplay);
    if (!C.rulerList) C.flags &= (uint16_t)~LineHasRuler;
    C.kind = P.kind;
    C.level = P.level;
    // The numbering's attached text goes with the kind.
    if (C.paraText && C.paraText != P.paraText) BlockFree(r->heap, C.paraText);
    C.paraText = (P.flags & LineHasParaText) ? P.paraText : 0;
    if (!C.paraText) {
        // An attached text that P holds without the flag for it is not taken over but freed.
        if (P.paraText) BlockFree(r->heap, P.paraText);
        C.flags &= (uint16_t)~LineHasParaText;
    }
    P.paraText = 0;
    C.UsedLen = (uint16_t)total;
    P.rulerList = 0;
    P.flags &= (uint16_t)~LineHasRuler;
    if (P.UsedLen) {
        BlockFree(r->heap, P.text);
        P.text = 0;
    }
    // Both copies have to be stored before the line is freed: the free works on the stored line,
    // which by then must no longer name the runs and blocks handed to C.
    if (!StoreLineCopy(r->ts, r->heap, r->inst, p, P) || !StoreLineCopy(r->ts, r->heap, r->inst, c, C)) return false;
    uint32_t height = TextLineFree(r->ts, r->heap, c.block, c.offset, nullptr);
    AddDocHeight(r->inst, -(int32_t)(height & 0xFFFF));
    if (DocLineCount(r->inst) > 1) DocLineCount(r->inst) -= 1;
    if (TextLine* line = LineAt(r, c)) AddDocHeight(r->inst, CalcLineHeight(r->ts, r->inst, r->heap, line, 0));
    return true;
}

}  // namespace

// ---- Record access.

bool NativeRead(NativeReadState* r, void* dest, uint32_t count) {
    auto out = (uint8_t*)dest;
    while (count) {
        // One call to the stream takes a 16-bit count, so a long read goes in pieces of at most
        // 32768 bytes: 70000 is read as 32768, 32768 and 4464. A count of 0 succeeds without
        // touching dest, which may then be null. After a failure dest may be partly filled.
        uint16_t piece = count > 0x8000 ? 0x8000 : (uint16_t)count;
        if (!DocStreamRead(&r->s, out, piece)) return false;
        out += piece;
        count -= piece;
    }
    return true;
}

// Skips by reading into a scratch buffer, so that a stream which ends too early is reported as a
// failure.
bool NativeSkip(NativeReadState* r, uint32_t count) {
    uint8_t scratch[512];
    while (count) {
        uint32_t piece = count > sizeof scratch ? sizeof scratch : count;
        if (!NativeRead(r, scratch, piece)) return false;
        count -= piece;
    }
    return true;
}

// The stream has to stand at the end of the previous record; whatever is left of it is not passed
// over here. The length counts the bytes after the head. On failure the old tag and length remain.
bool NativeNextRecord(NativeReadState* r) {
    NativeRecordHead h;
    if (!NativeRead(r, &h, sizeof h)) return false;
    r->tag = h.tag;
    r->length = h.length;
    return true;
}

// Fonts are looked up on first use and the answer is kept in the map, with 0xFFFF for "not asked
// yet". Entries start zeroed, so a slot that no font record has filled answers 0 at once. A failed
// lookup is also kept as 0, so the parent is told once for each font and not for each run.
uint16_t MapStoredFont(NativeReadState* r, uint16_t fileIndex) {
    if (fileIndex >= r->fonts.size()) return 0;
    NativeFontMapEntry& e = r->fonts[fileIndex];
    if (e.mapped != 0xFFFF) return e.mapped;
    FontTable* fonts = r->ts->fontTable;
    uint16_t index = kFontFailed;
    if (fonts) {
        CharFormat format = e.screenForm ? e.screen : e.printer;
        index = fonts->FontTableLookup(&format, e.style, e.screenForm ? kFontDeviceScreen : kFontDevicePrinter);
    }
    if (index == kFontFailed || index == kFontNotFound) {
        e.mapped = 0;
        NotifyParent(r->window, LXN_FONTFAILED, r->inst);
    } else {
        e.mapped = index;
    }
    return e.mapped;
}

// Starts a line whose t bytes of text come next in the stream. Lines go in just before the caret
// line, so they end up in file order. The runs and the tab list read afterwards attach to this
// line through r->current until NativeEndLine closes it. The first line of an insert inside a line
// takes another path, where flags and the expected kind are not used because the half line keeps
// its own.
int NativeBeginLine(NativeReadState* r, uint16_t flags, uint16_t t) {
    EditInstance* inst = r->inst;
    if (r->firstLine && r->insert && inst->caretColumn > 0) {
        // The first line of an insert in the middle of a line goes on the
        // first half of the caret line, split at the caret.
        r->firstLine = false;
        // The column is noted before the split. NativeFinish also takes a non-zero splitColumn as
        // a sign that something was built, even when no whole line was added.
        r->splitColumn = inst->caretColumn;
        if (!ReaderSplitLine(r->window, r->ts, inst, r->heap, r->sel, r->printer, 1, 1)) return 0;
        TextLine caret;
        if (!LoadLineCopy(r->ts, r->heap, inst, inst->caretLine, &caret)) return 0;
        r->current = PrevRef(caret);
        TextLine half;
        if (!LoadLineCopy(r->ts, r->heap, inst, r->current, &half)) return 0;
        // The caret may stand past the end of the text. With 5 bytes of text and the caret at
        // column 8, 3 spaces are put between the old text and the new.
        uint32_t pad = half.UsedLen < r->splitColumn ? r->splitColumn - half.UsedLen : 0;
        uint32_t total = (uint32_t)half.UsedLen + pad + t;
        if (total > kMaxJoinedLine) return 0;
        BlockHandle text = BlockReAllocRetry(r->window, r->ts, r->heap, half.text, total);
        if (!text) return 0;
        auto p = (uint8_t*)BlockLock(r->heap, text);
        if (!p) return 0;
        memset(p + half.UsedLen, ' ', pad);
        bool ok = NativeRead(r, p + half.UsedLen + pad, t);
        BlockUnlock(r->heap, text);
        // The half line is stored even when the read of its text failed, because the block may
        // have moved and the old handle must not stay in the document. The failure is returned at
        // the end.
        half.text = text;
        half.UsedLen = (uint16_t)total;
        // The last run of the first half (walked to) takes the padding.
        r->haveRun = false;
        uint16_t rb = half.firstRunBlock, ro = half.firstRunOffset;
        StyleRun* lastRun = nullptr;
        for (uint32_t guard = 0; ro && guard < kMaxChain; ++guard) {
            StyleRun* run = RunCacheGet(r->ts, r->heap, inst, rb, ro);
            if (!run) break;
            r->lastRun = BlockRef{rb, ro};
            r->haveRun = true;
            lastRun = run;
            rb = run->nextBlock;
            ro = run->nextOffset;
        }
        if (lastRun && pad && lastRun->type < RunLineDrawing) lastRun->wStyleLen = (uint16_t)(lastRun->wStyleLen + pad);
        if (!StoreLineCopy(r->ts, r->heap, inst, r->current, half)) return 0;
        r->haveCurrent = true;
        return ok ? 1 : 0;
    }
    r->firstLine = false;
    uint16_t nb, no;
    BlockRef caret = inst->caretLine;
    if (!TextLineInsertBefore(r->window, r->ts, inst, r->heap, caret.block, caret.offset, caret.block, caret.offset,
                              &nb, &no))
        return 0;
    DocLineCount(inst) += 1;
    inst->caretLineNumber += 1;
    // NativeFinish works out the caret's line number from linesAdded, so the count has to rise for
    // every line inserted here.
    r->linesAdded++;
    r->current = BlockRef{nb, no};
    r->haveCurrent = true;
    r->haveRun = false;
    TextLine line;
    if (!LoadLineCopy(r->ts, r->heap, inst, r->current, &line)) return 0;
    line.UsedLen = 0;
    line.ascent = line.descent = 0;
    line.firstRunBlock = line.firstRunOffset = 0;
    // The handles start at 0, so that the new line owns nothing but the blocks allocated for it
    // below.
    line.rulerList = line.text = line.paraText = 0;
    line.reserved = 0;
    line.level = 0;
    line.kind = r->nextKind;
    if (NativeMajor(r->version) == 1) {
        // Older files need their flags adjusted: before 1.25 LineFlag2000 is dropped, and before
        // 1.28 a line with a hard end cannot also continue.
        if (NativeMinor(r->version) < 25) flags &= (uint16_t)~LineFlag2000;
        if (NativeMinor(r->version) < 28 && (flags & LineHardEnd)) flags &= (uint16_t)~LineContinues;
    }
    // No attached text is read here, and the flag must not stand without its block.
    flags &= (uint16_t)~LineHasParaText;
    line.flags = flags;
    bool ok = true;
    if (t) {
        line.text = BlockReAllocRetry(r->window, r->ts, r->heap, 0, t);
        auto p = line.text ? (uint8_t*)BlockLock(r->heap, line.text) : nullptr;
        if (p) {
            ok = NativeRead(r, p, t);
            BlockUnlock(r->heap, line.text);
            line.UsedLen = t;
        } else {
            ok = false;
        }
    }
    if (flags & LineHasRuler) {
        if (r->haveTabs && !r->lastTabs.empty()) {
            // Each line gets its own copy of the last tab list read, since a line's list is freed
            // on its own. If there has been no list, or no memory for one, the flag is removed.
            line.rulerList = BlockReAllocRetry(r->window, r->ts, r->heap, 0, (uint32_t)r->lastTabs.size());
            if (auto p = line.rulerList ? BlockLock(r->heap, line.rulerList) : nullptr) {
                memcpy(p, r->lastTabs.data(), r->lastTabs.size());
                BlockUnlock(r->heap, line.rulerList);
            }
        }
        if (!line.rulerList) line.flags &= (uint16_t)~LineHasRuler;
    }
    // A line that carries both page flags counts once.
    if (flags & (LinePageBreak | LinePageStart)) inst->pageCount++;
    if (!StoreLineCopy(r->ts, r->heap, inst, r->current, line)) return 0;
    return ok ? 1 : 0;
}

namespace {

// The line before the one being ended closes the group: kind 8, or 5 when
// it was a group's last body line (7).
void CloseGroupOnPrevious(NativeReadState* r, const TextLine& line) {
    BlockRef p = PrevRef(line);
    if (IsLastLine(p.block, p.offset)) return;
    TextLine P;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, p, &P)) return;
    P.kind = (uint8_t)(P.kind == 7 ? 5 : 8);
    StoreLineCopy(r->ts, r->heap, r->inst, p, P);
}

bool LineHasRunType(NativeReadState* r, const TextLine& line, uint16_t type) {
    uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
    for (uint32_t guard = 0; ro && guard < kMaxChain; ++guard) {
        StyleRun* run = RunCacheGet(r->ts, r->heap, r->inst, rb, ro);
        if (!run) return false;
        if (run->type == type) return true;
        rb = run->nextBlock;
        ro = run->nextOffset;
    }
    return false;
}

// A line of kind 4 after a line of kind 5 that holds a run of type 36: the
// two exchange everything but their links, and the line ended takes kind 2.
void RepairKind4(NativeReadState* r, const TextLine& line) {
    BlockRef p = PrevRef(line);
    if (IsLastLine(p.block, p.offset)) return;
    TextLine P;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, p, &P)) return;
    if (P.kind != 5 || !LineHasRunType(r, P, 36)) return;
    TextLine C = line;
    // Each copy takes the other's contents but keeps its own place in the chain. With both stored,
    // every text, run and list again belongs to exactly one line.
    TextLine newP = C, newC = P;
    newP.nextBlock = P.nextBlock;
    newP.nextOffset = P.nextOffset;
    newP.prevBlock = P.prevBlock;
    newP.prevOffset = P.prevOffset;
    newC.nextBlock = C.nextBlock;
    newC.nextOffset = C.nextOffset;
    newC.prevBlock = C.prevBlock;
    newC.prevOffset = C.prevOffset;
    newC.kind = 2;
    StoreLineCopy(r->ts, r->heap, r->inst, p, newP);
    StoreLineCopy(r->ts, r->heap, r->inst, r->current, newC);
}

}  // namespace

// Closes the open line; without one it does nothing and returns 1. The order is fixed: the line
// gets at least one run, the runs are fitted to the text, the height is measured on the result,
// and then the kind is settled, which also decides the kind the next line starts with.
int NativeEndLine(NativeReadState* r) {
    if (!r->haveCurrent) return 1;
    TextLine line;
    if (!LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line)) return 0;
    // A 10-byte line without runs gets this empty run, and FitRunsToText then adds one of 10 bytes
    // behind it.
    if (!line.firstRunOffset) {
        if (!NativeAddTextRun(r, RunText, 0, 0, 0, 0)) return 0;
    } else if (line.UsedLen == 0 && !line.text) {
        if (StyleRun* run = RunCacheGet(r->ts, r->heap, r->inst, line.firstRunBlock, line.firstRunOffset)) {
            if (run->type >= RunLineDrawing) {
                // An object without its anchor byte cannot stand: the run
                // becomes an empty text run.
                run->type = RunText;
                run->wStyleLen = 0;
                run->style = run->color = 0;
                run->font = 0;
            } else {
                run->type = RunText;
                run->wStyleLen = 0;
            }
        }
    }
    FitRunsToText(r, r->current);
    if (TextLine* l = LineAt(r, r->current)) AddDocHeight(r->inst, CalcLineHeight(r->ts, r->inst, r->heap, l, 0));
    // The copy is loaded again because the runs and the measures have changed. The kind rules
    // below may store the whole copy, and an old one would undo those changes.
    if (!LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line)) return 0;
    uint8_t k = line.kind;
    // From 2.3 on the kinds in the file are taken as they are, and only the kind expected for the
    // next line is set. A line of kind 0 leaves that expectation as it was.
    if (r->version >= NativeVersionOf(2, 3)) {
        if (k == 3 || k == 7 || k == 8) r->nextKind = 0;
        else if (k != 0) r->nextKind = 2;
    } else {
        // Files of 2.2 'a' mixed up the lines around the end of a group;
        // their lines of kinds 4 and 5 are repaired in place of the rules.
        const bool repair22a = (r->version & ~0xFFu) == NativeVersionOf(2, 2) && (r->version & 0xFFu) == 'a';
        // kindFlag1 says that a line of kind 1 or 6 has opened a group, kindFlag2 that a line in
        // it was turned into kind 7. From clear flags, take kinds 1, 2 and 3, where the second has
        // text and is not guarded: the first sets kindFlag1, the second becomes 7 and sets
        // kindFlag2, and the third turns that 7 into 5 and clears both flags.
        switch (k) {
        case 1: case 6:
            if (r->kindFlag1 && r->kindFlag2) {
                CloseGroupOnPrevious(r, line);
                r->kindFlag2 = false;
            }
            r->kindFlag1 = true;
            r->nextKind = 2;
            break;
        case 2:
            if (r->kindFlag1 && !LineGuardQuery(&line) && line.UsedLen) {
                line.kind = 7;
                r->nextKind = 0;
                r->kindFlag2 = true;
                StoreLineCopy(r->ts, r->heap, r->inst, r->current, line);
            }
            break;
        case 3: case 4:
            if (repair22a && k == 4) {
                RepairKind4(r, line);
                break;
            }
            if (r->kindFlag1 && r->kindFlag2) CloseGroupOnPrevious(r, line);
            r->kindFlag1 = r->kindFlag2 = false;
            r->nextKind = k == 3 ? 0 : 2;
            break;
        case 5:
            if (repair22a) {
                if (LineHasRunType(r, line, 37)) {
                    line.kind = 2;
                    StoreLineCopy(r->ts, r->heap, r->inst, r->current, line);
                }
                break;
            }
            r->nextKind = 2;
            break;
        case 7: case 8: r->nextKind = 0; break;
        case 0: break;
        default: r->nextKind = 2; break;
        }
    }
    r->linesRead++;
    // The file's own line count may be too low, so the percentage is held at 100. step must not be
    // 0 while a progress display is open.
    if (r->progress && r->fileLines && r->linesRead % r->step == 0)
        ProgressUpdate(r->window, r->inst, (ProgressState*)r->progress,
                       (UINT)((uint64_t)r->linesRead * 100 / r->fileLines > 100 ? 100
                                                                              : (uint64_t)r->linesRead * 100 / r->fileLines));
    r->haveCurrent = false;
    PoolCacheRelease(r->ts, r->heap);
    return 1;
}

// Without an open line the run is dropped and the read goes on. Types that stand for objects are
// turned into plain text, since such a run would need an object block. Colour and font are stored
// as given, so values from the file have to be translated first. The length may be wrong at this
// point; FitRunsToText corrects it when the line ends.
int NativeAddTextRun(NativeReadState* r, uint16_t type, uint16_t length, uint8_t style, uint8_t color,
                     uint16_t font) {
    if (!r->haveCurrent) return 1;
    if (type >= RunLineDrawing) type = RunText;
    StyleRun* run = LinkRun(r);
    if (!run) return 0;
    run->type = type;
    run->wStyleLen = length;
    run->style = style;
    run->color = color;
    run->font = (int16_t)font;
    AfterRun(r, type, style, color, font);
    return 1;
}

// The run gets its own copy of the object and stands for one byte of the line's text. The object
// has to begin with the style, colour and font layout of FieldObject, because the insertion format
// is read through that type for pictures as well. If no run slot can be had, the copy is freed
// here.
int NativeAddObjectRun(NativeReadState* r, uint16_t type, const void* object, uint32_t size) {
    if (!r->haveCurrent) return 1;
    BlockHandle block = BlockReAllocRetry(r->window, r->ts, r->heap, 0, size);
    auto p = block ? BlockLock(r->heap, block) : nullptr;
    if (!p) {
        if (block) BlockFree(r->heap, block);
        return 0;
    }
    memcpy(p, object, size);
    BlockUnlock(r->heap, block);
    StyleRun* run = LinkRun(r);
    if (!run) {
        BlockFree(r->heap, block);
        return 0;
    }
    run->type = type;
    run->wStyleLen = 1;
    run->object = block;
    auto head = (const FieldObject*)object;
    AfterRun(r, type, head->style, head->color, (uint16_t)head->font);
    return 1;
}

int NativeReadTabList(NativeReadState* r, bool oldEntries) {
    if (r->length < 2) return NativeSkip(r, r->length) ? 1 : 0;
    uint8_t head[2];
    if (!NativeRead(r, head, 2)) return 0;
    uint32_t rest = r->length - 2u;
    uint32_t entry = oldEntries ? sizeof(NativeOldTab) : sizeof(TabMarker);
    uint32_t count = head[0];
    // The count is cut to the whole entries the record has room for: a count of 5 with bytes for 3
    // gives 3.
    if (count > rest / entry) count = rest / entry;
    std::vector<uint8_t> raw(rest);
    if (!NativeRead(r, raw.data(), rest)) return 0;
    std::vector<TabMarker> markers;
    uint16_t upi = r->inst->unitsPerInch;
    for (uint32_t i = 0; i < count; ++i) {
        TabMarker m;
        if (oldEntries) {
            NativeOldTab o;
            memcpy(&o, raw.data() + i * entry, sizeof o);
            m.position = NativeScale(o.position, r->printerX, r->filePrinterX);
            // An old entry has only a pixel position, so the units are worked out from it. A
            // position of 300 in a file made at 300 becomes 600 on a printer of 600, and with 1440
            // units to the inch that is 1440 units. Newer entries bring their units along, and
            // only the pixels are scaled.
            m.positionUnits = r->printerX ? RoundDiv((int64_t)m.position * upi, r->printerX) : 0;
            m.kind = o.kind;
            m.extra = o.extra;
        } else {
            memcpy(&m, raw.data() + i * entry, sizeof m);
            m.position = NativeScale(m.position, r->printerX, r->filePrinterX);
        }
        markers.push_back(m);
        // A marker of kind 6 gets a twin of kind 9 at the same position: always for old entries,
        // and for files from 1.91 through 2.2 only when the list has no marker of kind 9 of its
        // own.
        bool addFirstLine = m.kind == 6 && (oldEntries || (r->version >= NativeVersionOf(1, 91) &&
                                                            r->version <= NativeVersionOf(2, 2, 0xFF)));
        if (addFirstLine && !oldEntries) {
            for (uint32_t j = 0; j < count; ++j)
                if (raw[j * entry + 8] == 9) addFirstLine = false;
        }
        if (addFirstLine && markers.size() < 255) {
            TabMarker f = m;
            f.kind = 9;
            markers.push_back(f);
        }
    }
    // The twins can push the list past 255, the most its one-byte count can tell, so the markers
    // beyond that are cut off.
    if (markers.size() > 255) markers.resize(255);
    // The list is a count byte, a byte carried over from the file, and then the markers. It is
    // kept after this record, since NativeBeginLine copies it into later lines that carry the
    // ruler flag.
    r->lastTabs.assign(2 + markers.size() * sizeof(TabMarker), 0);
    r->lastTabs[0] = (uint8_t)markers.size();
    r->lastTabs[1] = head[1];
    if (!markers.empty()) memcpy(r->lastTabs.data() + 2, markers.data(), markers.size() * sizeof(TabMarker));
    r->haveTabs = true;
    // The current line takes the list.
    if (r->haveCurrent) {
        TextLine line;
        if (LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line)) {
            if (line.rulerList) BlockFree(r->heap, line.rulerList);
            line.rulerList = BlockReAllocRetry(r->window, r->ts, r->heap, 0, (uint32_t)r->lastTabs.size());
            if (auto p = line.rulerList ? BlockLock(r->heap, line.rulerList) : nullptr) {
                memcpy(p, r->lastTabs.data(), r->lastTabs.size());
                BlockUnlock(r->heap, line.rulerList);
                line.flags |= LineHasRuler;
            } else {
                line.flags &= (uint16_t)~LineHasRuler;
            }
            StoreLineCopy(r->ts, r->heap, r->inst, r->current, line);
        }
    }
    return 1;
}

// The tag picks the slot by its distance from NT_INFO0, so only tags of the info range may be sent
// here.
int NativeReadInfo(NativeReadState* r) {
    std::vector<char> text(r->length);
    if (!NativeRead(r, text.data(), r->length)) return 0;
    StoreInfo(r, r->tag - NT_INFO0, text);
    return 1;
}

int NativeReadFontCount(NativeReadState* r) {
    uint16_t n = 0;
    if (r->length < 2) return NativeSkip(r, r->length) ? 1 : 0;
    if (!NativeRead(r, &n, 2) || !NativeSkip(r, r->length - 2u)) return 0;
    // Only the first count is taken. A second one would throw away the font map that earlier runs
    // were translated with.
    if (r->haveFontCount) return 1;
    r->fontCount = n;
    r->haveFontCount = true;
    NativeFontMapEntry empty;
    memset(&empty, 0, sizeof empty);
    r->fonts.assign(n, empty);
    return 1;
}

int NativeReadColors(NativeReadState* r) {
    if (r->length < 2) return NativeSkip(r, r->length) ? 1 : 0;
    uint16_t count = 0;
    if (!NativeRead(r, &count, 2)) return 0;
    uint32_t room = (r->length - 2u) / 4;
    std::vector<COLORREF> colours(room);
    if (!NativeRead(r, colours.data(), room * 4) || !NativeSkip(r, (r->length - 2u) % 4)) return 0;
    // A record of 66 bytes has room for 16 colours, so a count of 20 becomes 16. An empty list, or
    // a failed allocation, leaves the present table as it was. Otherwise table and colorCount
    // change together, because NativeCheckedColor relies on the count.
    uint32_t n = count < room ? count : room;
    if (n > kMaxColorCount) n = kMaxColorCount;
    if (n == 0) return 1;
    auto table = (COLORREF*)malloc(sizeof(COLORREF) * n);
    if (!table) return 1;
    memcpy(table, colours.data(), sizeof(COLORREF) * n);
    free(r->ts->colorTable);
    r->ts->colorTable = table;
    r->inst->colorCount = (uint16_t)n;
    return 1;
}

int NativeReadPageSetup(NativeReadState* r, bool pixels) {
    // An insert keeps the page layout of the document it goes into, so the record is passed over.
    if (r->insert || r->length < sizeof(NativePageSetup)) return NativeSkip(r, r->length) ? 1 : 0;
    NativePageSetup p;
    if (!NativeRead(r, &p, sizeof p) || !NativeSkip(r, r->length - sizeof p)) return 0;
    EditInstance* inst = r->inst;
    uint16_t upi = inst->unitsPerInch;
    int32_t dx = r->printerX, dy = r->printerY;
    // Older layouts store printer pixels, from which the units are derived; newer ones store
    // units, from which the pixels are derived. Units count by the instance's unitsPerInch as it
    // stands during the read, and NativeFinish converts them when that differs from the saved
    // value.
    if (pixels) {
        auto sx = [&](uint16_t v) { return NativeScale(v, r->printerX, r->filePrinterX); };
        auto sy = [&](uint16_t v) { return NativeScale(v, r->printerY, r->filePrinterY); };
        int32_t left = sx(p.leftMargin), top = sy(p.topMargin), width = sx(p.textWidth), height = sy(p.textHeight),
                tab = sx(p.tabWidth);
        inst->leftMarginPx = (int16_t)left;
        inst->topMarginPx = (int16_t)top;
        inst->textWidthPx = (uint16_t)width;
        inst->textHeightPx = (uint16_t)height;
        // The pixel width of a tab is at least 1, while the units below come from the width before
        // that correction.
        inst->defTabWidthPx = (uint16_t)(tab < 1 ? 1 : tab);
        inst->leftMarginUnits = (uint16_t)(dx ? RoundDiv((int64_t)left * upi, dx) : 0);
        inst->topMarginUnits = (uint16_t)(dy ? RoundDiv((int64_t)top * upi, dy) : 0);
        inst->textWidthUnits = (uint16_t)(dx ? RoundDiv((int64_t)width * upi, dx) : 0);
        inst->textHeightUnits = (uint16_t)(dy ? RoundDiv((int64_t)height * upi, dy) : 0);
        inst->defTabWidthUnits = (uint16_t)(dx ? RoundDiv((int64_t)tab * upi, dx) : 0);
        return 1;
    }
    inst->leftMarginUnits = p.leftMargin;
    inst->topMarginUnits = p.topMargin;
    inst->textWidthUnits = p.textWidth;
    inst->textHeightUnits = p.textHeight;
    inst->defTabWidthUnits = p.tabWidth;
    inst->leftMarginPx = (int16_t)kvconv::UnitsToPixels(p.leftMargin, dx, upi);
    inst->topMarginPx = (int16_t)kvconv::UnitsToPixels(p.topMargin, dy, upi, true);
    // A text width or height of 0 is no set size: the view's own stays.
    if (p.textWidth) inst->textWidthPx = (uint16_t)kvconv::UnitsToPixels(p.textWidth, dx, upi);
    if (p.textHeight) inst->textHeightPx = (uint16_t)kvconv::UnitsToPixels(p.textHeight, dy, upi, true);
    int32_t tab = kvconv::UnitsToPixels(p.tabWidth, dx, upi);
    inst->defTabWidthPx = (uint16_t)(tab < 1 ? 1 : tab);
    return 1;
}

namespace {

// A zero-terminated text of at most n bytes read from the record.
bool ReadText(NativeReadState* r, uint32_t n, std::string* out) {
    // All n bytes are taken from the stream, but the text ends at the first zero: "ab", a zero and
    // "cd" give "ab". The extra zeroed byte gives the vector storage even when n is 0.
    std::vector<char> bytes(n + 1, 0);
    if (!NativeRead(r, bytes.data(), n)) return false;
    out->assign(bytes.data(), strnlen(bytes.data(), n));
    return true;
}

// present tells a field without a data block from one whose text is empty. The search for the
// terminator stops at the block's capacity.
bool CurrentData(NativeReadState* r, uint16_t id, std::string* out, bool* present) {
    BlockHandle h = FieldDataHandle(r->ts, r->inst, id);
    *present = h != 0;
    out->clear();
    if (!h) return true;
    uint32_t cap = BlockCapacity(r->heap, h);
    auto p = (const char*)BlockLock(r->heap, h);
    if (p) {
        out->assign(p, strnlen(p, cap));
        BlockUnlock(r->heap, h);
    }
    return true;
}

// One body serves both readers. old chooses the failure code and decides whether the older record
// tags are read or passed over; it also lets a file's data replace what the document has.
uint32_t FieldRecord(NativeReadState* r, bool old) {
    uint32_t failure = old ? 0xFFFF : 0x1FFFF;
    auto skip = [&](uint32_t n) { return NativeSkip(r, n) ? 0u : failure; };
    switch (r->tag) {
    case NT_OLDFIELDDATA:
    case NT_FIELDDATA: {
        if (r->tag == NT_OLDFIELDDATA && !old) return skip(r->length);
        uint32_t head = r->tag == NT_FIELDDATA ? sizeof(FieldTableEntry) : 6;
        if (r->length < head) return skip(r->length);
        uint16_t id = 0;
        if (!NativeRead(r, &id, 2) || !NativeSkip(r, head - 2)) return failure;
        std::string text;
        if (!ReadText(r, r->length - head, &text)) return failure;
        std::string current;
        bool present = false;
        CurrentData(r, id, &current, &present);
        if (!present && !FieldSetName(r->ts, r->inst, r->heap, nullptr, 0, id)) return failure;
        if (!present) current = "??";
        bool replace = old || current == "??";
        if (replace && text != current &&
            !FieldSetData(r->window, r->ts, r->inst, r->heap, id, text.c_str(), (int32_t)text.size()))
            return failure;
        return 0;
    }
    case NT_OLDFIELDNAME:
    case NT_FIELDNAME: {
        if (r->tag == NT_OLDFIELDNAME && !old) return skip(r->length);
        uint32_t head = r->tag == NT_FIELDNAME ? 2 : 1;
        if (r->length < head) return skip(r->length);
        uint16_t id = 0;
        // The older name record has a one-byte id. It goes into the low byte of id, whose high
        // byte stays 0.
        if (!NativeRead(r, &id, head)) return failure;
        if (r->length < head + 1 + (head == 2 ? 0 : 0) || r->length < head + 1) return skip(r->length - head);
        if (head == 2 && r->length < 3) return skip(r->length - head);
        std::string name;
        if (!ReadText(r, r->length - head, &name)) return failure;
        // A name is taken only for a field that already has data or a name. Names of other fields
        // are read and dropped, so they add no entries.
        if (FieldDataHandle(r->ts, r->inst, id) || FieldNameHandle(r->ts, r->inst, id))
            if (!FieldSetName(r->ts, r->inst, r->heap, name.c_str(), (int32_t)name.size(), id)) return failure;
        return 0;
    }
    default:
        return skip(r->length);
    }
}

}  // namespace

uint32_t ReadFieldRecords(NativeReadState* r) { return FieldRecord(r, false); }
uint32_t ReadFieldRecordsOld(NativeReadState* r) { return FieldRecord(r, true); }

// Ends a read that failed: closes the stream and the progress display and puts back the page units
// and insertion format saved before the read. Lines already added stay in place, and neither the
// caret nor the line it stands in is joined with them.
void NativeAbort(NativeReadState* r) {
    // What was built stays sound: the line being built gets runs that
    // cover its text and a height.
    if (r->haveCurrent) {
        TextLine line;
        if (LoadLineCopy(r->ts, r->heap, r->inst, r->current, &line) && !line.firstRunOffset)
            NativeAddTextRun(r, RunText, 0, 0, 0, 0);
        FitRunsToText(r, r->current);
        if (TextLine* l = LineAt(r, r->current)) AddDocHeight(r->inst, CalcLineHeight(r->ts, r->inst, r->heap, l, 0));
        r->haveCurrent = false;
    }
    PoolCacheRelease(r->ts, r->heap);
    // The editor may have been destroyed while the document was loading, so it is asked for before
    // the display is ended.
    if (r->progress && EditorStillAlive(r->window, r->self)) ProgressEnd(r->window, r->inst, (ProgressState*)r->progress);
    r->progress = nullptr;
    DocStreamClose(&r->s);
    r->fonts.clear();
    EditInstance* inst = r->inst;
    if (inst->unitsPerInch != r->savedUnits) ConvertPageUnits(inst, r->savedUnits);
    inst->insStyle = r->savedStyle;
    inst->insColor = r->savedColor;
    inst->insFont = r->savedFont;
    inst->caretItemKind = r->savedKind;
}

// Cleans up and gives the failure code, so that a caller can return the result directly.
uint32_t NativeFail(NativeReadState* r) {
    NativeAbort(r);
    return 0x1FFFF;
}

// Ends a successful read. The last line read is joined with the caret line, or dropped if it is
// empty and the body is an older one. Then the page units and insertion format are put back, and
// last the caret position is measured, since it depends on the joined line.
uint32_t NativeFinish(NativeReadState* r, bool olderBody) {
    const bool dropEmptyLast = olderBody;
    EditInstance* inst = r->inst;
    // A line the file left open ends here.
    if (r->haveCurrent) NativeEndLine(r);
    // 1.
    if (r->progress && EditorStillAlive(r->window, r->self)) ProgressEnd(r->window, inst, (ProgressState*)r->progress);
    r->progress = nullptr;
    DocStreamClose(&r->s);
    r->fonts.clear();
    // 2, 3.
    bool built = r->linesAdded > 0 || r->splitColumn > 0;
    inst->caretColumn = 0;
    inst->caretLineNumber = r->startLineNumber + r->linesAdded;
    if (built) {
        TextLine caret, last;
        bool dropped = false;
        // The test on linesAdded keeps the first half of a split line from being dropped; that
        // text was in the document before the read.
        if (dropEmptyLast && LoadLineCopy(r->ts, r->heap, inst, inst->caretLine, &caret) &&
            !IsLastLine(caret.prevBlock, caret.prevOffset) &&
            LoadLineCopy(r->ts, r->heap, inst, PrevRef(caret), &last) && last.UsedLen == 0 && r->linesAdded > 0) {
            if (last.rulerList) BlockFree(r->heap, last.rulerList);
            uint32_t height = TextLineFree(r->ts, r->heap, inst->caretLine.block, inst->caretLine.offset, nullptr);
            AddDocHeight(inst, -(int32_t)(height & 0xFFFF));
            if (DocLineCount(inst) > 1) DocLineCount(inst) -= 1;
            dropped = true;
        }
        if (!dropped && !JoinWithCaretLine(r, olderBody)) {
            PoolCacheRelease(r->ts, r->heap);
            return 0x1FFFF;
        }
        if (inst->caretLineNumber > 0) inst->caretLineNumber -= 1;
    }
    // 4.
    if (inst->unitsPerInch != r->savedUnits) ConvertPageUnits(inst, r->savedUnits);
    // 5.
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    inst->insStyle = r->savedStyle;
    inst->insColor = r->savedColor;
    inst->insFont = r->savedFont;
    inst->caretItemKind = r->savedKind;
    TextLine caret;
    if (LoadLineCopy(r->ts, r->heap, inst, inst->caretLine, &caret))
        inst->caretX = CalcCaretX(r->ts, inst, r->heap, r->printer, inst->caretLine.block, inst->caretLine.offset,
                                  &caret, 0);
    // The line is fetched once more, so that the ruler gets the tab list the caret line has after
    // the join.
    if (TextLine* l = LineAt(r, inst->caretLine)) NotifyRulerData(r->window, r->ts, inst, r->heap, l);
    PoolCacheRelease(r->ts, r->heap);
    return 0;
}

