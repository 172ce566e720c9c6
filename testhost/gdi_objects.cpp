#include "gdi_objects.h"

#include <winternl.h>

#include <cstdint>

namespace testhost {

namespace {

// One entry of Wine's shared GDI handle table (the layout of Windows' own
// table on x64; Wine uses it for both bitnesses). Type 0 is a free slot.
struct GdiHandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "GDI handle table entry");
constexpr int kGdiTableEntries = 16384;

const PEB* OwnPeb() {
    using QueryFn = LONG(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof(info), nullptr) < 0)
        return nullptr;
    return info.PebBaseAddress;
}

// A 32-bit process in a 64-bit Wine prefix (WoW64) finds the table in its
// 64-bit PEB only, as Wine's own gdi32 does: TEB.GdiBatchCount (offset
// 0xF70) holds the 64-bit TEB's address, whose PEB (offset 0x60) has the
// table at 0xF8; all of them lie below 4 GB. The 32-bit PEB's field stays 0.
const GdiHandleEntry* WowGdiTable() {
#ifdef _WIN64
    return nullptr;
#else
    // The TEB's own address, at fs:[0x18] (NtCurrentTeb's way, without the
    // constant-address read GCC warns about).
    uintptr_t tebAddress = 0;
    asm("movl %%fs:0x18, %0" : "=r"(tebAddress));
    const auto* teb = reinterpret_cast<const char*>(tebAddress);
    const uint32_t teb64 = *reinterpret_cast<const uint32_t*>(teb + 0xF70);
    if (!teb64) return nullptr;
    const uint64_t peb64 = *reinterpret_cast<const uint64_t*>(static_cast<uintptr_t>(teb64) + 0x60);
    if (!peb64 || peb64 > 0xFFFFFFFFu) return nullptr;
    const uint64_t table = *reinterpret_cast<const uint64_t*>(static_cast<uintptr_t>(peb64) + 0xF8);
    if (table > 0xFFFFFFFFu) return nullptr;
    return reinterpret_cast<const GdiHandleEntry*>(static_cast<uintptr_t>(table));
#endif
}

DWORD CountWineGdiTable() {
    const PEB* peb = OwnPeb();
    if (!peb) return 0;
    // PEB.GdiSharedHandleTable: offset 0xF8 on x64, 0x94 on x86.
    const size_t offset = sizeof(void*) == 8 ? 0xF8 : 0x94;
    const GdiHandleEntry* table =
        *reinterpret_cast<const GdiHandleEntry* const*>(reinterpret_cast<const char*>(peb) + offset);
    if (!table) table = WowGdiTable();
    if (!table) return 0;
    DWORD count = 0;
    for (int i = 0; i < kGdiTableEntries; ++i) {
        if (table[i].type != 0) ++count;
    }
    return count;
}

}  // namespace

DWORD GdiObjectCount() {
    SetLastError(0);
    const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) return CountWineGdiTable();
    return count;
}

size_t HeapBytesInUse() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    size_t total = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return total;
}

}  // namespace testhost
