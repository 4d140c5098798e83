// The file dialogs: the directory in static 203, directories and drives in
// list 204, the files matching the pattern in list 202 (DlgDirListA), the
// name in edit 201 and the format radios 205-208; the picture dialog shows
// a preview of the chosen bitmap instead of the radios.
#include "tools/file_dialogs.h"
#include "tools/dialog_common.h"
#include "host/kvvm60.h"
#include "store/dib.h"
#include "store/shared_resources.h"
#include "print/printer_table.h"
#include <cstring>

namespace {

// Runs five file dialogs through one runner, which loads the extension strings and the two mode
// flags into the caller's record, opens the template and restores the record unless a file was
// chosen. FileInit fills the lists, FileCommand answers the controls, and Choose turns the typed
// name into a directory and file name and closes the dialog. Listing a directory also makes it the
// current one, and the bare names and patterns used afterwards depend on that. In picture mode the
// window owns a bitmap, kept as a window property. A separate reader checks a placeable metafile's
// sizes against its file.
constexpr int kNameLimit = 64;
constexpr int kDocFormats = 4, kPictureFormats = 6;
constexpr int kFirstDocExtString = 53, kFirstPictureExtString = 57;
constexpr const char* kImageProp = "IMAGE";

// This is the bound for d->format: FileInit resets an index at or above it to 0 before FormatExt
// uses the index.
int FormatCount(const FileDialogData* d) { return d->pictureMode ? kPictureFormats : kDocFormats; }

// The extension of the current format, terminated whatever the record holds.
void FormatExt(const FileDialogData* d, char out[6])
{
    // At most five characters come out of a six-byte entry, so the zero fits in out.
    // FormatPattern's result then needs at most seven of its eight bytes: "*", five characters and
    // the zero.
    const char* ext = d->pictureMode ? d->pictureExt[d->format] : d->docExt[d->format];
    size_t n = strnlen(ext, 5);
    memcpy(out, ext, n);
    out[n] = '\0';
}

// "*" and the format's extension.
void FormatPattern(const FileDialogData* d, char out[8])
{
    char ext[6];
    FormatExt(d, ext);
    out[0] = '*';
    strcpy(out + 1, ext);
}

// A name without an extension: no "." after its last "\" or ":".
bool HasExtension(const char* name)
{
    // Only the last path component counts, so a dot in a directory name is no extension: for
    // "..\README" base ends at "README" and the answer is false, while "README." has its dot and
    // gives true.
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == ':') base = p + 1;
    return strchr(base, '.') != nullptr;
}

void ShowOkButton(HWND dlg)
{
    EnableWindow(GetDlgItem(dlg, IDOK), GetWindowTextLengthA(GetDlgItem(dlg, IDC_FILE_NAME)) > 0);
}

// Lists the files matching pathPattern (a pattern, with or without a directory;
// DlgDirListA makes that directory the current one and shows it in 203),
// then the directories and drives of the current directory.
bool ListFiles(HWND dlg, const char* pathPattern)
{
    // DlgDirListA writes into the string it is given, so it works on a copy and the caller's
    // pattern stays intact.
    char buffer[MAX_PATH];
    lstrcpynA(buffer, pathPattern, sizeof buffer);
    // A path that cannot be listed ends here, before the directory list is touched. FileInit then
    // tries the bare pattern, and Choose selects the typed text for another try.
    if (!DlgDirListA(dlg, buffer, IDC_FILE_LIST, IDC_FILE_DIRTEXT, DDL_READWRITE)) return false;
    // The first call has already moved to the wanted directory, so a bare "*.*" lists the right
    // place. DDL_EXCLUSIVE keeps ordinary files out of this list.
    lstrcpynA(buffer, "*.*", sizeof buffer);
    DlgDirListA(dlg, buffer, IDC_FILE_DIRLIST, 0, DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE);
    return true;
}

// The pattern the file list shows: all files for the save dialog, else the
// format's.
void ListPattern(const FileDialogData* d, char out[8])
{
    if (d->saveMode) strcpy(out, "*.*");
    else FormatPattern(d, out);
}

