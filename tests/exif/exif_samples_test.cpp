// The parser on EXIF blocks taken from real camera files, against the values
// an independent EXIF reader reports for them, and on hostile blocks made
// by the test support, which must give an answer quickly without reading
// outside the field or leaking.
#include <algorithm>
#include <functional>

#include "exif_fixture.h"
#include "support/work_bound.h"
#include "support/exif_hostile.h"
#include "support/exif_samples.h"

namespace gwqvx::testing {
namespace {

using ExifSampleTest = ExifTest;

// Cuts the value at its first NUL, because ValueText keeps the terminator and whatever follows it
// within the count: the four bytes of "One\0" compare equal to "One". Without a NUL, find gives
// npos and the whole text is returned.
std::string Text(const SExifValue& value) {
    std::string text = ValueText(value);
    return text.substr(0, text.find('\0'));
}

// Takes the parser fixture and adds one entry of kRealExifSamples as the parameter, so each camera
// file runs and fails as a test of its own.
class ExifRealSampleTest : public ExifSampleTest,
                           public ::testing::WithParamInterface<SRealExifSample> {};

TEST_P(ExifRealSampleTest, GivesTheValuesTheCameraWrote) {
    std::vector<uint8_t> field = ReadExifSample(GetParam().file);
    ASSERT_FALSE(field.empty());
    ExpectCameraValues(Parse(field), GetParam(), field);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ExifRealSampleTest, ::testing::ValuesIn(kRealExifSamples),
                         [](const ::testing::TestParamInfo<SRealExifSample>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once in the suite, so a file name cannot be used as
                             // it stands.
                             return SampleTestName(info.param.file);
                         });

// The folder holds exactly the listed samples: none can go missing, or
// come without the values to check it against, unnoticed.
TEST(ExifSampleFolder, HoldsEveryListedSampleAndNoOther) {
    std::vector<std::string> listed;
    for (const SRealExifSample& sample : kRealExifSamples) {
        listed.push_back(sample.file);
    }
    // The vectors are compared element by element, so the table may be in any order, but
    // ExifSampleFileNames() has to return its names in ascending order. A sample listed twice
    // makes the lengths differ and fails too.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(ExifSampleFileNames(), listed);
}

// A camera that stores its GPS pointer with count 0, its value field the
// offset of the Exif directory: the pointer is followed all the same, and
// that directory read as GPS gives a record with every slot absent.
TEST_F(ExifSampleTest, AGpsPointerOfCountZeroIsFollowed) {
    SExifImage ifd0 = Record<SExifImage>(Parse(ReadExifSample("gran-turismo5-gps.exif")));
    ASSERT_NE(ifd0.gps, 0u);
    const std::vector<uint8_t> gps = BlockBytes(ifd0.gps);
    // Comparing the whole block checks its size as well as its bytes, and covers the next link
    // along with the slots.
    EXPECT_EQ(gps, std::vector<uint8_t>(sizeof(SExifGps), 0)) << "every slot absent";
    // The same directory is reached twice, as GPS and as Exif; reading it as the one must not keep
    // it from being read as the other.
    EXPECT_NE(ifd0.photo, 0u);
}

// The maker note of a real camera is kept whole, in its raw form.
TEST_F(ExifSampleTest, RealMakerNoteIsKeptRaw) {
    SExifImage ifd0 = Record<SExifImage>(Parse(ReadExifSample("canon-powershot-sd300.exif")));
    SExifPhoto photo = Record<SExifPhoto>(ifd0.photo);
    SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
    // The note is read as a directory as well as being copied, so a tag slot is filled beside the
    // 1176 raw bytes.
    EXPECT_EQ(note.tag1.present, 1u);
    EXPECT_EQ(note.data.count, 1176u);
    EXPECT_NE(photo.interop, 0u);
}

// One row of the table below: the name selects the field to parse, and the check then looks at the
// tree it gave.
struct SHostileSample {
    const char* name; // of the field in HostileExifFields()
    // Receives the parser's result, where 0 means that no record was made. It returns void because
    // the ASSERT macros need that; a failed one leaves the check only, not the test that called
    // it.
    std::function<void(uint32_t head)> check;
};

// Compares a slot over its full size, NULs included, where Text would stop at the first one and
// miss stray bytes behind it.
std::string Fixed(const uint8_t* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// The check of a blob whose IFD0 must give this Make and Orientation.
std::function<void(uint32_t)> MakeAndOrientation(const char* make, uint16_t orientation) {
    // The check runs long after this function has returned, so it captures by value. Only the
    // pointer to the make is copied, which therefore has to outlive the table, as a string literal
    // does.
    return [=](uint32_t head) {
        SExifImage image = Record<SExifImage>(head);
        EXPECT_EQ(Text(image.make), make);
        EXPECT_EQ(image.orientation.value[0], orientation);
    };
}

const SHostileSample kHostileSamples[] = {
    {"bad-preamble", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"ifd0-zero", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"tiny", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"ifd0-past-end", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"mm-wrong-42", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"mm-magic-le", MakeAndOrientation("LE", 3)},
    {"ii-wrong-42", MakeAndOrientation("II", 8)},
    {"next-self",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.orientation.value[0], 6u);
         // The link back to the directory itself is dropped, so walking the records ends.
         EXPECT_EQ(image.next, 0u);
     }},
    {"chain-cycle",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(Text(image.make), "One");
         SExifImage second = Record<SExifImage>(image.next);
         EXPECT_EQ(second.orientation.value[0], 6u);
         EXPECT_EQ(second.next, 0u);
     }},
    {"subifd-cycles",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         SExifPhoto photo = Record<SExifPhoto>(image.photo);
         EXPECT_EQ(photo.exposureTime.value[0].denominator, 250u);
         EXPECT_EQ(photo.next, 0u);
         SExifGps gps = Record<SExifGps>(image.gps);
         EXPECT_EQ(gps.latitudeRef.value[0], 'N');
         // A directory already read as an image is read once more as GPS, so a second GPS record
         // is expected before the chain stops.
         EXPECT_EQ(Record<SExifGps>(gps.next).next, 0u); // IFD0 read as GPS, then the end
     }},
    {"huge-counts",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.make.present, 0u);
         EXPECT_EQ(image.stripOffsets.present, 0u);
         EXPECT_EQ(image.stripByteCounts.present, 0u);
         EXPECT_EQ(image.transferFunction.present, 0u);
         // The tags with impossible counts are left absent, and the others in the directory are
         // still read.
         EXPECT_EQ(image.orientation.value[0], 3u);
         EXPECT_EQ(image.xResolution.value[0].numerator, 72u);
         EXPECT_EQ(image.xResolution.value[0].denominator, 1u);
     }},
    {"value-offsets",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.model.present, 0u);
         EXPECT_EQ(image.software.present, 0u);
         EXPECT_EQ(image.dateTime.present, 0u);
         EXPECT_EQ(image.yResolution.present, 0u);
         EXPECT_EQ(image.photo, 0u);
         EXPECT_EQ(image.gps, 0u);
         EXPECT_EQ(image.orientation.value[0], 8u);
     }},
    {"truncated-entries",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(Text(image.make), "Ab");
         EXPECT_EQ(image.orientation.value[0], 5u);
         EXPECT_EQ(image.model.present, 0u);
     }},
    {"thumbnail-bounds",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.thumbnail.block, 0u);
         // With no block made, this member keeps the offset from the file. 0xFFFFFFF0 is close to
         // the 32-bit limit: adding a length of 0x10 would wrap to 0 and seem to lie inside the
         // field.
         EXPECT_EQ(image.thumbnail.countOrOffset, 0xFFFFFFF0u);
         SExifImage second = Record<SExifImage>(image.next);
         EXPECT_EQ(second.compression.value[0], 6u);
         EXPECT_EQ(second.thumbnail.block, 0u);
         EXPECT_EQ(second.thumbnail.countOrOffset, 0x50u);
     }},
    {"zero-entry-ifd0",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         // A directory without entries cannot supply an orientation, so the head is the record of
         // a later directory and the empty one leaves none.
         EXPECT_EQ(image.orientation.value[0], 6u);
         EXPECT_EQ(image.next, 0u);
         // Here a block exists, so the member holds its byte count, not an offset.
         EXPECT_EQ(image.thumbnail.countOrOffset, 12u);
         std::vector<uint8_t> thumbnail = BlockBytes(image.thumbnail.block);
         ASSERT_EQ(thumbnail.size(), 12u);
         EXPECT_EQ(thumbnail[0], 0xFF);
         EXPECT_EQ(thumbnail[11], 0xD9);
     }},
    {"duplicate-tags", MakeAndOrientation("Two", 8)},
    {"type-mismatch-mm",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.orientation.present, 1u);
         // The 16-bit reader takes the first two bytes of the value field. In big-endian order a
         // LONG of 6 is 00 00 00 06, which gives 0, yet the slot still counts as present.
         EXPECT_EQ(image.orientation.value[0], 0u);
         EXPECT_EQ(image.imageWidth.value[0], 640u);
         EXPECT_EQ(image.imageLength.value[0], 480u);
         EXPECT_EQ(Text(image.make), "Abc");
         EXPECT_EQ(image.xResolution.value[0].numerator, 300u);
         EXPECT_EQ(image.xResolution.value[0].denominator, 1u);
     }},
    {"makernote-ifd",
     [](uint32_t head) {
         SExifPhoto photo = Record<SExifPhoto>(Record<SExifImage>(head).photo);
         SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
         EXPECT_EQ(note.tag1.value[0], 7u);
         // ValueText, not Text, so the length is checked too: a sixth byte, even a NUL, would
         // fail.
         EXPECT_EQ(ValueText(note.tag2), "HELLO");
         EXPECT_EQ(ValueText(note.data), "abc");
         ASSERT_EQ(note.entryCount, 2u);
         std::vector<uint8_t> bytes = BlockBytes(note.entries);
         // The block has room for four entries though only two are in use, so a reader must go by
         // entryCount and not by the block's size.
         ASSERT_EQ(bytes.size(), 4 * sizeof(SExifTagEntry));
         SExifTagEntry entries[2];
         std::memcpy(entries, bytes.data(), sizeof entries);
         EXPECT_EQ(entries[0].tag, 0x10u);
         EXPECT_EQ(BlockBytes(entries[0].block), (std::vector<uint8_t>{1, 2, 2, 2}));
         EXPECT_EQ(entries[1].tag, 0x12u);
         EXPECT_EQ(entries[1].type, 2u);
         EXPECT_EQ(entries[1].size, 4u);
     }},
    {"capacity-cuts",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(ValueText(image.model), "Model");
         // The date has 19 characters and a NUL fills the slot's twentieth byte; the explicit
         // length keeps that NUL in the expected string.
         EXPECT_EQ(Fixed(image.dateTime.value, 20), std::string("2001:02:03 04:05:06\0", 20));
         EXPECT_EQ(image.bitsPerSample.value[2], 8u);
         // The slot holds three values, and a fourth must not spill into the padding behind them.
         EXPECT_EQ(image.bitsPerSample.padding, 0u);
         EXPECT_EQ(image.xResolution.present, 0u);
         SExifPhoto photo = Record<SExifPhoto>(image.photo);
         // A slot of four bytes is filled from the value field itself, whatever the count, so
         // these bytes are that field as it stands and not data found at an offset.
         EXPECT_EQ(Fixed(photo.exifVersion.value, 4), std::string("\xA8\0\0\0", 4));
         EXPECT_EQ(photo.subjectLocation.value[0], 0x4Du);
         EXPECT_EQ(photo.subjectLocation.value[1], 0u);
         SExifGps gps = Record<SExifGps>(image.gps);
         EXPECT_EQ(Fixed(gps.latitudeRef.value, 2), std::string("\xDA\0", 2));
         EXPECT_EQ(gps.latitude.value[2].numerator, 3u);
     }},
    {"makernote-next-self",
     [](uint32_t head) {
         SExifPhoto photo = Record<SExifPhoto>(Record<SExifImage>(head).photo);
         SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
         EXPECT_EQ(note.tag1.present, 1u);
         EXPECT_EQ(note.tag1.value[0], 9u);
     }},
    {"long-chain",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.imageWidth.value[0], 0u);
         SExifImage last = Record<SExifImage>(image.next);
         // The record after the head is already the last one, so the chain leaves two records
         // however many directories it links.
         EXPECT_EQ(last.imageWidth.value[0], 999u);
         EXPECT_EQ(last.next, 0u);
     }},
};

