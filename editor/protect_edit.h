// Window procedure of the in-place field editor's class.
#pragma once
#include <windows.h>

extern "C" LRESULT CALLBACK ProtectEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
