// Services of the Kelvra runtime (KVVM60.dll) that the library imports by
// ordinal. One declaration per operation; the ordinals live in KVVM60.def.
#pragma once
#include <windows.h>

#ifdef KVVM60_BUILD
#define KVVM_API extern "C" __declspec(dllexport)
#else
#define KVVM_API extern "C"
#endif

// File opener used in place of OpenFile: same modes and OFSTRUCT, -1 on failure.
KVVM_API HFILE WINAPI HostVmOpenFile(LPCSTR name, OFSTRUCT* of, UINT mode);
// Font maker used in place of CreateFontIndirect; the caller deletes the font.
KVVM_API HFONT WINAPI HostVmCreateFontIndirect(const LOGFONTA* lf);
// Font maker used in place of CreateFontA (same arguments); the caller deletes the font.
KVVM_API HFONT WINAPI HostVmCreateFont(int height, int width, int escapement, int orientation, int weight,
                                       DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                       DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                       DWORD pitchAndFamily, LPCSTR face);
// The host's current printer: its driver, device and port names, each cut to
// nothing longer than HOSTVM_PRINTER_NAME - 1 characters. Non-zero with a
// printer; 0 without one, or when a name does not fit (a name cut short would
// name another printer). `reserved` may be null; it receives 0.
constexpr int HOSTVM_PRINTER_NAME = 80;
KVVM_API BOOL WINAPI HostVmGetPrinter(LPSTR driver, LPSTR device, LPSTR port, DWORD* reserved);
// Length of pasted text after conversion.
KVVM_API DWORD WINAPI HostVmConvertTextSize(LPCSTR text, DWORD len, DWORD a, DWORD b);
// Converts pasted text into dest (destSize bytes at most); answers the bytes written.
KVVM_API DWORD WINAPI HostVmConvertText(LPCSTR text, DWORD len, LPSTR dest, DWORD destSize, DWORD a, DWORD b);

// Switches for tests of the stand-in: make the file opener fail (non-zero) or
// work again (0), and count the calls made to the opener and the font maker.
KVVM_API void WINAPI HostVmTestFailOpen(BOOL fail);
KVVM_API DWORD WINAPI HostVmTestOpenCalls(void);
KVVM_API DWORD WINAPI HostVmTestFontCalls(void);
