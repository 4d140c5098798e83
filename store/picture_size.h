// The picture at the caret: its sizing option, its displayed size and its
// offsets, exchanged in document units (the editor's units per inch) and
// kept in screen pixels.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;

// What the queries answer when the caret is on no picture.
constexpr uint32_t kNoPictureSize = 0x80008000;
constexpr uint32_t kNoPictureMode = 0xFFFF;

// The set routines answer 1, or 0 when the run at the caret column is not a
// picture.
int SetPictureSizeMode(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, uint16_t option);
uint32_t GetPictureSizeMode(TextStore* ts, EditInstance* inst, PagedHeap* heap);
int SetPictureSize(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t width, uint16_t height);
int SetPictureOffset(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                     const PrinterInfo* printer, int16_t x, int16_t y);
// Low word width (or x), high word height (or y), in document units.
uint32_t GetPictureSize(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
uint32_t GetPictureOffset(TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
