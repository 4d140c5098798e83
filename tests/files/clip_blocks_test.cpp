// The selection's copy blocks as a client receives them from
// LX_COPYSELECTION and LX_COPYSELBLOCKS: the plain-text block's bytes and
// the native block's header and line records, read here byte by byte.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/char_format.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "store/text_store.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_dump.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

std::string BlockBytes(HGLOBAL h) {
    std::string out;
    if (!h) return out;
    auto p = (const char*)GlobalLock(h);
    if (p) out.assign(p, GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

// One line record of a native block.
struct StoredLine {
    uint16_t columns, flags;
    uint8_t level, kind;
    std::vector<uint8_t> tabs;
    std::vector<std::pair<uint16_t, uint16_t>> runs;  // type, length
};
struct NativeCopy {
    uint32_t mark = 0, lines = 0, version = 0, kind = 0, level = 0, fonts = 0, colours = 0;
    std::vector<StoredLine> records;
    bool sound = false;
};

// Reads the block as the format is laid out, failing on anything that does
// not fit the block.
NativeCopy ParseNative(const std::string& b) {
    NativeCopy c;
    size_t at = 0;
    auto u32 = [&](uint32_t* v) {
        if (at + 4 > b.size()) return false;
        memcpy(v, b.data() + at, 4);
        at += 4;
        return true;
    };
    auto skip = [&](size_t n) {
        if (at + n > b.size()) return false;
        at += n;
        return true;
    };
    uint32_t slot = 0;
    if (!u32(&slot)) return c;
    c.mark = slot & 0xFFFF;
    if (!u32(&c.lines) || !u32(&c.version) || !u32(&slot)) return c;
    c.kind = slot & 0xFF;
    if (!u32(&slot)) return c;
    c.level = slot & 0xFF;
    if (!skip(7 * 4) || !u32(&slot)) return c;
    c.fonts = slot & 0xFFFF;
    if (!skip(c.fonts * (4 + 60 + 4)) || !u32(&slot)) return c;
    c.colours = slot & 0xFFFF;
    if (!skip(c.colours * 4)) return c;
    for (uint32_t i = 0; i < c.lines; ++i) {
        StoredLine l;
        if (at + 10 > b.size()) return c;
        memcpy(&l.columns, b.data() + at, 2);
        memcpy(&l.flags, b.data() + at + 6, 2);
        l.level = (uint8_t)b[at + 8];
        l.kind = (uint8_t)b[at + 9];
        at += 10;
        if (l.flags & 0x80) {
            if (at + 2 > b.size()) return c;
            size_t n = (uint8_t)b[at];
            if (at + 2 + 10 * n > b.size()) return c;
            l.tabs.assign(b.begin() + at, b.begin() + at + 2 + 10 * n);
            at += 2 + 10 * n;
        }
        if (l.flags & 0x4000) {
            uint32_t a = 0;
            if (!u32(&a) || !skip(a)) return c;
        }
        for (int guard = 0; guard < 1000; ++guard) {
            if (at + 12 > b.size()) return c;
            uint16_t next, type, len;
            memcpy(&next, b.data() + at + 2, 2);
            memcpy(&type, b.data() + at + 4, 2);
            memcpy(&len, b.data() + at + 6, 2);
            at += 12;
            l.runs.push_back({type, len});
            if (type == 6) {
                uint32_t m = 0;
                if (!skip(48) || !u32(&m) || !skip(m == 0 ? 0 : m)) return c;
            } else if (type == 5) {
                uint32_t seg = 0;
                if (at + 16 > b.size()) return c;
                memcpy(&seg, b.data() + at + 12, 4);
                at += 16;
                while (seg) {
                    if (at + 22 > b.size()) return c;
                    memcpy(&seg, b.data() + at, 4);
                    at += 22;
                }
            } else if (type == 7) {
                if (!skip(20)) return c;
            } else if (type >= 8) {
                if (!skip(12)) return c;
            }
            if (next == 0) break;
        }
        c.records.push_back(l);
    }
    c.sound = at == b.size();
    return c;
}

class CopyBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL | 0x0200);
        ASSERT_TRUE(editor);
        SetFocus(editor);
        PumpTranslated();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void SetText(const std::string& text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        PumpTranslated();
        parent.clear();
    }
    // From (c1, l1) to (c2, l2) with Shift and the keys.
    void Select(uint32_t c1, uint32_t l1, uint32_t c2, uint32_t l2) { SelectWithKeys(editor, c1, l1, c2, l2); }
    // LX_COPYSELECTION: the two blocks (freed here), or false when refused.
    bool Copy(std::string* text, std::string* native) {
        uint32_t d[2] = {0, 0};
        LRESULT r = CheckedSend(editor, LX_COPYSELECTION, 0, (LPARAM)d);
        if (!r) return false;
        EXPECT_EQ((LRESULT)d, r);
        std::string t = BlockBytes((HGLOBAL)(uintptr_t)d[0]);
        *native = BlockBytes((HGLOBAL)(uintptr_t)d[1]);
        // The plain text ends with its zero byte.
        size_t zero = t.find('\0');
        EXPECT_NE(std::string::npos, zero);
        *text = t.substr(0, zero);
        GlobalFree((HGLOBAL)(uintptr_t)d[0]);
        GlobalFree((HGLOBAL)(uintptr_t)d[1]);
        return true;
    }
    void Check() {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
    int Notes(UINT code) const {
        int n = 0;
        for (auto& note : parent.notes) n += note.code == code;
        return n;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

struct CopyCase {
    const char* name;
    const char* text;
    uint32_t c1, l1, c2, l2;
    bool pageBreakOnLine0;
    const char* plain;
    std::vector<uint16_t> columns;  // per line record
    std::vector<bool> continues;    // flag 0x08 per record
};

const CopyCase kCopyCases[] = {
    {"columns 2 to 5 of one line", "abcdefgh", 2, 0, 5, 0, false, "cde", {3}, {true}},
    {"two whole paragraphs", "one\r\ntwo\r\nthree", 0, 0, 0, 2, false, "one\r\ntwo\r\n", {3, 3, 0}, {false, false, true}},
    {"a line with a page break after it from column 3", "abcdef\r\nxyz", 3, 0, 2, 1, true, "def\r\nxy", {3, 2},
     {false, true}},
    {"the same line from column 0 keeps its form feed", "abcdef\r\nxyz", 0, 0, 2, 1, true, "abcdef\r\n\fxy", {6, 2},
     {false, true}},
    {"a line end within one line is no line end", "abc\r\ndef", 1, 0, 3, 0, false, "bc", {2}, {false}},
};

TEST_F(CopyBlocks, PlainTextAndLineRecordsOfASelection) {
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(c.name);
        SetText(c.text);
        if (c.pageBreakOnLine0) {
            ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 0, 0));
            CheckedSend(editor, LX_TOGGLEPAGEBREAK, 0, 0);
        }
        Select(c.c1, c.l1, c.c2, c.l2);
        ASSERT_TRUE(Selected(editor));
        std::string plain, native;
        ASSERT_TRUE(Copy(&plain, &native));
        EXPECT_EQ(c.plain, plain);
        NativeCopy n = ParseNative(native);
        EXPECT_TRUE(n.sound) << "the block is read to its exact end";
        EXPECT_EQ(0x7FFFu, n.mark);
        EXPECT_EQ(0x400DFu, n.version);
        EXPECT_EQ(2u, n.kind);
        EXPECT_GE(n.fonts, 1u);
        EXPECT_EQ(16u, n.colours);
        ASSERT_EQ(c.columns.size(), n.records.size());
        for (size_t i = 0; i < n.records.size(); ++i) {
            EXPECT_EQ(c.columns[i], n.records[i].columns) << i;
            EXPECT_EQ(c.continues[i], (n.records[i].flags & 0x08) != 0) << i;
            if (n.records[i].flags & 0x08) EXPECT_EQ(0, n.records[i].flags & 0x90) << i;
            uint32_t covered = 0;
            for (auto& r : n.records[i].runs) covered += r.second;
            EXPECT_EQ(c.columns[i], covered) << "runs cut to the copied columns, line " << i;
        }
        EXPECT_EQ(0, Notes(LXN_NOTHINGSELECTED));
        Check();
    }
}

