// The clipboard's copy blocks: the selection written into a plain-text
// block and a native block (line records with their runs and objects), and
// the picture at the caret as a metafile picture or a bitmap.
#include "files/clip_blocks.h"
#include <string.h>
#include <vector>
#include "commands/clipboard.h"
#include "editor/line_paint.h"
#include "files/native_read_state.h"
#include "files/native_records.h"
#include "print/printer_table.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/containers.h"
#include "store/line_metrics.h"
#include "store/typing.h"
#include <new>
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/picture_render.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/stored_line.h"
#include "store/style_runs.h"
#include "store/utilities.h"
#include "store/view_link.h"

// Works in two modes. With p null nothing is copied and count alone grows, which is how
// CopySelection measures a block before allocating it. With p set the bytes are copied, cut to the
// room left: with 4 bytes left, a Put of 10 copies 4, sets overflow and adds 4 to count, so count
// then tells what was really written.
void BlockWriter::Put(const void* bytes, uint32_t n) {
    if (p) {
        if ((uint32_t)(end - p) < n) {
            overflow = true;
            n = (uint32_t)(end - p);
        }
        memcpy(p, bytes, n);
        p += n;
    }
    count += n;
}

namespace {

// Bounds the walk along a line's run chain, so that a damaged or circular chain ends. LineRuns
// stops with the runs gathered so far, while ReadRunRecords treats a chain that reaches the bound
// without an end as a bad block.
constexpr uint32_t kMaxChain = 0x10000;
constexpr uint32_t kMaxSegments = 0x10000;

// Decides how much a copy keeps. While it is true, WriteLineNative writes level, kind, attached
// paragraph text and column marks as they are; otherwise it writes neutral values and leaves the
// marks out.
bool SelDeleted(const EditInstance* inst) { return (inst->flagsB & FlagB_BlockUndo) != 0; }

// The text end of a line: the permanent last line's mark is no text.
uint16_t TextEnd(BlockRef ref, const TextLine& line) {
    // An empty last line has no mark to subtract, and without the UsedLen test the result would
    // wrap to 65535. A last line with UsedLen 5 has its text end at 4.
    return (uint16_t)(line.UsedLen - (IsLastLine(ref.block, ref.offset) && line.UsedLen ? 1 : 0));
}

// The line's text bytes, copied out (its block can move while runs are read).
bool LineBytes(PagedHeap* heap, const TextLine& line, std::vector<uint8_t>* out) {
    // The result has UsedLen bytes whatever the heap block holds: a shorter block leaves zeros at
    // the end. Callers can therefore index any column below UsedLen without a further check.
    out->assign(line.UsedLen, 0);
    if (!line.UsedLen) return true;
    if (!line.text) return false;
    uint32_t cap = BlockCapacity(heap, line.text);
    auto p = (const uint8_t*)BlockLock(heap, line.text);
    if (!p) return false;
    memcpy(out->data(), p, line.UsedLen < cap ? line.UsedLen : cap);
    BlockUnlock(heap, line.text);
    return true;
}

// The runs of a line, copied out.
void LineRuns(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& line, std::vector<StyleRun>* out) {
    // Follows the block and offset links from the line's first run; offset 0 ends the chain. The
    // runs are stored by value, so the list does not depend on cache entries that later lookups
    // might replace. A run that cannot be loaded ends the list early without an error.
    out->clear();
    uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
    for (uint32_t guard = 0; ro && guard < kMaxChain; ++guard) {
        StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
        if (!run) break;
        out->push_back(*run);
        rb = run->nextBlock;
        ro = run->nextOffset;
    }
}

// An object run stands for one anchor byte in the line, so it counts as one column whatever its
// wStyleLen says. Column sums in PiecesOf rely on this.
uint16_t Cover(const StyleRun& r) { return r.type >= RunLineDrawing ? 1 : r.wStyleLen; }

// The bytes of a heap object record (at most `limit`), copied out.
bool ObjectBytes(PagedHeap* heap, BlockHandle h, std::vector<uint8_t>* out, uint32_t limit = 0xFFFFFFFF) {
    // The size of the result is the block's capacity cut to the limit, not the size of a record,
    // so callers compare it with the structure they expect before copying it out.
    out->clear();
    if (!h) return false;
    uint32_t cap = BlockCapacity(heap, h);
    auto p = (const uint8_t*)BlockLock(heap, h);
    if (!p) return false;
    out->assign(p, p + (cap < limit ? cap : limit));
    BlockUnlock(heap, h);
    return true;
}

// The own text of an input field run.
void FieldText(PagedHeap* heap, BlockHandle h, std::vector<uint8_t>* out) {
    out->clear();
    if (!h) return;
    auto f = (const FieldObject*)BlockLock(heap, h);
    if (!f) return;
    uint16_t n = FieldOwnTextLength(f);
    out->assign((const uint8_t*)FieldOwnText(f), (const uint8_t*)FieldOwnText(f) + n);
    BlockUnlock(heap, h);
}

// A picture's data: u32 m and the metafile bits, or u32 biSize and the
// packed bitmap; u32 0 when the data cannot be had.
void WritePictureData(PagedHeap* heap, BlockWriter* native, const PictureObject& pic) {
    (void)heap;
    // A metafile is written in the same two modes as BlockWriter::Put. Counting adds the 4-byte
    // size and m without fetching the bits. Writing first fetches the bits to p + 4 and puts the
    // size in front of them once that has worked; a failure thus leaves p unmoved, and a plain 0
    // can be written instead.
    if (pic.metafile) {
        HMETAFILE mf = (HMETAFILE)(uintptr_t)pic.metafile;
        UINT m = GetMetaFileBitsEx(mf, 0, nullptr);
        if (m && !native->p) {
            native->U32(m);
            native->count += m;
            return;
        }
        if (m && (uint32_t)(native->end - native->p) >= 4 + m) {
            if (GetMetaFileBitsEx(mf, m, native->p + 4) == m) {
                native->U32(m);
                native->p += m;
                native->count += m;
                return;
            }
        }
        native->U32(0);
        return;
    }
    if (pic.dib) {
        HGLOBAL dib = (HGLOBAL)(uintptr_t)pic.dib;
        uint32_t have = (uint32_t)GlobalSize(dib);
        auto bits = (const BITMAPINFOHEADER*)GlobalLock(dib);
        if (bits) {
            // The header is checked against the real size of the global block before its fields
            // are used. The total is formed in 64 bits: a 40-byte header, a 64-byte palette and a
            // biSizeImage of 320 give d = 424, and the block must hold at least that.
            if (have >= sizeof(BITMAPINFOHEADER) && bits->biSize >= sizeof(BITMAPINFOHEADER) && bits->biSize <= have) {
                uint32_t image = bits->biSizeImage ? bits->biSizeImage : DibImageBytes(bits);
                uint64_t d = (uint64_t)bits->biSize + DibPaletteSize(bits) + image;
                if (d <= have) {
                    // The header size goes out twice, once as the leading number and again as the
                    // first field of the bitmap itself. ReadStoredPicture compares the two and
                    // refuses the block when they differ.
                    native->U32(bits->biSize);
                    native->Put(bits, (uint32_t)d);
                    GlobalUnlock(dib);
                    return;
                }
            }
            GlobalUnlock(dib);
        }
    }
    native->U32(0);
}

// The line's tab list for the copy: as it is while a selection is being
// deleted, else without its markers of kinds 4 and 5.
bool TabList(PagedHeap* heap, const TextLine& line, bool asIs, std::vector<uint8_t>* out) {
    // The list is a count byte, a second byte kept as it is, and 10-byte markers whose kind is at
    // byte 8. The count is cut to what the block can hold: 32 bytes have room for (32 - 2) / 10 =
    // 3 markers. The kept count is filled in last. The answer is true even when no marker is kept,
    // so the list is then written as an empty one.
    out->clear();
    if (!(line.flags & LineHasRuler) || !line.rulerList) return false;
    std::vector<uint8_t> raw;
    if (!ObjectBytes(heap, line.rulerList, &raw) || raw.size() < 2) return false;
    uint32_t count = raw[0];
    if (count > (raw.size() - 2) / 10) count = (uint32_t)(raw.size() - 2) / 10;
    out->push_back(0);
    out->push_back(raw[1]);
    uint8_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* m = raw.data() + 2 + 10 * i;
        if (!asIs && (m[8] == 4 || m[8] == 5)) continue;
        out->insert(out->end(), m, m + 10);
        ++kept;
    }
    (*out)[0] = kept;
    return true;
}

