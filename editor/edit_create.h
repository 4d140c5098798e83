// The editor's creation.
#pragma once
#include <windows.h>

struct EditInstance;

// The editor's part of WM_CREATE: makes the instance (window word 0 and
// *handle), attaches to the printer table and sets up the empty document.
// 1, or 0 after notifying LXN_DOCINITFAILED.
int EditCreate(HWND window, HGLOBAL* handle, WPARAM wParam, const CREATESTRUCTA* create);
