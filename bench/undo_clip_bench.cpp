// Undo and the clipboard blocks: 10,000 characters typed in the middle of a
// 5 MB document and undone in one go, beside Wine's RichEdit 2.0 EM_UNDO of
// the same 10,000 characters in the same text (put in as one replacement);
// and a 1 MB selection copied into its blocks and pasted into
// another editor, beside the peer's WM_COPY and WM_PASTE, in the same run.
//   scripts/bench undo_clip_bench
#include <windows.h>
#include <richedit.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "bench/bench_util.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"

namespace {

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void Figure(const char* name, double value, const char* unit) {
    printf("%s %.3f %s\n", name, value, unit);
    fflush(stdout);
}

// Deterministic paragraphs of words, CR LF between them.
std::string Text(size_t size) {
    static const char* kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "editor",
                                   "paragraph", "line", "width", "printer", "caret", "format", "style"};
    uint32_t state = 4711;
    std::string t;
    t.reserve(size + 256);
    while (t.size() < size) {
        uint32_t words = 8 + (state >> 16) % 12;
        for (uint32_t i = 0; i < words; ++i) {
            state = state * 1103515245u + 12345u;
            if (i) t += ' ';
            t += kWords[(state >> 16) % 16];
        }
        t += "\r\n";
    }
    return t;
}

std::string Typed() {
    std::string typed;
    const char* words = "typed words in the middle ";
    while (typed.size() < 10000) typed += words;
    typed.resize(10000);
    return typed;
}

HWND Editor(HWND parent, HINSTANCE self, UINT id) {
    // Undo on, drawing as in a window; word wrap off keeps the typed text on
    // its line, so that it is one typing action.
    HWND e = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | 0x0200, 0, 0, 600, 400, parent,
                             (HMENU)(UINT_PTR)id, self, nullptr);
    if (e) SendMessageA(e, LX_SETWORDWRAP, 0, 0);
    return e;
}

}  // namespace

