// The input-field commands through the editor window's messages: every
// field row with its guard and pane route, and the width, flag, scan,
// locate, data, fill, number and deletion commands on small form documents.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "editor/message_table.h"
#include "editor/view_helpers.h"
#include "store/char_format.h"
#include "store/conversions.h"
#include "store/field_table.h"
#include "store/lx_notify_codes.h"
#include "store/line_metrics.h"
#include "store/line_nav.h"
#include "store/record_pool.h"
#include "store/style_runs.h"
#include "tests/common/consistency.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Flags of the fields these tests insert (the editor adds 0x08, data text).
constexpr uint8_t kEditableVisible = 0x04 | 0x20;

// Fixture for every test here: a recording parent window and a new editor as its child. Tests
// drive the editor by messages and look into its state through InstanceView, whose scope they end
// before sending the next message.
class FieldCommands : public ::testing::Test {
protected:
    void SetUp() override {
        editor = MakeEditor(parent.hwnd(), 0x0100 /* input notifications */);
        ASSERT_TRUE(editor);
        {
            InstanceView inst(editor);
            // Without word wrap a line number counts the CR LF pairs of the test's text, whatever
            // width the window has. Goto and LineAt rely on that.
            inst->flagsA &= (uint16_t)~FlagA_WordWrap;
        }
        // Drops the notifications of the editor's creation, so that Count starts from zero.
        parent.clear();
    }
    void TearDown() override {
        // TearDown runs even when the ASSERT in SetUp has failed, and the handle is null then.
        if (editor) DestroyWindow(editor);
    }
    // A document of lines, then fields inserted at (column, line) in order.
    struct Place {
        // Counted in the line as it stands when this field is inserted, and an earlier field takes
        // one column. In "ab cd" a field at column 1 makes the b column 2, so a next field at
        // column 3 stands right after the b.
        uint16_t column;
        uint32_t line;
        uint16_t id;
    };
    // Replaces the whole text first, so a test may call it again for another document. A failed
    // ASSERT leaves only this function; the calling test goes on.
    void Build(const char* text, const std::vector<Place>& fields, uint8_t flags = kEditableVisible) {
        SendMessageA(editor, WM_SETTEXT, 0, (LPARAM)text);
        for (const Place& p : fields) {
            Goto(p.column, p.line);
            std::string name = "F" + std::to_string(p.id);
            // The id takes the low byte of wParam and the flags the next one: id 11 with flags
            // 0x24 is sent as 0x240B. An id above 255 would run into the flags.
            ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, p.id | (flags << 8), (LPARAM)name.c_str()));
        }
        parent.clear();
    }
    // Lines count from 0. Going to the column of a field puts the caret on that field, which the
    // field commands then act on.
    void Goto(uint16_t column, uint32_t line) { CheckedSend(editor, LX_GOTOLINE, column, line); }
    // With the caret on a field this is the field's id, which the tests use to make sure that the
    // caret has reached it.
    uint16_t Kind() { return (uint16_t)CheckedSend(editor, LX_GETCARETITEMKIND, 0, 0); }
    // Gives 0xFFFF when the caret is on no field.
    uint16_t Flags() { return (uint16_t)CheckedSend(editor, LX_GETFIELDFLAGS, 0, 0); }
    std::pair<uint32_t, uint32_t> Caret() {
        // The answer is a pointer to a pair, column first and then line. Both values are copied
        // out at once, so no caller keeps the pointer.
        auto r = (const ResultPair*)CheckedSend(editor, LX_GETCARETPOS, 0, 0);
        return {r->first, r->second};
    }
    int Count(UINT code) const {
        int n = 0;
        for (auto& note : parent.notes) n += note.code == code;
        return n;
    }
    // Line flags and bytes by line number.
    bool LineAt(uint32_t number, TextLine* out, std::string* text = nullptr) {
        InstanceView inst(editor);
        TextStore* ts = &inst->store;
        // Lines cannot be reached by number directly: the walk starts at the first line and
        // follows the next-line references, reading each line on the way.
        BlockRef ref = FirstLineRef(ts, inst.get(), inst->heap);
        bool ok = false;
        for (uint32_t i = 0; i <= number; ++i) {
            ok = ReadLine(ts, inst.get(), inst->heap, ref.block, ref.offset, out);
            if (!ok) break;
            if (i == number) break;
            // A number past the end of the document gives false here instead of following the last
            // line's reference.
            if (IsLastLine(ref.block, ref.offset)) {
                ok = false;
                break;
            }
            ref = BlockRef{out->nextBlock, out->nextOffset};
        }
        if (ok && text) {
            auto p = (const char*)BlockLock(inst->heap, out->text);
            // Taken by length, not as a C string, so the bytes that stand for fields are kept like
            // any others.
            if (p) text->assign(p, out->UsedLen);
            if (p) BlockUnlock(inst->heap, out->text);
        }
        // Reached on every path, since the loop leaves by break and not by return.
        PoolCacheRelease(ts, inst->heap);
        return ok;
    }
    uint32_t LineCount() { return (uint32_t)CheckedSend(editor, LX_GETLINECOUNT, 0, 0); }
    // Number of input-field runs in the document.
    int FieldRuns() {
        // A field is a single AnchorField byte in its line's text, so counting these bytes counts
        // the fields.
        int n = 0;
        for (uint32_t i = 0; i < LineCount(); ++i) {
            TextLine line;
            std::string text;
            if (!LineAt(i, &line, &text)) break;
            for (char c : text) n += c == AnchorField;
        }
        return n;
    }
    // A width in document units as it comes back from printer pixels.
    int32_t RoundTrip(int32_t units) {
        // A width is kept in whole printer pixels, so it need not come back as it was sent. At 300
        // dpi and 1000 units per inch, for example, 777 units are 233.1 pixels, and 233 pixels are
        // 776.67 units. Tests compare with this value, not with the one they sent.
        InstanceView inst(editor);
        PrinterInfo own;
        const PrinterInfo* printer = view::OwnPrinter(inst.get(), &own);
        int32_t p = kvconv::UnitsToPixels(units, printer->dpiX, inst->unitsPerInch);
        return kvconv::PixelsToUnits(p, printer->dpiX, inst->unitsPerInch);
    }
    // Outlives the editor: TearDown destroys the child window before this member is destroyed.
    ParentRecorder parent;
    HWND editor = nullptr;
};

