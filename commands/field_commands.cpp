// Commands on input fields: the field at the caret and the fields of id lists.
//
// An input field is a run of type 8 or above standing for one anchor byte;
// its object record holds its format, width (printer pixels), flags, number
// and own text. Records are locked only while read or written; lines and
// runs are reached through the store's lock caches, so a line address is
// fetched again after any call that may have reached another line.
#include "commands/field_commands.h"
#include <string.h>
#include <vector>
#include "editor/view_helpers.h"
#include "store/char_format.h"
#include "store/conversions.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/view_link.h"

#ifdef KV_TEST_BUILD
// A positive count makes that many calls of FieldStoreData fail and counts down to 0; a negative
// one makes them fail until it is set again.
static int gFailFieldStores = 0;
void FieldTestFailStores(int count) { gFailFieldStores = count; }
#endif

namespace {

// The type alone is not enough: a run without an object record has no width, flags or text to work
// on, so it is treated as no field.
bool IsField(const StyleRun* run) { return run && run->type >= RunFieldFirst && run->object; }

// The field at the caret: the run holding the caret column, when it is an
// input field.
struct CaretField {
    // Holds references and handles instead of pointers, so it stays usable after the lock caches
    // have moved to other lines or runs. The run reference is kept because a reallocated record
    // may get a new handle that must be written back.
    uint16_t lineBlock = 0, lineOffset = 0;
    uint16_t runBlock = 0, runOffset = 0, runStart = 0;
    uint16_t id = 0;
    BlockHandle object = 0;
};

// Looks up the run covering the caret column. On false the members may be partly filled and must
// not be used; on true id and object are both set.
bool FindCaretField(TextStore* ts, EditInstance* inst, PagedHeap* heap, CaretField* out) {
    out->lineBlock = inst->caretLine.block;
    out->lineOffset = inst->caretLine.offset;
    TextLine* line = LineCacheGet(ts, heap, inst, out->lineBlock, out->lineOffset);
    if (!line) return false;
    FindStyleRun(ts, heap, line, inst->caretColumn, &out->runStart, &out->runBlock, &out->runOffset);
    // Offset 0 means that no run was found.
    if (!out->runOffset) return false;
    StyleRun* run = RunCacheGet(ts, heap, inst, out->runBlock, out->runOffset);
    if (!IsField(run)) return false;
    out->id = run->type;
    out->object = run->object;
    return true;
}

// A field record locked for the life of the scope.
class FieldLock {
public:
    // A null handle or a failed lock leaves the pointer null, and the destructor then unlocks
    // nothing. Users therefore test get() before reading a member. The scope must end before the
    // record is reallocated or freed.
    FieldLock(PagedHeap* heap, BlockHandle h) : heap_(heap), h_(h) {
        f_ = h ? (FieldObject*)BlockLock(heap, h) : nullptr;
    }
    ~FieldLock() { if (f_) BlockUnlock(heap_, h_); }
    FieldLock(const FieldLock&) = delete;
    FieldLock& operator=(const FieldLock&) = delete;
    FieldObject* operator->() const { return f_; }
    FieldObject* get() const { return f_; }
private:
    PagedHeap* heap_;
    BlockHandle h_;
    FieldObject* f_;
};

// A field holding its own text has a settable width; a field showing table data has one only while
// its width limit is on. Both the width getter and the setters go by this rule.
bool ShowsWidth(uint16_t flags) { return (flags & FieldWidthLimited) || !(flags & FieldShowsData); }

// ids[0] is the count and the ids follow it: 2, 9, 12 matches 9 and 12. A null list matches
// nothing here, so callers that take null as "any field" must test for it before calling.
bool InList(const uint16_t* ids, uint16_t type) {
    if (!ids) return false;
    for (uint16_t i = 0; i < ids[0]; ++i)
        if (ids[1 + i] == type) return true;
    return false;
}

// A narrow list widened to 16 bits: on the stack below 50 entries, else in
// global memory (null when it cannot be had).
class WideList {
public:
    explicit WideList(const uint8_t* narrow) {
        if (!narrow) return;
        uint16_t n = narrow[0];
        uint16_t* p = small_;
        // The count takes a slot as well: 49 ids fill the 50 slots of small_, while 50 ids need 51
        // slots, or 102 bytes, and go to global memory.
        if (n >= 50) {
            block_ = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)(n + 1) * 2);
            p = block_ ? (uint16_t*)GlobalLock(block_) : nullptr;
            if (!p) return;
        }
        p[0] = n;
        for (uint16_t i = 0; i < n; ++i) p[1 + i] = narrow[1 + i];
        // Set last, so get() stays null for a null input or a failed allocation, and callers can
        // stop before using a half-built list.
        list_ = p;
    }
    ~WideList() {
        if (block_) {
            GlobalUnlock(block_);
            GlobalFree(block_);
        }
    }
    WideList(const WideList&) = delete;
    WideList& operator=(const WideList&) = delete;
    const uint16_t* get() const { return list_; }
private:
    uint16_t small_[50];
    HGLOBAL block_ = nullptr;
    const uint16_t* list_ = nullptr;
};

// The caller's printer wins. Otherwise own is storage lent to OwnPrinter, so it has to live as
// long as the returned pointer is in use.
const PrinterInfo* Printer(const EditInstance* inst, const PrinterInfo* printer, PrinterInfo* own) {
    return printer ? printer : view::OwnPrinter(inst, own);
}

