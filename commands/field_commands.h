// Commands on the input fields of the document: the field at the caret read
// and changed (width, flags, data, fill, number, deletion), every field of a
// list of ids given a width or flags, finding the next or previous field, the
// two view flags, and the text the in-place editor stores into its field.
//
// Field id lists: wide, a u16 count and that many u16 ids; narrow, a u8 count
// and that many u8 ids.
#pragma once
#include <windows.h>
#include <stdint.h>
struct TextStore;
struct EditInstance;
struct PagedHeap;
struct EditSelection;
struct PrinterInfo;
struct CharFormat;

// Flag modes of FieldPropsSet, FieldScan and FieldFlagsMerge.
enum : int { kFieldFlagsTemplate = 0, kFieldFlagsSet = 1, kFieldFlagsClear = 2 };

// The width in document units; -1 without a field or for a data-text field
// without a width limit.
int32_t FieldWidthGet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const PrinterInfo* printer);
// 1 set, 0 not. documentUnits: the width is in document units, else printer pixels.
int FieldWidthSet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, int32_t width, int documentUnits);
void FieldWidthSetById(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer, const uint16_t* ids, int32_t width, int documentUnits);
void FieldWidthSetByIdNarrow(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                             const PrinterInfo* printer, const uint8_t* ids, int32_t width, int documentUnits);
// 1 deleted, 0 not.
int FieldDeleteCurrent(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       const PrinterInfo* printer);
// Merges the value into a field's flags by mode; the line-hidden value
// follows a field that decides its line.
void FieldFlagsMerge(uint16_t* flags, uint16_t* lineHidden, uint16_t value, int mode);
// 1 done, 0 without a field at the caret.
int FieldPropsSet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint16_t value, int mode);
// The flags of the field at the caret, 0xFFFF without one.
uint16_t FieldFlagsGet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
// 1 done, 0 without a list.
int FieldScan(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
              const PrinterInfo* printer, const uint16_t* ids, uint16_t value, int mode);
int FieldScanNarrow(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                    const PrinterInfo* printer, const uint8_t* ids, uint16_t value, int mode);
// The id of the field found (its column and line number through the out
// parameters), or 0. ids may be null: any field. Options: 0x01 forward,
// 0x02 editable fields only, 0x10 shown fields only, 0x20 no wrap.
uint16_t FieldLocate(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint16_t* ids,
                     uint16_t* column, uint32_t* lineNumber, uint16_t options);
uint8_t FieldLocateNarrow(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, const uint8_t* ids,
                          uint16_t* column, uint32_t* lineNumber, uint16_t options);
// The text the field at the caret shows, copied to the buffer: the bytes
// copied (a data text with its NUL), -1 without a field.
int16_t FieldDataGet(TextStore* ts, EditInstance* inst, PagedHeap* heap, char* buffer);
int16_t FieldDataLength(TextStore* ts, EditInstance* inst, PagedHeap* heap);
// 1 filled, 0 not.
int FieldFillChar(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint8_t character);
// The field number, 255 without a field.
uint8_t FieldAttrByteGet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap);
int FieldAttrByteSet(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint8_t value);
void SetFieldNamesVisible(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                          const PrinterInfo* printer, int on);
void SetFieldViewFlag(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                      const PrinterInfo* printer, int on);
// Stores the text (length 0xFFFF: NUL-terminated) into the field at the
// caret: its id's data text, or with names shown or without flag 0x08 its
// own text. 1 stored, 0 without a field or memory.
int FieldStoreData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                   const PrinterInfo* printer, uint16_t length, const char* text, int namesShown);
// The format the command applied (mask and format as the set-format
// command took them) given to the field at the caret's record; its line is
// measured again with its fields. 1, or 0 without a field at the caret or
// when the font could not be had.
int FieldReformat(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                  const PrinterInfo* printer, uint32_t mask, const CharFormat* format);

#ifdef KV_TEST_BUILD
// Fault injection for tests: the next count stores into a field fail as a
// store without memory does (-1: every store until reset with 0).
void FieldTestFailStores(int count);
#endif
