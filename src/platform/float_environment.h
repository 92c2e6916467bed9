// The floating-point environment of the calling thread belongs to the host:
// it may have set the x87 precision to 53 or 64 bits, another rounding mode,
// or unmasked exceptions. The library's few computations in doubles run
// inside a CDefaultFloatEnvironment, so that they give the same bytes in
// every host and never trap.
#pragma once

#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#include <cfenv>
#endif

// While it lives, doubles round to nearest, denormals are kept and every
// floating-point exception is masked; the caller's environment (control
// words and flags) comes back when it ends.
class CDefaultFloatEnvironment {
public:
    CDefaultFloatEnvironment();
    ~CDefaultFloatEnvironment();
    CDefaultFloatEnvironment(const CDefaultFloatEnvironment&) = delete;
    CDefaultFloatEnvironment& operator=(const CDefaultFloatEnvironment&) = delete;

private:
#if defined(__i386__) || defined(__x86_64__)
    // The x87 environment (control, status and tag words and the rest, 28
    // bytes) and the SSE control and status register.
    uint8_t m_x87[28];
    uint32_t m_mxcsr;
#else
    std::fenv_t m_saved;
#endif
};
