// The component store of 24-bit channel rows, 16 pixels (48 row bytes) at a
// time: each of the three 16-byte blocks of row takes the decoded bytes of
// its colour's positions, and keeps its other bytes.
#include "reader/channels/component_store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define GWQVX_STORE_SSSE3 1
#endif

namespace {

void StorePlain(uint8_t* pixel, const uint8_t* decoded, uint32_t count) {
    for (uint32_t j = 0; j < count; ++j) {
        pixel[3 * j] = decoded[j];
    }
}

#if defined(__SSE2__)

// For colour c and block k of 16 pixels, byte p of the block is row byte
// q = 16 k + p: it is pixel q / 3's colour c when q % 3 == c.
struct SBlockMasks {
    // 0xFF on the bytes of the other two colours.
    alignas(16) uint8_t keep[3][3][16];
    // The decoded byte each colour-c byte takes (pshufb), 0x80 elsewhere.
    alignas(16) uint8_t spread[3][3][16];
};

constexpr SBlockMasks MakeBlockMasks() {
    SBlockMasks masks{};
    for (uint32_t c = 0; c < 3; ++c) {
        for (uint32_t k = 0; k < 3; ++k) {
            for (uint32_t p = 0; p < 16; ++p) {
                const uint32_t q = 16 * k + p;
                const bool ours = q % 3 == c;
                masks.keep[c][k][p] = ours ? 0x00 : 0xFF;
                masks.spread[c][k][p] = ours ? uint8_t(q / 3) : 0x80;
            }
        }
    }
    return masks;
}

constexpr SBlockMasks kBlockMasks = MakeBlockMasks();

inline __m128i LoadMask(const uint8_t* mask) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
}

// One block of row: its colour bytes from `spread` (zero elsewhere).
inline void MergeBlock(uint8_t* at, __m128i keep, __m128i spread) {
    __m128i* block = reinterpret_cast<__m128i*>(at);
    _mm_storeu_si128(block, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(block), keep), spread));
}

// SSE2 has no byte shuffle: the block's decoded bytes are widened to 16-bit
// words, moved to the word holding their row byte and multiplied by 1 (low
// byte of the word), 256 (high byte) or 0 (a word without a colour byte).
// kShift is the first decoded byte of the block, kPlace the block byte it
// lands on (0, 1 or 2); the next ones follow every third byte.
template <int kShift, int kPlace> inline __m128i SpreadSse2(__m128i decoded) {
    const __m128i words = _mm_unpacklo_epi8(_mm_srli_si128(decoded, kShift), _mm_setzero_si128());
    // Words m0 m1 m2 m3 | m2 m3 m4 m5.
    const __m128i arranged = _mm_shuffle_epi32(words, _MM_SHUFFLE(2, 1, 1, 0));
    if constexpr (kPlace == 0) { // bytes 0, 3, 6, 9, 12, 15
        const __m128i moved = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(arranged, _MM_SHUFFLE(2, 0, 1, 0)), _MM_SHUFFLE(3, 2, 0, 1));
        return _mm_mullo_epi16(moved, _mm_setr_epi16(1, 256, 0, 1, 256, 0, 1, 256));
    } else if constexpr (kPlace == 1) { // bytes 1, 4, 7, 10, 13
        const __m128i moved = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(arranged, _MM_SHUFFLE(2, 1, 0, 0)), _MM_SHUFFLE(0, 2, 1, 0));
        return _mm_mullo_epi16(moved, _mm_setr_epi16(256, 0, 1, 256, 0, 1, 256, 0));
    } else { // bytes 2, 5, 8, 11, 14
        const __m128i moved = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(arranged, _MM_SHUFFLE(0, 1, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0));
        return _mm_mullo_epi16(moved, _mm_setr_epi16(0, 1, 256, 0, 1, 256, 0, 1));
    }
}

// Block k of colour c starts with decoded byte Shift(c, k), the first whose
// row byte 3 j + c reaches the block, and that byte lands on block byte
// Place(c, k).
constexpr int Shift(uint32_t c, uint32_t k) {
    return k == 0 ? 0 : int((16 * k - c + 2) / 3);
}
constexpr int Place(uint32_t c, uint32_t k) {
    return 3 * Shift(c, k) + int(c) - 16 * int(k);
}

template <uint32_t kColour>
uint32_t StoreSse2(uint8_t* run, const uint8_t* decoded, uint32_t count) {
    const __m128i keep0 = LoadMask(kBlockMasks.keep[kColour][0]);
    const __m128i keep1 = LoadMask(kBlockMasks.keep[kColour][1]);
    const __m128i keep2 = LoadMask(kBlockMasks.keep[kColour][2]);
    uint32_t j = 0;
    for (; count - j >= 16; j += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + j));
        uint8_t* at = run + 3 * j;
        MergeBlock(at, keep0, SpreadSse2<Shift(kColour, 0), Place(kColour, 0)>(bytes));
        MergeBlock(at + 16, keep1, SpreadSse2<Shift(kColour, 1), Place(kColour, 1)>(bytes));
        MergeBlock(at + 32, keep2, SpreadSse2<Shift(kColour, 2), Place(kColour, 2)>(bytes));
    }
    return j;
}

#if defined(GWQVX_STORE_SSSE3)
// The masks of colour c's three blocks.
struct SColourMasks {
    __m128i keep[3];
    __m128i spread[3];
};

inline SColourMasks LoadColourMasks(uint32_t c) {
    SColourMasks masks;
    for (uint32_t k = 0; k < 3; ++k) {
        masks.keep[k] = LoadMask(kBlockMasks.keep[c][k]);
        masks.spread[k] = LoadMask(kBlockMasks.spread[c][k]);
    }
    return masks;
}

