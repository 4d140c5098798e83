// Parent notifications: the payload left in the instance while the parent
// handles the notification, the codes held while redraw is off and sent in
// their order afterwards, the input echoes, progress texts and status fields.
#include <gtest/gtest.h>
#include <string.h>
#include <memory>
#include <string>
#include "tests/editor/editor_fixture.h"
#include "editor/message_table.h"
#include "editor/notify.h"
#include "control/library.h"

namespace {

// Each test gets a recording parent, a fresh editor made under it, and a view that keeps the
// instance locked for the whole test. That way a test can set flags and read payload fields
// directly between calls.
class Notify : public ::testing::Test {
protected:
    void SetUp() override { Make(0); }
    void TearDown() override {
        // The view is dropped before the window is destroyed, because it holds a lock on the
        // instance that goes away with the window. The IsWindow check covers the test whose parent
        // has already destroyed the editor.
        view_.reset();
        if (IsWindow(editor_)) DestroyWindow(editor_);
    }
    // Replaces the current editor by one with the given style, in the same order as TearDown: view
    // first, then window. SetUp calls it with 0, and the input echo test calls it again to get an
    // editor with LXS_INPUTNOTIFY.
    void Make(DWORD style) {
        view_.reset();
        if (editor_ && IsWindow(editor_)) DestroyWindow(editor_);
        editor_ = MakeEditor(parent_.hwnd(), style);
        ASSERT_TRUE(editor_);
        view_ = std::make_unique<InstanceView>(editor_);
        // Drops whatever the parent recorded while the editor was being created, so a test's
        // expected codes begin with its own calls.
        parent_.clear();
    }
    EditInstance* inst() { return view_->get(); }
    ParentRecorder parent_;
    HWND editor_ = nullptr;
    std::unique_ptr<InstanceView> view_;
};

// One code, the payload words given, and what the parent reads back.

uint32_t ReadFields(const EditInstance* i, UINT code, int f) {
    // The index f follows the order in which the payload words are passed to NotifyParent. Codes
    // that carry a single word ignore it.
    switch (code) {
    case LXN_LOWRESOURCES: return i->notifyWord;
    case LXN_FIELDEDITCLOSED: case LXN_FIELDTEXTSTORED: return i->notifyHandle;
    case LXN_HSCROLLED:
        // The change is signed, so it is widened through int32_t before it becomes unsigned: -40
        // reads as 0xFFFFFFD8, which equals the (uint32_t)-40 in the case table.
        return f == 0 ? i->notifyHPos : f == 1 ? i->notifyHVisible : (uint32_t)(int32_t)i->notifyHChange;
    case LXN_KILLFOCUS: case LXN_SETFOCUS: return f == 0 ? i->notifyWord : i->notifyLong;
    case LXN_HSCROLLPOS: return i->notifyHPos;
    case LXN_HSCROLLRANGE: return i->notifyHRange;
    case LXN_VSCROLLRANGE: return i->notifyVRange;
    case LXN_VSCROLLPOS: return i->notifyVPos;
    case LXN_FIELDWIDTHSET: return i->notifyFieldWidth;
    case LXN_RULERDATA: return i->notifyRulerData;
    case LXN_VSCROLLED:
        return f == 0 ? i->notifyVPos : f == 1 ? i->notifyVExtra : (uint32_t)(int32_t)i->notifyVScrollAmount;
    case LXN_RUNINFO:
        return f == 0 ? (uint32_t)(int32_t)i->notifyRunKind : f == 1 ? i->notifyHandle
             : f == 2 ? i->notifyTextLen : i->notifyItemType;
    case LXN_OBJECTNAME: case LXN_OBJECTNAME2:
        return f == 0 ? i->notifyHandle : f == 1 ? i->notifyTextLen : f == 2 ? i->notifyExtraLong
             : i->notifyExtraWord;
    case LXN_PAGINATEDONE: case LXN_PAGECOUNT: return i->notifyPageCount;
    // No case expects this value, so a code added to the table but not to this switch fails its
    // comparison.
    default: return 0xDEADBEEF;
    }
}

// The fields are read inside the parent's handler and not after the call, so a case passes only if
// NotifyParent stores the payload before it notifies.
TEST_F(Notify, PayloadIsInTheInstanceDuringTheNotification) {
    // The words a to d are the arguments of NotifyParent, and fields says how many entries of
    // expect are read back and compared.
    struct Case { UINT code; uint32_t a, b, c, d; int fields; uint32_t expect[4]; };
    const Case cases[] = {
        {LXN_LOWRESOURCES, 17, 0, 0, 0, 1, {17}},
        {LXN_FIELDEDITCLOSED, 0x1234, 0, 0, 0, 1, {0x1234}},
        {LXN_FIELDTEXTSTORED, 0xABCD0, 0, 0, 0, 1, {0xABCD0}},
        // position, visible width, change (signed)
        {LXN_HSCROLLED, 120, 283, (uint32_t)-40, 0, 3, {120, 283, (uint32_t)-40}},
        {LXN_KILLFOCUS, 0x55, 0x66778899, 0, 0, 2, {0x55, 0x66778899}},
        {LXN_SETFOCUS, 0x77, 0x11, 0, 0, 2, {0x77, 0x11}},
        {LXN_HSCROLLPOS, 300, 0, 0, 0, 1, {300}},
        {LXN_HSCROLLRANGE, 2112, 0, 0, 0, 1, {2112}},
        {LXN_VSCROLLRANGE, 100, 0, 0, 0, 1, {100}},
        {LXN_VSCROLLPOS, 42, 0, 0, 0, 1, {42}},
        {LXN_FIELDWIDTHSET, 2540, 0, 0, 0, 1, {2540}},
        {LXN_RULERDATA, 0x00400000, 0, 0, 0, 1, {0x00400000}},
        // position, extra, amount (signed)
        {LXN_VSCROLLED, 7, 3, (uint32_t)-16, 0, 3, {7, 3, (uint32_t)-16}},
        // run kind (signed), handle, text length, item type
        {LXN_RUNINFO, (uint32_t)-1, 0x9000, 12, 6, 4, {(uint32_t)-1, 0x9000, 12, 6}},
        // handle, text length, extra long; the extra word is always 0
        {LXN_OBJECTNAME, 0x8000, 5, 0x01020304, 0, 4, {0x8000, 5, 0x01020304, 0}},
        {LXN_OBJECTNAME2, 0x8004, 9, 0x0A0B0C0D, 0, 4, {0x8004, 9, 0x0A0B0C0D, 0}},
        {LXN_PAGINATEDONE, 12, 0, 0, 0, 1, {12}},
        {LXN_PAGECOUNT, 13, 0, 0, 0, 1, {13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        parent_.clear();
        // A value other than 0 is planted first, so the 0 expected as the last field of the object
        // name codes must have been written by the notification and cannot be a leftover.
        inst()->notifyExtraWord = 0x5555;
        std::vector<uint32_t> seen;
        parent_.onNotify = [&](const RecordedNotify& n) -> LRESULT {
            InstanceView again(n.from);   // the parent locks the instance once more
            for (int f = 0; f < c.fields; ++f) seen.push_back(ReadFields(again.get(), n.code, f));
            return 0;
        };
        // The handler returns 0, yet 0x2A is expected from NotifyParent: the result comes from the
        // recorder's answer.
        parent_.answer = 0x2A;
        EXPECT_EQ(NotifyParent(editor_, c.code, inst(), c.a, c.b, c.c, c.d), 0x2A);
        ASSERT_EQ(parent_.codes(), std::vector<UINT>{c.code});
        EXPECT_EQ(parent_.notes[0].id, kEditorId);
        EXPECT_EQ(parent_.notes[0].from, editor_);
        // This must be fatal, since the loop below indexes seen by field number.
        ASSERT_EQ((int)seen.size(), c.fields);
        for (int f = 0; f < c.fields; ++f) EXPECT_EQ(seen[f], c.expect[f]) << "field " << f;
    }
}

TEST_F(Notify, TextIsCutToItsFieldAndTerminated) {
    std::string seen;
    parent_.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        InstanceView again(n.from);
        // The string is built from the stored length and not up to a terminator, so a wrong
        // notifyTextLen shows up even where the characters are right.
        seen.assign(again->notifyText, again->notifyTextLen);
        return 0;
    };
    // A marker in a field that a text notification has no business with; it must read the same
    // after the call.
    inst()->notifyHandle = 0x13572468;
    char longText[200];
    memset(longText, 'x', sizeof longText);
    // The array has no terminator, so the copy has to go by the length passed. Of the 200
    // characters 79 are kept, and the terminator stands at index 79.
    NotifyParent(editor_, LXN_PROGRESSTEXT, inst(), (uint32_t)(uintptr_t)longText, sizeof longText);
    EXPECT_EQ(seen.size(), 79u);
    EXPECT_EQ(inst()->notifyText[79], 0);
    EXPECT_EQ(inst()->notifyHandle, 0x13572468u);
    // The short text follows the long one on purpose: unless a terminator is written at index 3,
    // the x characters left from before would show behind "abc".
    NotifyParent(editor_, LXN_PROGRESSTEXT, inst(), (uint32_t)(uintptr_t)"abc", 3);
    EXPECT_EQ(seen, "abc");
    EXPECT_STREQ(inst()->notifyText, "abc");
}

TEST_F(Notify, HeldWhileRedrawIsOffAndSentInOrderAfter) {
    // The status change of the window's first size is not part of this test.
    inst()->flagsD &= (uint16_t)~FlagD_StatusPending;
    // Setting the flag by hand stands in for switching redraw off. From here on the codes listed
    // below are only noted in the instance.
    inst()->flagsB |= FlagB_NotifyHeld;
    // A character format change, a font change, a paragraph change, fonts
    // re-created, spacing and ruler data: nothing reaches the parent.
    const UINT held[] = {LXN_CHARFORMATCHANGED, LXN_FONTCHANGED, LXN_PARAFORMATCHANGED,
                         LXN_FONTSCHANGED, LXN_SPACINGCHANGED, LXN_RULERDATA};
    for (UINT code : held) EXPECT_EQ(NotifyParent(editor_, code, inst(), 0x1000), 0);
    EXPECT_TRUE(parent_.notes.empty());
    // Others are not held.
    NotifyParent(editor_, LXN_DOCCREATED, inst());
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_DOCCREATED});
    parent_.clear();
    // The flush ends the hold itself. Six codes were held and five go out, in an order that does
    // not depend on when they were raised: ruler data was raised last and leaves first.
    FlushNotifications(editor_, &inst()->store, inst(), inst()->heap);
    // Ruler data first, then 43, 20, 42; 60 covers the held 61.
    EXPECT_EQ(parent_.codes(), (std::vector<UINT>{LXN_RULERDATA, LXN_CHARFORMATCHANGED,
                                                  LXN_PARAFORMATCHANGED, LXN_SPACINGCHANGED,
                                                  LXN_FONTSCHANGED}));
    // The hold and the note of each code must both be gone, or the next flush would send the same
    // codes again.
    EXPECT_FALSE(inst()->flagsB & (FlagB_NotifyHeld | FlagB_RulerDataHeld));
    EXPECT_FALSE(inst()->flagsC & (FlagC_Held43 | FlagC_Held60 | FlagC_Held61 | FlagC_Held20 | FlagC_Held42));
    // A second flush sends nothing.
    parent_.clear();
    FlushNotifications(editor_, &inst()->store, inst(), inst()->heap);
    EXPECT_TRUE(parent_.notes.empty());
    // A held 61 alone is sent as 61.
    inst()->flagsB |= FlagB_NotifyHeld;
    // The hold had to be set again because the flush cleared it. With no 60 held beside it,
    // nothing covers this code and it goes out as itself.
    NotifyParent(editor_, LXN_FONTCHANGED, inst());
    FlushNotifications(editor_, &inst()->store, inst(), inst()->heap);
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_FONTCHANGED});
}

