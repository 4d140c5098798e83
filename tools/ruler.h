// Ruler: a measuring scale in centimetres, inches or points along one edge of
// a strip, scrolled in step with the document by its owner.
#pragma once
#include <windows.h>
#include "tools/ruler_messages.h"

enum : int {
    RULER_SCALE_POINT = 5,
    RULER_SCALE_INCH = 10,
    RULER_SCALE_CM = 20,
    RULER_HORIZONTAL = 30,
    RULER_VERTICAL = 40,
};

struct RulerData {
    int edge;           // 1: numbers along the bottom (right), ticks from the top (left)
    int scale;          // RULER_SCALE_*
    HFONT font;         // label font, owned
    int offset;         // scroll offset in pixels
    SIZE sampleSize;    // extent of "0000" (horizontal) or "00" (vertical)
    int period;         // label period, 0 none
    int orientation;    // RULER_HORIZONTAL or RULER_VERTICAL (0 counts as vertical)
    int redraw;         // 0 while drawing is off
    TEXTMETRICA metrics;
};

// Division length in thousandths of a pixel, label step and minor ticks per
// division of a scale at a device resolution.
struct RulerScale {
    long long division;
    int step;
    int minor;
};
RulerScale RulerScaleConstants(int scale, int resolution);
