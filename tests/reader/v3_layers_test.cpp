// The version-3 layer bank: the layer record from the layer block's
// leading data, the channels into their bitmaps, the records and bitmaps
// of a version-4 twin, and damaged banks.
#include <cstddef>
#include <cstring>
#include <string>

#include "layer_fixture.h"
#include "support/leak_check.h"
#include "support/random_picture.h"
#include "support/v3_blocks.h"

namespace qvxtest {
namespace {

// Builds version-3 files in memory, runs the reader over them and compares the layer records and
// bitmaps it hands to the receiver with what went in. The helpers at the top keep the layer count
// and compression code of the attributes in step with the bank; the damaged-bank cases set the
// count on their own so that it can disagree. The twin test reads one random picture through both
// versions' readers and needs equal results. Failure tests run under a leak check, since a read
// that stops early must still free its bitmaps.
SAttributesFields Attributes(uint16_t layers, uint16_t code = 0) {
    return LayeredAttributes(4, 3, 24, layers, code);
}

// A layer whose one channel gives a transparency plane of 33s. Placed after another layer, it
// reads back right only if that layer's channels were consumed to their exact end.
SLayerFields PlaneLayerFields() {
    SLayerFields layer;
    layer.channels = {{1, 0, Rows(4, 3, 33)}};
    return layer;
}

// The creator block after the bank is a marker: it is found only if the reader stands exactly at
// the bank's end. The code goes into both the bank and the attributes, because the channels are
// packed with the one and unpacked by the other.
ByteWriter V3Layered(const std::vector<SLayerFields>& layers, uint16_t code = 0) {
    return V3File({V3LayerBank(layers, code), V3CreatorBlock({CreatorNumber(1, 42)})},
                  Attributes(uint16_t(layers.size()), code));
}

TEST(V3Layers, RecordHoldsTheLeadingDataFields) {
    // The name field holds the first 256 bytes, without a terminating zero.
    SLayerFields fields = DistinctLayerFields();
    fields.type = 0;
    CLayerRun run(V3Layered({fields}));
    ASSERT_EQ(run.Read(), ERR_NONE);
    const std::vector<SLayerInfo> layers = run.Layers();
    ASSERT_EQ(layers.size(), 1u);
    ExpectDistinctLayerRecord(layers[0]);
    EXPECT_EQ(Val(layers[0].type), 1u) << "kind 0";
    ASSERT_NE(run.conduit.Find("PutCreatorInfo"), nullptr) << "the read went on after the bank";
}

// A name ends at its first zero and keeps at most 255 characters, so 256 letters lose the last one
// to the terminator. Kind 0 becomes type 1; the other kinds tried, 1, 2 and 0xFF, become type 2.
TEST(V3Layers, NamesAndKinds) {
    struct SCase {
        std::string name;
        uint8_t kind;
        std::string expectedName;
        uint32_t expectedType;
    } cases[] = {
        {"short", 0, "short", 1},
        {std::string(255, 'a'), 1, std::string(255, 'a'), 2},
        {std::string(256, 'b'), 2, std::string(255, 'b'), 2},
        {std::string("two\0parts", 9), 0xFF, "two", 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.expectedName.substr(0, 8));
        SLayerFields fields;
        fields.name = c.name;
        fields.type = c.kind;
        CLayerRun run(V3Layered({fields}));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const SLayerInfo layer = run.Layers().at(0);
        EXPECT_EQ(std::string(layer.name), c.expectedName);
        EXPECT_EQ(Val(layer.type), c.expectedType);
    }
}

// The record as a later version's twin delivers it: every field the same
// but the layer type (version 3 knows raster types 1 and 2 only) and the
// handles, whose bitmaps are compared byte for byte.
void ExpectSameLayer(SLayerInfo v3, SLayerInfo v4) {
    // Both records came in by value, so clearing fields below leaves the caller's vectors alone.
    uint8_t* a = reinterpret_cast<uint8_t*>(&v3);
    uint8_t* b = reinterpret_cast<uint8_t*>(&v4);
    for (size_t at : {offsetof(SLayerInfo, image), offsetof(SLayerInfo, transparency),
                      offsetof(SLayerInfo, mask)}) {
        uint32_t first;
        uint32_t second;
        std::memcpy(&first, a + at, 4);
        std::memcpy(&second, b + at, 4);
        // A bitmap must be present in both records or in neither. A failing ASSERT here leaves
        // only this helper; the caller goes on to its next layer.
        ASSERT_EQ(first == 0, second == 0);
        if (first != 0) {
            const HGLOBAL x = HandleFromValue(first);
            const HGLOBAL y = HandleFromValue(second);
            // Checked before locking, as the comparison below takes its length from the first
            // bitmap alone.
            ASSERT_EQ(GlobalSize(x), GlobalSize(y));
            EXPECT_EQ(std::memcmp(GlobalLock(x), GlobalLock(y), GlobalSize(x)), 0);
            GlobalUnlock(x);
            GlobalUnlock(y);
        }
        // Handles of two separate reads differ even when the bitmaps agree, so they are zeroed
        // before the whole-record comparison.
        std::memset(a + at, 0, 4);
        std::memset(b + at, 0, 4);
    }
    // Type 0 of version 4 matches type 1 here, and any other matches type 2. Both are then
    // cleared, as the handles were.
    EXPECT_EQ(Val(v3.type), Val(v4.type) == 0 ? 1u : 2u);
    v3.type = v4.type = 0;
    EXPECT_EQ(std::memcmp(&v3, &v4, sizeof v3), 0);
}

TEST(V3Layers, RecordsAndBitmapsMatchTheLaterVersionsTwin) {
    for (uint16_t depth : {1, 4, 8, 24}) {
        for (uint16_t code = 0; code <= 2; ++code) {
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(::testing::Message()
                             << depth << " bits, compression " << code << ", seed " << seed);
                // Declared before the runs, so it is destroyed after them and whatever they free
                // on destruction is already gone.
                CLeakCheck leaks;
                // The generator's seed differs for each pair of seed and code: 7 to 9 for seed 1,
                // up to 28 to 30 for seed 4. Each depth uses the same twelve.
                const SLayeredPicture picture =
                    CRandomPicture(seed * 7 + code, true).Make(depth, depth == 8, code);
                CLayerRun v3(V3LayeredFileOf(picture));
                CLayerRun v4(LayeredFileOf(picture));
                ASSERT_EQ(v3.Read(), ERR_NONE);
                ASSERT_EQ(v4.Read(), ERR_NONE);
                const std::vector<SLayerInfo> a = v3.Layers();
                const std::vector<SLayerInfo> b = v4.Layers();
                ASSERT_EQ(a.size(), picture.layers.size());
                ASSERT_EQ(b.size(), a.size());
                for (size_t i = 0; i < a.size(); ++i) {
                    ExpectSameLayer(a[i], b[i]);
                }
            }
        }
    }
}

TEST(V3Layers, ChannelsOfOtherTypesAreMovedOver) {
    for (uint16_t code = 0; code <= 2; ++code) {
        SCOPED_TRACE(code);
        CLeakCheck leaks;
        SLayerFields fields;
        // Both mask rectangles are 2 x 2, the size of the type-7 channel as well, so that channel
        // would fit if it were wrongly taken for the mask. The values 90, 120, 70 and 60 tell
        // which channel filled a plane.
        fields.maskRect = {1, 1, 3, 3};
        fields.savedMaskRect = {0, 0, 2, 2};
        fields.channels = {{9, 0, Rows(4, 3, 90)},
                           {1, 0, Rows(4, 3, 120)},
                           {7, 0, Rows(2, 2, 70)},
                           {2, 0, Rows(2, 2, 60)}};
        CLayerRun run(V3Layered({fields, PlaneLayerFields()}, code));
        ASSERT_EQ(run.Read(), ERR_NONE);
        const std::vector<SLayerInfo> layers = run.Layers();
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(PlaneRows(layers[0].transparency), Rows(4, 3, 120));
        EXPECT_EQ(PlaneRows(layers[0].mask), Rows(2, 2, 60)) << "type 7 is not a mask here";
        EXPECT_EQ(Val(layers[0].image), 0u);
        EXPECT_EQ(PlaneRows(layers[1].transparency), Rows(4, 3, 33));
    }
}

TEST(V3Layers, DamagedBanksAreRefused) {
    const SLayerFields plain;
    const ByteWriter layer = V3LayerBlock(plain, 0);
    // Dropping the 14-byte block header leaves the 375 bytes of leading data. The last two, at
    // 373, hold the channel count, which some cases patch to 1 to announce a channel.
    const ByteWriter leading(std::vector<uint8_t>(layer.Data().begin() + 14, layer.Data().end()));
    SLayerFields withChannel;
    // Cut to 14 + 375 + 14 + 12 + 5 bytes in one case: both headers and both leading parts are
    // whole, and only the channel's data runs out.
    withChannel.channels = {{1, 0, Rows(4, 3, 5)}};
    struct SCase {
        const char* name;
        uint16_t layerCount;
        ByteWriter bank;
        // A wrong block id, length or count gives ERR_BAD_FILE; a wrong magic or data that runs
        // out gives ERR_READ.
        KelvorErrorCode expected;
    } cases[] = {
        {"no layers announced", 0, V3LayerBank({plain}, 0), ERR_BAD_FILE},
        {"a bank with leading data", 1, BlockV3(3, ByteWriter().U32(0), layer), ERR_BAD_FILE},
        {"not a layer block", 1, BlockV3(3, {}, BlockV3(5, leading)), ERR_BAD_FILE},
        {"leading data of 374 bytes", 1,
         BlockV3(3, {}, BlockV3(4, ByteWriter(leading.Prefix(374)))), ERR_BAD_FILE},
        {"a channel with 11 bytes of leading data", 1,
         BlockV3(
             3, {},
             BlockV3(4, ByteWriter(leading).PatchU16(373, 1), BlockV3(5, ByteWriter().Zeros(11)))),
         ERR_BAD_FILE},
        {"not a channel block", 1,
         BlockV3(
             3, {},
             BlockV3(4, ByteWriter(leading).PatchU16(373, 1), BlockV3(8, ByteWriter().Zeros(12)))),
         ERR_BAD_FILE},
        {"wrong magic", 1, BlockV3(3, {}, ByteWriter().Text("~BX").U8(0).U16(4).U32(0).U32(0)),
         ERR_READ},
        {"channel data cut short", 1,
         BlockV3(3, {}, ByteWriter(V3LayerBlock(withChannel, 0).Prefix(14 + 375 + 14 + 12 + 5))),
         ERR_READ},
        {"fewer layers than announced", 2, V3LayerBank({plain}, 0), ERR_READ},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakCheck leaks;
        CLayerRun run(V3File({c.bank}, Attributes(c.layerCount)));
        run.conduit.KeepHandles(false);
        EXPECT_EQ(run.Read(), c.expected);
        EXPECT_FALSE(run.file.IsOpen());
        // With two layers announced and one present, the first is sound and may be delivered
        // before the second fails, so its count is left open.
        if (c.layerCount < 2) {
            EXPECT_EQ(run.conduit.Count("PutLayer"), 0u);
        }
    }
}

// The receiver's failure, and a missing PutLayer entry, end the read of
// either version the same way.
TEST(LayerBankBothVersions, ReceiverFailureEndsTheRead) {
    SLayerFields fields;
    fields.channels = ColourChannels(Rows(4, 3, 1), Rows(4, 3, 2), Rows(4, 3, 3));
    const struct {
        const char* version;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer.
        ByteWriter (*file)(const std::vector<SLayerFields>& layers);
    } versions[] = {
        {"version 4",
         [](const std::vector<SLayerFields>& layers) {
             return LayeredFile(layers, Attributes(uint16_t(layers.size())));
         }},
        {"version 3", [](const std::vector<SLayerFields>& layers) { return V3Layered(layers); }},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        CLeakCheck leaks;
        // Two layers, so a reader that ignored the receiver's code would show a second PutLayer.
        CLayerRun run(v.file({fields, fields}));
        run.conduit.KeepHandles(false);
        run.conduit.SetCode("PutLayer", ERR_CANCELLED);
        EXPECT_EQ(run.Read(), ERR_CANCELLED);
        EXPECT_EQ(run.conduit.Count("PutLayer"), 1u);

        CLayerRun missing(v.file({fields}));
        // The entry is removed from a copy of the table, and the run is pointed at that copy,
        // which has to live until Read returns.
        SConduit table = *missing.conduit.Conduit();
        table.PutLayer = nullptr;
        missing.state.table = &table;
        EXPECT_EQ(missing.Read(), ERR_BAD_PARAMETER) << "the bitmaps are released";
    }
}

} // namespace
} // namespace qvxtest