// The held call passes 0 as its payload, yet the parent finds a block during the flush, so the
// flush has to supply the data for the caret's paragraph by itself.
TEST_F(Notify, HeldRulerDataAreTheCaretParagraphsFormatBlock) {
    struct Marker { int32_t pos, units; uint8_t kind; };
    std::vector<Marker> seen;
    parent_.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        // The block is there only during the notification, and the instance field is 0 again after
        // the flush, so the markers are copied out here.
        const uint8_t* block = (const uint8_t*)SendMessageA(n.from, LX_GETNOTIFYRULERDATA, 0, 0);
        if (!block) return 0;
        // The first byte of the block is the number of markers, and the markers begin at offset 2.
        const TabMarker* m = (const TabMarker*)(block + 2);
        for (int i = 0; i < block[0]; ++i) seen.push_back({m[i].position, m[i].positionUnits, m[i].kind});
        return 0;
    };
    // The text width is set directly in pixels and in units, so that the right indent has known
    // values to match: 1800 and 15240.
    inst()->textWidthPx = 1800;
    inst()->textWidthUnits = 15240;
    inst()->flagsD &= (uint16_t)~FlagD_StatusPending;
    inst()->flagsB |= FlagB_NotifyHeld;
    NotifyParent(editor_, LXN_RULERDATA, inst(), 0);
    // Held ruler data have their own bit in flagsB, while the other held codes are noted in
    // flagsC.
    EXPECT_TRUE(inst()->flagsB & FlagB_RulerDataHeld);
    EXPECT_TRUE(parent_.notes.empty());
    FlushNotifications(editor_, &inst()->store, inst(), inst()->heap);
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_RULERDATA});
    // The new document's last line has no list: left and first-line indents
    // at 0, the right indent at the text width.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, 6);
    EXPECT_EQ(seen[0].pos, 0);
    EXPECT_EQ(seen[1].kind, 9);
    EXPECT_EQ(seen[2].kind, 7);
    EXPECT_EQ(seen[2].pos, 1800);
    EXPECT_EQ(seen[2].units, 15240);
    EXPECT_EQ(inst()->notifyRulerData, 0u);
    EXPECT_EQ(inst()->rulerDataSent, 1);
}

