/*
 * Builds a two-layer picture whose bytes follow from the side alone, so each run gets the same
 * data. The top layer starts as a copy of the bottom one and keeps its rectangles.
 */
#include "support/large_picture.h"

namespace qvxtest {

namespace {

reference::SPixels Pattern(int side, int bytes, uint32_t seed) {
    reference::SPixels pixels{side, side, {}};
    const uint64_t count = uint64_t(side) * uint64_t(side) * uint64_t(bytes);
    pixels.bytes.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        // The product's low byte repeats every 256 bytes; the shifted terms vary it further on.
        // With seed 7, byte 0 gives 0 and byte 2048 gives 1.
        pixels.bytes.push_back(uint8_t(((i * seed) ^ (i >> 11)) + (i >> 15)));
    }
    return pixels;
}

} // namespace

SLayeredPicture LargeLayersPicture(int side) {
    SLayeredPicture picture;
    picture.width = side;
    picture.height = side;
    picture.depth = 24;
    picture.code = 2;
    SLayerModel bottom;
    bottom.layer.rect = RECT{0, 0, side, side};
    bottom.saved = SRectFields{0, 0, side, side};
    bottom.layer.image = Pattern(side, 3, 7);
    SLayerModel top = bottom;
    top.layer.mode = 3;
    top.layer.opacity = 200;
    top.layer.image = Pattern(side, 3, 13);
    top.layer.transparency = Pattern(side, 1, 5);
    picture.layers = {bottom, top};
    return picture;
}

} // namespace qvxtest
