// Native documents through the editor's messages: the bytes the writer
// produces record by record, round trips of every kind of document the
// tests can make (load and insert, file and memory), the file commands'
// results and notifications, and failed saves.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "files/doc_stream.h"
#include "files/native_records.h"
#include "files/native_writer.h"
#include "store/line_nav.h"
#include "store/lx_notify_codes.h"
#include "tests/common/doc_util.h"
#include "tests/files/native_util.h"

namespace {

// Also used negated, to show that a notification was not raised, which means something only if the
// recorder was cleared before the step.
bool Has(const std::vector<UINT>& codes, UINT code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A document with most of what the store can hold: fonts in several sizes
// and styles, colours, alignments, spacing, tab stops, a page break, fields
// with data and names, information strings.
const char kRichRtf[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}{\\f2\\fmodern Courier New;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red1\\green2\\blue3;}"
    "{\\info{\\title Titulo}{\\subject Asunto}{\\author Autora}{\\keywords clave}{\\doccomm nota}"
    "{\\creatim\\yr2024\\mo3\\dy5\\hr15\\min7\\sec9}{\\printim\\yr2025\\mo1\\dy2}}"
    "\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\deftab720"
    "\\pard\\qc\\f0\\fs24 Centred \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone\\par"
    "\\pard\\qr\\sl360\\f1\\fs32\\cf1 Right red\\cf0\\par"
    "\\pard\\tx1440\\tqr\\tx4320\\f2\\fs20 a\\tab b\\tab c\\par"
    "\\pard\\tx1440\\tqr\\tx4320 same tabs\\par"
    "\\pard\\qj\\sl480 Justified double {\\field{\\*\\fldinst NOMBRE}{\\fldrslt Ana}} and "
    "{\\field{\\*\\fldinst CIUDAD}{\\fldrslt Lima}} end\\page"
    "\\pard After the break\\cf3 three\\par"
    "\\pard\\par"
    "Last}";

}  // namespace

// Holds two editors under one recording parent: most tests make a document in one and read it back
// in the other. Both report to the same recorder, so a test clears it just before the step whose
// notifications it checks. The members are public because RoundTrip and the document makers use
// them from outside the class.
class NativeFileTest : public ::testing::Test {
public:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        ASSERT_TRUE(editor);
        other = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY, nullptr, kEditorId + 1);
        ASSERT_TRUE(other);
        // Drops whatever was recorded while the two editors were created.
        parent.clear();
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
        if (IsWindow(other)) DestroyWindow(other);
        // A read-only file can't be deleted, so the attribute is reset first. A name asked for
        // twice is listed twice; the second delete then finds nothing and does no harm.
        for (const auto& f : files) {
            SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(f.c_str());
        }
    }
    // Gives a path where no file stands, removing what an earlier run or an earlier case left
    // there, and lists it for TearDown to delete. A test that finds a file at the path afterwards
    // knows its own save wrote it.
    std::string Target(const std::string& name) {
        std::string path = TempPath("lxd", name);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
        files.push_back(path);
        return path;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        std::string path = Target(name);
        WriteBytes(path, bytes);
        return path;
    }
    bool Modified(HWND w) {
        InstanceView inst(w);
        return (inst->flagsB & FlagB_Modified) != 0;
    }
    // Passes the open flags in wParam. LX_SAVENATIVEDEFAULT, used directly by some tests, takes
    // the NW_ writer flags there instead.
    LRESULT Save(HWND w, const std::string& path) {
        return SendMessageA(w, LX_SAVENATIVEFILE, OF_CREATE | OF_READWRITE, (LPARAM)path.c_str());
    }
    // The block includes the closing NUL, and it is freed here because the message leaves it with
    // the caller. The ASSERT leaves only this helper, so after a failed paste the calling test
    // still runs on.
    void PasteRtf(HWND w, const char* rtf) {
        size_t n = strlen(rtf) + 1;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
        memcpy(GlobalLock(block), rtf, n);
        GlobalUnlock(block);
        ASSERT_EQ(SendMessageA(w, LX_PASTERTF, 0, (LPARAM)block), 1);
        GlobalFree(block);
    }
    ParentRecorder parent;
    HWND editor = nullptr, other = nullptr;
    std::vector<std::string> files;
};

// ---- The bytes.

