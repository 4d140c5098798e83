// The bundled sample and every RTF test file load to the documents recorded
// in tests/data/load_record.txt: lines (text, flags, items) at a fixed text
// width, and the font table. A change to the readers or to line fitting that
// alters a loaded document shows here as the first line that differs.
// KV_WRITE_LOAD_RECORD=1 in the environment writes the record afresh instead.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include "editor/message_table.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"

namespace {

// A path under the source tree, from this file's own place.
std::string SourceFolder(const char* relative) {
    std::string here = __FILE__;
    for (char& c : here)
        if (c == '/') c = '\\';
    size_t cut = here.rfind("\\tests\\files\\");
    std::string root = cut == std::string::npos ? std::string(".") : here.substr(0, cut);
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    std::string rel = relative;
    for (char& c : rel)
        if (c == '/') c = '\\';
    return root + "\\" + rel;
}

std::vector<std::string> RtfFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*.rtf").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LoadRecord, SampleAndRtfTestFilesLoadToTheRecordedDocuments) {
    std::vector<std::pair<std::string, std::string>> files;   // record name, path
    files.push_back({"samples/sample.rtf", SourceFolder("samples\\sample.rtf")});
    for (const char* folder : {"tests/data/rtf/pass", "tests/data/rtf/fail"})
        for (const std::string& n : RtfFilesIn(SourceFolder(folder)))
            files.push_back({std::string(folder) + "/" + n, SourceFolder(folder) + "\\" + n});
    ASSERT_GT(files.size(), 10u);

    ParentRecorder parent;
    std::string record;
    for (const auto& [name, path] : files) {
        SCOPED_TRACE(name);
        HWND editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        // A copy of our own: other test programs read the same files.
        std::string copy = TempPath("record", "load.rtf");
        WriteBytes(copy, ReadAll(path));
        LRESULT result = CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)copy.c_str());
        CheckedSend(editor, LX_SETTEXTWIDTH1, 400, 0);
        record += "file " + name + " result " + std::to_string(result) + "\n" + RecordDocument(editor);
        DestroyWindow(editor);
        DeleteFileA(copy.c_str());
    }

    const std::string recordPath = SourceFolder("tests\\data\\load_record.txt");
    char flag[8] = "";
    if (GetEnvironmentVariableA("KV_WRITE_LOAD_RECORD", flag, sizeof flag) && flag[0] == '1') {
        WriteBytes(recordPath, record);
        return;
    }
    std::string expected = ReadAll(recordPath);
    ASSERT_FALSE(expected.empty()) << recordPath;
    std::istringstream a(expected), b(record);
    std::string la, lb;
    int n = 1;
    for (; std::getline(a, la); ++n) {
        ASSERT_TRUE(std::getline(b, lb)) << "record ends early at line " << n;
        ASSERT_EQ(la, lb) << "record line " << n;
    }
    EXPECT_FALSE(std::getline(b, lb)) << "record has more lines from " << n << ": " << lb;
}

}  // namespace
