// For tests that watch large memory being mapped and unmapped.
#pragma once

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/testing.h"

namespace qvxtest {

// Whether any page of [address, address + length) is mapped.
inline bool Mapped(const void* address, size_t length) {
    std::vector<unsigned char> pages((length + 4095) / 4096);
    return mincore(const_cast<void*>(address), length, pages.data()) == 0 || errno != ENOMEM;
}

// While one of these lives, a large mapping let go is unmapped at once
// instead of parked for reuse.
class CMappingParkingOff {
public:
    CMappingParkingOff() { gwqvx::testing::SetMappingParking(false); }
    ~CMappingParkingOff() { gwqvx::testing::SetMappingParking(true); }
    CMappingParkingOff(const CMappingParkingOff&) = delete;
    CMappingParkingOff& operator=(const CMappingParkingOff&) = delete;
};

} // namespace qvxtest
