// Normal: the layer colour laid over the canvas by alpha, mask first.
#include <cstring>

#include "blend/blend_kernels.h"
#include "blend/blend_row.h"
#include "blend/byte_blocks.h"

namespace {

using namespace blend_detail;

// One pixel of known alpha > 0. Alpha 255 (newCov 255) or an uncovered
// canvas pixel (newCov alpha) give the weight 65536, so the pixel is then
// exactly the layer colour.
template <int N>
inline void NormalPixelOfAlpha(const SRowParams& params, uint8_t* dst, const uint8_t* src,
                               uint8_t* coverage, uint32_t alpha) {
    const uint32_t cov = *coverage;
    const uint32_t newCov = cov + AddedCoverage(cov, alpha);
    if (alpha == 255 || cov == 0) {
        CopyPixel<N>(dst, src);
        WriteCoverage(params, coverage, newCov);
        return;
    }
    const uint32_t w = RecipTable[alpha][newCov];
    for (int ch = 0; ch < N; ++ch) {
        dst[ch] = MixRounded(dst[ch], src[ch], w);
    }
    WriteCoverage(params, coverage, newCov);
}

struct CNormal {
    template <int N, class W>
    static void Pixel(const SRowParams& params, const W& weight, uint8_t* dst, const uint8_t* src,
                      const uint8_t* mask, uint8_t* coverage, size_t) {
        const uint32_t alpha = MaskFirstAlpha(params, weight, dst, src, mask, coverage);
        if (alpha) {
            NormalPixelOfAlpha<N>(params, dst, src, coverage, alpha);
        }
    }
};

// Opacity 255 without active ranges: alpha is the mask byte itself
// (div(mask * 255) = mask), and no weight function is involved. Blocks of 16
// opaque mask bytes are copied, blocks of 16 zero bytes skipped.
template <int N> void NormalOpaqueLoop(const SBlendRow* row) {
    const SRowParams params = MakeRowParams(row);
    const size_t n = static_cast<size_t>(row->count);
    uint8_t* dst = row->dst;
    const uint8_t* src = row->src;
    const uint8_t* mask = row->mask;
    uint8_t noCoverage = 255;
    uint8_t* coverage = row->dstCoverage ? row->dstCoverage : &noCoverage;
    const size_t coverageStep = row->dstCoverage ? 1 : 0;
    if (!mask) {
        std::memcpy(dst, src, n * N);
        if (params.writeCoverage) {
            std::memset(coverage, 255, n);
        }
        return;
    }
    size_t i = 0;
    for (; n - i >= 16; i += 16) {
        if (BlockOf16Is(mask + i, kAllOpaque)) {
            std::memcpy(dst + i * N, src + i * N, 16 * N);
            if (params.writeCoverage) {
                std::memset(coverage + i, 255, 16);
            }
            continue;
        }
        if (BlockOf16Is(mask + i, kAllClear)) {
            continue;
        }
        for (size_t j = i; j < i + 16; ++j) {
            if (mask[j]) {
                NormalPixelOfAlpha<N>(params, dst + j * N, src + j * N, coverage + j * coverageStep,
                                      mask[j]);
            }
        }
    }
    for (; i < n; ++i) {
        if (mask[i]) {
            NormalPixelOfAlpha<N>(params, dst + i * N, src + i * N, coverage + i * coverageStep,
                                  mask[i]);
        }
    }
}

// Another opacity without active ranges, in blocks of 16: clear blocks are
// skipped; where mask and coverage are both opaque, alpha is the opacity
// and the coverage stays 255, so every byte moves toward the layer by the
// one weight Recip[opacity][255]; other blocks go pixel by pixel.
template <int N> void NormalTranslucentLoop(const SBlendRow* row) {
    const SRowParams params = MakeRowParams(row);
    const size_t n = static_cast<size_t>(row->count);
    uint8_t* dst = row->dst;
    const uint8_t* src = row->src;
    const uint8_t* mask = row->mask;
    uint8_t noCoverage = 255;
    uint8_t* coverage = row->dstCoverage ? row->dstCoverage : &noCoverage;
    const size_t coverageStep = row->dstCoverage ? 1 : 0;
    const uint32_t w = RecipTable[params.opacity][255];
    auto pixels = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            const uint32_t alpha = Div255((mask ? mask[j] : 255u) * params.opacity);
            if (alpha) {
                NormalPixelOfAlpha<N>(params, dst + j * N, src + j * N,
                                      coverage + j * coverageStep, alpha);
            }
        }
    };
    size_t i = 0;
    for (; n - i >= 16; i += 16) {
        if (mask && BlockOf16Is(mask + i, kAllClear)) {
            continue;
        }
        if ((!mask || BlockOf16Is(mask + i, kAllOpaque)) &&
            (!row->dstCoverage || BlockOf16Is(coverage + i, kAllOpaque))) {
            for (size_t k = i * N; k < (i + 16) * N; ++k) {
                dst[k] = MixRounded(dst[k], src[k], w);
            }
            continue;
        }
        pixels(i, i + 16);
    }
    pixels(i, n);
}

template <int N> void NormalRow(const SBlendRow* row) {
    if (row->count > 0 && row->opacity == 255 && !RangesActive(row->ranges)) {
        NormalOpaqueLoop<N>(row);
    } else if (row->count > 0 && row->opacity > 0 && !RangesActive(row->ranges)) {
        NormalTranslucentLoop<N>(row);
    } else {
        BlendRow<N, CNormal>(row);
    }
}

} // namespace

void BlendNormalRow1(const SBlendRow* row) {
    NormalRow<1>(row);
}

void BlendNormalRow3(const SBlendRow* row) {
    NormalRow<3>(row);
}

void BlendNormalRow3General(const SBlendRow* row) {
    BlendRow<3, CNormal>(row);
}
