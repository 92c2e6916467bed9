#include "platform/float_environment.h"

#include <cstring>

// Out of line on purpose: the compiler does not move the arithmetic it
// guards across calls it cannot see into.
//
// On x86 the two units are set by hand: the 32-bit MinGW runtime's
// feholdexcept and fesetenv leave the SSE register alone, and the doubles
// are computed there.
#if defined(__i386__) || defined(__x86_64__)

namespace {

constexpr uint16_t kX87AllMasked = 0x003F;
constexpr uint16_t kX87Rounding = 0x0C00; // 00: to nearest
constexpr uint32_t kSseAllMasked = 0x1F80;
constexpr uint32_t kSseRounding = 0x6000; // 00: to nearest
constexpr uint32_t kSseFlushing = 0x8040; // flush to zero, denormals are zero
constexpr uint32_t kSseFlags = 0x003F;

} // namespace

CDefaultFloatEnvironment::CDefaultFloatEnvironment() {
    // fnstenv saves the whole x87 environment and masks every exception.
    __asm__ __volatile__("fnstenv %0" : "=m"(m_x87));
    uint16_t control;
    std::memcpy(&control, m_x87, sizeof control);
    control = uint16_t((control | kX87AllMasked) & ~kX87Rounding);
    __asm__ __volatile__("fldcw %0" : : "m"(control));
    __asm__ __volatile__("stmxcsr %0" : "=m"(m_mxcsr));
    const uint32_t sse = (m_mxcsr | kSseAllMasked) & ~(kSseRounding | kSseFlushing | kSseFlags);
    __asm__ __volatile__("ldmxcsr %0" : : "m"(sse));
}

CDefaultFloatEnvironment::~CDefaultFloatEnvironment() {
    // The caller's control words and flags, whatever was raised meanwhile.
    __asm__ __volatile__("ldmxcsr %0" : : "m"(m_mxcsr));
    __asm__ __volatile__("fldenv %0" : : "m"(m_x87));
}

#else

CDefaultFloatEnvironment::CDefaultFloatEnvironment() {
    std::feholdexcept(&m_saved);
    std::fesetround(FE_TONEAREST);
}

CDefaultFloatEnvironment::~CDefaultFloatEnvironment() {
    std::fesetenv(&m_saved);
}

#endif
