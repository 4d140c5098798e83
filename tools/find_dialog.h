// The find, find-and-replace and replace-query dialogs (templates 700, 800
// and 900). They edit a FindDialogData record; the query dialog replaces
// and finds on in the editor window the record names.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>

#pragma pack(push, 1)
struct FindDialogData {
    char findText[128];
    char replaceText[128];
    uint16_t flags;       // LX_FIND flags: 0x02, 0x04, 0x08, 0x10, 0x20
    uint32_t mode;        // 0 find, 1 replace
    HWND editor;          // the editor the query dialog works on
    HFONT font;           // the dialog's control font while it is open
    uint16_t savedFlags;  // the flags as the query dialog found them
};
#pragma pack(pop)
static_assert(sizeof(FindDialogData) == 272, "FindDialogData layout");
static_assert(offsetof(FindDialogData, flags) == 256 && offsetof(FindDialogData, mode) == 258 &&
                  offsetof(FindDialogData, editor) == 262 && offsetof(FindDialogData, savedFlags) == 270,
              "FindDialogData offsets");

enum : int {
    IDD_FIND = 700,
    IDD_REPLACE = 800,
    IDD_REPLACEQUERY = 900,
    IDC_FIND_TEXT = 701,
    IDC_FIND_REPLACETEXT = 702,
    IDC_FIND_NOCASE = 703,
    IDC_FIND_WHOLEWORD = 704,
    IDC_FIND_FROMCARET = 705,
    IDC_FIND_BACKWARD = 706,
    IDC_FIND_FORWARD = 707,
    IDC_FIND_REPLACEALL = 708,
    IDC_QUERY_REPLACE = 901,
    IDC_QUERY_REPLACEALL = 902,
    IDC_QUERY_SKIP = 903,
    IDC_QUERY_FINDTEXT = 904,
    IDC_QUERY_REPLACETEXT = 905,
};

// Results of the find and find-and-replace dialogs.
enum : int { FindDlgCancel = 0, FindDlgFind = 1, FindDlgReplaceAll = 2 };

extern "C" {
// Dialog 700 (mode 0) or 800 (mode 1): 1 find, 2 replace all, 0 Cancel.
int WINAPI FindDialogBox(HWND owner, FindDialogData* data);
int WINAPI ReplaceDialogBox(HWND owner, FindDialogData* data);
// Dialog 900, opened on a found occurrence: replaces it, skips it or
// replaces all the rest; answers 0.
int WINAPI ReplaceQueryDialogBox(HWND owner, FindDialogData* data);
INT_PTR CALLBACK FindDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ReplaceQueryDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
