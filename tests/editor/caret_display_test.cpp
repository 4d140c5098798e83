// The system caret, the selection operations and the incremental selection
// highlight, through the editor's messages on real windows.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "editor/caret_display.h"
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/long_pos.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

constexpr int kW = 320, kH = 140;

// Two numbers as the editor answers them: column and line for a position, columns and lines for a
// span. The operators let GoogleTest compare and print it.
struct Pair {
    uint32_t first, second;
    bool operator==(const Pair& o) const { return first == o.first && second == o.second; }
};
std::ostream& operator<<(std::ostream& os, const Pair& p) { return os << "(" << p.first << ", " << p.second << ")"; }

// The message's result is taken as a pointer to a ResultPair and its values are copied out at
// once. A zero result becomes a pair of 0xFFFFFFFF, so a comparison with an expected pair fails
// readably and does not read through null.
Pair Answer(HWND editor, UINT message) {
    auto r = (const ResultPair*)CheckedSend(editor, message, 0, 0);
    return r ? Pair{r->first, r->second} : Pair{0xFFFFFFFF, 0xFFFFFFFF};
}
Pair Caret(HWND editor) { return Answer(editor, LX_GETCARETPOS); }

// Counts the pixels that differ over the common length only. A difference in size adds nothing, so
// both sides have to be grabs of the same area, as Screen makes them.
int Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// An editor of kW x kH under a shown parent that answers the background
// query with 0 (the class brush), so the view paints on white.
class CaretView : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the editor is created, so that its first paint already gets this
        // answer. Returning false sends every other message on to the recorder's normal handling.
        parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CTLCOLORMSGBOX) return false;
            *r = 0;
            return true;
        };
        // Showing the parent does not activate it; tests that need the keyboard focus take it
        // themselves through Focus.
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, parent.hwnd(),
                                 (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(editor);
    }
    // The editor is destroyed while the parent member is still alive, so whatever it sends during
    // its destruction still finds a live recorder.
    void TearDown() override {
        if (editor) DestroyWindow(editor);
    }
    // Runs f on the instance whose handle the window keeps at extra offset 0, locked for the
    // length of the call; the pointer must not be kept afterwards. The pool cache is released
    // before the unlock because f may have loaded records through it. When the lock fails the
    // assertion leaves only this function: f does not run and the variables it would have filled
    // keep their old values.
    template <class F>
    void WithInstance(F f) {
        HGLOBAL h = (HGLOBAL)GetWindowLongPtrA(editor, 0);
        auto inst = (EditInstance*)GlobalLock(h);
        ASSERT_TRUE(inst);
        f(inst);
        PoolCacheRelease(&inst->store, inst->heap);
        GlobalUnlock(h);
    }
    void SetText(const char* text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text);
        Repaint();
    }
    // UpdateWindow delivers WM_PAINT before it returns, so the window is up to date when the
    // caller reads pixels or the caret.
    void Repaint() {
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
    }
    // Reads the pixels as they stand and invalidates nothing. The highlight tests depend on this:
    // what a message drew directly can be read before a WM_PAINT replaces it.
    std::vector<uint32_t> Screen() {
        HDC dc = GetDC(editor);
        std::vector<uint32_t> px = GrabPixels(dc, kW, kH);
        ReleaseDC(editor, dc);
        return px;
    }
    // What a full repaint shows of the current selection.
    std::vector<uint32_t> Repainted() {
        Repaint();
        return Screen();
    }
    LOGFONTA Font() {
        LOGFONTA lf = {};
        WithInstance([&](EditInstance* inst) {
            FontRecord* rec = inst->store.fontTable->LockRecord(inst->insFont);
            // The LOGFONT is copied while the record is locked, so the returned value does not
            // depend on the lock.
            lf = rec->half[kFontScreen].lf;
            inst->store.fontTable->UnlockRecord(inst->insFont);
        });
        return lf;
    }
    // GDI's advance of the text in the document's font.
    int Width(const char* text) {
        LOGFONTA lf = Font();
        HFONT f = CreateFontIndirectA(&lf);
        HDC dc = GetDC(editor);
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s = {};
        GetTextExtentPoint32A(dc, text, (int)strlen(text), &s);
        // The old font goes back into the DC first, because a font must not be deleted while it is
        // selected.
        SelectObject(dc, old);
        ReleaseDC(editor, dc);
        DeleteObject(f);
        return s.cx;
    }
    // Ascent plus descent without external leading. The tests expect this both as the caret's
    // height and as the y of the second line.
    int LineHeight() {
        LOGFONTA lf = Font();
        HFONT f = CreateFontIndirectA(&lf);
        HDC dc = GetDC(editor);
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRICA tm = {};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(editor, dc);
        DeleteObject(f);
        return tm.tmAscent + tm.tmDescent;
    }

    ParentRecorder parent;
    HWND editor = nullptr;
};

