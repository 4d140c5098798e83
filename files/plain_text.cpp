// Plain-text reading and writing, and the document-building steps at the
// caret that the text and RTF readers share.
#include "files/plain_text.h"
#include <string.h>
#include <initializer_list>
#include "store/edit_instance.h"
#include "editor/notify.h"
#include "files/doc_stream.h"
#include "host/kvvm60.h"
#include "print/printer_table.h"
#include "store/field_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "store/typing.h"

namespace {

// Also the size of the segment buffer in TxScanText, so one piece read by LoadTextFile fills that
// buffer at most once.
constexpr uint32_t kPieceSize = 4096;
// Upper limit on the steps of a walk along a line's style runs. Runs of length 0 do not advance
// the column, so the column test alone would not end a chain that runs in a circle.
constexpr uint32_t kMaxChain = 0x10000;

// The answer points into the line cache. The code below fetches it again after an edit instead of
// keeping it across one.
TextLine* LineAt(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref) {
    return LineCacheGet(ts, heap, inst, ref.block, ref.offset);
}

}  // namespace

// Each call needs its own saved state and a matching ReaderEditEnd. Pairs may nest:
// ReaderInsertBytes reaches ReaderSplitLine through ReaderMakeRoom, and the inner pair puts back
// the building flags that the outer pair set.
void ReaderEditBegin(EditInstance* inst, ReaderEditState* saved) {
    saved->flagsA = inst->flagsA;
    saved->flagsB = inst->flagsB;
    saved->flagsD = inst->flagsD;
    saved->itemKind = inst->caretItemKind;
    // With insert mode on, the bytes read push the text behind the caret along instead of
    // replacing it.
    inst->flagsA |= FlagA_InsertMode;
    inst->flagsB |= FlagB_Modified;  // no first-modification report while building
    inst->flagsB &= (uint16_t)~FlagB_Selection;  // the text goes in at the caret, beside a selection
    inst->flagsD |= FlagD_ProtectedEditable;
}

void ReaderEditEnd(EditInstance* inst, const ReaderEditState* saved) {
    auto restore = [](uint16_t& word, uint16_t was, uint16_t bits) {
        // Just the named bits go back; what the edit did to the other bits of the word stays. With
        // word 0110, was 0001 and bits 0011 the result is 0100 | 0001 = 0101.
        word = (uint16_t)((word & ~bits) | (was & bits));
    };
    restore(inst->flagsA, saved->flagsA, FlagA_InsertMode);
    restore(inst->flagsB, saved->flagsB, FlagB_Modified | FlagB_Selection);
    restore(inst->flagsD, saved->flagsD, FlagD_ProtectedEditable);
    inst->caretItemKind = saved->itemKind;
}

// Most bytes a reader puts on one line: typing splits a line before it
// reaches the limit, and so do the readers.
constexpr uint32_t kReaderLineFill = kMaxLineBytes - 1 - kLineSplitMargin;

// Ends the paragraph at the caret so that the text to come has room: the
// caret goes on in whichever part holds less, the head (at its end) or the
// rest (at its start), so that each split leaves room for at least half a
// line. 1, or 0 when the line cannot be split.
static int ReaderMakeRoom(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel) {
    // Taken before the split, because ReaderSplitLine leaves the caret at column 0 of the rest
    // under a new line number.
    uint16_t column = inst->caretColumn;
    uint32_t number = inst->caretLineNumber;
    int32_t x = inst->caretX;
    if (!ReaderSplitLine(window, ts, inst, heap, sel, nullptr, 1, 1)) return 0;
    TextLine tail, head;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &tail)) return 0;
    BlockRef headRef = PrevRef(tail);
    if (!LoadLineCopy(ts, heap, inst, headRef, &head)) return 0;
    // A full line split at column 10 leaves 10 bytes in the head, so the caret returns to the
    // head's end at column 10. Split near its end, the rest is the shorter part and the caret
    // stays there. With equal parts it also stays in the rest.
    if (head.UsedLen < tail.UsedLen) {
        inst->caretLine = headRef;
        inst->caretColumn = column;
        inst->caretLineNumber = number;
        inst->caretX = x;
        if (sel) {
            sel->first.anchorColumn = sel->first.caretColumn = column;
            sel->first.anchorLine = sel->first.caretLine = number;
        }
    }
    return 1;
}

