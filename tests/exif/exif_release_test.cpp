// Release of a whole tree, by the library's ReleaseExif and by the export a
// host calls.
#include "exif_fixture.h"

namespace gwqvx::testing {
namespace {

// The standard field's tree: IFD0, Make, EXIF directory, ISO, interop,
// maker note and its bytes, GPS, IFD1, thumbnail.
constexpr size_t kStandardTreeBlocks = 10;

TEST_F(ExifTest, ReleaseFreesEveryBlockOnce) {
    size_t before = LiveGlobalBlocks();
    uint32_t head = ParseField(StandardField());
    EXPECT_EQ(LiveGlobalBlocks() - before, kStandardTreeBlocks);
    HGLOBAL handle = HandleFromValue(head);
    EXPECT_EQ(ReleaseExif(&handle), ERR_NONE);
    EXPECT_EQ(HandleValue(handle), 0u);
    EXPECT_EQ(LiveGlobalBlocks(), before);

    handle = HandleFromValue(0);
    EXPECT_EQ(ReleaseExif(&handle), ERR_NONE);
}

TEST_F(ExifTest, ExportReleasesTheTree) {
    size_t before = LiveGlobalBlocks();
    HGLOBAL handle = HandleFromValue(ParseField(StandardField({true, false, 100})));
    EXPECT_EQ(ReleaseQVXExifData(&handle), 0);
    EXPECT_EQ(HandleValue(handle), 0u);
    EXPECT_EQ(LiveGlobalBlocks(), before);
    EXPECT_EQ(ReleaseQVXExifData(&handle), 0);
    EXPECT_EQ(ReleaseQVXExifData(nullptr), 1);
}

} // namespace
} // namespace gwqvx::testing
