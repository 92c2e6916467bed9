/*
 * Compares the platform's global-memory counters before and after a piece of code, and uses such
 * checks around repeated runs of a body in which a different allocation fails each time.
 */
#include "support/leak_check.h"

#include <gtest/gtest.h>

#include "platform/testing.h"

namespace qvxtest {

CLeakCheck::CLeakCheck()
    : m_liveAtStart(gwqvx::testing::LiveGlobalBlocks()),
      m_invalidAtStart(gwqvx::testing::InvalidGlobalHandleUses()) {}

CLeakCheck::~CLeakCheck() {
    EXPECT_EQ(Leaked(), 0) << "global-memory blocks left alive";
    EXPECT_EQ(gwqvx::testing::InvalidGlobalHandleUses(), m_invalidAtStart)
        << "a handle was used or freed after its block was gone";
}

ptrdiff_t CLeakCheck::Leaked() const {
    // Signed, so that freeing a block older than the check gives a negative count, which fails the
    // test too.
    return static_cast<ptrdiff_t>(gwqvx::testing::LiveGlobalBlocks()) -
           static_cast<ptrdiff_t>(m_liveAtStart);
}

void ForEachAllocationFailure(const std::function<void(uint64_t failing)>& body) {
    uint64_t before = gwqvx::testing::GlobalAllocCalls();
    {
        CLeakCheck check;
        body(0);
    }
    uint64_t calls = gwqvx::testing::GlobalAllocCalls() - before;
    for (uint64_t k = 1; k <= calls; ++k) {
        SCOPED_TRACE(::testing::Message() << "allocation " << k << " of " << calls << " fails");
        CLeakCheck check;
        gwqvx::testing::FailNthGlobalAlloc(k);
        body(k);
        // Disarms a failure the body never reached, which could otherwise hit a later allocation.
        gwqvx::testing::FailNthGlobalAlloc(0);
    }
}

} // namespace qvxtest
