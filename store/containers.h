// Small building blocks of the engine: growable arrays in one moveable global
// block, byte helpers and the quicksort.
#pragma once
#include <windows.h>
#include <stdint.h>

// Array flags.
enum : uint16_t {
    GA_SORTED = 0x03,   // either bit: kept sorted
    GA_KEY1 = 0x04,     // 1-byte key
    GA_KEY2 = 0x08,     // 2-byte key
    GA_KEY4 = 0x10,     // 4-byte key
    GA_KEYMASK = 0x1C,
};
constexpr uint16_t kArrayNone = 0xFFFF;

// A growable array of fixed-width elements, optionally sorted by a 1-, 2- or
// 4-byte unsigned key at the start of each element.
class GlobalArray {
public:
    HGLOBAL block = nullptr;   // none while empty
    uint16_t elementSize = 0;
    uint16_t flags = 0;
    uint16_t growStep = 1;
    uint32_t capacity = 0;     // elements
    uint32_t lockCount = 0;
    void* locked = nullptr;    // last address Lock answered
    uint16_t count = 0;

    GlobalArray* Init(uint16_t flags, uint16_t growStep, uint16_t elementSize);
    void Destroy();
    void* Lock();
    void Unlock();
    uint16_t Insert(const void* element);
    uint16_t Find(const void* element);
    uint16_t RemoveAt(uint16_t index);
    uint16_t Remove(const void* element);
    uint16_t LowerBound(const void* key);
    // Element count.
    uint16_t Count() const { return count; }
    // Copies element i into out: false when i is not below the count.
    bool Get(uint16_t i, void* out);

private:
    uint16_t KeyWidth() const;
    int CompareKeys(const uint8_t* a, const uint8_t* b) const;
};

// Global memory handles of device-independent bitmap pictures; freed with the array.
class HandleArray : public GlobalArray {
public:
    HandleArray();
    ~HandleArray();
    int RemoveAndFree(HGLOBAL handle);
};

// Metafiles of pictures; deleted with the array.
class MetaFileArray : public GlobalArray {
public:
    MetaFileArray();
    ~MetaFileArray();
    int RemoveAndDelete(HMETAFILE handle);
};

// Handles of reserved objects.
class ObjectArray : public GlobalArray {
public:
    ObjectArray();
    ~ObjectArray();
};

// Byte helpers.
void* HugeMemMove(void* destination, const void* source, uint32_t count);
void* HugeMemSet(void* destination, int value, uint32_t count);
const void* MemFindByte(const void* address, int value, uint32_t count);
uint32_t StrLength(const char* text);
int MemCompare(const void* a, const void* b, uint32_t count);
void MemSwap(void* a, void* b, uint16_t count);
int IsAllBlank(const char* text, uint32_t count);
void SwapDwords(uint16_t count, void* a, void* b);
void SwapBytes(uint16_t count, void* a, void* b);

typedef int(__cdecl* SortCompare)(const void* a, const void* b);
// Median-of-three quicksort with insertion sort for ranges of 7 or fewer.
void SortArray(void* base, uint16_t count, uint16_t width, SortCompare compare);