void Relist(HWND dlg, const FileDialogData* d)
{
    char pattern[8];
    ListPattern(d, pattern);
    ListFiles(dlg, pattern);
}

void SelectNameAgain(HWND dlg)
{
    HWND edit = GetDlgItem(dlg, IDC_FILE_NAME);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

// ---- The picture preview.

void PreviewRect(HWND dlg, RECT* r)
{
    GetWindowRect(GetDlgItem(dlg, IDC_FILE_PREVIEWFRAME), r);
    // The frame's rectangle arrives in screen coordinates. The count of 2 converts both corners of
    // the RECT, taken as two points, to the dialog's client area.
    MapWindowPoints(nullptr, dlg, (POINT*)r, 2);
    InflateRect(r, -2, -2);
}

void DrawPreview(HWND dlg, HDC dc)
{
    RECT r;
    PreviewRect(dlg, &r);
    HGLOBAL image = (HGLOBAL)GetPropA(dlg, kImageProp);
    BITMAPINFOHEADER info = {};
    // The grey fill below serves every case in which one of these tests fails, so it also wipes a
    // picture drawn earlier when the box is cleared or a load fails.
    if (IsDlgButtonChecked(dlg, IDC_FILE_PREVIEW) == BST_CHECKED && image && GetDibInfo(image, &info) &&
        r.right > r.left && r.bottom > r.top) {
        HPALETTE palette = DibPaletteFromHandle(image);
        HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
        if (palette) RealizePalette(dc);
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        // A negative biHeight marks a top-down bitmap. The source height must be its absolute
        // value, so -200 is passed as 200.
        StretchDrawDib(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, image, 0, 0, info.biWidth,
                       info.biHeight < 0 ? -info.biHeight : info.biHeight, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        if (palette) {
            // The old palette goes back first, because a palette should not be deleted while a
            // device context still has it selected.
            SelectPalette(dc, old, FALSE);
            DeleteObject(palette);
        }
    } else {
        FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    }
}

void RedrawPreview(HWND dlg)
{
    HDC dc = GetDC(dlg);
    DrawPreview(dlg, dc);
    ReleaseDC(dlg, dc);
}

void DropImage(HWND dlg)
{
    // The window property owns the memory block. Removing the property and freeing the block
    // together leaves no stale handle for DrawPreview to find.
    if (HGLOBAL image = (HGLOBAL)RemovePropA(dlg, kImageProp)) GlobalFree(image);
}

// Loads the named file as the preview's bitmap, under the wait cursor.
void LoadPreview(HWND dlg, const char* name)
{
    // The old bitmap goes first, so a file that cannot be loaded leaves a grey preview and not the
    // previous picture.
    DropImage(dlg);
    if (IsDlgButtonChecked(dlg, IDC_FILE_PREVIEW) == BST_CHECKED && name[0]) {
        HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        if (HGLOBAL image = LoadBmpFile(name)) SetPropA(dlg, kImageProp, image);
        SetCursor(old);
    }
    RedrawPreview(dlg);
}

// ---- Opening and the commands.

void FileInit(HWND dlg, FileDialogData* d)
{
    d->font = OpenEditorDialog(dlg, d);
    if (d->format >= FormatCount(d)) d->format = 0;
    HWND edit = GetDlgItem(dlg, IDC_FILE_NAME);
    // Choose reads the same number of characters back, so nothing that can be typed here is cut
    // off there.
    SendMessageA(edit, EM_LIMITTEXT, kNameLimit, 0);
    if (d->pictureMode) {
        for (int i = 0; i < kDocFormats; ++i) ShowWindow(GetDlgItem(dlg, IDC_FILE_FORMAT0 + i), SW_HIDE);
        ShowWindow(GetDlgItem(dlg, IDC_FILE_FORMATBOX), SW_HIDE);
    } else {
        CheckRadioButton(dlg, IDC_FILE_FORMAT0, IDC_FILE_FORMAT0 + kDocFormats - 1, IDC_FILE_FORMAT0 + d->format);
    }
    // The record's directory first, when it has one that can be listed.
    char pattern[8];
    ListPattern(d, pattern);
    char pathPattern[MAX_PATH] = {};
    // The length stops at 127 even if the record's text has no terminator. With a "\", a pattern
    // of six characters and the zero, that is 135 bytes at most, well inside pathPattern.
    size_t dirLength = strnlen(d->directory, sizeof d->directory - 1);
    bool listed = false;
    if (dirLength) {
        memcpy(pathPattern, d->directory, dirLength);
        // "C:\DOCS" becomes "C:\DOCS\*.TXT". A text ending in ":" gets no "\", so "C:" gives
        // "C:*.TXT", which means the current directory of that drive and not its root.
        if (pathPattern[dirLength - 1] != '\\' && pathPattern[dirLength - 1] != ':') pathPattern[dirLength++] = '\\';
        strcpy(pathPattern + dirLength, pattern);
        listed = ListFiles(dlg, pathPattern);
    }
    // With no directory in the record, or one that cannot be listed, the dialog starts in the
    // current directory.
    if (!listed) ListFiles(dlg, pattern);
    if (d->saveMode) {
        char name[kNameLimit + 8] = {};
        memcpy(name, d->fileName, strnlen(d->fileName, sizeof d->fileName - 1));
        if (name[0] && !HasExtension(name)) {
            char ext[6];
            FormatExt(d, ext);
            strcat(name, ext);
        }
        SetWindowTextA(edit, name);
    } else {
        SetWindowTextA(edit, pattern);
    }
    SendMessageA(edit, EM_SETSEL, 0, -1);
    ShowOkButton(dlg);
    ShowEditorDialog(dlg);
    SetFocus(edit);
}

// Splits the full path at its last "\" into the record's directory (a
// root keeps its "\") and file name; false when either does not fit.
bool SplitPath(FileDialogData* d, const char* path)
{
    const char* slash = strrchr(path, '\\');
    if (!slash) return false;
    // "C:\DOCS\A.TXT" gives the directory "C:\DOCS", while "C:\A.TXT" gives "C:\", since "C:"
    // alone would mean the drive's current directory. The size test comes before the first copy,
    // so a path that does not fit leaves the record unchanged.
    size_t dirLength = (size_t)(slash - path);
    if (dirLength > 0 && path[dirLength - 1] == ':') ++dirLength;
    const char* file = slash + 1;
    // Room for the "\" the runner appends, and the terminating zero.
    if (dirLength + 2 > sizeof d->directory || strlen(file) + 1 > sizeof d->fileName || !file[0]) return false;
    memcpy(d->directory, path, dirLength);
    d->directory[dirLength] = '\0';
    strcpy(d->fileName, file);
    return true;
}

void Choose(HWND dlg, FileDialogData* d)
{
    // The edit gives at most 64 characters. The extension adds up to five and the zero one more,
    // 70 bytes of the 72 here.
    char name[kNameLimit + 8] = {};
    GetDlgItemTextA(dlg, IDC_FILE_NAME, name, kNameLimit + 1);
    if (!name[0]) return;
    // A name with wildcards is a new pattern to list, not a choice, so the dialog stays open.
    if (strpbrk(name, "*?")) {
        if (!ListFiles(dlg, name)) SelectNameAgain(dlg);
        return;
    }
    if (!HasExtension(name)) {
        char ext[6];
        FormatExt(d, ext);
        strcat(name, ext);
    }
    OFSTRUCT of = {};
    of.cBytes = sizeof of;
    // Only the save dialog may name a file that does not exist yet. The others keep the dialog
    // open with the name selected.
    if (!d->saveMode && HostVmOpenFile(name, &of, OF_EXIST) == HFILE_ERROR) {
        SelectNameAgain(dlg);
        return;
    }
    memset(&of, 0, sizeof of);
    of.cBytes = sizeof of;
    // OF_PARSE only fills in szPathName and opens nothing. SplitPath needs that full path, because
    // the typed name may be relative to the directory now listed.
    if (HostVmOpenFile(name, &of, OF_PARSE) == HFILE_ERROR || !SplitPath(d, of.szPathName)) {
        SelectNameAgain(dlg);
        return;
    }
    EndDialog(dlg, 1);
}

void FileCommand(HWND dlg, FileDialogData* d, int id, int code)
{
    char name[MAX_PATH];
    switch (id) {
    case IDC_FILE_NAME:
        if (code == EN_CHANGE) ShowOkButton(dlg);
        break;
    case IDC_FILE_LIST:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            if (DlgDirSelectExA(dlg, name, kNameLimit + 1, IDC_FILE_LIST)) break;
            SetDlgItemTextA(dlg, IDC_FILE_NAME, name);
            if (d->pictureMode) LoadPreview(dlg, name);
            if (code == LBN_DBLCLK) Choose(dlg, d);
        }
        break;
    case IDC_FILE_DIRLIST:
        // The selected entry comes back with its "\" or ":" already added, so the pattern can
        // follow directly: "DOCS\" becomes "DOCS\*.BMP". The 8 bytes held back leave room for that
        // pattern.
        if (code == LBN_DBLCLK && DlgDirSelectExA(dlg, name, sizeof name - 8, IDC_FILE_DIRLIST)) {
            char pattern[8];
            ListPattern(d, pattern);
            strcat(name, pattern);
            ListFiles(dlg, name);
        }
        break;
    case IDC_FILE_PREVIEW:
        if (code == BN_CLICKED) {
            GetDlgItemTextA(dlg, IDC_FILE_NAME, name, kNameLimit + 1);
            // A pattern in the edit names no file. The empty name makes LoadPreview drop the old
            // bitmap and paint grey.
            LoadPreview(dlg, strpbrk(name, "*?") ? "" : name);
        }
        break;
    case IDOK:
        if (IsWindowEnabled(GetDlgItem(dlg, IDOK))) Choose(dlg, d);
        break;
    case IDCANCEL:
        EndDialog(dlg, 0);
        break;
    default:
        if (id >= IDC_FILE_FORMAT0 && id < IDC_FILE_FORMAT0 + kDocFormats && code == BN_CLICKED && !d->pictureMode) {
            d->format = (uint16_t)(id - IDC_FILE_FORMAT0);
            // When saving, the typed name stays and the format only decides which extension Choose
            // adds. The other dialogs put the new pattern into the edit.
            if (!d->saveMode) {
                char pattern[8];
                FormatPattern(d, pattern);
                SetDlgItemTextA(dlg, IDC_FILE_NAME, pattern);
            }
            Relist(dlg, d);
        }
        break;
    }
}

}  // namespace

