// The file dialogs on a folder of their own: the lists show the folder's
// directories and the files of the format, a typed name or a clicked one
// is chosen and split into the record's directory and name, a missing or
// oversized name is selected again, Cancel gives the record back as it
// was; the picture dialog previews a bitmap. And the placeable-metafile
// reader on good and hostile files.
#include "tests/tools/tools_fixture.h"
#include "tests/tools/modal_script.h"
#include "tools/file_dialogs.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Works the file dialogs against real files: the fixture builds a small folder, Record points a
// zeroed record at it, and a test queues script steps before the dialog call, which blocks until a
// step closes the dialog. Checks inside the steps see the live controls, checks after the call see
// what the dialog wrote into the record. The metafile test uses the same folder without a dialog;
// the printer test needs neither, but changes the default printer setting while it runs.
std::string Lower(std::string s)
{
    // tolower takes the values of unsigned char; without the cast an accented letter, negative
    // where char is signed, would be out of its range.
    for (char& c : s) c = (char)tolower((unsigned char)c);
    return s;
}

// Order is kept, so an index into the result is also the item's index in the list box; the folder
// test finds "[sub]" to click that way.
std::vector<std::string> LowerItems(HWND dlg, int id)
{
    std::vector<std::string> items = ListItems(dlg, id);
    for (auto& s : items) s = Lower(s);
    return items;
}

bool Has(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// CREATE_ALWAYS empties a file that exists, so the metafile test can write case after case to one
// path, and n may be 0 for an empty file. ASSERT_NE needs a function returning void, and a failure
// leaves this helper, not the calling test.
void WriteFileBytes(const std::string& path, const void* bytes, size_t n)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, bytes, (DWORD)n, &written, nullptr);
    CloseHandle(f);
}

// An 8 x 8 bitmap file of one colour, 24 bits per pixel.
std::vector<BYTE> SolidBmp(BYTE r, BYTE g, BYTE b)
{
    // Rows of a bitmap file are padded to a multiple of 4 bytes. Eight pixels of 3 bytes make 24,
    // so the loop below can write pixels without padding; a width of 7 would need 21 bytes and 3
    // more.
    const int w = 8, h = 8, row = w * 3;
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = row * h;
    fh.bfType = 0x4D42;
    // The pixels start right after the two headers, 14 + 40 = 54 bytes in, and the whole file is
    // 54 + 24 * 8 = 246 bytes.
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    std::vector<BYTE> out((BYTE*)&fh, (BYTE*)&fh + sizeof fh);
    out.insert(out.end(), (BYTE*)&ih, (BYTE*)&ih + sizeof ih);
    for (int i = 0; i < w * h; ++i) {
        out.push_back(b);
        out.push_back(g);
        out.push_back(r);
    }
    return out;
}

// Every test gets the folder anew and a shown parent window. The expected lists in the tests name
// the files made here, so a file added in SetUp can break them.
struct FileDialogExclusive : testing::Test {
    ShownParent parent{800, 600};
    std::string dir;
    char savedCwd[MAX_PATH] = {};
    void SetUp() override
    {
        GetCurrentDirectoryA(sizeof savedCwd, savedCwd);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = "C:\\kvdlg" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir.c_str(), nullptr);
        CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
        for (const char* name : {"carta.lxd", "notas.txt", "otro.rtf", "nombre_largo.lxd", "sub\\dentro.lxd"})
            WriteFileBytes(dir + "\\" + name, "x", 1);
        std::vector<BYTE> bmp = SolidBmp(255, 0, 0);
        WriteFileBytes(dir + "\\rojo.bmp", bmp.data(), bmp.size());
    }
    void TearDown() override
    {
        // The dialogs list through the current directory: give it back.
        SetCurrentDirectoryA(savedCwd);
        for (const char* name : {"carta.lxd", "notas.txt", "otro.rtf", "nombre_largo.lxd", "sub\\dentro.lxd",
                                 "rojo.bmp", "placeable.wmf"})
            DeleteFileA((dir + "\\" + name).c_str());
        // RemoveDirectoryA fails on a folder that is not empty, so the files go first, then "sub",
        // then its parent. A test that writes a file under a new name must add it to the list
        // above; names that are not there do no harm.
        RemoveDirectoryA((dir + "\\sub").c_str());
        RemoveDirectoryA(dir.c_str());
    }
    FileDialogData Record(const char* name = "", uint16_t format = 0)
    {
        FileDialogData d;
        // Zeroes the padding too, which the Cancel test needs for its memcmp of whole records.
        memset(&d, 0, sizeof d);
        strcpy(d.directory, dir.c_str());
        strcpy(d.fileName, name);
        d.format = format;
        return d;
    }
};

