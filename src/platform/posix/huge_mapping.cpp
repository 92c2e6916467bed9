#include "platform/posix/huge_mapping.h"

#include <sys/mman.h>

#include <cstdint>

void* MapHugeAligned(size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kHugePage) {
        return nullptr;
    }
    // Map a huge page more than asked, then cut off what lies before the
    // first boundary and after the length.
    const size_t length = HugePageLength(bytes);
    void* area = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) {
        ::munmap(area, aligned - start);
    }
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) {
        ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
#if defined(MADV_HUGEPAGE)
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}
