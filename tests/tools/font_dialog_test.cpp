// The font dialog worked by keys and clicks while it runs modally, on the
// test prefix's printer fonts (the face list is read from the printer, never
// written into the test).
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "tests/tools/dialog_fixture.h"
#include "tests/tools/tools_fixture.h"
#include "tools/dialog_common.h"
#include "tools/font_dialog.h"

namespace {

// Works the font dialog and compares it with the printer itself: ReadPrinterFaces gathers the
// faces and resolution the dialog should arrive at, Record makes the record to open on, and the
// driver's steps run while FontDialogBox blocks. The helpers named Post queue their input, so it
// is handled after the step returns; that is why one step acts and a later one looks. Values seen
// in the steps go into locals and are checked once the dialog has closed. Sizes in the record are
// quarter points: 48 is 12 points.
struct PrinterFaces {
    std::vector<std::string> names;  // sorted as the dialog sorts them
    int dpi = 0;
};

// An enumeration callback: p carries the list to fill, and a return of 1 asks for the next font. A
// name already in the list is skipped, as the dialog should show each face once.
int CALLBACK CollectFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM p) {
    auto names = (std::vector<std::string>*)p;
    if (std::find(names->begin(), names->end(), lf->lfFaceName) == names->end()) names->push_back(lf->lfFaceName);
    return 1;
}

// Without a printer the list stays empty and dpi 0; the tests assert on the list first, so they
// stop there instead of indexing into it.
PrinterFaces ReadPrinterFaces() {
    PrinterFaces out;
    HDC ic = CreateProfilePrinterIC();
    if (!ic) return out;
    EnumFontsA(ic, nullptr, CollectFace, (LPARAM)&out.names);
    // lstrcmpA orders by the user's locale, not by byte value as std::string does. The tests rely
    // on the order: names[0] must be the dialog's first face and the last name its last item.
    std::sort(out.names.begin(), out.names.end(),
              [](const std::string& a, const std::string& b) { return lstrcmpA(a.c_str(), b.c_str()) < 0; });
    out.dpi = GetDeviceCaps(ic, LOGPIXELSY);
    DeleteDC(ic);
    return out;
}

// Quarter points to printer pixels, rounded: points are quarters / 4, and an inch has 72. The
// factor 10 keeps one decimal for the rounding. At 300 dpi 46 quarters (11.5 points) give 479, + 5
// is 484, / 10 is 48; 50 quarters give 520, 525 and 52.
int32_t HeightAt(int32_t quarters, int32_t dpi) { return (quarters * dpi * 10 / 4 / 72 + 5) / 10; }

// The character height of the face at that cell height on the printer.
int32_t PrinterCharHeight(const LOGFONTA& base, int32_t cell) {
    HDC ic = CreateProfilePrinterIC();
    LOGFONTA lf = base;
    // A positive height asks for a cell height. The result is the cell without its internal
    // leading, negated, which is how a LOGFONT states a character height.
    lf.lfHeight = cell;
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(ic, f);
    TEXTMETRICA tm;
    GetTextMetricsA(ic, &tm);
    // A font must be out of the context before it can be deleted.
    SelectObject(ic, old);
    DeleteObject(f);
    DeleteDC(ic);
    return -(tm.tmHeight - tm.tmInternalLeading);
}

FontDialogData Record(const std::string& face, uint16_t quarters, COLORREF color) {
    FontDialogData d;
    // Zeroes the padding too, since a test compares the whole format with memcmp.
    memset(&d, 0, sizeof d);
    d.format.size = quarters;
    lstrcpynA(d.format.lf.lfFaceName, face.c_str(), LF_FACESIZE);
    d.format.lf.lfHeight = 50;
    d.format.lf.lfWeight = FW_NORMAL;
    d.format.color = color;
    return d;
}

