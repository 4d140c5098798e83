// Documents in and out through the editor's messages: plain text loaded,
// inserted and saved in both variants, RTF files and memory texts loaded and
// inserted with their formats, and every failure's result and notification.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "files/plain_text.h"
#include "store/line_fit.h"
#include "store/colour_table.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/doc_util.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

// A file that cannot be opened gives "<missing>", so it differs from an empty one. Sharing is for
// reading only, so a file that is still open elsewhere for writing gives "<missing>" too.
std::string ReadBytes(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
    CloseHandle(f);
    return out;
}

// The document is sound: heap, lines, runs and counts agree.
bool Has(const std::vector<UINT>& codes, UINT code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// One line of the document, with the format of its first text run.
struct LineView {
    std::string text;
    uint16_t flags = 0;
    // Stays empty when the line has no ruler, so an empty list means no indents and no tab stops.
    std::vector<TabMarker> markers;
    struct Run {
        uint16_t type;
        uint16_t length;
        uint8_t style, color;
        int16_t font;
    };
    std::vector<Run> runs;
};

// Copies the lines in document order. The last line's next link leads to the first one, so the
// walk starts by loading the last line and following that link. It gives an empty list if the last
// line cannot be loaded.
std::vector<LineView> Lines(HWND editor) {
    std::vector<LineView> out;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine last;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &last)) return out;
    BlockRef ref = {last.nextBlock, last.nextOffset};
    // The limit ends the walk even if damaged links never lead back to the last line.
    for (int guard = 0; guard < 100000; ++guard) {
        TextLine l;
        if (!LoadLineCopy(ts, heap, inst.get(), ref, &l)) break;
        LineView v;
        v.flags = l.flags;
        if (l.text) {
            auto p = (const char*)BlockLock(heap, l.text);
            // The length comes from the line record, so the text needs no terminating zero and may
            // contain one.
            if (p) v.text.assign(p, l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        // Both the flag and the handle are needed before the ruler block is locked.
        if ((l.flags & LineHasRuler) && l.rulerList) {
            auto r = (const RulerList*)BlockLock(heap, l.rulerList);
            if (r) v.markers.assign(r->markers, r->markers + r->count);
            BlockUnlock(heap, l.rulerList);
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        // An offset of 0 ends the run chain. The links are taken from the run after it has been
        // copied and before the next one is fetched.
        while (ro) {
            StyleRun* r = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!r) break;
            v.runs.push_back({r->type, r->wStyleLen, r->style, r->color, r->font});
            rb = r->nextBlock;
            ro = r->nextOffset;
        }
        out.push_back(v);
        // The test looks at the line just copied, not at the next one. The last line is therefore
        // included, and its link back to the first is not followed.
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{l.nextBlock, l.nextOffset};
    }
    PoolCacheRelease(ts, heap);
    return out;
}

// The run of a line that covers the byte offset.
const LineView::Run* RunAt(const LineView& line, size_t offset) {
    size_t sum = 0;
    for (const auto& r : line.runs) {
        // Runs of these types take one byte of the line's text, whatever their length field says.
        size_t len = r.type >= RunLineDrawing ? 1 : r.length;
        if (offset < sum + len) return &r;
        sum += len;
    }
    return nullptr;
}

// The size is in quarter points: 10 points are 40, 12 points are 48 and 16 points are 64.
struct FontOf {
    int16_t size;
    std::string face;
    uint8_t style;
};

// Turns a run's font index into values that can be compared. The face is stored as an atom, so its
// name is copied while the entries are locked. If the lock or the entry is not available, the
// result has size 0 and an empty face.
FontOf FontEntry(HWND editor, int16_t index) {
    InstanceView inst(editor);
    FontTable* fonts = inst->store.fontTable;
    FontOf out = {0, "", 0};
    if (fonts->LockEntries()) {
        if (FontTableEntry* e = fonts->Entry((uint16_t)index)) {
            char name[LF_FACESIZE] = {};
            GetAtomNameA(e->face, name, sizeof name);
            out = {e->size, name, e->style};
        }
        fonts->UnlockEntries();
    }
    return out;
}

// Each test gets a new editor whose parent records the notifications it receives. Files made
// through the two path helpers are deleted when the test ends.
class TextIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        // Drops the notifications sent while the editor was being created, so that tests see just
        // those of their own messages.
        parent.clear();
    }
    void TearDown() override {
        // The window goes first, then the files. A test may put another editor into the member,
        // and that one is destroyed here instead.
        if (IsWindow(editor)) DestroyWindow(editor);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
    // Writes the bytes and registers the path for deletion. Loops use the same name again and so
    // replace the contents; the path is then registered more than once, and the later deletions
    // simply find nothing.
    std::string File(const std::string& name, const std::string& bytes) {
        std::string path = TempPath("tx", name);
        WriteBytes(path, bytes);
        files.push_back(path);
        return path;
    }
    // Gives a path at which no file exists. A save to it raises no overwrite question, and a load
    // from it fails as missing.
    std::string Target(const std::string& name) {
        std::string path = TempPath("tx", name);
        DeleteFileA(path.c_str());
        files.push_back(path);
        return path;
    }
    bool Modified() {
        InstanceView inst(editor);
        return (inst->flagsB & FlagB_Modified) != 0;
    }
    bool Ready() {
        InstanceView inst(editor);
        return (inst->flagsB & FlagB_DocReady) != 0;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
    std::vector<std::string> files;
};

// ---- Plain text.

TEST_F(TextIoTest, PlainTextReadsParagraphsTabsPageBreaksAndControlBytes) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"a\r\nb", "a\r\nb"},                        // CR LF ends a paragraph
        {"a\rb", "ab"},                              // a lone CR is dropped
        {"a\nb\n", "a\r\nb\r\n"},                    // LF alone ends one too
        {"x\ty\r\n", "x\ty\r\n"},                    // tabs kept
        {"one\r\n\ftwo", "one\r\n\ftwo"},            // form feed after a paragraph end
        {"ab\fcd\r\nef", "abcd\r\n\fef"},            // inside a line: break after its paragraph
        {std::string("n\0u\x0bl", 5), "n u l"},      // NUL and VT become blanks
        {"", ""},
    };
    // The cases share one editor, so each load must replace the text of the one before. The empty
    // file at the end has to leave an empty document.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = File("read.txt", c.bytes);
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str()), 1);
        EXPECT_EQ(GetText(editor), c.text);
        ExpectSound(editor);
        // Loading is not an edit: the flag stays clear and the parent hears of no modification,
        // though it is told about the default tab.
        EXPECT_FALSE(Modified());
        EXPECT_TRUE(Has(parent.codes(), LXN_DEFTABCHANGED));
        EXPECT_FALSE(Has(parent.codes(), LXN_MODIFIED));
    }
}

