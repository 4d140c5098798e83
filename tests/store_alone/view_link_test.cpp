// The document side on its own, with a recording view link: every routine of
// the link writes one line naming itself (and the argument that matters), so
// that the end steps of an edit read as a sequence of view calls in order.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "print/printer_table.h"
#include "store/document.h"
#include "store/edit_instance.h"
#include "store/field_table.h"
#include "store/font_table.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/reflow.h"
#include "store/style_runs.h"
#include "store/typing.h"
#include "store/view_link.h"
#include "tests/common/consistency.h"

namespace {

// Drives document creation, typing, line splits, refits and field naming through a table of stub
// view routines, and compares the text log they leave with the expected sequence. SetUp installs
// the table and builds a zeroed instance; Make creates a document on it and drops the calls this
// caused. A test then makes its edit and reads the log with Take, which also empties it, so each
// comparison covers the calls since the one before. The log and the two destruction variables are
// global and are reset in SetUp.
std::vector<std::string> gCalls;
// The notification code after which the parent "destroyed" the editor: the
// still-alive checks answer false from then on.
UINT gDestroyOnCode = 0;
// Nothing is really destroyed: the window and the instance stay valid, so TearDown can still free
// them after a test that sets this.
bool gGone = false;

void Log(const std::string& s) { gCalls.push_back(s); }
// The value follows the name after one blank, the form the expected lists are written in: code 91
// gives "NotifyParent 91".
void Log(const char* name, long value) { gCalls.push_back(std::string(name) + " " + std::to_string(value)); }

LRESULT RecNotify(HWND, UINT code, EditInstance*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    Log("NotifyParent", (long)code);
    // The notice is logged before the flag is set, so the one that ends the editor is the last
    // line in the record. A code of 0 switches this off.
    if (gDestroyOnCode && code == gDestroyOnCode) gGone = true;
    return 0;
}
// Reads the handle that SetUp stores in the window. Neither this nor the still-alive check is
// logged, so the expected lists say nothing about how often they are asked.
HGLOBAL RecInstanceHandle(HWND window) { return (HGLOBAL)GetWindowLongPtrA(window, 0); }
bool RecStillAlive(HWND, HGLOBAL) { return !gGone; }
void RecProgressBegin(HWND, EditInstance*, ProgressState*, UINT id) { Log("ProgressBegin", (long)id); }
void RecProgressUpdate(HWND, EditInstance*, ProgressState*, UINT percent) { Log("ProgressUpdate", (long)percent); }
void RecProgressEnd(HWND, EditInstance*, ProgressState*) { Log("ProgressEnd"); }
void RecStatusFields(HWND, EditInstance*) { Log("UpdateStatusFields"); }
void RecRepaint(HWND, EditInstance*, int whole) { Log("RepaintView", whole); }
void RecRepaintPreview(EditInstance*) { Log("RepaintPreview"); }
void RecNoOpHook(HWND, TextStore*, EditInstance*, PagedHeap*) { Log("NoOpHook"); }
void RecUpdateCaret(HWND, TextStore*, EditInstance*, PagedHeap*) { Log("UpdateCaret"); }
int RecCaretGeometry(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*) {
    Log("SetCaretGeometry");
    return 1;
}
void RecBringBack(TextStore*, EditInstance*, PagedHeap*) { Log("BringCaretLineBack"); }
void RecTopLine(TextStore*, EditInstance*, PagedHeap*) { Log("CalcViewTopLine"); }
int RecGotoLine(HWND, TextStore*, EditInstance* inst, PagedHeap*, EditSelection*, const PrinterInfo*,
                uint16_t column, uint32_t line) {
    Log("GotoLine " + std::to_string(line) + " " + std::to_string(column));
    // The column is the one thing moved; the caret's line stays as it was.
    inst->caretColumn = column;
    return 1;
}
int RecKeepColumn(EditInstance*) {
    Log("KeepCaretColumnVisible");
    return 1;
}
void RecVScroll(HWND, EditInstance*) { Log("UpdateVScrollPos"); }
void RecHScroll(HWND, EditInstance*) { Log("UpdateHScrollPos"); }
HBRUSH RecBackground(HWND, HDC, EditInstance*, HBRUSH* brush, COLORREF* color) {
    Log("GetBackgroundBrush");
    // A stock brush needs no deletion, so it can be handed out on every call. Either out pointer
    // may be null.
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    if (brush) *brush = white;
    if (color) *color = RGB(255, 255, 255);
    return white;
}
int RecFrameCalc(TextStore*, EditInstance*, PagedHeap*, const PrinterInfo*) {
    Log("ObjFrameCalc");
    return 1;
}
int RecCommitField(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int repaint) {
    Log("CommitFieldEditor", repaint);
    return 1;
}
int RecFieldReformat(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, uint32_t mask,
                     const CharFormat*) {
    Log("FieldReformat", (long)mask);
    return 1;
}
void RecFitFieldHeight(HWND, TextStore*, EditInstance* inst, PagedHeap*, const PrinterInfo*) {
    // Logs a position from the instance so that a test can tell which one was passed; -1 stands
    // for a null instance.
    Log("FitFieldEditorHeight", inst ? inst->caretLineY : -1);
}
void RecFitFieldWidth(HWND, TextStore*, EditInstance* inst, PagedHeap*, const PrinterInfo*) {
    Log("FitFieldEditorWidth", inst ? inst->caretX : -1);
}
void RecClearRanges(HWND, EditInstance*, EditSelection*, int flag) { Log("ClearSelRanges", flag); }
int RecDeleteSelection(HWND, TextStore*, EditInstance*, PagedHeap*, EditSelection*, const PrinterInfo*, int notify,
                       int save, int* cancelled) {
    // Two flags in one number: notify 1 with save 0 reads 10, notify 0 with save 1 reads 1.
    // Nothing is deleted, but the call reports success and not cancelled.
    Log("DeleteSelection", notify * 10 + save);
    if (cancelled) *cancelled = 0;
    return 1;
}
// The least document format a document needs: insert mode, word wrap, a
// default tab and a 10-point Arial as the insertion font; the text width is
// the test's.
int RecFormatInit(HWND, TextStore* ts, EditInstance* inst, PagedHeap*, const PrinterInfo*, int atCreation) {
    Log("DocumentFormatInit", atCreation);
    // Word wrap is switched on here, during creation, which is why Make can clear it only after
    // DocumentInit.
    inst->flagsA |= FlagA_InsertMode | FlagA_WordWrap;
    inst->defTabWidthPx = 150;
    // Zeroed first, so the fields not set below have known values when the font is looked up.
    CharFormat format = {};
    format.lf.lfWeight = FW_NORMAL;
    lstrcpynA(format.lf.lfFaceName, "Arial", LF_FACESIZE);
    format.size = 10;
    // A missing font table is treated like a failed lookup: the routine returns 0 and leaves the
    // insertion font unset.
    uint16_t index = ts->fontTable ? ts->fontTable->FontTableLookup(&format, 0, 2) : kFontFailed;
    if (index == kFontFailed) return 0;
    inst->insFont = index;
    return 1;
}
void RecBodyHeight(TextStore*, EditInstance*, const PrinterInfo*, uint32_t, uint32_t) { Log("SetPageBodyHeight"); }
void RecReformatStart(EditInstance*, uint32_t line, uint16_t, uint16_t, uint16_t) {
    // Of the four positions passed, the line alone is recorded.
    Log("SetReformatStart", (long)line);
}
void RecPanes(HWND, TextStore*, EditInstance*, PagedHeap*) { Log("CreateHeadFootPanes"); }
void RecOwnerFrame(HWND, EditInstance*) { Log("RestoreOwnerFrame"); }
// Window handles differ from run to run, so the log says whether the owner was the expected one
// and leaves out its value.
HWND gExpectedOwner = nullptr;
void RecGrowFieldTable(HWND owner, uint32_t bytes) {
    Log(std::string(owner == gExpectedOwner ? "GrowOwnerFieldTable " : "GrowOwnerFieldTable(other) ") +
        std::to_string(bytes));
}

// Designated initialisers must follow the order in which ViewLink declares its members. A member
// left out takes its default or zero, so a routine added to the link needs an entry here before a
// test can see it called.
const ViewLink kRecording = {
    .NotifyParent = {RecNotify},
    .EditorInstanceHandle = RecInstanceHandle,
    .EditorStillAlive = RecStillAlive,
    .ProgressBegin = RecProgressBegin,
    .ProgressUpdate = RecProgressUpdate,
    .ProgressEnd = RecProgressEnd,
    .UpdateStatusFields = RecStatusFields,
    .RepaintView = RecRepaint,
    .NoOpHook = RecNoOpHook,
    .RepaintPreview = RecRepaintPreview,
    .UpdateCaret = RecUpdateCaret,
    .SetCaretGeometry = RecCaretGeometry,
    .BringCaretLineBack = RecBringBack,
    .CalcViewTopLine = RecTopLine,
    .GotoLine = RecGotoLine,
    .KeepCaretColumnVisible = RecKeepColumn,
    .UpdateVScrollPos = RecVScroll,
    .UpdateHScrollPos = RecHScroll,
    .ClearSelRanges = RecClearRanges,
    .DeleteSelection = RecDeleteSelection,
    .DocumentFormatInit = RecFormatInit,
    .SetPageBodyHeight = RecBodyHeight,
    .SetReformatStart = RecReformatStart,
    .CreateHeadFootPanes = RecPanes,
    .RestoreOwnerFrame = RecOwnerFrame,
    .GrowOwnerFieldTable = RecGrowFieldTable,
    .GetBackgroundBrush = RecBackground,
    .ObjFrameCalc = RecFrameCalc,
    .CommitFieldEditor = RecCommitField,
    .FieldReformat = RecFieldReformat,
    .FitFieldEditorHeight = RecFitFieldHeight,
    .FitFieldEditorWidth = RecFitFieldWidth,
};

using Calls = std::vector<std::string>;

// The calls recorded since the last Take, without the progress percentages
// (their count depends on the line count; ProgressShowsEveryStep checks them).
Calls Take(bool withProgress = false) {
    // The whole log is cleared below, filtered lines included: percentages dropped by one call
    // cannot be fetched by a later one.
    Calls out;
    for (const std::string& c : gCalls)
        if (withProgress || c.rfind("ProgressUpdate", 0) != 0) out.push_back(c);
    gCalls.clear();
    return out;
}

const char* kClass = "KVStoreAloneEditor";

// A document in a plain window of its own (window word 0 holds the instance),
// set up as the editor's creation sets it up, with the recording link.
class StoreAlone : public testing::Test {
protected:
    HWND window = nullptr;
    HGLOBAL handle = nullptr;
    EditInstance* inst = nullptr;