// The line end bytes of the plain-text block after a whole-line copy
// through the line's end.
void LineEndBytes(BlockWriter* text, const TextLine& line, uint16_t start) {
    // A line that merely wraps writes nothing here, so the wrapped lines of a paragraph run on in
    // the plain text. The form feed needs a copy from column 0. ReadStoredLine looks for these
    // same bytes after the runs, so the two must change together.
    if (line.flags & LineHardEnd) {
        text->Byte(13);
        text->Byte(10);
    }
    if ((line.flags & LinePageBreak) && start == 0) text->Byte(12);
}

// The runs of [start, end): each with the part it covers.
struct Piece {
    StyleRun run;
    uint16_t from, to;  // columns covered
};

// Adds up the run lengths to place each run and keeps its overlap with the wanted columns. With
// runs of 5 columns, one picture and 4 columns, the part from 3 to 8 gives the pieces 3 to 5, 5 to
// 6 and 6 to 8. The run holding the start is noted on the way; a start behind every run falls back
// to the last one.
void PiecesOf(const std::vector<StyleRun>& runs, uint16_t start, uint16_t end, std::vector<Piece>* out) {
    out->clear();
    uint32_t at = 0;
    size_t holdingStart = runs.empty() ? 0 : runs.size() - 1;
    bool found = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        uint32_t len = Cover(runs[i]);
        uint32_t a = at, b = at + len;
        if (!found && start >= a && start < b) {
            holdingStart = i;
            found = true;
        }
        uint32_t lo = a > start ? a : start, hi = b < end ? b : end;
        if (lo < hi) out->push_back(Piece{runs[i], (uint16_t)lo, (uint16_t)hi});
        at = b;
    }
    // Nothing covered: the run holding the start stands for the empty part.
    if (out->empty() && !runs.empty()) {
        StyleRun r = runs[holdingStart];
        // An empty part has no anchor byte and no object to write, so an object run cannot stand
        // for it. It becomes a plain text run with style, colour and font 0, which keeps a record
        // with one run valid for the reader.
        if (r.type >= RunLineDrawing) {
            r.type = RunText;
            r.style = 0;
            r.color = 0;
            r.font = 0;
        }
        out->push_back(Piece{r, start, start});
    }
}

}  // namespace

// The plain-text form used when no native block is wanted. Text runs give their bytes and input
// fields their own text, while other objects add nothing; WriteLineNative differs there, since it
// puts an anchor byte into the text for them. Answers 0 when the line or its bytes cannot be read.
int WriteLineText(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockWriter* text, BlockRef ref,
                  uint16_t start, uint16_t end, int whole) {
    TextLine line;
    if (!LoadLineCopy(ts, heap, inst, ref, &line)) return 0;
    uint16_t textEnd = TextEnd(ref, line);
    // CollectParts passes 0xFFFF for a part that runs to the line's end, so the clamp is what
    // gives such a part its real end. The start is clamped after the end, which keeps start at or
    // below end.
    if (end > textEnd) end = textEnd;
    if (start > end) start = end;
    std::vector<uint8_t> bytes;
    if (!LineBytes(heap, line, &bytes)) return 0;
    std::vector<StyleRun> runs;
    LineRuns(ts, inst, heap, line, &runs);
    std::vector<Piece> pieces;
    PiecesOf(runs, start, end, &pieces);
    std::vector<uint8_t> field;
    for (const Piece& pc : pieces) {
        if (pc.run.type < RunLineDrawing) {
            text->Put(bytes.data() + pc.from, (uint32_t)(pc.to - pc.from));
        } else if (pc.run.type >= RunFieldFirst && pc.to > pc.from) {
            FieldText(heap, pc.run.object, &field);
            text->Put(field.data(), (uint32_t)field.size());
        }
    }
    if (whole && end >= textEnd) LineEndBytes(text, line, start);
    return 1;
}

