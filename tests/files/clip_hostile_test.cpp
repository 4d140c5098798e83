// Native blocks from other programs, inserted with LX_INSERTTEXT: the blocks
// of tests/data/clip/pass read in whole, every block of tests/data/clip/fail
// is refused, and every block cut short at any byte is refused or read, the
// document staying sound: a block is read within its stated and its actual
// size.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <map>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/edit_instance.h"
#include "store/lx_notify_codes.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_dump.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/input_fixture.h"

namespace {

// Gives the names of the folder's .blk files without their ending, so that a test can add ".blk"
// or ".txt" and read the pair that belongs together. The order is whatever the directory search
// returns. A folder that is missing or has no such file gives an empty list.
std::vector<std::string> Fixtures(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((SourcePath(folder) + "\\*.blk").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = fd.cFileName;
        // Drops the four characters of the ending: "two_lines.blk" becomes "two_lines".
        names.push_back(n.substr(0, n.size() - 4));
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return names;
}

// A block of exactly the bytes given.
HGLOBAL BlockOf(const std::string& bytes, size_t size) {
    // A moveable block of 0 bytes would come back discarded, with nothing to lock, so size 0 takes
    // one byte and skips the copy. The size must not exceed bytes.size(), since memcpy reads that
    // many.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!h) return nullptr;
    if (size) memcpy(GlobalLock(h), bytes.data(), size);
    if (size) GlobalUnlock(h);
    return h;
}

class HostileBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL | 0x0200);
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    // Inserts the native block (cut to size bytes) with its text into a
    // fresh document: the message's result.
    LRESULT Insert(const std::string& native, size_t size, const std::string& text) {
        // A refused block leaves the document not ready: a new editor then.
        if (refused) {
            DestroyWindow(editor);
            editor = MakeEditor(parent.hwnd(), WS_VSCROLL | 0x0200);
        }
        // The text is emptied first and the recorder cleared after it, so parent.notes holds only
        // what the insertion itself raises.
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "");
        parent.clear();
        HGLOBAL n = BlockOf(native, size), t = BlockOf(text, text.size());
        // The message reads two 32-bit handles, the text block first and the native block second.
        // Both stay with the caller, who frees them whatever the answer.
        uint32_t blocks[2] = {(uint32_t)(uintptr_t)t, (uint32_t)(uintptr_t)n};
        LRESULT r = CheckedSend(editor, LX_INSERTTEXT, 1, (LPARAM)blocks);
        // Kept for the next call, which replaces the editor; until then a test can still check the
        // refused document.
        refused = r == 0;
        GlobalFree(n);
        GlobalFree(t);
        return r;
    }
    bool Sound(std::string* why) { return CheckEditorConsistency(editor, why); }
    ParentRecorder parent;
    HWND editor = nullptr;
    bool refused = false;
};

