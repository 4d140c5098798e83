// The golden record: the bundled sample and a few generated documents (RTF
// and plain text) are loaded into a shown editor window, fitted, typed into
// through WM_CHAR and fitted again to a new width. Everything a caller sees
// on the way is compared with tests/data/golden/record.txt: every line (text,
// flags, heights, paragraph level and kind, tab stops and indents, items),
// the font table, the parent's notifications in their order, and a hash of
// the window's painted pixels after each step. Work that only makes loading,
// typing or fitting cheaper must leave the record as it is.
// KV_WRITE_GOLDEN_RECORD=1 in the environment writes the record afresh.
#include <gtest/gtest.h>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include "bench/rtf_gen.h"
#include "editor/message_table.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kW = 320, kH = 200;

std::string Hex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Every line's measures and paragraph data beyond the text and the items
// the document record already holds: heights, level, kind and the tab stops.
std::string RecordParagraphs(HWND editor) {
    std::string s;
    InstanceView inst(editor);
    if (!inst.get()) return s;
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &l)) return s;
    BlockRef ref = NextRef(l);
    char buf[96];
    for (int guard = 0; guard < 200000 && LoadLineCopy(ts, heap, inst.get(), ref, &l); ++guard) {
        snprintf(buf, sizeof buf, "P %u %u %u %u", l.ascent, l.descent, l.level, l.kind);
        s += buf;
        if (l.rulerList) {
            if (auto* r = (const RulerList*)BlockLock(heap, l.rulerList)) {
                s += " ruler " + Hex((const uint8_t*)r, RulerListBytes(r->count));
                BlockUnlock(heap, l.rulerList);
            }
        }
        s += "\n";
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    PoolCacheRelease(ts, heap);
    return s;
}

// A hash (FNV-1a, 64 bits) of the editor's client pixels once every
// pending paint has been done.
std::string PixelHash(HWND editor) {
    UpdateWindow(editor);
    HDC dc = GetDC(editor);
    std::vector<uint32_t> px = GrabPixels(dc, kW, kH);
    ReleaseDC(editor, dc);
    uint64_t h = 1469598103934665603ull;
    int ink = 0;
    for (uint32_t p : px) {
        for (int i = 0; i < 4; ++i) {
            h ^= (p >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
        ink += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 300;
    }
    char buf[64];
    snprintf(buf, sizeof buf, "pixels %016llx ink %d\n", (unsigned long long)h, ink);
    return buf;
}

std::string Notes(ParentRecorder& parent) {
    std::string s = "notes";
    char buf[32];
    for (const RecordedNotify& n : parent.notes) {
        snprintf(buf, sizeof buf, " %u:%x", n.id, n.code);
        s += buf;
    }
    parent.clear();
    return s + "\n";
}

// Deterministic plain text: paragraphs of varied length, a tab now and then.
std::string GeneratedText(size_t target, uint32_t seed) {
    static const char* const kWords[] = {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete",
                                         "ocho", "nueve", "diez", "p\xe1gina", "a\xf1o", "informe"};
    rtfgen::Random rnd(seed);
    std::string s;
    while (s.size() < target) {
        int words = 1 + (int)rnd.Below(60);
        for (int w = 0; w < words; ++w) {
            if (w) s += rnd.Below(15) ? " " : "\t";
            s += kWords[rnd.Below(sizeof kWords / sizeof kWords[0])];
        }
        s += "\r\n";
        if (rnd.Below(8) == 0) s += "\r\n";
    }
    return s;
}

struct Doc {
    std::string name;
    UINT load;          // LX_LOADRTFFILE or LX_LOADTEXTFILE
    std::string bytes;  // the file
};

TEST(GoldenRecord, LoadTypeAndRefitShowTheRecordedDocumentsNotesAndPixels) {
    std::vector<Doc> docs;
    docs.push_back({"samples/sample.rtf", LX_LOADRTFFILE, ReadFileBytes(SourcePath("samples\\sample.rtf"))});
    docs.push_back({"generated rtf 6000 seed 7", LX_LOADRTFFILE, rtfgen::Generate(6000, 7)});
    docs.push_back({"generated rtf 20000 seed 20261226", LX_LOADRTFFILE, rtfgen::Generate(20000, 20261226u)});
    docs.push_back({"generated text 15000 seed 3", LX_LOADTEXTFILE, GeneratedText(15000, 3)});
    ASSERT_FALSE(docs[0].bytes.empty());

    ParentRecorder parent(kW + 40, kH + 40);
    ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
    std::string record;
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.name);
        HWND editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LXS_INPUTNOTIFY | LXS_UNDO,
                                      0, 0, kW, kH, parent.hwnd(), (HMENU)(UINT_PTR)kEditorId,
                                      GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(IsWindowVisible(editor));
        UpdateWindow(editor);
        parent.clear();
        std::string copy = TempPath("golden", d.load == LX_LOADRTFFILE ? "doc.rtf" : "doc.txt");
        WriteBytes(copy, d.bytes);

        record += "file " + d.name + "\n";
        LRESULT result = CheckedSend(editor, d.load, 0, (LPARAM)copy.c_str());
        record += "load " + std::to_string(result) + "\n" + Notes(parent) + PixelHash(editor);
        CheckedSend(editor, LX_SETWORDWRAP, 1, 0);
        CheckedSend(editor, LX_SETTEXTWIDTH1, 290, 0);
        record += "fit 290\n" + Notes(parent) + PixelHash(editor);
        record += RecordDocument(editor) + RecordParagraphs(editor);

        // Keys typed in the middle of the document, each painted as it comes.
        LRESULT lines = SendMessageA(editor, LX_GETLINECOUNT, 0, 0);
        CheckedSend(editor, LX_GOTOLINE, 2, (LPARAM)(lines / 2));
        record += "goto " + Notes(parent) + PixelHash(editor);
        for (const char* p = "Hola mundo, \xf1u\r\tfin\b\bx"; *p; ++p) {
            LRESULT r = CheckedSend(editor, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
            UpdateWindow(editor);
            record += "key " + std::to_string((unsigned char)*p) + " " + std::to_string(r) + " " + Notes(parent);
        }
        record += PixelHash(editor);

        // Fitted again to a narrower text width.
        CheckedSend(editor, LX_SETTEXTWIDTH1, 170, 0);
        record += "fit 170\n" + Notes(parent) + PixelHash(editor);
        record += RecordDocument(editor) + RecordParagraphs(editor);
        record += "text " + std::to_string(GetText(editor).size()) + "\n";
        ExpectSound(editor);
        DestroyWindow(editor);
        DeleteFileA(copy.c_str());
    }

    const std::string recordPath = SourcePath("tests\\data\\golden\\record.txt");
    char flag[8] = "";
    if (GetEnvironmentVariableA("KV_WRITE_GOLDEN_RECORD", flag, sizeof flag) && flag[0] == '1') {
        CreateDirectoryA(SourcePath("tests\\data\\golden").c_str(), nullptr);
        WriteBytes(recordPath, record);
        return;
    }
    std::string expected = ReadFileBytes(recordPath);
    ASSERT_FALSE(expected.empty()) << recordPath;
    std::istringstream a(expected), b(record);
    std::string la, lb;
    int n = 1;
    for (; std::getline(a, la); ++n) {
        ASSERT_TRUE(std::getline(b, lb)) << "record ends early at line " << n;
        ASSERT_EQ(la, lb) << "record line " << n;
    }
    EXPECT_FALSE(std::getline(b, lb)) << "record has more lines from " << n << ": " << lb;
}

}  // namespace
