// WM_SETTEXT replaces the whole document: no picture, field or object of
// the old text stays behind, whatever stood last in it.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"

namespace {

class ReplaceTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    std::string Copy(const std::string& relative) {
        std::string path = TempPath("replace", std::to_string(files.size()) + ".rtf");
        WriteBytes(path, ReadFileBytes(SourcePath(relative)));
        files.push_back(path);
        return path;
    }
    // Items of the document that are not text or tabs.
    int Objects() {
        int n = 0;
        for (const RecordedLine& l : RecordLines(editor))
            for (size_t at = 0; (at = l.items.find_first_not_of(' ', at)) != std::string::npos;) {
                if (atoi(l.items.c_str() + at) >= RunLineDrawing) ++n;
                at = l.items.find(' ', at);
            }
        return n;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<std::string> files;
};

TEST_F(ReplaceTextTest, SetTextLeavesNoPictureFieldOrObjectOfTheOldText) {
    struct Case {
        const char* what;
        const char* fixture;   // inserted after the sample was replaced by a new document
        bool byHandle;         // then a picture by handle goes in at the caret
    } cases[] = {
        {"picture by handle", nullptr, true},
        {"picture last in an inserted file", "tests/data/settext/picture_last.rtf", false},
        {"field last in an inserted file", "tests/data/settext/field_last.rtf", false},
        {"pictures, tabs and fields over two paragraphs", "tests/data/settext/mixed.rtf", false},
        {"file, then a picture by handle at its end", "tests/data/settext/mixed.rtf", true},
    };
    const std::string sample = Copy("samples/sample.rtf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)sample.c_str()), 1);
        CheckedSend(editor, LX_NEWDOCUMENT, 0, 0);
        if (c.fixture) {
            ASSERT_EQ(CheckedSend(editor, LX_INSERTRTFFILE, 0, (LPARAM)Copy(c.fixture).c_str()), 1);
        }
        if (c.byHandle) {
            CheckedSend(editor, LX_GOTODOCEND, 0, 0);
            HDC screen = GetDC(nullptr);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
            ReleaseDC(nullptr, screen);
            ASSERT_EQ(CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0), 1);
            DeleteObject(bitmap);
        }
        ASSERT_GT(Objects(), 0);
        CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)"corto");
        EXPECT_EQ(Objects(), 0);
        char buffer[32];
        memset(buffer, kMarker, sizeof buffer);
        // The length counts the document's end like the answer counts the zero.
        EXPECT_EQ(CheckedSend(editor, WM_GETTEXTLENGTH, 0, 0), 6);
        EXPECT_EQ(CheckedSend(editor, WM_GETTEXT, sizeof buffer, (LPARAM)buffer), 6);
        EXPECT_STREQ(buffer, "corto");
        // Typing at the end goes on as text, not beside a leftover object.
        CheckedSend(editor, LX_GOTODOCEND, 0, 0);
        CheckedSend(editor, WM_CHAR, 's', 0);
        EXPECT_EQ(GetText(editor), "cortos");
        EXPECT_EQ(Objects(), 0);
    }
}

// An empty new text after a picture put into an empty editor leaves only the
// document's end (the consistency check runs after every message).
TEST_F(ReplaceTextTest, EmptyTextAfterAPictureInAnEmptyEditorLeavesOnlyTheEnd) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0), 1);
    DeleteObject(bitmap);
    ASSERT_GT(Objects(), 0);
    CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)"");
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(GetText(editor), "");
    CheckedSend(editor, WM_CHAR, 'x', 0);
    EXPECT_EQ(GetText(editor), "x");
}

}  // namespace
