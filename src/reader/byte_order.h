// Little-endian values out of file bytes, whatever the alignment.
#pragma once

#include <cstdint>
#include <cstring>

// Builds values by shifting single bytes, whatever the host's byte order; no length is checked, so
// callers must supply 2, 4 or 8 readable bytes.
inline uint16_t LoadU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t LoadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

inline int32_t LoadI32(const uint8_t* bytes) {
    return static_cast<int32_t>(LoadU32(bytes));
}

inline void LoadF64(const uint8_t* bytes, double* out) {
    // The high half is widened first, because shifting a 32-bit value by 32 is undefined.
    const uint64_t bits = uint64_t(LoadU32(bytes)) | (uint64_t(LoadU32(bytes + 4)) << 32);
    std::memcpy(out, &bits, sizeof *out);
}
