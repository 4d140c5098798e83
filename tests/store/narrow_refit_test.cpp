// Re-fitting loaded documents to every text width from 1 to 100 pixels:
// each fit makes progress, so the line count never exceeds the text's
// length (one character per line at worst, no empty line the text does not
// hold), the text stays as it was, and widening again gives back the lines
// the document had before it was narrowed.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"

namespace {

struct Doc {
    const char* file;   // under tests/data or the source root
    UINT load;
};

// Lines of a document as text and items, for comparing one state with another.
std::vector<std::string> LineImage(HWND editor, size_t limit) {
    std::vector<std::string> out;
    for (const RecordedLine& l : RecordLines(editor, limit)) out.push_back(l.text + "|" + l.items);
    return out;
}

size_t TextBytes(HWND editor) {
    size_t n = 0;
    for (const RecordedLine& l : RecordLines(editor)) n += l.text.size();
    return n;
}

TEST(NarrowRefit, EveryWidthFromOneToAHundredPixelsMakesProgressAndWideningRestoresTheLines) {
    const Doc docs[] = {
        {"tests/data/refit/tab.rtf", LX_LOADRTFFILE},          // one tab between two letters
        {"tests/data/refit/tab.txt", LX_LOADTEXTFILE},         // tabs in plain text
        {"tests/data/refit/tab_stops.rtf", LX_LOADRTFFILE},    // left, right and decimal stops
        {"tests/data/refit/indents.rtf", LX_LOADRTFFILE},      // left, right and hanging indents
        {"tests/data/refit/field.rtf", LX_LOADRTFFILE},        // a field before punctuation
        {"tests/data/refit/picture.rtf", LX_LOADRTFFILE},      // a picture between letters
        {"samples/sample.rtf", LX_LOADRTFFILE},                // the bundled sample
    };
    const uint16_t kWide = 600;
    ParentRecorder parent;
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.file);
        HWND editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        std::string copy = TempPath("refit", d.load == LX_LOADTEXTFILE ? "doc.txt" : "doc.rtf");
        WriteBytes(copy, ReadFileBytes(SourcePath(d.file)));
        ASSERT_EQ(CheckedSend(editor, d.load, 0, (LPARAM)copy.c_str()), 1);
        CheckedSend(editor, LX_SETTEXTWIDTH1, kWide, 0);
        const std::string text = GetText(editor);
        const size_t bytes = TextBytes(editor);
        const std::vector<std::string> wide = LineImage(editor, 100000);
        ASSERT_FALSE(wide.empty());
        // A bound on the walk of the lines, well above any right answer.
        const size_t limit = bytes + 2;
        for (uint16_t w = 1; w <= 100; ++w) {
            SCOPED_TRACE("width " + std::to_string(w));
            CheckedSend(editor, LX_SETTEXTWIDTH1, w, 0);
            std::vector<RecordedLine> lines = RecordLines(editor, limit + 1);
            // One character per line at worst, plus the permanent last line.
            ASSERT_LE(lines.size(), bytes + 1);
            ASSERT_EQ(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), (LRESULT)lines.size());
            for (size_t i = 0; i + 1 < lines.size(); ++i)
                ASSERT_FALSE(lines[i].text.empty() && !(lines[i].flags & LineHardEnd))
                    << "a soft empty line at " << i;
            ASSERT_EQ(GetText(editor), text);
            CheckedSend(editor, LX_SETTEXTWIDTH1, kWide, 0);
            ASSERT_EQ(LineImage(editor, limit + 1), wide);
        }
        // Narrowing step by step, each fit starting from the last one's lines.
        for (uint16_t w = 100; w >= 1; --w) {
            SCOPED_TRACE("narrowing to " + std::to_string(w));
            CheckedSend(editor, LX_SETTEXTWIDTH1, w, 0);
            ASSERT_LE(RecordLines(editor, limit + 1).size(), bytes + 1);
        }
        ASSERT_EQ(GetText(editor), text);
        CheckedSend(editor, LX_SETTEXTWIDTH1, kWide, 0);
        ASSERT_EQ(LineImage(editor, limit + 1), wide);
        DestroyWindow(editor);
        DeleteFileA(copy.c_str());
    }
}

}  // namespace
