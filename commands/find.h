// Finding a text in the document, one line at a time: a pattern compiled
// into codes (bytes, folded letters, "?" for any byte and one "*" gap of one
// to ten bytes) and scanned with skip tables forwards or backwards.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditInstance;
struct EditSelection;
struct FindState;
struct PagedHeap;
struct PrinterInfo;
struct TextStore;

// Search flags (LX_FIND's wParam).
enum : uint32_t {
    FindIgnoreCase = 0x02,
    FindWholeWord = 0x04,
    FindFromCaret = 0x08,
    FindBackwardFlag = 0x10,
    FindNew = 0x20,
};

// Pattern codes beyond the bytes.
enum : uint32_t {
    FindCodeGap = 256,
    FindCodeAny = 257,
};
constexpr uint32_t kFindMaxCodes = 128;

// Compile the pattern into the state's codes; 1, or 0 when it is empty, has
// two inner "*" or needs more than 128 codes.
int FindCompileForward(FindState* state, const char* pattern, int ignoreCase);
int FindCompileBackward(FindState* state, const char* pattern, int ignoreCase);
void FindSkipTableForward(FindState* state);
void FindSkipTableBackward(FindState* state);

// The first occurrence in [start, end): its start and *length; the pattern
// pointer itself when there is none; null when compiling failed.
const uint8_t* FindForward(FindState* state, const uint8_t* start, const uint8_t* end, const char* pattern,
                           int ignoreCase, int wholeWord, int compile, uint16_t* length);
// The last occurrence in [start, last].
const uint8_t* FindBackward(FindState* state, const uint8_t* last, const uint8_t* start, const char* pattern,
                            int ignoreCase, int wholeWord, int compile, uint16_t* length);

// LX_FIND: 0 not found, 1 found and selected, 2 the pattern is invalid.
int FindTextMsg(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                FindState* state, const PrinterInfo* printer, uint32_t flags, const char* pattern);
