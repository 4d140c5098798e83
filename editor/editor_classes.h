// Registration of the editor's window classes and the process-wide editor state.
#pragma once
#include <windows.h>

void RegisterEditorClasses(HINSTANCE instance);
void UnregisterEditorClasses();
