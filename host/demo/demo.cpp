// Demo host: loads kvrtc60.dll as the Kelvra runtime does and reports what
// the library offers.
#include <windows.h>
#include <cstdio>

static const char* const kClasses[] = {
    "KVRTC60", "RUVEV", "KV60IconBar", "KV60ToolsRuler", "KV60ToolsStatus", "KV60ToolsPane",
    "KV60ToolsButton", "KV60ToolsTab", "KV60VeveRazuDizi", "KV60Preview", "KV60PreviewMonitor",
    "KV60ProtectEdit",
};

int main(int argc, char** argv)
{
    const char* sample = argc > 1 ? argv[1] : nullptr;
    HMODULE dll = LoadLibraryA("kvrtc60.dll");
    if (!dll) {
        fprintf(stderr, "kvrtc60.dll cannot be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    auto version = (DWORD(WINAPI*)())GetProcAddress(dll, "LexaroVersion");
    DWORD v = version ? version() : 0;
    printf("kvrtc60.dll loaded: engine version %lu.%lu (0x%lX)\n", v >> 16, (v >> 8) & 0xFF, v);
    int count = 0;
    for (const char* name : kClasses) {
        WNDCLASSA wc;
        bool found = GetClassInfoA(dll, name, &wc) != FALSE;
        printf("  class %-20s %s\n", name, found ? "registered" : "not yet built");
        count += found;
    }
    printf("%d of 12 window classes registered\n", count);
    if (sample) printf("sample document: %s\n", sample);
    FreeLibrary(dll);
    return 0;
}