TEST_F(NativeFileTest, SmallDocumentWrittenRecordByRecord) {
    // With word wrap off, lines end only where the RTF ends a paragraph, so the record count
    // doesn't depend on font widths.
    SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    PasteRtf(editor, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ab\\par\\par\\b cd}");
    // Three kinds of entry: "T" must give a record of one byte, a null pointer no record at all,
    // and the empty string a record of length 0. So the records expected below are NT_INFO0 and
    // NT_INFO0 + 3, with none between them.
    const char* info[6] = {"T", nullptr, nullptr, "", nullptr, nullptr};
    SendMessageA(editor, LX_SETDOCINFO, 0, (LPARAM)info);
    uint32_t counter;
    {
        InstanceView inst(editor);
        // Read before saving, because the header states how many saves came before this one.
        counter = inst->saveCounter;
    }
    std::string path = Target("small.lxd");
    ASSERT_EQ(Save(editor, path), 1);
    bool complete = false;
    std::vector<LxdRecord> rec = ParseRecords(ReadFileBytes(path), &complete);
    ASSERT_TRUE(complete);
    size_t i = 0;
    // Takes the records strictly in order and checks tag and length, so a record too many, missing
    // or out of place shows at the first call that meets it. A length of (size_t)-1 leaves the
    // size unchecked. Past the end it returns a static empty record, since the reference must
    // outlive the call, and EXPECT is used because an ASSERT can't leave a function that returns a
    // value.
    auto next = [&](uint16_t tag, size_t length) -> const LxdRecord& {
        static LxdRecord none{0, ""};
        EXPECT_LT(i, rec.size());
        if (i >= rec.size()) return none;
        const LxdRecord& r = rec[i++];
        EXPECT_EQ(r.tag, tag) << "record " << i - 1;
        if (length != (size_t)-1) EXPECT_EQ(r.data.size(), length) << "record " << i - 1 << " tag " << std::hex << r.tag;
        return r;
    };
    const LxdRecord& header = next(NT_HEADER, 12);
    EXPECT_EQ(At<uint32_t>(header.data, 0), 3u);        // three lines
    EXPECT_EQ(At<uint32_t>(header.data, 4), 0x400DFu);  // the engine's version
    EXPECT_EQ(At<uint32_t>(header.data, 8), counter);   // the saves before this one
    next(NT_PRINTERRES, 4);
    const LxdRecord& screen = next(NT_SCREENRES, 4);
    HDC dc = GetDC(editor);
    EXPECT_EQ(At<uint16_t>(screen.data, 0), GetDeviceCaps(dc, LOGPIXELSX));
    EXPECT_EQ(At<uint16_t>(screen.data, 2), GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(editor, dc);
    EXPECT_EQ(At<uint16_t>(next(NT_UNITS, 2).data, 0), 2540);
    {
        InstanceView inst(editor);
        // Five 16-bit values; the ones at offsets 0, 4 and 8 are compared with the editor's own
        // units.
        const LxdRecord& page = next(NT_PAGESETUP, 10);
        EXPECT_EQ(At<uint16_t>(page.data, 0), inst->leftMarginUnits);
        EXPECT_EQ(At<uint16_t>(page.data, 4), inst->textWidthUnits);
        EXPECT_EQ(At<uint16_t>(page.data, 8), inst->defTabWidthUnits);
    }
    EXPECT_EQ(next(NT_INFO0, 1).data, "T");
    EXPECT_EQ(next(NT_INFO0 + 3, 0).data, "");          // an empty string is a record of length 0
    // The 19 bytes fit a stamp such as 2024-03-05-15.07.09, with '-' at 4 and 10 and '.' at 13.
    // Only the separators are checked, as the time itself changes with each run.
    for (uint16_t stampTag : {NT_INFO0 + 6, NT_INFO0 + 7}) {   // creation, and revision stamped by the save
        const LxdRecord& stamp = next(stampTag, 19);
        EXPECT_EQ(stamp.data[4], '-');
        EXPECT_EQ(stamp.data[10], '-');
        EXPECT_EQ(stamp.data[13], '.');
    }
    uint16_t fonts = At<uint16_t>(next(NT_FONTCOUNT, 2).data, 0);
    ASSERT_GE(fonts, 1);
    std::vector<std::pair<int16_t, uint8_t>> seen;
    for (uint16_t f = 0; f < fonts; ++f) {
        // A font's screen record is optional and stands before its printer record, which is
        // required, so the tag is looked at before a record is taken.
        if (i < rec.size() && rec[i].tag == NT_SCREENFONT) next(NT_SCREENFONT, 52);
        const LxdRecord& pf = next(NT_PRINTERFONT, 53);
        // The name field is 32 bytes, padded after its NUL; going through c_str() cuts it there,
        // so that it can equal "Arial".
        std::string face = pf.data.substr(20, 32).c_str();  // lfFaceName follows the 8 bytes from lfItalic
        if (face == "Arial") seen.push_back({At<int16_t>(pf.data, 0), (uint8_t)pf.data[52]});
    }
    // \fs24 means 24 half-points, or 12 points, and is expected as 48: four units to the point.
    // The 0 is the style byte at offset 52, so this is the plain Arial and not the bold one of
    // "cd".
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair<int16_t, uint8_t>(48, 0)), seen.end())
        << "Arial at 12 points: " << Hex(rec[i - 1].data.data(), rec[i - 1].data.size());
    // A 16-bit count followed by sixteen 4-byte colours, so colour 1 stands at offset 2 + 4 = 6.
    const LxdRecord& colours = next(NT_COLORS, 2 + 4 * 16);
    EXPECT_EQ(At<uint16_t>(colours.data, 0), 16);
    EXPECT_EQ(At<uint32_t>(colours.data, 2 + 4), (uint32_t)SendMessageA(editor, LX_GETCOLOR, 1, 0));
    // The lines: "ab", an empty one, and the last "cd" without its mark.
    struct Line {
        std::string text;
        uint8_t style;
    } lines[] = {{"ab", 0}, {"", 0}, {"cd", RunBold}};
    // Each line is a NT_LINE with two flag bytes and the text, its runs, then an empty NT_LINEEND.
    // The empty line still has one run, of length 0, and the last line carries the hard end flag
    // too although no paragraph mark follows it in the RTF.
    for (const Line& l : lines) {
        const LxdRecord& head = next(NT_LINE, 2 + l.text.size());
        EXPECT_EQ(head.data.substr(2), l.text);
        EXPECT_TRUE(At<uint16_t>(head.data, 0) & LineHardEnd);
        const LxdRecord& run = next(NT_TEXTRUN, 8);
        EXPECT_EQ(At<uint16_t>(run.data, 0), RunText);
        EXPECT_EQ(At<uint16_t>(run.data, 2), l.text.size());
        EXPECT_EQ((uint8_t)run.data[4], l.style);
        // The run names its font by index, which must lie inside the table written earlier.
        EXPECT_LT(At<int16_t>(run.data, 6), fonts);
        next(NT_LINEEND, 0);
    }
    next(NT_END, 0);
    EXPECT_EQ(i, rec.size()) << "nothing after the end record";
}