// Clamps instead of wrapping: -5 becomes 0 and 70000 becomes 65535, where a bare cast would store
// 4464.
uint16_t FitU16(int32_t v) { return (uint16_t)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// Measures the line again (fields re-measured when asked) and adds the
// change to the document height; the caret line's height follows.
void Remeasure(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t b, uint16_t o, int fields) {
    TextLine* line = LineCacheGet(ts, heap, inst, b, o);
    if (!line) return;
    // The result is a difference, not a height: a line that shrinks by 12 gives -12, and the
    // document height drops by the same amount. Skipping this after a change to a line would leave
    // the total out of step.
    int32_t change = CalcLineHeight(ts, inst, heap, line, fields);
    if (change) AddDocHeight(inst, change);
    if (b == inst->caretLine.block && o == inst->caretLine.offset) {
        // Fetched again because the measuring may have moved the line cache, which would leave the
        // old address stale.
        line = LineCacheGet(ts, heap, inst, b, o);
        if (line) inst->caretHeight = (uint16_t)(line->ascent + line->descent);
    }
}

// Works on a copy of the line, so the cache may move while the position is calculated. When the
// line cannot be read, caretX keeps its old value.
void CaretXAgain(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    TextLine line;
    if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line))
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &line,
                                  inst->caretColumn);
}

// Brings the caret format in line with the caret's present place. It fetches the line itself, so
// callers need no valid line pointer, but they must have settled the caret's line and column
// first.
void SyncCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               const PrinterInfo* printer) {
    uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
    TextLine* line = LineCacheGet(ts, heap, inst, b, o);
    if (line) SyncCaretFormat(window, ts, inst, heap, sel, printer, line, b, o, 1, 0);
}

// The caret column on the permanent last line stays before its closing byte.
void ClampLastLineColumn(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    if (!IsLastLine(inst->caretLine.block, inst->caretLine.offset)) return;
    TextLine line;
    // The permanent last line is read at reference 0, 0. With UsedLen 6 its closing byte is at
    // column 5, so a column of 5 or more becomes 5; an empty line is left alone, as UsedLen - 1
    // would be negative.
    if (!ReadLine(ts, inst, heap, 0, 0, &line) || line.UsedLen == 0) return;
    if (inst->caretColumn >= line.UsedLen - 1) inst->caretColumn = (uint16_t)(line.UsedLen - 1);
}

// A line without LineDisplay never counts as shown. A hidden one counts only while the view shows
// hidden lines.
bool LineShown(const EditInstance* inst, const TextLine* line) {
    return (line->flags & LineDisplay) &&
           (!(line->flags & LineHidden) || (inst->flagsA & FlagA_HiddenLinesShown));
}

// The caret goes to the next visible line, its column taken from its x.
void CaretToNextVisibleLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                            bool step) {
    // Line, number and page are replaced together so that they describe the same place. Without
    // step the caret stays on its line and just the column is worked out again.
    if (step) {
        uint16_t b = 0, o = 0;
        uint32_t number = inst->caretLineNumber;
        int16_t page = (int16_t)inst->caretPage;
        StepVisibleLine(ts, inst, heap, &b, &o, &number, &page, 1);
        inst->caretLine = BlockRef{b, o};
        inst->caretLineNumber = number;
        // The page is stepped as a signed number, so a negative result is stored as 0 instead of
        // wrapping to a large page.
        inst->caretPage = (uint16_t)(page < 0 ? 0 : page);
    }
    TextLine line;
    uint16_t b = inst->caretLine.block, o = inst->caretLine.offset;
    if (!ReadLine(ts, inst, heap, b, o, &line)) return;
    int32_t x = 0;
    inst->caretColumn = OffsetFromX(ts, inst, heap, printer, b, o, &line, inst->caretX, &x, nullptr, nullptr,
                                    nullptr, 0);
    // A column past the closing byte is pulled back, and only then is caretX recalculated.
    // Otherwise it keeps the x aimed for, which the column was derived from.
    if (IsLastLine(b, o) && line.UsedLen && inst->caretColumn >= line.UsedLen - 1) {
        inst->caretColumn = (uint16_t)(line.UsedLen - 1);
        inst->caretX = CalcCaretX(ts, inst, heap, printer, b, o, &line, inst->caretColumn);
    }
}

// The view-update steps after a command over many fields.
void UpdateView(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, HGLOBAL self) {
    // Without leave to draw, the command's changes stay in the data and no view step runs.
    if (!(inst->flagsB & FlagB_MayDraw)) return;
    View().RepaintView(window, inst, 0);
    // Repainting can run code that destroys the editor. self was taken at the command's start, and
    // inst must not be touched once it no longer matches.
    if (!View().EditorStillAlive(window, self)) return;
    View().UpdateCaret(window, ts, inst, heap);
    View().UpdateStatusFields(window, inst);
    View().NoOpHook(window, ts, inst, heap);
    View().UpdateVScrollPos(window, inst);
}

// Every line of the document, the first through the permanent last; the
// visitor gets the line's reference and number.
template <class Visit>
void ForEachLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, Visit visit) {
    BlockRef ref = FirstLineRef(ts, inst, heap);
    uint32_t number = 0;
    // Bounds the walk should the links never reach the last line: a count of 10 allows 12 visits.
    uint64_t guard = (uint64_t)DocLineCount(inst) + 2;
    while (guard-- > 0) {
        visit(ref.block, ref.offset, number);
        if (IsLastLine(ref.block, ref.offset)) break;
        // The link is read after the visit, because the visitor may have moved the cache. The
        // visitor must therefore not free the line it was given.
        TextLine* line = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
        if (!line) break;
        ref = BlockRef{line->nextBlock, line->nextOffset};
        ++number;
    }
}

// The input fields of one line of the listed ids: (run's object, type).
struct LineField {
    BlockHandle object;
    uint16_t type;
};
// Collects handles first, so callers can lock records and remeasure the line without a run pointer
// held across those calls. A null list takes every input field of the line; the guard ends a chain
// that never closes.
std::vector<LineField> FieldsOfLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t b, uint16_t o,
                                    const uint16_t* ids) {
    std::vector<LineField> out;
    TextLine* line = LineCacheGet(ts, heap, inst, b, o);
    if (!line) return out;
    uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
    for (int guard = 0; ro != 0 && guard < 65536; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r) break;
        if (IsField(r) && (!ids || InList(ids, r->type))) out.push_back({r->object, r->type});
        rb = r->nextBlock;
        ro = r->nextOffset;
    }
    return out;
}

