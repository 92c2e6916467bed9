// The C interface's max_threads: 1 keeps a large layer's decode on the
// calling thread, any other count lets it use the pool; the pixels are the
// same either way.
#include <gtest/gtest.h>

#include <vector>

#include "gwqvx/gwqvx.h"
#include "platform/thread_pool.h"
#include "reader/channels/inflate_ahead.h"
#include "sdk_fixture.h"
#include "support/large_picture.h"

namespace {

using namespace qvxtest;
using namespace sdk_test;

std::vector<uint8_t> DecodeWith(const std::vector<uint8_t>& bytes, uint32_t threads) {
    gwqvx_options options = GWQVX_OPTIONS_INIT;
    options.max_threads = threads;
    SFile file;
    SImage image;
    EXPECT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), &options, &file.file, nullptr),
              GWQVX_OK);
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGBA8, &image.image),
              GWQVX_OK);
    return PixelsOf(image.image);
}

TEST(SdkMaxThreads, OneThreadStaysOnTheCallerAndOthersUseThePool) {
    SetPoolThreadsForTests(4);
    const std::vector<uint8_t> bytes = LayeredFileOf(LargeLayersPicture(1024)).Data();
    uint64_t taken = InflatedAheadTaken();
    const std::vector<uint8_t> alone = DecodeWith(bytes, 1);
    EXPECT_EQ(InflatedAheadTaken(), taken);
    for (uint32_t threads : {0u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(DecodeWith(bytes, threads), alone);
        EXPECT_GT(InflatedAheadTaken(), taken);
        taken = InflatedAheadTaken();
    }
    SetPoolThreadsForTests(0);
}

// Opening and listing the layers read their records only: no stream of a
// large layer is inflated ahead, and a layer's own decode inflates only its
// streams.
TEST(SdkMaxThreads, ListingLayersInflatesNothingAhead) {
    SetPoolThreadsForTests(4);
    const std::vector<uint8_t> bytes = LayeredFileOf(LargeLayersPicture(1024)).Data();
    const uint64_t started = InflatedAheadStarted();
    SFile file;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
              GWQVX_OK);
    gwqvx_info info = GWQVX_INFO_INIT;
    ASSERT_EQ(gwqvx_get_info(file.file, &info), GWQVX_OK);
    ASSERT_GT(info.layer_count, 1u);
    for (uint32_t i = 0; i < info.layer_count; ++i) {
        gwqvx_layer layer = GWQVX_LAYER_INIT;
        EXPECT_EQ(gwqvx_get_layer(file.file, i, &layer), GWQVX_OK);
    }
    EXPECT_EQ(InflatedAheadStarted(), started);
    SImage image;
    EXPECT_EQ(gwqvx_decode_layer(file.file, 0, GWQVX_FORMAT_RGBA8, &image.image), GWQVX_OK);
    EXPECT_LE(InflatedAheadStarted(), started + 4);
    SetPoolThreadsForTests(0);
}

} // namespace
