// Finding text.
#include "commands/find.h"
#include <string.h>
#include <string>
#include "editor/caret_display.h"
#include "editor/caret_line.h"
#include "editor/view_update.h"
#include "store/edit_instance.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

// Text is searched for one line at a time, with at most one gap inside the pattern. Parse turns
// the pattern into codes plus a Shape, Compile stores the codes in the FindState, and the two
// search functions slide over the bytes with a skip table. A candidate whose fixed parts match
// goes to Settle, which applies the star and whole-word rules and sets the final extent.
// FindTextMsg compiles once, then walks the lines from the document's end, its beginning or the
// caret, reusing the stored codes, and finally moves the caret to the match.
constexpr int kMaxGap = 10;
constexpr uint32_t kWordBuffer = 256;

// The character classes of the code page, read once.
struct CharClasses {
    uint8_t lower[256];
    uint8_t upper[256];
    bool alpha[256];
    bool alnum[256];
    CharClasses() {
        for (int c = 0; c < 256; ++c) {
            // With a zero high part, CharLowerA and CharUpperA take the argument as one character
            // rather than as a string pointer, so each byte is converted on its own.
            lower[c] = (uint8_t)(uintptr_t)CharLowerA((LPSTR)(uintptr_t)(uint8_t)c);
            upper[c] = (uint8_t)(uintptr_t)CharUpperA((LPSTR)(uintptr_t)(uint8_t)c);
            alpha[c] = c != 0 && IsCharAlphaA((CHAR)c);
            alnum[c] = c != 0 && IsCharAlphaNumericA((CHAR)c);
        }
        // Byte 0 is no character here: it maps to itself and, through the tests above, counts as
        // neither letter nor digit.
        lower[0] = upper[0] = 0;
    }
};

// Built on the first call and kept for the life of the process.
const CharClasses& Classes() {
    static CharClasses classes;
    return classes;
}

// The pattern as the match rules see it.
struct Shape {
    // Each code before the gap stands for one byte, so this index is also the gap's byte offset
    // from the start of a match.
    int gap = -1;             // index of the gap code, or -1
    bool leadingStar = false; // a lone "*" first
    bool trailingStar = false;
    bool firstStarLeads = false;  // the first lone "*" is the leading one
    std::string tail;         // the pattern text after the inner "*", pairs decoded
};

// Reads the pattern text: codes (null: only the shape), 0 when invalid.
int Parse(const char* pattern, bool fold, uint32_t* codes, uint32_t* count, Shape* shape) {
    const CharClasses& cc = Classes();
    size_t len = strlen(pattern);
    uint32_t n = 0;
    bool afterGap = false;
    for (size_t i = 0; i < len;) {
        uint8_t c = (uint8_t)pattern[i];
        uint32_t code;
        bool pair = (c == '*' || c == '?') && i + 1 < len && pattern[i + 1] == (char)c;
        if (pair) {
            code = c;
            i += 2;
        } else if (c == '*') {
            if (i == 0) {
                shape->leadingStar = true;
                shape->firstStarLeads = true;
                ++i;
                continue;
            }
            if (i + 1 == len) {
                shape->trailingStar = true;
                break;
            }
            if (shape->gap >= 0) return 0;  // one gap only
            code = FindCodeGap;
            shape->gap = (int)n;
            afterGap = true;
            ++i;
        } else if (c == '?') {
            // A lone "?" at either end of the pattern adds no code; only one further inside
            // demands a byte.
            if (i == 0) {
                ++i;
                continue;
            }
            if (i + 1 == len) break;
            code = FindCodeAny;
            ++i;
        } else {
            // A folded letter is 256 plus its lower case byte, so "A" becomes 256 + 97 = 353,
            // which stays clear of the gap and any-byte codes 256 and 257. Characters other than
            // letters keep their plain byte even when case is ignored.
            code = (fold && cc.alpha[c]) ? 256 + cc.lower[c] : c;
            ++i;
        }
        // The tail is kept as text, so folded codes lose their 256 again: 353 is added as "a".
        if (afterGap && code != FindCodeGap) shape->tail += (char)(code == FindCodeAny ? '?' : (code > 257 ? code - 256 : code));
        // The test comes before the write, so 128 codes fit and the 129th refuses the pattern.
        if (n >= kFindMaxCodes) return 0;
        if (codes) codes[n] = code;
        ++n;
    }
    // A pattern of nothing but a lone "*" or "?" yields no codes and is refused.
    if (n == 0) return 0;
    // A gap as the last or first code cannot happen: a lone "*" there is a
    // leading or trailing star.
    *count = n;
    return 1;
}