int FileDialogBox(HWND owner, FileDialogData* data, int templateId, uint32_t saveMode, uint32_t pictureMode)
{
    if (!data) return 0;
    // The copy undoes everything the dialog and the loads below write into the record. It is put
    // back for any result but 1, which includes a dialog that could not be created.
    FileDialogData copy = *data;
    for (int i = 0; i < kDocFormats; ++i)
        LoadStringA(ghLibInstance, kFirstDocExtString + i, data->docExt[i], sizeof data->docExt[i]);
    for (int i = 0; i < kPictureFormats; ++i)
        LoadStringA(ghLibInstance, kFirstPictureExtString + i, data->pictureExt[i], sizeof data->pictureExt[i]);
    data->saveMode = saveMode;
    data->pictureMode = pictureMode;
    INT_PTR r = DialogBoxParamA(ghLibInstance, MAKEINTRESOURCEA(templateId), owner, FileDlgProc, (LPARAM)data);
    if (r != 1) {
        *data = copy;
        return 0;
    }
    // SplitPath stores at most 126 characters, so the "\" and the zero still fit in the 128 bytes.
    // A root such as "C:\" already ends in "\" and stays as it is.
    size_t n = strlen(data->directory);
    if (n && data->directory[n - 1] != ':' && data->directory[n - 1] != '\\' && n + 1 < sizeof data->directory) {
        data->directory[n] = '\\';
        data->directory[n + 1] = '\0';
    }
    return 1;
}