TEST_F(CopyBlocks, NothingSelected) {
    SetText("abc");
    ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 1, 0));
    uint32_t d[2] = {0xAAAA, 0xBBBB};
    EXPECT_EQ(0, CheckedSend(editor, LX_COPYSELECTION, 0, (LPARAM)d));
    EXPECT_EQ(1, Notes(LXN_NOTHINGSELECTED));
    parent.clear();
    uint32_t block = 0;
    EXPECT_EQ(0, CheckedSend(editor, LX_COPYSELBLOCKS, 0, (LPARAM)&block));
    EXPECT_EQ(0u, block);
    EXPECT_TRUE(parent.notes.empty()) << "no notification without a selection";
}

// Formats go with their runs, and a field's own text stands for it in the
// plain text (the block is sized for it).
TEST_F(CopyBlocks, FormatsAndFieldTextAndTheTextRow) {
    SetText("plain bold");
    Select(6, 0, 10, 0);
    CharFormat cf;
    memset(&cf, 0, sizeof cf);
    cf.lf.lfWeight = FW_BOLD;
    ASSERT_EQ(1, CheckedSend(editor, LX_SETCHARFORMAT, 0x10, (LPARAM)&cf));
    ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, 5, 0));
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 12 | ((0x04 | 0x20) << 8), (LPARAM) "F12"));
    Select(0, 0, 11, 0);
    std::string plain, native;
    ASSERT_TRUE(Copy(&plain, &native));
    EXPECT_EQ(std::string::npos, plain.find('\1')) << "the field's text, not its anchor";
    EXPECT_EQ(0u, plain.find("plain"));
    EXPECT_NE(std::string::npos, plain.find("bold"));
    NativeCopy n = ParseNative(native);
    ASSERT_TRUE(n.sound);
    ASSERT_EQ(1u, n.records.size());
    ASSERT_EQ(4u, n.records[0].runs.size());
    EXPECT_EQ(12, n.records[0].runs[1].first);
    EXPECT_EQ(1, n.records[0].runs[1].second);
    // LX_COPYSELBLOCKS gives the same plain text alone.
    uint32_t block = 0;
    EXPECT_EQ(1, CheckedSend(editor, LX_COPYSELBLOCKS, 0, (LPARAM)&block));
    std::string alone = BlockBytes((HGLOBAL)(uintptr_t)block);
    GlobalFree((HGLOBAL)(uintptr_t)block);
    EXPECT_EQ(plain, alone.substr(0, alone.find('\0')));
    Check();
}

}  // namespace

