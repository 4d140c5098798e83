// Character formats through the editor's messages on real windows: the
// insertion format, formats over selections, the queries of both sides
// compared with what GDI makes of the same fonts, and refusals.
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "store/colour_table.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/long_pos.h"
#include "store/measure.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"
#include "print/printer_table.h"

namespace {

// Values copied out of one run, so that a list taken before a message can still be compared with
// one taken after it, when the store may have moved or rewritten the runs themselves.
struct RunFacts {
    uint16_t type;
    uint16_t length;
    uint8_t style;
    uint8_t color;
    int16_t font;
    // Compares all five fields; the vector comparison in the refusal test rests on it too, so a
    // field added above must be added here or its changes go unnoticed.
    bool operator==(const RunFacts& o) const {
        return type == o.type && length == o.length && style == o.style && color == o.color && font == o.font;
    }
};
// Lets gtest print a run when a comparison fails. Style and colour are bytes, which a stream would
// write as characters, hence the casts to int.
std::ostream& operator<<(std::ostream& os, const RunFacts& r) {
    return os << "{type " << r.type << " len " << r.length << " style " << (int)r.style << " colour "
              << (int)r.color << " font " << r.font << "}";
}

// One line of the document: its runs in chain order, and the height the store keeps for it, ascent
// plus descent, rather than a height measured here.
struct LineFacts {
    std::vector<RunFacts> runs;
    int height;
};

// A format whose height is given in quarter points (device selector 2).
CharFormat Format(const char* face, uint16_t quarterPoints, bool bold = false, bool italic = false,
                  COLORREF color = 0) {
    // Everything not set below stays zero, including the underline and strikeout fields that some
    // tests fill in afterwards.
    CharFormat cf;
    memset(&cf, 0, sizeof cf);
    // The size goes into both fields in quarter points, so 72 stands for 18 points. Tests that
    // pass a height in another unit overwrite lfHeight and leave the selector 2 out of their mask.
    cf.size = quarterPoints;
    cf.lf.lfHeight = quarterPoints;
    cf.lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    cf.lf.lfItalic = italic ? 1 : 0;
    cf.lf.lfCharSet = ANSI_CHARSET;
    // Without a face the name stays empty, which suits masks that lack the face bit 0x40. A face
    // has to fit into LF_FACESIZE characters with its terminator.
    if (face) strcpy(cf.lf.lfFaceName, face);
    cf.color = color;
    return cf;
}

// GDI's line height (ascent + descent) and face of a LOGFONT on a DC.
struct Gdi {
    int ascent, descent;
    std::string face;
};
// Realises the font on the given DC and reads back what GDI chose. The face comes from
// GetTextFaceA and not from the LOGFONT, because the font mapper may substitute another one for
// the name asked for.
Gdi Measure(HDC dc, const LOGFONTA& lf) {
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    char face[LF_FACESIZE] = {0};
    GetTextFaceA(dc, LF_FACESIZE, face);
    // The old font goes back in first: a font should not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(f);
    return Gdi{tm.tmAscent, tm.tmDescent, face};
}

// The default printer's information context.
HDC DefaultPrinterIC() {
    // The profile entry reads "name,driver,port". It is cut in place at its commas, so
    // "P,drv,port:" leaves device as "P" and driver as "drv", both pointing into this buffer. With
    // no default printer the entry is empty, no comma is found and the result is null. The caller
    // deletes the context.
    char device[256] = {0};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    char* comma = strchr(device, ',');
    if (!comma) return nullptr;
    *comma = 0;
    char* driver = comma + 1;
    if (char* c2 = strchr(driver, ',')) *c2 = 0;
    return CreatePrinterContext(true, driver, device, nullptr, nullptr);
}

// Number of notifications with this code since the recorder was last cleared; tests call
// parent.clear() just before the message whose notifications they count.
size_t Count(const ParentRecorder& parent, UINT code) {
    size_t n = 0;
    for (UINT c : parent.codes()) n += c == code;
    return n;
}

// Each test gets a new parent recorder and a new editor inside it. The helpers all work on the
// member editor, so a test that wants to inspect another window has to put it there first.
class CharFormats : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
    }
    void TearDown() override {
        // The editor goes while its parent still exists, since the recorder is a member and is
        // destroyed only after TearDown. Some tests replace the editor, so this destroys whichever
        // one is current.
        if (editor) DestroyWindow(editor);
    }
    void SetText(const char* text) { SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text); }
    // The mask's high bits choose what is set: 0x10 style, 0x20 colour, 0x40 face, 0x80 size. The
    // low bits select the unit of the height, 2 being quarter points. 0x92 is therefore size and
    // style with the height in quarter points, and 0xF2 is all four kinds. The result is 1 when
    // accepted and 0 when refused.
    LRESULT Set(uint32_t mask, const CharFormat& cf) {
        return CheckedSend(editor, LX_SETCHARFORMAT, mask, (LPARAM)&cf);
    }
    // Column first, then line, both counted from zero. A failed assertion here marks the test as
    // failed but returns only from this helper, so the test body goes on.
    void Goto(uint16_t column, uint32_t line) { ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, column, line), 1); }
    void Type(const char* text) {
        // The cast to uint8_t keeps a character above 0x7F from being sign-extended into a huge
        // WPARAM.
        for (const char* p = text; *p; ++p) CheckedSend(editor, WM_CHAR, (uint8_t)*p, 0);
    }
    // Runs and height of every line.
    std::vector<LineFacts> Lines() {
        // Reads the store directly instead of asking through messages: it follows the line chain
        // from the first line, and for each line the chain of its runs. A window without an
        // instance gives an empty list, which the callers' size checks then catch.
        std::vector<LineFacts> out;
        InstanceView inst(editor);
        if (!inst.get()) return out;
        TextStore* ts = &inst->store;
        BlockRef ref = FirstLineRef(ts, inst.get(), inst->heap);
        // The limit keeps a chain that loops back on itself from hanging the test. It also caps
        // the result at 1000 lines.
        for (int guard = 0; guard < 1000; ++guard) {
            TextLine line;
            if (!ReadLine(ts, inst.get(), inst->heap, ref.block, ref.offset, &line)) break;
            LineFacts f{{}, line.ascent + line.descent};
            uint16_t b = line.firstRunBlock, o = line.firstRunOffset;
            // A run offset of zero ends the chain, so only the offset is tested, not the block.
            for (int g = 0; o && g < 1000; ++g) {
                StyleRun* r = RunCacheGet(ts, inst->heap, inst.get(), b, o);
                if (!r) break;
                RunFacts facts{r->type, r->wStyleLen, r->style, r->color, r->font};
                // This relies on the order of the run types: everything from RunLineDrawing
                // upwards is an object, whose style, colour and font are taken from its record
                // instead of from the run.
                if (r->type >= RunLineDrawing) {
                    // An object's format is the head of its record.
                    facts.length = 1;
                    // The handle is copied out of the run first, so that unlocking further down
                    // does not have to go through r again.
                    BlockHandle object = r->object;
                    if (auto head = (const ObjectMetrics*)BlockLock(inst->heap, object)) {
                        facts.style = head->style;
                        facts.color = head->color;
                        facts.font = head->font;
                        BlockUnlock(inst->heap, object);
                    }
                    // The run is fetched afresh after the object's block was locked, so the link
                    // to the next run is not read through a pointer obtained before that.
                    r = RunCacheGet(ts, inst->heap, inst.get(), b, o);
                    if (!r) break;
                }
                f.runs.push_back(facts);
                b = r->nextBlock;
                o = r->nextOffset;
            }
            out.push_back(f);
            // Tested before following the link, so the next pointers of the last line are not
            // used.
            if (IsLastLine(ref.block, ref.offset)) break;
            ref = BlockRef{line.nextBlock, line.nextOffset};
        }
        // Every break above leads here, so whatever the walk brought into the pool's cache is
        // released before the editor handles its next message.
        PoolCacheRelease(ts, inst->heap);
        return out;
    }
    int64_t DocHeight() {
        InstanceView inst(editor);
        return LongPosValue(inst->docHeight);
    }
    // Asks for a font entry by index, or for the insertion format with 0xFFFF. The structure is
    // filled with the marker beforehand, so a field the editor leaves alone shows up as marker
    // bytes and not as a plausible zero.
    CharFormat Query(UINT message, WPARAM entry) {
        CharFormat cf;
        memset(&cf, kMarker, sizeof cf);
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value. After a refusal the caller gets the marker bytes back.
        EXPECT_EQ(CheckedSend(editor, message, entry, (LPARAM)&cf), 1) << "entry " << entry;
        return cf;
    }
    // GDI's line height of a font entry on the screen.
    int ScreenHeight(int16_t entry) {
        // The step through uint16_t keeps a negative entry from being sign-extended across the
        // whole WPARAM.
        CharFormat cf = Query(LX_GETSCREENCHARFORMAT, (WPARAM)(uint16_t)entry);
        HDC dc = GetDC(nullptr);
        Gdi g = Measure(dc, cf.lf);
        ReleaseDC(nullptr, dc);
        return g.ascent + g.descent;
    }
    // Index of the insertion point's font entry, the same kind of number as a run's font field, so
    // the two can be compared directly.
    LRESULT FontIndex() { return CheckedSend(editor, LX_GETFONTINDEX, 0, 0); }

    ParentRecorder parent;
    HWND editor = nullptr;
};

