/*
 * Hands out anonymous mappings aligned to 2 MiB and parks those let go, so that later requests can
 * reuse them. A request searches the park first; on a miss it empties the park and maps fresh
 * memory. The park is one process-wide list under one mutex. Entries are chosen and moved out
 * under that lock, while the unmapping and zeroing happen outside it, so threads do not wait on
 * each other's system calls.
 */
#include "platform/posix/huge_mapping.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/testing.h"

namespace {

// A fresh zeroed mapping of HugePageLength(bytes), aligned: a huge page
// more is mapped, then what lies before the first boundary and after the
// length is cut off.
void* MapFresh(size_t bytes) {
    const size_t length = HugePageLength(bytes);
    void* area = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    // With start at 3 MiB, aligned is 4 MiB: 1 MiB is cut in front and 1 MiB behind. A start
    // already on a boundary loses the whole extra huge page behind.
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) {
        ::munmap(area, aligned - start);
    }
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) {
        ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
#if defined(MADV_HUGEPAGE)
    // A mapping for less than a huge page keeps small pages: a huge one
    // would make the whole 2 MiB resident.
    if (bytes >= kHugePage) {
        ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    }
#endif
    return reinterpret_cast<void*>(aligned);
}

// The parked mappings, oldest first.
struct SPark {
    std::mutex lock;
    int count = 0;
    size_t bytes = 0;
    void* area[kMostParkedMappings] = {};
    size_t length[kMostParkedMappings] = {};
};

// Constant-initialised, so that no use comes before it exists.
SPark g_park;
std::atomic<bool> g_parking{true};

// Takes parked mapping `i` out of the park. Caller holds the lock.
void Unpark(SPark& park, int i) {
    park.bytes -= park.length[i];
    // Shifting down, rather than filling the gap with the last entry, keeps the oldest at index 0,
    // where eviction takes it.
    for (int k = i; k + 1 < park.count; ++k) {
        park.area[k] = park.area[k + 1];
        park.length[k] = park.length[k + 1];
    }
    --park.count;
}

bool WholeHugeMapping(const void* area, size_t length) {
    return length != 0 && length % kHugePage == 0 &&
           reinterpret_cast<uintptr_t>(area) % kHugePage == 0;
}

} // namespace

void* TakeHugeMapping(size_t bytes, bool zeroed) {
    // Leaves room for both the rounding up and the extra huge page MapFresh adds, so neither sum
    // can wrap.
    if (bytes > SIZE_MAX - 2 * kHugePage) {
        return nullptr;
    }
    const size_t length = HugePageLength(bytes);
    SPark& park = g_park;
    void* taken = nullptr;
    size_t takenLength = 0;
    {
        std::lock_guard<std::mutex> guard(park.lock);
        int best = -1;
        for (int i = 0; i < park.count; ++i) {
            // Best fit: a request for 5 MiB needs 6, so of parked 8, 6 and 16 MiB it takes the 6.
            if (park.length[i] >= length && (best < 0 || park.length[i] < park.length[best])) {
                best = i;
            }
        }
        if (best >= 0) {
            taken = park.area[best];
            takenLength = park.length[best];
            Unpark(park, best);
        }
    }
    if (!taken) {
        UnmapParkedMappings();
        return MapFresh(bytes);
    }
    if (takenLength > length) {
        ::munmap(static_cast<uint8_t*>(taken) + length, takenLength - length);
    }
    // Parked pages may still hold their old bytes or may have been reclaimed and read as zero, so
    // only clearing them gives a known content. A fresh mapping is zero already.
    if (zeroed) {
        std::memset(taken, 0, length);
    }
    return taken;
}

void ReleaseHugeMapping(void* area, size_t length) {
    if (!area) {
        return;
    }
    // The length test also guarantees that the eviction loop below ends: an empty park has room
    // for whatever passes it. mprotect comes last, so it runs only on what can be parked.
    if (!g_parking.load(std::memory_order_relaxed) || !WholeHugeMapping(area, length) ||
        length > kMostParkedBytes || ::mprotect(area, length, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(area, length);
        return;
    }
#if defined(MADV_FREE)
    ::madvise(area, length, MADV_FREE);
#endif
    void* evicted[kMostParkedMappings];
    size_t evictedLength[kMostParkedMappings];
    int evictions = 0;
    {
        SPark& park = g_park;
        std::lock_guard<std::mutex> guard(park.lock);
        // On 64-bit, with four mappings of 50 MiB parked and 100 MiB arriving, one eviction is
        // enough: 150 + 100 stays within 256.
        while (park.count == kMostParkedMappings || park.bytes + length > kMostParkedBytes) {
            evicted[evictions] = park.area[0];
            evictedLength[evictions] = park.length[0];
            ++evictions;
            Unpark(park, 0);
        }
        park.area[park.count] = area;
        park.length[park.count] = length;
        park.bytes += length;
        ++park.count;
    }
    for (int i = 0; i < evictions; ++i) {
        ::munmap(evicted[i], evictedLength[i]);
    }
}

void UnmapParkedMappings() {
    SPark& park = g_park;
    void* areas[kMostParkedMappings];
    size_t lengths[kMostParkedMappings];
    int count = 0;
    {
        std::lock_guard<std::mutex> guard(park.lock);
        count = park.count;
        for (int i = 0; i < count; ++i) {
            areas[i] = park.area[i];
            lengths[i] = park.length[i];
        }
        // From here the local arrays alone own the mappings, so no other thread can take one that
        // is about to be unmapped.
        park.count = 0;
        park.bytes = 0;
    }
    for (int i = 0; i < count; ++i) {
        ::munmap(areas[i], lengths[i]);
    }
}

namespace gwqvx::testing {

size_t ParkedMappings() {
    SPark& park = g_park;
    std::lock_guard<std::mutex> guard(park.lock);
    return size_t(park.count);
}

void SetMappingParking(bool on) {
    // The flag changes before the park is emptied, so that releases which see it unmap their
    // memory instead of refilling the park.
    g_parking.store(on, std::memory_order_relaxed);
    if (!on) {
        UnmapParkedMappings();
    }
}

} // namespace gwqvx::testing
