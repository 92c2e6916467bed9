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

} // namespace