// The sum of the printer advances of a text in a font.
int32_t PrinterTextWidth(TextStore* ts, PagedHeap* heap, BlockHandle object, const char* text, uint16_t n) {
    // A stack run that is never linked into a line; it exists so that the width routine finds the
    // font through the field's record. The text must stay locked during the sum if it lies in that
    // same record.
    StyleRun probe = {};
    probe.type = RunFieldFirst;
    probe.object = object;
    int32_t sum = 0;
    // The cast to an unsigned byte keeps characters above 127 from turning into negative codes.
    for (uint16_t i = 0; i < n; ++i) sum += GetRunCharWidth(ts, heap, &probe, (uint8_t)text[i], 0);
    return sum;
}

// The line's hidden flag from the merged value; the permanent last line is
// never hidden.
void SetLineHidden(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t b, uint16_t o, uint16_t hidden) {
    TextLine* line = LineCacheGet(ts, heap, inst, b, o);
    if (!line) return;
    // For the last line a request to hide clears the flag instead, so that line is left visible by
    // this call whatever the merge produced.
    if (hidden && !IsLastLine(b, o)) line->flags |= LineHidden;
    else line->flags &= (uint16_t)~LineHidden;
}

}  // namespace

// ---------------------------------------------------------------- width

int32_t FieldWidthGet(HWND, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return -1;
    FieldLock f(heap, cf.object);
    // -1 covers three cases: no field at the caret, a record that cannot be locked, and a data
    // field without a width limit.
    if (!f.get() || !ShowsWidth(f->flags)) return -1;
    return kvconv::PixelsToUnits(f->width, printer->dpiX, inst->unitsPerInch);
}

int FieldWidthSet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, int32_t width, int documentUnits) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // The width is cut to 16 bits before conversion, so 65546 counts as 10. The record takes
    // printer pixels, whichever unit came in.
    uint16_t w = (uint16_t)width;
    int32_t p = documentUnits ? kvconv::UnitsToPixels(w, printer->dpiX, inst->unitsPerInch) : w;
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return 0;
    {
        FieldLock f(heap, cf.object);
        if (!f.get() || !ShowsWidth(f->flags)) return 0;
        f->width = FitU16(p);
    }
    // Runs after the lock's scope has ended. The order matters: the line is measured with the new
    // width first, and the caret's x is then taken from the new measurements.
    Remeasure(ts, inst, heap, cf.lineBlock, cf.lineOffset, 1);
    CaretXAgain(ts, inst, heap, printer);
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    // The width is stored by now, so the command reports 1 even when the window has gone; only the
    // notification and the repaint are dropped.
    if (!View().EditorStillAlive(window, self)) return 1;
    FirstModificationStep(window, inst);
    if (!View().EditorStillAlive(window, self)) return 1;
    View().RepaintView(window, inst, 0);
    return 1;
}

void FieldWidthSetById(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, const uint16_t* ids, int32_t width, int documentUnits) {
    // 1.
    if (!ids) return;
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 2.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // 3.
    int32_t p, v;
    // p, in printer pixels, goes into the records; v, in document units, goes to the parent. Units
    // are cut to 16 bits, whereas a negative pixel width counts as 0.
    if (documentUnits) {
        v = (uint16_t)width;
        p = kvconv::UnitsToPixels(v, printer->dpiX, inst->unitsPerInch);
    } else {
        p = width < 0 ? 0 : width;
        v = kvconv::PixelsToUnits(p, printer->dpiX, inst->unitsPerInch);
    }
    // 4.
    ForEachLine(ts, inst, heap, [&](uint16_t b, uint16_t o, uint32_t) {
        std::vector<LineField> fields = FieldsOfLine(ts, inst, heap, b, o, ids);
        // A line without a listed field is not measured, which keeps the walk cheap in long
        // documents.
        if (fields.empty()) return;
        // All widths of the line are stored before the one measurement that follows, so the line
        // is not measured once per field.
        for (const LineField& lf : fields) {
            FieldLock f(heap, lf.object);
            if (f.get() && ShowsWidth(f->flags)) f->width = FitU16(p);
        }
        Remeasure(ts, inst, heap, b, o, 1);
    });
    // 5.
    ClampLastLineColumn(ts, inst, heap);
    // The caret's line may have been among those changed, so its x is taken anew before the caret
    // format is synchronised.
    CaretXAgain(ts, inst, heap, printer);
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    if (!View().EditorStillAlive(window, self)) return;
    if (inst->flagsC & FlagC_ObjectFrame) View().ObjFrameCalc(ts, inst, heap, printer);
    // 6.
    View().NotifyParent(window, LXN_FIELDWIDTHSET, inst, (uint32_t)FitU16(v));
    // The parent's handler may close the editor during the notification, so the check is repeated
    // before the view is touched.
    if (!View().EditorStillAlive(window, self)) return;
    // 7.
    UpdateView(window, ts, inst, heap, self);
    SetCursor(previous);
}

// A null list, or one that cannot be widened, changes nothing and sends no notification.
void FieldWidthSetByIdNarrow(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, const uint8_t* ids, int32_t width, int documentUnits) {
    if (!ids) return;
    WideList wide(ids);
    if (!wide.get()) return;
    FieldWidthSetById(window, ts, inst, heap, sel, printer, wide.get(), width, documentUnits);
}

// ---------------------------------------------------------------- deletion

