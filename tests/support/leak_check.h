// Checks that a test leaves global memory as it found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qvxtest {

// Notes the live global-memory blocks and the invalid handle uses at
// construction; at destruction the test fails when blocks were left alive
// or a handle was freed or used after its block was gone.
class CLeakCheck {
public:
    CLeakCheck();
    ~CLeakCheck();
    CLeakCheck(const CLeakCheck&) = delete;
    CLeakCheck& operator=(const CLeakCheck&) = delete;

    // Blocks alive now that were not alive at construction.
    ptrdiff_t Leaked() const;

private:
    size_t m_liveAtStart;
    uint64_t m_invalidAtStart;
};

// Runs `body(0)` once to count the global-memory allocations it makes, then
// `body(k)` for k = 1 .. that count with the k-th allocation failing. The
// body must release whatever it receives; each run is leak-checked.
void ForEachAllocationFailure(const std::function<void(uint64_t failing)>& body);

} // namespace qvxtest
