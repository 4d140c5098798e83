// The font dialog (dialog 600, "Reemplazar fuente"): face, size, bold,
// italic, underline, strike-out and colour of a character format, with a sample.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "tools/char_format.h"

constexpr int IDD_FONT = 600;
enum : int {
    IDC_FONT_BOLD = 601,       // "&Negrita"
    IDC_FONT_NAME = 603,
    IDC_FONT_ITALIC = 604,     // "&Cursiva"
    IDC_FONT_SAMPLE = 605,
    IDC_FONT_SIZE = 606,
    IDC_FONT_STRIKE = 607,     // "Tac&hado"
    IDC_FONT_UNDERLINE = 608,  // "&Subrayado"
    IDC_FONT_SCREEN = 609,     // "F&uentes de pantalla"
    IDC_FONT_COLOR = 610,
};
// The sample text: the letters and a few accented characters.
constexpr int IDS_FONT_SAMPLE = 51;

// Supplied by the caller and changed in place: the format, then the
// dialog's own fields, then two flags the caller reads after OK.
#pragma pack(push, 1)
struct FontDialogData {
    CharFormatRecord format;
    HANDLE fontLists;        // the face and size lists of the dialog
    HFONT controlFont;
    HBITMAP faceIcons[6];    // bitmaps 20-25
    uint32_t screenFont;     // in and out: the current face is a screen font
    uint32_t screenFonts;    // in and out: the screen's raster fonts are listed
};
#pragma pack(pop)
static_assert(sizeof(FontDialogData) == 106, "FontDialogData is 106 bytes");
static_assert(offsetof(FontDialogData, screenFont) == 98, "FontDialogData layout");

// A typed size is taken when it is not 0 and below this many points.
constexpr int kFontDialogMaxPoints = 127;

extern "C" {
// Runs the dialog over the owner: 1 OK, 0 Cancel. The record holds the
// edited format in both cases; the caller applies it only after OK.
int WINAPI FontDialogBox(HWND owner, FontDialogData* data);
INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}