// ---------------------------------------------------------- insertion point

TEST_F(CharFormats, TheInsertionFormatTakesStyleSizeFaceAndColour) {
    SetText("abc");
    Goto(3, 0);
    LRESULT baseFont = FontIndex();
    const COLORREF blue = kDefaultColors[5];
    ASSERT_NE(blue, kDefaultColors[0]);
    CharFormat cf = Format("Times New Roman", 72, true, true, blue);
    // Drops the notifications from creating the editor and setting its text, so that the counts
    // below cover this one message.
    parent.clear();
    // All four kinds in one message still bring exactly one notification of each code.
    ASSERT_EQ(Set(0xF2, cf), 1);
    EXPECT_EQ(Count(parent, LXN_FONTSCHANGED), 1u);
    EXPECT_EQ(Count(parent, LXN_CHARFORMATCHANGED), 1u);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), RunBold | RunItalic);
    LRESULT font = FontIndex();
    EXPECT_NE(font, baseFont);
    EXPECT_EQ(CheckedSend(editor, LX_GETCOLORINDEX, 0, 0), 5);
    // Nothing in the document changed yet.
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].runs.size(), 1u);
    // The insertion format is kept apart from the text: until something is typed, the only run
    // still refers to the font entry it had before.
    EXPECT_EQ(lines[0].runs[0].font, (int16_t)baseFont);

    // Typed text takes the format in a run of its own, the line grows to it.
    Type("XY");
    EXPECT_EQ(GetText(editor), "abcXY");
    lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 2u);
    // Both characters share one run, so the second one extended the run that the first one
    // started.
    EXPECT_EQ(lines[0].runs[1], (RunFacts{RunText, 2, RunBold | RunItalic, 5, (int16_t)font}));
    EXPECT_EQ(lines[0].height, ScreenHeight((int16_t)font));
    EXPECT_EQ(DocHeight(), lines[0].height);

    // Both sides of the format, each the face its device delivers.
    CharFormat printer = Query(LX_GETCHARFORMAT, 0xFFFF);
    // The size and colour are the same on both sides, while face and height belong to the device,
    // which is why each side is measured on its own DC below.
    CharFormat screen = Query(LX_GETSCREENCHARFORMAT, 0xFFFF);
    EXPECT_EQ(printer.size, 72);
    EXPECT_EQ(screen.size, 72);
    EXPECT_EQ(printer.color, blue);
    EXPECT_EQ(screen.color, blue);
    EXPECT_EQ(printer.lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(printer.lf.lfItalic);
    EXPECT_EQ(screen.lf.lfWeight, FW_BOLD);
    HDC dc = GetDC(nullptr);
    Gdi s = Measure(dc, screen.lf);
    EXPECT_EQ(screen.lf.lfFaceName, s.face);
    // 18 points in screen pixels.
    EXPECT_EQ(-screen.lf.lfHeight, MulDiv(72, GetDeviceCaps(dc, LOGPIXELSY), 288));
    ReleaseDC(nullptr, dc);
    HDC ic = DefaultPrinterIC();
    ASSERT_TRUE(ic);
    Gdi p = Measure(ic, printer.lf);
    EXPECT_EQ(printer.lf.lfFaceName, p.face);
    // The printer's height is checked against the realised font: ascent plus descent is the cell
    // height, and taking off the internal leading leaves the character height that a negative
    // lfHeight stands for. The lambda selects the font once more because Measure does not return
    // the leading.
    EXPECT_EQ(-printer.lf.lfHeight, p.ascent + p.descent - [&] {
        HFONT f = CreateFontIndirectA(&printer.lf);
        HGDIOBJ old = SelectObject(ic, f);
        TEXTMETRICA tm = {};
        GetTextMetricsA(ic, &tm);
        SelectObject(ic, old);
        DeleteObject(f);
        return (int)tm.tmInternalLeading;
    }());
    DeleteDC(ic);
    // An entry by its index answers the same.
    CharFormat byIndex = Query(LX_GETCHARFORMAT, (WPARAM)font);
    // A comparison of every byte works because Query fills both structures with the same marker,
    // so bytes the editor does not write are equal too.
    EXPECT_EQ(memcmp(&byIndex, &printer, sizeof printer), 0);
}

