// The display options and instance queries through the live window: option
// set and get pairs, the grey background per window, the paragraph-mark
// character, the input-field colour, the document information, the colour
// query, display-only mode, the edit cursor and the parent-managed scroll
// bars.
#include <gtest/gtest.h>
#include <functional>
#include <windows.h>
#include <string>
#include <vector>
#include "store/edit_instance.h"
#include "editor/editor_classes.h"
#include "store/lx_notify_codes.h"
#include "editor/message_table.h"
#include "editor/view_settings.h"
#include "editor/draw_prims.h"
#include "store/colour_table.h"
#include "store/line_nav.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/recorder.h"
#include "tests/editor/editor_fixture.h"

namespace {

// A parent that gives no brush of its own, so that the editor's own choice
// of background shows.
void NoParentBrush(ParentRecorder& parent) {
    // The hook claims WM_CTLCOLORMSGBOX and answers it with 0, a null brush. For other messages it
    // returns false and leaves *r as it was.
    parent.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CTLCOLORMSGBOX) return false;
        *r = 0;
        return true;
    };
}

// The fixture gives each test its own recording parent and one editor in it. Tests drive the
// editor by messages, read or set its state through InstanceView, and compare what the parent
// recorded.
class ViewSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The brush hook goes in before the editor exists, so colour requests sent while the
        // window is made and first painted meet it too.
        NoParentBrush(parent);
        ShowWindow(parent.hwnd(), SW_SHOWNOACTIVATE);
        editor = MakeEditor(parent.hwnd());
        ASSERT_TRUE(editor);
        // What the parent recorded during creation is dropped here. Tests that compare
        // parent.codes() with an exact list rely on starting from an empty record.
        parent.clear();
    }
    void TearDown() override {
        // One test destroys the editor itself to see what goes with it, so the handle may already
        // be dead here.
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    ParentRecorder parent;
    HWND editor = nullptr;
};

// A switch under test: `set` takes the value in wParam, `get` answers it as 0 or 1, and `what`
// names the row in a failure trace.
struct OptionPair {
    UINT set, get;
    const char* what;
};
const OptionPair kOptions[] = {
    {LX_SETWORDWRAP, LX_GETWORDWRAP, "word wrap"},
    {LX_SETGREYBACKGROUND, LX_GETGREYBACKGROUND, "grey background"},
    {LX_SETFIELDSVISIBLE, LX_GETFIELDSVISIBLE, "field shading"},
    {LX_SETTABSVISIBLE, LX_GETTABSVISIBLE, "tabs shown"},
    {LX_SETRETURNSVISIBLE, LX_GETRETURNSVISIBLE, "paragraph marks shown"},
    {LX_SETSPACESVISIBLE, LX_GETSPACESVISIBLE, "spaces shown"},
    {LX_SETINVISIBLEFIELDSSHOWN, LX_GETINVISIBLEFIELDSSHOWN, "invisible fields shown"},
    {LX_SETHIDDENLINESSHOWN, LX_GETHIDDENLINESSHOWN, "hidden lines shown"},
    {LX_SETCLIENTVIEWFLAG, LX_GETCLIENTVIEWFLAG, "client view flag"},
    {LX_SETPICTUREFRAME, LX_GETPICTUREFRAME, "picture frames"},
    {LX_SETUNADJUSTEDFONTS, LX_GETUNADJUSTEDFONTS, "unadjusted fonts"},
    {LX_SETDISPLAYONLY, LX_GETDISPLAYONLY, "display only"},
    {LX_SETREADONLYCARET, LX_GETREADONLYCARET, "caret in display-only mode"},
    {LX_SETPROTECTEDEDITABLE, LX_GETPROTECTEDEDITABLE, "protected lines editable"},
    {LX_SETOUTPUTFLAG, LX_GETOUTPUTFLAG, "output flag"},
    {LX_SETCUTONDELETE, LX_GETCUTONDELETE, "cut on delete"},
    {LX_SETSCROLLTIP, LX_GETSCROLLTIP, "scroll tip"},
    {LX_SETTYPINGREPLACES, LX_GETTYPINGREPLACES, "typing replaces"},
};

