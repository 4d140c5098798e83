// Style-run chain operations and the caret format.
#include "store/style_runs.h"
#include "store/view_link.h"
#include <string.h>
#include "store/edit_instance.h"
#include "print/printer_table.h"
#include "store/char_format.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/colour_table.h"
#include <utility>

namespace {

// Chains are bounded by the run slots the pools can hold, so a damaged chain
// never loops for ever.
constexpr uint32_t kMaxChain = 0x10000;

// A by-value copy of a run's format, so it stays usable after the run or its record is freed.
struct RunFormat {
    uint16_t type;
    uint8_t style;
    uint8_t color;
    int16_t font;
};

// The format a run carries: its own for text and tab runs, the head of its
// record for an object or field.
RunFormat FormatOfRun(PagedHeap* heap, const StyleRun* run) {
    // Type kept, format zero: this is also the result when the object's record cannot be locked,
    // and callers cannot tell it from a real format of zeros.
    RunFormat f = {run->type, 0, 0, 0};
    // Below RunLineDrawing the run holds its own format words; from there on the same space holds
    // the object handle, so reading them as a format would give handle bits.
    if (run->type < RunLineDrawing) {
        f.style = run->style;
        f.color = run->color;
        f.font = run->font;
        return f;
    }
    if (auto head = (const ObjectMetrics*)BlockLock(heap, run->object)) {
        f.style = head->style;
        f.color = head->color;
        f.font = head->font;
        BlockUnlock(heap, run->object);
    }
    return f;
}

// The type counts too, so a RunText and a RunText2 of one look stay separate runs.
bool SameTextFormat(const StyleRun* a, const StyleRun* b) {
    return a->type == b->type && a->font == b->font && a->style == b->style && a->color == b->color;
}

// The screen metrics of a font entry: ascent, descent, internal leading.
bool FontMetrics(TextStore* ts, uint16_t font, int32_t* ascent, int32_t* descent, int32_t* leading) {
    // Without a table or record the outputs stay untouched, so callers preset them and test the
    // result.
    FontTable* fonts = ts->fontTable;
    FontRecord* r = fonts ? fonts->LockRecord(font) : nullptr;
    if (!r) return false;
    *ascent = r->half[kFontScreen].tm.tmAscent;
    *descent = r->half[kFontScreen].tm.tmDescent;
    *leading = r->half[kFontScreen].tm.tmInternalLeading;
    fonts->UnlockRecord(font);
    return true;
}

// Writes type, length and format but not the links, so it can follow StyleRunLink directly. The
// type comes from caretItemKind, which must already describe what is being inserted.
void SetRunToInsertionFormat(EditInstance* inst, StyleRun* run, uint16_t n) {
    run->type = inst->caretItemKind;
    run->wStyleLen = n;
    run->style = inst->insStyle;
    run->color = inst->insColor;
    run->font = (int16_t)inst->insFont;
}

bool MatchesInsertionFormat(const EditInstance* inst, const StyleRun* run) {
    return run->type == inst->caretItemKind && run->style == inst->insStyle && run->font == (int16_t)inst->insFont &&
           run->color == inst->insColor;
}

}  // namespace

// Anchored items count as their one anchor byte whatever wStyleLen holds. The chain walks add up
// these lengths to turn runs into columns.
uint16_t StyleRunLength(const StyleRun* run) { return run->type >= RunLineDrawing ? 1 : run->wStyleLen; }

uint32_t& DocLineCount(EditInstance* inst) { return inst->viewCounter; }

// Takes the change in height, which may be negative, not the new height.
void AddDocHeight(EditInstance* inst, int32_t delta) {
    if (delta) LongPosAddInt(&inst->docHeight, delta, &inst->docHeight);
}

// The flag is tested before it is set, so the parent hears of the first change only, until
// something clears the flag again.
void FirstModificationStep(HWND window, EditInstance* inst) {
    if ((inst->flagsD & FlagD_InputNotify) && !(inst->flagsB & FlagB_Modified))
        View().NotifyParent(window, LXN_MODIFIED, inst);
    inst->flagsB |= FlagB_Modified;
}

// The run holding the offset with its true first character, and the end of
// the chain (the sum of all run lengths).
void LocateStyleRun(TextStore* ts, PagedHeap* heap, const TextLine* line, uint16_t offset, uint16_t* runStart,
                    uint16_t* runBlock, uint16_t* runOffset, uint32_t* chainEnd) {
    uint16_t b = line->firstRunBlock, o = line->firstRunOffset;
    uint32_t s = 0;
    *runStart = 0;
    *runBlock = b;
    *runOffset = o;
    *chainEnd = 0;
    // An empty chain skips the loop and leaves *runOffset 0, which is how callers recognise it.
    for (uint32_t guard = 0; o != 0 && guard < kMaxChain; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, nullptr, b, o);
        if (!r) return;
        uint32_t len = StyleRunLength(r);
        *runBlock = b;
        *runOffset = o;
        *runStart = (uint16_t)s;
        *chainEnd = s + len;
        // Stops at the run holding the offset, or at the last run when the offset lies beyond.
        // With lengths 5, 3, 4 and offset 6 the result is start 5 and end 8; with offset 20 it is
        // the last run, start 8 and end 12. *chainEnd is thus the end of the run returned, and
        // equals the whole chain's length only when the walk gets to the last run.
        if (r->nextOffset == 0 || offset < s + len) return;
        s += len;
        b = r->nextBlock;
        o = r->nextOffset;
    }
}

