#include "blend/separable_blocks.h"

#include "blend/blend_tables.h"
#include "platform/simd_level.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t Div(uint32_t x) {
    return Div255Table[x];
}

inline uint32_t Move(uint32_t x, uint32_t d, uint32_t a) {
    return a == 255 ? x : Div(x * a + d * (255 - a));
}

inline uint32_t Light(uint32_t d, uint32_t s, uint32_t chooser) {
    return chooser >= 128 ? 255 - (((255 - d) * (255 - s)) >> 7) : (d * s) >> 7;
}

// Soft light over a fully covered pixel: the canvas value is not pulled
// toward 128, and the result is mixed with it by w = Recip[a][255].
inline uint32_t SoftLight(uint32_t d, uint32_t s, uint32_t w) {
    const int32_t g = int32_t(d);
    const int32_t si = int32_t(s);
    int32_t v;
    if (si > 128) {
        v = 2 * ((si - 128) * SqrtTable[g] + (255 - si) * g);
    } else {
        v = (255 - 2 * si) * int32_t(Div(uint32_t(g * g))) + 2 * g * si;
    }
    const uint32_t result = Div(uint32_t(v));
    return (d * (65536 - w) + result * w) >> 16;
}

uint32_t ScalarByte(uint8_t mode, uint32_t d, uint32_t s, uint32_t a, uint32_t w) {
    switch (mode) {
    case BlendDarken:
        return Move(d < s ? d : s, d, a);
    case BlendLighten:
        return Move(d > s ? d : s, d, a);
    case BlendMultiply:
        return Move(Div(d * s), d, a);
    case BlendScreen:
        return Move(255 - Div((255 - s) * (255 - d)), d, a);
    case BlendOverlay:
        return Move(Light(d, s, d), d, a);
    case BlendHardLight:
        return Move(Light(d, s, s), d, a);
    case BlendExclusion:
        return Move(Div((255 - d) * s + (255 - s) * d), d, a);
    case BlendDifference: {
        const uint32_t scaled = Div(s * a);
        return d > scaled ? d - scaled : scaled - d;
    }
    default: // BlendSoftLight
        return SoftLight(d, s, w);
    }
}

bool Separable(uint8_t mode) {
    switch (mode) {
    case BlendDarken:
    case BlendLighten:
    case BlendMultiply:
    case BlendScreen:
    case BlendOverlay:
    case BlendHardLight:
    case BlendExclusion:
    case BlendDifference:
    case BlendSoftLight:
        return true;
    default:
        return false;
    }
}

#if defined(__SSE2__)

inline __m128i Const(int value) {
    return _mm_set1_epi16(static_cast<short>(value));
}

// div(x) for lanes x <= 65025: (x + 128) / 255 = ((x + 128) * 0x8081) >> 23.
inline __m128i Div8(__m128i x) {
    const __m128i t = _mm_add_epi16(x, Const(128));
    return _mm_srli_epi16(_mm_mulhi_epu16(t, Const(0x8081)), 7);
}

inline __m128i Mul(__m128i x, __m128i y) {
    return _mm_mullo_epi16(x, y); // every product here fits 16 bits
}

inline __m128i Select(__m128i pick, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(pick, yes), _mm_andnot_si128(pick, no));
}

inline __m128i Light8(__m128i d, __m128i s, __m128i chooser) {
    const __m128i k255 = Const(255);
    const __m128i screen =
        _mm_sub_epi16(k255, _mm_srli_epi16(Mul(_mm_sub_epi16(k255, d), _mm_sub_epi16(k255, s)), 7));
    const __m128i multiply = _mm_srli_epi16(Mul(d, s), 7);
    return Select(_mm_cmpgt_epi16(chooser, Const(127)), screen, multiply);
}

