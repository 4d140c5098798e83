// The process-wide list of editor windows, a growable array of window handles.
#include "editor/editor_list.h"
#include "store/containers.h"
#include <new>
#include <stdlib.h>
#include <string.h>

static GlobalArray* gEditorList = nullptr;

// A second call keeps the existing list and its windows, so it can be repeated without harm.
bool EditorListCreate() {
    if (gEditorList) return true;
    gEditorList = new (std::nothrow) GlobalArray();
    if (!gEditorList) return false;
    gEditorList->Init(0, 4, sizeof(HWND));
    return true;
}

void EditorListDestroy() {
    if (!gEditorList) return;
    gEditorList->Destroy();
    delete gEditorList;
    // Null tells the other functions that there is no list, and lets EditorListCreate make a new
    // one.
    gEditorList = nullptr;
}

bool EditorListAdd(HWND window) {
    return gEditorList && gEditorList->Insert(&window) != kArrayNone;
}

void EditorListRemove(HWND window) {
    if (gEditorList) gEditorList->Remove(&window);
}

int EditorListCount() { return gEditorList ? gEditorList->Count() : 0; }

HWND* EditorListCopy(int* count) {
    *count = 0;
    if (!gEditorList) return nullptr;
    int n = gEditorList->Count();
    // Room for at least one handle is asked for, so an empty list still gives a non-null copy and
    // null stays reserved for failure. The copy does not follow later changes, so a window in it
    // may be gone by the time it is used.
    HWND* copy = (HWND*)malloc((size_t)(n > 0 ? n : 1) * sizeof(HWND));
    if (!copy) return nullptr;
    if (n > 0) {
        HWND* all = (HWND*)gEditorList->Lock();
        if (!all) { free(copy); return nullptr; }
        memcpy(copy, all, (size_t)n * sizeof(HWND));
        gEditorList->Unlock();
    }
    *count = n;
    return copy;
}