// Like LocateStyleRun, except that an offset at or past the end reports the chain's end as the
// start while still naming the last run. With lengths 5 and 3, offset 9 gives start 8 instead of
// 5.
void FindStyleRun(TextStore* ts, PagedHeap* heap, const TextLine* line, uint16_t offset, uint16_t* runStart,
                  uint16_t* runBlock, uint16_t* runOffset) {
    uint32_t end = 0;
    LocateStyleRun(ts, heap, line, offset, runStart, runBlock, runOffset, &end);
    if (*runOffset == 0) return;
    if (offset >= end) *runStart = (uint16_t)end;
}

// Leaves the first length characters in the run and moves the rest to a new run linked behind it:
// a run of 10 split at 4 becomes 4 and 6. Both callers here split strictly inside a run, which an
// object of length 1 cannot offer.
int SplitStyleRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                  uint16_t runBlock, uint16_t runOffset, uint16_t length) {
    StyleRun* r = RunCacheGet(ts, heap, inst, runBlock, runOffset);
    if (!r) return 0;
    // The copy is taken before linking, and both runs are fetched anew afterwards, so no pointer
    // from before the link is relied on.
    StyleRun copy = *r;
    uint16_t nb, no;
    int linked = StyleRunLink(window, ts, inst, heap, line, runBlock, runOffset, runBlock, runOffset, &nb, &no, 0);
    if (!linked) return linked;
    // A length beyond the run is cut to it; the new run is then empty instead of its length
    // wrapping below zero.
    uint16_t keep = length < copy.wStyleLen ? length : copy.wStyleLen;
    if (StyleRun* n = RunCacheGet(ts, heap, inst, nb, no)) {
        n->type = copy.type;
        n->style = copy.style;
        n->color = copy.color;
        n->font = copy.font;
        n->wStyleLen = (uint16_t)(copy.wStyleLen - keep);
    }
    if (StyleRun* k = RunCacheGet(ts, heap, inst, runBlock, runOffset)) k->wStyleLen = keep;
    return 1;
}

// Tries to absorb the next run into this one. On 1 the given run keeps its address and has a new
// neighbour, so a caller can try the same address again; on 0 nothing changed and it can move on.
int MergeStyleRuns(TextStore* ts, PagedHeap* heap, TextLine* line, uint16_t runBlock, uint16_t runOffset) {
    StyleRun* r = RunCacheGet(ts, heap, nullptr, runBlock, runOffset);
    // 1.
    if (!r || r->nextOffset == 0) return 0;
    StyleRun* n = RunCacheGet(ts, heap, nullptr, r->nextBlock, r->nextOffset);
    if (!n) return 0;
    // 2. An empty text run takes over the object or tab that follows it.
    if (r->type == RunText && r->wStyleLen == 0 && n->type != RunText) {
        // StyleRunFree with a final 0 removes the run after the one named. The follower's content
        // is therefore moved back into the empty run and the follower freed, rather than unlinking
        // the empty run, whose predecessor is not known here.
        r->type = n->type;
        r->wStyleLen = n->wStyleLen;
        r->object = n->object;  // the format words, or the object handle
        n->type = RunText;      // so that freeing it releases no object
        StyleRunFree(ts, heap, line, runBlock, runOffset, 0);
        return 1;
    }
    // 3.
    if (IsTextRun(r) && IsTextRun(n) && SameTextFormat(r, n)) {
        // The chain's total stays the same: 4 and 3 become one run of 7.
        r->wStyleLen = (uint16_t)(r->wStyleLen + n->wStyleLen);
        StyleRunFree(ts, heap, line, runBlock, runOffset, 0);
        return 1;
    }
    // 4.
    if (IsTextRun(n) && n->wStyleLen == 0) {
        // An empty follower covers no characters, so it goes whatever its format, even behind an
        // object.
        StyleRunFree(ts, heap, line, runBlock, runOffset, 0);
        return 1;
    }
    // 5.
    return 0;
}