// Works in rounds: each one either fills the caret line up to kReaderLineFill or splits a full
// line. With n 0 nothing is inserted and the answer is 1. After a failure the bytes already
// inserted stay in the document.
int ReaderInsertBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* bytes,
                      uint32_t n, uint16_t runType, EditSelection* sel) {
    ReaderEditState saved;
    ReaderEditBegin(inst, &saved);
    int ok = 1;
    for (uint32_t done = 0; ok && done < n;) {
        // Looked up in each round, since a split can make another line the caret line.
        TextLine* line = LineAt(ts, inst, heap, inst->caretLine);
        if (!line) {
            ok = 0;
            break;
        }
        // A full line: the paragraph ends at the caret and the text goes on.
        if (line->UsedLen >= kReaderLineFill) {
            // No bytes are consumed in this round. The next round finds the shorter part and goes
            // on from the same position in the input.
            ok = ReaderMakeRoom(window, ts, inst, heap, sel);
            continue;
        }
        uint32_t room = kReaderLineFill - line->UsedLen;
        uint32_t piece = n - done < room ? n - done : room;
        ok = TextInsertBytes(window, ts, inst, heap, line, bytes + done, (uint16_t)piece, runType);
        done += piece;
    }
    ReaderEditEnd(inst, &saved);
    return ok;
}

// Runs the store's split between ReaderEditBegin and ReaderEditEnd, then puts the drawing position
// back. The caret's line, column and line number stay as the split set them, so caretX no longer
// belongs to the caret until the caller works it out again, as LoadTextFile does at its end.
int ReaderSplitLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, int paragraphEnd, int copyRuler) {
    ReaderEditState saved;
    ReaderEditBegin(inst, &saved);
    // The view is not moved while a document is built: the caller places
    // the caret and scrolls once the text is in.
    int32_t x = inst->caretX, y = inst->caretLineY, origin = inst->hOrigin;
    LongPos position = inst->caretLinePos;
    int ok = TextSplitLine(window, ts, inst, heap, sel, printer, 0, copyRuler, 0, paragraphEnd);
    inst->caretX = x;
    inst->caretLineY = y;
    inst->hOrigin = origin;
    inst->caretLinePos = position;
    ReaderEditEnd(inst, &saved);
    // The line numbers and columns in the selection would otherwise still describe the text as it
    // was before the split.
    if (sel) {
        sel->first.anchorColumn = sel->first.caretColumn = inst->caretColumn;
        sel->first.anchorLine = sel->first.caretLine = inst->caretLineNumber;
    }
    return ok;
}