// ----------------------------------------------------------- the rows

// What each row answers with the caret on plain text (no field there) and
// with a null or non-matching id list; its guard and its route.
enum Guard { kNone, kDocument, kReady, kNoFieldEdit };
// With a pane being edited, a kPane message is answered by the pane alone, a kAll message reaches
// the pane and is applied by the editor too, and a kSelf message never gets to the pane.
enum Route { kPane, kAll, kSelf };
struct Row {
    UINT message;
    WPARAM wParam;
    int list;  // 0 none, 1 wide list {1, 99}, 2 narrow list {1, 99}, 3 a buffer
    LRESULT noField;
    // kDocument refuses both while a field text is locked and while a field is edited in place,
    // kReady only during the lock, kNoFieldEdit only during the edit. kNone refuses in neither
    // case, and its refusal value is not read.
    Guard guard;
    LRESULT refusal;
    Route route;
};
// The no-field answer and the refusal can differ for one message: LX_GETFIELDFLAGS gives 0xFFFF
// off a field but 0 when refused. Where both are -1, as for LX_GETFIELDDATA, only a caret on a
// field tells a refusal from a missing field.
const Row kRows[] = {
    {LX_DELETEFIELD, 0x100, 0, 0, kDocument, 0, kPane},
    {LX_GETFIELDDATA, 0, 3, -1, kReady, -1, kPane},
    {LX_GETFIELDFLAGS, 0, 0, 0xFFFF, kDocument, 0, kPane},
    {LX_GETFIELDDATALEN, 0, 0, -1, kReady, -1, kPane},
    {LX_LOCATEFIELDNARROW, 0x100, 2, 0, kReady, 0, kPane},
    {LX_FIELDSCANNARROW, 0x2000, 0, 0, kDocument, 0, kPane},
    {LX_SETFIELDNAMESVISIBLE, 1, 0, 0, kNoFieldEdit, 0, kAll},
    {LX_SETFIELDPROPS, 0x24, 0, 0, kDocument, 0, kPane},
    {LX_SETFIELDPROPS1, 0x24, 0, 0, kDocument, 0, kPane},
    {LX_SETFIELDPROPS2, 0x24, 0, 0, kDocument, 0, kPane},
    {LX_FIELDSCANNARROW1, 0x2000, 0, 0, kDocument, 0, kPane},
    {LX_FIELDSCANNARROW2, 0x20, 0, 0, kDocument, 0, kPane},
    {LX_FILLFIELD, 'x', 0, 0, kNone, 0, kPane},
    {LX_LOCATEFIELD, 0x100, 1, 0, kReady, 0, kPane},
    {LX_FIELDSCAN, 0x20, 0, 0, kDocument, 0, kPane},
    {LX_FIELDSCAN1, 0x2000, 0, 0, kDocument, 0, kPane},
    {LX_FIELDSCAN2, 0x2000, 0, 0, kDocument, 0, kPane},
    {LX_GETFIELDWIDTH, 0, 0, -1, kNone, 0, kPane},
    {LX_SETFIELDWIDTH, 500, 0, 0, kNone, 0, kPane},
    {LX_SETFIELDWIDTHSNARROW, 500, 0, 0, kNone, 0, kPane},
    {LX_SETFIELDWIDTHS, 500, 0, 0, kNone, 0, kPane},
    {LX_GETFIELDATTRBYTE, 0, 0, 255, kDocument, 0, kPane},
    {LX_SETFIELDATTRBYTE, 7, 0, 0, kDocument, 0, kPane},
    {LX_SETFIELDVIEWFLAG, 1, 0, 0, kNoFieldEdit, 0, kAll},
    {LX_COMMITFIELDEDIT, 0, 0, 1, kNone, 0, kPane},
    {LX_GETSAVEVALUE, 0, 0, 0, kNone, 0, kSelf},
};

