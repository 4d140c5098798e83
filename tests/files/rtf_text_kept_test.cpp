// Every text byte of a document reaches the parent as text, with the format
// in force: text written directly after a control word (no space between),
// after words whose action has no use for text, after the document's own
// "\rtf" word, after an opening brace, after a semicolon in the body, and a
// single space after a closing brace. Read from memory and from a file.
#include "tests/files/rtf_test_util.h"

namespace {

using Lines = std::vector<std::string>;

struct KeptCase {
    const char* name;
    const char* rtf;
    Lines expected;
};

const KeptCase kKeptCases[] = {
    // The document's first word.
    {"AfterTheRtfWord", "{\\rtf1 Hello}", {"TEXT:00:Hello"}},
    {"EscapeAfterTheRtfWord", "{\\rtf1\\'c9xito}", {"TEXT:00:\xc9xito"}},
    // Escapes directly after a word: the escape ends the word.
    {"HexEscapeAfterAWord", "{\\rtf1\\b\\'e9t\\'e9\\b0\\'e0}", {"TEXT:02:\xe9t\xe9", "TEXT:00:\xe0"}},
    {"HexEscapeAfterAWordWithANumber", "{\\rtf1\\plain\\fs20\\'e1 x}", {"TEXT:00:\xe1 x"}},
    {"OtherEscapesAfterAWord", "{\\rtf1\\b\\{x\\}\\b0\\\\y\\i\\~z}",
     {"TEXT:02:{x}", "TEXT:00:\\y", "TEXT:01: z"}},
    {"EscapeOfADigitIsNotTheWordsNumber", "{\\rtf1\\b\\'30}", {"TEXT:02:0"}},
    // Punctuation directly after a word's number, or after its letters (the
    // word is then unknown, its text still reported).
    {"PunctuationAfterAWord", "{\\rtf1\\b Total\\b0, del\\i.}", {"TEXT:02:Total", "TEXT:00:, del", "TEXT:00:."}},
    {"SignWithoutNumber", "{\\rtf1\\b-x}", {"TEXT:02:x"}},
    {"ReplacementCharacterOfAnUnknownWord", "{\\rtf1\\plain a\\u233?b c\\u8364\\'80}",
     {"TEXT:00:a", "TEXT:00:?b c", "TEXT:00:\x80"}},
    {"AfterAnUnknownSymbol", "{\\rtf1\\plain a\\_b}", {"TEXT:00:a", "TEXT:00:b"}},
    // Words whose action has no use for the text after them.
    {"AfterPageWords", "{\\rtf1\\margr1500 x\\paperw12000 y\\deftab720\\'e9}",
     {"MARGR=1500", "TEXT:00:x", "PAPERW=12000", "TEXT:00:y", "DEFTAB=720", "TEXT:00:\xe9"}},
    {"AfterTheDefaultFont", "{\\rtf1\\deff0 Hola}", {"DEFF=0", "TEXT:00:Hola"}},
    {"AfterTableWords", "{\\rtf1\\trowd\\cellx2000 a\\row b\\tqr c}",
     {"TROWD", "CELLX=2000", "TEXT:00:a", "ROW", "TEXT:00:b", "TQR", "TEXT:00:c"}},
    {"AfterAStyleNumberInTheBody", "{\\rtf1\\pard\\s1 Title}", {"SL=0", "QL", "PARD", "TEXT:00:Title"}},
    {"AfterParagraphAndTab", "{\\rtf1\\plain a\\par\\'e9\\tab\\'e8\\tab\\{}",
     {"TEXT:00:a", "PAR", "TEXT:00:\xe9", "TAB", "TEXT:00:\xe8", "TAB", "TEXT:00:{"}},
    {"AfterLineAndPage", "{\\rtf1\\plain a\\line\\'e9\\page\\'e8}",
     {"TEXT:00:a", "LINE", "TEXT:00:\xe9", "PAGE", "TEXT:00:\xe8"}},
    // Header and footer text written right after their word.
    {"AfterTheHeaderWord", "{\\rtf1{\\header Cabecera\\par}{\\footer Pie}x}",
     {"HEADER", "TEXT:00:Cabecera", "PAR", "TEXT:00:", "HEADEREND:", "FOOTER", "TEXT:00:Pie", "FOOTEREND:Pie",
      "TEXT:00:x"}},
    {"AfterTheParagraphNumberWord", "{\\rtf1{\\pntext 1.\\tab}{\\pntext\\f1\\'b7\\tab}\\plain x}",
     {"PNTEXT", "TEXT:00:1.", "TAB", "PNTEXTEND", "PNTEXT", "TEXT:00:\xb7", "TAB", "PNTEXTEND", "TEXT:00:x"}},
    // Braces and semicolons.
    {"SingleSpaceBetweenGroups", "{\\rtf1{\\b bold} {\\i it}}", {"TEXT:02:bold", "TEXT:00: ", "TEXT:01:it"}},
    {"SemicolonAfterAGroup", "{\\rtf1{\\i Nota}; ver}", {"TEXT:01:Nota", "TEXT:00:; ver"}},
    {"SemicolonAfterAWord", "{\\rtf1\\plain a\\b;b}", {"TEXT:00:a", "TEXT:02:;b"}},
    {"TextAfterAnOpeningBrace", "{\\rtf1\\plain{abc}d{\\'e9}}", {"TEXT:00:abc", "TEXT:00:d", "TEXT:00:\xe9"}},
    {"FieldPartsInInnerGroups", "{\\rtf1{\\field{\\*\\fldinst {NAME}}{\\fldrslt {data}}}}",
     {"FIELD", "IGNOREDEST", "FLDINST", "TEXT:00:NAME", "IGNOREDESTEND", "FLDINSTEND:", "FLDRSLT", "TEXT:00:data",
      "FLDRSLTEND:", "FIELDEND"}},
    // Line ends are not text: between groups, after braces, after words.
    {"LineEndsBetweenGroupsAreNotText", "{\\rtf1{\\b x}\r\n{\\i y}\r\n\r\nz\\par\r\n}",
     {"TEXT:02:x", "TEXT:01:y", "TEXT:00:z", "PAR", "TEXT:00:"}},
    {"LineEndAfterAnOpeningBrace", "{\\rtf1{\r\n\\b x}}", {"TEXT:02:x"}},
    // In the font table the text after an inner group of an entry is its name.
    {"FontNameAfterAnInnerGroup",
     "{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 0202}Times;} {\\f1\\fswiss{\\*\\panose 0203}Arial{\\*\\falt Helv};}}x}",
     {"FONTTABLE", "IGNOREDEST", "IGNOREDESTEND", "FONTENTRY:0,3,Times", "IGNOREDEST", "IGNOREDESTEND",
      "FONTENTRY:1,1,Arial", "IGNOREDEST", "IGNOREDESTEND", "FONTTABLEEND", "TEXT:00:x"}},
    // Semicolons outside text destinations are still separators.
    {"SemicolonsOfTheColourTable", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}x}",
     {"COLORTABLE", "COLORENTRY:1,0000ff", "COLORTABLEEND", "TEXT:00:x"}},
    // A typical opening of a document written by a word processor.
    {"TypicalOpening",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\plain\\f0\\fs24 "
     "Texto \\'e1\\'e9 final.\\par}",
     {"DEFF=0", "FONTTABLE", "FONTENTRY:0,3,Times New Roman;", "FONTTABLEEND", "SL=0", "QL", "PARD",
      "TEXT:00:Texto \xe1\xe9 final.", "PAR", "TEXT:00:"}},
};