// Every query of the option table, so that a setter touching another bit shows.
const UINT kQueries[] = {
    LX_GETINSERTMODE, LX_GETWORDWRAP, LX_GETGREYBACKGROUND, LX_GETFIELDSVISIBLE, LX_GETTABSVISIBLE,
    LX_GETRETURNSVISIBLE, LX_GETSPACESVISIBLE, LX_GETFIELDNAMESVISIBLE, LX_GETINVISIBLEFIELDSSHOWN,
    LX_GETHIDDENLINESSHOWN, LX_GETCLIENTVIEWFLAG, LX_GETPICTUREFRAME, LX_GETUNADJUSTEDFONTS, LX_GETBLOCKUNDO,
    LX_GETFIELDEDITOROPEN, LX_GETDISPLAYONLY, LX_GETFIELDVIEWFLAG, LX_GETREADONLYCARET, LX_GETFREESCROLL,
    LX_GETPROTECTEDEDITABLE, LX_GETOUTPUTFLAG, LX_GETCUTONDELETE, LX_GETSCROLLTIP, LX_GETTYPINGREPLACES,
};

// The answers stand in the order of kQueries, so index i of a result belongs to kQueries[i] and
// two snapshots can be compared slot by slot.
std::vector<LRESULT> AllQueries(HWND editor) {
    std::vector<LRESULT> out;
    for (UINT q : kQueries) out.push_back(SendMessageA(editor, q, 0, 0));
    return out;
}

// For each option this takes a snapshot of the queries, sends the setter, and takes another. The
// option's own query must answer the new value and the other queries must answer as before, so two
// options that share a bit by mistake show up.
TEST_F(ViewSettings, EachOptionSetsAndAnswersItsOwnBitOnly) {
    for (const OptionPair& o : kOptions) {
        SCOPED_TRACE(o.what);
        LRESULT original = SendMessageA(editor, o.get, 0, 0);
        // With 1, 0, 1 both changes, on to off and off to on, are seen whatever the option started
        // as. An option that starts on, for example, changes nothing at the first step and changes
        // at the next two.
        for (WPARAM value : {(WPARAM)1, (WPARAM)0, (WPARAM)1}) {
            std::vector<LRESULT> before = AllQueries(editor);
            EXPECT_EQ(CheckedSend(editor, o.set, value, 0), 0);
            EXPECT_EQ(SendMessageA(editor, o.get, 0, 0), (LRESULT)value);
            std::vector<LRESULT> after = AllQueries(editor);
            for (size_t i = 0; i < before.size(); ++i) {
                if (kQueries[i] != o.get) {
                    EXPECT_EQ(before[i], after[i]) << "query 0x" << std::hex << kQueries[i];
                }
            }
        }
        // The starting value is put back so that each row of the table begins from the editor's
        // defaults. The checks of the scroll tip and typing options at the end of the test also
        // depend on this.
        CheckedSend(editor, o.set, (WPARAM)original, 0);
        EXPECT_EQ(SendMessageA(editor, o.get, 0, 0), original);
    }
    // Word wrap takes bit 0 of wParam only.
    SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
    // The value 2 has bit 0 clear, so it turns off the wrap that the line before turned on. A
    // setter that took any nonzero value as on would answer 1 here.
    SendMessageA(editor, LX_SETWORDWRAP, 2, 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETWORDWRAP, 0, 0), 0);
    // The two scrolling and replacing options start on.
    EXPECT_EQ(SendMessageA(editor, LX_GETSCROLLTIP, 0, 0), 1);
    EXPECT_EQ(SendMessageA(editor, LX_GETTYPINGREPLACES, 0, 0), 1);
}

// These queries are tested without a setter: the bit is written straight into the instance's flag
// word, and the message must answer 1 or 0 rather than the bit's own value.
TEST_F(ViewSettings, QueriesOfStateSetElsewhereAnswerTheirBits) {
    // `word` is a pointer to member, so one loop can reach flagsA, flagsB or flagsD. The bit has
    // to belong to the word named beside it.
    struct Case { UINT get; uint16_t EditInstance::*word; uint16_t bit; } cases[] = {
        {LX_GETINSERTMODE, &EditInstance::flagsA, FlagA_InsertMode},
        {LX_GETFIELDNAMESVISIBLE, &EditInstance::flagsA, FlagA_FieldNamesShown},
        {LX_GETBLOCKUNDO, &EditInstance::flagsB, FlagB_BlockUndo},
        {LX_GETFIELDEDITOROPEN, &EditInstance::flagsB, FlagB_FieldEditing},
        {LX_GETFIELDVIEWFLAG, &EditInstance::flagsD, FlagD_FieldViewFlag2},
        {LX_GETFREESCROLL, &EditInstance::flagsD, FlagD_FreeScroll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.get);
        uint16_t saved;
        {
            // The view lives in its own block and is gone before the query is sent. The same
            // pattern is used through these tests whenever a message follows a direct look at the
            // instance.
            InstanceView inst(editor);
            saved = inst.get()->*c.word;
            inst.get()->*c.word |= c.bit;
        }
        EXPECT_EQ(SendMessageA(editor, c.get, 0, 0), 1);
        {
            InstanceView inst(editor);
            // The operand of ~ is promoted to int, so the cast cuts the mask back to the word's 16
            // bits: a bit of 0x0004 gives 0xFFFB, which clears that bit and keeps the rest.
            inst.get()->*c.word &= (uint16_t)~c.bit;
        }
        EXPECT_EQ(SendMessageA(editor, c.get, 0, 0), 0);
        InstanceView inst(editor);
        // The whole saved word goes back, not just the one bit, so a bit that was set at the start
        // is set again for the next case.
        inst.get()->*c.word = saved;
    }
}

