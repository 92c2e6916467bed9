// Directory pointers and the chains they lead to, in both byte orders: a
// pointer is followed whatever its count, a second directory chained after
// an Exif, GPS or interoperability directory gives a second record, and a
// directory cut short by the end of the data ends its chain.
#include "exif_fixture.h"

namespace gwqvx::testing {
namespace {

class ExifSubDirectoryTest : public ExifTest, public ::testing::WithParamInterface<bool> {};

// Every pointer of count 0: Exif and GPS in IFD0, interoperability and a
// maker note of type LONG in the Exif directory, the generic directory in
// the maker note's.
TEST_P(ExifSubDirectoryTest, PointersOfCountZeroAreFollowed) {
    CExifBlob blob(GetParam());
    const int ifd0 = blob.Directory();
    const int photo = blob.Directory();
    const int gps = blob.Directory();
    const int interop = blob.Directory();
    const int note = blob.Directory();
    const int generic = blob.Directory();
    blob.Pointer(ifd0, 0x8769, photo, 4, 0);
    blob.Pointer(ifd0, 0x8825, gps, 4, 0);
    blob.Rationals(photo, 0x829A, {{1, 30}});
    blob.Pointer(photo, 0xA005, interop, 4, 0);
    blob.Pointer(photo, 0x927C, note, 4, 0);
    blob.Ascii(gps, 0x0001, "S");
    blob.Ascii(interop, 0x0001, "R98");
    blob.Shorts(note, 0x0001, {3});
    blob.Pointer(note, 0x03E9, generic, 4, 0);
    blob.Shorts(generic, 0x0020, {77});

    SExifImage image = Record<SExifImage>(Parse(blob.Build()));
    SExifPhoto photoRecord = Record<SExifPhoto>(image.photo);
    EXPECT_EQ(photoRecord.exposureTime.value[0].denominator, 30u);
    EXPECT_EQ(Record<SExifGps>(image.gps).latitudeRef.value[0], 'S');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                  Record<SExifInterop>(photoRecord.interop).interoperabilityIndex.value)),
              "R98");
    SExifMakerNote noteRecord = Record<SExifMakerNote>(photoRecord.makerNote);
    EXPECT_EQ(noteRecord.tag1.value[0], 3u);
    ASSERT_EQ(noteRecord.entryCount, 1u);
    std::vector<uint8_t> entries = BlockBytes(noteRecord.entries);
    ASSERT_EQ(entries.size(), sizeof(SExifTagEntry));
    SExifTagEntry entry;
    std::memcpy(&entry, entries.data(), sizeof entry);
    EXPECT_EQ(entry.tag, 0x20u);
}

// Each sub-directory chains to a second one, whose record is the first's
// successor.
TEST_P(ExifSubDirectoryTest, ASecondDirectoryOfTheChainGivesASecondRecord) {
    CExifBlob blob(GetParam());
    const int ifd0 = blob.Directory();
    const int photo[2] = {blob.Directory(), blob.Directory()};
    const int gps[2] = {blob.Directory(), blob.Directory()};
    const int interop[2] = {blob.Directory(), blob.Directory()};
    blob.Pointer(ifd0, 0x8769, photo[0]);
    blob.Pointer(ifd0, 0x8825, gps[0]);
    blob.Pointer(photo[0], 0xA005, interop[0]);
    for (int i = 0; i < 2; ++i) {
        blob.Rationals(photo[i], 0x829A, {{1, uint32_t(10 + i)}});
        blob.Bytes(gps[i], 0x0001, 2, {uint8_t('A' + i), 0});
        blob.Shorts(interop[i], 0x1001, {uint16_t(100 + i)});
    }
    blob.Next(photo[0], photo[1]);
    blob.Next(gps[0], gps[1]);
    blob.Next(interop[0], interop[1]);

    SExifImage image = Record<SExifImage>(Parse(blob.Build()));
    SExifPhoto firstPhoto = Record<SExifPhoto>(image.photo);
    SExifPhoto secondPhoto = Record<SExifPhoto>(firstPhoto.next);
    EXPECT_EQ(firstPhoto.exposureTime.value[0].denominator, 10u);
    EXPECT_EQ(secondPhoto.exposureTime.value[0].denominator, 11u);
    EXPECT_EQ(secondPhoto.next, 0u);
    EXPECT_EQ(secondPhoto.interop, 0u);
    SExifGps firstGps = Record<SExifGps>(image.gps);
    SExifGps secondGps = Record<SExifGps>(firstGps.next);
    EXPECT_EQ(firstGps.latitudeRef.value[0], 'A');
    EXPECT_EQ(secondGps.latitudeRef.value[0], 'B');
    EXPECT_EQ(secondGps.next, 0u);
    SExifInterop firstInterop = Record<SExifInterop>(firstPhoto.interop);
    SExifInterop secondInterop = Record<SExifInterop>(firstInterop.next);
    EXPECT_EQ(firstInterop.relatedImageWidth.value[0], 100u);
    EXPECT_EQ(secondInterop.relatedImageWidth.value[0], 101u);
    EXPECT_EQ(secondInterop.next, 0u);
}

// IFD1 declares three entries, and the data ends after two of them and
// four bytes that hold the offset of another directory, as a next link
// would after two entries. The two entries are kept and the chain ends
// there: IFD1's link lies past the end.
TEST_P(ExifSubDirectoryTest, ACutDirectoryEndsItsChainThoughALinkSeemsToFollow) {
    const bool bigEndian = GetParam();
    CExifBlob blob(bigEndian);
    const int ifd0 = blob.Directory();
    const int decoy = blob.Directory();
    const int ifd1 = blob.Directory();
    blob.Shorts(ifd0, 0x0112, {1});
    blob.Next(ifd0, ifd1);
    blob.Shorts(decoy, 0x0112, {7});
    blob.Shorts(ifd1, 0x0112, {5});
    blob.Shorts(ifd1, 0x0128, {2});
    blob.Shorts(ifd1, 0x0103, {6});
    std::vector<uint8_t> field = blob.Build();
    const size_t afterTwo = 6 + blob.DirectoryOffset(ifd1) + 2 + 2 * 12;
    const uint32_t link = blob.DirectoryOffset(decoy);
    field.resize(afterTwo + 4);
    for (int i = 0; i < 4; ++i) {
        field[afterTwo + size_t(i)] = uint8_t(link >> (bigEndian ? 24 - 8 * i : 8 * i));
    }

    SExifImage image = Record<SExifImage>(Parse(field));
    EXPECT_EQ(image.orientation.value[0], 1u);
    SExifImage second = Record<SExifImage>(image.next);
    EXPECT_EQ(second.orientation.value[0], 5u) << "IFD1, not the directory the bytes name";
    EXPECT_EQ(second.resolutionUnit.value[0], 2u);
    EXPECT_EQ(second.compression.present, 0u);
    EXPECT_EQ(second.next, 0u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifSubDirectoryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BigEndian" : "LittleEndian";
                         });

} // namespace
} // namespace gwqvx::testing
