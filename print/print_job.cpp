// Print runs and print jobs of the editor.
#include "print/print_job.h"
#include <cstdio>
#include <cstring>
#include "store/edit_instance.h"
#include "store/line_nav.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "store/shared_resources.h"
#include "store/style_runs.h"
#include "store/utilities.h"
#include "editor/caret_display.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "print/page_measure.h"
#include "print/pagination.h"
#include "print/print_draw.h"
#include "print/printer_table.h"
#include "tools/dialog_common.h"

namespace {

// Runs the printing of an editor, from opening a print run to closing the job on the device.
// PrintControl picks the work by mode number: 1 opens a run, 0 closes it, 5 prints pages without
// job escapes, and 4 and 7 go through PrintDocument, which puts STARTDOC and ENDDOC or ABORTDOC
// around PrintPages. PrintPageLoop pulls records from PrintNextRecord and hands them to
// PrintDrawRecord until none is left. Run state hangs on the editor, while the cancel flag and
// gRunningPrintJobs are shared between editors. Ending the last run clears the flag, so PrintPages
// saves it first.
bool gCancelled = false;
bool gCancelSeen = false;   // the cancel flag as the last page loop ended

constexpr UINT kPageFormatString = 34;
constexpr UINT kDocumentString = 35;
constexpr UINT kPrinterString = 36;
constexpr UINT kProductString = 37;
constexpr int kPageTextId = 131;
constexpr int kDocumentTextId = 132;
constexpr int kPrinterTextId = 133;

// Falls back to the built-in text when the string resource is missing or empty; both ways the
// result is cut to size and zero-terminated.
void LoadText(UINT id, char* buffer, int size, const char* fallback) {
    if (LoadStringA(ghLibInstance, id, buffer, size) <= 0) lstrcpynA(buffer, fallback, size);
}

bool Skipped(const EditInstance* inst, const TextLine& l) {
    return (l.flags & LineHidden) || ((l.flags & LineFlag2000) && !(inst->flagsD & FlagD_OutputFlag));
}

// Sets control 132 to "'%s'" of the document name, bounded.
void SetDocumentText(HWND dialog, const char* name) {
    if (!dialog) return;
    char format[32], text[128];
    LoadText(kDocumentString, format, sizeof format, "'%s'");
    // The loaded string is itself the printf format, so the resource must hold one %s and no other
    // conversion that takes an argument.
    if (name && *name) snprintf(text, sizeof text, format, name);
    else text[0] = 0;
    SetDlgItemTextA(dialog, kDocumentTextId, text);
}

// Mode 1: the print run begins.
LRESULT BeginPrintRun(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                      PrintRequest* request) {
    PrintRun* run = EditorPrintRun(inst, true);
    if (!run) return 0;
    if (run->open) {
        // A second begin replaces the record but keeps one count.
        FreeOutputRecord(run);
        run->open = false;
        if (gRunningPrintJobs > 0) --gRunningPrintJobs;
    }
    BlockHandle stamp = 0;
    if (MakeDateTimeString(heap, &stamp) && stamp) BlockFree(heap, stamp);
    run->item = 0;
    run->x = 0;
    run->lineNumber = 0;
    run->lineCount = DocLineCount(inst);
    run->hasBreakLine = run->hasReached = false;
    run->page = 1;
    HDC dc = request ? request->frame.dc : nullptr;
    RECT rect = request ? request->frame.rect : RECT{0, 0, 0, 0};
    // A rectangle from the caller counts only together with the caller's DC. With the printer's
    // own DC it is emptied, which sends it through the computation below.
    if (!dc) {
        dc = GetPrinterDC(inst->printerIndex);
        SetRectEmpty(&rect);
    }
    if (!dc) return 0;
    if (IsRectEmpty(&rect)) {
        POINT offset = {0, 0};
        if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0) offset.x = offset.y = 0;
        RECT clip = {0, 0, 0, 0};
        if (GetClipBox(dc, &clip) == ERROR) SetRectEmpty(&clip);
        // The DC's origin is the corner of the printable area, not of the paper, so the printing
        // offset comes off the margin. With a clip box at 0, a left margin of 300 and an offset of
        // 50, the body starts at x 250; a text width of 2000 then ends it at 2250.
        rect.left = clip.left + inst->leftMarginPx - offset.x;
        rect.top = clip.top + inst->topMarginPx - offset.y;
        rect.right = rect.left + inst->textWidthPx;
        rect.bottom = rect.top + inst->textHeightPx;
        if (request) request->frame.rect = rect;
    }
    run->dc = dc;
    run->body = rect;
    run->used = 0;
    // The first printed line.
    BlockRef ref = FirstLineRef(ts, inst, heap);
    TextLine line;
    // Steps over leading lines that do not print, counting them so that lineNumber stays in step
    // with the document. A document with nothing to print returns 0 here, before the run is marked
    // open or counted.
    for (uint32_t guard = 0; guard < 0x7FFFFFFF; ++guard) {
        if (!ReadLine(ts, inst, heap, ref.block, ref.offset, &line)) return 0;
        if (!Skipped(inst, line)) break;
        if (IsLastLine(ref.block, ref.offset)) return 0;
        ref = BlockRef{line.nextBlock, line.nextOffset};
        ++run->lineNumber;
    }
    run->line = ref;
    // Only the first of several open runs resets the cancel flag. A run begun inside another, such
    // as that of a header pane, must not wipe out a cancel that the outer job has yet to see.
    if (gRunningPrintJobs <= 0) gCancelled = false;
    ++gRunningPrintJobs;
    run->open = true;
    // The layout reads run->line, and the empty record copies the run's DC, body and used height,
    // so both come after those are set. If the record cannot be made, the open mark and the count
    // are taken back together.
    BeginPageLayout(ts, inst, heap, printer);
    if (!AllocOutputRecord(run)) {
        run->open = false;
        --gRunningPrintJobs;
        return 0;
    }
    return 1;
}