TEST_F(NativeFileTest, TabListsWrittenOnceForLinesThatShareThem) {
    PasteRtf(editor,
             "{\\rtf1\\pard\\tx720\\tx1440 one\\par\\pard\\tx720\\tx1440 two\\par\\pard\\tx720\\tx1440 three\\par"
             "\\pard plain\\par\\pard\\tx720\\tx1440 again\\par\\pard\\tx2880 other\\par}");
    std::string path = Target("tabs.lxd");
    ASSERT_EQ(Save(editor, path), 1);
    std::vector<LxdRecord> rec = ParseRecords(ReadFileBytes(path));
    // Per line: did it carry flag 0x80, and did a list follow its runs?
    std::vector<std::pair<bool, bool>> lines;
    // A tab list has no line number of its own: it belongs to the NT_LINE read last, so it marks
    // the last entry.
    for (const LxdRecord& r : rec) {
        if (r.tag == NT_LINE) lines.push_back({(At<uint16_t>(r.data, 0) & LineHasRuler) != 0, false});
        if (r.tag == NT_TABLIST && !lines.empty()) lines.back().second = true;
    }
    // Must stop the test when it fails, because lines[3] is read just below and the final loop
    // reads six entries.
    ASSERT_GE(lines.size(), 6u);
    std::vector<std::pair<bool, bool>> expected = {
        {true, true}, {true, false}, {true, false},  // one list for three lines
        {lines[3].first, lines[3].first},            // the plain line ends the sharing
        {true, true},                                // so the same list is written again
        {true, true},                                // a different list
    };
    // Only the first six lines are compared; a line left after the last \par is not part of this
    // test.
    for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(lines[n], expected[n]) << "line " << n;
}

// The cases go round the limit of 0xFFFF bytes a record, counting the 52-byte head. 65483 + 52 =
// 65535 fits in one record; 65484 + 52 = 65536 gives pieces of 65535 and 1; 65483 + 65535 + 52 =
// 131070 is twice the limit and gives two full pieces and an empty one. So the last piece of a
// split record is shorter than the limit, even where that leaves it with nothing.
TEST_F(NativeFileTest, LongRecordsSplitIntoPiecesOfTheMaximumLength) {
    struct Case {
        uint32_t data;             // bytes after the 52-byte head
        std::vector<uint16_t> pieces;
        uint16_t tag;
    } cases[] = {
        {0xFFFF - 52, {0xFFFF}, NT_METAFILE},                 // fits whole
        {0xFFFF - 52 + 1, {0xFFFF, 1}, NT_METAFILESPLIT},     // one byte more: a second piece
        {0xFFFF - 52 + 0xFFFF, {0xFFFF, 0xFFFF, 0}, NT_METAFILESPLIT},  // exact multiple: an empty last piece
        {0, {52}, NT_METAFILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<uint8_t> data(c.data);
        // Neighbouring bytes differ, so a piece that is lost, repeated or shifted shows when the
        // pieces are joined.
        for (size_t k = 0; k < data.size(); ++k) data[k] = (uint8_t)(k * 7);
        uint8_t head[52];
        memset(head, 0xA5, sizeof head);
        HGLOBAL block = nullptr;
        DocStream s;
        OFSTRUCT of = {};
        ASSERT_NE(DocStreamOpen(&s, 4096, &block, &of, OF_WRITE, TRUE, FALSE), HFILE_ERROR);
        ASSERT_EQ(WriteLongRecord(&s, data.data(), c.data + 52, head, 52, NT_METAFILE, NT_METAFILESPLIT), 1);
        // Taken while the stream is still open. The global block can be larger than what was
        // written, so its own size wouldn't do.
        uint32_t length = (uint32_t)s.valid;
        DocStreamClose(&s);
        // Built with an explicit length because the data is full of zero bytes.
        std::string bytes((const char*)GlobalLock(block), length);
        GlobalUnlock(block);
        GlobalFree(block);
        std::vector<LxdRecord> rec = ParseRecords(bytes);
        ASSERT_EQ(rec.size(), c.pieces.size());
        std::string joined;
        for (size_t k = 0; k < rec.size(); ++k) {
            EXPECT_EQ(rec[k].tag, c.tag);
            EXPECT_EQ(rec[k].data.size(), c.pieces[k]);
            joined += rec[k].data;
        }
        // Joined in file order, the pieces must give the head once, at the front, and then the
        // data with nothing added between them.
        EXPECT_EQ(joined.substr(0, 52), std::string((const char*)head, 52));
        EXPECT_EQ(joined.substr(52), std::string(data.begin(), data.end()));
    }
}

// ---- Round trips.

namespace {

// One way of making a document. The name is null for the RTF files, whose paths serve as names
// instead; the fixture is passed along for makers that need its helpers, such as PasteRtf.
struct Maker {
    const char* name;
    std::function<void(NativeFileTest*, HWND)> make;
};

// The caller owns the bitmap and deletes it. Its pixels follow from x and y, with RGB keeping the
// low 8 bits of each value, so the picture isn't one flat colour.
HBITMAP MakeBitmap(int w, int h) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(dc, x, y, RGB(x * 9, y * 5, (x ^ y) * 3));
    // The bitmap must be out of the device context before it is handed over: one that is still
    // selected can't be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return b;
}

}  // namespace