TEST_F(CharFormats, FontHandlesAreMadeFromEitherHalf) {
    SetText("abc");
    // Size only, 24 points. The screen and printer heights are read back first and then serve as
    // the expected values for the handles.
    ASSERT_EQ(Set(0x82, Format(nullptr, 96)), 1);
    CharFormat screen = Query(LX_GETSCREENCHARFORMAT, 0xFFFF);
    CharFormat printer = Query(LX_GETCHARFORMAT, 0xFFFF);
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        // The last parameter picks the half, 0 for the screen and 1 for the printer. The handle is
        // made for the caller, who deletes it.
        HFONT f = (HFONT)CheckedSend(editor, LX_GETFONTHANDLE, 0xFFFF, half);
        ASSERT_TRUE(f);
        LOGFONTA lf = {};
        ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), (int)sizeof lf);
        EXPECT_EQ(lf.lfHeight, half ? printer.lf.lfHeight : screen.lf.lfHeight);
        DeleteObject(f);
    }
    // WM_GETFONT answers with the screen half of the insertion format, and this handle too is the
    // caller's to delete.
    HFONT f = (HFONT)CheckedSend(editor, WM_GETFONT, 0, 0);
    ASSERT_TRUE(f);
    LOGFONTA lf = {};
    GetObjectA(f, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, screen.lf.lfHeight);
    DeleteObject(f);
    // A half other than 0 or 1 and an entry that does not exist both give a null handle.
    EXPECT_EQ(CheckedSend(editor, LX_GETFONTHANDLE, 0xFFFF, 2), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETFONTHANDLE, 5000, 0), 0);
}

TEST_F(CharFormats, SettingTheStyleClearsSubscriptAndSuperscript) {
    SetText("abc");
    // Here the style word 0x21 reads back as bold with superscript, which gives the next message
    // something to clear.
    ASSERT_EQ(CheckedSend(editor, LX_SETFONTFAMILY, 0x21, -1), 1);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), RunBold | RunSuperscript);
    // A LOGFONT has no field for subscript or superscript, and the style bit replaces the whole
    // style. Bold goes as well, because the format asks for normal weight.
    ASSERT_EQ(Set(0x12, Format(nullptr, 48, false, true)), 1);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), RunItalic);
}