// Fills two blocks in step: the records go to the native block, the characters they cover to the
// text block. The order is head, level and kind, tab list, attached text, then runs with their
// objects. ReadStoredLine takes them in this order with nothing marking the sections apart from
// the flags in the head, so a change here needs the same change there.
int WriteLineNative(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockWriter* native, BlockWriter* text,
                    BlockRef ref, uint16_t start, uint16_t end, int whole) {
    TextLine line;
    if (!LoadLineCopy(ts, heap, inst, ref, &line)) return 0;
    uint16_t textEnd = TextEnd(ref, line);
    if (end > textEnd) end = textEnd;
    if (start > end) start = end;
    std::vector<uint8_t> bytes;
    if (!LineBytes(heap, line, &bytes)) return 0;
    // 1. A column region: from its first column mark to the end mark after it.
    if (inst->caretItemKind == RunText2) {
        // In the bytes a b S c d E f, with S the start mark and E the end mark, a copy of columns
        // 0 to 7 becomes 2 to 5: the start mark goes along, the end mark does not. A range without
        // marks stays as it was.
        if (start < end && bytes[start] != AnchorColumnStart) {
            for (uint16_t c = start; c < end; ++c)
                if (bytes[c] == AnchorColumnStart) {
                    start = c;
                    break;
                }
        }
        for (uint16_t c = start; c < end; ++c)
            if (bytes[c] == AnchorColumnEnd) {
                end = c;
                break;
            }
    }
    const bool deleting = SelDeleted(inst);
    std::vector<StyleRun> runs;
    LineRuns(ts, inst, heap, line, &runs);
    std::vector<Piece> pieces;
    PiecesOf(runs, start, end, &pieces);
    // Column markers dropped from tab runs while no selection is being deleted.
    uint16_t dropped = 0;
    // The head holds the line's length and is written before the runs, so the marks that the run
    // loop will leave out have to be counted beforehand. The test here and the filter in that loop
    // must agree, or the length in the head no longer equals the sum of the runs.
    if (!deleting)
        for (const Piece& pc : pieces)
            if (pc.run.type == RunTab)
                for (uint16_t c = pc.from; c < pc.to; ++c)
                    if (bytes[c] == AnchorColumnStart || bytes[c] == AnchorColumnEnd) ++dropped;
    // 2. The head.
    uint16_t flags = line.flags;
    std::vector<uint8_t> tabs;
    bool reachesEnd = end >= textEnd;
    bool withTabs = false;
    if (reachesEnd && whole) withTabs = TabList(heap, line, deleting, &tabs);
    // A part that stops short of the text end is marked as continuing and loses its hard end, so
    // that pasting it does not end a paragraph. It carries no tab list either, since that belongs
    // to the end of the line.
    if (!reachesEnd) flags = (uint16_t)((flags | LineContinues) & ~(LineHardEnd | LineHasRuler));
    // A tab-list flag always announces the list that follows.
    if (withTabs) flags |= LineHasRuler;
    else flags &= (uint16_t)~LineHasRuler;
    // 3. The attached paragraph text.
    std::vector<uint8_t> attached;
    bool withAttached = false;
    if (whole && deleting && (line.flags & LineHasParaText) && line.paraText) {
        withAttached = ObjectBytes(heap, line.paraText, &attached) && attached.size() >= 4;
        if (withAttached) {
            // The first four bytes hold the length of the text behind them. The heap block can be
            // larger than that, so the copy is cut to the length plus 4: a length of 10 leaves 14
            // bytes.
            uint32_t a = 0;
            memcpy(&a, attached.data(), 4);
            uint32_t whole4 = a + 4;
            if (whole4 < attached.size()) attached.resize(whole4);
        }
    }
    if (withAttached) flags |= LineHasParaText;
    else flags &= (uint16_t)~LineHasParaText;
    // The length is that of the clamped part less the dropped marks. A part from 2 to 12 with two
    // marks dropped is written as 8.
    uint16_t head[4] = {(uint16_t)(end - start - dropped), line.ascent, line.descent, flags};
    native->Put(head, 8);
    native->Byte(deleting ? line.level : 0);
    // Level 0 and kind 2 are the neutral pair, the same that CollectParts leaves for the block's
    // header when nothing is being deleted.
    native->Byte(deleting ? line.kind : 2);
    if (withTabs) native->Put(tabs.data(), (uint32_t)tabs.size());
    if (withAttached) {
        native->U32((uint32_t)attached.size());
        native->Put(attached.data(), (uint32_t)attached.size());
    }
    // 4. The runs with their objects, and their text.
    std::vector<uint8_t> object, field;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& pc = pieces[i];
        StyleRun r = pc.run;
        bool last = i + 1 == pieces.size();
        // The links of a run point into this document's heap and mean nothing in the block. The
        // next offset is reduced to a sign for the reader: 1 when another run follows, 0 at the
        // last one. ReadRunRecords ends the line on that 0.
        r.nextBlock = 0;
        r.nextOffset = last ? 0 : 1;
        if (r.type < RunLineDrawing) {
            uint16_t len = (uint16_t)(pc.to - pc.from);
            if (r.type == RunText2 && !deleting) r.type = RunText;
            std::vector<uint8_t> covered(bytes.begin() + pc.from, bytes.begin() + pc.to);
            // Takes out the marks counted in dropped and shortens the run to match. A tab run of
            // start mark, tab and end mark goes out as one byte with wStyleLen 1.
            if (r.type == RunTab && !deleting) {
                std::vector<uint8_t> kept;
                for (uint8_t b : covered)
                    if (b != AnchorColumnStart && b != AnchorColumnEnd) kept.push_back(b);
                covered.swap(kept);
                len = (uint16_t)covered.size();
            }
            r.wStyleLen = len;
            native->Put(&r, sizeof r);
            text->Put(covered.data(), (uint32_t)covered.size());
            continue;
        }
        r.wStyleLen = (uint16_t)(pc.to - pc.from);
        native->Put(&r, sizeof r);
        if (r.type == RunLineDrawing) {
            LineDrawingObject d = {};
            // A record that cannot be read is written as zeros. Its first segment is then 0, so no
            // segments follow and the block stays readable.
            if (ObjectBytes(heap, r.object, &object, sizeof d) && object.size() >= sizeof d) memcpy(&d, object.data(), sizeof d);
            native->Put(&d, sizeof d);
            uint32_t seg = d.firstSegment;
            // Each segment is written with its next handle unchanged. The reader uses that handle
            // merely as a sign that another segment follows and makes new links when it inserts
            // the drawing.
            for (uint32_t n = 0; seg && n < kMaxSegments; ++n) {
                LineSegment s = {};
                if (!ObjectBytes(heap, seg, &object, sizeof s) || object.size() < sizeof s) {
                    // A segment that cannot be read ends the chain.
                    s.next = 0;
                    native->Put(&s, sizeof s);
                    break;
                }
                memcpy(&s, object.data(), sizeof s);
                native->Put(&s, sizeof s);
                seg = s.next;
            }
            text->Byte(AnchorLineDrawing);
        } else if (r.type == RunPicture) {
            PictureObject pic = {};
            if (ObjectBytes(heap, r.object, &object, sizeof pic) && object.size() >= sizeof pic)
                memcpy(&pic, object.data(), sizeof pic);
            // The record goes out with its old handles in it. They are useless as handles to
            // whoever pastes, but a metafile field that is not 0 tells ReadStoredPicture which of
            // the two data forms comes next.
            native->Put(&pic, sizeof pic);
            WritePictureData(heap, native, pic);
            text->Byte(AnchorPicture);
        } else if (r.type == RunObject) {
            uint8_t rec[14] = {};
            if (ObjectBytes(heap, r.object, &object, sizeof rec)) memcpy(rec, object.data(), object.size() < 14 ? object.size() : 14);
            native->Put(rec, sizeof rec);
            // These six bytes follow the 14-byte record, and the reader skips them as one piece.
            native->U16(2);
            native->U32(0);
            text->Byte(AnchorObject);
        } else {
            FieldObject f = {};
            if (ObjectBytes(heap, r.object, &object, sizeof f) && object.size() >= sizeof f) memcpy(&f, object.data(), sizeof f);
            FieldText(heap, r.object, &field);
            // The length is set from the bytes that really go into the text block. The reader
            // takes exactly textLen bytes from there, and a different number would shift the text
            // of every later run.
            f.textLen = (uint16_t)field.size();
            native->Put(&f, sizeof f);
            text->Put(field.data(), (uint32_t)field.size());
        }
    }
    // 5.
    if (whole && reachesEnd) LineEndBytes(text, line, start);
    return 1;
}

namespace {

// One line's share of a selection. An end of 0xFFFF means up to the text end, and whole is set
// when the selection goes on past the line's end, so that the line end is copied too.
struct Part {
    BlockRef ref;
    uint16_t start, end;
    int whole;
};

// The line parts of every range, in the order of the range list.
bool CollectParts(TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel, std::vector<Part>* parts,
                  uint8_t* kind, uint8_t* level) {
    // Each range is first turned so that it runs forward, whichever end holds the caret. Its first
    // line is then found by walking from the caret line, and the later ones by following the line
    // links. Any line that cannot be reached or loaded fails the whole copy.
    parts->clear();
    bool firstLine = true, numbered = false;
    *kind = 2;
    *level = 0;
    for (const SelRange* r = &sel->first; r; r = r->next) {
        bool anchorFirst =
            r->anchorLine < r->caretLine || (r->anchorLine == r->caretLine && r->anchorColumn <= r->caretColumn);
        uint32_t sl = anchorFirst ? r->anchorLine : r->caretLine, el = anchorFirst ? r->caretLine : r->anchorLine;
        uint16_t sc = anchorFirst ? r->anchorColumn : r->caretColumn, ec = anchorFirst ? r->caretColumn : r->anchorColumn;
        uint16_t b = 0, o = 0;
        int32_t pages = 0;
        LongPos height;
        memset(&height, 0, sizeof height);
        int32_t delta = (int32_t)(sl - inst->caretLineNumber);
        BlockRef ref = inst->caretLine;
        if (delta) {
            int32_t steps = WalkLines(ts, inst, heap, delta, &b, &o, &pages, &height, 1);
            if (steps != delta) return false;
            ref = BlockRef{b, o};
        }
        bool further = r->next != nullptr;
        for (uint32_t n = sl; n <= el; ++n) {
            TextLine line;
            if (!LoadLineCopy(ts, heap, inst, ref, &line)) return false;
            // The first line of the first range alone proposes the block's kind: 1 or 6 gives kind
            // 1 with the line's level, 5 or 7 gives kind 5 with level 0. Later lines only add to
            // numbered.
            if (firstLine) {
                if (line.kind == 1 || line.kind == 6) *kind = 1, *level = line.level;
                else if (line.kind == 5 || line.kind == 7) *kind = 5, *level = 0;
                firstLine = false;
            }
            if (line.kind == 1 || line.kind == 6) numbered = true;
            if (sl == el) {
                parts->push_back(Part{ref, sc, ec, 0});
            } else if (n == sl) {
                parts->push_back(Part{ref, sc, 0xFFFF, 1});
            } else if (n == el) {
                // A range that ends at column 0 of its last line has nothing of that line. When
                // another range follows, the empty part is left out; in the last range it stays
                // and becomes an empty record.
                if (!(ec == 0 && further)) parts->push_back(Part{ref, 0, ec, 0});
            } else {
                parts->push_back(Part{ref, 0, 0xFFFF, 1});
            }
            if (n < el) {
                // Lines are still wanted although the permanent last line is reached. Following
                // its link further would collect lines that are not part of the range.
                if (IsLastLine(ref.block, ref.offset)) return false;
                ref = NextRef(line);
            }
        }
    }
    // The proposed kind survives only if the selection is being deleted and at least one line had
    // kind 1 or 6. A first line of kind 5 with no such line after it therefore ends up as kind 2.
    if (!SelDeleted(inst) || !numbered) *kind = 2, *level = 0;
    return true;
}

// The native header: every scalar in a 4-byte slot.
void WriteHeader(TextStore* ts, EditInstance* inst, const PrinterInfo* printer, BlockWriter* c, uint32_t lines,
                 uint8_t kind, uint8_t level) {
    // Twelve slots, then the font table and the colour table, each led by its count. It runs once
    // for counting and once for writing and must give the same number of bytes both times.
    // ReadNativeBlockHeader reads the slots by position, so their order is part of the format.
    c->U32(kNativeBlockMark);
    c->U32(lines);
    c->U32(kNativeVersion);
    c->U32(kind);
    c->U32(level);
    c->U32(printer->dpiX);
    c->U32(printer->dpiY);
    c->U32(inst->leftMarginUnits);
    c->U32(inst->topMarginUnits);
    c->U32(inst->textWidthUnits);
    c->U32(inst->textHeightUnits);
    c->U32(inst->defTabWidthUnits);
    FontTable* fonts = ts->fontTable;
    FontTableEntry* entries = fonts ? fonts->LockEntries() : nullptr;
    uint32_t count = entries && fonts->count > 0 ? (uint32_t)fonts->count : 0;
    c->U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        FontTableEntry e = *fonts->Entry((uint16_t)i);
        LOGFONTA lf;
        memset(&lf, 0, sizeof lf);
        FontRecord* r = e.record ? (FontRecord*)BlockLock(fonts->heap, e.record) : nullptr;
        if (r) {
            lf = r->half[kFontPrinter].lf;
            BlockUnlock(fonts->heap, e.record);
        } else {
            // A font without a readable record still gets an entry, with its face name and zeros
            // for the rest. Leaving it out would move the numbers of the fonts behind it, and the
            // runs refer to fonts by number.
            GetAtomNameA(e.face, lf.lfFaceName, LF_FACESIZE);
        }
        c->U32((uint32_t)(int32_t)e.size);
        c->Put(&lf, sizeof lf);
        c->U32(e.style);
    }
    if (entries) fonts->UnlockEntries();
    uint32_t colours = ts->colorTable ? inst->colorCount : 0;
    c->U32(colours);
    for (uint32_t i = 0; i < colours; ++i) c->U32(ts->colorTable[i]);
}

