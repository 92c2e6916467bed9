// The adjustment extension of adjustment layers: each type's parameter
// layout, and the extensions that are refused.
#include <numeric>

#include "layer_fixture.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

// Reads one adjustment layer with the given extension and a mask channel
// after it; answers the run's result and the delivered record.
KelvorErrorCode ReadAdjustment(const ByteWriter& extension, SLayerInfo* layer) {
    SLayerFields fields;
    fields.type = 4;
    fields.extension = extension;
    fields.maskRect = {0, 0, 2, 1};
    fields.savedMaskRect = {0, 0, 2, 1};
    // One row of two mask bytes, 5 and 6. They arrive intact only if the extension before them was
    // read exactly to its end.
    fields.channels = {{7, 0, {{5, 6}}}};
    CLayerRun run(LayeredFile({fields}, LayeredAttributes(4, 3, 24, 1)));
    const KelvorErrorCode result = run.Read();
    // Cleared first, so that a size of 0 tells the caller that no layer was delivered.
    std::memset(layer, 0, sizeof *layer);
    if (run.conduit.Count("PutLayer") == 1) {
        *layer = run.Layers()[0];
        EXPECT_EQ(PlaneRows(layer->mask), (std::vector<std::vector<uint8_t>>{{5, 6}}))
            << "the mask channel after the extension";
    }
    return result;
}

std::vector<uint8_t> Area(const SLayerInfo& layer, size_t count) {
    // The count must not exceed the size of the adjustment area, as nothing here checks it.
    return std::vector<uint8_t>(layer.adjustment, layer.adjustment + count);
}

// Bytes first, first + 1, ... (as CountingChunk writes them).
std::vector<uint8_t> Counting(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    // The values wrap from 255 to 0. The table below stays short of that: 49 bytes from 200 end at
    // 248.
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(LayerAdjustment, EachTypeStoresItsParameterBytes) {
    // A chunk's length includes the four bytes of the length itself, so a chunk of 100 carries 96
    // parameter bytes. Type 7 carries none, and type 9 carries 16 of which only the first four are
    // stored.
    struct SCase {
        uint16_t type;
        uint32_t chunk;  // the parameter chunk's length
        uint32_t stored; // bytes stored from offset 4
        uint8_t first;   // the first parameter byte
        bool flag;       // the first byte is stored as 0 or 1
    } cases[] = {
        {1, 100, 96, 1, false}, {3, 12, 8, 1, false}, {4, 41, 37, 9, true}, {5, 197, 193, 0, true},
        {6, 53, 49, 200, true}, {7, 4, 0, 1, false},  {8, 8, 4, 1, false},  {9, 20, 4, 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        CLeakCheck leaks;
        SLayerInfo layer;
        ASSERT_EQ(
            ReadAdjustment(AdjustmentExtension(c.type, {CountingChunk(c.chunk, c.first)}), &layer),
            ERR_NONE);
        EXPECT_EQ(Val(layer.adjustmentType), c.type);
        std::vector<uint8_t> want = Counting(c.stored, c.first);
        if (c.flag) {
            // A nonzero flag byte becomes 1 and the bytes after it stay as they are: type 4 starts
            // with 9 in the file and is stored as 1, 10, 11 and so on.
            want[0] = c.first != 0 ? 1 : 0;
        }
        // The comparison covers the whole area, so everything behind the stored parameters has to
        // be zero.
        want.resize(sizeof layer.adjustment, 0);
        EXPECT_EQ(Area(layer, sizeof layer.adjustment), want);
    }
}

// Type 2: four records of 300 bytes, one per parameter chunk: the flag as a
// 32-bit 0 or 1, the 16-bit value widened, 36 bytes of data, a 256-byte
// table.
TEST(LayerAdjustment, TypeTwoReadsFourRecords) {
    CLeakCheck leaks;
    std::vector<ByteWriter> chunks;
    for (uint8_t k = 0; k < 4; ++k) {
        ByteWriter fields;
        // In the file a record takes 1 + 2 + 36 + 256 = 295 bytes, or 299 with the chunk length.
        // Stored, the flag and the value grow to four bytes each, which makes 300.
        fields.U8(k).U16(0x1234u + k).Fill(36, uint8_t(0x40 + k)).Fill(256, uint8_t(0x80 + k));
        chunks.push_back(Chunk(fields));
    }
    SLayerInfo layer;
    ASSERT_EQ(ReadAdjustment(AdjustmentExtension(2, chunks), &layer), ERR_NONE);
    for (uint8_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(int(k));
        const uint8_t* record = layer.adjustment + 300 * k;
        // The value is stored low byte first: for k = 1 it is 0x1235, giving 0x35, 0x12, 0, 0.
        // Only the first record has a flag of 0.
        std::vector<uint8_t> want = {uint8_t(k != 0), 0, 0, 0, uint8_t(0x34 + k), 0x12, 0, 0};
        want.insert(want.end(), 36, uint8_t(0x40 + k));
        want.insert(want.end(), 256, uint8_t(0x80 + k));
        EXPECT_EQ(std::vector<uint8_t>(record, record + 300), want);
    }
    // The four records fill bytes 0 to 1199, and the byte after them must be untouched.
    EXPECT_EQ(Area(layer, sizeof layer.adjustment)[1200], 0);
}

TEST(LayerAdjustment, DamagedExtensionsAreRefused) {
    // The exact length of a type 2 chunk, so the cases built from it fail only because of a short
    // or absent neighbour.
    const ByteWriter record = CountingChunk(299);
    // The 200-byte chunks would be long enough for type 5, which needs 197, so types 0 and 10 are
    // refused for their number. An extension chunk needs 6 bytes, four for its length and two for
    // the type. A wrong magic gives ERR_READ, as it does in the block loop, and all other damage
    // ERR_BAD_FILE.
    struct SCase {
        const char* name;
        ByteWriter extension;
        KelvorErrorCode expected;
    } cases[] = {
        {"type 10", AdjustmentExtension(10, {CountingChunk(200)}), ERR_BAD_FILE},
        {"type 0", AdjustmentExtension(0, {CountingChunk(200)}), ERR_BAD_FILE},
        {"type 1 one byte short", AdjustmentExtension(1, {CountingChunk(99)}), ERR_BAD_FILE},
        {"type 5 one byte short", AdjustmentExtension(5, {CountingChunk(196)}), ERR_BAD_FILE},
        {"type 2 with a short second chunk",
         AdjustmentExtension(2, {record, CountingChunk(100), record, record}), ERR_BAD_FILE},
        {"type 2 with three chunks", AdjustmentExtension(2, {record, record, record}),
         ERR_BAD_FILE},
        {"parameter chunk below 4 bytes", AdjustmentExtension(7, {ChunkWithLength(3, {})}),
         ERR_BAD_FILE},
        {"not an adjustment block",
         Block(13, Chunk(ByteWriter().U16(1))).Append(CountingChunk(100)), ERR_BAD_FILE},
        {"extension chunk shorter than 6", Block(12, Chunk(ByteWriter().U8(1))), ERR_BAD_FILE},
        {"no extension chunk", Block(12, ByteWriter().U32(0).Zeros(4)), ERR_BAD_FILE},
        {"wrong magic", ByteWriter().Text("~XK").U8(0).U16(12).U32(6), ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SLayerInfo layer;
        EXPECT_EQ(ReadAdjustment(c.extension, &layer), c.expected);
        // ReadAdjustment cleared the record, and a delivered layer would have filled in its size.
        EXPECT_EQ(Val(layer.size), 0u) << "the layer is not delivered";
    }
}

} // namespace
} // namespace qvxtest
