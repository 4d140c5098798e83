// Stand-ins for the editing commands that are not in the editor yet. Each
// answers as refused and changes nothing, so that the keys and the mouse
// that call them can be wired now: copy and paste.
#include "commands/clipboard.h"

int CopySelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, HGLOBAL*,
                  HGLOBAL*, HGLOBAL*, HBITMAP*, HGLOBAL*, HGLOBAL*, int) {
    return 0;
}
int ClipboardPaste(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) { return 0; }