// The picture at the caret (nothing selected): a metafile picture, or a
// copy of the bitmap block with a bitmap made from it.
int CopyCaretPicture(TextStore* ts, EditInstance* inst, PagedHeap* heap, HBITMAP* bitmap, HGLOBAL* metafilePict,
                     HGLOBAL* dib) {
    // The picture comes from the run at the caret column. A metafile is preferred to a bitmap when
    // the record has both. Outputs the caller did not ask for are freed here. For a bitmap the
    // answer is 1 once the block is copied, even if no HBITMAP could be made from it, so that
    // output can be null on success.
    TextLine line;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &line)) return 0;
    uint16_t runStart = 0, rb = 0, ro = 0;
    FindStyleRun(ts, heap, &line, inst->caretColumn, &runStart, &rb, &ro);
    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!run || run->type != RunPicture) return 0;
    std::vector<uint8_t> object;
    PictureObject pic = {};
    if (!ObjectBytes(heap, run->object, &object, sizeof pic) || object.size() < sizeof pic) return 0;
    memcpy(&pic, object.data(), sizeof pic);
    if (pic.metafile) {
        HGLOBAL mfp = MetafileToMetafilePict((HMETAFILE)(uintptr_t)pic.metafile, pic.ownWidth, pic.ownHeight);
        if (!mfp) return 0;
        if (metafilePict) *metafilePict = mfp;
        else GlobalFree(mfp);
        return 1;
    }
    if (!pic.dib) return 0;
    // The caller gets a block of its own, since the original handle stays in the document's
    // picture record.
    HGLOBAL copy = CopyGlobalBlock((HGLOBAL)(uintptr_t)pic.dib);
    if (!copy) return 0;
    HBITMAP bmp = DibToBitmap(copy, nullptr);
    if (dib) *dib = copy;
    else GlobalFree(copy);
    if (bitmap) *bitmap = bmp;
    else if (bmp) DeleteObject(bmp);
    return 1;
}

// Shows the wait cursor for the life of the object, so each return from CopySelection puts the old
// one back. SetCursor can answer null for no cursor, so a separate flag tells whether there is
// anything to restore. With FlagB_FieldEditorWindow set the cursor is left alone.
class Wait {
public:
    explicit Wait(const EditInstance* inst) {
        if (!(inst->flagsB & FlagB_FieldEditorWindow)) previous_ = SetCursor(LoadCursor(nullptr, IDC_WAIT)), shown_ = true;
    }
    ~Wait() {
        if (shown_) SetCursor(previous_);
    }
private:
    HCURSOR previous_ = nullptr;
    bool shown_ = false;
};

}  // namespace

// Runs the same writers twice over one list of parts: first without a buffer to get the exact
// sizes, then into blocks of those sizes. The outputs are cleared at the start and set at the end,
// so a failure leaves them null. On success the caller owns the blocks it gets.
int CopySelection(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* given, HGLOBAL* text, HGLOBAL* native, HGLOBAL* rtf, HBITMAP* bitmap,
                  HGLOBAL* metafilePict, HGLOBAL* dib, int final) {
    if (text) *text = nullptr;
    if (native) *native = nullptr;
    if (rtf) *rtf = nullptr;
    if (bitmap) *bitmap = nullptr;
    if (metafilePict) *metafilePict = nullptr;
    if (dib) *dib = nullptr;
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    // 1.
    Wait wait(inst);
    // Nothing selected and the caret on a picture: the picture's own blocks.
    if (!(inst->flagsB & FlagB_Selection)) {
        if (inst->caretItemKind != RunPicture) return 0;
        return CopyCaretPicture(ts, inst, heap, bitmap, metafilePict, dib);
    }
    // 2. The parts, and the exact sizes of both blocks.
    std::vector<Part> parts;
    uint8_t kind = 2, level = 0;
    if (!CollectParts(ts, inst, heap, sel, &parts, &kind, &level)) return 0;
    const bool withNative = native != nullptr;
    BlockWriter countN, countT;
    // The header names the number of parts, not of document lines: a line touched by two ranges
    // gives two records, and an omitted empty part gives none.
    if (withNative) WriteHeader(ts, inst, &info, &countN, (uint32_t)parts.size(), kind, level);
    for (const Part& p : parts) {
        int ok = withNative ? WriteLineNative(ts, inst, heap, &countN, &countT, p.ref, p.start, p.end, p.whole)
                            : WriteLineText(ts, inst, heap, &countT, p.ref, p.start, p.end, p.whole);
        if (!ok) return 0;
    }
    // 3.
    HGLOBAL t = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, countT.count + 1);
    HGLOBAL n = withNative ? GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, countN.count ? countN.count : 1) : nullptr;
    uint8_t* tp = t ? (uint8_t*)GlobalLock(t) : nullptr;
    uint8_t* np = n ? (uint8_t*)GlobalLock(n) : nullptr;
    if (!tp || (withNative && !np)) {
        if (tp) GlobalUnlock(t);
        if (np) GlobalUnlock(n);
        if (t) GlobalFree(t);
        if (n) GlobalFree(n);
        return 0;
    }
    BlockWriter outT, outN;
    outT.p = tp;
    // The end leaves out the extra byte, so the writers cannot use it and the closing zero has its
    // place even when the text fills the block.
    outT.end = tp + countT.count;
    outN.p = np;
    outN.end = np ? np + countN.count : nullptr;
    // 4.
    if (withNative) WriteHeader(ts, inst, &info, &outN, (uint32_t)parts.size(), kind, level);
    // 5.
    ProgressState progress;
    memset(&progress, 0, sizeof progress);
    bool shown = (inst->flagsB & FlagB_MayDraw) && parts.size() > 1;
    // The progress texts go to the parent, which may destroy the editor on
    // any of them: then the blocks are given up and the editor is not touched.
    const HGLOBAL self = View().EditorInstanceHandle(window);
    bool alive = true;
    if (shown) {
        View().ProgressBegin(window, inst, &progress, IDS_PROGRESS_COPY);
        alive = View().EditorStillAlive(window, self);
    }
    // Limits the progress calls to roughly one per percent. With 250 parts the step is 2, and part
    // 124 reports 124 * 100 / 250 = 49. Below 200 parts the step is 1.
    size_t step = parts.size() / 100 > 0 ? parts.size() / 100 : 1;
    bool ok = alive;
    for (size_t i = 0; i < parts.size() && ok; ++i) {
        const Part& p = parts[i];
        ok = withNative ? WriteLineNative(ts, inst, heap, &outN, &outT, p.ref, p.start, p.end, p.whole) != 0
                        : WriteLineText(ts, inst, heap, &outT, p.ref, p.start, p.end, p.whole) != 0;
        // The test after each update has to come before the next part, because the writers read
        // the document. Once the editor is gone, ok turns false and the loop ends.
        if (shown && i % step == 0) {
            View().ProgressUpdate(window, inst, &progress, (UINT)(i * 100 / parts.size()));
            alive = View().EditorStillAlive(window, self);
            ok = ok && alive;
        }
    }
    if (shown && alive) {
        View().ProgressEnd(window, inst, &progress);
        alive = View().EditorStillAlive(window, self);
        ok = ok && alive;
    }
    // The document did not change between the passes: the sizes hold.
    if (outT.overflow || outN.overflow) ok = false;
    // The zero goes behind the bytes really written, or at the last byte of the block if that
    // comes first. This touches only the block made here, so it holds even when the editor is
    // gone.
    tp[countT.count < outT.count ? countT.count : outT.count] = 0;
    // 6.
    GlobalUnlock(t);
    if (np) GlobalUnlock(n);
    // After a destroyed editor this return is what keeps the code below from using inst. Both
    // blocks are already unlocked here and can be freed.
    if (!ok) {
        GlobalFree(t);
        if (n) GlobalFree(n);
        return 0;
    }
    if (text) *text = t;
    else GlobalFree(t);
    if (native) *native = n;
    // With final set the deletion mode ends with this copy: the flag is cleared, the ranges are
    // dropped and the whole view is erased and repainted. Without it the flag stays, and a further
    // copy still writes the full records.
    if (SelDeleted(inst) && final) {
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        View().ClearSelRanges(window, inst, sel, 0);
        View().RepaintView(window, inst, 1);
    }
    return 1;
}

