// Helpers for the RTF filter tests: a recording parent with a filter child,
// notifications turned into short readable lines, files on disk.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "files/rtf_messages.h"
#include "files/rtf_records.h"
#include "tests/common/recorder.h"

// Short name of a notification code.
inline std::string RtfCodeName(UINT code)
{
    switch (code) {
// The argument is an operand of # and ##, so it is used as written, even where windows.h has a
// macro of that name, as with TEXT. Listing a code twice, or two codes of equal value, stops
// compilation with a duplicate case.
#define N(x) case RTFN_##x: return #x;
        N(NOTRTF) N(FONTENTRY) N(FONTTABLE) N(FONTTABLEEND) N(STYLESHEET) N(STYLESHEETEND) N(INFO) N(INFOEND)
        N(PICT) N(PICTEND) N(HEADER) N(HEADEREND) N(HEADERL) N(HEADERLEND) N(HEADERR) N(HEADERREND)
        N(HEADERF) N(HEADERFEND) N(FOOTER) N(FOOTEREND) N(FOOTERL) N(FOOTERLEND) N(FOOTERR) N(FOOTERREND)
        N(FOOTERF) N(FOOTERFEND) N(VERN) N(TITLE) N(CREATIM) N(REVTIM) N(PRINTIM) N(SUBJECT) N(OPERATOR)
        N(AUTHOR) N(KEYWORDS) N(DOCCOMM) N(VERSION) N(PAPERW) N(PAPERH) N(MARGL) N(MARGR) N(MARGT) N(MARGB)
        N(PGNSTART) N(LANDSCAPE) N(FOOTERY) N(HEADERY) N(DEFTAB) N(PARD) N(QL) N(QR) N(QC) N(QJ) N(LI) N(RI)
        N(SL) N(TQR) N(TQC) N(TQDEC) N(TX) N(TEXT) N(COLORTABLEEND) N(COLORTABLE) N(COLORENTRY) N(TAB) N(PAR)
        N(FIELD) N(FIELDEND) N(STYLEENTRY) N(PROGRESS) N(WRITEFAILED) N(FLDINST) N(FLDINSTEND) N(FLDRSLT)
        N(FLDRSLTEND) N(BUFFERREADY) N(DEFF) N(LINE) N(PAGE) N(FI) N(PICTREADY) N(FLDDIRTY) N(LANG)
        N(OPENFAILED) N(TROWD) N(TRGAPH) N(TRLEFT) N(CELLX) N(CELL) N(ROW) N(INTBL) N(IGNOREDEST)
        N(IGNOREDESTEND) N(ABSW) N(FLDMULI) N(FLDWIDTH) N(PNTEXT) N(PNTEXTEND) N(PAGEBB)
#undef N
    default: return "CODE" + std::to_string(code);
    }
}

// The text is counted by length and is not read as a terminated string. A null record, null text
// or a length of zero or less gives "".
inline std::string RunText(const RtfCharRun* r)
{
    if (!r || !r->text || r->length <= 0) return "";
    return std::string(r->text, r->length);
}

// One notification as a line: the code's name and, for a code that carries
// one, its parameter read with RTFM_GETPARAM during the notification.
struct RtfEvent {
    UINT code;
    std::string line;
    RtfCharRun run;          // RTFN_TEXT and the run-carrying ends
    // A copy of the record. After RTFN_PICTREADY its handle names a freed block, so tests compare
    // the bytes in the bits vector below.
    RtfPictureRecord pict;   // RTFN_PICTEND, RTFN_PICTREADY
    std::vector<uint8_t> bits;   // the bitmap's or metafile's bytes
};