// The mode's X(d, s), or B itself for Difference.
inline __m128i X8(uint8_t mode, __m128i d, __m128i s, __m128i a) {
    const __m128i k255 = Const(255);
    switch (mode) {
    case BlendDarken:
        return _mm_min_epi16(d, s);
    case BlendLighten:
        return _mm_max_epi16(d, s);
    case BlendMultiply:
        return Div8(Mul(d, s));
    case BlendScreen:
        return _mm_sub_epi16(k255, Div8(Mul(_mm_sub_epi16(k255, s), _mm_sub_epi16(k255, d))));
    case BlendOverlay:
        return Light8(d, s, d);
    case BlendHardLight:
        return Light8(d, s, s);
    case BlendExclusion:
        return Div8(_mm_add_epi16(Mul(_mm_sub_epi16(k255, d), s), Mul(_mm_sub_epi16(k255, s), d)));
    default: { // BlendDifference
        const __m128i scaled = Div8(Mul(s, a));
        return _mm_sub_epi16(_mm_max_epi16(d, scaled), _mm_min_epi16(d, scaled));
    }
    }
}

// (c * (65536 - w) + l * w) >> 16 for lanes c, l <= 255 and a weight w of
// 0..65536 given as its low 16 bits and `full` (all ones where w = 65536),
// with 32768 added before the shift when Rounded. That is
// c + ((l - c) * w (+ 32768)) >> 16: the signed product of l - c and the
// unsigned low bits is taken as high and low halves, the high half
// corrected where bit 15 of the weight is set.
template <bool Rounded> inline __m128i Mix8(__m128i c, __m128i l, __m128i w, __m128i full) {
    const __m128i diff = _mm_sub_epi16(l, c);
    __m128i high =
        _mm_add_epi16(_mm_mulhi_epi16(diff, w), _mm_and_si128(diff, _mm_srai_epi16(w, 15)));
    if (Rounded) {
        high = _mm_add_epi16(high, _mm_srli_epi16(_mm_mullo_epi16(diff, w), 15));
    }
    return Select(full, l, _mm_add_epi16(c, high));
}

// The integer square root of lanes t <= 65025. Single precision holds t
// exactly and, in any rounding mode, its root within 2^-16 of the true
// one, while the root of a t below k * k lies at least 1 / (2k) >= 1/512
// under k: the truncated root is the integer one.
inline __m128i Sqrt8(__m128i t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 low = _mm_sqrt_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(t, zero)));
    const __m128 high = _mm_sqrt_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(t, zero)));
    return _mm_packs_epi32(_mm_cvttps_epi32(low), _mm_cvttps_epi32(high));
}

// Soft light of canvas d over coverage c by layer s, mixed with d by the
// weight (w, full) and truncated. The canvas is pulled toward 128 first:
// g = div(c * (d - 128) + 32640) = div(c * d + 128 * (255 - c)). Every
// intermediate is taken modulo 2^16; the values kept fit 16 bits.
inline __m128i SoftLight8(__m128i d, __m128i s, __m128i c, __m128i w, __m128i full) {
    const __m128i k255 = Const(255);
    const __m128i g = Div8(_mm_add_epi16(Mul(c, d), _mm_slli_epi16(_mm_sub_epi16(k255, c), 7)));
    const __m128i root = Sqrt8(Mul(g, k255));
    const __m128i above = _mm_slli_epi16(
        _mm_add_epi16(Mul(_mm_sub_epi16(s, Const(128)), root), Mul(_mm_sub_epi16(k255, s), g)), 1);
    const __m128i below =
        _mm_add_epi16(Mul(_mm_sub_epi16(k255, _mm_slli_epi16(s, 1)), Div8(Mul(g, g))),
                      _mm_slli_epi16(Mul(g, s), 1));
    const __m128i result = Div8(Select(_mm_cmpgt_epi16(s, Const(128)), above, below));
    return Mix8<false>(d, result, w, full);
}

// The weight Recip[a][j] as the lanes Mix8 takes.
struct SWeight8 {
    explicit SWeight8(uint32_t w)
        : low(Const(int(w & 0xFFFF))), full(w >> 16 ? _mm_set1_epi16(-1) : _mm_setzero_si128()) {}
    __m128i low;
    __m128i full;
};

