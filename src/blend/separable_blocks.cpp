#include "blend/separable_blocks.h"

#include "blend/blend_tables.h"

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

inline __m128i Result8(uint8_t mode, __m128i d, __m128i s, __m128i a, bool opaque) {
    const __m128i x = X8(mode, d, s, a);
    if (opaque || mode == BlendDifference) {
        return x;
    }
    return Div8(_mm_add_epi16(Mul(x, a), Mul(d, _mm_sub_epi16(Const(255), a))));
}

void SimdBytes(uint8_t mode, uint8_t* dst, const uint8_t* src, size_t bytes, uint32_t a) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanesA = Const(int(a));
    const bool opaque = a == 255;
    size_t i = 0;
    for (; bytes - i >= 16; i += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i lo =
            Result8(mode, _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), lanesA, opaque);
        const __m128i hi =
            Result8(mode, _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), lanesA, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < bytes; ++i) {
        dst[i] = static_cast<uint8_t>(ScalarByte(mode, dst[i], src[i], a, 0));
    }
}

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
    if (Separable(mode) && mode != BlendSoftLight) {
        SimdBytes(mode, dst, src, bytes, a);
        return true;
    }
#endif
    return BlendOpaqueBytesScalar(mode, dst, src, bytes, a);
}
