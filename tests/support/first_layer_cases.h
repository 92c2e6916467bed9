// First layers that just miss being taken as the canvas: a layer that
// fills the 24-bit colour canvas, shown, Normal at full opacity, without
// active blend ranges or a combined mask, is taken whole as the canvas;
// each case here breaks one of those conditions by as little as it can.
// A decode of any of them must give what the reference flattener makes.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/layer_model.h"

namespace qvxtest {

// A first layer of `rect` over `picture`: random pixels, with a
// transparency plane of partial values (some 0, some 255) when
// `transparency` is set, Normal at full opacity, ranges inactive.
SLayerModel FirstLayer(const SLayeredPicture& picture, const RECT& rect, bool transparency,
                       std::mt19937& random);

struct SFirstLayerCase {
    std::string name;
    // The picture's depth and greyscale flag.
    uint16_t depth;
    uint8_t greyscale;
    // The first layer's rectangle against the canvas's (0, 0, w, h).
    RECT (*rect)(int32_t width, int32_t height);
    // Changes the first layer once made; may be null.
    void (*layer)(SLayerModel& layer, std::mt19937& random);
};

// The layer that qualifies, then every near miss: opacity 254, hidden,
// each of four blend ranges active (source and destination side), every
// mode but Normal, a combined mask, a grey, a paletted 8-, 4- and 1-bit
// canvas, and a rectangle one pixel short of or beyond each side, or moved
// by a pixel.
std::vector<SFirstLayerCase> FirstLayerCases();

// `picture` (of the case's depth; its other layers are kept, or, when it
// has none, the first layer is added) with the first layer of `c`.
void ApplyFirstLayerCase(const SFirstLayerCase& c, SLayeredPicture& picture, bool transparency,
                         std::mt19937& random);

} // namespace qvxtest