bool CodeMatches(uint32_t code, uint8_t byte) {
    if (code < 256) return code == byte;
    if (code == FindCodeAny) return true;
    // The gap matches no byte by itself; callers compare the parts on its two sides separately.
    if (code == FindCodeGap) return false;
    return Classes().lower[byte] == (uint8_t)(code - 256);
}

// There is no bounds check: the caller must know that to - from bytes are readable at the given
// place. An empty range matches.
bool MatchRun(const uint32_t* codes, uint32_t from, uint32_t to, const uint8_t* at) {
    for (uint32_t k = from; k < to; ++k)
        if (!CodeMatches(codes[k], at[k - from])) return false;
    return true;
}

// A later call for the same byte overwrites the earlier one. Both table builders therefore go from
// the largest distance to the smallest, so that a repeated byte ends up with the shortest step and
// no match is jumped over.
void SetEntry(uint8_t* table, uint32_t code, uint32_t distance) {
    if (code == FindCodeGap || code == FindCodeAny) return;
    if (distance > 255) distance = 255;
    if (code < 256) {
        table[code] = (uint8_t)distance;
        return;
    }
    // A folded letter is entered under both of its cases, because the table is indexed by the raw
    // byte of the text.
    const CharClasses& cc = Classes();
    uint8_t c = (uint8_t)(code - 256);
    table[cc.upper[c]] = (uint8_t)distance;
    table[cc.lower[c]] = (uint8_t)distance;
}

void Cap(uint8_t* table, uint32_t cap) {
    if (cap < 1) cap = 1;
    for (int b = 0; b < 256; ++b)
        if (table[b] > cap) table[b] = (uint8_t)cap;
}

// Forward table over codes [from, to): distances to the last code.
void ForwardTable(uint8_t* table, const uint32_t* codes, uint32_t from, uint32_t to) {
    uint32_t len = to - from;
    memset(table, (int)(len > 255 ? 255 : len), 256);
    uint32_t cap = len;
    for (uint32_t k = from; k + 1 < to; ++k) {
        SetEntry(table, codes[k], to - 1 - k);
        // An any-byte code could match whatever byte is there, so no step may be longer than its
        // distance to the end: "a?c" caps all entries at 1.
        if (codes[k] == FindCodeAny && to - 1 - k < cap) cap = to - 1 - k;
    }
    if (to > from && codes[to - 1] == FindCodeAny) cap = 1;
    Cap(table, cap);
}

// Backward table over codes [from, to): distances from the first code.
void BackwardTable(uint8_t* table, const uint32_t* codes, uint32_t from, uint32_t to) {
    // The mirror of the forward table, indexed by the byte under the window's first position: for
    // "abc" the default is 3, "c" gives 2 and "b" gives 1. The first code is left out for the same
    // reason as the last one there.
    uint32_t len = to - from;
    memset(table, (int)(len > 255 ? 255 : len), 256);
    uint32_t cap = len;
    for (uint32_t k = to; k-- > from + 1;) {
        SetEntry(table, codes[k], k - from);
        if (codes[k] == FindCodeAny && k - from < cap) cap = k - from;
    }
    if (to > from && codes[from] == FindCodeAny) cap = 1;
    Cap(table, cap);
}

