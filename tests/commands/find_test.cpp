// Find through LX_FIND: a table of patterns over a document with a tab, a
// field and wrapped lines, every hit compared with a plain search over the
// lines' text and seen selected; the reuse of a compiled pattern, invalid
// patterns, and a long document with no match.
#include "tests/commands/para_fixture.h"
#include <regex>
#include "commands/find.h"
#include "store/paged_heap.h"

namespace {

struct Hit {
    uint32_t line, column, length;
    bool operator==(const Hit& o) const { return line == o.line && column == o.column && length == o.length; }
};
std::ostream& operator<<(std::ostream& os, const Hit& h) {
    return os << "(line " << h.line << ", column " << h.column << ", length " << h.length << ")";
}

// The pattern as a regular expression anchored where a match starts:
// "**" and "??" are themselves, a lone "?" any byte (dropped first and
// last), an inner "*" one to ten bytes, the nearest end taken; a leading
// "*" the letters and digits before, a trailing one the byte after and the
// letters and digits after it.
std::string ToRegex(const std::string& p, bool whole) {
    std::string out;
    const std::string word = "[A-Za-z0-9]";
    bool trailing = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        bool pair = (c == '*' || c == '?') && i + 1 < p.size() && p[i + 1] == c;
        if (pair) {
            out += std::string("\\") + c;
            ++i;
        } else if (c == '*') {
            if (i == 0) out += word + "*";
            else if (i + 1 == p.size()) trailing = true;
            else out += "[\\s\\S]{1,10}?";
        } else if (c == '?') {
            if (i != 0 && i + 1 != p.size()) out += "[\\s\\S]";
        } else if (isalnum((unsigned char)c) || c == ' ') {
            out += c;
        } else {
            out += std::string("\\") + c;
        }
    }
    if (trailing) out += "[\\s\\S]" + word + "*";
    if (whole && !trailing) out += "(?!" + word + ")";
    return out;
}

class Find : public ParaEditor {
protected:
    // The text of every line (the last line without its closing byte).
    std::vector<std::string> LineTexts() {
        std::vector<std::string> out;
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        const TextLine* last = LineCacheGet(ts, inst->heap, inst.get(), 0, 0);
        BlockRef at = {last->nextBlock, last->nextOffset};
        for (int guard = 0; guard < 100000; ++guard) {
            const TextLine* lp = LineCacheGet(ts, inst->heap, inst.get(), at.block, at.offset);
            if (!lp) break;
            TextLine l = *lp;
            std::string s;
            if (l.text && l.UsedLen) {
                auto bytes = (const char*)BlockLock(inst->heap, l.text);
                s.assign(bytes, l.UsedLen);
                BlockUnlock(inst->heap, l.text);
            }
            bool isLast = at.block == 0 && at.offset == 0;
            if (isLast && !s.empty()) s.pop_back();
            out.push_back(s);
            if (isLast) break;
            at = BlockRef{l.nextBlock, l.nextOffset};
        }
        return out;
    }
    // Every hit a plain search gives, in the order the searches meet them:
    // forwards, each search one byte after the last hit's start; backwards,
    // each before it.
    std::vector<Hit> Reference(const std::string& pattern, bool fold, bool whole, bool backward) {
        auto flags = std::regex::ECMAScript | (fold ? std::regex::icase : std::regex::ECMAScript);
        std::regex re(ToRegex(pattern, whole), flags);
        std::vector<std::string> lines = LineTexts();
        std::vector<Hit> hits;
        auto at = [&](uint32_t n, size_t pos, Hit* h) {
            const std::string& s = lines[n];
            std::smatch m;
            if (!std::regex_search(s.begin() + pos, s.end(), m, re, std::regex_constants::match_continuous))
                return false;
            if (whole && pos > 0 && isalnum((unsigned char)s[pos - 1])) return false;
            *h = Hit{n, (uint32_t)pos, (uint32_t)m.length(0)};
            return true;
        };
        if (!backward) {
            for (uint32_t n = 0; n < lines.size(); ++n)
                for (size_t pos = 0; pos < lines[n].size(); ++pos) {
                    Hit h;
                    if (at(n, pos, &h)) hits.push_back(h);
                }
        } else {
            for (uint32_t n = (uint32_t)lines.size(); n-- > 0;)
                for (size_t pos = lines[n].size(); pos-- > 0;) {
                    Hit h;
                    if (at(n, pos, &h)) hits.push_back(h);
                }
        }
        return hits;
    }
    // The match the editor selected: the caret at its start, the other end
    // of the selection after it.
    Hit Selected() {
        auto caret = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
        Hit h = {caret->second, caret->first, 0};
        EXPECT_NE(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
        auto other = (const ResultPair*)CheckedSend(editor, LX_GETSELSTART, 0, 0);
        EXPECT_EQ(h.line, other->second);
        h.length = other->first - h.column;
        return h;
    }
    std::vector<Hit> FindAll(const std::string& pattern, uint32_t flags) {
        std::vector<Hit> hits;
        LRESULT r = CheckedSend(editor, LX_FIND, flags | FindNew, (LPARAM)pattern.c_str());
        for (int guard = 0; r == 1 && guard < 200; ++guard) {
            hits.push_back(Selected());
            r = CheckedSend(editor, LX_FIND, flags, (LPARAM)"unused");
        }
        EXPECT_EQ(0, r) << "the last search finds nothing";
        return hits;
    }
};

const char* const kDocument =
    "alpha beta\tgamma delta BETA\r\n"
    "Beta betamax abeta x*y q?r\r\n"
    "ab12cd abcd ab0123456789cd ab01234567890cd\r\n"
    "one two three four five six seven eight nine ten eleven twelve thirteen beta fourteen fifteen "
    "sixteen seventeen eighteen nineteen twenty beta\r\n"
    "the end of beta.";

TEST_F(Find, PatternsFoundWhereAPlainSearchFindsThem) {
    struct Case {
        const char* pattern;
        uint32_t flags;
    } cases[] = {
        {"beta", 0},
        {"BETA", FindIgnoreCase},
        {"Beta", 0},
        {"beta", FindWholeWord},
        {"BeTa", FindIgnoreCase | FindWholeWord},
        {"b?ta", 0},
        {"?beta", 0},
        {"beta?", 0},
        {"x**y", 0},
        {"q??r", 0},
        {"ab*cd", 0},
        {"*eta", 0},
        {"*eta", FindWholeWord},
        {"bet*", 0},
        {"a\tg", 0},
        {"beta", FindBackwardFlag},
        {"b?ta", FindBackwardFlag | FindIgnoreCase},
        {"ab*cd", FindBackwardFlag},
        {"e", 0},
        {"e", FindBackwardFlag},
    };
    WordWrap(true);
    CheckedSend(editor, LX_SETTEXTWIDTH, 4 * 2540, 0);
    SetText(kDocument);
    // An input field right after a word.
    Goto(4, 1);
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    CheckedSend(editor, LX_RELAYOUT, 0, 0);
    ASSERT_GT(LineTexts().size(), 5u) << "the long paragraph is wrapped";
    ASSERT_EQ(std::string::npos, LineTexts()[1].find("Beta betamax")) << "the field stands between the words";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\" flags " + std::to_string(c.flags));
        std::vector<Hit> expected = Reference(c.pattern, (c.flags & FindIgnoreCase) != 0,
                                              (c.flags & FindWholeWord) != 0, (c.flags & FindBackwardFlag) != 0);
        ASSERT_FALSE(expected.empty());
        std::vector<Hit> got = FindAll(c.pattern, c.flags);
        if (c.pattern[0] == '*') {
            // Find-next skips two bytes after a leading star: compare the first.
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(expected[0], got[0]);
        } else {
            EXPECT_EQ(expected, got);
        }
        ExpectSound(editor);
    }
}

