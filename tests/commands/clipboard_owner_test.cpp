// The editor as owner of the system clipboard under Wine: the formats it
// offers and what they hold, read in this program and by a second program,
// before and after the owning editor is destroyed; the cache emptied when
// another program empties the clipboard; the viewer pane; and whether paste
// would find something.  The clipboard is the session's: these tests run
// alone ("Exclusive").
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include "commands/clipboard.h"
#include "commands/clipboard_owner.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/char_format.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "tests/commands/reader/clip_lines.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_dump.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

using cliplines::BitmapLine;
using cliplines::BlockLine;
using cliplines::MetafileLine;
using cliplines::TextLine;

HGLOBAL Block(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (void* p = GlobalLock(h)) {
        memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}
HGLOBAL TextBlock(const std::string& text) { return Block(text + std::string(1, '\0')); }

// A device bitmap with four coloured quarters.
HBITMAP PatternBitmap(int w, int h) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF colors[4] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(250, 250, 0)};
    for (int q = 0; q < 4; ++q) {
        RECT r = {(q % 2) * w / 2, (q / 2) * h / 2, (q % 2 + 1) * w / 2, (q / 2 + 1) * h / 2};
        HBRUSH b = CreateSolidBrush(colors[q]);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// A packed 32-bit device-independent bitmap of the bitmap.
HGLOBAL DibOf(HBITMAP bitmap) {
    BITMAP bm = {};
    GetObjectA(bitmap, sizeof bm, &bm);
    BITMAPINFOHEADER head = {};
    head.biSize = sizeof head;
    head.biWidth = bm.bmWidth;
    head.biHeight = bm.bmHeight;
    head.biPlanes = 1;
    head.biBitCount = 32;
    head.biSizeImage = (DWORD)(bm.bmWidth * bm.bmHeight * 4);
    std::string bytes(sizeof head + head.biSizeImage, '\0');
    memcpy(&bytes[0], &head, sizeof head);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, bm.bmHeight, &bytes[sizeof head], (BITMAPINFO*)&bytes[0], DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return Block(bytes);
}

HGLOBAL MetafilePictBlock() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 40, 20);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 40, 20);
    HMETAFILE mf = CloseMetaFile(dc);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    METAFILEPICT* p = (METAFILEPICT*)GlobalLock(h);
    p->mm = MM_ANISOTROPIC;
    p->xExt = 1058;
    p->yExt = 529;
    p->hMF = mf;
    GlobalUnlock(h);
    return h;
}

// The clipboard described line by line (clip_lines.h), opened by `window`.
std::vector<std::string> LinesHere(HWND window) {
    std::vector<std::string> lines;
    if (!OpenClipboard(window)) return lines;
    lines = cliplines::ClipboardLines();
    CloseClipboard();
    return lines;
}

void PumpSent() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Runs the second program on the session's clipboard; this thread keeps
// answering the clipboard's messages meanwhile.  Its lines, or one line
// naming what went wrong.
std::vector<std::string> RunReader(const char* mode) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path = exe;
    path = path.substr(0, path.find_last_of("\\/") + 1) + "clip_reader.exe";
    char dir[MAX_PATH], file[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "clp", 0, file);
    std::string command = "\"" + path + "\" " + mode + " \"" + file + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return {"CreateProcess failed " + std::to_string(GetLastError())};
    DWORD start = GetTickCount();
    while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        PumpSent();
        if (GetTickCount() - start > 60000) {
            TerminateProcess(pi.hProcess, 9);
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    in.close();
    DeleteFileA(file);
    if (code != 0) lines.push_back("exit code " + std::to_string(code));
    return lines;
}

