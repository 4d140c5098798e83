// Tab stops and indents through the editor's messages: the paragraphs a
// selection reaches, adding, removing and moving stops and indents, the
// format block, the default tab width, and where the stops put the text.
#include "tests/commands/para_fixture.h"
#include "commands/para_tabs.h"
#include "files/rtf_import.h"
#include "store/lx_notify_codes.h"
#include "store/line_nav.h"
#include "store/tab_stops.h"

namespace {

constexpr int32_t kInch = 2540;  // document units

class ParaTabs : public ParaEditor {};

// Which paragraphs a selection hands over: the caret paragraph always, the
// others by where the anchor stands.
TEST_F(ParaTabs, AddedStopReachesTheParagraphsTheSelectionTouches) {
    struct Case {
        const char* name;
        uint32_t ac, al, cc, cl;
        std::vector<int> changed;
    } cases[] = {
        {"AnchorBeforeTheCaret", 1, 0, 1, 2, {0, 1, 2}},
        {"AnchorAtColumn0AfterTheCaret", 0, 2, 1, 0, {0, 1}},
        {"AnchorAtColumn1OfAOneLineParagraph", 1, 2, 1, 0, {0, 1}},
        {"AnchorOnTheLastLine", 0, 3, 1, 0, {0, 1, 2, 3}},
        {"AnchorOnTheLineAboveTheCaret", 1, 1, 1, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordWrap(false);
        SetText("p0\r\np1\r\np2\r\np3");
        Select(c.ac, c.al, c.cc, c.cl);
        int32_t p = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch);
        ASSERT_NE(kMarkerRefused, p);
        EXPECT_EQ(kvconv::UnitsToPixels(kInch, Printer().dpiX, kInch), p);
        for (int line = 0; line < 4; ++line) {
            bool expected = std::find(c.changed.begin(), c.changed.end(), line) != c.changed.end();
            std::vector<TabMarker> f = FormatAt(line);
            EXPECT_EQ(expected ? std::vector<int32_t>{p} : std::vector<int32_t>{}, Positions(f, TabLeft))
                << "paragraph " << line;
        }
        ExpectSound(editor);
    }
}

// A stop where one already is is refused and the ruler data still go out;
// a first-line indent may share the left indent's place.
TEST_F(ParaTabs, MarkerAlreadyPresentIsRefusedAndAnnounced) {
    SetText("one line");
    int32_t p = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabRight, kInch);
    ASSERT_NE(kMarkerRefused, p);
    EXPECT_EQ(1u, Count(LXN_RULERDATA));
    parent.clear();
    EXPECT_EQ(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch));
    EXPECT_EQ(1u, Count(LXN_RULERDATA)) << "the bar takes its marker back";
    std::vector<TabMarker> f = Format();
    EXPECT_EQ(std::vector<int32_t>{p}, Positions(f, TabRight));
    EXPECT_TRUE(Positions(f, TabLeft).empty());
    EXPECT_NE(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabIndentLeft, kInch / 2));
    EXPECT_NE(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabIndentFirst, kInch / 2));
    f = Format();
    EXPECT_EQ(Positions(f, TabIndentLeft), Positions(f, TabIndentFirst));
    // Positions come back in order.
    for (size_t i = 1; i < f.size(); ++i) EXPECT_LE(f[i - 1].position, f[i].position);
}