    void SetUp() override {
        // The window class lasts for the whole process and a second registration under the same
        // name would fail, so it is done once. A failure leaves the flag false and the next test
        // tries again.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = kClass;
            wc.cbWndExtra = 4;
            registered = RegisterClassA(&wc) != 0;
        }
        // Installed before the log is cleared and before any document exists, so creation already
        // goes through the recording routines.
        SetViewLink(&kRecording);
        gCalls.clear();
        gDestroyOnCode = 0;
        gGone = false;
        window = CreateWindowA(kClass, "", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(window);
        // The block is movable, so it stays locked until TearDown; inst and the pointers into it
        // depend on that lock.
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(EditInstance));
        inst = (EditInstance*)GlobalLock(handle);
        SetWindowLongPtrA(window, 0, (LONG_PTR)handle);
        // The program's entry, made at start-up with the default printer.
        inst->printerIndex = 0;
        inst->paraMarkChar = (char)0xB6;
        inst->heap = &inst->ownHeap;
    }
    void TearDown() override {
        // The document goes first, while its window, instance and link are still in place. The
        // instance can be null if SetUp stopped at the window.
        if (inst && (inst->flagsC & FlagC_DocumentMade)) DocumentFree(window, ts(), inst, heap());
        SetWindowLongPtrA(window, 0, 0);
        DestroyWindow(window);
        GlobalUnlock(handle);
        GlobalFree(handle);
        SetViewLink(nullptr);
    }
    TextStore* ts() { return &inst->store; }
    PagedHeap* heap() { return inst->heap; }
    EditSelection* sel() { return &inst->selection; }