void EmptyAs(HWND window) {
    if (OpenClipboard(window)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

struct ClipHandles {
    uint32_t text = 0, native = 0;
};
ClipHandles GetClipBlocks(HWND editor) {
    ClipHandles h;
    uint32_t slots[2] = {0xCDCDCDCD, 0xCDCDCDCD};
    EXPECT_EQ((LRESULT)slots, CheckedSend(editor, LX_GETCLIPBLOCKS, 0, (LPARAM)slots));
    h.text = slots[0];
    h.native = slots[1];
    return h;
}

class ClipboardOwnerExclusive : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_UNDO);
        ASSERT_TRUE(editor);
        EmptyAs(parent.hwnd());
        parent.clear();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        EmptyAs(parent.hwnd());
    }
    void Offer(HGLOBAL native, HGLOBAL text, HGLOBAL rtf, HBITMAP bitmap, HGLOBAL mfp, HGLOBAL dib) {
        InstanceView inst(editor);
        ASSERT_TRUE(inst.get());
        SetClipboardBlocks(editor, inst.get(), native, text, rtf, bitmap, mfp, dib);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// Each set of blocks offers exactly its formats, and what each one holds is
// the same here, in a second program while the editor lives, and after the
// editor is gone; then the native and owner-display formats are no more.
TEST_F(ClipboardOwnerExclusive, OfferedFormatsReadBackHereInAnotherProgramAndAfterTheOwnerIsGone) {
    struct Case {
        const char* name;
        bool native, text, rtf, bitmap, dib, metafile;
    } cases[] = {
        {"text with its native block", true, true, false, false, false, false},
        {"text, native block and RTF", true, true, true, false, false, false},
        {"a bitmap picture: bitmap, its DIB and a metafile made from it", false, false, false, true, true, false},
        {"a bitmap alone", false, false, false, true, false, false},
        {"a metafile picture", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!IsWindow(editor)) editor = MakeEditor(parent.hwnd(), LXS_UNDO);
        ASSERT_TRUE(editor);
        HGLOBAL native = c.native ? Block(std::string("\x01\x00native block\x00\xff bytes", 20)) : nullptr;
        HGLOBAL text = c.text ? TextBlock("Primera línea\r\nsegunda\tcon tab") : nullptr;
        HGLOBAL rtf = c.rtf ? TextBlock("{\\rtf1\\ansi Primera l\\'edinea\\par}") : nullptr;
        HBITMAP bitmap = c.bitmap ? PatternBitmap(24, 16) : nullptr;
        HGLOBAL dib = c.dib ? DibOf(bitmap) : nullptr;
        HGLOBAL mfp = c.metafile ? MetafilePictBlock() : nullptr;
        // What each given block holds, described before it is handed over.
        std::vector<std::string> given = {
            c.native ? "Lexaro 1 " + BlockLine(native) : "Lexaro 0",
            c.native ? "OwnerDisplay 1" : "OwnerDisplay 0",
            c.text ? "Text 1 " + TextLine(text) : "Text 0",
            c.rtf ? "RichTextFormat 1 " + BlockLine(rtf) : "RichTextFormat 0",
            c.metafile ? "MetafilePict 1 " + MetafileLine(mfp) : c.bitmap ? "*" : "MetafilePict 0",
            c.dib ? "Dib 1 " + BlockLine(dib) : c.bitmap ? "*" : "Dib 0",
            c.bitmap ? "Bitmap 1 " + BitmapLine(bitmap) : "Bitmap 0",
        };
        Offer(native, text, rtf, bitmap, mfp, dib);
        EXPECT_EQ(editor, GetClipboardOwner());
        std::vector<std::string> here = LinesHere(parent.hwnd());
        ASSERT_EQ(given.size(), here.size());
        for (size_t i = 0; i < given.size(); ++i) {
            if (given[i] != "*") {
                EXPECT_EQ(given[i], here[i]);
            }
        }
        // A bitmap given alone brings a metafile picture made from it.
        if (c.bitmap && !c.metafile) {
            EXPECT_EQ("MetafilePict 1 8 ", here[4].substr(0, 17));
        }
        // The cache holds the clipboard's own handles.
        ClipHandles cached = GetClipBlocks(editor);
        EXPECT_EQ((uint32_t)(uintptr_t)text, cached.text);
        EXPECT_EQ((uint32_t)(uintptr_t)native, cached.native);

        // Another program sees the same while the editor owns the clipboard.
        EXPECT_EQ(here, RunReader("read"));

        // The owner goes: text, RTF and pictures stay, copied, the native
        // block and the owner's painting go.
        DestroyWindow(editor);
        std::vector<std::string> after = here;
        after[0] = "Lexaro 0";
        after[1] = "OwnerDisplay 0";
        EXPECT_EQ(after, LinesHere(parent.hwnd()));
        EXPECT_EQ(after, RunReader("read"));
    }
}

// The owner-display format is the owner's to paint: asking for its data
// sends the owner the render request, which leaves it offered without data.
TEST_F(ClipboardOwnerExclusive, OwnerDisplayIsOfferedWithoutData) {
    Offer(Block("native"), TextBlock("text"), nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    EXPECT_EQ(nullptr, GetClipboardData(CF_OWNERDISPLAY));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_OWNERDISPLAY));
    CloseClipboard();
    EXPECT_EQ(editor, GetClipboardOwner());
}

// Another program emptying the clipboard tells the owner, whose cache then
// holds nothing; a window of this program doing it has the same effect.
TEST_F(ClipboardOwnerExclusive, EmptyingTheClipboardClearsTheCache) {
    for (bool otherProgram : {true, false}) {
        SCOPED_TRACE(otherProgram ? "another program" : "another window");
        Offer(Block("native"), TextBlock("text"), TextBlock("{\\rtf1 x}"), nullptr, nullptr, nullptr);
        ClipHandles before = GetClipBlocks(editor);
        EXPECT_NE(0u, before.text);
        EXPECT_NE(0u, before.native);
        if (otherProgram) {
            EXPECT_EQ(std::vector<std::string>{"emptied 1"}, RunReader("empty"));
        } else {
            EmptyAs(parent.hwnd());
        }
        ClipHandles after = GetClipBlocks(editor);
        EXPECT_EQ(0u, after.text);
        EXPECT_EQ(0u, after.native);
        const ClipboardCache& cache = CachedClipboardBlocks();
        EXPECT_EQ(nullptr, cache.rtf);
        EXPECT_EQ(0, CountClipboardFormats());
    }
}

