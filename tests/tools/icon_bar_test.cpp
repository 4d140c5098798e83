// Icon bar: its children and where they stand, the font lists, clicks on its
// buttons and the codes they report, the set messages, the size texts and
// the keys of the boxes, and the bar beside an editor with the host relaying
// between them.
#include "tests/tools/tools_fixture.h"
#include "tools/icon_bar.h"
#include "tools/button_group.h"
#include "control/library.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/font_table.h"
#include "store/lx_notify_codes.h"
#include "tests/common/consistency.h"
#include "tests/tools/dialog_fixture.h"
#include "tools/color_dialog.h"
#include "tools/dialog_common.h"
#include "print/printer_table.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int kBarId = 3240, kEditorId = 3232;

SIZE GlyphSize()
{
    HBITMAP b = LoadBitmapA(ghLibInstance, MAKEINTRESOURCEA(IDB_ICON_LEFT));
    BITMAP bm = {};
    if (b) GetObjectA(b, sizeof bm, &bm);
    if (b) DeleteObject(b);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

int ButtonCount(int id)
{
    switch (id) {
    case ICONBAR_ID_STYLE: case ICONBAR_ID_ALIGNMENT: case ICONBAR_ID_TABTYPE: return 4;
    case ICONBAR_ID_SPACING: return 3;
    case ICONBAR_ID_SUPERSUB: return 2;
    default: return 1;
    }
}

std::string Text(HWND w)
{
    char buf[128] = {};
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
}

HWND EditOf(HWND box)
{
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(box, &info);
    return info.hwndItem;
}

// The faces a bar should list: the printer's, then the screen's raster faces.
std::set<std::string> ExpectedFaces()
{
    std::set<std::string> out;
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    std::string d(device);
    std::string name = d.substr(0, d.find(','));
    std::string rest = d.substr(d.find(',') + 1);
    std::string driver = rest.substr(0, rest.find(','));
    std::string port = rest.substr(rest.find(',') + 1);
    HDC ic = CreatePrinterContext(true, driver.c_str(), name.c_str(), port.c_str(), nullptr);
    auto add = [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM p) -> int {
        auto* s = (std::pair<std::set<std::string>*, bool>*)p;
        if (!s->second || (type & RASTER_FONTTYPE)) s->first->insert(lf->lfFaceName);
        return 1;
    };
    std::pair<std::set<std::string>*, bool> pass = {&out, false};
    if (ic) EnumFontsA(ic, nullptr, (FONTENUMPROCA)+add, (LPARAM)&pass);
    if (ic) DeleteDC(ic);
    HDC screen = GetDC(nullptr);
    pass.second = true;
    EnumFontsA(screen, nullptr, (FONTENUMPROCA)+add, (LPARAM)&pass);
    ReleaseDC(nullptr, screen);
    return out;
}

struct IconBar : testing::Test {
    ShownParent parent{900, 300};
    HWND bar = nullptr;
    SIZE g = {};
    void SetUp() override
    {
        g = GlyphSize();
        ASSERT_GT(g.cx, 0);
        bar = parent.Child("KV60IconBar", WS_CLIPSIBLINGS, 0, 0, 860, 32, kBarId);
        ASSERT_NE(bar, nullptr);
        PumpMessages();
        parent.clear();
    }
    void TearDown() override
    {
        parent.onNotify = nullptr;
        IconBarTestSetColorChooser(nullptr);
    }
    HWND Item(int id) { return GetDlgItem(bar, id); }
    HWND NameBox() { return Item(ICONBAR_ID_NAMEBOX); }
    HWND SizeBox() { return Item(ICONBAR_ID_SIZEBOX); }
    // The place of a group's button, as the group lays its buttons out.
    RECT ButtonRect(int id, int index)
    {
        int n = ButtonCount(id);
        std::vector<BYTE> block(ButtonGroupDataSize(n));
        auto* d = (ButtonGroupData*)block.data();
        d->count = n;
        d->buttonWidth = (WORD)(g.cx + 3);
        d->buttonHeight = (WORD)(g.cy + 3);
        RECT c;
        GetClientRect(Item(id), &c);
        ButtonLayoutFixed(d, c.right, c.bottom);
        return d->buttons[index].rect;
    }
    void Click(int id, int index)
    {
        RECT r = ButtonRect(id, index);
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageA(Item(id), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(Item(id), WM_LBUTTONUP, 0, at);
    }
    LRESULT State(int id, int index) { return SendMessageA(Item(id), BTNM_GETSTATE, index, 0); }
    CharFormatRecord Font()
    {
        CharFormatRecord r;
        memset(&r, kMarker, sizeof r);
        SendMessageA(bar, ICONBARM_GETFONT, 0, (LPARAM)&r);
        return r;
    }
    // Keys into a box's edit part as the keyboard sends them.
    void Key(HWND box, WPARAM vk, char ch = 0)
    {
        HWND edit = EditOf(box);
        SendMessageA(edit, WM_KEYDOWN, vk, 1);
        if (ch) SendMessageA(edit, WM_CHAR, (BYTE)ch, 1);
        SendMessageA(edit, WM_KEYUP, vk, 0xC0000001);
    }
    void Type(HWND box, const char* text)
    {
        for (const char* p = text; *p; ++p) {
            SHORT vk = VkKeyScanA(*p);
            Key(box, LOBYTE(vk), *p);
        }
    }
    std::vector<UINT> BarCodes()
    {
        std::vector<UINT> out;
        for (const RecordedNotify& n : parent.notes)
            if (n.from == bar) out.push_back(n.code);
        return out;
    }
};

TEST_F(IconBar, ChildrenStandLeftToRightWithTheirSizes)
{
    int w = g.cx, h = g.cy;
    struct Place {
        int id;
        int width, height, y;  // height and y -1: a box, centred on (h + 16) div 2
        int gapAfter;
    };
    const Place places[] = {
        {ICONBAR_ID_NAMEBOX, 120, -1, -1, 6},
        {ICONBAR_ID_SIZEBOX, 60, -1, -1, 6},
        {ICONBAR_ID_STYLE, 4 * w + 22, h + 10, 3, 6},
        {ICONBAR_ID_ALIGNMENT, 4 * w + 22, h + 10, 3, 6},
        {ICONBAR_ID_SPACING, 3 * w + 17, h + 10, 3, 6},
        {ICONBAR_ID_SUPERSUB, w + 6, 2 * h + 12, 1, 6},
        {ICONBAR_ID_TABTYPE, 2 * w + 12, 2 * h + 12, 1, 6},
        {ICONBAR_ID_MARKS, w + 6, h + 10, 3, 2},
        {ICONBAR_ID_COLOR, w + 6, h + 10, 3, 0},
    };
    int x = 6;
    for (const Place& p : places) {
        SCOPED_TRACE(p.id);
        HWND c = Item(p.id);
        ASSERT_NE(c, nullptr);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, bar, (POINT*)&r, 2);
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.right - r.left, p.width);
        if (p.height < 0) {
            EXPECT_EQ((r.top + r.bottom) / 2, (h + 16) / 2);
        } else {
            EXPECT_EQ(r.top, p.y);
            EXPECT_EQ(r.bottom - r.top, p.height);
        }
        x += p.width + p.gapAfter;
    }
    // The radio groups start on their first button.
    for (int id : {ICONBAR_ID_ALIGNMENT, ICONBAR_ID_SPACING, ICONBAR_ID_TABTYPE}) {
        EXPECT_EQ(State(id, 0), 1) << id;
        for (int i = 1; i < ButtonCount(id); ++i) EXPECT_EQ(State(id, i), 0) << id;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(State(ICONBAR_ID_STYLE, i), 0);
    // The name box's items as the bar measured them (the box adds its own
    // margins to the height asked for its edit part).
    int base = HIWORD(GetDialogBaseUnits());
    EXPECT_EQ(SendMessageA(NameBox(), CB_GETITEMHEIGHT, 0, 0), base - 3);
    EXPECT_EQ(SendMessageA(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    EXPECT_EQ(SendMessageA(EditOf(NameBox()), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    EXPECT_EQ(SendMessageA(EditOf(SizeBox()), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(IconBar, NameBoxListsEachFaceOnceInOrder)
{
    std::set<std::string> expected = ExpectedFaces();
    ASSERT_FALSE(expected.empty());
    HWND box = NameBox();
    LRESULT n = SendMessageA(box, CB_GETCOUNT, 0, 0);
    EXPECT_EQ((size_t)n, expected.size());
    std::string prev;
    std::set<std::string> seen;
    for (LRESULT i = 0; i < n; ++i) {
        char name[64];
        memset(name, kMarker, sizeof name);
        LRESULT len = SendMessageA(box, CB_GETLBTEXT, i, (LPARAM)name);
        ASSERT_EQ(len, (LRESULT)strlen(name));
        EXPECT_EQ(SendMessageA(box, CB_GETLBTEXTLEN, i, 0), len);
        EXPECT_TRUE(expected.count(name)) << name;
        if (i) {
            EXPECT_LT(lstrcmpA(prev.c_str(), name), 0) << prev << " / " << name;
        }
        seen.insert(name);
        prev = name;
    }
    EXPECT_EQ(seen.size(), (size_t)n);
    // Item 0 is selected and shown; beyond the list there is no text.
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 0);
    char first[64] = {};
    SendMessageA(box, CB_GETLBTEXT, 0, (LPARAM)first);
    EXPECT_EQ(Text(box), first);
    EXPECT_EQ(SendMessageA(box, CB_GETLBTEXTLEN, n, 0), CB_ERR);
    // The list part finds names exactly, and answers 0 for a name it lacks.
    EXPECT_EQ(SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)prev.c_str()), n - 1);
    EXPECT_EQ(SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"No Such Face"), 0);
    // A printer face: the sixteen standard sizes in the size box.
    EXPECT_EQ(SendMessageA(SizeBox(), CB_GETCOUNT, 0, 0), 16);
    const char* sizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
    for (int i = 0; i < 16; ++i) {
        char t[16] = {};
        SendMessageA(SizeBox(), CB_GETLBTEXT, i, (LPARAM)t);
        EXPECT_STREQ(t, sizes[i]);
    }
    EXPECT_EQ(SendMessageA(bar, ICONBARM_ISSCREENFONT, 0, 0), 0);
}

struct ClickCase {
    const char* what;
    int id;
    int button;
    UINT code;
    UINT get;
    LRESULT value;
};

TEST_F(IconBar, ButtonClicksReportTheirCodesAndState)
{
    const ClickCase cases[] = {
        {"bold", ICONBAR_ID_STYLE, 0, ICONBARN_STYLE, ICONBARM_GETSTYLE, ICONBAR_BOLD},
        {"italic too", ICONBAR_ID_STYLE, 1, ICONBARN_STYLE, ICONBARM_GETSTYLE, ICONBAR_BOLD | ICONBAR_ITALIC},
        {"underline too", ICONBAR_ID_STYLE, 2, ICONBARN_STYLE, ICONBARM_GETSTYLE,
         ICONBAR_BOLD | ICONBAR_ITALIC | ICONBAR_UNDERLINE},
        {"bold off", ICONBAR_ID_STYLE, 0, ICONBARN_STYLE, ICONBARM_GETSTYLE, ICONBAR_ITALIC | ICONBAR_UNDERLINE},
        {"strike-out", ICONBAR_ID_STYLE, 3, ICONBARN_STYLE, ICONBARM_GETSTYLE,
         ICONBAR_ITALIC | ICONBAR_UNDERLINE | ICONBAR_STRIKEOUT},
        {"superscript", ICONBAR_ID_SUPERSUB, 0, ICONBARN_STYLE, ICONBARM_GETSTYLE,
         ICONBAR_ITALIC | ICONBAR_UNDERLINE | ICONBAR_STRIKEOUT | ICONBAR_SUPERSCRIPT},
        {"subscript instead", ICONBAR_ID_SUPERSUB, 1, ICONBARN_STYLE, ICONBARM_GETSTYLE,
         ICONBAR_ITALIC | ICONBAR_UNDERLINE | ICONBAR_STRIKEOUT | ICONBAR_SUBSCRIPT},
        {"subscript raised again", ICONBAR_ID_SUPERSUB, 1, ICONBARN_STYLE, ICONBARM_GETSTYLE,
         ICONBAR_ITALIC | ICONBAR_UNDERLINE | ICONBAR_STRIKEOUT},
        {"centred", ICONBAR_ID_ALIGNMENT, 1, ICONBARN_ALIGNMENT, ICONBARM_GETALIGNMENT, 2},
        {"right", ICONBAR_ID_ALIGNMENT, 2, ICONBARN_ALIGNMENT, ICONBARM_GETALIGNMENT, 1},
        {"justified", ICONBAR_ID_ALIGNMENT, 3, ICONBARN_ALIGNMENT, ICONBARM_GETALIGNMENT, 3},
        {"left", ICONBAR_ID_ALIGNMENT, 0, ICONBARN_ALIGNMENT, ICONBARM_GETALIGNMENT, 0},
        {"double", ICONBAR_ID_SPACING, 2, ICONBARN_SPACING, ICONBARM_GETSPACING, 2},
        {"one and a half", ICONBAR_ID_SPACING, 1, ICONBARN_SPACING, ICONBARM_GETSPACING, 1},
        {"decimal tab", ICONBAR_ID_TABTYPE, 2, ICONBARN_TABTYPE, ICONBARM_GETTABTYPE, 2},
        {"centred tab", ICONBAR_ID_TABTYPE, 3, ICONBARN_TABTYPE, ICONBARM_GETTABTYPE, 3},
        {"right tab", ICONBAR_ID_TABTYPE, 1, ICONBARN_TABTYPE, ICONBARM_GETTABTYPE, 1},
        {"marks on", ICONBAR_ID_MARKS, 0, ICONBARN_MARKS, ICONBARM_GETMARKS, 1},
        {"marks off", ICONBAR_ID_MARKS, 0, ICONBARN_MARKS, ICONBARM_GETMARKS, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        parent.clear();
        LRESULT read = -1;
        parent.onNotify = [&](const RecordedNotify& n) {
            if (n.from == bar) read = SendMessageA(bar, c.get, 0, 0);
            return (LRESULT)0;
        };
        Click(c.id, c.button);
        EXPECT_EQ(BarCodes(), std::vector<UINT>{c.code});
        EXPECT_EQ(read, c.value);
        EXPECT_EQ(SendMessageA(bar, c.get, 0, 0), c.value);
        ASSERT_EQ(parent.notes.size(), 1u);
        EXPECT_EQ(parent.notes[0].id, (UINT)kBarId);
    }
    // The radio button already down reports nothing.
    parent.clear();
    Click(ICONBAR_ID_SPACING, 1);
    EXPECT_TRUE(BarCodes().empty());
}

TEST_F(IconBar, SetMessagesMoveTheButtonsWithoutReporting)
{
    SendMessageA(bar, ICONBARM_SETSTYLE, ICONBAR_BOLD | ICONBAR_STRIKEOUT | ICONBAR_SUPERSCRIPT, 0);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 0), 1);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 1), 0);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 2), 0);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 3), 1);
    EXPECT_EQ(State(ICONBAR_ID_SUPERSUB, 0), 1);
    SendMessageA(bar, ICONBARM_SETSTYLE, ICONBAR_ITALIC | ICONBAR_SUBSCRIPT, 0);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 0), 0);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 1), 1);
    EXPECT_EQ(State(ICONBAR_ID_STYLE, 3), 0);
    EXPECT_EQ(State(ICONBAR_ID_SUPERSUB, 0), 0);
    EXPECT_EQ(State(ICONBAR_ID_SUPERSUB, 1), 1);
    SendMessageA(bar, ICONBARM_SETSTYLE, 0, 0);
    EXPECT_EQ(State(ICONBAR_ID_SUPERSUB, 1), 0);
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETSTYLE, 0, 0), 0);

    // Alignment: 0 -> first button, 2 -> second, 1 -> third, 3 -> fourth.
    const int buttonOf[4] = {0, 2, 1, 3};
    for (int a : {2, 1, 3, 0}) {
        SendMessageA(bar, ICONBARM_SETALIGNMENT, a, 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(State(ICONBAR_ID_ALIGNMENT, i), i == buttonOf[a]) << a;
        EXPECT_EQ(SendMessageA(bar, ICONBARM_GETALIGNMENT, 0, 0), a);
    }
    // The same alignment twice presses nothing the second time: a group moved
    // behind the bar's back stays where it was put.
    SendMessageA(bar, ICONBARM_SETALIGNMENT, 2, 0);
    SendMessageA(Item(ICONBAR_ID_ALIGNMENT), BTNM_SETSTATE, 3, 1);
    SendMessageA(bar, ICONBARM_SETALIGNMENT, 2, 0);
    EXPECT_EQ(State(ICONBAR_ID_ALIGNMENT, 3), 1);
    EXPECT_EQ(State(ICONBAR_ID_ALIGNMENT, 1), 0);
    // A value without a button is stored only.
    SendMessageA(bar, ICONBARM_SETALIGNMENT, 7, 0);
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETALIGNMENT, 0, 0), 7);
    EXPECT_EQ(State(ICONBAR_ID_ALIGNMENT, 3), 1);

    SendMessageA(bar, ICONBARM_SETSPACING, 2, 0);
    EXPECT_EQ(State(ICONBAR_ID_SPACING, 2), 1);
    EXPECT_EQ(State(ICONBAR_ID_SPACING, 0), 0);
    SendMessageA(bar, ICONBARM_SETTABTYPE, 3, 0);
    EXPECT_EQ(State(ICONBAR_ID_TABTYPE, 3), 1);
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETTABTYPE, 0, 0), 3);
    SendMessageA(bar, ICONBARM_SETMARKS, 5, 0);
    EXPECT_EQ(State(ICONBAR_ID_MARKS, 0), 1);
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETMARKS, 0, 0), 5);
    SendMessageA(bar, ICONBARM_SETMARKS, 1, 0);   // still on: the button stays
    EXPECT_EQ(State(ICONBAR_ID_MARKS, 0), 1);
    SendMessageA(bar, ICONBARM_SETMARKS, 0, 0);
    EXPECT_EQ(State(ICONBAR_ID_MARKS, 0), 0);
    SendMessageA(bar, ICONBARM_SETCOLOR, 0, RGB(1, 2, 3));
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0), (LRESULT)RGB(1, 2, 3));
    EXPECT_TRUE(BarCodes().empty());
}

