// The mixed family: modes whose blend result B is pulled toward the canvas
// by the mask and toward the layer by the missing coverage, then mixed by
// the layer's share of the new coverage (mask-last order).
#pragma once

#include "blend/blend_row.h"

namespace blend_detail {

// Op::Results<N>(dst, src, a, b) fills b[0..N) with the mode's blend result
// per channel, the ranged opacity a already applied. It is not called over
// an uncovered canvas pixel, where the layer colour is painted unchanged.
template <class Op> struct TMixedBody {
    template <int N> static void Blend(uint8_t* dst, const uint8_t* src, const SMaskLast& p) {
        if (p.cov == 0) {
            // The weight is then 65536: the layer colour, unchanged.
            CopyPixel<N>(dst, src);
            return;
        }
        uint32_t b[N];
        Op::template Results<N>(dst, src, p.a, b);
        if (p.mask == 255 && p.cov == 255) {
            // Both sides are then b itself, and so is their mix.
            for (int ch = 0; ch < N; ++ch) {
                dst[ch] = static_cast<uint8_t>(b[ch]);
            }
            return;
        }
        const uint32_t w = RecipTable[p.alpha][p.newCov];
        for (int ch = 0; ch < N; ++ch) {
            const uint32_t d = dst[ch];
            const uint32_t canvasSide = Div255(d * (255 - p.mask) + b[ch] * p.mask);
            const uint32_t layerSide = Div255(src[ch] * (255 - p.cov) + b[ch] * p.cov);
            dst[ch] = MixRounded(canvasSide, layerSide, w);
        }
    }
};

template <class Op> using TMixed = TMaskLast<TMixedBody<Op>>;

// The blend function X(d, s) moved from the canvas value by a (at a = 255
// that is x itself: div(x * 255) = x).
inline uint32_t MoveByOpacity(uint32_t x, uint32_t d, uint32_t a) {
    return a == 255 ? x : Div255(x * a + d * (255 - a));
}

} // namespace blend_detail
