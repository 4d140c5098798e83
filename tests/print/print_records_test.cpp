// The record stream driven by hand: LX_PRINT mode 1 into a memory context,
// LX_PRINTNEXTRECORD and LX_PRINTDRAWRECORD, then mode 0.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/print/print_fixture.h"
#include "print/print_records.h"
#include "editor/editor_classes.h"
#include "print/print_job.h"
#include "store/lx_notify_codes.h"
#include "store/tab_stops.h"
#include "commands/para_tabs.h"
#include "editor/line_paint.h"
#include "store/line_metrics.h"
#include "store/long_pos.h"
#include "store/paged_heap.h"
#include "store/pictures.h"
#include "store/style_runs.h"

namespace {

std::string DataFile(const char* name) { return std::string(KV_SOURCE_DIR) + "/tests/data/print/" + name; }

struct Item {
    int type;
    std::string text;
    int32_t baseline, height, x, y, width;
};

struct RecordTest : ::testing::Test {
    ParentRecorder parent;
    HWND editor = nullptr;
    MemorySurface surface{800, 600};
    void SetUp() override {
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        SetPageMargins(editor);
        surface.Fill(RGB(255, 255, 255));
    }
    void TearDown() override {
        SendMessageA(editor, LX_PRINT, 0, 0);
        DestroyWindow(editor);
    }
    LRESULT Begin(RECT rect) {
        struct { HDC dc; RECT rect; } head = {surface.dc, rect};
        return CheckedSend(editor, LX_PRINT, 1, (LPARAM)&head);
    }
    // Every record of the run, each drawn after it was read.
    std::vector<Item> Drain(bool draw = true) {
        std::vector<Item> items;
        for (int guard = 0; guard < 10000; ++guard) {
            auto rec = (PrintOutputRecord*)CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0);
            if (!rec) break;
            items.push_back({rec->type, std::string(rec->text, rec->textLength), rec->baseline, rec->height, rec->x,
                             rec->y, rec->width});
            EXPECT_EQ(rec->dc, surface.dc);
            if (draw) CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)rec);
        }
        return items;
    }
};

std::string Types(const std::vector<Item>& items) {
    std::string s;
    for (const Item& i : items) s += std::to_string(i.type) + (i.text.empty() ? "" : ":" + i.text) + " ";
    return s;
}

TEST_F(RecordTest, TextLinesGiveTextAndLineEndRecords) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"ab\r\ncd\r\nlast");
    ASSERT_EQ(Begin({10, 20, 700, 580}), 1);
    std::vector<Item> items = Drain();
    EXPECT_EQ(Types(items), "0:ab 2 0:cd 2 0:last ");
    ASSERT_EQ(items.size(), 5u);
    // Each line lies below the one before by its printer height.
    EXPECT_EQ(items[0].y, 0);
    EXPECT_EQ(items[2].y, items[1].height);
    EXPECT_EQ(items[4].y, items[1].height + items[3].height);
    CheckedSend(editor, LX_GOTOLINE, 0, 0);
    EXPECT_EQ((uint32_t)items[1].height, (uint32_t)SendMessageA(editor, LX_GETPARAHEIGHT, 0, 0));
    // The text's advance is its printer width, from the line's indent.
    EXPECT_GT(items[0].width, 0);
    EXPECT_EQ(items[0].x, 0);
    // Ink where the first line was drawn, none left of the body.
    EXPECT_GT(surface.Dark(10, 20, 10 + items[0].width, 20 + items[1].height), 0);
    EXPECT_EQ(surface.Dark(0, 0, 10, 600), 0);
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 0, 0), 1);
}

// Tabs on paper go to the paragraph's own stops, as on the screen: the text
// after a left stop starts at it, the text before a right stop ends at it.
TEST_F(RecordTest, TabsGoToTheParagraphsStops) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"a\tb\tcc");
    CheckedSend(editor, LX_GOTOLINE, 0, 0);
    const int32_t left = 2540, right = 3 * 2540;  // one and three inches
    ASSERT_NE(kMarkerRefused, (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabLeft, left));
    ASSERT_NE(kMarkerRefused, (int32_t)CheckedSend(editor, LX_ADDTABSTOP, TabRight, right));
    PrinterInfo info;
    uint16_t units;
    {
        InstanceView inst(editor);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
        units = inst->unitsPerInch;
    }
    ASSERT_GT(info.dpiX, 0);
    ASSERT_EQ(Begin({10, 20, 700, 580}), 1);
    std::vector<Item> items = Drain();
    std::vector<const Item*> texts;
    for (const Item& i : items)
        if (i.type == 0) texts.push_back(&i);
    ASSERT_EQ(texts.size(), 3u) << Types(items);
    EXPECT_EQ(texts[1]->text, "b");
    EXPECT_EQ(texts[1]->x, kvconv::UnitsToPixels(left, info.dpiX, units));
    EXPECT_EQ(texts[2]->x + texts[2]->width, kvconv::UnitsToPixels(right, info.dpiX, units));
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 0, 0), 1);
}