TEST_F(Notify, StatusChangeIsSentAgainWhenNoTypeAheadRuns) {
    NotifyParent(editor_, LXN_STATUSCHANGED, inst());
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_STATUSCHANGED});
    // The notification goes out at once and still leaves the pending bit set. That bit makes a
    // later flush report the status again, under the code LXN_STATUSPENDING.
    EXPECT_TRUE(inst()->flagsD & FlagD_StatusPending);
    parent_.clear();
    // While the nesting count is not 0 the flush sends nothing but keeps the bit, as the second
    // flush shows by sending once the count is back to 0.
    inst()->typeAheadNesting = 1;
    FlushNotifications(editor_, &inst()->store, inst(), inst()->heap);
    EXPECT_TRUE(parent_.notes.empty());
    inst()->typeAheadNesting = 0;
    FlushNotifications(editor_, &inst()->store, inst(), inst()->heap);
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_STATUSPENDING});
    EXPECT_FALSE(inst()->flagsD & FlagD_StatusPending);
}

TEST_F(Notify, InputEchoesOnlyWithInputNotifications) {
    const UINT echoes[] = {LXN_KEYDOWN, LXN_KEYUP, LXN_CHAR, LXN_SYSKEYDOWN, LXN_SYSKEYUP, LXN_SYSCHAR,
                           LXN_LBUTTONDOWN, LXN_MOUSEMOVE, LXN_LBUTTONUPINVIEW, LXN_MODIFIED};
    parent_.answer = 1;
    // The parent would answer 1, so a result of 0 means that it was not asked.
    for (UINT code : echoes) EXPECT_EQ(NotifyParent(editor_, code, inst(), 1, 2), 0);
    EXPECT_TRUE(parent_.notes.empty());
    // The style is given when the window is created, so a new editor is needed to turn the echoes
    // on.
    Make(LXS_INPUTNOTIFY);
    parent_.answer = 1;
    uint32_t word = 0, lng = 0;
    parent_.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        InstanceView again(n.from);
        word = again->notifyWord;
        lng = again->notifyLong;
        return 0;
    };
    for (UINT code : echoes) {
        // Each code carries itself as the word and 0x10000 more as the long, so values left over
        // from the previous echo cannot pass.
        EXPECT_EQ(NotifyParent(editor_, code, inst(), code, 0x10000 + code), 1);
        EXPECT_EQ(word, code);
        EXPECT_EQ(lng, 0x10000 + code);
    }
    EXPECT_EQ(parent_.notes.size(), sizeof echoes / sizeof echoes[0]);
    // Code 38 is never delivered.
    parent_.clear();
    // This is tried in the editor that does send echoes, so the refusal depends on the code and
    // not on a missing style.
    EXPECT_EQ(NotifyParent(editor_, LXN_NEVERSENT, inst()), 0);
    EXPECT_TRUE(parent_.notes.empty());
}