// Holds what the rows' lParam points to, so it must live as long as the messages are being sent.
struct RowArgs {
    // A list starts with its count, so this is one id, 99, which no test document contains.
    uint16_t wide[2] = {1, 99};
    uint8_t narrow[2] = {1, 99};
    char buffer[64];
    // Refills the buffer with the marker on each call, so no row sees what an earlier one wrote.
    LPARAM For(const Row& r) {
        memset(buffer, kMarker, sizeof buffer);
        switch (r.list) {
        case 1: return (LPARAM)wide;
        case 2: return (LPARAM)narrow;
        case 3: return (LPARAM)buffer;
        default: return 0;
        }
    }
};

TEST_F(FieldCommands, EveryRowAnswersItsNoFieldValueOffAField) {
    Build("ab cd\r\nef", {{2, 0, 11}});
    Goto(0, 1);
    RowArgs args;
    for (const Row& r : kRows) {
        EXPECT_EQ(r.noField, CheckedSend(editor, r.message, r.wParam, args.For(r))) << std::hex << r.message;
        // The table contains the messages that switch these two views on. Both are switched off
        // after each row, so that the next one starts from the same view.
        SendMessageA(editor, LX_SETFIELDNAMESVISIBLE, 0, 0);
        SendMessageA(editor, LX_SETFIELDVIEWFLAG, 0, 0);
    }
    EXPECT_EQ(1, FieldRuns()) << "no row changed the field off the caret";
}

TEST_F(FieldCommands, GuardedRowsAreRefusedWhileTheDocumentIsNotReadyOrAFieldIsEdited) {
    Build("ab cd\r\nef", {{2, 0, 11}});
    // Gives the field three characters, the length that LX_GETFIELDDATALEN must answer further
    // down.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "abc"));
    RowArgs args;
    // The field's flags while nothing refuses.
    Goto(2, 0);
    const uint16_t flags = Flags();
    ASSERT_NE(0xFFFF, flags);
    for (const Row& r : kRows) {
        // These rows have no refusal to check, and with the caret on the field some of them, such
        // as LX_FILLFIELD, would change it.
        if (r.guard == kNone) continue;
        SCOPED_TRACE(testing::Message() << std::hex << r.message);
        // Not ready: a client holds a field text locked.
        Goto(2, 0);
        ASSERT_TRUE(CheckedSend(editor, LX_LOCKFIELDTEXT, 11, 0));
        LRESULT notReady = SendMessageA(editor, r.message, r.wParam, args.For(r));
        // Unlocked before the answer is checked, so that the second half of the pass meets only
        // the field edit.
        CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0);
        if (r.guard == kDocument || r.guard == kReady) {
            EXPECT_EQ(r.refusal, notReady);
        }
        // A field edited in place.
        {
            InstanceView inst(editor);
            // The flag alone puts the editor into this state; no field editor window is opened. It
            // has to be cleared again before the pass ends, or the following rows would be refused
            // for the wrong reason.
            inst->flagsB |= FlagB_FieldEditing;
        }
        uint16_t viewBefore;
        {
            InstanceView inst(editor);
            // Read after the first send, because a kNoFieldEdit row is not refused by the lock and
            // may have switched its view already.
            viewBefore = (uint16_t)((inst->flagsA & FlagA_FieldNamesShown) | (inst->flagsD & FlagD_FieldViewFlag2));
        }
        LRESULT editing = SendMessageA(editor, r.message, r.wParam, args.For(r));
        {
            InstanceView inst(editor);
            inst->flagsB &= (uint16_t)~FlagB_FieldEditing;
            uint16_t viewAfter =
                (uint16_t)((inst->flagsA & FlagA_FieldNamesShown) | (inst->flagsD & FlagD_FieldViewFlag2));
            if (r.guard == kNoFieldEdit) {
                EXPECT_EQ(viewBefore, viewAfter) << "a refused view flag stays";
            }
        }
        // kReady rows are left out because they do run during a field edit, as the length check
        // below shows.
        if (r.guard == kDocument || r.guard == kNoFieldEdit) {
            EXPECT_EQ(r.refusal, editing);
        }
        if (r.message == LX_GETFIELDDATALEN) {
            EXPECT_EQ(3, editing) << "ready rows run during a field edit";
        }
        // The field is still there with its flags.
        Goto(2, 0);
        EXPECT_EQ(1, FieldRuns());
        EXPECT_EQ(flags, Flags());
    }
}

// A stand-in pane that answers every message with a mark.
struct MarkPane {
    // No row expects the mark 0x5A5 as an answer of the editor, so an answer equal to it can only
    // come from this pane.
    ParentRecorder window;
    std::vector<UINT> got;
    MarkPane() {
        // The callback holds this object's address, so a MarkPane must stay where it was built.
        // Messages outside the LX range return false and are left to the recorder window.
        window.onMessage = [this](UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg < LX_FIRSTMESSAGE || msg > LX_LASTMESSAGE) return false;
            got.push_back(msg);
            *r = 0x5A5;
            return true;
        };
    }
};

