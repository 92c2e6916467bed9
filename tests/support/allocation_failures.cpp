#include "support/allocation_failures.h"

#include "platform/testing.h"
#include "support/failing_new.h"

namespace qvxtest {

const std::vector<SAllocationFailure>& AllocationFailures() {
    static const std::vector<SAllocationFailure> failures = {
        {"GlobalAlloc", [] { return gwqvx::testing::GlobalAllocCalls(); },
         [](uint64_t n, bool later) {
             if (later) {
                 gwqvx::testing::FailGlobalAllocsFrom(n);
             } else {
                 gwqvx::testing::FailNthGlobalAlloc(n);
             }
         }},
        {"operator new", [] { return NewCalls(); },
         [](uint64_t n, bool later) { FailNthNew(n, later); }},
    };
    return failures;
}

} // namespace qvxtest
