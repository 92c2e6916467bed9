// Stored composites, thumbnails and alpha channels through the exports: the
// thumbnail comes back byte for byte, DecodeQVX returns the stored
// composite on white and skips what follows it, DecodeQVXAsFrame returns
// the first alpha channel, and encoded composites go through the host's
// decoder.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "export_run.h"
#include "gwqvx/gwqvx.h"
#include "platform/testing.h"
#include "support/composite_blocks.h"
#include "support/dib_view.h"
#include "support/extra_blocks.h"
#include "support/layer_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/read_sweeps.h"
#include "support/stub_decoder.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

class CompositeExports : public ::testing::Test {
protected:
    void SetUp() override { gwqvx::testing::SkipSleeping(true); }
    void TearDown() override { gwqvx::testing::SkipSleeping(false); }

    CLeakCheck m_leaks;
};

// A handle freed at the end of the scope.
struct SHandle {
    ~SHandle() {
        if (handle) {
            GlobalFree(handle);
        }
    }
    HGLOBAL handle = 0;
};

// A shown 4 x 3 raster layer of one colour, as the default attributes
// describe the image.
SLayerFields ColourLayer(uint8_t red, uint8_t green, uint8_t blue) {
    SLayerFields layer;
    layer.channels = {{0, 1, Rows(4, 3, red)}, {0, 2, Rows(4, 3, green)}, {0, 3, Rows(4, 3, blue)}};
    return layer;
}

SStoredComposite Full() {
    return PatternComposite(CompositeFields(6, 4, 24, 1), 11, true);
}

SStoredComposite StoredThumbnail() {
    return PatternComposite(CompositeFields(3, 2, 8, 2, kStoredThumbnail), 12, true);
}

// The DIB of the composite with each pixel mixed with white by its
// transparency, as a host sees it on a white page.
std::vector<uint8_t> OnWhite(const SStoredComposite& composite) {
    std::vector<uint8_t> dib = ExpectedDib(composite);
    const uint32_t width = static_cast<uint32_t>(composite.fields.width);
    const uint32_t height = static_cast<uint32_t>(composite.fields.height);
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = dib.data() + 40 + (height - 1 - y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t a = composite.alpha[y][x];
            for (uint32_t k = 0; k < 3 && a != 255; ++k) {
                uint8_t& p = row[3 * x + k];
                p = static_cast<uint8_t>((p * a + 255 * (255 - a) + 128) / 255);
            }
        }
    }
    return dib;
}

TEST_F(CompositeExports, TheThumbnailComesBackByteForByte) {
    const SStoredComposite thumbnail = StoredThumbnail();
    CTempFile file(QvxFile({CompositeBankOf({Full(), thumbnail})}).Data());
    SHandle out;
    ASSERT_EQ(GetQVXThumbnail(file.c_str(), &out.handle, nullptr), 0);
    EXPECT_EQ(GlobalBytes(out.handle), ExpectedDib(thumbnail));
}

TEST_F(CompositeExports, TheFullCompositeServesWhenNoThumbnailIsStored) {
    const SStoredComposite full = Full();
    CTempFile file(QvxFile({CompositeBankOf({full})}).Data());
    SHandle out;
    ASSERT_EQ(GetQVXThumbnail(file.c_str(), &out.handle, nullptr), 0);
    EXPECT_EQ(GlobalBytes(out.handle), ExpectedDib(full)) << "a thumbnail is not put on white";
}

// The stored composite is the picture; the palette and layer bank after it
// are not read (each skipped block costs its pause).
TEST_F(CompositeExports, DecodeQvxReturnsTheStoredCompositeOnWhite) {
    const SStoredComposite full = Full();
    CTempFile file(QvxFile({CompositeBankOf({StoredThumbnail(), full}), PaletteBlock({1, 2}),
                            FillerBlock(3, 30, 0xEE)})
                       .Data());
    const uint64_t sleeps = gwqvx::testing::SleepCalls();
    SHandle out;
    ASSERT_EQ(DecodeQVX(file.c_str(), &out.handle, nullptr), 0);
    EXPECT_EQ(GlobalBytes(out.handle), OnWhite(full));
    EXPECT_EQ(gwqvx::testing::SleepCalls() - sleeps, 2u);
}

