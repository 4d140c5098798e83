// The table of editor message rows, built from the one list in
// message_table.h, and its look-ups.
#include "editor/message_table.h"

namespace {

#define LX_ROW_ENTRY(num, name, guard, route, refusal, handler) \
    {num, guard, route, refusal, handler, #name},
const LxMessageRow kRows[] = {LX_MESSAGE_ROWS(LX_ROW_ENTRY)};
#undef LX_ROW_ENTRY

constexpr unsigned kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The list is kept in ascending order of message number, so a look-up is a
// binary search; the check below keeps it that way.
#define LX_ROW_NUMBER(num, name, guard, route, refusal, handler) num,
constexpr unsigned kNumbers[] = {LX_MESSAGE_ROWS(LX_ROW_NUMBER)};
#undef LX_ROW_NUMBER
constexpr bool RowsAscending() {
    for (unsigned i = 1; i < kRowCount; ++i)
        if (kNumbers[i - 1] >= kNumbers[i]) return false;
    return true;
}
static_assert(RowsAscending(), "message rows must be in ascending order, without repeats");

}  // namespace

const LxMessageRow* LxFindMessageRow(UINT message) {
    if (message < LX_FIRSTMESSAGE || message > LX_LASTMESSAGE) return nullptr;
    unsigned lo = 0, hi = kRowCount;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (kRows[mid].number == message) return &kRows[mid];
        if (kRows[mid].number < message) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

LxRoute LxMessageRoute(UINT message) {
    switch (message) {
    case WM_SETREDRAW: case WM_SETTEXT: case WM_GETTEXT: case WM_GETTEXTLENGTH:
    case WM_ENDSESSION: case WM_SETFONT: case WM_GETFONT: case WM_CHAR:
    case WM_HSCROLL: case WM_VSCROLL: case WM_CUT: case WM_COPY: case WM_PASTE:
    case WM_CLEAR:
        return LXR_PANE;
    default:
        break;
    }
    const LxMessageRow* row = LxFindMessageRow(message);
    return row ? (LxRoute)row->route : LXR_NONE;
}

unsigned LxMessageRowCount() { return kRowCount; }
