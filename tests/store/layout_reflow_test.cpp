// Fitting and reflow with word wrap: paragraphs break where greedy word wrap
// over the printer's own widths breaks them, the caret and the selection stay
// on their characters, and a second reflow of the whole document changes
// nothing.
#include "tests/store/layout_fixture.h"

namespace {

const char kParagraph[] =
    "The quick brown fox jumps over the lazy dog while seven wizards quietly vex "
    "a jovial sphinx of black quartz near the old harbour wall and twelve boxers "
    "punch the bag until the evening bell rings across the valley below them";

class LayoutReflow : public ::testing::Test {
protected:
    LayoutDoc d;
    void TearDown() override { d.Close(); }

    // Paragraph texts of the document, one entry per paragraph end.
    std::vector<std::vector<std::string>> Paragraphs() {
        std::vector<std::vector<std::string>> out(1);
        auto lines = d.Lines();
        for (uint32_t n = 0; n < lines.size(); ++n) {
            BlockRef ref{};
            TextLine l;
            EXPECT_TRUE(d.LineAt(n, &ref, &l));
            out.back().push_back(lines[n]);
            if (IsParagraphEnd(l) && n + 1 < lines.size()) out.emplace_back();
        }
        return out;
    }
    void ExpectFlagsOfWrappedParagraph(uint32_t first, uint32_t count) {
        for (uint32_t n = first; n < first + count; ++n) {
            BlockRef ref{};
            TextLine l;
            ASSERT_TRUE(d.LineAt(n, &ref, &l));
            if (n + 1 < first + count) {
                EXPECT_FALSE(l.flags & LineHardEnd) << "line " << n;
                EXPECT_TRUE(l.flags & LineContinues) << "line " << n;
            } else {
                EXPECT_TRUE(IsParagraphEnd(l)) << "line " << n;
            }
        }
    }
};

TEST_F(LayoutReflow, TypedParagraphBreaksAtThePrinterWidths) {
    // Two inches of the test printer.
    int32_t width = 0;
    d.Open(600);
    width = d.inst->textWidthPx;
    ASSERT_GT(d.printer.dpiX, 96) << "the layout must be decided at the printer's resolution";
    auto widths = d.PrinterWidths();
    std::string text = kParagraph;
    for (size_t i = 0; i < text.size(); ++i) {
        ASSERT_EQ(d.Type(text[i]), 1);
        if (i % 16 == 0) d.Check("typing");
    }
    d.Check("typed");
    auto expected = GreedyLines(text, widths, width);
    ASSERT_GT(expected.size(), 3u);
    EXPECT_EQ(d.Lines(), expected);
    ExpectFlagsOfWrappedParagraph(0, (uint32_t)expected.size());
    EXPECT_EQ(DocLineCount(d.inst), expected.size());
    // The caret follows the typed text to the end.
    EXPECT_EQ(d.inst->caretLineNumber, expected.size() - 1);
    EXPECT_EQ(d.inst->caretColumn, expected.back().size());
    EXPECT_TRUE(IsLastLine(d.inst->caretLine.block, d.inst->caretLine.offset));

    // On the screen the caret stands after the line's screen widths.
    FontRecord* rec = d.ts()->fontTable->LockRecord(d.font);
    LOGFONTA lf = rec->half[kFontScreen].lf;
    d.ts()->fontTable->UnlockRecord(d.font);
    HDC screen = GetDC(nullptr);
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(screen, f);
    INT sw[256];
    GetCharWidth32A(screen, 0, 255, sw);
    SelectObject(screen, old);
    DeleteObject(f);
    ReleaseDC(nullptr, screen);
    int32_t x = 0;
    for (unsigned char c : expected.back()) x += sw[c];
    EXPECT_EQ(d.inst->caretX, x);
}

TEST_F(LayoutReflow, ChangedParagraphIsBrokenAgain) {
    d.Open(700);
    auto widths = d.PrinterWidths();
    std::string text = kParagraph;
    d.TypeText(text);
    auto before = d.Lines();
    ASSERT_GT(before.size(), 3u);
    // A word typed into the second line pushes words down the paragraph.
    std::string word = "extraordinarily ";
    d.Caret(1, 4);
    char at = d.CaretChar();
    d.TypeText(word);
    d.Check("inserted");
    size_t offset = before[0].size() + 4;
    text.insert(offset, word);
    EXPECT_EQ(d.Lines(), GreedyLines(text, widths, 700));
    EXPECT_EQ(d.CaretChar(), at) << "the caret stays before the character it stood before";
    ExpectFlagsOfWrappedParagraph(0, (uint32_t)d.Lines().size());
}

TEST_F(LayoutReflow, WholeDocumentTwiceChangesNothingTheSecondTime) {
    d.Open(900);
    auto widths = d.PrinterWidths();
    std::vector<std::string> paragraphs = {kParagraph, "short one", std::string(kParagraph).substr(40, 120)};
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        d.TypeText(paragraphs[p]);
        if (p + 1 < paragraphs.size()) {
            ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
        }
    }
    d.Check("typed");
    struct Step {
        int32_t width;
        int32_t first;  // the first reflow's answer
    } steps[] = {{450, 1}, {450, 0}, {1300, 1}, {1300, 0}, {600, 1}};
    for (const Step& s : steps) {
        d.inst->textWidthPx = (uint16_t)s.width;
        d.inst->flagsB &= (uint16_t)~FlagB_Modified;
        auto before = d.Lines();
        EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), s.first) << s.width;
        d.Check("reflowed");
        auto paras = Paragraphs();
        ASSERT_EQ(paras.size(), paragraphs.size());
        for (size_t p = 0; p < paragraphs.size(); ++p)
            EXPECT_EQ(paras[p], GreedyLines(paragraphs[p], widths, s.width)) << "width " << s.width << " paragraph " << p;
        if (s.first == 0) {
            EXPECT_EQ(d.Lines(), before);
            EXPECT_FALSE(d.inst->flagsB & FlagB_Modified) << "a walk that changes nothing marks nothing";
        } else {
            EXPECT_TRUE(d.inst->flagsB & FlagB_Modified);
        }
        // The second reflow changes nothing, the insertion format included.
        auto after = d.Lines();
        uint8_t style = d.inst->insStyle, color = d.inst->insColor;
        uint16_t font = d.inst->insFont;
        EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 0);
        EXPECT_EQ(d.Lines(), after);
        EXPECT_EQ(d.inst->insStyle, style);
        EXPECT_EQ(d.inst->insColor, color);
        EXPECT_EQ(d.inst->insFont, font);
    }
}

