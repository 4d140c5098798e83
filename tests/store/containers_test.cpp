// Growable arrays, the quicksort and 64-bit positions.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <stdlib.h>
#include <vector>
#include "store/containers.h"
#include "store/long_pos.h"

namespace {

// Pins down the store's basic containers: growable arrays with and without sorting, SortArray, the
// byte helpers and positions kept as a low and a high word. Besides the contents, the tests fix
// returned indexes, capacities and comparison counts, so a change in growth or search order shows
// even when the data come out right. Keys2 reads an array of 2-byte keys back through Count and
// Get, to compare it in one step. CountingCompare adds up in gCompares, which has to be zeroed
// before each counted sort.
std::vector<uint16_t> Keys2(GlobalArray& a)
{
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < a.Count(); ++i) {
        uint16_t k = 0;
        a.Get(i, &k);
        out.push_back(k);
    }
    return out;
}

TEST(GlobalArrayTest, GrowStepZeroGrowsByOne)
{
    GlobalArray a;
    // A grow step of 0 is raised to 1, and the array starts with one step of room. The first
    // insert fills that and makes the capacity 2, the second makes it 3.
    a.Init(0, 0, 6);
    EXPECT_EQ(a.growStep, 1);
    EXPECT_EQ(a.capacity, 1u);
    EXPECT_EQ(a.elementSize, 6);
    char e[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(a.Insert(e), 0);
    EXPECT_EQ(a.capacity, 2u);  // one free slot always remains
    EXPECT_EQ(a.Insert(e), 1);
    EXPECT_EQ(a.capacity, 3u);
    a.Destroy();
    EXPECT_EQ(a.block, nullptr);
}

TEST(GlobalArrayTest, SortedKeyInsertsBeforeEqualKeys)
{
    GlobalArray a;
    a.Init(GA_SORTED | GA_KEY2, 1, 99);
    EXPECT_EQ(a.elementSize, 2);  // the key width fixes the element size
    uint16_t k3 = 3, k5 = 5, k4 = 4, k1 = 1;
    a.Insert(&k5);
    a.Insert(&k3);
    EXPECT_EQ(Keys2(a), (std::vector<uint16_t>{3, 5}));
    // Insert returns the place it chose. In {3, 5} a second 5 goes to 1, not 2; as equal keys look
    // alike, only this index shows the order.
    EXPECT_EQ(a.Insert(&k5), 1);
    EXPECT_EQ(Keys2(a), (std::vector<uint16_t>{3, 5, 5}));
    EXPECT_EQ(a.Insert(&k4), 1);
    EXPECT_EQ(a.Insert(&k1), 0);
    EXPECT_EQ(Keys2(a), (std::vector<uint16_t>{1, 3, 4, 5, 5}));
    EXPECT_EQ(a.Find(&k4), 2);
    uint16_t k2 = 2, k9 = 9;
    // An absent key gets the place where it would go: in {1, 3, 4, 5, 5} the key 2 belongs at 1
    // and the key 9 at 5, the count.
    EXPECT_EQ(a.LowerBound(&k2), 1);
    EXPECT_EQ(a.LowerBound(&k9), 5);
    a.Destroy();
}

TEST(GlobalArrayTest, RemovingTheLastElementFreesTheBlock)
{
    GlobalArray a;
    a.Init(GA_KEY4, 1, 4);
    uint32_t x = 7, y = 8, z = 9;
    a.Insert(&x);
    a.Insert(&y);
    EXPECT_EQ(a.Remove(&x), 0);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Remove(&z), kArrayNone);  // not there: unchanged
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.RemoveAt(5), 5);
    EXPECT_EQ(a.Count(), 1);
    // y moved down to index 0 when x was removed.
    EXPECT_EQ(a.Remove(&y), 0);
    EXPECT_EQ(a.block, nullptr);
    EXPECT_EQ(a.Insert(&z), 0);  // allocates again
    EXPECT_NE(a.block, nullptr);
    a.Destroy();
}

TEST(GlobalArrayTest, HandleArrayFreesWhatItHolds)
{
    auto handles = new HandleArray;
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 10), b = GlobalAlloc(GMEM_MOVEABLE, 10);
    HGLOBAL stranger = GlobalAlloc(GMEM_MOVEABLE, 10);
    handles->Insert(&a);
    handles->Insert(&b);
    // A handle that the array does not hold stays with the caller, hence the GlobalFree at the
    // end.
    EXPECT_EQ(handles->RemoveAndFree(stranger), 0);
    EXPECT_NE(GlobalSize(stranger), 0u);  // not freed
    EXPECT_EQ(handles->RemoveAndFree(a), 1);
    EXPECT_EQ(handles->Count(), 1);
    delete handles;  // frees b
    GlobalFree(stranger);
}

