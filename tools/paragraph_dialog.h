// The paragraph dialog (dialog 1800): indents, alignment, line spacing, tab
// stops and the default tab width of the selected paragraphs of an editor,
// applied by the dialog itself through editor messages.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

constexpr int IDD_PARAGRAPH = 1800;
enum : int {
    IDC_PARA_LEFT = 1801,        // "I&zquierdo:"
    IDC_PARA_RIGHT = 1802,       // "&Derecho:"
    IDC_PARA_FIRSTLINE = 1803,   // "&Primera línea:"
    IDC_PARA_ALIGNLEFT = 1804,
    IDC_PARA_ALIGNRIGHT = 1805,
    IDC_PARA_ALIGNCENTRE = 1806,
    IDC_PARA_JUSTIFY = 1807,
    IDC_PARA_REMOVE = 1808,      // "Eliminar"
    IDC_PARA_ADD = 1809,         // "Añadir"
    IDC_PARA_REMOVEALL = 1810,   // "Eliminar todo"
    IDC_PARA_TABLEFT = 1811,
    IDC_PARA_TABRIGHT = 1812,
    IDC_PARA_TABCENTRE = 1813,
    IDC_PARA_TABDECIMAL = 1814,
    IDC_PARA_DEFTAB = 1815,      // "T&abulación estándar:"
    IDC_PARA_TABBOX = 1816,
    IDC_PARA_SINGLE = 1817,
    IDC_PARA_ONEHALF = 1818,
    IDC_PARA_DOUBLE = 1819,
};

// The caller's record: the editor window; the rest belongs to the dialog.
#pragma pack(push, 1)
struct ParagraphDialogData {
    HWND editor;
    HFONT controlFont;
    HGLOBAL tabTable;       // kMaxDialogTabs entries of ParagraphTabEntry
    HBITMAP tabBitmaps[4];  // bitmaps 26-29: left, right, decimal, centred
};
// One tab stop of the dialog's table, in ascending position order.
struct ParagraphTabEntry {
    int32_t position;  // document units
    char text[11];     // the position in normal form
    uint8_t kind;      // 0 left, 1 right, 2 decimal, 3 centred
};
#pragma pack(pop)
static_assert(sizeof(ParagraphTabEntry) == 16, "tab table entry is 16 bytes");
static_assert(offsetof(ParagraphTabEntry, kind) == 15, "tab table entry layout");
static_assert(sizeof(ParagraphDialogData) == 28, "paragraph dialog record");

constexpr int kMaxDialogTabs = 255;
constexpr int kTabTableBytes = kMaxDialogTabs * (int)sizeof(ParagraphTabEntry);  // 4080
// The ruler list's count is one byte: with the three indents at most this
// many tab stops go with them.
constexpr int kMaxTabsWithIndents = 252;

extern "C" {
// Runs the dialog over the owner: 1 when the changes were applied, 0 when cancelled.
int WINAPI ParagraphDialogBox(HWND owner, ParagraphDialogData* data);
INT_PTR CALLBACK ParagraphDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}
