// Demo step: the font-colour, font and paragraph dialogs of the library, run
// as the control runs them. While each dialog is up a timer fills in what a
// person would choose, saves a picture of it (out/dlg_color.png,
// out/dlg_font.png, out/dlg_paragraph.png) and closes it; the paragraph
// dialog's choices are then applied to the sample's first paragraph.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "editor/message_table.h"
#include "host/demo/demo.h"
#include "tools/color_dialog.h"
#include "tools/font_dialog.h"
#include "tools/paragraph_dialog.h"

namespace {

HHOOK gHook = nullptr;
HWND gDialog = nullptr;
const wchar_t* gPicture = nullptr;
void (*gFill)(HWND) = nullptr;  // what the person types before the picture
UINT gClose = IDCANCEL;

void CALLBACK Shoot(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (!IsWindow(gDialog)) return;
    if (gFill) gFill(gDialog);
    char what[64];
    snprintf(what, sizeof what, "the %ls dialog", gPicture);
    wchar_t file[64];
    swprintf(file, 64, L"dlg_%ls.png", gPicture);
    SaveWindowPicture(gDialog, file, what);
    PostMessageA(gDialog, WM_COMMAND, gClose, 0);
}

LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE && !gDialog) {
        char cls[16] = {0};
        GetClassNameA((HWND)wp, cls, sizeof cls);
        if (!strcmp(cls, "#32770")) {
            gDialog = (HWND)wp;
            SetTimer(nullptr, 0, 100, Shoot);
        }
    }
    return CallNextHookEx(gHook, code, wp, lp);
}

// Arms the picture for the next dialog that comes up.
void Arm(const wchar_t* picture, void (*fill)(HWND), UINT close)
{
    gDialog = nullptr;
    gPicture = picture;
    gFill = fill;
    gClose = close;
    gHook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

void Disarm()
{
    if (gHook) UnhookWindowsHookEx(gHook);
    gHook = nullptr;
}

void FillParagraph(HWND d)
{
    SetDlgItemTextA(d, IDC_PARA_LEFT, "0,500");
    SetDlgItemTextA(d, IDC_PARA_FIRSTLINE, "0,250");
    CheckRadioButton(d, IDC_PARA_ALIGNLEFT, IDC_PARA_JUSTIFY, IDC_PARA_JUSTIFY);
    CheckRadioButton(d, IDC_PARA_SINGLE, IDC_PARA_DOUBLE, IDC_PARA_ONEHALF);
    HWND box = GetDlgItem(d, IDC_PARA_TABBOX);
    SetWindowTextA(box, "3");
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_PARA_ADD, BN_CLICKED), (LPARAM)GetDlgItem(d, IDC_PARA_ADD));
}

}  // namespace

void DemoDialogsFormat(const DemoContext& demo)
{
    auto color = reinterpret_cast<int(WINAPI*)(HWND, COLORREF*)>(
        reinterpret_cast<void*>(GetProcAddress(demo.dll, "ColorDialogBox")));
    auto font = reinterpret_cast<int(WINAPI*)(HWND, FontDialogData*)>(
        reinterpret_cast<void*>(GetProcAddress(demo.dll, "FontDialogBox")));
    auto paragraph = reinterpret_cast<int(WINAPI*)(HWND, ParagraphDialogData*)>(
        reinterpret_cast<void*>(GetProcAddress(demo.dll, "ParagraphDialogBox")));
    if (!color || !font || !paragraph) {
        printf("format dialogs: not exported\n");
        return;
    }
    // The texts of the dialogs use a comma as decimal separator, as in Spain.
    char decimal[8] = {0};
    GetProfileStringA("intl", "sDecimal", ".", decimal, sizeof decimal);
    WriteProfileStringA("intl", "sDecimal", ",");

    COLORREF chosen = 0x7F0000;
    Arm(L"color", nullptr, IDOK);
    int index = color(demo.top, &chosen);
    Disarm();
    printf("colour dialog: colour %d (0x%06lX)\n", index, (unsigned long)chosen);

    FontDialogData fd;
    memset(&fd, 0, sizeof fd);
    fd.format.size = 48;
    strcpy(fd.format.lf.lfFaceName, "Liberation Serif");
    fd.format.lf.lfWeight = FW_BOLD;
    fd.format.lf.lfItalic = 1;
    fd.format.color = 0x7F0000;
    Arm(L"font", nullptr, IDOK);
    int ok = font(demo.top, &fd);
    Disarm();
    printf("font dialog: %s, \"%s\" %u quarter points, weight %ld\n", ok ? "OK" : "cancelled",
           fd.format.lf.lfFaceName, fd.format.size, (long)fd.format.lf.lfWeight);

    SendMessageA(demo.editor, LX_GOTOLINE, 0, 0);
    ParagraphDialogData pd = {demo.editor, nullptr, nullptr, {}};
    Arm(L"paragraph", FillParagraph, IDOK);
    ok = paragraph(demo.top, &pd);
    Disarm();
    printf("paragraph dialog: %s; first paragraph alignment %ld, spacing %ld\n", ok ? "applied" : "cancelled",
           (long)SendMessageA(demo.editor, LX_GETALIGNMENT, 0, 0), (long)SendMessageA(demo.editor, LX_GETSPACING, 0, 0));
    SaveWindowPicture(demo.editor, L"dlg_paragraph_applied.png", "the sample after the paragraph dialog");

    WriteProfileStringA("intl", "sDecimal", decimal);
}
