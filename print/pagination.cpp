// Pagination: soft page ends set and cleared line by line against the text
// height of a page, in the foreground or one background step per message.
#include "print/pagination.h"
#include <cstdio>
#include <cstring>
#include "store/edit_instance.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/shared_resources.h"
#include "store/style_runs.h"
#include "editor/caret_line.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "editor/page_format.h"
#include "editor/redraw.h"
#include "editor/view_update.h"
#include "print/page_measure.h"

static_assert((int)kPaginateFromPageStart == (int)kRestartOutOfDate, "pagination shares the restart record's bits");
static_assert((int)kPaginateComplete == (int)kRestartAcceptAny, "pagination shares the restart record's bits");

namespace {

constexpr uint32_t kMaxWalk = 0x7FFFFFFF;

// The status of a foreground run, for the length of that run.
struct PaginateStatus {
    ProgressState progress;
    char label[80];
    char pageLabel[32];
    bool active;
};
PaginateStatus gStatus;

bool Redraw(const EditInstance* inst) { return (inst->flagsB & FlagB_MayDraw) != 0; }

bool EndsPage(const TextLine& l) { return (l.flags & (LinePageBreak | LinePageStart)) != 0; }

void SetLineFlags(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, uint16_t set, uint16_t clear) {
    if (TextLine* lp = LineCacheGet(ts, heap, inst, ref.block, ref.offset))
        lp->flags = (uint16_t)((lp->flags | set) & ~clear);
}

uint32_t HeightOf(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer, BlockRef ref) {
    TextLine* lp = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!lp) return 0;
    TextLine line = *lp;
    uint32_t h;
    uint16_t extra, ascent;
    CalcLineMetrics(ts, inst, heap, printer, &line, &h, &extra, &ascent);
    return h;
}

bool IsGroupHead(const TextLine& l) { return l.kind == 1 || l.kind == 6; }

// The line before `ref` ends a page: it gets the soft flag unless it has it,
// and the counts follow. The document's first line has no line before it.
void EndPageBefore(TextStore* ts, EditInstance* inst, PagedHeap* heap, const TextLine& line) {
    BlockRef prev{line.prevBlock, line.prevOffset};
    if (!IsLastLine(prev.block, prev.offset)) {
        if (TextLine* lp = LineCacheGet(ts, heap, inst, prev.block, prev.offset)) {
            if (!(lp->flags & LinePageStart)) {
                lp->flags |= LinePageStart;
                ++inst->pageCount;
                if (inst->restartLineNumber <= inst->caretLineNumber) ++inst->caretPage;
            }
        }
    }
    ++inst->restartPage;
}

// A soft page end left on a line that no longer ends a page is removed.
void RemoveStale(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, uint32_t number) {
    TextLine* lp = LineCacheGet(ts, heap, inst, ref.block, ref.offset);
    if (!lp || !(lp->flags & LinePageStart)) return;
    lp->flags &= (uint16_t)~LinePageStart;
    if (inst->pageCount) --inst->pageCount;
    if (number < inst->caretLineNumber && inst->caretPage) --inst->caretPage;
}

// Moves the cursor to the line after `ref` (number + 1); at the document's
// end pagination is complete.
void CursorAfter(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, uint32_t number) {
    TextLine line;
    if (IsLastLine(ref.block, ref.offset) || !ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) {
        inst->restartLine = ref;
        inst->restartLineNumber = number;
        inst->restartBits |= kPaginateComplete;
        return;
    }
    inst->restartLine = BlockRef{line.nextBlock, line.nextOffset};
    inst->restartLineNumber = number + 1;
    // The last line holding only its end mark adds nothing to lay.
    TextLine next;
    if (IsLastLine(line.nextBlock, line.nextOffset) &&
        ReadLine(ts, inst, heap, line.nextBlock, line.nextOffset, &next) && next.UsedLen <= 1) {
        RemoveStale(ts, inst, heap, inst->restartLine, inst->restartLineNumber);
        inst->restartBits |= kPaginateComplete;
    }
}