// ---------------------------------------------------------------- the caret

class CaretFocusExclusive : public CaretView {
protected:
    // The assertion checks that the system really granted the focus, since SetFocus can be
    // refused. It ends only this helper, so a test goes on after a failure here.
    void Focus() {
        SetForegroundWindow(parent.hwnd());
        SetActiveWindow(parent.hwnd());
        SetFocus(editor);
        ASSERT_EQ(GetFocus(), editor);
    }
    // cbSize must be set or GetGUIThreadInfo fails. hwndCaret is null when the thread has no
    // caret, which is how the tests see that it was destroyed.
    GUITHREADINFO Info() {
        GUITHREADINFO gti = {};
        gti.cbSize = sizeof gti;
        GetGUIThreadInfo(GetCurrentThreadId(), &gti);
        return gti;
    }
};

TEST_F(CaretFocusExclusive, CreatedAtTheCaretWithTheFocusAndDestroyedWithoutIt) {
    SetText("uno dos\r\ntres");
    // LX_GOTOLINE takes the column in wParam and the line in lParam, both counted from zero. The
    // caret is positioned before the focus arrives, so the focus has to create it at a place
    // already chosen.
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 0, 0), 1);
    Focus();
    GUITHREADINFO gti = Info();
    EXPECT_EQ(gti.hwndCaret, editor);
    const int height = LineHeight();
    EXPECT_EQ(gti.rcCaret.bottom - gti.rcCaret.top, height);
    EXPECT_GT(gti.rcCaret.right - gti.rcCaret.left, 0);
    // Starts at a value no check accepts, so a position that was not written cannot pass for the
    // origin.
    POINT p = {-5, -5};
    ASSERT_TRUE(GetCaretPos(&p));
    const int x0 = p.x;
    EXPECT_GE(x0, 0) << "a caret at x 0 stays at 0, never -1";
    EXPECT_EQ(p.y, 0);
    // On the second line two characters in: one pixel left of the boundary.
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 2, 1), 1);
    ASSERT_TRUE(GetCaretPos(&p));
    // The caret is drawn one pixel left of its character boundary, but not below 0. The boundary
    // of column 0 is therefore x0 + 1, or 0 when x0 is 0. If x0 were 3 and "tr" 10 pixels wide,
    // the boundary after "tr" would be 14 and the caret's x 13.
    int boundary = (x0 > 0 ? x0 + 1 : 0) + Width("tr");
    EXPECT_EQ(p.x, boundary - 1);
    EXPECT_EQ(p.y, height);
    // The focus goes: the caret is destroyed.
    SetFocus(parent.hwnd());
    EXPECT_EQ(Info().hwndCaret, nullptr);
    // Back again: made anew at the same place.
    Focus();
    EXPECT_EQ(Info().hwndCaret, editor);
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, boundary - 1);
    EXPECT_EQ(p.y, height);
}

// Display-only mode is on before the focus arrives, so the first check covers creation by focus.
// From then on the focus stays, and each message has to create or destroy the caret by itself.
TEST_F(CaretFocusExclusive, NoCaretInDisplayOnlyModeUnlessItIsKept) {
    SetText("uno dos");
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    Focus();
    EXPECT_EQ(Info().hwndCaret, nullptr);
    // The display-only caret on: it is made at once.
    CheckedSend(editor, LX_SETREADONLYCARET, 1, 0);
    EXPECT_EQ(Info().hwndCaret, editor);
    // Off again: gone.
    CheckedSend(editor, LX_SETREADONLYCARET, 0, 0);
    EXPECT_EQ(Info().hwndCaret, nullptr);
    // Editing again with the focus: back.
    CheckedSend(editor, LX_SETDISPLAYONLY, 0, 0);
    EXPECT_EQ(Info().hwndCaret, editor);
}

