// Where values are read from and how much of them is kept: inline versus
// offset, slot capacities, SHORT-or-LONG readers, values outside the field,
// the thumbnail, and tags that occur twice.
#include "exif_fixture.h"

namespace gwqvx::testing {
namespace {

// The value-field number that the blob writes as these four bytes.
uint32_t FieldOf(bool bigEndian, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return bigEndian ? uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3
                     : uint32_t(b3) << 24 | uint32_t(b2) << 16 | uint32_t(b1) << 8 | b0;
}

std::string SlotText(const uint8_t* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

class ExifValuesTest : public ExifTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExifValuesTest, LocationAndCapacity) {
    bool be = GetParam();
    CExifBlob blob(be);
    int ifd0 = blob.Directory();
    int photo = blob.Directory();
    int gps = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "abc");                       // count 4: in the value field
    blob.Ascii(ifd0, 0x0110, "abcd");                      // count 5: at the offset
    blob.Ascii(ifd0, 0x0132, "2024:01:02 03:04:05 extra"); // 26 bytes into 20
    blob.Raw(ifd0, 0x011A, 5, 0, 0);                       // rational count 0
    blob.Rationals(ifd0, 0x011B, {{300, 1}, {7, 7}, {9, 9}});
    blob.Longs(ifd0, 0x0100, {70000});
    blob.Shorts(ifd0, 0x0101, {1234});
    blob.Longs(ifd0, 0x0112, {6}); // LONG into the 16-bit reader: its first two bytes
    blob.Shorts(ifd0, 0x0111, {1, 2, 3});
    blob.Longs(ifd0, 0x0117, {70000, 5});
    blob.Shorts(ifd0, 0x0102, {8, 9, 10, 11});
    blob.Pointer(ifd0, 0x8769, photo);
    blob.Pointer(ifd0, 0x8825, gps);
    // Count 6 and count 5 with room for 4 and 2: the value field itself.
    blob.Raw(photo, 0x9000, 7, 6, FieldOf(be, '0', '2', '3', '0'));
    blob.Shorts(photo, 0xA214, {17});
    blob.Raw(gps, 0x0001, 2, 5, FieldOf(be, 'N', 0, 'x', 'y'));
    SExifImage image = Record<SExifImage>(Parse(blob.Build()));

