// A stand-in editor window for the document tests: a child of a recording
// parent whose window word 0 holds a zero-filled instance, set up as the
// editor's creation does before it makes the document.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include "store/edit_instance.h"
#include "editor/page_format.h"
#include "print/printer_table.h"
#include "store/document.h"
#include "store/paged_heap.h"
#include "store/record_pool.h"
#include "tests/common/recorder.h"

// Gives the tests a window with an instance and drives a document's life in it: Create, then Init,
// then Free, then Destroy. Destroy gives back only the window and the instance, so a document that
// was made must be freed first. The instance stays locked from Create to Destroy, which keeps
// `inst` at one address. Line and Run hand out records from the pool caches, and Release gives
// those up.
struct DocWindow {
    HWND window = nullptr;
    HGLOBAL handle = nullptr;
    EditInstance* inst = nullptr;

    static const char* ClassName()
    {
        // A class name can be registered only once in a process, however many windows the tests
        // make.
        static bool done = false;
        if (!done) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "KVStoreTestEditor";
            wc.cbWndExtra = 4;
            RegisterClassA(&wc);
            done = true;
        }
        return "KVStoreTestEditor";
    }
    // Makes the window and its instance; `shared` names the owner's heap.
    void Create(HWND parent, int id, uint16_t flagsB = 0, PagedHeap* shared = nullptr, char mark = (char)0xA4)
    {
        window = CreateWindowA(ClassName(), "", WS_CHILD, 0, 0, 200, 100, parent, (HMENU)(INT_PTR)id,
                               GetModuleHandleA(nullptr), nullptr);
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(EditInstance));
        inst = (EditInstance*)GlobalLock(handle);
        // The word holds the handle, not the pointer. Global locks are counted, so other code may
        // lock and unlock it while `inst` stays valid.
        SetWindowLongPtrA(window, 0, (LONG_PTR)handle);
        // Zero fill alone would read as printer index 0.
        inst->printerIndex = PRINTER_NOINDEX;
        inst->paraMarkChar = mark;
        inst->flagsB = flagsB;
        if (shared) {
            inst->flagsC |= FlagC_SharedDocument;
            inst->heap = shared;
        } else {
            inst->heap = &inst->ownHeap;
        }
        DocumentFormatInit(window, &inst->store, inst, inst->heap, nullptr, 1);
    }
    int Init() { return DocumentInit(window, &inst->store, inst, inst->heap, &inst->selection, nullptr); }
    void Free() { DocumentFree(window, &inst->store, inst, inst->heap); }
    void Destroy()
    {
        if (window) {
            // The word is cleared first, so that messages sent while the window is destroyed find
            // no instance.
            SetWindowLongPtrA(window, 0, 0);
            DestroyWindow(window);
        }
        if (handle) {
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
        window = nullptr;
        handle = nullptr;
        inst = nullptr;
    }
    TextStore* ts() { return &inst->store; }
    PagedHeap* heap() { return inst->heap; }
    TextLine* Line(uint16_t b, uint16_t o) { return LineCacheGet(ts(), heap(), inst, b, o); }
    StyleRun* Run(uint16_t b, uint16_t o) { return RunCacheGet(ts(), heap(), inst, b, o); }
    void Release() { PoolCacheRelease(ts(), heap()); }
};
