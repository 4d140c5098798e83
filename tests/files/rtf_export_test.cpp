// RTF export: documents saved as RTF by the editor and loaded again compare
// equal line by line and run by run (text, runs, fonts, colours, paragraph
// formats, tab stops, page breaks, page set-up, header, footer, fields and
// pictures); the filter's reader reads every file written; a save whose write
// fails says so; the selection copied as RTF pastes back as the selection.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "files/rtf_export.h"
#include "files/rtf_messages.h"
#include "store/colour_table.h"
#include "store/dib.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_fit.h"
#include "store/lx_notify_codes.h"
#include "store/pictures.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"
#include "tests/files/filter_read.h"

namespace {

// An editor made with this style alone is not asked for panes; Make adds LXS_PANES by default for
// the tests that compare headers and footers.
constexpr DWORD kFrame = WS_BORDER | WS_VSCROLL | WS_HSCROLL;
// Line flags a document keeps (pagination's page starts and the view's
// display flag are the view's, not the document's).
constexpr uint16_t kKeptLineFlags = LineAlignMask | LineContinues | LineHardEnd | LinePageBreak | LineSpacingMask |
                                    LineHidden;

// Reads a NUL-terminated string out of the heap. A zero handle, a block that cannot be locked and
// an empty string give three different results, so that a comparison tells them apart. The block's
// capacity bounds the search for the NUL.
std::string HeapString(PagedHeap* heap, uint32_t handle) {
    if (!handle) return "<none>";
    auto p = (const char*)BlockLock(heap, (BlockHandle)handle);
    if (!p) return "<unreadable>";
    std::string s(p, strnlen(p, BlockCapacity(heap, (BlockHandle)handle)));
    BlockUnlock(heap, (BlockHandle)handle);
    return s;
}

// A picture drawn at its own size on white, as 32-bit pixels.
std::vector<uint32_t> Render(const PictureObject& p) {
    // A picture without an own size is drawn at the size it is shown at.
    int w = p.ownWidth ? p.ownWidth : p.width, h = p.ownHeight ? p.ownHeight : p.above + p.below;
    // Sizes that are empty or beyond 2000 pixels a side give no pixels. Describe then reports a
    // count of 0, and the document is still compared.
    if (w <= 0 || h <= 0 || w > 2000 || h > 2000) return {};
    MemorySurface s(w, h);
    s.Fill(RGB(255, 255, 255));
    if (p.metafile) {
        // The viewport extent takes effect only in a mapping mode that lets it be set, so the mode
        // comes first. The metafile's own window extent is then stretched over the whole surface.
        SetMapMode(s.dc, MM_ANISOTROPIC);
        SetViewportExtEx(s.dc, w, h, nullptr);
        PlayMetaFile(s.dc, (HMETAFILE)(uintptr_t)p.metafile);
    } else if (p.dib) {
        auto bi = (const BITMAPINFO*)GlobalLock((HGLOBAL)(uintptr_t)p.dib);
        if (bi) {
            // In a packed DIB the pixels follow the header and the colour table, whose size
            // depends on the bit depth and the colours used.
            const uint8_t* bits = (const uint8_t*)bi + bi->bmiHeader.biSize + DibPaletteSize(&bi->bmiHeader);
            // The whole bitmap is scaled to the drawing size. A top-down bitmap has a negative
            // height, so its absolute value is the number of rows.
            StretchDIBits(s.dc, 0, 0, w, h, 0, 0, bi->bmiHeader.biWidth, abs(bi->bmiHeader.biHeight), bits, bi,
                          DIB_RGB_COLORS, SRCCOPY);
            GlobalUnlock((HGLOBAL)(uintptr_t)p.dib);
        }
    }
    // GDI may hold drawing calls back in a batch; they must be carried out before the surface's
    // memory is read directly.
    GdiFlush();
    return std::vector<uint32_t>(s.bits, s.bits + w * h);
}

// What a caller sees of a document, field by field, as lines of text that
// name what differs when two documents are compared.
std::vector<std::string> Describe(HWND editor, bool info = true) {
    std::vector<std::string> out;
    InstanceView inst(editor);
    if (!inst.get()) return out;
    TextStore* ts = &inst->store;
    PagedHeap* heap = inst->heap;
    char buf[512];
    if (info) {
        // The page set-up and the information are the document's; its
        // header and footer have none of their own.
        snprintf(buf, sizeof buf, "page left %u top %u width %u height %u tab %u", inst->leftMarginUnits,
                 inst->topMarginUnits, inst->textWidthUnits, inst->textHeightUnits, inst->defTabWidthUnits);
        out.push_back(buf);
        for (int i = 0; i < 7; ++i) out.push_back("info " + std::to_string(i) + " " + HeapString(heap, inst->docInfo[i]));
        out.push_back("created " + HeapString(heap, (uint32_t)(uintptr_t)inst->creationStamp));
        out.push_back("revised " + HeapString(heap, (uint32_t)(uintptr_t)inst->saveStamp));
        // The save counter is not listed, as a save changes it and its value in the file differs
        // from the open document's; the round-trip test checks it separately.
        snprintf(buf, sizeof buf, "version %08x", inst->version);
        out.push_back(buf);
    }
    // Returns the face name and puts the size in *size, or "<no font>" and -1 when the index is
    // outside the table. Entries and records are locked apart, and each lock that succeeds is
    // undone before the next is taken.
    auto face = [&](int16_t font, int* size) {
        std::string name = "<no font>";
        *size = -1;
        FontTable* fonts = ts->fontTable;
        if (!fonts || font < 0 || font >= fonts->count) return name;
        if (fonts->LockEntries()) {
            if (FontTableEntry* e = fonts->Entry((uint16_t)font)) *size = e->size;
            fonts->UnlockEntries();
        }
        if (FontRecord* r = fonts->LockRecord((uint16_t)font)) {
            name = r->half[kFontPrinter].lf.lfFaceName;
            fonts->UnlockRecord((uint16_t)font);
        }
        return name;
    };
    // Colour and font are written as the values their numbers lead to and not as the numbers. Two
    // documents whose tables list the same entries in another order therefore still compare equal.
    auto format = [&](uint8_t style, uint8_t color, int16_t font) {
        int size;
        std::string f = face(font, &size);
        char own[300];
        snprintf(own, sizeof own, " style %02x colour %06lx font %s %d", style,
                 (unsigned long)ColorTableEntry(ts, inst.get(), color), f.c_str(), size);
        return std::string(own);
    };
    TextLine l;
    if (!LoadLineCopy(ts, heap, inst.get(), kLastLine, &l)) return out;
    BlockRef ref = NextRef(l);
    for (int n = 0; n < 100000 && LoadLineCopy(ts, heap, inst.get(), ref, &l); ++n) {
        std::string text;
        if (auto p = l.text ? (const char*)BlockLock(heap, l.text) : nullptr) {
            text.assign(p, l.UsedLen);
            BlockUnlock(heap, l.text);
        }
        snprintf(buf, sizeof buf, "line %d flags %04x text [", n, l.flags & kKeptLineFlags);
        out.push_back(buf + text + "]");
        // The handle counts only while the line's flag says it has a ruler, so both are tested.
        if ((l.flags & LineHasRuler) && l.rulerList) {
            if (auto r = (const RulerList*)BlockLock(heap, l.rulerList)) {
                std::string m = "  markers";
                for (int i = 0; i < r->count; ++i)
                    m += " " + std::to_string(r->markers[i].kind) + "@" + std::to_string(r->markers[i].positionUnits);
                out.push_back(m);
                BlockUnlock(heap, l.rulerList);
            }
        }
        uint16_t rb = l.firstRunBlock, ro = l.firstRunOffset;
        for (int guard = 0; ro && guard < 100000; ++guard) {
            StyleRun* rp = RunCacheGet(ts, heap, inst.get(), rb, ro);
            if (!rp) break;
            StyleRun r = *rp;
            if (r.type < RunLineDrawing) {
                // An empty item carries no text of its own; only what shows is compared.
                if (r.wStyleLen) {
                    snprintf(buf, sizeof buf, "  item %u len %u", r.type, r.wStyleLen);
                    std::string head = buf;
                    out.push_back(head + format(r.style, r.color, r.font));
                }
            } else if (r.type == RunPicture) {
                auto p = r.object ? (const PictureObject*)BlockLock(heap, r.object) : nullptr;
                if (p) {
                    // The record is copied and its block released before Render works with the
                    // handles in it.
                    PictureObject pict = *p;
                    BlockUnlock(heap, r.object);
                    snprintf(buf, sizeof buf, "  picture %ux%u+%u own %ux%u", pict.width, pict.above, pict.below,
                             pict.ownWidth, pict.ownHeight);
                    out.push_back(buf);
                    std::vector<uint32_t> pixels = Render(pict);
                    uint32_t sum = 0;
                    // Multiplying by 31 makes the sum depend on the order of the pixels: values 1,
                    // 2 give 33, while 2, 1 give 63. The mask drops the top byte, which holds no
                    // colour, and overflow simply wraps.
                    for (uint32_t v : pixels) sum = sum * 31 + (v & 0xFFFFFF);
                    snprintf(buf, sizeof buf, "  pixels %u sum %08x", (unsigned)pixels.size(), sum);
                    out.push_back(buf);
                }
            } else if (r.type >= RunFieldFirst) {
                auto f = r.object ? (const FieldObject*)BlockLock(heap, r.object) : nullptr;
                if (f) {
                    FieldObject head = *f;
                    // The field's own text lies in the locked block, so it is copied before the
                    // unlock. The data shown for the field is held elsewhere and is looked up by
                    // the run's type.
                    std::string own(FieldOwnText(f), FieldOwnTextLength(f));
                    BlockUnlock(heap, r.object);
                    BlockHandle data = FieldDataHandle(ts, inst.get(), r.type);
                    // Only the low nine flag bits are compared. The width is written as 0 unless
                    // the field is limited in width, so an unused value in it makes no difference.
                    snprintf(buf, sizeof buf, "  field flags %04x width %u own [", head.flags & 0x1FF,
                             (head.flags & FieldWidthLimited) ? head.width : 0);
                    std::string line = buf + own + "] data [" + HeapString(heap, data) + "]";
                    out.push_back(line + format(head.style, head.color, head.font));
                }
            } else {
                snprintf(buf, sizeof buf, "  object %u", r.type);
                out.push_back(buf);
            }
            rb = r.nextBlock;
            ro = r.nextOffset;
        }
        if (IsLastLine(ref.block, ref.offset)) break;
        ref = NextRef(l);
    }
    PoolCacheRelease(ts, heap);
    return out;
}

struct Panes {
    HWND header = nullptr, footer = nullptr;
};

// The message fills an array of two windows, header first and footer second. A pane the message
// does not fill in stays null.
Panes GetPanes(HWND editor) {
    HWND out[2] = {nullptr, nullptr};
    SendMessageA(editor, LX_GETPANES, 0, (LPARAM)out);
    return {out[0], out[1]};
}

// The document with its header and footer.
std::vector<std::string> DescribeAll(HWND editor) {
    std::vector<std::string> all = Describe(editor);
    Panes p = GetPanes(editor);
    for (HWND pane : {p.header, p.footer}) {
        // The heading is written even without a pane, so a pane present in just one of the two
        // documents appears as a difference right after it.
        all.push_back(pane == p.header ? "== header" : "== footer");
        if (pane) {
            std::vector<std::string> d = Describe(pane, false);
            all.insert(all.end(), d.begin(), d.end());
        }
    }
    return all;
}

void ExpectSameLines(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    // Runs to the end of the longer list, so missing and surplus entries are reported too. It
    // stops at the first difference, because one extra entry would shift those after it and bury
    // the cause.
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        std::string a = i < want.size() ? want[i] : "<missing>";
        std::string b = i < got.size() ? got[i] : "<missing>";
        EXPECT_EQ(a, b) << "entry " << i;
        if (a != b) break;
    }
}