// A line laid on its own (step 4 of a step).
void LaySingle(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, const TextLine& line, uint32_t h) {
    const uint32_t available = inst->pageBodyHeight;
    const uint32_t number = inst->restartLineNumber;
    if ((uint64_t)inst->pageUsedHeight + h > available && h <= available) {
        EndPageBefore(ts, inst, heap, line);
        if (line.flags & LinePageBreak) {
            inst->pageUsedHeight = 0;
            SetLineFlags(ts, inst, heap, ref, 0, LinePageStart);
            ++inst->restartPage;
        } else {
            RemoveStale(ts, inst, heap, ref, number);
            inst->pageUsedHeight = h;
        }
    } else if (line.flags & LinePageBreak) {
        inst->pageUsedHeight = 0;
        RemoveStale(ts, inst, heap, ref, number);
        ++inst->restartPage;
    } else {
        inst->pageUsedHeight += h;
        RemoveStale(ts, inst, heap, ref, number);
    }
    CursorAfter(ts, inst, heap, ref, number);
}

// A group: its lines stay together on one page when they can.
void LayGroup(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
              BlockRef start, const TextLine& startLine, bool startAnswered) {
    const uint32_t available = inst->pageBodyHeight;
    if (startAnswered) {
        // The parent asked for a new page at the head.
        if (inst->pageUsedHeight > 0) EndPageBefore(ts, inst, heap, startLine);
        RemoveStale(ts, inst, heap, start, inst->restartLineNumber);
        inst->pageUsedHeight = HeightOf(ts, inst, heap, printer, start);
        CursorAfter(ts, inst, heap, start, inst->restartLineNumber);
        return;
    }
    uint32_t y = inst->pageUsedHeight;
    uint32_t groupHeight = 0;
    uint8_t level = startLine.level;
    BlockRef ref = start;
    uint32_t number = inst->restartLineNumber;
    TextLine m = startLine;
    for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
        RemoveStale(ts, inst, heap, ref, number);
        uint32_t h = HeightOf(ts, inst, heap, printer, ref);
        if ((uint64_t)y + h > available && h <= available) {
            // The group moves to the next page with the lines laid so far.
            if (inst->pageUsedHeight > 0) EndPageBefore(ts, inst, heap, startLine);
            inst->pageUsedHeight = groupHeight + h;
            if (inst->pageUsedHeight > available) inst->pageUsedHeight = h;
            inst->restartLineNumber = number;
            CursorAfter(ts, inst, heap, ref, number);
            return;
        }
        if (m.flags & LinePageBreak) {
            ++inst->restartPage;
            inst->pageUsedHeight = 0;
            inst->restartLineNumber = number;
            CursorAfter(ts, inst, heap, ref, number);
            return;
        }
        y += h;
        groupHeight += h;
        if (IsLastLine(ref.block, ref.offset)) {
            inst->pageUsedHeight = y;
            inst->restartLineNumber = number;
            CursorAfter(ts, inst, heap, ref, number);
            return;
        }
        BlockRef next{m.nextBlock, m.nextOffset};
        TextLine n;
        if (!ReadLine(ts, inst, heap, next.block, next.offset, &n)) break;
        bool stop = false;
        if (n.kind == 4) level = n.level;
        else if (n.kind == 3) stop = true;
        else if (IsGroupHead(n) && n.level >= 1) {
            LRESULT answer = GetObjectName(window, ts, inst, heap, next, number + 1, 1);
            if (answer) {
                inst->restartBits |= kPaginateGroupSeen;
                EndPageBefore(ts, inst, heap, n);
                inst->pageUsedHeight = HeightOf(ts, inst, heap, printer, next);
                inst->restartLineNumber = number + 1;
                CursorAfter(ts, inst, heap, next, number + 1);
                return;
            }
            if (n.level <= level) stop = true;
            else level = n.level;
        }
        ref = next;
        m = n;
        ++number;
        if (stop) break;
    }
    // The walk ended without a page break: the line where it stopped is next.
    inst->pageUsedHeight = y;
    inst->restartLine = ref;
    inst->restartLineNumber = number;
}

}  // namespace

void PageFirstLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef* line, uint32_t* lineNumber) {
    TextLine cur;
    for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
        if (!ReadLine(ts, inst, heap, line->block, line->offset, &cur)) return;
        BlockRef prev{cur.prevBlock, cur.prevOffset};
        if (IsLastLine(prev.block, prev.offset)) return;
        TextLine p;
        if (!ReadLine(ts, inst, heap, prev.block, prev.offset, &p)) return;
        if (EndsPage(p)) return;
        *line = prev;
        if (*lineNumber) --*lineNumber;
    }
}

