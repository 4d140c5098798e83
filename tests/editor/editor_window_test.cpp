// The editor window's life: creation as a child of a window, its instance in
// window word 0 locked only during a message, the printer-table entry shared
// by the editors of one module, the shared bitmaps and palette, destruction.
#include <gtest/gtest.h>
#include "tests/editor/editor_fixture.h"
#include "editor/editor_exports.h"
#include "editor/editor_list.h"
#include <algorithm>
#include <string.h>
#include <string>
#include "editor/notify.h"
#include "print/printer_table.h"
#include "store/paged_heap.h"

namespace {

// What the table says about an entry.
struct EntryState { uint32_t key; uint16_t refs; };
EntryState Entry(uint16_t index) {
    EntryState s{0, 0};
    gPrinterTable->GetOwner(index, &s.key, &s.refs);
    return s;
}

TEST(EditorWindow, CreatedAsChildAndDestroyedWithEverythingReleased) {
    ParentRecorder parent;
    ASSERT_EQ(gEditorCount, 0);
    HWND editor = MakeEditor(parent.hwnd());
    ASSERT_TRUE(editor);
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
    ASSERT_TRUE(handle);
    // Between messages the instance is not locked.
    EXPECT_EQ(LockCount(handle), 0u);
    uint16_t index;
    {
        InstanceView inst(editor);
        index = inst->printerIndex;
        ASSERT_NE(index, PRINTER_NOINDEX);
        EXPECT_EQ(inst->heap, &inst->ownHeap);
        EXPECT_EQ(inst->unitsPerInch, 2540);
        EXPECT_EQ((uint8_t)inst->paraMarkChar, 0xA4);
        EXPECT_TRUE(inst->textCursor);
        EXPECT_EQ(inst->lowestResources, 0xFFFF);
        // The glyph sizes of the shared bitmaps.
        BITMAP tab, brk;
        ASSERT_TRUE(gTabGlyphBitmap && gBreakGlyphBitmap);
        GetObjectA(gTabGlyphBitmap, sizeof tab, &tab);
        GetObjectA(gBreakGlyphBitmap, sizeof brk, &brk);
        EXPECT_EQ(inst->tabGlyphWidth, tab.bmWidth);
        EXPECT_EQ(inst->tabGlyphHeight, tab.bmHeight);
        EXPECT_EQ(inst->breakGlyphWidth, brk.bmWidth);
        EXPECT_EQ(inst->breakGlyphHeight, brk.bmHeight);
        EXPECT_GT(tab.bmWidth, 0);
        EXPECT_EQ(brk.bmBitsPixel, 1);
        EXPECT_EQ(inst->flagsE & (FlagE_ScrollTip | FlagE_SetAtCreation | FlagE_TypingReplaces),
                  FlagE_ScrollTip | FlagE_SetAtCreation | FlagE_TypingReplaces);
        EXPECT_EQ(inst->flagsA & FlagA_FieldShading, FlagA_FieldShading);
        HDC dc = GetDC(editor);
        EXPECT_EQ(inst->lineHeight12, GetDeviceCaps(dc, LOGPIXELSY) * 12 / 72);
        EXPECT_EQ(inst->hScrollRange, GetDeviceCaps(dc, LOGPIXELSX) * 22);
        ReleaseDC(editor, dc);
        char decimal[8];
        GetProfileStringA("intl", "sDecimal", ",", decimal, sizeof decimal);
        EXPECT_EQ(inst->decimalSep, decimal[0]);
    }
    EXPECT_EQ(LockCount(handle), 0u);
    EXPECT_EQ(gEditorCount, 1);
    EXPECT_TRUE(gTabGlyphBitmap);
    EXPECT_TRUE(gBreakGlyphBitmap);
    EXPECT_TRUE(gPalette332);
    EXPECT_EQ(EditorListCount(), 1);
    EntryState e = Entry(index);
    EXPECT_EQ(e.key, (uint32_t)(uintptr_t)GetModuleHandleA(nullptr));
    EXPECT_EQ(e.refs, 1);
    // The format defaults of the editor and of its new document, then the
    // new document itself, were announced in this order; the window's first
    // size sent the caret paragraph's ruler data and the status change.
    EXPECT_EQ(parent.codes(), (std::vector<UINT>{LXN_FORMATDEFAULTS, LXN_FORMATDEFAULTS,
                                                 LXN_FONTSCHANGED, LXN_CHARFORMATCHANGED,
                                                 LXN_DOCCREATED, LXN_DEFTABCHANGED,
                                                 LXN_RULERDATA, LXN_STATUSCHANGED}));
    // The empty document is ready, its records in the editor's own heap,
    // which has its swap file.
    std::string swapName;
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
        EXPECT_FALSE(inst->flagsC & FlagC_SharedDocument);
        EXPECT_TRUE(inst->store.fontTable);
        EXPECT_TRUE(inst->store.lineTable);
        EXPECT_GE(inst->ownHeap.swapFile, 0);
        swapName = inst->ownHeap.swapName;
    }
    EXPECT_NE(GetFileAttributesA(swapName.c_str()), INVALID_FILE_ATTRIBUTES);
    for (const RecordedNotify& n : parent.notes) {
        EXPECT_EQ(n.id, kEditorId);
        EXPECT_EQ(n.from, editor);
    }

