/*
 * Computes the benchmark's layers from their number and the pixel position alone, so that each run
 * gets the same picture. BenchLayerChannels blends a broad and a fine noise with a hashed grain
 * into the colours and cuts the transparency from a third noise; BenchLayerFields picks the blend
 * mode and opacity.
 */
#include "decode/bench_picture.h"

#include <algorithm>
#include <vector>

#include "blend/blend.h"

namespace bench {

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Value noise: random values 0..255 on a lattice of `cell`-pixel squares,
// interpolated bilinearly.
class CValueNoise {
public:
    // One point more than the cells would do; At reads the points right of and below its cell, so
    // coordinates must stay within 0 to kSide - 1.
    CValueNoise(int cell, uint32_t seed) : m_cell(cell), m_side(kSide / cell + 2) {
        // The lattice of the full picture: a crop shows the same pixels.
        for (int j = 0; j < m_side; ++j) {
            for (int i = 0; i < m_side; ++i) {
                m_values.push_back(int(Hash(uint32_t(i), uint32_t(j), seed) & 255));
            }
        }
    }

    // With cells of 64, x = 16 and y = 0 between the values 100 and 200, top is 100 * 48 + 200 *
    // 16 = 8000 and the result 8000 * 64 / 4096 = 125.
    int At(int x, int y) const {
        const int i = x / m_cell;
        const int j = y / m_cell;
        const int fx = x % m_cell;
        const int fy = y % m_cell;
        const int* row = &m_values[size_t(j * m_side + i)];
        const int top = row[0] * (m_cell - fx) + row[1] * fx;
        const int bottom = row[m_side] * (m_cell - fx) + row[m_side + 1] * fx;
        return (top * (m_cell - fy) + bottom * fy) / (m_cell * m_cell);
    }

private:
    int m_cell;
    int m_side;
    std::vector<int> m_values;
};

uint8_t Clamp(int value) {
    return uint8_t(std::clamp(value, 0, 255));
}

} // namespace

qvxtest::SLayerFields BenchLayerFields(int layer, int32_t side) {
    static const uint8_t kModes[kLayers] = {BlendNormal,  BlendNormal, BlendMultiply,  BlendScreen,
                                            BlendOverlay, BlendNormal, BlendSoftLight, BlendNormal};
    qvxtest::SLayerFields fields;
    fields.name = "layer " + std::to_string(layer + 1);
    fields.imageRect = {0, 0, side, side};
    fields.savedRect = {0, 0, side, side};
    fields.blendMode = kModes[layer % kLayers];
    // Layers 2 and 5 of the eight get 192.
    fields.opacity = layer % 3 == 2 ? 192 : 255;
    return fields;
}

SLayerChannels BenchLayerChannels(int layer, int32_t side) {
    // Each layer uses four seeds, 1 to 4 for layer 0 and 5 to 8 for layer 1, so no two layers
    // share a noise.
    const uint32_t seed = uint32_t(layer) * 4 + 1;
    const CValueNoise broad(512, seed);
    const CValueNoise fine(64, seed + 1);
    const CValueNoise shape(256, seed + 2);
    const qvxtest::ChannelRow empty(static_cast<size_t>(side));
    const qvxtest::ChannelRows plane(static_cast<size_t>(side), empty);
    SLayerChannels c{plane, plane, plane, plane};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int b = broad.At(x, y);
            const int f = fine.At(x, y);
            const int grain = int(Hash(uint32_t(x), uint32_t(y), seed + 3) % 9) - 4;
            c.red[size_t(y)][size_t(x)] = Clamp(b * 3 / 4 + f / 4 + grain);
            c.green[size_t(y)][size_t(x)] = Clamp(f * 2 / 3 + (255 - b) / 3 + grain);
            c.blue[size_t(y)][size_t(x)] = Clamp((b + f) / 2 + 40 - layer * 10 + grain);
            // Noise up to 112 gives 0, 128 gives 128, and 144 or more gives 255, which leaves a
            // narrow soft edge.
            c.transparency[size_t(y)][size_t(x)] = Clamp((shape.At(x, y) - 112) * 8);
        }
    }
    return c;
}

} // namespace bench
