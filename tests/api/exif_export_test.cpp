// EXIF data in QVX files through GetQVXFileInfo: blocks taken from real
// camera files give the values their cameras wrote, hostile blocks give an
// answer quickly and leak nothing, and the data is parsed only when asked
// for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gwqvx/gwqvx.h"
#include "support/work_bound.h"
#include "support/exif_hostile.h"
#include "support/exif_samples.h"
#include "support/extra_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;
using gwqvx::testing::ReadExifSample;

// The sample as the EXIF field of a QVX file, between two other blocks.
std::vector<uint8_t> WrappedSample(const std::vector<uint8_t>& field) {
    return QvxFile({CreatorBlock({CreatorText(0, "camera")}),
                    ExtendedDataBlock({ValueField(1), ExifField(field)}), Block11(0, {})})
        .Data();
}

struct SFileInfo {
    int32_t result = -1;
    uint8_t exifPresent = 0xFF;
    HGLOBAL exif = 0;
};

SFileInfo FileInfo(const CTempFile& file, bool withExif) {
    SFileInfo info;
    int32_t width = 0;
    info.result = GetQVXFileInfo(file.c_str(), &width, nullptr, nullptr, &info.exifPresent,
                                 withExif ? &info.exif : nullptr);
    return info;
}

using ExifExport = ::testing::Test;

class RealExifExport : public ExifExport,
                       public ::testing::WithParamInterface<gwqvx::testing::SRealExifSample> {};

TEST_P(RealExifExport, GivesTheValuesTheCameraWrote) {
    CLeakCheck leaks;
    const std::vector<uint8_t> field = ReadExifSample(GetParam().file);
    ASSERT_FALSE(field.empty());
    CTempFile file(WrappedSample(field));
    SFileInfo info = FileInfo(file, true);
    ASSERT_EQ(info.result, 0);
    EXPECT_EQ(info.exifPresent, 1);
    ASSERT_NE(info.exif, 0u);
    gwqvx::testing::ExpectCameraValues(HandleValue(info.exif), GetParam(), field);
    EXPECT_EQ(ReleaseQVXExifData(&info.exif), 0);
    EXPECT_EQ(info.exif, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cameras, RealExifExport,
                         ::testing::ValuesIn(gwqvx::testing::kRealExifSamples),
                         [](const auto& info) {
                             return gwqvx::testing::SampleTestName(info.param.file);
                         });

// Without an EXIF output the field is only noted.
TEST_F(ExifExport, WithoutAnExifOutputTheDataIsOnlyNoted) {
    CLeakCheck leaks;
    CTempFile file(WrappedSample(ReadExifSample("sony-dsc-rx1r.exif")));
    SFileInfo info = FileInfo(file, false);
    EXPECT_EQ(info.result, 0);
    EXPECT_EQ(info.exifPresent, 1);
}

TEST_F(ExifExport, HostileBlocksGiveAnAnswerQuickly) {
    for (const gwqvx::testing::SHostileExif& hostile : gwqvx::testing::HostileExifFields()) {
        SCOPED_TRACE(hostile.name);
        CLeakCheck leaks;
        CTempFile file(WrappedSample(hostile.field));
        gwqvx::testing::CWorkBound work;
        SFileInfo info = FileInfo(file, true);
        EXPECT_LT(work.Allocations(), 20000u);
        EXPECT_LT(work.PeakBytes(), uint64_t(16) << 20);
        EXPECT_EQ(info.result, 0);
        EXPECT_EQ(info.exifPresent, 1);
        EXPECT_EQ(ReleaseQVXExifData(&info.exif), 0);
    }
}

} // namespace
