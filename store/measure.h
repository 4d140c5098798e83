// Measuring one item of a line (a text run, a tab, an object or an input
// field) in screen pixels and printer pixels side by side. One measurer
// serves fitting, caret placement, painting and print measuring; the mode
// says what it computes.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct PrinterInfo;
struct FontRecord;
struct FieldObject;

#pragma pack(push, 1)
// The common head of the object records of line drawings, pictures and
// reserved objects: what measuring and line heights read of them.
struct ObjectMetrics {
    uint8_t style;
    uint8_t color;
    int16_t font;
    uint16_t width;   // screen pixels
    uint16_t above;   // height above the base line
    uint16_t below;   // height below it
};
#pragma pack(pop)
static_assert(sizeof(ObjectMetrics) == 10, "object record head is 10 bytes");
static_assert(offsetof(ObjectMetrics, width) == 4, "ObjectMetrics layout");

// Measuring modes.
enum : int {
    MeasureWidths = 0,      // widths of the whole item, at most the character limit
    MeasureAdvances = 1,    // per-character screen advances into the advance buffer
    MeasureHit = 2,         // hit test against the width limit (screen pixels)
    MeasureHitVirtual = 3,  // hit test, also past the end of the line
    MeasureBreakBack = 4,   // last break before the width limit (printer pixels)
    MeasureBreak = 8,       // the same, at least one character
    MeasureBreakColumn = 16,
    MeasureBreakColumnEnd = 32,
    MeasureDecimal = 64,    // widths and the position of the decimal point
};

constexpr uint16_t kNoDecimal = 0xFFFF;

struct MeasureRequest {
    // 1. the document and the printer description (null: the editor's own)
    TextStore* ts;
    EditInstance* inst;
    PagedHeap* heap;
    const PrinterInfo* printer;
    // 2. the line's ruler list, locked, or null
    const RulerList* ruler;
    // 3. where the item starts (indent included)
    int32_t screenX;
    int32_t printerX;
    // 4. the run
    BlockRef run;
    const StyleRun* runRecord;
    // 5. the line, its locked text and the item's start offset in it
    const TextLine* line;
    const uint8_t* text;
    uint16_t start;
    // 6. limits
    uint16_t charLimit;
    int32_t widthLimit;
    // 7. results
    int32_t screenWidth;
    int32_t printerWidth;
    uint16_t count;
    uint16_t breakPos;      // 0 none, else 1 + item-relative offset where the next line begins
    uint32_t objectFlag;
    int32_t decimalScreen;  // widths before the decimal point (mode 64)
    int32_t decimalPrinter;
    uint16_t decimalPos;    // kNoDecimal when none
    // 8. values for the tab-stop search, the virtual-space switches and the mode
    int32_t tabValue1;
    int32_t tabValue2;
    int32_t virtualSpace1;
    int32_t virtualSpace2;
    int mode;
};

// Fills the printer description the measurers use: the given one, else the
// editor's own entry of the printer table (all zero when it has none, which
// the conversions take as the screen).
void MeasurePrinterInfo(const EditInstance* inst, const PrinterInfo* given, PrinterInfo* out);

void MeasureItem(MeasureRequest* rq);
void MeasureTextItem(TextStore* ts, EditInstance* inst, const FontRecord* font, int32_t screenX, int32_t printerX,
                     const TextLine* line, const StyleRun* run, const uint8_t* text, uint16_t start,
                     uint16_t charLimit, int32_t widthLimit, int32_t* screenWidth, int32_t* printerWidth,
                     uint16_t* count, uint16_t* breakPos, int32_t* decimalScreen, int32_t* decimalPrinter,
                     uint16_t* decimalPos, int32_t virtualSpace1, int32_t virtualSpace2, int mode);
void MeasureTabItem(MeasureRequest* rq);
void MeasureFieldItem(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer,
                      const StyleRun* run, const FieldObject* field, const FontRecord* font,
                      int32_t* screenWidth, int32_t* printerWidth);
void MeasureObjectType5(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                        int32_t* screenWidth, int32_t* printerWidth);
void MeasureObjectType6(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                        int32_t* screenWidth, int32_t* printerWidth);
void MeasureObjectType7(EditInstance* inst, const PrinterInfo* printer, const ObjectMetrics* object,
                        int32_t* screenWidth, int32_t* printerWidth);
