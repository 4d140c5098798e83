// Splitter pane: a thin bar dragged up or down to move a division of its parent.
#pragma once
#include <windows.h>
#include "tools/pane_messages.h"

struct PaneData {
    int position;    // last vertical mouse position of a drag, parent client coordinates
    BYTE dragging;   // 1 between the press and the release
};