TEST_F(TextIoTest, PlainTextSavedAndReadBackInBothVariants) {
    const std::string text = "Primera l\xednea\tcon tabulaci\xf3n\r\nSegunda\r\n\fTercera p\xe1gina";
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
    struct Variant {
        UINT save, load;
    } variants[] = {{LX_SAVETEXTFILE, LX_LOADTEXTFILE}, {LX_SAVEOEMTEXTFILE, LX_LOADOEMTEXTFILE}};
    std::vector<std::string> written;
    for (const Variant& v : variants) {
        std::string path = Target("saved" + std::to_string(v.save) + ".txt");
        // Marks the document as modified first, so that the check after the save shows the save
        // clearing the mark.
        SendMessageA(editor, LX_SETMODIFIED, 1, 0);
        EXPECT_EQ(SendMessageA(editor, v.save, OF_CREATE | OF_WRITE, (LPARAM)path.c_str()), 1);
        EXPECT_FALSE(Modified());
        written.push_back(ReadBytes(path));
        // The accented letters are single bytes above 0x7F. The OEM variant writes them unchanged
        // as well, so both files are the same.
        EXPECT_EQ(written.back(), text);   // single bytes, no conversion
        EXPECT_EQ(SendMessageA(editor, v.load, 0, (LPARAM)path.c_str()), 1);
        EXPECT_EQ(GetText(editor), text);
    }
    EXPECT_EQ(written[0], written[1]);
}

TEST_F(TextIoTest, SavingAnEmptyDocumentWritesAnEmptyFile) {
    std::string path = Target("empty.txt");
    EXPECT_EQ(SendMessageA(editor, LX_SAVETEXTFILE, OF_CREATE | OF_WRITE, (LPARAM)path.c_str()), 1);
    // An empty string here also proves that the file was created, because a missing one would read
    // as "<missing>".
    EXPECT_EQ(ReadBytes(path), "");
}

// The caret stands after "Hello", and the file's text goes between the two halves. With "ab" and a
// line end, the first half takes "ab" and " World" moves to the next paragraph.
TEST_F(TextIoTest, TextInsertedAtTheCaretJoinsTheTextAroundIt) {
    struct Case {
        std::string file, result;
    } cases[] = {
        {"ab", "Helloab World"},                   // no final line end: one paragraph with the rest
        {"ab\r\n", "Helloab\r\n World"},           // the rest follows as its own paragraph
        {"1\r\n2\r\n3", "Hello1\r\n2\r\n3 World"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"Hello World");
        // Clears the mark after the text is set, so that the modification found later comes from
        // the insertion.
        SendMessageA(editor, LX_SETMODIFIED, 0, 0);
        {
            InstanceView inst(editor);
            // The column is set directly in the instance. The block ends the view before the
            // insert message is sent.
            inst->caretColumn = 5;
        }
        std::string path = File("insert.txt", c.file);
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_INSERTTEXTFILE, 0, (LPARAM)path.c_str()), 1);
        EXPECT_EQ(GetText(editor), c.result);
        ExpectSound(editor);
        EXPECT_TRUE(Modified());
        std::vector<UINT> codes = parent.codes();
        // One insertion gives one notification, even for the file with three paragraphs.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)LXN_MODIFIED), 1);
        InstanceView inst(editor);
        EXPECT_EQ(inst->caretLineNumber, 0u);   // the caret ends at the document start
        EXPECT_EQ(inst->caretColumn, 0);
    }
}

// The cases share one document, so their order matters. The failed inserts come first because they
// must leave the text as it was; a failed load leaves an empty document, which the later cases
// then start from.
TEST_F(TextIoTest, LoadAndInsertFailuresGiveTheirNotificationAndASoundDocument) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"kept text");
    std::string missing = Target("missing.txt");
    std::string notRtf = File("plain.rtf", "this is not rich text");
    struct Case {
        UINT message;
        std::string file;
        UINT code;
        std::string after;
    } cases[] = {
        {LX_INSERTTEXTFILE, missing, LXN_READERROR, "kept text"},
        {LX_INSERTRTFFILE, missing, LXN_READERROR, "kept text"},
        {LX_INSERTRTFFILE, notRtf, LXN_RTFREADFAILED, "kept text"},
        {LX_LOADRTFFILE, notRtf, LXN_RTFREADFAILED, ""},
        {LX_LOADTEXTFILE, missing, LXN_READERROR, ""},
        {LX_LOADRTFFILE, missing, LXN_READERROR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, c.message, 0, (LPARAM)c.file.c_str()), 0);
        EXPECT_TRUE(Has(parent.codes(), c.code));
        EXPECT_EQ(GetText(editor), c.after);
        ExpectSound(editor);
        // The ready flag must be set again after a failure, or the editor would stay in its
        // loading state.
        EXPECT_TRUE(Ready());
    }
}

