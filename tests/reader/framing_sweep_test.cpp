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
    SSample sample;
    for (size_t size = 0; size <= sample.bytes.Size(); ++size) {
        SCOPED_TRACE(::testing::Message() << "prefix of " << size << " bytes");
        CLeakCheck leaks;
        CReaderRun run(sample.bytes.Prefix(size));
        KelvorErrorCode result = ReadAll(run);
        if (sample.Readable(size)) {
            EXPECT_EQ(result, ERR_NONE);
        } else {
            EXPECT_NE(result, ERR_NONE);
        }
    }
}

TEST(ReaderSweep, EverySingleByteChangeEndsCleanly) {
    SSample sample;
    for (size_t offset = 0; offset < sample.bytes.Size(); ++offset) {
        for (uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
            SCOPED_TRACE(::testing::Message() << "byte " << offset << " xor " << int(mask));
            CLeakCheck leaks;
            std::vector<uint8_t> bytes = sample.bytes.Data();
            bytes[offset] ^= mask;
            CReaderRun run(bytes);
            ReadAll(run);
        }
    }
}

TEST(ReaderSweep, EveryFailingAllocationGivesOutOfMemory) {
    SSample sample;
    ForEachAllocationFailure([&](uint64_t failing) {
        CReaderRun run(sample.bytes);
        EXPECT_EQ(ReadAll(run), failing == 0 ? ERR_NONE : ERR_OUT_OF_MEMORY);
    });
}

TEST(ReaderSweep, EveryFailingReadAndSeekGivesItsCode) {
    SSample sample;
    CReaderRun clean(sample.bytes);
    ASSERT_EQ(ReadAll(clean), ERR_NONE);
    for (uint64_t k = 1; k <= clean.file.Reads(); ++k) {
        SCOPED_TRACE(::testing::Message() << "read " << k << " fails");
        CLeakCheck leaks;
        CReaderRun run(sample.bytes);
        run.file.FailNthRead(k);
        EXPECT_EQ(ReadAll(run), ERR_READ);
    }
    for (uint64_t k = 1; k <= clean.file.Seeks(); ++k) {
        SCOPED_TRACE(::testing::Message() << "seek " << k << " fails");
        CLeakCheck leaks;
        CReaderRun run(sample.bytes);
        run.file.FailNthSeek(k);
        EXPECT_EQ(ReadAll(run), ERR_SEEK);
    }
}

TEST(ReaderSweep, MissingFileGivesOpenReadError) {
    CReaderRun run(SSample().bytes);
    run.file.SetMissing(true);
    EXPECT_EQ(ReadAll(run), ERR_OPEN_READ);
    EXPECT_TRUE(run.conduit.Calls().empty());
}

} // namespace
