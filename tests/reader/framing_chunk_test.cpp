// Further chunks of a block (ReadSizedChunk) and field access inside a
// chunk: what a block reader of a later block relies on.
#include <gtest/gtest.h>

#include "platform/kelvor_error.h"
#include "platform/testing.h"
#include "reader/chunk.h"
#include "support/byte_writer.h"
#include "support/leak_check.h"
#include "support/memory_file.h"

namespace {

using namespace qvxtest;

// Sets up what ReadSizedChunk needs, an open file and a context with its length, and keeps the
// chunk it returns. The context points at the `file` member, so a copy would read from the
// original's file.
class ChunkFile {
public:
    explicit ChunkFile(const ByteWriter& bytes) : file(bytes.Data()) {
        file.Open(1);
        context.file = &file;
        context.fileLength = file.GetSize();
    }

    // The code a chunk read raises, or 0.
    KelvorErrorCode SizedChunkCode(uint32_t minimum) {
        try {
            // Assigned only when the read succeeds; after an exception `chunk` is what it was
            // before.
            chunk = ReadSizedChunk(context, minimum);
            return ERR_NONE;
        } catch (const CKException& failure) {
            return failure.Code();
        }
    }

    CMemoryFile file;
    SReadContext context{};
    SChunk chunk;
};

TEST(ReaderSizedChunk, ReadsTheWholeChunkAndStopsAfterIt) {
    CLeakCheck leaks;
    // The chunk is 4 + 2 + 4 + 8 = 18 bytes long, its own length included. The byte 0x77 after it
    // must stay unread.
    ChunkFile f(Chunk(ByteWriter().U16(0xBEEF).U32(0x12345678).F64(2.5)).U8(0x77));
    ASSERT_EQ(f.SizedChunkCode(18), ERR_NONE);
    EXPECT_EQ(f.chunk.length, 18u);
    EXPECT_EQ(f.file.Position(), 18u);
    CChunkView view(f.chunk);
    // Offsets count from the length field, so the first value is at 4.
    EXPECT_EQ(view.U32(0), 18u);
    EXPECT_EQ(view.U16(4), 0xBEEF);
    EXPECT_EQ(view.U32(6), 0x12345678u);
    double value = 0;
    view.F64(10, &value);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(view.U8(17), 0x40) << "the last byte of the double";
}

TEST(ReaderSizedChunk, RefusesShortEmptyAndOverlongChunks) {
    struct Case {
        const char* what;
        ByteWriter bytes;
        uint32_t minimum;
        KelvorErrorCode result;
    };
    // A chunk of 8 zeros is 12 bytes long, one below the minimum of 13. A length of 0 is refused
    // even with a minimum of 0.
    const Case cases[] = {
        {"a length of 0", ByteWriter().U32(0).Zeros(20), 0, ERR_BAD_FILE},
        {"below the minimum", Chunk(ByteWriter().Zeros(8)), 13, ERR_BAD_FILE},
        {"past the end of the file", ChunkWithLength(100, ByteWriter().Zeros(50)), 4, ERR_READ},
        {"of 4 GiB", ChunkWithLength(0xFFFFFFFF, ByteWriter().Zeros(50)), 4, ERR_READ},
        {"no length at all", ByteWriter().U16(5), 4, ERR_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        uint64_t allocationsBefore = gwqvx::testing::GlobalAllocCalls();
        ChunkFile f(c.bytes);
        EXPECT_EQ(f.SizedChunkCode(c.minimum), c.result);
        // The lengths are refused before memory is taken for them, also at 4 GiB.
        EXPECT_EQ(gwqvx::testing::GlobalAllocCalls(), allocationsBefore);
    }
}

TEST(ReaderSizedChunk, FailingReadReleasesTheChunk) {
    CLeakCheck leaks;
    ChunkFile f(Chunk(ByteWriter().Zeros(40)));
    // The first read gets the length, so the second fails when the chunk's memory is already
    // there.
    f.file.FailNthRead(2);
    EXPECT_EQ(f.SizedChunkCode(4), ERR_READ);
    EXPECT_TRUE(f.chunk.block.Empty());
}

TEST(ReaderChunkView, FieldOutsideTheChunkIsABadFile) {
    ChunkFile f(Chunk(ByteWriter().Zeros(6)));
    ASSERT_EQ(f.SizedChunkCode(4), ERR_NONE);
    CChunkView view(f.chunk);
    EXPECT_EQ(view.U16(8), 0);
    // The chunk is 10 bytes long, so 8 is the last offset for 2 bytes and 9 is half outside. At
    // 0xFFFFFFFF, adding 2 in 32 bits would wrap to 1 and seem to fit.
    for (uint32_t offset : {9u, 10u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(offset);
        try {
            view.U16(offset);
            ADD_FAILURE() << "read outside the chunk";
        } catch (const CKException& failure) {
            EXPECT_EQ(failure.Code(), ERR_BAD_FILE);
        }
    }
}

} // namespace
