// The caller's limits: a small file that names a huge picture fails with
// GWQVX_ERR_LIMIT before anything large is allocated (the process's
// resident size hardly grows), a file within the limits decodes as without
// them, and the exports know of no limits.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "sdk_fixture.h"
#include "support/layer_blocks.h"
#include "support/temp_file.h"

namespace sdk_test {
namespace {

using namespace qvxtest;

constexpr uint64_t kMiB = uint64_t(1) << 20;

// The most memory the process has held in its pages so far.
uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

// A file of a few hundred bytes: a `width` x `height` 24-bit canvas with
// one deflate layer covering it, of which only a 4 x 4 corner is stored.
std::vector<uint8_t> HugeCanvas(int32_t width, int32_t height) {
    SLayerFields layer;
    layer.imageRect = {0, 0, width, height};
    layer.savedRect = {0, 0, 4, 4};
    layer.channels = {{0, 1, Rows(4, 4, 10)}, {0, 2, Rows(4, 4, 20)}, {0, 3, Rows(4, 4, 30)}};
    return LayeredFile({layer}, LayeredAttributes(width, height, 24, 1, 2)).Data();
}

gwqvx_options Limits(uint32_t width, uint32_t height, uint64_t pixels, uint64_t memory) {
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    options.max_width = width;
    options.max_height = height;
    options.max_pixels = pixels;
    options.max_memory = memory;
    return options;
}

TEST_F(Sdk, AHugeCanvasFailsAtOnceUnderALimit) {
    const std::vector<uint8_t> bytes = HugeCanvas(20000, 20000);
    ASSERT_LT(bytes.size(), 1024u);
    const uint64_t residentBefore = PeakResidentBytes();
    struct SCase {
        const char* name;
        gwqvx_options options;
    } cases[] = {
        {"width", Limits(16384, 0, 0, 0)},
        {"height", Limits(0, 16384, 0, 0)},
        {"pixels", Limits(0, 0, uint64_t(1) << 28, 0)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFile file;
        gwqvx_failure failure = GWQVX_FAILURE_INIT;
        EXPECT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &c.options, &file.file, &failure),
                  GWQVX_ERR_LIMIT);
        EXPECT_EQ(file.file, nullptr);
        EXPECT_EQ(failure.code, GWQVX_ERR_LIMIT);
        EXPECT_EQ(failure.from_file, 1);
    }
    // Memory alone: the file opens (its description is small), and the
    // decode is refused before the canvas is made.
    const gwqvx_options memory = Limits(0, 0, 0, 256 * kMiB);
    SFile file;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &memory, &file.file, nullptr), GWQVX_OK);
    for (const gwqvx_item item : {GWQVX_ITEM_PICTURE, GWQVX_ITEM_FRAME}) {
        SImage image;
        EXPECT_EQ(gwqvx_decode(file.file, item, GWQVX_FORMAT_RGBA8, &image.image), GWQVX_ERR_LIMIT);
        EXPECT_EQ(image.image.pixels, nullptr);
        gwqvx_failure failure = GWQVX_FAILURE_INIT;
        ASSERT_EQ(gwqvx_last_failure(file.file, &failure), GWQVX_OK);
        EXPECT_EQ(failure.code, GWQVX_ERR_LIMIT);
        SHandle dib;
        EXPECT_EQ(gwqvx_decode_dib(file.file, item, &dib.handle, nullptr, nullptr),
                  GWQVX_ERR_LIMIT);
        EXPECT_EQ(dib.handle, 0u);
    }
    SImage layer;
    EXPECT_EQ(gwqvx_decode_layer(file.file, 0, GWQVX_FORMAT_RGBA8, &layer.image), GWQVX_ERR_LIMIT);
    EXPECT_LT(PeakResidentBytes() - residentBefore, 64 * kMiB);
}

TEST_F(Sdk, AFileWithinTheLimitsDecodesAsWithoutThem) {
    const std::vector<uint8_t> bytes = HugeCanvas(300, 200);
    SFile free;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &free.file, nullptr),
              GWQVX_OK);
    SImage expected;
    ASSERT_EQ(gwqvx_decode(free.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &expected.image),
              GWQVX_OK);

    const gwqvx_options exact = Limits(300, 200, 300 * 200, 8 * kMiB);
    SFile limited;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &exact, &limited.file, nullptr),
              GWQVX_OK);
    SImage image;
    ASSERT_EQ(gwqvx_decode(limited.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image.image),
              GWQVX_OK);
    EXPECT_EQ(PixelsOf(image.image), PixelsOf(expected.image));

    // One pixel fewer, or less memory than the canvas and the pixels take.
    for (const gwqvx_options& options :
         {Limits(299, 0, 0, 0), Limits(0, 199, 0, 0), Limits(0, 0, 300 * 200 - 1, 0)}) {
        SFile file;
        EXPECT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &options, &file.file, nullptr),
                  GWQVX_ERR_LIMIT);
    }
    const gwqvx_options tight = Limits(0, 0, 0, 300 * 200 * 4);
    SFile file;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &tight, &file.file, nullptr), GWQVX_OK);
    SImage refused;
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &refused.image),
              GWQVX_ERR_LIMIT);
}

TEST_F(Sdk, TheExportsKnowNoLimits) {
    CTempFile path(HugeCanvas(300, 200));
    SHandle image;
    EXPECT_EQ(DecodeQVX(path.c_str(), &image.handle, nullptr), 0);
}

} // namespace
} // namespace sdk_test