// In a plain editor both messages answer 0 and leave their bits clear; in a window made with
// LXS_FIELDEDITOR the same messages set them. The two bits live in different words, the width one
// in flagsC and the height one in flagsD.
TEST_F(ViewSettings, FieldEditorOptionsNeedAFieldEditorWindow) {
    EXPECT_EQ(SendMessageA(editor, LX_SETFITFIELDWIDTH, 1, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_SETFITFIELDHEIGHT, 1, 0), 0);
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsC & FlagC_FieldWidens);
        EXPECT_FALSE(inst->flagsD & FlagD_FieldGrows);
    }
    HWND field = MakeEditor(parent.hwnd(), LXS_FIELDEDITOR, nullptr, kFieldEditorId);
    ASSERT_TRUE(field);
    SendMessageA(field, LX_SETFITFIELDWIDTH, 1, 0);
    SendMessageA(field, LX_SETFITFIELDHEIGHT, 1, 0);
    {
        InstanceView inst(field);
        EXPECT_TRUE(inst->flagsC & FlagC_FieldWidens);
        EXPECT_TRUE(inst->flagsD & FlagD_FieldGrows);
    }
    SendMessageA(field, LX_SETFITFIELDWIDTH, 0, 0);
    {
        InstanceView inst(field);
        EXPECT_FALSE(inst->flagsC & FlagC_FieldWidens);
    }
    DestroyWindow(field);
}

// Forces an erase and a paint before it reads the pixel. UpdateWindow has WM_PAINT handled before
// it returns, so the colour is the current one. The point is in client coordinates and must lie in
// a visible part of the window.
COLORREF PixelAfterRepaint(HWND w, int x, int y) {
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

// Sends WM_ERASEBKGND with a memory DC, so the background choice is seen without the paint that
// would follow on screen. The pixel read, 290,190, lies inside the 300 by 200 bitmap.
COLORREF ErasedInto(HWND w) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // one made to match that could not show grey.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The bitmap starts black, which is neither of the expected colours, so an erase that painted
    // nothing cannot pass for grey or white.
    PatBlt(mem, 0, 0, 300, 200, BLACKNESS);
    EXPECT_EQ(SendMessageA(w, WM_ERASEBKGND, (WPARAM)mem, 0), 1);
    COLORREF c = GetPixel(mem, 290, 190);
    // The old bitmap goes back into the DC first, since a bitmap cannot be deleted while it is
    // selected.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return c;
}

// The state is checked in two ways, by the pixel on screen and by an erase into memory, for the
// grey window and for a white neighbour. A brush kept for the window class instead of the window
// would turn both grey.
TEST_F(ViewSettings, GreyBackgroundBelongsToItsOwnWindow) {
    HWND other = CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE, 310, 0, 300, 200, parent.hwnd(),
                                 (HMENU)(UINT_PTR)(kEditorId + 1), GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(other);
    const COLORREF grey = RGB(0xC0, 0xC0, 0xC0), white = RGB(255, 255, 255);
    EXPECT_EQ(PixelAfterRepaint(editor, 290, 190), white);
    EXPECT_EQ(CheckedSend(editor, LX_SETGREYBACKGROUND, 1, 0), 0);
    EXPECT_EQ(PixelAfterRepaint(editor, 290, 190), grey);
    EXPECT_EQ(PixelAfterRepaint(other, 290, 190), white);
    EXPECT_EQ(ErasedInto(editor), grey);
    EXPECT_EQ(ErasedInto(other), white);
    // A third editor made afterwards leaves the grey one grey.
    HWND third = MakeEditor(parent.hwnd(), 0, nullptr, kEditorId + 2);
    ASSERT_TRUE(third);
    // The third editor is also destroyed before the check, so both its creation and its clean-up
    // have had the chance to disturb the first one's background.
    DestroyWindow(third);
    EXPECT_EQ(PixelAfterRepaint(editor, 290, 190), grey);
    EXPECT_EQ(ErasedInto(editor), grey);
    EXPECT_EQ(SendMessageA(editor, LX_GETGREYBACKGROUND, 0, 0), 1);
    SendMessageA(editor, LX_SETGREYBACKGROUND, 0, 0);
    EXPECT_EQ(PixelAfterRepaint(editor, 290, 190), white);
    DestroyWindow(other);
}

