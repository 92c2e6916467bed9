// Tests of 16-byte blocks of mask or coverage values, for the shortcuts
// over fully opaque and fully clear runs that the kernels and the white
// merge take.
#pragma once

#include <cstdint>
#include <cstring>

// True when the 16 bytes at p all equal the byte that `all` repeats
// (0 or ~0: all clear or all opaque).
inline bool BlockOf16Is(const uint8_t* p, uint64_t all) {
    uint64_t lo;
    uint64_t hi;
    std::memcpy(&lo, p, 8);
    std::memcpy(&hi, p + 8, 8);
    return lo == all && hi == all;
}

constexpr uint64_t kAllOpaque = ~uint64_t(0);
constexpr uint64_t kAllClear = 0;