struct SizeCase {
    const char* text;
    char decimal;
    WORD quarters;
    bool accepted;
    const char* normal;
};

TEST(IconBarSizes, TextsReadRoundAndWriteInQuarterPoints)
{
    const SizeCase cases[] = {
        {"12", '.', 48, true, "12"},
        {"10,5", ',', 42, true, "10,50"},
        {"10.5", '.', 42, true, "10.50"},
        {"10.12", '.', 40, true, "10"},      // below 13 hundredths: no quarter
        {"10.13", '.', 41, true, "10.25"},
        {"10.37", '.', 41, true, "10.25"},
        {"10.38", '.', 42, true, "10.50"},
        {"10.63", '.', 43, true, "10.75"},
        {"10.88", '.', 44, true, "11"},      // rounds up to the next point
        {"10.999", '.', 44, true, "11"},     // third fraction digit ignored
        {"10,5", '.', 420, true, "105"},     // the comma is no separator here: 105 points
        {"127.75", '.', 511, true, "127.75"},
        {"128", '.', 512, false, ""},
        {"200", '.', 800, false, ""},
        {"0", '.', 0, false, ""},
        {"", '.', 0, false, ""},
        {"abc", '.', 0, false, ""},
        {" 9 pt", '.', 36, true, "9"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        WORD q = ReadSizeText(c.text, c.decimal);
        EXPECT_EQ(q, c.quarters);
        EXPECT_EQ(SizeAccepted(q), c.accepted);
        if (c.accepted) {
            char out[16];
            memset(out, kMarker, sizeof out);
            WriteSizeText(q, c.decimal, out, sizeof out);
            EXPECT_STREQ(out, c.normal);
        }
    }
    // Pixel heights: 50 printer pixels at 300 dpi are 12 points; 16 at 96 dpi too.
    EXPECT_EQ(QuarterPointsFromHeight(50, 300), 48);
    EXPECT_EQ(QuarterPointsFromHeight(-16, 96), 48);
    EXPECT_EQ(QuarterPointsFromHeight(44, 300), 42);  // 10.56 points
    EXPECT_EQ(QuarterPointsFromHeight(10, 0), 0);
    EXPECT_EQ(ConvertHeight(50, 300, 96), 16);
}

// The enumeration callbacks fed as GDI feeds them, for what this machine
// cannot show through the bar: it has no raster fonts.
struct ListHandle {
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(FontListData));
    ~ListHandle()
    {
        FontListData* fl = (FontListData*)LocalLock(h);
        FontListFree(fl);
        LocalUnlock(h);
        LocalFree(h);
    }
    FontListData* lock() { return (FontListData*)LocalLock(h); }
    void unlock() { LocalUnlock(h); }
};