int FieldDeleteCurrent(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 1, 2.
    if (inst->caretItemKind < 5) return 0;
    // Called before any line or run is fetched, since it can end the editor and would leave such
    // addresses stale. A deletion refused further down has already passed this step.
    FirstModificationStep(window, inst);
    if (!View().EditorStillAlive(window, self)) return 0;
    // 3. The run that begins at the caret column, and the run before it.
    uint16_t lb = inst->caretLine.block, lo = inst->caretLine.offset;
    uint16_t c = inst->caretColumn;
    TextLine* line = LineCacheGet(ts, heap, inst, lb, lo);
    if (!line) return 0;
    uint16_t start = 0, rb = 0, ro = 0, pb = 0, po = 0;
    // Looking one column back yields the run before the field together with the field. With a
    // two-byte text run and the field at column 2, column 1 finds the text run and its successor
    // is the field. At column 0 the first run is taken and there is none before it.
    FindStyleRun(ts, heap, line, c > 0 ? (uint16_t)(c - 1) : 0, &start, &rb, &ro);
    if (!ro) return 0;
    StyleRun* run = RunCacheGet(ts, heap, inst, rb, ro);
    if (!run) return 0;
    if (c > 0 && run->nextOffset) {
        pb = rb;
        po = ro;
        rb = run->nextBlock;
        ro = run->nextOffset;
        run = RunCacheGet(ts, heap, inst, rb, ro);
    } else if (c > 0) {
        return 0;  // the caret stands after the line's last run: nothing begins there
    }
    // 4.
    if (!IsField(run)) return 0;
    if (c >= line->UsedLen) return 0;
    // 5. The anchor byte leaves the text.
    uint8_t* text = (uint8_t*)BlockLock(heap, line->text);
    if (!text) return 0;
    // The run and the text must agree on the field's place. If the byte at the caret is no anchor,
    // nothing has been changed yet and the command can still back out.
    if (text[c] != AnchorField) {
        BlockUnlock(heap, line->text);
        return 0;
    }
    // With UsedLen 6 and the caret at column 2, the three bytes from column 3 move down to 2.
    // UsedLen is lowered afterwards, as the count depends on the old value.
    memmove(text + c, text + c + 1, (size_t)(line->UsedLen - c - 1));
    BlockUnlock(heap, line->text);
    --line->UsedLen;
    // 6. The run goes, or stays as an empty text run in the field's format.
    if (run->nextOffset) {
        // A run follows, so the line keeps at least one run. The last argument says whether the
        // freed run was the line's first, having no predecessor.
        StyleRunFree(ts, heap, line, pb, po, po == 0);
    } else {
        // This is the chain's last run, so it is converted in place. The format is copied out
        // first because the record holding it is about to be freed; if it cannot be locked, style,
        // colour and font become 0.
        BlockHandle object = run->object;
        uint8_t style = 0, color = 0;
        int16_t font = 0;
        if (auto f = (FieldObject*)BlockLock(heap, object)) {
            style = f->style;
            color = f->color;
            font = f->font;
            BlockUnlock(heap, object);
        }
        run = RunCacheGet(ts, heap, inst, rb, ro);
        if (!run) return 0;
        run->type = RunText;
        run->wStyleLen = 0;
        run->style = style;
        run->color = color;
        run->font = font;
        // Freed only after the run has become a text run, so no field run is left naming a freed
        // record.
        BlockFree(heap, object);
    }
    // 7.
    line = LineCacheGet(ts, heap, inst, lb, lo);
    // With the field gone, its two neighbours may have the same format and can become one run. A
    // field at the line's start has no run before it, so there is nothing to merge.
    if (line && po) MergeStyleRuns(ts, heap, line, pb, po);
    // The 0 leaves the widths of the line's other fields as they were; only the line is measured
    // again.
    Remeasure(ts, inst, heap, lb, lo, 0);
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    return 1;
}

// ---------------------------------------------------------------- flags

void FieldFlagsMerge(uint16_t* flags, uint16_t* lineHidden, uint16_t value, int mode) {
    // Pure bit work on the caller's values, with nothing locked or measured. lineHidden is both
    // input and output: it keeps its value unless the merged flags say that this field decides
    // over its line.
    uint16_t f = *flags;
    switch (mode) {
    case kFieldFlagsTemplate: {
        // The mask comes to 0x0167. With that mask, flags 0x0012 and value 0x0021 keep 0x0010 from
        // the old flags, take 0x0021 from the value and give 0x0031. Bits outside the mask cannot
        // be changed by a template.
        uint16_t taken = 0x0003 | 0x0004 | 0x0020 | 0x0040 | 0x0100;
        if (f & FieldShowsData) taken |= FieldWidthLimited;
        f = (uint16_t)((f & ~taken) | (value & taken));
        break;
    }
    case kFieldFlagsSet:
        // The width limit belongs to fields that show data, judged by the flags before the merge.
        // A value that turns on both bits for a field without data therefore sets just the data
        // bit.
        if (!(f & FieldShowsData)) value &= (uint16_t)~FieldWidthLimited;
        f |= value;
        break;
    case kFieldFlagsClear:
        if (!(f & FieldShowsData)) value &= (uint16_t)~FieldWidthLimited;
        f &= (uint16_t)~value;
        break;
    default: break;
    }
    *flags = f;
    // A deciding field hides its line when it is not visible itself and shows it otherwise.
    if (f & FieldDecidesLine) *lineHidden = (f & FieldVisible) ? 0 : 1;
}

uint16_t FieldFlagsGet(HWND, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    CaretField cf;
    // 0xFFFF means that there is no field or that its record cannot be locked.
    if (!FindCaretField(ts, inst, heap, &cf)) return 0xFFFF;
    FieldLock f(heap, cf.object);
    return f.get() ? f->flags : 0xFFFF;
}

