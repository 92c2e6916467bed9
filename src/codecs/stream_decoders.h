// The library's own decoders of the JPEG and PNG streams in which a file may
// store its composite or thumbnail (libjpeg-turbo, libpng). Only the C
// interface uses them; the exports hand such streams to the host's decoder
// alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win32.h"

// The encoding of a stream by its signature: kStreamJpeg, kStreamPng, or
// kStreamUnknown. Defined here, so that a build without the decoders (the
// Windows DLL) still tells a caller's decoder what a stream is.
enum class EStreamEncoding : uint32_t { kStreamUnknown = 0, kStreamJpeg = 1, kStreamPng = 2 };

inline EStreamEncoding StreamEncoding(const uint8_t* data, size_t length) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data && length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return EStreamEncoding::kStreamJpeg;
    }
    if (data && length >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0) {
        return EStreamEncoding::kStreamPng;
    }
    return EStreamEncoding::kStreamUnknown;
}

// Each answers the handle of a new DIB (8-bit grey with the identity grey
// ramp for grey streams, 24-bit blue, green, red for the others, rows
// bottom-up; a stream's own transparency is merged over white), or 0 when
// the bytes are not one complete, undamaged stream of its kind, its sides
// pass kMaxStreamSide, or memory runs out; nothing is left allocated then.
HGLOBAL DecodePngStream(const uint8_t* data, size_t length);
HGLOBAL DecodeJpegStream(const uint8_t* data, size_t length);
