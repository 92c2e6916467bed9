// A file that another writer truncates and writes back while a decode of
// the C interface copies it into memory: the decode answers a read error,
// never a picture with zeros in it; the same file left alone decodes.
#include <string>
#include <vector>

#include "io/disk_file.h"
#include "sdk_fixture.h"
#include "support/file_rewrite.h"
#include "support/layer_model.h"
#include "support/random_picture.h"
#include "support/temp_file.h"

namespace {

using namespace sdk_test;
using namespace qvxtest;

TEST_F(Sdk, AFileTruncatedAndWrittenBackWhileCopiedIsAReadError) {
    SLayeredPicture picture = CRandomPicture(8, true).Make(24, 0, 2, 200, 150);
    CRandomPicture random(9, true);
    picture.layers = {random.CanvasLayer(picture)};
    const std::vector<uint8_t> bytes = LayeredFileOf(picture).Data();
    CTempFile path(bytes);
    SFile file;
    ASSERT_EQ(gwqvx_open_path(path.c_str(), nullptr, &file.file, nullptr), GWQVX_OK);
    SImage before;
    ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &before.image),
              GWQVX_OK);

    SFileRewrite rewrite{path.Path(), bytes};
    CKFileDisk::SetCopyHooks(CutFileToHalf, WriteFileBack, &rewrite);
    SImage during;
    const gwqvx_status status =
        gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &during.image);
    CKFileDisk::SetCopyHooks(nullptr, nullptr, nullptr);
    EXPECT_EQ(status, GWQVX_ERR_READ);

    SImage after;
    ASSERT_EQ(gwqvx_decode(file.file, GWQVX_ITEM_PICTURE, GWQVX_FORMAT_RGB8, &after.image),
              GWQVX_OK);
    EXPECT_EQ(PixelsOf(after.image), PixelsOf(before.image));
}

} // namespace