TEST_F(CaretFocusExclusive, SelectingAWordMovesTheCaretToItsEnd) {
    SetText("hola mundo");
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 1, 0), 1);
    Focus();
    POINT p0;
    // Visits column 0 only to learn where the line starts, then returns to column 1 so that the
    // word is selected from its inside. The expected end includes the blank after the word, hence
    // the width of "hola " with its space.
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 0, 0), 1);
    ASSERT_TRUE(GetCaretPos(&p0));
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 1, 0), 1);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, (p0.x > 0 ? p0.x + 1 : 0) + Width("hola ") - 1);
}

TEST_F(CaretFocusExclusive, TheCaretFollowsTypingAndJumps) {
    SetText("ab\r\ncd");
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 0, 0), 1);
    Focus();
    POINT p0 = {};
    ASSERT_TRUE(GetCaretPos(&p0));
    const int base = p0.x > 0 ? p0.x + 1 : 0;
    // Typed at column 0 of the first line, so the caret must end up after the "w" alone. No paint
    // is forced here: typing has to move the caret itself.
    SendMessageA(editor, WM_CHAR, 'w', 1);
    POINT p = {};
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, base + Width("w") - 1);
    // The jump repaints; the caret is placed when the view is painted.
    EXPECT_EQ(CheckedSend(editor, LX_GOTODOCEND, 0, 0), 0);
    UpdateWindow(editor);
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, base + Width("cd") - 1);
    EXPECT_EQ(p.y, LineHeight());
}

// In free-scroll mode the caret goes as its line leaves the view and comes
// back with it. Scrolling moves the free-scroll caret offset; here it is set
// directly, and the caret is brought up to date by a message that does so.
TEST_F(CaretFocusExclusive, FreeScrollCaretFollowsItsLineInAndOutOfTheView) {
    SetText("uno\r\ndos");
    Focus();
    ASSERT_EQ(Info().hwndCaret, editor);
    // Stores the negated y, so offset(25) writes -25 and the caret is expected at y 25. The move
    // by zero columns and lines is the message that brings the caret up to date. With a view 140
    // pixels high, kH + 40 is 180 and lies below it, while -60 lies above it.
    auto offset = [&](int32_t y) {
        WithInstance([&](EditInstance* inst) {
            inst->flagsD |= FlagD_FreeScroll;
            LongPosSetLong(&inst->caretLinePos, -y);
        });
        ASSERT_EQ(CheckedSend(editor, LX_MOVECARETLINES, 0, 0), 1);
    };
    offset(kH + 40);
    EXPECT_EQ(Info().hwndCaret, nullptr) << "the line is below the view";
    offset(-60);
    EXPECT_EQ(Info().hwndCaret, nullptr) << "the line is above the view";
    offset(25);
    EXPECT_EQ(Info().hwndCaret, editor) << "back in the view";
    POINT p = {};
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.y, 25);
}

// ------------------------------------------------------------ selections

struct WordCase {
    const char* text;
    uint16_t column;
    // Expected from LX_SELECTWORD and also from LX_HASSELECTION: 1 when a word was taken, 0 when
    // refused.
    LRESULT result;
    Pair span;        // when selected
    uint32_t caret;   // the caret column afterwards
};