    // A new document with a view of 300 x 200 and the given text width.
    void Make(uint16_t textWidth, bool wrap = true) {
        // A failed ASSERT in a helper returns from the helper alone; the test that called it runs
        // on.
        ASSERT_EQ(DocumentInit(window, ts(), inst, heap(), sel(), nullptr), 1);
        PoolCacheRelease(ts(), heap());
        inst->viewWidth = 300;
        inst->viewHeight = 200;
        inst->textWidthPx = textWidth;
        // Creation has just turned wrap on through DocumentFormatInit, so clearing it any earlier
        // would have no effect.
        if (!wrap) inst->flagsA &= (uint16_t)~FlagA_WordWrap;
        gCalls.clear();
    }
    int Type(char c) {
        // The cast to an unsigned byte keeps characters above 127 from turning into negative
        // codes.
        int r = TextInsertChar(window, ts(), inst, heap(), sel(), nullptr, (uint8_t)c, 1);
        // The result is held in a variable so that the release also runs when the insertion fails.
        PoolCacheRelease(ts(), heap());
        return r;
    }
    void TypeText(const char* s) {
        for (; *s; ++s) ASSERT_EQ(Type(*s), 1);
    }
    void Split() {
        ASSERT_EQ(TextSplitLine(window, ts(), inst, heap(), sel(), nullptr, 1, 1, 0, 1), 1);
        PoolCacheRelease(ts(), heap());
    }
    void ExpectSound() {
        std::string reason;
        EXPECT_TRUE(CheckInstanceConsistency(inst, &reason)) << reason;
    }
};