TEST_F(FileDialogExclusive, OpenListsTheFormatsFilesAndReturnsTheTypedName)
{
    FileDialogData d = Record();
    ModalScript script;
    script.On("Abrir archivo", [&](HWND dlg) {
              EXPECT_EQ(Lower(DlgText(dlg, IDC_FILE_DIRTEXT)), Lower(dir));
              EXPECT_EQ(LowerItems(dlg, IDC_FILE_LIST), (std::vector<std::string>{"carta.lxd", "nombre_largo.lxd"}));
              std::vector<std::string> dirs = LowerItems(dlg, IDC_FILE_DIRLIST);
              EXPECT_TRUE(Has(dirs, "[sub]"));
              EXPECT_TRUE(Has(dirs, "[-c-]"));
              EXPECT_EQ(DlgText(dlg, IDC_FILE_NAME), "*.LXD");
              EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_FILE_FORMAT0), BST_CHECKED);
              TypeInto(dlg, IDC_FILE_NAME, "carta");
              PressKeyIn(dlg, IDC_FILE_NAME, VK_RETURN);
          });
    EXPECT_EQ(OpenFileDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    // The directory went in without a backslash at its end and comes back with one, ready to be
    // joined with the name.
    EXPECT_EQ(Lower(d.directory), Lower(dir + "\\"));
    EXPECT_EQ(Lower(d.fileName), "carta.lxd");
    // The record went in with these tables zeroed, so the dialog has filled them; docExt[3] is the
    // extension of format 3.
    EXPECT_STREQ(d.docExt[3], ".RTF");
    EXPECT_STREQ(d.pictureExt[5], ".WMF");
    EXPECT_EQ(d.saveMode, 0u);
}

