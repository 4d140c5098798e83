// Paragraph tab stops and indents: the per-paragraph changes of a ruler list
// over every paragraph the selection touches, the messages that make them,
// the paragraph-format block exchanged with the host and the document's
// default tab width.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;
struct EditSelection;
struct PrinterInfo;

// The position of a marker just right of the caret.
constexpr int32_t kAtCaret = 0x8000000;
// The answer of a marker that was refused or is already present.
constexpr int32_t kMarkerRefused = 0x8000000;

#pragma pack(push, 1)
// LX_MOVETABSTOP: in {new position in document units, old position in
// printer pixels}; out {new position in printer pixels, 0}, or {0, 0}.
struct TabMoveRecord {
    int32_t newPosition;
    int32_t oldPosition;
};
// LX_MOVEINDENT: the new position in document units, the old one in printer
// pixels (filled in), the first-line indent's new printer position (output)
// and the indent kind (6, 7 or 9; only the low byte counts).
struct IndentMoveRecord {
    int32_t newPosition;
    int32_t oldPosition;
    int32_t firstLine;
    uint16_t kind;
};
#pragma pack(pop)
static_assert(sizeof(TabMoveRecord) == 8, "tab move record is 8 bytes");
static_assert(sizeof(IndentMoveRecord) == 14, "indent move record is 14 bytes");

// What a message handler asks of every paragraph; starts zeroed.
struct ParaChangeRequest {
    int32_t position;          // document units with inUnits, else printer pixels; kAtCaret
    uint8_t kind;
    uint32_t inUnits;
    uint32_t announce;         // send the ruler data and repaint when done
    uint32_t columnCheck;      // refuse tab stops inside a column
    uint32_t formatInUnits;    // a format block's positions from its document-unit field
    uint16_t foundIndex;       // out: the marker added or found
    const uint8_t* format;     // paragraph-format block
    TabMoveRecord* tabMove;
    IndentMoveRecord* indentMove;
};

// The common prefix of the paragraph routines.
struct ParaContext {
    HWND window;
    TextStore* ts;
    EditInstance* inst;
    PagedHeap* heap;
    EditSelection* sel;
    const PrinterInfo* printer;  // null: the editor's own
};

typedef int32_t (*ParaCallback)(const ParaContext& c, ParaChangeRequest* rq);

// Calls the callback for every paragraph the selection touches, the caret
// paragraph last, with the caret line fields on a line of that paragraph;
// answers the caret paragraph's answer.
int32_t ApplyToSelectedParas(const ParaContext& c, ParaCallback callback, ParaChangeRequest* rq);

// Gives the caret paragraph's lines the list (0: none); with relayout the
// paragraph is fitted again. 1, or 0 when the re-fit failed.
int RulerListApplyToParagraph(const ParaContext& c, BlockHandle list, int relayout);
// Moves marker `index` of a locked list from `oldPos` to `newPos` (printer
// pixels), keeping the list sorted; a counted stop never passes another to
// the left. 1, or 0 when refused.
int RulerListMoveMarker(const EditInstance* inst, RulerList* list, uint32_t index, int32_t oldPos, int32_t newPos,
                        int32_t newUnits, int countedRule = 1);

// The per-paragraph callbacks.
int32_t RulerListAddMarker(const ParaContext& c, ParaChangeRequest* rq);
int32_t RulerListRemoveTab(const ParaContext& c, ParaChangeRequest* rq);
int32_t RulerListMoveTab(const ParaContext& c, ParaChangeRequest* rq);
int32_t RulerListMoveIndent(const ParaContext& c, ParaChangeRequest* rq);
int32_t RulerListReplace(const ParaContext& c, ParaChangeRequest* rq);
// Sets an indent of the caret paragraph (adding the missing indents). 1/0.
int RulerListSetIndent(const ParaContext& c, IndentMoveRecord* record);

// The message handlers.
int32_t AddTabStopMsg(const ParaContext& c, uint8_t kind, int32_t position);
int32_t RemoveTabStopMsg(const ParaContext& c, int32_t position);
int32_t MoveTabStopMsg(const ParaContext& c, TabMoveRecord* record);
int32_t MoveIndentMsg(const ParaContext& c, IndentMoveRecord* record);
int32_t SetParaFormat(const ParaContext& c, const uint8_t* block);
// The caret paragraph's paragraph-format block. 1, or 0 with *out null.
int GetParaFormat(TextStore* ts, EditInstance* inst, PagedHeap* heap, HGLOBAL* out);
// The default tab width in document units (0: 1500).
void SetDefaultTabWidth(const ParaContext& c, uint16_t width);
