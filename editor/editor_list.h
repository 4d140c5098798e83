// The process-wide list of editor windows: every editor adds itself when it is
// created and removes itself when it is destroyed.
#pragma once
#include <windows.h>

bool EditorListCreate();
void EditorListDestroy();
bool EditorListAdd(HWND window);
void EditorListRemove(HWND window);
int EditorListCount();
// A malloc'd copy of the list (free it), or null when there is no list or it
// cannot be copied; *count receives the number of windows.
HWND* EditorListCopy(int* count);
