// The paragraph dialog worked by keys and clicks while it runs modally, on a
// recording stand-in editor (what it reads and sends) and on a real editor
// (what the selected paragraphs end up with).
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "store/tab_stops.h"
#include "tests/commands/para_fixture.h"
#include "tests/tools/dialog_fixture.h"
#include "tests/tools/fake_editor.h"
#include "tests/tools/tools_fixture.h"
#include "tools/dialog_common.h"
#include "tools/paragraph_dialog.h"

namespace {

// The helpers down to Marker run inside script steps, on the dialog's own thread. What they read
// is the state at that moment; what they post is handled only after the step has returned, so its
// effect is read in a later step.
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
int BoxCount(HWND d) { return (int)SendDlgItemMessageA(d, IDC_PARA_TABBOX, CB_GETCOUNT, 0, 0); }
// CB_GETLBTEXT takes no buffer size, so the 64 bytes must exceed the longest item. The longest one
// in these tests is "999999,000", 10 characters and the terminator. An index past the end writes
// nothing and gives an empty string.
std::string BoxItem(HWND d, int i) {
    char text[64] = {0};
    SendDlgItemMessageA(d, IDC_PARA_TABBOX, CB_GETLBTEXT, i, (LPARAM)text);
    return text;
}
// GetComboBoxInfo fails unless cbSize is set beforehand. The rest starts at zero, so a failed call
// yields null handles instead of stray ones.
COMBOBOXINFO BoxInfo(HWND d) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    GetComboBoxInfo(GetDlgItem(d, IDC_PARA_TABBOX), &info);
    return info;
}
HWND BoxEdit(HWND d) { return BoxInfo(d).hwndItem; }
// Focus and text into the tab box's edit part.
void PostTypeIntoBox(HWND d, const char* text) {
    // The combo box's edit part is a child window of its own, so the click and the text go to that
    // handle and not to IDC_PARA_TABBOX.
    HWND edit = BoxEdit(d);
    RECT r;
    GetClientRect(edit, &r);
    PostClick(edit, r.right / 2, r.bottom / 2);
    // Selecting everything makes the typed text replace what an earlier step left in the box. The
    // message is posted because a sent one would run at once, ahead of anything still waiting in
    // the queue.
    PostMessageA(edit, EM_SETSEL, 0, -1);
    PostText(edit, text);
}
// A click on an item of the tab box's list part.
void PostClickBoxItem(HWND d, int index) {
    COMBOBOXINFO info = BoxInfo(d);
    RECT r;
    // The rectangle comes back in the client coordinates of the list window, so its centre can be
    // clicked without conversion. The index counts from 0 in the order shown.
    SendMessageA(info.hwndList, LB_GETITEMRECT, index, (LPARAM)&r);
    PostClick(info.hwndList, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// GetFocus is null when no window of this thread has the focus; the key then goes to the dialog
// itself.
void PostTab(HWND d) { PostKey(GetFocus() ? GetFocus() : d, VK_TAB); }

// Positions are in thousandths of what the fields show: Marker(1250, TabLeft) would read "1,250".
// The position member stays 0 and only positionUnits carries a value.
TabMarker Marker(int32_t units, uint8_t kind) { return TabMarker{0, units, kind, 0}; }

}  // namespace

TEST(ParagraphDialogExclusive, OpensWithTheEditorsParagraphFormat) {
    DecimalSeparatorGuard comma(",");
    ShownParent owner;
    FakeEditor editor;
    // Alignment 3 has to come up as Justify and spacing 1 as one and a half, both checked below.
    editor.alignment = 3;
    editor.spacing = 1;
    editor.defTabWidth = 1250;
    // Stops out of order, the first-line indent before the left indent.
    editor.format = {Marker(2000, TabRight), Marker(1750, TabIndentFirst), Marker(500, TabLeft),
                     Marker(1000, TabIndentLeft), Marker(5500, TabIndentRight), Marker(3000, TabCentre)};
    // The record must outlive the call, since the dialog keeps its address as a window property.
    // The table and font members start null and are null again afterwards, which is why later
    // tests can open a second dialog on the same record.
    ParagraphDialogData data = {editor.hwnd(), nullptr, nullptr, {}};
    // The controls are gone once ParagraphDialogBox returns, so the step copies their state in
    // here and the expectations run afterwards.
    struct Seen {
        std::string caption, left, right, first, deftab;
        std::vector<std::string> items;
        bool justify, oneHalf, tabLeft, add, remove, removeAll;
        HANDLE prop;
    } seen = {};
    // The script has to exist before the dialog is opened: the call below returns only when the
    // dialog closes, and until then the steps are the only test code that runs.
    ModalScript driver({[&](HWND d) {
                             char text[64] = {0};
                             GetWindowTextA(d, text, sizeof text);
                             seen.caption = text;
                             seen.left = ItemText(d, IDC_PARA_LEFT);
                             seen.right = ItemText(d, IDC_PARA_RIGHT);
                             seen.first = ItemText(d, IDC_PARA_FIRSTLINE);
                             seen.deftab = ItemText(d, IDC_PARA_DEFTAB);
                             for (int i = 0; i < BoxCount(d); ++i) seen.items.push_back(BoxItem(d, i));
                             seen.justify = Checked(d, IDC_PARA_JUSTIFY);
                             seen.oneHalf = Checked(d, IDC_PARA_ONEHALF);
                             seen.tabLeft = Checked(d, IDC_PARA_TABLEFT);
                             seen.add = Enabled(d, IDC_PARA_ADD);
                             seen.remove = Enabled(d, IDC_PARA_REMOVE);
                             seen.removeAll = Enabled(d, IDC_PARA_REMOVEALL);
                             seen.prop = GetPropA(d, kDialogRecordProp);
                         },
                         [](HWND d) { PostClickItem(d, IDCANCEL); }});
    // The result tells how the dialog ended: 0 for Cancel, 1 for OK.
    EXPECT_EQ(0, ParagraphDialogBox(owner.hwnd(), &data));
    EXPECT_TRUE(driver.allStepsRan());
    EXPECT_FALSE(driver.forcedClose());
    // 0xE1 is the accented a of Windows-1252. The escape ends there because r is no hexadecimal
    // digit.
    EXPECT_EQ("P\xE1rrafo", seen.caption);
    EXPECT_EQ("1,000", seen.left);
    // The marker stands at 5500 and the field shows 500 units, the distance to a text width of
    // 6000.
    EXPECT_EQ("0,500", seen.right) << "text width less the right indent";
    // 1750 - 1000 = 750. The left indent comes after the first-line marker in the list, so the
    // difference can only be formed once the whole list has been read.
    EXPECT_EQ("0,750", seen.first) << "relative to the left indent found later";
    EXPECT_EQ("1,250", seen.deftab);
    // The stops arrive as 2000, 500, 3000 and are shown sorted. The three indent markers of the
    // same list must stay out of the box.
    EXPECT_EQ((std::vector<std::string>{"0,500", "2,000", "3,000"}), seen.items);
    EXPECT_TRUE(seen.justify);
    EXPECT_TRUE(seen.oneHalf);
    EXPECT_TRUE(seen.tabLeft);
    EXPECT_FALSE(seen.add);
    EXPECT_FALSE(seen.remove);
    EXPECT_TRUE(seen.removeAll);
    EXPECT_EQ((HANDLE)&data, seen.prop);
    EXPECT_TRUE(editor.received.empty()) << "Cancel applies nothing";
    // Sets() also records the query for the default tab width, so that message is let through and
    // any other, such as LX_SETALIGNMENT, fails the test.
    for (UINT m : editor.Sets()) EXPECT_TRUE(m == LX_GETDEFTABWIDTH) << std::hex << m;
    EXPECT_EQ(nullptr, data.tabTable) << "freed with the dialog";
    EXPECT_EQ(nullptr, data.controlFont);
}

TEST(ParagraphDialogExclusive, FieldsTakeTheirNormalFormOnLosingTheFocus) {
    DecimalSeparatorGuard comma(",");
    ShownParent owner;
    FakeEditor editor;
    editor.format = {};
    ParagraphDialogData data = {editor.hwnd(), nullptr, nullptr, {}};
    // Typed text, then what the field shows once the focus has moved on.
    struct Case {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {IDC_PARA_LEFT, "1,5", "1,500"},       {IDC_PARA_RIGHT, "a2b", "2,000"},
        {IDC_PARA_FIRSTLINE, "-0,25", "-0,250"}, {IDC_PARA_DEFTAB, "-2", "2,000"},
        {IDC_PARA_LEFT, "0,1234", "0,123"},    {IDC_PARA_RIGHT, "x", "0,000"},
    };
    std::vector<std::string> shown, beforeLeaving;
    std::vector<ModalScript::Action> steps;
    // Each case takes three steps: type, read and leave, read again. The text is compared both
    // before and after the focus moves, which shows that the field is rewritten on leaving and not
    // while typing.
    for (const Case& c : cases) {
        steps.push_back([c](HWND d) { PostTypeInto(d, c.id, c.typed); });
        // The text is read before the Tab is posted, so it is still the raw input. The normal form
        // can be read in the following step at the earliest, when the Tab has been handled.
        steps.push_back([c, &beforeLeaving](HWND d) {
            beforeLeaving.push_back(ItemText(d, c.id));
            PostTab(d);
        });
        steps.push_back([c, &shown](HWND d) { shown.push_back(ItemText(d, c.id)); });
    }
    steps.push_back([](HWND d) { PostClickItem(d, IDCANCEL); });
    ModalScript driver(steps);
    EXPECT_EQ(0, ParagraphDialogBox(owner.hwnd(), &data));
    ASSERT_TRUE(driver.allStepsRan());
    // Both vectors get one entry per case; the loop below indexes them by case number, so a short
    // one must stop the test here.
    ASSERT_EQ(std::size(cases), shown.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].typed, beforeLeaving[i]) << "as typed until the focus leaves";
        // Letters are dropped ("a2b" gives 2,000), digits past the third decimal are cut ("0,1234"
        // gives 0,123) and text without digits counts as 0. The minus sign survives in the
        // first-line field, "-0,25" to -0,250, but not in the default tab width, where "-2"
        // becomes 2,000.
        EXPECT_EQ(cases[i].shown, shown[i]) << cases[i].typed;
    }
}

