// Damaged copies of small files holding a composite image bank, a
// selection, an alpha bank, extended data and block 11: each prefix, each
// single-byte change, each failing allocation, read and seek. Every one
// ends with a result, quickly, with nothing left allocated and the file
// closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/work_bound.h"
#include "support/composite_blocks.h"
#include "support/exif_blob.h"
#include "support/extra_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/read_sweeps.h"
#include "support/stub_decoder.h"

namespace {

using namespace qvxtest;

// Channel composites of two depths and codes, the mask blocks and block 11.
std::vector<ByteWriter> ChannelBlocks() {
    const SCompositeFields eight = CompositeFields(3, 2, 8, 1, kStoredThumbnail);
    const SCompositeFields full = CompositeFields(4, 3, 24, 2);
    const ChannelRows rows = PatternRows(2, 2, 5);
    return {
        CompositeBankOf({PatternComposite(eight, 1, true), PatternComposite(full, 2, true)}),
        SelectionBlock(Box(1, 1, 4, 3), Box(0, 0, 2, 2), {MaskChannel(0, rows)}),
        AlphaBank({AlphaChannelBlock("al", Box(0, 0, 2, 2), Box(0, 0, 2, 2),
                                     {MaskChannel(0, rows), MaskChannel(0, rows, 4)})}),
        ExtendedDataBlock({ValueField(9), Field(5, Text("ab"))}),
        Block11(1, {2, 3, 4, 5, 6, 7}),
    };
}

// An encoded composite and an EXIF field.
std::vector<ByteWriter> ParsedBlocks() {
    const SCompositeFields encoded = CompositeFields(4, 3, 24, kStoredEncoded);
    gwqvx::testing::CExifBlob blob(true);
    int ifd0 = blob.Directory();
    blob.Ascii(ifd0, 0x010F, "Maker");
    blob.Shorts(ifd0, 0x0112, {6});
    int photo = blob.Directory();
    blob.Rationals(photo, 0x829A, {{1, 60}});
    blob.Pointer(ifd0, 0x8769, photo);
    return {
        CompositeBank({encoded},
                      {EncodedCompositeBlock(ExpectedDib(PatternComposite({}, 3, false)))}),
        ExtendedDataBlock({ExifField(blob.Build())}),
    };
}

class ExtrasSweep : public ::testing::TestWithParam<bool> {
protected:
    ExtrasSweep() : sample(GetParam() ? ParsedBlocks() : ChannelBlocks()) {}

    // Reads with a receiver that wants and accepts everything.
    KelvorErrorCode ReadAll(CReaderRun& run) {
        for (const char* query : {"WantThumbnail", "WantLayers", "WantSelection",
                                  "WantAlphaChannels", "WantExif", "AcceptThumbnail"}) {
            run.conduit.SetAnswer(query, 1);
        }
        run.ReportProgress();
        CStubDecoder decoder;
        gwqvx::testing::CWorkBound work;
        KelvorErrorCode result = run.Read(&decoder);
        // A sample of a few kilobytes, however damaged, is read in a
        // bounded number of steps and never holds much memory.
        EXPECT_LT(run.file.Reads() + run.file.Seeks(), 10000u);
        EXPECT_LT(work.Allocations(), 1000u);
        EXPECT_LE(work.Sleeps(), 10u);
        EXPECT_LT(work.PeakBytes(), uint64_t(8) << 20);
        EXPECT_FALSE(run.file.IsOpen());
        return result;
    }

    SBlockSample sample;
};

TEST_P(ExtrasSweep, TheSampleReadsWhole) {
    CLeakCheck leaks;
    CReaderRun run(sample.bytes);
    ASSERT_EQ(ReadAll(run), ERR_NONE);
    std::vector<std::string> delivered = {"PutThumbnail", "PutCompositeWithAlpha",
                                          "PutExtendedInfo", "PutFormatInfo"};
    if (GetParam()) {
        delivered.push_back("PutExifData");
    } else {
        delivered.push_back("PutSelection");
        delivered.push_back("PutAlphaChannel");
    }
    for (const std::string& name : delivered) {
        EXPECT_EQ(run.conduit.Count(name), 1u) << name;
    }
}

TEST_P(ExtrasSweep, EveryPrefixEndsCleanly) {
    SweepPrefixes(sample, [&](CReaderRun& run) { return ReadAll(run); });
}

TEST_P(ExtrasSweep, EverySingleByteChangeEndsCleanly) {
    SweepByteChanges(sample.bytes, [&](CReaderRun& run) { return ReadAll(run); });
}

// The reader's own allocations fail the read with ERR_OUT_OF_MEMORY. The
// EXIF parser leaves out what it cannot allocate, and the stand-in decoder
// answers no image when its block cannot be had (ERR_BAD_FILE).
TEST_P(ExtrasSweep, EveryFailingAllocationEndsCleanly) {
    ForEachAllocationFailure([&](uint64_t failing) {
        CReaderRun run(sample.bytes);
        KelvorErrorCode result = ReadAll(run);
        if (failing == 0) {
            EXPECT_EQ(result, ERR_NONE);
        } else if (!GetParam()) {
            EXPECT_EQ(result, ERR_OUT_OF_MEMORY);
        } else {
            EXPECT_TRUE(result == ERR_NONE || result == ERR_OUT_OF_MEMORY || result == ERR_BAD_FILE)
                << result;
        }
    });
}

TEST_P(ExtrasSweep, EveryFailingReadAndSeekGivesItsCode) {
    SweepReadAndSeekFailures(sample.bytes, [&](CReaderRun& run) { return ReadAll(run); });
}

INSTANTIATE_TEST_SUITE_P(Samples, ExtrasSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "EncodedAndExif" : "Channels";
                         });

} // namespace
