// Icon bar: the format tool bar above the editor, with a font name box, a
// font size box and seven button groups. Its font lists are built by the
// enumeration callbacks, which the font dialog uses as well.
#pragma once
#include <windows.h>
#include "tools/icon_bar_messages.h"

#pragma pack(push, 1)
// One face of the face list, sorted by name, each name once.
struct FaceListEntry {
    WORD type;        // font type bits as EnumFontsA reports them, ORed over repeats
    DWORD screen;     // 1 found on the screen, 0 found on the printer
    char name[32];
};
// One size of the size list of a face, sorted by lfHeight, each height once.
struct SizeListEntry {
    WORD type;
    WORD size;        // quarter points
    LOGFONTA lf;      // lfWidth 0, the script suffix appended to the face name
};
// The font lists of a bar or of the font dialog (a moveable local block).
struct FontListData {
    HGLOBAL faces;    // FaceListEntry[]
    HGLOBAL sizes;    // SizeListEntry[]
    WORD faceCount;
    WORD sizeCount;
    WORD screenRes;   // LOGPIXELSY of the screen
    WORD printerRes;  // LOGPIXELSY of the printer context, the screen's without one
    DWORD textCaps;   // TEXTCAPS of the printer context
    int current;      // current face index, -1 none
    DWORD screen;     // during enumeration: 1 while the screen is enumerated;
                      // afterwards: the current face is a screen font
};
#pragma pack(pop)
static_assert(sizeof(FaceListEntry) == 38);
static_assert(sizeof(SizeListEntry) == 64);

// The bar's per-window record.
struct IconBarData {
    HWND styleGroup, alignGroup, spacingGroup, superSubGroup, marksGroup, colorGroup, tabGroup;
    HWND nameBox, sizeBox, nameList;
    BYTE style;
    BYTE alignment;
    BYTE spacing;
    BYTE tabType;
    DWORD marks;
    DWORD arrowKey;      // set while Up or Down is held in a box
    DWORD screenFonts;   // stored by ICONBARM_REFRESHFONTS
    DWORD screenFace;    // screen flag of the current face
    HFONT boxFont;
    HDC printerIC;
    COLORREF color;
    HLOCAL fontList;     // FontListData
    CharFormatRecord format;
    DWORD updating;      // the bar is changing its own boxes: their notifications are ignored
};

// Exported enumeration callbacks; lParam is the FontListData handle.
extern "C" {
int CALLBACK EnumFuncFonts(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data);
int CALLBACK EnumFuncSizes(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data);
LRESULT CALLBACK LXIconBarWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LXIconNameComboWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LXIconNameListWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LXIconSizeComboWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}

// ---- Font lists (icon_bar_fonts.cpp), shared with the font dialog.

// Frees both lists of the record.
void FontListFree(FontListData* fl);
// Enumerates the faces of the printer context (when there is one) and the
// raster faces of the screen into a new face list; stores the resolutions and
// the printer's text capabilities. 1, or 0 when memory ran out.
int FontListFillFaces(HLOCAL list, HDC printerIC);
// Lists the sizes of a face on the screen (screen != 0) or the printer
// context. 1, or 0 when memory ran out.
int FontListFillSizes(HLOCAL list, const char* face, BOOL screen, HDC printerIC);
// Index of a face by exact name in the sorted list, -1 when absent.
int FontListFindFace(const FontListData* fl, const char* name);
// Index of a size entry with that size, -1 when absent.
int FontListFindSize(const FontListData* fl, WORD quarterPoints);
// Whether the size box lists the face's own sizes (a raster face on a
// printer that cannot scale fonts) rather than the sixteen standard sizes.
bool FontListOwnSizes(const FontListData* fl);

// ---- Sizes.

// The sixteen sizes offered for scalable faces, in points.
extern const int kStandardSizes[16];
// Quarter points from hundredths of a point, the quarter rounded at 13, 38,
// 63 and 88 hundredths.
WORD QuarterPointsFromHundredths(long hundredths);
// Quarter points of a pixel height at a resolution.
WORD QuarterPointsFromHeight(int height, int resolution);
// Reads a size text (digits, the decimal separator, at most two fraction
// digits) into quarter points; 0 for a text without digits.
WORD ReadSizeText(const char* text, char decimal);
// Whether a size is accepted (non-zero and below 128 points).
bool SizeAccepted(WORD quarterPoints);
// Writes the normal form of a size ("10", "10,5" -> "10<sep>50"); the buffer
// holds at least 16 bytes.
void WriteSizeText(WORD quarterPoints, char decimal, char* out, size_t outSize);
// The decimal separator of the profile ([intl] "sDecimal").
char ProfileDecimal();
// Converts a pixel height between two resolutions.
int ConvertHeight(int height, int fromRes, int toRes);

// Runs the colour dialog for the colour button over `owner` on `*color`.
// The colour's index, or -1 when cancelled (then *color is left as it was).
int IconBarChooseColor(HWND owner, COLORREF* color);
#ifdef KV_TEST_BUILD
// Replaces the colour dialog by a chooser of the test's own (null: the dialog).
void IconBarTestSetColorChooser(int (*chooser)(HWND, COLORREF*));
#endif