// Makes the document in the editor, saves it, loads the file into the
// other editor and inserts it into a third one; all three documents agree
// field by field, and the loaded one saved again gives the same records.
void RoundTrip(NativeFileTest* t, HWND editor, HWND other, const std::string& name);

TEST_F(NativeFileTest, EveryKindOfDocumentSurvivesLoadInsertAndSavingAgain) {
    std::vector<Maker> makers = {
        {"empty", [](NativeFileTest*, HWND) {}},
        {"typed", [](NativeFileTest*, HWND w) {
             SendMessageA(w, WM_SETTEXT, 0, (LPARAM)"Primera l\xednea\r\n\tcon tabulador\r\n\r\n\f\r\nfin");
         }},
        {"rich", [](NativeFileTest* t, HWND w) { t->PasteRtf(w, kRichRtf); }},
        {"fields", [](NativeFileTest*, HWND w) {
             SendMessageA(w, WM_SETTEXT, 0, (LPARAM)"before ");
             // Moves the caret to the end of "before ", so that the fields come after the text and
             // not in front of it.
             SendMessageA(w, WM_KEYDOWN, VK_END, 0);
             SendMessageA(w, LX_INSERTFIELD, 12, (LPARAM)"CAMPO");
             SendMessageA(w, LX_SETFIELDDATA, 12, (LPARAM)"valor");
             // The low byte is the field's number, 15, and the flag goes in the byte above it.
             SendMessageA(w, LX_INSERTFIELD, 15 | (FieldShowsData << 8), (LPARAM)"OTRO");
         }},
        {"picture", [](NativeFileTest*, HWND w) {
             SendMessageA(w, WM_SETTEXT, 0, (LPARAM)"pic: ");
             HBITMAP small = MakeBitmap(20, 10);
             SendMessageA(w, LX_INSERTPICTUREHANDLE, (WPARAM)small, 0);
             // The test's own handle is deleted right after the insertion, so the picture saved
             // later can't depend on it.
             DeleteObject(small);
             // A picture larger than one record: split records.
             HBITMAP large = MakeBitmap(200, 120);
             SendMessageA(w, LX_INSERTPICTUREHANDLE, (WPARAM)large, 0);
             DeleteObject(large);
         }},
    };
    std::string data = LxdSourceFolder("tests/data/rtf/pass");
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((data + "\\*.rtf").c_str(), &fd);
    std::vector<std::string> rtfFiles;
    if (find != INVALID_HANDLE_VALUE) {
        do rtfFiles.push_back(data + "\\" + fd.cFileName);
        while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    // Without this an unfound folder would leave only the five named documents and the test would
    // still pass.
    ASSERT_FALSE(rtfFiles.empty());
    for (const std::string& f : rtfFiles)
        makers.push_back({nullptr, [f](NativeFileTest*, HWND w) {
                              // The path is captured by value, so the stored function doesn't hang
                              // on the loop's reference.
                              SendMessageA(w, LX_LOADRTFFILE, 0, (LPARAM)f.c_str());
                          }});
    int n = 0;
    for (const Maker& m : makers) {
        // The 5 is the number of named makers at the front of the list: at n = 5 the first RTF
        // file is rtfFiles[0]. A maker added to the named ones needs this number raised with it.
        std::string name = m.name ? m.name : rtfFiles[n - 5];
        SCOPED_TRACE(name);
        // Each document gets a fresh pair of editors, so nothing carries over from the one before.
        // The new windows go into the fixture's members, which lets TearDown destroy the last
        // pair.
        DestroyWindow(editor);
        DestroyWindow(other);
        editor = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY);
        other = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY, nullptr, kEditorId + 1);
        // The documents are compared line by line as made: no editor re-fits them.
        SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
        SendMessageA(other, LX_SETWORDWRAP, 0, 0);
        m.make(this, editor);
        // An ASSERT that fails inside RoundTrip leaves only that function; the loop goes on with
        // the next document. The number makes the file names distinct.
        RoundTrip(this, editor, other, std::to_string(n++));
    }
}

void RoundTrip(NativeFileTest* t, HWND editor, HWND other, const std::string& name) {
    std::string first = t->Target(name + "a.lxd"), second = t->Target(name + "b.lxd");
    // Described before the save, so comparing it with the loaded document would also show a save
    // that wrote something other than what stood in the editor.
    std::string before = DescribeDocument(editor);
    ASSERT_EQ(t->Save(editor, first), 1);
    EXPECT_FALSE(t->Modified(editor));
    ASSERT_EQ(SendMessageA(other, LX_LOADNATIVEFILE, 0, (LPARAM)first.c_str()), 1);
    ExpectSound(other);
    EXPECT_FALSE(t->Modified(other));
    EXPECT_EQ(DescribeDocument(other), before);
    ASSERT_EQ(t->Save(other, second), 1);
    std::vector<LxdRecord> a = ParseRecords(ReadFileBytes(first)), b = ParseRecords(ReadFileBytes(second));
    // The listing of both files' tags and lengths is built only when the counts differ. Stopping
    // here also keeps the loop below from reading past the end of b.
    ASSERT_EQ(a.size(), b.size()) << [&] {
        std::string tags;
        for (size_t k = 0; k < a.size() || k < b.size(); ++k) {
            char t[40];
            snprintf(t, sizeof t, "%zu: %04X/%u %04X/%u\n", k, k < a.size() ? a[k].tag : 0,
                     k < a.size() ? (unsigned)a[k].data.size() : 0, k < b.size() ? b[k].tag : 0,
                     k < b.size() ? (unsigned)b[k].data.size() : 0);
            tags += t;
        }
        return tags;
    }();
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].tag, b[k].tag) << "record " << k;
        if (a[k].tag == NT_INFO0 + 7) continue;  // each save stamps its own revision time
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(Hex(a[k].data.data(), a[k].data.size()), Hex(b[k].data.data(), b[k].data.size()))
            << "record " << k << " tag " << std::hex << a[k].tag;
    }
    // Inserted into an empty document, the lines are the same.
    HWND third = MakeEditor(GetParent(editor), 0, nullptr, kEditorId + 2);
    SendMessageA(third, LX_SETWORDWRAP, 0, 0);
    ASSERT_EQ(SendMessageA(third, LX_INSERTNATIVEFILE, 0, (LPARAM)first.c_str()), 1);
    ExpectSound(third);
    // Compares only what the description lists from "colours" on; what stands before that word may
    // differ after an insertion.
    auto linesOf = [](const std::string& d) { return d.substr(d.find("colours")); };
    EXPECT_EQ(linesOf(DescribeDocument(third)), linesOf(before));
    DestroyWindow(third);
}

