#include "assembly/white_merge.h"

#include <cstring>

#include "assembly/white_mix_sse2.h"
#include "blend/blend_tables.h"
#include "blend/byte_blocks.h"
#include "platform/dib.h"
#include "platform/simd_level.h"
#include "platform/thread_pool.h"

namespace {

inline uint8_t MixWithWhite(uint32_t value, uint32_t alpha) {
    return Div255Table[value * alpha + 255 * (255 - alpha)];
}

// The part of the image that the plane covers, both top-aligned.
struct SPlaneOverlap {
    const SDibView& image;
    const SDibView& plane;
    uint32_t width;
    uint32_t height;
};

template <uint32_t kBytes> void MergePixels(uint8_t* pixel, const uint8_t* alpha, uint32_t count) {
    for (uint32_t x = 0; x < count; ++x, pixel += kBytes) {
        const uint32_t a = alpha[x];
        if (a == 255) {
            continue;
        }
        for (uint32_t k = 0; k < kBytes; ++k) {
            pixel[k] = MixWithWhite(pixel[k], a);
        }
    }
}

#if defined(__SSE2__)

// 16 bytes mixed, with the alpha of each of them in two vectors of words.
inline void MixBlock(uint8_t* at, __m128i alphaLow, __m128i alphaHigh) {
    __m128i* block = reinterpret_cast<__m128i*>(at);
    const __m128i bytes = _mm_loadu_si128(block);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(
        block, _mm_packus_epi16(MixWordsWithWhite(_mm_unpacklo_epi8(bytes, zero), alphaLow),
                                MixWordsWithWhite(_mm_unpackhi_epi8(bytes, zero), alphaHigh)));
}

// Alpha words a0 .. a7 spread over the 24 bytes of their pixels, each
// three times: a0 a0 a0 a1 a1 a1 a2 a2 | a2 a3 a3 a3 a4 a4 a4 a5 |
// a5 a5 a6 a6 a6 a7 a7 a7.
inline void SpreadOverPixels(__m128i alpha, __m128i* words) {
    words[0] =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(alpha, _MM_SHUFFLE(1, 0, 1, 0)),
                                                _MM_SHUFFLE(1, 0, 0, 0)),
                            _MM_SHUFFLE(2, 2, 1, 1));
    words[1] =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(alpha, _MM_SHUFFLE(2, 2, 1, 1)),
                                                _MM_SHUFFLE(1, 1, 1, 0)),
                            _MM_SHUFFLE(1, 0, 0, 0));
    words[2] =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(alpha, _MM_SHUFFLE(3, 3, 3, 2)),
                                                _MM_SHUFFLE(2, 2, 1, 1)),
                            _MM_SHUFFLE(1, 1, 1, 0));
}

// 16 pixels of `kBytes` bytes mixed through their 16 alpha bytes.
template <uint32_t kBytes> inline void MixPixels16(uint8_t* pixel, const uint8_t* alpha) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    if constexpr (kBytes == 1) {
        MixBlock(pixel, low, high);
    } else {
        __m128i words[6];
        SpreadOverPixels(low, words);
        SpreadOverPixels(high, words + 3);
        MixBlock(pixel, words[0], words[1]);
        MixBlock(pixel + 16, words[2], words[3]);
        MixBlock(pixel + 32, words[4], words[5]);
    }
}

#endif

// Mixes every byte of the overlap's pixels; `kBytes` is 1 (grey-ramp
// indices) or 3 (blue, green, red). Runs of 16 opaque pixels are left as
// they are and runs of 16 clear ones become white (a = 0 gives
// Div255Table[255 * 255] = 255 whatever the byte was). The other runs of 16
// are mixed in vectors with kVector (an opaque pixel's bytes come out as
// they were: Div255(255 v) = v).
// On up to `threads` threads, in bands of rows.
template <uint32_t kBytes, bool kVector>
void MergeBytes(const SPlaneOverlap& o, unsigned threads) {
    ForEachRowInBands(0, o.height, threads, [&](int64_t row) {
        const uint32_t y = uint32_t(row);
        uint8_t* pixel = o.image.Row(y);
        const uint8_t* alpha = o.plane.Row(y);
        uint32_t x = 0;
        for (; o.width - x >= 16; x += 16) {
            if (BlockOf16Is(alpha + x, kAllOpaque)) {
                continue;
            }
            if (BlockOf16Is(alpha + x, kAllClear)) {
                std::memset(pixel + x * kBytes, 255, 16 * kBytes);
                continue;
            }
#if defined(__SSE2__)
            if constexpr (kVector) {
                MixPixels16<kBytes>(pixel + x * kBytes, alpha + x);
                continue;
            }
#endif
            MergePixels<kBytes>(pixel + x * kBytes, alpha + x, 16);
        }
        MergePixels<kBytes>(pixel + x * kBytes, alpha + x, o.width - x);
    });
}

