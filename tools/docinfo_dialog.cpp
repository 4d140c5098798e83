// The document-information dialog: LX_GETDOCINFO fills it, LX_SETDOCINFO
// takes the six edited texts back.
#include "tools/docinfo_dialog.h"
#include "tools/dialog_common.h"
#include "editor/message_table.h"
#include "store/shared_resources.h"
#include <cstdio>
#include <cstring>

namespace {

// Shows a document's information and sends the edited texts back. The editor fills an array of
// eleven 32-bit values: six text blocks, three time stamps and two plain numbers. The dialog owns
// the received blocks and frees them once shown; on OK it builds new blocks for the six texts,
// lends them to the editor for one message and frees them as well. The stamp and version
// formatters work on caller buffers and touch no window.
constexpr int kInfoBlocks = 9, kInfoTexts = 6;

// The profile's first character of [intl] `key`, or `fallback`.
char ProfileChar(const char* key, char fallback)
{
    char text[8] = {};
    GetProfileStringA("intl", key, "", text, sizeof text);
    return text[0] ? text[0] : fallback;
}

bool StampNumber(const char* stamp, int at, int digits, unsigned* out)
{
    unsigned v = 0;
    // Stops at the first character that is no digit and leaves *out unset. The caller must make
    // sure that the stamp reaches at + digits.
    for (int i = 0; i < digits; ++i) {
        char c = stamp[at + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (unsigned)(c - '0');
    }
    *out = v;
    return true;
}

void DocInfoInit(HWND dlg, DocInfoDialogData* d)
{
    d->font = OpenEditorDialog(dlg, d);
    // Starts as zeros, so without a live editor no block is locked or freed and both numbers are
    // 0.
    uint32_t info[kInfoBlocks + 2] = {};
    if (d->editor && IsWindow(d->editor)) SendMessageA(d->editor, LX_GETDOCINFO, 0, (LPARAM)info);
    for (int i = 0; i < kInfoBlocks; ++i) {
        HGLOBAL block = (HGLOBAL)(uintptr_t)info[i];
        const char* text = block ? (const char*)GlobalLock(block) : nullptr;
        // A block that cannot be locked leaves its field alone; the loop further down still frees
        // it.
        if (!text) continue;
        if (i < kInfoTexts) {
            // The control ids must run consecutively in the order of the blocks, here from the
            // title and below from the creation stamp.
            SetDlgItemTextA(dlg, IDC_DOCINFO_TITLE + i, text);
        } else {
            char shown[64];
            // A stamp that cannot be read gives an empty text, which clears the field.
            FormatDocInfoStamp(text, shown, sizeof shown);
            SetDlgItemTextA(dlg, IDC_DOCINFO_CREATED + (i - kInfoTexts), shown);
        }
        GlobalUnlock(block);
    }
    // All nine blocks are the dialog's to free.
    for (int i = 0; i < kInfoBlocks; ++i)
        if (info[i]) GlobalFree((HGLOBAL)(uintptr_t)info[i]);
    char number[32];
    snprintf(number, sizeof number, "%lu", (unsigned long)info[kInfoBlocks]);
    SetDlgItemTextA(dlg, IDC_DOCINFO_VERSION, number);
    FormatEngineVersion(info[kInfoBlocks + 1], number, sizeof number);
    SetDlgItemTextA(dlg, IDC_DOCINFO_ENGINE, number);
    ShowEditorDialog(dlg);
}

// Copies the six texts into blocks of their own and stores them: 1, or 0
// when a block cannot be made (nothing is stored then, so that no text is
// removed for want of memory).
int DocInfoStore(HWND dlg, DocInfoDialogData* d)
{
    HGLOBAL blocks[kInfoTexts] = {};
    const char* texts[kInfoTexts] = {};
    bool ok = true;
    for (int i = 0; i < kInfoTexts && ok; ++i) {
        HWND edit = GetDlgItem(dlg, IDC_DOCINFO_TITLE + i);
        int n = GetWindowTextLengthA(edit);
        // The extra byte holds the terminator and keeps the request for an empty field above zero
        // bytes, for which GlobalAlloc would give a discarded block.
        blocks[i] = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)n + 1);
        char* p = blocks[i] ? (char*)GlobalLock(blocks[i]) : nullptr;
        // On a failed lock the block is already in the array while its text is still null, which
        // tells the clean-up to free it without unlocking.
        if (!p) {
            ok = false;
            break;
        }
        GetWindowTextA(edit, p, n + 1);
        p[n] = '\0';
        texts[i] = p;
    }
    int stored = 0;
    // The editor gets pointers into blocks that are unlocked and freed right after, so they are
    // valid only until SendMessage returns.
    if (ok && d->editor && IsWindow(d->editor))
        stored = SendMessageA(d->editor, LX_SETDOCINFO, 0, (LPARAM)texts) ? 1 : 0;
    for (int i = 0; i < kInfoTexts; ++i) {
        if (!blocks[i]) continue;
        if (texts[i]) GlobalUnlock(blocks[i]);
        GlobalFree(blocks[i]);
    }
    return stored;
}

}  // namespace