// The style word of LX_SETFONTFAMILY gives fonts of that style, at the
// insertion point on the base font and over a selected word, and the word is
// painted as the same style set through LX_SETCHARFORMAT paints it.
TEST_F(CharFormats, StyleWordsGiveFontsDrawnInThatStyle) {
    // Reading pixels back needs a visible window; this way of showing it does not take the
    // activation from whatever window has it.
    ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
    // UpdateWindow paints before it returns, so the pixels read next are those of the current
    // document and not of an earlier paint.
    auto pixels = [](HWND e) {
        InvalidateRect(e, nullptr, TRUE);
        UpdateWindow(e);
        HDC dc = GetDC(e);
        std::vector<uint32_t> px = GrabPixels(dc, 300, 200);
        ReleaseDC(e, dc);
        return px;
    };
    // The weight has to match exactly, but italic, underline and strikeout are compared as zero or
    // nonzero, since GDI may report a set flag with a value other than 1.
    auto expectStyle = [](const LOGFONTA& lf, uint8_t style, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(lf.lfWeight, (style & RunBold) ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(lf.lfItalic != 0, (style & RunItalic) != 0);
        EXPECT_EQ(lf.lfUnderline != 0, (style & RunUnderline) != 0);
        EXPECT_EQ(lf.lfStrikeOut != 0, (style & RunStrike) != 0);
    };
    const uint8_t styles[] = {RunBold, RunItalic, RunBold | RunItalic, RunUnderline, RunStrike, 0x0F};
    for (uint8_t style : styles) {
        SCOPED_TRACE((int)style);
        // At the insertion point, on the document's base font.
        HWND fresh = MakeEditor(parent.hwnd());
        ASSERT_TRUE(fresh);
        SendMessageA(fresh, WM_SETTEXT, 0, (LPARAM)"uno dos tres");
        ASSERT_EQ(CheckedSend(fresh, LX_SETFONTFAMILY, style, -1), 1);
        EXPECT_EQ(CheckedSend(fresh, LX_GETTEXTSTYLE, 0, 0), style);
        // A style that reached only one side of the font entry would show in one of these two
        // queries and not in the other.
        for (UINT query : {(UINT)LX_GETCHARFORMAT, (UINT)LX_GETSCREENCHARFORMAT}) {
            CharFormat cf;
            memset(&cf, kMarker, sizeof cf);
            ASSERT_EQ(CheckedSend(fresh, query, 0xFFFF, (LPARAM)&cf), 1);
            expectStyle(cf.lf, style, query == LX_GETCHARFORMAT ? "printer format" : "screen format");
        }
        for (int half = 0; half < 2; ++half) {
            HFONT f = (HFONT)CheckedSend(fresh, LX_GETFONTHANDLE, 0xFFFF, half);
            ASSERT_TRUE(f);
            LOGFONTA lf = {};
            ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), (int)sizeof lf);
            DeleteObject(f);
            expectStyle(lf, style, half ? "printer handle" : "screen handle");
        }

        // Over a selected word: the same word styled through the character
        // format paints the same pixels, and differs from the plain word.
        DestroyWindow(fresh);
        HWND byFamily = MakeEditor(parent.hwnd());
        HWND byFormat = MakeEditor(parent.hwnd());
        HWND plain = MakeEditor(parent.hwnd());
        ASSERT_TRUE(byFamily && byFormat && plain);
        for (HWND e : {byFamily, byFormat, plain}) {
            SendMessageA(e, WM_SETTEXT, 0, (LPARAM)"uno dos tres");
            // Column 5 lies inside "dos ", which spans columns 4 to 7. The selection takes the
            // trailing blank along, so all three windows have the same four characters selected.
            ASSERT_EQ(CheckedSend(e, LX_GOTOLINE, 5, 0), 1);
            ASSERT_EQ(CheckedSend(e, LX_SELECTWORD, 0, 0), 1);  // "dos "
        }
        ASSERT_EQ(CheckedSend(byFamily, LX_SETFONTFAMILY, style, -1), 1);
        // The size of 0 is harmless because the mask 0x12 lets only the style through.
        CharFormat cf = Format(nullptr, 0, (style & RunBold) != 0, (style & RunItalic) != 0);
        cf.lf.lfUnderline = (style & RunUnderline) ? 1 : 0;
        cf.lf.lfStrikeOut = (style & RunStrike) ? 1 : 0;
        ASSERT_EQ(CheckedSend(byFormat, LX_SETCHARFORMAT, 0x12, (LPARAM)&cf), 1);
        int16_t runFont = -1;
        {
            // Lines() reads the member editor, so the window is swapped in for the call. It is
            // swapped back before any assertion, because a failing one leaves the test at once and
            // TearDown would then destroy the wrong window.
            std::swap(editor, byFamily);
            std::vector<LineFacts> lines = Lines();
            std::swap(editor, byFamily);
            ASSERT_EQ(lines.size(), 1u);
            ASSERT_EQ(lines[0].runs.size(), 3u);
            EXPECT_EQ(lines[0].runs[1].style, style);
            runFont = lines[0].runs[1].font;
        }
        CharFormat run;
        memset(&run, kMarker, sizeof run);
        ASSERT_EQ(CheckedSend(byFamily, LX_GETSCREENCHARFORMAT, (WPARAM)(uint16_t)runFont, (LPARAM)&run), 1);
        expectStyle(run.lf, style, "the word's font");
        // Moving each caret to the start removes the selections. Otherwise the highlight would be
        // painted over the word, and the plain window could not be told apart by its text alone.
        for (HWND e : {byFamily, byFormat, plain}) ASSERT_EQ(CheckedSend(e, LX_GOTOLINE, 0, 0), 1);
        std::vector<uint32_t> family = pixels(byFamily), format = pixels(byFormat), regular = pixels(plain);
        EXPECT_TRUE(family == format) << "the word is not painted in its style";
        // Guards the comparison above: if both messages were ignored, the two windows would match
        // each other and the plain one as well.
        EXPECT_FALSE(family == regular);
        DestroyWindow(byFamily);
        DestroyWindow(byFormat);
        DestroyWindow(plain);
    }
}

// The insertion format follows the caret before LX_GOTOLINE returns: the
// format read right after the move, with no message handled in between,
// is the format of the character before the new caret position, and the
// one the parent read while it was told of the change.
TEST_F(CharFormats, TheCaretFormatIsCurrentWhenTheMoveReturns) {
    std::string text = "uno dos tres";
    for (int n = 1; n < 60; ++n) text += "\r\nlinea " + std::to_string(n) + " uno dos tres";
    SetText(text.c_str());
    // "dos " of lines 0 and 58 in bold italic.
    for (uint32_t line : {0u, 58u}) {
        Goto(line ? 13 : 5, line);
        ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);
        ASSERT_EQ(CheckedSend(editor, LX_SETFONTFAMILY, RunBold | RunItalic, -1), 1);
    }
    Goto(0, 0);
    LONG told = -1;
    // The parent asks for the format from inside the notification, so told holds what a parent
    // would see at that moment, not what is true after the move has returned.
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code != LXN_CHARFORMATCHANGED) return 0;
        CharFormat cf;
        memset(&cf, 0, sizeof cf);
        SendMessageA(editor, LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&cf);
        told = cf.lf.lfWeight;
        return 0;
    };
    struct Case {
        uint16_t column;
        uint32_t line;
        bool bold;   // the character before the caret is bold italic
        bool select; // a word is selected before the move
    } cases[] = {
        {14, 58, true, false},  // a jump of more than a view repaints all
        {4, 0, false, false},   // and back: the run before the word
        {17, 58, true, false},  {13, 58, false, false},
        {5, 0, true, false},    {9, 0, false, false}, {8, 0, true, false},
        {2, 30, false, false},  {14, 58, true, true}, {0, 58, false, false},
        {12, 58, false, true},  {16, 58, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " line " << c.line);
        // Selects the word at the caret left by the previous case, so the move also has to give up
        // a selection.
        if (c.select) ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);
        LONG before = Query(LX_GETCHARFORMAT, 0xFFFF).lf.lfWeight;
        told = -1;
        // Sent directly, as is the query after it, so that nothing else is sent to the editor
        // between the move and the reading of the format.
        ASSERT_EQ(SendMessageA(editor, LX_GOTOLINE, c.column, c.line), 1);
        CharFormat now;
        memset(&now, kMarker, sizeof now);
        ASSERT_EQ(SendMessageA(editor, LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&now), 1);
        EXPECT_EQ(now.lf.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(now.lf.lfItalic != 0, c.bold);
        EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), c.bold ? (RunBold | RunItalic) : 0);
        // A notification is demanded only where the weight changed. Since told was reset to -1, a
        // missing notification fails here just as a wrong format does.
        if (before != now.lf.lfWeight) EXPECT_EQ(told, now.lf.lfWeight) << "the parent was told another format";
    }
}

