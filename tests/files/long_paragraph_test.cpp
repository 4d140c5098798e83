// A paragraph longer than a line can hold is read, not refused: where a
// line fills up, both readers end the paragraph there (as typing does) and
// go on, so no text is lost whatever the length of a paragraph. The long
// paragraphs are made here from short pieces (words, one long word, tabs);
// the RTF ones go into the frame document of tests/data/longpara.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "store/lx_notify_codes.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"

namespace {

bool Has(const std::vector<UINT>& codes, UINT code) {
    for (UINT c : codes)
        if (c == code) return true;
    return false;
}

std::string Without(std::string s, const std::string& what) {
    for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
    return s;
}

std::string Repeat(const std::string& piece, size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    s.resize(bytes);
    return s;
}

class LongParagraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    std::string File(const std::string& bytes, const char* ending) {
        std::string path = TempPath("longpara", std::to_string(files.size()) + ending);
        WriteBytes(path, bytes);
        files.push_back(path);
        return path;
    }
    // Every line holds less than a line's limit.
    void ExpectLinesWithinTheLimit() {
        for (const RecordedLine& l : RecordLines(editor)) ASSERT_LT(l.text.size(), 16384u);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<std::string> files;
};

struct Body {
    const char* what;
    std::string text;      // the paragraph as plain text
    std::string rtf;       // the same in RTF
};

std::vector<Body> Bodies() {
    std::string words = Repeat("uno dos tres ", 16383);
    std::string word = std::string(1 << 20, 'w');
    std::string tabs(16400, '\t');   // past one line's worth (each tab is an item of its own)
    std::string rtfTabs;
    for (size_t i = 0; i < tabs.size(); ++i) rtfTabs += "\\tab ";
    return {
        {"short words, 16383 bytes", words, words},
        {"short words, 40000 bytes", Repeat("uno dos tres ", 40000), Repeat("uno dos tres ", 40000)},
        {"one word of 1 MB", word, word},
        {"16400 tabs", tabs, rtfTabs},
    };
}

TEST_F(LongParagraphTest, BothReadersLoadParagraphsOfAnyLengthWithNoTextLost) {
    const std::string frame = ReadFileBytes(SourcePath("tests/data/longpara/frame.rtf"));
    ASSERT_NE(frame.find("%s"), std::string::npos);
    for (const Body& b : Bodies()) {
        SCOPED_TRACE(b.what);
        struct Load {
            UINT message;
            std::string file;
            std::string expected;   // the text without its paragraph ends
        } loads[] = {
            {LX_LOADTEXTFILE, File("antes\r\n" + b.text + "\r\nfin", ".txt"), "antes" + b.text + "fin"},
            {LX_LOADRTFFILE, File(frame.substr(0, frame.find("%s")) + "antes\\par " + b.rtf +
                                      frame.substr(frame.find("%s") + 2), ".rtf"),
             "antes" + b.text + "fin"},
        };
        for (const Load& l : loads) {
            SCOPED_TRACE(l.message == LX_LOADTEXTFILE ? "plain text" : "RTF");
            parent.clear();
            ASSERT_EQ(CheckedSend(editor, l.message, 0, (LPARAM)l.file.c_str()), 1);
            EXPECT_FALSE(Has(parent.codes(), LXN_READERROR));
            std::string text = GetText(editor);
            EXPECT_EQ(Without(text, "\r\n"), l.expected);
            // Paragraphs end where lines filled up: more than one for the body.
            size_t ends = 0;
            for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++ends;
            EXPECT_GE(ends, 2 + b.text.size() / 16384);
            ExpectLinesWithinTheLimit();
        }
    }
}

TEST_F(LongParagraphTest, InsertingALongParagraphInsideALineKeepsTheTextOnBothSides) {
    const std::string body = Repeat("palabra ", 20000);
    struct Case {
        UINT message;
        std::string file;
    } cases[] = {
        {LX_INSERTTEXTFILE, File(body, ".txt")},
        {LX_INSERTRTFFILE, File("{\\rtf1\\ansi " + body + "}", ".rtf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)"[]\r\nfin");
        {
            InstanceView inst(editor);
            inst->caretColumn = 1;
        }
        ASSERT_EQ(CheckedSend(editor, c.message, 0, (LPARAM)c.file.c_str()), 1);
        EXPECT_EQ(Without(GetText(editor), "\r\n"), "[" + body + "]fin");
        ExpectLinesWithinTheLimit();
    }
}

TEST_F(LongParagraphTest, SetTextWithALongParagraphKeepsItAll) {
    const std::string body = Repeat("dato ", 50000);
    parent.clear();
    CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)body.c_str());
    EXPECT_FALSE(Has(parent.codes(), LXN_OPFAILED));
    EXPECT_EQ(Without(GetText(editor), "\r\n"), body);
    ExpectLinesWithinTheLimit();
}

}  // namespace
