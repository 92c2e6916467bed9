// Normal: the layer colour laid over the canvas by alpha, mask first.
#include <cstring>

#include "blend/blend_kernels.h"
#include "blend/blend_row.h"
#include "blend/byte_blocks.h"
#include "blend/separable_blocks.h"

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

// What the block loops read of a row; a missing coverage row reads 255
// with a zero step.
struct SNormalRow {
    explicit SNormalRow(const SBlendRow* row)
        : params(MakeRowParams(row)), n(static_cast<size_t>(row->count)), dst(row->dst),
          src(row->src), mask(row->mask),
          coverage(row->dstCoverage ? row->dstCoverage : &noCoverage),
          coverageStep(row->dstCoverage ? 1 : 0) {}
    SNormalRow(const SNormalRow&) = delete;
    SNormalRow& operator=(const SNormalRow&) = delete;

    uint8_t noCoverage = 255;
    const SRowParams params;
    const size_t n;
    uint8_t* const dst;
    const uint8_t* const src;
    const uint8_t* const mask; // or null
    uint8_t* const coverage;
    const size_t coverageStep;
};

// A block of 16 pixels at i, sixteen at a time where the build and the
// decode path allow (`blocks`).
template <int N> bool NormalBlock(const SNormalRow& r, size_t i, bool blocks) {
    return blocks && BlendBlockOf16Simd(BlendNormal, N, r.dst + i * N, r.src + i * N,
                                        r.mask ? r.mask + i : nullptr,
                                        r.coverageStep ? r.coverage + i : nullptr, r.params.opacity,
                                        r.params.writeCoverage);
}

// Opacity 255 without active ranges: alpha is the mask byte itself
// (div(mask * 255) = mask), and no weight function is involved. Blocks of 16
// opaque mask bytes are copied, blocks of 16 zero bytes skipped.
template <int N, bool kBlocks> void NormalOpaqueLoop(const SBlendRow* row) {
    SNormalRow r(row);
    if (!r.mask) {
        std::memcpy(r.dst, r.src, r.n * N);
        if (r.params.writeCoverage) {
            std::memset(r.coverage, 255, r.n);
        }
        return;
    }
    size_t i = 0;
    for (; r.n - i >= 16; i += 16) {
        if (BlockOf16Is(r.mask + i, kAllOpaque)) {
            std::memcpy(r.dst + i * N, r.src + i * N, 16 * N);
            if (r.params.writeCoverage) {
                std::memset(r.coverage + i, 255, 16);
            }
            continue;
        }
        if (BlockOf16Is(r.mask + i, kAllClear) || NormalBlock<N>(r, i, kBlocks)) {
            continue;
        }
        for (size_t j = i; j < i + 16; ++j) {
            if (r.mask[j]) {
                NormalPixelOfAlpha<N>(r.params, r.dst + j * N, r.src + j * N,
                                      r.coverage + j * r.coverageStep, r.mask[j]);
            }
        }
    }
    for (; i < r.n; ++i) {
        if (r.mask[i]) {
            NormalPixelOfAlpha<N>(r.params, r.dst + i * N, r.src + i * N,
                                  r.coverage + i * r.coverageStep, r.mask[i]);
        }
    }
}

// Another opacity without active ranges, in blocks of 16: clear blocks are
// skipped; where mask and coverage are both opaque, alpha is the opacity
// and the coverage stays 255, so every byte moves toward the layer by the
// one weight Recip[opacity][255]; other blocks go pixel by pixel.
template <int N, bool kBlocks> void NormalTranslucentLoop(const SBlendRow* row) {
    SNormalRow r(row);
    const uint32_t w = RecipTable[r.params.opacity][255];
    auto pixels = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            const uint32_t alpha = Div255((r.mask ? r.mask[j] : 255u) * r.params.opacity);
            if (alpha) {
                NormalPixelOfAlpha<N>(r.params, r.dst + j * N, r.src + j * N,
                                      r.coverage + j * r.coverageStep, alpha);
            }
        }
    };
    size_t i = 0;
    for (; r.n - i >= 16; i += 16) {
        if (r.mask && BlockOf16Is(r.mask + i, kAllClear)) {
            continue;
        }
        if ((!r.mask || BlockOf16Is(r.mask + i, kAllOpaque)) &&
            (!row->dstCoverage || BlockOf16Is(r.coverage + i, kAllOpaque))) {
            if (kBlocks && BlendBlockOf16Simd(BlendNormal, N, r.dst + i * N, r.src + i * N, nullptr,
                                              nullptr, r.params.opacity, false)) {
                continue;
            }
            for (size_t k = i * N; k < (i + 16) * N; ++k) {
                r.dst[k] = MixRounded(r.dst[k], r.src[k], w);
            }
            continue;
        }
        if (!NormalBlock<N>(r, i, kBlocks)) {
            pixels(i, i + 16);
        }
    }
    pixels(i, r.n);
}

// `kBlocks`: sixteen pixels at a time where the build allows (the fast
// path), else pixel by pixel (the reference path).
template <int N, bool kBlocks> void NormalRow(const SBlendRow* row) {
    if (row->count > 0 && row->opacity == 255 && !RangesActive(row->ranges)) {
        NormalOpaqueLoop<N, kBlocks>(row);
    } else if (row->count > 0 && row->opacity > 0 && !RangesActive(row->ranges)) {
        NormalTranslucentLoop<N, kBlocks>(row);
    } else {
        BlendRow<N, CNormal>(row);
    }
}

} // namespace

void BlendNormalRow1(const SBlendRow* row) {
    NormalRow<1, true>(row);
}

void BlendNormalRow3(const SBlendRow* row) {
    NormalRow<3, true>(row);
}

void BlendNormalReferenceRow1(const SBlendRow* row) {
    NormalRow<1, false>(row);
}

void BlendNormalReferenceRow3(const SBlendRow* row) {
    NormalRow<3, false>(row);
}

void BlendNormalRow3General(const SBlendRow* row) {
    BlendRow<3, CNormal>(row);
}
