// Keyboard input: the key-down command table (editing keys, caret motions,
// Home and End, the clipboard keys), typed characters, and the system keys.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// Key command results.
enum : int16_t { KEY_FAILED = -1, KEY_NOT_HANDLED = 0, KEY_HANDLED = 1 };

// Runs the key's command; on success the caret and the status fields are
// brought up to date, on failure the parent hears LXN_OPFAILED.
void EditKeyDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer, UINT key);
// The command of one virtual key with the Shift, Ctrl and Alt state of the
// keyboard: KEY_HANDLED, KEY_NOT_HANDLED or KEY_FAILED.
int16_t EditKeyCommand(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, UINT key);
// A typed character: 0 consumed, 1 ignored.
LRESULT EditChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer, uint8_t character);
// Alt+Backspace undoes one action (0); anything else is the default
// window procedure's.
LRESULT EditSysKeyDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, UINT key, LPARAM keyData);
LRESULT EditSysKeyUp(HWND window, UINT key, LPARAM keyData);
// 0 for the character of Alt+Backspace, so the system does not beep again.
LRESULT EditSysChar(HWND window, UINT character, LPARAM keyData);
