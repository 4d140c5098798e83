// Demo step: the further editor dialogs, each run from kvrtc60.dll on the
// sample as a client would. While a dialog is up, a timer saves a picture of
// it (out/dlg_*.png) and answers it as a person would: colours clicked, a
// word typed for the find, every occurrence replaced through the query, a
// name typed into the save dialog; the others are cancelled.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "editor/message_table.h"
#include "host/demo/demo.h"
#include "tools/background_dialog.h"
#include "tools/docformat_dialog.h"
#include "tools/docinfo_dialog.h"
#include "tools/file_dialogs.h"
#include "tools/find_dialog.h"

namespace {

// OnTick waits until the active window bears this caption, saves the picture, then calls answer.
// It works through a pointer, so a Shot has to outlive the Run call it is given to.
struct Shot {
    const char* caption;
    const wchar_t* file;  // no picture when null
    void (*answer)(HWND dlg);
    const Shot* next;     // a later stage on the same dialog, or null
};

// Posted, not sent: OnTick returns first and the dialog's own message loop handles the click
// afterwards, so a dialog that closes on it does so outside the timer callback.
void Post(HWND dlg, int id) { PostMessageA(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
// The queue keeps the order: focus to the control, its old text selected, then the characters, the
// first of which replaces that selection. The cast to BYTE keeps a character above 0x7F from being
// sign-extended.
void Type(HWND dlg, int id, const char* text)
{
    HWND c = GetDlgItem(dlg, id);
    PostMessageA(dlg, WM_NEXTDLGCTL, (WPARAM)c, TRUE);
    PostMessageA(c, EM_SETSEL, 0, -1);
    for (const char* p = text; *p; ++p) PostMessageA(c, WM_CHAR, (BYTE)*p, 1);
}
void Enter(HWND dlg, int id)
{
    PostMessageA(GetDlgItem(dlg, id), WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(GetDlgItem(dlg, id), WM_KEYUP, VK_RETURN, 0xC0000001);
}
void Cancel(HWND dlg) { Post(dlg, IDCANCEL); }

// The dialog now up and what to do with it; the timer takes its picture on
// the tick after it appeared, then answers it.
const Shot* gShot = nullptr;
HWND gSeen = nullptr;
int gTicks = 0;

// Called from the message loop of the dialog that is up, which dispatches the thread's timer
// messages. Windows gives out WM_TIMER only when no posted message is waiting, so what an answer
// posts is handled before the next tick.
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dlg = GetActiveWindow();
    char caption[64] = {};
    if (dlg) GetWindowTextA(dlg, caption, sizeof caption);
    if (!gShot || !dlg || strcmp(caption, gShot->caption)) {
        // At 40 ms a tick, 200 ticks without a match are about 8 seconds. The count also runs once
        // the last stage is used up, so a dialog that its answer did not close is cancelled as
        // well.
        if (++gTicks > 200 && dlg) PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);  // never hang the demo
        return;
    }
    if (dlg != gSeen) {
        gSeen = dlg;
        return;
    }
    gTicks = 0;
    const Shot* shot = gShot;
    // Moved on before the picture and the answer, so that a tick arriving while either of them
    // dispatches messages cannot repeat this stage.
    gShot = shot->next;
    gSeen = nullptr;
    if (shot->file) {
        char what[96];
        snprintf(what, sizeof what, "the dialog \"%s\"", shot->caption);
        SaveWindowPicture(dlg, shot->file, what);
    }
    shot->answer(dlg);
}

// A small picture for the picture dialog's preview: coloured bands.
bool WriteSampleBitmap(const char* name)
{
    // A row of 96 pixels takes 288 bytes, already the multiple of four that the bitmap format
    // demands, so no padding is written.
    const int w = 96, h = 64, row = w * 3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = row * h;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    static const COLORREF bands[4] = {RGB(200, 30, 30), RGB(240, 200, 40), RGB(40, 160, 60), RGB(40, 80, 200)};
    std::string bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four vertical bands, shifted by one in the second half of the rows: x = 50, y = 40
            // gives 2 + 1 = 3, the blue; x = 95, y = 63 gives 4, which wraps to 0, the red. With a
            // positive height, y = 0 is the bottom row.
            COLORREF c = bands[(x * 4 / w + y * 2 / h) % 4];
            bits += (char)GetBValue(c);
            bits += (char)GetGValue(c);
            bits += (char)GetRValue(c);
        }
    FILE* f = fopen(name, "wb");
    if (!f) return false;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(bits.data(), 1, bits.size(), f);
    return fclose(f) == 0;
}

// The compiler cannot check that the export named by runner takes an R, so name and record type
// must be matched by hand at each call. The script is set before fn, which blocks while the dialog
// is up; -1 means the export was not found.
template <class R>
int Run(HMODULE dll, const char* runner, HWND owner, R* record, const Shot* shot)
{
    auto fn = reinterpret_cast<int(WINAPI*)(HWND, R*)>(reinterpret_cast<void*>(GetProcAddress(dll, runner)));
    if (!fn) {
        printf("%s: not exported\n", runner);
        return -1;
    }
    gShot = shot;
    gSeen = nullptr;
    gTicks = 0;
    return fn(owner, record);
}

}  // namespace