// Without a list the block holds the three indents at their defaults; after
// the last stop is removed the paragraph has no list again, on every line.
TEST_F(ParaTabs, RemovingTheLastStopFreesTheParagraphsList) {
    std::vector<TabMarker> f = Format();
    ASSERT_EQ(3u, f.size());
    EXPECT_EQ(TabIndentLeft, f[0].kind);
    EXPECT_EQ(0, f[0].position);
    EXPECT_EQ(TabIndentFirst, f[1].kind);
    EXPECT_EQ(0, f[1].position);
    EXPECT_EQ(TabIndentRight, f[2].kind);
    EXPECT_EQ((int32_t)CheckedSend(editor, LX_GETTEXTWIDTH, 0, 0), f[2].positionUnits);

    WordWrap(true);
    SetText(std::string(60, 'w') + " " + std::string(200, 'x') + " end");
    ASSERT_GE(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 3);
    Goto(0, 1);
    int32_t a = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch / 4);
    int32_t b = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabCentre, kInch / 2);
    ASSERT_NE(kMarkerRefused, a);
    ASSERT_NE(kMarkerRefused, b);
    EXPECT_EQ(0, CheckedSend(editor, LX_REMOVETABSTOP, 0, a + 1)) << "no stop there";
    EXPECT_EQ(1, CheckedSend(editor, LX_REMOVETABSTOP, 0, a));
    EXPECT_EQ(std::vector<int32_t>{b}, Positions(FormatAt(0), TabCentre)) << "the paragraph's lines share it";
    EXPECT_EQ(1, CheckedSend(editor, LX_REMOVETABSTOP, 0, b));
    EXPECT_EQ(3u, FormatAt(2).size());
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    BlockRef at = FirstLineRef(ts, inst.get(), inst->heap);
    for (int guard = 0; guard < 100; ++guard) {
        const TextLine* l = LineCacheGet(ts, inst->heap, inst.get(), at.block, at.offset);
        ASSERT_TRUE(l);
        EXPECT_FALSE(l->flags & LineHasRuler) << "line " << guard;
        if (at.block == 0 && at.offset == 0) break;
        at = BlockRef{l->nextBlock, l->nextOffset};
    }
    std::string reason;
    EXPECT_TRUE(CheckInstanceConsistency(inst.get(), &reason)) << reason;
}

// Moving stops: a counted stop never passes another counted stop to the
// left, but may to the right; an ordinary stop moves anywhere.
TEST_F(ParaTabs, MovingStopsKeepsCountedStopsInOrder) {
    SetText("a\tb\tc");
    int32_t l1 = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabLeft, 3 * kInch / 2);
    int32_t c1 = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabCounted, kInch / 2);
    int32_t c2 = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabCounted, kInch);
    // Once counted stops are there, a plain stop needs a column to go in.
    EXPECT_EQ(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabLeft, 2 * kInch));
    ASSERT_NE(kMarkerRefused, c1);
    ASSERT_NE(kMarkerRefused, c2);
    ASSERT_NE(kMarkerRefused, l1);
    TabMoveRecord left = {kInch / 4, c2};
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVETABSTOP, 0, (LPARAM)&left));
    EXPECT_EQ(0, left.newPosition);
    EXPECT_EQ(0, left.oldPosition);
    EXPECT_EQ((std::vector<int32_t>{c1, c2}), Positions(Format(), TabCounted));
    TabMoveRecord right = {5 * kInch / 4, c1};
    EXPECT_EQ(1, CheckedSend(editor, LX_MOVETABSTOP, 0, (LPARAM)&right));
    int32_t moved = kvconv::UnitsToPixels(5 * kInch / 4, Printer().dpiX, kInch);
    EXPECT_EQ(moved, right.newPosition);
    EXPECT_EQ(0, right.oldPosition);
    EXPECT_EQ((std::vector<int32_t>{c2, moved}), Positions(Format(), TabCounted));
    TabMoveRecord plain = {kInch / 8, l1};
    EXPECT_EQ(1, CheckedSend(editor, LX_MOVETABSTOP, 0, (LPARAM)&plain));
    std::vector<TabMarker> f = Format();
    EXPECT_EQ(std::vector<int32_t>{plain.newPosition}, Positions(f, TabLeft));
    for (size_t i = 1; i < f.size(); ++i) EXPECT_LE(f[i - 1].position, f[i].position);
    TabMoveRecord none = {kInch, 12345};
    EXPECT_EQ(0, CheckedSend(editor, LX_MOVETABSTOP, 0, (LPARAM)&none));
    EXPECT_EQ(0, none.newPosition);
}