    DestroyWindow(editor);
    EXPECT_EQ(GlobalFlags(handle), (UINT)GMEM_INVALID_HANDLE);
    // The heap closed with its swap file.
    EXPECT_EQ(GetFileAttributesA(swapName.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(gEditorCount, 0);
    EXPECT_FALSE(gTabGlyphBitmap);
    EXPECT_FALSE(gBreakGlyphBitmap);
    EXPECT_FALSE(gPalette332);
    EXPECT_EQ(EditorListCount(), 0);
    e = Entry(index);
    EXPECT_EQ(e.key, 0u);
    EXPECT_EQ(e.refs, 0);
}

TEST(EditorWindow, EditorsOfOneModuleShareTheTableEntry) {
    ParentRecorder parent;
    HWND first = MakeEditor(parent.hwnd());
    uint16_t count = gPrinterTable->Count();
    parent.clear();
    HWND second = MakeEditor(parent.hwnd());
    ASSERT_TRUE(first && second);
    uint16_t a, b;
    { InstanceView i1(first); a = i1->printerIndex; }
    { InstanceView i2(second); b = i2->printerIndex; }
    EXPECT_EQ(a, b);
    EXPECT_EQ(Entry(a).refs, 2);
    EXPECT_EQ(gPrinterTable->Count(), count);
    EXPECT_EQ(gEditorCount, 2);
    // The second editor found the printer chosen: no printer selection again.
    std::vector<UINT> codes = parent.codes();
    EXPECT_EQ(std::find(codes.begin(), codes.end(), (UINT)LXN_NOPRINTER), codes.end());

    // An editor of another module has its own entry.
    HWND other = MakeEditor(parent.hwnd(), 0, GetModuleHandleA("kernel32.dll"));
    uint16_t c;
    { InstanceView i3(other); c = i3->printerIndex; }
    EXPECT_NE(c, a);
    EXPECT_EQ(Entry(c).refs, 1);
    DestroyWindow(other);
    EXPECT_EQ(Entry(c).key, 0u);

    // Releasing one of two references keeps the entry and its printer.
    DestroyWindow(first);
    EXPECT_EQ(Entry(a).refs, 1);
    EXPECT_TRUE(GetPrinterIC(a));
    PrinterInfo info;
    gPrinterTable->GetInfo(a, &info);
    EXPECT_EQ(info.dpiX, 300);
    EXPECT_TRUE(gTabGlyphBitmap);
    EXPECT_EQ(gEditorCount, 1);
    DestroyWindow(second);
    EXPECT_EQ(Entry(a).refs, 0);
    EXPECT_EQ(Entry(a).key, 0u);
    EXPECT_FALSE(gPrinterTable->GetIC(a));
    EXPECT_FALSE(gTabGlyphBitmap);
    EXPECT_FALSE(gPalette332);
    EXPECT_EQ(gEditorCount, 0);
    // A freed entry is reused by the next new key; the table does not shrink.
    HWND again = MakeEditor(parent.hwnd());
    uint16_t d;
    { InstanceView i4(again); d = i4->printerIndex; }
    EXPECT_LE(d, count);
    EXPECT_GE(gPrinterTable->Count(), count);
    DestroyWindow(again);
}

TEST(EditorWindow, FieldEditorStyleHasBlankMarkAndNoCursor) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd(), LXS_FIELDEDITOR | LXS_FIELDWIDENS | LXS_FIELDGROWS | LXS_STYLE80);
    ASSERT_TRUE(editor);
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->paraMarkChar, ' ');
        EXPECT_FALSE(inst->textCursor);
        EXPECT_TRUE(inst->flagsB & FlagB_FieldEditorWindow);
        EXPECT_TRUE(inst->flagsC & FlagC_FieldWidens);
        EXPECT_TRUE(inst->flagsD & FlagD_FieldGrows);
        EXPECT_FALSE(inst->flagsC & FlagC_Style80);
    }
    HWND plain = MakeEditor(parent.hwnd(), LXS_STYLE80 | LXS_INPUTNOTIFY | LXS_UNDO | LXS_PANES | WS_VSCROLL | WS_HSCROLL);
    {
        InstanceView inst(plain);
        EXPECT_TRUE(inst->flagsC & FlagC_Style80);
        EXPECT_TRUE(inst->flagsD & FlagD_InputNotify);
        EXPECT_TRUE(inst->flagsD & FlagD_Undo);
        EXPECT_TRUE(inst->flagsE & FlagE_PanesAllowed);
        EXPECT_TRUE(inst->flagsB & FlagB_OwnVScroll);
        EXPECT_TRUE(inst->flagsB & FlagB_OwnHScroll);
        EXPECT_FALSE(inst->flagsB & FlagB_FieldEditorWindow);
        int lo = -1, hi = -1;
        GetScrollRange(plain, SB_VERT, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 100);
        GetScrollRange(plain, SB_HORZ, &lo, &hi);
        EXPECT_EQ(hi, inst->hScrollRange);
    }
    DestroyWindow(editor);
    DestroyWindow(plain);
    EXPECT_EQ(gEditorCount, 0);
}