// Call this while the notification is being handled, and once only: the filter's parameter slot
// changes with later notifications, and the RTFN_PICTREADY case frees the block it reads.
inline RtfEvent DescribeRtfEvent(UINT code, HWND filter)
{
    RtfEvent e{code, RtfCodeName(code), {}, {}, {}};
    // Depending on the code, this is a plain number or a pointer to a record; each case below
    // casts it accordingly.
    LRESULT p = SendMessageA(filter, RTFM_GETPARAM, 0, 0);
    char buf[256];
    switch (code) {
    case RTFN_TEXT:
    case RTFN_HEADEREND: case RTFN_HEADERLEND: case RTFN_HEADERREND: case RTFN_HEADERFEND:
    case RTFN_FOOTEREND: case RTFN_FOOTERLEND: case RTFN_FOOTERREND: case RTFN_FOOTERFEND:
    case RTFN_FLDINSTEND: case RTFN_FLDRSLTEND: {
        auto* r = (const RtfCharRun*)p;
        e.run = *r;
        // The event outlives the notification, so the pointer into the filter's text is dropped;
        // the characters are kept in line.
        e.run.text = nullptr;
        if (code == RTFN_TEXT) {
            // Attributes appear as at least two hexadecimal digits: attrs 2 with the text "bold"
            // gives "TEXT:02:bold". The end codes show no attributes, as in "FOOTERLEND:Left".
            snprintf(buf, sizeof buf, ":%02x:", (unsigned)r->attrs);
            e.line += buf;
        } else {
            e.line += ":";
        }
        e.line += RunText(r);
        break;
    }
    case RTFN_FONTENTRY: {
        auto* f = (const RtfFontRecord*)p;
        snprintf(buf, sizeof buf, ":%d,%d,", f->number, f->family);
        e.line += buf + std::string(f->name, f->nameLength);
        break;
    }
    case RTFN_COLORENTRY: {
        auto* c = (const RtfColorRecord*)p;
        // A COLORREF holds red in its lowest byte, so the digits read blue, green, red: red 0,
        // green 128, blue 255 prints as ff8000.
        snprintf(buf, sizeof buf, ":%d,%06lx", c->number, (unsigned long)c->color);
        e.line += buf;
        break;
    }
    case RTFN_STYLEENTRY: {
        auto* s = (const RtfStyleRecord*)p;
        // Only attrs is hexadecimal. "1,2,3,0,0,1,360,100,Heading;" is style 1, attrs 2, alignment
        // 3, size 0, based on 0, next 1, indents 360 and 100, then the name.
        snprintf(buf, sizeof buf, ":%d,%x,%d,%d,%d,%d,%d,%d,", s->number, (unsigned)s->attrs, s->alignment,
                 s->size, s->basedOn, s->next, s->leftIndent, s->rightIndent);
        e.line += buf + std::string(s->name ? s->name : "", s->name ? s->nameLength : 0);
        break;
    }
    case RTFN_CREATIM: case RTFN_REVTIM: case RTFN_PRINTIM: {
        auto* d = (const RtfDateRecord*)p;
        snprintf(buf, sizeof buf, ":%d-%d-%d %d:%d:%d", d->year, d->month, d->day, d->hour, d->minute, d->second);
        e.line += buf;
        break;
    }
    case RTFN_TITLE: case RTFN_SUBJECT: case RTFN_OPERATOR: case RTFN_AUTHOR: case RTFN_KEYWORDS:
    case RTFN_DOCCOMM: {
        auto* t = (const RtfTextRecord*)p;
        e.line += ":" + std::string(t->text ? t->text : "", t->text ? t->length : 0);
        break;
    }
    case RTFN_PICTEND: {
        auto* r = (const RtfPictureRecord*)p;
        e.pict = *r;
        // Zeroed first, so if GetObjectA fails the size below comes to 0 and bits stays empty.
        BITMAP bm = {};
        GetObjectA(r->bitmap, sizeof bm, &bm);
        snprintf(buf, sizeof buf, ":%dx%d,%dbpp,goal %dx%d", r->pictWidth, r->pictHeight, bm.bmBitsPixel,
                 r->goalWidth, r->goalHeight);
        e.line += buf;
        // bmWidthBytes is the length of a stored row: 16 pixels at 1 bit take 2 bytes, and 2 rows
        // make 4. Bitmaps of 1 MB or more are described in line but their bytes are not copied.
        LONG n = bm.bmWidthBytes * bm.bmHeight;
        if (n > 0 && n < (1 << 20)) {
            e.bits.resize(n);
            GetBitmapBits(r->bitmap, n, e.bits.data());
        }
        break;
    }
    case RTFN_PICTREADY: {
        auto* r = (const RtfPictureRecord*)p;
        e.pict = *r;
        // A null handle counts as 0 bytes and skips the lock.
        SIZE_T n = r->bits ? GlobalSize(r->bits) : 0;
        if (auto* b = r->bits ? (const uint8_t*)GlobalLock(r->bits) : nullptr) {
            e.bits.assign(b, b + n);
            GlobalUnlock(r->bits);
        }
        // The bytes D7 CD C6 9A read as a little-endian number give 0x9AC6CDD7, the key of a
        // placeable metafile header. memcpy reads them whatever their alignment.
        uint32_t key = 0;
        memcpy(&key, r->placeable, 4);
        snprintf(buf, sizeof buf, ":%dx%d,%u bytes%s", r->pictWidth, r->pictHeight, (unsigned)n,
                 key == 0x9AC6CDD7u ? ",placeable" : "");
        e.line += buf;
        if (r->bits) GlobalFree(r->bits);   // the block is the parent's
        break;
    }
    case RTFN_VERN: case RTFN_VERSION: case RTFN_PAPERW: case RTFN_PAPERH: case RTFN_MARGL: case RTFN_MARGR:
    case RTFN_MARGT: case RTFN_MARGB: case RTFN_PGNSTART: case RTFN_LANDSCAPE: case RTFN_FOOTERY:
    case RTFN_HEADERY: case RTFN_DEFTAB: case RTFN_LI: case RTFN_RI: case RTFN_SL: case RTFN_TX:
    case RTFN_DEFF: case RTFN_FI: case RTFN_LANG: case RTFN_TRGAPH: case RTFN_TRLEFT: case RTFN_CELLX:
    case RTFN_ABSW: case RTFN_FLDWIDTH: case RTFN_PROGRESS:
        // Narrowing to 32 bits keeps the sign, so a left margin of -360 prints as "MARGL=-360".
        e.line += "=" + std::to_string((long)(int32_t)p);
        break;
    default: break;
    }
    return e;
}

