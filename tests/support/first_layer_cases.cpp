/*
 * Builds a table of named variations on one first layer and puts a chosen one into a picture.
 * FirstLayer makes the base layer with random pixels, a case's rect function picks the rectangle
 * from the canvas size, and its optional layer function then changes the finished model. All
 * randomness comes from the caller's generator, so the same seed and the same order of calls give
 * the same pixels.
 */
#include "support/first_layer_cases.h"

#include <array>
#include <cstdint>

namespace qvxtest {

namespace {

uint8_t Byte(std::mt19937& random) {
    return uint8_t(random() & 0xFF);
}

// Makes width x height x bytes samples. In a plane about one sample in eight is forced to 0 and
// one in eight to 255, and the rest are random. The modulo then keeps samples within a palette:
// with 16, a random 200 becomes 8.
reference::SPixels Pixels(int32_t width, int32_t height, int bytes, uint32_t modulo,
                          std::mt19937& random, bool plane) {
    reference::SPixels pixels{width, height, {}};
    for (int64_t i = 0; i < int64_t(width) * height * bytes; ++i) {
        // Drawn for plain images too, although only a plane uses it; skipping it there would
        // change the pixels that a seed gives.
        const uint32_t pick = random() % 8;
        const uint8_t value = plane && pick == 0 ? 0 : plane && pick == 1 ? 255 : Byte(random);
        pixels.bytes.push_back(uint8_t(value % modulo));
    }
    return pixels;
}

RECT Whole(int32_t width, int32_t height) {
    return RECT{0, 0, width, height};
}

// Sets the four bounds on one side of a channel's pair and leaves the other side as FirstLayer
// made it, so a case differs on a single side. The range count is set along with them, because
// FirstLayer leaves it at the model's default.
void Range(SLayerModel& m, int channel, bool source, std::array<uint8_t, 4> bounds) {
    m.blendRangeCount = 5;
    SBlendRangePair& pair = m.layer.ranges[channel];
    for (int k = 0; k < 4; ++k) {
        (source ? pair.source : pair.destination)[k] = bounds[k];
    }
}

} // namespace

SLayerModel FirstLayer(const SLayeredPicture& picture, const RECT& rect, bool transparency,
                       std::mt19937& random) {
    SLayerModel model;
    model.layer.rect = rect;
    for (auto& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    // Saved bounds are relative to the layer, so they start at 0, 0 wherever it lies: a rect of
    // (-1, 0, 4, 3) is saved as (0, 0, 5, 3).
    model.saved = SRectFields{0, 0, width, height};
    // Keeps indices within the depth: 2 values for 1 bit, 16 for 4 bits. At 256 the modulo changes
    // nothing.
    const uint32_t indices = picture.depth >= 8 ? 256 : 1u << picture.depth;
    model.layer.image = Pixels(width, height, picture.depth == 24 ? 3 : 1, indices, random, false);
    if (transparency) {
        model.layer.transparency = Pixels(width, height, 1, 256, random, true);
    }
    return model;
}

std::vector<SFirstLayerCase> FirstLayerCases() {
    // Where the layer function is null, the layer stays as FirstLayer made it, and the entry's
    // depth, greyscale flag and rectangle alone define the case.
    std::vector<SFirstLayerCase> cases = {
        {"the layer taken as canvas", 24, 0, Whole, nullptr},
        {"opacity 254", 24, 0, Whole, [](SLayerModel& m, std::mt19937&) { m.layer.opacity = 254; }},
        {"hidden", 24, 0, Whole, [](SLayerModel& m, std::mt19937&) { m.layer.flags = 0; }},
        {"a grey source range", 24, 0, Whole,
         [](SLayerModel& m, std::mt19937&) {
             // Moves one bound only, the second from 0 to 80; the other three keep their inactive
             // values.
             Range(m, 0, true, {0, 80, 255, 255});
         }},
        {"a grey destination range", 24, 0, Whole,
         [](SLayerModel& m, std::mt19937&) {
             Range(m, 0, false, {0, 80, 255, 255});
         }},
        {"a red source range", 24, 0, Whole,
         [](SLayerModel& m, std::mt19937&) {
             Range(m, 1, true, {20, 60, 200, 240});
         }},
        {"a blue destination range", 24, 0, Whole,
         [](SLayerModel& m, std::mt19937&) {
             Range(m, 3, false, {0, 0, 128, 255});
         }},
        {"a combined mask", 24, 0, Whole,
         [](SLayerModel& m, std::mt19937& random) {
             // The mask leaves out the layer's left column and bottom row: over a 4 x 3 layer at
             // the origin it is (1, 0, 4, 2), a plane of 3 x 2. A layer one pixel wide or high
             // would leave it no pixels.
             const RECT& r = m.layer.rect;
             m.layer.maskRect = RECT{r.left + 1, r.top, r.right, r.bottom - 1};
             const int32_t w = m.layer.maskRect.right - m.layer.maskRect.left;
             const int32_t h = m.layer.maskRect.bottom - m.layer.maskRect.top;
             m.savedMask = SRectFields{0, 0, w, h};
             m.layer.mask = Pixels(w, h, 1, 256, random, true);
         }},
        {"a grey canvas", 8, 1, Whole, nullptr},
        {"an 8-bit paletted canvas", 8, 0, Whole, nullptr},
        {"a 4-bit canvas", 4, 0, Whole, nullptr},
        {"a 1-bit canvas", 1, 0, Whole, nullptr},
        {"left at -1", 24, 0,
         [](int32_t w, int32_t h) {
             // The right edge stays, so the layer becomes w + 1 wide. The "moved" cases below
             // shift both edges and keep the size.
             return RECT{-1, 0, w, h};
         },
         nullptr},
        {"left at 1", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{1, 0, w, h};
         },
         nullptr},
        {"top at -1", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, -1, w, h};
         },
         nullptr},
        {"top at 1", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, 1, w, h};
         },
         nullptr},
        {"right a pixel short", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, 0, w - 1, h};
         },
         nullptr},
        {"right a pixel beyond", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, 0, w + 1, h};
         },
         nullptr},
        {"bottom a pixel short", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, 0, w, h - 1};
         },
         nullptr},
        {"moved a pixel left", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{-1, 0, w - 1, h};
         },
         nullptr},
        {"moved a pixel right", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{1, 0, w + 1, h};
         },
         nullptr},
        {"moved a pixel up", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, -1, w, h - 1};
         },
         nullptr},
        {"moved a pixel down", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, 1, w, h + 1};
         },
         nullptr},
        {"bottom a pixel beyond", 24, 0,
         [](int32_t w, int32_t h) {
             return RECT{0, 0, w, h + 1};
         },
         nullptr},
    };
    // Every mode but Normal, one plain function each.
    static constexpr void (*kModes[])(SLayerModel&, std::mt19937&) = {
#define GWQVX_MODE(n) [](SLayerModel& m, std::mt19937&) { m.layer.mode = n; }
        GWQVX_MODE(1),  GWQVX_MODE(2),  GWQVX_MODE(3),  GWQVX_MODE(4),
        GWQVX_MODE(5),  GWQVX_MODE(6),  GWQVX_MODE(7),  GWQVX_MODE(8),
        GWQVX_MODE(9),  GWQVX_MODE(10), GWQVX_MODE(11), GWQVX_MODE(12),
        GWQVX_MODE(13), GWQVX_MODE(14), GWQVX_MODE(15), GWQVX_MODE(16),
#undef GWQVX_MODE
    };
    // A plain function pointer cannot carry a captured mode, hence one lambda per mode. The table
    // starts at mode 1, so mode 16 is entry 15, and the loop bound must follow the table's length.
    for (int mode = 1; mode <= 16; ++mode) {
        cases.push_back({"mode " + std::to_string(mode), 24, 0, Whole, kModes[mode - 1]});
    }
    return cases;
}

// The layer is built for picture.depth; the depth and greyscale flag of the case are not applied
// here, so the caller must set them on the picture beforehand.
void ApplyFirstLayerCase(const SFirstLayerCase& c, SLayeredPicture& picture, bool transparency,
                         std::mt19937& random) {
    SLayerModel first =
        FirstLayer(picture, c.rect(picture.width, picture.height), transparency, random);
    if (c.layer) {
        // Runs after the pixels are drawn, so a case that changes only fields keeps the image that
        // the unchanged layer would get from the same seed, depth and rectangle.
        c.layer(first, random);
    }
    if (picture.layers.empty()) {
        picture.layers.push_back(first);
    } else {
        // Replaces the layer instead of inserting one, so applying several cases in turn does not
        // make the picture grow.
        picture.layers.front() = first;
    }
}

} // namespace qvxtest
