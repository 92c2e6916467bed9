// A plain per-pixel flattener, written from the flattening rules with none
// of the library's driver code, to check decoded layered files against. It
// blends through the reference kernels (reference_kernels.h) and builds the
// blend-range tables with the library's BuildBlendRanges, which has tests of
// its own.
#pragma once

#include <cstdint>
#include <vector>

#include "conduit/records.h"

namespace reference {

// Pixels row by row from the top: 3 bytes (blue, green, red) or 1 byte (an
// index or grey level, whatever the depth) per pixel.
struct SPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes; // empty: the bitmap is absent

    bool Present() const { return !bytes.empty(); }
};

// A layer as the receiver gets it: the record's fields and its bitmaps.
struct SLayer {
    uint32_t type = 0;
    RECT rect{};
    uint8_t flags = 1;
    uint8_t opacity = 255;
    uint8_t mode = 0;
    RECT maskRect{};
    uint8_t maskDisabled = 0;
    uint8_t outsideVisible = 0;
    SBlendRangePair ranges[5]{};
    SPixels image;        // the rectangle's size
    SPixels transparency; // the rectangle's size
    SPixels mask;         // the mask rectangle's size
};

// The picture the layers make on a canvas of `depth` bits (24, or 1, 4, 8
// paletted or greyscale) after the coverage merge.
SPixels Flatten(int width, int height, int depth, bool greyscale,
                const std::vector<SLayer>& layers);

} // namespace reference
