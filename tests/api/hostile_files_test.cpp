// Damaged and hostile files through all four exports: every prefix, every
// single-byte change, every failing allocation and a few files built to
// mislead. Each call answers 0 or 1, hands out only what its answer says,
// and leaves nothing allocated.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "export_run.h"
#include "platform/testing.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/read_sweeps.h"
#include "support/temp_dir.h"
#include "support/temp_file.h"

namespace {

using namespace qvxtest;

// A small file of several blocks, with where each one ends.
struct SSample : SBlockSample {
    SSample()
        : SBlockSample(
              {CreatorBlock({CreatorText(0, "painter"), CreatorNumber(1, 7), Field(9, Text("xy"))}),
               PaletteBlock({0x102030, 0x405060}), FillerBlock(99, 5), FillerBlock(98, 0)}) {}
};

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override { gwqvx::testing::SkipSleeping(true); }
    void TearDown() override { gwqvx::testing::SkipSleeping(false); }
};

TEST_F(HostileFiles, EveryPrefix) {
    CSweepFile file;
    SSample().ForEachPrefix([&](const std::vector<uint8_t>& prefix, bool readable) {
        SExportResults r = RunEveryExport(file.Write(prefix));
        EXPECT_EQ(r.info, readable ? 0 : 1);
        EXPECT_EQ(r.image, 1);
        EXPECT_EQ(r.frame, 1);
        EXPECT_EQ(r.thumbnail, 1);
    });
}

TEST_F(HostileFiles, EverySingleByteChange) {
    CSweepFile file;
    ForEachByteChange(
        SSample().bytes.Data(), {0x01, 0x80, 0xFF},
        [&](const std::vector<uint8_t>& bytes) { RunEveryExport(file.Write(bytes)); });
}

TEST_F(HostileFiles, EveryFailingAllocation) {
    SSample sample;
    CTempFile file(sample.bytes.Data());
    ForEachAllocationFailure([&](uint64_t failing) {
        SExportResults r = RunEveryExport(file.c_str());
        if (failing == 0) {
            EXPECT_EQ(r.info, 0);
        }
    });
}

// Files whose stated lengths and counts lie.
TEST_F(HostileFiles, LyingLengths) {
    const size_t attributesChunk = 36 + 10; // where the attributes chunk starts
    struct SCase {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t info;
    } cases[] = {
        {"an attributes chunk of 4 GiB", QvxFile().PatchU32(attributesChunk, 0xFFFFFFF0).Data(), 1},
        {"an attributes chunk of 0 bytes", QvxFile().PatchU32(attributesChunk, 0).Data(), 1},
        {"a block running past the end", QvxFile({BlockHeader(99, 0x7FFFFFFF)}).Data(), 1},
        {"a creator field of 4 GiB",
         QvxFile({CreatorBlock({FieldWithLength(0, 0xFFFFFFF0, Text("x"))})}).Data(), 1},
        {"a creator text longer than its room",
         QvxFile({CreatorBlock({CreatorText(0, std::string(300, 'q')), CreatorNumber(1, 2)})})
             .Data(),
         0},
        {"a palette of 2^30 entries",
         QvxFile({Block(2, Chunk(ByteWriter().U32(0x40000000)))}).Data(),
         0}, // read by the image exports only
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CTempFile file(c.bytes);
        SExportResults r = RunEveryExport(file.c_str());
        EXPECT_EQ(r.info, c.info);
    }
}

// A FIFO without a writer and a directory are refused at once by every
// export: nothing waits for a writer.
TEST_F(HostileFiles, PathsThatAreNoRegularFile) {
    CTempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.Path().string()}) {
        SCOPED_TRACE(path);
        CLeakCheck leaks;
        SExportResults r = RunEveryExport(path.c_str());
        EXPECT_EQ(r.image, 1);
        EXPECT_EQ(r.frame, 1);
        EXPECT_EQ(r.thumbnail, 1);
        EXPECT_EQ(r.info, 1);
    }
}

} // namespace
