// The document-format dialog on an editor with the test printer: it opens
// on the editor's page set-up, rewrites a field in normal form when it
// loses the focus, refuses bad lengths with their message, and applies
// margins, default tab and text size.
#include "tests/tools/tools_fixture.h"
#include "tests/tools/modal_script.h"
#include "tests/common/consistency.h"
#include "tools/docformat_dialog.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include "store/shared_resources.h"
#include <cstdio>
#include <string>

namespace {

// The measurement text of a length: value div 1000, the separator, three digits.
std::string Measure(long value)
{
    char sep[4] = {};
    GetProfileStringA("intl", "sDecimal", ",", sep, sizeof sep);
    char text[32];
    // For -999 to -1 the quotient is 0 and loses its sign, so the minus is added by hand: -250
    // gives "-0,250". For -1500 the quotient -1 already has it. The remainder is taken from the
    // positive value, or a second minus would appear in the fraction.
    snprintf(text, sizeof text, "%s%ld%c%03ld", value < 0 && value > -1000 ? "-" : "", value / 1000, sep[0],
             (value < 0 ? -value : value) % 1000);
    return text;
}

// Gives the string resource itself, so the test compares with what the library holds and not with
// a copied wording. A missing resource gives "".
std::string Text(int id)
{
    char text[256] = {};
    LoadStringA(ghLibInstance, id, text, sizeof text);
    return text;
}

// Each test gets a new editor on a known page. The packed values hold the horizontal part in the
// low word and the vertical part in the high word: left and top in margins, right and bottom in
// rightBottom.
struct DocFormatExclusive : testing::Test {
    ShownParent parent{800, 500};
    HWND editor = nullptr;
    uint32_t page = 0, margins = 0, rightBottom = 0, textSize = 0;
    void SetUp() override
    {
        editor = parent.Child(LX_EDITOR_CLASS, 0, 0, 0, 700, 300, 3232);
        ASSERT_NE(editor, nullptr);
        // The unit comes before any length is set or read; with it 1000 stands for an inch in the
        // values below.
        SendMessageA(editor, LX_SETUNIT, 1000, 0);
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"Texto de prueba\r\nsegunda línea");
        SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
        // The page has to be known before the text size is set, because the text area is worked
        // out from it.
        page = (uint32_t)SendMessageA(editor, LX_GETPAGESIZE, 0, 0);
        ASSERT_GT(LOWORD(page), 0) << "the test printer gives a page";
        // An inch of margin all round.
        SendMessageA(editor, LX_SETMARGINS, 0, MAKELPARAM(1000, 1000));
        // Right and bottom margins are set indirectly here: the page less 1000 for the left and
        // 1000 for the right is the text width, and likewise for the height. The last assertion of
        // SetUp checks that they came out as 1000 each.
        SendMessageA(editor, LX_SETTEXTSIZE, 0, MAKELPARAM(LOWORD(page) - 2000, HIWORD(page) - 2000));
        Read();
        ASSERT_EQ(rightBottom, (uint32_t)MAKELONG(1000, 1000));
    }
    // Takes a snapshot of the editor. The fields do not follow later changes, so a test has to
    // call this again after the dialog before it checks them.
    void Read()
    {
        margins = (uint32_t)SendMessageA(editor, LX_GETMARGINS, 0, 0);
        rightBottom = (uint32_t)SendMessageA(editor, LX_GETRIGHTBOTTOMMARGINS, 0, 0);
        textSize = (uint32_t)SendMessageA(editor, LX_GETTEXTSIZE, 0, 0);
    }
    DocFormatDialogData Record()
    {
        DocFormatDialogData d = {};
        d.editor = editor;
        return d;
    }
};

TEST_F(DocFormatExclusive, OpensOnTheEditorsPageAndAppliesTypedMarginsAndTab)
{
    DocFormatDialogData d = Record();
    // Kept in locals because Read() overwrites the members after the dialog, and these two are
    // needed to work out the expected height.
    const uint32_t top = HIWORD(margins), bottom = HIWORD(rightBottom);
    // The steps are registered before DocFormatDialogBox is called, since that call does not
    // return while the dialog is up. Done() afterwards tells that none was left over.
    ModalScript script;
    script.On("Formato del documento", [&](HWND dlg) {
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_WIDTH), Measure(LOWORD(page)));
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_HEIGHT), Measure(HIWORD(page)));
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_LEFT), Measure(LOWORD(margins)));
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_TOP), Measure(HIWORD(margins)));
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_RIGHT), Measure(LOWORD(rightBottom)));
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_BOTTOM), Measure(HIWORD(rightBottom)));
              EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_TAB),
                        Measure((long)SendMessageA(editor, LX_GETDEFTABWIDTH, 0, 0)));
              TypeInto(dlg, IDC_DOCFORMAT_LEFT, "1.5");
              // The field is rewritten when the focus leaves it, so the result of the Tab is
              // checked in the following step.
              PressKeyIn(dlg, IDC_DOCFORMAT_LEFT, VK_TAB);
          })
        .Then([&](HWND dlg) {
            // Left behind by Tab: the field shows its normal form.
            EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_LEFT), Measure(1500));
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_DOCFORMAT_BOTTOM));
            TypeInto(dlg, IDC_DOCFORMAT_RIGHT, "1");
            // Typed without a digit before the separator; the normal form puts the zero in, as 750
            // thousandths.
            TypeInto(dlg, IDC_DOCFORMAT_TAB, ".75");
            PressKeyIn(dlg, IDC_DOCFORMAT_TAB, VK_TAB);
        })
        .Then([&](HWND dlg) {
            EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_TAB), Measure(750));
            // Tab went on to "Valor de impresora": Aceptar is clicked.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_DOCFORMAT_PRINTER));
            ClickButton(dlg, IDOK);
        });
    EXPECT_EQ(DocFormatDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    Read();
    EXPECT_EQ(LOWORD(margins), 1500);
    EXPECT_EQ(HIWORD(margins), top);
    // The page stays the same, so the width of the text gives way: the page less the new left
    // margin of 1500 and the right one of 1000.
    EXPECT_EQ(LOWORD(textSize), LOWORD(page) - 1500 - 1000);
    EXPECT_EQ(HIWORD(textSize), HIWORD(page) - top - bottom);
    EXPECT_EQ(LOWORD(rightBottom), 1000);
    EXPECT_EQ(SendMessageA(editor, LX_GETDEFTABWIDTH, 0, 0), 750);
    EXPECT_EQ(SendMessageA(editor, LX_GETWORDWRAP, 0, 0), 1) << "word wrap is given back";
    // The lengths come back in the caller's record as well as being applied to the editor.
    EXPECT_EQ(d.left, 1500);
    EXPECT_EQ(d.right, 1000);
    EXPECT_EQ(d.defaultTab, 750);
    std::string why;
    EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
}

