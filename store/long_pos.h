// A signed 64-bit vertical position held in two 32-bit words.
#pragma once
#include <stdint.h>

#pragma pack(push, 1)
// Holds a signed 64-bit position as an unsigned low word and a signed high word that carries the
// sign, packed to exactly eight bytes without alignment demands, with LongPosValue joining the
// words for native comparison.
struct LongPos {
    uint32_t low;
    int32_t high;
};
#pragma pack(pop)
static_assert(sizeof(LongPos) == 8, "LongPos is two 32-bit words");

inline int64_t LongPosValue(const LongPos& p)
{
    // Both words widen as unsigned, so neither smears sign bits over the other: high -1 with low
    // 0xFFFFFFFE gives -2.
    return (int64_t)(((uint64_t)(uint32_t)p.high << 32) | p.low);
}

void LongPosSetLong(LongPos* p, int32_t value);
void LongPosSetShort(LongPos* p, int16_t value);
void LongPosAssign(LongPos* destination, const LongPos* source);
void LongPosAdd(LongPos* result, const LongPos* a, const LongPos* b);
void LongPosAddInt(LongPos* result, int32_t value, const LongPos* source);
void LongPosNegate(LongPos* result, const LongPos* p);
int LongPosLessInt(const LongPos* p, int32_t value);
int LongPosLessEqInt(const LongPos* p, int32_t value);
int LongPosGreaterInt(const LongPos* p, int32_t value);
int LongPosGreaterEqInt(const LongPos* p, int32_t value);
int LongPosEqual(const LongPos* a, const LongPos* b);
int LongPosLess(const LongPos* a, const LongPos* b);
int LongPosGreater(const LongPos* a, const LongPos* b);
