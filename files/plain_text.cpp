// Plain-text reading and writing, and the document-building steps at the
// caret that the text and RTF readers share.
#include "files/plain_text.h"
#include <string.h>
#include <initializer_list>
#include "editor/edit_instance.h"
#include "editor/notify.h"
#include "files/doc_stream.h"
#include "host/kvvm60.h"
#include "print/printer_table.h"
#include "store/field_table.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"

namespace {

constexpr uint32_t kPieceSize = 4096;
constexpr uint32_t kMaxChain = 0x10000;

TextLine* LineAt(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref) {
    return LineCacheGet(ts, heap, inst, ref.block, ref.offset);
}

// The caret line record, through the lock cache.
TextLine* CaretLine(TextStore* ts, EditInstance* inst, PagedHeap* heap) {
    return LineAt(ts, inst, heap, inst->caretLine);
}

void CollapseSelection(EditInstance* inst, EditSelection* sel) {
    if (!sel) return;
    sel->first.anchorColumn = sel->first.caretColumn = inst->caretColumn;
    sel->first.anchorLine = sel->first.caretLine = inst->caretLineNumber;
}

}  // namespace

bool TxReadLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, TextLine* out) {
    TextLine* l = LineAt(ts, inst, heap, ref);
    if (!l) return false;
    *out = *l;
    return true;
}

bool TxWriteLine(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref, const TextLine& line) {
    TextLine* l = LineAt(ts, inst, heap, ref);
    if (!l) return false;
    TextLine copy = line;
    copy.nextBlock = l->nextBlock;
    copy.nextOffset = l->nextOffset;
    copy.prevBlock = l->prevBlock;
    copy.prevOffset = l->prevOffset;
    *l = copy;
    return true;
}

BlockRef TxLineBefore(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef line) {
    TextLine l;
    if (!TxReadLine(ts, inst, heap, line, &l)) return kLastLine;
    return BlockRef{l.prevBlock, l.prevOffset};
}

int TxInsertBytes(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* bytes,
                  uint16_t n, uint16_t runType) {
    if (n == 0) return 1;
    TextLine* line = CaretLine(ts, inst, heap);
    if (!line) return 0;
    uint32_t used = line->UsedLen;
    uint16_t column = inst->caretColumn > used ? (uint16_t)used : inst->caretColumn;
    if (used + n > kMaxLineText) return 0;
    // The text first: grown, the bytes after the caret moved up.
    BlockHandle text = BlockReAllocRetry(window, ts, heap, line->text, used + n);
    if (!text) return 0;
    line = CaretLine(ts, inst, heap);
    if (!line) return 0;
    line->text = text;
    auto p = (uint8_t*)BlockLock(heap, text);
    if (!p) return 0;
    memmove(p + column + n, p + column, used - column);
    memcpy(p + column, bytes, n);
    BlockUnlock(heap, text);
    // Then the items: a run of the type in the insertion format.
    uint16_t savedKind = inst->caretItemKind;
    inst->caretColumn = column;
    inst->caretItemKind = runType;
    int made = PrepareCaretInsert(window, ts, inst, heap, line, n);
    inst->caretItemKind = savedKind;
    line = CaretLine(ts, inst, heap);
    if (!made || !line) {
        // Take the bytes out again: text and items stay in step.
        if ((p = (uint8_t*)BlockLock(heap, text)) != nullptr) {
            memmove(p + column, p + column + n, used - column);
            BlockUnlock(heap, text);
        }
        return 0;
    }
    line->UsedLen = (uint16_t)(used + n);
    inst->caretColumn = (uint16_t)(column + n);
    return 1;
}

