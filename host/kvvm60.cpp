// Stand-in for the Kelvra runtime: the services the library takes from it,
// done with the system's own calls.
#define KVVM60_BUILD
#include "host/kvvm60.h"
#include <cstring>

namespace {
BOOL gFailOpen = FALSE;
DWORD gOpenCalls = 0;
DWORD gFontCalls = 0;
}

KVVM_API HFILE WINAPI HostVmOpenFile(LPCSTR name, OFSTRUCT* of, UINT mode)
{
    ++gOpenCalls;
    if (gFailOpen) {
        if (of) of->nErrCode = ERROR_FILE_NOT_FOUND;
        return HFILE_ERROR;
    }
    OFSTRUCT local;
    return OpenFile(name, of ? of : &local, mode);
}

KVVM_API HFONT WINAPI HostVmCreateFontIndirect(const LOGFONTA* lf)
{
    ++gFontCalls;
    return lf ? CreateFontIndirectA(lf) : nullptr;
}

KVVM_API HFONT WINAPI HostVmCreateFont(int height, int width, int escapement, int orientation, int weight,
                                       DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                       DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                       DWORD pitchAndFamily, LPCSTR face)
{
    ++gFontCalls;
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, face);
}

// The runtime's printer is the profile's default printer ([windows] "device",
// "device,driver,port"), so that the tool bar and the editors agree on it.
KVVM_API BOOL WINAPI HostVmGetPrinter(LPSTR driver, LPSTR device, LPSTR port, DWORD* reserved)
{
    if (reserved) *reserved = 0;
    if (!driver || !device || !port) return FALSE;
    driver[0] = device[0] = port[0] = '\0';
    char line[3 * HOSTVM_PRINTER_NAME] = {};
    DWORD n = GetProfileStringA("windows", "device", "", line, sizeof line);
    if (n == 0 || n >= sizeof line - 2) return FALSE;
    char* parts[3] = {line, nullptr, nullptr};
    char* comma = strchr(line, ',');
    if (!comma) return FALSE;
    *comma = '\0';
    parts[1] = comma + 1;
    comma = strchr(parts[1], ',');
    if (!comma) return FALSE;
    *comma = '\0';
    parts[2] = comma + 1;
    for (char* p : parts)
        if (!*p || strlen(p) >= (size_t)HOSTVM_PRINTER_NAME) return FALSE;
    strcpy(device, parts[0]);
    strcpy(driver, parts[1]);
    strcpy(port, parts[2]);
    return TRUE;
}

// The runtime's conversion hands the single-byte text back unchanged.
KVVM_API DWORD WINAPI HostVmConvertTextSize(LPCSTR text, DWORD len, DWORD, DWORD)
{
    return text ? len : 0;
}

KVVM_API DWORD WINAPI HostVmConvertText(LPCSTR text, DWORD len, LPSTR dest, DWORD destSize, DWORD, DWORD)
{
    if (!text || !dest || destSize == 0) return 0;
    DWORD n = len < destSize ? len : destSize - 1;
    memcpy(dest, text, n);
    dest[n] = '\0';
    return n;
}

KVVM_API void WINAPI HostVmTestFailOpen(BOOL fail) { gFailOpen = fail; }
KVVM_API DWORD WINAPI HostVmTestOpenCalls(void) { return gOpenCalls; }
KVVM_API DWORD WINAPI HostVmTestFontCalls(void) { return gFontCalls; }