TEST_F(NativeFileTest, InsertedInTheMiddleOfALineTheTextAfterTheCaretFollowsTheDocument) {
    SendMessageA(other, WM_SETTEXT, 0, (LPARAM)"one\r\ntwo");
    std::string path = Target("insert.lxd");
    ASSERT_EQ(Save(other, path), 1);
    struct Case {
        const char* text;
        uint16_t column;
        const char* expected;
    } cases[] = {
        {"left right", 5, "left one\r\ntworight"},
        {"x", 1, "xone\r\ntwo"},
        {"x", 3, "x  one\r\ntwo"},   // past the line's end: padded with blanks
        {"ab\r\ncd", 0, "one\r\ntwoab\r\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)c.text);
        {
            InstanceView inst(editor);
            // Set directly in the instance, which allows a column past the end of the line, as the
            // case with column 3 in "x" needs.
            inst->caretColumn = c.column;
        }
        parent.clear();
        EXPECT_EQ(SendMessageA(editor, LX_INSERTNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
        EXPECT_EQ(GetText(editor), c.expected);
        ExpectSound(editor);
        // An insertion counts as an edit, unlike a load.
        EXPECT_TRUE(Modified(editor));
    }
}

// ---- Memory blocks and the file commands.

TEST_F(NativeFileTest, MemoryBlocksSavedLoadedAndInserted) {
    PasteRtf(editor, kRichRtf);
    HGLOBAL block = nullptr;
    // The message allocates the block and returns its handle through the pointer. It then belongs
    // to the test, which loads it, inserts it and frees it once at the end.
    ASSERT_EQ(SendMessageA(editor, LX_SAVENATIVEFILE2, 0, (LPARAM)&block), 1);
    ASSERT_TRUE(block);
    // The save value is the length of the document within the block. GlobalSize may be larger, so
    // only this many bytes are parsed.
    uint32_t length = (uint32_t)SendMessageA(editor, LX_GETSAVEVALUE, 0, 0);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, GlobalSize(block));
    bool complete = false;
    std::vector<LxdRecord> rec = ParseRecords(std::string((const char*)GlobalLock(block), length), &complete);
    GlobalUnlock(block);
    EXPECT_TRUE(complete);
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(rec.back().tag, NT_END);
    ASSERT_EQ(SendMessageA(other, LX_LOADNATIVEFILE8, 0, (LPARAM)block), 1);
    EXPECT_EQ(DescribeDocument(other), DescribeDocument(editor));
    ExpectSound(other);
    // A file save answers 0 as its save value.
    std::string path = Target("value.lxd");
    ASSERT_EQ(Save(other, path), 1);
    EXPECT_EQ(SendMessageA(other, LX_GETSAVEVALUE, 0, 0), 0);
    SendMessageA(other, WM_SETTEXT, 0, (LPARAM)"AB");
    {
        InstanceView inst(other);
        inst->caretColumn = 1;
    }
    ASSERT_EQ(SendMessageA(other, LX_INSERTNATIVEFILE8, 0, (LPARAM)block), 1);
    // With the caret between "A" and "B", the document must land between them with its own text
    // complete.
    EXPECT_EQ(GetText(other), "A" + GetText(editor) + "B");
    ExpectSound(other);
    GlobalFree(block);
}

TEST_F(NativeFileTest, FieldRecordsOnlyFromAMemoryBlock) {
    SendMessageA(editor, LX_INSERTFIELD, 12, (LPARAM)"CAMPO");
    SendMessageA(editor, LX_SETFIELDDATA, 12, (LPARAM)"valor");
    HGLOBAL block = nullptr;
    ASSERT_EQ(SendMessageA(editor, LX_SAVENATIVEFILE2, 0, (LPARAM)&block), 1);
    SendMessageA(other, WM_SETTEXT, 0, (LPARAM)"keeps its text");
    parent.clear();
    // Takes the field data out of the block and leaves the rest, so the other editor's text stays
    // although the block holds a document of its own.
    EXPECT_EQ(SendMessageA(other, LX_LOADNATIVEMEMORY, 0, (LPARAM)block), 1);
    EXPECT_EQ(GetText(other), "keeps its text");
    ExpectSound(other);
    char data[32] = {};
    {
        InstanceView inst(other);
        BlockHandle h = FieldDataHandle(&inst->store, inst.get(), 12);
        ASSERT_TRUE(h);
        // Copied out while the block is locked, so that the comparison can run after it is
        // unlocked and the instance view is gone. "valor" and its NUL fit well within the 32
        // bytes.
        strcpy(data, (const char*)BlockLock(inst->heap, h));
        BlockUnlock(inst->heap, h);
    }
    EXPECT_STREQ(data, "valor");
    EXPECT_FALSE(Has(parent.codes(), LXN_DEFTABCHANGED));
    // A block that is not a native document: 0 and notification 3.
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 16);
    memset(GlobalLock(junk), 'x', 16);
    GlobalUnlock(junk);
    parent.clear();
    EXPECT_EQ(SendMessageA(other, LX_LOADNATIVEMEMORY, 0, (LPARAM)junk), 0);
    EXPECT_TRUE(Has(parent.codes(), LXN_NOTNATIVEDOC));
    GlobalFree(junk);
    GlobalFree(block);
}

TEST_F(NativeFileTest, LoadResultsReportedToTheParent) {
    std::string good = Target("good.lxd");
    SendMessageA(other, WM_SETTEXT, 0, (LPARAM)"good");
    ASSERT_EQ(Save(other, good), 1);
    std::string bytes = ReadFileBytes(good);
    std::string newer = bytes;
    uint32_t v5 = NativeVersionOf(5, 0);
    // The version is at offset 4 of the header's data and offset 8 of the file, since the record's
    // tag and length take the first four bytes. Only these four bytes differ from the good file,
    // so the refusal can come from nothing else.
    memcpy(&newer[8], &v5, 4);
    struct Case {
        const char* name;
        std::string bytes;
        bool exists;
        LRESULT result;
        UINT code;
    } cases[] = {
        {"not native", "{\\rtf1 x}", true, 0, LXN_NOTNATIVEDOC},
        {"newer", newer, true, 0, LXN_NEWERDOCVERSION},
        {"missing", "", false, 0, LXN_READERROR},
        {"good", bytes, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the missing file only the path is made, and Target makes sure that nothing stands
        // there.
        std::string path = c.exists ? File(std::string(c.name) + ".lxd", c.bytes) : Target("missing.lxd");
        // Both messages run on the same files because they must raise the same notification and
        // give the same answer, yet leave the editor in different states.
        for (UINT message : {LX_LOADNATIVEFILE, LX_INSERTNATIVEFILE}) {
            SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"before");
            // Marked as modified so that the check below can tell whether the message cleared the
            // flag.
            SendMessageA(editor, LX_SETMODIFIED, 1, 0);
            parent.clear();
            EXPECT_EQ(SendMessageA(editor, message, 0, (LPARAM)path.c_str()), c.result);
            // A code of 0 stands for the good file, where none of the three notifications may
            // appear.
            if (c.code) EXPECT_TRUE(Has(parent.codes(), c.code));
            for (UINT code : {LXN_NOTNATIVEDOC, LXN_NEWERDOCVERSION, LXN_READERROR})
                if (code != c.code) EXPECT_FALSE(Has(parent.codes(), code));
            ExpectSound(editor);
            if (message == LX_LOADNATIVEFILE) {
                // A load empties the document before it reads, so a refused file leaves it empty
                // and unmodified, and LXN_DEFTABCHANGED is raised even then.
                EXPECT_EQ(GetText(editor), c.result ? "good" : "");
                EXPECT_FALSE(Modified(editor));
                EXPECT_TRUE(Has(parent.codes(), LXN_DEFTABCHANGED));
            } else {
                // A refused insertion leaves the old text and the modified flag alone. A good one
                // goes in at the caret, which is at the start after WM_SETTEXT.
                EXPECT_EQ(GetText(editor), c.result ? "goodbefore" : "before");
                EXPECT_TRUE(Modified(editor));
            }
        }
    }
}

TEST_F(NativeFileTest, SaveCounterAndModifiedFlag) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"x");
    std::string path = Target("count.lxd");
    uint32_t start;
    {
        InstanceView inst(editor);
        start = inst->saveCounter;
    }
    // Three saves in a row: their headers must state start, start + 1 and start + 2.
    for (uint32_t n = start; n < start + 3; ++n) {
        SendMessageA(editor, LX_SETMODIFIED, 1, 0);
        EXPECT_EQ(SendMessageA(editor, LX_SAVENATIVEDEFAULT, 0, (LPARAM)path.c_str()), 1);
        EXPECT_FALSE(Modified(editor));
        std::vector<LxdRecord> rec = ParseRecords(ReadFileBytes(path));
        ASSERT_FALSE(rec.empty());
        EXPECT_EQ(At<uint32_t>(rec[0].data, 8), n) << "saves before this one";
    }
    // The counter comes back with the document; the release flag writes 0xC010.
    ASSERT_EQ(SendMessageA(other, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    ASSERT_EQ(SendMessageA(other, LX_SAVENATIVEDEFAULT, NW_RELEASE, (LPARAM)path.c_str()), 1);
    std::vector<LxdRecord> rec = ParseRecords(ReadFileBytes(path));
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(rec[0].tag, NT_HEADER_RELEASE);
    // The last file stated start + 2, and the load takes over that number as it is. The other
    // editor's first save therefore states start + 2 again, not start + 3.
    EXPECT_EQ(At<uint32_t>(rec[0].data, 8), start + 2);
    // A document with the release header must load like the ordinary kind.
    ASSERT_EQ(SendMessageA(editor, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(GetText(editor), "x");
}

TEST_F(NativeFileTest, FailedSavesReportAndKeepTheEarlierFile) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"new text");
    std::string earlier = "earlier file";
    std::string readOnly = File("readonly.lxd", earlier);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    std::string held = File("held.lxd", earlier);
    // Opened with share mode 0, so no other open of the file succeeds until the handle is closed.
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The folder above the file doesn't exist, so nothing can be created at this path.
    std::string missing = TempPath("lxd_no_folder", "") + "\\sub\\doc.lxd";
    struct Case {
        const char* name;
        std::string path;
        UINT code;
    } cases[] = {
        {"read-only", readOnly, LXN_WRITEERROR},
        {"in use", held, LXN_SAVEFAILED},
        {"missing folder", missing, LXN_WRITEERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (UINT message : {LX_SAVENATIVEFILE, LX_SAVENATIVEDEFAULT}) {
            SendMessageA(editor, LX_SETMODIFIED, 1, 0);
            parent.clear();
            WPARAM w = message == LX_SAVENATIVEFILE ? OF_CREATE | OF_READWRITE : 0;
            EXPECT_EQ(SendMessageA(editor, message, w, (LPARAM)c.path.c_str()), 0);
            EXPECT_TRUE(Has(parent.codes(), c.code));
            // A failed save must leave the document marked as modified, or its changes could be
            // dropped without a question.
            EXPECT_TRUE(Modified(editor));
            // Only the read-only file can be read here. The held one is closed to readers too, so
            // its contents are checked after the holder lets go.
            if (c.path == readOnly) EXPECT_EQ(ReadFileBytes(c.path), earlier);
            // No file with the ".lx~" ending may be left beside the target after a failure.
            EXPECT_EQ(GetFileAttributesA((c.path + ".lx~").c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
    CloseHandle(holder);
    EXPECT_EQ(ReadFileBytes(held), earlier);
    // Once the file is free the save goes through and replaces it.
    EXPECT_EQ(Save(editor, held), 1);
    EXPECT_NE(ReadFileBytes(held), earlier);
    ASSERT_EQ(SendMessageA(other, LX_LOADNATIVEFILE, 0, (LPARAM)held.c_str()), 1);
    EXPECT_EQ(GetText(other), "new text");
}

TEST_F(NativeFileTest, HeaderAndFooterPanesTravelInsideTheDocument) {
    HWND a = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY | LXS_PANES, nullptr, kEditorId + 3);
    HWND b = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY | LXS_PANES, nullptr, kEditorId + 4);
    std::string rtf = LxdSourceFolder("tests/data/rtf/pass/header_footer.rtf");
    ASSERT_EQ(SendMessageA(a, LX_LOADRTFFILE, 0, (LPARAM)rtf.c_str()), 1);
    // A missing pane gives "<no pane>" and not an empty text, so losing a pane can't pass for
    // having an empty one.
    auto paneTexts = [](HWND w) {
        HWND panes[2] = {};
        SendMessageA(w, LX_GETPANES, 0, (LPARAM)panes);
        std::vector<std::string> out;
        for (HWND p : panes) out.push_back(p ? GetText(p) : "<no pane>");
        return out;
    };
    std::vector<std::string> made = paneTexts(a);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0].find('H'), std::string::npos);
    EXPECT_NE(made[1].find('F'), std::string::npos);
    std::string path = Target("panes.lxd");
    ASSERT_EQ(Save(a, path), 1);
    std::vector<LxdRecord> rec = ParseRecords(ReadFileBytes(path));
    // -1 means not found, so the first ASSERT catches a missing header pane and the second a
    // missing footer pane. For the lines only the first position is kept, as it is the one that
    // must come after both panes.
    int header = -1, footer = -1, firstLine = -1;
    for (size_t k = 0; k < rec.size(); ++k) {
        if (rec[k].tag == NT_HEADERPANE) header = (int)k;
        if (rec[k].tag == NT_FOOTERPANE) footer = (int)k;
        if (rec[k].tag == NT_LINE && firstLine < 0) firstLine = (int)k;
    }
    ASSERT_GE(header, 0);
    ASSERT_GT(footer, header);
    EXPECT_GT(firstLine, footer) << "the panes come before the lines";
    // The pane record holds a whole native document of the pane.
    const std::string& inner = rec[header].data;
    // The record starts with the 4-byte length of the document inside it; the records proper begin
    // at offset 4.
    EXPECT_EQ(At<uint32_t>(inner, 0), inner.size() - 4);
    std::vector<LxdRecord> pane = ParseRecords(inner.substr(4));
    ASSERT_FALSE(pane.empty());
    EXPECT_EQ(pane.front().tag, NT_HEADER);
    EXPECT_EQ(pane.back().tag, NT_END);
    // Loaded, the panes come back; inserted, the panes are left alone.
    ASSERT_EQ(SendMessageA(b, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(paneTexts(b), made);
    EXPECT_EQ(GetText(b), GetText(a));
    ExpectSound(b);
    // Loaded once more, the panes hold the file's panes again, not twice.
    ASSERT_EQ(SendMessageA(b, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(paneTexts(b), made);
    // The text is replaced first, so the insertion meets a different document while the panes
    // still hold what the load gave them.
    SendMessageA(b, WM_SETTEXT, 0, (LPARAM)"x");
    ASSERT_EQ(SendMessageA(b, LX_INSERTNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    EXPECT_EQ(paneTexts(b), made);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(NativeFileTest, WriterFlagsSelectTheLinesWritten) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nl8\r\nl9");
    auto linesOf = [](const std::vector<LxdRecord>& rec) {
        std::vector<std::string> out;
        for (const LxdRecord& r : rec)
            if (r.tag == NT_LINE) out.push_back(r.data.substr(2));
        return out;
    };
    struct Case {
        const char* name;
        uint32_t anchor, caret;   // the selection's two ends (line numbers)
        uint8_t numberedLine;     // the line given numbering kind 1 at level 0
        WPARAM flags;
        std::vector<std::string> lines;
    } cases[] = {
        {"selection 5 to 7", 5, 7, 0, NW_SELECTION, {"l5", "l6"}},
        {"selection 7 back to 5", 7, 5, 0, NW_SELECTION, {"l5", "l6"}},
        {"selection in one line", 4, 4, 0, NW_SELECTION, {"l4"}},
        {"from the numbered line", 0, 0, 3, NW_FROMNUMBERED, {"l3", "l4", "l5", "l6", "l7", "l8", "l9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            InstanceView inst(editor);
            // The selection and numbering are written straight into the instance, so each case
            // sets exactly the state it needs without going through keys or messages.
            inst->selection.first.anchorLine = c.anchor;
            inst->selection.first.caretLine = c.caret;
            TextLine line;
            BlockRef ref = FirstLineRef(&inst->store, inst.get(), inst->heap);
            for (uint8_t n = 0; n < 10 && LoadLineCopy(&inst->store, inst->heap, inst.get(), ref, &line); ++n) {
                // All ten lines are written in each case, not just the numbered one, because the
                // same editor serves every case and an earlier number must be cleared.
                line.kind = (c.numberedLine && n == c.numberedLine) ? 1 : 0;
                line.level = 0;
                // The loop works on a copy, so a change reaches the document only through this
                // call.
                StoreLineCopy(&inst->store, inst->heap, inst.get(), ref, line);
                ref = NextRef(line);
            }
            PoolCacheRelease(&inst->store, inst->heap);
        }
        std::string path = Target("flags.lxd");
        ASSERT_EQ(SendMessageA(editor, LX_SAVENATIVEDEFAULT, c.flags, (LPARAM)path.c_str()), 1);
        std::vector<LxdRecord> rec = ParseRecords(ReadFileBytes(path));
        ASSERT_FALSE(rec.empty());
        EXPECT_EQ(linesOf(rec), c.lines);
        EXPECT_EQ(At<uint32_t>(rec[0].data, 0), c.lines.size()) << "the header counts the lines written";
        bool numbering = false;
        // The record is two bytes, level 0 and then kind 1. The length is given because the first
        // byte is zero and would otherwise end the string at once.
        for (const LxdRecord& r : rec)
            if (r.tag == NT_NUMBERING) numbering = r.data == std::string("\0\1", 2);
        EXPECT_EQ(numbering, c.numberedLine != 0);
        // Read back, the lines are the ones written, and numbering is not restored.
        ASSERT_EQ(SendMessageA(other, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
        std::string expected;
        for (size_t k = 0; k < c.lines.size(); ++k) expected += (k ? "\r\n" : "") + c.lines[k];
        std::string got = GetText(other);
        // Only the beginning is compared, so anything the reader puts after the last line written
        // doesn't matter here.
        EXPECT_EQ(got.substr(0, expected.size()), expected);
        ExpectSound(other);
    }
}

// The bundled sample sets a text width, so a load re-fits its lines (a new
// document has word wrap on): the lines may break elsewhere, everything else
// comes back as it was.
TEST_F(NativeFileTest, TheBundledSampleComesBackWithItsTextFormatsAndPanes) {
    HWND a = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY | LXS_PANES, nullptr, kEditorId + 3);
    HWND b = MakeEditor(parent.hwnd(), LXS_INPUTNOTIFY | LXS_PANES, nullptr, kEditorId + 4);
    std::string sample = LxdSourceFolder("samples/sample.rtf");
    ASSERT_EQ(SendMessageA(a, LX_LOADRTFFILE, 0, (LPARAM)sample.c_str()), 1);
    std::string path = Target("sample.lxd");
    ASSERT_EQ(Save(a, path), 1);
    ASSERT_EQ(SendMessageA(b, LX_LOADNATIVEFILE, 0, (LPARAM)path.c_str()), 1);
    ExpectSound(b);
    EXPECT_EQ(GetText(b), GetText(a));
    // Reduces a description to what re-fitting can't change. Entries for lines, runs and tabs are
    // left out of the ordered part, because a line that breaks elsewhere can move or split them.
    auto facts = [](HWND w) {
        std::string d = DescribeDocument(w);
        std::string out;
        std::istringstream in(d);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("line ", 0) != 0 && l.rfind("  run", 0) != 0 && l.rfind("  tabs", 0) != 0) out += l + "\n";
        // The fonts, colours and tab lists the runs and lines use, without their places.
        std::set<std::string> used;
        std::istringstream again(d);
        for (std::string l; std::getline(again, l);)
            if (l.rfind("  run", 0) == 0) used.insert(l.substr(l.find(" style ") == std::string::npos ? 0 : l.find(" style ")));
            else if (l.rfind("  tabs", 0) == 0) used.insert(l);
        for (const std::string& u : used) out += u + "\n";
        return out;
    };
    EXPECT_EQ(facts(b), facts(a));
    HWND pa[2] = {}, pb[2] = {};
    SendMessageA(a, LX_GETPANES, 0, (LPARAM)pa);
    SendMessageA(b, LX_GETPANES, 0, (LPARAM)pb);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pa[i] && pb[i]);
        EXPECT_EQ(GetText(pb[i]), GetText(pa[i]));
        // Keeps the comparison from passing with two empty panes.
        EXPECT_FALSE(GetText(pa[i]).empty());
    }
    DestroyWindow(a);
    DestroyWindow(b);
}