int FieldPropsSet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint16_t value, int mode) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 1.
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return 0;
    // 2.
    TextLine line;
    if (!ReadLine(ts, inst, heap, cf.lineBlock, cf.lineOffset, &line)) return 0;
    // Remembered before the merge, because the steps at the end depend on whether the line
    // appeared or vanished, not on its final state alone.
    bool visibleBefore = LineShown(inst, &line);
    // 3.
    FirstModificationStep(window, inst);
    if (!View().EditorStillAlive(window, self)) return 0;
    // 4, 5.
    uint16_t hidden = (line.flags & LineHidden) ? 1 : 0;
    {
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        bool hadLimit = (f->flags & FieldWidthLimited) != 0;
        FieldFlagsMerge(&f->flags, &hidden, value, mode);
        // A limit newly turned on needs a starting width, so the field's own text is measured in
        // its font. A limit that was already on keeps the width it has.
        if (!hadLimit && (f->flags & FieldShowsData) && (f->flags & FieldWidthLimited))
            f->width = FitU16(PrinterTextWidth(ts, heap, cf.object, FieldOwnText(f.get()), FieldOwnTextLength(f.get())));
    }
    SetLineHidden(ts, inst, heap, cf.lineBlock, cf.lineOffset, hidden);
    // 6.
    Remeasure(ts, inst, heap, cf.lineBlock, cf.lineOffset, 1);
    // 7.
    if (!ReadLine(ts, inst, heap, cf.lineBlock, cf.lineOffset, &line)) return 1;
    // With the line's visibility unchanged the caret can stay, and only its format is
    // synchronised. Otherwise the caret moves to a visible line, and the caret and status displays
    // are updated if drawing is allowed.
    if (LineShown(inst, &line) == visibleBefore) {
        SyncCaret(window, ts, inst, heap, sel, printer);
    } else {
        CaretToNextVisibleLine(ts, inst, heap, printer, true);
        SyncCaret(window, ts, inst, heap, sel, printer);
        PoolCacheRelease(ts, heap);
        if (!View().EditorStillAlive(window, self)) return 1;
        if (inst->flagsB & FlagB_MayDraw) {
            View().UpdateCaret(window, ts, inst, heap);
            View().UpdateStatusFields(window, inst);
        }
    }
    PoolCacheRelease(ts, heap);
    return 1;
}

int FieldScan(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, const uint16_t* ids, uint16_t value, int mode) {
    // 1.
    if (!ids) return 0;
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 2, 3. Every field of the listed ids, once.
    ForEachLine(ts, inst, heap, [&](uint16_t b, uint16_t o, uint32_t) {
        std::vector<LineField> fields = FieldsOfLine(ts, inst, heap, b, o, ids);
        for (const LineField& lf : fields) {
            TextLine* line = LineCacheGet(ts, heap, inst, b, o);
            if (!line) return;
            // Read again for each field, so a line with several fields is built up in run order:
            // the last one that decides over the line determines whether it is hidden.
            uint16_t hidden = (line->flags & LineHidden) ? 1 : 0;
            {
                FieldLock f(heap, lf.object);
                if (!f.get()) continue;
                FieldFlagsMerge(&f->flags, &hidden, value, mode);
            }
            SetLineHidden(ts, inst, heap, b, o, hidden);
        }
    });
    // 4.
    TextLine line;
    if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line))
        CaretToNextVisibleLine(ts, inst, heap, printer, !LineShown(inst, &line));
    // 5.
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    if (!View().EditorStillAlive(window, self)) return 1;
    // Hiding lines can leave less height above the caret than its y in the window needs. The walk
    // goes up by that y, and a negative remainder is the part not covered.
    if (inst->caretLineY > 0) {
        uint16_t b = 0, o = 0;
        int32_t remaining = 0, lines = 0, pages = 0;
        WalkLinesByHeight(ts, inst, heap, -inst->caretLineY, &b, &o, &remaining, &lines, &pages, 0);
        if (remaining < 0) {
            int32_t s = -remaining;
            // The same amount leaves the caret's y and enters the view's top, so their sum stays
            // the same. With y 100 and a remainder of -30, y becomes 70 and the top moves on by
            // 30.
            inst->caretLineY -= s;
            view::PosAdd(&inst->viewTop, s);
        }
    }
    PoolCacheRelease(ts, heap);
    // 6.
    UpdateView(window, ts, inst, heap, self);
    return 1;
}

int FieldScanNarrow(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, const uint8_t* ids, uint16_t value, int mode) {
    // 0 here means that no scan ran; a scan that found no matching field gives 1.
    if (!ids) return 0;
    WideList wide(ids);
    if (!wide.get()) return 0;
    return FieldScan(window, ts, inst, heap, sel, printer, wide.get(), value, mode);
}

// ---------------------------------------------------------------- locate

namespace {

// One run of a line as the search sees it.
struct SearchRun {
    // A copy of type, starting column and object, so the search can step both ways through a line
    // without holding run locks. Objects are recorded from RunLineDrawing up; other runs get 0.
    uint16_t type;
    uint16_t column;
    BlockHandle object;
};
std::vector<SearchRun> RunsOfLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t b, uint16_t o) {
    std::vector<SearchRun> out;
    TextLine* line = LineCacheGet(ts, heap, inst, b, o);
    if (!line) return out;
    uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset, column = 0;
    for (int guard = 0; ro != 0 && guard < 65536; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r) break;
        out.push_back({r->type, column, r->type >= RunLineDrawing ? r->object : 0});
        // Columns come from adding up run lengths: runs of 4, 1 and 3 bytes start at 0, 4 and 5.
        column = (uint16_t)(column + StyleRunLength(r));
        rb = r->nextBlock;
        ro = r->nextOffset;
    }
    return out;
}

}  // namespace