TEST_F(FieldCommands, RowsFollowTheirPaneRoute) {
    Build("ab cd", {{2, 0, 11}});
    MarkPane header;
    {
        InstanceView inst(editor);
        // Together with the flags below, this makes the header the pane being edited, to which the
        // routed messages go.
        inst->headerPane = header.window.hwnd();
        inst->flagsE |= FlagE_PanesAllowed | (uint16_t)(1 << FlagE_PaneShift);
    }
    RowArgs args;
    for (const Row& r : kRows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.message);
        // Emptied for each row, so that the first entry belongs to the row just sent.
        header.got.clear();
        LRESULT answer = SendMessageA(editor, r.message, r.wParam, args.For(r));
        if (r.route == kPane) {
            EXPECT_EQ(0x5A5, answer) << "the pane being edited answers";
        } else {
            EXPECT_NE(0x5A5, answer) << "the editor answers itself";
        }
        // Only the first message counts, as a pane may be sent further ones while the row is
        // handled.
        bool paneGot = !header.got.empty() && header.got[0] == r.message;
        EXPECT_EQ(r.route != kSelf, paneGot);
    }
    {
        InstanceView inst(editor);
        EXPECT_TRUE(inst->flagsA & FlagA_FieldNamesShown) << "an all-route row also applies to the editor";
        // The pane must be taken out before the Goto below, which is meant for the editor itself,
        // and before the local header window is destroyed: the editor lives on until TearDown.
        inst->headerPane = nullptr;
        inst->flagsE &= (uint16_t)~(FlagE_PaneMask | FlagE_PanesAllowed);
    }
    Goto(2, 0);
    EXPECT_EQ(1, FieldRuns()) << "pane rows did not touch the editor's field";
}

// ----------------------------------------------------------- width

TEST_F(FieldCommands, WidthInDocumentUnitsOnlyForFieldsThatShowIt) {
    CheckedSend(editor, LX_SETUNIT, 1000, 0);
    ASSERT_EQ(1000, CheckedSend(editor, LX_GETUNIT, 0, 0));
    Build("ab cd", {{2, 0, 11}});
    Goto(2, 0);
    ASSERT_EQ(11, Kind());
    // A data-text field without a width limit has no width to give or take.
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0));
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDWIDTH, 1000, 0));
    EXPECT_EQ(-1, CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0));
    // With the limit the width is set and read back in document units.
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, FieldWidthLimited, 0));
    EXPECT_GT(CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0), 0) << "the limit takes the name's width";
    parent.clear();
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDWIDTH, 1000, 0));
    // Compared through the pixel round trip, since 1000 itself may not survive it.
    EXPECT_EQ(RoundTrip(1000), CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    // A field showing its own text always has a width.
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldShowsData, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDWIDTH, 500, 0));
    EXPECT_EQ(RoundTrip(500), CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0));
}

TEST_F(FieldCommands, WidthsOfAListChangeEveryFieldOfItsIdsAndAreToldOnce) {
    CheckedSend(editor, LX_SETUNIT, 1000, 0);
    ASSERT_EQ(1000, CheckedSend(editor, LX_GETUNIT, 0, 0));
    Build("ab cd\r\nef gh\r\nij", {{1, 0, 12}, {3, 0, 15}, {1, 1, 13}, {1, 2, 12}});
    // Width-limited fields of every id.
    struct {
        uint16_t column;
        uint32_t line;
    } at[] = {{1, 0}, {3, 0}, {1, 1}, {1, 2}};
    for (auto& p : at) {
        Goto(p.column, p.line);
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, FieldWidthLimited, 0));
    }
    Goto(1, 1);
    LRESULT before13 = CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0);
    parent.clear();
    // The width is asked for while the notification is being handled, and the answer is found in
    // the extra value of the recorded note.
    parent.onNotify = [this](const RecordedNotify& n) -> LRESULT {
        return n.code == LXN_FIELDWIDTHSET ? SendMessageA(editor, LX_GETNOTIFYFIELDWIDTH, 0, 0) : 0;
    };
    // Two ids follow the count, 12 and 15. Id 13 is left out on purpose, to show that its width
    // stays.
    uint16_t list[] = {2, 12, 15};
    // The answer is 0 although the widths do change, so success shows only in the notification and
    // in the widths read back.
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDWIDTHS, 777, (LPARAM)list));
    parent.onNotify = nullptr;
    ASSERT_EQ(1, Count(LXN_FIELDWIDTHSET));
    for (auto& n : parent.notes)
        if (n.code == LXN_FIELDWIDTHSET) {
            // The notification tells the width as it was asked for, not the value rounded by way
            // of pixels.
            EXPECT_EQ(777, n.extra);
        }
    for (auto& p : at) {
        Goto(p.column, p.line);
        LRESULT w = CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0);
        if (Kind() == 13) {
            EXPECT_EQ(before13, w) << "an id off the list keeps its width";
        }
        else {
            EXPECT_EQ(RoundTrip(777), w) << "field of id " << Kind();
        }
    }
    // A narrow list does the same; a null list nothing.
    uint8_t narrow[] = {1, 13};
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDWIDTHSNARROW, 333, (LPARAM)narrow));
    Goto(1, 1);
    EXPECT_EQ(RoundTrip(333), CheckedSend(editor, LX_GETFIELDWIDTH, 0, 0));
    parent.clear();
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDWIDTHS, 100, 0));
    EXPECT_EQ(0, Count(LXN_FIELDWIDTHSET));
}

