// The editor's print runs and print jobs: LX_PRINT's modes, the page loop,
// the escapes of a job, the abort procedure and the printing dialog.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "print/print_records.h"

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

#pragma pack(push, 1)
// The parameter record of LX_PRINTJOB.
struct PrintJobInfo {
    HDC dc;
    HWND dialog;             // 0: the editor makes the printing dialog
    HWND owner;              // 0: the active window
    HWND pageText;           // 0: the dialog's page text
    uint16_t page;
    const char* pageFormat;  // 0: "Imprimir página %u de"
    const char* documentName;
    ABORTPROC abortProc;     // 0: the editor's own
};
#pragma pack(pop)
static_assert(sizeof(PrintJobInfo) == 30, "PrintJobInfo layout");

constexpr int kPrintDialogId = 130;

// True once a printing dialog's Cancel or a failing abort procedure cancelled.
bool PrintCancelled();
void SetPrintCancelled(bool on);

LRESULT PrintControl(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int mode, PrintRequest* request);
int PrintDocument(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, PrintRequest* request);
int PrintPages(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               const PrinterInfo* printer, PrintRequest* request);
void PrintPageLoop(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                   PrintRequest* request);
void SetupPrintJob(HWND window, EditInstance* inst, PrintJobInfo* job, int endFlag);
void ShowPrintPage(EditInstance* inst);
LRESULT PrintHeaderPane(EditInstance* inst, HDC dc);
LRESULT PrintFooterPane(EditInstance* inst, HDC dc);

// WM_ERASEBKGND of the printing dialog and the preview's panel: the client
// area filled light grey, 1 answered through DWLP_MSGRESULT; TRUE.
INT_PTR EraseDialogGrey(HWND dialog, HDC dc);

extern "C" BOOL CALLBACK PrinterAbortProc(HDC dc, int error);
extern "C" INT_PTR CALLBACK PrinterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
