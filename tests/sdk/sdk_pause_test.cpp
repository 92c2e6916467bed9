// The image browser's entry points pause after each block they skip once
// the stored composite is delivered; the C interface reads the same file
// without a pause and gives the same picture, and the tool, which reads
// through it, with it.
#include <gtest/gtest.h>

#include <vector>

#include "sdk_fixture.h"
#include "support/composite_blocks.h"
#include "support/extra_blocks.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

namespace sdk_test {
namespace {

using namespace qvxtest;

TEST_F(Sdk, TheCInterfaceNeverPausesWhereTheExportsDo) {
    const SStoredComposite full = PatternComposite(CompositeFields(6, 4, 24, 1), 11, true);
    const std::vector<uint8_t> bytes =
        QvxFile({CompositeBankOf({full}), PaletteBlock({1, 2}), FillerBlock(3, 30, 0xEE),
                 FillerBlock(20, 4, 0)})
            .Data();
    CTempFile path(bytes);

    uint64_t sleeps = gwqvx::testing::SleepCalls();
    SHandle exported;
    ASSERT_EQ(DecodeQVX(path.c_str(), &exported.handle, nullptr), 0);
    ASSERT_EQ(gwqvx::testing::SleepCalls() - sleeps, 3u) << "the file must pause in DecodeQVX";

    sleeps = gwqvx::testing::SleepCalls();
    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "path");
        SFile file;
        ASSERT_EQ(fromMemory ? gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file,
                                                 nullptr)
                             : gwqvx_open_path(path.c_str(), nullptr, &file.file, nullptr),
                  GWQVX_OK);
        SImage image;
        ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image.image),
                  GWQVX_OK);
        EXPECT_EQ(PixelsOf(image.image), PixelsOf(exported.handle, false));
        SHandle dib;
        ASSERT_EQ(gwqvx_decode_dib(file.file, GWQVX_ITEM_PICTURE, &dib.handle, nullptr, nullptr),
                  GWQVX_OK);
        EXPECT_EQ(PixelsOf(dib.handle, false), PixelsOf(exported.handle, false));
    }
    EXPECT_EQ(gwqvx::testing::SleepCalls(), sleeps);
}

} // namespace
} // namespace sdk_test
