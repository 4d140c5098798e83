// Entry point of kvrtc60.dll. The C runtime's start-up has run before this is
// called; a failure there refuses the load before we get here.
#include "control/library.h"

static BOOL ZIZ_DllEntry(HINSTANCE instance, DWORD reason)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ZIZ_LibInit(instance);
        return TRUE;
    case DLL_PROCESS_DETACH:
        ZIZ_LibTerm();
        return TRUE;
    default:
        return TRUE;
    }
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    return ZIZ_DllEntry(instance, reason);
}

// Exit procedure kept for the host: does nothing.
extern "C" void WINAPI WEP(int) {}
