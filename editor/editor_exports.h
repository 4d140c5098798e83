// Entry points the editor exports besides its window procedures.
#pragma once
#include <windows.h>

#define LEXARO_VERSION 0x400DFu

extern "C" DWORD WINAPI LexaroVersion(void);
extern "C" void WINAPI PaginateFunc(DWORD, DWORD, DWORD, DWORD);
extern "C" DWORD WINAPI LexaroInfo(void);
extern "C" DWORD WINAPI LexaroStyle(DWORD, DWORD, DWORD, DWORD);
extern "C" DWORD WINAPI LexaroDlgFn(DWORD, DWORD, DWORD, DWORD);
extern "C" DWORD WINAPI LexaroFlags(DWORD, DWORD, DWORD);