TEST(ParagraphDialogExclusive, TabStopsAreAddedChangedAndRemovedInTheBox) {
    DecimalSeparatorGuard comma(",");
    ShownParent owner;
    FakeEditor editor;
    editor.wordWrap = 1;
    editor.format = {Marker(1000, TabLeft)};
    ParagraphDialogData data = {editor.hwnd(), nullptr, nullptr, {}};
    struct {
        bool addTyped, removeTyped, addDuplicate, removeDuplicate, removeAllEnabled, tabLeftAfterSelect;
        int countAfterRemoveAll;
        std::vector<std::string> afterAdds, afterRemove;
        std::string selectedText;
    } seen = {};
    ModalScript driver({
        [](HWND d) { PostTypeIntoBox(d, "2,5"); },
        [&](HWND d) {
            // 2,5 is not in the table yet, so it can be added but not removed. For a value already
            // there the two buttons swap, as the later step with "1" shows.
            seen.addTyped = Enabled(d, IDC_PARA_ADD);
            seen.removeTyped = Enabled(d, IDC_PARA_REMOVE);
            // The kind has to be picked before Add is clicked, because the new stop takes the kind
            // checked at that moment.
            PostClickItem(d, IDC_PARA_TABCENTRE);
        },
        [](HWND d) { PostClickItem(d, IDC_PARA_ADD); },
        [](HWND d) { PostTypeIntoBox(d, "0,5"); },
        [](HWND d) { PostClickItem(d, IDC_PARA_TABDECIMAL); },
        [](HWND d) { PostClickItem(d, IDC_PARA_ADD); },
        [](HWND d) { PostTypeIntoBox(d, "1"); },
        [&](HWND d) {
            // 1,000 is in the table already.
            seen.addDuplicate = Enabled(d, IDC_PARA_ADD);
            // "1" was typed without decimals and still matches the stop at 1000: the comparison is
            // by value and not by text.
            seen.removeDuplicate = Enabled(d, IDC_PARA_REMOVE);
            for (int i = 0; i < BoxCount(d); ++i) seen.afterAdds.push_back(BoxItem(d, i));
            // Item 2 is 2,500, although it was the first one added: the box keeps the stops sorted
            // by position.
            PostClickBoxItem(d, 2);
        },
        [&](HWND d) {
            // Selecting 2,500 (centred) shows it and checks its kind.
            seen.selectedText = ItemText(d, IDC_PARA_TABBOX);
            seen.tabLeftAfterSelect = Checked(d, IDC_PARA_TABLEFT);
            // Picking a kind while a stop is selected changes that stop in the table at once. Add
            // is not clicked again, yet the list sent on OK holds a right stop at 2500.
            PostClickItem(d, IDC_PARA_TABRIGHT);  // becomes a right stop
        },
        [](HWND d) { PostClickBoxItem(d, 1); },
        [](HWND d) { PostClickItem(d, IDC_PARA_REMOVE); },  // 1,000 goes
        [&](HWND d) {
            for (int i = 0; i < BoxCount(d); ++i) seen.afterRemove.push_back(BoxItem(d, i));
            PostClickItem(d, IDOK);
        },
    });
    EXPECT_EQ(1, ParagraphDialogBox(owner.hwnd(), &data));
    ASSERT_TRUE(driver.allStepsRan());
    EXPECT_TRUE(seen.addTyped);
    EXPECT_FALSE(seen.removeTyped);
    EXPECT_FALSE(seen.addDuplicate);
    EXPECT_TRUE(seen.removeDuplicate);
    EXPECT_EQ((std::vector<std::string>{"0,500", "1,000", "2,500"}), seen.afterAdds);
    EXPECT_EQ("2,500", seen.selectedText);
    EXPECT_FALSE(seen.tabLeftAfterSelect);
    EXPECT_EQ((std::vector<std::string>{"0,500", "2,500"}), seen.afterRemove);
    // Three indents of 0: the list holds the stops only.
    ASSERT_GE(editor.received.size(), 1u);
    // The editor got one list, for one OK. The stop at 1000 from the opening format is missing
    // since it was removed, and 2500 was added centred and changed later.
    const auto& list = editor.received[0];
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(500, list[0].positionUnits);
    EXPECT_EQ(TabDecimal, list[0].kind);
    EXPECT_EQ(2500, list[1].positionUnits);
    EXPECT_EQ(TabRight, list[1].kind);
    // The dialog hands over positionUnits only and leaves position at 0.
    for (const TabMarker& m : list) EXPECT_EQ(0, m.position);

    // "Eliminar todo" empties the box and the table, and is disabled then.
    ModalScript again({
        [](HWND d) { PostClickItem(d, IDC_PARA_REMOVEALL); },
        [&](HWND d) {
            seen.countAfterRemoveAll = BoxCount(d);
            seen.removeAllEnabled = Enabled(d, IDC_PARA_REMOVEALL);
            PostClickItem(d, IDOK);
        },
    });
    // The format is replaced before the second dialog opens, so it starts with two stops and
    // Remove All has something to remove. What the first run left in the table plays no part.
    editor.format = {Marker(500, TabLeft), Marker(900, TabRight)};
    EXPECT_EQ(1, ParagraphDialogBox(owner.hwnd(), &data));
    EXPECT_EQ(0, seen.countAfterRemoveAll);
    EXPECT_FALSE(seen.removeAllEnabled);
    // The second OK adds a second list, found at index 1. An empty list is still sent; without it
    // the editor would not learn that the stops are gone.
    ASSERT_EQ(2u, editor.received.size());
    EXPECT_TRUE(editor.received[1].empty());
}