// In "ab_c'd  efg" the first word fills columns 0 to 5, underscore and apostrophe included; with
// one of the two blanks that makes a span of 7 and a caret at 7, wherever in the word the caret
// began. "efg" fills columns 8 to 10 and has no blank after it, so the span is 3 and the caret 11.
// In "a-b" the hyphen ends the word and is not taken. A refused request leaves the caret at its
// starting column.
TEST_F(CaretView, SelectWordTakesTheWordAndOneBlank) {
    const WordCase cases[] = {
        {"ab_c'd  efg\r\nx", 0, 1, {7, 0}, 7},
        {"ab_c'd  efg\r\nx", 4, 1, {7, 0}, 7},
        {"ab_c'd  efg\r\nx", 5, 1, {7, 0}, 7},
        {"ab_c'd  efg\r\nx", 6, 0, {}, 6},     // on a blank
        {"ab_c'd  efg\r\nx", 7, 0, {}, 7},     // on the second blank
        {"ab_c'd  efg\r\nx", 9, 1, {3, 0}, 11}, // the word ending the line
        {"ab_c'd  efg\r\nx", 11, 0, {}, 11},   // at the line's end
        {"caf\351 ol\351", 1, 1, {5, 0}, 5},   // letters of the code page count
        {"a-b", 0, 1, {1, 0}, 1},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " column " + std::to_string(c.column));
        SetText(c.text);
        ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, c.column, 0), 1);
        EXPECT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), c.result);
        EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), c.result);
        if (c.result) {
            EXPECT_EQ(Answer(editor, LX_GETSELSPAN), c.span);
        } else {
            // Without a selection the message answers 0 and no pair, so the raw result is checked
            // here.
            EXPECT_EQ(CheckedSend(editor, LX_GETSELSPAN, 0, 0), 0);
        }
        EXPECT_EQ(Caret(editor), (Pair{c.caret, 0}));
    }
}

TEST_F(CaretView, SelectAllCoversTheDocument) {
    SetText("hola");
    EXPECT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    EXPECT_EQ(Answer(editor, LX_GETSELSPAN), (Pair{4, 0}));
    EXPECT_EQ(Caret(editor), (Pair{0, 0}));
    SetText("uno\r\ndos\r\ntres");
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 2, 1), 1);
    EXPECT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    EXPECT_EQ(Answer(editor, LX_GETSELSPAN), (Pair{4, 2}));
    EXPECT_EQ(Answer(editor, LX_GETSELSTART), (Pair{4, 2}));
    EXPECT_EQ(Caret(editor), (Pair{0, 0}));
    SetText("");
    EXPECT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), 0);
    // Display-only without its caret: refused.
    SetText("hola");
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    EXPECT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), 0);
}

struct MoveCase {
    const char* what;
    uint16_t caretColumn;
    uint32_t caretLine;
    // A signed count carried in 16 bits: (uint16_t)-3 is 65533 and means three columns back. From
    // column 5 that selects three columns; from column 2 it would pass the line's start and is
    // refused. On a line further down the value is the target column.
    uint16_t column;
    int32_t lines;
    LRESULT result;
    // Kept apart from the result because a move by nothing answers 1 and still selects nothing.
    bool selected;
    Pair span;
};

TEST_F(CaretView, MoveCaretLinesPlacesTheOtherEnd) {
    const char* text = "abcdefgh\r\ndos largo\r\nx";
    // A column past the end is refused on the caret's own line but clamped on a lower one: 9 fails
    // on the eight letters of "abcdefgh", while 50 on "dos largo" becomes 9.
    const MoveCase cases[] = {
        {"five right", 0, 0, 5, 0, 1, true, {5, 0}},
        {"three left", 5, 0, (uint16_t)-3, 0, 1, true, {3, 0}},
        {"to the line's end", 0, 0, 8, 0, 1, true, {8, 0}},
        {"past the line's end", 0, 0, 9, 0, 0, false, {}},
        {"before the line's start", 2, 0, (uint16_t)-3, 0, 0, false, {}},
        {"down, column clamped", 1, 0, 50, 1, 1, true, {9, 1}},
        {"down two", 3, 0, 1, 2, 1, true, {1, 2}},
        {"down on the last line", 0, 2, 0, 1, 0, false, {}},
        {"down past the end", 0, 1, 0, 2, 0, false, {}},
        {"up to the line's end", 1, 2, 0, -1, 1, true, {1, 1}},
        {"up, from the end back", 4, 1, (uint16_t)-2, -1, 1, true, {4, 1}},
        {"up on the first line", 3, 0, 0, -1, 0, false, {}},
        {"up past the first line", 1, 1, 0, -3, 0, false, {}},
        {"nothing at all", 3, 1, 0, 0, 1, false, {}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(text);
        ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, c.caretColumn, c.caretLine), 1);
        EXPECT_EQ(CheckedSend(editor, LX_MOVECARETLINES, c.column, c.lines), c.result);
        EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), c.selected ? 1 : 0);
        if (c.selected) {
            EXPECT_EQ(Answer(editor, LX_GETSELSPAN), c.span);
        }
        EXPECT_EQ(Caret(editor), (Pair{c.caretColumn, c.caretLine})) << "the caret stays";
    }
    // A selection that exists is dropped first.
    SetText(text);
    ASSERT_EQ(CheckedSend(editor, LX_MOVECARETLINES, 3, 0), 1);
    // The move by zero succeeds and sets up no new selection, so the old one can only have gone
    // because it was dropped first.
    ASSERT_EQ(CheckedSend(editor, LX_MOVECARETLINES, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_HASSELECTION, 0, 0), 0);
    // Refused while a field is edited in place.
    WithInstance([](EditInstance* inst) { inst->flagsB |= FlagB_FieldEditing; });
    EXPECT_EQ(CheckedSend(editor, LX_MOVECARETLINES, 3, 0), 0);
    // The flag was raised by hand without a real field being edited, so it is taken back before
    // the editor is destroyed.
    WithInstance([](EditInstance* inst) { inst->flagsB &= (uint16_t)~FlagB_FieldEditing; });
}

