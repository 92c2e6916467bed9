// The demo picture, "Evening over the hills": a 320 x 200 24-bit scene of
// six raster layers (a sky gradient, a sun disc with a soft edge, a Screen
// glow at partial opacity, far hills in Multiply, a meadow under a layer
// mask, a warm Overlay light), stored with deflate channels. It is described
// by the bitmaps the reader must make of it, so that the same description
// gives the file and the picture the reference flattener makes of it.
#pragma once

#include <cstdint>
#include <vector>

#include "support/layer_model.h"

namespace sample {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

// The scene's layers, bottom first.
qvxtest::SLayeredPicture SamplePicture();

// The bytes of examples/sample.qvx: the picture with a creator block that
// names it and its generator.
std::vector<uint8_t> SampleFileBytes();

} // namespace sample