int TxInsertField(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* name, uint16_t id,
                  uint16_t flags) {
    if (id < kFirstFieldId || !ts->fieldTable || !name) return 0;
    if (!FieldSetName(ts, inst, heap, name, -1, id)) return 0;
    flags |= FieldShowsData;
    size_t nameLen = strlen(name);
    if (nameLen > 255) nameLen = 255;
    BlockHandle object = BlockAlloc(heap, (uint32_t)(sizeof(FieldObject) + nameLen));
    if (!object) return 0;
    auto f = (FieldObject*)BlockLock(heap, object);
    if (!f) {
        BlockFree(heap, object);
        return 0;
    }
    memset(f, 0, sizeof *f);
    f->style = inst->insStyle;
    f->color = inst->insColor;
    f->font = (int16_t)inst->insFont;
    f->textLen = (uint16_t)nameLen;
    f->flags = flags;
    f->lineCount = 1;
    memcpy(FieldOwnText(f), name, nameLen);
    BlockUnlock(heap, object);
    uint8_t anchor = AnchorField;
    if (!TxInsertBytes(window, ts, inst, heap, &anchor, 1, id)) {
        BlockFree(heap, object);
        return 0;
    }
    // The anchor's run receives its object.
    TextLine* line = CaretLine(ts, inst, heap);
    if (!line) return 0;
    uint16_t start, rb, ro;
    FindStyleRun(ts, heap, line, (uint16_t)(inst->caretColumn - 1), &start, &rb, &ro);
    StyleRun* run = ro ? RunCacheGet(ts, heap, inst, rb, ro) : nullptr;
    if (!run || run->type != id) return 0;
    run->object = object;
    inst->flagsB |= FlagB_Modified;
    return 1;
}

int TxSplitLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                int lineBreak, int keepMarkers) {
    const BlockRef cur = inst->caretLine;
    TextLine* line = LineAt(ts, inst, heap, cur);
    if (!line) return 0;
    uint16_t used = line->UsedLen;
    uint16_t column = inst->caretColumn > used ? used : inst->caretColumn;
    // The document's last line keeps its paragraph mark.
    if (IsLastLine(cur.block, cur.offset) && used > 0 && column >= used) column = (uint16_t)(used - 1);

    // 1. The text before the caret, for the new line.
    BlockHandle headText = BlockReAllocRetry(window, ts, heap, 0, column);
    if (!headText) return 0;
    // 2. The new line in front of the caret line.
    uint16_t nb, no;
    if (!TextLineInsertBefore(window, ts, inst, heap, cur.block, cur.offset, cur.block, cur.offset, &nb, &no)) {
        BlockFree(heap, headText);
        return 0;
    }
    const BlockRef head = {nb, no};
    // 3. The run chain split at the caret: the runs before it go to the new line.
    line = LineAt(ts, inst, heap, cur);
    if (!line) return 0;
    uint16_t headFirstBlock = 0, headFirstOffset = 0;
    if (column > 0 && line->firstRunOffset) {
        uint16_t rb = line->firstRunBlock, ro = line->firstRunOffset;
        uint32_t sum = 0;
        uint16_t lastBlock = 0, lastOffset = 0;
        for (uint32_t guard = 0; ro && sum < column && guard < kMaxChain; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst, rb, ro);
            if (!r) break;
            uint16_t len = StyleRunLength(r);
            if (sum + len > column) {
                if (!SplitStyleRun(window, ts, inst, heap, line, rb, ro, (uint16_t)(column - sum))) break;
                line = LineAt(ts, inst, heap, cur);
                r = RunCacheGet(ts, heap, inst, rb, ro);
                if (!line || !r) break;
                len = StyleRunLength(r);
            }
            sum += len;
            lastBlock = rb;
            lastOffset = ro;
            rb = r->nextBlock;
            ro = r->nextOffset;
        }
        if (sum != column || !line) {
            // The chain did not cover the text: leave the line whole and
            // remove the new line again.
            int pageBreak = 0;
            TextLineFree(ts, heap, cur.block, cur.offset, &pageBreak);
            BlockFree(heap, headText);
            return 0;
        }
        StyleRun* last = RunCacheGet(ts, heap, inst, lastBlock, lastOffset);
        headFirstBlock = line->firstRunBlock;
        headFirstOffset = line->firstRunOffset;
        line->firstRunBlock = last->nextOffset ? last->nextBlock : 0;
        line->firstRunOffset = last->nextOffset;
        last->nextBlock = 0;
        last->nextOffset = 0;
    }
    // 4. The texts: the head copied out, the rest moved down.
    TextLine rest = *line;
    auto src = (uint8_t*)BlockLock(heap, rest.text);
    auto dst = (uint8_t*)BlockLock(heap, headText);
    if (src && dst) {
        memcpy(dst, src, column);
        memmove(src, src + column, used - column);
    }
    if (dst) BlockUnlock(heap, headText);
    if (src) BlockUnlock(heap, rest.text);
    rest.UsedLen = (uint16_t)(used - column);

    TextLine first;
    memset(&first, 0, sizeof first);
    first.UsedLen = column;
    first.text = headText;
    first.level = rest.level;
    first.kind = rest.kind;
    first.flags = (uint16_t)((rest.flags & (LineAlignMask | LineSpacingMask | LineProtected | LineHidden |
                                            LineFlag2000)) |
                             LineDisplay | LineHardEnd | (lineBreak ? LineContinues : 0));
    first.firstRunBlock = headFirstBlock;
    first.firstRunOffset = headFirstOffset;
    if (keepMarkers && (rest.flags & LineHasRuler) && rest.rulerList) {
        // An equal copy of the markers for the line that ends.
        auto r = (uint8_t*)BlockLock(heap, rest.rulerList);
        uint32_t bytes = r ? RulerListBytes(r[0]) : 0;
        if (r) BlockUnlock(heap, rest.rulerList);
        BlockHandle copy = bytes ? BlockAlloc(heap, bytes) : 0;
        uint8_t* c = copy ? (uint8_t*)BlockLock(heap, copy) : nullptr;
        r = (uint8_t*)BlockLock(heap, rest.rulerList);
        if (c && r) {
            memcpy(c, r, bytes);
            first.rulerList = copy;
            first.flags |= LineHasRuler;
        } else if (copy) {
            BlockFree(heap, copy);
            copy = 0;
        }
        if (r) BlockUnlock(heap, rest.rulerList);
        if (c) BlockUnlock(heap, copy);
    }
    TxWriteLine(ts, inst, heap, cur, rest);
    TxWriteLine(ts, inst, heap, head, first);
    DocLineCount(inst) += 1;

    // 5. A line left without items gets an empty run in the insertion format;
    // then both heights.
    uint16_t savedKind = inst->caretItemKind;
    inst->caretItemKind = RunText;
    inst->caretColumn = 0;
    int ok = 1;
    for (BlockRef ref : {head, cur}) {
        TextLine* l = LineAt(ts, inst, heap, ref);
        if (!l) {
            ok = 0;
            continue;
        }
        if (l->firstRunOffset == 0) {
            if (!PrepareCaretInsert(window, ts, inst, heap, l, 0)) ok = 0;
            l = LineAt(ts, inst, heap, ref);
            if (!l) continue;
        }
        AddDocHeight(inst, CalcLineHeight(ts, inst, heap, l, 0));
    }
    inst->caretItemKind = savedKind;
    inst->caretLineNumber += 1;
    CollapseSelection(inst, sel);
    return ok;
}

