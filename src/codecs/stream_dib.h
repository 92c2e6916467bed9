// The bitmap that a decoded stream fills, and the merge of a stream's own
// transparency over white.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// The longest side of a decoded stream: the longest a bitmap of the
// library can have.
constexpr uint32_t kMaxStreamSide = 65535;

// A new black DIB of `width` x `height` pixels, 8-bit grey with the
// identity grey ramp or 24-bit; 0 for a zero side, a side above
// kMaxStreamSide, or a size that cannot be allocated (computed in 64 bits).
HGLOBAL NewStreamDib(uint32_t width, uint32_t height, bool grey);

// Writes a row of `width` pixels of grey and alpha (`channels` 2) or blue,
// green, red and alpha (4) to `out` as grey or blue, green, red, each
// colour byte mixed with white by its alpha: (p a + 255 (255 - a) + 128) /
// 255, the rule by which the library merges a stored composite's
// transparency plane.
void MergeRowOverWhite(const uint8_t* source, uint32_t width, uint32_t channels, uint8_t* out);
