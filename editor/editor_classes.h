// Registration of the editor's window classes and the process-wide editor state.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/shared_resources.h"

// Registers the four editor classes, loads the print texts and makes the
// editor list and the printer table: 1.
int RegisterEditorClasses(HINSTANCE instance);
// Unregisters the classes and frees the printer table and the editor list: 1.
int UnregisterEditorClasses();

extern "C" LRESULT CALLBACK LexaroWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The four classes.
#define LX_EDITOR_CLASS          "KV60VeveRazuDizi"
#define LX_PREVIEW_CLASS         "KV60Preview"
#define LX_PREVIEWMONITOR_CLASS  "KV60PreviewMonitor"
#define LX_PROTECTEDIT_CLASS     "KV60ProtectEdit"

// Print texts 34 to 36 of the string table.
enum : UINT { IDS_PRINT_PAGE = 34, IDS_PRINT_TITLE = 35, IDS_PRINT_ON = 36 };
extern char gPrintPageText[64];    // "Imprimir página %u de"
extern char gPrintTitleText[64];   // "'%s'"
extern char gPrintOnText[64];      // "en %s "

// Shared bitmaps of the library and the text cursor.
enum : UINT { IDB_TABGLYPH = 60, IDB_BREAKGLYPH = 65, IDC_LXTEXT = 10 };

// Editor windows alive; the shared objects live while it is above 0.
extern int gEditorCount;
extern HPALETTE gPalette332;

// The shared 256-entry 3-3-2 palette.
HPALETTE CreatePalette332();
