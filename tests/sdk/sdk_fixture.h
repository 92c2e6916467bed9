// What the tests of the C interface share: owners of open files, images
// and handles, the pixels of a DIB as a host reads them, and the fixture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/dib_view.h"
#include "support/leak_check.h"

namespace sdk_test {

// An open file closed at the end of the scope.
struct SFile {
    ~SFile() { gwqvx_close(file); }
    gwqvx_file* file = nullptr;
};

struct SImage {
    ~SImage() { gwqvx_image_free(&image); }
    gwqvx_image image = GWQVX_IMAGE_INIT;
};

struct SHandle {
    ~SHandle() {
        if (handle) {
            GlobalFree(handle);
        }
    }
    HGLOBAL handle = 0;
};

// The bitmap's pixels as RGB8 or RGBA8 rows from the top, read the way a
// host reads the exports' DIB; `alpha`, when given, is the plane of the
// same size that gives RGBA8 its alpha.
inline std::vector<uint8_t> PixelsOf(HGLOBAL dib, bool withAlpha, HGLOBAL alpha = 0) {
    qvxtest::CDibView view(dib);
    EXPECT_TRUE(view.Valid());
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < view.Height(); ++y) {
        for (int32_t x = 0; x < view.Width(); ++x) {
            const std::array<uint8_t, 3> rgb = view.Rgb(x, y);
            pixels.insert(pixels.end(), rgb.begin(), rgb.end());
            if (withAlpha) {
                pixels.push_back(alpha ? uint8_t(qvxtest::CDibView(alpha).Index(x, y)) : 255);
            }
        }
    }
    return pixels;
}

inline std::vector<uint8_t> PixelsOf(const gwqvx_image& image) {
    const size_t row = size_t(image.width) * (image.format == GWQVX_FORMAT_RGBA8 ? 4 : 3);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* start = image.pixels + y * image.stride;
        pixels.insert(pixels.end(), start, start + row);
    }
    return pixels;
}

class Sdk : public ::testing::Test {
protected:
    void SetUp() override { gwqvx::testing::SkipSleeping(true); }
    void TearDown() override { gwqvx::testing::SkipSleeping(false); }

    qvxtest::CLeakCheck m_leaks;
};

} // namespace sdk_test
