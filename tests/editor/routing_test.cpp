// Message routing of the editor window: the messages passed on to the header
// or footer pane being edited, the settings applied to the editor and then to
// both panes, and everything else handled by the editor itself.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "tests/editor/editor_fixture.h"
#include "editor/message_table.h"

namespace {

// A stand-in pane: records the messages it receives and answers a mark.
struct FakePane {
    ParentRecorder window;
    std::vector<UINT> got;
    LRESULT mark;
    explicit FakePane(LRESULT m) : mark(m) {
        window.onMessage = [this](UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg == WM_CHAR || msg == WM_VSCROLL || msg == LX_GOTODOCEND || msg == LX_SETWORDWRAP) {
                got.push_back(msg);
                *r = mark;
                return true;
            }
            return false;
        };
    }
};

class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        editor_ = MakeEditor(parent_.hwnd());
        ASSERT_TRUE(editor_);
        InstanceView inst(editor_);
        inst->headerPane = header_.window.hwnd();
        inst->footerPane = footer_.window.hwnd();
    }
    void TearDown() override {
        {
            InstanceView inst(editor_);
            inst->headerPane = inst->footerPane = nullptr;
            inst->flagsE &= (uint16_t)~(FlagE_PaneMask | FlagE_PanesAllowed);
        }
        DestroyWindow(editor_);
    }
    void SetPanes(unsigned active, bool allowed) {
        InstanceView inst(editor_);
        inst->flagsE &= (uint16_t)~(FlagE_PaneMask | FlagE_PanesAllowed);
        inst->flagsE |= (uint16_t)(active << FlagE_PaneShift);
        if (allowed) inst->flagsE |= FlagE_PanesAllowed;
    }
    unsigned ActivePaneNow() {
        InstanceView inst(editor_);
        return ActivePane(inst.get());
    }
    ParentRecorder parent_;
    FakePane header_{0x111}, footer_{0x222};
    HWND editor_ = nullptr;
};

TEST_F(Routing, ForwardedMessagesGoToThePaneBeingEdited) {
    SetPanes(1, true);
    EXPECT_EQ(SendMessageA(editor_, WM_CHAR, 'a', 0), 0x111);
    EXPECT_EQ(SendMessageA(editor_, LX_GOTODOCEND, 0, 0), 0x111);
    EXPECT_EQ(header_.got, (std::vector<UINT>{WM_CHAR, LX_GOTODOCEND}));
    EXPECT_TRUE(footer_.got.empty());
    SetPanes(2, true);
    EXPECT_EQ(SendMessageA(editor_, WM_VSCROLL, SB_LINEDOWN, 0), 0x222);
    EXPECT_EQ(footer_.got, std::vector<UINT>{WM_VSCROLL});
    HGLOBAL handle = (HGLOBAL)GetWindowLongPtrA(editor_, 0);
    EXPECT_EQ(LockCount(handle), 0u);
}

TEST_F(Routing, WithoutPaneBeingEditedTheEditorHandlesThem) {
    SetPanes(0, true);
    SendMessageA(editor_, WM_CHAR, 'a', 0);
    SendMessageA(editor_, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageA(editor_, LX_GOTODOCEND, 0, 0);
    EXPECT_TRUE(header_.got.empty());
    EXPECT_TRUE(footer_.got.empty());
}

TEST_F(Routing, SettingsGoToTheEditorAndThenToBothPanes) {
    SetPanes(1, true);
    // The editor's own answer is the result; the panes' answers are dropped.
    EXPECT_NE(SendMessageA(editor_, LX_SETWORDWRAP, 1, 0), 0x111);
    EXPECT_EQ(header_.got, std::vector<UINT>{LX_SETWORDWRAP});
    EXPECT_EQ(footer_.got, std::vector<UINT>{LX_SETWORDWRAP});
    // The pane being edited is put back.
    EXPECT_EQ(ActivePaneNow(), 1u);
}

TEST_F(Routing, SettingsWithoutPanesAllowedAreLikeAnyOtherMessage) {
    SetPanes(0, false);
    SendMessageA(editor_, LX_SETWORDWRAP, 1, 0);
    EXPECT_TRUE(header_.got.empty());
    EXPECT_TRUE(footer_.got.empty());
    // ... and go to a pane being edited like the forwarded ones.
    SetPanes(2, false);
    EXPECT_EQ(SendMessageA(editor_, LX_SETWORDWRAP, 1, 0), 0x222);
    EXPECT_TRUE(header_.got.empty());
    EXPECT_EQ(footer_.got, std::vector<UINT>{LX_SETWORDWRAP});
}

}  // namespace