// The viewer pane follows the viewer's size requests while the cache holds a
// text and a native block: made hidden at the rectangle, moved, destroyed by
// an empty rectangle and with its editor.
TEST_F(ClipboardOwnerExclusive, ViewerPaneFollowsSizeRequests) {
    HGLOBAL rect = GlobalAlloc(GMEM_MOVEABLE, sizeof(RECT));
    auto sizeTo = [&](RECT r) {
        *(RECT*)GlobalLock(rect) = r;
        GlobalUnlock(rect);
        SendMessageA(editor, WM_SIZECLIPBOARD, (WPARAM)parent.hwnd(), (LPARAM)rect);
    };
    auto paneRect = [&](HWND pane) {
        RECT r;
        GetWindowRect(pane, &r);
        MapWindowPoints(nullptr, editor, (POINT*)&r, 2);
        return r;
    };
    // Nothing cached: no pane.
    sizeTo(RECT{0, 0, 100, 50});
    EXPECT_EQ(nullptr, GetDlgItem(editor, kClipViewerId));

    Offer(Block("native"), TextBlock("text"), nullptr, nullptr, nullptr, nullptr);
    sizeTo(RECT{10, 20, 210, 140});
    HWND pane = GetDlgItem(editor, kClipViewerId);
    ASSERT_TRUE(pane);
    char cls[64] = {};
    GetClassNameA(pane, cls, sizeof cls);
    EXPECT_STREQ(LX_EDITOR_CLASS, cls);
    EXPECT_FALSE(IsWindowVisible(pane));
    LONG style = GetWindowLongA(pane, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_CHILD | WS_CLIPCHILDREN | 0x80), style & (LONG)(WS_CHILD | WS_CLIPCHILDREN | 0x80 | WS_VISIBLE));
    EXPECT_EQ(editor, GetParent(pane));
    RECT r = paneRect(pane);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(210, r.right);
    EXPECT_EQ(140, r.bottom);
    // A second request moves the same pane.
    sizeTo(RECT{0, 0, 150, 90});
    EXPECT_EQ(pane, GetDlgItem(editor, kClipViewerId));
    r = paneRect(pane);
    EXPECT_EQ(150, r.right - r.left);
    EXPECT_EQ(90, r.bottom - r.top);
    // An empty rectangle takes it away.
    sizeTo(RECT{0, 0, 0, 0});
    EXPECT_FALSE(IsWindow(pane));
    // The editor's destruction takes a pane with it.
    sizeTo(RECT{0, 0, 80, 40});
    pane = GetDlgItem(editor, kClipViewerId);
    ASSERT_TRUE(pane);
    DestroyWindow(editor);
    EXPECT_FALSE(IsWindow(pane));
    GlobalFree(rect);
}

// Whether a paste would find something: each format paste takes, none of the
// others, and never in a display-only editor.
TEST_F(ClipboardOwnerExclusive, CanPasteAnswersForTheFormatsPasteTakes) {
    UINT other = RegisterClipboardFormatA("Some other program's format");
    struct Case {
        const char* name;
        UINT format;
        LRESULT answer;
    } cases[] = {
        {"native", RegisterClipboardFormatA("Lexaro"), 1}, {"text", CF_TEXT, 1}, {"bitmap", CF_BITMAP, 1},
        {"DIB", CF_DIB, 1}, {"metafile picture", CF_METAFILEPICT, 1}, {"another format", other, 0},
        {"RTF alone", RegisterClipboardFormatA("Rich Text Format"), 0},
    };
    EXPECT_EQ(0, CheckedSend(editor, LX_CANPASTE, 0, 0)) << "empty clipboard";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(parent.hwnd()));
        EmptyClipboard();
        // Offered without data: the answer must not need to read it.
        SetClipboardData(c.format, nullptr);
        CloseClipboard();
        EXPECT_EQ(c.answer, CheckedSend(editor, LX_CANPASTE, 0, 0));
    }
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_CANPASTE, 0, 0)) << "display-only";
}

// Clear deletes the selection without touching the clipboard, and the
// deletion can be undone; with nothing selected the parent hears so; a
// display-only editor and a protected line change nothing.
TEST_F(ClipboardOwnerExclusive, ClearDeletesTheSelectionAndLeavesTheClipboard) {
    ShowWindow(parent.hwnd(), SW_SHOWNA);
    SetFocus(editor);
    auto reset = [&](const char* text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text);
        CheckedSend(editor, LX_CLEARUNDO, 0, 0);
        ASSERT_TRUE(OpenClipboard(parent.hwnd()));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, TextBlock("kept on the clipboard"));
        CloseClipboard();
        parent.clear();
    };
    auto select = [&](uint32_t column, uint32_t line, int right, int down) {
        ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line));
        KeysDown shift({VK_SHIFT});
        for (int i = 0; i < down; ++i) PressKey(editor, VK_DOWN);
        for (int i = 0; i < right; ++i) PressKey(editor, VK_RIGHT);
    };
    const std::vector<std::string> kept = {"Lexaro 0", "OwnerDisplay 0", "Text 1 kept on the clipboard",
                                           "RichTextFormat 0", "MetafilePict 0", "Dib 0", "Bitmap 0"};

    reset("abcd efgh\r\nabcd ijkl");
    select(5, 0, 0, 1);
    EXPECT_EQ(0, CheckedSend(editor, WM_CLEAR, 0, 0));
    EXPECT_EQ("abcd ijkl", GetText(editor));
    EXPECT_EQ(kept, LinesHere(parent.hwnd()));
    EXPECT_EQ(parent.hwnd(), GetClipboardOwner());
    EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
    EXPECT_EQ("abcd efgh\r\nabcd ijkl", GetText(editor));
    EXPECT_EQ(kept, LinesHere(parent.hwnd())) << "undo leaves the clipboard";

    // Nothing selected.
    reset("uno");
    EXPECT_EQ(0, CheckedSend(editor, WM_CLEAR, 0, 0));
    EXPECT_EQ(std::vector<UINT>{LXN_NOTHINGSELECTED}, parent.codes());

    // Display-only: clear and cut do nothing, not even the notice; copy copies.
    reset("uno dos");
    // With the display-only caret the user can select, to copy.
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    CheckedSend(editor, LX_SETREADONLYCARET, 1, 0);
    select(0, 0, 7, 0);
    ASSERT_TRUE(Selected(editor));
    for (UINT message : {WM_CLEAR, WM_CUT}) {
        parent.clear();
        EXPECT_EQ(0, CheckedSend(editor, message, 0, 0));
        EXPECT_EQ("uno dos", GetText(editor));
        EXPECT_TRUE(parent.codes().empty());
        EXPECT_EQ(kept, LinesHere(parent.hwnd()));
    }
    EXPECT_EQ(0, CheckedSend(editor, WM_COPY, 0, 0));
    EXPECT_EQ(editor, GetClipboardOwner());
    EXPECT_EQ("Text 1 uno dos", LinesHere(parent.hwnd())[2]);
    CheckedSend(editor, LX_SETREADONLYCARET, 0, 0);
    CheckedSend(editor, LX_SETDISPLAYONLY, 0, 0);

    // A protected line refuses the deletion.
    reset("uno dos");
    ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 0, 0));
    CheckedSend(editor, LX_SETLINEFLAG1000, 0, 0);
    select(0, 0, 3, 0);
    EXPECT_EQ(0, CheckedSend(editor, WM_CLEAR, 0, 0));
    EXPECT_EQ("uno dos", GetText(editor));
    EXPECT_EQ(kept, LinesHere(parent.hwnd()));
}

