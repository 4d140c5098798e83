// Counts the window-system calls the program makes: every USER32 import of
// the program's own module (the engine is linked into it) is sent through a
// small counting thunk. Calls Wine makes inside USER32 itself, and calls of
// other modules (the peer's DLL), are not counted. The benchmark makes its
// own calls through Real(), which bypasses the thunks.
#pragma once
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

namespace callcount {

struct Import {
    std::string name;
    volatile LONG calls = 0;
    void* original = nullptr;
};

inline std::vector<Import*>& Imports() {
    static std::vector<Import*> all;
    return all;
}

// Patches the module's import table once; answers the number of functions counted.
inline int Install(const char* dll = "user32.dll") {
    auto* base = (uint8_t*)GetModuleHandleA(nullptr);
    auto* dos = (IMAGE_DOS_HEADER*)base;
    auto* nt = (IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return 0;
    auto* code = (uint8_t*)VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (!code) return 0;
    size_t used = 0;
    for (auto* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name; ++d) {
        if (lstrcmpiA((const char*)(base + d->Name), dll) != 0) continue;
        auto* names = (IMAGE_THUNK_DATA*)(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (used + 12 > 65536) break;
            auto* imp = new Import;
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                imp->name = "#" + std::to_string(IMAGE_ORDINAL(names->u1.Ordinal));
            else
                imp->name = (const char*)((IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name;
            imp->original = (void*)slots->u1.Function;
            // inc dword [calls]; jmp dword [original]
            uint8_t* t = code + used;
            uint32_t callsAt = (uint32_t)(uintptr_t)&imp->calls, originalAt = (uint32_t)(uintptr_t)&imp->original;
            t[0] = 0xFF;
            t[1] = 0x05;
            memcpy(t + 2, &callsAt, 4);
            t[6] = 0xFF;
            t[7] = 0x25;
            memcpy(t + 8, &originalAt, 4);
            used += 12;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            slots->u1.Function = (uintptr_t)t;
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            Imports().push_back(imp);
        }
    }
    FlushInstructionCache(GetCurrentProcess(), code, used);
    return (int)Imports().size();
}

inline long long Total() {
    long long n = 0;
    for (Import* i : Imports()) n += i->calls;
    return n;
}

inline std::vector<long> Snapshot() {
    std::vector<long> s;
    for (Import* i : Imports()) s.push_back((long)i->calls);
    return s;
}

// The real entry, not counted.
template <class F>
F Real(const char* name, const char* dll = "user32.dll") {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name)));
}

}  // namespace callcount

namespace callcount {

// Where one function is called from: its import goes through a thunk that
// counts the return address of every call.
inline std::vector<std::pair<uintptr_t, long>>& Sites() {
    static std::vector<std::pair<uintptr_t, long>> all;
    return all;
}

extern "C" inline void __cdecl CallCountRecordSite(uintptr_t at) {
    auto& sites = Sites();
    for (auto& s : sites)
        if (s.first == at) {
            ++s.second;
            return;
        }
    if (sites.size() < 4096) sites.push_back({at, 1});
}

// Replaces the counting thunk of `name` by one that records call sites.
inline bool TraceSites(const char* name) {
    for (Import* imp : Imports()) {
        if (imp->name != name) continue;
        auto* t = (uint8_t*)VirtualAlloc(nullptr, 64, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
        if (!t) return false;
        size_t n = 0;
        t[n++] = 0x8B; t[n++] = 0x04; t[n++] = 0x24;     // mov eax, [esp]
        t[n++] = 0x50;                                   // push eax
        t[n++] = 0xE8;                                   // call CallCountRecordSite
        int32_t rel = (int32_t)((uintptr_t)&CallCountRecordSite - ((uintptr_t)t + n + 4));
        memcpy(t + n, &rel, 4); n += 4;
        t[n++] = 0x83; t[n++] = 0xC4; t[n++] = 0x04;     // add esp, 4
        t[n++] = 0xFF; t[n++] = 0x25;                    // jmp [original]
        uint32_t at = (uint32_t)(uintptr_t)&imp->original;
        memcpy(t + n, &at, 4); n += 4;
        // Point the import slot at the new thunk: find the slot holding the old one.
        auto* base = (uint8_t*)GetModuleHandleA(nullptr);
        auto* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
        IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name; ++d)
            for (auto* slot = (IMAGE_THUNK_DATA*)(base + d->FirstThunk); slot->u1.Function; ++slot) {
                auto* old = (uint8_t*)slot->u1.Function;
                if (old[0] == 0xFF && old[1] == 0x05 && old[6] == 0xFF && old[7] == 0x25 &&
                    *(uint32_t*)(old + 8) == at) {
                    DWORD prot;
                    VirtualProtect(&slot->u1.Function, sizeof(void*), PAGE_READWRITE, &prot);
                    slot->u1.Function = (uintptr_t)t;
                    VirtualProtect(&slot->u1.Function, sizeof(void*), prot, &prot);
                    return true;
                }
            }
    }
    return false;
}

}  // namespace callcount
