// Helpers of the editor window tests: making an editor under a recording
// parent and looking at its instance between messages.
#pragma once
#include <windows.h>
#include "editor/edit_instance.h"
#include "editor/editor_classes.h"
#include "tests/common/recorder.h"

inline HWND MakeEditor(HWND parent, DWORD style = 0, HINSTANCE module = nullptr, UINT id = kEditorId,
                       void* createData = nullptr) {
    return CreateWindowExA(0, LX_EDITOR_CLASS, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200,
                           parent, (HMENU)(UINT_PTR)id, module ? module : GetModuleHandleA(nullptr),
                           createData);
}

// The editor's instance, locked for the life of the view (as a message would).
class InstanceView {
public:
    explicit InstanceView(HWND editor) : handle_((HGLOBAL)GetWindowLongPtrA(editor, 0)) {
        inst_ = handle_ ? (EditInstance*)GlobalLock(handle_) : nullptr;
    }
    ~InstanceView() { if (inst_) GlobalUnlock(handle_); }
    InstanceView(const InstanceView&) = delete;
    InstanceView& operator=(const InstanceView&) = delete;
    EditInstance* operator->() const { return inst_; }
    EditInstance* get() const { return inst_; }
    HGLOBAL handle() const { return handle_; }
private:
    HGLOBAL handle_;
    EditInstance* inst_;
};

// Locks still held on a block (GlobalFlags' lock count).
inline UINT LockCount(HGLOBAL h) { return GlobalFlags(h) & GMEM_LOCKCOUNT; }