// Indents: a paragraph without them gets all three; moving the left indent
// carries the first-line indent by the same distance.
TEST_F(ParaTabs, MovingTheLeftIndentCarriesTheFirstLineIndent) {
    SetText("indented text");
    const int32_t dpi = Printer().dpiX;
    const int32_t x0 = CaretXAt(0, 0);
    IndentMoveRecord r = {kInch / 2, -1, -1, TabIndentFirst};
    ASSERT_EQ(1, CheckedSend(editor, LX_MOVEINDENT, 0, (LPARAM)&r));
    int32_t first = kvconv::UnitsToPixels(kInch / 2, dpi, kInch);
    EXPECT_EQ(first, r.oldPosition);
    EXPECT_EQ(first, r.firstLine);
    std::vector<TabMarker> f = Format();
    EXPECT_EQ(std::vector<int32_t>{first}, Positions(f, TabIndentFirst));
    EXPECT_EQ(std::vector<int32_t>{0}, Positions(f, TabIndentLeft));
    ASSERT_EQ(1u, Positions(f, TabIndentRight).size());
    IndentMoveRecord left = {200, -1, -1, TabIndentLeft};
    ASSERT_EQ(1, CheckedSend(editor, LX_MOVEINDENT, 0, (LPARAM)&left));
    f = Format();
    int32_t firstUnits = -1;
    for (const TabMarker& m : f)
        if (m.kind == TabIndentFirst) firstUnits = m.positionUnits;
    EXPECT_EQ(kInch / 2 + 200, firstUnits);
    EXPECT_EQ(kvconv::UnitsToPixels(kInch / 2 + 200, dpi, kInch), left.firstLine);
    EXPECT_EQ(std::vector<int32_t>{kvconv::UnitsToPixels(200, dpi, kInch)}, Positions(f, TabIndentLeft));
    // The line now starts at its first-line indent.
    EXPECT_EQ(x0 + Screen(kvconv::UnitsToPixels(kInch / 2 + 200, dpi, kInch)), CaretXAt(0, 0));
}

}  // namespace

namespace {

class TabPlacement : public ParaEditor {};

// Each kind of stop puts the text after the tab where its rule says, in the
// caret's screen positions: a left stop starts the text there, a right stop
// ends it there, a centre stop centres it, a decimal stop puts the point (or
// the end of the last digit) there and acts as a right stop without digits.
TEST_F(TabPlacement, StopsPlaceTheFollowingText) {
    struct Case {
        const char* name;
        uint8_t kind;
        const char* after;  // the text after the tab
        int mode;           // 0 start at the stop, 1 end at it, 2 centred, 3 the column `at` at it
        uint32_t at;        // column within `after`
    } cases[] = {
        {"Left", TabLeft, "word", 0, 0},
        {"Right", TabRight, "word", 1, 0},
        {"Centre", TabCentre, "wider", 2, 0},
        {"DecimalPoint", TabDecimal, "12.5", 3, 2},
        {"DecimalWithoutPoint", TabDecimal, "125", 3, 3},
        {"DecimalLettersOnly", TabDecimal, "abc", 1, 0},
        {"Counted", TabCounted, "word", 0, 0},
    };
    WordWrap(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string after = c.after;
        SetText("a\t" + after);
        int32_t p = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, c.kind, 2 * kInch);
        ASSERT_NE(kMarkerRefused, p);
        const int32_t x0 = CaretXAt(0, 0);
        const int32_t start = CaretXAt(2, 0) - x0;
        const int32_t end = CaretXAt(2 + (uint32_t)after.size(), 0) - x0;
        const int32_t stop = Screen(p);
        switch (c.mode) {
        case 0: EXPECT_EQ(stop, start); break;
        case 1: EXPECT_EQ(stop, end); break;
        case 2: EXPECT_EQ(stop, start + (end - start) / 2); break;
        case 3: EXPECT_EQ(stop, CaretXAt(2 + c.at, 0) - x0); break;
        }
        EXPECT_GT(start, CaretXAt(1, 0) - x0) << "the tab has a width";
    }
}

// A right stop whose text does not fit before it leaves the tab no width;
// without stops the default width applies, counted from the line's start.
TEST_F(TabPlacement, NarrowRightStopAndDefaultStops) {
    WordWrap(false);
    SetText("abc\t" + std::string(40, 'm'));
    const int32_t x0 = CaretXAt(0, 0);
    const int32_t tabStart = CaretXAt(3, 0);
    int32_t def = (int32_t)CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0);
    int32_t defPx = kvconv::UnitsToPixels(def, Printer().dpiX, kInch);
    int32_t expected = ((tabStart - x0) / Screen(defPx) + 1) * Screen(defPx);
    EXPECT_EQ(expected, CaretXAt(4, 0) - x0) << "the default stop";
    ASSERT_NE(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabRight, kInch / 2));
    EXPECT_EQ(tabStart, CaretXAt(4, 0)) << "no room left: the tab is 0 wide";
}

