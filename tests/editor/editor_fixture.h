// Helpers of the editor window tests: making an editor under a recording
// parent and looking at its instance between messages.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "tests/common/recorder.h"

inline HWND MakeEditor(HWND parent, DWORD style = 0, HINSTANCE module = nullptr, UINT id = kEditorId,
                       void* createData = nullptr) {
    return CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200,
                           parent, (HMENU)(UINT_PTR)id, module ? module : GetModuleHandleA(nullptr),
                           createData);
}

// The editor's instance, locked for the life of the view (as a message would).
class InstanceView {
public:
    explicit InstanceView(HWND editor) : handle_((HGLOBAL)GetWindowLongPtrA(editor, 0)) {
        inst_ = handle_ ? (EditInstance*)GlobalLock(handle_) : nullptr;
    }
    ~InstanceView() { if (inst_) GlobalUnlock(handle_); }
    InstanceView(const InstanceView&) = delete;
    InstanceView& operator=(const InstanceView&) = delete;
    EditInstance* operator->() const { return inst_; }
    EditInstance* get() const { return inst_; }
    HGLOBAL handle() const { return handle_; }
private:
    HGLOBAL handle_;
    EditInstance* inst_;
};

// Locks still held on a block (GlobalFlags' lock count).
inline UINT LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }

// A 32-bit memory context of a given size, to give the editor as its output
// context or to paint into, and read back pixel by pixel.
struct MemorySurface {
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    MemorySurface(int w, int h) : width(w), height(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = (uint32_t*)p;
        old = SelectObject(dc, bitmap);
    }
    ~MemorySurface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;
    void Fill(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r = {0, 0, width, height};
        FillRect(dc, &r, b);
        DeleteObject(b);
        GdiFlush();
    }
    COLORREF At(int x, int y) const {
        GdiFlush();
        uint32_t v = bits[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Pixels of the rectangle darker than mid grey.
    int Dark(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                COLORREF c = At(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100) ++n;
            }
        return n;
    }
};

// The top-left width x height pixels of a context, as 0x00RRGGBB values.
inline std::vector<uint32_t> GrabPixels(HDC from, int width, int height) {
    MemorySurface copy(width, height);
    BitBlt(copy.dc, 0, 0, width, height, from, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> px(copy.bits, copy.bits + width * height);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
}

// The number of pixels in which two grabs differ.
inline int PixelDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}
