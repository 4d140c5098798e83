// The RTF reader through the filter window: each fixture is read from memory
// and from a file, and the notifications the parent receives (with their
// parameters fetched during the notification) are compared with a table.
#include "tests/files/rtf_test_util.h"
#include "host/kvvm60.h"
#include "files/rtf_filter.h"
#include "files/rtf_keywords.h"
#include "files/rtf_reader.h"

namespace {

using Lines = std::vector<std::string>;

struct ReaderCase {
    const char* name;
    const char* rtf;
    Lines expected;
};

const ReaderCase kReaderCases[] = {
    // Text runs and the paragraph end.
    {"BoldThenPlain", "{\\rtf1 \\b bold\\b0  plain\\par}",
     {"TEXT:02:bold", "TEXT:00: plain", "PAR", "TEXT:00:"}},
    {"TwoParagraphEnds", "{\\rtf1 \\par\\par}",
     {"TEXT:00:", "PAR", "TEXT:00:", "TEXT:00:", "PAR", "TEXT:00:"}},
    {"TabByte", "{\\rtf1\\plain x\ty}", {"TEXT:00:x", "TAB", "TEXT:00:y"}},
    {"TabWord", "{\\rtf1\\tab a}", {"TEXT:00:", "TAB", "TEXT:00:a"}},
    // A line end (CR LF, LF or CR) ends a word as a space does; inside text
    // it is dropped.
    {"LineEndsAfterWords", "{\\rtf1\\b\ra\\b0\nb\\i\r\rc\\plain\r\nd\r\ne\nf}",
     {"TEXT:02:a", "TEXT:00:b", "TEXT:01:c", "TEXT:00:def"}},
    {"LettersAfterOpeningBraceAreText", "{\\rtf1{abc}\\plain d}", {"TEXT:00:abc", "TEXT:00:d"}},
    // Escapes: hexadecimal, the non-breaking space, the backslash, braces.
    {"Escapes", "{\\rtf1\\plain caf\\'e9\\~y\\\\z\\{\\}}", {"TEXT:00:caf\xe9 y\\z{}"}},
    {"Capitals", "{\\rtf1\\caps ab\\'e4\\'df}", {"TEXT:10:AB\xc4\xdf"}},
    {"SmallCapitals", "{\\rtf1\\scaps AB\\'c4}", {"TEXT:08:ab\xe4"}},
    // Unknown words: the text after them is reported (here the replacement
    // character written for a reader that does not know the word).
    {"UnicodeWordIsUnknown", "{\\rtf1\\plain a\\u233?b c}", {"TEXT:00:a", "TEXT:00:?b c"}},
    // The bytes after "\bin N" are skipped outside a picture, braces and
    // backslashes among them too; the text after them is reported.
    {"BinaryDataIsSkipped", "{\\rtf1\\plain a\\bin4 x}\\z b}", {"TEXT:00:a", "TEXT:00: b"}},
    {"OptionalHyphen", "{\\rtf1\\plain ab\\-cd}", {"TEXT:00:ab", "TEXT:00:cd"}},
    // Words with and without numbers.
    {"PageWords", "{\\rtf1\\paperw12240\\paperh70000\\margl-360\\margr1800\\margt1440\\margb1440"
                  "\\deftab720\\landscape\\deff1\\pgnstart3\\headery720\\footery700\\lang1031 x}",
     {"PAPERW=12240", "PAPERH=4464", "MARGL=-360", "MARGR=1800", "MARGT=1440", "MARGB=1440", "DEFTAB=720",
      "LANDSCAPE=0", "DEFF=1", "PGNSTART=3", "HEADERY=720", "FOOTERY=700", "LANG=1031", "TEXT:00:x"}},
    {"NumbersBeyondThirtyTwoBits", "{\\rtf1\\vern2147483647\\vern2147483648\\vern-2147483648"
                                   "\\version99999999999\\vern-\\version7}",
     {"VERN=2147483647", "VERN=-1", "VERN=-2147483648", "VERSION=-1", "VERN=-1", "VERSION=7"}},
    {"ParagraphFormat", "{\\rtf1\\pard\\qc\\li720\\ri-360\\fi-200\\sl240\\tqc\\tx1440\\tqr\\tx2880 x}",
     {"SL=0", "QL", "PARD", "QC", "LI=720", "RI=360", "FI=-200", "SL=240", "TQC", "TX=1440", "TQR", "TX=2880",
      "TEXT:00:x"}},
    {"Table", "{\\rtf1\\trowd\\trgaph108\\trleft-108\\cellx2000\\intbl a\\cell\\row\\line\\page\\pagebb}",
     {"TROWD", "TRGAPH=108", "TRLEFT=-108", "CELLX=2000", "INTBL", "TEXT:00:a", "CELL", "ROW", "LINE", "PAGE",
      "PAGEBB"}},
    // Groups and the saved formats.
    {"FourNestedGroups", "{\\rtf1\\plain{\\b a{\\i b{\\ul c{\\strike d}e}}}}",
     {"TEXT:02:a", "TEXT:03:b", "TEXT:43:c", "TEXT:47:d", "TEXT:03:e"}},
    {"TextAfterClosingBrace", "{\\rtf1{\\b x} y}", {"TEXT:02:x", "TEXT:00: y"}},
    // Destinations.
    {"FontTableKeepsAllEntries",
     "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}{\\f2\\fnil\\fcharset0 Courier;}}"
     "\\f1 x}",
     {"FONTTABLE", "FONTENTRY:0,1,Arial;", "FONTENTRY:1,3,Times New Roman;", "FONTENTRY:2,7,Courier;",
      "FONTTABLEEND", "TEXT:00:x"}},
    {"FontTableWithoutEntryGroups", "{\\rtf1{\\fonttbl\\f0\\fmodern Mono;\\f1\\fscript Hand;}x}",
     {"FONTTABLE", "FONTENTRY:0,2,Mono;", "FONTENTRY:1,4,Hand;", "FONTTABLEEND", "TEXT:00:x"}},
    {"ColourTable", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;\\red1\\green2;}\\cf2 y}",
     {"COLORTABLE", "COLORENTRY:1,0000ff", "COLORENTRY:2,ff8000", "COLORTABLEEND", "TEXT:00:y"}},
    {"StyleSheet", "{\\rtf1{\\stylesheet{\\s0\\fs20 Normal;}{\\s1\\b\\qc\\li360\\ri-100\\sbasedon0\\snext1 Heading;}}x}",
     {"STYLESHEET", "STYLEENTRY:0,0,0,20,-1,-1,0,0,Normal;", "STYLEENTRY:1,2,3,0,0,1,360,100,Heading;",
      "STYLESHEETEND", "TEXT:00:x"}},
    {"Information", "{\\rtf1{\\info{\\title My Doc}{\\author Ana}{\\subject S}{\\operator O}{\\keywords K}"
                    "{\\creatim\\yr1998\\mo3\\dy5\\hr10\\min20\\sec0}{\\revtim\\yr2001}{\\doccomm a\\{b\\}}}x}",
     {"INFO", "TITLE:My Doc", "AUTHOR:Ana", "SUBJECT:S", "OPERATOR:O", "KEYWORDS:K", "CREATIM:1998-3-5 10:20:0",
      "REVTIM:2001-0-0 0:0:0", "DOCCOMM:a{b}", "INFOEND", "TEXT:00:x"}},
    {"HeaderAndFooters", "{\\rtf1{\\header \\pard\\plain Head\\par}{\\footerl Left}{\\footer \\plain Foot}z}",
     {"HEADER", "SL=0", "QL", "PARD", "TEXT:00:Head", "PAR", "TEXT:00:", "HEADEREND:", "FOOTERL", "FOOTERLEND:Left",
      "FOOTER", "TEXT:00:Foot", "FOOTEREND:Foot", "TEXT:00:z"}},
    {"FieldKeptWhole", "{\\rtf1{\\field{\\*\\fldinst {\\b HYPERLINK}}{\\fldrslt {\\ul link}}}z}",
     {"FIELD", "IGNOREDEST", "FLDINST", "TEXT:02:HYPERLINK", "IGNOREDESTEND", "FLDINSTEND:", "FLDRSLT",
      "TEXT:40:link", "FLDRSLTEND:", "FIELDEND", "TEXT:00:z"}},
    {"FieldWithPlainParts", "{\\rtf1{\\field\\flddirty{\\*\\fldinst NAME}{\\fldrslt DATA}}}",
     {"FIELD", "FLDDIRTY", "IGNOREDEST", "FLDINST", "TEXT:00:NAME", "IGNOREDESTEND", "FLDINSTEND:NAME", "FLDRSLT",
      "TEXT:00:DATA", "FLDRSLTEND:DATA", "FIELDEND"}},
    {"IgnoredGroupAtDocumentLevel", "{\\rtf1{\\*\\generator Foo;}\\plain x}",
     {"IGNOREDEST", "TEXT:00:Foo;", "IGNOREDESTEND", "TEXT:00:x"}},
    // The skip ends with the group that holds "\*", not later.
    {"IgnoredGroupInsideAGroup", "{\\rtf1{\\plain a{\\*\\bkmkstart m}b}}",
     {"TEXT:00:a", "IGNOREDEST", "IGNOREDESTEND", "TEXT:00:b"}},
    {"ParagraphNumberText", "{\\rtf1{\\pntext 1.}\\plain x}", {"PNTEXT", "TEXT:00:1.", "PNTEXTEND", "TEXT:00:x"}},
    {"BitmapPicture",
     "{\\rtf1{\\pict\\wbitmap0\\picw16\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2\\picwgoal60\\pichgoal30 "
     "f0f0 0f0f}}",
     {"PICT", "PICTEND:16x2,1bpp,goal 60x30"}},
    {"PictureWithoutData", "{\\rtf1{\\pict\\wmetafile8\\picw10\\pich10}x}", {"PICT", "TEXT:00:x"}},
};

