// A document for the layout tests: an editor instance in a window of its
// own (so that its queue can hold typed characters), with the permanent last
// line, one font and the test printer's description, made the way document
// creation makes it.  Expected line breaks are computed from GDI measurements
// of the same font on the printer's information context.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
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
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

// Printer widths of one font of an editor, from GDI on its printer's
// information context (all 0 when the font or the context is missing).
inline std::vector<int> FontPrinterWidths(EditInstance* inst, uint16_t font) {
    std::vector<int> widths(256, 0);
    FontTable* fonts = inst ? inst->store.fontTable : nullptr;
    FontRecord* rec = fonts ? fonts->LockRecord(font) : nullptr;
    if (!rec) return widths;
    LOGFONTA lf = rec->half[kFontPrinter].lf;
    fonts->UnlockRecord(font);
    HDC ic = GetPrinterIC(inst->printerIndex);
    if (!ic) return widths;
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(ic, f);
    INT w[256];
    GetCharWidth32A(ic, 0, 255, w);
    SelectObject(ic, old);
    DeleteObject(f);
    for (int i = 0; i < 256; ++i) widths[i] = w[i];
    return widths;
}

// The printer widths of an editor window's insertion font.
inline std::vector<int> EditorPrinterWidths(HWND editor) {
    InstanceView inst(editor);
    return FontPrinterWidths(inst.get(), inst.get() ? inst->insFont : 0);
}

// The lines of an editor window's document as texts (the last line without
// its paragraph mark).
inline std::vector<std::string> EditorLines(HWND editor) {
    std::vector<std::string> out;
    InstanceView view(editor);
    EditInstance* inst = view.get();
    if (!inst) return out;
    TextLine last;
    if (LoadLineCopy(&inst->store, inst->heap, inst, kLastLine, &last)) {
        BlockRef ref = NextRef(last);
        for (int guard = 0; guard < 100000; ++guard) {
            TextLine line;
            if (!LoadLineCopy(&inst->store, inst->heap, inst, ref, &line)) break;
            std::string text;
            if (line.text && line.UsedLen) {
                const char* t = (const char*)BlockLock(inst->heap, line.text);
                text.assign(t, line.UsedLen);
                BlockUnlock(inst->heap, line.text);
            }
            bool lastLine = IsLastLine(ref.block, ref.offset);
            if (lastLine && !text.empty()) text.pop_back();
            out.push_back(text);
            if (lastLine) break;
            ref = NextRef(line);
        }
    }
    PoolCacheRelease(&inst->store, inst->heap);
    return out;
}

struct LayoutDoc {
    HWND window = nullptr;
    EditInstance* inst = nullptr;
    uint16_t font = 0;
    PrinterInfo printer = {};
    int32_t screenDpi = 96;

