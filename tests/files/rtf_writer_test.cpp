// The RTF writer through the filter window: the exact bytes of each
// construct, written to a file and to the memory output, and the failures
// a caller must hear of.
#include "tests/files/rtf_test_util.h"
#include "files/rtf_filter.h"
#include <functional>

namespace {

using Send = std::function<LRESULT(HWND filter, WPARAM sink)>;

// The sink travels in wParam, so one case can run unchanged against the file and the memory
// output. Messages that take no operand leave lParam at 0.
LRESULT Msg(HWND f, WPARAM sink, UINT msg, LPARAM lp = 0) { return SendMessageA(f, msg, sink, lp); }

// The messages of a braced list are sent in their order; 1 when all answered 1.
LRESULT All(std::initializer_list<LRESULT> results)
{
    // The messages have all been sent before this body runs, because the braced list evaluates its
    // elements from left to right first. A 0 in the middle therefore does not stop the later ones,
    // it only turns the combined answer into 0. The bitwise AND expects answers of 0 or 1.
    LRESULT all = 1;
    for (LRESULT r : results) all &= r;
    return all;
}

RtfCharRun MakeRun(const char* text, uint32_t attrs = 0, int32_t font = -1, int32_t size = -1, int32_t color = -1,
               int32_t up = 0, int32_t dn = 0)
{
    // The record borrows the text pointer, so the string must live until the message has been
    // answered. The length leaves out the terminating NUL, and a null text gets length 0.
    return RtfCharRun{attrs, font, size, color, up, dn, (char*)text, text ? (int32_t)strlen(text) : 0};
}

// results[0] is the answer to RTFM_BEGINWRITE and results[i + 1] the answer to step i, so a case
// with a single step is judged by results[1]. The answer to RTFM_ENDWRITE is kept apart in
// endResult.
struct Export {
    std::string text;           // everything written, header and end included
    std::vector<LRESULT> results;
    std::vector<std::string> notes;
    LRESULT endResult = 0;
};

// One export with `steps` between RTFM_BEGINWRITE and RTFM_ENDWRITE.
Export RunExport(bool memory, const std::vector<Send>& steps, const char* fileName = "kvwr.rtf")
{
    Export out;
    FilterHarness h;
    TempFile f(fileName);
    WPARAM sink = memory ? RTF_SINK_MEMORY : RTF_SINK_FILE;
    // For a file, lParam carries the path; the memory output gets 0. A failed beginning does not
    // end the helper, so the steps and the end message are sent regardless and their answers can
    // be checked too.
    out.results.push_back(SendMessageA(h.filter, RTFM_BEGINWRITE, sink, memory ? 0 : (LPARAM)f.path.c_str()));
    for (const Send& s : steps) out.results.push_back(s(h.filter, sink));
    out.endResult = SendMessageA(h.filter, RTFM_ENDWRITE, sink, 0);
    // Taken after RTFM_ENDWRITE, because the end itself can notify, with BUFFERREADY for memory or
    // WRITEFAILED when the last flush fails.
    out.notes = h.lines();
    if (memory) {
        // Without a handle the output was not handed on, and text stays empty.
        if (h.ready) {
            auto* p = (const char*)GlobalLock(h.ready);
            // GlobalSize may report more than was asked for when the block was allocated, so it
            // serves only as the limit of the search for the NUL and not as the length of the
            // text.
            SIZE_T n = GlobalSize(h.ready);
            size_t len = strnlen(p, n);
            EXPECT_LT(len, n) << "the memory output ends with a NUL inside its block";
            out.text.assign(p, len);
            GlobalUnlock(h.ready);
        }
    } else {
        // Read after the end message: short output can sit in the writer's buffer until then.
        out.text = f.Read();
    }
    return out;
}

// Each row is one step. The tests look at a single answer for it, so a row that sends several
// messages joins their answers with All.
struct WriterCase {
    const char* name;
    Send send;
    const char* file;     // bytes after "{\rtf1\ansi" and before the final "}"
    const char* memory;   // the same in the memory output; null: as the file
};

// Number 3 becomes \f3 and family 1 becomes \fswiss; 5 is the length of the name.
RtfFontRecord gArial{3, 1, 5, (char*)"Arial"};
// Family 9 has no word in the writer. The two sinks answer this differently: memory goes on with a
// bare backslash, while the file construct fails.
RtfFontRecord gBadFamily{3, 9, 5, (char*)"Arial"};
// The -1 fields and the two zeros produce no word at all, which leaves just the space and the name
// inside the braces.
RtfStyleRecord gNoNumbers{-1, -1, 0, 0, -1, -1, -1, -1, -1, -1, 6, (char*)"Normal"};
// Here 0x03 gives \b\i and 3 gives \qc. The 0 behind the size is still written, as \sbasedon0,
// since -1 is what leaves a number out. The 1031 leaves no trace in the expected bytes.
RtfStyleRecord gHeading{1, 1031, 0x03, 3, 2, 24, 0, 1, 720, 360, 7, (char*)"Heading"};
// A part of -1 is left out but a part of 0 is written, so this record gives \yr1998\dy3\min0.
RtfDateRecord gRevision{1998, -1, 3, -1, 0, -1};
RtfDateRecord gFullDate{2024, 1, 2, 13, 4, 5};
RtfTextRecord gEmptyTitle{0, (char*)""};
// The 9 counts the bytes a, \, {, }, \xe4, space, \xdf, CR and LF. In a document property the line
// end passes through as it is, whereas in a text run it turns into words.
RtfTextRecord gEscapedTitle{9, (char*)"a\\{}\xe4 \xdf\r\n"};

const WriterCase kWriterCases[] = {
    {"FontTable", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_FONTTABLE); }, "\r\n{\\fonttbl", "{\\fonttbl"},
    {"FontEntry", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_FONTENTRY, (LPARAM)&gArial); },
     "{\\f3\\fswiss Arial;}", nullptr},
    {"FontEntryUnknownFamilyInMemory", [](HWND f, WPARAM s) {
         // The file half sends nothing and answers 1 itself, so its expected text is empty. The
         // failure of the file construct has a test of its own,
         // UnknownFontFamilyFailsTheFileConstruct.
         return s == RTF_SINK_MEMORY ? Msg(f, s, RTFM_FONTENTRY, (LPARAM)&gBadFamily) : 1;
     }, "", "{\\f3\\ Arial;}"},
    {"ColourEntryAfterTable", [](HWND f, WPARAM s) {
         // The colour is a COLORREF, with red in the lowest byte: 0x336699 splits into red 0x99 =
         // 153, green 0x66 = 102 and blue 0x33 = 51. Index 0 needs no separator in front.
         RtfColorRecord c{0, 0x336699};
         return All({Msg(f, s, RTFM_COLORTABLE),
                    Msg(f, s, RTFM_COLORENTRY, (LPARAM)&c)});
     }, "\r\n{\\colortbl\\red153\\green102\\blue51;", "{\\colortbl\\red153\\green102\\blue51;"},
    {"ColourEntryThreeSkipsThree", [](HWND f, WPARAM s) {
         // The entries 0, 1 and 2 that were not sent are written as empty ones, one semicolon
         // each, so that the colour really has index 3 for a reader.
         RtfColorRecord c{3, 0x0000FF};
         return All({Msg(f, s, RTFM_COLORTABLE),
                    Msg(f, s, RTFM_COLORENTRY, (LPARAM)&c)});
     }, "\r\n{\\colortbl;;;\\red255\\green0\\blue0;", "{\\colortbl;;;\\red255\\green0\\blue0;"},
    {"SameColourTwice", [](HWND f, WPARAM s) {
         // The first entry fills up indexes 0 and 1 with semicolons. Sending index 2 again appends
         // the colour once more, with no further filling and without replacing the first.
         RtfColorRecord c{2, 0x010203};
         return All({Msg(f, s, RTFM_COLORTABLE),
                    Msg(f, s, RTFM_COLORENTRY, (LPARAM)&c),
                    Msg(f, s, RTFM_COLORENTRY, (LPARAM)&c)});
     }, "\r\n{\\colortbl;;\\red3\\green2\\blue1;\\red3\\green2\\blue1;",
     "{\\colortbl;;\\red3\\green2\\blue1;\\red3\\green2\\blue1;"},
    {"StyleEntryWithoutNumbers", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_STYLEENTRY, (LPARAM)&gNoNumbers); },
     "{ Normal}", nullptr},
    {"StyleEntry", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_STYLEENTRY, (LPARAM)&gHeading); },
     "{\\s1\\b\\i\\qc\\f2\\fs24\\sbasedon0\\snext1\\li720\\ri360 Heading}", nullptr},
    {"RevisionDate", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_REVTIM, (LPARAM)&gRevision); },
     "{\\revtim\\yr1998\\dy3\\min0}", nullptr},
    {"CreationDate", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_CREATIM, (LPARAM)&gFullDate); },
     "{\\creatim\\yr2024\\mo1\\dy2\\hr13\\min4\\sec5}", nullptr},
    {"EmptyTitle", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_TITLE, (LPARAM)&gEmptyTitle); }, "{\\title }",
     nullptr},
    {"EscapedAuthor", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_AUTHOR, (LPARAM)&gEscapedTitle); },
     "{\\author a\\\\\\{\\}\\'e4 \\'df\r\n}", "{\\author a\\\\\\{\\}\\'e4 \xdf\r\n}"},
    {"BoldRun", [](HWND f, WPARAM s) {
         RtfCharRun r = MakeRun("x", RTF_ATTR_BOLD, 2, 20);
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\b\\f2\\fs20\\up0\\dn0 x}", nullptr},
    {"AllAttributesInOrder", [](HWND f, WPARAM s) {
         RtfCharRun r = MakeRun("x", 0x7F, -1, -1, 4);
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\b\\i\\strike\\scaps\\caps\\v\\ul\\cf4\\up0\\dn0 x}", nullptr},
    {"SuperscriptRun", [](HWND f, WPARAM s) {
         // With a shift up, the file output drops the \dn0 that the memory output keeps. When both
         // shifts are 0, both sinks write the pair.
         RtfCharRun r = MakeRun("x", 0, -1, -1, -1, 6, 0);
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\up6 x}", "{\\up6\\dn0 x}"},
    {"PlainRun", [](HWND f, WPARAM s) {
         RtfCharRun r = MakeRun("x");
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\up0\\dn0 x}", nullptr},
    {"EmptyRunWithText", [](HWND f, WPARAM s) {
         RtfCharRun r = MakeRun("");
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\up0\\dn0 }", nullptr},
    {"RunEscapes", [](HWND f, WPARAM s) {
         // In the file CR LF becomes one \par, while in memory the CR gives \par and the LF a
         // \line of its own. The lone LF before y is \line in both. The space behind each word
         // ends it, so that it does not run into the text.
         RtfCharRun r = MakeRun("\\{}\xe4\r\nz\ny");
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\up0\\dn0 \\\\\\{\\}\\'e4\\par z\\line y}", "{\\up0\\dn0 \\\\\\{\\}\\'e4\\par \\line z\\line y}"},
    {"SharpS", [](HWND f, WPARAM s) {
         // The umlauts are escaped in both sinks and \xe9 passes through raw in both. The sharp s
         // differs: an escape in the file, a raw byte in memory.
         RtfCharRun r = MakeRun("\xdf\xc4\xd6\xdc\xf6\xfc\xe9");
         return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
     }, "{\\up0\\dn0 \\'df\\'c4\\'d6\\'dc\\'f6\\'fc\xe9}", "{\\up0\\dn0 \xdf\\'c4\\'d6\\'dc\\'f6\\'fc\xe9}"},
    {"RunWithTab", [](HWND f, WPARAM s) {
         RtfCharRun r = MakeRun("x");
         return Msg(f, s, RTFM_TEXTRUNTAB, (LPARAM)&r);
     }, "{\\up0\\dn0 x\\tab}", nullptr},
    {"RunWithParagraphEnd", [](HWND f, WPARAM s) {
         // The paragraph word goes inside the group of the run, behind its text. The file puts a
         // line end before it and the memory output does not.
         RtfCharRun r = MakeRun("x");
         return Msg(f, s, RTFM_TEXTRUNPAR, (LPARAM)&r);
     }, "{\\up0\\dn0 x\r\n\\par}", "{\\up0\\dn0 x\\par}"},
    {"ParagraphEndWithoutRun", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_TEXTRUNPAR, 0); }, "{\r\n\\par}",
     "{\\par}"},
    {"LineEndWithoutRun", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_TEXTRUNLINE, 0); }, "{\\line}", nullptr},
    {"HeaderLeft", [](HWND f, WPARAM s) {
         RtfCharRun r = MakeRun("x");
         return Msg(f, s, RTFM_HEADERL, (LPARAM)&r);
     }, "{\\headerl{\\up0\\dn0 x}}", nullptr},
    {"FieldParts", [](HWND f, WPARAM s) {
         // RTFM_FIELD opens a group that stays open across the next two messages, each of which
         // writes a complete inner group. RTFM_FIELDEND supplies the last brace.
         RtfCharRun n = MakeRun("NAME"), d = MakeRun("data");
         return All({Msg(f, s, RTFM_FIELD),
                    Msg(f, s, RTFM_FLDINST, (LPARAM)&n),
                    Msg(f, s, RTFM_FLDRSLT, (LPARAM)&d),
                    Msg(f, s, RTFM_FIELDEND)});
     }, "{\\field{\\*\\fldinst{\\up0\\dn0 NAME}}{\\fldrslt{\\up0\\dn0 data}}}", nullptr},
    {"Versions", [](HWND f, WPARAM s) { return All({Msg(f, s, RTFM_VERN, -1),
                    Msg(f, s, RTFM_VERSION, 70000)}); },
     "{\\vern-1}{\\version70000}", nullptr},
    {"PageSetUp", [](HWND f, WPARAM s) {
         // A negative margin is written as its unsigned 16-bit value: 65536 - 360 = 65176. A DEFF
         // of 0 is still written, as \deff0.
         return All({Msg(f, s, RTFM_PAPERW, 12240),
                    Msg(f, s, RTFM_MARGL, -360),
                    Msg(f, s, RTFM_MARGR, 40000),
                    Msg(f, s, RTFM_PGNSTART, 1),
                    Msg(f, s, RTFM_HEADERY, 720),
                    Msg(f, s, RTFM_FOOTERY, 700),
                    Msg(f, s, RTFM_DEFTAB, 708),
                    Msg(f, s, RTFM_DEFF, 0)});
     }, "\\paperw12240\\margl65176\\margr40000\\pgnstart1\\headery720\\footery700\\deftab708\\deff0",
     "\\paperw12240\\margl65176\\margr0\\pgnstart1\\headery720\\footery700\\deftab708\\deff0"},
    {"Landscape", [](HWND f, WPARAM s) { return All({Msg(f, s, RTFM_LANDSCAPE, 0x66),
                    Msg(f, s, RTFM_LANDSCAPE, 1)}); },
     "\\landscape0\\landscape", nullptr},
    {"ParagraphWords", [](HWND f, WPARAM s) {
         // 0xFF38 is the 16-bit pattern of -200 and comes out unsigned, as 65336.
         return All({Msg(f, s, RTFM_PARD),
                    Msg(f, s, RTFM_QL),
                    Msg(f, s, RTFM_LI, 720),
                    Msg(f, s, RTFM_FI, 0xFF38),
                    Msg(f, s, RTFM_SL, 360),
                    Msg(f, s, RTFM_TQDEC),
                    Msg(f, s, RTFM_TX, 1440),
                    Msg(f, s, RTFM_STYLE, 2)});
     }, "\\pard\\ql\\li720\\fi65336\\sl360\\tqdec\\tx1440\\s2", nullptr},
    {"PageBreak", [](HWND f, WPARAM s) { return Msg(f, s, RTFM_PAGE); }, "\r\n\\page", "\\page"},
    {"TableRow", [](HWND f, WPARAM s) {
         // The first cell carries a run, written as a group ahead of \cell; the second has lParam
         // 0 and gives the bare word. The file sets line ends before \trowd and \intbl.
         RtfCharRun r = MakeRun("a");
         return All({Msg(f, s, RTFM_TROWD),
                    Msg(f, s, RTFM_TRGAPH, 108),
                    Msg(f, s, RTFM_CELLX, 2000),
                    Msg(f, s, RTFM_INTBL),
                    Msg(f, s, RTFM_CELL, (LPARAM)&r),
                    Msg(f, s, RTFM_CELL, 0),
                    Msg(f, s, RTFM_ROW)});
     }, "\r\n\\trowd\\trgaph108\\cellx2000\r\n\\intbl{\\up0\\dn0 a}\\cell\\cell\\row",
     "\\trowd\\trgaph108\\cellx2000\\intbl{\\up0\\dn0 a}\\cell\\cell\\row"},
    {"FieldWidth", [](HWND f, WPARAM s) { return All({Msg(f, s, RTFM_FLDMULI),
                    Msg(f, s, RTFM_FLDWIDTH, 1440)}); },
     "\\fldmuli\\fldwidth1440", nullptr},
    {"Groups", [](HWND f, WPARAM s) {
         // RTFM_CLOSEGROUP writes one brace whether or not a group is open. Here none of these
         // groups is, so the expected text has one brace more than it opens, and the end message
         // still adds its own.
         return All({Msg(f, s, RTFM_INFO),
                    Msg(f, s, RTFM_INFOEND),
                    Msg(f, s, RTFM_STYLESHEET),
                    Msg(f, s, RTFM_STYLESHEETEND),
                    Msg(f, s, RTFM_HEADER),
                    Msg(f, s, RTFM_HEADEREND),
                    Msg(f, s, RTFM_FOOTER),
                    Msg(f, s, RTFM_FOOTEREND),
                    Msg(f, s, RTFM_CLOSEGROUP)});
     }, "\r\n{\\info}\r\n{\\stylesheet}{\\header}{\\footer}}", "{\\info}{\\stylesheet}{\\header}{\\footer}}"},
};

class RtfWriterCases : public testing::TestWithParam<WriterCase> {};

TEST_P(RtfWriterCases, ToFile)
{
    Export e = RunExport(false, {GetParam().send});
    EXPECT_EQ(e.text, std::string("{\\rtf1\\ansi") + GetParam().file + "}");
    EXPECT_EQ(e.results[0], 1);
    EXPECT_EQ(e.results[1], 1);
    EXPECT_EQ(e.endResult, 1);
    // A successful file export sends the parent no notification; success shows in the answers
    // alone.
    EXPECT_TRUE(e.notes.empty());
}

TEST_P(RtfWriterCases, ToMemory)
{
    const char* expected = GetParam().memory ? GetParam().memory : GetParam().file;
    Export e = RunExport(true, {GetParam().send});
    EXPECT_EQ(e.text, std::string("{\\rtf1\\ansi") + expected + "}");
    EXPECT_EQ(e.results[1], 1);
    EXPECT_EQ(e.endResult, 1);
    EXPECT_EQ(e.notes, (std::vector<std::string>{"BUFFERREADY"}));
    // Memory output never holds a CR or LF the document did not bring.
    if (!strchr(expected, '\r')) {
        EXPECT_EQ(e.text.find('\r'), std::string::npos);
    }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Constructs, RtfWriterCases, testing::ValuesIn(kWriterCases),
                         [](const testing::TestParamInfo<WriterCase>& i) { return std::string(i.param.name); });

// The construct stops at the family it cannot name, but the bytes before that point have gone out
// and stay in the file. The export is still closed with its brace, which then follows the lone
// backslash.
TEST(RtfWriter, UnknownFontFamilyFailsTheFileConstruct)
{
    Export e = RunExport(false, {[](HWND f, WPARAM s) { return Msg(f, s, RTFM_FONTENTRY, (LPARAM)&gBadFamily); }});
    EXPECT_EQ(e.results[1], 0);
    EXPECT_EQ(e.notes, (std::vector<std::string>{"WRITEFAILED"}));
    EXPECT_EQ(e.endResult, 1);   // the file itself took every byte
    EXPECT_EQ(e.text, "{\\rtf1\\ansi{\\f3\\}");
}

std::string HexOf(HMETAFILE mf)
{
    // The first call, with a null buffer, only asks for the size. The digits must be lower case
    // and two for each byte, since the result is compared with the writer's output character by
    // character.
    UINT n = GetMetaFileBitsEx(mf, 0, nullptr);
    std::vector<uint8_t> bits(n);
    GetMetaFileBitsEx(mf, n, bits.data());
    std::string s;
    char b[3];
    for (uint8_t c : bits) {
        snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

TEST(RtfWriter, MetafilePictureIsWrittenAsHexadecimalBits)
{
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowExtEx(dc, 20, 10, nullptr);
    Ellipse(dc, 0, 0, 20, 10);
    // Closing turns the recording into a metafile and ends the life of dc, which must not be used
    // after this.
    HMETAFILE mf = CloseMetaFile(dc);
    RtfPictureRecord p = {};
    p.metafile = mf;
    p.width = 100;
    p.height = 50;
    p.goalWidth = 1440;
    p.goalHeight = 720;
    // scaleY gives \picscaley75, while the horizontal scale, left at 0 by the initializer, gives
    // no word.
    p.scaleY = 75;
    std::string expected = "{\\rtf1\\ansi{\\pict\\wmetafile8\\picw100\\pich50\\picwgoal1440\\pichgoal720 \\picscaley75 " +
                           HexOf(mf) + "}}";
    for (bool memory : {false, true}) {
        Export e = RunExport(memory, {[&](HWND f, WPARAM s) { return Msg(f, s, RTFM_METAFILEPICT, (LPARAM)&p); }});
        EXPECT_EQ(e.text, expected);
        EXPECT_EQ(e.results[1], 1);
    }
    // The caller's metafile stays valid.
    EXPECT_GT(GetMetaFileBitsEx(mf, 0, nullptr), 0u);
    // Writing the picture does not take over the handle, so the test deletes it.
    DeleteMetaFile(mf);
}

TEST(RtfWriter, BitmapPictureReadsBackAsTheSamePixels)
{
    // A 20x10 bitmap with a pattern, written as a picture and read back.
    HDC screen = GetDC(nullptr);
    // Made from the screen's context: a fresh memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 10);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Diagonal stripes: a pixel is blue where x + y divides by 3, such as (1, 2), and red
    // elsewhere, such as (0, 1). A picture shifted by one pixel in one direction would not match.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) SetPixel(mem, x, y, (x + y) % 3 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    // A bitmap can be selected into only one device context at a time, so it is released here
    // before the writer gets it.
    SelectObject(mem, old);
    RtfPictureRecord p = {};
    p.bitmap = bmp;
    p.width = 20;
    p.height = 10;
    p.goalWidth = 300;
    p.goalHeight = 150;
    Export e = RunExport(true, {[&](HWND f, WPARAM s) { return Msg(f, s, RTFM_BITMAPPICT, (LPARAM)&p); }});
    ASSERT_EQ(e.results[1], 1);
    // Only the beginning is compared; the hexadecimal data is judged by the pixels it draws below.
    ASSERT_EQ(e.text.rfind("{\\rtf1\\ansi{\\pict\\wmetafile8\\picw20\\pich10\\picwgoal300\\pichgoal150 ", 0), 0u);

    FilterHarness h;
    h.ImportMemory(e.text);
    // This must stop the test on a mismatch, because the next lines index events[1].
    ASSERT_EQ(h.events.size(), 2u);
    ASSERT_EQ(h.events[1].code, RTFN_PICTREADY);
    EXPECT_EQ(h.events[1].pict.pictWidth, 20);
    EXPECT_EQ(h.events[1].pict.pictHeight, 10);
    HMETAFILE back = SetMetaFileBitsEx((UINT)h.events[1].bits.size(), h.events[1].bits.data());
    ASSERT_TRUE(back);
    HBITMAP target = CreateCompatibleBitmap(screen, 20, 10);
    old = SelectObject(mem, target);
    // White is neither of the two colours, so a pixel the metafile leaves undrawn counts as
    // different.
    PatBlt(mem, 0, 0, 20, 10, WHITENESS);
    PlayMetaFile(mem, back);
    int same = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) same += GetPixel(mem, x, y) == ((x + y) % 3 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    // All 20 x 10 = 200 pixels have to agree.
    EXPECT_EQ(same, 200);
    // The target has to leave the context before it can be deleted.
    SelectObject(mem, old);
    DeleteMetaFile(back);
    DeleteObject(target);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(RtfWriter, LongRunGrowsTheMemoryOutput)
{
    // One brace in the middle makes the output one byte longer than the input. The expected text
    // takes the 1500 bytes before it, the escape, and then the rest from index 1501, so a byte
    // lost or doubled while the output grows would show.
    std::string big(3000, 'q');
    big[1500] = '{';
    std::string escaped = big.substr(0, 1500) + "\\{" + big.substr(1501);
    for (bool memory : {true, false}) {
        Export e = RunExport(memory, {[&](HWND f, WPARAM s) {
            RtfCharRun r = MakeRun(big.c_str());
            return Msg(f, s, RTFM_TEXTRUN, (LPARAM)&r);
        }});
        EXPECT_EQ(e.text, "{\\rtf1\\ansi{\\up0\\dn0 " + escaped + "}}");
    }
}

// Unlike the table rows that use All, each word is a step of its own here, and no space or line
// end may come between them.
TEST(RtfWriter, ConsecutiveWordsFollowEachOther)
{
    Export e = RunExport(false, {[](HWND f, WPARAM s) { return Msg(f, s, RTFM_PARD); },
                                 [](HWND f, WPARAM s) { return Msg(f, s, RTFM_QL); },
                                 [](HWND f, WPARAM s) { return Msg(f, s, RTFM_LI, 720); }});
    EXPECT_EQ(e.text, "{\\rtf1\\ansi\\pard\\ql\\li720}");
}

TEST(RtfWriter, MemoryMessagesOutsideAnExportWriteNothing)
{
    FilterHarness h;
    RtfCharRun r = MakeRun("x");
    // Before the beginning there is no memory block, so the run is refused with 0.
    EXPECT_EQ(SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_MEMORY, (LPARAM)&r), 0);
    EXPECT_EQ(SendMessageA(h.filter, RTFM_BEGINWRITE, RTF_SINK_MEMORY, 0), 1);
    EXPECT_EQ(SendMessageA(h.filter, RTFM_ENDWRITE, RTF_SINK_MEMORY, 0), 1);
    ASSERT_TRUE(h.ready);
    // After the end the block is the parent's: nothing more goes into it.
    EXPECT_EQ(SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_MEMORY, (LPARAM)&r), 0);
    auto* p = (const char*)GlobalLock(h.ready);
    EXPECT_STREQ(p, "{\\rtf1\\ansi}");
    GlobalUnlock(h.ready);
    // The two refused runs leave no WRITEFAILED behind, in contrast to the file output in the next
    // test.
    EXPECT_TRUE(h.lines() == (std::vector<std::string>{"BUFFERREADY"}));
}

TEST(RtfWriter, FileThatCannotBeCreatedFailsTheBeginning)
{
    FilterHarness h;
    EXPECT_EQ(SendMessageA(h.filter, RTFM_BEGINWRITE, RTF_SINK_FILE, (LPARAM) "Z:\\no\\such\\folder\\x.rtf"), 0);
    RtfCharRun r = MakeRun("x");
    // The failed beginning leaves no open file, so the run fails too and sends a second
    // WRITEFAILED.
    EXPECT_EQ(SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_FILE, (LPARAM)&r), 0);
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"WRITEFAILED", "WRITEFAILED"}));
}

