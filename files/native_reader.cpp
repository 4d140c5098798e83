// The native document reader: the header check, and the records of the
// current bodies handed to the shared reading steps.
#include "files/native_reader.h"
#include <string.h>
#include "editor/message_table.h"
#include "editor/notify.h"
#include "files/native_older.h"
#include "files/native_read_state.h"
#include "files/native_records.h"
#include "print/printer_table.h"
#include "store/edit_instance.h"
#include "store/line_fit.h"

namespace {
// Turns a native document, from a file or a memory block, into editor content by walking its
// tagged records once from front to end. The header record picks the path: a newer major version
// is refused, bodies of versions 1.0 to 1.13 go to the older reader, and the rest run through one
// loop that hands records to reading steps. The steps share one NativeReadState with the stream,
// the current record head, the resolutions and the font list. Order matters: resolutions and the
// font count must be known before the fonts arrive.
constexpr uint16_t kBufferSize = 4096;
}  // namespace

uint32_t ReadNativeDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                            PrinterInfo* printer, const void* source, int insert, uint32_t readerFlags) {
    NativeReadState* r = new (std::nothrow) NativeReadState();
    if (!r) return 0xFFFF;
    // Deletes the state on every return below, so no path frees r itself. The stream is separate
    // and has to be closed explicitly.
    struct Owner {
        NativeReadState* p;
        ~Owner() { delete p; }
    } owner{r};
    r->window = window;
    r->self = EditorInstanceHandle(window);
    r->ts = ts;
    r->inst = inst;
    r->heap = heap;
    r->sel = sel;
    r->insert = insert;
    r->flags = readerFlags;
    bool memory = (readerFlags & NR_MEMORY) != 0;
    // 1.
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
    if (!source) return 0xFFFF;
    if (DocStreamOpen(&r->s, kBufferSize, source, &of, OF_READ | OF_SHARE_DENY_NONE, memory, FALSE) == HFILE_ERROR)
        return 0xFFFF;
    if (memory) {
        r->streamSize = (uint64_t)(r->s.valid > 0 ? r->s.valid : 0);
    } else {
        // The size is found by seeking to the end; the old position is then put back, so that
        // reading goes on where the open left it. A failed seek gives a negative end and counts as
        // size 0.
        LONG here = _llseek(r->s.file, 0, FILE_CURRENT);
        LONG end = _llseek(r->s.file, 0, FILE_END);
        _llseek(r->s.file, here, FILE_BEGIN);
        r->streamSize = end > 0 ? (uint64_t)end : 0;
    }
    PrinterInfo own;
    // Without a printer table the zeroed structure stays as it is, so both printer resolutions may
    // be 0 further down.
    if (!printer) {
        memset(&own, 0, sizeof own);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &own);
        printer = &own;
    }
    r->printer = printer;
    // The file's resolutions start out equal to the current ones. A document without resolution
    // records therefore has its fonts taken over unscaled.
    r->printerX = r->filePrinterX = printer->dpiX;
    r->printerY = r->filePrinterY = printer->dpiY;
    HDC dc = GetDC(window);
    r->screenX = r->fileScreenX = dc ? (uint16_t)GetDeviceCaps(dc, LOGPIXELSX) : 96;
    r->screenY = r->fileScreenY = dc ? (uint16_t)GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(window, dc);
    // Only the tag is read here. The length is left to the branches below, so a stream with a
    // foreign tag is refused after two bytes.
    if (!NativeRead(r, &r->tag, 2)) {
        DocStreamClose(&r->s);
        return 0xFFFF;
    }
    // 2.
    auto closeWith = [&](uint32_t code) {
        DocStreamClose(&r->s);
        return code;
    };
    if (r->tag == NT_OLDHEADER) {
        if (!NativeRead(r, &r->length, 2) || !NativeSkip(r, r->length)) return closeWith(0xFFFF);
    } else if (r->tag == NT_HEADER || r->tag == NT_HEADER_RELEASE) {
        // A length of 4 means a line count and no version. Lengths 5 to 7 would cut the version
        // short and are refused.
        if (!NativeRead(r, &r->length, 2) || r->length < 4 || !NativeRead(r, &r->fileLines, 4))
            return closeWith(0xFFFF);
        if (r->length > 4) {
            if (r->length < 8 || !NativeRead(r, &r->version, 4)) return closeWith(0xFFFF);
            // Only the major number is compared: 5.0 is refused by this 4.0 reader, while 4.1 is
            // read. The test stands before the first change to inst.
            if (NativeMajor(r->version) > NativeMajor(kNativeVersion)) return closeWith(0xFFFD);
            inst->version = r->version;
            // The save counter exists from version 1.9 on. A 12-byte header of version 1.8 has its
            // last 4 bytes skipped instead of taken as a counter.
            bool counted = NativeMajor(r->version) > 1 ||
                           (NativeMajor(r->version) == 1 && NativeMinor(r->version) >= 9);
            if (counted && r->length >= 12) {
                uint32_t counter = 0;
                if (!NativeRead(r, &counter, 4)) return closeWith(0xFFFF);
                inst->saveCounter = counter;
            }
            // Bytes of a longer header are not ours to read: they are skipped.
            uint32_t used = counted && r->length >= 12 ? 12u : 8u;
            if (r->length > used && !NativeSkip(r, r->length - used)) return closeWith(0xFFFF);
        }
    } else {
        return closeWith(0xFFFC);
    }
    // 1.13 is older, 1.14 is not.
    bool older = NativeMajor(r->version) == 1 && NativeMinor(r->version) < 14;
    // 4. Only the input fields.
    if (readerFlags & NR_FIELDSONLY) {
        for (;;) {
            if (!NativeNextRecord(r)) return closeWith(0x1FFFF);
            if (r->tag == NT_END) return closeWith(0);
            // The field readers return 0 for success, the reverse of the other reading steps.
            uint32_t f = older ? ReadFieldRecordsOld(r) : ReadFieldRecords(r);
            if (f) return closeWith(0x1FFFF);
        }
    }
    // Main reading.
    ProgressState progress;
    memset(&progress, 0, sizeof progress);
    ProgressBegin(window, inst, &progress, IDS_PROGRESS_LOAD);
    // The progress state lives in this call's frame, so the pointer is good only until this
    // function returns.
    r->progress = &progress;
    // These copies must be taken before unitsPerInch is overwritten below.
    r->savedUnits = inst->unitsPerInch;
    r->savedColumn = inst->caretColumn;
    r->savedStyle = inst->insStyle;
    r->savedColor = inst->insColor;
    r->savedFont = inst->insFont;
    r->savedKind = inst->caretItemKind;
    r->startLineNumber = inst->caretLineNumber;
    r->firstLine = true;
    // Holds until an NT_UNITS record says otherwise, so a document without one is read with 2540.
    inst->unitsPerInch = 2540;
    // Never 0: 60 lines give 1, 250 lines give 2.
    r->step = r->fileLines / 100 > 0 ? r->fileLines / 100 : 1;
    // 3. Older bodies.
    if (older) return LoadDocumentBody(r);
    // The count is tested as a signed number, so 0 and values from 0x80000000 up finish at once
    // without a body record being read.
    if ((int32_t)r->fileLines <= 0) return NativeFinish(r, false);
    ProgressUpdate(window, inst, &progress, 0);
    for (;;) {
        if (!NativeNextRecord(r)) return NativeFail(r);
        // Tested again for each record. If the editor has gone, the return bypasses NativeFinish
        // and NativeFail and touches no field of inst.
        if (!EditorStillAlive(window, r->self)) {
            r->progress = nullptr;
            DocStreamClose(&r->s);
            return 0x1FFFF;
        }
        int ok = 1;
        switch (r->tag) {
        case NT_END: return NativeFinish(r, false);
        case NT_PRINTERRES:
        case NT_SCREENRES: {
            NativeResolution res = {};
            // The pattern for fixed records: a short one is skipped whole and a long one has its
            // tail skipped, so the stream stands at the next record head either way.
            if (r->length < sizeof res) {
                ok = NativeSkip(r, r->length);
                break;
            }
            ok = NativeRead(r, &res, sizeof res) && NativeSkip(r, r->length - sizeof res);
            // A resolution of 0 is no resolution: the current one stays.
            if (r->tag == NT_PRINTERRES) {
                if (res.x) r->filePrinterX = res.x;
                if (res.y) r->filePrinterY = res.y;
            } else {
                if (res.x) r->fileScreenX = res.x;
                if (res.y) r->fileScreenY = res.y;
            }
            break;
        }
        case NT_UNITS: {
            uint16_t u = 0;
            if (r->length < 2) {
                ok = NativeSkip(r, r->length);
                break;
            }
            ok = NativeRead(r, &u, 2) && NativeSkip(r, r->length - 2u);
            // Other values are ignored and the units set before the loop stay.
            if (u == 1000 || u == 2540) inst->unitsPerInch = u;
            break;
        }
        case NT_PAGESETUP: ok = NativeReadPageSetup(r, false); break;
        case NT_FONTCOUNT: ok = NativeReadFontCount(r); break;
        case NT_SCREENFONT:
        case NT_PRINTERFONT: {
            bool screen = r->tag == NT_SCREENFONT;
            uint32_t need = screen ? sizeof(NativeFontForm) : sizeof(NativePrinterFont);
            // The slot index is checked here, before r->fonts is indexed. Fonts without a count,
            // or beyond it, are skipped.
            if (!r->haveFontCount || r->fontsRead >= r->fontCount || r->length < need) {
                ok = NativeSkip(r, r->length);
                break;
            }
            NativePrinterFont pf;
            memset(&pf, 0, sizeof pf);
            ok = NativeRead(r, &pf, need) && NativeSkip(r, r->length - need);
            // A screen font fills the same slot as the printer font that follows it; only the
            // printer font moves fontsRead on. The screen record must therefore come first.
            NativeFontMapEntry& e = r->fonts[r->fontsRead];
            if (screen) {
                NativeFontFromForm(pf.form, &e.screen);
                e.screenForm = 1;
                if (r->screenY != r->fileScreenY) {
                    e.screen.lf.lfHeight = NativeScale(e.screen.lf.lfHeight, r->screenY, r->fileScreenY);
                    e.screen.lf.lfWidth = NativeScale(e.screen.lf.lfWidth, r->screenX, r->fileScreenX);
                }
            } else {
                NativeFontFromForm(pf.form, &e.printer);
                e.style = pf.style;
                int16_t s = pf.form.size;
                // Without a printer resolution there is no height to check against.
                if (s != 0 && r->filePrinterY != 0) {
                    // Size is in quarter points, so 288 is 72 points times 4. A 12-point font has
                    // size 48 and at 600 dpi should be 600 * 48 / 288 = 100 pixels high.
                    uint16_t expected = (uint16_t)(((uint32_t)r->filePrinterY * (uint32_t)s) / 288);
                    int32_t h = e.printer.lf.lfHeight;
                    // Heights are compared in steps of 5. With 100 expected, stored heights of 100
                    // to 104 stay, while 99 or 105 become -100 with width 0, which lets GDI choose
                    // the width.
                    if (expected / 5 != (h < 0 ? -h : h) / 5) {
                        e.printer.lf.lfHeight = -(int32_t)expected;
                        e.printer.lf.lfWidth = 0;
                    }
                }
                // Scaling comes after the check above, because the expected height was worked out
                // at the file's resolution.
                if (r->printerY != r->filePrinterY) {
                    e.printer.lf.lfHeight = NativeScale(e.printer.lf.lfHeight, r->printerY, r->filePrinterY);
                    e.printer.lf.lfWidth = NativeScale(e.printer.lf.lfWidth, r->printerX, r->filePrinterX);
                }
                e.mapped = 0xFFFF;
                r->fontsRead++;
                // A load takes the whole font list, used or not, in its order,
                // so that the loaded document saved again gives the same list;
                // an insert adds only the fonts its runs use.
                if (!insert) MapStoredFont(r, (uint16_t)(r->fontsRead - 1));
            }
            break;
        }
        case NT_COLORS: ok = NativeReadColors(r); break;
        case NT_FIELDDATA:
        case NT_FIELDNAME:
            // The field reader's 0 for success is turned round here to fit ok.
            if (readerFlags & NR_NOFIELDS) ok = NativeSkip(r, r->length);
            else ok = ReadFieldRecords(r) == 0;
            break;
        case NT_HEADERPANE:
        case NT_FOOTERPANE:
        case NT_HEADERPANESPLIT:
        case NT_FOOTERPANESPLIT: {
            bool split = r->tag == NT_HEADERPANESPLIT || r->tag == NT_FOOTERPANESPLIT;
            bool panes = !insert && (inst->flagsE & FlagE_PanesAllowed) &&
                         ((inst->headerPane && IsWindow(inst->headerPane)) ||
                          (inst->footerPane && IsWindow(inst->footerPane)));
            if (!panes || r->length < 4) {
                ok = NativeSkip(r, r->length);
                // A piece of exactly 65535 bytes announces another with the same tag, so the chain
                // is skipped up to its first shorter piece, which may be empty.
                for (uint16_t t = r->tag; ok && split && r->length == kNativePieceMax;) {
                    ok = NativeNextRecord(r) && r->tag == t && NativeSkip(r, r->length);
                }
                break;
            }
            uint32_t n = 0;
            if (!NativeRead(r, &n, 4)) {
                ok = 0;
                break;
            }
            // The length of a split record covers one piece only, so the full size comes from the
            // leading count. For a whole record the length itself, less that count, is used.
            uint32_t size = split ? n : r->length - 4u;
            HGLOBAL block = size ? NativeCollectPieces(r, 4, size, split, r->tag) : nullptr;
            if (!block) {
                ok = size == 0;
                break;
            }
            bool header = r->tag == NT_HEADERPANE || r->tag == NT_HEADERPANESPLIT;
            HWND pane = header ? inst->headerPane : inst->footerPane;
            // A missing pane counts as success and its content is dropped. The block still belongs
            // to this function, which frees it after the answer.
            LRESULT answer = pane && IsWindow(pane) ? SendMessageA(pane, LX_LOADNATIVEFILE8, 0, (LPARAM)block) : 1;
            GlobalFree(block);
            // The message ran the pane's code, so the editor must be looked up again before inst
            // is used.
            if (!EditorStillAlive(window, r->self)) {
                r->progress = nullptr;
                DocStreamClose(&r->s);
                return 0x1FFFF;
            }
            ok = answer != 0;
            break;
        }
        case NT_LINE: {
            uint16_t flags = 0;
            // Length 12 means 2 bytes of flags and 10 of text. The test keeps a length of 0 or 1
            // from wrapping round to a huge text.
            uint16_t t = r->length >= 2 ? (uint16_t)(r->length - 2) : 0;
            // A line still open, with no NT_LINEEND before this record, is ended first.
            if (r->haveCurrent && !NativeEndLine(r)) {
                ok = 0;
                break;
            }
            if (r->length < 2) {
                ok = NativeSkip(r, r->length);
                if (ok) ok = NativeBeginLine(r, LineDisplay | LineHardEnd, 0);
                break;
            }
            ok = NativeRead(r, &flags, 2) && NativeBeginLine(r, flags, t);
            break;
        }
        case NT_TEXTRUN: {
            if (r->length < sizeof(NativeTextRun)) {
                ok = NativeSkip(r, r->length);
                break;
            }
            NativeTextRun run;
            ok = NativeRead(r, &run, sizeof run) && NativeSkip(r, r->length - sizeof run);
            if (ok)
                ok = NativeAddTextRun(r, run.type, run.length, run.style, NativeCheckedColor(r, run.color),
                                      NativeCheckedFont(r, run.font));
            break;
        }
        case NT_OBJECTRUN:
        case NT_OLDOBJECTRUN:
        case NT_RESERVEDOBJECT: ok = NativeReadObjectRun(r); break;
        case NT_METAFILE:
        case NT_METAFILESPLIT:
        case NT_DIB:
        case NT_DIBSPLIT: ok = NativeReadPicture(r); break;
        case NT_OLDBITMAP:
        case NT_OLDBITMAPSPLIT: ok = ReadOldBitmap(r, false); break;
        case NT_TABLIST:
            // True selects the 4-byte tab entries, used from 1.14 to 1.90 with any release byte,
            // that is 0x10E00 to 0x15AFF.
            ok = NativeReadTabList(r, r->version >= NativeVersionOf(1, 14) && r->version <= NativeVersionOf(1, 90, 0xFF));
            break;
        case NT_LINEEND: ok = NativeSkip(r, r->length) && NativeEndLine(r); break;
        default:
            // Tags without a case are stepped over by their length, so an unfamiliar record does
            // not stop the load.
            if (r->tag >= NT_INFO0 && r->tag <= NT_INFO8) ok = NativeReadInfo(r);
            else ok = NativeSkip(r, r->length);
            break;
        }
        if (!ok) return NativeFail(r);
    }
}
