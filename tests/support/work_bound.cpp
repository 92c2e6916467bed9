/*
 * Takes the running counters at construction and reports the difference since; the peak is reset
 * instead, so a second CWorkBound restarts the first one's peak.
 */
#include "support/work_bound.h"

#include "platform/testing.h"

namespace gwqvx::testing {

CWorkBound::CWorkBound() : m_allocations(GlobalAllocCalls()), m_sleeps(SleepCalls()) {
    ResetPeakGlobalBytes();
}

uint64_t CWorkBound::Allocations() const {
    return GlobalAllocCalls() - m_allocations;
}

uint64_t CWorkBound::Sleeps() const {
    return SleepCalls() - m_sleeps;
}

uint64_t CWorkBound::PeakBytes() const {
    return PeakGlobalBytes();
}

} // namespace gwqvx::testing
