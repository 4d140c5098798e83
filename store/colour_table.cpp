// The colour table.
#include "store/colour_table.h"
#include <cstdlib>
#include <cstring>
#include "store/edit_instance.h"

// Builds and edits the colour table that TextStore owns through colorTable, while its length sits
// apart in the EditInstance as colorCount. The two must change together, and a missing table
// counts as empty. InitColorTable runs first and copies these defaults, so a table position is the
// index that lookups return. Values are COLORREFs with blue in the high byte: 0xFF0000 at index 1
// is blue.
const COLORREF kDefaultColors[kDefaultColorCount] = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
    0x7F0000, 0x7F7F00, 0x007F00, 0x7F007F, 0x00007F, 0x007F7F, 0x7F7F7F, 0xC0C0C0,
};

int InitColorTable(TextStore* ts, EditInstance* inst) {
    if (!ts || !inst) return 0;
    free(ts->colorTable);
    // Cleared before the allocation, so a failure leaves an empty table and no dangling pointer.
    ts->colorTable = nullptr;
    inst->colorCount = 0;
    auto table = (COLORREF*)malloc(sizeof(COLORREF) * kDefaultColorCount);
    if (!table) return 0;
    memcpy(table, kDefaultColors, sizeof kDefaultColors);
    ts->colorTable = table;
    inst->colorCount = kDefaultColorCount;
    return 1;
}

int SetColorTableEntry(void*, TextStore* ts, EditInstance* inst, COLORREF color, int index) {
    if (!ts || !inst) return 0;
    uint16_t count = ts->colorTable ? inst->colorCount : 0;
    // An empty table has no last entry to replace, so any index appends.
    if (index < 0 || count == 0) {
        if (count >= kMaxColorCount) return 0;
        auto grown = (COLORREF*)realloc(ts->colorTable, sizeof(COLORREF) * (count + 1));
        if (!grown) return 0;
        grown[count] = color;
        ts->colorTable = grown;
        inst->colorCount = (uint16_t)(count + 1);
        return 1;
    }
    // With 16 entries, index 40 replaces entry 15.
    if (index >= count) index = count - 1;
    ts->colorTable[index] = color;
    return 1;
}

void MapOldColorIndex(uint8_t* index) {
    if (!index) return;
    // Must run once per stored index: a second pass would turn 1, now 5, back into 1.
    switch (*index) {
    case 1: *index = 5; break;
    case 2: *index = 6; break;
    case 4: *index = 2; break;
    case 5: *index = 1; break;
    case 6: *index = 4; break;
    case 7: *index = 14; break;
    default: break;
    }
}

uint8_t FindColorIndex(HWND window, TextStore* ts, EditInstance* inst, COLORREF color) {
    if (!ts || !inst || !ts->colorTable) return kNoColorIndex;
    uint16_t count = inst->colorCount;
    if (count > kMaxColorCount) count = kMaxColorCount;
    for (uint16_t i = 0; i < count; ++i)
        if (ts->colorTable[i] == color) return (uint8_t)i;
    // A DC from GetDC is released below; the instance's own outputDC is kept.
    HDC dc = inst->outputDC ? inst->outputDC : GetDC(window);
    if (!dc) return kNoColorIndex;
    uint8_t found = kNoColorIndex;
    COLORREF want = GetNearestColor(dc, color);
    for (uint16_t i = 0; i < count; ++i) {
        if (GetNearestColor(dc, ts->colorTable[i]) == want) {
            found = (uint8_t)i;
            break;
        }
    }
    if (dc != inst->outputDC) ReleaseDC(window, dc);
    return found;
}

COLORREF ColorTableEntry(TextStore* ts, EditInstance* inst, uint8_t index) {
    if (!ts || !inst || !ts->colorTable || index >= inst->colorCount) return 0;
    return ts->colorTable[index];
}