// The parent hears what the print cursor's line holds.
TEST_F(RecordTest, RunTextTellsTheCursorLine) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"first line\r\n\tsecond\r\nlast");
    struct Told { int kind; std::string text; LRESULT length; };
    std::vector<Told> told;
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_RUNINFO) {
            HGLOBAL h = (HGLOBAL)(UINT_PTR)SendMessageA(n.from, LX_GETNOTIFYHANDLE, 0, 0);
            const char* t = h ? (const char*)GlobalLock(h) : nullptr;
            told.push_back({(int)(int16_t)SendMessageA(n.from, LX_GETNOTIFYRUNKIND, 0, 0), t ? t : "",
                            SendMessageA(n.from, LX_GETNOTIFYTEXTLEN, 0, 0)});
            if (t) GlobalUnlock(h);
        }
        return 0;
    };
    // Without a print run nothing is told.
    CheckedSend(editor, LX_GETRUNTEXT, 0, 0);
    EXPECT_TRUE(told.empty());
    ASSERT_EQ(Begin({0, 0, 700, 580}), 1);
    CheckedSend(editor, LX_GETRUNTEXT, 0, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, 0);
    EXPECT_EQ(told[0].text, "first line");
    EXPECT_EQ(told[0].length, 11);
    // On the second line its first run is the tab.
    for (int i = 0; i < 2; ++i) {
        auto rec = (PrintOutputRecord*)CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0);
        ASSERT_TRUE(rec);
        CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)rec);
    }
    CheckedSend(editor, LX_GETRUNTEXT, 0, 0);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].kind, 3);
    // On the document's last line nothing is told.
    Drain();
    CheckedSend(editor, LX_GETRUNTEXT, 0, 0);
    EXPECT_EQ(told.size(), 2u);
    parent.onNotify = nullptr;
}

// A bitmap at its natural size: a record of type 4 whose advance is the
// picture's printer width, drawn at the device's resolution.
TEST_F(RecordTest, APictureIsDrawnWhereItsRecordSays) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT all = {0, 0, 30, 20};
    FillRect(mem, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    SelectObject(mem, old);
    DeleteDC(mem);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"x");
    ASSERT_EQ(CheckedSend(editor, LX_INSERTPICTUREHANDLE, (WPARAM)bitmap, 0), 1);
    DeleteObject(bitmap);
    PrinterInfo info;
    {
        InstanceView inst(editor);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
    }
    ASSERT_EQ(Begin({100, 50, 700, 580}), 1);
    PrintOutputRecord picture = {};
    bool seen = false;
    for (int guard = 0; guard < 100; ++guard) {
        auto rec = (PrintOutputRecord*)CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0);
        if (!rec) break;
        if (rec->runType == RunPicture) {
            picture = *rec;
            seen = true;
        }
        CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)rec);
    }
    ASSERT_TRUE(seen);
    // On a raster display the shared palette is the context's once a picture was drawn.
    ASSERT_TRUE(gPalette332);
    EXPECT_EQ(GetCurrentObject(surface.dc, OBJ_PAL), (HGDIOBJ)gPalette332);
    EXPECT_NEAR(picture.width, 30 * (int)info.scaleX / 1000, 1);
    EXPECT_NEAR(picture.height, 20 * (int)info.scaleY / 1000, 1);
    // At its natural size the picture keeps its pixels on a context of the
    // screen's resolution; stretched it fills its item box.
    ASSERT_TRUE(picture.type == PrintRecBitmap || picture.type == PrintRecBitmapStretched) << (int)picture.type;
    int w = picture.type == PrintRecBitmap ? 30 : picture.width;
    int h = picture.type == PrintRecBitmap ? 20 : picture.height;
    int left = 100 + picture.x, top = 50 + picture.y + picture.baseline;
    EXPECT_EQ(surface.Dark(left, top, left + w, top + h), w * h);
    EXPECT_EQ(surface.Dark(left + w + 1, top, left + w + 40, top + h / 2), 0);
}

