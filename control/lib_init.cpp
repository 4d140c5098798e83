// Library start-up and shut-down: the library's eight window classes, the
// editor's classes, the splitter cursors and the scroll-bar width.
#include "control/library.h"
#include "editor/editor_classes.h"
#include "files/rtf_filter.h"
#include "store/paged_heap.h"
#include "tools/icon_bar.h"
#include "tools/tool_controls.h"

// Start-up registers the window classes from one table, then loads the cursors and caches the
// scroll-bar metric; shut-down walks the same table to undo it. The shared ghLibInstance doubles
// as the "classes are registered" flag, so start-up clears it first and shut-down clears it last.
HCURSOR ghSplitHCursor = nullptr;
HCURSOR ghSplitVCursor = nullptr;
HCURSOR ghSplitXCursor = nullptr;
short gnScrollWidthLess1 = 0;

// A row without a window procedure is skipped by both loops, so KVRTC60 is not registered here. A
// null cursor or a brush of -1 leaves that class attribute null.
const ZizClassRow gZizClasses[8] = {
    {"KVRTC60", nullptr, 0x4008, 8, IDC_ARROW, LTGRAY_BRUSH},
    {"RUVEV", RTFWndFn, 0x4000, 4, nullptr, -1},
    {"KV60IconBar", LXIconBarWndFn, 0x4008, 4, IDC_ARROW, LTGRAY_BRUSH},
    {"KV60ToolsRuler", RulerWndFn, 0x4008, 4, IDC_ARROW, LTGRAY_BRUSH},
    {"KV60ToolsStatus", StatusWndFn, 0x4000, 4, IDC_ARROW, LTGRAY_BRUSH},
    {"KV60ToolsPane", PaneWndFn, 0x400B, 4, nullptr, WHITE_BRUSH},
    {"KV60ToolsButton", Button3WndFn, 0x4000, 4, IDC_ARROW, LTGRAY_BRUSH},
    {"KV60ToolsTab", TabWndFn, 0x4000, 4, IDC_ARROW, LTGRAY_BRUSH},
};

int ZIZ_RegisterClasses(HINSTANCE instance)
{
    // A repeat call returns before touching any class.
    if (ghLibInstance) return 1;
    for (const ZizClassRow& row : gZizClasses) {
        if (!row.proc) continue;
        WNDCLASSA wc = {};
        wc.style = row.style;
        wc.lpfnWndProc = row.proc;
        wc.cbWndExtra = row.wndExtra;
        wc.hInstance = instance;
        wc.hCursor = row.cursor ? LoadCursorA(nullptr, row.cursor) : nullptr;
        // Stock brushes are indexed from 0, so only a negative value can mean none.
        wc.hbrBackground = row.brush >= 0 ? (HBRUSH)GetStockObject(row.brush) : nullptr;
        wc.lpszClassName = row.name;
        RegisterClassA(&wc);   // a class that fails simply cannot be created later
    }
    ghLibInstance = instance;
    RegisterEditorClasses(instance);
    return 1;
}

int ZIZ_LibInit(HINSTANCE instance)
{
    ghLibInstance = nullptr;
    ZIZ_RegisterClasses(instance);
    ghSplitHCursor = LoadCursorA(instance, "SPLITH_CURSOR");
    ghSplitVCursor = LoadCursorA(instance, "SPLITV_CURSOR");
    ghSplitXCursor = LoadCursorA(instance, "SPLITX_CURSOR");
    // A 17-pixel scroll bar gives 16.
    gnScrollWidthLess1 = (short)(GetSystemMetrics(SM_CXVSCROLL) - 1);
    return 1;
}

void ZIZ_LibTerm()
{
    // Unregistering needs the instance the classes were registered with, so this must run before
    // ghLibInstance is cleared.
    for (const ZizClassRow& row : gZizClasses)
        if (row.proc) UnregisterClassA(row.name, ghLibInstance);
    HCURSOR* cursors[] = {&ghSplitHCursor, &ghSplitVCursor, &ghSplitXCursor};
    for (HCURSOR* c : cursors) {
        if (*c) DestroyCursor(*c);
        *c = nullptr;
    }
    UnregisterEditorClasses();
    // Editors the host never destroyed leave no swap file behind.
    PagedHeapCloseOpenSwapFiles();
    ghLibInstance = nullptr;
}
