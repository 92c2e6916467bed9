// The parts of the flattening that the tool carries into a layer's own
// transparency (OpenRaster layers, extracted layers with their mask
// applied): each must give what the library's flattening computes, so they
// are checked against the library's own tables and weight functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assembly/blend_ranges.h"
#include "blend/blend.h"
#include "blend/blend_tables.h"
#include "tools/qvx/layer_pixels.h"

namespace {

TEST(LayerPixels, RangeTablesEqualTheFlatteningsForEveryShapeOfBounds) {
    const uint8_t bounds[] = {0, 1, 2, 30, 50, 100, 127, 128, 129, 200, 253, 254, 255};
    for (uint8_t b0 : bounds) {
        for (uint8_t b1 : bounds) {
            for (uint8_t b2 : bounds) {
                for (uint8_t b3 : bounds) {
                    uint8_t ours[256];
                    uint8_t library[256];
                    RangeWeightTable(ours, b0, b1, b2, b3);
                    BuildRangeTable(library, b0, b1, b2, b3);
                    ASSERT_EQ(0, std::memcmp(ours, library, 256))
                        << int(b0) << " " << int(b1) << " " << int(b2) << " " << int(b3);
                }
            }
        }
    }
}

TEST(LayerPixels, DissolveThresholdsAreTheFlatteningsNoise) {
    BuildBlendTables();
    for (uint32_t y = 0; y < 256; y += 3) {
        for (uint32_t x = 0; x < 256; ++x) {
            ASSERT_EQ(DissolveThreshold(x, y), NoiseTable[y % 128][x % 128]) << x << " " << y;
        }
    }
}

// The weight of the layer's own pixel equals what the flattening's weight
// function gives with only source ranges set, over an uncovered canvas.
TEST(LayerPixels, SourceRangeWeightsEqualTheFlatteningsWeightFunction) {
    BuildBlendTables();
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    layer.blend_range_count = 5;
    SBlendRangePair pairs[5];
    const uint8_t source[5][4] = {
        {30, 80, 200, 240}, {0, 0, 255, 255}, {10, 20, 250, 255}, {0, 0, 255, 255}, {5, 9, 9, 20}};
    for (int k = 0; k < 5; ++k) {
        for (int i = 0; i < 4; ++i) {
            layer.blend_ranges[k].source[i] = pairs[k].source[i] = source[k][i];
            layer.blend_ranges[k].destination[i] = pairs[k].destination[i] = i < 2 ? 0 : 255;
        }
    }
    SBlendRanges ranges;
    BuildBlendRanges(pairs, &ranges);
    const CSourceRanges ours(layer, ECanvasKind::kColour);
    ASSERT_TRUE(ours.Active());
    const uint8_t mask = 255;
    const uint8_t coverage = 0;
    const uint8_t canvas[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 4096; ++i) {
        const uint8_t rgba[4] = {uint8_t(i * 37), uint8_t(i * 11 + i / 64), uint8_t(i * 5), 255};
        const uint8_t bgr[3] = {rgba[2], rgba[1], rgba[0]};
        ASSERT_EQ(ours.Weight(rgba), BlendRangeWeight3(bgr, canvas, &mask, &coverage, &ranges, 255))
            << i;
    }
    // Ranges of the canvas below alone are not the layer's to weigh.
    gwqvx_layer below = GWQVX_LAYER_INIT;
    below.blend_range_count = 1;
    for (auto& entry : below.blend_ranges) {
        const uint8_t full[4] = {0, 0, 255, 255};
        std::memcpy(entry.source, full, 4);
        std::memcpy(entry.destination, full, 4);
    }
    below.blend_ranges[0].destination[0] = 40;
    EXPECT_FALSE(CSourceRanges(below, ECanvasKind::kColour).Active());
}

// The mask multiplies the alpha inside its rectangle and hides the layer
// outside it unless the layer shows there; a disabled mask, and the mask of
// a first layer without transparency, change nothing.
TEST(LayerPixels, MaskIsAppliedAsTheFlatteningCombinesIt) {
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    layer.has_mask = 1;
    layer.has_transparency = 1;
    layer.mask_rect = {2, 0, 4, 1};
    SPlacedPixels mask;
    mask.left = 2;
    mask.channels = 1;
    mask.width = 2;
    mask.height = 1;
    mask.bytes = {128, 0};
    auto alphas = [&](const gwqvx_layer& record, bool startsCanvas) {
        SPlacedPixels pixels;
        pixels.left = 1;
        pixels.width = 4;
        pixels.height = 1;
        pixels.bytes = {9, 9, 9, 200, 9, 9, 9, 200, 9, 9, 9, 200, 9, 9, 9, 200};
        ApplyLayerMask(record, &mask, startsCanvas, &pixels);
        return std::vector<int>{pixels.bytes[3], pixels.bytes[7], pixels.bytes[11],
                                pixels.bytes[15]};
    };
    EXPECT_EQ(alphas(layer, false), (std::vector<int>{0, 100, 0, 0}));
    layer.mask_outside_visible = 1;
    EXPECT_EQ(alphas(layer, false), (std::vector<int>{200, 100, 0, 200}));
    layer.mask_disabled = 1;
    EXPECT_EQ(alphas(layer, false), (std::vector<int>{200, 200, 200, 200}));
    layer.mask_disabled = 0;
    layer.has_transparency = 0;
    EXPECT_EQ(alphas(layer, true), (std::vector<int>{200, 200, 200, 200}));
    layer.mask_rect = {5, 5, 5, 9}; // empty: nothing shows unless outside does
    layer.mask_outside_visible = 0;
    EXPECT_EQ(alphas(layer, false), (std::vector<int>{0, 0, 0, 0}));
}

} // namespace

