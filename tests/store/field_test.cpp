// The input-field table and field insertion, through the editor window's
// messages, with the consistency check after every message.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include "editor/message_table.h"
#include "host/kvvm60.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_metrics.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD fontCalls = HostVmTestFontCalls();
        editor = MakeEditor(parent.hwnd(), 0x0100 /* input notifications */);
        ASSERT_TRUE(editor);
        EXPECT_GT(HostVmTestFontCalls(), fontCalls) << "the document's fonts come from the host's font maker";
        {
            InstanceView inst(editor);
            ASSERT_TRUE(inst.get());
            std::string codes;
            for (UINT c : parent.codes()) codes += std::to_string(c) + " ";
            ASSERT_TRUE(inst->store.fieldTable) << "the document has a field table; notifications: " << codes;
            ASSERT_TRUE(inst->flagsB & FlagB_DocReady) << "the document is ready";
            // The text stays on one line: no word wrap in these tests.
            inst->flagsA &= (uint16_t)~FlagA_WordWrap;
        }
        std::string reason;
        ASSERT_TRUE(CheckEditorConsistency(editor, &reason)) << reason;
        parent.clear();
    }
    void TearDown() override {
        if (editor) DestroyWindow(editor);
    }
    std::string LockedText(uint16_t id, int which) {
        auto p = (const char*)CheckedSend(editor, LX_LOCKFIELDTEXT, id, which);
        std::string s = p ? p : "<none>";
        CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0);
        return s;
    }
    int Count(UINT code) const {
        int n = 0;
        for (auto& note : parent.notes)
            if (note.code == code) ++n;
        return n;
    }
    // The caret line's bytes.
    std::string CaretLineText() {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        TextLine* line = LineCacheGet(ts, inst->heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
        std::string s;
        if (line) {
            auto text = (const char*)BlockLock(inst->heap, line->text);
            if (text) s.assign(text, line->UsedLen);
            if (text) BlockUnlock(inst->heap, line->text);
        }
        PoolCacheRelease(ts, inst->heap);
        return s;
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

TEST_F(FieldTest, NamesAndDataTextsAreFoundById) {
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 11, (LPARAM) "Nombre"));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDID, 0, 0)) << "the sentinel";
    EXPECT_EQ(11, CheckedSend(editor, LX_GETFIELDID, 1, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDID, 2, 0)) << "beyond the table";
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDID, 0xFFFFFFFF, 0));
    EXPECT_EQ("??", LockedText(11, 0)) << "a new entry's data text";
    EXPECT_EQ("Nombre", LockedText(11, 1));

    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "Juan"));
    EXPECT_EQ("Juan", LockedText(11, 0));
    EXPECT_EQ(1, Count(91)) << "the first modification is told once";
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "Juan"));
    EXPECT_EQ(1, Count(91));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 12, (LPARAM) "Apellido"));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 11, (LPARAM) "Nombre completo"));
    EXPECT_EQ("Nombre completo", LockedText(11, 1));
    EXPECT_EQ("Apellido", LockedText(12, 1));
    EXPECT_EQ(2, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(12, CheckedSend(editor, LX_GETFIELDID, 2, 0));

    // Look-up by name ignores case; an unknown name gives the next id.
    InstanceView inst(editor);
    EXPECT_EQ(11, FieldIdByName(&inst->store, inst.get(), inst->heap, "NOMBRE COMPLETO"));
    EXPECT_EQ(13, FieldIdByName(&inst->store, inst.get(), inst->heap, "Otro"));
    EXPECT_EQ(13, FieldIdByName(&inst->store, inst.get(), inst->heap, nullptr));
}