// ---- With the editor's own copies.

void Select(HWND e, uint32_t c1, uint32_t l1, uint32_t c2, uint32_t l2) { SelectWithKeys(e, c1, l1, c2, l2); }

void Bold(HWND e) {
    CharFormat cf;
    memset(&cf, 0, sizeof cf);
    cf.lf.lfWeight = FW_BOLD;
    ASSERT_EQ(1, CheckedSend(e, LX_SETCHARFORMAT, 0x10, (LPARAM)&cf));
}

void ExpectSoundEditor(HWND e) {
    std::string why;
    EXPECT_TRUE(CheckEditorConsistency(e, &why)) << why;
}

class ClipboardTwoEditorsExclusive : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        a = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO, nullptr, 3232);
        b = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO, nullptr, 3233);
        ASSERT_TRUE(a && b);
        PumpTranslated();
        EmptyAs(parent.hwnd());
        parent.clear();
    }
    void TearDown() override {
        for (HWND e : {a, b, c})
            if (e && IsWindow(e)) DestroyWindow(e);
        EmptyAs(parent.hwnd());
    }
    void SetText(HWND e, const std::string& text) {
        SendMessageA(e, WM_SETTEXT, 0, (LPARAM)text.c_str());
        PumpTranslated();
        CheckedSend(e, LX_CLEARUNDO, 0, 0);
    }
    // "uno dos tres" and "cuatro cinco", "dos" and "cuatro" bold.
    void Source(HWND e) {
        SetText(e, "uno dos tres\r\ncuatro cinco");
        Select(e, 4, 0, 7, 0);
        Bold(e);
        Select(e, 0, 1, 6, 1);
        Bold(e);
    }
    // The clipboard holding only a plain text, put there by another window.
    void OnlyText(const std::string& text) {
        ASSERT_TRUE(OpenClipboard(parent.hwnd()));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, TextBlock(text));
        CloseClipboard();
    }
    void Paste(HWND into) {
        SetText(into, "");
        EXPECT_EQ(0, CheckedSend(into, WM_PASTE, 0, 0));
        ExpectSoundEditor(into);
    }
    ParentRecorder parent;
    HWND a = nullptr, b = nullptr, c = nullptr;
};

// A copied selection goes to the other editor through the clipboard with
// its formats (the native block), as plain text when only the text is
// there, and as text after the copying editor is gone; a second program
// reads what this one reads.
TEST_F(ClipboardTwoEditorsExclusive, CopyAndPasteInEveryFormatOffered) {
    Source(a);
    const std::vector<std::string> source = Dump(a);
    Select(a, 4, 0, 6, 1);
    parent.clear();
    EXPECT_EQ(0, CheckedSend(a, WM_COPY, 0, 0));
    EXPECT_EQ(source, Dump(a)) << "a copy leaves the document";
    EXPECT_EQ(a, GetClipboardOwner());
    const std::string copied = "dos tres\r\ncuatro";
    std::vector<std::string> here = LinesHere(parent.hwnd());
    ASSERT_EQ(7u, here.size());
    EXPECT_EQ("Lexaro 1", here[0].substr(0, 8));
    EXPECT_EQ("OwnerDisplay 1", here[1]);
    EXPECT_EQ("Text 1 dos tres\\r\\ncuatro", here[2]);
    EXPECT_EQ("RichTextFormat 0", here[3]) << "the editor's own copy gives no RTF";
    EXPECT_EQ("MetafilePict 0", here[4]);
    EXPECT_EQ("Dib 0", here[5]);
    EXPECT_EQ("Bitmap 0", here[6]);
    EXPECT_EQ(here, RunReader("read"));

    // The same text made by hand, bold where the copy is bold.
    c = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO, nullptr, 3234);
    SetText(c, copied);
    Select(c, 0, 0, 3, 0);
    Bold(c);
    Select(c, 0, 1, 6, 1);
    Bold(c);
    const std::vector<std::string> formatted = Dump(c);
    SetText(c, copied);
    const std::vector<std::string> plain = Dump(c);
    ASSERT_NE(formatted, plain);

    // The native block: text and formats.
    Paste(b);
    EXPECT_EQ(copied, GetText(b));
    EXPECT_EQ(formatted, Dump(b));
    EXPECT_EQ(1, CheckedSend(b, LX_UNDO, 0, 0));
    EXPECT_EQ("", GetText(b));

    // The text alone, as another program would leave it.
    OnlyText(copied);
    Paste(b);
    EXPECT_EQ(plain, Dump(b));

    // The copying editor goes: the text stays, read by both programs, and
    // pasted as text.
    Select(a, 4, 0, 6, 1);
    EXPECT_EQ(0, CheckedSend(a, WM_COPY, 0, 0));
    DestroyWindow(a);
    std::vector<std::string> after = here;
    after[0] = "Lexaro 0";
    after[1] = "OwnerDisplay 0";
    EXPECT_EQ(after, LinesHere(parent.hwnd()));
    EXPECT_EQ(after, RunReader("read"));
    Paste(b);
    EXPECT_EQ(plain, Dump(b));
}

