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

// Whether a weight table can change a weight at all: one of 255 everywhere
// leaves it as it is (div(w * 255) = w), so its step may be skipped.
inline bool TableCanWeigh(const uint8_t* table) {
    for (int i = 0; i < 256; ++i) {
        if (table[i] != 255) {
            return true;
        }
    }
    return false;
}

// Weight policies: a kernel picks one per row and its pixel loop is
// compiled once for each. A policy is made for the row from its ranges
// record and then weighs each pixel's value.
class CWeightOff {
public:
    explicit CWeightOff(const SBlendRanges*) {}
    uint32_t operator()(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*,
                        uint32_t value) const {
        return value;
    }
};

template <int N> class TWeightRanged;

// 1-byte pixels are judged by the red tables alone. A layer pixel under a
// zero mask is never judged by the layer's ranges, and a canvas pixel
// without coverage never by the canvas's.
template <> class TWeightRanged<1> {
public:
    // With `skipFullTables`, tables that cannot change a weight are found
    // once here and their steps left out, which changes no result.
    explicit TWeightRanged(const SBlendRanges* ranges, bool skipFullTables = true)
        : m_ranges(ranges), m_src(!skipFullTables || TableCanWeigh(ranges->srcWeight[1])),
          m_dst(!skipFullTables || TableCanWeigh(ranges->dstWeight[1])) {}

    uint32_t operator()(const uint8_t* layerPixel, const uint8_t* canvasPixel, const uint8_t* mask,
                        const uint8_t* coverage, uint32_t value) const {
        uint32_t w = 255;
        if (*mask && m_src) {
            w = m_ranges->srcWeight[1][*layerPixel];
        }
        if (*coverage && m_dst) {
            w = Div255(m_ranges->dstWeight[1][*canvasPixel] * w);
        }
        return Div255(value * w);
    }

private:
    const SBlendRanges* m_ranges;
    bool m_src;
    bool m_dst;
};

// 3-byte pixels: the grey tables (unless off) by the weighted grey level,
// then the red, green and blue tables by the channels, layer before canvas.
template <> class TWeightRanged<3> {
public:
    explicit TWeightRanged(const SBlendRanges* ranges, bool skipFullTables = true)
        : m_ranges(ranges) {
        for (int k = 0; k < 4; ++k) {
            m_src[k] = !skipFullTables || TableCanWeigh(ranges->srcWeight[k]);
            m_dst[k] = !skipFullTables || TableCanWeigh(ranges->dstWeight[k]);
        }
        m_src[0] = m_src[0] && !ranges->srcOff[0];
        m_dst[0] = m_dst[0] && !ranges->dstOff[0];
    }

    uint32_t operator()(const uint8_t* layerPixel, const uint8_t* canvasPixel, const uint8_t* mask,
                        const uint8_t* coverage, uint32_t value) const {
        const SBlendRanges* r = m_ranges;
        uint32_t w = 255;
        if (*mask && m_src[0]) {
            w = r->srcWeight[0][GreyOf(layerPixel)];
        }
        if (*coverage && m_dst[0]) {
            w = Div255(r->dstWeight[0][GreyOf(canvasPixel)] * w);
        }
        if (*mask) {
            w = Weigh(w, m_src, r->srcWeight, layerPixel);
        }
        if (*coverage) {
            w = Weigh(w, m_dst, r->dstWeight, canvasPixel);
        }
        return Div255(value * w);
    }

private:
    // w weighed by the red, green and blue tables (k = 1, 2, 3; bytes 2, 1, 0).
    static uint32_t Weigh(uint32_t w, const bool* use, const uint8_t (*tables)[256],
                          const uint8_t* pixel) {
        for (int k = 1; k < 4; ++k) {
            if (use[k]) {
                w = Div255(w * tables[k][pixel[3 - k]]);
            }
        }
        return w;
    }

    const SBlendRanges* m_ranges;
    bool m_src[4];
    bool m_dst[4];
};

inline bool RangesActive(const SBlendRanges* ranges) {
    return ranges && ranges->count > 0;
}

} // namespace blend_detail
