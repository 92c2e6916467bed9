#include "support/exif_samples.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/exif_blob.h"

namespace gwqvx::testing {

namespace {

namespace fs = std::filesystem;

const fs::path kSamplesDir = fs::path(GWQVX_TEST_DATA_DIR) / "exif";

std::string Text(const SExifValue& value) {
    std::string text = ValueText(value);
    return text.substr(0, text.find('\0'));
}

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

} // namespace

std::vector<uint8_t> ReadExifSample(const std::string& name) {
    std::ifstream in(kSamplesDir / name, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
        bytes.clear();
    }
    if (bytes.empty()) {
        ADD_FAILURE() << "EXIF sample " << (kSamplesDir / name).string()
                      << " is missing, unreadable or empty";
    }
    return bytes;
}

std::vector<std::string> ExifSampleFileNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSamplesDir, error)) {
        if (entry.path().extension() == ".exif") {
            names.push_back(entry.path().filename().string());
        }
    }
    if (error) {
        ADD_FAILURE() << "cannot list " << kSamplesDir.string() << ": " << error.message();
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string SampleTestName(const std::string& file) {
    std::string name = file.substr(0, file.find(".exif"));
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

const std::vector<SRealExifSample> kRealExifSamples = {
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

void ExpectCameraValues(uint32_t head, const SRealExifSample& sample,
                        const std::vector<uint8_t>& field) {
    SExifImage ifd0 = Record<SExifImage>(head);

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

} // namespace gwqvx::testing