TEST_F(FieldTest, UnknownIdsAndBadIdsChangeNothing) {
    {
        InstanceView inst(editor);
        EXPECT_EQ(11, FieldIdByName(&inst->store, inst.get(), inst->heap, "cualquiera"));
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDDATA, 40, (LPARAM) "x"));
    EXPECT_EQ(0, CheckedSend(editor, LX_LOCKFIELDTEXT, 40, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDNAME, 0, (LPARAM) "sentinel")) << "entry 0 is the sentinel";
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDNAME, 9, (LPARAM) "nine"));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(0, Count(91));

    // A table size larger than the table's block is read only as far as the block.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 11, (LPARAM) "Once"));
    HGLOBAL table;
    {
        InstanceView inst(editor);
        table = inst->store.fieldTable;
    }
    SIZE_T real = GlobalSize(table);
    CheckedSend(editor, LX_SETFIELDTABLE, 100000, (LPARAM)table);
    EXPECT_EQ((LRESULT)(real / 10 - 1), CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDID, real / 10, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "dato"));
    EXPECT_EQ("dato", LockedText(11, 0));
    CheckedSend(editor, LX_SETFIELDTABLE, 20, (LPARAM)table);
    EXPECT_EQ(1, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
}

// While a field text is locked for the client the document counts as not
// ready: editing messages are refused until it is released.
TEST_F(FieldTest, ALockedTextHoldsEditingBack) {
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 11, (LPARAM) "A"));
    auto p = (const char*)CheckedSend(editor, LX_LOCKFIELDTEXT, 11, 0);
    ASSERT_TRUE(p);
    EXPECT_STREQ("??", p);
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "B")) << "refused while locked";
    EXPECT_EQ(0, CheckedSend(editor, LX_INSERTFIELD, 11, (LPARAM) "A"));
    CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0);
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "B"));
    EXPECT_EQ("B", LockedText(11, 0));
    // Releasing when nothing is locked does nothing.
    CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0);
    InstanceView inst(editor);
    EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
}

TEST_F(FieldTest, InsertingAFieldPutsItsAnchorAtTheCaret) {
    std::string before = CaretLineText();
    EXPECT_EQ(0, CheckedSend(editor, LX_INSERTFIELD, 9, (LPARAM) "Nueve")) << "ids below 10 are refused";
    EXPECT_EQ(before, CaretLineText());
    EXPECT_EQ(0, Count(86));

    WPARAM idAndFlags = 10 | (FieldVisible << 8);
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, idAndFlags, (LPARAM) "Campo"));
    EXPECT_EQ(1, Count(86));
    EXPECT_EQ(1, Count(91));
    std::string text = CaretLineText();
    ASSERT_EQ(before.size() + 1, text.size());
    EXPECT_EQ('\x01', text[0]);
    EXPECT_EQ(before.back(), text.back()) << "the paragraph mark stays last";
    EXPECT_EQ(1, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(10, CheckedSend(editor, LX_GETFIELDID, 1, 0));
    EXPECT_EQ("Campo", LockedText(10, 1));
}

// With a selection: when insertions replace it the field is refused (the
// selection stays); otherwise the selection is dropped and the field goes in.
TEST_F(FieldTest, ASelectionIsDroppedOrTheInsertionRefused) {
    std::string before = CaretLineText();
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_Selection;
        inst->flagsE |= FlagE_TypingReplaces;
    }
    EXPECT_EQ(0, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    EXPECT_EQ(before, CaretLineText());
    EXPECT_EQ(1, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    {
        InstanceView inst(editor);
        inst->flagsE &= (uint16_t)~FlagE_TypingReplaces;
    }
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Campo"));
    EXPECT_EQ(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    EXPECT_EQ(before.size() + 1, CaretLineText().size());
}

// A caret beyond the end of the text: the gap is filled with blanks first,
// before the paragraph mark of the last line.
TEST_F(FieldTest, InsertingBeyondTheTextFillsTheGapWithBlanks) {
    std::string before = CaretLineText();
    {
        InstanceView inst(editor);
        inst->caretColumn = (uint16_t)(before.size() - 1 + 4);
    }
    EXPECT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 12, (LPARAM) "Lejos"));
    std::string text = CaretLineText();
    std::string expected = before.substr(0, before.size() - 1) + "    " + '\x01' + before.back();
    EXPECT_EQ(expected, text);
}

