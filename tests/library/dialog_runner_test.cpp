// The further dialogs' runners as a client of kvrtc60.dll calls them: every
// one exported by its undecorated name, and a dialog opened from the
// library's own templates and texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include "tests/common/recorder.h"
#include "tests/tools/modal_script.h"
#include "tools/find_dialog.h"

namespace {

TEST(DialogRunnersExclusive, AreExportedAndOpenTheLibrarysTemplates)
{
    HMODULE dll = LoadLibraryA("kvrtc60.dll");
    ASSERT_NE(dll, nullptr);
    for (const char* name : {"BkColorDialogBox", "DocFormatDialogBox", "DocInfoDialogBox", "FindDialogBox",
                             "ReplaceDialogBox", "ReplaceQueryDialogBox", "OpenFileDialogBox", "InsertFileDialogBox",
                             "SaveFileDialogBox", "DeleteFileDialogBox", "InsertPictureDialogBox"})
        EXPECT_NE(GetProcAddress(dll, name), nullptr) << name;
    auto replace = ProcAs<int(WINAPI*)(HWND, FindDialogData*)>(dll, "ReplaceDialogBox");
    ASSERT_NE(replace, nullptr);
    ParentRecorder owner;
    ShowWindow(owner.hwnd(), SW_SHOW);
    FindDialogData d;
    memset(&d, 0, sizeof d);
    strcpy(d.findText, "a");
    ModalScript script;
    script.On("Buscar y reemplazar", [](HWND dlg) {
        // The Spanish texts of the library's own template (code page 1252).
        EXPECT_EQ(DlgText(dlg, IDC_FIND_NOCASE), "Sin distinguir &may\xFAsculas");
        EXPECT_EQ(DlgText(dlg, IDC_FIND_REPLACEALL), "Reemplazar &todo");
        ClickButton(dlg, IDC_FIND_REPLACEALL);
    });
    EXPECT_EQ(replace(owner.hwnd(), &d), 2);
    EXPECT_TRUE(script.Done());
    FreeLibrary(dll);
}

}  // namespace