TEST_F(Notify, ParentDestroyingTheEditorStopsTheFlush) {
    inst()->flagsB |= FlagB_NotifyHeld;
    NotifyParent(editor_, LXN_CHARFORMATCHANGED, inst());
    NotifyParent(editor_, LXN_PARAFORMATCHANGED, inst());
    NotifyParent(editor_, LXN_FONTSCHANGED, inst());
    // The handle is copied now so that it can be tested once the window and its instance are gone.
    HGLOBAL handle = view_->handle();
    EditInstance* raw = inst();
    // The view's own lock goes first, as a message's would on return.
    parent_.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        DestroyWindow(n.from);
        return 0;
    };
    FlushNotifications(editor_, &raw->store, raw, raw->heap);
    // Three codes were held, but the window dies during the first. The flush has to notice this
    // after the parent returns and leave the other two unsent.
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_CHARFORMATCHANGED});
    EXPECT_FALSE(IsWindow(editor_));
    // GlobalFlags gives this value for a handle that is no longer valid, which shows that the
    // instance block was really freed and not just unlocked.
    EXPECT_EQ(GlobalFlags(handle), (UINT)GMEM_INVALID_HANDLE);
    // Giving up the pointer keeps the view's destructor from running on the freed block. TearDown
    // then finds view_ empty.
    view_.release();   // the block is gone with its locks
}