// ---- Reading a native block back.

bool BlockReader::Take(void* out, uint32_t n) {
    // Comparing with the room left, rather than adding n to the position, keeps a huge n from
    // wrapping round. A failed Take moves nothing, and a null output just steps over the bytes.
    if (n > size - at) return false;
    if (out) memcpy(out, p + at, n);
    at += n;
    return true;
}

bool BlockReader::Skip(uint32_t n) { return Take(nullptr, n); }

// Checks the block as far as its tables and notes where the fonts, colours and lines begin as
// offsets from its start. Fields may already be filled in when the answer is 0, so they count only
// after a 1.
int ReadNativeBlockHeader(const uint8_t* block, uint32_t size, NativeBlockInfo* out) {
    memset(out, 0, sizeof *out);
    if (!block) return 0;
    BlockReader r{block, size, 0};
    uint32_t s[12];
    if (!r.Take(s, sizeof s)) return 0;
    // Compares the low 16 bits of the slot alone. The font and colour counts below are cut in the
    // same way, which also limits them to 65535.
    if ((s[0] & 0xFFFF) != kNativeBlockMark) return 0;
    out->lines = s[1];
    out->version = s[2];
    out->kind = (uint8_t)s[3];
    out->level = (uint8_t)s[4];
    out->printerX = (uint16_t)s[5];
    out->printerY = (uint16_t)s[6];
    // A block of a newer engine is not ours to read.
    if (NativeMajor(out->version) > NativeMajor(kNativeVersion)) return 0;
    uint32_t fonts = 0;
    if (!r.Take(&fonts, 4)) return 0;
    out->fontCount = fonts & 0xFFFF;
    out->fontsAt = r.at;
    // An entry is 68 bytes, as WriteHeader puts it: 4 for the size, 60 for the LOGFONTA and 4 for
    // the style. 100 fonts take 6800 bytes. The product is formed in 64 bits and compared before
    // the skip.
    if ((uint64_t)out->fontCount * 68 > r.Left() || !r.Skip(out->fontCount * 68)) return 0;
    uint32_t colours = 0;
    if (!r.Take(&colours, 4)) return 0;
    out->colourCount = colours & 0xFFFF;
    out->coloursAt = r.at;
    if ((uint64_t)out->colourCount * 4 > r.Left() || !r.Skip(out->colourCount * 4)) return 0;
    out->linesAt = r.at;
    // Every line record takes at least a head and one run.
    if (out->lines == 0 || out->lines > r.Left() / (8 + sizeof(StyleRun))) return 0;
    return 1;
}

namespace {

// One run of a stored line, read and checked before anything is changed.
struct StoredRun {
    StyleRun run;
    std::vector<uint8_t> text;     // the text bytes (types 0 to 4), a field's own text
    std::vector<uint8_t> object;   // the object record
    std::vector<std::vector<uint8_t>> segments;
    std::vector<uint8_t> data;     // a picture's metafile or bitmap
    // Tells which form data has. It is taken from the stored record's metafile handle, whose value
    // has no other use after reading.
    bool metafile = false;
};

// The largest bitmap an older block may carry (the file reader's bound).
constexpr uint64_t kMaxOldBitmapBytes = 0x4000000;
// BITMAP ends in a pointer and is larger in a 64-bit build, where reading it straight from the
// block would misplace everything behind it. The assertion stops such a build.
static_assert(sizeof(BITMAP) == 24, "older blocks store a 24-byte BITMAP");

// A picture's record and data.  Bitmaps of versions 1.0 to 1.27 carry the
// 24-byte short object; from 1.21 the data is a u32 size and the packed
// bitmap (or the metafile's bits), before that a BITMAP description and its
// bits, made here into the packed bitmap the document keeps.
bool ReadStoredPicture(BlockReader* n, uint32_t version, StoredRun* s) {
    // Two version limits give three layouts: 1.20 has the short object and a BITMAP, 1.25 the
    // short object and data led by a number, 1.28 the full object. The answer false means a
    // damaged block. True with empty data means a picture that could be stepped over but not
    // rebuilt, which ReadStoredLine then drops.
    const bool shortForm = NativeMajor(version) == 1 && NativeMinor(version) <= 27;
    const bool bitmapBits = NativeMajor(version) == 1 && NativeMinor(version) < 21;
    PictureObject pic;
    memset(&pic, 0, sizeof pic);
    if (!n->Take(&pic, shortForm ? kShortPictureObject : sizeof(PictureObject))) return false;
    if (shortForm) ClearShortPictureFields(&pic, version);
    s->object.assign((uint8_t*)&pic, (uint8_t*)&pic + sizeof pic);
    s->metafile = pic.metafile != 0;
    if (bitmapBits) {
        BITMAP bm;  // 24 bytes: the 32-bit layout the block stores
        if (!n->Take(&bm, sizeof bm)) return false;
        uint64_t rows = bm.bmHeight > 0 ? (uint64_t)bm.bmHeight : 0;
        // The bytes the description claims: 20 per row, 10 rows and one plane make 200. Negative
        // sizes count as 0, and a plane count of 0 as 1.
        uint64_t need = (bm.bmWidthBytes > 0 ? (uint64_t)bm.bmWidthBytes : 0) * rows * (bm.bmPlanes ? bm.bmPlanes : 1);
        if (need > n->Left() || need > kMaxOldBitmapBytes) return false;
        const uint8_t* bits = n->p + n->at;
        // The bits are stepped over before the description is judged, so that the next record is
        // found even if this picture gives no bitmap. The pointer to them was taken just before.
        n->Skip((uint32_t)need);
        // A description that gives no bitmap leaves the picture without data.
        if (bm.bmWidth <= 0 || rows == 0 || need == 0 || bm.bmBitsPixel == 0) return true;
        // A row must have enough bits for its pixels, or CreateBitmap would read beyond them. 100
        // pixels of 1 bit in 12 bytes fail, since 96 is less than 100.
        if ((uint64_t)bm.bmWidthBytes * 8 < (uint64_t)bm.bmWidth * bm.bmBitsPixel) return true;
        HBITMAP bitmap = CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes ? bm.bmPlanes : 1, bm.bmBitsPixel, bits);
        HGLOBAL dib = bitmap ? BitmapToDib(bitmap) : nullptr;
        if (bitmap) DeleteObject(bitmap);
        if (!dib) return true;
        if (const uint8_t* p = (const uint8_t*)GlobalLock(dib)) {
            s->data.assign(p, p + GlobalSize(dib));
            GlobalUnlock(dib);
        }
        GlobalFree(dib);
        return true;
    }
    uint32_t m = 0;
    if (!n->Take(&m, 4)) return false;
    if (!m) return true;
    if (s->metafile) {
        if (m > n->Left()) return false;
        s->data.resize(m);
        n->Take(s->data.data(), m);
        return true;
    }
    // The packed bitmap: its size follows from its header.
    if (m < sizeof(BITMAPINFOHEADER) || m > n->Left()) return false;
    BITMAPINFOHEADER bi;
    memcpy(&bi, n->p + n->at, sizeof bi);
    if (bi.biSize != m) return false;
    uint64_t image = bi.biSizeImage ? bi.biSizeImage : DibImageBytes(&bi);
    uint64_t d = (uint64_t)bi.biSize + DibPaletteSize(&bi) + image;
    if (d > n->Left()) return false;
    s->data.resize((size_t)d);
    n->Take(s->data.data(), (uint32_t)d);
    return true;
}