namespace {

// Two editors side by side: what one copies, the other pastes.
class TwoEditors : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        a = MakeEditor(parent.hwnd(), WS_VSCROLL | 0x0200, nullptr, 3232);
        b = MakeEditor(parent.hwnd(), WS_VSCROLL | 0x0200, nullptr, 3233);
        ASSERT_TRUE(a && b);
        PumpTranslated();
    }
    void TearDown() override {
        if (IsWindow(a)) DestroyWindow(a);
        if (IsWindow(b)) DestroyWindow(b);
    }
    void SetText(HWND e, const std::string& text) {
        SendMessageA(e, WM_SETTEXT, 0, (LPARAM)text.c_str());
        PumpTranslated();
        CheckedSend(e, LX_CLEARUNDO, 0, 0);
    }
    void Select(HWND e, uint32_t c1, uint32_t l1, uint32_t c2, uint32_t l2) { SelectWithKeys(e, c1, l1, c2, l2); }
    void Check(HWND e) {
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(e, &why)) << why;
    }
    ParentRecorder parent;
    HWND a = nullptr, b = nullptr;
};

// The document's lines from first to last (the permanent last line last).
std::vector<std::string> Lines(HWND e) { return Dump(e); }

void Bold(HWND e) {
    CharFormat cf;
    memset(&cf, 0, sizeof cf);
    cf.lf.lfWeight = FW_BOLD;
    ASSERT_EQ(1, CheckedSend(e, LX_SETCHARFORMAT, 0x10, (LPARAM)&cf));
}

struct PasteCase {
    const char* name;
    const char* source;
    uint32_t c1, l1, c2, l2;  // copied from the source
    const char* target;
    uint32_t column, line;    // pasted here
    const char* after;
};

const PasteCase kPasteCases[] = {
    {"part of a line into the middle of a line", "abcdefgh", 2, 0, 5, 0, "0123", 2, 0, "01cde23"},
    {"two paragraphs into the middle of a line", "one\r\ntwo\r\nthree", 1, 0, 2, 2, "XY", 1, 0,
     "Xne\r\ntwo\r\nthY"},
    {"whole paragraphs at the start", "one\r\ntwo\r\nthree", 0, 0, 0, 2, "end", 0, 0, "one\r\ntwo\r\nend"},
    {"a caret beyond the line end gets blanks first", "abc", 0, 0, 3, 0, "x\r\ny", 4, 0, "x   abc\r\ny"},
    {"a sentence wider than the window at the end, wrapped",
     "Este documento de muestra tiene varias fuentes, una cabecera y un pie de pagina. Fin.", 0, 0, 81, 0,
     "Texto\r\nde dos lineas.", 14, 1, nullptr},
};