TEST(IconBarFontLists, CallbacksSortMergeAndMeasureTheirEntries)
{
    ListHandle list;
    FontListData* fl = list.lock();
    fl->screenRes = 96;
    fl->printerRes = 300;
    fl->screen = 0;
    list.unlock();
    struct FaceFeed {
        const char* name;
        DWORD type;
        DWORD screenPass;
    };
    const FaceFeed feeds[] = {
        {"Zeta", TRUETYPE_FONTTYPE, 0}, {"Alpha", DEVICE_FONTTYPE, 0}, {"Mid", TRUETYPE_FONTTYPE, 0},
        {"Alpha", RASTER_FONTTYPE, 1},   // the screen again: the types are ORed, the printer's flag kept
        {"Beta", RASTER_FONTTYPE, 1},    // a raster face of the screen
        {"Gamma", TRUETYPE_FONTTYPE, 1}, // the screen pass takes raster fonts only
    };
    for (const FaceFeed& f : feeds) {
        fl = list.lock();
        fl->screen = f.screenPass;
        list.unlock();
        LOGFONTA lf = {};
        strcpy(lf.lfFaceName, f.name);
        TEXTMETRICA tm = {};
        EXPECT_EQ(EnumFuncFonts(&lf, &tm, f.type, (LPARAM)list.h), 1);
    }
    fl = list.lock();
    ASSERT_EQ(fl->faceCount, 4);
    auto* faces = (FaceListEntry*)GlobalLock(fl->faces);
    const char* names[4] = {"Alpha", "Beta", "Mid", "Zeta"};
    const WORD types[4] = {DEVICE_FONTTYPE | RASTER_FONTTYPE, RASTER_FONTTYPE, TRUETYPE_FONTTYPE, TRUETYPE_FONTTYPE};
    const DWORD screens[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(faces[i].name, names[i]);
        EXPECT_EQ(faces[i].type, types[i]) << i;
        EXPECT_EQ(faces[i].screen, screens[i]) << i;
    }
    GlobalUnlock(fl->faces);
    EXPECT_EQ(FontListFindFace(fl, "Mid"), 2);
    EXPECT_EQ(FontListFindFace(fl, "mid"), -1);
    list.unlock();

    // Sizes of a raster face on the screen: from the cell height less the
    // internal leading; sorted by height, each height once; a script's suffix
    // appended, the base name cut so that it fits.
    struct SizeFeed {
        int lfHeight, tmHeight, leading;
        BYTE charSet;
    };
    const SizeFeed sizes[] = {{20, 20, 3, GREEK_CHARSET}, {13, 13, 2, GREEK_CHARSET}, {16, 16, 3, GREEK_CHARSET},
                              {13, 13, 2, GREEK_CHARSET}};
    fl = list.lock();
    fl->screen = 1;
    list.unlock();
    const char* longFace = "A Very Long Raster Face Name 29";   // 31 characters
    for (const SizeFeed& f : sizes) {
        LOGFONTA lf = {};
        lf.lfHeight = f.lfHeight;
        lf.lfWidth = 7;
        lf.lfCharSet = f.charSet;
        strcpy(lf.lfFaceName, longFace);
        TEXTMETRICA tm = {};
        tm.tmHeight = f.tmHeight;
        tm.tmInternalLeading = f.leading;
        EXPECT_EQ(EnumFuncSizes(&lf, &tm, RASTER_FONTTYPE, (LPARAM)list.h), 1);
    }
    fl = list.lock();
    ASSERT_EQ(fl->sizeCount, 3);
    auto* e = (SizeListEntry*)GlobalLock(fl->sizes);
    const int heights[3] = {13, 16, 20};
    // 11, 13 and 17 pixels at 96 dpi: 8.25, 9.75 and 12.75 points.
    const WORD quarters[3] = {33, 39, 51};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i].lf.lfHeight, heights[i]);
        EXPECT_EQ(e[i].size, quarters[i]);
        EXPECT_EQ(e[i].lf.lfWidth, 0);
        EXPECT_EQ(strlen(e[i].lf.lfFaceName), 31u);
        EXPECT_EQ(std::string(e[i].lf.lfFaceName), std::string(longFace).substr(0, 25) + " Greek");
    }
    GlobalUnlock(fl->sizes);
    EXPECT_EQ(FontListFindSize(fl, 39), 1);
    // A raster face on a printer that cannot scale lists its own sizes; one that
    // can, the standard sizes.
    fl->textCaps = 0x4010;
    EXPECT_TRUE(FontListOwnSizes(fl));
    fl->textCaps |= TC_SA_CONTIN;
    EXPECT_FALSE(FontListOwnSizes(fl));
    list.unlock();
    char t[16];
    WriteSizeText(39, ',', t, sizeof t);
    EXPECT_STREQ(t, "9,75");   // how such a size is listed
}

