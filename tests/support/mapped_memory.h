// For tests that watch large memory being mapped and unmapped.
#pragma once

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace qvxtest {

// Whether any page of [address, address + length) is mapped.
inline bool Mapped(const void* address, size_t length) {
    std::vector<unsigned char> pages((length + 4095) / 4096);
    return mincore(const_cast<void*>(address), length, pages.data()) == 0 || errno != ENOMEM;
}

} // namespace qvxtest