// A cut moves the selection; a picture at the caret is copied in the three
// picture formats and pasted as a picture of the same size.
TEST_F(ClipboardTwoEditorsExclusive, CutTextAndCopiedPictureArePastedInTheOtherEditor) {
    Source(a);
    const std::vector<std::string> source = Dump(a);
    Select(a, 4, 0, 3, 1);
    EXPECT_EQ(0, CheckedSend(a, WM_CUT, 0, 0));
    ExpectSoundEditor(a);
    EXPECT_EQ("uno tro cinco", GetText(a));
    EXPECT_EQ(a, GetClipboardOwner());
    EXPECT_EQ("Text 1 dos tres\\r\\ncua", LinesHere(parent.hwnd())[2]);
    Paste(b);
    EXPECT_EQ("dos tres\r\ncua", GetText(b));
    // The cut is undone in its editor; the clipboard keeps the copy.
    const std::vector<std::string> cutLines = LinesHere(parent.hwnd());
    EXPECT_EQ(1, CheckedSend(a, LX_UNDO, 0, 0));
    ExpectSoundEditor(a);
    EXPECT_EQ(source, Dump(a)) << "text and formats back";
    EXPECT_EQ(cutLines, LinesHere(parent.hwnd()));

    SetText(a, "ab");
    HBITMAP bitmap = PatternBitmap(20, 14);
    ASSERT_EQ(1, CheckedSend(a, LX_GOTOLINE, 1, 0));
    ASSERT_EQ(1, CheckedSend(a, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0));
    DeleteObject(bitmap);
    ASSERT_EQ(1, CheckedSend(a, LX_GOTOLINE, 1, 0));
    const std::vector<std::string> withPicture = Dump(a);
    ASSERT_NE(std::string::npos, withPicture[0].find("[6 1]"));
    EXPECT_EQ(0, CheckedSend(a, WM_COPY, 0, 0));
    std::vector<std::string> here = LinesHere(parent.hwnd());
    ASSERT_EQ(7u, here.size());
    EXPECT_EQ("Lexaro 0", here[0]);
    EXPECT_EQ("OwnerDisplay 0", here[1]);
    EXPECT_EQ("Text 0", here[2]);
    EXPECT_EQ("MetafilePict 1 8 ", here[4].substr(0, 17)) << "made from the bitmap";
    EXPECT_EQ("Dib 1", here[5].substr(0, 5));
    EXPECT_EQ("Bitmap 1 20x14 ", here[6].substr(0, 15));
    EXPECT_EQ(here, RunReader("read"));
    Paste(b);
    std::vector<std::string> pasted = Dump(b);
    ASSERT_FALSE(pasted.empty());
    EXPECT_NE(std::string::npos, pasted[0].find("[6 1]"));
    // The same picture put straight into an empty editor paints the same.
    c = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO, nullptr, 3234);
    SetText(c, "");
    HBITMAP again = PatternBitmap(20, 14);
    ASSERT_EQ(1, CheckedSend(c, LX_INSERTPICTUREHANDLE, (WPARAM)again, 0));
    DeleteObject(again);
    MemorySurface pc(300, 60), pb(300, 60);
    pc.Fill(RGB(255, 255, 255));
    pb.Fill(RGB(255, 255, 255));
    SendMessageA(c, WM_PAINT, (WPARAM)pc.dc, 0);
    SendMessageA(b, WM_PAINT, (WPARAM)pb.dc, 0);
    EXPECT_GT(pb.Dark(0, 0, 300, 60), 0);
    EXPECT_EQ(GrabPixels(pc.dc, 300, 60), GrabPixels(pb.dc, 300, 60)) << "the same picture painted";
}

// A cut that the document refuses (a protected line, the parent's cancel)
// changes neither the document nor the clipboard; allowed, it does both.
TEST_F(ClipboardTwoEditorsExclusive, RefusedCutChangesNeitherTheDocumentNorTheClipboard) {
    struct Case {
        const char* name;
        bool protectLine;
        LRESULT parentAnswer;
        bool byKey;
        bool refused;
    } cases[] = {
        {"protected line, WM_CUT", true, 0, false, true},
        {"protected line, Delete key", true, 0, true, true},
        {"parent cancels, WM_CUT", false, 1, false, true},
        {"parent cancels, Delete key", false, 1, true, true},
        {"parent allows", false, 0, false, false},
    };
    const std::vector<std::string> kept = {"Lexaro 0", "OwnerDisplay 0", "Text 1 kept on the clipboard",
                                           "RichTextFormat 0", "MetafilePict 0", "Dib 0", "Bitmap 0"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetText(a, "uno\r\ndos\r\ntres");
        if (k.protectLine) {
            ASSERT_EQ(1, CheckedSend(a, LX_GOTOLINE, 0, 0));
            CheckedSend(a, LX_SETLINEFLAG1000, 0, 0);
        }
        Select(a, 0, 0, 0, 2);
        ASSERT_TRUE(Selected(a));
        if (!k.protectLine) {
            // Whole paragraphs selected as a block, as the paragraph commands
            // select them: the parent is asked first.
            InstanceView inst(a);
            inst->flagsB |= FlagB_BlockUndo;
        }
        const std::vector<std::string> before = Dump(a);
        OnlyText("kept on the clipboard");
        parent.clear();
        parent.onMessage = [&k](UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
            if (msg == WM_COMMAND && HIWORD(wParam) == LXN_QUERYDELETEPARA) {
                *result = k.parentAnswer;
                return true;
            }
            return false;
        };
        if (k.byKey) PressKey(a, VK_DELETE);
        else EXPECT_EQ(0, CheckedSend(a, WM_CUT, 0, 0));
        parent.onMessage = nullptr;
        ExpectSoundEditor(a);
        std::vector<UINT> codes = parent.codes();
        EXPECT_EQ(codes.end(), std::find(codes.begin(), codes.end(), (UINT)LXN_OPFAILED));
        if (k.refused) {
            EXPECT_EQ(before, Dump(a));
            EXPECT_EQ(kept, LinesHere(parent.hwnd()));
            EXPECT_EQ(parent.hwnd(), GetClipboardOwner());
        } else {
            EXPECT_EQ("tres", GetText(a));
            EXPECT_EQ(a, GetClipboardOwner());
            EXPECT_EQ("Text 1 uno\\r\\ndos\\r\\n", LinesHere(parent.hwnd())[2]);
        }
    }
}

