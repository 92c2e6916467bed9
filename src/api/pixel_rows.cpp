#include "api/pixel_rows.h"

#include <cstdint>
#include <cstring>

#include "assembly/white_mix_sse2.h"
#include "blend/blend_tables.h"
#include "platform/simd_level.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define GWQVX_SSSE3_ROWS 1
#include <tmmintrin.h>
#endif

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "pixels are packed as little-endian words");

inline uint8_t MixWithWhite(uint32_t value, uint32_t alpha) {
    return Div255Table[value * alpha + 255 * (255 - alpha)];
}

template <uint32_t kChannels>
void PortableRow(const uint8_t* bgr, const uint8_t* plane, uint8_t* out, uint32_t width) {
    if (kChannels == 4 && !plane && width > 0) {
        // Four bytes in, one pixel out: blue, green, red and the next
        // pixel's blue become red, green, blue and 255. The last pixel is
        // taken byte by byte, so that no read passes the row.
        uint32_t x = 0;
        for (; x + 1 < width; ++x, bgr += 3, out += 4) {
            uint32_t bgrx;
            std::memcpy(&bgrx, bgr, sizeof bgrx);
            const uint32_t rgba = (__builtin_bswap32(bgrx) >> 8) | 0xFF000000u;
            std::memcpy(out, &rgba, sizeof rgba);
        }
        width -= x;
    }
    for (uint32_t x = 0; x < width; ++x, bgr += 3, out += kChannels) {
        uint8_t blue = bgr[0];
        uint8_t green = bgr[1];
        uint8_t red = bgr[2];
        const uint32_t alpha = plane ? plane[x] : 255;
        if (alpha != 255) {
            blue = MixWithWhite(blue, alpha);
            green = MixWithWhite(green, alpha);
            red = MixWithWhite(red, alpha);
        }
        out[0] = red;
        out[1] = green;
        out[2] = blue;
        if (kChannels == 4) {
            out[3] = 255;
        }
    }
}

#if GWQVX_SSSE3_ROWS

#define GWQVX_TARGET_SSSE3 __attribute__((target("ssse3")))

// The shuffles of 16 pixels (48 bytes of blue, green, red in three blocks
// of 16): `rgb[k][s]` takes from source block s the bytes of output block
// k of RGB8, `rgba` makes four RGBA8 pixels of the first 12 bytes of a
// block (alpha left 0), `spread[k]` repeats each of 16 plane bytes for
// the three colour bytes of its pixel in block k. -1 gives a zero byte.
struct SShuffles {
    int8_t rgb[3][3][16];
    int8_t rgba[16];
    int8_t spread[3][16];
};

constexpr SShuffles MakeShuffles() {
    SShuffles masks{};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 16; ++j) {
            const int at = 16 * k + j;                  // output byte
            const int from = 3 * (at / 3) + 2 - at % 3; // its source byte
            for (int s = 0; s < 3; ++s) {
                masks.rgb[k][s][j] = int8_t(from / 16 == s ? from % 16 : -1);
            }
            masks.spread[k][j] = int8_t(at / 3);
        }
    }
    for (int j = 0; j < 16; ++j) {
        masks.rgba[j] = int8_t(j % 4 == 3 ? -1 : 3 * (j / 4) + 2 - j % 4);
    }
    return masks;
}

constexpr SShuffles kShuffles = MakeShuffles();

GWQVX_TARGET_SSSE3 inline __m128i Mask(const int8_t* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// A 16-byte store; with kStream one that goes to memory past the caches
// (the output is larger than they are and written once), at an aligned
// address.
template <bool kStream> GWQVX_TARGET_SSSE3 inline void Put(__m128i* to, __m128i value) {
    if (kStream) {
        _mm_stream_si128(to, value);
    } else {
        _mm_storeu_si128(to, value);
    }
}

template <uint32_t kChannels, bool kStream>
GWQVX_TARGET_SSSE3 inline void Store16(__m128i b0, __m128i b1, __m128i b2, uint8_t* out) {
    __m128i* to = reinterpret_cast<__m128i*>(out);
    if (kChannels == 4) {
        const __m128i shuffle = Mask(kShuffles.rgba);
        const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
        Put<kStream>(to, _mm_or_si128(_mm_shuffle_epi8(b0, shuffle), opaque));
        Put<kStream>(to + 1,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b1, b0, 12), shuffle), opaque));
        Put<kStream>(to + 2,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b2, b1, 8), shuffle), opaque));
        Put<kStream>(to + 3,
                     _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(b2, 4), shuffle), opaque));
    } else {
        const auto& m = kShuffles.rgb;
        Put<kStream>(to, _mm_or_si128(_mm_shuffle_epi8(b0, Mask(m[0][0])),
                                      _mm_shuffle_epi8(b1, Mask(m[0][1]))));
        Put<kStream>(to + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b0, Mask(m[1][0])),
                                                       _mm_shuffle_epi8(b1, Mask(m[1][1]))),
                                          _mm_shuffle_epi8(b2, Mask(m[1][2]))));
        Put<kStream>(to + 2, _mm_or_si128(_mm_shuffle_epi8(b1, Mask(m[2][1])),
                                          _mm_shuffle_epi8(b2, Mask(m[2][2]))));
    }
}

