// A stand-in editor window for the dialog tests: it answers the editor's
// get messages from fields a test sets, and records every message it gets
// with a copy of the ruler list that LX_SETPARAFORMAT hands it.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <vector>
#include "editor/message_table.h"
#include "store/text_store.h"

// One logged message. The lParam is left out; the ruler lists it points to are copied separately.
struct FakeEditorMessage {
    UINT msg;
    WPARAM wParam;
};

// The window procedure finds its object through one static pointer, so only one FakeEditor may
// exist at a time; a second would take over the messages of the first.
class FakeEditor {
public:
    FakeEditor() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KvFakeEditor";
        // The class is not unregistered, so for later objects this call fails and the window is
        // made from the class already there, with the same procedure.
        RegisterClassA(&wc);
        current_ = this;
        hwnd_ = CreateWindowExA(0, "KvFakeEditor", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
    }
    ~FakeEditor() {
        DestroyWindow(hwnd_);
        current_ = nullptr;
    }
    HWND hwnd() const { return hwnd_; }

    // What the get messages answer.
    uint16_t textWidth = 6000, textHeight = 9000;
    uint16_t defTabWidth = 1500;
    int alignment = 0, spacing = 0, wordWrap = 1;
    std::vector<TabMarker> format;  // the caret paragraph's ruler list

    // What it was sent.
    std::vector<FakeEditorMessage> log;
    std::vector<std::vector<TabMarker>> received;  // one per LX_SETPARAFORMAT
    // Entry i belongs to received[i], as both grow together.
    std::vector<uint8_t> receivedCount;            // their count bytes

    std::vector<UINT> Sets() const {
        std::vector<UINT> out;
        for (const auto& m : log)
            if (m.msg != LX_GETPARAFORMAT && m.msg != LX_GETTEXTSIZE && m.msg != LX_GETALIGNMENT &&
                m.msg != LX_GETSPACING)
                out.push_back(m.msg);
        return out;
    }
    WPARAM Sent(UINT msg) const {
        // Gives the wParam of the first such message, even if later ones differ, and all bits set
        // if none was sent.
        for (const auto& m : log)
            if (m.msg == msg) return m.wParam;
        return (WPARAM)-1;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        FakeEditor* f = current_;
        // Messages below WM_USER go to the default handling and are not logged. WM_SETREDRAW is
        // the exception, so its place among the editor messages can be checked.
        if (!f || (msg < WM_USER && msg != WM_SETREDRAW)) return DefWindowProcA(hwnd, msg, wp, lp);
        f->log.push_back({msg, wp});
        switch (msg) {
        // Width in the low word, height in the high one; the cast to unsigned comes before the
        // shift so that a height of 32768 or more does not overflow an int.
        case LX_GETTEXTSIZE: return (LRESULT)((uint32_t)f->textWidth | (uint32_t)f->textHeight << 16);
        case LX_GETDEFTABWIDTH: return f->defTabWidth;
        case LX_GETALIGNMENT: return f->alignment;
        case LX_GETSPACING: return f->spacing;
        case LX_GETWORDWRAP: return f->wordWrap;
        case LX_GETPARAFORMAT: {
            auto out = (HGLOBAL*)lp;
            // A new block for each request; it is not freed here, so whoever asked has to free it.
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, RulerListBytes((uint32_t)f->format.size()));
            auto bytes = (uint8_t*)GlobalLock(h);
            // The count is a single byte, so format may hold at most 255 markers. They start at
            // byte 2, and byte 1 stays zero from GMEM_ZEROINIT.
            bytes[0] = (uint8_t)f->format.size();
            memcpy(bytes + 2, f->format.data(), f->format.size() * sizeof(TabMarker));
            GlobalUnlock(h);
            *out = h;
            return 1;
        }
        case LX_SETPARAFORMAT: {
            auto bytes = (const uint8_t*)lp;
            f->receivedCount.push_back(bytes[0]);
            auto m = (const TabMarker*)(bytes + 2);
            // The markers are copied now, because the sender may free or reuse its list once the
            // message returns.
            f->received.emplace_back(m, m + bytes[0]);
            return 1;
        }
        }
        return 0;
    }
    static inline FakeEditor* current_ = nullptr;
    HWND hwnd_ = nullptr;
};