uint16_t FieldLocate(HWND, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint16_t* ids,
                     uint16_t* column, uint32_t* lineNumber, uint16_t options) {
    // Bit 0x04 is dropped and has no effect. Of the others, 0x01 searches forward, 0x02 wants
    // editable fields, 0x10 wants shown ones and 0x20 forbids passing the document's end or start.
    options &= (uint16_t)~0x04;
    const bool forward = options & 0x01;
    // While the instance has FlagD_FieldViewFlag2 set, the request for editable fields is ignored
    // and locked ones are found as well.
    const bool editableOnly = (options & 0x02) && !(inst->flagsD & FlagD_FieldViewFlag2);
    const bool shownOnly = options & 0x10;
    const bool noWrap = options & 0x20;
    const bool invisibleShown = (inst->flagsA & FlagA_InvisibleFieldsShown) != 0;
    const uint32_t lineCount = DocLineCount(inst);

    // The line the search stands on and its runs.
    BlockRef ref = inst->caretLine;
    uint32_t number = inst->caretLineNumber;
    std::vector<SearchRun> runs = RunsOfLine(ts, inst, heap, ref.block, ref.offset);
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line) || runs.empty()) {
        PoolCacheRelease(ts, heap);
        return 0;
    }
    auto runAt = [&](uint16_t col) {
        // The last run starting at or before the column: for starts 0, 4 and 5, column 4 gives
        // index 1 and column 9 gives index 2. Needs at least one run, which the check above
        // ensures.
        size_t i = 0;
        while (i + 1 < runs.size() && runs[i + 1].column <= col) ++i;
        return i;
    };
    bool atEnd = inst->caretColumn >= line.UsedLen;
    auto fieldFlags = [&](BlockHandle object) -> int32_t {
        FieldLock f(heap, object);
        // -1 keeps a record that cannot be locked apart from one whose flags are all 0.
        return f.get() ? f->flags : -1;
    };
    // Steps to the next or previous line; false when no wrap stops it.
    auto nextLine = [&]() -> bool {
        TextLine cur;
        // Works from a copy, as collecting the runs of the new line moves the cache. An unreadable
        // line ends the search just as a forbidden wrap does.
        if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &cur)) return false;
        if (forward) {
            if (IsLastLine(ref.block, ref.offset)) {
                if (noWrap) return false;
                number = 0;
            } else {
                ++number;
            }
            ref = BlockRef{cur.nextBlock, cur.nextOffset};
        } else {
            if (number == 0) {
                if (noWrap) return false;
                number = lineCount ? lineCount - 1 : 0;
            } else {
                --number;
            }
            ref = BlockRef{cur.prevBlock, cur.prevOffset};
        }
        // runs now belongs to the new line, so the caller must set index anew before using it.
        runs = RunsOfLine(ts, inst, heap, ref.block, ref.offset);
        return true;
    };

    // Where the search begins.
    size_t index = runAt(forward ? inst->caretColumn : (atEnd && line.UsedLen ? (uint16_t)(line.UsedLen - 1)
                                                                              : inst->caretColumn));
    // A copy, not a reference, because nextLine replaces the vector's contents.
    const SearchRun r = runs[index];
    bool emptyStart = false;
    if (forward) {
        // The caret already stands on a run of this type, so the search starts behind it. Without
        // this, repeating the search would find the same field again.
        bool skip = inst->caretItemKind == r.type;
        if (!skip && r.type >= kFirstFieldId && r.object && !invisibleShown && inst->caretItemKind == 0) {
            int32_t fl = fieldFlags(r.object);
            skip = fl >= 0 && !(fl & FieldVisible);
        }
        bool last = index + 1 == runs.size();
        // If the run is not skipped it is itself the first one tested, so a field beginning right
        // at the caret is found. With the caret past the text of the line's last run, the search
        // moves to the next line.
        if (skip || (last && atEnd)) {
            if (!last) {
                ++index;
            } else {
                if (!nextLine()) { PoolCacheRelease(ts, heap); return 0; }
                index = 0;
                emptyStart = runs.empty();
            }
        }
    } else {
        // Backward, the caret's own run is not tested at the start; the search begins with the one
        // before it, if need be the last run of the line above.
        if (index > 0) {
            --index;
        } else {
            if (!nextLine()) { PoolCacheRelease(ts, heap); return 0; }
            emptyStart = runs.empty();
            index = runs.empty() ? 0 : runs.size() - 1;
        }
    }
    (void)emptyStart;
    // Recorded after the adjustments, so a full round ends at the run where the testing really
    // began.
    const BlockRef startRef = ref;
    const size_t startIndex = index;
    uint64_t guard = 0;
    // A backstop for links that never return to the start. It allows 70000 steps per line, more
    // than the 65536 runs collected from one, and is calculated in 64 bits so that large documents
    // do not overflow it.
    const uint64_t limit = (uint64_t)(lineCount + 2) * 70000;
    bool first = true;
    while (guard++ < limit) {
        if (index < runs.size()) {
            // The first flag lets the starting run be tested once; reaching it a second time means
            // that the whole document has been searched.
            if (!first && ref.block == startRef.block && ref.offset == startRef.offset && index == startIndex) break;
            first = false;
            const SearchRun& s = runs[index];
            bool candidate = s.type >= RunFieldFirst && s.object && (!ids || InList(ids, s.type));
            if (candidate) {
                int32_t fl = fieldFlags(s.object);
                bool ok = fl >= 0;
                if (ok && editableOnly && !(fl & FieldEditable)) ok = false;
                if (ok && shownOnly) {
                    // Both field and line must be visible. The instance's flag for invisible
                    // fields makes up for a hidden field, but a hidden line rules the field out
                    // even while hidden lines are displayed.
                    TextLine cur;
                    bool lineShown = ReadLine(ts, inst, heap, ref.block, ref.offset, &cur) &&
                                     (cur.flags & LineDisplay) && !(cur.flags & LineHidden);
                    if (!((fl & FieldVisible) || invisibleShown) || !lineShown) ok = false;
                }
                if (ok) {
                    // Both outputs are written on success only, and either pointer may be null.
                    if (column) *column = s.column;
                    if (lineNumber) *lineNumber = number;
                    PoolCacheRelease(ts, heap);
                    return s.type;
                }
            }
        }
        // The next run in the search's direction.
        if (forward) {
            if (index + 1 < runs.size()) {
                ++index;
                continue;
            }
            if (!nextLine()) break;
            index = 0;
        } else {
            if (index > 0 && index <= runs.size()) {
                --index;
                continue;
            }
            if (!nextLine()) break;
            index = runs.empty() ? 0 : runs.size() - 1;
        }
        // A starting line without runs has no index to compare, so returning to it is recognised
        // by the line alone.
        if (runs.empty() && ref.block == startRef.block && ref.offset == startRef.offset) break;
    }
    PoolCacheRelease(ts, heap);
    return 0;
}