// Walks the style runs and uses the column as the index into the line's text. The count limits the
// columns visited, while room limits the bytes written; the two differ because a field can write
// more bytes than the columns it takes.
uint32_t WriteLineTextLimited(TextStore* ts, PagedHeap* heap, EditInstance* inst, char** out,
                              const TextLine* line, uint16_t count, uint32_t room, int lineEnd) {
    uint32_t written = 0;
    char* o = *out;
    auto put = [&](const char* bytes, uint32_t n) {
        // Every write goes through this cut, so written cannot pass room and the subtraction
        // cannot wrap around.
        if (n > room - written) n = room - written;
        memcpy(o + written, bytes, n);
        written += n;
    };
    if (count > line->UsedLen) count = line->UsedLen;
    auto text = line->text ? (const uint8_t*)BlockLock(heap, line->text) : nullptr;
    uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
    uint32_t column = 0;
    for (uint32_t guard = 0; text && ro && column < count && written < room && guard < kMaxChain; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
        if (!r) break;
        // The links to the next run are read from this copy at the end of the round, after a field
        // block may have been locked and unlocked.
        StyleRun run = *r;
        uint32_t len = StyleRunLength(&run);
        // With count 10 and runs of 6 and 8 columns, the second run is cut to 4.
        if (column + len > count) len = count - column;
        // Runs below RunLineDrawing have their bytes in the line's text. The types between that
        // and the first field type write nothing, but their columns still count, so the runs
        // behind them keep the right index.
        if (run.type < RunLineDrawing) {
            put((const char*)text + column, len);
        } else if (run.type >= RunFieldFirst && run.object) {
            if (auto f = (const FieldObject*)BlockLock(heap, run.object)) {
                put(FieldOwnText(f), f->textLen);
                BlockUnlock(heap, run.object);
            }
        }
        column += len;
        rb = run.nextBlock;
        ro = run.nextOffset;
    }
    if (text) BlockUnlock(heap, line->text);
    if (lineEnd && (line->flags & LineHardEnd) && written < room) put("\r\n", 2);
    // Does not depend on lineEnd: a page break is written even when the caller wants no CR LF.
    if ((line->flags & LinePageBreak) && written < room) put("\f", 1);
    *out = o + written;
    // The closing zero is not part of the count returned, and it is missing when the output fills
    // room exactly. Callers must go by the returned length.
    if (written < room) o[written] = 0;
    return written;
}

