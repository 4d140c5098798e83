// The file dialogs (templates 200 open, 300 insert, 400 save, 1300 delete,
// 1200 insert picture): a directory and file list of our own on a
// FileDialogData record, and the reader of placeable metafiles that the
// picture dialog's family shares.
#pragma once
#include <windows.h>
#include <stdint.h>
#include <stddef.h>

#pragma pack(push, 1)
struct FileDialogData {
    char directory[128];
    char fileName[14];      // the file name, or a pattern
    char docExt[4][6];      // ".LXD", ".TXT", ".TXT", ".RTF" (strings 53-56)
    char pictureExt[6][6];  // ".BMP" ... ".WMF" (strings 57-62)
    uint16_t format;        // index into the table the dialog shows
    uint32_t saveMode;      // 1 only for the save dialog
    uint32_t pictureMode;   // 1 only for the picture dialog
    HFONT font;             // the dialog's control font while it is open
};
#pragma pack(pop)
static_assert(sizeof(FileDialogData) == 216, "FileDialogData layout");
static_assert(offsetof(FileDialogData, docExt) == 142 && offsetof(FileDialogData, pictureExt) == 166 &&
                  offsetof(FileDialogData, format) == 202 && offsetof(FileDialogData, saveMode) == 204 &&
                  offsetof(FileDialogData, pictureMode) == 208 && offsetof(FileDialogData, font) == 212,
              "FileDialogData offsets");

enum : int {
    IDD_OPENFILE = 200,
    IDD_INSERTFILE = 300,
    IDD_SAVEFILE = 400,
    IDD_INSERTPICTURE = 1200,
    IDD_DELETEFILE = 1300,
    IDC_FILE_NAME = 201,
    IDC_FILE_LIST = 202,
    IDC_FILE_DIRTEXT = 203,
    IDC_FILE_DIRLIST = 204,
    IDC_FILE_FORMAT0 = 205,  // through 208
    IDC_FILE_FORMATBOX = 209,
    IDC_FILE_PREVIEWFRAME = 1207,
    IDC_FILE_PREVIEW = 1208,
};

// The placeable header in front of a metafile in a .WMF file.
#pragma pack(push, 1)
struct PlaceableMetaHeader {
    uint32_t key;  // 0x9AC6CDD7
    uint16_t handle;
    int16_t left, top, right, bottom;
    uint16_t unitsPerInch;
    uint32_t reserved;
    uint16_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(PlaceableMetaHeader) == 22, "placeable metafile header");
constexpr uint32_t kPlaceableMetaKey = 0x9AC6CDD7;

// Reads a placeable metafile: its header into *header and the metafile
// itself as a handle (the caller deletes it); null when the file cannot be
// opened, lacks the key or its sizes do not fit the file.
HMETAFILE ReadPlaceableMetafile(LPCSTR fileName, PlaceableMetaHeader* header);

// A device context of the host's current printer (HostVmGetPrinter), or
// null when the host has none or it cannot be made; the caller deletes it.
HDC CreateHostPrinterDC();

extern "C" {
// 1 when a file was chosen (its directory, ending in "\" or ":", and its
// name in the record), 0 on Cancel (the record as it was).
int WINAPI OpenFileDialogBox(HWND owner, FileDialogData* data);
int WINAPI InsertFileDialogBox(HWND owner, FileDialogData* data);
int WINAPI SaveFileDialogBox(HWND owner, FileDialogData* data);
int WINAPI DeleteFileDialogBox(HWND owner, FileDialogData* data);
int WINAPI InsertPictureDialogBox(HWND owner, FileDialogData* data);
INT_PTR CALLBACK FileDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
}
// The runner behind the five: the template, save and picture modes.
int FileDialogBox(HWND owner, FileDialogData* data, int templateId, uint32_t saveMode, uint32_t pictureMode);