TEST_F(CaretView, CaretPageXIsTheCaretInDocumentUnits) {
    SetText("abcdef");
    int32_t caretX = 0, origin = 0;
    PrinterInfo info = {};
    uint16_t upi = 0;
    // Run again after each jump, because the caret's x and the horizontal origin belong to the
    // current caret position.
    auto read = [&] {
        WithInstance([&](EditInstance* inst) {
            caretX = inst->caretX;
            origin = inst->hOrigin;
            upi = inst->unitsPerInch;
            if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &info);
        });
    };
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 0, 0), 1);
    read();
    const LRESULT at0 = CheckedSend(editor, LX_GETCARETPAGEX, 0, 0);
    // The expected value takes the same steps from the raw fields: the caret's x plus the
    // horizontal origin is its x in the document, which is scaled to printer pixels and then
    // turned into units at the printer's resolution.
    EXPECT_EQ(at0, kvconv::PixelsToUnits(kvconv::ScreenToPrinterPage(caretX + origin, (int32_t)info.scaleX),
                                         info.dpiX, upi));
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 4, 0), 1);
    read();
    const int x4 = caretX;
    const LRESULT at4 = CheckedSend(editor, LX_GETCARETPAGEX, 0, 0);
    EXPECT_EQ(at4, kvconv::PixelsToUnits(kvconv::ScreenToPrinterPage(x4 + origin, (int32_t)info.scaleX),
                                         info.dpiX, upi));
    // This check uses no conversion: column 4 must lie to the right of column 0, so a constant
    // answer cannot pass.
    EXPECT_GT(at4, at0);
}

// Works on a bare zeroed instance without a window. The first range is embedded in the selection
// and the others are malloc'd nodes chained behind it. Each range is checked as anchor line times
// 100 plus caret line, so (3, 4) reads 304; the columns 1 and 2 are only filler.
TEST(CaretRanges, ListOperationsKeepTheChain) {
    EditInstance* inst = (EditInstance*)calloc(1, sizeof(EditInstance));
    ASSERT_TRUE(inst);
    EditSelection& sel = inst->selection;
    auto node = [](uint32_t a, uint32_t c, SelRange* next) {
        SelRange* r = (SelRange*)malloc(sizeof(SelRange));
        *r = SelRange{1, a, 2, c, next};
        return r;
    };
    sel.first = SelRange{0, 7, 0, 9, node(3, 4, node(12, 13, node(3, 5, nullptr)))};
    // The lowest range starts out in a node but must end up in the embedded first place. (3, 4)
    // and (3, 5) share an anchor line and keep their order.
    SortSelRanges(&sel);
    std::vector<uint32_t> order;
    for (SelRange* r = &sel.first; r; r = r->next) order.push_back(r->anchorLine * 100 + r->caretLine);
    EXPECT_EQ(order, (std::vector<uint32_t>{304, 305, 709, 1213})) << "stable by anchor line";
    // The first range is now (3, 4): ranges beyond its anchor move by its span.
    SelRangesShiftUp(&sel);
    order.clear();
    for (SelRange* r = &sel.first; r; r = r->next) order.push_back(r->anchorLine * 100 + r->caretLine);
    EXPECT_EQ(order, (std::vector<uint32_t>{304, 305, 810, 1314}));
    SelRangesShiftDown(&sel);
    order.clear();
    for (SelRange* r = &sel.first; r; r = r->next) order.push_back(r->anchorLine * 100 + r->caretLine);
    EXPECT_EQ(order, (std::vector<uint32_t>{304, 305, 709, 1213}));
    inst->flagsB = FlagB_BlockUndo;
    // With 1 as the last argument the chain is kept and FlagB_Selection is raised beside
    // FlagB_BlockUndo. With 0 both flags are cleared and only the embedded range remains.
    ClearSelRanges(nullptr, inst, &sel, 1);
    EXPECT_EQ(inst->flagsB, FlagB_BlockUndo | FlagB_Selection);
    EXPECT_NE(sel.first.next, nullptr);
    ClearSelRanges(nullptr, inst, &sel, 0);
    EXPECT_EQ(inst->flagsB, 0);
    EXPECT_EQ(sel.first.next, nullptr);
    free(inst);
}