class RtfTextKept : public testing::TestWithParam<KeptCase> {};

TEST_P(RtfTextKept, FromMemory)
{
    FilterHarness h;
    ASSERT_TRUE(h.filter);
    EXPECT_EQ(h.ImportMemory(GetParam().rtf), 0);
    EXPECT_EQ(h.lines(), GetParam().expected);
}

TEST_P(RtfTextKept, FromFile)
{
    FilterHarness h;
    TempFile f("kvkept.rtf", GetParam().rtf);
    EXPECT_EQ(h.ImportFile(f.path), 0);
    EXPECT_EQ(h.lines(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfTextKept, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

// The notifications as the document they describe: text, tabs as TAB bytes,
// paragraph ends as LF, page breaks as FF, header and footer groups marked.
std::string Flatten(const std::vector<RtfEvent>& events)
{
    std::string out;
    int ignored = 0;   // inside "\*" groups the parent skips what it is told
    for (const RtfEvent& e : events) {
        if (e.code == RTFN_IGNOREDEST) ++ignored;
        if (e.code == RTFN_IGNOREDESTEND && ignored) --ignored;
        if (ignored) continue;
        switch (e.code) {
        case RTFN_TEXT: {
            size_t colon = e.line.find(':', 5);   // "TEXT:xx:" then the text
            out += e.line.substr(colon + 1);
            break;
        }
        case RTFN_TAB: out += '\t'; break;
        case RTFN_PAR: out += '\n'; break;
        case RTFN_PAGE: out += '\f'; break;
        case RTFN_HEADER: out += "[H:"; break;
        case RTFN_FOOTER: out += "[F:"; break;
        case RTFN_HEADEREND: case RTFN_FOOTEREND: out += "]"; break;
        default: break;
        }
    }
    return out;
}

TEST(RtfTextKept, BundledSampleGivesAllItsText)
{
    const std::string path = SourceFolder("samples/sample.rtf");
    const std::string expected =
        "[H:Informe trimestral  Departamento de ventas\n]"
        "[F:P\xe1gina de muestra del control de texto\n]"
        "Informe trimestral\n"
        "Este documento de muestra tiene varias fuentes, una cabecera, un pie de p\xe1gina, tabulaciones y un "
        "salto de p\xe1gina. El texto se ajusta al ancho de la p\xe1gina y se puede editar.\n"
        "Las cifras se muestran en columnas alineadas con tabulaciones:\n"
        "Regi\xf3n\tUnidades\tImporte\n"
        "Norte\t1.204\t18.560,25\n"
        "Sur\t873\t9.120,50\n"
        "Este\t2.015\t31.402,00\n"
        "Total del trimestre: 59.082,75 euros.\n"
        "\f"
        "Segunda p\xe1gina. Un p\xe1rrafo justificado con sangr\xed" "a: el control mide las l\xedneas en p\xedxeles "
        "de la impresora y las muestra en p\xedxeles de la pantalla, de modo que lo que se imprime coincide con lo "
        "que se ve.\n"
        "Sangr\xed" "a izquierda y derecha de media pulgada, interlineado de l\xednea y media.\n";
    FilterHarness file;
    ASSERT_EQ(file.ImportFile(path), 0) << path;
    EXPECT_EQ(Flatten(file.events), expected);
    // The same text from memory.
    FilterHarness memory;
    std::string bytes = TempFile::ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    memory.ImportMemory(bytes);
    EXPECT_EQ(Flatten(memory.events), expected);
}

// A file with LF and CR line ends (as written on other systems): each line
// end after a word ends the word, and nothing of the text is lost.
TEST(RtfTextKept, FileWithLfAndCrLineEnds)
{
    const std::string path = SourceFolder("tests/data/rtf/pass/text_after_words.rtf");
    FilterHarness h;
    ASSERT_EQ(h.ImportFile(path), 0) << path;
    EXPECT_EQ(Flatten(h.events), "\xc9xito, dijo.\nSegunda l\xed" "nea\t\xe9\nTercera cursiva negrita; fin.\n");
}

// The opening of a document as a word processor writes it: many words the
// reader does not know, ignored groups, runs in groups of their own.
TEST(RtfTextKept, WordProcessorDocument)
{
    const std::string rtf =
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\\deflang3082"
        "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 \\fs24\\lang3082 \\snext0 Normal;}"
        "{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}}\r\n"
        "{\\*\\rsidtbl \\rsid1\\rsid2}{\\*\\generator Procesador de textos 11.0;}{\\info{\\title T}{\\author A}}\r\n"
        "\\paperw11906\\paperh16838\\margl1701\\margr1701\\margt1417\\margb1417\\gutter0\\ltrsect \r\n"
        "\\widowctrl\\ftnbj\\aenddoc\\rsidroot1 \\fet0{\\*\\wgrffmtfilter 013f}\\ltrpar \\sectd \\headery708\\footery708"
        "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\r\n"
        "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 \\fs24\\lang3082 "
        "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1 Hola mundo, \\'e1rbol.}{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
        "\\b\\insrsid1 \\'c9xito}{\\ltrch\\fcs0 \\insrsid1 \\par }}";
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        FilterHarness h;
        TempFile f("kvword.rtf", rtf);
        EXPECT_EQ(fromFile ? h.ImportFile(f.path) : h.ImportMemory(rtf), 0);
        // The name after the panose group names the font; it is no text.
        Lines fonts;
        for (const RtfEvent& e : h.events)
            if (e.code == RTFN_FONTENTRY) fonts.push_back(e.line);
        EXPECT_EQ(fonts, (Lines{"FONTENTRY:0,3,Times New Roman;"}));
        EXPECT_EQ(Flatten(h.events), "Hola mundo, \xe1rbol.\xc9xito\n");
    }
}

// Text after a brace is not cut like a control word: all of it arrives.
TEST(RtfTextKept, LongTextAfterABraceIsWhole)
{
    const std::string tail(3000, 'y');
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        FilterHarness h;
        std::string rtf = "{\\rtf1{\\b x}" + tail + "{" + tail + "}}";
        TempFile f("kvlong.rtf", rtf);
        EXPECT_EQ(fromFile ? h.ImportFile(f.path) : h.ImportMemory(rtf), 0);
        EXPECT_EQ(h.lines(), (Lines{"TEXT:02:x", "TEXT:00:" + tail, "TEXT:00:" + tail}));
    }
}

}  // namespace
