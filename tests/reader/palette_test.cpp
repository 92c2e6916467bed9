// The colour palette block: its entries delivered in a block of their own,
// exactly as stored, and the block's failures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"
#include "support/leak_check.h"
#include "support/qvx_blocks.h"
#include "support/reader_run.h"

namespace {

using namespace qvxtest;

// Copies the whole block by its GlobalSize, so comparing the result checks the block's length as
// well as its contents. The handle must still be alive, which is why the callers turn on
// KeepHandles.
std::vector<uint8_t> BlockBytes(HGLOBAL handle) {
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    std::vector<uint8_t> copy(bytes, bytes + GlobalSize(handle));
    GlobalUnlock(handle);
    return copy;
}

TEST(PaletteBlockReader, DeliversAllEntriesAsStored) {
    CLeakCheck leaks;
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < 256; ++i) {
        // Every odd entry gets a non-zero top byte, for example 0x01030609 for i = 3, so a reader
        // that cleared or dropped the fourth byte would be noticed.
        entries.push_back(i * 0x010203u + 0x01000000u * (i & 1));
    }
    CReaderRun run(QvxFile({PaletteBlock(entries), CreatorBlock({})}));
    run.conduit.SetAnswer("WantLayers", 1);
    run.conduit.KeepHandles(true);
    ASSERT_EQ(run.Read(), ERR_NONE);
    const SConduitCall* call = run.conduit.Find("PutPalette");
    ASSERT_NE(call, nullptr);
    SPaletteInfo palette = call->As<SPaletteInfo>();
    EXPECT_EQ(palette.size, 12u);
    EXPECT_EQ(palette.count, 256u);
    // The expected bytes come from the file itself: the 256 entries take 1024 bytes and end just
    // before the empty creator block, which is 10 bytes long. Another block at the end would shift
    // these offsets.
    std::vector<uint8_t> stored(run.file.Bytes().end() - 10 - 1024, run.file.Bytes().end() - 10);
    EXPECT_EQ(BlockBytes(palette.entries), stored);
    EXPECT_EQ(run.conduit.Count("PutCreatorInfo"), 1u) << "the next block is found";
}

TEST(PaletteBlockReader, EntriesFollowALongerChunk) {
    // The chunk carries four bytes more than the count needs. Entries must be looked for at the
    // chunk's stated end; a fixed offset of 8 would deliver 0xDDDDDDDD as the first one.
    ByteWriter body = Chunk(ByteWriter().U32(2).U32(0xDDDDDDDD)).U32(0x00AABBCC).U32(0x00112233);
    CReaderRun run(QvxFile({Block(2, body)}));
    run.conduit.SetAnswer("WantLayers", 1);
    run.conduit.KeepHandles(true);
    ASSERT_EQ(run.Read(), ERR_NONE);
    SPaletteInfo palette = run.conduit.Find("PutPalette")->As<SPaletteInfo>();
    EXPECT_EQ(palette.count, 2u);
    EXPECT_EQ(BlockBytes(palette.entries),
              (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0, 0x33, 0x22, 0x11, 0}));
}

TEST(PaletteBlockReader, EmptyPaletteIsDelivered) {
    CLeakCheck leaks;
    CReaderRun run(QvxFile({PaletteBlock({})}));
    run.conduit.SetAnswer("WantLayers", 1);
    ASSERT_EQ(run.Read(), ERR_NONE);
    // A count of 0 still leads to a PutPalette call, which this line relies on when it uses the
    // result of Find directly.
    EXPECT_EQ(run.conduit.Find("PutPalette")->As<SPaletteInfo>().count, 0u);
}

TEST(PaletteBlockReader, RefusesAMalformedBlock) {
    struct Case {
        const char* what;
        ByteWriter block;
        KelvorErrorCode result;
    };
    // Sizes that contradict the layout give ERR_BAD_FILE, entries that the file does not hold give
    // ERR_READ: a count of 3 needs 12 bytes where 8 are stored.
    const Case cases[] = {
        {"a body shorter than 8 bytes", Block(2, ByteWriter().U32(8).U16(0)), ERR_BAD_FILE},
        {"no chunk", Block(2, ByteWriter().U32(0).U32(0)), ERR_BAD_FILE},
        {"a chunk shorter than 8 bytes", Block(2, ChunkWithLength(7, ByteWriter().Fill(4, 1))),
         ERR_BAD_FILE},
        {"entries past the end of the file", Block(2, Chunk(ByteWriter().U32(3)).U32(1).U32(2)),
         ERR_READ},
        {"a count of four gigabytes", Block(2, Chunk(ByteWriter().U32(0xFFFFFFFF)).U32(1)),
         ERR_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLeakCheck leaks;
        CReaderRun run(QvxFile({c.block}));
        run.conduit.SetAnswer("WantLayers", 1);
        EXPECT_EQ(run.Read(), c.result);
        EXPECT_EQ(run.conduit.Count("PutPalette"), 0u);
        EXPECT_FALSE(run.file.IsOpen());
    }
}

TEST(PaletteBlockReader, HostileCountFailsBeforeTheEntriesAreAllocated) {
    // 0x40000000 entries of 4 bytes are exactly 2^32 bytes, which is 0 in 32-bit arithmetic, so
    // the size has to be worked out in a wider type to be found too large.
    CReaderRun run(QvxFile({Block(2, Chunk(ByteWriter().U32(0x40000000)).U32(1))}));
    run.conduit.SetAnswer("WantLayers", 1);
    // Taken after the run is built, so only allocations made by the read are counted.
    uint64_t allocationsBefore = gwqvx::testing::GlobalAllocCalls();
    EXPECT_EQ(run.Read(), ERR_READ);
    // The attributes' and the palette's chunks only.
    EXPECT_EQ(gwqvx::testing::GlobalAllocCalls() - allocationsBefore, 2u);
}

TEST(PaletteBlockReader, EntryBlockBelongsToTheReceiverWhateverItAnswers) {
    CLeakCheck leaks;
    CReaderRun failing(QvxFile({PaletteBlock({1, 2, 3})}));
    failing.conduit.SetAnswer("WantLayers", 1);
    failing.conduit.SetCode("PutPalette", 4321);
    // The receiver's code comes back unchanged. The entries are already the receiver's at that
    // point, so a release by the reader as well would free them twice.
    EXPECT_EQ(failing.Read(), 4321u);

    // Without the entry the reader keeps the block and releases it.
    CReaderRun missing(QvxFile({PaletteBlock({1, 2, 3})}));
    missing.conduit.SetAnswer("WantLayers", 1);
    // The entry is cleared in a copy of the table, which must stay alive until Read returns
    // because the state only points to it.
    SConduit table = *missing.conduit.Conduit();
    table.PutPalette = nullptr;
    missing.state.table = &table;
    EXPECT_EQ(missing.Read(), ERR_BAD_PARAMETER);
}

} // namespace
