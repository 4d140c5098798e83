// Routines that every editor dialog of the library shares: the modal run, the
// opening and closing of the dialog procedure (the caller's record, the
// non-bold control font, the placing over the owner), the light grey
// background, the owner-drawn combo boxes' item height, the
// three-decimal measurement texts, the quarter-point size texts, the list of
// sixteen colours and the printer information context of the profile.
#pragma once
#include <windows.h>
#include <stdint.h>

// The window property under which a dialog keeps its caller's record.
constexpr const char* kDialogRecordProp = "LOPARAM";

// The opening and closing every editor dialog procedure shares.
// At WM_INITDIALOG, before the dialog's own setup: keeps `record` under
// kDialogRecordProp and answers the control font of SetDialogControlFont,
// which the dialog keeps until WM_DESTROY.
HFONT OpenEditorDialog(HWND dialog, void* record);
// At WM_INITDIALOG, after the dialog's own setup: FitDialogOnScreen over the
// dialog's owner.
void ShowEditorDialog(HWND dialog);
// At WM_DESTROY: deletes the control font in *font (and clears it), then
// removes the record property.
void CloseEditorDialog(HWND dialog, HFONT* font);

// Runs the library's dialog `resource` modally over `owner` with `record` as
// its WM_INITDIALOG parameter; 1 when it ended with 1 (OK), else 0.
int RunOkDialog(HWND owner, int resource, DLGPROC proc, void* record);

// WM_MEASUREITEM of a dialog's owner-drawn combo box `id`: the item height
// from the dialog base units (the edit field 2 pixels less than the base,
// the list items 3 less). FALSE for any other control.
INT_PTR MeasureDialogComboItem(MEASUREITEMSTRUCT* item, UINT id);

// Centres the dialog over the owner's window rectangle (the whole screen when
// that is empty), moves it left or up so that it ends inside the screen but
// never to a negative coordinate, then shows and updates it.
void FitDialogOnScreen(HWND owner, HWND dialog);

// Makes a copy of the font of the dialog's first child with weight 400 and
// gives it to every Edit, Listbox and Combobox child. Answers the font (the
// dialog deletes it at WM_DESTROY), or 0 when none could be made.
HFONT SetDialogControlFont(HWND dialog);

// The light grey background of the dialogs and their static texts: for
// WM_CTLCOLORDLG and WM_CTLCOLORSTATIC (and the buttons' WM_CTLCOLORBTN) the
// brush a dialog procedure answers, the device context's background set to
// the same grey; 0 (FALSE, not handled) for every other message, so that a
// dialog procedure may answer it for every message it does not handle.
INT_PTR DialogCtlColor(UINT msg, WPARAM wParam);

// The locale's decimal separator ([intl] "sDecimal", its first character).
char DialogDecimalSeparator();

// A buffer for a measurement or size text holds this many characters.
constexpr int kMeasureTextChars = 32;
// At most this many characters of a field are read as a measurement.
constexpr int kMeasureFieldChars = 29;

// A length in document units as value div 1000, the separator and exactly
// three digits ("1,500", "-0,250"). Writes at most `size` characters with the
// terminator; answers the length.
int FormatMeasure(int32_t value, char* out, int size);
// Reads a measurement text: "-" and the digits kept, split at the first
// separator, at most three fraction digits scaled to thousandths; whole × 1000
// + fraction, negative when a "-" was seen. Values beyond the 32-bit range
// are held at its ends.
int32_t ParseMeasure(const char* text);
void SetDlgItemMeasure(HWND dialog, int id, int32_t value);
int32_t GetDlgItemMeasure(HWND dialog, int id);
// Reads the field and writes it back in normal form; answers the value.
// With `positive` a negative value is written (and answered) without its sign.
int32_t NormalizeDlgItemMeasure(HWND dialog, int id, bool positive = false);

// A font size in quarter points as "%ld" of the whole points, or with the
// separator and 25, 50 or 75 for the quarter ("12,5" for 50 with ",").
int FormatQuarterPoints(int32_t quarters, char* out, int size);
// The same with the separator given.
int FormatQuarterPointsWith(int32_t quarters, char separator, char* out, int size);
// Reads a size text: digits collected, the first separator splits whole and
// fraction (two fraction digits at most, scaled to hundredths); the quarter
// is rounded at 13, 38, 63 and 88 hundredths. Answers quarter points.
int32_t ParseQuarterPoints(const char* text);
// The same with the separator given.
int32_t ParseQuarterPointsWith(const char* text, char separator);
// Quarter points from hundredths of a point, rounded as above.
int32_t HundredthsToQuarterPoints(int32_t hundredths);

// The colour list: an owner-drawn multi-column list box of sixteen items in
// two rows of eight, the colours below as item data in this order.
constexpr int kDialogColorCount = 16;
extern const COLORREF kDialogColors[kDialogColorCount];
// Narrows the list to a multiple of 8 pixels, sets its column width (width
// div 8) and item height (height div 2), and adds the sixteen colours.
void FillColorList(HWND list);
// The index of the colour in the list, or -1.
int FindColorItem(HWND list, COLORREF color);
// Paints one item: filled with its colour and outlined black, one pixel
// smaller at right and bottom; a selected item gets a white rectangle one
// pixel inside and, unless the colour is black, a black one inside that.
void DrawColorItem(const DRAWITEMSTRUCT* item);

// The printer information context of the profile's printer ([windows]
// "device" split at commas into device, driver and port), or 0 when the
// profile names none or the context cannot be made. The caller deletes it.
HDC CreateProfilePrinterIC();