TEST(ParagraphDialogExclusive, OkSendsTheSettingsInOrder) {
    DecimalSeparatorGuard comma(",");
    ShownParent owner;
    struct Case {
        const char* what;
        int wordWrap;
        const char* deftab;  // typed, or null to leave it
        // The whole sequence is compared, not just the presence of messages. Word wrap is read and
        // switched off before redrawing stops, and it is restored before the paragraph format goes
        // out. LX_SETDEFTABWIDTH appears only if the width differs from the current one, and
        // LX_RELAYOUT only if, in addition, word wrap was on.
        std::vector<UINT> expected;
    } cases[] = {
        {"same tab width", 1, nullptr,
         {LX_GETDEFTABWIDTH, LX_GETWORDWRAP, LX_SETWORDWRAP, WM_SETREDRAW, LX_GETDEFTABWIDTH, LX_SETALIGNMENT,
          LX_SETSPACING, LX_SETWORDWRAP, LX_SETPARAFORMAT, WM_SETREDRAW}},
        {"new tab width with word wrap", 1, "0,5",
         {LX_GETDEFTABWIDTH, LX_GETWORDWRAP, LX_SETWORDWRAP, WM_SETREDRAW, LX_GETDEFTABWIDTH, LX_SETDEFTABWIDTH,
          LX_SETALIGNMENT, LX_SETSPACING, LX_SETWORDWRAP, LX_SETPARAFORMAT, LX_RELAYOUT, WM_SETREDRAW}},
        {"new tab width without word wrap", 0, "0,5",
         {LX_GETDEFTABWIDTH, LX_GETWORDWRAP, LX_SETWORDWRAP, WM_SETREDRAW, LX_GETDEFTABWIDTH, LX_SETDEFTABWIDTH,
          LX_SETALIGNMENT, LX_SETSPACING, LX_SETWORDWRAP, LX_SETPARAFORMAT, WM_SETREDRAW}},
    };
    for (const Case& c : cases) {
        // A new editor for each case keeps the log and the received lists free of the previous
        // case's messages.
        FakeEditor editor;
        editor.wordWrap = c.wordWrap;
        editor.format = {Marker(0, TabIndentLeft), Marker(0, TabIndentFirst), Marker(6000, TabIndentRight)};
        ParagraphDialogData data = {editor.hwnd(), nullptr, nullptr, {}};
        std::vector<ModalScript::Action> steps;
        if (c.deftab) steps.push_back([&c](HWND d) { PostTypeInto(d, IDC_PARA_DEFTAB, c.deftab); });
        steps.push_back([](HWND d) { PostClickItem(d, IDC_PARA_ALIGNCENTRE); });
        steps.push_back([](HWND d) { PostClickItem(d, IDC_PARA_DOUBLE); });
        // Return goes to the control that has the focus, not to OK itself, so this also shows that
        // the key confirms the dialog from there.
        steps.push_back([](HWND) { PostKey(GetFocus(), VK_RETURN); });
        ModalScript driver(steps);
        EXPECT_EQ(1, ParagraphDialogBox(owner.hwnd(), &data)) << c.what;
        EXPECT_EQ(c.expected, editor.Sets()) << c.what;
        // Centre is sent as alignment 2 and double spacing as 2.
        EXPECT_EQ(2u, editor.Sent(LX_SETALIGNMENT)) << c.what;
        EXPECT_EQ(2u, editor.Sent(LX_SETSPACING)) << c.what;
        // Word wrap goes off first and comes back as it was.
        std::vector<WPARAM> wraps, redraws;
        for (const auto& m : editor.log) {
            if (m.msg == LX_SETWORDWRAP) wraps.push_back(m.wParam);
            if (m.msg == WM_SETREDRAW) redraws.push_back(m.wParam);
        }
        // Exactly two messages are expected, off and then the value read before. With word wrap
        // off at the start that is 0 twice: the restoring message is sent even when it changes
        // nothing.
        EXPECT_EQ((std::vector<WPARAM>{0, (WPARAM)c.wordWrap}), wraps) << c.what;
        EXPECT_EQ((std::vector<WPARAM>{0, 1}), redraws) << c.what;
        if (c.deftab) {
            EXPECT_EQ(500u, editor.Sent(LX_SETDEFTABWIDTH)) << c.what;
        }
        ASSERT_EQ(1u, editor.received.size());
        EXPECT_TRUE(editor.received[0].empty()) << "no indents, no stops: an empty list";
    }
}