// -------------------------------------------------------------- highlight

// The highlight drawn by the selection messages is what a full repaint
// draws for the same selection.
TEST_F(CaretView, HighlightOfTheSelectionMessagesAgreesWithPainting) {
    const char* text = "uno dos tres\r\n\r\ncuatro cinco\r\nseis";
    SetText(text);
    // The picture without a selection. Each step must start from it, and each refused request must
    // leave it unchanged.
    const std::vector<uint32_t> plain = Screen();
    struct Step {
        const char* what;
        uint16_t column;
        uint32_t line;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Step steps[] = {
        {"word", 4, 0, LX_SELECTWORD, 0, 0},
        {"columns right", 2, 0, LX_MOVECARETLINES, 5, 0},
        {"columns left", 9, 2, LX_MOVECARETLINES, (WPARAM)(uint16_t)-4, 0},
        {"down over an empty line", 3, 0, LX_MOVECARETLINES, 4, 2},
        {"down to the last line", 5, 2, LX_MOVECARETLINES, 2, 1},
        {"up over an empty line", 2, 2, LX_MOVECARETLINES, (WPARAM)(uint16_t)-3, -2},
        {"up one", 3, 3, LX_MOVECARETLINES, 0, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The jump drops the selection of the step before, and the comparison after the repaint
        // proves that no highlight is left to mix with the next one.
        ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, s.column, s.line), 1);
        Repaint();
        ASSERT_EQ(Differ(Screen(), plain), 0) << "no selection shown before";
        ASSERT_EQ(CheckedSend(editor, s.message, s.wParam, s.lParam), 1);
        // Read before any paint: only the incremental inversion has drawn.
        const std::vector<uint32_t> drawn = Screen();
        // Without this check a message that drew nothing, followed by a repaint that showed
        // nothing, would count as agreement.
        EXPECT_GT(Differ(drawn, plain), 0) << "something was highlighted";
        EXPECT_EQ(Differ(drawn, Repainted()), 0);
    }
    // Refused requests draw nothing.
    const Step refused[] = {
        {"up past the first line", 1, 2, LX_MOVECARETLINES, 0, -3},
        {"down past the last line", 1, 2, LX_MOVECARETLINES, 0, 2},
        {"past the line's end", 1, 2, LX_MOVECARETLINES, 20, 0},
        {"word on a blank", 3, 0, LX_SELECTWORD, 0, 0},
    };
    for (const Step& s : refused) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, s.column, s.line), 1);
        Repaint();
        EXPECT_EQ(CheckedSend(editor, s.message, s.wParam, s.lParam), 0);
        // Compared without another repaint, so a highlight drawn by mistake and not taken back
        // would still be on the screen.
        EXPECT_EQ(Differ(Screen(), plain), 0);
    }
}

