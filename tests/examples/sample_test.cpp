// The demo picture: the committed file is exactly what its generator makes,
// it decodes to what the reference flattener makes of its layers, and its
// stored thumbnail comes back as stored.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "gwqvx/gwqvx.h"
#include "sample_picture.h"
#include "support/dib_view.h"
#include "support/leak_check.h"

namespace {

std::vector<uint8_t> CommittedSample() {
    std::ifstream in(GWQVX_SAMPLE_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The zlib release whose deflate streams are in the committed file. Another
// release may code the same rows differently (the picture stays the same,
// which the next test checks), so the byte comparison is made only with it.
constexpr char kSampleZlibVersion[] = "1.2.13";

TEST(SampleFile, CommittedFileIsWhatTheGeneratorWrites) {
    const std::vector<uint8_t> committed = CommittedSample();
    ASSERT_FALSE(committed.empty()) << GWQVX_SAMPLE_FILE;
    if (std::strcmp(zlibVersion(), kSampleZlibVersion) != 0) {
        GTEST_SKIP() << "the committed sample was deflated by zlib " << kSampleZlibVersion
                     << ", this build has " << zlibVersion();
    }
    EXPECT_TRUE(committed == sample::SampleFileBytes())
        << "examples/sample.qvx differs from what examples/make_sample writes; "
           "rewrite it with `cmake --build build --target sample`";
}

TEST(SampleFile, DecodesToTheReferencePicture) {
    qvxtest::CLeakCheck leaks;
    HGLOBAL image = 0;
    ASSERT_EQ(DecodeQVX(GWQVX_SAMPLE_FILE, &image, nullptr), 0);
    const reference::SPixels want = qvxtest::ReferencePictureOf(sample::SamplePicture());
    {
        qvxtest::CDibView view(image);
        ASSERT_TRUE(view.Valid());
        ASSERT_EQ(view.Width(), sample::kWidth);
        ASSERT_EQ(view.Height(), sample::kHeight);
        ASSERT_EQ(view.BitCount(), 24);
        int wrong = 0;
        for (int32_t y = 0; y < sample::kHeight; ++y) {
            for (int32_t x = 0; x < sample::kWidth; ++x) {
                const uint8_t* p = &want.bytes[size_t(y * sample::kWidth + x) * 3];
                if (view.Bgr(x, y) != std::array<uint8_t, 3>{p[0], p[1], p[2]} && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    GlobalFree(image);
}

TEST(SampleFile, ThumbnailIsTheStoredOne) {
    qvxtest::CLeakCheck leaks;
    HGLOBAL thumbnail = 0;
    ASSERT_EQ(GetQVXThumbnail(GWQVX_SAMPLE_FILE, &thumbnail, nullptr), 0);
    EXPECT_EQ(qvxtest::GlobalBytes(thumbnail), qvxtest::ExpectedDib(sample::SampleThumbnail()));
    GlobalFree(thumbnail);
}

} // namespace
