// The page format an RTF load gives is the file's: its paper width less its
// left and right margins, wherever the page words stand before the first
// paragraph (after the font table, a generator or info group, the style
// sheet), and 6 inches for a file without them.
#include <gtest/gtest.h>
#include <string>
#include "editor/message_table.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"
#include "tests/editor/editor_fixture.h"

namespace {

TEST(PageSetupLoad, TextWidthAfterALoadIsTheFilesPaperLessItsMargins) {
    struct Case {
        const char* fixture;
        int twips;   // paper width less the left and right margins
    } cases[] = {
        {"no_page_words.rtf", 12240 - 1800 - 1800},   // the defaults: 6 inches
        {"plain_words.rtf", 12240 - 1440 - 1440},     // 6.5 inches
        {"generated.rtf", 12240 - 1440 - 1440},       // after a generator group and line ends
        {"after_info.rtf", 11906 - 1134 - 1134},      // after info and style-sheet groups
    };
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    const std::string path = TempPath("pagesetup", "load.rtf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        WriteBytes(path, ReadFileBytes(SourcePath(std::string("tests/data/pagesetup/") + c.fixture)));
        ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
        LRESULT units = CheckedSend(editor, LX_GETTEXTWIDTH, 0, 0);
        uint16_t upi;
        {
            InstanceView inst(editor);
            upi = inst->unitsPerInch;
        }
        ASSERT_GT(upi, 0);
        // Document units are kept in tens: within ten of the exact width.
        EXPECT_NEAR((double)units, (double)c.twips * upi / 1440, 10.0) << "units per inch " << upi;
        EXPECT_EQ(GetText(editor).empty(), false);
    }
    DestroyWindow(editor);
    DeleteFileA(path.c_str());
}

}  // namespace