TEST_F(FileDialogExclusive, AMissingOrOversizedNameIsSelectedAgainAndCancelRestoresTheRecord)
{
    for (const char* typed : {"falta", "nombre_largo"}) {
        SCOPED_TRACE(typed);
        FileDialogData d = Record("viejo", 2);
        const FileDialogData before = d;
        ModalScript script;
        script.On("Insertar archivo", [&](HWND dlg) {
                  // Format 2 is the second ".TXT".
                  EXPECT_EQ(DlgText(dlg, IDC_FILE_NAME), "*.TXT");
                  TypeInto(dlg, IDC_FILE_NAME, typed);
                  PressKeyIn(dlg, IDC_FILE_NAME, VK_RETURN);
              })
            .Then([&](HWND dlg) {
                HWND edit = GetDlgItem(dlg, IDC_FILE_NAME);
                EXPECT_EQ(GetFocus(), edit);
                // Start values that differ from the expected ones, so a message left unanswered
                // fails both checks below.
                DWORD from = 1, to = 0;
                SendMessageA(edit, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
                EXPECT_EQ(from, 0u);
                // "falta" must be selected from 0 to 5: all of it, so that typing replaces it, and
                // with no extension added to it.
                EXPECT_EQ(to, (DWORD)strlen(typed));
                ClickButton(dlg, IDCANCEL);
            });
        EXPECT_EQ(InsertFileDialogBox(parent.hwnd(), &d), 0);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(memcmp(&d, &before, sizeof d), 0) << "Cancel gives the record back as it was";
    }
}

TEST_F(FileDialogExclusive, FormatRadiosPatternsFolderChangesAndAClickedName)
{
    FileDialogData d = Record();
    ModalScript script;
    script.On("Eliminar archivo", [](HWND dlg) { ClickButton(dlg, IDC_FILE_FORMAT0 + 3); })
        .Then([](HWND dlg) {
            EXPECT_EQ(DlgText(dlg, IDC_FILE_NAME), "*.RTF");
            EXPECT_EQ(LowerItems(dlg, IDC_FILE_LIST), (std::vector<std::string>{"otro.rtf"}));
            // A typed pattern lists again and keeps the dialog.
            TypeInto(dlg, IDC_FILE_NAME, "*.t?t");
            PressKeyIn(dlg, IDC_FILE_NAME, VK_RETURN);
        })
        .Then([](HWND dlg) {
            EXPECT_EQ(LowerItems(dlg, IDC_FILE_LIST), (std::vector<std::string>{"notas.txt"}));
            // Into the folder "sub" by a double click, and back by "[..]".
            std::vector<std::string> dirs = LowerItems(dlg, IDC_FILE_DIRLIST);
            auto at = std::find(dirs.begin(), dirs.end(), "[sub]");
            ASSERT_NE(at, dirs.end());
            ClickListItem(dlg, IDC_FILE_DIRLIST, (int)(at - dirs.begin()), true);
        })
        .Then([&](HWND dlg) {
            EXPECT_EQ(Lower(DlgText(dlg, IDC_FILE_DIRTEXT)), Lower(dir + "\\sub"));
            EXPECT_EQ(LowerItems(dlg, IDC_FILE_LIST), (std::vector<std::string>{}));  // no .RTF in it
            ClickButton(dlg, IDC_FILE_FORMAT0);
        })
        .Then([](HWND dlg) {
            // The new format lists the folder the dialog is in now, "sub", not the one the record
            // was opened with.
            EXPECT_EQ(LowerItems(dlg, IDC_FILE_LIST), (std::vector<std::string>{"dentro.lxd"}));
            ClickListItem(dlg, IDC_FILE_LIST, 0);
        })
        .Then([](HWND dlg) {
            EXPECT_EQ(Lower(DlgText(dlg, IDC_FILE_NAME)), "dentro.lxd");
            ClickButton(dlg, IDOK);
        });
    EXPECT_EQ(DeleteFileDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Lower(d.directory), Lower(dir + "\\sub\\"));
    EXPECT_EQ(Lower(d.fileName), "dentro.lxd");
    EXPECT_EQ(d.format, 0);
}

TEST_F(FileDialogExclusive, SaveKeepsTheRecordsNameWithTheFormatsExtensionAndNeedsNoFile)
{
    // The folder has no nuevo.txt, and Enter must still be accepted, unlike a missing name in the
    // insert dialog.
    FileDialogData d = Record("nuevo", 1);
    ModalScript script;
    script.On("Guardar archivo", [](HWND dlg) {
        EXPECT_EQ(DlgText(dlg, IDC_FILE_NAME), "nuevo.TXT");
        // All files are listed for saving.
        std::vector<std::string> files = LowerItems(dlg, IDC_FILE_LIST);
        EXPECT_TRUE(Has(files, "carta.lxd"));
        EXPECT_TRUE(Has(files, "otro.rtf"));
        PressKeyIn(dlg, IDC_FILE_NAME, VK_RETURN);
    });
    EXPECT_EQ(SaveFileDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Lower(d.directory), Lower(dir + "\\"));
    EXPECT_EQ(Lower(d.fileName), "nuevo.txt");
    EXPECT_EQ(d.saveMode, 1u);
}

TEST_F(FileDialogExclusive, ThePictureDialogPreviewsTheChosenBitmap)
{
    FileDialogData d = Record();
    COLORREF checked = 0, unchecked = 0;
    ModalScript script;
    auto frameCentre = [](HWND dlg) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, IDC_FILE_PREVIEWFRAME), &r);
        // A null source window means screen coordinates, and 2 takes the rectangle as its two
        // corner points.
        MapWindowPoints(nullptr, dlg, (POINT*)&r, 2);
        return PixelAt(dlg, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    script.On("Insertar imagen", [](HWND dlg) {
              for (int i = 0; i < 4; ++i) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_FILE_FORMAT0 + i)));
              EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_FILE_FORMATBOX)));
              EXPECT_EQ(DlgText(dlg, IDC_FILE_NAME), "*.BMP");
              EXPECT_EQ(LowerItems(dlg, IDC_FILE_LIST), (std::vector<std::string>{"rojo.bmp"}));
              ClickButton(dlg, IDC_FILE_PREVIEW);
          })
        .Then([](HWND dlg) { ClickListItem(dlg, IDC_FILE_LIST, 0); })
        .Then([&](HWND dlg) {
            EXPECT_EQ(Lower(DlgText(dlg, IDC_FILE_NAME)), "rojo.bmp");
            EXPECT_NE(GetPropA(dlg, "IMAGE"), nullptr);
            // Read before the repaint forced below, so the two readings cover drawing on a choice
            // and drawing on a paint separately.
            checked = frameCentre(dlg);
            // Drawn again when the dialog repaints.
            RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            EXPECT_EQ(frameCentre(dlg), RGB(255, 0, 0));
            ClickButton(dlg, IDC_FILE_PREVIEW);
        })
        .Then([&](HWND dlg) {
            unchecked = frameCentre(dlg);
            ClickButton(dlg, IDOK);
        });
    EXPECT_EQ(InsertPictureDialogBox(parent.hwnd(), &d), 1);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(checked, RGB(255, 0, 0));
    EXPECT_EQ(unchecked, kLtGreyPx);
    EXPECT_EQ(Lower(d.fileName), "rojo.bmp");
    EXPECT_EQ(d.pictureMode, 1u);
}

