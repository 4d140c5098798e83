// The font entry every text run of a loaded RTF file is given: the face of
// the font table in force where the run stands, its size and its style, and
// one entry for runs that ask for the same font however far apart they are.
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include "editor/message_table.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"

namespace {

struct RunFont {
    std::string text;
    std::string face;
    int size;
    unsigned style;
    int font;
};

// Every run with text (blanks at its ends left out), in document order, with
// the entry its font names. Neighbouring runs of one format are one run.
std::vector<RunFont> RunFonts(HWND editor) {
    std::map<int, std::string> faces;
    std::map<int, std::pair<int, unsigned>> sizes;
    for (const std::string& f : RecordFonts(editor)) {
        std::istringstream in(f);
        int index = -1;
        in >> index;
        std::string rest;
        std::getline(in, rest);
        // "face size style": the face may hold blanks.
        size_t styleAt = rest.find_last_of(' ');
        size_t sizeAt = rest.find_last_of(' ', styleAt - 1);
        faces[index] = rest.substr(1, sizeAt - 1);
        sizes[index] = {std::stoi(rest.substr(sizeAt + 1, styleAt - sizeAt - 1)),
                        (unsigned)std::stoul(rest.substr(styleAt + 1))};
    }
    std::vector<RunFont> out;
    for (const RecordedLine& l : RecordLines(editor)) {
        std::istringstream items(l.items);
        std::string item;
        size_t at = 0;
        while (items >> item) {
            unsigned type = 0, length = 0, style = 0, color = 0;
            int font = 0;
            if (sscanf(item.c_str(), "%u:%u:%u:%u:%d", &type, &length, &style, &color, &font) != 5) {
                at += 1;  // an object covers its anchor byte
                continue;
            }
            std::string text = l.text.substr(at, length);
            at += length;
            while (!text.empty() && text.back() == ' ') text.pop_back();
            while (!text.empty() && text.front() == ' ') text.erase(0, 1);
            if (type != 0 || text.empty()) continue;
            out.push_back({text, faces[font], sizes[font].first, sizes[font].second, font});
        }
    }
    return out;
}

struct Case {
    const char* name;
    const char* rtf;
    // "word=face/style" for each run with text, in order.
    std::vector<std::string> expected;
};

TEST(RtfRunFonts, EachRunHasTheFontOfTheTableInForceAndOneEntryPerFont) {
    const Case cases[] = {
        {"a second font table renumbers the faces",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
         "\\f1\\fs24 uno \\f0 dos \\f1 tres\\par"
         "{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1\\froman Times New Roman;}}"
         "\\f1\\fs24 cuatro \\f0 cinco \\f1 seis\\par}",
         {"uno=Courier New/0", "dos=Arial/0", "tres=Courier New/0", "cuatro=Times New Roman/0",
          "cinco=Courier New/0", "seis=Times New Roman/0"}},
        {"the same number and size in another style is another font",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
         "\\f0\\fs20 uno {\\b dos} tres {\\i cuatro} {\\b cinco}\\par}",
         {"uno=Arial/0", "dos=Arial/1", "tres=Arial/0", "cuatro=Arial/4", "cinco=Arial/1"}},
        {"a number the new table lacks keeps the font before it",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
         "\\f1\\fs24 uno \\f0 dos\\par"
         "{\\fonttbl{\\f1\\fmodern Courier New;}}"
         "\\f1\\fs24 tres \\f0 cuatro\\par}",
         {"uno=Times New Roman/0", "dos=Arial/0", "tres cuatro=Courier New/0"}},
    };
    ParentRecorder parent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        std::string path = TempPath("runfonts", "doc.rtf");
        WriteBytes(path, c.rtf);
        EXPECT_EQ(1, CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()));
        std::vector<RunFont> runs = RunFonts(editor);
        std::vector<std::string> seen;
        for (const RunFont& r : runs) seen.push_back(r.text + "=" + r.face + "/" + std::to_string(r.style));
        EXPECT_EQ(c.expected, seen);
        // Runs asking for the same face, size and style share the first
        // entry that holds them.
        std::map<std::string, int> entryOf;
        for (const RunFont& r : runs) {
            std::string key = r.face + "/" + std::to_string(r.size) + "/" + std::to_string(r.style);
            auto [it, added] = entryOf.insert({key, r.font});
            EXPECT_EQ(it->second, r.font) << r.text;
        }
        ExpectSound(editor);
        DestroyWindow(editor);
        DeleteFileA(path.c_str());
    }
}

// A long document that comes back to the same fonts after many others: each
// run's entry is the first entry of the table with its face, size and style.
TEST(RtfRunFonts, RunsComingBackToAFontAfterManyOthersTakeItsFirstEntry) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
                      "{\\f2\\fmodern Courier New;}}";
    std::vector<std::string> expected;
    const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    // Sizes in turn in one style, then in the other: neighbouring runs differ
    // in the size alone, or in the face.
    for (int round = 0; round < 3; ++round) {
        for (int f = 0; f < 3; ++f) {
            for (int bold = 0; bold < 2; ++bold) {
                for (int size = 16; size <= 40; size += 2) {
                    std::string word = "w" + std::to_string(round) + "x" + std::to_string(f) + "x" +
                                       std::to_string(size) + "x" + std::to_string(bold);
                    rtf += "\\plain\\f" + std::to_string(f) + "\\fs" + std::to_string(size) +
                           (bold ? "\\b " : " ") + word + " ";
                    // The entry's size is in quarter points.
                    expected.push_back(word + "=" + faces[f] + "/" + std::to_string(size * 2) + "/" +
                                       std::to_string(bold ? 1 : 0));
                }
            }
            rtf += "\\par\n";
        }
    }
    rtf += "}";
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    std::string path = TempPath("runfonts", "many.rtf");
    WriteBytes(path, rtf);
    EXPECT_EQ(1, CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()));
    std::vector<RunFont> runs = RunFonts(editor);
    std::vector<std::string> seen;
    for (const RunFont& r : runs)
        seen.push_back(r.text + "=" + r.face + "/" + std::to_string(r.size) + "/" + std::to_string(r.style));
    EXPECT_EQ(expected, seen);
    // Each face, size and style has one entry, the same in every round.
    std::map<std::string, int> entryOf;
    for (const RunFont& r : runs) {
        std::string key = r.face + "/" + std::to_string(r.size) + "/" + std::to_string(r.style);
        auto [it, added] = entryOf.insert({key, r.font});
        EXPECT_EQ(it->second, r.font) << r.text;
    }
    EXPECT_EQ(3u * 13u * 2u, entryOf.size());
    ExpectSound(editor);
    DestroyWindow(editor);
    DeleteFileA(path.c_str());
}

}  // namespace
