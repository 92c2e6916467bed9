// Memory that runs out anywhere in a round of the C interface: every
// global-memory allocation and every C++ allocation of opening a file of
// the mixed sample set from memory, decoding its items and a layer and
// closing it fails in turn, once and from then on. No exception leaves a
// call, every call answers, and every block is gone again after the close.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/allocation_failures.h"
#include "support/sample_files.h"

namespace {

using namespace qvxtest;

// Opens, decodes every item, the EXIF tree and the first layer, closes;
// answers whether every call succeeded (an absent item counts as success).
// `beforeClose` runs before the close (which may take memory for the EXIF
// tree's release and does without it when there is none).
bool Round(const std::vector<uint8_t>& bytes, const std::function<void()>& beforeClose = {}) {
    gwqvx_file* file = nullptr;
    if (gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file, nullptr) != GWQVX_OK) {
        return false;
    }
    bool good = true;
    for (gwqvx_item item : {GWQVX_ITEM_PICTURE, GWQVX_ITEM_THUMBNAIL, GWQVX_ITEM_FRAME}) {
        gwqvx_image image = GWQVX_IMAGE_INIT;
        const gwqvx_status status = gwqvx_decode(file, item, GWQVX_FORMAT_RGBA8, &image);
        good = good && (status == GWQVX_OK || status == GWQVX_ERR_ABSENT);
        gwqvx_image_free(&image);
    }
    HGLOBAL exif = 0;
    good = gwqvx_get_exif(file, &exif) == GWQVX_OK && good;
    gwqvx_layer layer = GWQVX_LAYER_INIT;
    if (gwqvx_get_layer(file, 0, &layer) == GWQVX_OK) {
        gwqvx_image image = GWQVX_IMAGE_INIT;
        const gwqvx_status status = gwqvx_decode_layer(file, 0, GWQVX_FORMAT_RGBA8, &image);
        good = good && (status == GWQVX_OK || status == GWQVX_ERR_NOT_RASTER);
        gwqvx_image_free(&image);
    } else {
        good = false;
    }
    if (beforeClose) {
        beforeClose();
    }
    gwqvx_close(file);
    return good;
}

TEST(SdkAllocationFailure, EveryPointOfARoundLeavesNothing) {
    gwqvx::testing::SkipSleeping(true);
    for (const SSampleFile& sample : MixedSampleFiles(5)) {
        for (const SAllocationFailure& failure : AllocationFailures()) {
            SCOPED_TRACE(sample.name + ", " + failure.name);
            const size_t live = gwqvx::testing::LiveGlobalBlocks();
            uint64_t before = 0;
            uint64_t beforeClose = 0;
            const std::function<void()> mark = [&] { beforeClose = failure.calls() - before; };
            before = failure.calls();
            const bool good = Round(sample.bytes, mark);
            const uint64_t count = failure.calls() - before;
            ASSERT_EQ(gwqvx::testing::LiveGlobalBlocks(), live);
            for (bool later : {false, true}) {
                for (uint64_t k = 1; k <= count; ++k) {
                    failure.fail(k, later);
                    const bool result = Round(sample.bytes);
                    failure.fail(0, false);
                    if (good && later && k <= beforeClose) {
                        EXPECT_FALSE(result)
                            << "allocation " << k << " of " << count << " and later fail";
                    }
                    ASSERT_EQ(gwqvx::testing::LiveGlobalBlocks(), live)
                        << "allocation " << k << " of " << count << (later ? " and later" : "")
                        << " fails";
                }
            }
        }
    }
    EXPECT_EQ(gwqvx::testing::InvalidGlobalHandleUses(), 0u);
    gwqvx::testing::SkipSleeping(false);
}

} // namespace
