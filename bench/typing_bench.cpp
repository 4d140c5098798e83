// Typing and reflow speed: a generated document of about 5 MB (paragraphs of
// varied length) is laid out with word wrap at the test printer's widths;
// then 10,000 characters are typed one by one in its middle.  Beside them,
// Wine's RichEdit 2.0 typing into a 1 MB text.
//   scripts/bench typing_bench
#include <windows.h>
#include <psapi.h>
#include <richedit.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "bench/bench_util.h"
#include "control/library.h"
#include "store/edit_instance.h"
#include "editor/caret_line.h"
#include "print/printer_table.h"
#include "store/colour_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/line_nav.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/typing.h"

namespace {


// Deterministic words: the same seed gives the same document.
struct Gen {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
    std::string Word() {
        static const char* kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                       "editor", "paragraph", "line", "width", "printer", "caret", "format",
                                       "style", "run", "document", "measure", "reflow", "keystroke", "a",
                                       "of", "and", "extraordinarily", "wrap"};
        return kWords[Next() % (sizeof kWords / sizeof kWords[0])];
    }
    std::string Paragraph() {
        std::string p;
        uint32_t words = 20 + Next() % 140;
        for (uint32_t i = 0; i < words; ++i) {
            if (i) p += ' ';
            p += Word();
        }
        return p;
    }
};

struct Doc {
    HWND window = nullptr;
    EditInstance* inst = nullptr;
    TextStore* ts() { return &inst->store; }
    PagedHeap* heap() { return inst->heap; }

    bool AttachPrinter() {
        char device[256] = "";
        GetProfileStringA("windows", "device", "", device, sizeof device);
        std::string d = device;
        size_t c1 = d.find(','), c2 = c1 == std::string::npos ? c1 : d.find(',', c1 + 1);
        if (c2 == std::string::npos || !gPrinterTable) return false;
        std::string name = d.substr(0, c1), driver = d.substr(c1 + 1, c2 - c1 - 1), port = d.substr(c2 + 1);
        if (name.size() + driver.size() + port.size() + 3 > 64) return false;
        HDC ic = CreateICA(driver.c_str(), name.c_str(), port.c_str(), nullptr);
        if (!ic) return false;
        PrinterInfo p = {};
        size_t at = 0;
        auto put = [&](const std::string& s, uint16_t* offset) {
            *offset = (uint16_t)at;
            memcpy(p.names + at, s.c_str(), s.size() + 1);
            at += s.size() + 1;
        };
        put(driver, &p.driverOffset);
        put(name, &p.deviceOffset);
        put(port, &p.portOffset);
        HDC screen = GetDC(nullptr);
        int screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        p.dpiX = (uint16_t)GetDeviceCaps(ic, LOGPIXELSX);
        p.dpiY = (uint16_t)GetDeviceCaps(ic, LOGPIXELSY);
        p.scaleX = (uint32_t)p.dpiX * 1000 / (uint32_t)screenDpi;
        p.scaleY = (uint32_t)p.dpiY * 1000 / (uint32_t)screenDpi;
        p.height12 = (uint16_t)(p.dpiY * 12 / 72);
        DeleteDC(ic);
        uint16_t index = PRINTER_NOINDEX;
        if (gPrinterTable->Attach(0x4B56FFFF, &index) < 0) return false;
        gPrinterTable->SetInfo(index, &p);
        inst->printerIndex = index;
        return true;
    }

    bool Open(int32_t textWidthPx) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KVTypingBench";
        wc.cbWndExtra = sizeof(LONG_PTR);
        RegisterClassA(&wc);
        window = CreateWindowA("KVTypingBench", "", WS_OVERLAPPED, 0, 0, 600, 400, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        inst = (EditInstance*)calloc(1, sizeof(EditInstance));
        if (!window || !inst) return false;
        inst->printerIndex = PRINTER_NOINDEX;
        inst->heap = &inst->ownHeap;
        inst->paraMarkChar = (char)0xA4;
        inst->lineHeight12 = 16;
        if (!AttachPrinter()) std::fprintf(stderr, "no test printer: measuring at the screen's widths\n");
        PagedHeapOpen(window, heap(), 16384, 0);
        TextStore* s = ts();
        s->lineTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PoolBlockEntry));
        s->runTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PoolBlockEntry));
        s->advanceBuffer = (int32_t*)calloc(128, sizeof(int32_t));
        inst->advanceCapacity = 128;
        s->justifyTable = (JustifyEntry*)calloc(129, 18);
        inst->justifyCapacity = 128;
        if (!InitColorTable(s, inst)) return false;
        s->fontTable = new FontTable();
        s->fontTable->FontTableInit(window, s, inst, heap(), 0);
        CharFormat cf = {};
        cf.size = 40;
        strcpy(cf.lf.lfFaceName, "Times New Roman");
        uint16_t font = s->fontTable->FontTableLookup(&cf, 0, 2);
        if (font >= kFontNotFound) return false;
        uint16_t b, o;
        if (!TextLineAlloc(window, s, inst, heap(), 0, 0, &b, &o) || b || o) return false;
        TextLine* last = LineCacheGet(s, heap(), inst, 0, 0);
        memset(last, 0, sizeof *last);
        last->UsedLen = 1;
        last->flags = LineDisplay | LineHardEnd;
        BlockHandle text = BlockReAllocRetry(window, s, heap(), 0, 16);
        if (!text) return false;
        last = LineCacheGet(s, heap(), inst, 0, 0);
        last->text = text;
        *(uint8_t*)BlockLock(heap(), text) = 0xA4;
        BlockUnlock(heap(), text);
        inst->insFont = font;
        DocLineCount(inst) = 1;
        inst->flagsA = FlagA_InsertMode;
        inst->flagsB = FlagB_DocReady;
        inst->textWidthPx = (uint16_t)textWidthPx;
        inst->viewWidth = 600;
        inst->viewHeight = 400;
        inst->caretItemState = 2;
        last = LineCacheGet(s, heap(), inst, 0, 0);
        if (!PrepareCaretInsert(window, s, inst, heap(), last, 0)) return false;
        PoolCacheRelease(s, heap());
        return true;
    }

    // Appends a paragraph at the caret (the last line), without wrap.
    bool AddParagraph(const std::string& p, bool more) {
        const uint8_t* bytes = (const uint8_t*)p.data();
        size_t left = p.size();
        while (left > 0) {
            uint16_t k = (uint16_t)(left < 4000 ? left : 4000);
            TextLine* line = LineCacheGet(ts(), heap(), inst, inst->caretLine.block, inst->caretLine.offset);
            if (!line || !TextInsertBytes(window, ts(), inst, heap(), line, bytes, k, 0)) return false;
            bytes += k;
            left -= k;
        }
        PoolCacheRelease(ts(), heap());
        if (more && !TextSplitLine(window, ts(), inst, heap(), &inst->selection, nullptr, 0, 1, 0, 1)) return false;
        PoolCacheRelease(ts(), heap());
        return true;
    }
};

}  // namespace

