// An editor under a recording parent, with helpers to place the caret, make
// selections, read a paragraph's format block and measure caret positions.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "print/printer_table.h"
#include "store/conversions.h"
#include "store/edit_instance.h"
#include "store/record_pool.h"
#include "tests/common/consistency.h"
#include "tests/common/doc_util.h"
#include "tests/editor/editor_fixture.h"

class ParaEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ShowWindow(parent.hwnd(), SW_SHOWNA);
        editor = MakeEditor(parent.hwnd(), WS_VSCROLL);
        ASSERT_TRUE(editor);
        InstanceView inst(editor);
        ASSERT_TRUE(inst->flagsB & FlagB_DocReady);
    }
    void TearDown() override {
        if (IsWindow(editor)) DestroyWindow(editor);
    }
    void SetText(const std::string& text) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text.c_str());
        parent.clear();
    }
    void WordWrap(bool on) {
        InstanceView inst(editor);
        if (on) inst->flagsA |= FlagA_WordWrap;
        else inst->flagsA &= (uint16_t)~FlagA_WordWrap;
    }
    void Goto(uint32_t column, uint32_t line) { ASSERT_EQ(1, CheckedSend(editor, LX_GOTOLINE, column, line)); }
    // The anchor at (ac, al), the caret at (cc, cl): the caret is placed and
    // the selection's other end put the lines away.
    void Select(uint32_t ac, uint32_t al, uint32_t cc, uint32_t cl) {
        Goto(cc, cl);
        ASSERT_EQ(1, CheckedSend(editor, LX_MOVECARETLINES, ac, (LPARAM)((int32_t)al - (int32_t)cl)));
        ASSERT_NE(0, CheckedSend(editor, LX_HASSELECTION, 0, 0));
    }
    // The caret paragraph's format block, as LX_GETPARAFORMAT hands it out.
    std::vector<TabMarker> Format() {
        HGLOBAL h = nullptr;
        EXPECT_EQ(1, CheckedSend(editor, LX_GETPARAFORMAT, 0, (LPARAM)&h));
        std::vector<TabMarker> out;
        if (!h) return out;
        auto bytes = (const uint8_t*)GlobalLock(h);
        EXPECT_GE(GlobalSize(h), (SIZE_T)(32 + 10 * (bytes[0] >= 3 ? bytes[0] - 3 : 0)));
        auto m = (const TabMarker*)(bytes + 2);
        out.assign(m, m + bytes[0]);
        GlobalUnlock(h);
        GlobalFree(h);
        return out;
    }
    std::vector<TabMarker> FormatAt(uint32_t line) {
        Goto(0, line);
        return Format();
    }
    // The markers of one kind, in order.
    static std::vector<int32_t> Positions(const std::vector<TabMarker>& f, uint8_t kind) {
        std::vector<int32_t> out;
        for (const TabMarker& m : f)
            if (m.kind == kind) out.push_back(m.position);
        return out;
    }
    // The caret's x in the document (the view's horizontal origin added, as
    // placing the caret may scroll the view).
    int32_t CaretXAt(uint32_t column, uint32_t line) {
        Goto(column, line);
        InstanceView inst(editor);
        return inst->caretX + inst->hOrigin;
    }
    PrinterInfo Printer() {
        PrinterInfo p;
        memset(&p, 0, sizeof p);
        InstanceView inst(editor);
        if (gPrinterTable) gPrinterTable->GetInfo(inst->printerIndex, &p);
        return p;
    }
    int32_t Screen(int32_t printer) { return kvconv::PrinterToScreen(printer, (int32_t)Printer().scaleX); }
    // Flags, height and used length of every line, first to last.
    struct LineInfo {
        uint16_t flags;
        int32_t height;
        uint16_t used;
    };
    std::vector<LineInfo> Lines() {
        std::vector<LineInfo> out;
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        const TextLine* last = LineCacheGet(ts, inst->heap, inst.get(), 0, 0);
        if (!last) return out;
        BlockRef at = {last->nextBlock, last->nextOffset};
        for (int guard = 0; guard < 100000; ++guard) {
            const TextLine* l = LineCacheGet(ts, inst->heap, inst.get(), at.block, at.offset);
            if (!l) break;
            out.push_back({l->flags, l->ascent + l->descent, l->UsedLen});
            if (at.block == 0 && at.offset == 0) break;
            at = BlockRef{l->nextBlock, l->nextOffset};
        }
        return out;
    }
    size_t Count(UINT code) const {
        size_t n = 0;
        for (const RecordedNotify& r : parent.notes)
            if (r.code == code) ++n;
        return n;
    }

    ParentRecorder parent;
    HWND editor = nullptr;
};
