// The document-information dialog (template 1500): the six texts of the
// editor's document information edited and stored back, the three time
// stamps and the two version numbers shown.
#pragma once
#include <windows.h>
#include <stdint.h>

#pragma pack(push, 1)
struct DocInfoDialogData {
    HWND editor;
    HFONT font;  // the dialog's control font while it is open
};
#pragma pack(pop)
static_assert(sizeof(DocInfoDialogData) == 8, "DocInfoDialogData layout");

enum : int {
    IDD_DOCINFO = 1500,
    IDC_DOCINFO_TITLE = 1501,      // through 1506: the six editable texts
    IDC_DOCINFO_CREATED = 1507,    // through 1509: the three time stamps
    IDC_DOCINFO_VERSION = 1510,
    IDC_DOCINFO_ENGINE = 1511,
};

// Writes a time stamp of the document information ("yyyy-mm-dd-hh.mm.ss")
// by the [intl] date order, date and time separators into out (size bytes);
// an empty text for a stamp too short to hold its six numbers.
void FormatDocInfoStamp(const char* stamp, char* out, size_t size);
// The engine version as "%u.%02u%c".
void FormatEngineVersion(uint32_t version, char* out, size_t size);

extern "C" {
// 1 when the texts were stored, 0 on Cancel.
int WINAPI DocInfoDialogBox(HWND owner, DocInfoDialogData* data);
INT_PTR CALLBACK DocInfoDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