class RtfReaderCases : public testing::TestWithParam<ReaderCase> {};

TEST_P(RtfReaderCases, FromMemory)
{
    FilterHarness h;
    ASSERT_TRUE(h.filter);
    EXPECT_EQ(h.ImportMemory(GetParam().rtf), 0);
    EXPECT_EQ(h.lines(), GetParam().expected);
}

TEST_P(RtfReaderCases, FromFile)
{
    FilterHarness h;
    TempFile f("kvrd.rtf", GetParam().rtf);
    EXPECT_EQ(h.ImportFile(f.path), 0);
    EXPECT_EQ(h.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfReaderCases, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

TEST(RtfReader, BitmapPictureBitsArriveInTheBitmap)
{
    FilterHarness h;
    for (const ReaderCase& c : kReaderCases)
        if (std::string(c.name) == "BitmapPicture") h.ImportMemory(c.rtf);
    ASSERT_EQ(h.events.size(), 2u);
    EXPECT_EQ(h.events[1].code, RTFN_PICTEND);
    EXPECT_EQ(h.events[1].bits, (std::vector<uint8_t>{0xf0, 0xf0, 0x0f, 0x0f}));
}

// A metafile made by GDI, as bytes and as hexadecimal text.
std::vector<uint8_t> SampleMetafileBits()
{
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 20, 10, nullptr);
    Rectangle(dc, 1, 1, 19, 9);
    HMETAFILE mf = CloseMetaFile(dc);
    UINT n = GetMetaFileBitsEx(mf, 0, nullptr);
    std::vector<uint8_t> bits(n);
    GetMetaFileBitsEx(mf, n, bits.data());
    DeleteMetaFile(mf);
    return bits;
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t lineEvery = 0)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
        if (lineEvery && (i + 1) % lineEvery == 0) s += "\r\n";
    }
    return s;
}