TEST_F(TextIoTest, AParagraphTooLongForOneLineIsEndedWhereTheLineFillsUpAndLoadsWhole) {
    std::string path = File("long.txt", "start\r\n" + std::string(20000, 'x'));
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"before");
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_FALSE(Has(parent.codes(), LXN_READERROR));
    std::string text = GetText(editor);
    // "start" and its line end take 7 characters, so the search from 7 finds the break that was
    // added inside the long paragraph.
    size_t split = text.find("\r\n", 7);
    ASSERT_NE(split, std::string::npos);
    // Taking out this one break must give back the file's text exactly. A second added break or a
    // lost character would make the comparison fail.
    EXPECT_EQ(text.substr(0, 7) + text.substr(7, split - 7) + text.substr(split + 2),
              "start\r\n" + std::string(20000, 'x'));
    EXPECT_TRUE(Ready());
    ExpectSound(editor);
}

TEST_F(TextIoTest, AnRtfParagraphTooLongForOneLineLoadsAndInsertsWhole) {
    std::string path = File("long.rtf", "{\\rtf1\\ansi start\\par " + std::string(20000, 'w') + "\\par end}");
    // Removes the line ends, so that the comparison depends neither on where nor on how often the
    // long paragraph was split.
    auto joined = [](std::string t) {
        for (size_t at; (at = t.find("\r\n")) != std::string::npos;) t.erase(at, 2);
        return t;
    };
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"before");
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_FALSE(Has(parent.codes(), LXN_READERROR));
    EXPECT_EQ(joined(GetText(editor)), "start" + std::string(20000, 'w') + "end");
    EXPECT_TRUE(Ready());
    ExpectSound(editor);
    // Inserted, all of it goes in beside what was there.
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"kept");
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_INSERTRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_FALSE(Has(parent.codes(), LXN_READERROR));
    // The file's text must stand in one piece once the line ends are gone. Where "kept" ends up is
    // left open, because the test does not place the caret.
    EXPECT_NE(joined(GetText(editor)).find("start" + std::string(20000, 'w') + "end"), std::string::npos);
    EXPECT_NE(GetText(editor).find("kept"), std::string::npos);
    ExpectSound(editor);
}

TEST_F(TextIoTest, SaveFailuresAndTheOverwriteQuestion) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"content");
    // The target exists: the parent is asked, and a non-zero answer cancels.
    std::string path = File("exists.txt", "old");
    SendMessageA(editor, LX_SETMODIFIED, 1, 0);
    // The recorder gives this value back as the answer to the question. It is set to 0 again below
    // so that the later saves go ahead.
    parent.answer = 1;
    uint32_t counter;
    {
        InstanceView inst(editor);
        // Taken before the first attempt, so that the count at the end covers all three saves.
        counter = inst->saveCounter;
    }
    EXPECT_EQ(SendMessageA(editor, LX_SAVETEXTFILE, OF_CREATE | OF_WRITE, (LPARAM)path.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_TRUE(Modified());
    EXPECT_TRUE(Has(parent.codes(), LXN_QUERYOVERWRITE));
    parent.answer = 0;
    // The file is in use elsewhere: notification 15, nothing written.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A handle opened with share mode 0 keeps others from opening the file, which makes the save
    // fail. It must be closed before the last attempt.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_SAVETEXTFILE, OF_CREATE | OF_WRITE, (LPARAM)path.c_str()), 0);
    EXPECT_TRUE(Has(parent.codes(), LXN_SAVEFAILED));
    EXPECT_TRUE(Modified());
    CloseHandle(held);
    // Then it goes through, overwriting after the question.
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_SAVETEXTFILE, OF_CREATE | OF_WRITE, (LPARAM)path.c_str()), 1);
    EXPECT_TRUE(Has(parent.codes(), LXN_QUERYOVERWRITE));
    EXPECT_EQ(ReadBytes(path), "content");
    EXPECT_FALSE(Modified());
    InstanceView inst(editor);
    // Three attempts were made: the cancelled one adds 0, and the failed and the successful one
    // add 1 each.
    EXPECT_EQ(inst->saveCounter, counter + 2);  // the failed save counts, the cancelled one does not
}

// Files under "pass" must load and files under "fail" must return 0. In both cases the document
// must stay usable for the next file, because the same editor takes them all.
TEST_F(TextIoTest, HostilePlainTextFilesNeverBreakTheDocument) {
    const char* folders[] = {"pass", "fail"};
    std::string here = __FILE__;
    for (char& ch : here)
        if (ch == '/') ch = '\\';
    // Cuts the source path before the tests folder. For example,
    // "/src/tests/files/textio_test.cpp" becomes "\src" and, as a Unix path seen through Wine's
    // drive Z:, "Z:\src".
    std::string root = here.substr(0, here.rfind("\\tests\\files\\"));
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    int seen = 0;
    for (const char* folder : folders) {
        std::string dir = root + "\\tests\\data\\text\\" + folder;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            // The search also returns "." and "..", which are directories and are skipped here.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            std::string path = dir + "\\" + fd.cFileName;
            SCOPED_TRACE(path);
            ++seen;
            LRESULT r = SendMessageA(editor, LX_LOADTEXTFILE, 0, (LPARAM)path.c_str());
            EXPECT_EQ(r, folder[0] == 'p' ? 1 : 0);
            EXPECT_TRUE(Ready());
            ExpectSound(editor);
            std::string text = GetText(editor);
            // The editor's length message counts one more than the text, so an empty document
            // reports 1.
            EXPECT_EQ((LRESULT)text.size() + 1, SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0));
            for (unsigned char ch : text) EXPECT_TRUE(ch >= 0x20 || ch == '\r' || ch == '\n' || ch == '\t' || ch == '\f');
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // A folder that cannot be found is passed over, so without this check a wrong root path would
    // let the test succeed with nothing loaded.
    EXPECT_GE(seen, 4);
}

