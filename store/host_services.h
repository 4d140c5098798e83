// The engine's use of the host runtime's services: files, fonts, and the
// conversion of text taken from the clipboard.
#pragma once
#include <windows.h>
#include "host/kvvm60.h"

// Opening modes the engine passes to the host's file opener.
enum : UINT {
    HOST_OPEN_READ = 0x0000,
    HOST_OPEN_CREATE_RW = 0x1002,
    HOST_OPEN_DELETE = 0x0200,
};

// Opens a file through the host; HFILE_ERROR when it cannot.
HFILE HostOpenFile(LPCSTR name, UINT mode);
// Deletes a file through the host; true when the host reports success.
bool HostDeleteFile(LPCSTR name);
// Makes a font through the host; the caller deletes it.
HFONT HostCreateFont(const LOGFONTA& lf);
// Converts pasted text: a new moveable block of the converted bytes, zero-
// terminated, and its length in *outLen; null when memory runs out.
HGLOBAL HostConvertPastedText(LPCSTR text, DWORD len, DWORD* outLen);
