// WM_GETTEXT answers its full count, also for documents longer than 65,535
// bytes, so that a caller who sized its buffer from WM_GETTEXTLENGTH reads
// the length it wrote.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"

namespace {

TEST(GetTextCount, GetTextAnswersTheFullCountOfLongDocuments) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    // Total lengths on both sides of 65,535: the answer is the bytes written
    // plus one for the terminating zero.
    for (size_t total : {100u, 65533u, 65534u, 65535u, 65536u, 70000u, 200001u}) {
        SCOPED_TRACE(total);
        std::string text;
        while (text.size() + 100 < total) text += std::string(98, 'a' + text.size() / 100 % 26) + "\r\n";
        text += std::string(total - text.size(), 'z');
        CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        ASSERT_EQ(CheckedSend(editor, WM_GETTEXTLENGTH, 0, 0), (LRESULT)total + 1);
        std::vector<char> buffer(total + 16, (char)kMarker);
        EXPECT_EQ(CheckedSend(editor, WM_GETTEXT, (WPARAM)(total + 1), (LPARAM)buffer.data()), (LRESULT)(total + 1));
        EXPECT_EQ(std::string(buffer.data()), text);
        EXPECT_EQ((uint8_t)buffer[total + 1], kMarker);
        // A buffer one byte short gets all but the last byte.
        std::fill(buffer.begin(), buffer.end(), (char)kMarker);
        EXPECT_EQ(CheckedSend(editor, WM_GETTEXT, (WPARAM)total, (LPARAM)buffer.data()), (LRESULT)total);
        EXPECT_EQ(std::string(buffer.data()), text.substr(0, total - 1));
    }
    DestroyWindow(editor);
}

}  // namespace