uint32_t WriteLineTextLimited(TextStore* ts, PagedHeap* heap, EditInstance* inst, char** out,
                              const TextLine* line, uint16_t count, uint32_t room, int lineEnd) {
    uint32_t written = 0;
    char* o = *out;
    auto put = [&](const char* bytes, uint32_t n) {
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
        StyleRun run = *r;
        uint32_t len = StyleRunLength(&run);
        if (column + len > count) len = count - column;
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
    if ((line->flags & LinePageBreak) && written < room) put("\f", 1);
    *out = o + written;
    if (written < room) o[written] = 0;
    return written;
}

uint32_t SaveTextFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, UINT openMode,
                      const char* fileName) {
    // 1.
    uint32_t lines = DocLineCount(inst);
    uint32_t step = lines / 100 > 0 ? lines / 100 : 1;
    // 2.
    DocStream stream;
    memset(&stream, 0, sizeof stream);
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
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
    for (uint32_t number = 1; !failed && number <= lines + 1; ++number) {
        TextLine line;
        if (!TxReadLine(ts, inst, heap, ref, &line)) {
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
                    if (column + n > limit) n = column < limit ? limit - column : 0;
                    if (n && !DocStreamWrite(&stream, text + column, (uint16_t)n)) failed = true;
                    column += len;
                } else if (run.type >= RunFieldFirst) {
                    if (run.object) {
                        auto f = (const FieldObject*)BlockLock(heap, run.object);
                        FieldObject head = {};
                        if (f) head = *f;
                        if (f && (head.flags & FieldShowsData)) {
                            BlockHandle data = FieldDataHandle(ts, inst, run.type);
                            if (auto d = data ? (const char*)BlockLock(heap, data) : nullptr) {
                                size_t n = strnlen(d, 0xFFFF);
                                if (n && !DocStreamWrite(&stream, d, (uint16_t)n)) failed = true;
                                BlockUnlock(heap, data);
                            }
                        } else if (f && head.width != 0 && head.textLen) {
                            if (!DocStreamWrite(&stream, FieldOwnText(f), head.textLen)) failed = true;
                        }
                        if (f) BlockUnlock(heap, run.object);
                    }
                    column += 1;
                } else {
                    column += 1;
                }
                rb = run.nextBlock;
                ro = run.nextOffset;
            }
            if (text) BlockUnlock(heap, line.text);
        }
        if (!failed && (line.flags & LineHardEnd) && !last && !DocStreamWrite(&stream, "\r\n", 2)) failed = true;
        if (!failed && (line.flags & LinePageBreak) && !DocStreamWrite(&stream, "\f", 1)) failed = true;
        if (last) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    // 5, 6.
    if (EditorStillAlive(window, self)) ProgressEnd(window, inst, &progress);
    int closed = DocStreamClose(&stream);
    if (failed || closed != 0) return 0xFFFE;
    inst->flagsB &= (uint16_t)~FlagB_Modified;
    return 0;
}

uint32_t LoadTextFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      PrinterInfo* printer, const char* fileName) {
    // 1.
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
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
    if (!printer) {
        memset(&own, 0, sizeof own);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &own);
        printer = &own;
    }
    LONG fileSize = _llseek(file, 0, FILE_END);
    _llseek(file, 0, FILE_BEGIN);
    if (fileSize < 0) fileSize = 0;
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
    if (TxReadLine(ts, inst, heap, inst->caretLine, &caretLine))
        inst->caretX = CalcCaretX(ts, inst, heap, printer, inst->caretLine.block, inst->caretLine.offset, &caretLine,
                                  inst->caretColumn);
    return 0;
}

void TxTextBegin(EditInstance* inst, TxTextState* state) {
    state->atLineStart = inst->caretColumn == 0;
    state->paragraphRead = false;
    state->pageBreakPending = false;
}

namespace {

void MarkPageBreak(TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef ref) {
    TextLine l;
    if (IsLastLine(ref.block, ref.offset) && !IsLastLine(inst->caretLine.block, inst->caretLine.offset)) return;
    if (!TxReadLine(ts, inst, heap, ref, &l)) return;
    if (!(l.flags & LinePageBreak)) inst->pageCount++;
    l.flags |= LinePageBreak;
    TxWriteLine(ts, inst, heap, ref, l);
}

}  // namespace

