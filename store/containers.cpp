// Growable arrays in one moveable global block, byte helpers and the quicksort.
#include "store/containers.h"
#include <string.h>

// ------------------------------------------------------------ GlobalArray

uint16_t GlobalArray::KeyWidth() const
{
    // The lowest width wins if several key flags are set; 0 means elements have no key and are
    // compared as whole byte strings.
    if (flags & GA_KEY1) return 1;
    if (flags & GA_KEY2) return 2;
    if (flags & GA_KEY4) return 4;
    return 0;
}

int GlobalArray::CompareKeys(const uint8_t* a, const uint8_t* b) const
{
    // Keys compare as unsigned numbers, so the two-byte key 0x8000 sorts after 0x7FFF. Copying
    // them out with memcpy avoids any need for alignment.
    uint32_t x = 0, y = 0;
    switch (KeyWidth()) {
    case 1:
        x = *a;
        y = *b;
        break;
    case 2: {
        uint16_t p, q;
        memcpy(&p, a, 2);
        memcpy(&q, b, 2);
        x = p;
        y = q;
        break;
    }
    case 4:
        memcpy(&x, a, 4);
        memcpy(&y, b, 4);
        break;
    default:
        return MemCompare(a, b, elementSize);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

GlobalArray* GlobalArray::Init(uint16_t newFlags, uint16_t step, uint16_t size)
{
    flags = newFlags;
    // A step of 0 would never enlarge the block, so it becomes 1.
    growStep = step ? step : 1;
    capacity = growStep;
    lockCount = 0;
    locked = nullptr;
    count = 0;
    uint16_t key = KeyWidth();
    // With a key flag the element is nothing but its key, and the size argument is ignored.
    elementSize = key ? key : size;
    // A failed allocation is not reported here; block stays null and the first Insert tries again.
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, (SIZE_T)capacity * elementSize);
    return this;
}

void GlobalArray::Destroy()
{
    if (block) {
        // Undoes every outstanding lock first, so pointers obtained from Lock are dead after this
        // call.
        while (lockCount > 0) {
            GlobalUnlock(block);
            --lockCount;
        }
        GlobalFree(block);
    }
    block = nullptr;
    locked = nullptr;
    lockCount = 0;
    count = 0;
    capacity = 0;
}

void* GlobalArray::Lock()
{
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) return nullptr;
    // Locks nest: each successful Lock needs its own Unlock, and while the count is above zero
    // Insert will not grow the block.
    ++lockCount;
    locked = p;
    return p;
}

void GlobalArray::Unlock()
{
    if (lockCount == 0 || !block) return;
    GlobalUnlock(block);
    --lockCount;
}

uint16_t GlobalArray::Insert(const void* element)
{
    if (!element || elementSize == 0) return kArrayNone;
    // The highest place handed out is therefore 0xFFFD.
    if (count >= 0xFFFE) return kArrayNone;  // indexes are u16; 0xFFFF means none
    // Reached after a failed first allocation, or after RemoveAt emptied the array and freed its
    // block.
    if (!block) {
        capacity = growStep;
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, (SIZE_T)capacity * elementSize);
        if (!block) return kArrayNone;
    } else if ((uint32_t)count + 1 >= capacity) {
        // A block locked by the owner must not move under its pointer.
        if (lockCount > 0) return kArrayNone;
        // Growth comes one element early: with a step of 4, the fourth insert (count 3) already
        // raises the capacity from 4 to 8.
        uint32_t grown = capacity + growStep;
        // On failure the old block is still valid, so the result goes into a separate variable and
        // the contents survive.
        HGLOBAL bigger = GlobalReAlloc(block, (SIZE_T)grown * elementSize, GMEM_MOVEABLE);
        if (!bigger) return kArrayNone;
        block = bigger;
        capacity = grown;
    }
    auto base = (uint8_t*)Lock();
    if (!base) return kArrayNone;
    uint16_t place = count;
    uint16_t key = KeyWidth();
    // Sorting needs a key; without one the sorted flag has no effect and the element is appended.
    if ((flags & GA_SORTED) && key) {
        place = 0;
        // Stops at the first key not below the new one, so a duplicate goes in front of its
        // equals: 20 put into 10, 20, 30 takes place 1.
        while (place < count && CompareKeys(base + (uint32_t)place * elementSize, (const uint8_t*)element) < 0)
            ++place;
        memmove(base + ((uint32_t)place + 1) * elementSize, base + (uint32_t)place * elementSize,
                (size_t)(count - place) * elementSize);
    }
    memcpy(base + (uint32_t)place * elementSize, element, elementSize);
    ++count;
    Unlock();
    return place;
}