// A job set up by the client: the printing dialog with its page counter,
// the owner disabled while it runs, everything back when it ends.
TEST_F(RecordTest, AClientJobShowsThePrintingDialog) {
    PrintJobInfo job = {};
    job.dc = surface.dc;
    job.owner = parent.hwnd();
    job.page = 5;
    job.documentName = "informe.lxd";
    EXPECT_EQ(CheckedSend(editor, LX_PRINTJOB, 0, (LPARAM)&job), 0);
    HWND dialog = FindWindowA(nullptr, "Imprimir");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(IsWindowEnabled(parent.hwnd()));
    char text[128] = {};
    GetDlgItemTextA(dialog, 131, text, sizeof text);
    EXPECT_STREQ(text, "Imprimir p\xe1gina 5 de");
    GetDlgItemTextA(dialog, 132, text, sizeof text);
    EXPECT_STREQ(text, "'informe.lxd'");
    GetDlgItemTextA(dialog, 133, text, sizeof text);
    PrinterInfo info;
    {
        InstanceView inst(editor);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
    }
    EXPECT_EQ(std::string(text), std::string("en ") + (info.names + info.deviceOffset) + " ");
    EXPECT_EQ(CheckedSend(editor, LX_SHOWPRINTPAGE, 7, 0), 0);
    GetDlgItemTextA(dialog, 131, text, sizeof text);
    EXPECT_STREQ(text, "Imprimir p\xe1gina 7 de");
    EXPECT_EQ(CheckedSend(editor, LX_PRINTJOB, 1, 0), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(parent.hwnd()));
}

TEST_F(RecordTest, AHardBreakGivesExactlyOnePageEnd) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"one\r\n\ftwo\r\nthree");
    ASSERT_EQ(Begin({0, 0, 700, 580}), 1);
    std::vector<Item> items = Drain();
    EXPECT_EQ(Types(items), "0:one 1 0:two 2 0:three ");
    // The new page starts at its top.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[2].y, 0);
}

TEST_F(RecordTest, LinesTallerThanTheBodyChangeThePageOnceEach) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"one\r\ntwo\r\nthree");
    ASSERT_EQ(Begin({0, 0, 700, 5}), 1);
    std::vector<Item> items = Drain();
    // Each line is laid on its page; the overflowing line end changes the page after it.
    EXPECT_EQ(Types(items), "0:one 2 0:two 2 0:three ");
    for (const Item& i : items) EXPECT_EQ(i.y, 0);
}

TEST_F(RecordTest, SuperscriptIsRaisedAndSubscriptLowered) {
    ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)DataFile("scripts.rtf").c_str()), 1);
    ASSERT_EQ(Begin({0, 0, 700, 580}), 1);
    std::vector<Item> items = Drain();
    int32_t plain = 0, up = 0, down = 0;
    bool seenUp = false, seenDown = false;
    for (const Item& i : items) {
        if (i.text.find("plain") != std::string::npos) plain = i.baseline;
        if (i.text == "up") { up = i.baseline; seenUp = true; }
        if (i.text == "down") { down = i.baseline; seenDown = true; }
    }
    ASSERT_TRUE(seenUp) << Types(items);
    ASSERT_TRUE(seenDown) << Types(items);
    EXPECT_LT(up, plain);
    EXPECT_GT(down, plain);
}