// Keeps the windows and files a test makes. TearDown clears up after a failed ASSERT too, which
// leaves the test before its own DestroyWindow calls.
class RtfExportTest : public ::testing::Test {
protected:
    ParentRecorder parent{800, 600};
    std::vector<HWND> editors;
    std::vector<std::string> files;
    HWND Make(DWORD style = LXS_PANES | kFrame) {
        HWND e = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 500, 400,
                                 parent.hwnd(), (HMENU)(UINT_PTR)kEditorId, GetModuleHandleA(nullptr), nullptr);
        EXPECT_TRUE(e);
        editors.push_back(e);
        return e;
    }
    std::string Temp(const std::string& name) {
        files.push_back(TempPath("kvx", name));
        // Removes what an earlier round left under the same name, so a save that writes nothing
        // cannot pass by means of an old file.
        DeleteFileA(files.back().c_str());
        return files.back();
    }
    void TearDown() override {
        for (HWND e : editors)
            if (IsWindow(e)) DestroyWindow(e);
        for (const auto& f : files) DeleteFileA(f.c_str());
    }
};

// A file that is missing or cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::string out;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
    CloseHandle(f);
    return out;
}

std::vector<std::string> RtfFixtures() {
    std::vector<std::string> out = {std::string(KV_SOURCE_DIR) + "/samples/sample.rtf"};
    WIN32_FIND_DATAA fd;
    std::string folder = std::string(KV_SOURCE_DIR) + "/tests/data/rtf/pass";
    HANDLE h = FindFirstFileA((folder + "\\*.rtf").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do out.push_back(folder + "/" + fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return out;
}

TEST_F(RtfExportTest, EveryDocumentSavedAndLoadedAgainComparesEqualFieldByField) {
    std::vector<std::string> fixtures = RtfFixtures();
    // A wrong source folder would leave just the sample in the list, and the test would pass while
    // checking almost nothing.
    ASSERT_GE(fixtures.size(), 9u);
    for (const std::string& fixture : fixtures) {
        SCOPED_TRACE(fixture);
        HWND a = Make();
        ASSERT_EQ(CheckedSend(a, LX_LOADRTFFILE, 0, (LPARAM)fixture.c_str()), 1);
        std::string saved = Temp("roundtrip.rtf");
        // Forgets the notifications of the load, so the codes looked at below come from the save.
        parent.clear();
        ASSERT_EQ(CheckedSend(a, LX_SAVERTFFILE, 0x1042, (LPARAM)saved.c_str()), 1);
        for (UINT code : parent.codes()) {
            EXPECT_NE(code, (UINT)LXN_WRITEERROR);
            EXPECT_NE(code, (UINT)LXN_SAVEFAILED);
        }
        // Described after the save, so that whatever the save changes in the open document is also
        // compared with the file.
        std::vector<std::string> before = DescribeAll(a);
        uint32_t counter;
        {
            InstanceView inst(a);
            counter = inst->saveCounter;
            EXPECT_FALSE(inst->flagsB & FlagB_Modified);
        }
        HWND b = Make();
        ASSERT_EQ(CheckedSend(b, LX_LOADRTFFILE, 0, (LPARAM)saved.c_str()), 1);
        ExpectSameLines(before, DescribeAll(b));
        {
            // The count written is the one before this save counted it.
            InstanceView inst(b);
            // If the open document's counter stands at 5 after the save, the file holds 4.
            EXPECT_EQ(inst->saveCounter + 1, counter);
        }
        // The filter's own reader reads the file to its end, as RTF.
        FilterReading read = ReadWithFilter(saved);
        EXPECT_EQ(read.result, 0);
        for (UINT code : read.codes) {
            EXPECT_NE(code, (UINT)RTFN_NOTRTF);
            EXPECT_NE(code, (UINT)RTFN_OPENFAILED);
        }
        DestroyWindow(a);
        DestroyWindow(b);
    }
}

TEST_F(RtfExportTest, EditedDocumentsKeepTheirFormatsThroughASave) {
    // Documents the editor builds itself: tab kinds and indents, spacing,
    // alignments, page breaks, line breaks inside a paragraph, empty
    // paragraphs, escapes, sub- and superscript, fields with and without data.
    const char* cases[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
        "\\pard\\tqr\\tx2000\\tqc\\tx3000\\tqdec\\tx4000\\tx5000\\li500\\ri700\\fi-200\\f0\\fs20 a\\tab b\\tab c\\par"
        "\\pard\\li-360\\fi360\\tx-200 hanging\\par\\pard\\qc\\sl360 centred\\par\\pard\\qr\\sl480 right\\par\\pard\\qj justified\\par"
        "\\par\\par\\pard\\f1\\fs32 big{\\b bold}{\\i it}{\\ul under}{\\strike gone}\\page"
        "\\pard after{\\up6 sup}{\\dn6 sub} \\\\ \\{ \\} \\'e4\\'f6\\'fc\\'df\\line second line\\par end}",
        "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard {\\cf1 red}{\\cf2 blue} {\\field{\\*\\fldinst PRICE}{\\fldrslt 12,50}} and "
        "{\\field\\fldmuli{\\*\\fldinst ADDRESS}{\\fldrslt one}} and {\\field{\\*\\fldinst EMPTY}}\\par}",
        // A width-limited field, and pictures shown at sizes a percentage of
        // their own size can only just give back.
        "{\\rtf1\\ansi {\\field\\fldwidth1440{\\*\\fldinst W}{\\fldrslt x}}"
        "{\\pict\\wmetafile8\\picw100\\pich50\\picwgoal1440\\pichgoal720\\picscalex33\\picscaley67 "
        "010009000003160000000000030000000000050000000b0200000000050000000c020a001400030000000000}"
        "{\\pict\\wmetafile8\\picwgoal2880\\pichgoal1440\\picscalex21 "
        "010009000003160000000000030000000000050000000b0200000000050000000c020a001400030000000000}\\par}",
        "{\\rtf1\\ansi\\paperw12000\\paperh16000\\margl1000\\margr2000\\margt1500\\margb900\\deftab360 x\\par\\par}",
    };
    // The first save is checked against the document that was loaded, the second against what the
    // first file loaded to. A size that creeps by rounding can show up in either: 33 percent of
    // the 1440 twips above is 475.2, not a whole number.
    for (const char* rtf : cases) {
        SCOPED_TRACE(rtf);
        std::string source = Temp("edited_src.rtf");
        WriteBytes(source, rtf);
        HWND a = Make();
        ASSERT_EQ(CheckedSend(a, LX_LOADRTFFILE, 0, (LPARAM)source.c_str()), 1);
        std::string saved = Temp("edited.rtf");
        ASSERT_EQ(CheckedSend(a, LX_SAVERTFFILE, 0, (LPARAM)saved.c_str()), 1);
        HWND b = Make();
        ASSERT_EQ(CheckedSend(b, LX_LOADRTFFILE, 0, (LPARAM)saved.c_str()), 1);
        ExpectSameLines(DescribeAll(a), DescribeAll(b));
        // And once more: what the editor wrote is what it writes again.
        std::string again = Temp("edited_again.rtf");
        ASSERT_EQ(CheckedSend(b, LX_SAVERTFFILE, 0, (LPARAM)again.c_str()), 1);
        HWND c = Make();
        ASSERT_EQ(CheckedSend(c, LX_LOADRTFFILE, 0, (LPARAM)again.c_str()), 1);
        ExpectSameLines(DescribeAll(b), DescribeAll(c));
        DestroyWindow(a);
        DestroyWindow(b);
        DestroyWindow(c);
    }
}

TEST_F(RtfExportTest, TwoEntriesOfOneFaceShareOneFontAndAnEmptyDocumentWritesNoText) {
    std::string source = Temp("faces.rtf");
    // One face in two sizes gives the editor two font entries, while the written font table should
    // name the face once.
    WriteBytes(source, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 small\\fs40 large\\par}");
    HWND a = Make(kFrame);
    ASSERT_EQ(CheckedSend(a, LX_LOADRTFFILE, 0, (LPARAM)source.c_str()), 1);
    std::string saved = Temp("faces_out.rtf");
    ASSERT_EQ(CheckedSend(a, LX_SAVERTFFILE, 0, (LPARAM)saved.c_str()), 1);
    FilterReading read = ReadWithFilter(saved);
    ASSERT_EQ(read.result, 0);
    int fonts = 0, texts = 0;
    for (size_t i = 0; i < read.codes.size(); ++i) {
        if (read.codes[i] == RTFN_FONTENTRY && read.lines[i].find("Arial;") != std::string::npos) ++fonts;
        if (read.codes[i] == RTFN_TEXT && read.lines[i].find("small") != std::string::npos) ++texts;
    }
    EXPECT_EQ(fonts, 1);
    EXPECT_EQ(texts, 1);

    // An empty document: the page set-up and no text at all.
    HWND empty = Make(kFrame);
    std::string none = Temp("empty_out.rtf");
    ASSERT_EQ(CheckedSend(empty, LX_SAVERTFFILE, 0, (LPARAM)none.c_str()), 1);
    std::string bytes = ReadBytes(none);
    // rfind with position 0 looks at the start of the string only, so this is a test for a prefix.
    EXPECT_EQ(bytes.rfind("{\\rtf1\\ansi", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("\\paperw"), std::string::npos);
    EXPECT_EQ(bytes.find("\\par}"), std::string::npos) << bytes;
    read = ReadWithFilter(none);
    ASSERT_EQ(read.result, 0);
    for (size_t i = 0; i < read.codes.size(); ++i) {
        if (read.codes[i] == RTFN_TEXT) {
            // A text notification may still come, but nothing may follow the colon that ends its
            // label.
            EXPECT_EQ(read.lines[i].back(), ':') << read.lines[i];
        }
        EXPECT_NE(read.codes[i], (UINT)RTFN_PAR);
    }
}

TEST_F(RtfExportTest, ASaveThatCannotWriteReportsItAndKeepsTheDocumentModified) {
    // Under Wine drive Z: is the root of the Unix file system, and /dev/full can be opened but
    // refuses writes for lack of space. The short document meets that error when the buffer is
    // written out at the end, the long one already while text is being produced.
    struct Case {
        const char* name;
        const char* target;
        size_t textBytes;   // a document small enough for the buffer, or one that is not
        UINT notification;
    } cases[] = {
        {"folder missing", "Z:\\no\\such\\folder\\x.rtf", 10, LXN_WRITEERROR},
        {"device full, short document", "Z:\\dev\\full", 10, LXN_WRITEERROR},
        {"device full, long document", "Z:\\dev\\full", 20000, LXN_WRITEERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND a = Make(kFrame);
        std::string text(c.textBytes, 'q');
        SendMessageA(a, WM_SETTEXT, 0, (LPARAM)text.c_str());
        {
            InstanceView inst(a);
            // Set by hand, so that the last check shows the failed save left the flag alone,
            // whether or not WM_SETTEXT sets it.
            inst->flagsB |= FlagB_Modified;
        }
        parent.clear();
        EXPECT_EQ(CheckedSend(a, LX_SAVERTFFILE, 0, (LPARAM)c.target), 0);
        std::vector<UINT> codes = parent.codes();
        // Other notifications may come as well, so the code is searched for in the list and not
        // compared with the whole of it.
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.notification), codes.end());
        InstanceView inst(a);
        EXPECT_TRUE(inst->flagsB & FlagB_Modified);
    }
}

TEST_F(RtfExportTest, AFileHeldOpenByAnotherIsReportedInUse) {
    std::string target = Temp("held.rtf");
    WriteBytes(target, "old");
    // A share mode of 0 refuses any other opening of the file while this handle exists, which the
    // save must report as LXN_SAVEFAILED.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HWND a = Make(kFrame);
    SendMessageA(a, WM_SETTEXT, 0, (LPARAM) "text");
    parent.clear();
    EXPECT_EQ(CheckedSend(a, LX_SAVERTFFILE, 0, (LPARAM)target.c_str()), 0);
    std::vector<UINT> codes = parent.codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)LXN_SAVEFAILED), codes.end());
    // ReadBytes could not open the file while it is held and would return an empty string, so the
    // handle goes first.
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(target), "old");
}