    static const char* ClassName() {
        static bool done = false;
        if (!done) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "KVLayoutTestWindow";
            wc.cbWndExtra = sizeof(LONG_PTR);
            RegisterClassA(&wc);
            done = true;
        }
        return "KVLayoutTestWindow";
    }

    TextStore* ts() { return &inst->store; }
    PagedHeap* heap() { return inst->heap; }
    EditSelection* sel() { return &inst->selection; }

    // The default printer of the profile as the editor's printer description.
    bool AttachPrinter() {
        char device[256] = "";
        GetProfileStringA("windows", "device", "", device, sizeof device);
        std::string d = device;
        size_t c1 = d.find(','), c2 = c1 == std::string::npos ? c1 : d.find(',', c1 + 1);
        if (c2 == std::string::npos || !gPrinterTable) return false;
        std::string name = d.substr(0, c1), driver = d.substr(c1 + 1, c2 - c1 - 1), port = d.substr(c2 + 1);
        HDC ic = CreatePrinterContext(true, driver.c_str(), name.c_str(), port.c_str(), nullptr);
        if (!ic) return false;
        memset(&printer, 0, sizeof printer);
        size_t at = 0;
        auto put = [&](const std::string& s, uint16_t* offset) {
            *offset = (uint16_t)at;
            memcpy(printer.names + at, s.c_str(), s.size() + 1);
            at += s.size() + 1;
        };
        if (name.size() + driver.size() + port.size() + 3 > sizeof printer.names) {
            DeleteDC(ic);
            return false;
        }
        put(driver, &printer.driverOffset);
        put(name, &printer.deviceOffset);
        put(port, &printer.portOffset);
        HDC screen = GetDC(nullptr);
        screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        printer.dpiX = (uint16_t)GetDeviceCaps(ic, LOGPIXELSX);
        printer.dpiY = (uint16_t)GetDeviceCaps(ic, LOGPIXELSY);
        printer.scaleX = (uint32_t)printer.dpiX * 1000 / (uint32_t)screenDpi;
        printer.scaleY = (uint32_t)printer.dpiY * 1000 / (uint32_t)screenDpi;
        printer.height12 = (uint16_t)(printer.dpiY * 12 / 72);
        DeleteDC(ic);
        uint16_t index = PRINTER_NOINDEX;
        // A key of its own: the entry is this document's alone.
        static uint32_t key = 0x4B560000;
        if (gPrinterTable->Attach(++key, &index) < 0) return false;
        gPrinterTable->SetInfo(index, &printer);
        inst->printerIndex = index;
        return true;
    }

    // Makes the document with a text width in printer pixels.
    void Open(int32_t textWidthPx, const char* face = "Arial", int16_t size = 48, HWND parent = nullptr) {
        window = CreateWindowA(ClassName(), "", parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 400, 300, parent,
                               parent ? (HMENU)(INT_PTR)kEditorId : nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        inst = (EditInstance*)calloc(1, sizeof(EditInstance));
        ASSERT_NE(inst, nullptr);
        inst->printerIndex = PRINTER_NOINDEX;
        inst->heap = &inst->ownHeap;
        inst->paraMarkChar = (char)0xA4;
        inst->lineHeight12 = 16;
        ASSERT_TRUE(AttachPrinter()) << "the test printer is the profile's default printer";
        PagedHeapOpen(window, heap(), 16384, 0);
        TextStore* s = ts();
        s->lineTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PoolBlockEntry));
        s->runTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PoolBlockEntry));
        s->advanceBuffer = (int32_t*)calloc(128, sizeof(int32_t));
        inst->advanceCapacity = 128;
        s->justifyTable = (JustifyEntry*)calloc(129, 18);
        inst->justifyCapacity = 128;
        ASSERT_EQ(InitColorTable(s, inst), 1);
        s->fontTable = new FontTable();
        s->fontTable->FontTableInit(window, s, inst, heap(), 0);
        CharFormat cf = {};
        cf.size = (uint16_t)size;
        strcpy(cf.lf.lfFaceName, face);
        font = s->fontTable->FontTableLookup(&cf, 0, 2);
        ASSERT_LT(font, kFontNotFound);
        // The permanent last line: slot 0 of line block 0, holding the mark.
        uint16_t b = 9, o = 9;
        ASSERT_EQ(TextLineAlloc(window, s, inst, heap(), 0, 0, &b, &o), 1);
        ASSERT_EQ(b, 0);
        ASSERT_EQ(o, 0);
        TextLine* last = LineCacheGet(s, heap(), inst, 0, 0);
        ASSERT_NE(last, nullptr);
        memset(last, 0, sizeof *last);
        last->UsedLen = 1;
        last->flags = LineDisplay | LineHardEnd;
        BlockHandle text = BlockReAllocRetry(window, s, heap(), 0, 16);
        ASSERT_NE(text, 0u);
        last = LineCacheGet(s, heap(), inst, 0, 0);
        last->text = text;
        *(uint8_t*)BlockLock(heap(), text) = 0xA4;
        BlockUnlock(heap(), text);
        inst->insFont = font;
        DocLineCount(inst) = 1;
        inst->flagsA = FlagA_InsertMode | FlagA_WordWrap;
        inst->flagsB = FlagB_DocReady;
        inst->flagsE = FlagE_TypingReplaces;
        inst->textWidthPx = (uint16_t)textWidthPx;
        inst->viewWidth = 400;
        inst->viewHeight = 300;
        inst->caretItemState = 2;
        last = LineCacheGet(s, heap(), inst, 0, 0);
        ASSERT_EQ(PrepareCaretInsert(window, s, inst, heap(), last, 0), 1);
        last = LineCacheGet(s, heap(), inst, 0, 0);
        inst->caretHeight = (uint16_t)(last->ascent + last->descent);
        Check("open");
    }

    void Close() {
        if (inst) {
            PoolCacheRelease(ts(), heap());
            if (ts()->fontTable) {
                ts()->fontTable->FontTableFree();
                delete ts()->fontTable;
            }
            PagedHeapClose(heap());
            if (ts()->lineTable) GlobalFree(ts()->lineTable);
            if (ts()->runTable) GlobalFree(ts()->runTable);
            free(ts()->advanceBuffer);
            free(ts()->justifyTable);
            if (gPrinterTable && inst->printerIndex != PRINTER_NOINDEX) gPrinterTable->Release(inst->printerIndex);
            free(inst);
            inst = nullptr;
        }
        if (window) DestroyWindow(window);
        window = nullptr;
    }

    void Check(const char* where) {
        PoolCacheRelease(ts(), heap());
        std::string reason;
        EXPECT_TRUE(CheckInstanceConsistency(inst, &reason)) << where << ": " << reason;
    }

    // The texts of the lines in order; the last line without its mark.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        TextLine last;
        if (!LoadLineCopy(ts(), heap(), inst, kLastLine, &last)) return out;
        BlockRef ref = NextRef(last);
        for (int guard = 0; guard < 1000000; ++guard) {
            TextLine l;
            if (!LoadLineCopy(ts(), heap(), inst, ref, &l)) break;
            std::string text;
            if (l.text && l.UsedLen) {
                const char* t = (const char*)BlockLock(heap(), l.text);
                text.assign(t, l.UsedLen);
                BlockUnlock(heap(), l.text);
            }
            if (IsLastLine(ref.block, ref.offset)) {
                if (!text.empty()) text.pop_back();
                out.push_back(text);
                break;
            }
            out.push_back(text);
            ref = NextRef(l);
        }
        PoolCacheRelease(ts(), heap());
        return out;
    }
    std::string Joined() {
        std::string all;
        for (auto& l : Lines()) all += l;
        return all;
    }
    // The line at a number and its flags.
    bool LineAt(uint32_t number, BlockRef* ref, TextLine* out) {
        TextLine last;
        if (!LoadLineCopy(ts(), heap(), inst, kLastLine, &last)) return false;
        BlockRef r = NextRef(last);
        for (uint32_t n = 0; n < number; ++n) {
            TextLine l;
            if (!LoadLineCopy(ts(), heap(), inst, r, &l) || IsLastLine(r.block, r.offset)) return false;
            r = NextRef(l);
        }
        *ref = r;
        bool ok = LoadLineCopy(ts(), heap(), inst, r, out);
        PoolCacheRelease(ts(), heap());
        return ok;
    }
    // The character the caret stands before.
    char CaretChar() {
        BlockRef r{};
        TextLine l;
        if (!LineAt(inst->caretLineNumber, &r, &l) || !SameRef(r, inst->caretLine)) return '?';
        if (inst->caretColumn >= l.UsedLen) {
            // At a soft line's end the caret stands before the next line's first character.
            TextLine next;
            if (IsLastLine(r.block, r.offset) || (l.flags & LineHardEnd) ||
                !LoadLineCopy(ts(), heap(), inst, NextRef(l), &next) || !next.UsedLen)
                return '$';
            const char* t = (const char*)BlockLock(heap(), next.text);
            char c = t[0];
            BlockUnlock(heap(), next.text);
            PoolCacheRelease(ts(), heap());
            return c;
        }
        const char* t = (const char*)BlockLock(heap(), l.text);
        char c = t[inst->caretColumn];
        BlockUnlock(heap(), l.text);
        return c;
    }

    int Type(char c) {
        int r = TextInsertChar(window, ts(), inst, heap(), sel(), nullptr, (uint8_t)c, 1);
        PoolCacheRelease(ts(), heap());
        return r;
    }
    void TypeText(const std::string& s) {
        for (char c : s) ASSERT_EQ(Type(c), 1);
    }
    // Places the caret on a line and column.
    void Caret(uint32_t line, uint16_t column) {
        GotoLine(window, ts(), inst, heap(), sel(), nullptr, column, line);
        PoolCacheRelease(ts(), heap());
    }

    // Printer widths of the font, from GDI on the printer's information context.
    std::vector<int> PrinterWidths() { return FontPrinterWidths(inst, font); }
};