// Adjusts the chain for count characters at the offset: a positive count inserts, a negative one
// removes. The line's text bytes are not touched. With recompute the line is measured again and
// the difference enters the document height.
int DeleteStyleRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                   uint16_t offset, int16_t count, int recompute) {
    uint16_t s = 0, rb = line->firstRunBlock, ro = line->firstRunOffset;
    uint32_t chainEnd = 0;
    // Starts at the run holding the character before the offset, because that run survives a
    // removal and can serve as the predecessor for freeing those behind it. At offset 0 there is
    // none, so the head run is used and step 6 tidies it.
    if (offset > 0) LocateStyleRun(ts, heap, line, (uint16_t)(offset - 1), &s, &rb, &ro, &chainEnd);
    // 1.
    if (count == 0) return 1;
    StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
    // Without a run there is nothing to remove, which counts as success, but inserted characters
    // would have no run to go to.
    if (!r) return count < 0 ? 1 : 0;
    // 2. Insertion.
    if (count > 0) {
        uint16_t d = (uint16_t)count;
        if (!IsTextRun(r)) {
            // The format is read before linking; the inserted text then gets a run of its own that
            // looks like the object it follows.
            RunFormat f = FormatOfRun(heap, r);
            uint16_t nb, no;
            if (!StyleRunLink(window, ts, inst, heap, line, rb, ro, rb, ro, &nb, &no, 0)) return 0;
            if (StyleRun* n = RunCacheGet(ts, heap, inst, nb, no)) {
                n->type = RunText;
                n->wStyleLen = d;
                n->style = f.style;
                n->color = f.color;
                n->font = f.font;
            }
            return 1;
        }
        // At a boundary the characters join the front of the following text run: lengths 5 and 3,
        // offset 5 and count 2 give 5 and 5. The last run simply grows.
        if ((uint32_t)s + r->wStyleLen == offset && r->nextOffset != 0) {
            // Only a following text run can take the characters; an object
            // covers its one anchor byte and nothing more.
            StyleRun* n = RunCacheGet(ts, heap, inst, r->nextBlock, r->nextOffset);
            if (n && IsTextRun(n)) {
                n->wStyleLen = (uint16_t)(n->wStyleLen + d);
                return 1;
            }
            // Fetched again because another run was asked for in between.
            r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) return 0;
        }
        r->wStyleLen = (uint16_t)(r->wStyleLen + d);
        return 1;
    }
    // 3. Removal.
    uint32_t n = (uint32_t)(-(int32_t)count);
    // Example: lengths 5, 3, 4, offset 4, count -6. The first run loses 1 and keeps 4, rest is 5;
    // the second run is freed, rest is 2; the third shrinks to 2. The chain goes from 12 to 6.
    uint32_t L = StyleRunLength(r);
    uint32_t rest;
    bool deletedObject = false;
    // The run ends where the removal starts, so everything comes out of the runs behind it.
    if ((uint32_t)s + L <= offset) {
        rest = n;
    } else {
        uint32_t inR = (uint32_t)s + L - offset;
        rest = n > inR ? n - inR : 0;
        if (IsTextRun(r)) {
            uint32_t lose = n - rest;
            r->wStyleLen = (uint16_t)(r->wStyleLen > lose ? r->wStyleLen - lose : 0);
        } else {
            // Happens only at offset 0, since otherwise the run found ends at or before the
            // offset. The object is then the head, has no predecessor to free it from, and is left
            // for step 6.
            deletedObject = true;
        }
    }
    // 4.
    for (uint32_t guard = 0; rest > 0 && guard < kMaxChain; ++guard) {
        // rb and ro stay on the predecessor throughout; each pass looks at whatever run now
        // follows it.
        r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r || r->nextOffset == 0) break;
        StyleRun* next = RunCacheGet(ts, heap, inst, r->nextBlock, r->nextOffset);
        if (!next) break;
        if (IsTextRun(next) && next->wStyleLen > rest) {
            next->wStyleLen = (uint16_t)(next->wStyleLen - rest);
            rest = 0;
            break;
        }
        // The follower is covered completely, as an object or as text no longer than rest, so it
        // is freed whole.
        uint32_t nl = StyleRunLength(next);
        rest = rest > nl ? rest - nl : 0;
        StyleRunFree(ts, heap, line, rb, ro, 0);
    }
    // 5.
    MergeStyleRuns(ts, heap, line, rb, ro);
    // 6. Tidy the head of the chain.
    if (offset == 0 && line->firstRunOffset != 0) {
        StyleRun* f = RunCacheGet(ts, heap, inst, line->firstRunBlock, line->firstRunOffset);
        if (f) {
            bool another = f->nextOffset != 0;
            if (!deletedObject) {
                if (IsTextRun(f) && f->wStyleLen == 0) {
                    // An empty head goes when other runs remain. A lone one stays, turned into
                    // plain text, so the empty line still remembers its format.
                    if (another) StyleRunFree(ts, heap, line, 0, 0, 1);
                    else f->type = RunText;
                }
            } else if (another) {
                StyleRunFree(ts, heap, line, 0, 0, 1);
            } else {
                // The object was the line's only item: an empty text run in its
                // format takes its place and the object is released with its run.
                RunFormat fmt = FormatOfRun(heap, f);
                uint16_t nb, no;
                // The new run goes in at the head (final 1) before the object is freed, so the
                // line is never without a run. The object then sits behind it and is freed as its
                // successor. Its format was read first, while the record still existed.
                if (StyleRunLink(window, ts, inst, heap, line, 0, 0, 0, 0, &nb, &no, 1)) {
                    if (StyleRun* e = RunCacheGet(ts, heap, inst, nb, no)) {
                        e->type = RunText;
                        e->wStyleLen = 0;
                        e->style = fmt.style;
                        e->color = fmt.color;
                        e->font = fmt.font;
                    }
                    StyleRunFree(ts, heap, line, nb, no, 0);
                }
            }
        }
    }
    // 7.
    if (recompute) AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 0));
    return 1;
}