void FormatDocInfoStamp(const char* stamp, char* out, size_t size)
{
    if (!out || size == 0) return;
    out[0] = '\0';
    // Nineteen characters are needed because the seconds occupy positions 17 and 18. Longer texts
    // pass, and what follows is ignored.
    if (!stamp || strnlen(stamp, 20) < 19) return;
    unsigned year, month, day, hour, minute, second;
    // Only the digit positions are read; the characters between them may be anything. "1996-05-07
    // 14:03:09" gives year 1996, month 5, day 7.
    if (!StampNumber(stamp, 0, 4, &year) || !StampNumber(stamp, 5, 2, &month) || !StampNumber(stamp, 8, 2, &day) ||
        !StampNumber(stamp, 11, 2, &hour) || !StampNumber(stamp, 14, 2, &minute) ||
        !StampNumber(stamp, 17, 2, &second))
        return;
    // 0 puts the month first and 2 the year; any other value, like the default 1, puts the day
    // first, as in "07/05/1996 14:03:09".
    const int order = GetProfileIntA("intl", "iDate", 1);
    const char ds = ProfileChar("sDate", '/'), ts = ProfileChar("sTime", ':');
    int n;
    if (order == 0) n = snprintf(out, size, "%02u%c%02u%c%u", month, ds, day, ds, year);
    else if (order == 2) n = snprintf(out, size, "%u%c%02u%c%02u", year, ds, month, ds, day);
    else n = snprintf(out, size, "%02u%c%02u%c%u", day, ds, month, ds, year);
    // When the date alone fills the buffer, the time is left out; otherwise it is appended over
    // the date's terminator.
    if (n < 0 || (size_t)n >= size) return;
    snprintf(out + n, size - (size_t)n, " %02u%c%02u%c%02u", hour, ts, minute, ts, second);
}

void FormatEngineVersion(uint32_t version, char* out, size_t size)
{
    if (!out || size == 0) return;
    // The high word is the major number, the next byte the minor and the lowest byte a character:
    // 0x00020A62 gives "2.10b".
    snprintf(out, size, "%u.%02u%c", (unsigned)(version >> 16), (unsigned)((version >> 8) & 0xFF),
             (char)(version & 0xFF));
}

extern "C" {

int WINAPI DocInfoDialogBox(HWND owner, DocInfoDialogData* data)
{
    if (!data) return 0;
    return RunOkDialog(owner, IDD_DOCINFO, DocInfoDlgProc, data);
}

INT_PTR CALLBACK DocInfoDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        DocInfoInit(dlg, (DocInfoDialogData*)lParam);
        return TRUE;
    }
    DocInfoDialogData* d = (DocInfoDialogData*)GetPropA(dlg, kDialogRecordProp);
    if (!d) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        // The store's answer becomes the dialog's result, so the dialog closes even when nothing
        // was stored, with the same 0 as Cancel.
        if (LOWORD(wParam) == IDOK) EndDialog(dlg, DocInfoStore(dlg, d));
        else if (LOWORD(wParam) == IDCANCEL) EndDialog(dlg, 0);
        return TRUE;
    case WM_DESTROY:
        CloseEditorDialog(dlg, &d->font);
        return FALSE;
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}

}  // extern "C"
