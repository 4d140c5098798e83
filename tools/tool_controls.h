// Window procedures of the tool controls, registered by the library start-up
// and exported by name.
#pragma once
#include <windows.h>

extern "C" {
LRESULT CALLBACK Button3WndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PaneWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK RulerWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StatusWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}