// Makes the chain cover n more characters at caretColumn in the insertion format, and fits the
// line's ascent, descent and the document height to the font. It neither stores text nor moves the
// caret. The cases run from reusing a run to adding one, so a new run is linked only when no
// existing one will do.
int PrepareCaretInsert(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                       uint16_t n) {
    int32_t ascent = 0, descent = 0, leading = 0;
    // When the font has no record the line keeps its ascent and descent.
    bool metrics = FontMetrics(ts, inst->insFont, &ascent, &descent, &leading);
    // How far raised or lowered text sticks out. With ascent 14 and leading 2 it is 14 / 2 - 2 =
    // 5, so superscript needs ascent 19, and subscript adds 5 to the descent.
    int32_t shift = ascent / 2 - leading;
    auto fromFont = [&](int32_t* a, int32_t* d) {
        *a = ascent;
        *d = descent;
        if (inst->insStyle & RunSuperscript) *a += shift;
        else if (inst->insStyle & RunSubscript) *d += shift;
    };
    // Kept so that each path below passes on only the difference in height.
    int32_t oldHeight = line->ascent + line->descent;
    // 1. A line without runs.
    if (line->firstRunOffset == 0) {
        uint16_t nb, no;
        if (!StyleRunLink(window, ts, inst, heap, line, 0, 0, 0, 0, &nb, &no, 1)) return 0;
        if (StyleRun* r = RunCacheGet(ts, heap, inst, nb, no)) SetRunToInsertionFormat(inst, r, n);
        if (metrics) {
            int32_t a, d;
            fromFont(&a, &d);
            // Clamped because a negative value would wrap to a huge height in the unsigned field.
            line->ascent = (uint16_t)(a > 0 ? a : 0);
            line->descent = (uint16_t)(d > 0 ? d : 0);
        }
        AddDocHeight(inst, line->ascent + line->descent - oldHeight);
        return 1;
    }
    // 2.
    uint16_t c = inst->caretColumn;
    uint16_t s, rb, ro;
    uint32_t chainEnd;
    // On a boundary the run to the left of the caret is chosen; at column 0 it is the first run.
    LocateStyleRun(ts, heap, line, c ? (uint16_t)(c - 1) : 0, &s, &rb, &ro, &chainEnd);
    StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
    if (!r) return 0;
    uint16_t rlen = StyleRunLength(r);
    // A caret past the end of the chain inserts at the chain's end.
    if (c > chainEnd) c = (uint16_t)chainEnd;
    // 3. An empty run takes the format; the height follows the new font
    // (only the change enters the document height).
    if (r->wStyleLen == 0 && r->type < RunLineDrawing) {
        SetRunToInsertionFormat(inst, r, n);
        if (metrics) {
            int32_t a, d;
            fromFont(&a, &d);
            line->ascent = (uint16_t)(a > 0 ? a : 0);
            line->descent = (uint16_t)(d > 0 ? d : 0);
        }
        AddDocHeight(inst, line->ascent + line->descent - oldHeight);
        return 1;
    }
    // Only the two text kinds may lengthen an existing run. Past step 3, other kinds go on to step
    // 6 and get a run of their own.
    bool textKind = inst->caretItemKind == RunText || inst->caretItemKind == RunText2;
    // 4.
    if (textKind && MatchesInsertionFormat(inst, r)) {
        // The font is already part of this line, so its height cannot change.
        r->wStyleLen = (uint16_t)(r->wStyleLen + n);
        return 1;
    }
    uint32_t end = (uint32_t)s + rlen;
    // 5.
    if (textKind && c == end && r->nextOffset != 0) {
        // The run on the left does not match but the one on the right may: with bold 4 and plain
        // 6, caret at 4 and a plain insertion format, the plain run becomes 6 + n.
        StyleRun* next = RunCacheGet(ts, heap, inst, r->nextBlock, r->nextOffset);
        if (next && MatchesInsertionFormat(inst, next)) {
            next->wStyleLen = (uint16_t)(next->wStyleLen + n);
            return 1;
        }
    }
    // 6.
    if (c != 0 && c != end) {
        // The caret is strictly inside the run. A run of 10 with the caret at 4 is split into 4
        // and 6, and the new run is then linked between them.
        if (!SplitStyleRun(window, ts, inst, heap, line, rb, ro, (uint16_t)(c - s))) return 0;
    }
    uint16_t nb, no;
    // At column 0 the new run has to become the head, which the final 1 asks for; otherwise it
    // follows the run before the caret.
    if (c == 0) {
        if (!StyleRunLink(window, ts, inst, heap, line, rb, ro, 0, 0, &nb, &no, 1)) return 0;
    } else if (!StyleRunLink(window, ts, inst, heap, line, rb, ro, rb, ro, &nb, &no, 0)) {
        return 0;
    }
    if (StyleRun* added = RunCacheGet(ts, heap, inst, nb, no)) SetRunToInsertionFormat(inst, added, n);
    if (metrics) {
        // Other runs still need their room, so the line can only grow here. A line of 12 and 4
        // meeting a font of 16 and 3 becomes 16 and 4, and the document height grows by 4.
        int32_t a = line->ascent > ascent ? line->ascent : ascent;
        int32_t d = line->descent > descent ? line->descent : descent;
        if ((inst->insStyle & RunSuperscript) && a < ascent + shift) a = ascent + shift;
        else if ((inst->insStyle & RunSubscript) && d < descent + shift) d = descent + shift;
        line->ascent = (uint16_t)(a > 0 ? a : 0);
        line->descent = (uint16_t)(d > 0 ? d : 0);
    }
    AddDocHeight(inst, line->ascent + line->descent - oldHeight);
    return 1;
}