// ----------------------------------------------------------- flags

TEST_F(FieldCommands, FlagModesFollowTheirRules) {
    Build("ab cd", {{2, 0, 11}});
    Goto(2, 0);
    // 0x2C: the 0x24 given by Build and the 0x08 that the editor adds.
    const uint16_t start = Flags();
    ASSERT_EQ(FieldShowsData | kEditableVisible, start);
    // Each case starts from the flags the one before it left, so their order matters: 0x2C, then
    // 0x28, 0x1A8, 0x2D, 0x25 and again 0x25. LX_SETFIELDPROPS2 clears the bits of its value,
    // LX_SETFIELDPROPS1 sets them.
    struct Case {
        UINT message;
        uint16_t value;
        uint16_t expected;
    } cases[] = {
        {LX_SETFIELDPROPS2, FieldEditable, FieldShowsData | FieldVisible},
        {LX_SETFIELDPROPS1, FieldMultiLine | FieldWidthLimited, FieldShowsData | FieldVisible | 0x180},
        // Template: alignment, editable, visible, decides-line and several
        // lines taken from the value; 0x80 too because the field has 0x08.
        {LX_SETFIELDPROPS, 0x0001 | FieldEditable | FieldVisible, FieldShowsData | 0x0001 | FieldEditable | FieldVisible},
        // Without 0x08 the width limit cannot be set.
        {LX_SETFIELDPROPS2, FieldShowsData, 0x0001 | FieldEditable | FieldVisible},
        {LX_SETFIELDPROPS1, FieldWidthLimited, 0x0001 | FieldEditable | FieldVisible},
    };
    for (auto& c : cases) {
        // The answer is 1 even for the last case, where the flags stay as they were.
        EXPECT_EQ(1, CheckedSend(editor, c.message, c.value, 0)) << std::hex << c.message;
        EXPECT_EQ(c.expected, Flags()) << std::hex << c.message << " " << c.value;
    }
}

TEST_F(FieldCommands, ScanHidesAndShowsTheLinesOfListedFieldsButNeverTheLastLine) {
    Build("ab\r\ncd\r\nef\r\ngh", {{1, 0, 11}, {1, 1, 12}, {1, 2, 11}, {1, 3, 11}});
    Goto(0, 1);
    uint16_t list[] = {1, 11};
    // Decides its line, not visible: the lines are hidden.
    EXPECT_EQ(1, CheckedSend(editor, LX_FIELDSCAN, FieldDecidesLine, (LPARAM)list));
    bool hidden[] = {true, false, true, false};
    for (uint32_t i = 0; i < 4; ++i) {
        TextLine line;
        ASSERT_TRUE(LineAt(i, &line));
        EXPECT_EQ(hidden[i], (line.flags & LineHidden) != 0) << "line " << i;
    }
    EXPECT_EQ(1u, Caret().second) << "the caret line stays shown";
    // Visible again.
    EXPECT_EQ(1, CheckedSend(editor, LX_FIELDSCAN, FieldDecidesLine | FieldVisible, (LPARAM)list));
    for (uint32_t i = 0; i < 4; ++i) {
        TextLine line;
        ASSERT_TRUE(LineAt(i, &line));
        EXPECT_FALSE(line.flags & LineHidden) << "line " << i;
    }
    // A caret on a line that becomes hidden moves to the next shown line.
    Goto(0, 0);
    uint8_t narrow[] = {1, 11};
    // The narrow message takes its flags in the high byte of wParam, the wide one in the low byte.
    EXPECT_EQ(1, CheckedSend(editor, LX_FIELDSCANNARROW, FieldDecidesLine << 8, (LPARAM)narrow));
    EXPECT_EQ(1u, Caret().second);
    EXPECT_EQ(0, CheckedSend(editor, LX_FIELDSCAN, 0, 0)) << "no list";
}

// ----------------------------------------------------------- locate

