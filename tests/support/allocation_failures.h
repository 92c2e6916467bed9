// The two allocators a call can run out of, for sweeps that fail every
// allocation of a call in turn: the global-memory stand-in and the C++
// operator new (support/failing_new.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qvxtest {

struct SAllocationFailure {
    const char* name;
    std::function<uint64_t()> calls;          // allocations so far
    std::function<void(uint64_t, bool)> fail; // fail the n-th from now (0: none), and later ones
};

const std::vector<SAllocationFailure>& AllocationFailures();

} // namespace qvxtest