TEST_F(TextIoTest, WithWordWrapALoadedParagraphIsFittedToTheTextWidth) {
    {
        InstanceView inst(editor);
        // The flag is set directly and before the load, so the lines are fitted while the file
        // comes in.
        inst->flagsA |= FlagA_WordWrap;
    }
    std::string words;
    // 200 words of 8 characters give 1600 characters, far more than one line of the text width
    // takes.
    for (int i = 0; i < 200; ++i) words += "palabra ";
    std::string text = words + "\r\nshort";
    // RTF brings a page set-up, so the text width is known.
    std::string path = File("wrap.rtf", "{\\rtf1\\ansi " + words + "\\par short}");
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    std::vector<LineView> lines = Lines(editor);
    // Wrapped lines are separate line records without a line end in the text. That is why the line
    // count grows while the text and its length stay the same.
    EXPECT_GT(lines.size(), 3u);                 // the long paragraph became several lines
    EXPECT_FALSE(lines[0].flags & LineHardEnd);  // wrapped, not ended
    EXPECT_EQ(GetText(editor), text);            // the text itself is unchanged
    EXPECT_EQ(SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0), (LRESULT)text.size() + 1);
    ExpectSound(editor);
    InstanceView inst(editor);
    EXPECT_TRUE(inst->flagsA & FlagA_WordWrap);
}

// ---- RTF.

const char kRtf[] =
    "{\\rtf1\\ansi\\deff0"
    "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
    "{\\info{\\title Probe}}"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440"
    "{\\header \\pard header text\\par}"
    "\\pard\\qc\\f1\\fs32\\b Title\\b0\\par"
    "\\pard\\li720\\ri1440\\fi-360\\sl360\\f0\\fs24 Indented \\i italic\\i0  \\ul under\\ulnone  \\cf2 red\\cf0\\par"
    "\\pard\\tx1440\\tqr\\tx4320 A\\tab B\\tab C\\par"
    "\\page\\pard\\qr Second page "
    "{\\field{\\*\\fldinst NAME}{\\fldrslt DATA}}"
    " end\\par}";

