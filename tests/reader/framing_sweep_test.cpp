// Damaged copies of a small file of every descriptive block: each prefix,
// each single-byte change, each failing allocation, read and seek. Every
// one ends with a result, nothing left allocated and the file closed.
#include <gtest/gtest.h>

#include <vector>

#include "support/qvx_blocks.h"
#include "support/read_sweeps.h"

namespace {

using namespace qvxtest;

// The blocks after the image attributes.
std::vector<ByteWriter> SampleBlocks() {
    return {CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, 7), Field(9, Text("xyz"))}),
            PaletteBlock({0x102030, 0x405060}), FillerBlock(99, 5), FillerBlock(98, 0)};
}

struct SSample : SBlockSample {
    SSample() : SBlockSample(SampleBlocks()) {}
};

KelvorErrorCode ReadAll(CReaderRun& run) {
    run.conduit.SetAnswer("WantLayers", 1);
    run.ReportProgress();
    KelvorErrorCode result = run.Read();
    EXPECT_FALSE(run.file.IsOpen());
    return result;
}

TEST(ReaderSweep, EveryPrefixEndsCleanly) {
    SweepPrefixes(SSample(), ReadAll);
}

TEST(ReaderSweep, EverySingleByteChangeEndsCleanly) {
    SweepByteChanges(SSample().bytes, ReadAll);
}

TEST(ReaderSweep, EveryFailingAllocationGivesOutOfMemory) {
    SweepAllocationFailures(SSample().bytes, ReadAll);
}

TEST(ReaderSweep, EveryFailingReadAndSeekGivesItsCode) {
    SweepReadAndSeekFailures(SSample().bytes, ReadAll);
}

TEST(ReaderSweep, MissingFileGivesOpenReadError) {
    CReaderRun run(SSample().bytes);
    run.file.SetMissing(true);
    EXPECT_EQ(ReadAll(run), ERR_OPEN_READ);
    EXPECT_TRUE(run.conduit.Calls().empty());
}

} // namespace