TEST_F(LayoutReflow, CaretAndSelectionStayOnTheirCharacters) {
    d.Open(1200);
    d.TypeText(kParagraph);
    auto lines = d.Lines();
    ASSERT_GT(lines.size(), 2u);
    // Caret inside the second line, selection from the first line into the second.
    d.Caret(1, 5);
    char caretChar = d.CaretChar();
    SelRange& r = d.sel()->first;
    r.anchorLine = 0;
    r.anchorColumn = 3;
    r.caretLine = 1;
    r.caretColumn = 5;
    d.inst->flagsB |= FlagB_Selection;
    auto charAt = [&](uint32_t line, uint16_t column) {
        auto ls = d.Lines();
        return line < ls.size() && column < ls[line].size() ? ls[line][column] : '?';
    };
    char anchorChar = charAt(0, 3);
    // Narrow: the selection's paragraph is fitted again.
    d.inst->textWidthPx = 500;
    EXPECT_EQ(ReflowSelection(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr), 1);
    d.Check("narrowed");
    EXPECT_EQ(d.CaretChar(), caretChar);
    EXPECT_EQ(charAt(r.anchorLine, r.anchorColumn), anchorChar);
    EXPECT_EQ(charAt(r.caretLine, r.caretColumn), caretChar);
    // Wider again: text is pulled back and both stay where they were.
    d.inst->textWidthPx = 1800;
    EXPECT_EQ(ReflowSelection(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr), 1);
    d.Check("widened");
    EXPECT_EQ(d.CaretChar(), caretChar);
    EXPECT_EQ(charAt(r.anchorLine, r.anchorColumn), anchorChar);
    EXPECT_EQ(charAt(r.caretLine, r.caretColumn), caretChar);
}

