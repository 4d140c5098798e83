// Notifications to the parent window.
#include "editor/notify.h"

LRESULT NotifyParent(HWND window, UINT code, EditInstance* inst,
                     uint32_t a, uint32_t b, uint32_t c,
                     uint32_t d, uint32_t e, uint32_t f) {
    (void)inst; (void)a; (void)b; (void)c; (void)d; (void)e; (void)f;
    if (code == LXN_NEVERSENT) return 0;
    HWND parent = GetParent(window);
    if (!parent) return 0;
    UINT id = (UINT)(GetWindowLongPtrA(window, GWLP_ID) & 0xFFFF);
    return SendMessageA(parent, WM_COMMAND, (WPARAM)(id | (code << 16)), (LPARAM)window);
}
