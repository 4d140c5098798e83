// Demo step: a small form with two input fields, each filled as a person
// fills it: the caret on the field, the name typed into the field editor
// that opens over it, Enter to store it. The filled form is saved as a
// picture and the fields' texts are printed.
#include <windows.h>
#include <cstdio>
#include "editor/message_table.h"
#include "host/demo/demo.h"

namespace {

LPARAM KeyData(UINT vk, bool up) {
    LPARAM l = 1 | (LPARAM)(MapVirtualKeyA(vk, 0) << 16);
    if (up) l |= (LPARAM)0xC0000000;
    return l;
}

void SetShift(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

// The window the keys reach: the field editor while it is open.
HWND KeyTarget(HWND editor) {
    HWND field = GetDlgItem(editor, 3244);
    if (field && IsWindowVisible(field)) return field;
    HWND focus = GetFocus();
    return focus ? focus : editor;
}

void Press(HWND editor, UINT vk) {
    PostMessageA(KeyTarget(editor), WM_KEYDOWN, vk, KeyData(vk, false));
    Pump();
    PostMessageA(KeyTarget(editor), WM_KEYUP, vk, KeyData(vk, true));
    Pump();
}

void Type(HWND editor, const char* text) {
    for (const char* p = text; *p; ++p) {
        SHORT scan = VkKeyScanA(*p);
        if (scan == -1 || (scan & 0x600)) {
            PostMessageA(KeyTarget(editor), WM_CHAR, (BYTE)*p, 1);
            Pump();
            continue;
        }
        bool shift = (scan & 0x100) != 0;
        if (shift) SetShift(true);
        Press(editor, LOBYTE(scan));
        if (shift) SetShift(false);
    }
}

void Fill(HWND editor, unsigned column, unsigned line, const char* text) {
    SendMessageA(editor, LX_GOTOLINE, column, line);
    Type(editor, text);
    bool open = SendMessageA(editor, LX_GETFIELDEDITOROPEN, 0, 0) != 0;
    Press(editor, VK_RETURN);
    printf("field at line %u: typed \"%s\" into the field editor (%s), stored with Enter\n", line, text,
           open ? "open over the field" : "did not open");
}

void PrintField(HWND editor, unsigned id, const char* label) {
    auto text = (const char*)SendMessageA(editor, LX_LOCKFIELDTEXT, id, 0);
    printf("%s (field %u): \"%s\"\n", label, id, text ? text : "");
    SendMessageA(editor, LX_UNLOCKFIELDTEXT, 0, 0);
}

}  // namespace

void DemoFields(const DemoContext& demo) {
    HWND editor = demo.editor;
    SendMessageA(editor, LX_NEWDOCUMENT, 0, 0);
    // A form's lines are short: they keep their length.
    SendMessageA(editor, LX_SETWORDWRAP, 0, 0);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM) "Nombre: \r\nCiudad: \r\n");
    const unsigned editableVisible = 0x04 | 0x20;
    SendMessageA(editor, LX_GOTOLINE, 8, 0);
    SendMessageA(editor, LX_INSERTFIELD, 11 | (editableVisible << 8), (LPARAM) "Nombre");
    SendMessageA(editor, LX_SETFIELDDATA, 11, (LPARAM) "");
    SendMessageA(editor, LX_GOTOLINE, 8, 1);
    SendMessageA(editor, LX_INSERTFIELD, 12 | (editableVisible << 8), (LPARAM) "Ciudad");
    SendMessageA(editor, LX_SETFIELDDATA, 12, (LPARAM) "");
    SetFocus(editor);
    Pump();
    Fill(editor, 8, 0, "Ana Torres");
    Fill(editor, 8, 1, "Sevilla");
    PrintField(editor, 11, "Nombre");
    PrintField(editor, 12, "Ciudad");
    SendMessageA(editor, LX_GOTOLINE, 0, 2);
    SaveWindowPicture(editor, L"fields.png", "the filled form");
    SendMessageA(editor, LX_SETWORDWRAP, 1, 0);
}