// --------------------------------------------------------------- selections

TEST_F(CharFormats, SelectAllFormatsEveryRunAndTheLinesGrow) {
    SetText("uno dos\r\ntres");
    int64_t before = DocHeight();
    std::vector<LineFacts> old = Lines();
    ASSERT_EQ(old.size(), 2u);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    // Size with style: the insertion format is bold, the runs keep their own
    // style and take the size.
    ASSERT_EQ(Set(0x92, Format("Arial", 96, true)), 1);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), RunBold);
    EXPECT_EQ(Query(LX_GETCHARFORMAT, 0xFFFF).lf.lfWeight, FW_BOLD);
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    int16_t font = lines[0].runs[0].font;
    // The insertion format took bold while the runs stayed plain, so the same face and size now
    // need two different font entries.
    EXPECT_NE(FontIndex(), font);
    int h = ScreenHeight(font);
    for (const LineFacts& l : lines) {
        ASSERT_EQ(l.runs.size(), 1u);
        EXPECT_EQ(l.runs[0].style, 0);
        EXPECT_EQ(l.runs[0].font, font);
        EXPECT_EQ(l.height, h);
    }
    EXPECT_EQ(lines[0].runs[0].length, 7);
    EXPECT_GT(h, old[0].height);
    // Both lines hold a single run in the same font, so the document is exactly two line heights
    // tall.
    EXPECT_EQ(DocHeight(), 2 * h);
    EXPECT_GT(DocHeight(), before);
    EXPECT_EQ(GetText(editor), "uno dos\r\ntres");
    CharFormat printer = Query(LX_GETCHARFORMAT, (WPARAM)font);
    EXPECT_EQ(printer.size, 96);
    EXPECT_EQ(printer.lf.lfWeight, FW_NORMAL);
    {
        // The view's top stays at the document's start.
        InstanceView inst(editor);
        EXPECT_EQ(LongPosValue(inst->viewTop), 0);
    }
    // All four kinds: the runs take the style too; a smaller size shrinks
    // the document again.
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    ASSERT_EQ(Set(0xF2, Format("Arial", 32, true)), 1);
    lines = Lines();
    font = lines[0].runs[0].font;
    // With all four kinds given, nothing of a run's old format is left, so the runs and the
    // insertion point end up on one and the same entry.
    EXPECT_EQ(FontIndex(), font);
    h = ScreenHeight(font);
    for (const LineFacts& l : lines) {
        ASSERT_EQ(l.runs.size(), 1u);
        EXPECT_EQ(l.runs[0].style, RunBold);
        EXPECT_EQ(l.height, h);
    }
    EXPECT_LT(h, old[0].height);
    EXPECT_EQ(DocHeight(), 2 * h);
}

TEST_F(CharFormats, ASelectedWordSplitsItsRunAtBothEdges) {
    SetText("uno dos tres");
    Goto(5, 0);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);  // "dos "
    // Read after selecting but before formatting, as the entry the two outer runs must keep.
    int16_t base = Lines()[0].runs[0].font;
    ASSERT_EQ(Set(0x12, Format(nullptr, 48, false, true)), 1);
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 3u);
    // Splitting gives "uno ", "dos " and "tres", four characters each. The outer two are compared
    // whole, so a change to any of their fields shows.
    EXPECT_EQ(lines[0].runs[0], (RunFacts{RunText, 4, 0, 0, base}));
    EXPECT_EQ(lines[0].runs[1].length, 4);
    EXPECT_EQ(lines[0].runs[1].style, RunItalic);
    EXPECT_NE(lines[0].runs[1].font, base);
    EXPECT_EQ(lines[0].runs[2], (RunFacts{RunText, 4, 0, 0, base}));
    CharFormat italic = Query(LX_GETSCREENCHARFORMAT, (WPARAM)lines[0].runs[1].font);
    EXPECT_TRUE(italic.lf.lfItalic);
    // The same again over all of it: the neighbours become one run.
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    ASSERT_EQ(Set(0x12, Format(nullptr, 48, false, true)), 1);
    lines = Lines();
    // Equal neighbours are joined again, 4 + 4 + 4 = 12 characters. Without that, repeated
    // formatting would leave a line in ever smaller pieces.
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].length, 12);
    EXPECT_EQ(lines[0].runs[0].style, RunItalic);
}