// A justified paragraph of two lines: the first line's blanks are wider
// than the printer's blank, the paragraph's last line keeps plain blanks.
TEST_F(RecordTest, JustifiedBlanksShareTheFreeSpace) {
    SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
    ASSERT_EQ(CheckedSend(editor, LX_LOADRTFFILE, 0, (LPARAM)DataFile("justified.rtf").c_str()), 1);
    ASSERT_GE(CheckedSend(editor, LX_GETLINECOUNT, 0, 0), 3);
    ASSERT_EQ(Begin({0, 0, 2400, 3000}), 1);
    std::vector<std::vector<int32_t>> blanks;  // the blank advances of each text record
    std::vector<int32_t> rowWidths;
    for (int guard = 0; guard < 1000; ++guard) {
        auto rec = (PrintOutputRecord*)CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0);
        if (!rec) break;
        if (rec->type == PrintRecText) {
            const int32_t* adv = (const int32_t*)(UINT_PTR)rec->advances;
            std::vector<int32_t> b;
            // (a wrapped line's trailing blank hangs in the margin, never stretched)
            for (uint16_t i = 0; i + 1 < rec->textLength; ++i)
                if (rec->text[i] == ' ') b.push_back(adv[i]);
            blanks.push_back(b);
            rowWidths.push_back(rec->x + rec->width);
        }
        CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)rec);
    }
    // The paragraph's lines, then the document's last line "last".
    ASSERT_GE(blanks.size(), 3u);
    blanks.pop_back();
    rowWidths.pop_back();
    // The plain blank of the font, from the paragraph's last line.
    const std::vector<int32_t>& tail = blanks.back();
    ASSERT_FALSE(tail.empty());
    int32_t plain = tail[0];
    for (int32_t b : tail) EXPECT_EQ(b, plain);
    // The other lines: wider blanks, and the lines end at the same right edge.
    for (size_t l = 0; l + 1 < blanks.size(); ++l) {
        ASSERT_FALSE(blanks[l].empty());
        for (int32_t b : blanks[l]) EXPECT_GT(b, plain) << "line " << l;
        EXPECT_NEAR(rowWidths[l], rowWidths[0], (int)blanks[l].size()) << "line " << l;
    }
    EXPECT_GT(rowWidths[0], rowWidths.back());
}

// A line drawing made through the store's routines, followed by text: its
// visible segments are drawn in black inside its item box, a hidden one is
// not, and segments reaching past the box are cut at its edges.
TEST_F(RecordTest, ALineDrawingDrawsItsVisibleSegmentsInsideItsBox) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"\x05xxxx");
    {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        PagedHeap* heap = inst->heap;
        BlockRef first = FirstLineRef(ts, inst.get(), heap);
        struct Seg { uint8_t hidden; int16_t x1, y1, x2, y2; };
        // Horizontal at 10, hidden at 30, vertical at x 50 running far below
        // the box, horizontal at 20 running far right of it.
        const Seg segs[] = {{0, 0, 10, 100, 10}, {1, 0, 30, 100, 30}, {0, 50, 0, 50, 3000}, {0, 0, 20, 3000, 20}};
        BlockHandle next = 0;
        for (int i = 3; i >= 0; --i) {
            BlockHandle h = BlockAlloc(heap, sizeof(LineSegment));
            ASSERT_TRUE(h);
            auto sp = (LineSegment*)BlockLock(heap, h);
            memset(sp, 0, sizeof *sp);
            sp->next = next;
            sp->hidden = segs[i].hidden;
            sp->x1 = segs[i].x1;
            sp->y1 = segs[i].y1;
            sp->x2 = segs[i].x2;
            sp->y2 = segs[i].y2;
            BlockUnlock(heap, h);
            next = h;
        }
        BlockHandle obj = BlockAlloc(heap, sizeof(LineDrawingObject));
        ASSERT_TRUE(obj);
        auto d = (LineDrawingObject*)BlockLock(heap, obj);
        memset(d, 0, sizeof *d);
        d->font = inst->insFont;
        d->width = 40;
        d->above = 20;
        d->firstSegment = next;
        BlockUnlock(heap, obj);
        TextLine* l = LineCacheGet(ts, heap, inst.get(), first.block, first.offset);
        ASSERT_TRUE(l);
        ASSERT_EQ(SplitStyleRun(editor, ts, inst.get(), heap, l, l->firstRunBlock, l->firstRunOffset, 1), 1);
        l = LineCacheGet(ts, heap, inst.get(), first.block, first.offset);
        StyleRun* run = RunCacheGet(ts, heap, inst.get(), l->firstRunBlock, l->firstRunOffset);
        ASSERT_TRUE(run);
        run->type = RunLineDrawing;
        run->object = obj;
        int32_t delta = CalcLineHeight(ts, inst.get(), heap, l, 0);
        LongPosAddInt(&inst->docHeight, delta, &inst->docHeight);
    }
    ASSERT_EQ(Begin({100, 50, 700, 580}), 1);
    std::vector<Item> items = Drain();
    ASSERT_GE(items.size(), 2u) << Types(items);
    ASSERT_EQ(items[0].type, PrintRecLines) << Types(items);
    EXPECT_EQ(items[1].type, PrintRecText) << Types(items);
    const Item& box = items[0];
    const int left = 100 + box.x, top = 50 + box.y + box.baseline;
    ASSERT_GT(box.width, 100);
    ASSERT_GT(box.height, 30);
    ASSERT_LT(box.width, 600);
    // The visible segments, in black.
    for (int x = left; x <= left + 99; ++x) ASSERT_EQ(surface.At(x, top + 10), RGB(0, 0, 0)) << x;
    for (int y = top; y < top + box.height; ++y) ASSERT_EQ(surface.At(left + 50, y), RGB(0, 0, 0)) << y;
    for (int x = left; x < left + box.width; ++x) ASSERT_EQ(surface.At(x, top + 20), RGB(0, 0, 0)) << x;
    // The hidden segment is not drawn.
    EXPECT_EQ(surface.Dark(left, top + 30, left + 50, top + 31), 0);
    EXPECT_EQ(surface.Dark(left + 51, top + 30, left + 100, top + 31), 0);
    // Nothing outside the box: below it on the vertical, right of it on the
    // long horizontal (the text item after the drawing starts further right).
    EXPECT_EQ(surface.Dark(left + 50, top + box.height, left + 51, 600), 0);
    const int textRight = 100 + items[1].x + items[1].width;
    EXPECT_EQ(surface.Dark(textRight + 2, top + 20, 800, top + 21), 0);
    // The clip is given back: the text after the drawing is drawn.
    EXPECT_GT(surface.Dark(100 + items[1].x, 50, 700, 50 + box.height), 0);
}