// The merged index of every (index, alpha) pair met so far, in a block of
// its own so that a large picture searches the table once per pair. Without
// the block every pixel is searched.
class CMergedIndexCache {
public:
    CMergedIndexCache(const uint8_t* colours, uint32_t count)
        : m_colours(colours), m_count(count),
          m_handle(GlobalAlloc(GMEM_MOVEABLE, kPairs * sizeof(uint16_t))),
          m_known(m_handle ? static_cast<uint16_t*>(GlobalLock(m_handle)) : nullptr) {
        if (m_known) {
            std::memset(m_known, 0xFF, kPairs * sizeof(uint16_t));
        }
    }
    ~CMergedIndexCache() {
        if (m_known) {
            GlobalUnlock(m_handle);
        }
        ReleaseBlock(m_handle);
    }
    CMergedIndexCache(const CMergedIndexCache&) = delete;
    CMergedIndexCache& operator=(const CMergedIndexCache&) = delete;

    uint8_t Merged(uint8_t index, uint8_t alpha) {
        const uint32_t key = uint32_t(index) << 8 | alpha;
        if (m_known && m_known[key] != kUnknown) {
            return uint8_t(m_known[key]);
        }
        const uint8_t* entry = m_colours + uint32_t(index) * kDibColourBytes;
        const uint8_t merged = uint8_t(
            NearestColourEntry(m_colours, m_count, MixWithWhite(entry[2], alpha),
                               MixWithWhite(entry[1], alpha), MixWithWhite(entry[0], alpha)));
        if (m_known) {
            m_known[key] = merged;
        }
        return merged;
    }

private:
    static constexpr uint32_t kPairs = 256 * 256;
    static constexpr uint16_t kUnknown = 0xFFFF;
    const uint8_t* m_colours;
    uint32_t m_count;
    HGLOBAL m_handle;
    uint16_t* m_known;
};

// Mixes the colour of each pixel's entry and stores the nearest entry of
// the same table. Indices beyond the table have no colour and stay.
void MergeThroughPalette(const SPlaneOverlap& o) {
    // An index byte reaches 256 entries at most.
    const uint32_t count = o.image.colourCount < 256 ? o.image.colourCount : 256;
    CMergedIndexCache cache(o.image.colours, count);
    for (uint32_t y = 0; y < o.height; ++y) {
        uint8_t* pixel = o.image.Row(y);
        const uint8_t* alpha = o.plane.Row(y);
        for (uint32_t x = 0; x < o.width; ++x) {
            if (alpha[x] != 255 && pixel[x] < count) {
                pixel[x] = cache.Merged(pixel[x], alpha[x]);
            }
        }
    }
}

} // namespace

void MergeWithWhite(HGLOBAL image, HGLOBAL plane, EDecodePath path, unsigned threads) {
    if (!image || !plane || image == plane) {
        return;
    }
    CLockedDib target(image);
    CLockedDib cover(plane);
    if (!target.Valid() || !cover.Valid() || cover.View().bitCount != 8) {
        return;
    }
    const SDibView& img = target.View();
    const SDibView& alpha = cover.View();
    const SPlaneOverlap overlap{img, alpha, img.width < alpha.width ? img.width : alpha.width,
                                img.height < alpha.height ? img.height : alpha.height};
    // The reference path mixes through the table, one byte at a time.
#if defined(__SSE2__)
    const bool vector = path == EDecodePath::kFast && SimdLevelRuns(ESimdLevel::kSse2);
#else
    const bool vector = false;
    (void)path;
#endif
    // A large picture is mixed in bands of rows on the pool's threads.
    threads = uint64_t(overlap.width) * overlap.height >= ThreadedPixels() ? UsableThreads(threads)
                                                                            : 1;
    if (img.bitCount == 24) {
        vector ? MergeBytes<3, true>(overlap, threads) : MergeBytes<3, false>(overlap, threads);
    } else if (img.bitCount == 8 && IsGreyRamp(img)) {
        vector ? MergeBytes<1, true>(overlap, threads) : MergeBytes<1, false>(overlap, threads);
    } else if (img.bitCount == 8) {
        MergeThroughPalette(overlap);
    }
}
