// Demo step: the three paragraphs typed with real keys, in their order (the
// key-down translated into its character, Return ending each paragraph), a
// word selected with a double click and a range with a drag of the mouse,
// and a picture put into the text and selected; pictures of each are saved.
#include <windows.h>
#include <cstdio>
#include "editor/message_table.h"
#include "host/demo/demo.h"
#include "store/lx_notify_codes.h"

namespace {

LPARAM KeyData(UINT vk, bool up) {
    LPARAM l = 1 | (LPARAM)(MapVirtualKeyA(vk, 0) << 16);
    if (up) l |= (LPARAM)0xC0000000;
    return l;
}

void SetShift(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

// One key pressed and released, each message translated and dispatched as
// the host's message loop does.
void Press(HWND editor, UINT vk) {
    PostMessageA(editor, WM_KEYDOWN, vk, KeyData(vk, false));
    Pump();
    PostMessageA(editor, WM_KEYUP, vk, KeyData(vk, true));
    Pump();
}

// A text typed key by key. A character that has no key on this keyboard
// layout (the accented letters on a US layout) arrives as the character
// message an input method would send.
void Type(HWND editor, const char* text) {
    for (const char* p = text; *p; ++p) {
        SHORT scan = VkKeyScanA(*p);
        if (scan == -1 || (scan & 0x600)) {
            PostMessageA(editor, WM_CHAR, (BYTE)*p, 1);
            Pump();
            continue;
        }
        bool shift = (scan & 0x100) != 0;
        if (shift) SetShift(true);
        Press(editor, LOBYTE(scan));
        if (shift) SetShift(false);
    }
}

// The window point of a column on a line: the caret's place there.
POINT PointAt(HWND editor, unsigned column, unsigned line) {
    SendMessageA(editor, LX_GOTOLINE, column, line);
    POINT p = {0, 0};
    GetCaretPos(&p);
    p.x += 1;  // the caret stands one pixel left of the boundary
    p.y += 2;
    return p;
}

void Button(DWORD flags) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

HBITMAP MakeBadge(int w, int h) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    for (int y = 0; y < h; ++y) {
        HBRUSH band = CreateSolidBrush(RGB(40 + y * 3, 90 + y * 2, 200 - y * 2));
        RECT r = {0, y, w, y + 1};
        FillRect(mem, &r, band);
        DeleteObject(band);
    }
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(255, 255, 255));
    TextOutA(mem, 6, h / 2 - 8, "Kelvra", 6);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return b;
}

}  // namespace

void DemoInput(const DemoContext& demo) {
    HWND editor = demo.editor;
    SetFocus(editor);
    Pump();
    const char* const paragraphs[] = {
        "Escrito en la demo: cada car\xe1" "cter llega al editor como una pulsaci\xf3n de tecla, "
        "y el editor ajusta el p\xe1rrafo al ancho de la p\xe1gina mientras se escribe.",
        "Un segundo p\xe1rrafo, m\xe1s corto.",
        "El tercero comprueba que las l\xedneas largas se parten por las palabras y no por las letras, "
        "tal como las medir\xed" "a la impresora.",
    };
    for (size_t i = 0; i < sizeof paragraphs / sizeof paragraphs[0]; ++i) {
        if (i) Press(editor, VK_RETURN);
        Type(editor, paragraphs[i]);
    }
    char text[8192] = {};
    LRESULT len = SendMessageA(editor, WM_GETTEXT, sizeof text, (LPARAM)text);
    printf("typed with keys: %ld bytes, %ld lines\n", (long)len,
           (long)SendMessageA(editor, LX_GETLINECOUNT, 0, 0));
    SaveWindowPicture(editor, L"typed.png", "the typed text");

    // A word: a double click reports it, and the host answers by selecting it.
    POINT word = PointAt(editor, 5, 0);
    PostMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(word.x, word.y));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(word.x, word.y));
    PostMessageA(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(word.x, word.y));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(word.x, word.y));
    Pump();
    SendMessageA(editor, LX_SELECTWORD, 0, 0);
    printf("a word selected with a double click: %s\n", SendMessageA(editor, LX_HASSELECTION, 0, 0) ? "yes" : "no");
    SaveWindowPicture(editor, L"word.png", "the selected word");

    // A range: the button held down and dragged over two lines.
    POINT from = PointAt(editor, 3, 1), to = PointAt(editor, 12, 2);
    POINT screen = from;
    ClientToScreen(editor, &screen);
    SetCursorPos(screen.x, screen.y);
    Pump();
    Button(MOUSEEVENTF_LEFTDOWN);
    Pump();
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    Button(MOUSEEVENTF_LEFTUP);
    Pump();
    printf("a range selected with a drag: %s\n", SendMessageA(editor, LX_HASSELECTION, 0, 0) ? "yes" : "no");
    SaveWindowPicture(editor, L"range.png", "the selected range");

    // A picture in the text, then selected: its frame and handles show.
    Press(editor, VK_END);
    HBITMAP badge = MakeBadge(96, 40);
    LRESULT in = SendMessageA(editor, LX_INSERTPICTUREHANDLE, (WPARAM)badge, 0);
    DeleteObject(badge);
    printf("picture inserted: %s\n", in ? "yes" : "no");
    Press(editor, VK_END);
    SaveWindowPicture(editor, L"picture.png", "the picture in the text");
    Press(editor, VK_LEFT);
    SaveWindowPicture(editor, L"picture_frame.png", "the selected picture with its frame");
}
