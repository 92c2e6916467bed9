// Soft light, dodge and burn: separable modes with mixing arithmetic of
// their own (mask-last order like the mixed family).
#include "blend/blend_kernels.h"
#include "blend/blend_row.h"

namespace {

using namespace blend_detail;

// The canvas value is first pulled toward 128 by the missing coverage; the
// result is mixed with the plain canvas value and truncated.
struct CSoftLight {
    template <int N> static void Blend(uint8_t* dst, const uint8_t* src, const SMaskLast& p) {
        const uint32_t w = RecipTable[p.alpha][p.newCov];
        for (int ch = 0; ch < N; ++ch) {
            const int32_t d = dst[ch];
            const int32_t s = src[ch];
            // cov * (d - 128) >= -32640, so the index is never negative.
            const int32_t g =
                Div255(static_cast<uint32_t>(static_cast<int32_t>(p.cov) * (d - 128) + 32640));
            int32_t v;
            if (s > 128) {
                v = 2 * ((s - 128) * SqrtTable[g] + (255 - s) * g);
            } else {
                v = (255 - 2 * s) * static_cast<int32_t>(Div255(static_cast<uint32_t>(g * g))) +
                    2 * g * s;
            }
            const uint32_t result = Div255(static_cast<uint32_t>(v));
            dst[ch] =
                static_cast<uint8_t>((static_cast<uint32_t>(d) * (65536 - w) + result * w) >> 16);
        }
    }
};

// Dodge and burn scale the layer by alpha and the canvas by its share of
// the new coverage, k = cov * 255 / newCov; Op::Channel(k, d, s, alpha)
// gives the channel.
template <class Op> struct TDodgeBurn {
    template <int N> static void Blend(uint8_t* dst, const uint8_t* src, const SMaskLast& p) {
        const uint32_t k = (p.cov * 255) / p.newCov;
        for (int ch = 0; ch < N; ++ch) {
            dst[ch] = Op::Channel(k, dst[ch], src[ch], p.alpha);
        }
    }
};

struct CDodge {
    static uint8_t Channel(uint32_t k, uint32_t d, uint32_t s, uint32_t alpha) {
        const uint32_t n = k * d;
        if (n == 0) {
            return 0;
        }
        const uint32_t t = Div255(s * alpha);
        if (t == 255) {
            return 255;
        }
        const uint32_t q = n / (255 - t);
        return static_cast<uint8_t>(q < 255 ? q : 255);
    }
};

struct CBurn {
    static uint8_t Channel(uint32_t k, uint32_t d, uint32_t s, uint32_t alpha) {
        const uint32_t n = k * (255 - d);
        if (n == 0) {
            return 255;
        }
        const uint32_t t = Div255((255 - s) * alpha);
        if (t == 255) {
            return 0;
        }
        const uint32_t q = n / (255 - t);
        return static_cast<uint8_t>(q > 255 ? 0 : 255 - q);
    }
};

} // namespace

GWQVX_SEPARABLE_KERNELS(SoftLight, TMaskLast<CSoftLight>)
GWQVX_BLEND_KERNELS(Dodge, TMaskLast<TDodgeBurn<CDodge>>)
GWQVX_BLEND_KERNELS(Burn, TMaskLast<TDodgeBurn<CBurn>>)
