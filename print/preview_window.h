// Window procedures of the preview frame and the preview monitor.
#pragma once
#include <windows.h>

extern "C" LRESULT CALLBACK LXPreviewWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK LXPreviewMonitorWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
