// Demo step: the icon bar above an editor holding the sample. The host window
// relays between them as the control does: the bar's choices go to the
// editor, the editor's caret formats come back to the bar. A word is
// formatted from the bar (a face, a size, italic, centred), the caret is moved
// into other text and the bar follows; a picture of bar and editor is saved.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "editor/message_table.h"
#include "host/demo/demo.h"
#include "store/lx_notify_codes.h"
#include "tools/button_messages.h"
#include "tools/icon_bar_messages.h"

namespace {

constexpr int kBarId = 3240;
// Each stays null until its CreateWindowExA call has returned, and RelayProc relays nothing until
// both are set: commands sent while the editor is being created go to DefWindowProcA.
HWND gBar = nullptr, gEditor = nullptr;

// The relay of the control between its icon bar and its editor.
LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_COMMAND || !gBar || !gEditor) return DefWindowProcA(hwnd, msg, wp, lp);
    CharFormatRecord rec = {};
    WORD code = HIWORD(wp);
    if ((HWND)lp == gEditor) {
        switch (code) {
        case LXN_PARAFORMATCHANGED:
            SendMessageA(gBar, ICONBARM_SETALIGNMENT, (BYTE)SendMessageA(gEditor, LX_GETALIGNMENT, 0, 0), 0);
            break;
        case LXN_SPACINGCHANGED:
            SendMessageA(gBar, ICONBARM_SETSPACING, (BYTE)SendMessageA(gEditor, LX_GETSPACING, 0, 0), 0);
            break;
        case LXN_CHARFORMATCHANGED:
            SendMessageA(gBar, ICONBARM_SETSTYLE, (BYTE)SendMessageA(gEditor, LX_GETTEXTSTYLE, 0, 0), 0);
            SendMessageA(gBar, ICONBARM_SETCOLOR, 0, SendMessageA(gEditor, LX_GETCOLOR, (WPARAM)-1, 0));
            break;
        case LXN_FONTSCHANGED: {
            // A screen font is read with its own message and handed to the bar with 0, the other
            // kind with 1.
            bool screen = SendMessageA(gEditor, LX_GETFONTEXTRA, (WPARAM)-1, 0) != 0;
            SendMessageA(gEditor, screen ? LX_GETSCREENCHARFORMAT : LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&rec);
            SendMessageA(gBar, ICONBARM_SETFONT, screen ? 0 : 1, (LPARAM)&rec);
            break;
        }
        case LXN_FONTCHANGED:
            SendMessageA(gEditor, LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&rec);
            SendMessageA(gBar, ICONBARM_SETSIZE, rec.size, 0);
            break;
        default:
            break;
        }
        return 0;
    }
    if ((HWND)lp != gBar) return 0;
    bool screen = SendMessageA(gBar, ICONBARM_ISSCREENFONT, 0, 0) != 0;
    switch (code) {
    case ICONBARN_STYLE:
        // One message carries both style and colour. Here -1 fills the place of the colour, and in
        // the colour case 0xFF fills that of the style, since the bar reports a change of only one
        // of them.
        SendMessageA(gEditor, LX_SETFONTFAMILY, SendMessageA(gBar, ICONBARM_GETSTYLE, 0, 0), -1);
        break;
    case ICONBARN_ALIGNMENT:
        SendMessageA(gEditor, LX_SETALIGNMENT, SendMessageA(gBar, ICONBARM_GETALIGNMENT, 0, 0), 0);
        break;
    case ICONBARN_SPACING:
        SendMessageA(gEditor, LX_SETSPACING, SendMessageA(gBar, ICONBARM_GETSPACING, 0, 0), 0);
        break;
    case ICONBARN_COLOR:
        SendMessageA(gEditor, LX_SETFONTFAMILY, 0xFF, SendMessageA(gBar, ICONBARM_GETCOLOR, 0, 0));
        break;
    case ICONBARN_FONTNAME:
    case ICONBARN_FONTSIZE:
        SendMessageA(gBar, ICONBARM_GETFONT, 0, (LPARAM)&rec);
        // 0x40 goes with a chosen face and 0x80 with a chosen size; bit 0 is set when the bar is
        // not on a screen font. A face picked then gives 0x41, a size picked on a screen font
        // 0x80.
        SendMessageA(gEditor, LX_SETCHARFORMAT, (code == ICONBARN_FONTNAME ? 0x40 : 0x80) | (screen ? 0 : 1),
                     (LPARAM)&rec);
        break;
    default:
        break;
    }
    // Whatever the bar reported, the keyboard goes back to the text, so that typing continues
    // there.
    SetFocus(gEditor);
    return 0;
}