uint16_t GlobalArray::Find(const void* element)
{
    if (!block || count == 0 || !element) return kArrayNone;
    auto base = (uint8_t*)Lock();
    if (!base) return kArrayNone;
    uint16_t key = KeyWidth();
    uint16_t found = kArrayNone;
    // Scans linearly even when sorted, and returns the first of several equal elements.
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = base + (uint32_t)i * elementSize;
        bool equal = key ? CompareKeys(e, (const uint8_t*)element) == 0 : MemCompare(e, element, elementSize) == 0;
        if (equal) {
            found = i;
            break;
        }
    }
    Unlock();
    return found;
}

uint16_t GlobalArray::RemoveAt(uint16_t index)
{
    // An index past the end changes nothing and comes back as it was; kArrayNone is the answer
    // when a removal is refused.
    if (index >= count) return index;
    if (lockCount > 0 && count == 1) return kArrayNone;  // the owner holds the block
    auto base = (uint8_t*)Lock();
    if (!base) return kArrayNone;
    if ((uint32_t)index + 1 < count)
        memmove(base + (uint32_t)index * elementSize, base + ((uint32_t)index + 1) * elementSize,
                (size_t)(count - index - 1) * elementSize);
    --count;
    Unlock();
    // An empty array keeps no block. The flags, step and element size remain, so a later Insert
    // can start afresh.
    if (count == 0) {
        GlobalFree(block);
        block = nullptr;
        locked = nullptr;
        capacity = 0;
    }
    return index;
}

uint16_t GlobalArray::Remove(const void* element)
{
    uint16_t index = Find(element);
    if (index == kArrayNone) return kArrayNone;
    return RemoveAt(index);
}

uint16_t GlobalArray::LowerBound(const void* key)
{
    uint16_t width = KeyWidth();
    // An empty or unsorted array gives kArrayNone, not 0. Otherwise the result runs from 0 to
    // count: in 10, 20, 30 the key 25 gives 2 and 99 gives 3, which is no valid element index.
    if (!block || count == 0 || !(flags & GA_SORTED) || !width || !key) return kArrayNone;
    auto base = (uint8_t*)Lock();
    if (!base) return kArrayNone;
    uint16_t i = 0;
    while (i < count && CompareKeys(base + (uint32_t)i * elementSize, (const uint8_t*)key) < 0) ++i;
    Unlock();
    return i;
}

bool GlobalArray::Get(uint16_t i, void* out)
{
    if (i >= count || !out) return false;
    auto base = (uint8_t*)Lock();
    if (!base) return false;
    memcpy(out, base + (uint32_t)i * elementSize, elementSize);
    Unlock();
    return true;
}

// ------------------------------------------------------------ typed forms

HandleArray::HandleArray() { Init(GA_KEY4, 1, 4); }

HandleArray::~HandleArray()
{
    // The array owns the handles stored in it, so they are freed before the block that lists them.
    auto base = (HGLOBAL*)Lock();
    if (base) {
        for (uint16_t i = 0; i < count; ++i) GlobalFree(base[i]);
        Unlock();
    }
    Destroy();
}

int HandleArray::RemoveAndFree(HGLOBAL handle)
{
    // A handle that is not in the array is not freed, and the result is 0.
    uint16_t index = Find(&handle);
    if (index == kArrayNone) return 0;
    RemoveAt(index);
    GlobalFree(handle);
    return 1;
}

MetaFileArray::MetaFileArray() { Init(GA_KEY4, 1, 4); }

MetaFileArray::~MetaFileArray()
{
    auto base = (HMETAFILE*)Lock();
    if (base) {
        // Metafile handles must go through DeleteMetaFile, not GlobalFree.
        for (uint16_t i = 0; i < count; ++i) DeleteMetaFile(base[i]);
        Unlock();
    }
    Destroy();
}

int MetaFileArray::RemoveAndDelete(HMETAFILE handle)
{
    uint16_t index = Find(&handle);
    if (index == kArrayNone) return 0;
    RemoveAt(index);
    DeleteMetaFile(handle);
    return 1;
}

ObjectArray::ObjectArray() { Init(GA_KEY4, 1, 4); }

// Releases only the array's own block; the objects its entries refer to are left alone.
ObjectArray::~ObjectArray() { Destroy(); }

// ----------------------------------------------------------- byte helpers

void* HugeMemMove(void* destination, const void* source, uint32_t count)
{
    // memmove, so the two ranges may overlap.
    return memmove(destination, source, count);
}

void* HugeMemSet(void* destination, int value, uint32_t count)
{
    return memset(destination, value, count);
}

const void* MemFindByte(const void* address, int value, uint32_t count)
{
    if (count == 0 || !address) return nullptr;
    return memchr(address, value, count);
}

uint32_t StrLength(const char* text)
{
    return text ? (uint32_t)strlen(text) : 0;
}