// A window of the test plays the clipboard viewer: the editor's pane paints
// the copied text into the viewer's window, scrolls it with the viewer's
// scroll bar, and empties when another program empties the clipboard.
TEST_F(ClipboardTwoEditorsExclusive, ViewerPanePaintsTheCopiedTextIntoTheViewersWindow) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "ClipViewerOfTheTest";
    RegisterClassA(&wc);
    HWND viewer = CreateWindowExA(0, wc.lpszClassName, "viewer", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                                  0, 0, 320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(viewer);
    ShowWindow(viewer, SW_SHOWNA);
    PumpTranslated();
    RECT client;
    GetClientRect(viewer, &client);
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i ? "\r\n" : "") + std::string("línea número ") + std::to_string(i);
    SetText(a, text);
    CheckedSend(a, LX_SELECTALL, 0, 0);
    EXPECT_EQ(0, CheckedSend(a, WM_COPY, 0, 0));

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(PAINTSTRUCT));
    auto paint = [&]() {
        HDC dc = GetDC(viewer);
        FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
        PAINTSTRUCT* ps = (PAINTSTRUCT*)GlobalLock(block);
        memset(ps, 0, sizeof *ps);
        ps->hdc = dc;
        ps->rcPaint = client;
        GlobalUnlock(block);
        SendMessageA(a, WM_PAINTCLIPBOARD, (WPARAM)viewer, (LPARAM)block);
        std::vector<uint32_t> px = GrabPixels(dc, client.right, client.bottom);
        ReleaseDC(viewer, dc);
        return px;
    };
    auto dark = [](const std::vector<uint32_t>& px) {
        int n = 0;
        for (uint32_t p : px)
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300) ++n;
        return n;
    };
    std::vector<uint32_t> first = paint();
    HWND pane = GetDlgItem(a, kClipViewerId);
    ASSERT_TRUE(pane);
    EXPECT_FALSE(IsWindowVisible(pane));
    EXPECT_EQ(text, GetText(pane)) << "the pane holds the clipboard's text";
    EXPECT_GT(dark(first), 200) << "text painted in the viewer's window";
    EXPECT_EQ(0, GetScrollPos(viewer, SB_VERT));

    // The viewer's scroll bars move the pane's view and show where it is.
    int low = -1, high = -1;
    GetScrollRange(viewer, SB_VERT, &low, &high);
    EXPECT_EQ(0, low);
    EXPECT_EQ(100, high);
    SendMessageA(a, WM_VSCROLLCLIPBOARD, (WPARAM)viewer, MAKELPARAM(SB_THUMBPOSITION, 50));
    int middle = GetScrollPos(viewer, SB_VERT);
    EXPECT_GT(middle, 30);
    EXPECT_LT(middle, 70);
    std::vector<uint32_t> scrolled = paint();
    EXPECT_GT(dark(scrolled), 200);
    EXPECT_NE(first, scrolled);
    SendMessageA(a, WM_VSCROLLCLIPBOARD, (WPARAM)viewer, MAKELPARAM(SB_THUMBPOSITION, 0));
    EXPECT_EQ(0, GetScrollPos(viewer, SB_VERT));
    EXPECT_EQ(first, paint());
    EXPECT_EQ(0, GetScrollPos(viewer, SB_HORZ));
    SendMessageA(a, WM_HSCROLLCLIPBOARD, (WPARAM)viewer, MAKELPARAM(SB_LINERIGHT, 0));
    EXPECT_GT(GetScrollPos(viewer, SB_HORZ), 0);

    // Another program empties the clipboard: the pane holds nothing.
    EXPECT_EQ(std::vector<std::string>{"emptied 1"}, RunReader("empty"));
    EXPECT_EQ("", GetText(pane));
    EXPECT_EQ(0, dark(paint()));
    GlobalFree(block);
    DestroyWindow(viewer);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

