// The editor's handling of the standard window messages (below WM_USER).
#pragma once
#include <windows.h>

struct TextStore;
struct EditInstance;
struct EditSelection;

// `handle` is the address of the instance handle, so that WM_CREATE can set
// it and WM_NCDESTROY clear it.
LRESULT LexaroStdMsgProc(HGLOBAL* handle, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         TextStore* ts, EditInstance* inst, EditSelection* sel);
