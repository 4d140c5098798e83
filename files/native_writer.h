// The native document writer: the whole document (or the selected lines)
// as tagged records into a file or a new memory block.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct DocStream;

// target: the file name, or with writer flag 0x08 the address of the HGLOBAL
// slot that receives the new block. Result: 0 done, 0xFFFE cannot create or
// write, 0xFFFA the file is in use. Done clears the modified flag and leaves
// the bytes written into memory (0 for a file) in the instance's save value.
uint32_t SaveNativeFile(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                        UINT openMode, const void* target, uint32_t writerFlags);

// One record that may need splitting: total counts the head. 1, or 0 when a
// write failed.
int WriteLongRecord(DocStream* s, const void* data, uint32_t total, const void* head, uint16_t headLength,
                    uint16_t wholeTag, uint16_t pieceTag);
