// Registration of the editor's window classes.
#include "editor/editor_classes.h"

void RegisterEditorClasses(HINSTANCE) {}
void UnregisterEditorClasses() {}
