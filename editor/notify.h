// Notifications to the parent window, progress display and status fields.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "editor/lx_notify_codes.h"

struct EditInstance;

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
LRESULT NotifyParent(HWND window, UINT code, EditInstance* inst,
                     uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                     uint32_t d = 0, uint32_t e = 0, uint32_t f = 0);
