// Character formats: the set-format command with its walk over the runs of
// the selection, the printer-side and screen-side format queries, and the
// small font queries and the base font taken from a font handle.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/font_table.h"
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// Kind bits of a format mask; the low four bits are the device selector.
enum : uint32_t {
    CFM_SIZE = 0x80,
    CFM_FACE = 0x40,
    CFM_COLOR = 0x20,
    CFM_STYLE = 0x10,
    CFM_KINDS = 0xF0,
    CFM_DEVICE = 0x0F,
};

// Caret item kinds from this one up are input fields that a format set
// without a selection lays out again.
constexpr uint16_t kFieldCaretKindFirst = 10;

// An entry argument of the queries at or above this value names the current
// font.
constexpr uint32_t kCurrentFontEntry = 0xFFFF;

// LX_SETCHARFORMAT: the parts of the format the mask names become the
// insertion format and, with a selection, the format of every selected run.
// 1 done, 0 refused or failed.
int SetCharFormat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint32_t mask, const CharFormat* format);
// Applies the format to every run of the selection's first range. 1, or 0
// when a line failed.
int ApplyCharFormatRange(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, uint32_t mask, const CharFormat* format);
// Applies the format to the runs of one line between two columns, merging
// neighbours that became equal, and brings the line's height and the
// document height up to date. 1, or 0 when a font could not be had.
int ApplyCharFormatLine(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, BlockRef line,
                        uint16_t from, uint16_t to, uint32_t mask, const CharFormat* format);
// The new font index, style bits and colour index of one run or object.
// Uses the insertion font and style as scratch; the caller restores them.
// 1, or 0 when the font could not be had.
int ApplyCharFormatRun(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t mask,
                       const CharFormat* format, int16_t* font, uint8_t* style, uint8_t* color);

// The format of a font-table entry as the printer renders it (the face the
// printer delivers), with the colour of the insertion format. 1, or 0 for a
// bad entry.
int GetPrinterCharFormat(TextStore* ts, EditInstance* inst, uint32_t entry, CharFormat* out);
// The same as the screen shows it.
int GetScreenCharFormat(TextStore* ts, EditInstance* inst, uint32_t entry, CharFormat* out);
// A new font from the screen (half 0) or printer (half 1) LOGFONT of the
// entry; the caller deletes it. 0 for a bad entry or half.
HFONT CreateEntryFont(TextStore* ts, EditInstance* inst, uint32_t entry, uint32_t half);
// The entry's screen-font-unadjusted word; 0 when the editor does not keep
// unadjusted screen fonts or the entry is bad.
uint32_t GetFontEntryExtra(TextStore* ts, EditInstance* inst, uint32_t entry);
// The document's base font (entry 0) rewritten from the font's LOGFONT and
// made the insertion format; with a selection the selected text takes it.
// Flags bit 0: the font's height is in printer pixels.
void SetFontFromHandle(HWND window, TextStore* ts, EditInstance* inst, FontTable* fonts, EditSelection* sel,
                       const PrinterInfo* printer, HFONT font, int repaint, uint32_t flags);
