// The layer bank: the layer record taken from the layer chunk, how many
// layers are read, the failures of a damaged bank, and the jump over a
// vector layer's extension and back.
#include <string>

#include "layer_fixture.h"
#include "support/leak_check.h"

namespace qvxtest {
namespace {

SAttributesFields Attributes(uint16_t layers, uint16_t depth = 24) {
    return LayeredAttributes(4, 3, depth, layers);
}

TEST(LayerBank, RecordHoldsTheChunkFields) {
    SLayerFields fields = DistinctLayerFields();
    fields.type = 2;
    CLayerRun run(LayeredFile({fields}, Attributes(1)));
    ASSERT_EQ(run.Read(), ERR_NONE);
    const std::vector<SLayerInfo> layers = run.Layers();
    ASSERT_EQ(layers.size(), 1u);
    ExpectDistinctLayerRecord(layers[0]);
    EXPECT_EQ(Val(layers[0].type), 2u);
    EXPECT_NE(run.conduit.Find("PutFormatInfo"), nullptr) << "the read went on after the bank";
}

TEST(LayerBank, RangeCountZeroGivesFullRangesAndEmptyMaskKeepsTheFlag) {
    for (uint8_t storedFlags : {0x01, 0x03}) {
        SLayerFields fields;
        fields.blendRanges.fill(0x42);
        fields.flags = storedFlags;
        fields.maskRect = {5, 5, 5, 9}; // right equal to left: empty
        CLayerRun run(LayeredFile({fields}, Attributes(1)));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SLayerInfo layer = run.Layers().at(0);
        for (const SBlendRangePair& pair : layer.blendRanges) {
            EXPECT_EQ(std::vector<uint8_t>(pair.source, pair.source + 4),
                      (std::vector<uint8_t>{0, 0, 255, 255}));
            EXPECT_EQ(std::vector<uint8_t>(pair.destination, pair.destination + 4),
                      (std::vector<uint8_t>{0, 0, 255, 255}));
        }
        EXPECT_EQ(Val(layer.flags), storedFlags) << "bit 1 as stored";
    }
}

TEST(LayerBank, ReadsAsManyLayersAsTheAttributesAnnounce) {
    SLayerFields bottom;
    bottom.name = "bottom";
    SLayerFields top;
    top.name = "top";
    SLayerFields extra;
    extra.name = "extra";
    // The bank holds three layers; the attributes announce two, so the third
    // is left where the block loop then looks for a block header.
    ByteWriter file = Header(4, 0)
                          .Append(AttributesBlock(Attributes(2)))
                          .Append(LayerBank({bottom, top, extra}, 0))
                          .Append(CreatorBlock({CreatorNumber(1, 42)}));
    CLayerRun run(file);
    ASSERT_EQ(run.Read(), ERR_NONE);
    const std::vector<SLayerInfo> layers = run.Layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_STREQ(layers[0].name, "bottom");
    EXPECT_STREQ(layers[1].name, "top");
    ASSERT_NE(run.conduit.Find("PutCreatorInfo"), nullptr);
}

TEST(LayerBank, DamagedBanksAreRefused) {
    const SLayerFields plain;
    const ByteWriter chunk = LayerChunk(plain);
    const ByteWriter rest = BitmapChunk(0);
    // A name of 5 bytes puts the fields up to offset 6 + 5 + 115; the chunk
    // ends one byte before.
    const uint32_t shortLength = 6 + 5 + 115 - 1;
    const ByteWriter shortChunk = ChunkWithLength(
        shortLength, ByteWriter(std::vector<uint8_t>(chunk.Data().begin() + 4,
                                                     chunk.Data().begin() + shortLength)));
    struct SCase {
        const char* name;
        uint16_t layerCount;
        ByteWriter bank;
        KelvorErrorCode expected;
    } cases[] = {
        {"no layers announced", 0, LayerBank({plain}, 0), ERR_BAD_FILE},
        {"not a layer block", 1, Block(3, Block(5, ByteWriter(chunk).Append(rest))), ERR_BAD_FILE},
        {"layer block of length 0", 1,
         Block(3, BlockWithLength(4, 0, ByteWriter(chunk).Append(rest))), ERR_BAD_FILE},
        {"no layer chunk", 1, Block(3, Block(4, ByteWriter().U32(0).Append(rest))), ERR_BAD_FILE},
        {"layer chunk shorter than 119", 1,
         Block(3, Block(4, Chunk(ByteWriter().U16(0).Zeros(100)).Append(rest))), ERR_BAD_FILE},
        {"layer chunk too short for its name", 1,
         Block(3, Block(4, ByteWriter(shortChunk).Append(rest))), ERR_BAD_FILE},
        {"wrong magic", 1, Block(3, ByteWriter().Text("~BX").U8(0).U16(4).U32(200)), ERR_READ},
        {"fewer layers than announced", 2, LayerBank({plain}, 0), ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        SAttributesFields attributes = Attributes(c.layerCount);
        CLayerRun run(Header(4, 0).Append(AttributesBlock(attributes)).Append(c.bank));
        EXPECT_EQ(run.Read(), c.expected);
        if (c.layerCount < 2) {
            EXPECT_EQ(run.conduit.Count("PutLayer"), 0u);
        }
    }
}

// A vector layer's extension is moved over before the channels and read
// after the layer's delivery; the file then stands after the layer, so the
// next layer and the blocks after the bank are read as stored.
TEST(LayerBank, VectorLayerExtensionIsPassedAndReturnedFrom) {
    SLayerFields vector;
    vector.type = 3;
    vector.name = "vector";
    vector.extension = Block(13, Chunk(ByteWriter().U32(0)).Fill(33, 0x99));
    vector.channels = {{1, 0, Rows(4, 3, 200)}};
    SLayerFields top;
    top.name = "top";
    top.channels = {{1, 0, Rows(4, 3, 100)}};
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        SAttributesFields attributes = Attributes(2);
        attributes.compression = code;
        CLayerRun run(
            LayeredFile({vector, top}, attributes).Append(CreatorBlock({CreatorNumber(1, 42)})));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const std::vector<SLayerInfo> layers = run.Layers();
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_STREQ(layers[0].name, "vector");
        EXPECT_EQ(Val(layers[0].type), 3u);
        EXPECT_EQ(PlaneRows(layers[0].transparency), Rows(4, 3, 200));
        EXPECT_EQ(PlaneRows(layers[1].transparency), Rows(4, 3, 100));
        const SConduitCall* creator = run.conduit.Find("PutCreatorInfo");
        ASSERT_NE(creator, nullptr);
        EXPECT_EQ(creator->As<SCreatorInfo>().number1, 42u);
    }
}

TEST(LayerBank, VectorExtensionPastTheEndFailsTheRead) {
    CLeakCheck leaks;
    SLayerFields vector;
    vector.type = 3;
    vector.extension = BlockHeader(13, 0x7FFFFFF0u);
    CLayerRun run(LayeredFile({vector}, Attributes(1)));
    EXPECT_EQ(run.Read(), ERR_READ);
    EXPECT_EQ(run.conduit.Count("PutLayer"), 0u);
}

} // namespace
} // namespace qvxtest
