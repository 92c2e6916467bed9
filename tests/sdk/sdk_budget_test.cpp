// Files that declare a canvas no decode makes or name layers their bytes
// cannot hold, through the C interface: the description gives the size a
// decode gives, and a layer whose placed rows cannot be in the file is a
// read error, not a want of memory.
#include <cstdint>
#include <vector>

#include "sdk_fixture.h"
#include "support/layer_blocks.h"

namespace {

using namespace sdk_test;
using namespace qvxtest;

std::vector<uint8_t> OneLayerFile(int32_t width, int32_t height, const SRectFields& image,
                                  const SRectFields& saved) {
    SLayerFields layer;
    layer.imageRect = image;
    layer.savedRect = saved;
    const uint32_t w = uint32_t(saved.right - saved.left);
    layer.channels = {{0, 1, Rows(w, 4, 10)}, {0, 2, Rows(w, 4, 20)}, {0, 3, Rows(w, 4, 30)}};
    return LayeredFile({layer}, LayeredAttributes(width, height, 24, 1, 0, 0)).Data();
}

TEST_F(Sdk, DescribesTheCanvasItsDecodeMakes) {
    struct SCase {
        int32_t width;
        int32_t height;
        int32_t madeWidth;
        int32_t madeHeight;
    } cases[] = {
        {1000000000, 4, 51712, 4}, {4, 1000000000, 4, 51712}, {70000, 4, 4464, 4}, {6, 4, 6, 4}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<uint8_t> bytes =
            OneLayerFile(c.width, c.height, {0, 0, 4, 4}, {0, 0, 4, 4});
        SFile file;
        ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
                  GWQVX_OK);
        gwqvx_info info = GWQVX_INFO_INIT;
        ASSERT_EQ(gwqvx_get_info(file.file, &info), GWQVX_OK);
        EXPECT_EQ(info.width, c.madeWidth);
        EXPECT_EQ(info.height, c.madeHeight);
        SImage image;
        ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &image.image),
                  GWQVX_OK);
        EXPECT_EQ(image.image.width, info.width);
        EXPECT_EQ(image.image.height, info.height);
    }
}

TEST_F(Sdk, BudgetRefusalsOfRowsNotInTheFileAreReadErrors) {
    // A 4 x 40,000,000 layer on a 4 x 4 canvas whose channels claim every
    // row, with 4 rows of data.
    const int32_t tall = 40000000;
    const std::vector<uint8_t> bytes = OneLayerFile(4, 4, {0, 0, 4, tall}, {0, 0, 4, tall});
    SFile file;
    ASSERT_EQ(gwqvx_open_memory(bytes.data(), bytes.size(), nullptr, &file.file, nullptr),
              GWQVX_OK);
    SImage picture;
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &picture.image),
              GWQVX_ERR_READ);
    SImage frame;
    EXPECT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_FRAME, GWQVX_FORMAT_RGBA8, &frame.image),
              GWQVX_ERR_READ);
    SImage layer;
    EXPECT_EQ(gwqvx_decode_layer(file.file, 0, GWQVX_FORMAT_RGB8, &layer.image), GWQVX_ERR_READ);
}

} // namespace
