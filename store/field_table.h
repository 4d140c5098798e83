// The input-field table: one entry per field id with its data text and name,
// and the field object that every occurrence of a field in the text carries.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "store/paged_heap.h"

struct TextStore;
struct EditInstance;
struct EditSelection;
struct PrinterInfo;

#pragma pack(push, 1)
struct FieldTableEntry {
    uint16_t id;
    BlockHandle data;  // zero-terminated data text, or 0
    BlockHandle name;  // zero-terminated name, or 0
};
static_assert(sizeof(FieldTableEntry) == 10, "FieldTableEntry is 10 bytes");
static_assert(offsetof(FieldTableEntry, data) == 2, "FieldTableEntry layout");
static_assert(offsetof(FieldTableEntry, name) == 6, "FieldTableEntry layout");

// Header of a field object; the own text follows it.
struct FieldObject {
    uint8_t style;
    uint8_t color;
    int16_t font;
    uint16_t width;      // printer pixels
    uint16_t textLen;    // own text length
    uint16_t flags;      // FieldFlag*
    uint8_t lineCount;
    uint8_t number;      // shown in the field-number view
    // own text (textLen bytes, no terminator)
};
static_assert(sizeof(FieldObject) == 12, "FieldObject header is 12 bytes");
static_assert(offsetof(FieldObject, width) == 4, "FieldObject layout");
static_assert(offsetof(FieldObject, flags) == 8, "FieldObject layout");
static_assert(offsetof(FieldObject, lineCount) == 10, "FieldObject layout");
#pragma pack(pop)

inline char* FieldOwnText(FieldObject* f) { return (char*)(f + 1); }
inline const char* FieldOwnText(const FieldObject* f) { return (const char*)(f + 1); }
// The own text's length as far as the object's heap block holds it (the
// object must be the locked address of its block): a damaged length never
// reads past the block.
inline uint16_t FieldOwnTextLength(const FieldObject* f) {
    auto header = (const HeapBlockHeader*)((const uint8_t*)f - sizeof(HeapBlockHeader));
    uint32_t capacity = header->size > sizeof(HeapBlockHeader) + sizeof(FieldObject)
                            ? header->size - sizeof(HeapBlockHeader) - sizeof(FieldObject)
                            : 0;
    return f->textLen <= capacity ? f->textLen : (uint16_t)capacity;
}

enum : uint16_t {
    FieldAlignMask = 0x0003,   // 1 right-aligned, else left
    FieldEditable = 0x0004,
    FieldShowsData = 0x0008,   // shows the table's data text; own text is the name
    FieldVisible = 0x0020,
    FieldDecidesLine = 0x0040, // the line is hidden exactly when the field is not visible
    FieldWidthLimited = 0x0080,
    FieldMultiLine = 0x0100,
};

constexpr uint16_t kFirstFieldId = 10;  // ids below are refused
constexpr uint32_t kFieldEntryBytes = sizeof(FieldTableEntry);

uint16_t FieldIdByIndex(TextStore* ts, EditInstance* inst, void* ignored, uint32_t index);
uint16_t FieldIdByName(TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* name);
int FieldSetName(TextStore* ts, EditInstance* inst, PagedHeap* heap, const char* name, int32_t length,
                 uint16_t id);
int FieldSetData(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t id,
                 const char* text, int32_t length);
BlockHandle FieldDataHandle(TextStore* ts, EditInstance* inst, uint16_t id);
// The name handle of an id's entry, 0 when none.
BlockHandle FieldNameHandle(TextStore* ts, EditInstance* inst, uint16_t id);
char* FieldTextLock(TextStore* ts, EditInstance* inst, PagedHeap* heap, uint16_t id, int which);
void FieldTextUnlock(TextStore* ts, EditInstance* inst, PagedHeap* heap);
int InsertFieldAtCaret(HWND window, TextStore* ts, EditInstance* inst, PagedHeap* heap, EditSelection* sel,
                       PrinterInfo* printer, const char* name, uint16_t id, uint8_t style, uint8_t color,
                       uint16_t flags, uint16_t font, int notify);
// Number of entries the table holds (the sentinel included); 0 without a table.
uint32_t FieldEntryCount(TextStore* ts, EditInstance* inst);