// The lines greedy word wrap gives for a paragraph of words separated by
// single blanks: a line keeps its words while their width, without the blank
// that ends the line, stays below the limit.
inline std::vector<std::string> GreedyLines(const std::string& text, const std::vector<int>& widths, int limit) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= text.size()) {
        size_t sp = text.find(' ', at);
        if (sp == std::string::npos) {
            words.push_back(text.substr(at));
            break;
        }
        words.push_back(text.substr(at, sp - at + 1));
        at = sp + 1;
    }
    auto width = [&](const std::string& s) {
        int w = 0;
        for (unsigned char c : s) w += widths[c];
        return w;
    };
    auto trim = [](std::string t) {
        if (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    std::vector<std::string> lines;
    std::string cur;
    for (std::string w : words) {
        if (!cur.empty() && width(trim(cur + w)) >= limit) {
            lines.push_back(cur);
            cur.clear();
        }
        // A word wider than the line is cut where it overflows, keeping at
        // least one character on each line.
        while (cur.empty() && width(trim(w)) >= limit && trim(w).size() > 1) {
            size_t k = 0;
            int x = 0;
            while (k < w.size() && x + widths[(unsigned char)w[k]] < limit) x += widths[(unsigned char)w[k++]];
            if (k == 0) k = 1;
            lines.push_back(w.substr(0, k));
            w = w.substr(k);
        }
        cur += w;
    }
    lines.push_back(cur);
    return lines;
}
