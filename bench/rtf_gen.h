// Deterministic generator of RTF documents for the benchmarks and the fuzz
// driver: the same seed and size always give the same bytes. Paragraphs of
// varied length in several fonts, sizes and colours, bold, italic and
// underline, tabs and tab stops, alignment, indents and line spacing, page
// breaks, a header and a footer, and a few small metafile pictures.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace rtfgen {

struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t Next()
    {
        // xorshift32: small, fast and the same everywhere.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

inline void PutU16(std::string& s, uint16_t v)
{
    s += (char)(v & 0xFF);
    s += (char)(v >> 8);
}

inline void PutU32(std::string& s, uint32_t v)
{
    PutU16(s, (uint16_t)v);
    PutU16(s, (uint16_t)(v >> 16));
}

// A small Windows metafile (header, window extent, a rectangle, end).
inline std::string TinyMetafile(uint16_t w, uint16_t h)
{
    std::string body;
    auto record = [&](uint16_t fn, std::initializer_list<uint16_t> params) {
        PutU32(body, 3 + (uint32_t)params.size());
        PutU16(body, fn);
        for (uint16_t p : params) PutU16(body, p);
    };
    record(0x020B, {0, 0});              // SetWindowOrg
    record(0x020C, {h, w});              // SetWindowExt (y, x)
    record(0x041B, {(uint16_t)(h - 1), (uint16_t)(w - 1), 1, 1});   // Rectangle
    record(0x0000, {});                  // end
    std::string mf;
    PutU16(mf, 1);                       // memory metafile
    PutU16(mf, 9);                       // header words
    PutU16(mf, 0x0300);
    PutU32(mf, (uint32_t)(18 + body.size()) / 2);
    PutU16(mf, 0);
    PutU32(mf, 7);                       // largest record in words
    PutU16(mf, 0);
    return mf + body;
}

inline std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = (uint8_t)bytes[i];
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
        if (i % 39 == 38) out += "\r\n";
    }
    return out;
}

// About `target` bytes of RTF (never less).
inline std::string Generate(size_t target, uint32_t seed)
{
    static const char* const kWords[] = {
        "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do",
        "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "enim",
        "ad", "minim", "veniam", "quis", "nostrud", "exercitation", "ullamco", "laboris", "nisi",
        "aliquip", "ex", "ea", "commodo", "consequat", "Kelvra", "informe", "p\\'e1gina", "a\\'f1o",
    };
    const int kWordCount = (int)(sizeof kWords / sizeof kWords[0]);
    Random rnd(seed);
    std::string s;
    s.reserve(target + 4096);
    s += "{\\rtf1\\ansi\\deff0\r\n{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
         "{\\f2\\fmodern Courier New;}{\\f3\\fnil\\fcharset0 Symbol;}}\r\n"
         "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green128\\blue0;"
         "\\red0\\green0\\blue255;\\red128\\green0\\blue128;}\r\n"
         "{\\info{\\title Generated document}{\\author bench}{\\creatim\\yr2026\\mo12\\dy26\\hr10\\min0}}\r\n"
         "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\\deftab708\r\n"
         "{\\header \\pard\\qc\\plain\\f0\\fs18 Header of the generated document\\par}\r\n"
         "{\\footer \\pard\\qr\\plain\\f0\\fs18 Footer\\par}\r\n";
    const std::string picture = Hex(TinyMetafile(40, 20));
    size_t nextPicture = target / 5;
    char num[32];
    while (s.size() < target) {
        // Paragraph format.
        s += "\\pard";
        static const char* const kAlign[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        s += kAlign[rnd.Below(4)];
        if (rnd.Below(3) == 0) {
            snprintf(num, sizeof num, "\\li%u\\fi%d", 360 * rnd.Below(4), (int)rnd.Below(3) * 180 - 180);
            s += num;
        }
        if (rnd.Below(4) == 0) s += rnd.Below(2) ? "\\sl360" : "\\sl480";
        if (rnd.Below(3) == 0) {
            snprintf(num, sizeof num, "\\tx%u\\tqc\\tx%u", 1440 + 360 * rnd.Below(4), 4320 + 360 * rnd.Below(4));
            s += num;
        }
        // Runs of words.
        int runs = 1 + (int)rnd.Below(6);
        for (int r = 0; r < runs; ++r) {
            snprintf(num, sizeof num, "\\plain\\f%u\\fs%u", rnd.Below(3), 16 + 2 * rnd.Below(8));
            s += num;
            if (rnd.Below(4) == 0) s += "\\b";
            if (rnd.Below(5) == 0) s += "\\i";
            if (rnd.Below(7) == 0) s += "\\ul";
            if (rnd.Below(4) == 0) {
                snprintf(num, sizeof num, "\\cf%u", 1 + rnd.Below(5));
                s += num;
            }
            s += ' ';
            int words = 3 + (int)rnd.Below(25);
            for (int w = 0; w < words; ++w) {
                if (w) s += ' ';
                s += kWords[rnd.Below(kWordCount)];
            }
            if (rnd.Below(6) == 0) s += "\\tab";
            s += ' ';
        }
        if (s.size() >= nextPicture) {
            s += "{\\pict\\wmetafile8\\picw1058\\pich529\\picwgoal600\\pichgoal300 \r\n" + picture + "}";
            nextPicture += target / 5;
        }
        s += "\\par\r\n";
        if (rnd.Below(40) == 0) s += "\\page\r\n";
    }
    s += "}\r\n";
    return s;
}

}  // namespace rtfgen
