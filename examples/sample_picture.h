// The demo picture, "Evening over the hills": a 320 x 200 24-bit scene of
// six raster layers (a sky gradient, a sun disc with a soft edge, a Screen
// glow at partial opacity, far hills in Multiply, a meadow under a layer
// mask, a warm Overlay light), stored with deflate channels, and an 80 x 50
// thumbnail of it stored in a composite bank with run-length channels. It is
// described by the bitmaps the reader must make of it, so that the same
// description gives the file and the picture the reference flattener makes
// of it.
#pragma once

#include <cstdint>
#include <vector>

#include "support/composite_blocks.h"
#include "support/layer_model.h"

namespace sample {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 200;

// The scene's layers, bottom first.
qvxtest::SLayeredPicture SamplePicture();

// The stored thumbnail: the reference picture reduced 4:1 by averaging,
// its channels run-length encoded.
qvxtest::SStoredComposite SampleThumbnail();

// The bytes of examples/sample.qvx: a creator block that names the picture
// and its generator, the thumbnail's bank, then the layers.
std::vector<uint8_t> SampleFileBytes();

} // namespace sample