// Walks the lines from the first to the permanent last one and writes each line's runs through a
// buffered stream. A failure sets a flag instead of returning, so that the progress display and
// the stream are still closed on the way out.
uint32_t SaveTextFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, UINT openMode,
                      const char* fileName) {
    // 1.
    uint32_t lines = DocLineCount(inst);
    // At least 1, because the line number is divided by it below. 250 lines give a step of 2, 40
    // lines a step of 1.
    uint32_t step = lines / 100 > 0 ? lines / 100 : 1;
    // 2.
    DocStream stream;
    memset(&stream, 0, sizeof stream);
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
    // Error 32 is the system's sharing violation: another process has the file open. It gets a
    // result of its own so that the caller can tell it from other failures.
    if (DocStreamOpen(&stream, (uint16_t)kPieceSize, fileName, &of, openMode, FALSE, FALSE) == HFILE_ERROR)
        return of.nErrCode == 32 ? 0xFFFA : 0xFFFE;
    // 3.
    HGLOBAL self = EditorInstanceHandle(window);
    ProgressState progress;
    memset(&progress, 0, sizeof progress);
    ProgressBegin(window, inst, &progress, IDS_PROGRESS_SAVE);
    // 4.
    bool failed = false;
    BlockRef ref = FirstLineRef(ts, inst, heap);
    // The walk normally ends at the last line. The count is a second limit, in case the links
    // never lead there.
    for (uint32_t number = 1; !failed && number <= lines + 1; ++number) {
        TextLine line;
        if (!LoadLineCopy(ts, heap, inst, ref, &line)) {
            failed = true;
            break;
        }
        bool last = IsLastLine(ref.block, ref.offset);
        if (number % step == 0) ProgressUpdate(window, inst, &progress, (UINT)((uint64_t)number * 100 / lines));
        if (line.UsedLen && line.text) {
            auto text = (const uint8_t*)BlockLock(heap, line.text);
            uint16_t rb = line.firstRunBlock, ro = line.firstRunOffset;
            uint32_t column = 0;
            for (uint32_t guard = 0; text && ro && column < line.UsedLen && !failed && guard < kMaxChain; ++guard) {
                StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
                if (!r) break;
                StyleRun run = *r;
                if (run.type < RunLineDrawing) {
                    uint32_t len = run.wStyleLen;
                    if (column + len > line.UsedLen) len = line.UsedLen - column;
                    uint32_t n = len;
                    // The closing paragraph mark of the document is not text.
                    uint32_t limit = last && line.UsedLen ? line.UsedLen - 1u : line.UsedLen;
                    // If the last line holds "Hello" and its mark, UsedLen is 6 and limit 5: a run
                    // of 6 writes 5 bytes, and a run that starts at column 5 writes none.
                    if (column + n > limit) n = column < limit ? limit - column : 0;
                    if (n && !DocStreamWrite(&stream, text + column, (uint16_t)n)) failed = true;
                    // Advances by the run's length, not by the bytes written, so that the column
                    // stays the index of the next run in the text.
                    column += len;
                } else if (run.type >= RunFieldFirst) {
                    if (run.object) {
                        auto f = (const FieldObject*)BlockLock(heap, run.object);
                        FieldObject head = {};
                        if (f) head = *f;
                        // Such a field writes the text in its data block up to the first zero
                        // byte. The length stops at 0xFFFF because the stream takes a 16-bit
                        // count.
                        if (f && (head.flags & FieldShowsData)) {
                            BlockHandle data = FieldDataHandle(ts, inst, run.type);
                            if (auto d = data ? (const char*)BlockLock(heap, data) : nullptr) {
                                size_t n = strnlen(d, 0xFFFF);
                                if (n && !DocStreamWrite(&stream, d, (uint16_t)n)) failed = true;
                                BlockUnlock(heap, data);
                            }
                        } else if (f && head.width != 0 && head.textLen) {
                            // A field of width 0 writes nothing, even when it has text of its own.
                            if (!DocStreamWrite(&stream, FieldOwnText(f), head.textLen)) failed = true;
                        }
                        if (f) BlockUnlock(heap, run.object);
                    }
                    // A field takes one column of the line, however many bytes it wrote.
                    column += 1;
                } else {
                    column += 1;
                }
                rb = run.nextBlock;
                ro = run.nextOffset;
            }
            if (text) BlockUnlock(heap, line.text);
        }
        // Lines without a hard end run on into the next, so a wrapped paragraph becomes one line
        // of the file. The last line gets no CR LF: paragraphs "A" and "B" become "A", CR LF, "B",
        // and reading that back splits once and gives two paragraphs again.
        if (!failed && (line.flags & LineHardEnd) && !last && !DocStreamWrite(&stream, "\r\n", 2)) failed = true;
        // Comes after the CR LF, so TxScanText meets the form feed at a line start and marks the
        // paragraph just ended. On the last line there is no CR LF; the reader then keeps the
        // break pending and TxTextEnd sets it.
        if (!failed && (line.flags & LinePageBreak) && !DocStreamWrite(&stream, "\f", 1)) failed = true;
        if (last) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    // 5, 6.
    if (EditorStillAlive(window, self)) ProgressEnd(window, inst, &progress);
    int closed = DocStreamClose(&stream);
    // The result of closing counts too: a save whose writes all went through still fails here, and
    // the document then stays marked as modified.
    if (failed || closed != 0) return 0xFFFE;
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    return 0;
}

// Reads the file in pieces and hands each to TxScanText, with one TxTextState carried from the
// first piece to the last. A piece may therefore end anywhere, even between CR and LF.
uint32_t LoadTextFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      PrinterInfo* printer, const char* fileName) {
    // 1.
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
    // A null name takes the same path as a file that cannot be opened.
    HFILE file = fileName ? HostVmOpenFile(fileName, &of, OF_READ | OF_SHARE_DENY_NONE) : HFILE_ERROR;
    if (file == HFILE_ERROR) return 0xFFFF;
    HGLOBAL pieceBlock = GlobalAlloc(GMEM_MOVEABLE, kPieceSize);
    auto piece = pieceBlock ? (uint8_t*)GlobalLock(pieceBlock) : nullptr;
    if (!piece) {
        if (pieceBlock) GlobalFree(pieceBlock);
        _lclose(file);
        return 0x1FFFF;
    }
    // 2.
    PrinterInfo own;
    // The printer is needed just for the caret's x position at the end; the splits during the read
    // pass none.
    if (!printer) {
        memset(&own, 0, sizeof own);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &own);
        printer = &own;
    }
    LONG fileSize = _llseek(file, 0, FILE_END);
    _llseek(file, 0, FILE_BEGIN);
    // A failed seek answers -1. As size 0 it turns the progress reports off, and the read itself
    // goes on.
    if (fileSize < 0) fileSize = 0;
    // A thousandth of the file, but at least 1, because positions are divided by it.
    uint32_t progressStep = fileSize / 1000 > 0 ? (uint32_t)fileSize / 1000 : 1;
    // 3.
    HGLOBAL self = EditorInstanceHandle(window);
    ProgressState progress;
    memset(&progress, 0, sizeof progress);
    ProgressBegin(window, inst, &progress, IDS_PROGRESS_LOAD);
    uint8_t savedStyle = inst->insStyle, savedColor = inst->insColor;
    uint16_t savedFont = inst->insFont, savedKind = inst->caretItemKind;

    // 4, 5. Each segment goes in at the caret; a paragraph end ends the line
    // in front of the caret, so that what follows the insertion point stays
    // behind the text read and joins its last paragraph.
    uint32_t result = 0;
    TxTextState state;
    TxTextBegin(inst, &state);
    uint32_t position = 0;
    for (;;) {
        UINT got = _lread(file, piece, kPieceSize);
        if (got == 0 || got == (UINT)HFILE_ERROR) break;
        result = TxScanText(window, ts, inst, heap, sel, &state, piece, got);
        position += got;
        if (result || !EditorStillAlive(window, self)) break;
        // Reports when a piece crosses a step boundary. For 50,000,000 bytes the step is 50,000:
        // after 12 pieces the position is 49,152 and nothing is reported, the 13th reaches 53,248
        // and is. The 64-bit product keeps position * 100 from overflowing.
        if (fileSize > 0 && (position / progressStep) != ((position - got) / progressStep))
            ProgressUpdate(window, inst, &progress, (UINT)((uint64_t)position * 100 / (uint32_t)fileSize));
    }
    if (!result) TxTextEnd(ts, inst, heap, &state);
    // 6, 7.
    if (EditorStillAlive(window, self)) ProgressEnd(window, inst, &progress);
    _lclose(file);
    GlobalUnlock(pieceBlock);
    GlobalFree(pieceBlock);
    PoolCacheRelease(ts, heap);
    if (result) return result;
    // 8.
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    inst->insStyle = savedStyle;
    inst->insColor = savedColor;
    inst->insFont = savedFont;
    inst->caretItemKind = savedKind;
    TextLine caretLine;
    // The splits kept caretX at its old value, so it is worked out here from the line and column
    // where the text ended.
    if (LoadLineCopy(ts, heap, inst, inst->caretLine, &caretLine))
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &caretLine,
                                  inst->caretColumn);
    return 0;
}