TEST_F(IconBar, SizeBoxItemsAndTypedSizesSetTheFormat)
{
    // Choosing item "14" as a person does: the selection, then its notification.
    SendMessageA(SizeBox(), CB_SETCURSEL, 5, 0);
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(ICONBAR_ID_SIZEBOX, CBN_SELCHANGE), (LPARAM)SizeBox());
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_FONTSIZE});
    CharFormatRecord f = Font();
    EXPECT_EQ(f.size, 56);
    HDC ic = CreatePrinterContext(true, "wineps.drv", "KV Test Printer", "LPT1:", nullptr);
    int res = ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96;
    if (ic) DeleteDC(ic);
    EXPECT_EQ(f.lf.lfHeight, (56 * res * 10 / 4 / 72 + 5) / 10);
    EXPECT_EQ(Text(SizeBox()), "14");

    // A typed size that is listed is applied by its item; one that is not, directly.
    parent.clear();
    SetWindowTextA(EditOf(SizeBox()), "");
    Type(SizeBox(), "9");
    EXPECT_EQ(Font().size, 36);
    Type(SizeBox(), "5");   // "95": not listed, valid
    EXPECT_EQ(Font().size, 380);
    EXPECT_TRUE(BarCodes().empty());   // typing alone reports nothing
    Key(SizeBox(), VK_BACK);           // "9" again
    EXPECT_EQ(Text(SizeBox()), "9");
    EXPECT_EQ(Font().size, 36);
    Key(SizeBox(), VK_RETURN, '\r');
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_FONTSIZE});   // once for the three messages
    EXPECT_EQ(SendMessageA(SizeBox(), CB_GETCURSEL, 0, 0), 1);
    // Tab from the size box moves the focus to the name box.
    SetFocus(EditOf(SizeBox()));
    Key(SizeBox(), VK_TAB, '\t');
    EXPECT_EQ(GetFocus(), EditOf(NameBox()));
}

// The locale's separator is a comma for these cases; the profile is shared by
// every test process, so they run alone.
TEST_F(IconBar, ExclusiveCommaSizeTypedWithEnter)
{
    DecimalSeparatorGuard comma(",");
    HWND edit = EditOf(SizeBox());
    SetFocus(edit);
    SetWindowTextA(edit, "");
    Type(SizeBox(), "10,5");
    Key(SizeBox(), VK_RETURN, '\r');
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_FONTSIZE});
    EXPECT_EQ(Font().size, 42);
    EXPECT_EQ(Text(SizeBox()), "10,50");   // written back in normal form

    // 200 points is refused: a beep, no report, the focus stays.
    parent.clear();
    SetWindowTextA(edit, "");
    Type(SizeBox(), "200");
    Key(SizeBox(), VK_RETURN, '\r');
    EXPECT_TRUE(BarCodes().empty());
    EXPECT_EQ(Font().size, 80);   // "20", listed, was applied on the way; "200" was not
    EXPECT_EQ(GetFocus(), edit);
    // Losing the focus writes a valid typed size back in normal form.
    SetWindowTextA(edit, "11,3");
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(ICONBAR_ID_SIZEBOX, CBN_KILLFOCUS), (LPARAM)SizeBox());
    EXPECT_EQ(Text(SizeBox()), "11,25");
}