template <uint32_t kChannels, bool kStream>
GWQVX_TARGET_SSSE3 uint32_t Ssse3Blocks(const uint8_t* bgr, const uint8_t* plane, uint8_t* out,
                                        uint32_t width) {
    const __m128i* in = reinterpret_cast<const __m128i*>(bgr);
    uint32_t x = 0;
    for (; width - x >= 16; x += 16, in += 3, out += 16 * kChannels) {
        __m128i b0 = _mm_loadu_si128(in);
        __m128i b1 = _mm_loadu_si128(in + 1);
        __m128i b2 = _mm_loadu_si128(in + 2);
        if (plane) {
            const __m128i alpha = _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + x));
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_set1_epi8(-1)));
            if (opaque != 0xFFFF) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_setzero_si128())) == 0xFFFF) {
                    const __m128i white = _mm_set1_epi8(-1);
                    __m128i* to = reinterpret_cast<__m128i*>(out);
                    for (uint32_t k = 0; k < kChannels; ++k) {
                        Put<kStream>(to + k, white);
                    }
                    continue;
                }
                b0 = MixBytesWithWhite(b0, _mm_shuffle_epi8(alpha, Mask(kShuffles.spread[0])));
                b1 = MixBytesWithWhite(b1, _mm_shuffle_epi8(alpha, Mask(kShuffles.spread[1])));
                b2 = MixBytesWithWhite(b2, _mm_shuffle_epi8(alpha, Mask(kShuffles.spread[2])));
            }
        }
        Store16<kChannels, kStream>(b0, b1, b2, out);
    }
    return x;
}

// Whole rows of at least 256 pixels into an aligned output go by streaming
// stores, the rest through the caches.
template <uint32_t kChannels>
GWQVX_TARGET_SSSE3 void Ssse3Row(const uint8_t* bgr, const uint8_t* plane, uint8_t* out,
                                 uint32_t width) {
    uint32_t x;
    if (width >= 256 && reinterpret_cast<uintptr_t>(out) % 16 == 0) {
        x = Ssse3Blocks<kChannels, true>(bgr, plane, out, width);
        _mm_sfence();
    } else {
        x = Ssse3Blocks<kChannels, false>(bgr, plane, out, width);
    }
    PortableRow<kChannels>(bgr + 3 * size_t(x), plane ? plane + x : nullptr,
                           out + size_t(kChannels) * x, width - x);
}

#endif // GWQVX_SSSE3_ROWS

} // namespace

BgrRowConverter BgrRowConverterOf(ERowLevel level, uint32_t channels) {
    if (channels != 3 && channels != 4) {
        return nullptr;
    }
    switch (level) {
    case ERowLevel::kPortable:
        return channels == 3 ? PortableRow<3> : PortableRow<4>;
    case ERowLevel::kSsse3:
#if GWQVX_SSSE3_ROWS
        if (SimdLevelRuns(ESimdLevel::kSsse3)) {
            return channels == 3 ? Ssse3Row<3> : Ssse3Row<4>;
        }
#endif
        return nullptr;
    }
    return nullptr;
}

BgrRowConverter SelectBgrRowConverter(uint32_t channels, EDecodePath path) {
    if (path == EDecodePath::kFast) {
        if (const BgrRowConverter fast = BgrRowConverterOf(ERowLevel::kSsse3, channels)) {
            return fast;
        }
    }
    return BgrRowConverterOf(ERowLevel::kPortable, channels);
}
