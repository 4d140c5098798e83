// The demo host's shared helpers.
#include "host/demo/demo.h"
#include <gdiplus.h>
#include <cstdio>
#include <cstring>

unsigned gNotifications = 0;

// The host window hears the editor's notifications; the demo counts them.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && LOWORD(wp) == kEditorId) ++gNotifications;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

std::string EditorText(HWND editor)
{
    LRESULT n = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return std::string();
    std::string text((size_t)n + 1, '\0');
    SendMessageA(editor, WM_GETTEXT, (WPARAM)text.size(), (LPARAM)&text[0]);
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

bool SavePng(HWND hwnd, const wchar_t* file)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC wdc = GetDC(hwnd);
    HBITMAP bmp = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mdc = CreateCompatibleDC(wdc);
    HGDIOBJ old = SelectObject(mdc, bmp);
    BitBlt(mdc, 0, 0, rc.right, rc.bottom, wdc, 0, 0, SRCCOPY);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    ReleaseDC(hwnd, wdc);

    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    bool ok = false;
    {
        Gdiplus::Bitmap picture(bmp, nullptr);
        CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
        ok = picture.Save(file, &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    DeleteObject(bmp);
    return ok;
}

void SaveWindowPicture(HWND hwnd, const wchar_t* file, const char* what)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    printf("picture of %s (out/%ls): %s\n", what, file, SavePng(hwnd, file) ? "saved" : "not saved");
}