// A stored composite that yields no image is not taken for the picture: the
// layers after it are read and flattened as usual, without the pauses that
// follow a delivered composite.
TEST_F(CompositeExports, AnEmptyStoredCompositeLeavesTheLayersToBeRead) {
    const SCompositeFields encoded = CompositeFields(4, 3, 24, kStoredEncoded);
    CTempFile file(QvxFile({CompositeBank({encoded}, {EncodedCompositeBlock({})}),
                            PaletteBlock({1, 2}), LayerBank({ColourLayer(200, 100, 50)}, 0)})
                       .Data());
    const uint64_t sleeps = gwqvx::testing::SleepCalls();
    SHandle out;
    ASSERT_EQ(DecodeQVX(file.c_str(), &out.handle, nullptr), 0);
    EXPECT_EQ(gwqvx::testing::SleepCalls(), sleeps);
    CDibView picture(out.handle);
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.Rgb(3, 2), (std::array<uint8_t, 3>{200, 100, 50}));
}

TEST_F(CompositeExports, EncodedCompositesNeedTheHostsDecoder) {
    const std::vector<uint8_t> dib = ExpectedDib(PatternComposite({}, 13, false));
    const SCompositeFields encoded = CompositeFields(4, 3, 24, kStoredEncoded);
    CTempFile file(QvxFile({CompositeBank({encoded}, {EncodedCompositeBlock(dib)})}).Data());
    {
        CStubDecoder decoder;
        SHandle image;
        ASSERT_EQ(DecodeQVX(file.c_str(), &image.handle, &decoder), 0);
        EXPECT_EQ(GlobalBytes(image.handle), dib);
        SHandle thumbnail;
        ASSERT_EQ(GetQVXThumbnail(file.c_str(), &thumbnail.handle, &decoder), 0);
        EXPECT_EQ(GlobalBytes(thumbnail.handle), dib);
    }
    for (auto behaviour :
         {CStubDecoder::EBehaviour::kThrowStandard, CStubDecoder::EBehaviour::kThrowInteger,
          CStubDecoder::EBehaviour::kRefuseWithBlock}) {
        CStubDecoder decoder(behaviour);
        SHandle image;
        EXPECT_EQ(DecodeQVX(file.c_str(), &image.handle, &decoder), 1);
        EXPECT_EQ(image.handle, 0u);
    }
    SHandle image;
    EXPECT_EQ(DecodeQVX(file.c_str(), &image.handle, nullptr), 1);
    int32_t width = 0;
    EXPECT_EQ(GetQVXFileInfo(file.c_str(), &width, nullptr, nullptr, nullptr, nullptr), 0)
        << "file information does not read the bank";
    EXPECT_EQ(width, 4);
}

TEST_F(CompositeExports, TheFrameCarriesTheFirstAlphaChannel) {
    const ChannelRows first = PatternRows(4, 3, 21);
    const ChannelRows second = PatternRows(4, 3, 22);
    CTempFile file(QvxFile({LayerBank({ColourLayer(10, 20, 30)}, 0),
                            AlphaBank({AlphaChannelBlock("one", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                         {MaskChannel(0, first)}),
                                       AlphaChannelBlock("two", Box(0, 0, 4, 3), Box(0, 0, 4, 3),
                                                         {MaskChannel(0, second)})})})
                       .Data());
    SHandle image;
    SHandle transparency;
    SHandle alpha;
    ASSERT_EQ(
        DecodeQVXAsFrame(file.c_str(), &image.handle, &transparency.handle, &alpha.handle, nullptr),
        0);
    CDibView frame(image.handle);
    ASSERT_TRUE(frame.Valid());
    EXPECT_EQ(frame.Rgb(0, 0), (std::array<uint8_t, 3>{10, 20, 30}));
    EXPECT_EQ(transparency.handle, 0u) << "the layer has no transparency plane";
    EXPECT_EQ(GlobalBytes(alpha.handle), ExpectedPlane(4, 3, first));
}

// Damaged copies of a file of every block that these exports read.
TEST_F(CompositeExports, DamagedCopiesEndCleanly) {
    SBlockSample sample({CompositeBankOf({StoredThumbnail(), Full()}),
                         AlphaBank({AlphaChannelBlock("a", Box(0, 0, 2, 2), Box(0, 0, 2, 2),
                                                      {MaskChannel(0, PatternRows(2, 2))})}),
                         ExtendedDataBlock({ValueField(2)}), Block11(1, {1, 2, 3, 4, 5, 6})});
    CSweepFile file("damaged.qvx");
    SExportResults whole = RunEveryExport(file.Write(sample.bytes.Data()));
    EXPECT_EQ(whole.image, 0);
    EXPECT_EQ(whole.thumbnail, 0);
    EXPECT_EQ(whole.info, 0);
    sample.ForEachPrefix([&](const std::vector<uint8_t>& prefix, bool readable) {
        EXPECT_EQ(RunEveryExport(file.Write(prefix)).info, readable ? 0 : 1);
    });
    ForEachByteChange(
        sample.bytes.Data(), {0x01, 0x80, 0xFF},
        [&](const std::vector<uint8_t>& bytes) { RunEveryExport(file.Write(bytes)); });
}

} // namespace
