// The engine's version and the custom-control entries, which answer nothing.
#include "editor/editor_exports.h"

extern "C" DWORD WINAPI LexaroVersion(void) { return LEXARO_VERSION; }
extern "C" void WINAPI PaginateFunc(DWORD, DWORD, DWORD, DWORD) {}
extern "C" DWORD WINAPI LexaroInfo(void) { return 0; }
extern "C" DWORD WINAPI LexaroStyle(DWORD, DWORD, DWORD, DWORD) { return 0; }
extern "C" DWORD WINAPI LexaroDlgFn(DWORD, DWORD, DWORD, DWORD) { return 0; }
extern "C" DWORD WINAPI LexaroFlags(DWORD, DWORD, DWORD) { return 0; }