int main() {
    HINSTANCE self = GetModuleHandleA(nullptr);
    ZIZ_LibInit(self);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = self;
    wc.lpszClassName = "UndoBenchParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "UndoBenchParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  self, nullptr);
    bool haveRichEdit = LoadLibraryA("riched20.dll") != nullptr;
    const std::string big = Text(5u << 20);
    const std::string typed = Typed();

    // 1. Typing undone in one go.
    {
        HWND editor = Editor(parent, self, 3232);
        double l0 = Now();
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)big.c_str());
        LRESULT lines = SendMessageA(editor, LX_GETLINECOUNT, 0, 0);
        Figure("editor_5mb_set_text_time", (Now() - l0) * 1000.0, "ms");
        SendMessageA(editor, LX_CLEARUNDO, 0, 0);
        LRESULT before = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
        SendMessageA(editor, LX_GOTOLINE, 3, (LPARAM)(lines / 2));
        double t0 = Now();
        for (char c : typed) SendMessageA(editor, WM_CHAR, (WPARAM)(uint8_t)c, 0);
        double typing = Now() - t0;
        LRESULT type = SendMessageA(editor, LX_GETUNDOTYPE, 0, 0);
        LRESULT second = SendMessageA(editor, LX_GETUNDOTYPE, 1, 0);
        t0 = Now();
        LRESULT undone = SendMessageA(editor, LX_UNDO, 0, 0);
        double undo = Now() - t0;
        LRESULT length = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
        Figure("editor_5mb_typing_10000_time", typing * 1000.0, "ms");
        Figure("editor_5mb_typing_actions_one", type == 0 && second == -1 ? 1 : 0, "-");
        Figure("editor_5mb_undo_10000_time", undo * 1000.0, "ms");
        Figure("editor_5mb_undo_result", (double)undone, "-");
        Figure("editor_5mb_undo_length_back", length == before ? 1 : 0, "-");
        DestroyWindow(editor);
    }
    if (haveRichEdit) {
        HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent, nullptr,
                                    self, nullptr);
        SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
        double l0 = Now();
        SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)big.c_str());
        Figure("richedit20_5mb_set_text_time", (Now() - l0) * 1000.0, "ms");
        SendMessageA(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        LRESULT middle = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0) / 2;
        SendMessageA(edit, EM_SETSEL, middle, middle);
        // The peer's keystrokes on a 5 MB text take seconds each under Wine:
        // the 10,000 characters go in as one undoable replacement, which its
        // EM_UNDO takes back in one go as the editor's undo does.
        double t0 = Now();
        SendMessageA(edit, EM_REPLACESEL, TRUE, (LPARAM)typed.c_str());
        double typing = Now() - t0;
        t0 = Now();
        LRESULT undone = SendMessageA(edit, EM_UNDO, 0, 0);
        double undo = Now() - t0;
        Figure("richedit20_5mb_insert_10000_time", typing * 1000.0, "ms");
        Figure("richedit20_5mb_em_undo_time", undo * 1000.0, "ms");
        Figure("richedit20_5mb_em_undo_result", (double)undone, "-");
        DestroyWindow(edit);
    } else {
        printf("richedit20_5mb_em_undo unavailable -\n");
    }

    // 2. A 1 MB selection copied into its blocks and pasted into another editor.
    const std::string mb = Text(1u << 20);
    {
        HWND a = Editor(parent, self, 3232), b = Editor(parent, self, 3233);
        SendMessageA(a, WM_SETTEXT, 0, (LPARAM)mb.c_str());
        SendMessageA(a, LX_SELECTALL, 0, 0);
        uint32_t blocks[2] = {0, 0};
        double t0 = Now();
        LRESULT copied = SendMessageA(a, LX_COPYSELECTION, 0, (LPARAM)blocks);
        double copy = Now() - t0;
        t0 = Now();
        LRESULT pasted = copied ? SendMessageA(b, LX_INSERTTEXT, 1, (LPARAM)blocks) : 0;
        double paste = Now() - t0;
        LRESULT length = SendMessageA(b, WM_GETTEXTLENGTH, 0, 0);
        double nativeMb = blocks[1] ? (double)GlobalSize((HGLOBAL)(uintptr_t)blocks[1]) / (1024.0 * 1024.0) : 0;
        Figure("editor_1mb_copy_blocks_time", copy * 1000.0, "ms");
        Figure("editor_1mb_native_block", nativeMb, "MB");
        Figure("editor_1mb_paste_block_time", paste * 1000.0, "ms");
        Figure("editor_1mb_paste_result", (double)pasted, "-");
        Figure("editor_1mb_paste_length_same", length == SendMessageA(a, WM_GETTEXTLENGTH, 0, 0) ? 1 : 0, "-");
        if (blocks[0]) GlobalFree((HGLOBAL)(uintptr_t)blocks[0]);
        if (blocks[1]) GlobalFree((HGLOBAL)(uintptr_t)blocks[1]);
        DestroyWindow(a);
        DestroyWindow(b);
    }
    if (haveRichEdit) {
        HWND a = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent, nullptr,
                                 self, nullptr);
        HWND b = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 600, 400, parent, nullptr,
                                 self, nullptr);
        SendMessageA(a, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
        SendMessageA(b, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
        SendMessageA(a, WM_SETTEXT, 0, (LPARAM)mb.c_str());
        SendMessageA(a, EM_SETSEL, 0, -1);
        double t0 = Now();
        SendMessageA(a, WM_COPY, 0, 0);
        double copy = Now() - t0;
        t0 = Now();
        SendMessageA(b, WM_PASTE, 0, 0);
        double paste = Now() - t0;
        Figure("richedit20_1mb_wm_copy_time", copy * 1000.0, "ms");
        Figure("richedit20_1mb_wm_paste_time", paste * 1000.0, "ms");
        Figure("richedit20_1mb_paste_length", (double)SendMessageA(b, WM_GETTEXTLENGTH, 0, 0), "bytes");
        DestroyWindow(a);
        DestroyWindow(b);
    } else {
        printf("richedit20_1mb_wm_copy unavailable -\n");
    }
    Figure("undo_clip_bench_peak_working_set", PeakMb(), "MB");
    DestroyWindow(parent);
    return 0;
}
