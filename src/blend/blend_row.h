// The row machinery every kernel shares: the row set-up (a missing mask or
// coverage row reads a constant 255 with a zero step, and a missing coverage
// row is never written), the weight policy chosen once per row, the skip
// over masked-out runs, and the coverage merge and colour mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "blend/blend.h"
#include "blend/blend_tables.h"
#include "blend/blend_weights.h"
#include "blend/byte_blocks.h"
#include "blend/separable_blocks.h"

namespace blend_detail {

// What a pixel function needs from the row besides its pixel pointers.
struct SRowParams {
    uint32_t opacity;
    bool writeCoverage;
    uint32_t srcX; // column counter start, modulo 2^32
    uint32_t srcY;
    uint32_t xStep;
};

inline SRowParams MakeRowParams(const SBlendRow* row) {
    SRowParams params;
    params.opacity = static_cast<uint32_t>(row->opacity);
    params.writeCoverage = row->dstCoverage && !row->keepCoverage;
    params.srcX = static_cast<uint32_t>(row->srcX);
    params.srcY = static_cast<uint32_t>(row->srcY);
    params.xStep = static_cast<uint32_t>(static_cast<int32_t>(row->xStep));
    return params;
}

// The constant a missing mask row reads.
inline constexpr uint8_t kOpaqueMask = 255;

// Number of zero bytes at the start of p[0..n).
inline size_t ZeroRun(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; n - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word) {
            break;
        }
    }
    while (i < n && p[i] == 0) {
        ++i;
    }
    return i;
}

template <int N> inline void CopyPixel(uint8_t* dst, const uint8_t* src) {
    for (int ch = 0; ch < N; ++ch) {
        dst[ch] = src[ch];
    }
}

inline void WriteCoverage(const SRowParams& params, uint8_t* coverage, uint32_t value) {
    if (params.writeCoverage) {
        *coverage = static_cast<uint8_t>(value);
    }
}

// The coverage a layer pixel of `alpha` adds to canvas coverage `cov`.
inline uint32_t AddedCoverage(uint32_t cov, uint32_t alpha) {
    return Div255((255 - cov) * alpha);
}

// (canvasSide * (1 - w) + layerSide * w) in 16.16, rounded.
inline uint8_t MixRounded(uint32_t canvasSide, uint32_t layerSide, uint32_t w) {
    return static_cast<uint8_t>((canvasSide * (65536 - w) + layerSide * w + 32768) >> 16);
}

// Runs Mode over every pixel of the row with weight policy W. Pixels under
// a zero mask byte have alpha 0 in every mode and are skipped in runs.
template <int N, class Mode, class W>
void BlendPixels(const SBlendRow* row, const SRowParams& params) {
    const W weight(row->ranges);
    const size_t n = static_cast<size_t>(row->count);
    uint8_t noCoverage = 255;
    const uint8_t* mask = row->mask ? row->mask : &kOpaqueMask;
    const size_t maskStep = row->mask ? 1 : 0;
    uint8_t* coverage = row->dstCoverage ? row->dstCoverage : &noCoverage;
    const size_t coverageStep = row->dstCoverage ? 1 : 0;
    uint8_t* dst = row->dst;
    const uint8_t* src = row->src;
    for (size_t i = 0; i < n;) {
        const uint8_t* m = mask + i * maskStep;
        if (*m == 0 && maskStep) {
            i += ZeroRun(m, n - i);
            continue;
        }
        Mode::template Pixel<N>(params, weight, dst + i * N, src + i * N, m,
                                coverage + i * coverageStep, i);
        ++i;
    }
}

// The row set-up common to every kernel: nothing to do for an empty run or
// opacity 0 (alpha is then 0 everywhere), then the weight policy for the row.
template <int N, class Mode> void BlendRow(const SBlendRow* row) {
    if (row->count <= 0 || row->opacity == 0) {
        return;
    }
    const SRowParams params = MakeRowParams(row);
    if (RangesActive(row->ranges)) {
        BlendPixels<N, Mode, TWeightRanged<N>>(row, params);
    } else {
        BlendPixels<N, Mode, CWeightOff>(row, params);
    }
}

// What a mask-last pixel has worked out before its mode's arithmetic: the
// ranged opacity a, the effective alpha and the merged coverage.
struct SMaskLast {
    uint32_t a;
    uint32_t alpha;
    uint32_t mask;
    uint32_t cov;
    uint32_t newCov;
};

// The modes that apply the mask after the ranged opacity. Body::Blend<N>
// computes the pixel's colour from the prologue; the coverage becomes the
// merged coverage.
template <class Body> struct TMaskLast {
    template <int N, class W>
    static void Pixel(const SRowParams& params, const W& weight, uint8_t* dst, const uint8_t* src,
                      const uint8_t* mask, uint8_t* coverage, size_t) {
        SMaskLast p;
        p.a = weight(src, dst, mask, coverage, params.opacity);
        p.mask = *mask;
        p.alpha = Div255(p.a * p.mask);
        if (p.alpha == 0) {
            return;
        }
        p.cov = *coverage;
        p.newCov = p.cov + AddedCoverage(p.cov, p.alpha);
        Body::template Blend<N>(dst, src, p);
        WriteCoverage(params, coverage, p.newCov);
    }
};