// Mode 0: the print run ends; only a run that is open counts down.
LRESULT EndPrintRun(EditInstance* inst) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !run->open) return 1;
    run->open = false;
    FreeOutputRecord(run);
    // With two runs open the count drops from 2 to 1 and the cancel flag stays for the outer run;
    // from 1 to 0 the flag is cleared for the next job.
    if (--gRunningPrintJobs <= 0) {
        gRunningPrintJobs = 0;
        gCancelled = false;
    }
    // Must follow the reset of run->open, because ReleasePrintRun leaves an open run alone.
    ReleasePrintRun(inst);
    return 1;
}

}  // namespace

bool PrintCancelled() { return gCancelled; }
void SetPrintCancelled(bool on) { gCancelled = on; }

// Does nothing until SetupPrintJob has given the run a page text window. The number shown is
// run->counter, which starts at the request's counterStart, not the page number that is tested
// against the range.
void ShowPrintPage(EditInstance* inst) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !run->pageText) return;
    char text[96];
    snprintf(text, sizeof text, run->pageFormat ? run->pageFormat : "%u", (unsigned)run->counter);
    SetWindowTextA(run->pageText, text);
}

// Mode 5 sends no STARTDOC or ENDDOC, so the pane's text joins the page already open on the DC.
// The request can live on the stack because SendMessageA returns only after the pane has finished
// with it.
LRESULT PrintHeaderPane(EditInstance* inst, HDC dc) {
    if (!inst->headerPane) return 0;
    PrintRequest request = {};
    request.frame.dc = dc ? dc : GetPrinterDC(inst->printerIndex);
    request.frame.rect = inst->printHeaderRect;
    return SendMessageA(inst->headerPane, LX_PRINT, 5, (LPARAM)&request);
}

LRESULT PrintFooterPane(EditInstance* inst, HDC dc) {
    if (!inst->footerPane) return 0;
    PrintRequest request = {};
    request.frame.dc = dc ? dc : GetPrinterDC(inst->printerIndex);
    request.frame.rect = inst->printFooterRect;
    return SendMessageA(inst->footerPane, LX_PRINT, 5, (LPARAM)&request);
}