int __cdecl CompareInts(const void* a, const void* b)
{
    // Comparing instead of subtracting keeps the sign right for values whose difference does not
    // fit an int.
    int x = *(const int*)a, y = *(const int*)b;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int gCompares;
int __cdecl CountingCompare(const void* a, const void* b)
{
    ++gCompares;
    return CompareInts(a, b);
}

TEST(SortArrayTest, SortsAnyWidthAndSize)
{
    srand(7);
    // Sizes 7, 8 and 9 lie around the step from insertion sort to partitioning; 5000 values drawn
    // from only 50 must contain many equal ones.
    for (int n : {0, 1, 2, 7, 8, 9, 100, 5000}) {
        std::vector<int> v(n);
        for (int& x : v) x = rand() % 50 - 25;
        std::vector<int> want = v;
        std::sort(want.begin(), want.end());
        SortArray(v.data(), (uint16_t)n, 4, CompareInts);
        EXPECT_EQ(v, want) << n;
    }
    // Odd widths are swapped byte by byte.
    struct Rec {
        char key;
        char tag[2];
    };
    // Rec is three chars without padding. Both tag bytes of a record are alike, so a tag mixed
    // from two records would show, and the keys 1 to 9 must end up at i + 1.
    std::vector<Rec> r = {{5, {'a', 'a'}}, {1, {'b', 'b'}}, {9, {'c', 'c'}}, {3, {'d', 'd'}}, {7, {'e', 'e'}},
                          {2, {'f', 'f'}}, {8, {'g', 'g'}}, {4, {'h', 'h'}}, {6, {'i', 'i'}}};
    SortArray(r.data(), (uint16_t)r.size(), 3, [](const void* a, const void* b) -> int {
        return *(const char*)a - *(const char*)b;
    });
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].key, (char)(i + 1));
        EXPECT_EQ(r[i].tag[0], r[i].tag[1]);
    }
}

TEST(SortArrayTest, SevenElementsUseInsertionSortOnly)
{
    // Already sorted: insertion sort compares each neighbour once.
    std::vector<int> seven = {1, 2, 3, 4, 5, 6, 7};
    gCompares = 0;
    SortArray(seven.data(), 7, 4, CountingCompare);
    EXPECT_EQ(gCompares, 6);
    std::vector<int> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    gCompares = 0;
    SortArray(eight.data(), 8, 4, CountingCompare);
    EXPECT_GT(gCompares, 7);  // the partition step ran
    EXPECT_EQ(eight, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ByteHelpers, CompareFindAndBlank)
{
    EXPECT_EQ(MemCompare("abc", "abd", 0), 0);
    EXPECT_EQ(MemCompare("abc", "abd", 3), 'c' - 'd');
    // Unsigned bytes would give 128 - 1 = 127 and so the opposite order.
    EXPECT_EQ(MemCompare("\x80", "\x01", 1), -128 - 1);  // signed bytes
    const char text[] = "hello";
    EXPECT_EQ(MemFindByte(text, 'l', 5), text + 2);
    EXPECT_EQ(MemFindByte(text, 'l', 2), nullptr);
    EXPECT_EQ(MemFindByte(text, 'h', 0), nullptr);
    EXPECT_EQ(IsAllBlank(" \t\r\n", 4), 1);
    EXPECT_EQ(IsAllBlank(" x", 2), 0);
    // The zero byte ends the scan, so the x after it does not count.
    EXPECT_EQ(IsAllBlank("  \0x", 4), 1);
    EXPECT_EQ(IsAllBlank("x", 0), 1);
    EXPECT_EQ(StrLength("four"), 4u);
    char a[5] = "abcd", b[5] = "wxyz";
    MemSwap(a, b, 4);
    EXPECT_STREQ(a, "wxyz");
    EXPECT_STREQ(b, "abcd");
    char buf[8] = "1234567";
    // The ranges overlap: copying upwards byte by byte would smear the first digit and give
    // 1111117.
    HugeMemMove(buf + 1, buf, 5);
    EXPECT_STREQ(buf, "1123457");
}

TEST(LongPosTest, Arithmetic)
{
    LongPos zero = {0, 0}, r;
    LongPosAddInt(&r, -1, &zero);
    EXPECT_EQ(r.low, 0xFFFFFFFFu);
    EXPECT_EQ(r.high, -1);
    LongPos n;
    LongPosNegate(&n, &r);
    EXPECT_EQ(n.low, 1u);
    EXPECT_EQ(n.high, 0);
    LongPos big = {0xFFFFFFF0u, 0}, sum;
    // 0xFFFFFFF0 + 0x20 does not fit 32 bits: 0x10 stays in the low word and 1 is carried into the
    // high one.
    LongPosAddInt(&sum, 0x20, &big);
    EXPECT_EQ(sum.low, 0x10u);
    EXPECT_EQ(sum.high, 1);
    // The result may also be an operand. Adding -1 here gives 0x100000010 - 1 = 0x10000000F.
    LongPosAdd(&sum, &sum, &r);
    EXPECT_EQ(LongPosValue(sum), 0x10000000Fll);
    EXPECT_TRUE(LongPosGreaterInt(&sum, 0x7FFFFFFF));
    EXPECT_FALSE(LongPosLessInt(&sum, 0));
    EXPECT_TRUE(LongPosLessInt(&r, -100000));  // high word -1 is below every value
    LongPos p;
    LongPosSetLong(&p, 5);
    EXPECT_TRUE(LongPosLessEqInt(&p, 5));
    EXPECT_FALSE(LongPosLessInt(&p, 5));
    LongPosSetLong(&p, -5);
    EXPECT_EQ(p.high, -1);
    EXPECT_EQ(LongPosValue(p), -5);
}

}  // namespace