// The clipboard keys: Ctrl+Insert copies, Delete with a selection cuts,
// Shift+Delete deletes without the clipboard, Shift+Insert pastes.
TEST_F(ClipboardTwoEditorsExclusive, ClipboardKeysCopyCutDeleteAndPaste) {
    struct Case {
        const char* name;
        std::vector<int> modifiers;
        UINT key;
        const char* after;      // the source's text afterwards
        bool clipboardChanged;  // the selection is on the clipboard
    } cases[] = {
        {"Ctrl+Insert copies", {VK_CONTROL}, VK_INSERT, "uno dos\r\ntres cuatro", true},
        {"Delete cuts", {}, VK_DELETE, "uno cuatro", true},
        {"Shift+Delete deletes", {VK_SHIFT}, VK_DELETE, "uno cuatro", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetText(a, "uno dos\r\ntres cuatro");
        Select(a, 4, 0, 5, 1);
        OnlyText("before");
        SetFocus(a);
        {
            KeysDown held(k.modifiers);
            PressKey(a, k.key);
        }
        ExpectSoundEditor(a);
        EXPECT_EQ(k.after, GetText(a));
        EXPECT_EQ(k.clipboardChanged ? a : parent.hwnd(), GetClipboardOwner());
        EXPECT_EQ(k.clipboardChanged ? "Text 1 dos\\r\\ntres " : "Text 1 before", LinesHere(parent.hwnd())[2]);
        // Shift+Insert in the other editor pastes what the clipboard holds.
        SetText(b, "");
        SetFocus(b);
        {
            KeysDown shift({VK_SHIFT});
            PressKey(b, VK_INSERT);
        }
        ExpectSoundEditor(b);
        EXPECT_EQ(k.clipboardChanged ? "dos\r\ntres " : "before", GetText(b));
    }
}

// A metafile picture taken from the clipboard and copied again offers the
// metafile picture alone, with the same records, and pastes as the same
// picture in the other editor.
TEST_F(ClipboardTwoEditorsExclusive, CopiedMetafilePictureOffersTheMetafileAlone) {
    HGLOBAL mfp = MetafilePictBlock();
    const std::string given = "MetafilePict 1 " + MetafileLine(mfp);
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    EmptyClipboard();
    SetClipboardData(CF_METAFILEPICT, mfp);
    CloseClipboard();
    Paste(a);
    std::vector<std::string> inA = Dump(a);
    ASSERT_FALSE(inA.empty());
    ASSERT_NE(std::string::npos, inA[0].find("[6 1]"));
    EmptyAs(parent.hwnd());
    ASSERT_EQ(1, CheckedSend(a, LX_GOTOLINE, 0, 0));
    EXPECT_EQ(0, CheckedSend(a, WM_COPY, 0, 0));
    EXPECT_EQ(a, GetClipboardOwner());
    std::vector<std::string> here = LinesHere(parent.hwnd());
    ASSERT_EQ(7u, here.size());
    EXPECT_EQ("Lexaro 0", here[0]);
    EXPECT_EQ("Text 0", here[2]);
    EXPECT_EQ("MetafilePict 1 8 ", here[4].substr(0, 17));
    // The records are the given ones: size and hash, the last two fields
    // (the extents follow the picture's size in pixels).
    auto records = [](const std::string& line) {
        size_t hash = line.rfind(' ');
        return line.substr(line.rfind(' ', hash - 1));
    };
    EXPECT_EQ(records(given), records(here[4])) << given << " / " << here[4];
    EXPECT_EQ("Dib 0", here[5]);
    EXPECT_EQ("Bitmap 0", here[6]);
    EXPECT_EQ(here, RunReader("read"));
    Paste(b);
    MemorySurface pa(300, 60), pb(300, 60);
    pa.Fill(RGB(255, 255, 255));
    pb.Fill(RGB(255, 255, 255));
    SendMessageA(a, WM_PAINT, (WPARAM)pa.dc, 0);
    SendMessageA(b, WM_PAINT, (WPARAM)pb.dc, 0);
    // The same picture painted, its size within the pixel the extents'
    // rounding may take.
    auto box = [](const MemorySurface& m) {
        RECT r = {m.width, m.height, -1, -1};
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                if (m.Dark(x, y, x + 1, y + 1)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    };
    RECT ra = box(pa), rb = box(pb);
    ASSERT_GT(rb.right, 0);
    EXPECT_EQ(ra.left, rb.left);
    EXPECT_EQ(ra.top, rb.top);
    EXPECT_LE(std::abs((ra.right - ra.left) - (rb.right - rb.left)), 1);
    EXPECT_LE(std::abs((ra.bottom - ra.top) - (rb.bottom - rb.top)), 1);
}

// A part of one line travels as the native block's short form: pasted into
// a line or an empty editor it gives the text with its formats, and the
// line keeps its paragraph end.
TEST_F(ClipboardTwoEditorsExclusive, PartOfALinePastedThroughTheClipboard) {
    struct Case {
        const char* target;
        uint32_t column;
        const char* after;
    } cases[] = {{"xyz", 1, "xdos yz"}, {"", 0, "dos "}, {"xyz", 3, "xyzdos "}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.target) + " at " + std::to_string(k.column));
        Source(a);
        Select(a, 4, 0, 8, 0);
        EXPECT_EQ(0, CheckedSend(a, WM_COPY, 0, 0));
        SetText(b, k.target);
        ASSERT_EQ(1, CheckedSend(b, LX_GOTOLINE, k.column, 0));
        EXPECT_EQ(0, CheckedSend(b, WM_PASTE, 0, 0));
        ExpectSoundEditor(b);
        EXPECT_EQ(k.after, GetText(b));
        // "dos" is bold in the copy as in the source.
        std::vector<std::string> lines = Dump(b);
        ASSERT_EQ(1u, lines.size());
        std::vector<std::string> src = Dump(a);
        size_t bold = src[0].find(" [0 3 ");
        ASSERT_NE(std::string::npos, bold);
        std::string boldRun = src[0].substr(bold, src[0].find(']', bold) - bold + 1);
        EXPECT_NE(std::string::npos, lines[0].find(boldRun)) << lines[0];
        EXPECT_EQ(1, CheckedSend(b, LX_UNDO, 0, 0));
        EXPECT_EQ(k.target, GetText(b));
    }
}