TEST_F(Notify, ProgressWithoutStatusWindowGoesToTheParent) {
    // The parent reads the text back with the editor's payload getters.
    std::vector<std::string> texts;
    parent_.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        const char* text = (const char*)SendMessageA(n.from, LX_GETNOTIFYTEXT, 0, 0);
        LRESULT len = SendMessageA(n.from, LX_GETNOTIFYTEXTLEN, 0, 0);
        // The fatal assertions of the test library work only in functions returning void, so this
        // handler uses a plain expectation and guards the use of text with an if.
        EXPECT_TRUE(text);
        if (text) {
            EXPECT_EQ((size_t)len, strlen(text));
            texts.emplace_back(text);
        }
        return 0;
    };
    ProgressState ps;
    // Begin already sends the text for 0%, and End sends an empty one, so one Begin, two updates
    // and one End give four texts. The state in ps has to be passed through all of them.
    ProgressBegin(editor_, inst(), &ps, IDS_PROGRESS_FORMAT);
    ProgressUpdate(editor_, inst(), &ps, 50);
    ProgressUpdate(editor_, inst(), &ps, 100);
    ProgressEnd(editor_, inst(), &ps);
    EXPECT_EQ(texts, (std::vector<std::string>{"Formato:0%", "Formato:50%", "Formato:100%", ""}));
    for (UINT c : parent_.codes()) EXPECT_EQ(c, (UINT)LXN_PROGRESSTEXT);
    // Every label of the string table.
    const struct { UINT id; const char* label; } labels[] = {
        {IDS_PROGRESS_LOAD, "Cargar: "}, {IDS_PROGRESS_SAVE, "Guardar: "},
        {IDS_PROGRESS_FORMAT, "Formato:"}, {IDS_PROGRESS_PAGINATE, "Paginar: "},
        {IDS_PROGRESS_PRINTER, "Ajuste de impresora: "}, {IDS_PROGRESS_COPY, "Copiar: "},
        {IDS_PROGRESS_INSERT, "Insertar:"},
    };
    // The percentage is added straight after the label, and any space belongs to the label:
    // "Cargar: " gives "Cargar: 7%", while "Insertar:" gives "Insertar:7%". The same ps serves
    // each round, as Begin starts it anew.
    for (const auto& l : labels) {
        texts.clear();
        ProgressBegin(editor_, inst(), &ps, l.id);
        // The flag is set from Begin to End even though no status window exists and the text goes
        // to the parent.
        EXPECT_TRUE(inst()->flagsC & FlagC_StatusTextShown);
        ProgressUpdate(editor_, inst(), &ps, 7);
        ProgressEnd(editor_, inst(), &ps);
        EXPECT_FALSE(inst()->flagsC & FlagC_StatusTextShown);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], std::string(l.label) + "0%");
        EXPECT_EQ(texts[1], std::string(l.label) + "7%");
        EXPECT_EQ(texts[2], "");
    }
}

