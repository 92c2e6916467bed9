/*
 * Reads single pixels or whole rows of 24-bit and indexed bitmaps as blue, green, red bytes,
 * looking indices up in the colour table.
 */
#include "tools/qvx/dib_pixels.h"

#include <cstring>

uint32_t IndexAt(const uint8_t* row, uint32_t x, uint32_t bitCount) {
    switch (bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // An even x takes the high half of the byte.
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default:
        return row[x];
    }
}

void ColourAt(const SDibView& image, const uint8_t* row, uint32_t x, uint8_t* bgr) {
    if (image.bitCount == 24) {
        std::memcpy(bgr, row + uint64_t(x) * 3, 3);
        return;
    }
    const uint32_t index = IndexAt(row, x, image.bitCount);
    if (index < image.colourCount) {
        std::memcpy(bgr, image.colours + uint64_t(index) * kDibColourBytes, 3);
    } else {
        std::memset(bgr, 0, 3);
    }
}

void RowAsBgr(const SDibView& image, uint32_t y, uint8_t* out) {
    const uint8_t* row = image.Row(y);
    if (image.bitCount == 24) {
        std::memcpy(out, row, size_t(image.width) * 3);
        return;
    }
    for (uint32_t x = 0; x < image.width; ++x) {
        ColourAt(image, row, x, out + size_t(x) * 3);
    }
}