// A viewer's block that cannot hold its rectangle or paint structure is not
// read: no pane is made and nothing is painted.
TEST_F(ClipboardOwnerExclusive, ViewerBlocksTooSmallAreNotRead) {
    Offer(Block("native"), TextBlock("text"), nullptr, nullptr, nullptr, nullptr);
    HGLOBAL small = Block(std::string(4, '\x7f'));
    for (HGLOBAL block : {(HGLOBAL) nullptr, small}) {
        for (UINT message : {WM_SIZECLIPBOARD, WM_PAINTCLIPBOARD}) {
            SCOPED_TRACE(message);
            EXPECT_EQ(0, SendMessageA(editor, message, (WPARAM)parent.hwnd(), (LPARAM)block));
            EXPECT_EQ(nullptr, GetDlgItem(editor, kClipViewerId));
        }
    }
    // The scroll messages without a pane do nothing either.
    EXPECT_EQ(0, SendMessageA(editor, WM_VSCROLLCLIPBOARD, (WPARAM)parent.hwnd(), MAKELPARAM(SB_LINEDOWN, 0)));
    EXPECT_EQ(nullptr, GetDlgItem(editor, kClipViewerId));
    ExpectSound(editor);
    GlobalFree(small);
}

// A text another program left on the clipboard is pasted as plain text.
TEST_F(ClipboardTwoEditorsExclusive, TextOfAnotherProgramIsPasted) {
    EXPECT_EQ(std::vector<std::string>{"set 1"}, RunReader("text"));
    EXPECT_EQ(1, CheckedSend(b, LX_CANPASTE, 0, 0));
    Paste(b);
    EXPECT_EQ(cliplines::kClipReaderText, GetText(b));
    c = MakeEditor(parent.hwnd(), WS_VSCROLL | LXS_UNDO, nullptr, 3234);
    SetText(c, cliplines::kClipReaderText);
    EXPECT_EQ(Dump(c), Dump(b)) << "as the same text set in plain";
}

}  // namespace

namespace {

std::string BlockBytes(HGLOBAL h, size_t n) {
    std::string bytes;
    if (const char* p = (const char*)GlobalLock(h)) {
        bytes.assign(p, n);
        GlobalUnlock(h);
    }
    return bytes;
}

// The reading of the open clipboard a paste starts with: each offered format
// comes back with its contents, each absent one as 0.
TEST_F(ClipboardOwnerExclusive, GetClipboardBlocksReadsTheOfferedFormatsAndZeroForTheRest) {
    struct Case {
        const char* name;
        bool native, text, bitmap, metafile, dib;
    } cases[] = {
        {"nothing", false, false, false, false, false},
        {"native alone", true, false, false, false, false},
        {"native and text", true, true, false, false, false},
        {"text alone", false, true, false, false, false},
        {"metafile picture alone", false, false, false, true, false},
        {"bitmap and its bitmap block", false, false, true, false, true},
        {"everything", true, true, true, true, true},
    };
    const UINT nativeFormat = RegisterClipboardFormatA(LX_CLIPFORMAT_NATIVE);
    const std::string nativeBytes("\x01\x02native\x03", 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(parent.hwnd()));
        EmptyClipboard();
        HBITMAP bitmap = PatternBitmap(8, 6);
        if (c.native) SetClipboardData(nativeFormat, Block(nativeBytes));
        if (c.text) SetClipboardData(CF_TEXT, TextBlock("abc"));
        if (c.dib) SetClipboardData(CF_DIB, DibOf(bitmap));
        if (c.bitmap) SetClipboardData(CF_BITMAP, bitmap);
        else DeleteObject(bitmap);
        if (c.metafile) SetClipboardData(CF_METAFILEPICT, MetafilePictBlock());
        CloseClipboard();

        ASSERT_TRUE(OpenClipboard(parent.hwnd()));
        ClipboardBlocks got;
        memset(&got, 0xCD, sizeof got);
        GetClipboardBlocks(&got);
        EXPECT_EQ(c.native, got.native != nullptr);
        if (got.native) {
            EXPECT_EQ(nativeBytes, BlockBytes(got.native, nativeBytes.size()));
        }
        EXPECT_EQ(c.text, got.text != nullptr);
        if (got.text) {
            EXPECT_EQ(std::string("abc", 4), BlockBytes(got.text, 4));
        }
        EXPECT_EQ(c.bitmap, got.bitmap != nullptr);
        if (got.bitmap) {
            BITMAP bm = {};
            EXPECT_EQ((int)sizeof bm, GetObjectA(got.bitmap, sizeof bm, &bm));
            EXPECT_EQ(8, bm.bmWidth);
        }
        EXPECT_EQ(c.metafile, got.metafilePict != nullptr);
        if (got.metafilePict) {
            METAFILEPICT mfp;
            memcpy(&mfp, BlockBytes(got.metafilePict, sizeof mfp).data(), sizeof mfp);
            EXPECT_EQ(1058, mfp.xExt);
        }
        EXPECT_EQ(c.dib, got.dib != nullptr);
        if (got.dib) {
            BITMAPINFOHEADER head;
            memcpy(&head, BlockBytes(got.dib, sizeof head).data(), sizeof head);
            EXPECT_EQ(6, head.biHeight);
        }
        CloseClipboard();
    }
}

}  // namespace
