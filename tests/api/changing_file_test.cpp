// A file that another writer truncates and writes back while an export
// copies it into memory: the export fails, with nothing left allocated,
// where it used to succeed with zeros in the picture; left alone, the same
// file decodes as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "io/disk_file.h"
#include "support/composite_blocks.h"
#include "support/file_rewrite.h"
#include "support/layer_model.h"
#include "support/leak_check.h"
#include "support/random_picture.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

std::vector<uint8_t> Picture(const char* path, int* result) {
    HGLOBAL image = 0;
    *result = DecodeQVX(path, &image, nullptr);
    std::vector<uint8_t> bytes = GlobalBytes(image);
    if (image) {
        GlobalFree(image);
    }
    return bytes;
}

TEST(ChangingFile, TruncatedAndWrittenBackWhileCopiedFailsTheDecode) {
    SLayeredPicture picture = CRandomPicture(5, true).Make(24, 0, 0);
    picture.width = 300; // a file of some hundred kilobytes
    picture.height = 200;
    CRandomPicture random(6, true);
    picture.layers = {random.CanvasLayer(picture)};
    const std::vector<uint8_t> bytes = LayeredFileOf(picture).Data();
    CTempFile file(bytes);
    CLeakCheck leaks;
    int unchanged = -1;
    const std::vector<uint8_t> expected = Picture(file.c_str(), &unchanged);
    ASSERT_EQ(unchanged, 0);

    SFileRewrite rewrite{file.Path(), bytes};
    CKFileDisk::SetCopyHooks(CutFileToHalf, WriteFileBack, &rewrite);
    int changed = -1;
    const std::vector<uint8_t> got = Picture(file.c_str(), &changed);
    CKFileDisk::SetCopyHooks(nullptr, nullptr, nullptr);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(got.empty());

    int again = -1;
    EXPECT_EQ(Picture(file.c_str(), &again), expected);
    EXPECT_EQ(again, 0);
}

} // namespace
