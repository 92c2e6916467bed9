// Hue, saturation, colour and luminance: modes that combine properties of
// the whole colour, for blue, green, red pixels only.
#include "blend/blend_kernels.h"
#include "blend/blend_mixed.h"
#include "blend/hcl.h"

namespace {

using namespace blend_detail;

inline SHcl HclOf(const uint8_t* pixel) {
    return RgbToHcl(pixel[2], pixel[1], pixel[0]);
}

// Op::Target(canvas, layer) is the colour the mode aims at; it is mixed
// like the separable results.
template <class Op> struct TColourTarget {
    template <int N>
    static void Results(const uint8_t* dst, const uint8_t* src, uint32_t a, uint32_t* b) {
        static_assert(N == 3, "colour modes exist for 3-byte pixels only");
        const SRgb x = Op::Target(HclOf(dst), HclOf(src));
        b[0] = MoveByOpacity(x.blue, dst[0], a);
        b[1] = MoveByOpacity(x.green, dst[1], a);
        b[2] = MoveByOpacity(x.red, dst[2], a);
    }
};

struct CHue {
    static SRgb Target(const SHcl& canvas, const SHcl& layer) {
        return HclToRgb(layer.hue, canvas.chroma, canvas.luminance);
    }
};
struct CSaturation {
    static SRgb Target(const SHcl& canvas, const SHcl& layer) {
        return HclToRgb(canvas.hue, layer.chroma, canvas.luminance);
    }
};
struct CColor {
    static SRgb Target(const SHcl& canvas, const SHcl& layer) {
        return HclToRgb(layer.hue, layer.chroma, canvas.luminance);
    }
};

// Luminance (mask-first order): keeps the hue and chroma of the canvas
// mixed with the layer by the coverage the layer adds, and moves the
// luminance toward the layer's by alpha.
struct CLuminance {
    template <int N, class W>
    static void Pixel(const SRowParams& params, uint8_t* dst, const uint8_t* src,
                      const uint8_t* mask, uint8_t* coverage, size_t) {
        const uint32_t alpha = MaskFirstAlpha<W>(params, dst, src, mask, coverage);
        if (alpha == 0) {
            return;
        }
        const uint32_t cov = *coverage;
        if (cov == 0) {
            CopyPixel<3>(dst, src);
            WriteCoverage(params, coverage, Div255(255 * alpha));
            return;
        }
        const uint32_t added = AddedCoverage(cov, alpha);
        const uint32_t l = RecipTable[added][cov + added];
        const int32_t canvasLuminance = HclLuminance(dst[2], dst[1], dst[0]);
        uint8_t mixed[3];
        for (int ch = 0; ch < 3; ++ch) {
            mixed[ch] = static_cast<uint8_t>((src[ch] * l + dst[ch] * (65536 - l) + 32768) >> 16);
        }
        const SHcl m = HclOf(mixed);
        const int32_t layerLuminance = HclLuminance(src[2], src[1], src[0]);
        const int32_t k = static_cast<int32_t>(Div255((255 - alpha) * cov));
        const int32_t a = static_cast<int32_t>(alpha);
        const int32_t luminance = (k * canvasLuminance + a * layerLuminance) / (a + k);
        const SRgb out = HclToRgb(m.hue, m.chroma, luminance);
        dst[0] = out.blue;
        dst[1] = out.green;
        dst[2] = out.red;
        WriteCoverage(params, coverage, cov + added);
    }
};

} // namespace

void BlendHueRow3(const SBlendRow* row) {
    BlendRow<3, TMixed<TColourTarget<CHue>>>(row);
}

void BlendSaturationRow3(const SBlendRow* row) {
    BlendRow<3, TMixed<TColourTarget<CSaturation>>>(row);
}

void BlendColorRow3(const SBlendRow* row) {
    BlendRow<3, TMixed<TColourTarget<CColor>>>(row);
}

void BlendLuminanceRow3(const SBlendRow* row) {
    BlendRow<3, CLuminance>(row);
}