// A recording parent with one filter window as its hidden child.
struct FilterHarness {
    // Declared before filter, and still alive while the destructor body destroys the child window.
    ParentRecorder parent;
    HWND filter = nullptr;
    std::vector<RtfEvent> events;
    // Answers of the parent by code (others 0).
    LRESULT openFailedAnswer = 0xFFFF;
    // The import returns the parent's answer: the tests expect 0xFFFB for input that is not RTF
    // and 0xFFFF for a file that does not open.
    LRESULT notRtfAnswer = 0xFFFB;
    // Progress is left out by default because only file imports report it; otherwise the two ways
    // of importing would give different lines.
    bool keepProgress = false;
    HGLOBAL ready = nullptr;   // RTFN_BUFFERREADY's block

    FilterHarness()
    {
        filter = CreateWindowExA(0, "RUVEV", "", WS_CHILD, 0, 0, 0, 0, parent.hwnd(), (HMENU)(INT_PTR)RTF_FILTER_ID,
                                 GetModuleHandleA(nullptr), nullptr);
        // The handler captures this, so a harness must stay where it was built. A test that
        // assigns its own onMessage replaces this one, and events then stays empty.
        parent.onMessage = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
            // Another filter under the same parent has its own window handle, so its notifications
            // are not recorded here.
            if (msg != WM_COMMAND || (HWND)lp != filter) return false;
            EXPECT_EQ(LOWORD(wp), RTF_FILTER_ID);
            UINT code = HIWORD(wp);
            // Runs even for progress that is then dropped, and before the answer is given, while
            // the slot still belongs to this code.
            RtfEvent e = DescribeRtfEvent(code, filter);
            if (code == RTFN_BUFFERREADY) ready = (HGLOBAL)SendMessageA(filter, RTFM_GETPARAM, 0, 0);
            if (code != RTFN_PROGRESS || keepProgress) events.push_back(e);
            *r = code == RTFN_OPENFAILED ? openFailedAnswer : code == RTFN_NOTRTF ? notRtfAnswer : 0;
            return true;
        };
    }
    ~FilterHarness()
    {
        // A test may already have destroyed the filter from inside a notification.
        if (IsWindow(filter)) DestroyWindow(filter);
        if (ready) GlobalFree(ready);
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.line);
        return out;
    }
    LRESULT ImportMemory(const std::string& text)
    {
        // SendMessageA returns after the import is over, so clearing first leaves exactly this
        // import's notifications in events.
        events.clear();
        return SendMessageA(filter, RTFM_IMPORTMEM, 0, (LPARAM)text.c_str());
    }
    LRESULT ImportFile(const std::string& path)
    {
        events.clear();
        return SendMessageA(filter, RTFM_IMPORTFILE, 0, (LPARAM)path.c_str());
    }
};

