// The document's colour table: 16 fixed colours, then those that readers of
// stored documents append. Runs name a colour by a one-byte index.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;

constexpr uint16_t kDefaultColorCount = 16;
// Indexes are one byte and 0xFF means none, so the table never holds more
// than 255 entries.
constexpr uint16_t kMaxColorCount = 255;
constexpr uint8_t kNoColorIndex = 0xFF;

extern const COLORREF kDefaultColors[kDefaultColorCount];

// Frees an existing table, allocates the 16 defaults; 1, or 0 without memory.
int InitColorTable(TextStore* ts, EditInstance* inst);
// A negative index appends the colour, an index at or beyond the count
// replaces the last entry, any other replaces that entry; 1, or 0 when the
// table cannot grow (or is full).
int SetColorTableEntry(void* ignored, TextStore* ts, EditInstance* inst, COLORREF color, int index);
// Remaps a colour index stored by older versions of the native format.
void MapOldColorIndex(uint8_t* index);
// The first entry equal to the colour, else the first whose nearest screen
// colour equals the colour's nearest screen colour, else 0xFF.
uint8_t FindColorIndex(HWND window, TextStore* ts, EditInstance* inst, COLORREF color);
// The colour of an index; black for an index the table does not hold.
COLORREF ColorTableEntry(TextStore* ts, EditInstance* inst, uint8_t index);