void PaginateStep(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                  int background, int status) {
    // 1. The yield test, or the report of the pages reached.
    if (background) {
        if ((inst->flagsC & FlagC_KeyDown) || (inst->restartBits & kPaginateComplete)) return;
        static const UINT kRanges[][2] = {{0x0000, 0x001F}, {0x0021, 0x009F}, {0x00A1, 0x0117},
                                          {0x0119, 0x01FF}, {0x0201, 0xFFFFFFFF}};
        // Input and posted messages wait; a pending repaint or timer does
        // not stop the steps (the step's own repaint would stop them for good).
        MSG msg;
        for (const auto& r : kRanges)
            if (PeekMessageA(&msg, nullptr, r[0], r[1],
                             PM_NOREMOVE | PM_NOYIELD | PM_QS_INPUT | PM_QS_POSTMESSAGE))
                return;
        if (Redraw(inst)) {
            char text[kNotifyTextSize];
            int n = snprintf(text, sizeof text, "Zeile: %lu", (unsigned long)inst->restartLineNumber);
            HGLOBAL self = EditorInstanceHandle(window);
            NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)text, (uint32_t)(n < 0 ? 0 : n));
            if (!EditorStillAliveIfAny(window, self)) return;
        }
    } else if (inst->restartPage != inst->pagesReported) {
        inst->pagesReported = inst->restartPage;
        HGLOBAL self = EditorInstanceHandle(window);
        NotifyParent(window, LXN_PAGECOUNT, inst, inst->restartPage);
        if (!EditorStillAliveIfAny(window, self)) return;
        if (status) PaginateStatusShow(window, inst);
    }
    if (inst->restartBits & kPaginateComplete) return;
    // 2. A restart begins at the first line of the cursor's page.
    if (inst->restartBits & kPaginateFromPageStart) {
        PageFirstLine(ts, inst, heap, &inst->restartLine, &inst->restartLineNumber);
        inst->restartBits &= (uint16_t)~kPaginateFromPageStart;
        inst->pageUsedHeight = 0;
    }
    // 3. The cursor line and the parent's word on a group head.
    BlockRef ref = inst->restartLine;
    TextLine line;
    if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) {
        inst->restartBits |= kPaginateComplete;
        return;
    }
    uint32_t h = HeightOf(ts, inst, heap, printer, ref);
    LRESULT answer = 0;
    if (IsGroupHead(line)) {
        HGLOBAL self = EditorInstanceHandle(window);
        answer = GetObjectName(window, ts, inst, heap, ref, inst->restartLineNumber, 1);
        if (!EditorStillAliveIfAny(window, self)) return;
        if (inst->pageUsedHeight == 0) NotifyParent(window, LXN_PAGINATEDONE, inst, inst->restartPage);
        else inst->restartBits |= kPaginateGroupSeen;
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    // 4 and 5. A group, or the single line.
    if ((IsGroupHead(line) && line.level >= 1) || answer) LayGroup(window, ts, inst, heap, printer, ref, line, answer != 0);
    else LaySingle(ts, inst, heap, ref, line, h);
    // 6. The end, and the report of group heads met.
    if ((inst->restartBits & kPaginateGroupSeen) && inst->restartPage != inst->pagesReported) {
        inst->restartBits &= (uint16_t)~kPaginateGroupSeen;
        NotifyParent(window, LXN_PAGINATEDONE, inst, inst->restartPage);
    }
    if (!background) return;
    // 7. The view is repainted once pagination passed its last visible line.
    if (inst->restartLineNumber == inst->caretLineNumber) {
        uint16_t b = 0, o = 0;
        int32_t remaining = 0, lineDelta = 0, pageDelta = 0;
        WalkLinesByHeight(ts, inst, heap, inst->viewHeight - inst->caretLineY, &b, &o, &remaining, &lineDelta,
                          &pageDelta, 0);
        inst->restartReserved = inst->caretLineNumber + (uint32_t)(lineDelta < 0 ? 0 : lineDelta);
    }
    if (inst->restartReserved != 0xFFFFFFFFu &&
        (inst->restartLineNumber == inst->restartReserved ||
         (inst->restartLineNumber < inst->restartReserved && (inst->restartBits & kPaginateComplete)))) {
        if (Redraw(inst)) {
            RepaintView(window, inst, 1);
            UpdateStatusFields(window, inst);
        }
        inst->restartReserved = 0xFFFFFFFFu;
    }
    PostMessageA(window, LX_PAGINATESTEP, 0, 0);
}

