// The document-information dialog on an editor: it opens on the editor's
// texts, time stamps and version numbers, stores the edited texts on OK
// and nothing on Cancel; the time stamps follow the profile's date order
// and separators.
#include "tests/tools/tools_fixture.h"
#include "tests/tools/modal_script.h"
#include "tools/docinfo_dialog.h"
#include "editor/editor_classes.h"
#include "editor/message_table.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct DocInfoExclusive : testing::Test {
    ShownParent parent;
    HWND editor = nullptr;
    void SetUp() override
    {
        editor = parent.Child(LX_EDITOR_CLASS, 0, 0, 0, 600, 300, 3232);
        ASSERT_NE(editor, nullptr);
        // The order matters: text i belongs to the control IDC_DOCINFO_TITLE + i and to entry i of
        // Info().
        const char* texts[6] = {"Informe", "Ventas", "Ana", "Luis Pérez", "norte, sur", "Borrador"};
        ASSERT_EQ(SendMessageA(editor, LX_SETDOCINFO, 0, (LPARAM)texts), 1);
    }
    // The nine texts ("" for an absent one) and the two numbers.
    std::vector<std::string> Info(uint32_t* numbers = nullptr)
    {
        // The editor fills eleven 32-bit slots: nine memory handles, of which some may be zero,
        // and then two plain numbers.
        uint32_t info[11] = {};
        SendMessageA(editor, LX_GETDOCINFO, 0, (LPARAM)info);
        std::vector<std::string> out;
        for (int i = 0; i < 9; ++i) {
            HGLOBAL b = (HGLOBAL)(uintptr_t)info[i];
            const char* p = b ? (const char*)GlobalLock(b) : nullptr;
            // The text is copied into a string here, because the pointer is no longer valid once
            // the block is unlocked and freed.
            out.push_back(p ? p : "");
            if (p) GlobalUnlock(b);
            // The blocks are handed over to the caller, so each one that is not null is freed here
            // on every call.
            if (b) GlobalFree(b);
        }
        if (numbers) {
            numbers[0] = info[9];
            numbers[1] = info[10];
        }
        return out;
    }
};

// The stamp "yyyy-mm-dd-hh.mm.ss" as the profile's date order shows it.
std::string Shown(const std::string& stamp)
{
    // Nineteen characters are needed for the fixed positions used below. A stamp that was never
    // set is empty and is shown as empty.
    if (stamp.size() < 19) return "";
    const int order = GetProfileIntA("intl", "iDate", 1);
    char ds[4] = {}, ts[4] = {};
    GetProfileStringA("intl", "sDate", "/", ds, sizeof ds);
    GetProfileStringA("intl", "sTime", ":", ts, sizeof ts);
    // In "2026-12-29-08.07.13" the year starts at 0, the month at 5 and the day at 8; hour, minute
    // and second start at 11, 14 and 17.
    std::string y = stamp.substr(0, 4), m = stamp.substr(5, 2), d = stamp.substr(8, 2);
    // Order 0 puts the month first, 2 the year first, and any other value the day first.
    std::string date = order == 0 ? m + ds[0] + d + ds[0] + y : order == 2 ? y + ds[0] + m + ds[0] + d
                                                                           : d + ds[0] + m + ds[0] + y;
    return date + " " + stamp.substr(11, 2) + ts[0] + stamp.substr(14, 2) + ts[0] + stamp.substr(17, 2);
}