// Derives caretItemKind, the caret's size and, unless keepFormat is set, the insertion format from
// the runs around the caret, then tells the parent what differs from before. The new state is in
// place before the first notification. A handler may close the editor, so each check that fails
// ends the function without touching inst again.
void SyncCaretFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, TextLine* caretLine, uint16_t lineBlock, uint16_t lineOffset,
                     int lookAtCaret, int keepFormat) {
    if (!caretLine) return;
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    // 1.
    uint16_t oldColumn = inst->caretColumn;
    // caretItemState holds the caret's width here.
    uint16_t oldWidth = inst->caretItemState;
    uint16_t oldHeight = inst->caretHeight;
    uint8_t oldStyle = inst->insStyle, oldColor = inst->insColor;
    uint16_t oldFont = inst->insFont, oldKind = inst->caretItemKind;
    // Height, alignment and spacing are taken from the real caret line before step 2 may switch to
    // its neighbour, which lends only its character format.
    uint16_t caretHeight = (uint16_t)(caretLine->ascent + caretLine->descent);
    uint16_t alignment = (uint16_t)(caretLine->flags & LineAlignMask);
    uint16_t spacing = (uint16_t)((caretLine->flags & LineSpacingMask) >> 8);

    // 2. A caret on a last line holding only the document end looks at the
    // end of the line before it.
    const TextLine* line = caretLine;
    TextLine prevCopy;
    bool usedPrevious = false;
    // The last test makes sure a line before exists: in a document of one line the link leads back
    // to the last line itself.
    if (IsLastLine(lineBlock, lineOffset) && caretLine->UsedLen == 1 && !IsLastLine(caretLine->prevBlock, caretLine->prevOffset)) {
        if (const TextLine* p = LineCacheGet(ts, heap, inst, caretLine->prevBlock, caretLine->prevOffset)) {
            // Copied because later cache requests could replace the line behind the pointer.
            prevCopy = *p;
            line = &prevCopy;
            usedPrevious = true;
            // A temporary move to the end of the borrowed line; step 8 puts the column back.
            inst->caretColumn = prevCopy.UsedLen;
        }
    }
    uint16_t column = inst->caretColumn;
    // Stays locked until the insertion format is settled. Without text, step 5 is passed over and
    // no column anchors are looked for.
    const uint8_t* text = line->text ? (const uint8_t*)BlockLock(heap, line->text) : nullptr;
    uint16_t used = line->UsedLen;

    // 3. The run before the caret.
    uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
    uint32_t sum = 0;
    bool columnStart = false, columnEnd = false;
    StyleRun found = {};
    bool haveRun = false;
    uint16_t foundBlock = rb, foundOffset = ro;
    // Stops at the run covering the character before the caret. With lengths 5 and 3, column 5
    // gives the first run and column 6 the second; column 0 gives the first.
    for (uint32_t guard = 0; ro != 0 && guard < kMaxChain; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r) break;
        found = *r;
        haveRun = true;
        foundBlock = rb;
        foundOffset = ro;
        // sum has not been advanced yet, so text[sum] is the run's first byte, which tells a
        // column anchor from an ordinary tab.
        if (r->type == RunTab && text && sum < used) {
            if (text[sum] == AnchorColumnStart) columnStart = true;
            if (text[sum] == AnchorColumnEnd) columnEnd = true;
        }
        sum += StyleRunLength(r);
        if (sum >= column || r->nextOffset == 0) break;
        rb = r->nextBlock;
        ro = r->nextOffset;
    }
    bool inColumn = columnStart && !columnEnd;
    uint16_t kind = 0, width = 2;
    bool fieldNameShown = false;
    const StyleRun* formatRun = nullptr;
    StyleRun formatCopy = {};
    // Copies the run, so the choice survives later fetches. A formatRun still null after step 5
    // sends the choice on to step 7.
    auto takeFormat = [&](const StyleRun* r) {
        if (!r) return;
        formatCopy = *r;
        formatRun = &formatCopy;
    };
    // The document end byte on the last line is not text the caret can look at; a borrowed line
    // has no such byte.
    uint16_t endE = IsLastLine(lineBlock, lineOffset) && !usedPrevious ? 1 : 0;
    // kind stays 0 and width 2, but the empty run still supplies its format.
    if (haveRun && (used == endE || (found.wStyleLen == 0 && found.nextOffset == 0 && sum == 0))) {
        // 4. Empty line.
        takeFormat(&found);
    } else if (haveRun && lookAtCaret && text && column < used - endE) {
        // 5. The byte at the caret decides.
        uint8_t at = text[column];
        // At column 0 the run found is the first one and covers the anchor itself. Further on, it
        // is the run before the caret, so the anchor belongs to the next.
        StyleRun objectRun = found;
        if ((at == AnchorField || at == AnchorPicture || at == AnchorLineDrawing || at == AnchorObject) &&
            column != 0 && found.nextOffset != 0) {
            if (StyleRun* n = RunCacheGet(ts, heap, inst, found.nextBlock, found.nextOffset)) objectRun = *n;
        }
        // Anchor byte and run type have to agree before the object is read as a field; a mismatch
        // is treated as text.
        if (at == AnchorField && objectRun.type >= RunFieldFirst) {
            auto field = (const FieldObject*)BlockLock(heap, objectRun.object);
            if (field) {
                bool showsData = (field->flags & FieldShowsData) != 0;
                // A field counts when it is visible or when invisible ones are shown. A hidden one
                // gives kind 0 if it shows data or has a width, and otherwise its own type.
                if ((field->flags & FieldVisible) || (inst->flagsA & FlagA_InvisibleFieldsShown)) {
                    kind = objectRun.type;
                    if (showsData && !(inst->flagsA & FlagA_FieldNamesShown)) {
                        char label[32] = "";
                        if (!LoadStringA(GetModuleHandleA(nullptr), 24, label, sizeof label)) strcpy(label, "Campo: ");
                        size_t ll = strlen(label);
                        // One byte is kept for the closing zero; a longer field text is cut to
                        // what fits after the label.
                        size_t room = kNotifyTextSize - 1 - ll;
                        size_t own = field->textLen < room ? field->textLen : room;
                        memcpy(inst->notifyText, label, ll);
                        memcpy(inst->notifyText + ll, FieldOwnText(field), own);
                        inst->notifyText[ll + own] = 0;
                        inst->notifyTextLen = (uint16_t)(ll + own);
                        fieldNameShown = true;
                    }
                    PrinterInfo info;
                    MeasurePrinterInfo(inst, printer, &info);
                    // A field that shows its name or has a limited width uses its stored width,
                    // scaled from printer to screen units. The others are measured with their own
                    // font. Both ways a zero width becomes 2, so the caret stays visible.
                    if (!showsData || (field->flags & FieldWidthLimited)) {
                        int32_t w = kvconv::PrinterToScreen(field->width, (int32_t)info.scaleX);
                        width = (uint16_t)(field->width == 0 ? 2 : w);
                    } else {
                        FontTable* fonts = ts->fontTable;
                        FontRecord* font = fonts ? fonts->LockRecord((uint16_t)field->font) : nullptr;
                        int32_t sw = 0, pw = 0;
                        MeasureFieldItem(ts, inst, heap, &info, &objectRun, field, font, &sw, &pw);
                        if (font) fonts->UnlockRecord((uint16_t)field->font);
                        width = (uint16_t)(sw < 2 ? 2 : sw);
                    }
                } else if (showsData || field->width != 0) {
                    kind = 0;
                } else {
                    kind = objectRun.type;
                }
                BlockUnlock(heap, objectRun.object);
            }
            takeFormat(&objectRun);
        } else if ((at == AnchorPicture || at == AnchorLineDrawing) && objectRun.type >= RunLineDrawing &&
                   objectRun.type <= RunObject) {
            kind = objectRun.type;
            if (auto head = (const ObjectMetrics*)BlockLock(heap, objectRun.object)) {
                width = head->width;
                BlockUnlock(heap, objectRun.object);
            }
            takeFormat(&objectRun);
        } else if (at == AnchorObject && objectRun.type >= RunLineDrawing && objectRun.type <= RunObject) {
            // Unlike the picture branch, this one leaves the width at 2.
            kind = objectRun.type;
            takeFormat(&objectRun);
        } else {
            // Right before a start anchor the caret is not yet inside the column that anchor
            // opens, so plain RunText applies.
            kind = (inColumn && at != AnchorColumnStart) ? RunText2 : RunText;
        }
    } else {
        // 6.
        kind = inColumn ? RunText2 : RunText;
    }
    // 7. The ordinary insertion format.
    if (haveRun && !formatRun) {
        const StyleRun* use = &found;
        StyleRun next;
        bool selectionExtendsAfter = false;
        if (sel && (inst->flagsB & FlagB_Selection)) {
            const SelRange& f = sel->first;
            selectionExtendsAfter = f.anchorLine > f.caretLine ||
                                    (f.anchorLine == f.caretLine && f.anchorColumn > f.caretColumn);
        }
        // With the selection running forward from a caret on a run boundary, the first selected
        // run decides, not the one before it: bold 5 and plain 3 with 5 to 8 selected from the end
        // give plain.
        if (selectionExtendsAfter && sum == column && found.nextOffset != 0) {
            if (StyleRun* n = RunCacheGet(ts, heap, inst, found.nextBlock, found.nextOffset)) {
                next = *n;
                use = &next;
            }
        }
        takeFormat(use);
    }
    (void)foundBlock;
    (void)foundOffset;
    if (text) BlockUnlock(heap, line->text);
    // With keepFormat a format chosen but not yet typed survives; kind, width and height are
    // updated all the same.
    if (!keepFormat && formatRun) {
        RunFormat f = FormatOfRun(heap, formatRun);
        inst->insStyle = f.style;
        inst->insColor = f.color;
        inst->insFont = (uint16_t)f.font;
    }
    // 8.
    inst->caretColumn = oldColumn;
    // The item found belongs to the line before, so it must not count as the item at the caret.
    if (usedPrevious) {
        kind = 0;
        width = 2;
    }
    inst->caretItemKind = kind;
    // 9.
    inst->caretItemState = width;
    inst->caretHeight = caretHeight;
    if (width != oldWidth || caretHeight != oldHeight) inst->flagsB |= FlagB_CaretWanted;
    if ((inst->flagsC & FlagC_ObjectFrame) && (kind == 6 || kind == 7)) inst->flagsB |= FlagB_CaretWanted;
    // 10. Status text.
    if (fieldNameShown) {
        // The shown flag is set below even when drawing is off and nothing is sent, so the stored
        // text is still cleared once the caret leaves the field.
        if (inst->flagsB & FlagB_MayDraw)
            View().NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)inst->notifyText, inst->notifyTextLen);
        if (!EditorStillAliveIfAny(window, self)) return;
        inst->flagsC |= FlagC_StatusTextShown;
    } else if (inst->flagsC & FlagC_StatusTextShown) {
        // Cleared before notifying, so the empty text is sent once and not on each later caret
        // move.
        inst->flagsC &= (uint16_t)~FlagC_StatusTextShown;
        inst->notifyText[0] = 0;
        inst->notifyTextLen = 0;
        View().NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)inst->notifyText, 0);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    // 11. Font change.
    uint32_t diff = 0;
    if (ts->fontTable && oldFont != inst->insFont) diff = ts->fontTable->FontEntryCompare(oldFont, inst->insFont);
    // Style bits, kind and colour can change while the font index stays the same, so they are
    // added to the comparison's result.
    if (inst->insStyle != oldStyle || inst->caretItemKind != oldKind || inst->insColor != oldColor)
        diff |= kFontStyleDiffers;
    // A changed face takes precedence over a changed size, so at most one of these two is sent;
    // the style message is separate and may follow either.
    if (diff & kFontFaceDiffers) View().NotifyParent(window, LXN_FONTSCHANGED, inst);
    else if (diff & kFontSizeDiffers) View().NotifyParent(window, LXN_FONTCHANGED, inst);
    if (!EditorStillAliveIfAny(window, self)) return;
    if (diff & kFontStyleDiffers) View().NotifyParent(window, LXN_CHARFORMATCHANGED, inst);
    if (!EditorStillAliveIfAny(window, self)) return;
    // 12. Paragraph: alignment and spacing codes kept in the two bytes after
    // the insertion colour.
    if (inst->insExtra[0] != alignment) {
        // Stored before notifying, so a handler that reads it gets the new value.
        inst->insExtra[0] = (uint8_t)alignment;
        View().NotifyParent(window, LXN_PARAFORMATCHANGED, inst);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    if (inst->insExtra[1] != spacing) {
        inst->insExtra[1] = (uint8_t)spacing;
        View().NotifyParent(window, LXN_SPACINGCHANGED, inst);
    }
}

