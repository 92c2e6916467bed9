// The vector instructions the byte loops of the decode may use: SSE2 where
// the build targets it (every x86-64 build, and the 32-bit DLL built with
// -msse2), SSSE3 only where the processor running the code reports it,
// neither above the cap of SimdLevelCap.
#pragma once

enum class ESimdLevel {
    kPlain, // one byte at a time
    kSse2,
    kSsse3,
};

// The widest level a decode may use, so that tests can run the narrower
// loops on any processor: the environment variable GWQVX_SIMD_LEVEL set to
// plain, sse2 or ssse3 when the process first asks, else no cap (ssse3);
// tests change it with SetSimdLevelCap. Decodes give the same bytes at
// every level.
ESimdLevel SimdLevelCap();
void SetSimdLevelCap(ESimdLevel cap);

// Whether this build and this processor run the loops of `level`, and the
// cap allows them.
inline bool SimdLevelRuns(ESimdLevel level) {
    if (int(level) > int(SimdLevelCap())) {
        return false;
    }
    switch (level) {
    case ESimdLevel::kPlain:
        return true;
    case ESimdLevel::kSse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case ESimdLevel::kSsse3:
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    {
        // Asked once: the answer cannot change while the process runs.
        static const bool supported = __builtin_cpu_supports("ssse3");
        return supported;
    }
#else
        return false;
#endif
    }
    return false;
}

// The widest level that runs here.
inline ESimdLevel BestSimdLevel() {
    if (SimdLevelRuns(ESimdLevel::kSsse3)) {
        return ESimdLevel::kSsse3;
    }
    return SimdLevelRuns(ESimdLevel::kSse2) ? ESimdLevel::kSse2 : ESimdLevel::kPlain;
}
