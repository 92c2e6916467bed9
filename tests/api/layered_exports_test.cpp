// The exports on layered files without a stored composite: DecodeQVX
// answers the flattened picture, DecodeQVXAsFrame the top layer with its
// transparency plane.
#include <gtest/gtest.h>

#include "gwqvx/gwqvx.h"
#include "support/dib_view.h"
#include "support/layer_model.h"
#include "support/leak_check.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

// Pixel i, counted row by row, gets the bytes seed + 31 * i + 7 * c and the plane value
// transparency + 3 * i, both cut to eight bits. With seed 90 and transparency 120, pixel 5 holds
// 245, 252, 3 (259 wrapped) and plane value 135.
SLayerModel Layer(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t seed,
                  uint8_t transparency) {
    SLayerModel model;
    model.layer.rect = RECT{left, top, left + width, top + height};
    // The saved rectangle starts at 0, 0 wherever the layer lies and spans its full size, matching
    // the bytes pushed below.
    model.saved = {0, 0, width, height};
    model.layer.image = {width, height, {}};
    model.layer.transparency = {width, height, {}};
    for (int32_t i = 0; i < width * height; ++i) {
        for (int c = 0; c < 3; ++c) {
            model.layer.image.bytes.push_back(uint8_t(seed + 31 * i + 7 * c));
        }
        model.layer.transparency.bytes.push_back(uint8_t(transparency + 3 * i));
    }
    for (SBlendRangePair& pair : model.layer.ranges) {
        pair = SBlendRangePair{{0, 0, 255, 255}, {0, 0, 255, 255}};
    }
    return model;
}

// The top layer covers columns -1 to 2 and rows 2 to 5 of a 6 x 5 picture, so its first column and
// last row fall outside and flattening has to clip both.
SLayeredPicture Picture(uint16_t code) {
    SLayeredPicture picture;
    picture.width = 6;
    picture.height = 5;
    picture.code = code;
    SLayerModel top = Layer(-1, 2, 4, 4, 90, 120);
    top.layer.mode = 8;
    picture.layers = {Layer(0, 0, 6, 5, 10, 200), top};
    return picture;
}

TEST(LayeredExports, DecodeAnswersTheFlattenedPicture) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        const SLayeredPicture picture = Picture(code);
        CTempFile file(LayeredFileOf(picture).Data());
        HGLOBAL image = 0;
        ASSERT_EQ(DecodeQVX(file.c_str(), &image, nullptr), 0);
        const reference::SPixels want = ReferencePictureOf(picture);
        {
            CDibView view(image);
            ASSERT_TRUE(view.Valid());
            ASSERT_EQ(view.Width(), 6);
            ASSERT_EQ(view.Height(), 5);
            for (int32_t y = 0; y < 5; ++y) {
                for (int32_t x = 0; x < 6; ++x) {
                    // Reference pixels lie top row first without padding, three bytes each in
                    // blue, green, red order: pixel (2, 1) starts at byte 24.
                    const uint8_t* p = &want.bytes[size_t(y * 6 + x) * 3];
                    EXPECT_EQ(view.Bgr(x, y), (std::array<uint8_t, 3>{p[0], p[1], p[2]}))
                        << x << ", " << y;
                }
            }
        }
        GlobalFree(image);
    }
}

TEST(LayeredExports, FrameAnswersTheTopLayerAndItsPlane) {
    CLeakCheck leaks;
    const SLayeredPicture picture = Picture(2);
    CTempFile file(LayeredFileOf(picture).Data());
    HGLOBAL image = 0;
    HGLOBAL transparency = 0;
    // Starts as nonzero so that the check for 0 below proves the export wrote the output.
    HGLOBAL alpha = 1;
    ASSERT_EQ(DecodeQVXAsFrame(file.c_str(), &image, &transparency, &alpha, nullptr), 0);
    EXPECT_EQ(alpha, 0u) << "the file has no alpha channel";
    const reference::SLayer& top = picture.layers[1].layer;
    {
        CDibView view(image);
        ASSERT_TRUE(view.Valid());
        ASSERT_EQ(view.Width(), 4);
        ASSERT_EQ(view.Height(), 4);
        // The frame keeps the layer's own 4 x 4 size, so positions count from the layer's corner,
        // not the picture's.
        const uint8_t* p = &top.image.bytes[(4 + 1) * 3];
        EXPECT_EQ(view.Bgr(1, 1), (std::array<uint8_t, 3>{p[0], p[1], p[2]}));
        CDibView plane(transparency);
        ASSERT_TRUE(plane.Valid());
        // Row 3 of the layer is row 5 of the picture, below its last row: the plane is not clipped
        // either. Entry 14 holds 120 + 3 * 14 = 162.
        EXPECT_EQ(plane.Index(2, 3), top.transparency.bytes[3 * 4 + 2]);
    }
    GlobalFree(image);
    GlobalFree(transparency);
}

} // namespace