// Follows one document through text, lines, runs, fonts, colours, page size, markers and fields.
// The expected numbers come from the RTF's twips, 1440 to the inch, and its half-point font sizes.
TEST_F(TextIoTest, RtfFileLoadsWithFontsFormatsParagraphsTabsFieldsAndPageSetUp) {
    std::string path = File("probe.rtf", kRtf);
    parent.clear();
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_FALSE(Modified());
    ExpectSound(editor);
    // The text: the header group is skipped without panes; the field shows its name.
    EXPECT_EQ(GetText(editor),
              "Title\r\nIndented italic under red\r\nA\tB\tC\r\n\fSecond page {NAME} end\r\n");
    std::vector<LineView> lines = Lines(editor);
    ASSERT_GE(lines.size(), 5u);
    // Alignment and spacing.
    EXPECT_EQ(lines[0].flags & LineAlignMask, LineAlignCentre);
    EXPECT_EQ(lines[1].flags & LineAlignMask, LineAlignLeft);
    // A spacing value of 240 is a single line, so 360 is one and a half.
    EXPECT_EQ(lines[1].flags & LineSpacingMask, LineSpacingOneHalf);
    EXPECT_EQ(lines[3].flags & LineAlignMask, LineAlignRight);
    // The page break after the tab paragraph.
    EXPECT_TRUE(lines[2].flags & LinePageBreak);
    EXPECT_FALSE(lines[1].flags & LinePageBreak);
    // Fonts and styles: 16 points bold Arial, then 12 points Times.
    const LineView::Run* title = RunAt(lines[0], 0);
    ASSERT_TRUE(title);
    FontOf f0 = FontEntry(editor, title->font);
    // 32 half points are 16 points, or 64 quarter points.
    EXPECT_EQ(f0.size, 64);
    EXPECT_EQ(f0.face, "Arial");
    EXPECT_EQ(title->style, RunBold);
    const std::string& t1 = lines[1].text;
    const LineView::Run* italic = RunAt(lines[1], t1.find("italic"));
    const LineView::Run* under = RunAt(lines[1], t1.find("under"));
    const LineView::Run* red = RunAt(lines[1], t1.find("red"));
    const LineView::Run* plain = RunAt(lines[1], 0);
    // Checked before the first use, because a word missing from the line would give a null run.
    ASSERT_TRUE(italic && under && red && plain);
    EXPECT_EQ(italic->style, RunItalic);
    EXPECT_EQ(under->style, RunUnderline);
    EXPECT_EQ(plain->style, 0);
    FontOf f1 = FontEntry(editor, plain->font);
    EXPECT_EQ(f1.size, 48);
    EXPECT_EQ(f1.face, "Times New Roman");
    {
        InstanceView inst(editor);
        // The run's index is looked up in the document's table and the colour is compared. The
        // index itself need not be the 2 used in the file.
        EXPECT_EQ(ColorTableEntry(&inst->store, inst.get(), red->color), RGB(255, 0, 0));
        EXPECT_EQ(plain->color, 0);
        // Page set-up: 8.5 x 11 inches with 1-inch margins gives 6.5 x 9 inches.
        uint16_t upi = inst->unitsPerInch ? inst->unitsPerInch : 2540;
        // The paper is 12240 twips wide. Less two margins of 1440 that leaves 9360, or 6.5 inches;
        // at 2540 units to the inch this is 16510.
        EXPECT_EQ(inst->textWidthUnits, upi * 65 / 10);
        EXPECT_EQ(inst->textHeightUnits, upi * 9);
        EXPECT_EQ(inst->leftMarginUnits, upi);
    }
    // The same through the page-format queries, with the colour through its own.
    LRESULT unit = SendMessageA(editor, LX_GETUNIT, 0, 0);
    // The width is in the low word and the height in the high word.
    EXPECT_EQ(SendMessageA(editor, LX_GETTEXTSIZE, 0, 0), MAKELONG(unit * 65 / 10, unit * 9));
    EXPECT_EQ(SendMessageA(editor, LX_GETMARGINS, 0, 0), MAKELONG(unit, unit));
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, red->color, 0), (LRESULT)RGB(255, 0, 0));
    // Indents: left 0.5 inch, first line 0.25 inch, right 1 inch in from the text width.
    auto marker = [](const LineView& l, uint8_t kind) -> int32_t {
        for (const TabMarker& m : l.markers)
            if (m.kind == kind) return m.positionUnits;
        return -99999;
    };
    {
        InstanceView inst(editor);
        int32_t upi = inst->unitsPerInch ? inst->unitsPerInch : 2540;
        // Twips to units, then to a multiple of 10 with halves away from zero.
        auto T = [&](int32_t twips) {
            // With 2540 units to the inch, 720 twips give 1270. For -360 the result is -635, which
            // becomes -640; the sign is handled separately because integer division cuts towards
            // zero.
            int32_t v = twips * upi / 1440;
            return v < 0 ? -((-v + 5) / 10 * 10) : (v + 5) / 10 * 10;
        };
        EXPECT_EQ(marker(lines[1], 6), T(720));
        // The first-line position is the sum of two values rounded separately: 1270 - 640 = 630.
        // Rounding 360 twips in one step would give 640.
        EXPECT_EQ(marker(lines[1], 9), T(720) + T(-360));
        // The right indent is kept as a position from the left edge, not as a width: 16510 - 2540
        // = 13970.
        EXPECT_EQ(marker(lines[1], 7), (int32_t)inst->textWidthUnits - T(1440));
        // Tab stops: left at 1 inch, right at 3 inches.
        EXPECT_EQ(marker(lines[2], 0), T(1440));
        // The right-alignment word applies to the tab stop that follows it; the stop at 1440 came
        // before it and is a left one.
        EXPECT_EQ(marker(lines[2], 1), T(4320));
        EXPECT_TRUE(lines[0].markers.empty());
    }
    // The tab paragraph's tabs are tab items.
    EXPECT_EQ(RunAt(lines[2], lines[2].text.find('\t'))->type, RunTab);
    // The input field: named in braces, its data the field result.
    InstanceView inst(editor);
    // The field is registered under its name with the braces, although the file has just NAME.
    uint16_t id = FieldIdByName(&inst->store, inst.get(), inst->heap, "{NAME}");
    BlockHandle data = FieldDataHandle(&inst->store, inst.get(), id);
    ASSERT_TRUE(data);
    auto d = (const char*)BlockLock(inst->heap, data);
    EXPECT_STREQ(d, "DATA");
    // The data stays locked until the comparison is done, because the pointer is valid only that
    // long.
    BlockUnlock(inst->heap, data);
}

// The field has two faces: the editor's text shows its name as {F1}, while the saved plain text
// holds its data. "Axy{F1}zB" is therefore written as "AxyvaluezB".
TEST_F(TextIoTest, RtfFileInsertedAtTheCaretAndTextSavedWithFieldData) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"AB");
    {
        InstanceView inst(editor);
        inst->caretColumn = 1;
    }
    std::string path = File("insert.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 x\\b y\\b0 "
                                          "{\\field{\\*\\fldinst F1}{\\fldrslt value}}z}");
    parent.clear();
    EXPECT_EQ(SendMessageA(editor, LX_INSERTRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(GetText(editor), "Axy{F1}zB");
    ExpectSound(editor);
    EXPECT_TRUE(Modified());
    EXPECT_TRUE(Has(parent.codes(), LXN_MODIFIED));
    // Saved as plain text, the field writes its data.
    std::string out = Target("fields.txt");
    EXPECT_EQ(SendMessageA(editor, LX_SAVETEXTFILE, OF_CREATE | OF_WRITE, (LPARAM)out.c_str()), 1);
    EXPECT_EQ(ReadBytes(out), "AxyvaluezB");
}

TEST_F(TextIoTest, RtfMemoryBlockPastedAtTheCaret) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"left right");
    {
        InstanceView inst(editor);
        inst->caretColumn = 5;
    }
    const char rtf[] = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 one\\par two }";
    // The size includes the terminating zero of the literal.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof rtf);
    memcpy(GlobalLock(block), rtf, sizeof rtf);
    GlobalUnlock(block);
    EXPECT_EQ(SendMessageA(editor, LX_PASTERTF, 0, (LPARAM)block), 1);
    EXPECT_EQ(GetText(editor), "left one\r\ntwo right");
    ExpectSound(editor);
    // Pasted text keeps the document's colours: red is found in the table.
    std::vector<LineView> lines = Lines(editor);
    // Offset 5 is the first letter of "one", just behind the old text "left ".
    const LineView::Run* one = RunAt(lines[0], 5);
    InstanceView inst(editor);
    EXPECT_EQ(ColorTableEntry(&inst->store, inst.get(), one->color), RGB(255, 0, 0));
    // Text without any size word pastes at 10 points.
    EXPECT_EQ(FontEntry(editor, one->font).size, 40);
    // The block still belongs to the sender after the paste, so the test frees it. A paste without
    // a block returns 0.
    GlobalFree(block);
    EXPECT_EQ(SendMessageA(editor, LX_PASTERTF, 0, 0), 0);
}

