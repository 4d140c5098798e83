// Paste from the clipboard, the insert-text message, and the insertion of a
// native block at the caret that both use (and the undo of a deleted block).
#include "commands/paste.h"
#include <new>
#include <string.h>
#include <vector>
#include "commands/caret_upkeep.h"
#include "commands/clipboard.h"
#include "commands/clipboard_owner.h"
#include "commands/selection_edit.h"
#include "commands/undo.h"
#include "files/clip_blocks.h"
#include "files/native_records.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/edit_instance.h"
#include "store/font_table.h"
#include "store/host_services.h"
#include "store/line_fit.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "store/measure.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/stored_line.h"
#include "store/style_runs.h"
#include "store/text_store.h"
#include "store/typing.h"
#include "store/utilities.h"
#include "store/view_link.h"

namespace {

// Puts outside content in at the caret. ClipboardPaste picks one format from the clipboard and
// InsertTextMsg takes the caller's two handles; both send a native block to TextInsertBlock and
// plain text to InsertBlockText. TextInsertBlock deletes the selection, maps the block's fonts and
// colours to the document's, reads the stored lines in order, and returns the caret to the start
// before AfterInsert reflows or refreshes the view. The caret and insertion format in EditInstance
// are shared with the store calls, so they are saved first and restored later. A 0 from these
// steps leads the two callers to PasteFailed.
class WaitCursor {
public:
    explicit WaitCursor(const EditInstance* inst) {
        if (!(inst->flagsB & FlagB_FieldEditorWindow)) previous_ = SetCursor(LoadCursor(nullptr, IDC_WAIT)), shown_ = true;
    }
    ~WaitCursor() {
        if (shown_) SetCursor(previous_);
    }
private:
    HCURSOR previous_ = nullptr;
    // Kept apart from previous_ because SetCursor returns null when no cursor was set, so a null
    // previous_ cannot tell whether there is something to put back.
    bool shown_ = false;
};

// A locked global block with its size, unlocked on every way out.
class Locked {
public:
    explicit Locked(HGLOBAL h) : h_(h) {
        if (h_) {
            p_ = (const uint8_t*)GlobalLock(h_);
            // GlobalSize may report more than was asked for at allocation, so the size bounds
            // reads but is not the length of the content. A null handle and a failed lock both end
            // as p() null with size 0.
            size_ = p_ ? (uint32_t)GlobalSize(h_) : 0;
        }
    }
    ~Locked() {
        if (p_) GlobalUnlock(h_);
    }
    const uint8_t* p() const { return p_; }
    uint32_t size() const { return size_; }
private:
    HGLOBAL h_;
    const uint8_t* p_ = nullptr;
    uint32_t size_ = 0;
};

// The column after the last text character. The document's last line counts one closing byte in
// UsedLen that is not text: UsedLen 6 gives 5 there and 6 on other lines. The test for a zero
// UsedLen keeps an empty last line at 0 instead of wrapping to 65535.
uint16_t TextEnd(BlockRef ref, const TextLine& line) {
    return (uint16_t)(line.UsedLen - (IsLastLine(ref.block, ref.offset) && line.UsedLen ? 1 : 0));
}

// The text width in screen pixels for plain text.
int32_t PlainTextWidth(const EditInstance* inst, const PrinterInfo* printer) {
    uint32_t scale = printer && printer->scaleX ? printer->scaleX : 1000;
    // The scale counts in thousandths: 600 pixels at scale 1250 give 6000005 / 12500 = 480, and at
    // the fallback of 1000 they stay 600. The product is made in 64 bits because a width above
    // about 214,000 would overflow 32.
    return (int32_t)(((int64_t)inst->textWidthPx * 10000 + 5) / ((int64_t)scale * 10));
}

// The font map: one document font per stored style.
void BuildFontMap(HWND window, TextStore* ts, EditInstance* inst, const uint8_t* block, const NativeBlockInfo& info,
                  std::vector<uint16_t>* map) {
    map->assign(info.fontCount, 0);
    FontTable* fonts = ts->fontTable;
    // The insertion font and style are put back after the loop, so the lookups leave the caller's
    // format as it was.
    uint16_t keptFont = inst->insFont;
    uint8_t keptStyle = inst->insStyle;
    for (uint32_t i = 0; i < info.fontCount; ++i) {
        // A font slot is 68 bytes: the size in 4, a LOGFONTA in 60, then the style word at 64. The
        // fields are copied out with memcpy, since the block promises no alignment.
        const uint8_t* slot = block + info.fontsAt + i * 68;
        int32_t size = 0;
        uint32_t style = 0;
        memcpy(&size, slot, 4);
        // Only the low 16 bits count, as a signed number: 0x0000FFF4 becomes -12. Zero and
        // negative sizes leave format.size at 0.
        size = (int16_t)size;
        CharFormat format;
        memset(&format, 0, sizeof format);
        memcpy(&format.lf, slot + 4, sizeof(LOGFONTA));
        // The face name comes from the block and may fill all its bytes, so a terminator is forced
        // before the lookup reads it.
        format.lf.lfFaceName[LF_FACESIZE - 1] = 0;
        memcpy(&style, slot + 64, 4);
        if (size > 0) format.size = (uint16_t)size;
        uint16_t index = fonts ? fonts->FontTableLookup(&format, (uint8_t)style, kFontDevicePrinter) : kFontFailed;
        if (index == kFontFailed || index == kFontNotFound) {
            // A style that cannot be matched falls back to font 0 and the paste goes on. Without a
            // font table each stored style takes this path, with one notification for each.
            index = 0;
            View().NotifyParent(window, LXN_FONTFAILED, inst);
        }
        (*map)[i] = index;
    }
    inst->insFont = keptFont;
    inst->insStyle = keptStyle;
}

// The colour map: each stored colour to the first document colour of the
// same value, else 0; blocks of old engines carry indices.
void BuildColourMap(TextStore* ts, EditInstance* inst, const uint8_t* block, const NativeBlockInfo& info,
                    std::vector<uint8_t>* map) {
    map->assign(info.colourCount, 0);
    // Blocks of versions 1.0 to 1.19 hold colour indices; others hold colour values that must be
    // searched for.
    bool indices = NativeMajor(info.version) == 1 && NativeMinor(info.version) < 20;
    for (uint32_t i = 0; i < info.colourCount; ++i) {
        uint32_t c = 0;
        memcpy(&c, block + info.coloursAt + 4 * i, 4);
        if (indices) {
            (*map)[i] = c < inst->colorCount ? (uint8_t)c : 0;
            continue;
        }
        if (!ts->colorTable) continue;
        // The search stops at 256 because a map entry is one byte. A value that is not found keeps
        // the 0 from assign.
        for (uint32_t k = 0; k < inst->colorCount && k < 256; ++k)
            if (ts->colorTable[k] == (COLORREF)c) {
                (*map)[i] = (uint8_t)k;
                break;
            }
    }
}

// The stored line's text length (its head's first word), for the split rule.
uint16_t FirstLineColumns(const uint8_t* block, uint32_t size, uint32_t at) {
    uint16_t n = 0;
    // With fewer than two bytes left the count stays 0, so the split rule then weighs only the
    // caret line itself.
    if (at + 2 <= size) memcpy(&n, block + at, 2);
    return n;
}

// The after-steps of a block insertion: the reflow or the caret format, the
// view and its scroll box.
int AfterInsert(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                const PrinterInfo* printer) {
    // Stays 0 when word wrap is off or the reflow reports no change; only then are the reformat
    // start and the repaint done here.
    uint16_t reflowed = 0;
    if (inst->flagsA & FlagA_WordWrap) {
        reflowed = ReflowSelection(window, ts, inst, heap, sel, printer);
        if (reflowed == kReflowFailed) return 0;
    } else {
        CaretXAgain(ts, inst, heap, printer);
        SyncFormat(window, ts, inst, heap, sel, printer);
    }
    if (!reflowed) {
        // The reformat start is the caret line, which is the first inserted line because the
        // caller has already moved the caret back there.
        View().SetReformatStart(inst, inst->caretLineNumber, inst->caretPage, inst->caretLine.block,
                                inst->caretLine.offset);
        View().CalcViewTopLine(ts, inst, heap);
        View().RepaintView(window, inst, 1);
    }
    if (inst->flagsB & FlagB_MayDraw) {
        View().UpdateVScrollPos(window, inst);
        View().UpdateStatusFields(window, inst);
    }
    View().UpdateCaret(window, ts, inst, heap);
    return 1;
}

// The failure steps of paste and the insert-text message.
void PasteFailed(HWND window, EditInstance* inst, EditSelection* sel) {
    // With FlagB_DocReady cleared, further pastes and insert-text calls return 1 at their first
    // check and do nothing until it is set again. The flags go before the parent is notified, so
    // it already sees the new state.
    inst->flagsB &= (uint16_t)~(FlagB_DocReady | FlagB_BlockUndo);
    View().ClearSelRanges(window, inst, sel, 0);
    View().NotifyParent(window, LXN_OPFAILED, inst);
    View().RepaintView(window, inst, 1);
}

// A zero-terminated text of a block, never read past the block.
int InsertBlockText(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, HGLOBAL block, int record, bool convert) {
    Locked t(block);
    if (!t.p()) return 0;
    // The text ends at the first zero or at the block's size, whichever comes first. An empty text
    // still deletes the selection, because TextInsertString does that before it looks at the
    // length.
    uint32_t n = (uint32_t)strnlen((const char*)t.p(), t.size());
    if (!convert) {
        std::vector<char> copy((const char*)t.p(), (const char*)t.p() + n);
        copy.push_back(0);
        return TextInsertString(window, ts, inst, heap, sel, printer, PlainTextWidth(inst, printer), 0, copy.data(),
                                (int32_t)n, 0, record);
    }
    DWORD converted = 0;
    // The converted text is a new global block that is freed below. It is passed with length -1,
    // so its end is found by its terminator and not by n. The source block stays with the caller.
    HGLOBAL copy = HostConvertPastedText((LPCSTR)t.p(), n, &converted);
    if (!copy) return 0;
    auto text = (const char*)GlobalLock(copy);
    int ok = text ? TextInsertString(window, ts, inst, heap, sel, printer, PlainTextWidth(inst, printer), 0, text, -1,
                                     0, record)
                  : 0;
    if (text) GlobalUnlock(copy);
    GlobalFree(copy);
    return ok;
}

}  // namespace