void PrintPageLoop(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   PrintRequest* request) {
    PrintRun* run = EditorPrintRun(inst, false);
    if (!run || !run->open) return;
    // 1.
    run->page = 1;
    run->counter = request->counterStart;
    // 2.
    if (!request->frame.header) request->frame.header = inst->headerPane;
    if (!request->frame.footer) request->frame.footer = inst->footerPane;
    // May change the frame's rectangle, so the body is taken from it afterwards. The record made
    // when the run began still holds the earlier rectangle and is brought up to date too.
    CalcHeadFootRects(inst, printer, &request->frame);
    run->body = request->frame.rect;
    if (run->record) run->record->page = run->body;
    // Taken before the parent is notified: a handler may destroy the editor, and comparing against
    // this handle tells the loop to stop before it touches inst or run again.
    HGLOBAL self = EditorInstanceHandle(window);
    // 4.
    if (request->firstPage == 0) request->firstPage = 1;
    if (request->lastPage == 0) request->lastPage = 0xFFFF;
    if (request->lastPage < request->firstPage) request->lastPage = request->firstPage;
    // 5. The open preview prints the caret's page: its layout begins at the
    // page's first line instead of laying out every page before it.
    if (inst->preview && IsWindow(inst->preview) && request->firstPage == inst->caretPage + 1u &&
        request->firstPage > 1) {
        // caretPage counts from 0, so caretPage 4 belongs to firstPage 5. PageFirstLine takes the
        // caret's line and number and replaces them with those of the page's first line.
        BlockRef first = inst->caretLine;
        uint32_t number = inst->caretLineNumber;
        PageFirstLine(ts, inst, heap, &first, &number);
        run->line = first;
        run->lineNumber = number;
        run->page = request->firstPage;
        // The cursor was moved by hand, so line height, first style run and indent still belong to
        // the old line until this call.
        BeginPageLayout(ts, inst, heap, printer);
    }
    // 3. The header of the first page drawn: nothing reaches the device for
    // the pages before the range, so it lands on the range's first page.
    if (request->frame.header && NotifyParent(window, LXN_PRINTHEADER, inst) == 0 && inst->headerPane)
        PrintHeaderPane(inst, run->dc);
    if (!EditorStillAliveIfAny(window, self)) return;
    // 6.
    if (run->jobFlags & PrintJobDialog) ShowPrintPage(inst);
    // 7.
    run->request = request;
    // A record must be drawn before the next one is fetched: PrintNextRecord reads the y that the
    // drawer left in it and then frees it.
    for (uint32_t guard = 0; guard < 0x7FFFFFFF; ++guard) {
        PrintOutputRecord* rec = PrintNextRecord(window, ts, inst, heap, printer, request);
        if (!rec) break;
        PrintDrawRecord(window, ts, inst, heap, rec, request);
        if (!EditorStillAliveIfAny(window, self)) return;
    }
    // The request belongs to the caller, perhaps on its stack, so the run must not hold the
    // pointer after the loop.
    run->request = nullptr;
    // 8. The footer of the last page.
    if (request->frame.footer && run->page <= request->lastPage && run->page >= request->firstPage &&
        NotifyParent(window, LXN_PRINTFOOTER, inst) == 0 && inst->footerPane)
        PrintFooterPane(inst, run->dc);
}

// Returns 0 only when the run cannot begin. A cancelled run still returns 1, which is why
// PrintDocument also looks at gCancelSeen.
int PrintPages(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               const PrinterInfo* printer, PrintRequest* request) {
    if (!PrintControl(window, ts, inst, heap, sel, printer, 1, request)) return 0;
    PrintPageLoop(window, ts, inst, heap, printer, request);
    // Ending the last run clears the cancel flag: the job reads it first.
    gCancelSeen = gCancelled;
    PrintControl(window, ts, inst, heap, sel, printer, 0, request);
    return 1;
}

int PrintDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, PrintRequest* request) {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    bool ownDC = false;
    if (!request->frame.dc) {
        PageFrame frame = {};
        CalcPageRect(inst, &frame, printer, 1, 0);
        request->frame.dc = frame.dc;
        request->frame.rect = frame.rect;
        ownDC = true;
    }
    HDC dc = request->frame.dc;
    if (!dc) {
        SetCursor(previous);
        return 0;
    }
    PrintRun* run = EditorPrintRun(inst, true);
    // Mode 7 of PrintControl sets this flag beforehand; mode 4 clears it, and then no dialog or
    // abort procedure is installed.
    bool dialog = run && (run->jobFlags & PrintJobDialog);
    if (dialog) {
        PrintJobInfo job = {};
        job.dc = dc;
        job.page = request->counterStart;
        job.documentName = request->documentName;
        // Has to come before STARTDOC, since GDI expects the abort procedure to be set before the
        // document starts.
        SetupPrintJob(window, inst, &job, 0);
        SetDocumentText(run->dialog, request->documentName);
    }
    char product[32], title[160];
    LoadText(kProductString, product, sizeof product, "VeveRazuDizi");
    if (request->documentName && *request->documentName) snprintf(title, sizeof title, "%s - %s", product,
                                                                    request->documentName);
    else lstrcpynA(title, product, sizeof title);
    SetStretchBltMode(dc, COLORONCOLOR);
    if (gRunningPrintJobs <= 0) gCancelled = false;
    int result = 0;
    gCancelSeen = false;
    if (Escape(dc, STARTDOC, (int)strlen(title), title, nullptr) > 0) {
        if (PrintPages(window, ts, inst, heap, sel, printer, request) && !gCancelSeen) {
            // PrintNextRecord ends with null instead of a page-end record when the text simply
            // runs out, so the last page still has to be ejected. A cancelled job skips this.
            Escape(dc, NEWFRAME, 0, nullptr, nullptr);
            result = 1;
        }
        // Both flags are needed. After a cancel in the page loop, closing the last run has already
        // cleared gCancelled and only gCancelSeen tells of it; gCancelled covers a cancel during
        // the final NEWFRAME or while another run stays open.
        if (gCancelled || gCancelSeen) {
            Escape(dc, ABORTDOC, 0, nullptr, nullptr);
            result = 0;
        } else {
            Escape(dc, ENDDOC, 0, nullptr, nullptr);
        }
    }
    if (dialog) SetupPrintJob(window, inst, nullptr, 1);
    // A cancelled job stays open on its DC under some drivers: the editor's
    // own DC goes with the job.
    if (ownDC && gRunningPrintJobs <= 0 && gPrinterTable) gPrinterTable->DeleteDCs(inst->printerIndex);
    SetCursor(previous);
    return result;
}

// With a job it installs the dialog, page text and abort procedure; with null it takes them down.
// The two Own flags record what was made here, so that a dialog supplied by the caller is not
// destroyed.
void SetupPrintJob(HWND window, EditInstance* inst, PrintJobInfo* job, int endFlag) {
    PrintRun* run = EditorPrintRun(inst, job != nullptr);
    if (!run) return;
    if (job) {
        run->jobFlags |= PrintJobDialog;
        run->jobDC = job->dc ? job->dc : GetPrinterDC(inst->printerIndex);
        if (job->abortProc) {
            run->abortProc = job->abortProc;
            run->jobFlags &= (uint8_t)~PrintJobOwnAbort;
        } else {
            run->abortProc = PrinterAbortProc;
            run->jobFlags |= PrintJobOwnAbort;
        }
        run->owner = job->owner ? job->owner : GetActiveWindow();
        if (job->dialog) {
            run->dialog = job->dialog;
            run->jobFlags &= (uint8_t)~PrintJobOwnDialog;
        } else {
            static PrinterInfo info;
            MeasurePrinterInfo(inst, nullptr, &info);
            run->dialog = CreateDialogParamA(ghLibInstance, MAKEINTRESOURCEA(kPrintDialogId), run->owner,
                                             PrinterDlgProc, (LPARAM)&info);
            run->jobFlags |= PrintJobOwnDialog;
        }
        run->pageText = job->pageText ? job->pageText : (run->dialog ? GetDlgItem(run->dialog, kPageTextId) : nullptr);
        if (job->pageFormat) {
            // The format is copied into the run, so the caller's string need not outlive this
            // call.
            lstrcpynA(run->pageFormatOwn, job->pageFormat, sizeof run->pageFormatOwn);
        } else {
            LoadText(kPageFormatString, run->pageFormatOwn, sizeof run->pageFormatOwn, "%u");
        }
        run->pageFormat = run->pageFormatOwn;
        lstrcpynA(run->documentName, job->documentName ? job->documentName : "", sizeof run->documentName);
        run->counter = job->page;
        SetDocumentText(run->dialog, run->documentName);
        ShowPrintPage(inst);
        Escape(run->jobDC, SETABORTPROC, 0, (LPCSTR)run->abortProc, nullptr);
        if (run->dialog) ShowWindow(run->dialog, SW_SHOWNORMAL);
        if (run->owner) EnableWindow(run->owner, FALSE);
        return;
    }
    // After a cancel without endFlag, owner and dialog are left alone, as the Cancel button has
    // already dealt with them. With endFlag the owner is enabled before the dialog goes, so that
    // activation can return to it, and IsWindow covers a dialog that Cancel destroyed.
    if (!gCancelled || endFlag) {
        if (run->owner) EnableWindow(run->owner, TRUE);
        if (run->dialog && (run->jobFlags & PrintJobOwnDialog) && IsWindow(run->dialog)) DestroyWindow(run->dialog);
        run->dialog = nullptr;
    }
    if (run->jobDC) Escape(run->jobDC, SETABORTPROC, 0, nullptr, nullptr);
    if (run->jobFlags & PrintJobOwnAbort) run->abortProc = nullptr;
    // ReleasePrintRun keeps the run while PrintJobDialog is set, so the flags go first.
    run->jobFlags &= (uint8_t)~(PrintJobDialog | PrintJobOwnDialog | PrintJobOwnAbort);
    run->pageText = nullptr;
    (void)window;
    ReleasePrintRun(inst);
}

