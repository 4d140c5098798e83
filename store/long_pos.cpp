// 64-bit vertical positions in two 32-bit words.
#include "store/long_pos.h"

// Arithmetic on signed 64-bit positions kept as two's complement word pairs: 32-bit values are
// sign-extended on entry, additions and negation carry from the low word into the high one by
// hand, and pair-against-pair ordering goes through LongPosValue.
void LongPosSetLong(LongPos* p, int32_t value)
{
    p->low = (uint32_t)value;
    p->high = value < 0 ? -1 : 0;
}

void LongPosSetShort(LongPos* p, int16_t value)
{
    LongPosSetLong(p, value);
}

void LongPosAssign(LongPos* destination, const LongPos* source)
{
    *destination = *source;
}

void LongPosAdd(LongPos* result, const LongPos* a, const LongPos* b)
{
    uint32_t low = a->low + b->low;
    // An unsigned sum that wrapped is smaller than either operand: 0xFFFFFFFF + 1 gives 0, so 1
    // carries up. Both inputs are read before their words are overwritten, so result may be a or
    // b.
    uint32_t carry = low < a->low ? 1u : 0u;
    result->high = (int32_t)((uint32_t)a->high + (uint32_t)b->high + carry);
    result->low = low;
}

void LongPosAddInt(LongPos* result, int32_t value, const LongPos* source)
{
    LongPos v;
    LongPosSetLong(&v, value);
    LongPosAdd(result, source, &v);
}

void LongPosNegate(LongPos* result, const LongPos* p)
{
    uint32_t low = ~p->low;
    uint32_t high = ~(uint32_t)p->high;
    low += 1;
    // Only a low word of 0 wraps here and carries, which keeps the negative of zero at zero.
    if (low == 0) high += 1;
    result->low = low;
    result->high = (int32_t)high;
}

int LongPosLessInt(const LongPos* p, int32_t value)
{
    if (p->high != 0) return p->high < 0;
    return (int32_t)p->low < value;
}

int LongPosLessEqInt(const LongPos* p, int32_t value)
{
    if (p->high != 0) return p->high < 0;
    return (int32_t)p->low <= value;
}

int LongPosGreaterInt(const LongPos* p, int32_t value)
{
    if (p->high != 0) return p->high > 0;
    return (int32_t)p->low > value;
}

int LongPosGreaterEqInt(const LongPos* p, int32_t value)
{
    if (p->high != 0) return p->high > 0;
    return (int32_t)p->low >= value;
}

int LongPosEqual(const LongPos* a, const LongPos* b)
{
    return a->low == b->low && a->high == b->high;
}

int LongPosLess(const LongPos* a, const LongPos* b)
{
    return LongPosValue(*a) < LongPosValue(*b);
}

int LongPosGreater(const LongPos* a, const LongPos* b)
{
    return LongPosValue(*a) > LongPosValue(*b);
}