TEST(ParagraphDialogExclusive, TheTableHoldsAtMost255Stops) {
    DecimalSeparatorGuard comma(",");
    ShownParent owner;
    for (bool withIndent : {false, true}) {
        FakeEditor editor;
        editor.textWidth = 60000;
        // 252 stops, at 100 to 25200. The three added by typing, at 30000, 31000 and 32000, bring
        // the table to exactly 255.
        for (int i = 0; i < 252; ++i) editor.format.push_back(Marker(100 * (i + 1), TabLeft));
        ParagraphDialogData data = {editor.hwnd(), nullptr, nullptr, {}};
        int countAfter = 0;
        std::vector<ModalScript::Action> steps;
        for (const char* v : {"30", "31", "32"}) {
            steps.push_back([v](HWND d) { PostTypeIntoBox(d, v); });
            steps.push_back([](HWND d) { PostClickItem(d, IDC_PARA_ADD); });
        }
        // A 256th stop: typed and added, but the table is full.
        steps.push_back([](HWND d) { PostTypeIntoBox(d, "33"); });
        steps.push_back([](HWND d) { PostClickItem(d, IDC_PARA_ADD); });
        steps.push_back([&](HWND d) {
            countAfter = BoxCount(d);
            // The count is taken first, while the table is known to be full. The indent is entered
            // only in the second round, so that both rounds differ in this one point.
            if (withIndent) PostTypeInto(d, IDC_PARA_LEFT, "0,5");
        });
        steps.push_back([](HWND d) { PostClickItem(d, IDOK); });
        ModalScript driver(steps);
        EXPECT_EQ(1, ParagraphDialogBox(owner.hwnd(), &data));
        ASSERT_TRUE(driver.allStepsRan());
        EXPECT_EQ(255, countAfter);
        ASSERT_EQ(1u, editor.received.size());
        const auto& list = editor.received[0];
        // The count is sent in one byte, so 255 is the most it can say. With indents the full
        // table would make 255 + 3 = 258 entries, which a byte would show as 2; the list is
        // therefore cut to 255.
        EXPECT_EQ(255, editor.receivedCount[0]) << "the count byte never wraps";
        ASSERT_EQ(255u, list.size());
        if (!withIndent) {
            // The last stop is at 32000, so 33000 was refused and did not push out another.
            EXPECT_EQ(32000, list.back().positionUnits);
            EXPECT_EQ(TabLeft, list[0].kind);
        } else {
            // Three indents and the first 252 stops.
            EXPECT_EQ(TabIndentLeft, list[0].kind);
            // One indent other than 0 is enough for all three to be sent. The first line, 0
            // relative to the left indent, goes out as 500 + 0 = 500, and the right indent of 0 as
            // the text width, 60000. They take three places, so the stops at 30000 to 32000 fall
            // off the end.
            EXPECT_EQ(500, list[0].positionUnits);
            EXPECT_EQ(TabIndentFirst, list[1].kind);
            EXPECT_EQ(500, list[1].positionUnits);
            EXPECT_EQ(TabIndentRight, list[2].kind);
            EXPECT_EQ(60000, list[2].positionUnits);
            EXPECT_EQ(25200, list.back().positionUnits);
        }
    }
}

