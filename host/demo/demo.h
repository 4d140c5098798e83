// The demo host's shared helpers: the host window, the message pump and the
// pictures it saves of what the editor paints.  Each step of the demo lives
// in a file of its own (demo_<topic>.cpp) and is called once from main.
#pragma once
#include <windows.h>
#include <string>

constexpr int kEditorId = 3232;

struct DemoContext {
    HMODULE dll;
    HWND top;           // the host window
    HWND editor;        // the editor on it
    const char* sample; // the bundled sample document, or null
};

// Notifications the host window heard from the editor.
extern unsigned gNotifications;
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Runs what is waiting in the queue.
void Pump();
// Copies the window's client area into a DIB section and writes it as PNG.
bool SavePng(HWND hwnd, const wchar_t* file);
// Repaints the window and its children at once and saves the picture;
// prints what was saved under `what`.
void SaveWindowPicture(HWND hwnd, const wchar_t* file, const char* what);
// The editor's whole text as WM_GETTEXT gives it.
std::string EditorText(HWND editor);

// The demo's steps, one file each.
void DemoInput(const DemoContext& demo);  // keys, mouse selections, a picture
void DemoParagraphs(const DemoContext& demo);  // the sample's tab columns measured, a word found
void DemoPrint(const DemoContext& demo);  // the sample printed, a picture of each page
void DemoExport(const DemoContext& demo);  // the sample saved as RTF and loaded back
void DemoNative(const DemoContext& demo);  // the sample saved as .LXD and loaded back
void DemoFields(const DemoContext& demo);  // two input fields of a form filled in the field editor
void DemoUndo(const DemoContext& demo);  // the typed text edited with keys, then every step undone
void DemoIconBar(const DemoContext& demo);  // the icon bar above the sample, formatting a word and following the caret
void DemoDialogsFormat(const DemoContext& demo);  // the colour, font and paragraph dialogs, a picture of each
void DemoDialogsMore(const DemoContext& demo);  // the further editor dialogs, a picture of each
void DemoPreview(const DemoContext& demo);  // the print preview of the sample, a picture
void DemoClipboardOwner(const DemoContext& demo);  // the sample copied, painted in a clipboard viewer
void DemoClipboard(const DemoContext& demo);  // a sentence cut, pasted elsewhere, both undone
