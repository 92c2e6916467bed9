// The mix with white in SSE2 vectors: Div255Table[v * a + 255 * (255 - a)]
// for eight 16-bit words or sixteen bytes at once, by adds and shifts that
// equal the table for every v and a.
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

// Eight values v (words 0..255) mixed with white by their alpha words a:
// v * a + 255 * (255 - a) is 65025 - a * (255 - v), and no sum below
// exceeds 65153 + 1 + 254.
inline __m128i MixWordsWithWhite(__m128i value, __m128i alpha) {
    const __m128i product = _mm_mullo_epi16(alpha, _mm_sub_epi16(_mm_set1_epi16(255), value));
    const __m128i rounded = _mm_sub_epi16(_mm_set1_epi16(short(65025 + 128)), product);
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(rounded, _mm_set1_epi16(1)), _mm_srli_epi16(rounded, 8));
    return _mm_srli_epi16(sum, 8);
}

// Sixteen bytes mixed with white by their sixteen alpha bytes.
inline __m128i MixBytesWithWhite(__m128i value, __m128i alpha) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(
        MixWordsWithWhite(_mm_unpacklo_epi8(value, zero), _mm_unpacklo_epi8(alpha, zero)),
        MixWordsWithWhite(_mm_unpackhi_epi8(value, zero), _mm_unpackhi_epi8(alpha, zero)));
}

#endif