// A device that takes no bytes: every write to it fails.
constexpr const char* kFullDevice = "Z:\\dev\\full";

TEST(RtfWriter, WriteThatFailsInTheFinalFlushFailsTheEnd)
{
    FilterHarness h;
    ASSERT_EQ(SendMessageA(h.filter, RTFM_BEGINWRITE, RTF_SINK_FILE, (LPARAM)kFullDevice), 1);
    RtfCharRun r = MakeRun("held in the buffer");
    // The short run fits into the buffer and is answered with 1 although the device takes nothing.
    // The loss first shows at the end, so a caller has to check the answer to RTFM_ENDWRITE as
    // well.
    EXPECT_EQ(SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_FILE, (LPARAM)&r), 1);
    EXPECT_EQ(SendMessageA(h.filter, RTFM_ENDWRITE, RTF_SINK_FILE, 0), 0);
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"WRITEFAILED"}));
}

TEST(RtfWriter, WriteThatFailsPartWayFailsItsConstructAndTheEnd)
{
    FilterHarness h;
    ASSERT_EQ(SendMessageA(h.filter, RTFM_BEGINWRITE, RTF_SINK_FILE, (LPARAM)kFullDevice), 1);
    // 10000 bytes are too many to be held back, so the failure already reaches the construct that
    // sends them.
    std::string big(10000, 'w');
    RtfCharRun r = MakeRun(big.c_str());
    EXPECT_EQ(SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_FILE, (LPARAM)&r), 0);
    RtfCharRun small = MakeRun("x");
    // The answer to this run is left open, and so is the exact number of notifications. What
    // counts is that a later small run does not make the end report success.
    SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_FILE, (LPARAM)&small);
    EXPECT_EQ(SendMessageA(h.filter, RTFM_ENDWRITE, RTF_SINK_FILE, 0), 0);
    ASSERT_GE(h.lines().size(), 2u);
    EXPECT_EQ(h.lines().front(), "WRITEFAILED");
    EXPECT_EQ(h.lines().back(), "WRITEFAILED");
}

TEST(RtfWriter, MemoryOutputThatCannotGrowIsNotHandedOn)
{
    FilterHarness h;
    ASSERT_EQ(SendMessageA(h.filter, RTFM_BEGINWRITE, RTF_SINK_MEMORY, 0), 1);
    std::string big(3000, 'm');
    RtfCharRun r = MakeRun(big.c_str());
    // The switch is global, so it is on for this one message and off again before anything is
    // checked; left on, it would reach later exports.
    gRtfTestFailOutputGrowth = true;
    LRESULT run = SendMessageA(h.filter, RTFM_TEXTRUN, RTF_SINK_MEMORY, (LPARAM)&r);
    gRtfTestFailOutputGrowth = false;
    EXPECT_EQ(run, 0);
    // The end reports the earlier failure in its answer but sends no second WRITEFAILED and no
    // BUFFERREADY, so the parent never receives a block with part of the text missing.
    EXPECT_EQ(SendMessageA(h.filter, RTFM_ENDWRITE, RTF_SINK_MEMORY, 0), 0);
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"WRITEFAILED"}));
    EXPECT_EQ(h.ready, nullptr);
}

}  // namespace
