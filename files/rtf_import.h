// The RTF import driver: a hidden RUVEV filter window per import, the import
// state its events work on, the list of the RTF document's fonts and the
// conversion of the RTF page set-up into the editor's.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "editor/notify.h"
#include "files/rtf_records.h"
#include "store/containers.h"
#include "store/font_table.h"

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;

// One font of the RTF font table.
#pragma pack(push, 1)
struct RtfFontEntry {
    uint16_t number;
    uint16_t family;      // 1 swiss, 2 modern, 3 roman, 4 script, 5 decorative, 6 technical, 7 nil
    uint16_t nameLength;  // as reported
    char name[34];        // at most 33 characters and a NUL
};
#pragma pack(pop)
static_assert(sizeof(RtfFontEntry) == 40, "RtfFontEntry is 40 bytes");

class RtfFontList : public GlobalArray {
public:
    void Init();
    uint16_t Add(const RtfFontRecord* font);
    uint16_t Find(uint16_t number);
    int ToFont(HDC printerIC, uint16_t number, int32_t halfPoints, uint8_t style, CharFormat* out);

private:
    // Whether an entry's face is a device font of the printer, asked once
    // per entry and context: 0 not yet asked, 1 a device font, 2 not.
    HDC deviceIC = nullptr;
    uint8_t deviceFace[64] = {};
    // The last number found and its entry: entries are only appended, so the
    // first entry of a number stays the first.
    uint16_t foundNumber = 0, foundIndex = 0xFFFF;
};

// Flags of the import state.
enum : uint16_t {
    RTFI_INSERT = 0x0001,
    RTFI_OWNMARKERS = 0x0002,
    RTFI_PAGESETUP = 0x0004,
    RTFI_FLDINST = 0x0008,
    RTFI_FLDRSLT = 0x0010,
    RTFI_INHEADER = 0x0040,
    RTFI_INFOOTER = 0x0080,
    RTFI_FLDDIRTY = 0x0100,
    RTFI_IGNOREDEST = 0x1000,
    RTFI_FLDMULTI = 0x2000,
    RTFI_PNTEXT = 0x4000,
};

// The font-table entries that runs of the file were given, by the run's
// font number, size and style: the answer the table's look-up gave, kept
// while the table holds the same entries (see RtfRunFontMemo in the events).
struct RtfRunFont {
    int32_t halfPoints;
    uint16_t number;
    uint8_t style;
    uint8_t used;
    uint16_t index;   // the entry the look-up answered
    uint16_t face;    // and what that entry held then
    int16_t size;
};
struct RtfRunFontMemo {
    RtfRunFont slots[512];
    // What the answers were found in: the font list, the entry block and its
    // count, entry 0 (the only entry rewritten in place) and the printer
    // context the sizes were converted with.
    const RtfFontList* list;
    HGLOBAL entries;
    int16_t count;
    uint16_t firstFace;
    int16_t firstSize;
    uint8_t firstStyle;
    HDC ic;
};

// The per-editor state of one import, from RtfImportBegin to RtfImportEnd.
struct RtfImportState {
    RtfFontList* fonts;
    ProgressState progress;
    HGLOBAL instText;        // "{" instruction "}"
    HGLOBAL resultText;      // the collected field result
    HGLOBAL outputBuffer;
    HGLOBAL colorMap;        // one byte per RTF colour number
    RtfCharRun instRun;
    RtfCharRun resultRun;    // text and length reused for the collected result
    uint16_t highestColor;
    HWND filter;
    uint16_t headerSkip, footerSkip, styleSheetDepth, fieldDepth;
    uint16_t flags;
    uint16_t paperWidth, paperHeight;  // twips
    uint16_t marginLeft, marginTop, marginRight, marginBottom;
    uint8_t pendingTabKind;
    uint16_t fieldWidth;     // printer pixels
    HDC printerIC;
    uint32_t resultLength;   // bytes held in resultText
    uint32_t instLength;
    uint16_t instRuns;       // text runs seen in the current instruction
    uint16_t resultRuns;     // and in the current result
    uint32_t failures;       // events that could not be applied (answered -1)
    RtfRunFontMemo runFonts;
    // The colour map's first bytes as they were last written (colorKnown of
    // them), read by every text run without locking the map.
    uint8_t colorCopy[256];
    uint16_t colorKnown;
};

// Process-wide: the default RTF font number of the last \deff.
extern uint16_t gRtfDefaultFont;

// The state of an editor's current import, or null.
inline RtfImportState* ImportState(EditInstance* inst);

// Twips to document units, rounded to a multiple of 10; document units to
// printer pixels.
int32_t RtfTwipsToUnits(int32_t twips, int32_t unitsPerInch);
int32_t RtfUnitsToPixels(int32_t units, int32_t dpi, int32_t unitsPerInch);

// 0, 0xFFFF (cannot open, no filter), 0xFFFB (not RTF), or 0x1FFFF when
// constructs could not be applied and the document is incomplete.
uint32_t RtfImportFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, const char* fileName, int insert);
LRESULT RtfPasteMemory(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, HGLOBAL text);
void RtfImportBegin(EditInstance* inst, PrinterInfo* printer, HWND filter, int insert);
void RtfImportEnd(EditInstance* inst, int redraw, int wordWrap);
void RtfApplyPageSetup(EditInstance* inst, PrinterInfo* printer);

#include "store/edit_instance.h"
inline RtfImportState* ImportState(EditInstance* inst) { return (RtfImportState*)inst->rtfImport; }