// The default tab width: 0 stands for 1500 units, every width is at least one
// printer pixel, the parent is told, and the tabs follow it.
TEST_F(TabPlacement, DefaultTabWidth) {
    WordWrap(false);
    SetText("\tx");
    EXPECT_EQ(0, CheckedSend(editor, LX_SETDEFTABWIDTH, 0, 0));
    EXPECT_EQ(1500, CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0));
    EXPECT_EQ(1u, Count(LXN_DEFTABCHANGED));
    const int32_t x0 = CaretXAt(0, 0);
    EXPECT_EQ(Screen(kvconv::UnitsToPixels(1500, Printer().dpiX, kInch)), CaretXAt(1, 0) - x0);
    EXPECT_EQ(0, CheckedSend(editor, LX_SETDEFTABWIDTH, 1, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0));
    {
        InstanceView inst(editor);
        EXPECT_EQ(1, inst->defTabWidthPx) << "never below one printer pixel";
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_SETDEFTABWIDTH, 1270, 0));
    EXPECT_EQ(Screen(kvconv::UnitsToPixels(1270, Printer().dpiX, kInch)), CaretXAt(1, 0) - x0);
}

}  // namespace

namespace {

class ParaFormatBlock : public ParaEditor {};

// A format block given to the caret paragraph comes back sorted by position,
// with both positions; a null block takes the list away again.
TEST_F(ParaFormatBlock, SetAndGetRoundTrip) {
    SetText("first\r\nsecond");
    Goto(0, 1);
    const int32_t dpi = Printer().dpiX;
    TabMarker in[] = {
        {0, 2 * kInch, TabRight, 0},
        {0, kInch / 4, TabIndentLeft, 0},
        {0, kInch, TabDecimal, 0},
    };
    std::vector<uint8_t> block(2 + sizeof in);
    block[0] = 3;
    memcpy(block.data() + 2, in, sizeof in);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPARAFORMAT, 0, (LPARAM)block.data()));
    EXPECT_GE(Count(LXN_RULERDATA), 1u);
    std::vector<TabMarker> f = Format();
    ASSERT_EQ(3u, f.size()) << "a list with an indent is handed out as it is";
    int32_t units[] = {kInch / 4, kInch, 2 * kInch};
    uint8_t kinds[] = {TabIndentLeft, TabDecimal, TabRight};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(units[i], f[i].positionUnits);
        EXPECT_EQ(kvconv::UnitsToPixels(units[i], dpi, kInch), f[i].position);
        EXPECT_EQ(kinds[i], f[i].kind);
    }
    EXPECT_EQ(3u, FormatAt(0).size());
    EXPECT_TRUE(Positions(FormatAt(0), TabDecimal).empty()) << "only the caret paragraph";
    Goto(0, 1);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPARAFORMAT, 0, 0));
    f = Format();
    EXPECT_TRUE(Positions(f, TabDecimal).empty());
    EXPECT_EQ(std::vector<int32_t>{0}, Positions(f, TabIndentLeft));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETPARAFORMAT, 0, 0)) << "no address to fill";
    ExpectSound(editor);
}

// The file reader gives each paragraph its stops and indents through the
// same routines: a stop given twice is kept once and the reading goes on.
TEST_F(ParaFormatBlock, ReaderStopsAndIndents) {
    std::string path = TempPath("para", "stops.rtf");
    WriteBytes(path, "{\\rtf1\\ansi\\li720\\fi-360\\tx1440\\tx1440\\tqr\\tx2880 a\\tab b\\par\\pard c}");
    ASSERT_NE(0, CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)path.c_str()));
    DeleteFileA(path.c_str());
    EXPECT_EQ(std::string("a\tb\r\nc"), GetText(editor).substr(0, 6));
    std::vector<TabMarker> f = FormatAt(0);
    auto twips = [&](int32_t t) { return RtfTwipsToUnits(t, kInch); };
    std::vector<int32_t> left, right, first, indentLeft;
    for (const TabMarker& m : f) {
        if (m.kind == TabLeft) left.push_back(m.positionUnits);
        if (m.kind == TabRight) right.push_back(m.positionUnits);
        if (m.kind == TabIndentFirst) first.push_back(m.positionUnits);
        if (m.kind == TabIndentLeft) indentLeft.push_back(m.positionUnits);
    }
    EXPECT_EQ(std::vector<int32_t>{twips(1440)}, left);
    EXPECT_EQ(std::vector<int32_t>{twips(2880)}, right);
    EXPECT_EQ(std::vector<int32_t>{twips(720)}, indentLeft);
    EXPECT_EQ(std::vector<int32_t>{twips(720) + twips(-360)}, first);
    EXPECT_EQ(3u, FormatAt(1).size()) << "\\pard: the next paragraph has no list";
}

}  // namespace