TEST_F(Notify, StatusChangeWithoutStatusWindowIsNotified) {
    // UpdateStatusFields does nothing without this flag. With it, and with no status window set,
    // the change is passed on as a notification.
    inst()->flagsB |= FlagB_MayDraw;
    UpdateStatusFields(editor_, inst());
    EXPECT_EQ(parent_.codes(), std::vector<UINT>{LXN_STATUSCHANGED});
    // While the view may not be drawn nothing happens.
    parent_.clear();
    inst()->flagsB &= (uint16_t)~FlagB_MayDraw;
    UpdateStatusFields(editor_, inst());
    EXPECT_TRUE(parent_.notes.empty());
}

// A status window of the test: white class background.
HWND MakeStatusWindow(HWND parent) {
    // A window class can be registered only once under a name in a process, so later calls reuse
    // the first registration.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "KVTestStatus";
        RegisterClassA(&wc);
        registered = true;
    }
    (void)parent;
    // A visible top-level window (pixels are kept only on screen), in a
    // corner and transparent to the mouse so that tests of other programs
    // running meanwhile never hit it.
    int x = GetSystemMetrics(SM_CXSCREEN) - 600, y = GetSystemMetrics(SM_CYSCREEN) - 30;
    HWND w = CreateWindowExA(WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "KVTestStatus", "",
                             WS_POPUP | WS_VISIBLE | WS_DISABLED, x, y, 600, 30, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    // Start from a white window.
    HDC dc = GetDC(w);
    RECT all = {0, 0, 600, 30};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(w, dc);
    return w;
}

// Pixels in a rectangle of the window that are not white.
int InkIn(HWND w, const RECT& r) {
    HDC dc = GetDC(w);
    // Right and bottom edges are not counted. GetPixel returns 0xFFFFFFFF for a point it cannot
    // read, which the mask turns into white, so a hidden area counts as no ink at all.
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
    ReleaseDC(w, dc);
    return ink;
}