TEST_F(LayoutReflow, WordWiderThanTheLineIsCut) {
    d.Open(300);
    auto widths = d.PrinterWidths();
    std::string word(60, 'm');
    d.TypeText(word);
    d.Check("cut");
    auto lines = d.Lines();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(d.Joined(), word);
    for (size_t i = 0; i < lines.size(); ++i) {
        int w = 0;
        for (unsigned char c : lines[i]) w += widths[c];
        // Every piece stays below the width; every piece but the last is full.
        EXPECT_LT(w, 300) << i;
        if (i + 1 < lines.size()) {
            EXPECT_GE(w + widths['m'], 300) << i;
        }
    }
    // A cut line does not continue at a break position.
    BlockRef ref{};
    TextLine l;
    ASSERT_TRUE(d.LineAt(0, &ref, &l));
    EXPECT_FALSE(l.flags & LineContinues);
    EXPECT_FALSE(l.flags & LineHardEnd);

    // Wider: the cut pieces are pulled back together, each line full again.
    d.inst->textWidthPx = 700;
    EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 1);
    d.Check("widened");
    lines = d.Lines();
    EXPECT_EQ(d.Joined(), word);
    for (size_t i = 0; i < lines.size(); ++i) {
        int w = 0;
        for (unsigned char c : lines[i]) w += widths[c];
        EXPECT_LT(w, 700) << i;
        if (i + 1 < lines.size()) {
            EXPECT_GE(w + widths['m'], 700) << i;
        }
    }
    EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 0);
}

TEST_F(LayoutReflow, OverflowingLastLineKeepsTheCaretInItsHead) {
    d.Open(800);
    auto widths = d.PrinterWidths();
    // The paragraph typed without wrap stays one line: the permanent last line.
    d.inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    d.TypeText(kParagraph);
    ASSERT_EQ(d.Lines().size(), 1u);
    d.Caret(0, 2);
    char at = d.CaretChar();
    d.inst->flagsA |= FlagA_WordWrap;
    EXPECT_EQ(ReflowLines(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1), 1);
    d.Check("wrapped");
    EXPECT_EQ(d.Lines(), GreedyLines(kParagraph, widths, 800));
    // The head went to a new line before the last line; the caret went with it.
    EXPECT_EQ(d.inst->caretLineNumber, 0u);
    EXPECT_EQ(d.inst->caretColumn, 2);
    EXPECT_FALSE(IsLastLine(d.inst->caretLine.block, d.inst->caretLine.offset));
    EXPECT_EQ(d.CaretChar(), at);
    BlockRef ref{};
    TextLine l;
    ASSERT_TRUE(d.LineAt((uint32_t)d.Lines().size() - 1, &ref, &l));
    EXPECT_TRUE(IsLastLine(ref.block, ref.offset));
}

TEST_F(LayoutReflow, LineBreakStopsTheWalkWithoutTheWholeParagraphFlag) {
    d.Open(60000);
    auto widths = d.PrinterWidths();
    // Two lines of one paragraph, joined by a line break, typed without wrap.
    d.inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    d.TypeText(kParagraph);
    ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 0), 1);
    d.TypeText(kParagraph);
    d.inst->flagsA |= FlagA_WordWrap;
    d.inst->textWidthPx = 700;
    d.Caret(0, 0);
    EXPECT_EQ(ReflowLines(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 1);
    auto head = GreedyLines(kParagraph, widths, 700);
    auto lines = d.Lines();
    ASSERT_EQ(lines.size(), head.size() + 1) << "the line after the break is left as it was";
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), head);
    // With the flag the walk goes on to the paragraph's end.
    EXPECT_EQ(ReflowLines(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1), 1);
    d.Check("whole paragraph");
    EXPECT_EQ(d.Lines().size(), 2 * head.size());
}