// The caret ends at the start of the insertion, not behind it. A failure returns 0 without taking
// back what was already done, such as the deleted selection or lines already read, and records no
// insert action.
int TextInsertBlock(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* given, HGLOBAL text, HGLOBAL native, int notify, int record) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // 1.
    TextLine caret;
    if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &caret)) return 0;
    // A protected line answers 1 and not 0, since 0 would send the callers into PasteFailed and
    // clear FlagB_DocReady.
    if ((caret.flags & LineProtected) && !(inst->flagsD & FlagD_ProtectedEditable)) return 1;
    // 2.
    WaitCursor wait(inst);
    // 3.
    if (inst->flagsB & FlagB_Selection) {
        // Drawing is off while the selection goes, so the view is not updated between deletion and
        // insertion. Only the one bit is kept, so or-ing it back restores the earlier state, and
        // this happens before the result is tested so that a failure cannot leave drawing off.
        uint16_t draw = inst->flagsB & FlagB_MayDraw;
        inst->flagsB &= (uint16_t)~FlagB_MayDraw;
        int cancelled = 0;
        int ok = DeleteSelection(window, ts, inst, heap, sel, printer, notify, record, &cancelled);
        inst->flagsB |= draw;
        if (!ok) return 0;
        inst->flagsB &= (uint16_t)~FlagB_BlockUndo;
        View().ClearSelRanges(window, inst, sel, 0);
    }
    // 4. The blanks a caret beyond the text gets belong to the insertion.
    const uint16_t startColumn = inst->caretColumn;
    // With 5 characters of text and the caret at column 9, startColumn stays 9 but the range
    // starts at 5, so the recorded range also covers the four blanks. Both are taken after the
    // deletion, which moves the caret.
    uint16_t rangeStart = startColumn;
    if (LoadLineCopy(ts, heap, inst, inst->caretLine, &caret) && TextEnd(inst->caretLine, caret) < rangeStart)
        rangeStart = TextEnd(inst->caretLine, caret);
    const uint32_t startLine = inst->caretLineNumber;
    const int32_t startY = inst->caretLineY;
    const uint16_t startKind = inst->caretItemKind;
    const uint16_t font = inst->insFont;
    const uint8_t style = inst->insStyle, colour = inst->insColor;
    // 5.
    Locked n(native), t(text);
    // The native block is required, while its text may be missing; the text reader then gets a
    // valid pointer with size 0.
    if (!n.p()) return 0;
    static const uint8_t kEmpty[1] = {0};
    BlockReader textReader{t.p() ? t.p() : kEmpty, t.p() ? t.size() : 0, 0};
    uint16_t mark = 0;
    if (n.size() >= 2) memcpy(&mark, n.p(), 2);
    // A first word of 0 marks the short form, which has no header. The head then stays zeroed, so
    // both maps come out empty and the loops that build them do not run.
    const bool shortForm = n.size() >= 2 && mark == 0;
    // 7. A block whose header does not hold is refused.
    NativeBlockInfo head;
    memset(&head, 0, sizeof head);
    if (!shortForm && !ReadNativeBlockHeader(n.p(), n.size(), &head)) return 0;
    if (!shortForm) FirstModificationStep(window, inst);
    // 8.-9.
    std::vector<uint16_t> fontMap;
    std::vector<uint8_t> colourMap;
    BuildFontMap(window, ts, inst, n.p(), head, &fontMap);
    BuildColourMap(ts, inst, n.p(), head, &colourMap);
    // The maps are handed over as pointers into the two vectors, so neither vector may be resized
    // while lines are being read.
    StoredLineMaps maps = {fontMap.data(), (uint32_t)fontMap.size(), colourMap.data(), (uint32_t)colourMap.size(),
                           head.printerX, head.version, head.kind};
    // Both readers are passed by address and keep their position from one ReadStoredLine call to
    // the next, so the stored lines have to be read in block order.
    BlockReader nativeReader{n.p(), n.size(), head.linesAt};
    uint32_t chars = 0;
    bool ok = true;
    uint16_t endColumn = 0;
    uint32_t endLine = startLine;
    BlockRef startRef = inst->caretLine;
    if (shortForm) {
        // 6. The short form, read by the store; it is then brought on screen
        // and recorded as a long block is.
        ok = InsertStoredLine(window, ts, inst, heap, sel, printer, n.p(), n.size(), textReader.p, textReader.size,
                              &endColumn, &endLine) != 0;
        startRef = inst->caretLine;
    } else if (head.lines == 1) {
        // 10.
        TextLine L;
        if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &L)) return 0;
        // A caret beyond the text counts too, because the blanks up to it will take room: 40 bytes
        // of text with the caret at column 60 count as 60.
        uint32_t longest = L.UsedLen > inst->caretColumn ? L.UsedLen : inst->caretColumn;
        if (longest + FirstLineColumns(n.p(), n.size(), head.linesAt) + kLineSplitMargin >= kMaxLineBytes) {
            if (!TextSplitLine(window, ts, inst, heap, sel, printer, 0, 1, 0, 1)) return 0;
            TextLine tail;
            if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &tail)) return 0;
            // The split leaves the caret on the tail. It goes back to the end of the head, so the
            // pasted part is appended there while the old tail keeps a line of its own.
            inst->caretLine = PrevRef(tail);
            inst->caretLineNumber = startLine;
            TextLine h;
            if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &h)) return 0;
            inst->caretColumn = TextEnd(inst->caretLine, h);
        }
        startRef = inst->caretLine;
        uint16_t at = inst->caretColumn;
        // A line part pasted into a line leaves its paragraph end alone.
        ok = ReadStoredLine(window, ts, inst, heap, printer, &nativeReader, &textReader, &maps, 2, &chars) != 0;
        if (ok) {
            TextLine now;
            if (LoadLineCopy(ts, heap, inst, inst->caretLine, &now) && !(now.flags & LineHardEnd) &&
                (now.kind == 1 || now.kind == 6)) {
                BlockRef prev = PrevRef(now);
                // A line that has another after it cannot be the last one, so a prev that tests as
                // last means there is no line before this one to end.
                if (!IsLastLine(prev.block, prev.offset))
                    if (TextLine* p = LineCacheGet(ts, heap, inst, prev.block, prev.offset))
                        p->flags = (uint16_t)((p->flags | LineHardEnd) & ~LineContinues);
            }
        }
        endColumn = inst->caretColumn;
        endLine = inst->caretLineNumber;
        (void)at;
    } else {
        // 11.
        if (!TextSplitLine(window, ts, inst, heap, sel, printer, 0, 1, 0, 1)) return 0;
        TextLine tail;
        if (!LoadLineCopy(ts, heap, inst, inst->caretLine, &tail)) return 0;
        BlockRef tailRef = inst->caretLine;
        BlockRef headRef = PrevRef(tail);
        uint32_t tailNumber = inst->caretLineNumber;
        inst->caretLine = headRef;
        inst->caretLineNumber = tailNumber - 1;
        startRef = headRef;
        inst->caretColumn = startColumn;
        uint16_t firstFlags = 0;
        // The flags word sits at byte 6 of a stored line. It is read ahead without moving the
        // reader, and must be read before ReadStoredLine advances past it.
        if (nativeReader.Left() >= 8) memcpy(&firstFlags, nativeReader.p + nativeReader.at + 6, 2);
        ok = ReadStoredLine(window, ts, inst, heap, printer, &nativeReader, &textReader, &maps, 0, &chars) != 0;
        if (ok && (!(firstFlags & LineHardEnd) || (firstFlags & LineContinues))) {
            // The head continues where the first stored line continues.
            TextLine h;
            if (LoadLineCopy(ts, heap, inst, headRef, &h)) {
                h.flags = (uint16_t)((h.flags | LineContinues) & ~LineHardEnd);
                StoreLineCopy(ts, heap, inst, headRef, h);
            }
        }
        ProgressState progress;
        memset(&progress, 0, sizeof progress);
        bool shown = (inst->flagsB & FlagB_MayDraw) != 0;
        if (shown) View().ProgressBegin(window, inst, &progress, IDS_PROGRESS_INSERT);
        // 250 lines give a step of 2, and 40 lines would give 0, which is raised to 1 because i %
        // step must not divide by zero.
        uint32_t step = head.lines / 100 > 0 ? head.lines / 100 : 1;
        // Runs for the lines strictly between the first and the last, so a block of two lines
        // skips it. Failures leave by break and not by return, so that ProgressEnd is still
        // reached.
        for (uint32_t i = 1; ok && i + 1 < head.lines; ++i) {
            uint16_t b = tailRef.block, o = tailRef.offset;
            if (!InsertLineAfter(window, ts, inst, heap, &b, &o, 0, LineDisplay | LineHardEnd)) {
                ok = false;
                break;
            }
            inst->caretLine = BlockRef{b, o};
            // The new line takes the tail's present number and the tail moves down by one, which
            // keeps tailNumber right for the next round and for the last line.
            inst->caretLineNumber = tailNumber;
            ++tailNumber;
            inst->caretColumn = 0;
            ok = ReadStoredLine(window, ts, inst, heap, printer, &nativeReader, &textReader, &maps, 0, &chars) != 0;
            if (shown && i % step == 0) View().ProgressUpdate(window, inst, &progress, (UINT)((uint64_t)i * 100 / head.lines));
        }
        if (ok) {
            // The last stored line goes in front of the tail's text, which
            // keeps its own paragraph end.
            inst->caretLine = tailRef;
            inst->caretLineNumber = tailNumber;
            inst->caretColumn = 0;
            ok = ReadStoredLine(window, ts, inst, heap, printer, &nativeReader, &textReader, &maps, 1, &chars) != 0;
        }
        if (shown) View().ProgressEnd(window, inst, &progress);
        // Read before the caret is moved back: the last ReadStoredLine has left the caret column
        // behind what it put in.
        endColumn = inst->caretColumn;
        endLine = tailNumber;
    }
    // 12. The caret back at the start of the inserted text.
    inst->caretLine = startRef;
    inst->caretLineNumber = startLine;
    inst->caretColumn = startColumn;
    inst->caretLineY = startY;
    inst->caretItemKind = startKind;
    inst->insFont = font;
    inst->insStyle = style;
    inst->insColor = colour;
    PoolCacheRelease(ts, heap);
    if (!ok) {
        // Part of the block may already be in the document, so the view is repainted even though
        // the insertion failed.
        View().RepaintView(window, inst, 1);
        return 0;
    }
    // The anchor takes the end and the caret end takes the start, matching where the caret now
    // stands. AfterInsert reflows over this range.
    sel->first.anchorColumn = endColumn;
    sel->first.anchorLine = endLine;
    sel->first.caretColumn = rangeStart;
    sel->first.caretLine = startLine;
    // 13.
    if (!AfterInsert(window, ts, inst, heap, sel, printer)) return 0;
    // Set a second time because AfterInsert syncs the format or reflows after the first restore.
    inst->insFont = font;
    inst->insStyle = style;
    inst->insColor = colour;
    // 14. The range as the reflow left it: it keeps the selection on its
    // characters.
    if (UndoRecording(ts, inst, record)) {
        auto action = new (std::nothrow) UndoInsertBlock;
        if (action) {
            // The first end here is the end of the insertion, whereas TextInsertString records the
            // start first, so the two ends of an UndoInsertBlock have no fixed order.
            action->firstColumn = sel->first.anchorColumn;
            action->firstLine = sel->first.anchorLine;
            action->secondColumn = sel->first.caretColumn;
            action->secondLine = sel->first.caretLine;
        }
        UndoListAdd(ts, action);
    }
    return 1;
}