// Call once before the first piece. With paragraphRead false, a form feed that opens the text does
// not mark the paragraph already standing before the insertion point; it waits for the first
// paragraph read.
void TxTextBegin(EditInstance* inst, TxTextState* state) {
    state->atLineStart = inst->caretColumn == 0;
    state->paragraphRead = false;
    state->pageBreakPending = false;
}

namespace {

void MarkPageBreak(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref) {
    TextLine l;
    // The line before the first one is the permanent last line. Reaching it while the caret is
    // elsewhere means that no paragraph precedes the caret, so there is nothing to mark.
    if (IsLastLine(ref.block, ref.offset) && !IsLastLine(inst->caretLine.block, inst->caretLine.offset)) return;
    if (!LoadLineCopy(ts, heap, inst, ref, &l)) return;
    // Counted once per line: two form feeds in a row add one page, not two.
    if (!(l.flags & LinePageBreak)) inst->pageCount++;
    l.flags |= LinePageBreak;
    StoreLineCopy(ts, heap, inst, ref, l);
}

// The line before the caret line; the permanent last line before the first.
BlockRef LineBeforeCaret(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    TextLine l;
    return LoadLineCopy(ts, heap, inst, inst->caretLine, &l) ? PrevRef(l) : kLastLine;
}

}  // namespace

