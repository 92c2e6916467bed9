// The image-attributes block: its fields into SImageAttributes, the
// reading context and the format information, and its failures.
#include <gtest/gtest.h>

#include <cstring>

#include "attributes_fixture.h"
#include "platform/testing.h"
#include "reader/attributes.h"
#include "support/leak_check.h"
#include "support/memory_file.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

// Compares the record byte for byte, so padding and fields the fixture leaves unset must be zero
// as well: DistinctAttributesRecord clears the whole struct before filling it.
TEST(ImageAttributesBlock, DeliversEveryFieldWithTheFileLength) {
    CReaderRun run(QvxFile({}, DistinctAttributes()));
    ASSERT_EQ(run.Read(), ERR_NONE);
    const SConduitCall* call = run.conduit.Find("PutImageAttributes");
    ASSERT_NE(call, nullptr);
    SImageAttributes a = call->As<SImageAttributes>();
    const SImageAttributes expected =
        DistinctAttributesRecord(static_cast<uint32_t>(run.file.Bytes().size()), 0xA0B0C0D0);
    EXPECT_EQ(std::memcmp(&a, &expected, sizeof a), 0);
    // The format information is the last call of the run; the stored compression code 1 arrives
    // there as 7.
    EXPECT_EQ(run.conduit.Calls().back().As<SFormatInfo>().compression, 7u);
}

// Calls ReadImageAttributes directly on a file that holds only the block, with no file header
// before it, so the context can be inspected afterwards.
TEST(ImageAttributesBlock, FillsTheReadingContext) {
    CMemoryFile file(AttributesBlock(DistinctAttributes()).Data());
    file.Open(1);
    SReadContext context{};
    context.file = &file;
    context.fileLength = file.GetSize();
    SFormatInfo formatInfo{};
    CRecordingConduit conduit;
    ReadImageAttributes(context, formatInfo, conduit.Conduit());
    EXPECT_EQ(context.width, 1234);
    EXPECT_EQ(context.height, -56);
    // The context keeps the stored code, unlike the format information, which gets the mapped one.
    EXPECT_EQ(context.compression, 1);
    EXPECT_EQ(context.bitDepth, 8);
    // Stored as 7: any non-zero value becomes 1.
    EXPECT_EQ(context.greyscale, 1);
    EXPECT_EQ(context.layerCount, 65535u);
    EXPECT_EQ(context.compositeCompression, 0);
    // The block is consumed to its last byte, which leaves the file at whatever would follow.
    EXPECT_EQ(file.Position(), file.Bytes().size());
}

TEST(ImageAttributesBlock, MapsTheCompressionCode) {
    struct Case {
        uint16_t stored;
        KelvorErrorCode result;
        uint32_t format;
    };
    // 3 is the first code past the known ones and 0xFFFF the largest a 16-bit field holds. The
    // format of a refused case is not compared.
    for (Case c : {Case{0, ERR_NONE, 1}, Case{1, ERR_NONE, 7}, Case{2, ERR_NONE, 8},
                   Case{3, ERR_BAD_PARAMETER, 0}, Case{0xFFFF, ERR_BAD_PARAMETER, 0}}) {
        SCOPED_TRACE(c.stored);
        // Declared before the run so that it is destroyed after it, once the run has released what
        // it holds.
        CLeakCheck leaks;
        SAttributesFields fields;
        fields.compression = c.stored;
        CReaderRun run(QvxFile({}, fields));
        ASSERT_EQ(run.Read(), c.result);
        EXPECT_FALSE(run.file.IsOpen());
        if (c.result == ERR_NONE) {
            EXPECT_EQ(run.conduit.Calls().back().As<SFormatInfo>().compression, c.format);
        } else {
            EXPECT_EQ(run.conduit.Count("PutImageAttributes"), 0u);
        }
    }
}

TEST(ImageAttributesBlock, LongerChunkIsReadWholeAndItsExtraBytesIgnored) {
    SAttributesFields fields;
    fields.extraBytes = 30;
    // The creator block comes after the attributes, so its number 5 is found only if the 30 extra
    // bytes were passed over exactly.
    CReaderRun run(QvxFile({CreatorBlock({CreatorNumber(2, 5)})}, fields));
    ASSERT_EQ(run.Read(), ERR_NONE);
    EXPECT_EQ(run.conduit.Find("PutImageAttributes")->As<SImageAttributes>().width, 4);
    EXPECT_EQ(run.conduit.Find("PutCreatorInfo")->As<SCreatorInfo>().number2, 5u);
}

TEST(ImageAttributesBlock, RefusesAMalformedFirstBlock) {
    struct Case {
        const char* what;
        ByteWriter block;
        KelvorErrorCode result;
    };
    // A block that is present but unsuitable gives ERR_BAD_FILE; a chunk reaching past the end of
    // the file, and also a wrong magic, give ERR_READ.
    const Case cases[] = {
        {"another block first", Block(1, AttributesChunk()), ERR_BAD_FILE},
        {"a chunk of 45 bytes", Block(0, ChunkWithLength(45, ByteWriter().Fill(41, 1))),
         ERR_BAD_FILE},
        {"no chunk", Block(0, ByteWriter().U32(0)), ERR_BAD_FILE},
        {"a chunk past the end of the file",
         Block(0, ChunkWithLength(4000, ByteWriter().Zeros(60))), ERR_READ},
        {"a wrong block magic",
         ByteWriter().Text("~BL").U8(0).U16(0).U32(50).Append(AttributesChunk()), ERR_READ},
        {"the file ends in the chunk", ByteWriter(AttributesBlock().Prefix(40)), ERR_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        CReaderRun run(Header().Append(c.block));
        EXPECT_EQ(run.Read(), c.result);
        // No call of any kind may reach the conduit, not just no attributes record.
        EXPECT_TRUE(run.conduit.Calls().empty());
        EXPECT_FALSE(run.file.IsOpen());
    }
}

TEST(ImageAttributesBlock, HostileChunkLengthFailsBeforeAnythingIsAllocated) {
    CReaderRun run(Header().Append(Block(0, ChunkWithLength(0x7FFFFFF0, AttributesChunk()))));
    // Counted after the run is built, so that only allocations made by Read matter. An unchanged
    // count shows that the length, nearly 2 GiB, was refused before a buffer was requested for it.
    uint64_t allocationsBefore = gwqvx::testing::GlobalAllocCalls();
    EXPECT_EQ(run.Read(), ERR_READ);
    EXPECT_EQ(gwqvx::testing::GlobalAllocCalls(), allocationsBefore);
}

} // namespace
