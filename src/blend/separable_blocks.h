// Whole blocks of the separable mixed modes (and soft light) where no
// range is active and both the mask and the canvas coverage are fully
// opaque: each byte then becomes the mode's result moved from the canvas
// value by the opacity, B = div(X(d, s) * a + d * (255 - a)), and the
// coverage stays 255. The bytes of such blocks are computed sixteen at a
// time with SSE2 where the build has it, else one by one; both give the
// bytes the per-pixel kernel gives. With SSE2, blocks of 16 pixels under a
// mask or coverage that is not all opaque go sixteen pixels at a time too,
// for these modes and Normal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blend/blend.h"

// The byte functions, for the kernels and for tests that hold the two
// against each other: `mode` is a separable mode (Darken, Lighten,
// Multiply, Screen, Overlay, HardLight, Difference, Exclusion, SoftLight);
// a is the opacity, 1..255. False for another mode (nothing is written).
bool BlendOpaqueBytesScalar(uint8_t mode, uint8_t* dst, const uint8_t* src, size_t bytes,
                            uint32_t a);
// The SSE2 form; the scalar one where the build has no SSE2.
bool BlendOpaqueBytesSimd(uint8_t mode, uint8_t* dst, const uint8_t* src, size_t bytes, uint32_t a);

// A block of 16 pixels of `bytesPerPixel` bytes (3, or 1 for any other
// value) under any mask and coverage, where no range is active, blended as
// the per-pixel kernel of `mode` (Normal, or one of the modes above) blends
// it: `mask` null reads opaque, `coverage` null covered; the 16 coverage
// bytes are written when `writeCoverage` is set. Opacity 0..255. False, and
// nothing written, where the build has no SSE2 or for another mode.
bool BlendBlockOf16Simd(uint8_t mode, uint32_t bytesPerPixel, uint8_t* dst, const uint8_t* src,
                        const uint8_t* mask, uint8_t* coverage, uint32_t opacity,
                        bool writeCoverage);
