// The editor message dispatcher.
#include "editor/dispatcher.h"

// TODO: find the message's row, apply its guard and run its handler.
LRESULT LexaroMsgDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          TextStore* ts, EditInstance* inst, EditSelection* sel,
                          FindState* find, ResultPair* result) {
    (void)window; (void)message; (void)wParam; (void)lParam;
    (void)ts; (void)inst; (void)sel; (void)find; (void)result;
    return 0;
}
