// The parser on EXIF blocks taken from real camera files, against the values
// an independent EXIF reader reports for them, and on hand-made hostile
// blocks, which must give an answer quickly without reading outside the
// field or leaking.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "exif_fixture.h"

namespace gwqvx::testing {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadSample(const std::string& name) {
    std::ifstream in(fs::path(GWQVX_EXIF_SAMPLES_DIR) / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ExifSampleTest : public ExifTest {
protected:
    void SetUp() override {
        ExifTest::SetUp();
        if (!fs::is_directory(GWQVX_EXIF_SAMPLES_DIR)) {
            GTEST_SKIP() << "EXIF samples not found at " GWQVX_EXIF_SAMPLES_DIR;
        }
    }
};

std::string Text(const SExifValue& value) {
    std::string text = ValueText(value);
    return text.substr(0, text.find('\0'));
}

// Values read from each block by an independent EXIF reader. A null text, a
// zero orientation, a 0/0 rational or a zero thumbnail length: not in the
// block.
struct SRealSample {
    const char* file;
    const char* make;
    const char* model;
    const char* dateTime;
    uint16_t orientation;
    uint32_t exposureTime[2];
    uint32_t fNumber[2];
    const char* latitudeRef;
    uint32_t latitude[6];
    uint32_t thumbnailOffset;
    uint32_t thumbnailLength;
};

const SRealSample kRealSamples[] = {
    {"apple-iphone13promax-heic.exif",
     "Apple",
     "iPhone 13 Pro Max",
     "2022:02:16 12:55:41",
     6,
     {1, 60},
     {3, 2},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     0,
     0},
    {"apple-iphone6.exif",
     "Apple",
     "iPhone 6",
     "2015:04:10 20:12:23",
     1,
     {1, 40},
     {11, 5},
     "N",
     {40, 1, 26, 1, 4910, 100},
     2006,
     15812},
    {"canon-ixus40.exif",
     "Canon",
     "Canon DIGITAL IXUS 40",
     "2007:09:03 16:03:45",
     0,
     {1, 500},
     {28, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     0,
     0},
    {"canon-powershot-g1x-mk2.exif",
     "Canon",
     "Canon PowerShot G1 X Mark II",
     "2013:12:17 14:04:24",
     1,
     {1, 50},
     {56, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     12788,
     7625},
    {"canon-powershot-sd300.exif",
     "Canon",
     "Canon PowerShot SD300",
     "2007:11:29 16:16:21",
     1,
     {1, 6},
     {28, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     5108,
     5922},
    {"canon-powershot-sx60hs.exif",
     "Canon",
     "Canon PowerShot SX60 HS",
     "2015:02:26 04:20:03",
     6,
     {1, 60},
     {28, 5},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     6654,
     10151},
    {"casio-ex-100.exif",
     "CASIO COMPUTER CO.,LTD.",
     "EX-100     ",
     "2014:03:24 17:18:28",
     1,
     {1, 40},
     {35, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     13122,
     8008},
    {"casio-ex-m2.exif",
     "CASIO COMPUTER CO.,LTD.",
     "EX-M2  ",
     "2002:04:21 00:30:33",
     1,
     {1, 40},
     {32, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     33282,
     8234},
    {"casio-ex-z750.exif",
     "CASIO COMPUTER CO.,LTD ",
     "EX-Z750",
     "2005:07:19 18:25:29",
     1,
     {1, 250},
     {40, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     32694,
     8724},
    {"gran-turismo5-gps.exif",
     "Polyphony Digital Inc.",
     "Gran Turismo 5",
     "2012:06:23 08:24:05",
     1,
     {1, 59},
     {450, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     836,
     5168},
    {"hmd-nokia-8.3-5g-heif.exif",
     nullptr,
     nullptr,
     "2022:02:03 14:44:07",
     1,
     {2, 10000},
     {18900, 10000},
     "N",
     {40, 1, 47, 1, 192667920, 10000000},
     0,
     0},
    {"hmd-nokia-8.3-5g.exif",
     "HMD Global",
     "Nokia 8.3 5G",
     nullptr,
     1,
     {541, 1000000},
     {220, 100},
     "N",
     {60, 1, 8, 1, 4814, 100},
     0,
     0},
    {"jolla-phone.exif",
     "Jolla",
     "Jolla",
     "2014:09:21 16:00:56",
     1,
     {1, 25},
     {12, 5},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     0,
     0},
    {"olympus-e-p3.exif",
     "OLYMPUS IMAGING CORP.  ",
     "E-P3            ",
     "2014:08:23 13:05:43",
     1,
     {1, 30},
     {36, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     13588,
     7361},
    {"olympus-mju-1020.exif",
     "OLYMPUS IMAGING CORP.  ",
     "u1020,S1020     ",
     "2015:09:08 11:02:17",
     1,
     {1, 250},
     {35, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     8980,
     5309},
    {"olympus-stylus1.exif",
     "OLYMPUS IMAGING CORP.  ",
     "STYLUS1         ",
     "2013:11:12 13:54:29",
     1,
     {1, 25},
     {28, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     16628,
     7492},
    {"panasonic-dmc-l10.exif",
     "Panasonic",
     "DMC-L10",
     "2007:09:15 13:15:57",
     1,
     {10, 2000},
     {100, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     8692,
     8804},
    {"reconyx-hc500.exif",
     nullptr,
     nullptr,
     nullptr,
     0,
     {148, 8160},
     {0, 0},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     0,
     0},
    {"ricoh-gr.exif",
     "PENTAX RICOH IMAGING",
     "GR",
     "2013:04:08 15:16:01",
     1,
     {10, 5000},
     {280, 100},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     34420,
     5159},
    {"samsung-sm-g930f.exif",
     "samsung",
     "SM-G930F",
     "2016:09:12 10:05:31",
     1,
     {0, 0},
     {0, 0},
     "N",
     {51, 1, 1, 1, 3000, 100},
     0,
     0},
    {"sony-dsc-rx1r.exif",
     "SONY",
     "DSC-RX1R",
     "2013:04:13 10:22:18",
     1,
     {1, 125},
     {80, 10},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     26830,
     13127},
    {"xiaomi-mi9t.exif",
     "Xiaomi",
     "Mi 9T",
     "2022:07:16 16:27:30",
     6,
     {1, 33},
     {175, 100},
     nullptr,
     {0, 0, 0, 0, 0, 0},
     3584,
     12755},
};

void ExpectText(const SExifValue& value, const char* expected) {
    if (expected) {
        EXPECT_EQ(Text(value), expected);
    } else {
        EXPECT_EQ(value.present, 0u);
    }
}

void ExpectRational(const SExifRationals1& slot, const uint32_t (&expected)[2]) {
    EXPECT_EQ(slot.present, expected[1] != 0 ? 1u : 0u);
    EXPECT_EQ(slot.value[0].numerator, expected[0]);
    EXPECT_EQ(slot.value[0].denominator, expected[1]);
}

class ExifRealSampleTest : public ExifSampleTest,
                           public ::testing::WithParamInterface<SRealSample> {};

TEST_P(ExifRealSampleTest, GivesTheValuesTheCameraWrote) {
    const SRealSample& sample = GetParam();
    std::vector<uint8_t> field = ReadSample(sample.file);
    ASSERT_FALSE(field.empty());
    SExifImage ifd0 = Record<SExifImage>(Parse(field));

    ExpectText(ifd0.make, sample.make);
    ExpectText(ifd0.model, sample.model);
    if (sample.dateTime) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ifd0.dateTime.value), 20),
                  std::string(sample.dateTime) + '\0');
    } else {
        EXPECT_EQ(ifd0.dateTime.present, 0u);
    }
    EXPECT_EQ(ifd0.orientation.present, sample.orientation != 0 ? 1u : 0u);
    EXPECT_EQ(ifd0.orientation.value[0], sample.orientation);

    SExifPhoto photo = Record<SExifPhoto>(ifd0.photo);
    ExpectRational(photo.exposureTime, sample.exposureTime);
    ExpectRational(photo.fNumber, sample.fNumber);

    if (sample.latitudeRef) {
        SExifGps gps = Record<SExifGps>(ifd0.gps);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(gps.latitudeRef.value)),
                  sample.latitudeRef);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(gps.latitude.value[i].numerator, sample.latitude[2 * i]);
            EXPECT_EQ(gps.latitude.value[i].denominator, sample.latitude[2 * i + 1]);
        }
    }

    if (sample.thumbnailLength == 0) {
        EXPECT_EQ(ifd0.next == 0 || Record<SExifImage>(ifd0.next).thumbnail.block == 0, true);
        return;
    }
    SExifImage ifd1 = Record<SExifImage>(ifd0.next);
    EXPECT_EQ(ifd1.thumbnail.present, 1u);
    EXPECT_EQ(ifd1.thumbnail.countOrOffset, sample.thumbnailLength);
    std::vector<uint8_t> thumbnail = BlockBytes(ifd1.thumbnail.block);
    ASSERT_EQ(thumbnail.size(), sample.thumbnailLength);
    EXPECT_EQ(thumbnail[0], 0xFF);
    EXPECT_EQ(thumbnail[1], 0xD8);
    auto stored = field.begin() + 6 + sample.thumbnailOffset;
    EXPECT_TRUE(std::equal(thumbnail.begin(), thumbnail.end(), stored));
}

INSTANTIATE_TEST_SUITE_P(Cameras, ExifRealSampleTest, ::testing::ValuesIn(kRealSamples),
                         [](const ::testing::TestParamInfo<SRealSample>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find(".exif"));
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The maker note of a real camera is kept whole, in its raw form.
TEST_F(ExifSampleTest, RealMakerNoteIsKeptRaw) {
    SExifImage ifd0 = Record<SExifImage>(Parse(ReadSample("canon-powershot-sd300.exif")));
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
    std::vector<uint8_t> field = ReadSample(GetParam().file);
    ASSERT_FALSE(field.empty());
    auto start = std::chrono::steady_clock::now();
    uint32_t head = Parse(field);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    GetParam().check(head);
}

INSTANTIATE_TEST_SUITE_P(Blobs, ExifHostileSampleTest, ::testing::ValuesIn(kHostileSamples),
                         [](const ::testing::TestParamInfo<SHostileSample>& info) {
                             std::string name = info.param.file;
                             name = name.substr(8, name.find(".exif") - 8);
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Every hostile blob in the folder is listed above.
TEST_F(ExifSampleTest, EveryHostileBlobIsChecked) {
    for (const fs::directory_entry& entry : fs::directory_iterator(GWQVX_EXIF_SAMPLES_DIR)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("hostile-", 0) != 0) {
            continue;
        }
        bool listed = std::any_of(std::begin(kHostileSamples), std::end(kHostileSamples),
                                  [&](const SHostileSample& s) { return name == s.file; });
        EXPECT_TRUE(listed) << name;
    }
}

} // namespace
} // namespace gwqvx::testing
