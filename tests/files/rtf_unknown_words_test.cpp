// Control words outside the reader's table, loaded through the editor: a
// device-independent bitmap picture ("\dibitmap") is a picture kind the
// reader does not read, so its group leaves neither a picture nor its
// hexadecimal data in the document, and the same word outside a picture is
// passed over with the text behind it kept.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "editor/edit_instance.h"
#include "editor/message_table.h"
#include "store/line_fit.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

std::string TempPath(const std::string& name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "unk" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string GetText(HWND editor) {
    LRESULT length = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
    std::vector<char> buffer((size_t)length + 16, (char)kMarker);
    SendMessageA(editor, WM_GETTEXT, (WPARAM)buffer.size(), (LPARAM)buffer.data());
    return std::string(buffer.data());
}

// Number of items of the document that are not text or tabs.
int ObjectItems(HWND editor) {
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    int objects = 0;
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &l)) return -1;
    BlockRef ref = NextRef(l);
    for (int n = 0; n < 10000; ++n) {
        if (!LoadLineCopy(ts, heap, inst.get(), ref, &l)) return -1;
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        for (int guard = 0; ro && guard < 10000; ++guard) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            if (r->type >= RunLineDrawing) ++objects;
            rb = r->nextBlock;
            ro = r->nextOffset;
        }
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    PoolCacheRelease(ts, heap);
    return objects;
}

class RtfUnknownWordTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    std::string File(const std::string& bytes) {
        std::string path = TempPath(std::to_string(files.size()) + ".rtf");
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(f);
        files.push_back(path);
        return path;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<std::string> files;
};

TEST_F(RtfUnknownWordTest, ADibitmapPictureLeavesNoPictureAndNoDataText) {
    // A 2 x 1 picture of 24 bits a pixel: header, then one padded row.
    std::string dib = "28000000020000000100000001001800000000000800000000000000000000000000000000000000"
                      "ff00000000ff0000";
    struct Case {
        const char* what;
        std::string body;
        std::string text;
    } cases[] = {
        {"a picture group", "ab{\\pict\\dibitmap0\\picw2\\pich1\\picwgoal30\\pichgoal15 " + dib + "}cd", "abcd"},
        {"a picture group with a size first", "ab{\\pict\\picwgoal30\\pichgoal15\\dibitmap0 " + dib + "}cd", "abcd"},
        {"outside a picture", "ab \\dibitmap0 cd", "ab cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (UINT message : {(UINT)LX_LOADRTFFILE, (UINT)LX_INSERTRTFFILE}) {
            SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"");
            std::string path = File("{\\rtf1\\ansi " + c.body + "}");
            EXPECT_EQ(CheckedSend(editor, message, 0, (LPARAM)path.c_str()), 1);
            EXPECT_EQ(GetText(editor), c.text);
            EXPECT_EQ(ObjectItems(editor), 0);
        }
    }
}

}  // namespace
