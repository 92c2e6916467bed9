// Damaged copies of a small file of every descriptive block: each prefix,
// each single-byte change, each failing allocation, read and seek. Every
// one ends with a result, nothing left allocated and the file closed.
#include <gtest/gtest.h>

#include <vector>

#include "support/block_sample.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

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
    ExpectEachPrefixEndsCleanly(SSample(), ReadAll);
}

TEST(ReaderSweep, EverySingleByteChangeEndsCleanly) {
    ForEachByteChange(SSample().bytes.Data(), {0x01, 0x10, 0x80, 0xFF},
                      [](const std::vector<uint8_t>& bytes) {
                          CReaderRun run(bytes);
                          ReadAll(run);
                      });
}

TEST(ReaderSweep, EveryFailingAllocationGivesOutOfMemory) {
    SSample sample;
    ForEachAllocationFailure([&](uint64_t failing) {
        CReaderRun run(sample.bytes);
        EXPECT_EQ(ReadAll(run), failing == 0 ? ERR_NONE : ERR_OUT_OF_MEMORY);
    });
}

TEST(ReaderSweep, EveryFailingReadAndSeekGivesItsCode) {
    ExpectEachFileFailure(SSample().bytes.Data(), ReadAll);
}

TEST(ReaderSweep, MissingFileGivesOpenReadError) {
    CReaderRun run(SSample().bytes);
    run.file.SetMissing(true);
    EXPECT_EQ(ReadAll(run), ERR_OPEN_READ);
    EXPECT_TRUE(run.conduit.Calls().empty());
}

} // namespace