class ExifHostileSampleTest : public ExifSampleTest,
                              public ::testing::WithParamInterface<SHostileSample> {};

TEST_P(ExifHostileSampleTest, AnswersQuicklyAndSafely) {
    std::vector<uint8_t> field = HostileExifField(GetParam().name);
    ASSERT_FALSE(field.empty());
    // Made after the field is built, and read before the check runs, so that only the parse is
    // measured. Counting allocations and bytes, not time, gives the same verdict on a slow
    // machine; the peak allowed is 16 << 20, or 16777216 bytes.
    gwqvx::testing::CWorkBound work;
    uint32_t head = Parse(field);
    EXPECT_LT(work.Allocations(), 20000u);
    EXPECT_LT(work.PeakBytes(), uint64_t(16) << 20);
    GetParam().check(head);
}

INSTANTIATE_TEST_SUITE_P(Blobs, ExifHostileSampleTest, ::testing::ValuesIn(kHostileSamples),
                         [](const ::testing::TestParamInfo<SHostileSample>& info) {
                             return SampleTestName(info.param.name);
                         });

// Every hostile field the support makes is checked above.
TEST(ExifHostileFields, EveryOneIsChecked) {
    for (const SHostileExif& hostile : HostileExifFields()) {
        bool listed = std::any_of(std::begin(kHostileSamples), std::end(kHostileSamples),
                                  [&](const SHostileSample& s) { return hostile.name == s.name; });
        // EXPECT lets the loop go on, so one run names every field that has no row.
        EXPECT_TRUE(listed) << hostile.name;
    }
}

} // namespace
} // namespace gwqvx::testing