// The extent of a match whose fixed part runs [ms, me) in [start, end);
// false when whole-word matching rejects it.
bool Settle(const FindState* st, const Shape& shape, const uint8_t* start, const uint8_t* end,
            const uint8_t** ms, const uint8_t* me, bool wholeWord, uint16_t* length) {
    const CharClasses& cc = Classes();
    const uint8_t* s = *ms;
    const uint8_t* e = me;
    // Both tests stay within [start, end), so the edges of the searched range count as word
    // boundaries.
    auto before = [&](const uint8_t* p) { return p > start && cc.alnum[p[-1]]; };
    auto after = [&](const uint8_t* p) { return p < end && cc.alnum[*p]; };
    // A leading star takes in the letters and digits before the match: "*ing" found in "running"
    // gives the whole of "running". This branch comes first, so with a leading star neither a gap
    // nor a trailing star changes the end.
    if (shape.firstStarLeads) {
        while (s > start && cc.alnum[s[-1]]) --s;
        if (wholeWord && s != start && after(e)) return false;
    } else if (shape.gap >= 0) {
        const uint8_t* gapAt = s + shape.gap;
        if (wholeWord) {
            if (before(s)) return false;
            char run[kWordBuffer], rest[kWordBuffer];
            uint32_t r = 0;
            // The rest of the word is collected from the gap on, in lower case, and the tail is
            // looked for in it. For "wo*d" in "world" the run is "rld", "d" is hit at 2, and the
            // match ends at 2 + 2 + 1 = 5.
            for (const uint8_t* p = gapAt; p < end && cc.alnum[*p] && r + 1 < kWordBuffer; ++p)
                run[r++] = (char)cc.lower[*p];
            run[r] = 0;
            uint32_t t = 0;
            for (; t < shape.tail.size() && t + 1 < kWordBuffer; ++t) rest[t] = (char)cc.lower[(uint8_t)shape.tail[t]];
            rest[t] = 0;
            const char* hit = t ? strstr(run, rest) : nullptr;
            if (!hit) return false;
            const uint8_t* stop = gapAt + (hit - run) + t;
            if (after(stop)) return false;
            e = stop;
        } else {
            // The nearest end of the part after the gap, the gap covering one
            // to ten bytes.
            uint32_t from = (uint32_t)shape.gap + 1, to = st->codeCount, tailLen = to - from;
            // The search functions try the widest gap first, so the end is settled again here.
            // Searching backward for "a*b" in "a1b2b" arrives with the end at 5; a gap of one byte
            // already reaches a "b", so the length becomes 3.
            for (int g = 1; g <= kMaxGap; ++g) {
                const uint8_t* t = gapAt + g;
                if (t + tailLen > end) break;
                if (MatchRun(st->codes, from, to, t)) {
                    e = t + tailLen;
                    break;
                }
            }
        }
    } else if (shape.trailingStar) {
        if (wholeWord && before(s)) return false;
        // The trailing star takes the next byte whatever it is, then the letters and digits after
        // it: "wor*" in "world" grows from 3 bytes to 5.
        if (e < end) {
            ++e;
            while (e < end && cc.alnum[*e]) ++e;
        }
    } else if (wholeWord && (before(s) || after(e))) {
        return false;
    }
    *ms = s;
    // The length leaves as 16 bits, so a longer extent is cut to 65535.
    ptrdiff_t n = e - s;
    *length = (uint16_t)(n > 0xFFFF ? 0xFFFF : n);
    return true;
}

// With compile set the pattern is stored first; without it the argument is ignored and the stored
// codes are used, which fails when there are none.
bool Prepare(FindState* st, const char* pattern, int ignoreCase, int compile, bool backward, Shape* shape) {
    if (compile) {
        int ok = backward ? FindCompileBackward(st, pattern, ignoreCase) : FindCompileForward(st, pattern, ignoreCase);
        if (!ok) return false;
    } else if (st->codeCount == 0) {
        return false;
    } else {
        st->codePointer = st->savedCodePointer;
    }
    uint32_t n = 0;
    uint32_t scratch[kFindMaxCodes];
    // The state holds no shape, so the stored pattern is parsed again. Using the stored case
    // setting rather than the caller's keeps the shape in step with the codes.
    if (!Parse(st->pattern, st->ignoreCase != 0, scratch, &n, shape)) return false;
    return true;
}

}  // namespace

