// Registration of the editor's window classes and the process-wide editor state.
#include "commands/undo.h"
#include "editor/editor_classes.h"
#include "editor/editor_list.h"
#include "editor/editor_view_link.h"
#include "print/preview_window.h"
#include "editor/protect_edit.h"
#include "print/printer_table.h"
#include <new>
#include <stdlib.h>

char gPrintPageText[64];
char gPrintTitleText[64];
char gPrintOnText[64];
int gEditorCount = 0;
HPALETTE gPalette332 = nullptr;
// The module the classes were registered under; UnregisterClassA has to be given the same one.
static HINSTANCE gEditorInstance = nullptr;

namespace {
// One row of the class table: wndExtra is the number of extra window bytes, brush the index of a
// stock object, and cursor the name of a system cursor.
struct EditorClassRow {
    const char* name;
    WNDPROC proc;
    UINT style;
    int wndExtra;
    LPCSTR cursor;
    int brush;
};
// CS_GLOBALCLASS stands in every row so that other modules of the process can create windows of
// these classes too.
const EditorClassRow kEditorClasses[4] = {
    {LX_EDITOR_CLASS, LexaroWndFn, CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS, 4, IDC_IBEAM, WHITE_BRUSH},
    {LX_PREVIEW_CLASS, LXPreviewWndFn, CS_GLOBALCLASS, 8, IDC_ARROW, LTGRAY_BRUSH},
    {LX_PREVIEWMONITOR_CLASS, LXPreviewMonitorWndFn,
     CS_GLOBALCLASS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW, 8, IDC_ARROW, WHITE_BRUSH},
    {LX_PROTECTEDIT_CLASS, ProtectEditProc, CS_GLOBALCLASS | CS_OWNDC, 4, IDC_IBEAM, LTGRAY_BRUSH},
};

void LoadPrintText(HINSTANCE instance, UINT id, char* buffer) {
    // A missing string leaves an empty text. The buffer must hold 64 characters, the size of the
    // three print texts.
    if (LoadStringA(instance, id, buffer, 64) <= 0) buffer[0] = 0;
    buffer[63] = 0;
}
}  // namespace

int RegisterEditorClasses(HINSTANCE instance) {
    gEditorInstance = instance;
    for (const EditorClassRow& row : kEditorClasses) {
        WNDCLASSA wc = {};
        wc.style = row.style;
        wc.lpfnWndProc = row.proc;
        wc.cbWndExtra = row.wndExtra;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, row.cursor);
        wc.hbrBackground = (HBRUSH)GetStockObject(row.brush);
        wc.lpszClassName = row.name;
        RegisterClassA(&wc);
    }
    LoadPrintText(instance, IDS_PRINT_PAGE, gPrintPageText);
    LoadPrintText(instance, IDS_PRINT_TITLE, gPrintTitleText);
    LoadPrintText(instance, IDS_PRINT_ON, gPrintOnText);
    EditorListCreate();
    SetViewLink(&EditorViewLink());
    SetUndoHooks(&CommandUndoHooks());
    // An existing table is kept along with its entries. If the allocation fails the pointer stays
    // null, and EditCreate then treats the attach as failed.
    if (!gPrinterTable) gPrinterTable = new (std::nothrow) PrinterTable();
    return 1;
}

// The editors must be destroyed before this runs: Windows does not unregister a class that still
// has windows, and the printer table and the list they use are deleted here. The pointers and
// links are set to null so that a later registration starts anew.
int UnregisterEditorClasses() {
    static const char* const kOrder[4] = {LX_PROTECTEDIT_CLASS, LX_PREVIEW_CLASS,
                                          LX_PREVIEWMONITOR_CLASS, LX_EDITOR_CLASS};
    for (const char* name : kOrder) UnregisterClassA(name, gEditorInstance);
    delete gPrinterTable;
    gPrinterTable = nullptr;
    EditorListDestroy();
    SetViewLink(nullptr);
    SetUndoHooks(nullptr);
    return 1;
}

// The index is read as bits rrrgggbb, and the tables give the level of each part. Index 182 is 101
// 101 10, so red and green take entry 5 and blue entry 2, which is 192 for all three: a light
// grey. The caller owns the palette; null means that memory or the GDI call failed.
HPALETTE CreatePalette332() {
    static const BYTE kR[8] = {0, 38, 75, 127, 147, 192, 219, 255};
    static const BYTE kB[4] = {0, 127, 192, 255};
    // LOGPALETTE already contains one entry, so 255 more make 256.
    LOGPALETTE* lp = (LOGPALETTE*)malloc(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    if (!lp) return nullptr;
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        lp->palPalEntry[i].peRed = kR[i >> 5];
        lp->palPalEntry[i].peGreen = kR[(i >> 2) & 7];
        lp->palPalEntry[i].peBlue = kB[i & 3];
        lp->palPalEntry[i].peFlags = 0;
    }
    HPALETTE palette = CreatePalette(lp);
    free(lp);
    return palette;
}