// A click on button `index` of a one-row group, where the group lays it out.
void ClickButton(int id, int index, int count, int faceWidth)
{
    HWND group = GetDlgItem(gBar, id);
    RECT c;
    GetClientRect(group, &c);
    int gap = (c.right - count * faceWidth) / (count + 1);
    LPARAM at = MAKELPARAM(gap + index * (faceWidth + gap) + faceWidth / 2, c.bottom / 2);
    SendMessageA(group, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(group, WM_LBUTTONUP, 0, at);
}

// CB_SETCURSEL changes the box without notifying its parent, so the bar is sent the CBN_SELCHANGE
// that a person's choice would have caused.
void ChooseItem(int id, int index)
{
    HWND box = GetDlgItem(gBar, id);
    SendMessageA(box, CB_SETCURSEL, index, 0);
    SendMessageA(gBar, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box);
}

// Reads the bar alone and never the editor, so the printed line shows what the relay has brought
// across.
void PrintBar(const char* when)
{
    char face[64] = {}, size[16] = {};
    GetWindowTextA(GetDlgItem(gBar, ICONBAR_ID_NAMEBOX), face, sizeof face);
    GetWindowTextA(GetDlgItem(gBar, ICONBAR_ID_SIZEBOX), size, sizeof size);
    static const char* const kAlign[4] = {"left", "right", "centred", "justified"};
    LRESULT style = SendMessageA(gBar, ICONBARM_GETSTYLE, 0, 0);
    LRESULT align = SendMessageA(gBar, ICONBARM_GETALIGNMENT, 0, 0);
    printf("  bar %s: \"%s\" %s pt%s%s, %s\n", when, face, size, (style & ICONBAR_BOLD) ? ", bold" : "",
           (style & ICONBAR_ITALIC) ? ", italic" : "", align >= 0 && align < 4 ? kAlign[align] : "?");
}

}  // namespace

void DemoIconBar(const DemoContext& demo)
{
    if (!demo.sample) return;
    HINSTANCE self = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RelayProc;
    wc.hInstance = self;
    wc.lpszClassName = "KvDemoIconBarHost";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "icon bar", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 820,
                                460, nullptr, nullptr, self, nullptr);
    RECT rc;
    GetClientRect(host, &rc);
    gBar = CreateWindowExA(0, "KV60IconBar", "", 0x54000000, 0, 0, rc.right, 32, host, (HMENU)(INT_PTR)kBarId, self,
                           nullptr);
    if (!gBar) {
        printf("icon bar: not built\n");
        DestroyWindow(host);
        return;
    }
    gEditor = CreateWindowExA(0, "KV60VeveRazuDizi", "", 0x52000300 | WS_VSCROLL, 0, 32, rc.right + 1,
                              rc.bottom - 32 + 1, host, (HMENU)(INT_PTR)kEditorId, self, nullptr);
    ShowWindow(host, SW_SHOWNORMAL);
    SendMessageA(gEditor, LX_SETWORDWRAP, 1, 0);
    LRESULT loaded = SendMessageA(gEditor, LX_LOADRTFFILE, 0, (LPARAM)demo.sample);
    printf("icon bar above an editor with the sample (%s)\n", loaded ? "loaded" : "not loaded");
    SendMessageA(gEditor, LX_GOTOLINE, 0, 0);
    Pump();
    PrintBar("at the start");

    // Only the width is wanted, for ClickButton: a button's face is taken as the glyph plus 3, so
    // a glyph of 16 gives 19. If the bitmap does not load, glyph stays zeroed and face is 3.
    BITMAP glyph = {};
    HBITMAP b = LoadBitmapA(demo.dll, MAKEINTRESOURCEA(1));
    if (b) {
        GetObjectA(b, sizeof glyph, &glyph);
        DeleteObject(b);
    }
    int face = glyph.bmWidth + 3;

    // The first line's first word: another face, 16 points, italic, centred.
    SendMessageA(gEditor, LX_SELECTWORD, 0, 0);
    HWND names = GetDlgItem(gBar, ICONBAR_ID_NAMEBOX);
    LRESULT serif = SendMessageA(names, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Liberation Serif");
    // CB_FINDSTRINGEXACT gives -1 when the face is not in the list; that result, and item 0 too,
    // fall back to item 1.
    ChooseItem(ICONBAR_ID_NAMEBOX, serif > 0 ? (int)serif : 1);
    ChooseItem(ICONBAR_ID_SIZEBOX, 6);   // 16
    ClickButton(ICONBAR_ID_STYLE, 1, 4, face);
    ClickButton(ICONBAR_ID_ALIGNMENT, 1, 4, face);
    CharFormatRecord f = {};
    SendMessageA(gEditor, LX_GOTOLINE, 1, 0);
    SendMessageA(gEditor, LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&f);
    // Sizes are held in quarter points: 64 prints as 16.00 and 42 as 10.50.
    printf("  the word formatted from the bar: \"%s\" %u.%02u pt, style 0x%02lX, alignment %ld\n",
           f.lf.lfFaceName, f.size / 4, (f.size % 4) * 25, (long)SendMessageA(gEditor, LX_GETTEXTSTYLE, 0, 0),
           (long)(SendMessageA(gEditor, LX_GETALIGNMENT, 0, 0) & 0xFF));
    PrintBar("on that word");
    SendMessageA(gEditor, LX_GOTOLINE, 2, 3);
    Pump();
    PrintBar("on line 4");
    SendMessageA(gEditor, LX_GOTOLINE, 2, 0);
    Pump();
    PrintBar("back on the word");
    SaveWindowPicture(host, L"iconbar.png", "the icon bar above the sample");
    // The bar and the editor are destroyed with their parent, so both handles are cleared next and
    // RelayProc stops relaying.
    DestroyWindow(host);
    gBar = gEditor = nullptr;
}