TEST_F(IconBar, ArrowKeysInTheNameBoxReportNothingUntilEnter)
{
    HWND box = NameBox(), edit = EditOf(box);
    ASSERT_GE(SendMessageA(box, CB_GETCOUNT, 0, 0), 3);
    SetFocus(edit);
    Key(box, VK_DOWN);
    Key(box, VK_DOWN);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(BarCodes().empty());
    char third[64] = {};
    SendMessageA(box, CB_GETLBTEXT, 2, (LPARAM)third);
    EXPECT_EQ(Text(box), third);
    Key(box, VK_RETURN, '\r');
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_FONTNAME});
    EXPECT_STREQ(Font().lf.lfFaceName, third);
    EXPECT_EQ(GetFocus(), edit);

    // A choice made with the list (not the arrow keys) reports at once.
    parent.clear();
    SendMessageA(box, CB_SETCURSEL, 1, 0);
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(ICONBAR_ID_NAMEBOX, CBN_SELCHANGE), (LPARAM)box);
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_FONTNAME});
    char second[64] = {};
    SendMessageA(box, CB_GETLBTEXT, 1, (LPARAM)second);
    EXPECT_STREQ(Font().lf.lfFaceName, second);
}

TEST_F(IconBar, SetFontShowsTheFormatInBothBoxes)
{
    HWND box = NameBox();
    char face[64] = {};
    SendMessageA(box, CB_GETLBTEXT, 1, (LPARAM)face);
    CharFormatRecord rec = {};
    strcpy(rec.lf.lfFaceName, face);
    rec.lf.lfHeight = -16;   // 12 points on the 96 dpi screen
    rec.lf.lfWeight = FW_BOLD;
    rec.color = RGB(0, 0, 255);
    SendMessageA(bar, ICONBARM_SETFONT, 0, (LPARAM)&rec);
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(box), face);
    EXPECT_EQ(Text(SizeBox()), "12");
    EXPECT_EQ(SendMessageA(SizeBox(), CB_GETCURSEL, 0, 0), 4);
    CharFormatRecord out = Font();
    EXPECT_EQ(out.size, 48);
    EXPECT_EQ(out.lf.lfWeight, FW_BOLD);
    EXPECT_EQ(out.color, RGB(0, 0, 255));
    EXPECT_EQ(SendMessageA(bar, ICONBARM_ISSCREENFONT, 0, 0), 0);   // a printer face

    // A face that is not installed: its name, no item, the screen flag by wParam.
    struct NotInstalled {
        WPARAM device;
        LRESULT screen;
    };
    for (NotInstalled c : {NotInstalled{0, 1}, NotInstalled{1, 0}}) {
        CharFormatRecord none = {};
        strcpy(none.lf.lfFaceName, "Nowhere Grotesk");
        none.size = 42;
        SendMessageA(bar, ICONBARM_SETFONT, c.device, (LPARAM)&none);
        EXPECT_EQ(Text(box), "Nowhere Grotesk");
        EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(bar, ICONBARM_ISSCREENFONT, 0, 0), c.screen);
        EXPECT_EQ(Text(SizeBox()), "10.50");
        EXPECT_EQ(SendMessageA(SizeBox(), CB_GETCURSEL, 0, 0), CB_ERR);
    }
    // A size alone is shown, selected when listed.
    SendMessageA(bar, ICONBARM_SETSIZE, 72, 0);
    EXPECT_EQ(Text(SizeBox()), "18");
    EXPECT_EQ(SendMessageA(SizeBox(), CB_GETCURSEL, 0, 0), 7);
    // A face name without its terminator is cut to the face field.
    CharFormatRecord longName;
    memset(&longName, 'x', sizeof longName);
    longName.size = 48;
    SendMessageA(bar, ICONBARM_SETFONT, 1, (LPARAM)&longName);
    EXPECT_EQ(Text(box), std::string(31, 'x'));
    EXPECT_TRUE(BarCodes().empty());
}

// A face item drawn by the bar into a white memory bitmap.
struct DrawnItem {
    std::vector<COLORREF> px;
    int w = 160, h = 13;
    COLORREF at(int x, int y) const { return px[(size_t)y * w + x]; }
};
DrawnItem DrawItem(HWND bar, HWND box, int item, bool selected)
{
    DrawnItem out;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, out.w, out.h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r = {0, 0, out.w, out.h};
    FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetBkColor(mem, RGB(255, 255, 255));
    DRAWITEMSTRUCT di = {};
    di.CtlType = ODT_COMBOBOX;
    di.CtlID = ICONBAR_ID_NAMEBOX;
    di.itemID = (UINT)item;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = selected ? ODS_SELECTED : 0;
    di.hwndItem = box;
    di.hDC = mem;
    di.rcItem = r;
    SendMessageA(bar, WM_DRAWITEM, ICONBAR_ID_NAMEBOX, (LPARAM)&di);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.px.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return out;
}

TEST_F(IconBar, FaceItemsShowTheirKindsIconAndName)
{
    struct FaceCase {
        const char* face;
        POINT grey, black;   // a grey and a black pixel of the kind's icon
    };
    // TrueType faces show the two T's, the printer's own fonts the printer.
    const FaceCase cases[] = {{"Liberation Sans", {4, 1}, {8, 4}}, {"Courier", {5, 5}, {7, 1}}};
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.face);
        LRESULT item = SendMessageA(NameBox(), CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)c.face);
        if (item <= 0 && strcmp(c.face, "Courier") == 0) continue;   // a printer without that device font
        ASSERT_GE(item, 0);
        DrawnItem d = DrawItem(bar, NameBox(), (int)item, false);
        EXPECT_EQ(d.at(c.grey.x, c.grey.y), RGB(0x80, 0x80, 0x80));
        EXPECT_EQ(d.at(c.black.x, c.black.y), kBlackPx);
        EXPECT_EQ(d.at(2, 6), kWhitePx);    // left of the icon
        int ink = 0;
        for (int y = 0; y < d.h; ++y)
            for (int x = 20; x < d.w; ++x) ink += d.at(x, y) == GetSysColor(COLOR_WINDOWTEXT);
        EXPECT_GT(ink, 10);   // the name, from x 20
        int before = 0;
        for (int y = 0; y < d.h; ++y)
            for (int x = 17; x < 20; ++x) before += d.at(x, y) != kWhitePx;
        EXPECT_EQ(before, 0);
        // Selected: the highlight behind it.
        DrawnItem s = DrawItem(bar, NameBox(), (int)item, true);
        EXPECT_EQ(s.at(2, 6), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(s.at(c.black.x, c.black.y), kBlackPx);
    }
    // Beyond the list nothing is drawn.
    DrawnItem none = DrawItem(bar, NameBox(), (int)SendMessageA(NameBox(), CB_GETCOUNT, 0, 0), true);
    EXPECT_EQ(none.at(2, 6), kWhitePx);
}

