// The find, find-and-replace and replace-query dialogs, driven as a person
// would: typed texts, clicked check boxes and radios, Enter, and the query
// answered occurrence by occurrence, with the editor's text read back.
#include "tests/tools/tools_fixture.h"
#include "tests/tools/modal_script.h"
#include "tests/common/consistency.h"
#include "tools/find_dialog.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include <cstring>
#include <string>

namespace {

// Drives the three dialogs with the FindDialogData record carrying texts and flags between the
// calls: Record fills it, a dialog edits it, LX_FIND searches with it, and the replace query goes
// on from the occurrence that search found. So in the query tests the first find must succeed
// before the query is opened. The scripts are queued ahead of each dialog call, because the call
// blocks. The fixture adds a real editor for the query, and the last test puts its own window
// procedure in front of that editor.
FindDialogData Record(const char* find, const char* replace, uint16_t flags)
{
    FindDialogData d;
    memset(&d, 0, sizeof d);
    strcpy(d.findText, find);
    strcpy(d.replaceText, replace);
    d.flags = flags;
    return d;
}

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

TEST(FindDialogExclusive, OpensOnTheRecordAndReturnsWhatWasTypedAndClicked)
{
    ShownParent parent;
    // 0x02 is ignoring case and 0x10 searching backwards, as the controls checked below show; 0x04
    // is whole words and 0x08 from the caret.
    FindDialogData d = Record("alfa", "sin uso", 0x02 | 0x10);
    ModalScript script;
    script.On("Buscar", [](HWND dlg) {
              EXPECT_EQ(DlgText(dlg, IDC_FIND_TEXT), "alfa");
              DWORD from = 0, to = 0;
              SendDlgItemMessageA(dlg, IDC_FIND_TEXT, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
              EXPECT_EQ(from, 0u);
              EXPECT_EQ(to, 4u);
              EXPECT_TRUE(Checked(dlg, IDC_FIND_NOCASE));
              EXPECT_FALSE(Checked(dlg, IDC_FIND_WHOLEWORD));
              EXPECT_FALSE(Checked(dlg, IDC_FIND_FROMCARET));
              EXPECT_TRUE(Checked(dlg, IDC_FIND_BACKWARD));
              EXPECT_FALSE(Checked(dlg, IDC_FIND_FORWARD));
              EXPECT_TRUE(Enabled(dlg, IDOK));
              // The replace dialog's controls are not in this one.
              EXPECT_EQ(GetDlgItem(dlg, IDC_FIND_REPLACETEXT), nullptr);
              TypeInto(dlg, IDC_FIND_TEXT, "");
          })
        .Then([](HWND dlg) {
            // Nothing to find: "&Buscar" is disabled, and Enter does nothing.
            EXPECT_FALSE(Enabled(dlg, IDOK));
            PressKey(VK_RETURN);
        })
        .Then([](HWND dlg) {
            EXPECT_TRUE(IsWindow(dlg));
            TypeInto(dlg, IDC_FIND_TEXT, "beta");
            ClickButton(dlg, IDC_FIND_WHOLEWORD);
            ClickButton(dlg, IDC_FIND_NOCASE);
            ClickButton(dlg, IDC_FIND_FROMCARET);
            ClickButton(dlg, IDC_FIND_FORWARD);
        })
        .Then([](HWND dlg) {
            EXPECT_TRUE(Enabled(dlg, IDOK));
            FocusControl(dlg, IDC_FIND_TEXT);
            PressKey(VK_RETURN);
        });
    EXPECT_EQ(FindDialogBox(parent.hwnd(), &d), FindDlgFind);
    EXPECT_TRUE(script.Done());
    EXPECT_STREQ(d.findText, "beta");
    EXPECT_STREQ(d.replaceText, "sin uso");  // find mode leaves the replacement alone
    // Ignoring case and backwards were switched off, whole words and from the caret on: 0x04 |
    // 0x08. The dialog adds 0x20 itself on a find.
    EXPECT_EQ(d.flags, 0x04 | 0x08 | 0x20);
    EXPECT_EQ(d.mode, 0u);
}

TEST(FindDialogExclusive, ReplaceModeReturnsFindOrReplaceAllAndCancelKeepsTheTexts)
{
    // What each button must leave in the record. Find and Replace all take the typed texts, but
    // 0x20 comes with Find alone; Cancel drops the texts, though the steps type "uno" in that case
    // too.
    struct Case {
        int button;
        int result;
        const char* find;
        const char* replace;
        uint16_t flags;
    } cases[] = {
        {IDOK, FindDlgFind, "uno", "UNO", 0x20},
        {IDC_FIND_REPLACEALL, FindDlgReplaceAll, "uno", "UNO", 0},
        {IDCANCEL, FindDlgCancel, "viejo", "nuevo", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ShownParent parent;
        FindDialogData d = Record("viejo", "nuevo", 0);
        ModalScript script;
        script.On("Buscar y reemplazar", [](HWND dlg) {
                  EXPECT_EQ(DlgText(dlg, IDC_FIND_TEXT), "viejo");
                  EXPECT_EQ(DlgText(dlg, IDC_FIND_REPLACETEXT), "nuevo");
                  EXPECT_TRUE(Checked(dlg, IDC_FIND_FORWARD));
                  TypeInto(dlg, IDC_FIND_TEXT, "");
              })
            .Then([](HWND dlg) {
                EXPECT_FALSE(Enabled(dlg, IDOK));
                EXPECT_FALSE(Enabled(dlg, IDC_FIND_REPLACEALL));
                TypeInto(dlg, IDC_FIND_TEXT, "uno");
                TypeInto(dlg, IDC_FIND_REPLACETEXT, "UNO");
            })
            .Then([c](HWND dlg) {
                EXPECT_TRUE(Enabled(dlg, IDC_FIND_REPLACEALL));
                ClickButton(dlg, c.button);
            });
        EXPECT_EQ(ReplaceDialogBox(parent.hwnd(), &d), c.result);
        EXPECT_TRUE(script.Done());
        EXPECT_STREQ(d.findText, c.find);
        EXPECT_STREQ(d.replaceText, c.replace);
        EXPECT_EQ(d.flags, c.flags);
        // 1 marks the replace dialog on every way out, Cancel included; the find dialog leaves 0.
        EXPECT_EQ(d.mode, 1u);
    }
}

TEST(FindDialogExclusive, AnUnterminatedRecordTextOpensCutTo127Characters)
{
    ShownParent parent;
    FindDialogData d = Record("", "", 0);
    // Fills the last byte as well, so the text has no terminating zero for the dialog to stop at.
    memset(d.findText, 'x', sizeof d.findText);
    memset(d.replaceText, 'y', sizeof d.replaceText);
    ModalScript script;
    script.Then([](HWND dlg) {
        EXPECT_EQ(DlgText(dlg, IDC_FIND_TEXT), std::string(127, 'x'));
        EXPECT_EQ(DlgText(dlg, IDC_FIND_REPLACETEXT), std::string(127, 'y'));
        // The edit takes no 128th character.
        TypeInto(dlg, IDC_FIND_TEXT, "");
    });
    script.Then([](HWND dlg) {
        // Three characters too many: 130 are typed and the 127 that fit come back.
        std::string typed(130, 'z');
        TypeInto(dlg, IDC_FIND_TEXT, typed.c_str());
    });
    script.Then([](HWND dlg) { ClickButton(dlg, IDOK); });
    EXPECT_EQ(ReplaceDialogBox(parent.hwnd(), &d), FindDlgFind);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(std::string(d.findText), std::string(127, 'z'));
    // The text that was not edited comes back cut and terminated too.
    EXPECT_EQ(std::string(d.replaceText), std::string(127, 'y'));
}

// ---- The replace query on a real editor.

struct QueryExclusive : testing::Test {
    ShownParent parent{800, 400};
    HWND editor = nullptr;
    void SetUp() override
    {
        editor = parent.Child(LX_EDITOR_CLASS, 0, 0, 0, 700, 300, 3232);
        // A fatal failure in SetUp skips the test body, so the tests can use the handle unchecked.
        ASSERT_NE(editor, nullptr);
    }
    // Replaces the whole text and then moves the caret, so each round of a loop starts from the
    // same state on the one editor.
    void Load(const char* text)
    {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text);
        SendMessageA(editor, LX_GOTOLINE, 0, 0);
    }
    std::string Text()
    {
        char buffer[1024] = {};
        SendMessageA(editor, WM_GETTEXT, sizeof buffer, (LPARAM)buffer);
        return buffer;
    }
};

TEST_F(QueryExclusive, EachOccurrenceIsReplacedOrSkippedAsAnswered)
{
    // Replace all ends the questions: after skip and replace all, the first "uno" stays and the
    // other two change without being asked about. Backwards the occurrences come in the opposite
    // order, with the same text at the end.
    struct Case {
        const char* name;
        std::vector<int> answers;  // the query's buttons, one per occurrence
        uint16_t flags;            // the search that found the first occurrence
        const char* expected;
    } cases[] = {
        {"replace, skip, replace", {IDC_QUERY_REPLACE, IDC_QUERY_SKIP, IDC_QUERY_REPLACE}, 0x20,
         "ONE dos uno tres ONE\r\nfin"},
        {"skip, then all the rest", {IDC_QUERY_SKIP, IDC_QUERY_REPLACEALL}, 0x20, "uno dos ONE tres ONE\r\nfin"},
        {"all at once", {IDC_QUERY_REPLACEALL}, 0x20, "ONE dos ONE tres ONE\r\nfin"},
        {"cancel at the first", {IDCANCEL}, 0x20, "uno dos uno tres uno\r\nfin"},
        {"backwards from the end, each replaced",
         {IDC_QUERY_REPLACE, IDC_QUERY_REPLACE, IDC_QUERY_REPLACE}, 0x20 | 0x10, "ONE dos ONE tres ONE\r\nfin"},
        {"backwards, all", {IDC_QUERY_REPLACEALL}, 0x20 | 0x10, "ONE dos ONE tres ONE\r\nfin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("uno dos uno tres uno\r\nfin");
        FindDialogData d = Record("uno", "ONE", c.flags);
        d.editor = editor;
        // The client finds the first occurrence, then asks about it.
        ASSERT_EQ(CheckedSend(editor, LX_FIND, d.flags, (LPARAM)d.findText), 1);
        ModalScript script;
        size_t answered = 0;
        // One query is queued per answer. The button is captured by value, since the loop variable
        // is gone when the dialog runs; the counter by reference, so that it can be compared with
        // the number of answers afterwards.
        for (int button : c.answers)
            script.On("Reemplazar", [&answered, button](HWND dlg) {
                EXPECT_EQ(DlgText(dlg, IDC_QUERY_FINDTEXT), "uno");
                EXPECT_EQ(DlgText(dlg, IDC_QUERY_REPLACETEXT), "ONE");
                ++answered;
                ClickButton(dlg, button);
            });
        EXPECT_EQ(ReplaceQueryDialogBox(parent.hwnd(), &d), 0);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(answered, c.answers.size());
        EXPECT_EQ(Text(), c.expected);
        // Every ending gives the record its own flags back, confirmed.
        EXPECT_EQ(d.flags, c.flags | 0x20);
        // savedFlags must hold the flags the query was opened with: 0x20, or 0x30 for the backward
        // cases.
        EXPECT_EQ(d.savedFlags, c.flags);
        std::string why;
        EXPECT_TRUE(CheckEditorConsistency(editor, &why)) << why;
    }
}

TEST_F(QueryExclusive, AReplacementHoldingThePatternIsNotFoundAgain)
{
    // Forwards the search goes on after the replacement, backwards before
    // it: either way each occurrence is replaced once.
    for (uint16_t flags : {(uint16_t)0x20, (uint16_t)0x30}) {
        SCOPED_TRACE(flags);
        Load("ab ab\r\nab");
        FindDialogData d = Record("ab", "abab", flags);
        d.editor = editor;
        ASSERT_EQ(SendMessageA(editor, LX_FIND, d.flags, (LPARAM)d.findText), 1);
        ModalScript script;
        script.On("Reemplazar", [](HWND dlg) { ClickButton(dlg, IDC_QUERY_REPLACEALL); });
        ReplaceQueryDialogBox(parent.hwnd(), &d);
        EXPECT_TRUE(script.Done());
        // Each "ab" has grown to "abab" exactly once. A search that went on inside a replacement
        // would find its "ab" again and not come to an end.
        EXPECT_EQ(Text(), "abab abab\r\nabab");
    }
}

TEST_F(QueryExclusive, TheWholeRoundFromTheReplaceDialogReplacesEveryOccurrence)
{
    // The client's round: the replace dialog, the first find with its
    // record, then the query for every occurrence. Case is ignored as the
    // check box asks; whole words only leaves "unos" alone.
    Load("Uno unos\r\nUNO y uno");
    FindDialogData d = Record("", "", 0);
    d.editor = editor;
    ModalScript script;
    script.On("Buscar y reemplazar", [](HWND dlg) {
              TypeInto(dlg, IDC_FIND_TEXT, "uno");
              TypeInto(dlg, IDC_FIND_REPLACETEXT, "dos");
              ClickButton(dlg, IDC_FIND_NOCASE);
              ClickButton(dlg, IDC_FIND_WHOLEWORD);
          })
        .Then([](HWND dlg) { ClickButton(dlg, IDOK); });
    // Queued before the first dialog opens: one script serves both dialogs, told apart by caption.
    // Three answers match the three whole words Uno, UNO and uno.
    for (int i = 0; i < 3; ++i) script.On("Reemplazar", [](HWND dlg) { ClickButton(dlg, IDC_QUERY_REPLACE); });
    ASSERT_EQ(ReplaceDialogBox(parent.hwnd(), &d), FindDlgFind);
    // 0x02 and 0x04 come from the two boxes, 0x20 from the find button; the same flags then drive
    // the first search and the query.
    EXPECT_EQ(d.flags, 0x02 | 0x04 | 0x20);
    ASSERT_EQ(SendMessageA(editor, LX_FIND, d.flags, (LPARAM)d.findText), 1);
    ReplaceQueryDialogBox(parent.hwnd(), &d);
    EXPECT_TRUE(script.Done());
    // The replacement goes in as typed, "dos", whatever the case of the word it replaces.
    EXPECT_EQ(Text(), "dos unos\r\ndos y dos");
}

}  // namespace

namespace {

// An editor whose client refuses insertions: every LX_INSERTTEXTATCARET
// answers 0 and changes nothing.
WNDPROC gEditorProc = nullptr;
// A window procedure takes no extra argument, so the editor's own one is kept in a global. All
// other messages go on to it, so the search still finds its occurrence; the insertion alone fails.
LRESULT CALLBACK RefusingEditor(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == LX_INSERTTEXTATCARET) return 0;
    return CallWindowProcA(gEditorProc, w, msg, wp, lp);
}

TEST_F(QueryExclusive, ARefusedReplacementEndsTheQueryInsteadOfFindingTheSameOccurrenceForever)
{
    // Both buttons are tried, one asking at each occurrence and the other going on by itself:
    // either must stop at the refused insertion.
    for (int button : {IDC_QUERY_REPLACE, IDC_QUERY_REPLACEALL}) {
        SCOPED_TRACE(button);
        Load("uno dos uno");
        gEditorProc = (WNDPROC)SetWindowLongPtrA(editor, GWLP_WNDPROC, (LONG_PTR)RefusingEditor);
        FindDialogData d = Record("uno", "ONE", 0x20);
        d.editor = editor;
        ASSERT_EQ(SendMessageA(editor, LX_FIND, d.flags, (LPARAM)d.findText), 1);
        ModalScript script;
        // One answer is queued, so a second question about the same occurrence would find no step
        // for it.
        script.On("Reemplazar", [button](HWND dlg) { ClickButton(dlg, button); });
        EXPECT_EQ(ReplaceQueryDialogBox(parent.hwnd(), &d), 0);
        EXPECT_TRUE(script.Done());
        // Must come before the next round: subclassing again would otherwise save RefusingEditor
        // itself as the original, and it would call itself without end.
        SetWindowLongPtrA(editor, GWLP_WNDPROC, (LONG_PTR)gEditorProc);
        EXPECT_EQ(Text(), "uno dos uno");
        EXPECT_EQ(d.flags, 0x20);
    }
}

}  // namespace
