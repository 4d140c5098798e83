// The process-wide list of editor windows.
#include "editor/editor_list.h"
#include <stdlib.h>
#include <string.h>

// TODO: keep the list in the engine's GlobalArray once the containers are built.
static HGLOBAL gList = nullptr;
static int gCount = 0;
static int gCapacity = 0;

bool EditorListCreate() {
    if (gList) return true;
    gList = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16 * sizeof(HWND));
    gCapacity = gList ? 16 : 0;
    gCount = 0;
    return gList != nullptr;
}

void EditorListDestroy() {
    if (gList) GlobalFree(gList);
    gList = nullptr;
    gCount = gCapacity = 0;
}

bool EditorListAdd(HWND window) {
    if (!gList) return false;
    if (gCount == gCapacity) {
        HGLOBAL grown = GlobalReAlloc(gList, (SIZE_T)(gCapacity + 16) * sizeof(HWND), GMEM_MOVEABLE);
        if (!grown) return false;
        gList = grown;
        gCapacity += 16;
    }
    HWND* all = (HWND*)GlobalLock(gList);
    if (!all) return false;
    all[gCount++] = window;
    GlobalUnlock(gList);
    return true;
}

void EditorListRemove(HWND window) {
    if (!gList) return;
    HWND* all = (HWND*)GlobalLock(gList);
    if (!all) return;
    for (int i = 0; i < gCount; ++i) {
        if (all[i] == window) {
            memmove(all + i, all + i + 1, (size_t)(gCount - i - 1) * sizeof(HWND));
            --gCount;
            break;
        }
    }
    GlobalUnlock(gList);
}

int EditorListCount() { return gCount; }

HWND* EditorListCopy(int* count) {
    *count = 0;
    if (!gList) return nullptr;
    HWND* copy = (HWND*)malloc((size_t)(gCount > 0 ? gCount : 1) * sizeof(HWND));
    if (!copy) return nullptr;
    HWND* all = (HWND*)GlobalLock(gList);
    if (!all) { free(copy); return nullptr; }
    memcpy(copy, all, (size_t)gCount * sizeof(HWND));
    *count = gCount;
    GlobalUnlock(gList);
    return copy;
}