// The mode's blend result B = div(X(d, s) * a + d * (255 - a)) of a
// separable mode other than soft light (Difference: B itself).
inline __m128i Moved8(uint8_t mode, __m128i d, __m128i s, __m128i a, bool opaque) {
    const __m128i x = X8(mode, d, s, a);
    if (opaque || mode == BlendDifference) {
        return x;
    }
    return Div8(_mm_add_epi16(Mul(x, a), Mul(d, _mm_sub_epi16(Const(255), a))));
}

inline __m128i Result8(uint8_t mode, __m128i d, __m128i s, __m128i a, bool opaque,
                       const SWeight8& weight) {
    if (mode == BlendSoftLight) {
        return SoftLight8(d, s, Const(255), weight.low, weight.full);
    }
    return Moved8(mode, d, s, a, opaque);
}

// The mode's bytes over an opaque, covered run, the mode fixed so that the
// loop holds none of the other modes' branches.
template <uint8_t Mode>
void SimdBytesOf(uint8_t* dst, const uint8_t* src, size_t bytes, uint32_t a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanesA = Const(int(a));
    const bool opaque = a == 255;
    const SWeight8 weight(RecipTable[a][255]);
    size_t i = 0;
    for (; bytes - i >= 16; i += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i lo = Result8(Mode, _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero),
                                   lanesA, opaque, weight);
        const __m128i hi = Result8(Mode, _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero),
                                   lanesA, opaque, weight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < bytes; ++i) {
        dst[i] = static_cast<uint8_t>(ScalarByte(Mode, dst[i], src[i], a, RecipTable[a][255]));
    }
}

// The new canvas bytes of a pixel of alpha > 0 (weight w, full) in mode
// Mode. Normal mixes the layer colour in by the weight. The mixed modes
// pull the result B toward the canvas by the mask and toward the layer by
// the missing coverage, then mix the two by the weight; over an uncovered
// pixel the weight is 65536 and the layer side the layer colour, as the
// per-pixel kernel has it.
template <uint8_t Mode>
inline __m128i Block8(__m128i d, __m128i s, __m128i m, __m128i c, __m128i w, __m128i full,
                      __m128i a, bool opaque) {
    if (Mode == BlendNormal) {
        return Mix8<true>(d, s, w, full);
    }
    if (Mode == BlendSoftLight) {
        return SoftLight8(d, s, c, w, full);
    }
    const __m128i k255 = Const(255);
    const __m128i b = Moved8(Mode, d, s, a, opaque);
    const __m128i canvasSide = Div8(_mm_add_epi16(Mul(d, _mm_sub_epi16(k255, m)), Mul(b, m)));
    const __m128i layerSide = Div8(_mm_add_epi16(Mul(s, _mm_sub_epi16(k255, c)), Mul(b, c)));
    return Mix8<true>(canvasSide, layerSide, w, full);
}

// The low 16 bits of RecipTable[alpha][j] = (alpha * 65536 + j / 2) / j
// for lanes alpha <= j (j = 0 only with alpha = 0, whose entry is 0), in
// single precision. The dividend is below 2^24 and so exact; the quotient,
// at most 65536.5, comes within one unit in its last place (2^-8 below
// 65536) of the true one in any rounding mode, while a true quotient that
// is not an integer lies at least 1/j >= 1/255 under the next one: the
// truncated quotient is the integer one. Inexact is the only exception
// these can raise, and every host masks it.
inline __m128i Recip8(__m128i alpha, __m128i j) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i divisor = _mm_max_epi16(j, Const(1));
    const __m128i half = _mm_srli_epi16(divisor, 1);
    auto quotient = [](__m128i dividend, __m128i by) {
        const __m128i q =
            _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(dividend), _mm_cvtepi32_ps(by)));
        return _mm_srai_epi32(_mm_slli_epi32(q, 16), 16); // its low 16 bits, sign-extended
    };
    const __m128i low =
        quotient(_mm_unpacklo_epi16(half, alpha), _mm_unpacklo_epi16(divisor, zero));
    const __m128i high =
        quotient(_mm_unpackhi_epi16(half, alpha), _mm_unpackhi_epi16(divisor, zero));
    return _mm_packs_epi32(low, high);
}