TEST(EditorWindow, EditorMessagesWithoutInstanceAnswerZero) {
    ParentRecorder parent;
    HWND editor = MakeEditor(parent.hwnd());
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor, 0);
    // A message handled through the instance leaves no lock behind.
    SendMessageA(editor, 0x449, 0, 0);
    SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)"x");
    EXPECT_EQ(LockCount(handle), 0u);
    DestroyWindow(editor);
}

// An editor made over another editor's heap keeps its records there and
// leaves that heap open when it goes.
TEST(EditorWindow, SharedDocumentUsesTheOwnersHeap) {
    ParentRecorder parent;
    HWND owner = MakeEditor(parent.hwnd());
    ASSERT_TRUE(owner);
    PagedHeap* heap;
    std::string swapName;
    {
        InstanceView inst(owner);
        heap = &inst->ownHeap;
        swapName = inst->ownHeap.swapName;
    }
    HWND pane = MakeEditor(owner, LXS_SHAREDHEAP, nullptr, kHeaderPaneId, heap);
    ASSERT_TRUE(pane);
    {
        InstanceView inst(pane);
        EXPECT_TRUE(inst->flagsC & FlagC_SharedDocument);
        EXPECT_EQ(inst->heap, heap);
        EXPECT_TRUE(inst->flagsB & FlagB_DocReady);
    }
    DestroyWindow(pane);
    EXPECT_NE(GetFileAttributesA(swapName.c_str()), INVALID_FILE_ATTRIBUTES);
    {
        InstanceView inst(owner);
        EXPECT_EQ(inst->ownHeap.swapFile >= 0, true);
    }
    DestroyWindow(owner);
    EXPECT_EQ(GetFileAttributesA(swapName.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(gEditorCount, 0);
}

// A parent that destroys the editor while it handles a notification sent
// during creation: the creation stops without touching the freed instance.
TEST(EditorWindow, ParentDestroyingEditorDuringCreation) {
    ParentRecorder parent;
    parent.onNotify = [&](const RecordedNotify& n) -> LRESULT {
        if (n.code == LXN_FORMATDEFAULTS) DestroyWindow(n.from);
        return 0;
    };
    HWND editor = MakeEditor(parent.hwnd());
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(gEditorCount, 0);
    EXPECT_EQ(EditorListCount(), 0);
    EXPECT_FALSE(gPalette332);
}

// The printer table cannot grow: the editor exists without a usable
// document, the parent hears code 7, and it reads as "no printer".
TEST(EditorWindow, PrinterTableThatCannotGrowFailsTheCreation) {
    ParentRecorder parent;
    // Every entry in use, so that a new module needs a new one.
    std::vector<HWND> holders;
    const char* modules[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "ntdll.dll"};
    for (const char* m : modules) holders.push_back(MakeEditor(parent.hwnd(), 0, GetModuleHandleA(m)));
    holders.push_back(MakeEditor(parent.hwnd()));
    parent.clear();
    PrinterTableTestFailGrow(true);
    HWND editor = MakeEditor(parent.hwnd(), 0, GetModuleHandleA("advapi32.dll"));
    PrinterTableTestFailGrow(false);
    ASSERT_TRUE(editor);
    EXPECT_EQ(parent.codes(), std::vector<UINT>{LXN_DOCINITFAILED});
    {
        InstanceView inst(editor);
        EXPECT_EQ(inst->printerIndex, PRINTER_NOINDEX);
        EXPECT_FALSE(inst->flagsB & FlagB_DocReady);
        PrinterInfo info;
        memset(&info, 0x77, sizeof info);
        gPrinterTable->GetInfo(inst->printerIndex, &info);
        EXPECT_EQ(info.dpiX, 0);
        EXPECT_EQ(info.scaleX, 0u);
    }
    uint16_t count = gPrinterTable->Count();
    // Destruction releases nothing the editor lacks.
    DestroyWindow(editor);
    EXPECT_EQ(gPrinterTable->Count(), count);
    for (HWND h : holders) DestroyWindow(h);
    EXPECT_EQ(gEditorCount, 0);
}

// No memory for the document's records: the editor exists without a usable
// document, the parent hears code 7, and destroying it frees what was made.
TEST(EditorWindow, DocumentThatCannotBeMadeIsReportedWithCodeSeven) {
    ParentRecorder parent;
    PagedHeapTestFailAllocs(-1);
    HWND editor = MakeEditor(parent.hwnd());
    PagedHeapTestReset();
    ASSERT_TRUE(editor);
    std::vector<UINT> codes = parent.codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), (UINT)LXN_DOCINITFAILED);
    std::string swapName;
    {
        InstanceView inst(editor);
        EXPECT_FALSE(inst->flagsB & FlagB_DocReady);
        swapName = inst->ownHeap.swapName;
    }
    DestroyWindow(editor);
    EXPECT_EQ(gEditorCount, 0);
    if (!swapName.empty()) { EXPECT_EQ(GetFileAttributesA(swapName.c_str()), INVALID_FILE_ATTRIBUTES); }
}

TEST(EditorWindow, VersionExport) {
    EXPECT_EQ(LexaroVersion(), 0x400DFu);
}

}  // namespace