uint8_t FieldLocateNarrow(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* ids,
                          uint16_t* column, uint32_t* lineNumber, uint16_t options) {
    // A null list looks for any field and is passed on as null. A list that cannot be widened
    // gives 0, the same as nothing found.
    if (!ids) return (uint8_t)FieldLocate(window, ts, inst, heap, nullptr, column, lineNumber, options);
    WideList wide(ids);
    if (!wide.get()) return 0;
    return (uint8_t)FieldLocate(window, ts, inst, heap, wide.get(), column, lineNumber, options);
}

// ---------------------------------------------------------------- data

int16_t FieldDataGet(TextStore* ts, EditInstance* inst, PagedHeap* heap, char* buffer) {
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return -1;
    FieldLock f(heap, cf.object);
    if (!f.get()) return -1;
    if (f->flags & FieldShowsData) {
        // The data belongs to the id, not to this field, so every field of that id shows the same
        // text.
        BlockHandle data = FieldDataHandle(ts, inst, cf.id);
        if (!data) return 0;
        const char* p = (const char*)BlockLock(heap, data);
        if (!p) return 0;
        // The block's capacity bounds the scan, so data lacking a closing zero is not read beyond
        // its block.
        size_t n = strnlen(p, BlockCapacity(heap, data));
        if (buffer) {
            memcpy(buffer, p, n);
            buffer[n] = '\0';
        }
        BlockUnlock(heap, data);
        // For data text the count includes the closing zero: "abc" gives 4. Own text is copied
        // without a terminator and gives 3, so callers must go by the count there.
        return (int16_t)(n + 1);
    }
    uint16_t n = FieldOwnTextLength(f.get());
    if (buffer && n) memcpy(buffer, FieldOwnText(f.get()), n);
    return (int16_t)n;
}

int16_t FieldDataLength(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return -1;
    FieldLock f(heap, cf.object);
    if (!f.get()) return -1;
    if (f->flags & FieldShowsData) {
        BlockHandle data = FieldDataHandle(ts, inst, cf.id);
        if (!data) return 0;
        const char* p = (const char*)BlockLock(heap, data);
        if (!p) return 0;
        size_t n = strnlen(p, BlockCapacity(heap, data));
        BlockUnlock(heap, data);
        // Leaves out the closing zero, unlike FieldDataGet: "abc" gives 3 for data text and own
        // text alike.
        return (int16_t)n;
    }
    return (int16_t)FieldOwnTextLength(f.get());
}

int FieldFillChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint8_t character) {
    // 1.
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return 0;
    // 2.
    StyleRun probe = {};
    // A stack run with the field's id and record, so that the character is measured in the field's
    // own font.
    probe.type = cf.id;
    probe.object = cf.object;
    int32_t advance = GetRunCharWidth(ts, heap, &probe, character, 0);
    // Also protects the division below from an advance of 0.
    if (advance <= 0) return 0;
    uint16_t width = 0, flags = 0;
    {
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        width = f->width;
        flags = f->flags;
    }
    // Whole characters only: a width of 100 with an advance of 12 gives 8 copies. A field narrower
    // than one character gets an empty text.
    uint16_t n = (uint16_t)(width / advance);
    std::vector<char> fill(n, (char)character);
    // 3. Every table entry of the id gets n copies as its data text.
    if (flags & FieldShowsData) {
        (void)window;
        BlockHandle data = FieldDataHandle(ts, inst, cf.id);
        // One byte more than n for the closing zero. An id without data gets a fresh block, and
        // one with data has its block resized.
        BlockHandle h = data ? BlockReAlloc(heap, data, (uint32_t)n + 1) : BlockAlloc(heap, (uint32_t)n + 1);
        if (!h) return 0;
        if (char* p = (char*)BlockLock(heap, h)) {
            if (n) memcpy(p, fill.data(), n);
            p[n] = '\0';
            BlockUnlock(heap, h);
        }
        // A resized block may come back under another handle. The table would then still name the
        // old one, so the entry is updated.
        if (h != data) {
            // The entry takes the new block (the table is searched again: it
            // holds each id once).
            uint32_t count = FieldEntryCount(ts, inst);
            HGLOBAL table = ts->fieldTable;
            if (auto e = table ? (FieldTableEntry*)GlobalLock(table) : nullptr) {
                for (uint32_t i = 0; i < count; ++i)
                    if (e[i].id == cf.id) e[i].data = h;
                GlobalUnlock(table);
            }
        }
        return 1;
    }
    // 4. The own text becomes n copies.
    {
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        // With the length unchanged the bytes are overwritten in place, and neither the record's
        // handle nor the run needs to change.
        if (FieldOwnTextLength(f.get()) == n && f->textLen == n) {
            memcpy(FieldOwnText(f.get()), fill.data(), n);
            return 1;
        }
    }
    // The text lies behind the structure in the same block, so 8 characters need
    // sizeof(FieldObject) + 8 bytes. The lock above has been released by the end of its scope.
    BlockHandle h = BlockReAlloc(heap, cf.object, (uint32_t)sizeof(FieldObject) + n);
    if (!h) return 0;
    if (h != cf.object) {
        TextLine* line = LineCacheGet(ts, heap, inst, cf.lineBlock, cf.lineOffset);
        StyleRun* run = line ? RunCacheGet(ts, heap, inst, cf.runBlock, cf.runOffset) : nullptr;
        // The run must follow the record to its new handle, or it would name a block that no
        // longer holds the field.
        if (run) run->object = h;
    }
    FieldLock f(heap, h);
    if (!f.get()) return 0;
    f->textLen = n;
    if (n) memcpy(FieldOwnText(f.get()), fill.data(), n);
    return 1;
}