// Lanes v0..v7 of eight pixels spread over the 24 lanes of their 3-byte
// pixels: v0 v0 v0 v1 v1 v1 v2 v2 | v2 v3 v3 v3 v4 v4 v4 v5 | v5 v5 v6 ...
inline void Spread3(__m128i v, __m128i out[3]) {
    const __m128i low = _mm_unpacklo_epi16(v, v);  // v0 v0 v1 v1 v2 v2 v3 v3
    const __m128i high = _mm_unpackhi_epi16(v, v); // v4 v4 v5 v5 v6 v6 v7 v7
    out[0] = _mm_unpacklo_epi64(_mm_shufflelo_epi16(v, _MM_SHUFFLE(1, 0, 0, 0)),
                                _mm_shuffle_epi32(low, _MM_SHUFFLE(3, 3, 2, 1)));
    out[1] = _mm_castpd_si128(
        _mm_move_sd(_mm_castsi128_pd(_mm_shufflehi_epi16(v, _MM_SHUFFLE(1, 0, 0, 0))),
                    _mm_castsi128_pd(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 2)))));
    out[2] = _mm_castpd_si128(
        _mm_move_sd(_mm_castsi128_pd(_mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 2))),
                    _mm_castsi128_pd(_mm_shuffle_epi32(high, _MM_SHUFFLE(3, 3, 2, 1)))));
}

inline __m128i LoadHalf(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
}

inline void StoreHalf(uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}

// Eight pixels of N bytes: m, c, w, full per pixel (see Block), spread over
// the pixels' bytes when N is 3.
template <uint8_t Mode, int N>
inline void EightPixels(uint8_t* dst, const uint8_t* src, __m128i m, __m128i c, __m128i w,
                        __m128i full, __m128i a, bool opaque) {
    if (N == 1) {
        StoreHalf(dst, Block8<Mode>(LoadHalf(dst), LoadHalf(src), m, c, w, full, a, opaque));
        return;
    }
    __m128i ms[3], cs[3], ws[3], fulls[3];
    Spread3(m, ms);
    Spread3(c, cs);
    Spread3(w, ws);
    Spread3(full, fulls);
    for (int q = 0; q < 3; ++q) {
        StoreHalf(dst + 8 * q, Block8<Mode>(LoadHalf(dst + 8 * q), LoadHalf(src + 8 * q), ms[q],
                                            cs[q], ws[q], fulls[q], a, opaque));
    }
}

// Per pixel: alpha = div(mask * opacity), the new coverage and the weight
// Recip[alpha][newCov], 65536 (full) exactly where alpha = newCov > 0.
// A pixel of alpha 0 is left as it is: its mask, weight and full are made
// 0, so that every mode's mix then gives the canvas bytes back.
template <uint8_t Mode, int N>
void Block(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t* coverage,
           uint32_t opacity, bool writeCoverage) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = Const(255);
    const __m128i a = Const(int(opacity));
    const bool opaque = opacity == 255;
    if (opacity == 0) {
        return; // alpha 0 everywhere: nothing changes
    }
    if (!mask && !coverage) {
        // Every pixel has alpha = opacity and stays fully covered.
        const SWeight8 weight(RecipTable[opacity][255]);
        for (int i = 0; i < 16 * N; i += 8) {
            StoreHalf(dst + i, Block8<Mode>(LoadHalf(dst + i), LoadHalf(src + i), k255, k255,
                                            weight.low, weight.full, a, opaque));
        }
        return;
    }
    const __m128i allOpaque = _mm_set1_epi8(-1);
    const __m128i masks =
        mask ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)) : allOpaque;
    const __m128i covs =
        coverage ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)) : allOpaque;
    __m128i newCovs[2];
    for (int p = 0; p < 2; ++p) {
        const __m128i m = p ? _mm_unpackhi_epi8(masks, zero) : _mm_unpacklo_epi8(masks, zero);
        const __m128i c = p ? _mm_unpackhi_epi8(covs, zero) : _mm_unpacklo_epi8(covs, zero);
        const __m128i alpha = opaque ? m : Div8(Mul(m, a));
        const __m128i newCov = _mm_add_epi16(c, Div8(Mul(_mm_sub_epi16(k255, c), alpha)));
        const __m128i none = _mm_cmpeq_epi16(alpha, zero);
        const __m128i full = _mm_andnot_si128(none, _mm_cmpeq_epi16(alpha, newCov));
        const __m128i w = Recip8(alpha, newCov);
        newCovs[p] = newCov;
        EightPixels<Mode, N>(dst + 8 * N * p, src + 8 * N * p, _mm_andnot_si128(none, m), c, w,
                             full, a, opaque);
    }
    if (writeCoverage) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coverage),
                         _mm_packus_epi16(newCovs[0], newCovs[1]));
    }
}

