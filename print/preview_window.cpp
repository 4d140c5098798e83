// Window procedures of the preview frame and the preview monitor.  The
// preview itself is not built yet: both windows behave as plain windows.
#include "print/preview_window.h"

// TODO: the preview's page display.
extern "C" LRESULT CALLBACK LXPreviewWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// TODO: the preview monitor's page rendering.
extern "C" LRESULT CALLBACK LXPreviewMonitorWndFn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
