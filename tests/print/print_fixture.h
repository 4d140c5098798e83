// Helpers of the print tests: documents made through the editor's messages,
// the lines read back with their flags and printer heights, and the pages
// those flags make.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "tests/editor/editor_fixture.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "editor/message_table.h"
#include "store/conversions.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "print/page_measure.h"
#include "print/printer_table.h"

struct PrintedLine {
    uint16_t flags;
    uint32_t height;   // printer height without the part above the text
    uint16_t extra;
    uint16_t used;
};

// Every line of the editor's document with its flags and printer metrics.
inline std::vector<PrintedLine> ReadLines(HWND editor) {
    std::vector<PrintedLine> out;
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    BlockRef ref = FirstLineRef(ts, inst.get(), heap);
    for (int guard = 0; guard < 2000000; ++guard) {
        TextLine line;
        if (!ReadLine(ts, inst.get(), heap, ref.block, ref.offset, &line)) break;
        PrintedLine p{line.flags, 0, 0, line.UsedLen};
        uint16_t ascent;
        CalcLineMetrics(ts, inst.get(), heap, nullptr, &line, &p.height, &p.extra, &ascent);
        out.push_back(p);
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = BlockRef{line.nextBlock, line.nextOffset};
    }
    return out;
}

// The pages the flags make: the first line index of each page.
inline std::vector<size_t> PageStarts(const std::vector<PrintedLine>& lines) {
    std::vector<size_t> starts{0};
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].flags & (LinePageBreak | LinePageStart)) starts.push_back(i + 1);
    return starts;
}

// The text height available on a page: the text height in printer pixels
// from the page format (LX_GETTEXTSIZE, document units), less header and footer.
inline uint32_t AvailableHeight(HWND editor, uint32_t header = 0, uint32_t footer = 0) {
    uint32_t size = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    uint32_t units = (uint32_t)SendMessageA(editor, LX_GETUNIT, 0, 0);
    PrinterInfo info;
    {
        InstanceView inst(editor);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
    }
    uint32_t px = (uint32_t)kvconv::UnitsToPixels(HIWORD(size), info.dpiY, (int32_t)units, true);
    return px - header - footer;
}

// "line 0\r\nline 1\r\n..." with a form feed after the lines in `breaks`.
inline std::string NumberedLines(int n, const std::vector<int>& breaks = {}) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "line " + std::to_string(i);
        bool brk = false;
        for (int b : breaks) brk |= b == i;
        if (i + 1 < n) s += brk ? "\r\n\f" : "\r\n";
    }
    return s;
}

// A page format on the printer's paper: 2 cm margins on every side.
inline void SetPageMargins(HWND editor, uint16_t margin = 2000) {
    SendMessageA(editor, LX_SETMARGINS, 0, (LPARAM)(margin | (uint32_t)margin << 16));
    SendMessageA(editor, LX_SETRIGHTBOTTOMMARGINS, 0, (LPARAM)(margin | (uint32_t)margin << 16));
}

// Checks the page ends the flags make against the available height: each
// page's lines fit, and the first line of a page that no hard break starts
// would not have fitted on the page before (unless that page is empty).
inline void ExpectPagesFit(const std::vector<PrintedLine>& lines, uint32_t available) {
    std::vector<size_t> starts = PageStarts(lines);
    for (size_t p = 0; p < starts.size(); ++p) {
        size_t end = p + 1 < starts.size() ? starts[p + 1] : lines.size();
        uint64_t sum = 0;
        for (size_t i = starts[p]; i < end; ++i) sum += lines[i].height;
        // A single line taller than a page stands alone.
        if (end - starts[p] > 1) {
            EXPECT_LE(sum, available) << "page " << p;
        }
        if (p + 1 < starts.size() && !(lines[end - 1].flags & LinePageBreak) && end < lines.size()) {
            EXPECT_GT(sum + lines[end].height, available) << "page " << p << " ended early";
        }
    }
}

