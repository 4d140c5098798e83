// The document-format dialog (template 1100): page size, the four margins
// and the default tab width of an editor, in measurement fields.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>

// Lengths in document units.
#pragma pack(push, 1)
struct DocFormatDialogData {
    HWND editor;
    HFONT font;  // the dialog's control font while it is open
    uint16_t pageWidth, pageHeight;
    uint16_t top, left, bottom, right;
    uint16_t defaultTab;
};
#pragma pack(pop)
static_assert(sizeof(DocFormatDialogData) == 22, "DocFormatDialogData layout");
static_assert(offsetof(DocFormatDialogData, pageWidth) == 8 && offsetof(DocFormatDialogData, defaultTab) == 20,
              "DocFormatDialogData offsets");

enum : int {
    IDD_DOCFORMAT = 1100,
    IDC_DOCFORMAT_WIDTH = 1101,
    IDC_DOCFORMAT_HEIGHT = 1102,
    IDC_DOCFORMAT_TOP = 1103,
    IDC_DOCFORMAT_LEFT = 1104,
    IDC_DOCFORMAT_BOTTOM = 1105,
    IDC_DOCFORMAT_RIGHT = 1106,
    IDC_DOCFORMAT_PRINTER = 1107,
    IDC_DOCFORMAT_TAB = 1108,
};

// Texts of the refusals: margins that leave no text area, a length beyond
// 16 bits.
enum : int { IDS_DOCFORMAT_NOTEXTAREA = 63, IDS_DOCFORMAT_RANGE = 64 };

extern "C" {
// 1 when the settings were applied to the record's editor, 0 on Cancel.
int WINAPI DocFormatDialogBox(HWND owner, DocFormatDialogData* data);
INT_PTR CALLBACK DocFormatDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