TEST_F(CharFormats, ColourAloneKeepsTheFonts) {
    SetText("rojo verde");
    Goto(0, 0);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);  // "rojo "
    std::vector<LineFacts> old = Lines();
    const COLORREF red = kDefaultColors[1];
    // Colour lives in the run and not in the font entry, so the word is split off with colour
    // index 1 while both runs go on using the same entry and the line keeps its height.
    ASSERT_EQ(Set(0x22, Format(nullptr, 0, false, false, red)), 1);
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0], (RunFacts{RunText, 5, 0, 1, old[0].runs[0].font}));
    EXPECT_EQ(lines[0].runs[1], (RunFacts{RunText, 5, 0, 0, old[0].runs[0].font}));
    EXPECT_EQ(lines[0].height, old[0].height);
    EXPECT_EQ(Query(LX_GETCHARFORMAT, 0xFFFF).color, red);
}

TEST_F(CharFormats, FaceWithStyleKeepsEachRunsStyleAndAllKindsSetIt) {
    SetText("aaaa bbbb");
    Goto(0, 0);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);  // "aaaa "
    ASSERT_EQ(Set(0x12, Format(nullptr, 48, true)), 1);
    ASSERT_EQ(Lines()[0].runs.size(), 2u);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    CharFormat courier = Format("Courier New", 48, false, true);
    // Face and style without size and colour. The format asks for italic, yet the runs keep bold
    // and plain: as long as a kind is missing, the style applies to the insertion point only.
    ASSERT_EQ(Set(0x52, courier), 1);
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].style, RunBold);
    EXPECT_EQ(lines[0].runs[1].style, 0);
    for (const RunFacts& r : lines[0].runs) {
        CharFormat q = Query(LX_GETCHARFORMAT, (WPARAM)r.font);
        HDC ic = DefaultPrinterIC();
        ASSERT_TRUE(ic);
        // The printer may not have Courier New and map it to another face. The expected name is
        // therefore what GDI picks for the same request at the height the editor reports, not the
        // name that was asked for.
        LOGFONTA want = courier.lf;
        want.lfHeight = q.lf.lfHeight;
        EXPECT_EQ(q.lf.lfFaceName, Measure(ic, want).face);
        DeleteDC(ic);
        EXPECT_EQ(q.lf.lfWeight, (r.style & RunBold) ? FW_BOLD : FW_NORMAL);
    }
    EXPECT_NE(lines[0].runs[0].font, lines[0].runs[1].font);
    // All four kinds: every run takes the requested style; one run again.
    ASSERT_EQ(Set(0xF2, courier), 1);
    lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].style, RunItalic);
    EXPECT_EQ(lines[0].runs[0].length, 9);
}

TEST_F(CharFormats, ASelectionEndingAtColumnZeroLeavesThatLine) {
    SetText("abc\r\ndef");
    Goto(0, 0);
    // Extends the selection one line down, to column 0 of "def". No character of that line is
    // inside it, so its run and height must come through untouched.
    ASSERT_EQ(CheckedSend(editor, LX_MOVECARETLINES, 0, 1), 1);
    std::vector<LineFacts> old = Lines();
    ASSERT_EQ(Set(0xF2, Format("Arial", 96, true)), 1);
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].style, RunBold);
    EXPECT_GT(lines[0].height, old[0].height);
    EXPECT_EQ(lines[1].runs.size(), old[1].runs.size());
    EXPECT_EQ(lines[1].runs[0], old[1].runs[0]);
    EXPECT_EQ(lines[1].height, old[1].height);
    EXPECT_EQ(DocHeight(), lines[0].height + lines[1].height);
}

TEST_F(CharFormats, ASelectionFromBelowFormatsTheLinesAbove) {
    SetText("uno\r\ndos\r\ntres");
    Goto(2, 2);
    // The other end two lines up at column 1: the caret is the lower end.
    ASSERT_EQ(CheckedSend(editor, LX_MOVECARETLINES, (WPARAM)(uint16_t)-1, -2), 1);
    // The column reached on the upper line is read from the instance and not assumed. It only has
    // to fall inside "uno", so that the line is split into two non-empty parts.
    uint16_t anchor = 0;
    {
        InstanceView inst(editor);
        ASSERT_TRUE(inst->flagsB & FlagB_Selection);
        const SelRange& r = inst->selection.first;
        ASSERT_EQ(r.caretLine, 2u);
        ASSERT_EQ(r.caretColumn, 2);
        ASSERT_EQ(r.anchorLine, 0u);
        anchor = r.anchorColumn;
    }
    ASSERT_GT(anchor, 0);
    ASSERT_LT(anchor, 3);
    ASSERT_EQ(Set(0x12, Format(nullptr, 48, false, true)), 1);
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].runs.size(), 2u);
    // The upper line is italic from the anchor to its end, the middle line throughout, and the
    // last line only up to the caret at column 2.
    EXPECT_EQ(lines[0].runs[0].length, anchor);
    EXPECT_EQ(lines[0].runs[0].style, 0);
    EXPECT_EQ(lines[0].runs[1].style, RunItalic);
    ASSERT_EQ(lines[1].runs.size(), 1u);
    EXPECT_EQ(lines[1].runs[0].style, RunItalic);
    ASSERT_GE(lines[2].runs.size(), 2u);
    EXPECT_EQ(lines[2].runs[0].length, 2);
    EXPECT_EQ(lines[2].runs[0].style, RunItalic);
    EXPECT_EQ(lines[2].runs[1].style, 0);
}

