// EXIF blocks taken from real camera files (tests/data/exif, with their
// sources and licences), the values an independent EXIF reader reports for
// each, and the check of a parsed tree against them. The EXIF parser's own
// tests and the tests of EXIF data wrapped in QVX files share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwqvx::testing {

// The bytes of one sample file of tests/data/exif. A file that is missing,
// unreadable or empty fails the test, and the answer is then empty.
std::vector<uint8_t> ReadExifSample(const std::string& name);

// The names of the "*.exif" files in tests/data/exif, sorted.
std::vector<std::string> ExifSampleFileNames();

// Values read from each block by an independent EXIF reader. A null text, a
// zero orientation, a 0/0 rational or a zero thumbnail length: not in the
// block.
struct SRealExifSample {
    const char* file;
    const char* make;
    const char* model;
    const char* dateTime;
    uint16_t orientation;
    uint32_t exposureTime[2];
    uint32_t fNumber[2];
    const char* latitudeRef;
    uint32_t latitude[6];
    uint32_t thumbnailOffset; // from the TIFF header
    uint32_t thumbnailLength;
};

extern const std::vector<SRealExifSample> kRealExifSamples;

// Checks the tree whose head is `head`, parsed from `field`, against the
// sample's values: Make, Model, DateTime, Orientation, ExposureTime,
// FNumber, the GPS latitude and the IFD1 thumbnail with its bytes.
void ExpectCameraValues(uint32_t head, const SRealExifSample& sample,
                        const std::vector<uint8_t>& field);

// A test name made of the name's letters and digits, without the
// extension.
std::string SampleTestName(const std::string& file);

} // namespace gwqvx::testing
