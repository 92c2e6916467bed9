// The SSE2 bytes of fully opaque blocks against the scalar ones: every
// canvas and layer value pair, opacities at and around the thresholds,
// and random rows of odd lengths, for every separable mode.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "blend/separable_blocks.h"
#include "blend_fixture.h"

namespace {

using OpaqueBlocks = BlendTablesTest;

// The random test picks from this list with a remainder of 9, so that number must follow the
// array's length.
const uint8_t kSeparableModes[] = {BlendDarken,    BlendLighten,    BlendMultiply,
                                   BlendScreen,    BlendOverlay,    BlendHardLight,
                                   BlendExclusion, BlendDifference, BlendSoftLight};

TEST_F(OpaqueBlocks, SimdEqualsScalarForEveryValuePair) {
    std::vector<uint8_t> canvas(65536);
    std::vector<uint8_t> layer(65536);
    // The low byte of the index is the canvas and the high byte the layer, so 65536 entries hold
    // each pair once: index 0x1234 gives canvas 0x34 and layer 0x12.
    for (size_t i = 0; i < canvas.size(); ++i) {
        canvas[i] = uint8_t(i);
        layer[i] = uint8_t(i >> 8);
    }
    for (uint8_t mode : kSeparableModes) {
        for (uint32_t a : {1u, 2u, 127u, 128u, 192u, 254u, 255u}) {
            SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << ", opacity " << a);
            // Both functions write over their first buffer, so each gets a fresh copy of the
            // canvas for every mode and opacity.
            std::vector<uint8_t> scalar = canvas;
            std::vector<uint8_t> simd = canvas;
            ASSERT_TRUE(
                BlendOpaqueBytesScalar(mode, scalar.data(), layer.data(), scalar.size(), a));
            ASSERT_TRUE(BlendOpaqueBytesSimd(mode, simd.data(), layer.data(), simd.size(), a));
            ASSERT_EQ(simd, scalar);
        }
    }
}

TEST_F(OpaqueBlocks, SimdEqualsScalarOverRandomRows) {
    // The fixed seed and plain remainders give the same rows on each run, so a failure can be
    // repeated.
    std::mt19937 random(13);
    for (int round = 0; round < 400; ++round) {
        // Lengths from 1 to 200 include rows shorter than a 16-byte SSE2 register and rows that
        // leave a remainder, which the 65536 bytes above do not.
        const size_t bytes = 1 + random() % 200;
        const uint8_t mode = kSeparableModes[random() % 9];
        const uint32_t a = 1 + random() % 255;
        std::vector<uint8_t> canvas(bytes);
        std::vector<uint8_t> layer(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            canvas[i] = uint8_t(random());
            layer[i] = uint8_t(random());
        }
        // Copied before the scalar call, which blends into canvas itself and leaves the expected
        // result there.
        std::vector<uint8_t> simd = canvas;
        ASSERT_TRUE(BlendOpaqueBytesScalar(mode, canvas.data(), layer.data(), bytes, a));
        ASSERT_TRUE(BlendOpaqueBytesSimd(mode, simd.data(), layer.data(), bytes, a));
        ASSERT_EQ(simd, canvas) << "mode " << int(mode) << ", opacity " << a << ", " << bytes
                                << " bytes";
    }
}

TEST_F(OpaqueBlocks, OtherModesAreRefused) {
    // Serves as both canvas and layer; a refused mode must return false and also leave it at 7.
    uint8_t byte = 7;
    for (uint8_t mode : {BlendNormal, BlendHue, BlendDissolve, BlendDodge, BlendBurn}) {
        EXPECT_FALSE(BlendOpaqueBytesScalar(mode, &byte, &byte, 1, 255));
        EXPECT_FALSE(BlendOpaqueBytesSimd(mode, &byte, &byte, 1, 255));
        EXPECT_EQ(byte, 7);
    }
}

} // namespace
