#include "blend/blend_weights.h"
#include "blend/blend.h"

uint8_t BlendRangeWeight1(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value) {
    return static_cast<uint8_t>(
        blend_detail::RangeWeight1(layerPixel, canvasPixel, mask, coverage, ranges, value));
}

uint8_t BlendRangeWeight3(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value) {
    return static_cast<uint8_t>(
        blend_detail::RangeWeight3(layerPixel, canvasPixel, mask, coverage, ranges, value));
}

uint8_t BlendRangeWeightOff(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                            const SBlendRanges*, uint32_t value) {
    return static_cast<uint8_t>(value);
}
