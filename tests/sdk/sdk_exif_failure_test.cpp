// Regression: an allocation that fails while gwqvx_get_exif reads the EXIF
// tree is answered as the failure it is and not remembered as "no EXIF":
// the call never answers GWQVX_OK without a tree for a file whose EXIF is
// present, and the next call, with memory back, gives the tree.
#include <gtest/gtest.h>

#include <string>

#include "sdk_fixture.h"
#include "support/allocation_failures.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/layer_blocks.h"

namespace sdk_test {
namespace {

using namespace qvxtest;

TEST_F(Sdk, AFailedAllocationInTheExifTreeIsNotRememberedAsNoExif) {
    gwqvx::testing::CExifBlob exif(false);
    exif.Ascii(exif.Directory(), 0x010F, "maker");
    exif.Ascii(exif.Directory(), 0x0110, "model");
    const std::vector<uint8_t> bytes =
        LayeredFile({SLayerFields{}}, LayeredAttributes(4, 3, 24, 1),
                    {ExtendedDataBlock({ExifField(exif.Build())})})
            .Data();
    for (const SAllocationFailure& failure : AllocationFailures()) {
        // The allocations of one reading of the tree, counted on a file of
        // its own.
        uint64_t count = 0;
        {
            SFile file;
            ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
                      GWQVX_OK);
            const uint64_t before = failure.calls();
            HGLOBAL tree = 0;
            ASSERT_EQ(gwqvx_get_exif(file.file, &tree), GWQVX_OK);
            ASSERT_NE(tree, 0u);
            count = failure.calls() - before;
        }
        for (uint64_t k = 1; k <= count; ++k) {
            SCOPED_TRACE(std::string(failure.name) + ", allocation " + std::to_string(k) + " of " +
                         std::to_string(count));
            SFile file;
            ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
                      GWQVX_OK);
            gwqvx_info info = GWQVX_INFO_INIT;
            ASSERT_EQ(gwqvx_get_info(file.file, &info), GWQVX_OK);
            ASSERT_EQ(info.exif_present, 1);
            HGLOBAL tree = 0;
            failure.fail(k, false);
            const gwqvx_status status = gwqvx_get_exif(file.file, &tree);
            failure.fail(0, false);
            if (status == GWQVX_OK) {
                EXPECT_NE(tree, 0u) << "GWQVX_OK without the tree of a file that has one";
            } else {
                EXPECT_EQ(status, GWQVX_ERR_OUT_OF_MEMORY);
                EXPECT_EQ(tree, 0u);
            }
            HGLOBAL again = 0;
            EXPECT_EQ(gwqvx_get_exif(file.file, &again), GWQVX_OK);
            EXPECT_NE(again, 0u) << "the next call reads the tree";
            const uint8_t* data = nullptr;
            size_t size = 0;
            EXPECT_EQ(gwqvx_get_exif_bytes(file.file, &data, &size), GWQVX_OK);
            EXPECT_NE(size, 0u);
        }
    }
}

} // namespace
} // namespace sdk_test
