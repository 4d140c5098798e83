// Stand-ins for the editing commands that are not in the editor yet. Each
// answers as refused and changes nothing, so that the keys and the mouse
// that call them can be wired now: putting blocks on the clipboard.
#include "commands/clipboard.h"

void SetClipboardBlocks(HWND, EditInstance*, HGLOBAL, HGLOBAL, HGLOBAL, HBITMAP, HGLOBAL, HGLOBAL) {}