TEST_F(FieldCommands, LocateWrapsStopsAtListedIdsAndHonoursNoWrap) {
    // Of the options used below, 0x0100 searches forward (without it the search goes backward),
    // 0x0200 accepts editable fields only and 0x2000 stops at the end instead of wrapping.
    Build("ab cd\r\nef gh\r\nij", {{1, 0, 11}, {1, 1, 20}, {1, 2, 12}});
    // The caret has taken the last field: forward wraps to the first.
    Goto(1, 2);
    ASSERT_EQ(12, Kind());
    EXPECT_EQ(11, CheckedSend(editor, LX_LOCATEFIELD, 0x0100, 0));
    EXPECT_EQ(std::make_pair(1u, 0u), Caret());
    // No wrap from the last field: nothing, the caret stays.
    Goto(1, 2);
    EXPECT_EQ(0, CheckedSend(editor, LX_LOCATEFIELD, 0x2100, 0));
    EXPECT_EQ(std::make_pair(1u, 2u), Caret());
    // Only id 20, from either side.
    uint16_t list[] = {1, 20};
    Goto(0, 0);
    // Field 11 comes first on the way and is passed over, since it is not on the list.
    EXPECT_EQ(20, CheckedSend(editor, LX_LOCATEFIELD, 0x0100, (LPARAM)list));
    EXPECT_EQ(std::make_pair(1u, 1u), Caret());
    Goto(0, 2);
    EXPECT_EQ(20, CheckedSend(editor, LX_LOCATEFIELD, 0x0000, (LPARAM)list)) << "backward";
    EXPECT_EQ(std::make_pair(1u, 1u), Caret());
    // Backward from the first field wraps to the last.
    Goto(1, 0);
    EXPECT_EQ(12, CheckedSend(editor, LX_LOCATEFIELD, 0x0000, 0));
    uint8_t narrow[] = {1, 11};
    Goto(0, 1);
    EXPECT_EQ(11, CheckedSend(editor, LX_LOCATEFIELDNARROW, 0x0100, (LPARAM)narrow));
    EXPECT_EQ(std::make_pair(1u, 0u), Caret());
    // Editable only: a field without 0x04 is passed over.
    Goto(1, 1);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldEditable, 0));
    Goto(0, 1);
    EXPECT_EQ(12, CheckedSend(editor, LX_LOCATEFIELD, 0x0300, 0)) << "field 20 is not editable";
    Goto(0, 1);
    EXPECT_EQ(20, CheckedSend(editor, LX_LOCATEFIELD, 0x0100, 0)) << "without the option it is found";
}

// ----------------------------------------------------------- data, fill, number

TEST_F(FieldCommands, DataCopiesTheShownTextWithItsTerminatorOnlyForDataTexts) {
    Build("ab cd", {{1, 0, 11}, {4, 0, 12}});
    // Addressed by id and not by the caret, so it works before the caret is on the field.
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDDATA, 11, (LPARAM) "xyz"));
    char buffer[16];
    memset(buffer, kMarker, sizeof buffer);
    Goto(1, 0);
    EXPECT_EQ(3, CheckedSend(editor, LX_GETFIELDDATALEN, 0, 0));
    EXPECT_EQ(4, CheckedSend(editor, LX_GETFIELDDATA, 0, (LPARAM)buffer));
    // Four bytes are compared, so the terminating zero is checked as well.
    EXPECT_EQ(0, memcmp(buffer, "xyz", 4));
    EXPECT_EQ((char)kMarker, buffer[4]);
    // A field showing its own text ("F12", its name) copies no terminator.
    Goto(4, 0);
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldShowsData, 0));
    memset(buffer, kMarker, sizeof buffer);
    EXPECT_EQ(3, CheckedSend(editor, LX_GETFIELDDATALEN, 0, 0));
    // Without a terminator the caller must go by the returned length: 3 here, against 4 for the
    // data text of equal length above.
    EXPECT_EQ(3, CheckedSend(editor, LX_GETFIELDDATA, 0, (LPARAM)buffer));
    EXPECT_EQ(0, memcmp(buffer, "F12", 3));
    EXPECT_EQ((char)kMarker, buffer[3]);
}

TEST_F(FieldCommands, FillWritesAsManyCharactersAsTheWidthHolds) {
    Build("ab cd", {{1, 0, 11}, {4, 0, 12}});
    // Column 1 holds a field with a data text; the one at column 4 is turned into a field showing
    // its own text first.
    for (uint16_t column : {1, 4}) {
        Goto(column, 0);
        if (column == 4) {
            ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldShowsData, 0));
        }
        // This gives the data-text field its width. The field at column 4 has lost 0x08 by now, so
        // the limit cannot be set on it, but it has a width without one and the message still
        // answers 1.
        ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS1, FieldWidthLimited, 0));
        // The width and the character's advance, both in printer pixels.
        int32_t width = 0, advance = 0;
        {
            InstanceView inst(editor);
            TextStore* ts = &inst->store;
            TextLine* line = LineCacheGet(ts, inst->heap, inst.get(), inst->caretLine.block, inst->caretLine.offset);
            uint16_t start = 0, rb = 0, ro = 0;
            FindStyleRun(ts, inst->heap, line, column, &start, &rb, &ro);
            // Copied by value, so the run stays usable whatever the cache does during the calls
            // that follow.
            StyleRun run = *RunCacheGet(ts, inst->heap, inst.get(), rb, ro);
            auto f = (FieldObject*)BlockLock(inst->heap, run.object);
            // Written straight into the field object, so the width is exactly 100 printer pixels
            // without any conversion from document units.
            f->width = 100;
            width = f->width;
            BlockUnlock(inst->heap, run.object);
            advance = GetRunCharWidth(ts, inst->heap, &run, 'm', 0);
            PoolCacheRelease(ts, inst->heap);
        }
        ASSERT_GT(advance, 0);
        // Only whole characters count: an advance of 30 pixels gives 3 characters in 100 pixels
        // and leaves 10 unused.
        const int n = width / advance;
        EXPECT_EQ(1, CheckedSend(editor, LX_FILLFIELD, 'm', 0));
        EXPECT_EQ(n, CheckedSend(editor, LX_GETFIELDDATALEN, 0, 0)) << "column " << column;
        // Two bytes more than the text, as a data text is copied with its terminator and the other
        // field's text is not.
        std::vector<char> buffer(n + 2, (char)kMarker);
        CheckedSend(editor, LX_GETFIELDDATA, 0, (LPARAM)buffer.data());
        EXPECT_EQ(std::string(n, 'm'), std::string(buffer.data(), n));
        EXPECT_EQ(1, CheckedSend(editor, LX_FILLFIELD, 'm', 0)) << "already full: still filled";
    }
}

