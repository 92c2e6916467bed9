// The rows of the C interface's colour layouts made from a 24-bit DIB's
// rows: blue, green, red in; red, green, blue (RGB8) or red, green, blue,
// 255 (RGBA8) out, each colour byte first mixed with white through a
// coverage row when one is given. Every processor gets the portable rows;
// x86 processors with SSSE3 get rows that take 16 pixels a step.
#pragma once

#include <cstdint>

#include "platform/decode_path.h"

// Converts one row of `width` pixels from `bgr` (3 bytes a pixel) into
// `out`. With `plane` (a byte a pixel), each colour byte p of a pixel
// whose plane value is a becomes Div255Table[p * a + 255 * (255 - a)]
// first (a = 255 leaves it, a = 0 makes it white); the blend tables must
// be built. Reads and writes no byte beyond the row's pixels.
using BgrRowConverter = void (*)(const uint8_t* bgr, const uint8_t* plane, uint8_t* out,
                                 uint32_t width);

enum class ERowLevel : uint8_t { kPortable, kSsse3 };

// The converter of `level` for `channels` (3 or 4 out); null when this
// processor cannot run that level or `channels` is neither.
BgrRowConverter BgrRowConverterOf(ERowLevel level, uint32_t channels);

// The fastest converter this processor runs for `channels` (3 or 4), or
// the portable one on the reference decode path.
BgrRowConverter SelectBgrRowConverter(uint32_t channels, EDecodePath path);