TEST_F(CharFormats, LinesAboveTheCaretThatGrowMoveTheViewsTop) {
    SetText("uno\r\ndos\r\ntres");
    Goto(2, 2);
    ASSERT_EQ(CheckedSend(editor, LX_MOVECARETLINES, (WPARAM)(uint16_t)-1, -2), 1);
    std::vector<LineFacts> old = Lines();
    int32_t caretY = 0;
    {
        InstanceView inst(editor);
        EXPECT_EQ(LongPosValue(inst->viewTop), 0);
        caretY = inst->caretLineY;
    }
    // With the view at the document's start, the caret line's offset in the view is just the sum
    // of the two lines above it.
    ASSERT_EQ(caretY, old[0].height + old[1].height);
    ASSERT_EQ(Set(0x82, Format(nullptr, 96)), 1);
    std::vector<LineFacts> lines = Lines();
    // Only the lines above the caret count. If each grew from 16 to 36, the growth would be 40:
    // the view's top goes from 0 to 40 while the caret line stays at 32.
    int32_t growth = lines[0].height + lines[1].height - old[0].height - old[1].height;
    ASSERT_GT(growth, 0);
    InstanceView inst(editor);
    // The caret line keeps its place in the view; the view's top moved down
    // the document by what the lines above it grew.
    EXPECT_EQ(inst->caretLineY, caretY);
    EXPECT_EQ(LongPosValue(inst->viewTop), growth);
    EXPECT_EQ(LongPosValue(inst->docHeight), lines[0].height + lines[1].height + lines[2].height);
}

TEST_F(CharFormats, TypingAtColumnZeroInAnotherFormatLinksARunInFront) {
    SetText("abc");
    Goto(0, 0);
    int16_t base = Lines()[0].runs[0].font;
    ASSERT_EQ(Set(0x12, Format(nullptr, 48, true)), 1);
    // There is no run before column 0 to extend, and the first run has another format, so a new
    // run has to become the head of the line's chain.
    Type("X");
    EXPECT_EQ(GetText(editor), "Xabc");
    std::vector<LineFacts> lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].length, 1);
    EXPECT_EQ(lines[0].runs[0].style, RunBold);
    // The old first run is now the second, with its length, style and font as before.
    EXPECT_EQ(lines[0].runs[1], (RunFacts{RunText, 3, 0, 0, base}));
    // Typing on in the same format only lengthens the new run.
    Type("Y");
    lines = Lines();
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].length, 2);
}

TEST_F(CharFormats, WithWordWrapALargerSizeFitsTheTextOnMoreLines) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "palabra ";
    SetText(text.c_str());
    CheckedSend(editor, LX_SETWORDWRAP, 1, 0);
    // The line count is taken only after the relayout, so that it belongs to the wrapped text.
    CheckedSend(editor, LX_RELAYOUT, 0, 0);
    size_t before = Lines().size();
    ASSERT_GT(before, 1u);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    // 36 points. Fewer words fit on a line, so the text has to be broken anew and not merely made
    // taller.
    ASSERT_EQ(Set(0x82, Format(nullptr, 144)), 1);
    std::vector<LineFacts> lines = Lines();
    EXPECT_GT(lines.size(), before);
    // Wrapping adds no line breaks to the text, however many lines it fills.
    EXPECT_EQ(GetText(editor), text);
    int64_t sum = 0;
    // Summed line by line, which holds the stored total to the lines actually present after the
    // new breaks.
    for (const LineFacts& l : lines) sum += l.height;
    EXPECT_EQ(DocHeight(), sum);
}

TEST_F(CharFormats, AnObjectInTheSelectionTakesTheFormatInItsRecord) {
    SetText("ab");
    Goto(1, 0);
    // No bits are passed because the picture's contents do not matter here, only the format stored
    // with it.
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    ASSERT_EQ(CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0), 1);
    DeleteObject(bitmap);
    std::vector<LineFacts> old = Lines();
    // The picture splits the text into "a", the picture and "b".
    ASSERT_EQ(old[0].runs.size(), 3u);
    ASSERT_EQ(old[0].runs[1].type, RunPicture);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    ASSERT_EQ(Set(0x32, Format(nullptr, 48, true, false, kDefaultColors[5])), 1);
    std::vector<LineFacts> lines = Lines();
    // Still three runs although all now have the same format: the picture stands between the two
    // texts, so they cannot be joined.
    ASSERT_EQ(lines[0].runs.size(), 3u);
    for (const RunFacts& r : lines[0].runs) {
        EXPECT_EQ(r.style, RunBold) << r;
        EXPECT_EQ(r.color, 5) << r;
    }
    EXPECT_EQ(lines[0].runs[1].type, RunPicture);
    // The picture's font comes from its record, so this shows that the record was given the same
    // entry as the text around it.
    EXPECT_EQ(lines[0].runs[1].font, lines[0].runs[0].font);
    EXPECT_NE(lines[0].runs[1].font, old[0].runs[1].font);
}

TEST_F(CharFormats, AFaceChangeKeepsEachSizeWhateverTheDevice) {
    for (uint32_t device : {0u, 1u, 2u}) {
        SCOPED_TRACE(device);
        // Each height unit starts on a new editor, so font entries made in one round cannot
        // influence the next.
        DestroyWindow(editor);
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        SetText("uno dos");
        Goto(4, 0);
        ASSERT_EQ(Set(0x82, Format(nullptr, 64)), 1);  // the insertion format at 16 points
        Type("X");
        ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
        std::vector<LineFacts> old = Lines();
        // The typed character stands between "uno " and "dos", which gives two different sizes on
        // one line for the face change to keep.
        ASSERT_EQ(old[0].runs.size(), 3u);
        CharFormat courier = Format("Courier New", 0);
        courier.lf.lfHeight = 0;
        // The mask holds the face bit alone. The height in the format is zero, so taking it over
        // by mistake would show in the sizes compared below.
        ASSERT_EQ(Set(0x40 | device, courier), 1);
        std::vector<LineFacts> lines = Lines();
        ASSERT_EQ(lines[0].runs.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            CharFormat was = Query(LX_GETCHARFORMAT, (WPARAM)old[0].runs[i].font);
            CharFormat now = Query(LX_GETCHARFORMAT, (WPARAM)lines[0].runs[i].font);
            EXPECT_NE(lines[0].runs[i].font, old[0].runs[i].font);
            EXPECT_EQ(now.size, was.size);
            // The same size in the new face: the height within a fifth.
            EXPECT_LE(labs(now.lf.lfHeight - was.lf.lfHeight) * 5, labs(was.lf.lfHeight));
        }
        // The caret at the start: the insertion format is the first run's size.
        EXPECT_EQ(Query(LX_GETCHARFORMAT, 0xFFFF).size, Query(LX_GETCHARFORMAT, (WPARAM)old[0].runs[0].font).size);
    }
}