TEST(RtfReader, MetafilePictureIsHandedToTheParent)
{
    std::vector<uint8_t> bits = SampleMetafileBits();
    // Line ends inside the data are not part of it.
    std::string rtf = "{\\rtf1{\\pict\\wmetafile8\\picw100\\pich50\\picwgoal1440\\pichgoal720 \\picscaley75 " +
                      Hex(bits, 32) + "}x}";
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        FilterHarness h;
        TempFile f("kvmeta.rtf", rtf);
        if (fromFile) h.ImportFile(f.path);
        else h.ImportMemory(rtf);
        ASSERT_EQ(h.lines(), (Lines{"PICT", "PICTREADY:20x10," + std::to_string(bits.size()) + " bytes", "TEXT:00:x"}));
        const RtfEvent& e = h.events[1];
        EXPECT_EQ(e.bits, bits);
        EXPECT_EQ(e.pict.goalWidth, 1440);
        EXPECT_EQ(e.pict.goalHeight, 720);
        EXPECT_EQ(e.pict.width, 100);
        EXPECT_EQ(e.pict.height, 50);
        EXPECT_EQ(e.pict.scaleY, 75);
        EXPECT_EQ(e.pict.scaleX, 0);
    }
}

TEST(RtfReader, PlaceableMetafileHeaderGoesToTheRecord)
{
    std::vector<uint8_t> bits = SampleMetafileBits();
    std::vector<uint8_t> all = {0xD7, 0xCD, 0xC6, 0x9A};
    all.resize(22, 0x11);
    all.insert(all.end(), bits.begin(), bits.end());
    FilterHarness h;
    h.ImportMemory("{\\rtf1{\\pict\\wmetafile8\\picwgoal100 " + Hex(all) + "}}");
    ASSERT_EQ(h.lines(), (Lines{"PICT", "PICTREADY:20x10," + std::to_string(bits.size()) + " bytes,placeable"}));
    EXPECT_EQ(h.events[1].bits, bits);
    EXPECT_EQ(h.events[1].pict.placeable[4], 0x11);
}

