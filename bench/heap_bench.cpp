// The document heap under a realistic mix of block allocations, locks,
// resizes and frees over a 50 MB working set (so the swap file is used),
// beside the same mix on moveable global memory in the same run.
// Prints `name value unit` lines.
#include <windows.h>
#include <psapi.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <vector>
#include "control/library.h"
#include "store/paged_heap.h"

namespace {

constexpr uint64_t kWorkingSet = 50ull << 20;
constexpr int kOperations = 400000;
constexpr int kHotWindow = 1500;  // blocks near the "caret" get most of the traffic

// A deterministic generator, the same stream for both allocators.
struct Rng {
    uint32_t s;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// Block sizes as a document has them: mostly line texts and records, a few
// large blocks (long paragraphs, pictures' records, font records).
uint32_t BlockSize(Rng& r)
{
    uint32_t p = r.Below(100);
    if (p < 55) return 16 + r.Below(240);
    if (p < 85) return 256 + r.Below(1792);
    if (p < 97) return 2048 + r.Below(6144);
    return 8192 + r.Below(8192);
}

// The operations of one run, against one allocator.
template <class Alloc>
struct Mix {
    Mix(Alloc& allocator, uint64_t workingSet) : a(allocator), target(workingSet) {}
    Alloc& a;
    std::vector<typename Alloc::Handle> blocks;
    std::vector<uint32_t> sizes;
    uint64_t target;
    uint64_t live = 0;
    uint64_t ops = 0;
    uint64_t failures = 0;

    size_t Pick(Rng& r)
    {
        size_t n = blocks.size();
        if (r.Below(10) < 9 && n > (size_t)kHotWindow) {
            // The hot window slides slowly through the document.
            size_t centre = (size_t)(ops / 64) % (n - kHotWindow);
            return centre + r.Below(kHotWindow);
        }
        return r.Below((uint32_t)n);
    }
    void Alloc1(Rng& r)
    {
        uint32_t size = BlockSize(r);
        auto h = a.Alloc(size);
        ++ops;
        if (!h) {
            ++failures;
            return;
        }
        uint8_t* p = a.Lock(h);
        if (p) {
            memset(p, (int)(size & 0xFF), size);
            a.Unlock(h);
        }
        blocks.push_back(h);
        sizes.push_back(size);
        live += size;
    }
    void Touch(Rng& r)
    {
        size_t i = Pick(r);
        uint8_t* p = a.Lock(blocks[i]);
        ++ops;
        if (!p) {
            ++failures;
            return;
        }
        // Read the block and change a few bytes, as an edit does.
        uint32_t sum = 0;
        for (uint32_t k = 0; k < sizes[i]; k += 64) sum += p[k];
        p[sum % sizes[i]] ^= 1;
        a.Unlock(blocks[i]);
    }
    void Resize(Rng& r)
    {
        size_t i = Pick(r);
        uint32_t size = sizes[i] + 16 * (1 + r.Below(8));
        if (r.Below(3) == 0) size = sizes[i] > 64 ? sizes[i] - 32 : sizes[i];
        if (size > 16384) size = 16384;
        auto h = a.ReAlloc(blocks[i], size);
        ++ops;
        if (!h) {
            ++failures;
            return;
        }
        blocks[i] = h;
        live += size;
        live -= sizes[i];
        sizes[i] = size;
    }
    void Free1(Rng& r)
    {
        size_t i = Pick(r);
        a.Free(blocks[i]);
        ++ops;
        live -= sizes[i];
        blocks[i] = blocks.back();
        sizes[i] = sizes.back();
        blocks.pop_back();
        sizes.pop_back();
    }
    void Fill(Rng& r)
    {
        while (live < target) Alloc1(r);
    }
    void Run(Rng& r)
    {
        for (int k = 0; k < kOperations; ++k) {
            uint32_t p = r.Below(100);
            if (p < 60)
                Touch(r);
            else if (p < 75)
                Resize(r);
            else if (p < 88 || live < target)
                Alloc1(r);
            else
                Free1(r);
        }
    }
    void FreeAll()
    {
        for (auto h : blocks) a.Free(h);
        blocks.clear();
    }
};

struct PagedHeapAllocator {
    typedef BlockHandle Handle;
    PagedHeap heap;
    Handle Alloc(uint32_t n) { return BlockAlloc(&heap, n); }
    uint8_t* Lock(Handle h) { return (uint8_t*)BlockLock(&heap, h); }
    void Unlock(Handle h) { BlockUnlock(&heap, h); }
    Handle ReAlloc(Handle h, uint32_t n) { return BlockReAlloc(&heap, h, n); }
    void Free(Handle h) { BlockFree(&heap, h); }
};

struct GlobalAllocator {
    typedef HGLOBAL Handle;
    Handle Alloc(uint32_t n) { return GlobalAlloc(GMEM_MOVEABLE, n); }
    uint8_t* Lock(Handle h) { return (uint8_t*)GlobalLock(h); }
    void Unlock(Handle h) { GlobalUnlock(h); }
    Handle ReAlloc(Handle h, uint32_t n) { return GlobalReAlloc(h, n, GMEM_MOVEABLE); }
    void Free(Handle h) { GlobalFree(h); }
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f)
{
    return (double)(b.QuadPart - a.QuadPart) / (double)f.QuadPart;
}

uint64_t FileBytes(const char* name)
{
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &d)) return 0;
    return ((uint64_t)d.nFileSizeHigh << 32) | d.nFileSizeLow;
}