namespace {

class IndentRule : public ParaEditor {};

// On a first line that starts left of the left indent, a tab goes to the
// indent unless a stop before the indent takes it: markers are met in
// position order and the indent counts once it has been met.
TEST_F(IndentRule, TabLeftOfTheLeftIndent) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, uint8_t>> markers;  // document units, kind
        int32_t expected;                                   // document units
    } cases[] = {
        {"StopBeyondTheIndent", {{0, TabIndentFirst}, {3 * kInch, TabIndentLeft}, {5 * kInch, TabLeft}}, 3 * kInch},
        {"StopBeforeTheIndent",
         {{0, TabIndentFirst}, {kInch / 2, TabLeft}, {3 * kInch, TabIndentLeft}, {5 * kInch, TabLeft}},
         kInch / 2},
        {"NoStopAtAll", {{0, TabIndentFirst}, {3 * kInch, TabIndentLeft}}, 3 * kInch},
    };
    WordWrap(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText("a\tb");
        std::vector<uint8_t> block(2 + 10 * c.markers.size());
        block[0] = (uint8_t)c.markers.size();
        for (size_t i = 0; i < c.markers.size(); ++i) {
            TabMarker m = {0, c.markers[i].first, c.markers[i].second, 0};
            memcpy(block.data() + 2 + 10 * i, &m, sizeof m);
        }
        ASSERT_EQ(1, CheckedSend(editor, LX_SETPARAFORMAT, 0, (LPARAM)block.data()));
        const int32_t x0 = CaretXAt(0, 0);
        EXPECT_EQ(Screen(kvconv::UnitsToPixels(c.expected, Printer().dpiX, kInch)), CaretXAt(2, 0) - x0);
    }
}

}  // namespace

namespace {

class ParaLists : public ParaEditor {};

// A column format on a paragraph of several lines: every line takes the new
// list (no line keeps the freed one) and the caret line gets its column marks.
TEST_F(ParaLists, ColumnFormatReachesEveryLineOfTheParagraph) {
    WordWrap(true);
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    SetText(words);
    ASSERT_GE(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 3);
    ASSERT_NE(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch / 4));
    Goto(0, 1);
    TabMarker in[] = {{0, kInch / 2, TabColumnStart, 0}, {0, kInch, TabColumnEnd, 0}};
    std::vector<uint8_t> block(2 + sizeof in);
    block[0] = 2;
    memcpy(block.data() + 2, in, sizeof in);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETPARAFORMAT, 0, (LPARAM)block.data()));
    ExpectSound(editor);
    std::vector<int32_t> starts;
    for (uint32_t line = 0; line < 3; ++line) {
        std::vector<TabMarker> f = FormatAt(line);
        EXPECT_TRUE(Positions(f, TabLeft).empty()) << "line " << line << " keeps no part of the old list";
        std::vector<int32_t> s = Positions(f, TabColumnStart);
        ASSERT_EQ(1u, s.size()) << "line " << line;
        starts.push_back(s[0]);
    }
    EXPECT_EQ(starts[0], starts[2]);
    std::string text = GetText(editor);
    EXPECT_NE(std::string::npos, text.find("\x02\x03")) << "the column marks are in the text";
}

// A paragraph opened after the caret paragraph takes a list of its own.
TEST_F(ParaLists, SplitParagraphGetsItsOwnCopy) {
    WordWrap(false);
    SetText("first");
    int32_t p = (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch);
    ASSERT_NE(kMarkerRefused, p);
    Goto(5, 0);
    CheckedSend(editor, LX_OPENLINEAFTERCARET, 0, 0);
    ASSERT_EQ(2, CheckedSend(editor, LX_GETLINECOUNT, 0, 0));
    EXPECT_EQ(std::vector<int32_t>{p}, Positions(FormatAt(1), TabLeft)) << "the new paragraph has the stop";
    EXPECT_EQ(1, CheckedSend(editor, LX_REMOVETABSTOP, 0, p));
    EXPECT_TRUE(Positions(FormatAt(1), TabLeft).empty());
    EXPECT_EQ(std::vector<int32_t>{p}, Positions(FormatAt(0), TabLeft)) << "the first keeps its own";
    ExpectSound(editor);
}

}  // namespace