// Without a printer only the screen's raster faces are listed; with it back,
// the printer's faces again. The profile's printer is shared: runs alone.
TEST_F(IconBar, ExclusiveAPrinterChangeRefillsTheLists)
{
    // The profile's printer, put back on every way out of the test.
    struct PrinterGuard {
        char saved[256] = {};
        PrinterGuard() { GetProfileStringA("windows", "device", "", saved, sizeof saved); }
        ~PrinterGuard() { WriteProfileStringA("windows", "device", saved); }
    } guard;
    const char* saved = guard.saved;
    ASSERT_TRUE(saved[0]);
    size_t withPrinter = ExpectedFaces().size();
    EXPECT_EQ((size_t)SendMessageA(NameBox(), CB_GETCOUNT, 0, 0), withPrinter);
    WriteProfileStringA("windows", "device", nullptr);
    size_t screenOnly = ExpectedFaces().size();
    SendMessageA(bar, WM_WININICHANGE, 0, (LPARAM)"intl");   // another section: nothing
    EXPECT_EQ((size_t)SendMessageA(NameBox(), CB_GETCOUNT, 0, 0), withPrinter);
    SendMessageA(bar, WM_WININICHANGE, 0, (LPARAM)"windows");
    EXPECT_EQ((size_t)SendMessageA(NameBox(), CB_GETCOUNT, 0, 0), screenOnly);
    EXPECT_LT(screenOnly, withPrinter);
    WriteProfileStringA("windows", "device", saved);
    SendMessageA(bar, WM_WININICHANGE, 0, (LPARAM)"windows");
    EXPECT_EQ((size_t)SendMessageA(NameBox(), CB_GETCOUNT, 0, 0), withPrinter);
    // A refresh asked for by the parent lists them again too.
    SendMessageA(bar, ICONBARM_REFRESHFONTS, 1, 0);
    EXPECT_EQ((size_t)SendMessageA(NameBox(), CB_GETCOUNT, 0, 0), withPrinter);
    EXPECT_EQ(SendMessageA(NameBox(), CB_GETCURSEL, 0, 0), 0);
}

TEST_F(IconBar, MouseActivationEatsTheClickAndPostsItToTheBar)
{
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    while (PeekMessageA(&m, bar, 0, 0, PM_REMOVE)) {}
    // Outside the client area: eaten, nothing posted.
    EXPECT_EQ(SendMessageA(bar, WM_MOUSEACTIVATE, (WPARAM)other, MAKELPARAM(HTBORDER, WM_LBUTTONDOWN)),
              MA_ACTIVATEANDEAT);
    EXPECT_FALSE(PeekMessageA(&m, bar, 0, 0, PM_NOREMOVE));
    // In the client area: a waiting double click is dropped, the message posted again.
    PostMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_EQ(SendMessageA(bar, WM_MOUSEACTIVATE, (WPARAM)other, MAKELPARAM(HTCLIENT, WM_RBUTTONDBLCLK)),
              MA_ACTIVATEANDEAT);
    ASSERT_TRUE(PeekMessageA(&m, bar, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_RBUTTONDBLCLK);
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(bar, &pt);
    EXPECT_EQ(m.lParam, MAKELPARAM(pt.x, pt.y));
    MSG more;
    EXPECT_FALSE(PeekMessageA(&more, bar, 0, 0, PM_NOREMOVE));
    DispatchMessageA(&m);
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_DBLCLK});
    DestroyWindow(other);
}

TEST_F(IconBar, TypedFaceNameTakesEffectWithEnter)
{
    HWND box = NameBox(), edit = EditOf(box);
    std::string face;
    for (const char* f : {"Liberation Mono", "Liberation Serif", "DejaVu Sans"})
        if (face.empty() && SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)f) > 0) face = f;
    ASSERT_FALSE(face.empty());
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    Type(box, face.c_str());
    EXPECT_EQ(Text(box), face);
    EXPECT_TRUE(BarCodes().empty());
    EXPECT_STREQ(Font().lf.lfFaceName, face.c_str());   // taken while typing, not yet reported
    Key(box, VK_RETURN, '\r');
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_FONTNAME});
    EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0),
              SendMessageA(box, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face.c_str()));
    EXPECT_EQ(Text(box), face);
    // A Backspace goes in at once, and the character queued behind its key is dropped.
    SendMessageA(edit, EM_SETSEL, face.size(), face.size());
    PostMessageA(edit, WM_CHAR, VK_BACK, 1);
    SendMessageA(edit, WM_KEYDOWN, VK_BACK, 1);
    PumpMessages();
    EXPECT_EQ(Text(box), face.substr(0, face.size() - 1));
}

TEST_F(IconBar, CloseDropDownsClosesBothLists)
{
    for (HWND box : {NameBox(), SizeBox()}) {
        SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
        EXPECT_TRUE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
    }
    SendMessageA(bar, ICONBARM_CLOSEDROPDOWNS, 0, 0);
    for (HWND box : {NameBox(), SizeBox()}) EXPECT_FALSE(SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0));
}

int gChooserCalls = 0;
COLORREF gChooserGives = 0;
int Cancelling(HWND, COLORREF* c)
{
    ++gChooserCalls;
    *c = RGB(9, 9, 9);   // the dialog writes each colour it passes over
    return -1;
}
int Choosing(HWND, COLORREF* c)
{
    ++gChooserCalls;
    *c = gChooserGives;
    return 8;
}

TEST_F(IconBar, ColourButtonReportsOnlyAChosenColour)
{
    SendMessageA(bar, ICONBARM_SETCOLOR, 0, RGB(0, 0xFF, 0));
    gChooserCalls = 0;
    IconBarTestSetColorChooser(Cancelling);
    Click(ICONBAR_ID_COLOR, 0);
    EXPECT_EQ(gChooserCalls, 1);
    EXPECT_TRUE(BarCodes().empty());
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0), (LRESULT)RGB(0, 0xFF, 0));
    EXPECT_EQ(State(ICONBAR_ID_COLOR, 0), 0);   // a push button comes back up

    IconBarTestSetColorChooser(Choosing);
    gChooserGives = RGB(0xFF, 0, 0);
    Click(ICONBAR_ID_COLOR, 0);
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_COLOR});
    EXPECT_EQ(SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0), (LRESULT)RGB(0xFF, 0, 0));
}