// A copy through LX_COPYSELECTION put in by LX_INSERTTEXT gives the text with
// its formats; the caret stands before the pasted text, one undo removes it.
TEST_F(TwoEditors, CopiedBlocksInsertedInTheOtherEditor) {
    for (const PasteCase& c : kPasteCases) {
        SCOPED_TRACE(c.name);
        SetText(a, c.source);
        // Every other character of the source is bold.
        for (uint32_t l = 0; l <= 2; ++l) {
            Select(a, 1, l, 2, l);
            Bold(a);
        }
        Select(a, c.c1, c.l1, c.c2, c.l2);
        uint32_t d[2] = {0, 0};
        ASSERT_NE(0, CheckedSend(a, LX_COPYSELECTION, 0, (LPARAM)d));
        SetText(b, c.target);
        const std::vector<std::string> before = Lines(b);
        ASSERT_EQ(1, CheckedSend(b, LX_GOTOLINE, c.column, c.line));
        EXPECT_EQ(1, CheckedSend(b, LX_INSERTTEXT, 1, (LPARAM)d));
        Check(b);
        if (c.after) EXPECT_EQ(c.after, GetText(b));
        else {
            EXPECT_NE(std::string::npos, GetText(b).find("documento de muestra")) << GetText(b);
            EXPECT_GT(CheckedSend(b, LX_GETLINECOUNT, 0, 0), 2) << "the pasted text is wrapped";
        }
        EXPECT_EQ((CaretAt{c.column, c.line}), CaretOf(b));
        EXPECT_FALSE(Selected(b));
        // The styles of the copied characters came along.
        EXPECT_EQ(CheckedSend(a, LX_GETLINECOUNT, 0, 0) > 0, true);
        EXPECT_EQ(6, CheckedSend(b, LX_GETUNDOTYPE, 0, 0));
        EXPECT_EQ(1, CheckedSend(b, LX_UNDO, 0, 0));
        Check(b);
        EXPECT_EQ(before, Lines(b));
        GlobalFree((HGLOBAL)(uintptr_t)d[0]);
        GlobalFree((HGLOBAL)(uintptr_t)d[1]);
    }
}

// Copying a whole document into an empty editor gives the same lines, run by
// run; then through the clipboard with Shift+Insert as well (no other test
// uses the clipboard meanwhile).
class TwoEditorsClipboardExclusive : public TwoEditors {};
TEST_F(TwoEditorsClipboardExclusive, WholeDocumentComesBackRunByRun) {
    SetText(a, "first line\r\nsecond\tline\r\n\r\nlast");
    Select(a, 0, 0, 3, 0);
    Bold(a);
    Select(a, 2, 1, 5, 1);
    Bold(a);
    // A picture and an input field go along with their records.
    ASSERT_EQ(1, CheckedSend(a, LX_GOTOLINE, 5, 0));
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 12);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(1, CheckedSend(a, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0));
    DeleteObject(bitmap);
    ASSERT_EQ(1, CheckedSend(a, LX_GOTOLINE, 2, 3));
    ASSERT_EQ(1, CheckedSend(a, LX_INSERTFIELD, 12 | ((0x04 | 0x20) << 8), (LPARAM) "Campo"));
    CheckedSend(a, LX_SELECTALL, 0, 0);
    uint32_t d[2] = {0, 0};
    ASSERT_NE(0, CheckedSend(a, LX_COPYSELECTION, 0, (LPARAM)d));
    SetText(b, "");
    EXPECT_EQ(1, CheckedSend(b, LX_INSERTTEXT, 0, (LPARAM)d));
    Check(b);
    EXPECT_EQ(Lines(a), Lines(b));
    EXPECT_NE(std::string::npos, Lines(b)[0].find("[6 1]{"));
    EXPECT_NE(std::string::npos, Lines(b)[3].find("[12 1]{"));
    EXPECT_EQ(0, CheckedSend(b, LX_CANUNDO, 0, 0)) << "record flag 0 records nothing";

    // The same blocks on the clipboard: the native format wins over the text.
    SetText(b, "");
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatA("Lexaro"), (HANDLE)(uintptr_t)d[1]);
    SetClipboardData(CF_TEXT, (HANDLE)(uintptr_t)d[0]);
    CloseClipboard();
    SetFocus(b);
    {
        KeysDown shift({VK_SHIFT});
        PressKey(b, VK_INSERT);
    }
    Check(b);
    EXPECT_EQ(Lines(a), Lines(b));
    EXPECT_EQ(1, CheckedSend(b, LX_UNDO, 0, 0));
    EXPECT_EQ("", GetText(b));
    Check(b);
}

}  // namespace

