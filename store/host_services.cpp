/*
 * Passes file, font and pasted-text requests on to the HostVm calls, supplying the OFSTRUCT or the
 * output block they need and handing back a handle, a bool or a length.
 */
#include "store/host_services.h"
#include <cstring>

HFILE HostOpenFile(LPCSTR name, UINT mode)
{
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    return HostVmOpenFile(name, &of, mode);
}

bool HostDeleteFile(LPCSTR name)
{
    OFSTRUCT of;
    memset(&of, 0, sizeof of);
    return HostVmOpenFile(name, &of, HOST_OPEN_DELETE) >= 0;
}

HFONT HostCreateFont(const LOGFONTA& lf)
{
    return HostVmCreateFontIndirect(&lf);
}

HGLOBAL HostConvertPastedText(LPCSTR text, DWORD len, DWORD* outLen)
{
    *outLen = 0;
    DWORD size = HostVmConvertTextSize(text, len, 0, 1);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)size + 1);
    if (!block) return nullptr;
    auto dest = (LPSTR)GlobalLock(block);
    if (!dest) {
        GlobalFree(block);
        return nullptr;
    }
    DWORD written = HostVmConvertText(text, len, dest, size + 1, 0, 1);
    // Keeps the terminator inside the block of size + 1 bytes: with size 10, index 10 is the last
    // one.
    if (written > size) written = size;
    dest[written] = '\0';
    GlobalUnlock(block);
    *outLen = written;
    return block;
}
