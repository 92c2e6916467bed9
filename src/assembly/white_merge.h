// Mixing an image with white through an 8-bit plane: how a stored
// composite's transparency, and the canvas's coverage, become a picture on
// a white background.
#pragma once

#include <cstdint>

#include "platform/decode_path.h"
#include "platform/win32.h"

// For every pixel whose plane value a is below 255, each colour byte p
// becomes Div255Table[p * a + 255 * (255 - a)]: a = 0 gives white, a = 255
// leaves the pixel alone.
//   - 24-bit images: each of the three bytes.
//   - 8-bit images with the identity grey ramp: the index byte.
//   - 8-bit images with any other colour table: the entry's colour is
//     mixed channel by channel and the pixel takes the index of the entry
//     nearest to the result in the image's own table (mixing the index
//     itself would pick an unrelated colour).
//   - 1- and 4-bit images: unchanged.
// The plane is aligned with the image row by row from the top; where the
// two differ in size only their overlap is mixed. Nothing is changed when
// either block is not a well-formed DIB, the plane is not 8 bits deep, or
// the shared arithmetic tables are not built.
// The reference `path` mixes one byte at a time through the tables. A large
// 24-bit or grey picture is mixed on up to `threads` threads (0: as many as
// the pool has), each row by one of them: the result is the same on any
// number.
void MergeWithWhite(HGLOBAL image, HGLOBAL plane, EDecodePath path = EDecodePath::kFast,
                    unsigned threads = 1);

// Div255Table's entry for x = 0 .. 65025 by adds and shifts, as the
// merge's vector loops work it out in 16 bits.
// With t = x + 128 it is t / 255 = (t + 1 + t / 256) / 256 (without the
// 1, t = 255 would give 0).
constexpr uint32_t Div255ByShifts(uint32_t x) {
    return (x + 128 + 1 + ((x + 128) >> 8)) >> 8;
}