TEST(RtfReader, FileStatusCodesAreTheParentsAnswers)
{
    struct Case {
        const char* name;
        const char* bytes;   // null: no file
        LRESULT result;
        Lines lines;
    } cases[] = {
        {"empty", "", 0xFFFB, {"NOTRTF"}},
        {"plain text", "hello", 0xFFFB, {"NOTRTF"}},
        {"no rtf word", "{\\ansi x}", 0xFFFB, {"NOTRTF"}},
        {"ends after a word", "{\\rtf1 \\b x", 0xFFFB, {"TEXT:02:x", "NOTRTF"}},
        {"ends inside a group", "{\\rtf1 {\\b x", 0, {"TEXT:02:x"}},
        {"well formed", "{\\rtf1 \\b x}", 0, {"TEXT:02:x"}},
        {"missing", nullptr, 0xFFFF, {"OPENFAILED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterHarness h;
        TempFile f("kvst.rtf");
        if (c.bytes) f.Write(c.bytes);
        EXPECT_EQ(h.ImportFile(f.path), c.result);
        EXPECT_EQ(h.lines(), c.lines);
    }
}

TEST(RtfReader, HostThatCannotOpenGivesOpenFailed)
{
    TempFile f("kvhost.rtf", "{\\rtf1 x}");
    FilterHarness h;
    HostVmTestFailOpen(TRUE);
    LRESULT r = h.ImportFile(f.path);
    HostVmTestFailOpen(FALSE);
    EXPECT_EQ(r, 0xFFFF);
    EXPECT_EQ(h.lines(), (Lines{"OPENFAILED"}));
}

TEST(RtfReader, ProgressEveryTwentiethOfTheFile)
{
    std::string rtf = "{\\rtf1";
    while (rtf.size() < 20000) rtf += "\\plain abcdefghij";
    rtf += "}";
    TempFile f("kvprog.rtf", rtf);
    FilterHarness h;
    h.keepProgress = true;
    h.ImportFile(f.path);
    std::vector<std::string> progress;
    for (const auto& e : h.events)
        if (e.code == RTFN_PROGRESS) progress.push_back(e.line);
    ASSERT_GE(progress.size(), 19u);
    EXPECT_LE(progress.size(), 20u);
    for (size_t i = 0; i < progress.size(); ++i) EXPECT_EQ(progress[i], "PROGRESS=" + std::to_string(5 * (i + 1)));
    // A memory import reports no progress.
    h.events.clear();
    h.ImportMemory(rtf);
    for (const auto& e : h.events) EXPECT_NE(e.code, RTFN_PROGRESS);
}

TEST(RtfReader, ParameterSlotOutsideANotification)
{
    FilterHarness h;
    EXPECT_EQ(SendMessageA(h.filter, RTFM_GETPARAM, 0, 0), 0);
    h.ImportMemory("{\\rtf1\\deftab720}");
    EXPECT_EQ(SendMessageA(h.filter, RTFM_GETPARAM, 0, 0), 720);
    // A message number without a handler goes to the default procedure.
    EXPECT_EQ(SendMessageA(h.filter, 0x441, 1, 2), DefWindowProcA(h.filter, 0x441, 1, 2));
}

TEST(RtfReader, ParentDestroyingTheFilterEndsTheImport)
{
    FilterHarness h;
    int texts = 0;
    h.parent.onMessage = [&](UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        if (msg == WM_COMMAND && HIWORD(wp) == RTFN_TEXT && ++texts == 2) DestroyWindow(h.filter);
        return false;
    };
    std::string rtf = "{\\rtf1\\plain a\\plain b\\plain c\\plain d}";
    TempFile f("kvdes.rtf", rtf);
    EXPECT_EQ(SendMessageA(h.filter, RTFM_IMPORTFILE, 0, (LPARAM)f.path.c_str()), 0);
    EXPECT_EQ(texts, 2);
    EXPECT_FALSE(IsWindow(h.filter));
    // The file was closed: it can be deleted.
    EXPECT_TRUE(DeleteFileA(f.path.c_str()));
}

// The parameter is read the two ways a parent reads it: sent, or by calling
// the filter's window procedure (as the import driver does for its own
// filter). Inside a notification both give the slot; once the parent has
// destroyed the filter both answer as a destroyed window does.
TEST(RtfReader, ParameterReadInsideANotificationAndAfterTheFilterIsDestroyed)
{
    FilterHarness h;
    int texts = 0;
    std::vector<std::string> seen;
    std::vector<LRESULT> afterDestroy;
    h.parent.onMessage = [&](UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        if (msg != WM_COMMAND || HIWORD(wp) != RTFN_TEXT) return false;
        LRESULT sent = SendMessageA(h.filter, RTFM_GETPARAM, 0, 0);
        LRESULT called = RTFWndFn(h.filter, RTFM_GETPARAM, 0, 0);
        EXPECT_EQ(called, sent);
        seen.push_back(RunText((const RtfCharRun*)called));
        if (++texts == 2) {
            DestroyWindow(h.filter);
            afterDestroy.push_back(SendMessageA(h.filter, RTFM_GETPARAM, 0, 0));
            afterDestroy.push_back(RTFWndFn(h.filter, RTFM_GETPARAM, 0, 0));
        }
        return false;
    };
    EXPECT_EQ(h.ImportMemory("{\\rtf1\\plain a\\plain b\\plain c}"), 0);
    EXPECT_EQ(seen, (Lines{"a", "b"}));
    EXPECT_EQ(afterDestroy, (std::vector<LRESULT>{0, 0}));
}

// A parent that imports with a second filter from inside a notification of
// the first: each filter answers its own slot, during and after the inner
// import.
TEST(RtfReader, ParameterOfEachFilterDuringAnImportInsideANotification)
{
    FilterHarness h;
    HWND inner = CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, h.parent.hwnd(),
                                 (HMENU)(INT_PTR)RTF_FILTER_ID, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(inner);
    std::vector<std::string> seen;
    bool nested = false;
    h.parent.onMessage = [&](UINT msg, WPARAM wp, LPARAM lp, LRESULT*) {
        if (msg != WM_COMMAND) return false;
        UINT code = HIWORD(wp);
        if ((HWND)lp == inner) {
            if (code != RTFN_DEFTAB) return false;
            seen.push_back("inner " + std::to_string(RTFWndFn(inner, RTFM_GETPARAM, 0, 0)) + " outer " +
                           RunText((const RtfCharRun*)RTFWndFn(h.filter, RTFM_GETPARAM, 0, 0)));
            return false;
        }
        if (code != RTFN_TEXT) return false;
        seen.push_back("outer " + RunText((const RtfCharRun*)RTFWndFn(h.filter, RTFM_GETPARAM, 0, 0)));
        if (!nested) {
            nested = true;
            SendMessageA(inner, RTFM_IMPORTMEM, 0, (LPARAM) "{\\rtf1\\deftab720}");
            seen.push_back("outer " + RunText((const RtfCharRun*)SendMessageA(h.filter, RTFM_GETPARAM, 0, 0)) +
                           " inner " + std::to_string(SendMessageA(inner, RTFM_GETPARAM, 0, 0)));
        }
        return false;
    };
    EXPECT_EQ(h.ImportMemory("{\\rtf1\\plain a\\plain b}"), 0);
    EXPECT_EQ(seen, (Lines{"outer a", "inner 720 outer a", "outer a inner 720", "outer b"}));
    DestroyWindow(inner);
}

// A parent that hands the filter to another parent from inside a
// notification (by SetParent or by the parent window word): the next
// notifications go to the filter's new parent, and back again.
TEST(RtfReader, NotificationsFollowTheFilterToItsNewParent)
{
    for (int way = 0; way < 2; ++way) {
        FilterHarness h;
        ParentRecorder other;
        auto move = [&](HWND to) {
            if (way == 0) SetParent(h.filter, to);
            else SetWindowLongPtrA(h.filter, GWLP_HWNDPARENT, (LONG_PTR)to);
        };
        std::vector<std::string> got;
        auto recorder = [&](char who) {
            return [&, who](UINT msg, WPARAM wp, LPARAM lp, LRESULT*) {
                if (msg != WM_COMMAND || (HWND)lp != h.filter || HIWORD(wp) != RTFN_TEXT) return false;
                std::string text = RunText((const RtfCharRun*)SendMessageA(h.filter, RTFM_GETPARAM, 0, 0));
                got.push_back(std::string(1, who) + ":" + text);
                if (text == "b") move(other.hwnd());
                if (text == "c") move(h.parent.hwnd());
                return false;
            };
        };
        h.parent.onMessage = recorder('A');
        other.onMessage = recorder('B');
        h.ImportMemory("{\\rtf1\\plain a\\plain b\\plain c\\plain d}");
        EXPECT_EQ(got, (Lines{"A:a", "A:b", "B:c", "A:d"})) << way;
    }
}

// Long stretches of text and of a control word, across the 4,096-byte
// buffer of a file and the growth of the token buffer: read from a file and
// from memory they give the same notifications.
TEST(RtfReader, LongTokensAcrossTheFileBuffer)
{
    std::string lines;
    for (int i = 0; i < 9; ++i) lines += std::string(1000, 't') + "\r\n";
    std::string escapes, decoded;
    for (int i = 0; i < 2500; ++i) {
        escapes += "x\\'e1";
        decoded += "x\xe1";
    }
    const std::string pad(4080, 'a');
    const struct {
        const char* name;
        std::string rtf;
        Lines expected;
    } kCases[] = {
        {"TextWithLineEnds", "{\\rtf1\\plain " + lines + "\\par}",
         {"TEXT:00:" + std::string(9000, 't'), "PAR", "TEXT:00:"}},
        {"Escapes", "{\\rtf1\\plain " + escapes + "\\par}", {"TEXT:00:" + decoded, "PAR", "TEXT:00:"}},
        {"OverlongWordOverTheBufferEnd", "{\\rtf1\\plain " + pad + "\\" + std::string(300, 'b') + "7 tail\\par}",
         {"TEXT:00:" + pad, "TEXT:00:tail", "PAR", "TEXT:00:"}},
        {"NumberOverTheBufferEnd", "{\\rtf1\\plain " + pad + "\\deftab" + std::string(20, '0') + "720 b}",
         {"TEXT:00:" + pad, "DEFTAB=720", "TEXT:00:b"}},
    };
    for (const auto& c : kCases) {
        FilterHarness h;
        h.ImportMemory(c.rtf);
        EXPECT_EQ(h.lines(), c.expected) << c.name << " (memory)";
        TempFile f("kvlong.rtf", c.rtf);
        h.ImportFile(f.path);
        EXPECT_EQ(h.lines(), c.expected) << c.name << " (file)";
    }
}

TEST(RtfReader, SecondImportStartsFromNothing)
{
    FilterHarness h;
    h.ImportMemory("{\\rtf1{\\fonttbl\\f0\\fswiss A;}\\b x");
    EXPECT_EQ(h.ImportMemory("{\\rtf1 \\i y}"), 0);
    EXPECT_EQ(h.lines(), (Lines{"TEXT:01:y"}));
}

// The word table is searched by halves: it must be in byte order, and every
// word must be found from its own text, followed by each character that may
// end a word.
TEST(RtfKeywordTable, EveryWordIsFoundByItsText)
{
    RtfCacheKeywordLengths();
    for (int i = 1; i < RTF_KEYWORD_COUNT; ++i)
        EXPECT_LT(strcmp(gRtfKeywordTable[i - 1], gRtfKeywordTable[i]), 0) << gRtfKeywordTable[i];
    for (int i = 0; i < RTF_KEYWORD_COUNT; ++i) {
        // Inside the token: a space and text, a number. Behind it: the
        // character that ended the token.
        for (const char* end : {" x", "0", "-1", "", "\\", "{", "}", ";"}) {
            std::string token = std::string("\\") + gRtfKeywordTable[i] + end;
            bool inside = end[0] == ' ' || end[0] == '0' || end[0] == '-';
            int32_t last = (int32_t)strlen(gRtfKeywordTable[i]) + (inside ? (int32_t)strlen(end) : 0);
            EXPECT_EQ(RtfFindKeyword(0, RTF_KEYWORD_COUNT - 1, token.c_str(), last), i) << token;
        }
        if (i == RTFKW_HYPHEN) continue;   // the optional hyphen is followed by text
        std::string longer = std::string("\\") + gRtfKeywordTable[i] + "zz";
        EXPECT_NE(RtfFindKeyword(0, RTF_KEYWORD_COUNT - 1, longer.c_str(), (int32_t)longer.size() - 1), i) << longer;
    }
    EXPECT_EQ(RtfFindKeyword(0, RTF_KEYWORD_COUNT - 1, "\\bold", 4), -1);
    EXPECT_EQ(RtfFindKeyword(0, RTF_KEYWORD_COUNT - 1, "\\zzz", 3), -1);
}

}  // namespace