TEST_F(DocFormatExclusive, BadLengthsAreRefusedWithTheirMessageAndChangeNothing)
{
    struct Case {
        int field;
        const char* typed;
        int message;
        int focused;  // the field the refusal leaves selected
    } cases[] = {
        {IDC_DOCFORMAT_RIGHT, "9", IDS_DOCFORMAT_NOTEXTAREA, IDC_DOCFORMAT_RIGHT},
        {IDC_DOCFORMAT_BOTTOM, "20", IDS_DOCFORMAT_NOTEXTAREA, IDC_DOCFORMAT_BOTTOM},
        {IDC_DOCFORMAT_WIDTH, "70", IDS_DOCFORMAT_RANGE, IDC_DOCFORMAT_WIDTH},
        {IDC_DOCFORMAT_TOP, "-1", IDS_DOCFORMAT_RANGE, IDC_DOCFORMAT_TOP},
    };
    // Read() replaces the members after each case, so the state from SetUp is kept apart for
    // comparison.
    const uint32_t before[3] = {margins, rightBottom, textSize};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DocFormatDialogData d = Record();
        // Declared outside the steps, because the handle stored by the first step is compared by
        // the two that follow.
        HWND formatDialog = nullptr;
        std::string said;
        ModalScript script;
        script.On("Formato del documento", [&](HWND dlg) {
                  formatDialog = dlg;
                  TypeInto(dlg, c.field, c.typed);
                  // Enter in the field acts as OK and brings up the refusal, so the next step
                  // receives the message box and not the dialog.
                  PressKeyIn(dlg, c.field, VK_RETURN);
              })
            .Then([&](HWND box) {
                // The message box over the dialog, which stays.
                EXPECT_NE(box, formatDialog);
                said = StaticTexts(box);
                PressKey(VK_RETURN);
            })
            .On("Formato del documento", [&](HWND dlg) {
                // The same handle shows that the dialog stayed open behind the message and was not
                // closed and opened again.
                EXPECT_EQ(dlg, formatDialog);
                EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.focused));
                // Escape ends the dialog with 0, after which the editor has to be as it was
                // before.
                PressKey(VK_ESCAPE);
            });
        EXPECT_EQ(DocFormatDialogBox(parent.hwnd(), &d), 0);
        EXPECT_TRUE(script.Done());
        // Looks for the message inside the collected static texts, since those may hold more than
        // the message itself.
        EXPECT_NE(said.find(Text(c.message)), std::string::npos) << said;
        Read();
        EXPECT_EQ(margins, before[0]);
        EXPECT_EQ(rightBottom, before[1]);
        EXPECT_EQ(textSize, before[2]);
    }
}

TEST_F(DocFormatExclusive, PrinterValuesAreThePagesUnprintableEdges)
{
    const uint32_t offset = (uint32_t)SendMessageA(editor, LX_GETPRINTOFFSET, 0, 0);
    const uint32_t area = (uint32_t)SendMessageA(editor, LX_GETPRINTAREA, 0, 0);
    // With an offset of zero the left field would be expected to show 0, which an untouched or
    // cleared value could also give, so the test stops here.
    ASSERT_GT(LOWORD(offset), 0) << "the test printer has a printing offset";
    DocFormatDialogData d = Record();
    ModalScript script;
    script.On("Formato del documento", [](HWND dlg) { ClickButton(dlg, IDC_DOCFORMAT_PRINTER); })
        .Then([&](HWND dlg) {
            EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_LEFT), Measure(LOWORD(offset)));
            EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_TOP), Measure(HIWORD(offset)));
            // What is left of the page after the offset and the printable width. With a page of
            // 8500, an area of 8000 and an offset of 200, the right margin would be 300.
            EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_RIGHT), Measure(LOWORD(page) - LOWORD(area) - LOWORD(offset)));
            EXPECT_EQ(DlgText(dlg, IDC_DOCFORMAT_BOTTOM), Measure(HIWORD(page) - HIWORD(area) - HIWORD(offset)));
            ClickButton(dlg, IDOK);
        });
    EXPECT_EQ(DocFormatDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    Read();
    EXPECT_EQ(LOWORD(margins), LOWORD(offset));
    EXPECT_EQ(HIWORD(margins), HIWORD(offset));
    // The margins are exactly the unprintable edges, so page less left less right gives back the
    // printable width.
    EXPECT_EQ(LOWORD(textSize), LOWORD(area));
    EXPECT_EQ(HIWORD(textSize), HIWORD(area));
}

}  // namespace