TEST_F(Notify, StatusWindowFieldsAreDrawnUnlessOff) {
    HWND status = MakeStatusWindow(parent_.hwnd());
    ASSERT_TRUE(status);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Liberation Sans");
    StatusLayout layout = {};
    // Each field gives left, top, right, bottom, the off switch and the font. Gaps of 10 pixels
    // between the fields keep their ink counts apart.
    layout.progress = {0, 0, 200, 20, 0, font};
    layout.column = {210, 0, 300, 20, 0, font};
    layout.line = {310, 0, 400, 20, 0, font};
    layout.page = {410, 0, 500, 20, 1, font};   // off
    inst()->statusWindow = status;
    inst()->statusLayout = &layout;
    inst()->flagsB |= FlagB_MayDraw;
    inst()->caretPage = 3;
    inst()->caretLineNumber = 1234;
    inst()->caretColumn = 56;
    auto rect = [](const StatusField& f) { RECT r = {f.left, f.top, f.right, f.bottom}; return r; };
    UpdateStatusFields(editor_, inst());
    // With a status window in place the fields are drawn there and the parent is not notified.
    EXPECT_TRUE(parent_.notes.empty());
    EXPECT_GT(InkIn(status, rect(layout.column)), 0);
    EXPECT_GT(InkIn(status, rect(layout.line)), 0);
    // The page number is set to 3 like the other values, so only the off switch can keep this
    // field empty.
    EXPECT_EQ(InkIn(status, rect(layout.page)), 0);

    // Progress: the label, then the percentage just after it.
    ProgressState ps;
    ProgressBegin(editor_, inst(), &ps, IDS_PROGRESS_PAGINATE);
    // The label is measured with the field's own font, so its width can be compared with the drawn
    // position pixel for pixel.
    HDC dc = GetDC(status);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE label;
    GetTextExtentPoint32A(dc, "Paginar: ", 9, &label);
    // The font is taken out of the device context before that is released, as DeleteObject at the
    // end fails for a font still selected.
    SelectObject(dc, old);
    ReleaseDC(status, dc);
    // Begin moves the field's left edge to the end of the label, so that updates redraw only the
    // percentage. End has to put it back to 0, which is checked further down.
    EXPECT_EQ(layout.progress.left, label.cx);
    EXPECT_EQ(ps.x, label.cx);
    RECT labelRect = {0, 0, label.cx, 20};
    EXPECT_GT(InkIn(status, labelRect), 0);
    RECT after = {label.cx, 0, 200, 20};
    // Begin draws only the label here, whereas without a status window it already reports 0%. The
    // first percentage appears with the update.
    EXPECT_EQ(InkIn(status, after), 0);
    ProgressUpdate(editor_, inst(), &ps, 42);
    EXPECT_GT(InkIn(status, after), 0);
    ProgressEnd(editor_, inst(), &ps);
    EXPECT_EQ(layout.progress.left, 0);
    EXPECT_EQ(InkIn(status, rect(layout.progress)), 0);
    EXPECT_TRUE(parent_.notes.empty());
    // A progress field that is off is never drawn.
    layout.progress.off = 1;
    ProgressBegin(editor_, inst(), &ps, IDS_PROGRESS_PAGINATE);
    ProgressUpdate(editor_, inst(), &ps, 42);
    ProgressEnd(editor_, inst(), &ps);
    layout.progress.off = 0;
    EXPECT_EQ(InkIn(status, rect(layout.progress)), 0);
    // The layout is a local variable and the editor lives on until TearDown, so both pointers are
    // cleared before the layout and the window go.
    inst()->statusWindow = nullptr;
    inst()->statusLayout = nullptr;
    DestroyWindow(status);
    DeleteObject(font);
}

}  // namespace