// A metafile picture drawn through its record into a memory context (a
// raster display) is pixel for pixel what GDI plays of the same metafile
// into the same place and size, in every sizing option: on white inside the
// item, and nothing of it outside the item even where the metafile draws
// beyond its own box.
TEST_F(RecordTest, AMetafileIsDrawnAsGdiPlaysItInItsItem) {
    // Two colours side by side, a frame, and a green block reaching far
    // beyond the picture's box; the metafile sets no mapping of its own.
    auto record = []() {
        HDC m = CreateMetaFileA(nullptr);
        HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 200));
        RECT a = {0, 0, 40, 30}, b = {40, 0, 80, 30}, c = {10, 5, 70, 25};
        FillRect(m, &a, red);
        FillRect(m, &b, blue);
        FrameRect(m, &c, (HBRUSH)GetStockObject(BLACK_BRUSH));
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        RECT d = {60, 20, 160, 90};
        FillRect(m, &d, green);
        DeleteObject(green);
        DeleteObject(red);
        DeleteObject(blue);
        return CloseMetaFile(m);
    };
    struct Case { uint16_t option; int type; int w, h; };
    const Case cases[] = {
        {PictureResizable, PrintRecMetafileStretched, 80, 30},
        {PictureResizable, PrintRecMetafileStretched, 50, 45},
        {PictureKeepAspect, PrintRecMetafileAspect, 50, 45},
        {PictureNaturalSize, PrintRecMetafileCropped, 80, 30},
    };
    for (const Case& c : cases) {
        // A fresh editor per case; the picture's box is the metafile's 80 x 30.
        DestroyWindow(editor);
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        SetPageMargins(editor);
        PlaceableHeader header = {kPlaceableKey, 0, 0, 0, 80, 30, 96, 0, 0};
        {
            InstanceView inst(editor);
            ASSERT_EQ(1, InsertMetafilePicture(editor, &inst->store, inst.get(), inst->heap, &inst->selection,
                                               nullptr, record(), 0, c.option, (uint16_t)c.w, (uint16_t)c.h, 80, 30,
                                               &header));
        }
        surface.Fill(RGB(128, 128, 128));
        ASSERT_EQ(Begin({100, 50, 700, 580}), 1);
        PrintOutputRecord picture = {};
        for (int guard = 0; guard < 100; ++guard) {
            auto rec = (PrintOutputRecord*)CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0);
            if (!rec) break;
            if (rec->runType == RunPicture) picture = *rec;
            CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)rec);
        }
        CheckedSend(editor, LX_PRINT, 0, 0);
        ASSERT_EQ(picture.type, c.type) << c.option;
        ASSERT_GT(picture.width, 0);
        ASSERT_GT(picture.height, 0);
        // GDI's own playing at the item's place: the item's box, or for the
        // kept proportions the side with the larger ratio filled.
        int W = picture.width, H = picture.height;
        if (c.type == PrintRecMetafileAspect) {
            int rx = picture.widthLimit * 1000 / W, ry = picture.wrapMode * 1000 / H;
            if (rx > ry) H = picture.wrapMode * 1000 / rx;
            else if (ry > rx) W = picture.widthLimit * 1000 / ry;
        }
        const int left = 100 + picture.x, top = 50 + picture.y + picture.baseline;
        const int boxW = c.type == PrintRecMetafileAspect ? W : picture.width;
        const int boxH = c.type == PrintRecMetafileAspect ? H : picture.height;
        MemorySurface want(800, 600);
        want.Fill(RGB(128, 128, 128));
        RECT box = {left, top, left + boxW, top + boxH};
        FillRect(want.dc, &box, (HBRUSH)GetStockObject(WHITE_BRUSH));
        HMETAFILE mf = record();
        int saved = SaveDC(want.dc);
        IntersectClipRect(want.dc, box.left, box.top, box.right, box.bottom);
        SetMapMode(want.dc, MM_ANISOTROPIC);
        SetWindowOrgEx(want.dc, picture.sourceX, picture.sourceY, nullptr);
        SetWindowExtEx(want.dc, picture.widthLimit, picture.wrapMode, nullptr);
        SetViewportOrgEx(want.dc, left, top, nullptr);
        if (c.type == PrintRecMetafileCropped) SetViewportExtEx(want.dc, picture.viewWidth, picture.viewHeight, nullptr);
        else SetViewportExtEx(want.dc, W, H, nullptr);
        PlayMetaFile(want.dc, mf);
        RestoreDC(want.dc, saved);
        DeleteMetaFile(mf);
        int differ = 0, blue = 0, green = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                differ += surface.At(x, y) != want.At(x, y);
                blue += want.At(x, y) == RGB(0, 0, 200);
                green += want.At(x, y) == RGB(0, 160, 0);
            }
        EXPECT_EQ(differ, 0) << "option " << c.option << " size " << c.w << "x" << c.h << " record " << picture.x
                             << "," << picture.y << "," << picture.baseline << " " << picture.width << "x"
                             << picture.height << " window " << picture.sourceX << "," << picture.sourceY << " "
                             << picture.widthLimit << "x" << picture.wrapMode;
        EXPECT_GT(blue, 0);
        EXPECT_GT(green, 0);
        // The item's corners, and the grey just outside it.
        EXPECT_EQ(surface.At(left + boxW - 1, top), RGB(0, 0, 200)) << c.option;
        EXPECT_EQ(surface.At(left, top + boxH - 1), RGB(200, 0, 0)) << c.option;
        EXPECT_EQ(surface.At(left + boxW, top + boxH - 1), RGB(128, 128, 128)) << c.option;
        EXPECT_EQ(surface.At(left + boxW - 1, top + boxH), RGB(128, 128, 128)) << c.option;
    }
}

