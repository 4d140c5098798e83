// The caret motions of the arrow and paging keys: one character or word left or right,
// one line up or down aiming at the wanted x, and the view kept around the caret (scrolled one
// line when the caret leaves it); the selection is extended with Shift or
// dropped without it, and the insertion format follows the caret.
#pragma once
#include <windows.h>
#include <stdint.h>

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PagedHeap;
struct PrinterInfo;
struct CaretSnapshot;

// One character (with Ctrl one word) left / right, crossing to the
// previous or next line at a line's edge. 1, or 0 when an embedded edit
// could not be ended.
int CaretLeft(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              CaretSnapshot* snapshot, const PrinterInfo* printer);
int CaretRight(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
               CaretSnapshot* snapshot, const PrinterInfo* printer);

// One line down / up. 1 when the caret moved to another line without the
// view being scrolled or repainted for it and without stopping at a block
// boundary; 0 otherwise (also when nothing moved).
int CaretLineDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  CaretSnapshot* snapshot, const PrinterInfo* printer);
int CaretLineUp(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                CaretSnapshot* snapshot, const PrinterInfo* printer);

// One view height down / up: the caret keeps its window y where the
// document allows, the view moves by about its height and is repainted.
void CaretPageDown(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer);
void CaretPageUp(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                 const PrinterInfo* printer);

// The snapshot the motions compare against: the caret state before a motion.
void TakeCaretSnapshot(const EditInstance* inst, CaretSnapshot* snapshot);