// The alpha of the mask-first modes.
template <class W>
inline uint32_t MaskFirstAlpha(const SRowParams& params, const W& weight, const uint8_t* dst,
                               const uint8_t* src, const uint8_t* mask, const uint8_t* coverage) {
    return weight(src, dst, mask, coverage, Div255(*mask * params.opacity));
}

// A separable mode's row (Mode its per-pixel function, `mode` its value)
// without active ranges, in blocks of 16 pixels: a block under a clear mask
// is left alone, a block whose mask and coverage are both opaque becomes
// the mode's result byte by byte (BlendOpaqueBytesSimd), any other block
// goes sixteen pixels at a time (BlendBlockOf16Simd) or, without SSE2 or on
// the reference path, pixel by pixel. A missing mask row counts as opaque,
// a missing coverage row as covered.
template <int N, class Mode, bool kBlocks>
void SeparableBlockRow(const SBlendRow* row, uint8_t mode) {
    const SRowParams params = MakeRowParams(row);
    const CWeightOff weight(row->ranges);
    const size_t n = static_cast<size_t>(row->count);
    const uint8_t* mask = row->mask;
    uint8_t* coverage = row->dstCoverage;
    uint8_t noCoverage = 255;
    uint8_t* dst = row->dst;
    const uint8_t* src = row->src;
    auto pixels = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            Mode::template Pixel<N>(params, weight, dst + j * N, src + j * N,
                                    mask ? mask + j : &kOpaqueMask,
                                    coverage ? coverage + j : &noCoverage, j);
        }
    };
    auto opaqueAt = [&](size_t i) {
        return (!mask || BlockOf16Is(mask + i, kAllOpaque)) &&
               (!coverage || BlockOf16Is(coverage + i, kAllOpaque));
    };
    size_t i = 0;
    for (; n - i >= 16; i += 16) {
        if (mask && BlockOf16Is(mask + i, kAllClear)) {
            continue;
        }
        if (opaqueAt(i)) {
            // The opaque blocks that follow go in the same call.
            size_t end = i + 16;
            while (n - end >= 16 && opaqueAt(end)) {
                end += 16;
            }
            BlendOpaqueBytesSimd(mode, dst + i * N, src + i * N, (end - i) * N, params.opacity);
            i = end - 16;
            continue;
        }
        if (kBlocks &&
            BlendBlockOf16Simd(mode, N, dst + i * N, src + i * N, mask ? mask + i : nullptr,
                               coverage ? coverage + i : nullptr, params.opacity,
                               params.writeCoverage)) {
            continue;
        }
        pixels(i, i + 16);
    }
    pixels(i, n);
}

// The row set-up for a separable mode: ranges send the row pixel by pixel,
// otherwise it goes in blocks (of 16 where `kBlocks`, the fast path's).
template <int N, class Mode, bool kBlocks = true>
void SeparableRow(const SBlendRow* row, uint8_t mode) {
    if (row->count <= 0 || row->opacity == 0) {
        return;
    }
    if (RangesActive(row->ranges)) {
        BlendPixels<N, Mode, TWeightRanged<N>>(row, MakeRowParams(row));
    } else {
        SeparableBlockRow<N, Mode, kBlocks>(row, mode);
    }
}

} // namespace blend_detail

// The kernels of a separable mode `Name` (its BlendMode value BlendName),
// in blocks where no range is active: Blend<Name>Row1 and Row3 for the fast
// path, Blend<Name>ReferenceRow1 and ReferenceRow3 for the reference path.
#define GWQVX_SEPARABLE_KERNELS(Name, ...)                                                         \
    void Blend##Name##Row1(const SBlendRow* row) {                                                 \
        blend_detail::SeparableRow<1, __VA_ARGS__>(row, Blend##Name);                              \
    }                                                                                              \
    void Blend##Name##Row3(const SBlendRow* row) {                                                 \
        blend_detail::SeparableRow<3, __VA_ARGS__>(row, Blend##Name);                              \
    }                                                                                              \
    void Blend##Name##ReferenceRow1(const SBlendRow* row) {                                        \
        blend_detail::SeparableRow<1, __VA_ARGS__, false>(row, Blend##Name);                       \
    }                                                                                              \
    void Blend##Name##ReferenceRow3(const SBlendRow* row) {                                        \
        blend_detail::SeparableRow<3, __VA_ARGS__, false>(row, Blend##Name);                       \
    }

// Defines the 1-byte and 3-byte kernels Blend<Name>Row1 and Blend<Name>Row3
// of a pixel function (a class inside an anonymous namespace may be named).
#define GWQVX_BLEND_KERNELS(Name, ...)                                                             \
    void Blend##Name##Row1(const SBlendRow* row) {                                                 \
        blend_detail::BlendRow<1, __VA_ARGS__>(row);                                               \
    }                                                                                              \
    void Blend##Name##Row3(const SBlendRow* row) {                                                 \
        blend_detail::BlendRow<3, __VA_ARGS__>(row);                                               \
    }