// ---- The placeable-metafile reader.

std::vector<BYTE> PlaceableFile()
{
    HDC mf = CreateMetaFileA(nullptr);
    Rectangle(mf, 0, 0, 100, 50);
    HMETAFILE h = CloseMetaFile(mf);
    UINT n = GetMetaFileBitsEx(h, 0, nullptr);
    std::vector<BYTE> bits(n);
    GetMetaFileBitsEx(h, n, bits.data());
    DeleteMetaFile(h);
    // Fields not set below stay 0, and the good case expects the file to be read like that. At
    // 1440 units to the inch the bounds are in twips.
    PlaceableMetaHeader head = {};
    head.key = kPlaceableMetaKey;
    head.right = 100;
    head.bottom = 50;
    head.unitsPerInch = 1440;
    std::vector<BYTE> out((BYTE*)&head, (BYTE*)&head + sizeof head);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

TEST_F(FileDialogExclusive, PlaceableMetafilesAreReadAndHostileOnesRefused)
{
    const std::vector<BYTE> good = PlaceableFile();
    const size_t metaBytes = good.size() - sizeof(PlaceableMetaHeader);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool reads;
    };
    // Each copy is damaged in one place. Offset 6 of the metafile's own header holds its size in
    // 16-bit words: metaBytes / 2 + 1 claims one word more than the file has, and 3 words are 6
    // bytes, less than the 18 of that header.
    std::vector<BYTE> badKey = good, tooBig = good, tooSmall = good;
    badKey[0] ^= 0xFF;
    *(uint32_t*)&tooBig[sizeof(PlaceableMetaHeader) + 6] = (uint32_t)(metaBytes / 2 + 1);
    *(uint32_t*)&tooSmall[sizeof(PlaceableMetaHeader) + 6] = 3;
    // The placeable header is 22 bytes in the file format, so a cut at 30 leaves 8 of the metafile
    // header's 18 bytes, and a cut at 10 does not reach the end of the first header.
    const Case cases[] = {
        {"good", good, true},
        {"wrong key", badKey, false},
        {"size beyond the file", tooBig, false},
        {"size below its own header", tooSmall, false},
        {"cut inside the metafile header", std::vector<BYTE>(good.begin(), good.begin() + 30), false},
        {"cut inside the placeable header", std::vector<BYTE>(good.begin(), good.begin() + 10), false},
        {"empty", {}, false},
    };
    const std::string path = dir + "\\placeable.wmf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.bytes.data(), c.bytes.size());
        PlaceableMetaHeader head;
        // Filled with a marker, so the fields checked below must have come from the file.
        memset(&head, kMarker, sizeof head);
        HMETAFILE h = ReadPlaceableMetafile(path.c_str(), &head);
        EXPECT_EQ(h != nullptr, c.reads);
        if (h) {
            EXPECT_EQ(head.key, kPlaceableMetaKey);
            EXPECT_EQ(head.right, 100);
            EXPECT_EQ(GetMetaFileBitsEx(h, 0, nullptr), (UINT)metaBytes);
            DeleteMetaFile(h);
        }
    }
    // A file that does not exist gives null with or without a header to fill.
    EXPECT_EQ(ReadPlaceableMetafile((dir + "\\nada.wmf").c_str(), nullptr), nullptr);
    PlaceableMetaHeader head;
    EXPECT_EQ(ReadPlaceableMetafile((dir + "\\nada.wmf").c_str(), &head), nullptr);
}

}  // namespace

namespace {

// Changes the profile's printer for the process: runs alone.
TEST(HostPrinterDCExclusive, IsThePrintersDeviceContextAndNoneWithoutAPrinter)
{
    HDC dc = CreateHostPrinterDC();
    // An ASSERT is fine here, as the profile is untouched. Once the entry is deleted the checks
    // are EXPECTs, so that a failure still reaches the line that writes it back.
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300) << "the test printer";
    DeleteDC(dc);
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    WriteProfileStringA("windows", "device", nullptr);
    EXPECT_EQ(CreateHostPrinterDC(), nullptr);
    WriteProfileStringA("windows", "device", device);
    // The null above and a context again here show that the profile is read anew, not remembered
    // from the first call.
    dc = CreateHostPrinterDC();
    EXPECT_NE(dc, nullptr);
    if (dc) DeleteDC(dc);
}

}  // namespace