TEST_F(FieldCommands, FieldNumberIsSetOnlyOnOwnTextFieldsButAlwaysMarksModified) {
    Build("ab cd", {{1, 0, 11}});
    Goto(1, 0);
    EXPECT_EQ(0, CheckedSend(editor, LX_GETFIELDATTRBYTE, 0, 0));
    // Building the document has already modified it. The mark is cleared here so that the one set
    // below can be seen.
    CheckedSend(editor, LX_SETMODIFIED, 0, 0);
    parent.clear();
    ASSERT_EQ(0, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    // The number is refused with 0, yet the checks below find the document modified and the parent
    // told once.
    EXPECT_EQ(0, CheckedSend(editor, LX_SETFIELDATTRBYTE, 9, 0)) << "a data-text field has no number";
    EXPECT_EQ(1, CheckedSend(editor, LX_GETMODIFIED, 0, 0));
    EXPECT_EQ(1, Count(LXN_MODIFIED));
    ASSERT_EQ(1, CheckedSend(editor, LX_SETFIELDPROPS2, FieldShowsData, 0));
    EXPECT_EQ(1, CheckedSend(editor, LX_SETFIELDATTRBYTE, 9, 0));
    EXPECT_EQ(9, CheckedSend(editor, LX_GETFIELDATTRBYTE, 0, 0));
}

// ----------------------------------------------------------- deletion

TEST_F(FieldCommands, DeletingTheLastRunLeavesAnEmptyRunInTheFieldsFormat) {
    Build("ab", {{2, 0, 11}});
    Goto(2, 0);
    ASSERT_EQ(11, Kind());
    std::string before;
    TextLine line;
    ASSERT_TRUE(LineAt(0, &line, &before));
    EXPECT_EQ(1, CheckedSend(editor, LX_DELETEFIELD, 0x100, 0));
    std::string after;
    ASSERT_TRUE(LineAt(0, &line, &after));
    // Exactly one byte goes, the field's own; the letters around it stay.
    EXPECT_EQ(before.size() - 1, after.size());
    EXPECT_EQ(std::string::npos, after.find((char)AnchorField));
    EXPECT_EQ(0, FieldRuns());
    EXPECT_EQ(0xFFFF, Flags());
    EXPECT_EQ(0, CheckedSend(editor, LX_DELETEFIELD, 0, 0)) << "nothing left to delete";
}

TEST_F(FieldCommands, DeletingFieldsOfANameEndsOnEveryDocument) {
    // The documents cover two neighbouring fields of one id, another id left standing between
    // them, and a name that no field has. In the last, id stays 0, nothing is deleted and field 12
    // remains.
    struct Doc {
        const char* text;
        std::vector<Place> fields;
        uint16_t id;
        int left;
    } docs[] = {
        {"ab\r\ncd", {{1, 0, 11}, {1, 1, 11}, {2, 1, 11}}, 11, 0},
        {"ab cd\r\nef", {{1, 0, 11}, {3, 0, 12}, {1, 1, 11}}, 11, 1},
        {"ab", {{1, 0, 12}}, 11, 1},
    };
    for (auto& d : docs) {
        Build(d.text, d.fields);
        // The name gives the id; each found field is deleted until none is left.
        std::string name = "F" + std::to_string(d.id);
        uint16_t id = 0;
        LRESULT count = CheckedSend(editor, LX_GETFIELDCOUNT, 0, 0);
        for (LRESULT i = 1; i <= count && !id; ++i) {
            uint16_t candidate = (uint16_t)CheckedSend(editor, LX_GETFIELDID, i, 0);
            // With 1 in lParam the text locked is the field's name, which is compared with the one
            // looked for.
            auto p = (const char*)CheckedSend(editor, LX_LOCKFIELDTEXT, candidate, 1);
            if (p && name == p) id = candidate;
            // Needed in each pass, also after a match: while a field text is locked, the locate
            // and delete messages below would be refused.
            CheckedSend(editor, LX_UNLOCKFIELDTEXT, 0, 0);
        }
        int deleted = 0;
        // The limit of 20 turns an endless search into a failed check: the loop must end by
        // finding no more fields, well before that.
        for (int guard = 0; guard < 20 && id; ++guard) {
            uint16_t list[] = {1, id};
            // Moves the caret onto the field it finds, which is the one the next message deletes.
            // It wraps, so the caret's place after a deletion does not matter.
            if (!CheckedSend(editor, LX_LOCATEFIELD, 0x0100, (LPARAM)list)) break;
            ASSERT_EQ(1, CheckedSend(editor, LX_DELETEFIELD, 0x100, 0));
            ++deleted;
        }
        EXPECT_LT(deleted, 20) << d.text;
        EXPECT_EQ(d.left, FieldRuns()) << d.text;
    }
}

}  // namespace

