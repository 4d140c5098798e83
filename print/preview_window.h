// The print preview: a frame over the editor's client area holding a panel
// (paper, margins, page number, previous and next) and a page monitor that
// prints the caret's page through the print run, scaled to the monitor.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "print/print_records.h"

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// Messages of the preview frame.
enum : UINT {
    PREVIEWM_FOCUSPAGE = 0x400,   // the focus to the page edit
    PREVIEWM_REPAINT = 0x401,     // the monitor invalidated and updated
};

// Child ids and resources of the preview.
enum : int {
    kPreviewMonitorId = 3248,
    kPreviewPanelDialog = 100,
    kPreviewPaperWidthId = 101,
    kPreviewPaperHeightId = 102,
    kPreviewTopMarginId = 103,
    kPreviewLeftMarginId = 104,
    kPreviewRightMarginId = 105,
    kPreviewBottomMarginId = 106,
    kPreviewPageId = 107,
    kPreviewButtonsId = 108,
    kPreviewFirstBitmap = 61,
};

// Called instead of printing the page: the editor window and the page request.
typedef void(CALLBACK* PreviewRenderFn)(HWND editor, PrintRequest* request);

#pragma pack(push, 1)
// The lParam record of LX_PREVIEW2.
struct PreviewOpenInfo {
    uint32_t instance;        // the editor's instance handle, filled in by the editor
    HWND header;              // pane whose height is kept free at the top, or 0
    HWND footer;              // the same at the bottom, or 0
    PreviewRenderFn render;   // or 0: the page is printed
};
#pragma pack(pop)
static_assert(sizeof(PreviewOpenInfo) == 16, "PreviewOpenInfo layout");

// The record of a preview frame (a moveable global block, frame word 4).
struct PreviewState {
    HWND panel;
    HWND monitor;
    HFONT panelFont;
    uint16_t panelHeight;     // the panel's height plus 1
    uint16_t panelWidth;      // the panel's width plus 1
    uint16_t paperWidth;      // document units
    uint16_t paperHeight;
    uint16_t leftMargin;
    uint16_t topMargin;
    uint16_t rightMargin;
    uint16_t bottomMargin;
    uint32_t refresh;         // 1: paper and margins read again at the next paint
    uint32_t frameShown;      // 1: the object frame is drawn over the page
    uint16_t scaleX;          // printer pixels per 6 monitor pixels
    uint16_t scaleY;
    HBITMAP bitmaps[4];
    DLGPROC panelProc;
    PreviewRenderFn render;
    PrintRequest request;     // the monitor's DC, the page rectangle, panes, the page
};

// Opens the preview over the editor, or closes it when it is open: 1 done,
// 0 refused (a field edit that cannot be ended, a frame that cannot be made).
LRESULT PreviewToggle(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, PreviewOpenInfo* info);  // info: the client's record, or 0
// PREVIEWM_REPAINT to the editor's open preview.
void RepaintOpenPreview(EditInstance* inst);
// True while the editor's preview frame exists.
bool PreviewIsOpen(const EditInstance* inst);
// The preview reads paper and margins again at its next paint and fits its
// monitor to the frame again (after a printer change).
void PreviewPrinterChanged(EditInstance* inst);

extern "C" LRESULT CALLBACK LXPreviewWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK LXPreviewMonitorWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK LXPreviewPanelWndFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK LXPreviewEditWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
