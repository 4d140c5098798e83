// Tab stops in the painted line: the text after a right, centre or decimal
// stop is painted where layout puts it, compared with the same text after a
// left stop at the same place.
#include "tests/commands/para_fixture.h"
#include "commands/para_tabs.h"
#include "store/tab_stops.h"

namespace {

constexpr int32_t kInch = 2540;

class TabPaint : public ParaEditor {
protected:
    // The first dark column at or right of `from` in the first line's band.
    int InkStart(int from) {
        MemorySurface surface(300, 200);
        surface.Fill(RGB(255, 255, 255));
        EXPECT_EQ(0, CheckedSend(editor, LX_SETOUTPUTDC, (WPARAM)surface.dc, 0));
        int band = 0;
        {
            InstanceView inst(editor);
            band = inst->caretHeight > 0 ? inst->caretHeight : 16;
        }
        int found = -1;
        for (int x = from; x < surface.width && found < 0; ++x)
            if (surface.Dark(x, 0, x + 1, band) > 0) found = x;
        CheckedSend(editor, LX_SETOUTPUTDC, 0, 0);
        return found;
    }
};

TEST_F(TabPaint, TextAfterTheStopIsPaintedWhereLayoutPutsIt) {
    WordWrap(false);
    struct Case {
        const char* name;
        uint8_t kind;
    } cases[] = {{"Right", TabRight}, {"Centre", TabCentre}, {"Decimal", TabDecimal}};
    SetText("a\t12.5");
    ASSERT_NE(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, TabLeft, kInch / 2));
    const int32_t leftX = CaretXAt(2, 0);
    const int after = CaretXAt(1, 0) + 1;
    const int leftInk = InkStart(after);
    ASSERT_GE(leftInk, 0);
    EXPECT_LE(std::abs(leftInk - leftX), 2) << "the ink starts at the text's place";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText("a\t12.5");
        ASSERT_NE(kMarkerRefused, CheckedSend(editor, LX_ADDTABSTOP, c.kind, kInch / 2));
        const int32_t x = CaretXAt(2, 0);
        EXPECT_LT(x, leftX) << "the text moves left of the stop";
        const int ink = InkStart(after);
        EXPECT_EQ(x - leftX, ink - leftInk);
    }
}

}  // namespace