TEST(ParagraphDialogExclusive, AStopWhoseTextDoesNotFitIsNotAdded) {
    DecimalSeparatorGuard comma(",");
    ShownParent owner;
    FakeEditor editor;
    ParagraphDialogData data = {editor.hwnd(), nullptr, nullptr, {}};
    std::vector<std::string> items;
    ModalScript driver({[](HWND d) { PostTypeIntoBox(d, "9999999"); },  // seven whole digits: 11 characters or more
                         [](HWND d) { PostClickItem(d, IDC_PARA_ADD); },
                         [](HWND d) { PostTypeIntoBox(d, "999999"); },
                         [](HWND d) { PostClickItem(d, IDC_PARA_ADD); },
                         [&](HWND d) {
                             for (int i = 0; i < BoxCount(d); ++i) items.push_back(BoxItem(d, i));
                             PostClickItem(d, IDOK);
                         }});
    EXPECT_EQ(1, ParagraphDialogBox(owner.hwnd(), &data));
    // "999999,000" has 10 characters and fits, while the seven-digit value needs 11. Its units,
    // 999999000, also fit in 32 bits; 9999999000 would not.
    EXPECT_EQ((std::vector<std::string>{"999999,000"}), items);
    ASSERT_EQ(1u, editor.received.size());
    ASSERT_EQ(1u, editor.received[0].size());
    EXPECT_EQ(999999000, editor.received[0][0].positionUnits);
}