uint8_t FieldAttrByteGet(HWND, TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    CaretField cf;
    // 255 is returned when there is no field at the caret or its record cannot be locked.
    if (!FindCaretField(ts, inst, heap, &cf)) return 255;
    FieldLock f(heap, cf.object);
    return f.get() ? f->number : 255;
}

int FieldAttrByteSet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint8_t value) {
    HGLOBAL self = View().EditorInstanceHandle(window);
    // Comes before the field is looked up, so it runs even if the value is then refused.
    FirstModificationStep(window, inst);
    if (!View().EditorStillAlive(window, self)) return 0;
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return 0;
    FieldLock f(heap, cf.object);
    // Fields that show table data do not take the value; the result is 0 and the record stays as
    // it was.
    if (!f.get() || (f->flags & FieldShowsData)) return 0;
    f->number = value;
    return 1;
}

// ---------------------------------------------------------------- view flags

namespace {
void ViewFlagChanged(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // The flag must have been changed by the caller already, so that the caret's x is calculated
    // for the new state. The repaint follows last, once the cached locks are released.
    CaretXAgain(ts, inst, heap, printer);
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    if (!View().EditorStillAlive(window, self)) return;
    View().RepaintView(window, inst, 1);
}
}  // namespace

void SetFieldNamesVisible(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer, int on) {
    // Only the instance's flag changes; the fields' records keep their text and flags.
    if (on) inst->flagsA |= FlagA_FieldNamesShown;
    else inst->flagsA &= (uint16_t)~FlagA_FieldNamesShown;
    ViewFlagChanged(window, ts, inst, heap, sel, printer);
}

void SetFieldViewFlag(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, int on) {
    // The flag also affects FieldLocate, which ignores the request for editable fields while it is
    // on.
    if (on) inst->flagsD |= FlagD_FieldViewFlag2;
    else inst->flagsD &= (uint16_t)~FlagD_FieldViewFlag2;
    ViewFlagChanged(window, ts, inst, heap, sel, printer);
}

// ---------------------------------------------------------------- storing

int FieldStoreData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t length, const char* text, int namesShown) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    HGLOBAL self = View().EditorInstanceHandle(window);
    // 1.
    FirstModificationStep(window, inst);
    if (!View().EditorStillAlive(window, self)) return 0;
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return 0;
#ifdef KV_TEST_BUILD
    if (gFailFieldStores) {
        if (gFailFieldStores > 0) --gFailFieldStores;
        return 0;
    }
#endif
    // 2.
    uint32_t n = length == 0xFFFF ? (text ? (uint32_t)strnlen(text, 0xFFF0) : 0) : length;
    if (n > 0xFFF0) n = 0xFFF0;
    uint16_t flags = 0;
    {
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        // Copied out so that the lock is gone before FieldSetData or the reallocation runs.
        flags = f->flags;
    }
    // 3.
    if ((flags & FieldShowsData) && !namesShown) {
        // A field showing data passes the text to its id's shared data. With namesShown the code
        // goes on instead and writes the field's own text.
        PoolCacheRelease(ts, heap);
        return FieldSetData(window, ts, inst, heap, cf.id, text, (int32_t)n) ? 1 : 0;
    }
    // 4.
    BlockHandle h = cf.object;
    {
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        // Text of the same length is written over the old one. For any other length h is cleared
        // as the sign that the record must be resized, which has to wait until this lock is
        // released.
        bool fits = f->textLen == n && FieldOwnTextLength(f.get()) == n;
        if (fits && n) memcpy(FieldOwnText(f.get()), text, n);
        if (!fits) h = 0;
    }
    if (!h) {
        h = BlockReAlloc(heap, cf.object, (uint32_t)sizeof(FieldObject) + n);
        if (!h) return 0;
        if (h != cf.object) {
            // A moved record needs its new handle in the run before anything reaches the field
            // through the line again.
            StyleRun* run = RunCacheGet(ts, heap, inst, cf.runBlock, cf.runOffset);
            if (run) run->object = h;
        }
        FieldLock f(heap, h);
        if (!f.get()) return 0;
        f->textLen = (uint16_t)n;
        if (n) memcpy(FieldOwnText(f.get()), text, n);
    }
    // The line is measured with its fields, since a new text can change the field's width and so
    // the line's metrics.
    Remeasure(ts, inst, heap, cf.lineBlock, cf.lineOffset, 1);
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    return 1;
}

int FieldReformat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint32_t mask, const CharFormat* format) {
    PrinterInfo own;
    printer = Printer(inst, printer, &own);
    CaretField cf;
    if (!FindCaretField(ts, inst, heap, &cf)) return 0;
    int16_t font = 0;
    uint8_t style = 0, color = 0;
    {
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        // The format is copied to locals, changed there and written back, so the record is not
        // locked while the run routine works on fonts.
        font = f->font;
        style = f->style;
        color = f->color;
    }
    // The run routine uses the insertion font and style as scratch.
    uint16_t savedFont = inst->insFont;
    uint8_t savedStyle = inst->insStyle;
    int result = ApplyCharFormatRun(window, ts, inst, heap, mask, format, &font, &style, &color);
    // Put back before the result is tested, so a failed call does not leave the insertion format
    // altered either.
    inst->insFont = savedFont;
    inst->insStyle = savedStyle;
    if (!result) return 0;
    {
        // The record is locked anew for writing. Until this point a failure leaves the field's
        // format untouched.
        FieldLock f(heap, cf.object);
        if (!f.get()) return 0;
        f->font = font;
        f->style = style;
        f->color = color;
    }
    Remeasure(ts, inst, heap, cf.lineBlock, cf.lineOffset, 1);
    SyncCaret(window, ts, inst, heap, sel, printer);
    PoolCacheRelease(ts, heap);
    return result;
}