// The last byte of the document's last line.
int LastLineMark(HWND editor) {
    InstanceView inst(editor);
    TextLine last;
    // The tests run in order: `last` is looked at after ReadLine has succeeded, and a zero UsedLen
    // is caught before UsedLen - 1 is used as an index.
    if (!ReadLine(&inst->store, inst.get(), inst->heap, 0, 0, &last) || !last.text || !last.UsedLen) return -1;
    // The bytes are read as unsigned, so a mark of 0xA4 comes back as 164 and not as a negative
    // number. That keeps -1 free to mean that there was no byte to read.
    auto p = (const unsigned char*)BlockLock(inst->heap, last.text);
    int c = p ? p[last.UsedLen - 1] : -1;
    BlockUnlock(inst->heap, last.text);
    PoolCacheRelease(&inst->store, inst->heap);
    return c;
}

// The setter answers 0 whether it takes the character or refuses it, so its result tells nothing.
// Each step therefore looks at the getter and at the byte stored at the end of the last line.
TEST_F(ViewSettings, ParagraphMarkCharacterRefusesControlCharacters) {
    EXPECT_EQ(SendMessageA(editor, LX_GETFILLCHAR, 0, 0), 0xA4);
    EXPECT_EQ(LastLineMark(editor), 0xA4);
    // These are the code just below the blank, the delete character, zero, and 0x17F, whose low
    // byte is 0x7F and which is refused as well.
    for (WPARAM refused : {(WPARAM)0x1F, (WPARAM)0x7F, (WPARAM)0x00, (WPARAM)0x17F}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(CheckedSend(editor, LX_SETFILLCHAR, refused, 0), 0);
        EXPECT_EQ(SendMessageA(editor, LX_GETFILLCHAR, 0, 0), 0xA4);
        EXPECT_EQ(LastLineMark(editor), 0xA4);
    }
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"one\r\ntwo");
    EXPECT_EQ(CheckedSend(editor, LX_SETFILLCHAR, 0xB6, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETFILLCHAR, 0, 0), 0xB6);
    EXPECT_EQ(LastLineMark(editor), 0xB6);
    // The text itself is untouched.
    char buffer[32];
    // The stored last line ends in the mark, but WM_GETTEXT must not hand it out: the answer ends
    // at "two" with no 0xB6 behind it.
    SendMessageA(editor, WM_GETTEXT, sizeof buffer, (LPARAM)buffer);
    EXPECT_STREQ(buffer, "one\r\ntwo");
    // A blank is a sound mark.
    CheckedSend(editor, LX_SETFILLCHAR, 0x20, 0);
    // 0x20 is taken and 0x1F was refused above, so the lower limit is pinned from both sides.
    EXPECT_EQ(LastLineMark(editor), 0x20);
}

TEST_F(ViewSettings, FieldBackColourDefaultsToLightGreyAndRoundTrips) {
    EXPECT_EQ(SendMessageA(editor, LX_GETFIELDBACKCOLOR, 0, 0), 0xC0C0C0);
    // The three parts differ, so an exchange of red and blue would show: RGB(10, 200, 30) is
    // 0x1EC80A. The default, 0xC0C0C0, reads the same either way round.
    EXPECT_EQ(CheckedSend(editor, LX_SETFIELDBACKCOLOR, 0, RGB(10, 200, 30)), 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETFIELDBACKCOLOR, 0, 0), (LRESULT)RGB(10, 200, 30));
    CheckedSend(editor, LX_SETFIELDBACKCOLOR, 0, RGB(200, 0, 0));
    EXPECT_EQ(SendMessageA(editor, LX_GETFIELDBACKCOLOR, 0, 0), (LRESULT)RGB(200, 0, 0));
    // The shading of fields takes it.
    InstanceView inst(editor);
    HBRUSH brush = nullptr;
    COLORREF colour = 0;
    HDC dc = GetDC(editor);
    // The two flags are set by hand, shading on and grey background off, so the colour that comes
    // back can be compared with the one set last, not the first one.
    inst->flagsA |= FlagA_FieldShading;
    inst->flagsA &= (uint16_t)~FlagA_GreyBackground;
    GetFieldBackgroundBrush(editor, dc, inst.get(), &brush, &colour);
    ReleaseDC(editor, dc);
    EXPECT_EQ(colour, RGB(200, 0, 0));
}