// Random edits at random places, each followed by the checks: the document
// stays sound, every paragraph is broken where greedy word wrap breaks it,
// the caret stays after the character just typed, and a whole reflow changes
// nothing.  Words stay shorter than the narrowest width, so no word is cut.
TEST_F(LayoutReflow, RandomEditsKeepEveryParagraphWrapped) {
    d.Open(650);
    auto widths = d.PrinterWidths();
    std::vector<std::string> model = {""};
    const size_t kLongestWord = 8;
    uint32_t seed = getenv("KV_LAYOUT_SEED") ? (uint32_t)atoi(getenv("KV_LAYOUT_SEED")) : 2024;
    int steps = getenv("KV_LAYOUT_STEPS") ? atoi(getenv("KV_LAYOUT_STEPS")) : 400;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 16) & 0x7FFF) % n;
    };
    auto paragraphOf = [&](uint32_t line, uint16_t column, size_t* para, size_t* offset) {
        auto lines = d.Lines();
        size_t p = 0, off = 0;
        for (uint32_t n = 0; n < line; ++n) {
            BlockRef ref{};
            TextLine l;
            d.LineAt(n, &ref, &l);
            if (IsParagraphEnd(l)) {
                ++p;
                off = 0;
            } else {
                off += lines[n].size();
            }
        }
        *para = p;
        *offset = off + column;
    };
    int32_t width = 650;
    for (int step = 0; step < steps; ++step) {
        auto lines = d.Lines();
        uint32_t line = rnd((uint32_t)lines.size());
        uint16_t column = (uint16_t)rnd((uint32_t)lines[line].size() + 1);
        size_t para, offset;
        paragraphOf(line, column, &para, &offset);
        ASSERT_LT(para, model.size());
        std::string& text = model[para];
        bool letterBefore = offset > 0 && text[offset - 1] != ' ';
        bool letterAfter = offset < text.size() && text[offset] != ' ';
        uint32_t what = rnd(20);
        d.Caret(line, column);
        if (what == 0 && letterBefore && letterAfter) {
            ASSERT_EQ(TextSplitLine(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 1, 1, 1, 1), 1);
            std::string tail = text.substr(offset);
            text.resize(offset);
            model.insert(model.begin() + (long)para + 1, tail);
        } else if (what < 5 && letterBefore && letterAfter) {
            ASSERT_EQ(d.Type(' '), 1);
            text.insert(offset, " ");
            EXPECT_EQ(d.CaretChar(), text[offset + 1]) << "step " << step;
        } else if (what == 5) {
            width = 450 + (int32_t)rnd(900);
            d.inst->textWidthPx = (uint16_t)width;
            ASSERT_NE(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), -1);
        } else {
            size_t from = offset, to = offset;
            while (from > 0 && text[from - 1] != ' ') --from;
            while (to < text.size() && text[to] != ' ') ++to;
            if (to - from >= kLongestWord) continue;
            char c = (char)('a' + rnd(26));
            ASSERT_EQ(d.Type(c), 1);
            text.insert(offset, 1, c);
            if (offset + 1 < text.size()) {
                EXPECT_EQ(d.CaretChar(), text[offset + 1]) << "step " << step;
            }
        }
        PoolCacheRelease(d.ts(), d.heap());
        std::string reason;
        ASSERT_TRUE(CheckInstanceConsistency(d.inst, &reason)) << "step " << step << ": " << reason;
        auto paras = Paragraphs();
        ASSERT_EQ(paras.size(), model.size()) << "step " << step;
        for (size_t p = 0; p < model.size(); ++p)
            ASSERT_EQ(paras[p], GreedyLines(model[p], widths, width))
                << "step " << step << " paragraph " << p << " edit " << what << " at " << line << "," << column
                << " width " << width;
        ASSERT_EQ(DocLineCount(d.inst), d.Lines().size());
    }
    auto before = d.Lines();
    EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 0);
    EXPECT_EQ(d.Lines(), before);
}

TEST_F(LayoutReflow, TinyWidthsKeepOneCharacterALine) {
    d.Open(800);
    const std::string text = "ab cd efg";
    d.TypeText(text);
    for (int32_t width : {0, 1, 5}) {
        d.inst->textWidthPx = (uint16_t)width;
        EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 1) << width;
        d.Check("tiny width");
        EXPECT_EQ(d.Joined(), text);
        auto lines = d.Lines();
        // At most one character and its trailing blank on a line.
        for (auto& l : lines) EXPECT_LE(l.size(), 2u) << width;
        EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 0) << width;
        d.inst->textWidthPx = 800;
        EXPECT_EQ(ReflowAll(d.window, d.ts(), d.inst, d.heap(), d.sel(), nullptr, 0), 1);
        EXPECT_EQ(d.Lines(), std::vector<std::string>({text}));
    }
}

}  // namespace