static int Compile(FindState* st, const char* pattern, int ignoreCase, bool backward) {
    if (!pattern) return 0;
    // Parsing goes into a local array, and the state is written only after every check has passed,
    // so a refused pattern leaves the previous one usable.
    uint32_t codes[kFindMaxCodes];
    uint32_t n = 0;
    Shape shape;
    // The stored copy needs room for its zero byte too, which the strcpy below relies on.
    if (strlen(pattern) >= sizeof st->pattern) return 0;
    if (!Parse(pattern, ignoreCase != 0, codes, &n, &shape)) return 0;
    memcpy(st->codes, codes, n * sizeof codes[0]);
    st->codeCount = n;
    st->codePointer = backward ? &st->codes[0] : &st->codes[n - 1];
    st->savedCodePointer = st->codePointer;
    st->ignoreCase = ignoreCase ? 1 : 0;
    strcpy(st->pattern, pattern);
    return 1;
}

int FindCompileForward(FindState* state, const char* pattern, int ignoreCase) {
    return Compile(state, pattern, ignoreCase, false);
}
int FindCompileBackward(FindState* state, const char* pattern, int ignoreCase) {
    return Compile(state, pattern, ignoreCase, true);
}

// Forward scanning lines up on the last code, so with a gap the main table covers just the codes
// after it.
void FindSkipTableForward(FindState* st) {
    int gap = -1;
    for (uint32_t k = 0; k < st->codeCount; ++k)
        if (st->codes[k] == FindCodeGap) gap = (int)k;
    ForwardTable(st->skip, st->codes, gap < 0 ? 0 : (uint32_t)gap + 1, st->codeCount);
    if (gap > 0) ForwardTable(st->gapSkip, st->codes, 0, (uint32_t)gap);
}

// Backward scanning lines up on the first code, so with a gap the main table covers just the codes
// before it.
void FindSkipTableBackward(FindState* st) {
    int gap = -1;
    for (uint32_t k = 0; k < st->codeCount; ++k)
        if (st->codes[k] == FindCodeGap) gap = (int)k;
    BackwardTable(st->skip, st->codes, 0, gap < 0 ? st->codeCount : (uint32_t)gap);
    if (gap >= 0) BackwardTable(st->gapSkip, st->codes, (uint32_t)gap + 1, st->codeCount);
}

const uint8_t* FindForward(FindState* st, const uint8_t* start, const uint8_t* end, const char* pattern,
                           int ignoreCase, int wholeWord, int compile, uint16_t* length) {
    Shape shape;
    if (!Prepare(st, pattern, ignoreCase, compile, false, &shape)) return nullptr;
    FindSkipTableForward(st);
    const uint32_t n = st->codeCount;
    // A match needs at least one byte for each code, the gap included, so a shorter range cannot
    // hold one.
    if (end - start < (ptrdiff_t)n) return (const uint8_t*)pattern;
    const int g = shape.gap;
    const uint32_t tailFrom = g < 0 ? 0 : (uint32_t)g + 1, tailLen = n - tailFrom;
    // t is the last byte of the part being compared. It starts where the whole pattern, with a gap
    // of one byte, just fits.
    for (const uint8_t* t = start + n - 1; t < end; t += st->skip[*t]) {
        const uint8_t* tailStart = t + 1 - tailLen;
        if (!MatchRun(st->codes, tailFrom, n, tailStart)) continue;
        const uint8_t* ms = nullptr;
        if (g < 0) {
            ms = tailStart;
        } else {
            // The part before the gap, from the widest gap to the narrowest.
            for (int w = kMaxGap; w >= 1 && !ms; --w) {
                // The head begins g bytes before the gap, and the gap w bytes before the tail.
                // Going from wide to narrow picks the leftmost start that fits.
                const uint8_t* head = tailStart - w - g;
                if (head < start) continue;
                if (MatchRun(st->codes, 0, (uint32_t)g, head)) ms = head;
            }
            if (!ms) continue;
        }
        // A candidate turned down by the whole-word rules does not end the search; the scan goes
        // on from the same t.
        if (Settle(st, shape, start, end, &ms, t + 1, wholeWord != 0, length)) return ms;
    }
    return (const uint8_t*)pattern;
}