LRESULT PrintControl(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int mode, PrintRequest* request) {
    if (inst->flagsB & FlagB_FieldEditing) {
        HGLOBAL self = EditorInstanceHandle(window);
        // Printing must not start over an open field edit. Ending it can reach the host, so both
        // the editor's survival and the end of the edit are checked again.
        if (!EndFieldEdit(window, ts, inst, heap)) return 0;
        if (!EditorStillAliveIfAny(window, self) || (inst->flagsB & FlagB_FieldEditing)) return 0;
    }
    inst->printMode = (uint16_t)mode;
    switch (mode) {
    case 0: return EndPrintRun(inst);
    case 1: return BeginPrintRun(ts, inst, heap, printer, request);
    case 2:
    case 3: {
        PrintRun* run = EditorPrintRun(inst, false);
        if (!run || !run->open) return 0;
        return AllocOutputRecord(run) ? 1 : 0;
    }
    case 4:
    case 7: {
        PrintRun* run = EditorPrintRun(inst, true);
        if (!run) return 0;
        if (mode == 7) run->jobFlags |= PrintJobDialog;
        else run->jobFlags &= (uint8_t)~PrintJobDialog;
        // A zeroed request means the whole document on the editor's own printer DC; only the
        // displayed page count has to start at 1.
        PrintRequest own = {};
        own.counterStart = 1;
        PrintRequest* used = request ? request : &own;
        LRESULT result = PrintDocument(window, ts, inst, heap, sel, printer, used);
        // Fetched again rather than reusing run, because ending the print run or the job setup may
        // already have freed it.
        if (PrintRun* r = EditorPrintRun(inst, false)) {
            r->jobFlags &= (uint8_t)~PrintJobDialog;
            ReleasePrintRun(inst);
        }
        return result;
    }
    case 5:
        if (!request) return 0;
        return PrintPages(window, ts, inst, heap, sel, printer, request);
    default: return 0;
    }
}

// GDI calls this while it prints. Pumping messages here is what lets the dialog's Cancel button
// work during a job; FALSE tells GDI to stop.
extern "C" BOOL CALLBACK PrinterAbortProc(HDC, int) {
    MSG msg;
    while (!gCancelled && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit request stays for the program's own loop.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return gCancelled ? FALSE : TRUE;
}

INT_PTR EraseDialogGrey(HWND dialog, HDC dc) {
    RECT r;
    GetClientRect(dialog, &r);
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
    return TRUE;
}

extern "C" INT_PTR CALLBACK PrinterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND parent = GetParent(dialog);
        RECT d, p;
        GetWindowRect(dialog, &d);
        if (parent && GetWindowRect(parent, &p)) {
            // Centres the dialog on its parent: a parent from 100 to 900 and a dialog 300 wide
            // give 100 + (800 - 300) / 2 = 350.
            int x = p.left + ((p.right - p.left) - (d.right - d.left)) / 2;
            int y = p.top + ((p.bottom - p.top) - (d.bottom - d.top)) / 2;
            SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const PrinterInfo* info = (const PrinterInfo*)lParam;
        char format[32], text[128];
        LoadText(kPrinterString, format, sizeof format, "%s");
        snprintf(text, sizeof text, format, info ? info->names + info->deviceOffset : "");
        SetDlgItemTextA(dialog, kPrinterTextId, text);
        return TRUE;
    }
    case WM_ERASEBKGND:
        return EraseDialogGrey(dialog, (HDC)wParam);
    case WM_CTLCOLORSTATIC:
        return DialogCtlColor(message, wParam);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // The flag is what stops the page loop and the abort procedure. The parent is enabled
            // before the dialog is destroyed, since Windows would otherwise activate some other
            // window.
            gCancelled = true;
            if (HWND parent = GetParent(dialog)) EnableWindow(parent, TRUE);
            DestroyWindow(dialog);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}