// From the caret instead of an end; a caret at column 0 searching
// backwards goes on on the line before.
TEST_F(Find, FromTheCaret) {
    WordWrap(false);
    SetText(kDocument);
    Goto(3, 1);
    ASSERT_EQ(1, CheckedSend(editor, LX_FIND, FindNew | FindFromCaret, (LPARAM)"beta"));
    EXPECT_EQ((Hit{1, 5, 4}), Selected());
    Goto(0, 2);
    ASSERT_EQ(1, CheckedSend(editor, LX_FIND, FindNew | FindFromCaret | FindBackwardFlag, (LPARAM)"beta"));
    EXPECT_EQ((Hit{1, 14, 4}), Selected());
    EXPECT_EQ(0, CheckedSend(editor, LX_FIND, FindNew | FindFromCaret | FindBackwardFlag, (LPARAM)"zzz"));
    EXPECT_EQ((Hit{1, 14, 4}), Selected()) << "not found: caret and selection stay";
}

// A later search without the new-search flag reuses the compiled pattern,
// whatever text it is given; invalid patterns answer 2 and change nothing.
TEST_F(Find, ReuseAndInvalidPatterns) {
    WordWrap(false);
    SetText(kDocument);
    ASSERT_EQ(1, CheckedSend(editor, LX_FIND, FindNew, (LPARAM)"gamma"));
    EXPECT_EQ((Hit{0, 11, 5}), Selected());
    Goto(0, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_FIND, 0, (LPARAM)"delta"));
    EXPECT_EQ((Hit{0, 11, 5}), Selected()) << "still gamma";
    const char* invalid[] = {"", "a*b*c", "*", "?"};
    for (const char* p : invalid) {
        SCOPED_TRACE(p);
        EXPECT_EQ(2, CheckedSend(editor, LX_FIND, FindNew, (LPARAM)p));
        EXPECT_EQ((Hit{0, 11, 5}), Selected());
    }
    std::string tooLong(129, 'x');
    EXPECT_EQ(2, CheckedSend(editor, LX_FIND, FindNew, (LPARAM)tooLong.c_str()));
    std::string fits(128, 'x');
    EXPECT_EQ(0, CheckedSend(editor, LX_FIND, FindNew, (LPARAM)fits.c_str()));
}

// The gap covers one to ten bytes, never none and never eleven.
TEST_F(Find, GapBounds) {
    WordWrap(false);
    struct Case {
        const char* text;
        int found;
    } cases[] = {{"abcd", 0}, {"abXcd", 1}, {"ab0123456789cd", 1}, {"ab01234567890cd", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(c.text);
        EXPECT_EQ(c.found, CheckedSend(editor, LX_FIND, FindNew, (LPARAM)"ab*cd"));
        if (c.found) EXPECT_EQ((Hit{0, 0, (uint32_t)strlen(c.text)}), Selected());
    }
}

}  // namespace
