// A re-fit at an unchanged text width gives the same line breaks, whatever
// the view painted or where the caret stood in between: the bundled sample
// (its justified paragraph among the rest) is fitted again and again at one
// width, at another width and back, and each time its lines hold the same
// text as after the first fit at that width.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include "bench/rtf_gen.h"
#include "editor/message_table.h"
#include "store/document.h"
#include "store/line_metrics.h"
#include "tests/common/doc_record.h"
#include "tests/common/doc_util.h"
#include "tests/common/source_path.h"

namespace {

std::vector<std::string> LineTexts(HWND editor) {
    std::vector<std::string> out;
    for (const RecordedLine& l : RecordLines(editor, 100000)) out.push_back(l.text);
    return out;
}

// What can happen between two fits: the view painted, the caret put on
// every line in turn (each line's caret position measured), the window
// resized and painted, nothing.
enum Between { kNothing, kPaint, kCaretEverywhere, kResize };

void DoBetween(HWND editor, Between what) {
    if (what == kPaint) {
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
    } else if (what == kResize) {
        SetWindowPos(editor, nullptr, 0, 0, 420, 330, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(editor);
        SetWindowPos(editor, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(editor);
    } else if (what == kCaretEverywhere) {
        LRESULT lines = SendMessageA(editor, LX_GETLINECOUNT, 0, 0);
        for (LRESULT i = 0; i < lines; ++i) CheckedSend(editor, LX_GOTOLINE, 5, (LPARAM)i);
    }
}

TEST(RefitStable, TheSampleRefittedAtOneWidthKeepsItsLineBreaks) {
    ParentRecorder parent;
    ShowWindow(parent.hwnd(), SW_SHOW);
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    std::string copy = TempPath("stable", "sample.rtf");
    WriteBytes(copy, ReadFileBytes(SourcePath("samples/sample.rtf")));
    ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)copy.c_str()), 1);
    const std::string text = GetText(editor);
    // Widths in screen pixels: the justified paragraph breaks into a few
    // lines at each, and more at the narrower ones.
    const uint16_t widths[] = {120, 173, 240, 317, 400, 555};
    const Between betweens[] = {kNothing, kPaint, kCaretEverywhere, kResize};
    for (uint16_t w : widths) {
        SCOPED_TRACE("width " + std::to_string(w));
        // Each fit at w follows one at the wider width, as the fits "and
        // back" below do: a line whose tab could be pulled back into the line
        // before it is measured from the indent, so a narrower layout may
        // keep it on a line of its own where a wider one's fit keeps it on.
        CheckedSend(editor, LX_SETTEXTWIDTH1, (uint16_t)(w + 97), 0);
        CheckedSend(editor, LX_SETTEXTWIDTH1, w, 0);
        const std::vector<std::string> first = LineTexts(editor);
        ASSERT_GT(first.size(), 3u);
        for (Between b : betweens) {
            SCOPED_TRACE("between fits: " + std::to_string((int)b));
            for (int again = 0; again < 3; ++again) {
                DoBetween(editor, b);
                CheckedSend(editor, LX_SETTEXTWIDTH1, w, 0);
                ASSERT_EQ(LineTexts(editor), first) << "fit " << again + 2 << " at the same width";
            }
            // To another width and back.
            DoBetween(editor, b);
            CheckedSend(editor, LX_SETTEXTWIDTH1, (uint16_t)(w + 97), 0);
            DoBetween(editor, b);
            CheckedSend(editor, LX_SETTEXTWIDTH1, w, 0);
            ASSERT_EQ(LineTexts(editor), first) << "back from a wider fit";
            // Word wrap off and on again fits the lines to the width again.
            CheckedSend(editor, LX_SETWORDWRAP, 0, 0);
            CheckedSend(editor, LX_SETWORDWRAP, 1, 0);
            DoBetween(editor, b);
            CheckedSend(editor, LX_SETTEXTWIDTH1, w, 0);
            ASSERT_EQ(LineTexts(editor), first) << "after word wrap off and on";
        }
        ASSERT_EQ(GetText(editor), text);
    }
    DestroyWindow(editor);
    DeleteFileA(copy.c_str());
}

// Fills a measuring table's bytes as other code may have left them: entry 0
// claims a full table and entry k names the offset first + k, with the
// widths given by the fill byte.
void FillTable(uint8_t* table, uint8_t fill, uint16_t firstOffset) {
    memset(table, fill, kJustifyEntryBytes * kJustifyEntries);
    for (uint32_t k = 0; k < kJustifyEntries; ++k) {
        uint16_t off = k == 0 ? (uint16_t)(kJustifyEntries - 1) : (uint16_t)(firstOffset + k);
        memcpy(table + k * kJustifyEntryBytes + 16, &off, 2);
    }
}

// Editors loading one generated document (paragraphs of every alignment,
// justified ones among them) at one width break it into the same lines,
// whatever the memory their tables were made in held before.
TEST(RefitStable, OneDocumentLoadedTwiceOverDifferentHeapContentsBreaksAlike) {
    ParentRecorder parent;
    std::string copy = TempPath("stable", "generated.rtf");
    WriteBytes(copy, rtfgen::Generate(40000, 20261229u));
    struct Heap {
        const char* name;
        uint8_t fill;
        uint16_t firstOffset;
    } heaps[] = {{"as found", 0x00, 0}, {"narrow spaces", 0x01, 0}, {"wide spaces", 0x7F, 1}, {"odd offsets", 0x20, 2}};
    std::vector<std::string> reference, narrowReference;
    LRESULT referenceCount = 0;
    for (const Heap& h : heaps) {
        SCOPED_TRACE(h.name);
        HWND editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)copy.c_str()), 1);
        std::vector<std::string> lines = LineTexts(editor);
        LRESULT count = SendMessageA(editor, LX_GETLINECOUNT, 0, 0);
        ASSERT_EQ(count, (LRESULT)lines.size());
        if (reference.empty()) {
            reference = lines;
            referenceCount = count;
            ASSERT_GT(count, 100);
        } else {
            EXPECT_EQ(count, referenceCount);
            EXPECT_EQ(lines, reference);
        }
        // A re-fit at the same width keeps them.
        CheckedSend(editor, LX_SETTEXTWIDTH1, 500, 0);
        std::vector<std::string> narrow = LineTexts(editor);
        CheckedSend(editor, LX_SETTEXTWIDTH1, 500, 0);
        EXPECT_EQ(LineTexts(editor), narrow);
        if (narrowReference.empty()) narrowReference = narrow;
        else EXPECT_EQ(narrow, narrowReference);
        // The memory this editor's justification table held is given back
        // holding the next case's bytes; the next editor's table may be
        // made in it.
        if (&h + 1 != std::end(heaps)) {
            InstanceView inst(editor);
            ASSERT_TRUE(inst->store.justifyTable);
            FillTable((uint8_t*)inst->store.justifyTable, (&h)[1].fill, (&h)[1].firstOffset);
        }
        DestroyWindow(editor);
    }
    DeleteFileA(copy.c_str());
}

}  // namespace
