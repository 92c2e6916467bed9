// Block 11: its values in the format information, and the positioning rule
// that reads only its first chunk.
#include <gtest/gtest.h>

#include "support/extra_blocks.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

TEST(Block11, ItsValuesReachTheFormatInformation) {
    CLeakCheck leaks;
    CReaderRun run(QvxFile(
        {Block11(0xBEEF, {1, 0x22222222, 3, 0xFFFFFFFF, 5, 0x80000000}), CreatorBlock({})}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    SFormatInfo info = run.conduit.Find("PutFormatInfo")->As<SFormatInfo>();
    // The record is packed: its fields are copied out before they are compared.
    const uint16_t value = info.block11Short;
    EXPECT_EQ(value, 0xBEEF);
    const uint32_t expected[6] = {1, 0x22222222, 3, 0xFFFFFFFF, 5, 0x80000000};
    for (int i = 0; i < 6; ++i) {
        const uint32_t stored = info.block11Longs[i];
        EXPECT_EQ(stored, expected[i]) << i;
    }
    const uint16_t major = info.majorVersion;
    EXPECT_EQ(major, 4);
    EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u);
}

TEST(Block11, OnlyTheFirstChunkIsRead) {
    const ByteWriter values = ByteWriter().U16(7).Zeros(24);
    struct SCase {
        const char* name;
        ByteWriter block;
        KelvorErrorCode result;
    } cases[] = {
        {"a longer chunk", Block(11, Chunk(ByteWriter(values).Zeros(9))), ERR_NONE},
        // The bytes after the chunk are taken for the next block header.
        {"a body longer than its chunk", Block(11, Chunk(values).Zeros(12)), ERR_READ},
        {"a body of 29 bytes", BlockWithLength(11, 29, Chunk(values)), ERR_BAD_FILE},
        {"no chunk", Block(11, ByteWriter().U32(0).Zeros(26)), ERR_BAD_FILE},
        {"a chunk of 29 bytes", Block(11, ChunkWithLength(29, values)), ERR_BAD_FILE},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CReaderRun run(QvxFile({c.block, CreatorBlock({})}));
        EXPECT_EQ(run.Read(), c.result);
        EXPECT_EQ(run.conduit.Count("PutFormatInfo"), c.result == ERR_NONE ? 1u : 0u);
    }
}

} // namespace