// Gathers ordinary bytes in a segment and inserts them together. Whatever acts at the caret (tab,
// LF, form feed) flushes the segment first, or it would land in front of text that came before it.
// Nothing stays in the segment between calls; what must last is in the state.
uint32_t TxScanText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    TxTextState* state, const uint8_t* bytes, uint32_t count) {
    uint8_t segment[kPieceSize];
    uint16_t segLen = 0;
    auto flush = [&]() -> bool {
        // An empty segment leaves atLineStart alone, so a form feed right after an LF still counts
        // as being at a line start.
        if (!segLen) return true;
        bool ok = ReaderInsertBytes(window, ts, inst, heap, segment, segLen, RunText, sel) != 0;
        segLen = 0;
        state->atLineStart = false;
        return ok;
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t c = bytes[i];
        // LF alone ends a paragraph, so CR LF and a bare LF read the same.
        if (c == '\r') continue;
        if (c == '\n') {
            if (!flush() || !ReaderSplitLine(window, ts, inst, heap, sel, nullptr, 1, 1)) return 0x1FFFF;
            if (state->pageBreakPending) {
                // After the split the caret is in the rest, and the paragraph that held the form
                // feed is the line before it. Marking before the split would mark the wrong line.
                MarkPageBreak(ts, inst, heap, LineBeforeCaret(ts, inst, heap));
                state->pageBreakPending = false;
            }
            state->atLineStart = true;
            state->paragraphRead = true;
            continue;
        }
        if (c == '\t') {
            uint8_t tab = '\t';
            // A tab needs a run type of its own, so it is inserted alone and not through the
            // segment.
            if (!flush() || !ReaderInsertBytes(window, ts, inst, heap, &tab, 1, RunTab, sel)) return 0x1FFFF;
            continue;
        }
        if (c == '\f') {
            // Must come before the test of atLineStart, because the flush clears it. In "A", LF,
            // "B", form feed, "C", LF the break is pending after "B" and is set on the paragraph
            // "BC".
            if (!flush()) return 0x1FFFF;
            if (state->atLineStart && state->paragraphRead) {
                MarkPageBreak(ts, inst, heap, LineBeforeCaret(ts, inst, heap));
            } else {
                // Inside a line: the page breaks after its paragraph.
                state->pageBreakPending = true;
            }
            continue;
        }
        if (c < 0x20) c = ' ';
        segment[segLen++] = c;
        // Flushed as soon as it is full, so the store above always has a free place.
        if (segLen == sizeof segment && !flush()) return 0x1FFFF;
    }
    return flush() ? 0 : 0x1FFFF;
}

void TxTextEnd(TextStore* ts, EditInstance* inst, PagedHeap* heap, TxTextState* state) {
    // The text ended inside the paragraph that holds a form feed.
    if (state->pageBreakPending) MarkPageBreak(ts, inst, heap, inst->caretLine);
    state->pageBreakPending = false;
}

