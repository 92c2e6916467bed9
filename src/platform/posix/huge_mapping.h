// Large anonymous mappings for the POSIX stand-ins: each starts on a
// huge-page boundary and is offered transparent huge pages, so that its
// fresh pages fault in 2 MiB at a time instead of 4 KiB.
#pragma once

#include <cstddef>

constexpr size_t kHugePage = size_t(2) << 20;

// Rounds `bytes` up to whole huge pages.
inline size_t HugePageLength(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// A zeroed, readable and writable mapping of HugePageLength(`bytes`) bytes
// starting on a huge-page boundary; null when the system has none. Free it
// with munmap of that length.
void* MapHugeAligned(size_t bytes);