// The two messages make the editor create a brush and a bitmap. Their handles are copied out while
// the window lives, because the instance cannot be read after DestroyWindow.
TEST_F(ViewSettings, ObjectsMadeForTheViewGoWithTheWindow) {
    CheckedSend(editor, LX_SETFIELDBACKCOLOR, 0, RGB(10, 200, 30));
    CheckedSend(editor, LX_SETREDRAW, 0, MAKELPARAM(0, 1));
    HGDIOBJ brush, snapshot;
    {
        InstanceView inst(editor);
        brush = inst->fieldBrush;
        snapshot = inst->snapshotBitmap;
    }
    // Both objects must exist first. GetObjectType gives 0 for a handle that names no object, so
    // without these checks the zeros at the end would also come from objects that were never made.
    ASSERT_EQ(GetObjectType(brush), (DWORD)OBJ_BRUSH);
    ASSERT_EQ(GetObjectType(snapshot), (DWORD)OBJ_BITMAP);
    DestroyWindow(editor);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(snapshot), 0u);
}

TEST_F(ViewSettings, StatusWindowAndLayoutAreTakenAndUsed) {
    HWND status = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 210, 300, 20, parent.hwnd(), nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(status);
    // Without a layout the parent is told the status changed.
    EXPECT_EQ(CheckedSend(editor, LX_SETSTATUSWINDOW, (WPARAM)status, 0), 0);
    EXPECT_EQ(parent.codes(), std::vector<UINT>{LXN_STATUSCHANGED});
    parent.clear();
    StatusLayout layout = {};
    // The four parts are switched off in this layout. With a layout given, the parent gets no
    // LXN_STATUSCHANGED, unlike the call above without one.
    layout.progress.off = layout.column.off = layout.line.off = layout.page.off = 1;
    EXPECT_EQ(CheckedSend(editor, LX_SETSTATUSWINDOW, (WPARAM)status, (LPARAM)&layout), 0);
    EXPECT_TRUE(parent.codes().empty());
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->statusWindow, status);
        // The instance holds the caller's own pointer, not a copy, so the layout has to outlive
        // its use by the editor.
        EXPECT_EQ(inst->statusLayout, &layout);
    }
    // Both pointers are taken back from the editor before the status window is destroyed and
    // before `layout`, a local variable, goes out of scope.
    CheckedSend(editor, LX_SETSTATUSWINDOW, 0, 0);
    DestroyWindow(status);
}

// Reads a text answer without freeing it; the caller still owns the handle. A zero handle and a
// failed lock give different words, so a failed comparison says which of the two happened.
std::string GlobalText(uint32_t handle) {
    if (!handle) return "<none>";
    auto p = (const char*)GlobalLock((HGLOBAL)(uintptr_t)handle);
    std::string s = p ? p : "<unlocked>";
    GlobalUnlock((HGLOBAL)(uintptr_t)handle);
    return s;
}

// Slots 0 to 8 hold global memory handles that the caller must free, or 0 where there is nothing.
// The slots from 9 on hold plain numbers, such as the 1 expected in slot 9, and must not be passed
// to GlobalFree.
void FreeInfo(uint32_t* out) {
    for (int i = 0; i < 9; ++i)
        if (out[i]) GlobalFree((HGLOBAL)(uintptr_t)out[i]);
}