TEST_F(StoreAlone, NewDocumentAsksForItsFormatAndTellsTheParent) {
    // Called directly and not through Make, which would throw away the very calls this test reads.
    ASSERT_EQ(DocumentInit(window, ts(), inst, heap(), sel(), nullptr), 1);
    PoolCacheRelease(ts(), heap());
    // The format comes first, since the document has no insertion font before it; the four notices
    // follow, and the page height and the restart point are set after the parent has been told.
    EXPECT_EQ(Take(), (Calls{"DocumentFormatInit 0", "NotifyParent 60", "NotifyParent 43", "NotifyParent 62",
                             "NotifyParent 90", "SetPageBodyHeight", "SetReformatStart 0"}));
    ExpectSound();
}

TEST_F(StoreAlone, NewDocumentWithPanesGivesTheFrameBackAndMakesThemFirst) {
    // Must be set before creation, which looks at it. The frame and pane calls then fall between
    // the format and the first notice.
    inst->flagsE |= FlagE_PanesAllowed;
    ASSERT_EQ(DocumentInit(window, ts(), inst, heap(), sel(), nullptr), 1);
    PoolCacheRelease(ts(), heap());
    EXPECT_EQ(Take(), (Calls{"DocumentFormatInit 0", "RestoreOwnerFrame", "CreateHeadFootPanes", "NotifyParent 60",
                             "NotifyParent 43", "NotifyParent 62", "NotifyParent 90", "SetPageBodyHeight",
                             "SetReformatStart 0"}));
}

TEST_F(StoreAlone, ParentThatDestroysTheEditorOnTheFirstNoticeEndsTheNewDocument) {
    gDestroyOnCode = LXN_FONTSCHANGED;
    // This code is the first notice sent, logged as 60. Creation finds the editor gone, returns 0
    // and sends none of the later notices, nor the page height or restart point.
    EXPECT_EQ(DocumentInit(window, ts(), inst, heap(), sel(), nullptr), 0);
    PoolCacheRelease(ts(), heap());
    EXPECT_EQ(Take(), (Calls{"DocumentFormatInit 0", "NotifyParent 60"}));
}