// Moves through both blocks together. A text run takes wStyleLen bytes of text, a drawing, picture
// or reserved object one anchor byte, a field textLen bytes. Nothing marks these places in the
// text block, so one wrong step would misplace the characters of all later runs. On failure the
// output holds the runs read so far.
bool ReadRunRecords(BlockReader* n, BlockReader* t, uint32_t version, std::vector<StoredRun>* out) {
    for (uint32_t guard = 0; guard < kMaxChain; ++guard) {
        StoredRun s;
        if (!n->Take(&s.run, sizeof s.run)) return false;
        uint16_t type = s.run.type;
        if (type < RunLineDrawing) {
            s.text.resize(s.run.wStyleLen);
            if (!t->Take(s.text.data(), s.run.wStyleLen)) return false;
        } else if (type == RunLineDrawing) {
            s.object.resize(sizeof(LineDrawingObject));
            if (!n->Take(s.object.data(), sizeof(LineDrawingObject))) return false;
            uint32_t link = 0;
            memcpy(&link, s.object.data() + offsetof(LineDrawingObject, firstSegment), 4);
            // The first four bytes of a segment are its link, and any value but 0 says that
            // another segment follows. The bound ends a chain that never reaches 0.
            for (uint32_t k = 0; link; ++k) {
                if (k >= kMaxSegments) return false;
                std::vector<uint8_t> seg(sizeof(LineSegment));
                if (!n->Take(seg.data(), sizeof(LineSegment))) return false;
                memcpy(&link, seg.data(), 4);
                s.segments.push_back(seg);
            }
            if (!t->Skip(1)) return false;
        } else if (type == RunPicture) {
            if (!ReadStoredPicture(n, version, &s)) return false;
            if (!t->Skip(1)) return false;
        } else if (type == RunObject) {
            s.object.resize(14);
            if (!n->Take(s.object.data(), 14) || !n->Skip(6)) return false;
            if (!t->Skip(1)) return false;
        } else {
            // An input field: its head (shorter in older blocks) and its
            // own text from the text block.
            uint32_t head = version < NativeVersionOf(1, 14) ? 9 : version < NativeVersionOf(1, 15) ? 11 : 12;
            s.object.assign(sizeof(FieldObject), 0);
            if (!n->Take(s.object.data(), head)) return false;
            FieldObject f;
            memcpy(&f, s.object.data(), sizeof f);
            s.text.resize(f.textLen);
            if (!t->Take(s.text.data(), f.textLen)) return false;
        }
        out->push_back(std::move(s));
        if (out->back().run.nextOffset == 0) return true;
    }
    return false;
}

// The runs of a line of a block written from version 1.13 on.
bool ReadStoredPictures(BlockReader* n, BlockReader* t, uint32_t version, std::vector<StoredRun>* out) {
    return ReadRunRecords(n, t, version, out);
}

// The runs of a line of an older block: its pictures are short objects with
// a BITMAP description and its bits, its fields have a 9-byte head.
bool ReadStoredPicturesOld(BlockReader* n, BlockReader* t, uint32_t version, std::vector<StoredRun>* out) {
    return ReadRunRecords(n, t, version, out);
}

// Turns a number of the block's table into one of this document's. Numbers outside the table, and
// negative fonts in MapFont, become 0 instead of reading beyond the map.
uint8_t MapColour(const StoredLineMaps* maps, uint8_t c) { return c < maps->colourCount ? maps->colours[c] : 0; }
uint16_t MapFont(const StoredLineMaps* maps, int16_t f) {
    return f >= 0 && (uint32_t)f < maps->fontCount ? maps->fonts[f] : 0;
}

bool FieldKnown(TextStore* ts, EditInstance* inst, uint16_t id) {
    uint32_t count = FieldEntryCount(ts, inst);
    for (uint32_t i = 1; i < count; ++i)
        if (FieldIdByIndex(ts, inst, nullptr, i) == id) return true;
    return false;
}

// An empty input still gets a block of one byte, so an answer of 0 means failure and nothing else.
// The caller owns the block until it is linked into a record.
BlockHandle HeapCopy(PagedHeap* heap, const std::vector<uint8_t>& bytes) {
    BlockHandle h = BlockAlloc(heap, (uint32_t)(bytes.empty() ? 1 : bytes.size()));
    if (!h) return 0;
    auto p = (uint8_t*)BlockLock(heap, h);
    if (!p) {
        BlockFree(heap, h);
        return 0;
    }
    memcpy(p, bytes.data(), bytes.size());
    BlockUnlock(heap, h);
    return h;
}

// Applies a stored tab list to the caret line (and to the lines before it of
// the same paragraph without a list of their own).
void ApplyTabList(TextStore* ts, EditInstance* inst, PagedHeap* heap, std::vector<uint8_t> list, uint16_t fromX,
                  uint16_t toX) {
    // The list comes by value because it is completed and rescaled here before copies of it are
    // stored.
    uint32_t count = list[0];
    // A left indent without its first-line indent gets one.
    bool has9 = false;
    int at6 = -1;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = list[2 + 10 * i + 8];
        if (kind == 9) has9 = true;
        if (kind == 6 && at6 < 0) at6 = (int)i;
    }
    // Markers lie at 2 + 10 * i. For at6 = 1 the bytes 12 to 22 are copied, given kind 9 and
    // inserted at 22, right behind the original. The copy is made first because a vector cannot
    // insert a range of itself. At 255 markers the count byte is full and nothing is added.
    if (at6 >= 0 && !has9 && count < 255) {
        std::vector<uint8_t> m(list.begin() + 2 + 10 * at6, list.begin() + 12 + 10 * at6);
        m[8] = 9;
        list.insert(list.begin() + 12 + 10 * at6, m.begin(), m.end());
        list[0] = (uint8_t)++count;
    }
    // The first number of a marker is in printer pixels and follows the resolution: 600 at 300 dpi
    // becomes 1200 at 600 dpi. The second is in the document's units and stays. The product is
    // formed in 64 bits. Equal or missing resolutions leave the list alone.
    if (fromX && toX && fromX != toX) {
        for (uint32_t i = 0; i < count; ++i) {
            int32_t pos;
            memcpy(&pos, list.data() + 2 + 10 * i, 4);
            pos = (int32_t)((int64_t)pos * toX / fromX);
            memcpy(list.data() + 2 + 10 * i, &pos, 4);
        }
    }
    BlockRef ref = inst->caretLine;
    for (uint32_t guard = 0; guard < 0x100000; ++guard) {
        TextLine line;
        if (!LoadLineCopy(ts, heap, inst, ref, &line)) return;
        // Walking back, a line with a hard end belongs to the paragraph before, and a line with
        // its own list keeps it. The caret line is exempt: it gets the list even though it may
        // have both.
        if (guard > 0 && ((line.flags & LineHardEnd) || ((line.flags & LineHasRuler) && line.rulerList))) return;
        // Every line gets its own copy, so one line's list can be freed without touching
        // another's. The old list is freed after the new block exists; if there is no memory the
        // line keeps what it had.
        BlockHandle h = HeapCopy(heap, list);
        if (!h) return;
        if ((line.flags & LineHasRuler) && line.rulerList) BlockFree(heap, line.rulerList);
        line.rulerList = h;
        line.flags |= LineHasRuler;
        if (!StoreLineCopy(ts, heap, inst, ref, line)) return;
        BlockRef prev = PrevRef(line);
        // Stops when the line before is the permanent last line, so the walk does not pass the
        // document's start and come round to its end.
        if (IsLastLine(prev.block, prev.offset) || (IsLastLine(ref.block, ref.offset) && guard > 0)) return;
        ref = prev;
    }
}

}  // namespace