// ------------------------------------------------------ style and colour

namespace {

// The entry of a font with other style bits (face and size kept), or
// kFontFailed.  The new entry is made from the font's own record with the
// weight, italic, underline and strike-through of the style, so that the
// font drawn is the one the style bits name.
uint16_t FontWithStyle(TextStore* ts, EditInstance* inst, uint16_t font, uint8_t style) {
    FontTable* fonts = ts->fontTable;
    if (!fonts || !fonts->LockEntries()) return kFontFailed;
    // The entry is only tested for existence; no pointer to it is kept past the unlock.
    bool known = fonts->Entry(font) != nullptr;
    fonts->UnlockEntries();
    // The lookup takes the current font of the table's own editor.
    EditInstance* owner = fonts->inst ? fonts->inst : inst;
    if (!known || !owner) return kFontFailed;
    uint16_t saved = owner->insFont;
    // The lookup starts from the owner's insFont, so the font in question is put there for the
    // call and the old value restored whether or not it succeeds.
    owner->insFont = font;
    uint16_t index = fonts->FontTableLookup(nullptr, style, 2);
    owner->insFont = saved;
    return index >= kFontNotFound ? kFontFailed : index;
}

// Splits the line's chain so that a run starts at the offset.
int SplitRunAt(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line, uint16_t offset) {
    uint16_t s, rb, ro;
    uint32_t end;
    LocateStyleRun(ts, heap, line, offset, &s, &rb, &ro, &end);
    StyleRun* r = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    // Nothing to split when the offset is already a boundary, lies past the end or meets an
    // object; all count as success. With lengths 5 and 3, offset 5 returns here while 7 splits the
    // second run into 2 and 1.
    if (!r || !IsTextRun(r) || offset <= s || offset >= (uint32_t)s + r->wStyleLen) return 1;
    return SplitStyleRun(window, ts, inst, heap, line, rb, ro, (uint16_t)(offset - s));
}

// Gives the text runs of the selection's first range the style bits (mask
// 0x10) and the colour index (mask 0x20), each with the font of its face and
// size in the new style.  1, or 0 when a run or a font cannot be had.
int ApplyStyleColourRange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          uint32_t mask, uint8_t style, uint8_t color) {
    SelRange& r = sel->first;
    uint32_t l1 = r.anchorLine, l2 = r.caretLine;
    uint16_t c1 = r.anchorColumn, c2 = r.caretColumn;
    // A selection made backwards has its anchor after the caret; from here on l1, c1 is the
    // earlier end.
    if (l1 > l2 || (l1 == l2 && c1 > c2)) {
        std::swap(l1, l2);
        std::swap(c1, c2);
    }
    TextLine* last = LineCacheGet(ts, heap, inst, 0, 0);
    if (!last) return 0;
    // Address 0, 0 yields the last line, and its next link leads round to the first.
    BlockRef ref{last->nextBlock, last->nextOffset};
    for (uint32_t n = 0; n < l1; ++n) {
        TextLine* l = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        // The document ends before the selection starts, so there is nothing to format.
        if (!l || IsLastLine(ref.block, ref.offset)) return 1;
        ref = BlockRef{l->nextBlock, l->nextOffset};
    }
    for (uint32_t n = l1; n <= l2; ++n) {
        TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!line) return 0;
        bool isLast = IsLastLine(ref.block, ref.offset);
        uint16_t textEnd = (uint16_t)(line->UsedLen - (isLast && line->UsedLen ? 1 : 0));
        uint16_t from = n == l1 ? c1 : 0, to = n == l2 ? c2 : textEnd;
        if (to > textEnd) to = textEnd;
        if (from < to) {
            // With a run boundary at both ends each run lies wholly inside or outside the range. A
            // run of 10 with range 3 to 7 becomes 3, 4, 3 and only the middle one is changed.
            if (!SplitRunAt(window, ts, inst, heap, line, from) || !SplitRunAt(window, ts, inst, heap, line, to))
                return 0;
            uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
            uint32_t s = 0;
            for (uint32_t guard = 0; ro && guard < kMaxChain && s < to; ++guard) {
                StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
                if (!run) break;
                uint16_t len = StyleRunLength(run);
                // Objects keep their format but still count towards the column.
                if (s >= from && IsTextRun(run) && len > 0) {
                    if (mask & 0x10) {
                        // Looked up for each run, since each may have its own face and size. A
                        // failure returns at once and leaves the runs already done in their new
                        // format.
                        uint16_t f = FontWithStyle(ts, inst, (uint16_t)run->font, style);
                        if (f == kFontFailed) return 0;
                        run = RunCacheGet(ts, heap, inst, rb, ro);
                        run->font = (int16_t)f;
                        run->style = style;
                    }
                    if (mask & 0x20) run->color = color;
                }
                s += len;
                rb = run->nextBlock;
                ro = run->nextOffset;
            }
            // Neighbours of one format become one run again.
            line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
            rb = line->firstRunBlock;
            ro = line->firstRunOffset;
            for (uint32_t guard = 0; ro && guard < kMaxChain; ++guard) {
                // After a merge the same address is tried again, as the next neighbour may match
                // too: 3, 4, 3 in one format become 7, 3 and then 10.
                if (MergeStyleRuns(ts, heap, line, rb, ro)) continue;
                StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
                if (!run) break;
                rb = run->nextBlock;
                ro = run->nextOffset;
            }
            AddDocHeight(inst, CalcLineHeight(ts, inst, heap, line, 0));
        }
        line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        // The last line links back to the first, so going on would format the document's start.
        if (!line || isLast) break;
        ref = BlockRef{line->nextBlock, line->nextOffset};
    }
    return 1;
}

}  // namespace