HMETAFILE ReadPlaceableMetafile(LPCSTR fileName, PlaceableMetaHeader* header)
{
    if (!fileName || !header) return nullptr;
    OFSTRUCT of = {};
    of.cBytes = sizeof of;
    HFILE file = HostVmOpenFile(fileName, &of, OF_READ);
    if (file == HFILE_ERROR) return nullptr;
    HMETAFILE result = nullptr;
    LONG length = _llseek(file, 0, FILE_END);
    _llseek(file, 0, FILE_BEGIN);
    METAHEADER meta = {};
    constexpr LONG kHeads = (LONG)(sizeof(PlaceableMetaHeader) + sizeof(METAHEADER));
    static_assert(sizeof(METAHEADER) == 18, "metafile header");
    // The file must hold both headers, 22 + 18 = 40 bytes, before either is read. A wrong key
    // stops the reading before the second one.
    if (length >= kHeads && _lread(file, header, sizeof *header) == sizeof *header && header->key == kPlaceableMetaKey &&
        _lread(file, &meta, sizeof meta) == sizeof meta) {
        // The metafile's size in 16-bit words, trusted only when the file holds it.
        uint32_t bytes = meta.mtSize * 2u;
        // The first test rejects a size whose doubling would wrap around in 32 bits. In a file of
        // 1000 bytes, 978 follow the placeable header, so mtSize may be at most 489.
        if (meta.mtSize <= 0x7FFFFFFFu / 2 && bytes >= sizeof meta &&
            bytes <= (uint32_t)(length - (LONG)sizeof(PlaceableMetaHeader))) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
            void* bits = block ? GlobalLock(block) : nullptr;
            // Reading the METAHEADER moved the file position past it, but the metafile bits begin
            // with that header, so the read starts again at byte 22.
            if (bits && _llseek(file, sizeof(PlaceableMetaHeader), FILE_BEGIN) == (LONG)sizeof(PlaceableMetaHeader) &&
                ReadHuge(file, bits, bytes) == bytes)
                result = SetMetaFileBitsEx(bytes, (const BYTE*)bits);
            if (bits) GlobalUnlock(block);
            // SetMetaFileBitsEx makes its own copy of the data, so the block is freed whether or
            // not a handle was made.
            if (block) GlobalFree(block);
        }
    }
    _lclose(file);
    return result;
}

