// The range-weight arithmetic, inline so that a kernel's row loop can use it
// without a call per pixel. The exported BlendRangeWeight* functions of
// blend.h are thin wrappers over these.
#pragma once

#include <cstdint>

#include "blend/blend.h"
#include "blend/blend_tables.h"

namespace blend_detail {

// The weighted grey level of a blue, green, red pixel.
inline uint32_t GreyOf(const uint8_t* pixel) {
    return (pixel[2] * 30u + pixel[1] * 59u + pixel[0] * 11u) / 100u;
}

// A layer pixel under a zero mask is never judged by the layer's ranges,
// and a canvas pixel without coverage never by the canvas's.
inline uint32_t RangeWeight1(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                             const uint8_t* mask, const uint8_t* coverage,
                             const SBlendRanges* ranges, uint32_t value) {
    uint32_t w = *mask ? ranges->srcWeight[1][*layerPixel] : 255u;
    if (*coverage) {
        w = Div255(ranges->dstWeight[1][*canvasPixel] * w);
    }
    return Div255(value * w);
}

inline uint32_t RangeWeight3(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                             const uint8_t* mask, const uint8_t* coverage,
                             const SBlendRanges* ranges, uint32_t value) {
    uint32_t w = 255;
    if (!ranges->srcOff[0] && *mask) {
        w = ranges->srcWeight[0][GreyOf(layerPixel)];
    }
    if (!ranges->dstOff[0] && *coverage) {
        w = Div255(ranges->dstWeight[0][GreyOf(canvasPixel)] * w);
    }
    if (*mask) {
        w = Div255(w * ranges->srcWeight[1][layerPixel[2]]);
        w = Div255(w * ranges->srcWeight[2][layerPixel[1]]);
        w = Div255(w * ranges->srcWeight[3][layerPixel[0]]);
    }
    if (*coverage) {
        w = Div255(w * ranges->dstWeight[1][canvasPixel[2]]);
        w = Div255(w * ranges->dstWeight[2][canvasPixel[1]]);
        w = Div255(w * ranges->dstWeight[3][canvasPixel[0]]);
    }
    return Div255(value * w);
}

// Weight policies: a kernel picks one per row and its pixel loop is
// compiled once for each.
struct CWeightOff {
    static uint32_t Apply(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                          const SBlendRanges*, uint32_t value) {
        return value;
    }
};

template <int N> struct TWeightRanged;

template <> struct TWeightRanged<1> {
    static uint32_t Apply(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value) {
        return RangeWeight1(layerPixel, canvasPixel, mask, coverage, ranges, value);
    }
};

template <> struct TWeightRanged<3> {
    static uint32_t Apply(const uint8_t* layerPixel, const uint8_t* canvasPixel,
                          const uint8_t* mask, const uint8_t* coverage, const SBlendRanges* ranges,
                          uint32_t value) {
        return RangeWeight3(layerPixel, canvasPixel, mask, coverage, ranges, value);
    }
};

inline bool RangesActive(const SBlendRanges* ranges) {
    return ranges && ranges->count > 0;
}

} // namespace blend_detail