// A table of typing steps: what each keystroke's end steps ask of the view.
TEST_F(StoreAlone, TypingAsksTheViewInOrder) {
    struct Case {
        const char* what;
        bool wrap;
        bool notify;
        const char* before;   // typed first, calls dropped
        char key;
        Calls expected;
    };
    const Case cases[] = {
        // The first change tells the parent; without wrap the restart point
        // and the caret column follow, and only the caret line is painted.
        {"first key, no wrap, notifications on", false, true, "", 'a',
         {"NotifyParent 91", "SetReformatStart 0", "KeepCaretColumnVisible"}},
        {"later key, no wrap", false, true, "ab", 'c', {"SetReformatStart 0", "KeepCaretColumnVisible"}},
        {"first key, no wrap, notifications off", false, false, "", 'a',
         {"SetReformatStart 0", "KeepCaretColumnVisible"}},
        // With wrap and nothing to re-fit, the walk changes nothing and the
        // typing's own steps run.
        {"key that fits, wrap", true, false, "ab", 'c', {"SetReformatStart 0", "KeepCaretColumnVisible"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(2000, c.wrap);
        // The instance is reused from case to case, so the flag is set or cleared each time and
        // not inherited.
        if (c.notify) inst->flagsD |= FlagD_InputNotify;
        else inst->flagsD &= (uint16_t)~FlagD_InputNotify;
        // With notifications on, the first of these keys uses up the one modification notice and
        // Take drops it; that is why the key after "ab" is expected to bring no 91.
        TypeText(c.before);
        Take();
        ASSERT_EQ(Type(c.key), 1);
        EXPECT_EQ(Take(), c.expected);
        ExpectSound();
        // Frees this case's document so that the next Make can create one on the same instance.
        DocumentFree(window, ts(), inst, heap());
    }
}

TEST_F(StoreAlone, KeyThatWrapsTheLineRunsTheWalksEndStepsThenTheScrollBox) {
    // At 60 pixels a few words of 10-point text no longer fit on one line. The exact key depends
    // on the font's widths, so the loop looks for it.
    Make(60);
    // The key that breaks the line: the first that makes a second line.
    Calls wrapped;
    for (const char* p = "aaaa bbbb cccc dddd eeee"; *p && wrapped.empty(); ++p) {
        // Emptied before every key, so that wrapped holds the calls of the breaking key and no
        // others.
        Take();
        ASSERT_EQ(Type(*p), 1);
        if (DocLineCount(inst) > 1) wrapped = Take();
    }
    ASSERT_EQ(DocLineCount(inst), 2u);
    // Lines count from 0: the caret has moved with the broken word to the second line, and the
    // restart point in the list below agrees.
    EXPECT_EQ(inst->caretLineNumber, 1u);
    // The walk's end (caret column, restart point, the view's top line, one
    // repaint, the hook, the status fields, the box), then the typing's box
    // for the line count it changed.
    EXPECT_EQ(wrapped, (Calls{"KeepCaretColumnVisible", "SetReformatStart 1", "CalcViewTopLine", "RepaintView 0",
                              "NoOpHook", "UpdateStatusFields", "UpdateVScrollPos", "UpdateVScrollPos"}));
    ExpectSound();
}

TEST_F(StoreAlone, ParentThatDestroysTheEditorOnTheFirstModificationStopsTheKey) {
    Make(2000, false);
    inst->flagsD |= FlagD_InputNotify;
    gDestroyOnCode = LXN_MODIFIED;
    // The key itself still reports success, but the restart point and caret column steps that
    // would follow the notice are left out.
    ASSERT_EQ(Type('a'), 1);
    EXPECT_EQ(Take(), (Calls{"NotifyParent 91"}));
}

TEST_F(StoreAlone, LineSplitAndNewLineRepaintOnceAndMoveTheScrollBox) {
    struct Case {
        const char* what;
        bool wrap;
        bool newLine;
        Calls expected;
    };
    const Case cases[] = {
        // Nothing to re-fit: the caret column, the restart point, the lines
        // from the caret down, then the box for the line count.
        {"split, no wrap", false, false,
         {"KeepCaretColumnVisible", "SetReformatStart 1", "RepaintView 0", "UpdateVScrollPos"}},
        {"split, wrap", true, false,
         {"KeepCaretColumnVisible", "SetReformatStart 1", "RepaintView 0", "UpdateVScrollPos"}},
        {"new line above", false, true, {"RepaintView 0", "NoOpHook", "UpdateVScrollPos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 2000 pixels is far wider than "abc", so even the wrapping case has nothing to re-fit and
        // gives the same calls as the one without wrap.
        Make(2000, c.wrap);
        TypeText("abc");
        Take();
        if (c.newLine) {
            // Unlike a split, this records no new restart point and no caret column, and it calls
            // the hook.
            ASSERT_EQ(TextNewLine(window, ts(), inst, heap(), sel(), nullptr, 0), 1);
            PoolCacheRelease(ts(), heap());
        } else {
            Split();
        }
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(DocLineCount(inst), 2u);
        ExpectSound();
        DocumentFree(window, ts(), inst, heap());
    }
}

TEST_F(StoreAlone, WholeDocumentRefitShowsProgressDropsTheSelectionAndRepaints) {
    Make(2000);
    // Five rounds of text and split leave six lines, the last one empty, and none of them wraps at
    // 2000 pixels.
    for (int i = 0; i < 5; ++i) {
        TypeText("aaaa bbbb cccc dddd");
        Split();
    }
    Take();
    // Changing the width alone re-fits nothing; the lines keep their old breaks until ReflowAll
    // runs.
    inst->textWidthPx = 40;
    ASSERT_EQ(ReflowAll(window, ts(), inst, heap(), sel(), nullptr, 0), 1);
    PoolCacheRelease(ts(), heap());
    // The percentages are wanted here, so they are kept and sorted out by hand below.
    Calls all = Take(true);
    ASSERT_FALSE(all.empty());
    // Every step of a short document shows its percentage, never past 100
    // and never going back.
    long last = -1;
    int updates = 0;
    for (const std::string& c : all) {
        if (c.rfind("ProgressUpdate ", 0) != 0) continue;
        // "ProgressUpdate " is 15 characters long, so the number starts there.
        long p = std::stol(c.substr(15));
        EXPECT_GE(p, last);
        EXPECT_LE(p, 100);
        last = p;
        ++updates;
    }
    // One update for each of the six lines there were before the refit is the least that is
    // accepted.
    EXPECT_GE(updates, 6);
    Calls rest;
    for (const std::string& c : all)
        if (c.rfind("ProgressUpdate", 0) != 0) rest.push_back(c);
    // Progress has ended before the selection is cleared and the view is repainted. The restart
    // line is read from the instance afterwards, because the refit moves the caret to a line that
    // depends on the font.
    EXPECT_EQ(rest, (Calls{"ProgressBegin 22", "ProgressEnd", "ClearSelRanges 0", "KeepCaretColumnVisible",
                           "SetReformatStart " + std::to_string(inst->caretLineNumber), "RepaintView 0",
                           "NoOpHook"}));
    ExpectSound();
}

TEST_F(StoreAlone, RefitThatChangesNothingAsksNothingButProgress) {
    Make(2000);
    TypeText("short");
    Take();
    // 0 means that no line changed, against 1 in the test above; the selection, the restart point
    // and the screen are then left alone.
    EXPECT_EQ(ReflowAll(window, ts(), inst, heap(), sel(), nullptr, 0), 0);
    PoolCacheRelease(ts(), heap());
    EXPECT_EQ(Take(), (Calls{"ProgressBegin 22", "ProgressEnd"}));
}

TEST_F(StoreAlone, NewFieldEntryGrowsTheOwnersTable) {
    Make(2000);
    HWND owner = CreateWindowA(kClass, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    inst->owner = owner;
    // The owner is made known to the stub before the field is named, or the log line would carry
    // "(other)".
    gExpectedOwner = owner;
    ASSERT_EQ(FieldSetName(ts(), inst, heap(), "Nombre", -1, 10), 1);
    // The request is for the bytes of a single entry. The stub logs it and changes no size, which
    // leaves the counting to the table.
    EXPECT_EQ(Take(), (Calls{"GrowOwnerFieldTable " + std::to_string(kFieldEntryBytes)}));
    // Nobody took the entry into the size: the table counts it itself, once.
    EXPECT_EQ(FieldIdByName(ts(), inst, heap(), "Nombre"), 10);
    // Taken out before the window is destroyed, so that freeing the document in TearDown does not
    // meet a dead owner.
    inst->owner = nullptr;
    DestroyWindow(owner);
}

TEST_F(StoreAlone, SilentLinkLetsADocumentBeEditedWithoutAWindowSide) {
    // A null link replaces the recording one set in SetUp, and must do so before creation, which
    // already calls the view.
    SetViewLink(nullptr);
    ASSERT_EQ(DocumentInit(window, ts(), inst, heap(), sel(), nullptr), 1);
    PoolCacheRelease(ts(), heap());
    // RecFormatInit is not called under this link, so insert mode has to be set by hand.
    inst->flagsA |= FlagA_InsertMode;
    TypeText("abc");
    Split();
    EXPECT_EQ(DocLineCount(inst), 2u);
    // SetUp emptied the log, so one entry here would mean that a call still reached the recording
    // link.
    EXPECT_TRUE(gCalls.empty());
    ExpectSound();
}

}  // namespace