void DemoDialogsMore(const DemoContext& demo)
{
    HWND owner = demo.top, editor = demo.editor;
    UINT_PTR timer = SetTimer(nullptr, 0, 40, OnTick);

    static const Shot bk = {"Color del fondo", L"dlg_bkcolor.png", [](HWND dlg) {
        PostMessageA(GetDlgItem(dlg, IDC_BKCOLOR_TEXT), LB_SETCURSEL, 6, 0);
        // LB_SETCURSEL sends no notification by itself, so the dialog is told of the new selection
        // as if the list had reported it.
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_BKCOLOR_TEXT, LBN_SELCHANGE), (LPARAM)GetDlgItem(dlg, IDC_BKCOLOR_TEXT));
        Post(dlg, IDOK);
    }, nullptr};
    BkColorDialogData colours = {0xFFFFFF, 0xC0C0C0};
    int r = Run(demo.dll, "BkColorDialogBox", owner, &colours, &bk);
    printf("background colours: %d, text background 0x%06lX\n", r, (unsigned long)colours.textBack);

    static const Shot format = {"Formato del documento", L"dlg_docformat.png", Cancel, nullptr};
    DocFormatDialogData page = {};
    page.editor = editor;
    r = Run(demo.dll, "DocFormatDialogBox", owner, &page, &format);
    printf("document format: %d (page %u x %u, margins %u %u %u %u)\n", r, page.pageWidth, page.pageHeight, page.left,
           page.top, page.right, page.bottom);

    static const Shot info = {"Datos del documento", L"dlg_docinfo.png", Cancel, nullptr};
    DocInfoDialogData about = {editor, nullptr};
    r = Run(demo.dll, "DocInfoDialogBox", owner, &about, &info);
    printf("document information: %d\n", r);

    FindDialogData find;
    // One record serves the find, the replace and the query dialog, so each starts with the texts
    // and flags the one before left in it.
    memset(&find, 0, sizeof find);
    find.editor = editor;
    static const Shot findShot = {"Buscar", L"dlg_find.png", [](HWND dlg) {
        Type(dlg, IDC_FIND_TEXT, "Norte");
        Enter(dlg, IDC_FIND_TEXT);
    }, nullptr};
    r = Run(demo.dll, "FindDialogBox", owner, &find, &findShot);
    LRESULT found = r == 1 ? SendMessageA(editor, LX_FIND, find.flags, (LPARAM)find.findText) : 0;
    printf("find \"%s\": dialog %d, found %ld\n", find.findText, r, (long)found);

    static const Shot replaceShot = {"Buscar y reemplazar", L"dlg_replace.png", [](HWND dlg) {
        Type(dlg, IDC_FIND_TEXT, "Sur");
        Type(dlg, IDC_FIND_REPLACETEXT, "SUR");
        Post(dlg, IDOK);
    }, nullptr};
    static const Shot queryShot = {"Reemplazar", L"dlg_replacequery.png",
                                   [](HWND dlg) { Post(dlg, IDC_QUERY_REPLACEALL); }, nullptr};
    r = Run(demo.dll, "ReplaceDialogBox", owner, &find, &replaceShot);
    // The query comes up only once the editor has found an occurrence. The else branch also covers
    // a replace dialog that was not confirmed; r is 1 there only when the search itself failed.
    if (r == 1 && SendMessageA(editor, LX_FIND, find.flags, (LPARAM)find.findText) == 1) {
        Run(demo.dll, "ReplaceQueryDialogBox", owner, &find, &queryShot);
        LRESULT again = SendMessageA(editor, LX_FIND, 0x20, (LPARAM)"Sur");
        printf("replace \"Sur\" by \"SUR\" through the query: \"Sur\" %s\n", again == 1 ? "still there" : "all replaced");
    } else {
        printf("replace: dialog %d, nothing found\n", r);
    }

    // The file dialogs list through the current directory: the demo's is
    // given back afterwards.
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    struct FileRun {
        const char* runner;
        Shot shot;
    };
    // The picture dialog first previews the demo's bitmap, then its picture is taken.
    static const Shot pictureShown = {"Insertar imagen", L"dlg_picture.png", Cancel, nullptr};
    const bool bitmap = WriteSampleBitmap("muestra.bmp");
    const FileRun files[] = {
        {"OpenFileDialogBox", {"Abrir archivo", L"dlg_open.png", Cancel, nullptr}},
        {"InsertFileDialogBox", {"Insertar archivo", L"dlg_insert.png", Cancel, nullptr}},
        {"SaveFileDialogBox", {"Guardar archivo", L"dlg_save.png", [](HWND dlg) {
             Type(dlg, IDC_FILE_NAME, "copia");
             Enter(dlg, IDC_FILE_NAME);
         }, nullptr}},
        {"DeleteFileDialogBox", {"Eliminar archivo", L"dlg_delete.png", Cancel, nullptr}},
        {"InsertPictureDialogBox", {"Insertar imagen", nullptr, [](HWND dlg) {
             Post(dlg, IDC_FILE_PREVIEW);
             HWND list = GetDlgItem(dlg, IDC_FILE_LIST);
             PostMessageA(list, LB_SETCURSEL, 0, 0);
             PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), (LPARAM)list);
         }, &pictureShown}},
    };
    for (const FileRun& f : files) {
        FileDialogData d;
        memset(&d, 0, sizeof d);
        if (strlen(cwd) < sizeof d.directory) strcpy(d.directory, cwd);  // else the dialog lists the current one
        d.format = 3;
        if (!strcmp(f.runner, "InsertPictureDialogBox")) d.format = 0;  // the bitmaps
        if (!strcmp(f.runner, "SaveFileDialogBox")) strcpy(d.fileName, "muestra");
        r = Run(demo.dll, f.runner, owner, &d, &f.shot);
        // Undone after each dialog, because muestra.bmp is a relative name: the next listing and
        // the final delete depend on the current directory.
        SetCurrentDirectoryA(cwd);
        if (r == 1) printf("%s: chose %s%s\n", f.shot.caption, d.directory, d.fileName);
        else printf("%s: %d\n", f.shot.caption, r);
    }
    if (bitmap) DeleteFileA("muestra.bmp");
    KillTimer(nullptr, timer);
}
