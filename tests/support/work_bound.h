// What a read costs in counts that do not depend on the machine's speed:
// global-memory allocations, pauses, and the most global memory held at
// once. A hostile input that made the reader or the EXIF parser loop, walk
// the same data again and again or balloon shows in these figures, on a
// slow machine and under the sanitizers alike, where a clock would not tell
// a hang from a busy day.
#pragma once

#include <cstdint>

namespace gwqvx::testing {

class CWorkBound {
public:
    // Starts counting now (and starts the peak of global memory anew).
    CWorkBound();

    uint64_t Allocations() const; // GlobalAlloc calls since construction
    uint64_t Sleeps() const;      // Sleep calls since construction
    uint64_t PeakBytes() const;   // most global memory held at once since then

private:
    uint64_t m_allocations;
    uint64_t m_sleeps;
};

} // namespace gwqvx::testing