typedef void (*BlockFn)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, uint8_t* coverage,
                        uint32_t opacity, bool writeCoverage);

// The block of each mode that has one, indexed by mode.
template <int N>
constexpr BlockFn kBlocks[kBlendModeCount] = {Block<BlendNormal, N>,
                                              Block<BlendDarken, N>,
                                              Block<BlendLighten, N>,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              Block<BlendMultiply, N>,
                                              Block<BlendScreen, N>,
                                              nullptr,
                                              Block<BlendOverlay, N>,
                                              Block<BlendHardLight, N>,
                                              Block<BlendSoftLight, N>,
                                              Block<BlendDifference, N>,
                                              nullptr,
                                              nullptr,
                                              Block<BlendExclusion, N>};

typedef void (*BytesFn)(uint8_t* dst, const uint8_t* src, size_t bytes, uint32_t a);

// The opaque bytes of each separable mode, indexed by mode.
constexpr BytesFn kBytes[kBlendModeCount] = {nullptr,
                                             SimdBytesOf<BlendDarken>,
                                             SimdBytesOf<BlendLighten>,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             SimdBytesOf<BlendMultiply>,
                                             SimdBytesOf<BlendScreen>,
                                             nullptr,
                                             SimdBytesOf<BlendOverlay>,
                                             SimdBytesOf<BlendHardLight>,
                                             SimdBytesOf<BlendSoftLight>,
                                             SimdBytesOf<BlendDifference>,
                                             nullptr,
                                             nullptr,
                                             SimdBytesOf<BlendExclusion>};

#endif

} // namespace

bool BlendOpaqueBytesScalar(uint8_t mode, uint8_t* dst, const uint8_t* src, size_t bytes,
                            uint32_t a) {
    if (!Separable(mode)) {
        return false;
    }
    const uint32_t w = RecipTable[a][255];
    for (size_t i = 0; i < bytes; ++i) {
        dst[i] = static_cast<uint8_t>(ScalarByte(mode, dst[i], src[i], a, w));
    }
    return true;
}

bool BlendOpaqueBytesSimd(uint8_t mode, uint8_t* dst, const uint8_t* src, size_t bytes,
                          uint32_t a) {
#if defined(__SSE2__)
    if (Separable(mode) && SimdLevelRuns(ESimdLevel::kSse2)) {
        kBytes[mode](dst, src, bytes, a);
        return true;
    }
#endif
    return BlendOpaqueBytesScalar(mode, dst, src, bytes, a);
}

bool BlendBlockOf16Simd(uint8_t mode, uint32_t bytesPerPixel, uint8_t* dst, const uint8_t* src,
                        const uint8_t* mask, uint8_t* coverage, uint32_t opacity,
                        bool writeCoverage) {
#if defined(__SSE2__)
    if (!SimdLevelRuns(ESimdLevel::kSse2)) {
        return false;
    }
    const BlockFn block = mode >= kBlendModeCount ? nullptr
                          : bytesPerPixel == 3    ? kBlocks<3>[mode]
                                                  : kBlocks<1>[mode];
    if (!block) {
        return false;
    }
    block(dst, src, mask, coverage, opacity, writeCoverage);
    return true;
#else
    (void)mode;
    (void)bytesPerPixel;
    (void)dst;
    (void)src;
    (void)mask;
    (void)coverage;
    (void)opacity;
    (void)writeCoverage;
    return false;
#endif
}