// With word wrap the lines holding fields are laid out again at once; with
// any text width (0 puts each item on a line of its own, never an empty line
// before it) the document stays sound after every message.
TEST_F(FieldTest, WithWordWrapTheDocumentStaysSound) {
    for (uint16_t width : {0, 40, 3000}) {
        {
            InstanceView inst(editor);
            inst->flagsA |= FlagA_WordWrap;
            inst->textWidthPx = width;
        }
        for (uint16_t id = 10; id < 13; ++id)
            EXPECT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, id, (LPARAM) "Campo")) << width;
        EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "un texto bastante largo")) << width;
        InstanceView inst(editor);
        EXPECT_LT(DocLineCount(inst.get()), 20u) << "width " << width;
    }
    EXPECT_EQ(3, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
}

// A field of several lines, inserted with the 8-byte block, makes its line
// as tall as its data text's lines: descent (n - 1) x ascent + n x descent
// of the field's font; new data lays the line out again, and the document
// height follows.
TEST_F(FieldTest, AFieldOfSeveralLinesMakesItsLineTaller) {
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 20, (LPARAM) "Varias"));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 20, (LPARAM) "uno"));
    struct {
        uint16_t id;
        uint16_t flags;
        uint32_t name;
    } block = {20, (uint16_t)(FieldMultiLine | FieldVisible), (uint32_t)(uintptr_t) "Varias"};
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELDEX, 0, (LPARAM)&block));
    EXPECT_EQ(0, CheckedSend(editor, LX_INSERTFIELDEX, 0, 0)) << "no block";
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 20, (LPARAM) "uno\rdos\rtres"));
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    FontRecord* r = ts->fontTable->LockRecord(inst->insFont);
    ASSERT_TRUE(r);
    PackedTextMetric tm = r->half[kFontScreen].tm;
    ts->fontTable->UnlockRecord(inst->insFont);
    // The line that holds the field.
    uint16_t lb = 0, lo = 0;
    TextLine found{};
    bool have = false;
    int64_t heights = 0;
    do {
        TextLine* line = LineCacheGet(ts, inst->heap, inst.get(), lb, lo);
        ASSERT_TRUE(line);
        TextLine copy = *line;
        heights += copy.ascent + copy.descent;
        for (uint16_t rb = copy.firstRunBlock, ro = copy.firstRunOffset; ro;) {
            StyleRun* run = RunCacheGet(ts, inst->heap, inst.get(), rb, ro);
            if (run->type == 20) {
                found = copy;
                have = true;
            }
            rb = run->nextBlock;
            ro = run->nextOffset;
        }
        lb = copy.nextBlock;
        lo = copy.nextOffset;
    } while (!(lb == 0 && lo == 0));
    PoolCacheRelease(ts, inst->heap);
    ASSERT_TRUE(have);
    EXPECT_GE(found.descent, 2 * tm.tmAscent + 3 * tm.tmDescent);
    EXPECT_GE(found.ascent, tm.tmAscent);
    EXPECT_EQ(heights, LongPosValue(inst->docHeight));
}

// The width of a field that shows its data text is that of its text in the
// field's font, on the screen and on the printer.
TEST_F(FieldTest, AFieldIsAsWideAsItsDataText) {
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 10, (LPARAM) "Ancho"));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 10, (LPARAM) "WWii"));
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Ancho"));
    InstanceView inst(editor);
    TextStore* ts = &inst->store;
    TextLine* line = LineCacheGet(ts, inst->heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
    ASSERT_TRUE(line);
    TextLine copy = *line;
    int32_t sx = 0, px = 0;
    LineOffsetToX(ts, inst->heap ? inst.get() : nullptr, inst->heap, nullptr, &copy, 1, &sx, &px);
    FontRecord* r = ts->fontTable->LockRecord(inst->insFont);
    ASSERT_TRUE(r);
    HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    HFONT f = CreateFontIndirectA(&r->half[kFontScreen].lf);
    HGDIOBJ old = SelectObject(screen, f);
    int expected = 0;
    for (char c : std::string("WWii")) {
        SIZE s{};
        GetTextExtentPoint32A(screen, &c, 1, &s);
        expected += s.cx;
    }
    SelectObject(screen, old);
    DeleteObject(f);
    DeleteDC(screen);
    int printerExpected = 0;
    for (char c : std::string("WWii")) printerExpected += r->half[kFontPrinter].widths[(uint8_t)c];
    ts->fontTable->UnlockRecord(inst->insFont);
    PoolCacheRelease(ts, inst->heap);
    EXPECT_EQ(expected, sx);
    EXPECT_EQ(printerExpected, px);
    EXPECT_GT(px, sx) << "the test printer has more pixels per inch than the screen";
}

}  // namespace

