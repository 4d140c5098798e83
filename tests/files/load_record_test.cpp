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
#include "tests/common/source_path.h"

namespace {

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

TEST(LoadRecord, SampleAndRtfTestFilesLoadToTheRecordedDocuments) {
    std::vector<std::pair<std::string, std::string>> files;   // record name, path
    files.push_back({"samples/sample.rtf", SourcePath("samples\\sample.rtf")});
    for (const char* folder : {"tests/data/rtf/pass", "tests/data/rtf/fail"})
        for (const std::string& n : RtfFilesIn(SourcePath(folder)))
            files.push_back({std::string(folder) + "/" + n, SourcePath(folder) + "\\" + n});
    ASSERT_GT(files.size(), 10u);

    ParentRecorder parent;
    std::string record;
    for (const auto& [name, path] : files) {
        SCOPED_TRACE(name);
        HWND editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        // A copy of our own: other test programs read the same files.
        std::string copy = TempPath("record", "load.rtf");
        WriteBytes(copy, ReadFileBytes(path));
        LRESULT result = CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)copy.c_str());
        CheckedSend(editor, LX_SETTEXTWIDTH1, 400, 0);
        record += "file " + name + " result " + std::to_string(result) + "\n" + RecordDocument(editor);
        DestroyWindow(editor);
        DeleteFileA(copy.c_str());
    }

    const std::string recordPath = SourcePath("tests\\data\\load_record.txt");
    char flag[8] = "";
    if (GetEnvironmentVariableA("KV_WRITE_LOAD_RECORD", flag, sizeof flag) && flag[0] == '1') {
        WriteBytes(recordPath, record);
        return;
    }
    std::string expected = ReadFileBytes(recordPath);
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