TEST_F(ViewSettings, DocumentInformationRoundTripsAndANullRemovesItsText) {
    // The array has one slot to spare and is filled with the marker byte. Slot 11 still reading
    // 0xCDCDCDCD shows that the query wrote nothing behind slot 10.
    uint32_t out[kDocInfoOutSlots + 1];
    memset(out, kMarker, sizeof out);
    ASSERT_EQ(SendMessageA(editor, LX_GETDOCINFO, 0, (LPARAM)out), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], 0u) << i;
    EXPECT_NE(out[6], 0u);  // the creation time of the new document
    EXPECT_EQ(out[9], 1u);
    EXPECT_EQ(out[10], 0x400DFu);
    EXPECT_EQ(out[11], 0xCDCDCDCDu);
    FreeInfo(out);

    const char* texts[kDocInfoInSlots] = {"Title", "Subject", "Operator", "Author", "key words", "a comment"};
    ASSERT_EQ(CheckedSend(editor, LX_SETDOCINFO, 0, (LPARAM)texts), 1);
    // The second block changes the first text, repeats the next four and passes null for the last.
    // Slot 5 must then answer 0, which shows that null removes "a comment" and does not leave it
    // standing.
    const char* second[kDocInfoInSlots] = {"Title 2", "Subject", "Operator", "Author", "key words", nullptr};
    ASSERT_EQ(CheckedSend(editor, LX_SETDOCINFO, 0, (LPARAM)second), 1);
    ASSERT_EQ(SendMessageA(editor, LX_GETDOCINFO, 0, (LPARAM)out), 1);
    EXPECT_EQ(GlobalText(out[0]), "Title 2");
    EXPECT_EQ(GlobalText(out[1]), "Subject");
    EXPECT_EQ(GlobalText(out[2]), "Operator");
    EXPECT_EQ(GlobalText(out[3]), "Author");
    EXPECT_EQ(GlobalText(out[4]), "key words");
    EXPECT_EQ(out[5], 0u);
    EXPECT_EQ(out[8], 0u);  // never printed
    // Each answer is a copy of the caller's own.
    uint32_t again[kDocInfoOutSlots];
    SendMessageA(editor, LX_GETDOCINFO, 0, (LPARAM)again);
    // The first answer's handles are still allocated here. Freed earlier, their values could be
    // handed out again and the comparison would mean nothing.
    EXPECT_NE(again[0], out[0]);
    EXPECT_EQ(GlobalText(again[0]), "Title 2");
    FreeInfo(out);
    FreeInfo(again);
    // No block: nothing done.
    EXPECT_EQ(SendMessageA(editor, LX_SETDOCINFO, 0, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETDOCINFO, 0, 0), 0);
}

// The index comes in wParam: 15 is the last one accepted and 16 the first refused with -1. The
// value 0xFFFF asks for the current colour, while 0xFFFE beside it is simply out of range. 0x1FFFF
// is answered like 0xFFFF, so the low word decides.
TEST_F(ViewSettings, ColourQueryTakesTheCurrentIndexAndRefusesOutOfRange) {
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, 2, 0), (LRESULT)kDefaultColors[2]);
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, 15, 0), (LRESULT)kDefaultColors[15]);
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, 16, 0), -1);
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, 0xFFFE, 0), -1);
    // The current colour becomes the fourth entry.
    ASSERT_EQ(SendMessageA(editor, LX_SETFONTFAMILY, 0xFF, (LPARAM)kDefaultColors[3]), 1);
    // The index counts from zero, so the fourth entry is 3. This must hold before the queries
    // below, or they would compare against the wrong entry.
    ASSERT_EQ(SendMessageA(editor, LX_GETCOLORINDEX, 0, 0), 3);
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, 0xFFFF, 0), (LRESULT)kDefaultColors[3]);
    EXPECT_EQ(SendMessageA(editor, LX_GETCOLOR, 0x1FFFF, 0), (LRESULT)kDefaultColors[3]);
}

// Marks a selection over the first line (no message selects yet).
void SelectFirstLine(HWND editor) {
    InstanceView inst(editor);
    // The caret bit is set together with the selection, so that the test can see display-only mode
    // clear both.
    inst->flagsB |= FlagB_Selection | FlagB_CaretExists;
    inst->selection.first.anchorColumn = 0;
    inst->selection.first.anchorLine = 0;
    inst->selection.first.caretColumn = 3;
    inst->selection.first.caretLine = 0;
}

