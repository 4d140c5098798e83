// Process-wide resources that the measuring code reads and the floors above
// provide: the module whose resources the library loads (set at start-up)
// and the two glyph bitmaps shared by all editor windows (made by the first
// editor window of the process, deleted by the last).
#pragma once
#include <windows.h>

extern HINSTANCE ghLibInstance;
extern HBITMAP gTabGlyphBitmap;
extern HBITMAP gBreakGlyphBitmap;
