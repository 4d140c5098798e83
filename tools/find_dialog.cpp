// The find and find-and-replace dialogs edit the search of a FindDialogData
// record; the replace-query dialog then replaces occurrence after
// occurrence in the record's editor through its messages.
#include "tools/find_dialog.h"
#include "tools/dialog_common.h"
#include "editor/message_table.h"
#include "store/shared_resources.h"
#include <cstring>

namespace {

// Edits a search record in the find and replace dialogs, and steps through occurrences in the
// replace query. RunFindDialog sets the mode and opens one of two templates that share
// FindDlgProc. Option clicks go into the record's flags at once, the texts only when a search is
// started. The query works on an occurrence that is already selected in the editor: ReplaceCurrent
// overwrites it and FindNext moves to the next, until a step fails and EndQuery closes the dialog.
// ReplaceCurrent changes the flags on the way, so QueryInit saves them and EndQuery restores them.
constexpr uint16_t kFlagNoCase = 0x02, kFlagWholeWord = 0x04, kFlagFromCaret = 0x08, kFlagBackward = 0x10,
                   kFlagConfirmed = 0x20;
constexpr int kTextLimit = 127;

// Copies a record text into a terminated buffer of kTextLimit + 1 bytes:
// the caller's record need not be terminated.
void BoundedText(char* out, const char* text)
{
    // At most 127 characters are copied, so the zero lands at index 127 at the latest, the last
    // byte of the buffers that callers pass.
    size_t n = strnlen(text, kTextLimit);
    memcpy(out, text, n);
    out[n] = '\0';
}

void ShowFindButtons(HWND dlg, const FindDialogData* d)
{
    // A search needs a text, so both starting buttons follow the length of the find edit. The
    // replace-all button is touched only in mode 1.
    BOOL any = GetWindowTextLengthA(GetDlgItem(dlg, IDC_FIND_TEXT)) > 0;
    EnableWindow(GetDlgItem(dlg, IDOK), any);
    if (d->mode == 1) EnableWindow(GetDlgItem(dlg, IDC_FIND_REPLACEALL), any);
}

void FindInit(HWND dlg, FindDialogData* d)
{
    d->font = OpenEditorDialog(dlg, d);
    char text[kTextLimit + 1];
    SendDlgItemMessageA(dlg, IDC_FIND_TEXT, EM_LIMITTEXT, kTextLimit, 0);
    BoundedText(text, d->findText);
    SetDlgItemTextA(dlg, IDC_FIND_TEXT, text);
    SendDlgItemMessageA(dlg, IDC_FIND_TEXT, EM_SETSEL, 0, -1);
    if (d->mode == 1) {
        SendDlgItemMessageA(dlg, IDC_FIND_REPLACETEXT, EM_LIMITTEXT, kTextLimit, 0);
        BoundedText(text, d->replaceText);
        SetDlgItemTextA(dlg, IDC_FIND_REPLACETEXT, text);
        SendDlgItemMessageA(dlg, IDC_FIND_REPLACETEXT, EM_SETSEL, 0, -1);
    }
    CheckDlgButton(dlg, IDC_FIND_NOCASE, (d->flags & kFlagNoCase) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_FIND_WHOLEWORD, (d->flags & kFlagWholeWord) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_FIND_FROMCARET, (d->flags & kFlagFromCaret) ? BST_CHECKED : BST_UNCHECKED);
    // The two radio buttons have neighbouring ids, as the range given to CheckRadioButton
    // requires. Forward is the choice when the backward bit is clear.
    CheckRadioButton(dlg, IDC_FIND_BACKWARD, IDC_FIND_FORWARD,
                     (d->flags & kFlagBackward) ? IDC_FIND_BACKWARD : IDC_FIND_FORWARD);
    ShowFindButtons(dlg, d);
    ShowEditorDialog(dlg);
    SetFocus(GetDlgItem(dlg, IDC_FIND_TEXT));
}

void SetFlag(FindDialogData* d, uint16_t flag, bool on)
{
    if (on) d->flags |= flag;
    else d->flags &= (uint16_t)~flag;
}

void FindCommand(HWND dlg, FindDialogData* d, int id, int code)
{
    switch (id) {
    case IDC_FIND_TEXT:
        if (code == EN_CHANGE) ShowFindButtons(dlg, d);
        break;
    case IDC_FIND_NOCASE:
        SetFlag(d, kFlagNoCase, IsDlgButtonChecked(dlg, id) == BST_CHECKED);
        break;
    case IDC_FIND_WHOLEWORD:
        SetFlag(d, kFlagWholeWord, IsDlgButtonChecked(dlg, id) == BST_CHECKED);
        break;
    case IDC_FIND_FROMCARET:
        SetFlag(d, kFlagFromCaret, IsDlgButtonChecked(dlg, id) == BST_CHECKED);
        break;
    case IDC_FIND_BACKWARD:
    case IDC_FIND_FORWARD:
        // Both radio buttons end here and only the backward one is read, so one bit holds the
        // direction whichever was clicked.
        SetFlag(d, kFlagBackward, IsDlgButtonChecked(dlg, IDC_FIND_BACKWARD) == BST_CHECKED);
        break;
    case IDOK:
    case IDC_FIND_REPLACEALL:
        // Enter reaches a disabled default button too: nothing to find yet.
        if (!IsWindowEnabled(GetDlgItem(dlg, id))) break;
        GetDlgItemTextA(dlg, IDC_FIND_TEXT, d->findText, sizeof d->findText);
        // In find mode the record's replacement text is left alone.
        if (id == IDC_FIND_REPLACEALL || d->mode == 1)
            GetDlgItemTextA(dlg, IDC_FIND_REPLACETEXT, d->replaceText, sizeof d->replaceText);
        if (id == IDOK) {
            // Only OK sets this bit. Replace all leaves it as it was and is told apart by the
            // dialog's result.
            d->flags |= kFlagConfirmed;
            EndDialog(dlg, FindDlgFind);
        } else {
            EndDialog(dlg, FindDlgReplaceAll);
        }
        break;
    case IDCANCEL:
        EndDialog(dlg, FindDlgCancel);
        break;
    }
}

int RunFindDialog(HWND owner, FindDialogData* d, uint32_t mode)
{
    if (!d) return FindDlgCancel;
    d->mode = mode;
    INT_PTR r = DialogBoxParamA(ghLibInstance, MAKEINTRESOURCEA(mode == 1 ? IDD_REPLACE : IDD_FIND), owner,
                                FindDlgProc, (LPARAM)d);
    // DialogBoxParamA answers -1 when the dialog cannot be created, and callers see that as
    // Cancel.
    return r < 0 ? FindDlgCancel : (int)r;
}

// ---- The replace query.

bool EditorOf(const FindDialogData* d) { return d->editor && IsWindow(d->editor); }

// Replaces the selected occurrence: the replacement goes in at the caret
// (the start of the occurrence), and a backward search starts again where
// it began. False when the editor refused the insertion: the occurrence is
// still there, and searching on from it would find it again and again.
bool ReplaceCurrent(FindDialogData* d)
{
    HWND editor = d->editor;
    const DWORD* at = (const DWORD*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
    // Column and line are copied out before the insertion, which can move the caret. A backward
    // search needs the old position to go on from the start of the replaced text.
    DWORD column = at ? at[0] : 0, line = at ? at[1] : 0;
    char text[kTextLimit + 1];
    BoundedText(text, d->replaceText);
    if (!SendMessageA(editor, LX_INSERTTEXTATCARET, 0, (LPARAM)text)) return false;
    d->flags |= kFlagFromCaret | kFlagConfirmed;
    if (d->flags & kFlagBackward) SendMessageA(editor, LX_GOTOLINE, column, line);
    InvalidateRect(editor, nullptr, TRUE);
    UpdateWindow(editor);
    return true;
}

bool FindNext(FindDialogData* d, uint16_t flags)
{
    char text[kTextLimit + 1];
    BoundedText(text, d->findText);
    // Any answer other than 1 counts as nothing found and ends the query in every caller.
    return SendMessageA(d->editor, LX_FIND, flags, (LPARAM)text) == 1;
}

void EndQuery(HWND dlg, FindDialogData* d)
{
    // This drops the from-caret bit that ReplaceCurrent may have added and keeps the confirmed
    // one. Flags of 0x02 become 0x2A after a replacement and leave here as 0x22.
    d->flags = (uint16_t)(d->savedFlags | kFlagConfirmed);
    EndDialog(dlg, 0);
}

void QueryInit(HWND dlg, FindDialogData* d)
{
    d->font = OpenEditorDialog(dlg, d);
    // EndQuery and the skip button rely on this copy, so it has to be taken before the first
    // command.
    d->savedFlags = d->flags;
    char text[kTextLimit + 1];
    BoundedText(text, d->findText);
    SetDlgItemTextA(dlg, IDC_QUERY_FINDTEXT, text);
    BoundedText(text, d->replaceText);
    SetDlgItemTextA(dlg, IDC_QUERY_REPLACETEXT, text);
    ShowEditorDialog(dlg);
}

void QueryCommand(HWND dlg, FindDialogData* d, int id)
{
    // The editor may have been closed while the query was open. Each command then acts as Cancel,
    // so no message goes to a dead window.
    if (id != IDCANCEL && !EditorOf(d)) id = IDCANCEL;
    switch (id) {
    case IDC_QUERY_REPLACE:
        if (!ReplaceCurrent(d) || !FindNext(d, d->flags)) EndQuery(dlg, d);
        break;
    case IDC_QUERY_REPLACEALL: {
        HWND editor = d->editor;
        SendMessageA(editor, WM_SETREDRAW, FALSE, 0);
        // The tests are the whole work of the loop: replace, make sure the editor still exists,
        // find the next occurrence. The first step that fails ends it. Redrawing is off meanwhile
        // and must be switched on again below, or the editor would stay unpainted.
        while (ReplaceCurrent(d) && IsWindow(editor) && FindNext(d, d->flags)) {
        }
        if (IsWindow(editor)) {
            SendMessageA(editor, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(editor, nullptr, TRUE);
            UpdateWindow(editor);
        }
        EndQuery(dlg, d);
        break;
    }
    case IDC_QUERY_SKIP:
        // Skipping searches with the flags saved at the start, without the confirmed bit, and not
        // with those ReplaceCurrent has changed.
        if (!FindNext(d, (uint16_t)(d->savedFlags & ~kFlagConfirmed))) EndQuery(dlg, d);
        break;
    case IDCANCEL:
        EndQuery(dlg, d);
        break;
    }
}

}  // namespace

extern "C" {

int WINAPI FindDialogBox(HWND owner, FindDialogData* data) { return RunFindDialog(owner, data, 0); }
int WINAPI ReplaceDialogBox(HWND owner, FindDialogData* data) { return RunFindDialog(owner, data, 1); }

int WINAPI ReplaceQueryDialogBox(HWND owner, FindDialogData* data)
{
    if (!data) return 0;
    DialogBoxParamA(ghLibInstance, MAKEINTRESOURCEA(IDD_REPLACEQUERY), owner, ReplaceQueryDlgProc, (LPARAM)data);
    return 0;
}

INT_PTR CALLBACK FindDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        FindInit(dlg, (FindDialogData*)lParam);
        return FALSE;
    }
    FindDialogData* d = (FindDialogData*)GetPropA(dlg, kDialogRecordProp);
    if (!d) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        FindCommand(dlg, d, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        CloseEditorDialog(dlg, &d->font);
        return FALSE;
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}

INT_PTR CALLBACK ReplaceQueryDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        QueryInit(dlg, (FindDialogData*)lParam);
        // TRUE lets the dialog manager set the first focus, as QueryInit sets none. FindDlgProc
        // answers FALSE because FindInit has placed it.
        return TRUE;
    }
    FindDialogData* d = (FindDialogData*)GetPropA(dlg, kDialogRecordProp);
    if (!d) return FALSE;
    switch (msg) {
    case WM_COMMAND:
        // Enter and Esc arrive with a notification code of 0, the value of BN_CLICKED, so the keys
        // pass this test as well.
        if (HIWORD(wParam) == BN_CLICKED) QueryCommand(dlg, d, LOWORD(wParam));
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
