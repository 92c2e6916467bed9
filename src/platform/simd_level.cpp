/*
 * Holds the process-wide cap on vector instructions, read from the environment on the first call
 * of either function and replaced by each later SetSimdLevelCap.
 */
#include "platform/simd_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

ESimdLevel FromEnvironment() {
    const char* value = std::getenv("GWQVX_SIMD_LEVEL");
    if (value && std::strcmp(value, "plain") == 0) {
        return ESimdLevel::kPlain;
    }
    if (value && std::strcmp(value, "sse2") == 0) {
        return ESimdLevel::kSse2;
    }
    // Unset and unrecognised values both end here, as does ssse3.
    return ESimdLevel::kSsse3;
}

std::atomic<ESimdLevel>& Cap() {
    static std::atomic<ESimdLevel> cap{FromEnvironment()};
    return cap;
}

} // namespace

ESimdLevel SimdLevelCap() {
    return Cap().load(std::memory_order_relaxed);
}

void SetSimdLevelCap(ESimdLevel cap) {
    Cap().store(cap, std::memory_order_relaxed);
}