uint32_t TxScanText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    TxTextState* state, const uint8_t* bytes, uint32_t count) {
    uint8_t segment[kPieceSize];
    uint16_t segLen = 0;
    auto flush = [&]() -> bool {
        if (!segLen) return true;
        bool ok = TxInsertBytes(window, ts, inst, heap, segment, segLen, RunText) != 0;
        segLen = 0;
        state->atLineStart = false;
        return ok;
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t c = bytes[i];
        if (c == '\r') continue;
        if (c == '\n') {
            if (!flush() || !TxSplitLine(window, ts, inst, heap, sel, 0, 0)) return 0x1FFFF;
            if (state->pageBreakPending) {
                MarkPageBreak(ts, inst, heap, TxLineBefore(ts, inst, heap, inst->caretLine));
                state->pageBreakPending = false;
            }
            state->atLineStart = true;
            state->paragraphRead = true;
            continue;
        }
        if (c == '\t') {
            uint8_t tab = '\t';
            if (!flush() || !TxInsertBytes(window, ts, inst, heap, &tab, 1, RunTab)) return 0x1FFFF;
            continue;
        }
        if (c == '\f') {
            if (!flush()) return 0x1FFFF;
            if (state->atLineStart && state->paragraphRead) {
                MarkPageBreak(ts, inst, heap, TxLineBefore(ts, inst, heap, inst->caretLine));
            } else {
                // Inside a line: the page breaks after its paragraph.
                state->pageBreakPending = true;
            }
            continue;
        }
        if (c < 0x20) c = ' ';
        segment[segLen++] = c;
        if (segLen == sizeof segment && !flush()) return 0x1FFFF;
    }
    return flush() ? 0 : 0x1FFFF;
}

void TxTextEnd(TextStore* ts, EditInstance* inst, PagedHeap* heap, TxTextState* state) {
    // The text ended inside the paragraph that holds a form feed.
    if (state->pageBreakPending) MarkPageBreak(ts, inst, heap, inst->caretLine);
    state->pageBreakPending = false;
}

int TxClearDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel) {
    (void)window;
    // Every line before the permanent last line goes.
    for (uint32_t guard = 0; guard < 0x1000000; ++guard) {
        TextLine last;
        if (!TxReadLine(ts, inst, heap, kLastLine, &last)) return 0;
        if (IsLastLine(last.prevBlock, last.prevOffset)) break;
        TextLine before;
        if (TxReadLine(ts, inst, heap, BlockRef{last.prevBlock, last.prevOffset}, &before) &&
            (before.flags & LineHasRuler) && before.rulerList)
            BlockFree(heap, before.rulerList);
        uint32_t height = TextLineFree(ts, heap, 0, 0, nullptr);
        AddDocHeight(inst, -(int32_t)(height & 0xFFFF));
        if (DocLineCount(inst) > 1) DocLineCount(inst) -= 1;
    }
    // The last line keeps its paragraph mark and the run that covers it.
    TextLine* line = LineAt(ts, inst, heap, kLastLine);
    if (!line) return 0;
    for (uint32_t guard = 0; line->firstRunOffset && guard < kMaxChain; ++guard) {
        StyleRun* r = RunCacheGet(ts, heap, inst, line->firstRunBlock, line->firstRunOffset);
        if (!r || r->nextOffset == 0) break;
        StyleRunFree(ts, heap, line, 0, 0, 1);
        line = LineAt(ts, inst, heap, kLastLine);
        if (!line) return 0;
    }
    if (line->UsedLen > 1 && line->text) {
        if (auto p = (uint8_t*)BlockLock(heap, line->text)) {
            p[0] = p[line->UsedLen - 1];
            BlockUnlock(heap, line->text);
        }
    }
    if (line->UsedLen > 1) line->UsedLen = 1;
    if (line->firstRunOffset)
        if (StyleRun* r = RunCacheGet(ts, heap, inst, line->firstRunBlock, line->firstRunOffset))
            if (r->type < RunLineDrawing) r->wStyleLen = 0;  // the mark itself is not covered
    if ((line->flags & LineHasRuler) && line->rulerList) BlockFree(heap, line->rulerList);
    line->rulerList = 0;
    line->flags = (uint16_t)((line->flags & ~(LineHasRuler | LinePageBreak)) | LineDisplay | LineHardEnd);
    int32_t delta = CalcLineHeight(ts, inst, heap, line, 0);
    AddDocHeight(inst, delta);
    int32_t height = line->ascent + line->descent;
    LongPosSetLong(&inst->docHeight, height);
    inst->caretLine = kLastLine;
    inst->topLine = kLastLine;
    inst->caretLineNumber = 0;
    inst->topLineNumber = 0;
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