TEST_F(DocInfoExclusive, OpensOnTheEditorsInformationAndStoresTheEditedTexts)
{
    uint32_t numbers[2] = {};
    const std::vector<std::string> before = Info(numbers);
    ASSERT_EQ(before[6].size(), 19u) << "a new document has its creation stamp";
    DocInfoDialogData d = {editor, nullptr};
    ModalScript script;
    script.On("Datos del documento", [&](HWND dlg) {
              // The six text controls have consecutive ids, as have the three stamps that follow
              // from IDC_DOCINFO_CREATED; changing those ids would break both kinds of access.
              for (int i = 0; i < 6; ++i) EXPECT_EQ(DlgText(dlg, IDC_DOCINFO_TITLE + i), before[i]) << i;
              EXPECT_EQ(DlgText(dlg, IDC_DOCINFO_CREATED), Shown(before[6]));
              EXPECT_EQ(DlgText(dlg, IDC_DOCINFO_CREATED + 1), "");  // never saved
              EXPECT_EQ(DlgText(dlg, IDC_DOCINFO_CREATED + 2), "");  // never printed
              EXPECT_EQ(DlgText(dlg, IDC_DOCINFO_VERSION), std::to_string(numbers[0]));
              char engine[16];
              // The high word is the main number, the next byte is written with two digits, and
              // the lowest byte is a letter: 0x00010261 gives "1.02a".
              snprintf(engine, sizeof engine, "%u.%02u%c", numbers[1] >> 16, (numbers[1] >> 8) & 0xFF,
                       (char)(numbers[1] & 0xFF));
              EXPECT_EQ(DlgText(dlg, IDC_DOCINFO_ENGINE), engine);
              // The stamps are read-only.
              EXPECT_TRUE(GetWindowLongA(GetDlgItem(dlg, IDC_DOCINFO_CREATED), GWL_STYLE) & ES_READONLY);
              TypeInto(dlg, IDC_DOCINFO_TITLE, "Informe anual");
              TypeInto(dlg, IDC_DOCINFO_TITLE + 5, "");
          })
        .Then([](HWND dlg) { ClickButton(dlg, IDOK); });
    EXPECT_EQ(DocInfoDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    const std::vector<std::string> after = Info();
    EXPECT_EQ(after[0], "Informe anual");
    // Entries 0 and 5 were edited, so only the four between them have to be as before.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(after[5], "");
    EXPECT_EQ(after[6], before[6]) << "the stamps are not the dialog's to change";
    EXPECT_EQ(d.font, nullptr) << "the control font is deleted with the dialog";
}

TEST_F(DocInfoExclusive, CancelStoresNothing)
{
    const std::vector<std::string> before = Info();
    DocInfoDialogData d = {editor, nullptr};
    ModalScript script;
    script.On("Datos del documento", [](HWND dlg) { TypeInto(dlg, IDC_DOCINFO_TITLE + 3, "Otro"); })
        .Then([](HWND dlg) { ClickButton(dlg, IDCANCEL); });
    EXPECT_EQ(DocInfoDialogBox(parent.hwnd(), &d), 0);
    EXPECT_TRUE(script.Done());
    // Compares all nine texts, the stamps included, so a changed stamp would fail this too.
    EXPECT_EQ(Info(), before);
}

// Changes the profile's date settings for the process: runs alone.
TEST(DocInfoStampExclusive, FollowsTheProfilesDateOrderAndSeparators)
{
    char saved[3][8] = {};
    const char* keys[3] = {"iDate", "sDate", "sTime"};
    // The default is "", so a key that is not in the profile can be told from one with a value
    // when the settings are put back.
    for (int i = 0; i < 3; ++i) GetProfileStringA("intl", keys[i], "", saved[i], sizeof saved[i]);
    struct Case {
        const char* order;
        const char* stamp;
        const char* shown;
    } cases[] = {
        {"0", "2026-12-29-08.07.13", "12-29-2026 08.07.13"},
        {"1", "2026-12-29-08.07.13", "29-12-2026 08.07.13"},
        {"2", "2026-01-02-23.59.00", "2026-01-02 23.59.00"},
        {"1", "2026-12-29-08.07", ""},        // too short for its six numbers
        {"1", "2026-1x-29-08.07.13", ""},     // not a number where one belongs
        {"1", "", ""},
    };
    WriteProfileStringA("intl", "sDate", "-");
    WriteProfileStringA("intl", "sTime", ".");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        // The order is written before each call, because the cases run with different ones.
        WriteProfileStringA("intl", "iDate", c.order);
        char out[64];
        // Filled with a marker so that an expected "" is met only if the routine writes the
        // terminator itself, even for a stamp it rejects.
        memset(out, kMarker, sizeof out);
        FormatDocInfoStamp(c.stamp, out, sizeof out);
        EXPECT_STREQ(out, c.shown);
    }
    // A buffer too small for the whole text is still terminated.
    char small[8];
    // The full text has 19 characters and the buffer takes 8 bytes, so at most 7 characters and
    // the terminator fit.
    FormatDocInfoStamp("2026-12-29-08.07.13", small, sizeof small);
    EXPECT_LT(strlen(small), sizeof small);
    // Passing a null value removes the key, which puts an absent setting back as absent instead of
    // leaving it empty.
    for (int i = 0; i < 3; ++i) WriteProfileStringA("intl", keys[i], saved[i][0] ? saved[i] : nullptr);
}

}  // namespace