HDC CreateHostPrinterDC()
{
    char driver[HOSTVM_PRINTER_NAME], device[HOSTVM_PRINTER_NAME], port[HOSTVM_PRINTER_NAME];
    if (!HostVmGetPrinter(driver, device, port, nullptr)) return nullptr;
    return CreatePrinterContext(false, driver, device, port, nullptr);
}

extern "C" {

int WINAPI OpenFileDialogBox(HWND owner, FileDialogData* data) { return FileDialogBox(owner, data, IDD_OPENFILE, 0, 0); }
int WINAPI InsertFileDialogBox(HWND owner, FileDialogData* data)
{
    return FileDialogBox(owner, data, IDD_INSERTFILE, 0, 0);
}
int WINAPI SaveFileDialogBox(HWND owner, FileDialogData* data) { return FileDialogBox(owner, data, IDD_SAVEFILE, 1, 0); }
int WINAPI DeleteFileDialogBox(HWND owner, FileDialogData* data)
{
    return FileDialogBox(owner, data, IDD_DELETEFILE, 0, 0);
}
int WINAPI InsertPictureDialogBox(HWND owner, FileDialogData* data)
{
    return FileDialogBox(owner, data, IDD_INSERTPICTURE, 0, 1);
}

INT_PTR CALLBACK FileDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        FileInit(dlg, (FileDialogData*)lParam);
        // FALSE keeps the focus that FileInit has set. With TRUE the dialog manager would choose
        // the control itself.
        return FALSE;
    }
    FileDialogData* d = (FileDialogData*)GetPropA(dlg, kDialogRecordProp);
    // Messages that come before WM_INITDIALOG find no record yet and are left to the default
    // handling.
    if (!d) return FALSE;
    switch (msg) {
    case WM_PAINT:
        if (d->pictureMode) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(dlg, &ps);
            DrawPreview(dlg, dc);
            EndPaint(dlg, &ps);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        FileCommand(dlg, d, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        DropImage(dlg);
        CloseEditorDialog(dlg, &d->font);
        return FALSE;
    default:
        // The grey background; FALSE for every message not handled here.
        return DialogCtlColor(msg, wParam);
    }
}

}  // extern "C"
