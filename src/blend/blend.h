// The blend-kernel contract: one row of layer pixels blended in place into
// one row of the canvas and its coverage plane.
//
// Pixels are 1 byte (a grey level) or 3 bytes (blue, green, red), stored
// unpremultiplied; the coverage plane holds one byte per canvas pixel
// (0 nothing painted, 255 fully covered); the mask row one byte per layer
// pixel (0 transparent, 255 opaque). All arithmetic is integer and
// bit-exact: divisions by 255 and by coverage values are table lookups
// (blend_tables.h) and colours mix with 16.16 weights.
#pragma once

#include <cstdint>

#include "platform/decode_path.h"

enum BlendMode : uint8_t {
    BlendNormal = 0,
    BlendDarken = 1,
    BlendLighten = 2,
    BlendHue = 3,
    BlendSaturation = 4,
    BlendColor = 5,
    BlendLuminance = 6,
    BlendMultiply = 7,
    BlendScreen = 8,
    BlendDissolve = 9,
    BlendOverlay = 10,
    BlendHardLight = 11,
    BlendSoftLight = 12,
    BlendDifference = 13,
    BlendDodge = 14,
    BlendBurn = 15,
    BlendExclusion = 16,
};
constexpr int kBlendModeCount = 17;

// A layer's blend ranges as weight tables, channel k: 0 grey, 1 red,
// 2 green, 3 blue, 4 unused by the kernels. 1-byte pixels use channel 1.
struct SBlendRanges {
    int32_t count;             // active ranges; 0 = none active
    uint8_t srcOff[5];         // 1: the layer's range for channel k is the full range
    uint8_t dstOff[5];         // 1: the canvas's range for channel k is the full range
    uint8_t srcWeight[5][256]; // weight by the layer pixel's value (255 when off)
    uint8_t dstWeight[5][256]; // weight by the canvas pixel's value (255 when off)
};

// The one argument of every row kernel; the rows belong to the caller.
struct SBlendRow {
    uint32_t size;              // sizeof(SBlendRow); kernels do not read it
    uint8_t* dst;               // canvas row at the first pixel to blend
    uint8_t* dstCoverage;       // coverage row at the same pixel, or null
    const uint8_t* src;         // layer row at the pixel that lands on dst
    const uint8_t* mask;        // mask row at the same layer pixel, or null
    int32_t count;              // pixels in the run; 0 or less blends nothing
    int32_t opacity;            // 0..255
    const SBlendRanges* ranges; // or null
    int32_t srcX;               // column of the first pixel in the layer's grid
    int32_t srcY;               // row of this run in the layer's grid
    uint8_t keepCoverage;       // non-zero: dstCoverage is not written
    int16_t xStep;              // added to the column counter per pixel (1)
    const void* adjustment;     // always null; no kernel reads it
};

typedef void (*BlendRowKernel)(const SBlendRow* row);

// The kernel of `mode` for pixels of `bytesPerPixel` bytes (only the low
// byte of each argument counts; 3 selects the 3-byte kernels, anything else
// the 1-byte ones). Null for a mode above 16, and for modes 3 to 6 unless
// bytesPerPixel is 3. Each decode path has its table of kernels; both give
// the same bytes.
BlendRowKernel SelectBlendKernel(uint32_t mode, uint32_t bytesPerPixel,
                                 EDecodePath path = EDecodePath::kFast);

// Range weights: `value` (0..255) weighted by the blend ranges for this
// pair of pixels. `mask` and `coverage` point at the pixel's mask and
// coverage bytes. A kernel chooses one of these per row.
typedef uint8_t (*BlendRangeWeightFn)(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                                      const uint8_t* mask, const uint8_t* coverage,
                                      const SBlendRanges* ranges, uint32_t value);
uint8_t BlendRangeWeight1(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value);
uint8_t BlendRangeWeight3(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value);
uint8_t BlendRangeWeightOff(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                            const uint8_t* mask, const uint8_t* coverage,
                            const SBlendRanges* ranges, uint32_t value);
