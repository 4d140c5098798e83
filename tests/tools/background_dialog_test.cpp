// The background-colour dialog, and what every further dialog shares: its
// record in "LOPARAM", the light grey background, the non-bold control font
// given to its edits and lists and deleted with the dialog.
#include "tests/tools/tools_fixture.h"
#include "tests/tools/modal_script.h"
#include "tools/background_dialog.h"
#include "tools/docformat_dialog.h"
#include "tools/docinfo_dialog.h"
#include "tools/file_dialogs.h"
#include "tools/find_dialog.h"
#include "editor/editor_classes.h"
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

int Selected(HWND dlg, int id) { return (int)SendDlgItemMessageA(dlg, id, LB_GETCURSEL, 0, 0); }

TEST(BkColorDialogExclusive, OpensOnTheRecordsColoursAndWritesEachSelectionAtOnce)
{
    struct Case {
        const char* name;
        bool doubleClick;   // end by double-clicking the chosen colour
        int button;         // else end with this button
        int result;
    } cases[] = {{"OK", false, IDOK, 1}, {"double click", true, 0, 1}, {"Cancel", false, IDCANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownParent parent;
        // Green is the fifth colour; 0x123456 is not among the sixteen: black.
        BkColorDialogData d = {0x00FF00, 0x123456};
        ModalScript script;
        script.On("Color del fondo", [&](HWND dlg) {
                  EXPECT_EQ(Selected(dlg, IDC_BKCOLOR_TEXT), 4);
                  EXPECT_EQ(Selected(dlg, IDC_BKCOLOR_FIELD), 15);
                  EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_BKCOLOR_TEXT, LB_GETCOUNT, 0, 0), 16);
                  ClickListItem(dlg, IDC_BKCOLOR_TEXT, 8);
                  ClickListItem(dlg, IDC_BKCOLOR_FIELD, 12);
              })
            .Then([&](HWND dlg) {
                // Written at once, before the dialog ends.
                EXPECT_EQ(d.textBack, 0xFF0000u);
                EXPECT_EQ(d.fieldBack, 0xC0C0C0u);
                if (c.doubleClick) ClickListItem(dlg, IDC_BKCOLOR_FIELD, 12, true);
                else ClickButton(dlg, c.button);
            });
        EXPECT_EQ(BkColorDialogBox(parent.hwnd(), &d), c.result);
        EXPECT_TRUE(script.Done());
        // Also after Cancel the record holds the colours chosen.
        EXPECT_EQ(d.textBack, 0xFF0000u);
        EXPECT_EQ(d.fieldBack, 0xC0C0C0u);
    }
}

TEST(BkColorDialogExclusive, ColourItemsArePaintedWithTheirColours)
{
    ShownParent parent;
    BkColorDialogData d = {0x0000FF, 0x000000};
    ModalScript script;
    script.On("Color del fondo", [](HWND dlg) {
        HWND list = GetDlgItem(dlg, IDC_BKCOLOR_FIELD);
        UpdateWindow(list);
        for (int i : {0, 6, 9}) {
            RECT r = {};
            SendMessageA(list, LB_GETITEMRECT, i, (LPARAM)&r);
            COLORREF want = (COLORREF)SendMessageA(list, LB_GETITEMDATA, i, 0);
            EXPECT_EQ(PixelAt(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2), want) << i;
        }
        ClickButton(dlg, IDCANCEL);
    });
    BkColorDialogBox(parent.hwnd(), &d);
    EXPECT_TRUE(script.Done());
}

// Every further dialog: opened by its runner on a record, it keeps the
// record in "LOPARAM", paints its background and static texts light grey,
// gives its edits and lists a non-bold font, and deletes it at the end.
TEST(FurtherDialogsExclusive, KeepTheirRecordPaintGreyAndDeleteTheirControlFont)
{
    ShownParent parent(800, 600);
    HWND editor = parent.Child(LX_EDITOR_CLASS, 0, 0, 0, 500, 300, 3232);
    ASSERT_NE(editor, nullptr);
    BkColorDialogData bk = {0, 0};
    DocFormatDialogData format = {};
    format.editor = editor;
    DocInfoDialogData info = {editor, nullptr};
    FindDialogData find = {};
    find.editor = editor;
    FileDialogData file = {};
    struct Case {
        const char* caption;
        void* record;
        std::function<int()> run;
        int control;  // an edit or list that gets the control font
    } cases[] = {
        {"Color del fondo", &bk, [&] { return BkColorDialogBox(parent.hwnd(), &bk); }, IDC_BKCOLOR_TEXT},
        {"Formato del documento", &format, [&] { return DocFormatDialogBox(parent.hwnd(), &format); },
         IDC_DOCFORMAT_LEFT},
        {"Datos del documento", &info, [&] { return DocInfoDialogBox(parent.hwnd(), &info); }, IDC_DOCINFO_TITLE},
        {"Buscar", &find, [&] { return FindDialogBox(parent.hwnd(), &find); }, IDC_FIND_TEXT},
        {"Buscar y reemplazar", &find, [&] { return ReplaceDialogBox(parent.hwnd(), &find); },
         IDC_FIND_REPLACETEXT},
        {"Reemplazar", &find, [&] { return ReplaceQueryDialogBox(parent.hwnd(), &find); }, 0},
        {"Abrir archivo", &file, [&] { return OpenFileDialogBox(parent.hwnd(), &file); }, IDC_FILE_LIST},
        {"Insertar archivo", &file, [&] { return InsertFileDialogBox(parent.hwnd(), &file); }, IDC_FILE_NAME},
        {"Guardar archivo", &file, [&] { return SaveFileDialogBox(parent.hwnd(), &file); }, IDC_FILE_DIRLIST},
        {"Eliminar archivo", &file, [&] { return DeleteFileDialogBox(parent.hwnd(), &file); }, IDC_FILE_NAME},
        {"Insertar imagen", &file, [&] { return InsertPictureDialogBox(parent.hwnd(), &file); }, IDC_FILE_LIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        HFONT font = nullptr;
        ModalScript script;
        script.On(c.caption, [&](HWND dlg) {
            EXPECT_EQ(GetPropA(dlg, "LOPARAM"), (HANDLE)c.record);
            // A point of the background no control covers.
            RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_EQ(PixelAt(dlg, 1, 1), kLtGreyPx);
            // The dialog lies over its owner.
            RECT dr, pr;
            GetWindowRect(dlg, &dr);
            GetWindowRect(parent.hwnd(), &pr);
            EXPECT_LE(abs((dr.left + dr.right) - (pr.left + pr.right)), 2);  // a pixel of rounding
            if (c.control) {
                font = (HFONT)SendDlgItemMessageA(dlg, c.control, WM_GETFONT, 0, 0);
                LOGFONTA lf = {};
                EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), (int)sizeof lf);
                EXPECT_EQ(lf.lfWeight, 400);
                EXPECT_NE(font, (HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0));
            }
            ClickButton(dlg, IDCANCEL);
        });
        EXPECT_EQ(c.run(), 0);
        EXPECT_TRUE(script.Done());
        if (font) {
            EXPECT_EQ(GetObjectType(font), 0u) << "the control font is deleted with the dialog";
        }
    }
}

}  // namespace