TEST_F(RecordTest, RunsThatCannotBeginAndForeignRecords) {
    // Mode 5 needs a request.
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 5, 0), 0);
    // A document of nothing but marked lines has nothing to print.
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"hidden");
    CheckedSend(editor, LX_SETLINEFLAG2000, 1, 0);
    EXPECT_EQ(Begin({0, 0, 700, 580}), 0);
    EXPECT_EQ(CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0), 0);
    // Ending a run that is not open changes no count: a later run still
    // keeps the printer's contexts.
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 0, 0), 1);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"shown");
    ASSERT_EQ(Begin({0, 0, 700, 580}), 1);
    EXPECT_EQ(CheckedSend(editor, LX_RELEASEPRINTERDCS, 0, 0), 0);
    // A record address that is not the editor's own draws nothing.
    auto rec = (PrintOutputRecord*)CheckedSend(editor, LX_PRINTNEXTRECORD, 0, 0);
    ASSERT_TRUE(rec);
    std::vector<uint8_t> copy((uint8_t*)rec, (uint8_t*)rec + kPrintRecordHead + rec->textLength);
    CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)copy.data());
    EXPECT_EQ(surface.Dark(0, 0, 800, 600), 0);
    CheckedSend(editor, LX_PRINTDRAWRECORD, 0, (LPARAM)rec);
    EXPECT_GT(surface.Dark(0, 0, 800, 600), 0);
    EXPECT_EQ(CheckedSend(editor, LX_PRINT, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_RELEASEPRINTERDCS, 0, 0), 1);
}

}  // namespace
