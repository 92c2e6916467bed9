// gwqvx_get_exif_bytes: the EXIF field as the file stores it, the field
// that gave the tree when there are several, none for a file without one
// or a field the parser finds nothing in, and its arguments checked.
#include <gtest/gtest.h>

#include <vector>

#include "gwqvx/gwqvx.h"
#include "sdk_fixture.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/qvx_blocks.h"

namespace sdk_test {
namespace {

using namespace qvxtest;

std::vector<uint8_t> Exif(const char* make) {
    gwqvx::testing::CExifBlob blob(false);
    const int ifd0 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, make);
    return blob.Build();
}

std::vector<uint8_t> BytesOf(const std::vector<uint8_t>& file) {
    SFile open;
    EXPECT_EQ(gwqvx_open_memory(file.data(), file.size(), nullptr, &open.file, nullptr), GWQVX_OK);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    size_t size = 1;
    EXPECT_EQ(gwqvx_get_exif_bytes(open.file, &data, &size), GWQVX_OK);
    EXPECT_EQ(data == nullptr, size == 0);
    std::vector<uint8_t> bytes =
        data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    // Asked again, the same bytes, and the tree from the same read.
    const uint8_t* again = nullptr;
    EXPECT_EQ(gwqvx_get_exif_bytes(open.file, &again, &size), GWQVX_OK);
    EXPECT_EQ(again, data);
    HGLOBAL tree = 0;
    EXPECT_EQ(gwqvx_get_exif(open.file, &tree), GWQVX_OK);
    EXPECT_EQ(tree != 0, data != nullptr);
    return bytes;
}

TEST_F(Sdk, ExifBytesAreTheFieldAsStored) {
    const std::vector<uint8_t> first = Exif("First");
    const std::vector<uint8_t> second = Exif("Second");
    EXPECT_EQ(BytesOf(QvxFile({ExtendedDataBlock({ValueField(1), ExifField(first)})}).Data()),
              first);
    // A later field replaces an earlier one, as in the tree; one that gives
    // no tree replaces nothing.
    const std::vector<uint8_t> nothing = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(QvxFile({ExtendedDataBlock(
                                  {ExifField(first), ExifField(second), ExifField(nothing)})})
                          .Data()),
              second);
    EXPECT_EQ(BytesOf(QvxFile().Data()), std::vector<uint8_t>());

    const std::vector<uint8_t> file = QvxFile().Data();
    SFile open;
    ASSERT_EQ(gwqvx_open_memory(file.data(), file.size(), nullptr, &open.file, nullptr), GWQVX_OK);
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(gwqvx_get_exif_bytes(nullptr, &data, &size), GWQVX_ERR_BAD_PARAMETER);
    EXPECT_EQ(gwqvx_get_exif_bytes(open.file, nullptr, &size), GWQVX_ERR_BAD_PARAMETER);
    EXPECT_EQ(gwqvx_get_exif_bytes(open.file, &data, nullptr), GWQVX_ERR_BAD_PARAMETER);
}

} // namespace
} // namespace sdk_test