TEST_F(TextIoTest, RtfWithoutPageSetUpGivesTheDefaultTextArea) {
    std::string path = File("bare.rtf", "{\\rtf1\\ansi text}");
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(GetText(editor), "text");
    InstanceView inst(editor);
    uint16_t upi = inst->unitsPerInch ? inst->unitsPerInch : 2540;
    // Without any page words in the file, the text area is 6 by 9 inches: 15240 by 22860 at 2540
    // units to the inch.
    EXPECT_EQ(inst->textWidthUnits, upi * 6);
    EXPECT_EQ(inst->textHeightUnits, upi * 9);
}

TEST_F(TextIoTest, BundledSampleLoads) {
    std::string here = __FILE__;
    for (char& ch : here)
        if (ch == '/') ch = '\\';
    std::string root = here.substr(0, here.rfind("\\tests\\files\\"));
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    std::string path = root + "\\samples\\sample.rtf";
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    std::string text = GetText(editor);
    // Position 0 means that nothing, such as header text, comes before the title in the body.
    EXPECT_EQ(text.find("Informe trimestral"), 0u);
    ExpectSound(editor);
    EXPECT_NE(text.find("Regi\xf3n\tUnidades\tImporte"), std::string::npos);
    // The page break must come directly after a paragraph end, with the new page's text following
    // the form feed.
    EXPECT_NE(text.find("\r\n\fSegunda p\xe1gina"), std::string::npos);
    EXPECT_EQ(text.find("Departamento de ventas"), std::string::npos);  // header skipped without panes
}

TEST_F(TextIoTest, HeaderAndFooterGroupsGoToThePanes) {
    // An editor with header and footer panes.
    DestroyWindow(editor);
    // The member takes the new editor, so the clean-up destroys this one. The fixture's first
    // editor was made without the pane style.
    editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY | LXS_PANES);
    ASSERT_TRUE(editor);
    std::string here = __FILE__;
    for (char& ch : here)
        if (ch == '/') ch = '\\';
    std::string root = here.substr(0, here.rfind("\\tests\\files\\"));
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    std::string path = root + "\\samples\\sample.rtf";
    HWND panes[2] = {};
    // Fetches the pane handles again at each call, because the checks run after separate loads. An
    // ASSERT in here leaves just this lambda, so the test itself goes on.
    auto check = [&](const char* what) {
        // The message fills the array with the header and footer windows and returns the array's
        // own address.
        ASSERT_EQ(SendMessageA(editor, LX_GETPANES, 0, (LPARAM)panes), (LRESULT)panes) << what;
        HWND header = panes[0], footer = panes[1];
        ASSERT_TRUE(IsWindow(header) && IsWindow(footer)) << what;
        std::string body = GetText(editor), head = GetText(header), foot = GetText(footer);
        EXPECT_NE(body.find("Informe trimestral"), std::string::npos) << what;
        EXPECT_EQ(body.find("Departamento de ventas"), std::string::npos) << what;
        EXPECT_EQ(head.find("Informe trimestral"), 0u) << what << ": " << head;
        EXPECT_NE(head.find("Departamento de ventas"), std::string::npos) << what << ": " << head;
        EXPECT_EQ(foot.find("P\xe1gina de muestra"), 0u) << what << ": " << foot;
        // The header's paragraph is right-aligned, the footer's centred, as in the file.
        EXPECT_EQ(Lines(header)[0].flags & LineAlignMask, LineAlignRight) << what;
        EXPECT_EQ(Lines(footer)[0].flags & LineAlignMask, LineAlignCentre) << what;
        ExpectSound(editor);
        ExpectSound(header);
        ExpectSound(footer);
    };
    // Loaded: the new document's panes hold the header and the footer.
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    check("loaded");
    // Loaded again: the same, nothing doubled.
    ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
    check("loaded again");
    auto count = [](const std::string& text, const char* what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // The second load must have replaced the panes' text; if it were added to the old text, the
    // count would be 2.
    EXPECT_EQ(count(GetText(panes[0]), "Departamento de ventas"), 1u);
    // Inserted into the kept document: the panes' text grows by the file's.
    ASSERT_EQ(SendMessageA(editor, LX_INSERTRTFFILE, 0, (LPARAM)path.c_str()), 1);
    // An insertion adds to the panes instead, so header and footer text now occur twice. The
    // handles fetched by the last check are still used, which needs the panes to outlive the
    // insertion.
    EXPECT_EQ(count(GetText(panes[0]), "Departamento de ventas"), 2u);
    EXPECT_EQ(count(GetText(panes[1]), "P\xe1gina de muestra"), 2u);
    ExpectSound(panes[0]);
    // Pasted text never reaches the panes.
    std::string head = GetText(panes[0]);
    const char rtf[] = "{\\rtf1{\\header pasted header\\par}pasted body}";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof rtf);
    memcpy(GlobalLock(block), rtf, sizeof rtf);
    GlobalUnlock(block);
    EXPECT_EQ(SendMessageA(editor, LX_PASTERTF, 0, (LPARAM)block), 1);
    GlobalFree(block);
    // The pasted header group must disappear altogether: the pane keeps its text, and the body
    // takes "pasted body" without the header's words.
    EXPECT_EQ(GetText(panes[0]), head);
    EXPECT_NE(GetText(editor).find("pasted body"), std::string::npos);
    EXPECT_EQ(GetText(editor).find("pasted header"), std::string::npos);
    InstanceView inst(editor);
    // Pasting must not leave the panes switched off for later loads.
    EXPECT_TRUE(inst->flagsE & FlagE_PanesAllowed);
}

