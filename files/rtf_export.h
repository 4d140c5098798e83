// The RTF export driver: a document, or its selection, written as Rich Text
// Format through a hidden RUVEV filter window, to a file or into a memory
// block. The header and footer panes export their own bodies for it.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;
struct ProgressState;
class GlobalArray;

// Flags of an export context.
enum : uint16_t {
    RTFX_EVERYLINE = 0x0001,   // hidden lines included (always set)
    RTFX_SELECTION = 0x0002,   // the selection only
};

#pragma pack(push, 1)
// What one body export needs: passed to RtfExportBody and, for the panes,
// with LX_RTFEXPORTBODY.
struct RtfExportContext {
    HWND filter;
    const uint16_t* fontMap;   // the exported editor's section of the font map
    uint32_t zero;
    uint16_t mode;             // 100 memory, 101 file
    uint16_t flags;            // RTFX_*
    // The selection's first range.
    uint16_t anchorColumn;
    uint16_t pad1;
    uint32_t anchorLine;
    uint16_t caretColumn;
    uint16_t pad2;
    uint32_t caretLine;
};
#pragma pack(pop)
static_assert(sizeof(RtfExportContext) == 32, "RtfExportContext layout");

// 0 done, 0xFFFE (cannot create or write) or 0xFFFA (file in use). In
// memory mode the text block is stored at *memoryOut (when given).
uint32_t RtfExport(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   PrinterInfo* printer, UINT openFlags, const char* fileName, int includeHidden, int selectionOnly,
                   uint32_t reserved, int memory, HGLOBAL* memoryOut = nullptr);
// The selection as RTF text in a new block: 1 with the block at *out, else 0.
int RtfCopyToMemory(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    PrinterInfo* printer, HGLOBAL* out);
// Writes the lines of one editor's text: 1 done, 0 when a writer message failed.
int RtfExportBody(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, PrinterInfo* printer,
                  ProgressState* progress, const RtfExportContext* context);
// Writes a pane's faces not yet in the face list and appends the pane's
// section to the font map: 1, or 0 when a write failed or memory ran out.
int MapRtfFontTable(HWND pane, EditInstance* exporting, uint16_t* entryCount, HGLOBAL* fontMap, GlobalArray* faces,
                    int memory);
// Splits a date stamp "yyyy-MM-dd-hh.mm.ss" into its six numbers; a part the
// text does not hold is -1. Answers 0 for an empty text.
int ParseDateStamp(const char* text, int32_t out[6]);

// The family code written for a printer-side pitch-and-family byte.
int32_t RtfFamilyCode(uint8_t pitchAndFamily);
// Document units to twips, rounded half away from zero.
int32_t RtfUnitsToTwips(int32_t units, int32_t unitsPerInch);