// One run of the mix on both allocators with the given working set; the
// figures are printed with the prefix.
void RunBoth(const char* prefix, uint64_t workingSet)
{
    LARGE_INTEGER freq, t0, t1, t2, t3;
    QueryPerformanceFrequency(&freq);

    PagedHeapAllocator h;
    memset(&h.heap, 0, sizeof h.heap);
    if (!PagedHeapOpen(nullptr, &h.heap, 16384, 0)) printf("%s_heap_swap_file 0 opened\n", prefix);
    Mix<PagedHeapAllocator> heapMix(h, workingSet);
    Rng r1{12345};
    QueryPerformanceCounter(&t0);
    heapMix.Fill(r1);
    QueryPerformanceCounter(&t1);
    uint64_t heapFillOps = heapMix.ops;
    heapMix.Run(r1);
    QueryPerformanceCounter(&t2);
    uint64_t swapBytes = FileBytes(h.heap.swapName);
    uint16_t segments = h.heap.totalCount, resident = h.heap.residentCount;
    heapMix.FreeAll();
    QueryPerformanceCounter(&t3);
#ifdef KV_TEST_BUILD
    char reason[200];
    if (!PagedHeapCheck(&h.heap, reason, sizeof reason)) printf("%s_heap_check_failed 1 %s\n", prefix, reason);
#endif
    PagedHeapClose(&h.heap);

    GlobalAllocator g;
    Mix<GlobalAllocator> globalMix(g, workingSet);
    Rng r2{12345};
    LARGE_INTEGER g0, g1, g2, g3;
    QueryPerformanceCounter(&g0);
    globalMix.Fill(r2);
    QueryPerformanceCounter(&g1);
    uint64_t globalFillOps = globalMix.ops;
    globalMix.Run(r2);
    QueryPerformanceCounter(&g2);
    globalMix.FreeAll();
    QueryPerformanceCounter(&g3);

    double heapFill = Seconds(t0, t1, freq), heapRun = Seconds(t1, t2, freq);
    double globalFill = Seconds(g0, g1, freq), globalRun = Seconds(g1, g2, freq);
    printf("%s_working_set %llu bytes\n", prefix, (unsigned long long)workingSet);
    printf("%s_mix_operations %d ops\n", prefix, kOperations);
    printf("%s_heap_fill_ops_per_sec %.0f ops/s\n", prefix, (double)heapFillOps / heapFill);
    printf("%s_heap_mix_ops_per_sec %.0f ops/s\n", prefix, (double)kOperations / heapRun);
    printf("%s_heap_free_all_seconds %.3f s\n", prefix, Seconds(t2, t3, freq));
    printf("%s_heap_failures %llu ops\n", prefix, (unsigned long long)heapMix.failures);
    printf("%s_heap_segments %u segments\n", prefix, segments);
    printf("%s_heap_resident_segments %u segments\n", prefix, resident);
    printf("%s_heap_swap_file_size %llu bytes\n", prefix, (unsigned long long)swapBytes);
    printf("%s_global_fill_ops_per_sec %.0f ops/s\n", prefix, (double)globalFillOps / globalFill);
    printf("%s_global_mix_ops_per_sec %.0f ops/s\n", prefix, (double)kOperations / globalRun);
    printf("%s_global_free_all_seconds %.3f s\n", prefix, Seconds(g2, g3, freq));
    printf("%s_global_failures %llu ops\n", prefix, (unsigned long long)globalMix.failures);
}

}  // namespace

int main()
{
    // The engine's notifications look up the library's module.
    ghLibInstance = GetModuleHandleA(nullptr);
    // The working set the swap file serves, and a small one (4 MB of live data).
    RunBoth("swapped", kWorkingSet);
    RunBoth("small", 4ull << 20);
    PROCESS_MEMORY_COUNTERS pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        printf("peak_working_set %lu bytes\n", (unsigned long)pmc.PeakWorkingSetSize);
    return 0;
}