LRESULT InsertTextMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* given, const uint32_t* blocks, int record) {
    // 1.
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing)) return 1;
    if (!blocks) return 1;
    // Without a printer description the editor's own: the plain-text width
    // limit is the text width converted by its printer scale.
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // The handles arrive as 32-bit values and are widened without a sign. Neither block is freed
    // here.
    HGLOBAL text = (HGLOBAL)(uintptr_t)blocks[0], native = (HGLOBAL)(uintptr_t)blocks[1];
    int ok = 1;
    // The native block wins and takes the text along as its companion. Text alone goes in
    // unconverted, unlike in ClipboardPaste, and with neither block the answer is 1.
    if (native) ok = TextInsertBlock(window, ts, inst, heap, sel, printer, text, native, 1, record);
    else if (text) ok = InsertBlockText(window, ts, inst, heap, sel, printer, text, record, false);
    if (!ok) {
        PasteFailed(window, inst, sel);
        return 0;
    }
    return 1;
}

int ClipboardPaste(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* given) {
    PrinterInfo info;
    MeasurePrinterInfo(inst, given, &info);
    const PrinterInfo* printer = &info;
    // 1.
    WaitCursor wait(inst);
    // 2.
    if (!(inst->flagsB & FlagB_DocReady) || (inst->flagsB & FlagB_FieldEditing) ||
        (inst->flagsD & FlagD_DisplayOnly))
        return 1;
    // 3.
    if (!OpenClipboard(window)) return 1;
    // From here on failures set ok instead of returning, so that CloseClipboard is reached on each
    // path.
    ClipboardBlocks got;
    GetClipboardBlocks(&got);
    int ok = 1;
    // 4.
    if (got.native) {
        // The formats are tried from native block to text to pictures, and the first one present
        // is the only one used. If it fails, the next is not tried.
        ok = TextInsertBlock(window, ts, inst, heap, sel, printer, got.text, got.native, 1, 1);
    } else if (got.text) {
        ok = InsertBlockText(window, ts, inst, heap, sel, printer, got.text, 1, true);
    } else if (got.dib) {
        // The bitmap data goes in as a copy, and a failed copy counts as a failed paste. The
        // bitmap and metafile handles below are passed as they are.
        HGLOBAL copy = CopyGlobalBlock(got.dib);
        ok = copy ? InsertBitmapPicture(window, ts, inst, heap, sel, printer, copy, 0, 0, 0, 0) : 0;
    } else if (got.bitmap) {
        ok = InsertPictureHandle(window, ts, inst, heap, sel, printer, got.bitmap, 0, 0, 0, 0);
    } else if (got.metafilePict) {
        ok = InsertMetafilePictHandle(window, ts, inst, heap, sel, printer, got.metafilePict, 0);
    } else {
        // Nothing usable on the clipboard is not a failure: ok stays 1, so PasteFailed does not
        // run.
        MessageBeep(0);
    }
    // Closed before PasteFailed notifies the parent, so the clipboard is no longer held open while
    // the parent handles the message.
    CloseClipboard();
    if (!ok) {
        // 6.
        PasteFailed(window, inst, sel);
        return 0;
    }
    // 5.
    View().UpdateStatusFields(window, inst);
    return 1;
}