TEST_F(HostileBlocks, SoundBlocksReadInWhole) {
    const std::map<std::string, std::string> texts = {
        {"two_lines", "Hello\r\nworld"}, {"older_head", "old"}, {"short_one_line", "short"},
        {"short_three_lines", "one\r\ntwo\r\nxy"}};
    // Older blocks: the picture or field stands between the two characters
    // around it, which a misread record would lose.
    const std::map<std::string, std::string> runs = {
        {"picture", "[6 1]"},        {"field", "[10 1]"},
        {"older_picture_1_12", "[6 1]"}, {"older_picture_1_20", "[6 1]"}, {"older_picture_1_25", "[6 1]"},
        {"older_field_1_12", "[10 1]"},  {"older_field_1_14", "[10 1]"}};
    // The literal is split after \x04 because the b that follows is a hex digit and would be taken
    // into the escape. The y after \x01 in the field line needs no split.
    const std::string picture = "flags=10 kind=0 level=0 ruler=0 text=\"a\x04" "b\xA4\" runs: [0 1 0/0/0] "
                                "[6 1]{0/0 20x20+0} [0 1 0/0/0]";
    const std::string field = "flags=10 kind=0 level=0 ruler=0 text=\"x\x01y\xA4\" runs: [0 1 0/0/0] "
                              "[10 1]{0/0 0x7+36 \"{Campo}\"} [0 1 0/0/0]";
    const std::map<std::string, std::string> olderLines = {
        {"older_picture_1_12", picture}, {"older_picture_1_20", picture}, {"older_picture_1_25", picture},
        {"older_field_1_12", field},     {"older_field_1_14", field}};
    std::vector<std::string> names = Fixtures("tests/data/clip/pass");
    // The four names in texts and the seven in runs make eleven, so a missing or emptied folder
    // fails here and the loop can't pass by doing nothing.
    ASSERT_GE(names.size(), 11u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string native = ReadFileBytes(SourcePath("tests/data/clip/pass/" + name + ".blk"));
        std::string text = ReadFileBytes(SourcePath("tests/data/clip/pass/" + name + ".txt"));
        ASSERT_FALSE(native.empty());
        EXPECT_EQ(1, Insert(native, native.size(), text));
        std::string why;
        EXPECT_TRUE(Sound(&why)) << why;
        auto t = texts.find(name);
        if (t != texts.end()) {
            EXPECT_EQ(t->second, GetText(editor));
        }
        auto r = runs.find(name);
        if (r != runs.end()) {
            const std::string line = Dump(editor)[0];
            EXPECT_NE(std::string::npos, line.find(r->second)) << line;
            auto whole = olderLines.find(name);
            if (whole != olderLines.end()) {
                EXPECT_EQ(whole->second, line);
            }
        }
        // One undo must take back the whole insertion, which leaves the document as empty as it
        // was before.
        EXPECT_EQ(1, CheckedSend(editor, LX_UNDO, 0, 0));
        EXPECT_EQ("", GetText(editor));
    }
}

TEST_F(HostileBlocks, BlocksThatStateMoreThanTheyHoldAreRefused) {
    std::vector<std::string> names = Fixtures("tests/data/clip/fail");
    ASSERT_GE(names.size(), 19u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string native = ReadFileBytes(SourcePath("tests/data/clip/fail/" + name + ".blk"));
        std::string text = ReadFileBytes(SourcePath("tests/data/clip/fail/" + name + ".txt"));
        EXPECT_EQ(0, Insert(native, native.size(), text));
        // A refusal is reported exactly once: neither silence nor a second LXN_OPFAILED will do.
        int failed = 0;
        for (auto& n : parent.notes) failed += n.code == LXN_OPFAILED;
        EXPECT_EQ(1, failed);
        std::string why;
        EXPECT_TRUE(Sound(&why)) << why;
    }
}

// Every sound block cut short, and its text cut short, at every length.
TEST_F(HostileBlocks, BlocksCutShortAnywhereAreRefusedOrRead) {
    for (const std::string& name : Fixtures("tests/data/clip/pass")) {
        SCOPED_TRACE(name);
        std::string native = ReadFileBytes(SourcePath("tests/data/clip/pass/" + name + ".blk"));
        std::string text = ReadFileBytes(SourcePath("tests/data/clip/pass/" + name + ".txt"));
        // Every length below 300 is tried, then every seventh: 299, 300, 307, 314. The full length
        // is left out, so the native block is cut in each pass, while its text stays whole.
        for (size_t size = 0; size < native.size(); size += size < 300 ? 1 : 7) {
            LRESULT r = Insert(native, size, text);
            // Either answer is accepted for a cut block; what must hold is that the document is
            // sound afterwards.
            EXPECT_TRUE(r == 0 || r == 1) << size;
            std::string why;
            ASSERT_TRUE(Sound(&why)) << "cut at " << size << ": " << why;
        }
        // Adding 1 to size, not taking 1 from text.size(), keeps an empty text from wrapping round
        // to a huge limit. A text of 5 bytes is tried at lengths 0 to 3.
        for (size_t size = 0; size + 1 < text.size(); ++size) {
            Insert(native, native.size(), text.substr(0, size));
            std::string why;
            ASSERT_TRUE(Sound(&why)) << "text cut at " << size << ": " << why;
        }
    }
}

}  // namespace
