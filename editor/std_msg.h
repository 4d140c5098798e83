// The editor's handling of the standard window messages (below WM_USER).
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;

// `handle` is the address of the instance handle, so that WM_CREATE can set
// it and WM_NCDESTROY clear it.
LRESULT LexaroStdMsgProc(HGLOBAL* handle, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         TextStore* ts, EditInstance* inst, EditSelection* sel);

struct PagedHeap;
// The text length WM_GETTEXTLENGTH answers.
uint32_t ForAllLinesStd(TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Copies the document's text into the buffer (terminated, never past
// `size` bytes); the count WM_GETTEXT answers.
uint32_t ForAllLinesWait(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint32_t size, char* buffer);