// ------------------------------------------------ format set over a field

// A character format set with the caret on a field, without a selection,
// lays the field out again: its line and its width come out as those of the
// same field inserted after the format was set, and differ from the field
// left in the document's base format.
TEST_F(FieldCommands, FormatSetOnTheFieldLaysItOutAsIfInsertedInThatFormat) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        // 0 in the bold case, which also turns off the checks for a larger height at the end.
        uint16_t quarterPoints;  // LX_SETCHARFORMAT only
        LONG weight;
    };
    const Case cases[] = {
        {"size", LX_SETCHARFORMAT, 0x80 | 2, 160, FW_NORMAL},
        {"face and size", LX_SETCHARFORMAT, 0xC0 | 2, 120, FW_NORMAL},
        {"bold through the family message", LX_SETFONTFAMILY, RunBold, 0, 0},
    };
    struct Seen {
        LRESULT pageX, lineHeight;
        int64_t docHeight;
        int16_t font;
    };
    // Measures the field of "abc" standing at column 1. Column 2 lies right behind it, so the
    // caret's page position there includes the field's width.
    auto measure = [&]() {
        Seen s{};
        Goto(2, 0);
        s.pageX = CheckedSend(editor, LX_GETCARETPAGEX, 0, 0);
        s.lineHeight = CheckedSend(editor, LX_GETPARAHEIGHT, 0, 0);
        InstanceView inst(editor);
        s.docHeight = LongPosValue(inst->docHeight);
        TextLine line;
        uint16_t start = 0, rb = 0, ro = 0;
        TextStore* ts = &inst->store;
        if (ReadLine(ts, inst.get(), inst->heap, inst->caretLine.block, inst->caretLine.offset, &line)) {
            // Column 1 is the field itself; its run leads to the field object that holds the font.
            // If any step fails, font keeps its 0.
            FindStyleRun(ts, inst->heap, &line, 1, &start, &rb, &ro);
            if (StyleRun* r = RunCacheGet(ts, inst->heap, inst.get(), rb, ro)) {
                if (auto f = (FieldObject*)BlockLock(inst->heap, r->object)) {
                    s.font = f->font;
                    BlockUnlock(inst->heap, r->object);
                }
            }
        }
        PoolCacheRelease(ts, inst->heap);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharFormat cf;
        memset(&cf, 0, sizeof cf);
        cf.size = c.quarterPoints;
        cf.lf.lfHeight = c.quarterPoints;
        cf.lf.lfWeight = c.weight;
        cf.lf.lfCharSet = ANSI_CHARSET;
        strcpy(cf.lf.lfFaceName, "Courier New");
        // The two messages take their lParam differently: one a pointer to the format, the other
        // the value -1.
        auto set = [&]() {
            return c.message == LX_SETCHARFORMAT ? CheckedSend(editor, c.message, c.wParam, (LPARAM)&cf)
                                                 : CheckedSend(editor, c.message, c.wParam, -1);
        };
        // Each case on a new editor: the insertion format outlives a new text.
        auto fresh = [&]() {
            // SetUp also turns word wrap off again and clears the recorded notifications. The last
            // editor made this way is left to TearDown.
            DestroyWindow(editor);
            SetUp();
        };
        // The field in the base format, names shown so that it has a width.
        fresh();
        Build("abc", {{1, 0, 12}});
        CheckedSend(editor, LX_SETFIELDNAMESVISIBLE, 1, 0);
        Seen base = measure();
        // The format set over the field.
        Goto(1, 0);
        ASSERT_EQ(12, Kind());
        parent.clear();
        ASSERT_EQ(1, set());
        Seen reformatted = measure();
        // The format set first, then the field inserted in it.
        fresh();
        Build("abc", {});
        CheckedSend(editor, LX_SETFIELDNAMESVISIBLE, 1, 0);
        Goto(1, 0);
        ASSERT_EQ(1, set());
        ASSERT_EQ(1, CheckedSend(editor, LX_INSERTFIELD, 12 | (kEditableVisible << 8), (LPARAM) "F12"));
        Seen inserted = measure();

        // The field inserted after the format was set is the reference. Being unequal to the base
        // as well shows that the format had an effect at all.
        EXPECT_EQ(inserted.font, reformatted.font);
        EXPECT_NE(base.font, reformatted.font);
        EXPECT_EQ(inserted.pageX, reformatted.pageX);
        EXPECT_NE(base.pageX, reformatted.pageX);
        EXPECT_EQ(inserted.lineHeight, reformatted.lineHeight);
        EXPECT_EQ(inserted.docHeight, reformatted.docHeight);
        // Bold alone need not make the line higher, so growth is expected only where a size was
        // given.
        if (c.quarterPoints > 0) {
            EXPECT_GT(reformatted.lineHeight, base.lineHeight);
            EXPECT_GT(reformatted.docHeight, base.docHeight);
        }
    }
}