std::string BoxText(HWND d, int id) { return ItemText(d, id); }
int BoxSel(HWND d, int id) { return (int)SendDlgItemMessageA(d, id, CB_GETCURSEL, 0, 0); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// A combo box's edit and list are not items of the dialog; this call gives their handles, and it
// needs cbSize set first.
COMBOBOXINFO Info(HWND d, int id) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(GetDlgItem(d, id), &info);
    return info;
}
void PostTypeIntoCombo(HWND d, int id, const char* text) {
    HWND edit = Info(d, id).hwndItem;
    RECT r;
    GetClientRect(edit, &r);
    PostClick(edit, r.right / 2, r.bottom / 2);
    // Posted, not sent: a sent message would run before the queued click, and the click would then
    // clear the selection. In this order the typed text replaces the old.
    PostMessageA(edit, EM_SETSEL, 0, -1);
    PostText(edit, text);
}
void PostClickComboItem(HWND d, int id, int index) {
    HWND list = Info(d, id).hwndList;
    // Scrolls the item into view first, as a click can hit just what is visible; the rectangle
    // asked for next follows the new scroll position.
    SendMessageA(list, LB_SETTOPINDEX, index, 0);
    RECT r;
    SendMessageA(list, LB_GETITEMRECT, index, (LPARAM)&r);
    PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
void PostClickListItem(HWND d, int id, int index) {
    HWND list = GetDlgItem(d, id);
    RECT r;
    // Does no scrolling, so the item must already be visible.
    SendMessageA(list, LB_GETITEMRECT, index, (LPARAM)&r);
    PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Pixels of the sample's inside in a colour.
int SamplePixels(HWND d, COLORREF color) {
    HWND s = GetDlgItem(d, IDC_FONT_SAMPLE);
    RECT r;
    GetClientRect(s, &r);
    int n = 0;
    // Leaves out the one-pixel frame and counts exact matches. Smoothed edges of letters have
    // other colours and are not counted, so the tests ask for a minimum.
    for (COLORREF c : Pixels(s, RECT{1, 1, r.right - 1, r.bottom - 1}))
        if (c == color) ++n;
    return n;
}

}  // namespace

TEST(FontDialogExclusive, OpensOnTheRecordsFormat) {
    DecimalSeparatorGuard comma(",");
    PrinterFaces faces = ReadPrinterFaces();
    ASSERT_GE(faces.names.size(), 2u) << "the test printer lists fonts";
    // Taken from the middle, which with two or more faces is not the first one, so a dialog that
    // fell back to the first would be noticed.
    const std::string face = faces.names[faces.names.size() / 2];
    ShownParent owner;
    // COLORREF keeps red in the low byte, so 0xFF0000 is blue.
    FontDialogData data = Record(face, 48, 0xFF0000);
    data.format.lf.lfWeight = FW_BOLD;
    data.format.lf.lfItalic = 1;
    data.format.lf.lfStrikeOut = 1;
    const FontDialogData before = data;
    struct {
        std::string caption, name, nameItem, size, sizeItem;
        int faceCount;
        bool bold, italic, underline, strike, screen;
        int color;
        int bluePixels, whitePixels;
        COLORREF frame;
    } seen = {};
    ModalScript driver({[&](HWND d) {
                             char text[64] = {0};
                             GetWindowTextA(d, text, sizeof text);
                             seen.caption = text;
                             seen.name = BoxText(d, IDC_FONT_NAME);
                             char item[64] = {0};
                             SendDlgItemMessageA(d, IDC_FONT_NAME, CB_GETLBTEXT, BoxSel(d, IDC_FONT_NAME), (LPARAM)item);
                             seen.nameItem = item;
                             seen.faceCount = (int)SendDlgItemMessageA(d, IDC_FONT_NAME, CB_GETCOUNT, 0, 0);
                             seen.size = BoxText(d, IDC_FONT_SIZE);
                             // CB_GETLBTEXT leaves the buffer alone when nothing is selected;
                             // cleared, it cannot pass on the face name read before.
                             item[0] = 0;
                             SendDlgItemMessageA(d, IDC_FONT_SIZE, CB_GETLBTEXT, BoxSel(d, IDC_FONT_SIZE), (LPARAM)item);
                             seen.sizeItem = item;
                             seen.bold = Checked(d, IDC_FONT_BOLD);
                             seen.italic = Checked(d, IDC_FONT_ITALIC);
                             seen.underline = Checked(d, IDC_FONT_UNDERLINE);
                             seen.strike = Checked(d, IDC_FONT_STRIKE);
                             seen.screen = Checked(d, IDC_FONT_SCREEN);
                             seen.color = (int)SendDlgItemMessageA(d, IDC_FONT_COLOR, LB_GETCURSEL, 0, 0);
                             seen.bluePixels = SamplePixels(d, RGB(0, 0, 0xFF));
                             seen.whitePixels = SamplePixels(d, kWhitePx);
                             seen.frame = PixelAt(GetDlgItem(d, IDC_FONT_SAMPLE), 0, 0);
                         },
                         [](HWND d) { PostClickItem(d, IDCANCEL); }});
    EXPECT_EQ(0, FontDialogBox(owner.hwnd(), &data));
    EXPECT_TRUE(driver.allStepsRan());
    EXPECT_FALSE(driver.forcedClose());
    EXPECT_EQ("Reemplazar fuente", seen.caption);
    EXPECT_EQ(face, seen.name);
    EXPECT_EQ(face, seen.nameItem);
    EXPECT_EQ((int)faces.names.size(), seen.faceCount) << "the printer's faces, each once";
    EXPECT_EQ("12", seen.size);
    EXPECT_EQ("12", seen.sizeItem);
    EXPECT_TRUE(seen.bold);
    EXPECT_TRUE(seen.italic);
    EXPECT_FALSE(seen.underline);
    EXPECT_TRUE(seen.strike);
    EXPECT_FALSE(seen.screen);
    EXPECT_EQ(8, seen.color) << "0xFF0000 is the ninth colour";
    EXPECT_GT(seen.bluePixels, 20) << "the sample is drawn in the record's colour";
    EXPECT_GT(seen.whitePixels, seen.bluePixels) << "on white";
    EXPECT_EQ(kBlackPx, seen.frame);
    // The format alone is compared; other fields, such as fontLists, are the dialog's to use while
    // it runs.
    EXPECT_EQ(0, memcmp(&before.format, &data.format, sizeof data.format)) << "nothing was changed";
    EXPECT_EQ(nullptr, data.fontLists) << "freed with the dialog";
}

TEST(FontDialogExclusive, ARecordWithoutSizeOpensOnTheFirstFaceItsFirstSizeAndBlack) {
    DecimalSeparatorGuard comma(",");
    PrinterFaces faces = ReadPrinterFaces();
    ASSERT_FALSE(faces.names.empty());
    ShownParent owner;
    // Green goes in, so the black that comes out shows that with size 0 the record's colour is not
    // used.
    FontDialogData data = Record("", 0, 0x00FF00);
    std::string size, name;
    // LB_GETCURSEL gives -1 for no selection, so -2 would mean that the step did not run.
    int color = -2;
    ModalScript driver({[&](HWND d) {
                             size = BoxText(d, IDC_FONT_SIZE);
                             name = BoxText(d, IDC_FONT_NAME);
                             color = (int)SendDlgItemMessageA(d, IDC_FONT_COLOR, LB_GETCURSEL, 0, 0);
                         },
                         [](HWND d) { PostKey(GetDlgItem(d, IDCANCEL), VK_ESCAPE); }});
    EXPECT_EQ(0, FontDialogBox(owner.hwnd(), &data));
    EXPECT_EQ(faces.names[0], name);
    EXPECT_EQ("8", size);
    EXPECT_EQ(15, color);
    // Cancel leaves the edited format in the record.
    EXPECT_EQ(32, data.format.size);
    EXPECT_EQ(faces.names[0], data.format.lf.lfFaceName);
    EXPECT_EQ(HeightAt(32, faces.dpi), data.format.lf.lfHeight);
    EXPECT_EQ(0u, data.format.color);
}

TEST(FontDialogExclusive, EditedByClicksAndTypedSizes) {
    DecimalSeparatorGuard comma(",");
    PrinterFaces faces = ReadPrinterFaces();
    ASSERT_GE(faces.names.size(), 2u);
    const std::string face = faces.names[0], other = faces.names[faces.names.size() - 1];
    ShownParent owner;
    FontDialogData data = Record(face, 40, 0x000000);
    struct Snapshot {
        uint16_t size;
        LONG height, weight;
        BYTE italic;
        COLORREF color;
        std::string sizeText;
        int greenPixels;
    };
    std::vector<Snapshot> seen;
    std::string typedName;
    int typedSelection = -2;
    // Reads the record while the dialog is still open: the edits are expected in it at once, not
    // just after OK.
    auto snap = [&](HWND d) {
        seen.push_back({data.format.size, data.format.lf.lfHeight, data.format.lf.lfWeight,
                        data.format.lf.lfItalic, data.format.color, BoxText(d, IDC_FONT_SIZE),
                        SamplePixels(d, RGB(0, 0xFF, 0))});
    };
    ModalScript driver({
        [](HWND d) { PostClickItem(d, IDC_FONT_BOLD); },
        [](HWND d) { PostClickItem(d, IDC_FONT_ITALIC); },
        [](HWND d) { PostClickListItem(d, IDC_FONT_COLOR, 4); },
        snap,                                                           // 0: bold, italic, green
        [](HWND d) { PostTypeIntoCombo(d, IDC_FONT_SIZE, "12,5"); },
        [](HWND) { PostKey(GetFocus(), VK_TAB); },
        snap,                                                           // 1: 12,5 taken, normal form
        [](HWND d) { PostTypeIntoCombo(d, IDC_FONT_SIZE, "127"); },
        snap,                                                           // 2: 127 refused
        [](HWND d) { PostTypeIntoCombo(d, IDC_FONT_SIZE, "14"); },
        snap,                                                           // 3: a listed size
        [](HWND d) { PostClickItem(d, IDC_FONT_BOLD); },
        snap,                                                           // 4: bold off again
        [](HWND d) { PostTypeIntoCombo(d, IDC_FONT_NAME, "No Such Face Here"); },
        [&](HWND d) {
            typedName = data.format.lf.lfFaceName;
            typedSelection = BoxSel(d, IDC_FONT_NAME);
            PostClickComboItem(d, IDC_FONT_NAME, (int)faces.names.size() - 1);
        },
        [](HWND d) { PostClickItem(d, IDOK); },
    });
    EXPECT_EQ(1, FontDialogBox(owner.hwnd(), &data));
    ASSERT_TRUE(driver.allStepsRan());
    ASSERT_EQ(5u, seen.size());
    EXPECT_EQ(FW_BOLD, seen[0].weight);
    EXPECT_EQ(1, seen[0].italic);
    EXPECT_EQ(0x00FF00u, seen[0].color);
    EXPECT_GT(seen[0].greenPixels, 20) << "the sample follows the colour";
    EXPECT_EQ(50, seen[1].size);
    EXPECT_EQ("12,50", seen[1].sizeText) << "normal form when the focus left";
    // Rebuilds the font as it was at snapshot 1. The final record has the other face and bold off,
    // so the face and weight are put back before the printer is asked.
    LOGFONTA lf = data.format.lf;
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    // The typed 12,5 is stored as a negative character height, while the listed 14 further down
    // gives the cell height of HeightAt as it is.
    EXPECT_EQ(PrinterCharHeight(lf, HeightAt(50, faces.dpi)), seen[1].height);
    // Each keystroke is an edit change: "12" was taken on the way, 127 points is refused.
    EXPECT_EQ(48, seen[2].size);
    // The refused text stays in the box, while the record keeps the last size accepted, 12 points.
    EXPECT_EQ("127", seen[2].sizeText);
    EXPECT_EQ(56, seen[3].size);
    EXPECT_EQ(HeightAt(56, faces.dpi), seen[3].height);
    EXPECT_EQ(FW_NORMAL, seen[4].weight);
    EXPECT_EQ("No Such Face Here", typedName) << "a typed name goes into the record";
    EXPECT_EQ(-1, typedSelection) << "and selects no face";
    // The other face took the listed size with it.
    EXPECT_EQ(other, data.format.lf.lfFaceName);
    EXPECT_EQ(56, data.format.size);
    EXPECT_EQ(1, data.format.lf.lfItalic);
    EXPECT_EQ(0x00FF00u, data.format.color);
    EXPECT_EQ(0u, data.screenFont) << "a printer face";
}

TEST(FontDialogExclusive, ScreenFontsOptionIsToggledAndReturned) {
    DecimalSeparatorGuard comma(",");
    PrinterFaces faces = ReadPrinterFaces();
    ASSERT_FALSE(faces.names.empty());
    const std::string face = faces.names[faces.names.size() / 2];
    ShownParent owner;
    // 12 points go in; after the switch to screen fonts 32 quarters, 8 points, come out, while the
    // face must stay.
    FontDialogData data = Record(face, 48, 0);
    bool checked = false;
    std::string name;
    ModalScript driver({[](HWND d) { PostClickItem(d, IDC_FONT_SCREEN); },
                         [&](HWND d) {
                             checked = Checked(d, IDC_FONT_SCREEN);
                             name = BoxText(d, IDC_FONT_NAME);
                             PostClickItem(d, IDOK);
                         }});
    EXPECT_EQ(1, FontDialogBox(owner.hwnd(), &data));
    EXPECT_TRUE(checked);
    // The record went in with this field zero, so the 1 comes from the check box.
    EXPECT_EQ(1u, data.screenFonts);
    EXPECT_EQ(face, name) << "the typed face is kept when listed";
    EXPECT_EQ(face, data.format.lf.lfFaceName);
    EXPECT_EQ(32, data.format.size) << "the first size applied";
}
