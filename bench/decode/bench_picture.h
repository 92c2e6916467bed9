// The benchmark's picture: 4096 x 4096 pixels (or a crop of another side),
// 24 bits, eight full-size raster layers in a mix of blend modes (or only
// the first of them), each with a transparency plane.
// The colour channels are smooth value noise of two scales with a fine
// grain, as a photograph compresses; the transparency planes are large
// opaque and clear areas with soft edges, as painted masks are.
#pragma once

#include <cstdint>

#include "support/channel_data.h"
#include "support/layer_blocks.h"

namespace bench {

constexpr int32_t kSide = 4096;
constexpr uint16_t kLayers = 8;

// The layer's chunk fields (no channels): shown, full-size, its blend mode
// and opacity.
qvxtest::SLayerFields BenchLayerFields(int layer, int32_t side = kSide);

// The layer's channels as bitmap rows, top row first: red, green, blue
// (bitmap type 0, kinds 1 to 3) and the transparency plane (type 1).
struct SLayerChannels {
    qvxtest::ChannelRows red;
    qvxtest::ChannelRows green;
    qvxtest::ChannelRows blue;
    qvxtest::ChannelRows transparency;
};
// The top-left `side` x `side` pixels of the layer.
SLayerChannels BenchLayerChannels(int layer, int32_t side = kSide);

} // namespace bench
