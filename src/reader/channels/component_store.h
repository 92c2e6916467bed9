// Storing one channel's decoded bytes into their colour of a row of 24-bit
// pixels: byte j goes to byte 3 * j of the run, every other byte of the
// run's pixels stays as it is, or takes a fill colour.
#pragma once

#include <cstdint>

#include "platform/simd_level.h"

// Stores count bytes of `decoded` at pixel[0], pixel[3], ...,
// pixel[3 * (count - 1)], where pixel is byte `component` (0, 1 or 2) of
// the run's first pixel. Writes nothing outside the run's count pixels:
// the vector loops rewrite whole blocks of the run's pixels, giving back
// the other two colours the bytes they had. `level` must run here
// (SimdLevelRuns).
void StoreComponentBytes(ESimdLevel level, uint8_t* pixel, uint32_t component,
                         const uint8_t* decoded, uint32_t count);

// Writes the `count` pixels from `pixels` whole: byte `component` (0, 1 or
// 2) of pixel j takes decoded[j], the other two take `fill`. Nothing is
// read from the pixels: this is the store of a bitmap's first channel when
// the bitmap was left unfilled. `level` must run here (SimdLevelRuns).
void StoreComponentFilling(ESimdLevel level, uint8_t* pixels, uint32_t component,
                           const uint8_t* decoded, uint32_t count, uint8_t fill);

// Stores two channels' bytes into their colours of the `count` pixels from
// `pixels` in one pass: byte j of `first` into colour `a` (0, 1 or 2) of
// pixel j, byte j of `second` into colour `b` (another one). The third
// colour keeps its byte, or, with `fill`, takes *fill and nothing is read
// from the pixels. `level` must run here (SimdLevelRuns).
void StoreComponentPair(ESimdLevel level, uint8_t* pixels, uint32_t a, const uint8_t* first,
                        uint32_t b, const uint8_t* second, uint32_t count, const uint8_t* fill);
