// Small routines that several parts of the engine share: date and time
// stamps, decimal number texts, copying a global block, dialog helpers,
// glyph sizes and dotted pattern bitmaps for the view, counting substrings.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/paged_heap.h"

struct EditInstance;

// Buffers of the stamps hold at least this many characters.
constexpr int kStampChars = 30;

// Today's date, "yyyy-MM-dd" in locale 1031; answers the length (0 on failure).
int GetDateStamp(char* buffer);
// The current time, "hh.mm.ss" (12-hour clock) in locale 1031; the length.
int GetTimeStamp(char* buffer);
// date "-" time as one zero-terminated heap block: allocated when *handle is
// 0, else resized. 1, or 0 when a stamp is empty or memory runs out.
int MakeDateTimeString(PagedHeap* heap, BlockHandle* handle);

long TextToLong(const char* text);
char* LongToText(char* buffer, long value);
// Integer part of a decimal text; *fraction gets at most `digits` fraction
// digits, scaled to exactly `digits` places.
int16_t ParseDecimalText(const char* text, int digits, int32_t* fraction);
// integer + thousandths / 1000 with `decimals` places (0 to 9) and the
// profile's decimal separator. The buffer holds at least 32 characters.
char* FormatDecimalText(char* buffer, int32_t integer, int32_t thousandths, int decimals);
void SetDlgItemThousandths(HWND dialog, int item, int32_t value);
int32_t GetDlgItemThousandths(HWND dialog, int item);
void SetWindowThousandths(HWND window, int32_t value);
int32_t GetWindowThousandths(HWND window);
void SetWindowWhole(HWND window, int32_t value);
int32_t GetWindowWhole(HWND window);

// Copies the font of the window's first child with weight 400 to every Edit,
// Listbox and Combobox child; answers the new font (the caller deletes it) or 0.
HFONT PanelSetControlFont(HWND window);
// Sets the procedure of every Edit child; answers the last one's previous procedure.
WNDPROC SubclassEditChildren(HWND dialog, WNDPROC procedure);
// Centres the window over the owner (or the screen), never at negative
// coordinates, then shows and updates it.
void CenterWindowOver(HWND owner, HWND window);
// A new moveable block holding a copy of the whole block, or 0.
HGLOBAL CopyGlobalBlock(HGLOBAL handle);

// Width and height of the tab glyph (bitmap 60) and the line-break glyph
// (bitmap 65) of the library's resources; both 0 when the bitmap is missing.
void GetTabGlyphSize(HWND window, EditInstance* inst, uint8_t* width, uint8_t* height);
void GetBreakGlyphSize(HWND window, EditInstance* inst, uint8_t* width, uint8_t* height);
// A one-pixel-high monochrome pattern as wide as the view: black at every even
// x (2) or two pixels of every four (4). Kept as cached GDI object 0 (2) or
// 1 (4) of the instance, replacing the one held there; answers it, or 0 when
// the view has no width.
HBITMAP MakeDotPattern2(HDC dc, EditInstance* inst);
HBITMAP MakeDotPattern4(HDC dc, EditInstance* inst);
constexpr int kDotPattern2Slot = 0;
constexpr int kDotPattern4Slot = 1;

// Non-overlapping occurrences of the pattern in the text, or -1 when either
// length is 0.
int32_t CountSubstrings(const char* text, uint32_t textLength, const char* pattern, uint32_t patternLength);