// Reads and checks the whole record before touching the document, so a damaged record changes
// nothing in it. A failure during the insertion can leave part of the line behind. The readers
// must stand at the same line in both blocks, and chars is added to, not set.
int ReadStoredLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   BlockReader* native, BlockReader* text, const StoredLineMaps* maps, int keepEnd,
                   uint32_t* chars) {
    // 1. The head, and everything the record holds, checked first.
    const uint32_t v = maps->version;
    uint16_t head[4] = {0, 0, 0, 0};
    uint8_t level = 0, kind = 0;
    if (!native->Take(head, 8)) return 0;
    if (v >= NativeVersionOf(1, 14) && (!native->Take(&level, 1) || !native->Take(&kind, 1))) return 0;
    uint16_t flags = head[3];
    std::vector<uint8_t> tabs;
    if (flags & LineHasRuler) {
        uint8_t lh[2];
        if (!native->Take(lh, 2)) return 0;
        bool old = NativeMajor(v) == 1 && NativeMinor(v) < 91;
        uint32_t entry = old ? 4 : 10;
        // One check covers the whole list, so the Take in the loop below cannot fail. Five old
        // entries need 20 bytes, five new ones 50.
        if ((uint32_t)lh[0] * entry > native->Left()) return 0;
        tabs.push_back(lh[0]);
        tabs.push_back(lh[1]);
        for (uint32_t i = 0; i < lh[0]; ++i) {
            uint8_t e[10] = {};
            native->Take(e, entry);
            if (old) {
                // position (u16, printer pixels), kind: widened to a marker.
                uint16_t pos;
                memcpy(&pos, e, 2);
                uint8_t k = e[2];
                memset(e, 0, sizeof e);
                int32_t device = pos;
                uint16_t dpi = maps->printerX ? maps->printerX : 300;
                // With 1440 units per inch, a position of 600 pixels at 300 dpi becomes 2880
                // units. The product is formed in 64 bits. A block that names no resolution is
                // read as 300 dpi.
                int32_t units = (int32_t)(((int64_t)device * inst->unitsPerInch * 10 + 5) / ((int64_t)dpi * 10));
                memcpy(e, &device, 4);
                memcpy(e + 4, &units, 4);
                e[8] = k;
            }
            tabs.insert(tabs.end(), e, e + 10);
        }
    }
    std::vector<uint8_t> attached;
    if (flags & LineHasParaText) {
        uint32_t a = 0;
        if (!native->Take(&a, 4) || a > native->Left()) return 0;
        attached.resize(a);
        native->Take(attached.data(), a);
        // The bytes are taken from the block in any case, because the runs follow them directly;
        // they are used only from version 2.1 on and with a complete length field.
        if (v < NativeVersionOf(2, 1) || a < 4) attached.clear();
    }
    std::vector<StoredRun> runs;
    const bool oldRuns = NativeMajor(v) == 1 && NativeMinor(v) < 13;
    if (!(oldRuns ? ReadStoredPicturesOld(native, text, v, &runs) : ReadStoredPictures(native, text, v, &runs)))
        return 0;
    // A part of a line carries no page break: that stands after its end.
    if (flags & LineContinues) flags &= (uint16_t)~(LinePageBreak | LineHardEnd);
    // Taken after the flags of a part have been cleaned, so a part of a line never counts as a
    // paragraph end. The line-end bytes and the tab list below depend on it.
    bool paraEnd = (flags & LineHardEnd) != 0;
    // 2. Flag repairs of older blocks.
    if (NativeMajor(v) == 1) {
        uint32_t minor = NativeMinor(v);
        // The limits add up: a 1.10 block loses all three flags, a 1.13 block keeps LineProtected
        // and loses the other two, and from 1.25 on all stay.
        if (minor < 12 || (minor == 12 && NativeRelease(v) == ' ')) flags &= (uint16_t)~LineProtected;
        if (minor < 14) flags &= (uint16_t)~0x0040;
        if (minor < 25) flags &= (uint16_t)~LineFlag2000;
    }
    // The line where the record begins is noted before anything is inserted. The height at the end
    // is worked out for this line, wherever the caret stands by then.
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    TextLine L;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
    {
        uint16_t stored = (uint16_t)(flags & ~(LineHasRuler | LineHasParaText | LineDisplay));
        uint16_t own = L.flags;
        uint16_t next = own;
        const bool empty = TextEnd(inst->caretLine, L) == 0;
        const uint16_t ends = LineHardEnd | LineContinues | LinePageBreak | LinePageStart;
        // With keepEnd 1 the line takes the stored flags but keeps its own end and page flags; 2
        // does the same for an empty line only. With 0 an empty line takes everything. In the
        // other cases the line's own flags stay, so text pasted into a filled line does not change
        // it.
        if (keepEnd == 1 || (keepEnd == 2 && empty)) {
            next = (uint16_t)((stored & ~ends) | (own & ends));
        } else if (!keepEnd && empty) {
            next = stored;
        }
        // The permanent last line always ends the document's last paragraph.
        if (IsLastLine(lb, lo)) next = (uint16_t)((next & ~ends) | (own & ends));
        const uint16_t paged = LinePageBreak | LinePageStart;
        // A line counts as a page boundary if it has either flag, so the page count changes only
        // when the line gains its first or loses its last one. Going from one flag to the other
        // changes nothing.
        if ((next & paged) && !(own & paged)) inst->pageCount++;
        else if (!(next & paged) && (own & paged) && inst->pageCount) inst->pageCount--;
        // The ruler and paragraph-text flags vouch for handles held by the line. They stay as they
        // are here and are set later, together with the new handles.
        next = (uint16_t)((next & ~(LineHasRuler | LineHasParaText)) | (own & (LineHasRuler | LineHasParaText)) |
                          LineDisplay);
        if (TextLine* l = LineCacheGet(ts, heap, inst, lb, lo)) {
            l->flags = next;
            if (v >= NativeVersionOf(2, 1) && maps->kind != 2) {
                l->level = level;
                l->kind = kind;
            }
        }
    }
    if (!attached.empty()) {
        BlockHandle h = HeapCopy(heap, attached);
        TextLine* l = LineCacheGet(ts, heap, inst, lb, lo);
        if (h && l) {
            if ((l->flags & LineHasParaText) && l->paraText) BlockFree(heap, l->paraText);
            l->paraText = h;
            l->flags |= LineHasParaText;
        }
    }
    // 3. Blanks up to a caret beyond the text.
    uint16_t end = TextEnd(inst->caretLine, L);
    if (inst->caretColumn > end) {
        // The blanks start at the text end, so the caret is first moved back there. A caret at 8
        // behind text that ends at 5 gives three blanks from column 5. They go in as plain text.
        uint16_t pad = (uint16_t)(inst->caretColumn - end);
        std::vector<uint8_t> blanks(pad, ' ');
        inst->caretColumn = end;
        inst->caretItemKind = RunText;
        TextLine* l = CaretLineWithText(window, ts, inst, heap);
        if (!l || !TextInsertBytes(window, ts, inst, heap, l, blanks.data(), pad, RunText)) return 0;
    }
    // 5. The runs at the caret.
    std::vector<uint8_t> fieldText;
    for (StoredRun& s : runs) {
        uint16_t type = s.run.type;
        if (type < RunLineDrawing) {
            if (s.text.empty()) continue;
            // The insertion takes its look from these fields of inst, so they are set before each
            // run, with the block's colour and font numbers changed to this document's.
            inst->insStyle = s.run.style;
            inst->insColor = MapColour(maps, s.run.color);
            inst->insFont = MapFont(maps, s.run.font);
            TextLine* l = CaretLineWithText(window, ts, inst, heap);
            if (!l || !TextInsertBytes(window, ts, inst, heap, l, s.text.data(), (uint16_t)s.text.size(), type))
                return 0;
            *chars += (uint32_t)s.text.size();
            continue;
        }
        // Object records begin with the common metrics, so one view serves all of them. The mapped
        // colour and font are written back, because the record itself goes into the heap. An input
        // field's colour is taken as stored.
        auto head10 = (ObjectMetrics*)s.object.data();
        inst->insStyle = head10->style;
        inst->insColor = type >= RunFieldFirst ? head10->color : MapColour(maps, head10->color);
        inst->insFont = MapFont(maps, head10->font);
        head10->color = inst->insColor;
        head10->font = (int16_t)inst->insFont;
        if (type == RunLineDrawing) {
            // The segments, each linked in front of those before it.
            uint32_t chain = 0;
            bool ok = true;
            for (auto& seg : s.segments) {
                // The stored link is overwritten with the handle of the segment made before.
                // Segments A, B and C end up as C, B, A, with C as the drawing's first segment.
                memcpy(seg.data(), &chain, 4);
                BlockHandle h = HeapCopy(heap, seg);
                if (!h) {
                    ok = false;
                    break;
                }
                chain = h;
            }
            memcpy(s.object.data() + offsetof(LineDrawingObject, firstSegment), &chain, 4);
            BlockHandle obj = ok ? HeapCopy(heap, s.object) : 0;
            if (!obj || !InsertObjectRun(window, ts, inst, heap, type, AnchorLineDrawing, obj)) {
                // The segments made so far go with the failure.
                while (chain) {
                    // The link has to be read before its block is freed, since it is the only way
                    // to the rest of the chain.
                    uint32_t next = 0;
                    if (auto p = (const uint8_t*)BlockLock(heap, chain)) {
                        memcpy(&next, p, 4);
                        BlockUnlock(heap, chain);
                    }
                    BlockFree(heap, chain);
                    chain = next;
                }
                return 0;
            }
        } else if (type == RunPicture) {
            PictureObject pic;
            memcpy(&pic, s.object.data(), sizeof pic);
            // The stored handles belong to the document that was copied. They are cleared so that
            // the record holds nothing but handles made here.
            pic.dib = pic.metafile = 0;
            uint32_t handle = 0;
            if (s.metafile && !s.data.empty()) {
                HMETAFILE mf = SetMetaFileBitsEx((UINT)s.data.size(), s.data.data());
                pic.metafile = (uint32_t)(uintptr_t)mf;
                handle = pic.metafile;
            } else if (!s.data.empty()) {
                HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, s.data.size());
                void* p = g ? GlobalLock(g) : nullptr;
                if (p) {
                    memcpy(p, s.data.data(), s.data.size());
                    GlobalUnlock(g);
                    pic.dib = (uint32_t)(uintptr_t)g;
                    handle = pic.dib;
                } else if (g) {
                    GlobalFree(g);
                }
            }
            // Going on here also passes over the count at the end of the loop, so a dropped
            // picture adds nothing to chars.
            if (!handle) continue;  // a picture without its data is dropped
            GlobalArray* array = nullptr;
            if (pic.metafile) {
                if (!ts->metaFiles) ts->metaFiles = new (std::nothrow) MetaFileArray;
                array = ts->metaFiles;
            } else {
                if (!ts->handles) ts->handles = new (std::nothrow) HandleArray;
                array = ts->handles;
            }
            // Frees the handle made above when the picture does not get into the document.
            // Whichever of the two fields is 0 is skipped.
            auto release = [&]() {
                if (pic.metafile) DeleteMetaFile((HMETAFILE)(uintptr_t)pic.metafile);
                if (pic.dib) GlobalFree((HGLOBAL)(uintptr_t)pic.dib);
            };
            if (!array || array->Insert(&handle) == kArrayNone) {
                release();
                return 0;
            }
            std::vector<uint8_t> rec((uint8_t*)&pic, (uint8_t*)&pic + sizeof pic);
            BlockHandle obj = HeapCopy(heap, rec);
            if (!obj || !InsertObjectRun(window, ts, inst, heap, type, AnchorPicture, obj)) {
                // The handle leaves the document's list before it is freed, so the list is never
                // left with a dead handle.
                array->Remove(&handle);
                release();
                return 0;
            }
        } else if (type == RunObject) {
            // The record keeps its value, which the document's object array
            // holds for every reserved object in the text.
            uint32_t value = 0;
            // The value fills the last four of the record's 14 bytes. It is entered in the object
            // array after the run is in the text, so a failed insertion leaves no entry.
            memcpy(&value, s.object.data() + 10, 4);
            if (!ts->objects) ts->objects = new (std::nothrow) ObjectArray;
            if (!ts->objects) return 0;
            BlockHandle obj = HeapCopy(heap, s.object);
            if (!obj || !InsertObjectRun(window, ts, inst, heap, type, AnchorObject, obj)) return 0;
            if (value) ts->objects->Insert(&value);
        } else {
            FieldObject f;
            memcpy(&f, s.object.data(), sizeof f);
            f.textLen = (uint16_t)s.text.size();
            // The width is in printer pixels, so it is rescaled: 200 at 300 dpi becomes 400 at 600
            // dpi. It stays as stored when either resolution is missing.
            if (maps->printerX && printer && printer->dpiX)
                f.width = (uint16_t)((uint32_t)f.width * printer->dpiX / maps->printerX);
            // A field the document does not know is added to its table; where
            // there is no table the field's text goes in as text.
            bool known = FieldKnown(ts, inst, type);
            if (!known && type >= kFirstFieldId && ts->fieldTable)
                known = FieldSetName(ts, inst, heap, nullptr, 0, type) != 0;  // data "??"
            if (!known) {
                // As plain text the field adds its number of bytes to chars, whereas an inserted
                // field adds 1 for its anchor.
                if (s.text.empty()) continue;
                TextLine* l = CaretLineWithText(window, ts, inst, heap);
                if (!l || !TextInsertBytes(window, ts, inst, heap, l, s.text.data(), (uint16_t)s.text.size(), RunText))
                    return 0;
                *chars += (uint32_t)s.text.size();
                continue;
            }
            // A field's record is the structure with its own text directly behind it, and textLen
            // was set above to match.
            std::vector<uint8_t> rec((uint8_t*)&f, (uint8_t*)&f + sizeof f);
            rec.insert(rec.end(), s.text.begin(), s.text.end());
            BlockHandle obj = HeapCopy(heap, rec);
            if (!obj || !InsertObjectRun(window, ts, inst, heap, type, AnchorField, obj)) return 0;
        }
        *chars += 1;
    }
    // 6. The plain text's line end after a whole line: CR LF, and a form
    // feed where the copy started at the line's start.
    if (paraEnd) {
        *chars += 2;
        // The bytes are looked at before they are skipped. A copy that did not start at column 0
        // has no form feed in its text even with the page-break flag set, and skipping blindly
        // would swallow a character of the next line.
        if (text->Left() >= 2 && text->p[text->at] == 13 && text->p[text->at + 1] == 10) text->Skip(2);
        if ((flags & LinePageBreak) && text->Left() >= 1 && text->p[text->at] == 12) text->Skip(1);
    }
    if (flags & LinePageBreak) *chars += 1;
    // 7. The tab list belongs to the paragraph the stored line ends.
    if (!tabs.empty() && paraEnd) ApplyTabList(ts, inst, heap, tabs, maps->printerX, printer ? printer->dpiX : 0);
    // 8.
    if (TextLine* l = LineCacheGet(ts, heap, inst, lb, lo)) AddDocHeight(inst, CalcLineHeight(ts, inst, heap, l, 1));
    PoolCacheRelease(ts, heap);
    return 1;
}