    EXPECT_EQ(ValueText(image.make), std::string("abc\0", 4));
    EXPECT_EQ(ValueText(image.model), std::string("abcd\0", 5));
    EXPECT_EQ(SlotText(image.dateTime.value, 20), "2024:01:02 03:04:05 ");
    EXPECT_EQ(image.xResolution.present, 0u);
    EXPECT_EQ(image.yResolution.value[0].numerator, 300u);
    EXPECT_EQ(image.yResolution.value[0].denominator, 1u);
    EXPECT_EQ(image.imageWidth.value[0], 70000u);
    EXPECT_EQ(image.imageLength.value[0], 1234u);
    EXPECT_EQ(image.orientation.present, 1u);
    EXPECT_EQ(image.orientation.value[0], be ? 0u : 6u);
    ASSERT_EQ(image.stripOffsets.count, 3u);
    EXPECT_EQ(BlockBytes(image.stripOffsets.block),
              (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    ASSERT_EQ(image.stripByteCounts.count, 2u);
    EXPECT_EQ(BlockBytes(image.stripByteCounts.block),
              (std::vector<uint8_t>{0x70, 0x11, 1, 0, 5, 0, 0, 0}));
    EXPECT_EQ(image.bitsPerSample.value[2], 10u);
    EXPECT_EQ(image.bitsPerSample.padding, 0u);

    SExifPhoto photoRecord = Record<SExifPhoto>(image.photo);
    EXPECT_EQ(SlotText(photoRecord.exifVersion.value, 4), "0230");
    EXPECT_EQ(photoRecord.subjectLocation.value[0], 17u);
    EXPECT_EQ(photoRecord.subjectLocation.value[1], 0u);

    SExifGps gpsRecord = Record<SExifGps>(image.gps);
    EXPECT_EQ(gpsRecord.latitudeRef.present, 1u);
    EXPECT_EQ(SlotText(gpsRecord.latitudeRef.value, 2), std::string("N\0", 2));
    EXPECT_EQ(gpsRecord.latitudeRef.padding[0], 0);
}

// Values whose bytes are not all inside the field are dropped, whatever
// 32-bit arithmetic would make of their offsets and sizes; the entries after
// them are still read.
TEST_P(ExifValuesTest, ValuesOutsideAreDropped) {
    CExifBlob blob(GetParam());
    int ifd0 = blob.Directory();
    int ifd1 = blob.Directory();
    blob.Raw(ifd0, 0x010F, 2, 10, 0xFFFFFFF0); // past the end, wraps to 0
    blob.Raw(ifd0, 0x0110, 2, 0xFFFFFFFF, 16); // size wraps to 15
    blob.Raw(ifd0, 0x0131, 2, 0x80000000, 8);  // 2 GiB
    blob.Raw(ifd0, 0x0111, 4, 0x40000000, 8);  // 4 x count wraps to 0
    blob.Raw(ifd0, 0x8769, 4, 1, 0x7FFFFFF0);  // EXIF directory past the end
    blob.Raw(ifd0, 0x0201, 4, 1, 0xFFFFFFF0);  // thumbnail offset that wraps
    blob.Longs(ifd0, 0x0202, {0x20});
    blob.Raw(ifd0, 0x0112, 3, 0xFFFFFFFF, FieldOf(GetParam(), 0, 6, 0, 0)); // one value read
    blob.Next(ifd0, ifd1);
    blob.Raw(ifd1, 0x0201, 4, 1, 8);
    blob.Longs(ifd1, 0x0202, {0x7FFFFFFF});
    // Its 10 bytes start 5 before the end (the entry itself adds 12 bytes).
    uint32_t tiffSize = uint32_t(blob.Build().size() - 6 + 12);
    blob.Raw(ifd0, 0x013B, 2, 10, tiffSize - 5);
    std::vector<uint8_t> field = blob.Build();
    ASSERT_EQ(field.size() - 6, tiffSize);
    SExifImage image = Record<SExifImage>(Parse(field));

    for (const SExifValue& value :
         {image.make, image.model, image.software, image.artist, image.stripOffsets}) {
        EXPECT_EQ(value.present, 0u);
        EXPECT_EQ(value.block, 0u);
    }
    EXPECT_EQ(image.photo, 0u);
    EXPECT_EQ(image.thumbnail.present, 1u);
    EXPECT_EQ(image.thumbnail.block, 0u);
    EXPECT_EQ(image.thumbnail.countOrOffset, 0xFFFFFFF0u);
    EXPECT_EQ(image.orientation.value[0], GetParam() ? 6u : 0x600u);

    SExifImage second = Record<SExifImage>(image.next);
    EXPECT_EQ(second.thumbnail.block, 0u);
    EXPECT_EQ(second.thumbnail.countOrOffset, 8u);
}

TEST_P(ExifValuesTest, ThumbnailOffsetWithoutLengthKeepsTheOffset) {
    CExifBlob blob(GetParam());
    int ifd0 = blob.Directory();
    blob.Raw(ifd0, 0x0201, 4, 1, 20);
    SExifImage image = Record<SExifImage>(Parse(blob.Build()));
    EXPECT_EQ(image.thumbnail.present, 1u);
    EXPECT_EQ(image.thumbnail.block, 0u);
    EXPECT_EQ(image.thumbnail.countOrOffset, 20u);
    EXPECT_EQ(image.thumbnailLength.present, 0u);
}

// The last of a repeated tag counts; what the earlier one made is released
// (the fixture finds any block left behind).
TEST_P(ExifValuesTest, RepeatedTagsLeaveTheLast) {
    CExifBlob blob(GetParam());
    int ifd0 = blob.Directory();
    int photoA = blob.Directory();
    int photoB = blob.Directory();
    int interop = blob.Directory();
    int thumbA = blob.Data(Thumbnail(30));
    int thumbB = blob.Data(Thumbnail(50));
    blob.Ascii(ifd0, 0x010F, "First maker");
    blob.Shorts(ifd0, 0x0112, {1});
    blob.Ascii(ifd0, 0x010F, "Second maker");
    blob.Shorts(ifd0, 0x0112, {8});
    blob.DataOffset(ifd0, 0x0201, thumbA);
    blob.Longs(ifd0, 0x0202, {30});
    blob.DataOffset(ifd0, 0x0201, thumbB);
    blob.Longs(ifd0, 0x0202, {50});
    blob.Pointer(ifd0, 0x8769, photoA);
    blob.Pointer(ifd0, 0x8769, photoB);
    for (int photo : {photoA, photoB}) {
        blob.Bytes(photo, 0x927C, 7, MakerNoteBytes());
        blob.Bytes(photo, 0x927C, 7, {1, 2, 3, 4, 5});
        blob.Pointer(photo, 0xA005, interop);
        blob.Shorts(photo, 0xA001, {uint16_t(photo)});
    }
    blob.Ascii(interop, 0x1000, "format");
    SExifImage image = Record<SExifImage>(Parse(blob.Build()));

    EXPECT_EQ(ValueText(image.make), std::string("Second maker\0", 13));
    EXPECT_EQ(image.orientation.value[0], 8u);
    EXPECT_EQ(BlockBytes(image.thumbnail.block), Thumbnail(50));
    SExifPhoto photo = Record<SExifPhoto>(image.photo);
    EXPECT_EQ(photo.colorSpace.value[0], uint16_t(photoB));
    EXPECT_EQ(photo.next, 0u);
    SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
    EXPECT_EQ(BlockBytes(note.data.block), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifValuesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BigEndian" : "LittleEndian";
                         });

} // namespace
} // namespace gwqvx::testing
