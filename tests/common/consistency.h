// The consistency check of an editor's heap and document, for tests: run it
// after every message so that a corruption is caught where it happens.
#pragma once
#include <windows.h>
#include <string>

struct EditInstance;

// Checks the editor window's heap and document. True when sound; otherwise
// false with the first fault found in *reason. A window without an instance
// (not an editor, or destroyed) is sound.
bool CheckEditorConsistency(HWND editor, std::string* reason);
// The same for an instance the caller holds locked.
bool CheckInstanceConsistency(EditInstance* inst, std::string* reason);

// Sends the message and then checks the editor, failing the current test with
// the reason (and the message number) when the check fails. Answers the
// message's result.
LRESULT CheckedSend(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