// Works in three stages: frees the lines before the last, strips the last line to its mark and a
// single run, then resets heights, caret, view and selection. A 0 from the middle leaves the
// document partly cleared.
int TxClearDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel) {
    // Every line before the permanent last line goes.
    for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
        TextLine last;
        if (!LoadLineCopy(ts, heap, inst, kLastLine, &last)) return 0;
        // The line chain is a ring, so a last line that is its own predecessor is the only one
        // left.
        if (IsLastLine(last.prevBlock, last.prevOffset)) break;
        TextLine before;
        // The ruler block is freed while the line can still be read; its handle is in the line
        // record that goes next.
        if (LoadLineCopy(ts, heap, inst, PrevRef(last), &before) &&
            (before.flags & LineHasRuler) && before.rulerList)
            BlockFree(heap, before.rulerList);
        uint32_t height = TextLineFree(ts, heap, 0, 0, nullptr);
        AddDocHeight(inst, -(int32_t)(height & 0xFFFF));
        // Stays at 1 or more, because the permanent last line is counted too.
        if (DocLineCount(inst) > 1) DocLineCount(inst) -= 1;
    }
    // The last line keeps its paragraph mark and the run that covers it.
    TextLine* line = LineAt(ts, inst, heap, kLastLine);
    if (!line) return 0;
    // Frees runs from the front until the first has no successor. The line is fetched again after
    // each, since its link to the first run has changed.
    for (uint32_t guard = 0; line->firstRunOffset && guard < kMaxChain; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, line->firstRunBlock, line->firstRunOffset);
        if (!r || r->nextOffset == 0) break;
        StyleRunFree(ts, heap, line, 0, 0, 1);
        line = LineAt(ts, inst, heap, kLastLine);
        if (!line) return 0;
    }
    if (line->UsedLen > 1 && line->text) {
        if (auto p = (uint8_t*)BlockLock(heap, line->text)) {
            // The mark is the line's last byte. With UsedLen 4 the byte at index 3 moves to index
            // 0, and the length is then cut to 1.
            p[0] = p[line->UsedLen - 1];
            BlockUnlock(heap, line->text);
        }
    }
    if (line->UsedLen > 1) line->UsedLen = 1;
    // The run kept is the chain's last; when that is a picture, field, tab or
    // other object of the old text, a text run in the insertion format takes
    // its place and the object goes with its run.
    if (line->firstRunOffset) {
        StyleRun* r = RunCacheGet(ts, heap, inst, line->firstRunBlock, line->firstRunOffset);
        if (r && r->type != RunText && r->type != RunText2) {
            uint16_t nb = 0, no = 0;
            // The new run is linked in before the old one is freed, so the line is not left
            // without a run in between.
            if (!StyleRunLink(window, ts, inst, heap, line, line->firstRunBlock, line->firstRunOffset, 0, 0, &nb, &no,
                              1))
                return 0;
            line = LineAt(ts, inst, heap, kLastLine);
            StyleRun* fresh = line ? RunCacheGet(ts, heap, inst, nb, no) : nullptr;
            if (!fresh) return 0;
            fresh->type = RunText;
            fresh->wStyleLen = 0;
            fresh->style = inst->insStyle;
            fresh->color = inst->insColor;
            fresh->font = (int16_t)inst->insFont;
            StyleRunFree(ts, heap, line, nb, no, 0);
            line = LineAt(ts, inst, heap, kLastLine);
            if (!line) return 0;
        }
    }
    if (line->firstRunOffset)
        if (StyleRun* r = RunCacheGet(ts, heap, inst, line->firstRunBlock, line->firstRunOffset))
            if (r->type < RunLineDrawing) r->wStyleLen = 0;  // the mark itself is not covered
    if ((line->flags & LineHasRuler) && line->rulerList) BlockFree(heap, line->rulerList);
    // The block has just been freed, so its handle must not stay in the record.
    line->rulerList = 0;
    line->flags = (uint16_t)((line->flags & ~(LineHasRuler | LinePageBreak | LinePageStart | LineHidden | LineFlag2000)) |
                            LineDisplay | LineHardEnd);
    int32_t delta = CalcLineHeight(ts, inst, heap, line, 0);
    AddDocHeight(inst, delta);
    int32_t height = line->ascent + line->descent;
    // Set outright: one line is left, so its height is the document's, whatever the subtractions
    // above added up to.
    LongPosSetLong(&inst->docHeight, height);
    inst->caretLine = kLastLine;
    inst->topLine = kLastLine;
    inst->caretLineNumber = 0;
    inst->topLineNumber = 0;
    // Column 0 is in front of the paragraph mark, so text read next goes in before it and the mark
    // still closes the document.
    inst->caretColumn = 0;
    inst->pageCount = 0;
    inst->flagsB &= (uint16_t)~FlagB_Selection;
    if (sel) {
        sel->first.anchorColumn = sel->first.caretColumn = 0;
        sel->first.anchorLine = sel->first.caretLine = 0;
    }
    PoolCacheRelease(ts, heap);
    return 1;
}