int MemCompare(const void* a, const void* b, uint32_t count)
{
    if (count == 0) return 0;
    // Bytes compare as signed: 0x80 against 0x7F gives -255, the opposite order to the unsigned
    // keys of CompareKeys. The loop stops on the last byte at the latest, so the subtraction stays
    // inside the count, and a zero byte does not end it.
    auto p = (const int8_t*)a;
    auto q = (const int8_t*)b;
    uint32_t i = 0;
    while (i + 1 < count && p[i] == q[i]) ++i;
    return (int)p[i] - (int)q[i];
}

void MemSwap(void* a, void* b, uint16_t count)
{
    SwapBytes(count, a, b);
}

int IsAllBlank(const char* text, uint32_t count)
{
    // Ends at count or at a zero byte, whichever comes first, so empty text counts as blank.
    for (uint32_t i = 0; i < count && text[i]; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (!(c == ' ' || (c >= 9 && c <= 13))) return 0;
    }
    return 1;
}

void SwapDwords(uint16_t count, void* a, void* b)
{
    auto p = (uint8_t*)a;
    auto q = (uint8_t*)b;
    // The count is in four-byte units, not bytes.
    for (uint16_t i = 0; i < count; ++i, p += 4, q += 4) {
        uint32_t x, y;
        memcpy(&x, p, 4);
        memcpy(&y, q, 4);
        memcpy(p, &y, 4);
        memcpy(q, &x, 4);
    }
}

void SwapBytes(uint16_t count, void* a, void* b)
{
    auto p = (uint8_t*)a;
    auto q = (uint8_t*)b;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t t = p[i];
        p[i] = q[i];
        q[i] = t;
    }
}

// ---------------------------------------------------------------- SortArray

void SortArray(void* base, uint16_t count, uint16_t width, SortCompare compare)
{
    // Quicksort with its own stack instead of recursion, finishing short ranges by insertion.
    // Equal elements may change their relative order.
    if (!base || count < 2 || width == 0 || !compare) return;
    auto b = (uint8_t*)base;
    const bool dwords = (width % 4) == 0;
    auto swap = [&](uint32_t x, uint32_t y) {
        if (x == y) return;
        if (dwords)
            SwapDwords((uint16_t)(width / 4), b + (size_t)x * width, b + (size_t)y * width);
        else
            SwapBytes(width, b + (size_t)x * width, b + (size_t)y * width);
    };
    auto at = [&](uint32_t i) { return b + (size_t)i * width; };

    struct Range {
        uint32_t low, high;
    };
    // The larger part is always pushed and the smaller one worked on, so each push at least halves
    // the current range. With at most 65535 elements the depth stays below 16.
    Range stack[32];
    int depth = 0;
    uint32_t low = 0, high = count;  // [low, high)
    for (;;) {
        while (high - low > 7) {
            // Median of three: the middle element moves to low, and three compares leave second <=
            // low <= last. Taking the middle keeps input that is already sorted from splitting
            // into lopsided parts.
            uint32_t mid = low + (high - low) / 2;
            swap(mid, low);
            uint32_t second = low + 1, last = high - 1;
            if (compare(at(second), at(last)) > 0) swap(second, last);
            if (compare(at(low), at(last)) > 0) swap(low, last);
            if (compare(at(second), at(low)) > 0) swap(second, low);
            // Partition around the pivot at low.
            uint32_t i = low + 1, j = high - 1;
            // Both scans stop on elements equal to the pivot, so long runs of equal keys still
            // split near the middle.
            for (;;) {
                while (i < high && compare(at(i), at(low)) < 0) ++i;
                while (j > low && compare(at(j), at(low)) > 0) --j;
                if (i >= j) break;
                swap(i, j);
                ++i;
                --j;
            }
            // The downward scan left j on an element not above the pivot, so it may go to the
            // front while the pivot takes its final place.
            swap(low, j);
            // Parts [low, j) and [j + 1, high); the pivot sits at j.
            uint32_t leftLow = low, leftHigh = j, rightLow = j + 1, rightHigh = high;
            if (leftHigh - leftLow > rightHigh - rightLow) {
                stack[depth++] = {leftLow, leftHigh};
                low = rightLow;
                high = rightHigh;
            } else {
                stack[depth++] = {rightLow, rightHigh};
                low = leftLow;
                high = leftHigh;
            }
        }
        // Ranges of seven or fewer end here; empty ones fall straight through.
        for (uint32_t k = low + 1; k < high; ++k)
            for (uint32_t m = k; m > low && compare(at(m - 1), at(m)) > 0; --m) swap(m - 1, m);
        if (depth == 0) break;
        --depth;
        low = stack[depth].low;
        high = stack[depth].high;
    }
}