// Every RTF file the filter's tests keep, good and hostile, loaded and then
// inserted by the editor: a result, a notification for a failure, and a sound
// document, never a crash.
TEST_F(TextIoTest, EveryRtfTestFileLoadsAndInsertsIntoASoundDocument) {
    // An editor with header and footer panes, so that header and footer groups
    // of the hostile files reach them too.
    DestroyWindow(editor);
    editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY | LXS_PANES);
    ASSERT_TRUE(editor);
    std::string here = __FILE__;
    for (char& ch : here)
        if (ch == '/') ch = '\\';
    std::string root = here.substr(0, here.rfind("\\tests\\files\\"));
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    int seen = 0;
    for (const char* folder : {"pass", "fail"}) {
        std::string dir = root + "\\tests\\data\\rtf\\" + folder;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            std::string path = dir + "\\" + fd.cFileName;
            SCOPED_TRACE(path);
            ++seen;
            // The insertion goes into whatever the load left, which for a failed load may be a
            // document without text.
            for (UINT message : {(UINT)LX_LOADRTFFILE, (UINT)LX_INSERTRTFFILE}) {
                parent.clear();
                LRESULT r = SendMessageA(editor, message, 0, (LPARAM)path.c_str());
                std::vector<UINT> codes = parent.codes();
                // Files under "fail" may return either result. What is required is that a result
                // of 0 comes with one of the two error notifications.
                if (r == 0) {
                    EXPECT_TRUE(Has(codes, LXN_RTFREADFAILED) || Has(codes, LXN_READERROR));
                }
                if (folder[0] == 'p') {
                    EXPECT_EQ(r, 1);
                }
                EXPECT_TRUE(Ready());
                ExpectSound(editor);
                std::string text = GetText(editor);
                EXPECT_EQ((LRESULT)text.size() + 1, SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0));
                HWND panes[2] = {};
                // The handles are fetched after each message and not kept across the load and the
                // insertion.
                ASSERT_EQ(SendMessageA(editor, LX_GETPANES, 0, (LPARAM)panes), (LRESULT)panes);
                for (HWND pane : panes) {
                    ASSERT_TRUE(IsWindow(pane));
                    ExpectSound(pane);
                }
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // Guards against a wrong root path, with which both folders would be passed over and nothing
    // tested.
    EXPECT_GE(seen, 20);
}