void PaginateAll(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                 uint32_t headerHeight, uint32_t footerHeight) {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    HGLOBAL self = EditorInstanceHandle(window);
    SetPageBodyHeight(ts, inst, printer, headerHeight, footerHeight);
    inst->pagesReported = 0;
    inst->restartBits |= kPaginateComplete;  // the first line always restarts
    BlockRef first = FirstLineRef(ts, inst, heap);
    SetReformatStart(inst, 0, 0, first.block, first.offset);
    inst->restartBits &= (uint16_t)~(kPaginateComplete | kPaginateGroupSeen);
    inst->pageUsedHeight = 0;
    PaginateStatusBegin(window, inst);
    for (uint32_t guard = 0; guard < kMaxWalk && !(inst->restartBits & kPaginateComplete); ++guard) {
        PaginateStep(window, ts, inst, heap, printer, 0, 1);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    // The last report of the pages reached.
    PaginateStep(window, ts, inst, heap, printer, 0, 1);
    if (!EditorStillAliveIfAny(window, self)) return;
    PaginateStatusEnd(window, inst);
    if (Redraw(inst)) {
        RepaintView(window, inst, 1);
        UpdateStatusFields(window, inst);
    }
    SetCursor(previous);
}

namespace {

bool Complete(const EditInstance* inst) { return (inst->restartBits & kPaginateComplete) != 0; }

// Foreground steps with the status while `more` holds and the document is
// not paginated to its end; false when a notification destroyed the editor.
template <typename More>
bool PaginateWhile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   More more) {
    if (!more() || Complete(inst)) return true;
    HGLOBAL self = EditorInstanceHandle(window);
    if (inst->pageBodyHeight == 0) SetPageBodyHeight(ts, inst, printer, 0, 0);
    PaginateStatusBegin(window, inst);
    for (uint32_t guard = 0; guard < kMaxWalk && more() && !Complete(inst); ++guard) {
        PaginateStep(window, ts, inst, heap, printer, 0, 1);
        if (!EditorStillAliveIfAny(window, self)) return false;
    }
    PaginateStatusEnd(window, inst);
    return true;
}

// The caret to a line at column 0, and the page it is on.
bool CaretToLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer, uint32_t number, uint16_t page) {
    HGLOBAL self = EditorInstanceHandle(window);
    GotoLine(window, ts, inst, heap, sel, printer, 0, number);
    if (!EditorStillAliveIfAny(window, self)) return false;
    inst->caretPage = page;
    return true;
}

}  // namespace

int PageNext(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
             const PrinterInfo* printer) {
    if (IsLastLine(inst->caretLine.block, inst->caretLine.offset)) return 0;
    // The page count counts page ends: two pages are one page end.
    if (inst->caretLineNumber > inst->restartLineNumber || inst->pageCount < 1) {
        if (!PaginateWhile(window, ts, inst, heap, printer, [inst] {
                return inst->restartLineNumber <= inst->caretLineNumber || inst->pageCount < 1;
            }))
            return 0;
        if (inst->pageCount < 1) return 0;
    }
    HGLOBAL self = EditorInstanceHandle(window);
    // The caret steps forward over the lines of its page; it is put in place
    // only when a next page is found, so that failing leaves it where it was.
    BlockRef ref = inst->caretLine;
    uint32_t number = inst->caretLineNumber;
    const uint16_t page = inst->caretPage;
    TextLine line;
    for (uint32_t guard = 0; guard < kMaxWalk; ++guard) {
        if (number == inst->restartLineNumber && !Complete(inst)) {
            // Pagination has not reached this line: one more step.
            PaginateStep(window, ts, inst, heap, printer, 0, 0);
            if (!EditorStillAliveIfAny(window, self)) return 0;
            if (inst->restartPage != inst->pagesReported) {
                BlockRef first = inst->restartLine;
                uint32_t firstNumber = inst->restartLineNumber;
                PageFirstLine(ts, inst, heap, &first, &firstNumber);
                if (firstNumber > inst->caretLineNumber)
                    return CaretToLine(window, ts, inst, heap, sel, printer, firstNumber, inst->restartPage) ? 1 : 0;
            }
        }
        if (IsLastLine(ref.block, ref.offset) || !ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
        BlockRef next{line.nextBlock, line.nextOffset};
        if (EndsPage(line))
            return CaretToLine(window, ts, inst, heap, sel, printer, number + 1, (uint16_t)(page + 1)) ? 1 : 0;
        ref = next;
        ++number;
    }
    return 0;
}

bool PaginatePastCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer) {
    // Pagination as far as the caret's page and the page after it.
    return PaginateWhile(window, ts, inst, heap, printer, [inst] {
        return inst->restartLineNumber <= inst->caretLineNumber || inst->caretPage == inst->pageCount ||
               inst->caretPage > inst->restartPage;
    });
}