// Sets style bits and colour, while face and size stay. They go into the insertion format first
// and from there to the selection or, without one, to a field at the caret. Returns 0 when the
// document is not ready, a field is being edited, a font or reflow fails, or the editor is gone
// after a notification.
int SetFontFamilyCharset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t styleWord, int32_t colour) {
    HGLOBAL self = window ? View().EditorInstanceHandle(window) : nullptr;
    // 1.
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    // 2.
    FirstModificationStep(window, inst);
    if (!EditorStillAliveIfAny(window, self)) return 0;
    uint32_t mask = 0;
    // 3.
    uint16_t w = (uint16_t)(styleWord & 0xFFFF);
    // 0 clears the style and 0xFF leaves it alone. Otherwise the low four bits are taken as they
    // are and 0x10 gives subscript, which wins over 0x20, superscript: 0x31 becomes bit 1 with
    // subscript.
    if (w == 0) {
        inst->insStyle = 0;
    } else if (w != 0xFF) {
        uint8_t s = (uint8_t)(w & 0x0F);
        if (w & 0x10) s |= RunSubscript;
        else if (w & 0x20) s |= RunSuperscript;
        inst->insStyle = s;
    }
    if (w != 0xFF) mask |= 0x10;
    // 4.
    if (colour != -1) {
        uint8_t index = FindColorIndex(window, ts, inst, (COLORREF)colour);
        inst->insColor = index == kNoColorIndex ? 0 : index;
        mask |= 0x20;
    }
    // 5.
    uint16_t font = FontWithStyle(ts, inst, inst->insFont, inst->insStyle);
    // The font is checked before any run is touched, so a style the insertion font cannot take
    // leaves the text unchanged.
    if (font == kFontFailed) {
        View().NotifyParent(window, LXN_FONTFAILED, inst);
        return 0;
    }
    inst->insFont = font;
    bool selection = sel && (inst->flagsB & FlagB_Selection);
    // 6.
    if (selection) {
        if (mask && !ApplyStyleColourRange(window, ts, inst, heap, sel, mask, inst->insStyle, inst->insColor)) {
            PoolCacheRelease(ts, heap);
            View().NotifyParent(window, LXN_FONTFAILED, inst);
            return 0;
        }
        PoolCacheRelease(ts, heap);
        // Other styles have other character widths, so the line breaks may have to move.
        if (inst->flagsA & FlagA_WordWrap) {
            if (ReflowSelection(window, ts, inst, heap, sel, printer) == kReflowFailed) return 0;
            if (!EditorStillAliveIfAny(window, self)) return 0;
        }
        View().RepaintView(window, inst, 0);
    } else if (inst->caretItemKind >= kFieldCaretKindFirst) {
        // The field at the caret takes the new style and colour.
        CharFormat none = {};
        int done = View().FieldReformat(window, ts, inst, heap, sel, printer, mask, &none);
        if (!EditorStillAliveIfAny(window, self)) return 0;
        if (!done) {
            View().NotifyParent(window, LXN_FONTFAILED, inst);
            return 0;
        }
        View().RepaintView(window, inst, 0);
    }
    // Reserved objects keep their geometry; only the insertion format
    // changes for them.
    // 7.
    if (selection || inst->caretItemKind >= 5) View().NotifyParent(window, LXN_CHARFORMATCHANGED, inst);
    // With plain text at the caret and no selection only the insertion format has changed;
    // PrepareCaretInsert applies it to the next characters inserted.
    return 1;
}