// Single constructs of RTF, one document each, and what they leave.
TEST_F(TextIoTest, RtfConstructsTable) {
    // Each case gives the RTF, the text expected from it and a check of the lines. The check may
    // be null when the text says enough.
    struct Case {
        const char* rtf;
        const char* text;
        std::function<void(HWND, const std::vector<LineView>&)> check;
    };
    // The return type is written out so that the line is returned by reference and not copied.
    auto first = [](const std::vector<LineView>& l) -> const LineView& { return l[0]; };
    Case cases[] = {
        {"{\\rtf1\\ansi \\sl480 a\\par}", "a\r\n",
         [&](HWND, const std::vector<LineView>& l) { EXPECT_EQ(first(l).flags & LineSpacingMask, LineSpacingDouble); }},
        {"{\\rtf1\\ansi \\sl-480 a\\par}", "a\r\n",
         [&](HWND, const std::vector<LineView>& l) { EXPECT_EQ(first(l).flags & LineSpacingMask, LineSpacingDouble); }},
        {"{\\rtf1\\ansi \\sl240 a\\par}", "a\r\n",
         [&](HWND, const std::vector<LineView>& l) { EXPECT_EQ(first(l).flags & LineSpacingMask, LineSpacingSingle); }},
        {"{\\rtf1\\ansi \\qj a\\par\\pard b\\par}", "a\r\nb\r\n",
         [&](HWND, const std::vector<LineView>& l) {
             EXPECT_EQ(l[0].flags & LineAlignMask, LineAlignJustify);
             EXPECT_EQ(l[1].flags & LineAlignMask, LineAlignLeft);   // \\pard resets
         }},
        {"{\\rtf1\\ansi \\tqc\\tx720\\tqdec\\tx1440\\tx2160 a\\par}", "a\r\n",
         [&](HWND, const std::vector<LineView>& l) {
             // An alignment word holds for one tab stop: the stop at 720 is centred, the one at
             // 1440 decimal, and the one at 2160 has no word of its own.
             ASSERT_EQ(l[0].markers.size(), 3u);
             EXPECT_EQ(l[0].markers[0].kind, 3);   // centre
             EXPECT_EQ(l[0].markers[1].kind, 2);   // decimal
             EXPECT_EQ(l[0].markers[2].kind, 0);   // the kind returns to left
         }},
        {"{\\rtf1\\ansi \\tx720 a\\par b\\par\\pard c\\par}", "a\r\nb\r\nc\r\n",
         [&](HWND, const std::vector<LineView>& l) {
             EXPECT_EQ(l[0].markers.size(), 1u);   // the paragraph's tab stop
             EXPECT_EQ(l[1].markers.size(), 1u);   // carried on until \\pard
             EXPECT_TRUE(l[2].markers.empty());
         }},
        {"{\\rtf1\\ansi a\\line b\\par}", "a\r\nb\r\n",
         [&](HWND, const std::vector<LineView>& l) {
             // Both flags are set together: the line ends in the text with CR LF, yet the
             // paragraph goes on in the next line.
             EXPECT_TRUE(l[0].flags & LineContinues);   // a line break inside the paragraph
             EXPECT_TRUE(l[0].flags & LineHardEnd);
         }},
        {"{\\rtf1\\ansi vis{\\v hidden}ible}", "visible", nullptr},
        {"{\\rtf1\\ansi \\caps abc \\caps0 def}", "ABC def", nullptr},
        {"{\\rtf1\\ansi a\\'01b\\'09c}", "a b c", nullptr},   // control bytes are blanks, not anchors
        {"{\\rtf1\\ansi \\super 2\\nosupersub x\\sub 3}", "2x3",
         [&](HWND, const std::vector<LineView>& l) {
             EXPECT_EQ(RunAt(l[0], 0)->style, RunSuperscript);
             // The text is "2x3", so offset 2 is the subscript digit. Equality with a single style
             // shows that the superscript did not carry over.
             EXPECT_EQ(RunAt(l[0], 2)->style, RunSubscript);
         }},
        {"{\\rtf1\\ansi{\\colortbl;\\red1\\green2\\blue3;}\\cf1 a\\cf300 b\\cf7 c}", "abc",
         [&](HWND w, const std::vector<LineView>& l) {
             InstanceView inst(w);
             EXPECT_EQ(RunAt(l[0], 0)->color, 0);   // no such colour in the document
             // Colours 300 and 7 lie beyond the file's table, and 300 does not even fit the run's
             // 8-bit index. Whatever index is chosen must lie within the document's own table.
             EXPECT_LT(RunAt(l[0], 1)->color, inst->colorCount);
             EXPECT_LT(RunAt(l[0], 2)->color, inst->colorCount);
         }},
        {"{\\rtf1\\ansi {\\field\\fldmuli{\\*\\fldinst M}{\\fldrslt one\\par two}}}", "{M}",
         [&](HWND w, const std::vector<LineView>&) {
             InstanceView inst(w);
             uint16_t id = FieldIdByName(&inst->store, inst.get(), inst->heap, "{M}");
             BlockHandle data = FieldDataHandle(&inst->store, inst.get(), id);
             ASSERT_TRUE(data);
             // A paragraph end inside the field result becomes CR LF in the field's data and does
             // not split the document's paragraph.
             EXPECT_STREQ((const char*)BlockLock(inst->heap, data), "one\r\ntwo");
             BlockUnlock(inst->heap, data);
         }},
        {"{\\rtf1\\ansi {\\field{\\*\\fldinst M}{\\fldrslt one}{\\fldrslt two}}}", "{M}", nullptr},
        {"{\\rtf1\\ansi {\\info{\\creatim\\yr2024\\mo3\\dy5\\hr15\\min7\\sec9}}x}", "x",
         [&](HWND w, const std::vector<LineView>&) {
             InstanceView inst(w);
             // The stamp field holds a handle to a text block, not a time value, so it has to be
             // locked to be read.
             BlockHandle h = (BlockHandle)(uintptr_t)inst->creationStamp;
             ASSERT_TRUE(h);
             // Single digits from the file are filled up with zeros, so month 3 becomes 03 and
             // second 9 becomes 09.
             EXPECT_STREQ((const char*)BlockLock(inst->heap, h), "2024-03-05-15.07.09");
             BlockUnlock(inst->heap, h);
         }},
        {"{\\rtf1\\ansi {\\info{\\revtim\\yr\\mo99\\dy40}}x}", "x",
         [&](HWND w, const std::vector<LineView>&) {
             InstanceView inst(w);
             BlockHandle h = (BlockHandle)(uintptr_t)inst->saveStamp;
             ASSERT_TRUE(h);
             // A year word without a number gives 0000, month 99 is limited to 12 and day 40 to
             // 31. The time words that are absent become zeros.
             EXPECT_STREQ((const char*)BlockLock(inst->heap, h), "0000-12-31-00.00.00");
             BlockUnlock(inst->heap, h);
         }},
        {"{\\rtf1\\ansi \\paperw2000\\margl1500\\margr1500\\pard x}", "x",
         [&](HWND w, const std::vector<LineView>&) {
             InstanceView inst(w);
             uint16_t upi = inst->unitsPerInch ? inst->unitsPerInch : 2540;
             // The two margins of 1500 twips exceed the paper's 2000, so just the left one is
             // taken off. The 500 twips left are 881 units at 2540 to the inch, rounded to 880.
             EXPECT_EQ(inst->textWidthUnits, (500 * upi / 1440 + 5) / 10 * 10);   // right margin dropped
         }},
        {"{\\rtf1\\ansi {\\headerl left header}{\\footerr right footer}body}", "body", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        std::string path = File("case.rtf", c.rtf);
        // An ASSERT, because text and lines left from the previous case would make the checks
        // below meaningless.
        ASSERT_EQ(SendMessageA(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()), 1);
        EXPECT_EQ(GetText(editor), c.text);
        ExpectSound(editor);
        // The line list is read after the load and lives until the check returns, so the runs that
        // RunAt points to stay valid inside it.
        if (c.check) c.check(editor, Lines(editor));
    }
}

}  // namespace