// Adds nothing to ParaEditor. Googletest names a suite after its fixture class, so the tests get a
// suite name of their own.
class ParagraphDialogEditor : public ParaEditor {};

TEST_F(ParagraphDialogEditor, ExclusiveAppliesToTheSelectedParagraphs) {
    DecimalSeparatorGuard comma(",");
    // Short paragraphs on a wide text, so that each stays one line.
    SetText("one\r\ntwo\r\nthree");
    WordWrap(true);
    CheckedSend(editor, LX_SETTEXTWIDTH, 8000, 0);
    CheckedSend(editor, LX_RELAYOUT, 0, 0);
    ASSERT_EQ(3u, Lines().size());
    // The right indent is stored as a position from the left, so the expected value below needs
    // the width the editor really has.
    uint32_t width = LOWORD(CheckedSend(editor, LX_GETTEXTSIZE, 0, 0));
    // The selection ends in the second paragraph. The third stays outside and serves as the check
    // that nothing else is changed.
    Select(0, 0, 3, 1);
    ParagraphDialogData data = {editor, nullptr, nullptr, {}};
    ModalScript driver({
        [](HWND d) { PostTypeInto(d, IDC_PARA_LEFT, "0,5"); },
        [](HWND d) { PostTypeInto(d, IDC_PARA_FIRSTLINE, "0,25"); },
        [](HWND d) { PostTypeInto(d, IDC_PARA_RIGHT, "1"); },
        [](HWND d) { PostClickItem(d, IDC_PARA_ALIGNCENTRE); },
        [](HWND d) { PostClickItem(d, IDC_PARA_ONEHALF); },
        [](HWND d) { PostTypeIntoBox(d, "2"); },
        [](HWND d) { PostClickItem(d, IDC_PARA_TABRIGHT); },
        [](HWND d) { PostClickItem(d, IDC_PARA_ADD); },
        [](HWND d) { PostTypeInto(d, IDC_PARA_DEFTAB, "0,75"); },
        [](HWND d) { PostClickItem(d, IDOK); },
    });
    EXPECT_EQ(1, ParagraphDialogBox(parent.hwnd(), &data));
    ASSERT_TRUE(driver.allStepsRan());
    EXPECT_FALSE(driver.forcedClose());
    ASSERT_EQ(3u, Lines().size());
    EXPECT_EQ(750, CheckedSend(editor, LX_GETDEFTABWIDTH, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETWORDWRAP, 0, 0)) << "word wrap restored";
    // Returns the positions of all markers of one kind, so that a comparison with a one-element
    // vector fails on a wrong value as well as on a missing or doubled marker.
    auto units = [](const std::vector<TabMarker>& f, uint8_t kind) {
        std::vector<int32_t> out;
        for (const TabMarker& m : f)
            if (m.kind == kind) out.push_back(m.positionUnits);
        return out;
    };
    for (uint32_t line : {0u, 1u}) {
        // FormatAt has to come before the alignment and spacing queries: these name no line and
        // answer for the place it has moved to. That is how the same query gives 2 here and 0
        // after FormatAt(2).
        auto f = FormatAt(line);
        EXPECT_EQ(std::vector<int32_t>{500}, units(f, TabIndentLeft)) << line;
        // The first line is stored from the edge of the text and not from the left indent: 500 +
        // 250 = 750.
        EXPECT_EQ(std::vector<int32_t>{750}, units(f, TabIndentFirst)) << line;
        EXPECT_EQ(std::vector<int32_t>{(int32_t)width - 1000}, units(f, TabIndentRight)) << line;
        EXPECT_EQ(std::vector<int32_t>{2000}, units(f, TabRight)) << line;
        EXPECT_EQ(2, CheckedSend(editor, LX_GETALIGNMENT, 0, 0)) << line;
        EXPECT_EQ(1, CheckedSend(editor, LX_GETSPACING, 0, 0)) << line;
    }
    auto third = FormatAt(2);
    EXPECT_TRUE(units(third, TabRight).empty()) << "the third paragraph was not selected";
    EXPECT_EQ(std::vector<int32_t>{0}, units(third, TabIndentLeft));
    EXPECT_EQ(0, CheckedSend(editor, LX_GETALIGNMENT, 0, 0));

    // Opened again on the first paragraph, the dialog shows what was applied.
    Goto(0, 0);
    std::string left, first, right;
    bool centred = false;
    std::vector<std::string> items;
    ModalScript again({[&](HWND d) {
        left = ItemText(d, IDC_PARA_LEFT);
        first = ItemText(d, IDC_PARA_FIRSTLINE);
        right = ItemText(d, IDC_PARA_RIGHT);
        centred = Checked(d, IDC_PARA_ALIGNCENTRE);
        for (int i = 0; i < BoxCount(d); ++i) items.push_back(BoxItem(d, i));
        PostClickItem(d, IDCANCEL);
    }});
    // Cancel this time, so opening the dialog only reads back and the applied format stays as it
    // is.
    EXPECT_EQ(0, ParagraphDialogBox(parent.hwnd(), &data));
    EXPECT_EQ("0,500", left);
    EXPECT_EQ("0,250", first);
    EXPECT_EQ("1,000", right);
    EXPECT_TRUE(centred);
    EXPECT_EQ(std::vector<std::string>{"2,000"}, items);
}
