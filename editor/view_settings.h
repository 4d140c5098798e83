// The editor's display options that do more than flip a flag, the document
// information strings, the colour table query, the edit cursor and the
// choice of the pointer shape.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// Slots of the document information texts in the instance (the creation and
// revision times are the two date stamp blocks).
enum : unsigned {
    kDocInfoTitle = 0,
    kDocInfoSubject,
    kDocInfoOperator,
    kDocInfoAuthor,
    kDocInfoKeywords,
    kDocInfoComment,
    kDocInfoPrintTime,
};
// LX_GETDOCINFO's block: nine texts (title, subject, operator, author,
// keywords, comment, creation time, revision time, print time) as global
// memory handles the caller frees, then the revision count and the version.
constexpr unsigned kDocInfoOutSlots = 11;
// LX_SETDOCINFO's block: six text pointers, title to comment.
constexpr unsigned kDocInfoInSlots = 6;

// The input-field background colour before any is set.
constexpr COLORREF kDefaultFieldColor = RGB(0xC0, 0xC0, 0xC0);

void SetGreyBackground(HWND window, EditInstance* inst, int on);
void SetInvisibleFieldsShown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, int on);
void SetHiddenLinesShown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                         const PrinterInfo* printer, int on);
void SetDisplayOnly(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel, int on);
void SetReadOnlyCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, int on);
void SetFieldBackColor(HWND window, EditInstance* inst, COLORREF color);
// The input-field background colour: the one set, else the default.
COLORREF GetFieldBackColor(const EditInstance* inst);
// 1, or 0 when a copy could not be allocated (its slot is 0).
int GetDocInfoStrings(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t* out);
// 1, or 0 when a text could not be stored (that string is then absent).
int SetDocInfoStrings(TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* const* in);
// The colour of an index (0xFFFF: the current colour index), or -1.
COLORREF GetColorTableEntry(TextStore* ts, EditInstance* inst, uint32_t index);
// The previous cursor.
HCURSOR SetEditCursor(HWND window, EditInstance* inst, HCURSOR cursor);
// Sets the window class cursor for the pointer at (x, y), logical units.
void UpdateMouseCursor(HWND window, EditInstance* inst, int32_t x, int32_t y);
// LX_SETFILLCHAR: the paragraph-mark character, also in the document's last
// line; 0 and nothing changed for a control character or 0x7F.
int SetParaMarkChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint8_t mark);
// LX_SETBACKBITMAP: a copy of the bitmap (0: none) behind the text.
void SetBackBitmap(HWND window, EditInstance* inst, HBITMAP bitmap);
// Deletes the GDI objects the view settings made (the field brush, the
// background bitmap copy, the snapshot, the scroll tip of a thumb still
// dragged): at the window's destruction.
void ReleaseViewObjects(EditInstance* inst);