TEST_F(IconBar, PaintsItsEdgesAndReportsDoubleClicks)
{
    Repaint(bar);
    RECT c;
    GetClientRect(bar, &c);
    int x = c.right - 3;   // right of every child
    EXPECT_EQ(PixelAt(bar, x, 0), kWhitePx);
    EXPECT_EQ(PixelAt(bar, x, c.bottom - 3), RGB(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(PixelAt(bar, x, c.bottom - 2), kBlackPx);
    EXPECT_EQ(PixelAt(bar, x, c.bottom - 1), kWhitePx);
    EXPECT_EQ(PixelAt(bar, x, c.bottom / 2), kLtGreyPx);
    // The name box's list is painted on white.
    HDC dc = GetDC(bar);
    SetBkColor(dc, RGB(1, 2, 3));
    EXPECT_EQ(SendMessageA(bar, WM_CTLCOLORLISTBOX, (WPARAM)dc, 0), (LRESULT)GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetBkColor(dc), kWhitePx);
    ReleaseDC(bar, dc);
    for (UINT m : {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK}) SendMessageA(bar, m, 0, MAKELPARAM(x, 5));
    EXPECT_EQ(BarCodes(), (std::vector<UINT>{ICONBARN_DBLCLK, ICONBARN_DBLCLK, ICONBARN_DBLCLK}));
}

TEST_F(IconBar, BitmapsLiveFromTheFirstBarToTheLast)
{
    HWND second = parent.Child("KV60IconBar", 0, 0, 40, 860, 32, kBarId + 1);
    ASSERT_NE(second, nullptr);
    DestroyWindow(bar);
    bar = nullptr;
    // The second bar still paints its glyphs: the bold button's face is not blank.
    Repaint(second);
    HWND style = GetDlgItem(second, ICONBAR_ID_STYLE);
    RECT c;
    GetClientRect(style, &c);
    bool ink = false;
    for (COLORREF p : Pixels(style, RECT{4, 4, c.right / 4, c.bottom - 4})) ink |= p == kBlackPx;
    EXPECT_TRUE(ink);
    DestroyWindow(second);
}

// ---------------------------------------------------------------- with an editor

struct IconBarWithEditor : IconBar {
    HWND editor = nullptr;
    std::vector<LRESULT> answers;
    void SetUp() override
    {
        IconBar::SetUp();
        editor = parent.Child(LX_EDITOR_CLASS, 0, 0, 40, 860, 250, kEditorId);
        ASSERT_NE(editor, nullptr);
        parent.onNotify = [this](const RecordedNotify& n) { return Relay(n); };
        CheckedSend(editor, WM_SETTEXT, 0, (LPARAM)"plain words here\r\nsecond paragraph\r\nthird one");
        CheckedSend(editor, LX_GOTOLINE, 0, 0);
        PumpMessages();
        parent.clear();
    }
    // What the control does between its icon bar and its editor.
    LRESULT Relay(const RecordedNotify& n)
    {
        if (n.from == editor) {
            CharFormatRecord rec = {};
            switch (n.code) {
            case LXN_PARAFORMATCHANGED:
                SendMessageA(bar, ICONBARM_SETALIGNMENT, (BYTE)SendMessageA(editor, LX_GETALIGNMENT, 0, 0), 0);
                break;
            case LXN_SPACINGCHANGED:
                SendMessageA(bar, ICONBARM_SETSPACING, (BYTE)SendMessageA(editor, LX_GETSPACING, 0, 0), 0);
                break;
            case LXN_CHARFORMATCHANGED:
                SendMessageA(bar, ICONBARM_SETSTYLE, (BYTE)SendMessageA(editor, LX_GETTEXTSTYLE, 0, 0), 0);
                SendMessageA(bar, ICONBARM_SETCOLOR, 0, SendMessageA(editor, LX_GETCOLOR, (WPARAM)-1, 0));
                break;
            case LXN_FONTSCHANGED: {
                bool screen = SendMessageA(editor, LX_GETFONTEXTRA, (WPARAM)-1, 0) != 0;
                SendMessageA(editor, screen ? LX_GETSCREENCHARFORMAT : LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&rec);
                SendMessageA(bar, ICONBARM_SETFONT, screen ? 0 : 1, (LPARAM)&rec);
                break;
            }
            case LXN_FONTCHANGED:
                SendMessageA(editor, LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&rec);
                SendMessageA(bar, ICONBARM_SETSIZE, rec.size, 0);
                break;
            default:
                break;
            }
            return 0;
        }
        if (n.from != bar) return 0;
        LRESULT r = 0;
        CharFormatRecord rec = {};
        bool screen = SendMessageA(bar, ICONBARM_ISSCREENFONT, 0, 0) != 0;
        switch (n.code) {
        case ICONBARN_STYLE:
            r = SendMessageA(editor, LX_SETFONTFAMILY, SendMessageA(bar, ICONBARM_GETSTYLE, 0, 0), -1);
            break;
        case ICONBARN_ALIGNMENT:
            r = SendMessageA(editor, LX_SETALIGNMENT, SendMessageA(bar, ICONBARM_GETALIGNMENT, 0, 0), 0);
            break;
        case ICONBARN_SPACING:
            r = SendMessageA(editor, LX_SETSPACING, SendMessageA(bar, ICONBARM_GETSPACING, 0, 0), 0);
            break;
        case ICONBARN_COLOR:
            r = SendMessageA(editor, LX_SETFONTFAMILY, 0xFF, SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0));
            break;
        case ICONBARN_FONTNAME:
        case ICONBARN_FONTSIZE:
            SendMessageA(bar, ICONBARM_GETFONT, 0, (LPARAM)&rec);
            r = SendMessageA(editor, LX_SETCHARFORMAT,
                             (n.code == ICONBARN_FONTNAME ? 0x40 : 0x80) | (screen ? 0 : 1), (LPARAM)&rec);
            break;
        default:
            break;
        }
        answers.push_back(r);
        SetFocus(editor);
        return 0;
    }
    CharFormat CaretFormat()
    {
        CharFormat f;
        memset(&f, 0, sizeof f);
        CheckedSend(editor, LX_GETCHARFORMAT, (WPARAM)-1, (LPARAM)&f);
        return f;
    }
    std::string FaceAt(int item)
    {
        char face[64] = {};
        SendMessageA(NameBox(), CB_GETLBTEXT, item, (LPARAM)face);
        return face;
    }
    // The inner left edge of a button: white when raised, grey when sunken.
    COLORREF ButtonEdge(int id, int index)
    {
        RECT r = ButtonRect(id, index);
        return PixelAt(Item(id), r.left + 1, (r.top + r.bottom) / 2);
    }
};

TEST_F(IconBarWithEditor, ChoicesOnTheBarFormatTheSelection)
{
    // "words" selected, then a face, a size, bold, centred and a colour chosen.
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 7, 0), 1);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);
    std::string face = FaceAt(2);
    SendMessageA(NameBox(), CB_SETCURSEL, 2, 0);
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(ICONBAR_ID_NAMEBOX, CBN_SELCHANGE), (LPARAM)NameBox());
    SendMessageA(SizeBox(), CB_SETCURSEL, 9, 0);   // 22 points
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(ICONBAR_ID_SIZEBOX, CBN_SELCHANGE), (LPARAM)SizeBox());
    Click(ICONBAR_ID_STYLE, 0);
    Click(ICONBAR_ID_ALIGNMENT, 1);
    IconBarTestSetColorChooser(Choosing);
    gChooserGives = RGB(0xFF, 0, 0);
    Click(ICONBAR_ID_COLOR, 0);
    EXPECT_EQ(BarCodes(), (std::vector<UINT>{ICONBARN_FONTNAME, ICONBARN_FONTSIZE, ICONBARN_STYLE,
                                             ICONBARN_ALIGNMENT, ICONBARN_COLOR}));
    // The format commands answer done (the alignment command answers 0 in any case).
    ASSERT_EQ(answers.size(), 5u);
    for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(answers[i], 1) << i;
    EXPECT_EQ(GetFocus(), editor);

    // The selected word has the format; the words beside it keep theirs.
    CheckedSend(editor, LX_GOTOLINE, 8, 0);
    CharFormat in = CaretFormat();
    EXPECT_STREQ(in.lf.lfFaceName, face.c_str());
    EXPECT_EQ(in.size, 88);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0) & 0x3F, ICONBAR_BOLD);
    EXPECT_EQ((COLORREF)CheckedSend(editor, LX_GETCOLOR, (WPARAM)-1, 0), RGB(0xFF, 0, 0));
    EXPECT_EQ(CheckedSend(editor, LX_GETALIGNMENT, 0, 0) & 0xFF, 2);
    CheckedSend(editor, LX_GOTOLINE, 2, 0);
    CharFormat before = CaretFormat();
    EXPECT_STRNE(before.lf.lfFaceName, face.c_str());
    EXPECT_NE(before.size, 88);
    EXPECT_EQ(CheckedSend(editor, LX_GETTEXTSTYLE, 0, 0) & 0x3F, 0);
    CheckedSend(editor, LX_GOTOLINE, 3, 1);
    EXPECT_EQ(CheckedSend(editor, LX_GETALIGNMENT, 0, 0) & 0xFF, 0);   // only the caret paragraph
}

