// Layered files described by their layers' bitmaps, decoded through the
// reader and the read conduit and compared with the reference flattener.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/conduit_run.h"
#include "support/dib_view.h"
#include "support/layer_model.h"
#include "support/leak_check.h"

namespace flatten_test {

using qvxtest::SLayerModel;

using SPicture = qvxtest::SLayeredPicture;

inline qvxtest::ByteWriter FileOf(const SPicture& picture) {
    return qvxtest::LayeredFileOf(picture);
}

inline reference::SPixels ReferenceOf(const SPicture& picture) {
    return qvxtest::ReferencePictureOf(picture);
}

// Every pixel of the decoded image against the expected ones, and the
// colour table: the identity grey ramp for greyscale images, the file's
// palette for paletted ones.
inline void ExpectPicture(HGLOBAL image, const SPicture& picture,
                          const reference::SPixels& expected) {
    qvxtest::CDibView view(image);
    ASSERT_TRUE(view.Valid());
    ASSERT_EQ(view.Width(), picture.width);
    ASSERT_EQ(view.Height(), picture.height);
    ASSERT_EQ(view.BitCount(), picture.depth);
    if (picture.greyscale) {
        EXPECT_TRUE(view.IsGreyRamp());
    }
    for (size_t i = 0; i < picture.palette.size(); ++i) {
        const uint32_t entry = picture.palette[i];
        const std::array<uint8_t, 4> want = {uint8_t(entry), uint8_t(entry >> 8),
                                             uint8_t(entry >> 16), uint8_t(entry >> 24)};
        ASSERT_EQ(view.Palette(uint32_t(i)), want) << "palette entry " << i;
    }
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const size_t at = size_t(y) * picture.width + x;
            if (picture.depth == 24) {
                const std::array<uint8_t, 3> want = {
                    expected.bytes[3 * at], expected.bytes[3 * at + 1], expected.bytes[3 * at + 2]};
                ASSERT_EQ(view.Bgr(x, y), want) << "pixel " << x << ", " << y;
            } else {
                ASSERT_EQ(view.Index(x, y), expected.bytes[at]) << "pixel " << x << ", " << y;
            }
        }
    }
}

// Decodes the picture's file in image mode and compares it with the
// reference flattener's picture.
inline void ExpectDecodesLikeTheReference(const SPicture& picture) {
    qvxtest::CLeakCheck leaks;
    qvxtest::CConduitRun run(FileOf(picture));
    ASSERT_EQ(run.Run(), ERR_NONE);
    ASSERT_NE(run.image, 0u);
    ExpectPicture(run.image, picture, ReferenceOf(picture));
}

// A layer of `width` x `height` pixels at (left, top) whose bitmaps are
// `fill` everywhere; the saved rectangle spans it.
inline SLayerModel PlainLayer(int32_t left, int32_t top, int32_t width, int32_t height,
                              int bytesPerPixel, uint8_t fill) {
    SLayerModel model;
    model.layer.rect = RECT{left, top, left + width, top + height};
    model.layer.image = {width, height,
                         std::vector<uint8_t>(size_t(width) * height * bytesPerPixel, fill)};
    model.saved = {0, 0, width, height};
    for (auto& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

} // namespace flatten_test
