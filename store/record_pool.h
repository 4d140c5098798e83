// Record pools of text lines and style runs, the memory reserve, the lock
// cache through which lines and runs are reached, and the constant hooks that
// other routines ask about lines.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "store/text_store.h"

struct EditInstance;

// Takes a line slot near the preferred position and links it before the line
// (block, offset).  Only the links are written; the rest of the slot is zero.
int TextLineInsertBefore(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                         uint16_t prefBlock, uint16_t prefOffset,
                         uint16_t lineBlock, uint16_t lineOffset,
                         uint16_t* newBlock, uint16_t* newOffset);
// Frees the line BEFORE (block, offset): its text and attached text blocks and
// its run slots.  Answers the freed line's height in the low 16 bits; *pageBreak
// is 1 when it had LinePageBreak or LinePageStart.
uint32_t TextLineFree(TextStore* ts, PagedHeap* heap, uint16_t lineBlock, uint16_t lineOffset,
                      int* pageBreak);
int TextLineAlloc(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                  uint16_t prefBlock, uint16_t prefOffset, uint16_t* outBlock, uint16_t* outOffset);
// Takes a run slot and links it at the head of the line's chain (atHead) or
// after the run (afterBlock, afterOffset).  Only the link is written.
int StyleRunLink(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, TextLine* line,
                 uint16_t prefBlock, uint16_t prefOffset, uint16_t afterBlock, uint16_t afterOffset,
                 uint16_t* outBlock, uint16_t* outOffset, int atHead);
// Unlinks and frees the line's first run (atHead) or the run after
// (prevBlock, prevOffset), and releases its object.
void StyleRunFree(TextStore* ts, PagedHeap* heap, TextLine* line,
                  uint16_t prevBlock, uint16_t prevOffset, int atHead);
int StyleRunAlloc(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap,
                  uint16_t prefBlock, uint16_t prefOffset, uint16_t* outBlock, uint16_t* outOffset);
// Allocates (handle 0) or resizes a block to size rounded up to 16 (0 becomes
// 16); on failure releases the memory reserve and tries once more.
BlockHandle BlockReAllocRetry(HWND window, TextStore* ts, PagedHeap* heap, BlockHandle handle,
                              uint32_t size);
#ifdef KV_TEST_BUILD
// Fault injection for tests: the next count calls that would grow or make a
// block fail (-1: every one until reset with 0); shrinks still succeed.
void RecordPoolTestFailGrowths(int count);
#endif
// Frees the reserve and tells the parent (LXN_MEMRESERVEFREED): 1; 0 when it
// was already gone.
int ReleaseMemoryReserve(HWND window, TextStore* ts);
// The line's ruler list for the native block writer: 0 without one, the line's
// own handle with fewer than 2 markers, else a copy without markers of kinds 4
// and 5 (0 when none remains or memory runs out).
BlockHandle CopyRulerList(void* ignored, PagedHeap* heap, const TextLine* line);
uint8_t NumberingAppliesAtLevel(void* ignored1, void* ignored2, const TextLine* line,
                                uint8_t level, uint8_t* outLineLevel);

// Constant hooks.
int RulerListQuery(int32_t* first, int32_t* second);
int RulerListQueryAt(int32_t* first, int32_t* second);
int RulerListQueryLine(PagedHeap* heap, const TextLine* line, int32_t* first, int32_t* second);
int LineGuardQuery(const TextLine* line);
int LineKeepQuery(const TextLine* line);
int LineGuardAllows(const TextLine* line);
int DeleteHookNone();
int LineSplitHookNone();
int NumberingKindNone(uint8_t* level);

// Lock cache.  A walk reaches its records through these; at most one pool
// block of each kind stays locked, and the previous address of a record is
// stale after the next call that may touch another block.  Null when the
// reference lies outside the pools or the block cannot be locked.
TextLine* LineCacheGet(TextStore* ts, PagedHeap* heap, const EditInstance* inst,
                       uint16_t block, uint16_t offset);
StyleRun* RunCacheGet(TextStore* ts, PagedHeap* heap, const EditInstance* inst,
                      uint16_t block, uint16_t offset);
// Unlocks the cached block and table of that kind.
void LineCacheRelease(TextStore* ts, PagedHeap* heap);
void RunCacheRelease(TextStore* ts, PagedHeap* heap);
void PoolCacheRelease(TextStore* ts, PagedHeap* heap);

// Forgets the pools' scan hints and table sizes: called whenever the pools
// are made or freed.
void PoolHintsReset(TextStore* ts);

// Pool geometry read back for checks: number of blocks of each kind and one
// table entry.  False when the index is not held.
uint16_t LinePoolBlockCount(const EditInstance* inst);
uint16_t RunPoolBlockCount(const EditInstance* inst);
bool LinePoolEntry(TextStore* ts, const EditInstance* inst, uint16_t index, PoolBlockEntry* out);
bool RunPoolEntry(TextStore* ts, const EditInstance* inst, uint16_t index, PoolBlockEntry* out);
// Whether the slot at (block, offset) is marked free.
bool LineSlotIsFree(TextStore* ts, PagedHeap* heap, const EditInstance* inst,
                    uint16_t block, uint16_t offset);
bool RunSlotIsFree(TextStore* ts, PagedHeap* heap, const EditInstance* inst,
                   uint16_t block, uint16_t offset);
