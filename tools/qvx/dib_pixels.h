// The pixels of a bitmap from the library as the image writers read them.
#pragma once

#include <cstdint>

#include "tools/qvx/library.h"

// The pixel index at `x` of a row of 1, 4 or 8 bits.
uint32_t IndexAt(const uint8_t* row, uint32_t x, uint32_t bitCount);

// Blue, green, red of the pixel at `x` of `row` (a row of `image`); black
// for an index past the colour table.
void ColourAt(const SDibView& image, const uint8_t* row, uint32_t x, uint8_t* bgr);

// Row `y` (0 the top) of `image` as blue, green, red bytes into `out`
// (3 x width bytes).
void RowAsBgr(const SDibView& image, uint32_t y, uint8_t* out);
