// The editor message dispatcher: every message from WM_USER up.
#pragma once
#include <windows.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct FindState;
struct ResultPair;

LRESULT LexaroMsgDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          TextStore* ts, EditInstance* inst, EditSelection* sel,
                          FindState* find, ResultPair* result);
