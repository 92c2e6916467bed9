// The parser on EXIF blocks taken from real camera files, against the values
// an independent EXIF reader reports for them, and on hand-made hostile
// blocks, which must give an answer quickly without reading outside the
// field or leaking.
#include <algorithm>
#include <chrono>
#include <functional>

#include "exif_fixture.h"
#include "support/exif_samples.h"

namespace gwqvx::testing {
namespace {

class ExifSampleTest : public ExifTest {
protected:
    void SetUp() override {
        ExifTest::SetUp();
        if (!ExifSamplesPresent()) {
            GTEST_SKIP() << "EXIF samples not found at " GWQVX_EXIF_SAMPLES_DIR;
        }
    }
};

std::string Text(const SExifValue& value) {
    std::string text = ValueText(value);
    return text.substr(0, text.find('\0'));
}

class ExifRealSampleTest : public ExifSampleTest,
                           public ::testing::WithParamInterface<SRealExifSample> {};

TEST_P(ExifRealSampleTest, GivesTheValuesTheCameraWrote) {
    std::vector<uint8_t> field = ReadExifSample(GetParam().file);
    ASSERT_FALSE(field.empty());
    ExpectCameraValues(Parse(field), GetParam(), field);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ExifRealSampleTest, ::testing::ValuesIn(kRealExifSamples),
                         [](const ::testing::TestParamInfo<SRealExifSample>& info) {
                             return SampleTestName(info.param.file);
                         });

// The maker note of a real camera is kept whole, in its raw form.
TEST_F(ExifSampleTest, RealMakerNoteIsKeptRaw) {
    SExifImage ifd0 = Record<SExifImage>(Parse(ReadExifSample("canon-powershot-sd300.exif")));
    SExifPhoto photo = Record<SExifPhoto>(ifd0.photo);
    SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
    EXPECT_EQ(note.tag1.present, 1u);
    EXPECT_EQ(note.data.count, 1176u);
    EXPECT_NE(photo.interop, 0u);
}

struct SHostileSample {
    const char* file;
    std::function<void(uint32_t head)> check;
};

std::string Fixed(const uint8_t* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// The check of a blob whose IFD0 must give this Make and Orientation.
std::function<void(uint32_t)> MakeAndOrientation(const char* make, uint16_t orientation) {
    return [=](uint32_t head) {
        SExifImage image = Record<SExifImage>(head);
        EXPECT_EQ(Text(image.make), make);
        EXPECT_EQ(image.orientation.value[0], orientation);
    };
}

const SHostileSample kHostileSamples[] = {
    {"hostile-bad-preamble.exif", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"hostile-ifd0-zero.exif", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"hostile-tiny.exif", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"hostile-ifd0-past-end.exif", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"hostile-mm-wrong-42.exif", [](uint32_t head) { EXPECT_EQ(head, 0u); }},
    {"hostile-mm-magic-le.exif", MakeAndOrientation("LE", 3)},
    {"hostile-ii-wrong-42.exif", MakeAndOrientation("II", 8)},
    {"hostile-next-self.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.orientation.value[0], 6u);
         EXPECT_EQ(image.next, 0u);
     }},
    {"hostile-chain-cycle.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(Text(image.make), "One");
         SExifImage second = Record<SExifImage>(image.next);
         EXPECT_EQ(second.orientation.value[0], 6u);
         EXPECT_EQ(second.next, 0u);
     }},
    {"hostile-subifd-cycles.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         SExifPhoto photo = Record<SExifPhoto>(image.photo);
         EXPECT_EQ(photo.exposureTime.value[0].denominator, 250u);
         EXPECT_EQ(photo.next, 0u);
         SExifGps gps = Record<SExifGps>(image.gps);
         EXPECT_EQ(gps.latitudeRef.value[0], 'N');
         EXPECT_EQ(Record<SExifGps>(gps.next).next, 0u); // IFD0 read as GPS, then the end
     }},
    {"hostile-huge-counts.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.make.present, 0u);
         EXPECT_EQ(image.stripOffsets.present, 0u);
         EXPECT_EQ(image.stripByteCounts.present, 0u);
         EXPECT_EQ(image.transferFunction.present, 0u);
         EXPECT_EQ(image.orientation.value[0], 3u);
         EXPECT_EQ(image.xResolution.value[0].numerator, 72u);
         EXPECT_EQ(image.xResolution.value[0].denominator, 1u);
     }},
    {"hostile-value-offsets.exif",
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
    {"hostile-truncated-entries.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(Text(image.make), "Ab");
         EXPECT_EQ(image.orientation.value[0], 5u);
         EXPECT_EQ(image.model.present, 0u);
     }},
    {"hostile-thumbnail-bounds.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.thumbnail.block, 0u);
         EXPECT_EQ(image.thumbnail.countOrOffset, 0xFFFFFFF0u);
         SExifImage second = Record<SExifImage>(image.next);
         EXPECT_EQ(second.compression.value[0], 6u);
         EXPECT_EQ(second.thumbnail.block, 0u);
         EXPECT_EQ(second.thumbnail.countOrOffset, 0x50u);
     }},
    {"hostile-zero-entry-ifd0.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.orientation.value[0], 6u);
         EXPECT_EQ(image.next, 0u);
         EXPECT_EQ(image.thumbnail.countOrOffset, 12u);
         std::vector<uint8_t> thumbnail = BlockBytes(image.thumbnail.block);
         ASSERT_EQ(thumbnail.size(), 12u);
         EXPECT_EQ(thumbnail[0], 0xFF);
         EXPECT_EQ(thumbnail[11], 0xD9);
     }},
    {"hostile-duplicate-tags.exif", MakeAndOrientation("Two", 8)},
    {"hostile-type-mismatch-mm.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.orientation.present, 1u);
         EXPECT_EQ(image.orientation.value[0], 0u);
         EXPECT_EQ(image.imageWidth.value[0], 640u);
         EXPECT_EQ(image.imageLength.value[0], 480u);
         EXPECT_EQ(Text(image.make), "Abc");
         EXPECT_EQ(image.xResolution.value[0].numerator, 300u);
         EXPECT_EQ(image.xResolution.value[0].denominator, 1u);
     }},
    {"hostile-makernote-ifd.exif",
     [](uint32_t head) {
         SExifPhoto photo = Record<SExifPhoto>(Record<SExifImage>(head).photo);
         SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
         EXPECT_EQ(note.tag1.value[0], 7u);
         EXPECT_EQ(ValueText(note.tag2), "HELLO");
         EXPECT_EQ(ValueText(note.data), "abc");
         ASSERT_EQ(note.entryCount, 2u);
         std::vector<uint8_t> bytes = BlockBytes(note.entries);
         ASSERT_EQ(bytes.size(), 4 * sizeof(SExifTagEntry));
         SExifTagEntry entries[2];
         std::memcpy(entries, bytes.data(), sizeof entries);
         EXPECT_EQ(entries[0].tag, 0x10u);
         EXPECT_EQ(BlockBytes(entries[0].block), (std::vector<uint8_t>{1, 2, 2, 2}));
         EXPECT_EQ(entries[1].tag, 0x12u);
         EXPECT_EQ(entries[1].type, 2u);
         EXPECT_EQ(entries[1].size, 4u);
     }},
    {"hostile-capacity-cuts.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(ValueText(image.model), "Model");
         EXPECT_EQ(Fixed(image.dateTime.value, 20), std::string("2001:02:03 04:05:06\0", 20));
         EXPECT_EQ(image.bitsPerSample.value[2], 8u);
         EXPECT_EQ(image.bitsPerSample.padding, 0u);
         EXPECT_EQ(image.xResolution.present, 0u);
         SExifPhoto photo = Record<SExifPhoto>(image.photo);
         EXPECT_EQ(Fixed(photo.exifVersion.value, 4), std::string("\xA8\0\0\0", 4));
         EXPECT_EQ(photo.subjectLocation.value[0], 0x4Du);
         EXPECT_EQ(photo.subjectLocation.value[1], 0u);
         SExifGps gps = Record<SExifGps>(image.gps);
         EXPECT_EQ(Fixed(gps.latitudeRef.value, 2), std::string("\xDA\0", 2));
         EXPECT_EQ(gps.latitude.value[2].numerator, 3u);
     }},
    {"hostile-makernote-next-self.exif",
     [](uint32_t head) {
         SExifPhoto photo = Record<SExifPhoto>(Record<SExifImage>(head).photo);
         SExifMakerNote note = Record<SExifMakerNote>(photo.makerNote);
         EXPECT_EQ(note.tag1.present, 1u);
         EXPECT_EQ(note.tag1.value[0], 9u);
     }},
    {"hostile-long-chain.exif",
     [](uint32_t head) {
         SExifImage image = Record<SExifImage>(head);
         EXPECT_EQ(image.imageWidth.value[0], 0u);
         SExifImage last = Record<SExifImage>(image.next);
         EXPECT_EQ(last.imageWidth.value[0], 999u);
         EXPECT_EQ(last.next, 0u);
     }},
};

class ExifHostileSampleTest : public ExifSampleTest,
                              public ::testing::WithParamInterface<SHostileSample> {};

TEST_P(ExifHostileSampleTest, AnswersQuicklyAndSafely) {
    std::vector<uint8_t> field = ReadExifSample(GetParam().file);
    ASSERT_FALSE(field.empty());
    auto start = std::chrono::steady_clock::now();
    uint32_t head = Parse(field);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    GetParam().check(head);
}

INSTANTIATE_TEST_SUITE_P(Blobs, ExifHostileSampleTest, ::testing::ValuesIn(kHostileSamples),
                         [](const ::testing::TestParamInfo<SHostileSample>& info) {
                             return SampleTestName(info.param.file, 8);
                         });

// Every hostile blob in the folder is listed above.
TEST_F(ExifSampleTest, EveryHostileBlobIsChecked) {
    for (const std::string& name : HostileExifSampleNames()) {
        bool listed = std::any_of(std::begin(kHostileSamples), std::end(kHostileSamples),
                                  [&](const SHostileSample& s) { return name == s.file; });
        EXPECT_TRUE(listed) << name;
    }
}

} // namespace
} // namespace gwqvx::testing