namespace {

// Removes the profile's default printer for the life of the guard and puts
// it back on every path.
class NoDefaultPrinter {
public:
    NoDefaultPrinter() {
        GetProfileStringA("windows", "device", "", saved_, sizeof saved_);
        WriteProfileStringA("windows", "device", nullptr);
    }
    ~NoDefaultPrinter() { WriteProfileStringA("windows", "device", saved_[0] ? saved_ : nullptr); }
    const char* saved() const { return saved_; }

private:
    char saved_[256] = {0};
};

// With no printer at all the printer's pixels are the screen's: a field's
// printer width equals its screen width, both GDI's on the screen, and
// nothing divides by zero on the way.
TEST(NoPrinterExclusive, FieldsAndLinesAreMeasuredOnTheScreen) {
    NoDefaultPrinter guard;
    ASSERT_TRUE(guard.saved()[0]) << "the prefix has a default printer to remove";
    ParentRecorder parent;
    // A module of its own gets a printer-table entry of its own, made now.
    HWND editor = MakeEditor(parent.hwnd(), 0, (HINSTANCE)(UINT_PTR)0x7E510000);
    ASSERT_TRUE(editor);
    {
        InstanceView inst(editor);
        inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    }
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 10, (LPARAM) "Ancho"));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 10, (LPARAM) "WWii"));
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 10, (LPARAM) "Ancho"));
    {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        TextLine* line = LineCacheGet(ts, inst->heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
        ASSERT_TRUE(line);
        TextLine copy = *line;
        EXPECT_GT(copy.ascent + copy.descent, 0);
        int32_t sx = 0, px = 0;
        LineOffsetToX(ts, inst.get(), inst->heap, nullptr, &copy, 1, &sx, &px);
        FontRecord* r = ts->fontTable->LockRecord(inst->insFont);
        ASSERT_TRUE(r);
        HDC screen = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        HFONT f = CreateFontIndirectA(&r->half[kFontScreen].lf);
        HGDIOBJ old = SelectObject(screen, f);
        int expected = 0;
        for (char c : std::string("WWii")) {
            SIZE s{};
            GetTextExtentPoint32A(screen, &c, 1, &s);
            expected += s.cx;
        }
        SelectObject(screen, old);
        DeleteObject(f);
        DeleteDC(screen);
        EXPECT_EQ(r->half[kFontScreen].lf.lfHeight, r->half[kFontPrinter].lf.lfHeight);
        ts->fontTable->UnlockRecord(inst->insFont);
        PoolCacheRelease(ts, inst->heap);
        EXPECT_EQ(expected, sx);
        EXPECT_EQ(sx, px);
        EXPECT_GT(CalcWidestLine(ts, inst.get(), inst->heap, nullptr), 0);
    }
    DestroyWindow(editor);
}

}  // namespace

namespace {

// A new document: the old one's fields and text are gone, the field table
// holds only its sentinel again, and the document is sound and ready.
TEST(NewDocument, ReplacesTheDocumentWithAnEmptyOne) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDNAME, 11, (LPARAM) "Uno"));
    ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 11, (LPARAM) "Uno"));
    ASSERT_EQ(1, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_NEWDOCUMENT, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0));
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
        EXPECT_EQ(1u, DocLineCount(inst.get()));
    }
    DestroyWindow(editor);
}

}  // namespace