namespace {

// A separable blend function of the standard compositing model (the one
// OpenRaster's svg: operators name), on values 0..1.
double Standard(uint32_t mode, double d, double s) {
    const auto screen = [](double a, double b) { return a + b - a * b; };
    const auto hard = [&](double below, double above) {
        return above <= 0.5 ? 2 * below * above : screen(below, 2 * above - 1);
    };
    switch (mode) {
    case BlendDarken:
        return std::min(d, s);
    case BlendLighten:
        return std::max(d, s);
    case BlendMultiply:
        return d * s;
    case BlendScreen:
        return screen(d, s);
    case BlendOverlay:
        return hard(s, d);
    case BlendHardLight:
        return hard(d, s);
    case BlendExclusion:
        return d + s - 2 * d * s;
    case BlendDifference:
        return std::abs(d - s);
    case BlendDodge:
        return d == 0 ? 0 : s == 1 ? 1 : std::min(1.0, d / (1 - s));
    case BlendBurn:
        return d == 1 ? 1 : s == 0 ? 0 : 1 - std::min(1.0, (1 - d) / s);
    }
    return s;
}

} // namespace

// Over a covered canvas, a layer prepared for the standard model (its alpha
// and, for Dodge, Burn and Difference, its colours) composited by that
// model at the opacity written gives what the library's kernel paints,
// partial mask and opacity included.
TEST(LayerPixels, PreparedLayersCompositeAsTheKernelsPaint) {
    BuildBlendTables();
    const gwqvx_layer plain = GWQVX_LAYER_INIT;
    const CSourceRanges none(plain, ECanvasKind::kColour);
    const uint32_t modes[] = {BlendDarken,   BlendLighten,   BlendMultiply, BlendScreen,
                              BlendOverlay,  BlendHardLight, BlendExclusion, BlendDifference,
                              BlendDodge,    BlendBurn};
    for (uint32_t mode : modes) {
        int largest = 0;
        for (uint32_t i = 0; i < 3000; ++i) {
            const uint8_t d = uint8_t(i * 7 + 3);
            const uint8_t s = uint8_t(i * 13 + i / 256);
            const uint8_t mask = uint8_t(i * 31 / 7);
            const uint8_t opacity = uint8_t(255 - i * 17 % 200);
            uint8_t canvas[3] = {d, d, d};
            uint8_t coverage = 255;
            const uint8_t layer[3] = {s, s, s};
            SBlendRow row{sizeof(SBlendRow), canvas, &coverage, layer, &mask, 1, opacity,
                          nullptr, 0, 0, 0, 1, nullptr};
            SelectBlendKernel(mode, 3)(&row);

            SPlacedPixels pixels;
            pixels.width = pixels.height = 1;
            pixels.bytes = {s, s, s, mask};
            uint8_t written = opacity;
            if (ScalesColour(mode)) {
                BakeScaledColour(mode, none, opacity, &pixels);
                written = 255;
            } else {
                ASSERT_TRUE(MixesByMask(mode));
                ApplyMixedMask(none, opacity, &pixels);
            }
            const double below = d / 255.0;
            const double alpha = pixels.bytes[3] / 255.0 * written / 255.0;
            const double blended = Standard(mode, below, pixels.bytes[0] / 255.0);
            const int standard = int(std::lround((below + (blended - below) * alpha) * 255));
            largest = std::max(largest, std::abs(standard - canvas[0]));
        }
        // Overlay and hard light divide by 128 where the standard model
        // divides by 255.
        EXPECT_LE(largest, mode == BlendOverlay || mode == BlendHardLight ? 2 : 1) << mode;
    }
}