// The change of a selection by a caret motion, inverted incrementally,
// leaves the picture a full repaint draws.
TEST_F(CaretView, SelectionChangeInvertsWhatPaintingDraws) {
    SetText("uno dos tres\r\n\r\ncuatro cinco seis\r\nsiete\r\nocho");
    struct Spot {
        uint16_t column;
        uint32_t line;
    };
    // The anchor stays while the caret end goes from one spot to the other; the mode tells
    // InvertSelectionChange which kind of motion it is.
    struct Motion {
        const char* what;
        Spot anchor, from, to;
        int mode;
    };
    // Motions past the anchor change both sides of it. With the anchor at column 6, going from 9
    // to 1 removes the highlight of columns 6 to 9 and adds that of 1 to 6.
    const Motion motions[] = {
        {"right on a line", {2, 0}, {4, 0}, {9, 0}, SELSHOW_MOTION},
        {"left past the anchor", {6, 2}, {9, 2}, {1, 2}, SELSHOW_MOTION},
        {"down over lines", {1, 0}, {3, 0}, {2, 3}, SELSHOW_MOTION},
        {"down to the last line", {0, 2}, {4, 2}, {2, 4}, SELSHOW_MOTION},
        {"up shrinking", {1, 0}, {4, 3}, {5, 2}, SELSHOW_MOTION},
        {"up past the anchor", {3, 2}, {5, 3}, {2, 0}, SELSHOW_MOTION},
        {"down over the empty line", {0, 0}, {2, 0}, {3, 2}, SELSHOW_MOTION},
        {"to the line's end", {0, 3}, {1, 3}, {5, 3}, SELSHOW_LINEEND},
        {"one line down before scrolling", {1, 2}, {4, 2}, {2, 3}, SELSHOW_SCROLLDOWN},
        {"one line up before scrolling", {1, 4}, {3, 3}, {6, 2}, SELSHOW_SCROLLUP},
    };
    struct State {
        uint16_t column;
        int32_t x, y;
        uint32_t line;
        BlockRef ref;
    };
    // Lets a real jump work out the x, y and line reference of a spot, then copies them, so the
    // test does no layout of its own.
    auto stateAt = [&](Spot s) {
        State st = {};
        EXPECT_EQ(CheckedSend(editor, LX_GOTOLINE, s.column, s.line), 1);
        WithInstance([&](EditInstance* inst) {
            st = State{inst->caretColumn, inst->caretX, inst->caretLineY, inst->caretLineNumber, inst->caretLine};
        });
        return st;
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(m.what);
        // The destination is read first so that the second jump leaves the caret at the start of
        // the motion. In the other order the editor would already stand at the destination when
        // the old selection is painted.
        const State to = stateAt(m.to);
        const State from = stateAt(m.from);
        // The selection from the anchor to the caret before the motion, painted.
        WithInstance([&](EditInstance* inst) {
            // Written straight into the instance, anchor first and caret second, so that any pair
            // of ends can be set up. The flag is what makes the range count as a selection when
            // painting.
            inst->selection.first = SelRange{m.anchor.column, m.anchor.line, from.column, from.line, nullptr};
            inst->flagsB |= FlagB_Selection;
        });
        Repaint();
        const std::vector<uint32_t> before = Screen();
        // The motion: the caret and the selection's caret end move, the
        // change is inverted.
        WithInstance([&](EditInstance* inst) {
            // Describes the caret before the motion, while the instance fields set next describe
            // it afterwards; the inversion works from the two. The origin is the current one, so
            // no horizontal scroll is involved.
            CaretSnapshot snap = {from.column, from.x, from.line, (int16_t)from.y, inst->hOrigin};
            inst->caretColumn = to.column;
            inst->caretX = to.x;
            // Before a one-line scroll the caret line y is still the old one.
            const bool scrolling = m.mode == SELSHOW_SCROLLDOWN || m.mode == SELSHOW_SCROLLUP;
            inst->caretLineY = scrolling ? from.y : to.y;
            inst->caretLineNumber = to.line;
            inst->caretLine = to.ref;
            inst->selection.first.caretColumn = to.column;
            inst->selection.first.caretLine = to.line;
            InvertSelectionChange(editor, &inst->store, inst, inst->heap, &inst->selection, nullptr, &snap, 0,
                                  m.mode);
            // No scroll is carried out here, so the y held back for the scrolling modes is set to
            // its final value before the full repaint.
            inst->caretLineY = to.y;
        });
        const std::vector<uint32_t> drawn = Screen();
        EXPECT_GT(Differ(drawn, before), 0) << "the change was drawn";
        EXPECT_EQ(Differ(drawn, Repainted()), 0);
        // Cleared by hand as it was set by hand, so the jumps of the next motion start without a
        // selection.
        WithInstance([](EditInstance* inst) { inst->flagsB &= (uint16_t)~FlagB_Selection; });
    }
}

}  // namespace