// A file in the temporary folder, removed at the end of the test.
struct TempFile {
    std::string path;
    // Only builds the path; no file is created, which lets a test import a missing file.
    explicit TempFile(const char* name)
    {
        char dir[MAX_PATH];
        // The folder returned ends in a backslash, so the name is appended directly.
        GetTempPathA(sizeof dir, dir);
        // Test programs run side by side: the process id keeps their files apart.
        path = std::string(dir) + "kv" + std::to_string(GetCurrentProcessId()) + "_" + name;
    }
    TempFile(const char* name, const std::string& bytes) : TempFile(name) { Write(bytes); }
    // A file that was never written, or that the test deleted itself, just makes this call fail,
    // and the result is ignored.
    ~TempFile() { DeleteFileA(path.c_str()); }
    void Write(const std::string& bytes) const
    {
        // Binary mode keeps CR, LF and CR LF as given; text mode would turn each LF into CR LF and
        // change the fixture.
        FILE* f = fopen(path.c_str(), "wb");
        // ASSERT_NE returns from the function on failure, so it needs a function that returns
        // void.
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::string Read() const { return ReadFileBytes(path); }
    static std::string ReadFileBytes(const std::string& p)
    {
        std::string out;
        FILE* f = fopen(p.c_str(), "rb");
        // A file that cannot be opened reads as empty, the same as a file of no bytes.
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        fclose(f);
        return out;
    }
};

// Every heap of the process is intact: a write past a block shows here.
inline bool AllHeapsValid()
{
    HANDLE heaps[64];
    DWORD n = GetProcessHeaps(64, heaps);
    // GetProcessHeaps may report more heaps than the array holds, so the second test keeps the
    // index inside it.
    for (DWORD i = 0; i < n && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

// The Windows path of a folder of the source tree, found from this file's
// own path (the compiler is given absolute source paths).
inline std::string SourceFolder(const char* relative)
{
    std::string here = __FILE__;   // .../tests/files/rtf_test_util.h
    for (char& c : here)
        if (c == '/') c = '\\';
    // Needs the backslashes made above. With "\src\tests\files\rtf_test_util.h" the root is
    // "\src"; without a match it is the current folder.
    size_t cut = here.rfind("\\tests\\files\\");
    std::string root = cut == std::string::npos ? std::string(".") : here.substr(0, cut);
    // A root that starts with a backslash has no drive letter, as with a Unix path under Wine,
    // where Z: is usually the root folder: "\src" becomes "Z:\src". A path with a drive letter is
    // left alone.
    if (!root.empty() && root[0] == '\\') root = "Z:" + root;
    std::string rel = relative;
    for (char& c : rel)
        if (c == '/') c = '\\';
    return root + "\\" + rel;
}
