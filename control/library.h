// Library-wide values set when the library is loaded.
#pragma once
#include <windows.h>
#include "store/shared_resources.h"   // ghLibInstance: the module of the library's resources

extern HCURSOR ghSplitHCursor;        // "SPLITH_CURSOR"
extern HCURSOR ghSplitVCursor;        // "SPLITV_CURSOR", set by the splitter pane
extern HCURSOR ghSplitXCursor;        // "SPLITX_CURSOR"
extern short gnScrollWidthLess1;      // SM_CXVSCROLL - 1

int ZIZ_LibInit(HINSTANCE instance);
int ZIZ_RegisterClasses(HINSTANCE instance);
void ZIZ_LibTerm();

// The library's own window classes, in registration order. A class whose
// window procedure is not part of this build has a null procedure and is
// not registered.
struct ZizClassRow {
    const char* name;
    WNDPROC proc;
    UINT style;
    int wndExtra;
    LPCSTR cursor;     // system cursor id, or null
    int brush;         // stock object, or -1 for none
};
extern const ZizClassRow gZizClasses[8];