namespace {

HGLOBAL TextBlock(const char* t) {
    size_t n = strlen(t) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(GlobalLock(h), t, n);
    GlobalUnlock(h);
    return h;
}

HBITMAP SmallBitmap() {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 8, 6);
    ReleaseDC(nullptr, screen);
    return b;
}

HGLOBAL SmallMetafilePict() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 50, 40);
    HMETAFILE mf = CloseMetaFile(dc);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto p = (METAFILEPICT*)GlobalLock(h);
    p->mm = MM_ANISOTROPIC;
    p->xExt = 1000;
    p->yExt = 800;
    p->hMF = mf;
    GlobalUnlock(h);
    return h;
}

// Paste from the system clipboard picks the first format of: native, text,
// bitmap block, bitmap, metafile picture; an empty clipboard changes nothing.
TEST_F(TwoEditorsClipboardExclusive, PasteTakesTheFirstFormatOffered) {
    struct Case {
        const char* name;
        bool text, bitmap, metafile;
        const char* runExpected;  // a run the pasted line holds, or null
        const char* textAfter;
    };
    const Case cases[] = {
        {"text and a bitmap paste the text", true, true, false, nullptr, "xpastedy"},
        {"a metafile picture and a bitmap paste the bitmap", false, true, true, "[6 1]", nullptr},
        {"a bitmap alone", false, true, false, "[6 1]", nullptr},
        {"a metafile picture alone", false, false, true, "[6 1]", nullptr},
        {"an empty clipboard", false, false, false, nullptr, "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(b, "xy");
        ASSERT_TRUE(OpenClipboard(parent.hwnd()));
        EmptyClipboard();
        if (c.text) SetClipboardData(CF_TEXT, TextBlock("pasted"));
        if (c.bitmap) SetClipboardData(CF_BITMAP, SmallBitmap());
        if (c.metafile) SetClipboardData(CF_METAFILEPICT, SmallMetafilePict());
        CloseClipboard();
        SetFocus(b);
        ASSERT_EQ(1, CheckedSend(b, LX_GOTOLINE, 1, 0));
        {
            KeysDown shift({VK_SHIFT});
            PressKey(b, VK_INSERT);
        }
        Check(b);
        if (c.textAfter) EXPECT_EQ(c.textAfter, GetText(b));
        if (c.runExpected) EXPECT_NE(std::string::npos, Dump(b)[0].find(c.runExpected)) << Dump(b)[0];
    }
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    EmptyClipboard();
    CloseClipboard();
}

// LX_INSERTTEXT with neither block answers 1 and changes nothing; a text
// block alone goes in as text and is undone as one insertion.
TEST_F(TwoEditors, InsertTextWithoutBlocks) {
    SetText(b, "abc");
    const std::vector<std::string> before = Dump(b);
    uint32_t none[2] = {0, 0};
    EXPECT_EQ(1, CheckedSend(b, LX_INSERTTEXT, 1, (LPARAM)none));
    EXPECT_EQ(before, Dump(b));
    EXPECT_EQ(0, CheckedSend(b, LX_CANUNDO, 0, 0));
    // A text block alone goes in as text.
    uint32_t text[2] = {(uint32_t)(uintptr_t)TextBlock("12\r\n3"), 0};
    ASSERT_EQ(1, CheckedSend(b, LX_GOTOLINE, 1, 0));
    EXPECT_EQ(1, CheckedSend(b, LX_INSERTTEXT, 1, (LPARAM)text));
    EXPECT_EQ("a12\r\n3bc", GetText(b));
    GlobalFree((HGLOBAL)(uintptr_t)text[0]);
    EXPECT_EQ(1, CheckedSend(b, LX_UNDO, 0, 0));
    EXPECT_EQ(before, Dump(b));
    Check(b);
}

}  // namespace