const uint8_t* FindBackward(FindState* st, const uint8_t* last, const uint8_t* start, const char* pattern,
                            int ignoreCase, int wholeWord, int compile, uint16_t* length) {
    Shape shape;
    if (!Prepare(st, pattern, ignoreCase, compile, true, &shape)) return nullptr;
    FindSkipTableBackward(st);
    const uint32_t n = st->codeCount;
    // last is inclusive, while the matching code works with an exclusive end.
    const uint8_t* end = last + 1;
    if (end - start < (ptrdiff_t)n) return (const uint8_t*)pattern;
    const int g = shape.gap;
    const uint32_t headLen = g < 0 ? n : (uint32_t)g;
    // t is the first byte of the candidate, starting at the rightmost place where all the codes
    // fit.
    for (const uint8_t* t = end - n; t >= start;) {
        if (MatchRun(st->codes, 0, headLen, t)) {
            const uint8_t* me = nullptr;
            if (g < 0) {
                me = t + n;
            } else {
                uint32_t tailLen = n - (uint32_t)g - 1;
                for (int w = kMaxGap; w >= 1 && !me; --w) {
                    const uint8_t* tail = t + g + w;
                    // A wide gap can push the tail past the end while a narrower one still fits,
                    // so this goes on instead of stopping.
                    if (tail + tailLen > end) continue;
                    if (MatchRun(st->codes, (uint32_t)g + 1, n, tail)) me = tail + tailLen;
                }
            }
            const uint8_t* ms = t;
            if (me && Settle(st, shape, start, end, &ms, me, wholeWord != 0, length)) return ms;
        }
        uint8_t step = st->skip[*t];
        // The distance is checked before the step, so t never moves below start.
        if (t - start < step) break;
        t -= step;
    }
    return (const uint8_t*)pattern;
}

int FindTextMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                FindState* st, const PrinterInfo* printer, uint32_t flags, const char* pattern) {
    // Nothing is searched while an input field is being edited in place.
    if (inst->flagsB & FlagB_FieldEditing) return 0;
    const bool backward = (flags & FindBackwardFlag) != 0;
    const bool fresh = (flags & FindNew) != 0;
    const bool fromCaret = (flags & FindFromCaret) != 0;
    const int fold = (flags & FindIgnoreCase) ? 1 : 0;
    const int whole = (flags & FindWholeWord) ? 1 : 0;
    // Compile once; every line then reuses the codes.
    if (fresh) {
        int ok = backward ? FindCompileBackward(st, pattern, fold) : FindCompileForward(st, pattern, fold);
        if (!ok) return 2;
    } else if (st->codeCount == 0) {
        return 2;
    }
    // When a search is continued, the pattern and case setting come from the state and the pattern
    // argument is not read. Direction and whole-word matching are taken from the flags of each
    // call.
    const int useFold = st->ignoreCase;
    const uint32_t lineCount = DocLineCount(inst);
    const bool leadingStar = st->pattern[0] == '*' && st->pattern[1] != '*';

    struct Line {
        BlockRef ref;
        TextLine rec;
    };
    // The record is copied, so the walk holds no pointer into the line cache across later calls.
    auto load = [&](BlockRef r, Line* out) {
        out->ref = r;
        const TextLine* l = LineCacheGet(ts, heap, inst, r.block, r.offset);
        if (!l) return false;
        out->rec = *l;
        return true;
    };
    // The line at block 0, offset 0 is the document's last one, and its next link leads round to
    // the first.
    auto isLast = [](BlockRef r) { return r.block == 0 && r.offset == 0; };
    // The bytes of a line a search may look at: the last line's closing
    // byte is no text.
    auto usable = [&](const Line& l) -> uint32_t {
        uint32_t u = l.rec.UsedLen;
        if (isLast(l.ref) && u > 0) --u;
        return u;
    };
    auto search = [&](const Line& l, uint32_t from, uint32_t to, uint16_t* column, uint16_t* length) {
        if (to <= from || !l.rec.text) return false;
        auto text = (const uint8_t*)BlockLock(heap, l.rec.text);
        if (!text) return false;
        const uint8_t* hit;
        // The backward search takes the last byte inclusively, hence to - 1; the test for an empty
        // range above keeps that within the line.
        if (backward) hit = FindBackward(st, text + to - 1, text + from, st->pattern, useFold, whole, 0, length);
        else hit = FindForward(st, text + from, text + to, st->pattern, useFold, whole, 0, length);
        // Null and the pattern pointer both mean no match. The hit is turned into a column before
        // the unlock, while the text is still locked.
        bool found = hit && hit != (const uint8_t*)st->pattern;
        if (found) *column = (uint16_t)(hit - text);
        BlockUnlock(heap, l.rec.text);
        return found;
    };

    Line cur;
    uint32_t number;
    uint32_t from = 0, to = 0;
    bool haveRange = false;
    if (!backward) {
        if (fresh && !fromCaret) {
            BlockRef first = {0, 0};
            if (const TextLine* last = LineCacheGet(ts, heap, inst, 0, 0)) first = {last->nextBlock, last->nextOffset};
            if (!load(first, &cur)) return 0;
            number = 0;
            from = 0;
            to = usable(cur);
            haveRange = true;
        } else {
            if (!load(inst->caretLine, &cur)) return 0;
            number = inst->caretLineNumber;
            uint32_t used = cur.rec.UsedLen;
            // On the last line a caret at or behind the closing byte has no text left to search,
            // so the result is 0 at once.
            if (isLast(cur.ref) && used > 0 && inst->caretColumn >= used - 1) return 0;
            uint32_t limit = fresh ? used : (used > 0 ? used - 1 : 0);
            if (used > 0 && inst->caretColumn < limit) {
                // A new search includes the byte at the caret; a continued one starts one byte
                // later, or two with a leading star, so that it moves on from the caret.
                from = inst->caretColumn + (fresh ? 0 : (leadingStar ? 2 : 1));
                to = usable(cur);
                haveRange = true;
            }
        }
    } else {
        if (fresh && !fromCaret) {
            if (!load(BlockRef{0, 0}, &cur)) return 0;
            number = lineCount > 0 ? lineCount - 1 : 0;
            from = 0;
            to = usable(cur);
            haveRange = true;
        } else {
            if (!load(inst->caretLine, &cur)) return 0;
            number = inst->caretLineNumber;
            if (inst->caretColumn > 0 && cur.rec.UsedLen > 0) {
                from = 0;
                // Only the bytes before the caret are searched, so a match found on this line ends
                // at or before it. With the caret in column 0 the walk starts on the previous
                // line.
                to = inst->caretColumn < usable(cur) ? inst->caretColumn : usable(cur);
                haveRange = true;
            }
        }
    }
    uint16_t column = 0, length = 0;
    bool found = haveRange && search(cur, from, to, &column, &length);
    for (uint32_t guard = 0; !found && guard < 0x7FFFFFFF; ++guard) {
        // The next (previous) line with text.
        if (!backward) {
            if (isLast(cur.ref)) break;
            if (!load(BlockRef{cur.rec.nextBlock, cur.rec.nextOffset}, &cur)) break;
            ++number;
        } else {
            if (number == 0) break;
            if (!load(BlockRef{cur.rec.prevBlock, cur.rec.prevOffset}, &cur)) break;
            --number;
        }
        // Empty lines are passed over only after number has been adjusted, so it stays the true
        // number of cur.
        if (cur.rec.UsedLen == 0) continue;
        found = search(cur, 0, usable(cur), &column, &length);
    }
    if (!found) return 0;
    st->matchLine = number;
    st->matchColumn = column;
    st->matchLength = length;
    // An earlier selection is dropped and the view repainted before the caret moves to the new
    // match.
    if (inst->flagsB & (FlagB_Selection | FlagB_BlockUndo)) {
        ClearSelRanges(window, inst, sel, 0);
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        RepaintView(window, inst, 0);
    }
    // The caret goes to the start of the match first, because the length in the next call counts
    // from there.
    GotoLine(window, ts, inst, heap, sel, printer, column, number);
    MoveCaretLines(window, ts, inst, heap, sel, printer, length, 0);
    return 1;
}
