// Writes the QVX files that scripts/check-ora-editors.sh converts to
// OpenRaster and opens in Krita and MyPaint:
//   mode-NN.qvx       an opaque colour field under one layer in blend mode
//                     NN, at full opacity
//   mode-NN-half.qvx  the same at opacity 128, with a soft transparency
//   stack.qvx         a layer stack to compare layer by layer: names with
//                     markup and UTF-8, a hidden layer, partial opacity, a
//                     layer reaching past the canvas, a layer mask, blend
//                     ranges of a layer's own pixels, and an adjustment
//                     layer (which OpenRaster cannot hold)
// Usage: make_ora_fixtures DIR
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/layer_blocks.h"
#include "support/layer_model.h"

namespace {

using qvxtest::SLayerFields;
using qvxtest::SLayerModel;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

using Colour = uint32_t (*)(int x, int y); // 0xRRGGBB at canvas pixel (x, y)
using Alpha = int (*)(int x, int y);

// A shown raster layer over `rect` with the colours and transparency (none
// when `alpha` is null) given at canvas pixels.
SLayerModel Layer(const RECT& rect, uint8_t mode, uint8_t opacity, Colour colour, Alpha alpha) {
    SLayerModel model;
    reference::SLayer& layer = model.layer;
    layer.rect = rect;
    layer.mode = mode;
    layer.opacity = opacity;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    model.saved = {0, 0, width, height};
    layer.image = {width, height, {}};
    if (alpha) {
        layer.transparency = {width, height, {}};
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const uint32_t c = colour(x, y);
            layer.image.bytes.insert(layer.image.bytes.end(),
                                     {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
            if (alpha) {
                layer.transparency.bytes.push_back(uint8_t(alpha(x, y)));
            }
        }
    }
    for (SBlendRangePair& pair : layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

// Colours that sweep every channel through dark, middle and light values.
uint32_t Field(int x, int y) {
    return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(255 - (x + y) * 2);
}
uint32_t Paint(int x, int y) {
    return uint32_t(255 - y * 5) << 16 | uint32_t((x * 7) % 256) << 8 | uint32_t(40 + x * 3);
}
int SoftAlpha(int x, int y) {
    return 64 + (x * 3 + y * 2) % 192;
}
int Opaque(int, int) {
    return 255;
}

bool WriteFile(const std::string& path, const std::vector<SLayerFields>& layers) {
    const std::vector<uint8_t> bytes =
        qvxtest::LayeredFile(layers, qvxtest::LayeredAttributes(kWidth, kHeight, 24,
                                                                uint16_t(layers.size()), 2))
            .Take();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!file || std::fclose(file) != 0 || !written) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

SLayerFields Named(const SLayerModel& model, const std::string& name) {
    SLayerFields fields = qvxtest::FieldsOf(model, 24);
    fields.name = name;
    return fields;
}

bool WriteModeFiles(const std::string& folder, uint8_t mode) {
    char number[8];
    std::snprintf(number, sizeof number, "%02u", unsigned(mode));
    const SLayerFields base = Named(Layer(RECT{0, 0, kWidth, kHeight}, 0, 255, Field, nullptr),
                                    "field");
    const RECT rect{8, 6, kWidth - 4, kHeight - 2};
    return WriteFile(folder + "/mode-" + number + ".qvx",
                     {base, Named(Layer(rect, mode, 255, Paint, Opaque), "paint")}) &&
           WriteFile(folder + "/mode-" + number + "-half.qvx",
                     {base, Named(Layer(rect, mode, 128, Paint, SoftAlpha), "paint")});
}

bool WriteStack(const std::string& folder) {
    std::vector<SLayerFields> layers;
    layers.push_back(
        Named(Layer(RECT{0, 0, kWidth, kHeight}, 0, 255, Field, nullptr), "Background"));
    layers.push_back(Named(Layer(RECT{-10, 20, 30, 60}, 0, 200, Paint, SoftAlpha),
                           "past the edge <&> \"quoted\""));
    SLayerModel hidden = Layer(RECT{30, 4, 60, 20}, 7, 255, Paint, Opaque);
    hidden.layer.flags = 0;
    layers.push_back(Named(hidden, "hidden \xC3\xA9t\xC3\xA9"));
    SLayerModel masked = Layer(RECT{20, 10, 56, 40}, 8, 180, Paint, Opaque);
    masked.layer.maskRect = RECT{24, 14, 50, 36};
    masked.savedMask = {0, 0, 26, 22};
    masked.layer.mask = {26, 22, std::vector<uint8_t>(26 * 22, 0)};
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 26; ++x) {
            masked.layer.mask.bytes[size_t(y * 26 + x)] = uint8_t(x * 10 >= 255 ? 255 : x * 10);
        }
    }
    layers.push_back(Named(masked, "masked ../../etc"));
    SLayerFields adjustment = Named(Layer(RECT{0, 0, kWidth, kHeight}, 0, 255, Field, nullptr),
                                    "levels");
    adjustment.type = 4;
    adjustment.channels.clear();
    adjustment.extension = qvxtest::AdjustmentExtension(7, {qvxtest::CountingChunk(4)});
    layers.push_back(adjustment);
    SLayerModel ranged = Layer(RECT{2, 2, 40, 30}, 7, 230, Paint, SoftAlpha);
    ranged.blendRangeCount = 5;
    const uint8_t bounds[4] = {40, 90, 180, 230};
    std::copy(bounds, bounds + 4, ranged.layer.ranges[0].source);
    layers.push_back(Named(ranged, "grey range"));
    layers.push_back(Named(Layer(RECT{40, 28, 62, 46}, 0, 64, Paint, nullptr), "top"));
    return WriteFile(folder + "/stack.qvx", layers);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ora_fixtures DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (uint8_t mode = 0; mode <= 16; ++mode) {
        if (!WriteModeFiles(folder, mode)) {
            return 1;
        }
    }
    return WriteStack(folder) ? 0 : 1;
}