// The peer: Wine's RichEdit 2.0 with a 1 MB plain text of the same words,
// 2,000 characters typed in its middle with WM_CHAR.
void PeerTyping() {
    HMODULE riched = LoadLibraryA("riched20.dll");
    if (!riched) return;
    HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_OVERLAPPED | ES_MULTILINE, 0, 0, 600, 400, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!edit) return;
    SendMessageA(edit, EM_EXLIMITTEXT, 0, 64 * 1024 * 1024);
    Gen gen;
    std::string text;
    while (text.size() < 1024 * 1024) text += gen.Paragraph() + "\r\n";
    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)text.c_str());
    LRESULT middle = (LRESULT)(text.size() / 2);
    SendMessageA(edit, EM_SETSEL, middle, middle);
    std::string typed;
    while (typed.size() < 2000) typed += gen.Word() + " ";
    typed.resize(2000);
    double t0 = Now();
    for (char c : typed) SendMessageA(edit, WM_CHAR, (WPARAM)(uint8_t)c, 0);
    double t = Now() - t0;
    std::printf("typing_bench.peer_riched20_1MB_keystroke_mean %.1f us\n", t / 2000 * 1e6);
    DestroyWindow(edit);
}

int main() {
    ZIZ_LibInit(GetModuleHandleA(nullptr));
    Doc doc;
    // 6.5 inches of text at the printer's resolution.
    if (!doc.Open(1950)) {
        std::fprintf(stderr, "document set-up failed\n");
        return 1;
    }
    Gen gen;
    size_t bytes = 0;
    const size_t target = 5u * 1024 * 1024;
    double t0 = Now();
    while (bytes < target) {
        std::string p = gen.Paragraph();
        bytes += p.size();
        if (!doc.AddParagraph(p, bytes < target)) {
            std::fprintf(stderr, "building the document failed at %zu bytes\n", bytes);
            return 1;
        }
    }
    double built = Now() - t0;
    std::printf("typing_bench.document_bytes %zu bytes\n", bytes);
    std::printf("typing_bench.paragraphs %u count\n", (unsigned)DocLineCount(doc.inst));
    std::printf("typing_bench.build_time %.3f s\n", built);

    // The whole document laid out with word wrap, then once more (nothing changes).
    doc.inst->flagsA |= FlagA_WordWrap;
    t0 = Now();
    int32_t r = ReflowAll(doc.window, doc.ts(), doc.inst, doc.heap(), &doc.inst->selection, nullptr, 0);
    double reflow = Now() - t0;
    std::printf("typing_bench.reflow_all_result %d code\n", (int)r);
    std::printf("typing_bench.reflow_all %.3f s\n", reflow);
    std::printf("typing_bench.lines_after_reflow %u count\n", (unsigned)DocLineCount(doc.inst));
    t0 = Now();
    r = ReflowAll(doc.window, doc.ts(), doc.inst, doc.heap(), &doc.inst->selection, nullptr, 0);
    double again = Now() - t0;
    std::printf("typing_bench.reflow_all_again_result %d code\n", (int)r);
    std::printf("typing_bench.reflow_all_again %.3f s\n", again);

    // 10,000 characters typed one by one in the middle of the document.
    uint32_t middle = DocLineCount(doc.inst) / 2;
    GotoLine(doc.window, doc.ts(), doc.inst, doc.heap(), &doc.inst->selection, nullptr, 3, middle);
    PoolCacheRelease(doc.ts(), doc.heap());
    std::string typed;
    while (typed.size() < 10000) typed += gen.Word() + " ";
    typed.resize(10000);
    double worst = 0;
    t0 = Now();
    for (char c : typed) {
        double k0 = Now();
        if (!TextInsertChar(doc.window, doc.ts(), doc.inst, doc.heap(), &doc.inst->selection, nullptr, (uint8_t)c, 1)) {
            std::fprintf(stderr, "typing failed\n");
            return 1;
        }
        PoolCacheRelease(doc.ts(), doc.heap());
        double k = Now() - k0;
        if (k > worst) worst = k;
    }
    double typing = Now() - t0;
    std::printf("typing_bench.keystroke_mean %.1f us\n", typing / 10000 * 1e6);
    std::printf("typing_bench.keystroke_worst %.1f us\n", worst * 1e6);
    std::printf("typing_bench.typing_total %.3f s\n", typing);
    PeerTyping();
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        std::printf("typing_bench.peak_working_set %.1f MB\n", pmc.PeakWorkingSetSize / 1048576.0);
    return 0;
}
