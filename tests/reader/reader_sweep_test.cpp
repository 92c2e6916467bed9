// Damaged copies of a small file of every block, of version 4 (its
// descriptive blocks) and of version 3 (every block its reader reads): each
// prefix, each single-byte change, each failing allocation, read and seek,
// and a missing file. Every one ends with a result, nothing left allocated
// and the file closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qvx_blocks.h"
#include "support/read_sweeps.h"
#include "support/v3_blocks.h"

namespace {

using namespace qvxtest;

// The version-4 sample: the blocks after the image attributes.
SBlockSample V4Sample() {
    return SBlockSample(
        {CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, 7), Field(9, Text("xyz"))}),
         PaletteBlock({0x102030, 0x405060}), FillerBlock(99, 5), FillerBlock(98, 0)});
}

KelvorErrorCode ReadAllV4(CReaderRun& run) {
    run.conduit.SetAnswer("WantLayers", 1);
    run.ReportProgress();
    KelvorErrorCode result = run.Read();
    EXPECT_FALSE(run.file.IsOpen());
    return result;
}

// A file of every block the version-3 reader reads, with where each block
// ends.
SBlockSample V3Sample() {
    const uint16_t code = 1;
    SLayerFields layer;
    layer.maskRect = {0, 0, 2, 2};
    layer.savedMaskRect = {0, 0, 2, 2};
    layer.channels = {{0, 1, Rows(4, 3, 1)},
                      {0, 2, Rows(4, 3, 2)},
                      {0, 3, Rows(4, 3, 3)},
                      {1, 0, Rows(4, 3, 200)},
                      {2, 0, Rows(2, 2, 100)}};
    SV3MaskFields mask;
    mask.channels = {{3, 0, Rows(4, 3, 7)}};
    SV3CompositeFields thumbnail;
    thumbnail.depth = 8;
    // Run-length: a deflate stream whose checksum alone is cut off still
    // gives every row, so its prefixes would read well.
    thumbnail.code = 1;
    thumbnail.palette.assign(256, 0x102030);
    thumbnail.channels = {{5, 0, Rows(2, 2, 9)}};
    SBlockSample sample(
        Header(3, 0).Append(V3AttributesBlock(LayeredAttributes(4, 3, 24, 2, code))), 14);
    sample.Add(V3CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, 7)}));
    sample.Add(V3PaletteBlock({1, 2, 3}));
    sample.Add(V3LayerBank({layer, SLayerFields()}, code));
    sample.Add(V3SelectionBlock(mask, code));
    sample.Add(V3AlphaBank({mask, mask}, code));
    sample.Add(V3CompositeBlock(thumbnail));
    sample.Add(V3ExtendedBlock({Field(0, ByteWriter().U16(3))}));
    sample.Add(V3Block11(1, 2, {3, 4, 5, 6, 7, 8}));
    sample.Add(BlockV3(99, ByteWriter().Zeros(3)));
    return sample;
}

KelvorErrorCode ReadAllV3(CReaderRun& run) {
    for (const char* query :
         {"WantLayers", "WantSelection", "WantThumbnail", "AcceptThumbnail", "WantAlphaChannels"}) {
        run.conduit.SetAnswer(query, 1);
    }
    run.ReportProgress();
    const KelvorErrorCode result = run.Read();
    EXPECT_FALSE(run.file.IsOpen());
    return result;
}

TEST(V3SweepSample, ReadsWhole) {
    CReaderRun run(V3Sample().bytes);
    ASSERT_EQ(ReadAllV3(run), ERR_NONE);
    for (const char* name : {"PutCreatorInfo", "PutPalette", "PutSelection", "PutThumbnail",
                             "PutExtendedInfo", "PutFormatInfo"}) {
        EXPECT_EQ(run.conduit.Count(name), 1u) << name;
    }
    EXPECT_EQ(run.conduit.Count("PutLayer"), 2u);
    EXPECT_EQ(run.conduit.Count("PutAlphaChannel"), 2u);
}

struct SVersionSample {
    const char* name;
    SBlockSample (*sample)();
    KelvorErrorCode (*read)(CReaderRun& run);
};

class ReaderSweep : public ::testing::TestWithParam<SVersionSample> {};

TEST_P(ReaderSweep, EveryPrefixEndsCleanly) {
    SweepPrefixes(GetParam().sample(), GetParam().read);
}

TEST_P(ReaderSweep, EverySingleByteChangeEndsCleanly) {
    SweepByteChanges(GetParam().sample().bytes, GetParam().read);
}

TEST_P(ReaderSweep, EveryFailingAllocationGivesOutOfMemory) {
    SweepAllocationFailures(GetParam().sample().bytes, GetParam().read);
}

TEST_P(ReaderSweep, EveryFailingReadAndSeekGivesItsCode) {
    SweepReadAndSeekFailures(GetParam().sample().bytes, GetParam().read);
}

TEST_P(ReaderSweep, MissingFileGivesOpenReadError) {
    CReaderRun run(GetParam().sample().bytes);
    run.file.SetMissing(true);
    EXPECT_EQ(GetParam().read(run), ERR_OPEN_READ);
    EXPECT_TRUE(run.conduit.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, ReaderSweep,
                         ::testing::Values(SVersionSample{"v4", V4Sample, ReadAllV4},
                                           SVersionSample{"v3", V3Sample, ReadAllV3}),
                         [](const ::testing::TestParamInfo<SVersionSample>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