// The test walks through the modes in order: display-only drops selection and caret, editing makes
// the caret again, and LX_SETREADONLYCARET decides whether display-only keeps it. Each step starts
// from the mode the one before left.
TEST_F(ViewSettings, DisplayOnlyDropsTheSelectionAndTheCaret) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"one two");
    SelectFirstLine(editor);
    ASSERT_EQ(SendMessageA(editor, LX_HASSELECTION, 0, 0), 1);
    EXPECT_EQ(CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0), 0);
    EXPECT_EQ(SendMessageA(editor, LX_HASSELECTION, 0, 0), 0);
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsB & FlagB_CaretExists);
    }
    // Back to editing with the focus: the caret is made again.
    SetFocus(editor);
    {
        InstanceView inst(editor);
        // Both caret bits are cleared by hand, so a caret found after the switch back must have
        // come from that message and not from SetFocus.
        inst->flagsB &= (uint16_t)~(FlagB_CaretWanted | FlagB_CaretExists);
    }
    CheckedSend(editor, LX_SETDISPLAYONLY, 0, 0);
    EXPECT_EQ(SendMessageA(editor, LX_GETDISPLAYONLY, 0, 0), 0);
    // The caret is expected when the editor really has the focus. If SetFocus did not take effect,
    // these checks are passed over.
    if (GetFocus() == editor) {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsB & FlagB_CaretExists);
        EXPECT_FALSE(inst->flagsB & FlagB_CaretWanted) << "made, not left wanted";
    }
    // With the caret kept in display-only mode it stays.
    CheckedSend(editor, LX_SETREADONLYCARET, 1, 0);
    {
        InstanceView inst(editor);
        inst->flagsB |= FlagB_CaretExists;
    }
    CheckedSend(editor, LX_SETDISPLAYONLY, 1, 0);
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsB & FlagB_CaretExists);
    }
    // Taking the option back away in display-only mode drops it.
    CheckedSend(editor, LX_SETREADONLYCARET, 0, 0);
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsB & FlagB_CaretExists);
    }
}

// The hidden line and the caret on it are set up directly in the store, then hiding is switched on
// by message and the caret is read back with LX_GETCARETPOS, whose pair holds the column first and
// the line number second.
TEST_F(ViewSettings, HidingHiddenLinesMovesTheCaretToTheNextShownLine) {
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"first\r\nhidden\r\nthird");
    CheckedSend(editor, LX_SETHIDDENLINESSHOWN, 1, 0);
    {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        BlockRef first = FirstLineRef(ts, inst.get(), inst->heap);
        TextLine* l = LineCacheGet(ts, inst->heap, inst.get(), first.block, first.offset);
        ASSERT_TRUE(l);
        // The place of the second line is copied out of `l` before the next LineCacheGet call, so
        // `l` is not needed after it.
        BlockRef second = {l->nextBlock, l->nextOffset};
        TextLine* h = LineCacheGet(ts, inst->heap, inst.get(), second.block, second.offset);
        ASSERT_TRUE(h);
        h->flags |= LineHidden;
        // The caret is kept as a line reference, a line number and a column, and the three have to
        // agree: here the second line, number 1, column 2.
        inst->caretLine = second;
        inst->caretLineNumber = 1;
        inst->caretColumn = 2;
        PoolCacheRelease(ts, inst->heap);
    }
    CheckedSend(editor, LX_SETHIDDENLINESSHOWN, 0, 0);
    auto pos = (const ResultPair*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
    ASSERT_TRUE(pos);
    // Lines count from 0, so 2 is "third", the first shown line after the hidden one. The column
    // goes back from 2 to 0.
    EXPECT_EQ(pos->second, 2u);
    EXPECT_EQ(pos->first, 0u);
    // Shown again, the caret stays where it is.
    CheckedSend(editor, LX_SETHIDDENLINESSHOWN, 1, 0);
    pos = (const ResultPair*)SendMessageA(editor, LX_GETCARETPOS, 0, 0);
    EXPECT_EQ(pos->second, 2u);
}

// Each call hands back the cursor that was set before it. The first answer is kept so that the
// editor's own cursor can be put back at the end.
TEST_F(ViewSettings, EditCursorExchangeAnswersThePreviousCursor) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW), cross = LoadCursorA(nullptr, IDC_CROSS);
    HCURSOR first = (HCURSOR)SendMessageA(editor, LX_SETEDITCURSOR, (WPARAM)arrow, 0);
    EXPECT_TRUE(first);  // the library's text cursor
    EXPECT_EQ((HCURSOR)SendMessageA(editor, LX_SETEDITCURSOR, (WPARAM)cross, 0), arrow);
    // The pointer shape: the edit cursor over the text, the arrow in the margin.
    {
        InstanceView inst(editor);
        // UpdateMouseCursor puts its choice into the window class, where it is read back with
        // GCLP_HCURSOR. The x of -5 stands for the margin, and display-only mode gives the arrow
        // over the text too.
        UpdateMouseCursor(editor, inst.get(), 10, 10);
        EXPECT_EQ((HCURSOR)GetClassLongPtrA(editor, GCLP_HCURSOR), cross);
        UpdateMouseCursor(editor, inst.get(), -5, 10);
        EXPECT_EQ((HCURSOR)GetClassLongPtrA(editor, GCLP_HCURSOR), arrow);
        inst->flagsD |= FlagD_DisplayOnly;
        UpdateMouseCursor(editor, inst.get(), 10, 10);
        EXPECT_EQ((HCURSOR)GetClassLongPtrA(editor, GCLP_HCURSOR), arrow);
        inst->flagsD &= (uint16_t)~FlagD_DisplayOnly;
    }
    EXPECT_EQ((HCURSOR)SendMessageA(editor, LX_SETEDITCURSOR, (WPARAM)first, 0), cross);
    InstanceView inst(editor);
    // The class cursor is shared by every window of the class, so it is set once more from the
    // restored edit cursor; otherwise later editors would meet the arrow this test left there.
    UpdateMouseCursor(editor, inst.get(), 10, 10);
}

