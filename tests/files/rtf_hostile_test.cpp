// Every file of tests/data/rtf/pass and tests/data/rtf/fail is read through
// the filter, from its file and from memory: each ends with its expected
// result code or a bounded reading, never a crash or a hang. The parent
// answers the filter's status notifications as the import driver does
// (0xFFFF cannot open, 0xFFFB not RTF).
#include "tests/files/rtf_test_util.h"
#include "files/rtf_filter.h"
#include <map>

namespace {

// Expected result of RTFM_IMPORTFILE per file; a file of the pass folder
// that is not listed must read to its end with result 0 and no status.
const std::map<std::string, LRESULT> kFailResults = {
    {"empty.rtf", 0xFFFB},
    {"not_rtf.rtf", 0xFFFB},
    {"no_rtf_word.rtf", 0xFFFB},
    {"missing_document_brace.rtf", 0xFFFB},      // ends after a word at the document level
    {"truncated_hex_escape.rtf", 0xFFFB},        // likewise, inside a hexadecimal escape
    {"only_open_brace.rtf", 0xFFFB},
    {"crlf_only.rtf", 0xFFFB},
    {"unbalanced_open_braces.rtf", 0},           // ends inside inner groups
    {"unbalanced_close_braces.rtf", 0},          // nothing after the document's end is read
    {"open_braces_then_text.rtf", 0},
    {"long_control_word.rtf", 0},
    {"long_parameter.rtf", 0},
    {"truncated_hex_escape_in_group.rtf", 0},
    {"truncated_picture_hex.rtf", 0},
    {"truncated_binary.rtf", 0},
    {"metafile_zero_record_size.rtf", 0},
    {"metafile_huge_sizes.rtf", 0},
    {"metafile_declared_larger.rtf", 0},
    {"bitmap_huge.rtf", 0},
    {"bitmap_bad_description.rtf", 0},
    {"odd_hex_digits.rtf", 0},
    {"nul_bytes.rtf", 0},
    {"deep_destinations.rtf", 0},
    {"many_semicolons.rtf", 0},
};

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

TEST(RtfHostileFiles, EachFileEndsWithItsResult)
{
    const std::string pass = SourceFolder("tests/data/rtf/pass");
    const std::string fail = SourceFolder("tests/data/rtf/fail");
    std::vector<std::string> passFiles = FilesIn(pass), failFiles = FilesIn(fail);
    ASSERT_GE(passFiles.size(), 5u) << pass;
    ASSERT_EQ(failFiles.size(), kFailResults.size()) << "every hostile file needs its expected result";

    struct Item {
        std::string path, name;
        LRESULT expected;
    };
    std::vector<Item> items;
    for (const auto& n : passFiles) items.push_back({pass + "\\" + n, n, 0});
    for (const auto& n : failFiles) {
        auto it = kFailResults.find(n);
        ASSERT_NE(it, kFailResults.end()) << n;
        items.push_back({fail + "\\" + n, n, it->second});
    }
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        // Read from a copy of this program's own: other test programs open the
        // folder's files at the same time, and the closed-file probe below
        // must see only this reader's handle.
        TempFile copy(("hostile_" + item.name).c_str(), TempFile::ReadFileBytes(item.path));
        {
            FilterHarness h;
            EXPECT_EQ(h.ImportFile(copy.path), item.expected);
            int status = 0;
            for (const auto& e : h.events) status += e.code == RTFN_NOTRTF || e.code == RTFN_OPENFAILED;
            EXPECT_EQ(status, item.expected ? 1 : 0);
            // A bounded reading: no more notifications than bytes in the file.
            std::string bytes = TempFile::ReadFileBytes(item.path);
            EXPECT_LE(h.events.size(), bytes.size() * 3 + 4);
            // The file was closed on every path.
            HANDLE probe = CreateFileA(copy.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(probe, INVALID_HANDLE_VALUE);
            CloseHandle(probe);
            EXPECT_TRUE(AllHeapsValid());
        }
        {
            // The same bytes as a text in memory (up to a NUL): no status.
            std::string bytes = TempFile::ReadFileBytes(item.path);
            FilterHarness h;
            EXPECT_EQ(h.ImportMemory(bytes.c_str()), 0);
            for (const auto& e : h.events) {
                EXPECT_NE(e.code, RTFN_NOTRTF);
                EXPECT_NE(e.code, RTFN_OPENFAILED);
            }
            EXPECT_TRUE(AllHeapsValid());
        }
    }
}

// Specific readings of hostile input.
TEST(RtfHostileFiles, OverlongWordIsUnknownAndTheTextAfterItSurvives)
{
    FilterHarness h;
    std::string rtf = "{\\rtf1 \\" + std::string(5000, 'b') + " tail\\par}";
    h.ImportMemory(rtf);
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"TEXT:00:tail", "PAR", "TEXT:00:"}));
}

TEST(RtfHostileFiles, OverlongNumberReadsAsMalformed)
{
    FilterHarness h;
    h.ImportMemory("{\\rtf1\\li" + std::string(3000, '7') + "\\deftab720}");
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"LI=-1", "DEFTAB=720"}));
}

TEST(RtfHostileFiles, TruncatedEscapesKeepWhatFollows)
{
    FilterHarness h;
    // "\'4g": one digit then a letter; "\'zz": no digit; the braces survive.
    h.ImportMemory("{\\rtf1\\plain a\\'4gb\\'zzc{\\b d}}");
    EXPECT_EQ(h.lines(), (std::vector<std::string>{std::string("TEXT:00:a\x04gbzzc"), "TEXT:02:d"}));
}

TEST(RtfHostileFiles, ManyOpenBracesAreCountedNotRecursed)
{
    FilterHarness h;
    std::string rtf = "{\\rtf1" + std::string(200000, '{') + "\\b x" + std::string(200000, '}') + "\\plain y}";
    h.ImportMemory(rtf);
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"TEXT:02:x", "TEXT:00:y"}));
}

TEST(RtfHostileFiles, TokenBufferThatCannotGrowCutsTheText)
{
    FilterHarness h;
    std::string rtf = "{\\rtf1\\plain " + std::string(5000, 't') + "\\par\\b x}";
    TempFile f("kvnogrow.rtf", rtf);
    for (bool fromFile : {false, true}) {
        gRtfTestFailTokenGrowth = true;
        if (fromFile) h.ImportFile(f.path);
        else h.ImportMemory(rtf);
        gRtfTestFailTokenGrowth = false;
        ASSERT_EQ(h.events.size(), 4u) << fromFile;
        // The run holds what the buffer held; the words after it are read as usual.
        EXPECT_EQ(h.events[0].line, "TEXT:00:" + std::string(1024 - 1 - 7, 't'));
        EXPECT_EQ(h.lines()[1], "PAR");
        EXPECT_EQ(h.lines()[2], "TEXT:00:");
        EXPECT_EQ(h.lines()[3], "TEXT:02:x");
        EXPECT_TRUE(AllHeapsValid());
    }
}

}  // namespace