TEST_F(IconBarWithEditor, TheBarFollowsTheCaretIntoOtherFormats)
{
    // The first paragraph's format, as the editor gives it before anything is changed.
    CheckedSend(editor, LX_GOTOLINE, 3, 0);
    PumpMessages();
    CharFormat first = CaretFormat();
    std::string firstFace = first.lf.lfFaceName;
    // The second paragraph: bold italic, 18 points of another face, right
    // aligned, double spaced, blue; the first stays as it was.
    std::string face = FaceAt(1);
    for (const char* f : {"Liberation Mono", "Liberation Serif", "DejaVu Serif"})
        if (SendMessageA(NameBox(), CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)f) > 0) face = f;
    CheckedSend(editor, LX_GOTOLINE, 0, 1);
    CheckedSend(editor, LX_SELECTWORD, 0, 0);
    CharFormat cf = {};
    cf.size = 72;
    cf.lf.lfHeight = 72;
    cf.lf.lfCharSet = ANSI_CHARSET;
    strcpy(cf.lf.lfFaceName, face.c_str());
    ASSERT_EQ(CheckedSend(editor, LX_SETCHARFORMAT, 0xC2, (LPARAM)&cf), 1);
    ASSERT_EQ(CheckedSend(editor, LX_SETFONTFAMILY, ICONBAR_BOLD | ICONBAR_ITALIC, RGB(0, 0, 0xFF)), 1);
    CheckedSend(editor, LX_SETALIGNMENT, 1, 0);
    CheckedSend(editor, LX_SETSPACING, 2, 0);
    ASSERT_EQ(CheckedSend(editor, LX_GETALIGNMENT, 0, 0) & 0xFF, 1);
    ASSERT_EQ(CheckedSend(editor, LX_GETSPACING, 0, 0) & 0xFF, 2);
    // The faces as the editor reports them (the printer may deliver another).
    CheckedSend(editor, LX_GOTOLINE, 2, 1);
    std::string secondFace = CaretFormat().lf.lfFaceName;
    ASSERT_NE(firstFace, secondFace);

    struct Stop {
        const char* what;
        UINT column, line;
        std::string face;
        const char* size;
        BYTE style;
        BYTE alignment, spacing;
        COLORREF color;
    };
    CheckedSend(editor, LX_GOTOLINE, 0, 0);
    PumpMessages();
    const Stop stops[] = {
        {"into the second paragraph", 2, 1, secondFace, "18", ICONBAR_BOLD | ICONBAR_ITALIC, 1, 2, RGB(0, 0, 0xFF)},
        {"back into the first", 3, 0, firstFace, nullptr, 0, 0, 0, first.color},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.what);
        parent.clear();
        ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, s.column, s.line), 1);
        PumpMessages();
        EXPECT_EQ(Text(NameBox()), s.face);
        if (s.size) EXPECT_EQ(Text(SizeBox()), s.size);
        else {
            char t[16];
            WriteSizeText(first.size, ProfileDecimal(), t, sizeof t);
            EXPECT_EQ(Text(SizeBox()), t);
        }
        EXPECT_EQ(SendMessageA(bar, ICONBARM_GETSTYLE, 0, 0), s.style);
        EXPECT_EQ(SendMessageA(bar, ICONBARM_GETALIGNMENT, 0, 0), s.alignment);
        EXPECT_EQ(SendMessageA(bar, ICONBARM_GETSPACING, 0, 0), s.spacing);
        EXPECT_EQ((COLORREF)SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0), s.color);
        CharFormatRecord shown = Font();
        EXPECT_STREQ(shown.lf.lfFaceName, s.face.c_str());
        // What the buttons look like: sunken where the format has the style.
        Repaint(bar);
        UpdateWindow(Item(ICONBAR_ID_STYLE));
        const COLORREF sunken = RGB(0x80, 0x80, 0x80), raised = kWhitePx;
        EXPECT_EQ(ButtonEdge(ICONBAR_ID_STYLE, 0), (s.style & ICONBAR_BOLD) ? sunken : raised);
        EXPECT_EQ(ButtonEdge(ICONBAR_ID_STYLE, 1), (s.style & ICONBAR_ITALIC) ? sunken : raised);
        EXPECT_EQ(ButtonEdge(ICONBAR_ID_STYLE, 2), raised);
        const int alignButton[4] = {0, 2, 1, 3};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ButtonEdge(ICONBAR_ID_ALIGNMENT, i), i == alignButton[s.alignment] ? sunken : raised) << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ButtonEdge(ICONBAR_ID_SPACING, i), i == s.spacing ? sunken : raised) << i;
        // Following the caret sends the editor nothing back.
        EXPECT_TRUE(BarCodes().empty());
    }
}

// The colour dialog run by the colour button, worked as a person would: a
// click on a colour, then OK or Cancel.
ModalScript::Action ClickColour(COLORREF colour)
{
    return [colour](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
        int index = FindColorItem(list, colour);
        RECT r = {};
        SendMessageA(list, LB_GETITEMRECT, index, (LPARAM)&r);
        PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
}

// The dialog is worked with posted clicks, which need the dialog to keep the
// activation and the capture between press and release; another program that
// activates a window of its own takes them away: runs alone.
TEST_F(IconBarWithEditor, ExclusiveColourDialogColoursTheSelectionUnlessCancelled)
{
    ASSERT_EQ(CheckedSend(editor, LX_GOTOLINE, 0, 1), 1);
    ASSERT_EQ(CheckedSend(editor, LX_SELECTWORD, 0, 0), 1);
    COLORREF before = (COLORREF)SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0);
    {
        ModalScript driver({ClickColour(RGB(0, 0xFF, 0)), [](HWND d) { PostClickItem(d, IDCANCEL); }});
        Click(ICONBAR_ID_COLOR, 0);
        EXPECT_TRUE(driver.allStepsRan());
        EXPECT_FALSE(driver.forcedClose());
        EXPECT_EQ(driver.dialogsSeen(), 1);
    }
    EXPECT_TRUE(BarCodes().empty());
    EXPECT_EQ((COLORREF)SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0), before);
    {
        ModalScript driver({ClickColour(RGB(0, 0, 0xFF)), [](HWND d) { PostClickItem(d, IDOK); }});
        Click(ICONBAR_ID_COLOR, 0);
        EXPECT_TRUE(driver.allStepsRan());
        EXPECT_FALSE(driver.forcedClose());
    }
    EXPECT_EQ(BarCodes(), std::vector<UINT>{ICONBARN_COLOR});
    EXPECT_EQ((COLORREF)SendMessageA(bar, ICONBARM_GETCOLOR, 0, 0), RGB(0, 0, 0xFF));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], 1);
    CheckedSend(editor, LX_GOTOLINE, 2, 1);
    EXPECT_EQ((COLORREF)CheckedSend(editor, LX_GETCOLOR, (WPARAM)-1, 0), RGB(0, 0, 0xFF));
    CheckedSend(editor, LX_GOTOLINE, 2, 2);
    EXPECT_EQ((COLORREF)CheckedSend(editor, LX_GETCOLOR, (WPARAM)-1, 0), before);
}

} // namespace