TEST_F(ViewSettings, ParentManagedScrollBarsAnnounceTheirRanges) {
    // The parent's vertical bar shows 7 and its horizontal bar 0.
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        // The handler sets the answer the editor gets and returns a value that the checks below
        // read as the note's `extra`. Because it asks for the range while the notification is
        // being handled, the test also shows that the new range is already in place when it is
        // announced.
        parent.answer = n.code == LXN_GETVSCROLLPOS ? 7 : 0;
        switch (n.code) {
        case LXN_VSCROLLRANGE: return SendMessageA(editor, LX_GETVSCROLLRANGE, 0, 0);
        case LXN_HSCROLLRANGE: return SendMessageA(editor, LX_GETHSCROLLRANGE, 0, 0);
        case LXN_VSCROLLPOS: return SendMessageA(editor, LX_GETVSCROLLINFO, 0, 0);
        default: return 0;
        }
    };
    EXPECT_EQ(CheckedSend(editor, LX_SETEXTVSCROLL, 1, 0), 0);
    EXPECT_EQ(CheckedSend(editor, LX_SETEXTHSCROLL, 1, 0), 0);
    // Each switch announces the range, then puts the box where the view is:
    // the vertical one is asked and told 0, the horizontal one already shows it.
    std::vector<UINT> want = {LXN_VSCROLLRANGE, LXN_GETVSCROLLPOS, LXN_VSCROLLPOS, LXN_HSCROLLRANGE,
                              LXN_GETHSCROLLPOS};
    // This is an ASSERT because the lines below index notes 0, 2 and 3, which must exist and be
    // the expected ones.
    ASSERT_EQ(parent.codes(), want);
    EXPECT_EQ(parent.notes[0].extra, 100);
    EXPECT_EQ(LOWORD(parent.notes[2].extra), 0);
    HDC dc = GetDC(editor);
    int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(editor, dc);
    // LOGPIXELSX is the number of pixels to a logical inch, so the range is 22 inches wide: 2112
    // at 96 dpi.
    EXPECT_EQ(parent.notes[3].extra, 22 * dpi);
    parent.answer = 0;
    InstanceView inst(editor);
    EXPECT_EQ(inst->vScrollByParent, 1);
    EXPECT_EQ(inst->hScrollByParent, 1);
}

// A red 60 by 60 bitmap is drawn once from the top left: the point 50,50 lies inside it and turns
// red, while 200,150 lies outside and stays white, so the picture is neither tiled nor stretched.
TEST_F(ViewSettings, BackgroundBitmapIsACopyDrawnBehindTheText) {
    HDC screen = GetDC(nullptr);
    HBITMAP red = CreateCompatibleBitmap(screen, 60, 60);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, red);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = {0, 0, 60, 60};
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    // The bitmap is taken out of `mem` before it is sent, because a bitmap can be selected into
    // one DC at a time and the editor could not select it while `mem` held it.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(CheckedSend(editor, LX_SETBACKBITMAP, (WPARAM)red, 0), 0);
    DeleteObject(red);  // the editor keeps its own copy
    EXPECT_EQ(PixelAfterRepaint(editor, 50, 50), RGB(255, 0, 0));
    EXPECT_EQ(PixelAfterRepaint(editor, 200, 150), RGB(255, 255, 255));
    CheckedSend(editor, LX_SETBACKBITMAP, 0, 0);
    // White at the same point shows that a null bitmap handle takes the picture away again.
    EXPECT_EQ(PixelAfterRepaint(editor, 50, 50), RGB(255, 255, 255));
}

}  // namespace