__attribute__((target("ssse3"))) uint32_t StoreSsse3(uint8_t* run, uint32_t component,
                                                     const uint8_t* decoded, uint32_t count) {
    const SColourMasks m = LoadColourMasks(component);
    uint32_t j = 0;
    for (; count - j >= 16; j += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + j));
        uint8_t* at = run + 3 * j;
        MergeBlock(at, m.keep[0], _mm_shuffle_epi8(bytes, m.spread[0]));
        MergeBlock(at + 16, m.keep[1], _mm_shuffle_epi8(bytes, m.spread[1]));
        MergeBlock(at + 32, m.keep[2], _mm_shuffle_epi8(bytes, m.spread[2]));
    }
    return j;
}

// Whole pixels: the colour's bytes spread, the fill on the other two.
__attribute__((target("ssse3"))) uint32_t
FillSsse3(uint8_t* run, uint32_t component, const uint8_t* decoded, uint32_t count, uint8_t fill) {
    const SColourMasks m = LoadColourMasks(component);
    const __m128i value = _mm_set1_epi8(char(fill));
    const __m128i others[3] = {_mm_and_si128(m.keep[0], value), _mm_and_si128(m.keep[1], value),
                               _mm_and_si128(m.keep[2], value)};
    uint32_t j = 0;
    for (; count - j >= 16; j += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(decoded + j));
        __m128i* at = reinterpret_cast<__m128i*>(run + 3 * j);
        for (int k = 0; k < 3; ++k) {
            _mm_storeu_si128(at + k, _mm_or_si128(_mm_shuffle_epi8(bytes, m.spread[k]), others[k]));
        }
    }
    return j;
}

// Two colours at once; the third kept, or the fill.
__attribute__((target("ssse3"))) uint32_t PairSsse3(uint8_t* run, uint32_t a, const uint8_t* first,
                                                    uint32_t b, const uint8_t* second,
                                                    uint32_t count, const uint8_t* fill) {
    const SColourMasks ma = LoadColourMasks(a);
    const SColourMasks mb = LoadColourMasks(b);
    __m128i third[3];
    for (int k = 0; k < 3; ++k) {
        third[k] = _mm_and_si128(ma.keep[k], mb.keep[k]);
    }
    const __m128i value = _mm_set1_epi8(char(fill ? *fill : 0));
    uint32_t j = 0;
    for (; count - j >= 16; j += 16) {
        const __m128i bytesA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + j));
        const __m128i bytesB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + j));
        __m128i* at = reinterpret_cast<__m128i*>(run + 3 * j);
        for (int k = 0; k < 3; ++k) {
            const __m128i rest = _mm_and_si128(third[k], fill ? value : _mm_loadu_si128(at + k));
            _mm_storeu_si128(at + k,
                             _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(bytesA, ma.spread[k]),
                                                       _mm_shuffle_epi8(bytesB, mb.spread[k])),
                                          rest));
        }
    }
    return j;
}
#endif

// The whole blocks of 16 pixels, with the byte count they stored.
uint32_t StoreBlocks(ESimdLevel level, uint8_t* run, uint32_t component, const uint8_t* decoded,
                     uint32_t count) {
#if defined(GWQVX_STORE_SSSE3)
    if (level == ESimdLevel::kSsse3) {
        return StoreSsse3(run, component, decoded, count);
    }
#endif
    if (level == ESimdLevel::kPlain) {
        return 0;
    }
    switch (component) {
    case 0:
        return StoreSse2<0>(run, decoded, count);
    case 1:
        return StoreSse2<1>(run, decoded, count);
    default:
        return StoreSse2<2>(run, decoded, count);
    }
}

#endif

} // namespace

void StoreComponentBytes(ESimdLevel level, uint8_t* pixel, uint32_t component,
                         const uint8_t* decoded, uint32_t count) {
    uint32_t stored = 0;
#if defined(__SSE2__)
    stored = StoreBlocks(level, pixel - component, component, decoded, count);
#else
    (void)level;
#endif
    StorePlain(pixel + 3 * stored, decoded + stored, count - stored);
}

void StoreComponentFilling(ESimdLevel level, uint8_t* pixels, uint32_t component,
                           const uint8_t* decoded, uint32_t count, uint8_t fill) {
    uint32_t stored = 0;
#if defined(GWQVX_STORE_SSSE3)
    if (level == ESimdLevel::kSsse3) {
        stored = FillSsse3(pixels, component, decoded, count, fill);
    }
#else
    (void)level;
#endif
    for (uint32_t j = stored; j < count; ++j) {
        uint8_t* pixel = pixels + 3 * j;
        pixel[0] = fill;
        pixel[1] = fill;
        pixel[2] = fill;
        pixel[component] = decoded[j];
    }
}

void StoreComponentPair(ESimdLevel level, uint8_t* pixels, uint32_t a, const uint8_t* first,
                        uint32_t b, const uint8_t* second, uint32_t count, const uint8_t* fill) {
    uint32_t stored = 0;
#if defined(GWQVX_STORE_SSSE3)
    if (level == ESimdLevel::kSsse3) {
        stored = PairSsse3(pixels, a, first, b, second, count, fill);
    }
#else
    (void)level;
#endif
    for (uint32_t j = stored; j < count; ++j) {
        uint8_t* pixel = pixels + 3 * j;
        if (fill) {
            pixel[3 - a - b] = *fill;
        }
        pixel[a] = first[j];
        pixel[b] = second[j];
    }
}
