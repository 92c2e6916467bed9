// The separable mixed modes: each channel's blend result depends on that
// channel of the canvas and the layer alone.
#include "blend/blend_kernels.h"
#include "blend/blend_mixed.h"

namespace {

using namespace blend_detail;

// Op::X(d, s) is the mode's blend function of one channel.
template <class Op> struct TSeparable {
    template <int N>
    static void Results(const uint8_t* dst, const uint8_t* src, uint32_t a, uint32_t* b) {
        for (int ch = 0; ch < N; ++ch) {
            b[ch] = MoveByOpacity(Op::X(dst[ch], src[ch]), dst[ch], a);
        }
    }
};

// (255 - ((255 - d) * (255 - s) >> 7)) when the chooser is 128 or more, else
// (d * s >> 7). Both are computed and one is picked without a branch, as the
// chooser follows the pixels and would defeat prediction (the side not
// picked may wrap, which is harmless in unsigned arithmetic).
inline uint32_t LightByShift(uint32_t d, uint32_t s, uint32_t chooser) {
    const uint32_t screen = 255 - (((255 - d) * (255 - s)) >> 7);
    const uint32_t multiply = (d * s) >> 7;
    const uint32_t pickScreen = 0u - (chooser >> 7);
    return (screen & pickScreen) | (multiply & ~pickScreen);
}

struct CDarken {
    static uint32_t X(uint32_t d, uint32_t s) { return d < s ? d : s; }
};
struct CLighten {
    static uint32_t X(uint32_t d, uint32_t s) { return d > s ? d : s; }
};
struct CMultiply {
    static uint32_t X(uint32_t d, uint32_t s) { return Div255(d * s); }
};
struct CScreen {
    static uint32_t X(uint32_t d, uint32_t s) { return 255 - Div255((255 - s) * (255 - d)); }
};
struct COverlay {
    static uint32_t X(uint32_t d, uint32_t s) { return LightByShift(d, s, d); }
};
struct CHardLight {
    static uint32_t X(uint32_t d, uint32_t s) { return LightByShift(d, s, s); }
};
struct CExclusion {
    static uint32_t X(uint32_t d, uint32_t s) { return Div255((255 - d) * s + (255 - s) * d); }
};

// Difference scales the layer value by the opacity before the difference
// and is not moved by it afterwards.
struct CDifference {
    template <int N>
    static void Results(const uint8_t* dst, const uint8_t* src, uint32_t a, uint32_t* b) {
        for (int ch = 0; ch < N; ++ch) {
            const uint32_t scaled = Div255(src[ch] * a);
            b[ch] = dst[ch] > scaled ? dst[ch] - scaled : scaled - dst[ch];
        }
    }
};

} // namespace

GWQVX_SEPARABLE_KERNELS(Darken, TMixed<TSeparable<CDarken>>)
GWQVX_SEPARABLE_KERNELS(Lighten, TMixed<TSeparable<CLighten>>)
GWQVX_SEPARABLE_KERNELS(Multiply, TMixed<TSeparable<CMultiply>>)
GWQVX_SEPARABLE_KERNELS(Screen, TMixed<TSeparable<CScreen>>)
GWQVX_SEPARABLE_KERNELS(Overlay, TMixed<TSeparable<COverlay>>)
GWQVX_SEPARABLE_KERNELS(HardLight, TMixed<TSeparable<CHardLight>>)
GWQVX_SEPARABLE_KERNELS(Exclusion, TMixed<TSeparable<CExclusion>>)
GWQVX_SEPARABLE_KERNELS(Difference, TMixed<CDifference>)
