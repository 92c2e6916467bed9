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

inline int32_t ChromaOf(const uint8_t* pixel) {
    return HclChroma(pixel[2], pixel[1], pixel[0]);
}

inline int32_t LuminanceOf(const uint8_t* pixel) {
    return HclLuminance(pixel[2], pixel[1], pixel[0]);
}

// Op::Target(canvas, layer) is the colour the mode aims at, from the hue,
// chroma and luminance of the two pixels; it is mixed like the separable
// results.
template <class Op> struct TColourTarget {
    template <int N>
    static void Results(const uint8_t* dst, const uint8_t* src, uint32_t a, uint32_t* b) {
        static_assert(N == 3, "colour modes exist for 3-byte pixels only");
        const SRgb x = Op::Target(dst, src);
        b[0] = MoveByOpacity(x.blue, dst[0], a);
        b[1] = MoveByOpacity(x.green, dst[1], a);
        b[2] = MoveByOpacity(x.red, dst[2], a);
    }
};

// Each takes only the parts it needs; the hue is the costly one.
struct CHue {
    static SRgb Target(const uint8_t* canvas, const uint8_t* layer) {
        return HclToRgb(HclOf(layer).hue, ChromaOf(canvas), LuminanceOf(canvas));
    }
};
struct CSaturation {
    static SRgb Target(const uint8_t* canvas, const uint8_t* layer) {
        return HclToRgb(HclOf(canvas).hue, ChromaOf(layer), LuminanceOf(canvas));
    }
};
struct CColor {
    static SRgb Target(const uint8_t* canvas, const uint8_t* layer) {
        const SHcl l = HclOf(layer);
        return HclToRgb(l.hue, l.chroma, LuminanceOf(canvas));
    }
};

// Luminance (mask-first order): keeps the hue and chroma of the canvas
// mixed with the layer by the coverage the layer adds, and moves the
// luminance toward the layer's by alpha.
struct CLuminance {
    template <int N, class W>
    static void Pixel(const SRowParams& params, const W& weight, uint8_t* dst, const uint8_t* src,
                      const uint8_t* mask, uint8_t* coverage, size_t) {
        const uint32_t alpha = MaskFirstAlpha(params, weight, dst, src, mask, coverage);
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
        const int32_t canvasLuminance = LuminanceOf(dst);
        uint8_t mixed[3];
        for (int ch = 0; ch < 3; ++ch) {
            mixed[ch] = static_cast<uint8_t>((src[ch] * l + dst[ch] * (65536 - l) + 32768) >> 16);
        }
        const SHcl m = HclOf(mixed);
        const int32_t layerLuminance = LuminanceOf(src);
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
