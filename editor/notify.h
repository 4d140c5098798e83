// Notifications to the parent window, progress display and status fields.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/lx_notify_codes.h"
#include "store/view_link.h"

struct EditInstance;
struct TextStore;
struct PagedHeap;
struct TextLine;

// Sends WM_COMMAND (control id | code << 16, editor window) to the parent of
// `window`, after storing the code's payload words in `inst` (may be null).
// Answers the parent's result, or 0 when the notification was held or
// suppressed.  Payload words by code:
//   16: a=percent;  24, 25: a=handle;  28: a=position, b=visible width, c=change;
//   30, 35, 64-82, 91: a=message word, b=message long;  36, 40: a=position;
//   37, 39: a=range;  41: a=width;  44: a=ruler data address;
//   46: a=position, b=extra, c=amount;  50: a=text (const char*), b=length;
//   57: a=run kind, b=handle, c=text length, d=item type;
//   59, 84: a=handle, b=text length, c=extra;  70, 88: a=page count.
// The parent may destroy the editor while it handles the notification: a
// caller that goes on using `inst` afterwards checks EditorStillAlive first.
LRESULT NotifyParent(HWND window, UINT code, EditInstance* inst,
                     uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                     uint32_t d = 0, uint32_t e = 0, uint32_t f = 0);

// How many notifications have gone to a parent so far: a parent may change
// or draw on the editor while it handles one.
uint32_t NotificationsSent();

// Window word 0 of the editor: its instance handle, or 0.
HGLOBAL EditorInstanceHandle(HWND window);
// True while the window exists and word 0 still names `handle`.
bool EditorStillAlive(HWND window, HGLOBAL handle);
// An editor's window word 0 (its instance) was set or cleared, or an RTF
// filter window is being destroyed: a new generation of the library's
// windows starts.
void EditorWordChanged();
// The generation of the library's windows: while it stays the same, no
// editor with an instance and no RTF filter window has gone.
uint32_t LibraryWindowGeneration();

// Sends the notifications held while redraw was off.
void FlushNotifications(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// Sends the ruler data of `line`'s paragraph with notification 44.
void NotifyRulerData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                     TextLine* line);

// Sends the ruler data of the caret line's paragraph with notification 44.
void NotifyCaretRulerData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);

void ProgressBegin(HWND window, EditInstance* inst, ProgressState* ps, UINT stringId);
void ProgressUpdate(HWND window, EditInstance* inst, ProgressState* ps, UINT percent);
void ProgressEnd(HWND window, EditInstance* inst, ProgressState* ps);
void UpdateStatusFields(HWND window, EditInstance* inst);

// Hooks run at the end of view updates and after each painted line: empty.
void NoOpHook(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
void NoOpHook2(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
               void* line, int32_t y);