void GotoPage(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, uint32_t page) {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    HGLOBAL self = EditorInstanceHandle(window);
    // Drawing goes off for the walk and back on after it, when it was on.
    const bool drawing = Redraw(inst);
    if (drawing) EnableRedraw(window, ts, inst, heap, 0);
    if (!PaginatePastCaret(window, ts, inst, heap, printer)) {
        SetCursor(previous);
        return;
    }
    const uint32_t wanted = page > 0 ? page - 1 : 0;
    // Back one page at a time: the line before the first line of the caret's
    // page, then the first line of the page that line is on.
    for (uint32_t guard = 0; guard < kMaxWalk && wanted < inst->caretPage && inst->caretPage > 0 &&
                             inst->caretLineNumber > 0;
         ++guard) {
        BlockRef first = inst->caretLine;
        uint32_t number = inst->caretLineNumber;
        PageFirstLine(ts, inst, heap, &first, &number);
        if (number == 0) break;
        TextLine line;
        if (!ReadLine(ts, inst, heap, first.block, first.offset, &line)) break;
        BlockRef before{line.prevBlock, line.prevOffset};
        uint32_t beforeNumber = number - 1;
        PageFirstLine(ts, inst, heap, &before, &beforeNumber);
        if (!CaretToLine(window, ts, inst, heap, sel, printer, beforeNumber, (uint16_t)(inst->caretPage - 1))) {
            SetCursor(previous);
            return;
        }
    }
    // Forward with the next page until there is none.
    for (uint32_t guard = 0; guard < kMaxWalk && wanted > inst->caretPage; ++guard) {
        if (!PageNext(window, ts, inst, heap, sel, printer)) break;
        if (!EditorStillAliveIfAny(window, self)) break;
    }
    if (!EditorStillAliveIfAny(window, self)) {
        SetCursor(previous);
        return;
    }
    TextLine line;
    if (ReadLine(ts, inst, heap, inst->caretLine.block, inst->caretLine.offset, &line))
        CaretHomeInLine(window, ts, inst, heap, sel, printer, inst->caretLine.block, inst->caretLine.offset, &line);
    if (drawing) EnableRedraw(window, ts, inst, heap, 1);
    SetCursor(previous);
}

void PaginateStatusBegin(HWND window, EditInstance* inst) {
    memset(&gStatus, 0, sizeof gStatus);
    if (inst->statusWindow && inst->statusLayout) ProgressBegin(window, inst, &gStatus.progress, 25);
    else if (LoadStringA(ghLibInstance, 25, gStatus.label, sizeof gStatus.label) <= 0) gStatus.label[0] = 0;
    if (LoadStringA(ghLibInstance, 27, gStatus.pageLabel, sizeof gStatus.pageLabel) <= 0) gStatus.pageLabel[0] = 0;
    gStatus.active = true;
    PaginateStatusShow(window, inst);
}

void PaginateStatusShow(HWND window, EditInstance* inst) {
    if (!gStatus.active || !Redraw(inst)) return;
    if (inst->statusWindow && inst->statusLayout) {
        StatusField& field = inst->statusLayout->progress;
        if (field.off || !gStatus.progress.dc) return;
        char text[48];
        int n = snprintf(text, sizeof text, "%s%d", gStatus.pageLabel, (int)inst->restartPage);
        RECT r = {field.left, field.top, field.right, field.bottom};
        ExtTextOutA(gStatus.progress.dc, gStatus.progress.x, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text,
                    (UINT)(n < 0 ? 0 : n), nullptr);
        return;
    }
    char text[kNotifyTextSize];
    int n = snprintf(text, sizeof text, "%s%s%d", gStatus.label, gStatus.pageLabel, (int)inst->restartPage);
    if (n < 0) n = 0;
    if (n > (int)sizeof text - 1) n = (int)sizeof text - 1;
    NotifyParent(window, LXN_PROGRESSTEXT, inst, (uint32_t)(uintptr_t)text, (uint32_t)n);
}

void PaginateStatusEnd(HWND window, EditInstance* inst) {
    if (!gStatus.active) return;
    if (inst->statusWindow && inst->statusLayout) ProgressEnd(window, inst, &gStatus.progress);
    gStatus.active = false;
}