// ----------------------------------------------------------------- refusals

TEST_F(CharFormats, BadParametersAreRefusedWithTheDocumentUnchanged) {
    SetText("uno dos");
    ASSERT_EQ(CheckedSend(editor, LX_SELECTALL, 0, 0), 1);
    std::vector<LineFacts> old = Lines();
    int64_t height = DocHeight();
    LRESULT font = FontIndex();
    LRESULT style = CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0);
    CharFormat cf = Format("Arial", 96, true);
    parent.clear();
    // The low bits only name the height's unit. With none of the four kinds chosen there is
    // nothing to set, whatever the unit.
    EXPECT_EQ(Set(0x02, cf), 0);                                   // no kind
    EXPECT_EQ(Set(0x0F, cf), 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETCHARFORMAT, 0x92, 0), 0);  // no format
    EXPECT_EQ(Count(parent, LXN_CHARFORMATCHANGED), 0u);
    std::vector<LineFacts> now = Lines();
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(now[0].runs, old[0].runs);
    EXPECT_EQ(DocHeight(), height);
    EXPECT_EQ(FontIndex(), font);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), style);
    // A refused message must not mark the document as modified either.
    EXPECT_FALSE(CheckedSend(editor, LX_GETMODIFIED, 0, 0));

    CharFormat out;
    memset(&out, kMarker, sizeof out);
    EXPECT_EQ(CheckedSend(editor, LX_GETCHARFORMAT, 5000, (LPARAM)&out), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETSCREENCHARFORMAT, 0x7FFF, (LPARAM)&out), 0);
    // A refused query leaves the caller's structure alone, so both bytes of size still hold the
    // marker.
    EXPECT_EQ(out.size, (uint16_t)(kMarker | (kMarker << 8)));
    EXPECT_EQ(CheckedSend(editor, LX_GETCHARFORMAT, 0xFFFF, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETFONTEXTRA, 5000, 0), 0);
}

// ------------------------------------------------------------ the base font

TEST_F(CharFormats, SetFontRewritesTheBaseFont) {
    SetText("uno\r\ndos");
    // The base font is entry 0, the one that text starts out in; the rest of the test rests on
    // that number.
    ASSERT_EQ(FontIndex(), 0);
    LOGFONTA lf = {};
    lf.lfHeight = -30;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = ANSI_CHARSET;
    strcpy(lf.lfFaceName, "Times New Roman");
    HFONT font = CreateFontIndirectA(&lf);
    EXPECT_EQ(CheckedSend(editor, WM_SETFONT, (WPARAM)font, 1), 0);
    // The handle is deleted at once, so everything checked below has to come from what the editor
    // itself recorded about the font.
    DeleteObject(font);
    // The entry was rewritten in place instead of a new one being added. That is why the existing
    // runs follow without being touched.
    EXPECT_EQ(FontIndex(), 0);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0), RunBold);
    CharFormat screen = Query(LX_GETSCREENCHARFORMAT, 0);
    EXPECT_EQ(screen.lf.lfHeight, -30);
    EXPECT_EQ(screen.lf.lfWeight, FW_BOLD);
    HDC dc = GetDC(nullptr);
    // The message gives a pixel height, while size holds a point size, so the expected value is
    // converted at the screen's resolution.
    EXPECT_EQ(screen.size, (uint16_t)HeightToPointSize(dc, -30));
    ReleaseDC(nullptr, dc);
    // The text in the base font follows it.
    int h = ScreenHeight(0);
    for (const LineFacts& l : Lines()) EXPECT_EQ(l.height, h);
    EXPECT_EQ(DocHeight(), 2 * h);
    HFONT made = (HFONT)CheckedSend(editor, WM_GETFONT, 0, 0);
    LOGFONTA back = {};
    GetObjectA(made, sizeof back, &back);
    EXPECT_EQ(back.lfHeight, -30);
    DeleteObject(made);
    // A null font changes nothing.
    EXPECT_EQ(CheckedSend(editor, LX_SETFONT, 0, 1), 0);
    EXPECT_EQ(Query(LX_GETSCREENCHARFORMAT, 0).lf.lfHeight, -30);
}

TEST_F(CharFormats, UnadjustedScreenFontsAreReported) {
    SetText("abc");
    CharFormat cf = Format("Arial", 0);
    // A negative height in pixels, passed on as it stands by the selector 0 in the mask 0x80
    // below.
    cf.lf.lfHeight = -27;
    ASSERT_EQ(Set(0x80, cf), 1);  // a screen-pixel height
    LRESULT plain = FontIndex();
    EXPECT_EQ(CheckedSend(editor, LX_GETFONTEXTRA, (WPARAM)plain, 0), 0);
    CheckedSend(editor, LX_SETUNADJUSTEDFONTS, 1, 0);
    // A different height from before, so that a new font entry is needed and not the one made
    // while the mode was off.
    cf.lf.lfHeight = -29;
    ASSERT_EQ(Set(0x80, cf), 1);
    LRESULT unadjusted = FontIndex();
    EXPECT_NE(unadjusted, plain);
    EXPECT_EQ(CheckedSend(editor, LX_GETFONTEXTRA, (WPARAM)unadjusted, 0), 1);
    EXPECT_EQ(Query(LX_GETSCREENCHARFORMAT, 0xFFFF).lf.lfHeight, -29);
    CheckedSend(editor, LX_SETUNADJUSTEDFONTS, 0, 0);
    // The same entry that just answered 1 now answers 0, so the reply depends on the current mode
    // and not only on how the entry was made.
    EXPECT_EQ(CheckedSend(editor, LX_GETFONTEXTRA, (WPARAM)unadjusted, 0), 0);
}

}  // namespace
