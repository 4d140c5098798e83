// The RTF filter window, class "RUVEV": a hidden child of an editor that
// turns RTF into one notification per construct (import) and one message per
// construct into RTF text in a file or a memory block (export).
#pragma once
#include <windows.h>
#include "files/rtf_instance.h"
#include "files/rtf_reader.h"
#include "files/rtf_writer.h"

extern "C" LRESULT CALLBACK RTFWndFn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