// The selection written as RTF into memory and pasted into another editor
// gives the selected text with its formats.
TEST_F(RtfExportTest, TheSelectionCopiedAsRtfPastesBackAsTheSelection) {
    std::string source = Temp("sel.rtf");
    WriteBytes(source,
               "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
               "{\\colortbl;\\red255\\green0\\blue0;}"
               "\\pard\\f0\\fs20 plain {\\b bold} {\\cf1 red}\\par"
               "\\pard\\tx1440\\f1\\fs28 second\\tab {\\i line}\\par"
               "\\pard\\qc third {\\field{\\*\\fldinst NAME}{\\fldrslt Ana}} end\\par}");
    struct Case {
        const char* name;
        uint16_t column;
        uint32_t line;
        int16_t toColumn;  // the far end: its column (upwards: from the line's end)
        int32_t lines;     // and its line, from the caret
        const char* text;  // what is selected
    } cases[] = {
        {"within a line", 6, 0, 10, 0, "bold"},
        {"within a line, backwards", 10, 0, 6, 0, "bold"},
        {"over three lines, caret above", 6, 0, 5, 2, "bold red\r\nsecond\tline\r\nthird"},
        {"over two lines, caret below", 3, 2, -8, -1, "ond\tline\r\nthi"},
        {"a field and the text round it", 4, 2, 9, 0, "d {NAME} e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND a = Make(kFrame);
        ASSERT_EQ(CheckedSend(a, LX_LOADRTFFILE, 0, (LPARAM)source.c_str()), 1);
        CheckedSend(a, LX_GOTOLINE, c.column, c.line);
        // Within the caret line the far end is given from the caret column.
        WPARAM farEnd = (uint16_t)(c.lines ? c.toColumn : c.toColumn - c.column);
        // From column 6 to 10 in one line the distance passed is 4; backwards it is -4, sent as
        // the 16-bit value 65532. The upward case passes -8, counted from the end of the 11 bytes
        // of "second\tline", and so reaches column 3 in front of "ond".
        CheckedSend(a, LX_MOVECARETLINES, farEnd, c.lines);
        ASSERT_EQ(CheckedSend(a, LX_HASSELECTION, 0, 0), 1);
        parent.clear();
        auto block = (HGLOBAL)CheckedSend(a, LX_COPYRTF, 0, 0);
        ASSERT_TRUE(block);
        std::string rtf;
        if (auto p = (const char*)GlobalLock(block)) {
            // A global block may be larger than was asked for, so the text is taken up to its NUL
            // and at most to the block's size.
            rtf.assign(p, strnlen(p, GlobalSize(block)));
            GlobalUnlock(block);
        }
        EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
        EXPECT_EQ(rtf.find('\r'), std::string::npos) << rtf;
        EXPECT_EQ(rtf.find("\\header"), std::string::npos);
        // A selection that ends inside its last line ends no paragraph there;
        // within one line it ends none at all.
        size_t ends = 0;
        for (size_t at = rtf.find("\\par}"); at != std::string::npos; at = rtf.find("\\par}", at + 1)) ++ends;
        EXPECT_EQ(ends, (size_t)(c.lines < 0 ? -c.lines : c.lines)) << rtf;
        // Pasted into an empty editor, the text is the selection's.
        HWND b = Make(kFrame);
        EXPECT_EQ(CheckedSend(b, LX_PASTERTF, 0, (LPARAM)block), 1);
        EXPECT_EQ(GetText(b), c.text) << rtf;
        // Each pasted item has the format the same text has in the source.
        std::vector<std::string> from = Describe(a, false), to = Describe(b, false);
        for (const std::string& item : to) {
            // Only text items and fields carry a format; other entries have no " style" part to
            // cut out.
            if (item.rfind("  item", 0) != 0 && item.rfind("  field", 0) != 0) continue;
            std::string format = item.substr(item.find(" style"));
            // Just the end of the entry, from " style" on, is looked for among the source's
            // entries, as a selection may cut an item. The "d " of "third " has length 2 in the
            // copy and 6 in the source, with the same format.
            bool found = false;
            for (const std::string& s : from)
                if (s.size() >= format.size() && s.compare(s.size() - format.size(), format.size(), format) == 0)
                    found = true;
            EXPECT_TRUE(found) << item;
        }
        // The paste leaves the block with the caller, so the test frees it, after the last use of
        // the handle.
        GlobalFree(block);
        DestroyWindow(a);
        DestroyWindow(b);
    }
}

TEST_F(RtfExportTest, CopyAsRtfWithoutASelectionSaysNothingIsSelected) {
    HWND a = Make(kFrame);
    SendMessageA(a, WM_SETTEXT, 0, (LPARAM) "abc");
    parent.clear();
    EXPECT_EQ(CheckedSend(a, LX_COPYRTF, 0, 0), 0);
    // Compared as a whole list: this one notification and no other.
    EXPECT_EQ(parent.codes(), std::vector<UINT>{LXN_NOTHINGSELECTED});
}

TEST_F(RtfExportTest, ACopyToMemoryListsThePaneFontsButWritesNoHeaderOrFooter) {
    std::string source = Temp("hf.rtf");
    WriteBytes(source,
               "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}{\\f2\\froman Times New "
               "Roman;}}{\\header \\pard\\f1 head\\par}{\\footer \\pard\\f2 foot\\par}\\pard\\f0 body text\\par}");
    HWND a = Make();
    ASSERT_EQ(CheckedSend(a, LX_LOADRTFFILE, 0, (LPARAM)source.c_str()), 1);
    CheckedSend(a, LX_GOTOLINE, 0, 0);
    // Selects the 4 columns of "body", which use one font; the other two faces can come into the
    // copy only from the panes.
    CheckedSend(a, LX_MOVECARETLINES, 4, 0);
    auto block = (HGLOBAL)CheckedSend(a, LX_COPYRTF, 0, 0);
    ASSERT_TRUE(block);
    // The string takes its own copy up to the NUL, so the block can be unlocked and freed before
    // the checks.
    std::string rtf = (const char*)GlobalLock(block);
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(rtf.find("\\header"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\footer"), std::string::npos) << rtf;
    for (const char* face : {"Arial;", "Courier New;", "Times New Roman;"}) EXPECT_NE(rtf.find(face), std::string::npos) << face;
    // The file save writes both groups.
    std::string saved = Temp("hf_out.rtf");
    ASSERT_EQ(CheckedSend(a, LX_SAVERTFFILE, 0, (LPARAM)saved.c_str()), 1);
    std::string bytes = ReadBytes(saved);
    // The same document does have both groups, so their absence from the copy is not due to a
    // header or footer lost on loading.
    EXPECT_NE(bytes.find("{\\header"), std::string::npos);
    EXPECT_NE(bytes.find("{\\footer"), std::string::npos);
}

TEST(RtfExportParts, DateStampsSplitIntoTheirSixNumbers) {
    struct Case {
        const char* text;
        int result;
        int32_t want[6];
    } cases[] = {
        {"2024-03-05-03.07.09", 1, {2024, 3, 5, 3, 7, 9}},
        {"1998-12-31-12.59.58 and more", 1, {1998, 12, 31, 12, 59, 58}},
        {"2024-03-05", 1, {2024, 3, 5, -1, -1, -1}},   // a short text ends at its NUL
        {"20", 1, {-1, -1, -1, -1, -1, -1}},
        {"", 0, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Left without values on purpose: the checks then show that all six are written by the
        // call, even for the empty text that returns 0. "20" is too short for a year, so it
        // returns 1 with all six at -1.
        int32_t v[6];
        EXPECT_EQ(ParseDateStamp(c.text, v), c.result);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], c.want[i]) << i;
    }
}

}  // namespace
